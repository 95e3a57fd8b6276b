// Automatic ROIs requested from the ROI tools palette: the datasets worked on, the settings and
// seed handed to the automatic-ROI maker, the long-process bracket, the kinetic ROI tracked
// through the frames of a kinetic acquisition, and subject ROIs between the tray's fiducials.

#include "roitools/HXSROIToolsMain.h"

#include "application/HXSApplication.h"
#include "measconfig/MeasAutoRoiSettingsWidget.h"
#include "palettes/HXSPaletteApp.h"
#include "roitools/ROIToolsSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

using namespace hxroitools;

namespace {

// Request codes join a kind with the automatic flag and carry no shape; createAutoROIs and
// createKineticAutoROI add the shape from m_nAutoShape with a bitwise or.
constexpr long long kAutoMeasurementCode = eMeasurementROI | eAutoROI;
constexpr long long kAutoSubjectCode = eSubjectROI | eAutoROI;
constexpr int kFinalStep = 1000;

bool isMeasurementCode(long long nCode)
{
    return (nCode & 0xF00F0000LL) == kAutoMeasurementCode;
}

// This is not the plain opposite of isMeasurementCode, for the two masks keep different kind bits.
// A code that fits neither is handled like a subject request by createAutoROIs, but like a
// measurement request by retryWhenBusy.
bool isSubjectCode(long long nCode)
{
    return (nCode & 0x0F0F0000LL) == kAutoSubjectCode;
}

/// The settings an automatic ROI request runs with: the measurement settings of \a pWidget for a
/// measurement request; otherwise the defaults, adding to the ROIs there are and without the
/// settings widget's flag.
tagAutoROIInfo autoRoiRequestSettings(MeasAutoROISettingsWidget* pWidget, bool bMeasurement)
{
    tagAutoROIInfo oSettings;
    if (bMeasurement) {
        pWidget->getMeasROISettings(&oSettings);
    } else {
        oSettings.bReplaceROIs = false;
        oSettings.bWidgetFlag = false;
    }
    return oSettings;
}

void logWarning(const QString& strText)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QStringLiteral(__DATE__ " " __TIME__), 2, false);
}

const char* const kAcquisitionRunning =
    "Unable to proceed with Auto ROI generation as acquisition is in progress, please try again later.";

/// The colour-scale minimum of the dataset's analysis image.
double colourScaleMin(CILImage* pImage)
{
    CILPalette* pPalette = pImage ? pImage->getPalette() : nullptr;
    return pPalette ? pPalette->getDisplayMin() : 0.0;
}

/// The seed an "Auto 1" request starts from: the image position of the "Auto 1" cross-hair of the
/// dataset's image view; the image origin without a view or while the cross-hair is hidden.
HXSPT auto1Seed(CHXSDataset* pDataset)
{
    HXSPT sSeed;
    sSeed.x = 0.0f;
    sSeed.y = 0.0f;
    CROIManager* pManager = pDataset ? pDataset->roiManager() : nullptr;
    CHXSImageView* pView = pManager ? pManager->getImageView() : nullptr;
    double dX = 0.0;
    double dY = 0.0;
    if (pView && pView->getAuto1XcYc(dX, dY)) {
        sSeed.x = static_cast<float>(dX);
        sSeed.y = static_cast<float>(dY);
    }
    return sSeed;
}

/// Connects the dataset's request to re-enable the windows to the application; every request
/// adds its connection (the windows are only enabled again, however often that runs).
void connectRestoreWindows(CHXSDataset* pDataset)
{
    CHXSApplication* pApp = hxpalettes::application();
    if (pDataset && pApp)
        QObject::connect(pDataset, &CHXSDataset::restoreWindowsToMain, pApp, &CHXSApplication::onSetEnabledWindows);
}

// Called after each member of a sequence run, so that the sequence window shows new ROIs while the
// remaining members are still being worked on.
void updateSequenceViewOf(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return;
    if (pWindow->getIsSequenceWindow()) {
        pWindow->updateSequenceView();
        return;
    }
    // An image window of a sequence member: the window that shows its sequence, when there is one.
    CHXSDataset* pDataset = pWindow->getDataset();
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    if (CHXSSequenceWindow* pSequenceWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr)
        pSequenceWindow->updateSequenceView();
}

} // namespace

