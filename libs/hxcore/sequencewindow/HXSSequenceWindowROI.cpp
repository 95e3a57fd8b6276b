// Sequence window: the ROI tools and the ROI Properties window act on the dataset behind the
// active thumbnail (the one last pressed); removal, creation and the mirror photo mask act on
// every dataset of the sequence. Also the two subject-ROI buttons of the control strip and the
// unit choice that follows the measurement state.
#include "hxcore/sequencewindow/HXSSequenceWindow.h"

#include "hxcore/corrections/CKestrune.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/windows/HXSScannedChipIDs.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/CloseBlock.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

// A type value keeps its kind in the four bits under this mask, so the kind is read by masking and
// comparing. For example 0x1003 & 0xF000 gives 0x1000, the mirror kind, while 0x2003 gives 0x2000
// and is something else. The lower bits play no part in the test.
constexpr long kKindMask = 0xF000;
constexpr long kMirrorKind = 0x1000;

} // namespace

// Looked up afresh at each call, so a change of thumbnail takes effect with the next relay. The
// result is null when there is no view, no record at the current index, no dataset in the record
// or no manager in the dataset; callers have to test it before use.
CROIManager* CHXSSequenceWindow::activeROIManager() const
{
    if (!m_pSequenceView)
        return nullptr;
    tagSThumbnailImage* pRecord = m_pSequenceView->getThumbnailImage(m_pSequenceView->getCurrentIndex());
    return pRecord && pRecord->pDataset ? pRecord->pDataset->roiManager() : nullptr;
}

// Returns a separate list of the pointers with the null entries left out, so loops over it need no
// null test of their own. Positions can differ from the sequence's: A, null, B becomes A, B, with
// B at 1 instead of 2. Code that needs a dataset by its sequence index therefore asks
// m_pSequence->getDataset(). The list does not own the datasets.
QList<CHXSDataset*> CHXSSequenceWindow::existingDatasets() const
{
    QList<CHXSDataset*> lstDatasets;
    if (!m_pSequence)
        return lstDatasets;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets())
        if (pDataset)
            lstDatasets.append(pDataset);
    return lstDatasets;
}

void CHXSSequenceWindow::refreshSequenceView()
{
    if (m_pSequenceView)
        m_pSequenceView->refresh();
}

// ---- Relays to the active thumbnail's ROI manager -------------------------------------------------------

#define HX_FORWARD_TO_ACTIVE(Handler, Type, Setter, Redraw)                                                            \
    void CHXSSequenceWindow::Handler(Type value)                                                                       \
    {                                                                                                                  \
        CROIManager* pManager = activeROIManager();                                                                    \
        if (!pManager)                                                                                                 \
            return;                                                                                                    \
        pManager->Setter(value);                                                                                       \
        if (Redraw)                                                                                                    \
            refreshSequenceView();                                                                                     \
    }

// The last argument decides whether the thumbnails are redrawn after the setter has run. It is
// true for label, geometry, line and lock changes, and false for the relays that pass on click
// numbers, ROI names and associated IDs. Without an active manager the value is dropped silently.
HX_FORWARD_TO_ACTIVE(updateLabelText, QString, setLabelText, true)
HX_FORWARD_TO_ACTIVE(updateRotationAngle, double, setRotationAngle, true)
HX_FORWARD_TO_ACTIVE(updateLockPosition, bool, setLockPosition, true)
HX_FORWARD_TO_ACTIVE(updateLockSize, bool, setLockSize, true)
HX_FORWARD_TO_ACTIVE(updateCenterXPosition, double, setCenterXPosition, true)
HX_FORWARD_TO_ACTIVE(updateCenterYPosition, double, setCenterYPosition, true)
HX_FORWARD_TO_ACTIVE(updateWidth, double, setROIWidth, true)
HX_FORWARD_TO_ACTIVE(updateHeight, double, setROIHeight, true)
HX_FORWARD_TO_ACTIVE(updateLineWidth, double, setLineWidth, true)
HX_FORWARD_TO_ACTIVE(updateLineColor, QColor, setLineColor, true)
HX_FORWARD_TO_ACTIVE(updateSubClickNumber, QString&, setSubClickNumber, false)
HX_FORWARD_TO_ACTIVE(updateSubROI, QString&, setSubROI, false)
HX_FORWARD_TO_ACTIVE(updateSubROIID, QString&, setSubROIID, false)
HX_FORWARD_TO_ACTIVE(updateAssociatedSubROIID, QString&, setAssociatedSubROIID, false)
HX_FORWARD_TO_ACTIVE(updateSubLabel, QString&, setAssociatedSubLabel, false)
HX_FORWARD_TO_ACTIVE(updateBkgClickNumber, QString&, setBkgClickNumber, false)
HX_FORWARD_TO_ACTIVE(updateBkgROI, QString&, setBkgROI, false)

