// The ROI tool handlers: creation with the view's geometry, removal, selection, the properties of
// the selected ROI, queries, and the mirror ROI photo mask.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QVector>

namespace {

// The mask keeps bits 12 to 15 of an ROI type, which hold its kind. For example, 0x1003 & 0xF000
// is 0x1000, the mirror kind, whatever the lower bits are.
constexpr long kKindMask = 0xF000;
constexpr long kMirrorKind = 0x1000;

} // namespace

// Settles the photo mask for mirror ROIs first, then collects the view's geometry and lets the
// manager create the ROIs, so the mask is in place before the first of them exists. Without a
// manager nothing happens.
void CHXSImageWindow::createROIObjects(long lType, int nCount)
{
    CROIManager* pManager = m_pDataset->roiManager();
    if (!pManager)
        return;
    // The ROIs come one by one with the events served between them: the window and its dataset
    // stay until the last one is in.
    const hxtoolkit::CloseBlock oBlock(QStringLiteral("the making of the new ROIs"));
    double dRatioX = 1.0, dRatioY = 1.0;
    ImageWindowView::getViewRatio(m_pImageView, dRatioX, dRatioY);
    const QVector<double> vecRatio = {dRatioX, dRatioY};

    // The photo mask concerns only mirror ROIs on fluorescent data that is not transfluorescent;
    // other requests go straight to the geometry below.
    if ((lType & kKindMask) == kMirrorKind && m_pDataset->isFluorescentDataset()
        && !m_pDataset->isTransFluorescentDataset()) {
        SRoiToolsControl* pRoiTools = m_pDataset->getToolInfo()->getRoiToolsControl();
        // Stays null when the check fails, and the loop below then hands that null to the other
        // datasets, so they lose their mask along with the flag.
        std::shared_ptr<CILImage> pMask;
        if (m_pDataset->checkMirrorROIPhotoMask()) {
            pRoiTools->bPhotoMask = true;
            pMask = m_pDataset->getSharedMirrorROIPhotoMask();
        } else {
            pRoiTools->bPhotoMask = false;
        }
        CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
        if (pSequence && pManager->isApplyToSequence(false)) {
            for (CHXSDataset* pOther : pSequence->getDatasets()) {
                // This dataset's own flag was set above, so only the others are brought in line.
                // Their mirror measurements are marked invalid because they were made under the
                // earlier mask setting.
                if (!pOther || pOther == m_pDataset)
                    continue;
                pOther->setSharedMirrorROIPhotoMask(pMask);
                pOther->getToolInfo()->getRoiToolsControl()->bPhotoMask = pRoiTools->bPhotoMask;
                if (pOther->roiManager())
                    pOther->roiManager()->setMeasurementInvalid(kMirrorKind);
            }
            // The sequence has a tool info of its own, which must carry the same flag as its
            // datasets.
            pSequence->getToolInfo()->getRoiToolsControl()->bPhotoMask = pRoiTools->bPhotoMask;
        }
        emit updateROITools(pRoiTools);
    }

    double dZoomX = 1.0, dZoomY = 1.0;
    ImageWindowView::getToolZoomFactor(m_pImageView, dZoomX, dZoomY);
    const HXSCORD sImageRect = ImageWindowView::getImageRect(m_pImageView);
    const HXSCORD sZoom = ImageWindowView::getZoomCoords(m_pImageView);
    pManager->createMultipleROI(lType, nCount, vecRatio, sZoom, dZoomX, sImageRect);
    ImageWindowView::refresh(m_pImageView);
    updateButtonStatus();
    updateAutoSubjectROIButtonStatus();
}

