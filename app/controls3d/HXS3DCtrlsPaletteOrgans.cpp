// Organ atlases of the 3D controls palette: the database list, the organ table of the chosen
// database, loading, showing and hiding organs, their opacity and colour swatches, the plug-ins'
// database request, the transform reset, the atlas fit and the organ-folder maintenance.

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "controls3d/MouseAtlasThread.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/widgets/CHXSSortingTable.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMutex>
#include <QSaveFile>
#include <QSignalBlocker>

namespace {

QPixmap swatch(const QColor& oColor)
{
    QPixmap oPixmap(13, 13);
    oPixmap.fill(oColor);
    return oPixmap;
}

// An empty text is not "None", so callers that need a real database name must test for emptiness
// as well.
bool isNone(const QString& strText)
{
    return strText.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Rebuilds the combo box, the name list and the name-to-path map together; they must stay in step,
// because the text shown in the combo box is the key by which the atlas file is found later. When
// databases exist, "None" is left as the current entry, and a caller that wants a certain database
// selects it afterwards.
void CHXS3DCtrlsPalette::updateOrganDatabaseList(bool bWithSequence)
{
    m_pOrganDBCB->clear();
    m_oOrganDBNames.clear();
    m_oOrganDBPathMap.clear();

    QStringList oFolders{getHXPath(HX_ORGAN_PATH, false)};
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    // The sequence's own folder comes second, so for a name found in both folders the map ends up
    // with the sequence's file.
    if (bWithSequence && pWindow && pWindow->getIsSequenceWindow() && pWindow->getSequenceDataset())
        oFolders << pWindow->getSequenceDataset()->getSequenceInfoPath() + QStringLiteral("organs/");
    for (QString strFolder : oFolders) {
        // Trailing slashes are cut so that the path built below has exactly one. A path of "/"
        // alone becomes empty and is skipped below, since an empty QDir stands for the current
        // directory.
        while (strFolder.endsWith(QLatin1Char('/')))
            strFolder.chop(1);
        const QDir oDir(strFolder);
        if (strFolder.isEmpty() || !oDir.exists())
            continue;
        for (const QString& strFile : oDir.entryList(QDir::Files, QDir::Name)) {
            if (!strFile.contains(QLatin1String(".atlas")))
                continue;
            const QString strName = controls3d::organDatabaseName(strFile);
            m_oOrganDBNames << strName;
            m_oOrganDBPathMap.insert(strName, strFolder + QLatin1Char('/') + strFile);
        }
    }
    if (!m_oOrganDBNames.isEmpty()) {
        m_pOrganDBCB->addItems(m_oOrganDBNames);
        // With "None" put in front, the name at position i of m_oOrganDBNames sits at combo box
        // index i + 1.
        m_pOrganDBCB->insertItem(0, QStringLiteral("None"));
        m_pOrganDBCB->setCurrentIndex(0);
    } else {
        m_pOrganDBCB->addItem(QStringLiteral("<<No database found>>"));
    }
    m_pDrawOrganStyleButton->setEnabled(false);
    m_pShadeOrganStyleButton->setEnabled(false);
    // Without any database the table would go on listing the organs of the window shown before.
    const bool bNoDatabase = m_oOrganDBNames.isEmpty();
    if (bNoDatabase)
        m_bOrgansLoaded = false;
    // Rows go from the last to the first, because removing a row shifts the numbers of those after
    // it.
    if (!bWithSequence || bNoDatabase || isNone(m_pOrganDBCB->currentText()))
        for (int nRow = m_pOrganFilesLV->rowCount() - 1; nRow >= 0; --nRow)
            m_pOrganFilesLV->removeRow(nRow);
}

// Brings the organ controls in line with the record R. A record with a valid surface and a
// database name has that database listed and selected again; otherwise the remembered database is
// dropped and the list starts at "None". A null record changes nothing.
void CHXS3DCtrlsPalette::update3DOrgansTabControls(S3DControls* R)
{
    if (!R)
        return;
    m_pOrgansGroupBox->setEnabled(R->m_bOrgansAvailable);
    {
        // Blocked so that taking over the record's state does not emit toggled() as if the user
        // had clicked the box.
        const QSignalBlocker oBlock(m_pOrgansGroupBox);
        m_pOrgansGroupBox->setChecked(R->m_bOrgansVisible);
    }
    if (R->m_bOrganSurfaceValid && !R->m_strOrganDBName.isEmpty()) {
        m_bOrganDBFromRecord = true;
        // Set before the selection below: onSelectOrganDatabase() compares this name with the
        // combo box text and, when they are equal, lists the organs without loading them into the
        // scene again.
        m_strOrganDB = controls3d::organDatabaseFromPath(R->m_strOrganDBName);
        updateOrganDatabaseList(true);
        if (!m_strOrganDB.isNull()) {
            const int nIndex = m_pOrganDBCB->findText(m_strOrganDB, Qt::MatchFixedString);
            if (nIndex >= 0)
                m_pOrganDBCB->setCurrentIndex(nIndex);
            else if (m_pOrganDBCB->isEditable())
                m_pOrganDBCB->setEditText(m_strOrganDB);
            else
                m_pOrganDBCB->setItemText(m_pOrganDBCB->currentIndex(), m_strOrganDB);
            // Called directly, because setCurrentIndex() emits no change signal when the index is
            // already the current one, and changing an entry's text selects nothing.
            onSelectOrganDatabase(m_pOrganDBCB->currentIndex());
        }
        if (m_strOrganDB == m_pOrganDBCB->currentText())
            m_pLoadBtn->setEnabled(false);
        else
            m_pLoadBtn->setEnabled(m_bOrgansLoaded && m_bOrganDBFromRecord && m_pOrgansGroupBox->isChecked());
    } else {
        m_bOrganDBFromRecord = false;
        m_pLoadBtn->setEnabled(false);
        m_strOrganDB = QString();
        updateOrganDatabaseList(true);
    }
    const bool bShown = m_pOrgansGroupBox->isChecked();
    m_pOrgOpacityLabel->setEnabled(R->m_bOrganOpacityLabelEnabled && bShown);
    m_pOrganOpacitySlider->setEnabled(R->m_bOrganOpacitySliderEnabled && bShown);
    m_pOrganOpacitySB->setEnabled(R->m_bOrganOpacitySpinEnabled && bShown);
    m_pSelectAll->setEnabled(m_bOrgansLoaded && bShown);
    m_pDeselectAll->setEnabled(m_bOrgansLoaded && bShown);
    // There are two ways to have something to reset: transformed organs after a completed fit, or
    // the transform tool being on with no reset done since. Without an active window the button
    // keeps its state.
    if (CHXSChildWindow* W = CHXSChildWindow::getActiveChildWnd())
        m_pResetTransfButton->setEnabled((R->m_bOrgansTransformed && R->m_bOrgansAvailable && W->isOrganFitComplete()) ||
                                         (R->m_bTransformOrgansOn && !R->m_bOrgansReset));
    {
        // Both are blocked so that the record's opacity does not come back as a user's change
        // through onChangeOrganOpacitySlider().
        const QSignalBlocker oBlockSlider(m_pOrganOpacitySlider);
        const QSignalBlocker oBlockSpin(m_pOrganOpacitySB);
        m_pOrganOpacitySlider->setValue(R->m_nOrganOpacity);
        m_pOrganOpacitySB->setValue(R->m_nOrganOpacity);
    }
    emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
}

// "None" removes the organs from the scene and clears the database name in the record, the mesh
// and this palette. Any other entry lists its atlas with all organs ticked, and loads them unless
// m_strOrganDB says that this database is already the one in the scene.
void CHXS3DCtrlsPalette::onSelectOrganDatabase(int nIndex)
{
    m_pOrganFilesLV->setRowCount(0);
    const QString strText = m_pOrganDBCB->itemText(nIndex);
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (strText == QLatin1String("None")) {
        m_bOrgansLoaded = false;
        for (QWidget* pWidget : {static_cast<QWidget*>(m_pSelectAll), static_cast<QWidget*>(m_pDeselectAll),
                                 static_cast<QWidget*>(m_pDrawOrganStyleButton),
                                 static_cast<QWidget*>(m_pShadeOrganStyleButton),
                                 static_cast<QWidget*>(m_pOrganOpacitySlider), static_cast<QWidget*>(m_pOrganOpacitySB),
                                 static_cast<QWidget*>(m_pRegistrationToolsGroupBox)})
            pWidget->setEnabled(false);
        if (pWindow) {
            if (C3DSGManager* pManager = pWindow->get3DSGManager()) {
                pWindow->onSignal3DViewChanged(false);
                pManager->removeAllOrgans();
            }
            if (CHXSToolInfo* pInfo = pWindow->getToolInfo())
                pInfo->get3DControls()->m_strOrganDBName = QString();
            if (C3DScene* pScene = pWindow->get3DScene()) {
                pScene->refresh();
                pScene->setAllOrganSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
                pScene->refreshSliceViews();
            }
            if (C3DMesh* pMesh = pWindow->get3DMesh())
                pMesh->setOrganDBName(QString());
            m_strOrganDB = QString();
        }
        m_pTransformToolButton->setChecked(false);
        // setChecked() does not emit clicked(), so the handler is called by hand to carry out the
        // switching off.
        onTransformToolButtonClicked();
        return;
    }

    m_pDrawOrganStyleButton->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pShadeOrganStyleButton->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pRegistrationToolsGroupBox->setEnabled(true);
    CHXSDatabaseFileReader oReader;
    // value() gives an empty path for a text that is no listed database, such as "<<No database
    // found>>".
    if (!oReader.openFile(m_oOrganDBPathMap.value(strText)))
        return;
    QStringList oNames;
    const bool bListed = oReader.getFileNameList(oNames);
    oReader.closeFile();
    // This is the window a later fit works on. For another kind of window the cast gives null, and
    // fitMouseAtlas() then returns HXS_ORGAN_FIT_FAILED.
    m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(pWindow);
    if (!showOrganListState(bListed, oNames))
        return;
    addOrganRows(oNames, [](const QString&) { return true; });
    m_pOrganFilesLV->resizeRowsToContents();
    // Must be set before onClickSelectAll() below: setAllOrgansShown() gives up at once while the
    // flag is false.
    m_bOrgansLoaded = true;
    m_pSelectAll->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pDeselectAll->setEnabled(m_pOrgansGroupBox->isChecked());
    emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
    if (m_strOrganDB == m_pOrganDBCB->currentText()) {
        m_pLoadBtn->setEnabled(false);
    } else {
        // m_strOrganDB still names the former database here, so this first call only ticks rows
        // and touches no mesh. The second one loads the ticked organs and makes the listed
        // database the current one.
        onClickSelectAll();
        onClickLoadToScene();
        m_pLoadBtn->setEnabled(m_bOrganDBFromRecord && m_pOrgansGroupBox->isChecked());
    }
    // Comes after the loading, because the map's keys start with m_strOrganDB, which
    // onClickLoadToScene() may have just changed.
    onUpdateOrganVisibilityMap();
    // sender() is a combo box when a combo box signal led here; then an earlier reset no longer
    // counts and there is nothing to reset yet.
    if (qobject_cast<QComboBox*>(sender()) && pWindow && pWindow->getToolInfo()) {
        pWindow->getToolInfo()->get3DControls()->m_bOrgansReset = false;
        m_pResetTransfButton->setEnabled(false);
    }
}

// Appends to the table without emptying it, which is the caller's task. isChecked is asked with
// the organ name taken from the entry, not with the entry itself, and entries that give no name
// are left out.
void CHXS3DCtrlsPalette::addOrganRows(const QStringList& oEntries, const std::function<bool(const QString&)>& isChecked)
{
    const bool bSorting = m_pOrganFilesLV->isSortingEnabled();
    // With sorting on, filling a cell could move its row at once, so sorting waits until all rows
    // are in and then returns to its former state. The qualified call goes straight to the
    // QTableWidget version.
    m_pOrganFilesLV->QTableWidget::setSortingEnabled(false);
    for (const QString& strEntry : oEntries) {
        const QString strOrgan = controls3d::organNameFromEntry(strEntry);
        if (strOrgan.isEmpty())
            continue;
        auto* pItem = new QTableWidgetItem(strOrgan);
        // Uses the colour last noted by updatePixmap(), or white when there is none. The key is
        // the organ name alone, so organs of the same name in different databases share a colour.
        pItem->setIcon(QIcon(m_oOrganPixmapMap.value(strOrgan, swatch(Qt::white))));
        pItem->setFlags((pItem->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        pItem->setCheckState(isChecked(strOrgan) ? Qt::Checked : Qt::Unchecked);
        const int nRow = m_pOrganFilesLV->rowCount();
        m_pOrganFilesLV->insertRow(nRow);
        m_pOrganFilesLV->setItem(nRow, 0, pItem);
    }
    m_pOrganFilesLV->QTableWidget::setSortingEnabled(bSorting);
}

// An atlas whose list cannot be read, or that lists nothing, leaves nothing to choose: the table
// says so for an empty list and the selection buttons are off. True when there are organs to list.
bool CHXS3DCtrlsPalette::showOrganListState(bool bListed, const QStringList& oNames)
{
    if (bListed && !oNames.isEmpty())
        return true;
    m_bOrgansLoaded = false;
    m_pSelectAll->setEnabled(false);
    m_pDeselectAll->setEnabled(false);
    if (!bListed) {
        m_pLoadBtn->setEnabled(false);
        return false;
    }
    // The notice gets no check state and so reads as unticked: onClickLoadToScene() finds nothing
    // to load in it.
    m_pOrganFilesLV->setRowCount(1);
    m_pOrganFilesLV->setItem(0, 0, new QTableWidgetItem(QStringLiteral("<<No files found>>")));
    return false;
}

// Lists a database again after an aborted fit, much as onSelectOrganDatabase(int) does, but with
// the ticks that fitMouseAtlas() noted in m_oFitCheckedOrgans instead of all organs ticked. The
// reset state is left alone.
void CHXS3DCtrlsPalette::restoreOrganDatabaseList(int nIndex)
{
    m_pOrganFilesLV->setRowCount(0);
    const QString strText = m_pOrganDBCB->itemText(nIndex);
    m_pDrawOrganStyleButton->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pShadeOrganStyleButton->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pRegistrationToolsGroupBox->setEnabled(true);
    CHXSDatabaseFileReader oReader;
    if (!oReader.openFile(m_oOrganDBPathMap.value(strText)))
        return;
    QStringList oNames;
    const bool bListed = oReader.getFileNameList(oNames);
    oReader.closeFile();
    m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    // The atlas may have changed on disk while the fit ran: one that lists nothing now is shown
    // as such, as when it is chosen.
    if (!showOrganListState(bListed, oNames))
        return;
    addOrganRows(oNames, [this](const QString& strOrgan) { return m_oFitCheckedOrgans.contains(strOrgan); });
    m_bOrgansLoaded = true;
    if (m_strOrganDB == m_pOrganDBCB->currentText())
        m_pLoadBtn->setEnabled(false);
    else
        onClickLoadToScene();
    onUpdateOrganVisibilityMap();
}

// Selects a database by name for a requester, without regard to case, and marks its organs as
// already fitted: the fit buttons go off, and fit3DMouseAtlas() returns at once while that status
// holds. An unknown name changes nothing and only releases the mutex.
void CHXS3DCtrlsPalette::onSelectOrganDatabase(QString& strName, QMutex& oMutex)
{
    // The requester holds the mutex and waits on it: it is released here in every case.
    (void)oMutex.tryLock();
    for (int i = 0; i < m_pOrganDBCB->count(); ++i) {
        if (m_pOrganDBCB->itemText(i).compare(strName, Qt::CaseInsensitive) != 0)
            continue;
        m_pOrganDBCB->setCurrentIndex(i);
        onSelectOrganDatabase(i);
        // Follows the selection, which may have switched this button off.
        m_pResetTransfButton->setEnabled(true);
        m_pOrganrigidFitBtn->setEnabled(false);
        m_pOrganfullFitBtn->setEnabled(false);
        if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd()) {
            pWindow->setOrganFitLoaded(true);
            pWindow->setOrganFitCompleteStatus(true);
        }
        break;
    }
    oMutex.unlock();
}

// Hands the window every listed organ with its tick, not just the ticked ones. When nothing is
// ticked it returns HXS_NO_PROBLEM before touching the scene or m_strOrganDB, so the former
// database stays the current one.
ESTATUS CHXS3DCtrlsPalette::onClickLoadToScene()
{
    QMap<QString, bool> oOrgans;
    bool bAnyChecked = false;
    for (int nRow = 0; nRow < m_pOrganFilesLV->rowCount(); ++nRow)
        if (QTableWidgetItem* pItem = m_pOrganFilesLV->item(nRow, 0)) {
            const bool bChecked = pItem->checkState() == Qt::Checked;
            oOrgans.insert(pItem->text(), bChecked);
            bAnyChecked = bAnyChecked || bChecked;
        }
    if (!bAnyChecked)
        return HXS_NO_PROBLEM;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd()) {
        pWindow->onSignal3DViewChanged(false);
        eStatus = pWindow->onLoadMeshToScene(oOrgans, m_oOrganDBPathMap.value(m_pOrganDBCB->currentText()));
        // From here on the listed database counts as the one in the scene. onSelectOrganMesh() and
        // setAllOrgansShown() change meshes only while this name equals the combo box text.
        m_strOrganDB = m_pOrganDBCB->currentText();
        m_bOrgansLoaded = true;
        m_pSelectAll->setEnabled(m_pOrgansGroupBox->isChecked());
        m_pDeselectAll->setEnabled(m_pOrgansGroupBox->isChecked());
    }
    m_pLoadBtn->setEnabled(false);
    emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
    return eStatus;
}

// Shows or hides one organ after its tick has changed. While the table lists a database other than
// the loaded one, a tick only marks what a later load will take.
void CHXS3DCtrlsPalette::onSelectOrganMesh(QTableWidgetItem* pItem)
{
    if (!pItem || m_strOrganDB != m_pOrganDBCB->currentText())
        return;
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd()) {
        // Meshes are addressed as database/organ: organ "heart" of database "A" is "A/heart".
        // onUpdateOrganVisibilityMap() builds its keys in the same way.
        pWindow->updateMeshVisibility(m_strOrganDB + QLatin1Char('/') + pItem->text(), pItem->checkState() == Qt::Checked);
        pWindow->updateMeshCheckStatus();
    }
    onUpdateOrganVisibilityMap();
    emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
    CHXUtilityFns::restoreCursor();
}

// Ticks or clears all rows, and switches the meshes along with them only if the listed database is
// the loaded one. pOwnButton matters only when no organs are loaded: it is then switched off and
// nothing else happens.
void CHXS3DCtrlsPalette::setAllOrgansShown(QToolButton* pOwnButton, bool bShow)
{
    if (!m_bOrgansLoaded) {
        pOwnButton->setEnabled(false);
        return;
    }
    // Both buttons stay off during the loop, which serves events, and get their state back from
    // the group box at the end.
    m_pSelectAll->setEnabled(false);
    m_pDeselectAll->setEnabled(false);
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    const bool bInScene = m_strOrganDB == m_pOrganDBCB->currentText() && pWindow;
    for (int nRow = 0; nRow < m_pOrganFilesLV->rowCount(); ++nRow)
        if (QTableWidgetItem* pItem = m_pOrganFilesLV->item(nRow, 0)) {
            pItem->setCheckState(bShow ? Qt::Checked : Qt::Unchecked);
            if (bInScene) {
                pWindow->updateMeshVisibility(m_strOrganDB + QLatin1Char('/') + pItem->text(), bShow);
                // Serving events after each organ lets the window repaint during a long list,
                // while user input is kept out so that it cannot change the table under the loop.
                hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
            }
        }
    if (!bShow)
        onUpdateOrganVisibilityMap();
    if (bInScene) {
        pWindow->updateMeshCheckStatus();
        emit updateLoadingStatus(m_pOrganFilesLV, m_pOrganDBCB->currentText());
    }
    m_pSelectAll->setEnabled(m_pOrgansGroupBox->isChecked());
    m_pDeselectAll->setEnabled(m_pOrgansGroupBox->isChecked());
    CHXUtilityFns::restoreCursor();
}

void CHXS3DCtrlsPalette::onClickSelectAll()
{
    setAllOrgansShown(m_pSelectAll, true);
}

void CHXS3DCtrlsPalette::onClickDeselectAll()
{
    setAllOrgansShown(m_pDeselectAll, false);
}

// Replaces the sequence window's map with one built from the whole table; other kinds of window
// are left alone. The keys use m_strOrganDB, so it has to name the listed database before this is
// called.
void CHXS3DCtrlsPalette::onUpdateOrganVisibilityMap()
{
    auto* pWindow = dynamic_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (!pWindow)
        return;
    QMap<QString, bool> oVisibility;
    for (int nRow = 0; nRow < m_pOrganFilesLV->rowCount(); ++nRow)
        if (QTableWidgetItem* pItem = m_pOrganFilesLV->item(nRow, 0))
            oVisibility.insert(m_strOrganDB + QLatin1Char('/') + pItem->text(), pItem->checkState() == Qt::Checked);
    pWindow->setOrgansVisibilityMap(oVisibility);
}

void CHXS3DCtrlsPalette::onOrgansButtonGroupToggled(bool bOn)
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    pWindow->onToggle3DOrgansDisplay(bOn);
    m_pSelectAll->setEnabled(m_bOrgansLoaded && bOn);
    m_pDeselectAll->setEnabled(m_bOrgansLoaded && bOn);
    m_pResetTransfButton->setEnabled(m_bOrgansLoaded && bOn && pWindow->isOrganFitComplete());
    if (m_strOrganDB == m_pOrganDBCB->currentText())
        m_pLoadBtn->setEnabled(false);
    else
        m_pLoadBtn->setEnabled(m_bOrganDBFromRecord && m_bOrgansLoaded && bOn);
    // Opacity and style depend on organs being present in the window, whereas the selection
    // buttons above depend on the table having been filled. The two can differ, as when a database
    // is listed but none of its organs is in the scene.
    const bool bOrgans = pWindow->isOrganPresent() && bOn;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pOrgOpacityLabel), static_cast<QWidget*>(m_pOrganOpacitySlider),
                             static_cast<QWidget*>(m_pOrganOpacitySB), static_cast<QWidget*>(m_pDrawOrganStyleButton),
                             static_cast<QWidget*>(m_pShadeOrganStyleButton)})
        pWidget->setEnabled(bOrgans);
}

