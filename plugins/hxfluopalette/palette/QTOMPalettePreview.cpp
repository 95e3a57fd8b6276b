// The palette's data preview: the "Data Preview" tab of the sequence window made before a run, the
// chosen images sent to it, its connections, the image list following it, and its picture copied.

#include "CHXSQTOMPalette.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include "tomopalette/TomoPreviewGraphics.h"
#include "tomopalette/TomoResultExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVariant>

namespace {

// Puts the images checked in the palette's list into a preview tab and keeps list and preview in
// step, both found through m_strSequenceId. onClickGetConfigTab finds or makes the interface,
// connects it and shows it in the tab; sendSelectedWaveToInterface then hands it copies of the
// checked images. Changes come back through updateWaveSelectionListView and
// updatePaletteImageThreshold, which rewrite columns 3 and 4 of the rows. The run reads its
// minimum from column 3, so that text is shared state and not just display. A new interface has to
// be connected before masks or images are signalled to it.
const QString kPreviewTab = QStringLiteral("Data Preview");

} // namespace

// ---- The preview tab ---------------------------------------------------------------------------

bool CHXSQTOMPalette::generateUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId)
{
    // After a true return onClickGetConfigTab looks the new interface up under this same strId.
    return installUniversalInterface(
        pSeqWindow, strId, new CHXSAnalysisUserQTOMInterface(pSeqWindow, pSeqWindow, nullptr, false, Qt::WindowFlags()));
}

void CHXSQTOMPalette::onClickGetConfigTab()
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    if (!pSequence)
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow) {
        // The interface now in the tab is noted before anything is replaced, as it may be another
        // one than the sequence's own.
        CHXSAnalysisUserInterface* pShown = nullptr;
        if (pWindow->isTabPresent(kPreviewTab))
            if (SSequenceTab* pTab = pWindow->getTab(kPreviewTab))
                pShown = qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView);
        CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId);
        // An interface found here was connected when it was made, so it only gets its free-draw
        // image reset; the connections are set up in the other branch alone.
        if (pInterface) {
            if (ActiveImageview* pActive = pInterface->activeView())
                pActive->resetFreeDrawImage();
        } else if (generateUniversalInterface(pWindow, m_strSequenceId)) {
            pInterface = getUniversalAnalysisInterface(m_strSequenceId);
            // previewPicture gives a picture for this type only, so copying and printing depend on
            // this line.
            pInterface->m_eReconType = RECON_FLUORESCENCE;
            emit pInterface->_updateDefaultPenColor(3);
            setConnectionToDataPreview(pInterface, true);
        }
        // Another interface in the tab is told to cancel. If the tab holds this same interface, or
        // there is no tab, the tab is taken out by name before addTabWidget puts it in anew.
        if (pShown && pShown != pInterface)
            pShown->onClickCancel();
        else
            pWindow->removeTabWidget(kPreviewTab);
        // Lower case makes the comparison independent of how the entry is written. Any other text
        // leaves both the measurement type and the map button as they were.
        const QString strUnit = m_pImageTypecbBox->currentText().toLower();
        if (strUnit == QLatin1String("radiance")) {
            pInterface->setImageMeasurementType(HXS_UNIT_RADIANCE);
            m_pPhotonDensityMapsBtn->setText(tr("Photon Density Maps"));
            m_pPhotonDensityMapsBtn->setToolTip(tr("Show Photon Density Map."));
        } else if (strUnit == QLatin1String("ntf efficiency")) {
            pInterface->setImageMeasurementType(HXS_UNIT_EFFICIENCY);
            m_pPhotonDensityMapsBtn->setText(tr("NTF Efficiency Maps"));
            m_pPhotonDensityMapsBtn->setToolTip(tr("Show NTF Efficiency Map."));
        }
        pWindow->addTabWidget(pInterface, pInterface->m_pToolBox, nullptr, QIcon(), kPreviewTab, -1, true);
    }
    // The mask reaches the active view through the connection to loadSaveMask, so this comes after
    // the connecting. Asking contains first keeps operator[] from adding an empty mask for the
    // sequence.
    if (m_oLoadedMasks.contains(m_strSequenceId))
        emit _SignalInterfaceLoadedMask(m_oLoadedMasks[m_strSequenceId]);
    sendSelectedWaveToInterface();
}