// ---- Requests -------------------------------------------------------------------------------

void CHXSROIToolsMain::createMeasurementAutoROI()
{
    // The widget's settings go into the window's record first, because setStatus later reloads the
    // widget from that record. Without a window or dataset there is no record and the step is
    // skipped.
    if (SRoiToolsControl* pRecord = recordOf(activeWindow()))
        autoRoiSettings()->getMeasROISettings(&pRecord->autoRoiInfo);
    // The block lasts until this slot returns, so settings written back to the widget during the
    // request cause no signal from the threshold control.
    const QSignalBlocker block(autoRoiSettings()->thresholdControl());
    onSignalCreateAutoROI(kAutoMeasurementCode);
}

void CHXSROIToolsMain::createSubjectAutoROI()
{
    const QSignalBlocker block(autoRoiSettings()->thresholdControl());
    onSignalCreateAutoROI(kAutoSubjectCode);
}

void CHXSROIToolsMain::createKineticMeasurementAutoROI()
{
    const QSignalBlocker block(autoRoiSettings()->thresholdControl());
    onSignalCreateKineticAutoROI(kAutoMeasurementCode);
}

void CHXSROIToolsMain::createKineticSubjectAutoROI()
{
    const QSignalBlocker block(autoRoiSettings()->thresholdControl());
    onSignalCreateKineticAutoROI(kAutoSubjectCode);
}

// Answers true when the caller must give up: the request has been either queued for one more try
// or dropped. False means that nothing is in the way and the caller goes on at once.
bool CHXSROIToolsMain::retryWhenBusy(bool bKinetic, long long nCode)
{
    if (!CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL) && !CHXProcess::isProcessEnding()) {
        m_bAutoRetried = false;
        return false;
    }
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_GENERAL))
        CHXProcess::abortProcess();
    // An aborted process that never finished ending would keep this request waiting for ever: the
    // ending state is reset and the request tried once more only.
    CHXProcess::setProcessEndingState(0);
    if (!m_bAutoRetried) {
        m_bAutoRetried = true;
        // Only the kind survives into the retry. Shape and mode are read again from m_nAutoShape
        // and m_nAutoMode when the queued slot runs.
        const bool bSubject = isSubjectCode(nCode);
        if (bKinetic) {
            // A zero timer runs the slot from the event loop, after the present call has returned.
            // With the palette as context object, the call is dropped if the palette is destroyed
            // first.
            QTimer::singleShot(0, this, bSubject ? &CHXSROIToolsMain::createKineticSubjectAutoROI
                                                 : &CHXSROIToolsMain::createKineticMeasurementAutoROI);
        } else {
            QTimer::singleShot(0, this, bSubject ? &CHXSROIToolsMain::createSubjectAutoROI
                                                 : &CHXSROIToolsMain::createMeasurementAutoROI);
        }
    } else {
        m_bAutoRetried = false;
    }
    return true;
}

// ---- Single-frame automatic ROIs --------------------------------------------------------------

void CHXSROIToolsMain::onSignalCreateAutoROI(long long nCode)
{
    // Tested before anything is disabled, so this return has nothing to undo.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logWarning(tr(kAcquisitionRunning));
        return;
    }
    CHXProcess::disableUserInteraction(true);
    disableMeasRoiSettingsWid(true);
    // Must run on both ways out below. Enabling goes through disableMeasRoiSettingsWid, which also
    // updates the enabled state in the active window's record.
    auto enableAgain = [this]() {
        CHXProcess::disableUserInteraction(false);
        disableMeasRoiSettingsWid(false);
    };
    if (retryWhenBusy(false, nCode)) {
        enableAgain();
        return;
    }
    // The answer tells whether to announce a change, not whether ROIs were made: it is false only
    // when an image the request needs is missing, and true even with no active window.
    const bool bAnnounce = createAutoROIs(nCode);
    enableAgain();
    if (bAnnounce) {
        if (CHXSApplication* pApp = hxpalettes::application())
            pApp->signalROIChanged();
    }
}