void CHXS3DCtrlsPalette::onChangeOrganOpacitySlider(int nValue)
{
    {
        // Blocked so that the spin box, which only follows the slider here, does not report the
        // same change a second time.
        const QSignalBlocker oBlock(m_pOrganOpacitySB);
        m_pOrganOpacitySB->setValue(nValue);
    }
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->onValueChange3DOrganOpacity(nValue, true);
}

void CHXS3DCtrlsPalette::onReleaseOrganOpacitySB()
{
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->onValueChange3DOrganOpacity(m_pOrganOpacitySlider->value(), true);
}

// pColor must point to at least three floats: red, green and blue. A fourth is not read, and the
// swatch is always opaque.
void CHXS3DCtrlsPalette::updatePixmap(QString strOrgan, GLfloat* pColor)
{
    if (!pColor)
        return;
    QColor oColor;
    // setRgbF() takes values from 0 to 1 only, so each part is clamped first: 1.2 becomes 1.0 and
    // -0.1 becomes 0.0.
    oColor.setRgbF(qBound(0.0, double(pColor[0]), 1.0), qBound(0.0, double(pColor[1]), 1.0),
                   qBound(0.0, double(pColor[2]), 1.0), 1.0);
    const QPixmap oSwatch = swatch(oColor);
    for (int nRow = 0; nRow < m_pOrganFilesLV->rowCount(); ++nRow)
        if (QTableWidgetItem* pItem = m_pOrganFilesLV->item(nRow, 0))
            if (pItem->text() == strOrgan) {
                pItem->setIcon(QIcon(oSwatch));
                // Kept so that addOrganRows() gives the organ the same colour when the table is
                // filled again. Only organs that have a row now are noted.
                m_oOrganPixmapMap.insert(strOrgan, oSwatch);
            }
}

