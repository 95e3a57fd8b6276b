// The fluorescence analysis: the candidate-image table of a sequence and the assembly of the
// solver's input from the selected images.

#include "CQTOMAnalysis.h"

#include "QTOMAnalysisRules.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QVariant>

#include <limits>
#include <memory>

namespace {

// Sections of a click's record: the first is asked for the settings of the exposure (field of
// view, binning, f number), the second for the instrument's data (filters, shelf distances,
// calibration factors).
const QString kLumin = QStringLiteral("luminescent image");
const QString kCamera = QStringLiteral("Camera System Info");

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

QString cameraKeyError(const QString& strKey)
{
    return QStringLiteral("Unable to read '") + strKey + QStringLiteral("' from camera information section.");
}

/// Brings \a oImage to \a nWidth × \a nHeight (bilinear); true when nothing had to be done or it
/// worked.
bool resampleTo(CILImage& oImage, long nWidth, long nHeight)
{
    // Without a reference size there is nothing to fit to. loadImages passes 0 × 0 when no
    // selected image yielded a size, and its images then keep their own.
    if (nWidth <= 0 || nHeight <= 0)
        return true;
    // One smaller dimension is enough to choose upsampling, even if the other is larger, since
    // this test comes first. The image routines report success as 0.
    if (oImage.getWidth() < nWidth || oImage.getHeight() < nHeight)
        return oImage.upSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR) == 0;
    if (oImage.getWidth() > nWidth || oImage.getHeight() > nHeight)
        return oImage.downSample(int(nWidth), int(nHeight), IL_RESAMPLE_BILINEAR) == 0;
    return true;
}

/// Counts the pixels of \a oPhoto into the 256 bins of [dMin, dMax] (the last bin takes the
/// maximum), reading the pixels as floats.
void photographHistogram(const CILImage& oPhoto, double dMin, double dMax, std::vector<double>& bins)
{
    const long n = oPhoto.getWidth() * oPhoto.getHeight();
    // The caller must pass 256 bins and dMax > dMin, as the range is a divisor. With a range of 0
    // to 1024 a pixel of 512 falls into bin 128; 1024 itself would give 256 and is held at 255. A
    // null pixel pointer counts nothing.
    auto count = [&](const auto* p) {
        for (long i = 0; p && i < n; ++i)
            bins[std::min<size_t>(255, size_t((float(p[i]) - dMin) / (dMax - dMin) * 256.0))] += 1.0;
    };
    switch (oPhoto.getDataType()) {
    case HXS_DT_UINT8:
        count(static_cast<const uint8_t*>(oPhoto.get_data()));
        break;
    case HXS_DT_UINT16:
        count(static_cast<const uint16_t*>(oPhoto.get_data()));
        break;
    case HXS_DT_FLOAT:
        count(static_cast<const float*>(oPhoto.get_data()));
        break;
    // Other pixel types are counted through a float copy, so the caller's photograph keeps its
    // type.
    default: {
        CILImage oFloat(oPhoto);
        oFloat.ChangeType(HXS_DT_FLOAT);
        count(static_cast<const float*>(oFloat.get_data()));
        break;
    }
    }
}

} // namespace

CQTOMAnalysis::CQTOMAnalysis() = default;

CQTOMAnalysis::~CQTOMAnalysis()
{
    // The thread is joined by the palette before it goes; a run still under way is asked to stop
    // and waited for, since it reads this analysis.
    if (isRunning()) {
        requestStop();
        hxtoolkit::finishWorker(*this, QStringLiteral("QTOM reconstruction"));
    }
}

// ---- Candidate images -------------------------------------------------------------------------