// Switches the mirror ROI mask on or off for this dataset and, when ROIs apply to the sequence,
// for all its datasets. Mirror measurements become invalid either way and the measurement window
// is asked to refresh.
void CHXSImageWindow::onMirrorROIPhotoMaskToggled(bool bOn)
{
    SRoiToolsControl* pRoiTools = m_pDataset->getToolInfo()->getRoiToolsControl();
    std::shared_ptr<CILImage> pMask;
    if (bOn) {
        // If no mask can be had, the flag goes back to off and the tools are told, so their switch
        // does not stay on. The return comes before setModified, so a refused request does not
        // mark the dataset as changed.
        if (!m_pDataset->checkMirrorROIPhotoMask()) {
            pRoiTools->bPhotoMask = false;
            emit updateROITools(pRoiTools);
            return;
        }
        pRoiTools->bPhotoMask = true;
        pMask = m_pDataset->getSharedMirrorROIPhotoMask();
    } else {
        // pMask is still null on this path, so the sequence loop below clears the mask of the
        // other datasets as well.
        m_pDataset->setSharedMirrorROIPhotoMask(nullptr);
        pRoiTools->bPhotoMask = false;
    }
    m_pDataset->setModified(true);
    CROIManager* pManager = m_pDataset->roiManager();
    if (pManager)
        pManager->setMeasurementInvalid(kMirrorKind);
    CHXSSequenceDataset* pSequence = m_pDataset->getSequenceDataset();
    // The manager is tested too because it holds the setting that spreads ROI changes over the
    // sequence.
    if (pSequence && pManager && pManager->isApplyToSequence(false)) {
        // Every dataset of the sequence holds the same mask; the last holder frees it.
        for (CHXSDataset* pOther : pSequence->getDatasets()) {
            if (!pOther || pOther == m_pDataset)
                continue;
            pOther->setSharedMirrorROIPhotoMask(pMask);
            pOther->getToolInfo()->getRoiToolsControl()->bPhotoMask = pRoiTools->bPhotoMask;
            // Unlike in createROIObjects, the other datasets are marked as modified here, since
            // the user changed the setting itself.
            pOther->setModified(true);
            if (pOther->roiManager())
                pOther->roiManager()->setMeasurementInvalid(kMirrorKind);
        }
        pSequence->getToolInfo()->getRoiToolsControl()->bPhotoMask = pRoiTools->bPhotoMask;
    }
    // Sent after the loop, so that the refresh finds the measurements of all the datasets already
    // marked invalid.
    emit clickMesurementWndRefreshButton();
    emit updateROITools(pRoiTools);
}

void CHXSImageWindow::removeROIObjects(QString* pName, bool bSelected)
{
    // The kinetic measurement works on the ROIs, so it is told to abort before any of them is
    // removed. The other removal handlers keep the same order.
    m_pDataset->abortKineticROIMeasurementProcess();
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->removeROIObject(pName, bSelected);
    ImageWindowView::refresh(m_pImageView);
    updateButtonStatus();
    updateAutoSubjectROIButtonStatus();
}

void CHXSImageWindow::removeAllROIObjects()
{
    m_pDataset->abortKineticROIMeasurementProcess();
    // Other long processes are aborted as well, except while a batch is in progress: the batch is
    // left to go on, and only the ROIs are removed.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)
        && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH))
        CHXProcess::abortProcess();
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->removeAllROIObjects();
    ImageWindowView::refresh(m_pImageView);
    updateButtonStatus();
    updateAutoSubjectROIButtonStatus();
}

void CHXSImageWindow::removeAllSpecificROIs(long lType)
{
    m_pDataset->abortKineticROIMeasurementProcess();
    if (CROIManager* pManager = m_pDataset->roiManager()) {
        // One setting decides the reach: ROIs of this type go from the whole sequence or from this
        // dataset alone.
        if (pManager->isApplyToSequence(false))
            pManager->removeAllSpecificROIsInSequence(lType);
        else
            pManager->removeAllSpecificROIs(lType);
    }
    ImageWindowView::refresh(m_pImageView);
    updateButtonStatus();
    updateAutoSubjectROIButtonStatus();
}

void CHXSImageWindow::selectROIObject(QString strName)
{
    if (CROIManager* pManager = m_pDataset->roiManager()) {
        // The old selection is cleared first, so that it does not remain beside the newly selected
        // ROI.
        pManager->deselectAllObjects();
        pManager->selectObject(strName);
    }
    ImageWindowView::refresh(m_pImageView);
}