#undef HX_FORWARD_TO_ACTIVE

void CHXSSequenceWindow::selectROIObject(QString strName)
{
    CROIManager* pManager = activeROIManager();
    if (!pManager)
        return;
    // Deselecting comes first so that the named ROI replaces the earlier selection; in the
    // opposite order the new selection would be cleared again at once.
    pManager->deselectAllObjects();
    pManager->selectObject(strName);
    refreshSequenceView();
}

// Answers for the active thumbnail alone; getROISelStatusInSequence() is the one that looks
// through every dataset. Without an active manager the answer is false.
bool CHXSSequenceWindow::getROISelectionStatus()
{
    CROIManager* pManager = activeROIManager();
    return pManager && pManager->getROISelected();
}

QString CHXSSequenceWindow::getSelectedROILabelText()
{
    CROIManager* pManager = activeROIManager();
    return pManager ? pManager->getSelectedROILabelText() : QString();
}

QString CHXSSequenceWindow::getSelectedROIsAssociatedSubID()
{
    CROIManager* pManager = activeROIManager();
    return pManager ? pManager->getSelectedROIsAssociatedSubID() : QString();
}

// Both output strings are left as the caller set them when there is no active manager, so they
// should hold sensible values before the call.
void CHXSSequenceWindow::getSubjectROIDetails(QString strName, QString& strFirst, QString& strSecond)
{
    if (CROIManager* pManager = activeROIManager())
        pManager->getSubjectROIDetails(strName, strFirst, strSecond);
}

// ---- Every dataset of the sequence ------------------------------------------------------------------------

bool CHXSSequenceWindow::getROISelStatusInSequence()
{
    for (CHXSDataset* pDataset : existingDatasets())
        if (pDataset->roiManager() && pDataset->roiManager()->getROISelected())
            return true;
    return false;
}

void CHXSSequenceWindow::removeROIObjects(QString* pName, bool bSelected)
{
    for (CHXSDataset* pDataset : existingDatasets())
        if (CROIManager* pManager = pDataset->roiManager())
            pManager->removeROIObject(pName, bSelected);
    refreshSequenceView();
}

// Shared frame for the bulk removals: the callable runs once for each manager that exists, with
// measurements blocked, and can therefore rely on a non-null argument.
void CHXSSequenceWindow::removeROIsInEveryDataset(const std::function<void(CROIManager*)>& remove)
{
    if (!m_pSequence)
        return;
    // One deletion notice for the whole sequence: measurements wait until every list is done.
    CHXUtilityFns::blockROIMeasurements(true);
    for (CHXSDataset* pDataset : existingDatasets())
        if (CROIManager* pManager = pDataset->roiManager())
            remove(pManager);
    // The block has to be lifted before the deletion notice goes out, since the notice is what
    // stands for all the removals together.
    CHXUtilityFns::blockROIMeasurements(false);
    const int nCount = m_pSequence->getDatasetCount();
    // The last dataset's manager sends the notice on behalf of the sequence. It is fetched by
    // sequence index, so a null entry or a missing manager at that place means that no notice is
    // sent, though the views are still refreshed.
    CHXSDataset* pLast = nCount > 0 ? m_pSequence->getDataset(nCount - 1) : nullptr;
    if (pLast && pLast->roiManager())
        pLast->roiManager()->signalROIDeleteEvent();
    refreshSequenceView();
}

