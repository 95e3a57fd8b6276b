// Kinetic ROI measurement: the named ROIs of a kinetic dataset measured on the frame shown or on
// every frame of the kinetic span, each frame corrected and calibrated once, one record per ROI
// and frame keyed by the frame's time; then the records are completed from the manager's stored
// ones, background-subtracted frame by frame and mirror-normalised.
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/DatasetWindowAccess_p.h"
#include "hxcore/dataset/HXSDatasetRoiSupport_p.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIStatistics.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

using namespace hxdatasetroi;

namespace {

using ResultMap = QMap<QString, QMap<double, CRoiMeasurementInfo*>>;

// The datasets with a measurement in progress, shared by all calls. The measurement serves events
// while it runs, so a user action can call it again for the same dataset; this set is how the
// second call notices.
QSet<CHXSDataset*>& runningKineticMeasurements()
{
    static QSet<CHXSDataset*> s_set;
    return s_set;
}

// These helpers each test one hexadecimal digit of the ROI type code, so one code can satisfy
// several of them. 0x11003, for example, is of the automatic kind, of the mirror kind and a grid,
// but not a subject.
bool isAutoKind(long code) { return (code & 0xF0000) == 0x10000; }
bool isMirrorKind(long code) { return (code & 0xF000) == 0x1000; }
bool isGridShape(long code) { return (code & 0xF) == 3; }
bool isSubjectKind(long code) { return (code & 0xF000000) == 0x1000000; }

// Names are compared without regard to case and the first match wins. Null means that no copy of
// that ROI was taken.
CROIBase* findCopy(const QList<CROIBase*>& lst, const QString& strName)
{
    for (CROIBase* p : lst)
        if (p && p->getROIName().compare(strName, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

} // namespace

// Only asks for the end: the measuring loop notices the request before its next frame and leaves
// by itself, so the measurement may still be running when this returns. Without a running kinetic
// measurement nothing happens.
void CHXSDataset::abortKineticROIMeasurementProcess()
{
    if (!m_bKinetic || !m_bKineticMeasInProcess)
        return;
    CHXProcess::abortProcess();
    hxtoolkit::processEvents();
}

// Works in two phases. The first walks the frames, corrects each one and makes a record per ROI;
// the second adds stored records of unchanged ROIs, subtracts backgrounds and normalises mirror
// ROIs. If the condition allows it, the manager holds the new records and pResults shares the
// pointers; otherwise the caller's map is their only holder and the caller has to delete them. A
// second call for the same dataset while one is running is refused.
int CHXSDataset::MeasureKineticROIAndMakeMeasRecords(QStringList lstNames, eMeasureKineticFrame eFrames, QString strUnit,
                                                     QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pResults,
                                                     eUpdateClickCondition eCondition)
{
    if (runningKineticMeasurements().contains(this))
        return HXS_NOT_SUPPORTED;
    if (lstNames.isEmpty())
        return HXS_NOT_SUPPORTED;
    m_bKineticMeasInProcess = false;

    // Unit of the measurement.
    const QString strDisplayUnit =
        m_eUnit >= 0 && m_eUnit < 4 ? PLConstants::strIntensityCalibrationValues[m_eUnit] : QString();
    int nUnit = 0;
    // An empty text stands for the display unit. An unknown one is refused here, before any
    // process has started or any state has to be undone.
    if (strUnit.isEmpty()) {
        strUnit = strDisplayUnit;
        nUnit = m_eUnit >= 0 && m_eUnit < 4 ? static_cast<int>(m_eUnit) : HXS_UNIT_RADIANT_EFFICIENCY;
    } else {
        nUnit = unitOfText(strUnit);
        if (nUnit < 0)
            return HXS_INVALID_ARGUMENT;
    }
    // Dirty marks and stored records refer to the display unit. A measurement in another unit
    // therefore cannot rely on them and measures the ROIs regardless.
    const bool bDisplayUnit = strUnit.compare(strDisplayUnit, Qt::CaseInsensitive) == 0;

    // Measured image.
    tag_eimagetype eMeasured = m_eActiveImage;
    // The views of the luminescent image are measured on the working image, and the saturation map
    // on the data behind it.
    if (eMeasured == HXS_IMAGE_LUMINESCENT || eMeasured == HXS_IMAGE_OVERLAY || eMeasured == HXS_IMAGE_WORKING_LUMINESCENT)
        eMeasured = HXS_IMAGE_WORKING_LUMINESCENT;
    else if (eMeasured == HXS_IMAGE_SATURATION_MAP)
        eMeasured = HXS_IMAGE_SATURATION_DATA;
    CILImage* pMeasuredImage = getCoreImage(eMeasured);
    if (!pMeasuredImage || !pMeasuredImage->hasData())
        return HXS_IMAGES_NOT_FOUND;
    const long nWidth = pMeasuredImage->getWidth(), nHeight = pMeasuredImage->getHeight();
    // Centimetres per pixel of the measured image, and the pixel area derived from it. A 12.8 cm
    // field over 256 pixels gives 0.05 cm and 0.0025 square centimetres.
    const double dPixel = getFOVForImage(m_eActiveImage) / static_cast<double>(nWidth);
    const double dArea = dPixel * dPixel;
    // One scratch byte per pixel, reused for each ROI and frame. It is allocated before the
    // dataset is entered in the running set, so the failure can simply return.
    std::unique_ptr<unsigned char[]> mask(new (std::nothrow) unsigned char[static_cast<size_t>(nWidth * nHeight)]);
    if (!mask)
        return HXS_OUT_OF_MEMORY;

    runningKineticMeasurements().insert(this);
    // The measurement works on copies in image coordinates, which belong to this call. The
    // dataset's own ROIs are fetched by name where the dirty mark or the displayed text is
    // concerned.
    QList<CROIBase*> lstCopies;
    m_pROIManager->getROIObjectListCopyInImageCoords(&lstCopies);
    // Every flag, process and buffer of the measurement is released on every way out.
    const QPointer<CHXSDataset> pSelf(this);
    // A preview that played during a measurement of the frame shown plays on once it is done.
    struct PreviewScope {
        const QPointer<CHXSDataset>& p;
        bool bResume = false;
        ~PreviewScope()
        {
            if (p && bResume)
                hxdataset::setPreviewButtonOn(p, true);
        }
    } previewScope{pSelf};
    bool bProcessStarted = false;
    // Holds the process flag by reference, because the process starts later than this object is
    // made; a process this call did not start is not ended.
    struct EndScope {
        CHXSDataset* d;
        QList<CROIBase*>& copies;
        bool& bProcess;
        ~EndScope()
        {
            qDeleteAll(copies);
            if (bProcess)
                CHXProcess::endLongProcess(HXS_LONGPROCESS_KINETIC_ROI);
            runningKineticMeasurements().remove(d);
        }
    } endScope{this, lstCopies, bProcessStarted};

    auto ownROI = [this](const QString& strName) {
        CROIBase* p = nullptr;
        m_pROIManager->getROI(strName, p);
        return p;
    };
    // If no ROI has changed and the display unit is asked for, the whole first phase is skipped
    // and the second one delivers the stored records.
    bool bNeeded = eFrames == HXS_MEASURE_REFRESH_FRAME || !bDisplayUnit;
    for (const QString& strName : qAsConst(lstNames))
        if (CROIBase* p = ownROI(strName))
            bNeeded = bNeeded || p->isROIDirty();

    CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager();
    emit signalSetRoiMeasurementManager(pManager);

    // A copy, so that the start of the span stays the same even if events served during the loop
    // change the dataset's kinetic state.
    const SKineticDataInfo info = m_sKineticInfo;
    const int s0 = info.iSpanFirst;
    const bool bCurrent = eFrames != HXS_MEASURE_ALL_FRAMES;
    int nFirst = 0, nCount = 0;
    if (bCurrent) {
        // Frames are counted from the start of the span. The photograph of the frame shown comes
        // one frame after its luminescent image, hence the added 1.
        nFirst = currentLuminKineticFrame() + (eMeasured == HXS_IMAGE_PHOTOGRAPHIC ? 1 : 0);
        nCount = 1;
    } else {
        // This counts luminescent frames only, while the loop steps through all frames. That is
        // why it keeps two counters, f for the position and k for the frames done.
        nCount = getTotalLuminKineticFrames(true);
    }
    const QString strClick = getClickNumber();
    const bool bUpdate = eCondition == HXS_UPDATE_CLICK_ALWAYS
                         || (eCondition == HXS_UPDATE_CLICK_IF_DISPLAY_UNIT && bDisplayUnit);

    // Background ROIs of the listed ROIs are measured too.
    const int nGiven = lstNames.size();
    // The loop ends at the number of names given, so the appended backgrounds are not searched for
    // backgrounds of their own. The test for "none" also catches the "_none_" entry.
    for (int i = 0; i < nGiven; ++i) {
        CROIBase* p = ownROI(lstNames.at(i));
        if (!p)
            continue;
        const QString strBkg = p->getBackgroundROI()->getROI();
        if (!strBkg.isEmpty() && !lstNames.contains(strBkg) && !strBkg.contains(QLatin1String("none"), Qt::CaseInsensitive))
            lstNames.append(strBkg);
    }

    // These factors depend on the dataset and the units and not on the frame, so they are fetched
    // once and used for each record.
    const double K = HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, this,
                                                     PLConstants::strIntensityCalibrationValues[0],
                                                     PLConstants::strIntensityCalibrationValues[1]);
    const double T = HX_getFilterTransmission(this);
    const double G = HX_getEMGainCalibrationRatio(this, PLConstants::strIntensityCalibrationValues[0]);
    const bool bOverlay = isKineticOverlayDataset();
    int nSavedStart = 0;
    if (CPLSection* pKinetic = m_oClickInfo[PLConstants::KINETICINFO_SECTION_KEY])
        pKinetic->getValue(QStringLiteral("Saved Start Frame"), &nSavedStart);
    const double dFrequency = getKineticFrequency();
    // Time of a frame in seconds from milliseconds per frame. With 200 ms, a span starting at 10,
    // a saved start of 5 and f = 3, it is 200 x 18 / 1000 = 3.6. The value is a key of the result
    // maps and is later compared exactly, so each key has to come from this one formula.
    auto frameTime = [&](int f) { return dFrequency * (s0 + f + nSavedStart) / 1000.0; };

    if (!bCurrent) {
        // A kinetic profile being computed reads the same frames: it ends before the measurement.
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_PROFILE))
            hxdataset::stopKineticProfileCalculation(this);
        // If the process cannot be started, the frames are still measured, but without progress
        // messages and without the check for cancelling.
        bProcessStarted = CHXProcess::startLongProcess(nCount, HXS_LONGPROCESS_KINETIC_ROI, true,
                                                       QStringLiteral("Aborting kinetic ROI measurements..."));
    }
    m_bKineticMeasInProcess = true;
    // The preview stops and the kinetic controls wait while the frames are measured, so that no
    // frame changes under the measurement.
    previewScope.bResume = bCurrent && hxdataset::isPreviewButtonOn(this, false);
    hxdataset::setPreviewButtonOn(this, false);
    hxdataset::setKineticControlsEnabled(this, false);
    hxtoolkit::processEvents();
    // Serving events can close the dataset, so the guarded pointer is tested before any member is
    // used again.
    if (!pSelf)
        return HXS_PROCESS_ABORTED;
    SCorrections* pCorrections = m_oToolInfo.getCorrection();
    // The correction tools are told only while the active window shows this click, since they
    // would otherwise display the state of another dataset.
    auto announceCorrections = [&]() {
        CHXSDataset* pShown = hxdataset::activeImageWindowDataset();
        if (pShown && pShown->getClickNumber().compare(strClick, Qt::CaseInsensitive) == 0)
            emit updateCorrectionTools(pCorrections);
    };
    pCorrections->bKineticBusy = true;
    announceCorrections();
    // Declared last of the scope objects and therefore run first: the busy state ends and the
    // controls come back before the long process is closed and the preview starts again.
    struct BusyScope {
        CHXSDataset* d;
        SCorrections* c;
        std::function<void()> announce;
        ~BusyScope()
        {
            c->bKineticBusy = false;
            announce();
            hxdataset::setKineticControlsEnabled(d, true);
            d->setKineticMeasurementInProcess(false);
        }
    } busyScope{this, pCorrections, announceCorrections};