// Defines one slot that passes its value to the manager's setter and redraws the view if asked to.
// The redraw does not depend on the manager, so it also happens when there is none. Where Type is
// QString&, the setter is given the caller's own string and not a copy.
#define HX_FORWARD_TO_MANAGER(Handler, Type, Setter, Redraw)                                                           \
    void CHXSImageWindow::Handler(Type value)                                                                          \
    {                                                                                                                  \
        if (CROIManager* pManager = m_pDataset->roiManager())                                                          \
            pManager->Setter(value);                                                                                   \
        if (Redraw)                                                                                                    \
            ImageWindowView::refresh(m_pImageView);                                                                    \
    }

// The type given here must match the handler's declaration in the class, or the definition does
// not compile. The handlers for sub and background identifiers pass false and skip the redraw.
HX_FORWARD_TO_MANAGER(updateLabelText, QString, setLabelText, true)
HX_FORWARD_TO_MANAGER(updateRotationAngle, double, setRotationAngle, true)
HX_FORWARD_TO_MANAGER(updateLockPosition, bool, setLockPosition, true)
HX_FORWARD_TO_MANAGER(updateLockSize, bool, setLockSize, true)
HX_FORWARD_TO_MANAGER(updateCenterXPosition, double, setCenterXPosition, true)
HX_FORWARD_TO_MANAGER(updateCenterYPosition, double, setCenterYPosition, true)
HX_FORWARD_TO_MANAGER(updateWidth, double, setROIWidth, true)
HX_FORWARD_TO_MANAGER(updateHeight, double, setROIHeight, true)
HX_FORWARD_TO_MANAGER(updateLineWidth, double, setLineWidth, true)
HX_FORWARD_TO_MANAGER(updateLineColor, QColor, setLineColor, true)
HX_FORWARD_TO_MANAGER(updateSubClickNumber, QString&, setSubClickNumber, false)
HX_FORWARD_TO_MANAGER(updateSubROI, QString&, setSubROI, false)
HX_FORWARD_TO_MANAGER(updateSubROIID, QString&, setSubROIID, false)
HX_FORWARD_TO_MANAGER(updateAssociatedSubROIID, QString&, setAssociatedSubROIID, false)
HX_FORWARD_TO_MANAGER(updateSubLabel, QString&, setAssociatedSubLabel, false)
HX_FORWARD_TO_MANAGER(updateBkgClickNumber, QString&, setBkgClickNumber, false)
HX_FORWARD_TO_MANAGER(updateBkgROI, QString&, setBkgROI, false)

#undef HX_FORWARD_TO_MANAGER

bool CHXSImageWindow::getROISelectionStatus()
{
    // The dataset is tested as well, so this query can be made on a window that has none and then
    // answers false; isContourROISelected does the same.
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager ? pManager->getROISelected() : false;
}

bool CHXSImageWindow::isContourROISelected()
{
    CROIManager* pManager = m_pDataset ? m_pDataset->roiManager() : nullptr;
    return pManager ? pManager->isContourROISelected() : false;
}

void CHXSImageWindow::getSubjectROIDetails(QString strName, QString& strFirst, QString& strSecond)
{
    // Without a manager both output strings keep what the caller put in them, so the caller should
    // set them beforehand.
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->getSubjectROIDetails(strName, strFirst, strSecond);
}

QString CHXSImageWindow::getSelectedROILabelText()
{
    CROIManager* pManager = m_pDataset->roiManager();
    return pManager ? pManager->getSelectedROILabelText() : QString();
}

QString CHXSImageWindow::getSelectedROIsAssociatedSubID()
{
    CROIManager* pManager = m_pDataset->roiManager();
    return pManager ? pManager->getSelectedROIsAssociatedSubID() : QString();
}

void CHXSImageWindow::onUseThisBkgForFutureROIs(bool& bFirst, bool& bSecond)
{
    // Without a manager both flags keep the caller's values; the view is redrawn in either case.
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->onUseThisBkgForFutureROIs(bFirst, bSecond);
    ImageWindowView::refresh(m_pImageView);
}