void CHXSSequenceWindow::removeAllROIObjects()
{
    removeROIsInEveryDataset([](CROIManager* pManager) { pManager->clearAllLists(); });
}

void CHXSSequenceWindow::removeAllSpecificROIs(long lType)
{
    removeROIsInEveryDataset([lType](CROIManager* pManager) { pManager->removeAllSpecificROIs(lType); });
}

// Spreads the first dataset's mask and the on/off flag over the sequence. The caller must make
// sure that m_pSequence and pFirst are not null, as neither is tested here. The first dataset gets
// its flag only: its own mask, modified state and measurements are left to the caller.
void CHXSSequenceWindow::shareMirrorPhotoMask(CHXSDataset* pFirst, bool bOn, bool bInvalidate)
{
    // The datasets hold the same mask image through a shared pointer. With bOn false the pointer
    // is null, and handing it on clears the mask of the other datasets.
    const std::shared_ptr<CILImage> pMask = bOn ? pFirst->getSharedMirrorROIPhotoMask() : nullptr;
    m_pSequence->getToolInfo()->getRoiToolsControl()->bPhotoMask = bOn;
    pFirst->getToolInfo()->getRoiToolsControl()->bPhotoMask = bOn;
    for (CHXSDataset* pOther : existingDatasets()) {
        if (pOther == pFirst)
            continue;
        pOther->setSharedMirrorROIPhotoMask(pMask);
        pOther->getToolInfo()->getRoiToolsControl()->bPhotoMask = bOn;
        // The toggle handler passes true, because existing mirror measurements no longer match the
        // mask setting; createROIObjects() passes false and leaves modified flags and measurements
        // alone.
        if (bInvalidate) {
            pOther->setModified(true);
            if (pOther->roiManager())
                pOther->roiManager()->setMeasurementInvalid(kMirrorKind);
        }
    }
}

void CHXSSequenceWindow::createROIObjects(long lType, int nCount)
{
    if (!m_pSequence)
        return;
    CHXSDataset* pFirst = m_pSequence->getDatasetCount() > 0 ? m_pSequence->getDataset(0) : nullptr;
    CROIManager* pManager = pFirst ? pFirst->roiManager() : nullptr;
    if (!pManager) {
        refreshSequenceView();
        return;
    }
    // The ROIs come one by one with the events served between them: the sequence and its members
    // stay until the last one is in.
    const hxtoolkit::CloseBlock oBlock(QStringLiteral("the making of the new ROIs"));
    // The ROIs are made in every dataset of the sequence; the user's choice comes back on any exit.
    const bool bApply = pManager->getApplyToSequence();
    // Must be set before createMultipleROI() is called on the first dataset's manager. The guard
    // below is declared after the close block and so is destroyed before it: the user's choice is
    // put back and the view refreshed while closing is still held off.
    pManager->setApplyToSequence(true);
    const auto restore = qScopeGuard([pManager, bApply, this] {
        pManager->setApplyToSequence(bApply);
        refreshSequenceView();
    });

    if ((lType & kKindMask) == kMirrorKind && m_pSequence->isFluorescentSequence()
        && !m_pSequence->isTransFluorescentSequence()) {
        // The check is evaluated before the call, so it has finished by the time the mask is
        // fetched inside. Its result is also the new flag: if there is no mask, the others' masks
        // are cleared and the flag goes off throughout the sequence.
        shareMirrorPhotoMask(pFirst, pFirst->checkMirrorROIPhotoMask(), false);
        emit updateROITools(m_pSequence->getToolInfo()->getRoiToolsControl());
    }
    // The thumbnail area is a square of 362 units; the new ROIs are placed inside it.
    HXSCORD sSquare;
    // In this square y1 holds the larger value and y2 the smaller, while x runs from 0 up to 362.
    // The same square is passed twice below, with scale arguments of 1.0.
    sSquare.x1 = 0;
    sSquare.y1 = 362;
    sSquare.x2 = 362;
    sSquare.y2 = 0;
    pManager->createMultipleROI(lType, nCount, QVector<double>{1.0, 1.0}, sSquare, 1.0, sSquare);
}