void CHXS3DCtrlsPalette::onResetTransfButtonClicked()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow)
        return;
    pWindow->resetOrgans();
    CHXSToolInfo* pInfo = pWindow->getToolInfo();
    if (!pInfo || !pWindow->get3DSGManager())
        return;
    S3DControls* R = pInfo->get3DControls();
    // While this is set, the transform tool being on no longer makes update3DOrgansTabControls()
    // enable the reset button.
    R->m_bOrgansReset = true;
    m_pResetTransfButton->setEnabled(false);
    // The tool is switched off in three places, the window, the record and the button, because
    // setChecked() alone does not emit clicked().
    if (R->m_bTransformOrgansOn) {
        pWindow->onToggleTransformTool(false);
        R->m_bTransformOrgansOn = false;
        m_pTransformToolButton->setChecked(false);
    }
}

// ---- Atlas fit ----------------------------------------------------------------------------------

void CHXS3DCtrlsPalette::onClickRigidRegistration()
{
    onClickOrganFitBtn(0);
}

void CHXS3DCtrlsPalette::onClickFullRegistration()
{
    onClickOrganFitBtn(1);
}

// Calls must come in pairs: locking holds off closing and shows the wait cursor, unlocking undoes
// both.
void CHXS3DCtrlsPalette::lockCurrentData(bool bLock)
{
    CHXUtilityFns::setCanClose(!bLock);
    if (bLock)
        CHXUtilityFns::setCursor(Qt::WaitCursor);
    else
        CHXUtilityFns::restoreCursor();
}

