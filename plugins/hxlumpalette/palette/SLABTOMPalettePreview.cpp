// The luminescence palette's data preview: the "Data Preview" tab of the sequence window opened
// before a run, its connections with the palette, the checked images handed to it, and the filter
// list following the thresholds chosen in it.

#include "CHXSSLABTOMPalette.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisData.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

const QString kPreviewTab = QStringLiteral("Data Preview");

/// The minimum radiance column's text: "%1" in the exponent form with two decimals.
QString minRadianceText(double dValue)
{
    return QString::number(dValue, 'e', 2);
}

/// The threshold column's text: three blanks and the percentage with one decimal.
QString thresholdText(double dPercent)
{
    return QStringLiteral("   %1").arg(dPercent, 0, 'f', 1);
}

} // namespace

void CHXSSLABTOMPalette::onClickGetConfigTab()
{
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return;
    // The interface the window shows now, if any: another one is cancelled before this one shows.
    CHXSAnalysisUserInterface* pShown = nullptr;
    if (pWindow->isTabPresent(kPreviewTab))
        if (SSequenceTab* pTab = pWindow->getTab(kPreviewTab))
            pShown = qobject_cast<CHXSAnalysisUserInterface*>(pTab->pView);
    CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(m_strSequenceId);
    if (pPreview) {
        // Opened again: the drawing of the time before does not stay on the images.
        if (ActiveImageview* pActive = pPreview->activeView())
            pActive->resetFreeDrawImage();
    } else {
        if (!generateUniversalInterface(pWindow, m_strSequenceId) || !(pPreview = getUniversalAnalysisInterface(m_strSequenceId)))
            return;
        pPreview->m_eReconType = RECON_LUMINESCENCE;
        setConnectionToDataPreview(pPreview, true);
    }
    if (pShown && pShown != pPreview)
        pShown->onClickCancel();
    else
        pWindow->removeTabWidget(kPreviewTab);
    pWindow->addTabWidget(pPreview, pPreview->m_pToolBox, nullptr, QIcon(), kPreviewTab, -1, true);
    if (m_oLoadedMasks.contains(m_strSequenceId))
        emit _SignalInterfaceLoadedMask(m_oLoadedMasks[m_strSequenceId]);
    sendSelectedWaveToInterface();
}

void CHXSSLABTOMPalette::setConnectionToDataPreview(CHXSAnalysisUserInterface* pPreview, bool bConnect)
{
    if (!pPreview)
        return;
    QList<QMetaObject::Connection>& lstLinks = m_oPreviewLinks[pPreview];
    if (!bConnect) {
        // Only the run request goes: the interface stays shown and wired, but starts no run here.
        if (!lstLinks.isEmpty())
            disconnect(lstLinks.takeFirst());
        return;
    }
    for (const QMetaObject::Connection& oLink : qAsConst(lstLinks))
        disconnect(oLink);
    lstLinks.clear();
    // The run request first: a disconnection takes it alone.
    lstLinks << connect(pPreview, &CHXSAnalysisUserInterface::_runReconstruction, this, &CHXSSLABTOMPalette::runReconstruction)
             << connect(pPreview, &CHXSAnalysisUserInterface::_enableReconButtonOnPalette, this,
                        &CHXSSLABTOMPalette::enableReconstruction)
             << connect(this, &CHXSBasePalette::updateInterfaceImages, pPreview,
                        &CHXSAnalysisUserInterface::onWavelgSelectionChanged)
             << connect(this, &CHXSBasePalette::_SignalCancelDataViewtab, pPreview, &CHXSAnalysisUserInterface::onClickCancel)
             << connect(pPreview, &CHXSAnalysisUserInterface::_removeUniversalInterface, this,
                        &CHXSSLABTOMPalette::removeUniversalAnalysisInterface)
             << connect(pPreview, &CHXSAnalysisUserInterface::_updatePaletteThreshod, this,
                        &CHXSSLABTOMPalette::updatePaletteImageThreshold)
             << connect(this, &CHXSSLABTOMPalette::_SignalUpdateDataPreview, pPreview,
                        &CHXSAnalysisUserInterface::UpdateDataPreview)
             << connect(pPreview, &CHXSAnalysisUserInterface::_destroyMe, this,
                        &CHXSSLABTOMPalette::deleteUniversalAnalysisInterface);
    if (ActiveImageview* pActive = pPreview->activeView())
        lstLinks << connect(pActive, &ActiveImageview::_updateWaveLengthListView, this,
                            &CHXSSLABTOMPalette::updateWaveSelectionListView)
                 << connect(this, &CHXSBasePalette::_SignalInterfaceLoadedMask, pActive, &ActiveImageview::loadSaveMask);
    if (pPreview->m_pToolBox)
        lstLinks << connect(pPreview->m_pToolBox->m_pCopyToClipboardButton, &QToolButton::clicked, this,
                            [this]() { CopyToClipboard(); })
                 << connect(pPreview->m_pToolBox->m_pExportGraphicsButton, &QToolButton::clicked, this,
                            &CHXSSLABTOMPalette::onClickExportGraphics);
    // An interface that goes forgets its connections with it.
    lstLinks << connect(pPreview, &QObject::destroyed, this, [this, pPreview]() { m_oPreviewLinks.remove(pPreview); });
}