void CHXSSequenceWindow::onMirrorROIPhotoMaskToggled(bool bOn)
{
    CHXSDataset* pFirst = m_pSequence && m_pSequence->getDatasetCount() > 0 ? m_pSequence->getDataset(0) : nullptr;
    if (!pFirst)
        return;
    SRoiToolsControl* pSequenceTools = m_pSequence->getToolInfo()->getRoiToolsControl();
    // The check runs only when the mask is being switched on; switching off needs no mask and goes
    // straight on.
    if (bOn && !pFirst->checkMirrorROIPhotoMask()) {
        // No mask to be had: the mirror mask is off for the whole sequence.
        pSequenceTools->bPhotoMask = false;
        pFirst->getToolInfo()->getRoiToolsControl()->bPhotoMask = false;
        emit updateROITools(pSequenceTools);
        return;
    }
    // The first dataset is handled here because shareMirrorPhotoMask() skips it: its mask is
    // cleared when switching off, and it is marked modified with its mirror measurements invalid
    // in both directions.
    if (!bOn)
        pFirst->setSharedMirrorROIPhotoMask(nullptr);
    pFirst->setModified(true);
    if (pFirst->roiManager())
        pFirst->roiManager()->setMeasurementInvalid(kMirrorKind);
    // Has to come before the signals below, so that the measurement refresh finds the old mirror
    // values already invalid and the tools are sent out with the new flag.
    shareMirrorPhotoMask(pFirst, bOn, true);
    m_pSequence->setModified(true);
    emit clickMesurementWndRefreshButton();
    emit updateROITools(pSequenceTools);
    refreshSequenceView();
}

// ---- Units following the measurement state ----------------------------------------------------------------

void CHXSSequenceWindow::setMeasurments(QString strUnit, QString strImageType, int nState, bool bEnable)
{
    Q_UNUSED(strImageType)
    if (!m_pUnitsCombo)
        return;
    const bool bFits = checkUnitsTypes(strUnit);
    // False also when there is no sequence, so the combo box is not enabled for an empty window or
    // for an image-math result.
    const bool bOwnUnits = m_pSequence && !m_pSequence->isImageMathResultSequence();
    // State 0 applies the unit the combo box already shows; strUnit serves just for the fitting
    // test. State 2 works the other way round and moves the combo box to strUnit. Any other state
    // changes nothing.
    if (nState == 0) {
        m_pUnitsCombo->setEnabled(bOwnUnits);
        if (bFits)
            changeSeqWindowUnit(static_cast<tag_edisplayunit>(mapTextToUnitType(m_pUnitsCombo->currentText())));
    } else if (nState == 2) {
        // A disabled box is enabled only if bEnable and bOwnUnits both hold. A box that is already
        // enabled stays so while bEnable is true, whatever bOwnUnits says, and is disabled when
        // bEnable is false.
        if (!m_pUnitsCombo->isEnabled())
            m_pUnitsCombo->setEnabled(bEnable && bOwnUnits);
        else if (!bEnable)
            m_pUnitsCombo->setEnabled(false);
        if (bFits) {
            const int nIndex = m_pUnitsCombo->findText(strUnit, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // findText() returns -1 for a text that is not in the box, compared exactly and with
            // case. Box and window then both keep their unit, so the two do not drift apart.
            if (nIndex >= 0) {
                m_pUnitsCombo->setCurrentIndex(nIndex);
                changeSeqWindowUnit(static_cast<tag_edisplayunit>(mapTextToUnitType(strUnit)));
            }
        }
    }
}

// ---- Scanned chip IDs and automatic subject ROIs ---------------------------------------------------------

void CHXSSequenceWindow::onClickImportScannedChipIDButton()
{
    const QList<CHXSDataset*> lstDatasets = existingDatasets();
    int nSubjectROIs = 0;
    for (CHXSDataset* pDataset : lstDatasets)
        if (pDataset->roiManager())
            nSubjectROIs = std::max(nSubjectROIs, pDataset->roiManager()->getSubjectROICount());
    // Every dataset labels its subjects from the first identifier on; the list is not used up.
    std::list<std::string> lstIDs = scannedChipIDsForSubjects(this, nSubjectROIs);
    // An empty list ends the import before anything is labelled or marked modified, and the button
    // stays enabled for another try.
    if (lstIDs.empty())
        return;
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset->roiManager())
            pDataset->roiManager()->labelSubjectROIsWithImportedScannedChipIDs(lstIDs);
        pDataset->setModified(true);
    }
    // Disabled after an import; updateForScannedIDDataset() may enable it again later.
    if (m_pImportIDsButton)
        m_pImportIDsButton->setEnabled(false);
    updateSequenceView();
}