// Decides between one dataset and a whole sequence, then for a sequence between Auto All and Auto
// 1. The maker gets the colour-scale minimum of each dataset for a measurement request, and a
// cleared bContinue ends a sequence run early.
bool CHXSROIToolsMain::createAutoROIs(long long nRequest)
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return true;
    CHXSDataset* pActive = imageWindowDataset(pWindow);
    CHXSSequenceDataset* pSequence = nullptr;
    bool bSequenceMode = false;
    if (pWindow->getIsSequenceWindow()) {
        bSequenceMode = true;
        pSequence = pWindow->getSequenceDataset();
    } else if (pActive && pActive->roiManager() && pActive->roiManager()->getApplyToSequence() &&
               !pActive->IsKineticData()) {
        // An image window works on its whole sequence when its ROI manager applies ROIs to the
        // sequence. Kinetic data is left out, so such a dataset is treated alone.
        bSequenceMode = true;
        pSequence = pActive->getSequenceDataset();
    }
    if (bSequenceMode ? !pSequence : !pActive)
        return true;

    const bool bMeasurement = isMeasurementCode(nRequest);
    tagAutoROIInfo oSettings = autoRoiRequestSettings(autoRoiSettings(), bMeasurement);
    const long lCode = static_cast<long>(nRequest | m_nAutoShape);
    const tag_eimagetype eRequired = bMeasurement ? HXS_IMAGE_WORKING_LUMINESCENT : HXS_IMAGE_PHOTOGRAPHIC;
    CROIAuto oMaker;
    bool bContinue = true;

    if (!bSequenceMode) {
        CILImage* pImage = pActive->getCoreImage(eRequired);
        if (!pImage)
            return false;
        if (bMeasurement) {
            if (oSettings.bWidgetFlag && m_nAutoMode >= eAutoAll && m_nAutoMode <= eKineticAuto &&
                pActive->roiManager()) {
                // The session's earlier ROIs go once: the cleared flag is written back to the
                // widget, so the next request keeps what this one made unless the flag is set
                // again. The mode test above is a range and relies on the order of the enumerators
                // from eAutoAll to eKineticAuto.
                pActive->roiManager()->removeCurrentSessionROIs();
                oSettings.bWidgetFlag = false;
                autoRoiSettings()->setMeasROISettings(&oSettings);
            }
            oSettings.dColorScaleMin = colourScaleMin(pImage);
        }
        const HXSPT sSeed = auto1Seed(pActive);
        CHXProcess::disableUserInteraction(false);
        connectRestoreWindows(pActive);
        oMaker.createAutoROIs(pActive, lCode, static_cast<long>(m_nAutoMode), &oSettings, &bContinue, false, sSeed);
        return true;
    }

    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    // Runs once before a member loop, not inside it, since it goes through all members and would
    // remove ROIs just made for earlier ones. With bReplaceROIs the automatic measurement ROIs go;
    // otherwise the widget flag decides whether those of the current session go.
    auto clearPrevious = [&]() {
        if (!bMeasurement)
            return;
        if (oSettings.bReplaceROIs) {
            for (CHXSDataset* pMember : lstDatasets) {
                if (pMember && pMember->roiManager())
                    pMember->roiManager()->removeAllSpecificROIs(static_cast<long>(kAutoMeasurementCode));
            }
        } else if (oSettings.bWidgetFlag) {
            CHXUtilityFns::blockROIMeasurements(true);
            for (CHXSDataset* pMember : lstDatasets) {
                if (pMember && pMember->roiManager())
                    pMember->roiManager()->removeCurrentSessionROIs();
            }
            CHXUtilityFns::blockROIMeasurements(false);
            oSettings.bWidgetFlag = false;
            autoRoiSettings()->setMeasROISettings(&oSettings);
        }
    };

    if (m_nAutoMode == eAutoAll) {
        m_pAutoRoiSettings->setEnabled(true);
        clearPrevious();
        for (CHXSDataset* pMember : lstDatasets) {
            CILImage* pImage = pMember ? pMember->getCoreImage(eRequired) : nullptr;
            if (!pImage)
                continue;
            if (bMeasurement)
                oSettings.dColorScaleMin = colourScaleMin(pImage);
            CHXProcess::startLongProcess(lstDatasets.size(), HXS_LONGPROCESS_AUTO_ROI, true, tr("Aborting..."));
            CHXProcess::disableUserInteraction(false);
            connectRestoreWindows(pMember);
            HXSPT sOrigin;
            sOrigin.x = 0.0f;
            sOrigin.y = 0.0f;
            oMaker.createAutoROIs(pMember, lCode, eAutoAll, &oSettings, &bContinue, true, sOrigin);
            updateSequenceViewOf(pWindow);
            if (!bContinue)
                break;
        }
    } else if (m_nAutoMode == eAuto1) {
        // "Auto 1" over a sequence takes its seed and reference binning from the active image
        // window's dataset; a sequence window has none, so nothing is made there.
        if (!pActive)
            return true;
        CILImage* pActiveImage = pActive->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (bMeasurement) {
            if (!pActiveImage)
                return false;
            oSettings.dColorScaleMin = colourScaleMin(pActiveImage);
        }
        const HXSPT sSeed = auto1Seed(pActive);
        clearPrevious();
        CHXProcess::startLongProcess(lstDatasets.size(), HXS_LONGPROCESS_AUTO_ROI, true, tr("Aborting..."));
        const float fReferenceBinning = pActive->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT);
        int nReported = 0;
        for (CHXSDataset* pMember : lstDatasets) {
            if (!pMember)
                continue;
            CILImage* pImage = pMember->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            if (bMeasurement) {
                if (!pImage)
                    continue;
                oSettings.dColorScaleMin = colourScaleMin(pImage);
            }
            bool bAborted = false;
            // The step counts the members that reach this point: with five members of which one
            // has no image, a measurement run ends at step 4 of 5.
            CHXProcess::setProcessMessage(tr("Creating Auto ROI 1 for ") + pMember->getClickNumber(), ++nReported,
                                          lstDatasets.size(), &bAborted);
            HXSPT sScaled = sSeed;
            const float fBinning = pMember->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT);
            // Pixels grow with binning, so the seed shrinks by the same ratio. A seed of (100, 60)
            // at binning 4 becomes (50, 30) for a member at binning 8. A member binning of 0 keeps
            // the seed unscaled and avoids the division.
            if (fBinning != 0.0f) {
                sScaled.x = sSeed.x * (fReferenceBinning / fBinning);
                sScaled.y = sSeed.y * (fReferenceBinning / fBinning);
            }
            CHXProcess::disableUserInteraction(false);
            connectRestoreWindows(pMember);
            oMaker.createAutoROIs(pMember, lCode, eAuto1, &oSettings, &bContinue, true, sScaled);
            updateSequenceViewOf(pWindow);
            if (!bContinue)
                break;
        }
    } else {
        return true;
    }
    CHXProcess::endLongProcess(bContinue ? tr("Finished creating Auto ROIs.") : tr("Auto ROI creation aborted by user..."),
                               kFinalStep, HXS_LONGPROCESS_AUTO_ROI);
    return true;
}