// Calling this again for the same interface is fine: the old connections are cut first. With two
// sets in place, one signal would start runReconstruction twice.
void CHXSQTOMPalette::setConnectionToDataPreview(CHXSAnalysisUserInterface* pInterface, bool bConnect)
{
    if (!pInterface)
        return;
    auto* pQTOM = qobject_cast<CHXSAnalysisUserQTOMInterface*>(pInterface);
    ActiveImageview* pActive = pInterface->activeView();
    // operator[] adds an empty list for an interface not seen before. The reference points into
    // m_oPreviewLinks, so it must not be used once the entry is removed, and the disconnect branch
    // returns right after that.
    QList<QMetaObject::Connection>& lstLinks = m_oPreviewLinks[pInterface];
    for (const QMetaObject::Connection& oLink : qAsConst(lstLinks))
        disconnect(oLink);
    lstLinks.clear();
    if (!bConnect) {
        m_oPreviewLinks.remove(pInterface);
        return;
    }
    lstLinks << connect(pInterface, &CHXSAnalysisUserInterface::_runReconstruction, this, &CHXSQTOMPalette::runReconstruction)
             << connect(pInterface, &CHXSAnalysisUserInterface::_enableReconButtonOnPalette, this,
                        &CHXSQTOMPalette::enableReconstruction)
             << connect(this, &CHXSBasePalette::updateInterfaceImages, pInterface,
                        &CHXSAnalysisUserInterface::onWavelgSelectionChanged)
             << connect(this, &CHXSBasePalette::_SignalCancelDataViewtab, pInterface, &CHXSAnalysisUserInterface::onClickCancel)
             << connect(pInterface, &CHXSAnalysisUserInterface::_removeUniversalInterface, this,
                        &CHXSQTOMPalette::removeUniversalAnalysisInterface)
             << connect(pInterface, &CHXSAnalysisUserInterface::_updatePaletteThreshod, this,
                        &CHXSQTOMPalette::updatePaletteImageThreshold)
             << connect(pInterface, &CHXSAnalysisUserInterface::_destroyMe, this,
                        &CHXSQTOMPalette::deleteUniversalAnalysisInterface);
    // The active view and the tool box are each optional; without one, its connections are left
    // out and the others still hold.
    if (pActive)
        lstLinks << connect(pActive, &ActiveImageview::_updateWaveLengthListView, this,
                            &CHXSQTOMPalette::updateWaveSelectionListView)
                 << connect(this, &CHXSBasePalette::_SignalInterfaceLoadedMask, pActive, &ActiveImageview::loadSaveMask);
    if (pInterface->m_pToolBox) {
        // The lambda picks the CopyToClipboard without arguments; clicked carries a bool, and the
        // name is overloaded.
        lstLinks << connect(pInterface->m_pToolBox->m_pCopyToClipboardButton, &QToolButton::clicked, this,
                            [this]() { CopyToClipboard(); });
        lstLinks << connect(pInterface->m_pToolBox->m_pExportGraphicsButton, &QToolButton::clicked, this,
                            &CHXSQTOMPalette::onClickExportGraphics);
    }
    // Single-image updates go only to this interface type. The signal passes ImageData by
    // reference, so the slot is handed the palette's own map entry and not a copy.
    if (pQTOM)
        lstLinks << connect(this, &CHXSQTOMPalette::_SignalUpdateDataPreview, pQTOM,
                            QOverload<int, ImageData&>::of(&CHXSAnalysisUserQTOMInterface::UpdateDataPreview));
    // An interface that goes forgets its connections with it.
    lstLinks << connect(pInterface, &QObject::destroyed, this, [this, pInterface]() { m_oPreviewLinks.remove(pInterface); });
}