bool CQTOMAnalysis::loadSequence(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return false;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    if (lstDatasets.isEmpty())
        return true;
    // The old table goes only once the new sequence is known to hold datasets; a null or empty
    // sequence returns before this point and leaves it in place.
    m_imageDataMap.clear();
    bool bResult = true;
    int p = 1;
    int nStoppedAt = 0;
    for (CHXSDataset* pDataset : lstDatasets) {
        // The position advances for datasets that are skipped too, so a key of the table is the
        // dataset's 1-based place in the sequence: if the second of three is skipped, the keys are
        // 1 and 3.
        const int nPosition = p++;
        if (!pDataset)
            continue;
        CPLClickInfo* pInfo = pDataset->getClickInfo();
        QString strCCD;
        // A missing CCD type ends the whole load, not just this image. The entries inserted so far
        // stay in the table.
        if (!pInfo->isSectionPresent(kCamera) || pInfo->getValue(kCamera, QStringLiteral("Camera CCD Type"), &strCCD) != 0) {
            logError(QStringLiteral("Unable to read 'Camera CCD Type' from camera information section."));
            return false;
        }
        QString strSystem, strCameraInfo;
        // These two are optional: their status is not looked at, and the strings go to
        // getCCDPixels as they are.
        pInfo->getValue(kCamera, QStringLiteral("System Configuration"), &strSystem);
        pInfo->getValue(kCamera, QStringLiteral("Camera System Info"), &strCameraInfo);
        const double dPixels = getCCDPixels(strCCD, strSystem, strCameraInfo);
        const QString strEmission = pDataset->getEmissionFilter();
        const QString strExcitation = pDataset->getExcitationFilter();
        float fFov = 0.0f, fXs = 0.0f, fYs = 0.0f;
        int nBinning = 0;
        QString strExcDescription;
        // An image that lacks one of these five values is left out of the table without a message,
        // and the result of the load does not change because of it.
        if (pInfo->getValue(kLumin, QStringLiteral("Field of View"), &fFov) != 0
            || pInfo->getValue(kLumin, QStringLiteral("Binning Factor"), &nBinning) != 0
            || pInfo->getValue(kLumin, QStringLiteral("FL x-spot"), &fXs) != 0
            || pInfo->getValue(kLumin, QStringLiteral("FL y-spot"), &fYs) != 0
            || pInfo->getValue(kCamera, QStringLiteral("Spectral Imaging Excitation ") + strExcitation, &strExcDescription) != 0)
            continue;
        // toFloat gives 0 for a filter name that is not a number, so the strength of such an image
        // is computed for a wavelength of 0.
        const float fStrength = QTOMRules::sourceStrength(pDataset->getBottomIlluminationPower(), strExcitation.toFloat());
        // Zero strength stops the load for an SLA sequence only; in other sequences the image
        // enters the table with strength 0. After a stop the images before it remain available,
        // although the result is false.
        if (fStrength == 0.0f && pSequence->isSLASequence()) {
            logError(QStringLiteral("image %1 reading power is zero, ").arg(nPosition)
                     + QStringLiteral("cannot perform QTOM reconstruction. Please contact Technical Support..."));
            bResult = false;
            nStoppedAt = nPosition;
            break;
        }
        ImageData oEntry;
        oEntry.m_strExcitation = strExcitation;
        oEntry.m_strEmission = strEmission;
        oEntry.m_pDataset = pDataset;
        oEntry.m_strImageKind = QStringLiteral("Fluor-trans");
        oEntry.m_fSourcePhotons = fStrength;
        // Peak and dynamic range are kept as a pair because the low-signal limit is their
        // quotient, used by getSelectedMinRadiance and by the cut in loadImages.
        float fPeak = 0.0f;
        oEntry.m_fDynamicRange = computeDynamicRange(pDataset, fPeak);
        oEntry.m_fPeak = fPeak;
        QTOMRules::spotPosition(fFov, nBinning, dPixels, fXs, fYs, oEntry.m_fSourceX, oEntry.m_fSourceY);
        oEntry.m_fSourceZ = 0.0f;
        m_imageDataMap.insert(nPosition, oEntry);
    }
    // A stop at the very first image leaves the solver's side views as they were.
    if (m_p3DRecon && nStoppedAt != 1)
        m_p3DRecon->setSideViewsEnabled(pSequence->isSideViewMirrorEnabled());
    return bResult;
}

bool CQTOMAnalysis::loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource)
{
    // Reset before the base class loads, so results count as not computed whatever the load
    // returns.
    m_bResultsComputed = false;
    return CAnalysis3DBase::loadData(pMesh, pMatrices, strTissue, strSource);
}

// ---- Selection queries ------------------------------------------------------------------------

void CQTOMAnalysis::getSelectedClickNumbers(QStringList& lstClickNumbers)
{
    // Once results are loaded, the stored click numbers are the answer and the selection in the
    // table is not consulted.
    if (m_bResultsLoaded) {
        lstClickNumbers = m_strClickNumbers;
        return;
    }
    lstClickNumbers.clear();
    // The map is walked by ascending key, so the numbers come out in the order of the sequence.
    for (auto it = m_imageDataMap.begin(); it != m_imageDataMap.end(); ++it)
        if (it->m_bSelected && it->m_pDataset)
            lstClickNumbers << it->m_pDataset->getClickNumber();
}

int CQTOMAnalysis::getSelectedImgSourceNames(QStringList& lstNames, bool)
{
    if (m_bResultsLoaded) {
        lstNames = m_strWaveFilterNames;
        return lstNames.size();
    }
    lstNames.clear();
    // The names are built from the table's keys, that is, from the positions given in
    // loadSequence, and not from the click numbers.
    for (auto it = m_imageDataMap.cbegin(); it != m_imageDataMap.cend(); ++it)
        if (it->m_bSelected)
            lstNames << QTOMRules::imageSourceName(it.key());
    return lstNames.size();
}