// ---- Kinetic ROI -----------------------------------------------------------------------------------

namespace {

/// A new empty ROI of the code's shape named with the label, added to the manager.
CROIBase* makePlaceholder(CROIManager* pManager, long lCode, const QString& strLabel)
{
    // The shape sits in the low four bits of the code; any value other than square or contour
    // gives a circle.
    CROIBase* pROI = nullptr;
    switch (lCode & 0xF) {
    case eSquareShape:
        pROI = new CROIRectangle();
        break;
    case eContourShape:
        pROI = new CROIContour();
        break;
    default:
        pROI = new CROICircle();
        break;
    }
    long lIndex = 1;
    pManager->chooseNextAvailableIndex(lCode, lIndex);
    pROI->setIndex(lIndex);
    pROI->setIsSelected(true);
    pROI->setObjectType(lCode);
    pROI->setROIName(strLabel.toLatin1().constData());
    pROI->createLabel();
    pManager->createROI(pROI);
    return pROI;
}

void removeNamed(CROIManager* pManager, const QString& strLabel)
{
    CROIBase* pROI = nullptr;
    pManager->getROI(strLabel, pROI);
    if (pROI)
        pManager->removeROI(pROI);
}

} // namespace

void CHXSROIToolsMain::onSignalCreateKineticAutoROI(long long nCode)
{
    // A request that arrives while a kinetic run processes events returns at once.
    if (m_bKineticRunning)
        return;
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_BATCH)) {
        logWarning(tr(kAcquisitionRunning));
        return;
    }
    disableMeasRoiSettingsWid(true);
    if (retryWhenBusy(true, nCode)) {
        CHXProcess::disableUserInteraction(false);
        return;
    }
    createKineticAutoROI(nCode);
}