void CHXS3DCtrlsPalette::onClickOrganFitBtn(int nFull)
{
    // Starts as a failure, so that a click without an active window also ends in the error
    // message.
    ESTATUS eStatus = HXS_ORGAN_FIT_FAILED;
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (pWindow) {
        lockCurrentData(true);
        eStatus = fitMouseAtlas(nFull);
        if (eStatus == HXS_NO_PROBLEM && pWindow->getToolInfo()) {
            S3DControls* R = pWindow->getToolInfo()->get3DControls();
            // After a successful fit the opacities kept in the record are applied again before the
            // view is updated.
            pWindow->onValueChange3DOpacity(R->m_nMeshOpacity);
            pWindow->onValueChange3DOrganOpacity(R->m_nOrganOpacity, true);
            pWindow->update3DView();
            R->m_bOrgansReset = false;
            m_pResetTransfButton->setEnabled(true);
        }
        // Unlocked before any error message, so that the message does not appear under the wait
        // cursor with closing still held off.
        lockCurrentData(false);
    }
    if (eStatus != HXS_NO_PROBLEM) {
        // Only an abort puts the former database and its ticks back. An empty name or "None" has
        // no atlas to list.
        if (eStatus == HXS_PROCESS_ABORTED && !m_strFitOrganDB.isEmpty() && !isNone(m_strFitOrganDB)) {
            const int nIndex = m_pOrganDBCB->findText(m_strFitOrganDB, Qt::MatchFixedString);
            if (nIndex >= 0) {
                m_pOrganDBCB->setCurrentIndex(nIndex);
                restoreOrganDatabaseList(nIndex);
            }
        }
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
    }
    if (pWindow)
        pWindow->onToggleTransformTool(false);
}