    bool bAborted = false;
    int nStatus = HXS_NO_PROBLEM;
    int nFirstFailure = HXS_NO_PROBLEM;
    // The stored records an ROI's new ones replace, by ROI name (-1: every frame). They are removed
    // only when the ROI's first new record exists, so a measurement that fails keeps the old ones.
    QMap<QString, QList<int>> mapReplaced;
    bool bClickRecordReplaced = false;
    // The records this call made, and the ROIs (lower-case names) that got one: the second phase
    // corrects only these, so the records of an ROI that failed stay as they were.
    QSet<const CRoiMeasurementInfo*> setFresh;
    QSet<QString> setFreshNames;
    // Called just before a new record is stored. The ROI's entry is erased once used, so the old
    // records go with the first frame only; without that, measuring the second frame would delete
    // the record just made for the first. The click record is likewise removed once per call, and
    // is deleted here when the manager has let go of it.
    auto replaceStored = [&](const QString& strName) {
        if (bClickRecordReplaced) {
            if (CClickInfoRecForMeasurement* pRecord = pManager->getClickRecordForClickNo(strClick, false, nullptr))
                if (pManager->deleteClickInfoForMeasurement(pRecord) == 0)
                    delete pRecord;
            bClickRecordReplaced = false;
        }
        const auto it = mapReplaced.find(strName);
        if (it == mapReplaced.end())
            return;
        for (int nFrame : qAsConst(*it))
            pManager->deleteKineticMeasurementRecordForROIClick(strClick, strName, nFrame);
        mapReplaced.erase(it);
    };
    if (bNeeded) {
        if (bUpdate) {
            // The loop runs over a copy of the list because names are removed from it on the way.
            for (const QString& strName : QStringList(lstNames)) {
                CROIBase* p = ownROI(strName);
                if (!p || isGridShape(p->getObjectType()))
                    continue;
                // An unchanged ROI leaves the list, and its stored records stay as they are.
                if (!p->isROIDirty()) {
                    lstNames.removeAll(strName);
                } else if (bCurrent) {
                    // The number must equal the one given to the new row further down, start of
                    // span plus frame, or the old row would remain beside the new one.
                    mapReplaced[strName] << s0 + nFirst;
                    if ((m_eActiveImage == HXS_IMAGE_READBIASONLY || m_eActiveImage == HXS_IMAGE_FL_BACKGROUND
                         || m_eActiveImage == HXS_IMAGE_FL_REFERENCE)
                        && !m_pROIManager->getKineticROIObjectList().contains(strName))
                        mapReplaced[strName] << s0;
                } else {
                    bClickRecordReplaced = true;
                    mapReplaced[strName] << -1;
                }
            }
        }

        // Starts as the measured image. Frames of the luminescent image, and photographs of
        // overlay datasets, are written over it; images of other types stay as they are and are
        // measured unchanged.
        CILImage oFrame(*pMeasuredImage);
        QSet<QString> setStaticDone;
        const QMap<QString, QMap<int, CROIBase*>> mapKinetic = m_pROIManager->getKineticROIObjectList();
        // These three images do not follow the frames, so an ROI without shapes of its own per
        // frame is measured on them just once.
        const bool bStaticType = m_eActiveImage == HXS_IMAGE_READBIASONLY || m_eActiveImage == HXS_IMAGE_FL_BACKGROUND
                                 || m_eActiveImage == HXS_IMAGE_FL_REFERENCE;
        int f = nFirst;
        for (int k = 0; k < nCount;) {
            if (f >= getTotalKineticFrames(true))
                break;
            if (bProcessStarted) {
                bool bUserAbort = false;
                CHXProcess::setProcessMessage(QStringLiteral("ROI Measurement for frame [%1 of %2].").arg(k).arg(nCount),
                                              k, &bUserAbort);
                hxtoolkit::processEvents();
                if (!pSelf)
                    return HXS_PROCESS_ABORTED;
                // The user, another part of the program or the end of the process itself can stop
                // the loop. It is left with a break and not a return, so that the records already
                // made still go through the second phase.
                if (bUserAbort || CHXProcess::isProcessAborted()
                    || !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_ROI)) {
                    bAborted = true;
                    break;
                }
            }
            // The frame image, and its radiance form for mirror ROIs in the efficiency units.
            bool bFrameRead = true;
            std::unique_ptr<CILImage> pRawFrame;
            if (eMeasured == HXS_IMAGE_WORKING_LUMINESCENT) {
                // In overlay datasets even frames are luminescent and odd ones photographs. The
                // skipped frame moves f but not k: f = 0, 2, 4 go with k = 0, 1, 2.
                if (bOverlay && (f % 2) != 0) {
                    ++f;
                    continue;
                }
                CILImage* pLumin = getCoreImage(HXS_IMAGE_LUMINESCENT);
                if (!pLumin || !pLumin->hasData()) {
                    logMessage(QStringLiteral("Kinetic frame %1 of %2 skipped: no luminescent image.").arg(f).arg(strClick), 2);
                    bFrameRead = false;
                } else {
                    pRawFrame = std::make_unique<CILImage>(*pLumin);
                    getKineticFrame(pRawFrame.get(), HXS_IMAGE_LUMINESCENT, s0 + f, false);
                    // The raw frame is brought to the binning of the measured image, because the
                    // ROI coordinates and the mask buffer were made for that size.
                    const int nWorkingBinning = static_cast<int>(pMeasuredImage->binningFactor());
                    if (static_cast<int>(pRawFrame->binningFactor()) != nWorkingBinning && nWorkingBinning > 0) {
                        CILImage oRebinned;
                        if (pRawFrame->changeBinning(nWorkingBinning, oRebinned) == 0)
                            *pRawFrame = oRebinned;
                    }
                    // The corrected frame goes into oFrame, while the raw one is kept as the
                    // source of the radiance form needed by mirror ROIs.
                    doImageCorrections(this, &oFrame, pRawFrame.get(), strUnit, nullptr);
                }
            } else if (eMeasured == HXS_IMAGE_PHOTOGRAPHIC && bOverlay) {
                // For all frames the even, luminescent ones are passed over. For the frame shown
                // the start index already points at the photograph.
                if (!bCurrent && (f % 2) == 0) {
                    ++f;
                    continue;
                }
                CILImage* pPhoto = getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
                if (!pPhoto) {
                    bFrameRead = false;
                } else {
                    oFrame = *pPhoto;
                    getKineticFrame(&oFrame, HXS_IMAGE_PHOTOGRAPHIC, s0 + f, false);
                }
            }
            std::unique_ptr<CILImage> pRadianceFrame;
            // Made only when the first mirror ROI of the frame asks for it, then reused by the
            // others. A failure is remembered as an image without data, so it is not tried again
            // for each ROI of that frame.
            auto radianceFrame = [&]() -> CILImage* {
                if (pRadianceFrame)
                    return pRadianceFrame->hasData() ? pRadianceFrame.get() : nullptr;
                pRadianceFrame = std::make_unique<CILImage>();
                int n = HXS_INVALID_POINTER;
                if (pRawFrame)
                    n = doImageCorrections(this, pRadianceFrame.get(), pRawFrame.get(),
                                           PLConstants::strIntensityCalibrationValues[1], nullptr);
                else
                    n = getCalibratedLuminImage(HXS_UNIT_RADIANCE, pRadianceFrame.get(), QStringLiteral("ROI"));
                if (n != HXS_NO_PROBLEM)
                    pRadianceFrame->freeData();
                return pRadianceFrame->hasData() ? pRadianceFrame.get() : nullptr;
            };

            for (const QString& strName : qAsConst(lstNames)) {
                if (!bFrameRead)
                    break;
                CROIBase* pCopy = findCopy(lstCopies, strName);
                if (!pCopy)
                    continue;
                const long code = pCopy->getObjectType();
                const bool bKineticROI = isAutoKind(code) && mapKinetic.contains(pCopy->getROIName());
                std::unique_ptr<CROIBase> pFrameROI;
                CROIBase* pROI = pCopy;
                if (bKineticROI) {
                    QList<CROIBase*> lstFrame;
                    // Shapes per frame are filed under the luminescent frame, so a photograph at 7
                    // uses the shape of 6.
                    const int nKey = s0 + f - (eMeasured == HXS_IMAGE_PHOTOGRAPHIC ? 1 : 0);
                    m_pROIManager->getKineticROIObjectCopyInImageCoords(&lstFrame, nKey, pCopy->getROIName());
                    // The list hands over copies that belong to this call: the first is kept by
                    // the smart pointer and the others are deleted.
                    for (int i = 1; i < lstFrame.size(); ++i)
                        delete lstFrame.at(i);
                    if (lstFrame.isEmpty())
                        continue;
                    pFrameROI.reset(lstFrame.first());
                    pROI = pFrameROI.get();
                }
                const bool bStatic = !mapKinetic.contains(pCopy->getROIName()) && bStaticType;
                if (bStatic) {
                    if (setStaticDone.contains(strName.toLower()))
                        continue;
                    // Marked before the measurement, so a static ROI is not tried again in later
                    // frames even if it fails.
                    setStaticDone.insert(strName.toLower());
                }
                if (eFrames != HXS_MEASURE_REFRESH_FRAME && !pCopy->isROIDirty() && bDisplayUnit)
                    continue;
                if (bKineticROI) {
                    // An automatic ROI without any extent in this frame has nothing to measure
                    // there and gets no record for it.
                    double w = 0.0, h = 0.0;
                    pROI->getSize(w, h);
                    if (w <= 0.0 && h <= 0.0)
                        continue;
                }
                CILImage* pImage = &oFrame;
                // In the efficiency units a mirror ROI is measured in radiance; the normalisation
                // of the second phase relies on this to bring it to the requested unit.
                // Transfluorescent datasets are measured on the ordinary frame.
                if (isMirrorKind(code) && (nUnit == HXS_UNIT_RADIANT_EFFICIENCY || nUnit == HXS_UNIT_EFFICIENCY)
                    && !m_bTransFluorescent) {
                    pImage = radianceFrame();
                    if (!pImage) {
                        logMessage(QStringLiteral("Unable to measure %1: its radiance image could not be made.").arg(strName), 3);
                        if (nFirstFailure == HXS_NO_PROBLEM)
                            nFirstFailure = HXS_INVALID_POINTER;
                        continue;
                    }
                }
                _tagRoiMeasInfo sStats;
                unsigned int nNoCells = 0;
                const ESTATUS eStatus = HX_MeasureROI(pROI, pImage, &sStats, mask.get(), nullptr, nullptr, nNoCells);
                // A failing ROI does not stop the others. The first failure is remembered and
                // becomes the return value at the end.
                if (eStatus != HXS_NO_PROBLEM || (!isGridShape(code) && !sStats.isMeasured())) {
                    logMessage(QStringLiteral("Unexpected error while measuring the grid data"), 3);
                    if (nFirstFailure == HXS_NO_PROBLEM)
                        nFirstFailure = eStatus != HXS_NO_PROBLEM ? eStatus : HXS_UNKNOWN_ERROR;
                    continue;
                }
                if (isGridShape(code))
                    continue;

                // Positions and sizes are stored in unbinned pixels, and the pixel size is divided
                // to match. At binning 4 a centre at 50 is stored as 200, and 0.05 cm per pixel
                // becomes 0.0125, so the product of the two stays the same.
                const float fBinning = pImage->binningFactor();
                auto* pRecord = new CRoiMeasurementInfo;
                pRecord->m_strROIName = pROI->getLabel() ? pROI->getLabel()->getLabelText() : QString();
                pRecord->m_nROIType = static_cast<int32_t>(code);
                QString strKind;
                CROIManager::getROIShape(code, strKind, pRecord->m_strShape);
                double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0, sx = 0.0, sy = 0.0;
                pROI->getCenterPos(cx, cy);
                pROI->getSize(w, h);
                pROI->getStartPoints(sx, sy);
                pRecord->m_dXc = cx * fBinning;
                pRecord->m_dYc = cy * fBinning;
                pRecord->m_dWidth = w * fBinning;
                pRecord->m_dHeight = h * fBinning;
                // Shape digit 15 is a contour, the one shape for which the cast is valid. It also
                // stores its direction string and starting point, from which the outline can be
                // drawn again.
                if ((code & 0xF) == 15) {
                    auto* pContour = static_cast<CROIContour*>(pROI);
                    pRecord->m_strDirections = pContour->getDirections();
                    pRecord->m_dStartX = sx * fBinning;
                    pRecord->m_dStartY = sy * fBinning;
                    pRecord->m_dContourXc = cx * fBinning;
                    pRecord->m_dContourYc = cy * fBinning;
                    pContour->getDeltaPoints(pRecord->m_nDeltaX, pRecord->m_nDeltaY);
                }
                // The sign of the rotation is turned for the record. Negating 0 gives a negative
                // zero, which would be printed as "-0", so it is replaced by a plain 0.
                const double dAngle = -pROI->getRotationAngle();
                pRecord->m_dAngle = dAngle == 0.0 ? 0.0 : dAngle;
                CROISubject* pSub = pROI->getSubjectROI();
                pRecord->m_strSubjectROI = roiAssociationText(pSub->getROI());
                pRecord->m_strSubjectID = pSub->getID();
                pRecord->m_strSubjectLabel = pSub->getLabel();
                pRecord->m_strSubjectClickNumber = pSub->getClickNumber();
                pRecord->m_strBkgROI = roiAssociationText(pROI->getBackgroundROI()->getROI());
                pRecord->m_strBkgClickNumber = pROI->getBackgroundROI()->getClickNumber();
                pROI->getIsLocked(pRecord->m_bPositionLocked, pRecord->m_bLocked);
                pRecord->m_dFracPeak = isAutoKind(code) ? pROI->getFracPeakValue() : 0.0;
                QString strLayer = getImageTypeString(m_eActiveImage);
                if (strLayer.compare(QLatin1String("Luminescent"), Qt::CaseInsensitive) == 0 && m_bFluorescent)
                    strLayer = QStringLiteral("Fluorescent");
                else if (strLayer.compare(QLatin1String("FL Reference"), Qt::CaseInsensitive) == 0
                         && m_bTransIllumination)
                    strLayer = QStringLiteral("Transmission");
                pRecord->m_strImageLayer = strLayer;
                pRecord->m_dCmPerPixel = dPixel / fBinning;
                // The manager's two marks tell whether any record has a subject or a background
                // ROI. They are only switched on here, never off.
                bool bBkgStatus = false, bSubStatus = false;
                pManager->getStatusOfBkgAndSubRois(bBkgStatus, bSubStatus);
                if (!bSubStatus && !pRecord->m_strSubjectLabel.isEmpty()
                    && pRecord->m_strSubjectLabel.compare(QLatin1String("_none_"), Qt::CaseInsensitive) != 0)
                    pManager->setStatusOfSubRois(true);
                if (!bBkgStatus && !pRecord->m_strBkgROI.isEmpty()
                    && pRecord->m_strBkgROI.compare(QLatin1String("_none_"), Qt::CaseInsensitive) != 0)
                    pManager->setStatusOfBkgRois(true);
                sStats.eUnit = nUnit;
                deriveTotals(sStats, nUnit, dArea, K, T, G);
                pRecord->m_sStats = sStats;
                // Remembered as made by this call, because the second phase must tell new records
                // from those already in the caller's map.
                setFresh.insert(pRecord);
                setFreshNames.insert(strName.toLower());

                // A static image has no time of its own, so its single record is filed under frame
                // 0 and time 0.
                const int nRowFrame = bStatic ? 0 : s0 + f;
                const double dTime = bStatic ? 0.0 : frameTime(f);
                if (bUpdate) {
                    // The order matters: the old records go first, then the new one is added. The
                    // click record is made after that, since the removal may just have deleted the
                    // previous one.
                    replaceStored(strName);
                    int nRecordIndex = -1, nClickIndex = -1;
                    pManager->addKineticRoiMeasurementInfo(pRecord, &nRecordIndex);
                    makeClickinfoRecordForMeasurement(&nClickIndex);
                    auto* pRow = new CMeasurementInfoForDisplay;
                    pRow->m_strClickNumber = strClick;
                    pRow->m_strROIName = pROI->getROIName();
                    pRow->m_nFrameNumber = nRowFrame;
                    // The display row refers to the measurement and the click record by their list
                    // indices, not by pointers.
                    pRow->m_dFrameTime = dTime;
                    pRow->m_iRoiMeasurementListIndex = nRecordIndex;
                    pRow->m_iClickRecordIndex = nClickIndex;
                    pManager->addKineticMeasurementRecord(pRow, true);
                }
                // Only the frame on display may change the text shown at the ROI. ROIs with a
                // background and mirror ROIs are left out here, because their final values exist
                // only after the second phase.
                if (nCount == 1 || s0 + f + nSavedStart == currentKineticFrame()) {
                    CROIBase* pOwn = ownROI(strName);
                    const QString strBkg = pOwn ? pOwn->getBackgroundROI()->getROI() : QString();
                    if (pOwn && !isMirrorKind(pOwn->getObjectType())
                        && (strBkg.isEmpty() || strBkg.contains(QLatin1String("none")))) {
                        QString strText;
                        CRoiMeasurementManager::formatExpDisplay(defaultROIMeasTag(pRecord), strText);
                        pOwn->setMeasuredString(strText);
                    }
                    m_pROIManager->refreshImageView(this);
                }
                if (pResults) {
                    QMap<double, CRoiMeasurementInfo*>& inner =
                        (*pResults)[strClick + QStringLiteral(" , ") + pROI->getROIName()];
                    CRoiMeasurementInfo* pOld = inner.value(dTime, nullptr);
                    // A replaced record that the manager does not hold belonged to this map.
                    if (pOld && pOld != pRecord && !pManager->getKineticRoiMeasInfoList().contains(pOld))
                        delete pOld;
                    inner.insert(dTime, pRecord);
                } else if (!bUpdate) {
                    delete pRecord;
                }
            }
            ++f;
            ++k;
        }
    }

    // Second phase: stored records of unchanged ROIs, background subtraction, mirror correction.
    const double dCurrentTime = frameTime(nFirst);
    for (CROIBase* pCopy : qAsConst(lstCopies)) {
        const QString strName = pCopy->getROIName();
        if (!std::any_of(lstNames.cbegin(), lstNames.cend(),
                         [&](const QString& n) { return n.compare(strName, Qt::CaseInsensitive) == 0; }))
            continue;
        const QString strKey = strClick + QStringLiteral(" , ") + strName;
        // An unchanged ROI was not measured, so the caller gets the pointers of its stored
        // records. They remain the manager's property and must not be deleted through the map. An
        // index outside the list gives null and is left out.
        if (!pCopy->isROIDirty() && bDisplayUnit) {
            if (pResults) {
                const QList<CRoiMeasurementInfo*> lstRecords = pManager->getKineticRoiMeasInfoList();
                for (const CMeasurementInfoForDisplay* pRow : pManager->getKineticMeasurementInfoListForDisplay()) {
                    if (pRow->m_bMarkedForDeletion || pRow->m_strClickNumber.compare(strClick, Qt::CaseInsensitive) != 0
                        || pRow->m_strROIName.compare(strName, Qt::CaseInsensitive) != 0)
                        continue;
                    if (CRoiMeasurementInfo* pRecord = lstRecords.value(pRow->m_iRoiMeasurementListIndex, nullptr))
                        (*pResults)[strKey].insert(pRow->m_dFrameTime, pRecord);
                }
            }
            continue;
        }
        const long code = pCopy->getObjectType();
        if (isSubjectKind(code) || isGridShape(code))
            continue;
        // The records worked on: the frame measured, found by its time, or every frame.
        QList<CRoiMeasurementInfo*> lstWorked;
        QList<double> lstTimes;
        if (pResults && pResults->contains(strKey)) {
            const QMap<double, CRoiMeasurementInfo*> inner = pResults->value(strKey);
            for (auto it = inner.cbegin(); it != inner.cend(); ++it) {
                // Records from earlier calls may already have been corrected; handling them again
                // would subtract the background twice.
                if (!setFresh.contains(it.value()))
                    continue;
                // For the frame shown, the record is found by the exact time of that frame. The
                // second case admits the single record of a static image, which is filed under
                // time 0.
                if (!bCurrent || it.key() == dCurrentTime || (inner.size() == 1 && it.key() == 0.0)) {
                    lstWorked.append(it.value());
                    lstTimes.append(it.key());
                }
            }
        }
        const QString strBkg = pCopy->getBackgroundROI()->getROI();
        CROIBase* pOwn = ownROI(strName);
        if (pResults && !strBkg.isEmpty() && !strBkg.contains(QLatin1String("none"))) {
            // The background's record is looked up at the same time as the ROI's own, so each
            // frame is corrected with its own background. This needs the result map; without one
            // no background is subtracted.
            const QMap<double, CRoiMeasurementInfo*> bkg = pResults->value(strClick + QStringLiteral(" , ") + strBkg);
            for (int i = 0; i < lstWorked.size(); ++i) {
                CRoiMeasurementInfo* pBkg = bkg.value(lstTimes.at(i), nullptr);
                if (subtractBackground(lstWorked.at(i), pBkg) && pOwn && !isGridShape(pOwn->getObjectType())
                    && !isMirrorKind(pOwn->getObjectType())) {
                    QString strText;
                    CRoiMeasurementManager::formatExpDisplay(defaultROIMeasTag(lstWorked.at(i)), strText);
                    pOwn->setMeasuredString(strText);
                }
            }
        }
        if (!isMirrorKind(code) || lstWorked.isEmpty())
            continue;
        // Runs after the background subtraction, so the normalisation works on the corrected
        // values.
        MirrorNormalisation mirror(this, nUnit);
        if (!mirror.isSkipped()) {
            bool bOk = true;
            for (CRoiMeasurementInfo* pRecord : qAsConst(lstWorked))
                bOk = mirror.apply(pRecord) && bOk;
            if (!bOk)
                for (CRoiMeasurementInfo* pRecord : qAsConst(lstWorked))
                    zeroRecord(pRecord);
        }
        // The text at the ROI shows the last frame worked on, in its final, normalised form.
        if (pOwn) {
            QString strText;
            CRoiMeasurementManager::formatExpDisplay(defaultROIMeasTag(lstWorked.last()), strText);
            pOwn->setMeasuredString(strText);
        }
    }

    // Leaving before the dirty marks are cleared means that an aborted measurement is done again
    // on the next request.
    if (bAborted)
        return HXS_PROCESS_ABORTED;
    // The marks are cleared only when all frames were measured and stored. After measuring just
    // the frame shown, the other frames still lack current values. An ROI without a new record
    // stays dirty as well.
    if (!bCurrent && bUpdate) {
        for (const QString& strName : qAsConst(lstNames))
            if (CROIBase* p = ownROI(strName))
                if (!isGridShape(p->getObjectType()) && setFreshNames.contains(strName.toLower()))
                    p->setROIDirty(false);
    }
    // A failure reported here does not mean that nothing was measured: the other ROIs have their
    // records.
    nStatus = nFirstFailure;
    return nStatus;
}