// Follows one automatic ROI through the frames. It starts from the last ROI created, looks for it
// again in each frame from the last centre found, and stores a copy per frame in mapFrames. Frames
// without a result get an empty ROI of the same name, and the finished map goes to the ROI manager
// under the label.
void CHXSROIToolsMain::createKineticAutoROI(long long nRequest)
{
    // Window and dataset are held as QPointer because the run processes events, during which
    // either may be closed and deleted. Test both again after each processEvents before using them
    // or pManager, which is taken from the dataset.
    QPointer<CHXSChildWindow> pWindow = activeWindow();
    if (!pWindow || pWindow->getIsSequenceWindow() || !pWindow->getDataset())
        return;
    QPointer<CHXSDataset> pDataset = pWindow->getDataset();
    if (!pDataset->roiManager())
        return;

    m_bKineticRunning = true;
    CHXUtilityFns::blockROIMeasurements(true);
    // Scope guards run in reverse order of declaration: processEnd below ends the long process
    // first, and this one then releases the run flag, the input and the measuring.
    auto runEnd = qScopeGuard([this]() {
        m_bKineticRunning = false;
        CHXProcess::disableUserInteraction(false);
        CHXUtilityFns::blockROIMeasurements(false);
    });
    if (pWindow->isPreviewButtonOn()) {
        pWindow->setPreviewButtonOn(false);
        hxtoolkit::processEvents();
        if (!pWindow || !pDataset)
            return;
    }
    CHXProcess::startLongProcess(pDataset->getTotalLuminKineticFrames(true), HXS_LONGPROCESS_KINETIC_ROI, true,
                                 tr("Generating Kinetic ROIs..."));
    pDataset->setKineticMeasurementInProcess(true);
    // Tells the guard whether the process still has to be ended. The normal end clears it after
    // its own endLongProcess, so the process is not ended twice.
    bool bProcessOpen = true;
    auto processEnd = qScopeGuard([&]() {
        if (bProcessOpen)
            CHXProcess::endLongProcess(QString(), kFinalStep, HXS_LONGPROCESS_KINETIC_ROI);
        if (pDataset)
            pDataset->setKineticMeasurementInProcess(false);
    });

    CROIManager* pManager = pDataset->roiManager();
    pManager->selectLastCreatedROI();
    const QString strLabel = pManager->getSelectedROILabelText();
    // The run needs an automatic ROI of the current session to follow. If the last ROI created is
    // another one, or there is none, the label test fails and the request ends with a logged
    // warning.
    if (strLabel.isEmpty() || !pManager->getCrtSessionAutoROILabelList().contains(strLabel)) {
        logWarning(tr("Unable to proceed with Auto ROI generation, please modify the threshold value or select "
                      "another frame."));
        return;
    }
    double dStartX = 0.0;
    double dStartY = 0.0;
    if (CROIBase* pSelected = pManager->getSelectedROI())
        pSelected->getCenterPos(dStartX, dStartY);

    const bool bMeasurement = isMeasurementCode(nRequest);
    tagAutoROIInfo oSettings = autoRoiRequestSettings(autoRoiSettings(), bMeasurement);
    const long lCode = static_cast<long>(nRequest | m_nAutoShape);
    CROIAuto oMaker;
    bool bContinue = true;
    if (bMeasurement) {
        CILImage* pImage = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (!pImage)
            return;
        // Only the flag is cleared, unlike in createAutoROIs: the session's ROIs must stay, since
        // the one to be followed is among them.
        if (oSettings.bWidgetFlag && m_nAutoMode == eAuto1) {
            oSettings.bWidgetFlag = false;
            autoRoiSettings()->setMeasROISettings(&oSettings);
        }
        oSettings.dColorScaleMin = colourScaleMin(pImage);
    } else if (!pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
        return;
    }

    // The frame loop; the preview button is the run's stop control.
    const int nFrames = pDataset->getTotalKineticFrames(true);
    const int nCurrent = pDataset->currentKineticFrame();
    const bool bOverlay = pDataset->isKineticOverlayDataset();
    const int nLuminFrames = pDataset->getTotalLuminKineticFrames(true);
    // Offset from the loop's frame index to the key in mapFrames: with iSpanFirst 3, loop index 2
    // is stored under 5.
    const int nFirstFrame = pDataset->getKineticDataInfo().iSpanFirst;
    CILImage* pLuminescent = pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    const double dWidth = pLuminescent ? pLuminescent->getWidth() : 0.0;
    const double dHeight = pLuminescent ? pLuminescent->getHeight() : 0.0;
    pWindow->setPreviewButtonOn(true, true);
    pWindow->setDisableKineticControls(true);
    pWindow->updatePreviewButtonIcon();
    // The loop starts at the current frame and wraps round, so the last one is just before it.
    // With 10 frames and start 4 the order is 4 to 9, then 0 to 3; with start 0 or a negative
    // current frame it ends at 9.
    const int nLast = nCurrent > 0 ? nCurrent - 1 : nFrames - 1;
    QMap<int, CROIBase*> mapFrames;
    int i = nCurrent < 0 ? 0 : nCurrent;
    int nMade = 0;
    bool bFinished = nFrames <= 0;
    while (!bFinished && pWindow && pDataset && pWindow->isPreviewButtonOn()) {
        if (i >= nFrames)
            i = 0;
        // Worked out before the frame is handled: the last frame still gets its ROI, and an
        // overlay frame skipped by the continue below can still end the loop.
        bFinished = i == nLast || CHXProcess::isProcessAborted() ||
                    !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_ROI);
        pDataset->displayKineticFrame(i + 1);
        // In an overlay dataset odd indexes get no ROI; they are displayed and passed over, and
        // the fill-up loop after the run leaves out odd indexes too.
        if (bOverlay && (i % 2) == 1) {
            ++i;
            continue;
        }
        bool bAborted = false;
        ++nMade;
        CHXProcess::setProcessMessage(tr("Creating Kinetic ROI for Frame : %1").arg(nMade), nMade, nLuminFrames,
                                      &bAborted);
        double dSeedX = 0.0;
        double dSeedY = 0.0;
        pDataset->convertObjectToImageCoords(dStartX, dStartY, dSeedX, dSeedY, false, HXS_IMAGE_WORKING_LUMINESCENT);
        // Seeds outside the image are moved onto its last column or row.
        if (dSeedX < 0.0 || dSeedX > dWidth - 1.0)
            dSeedX = std::max(0.0, dWidth - 1.0);
        // For a height of 512, both -3 and 600 become 511. Without a luminescent image the height
        // is 0, and std::max keeps the seed at 0 instead of -1.
        if (dSeedY < 0.0 || dSeedY > dHeight - 1.0)
            dSeedY = std::max(0.0, dHeight - 1.0);
        HXSPT sSeed;
        sSeed.x = static_cast<float>(dSeedX);
        sSeed.y = static_cast<float>(dSeedY);
        // The ROI of the previous frame goes first, so that finding the label after the maker has
        // run means this frame produced one.
        removeNamed(pManager, strLabel);
        connectRestoreWindows(pDataset);
        oMaker.createAutoROIs(pDataset, lCode, static_cast<long>(m_nAutoMode), &oSettings, &bContinue, false, sSeed);
        pWindow->refreshImageView();
        hxtoolkit::processEvents();
        if (!pWindow || !pDataset)
            return;
        CROIBase* pMade = nullptr;
        pManager->getROI(strLabel, pMade);
        if (pMade) {
            // Selected before createROICopy, which names no ROI itself. A copy is stored because
            // the ROI in the manager is removed for the next frame, and the new centre becomes
            // that frame's starting point.
            pManager->selectROI(pMade, false);
            pMade->getCenterPos(dStartX, dStartY);
            mapFrames.insert(nFirstFrame + i, pManager->createROICopy());
        } else {
            // Nothing was found: dStartX and dStartY keep the last known centre for the next
            // frame, while the map still gets an entry.
            mapFrames.insert(nFirstFrame + i, makePlaceholder(pManager, lCode, strLabel));
        }
        ++i;
    }
    if (!pWindow || !pDataset)
        return;
    // Stored frames that the loop did not reach, because the run was stopped or they lie outside
    // its span, get an empty ROI under the same label.
    const int nStored = pDataset->getTotalKineticFrames(false);
    const int nDivisor = bOverlay ? 2 : 1;
    for (int k = 0; k < nStored; ++k) {
        if ((bOverlay && (k % 2) == 1) || mapFrames.contains(k))
            continue;
        bool bAborted = false;
        const int nFrame = (k + 1) / nDivisor;
        CHXProcess::setProcessMessage(tr("Skipping Kinetic ROI for Frame : %1").arg(nFrame), nFrame,
                                      pDataset->getTotalLuminKineticFrames(false), &bAborted);
        removeNamed(pManager, strLabel);
        mapFrames.insert(k, makePlaceholder(pManager, lCode, strLabel));
    }
    pManager->setKineticROIsFor(strLabel, mapFrames);
    pWindow->setPreviewButtonOn(false);
    pWindow->setDisableKineticControls(false);
    CHXProcess::endLongProcess(QString(), kFinalStep, HXS_LONGPROCESS_KINETIC_ROI);
    bProcessOpen = false;
    applyToSequenceCheckBox()->setChecked(false);
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->signalROIChanged();
}