int CQTOMAnalysis::getSelectedExcitationEmissionWaves(QStringList& lstExcitation, QStringList& lstEmission, bool)
{
    if (!m_bResultsLoaded) {
        lstExcitation.clear();
        lstEmission.clear();
        for (const ImageData& d : m_imageDataMap)
            if (d.m_bSelected) {
                // Both lists grow together, so equal indexes in them belong to the same image.
                lstExcitation << d.m_strExcitation;
                lstEmission << d.m_strEmission;
            }
    }
    return lstEmission.size();
}

void CQTOMAnalysis::getSelectedDynamicRanges(QList<float>& lstRanges)
{
    lstRanges.clear();
    for (const ImageData& d : m_imageDataMap)
        if (d.m_bSelected)
            lstRanges << d.m_fDynamicRange;
}

void CQTOMAnalysis::getSelectedMinRadiance(QList<float>& lstValues)
{
    // The faintest radiance still inside an image's range is peak ÷ range: a peak of 1,000,000 and
    // a range of 200 give 5,000. A range of 0 gives 0 instead of a division by zero.
    lstValues.clear();
    for (const ImageData& d : m_imageDataMap)
        if (d.m_bSelected)
            lstValues << (d.m_fDynamicRange != 0.0f ? d.m_fPeak / d.m_fDynamicRange : 0.0f);
}

// ---- Solver input -----------------------------------------------------------------------------

