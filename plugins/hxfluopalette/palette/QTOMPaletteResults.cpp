// The palette's result export, copy and context menu, and the well-plate quantification list,
// choice and result window.

#include "CHXSQTOMPalette.h"

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/TomoPaletteActions.h"
#include "tomopalette/WPQuantEntries.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

// Hands the export, copy and menu work to the shared tomography functions, and keeps the
// well-plate choice in step with the database and the sequence. initWPQuantResultControls fills
// the choice box from the archive; onChangeWPQuantResultCB reads the chosen entry, looks for a
// calibration that fits the first checked image and stores the outcome in the sequence. The
// entry's text stays in m_strQuantResultText, which the result window shows on request. While an
// acquisition runs, neither the list nor the choice is changed.
constexpr int kAcquisition = HXS_LONGPROCESS_BATCH;

QString databaseFolder()
{
    // Asked for on each call, so filling the list and reading an entry both go to the folder set
    // at that moment.
    return getHXPath(HX_DATABASE_PATH, false);
}

} // namespace

// ---- Export, copy, context menu -------------------------------------------------------------

void CHXSQTOMPalette::onClickExportResultsButton()
{
    // The button exports as CSV only; the context menu passes false to the same method.
    exportQTOMResults(true);
}

void CHXSQTOMPalette::exportQTOMResults(bool bCsvOnly)
{
    // The shared function calls back with a separator and a path, and the callback writes the rows
    // of the results list there.
    exportTomoResults(this, m_strAnalysisType, QStringLiteral("Save ") + m_strAnalysisType + QStringLiteral(" Results"), bCsvOnly,
                      [this](const QString& strSeparator, const QString& strPath) {
        writeBTOMResultsToFileFunction(strSeparator, strPath);
    });
}

void CHXSQTOMPalette::writeBTOMResultsToFileFunction(QString strSeparator, QString strPath)
{
    writeTomoResultsFile(this, m_pQTOMResultsLV, strSeparator, strPath);
}

void CHXSQTOMPalette::onMouseClicked(const QPoint& /*oPoint*/)
{
    // The menu opens at the cursor because popup wants screen coordinates. It returns at once; the
    // chosen action arrives in onMenuActivated.
    if (m_pResultsMenu)
        m_pResultsMenu->popup(QCursor::pos());
}

void CHXSQTOMPalette::onMenuActivated()
{
    // sender is set only while a signal is being delivered, so a direct call does nothing.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction || !isActiveWindow())
        return;
    // The action is told apart by its text, so a renamed menu entry has to be matched in
    // tomoResultsMenuAction.
    tomoResultsMenuAction(m_pQTOMResultsLV, pAction->text(), [this]() { exportQTOMResults(false); });
}

// ---- Well-plate quantification --------------------------------------------------------------

bool CHXSQTOMPalette::initWPQuantResultControls()
{
    // The window's choice is read before the box is refilled, because onChangeWPQuantResultCB
    // overwrites it with the box's text.
    QString strRestore;
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (pWindow && pWindow->getIsSequenceWindow())
        strRestore = pWindow->getCurrentQuantification();
    // False is returned only here, with the box and the kept text untouched; the other ways out
    // return true, even without a database.
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return false;
    m_pWPQuantResultCB->clear();
    m_strQuantResultText.clear();
    const QString strFolder = databaseFolder();
    if (strFolder.isEmpty() || !QDir(strFolder).exists()) {
        m_pWPQuantResultCB->addItems({QStringLiteral("Database folder not available"), QStringLiteral("None")});
        m_pWPQuantResultPB->setEnabled(false);
        return true;
    }
    const QString strArchive = QDir(strFolder).filePath(QStringLiteral("WPQuant.hxz"));
    // Unless the archive was read, the box stays as fillQuantChoice left it.
    if (fillQuantChoice(strArchive, &wpQuantResultNames) != QuantArchive::Read)
        return true;
    // A single entry counts as no result: "Result not found" is then put in front of it and
    // selected.
    if (m_pWPQuantResultCB->count() > 1) {
        if (!strRestore.isEmpty()) {
            int nFound = -1;
            // An entry matches if it contains the earlier name in any case, and the first match
            // ends the loop.
            for (int i = 0; i < m_pWPQuantResultCB->count() && nFound < 0; ++i)
                if (m_pWPQuantResultCB->itemText(i).contains(strRestore, Qt::CaseInsensitive))
                    nFound = i;
            if (nFound >= 0)
                m_pWPQuantResultCB->setCurrentIndex(nFound);
            else
                CHXSMessageBox::information(nullptr, CHXUtilityFns::getAppName(),
                                            QStringLiteral("Well Plate Quantification not found in database.  Set to 'None' "),
                                            QMessageBox::Ok);
        }
        m_pWPQuantResultCB->setEnabled(true);
    } else {
        m_pWPQuantResultCB->insertItem(0, QStringLiteral("Result not found"));
        m_pWPQuantResultCB->setCurrentIndex(0);
        m_pWPQuantResultPB->setEnabled(false);
    }
    return true;
}

void CHXSQTOMPalette::onDatabaseChanged()
{
    // The return value is not needed: during an acquisition the old list simply stays.
    initWPQuantResultControls();
}