// ---- Subject ROIs -------------------------------------------------------------------------------------

void CHXSROIToolsMain::onSeqWndAutoSubjectROIClicked()
{
    // Index 2 is the subject entry in kKindItems. Setting the index from code does not emit the
    // combo's activated signal, so the rules of the kind are applied by the next call.
    roiTypeCombo()->setCurrentIndex(2);
    onSelChngRoiType(2);
    // A temporary action stands for a click on Auto All in the rectangle menu. It lives on the
    // stack, so the handler may use it only during the call.
    QAction oAction(tr("Auto All"), nullptr);
    onSelectRectangleROIPopup(&oAction);
}

// Makes one rectangle between each pair of neighbouring fiducials, so four fiducials give three
// ROIs. They must come in rising x order, as the width is the next x less this one; the second
// fiducial's y is not used.
void CHXSROIToolsMain::createSubjectRoisFromFiducials(std::vector<Coord2d> vecFiducials, CHXSDataset* pDataset)
{
    if (!pDataset || !pDataset->roiManager() || vecFiducials.size() < 2)
        return;
    CILImage* pPhoto = pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    const float fBinning = pDataset->getBinningForImage(HXS_IMAGE_PHOTOGRAPHIC);
    if (!pPhoto || !(fBinning > 0.0f))
        return;
    // The margin is in pixels and cut to an integer: 5 at binning 4, 2 at binning 8, 0 above
    // binning 20.
    const int nMargin = static_cast<int>(20.0 / fBinning);
    const double dBottom = pPhoto->getHeight() - nMargin;
    for (size_t n = 0; n + 1 < vecFiducials.size(); ++n) {
        const Coord2d& p = vecFiducials[n];
        const Coord2d& q = vecFiducials[n + 1];
        // Example at binning 4 with an image height of 480: the margin is 5 and dBottom 475.
        // Fiducials at (100, 50) and x 200 give dW 95 and dH 420, and the centre lies at (149.5,
        // 262), since nMargin / 2 is an integer division giving 2.
        const double dW = q.x - p.x - nMargin;
        const double dH = dBottom - p.y - nMargin;
        const double dXc = p.x + nMargin / 2 + dW / 2.0;
        const double dYc = p.y + nMargin / 2 + dH / 2.0;
        tagROIInfo oInfo;
        pDataset->convertImageToObjectCoords(dXc, dYc, oInfo.dXc, oInfo.dYc, HXS_IMAGE_PHOTOGRAPHIC);
        pDataset->convertImageToObjectValues(dW, dH, oInfo.dWidth, oInfo.dHeight, HXS_IMAGE_PHOTOGRAPHIC);
        oInfo.dAngle = 0.0;
        oInfo.bPositionLocked = false;
        oInfo.bSizeLocked = false;
        oInfo.lROIType = static_cast<long>(eSubjectROI | eSquareShape);
        pDataset->roiManager()->createAutoROI(&oInfo, nullptr);
    }
}