// Runs the fit for the window remembered when a database was last listed, which need not be the
// active one. Success and failure both end in refreshing that window's tool buttons and organ tab,
// and the status is handed to onClickOrganFitBtn(), which reports it.
ESTATUS CHXS3DCtrlsPalette::fitMouseAtlas(int nFull)
{
    CHXSSequenceWindow* W = m_pSequenceWindow;
    C3DSGManager* M = W ? W->get3DSGManager() : nullptr;
    if (!M)
        return HXS_ORGAN_FIT_FAILED;
    controls3d::logActivity(tr("Starting mouse atlas fit..."), 16);
    if (CHXSToolInfo* pInfo = W->getToolInfo()) {
        S3DControls* R = pInfo->get3DControls();
        // Switched off before the fit, because events are served while it runs and the organ
        // controls would otherwise stay live. update3DOrgansTabControls() enables the organ group
        // by m_bOrgansAvailable.
        R->m_bOrganFitEnabled = false;
        R->m_bOrgansAvailable = false;
        emit update3DTools(R);
    }
    const ESTATUS eStatus = fit3DMouseAtlas(M, nFull);
    // The window manager may have made another window active while the fit ran (that is no input
    // the held input stops): what follows is for the fit's own window, which is made the active one
    // again first, as it is at the end anyway, so that no other window's organs are touched.
    if (CHXSChildWindow::getActiveChildWnd() != W) {
        if (CHXSApplication* pApp = getApp(); pApp && pApp->getWorkSpace())
            pApp->getWorkSpace()->setActiveChildWindow(W);
    }
    if (eStatus != HXS_NO_PROBLEM || !W->get3DScene()) {
        controls3d::logActivity(tr("Mouse atlas fit failed."), 3);
        if (CHXSChildWindow* A = CHXSChildWindow::getActiveChildWnd()) {
            if (C3DSGManager* pManager = A->get3DSGManager()) {
                A->onSignal3DViewChanged(false);
                pManager->removeAllOrgans();
            }
            if (C3DScene* pScene = A->get3DScene())
                pScene->refresh();
            // The database and its ticked organs are noted before set3DOrgansTabControls() is
            // called below, for restoreOrganDatabaseList() to use after an abort.
            m_strFitOrganDB = m_pOrganDBCB->currentText();
            m_oFitCheckedOrgans.clear();
            for (int nRow = 0; nRow < m_pOrganFilesLV->rowCount(); ++nRow)
                if (QTableWidgetItem* pItem = m_pOrganFilesLV->item(nRow, 0))
                    if (pItem->checkState() == Qt::Checked)
                        m_oFitCheckedOrgans << pItem->text();
        }
    } else {
        C3DScene* pScene = W->get3DScene();
        pScene->refresh();
        pScene->setAllOrganSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
        pScene->refreshSliceViews();
        controls3d::logActivity(tr("Mouse atlas fit completed successfully."), 16);
    }
    W->activateWindow();
    W->set3DToolButtonsStates();
    W->set3DOrgansTabControls();
    return eStatus;
}