bool CQTOMAnalysis::loadImages(Recon3DInfoQTOM& oInput, SelectedSeqInfo& oSeq, QMap<int, _SFMatrix>& /*oMatrices*/,
                               QString strTissue, QString strSpectrum)
{
    oSeq.m_bMedianFilter = isMedianFilterOn();
    if (m_imageDataMap.isEmpty()) {
        logError(QStringLiteral("Invalid source and image data - unable to load data."));
        return false;
    }
    // The assembly runs in three stages: the common image size from the selected entries, the
    // geometry from the first entry, then the work on each selected image. A false return from a
    // later stage leaves both records partly filled, so they are usable only after true.
    oSeq.clear();
    oInput.m_mapWavelengths.clear();
    oInput.m_mapExcitation.clear();

    // Reference size: the image of the smallest binning.
    float fMinBinning = std::numeric_limits<float>::max();
    long W = 0, H = 0;
    for (const ImageData& d : m_imageDataMap) {
        if (!d.m_bSelected || !d.m_pDataset)
            continue;
        int nBinning = 0;
        CPLClickInfo* pInfo = d.m_pDataset->getClickInfo();
        if (!pInfo->isSectionPresent(kLumin) || pInfo->getValue(kLumin, QStringLiteral("Binning Factor"), &nBinning) != 0)
            continue;
        // The comparison is strict, so among images of equal binning the first one decides. With
        // binning 8 and 256 pixels followed by binning 4 and 512 pixels, the size ends at 512 and
        // the binning at 4; in the reverse order the second image changes nothing.
        if (float(nBinning) < fMinBinning) {
            // Only the dimensions are read here, so the uncalibrated core image will do. Without
            // one the size stays as it was, while the binning below is still taken over.
            if (CILImage* pLumin = d.m_pDataset->getCoreImage(static_cast<tag_eimagetype>(1))) {
                W = std::max(W, pLumin->getWidth());
                H = std::max(H, pLumin->getHeight());
            }
            fMinBinning = float(nBinning);
        }
        oSeq.m_nMinBinning = int(fMinBinning);
    }

    // Geometry of the reference click: the lowest key, selected or not.
    float fFov = 0.0f;
    // Gets a value only from the mirror file; the angle in the camera section is read separately
    // for each click further down.
    float fMirrorAngle = 0.0f;
    m_bMirrorFromFile = false;
    // first() needs a non-empty map, which the check at the top guarantees.
    const ImageData& oReference = m_imageDataMap.first();
    if (CHXSDataset* pRef = oReference.m_pDataset) {
        CPLClickInfo* pInfo = pRef->getClickInfo();
        if (pInfo->isSectionPresent(kLumin) && pInfo->isSectionPresent(kCamera)) {
            QString strCCD;
            // Within the reference click the CCD type, the field of view and the subject size are
            // required, and so are the shelf distance and Big L once the field of view has a name.
            // The mirror and stage offsets are optional.
            if (pInfo->getValue(kCamera, QStringLiteral("Camera CCD Type"), &strCCD) != 0) {
                logError(cameraKeyError(QStringLiteral("Camera CCD Type")));
                return false;
            }
            QString strSystem, strCameraInfo;
            pInfo->getValue(kCamera, QStringLiteral("System Configuration"), &strSystem);
            pInfo->getValue(kCamera, QStringLiteral("Camera System Info"), &strCameraInfo);
            oSeq.m_nCCDPixels = int(getCCDPixels(strCCD, strSystem, strCameraInfo));
            if (pInfo->getValue(kLumin, QStringLiteral("Field of View"), &fFov) != 0) {
                logError(QStringLiteral("Unable to read luminescent image 'Field of View'"));
                return false;
            }
            const bool bCT = pRef->isKaltraCTDataset();
            QByteArray oLetter;
            // The name found for the field of view completes the keys of the next two values. For
            // a name C a CT dataset is asked for "Shelf Position C Projector Distance" and "Big L
            // C", another one for "Shelf Position C Galvo Distance" and "Structured Light Big L
            // C". If no name is found, both distances are left alone.
            if (getFOVName(pInfo, fFov, oLetter)) {
                const QString strName = QString::fromLatin1(oLetter);
                const QString strShelf = bCT ? QStringLiteral("Shelf Position %1 Projector Distance").arg(strName)
                                             : QStringLiteral("Shelf Position %1 Galvo Distance").arg(strName);
                float fShelf = 0.0f, fBigL = 0.0f;
                if (pInfo->getValue(kCamera, strShelf, &fShelf) != 0) {
                    logError(cameraKeyError(strShelf));
                    return false;
                }
                oSeq.m_fShelfDistance = fShelf - 40.0f;
                const QString strBigL = bCT ? QStringLiteral("Big L %1").arg(strName) : QStringLiteral("Structured Light Big L %1").arg(strName);
                if (pInfo->getValue(kCamera, strBigL, &fBigL) != 0) {
                    logError(cameraKeyError(strBigL));
                    return false;
                }
                oSeq.m_fBigL = fBigL;
            }
            float fSubject = 0.0f;
            if (pInfo->getValue(kLumin, QStringLiteral("Subject size"), &fSubject) != 0) {
                logError(cameraKeyError(QStringLiteral("Subject size")));
                return false;
            }
            oSeq.m_fSubjectSize = fSubject;
            oSeq.m_bCTDataset = bCT;
            if (bCT) {
                // In a CT dataset the platform reduces the subject size by a tenth of its height.
                // A height of 7 takes off 0.7, the same amount that is used when the key is
                // missing.
                double dHeight = 0.0;
                if (pInfo->getValue(kCamera, QStringLiteral("CT Platform Height"), &dHeight) != 0)
                    oSeq.m_fSubjectSize -= 0.7f;
                else
                    oSeq.m_fSubjectSize += float(dHeight / -10.0);
            }
            // The two records hold the field of view on different scales: a value of 13 becomes
            // 130 in the sequence record and stays 13 in the solver's input.
            oSeq.m_fFieldOfView = fFov * 10.0f;
            oInput.m_dFieldOfView = fFov;
            float fValue = 0.0f;
            if (pInfo->getValue(kCamera, QStringLiteral("Mirror x-offset"), &fValue) == 0)
                oSeq.m_fMirrorXOffset = fValue;
            if (pInfo->getValue(kCamera, QStringLiteral("Stage offset"), &fValue) == 0)
                oSeq.m_fStageOffset = fValue;
            if (CHXSSequenceDataset* pSequence = pRef->getSequenceDataset()) {
                // Read after the camera section so that the file's values win, key by key; a key
                // the file lacks leaves the camera's value standing. A readable file also makes
                // its mirror angle the one for all clicks.
                QString strPath = pSequence->getSequenceInfoPath() + QStringLiteral("MirrorParams.txt");
                QHash<QString, QString> values;
                if (readParameterFromFile(strPath, values)) {
                    m_bMirrorFromFile = true;
                    if (values.contains(QStringLiteral("Mirror x-offset")))
                        oSeq.m_fMirrorXOffset = values.value(QStringLiteral("Mirror x-offset")).toFloat();
                    if (values.contains(QStringLiteral("Stage offset")))
                        oSeq.m_fStageOffset = values.value(QStringLiteral("Stage offset")).toFloat();
                    if (values.contains(QStringLiteral("Mirror angle")))
                        fMirrorAngle = values.value(QStringLiteral("Mirror angle")).toFloat();
                }
            }
        }
    }

    oInput.m_vecImages.clear();
    // Frees the transmission images of the previous assembly. The click records only point to
    // them, so records from that assembly must not be used for these images any more.
    m_vTransmissionImages.clear();
    m_bUseCountImages = false;
    // In this function unit 3 is the efficiency, 1 the radiance and 0 the counts.
    const EDISPLAYUNIT eUnit = static_cast<EDISPLAYUNIT>(oSeq.m_iUnit);
    // The data preview's mask is the same for every image: brought to the reference size and
    // made ones where it is set, once.
    std::unique_ptr<CILImage> pDrawnOnes;
    // Key 0 holds the mask shared by all images; the loop below needs it at the reference size
    // because it multiplies pixel by pixel.
    if (m_oDataPreviewParams.m_hashImages.contains(0)) {
        CILImage oMask(m_oDataPreviewParams.m_hashImages.value(0));
        if (oMask.getWidth() != W || oMask.getHeight() != H) {
            // The mask is interpolated as floats and then returned to bytes, the type it is
            // divided in below.
            oMask.ChangeType(HXS_DT_FLOAT);
            resampleTo(oMask, W, H);
            oMask.ChangeType(HXS_DT_UINT8);
        }
        // Dividing the mask by itself turns the value that marks a set pixel, 255 for instance,
        // into 1, so the later multiplication keeps the measured value there instead of scaling
        // it.
        pDrawnOnes = std::make_unique<CILImage>(oMask);
        *pDrawnOnes /= oMask;
    }
    // The dynamic range is appended ahead of the selection test, so the solver's list gets an
    // entry for unselected images as well.
    for (auto it = m_imageDataMap.cbegin(); it != m_imageDataMap.cend(); ++it) {
        const ImageData& d = it.value();
        // Appended run after run: the palette empties the list when it hands over a selection.
        if (m_p3DRecon)
            m_p3DRecon->m_lstDynamicRanges << d.m_fDynamicRange;
        if (!d.m_bSelected || !d.m_pDataset)
            continue;
        // A stop request is noticed between images, not within one. The caller receives the same
        // false as for a failure.
        if (m_p3DRecon && m_p3DRecon->isStopRequested())
            return false;
        CHXSDataset* pDataset = d.m_pDataset;
        CPLClickInfo* pInfo = pDataset->getClickInfo();
        const QString c = pDataset->getClickNumber();
        if (!pInfo->isSectionPresent(kLumin) || !pInfo->isSectionPresent(kCamera))
            continue;
        // The map holds plain pointers, so a record already stored under this click number is
        // deleted before it is replaced. The new record is inserted before the first check that
        // can return, which keeps it reachable from the sequence record on every early exit.
        auto* pClick = new DataClickInfoQTOM();
        delete oSeq.m_mapClicks.value(c, nullptr);
        oSeq.m_mapClicks.insert(c, pClick);

        // The calibrated image in the record's unit, and with weights the two count images.
        auto pImage = std::make_unique<CILImage>();
        // A failed calibration is no error: the click's filters, source, power and views are still
        // recorded, and the loop moves on before the pixel work with no image attached. An image
        // that was obtained but has no pixels ends the assembly.
        const bool bImage = pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(eUnit), pImage.get(), QStringLiteral("QTOM")) == 0;
        if (bImage && (pImage->getWidth() <= 0 || pImage->getHeight() <= 0)) {
            logError(QStringLiteral("Unable to do reonstruction - cannot allocate memory for images"));
            return false;
        }
        // The count images are the counts of the fluorescence image and the fluorescence ÷
        // efficiency (the transmission counts) of each click; the solver widget says whether it
        // takes them, whether or not its measurement weights are on.
        m_bUseCountImages = m_p3DRecon && m_p3DRecon->m_bUseCountImages;
        // An acquisition whose counts cannot be calibrated gets no count images: like an image
        // that cannot be calibrated it is complete without them, and the other images go on.
        // Only an image obtained without pixels is the memory failure.
        bool bCounts = m_bUseCountImages;
        std::unique_ptr<CILImage> pCounts, pTransmission;
        if (bCounts) {
            pCounts = std::make_unique<CILImage>();
            if (pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(0), pCounts.get(), QStringLiteral("QTOM")) != 0) {
                pCounts.reset();
                bCounts = false;
            } else if (pCounts->getWidth() <= 0 || pCounts->getHeight() <= 0) {
                logError(QStringLiteral("Unable to do reonstruction - cannot allocate memory for images"));
                return false;
            }
        }
        if (bCounts) {
            // The counts are calibrated once and copied; in the efficiency unit the image above
            // is already the efficiency.
            pTransmission = std::make_unique<CILImage>(*pCounts);
            CILImage oEfficiency;
            bool bEfficiency = false;
            if (eUnit == 3) {
                bEfficiency = bImage;
                if (bImage)
                    oEfficiency = *pImage;
            } else {
                bEfficiency = pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(3), &oEfficiency, QStringLiteral("QTOM")) == 0;
            }
            if (bEfficiency) {
                // Both operands become floats first so that the quotient keeps its fraction: 3
                // counts at an efficiency of 0.4 give 7.5.
                oEfficiency.ChangeType(HXS_DT_FLOAT);
                pTransmission->ChangeType(HXS_DT_FLOAT);
                *pTransmission /= oEfficiency;
            }
        }
        if (bImage) {
            // All images of the assembly are brought to one pixel grid; the masks and cuts further
            // down multiply pixel by pixel and depend on it.
            bool bResampled = resampleTo(*pImage, W, H);
            if (bCounts)
                bResampled = bResampled && resampleTo(*pCounts, W, H) && resampleTo(*pTransmission, W, H);
            if (!bResampled) {
                logError(QStringLiteral("Unable to do reonstruction - resampling error."));
                return false;
            }
            // After resampling the images carry the reference binning, not the one they were taken
            // with.
            pImage->setBinningFactor(fMinBinning);
            if (bCounts) {
                pCounts->setBinningFactor(fMinBinning);
                pTransmission->setBinningFactor(fMinBinning);
            }
        }
        // A range of 200 is stored as 0.005. For a range of 0 the inverse is 0 too, which puts the
        // later cut at 0.
        pClick->m_fInvDynamicRange = d.m_fDynamicRange != 0.0f ? 1.0f / d.m_fDynamicRange : 0.0f;
        pClick->m_strEmissionFilter = d.m_strEmission;
        pClick->m_strExcitationFilter = d.m_strExcitation;

        // Each image is entered with exactly one source, its excitation spot, weighted by the
        // source strength from loadSequence. The entry is made even if the image itself could not
        // be calibrated.
        QTOMImageInfo oImageInfo;
        oImageInfo.m_strEmissionFilter = d.m_strEmission;
        oImageInfo.m_strExcitationFilter = d.m_strExcitation;
        TransilluminationPositionParams oPosition;
        oPosition.m_dX = d.m_fSourceX;
        oPosition.m_dY = d.m_fSourceY;
        oPosition.m_dZ = d.m_fSourceZ;
        oPosition.m_fWeight = d.m_fSourcePhotons;
        oImageInfo.m_listSources << oPosition;
        oInput.m_vecImages << oImageInfo;

        // Emission band.
        const QString& strEm = d.m_strEmission;
        // An open position has no band; -1 in all three fields marks that.
        if (strEm.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0) {
            pClick->m_fEmissionCenter = pClick->m_fEmissionBandwidth = pClick->m_fEmissionParam3 = -1.0f;
        } else {
            // The key is tried with "nm" first and then without. If neither exists, the band
            // fields are left untouched and the assembly goes on, whereas a missing excitation
            // description ends it.
            QString strDescription;
            bool bFound = pInfo->getValue(kCamera, QStringLiteral("Spectral Imaging Filter ") + strEm + QStringLiteral("nm"), &strDescription) == 0;
            if (!bFound)
                bFound = pInfo->getValue(kCamera, QStringLiteral("Spectral Imaging Filter ") + strEm, &strDescription) == 0;
            // Read whenever the description was found (the values of the band are needed by the
            // optics whatever other descriptions the camera carries).
            if (bFound) {
                float afValues[3] = {0.0f, 0.0f, 0.0f};
                if (QTOMRules::readThreeValues(strDescription, afValues)) {
                    pClick->m_fEmissionCenter = afValues[0];
                    pClick->m_fEmissionBandwidth = afValues[1];
                    pClick->m_fEmissionParam3 = afValues[2];
                }
            }
        }
        // The scale is stored per emission filter, so among images with the same filter the last
        // one sets it.
        const double dPower = pDataset->getPowerThroughND2();
        oInput.m_mapImageScale.insert(strEm, float(dPower));
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // power.
        if (!(dPower > 0.0)) {
            logError(cameraKeyError(QStringLiteral("Spectral Imaging Filter ") + strEm));
            return false;
        }
        const QString& strEx = d.m_strExcitation;
        // Neither an open nor a blocked excitation has a band, so both get the -1 marks.
        if (strEx.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 || strEx.compare(QLatin1String("Block"), Qt::CaseInsensitive) == 0) {
            pClick->m_fExcitationCenter = pClick->m_fExcitationBandwidth = pClick->m_fExcitationParam3 = -1.0f;
        } else {
            QString strDescription;
            if (pInfo->getValue(kCamera, QStringLiteral("Spectral Imaging Excitation ") + strEx, &strDescription) != 0
                && pInfo->getValue(kCamera, QStringLiteral("Spectral Imaging Excitation ") + strEx + QStringLiteral("nm"), &strDescription) != 0) {
                logError(cameraKeyError(QStringLiteral("Spectral Imaging Excitation ") + strEx));
                return false;
            }
            // The result of the reading is not checked here; the array starts at zero so that the
            // fields never receive undefined values.
            float afValues[3] = {0.0f, 0.0f, 0.0f};
            QTOMRules::readThreeValues(strDescription, afValues);
            pClick->m_fExcitationCenter = afValues[0];
            pClick->m_fExcitationBandwidth = afValues[1];
            pClick->m_fExcitationParam3 = afValues[2];
        }
        QString strFNumber;
        if (pInfo->getValue(kLumin, QStringLiteral("f Number"), &strFNumber) != 0) {
            logError(QStringLiteral("Unable to read luminescent image 'f Number'."));
            return false;
        }
        QString strKey;
        // The key combines this click's own f number with the field of view of the reference
        // click, so the calibration factor presumes that the selected images share that field of
        // view.
        HX_getIntensityCalibrationKeyFromFNumAndFOV(strFNumber, fFov, strKey);
        if (pInfo->getValue(kCamera, strKey, &pClick->m_fCalibration) != 0) {
            logError(cameraKeyError(strKey));
            return false;
        }
        if (pInfo->getValue(kLumin, QStringLiteral("Luminescent Exposure (Seconds)"), &pClick->m_fExposure) != 0) {
            logError(QStringLiteral("Unable to read luminescent image 'Luminescent Exposure (Seconds)'"));
            return false;
        }
        // View angles.
        float fAngle = 0.0f;
        // The camera's angle counts only if the side view mirror was enabled for this click and no
        // mirror file was read.
        const bool bHasAngle = pInfo->getValue(kCamera, QStringLiteral("Mirror angle"), &fAngle) == 0;
        QString strMirror;
        pInfo->getValue(kLumin, QStringLiteral("Side View Mirror Enabled"), &strMirror);
        // A click with side views is filed under three angles, and mapPhotonDensity later takes it
        // up once for each. The angle is cut to a whole number toward zero, which keeps the pair
        // symmetric: 28.7 gives 28 and -28, next to the direct view at 0.
        if (m_bMirrorFromFile) {
            oSeq.m_mapViews.insert(int(fMirrorAngle), c);
            oSeq.m_mapViews.insert(int(-fMirrorAngle), c);
        } else if (bHasAngle && strMirror.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
            oSeq.m_mapViews.insert(int(fAngle), c);
            oSeq.m_mapViews.insert(int(-fAngle), c);
        }
        oSeq.m_mapViews.insert(0, c);
        if (!bImage)
            continue;

        // From here on the image is multiplied by cuts and masks, which is done in floats.
        pImage->ChangeType(HXS_DT_FLOAT);
        if (bCounts) {
            pCounts->ChangeType(HXS_DT_FLOAT);
            pTransmission->ChangeType(HXS_DT_FLOAT);
        }
        // The preview's median filter. In efficiency the dataset filters while it calibrates, as the
        // preview showed the image: the size is set for one calibration and put back to 0; in the
        // other units the copy is filtered.
        const int nMedian = m_oDataPreviewParams.m_hashParams.value(c, 0);
        if (nMedian > 0 && eUnit == 3) {
            pDataset->setNTFMedianFilterSize(nMedian);
            const int nStatus = pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(3), pImage.get(), QStringLiteral("QTOM"));
            pDataset->setNTFMedianFilterSize(0);
            if (nStatus != 0) {
                logError(QStringLiteral("Unable to apply median filter on NTF image."));
                return false;
            }
            // The new calibration has replaced the prepared image, so size, binning factor and
            // pixel type have to be set once more.
            if (!resampleTo(*pImage, W, H)) {
                logError(QStringLiteral("Unable to do reonstruction - re-sampling error."));
                return false;
            }
            pImage->setBinningFactor(fMinBinning);
            pImage->ChangeType(HXS_DT_FLOAT);
        } else if (nMedian > 0 && pImage->medianFilter(nMedian) != 0) {
            logError(QStringLiteral("Unable to apply median filter on NTF image."));
            return false;
        }
        // Low-signal cut at the faintest radiance of the chosen range.
        if (eUnit == 3) {
            // Peak and range are radiance values and cannot be compared with an efficiency. The
            // cut is therefore made on a radiance image of the same click, and its thresholded
            // pixels multiply the efficiency. If that image cannot be had at the right size, the
            // cut is left out without an error.
            CILImage oRadiance;
            if (pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(1), &oRadiance, QStringLiteral("QTOM")) == 0
                && resampleTo(oRadiance, W, H)) {
                oRadiance.ChangeType(HXS_DT_FLOAT);
                oRadiance.Threshold(d.m_fDynamicRange != 0.0f ? d.m_fPeak / d.m_fDynamicRange : 0.0f);
                *pImage *= oRadiance;
            }
        } else {
            // Peak times inverse range is the same limit as in the branch above: 1,000,000 × 0.005
            // = 5,000. The result goes to a separate image so that the measured values survive and
            // can be multiplied by it.
            CILImage oCut;
            pImage->Threshold(pClick->m_fInvDynamicRange * d.m_fPeak, oCut);
            *pImage *= oCut;
        }
        // Subject mask from the photograph.
        if (CILImage* pPhoto = pDataset->getCoreImage(static_cast<tag_eimagetype>(0))) {
            // The threshold works on a copy (the automatic threshold changes the copy's pixel
            // type); the range is read once, before.
            CILImage oPhoto(*pPhoto);
            float fLevel = 1.0f;
            const double dMin = oPhoto.Min(), dMax = oPhoto.Max();
            // A photograph of uniform brightness has no range to divide into bins and no outline
            // to find, so the image then stays without a subject mask.
            if (dMax > dMin) {
                std::vector<double> bins(256, 0.0);
                const double dTotal = double(oPhoto.getWidth()) * double(oPhoto.getHeight());
                photographHistogram(oPhoto, dMin, dMax, bins);
                double dSum = 0.0;
                int nBin = 255;
                // Finds the bin at which 99.9 % of the pixels are reached, so that a few very
                // bright ones do not set the level. Of 1,000,000 pixels the running sum has to
                // reach 999,000; if it never does, the last bin stands.
                for (int b = 0; b < 256; ++b) {
                    dSum += bins[size_t(b)];
                    if (dSum >= 0.999 * dTotal) {
                        nBin = b;
                        break;
                    }
                }
                // At least bin 1 is used because the level is a divisor below. Bin 64 gives 0.25;
                // bin 0 is raised to 1/256.
                fLevel = std::max(1, nBin) / 256.0f;
                const float fOtsu = CSLComposite::AutomaticThresholdOtsu(&oPhoto);
                const float fMax = float(dMax), fMin = float(dMin);
                // Traced with a minimum of 100, a maximum of 1000, level 0.25 and an Otsu value of
                // 10: (250 - 100) / 100 = 1.5, times 10 / 0.25 = 40 makes 60, and adding the
                // minimum gives 160.
                const float fThreshold = ((fMax * fLevel - fMin) / 100.0f) * (fOtsu / fLevel) + fMin;
                CILImage oMask;
                if (oPhoto.Threshold(fThreshold, oMask)) {
                    // Eroding first removes small specks outside the subject, and dilating then
                    // gives the remaining shape its extent back; in the reverse order the specks
                    // would survive. Holes are closed last, once the outline is settled.
                    oMask.Erode(3, 3);
                    oMask.Dilate(3, 3);
                    CSLComposite::closeHolesInBinaryImage(oMask);
                    oMask.ChangeType(HXS_DT_FLOAT);
                    // The sizes are compared as well because resampleTo also succeeds without
                    // doing anything when there is no reference size. A mask that does not fit is
                    // not applied.
                    if (resampleTo(oMask, W, H) && oMask.getWidth() == pImage->getWidth() && oMask.getHeight() == pImage->getHeight())
                        *pImage *= oMask;
                }
            }
        }
        // The data preview's mask.
        if (pDrawnOnes)
            *pImage *= *pDrawnOnes;
        // Flipped only after the masks, which have the orientation of the unflipped image. The
        // count images are flipped too so that their pixels still match; they receive neither the
        // median filter nor the cuts and masks.
        pImage->Flip();
        if (bCounts) {
            pCounts->Flip();
            pTransmission->Flip();
        }
        // Ownership passes to the click record here; up to this point an early return frees the
        // image by itself.
        pClick->m_pImage = pImage.release();
        if (bCounts) {
            pClick->m_pOwnedImage = pCounts.release();
            // The record owns one further image only; the transmission counts are kept with the
            // analysis until the next assembly.
            pClick->m_pTransmissionImage = pTransmission.get();
            // The address stored in the click stays valid: moving the pointer into the list hands
            // over ownership but does not relocate the image, not even when the list grows.
            m_vTransmissionImages.push_back(std::move(pTransmission));
            pClick->m_pNormalizedImage = nullptr;
        }
    }
    // Both readers come last because they are given the sequence record with the filter bands the
    // loop has filled in. A nonzero status from either one fails the assembly.
    if (GetReconInputFromData::readOpticalProperties(strTissue, oInput, oSeq) != 0)
        return false;
    return GetReconInputFromData::readSpectrumAmplitudes(strSpectrum, oInput, oSeq) == 0;
}

bool CQTOMAnalysis::solverAppliesWeights(const QObject* pSolver)
{
    // Only a solver whose property exists and is false switches the weights off. A null solver, or
    // one without the property, yields an invalid QVariant and counts as applying them.
    const QVariant oFlag = pSolver ? pSolver->property("weightApplied") : QVariant();
    return !oFlag.isValid() || oFlag.toBool();
}