// Collects the checked rows, turns each minimum in column 3 into a dynamic range and gives the
// result to the preview. The solver's range list is rebuilt on the way, even if no preview is
// found at the end.
void CHXSQTOMPalette::sendSelectedWaveToInterface()
{
    ReconstructionBase* pSolver = m_pSolver;
    const bool bWeights = CQTOMAnalysis::solverAppliesWeights(pSolver);
    // Emptied first so that repeated calls do not pile up values; it is filled again below only
    // when the solver applies weights.
    if (pSolver)
        pSolver->m_lstDynamicRanges.clear();
    QMap<int, ImageData> mapImages;
    // topLevelItem gives null past the last row, which ends the loop.
    for (int i = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i); ++i) {
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        // One checked row with children stops the whole transfer, so the preview keeps the images
        // it had.
        if (pItem->childCount() > 0) {
            postLogEntry(QStringLiteral("Multiple view data sets cannot be processed ..."), 2);
            return;
        }
        // Column 0 holds the image's key as a decimal number; a row whose text is no number is
        // passed over.
        bool bKey = false;
        const int nKey = pItem->text(0).toInt(&bKey, 10);
        if (!bKey)
            continue;
        // value gives a default ImageData for an unknown key and adds nothing to the map.
        const ImageData oEntry = m_oQTOMAnalysis.m_imageDataMap.value(nKey);
        // Selection and range are set on the copy alone. The entries in m_imageDataMap get theirs
        // when a run starts.
        ImageData oCopy(oEntry);
        oCopy.m_bSelected = true;
        bool bRead = false;
        const float fMin = pItem->text(3).toFloat(&bRead);
        if (bRead) {
            // The range is peak over minimum: a peak of 2e9 with 1.00e+08 in the row gives 20. If
            // the text is no number, the copy keeps the entry's range.
            oCopy.m_fDynamicRange = oEntry.m_fPeak / fMin;
            // With measurement weights the solver judges every value itself: the preview shows all.
            if (pSolver && bWeights) {
                pSolver->m_lstDynamicRanges << 1000.0f;
                oCopy.m_fDynamicRange = 1000.0f;
            }
        }
        mapImages.insert(nKey, oCopy);
    }
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strSequenceId);
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    CHXSAnalysisUserInterface* pInterface = getUniversalAnalysisInterface(m_strSequenceId);
    // The checks come this late because the solver's list above has to be brought up to date
    // without a window too.
    if (!pSequence || !pWindow || !pInterface)
        return;
    pInterface->setImageSelection(mapImages, m_nResultState != 0);
    showMedianFilterSwitch(pInterface);
    // The new selection is set before this signal, which runs onWavelgSelectionChanged in each
    // interface still connected, not just in the one filled here.
    emit updateInterfaceImages(pWindow);
}

// ---- The image list while a preview is open --------------------------------------------------

void CHXSQTOMPalette::onSelectionChangedWavelengthLV(QTreeWidgetItem* pItem, int nColumn)
{
    // Only column 0 carries the check mark. The texts this palette writes into columns 3 and 4
    // must not count as a change of selection.
    if (pItem && nColumn == 0)
        onUpdateWavelengthSelection(pItem);
}

void CHXSQTOMPalette::onUpdateWavelengthSelection(QTreeWidgetItem* pItem)
{
    if (!pItem) {
        onUpdateWavelengthSelection();
        return;
    }
    // The callback sends the row's image to the preview through _SignalUpdateDataPreview; rows
    // without a numeric key are skipped, as they have no image to send.
    followCheckMark(m_pSeqWavelengthsLV, pItem, 2, [this](QTreeWidgetItem* pRow) {
        bool bKey = false;
        const int nKey = pRow->text(0).toInt(&bKey, 10);
        if (bKey)
            emit _SignalUpdateDataPreview(nKey, m_oQTOMAnalysis.m_imageDataMap[nKey]);
    });
}

void CHXSQTOMPalette::onUpdateWavelengthSelection()
{
    showSelectedImageSet(m_pSeqWavelengthsLV);
}

// Writes the preview's ranges back into the rows. The hash is keyed by position among the checked
// rows and not by image key: with rows 1 and 3 checked, row 1 takes entry 0 and row 3 takes entry
// 1.
void CHXSQTOMPalette::updateWaveSelectionListView(QHash<int, ImageData*>& oImages)
{
    // setText makes the tree emit itemChanged; blocked, these writes cannot come back as edits of
    // the user.
    const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
    int nOrdinal = 0;
    for (int i = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i); ++i) {
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        // The position moves on even when the hash has no record for it, so the rows after it
        // still meet their own entries.
        const ImageData* pRecord = oImages.value(nOrdinal++, nullptr);
        if (!pRecord)
            continue;
        const float fRange = pRecord->m_fDynamicRange;
        if (fRange != 0.0f) {
            // This reverses the division in sendSelectedWaveToInterface. Two decimals are kept, so
            // a range read back can differ a little: peak 1e9 and range 3 give 3.33e+08, which
            // reads back as about 3.003.
            pItem->setText(3, QString::number(double(pRecord->m_fPeak / fRange), 'e', 2));
            // Column 4 is the minimum in percent of the peak, at most 100: range 20 gives 5.0, and
            // range 0.5 would give 200 and shows 100.0.
            pItem->setText(4, QStringLiteral("   %1").arg(double(std::min(100.0f / fRange, 100.0f)), 0, 'f', 1));
        } else {
            pItem->setText(3, QString::number(0.0, 'e', 2));
            pItem->setText(4, QStringLiteral("   0.0"));
        }
    }
}