void CHXSSLABTOMPalette::sendSelectedWaveToInterface()
{
    CHXSSequenceDataset* pSequence = currentSequence();
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(m_strSequenceId);
    QMap<QString, ImageData> mapSelection;
    for (int i = 0; i < m_pSeqWavelengthsLV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i);
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        if (pItem->childCount() > 0) {
            postLogEntry(QStringLiteral("Multiple view data sets cannot be processed ..."), 2);
            return;
        }
        const BTOMImageEntry e = m_oBTOMAnalysis.m_mapImages.value(pItem->text(0));
        ImageData oData(QString(), pItem->text(0), 0, 0, 0, 0, e.dataset, e.dynamicRange, e.peakRadiance, QString());
        oData.m_bSelected = true;
        bool bOk = false;
        const float fMin = pItem->text(1).toFloat(&bOk);
        if (bOk && fMin != 0.0f)
            oData.m_fDynamicRange = e.peakRadiance / fMin;
        mapSelection.insert(pItem->text(0), oData);
    }
    if (!pWindow || !pPreview)
        return;
    pPreview->setImageSelection(mapSelection, m_nResultState != 0);
    showMedianFilterSwitch(pPreview);
    emit updateInterfaceImages(pWindow);
}

void CHXSSLABTOMPalette::detachPreview(CHXSAnalysisUserInterface* pPreview)
{
    // The palette's own signals to it go too: until it is deleted, a preview let go holds images
    // of datasets that may be gone already.
    for (const QMetaObject::Connection& oLink : m_oPreviewLinks.take(pPreview))
        disconnect(oLink);
}

void CHXSSLABTOMPalette::deleteUniversalAnalysisInterface(QString& strSequenceId)
{
    // The preview asks from inside its own signal: it goes once that has returned.
    if (CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(strSequenceId))
        detachPreview(pPreview);
    CHXSBasePalette::deleteUniversalAnalysisInterface(strSequenceId);
    enableReconstruction(m_bValidData);
}

void CHXSSLABTOMPalette::removeUniversalAnalysisInterface(QString& strSequenceId)
{
    // A preview that ends forgets only itself, not a newer one of the same sequence.
    auto* pSender = qobject_cast<CHXSAnalysisUserInterface*>(sender());
    CHXSAnalysisUserInterface* pPreview = getUniversalAnalysisInterface(strSequenceId);
    if (pSender)
        detachPreview(pSender);
    else if (pPreview)
        detachPreview(pPreview);
    CHXSBasePalette::removeUniversalAnalysisInterface(strSequenceId);
}

// ---- The filter list following the preview ----------------------------------------------------

void CHXSSLABTOMPalette::updateWaveSelectionListView(QHash<int, ImageData*>& oImages)
{
    // The preview numbers its images in the order of the checked rows.
    const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
    int nOrdinal = 0;
    for (int i = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i); ++i) {
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        const ImageData* pRecord = oImages.value(nOrdinal++, nullptr);
        if (!pRecord)
            continue;
        const float fRange = pRecord->m_fDynamicRange;
        if (fRange != 0.0f) {
            pItem->setText(1, minRadianceText(double(pRecord->m_fPeak / fRange)));
            pItem->setText(2, thresholdText(double(std::min(100.0f / fRange, 100.0f))));
        } else {
            pItem->setText(1, minRadianceText(0.0));
            pItem->setText(2, QStringLiteral("   0.0"));
        }
    }
}

void CHXSSLABTOMPalette::updatePaletteImageThreshold(QHash<QString, float>& oThresholds)
{
    const QSignalBlocker oBlock(m_pSeqWavelengthsLV);
    for (int i = 0; QTreeWidgetItem* pItem = m_pSeqWavelengthsLV->topLevelItem(i); ++i) {
        if (pItem->checkState(0) != Qt::Checked)
            continue;
        auto it = m_oBTOMAnalysis.m_mapImages.constFind(pItem->text(0));
        if (it == m_oBTOMAnalysis.m_mapImages.constEnd() || !it->dataset)
            continue;
        const QString strClick = previewClickNumber(it->dataset);
        if (!oThresholds.contains(strClick))
            continue;
        const float fRange = oThresholds.value(strClick);
        if (!(fRange > 0.0f))
            continue;
        pItem->setText(1, minRadianceText(double(it->peakRadiance / fRange)));
        pItem->setText(2, thresholdText(double(100.0f / fRange)));
    }
}