void CHXSQTOMPalette::onChangeWPQuantResultCB(QString strText)
{
    if (CHXProcess::isProcessInProgress(kAcquisition))
        return;
    CHXSSequenceDataset* pSequence = m_strSequenceId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    // The outcome is stored in both the sequence and its window, so without either there is
    // nothing to do.
    if (!pWindow)
        return;
    strText = strText.trimmed();
    auto hideWindow = [this]() {
        if (m_pQuantResultWindow)
            m_pQuantResultWindow->hide();
    };
    // An empty text, as a cleared box gives, switches the controls off but leaves the sequence's
    // calibration alone.
    if (strText.isEmpty()) {
        m_pWPQuantResultCB->setEnabled(false);
        m_pWPQuantResultPB->setEnabled(false);
        hideWindow();
        return;
    }
    // Starts afresh on each call and replaces the sequence's data below, so a calibration from an
    // earlier choice does not outlast a new one.
    CWPQuantData oData;
    const QStringList lstPlaceholders = {QStringLiteral("Database folder not available"), QStringLiteral("Database not found"),
                                         QStringLiteral("Result not found"), QStringLiteral("None")};
    bool bPlaceholder = false;
    // The whole text has to match: "None" is a placeholder, while a longer name containing it is
    // not.
    for (const QString& s : lstPlaceholders)
        bPlaceholder = bPlaceholder || s.compare(strText, Qt::CaseInsensitive) == 0;
    if (bPlaceholder) {
        oData.WellPlateName = strText;
        m_pWPQuantResultPB->setEnabled(false);
        hideWindow();
    } else {
        CHXSDatabaseFileReader oReader;
        // Cleared before reading, so an archive that cannot be opened ends in the empty-text
        // branch below.
        m_strQuantResultText.clear();
        if (oReader.openFile(QDir(databaseFolder()).filePath(QStringLiteral("WPQuant.hxz")))) {
            // A choice of "Plate A" is read from the entry "FL-Plate A.txt".
            oReader.readFileBuffer(QStringLiteral("FL-") + strText + QStringLiteral(".txt"), m_strQuantResultText);
            oReader.closeFile();
        }
        if (m_strQuantResultText.isEmpty()) {
            m_pWPQuantResultPB->setEnabled(false);
            hideWindow();
            oData.WellPlateName = strText;
        } else {
            m_pWPQuantResultPB->setEnabled(true);
            // Only the first checked row is matched, through its columns 1 and 2; with no row
            // checked both texts stay empty.
            QString strEx, strEm;
            for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
                QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i);
                if (pItem->checkState(0) == Qt::Checked) {
                    strEx = pItem->text(1);
                    strEm = pItem->text(2);
                    break;
                }
            }
            // On failure the name "Invalid" tells a bad calibration value from a wavelength
            // without a match. In all three cases oData is stored below.
            if (chooseWPQuantCalibration(strText, m_strQuantResultText, strEx, strEm, oData))
                postLogEntry(QStringLiteral("Valid calibration value is found in Well Plate Quant database for conversion to calibrated units."), 16);
            else if (oData.WellPlateName == QLatin1String("Invalid"))
                postLogEntry(QStringLiteral("Invalid calibration value for the selected Fluorescent Quantification Result."), 2);
            else
                postLogEntry(QStringLiteral("No matching Wavelength is available for the selected Fluorescent Quantification Result."), 2);
        }
    }
    // Stored before setDisplay, so that the redisplay already finds the new choice.
    pSequence->m_oWPQuantData = oData;
    // The shown source in the units of the choice.
    setDisplay(true);
    // The label must equal the one the run adds to its result rows; before there is such a row,
    // nothing is written.
    const QList<QTreeWidgetItem*> lstRows = m_pQTOMResultsLV->findItems(QStringLiteral("Quantification Selection:"), Qt::MatchExactly, 0);
    if (!lstRows.isEmpty())
        lstRows.first()->setText(1, oData.WellPlateName);
    // initWPQuantResultControls reads this back to restore the choice.
    pWindow->setCurrentQuantification(m_pWPQuantResultCB->currentText());
}

void CHXSQTOMPalette::onClickQuantResultPB()
{
    // This check is needed although the button is mostly off without a text, as
    // updateWPQuantResultsControlStatus enables it by source model alone.
    if (m_strQuantResultText.isEmpty())
        return;
    // The window is made once and used again; later clicks only change its text, place and
    // sequence.
    if (!m_pQuantResultWindow) {
        m_pQuantResultWindow = new CHXSWPQuantResultWindow(nullptr, "", Qt::Window | Qt::WindowCloseButtonHint);
        m_pQuantResultWindow->setObjectName(QStringLiteral("Quantification Result Window"));
        QScreen* pScreen = QGuiApplication::primaryScreen();
        const QRect oScreen = pScreen ? pScreen->geometry() : QRect();
        // Puts the window's lower right corner at the screen's centre: 400 by 300 on a 1920 by
        // 1080 screen at the origin gives (559, 239). The move after showNormal then sets the
        // final place.
        const QPoint oCorner = oScreen.center() - QPoint(m_pQuantResultWindow->width(), m_pQuantResultWindow->height());
        emit addToWorkspace(m_pQuantResultWindow);
        m_pQuantResultWindow->move(oCorner);
        m_pQuantResultWindow->resize(m_pQuantResultWindow->frameSize());
        // setWindowFlags hides a visible window, so it has to come before showNormal.
        m_pQuantResultWindow->setWindowFlags((m_pQuantResultWindow->windowFlags() & ~Qt::WindowMinMaxButtonsHint)
                                             | Qt::CustomizeWindowHint);
    }
    m_pQuantResultWindow->showEntry(m_strQuantResultText);
    m_pQuantResultWindow->showNormal();
    m_pQuantResultWindow->move(0, 70);
    m_pQuantResultWindow->setParentID(m_strSequenceId);
}

void CHXSQTOMPalette::updateWPQuantResultsControlStatus()
{
    // Both controls follow the source model, and only "Well Plate", in any case, enables them.
    const bool bWell = m_pSourceModelCB->currentText().compare(QLatin1String("Well Plate"), Qt::CaseInsensitive) == 0;
    m_pWPQuantResultCB->setEnabled(bWell);
    m_pWPQuantResultPB->setEnabled(bWell);
}