void CHXSSequenceWindow::updateForScannedIDDataset()
{
    if (!m_pImportIDsButton)
        return;
    for (CHXSDataset* pDataset : existingDatasets()) {
        m_pImportIDsButton->setEnabled(pDataset->roiManager() && pDataset->roiManager()->getSubjectROICount() > 0);
        m_pImportIDsButton->setVisible(CHXUtilityFns::isAcquisitionMachine() && pDataset->isMouseTrayEnabled()
                                       && pDataset->isNorvelHTData());
    }
}

void CHXSSequenceWindow::onReceivedScannedChipID()
{
    // No labelling happens here: this brings the import button up to date, and the labels wait for
    // its click.
    updateForScannedIDDataset();
}

void CHXSSequenceWindow::updateAutoSubjectROIButton()
{
    if (!m_pAutoSubjectROIsButton)
        return;
    const QList<CHXSDataset*> lstDatasets = existingDatasets();
    // One subject ROI in any dataset is enough to disable the button, and one photograph in any
    // dataset is enough to allow it. Three datasets with a single photograph and no subject ROIs
    // give an enabled button.
    bool bSubjects = false, bPhotograph = false;
    for (CHXSDataset* pDataset : lstDatasets) {
        if (pDataset->roiManager() && pDataset->roiManager()->getSubjectROICount() > 0)
            bSubjects = true;
        CHXSImageList* pList = pDataset->getImageList();
        if (pList && pList->isPresent(HXS_IMAGE_PHOTOGRAPHIC, false))
            bPhotograph = true;
    }
    m_pAutoSubjectROIsButton->setEnabled(!lstDatasets.isEmpty() && !bSubjects && bPhotograph);
}

void CHXSSequenceWindow::onClickAutoSubjectROIsButton()
{
    int nFound = 0, nFailed = 0;
    for (CHXSDataset* pDataset : existingDatasets()) {
        // Each dataset gets its own finder and its own list of centres. Any result other than
        // HXS_NO_PROBLEM counts as a failure, and the loop goes on with the next dataset.
        CKestrune oFinder(pDataset);
        oFinder.freeMemory();
        oFinder.setPhotograph(pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC));
        std::vector<Coord2d> vecCentres;
        if (oFinder.findFiducials(vecCentres) == HXS_NO_PROBLEM) {
            ++nFound;
            emit signalSeqWndCreateSubjectROIsFromFiducials(vecCentres, pDataset);
        } else {
            ++nFailed;
        }
    }
    const QString strOk = QStringLiteral("OK");
    // One success is enough to rule out the automatic fallback: with 2 found and 1 failed, the
    // user is warned and the failed image stays without subject ROIs. With 0 found and 3 failed,
    // the fallback signal goes out first, since the message speaks of ROIs already created. With
    // no datasets the signal is sent without a message.
    if (nFound > 0) {
        if (nFailed > 0)
            CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The Kestrune fiducials could not be found in one or more "
                                                   "photographs. Those images will not have subject ROIs."),
                                    strOk);
    } else {
        emit signalSeqWndAutoSubjectROIClicked();
        if (nFailed > 0)
            CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                    QStringLiteral("The Kestrune fiducials could not be found in the photographs. "
                                                   "Subject ROIs have been created using the \"Auto All\" option "
                                                   "for the sequence."),
                                    strOk);
    }
    // Subject ROIs made above rule out another automatic run, so the button's state is worked out
    // again at the end.
    updateAutoSubjectROIButton();
}