// Runs the fit in a worker thread and serves events here until it ends. The result is applied in
// this thread, and only after an exit status of 0. A window whose fit is already complete returns
// HXS_NO_PROBLEM without a new run.
ESTATUS CHXS3DCtrlsPalette::fit3DMouseAtlas(C3DSGManager* M, int nFull)
{
    CHXSChildWindow* A = CHXSChildWindow::getActiveChildWnd();
    if (A && A->isOrganFitComplete())
        return HXS_NO_PROBLEM;
    if (!M)
        return HXS_ORGAN_FIT_FAILED;
    CMouseAtlasFitThread oFit(M);
    CAutoProgressUpdate oProgress{QString()};
    oFit.setProgressUpdateThread(&oProgress);
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_ATLAS_FIT, true, tr("Aborting..."));
    // The flag is the reverse of nFull: 0 asks for the rigid registration, 1 for the full one.
    oFit.SetRigidRegistration(!nFull);
    // The organs' own transformation goes into the fit; it lives until the thread has ended.
    matrix oTransformation;
    if (M->areOrgansTransformed())
        oTransformation = M->getOrganTransformation();
    oFit.setTransformation(&oTransformation);
    oProgress.start(QThread::InheritPriority);
    oFit.start(QThread::InheritPriority);
    // Shared by the aborted and the normal end, so that both stop the progress display, close the
    // long process and clear the window's running mark. It is called once the loop's work with the
    // thread is over.
    auto finish = [&]() {
        oProgress.stop();
        CHXProcess::endLongProcess(HXS_LONGPROCESS_ATLAS_FIT);
        if (A)
            A->setAtlasFitThreadStatus(false);
    };
    while (oFit.isRunning()) {
        if (A)
            A->setAtlasFitThreadStatus(true);
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 50);
        if (CHXProcess::isProcessAborted()) {
            // The fit is asked to stop at its next step and waited for; nothing of it is applied.
            oFit.requestStop();
            // The fit reads the transformation on this stack: it ends before this returns.
            hxtoolkit::finishWorkerServingEvents(oFit, QStringLiteral("Organ atlas: the fit"));
            finish();
            return HXS_PROCESS_ABORTED;
        }
        // Waits at most 10 ms and returns sooner if the thread ends. This keeps the loop from
        // spinning while an abort is still noticed on the next turn.
        oFit.wait(10);
    }
    hxtoolkit::acceptIfEnded(oFit);
    finish();
    // The exit status goes back to the caller by a plain cast, so the thread's exit codes have to
    // be ESTATUS values.
    const int nStatus = oFit.getExitStatus();
    if (nStatus == 0) {
        oFit.applyFit();
        // From now on isOrganFitComplete() stops a further fit at the top of this method.
        if (A)
            A->setOrganFitCompleteStatus(true);
    }
    return static_cast<ESTATUS>(nStatus);
}