// Does the same for thresholds that come by click number, so the order of the rows plays no part
// here.
void CHXSQTOMPalette::updatePaletteImageThreshold(QHash<QString, float>& oThresholds)
{
    for (const QPair<QTreeWidgetItem*, int>& oRow : checkedImageRows()) {
        QTreeWidgetItem* pItem = oRow.first;
        // checkedImageRows lists only keys the map contains, so operator[] adds no entry here.
        const ImageData& oEntry = m_oQTOMAnalysis.m_imageDataMap[oRow.second];
        if (!oEntry.m_pDataset)
            continue;
        const QString strClick = oEntry.m_pDataset->getClickNumber();
        if (!oThresholds.contains(strClick))
            continue;
        const float fRange = oThresholds.value(strClick);
        pItem->setText(3, QString::number(double(oEntry.m_fPeak / fRange), 'e', 2));
        pItem->setText(4, QStringLiteral("   %2").arg(double(100.0f / fRange), 0, 'f', 1));
    }
}

// Gives the checked rows with a known image, in list order; the run takes its images from here
// too. The item pointers belong to the tree and hold only until its rows are removed.
QList<QPair<QTreeWidgetItem*, int>> CHXSQTOMPalette::checkedImageRows() const
{
    QList<QPair<QTreeWidgetItem*, int>> lstRows;
    for (int i = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i); ++i) {
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        bool bKey = false;
        const int nKey = pItem->text(0).toInt(&bKey, 10);
        if (bKey && m_oQTOMAnalysis.m_imageDataMap.contains(nKey))
            lstRows.append(qMakePair(pItem, nKey));
    }
    return lstRows;
}

// ---- The preview's picture -------------------------------------------------------------------

namespace {

/// The picture of the fluorescence data preview of \a pWindow; null without one.
QImage previewPicture(CHXSSequenceWindow* pWindow)
{
    // A missing window, tab or interface, or another reconstruction type, leaves oImage null, and
    // the callers rely on that.
    SSequenceTab* pTab = pWindow ? pWindow->getTab(kPreviewTab) : nullptr;
    auto* pInterface = pTab ? qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView) : nullptr;
    QImage oImage;
    if (pInterface && pInterface->m_eReconType == RECON_FLUORESCENCE && pInterface->m_pImageView)
        pInterface->m_pImageView->getImage(oImage);
    return oImage;
}

} // namespace

void CHXSQTOMPalette::CopyToClipboard(QString strTab)
{
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    // Copying goes by the active window, which need not be the one of m_strSequenceId; any other
    // tab name is ignored.
    if (!pWindow || strTab.compare(kPreviewTab, Qt::CaseInsensitive) != 0)
        return;
    const QImage oImage = previewPicture(pWindow);
    // Without a picture the clipboard keeps what it holds.
    if (!oImage.isNull())
        QApplication::clipboard()->setImage(oImage);
}

QPixmap CHXSQTOMPalette::getPrintPreviewPixmap()
{
    // Only the data preview shown in the active sequence window is printed from here.
    auto* pWindow = qobject_cast<CHXSSequenceWindow*>(CHXSChildWindow::getActiveChildWnd());
    if (!pWindow || !pWindow->getIsSequenceWindow()
        || pWindow->getCurrentTabName().compare(kPreviewTab, Qt::CaseInsensitive) != 0)
        return QPixmap();
    // A null picture becomes a null pixmap, the same answer as for a wrong window or tab.
    return QPixmap::fromImage(previewPicture(pWindow));
}

void CHXSQTOMPalette::CopyToClipboard()
{
    CopyToClipboard(kPreviewTab);
}

void CHXSQTOMPalette::onClickExportGraphics()
{
    // Unlike copying, the export takes the interface of m_strSequenceId, whichever window is
    // active.
    exportTomoPreviewGraphics(getUniversalAnalysisInterface(m_strSequenceId));
}