// ---- Organ folder maintenance -------------------------------------------------------------------

bool CHXS3DCtrlsPalette::removeOrganFolders()
{
    // The result is false when the folder is missing or when a file cannot be deleted. In the
    // second case the work stops there, and sub-folders already removed stay removed.
    const QDir oOrgans(CHXPreference::getProgramDataPath() + QStringLiteral("/organs"));
    if (!oOrgans.exists())
        return false;
    // Symbolic links are never followed: only real sub-folders are emptied and removed.
    for (const QFileInfo& oEntry : oOrgans.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (oEntry.isSymLink() || !oEntry.isDir())
            continue;
        QDir oFolder(oEntry.absoluteFilePath());
        // Goes one level deep: only the files directly in the sub-folder are deleted, and rmdir()
        // removes a folder only when it is empty. A link to a file is deleted itself, not its
        // target.
        for (const QFileInfo& oFile : oFolder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (!QFile::remove(oFile.absoluteFilePath()))
                return false;
        oOrgans.rmdir(oEntry.fileName());
    }
    return true;
}

bool CHXS3DCtrlsPalette::extractAllFiles(QString strArchive, QString strTargetFolder)
{
    const QString strTitle = CHXUtilityFns::getAppName();
    if (!strArchive.contains(QLatin1String(".hxz"))) {
        QMessageBox::warning(nullptr, strTitle, tr("Invalid compressed database file!"));
        return false;
    }
    QFile oFile(strArchive);
    if (!oFile.exists() || !oFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray oData = oFile.readAll();
    const QString strCorrupt = tr("Compressed file data is corrupted.\nFiles could not be retrieved.");
    bool bNumber = false;
    // The header is 24 bytes long: it starts with "HXZ", and bytes 16 to 23 hold a decimal number
    // as text, the count of bytes to skip after the header. With "100" the compressed data starts
    // at byte 124. qstrnlen() ends at a zero byte or after 8 bytes, so a field that fills all 8 is
    // not read past its end. The size is tested first, because a shorter file has no such field.
    const qint64 nSkip = oData.size() >= 24 ? QByteArray(oData.constData() + 16, qstrnlen(oData.constData() + 16, 8)).toLongLong(&bNumber) : 0;
    if (oData.size() < 24 || !oData.startsWith("HXZ") || !bNumber || nSkip < 0 || nSkip > oData.size() - 24) {
        QMessageBox::critical(nullptr, strTitle, strCorrupt);
        return false;
    }
    // The data from here on must be in qUncompress()'s own format, a four-byte big-endian length
    // followed by the zlib stream.
    const QByteArray oBlock = qUncompress(oData.mid(static_cast<int>(24 + nSkip)));
    const QDir oTarget(strTargetFolder);
    const QString strTargetRoot = QDir(strTargetFolder).canonicalPath();
    bool bAllWritten = true;
    int nPos = 0;
    // The block is a run of records: name, zero byte, size as decimal text, zero byte, then that
    // many bytes. For "a.obj", "5" and five bytes of data, nNameEnd is 5, nSizeEnd is 7, the data
    // takes 8 to 12 and the next record starts at 13.
    while (nPos < oBlock.size()) {
        const int nNameEnd = oBlock.indexOf('\0', nPos);
        const int nSizeEnd = nNameEnd < 0 ? -1 : oBlock.indexOf('\0', nNameEnd + 1);
        bool bSize = false;
        const qint64 nSize = nSizeEnd < 0 ? 0 : oBlock.mid(nNameEnd + 1, nSizeEnd - nNameEnd - 1).toLongLong(&bSize);
        // The size is compared with what is left in the block, so the int casts and the sum for
        // nPos below cannot overflow. A broken record ends the whole extraction, since the start
        // of the next one is unknown; files already written stay.
        if (nSizeEnd < 0 || !bSize || nSize < 0 || nSize > oBlock.size() - (nSizeEnd + 1)) {
            QMessageBox::critical(nullptr, strTitle,
                                  tr("Compressed file data is corrupted.\nOne or more files could not be uncompressed."));
            return false;
        }
        const QString strName = QString::fromUtf8(oBlock.mid(nPos, nNameEnd - nPos));
        const QByteArray oBytes = oBlock.mid(nSizeEnd + 1, static_cast<int>(nSize));
        // Moved on before the name is checked, so that the continue below goes to the next record
        // instead of meeting the same one forever.
        nPos = nSizeEnd + 1 + static_cast<int>(nSize);
        // A name must be one plain file name that stays inside the target folder.
        const bool bSafe = !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..") &&
                           !strName.contains(QLatin1Char('/')) && !strName.contains(QLatin1Char('\\')) &&
                           !strName.contains(QLatin1Char(':'));
        const QString strPath = oTarget.filePath(strName);
        // canonicalPath() is empty when the target folder does not exist, and then every record is
        // refused. A refused record makes the result false, but the remaining ones are still
        // extracted.
        if (!bSafe || strTargetRoot.isEmpty() || QFileInfo(QFileInfo(strPath).absolutePath()).canonicalFilePath() != strTargetRoot) {
            bAllWritten = false;
            continue;
        }
        // Links are tested separately because exists() follows them and is false for one whose
        // target is gone. Removing the link first makes the new file take its place instead of
        // being written to the link's target.
        if (QFileInfo(strPath).isSymLink() || QFileInfo::exists(strPath))
            QFile::remove(strPath);
        QSaveFile oOut(strPath);
        // The order counts: commit() runs only after a complete write. A file that fails is noted
        // in the result, and the loop goes on with the others.
        if (!oOut.open(QIODevice::WriteOnly) || oOut.write(oBytes) != oBytes.size() || !oOut.commit())
            bAllWritten = false;
    }
    return bAllWritten;
}
