/*
 * Carries a luminescence reconstruction from a loaded image sequence to scaled photon densities.
 * loadSequence fills m_mapImages, keyed by emission filter, with a dynamic range and a peak for
 * each image. runReconstruction checks the inputs and lets loadWavelengths turn the selected
 * entries into solver input; runOnMesh then maps densities onto the surface, may replace them with
 * original ones, runs the solver and scales the results. The solver m_p3DRecon holds the input and
 * the density vectors these steps share, so their order matters. Stop requests are polled between
 * the steps, and a failed or stopped run returns false.
 */
#include "CBTOMAnalysis.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hxformats/util/PLPaths.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hximage/CILImage.h"

#include "rules/LumPaletteRules.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

bool isOpen(const QString& strFilter)
{
    return strFilter.toLower() == QLatin1String("open");
}

// Tries the sections in order of preference and takes the first that has the field; the structure
// and reference images are asked only outside CT. The value may be used only when the result is
// true.
bool readFieldOfView(CHXSDataset* pDataset, bool bCT, float& fFov)
{
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    QStringList lstSections{QStringLiteral("luminescent image")};
    if (!bCT)
        lstSections << QStringLiteral("structure image") << QStringLiteral("reference image");
    lstSections << QStringLiteral("photographic image");
    for (const QString& strSection : lstSections)
        if (pRecord->getValue(strSection, QStringLiteral("Field of View"), &fFov) == HXS_NO_PROBLEM)
            return true;
    return false;
}

} // namespace

CBTOMAnalysis::CBTOMAnalysis() = default;

CBTOMAnalysis::~CBTOMAnalysis()
{
    // The run reads this analysis: it ends before the analysis goes.
    if (isRunning()) {
        // The request goes out before the wait, so that a run polling for it can end early instead
        // of being waited out in full.
        requestStop();
        hxtoolkit::finishWorker(*this, QStringLiteral("BTOM reconstruction"));
    }
}

// ---- The image map --------------------------------------------------------------------------

bool CBTOMAnalysis::loadSequence(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return false;
    const QList<CHXSDataset*> lstDatasets = pSequence->getDatasets();
    const bool bCT = pSequence->isCTSequence(false);
    CHXSDataset* pReference = nullptr;
    // A CT sequence takes its first dataset as the reference, any other its first SLA dataset. The
    // reference supplies the field of view that decides which images are admitted.
    if (bCT) {
        pReference = lstDatasets.isEmpty() ? nullptr : lstDatasets.first();
    } else {
        for (CHXSDataset* pDataset : lstDatasets)
            if (pDataset && pDataset->isSLADataset()) {
                pReference = pDataset;
                break;
            }
    }
    if (!pReference)
        return false;
    float fReference = 0.0f;
    if (!readFieldOfView(pReference, bCT, fReference)) {
        logError(QStringLiteral("Unable to read image 'Field of View'"));
        return false;
    }
    // The old map is dropped only once the reference field of view is known, so a sequence refused
    // before this point leaves the earlier images in place.
    m_mapImages.clear();
    for (CHXSDataset* pDataset : lstDatasets) {
        if (!pDataset)
            continue;
        QString strFilter = pDataset->getEmissionFilter();
        // An image without a filter name counts as "Open" if it is an SLA or CT image; any other
        // unnamed image is left out.
        if (strFilter.isEmpty() && (pDataset->isSLADataset() || bCT))
            strFilter = QStringLiteral("Open");
        if (strFilter.isEmpty())
            continue;
        float fFov = 0.0f;
        if (!readFieldOfView(pDataset, bCT, fFov)) {
            logError(QStringLiteral("Unable to read image 'Field of View'"));
            return false;
        }
        // The comparison is exact: an image recorded at 12.5 does not join a reference at 12.6.
        // Later code relies on this when it takes the geometry from a single entry for all images.
        if (fFov != fReference)
            continue;
        BTOMImageEntry oEntry;
        if (isOpen(strFilter)) {
            // An open SLA image gets the neutral values 1 and 1; another open image keeps the
            // defaults of BTOMImageEntry, and only filtered images have their range computed.
            if (pDataset->isSLADataset()) {
                oEntry.dynamicRange = 1.0f;
                oEntry.peakRadiance = 1.0f;
            }
        } else {
            float fPeak = 0.0f;
            oEntry.dynamicRange = computeDynamicRange(pDataset, fPeak);
            oEntry.peakRadiance = fPeak;
        }
        oEntry.filter = strFilter;
        oEntry.dataset = pDataset;
        // The filter is the key, so of two images with the same filter the later one replaces the
        // earlier. QMap also sorts by key, which fixes the order seen by each loop over the map.
        m_mapImages.insert(strFilter, oEntry);
    }
    if (m_mapImages.isEmpty())
        return false;
    if (m_p3DRecon)
        m_p3DRecon->setSideViewsEnabled(pSequence->isSideViewMirrorEnabled());
    return true;
}

float CBTOMAnalysis::computeDynamicRange(CHXSDataset* pDataset, float& fPeak)
{
    // An unusable image yields 0, and fPeak is then left as the caller set it. The callers that
    // divide by the range test for this 0 first.
    if (!pDataset || !pDataset->getImage(static_cast<tag_eimagetype>(17)))
        return 0.0f;
    CILImage oImage;
    if (pDataset->getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("BTOM")) != 0)
        return 0.0f;
    double dMin = 0.0, dMax = 0.0;
    const double dScale = HX_CalibrateIntensityWithFilterTrans(static_cast<tag_eimagetype>(1), pDataset,
                                                               PLConstants::strIntensityCalibrationValues[0],
                                                               PLConstants::strIntensityCalibrationValues[1]);
    HX_LuminImageMinMax(&oImage, &dMin, &dMax, PLConstants::strIntensityCalibrationValues[1], dScale, 65000.0, 25000);
    // This plain ratio is returned only when the luminescent section is absent; otherwise the
    // calibrated computation below replaces it. A minimum of 0 gives 0 instead of a division by
    // zero.
    float fResult = dMin != 0.0 ? static_cast<float>(dMax / dMin) : 0.0f;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    CPLSection* pLum = (*pRecord)[QStringLiteral("luminescent image")];
    if (!pLum) {
        // Without the section the peak is the image's own maximum.
        fPeak = static_cast<float>(oImage.Max());
        return fResult;
    }
    CPLSection* pCam = (*pRecord)[QStringLiteral("Camera System Info")];
    if (!pCam) {
        logError(QStringLiteral("No camera info section found in click:%1").arg(pDataset->getClickNumber()));
        return 0.0f;
    }
    QString strFNumber;
    float fFov = 0.0f, fCalibration = 0.0f, fBinning = 0.0f, fExposure = 0.0f;
    QString strKey;
    if (pLum->getValue(QStringLiteral("f Number"), &strFNumber) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read luminescent image 'f Number'"));
        return 0.0f;
    }
    if (pLum->getValue(QStringLiteral("Field of View"), &fFov) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read luminescent image 'Field of View'"));
        return 0.0f;
    }
    // The calibration has no fixed field name: the key is built from the f number and the field of
    // view, so both must be read before the camera section can be asked.
    HX_getIntensityCalibrationKeyFromFNumAndFOV(strFNumber, fFov, strKey);
    if (pCam->getValue(strKey, &fCalibration) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read 'Camera Calibration' from camera information section."));
        return 0.0f;
    }
    if (pLum->getValue(QStringLiteral("Binning Factor"), &fBinning) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read luminescent image 'Binning Factor'."));
        return 0.0f;
    }
    if (pLum->getValue(QStringLiteral("Luminescent Exposure (Seconds)"), &fExposure) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read luminescent image 'Exposure Time'"));
        return 0.0f;
    }
    fResult = CAnalysis2DBase::computeDynamicRange(oImage, static_cast<float>(HX_getFilterTransmission(pDataset)),
                                                   fCalibration, fExposure, fBinning, 6.0f, fPeak);
    // A range of at least 1 keeps the cutoff, peak divided by range, from rising above the peak: a
    // computed 0.4 becomes 1 and the cutoff equals the peak.
    return std::max(1.0f, fResult);
}

bool CBTOMAnalysis::setDynamicRange(float fValue, const QString& strFilter)
{
    auto it = m_mapImages.find(strFilter);
    if (it == m_mapImages.end())
        return false;
    it->dynamicRange = fValue;
    return true;
}

float CBTOMAnalysis::getDynamicRange(const QString& strFilter) const
{
    // value() returns a default entry for an unknown filter and adds nothing to the map.
    return m_mapImages.value(strFilter).dynamicRange;
}

int CBTOMAnalysis::getSelectedWaveFilterNames(QStringList& lstNames) const
{
    // Loaded results bring their own names, which take precedence over the image map until a new
    // run succeeds. Otherwise the names come in key order, without the open image.
    if (m_bResultsLoaded) {
        lstNames = m_strWaveFilterNames;
    } else {
        lstNames.clear();
        for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend(); ++it)
            if (it->selected && it.key() != QLatin1String("Open"))
                lstNames << it.key();
    }
    return lstNames.size();
}

void CBTOMAnalysis::getSelectedClickNumbers(QStringList& lstClicks)
{
    if (m_bResultsLoaded) {
        lstClicks = m_strClickNumbers;
        return;
    }
    lstClicks.clear();
    // Same walk and same conditions as for the filter names, so positions agree between the two
    // lists; the extra test only guards against an entry without a dataset, which loadSequence
    // does not create.
    for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend(); ++it)
        if (it->selected && it.key() != QLatin1String("Open") && it->dataset)
            lstClicks << it->dataset->getClickNumber();
}

void CBTOMAnalysis::getSelectedDynamicRanges(QList<float>& lstRanges) const
{
    lstRanges.clear();
    // This list comes from the map even while loaded results are shown. Entry i belongs to name i
    // of getSelectedWaveFilterNames only when that method reads the map too.
    for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend(); ++it)
        if (it->selected && it.key() != QLatin1String("Open"))
            lstRanges << it->dynamicRange;
}

void CBTOMAnalysis::getSelectedMinRadiance(QList<float>& lstRadiances) const
{
    lstRadiances.clear();
    // The lowest radiance kept is the peak divided by the range: a peak of 2000000 with a range of
    // 40 gives 50000. loadWavelengths cuts the image at the same value. A range of 0 gives 0.
    for (auto it = m_mapImages.cbegin(); it != m_mapImages.cend(); ++it)
        if (it->selected && it.key() != QLatin1String("Open"))
            lstRadiances << (it->dynamicRange != 0.0f ? it->peakRadiance / it->dynamicRange : 0.0f);
}

void CBTOMAnalysis::setDisplayedResultData(const QString& strName, const QStringList& lstKeys,
                                           const QStringList& lstValues)
{
    // The two lists are parallel, key i naming value i, and must be stored together under one
    // name. A second call with the same name replaces both.
    m_hashResultKeys.insert(strName, lstKeys);
    m_hashResultValues.insert(strName, lstValues);
}

void CBTOMAnalysis::getDisplayedResultData(const QString& strName, QStringList& lstKeys, QStringList& lstValues) const
{
    // An unknown name leaves the caller's lists untouched, so they should be empty beforehand if
    // that case matters.
    if (!m_hashResultKeys.contains(strName))
        return;
    lstKeys = m_hashResultKeys.value(strName);
    lstValues = m_hashResultValues.value(strName);
}

bool CBTOMAnalysis::loadData(C3DMesh* pMesh, QMap<int, _SFMatrix>* pMatrices, QString strTissue, QString strSource)
{
    // Empty names are refused here, before the base class receives the mesh and matrices.
    if (strTissue.isEmpty()) {
        logError(QStringLiteral("Invalid tissue property database name."));
        return false;
    }
    if (strSource.isEmpty()) {
        logError(QStringLiteral("Invalid source spectrum database name."));
        return false;
    }
    return CAnalysis3DBase::loadData(pMesh, pMatrices, strTissue, strSource);
}

// ---- The reconstruction input ---------------------------------------------------------------

bool CBTOMAnalysis::loadWavelengths(Recon3DInfo& oInput, SelectedSeqInfo& oSeq, QMap<int, _SFMatrix>& mapRegistration,
                                    const QString& strTissue, const QString& strSpectrum)
{
    oSeq.m_bMedianFilter = isMedianFilterOn();
    if (m_mapImages.isEmpty()) {
        logError(QStringLiteral("Invalid wavelength and image data - unable to load data."));
        return false;
    }
    oSeq.clear();
    oInput.m_mapWavelengths.clear();

    // Both passes use this one test, so the second finds a record made by the first for each image
    // it prepares.
    auto eligible = [](const BTOMImageEntry& e) { return e.selected && !isOpen(e.filter) && e.dataset; };

    // First pass: a record per image, the common size of the smallest binning.
    float fMinBinning = FLT_MAX;
    long nWidth = 0, nHeight = 0;
    int nEligible = 0;
    for (const BTOMImageEntry& e : m_mapImages) {
        if (!eligible(e))
            continue;
        ++nEligible;
        const QString strClick = e.dataset->getClickNumber();
        // value() gives null for a new click, and deleting null does nothing. If two entries share
        // a click number, the earlier record is freed here and one remains.
        delete oSeq.m_mapClicks.value(strClick);
        oSeq.m_mapClicks.insert(strClick, new DataClickInfo);
        // Only multi-view datasets need the registration entry with key 0; single-view images pass
        // without it.
        if (!mapRegistration.contains(0) && e.dataset->isMultiViewDataset()) {
            logError(QStringLiteral("Registration matrices are not available to do multi-view BTOM reconstruction."));
            return false;
        }
        CPLSection* pLum = (*e.dataset->getClickInfo())[QStringLiteral("luminescent image")];
        int nBinning = 0;
        // Only a binning strictly below the smallest so far adds its size. With binnings 8, 4 and
        // 4, the first two images contribute and the third does not; the larger width and height
        // win, so the common grid is that of the finest image where finer binning means more
        // pixels.
        if (pLum && pLum->getValue(QStringLiteral("Binning Factor"), &nBinning) == HXS_NO_PROBLEM
            && float(nBinning) < fMinBinning) {
            if (CILImage* pCore = e.dataset->getCoreImage(static_cast<tag_eimagetype>(1))) {
                nWidth = std::max(nWidth, pCore->getWidth());
                nHeight = std::max(nHeight, pCore->getHeight());
            }
            fMinBinning = float(nBinning);
        }
    }
    if (nEligible == 0) {
        logError(QStringLiteral("Unable to do reconstruction as there are no images selected."));
        return false;
    }
    if (fMinBinning == FLT_MAX) {
        // Without a readable binning the images cannot be brought to one grid.
        logError(QStringLiteral("Unable to do reconstruction - the binning of the selected luminescent images cannot be read."));
        return false;
    }
    oSeq.m_nMinBinning = static_cast<int>(fMinBinning);

    // Geometry from the first entry of the map.
    float fFov = 0.0f;
    float fMirrorAngle = 0.0f;
    bool bMirrorFile = false;
    // The emptiness check at the top makes first() valid. This is the entry with the lowest filter
    // name, whether selected or not; it can stand for the others because loadSequence admits one
    // field of view only.
    const BTOMImageEntry& oFirst = m_mapImages.first();
    CPLSection* pFirstLum = oFirst.dataset ? (*oFirst.dataset->getClickInfo())[QStringLiteral("luminescent image")] : nullptr;
    CPLSection* pFirstCam = oFirst.dataset ? (*oFirst.dataset->getClickInfo())[QStringLiteral("Camera System Info")] : nullptr;
    if (pFirstLum && pFirstCam) {
        QString strCCD, strSystem, strCameraInfo;
        if (pFirstCam->getValue(QStringLiteral("Camera CCD Type"), &strCCD) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read 'Camera CCD Type' from camera information section."));
            return false;
        }
        // These two reads are optional: a missing field is not treated as an error, unlike the CCD
        // type above.
        pFirstCam->getValue(QStringLiteral("System Configuration"), &strSystem);
        pFirstCam->getValue(QStringLiteral("Camera System Info"), &strCameraInfo);
        oSeq.m_nCCDPixels = static_cast<int>(getCCDPixels(strCCD, strSystem, strCameraInfo));
        if (pFirstLum->getValue(QStringLiteral("Field of View"), &fFov) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read luminescent image 'Field of View'"));
            return false;
        }
        const bool bCT = oFirst.dataset->isKaltraCTDataset();
        QByteArray oName;
        // The field of view's name becomes part of the field names, with separate wording for CT
        // and for structured light. Once a name is found, both distances are required; without a
        // name they are skipped and the run goes on.
        if (getFOVName(oFirst.dataset->getClickInfo(), fFov, oName)) {
            const QString strName = QString::fromLatin1(oName);
            const QString strShelf = (bCT ? QStringLiteral("Shelf Position %1 Projector Distance")
                                          : QStringLiteral("Shelf Position %1 Galvo Distance")).arg(strName);
            float fValue = 0.0f;
            if (pFirstCam->getValue(strShelf, &fValue) != HXS_NO_PROBLEM) {
                logError(QStringLiteral("Unable to read '") + strShelf + QStringLiteral("' from camera information section."));
                return false;
            }
            oSeq.m_fShelfDistance = fValue - 40.0f;
            const QString strBigL = (bCT ? QStringLiteral("Big L %1") : QStringLiteral("Structured Light Big L %1")).arg(strName);
            if (pFirstCam->getValue(strBigL, &fValue) != HXS_NO_PROBLEM) {
                logError(QStringLiteral("Unable to read '") + strBigL + QStringLiteral("' from camera information section."));
                return false;
            }
            oSeq.m_fBigL = fValue;
        }
        if (pFirstLum->getValue(QStringLiteral("Subject size"), &oSeq.m_fSubjectSize) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read 'Subject size' from camera information section."));
            return false;
        }
        oSeq.m_bCTDataset = bCT;
        if (bCT) {
            double dHeight = 0.0;
            // The platform height is turned into an offset by dividing by -10: a subject size of
            // 1.5 and a height of 7 give 1.5 - 0.7 = 0.8. A click without the field uses the same
            // -0.7.
            oSeq.m_fSubjectSize += pFirstCam->getValue(QStringLiteral("CT Platform Height"), &dHeight) == HXS_NO_PROBLEM
                ? float(dHeight / -10.0) : -0.7f;
        }
        // The two receivers use different scales: a recorded 12.5 is stored as 125 in oSeq and as
        // 12.5 in oInput.
        oSeq.m_fFieldOfView = fFov * 10.0f;
        oInput.m_dFieldOfView = fFov;
        pFirstCam->getValue(QStringLiteral("Mirror x-offset"), &oSeq.m_fMirrorXOffset);
        pFirstCam->getValue(QStringLiteral("Stage offset"), &oSeq.m_fStageOffset);
        CHXSSequenceDataset* pSequence = getSequenceDataset();
        if (pSequence) {
            // The name is appended directly, so the path has to end with its own separator.
            QString strFile = pSequence->getSequenceInfoPath() + QStringLiteral("MirrorParams.txt");
            QHash<QString, QString> hashValues;
            // Values in this file override those just read from the click, field by field; an
            // offset the file does not name keeps the click's value. The angle is kept apart,
            // because each click may have one of its own.
            if (readParameterFromFile(strFile, hashValues)) {
                bMirrorFile = true;
                if (hashValues.contains(QStringLiteral("Mirror x-offset")))
                    oSeq.m_fMirrorXOffset = hashValues.value(QStringLiteral("Mirror x-offset")).toFloat();
                if (hashValues.contains(QStringLiteral("Stage offset")))
                    oSeq.m_fStageOffset = hashValues.value(QStringLiteral("Stage offset")).toFloat();
                if (hashValues.contains(QStringLiteral("Mirror angle")))
                    fMirrorAngle = hashValues.value(QStringLiteral("Mirror angle")).toFloat();
            }
        }
    }

    // Second pass: the prepared images, each a while of calibration and filtering; a stop
    // request ends the pass before the next one.
    for (const BTOMImageEntry& e : m_mapImages) {
        if (!eligible(e))
            continue;
        // A stop returns false without a log entry, since it is a request and not an error.
        if (stopSeen(m_p3DRecon))
            return false;
        const QString strClick = e.dataset->getClickNumber();
        DataClickInfo* pRecord = oSeq.m_mapClicks.value(strClick);
        CPLClickInfo* pClick = e.dataset->getClickInfo();
        CPLSection* pLum = (*pClick)[QStringLiteral("luminescent image")];
        CPLSection* pCam = (*pClick)[QStringLiteral("Camera System Info")];
        if (!pRecord || !pLum || !pCam)
            continue;
        // The unique_ptr frees the image on each early return below, until release() hands it to
        // the record. The nothrow form is what makes the null test meaningful.
        std::unique_ptr<CILImage> pImage(new (std::nothrow) CILImage);
        if (!pImage) {
            logError(QStringLiteral("Unable to do reonstruction - cannot allocate memory for images"));
            return false;
        }
        if (e.dataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(oSeq.m_iUnit), pImage.get(),
                                               QStringLiteral("BTOM")) != 0) {
            logError(QStringLiteral("Unable to calibrate the luminescent image of click ") + strClick + QLatin1Char('.'));
            return false;
        }
        int nStatus = 0;
        // One smaller side is enough to choose upsampling; downsampling is considered only when
        // neither side is smaller. An image of 240 x 240 is raised to a common 480 x 480, and one
        // already at that size is left alone.
        if (pImage->getWidth() < nWidth || pImage->getHeight() < nHeight)
            nStatus = pImage->upSample(int(nWidth), int(nHeight), static_cast<IL_RESAMPLEMODES>(4));
        else if (pImage->getWidth() > nWidth || pImage->getHeight() > nHeight)
            nStatus = pImage->downSample(int(nWidth), int(nHeight), static_cast<IL_RESAMPLEMODES>(4));
        pImage->setBinningFactor(fMinBinning);
        // The size is checked again as well as the status, because all images must share one pixel
        // grid from here on.
        if (nStatus != 0 || pImage->getWidth() != nWidth || pImage->getHeight() != nHeight) {
            logError(QStringLiteral("Unable to do reonstruction - selected luminescent images are of mixed binning."));
            return false;
        }
        // Stored as a fraction of the peak: a range of 40 becomes 0.025. The cutoff below and the
        // original-density step in runOnMesh multiply it by a peak. A range of 0 gives 0, which
        // avoids the division.
        pRecord->m_fInvDynamicRange = e.dynamicRange != 0.0f ? 1.0f / e.dynamicRange : 0.0f;
        pRecord->m_strEmissionFilter = e.dataset->getEmissionFilter();
        const QString strFilter = pRecord->m_strEmissionFilter;
        if (!isOpen(strFilter)) {
            QString strBand;
            // The second name is tried only if the first fails: for a filter "620" the field
            // ending in "620" comes first, then the one ending in "620nm". Only when both are
            // missing does the run stop.
            if (pCam->getValue(QStringLiteral("Spectral Imaging Filter ") + strFilter, &strBand) != HXS_NO_PROBLEM
                && pCam->getValue(QStringLiteral("Spectral Imaging Filter ") + strFilter + QStringLiteral("nm"), &strBand)
                    != HXS_NO_PROBLEM) {
                logError(QStringLiteral("Unable to read 'Spectral Imaging Filter ") + strFilter
                         + QStringLiteral("' from camera information section."));
                return false;
            }
            // The array starts with the record's present values because the parser works on it in
            // place; the results are then copied back in the same order.
            float afBand[3] = {pRecord->m_fEmissionCenter, pRecord->m_fEmissionBandwidth, pRecord->m_fEmissionParam3};
            LumPalette::parseFilterBand(strBand, afBand);
            pRecord->m_fEmissionCenter = afBand[0];
            pRecord->m_fEmissionBandwidth = afBand[1];
            pRecord->m_fEmissionParam3 = afBand[2];
        } else {
            pRecord->m_fEmissionCenter = pRecord->m_fEmissionBandwidth = pRecord->m_fEmissionParam3 = -1.0f;
        }
        QString strFNumber, strKey;
        if (pLum->getValue(QStringLiteral("f Number"), &strFNumber) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read luminescent image 'f Number'."));
            return false;
        }
        HX_getIntensityCalibrationKeyFromFNumAndFOV(strFNumber, fFov, strKey);
        if (pCam->getValue(strKey, &pRecord->m_fCalibration) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read '") + strKey + QStringLiteral("' from camera information section."));
            return false;
        }
        if (pLum->getValue(QStringLiteral("Luminescent Exposure (Seconds)"), &pRecord->m_fExposure) != HXS_NO_PROBLEM) {
            logError(QStringLiteral("Unable to read luminescent image 'Luminescent Exposure (Seconds)'"));
            return false;
        }
        float fRecordAngle = 0.0f;
        // A missing angle is no error here; the flag travels with the value so that clickViewKeys
        // can tell an absent angle from a real 0.
        const bool bRecordAngle = pCam->getValue(QStringLiteral("Mirror angle"), &fRecordAngle) == HXS_NO_PROBLEM;
        const bool bSide = (*pLum)[QStringLiteral("Side View Mirror Enabled")].compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        // One click can serve several views. The check for the pair matters because a multi-map
        // would otherwise store the same click twice under one view.
        for (int nKey : LumPalette::clickViewKeys(bMirrorFile, fMirrorAngle, bRecordAngle, fRecordAngle, bSide))
            if (!oSeq.m_mapViews.contains(nKey, strClick))
                oSeq.m_mapViews.insert(nKey, strClick);
        // The filter size is looked up by click number, and a click without an entry gets 0,
        // meaning no filtering. Filtering precedes the cutoff, so that the threshold judges the
        // smoothed pixels.
        const int nMedian = m_oDataPreviewParams.m_hashParams.value(strClick, 0);
        if (nMedian > 0)
            pImage->medianFilter(nMedian);
        CILImage oMask;
        // The cutoff is the peak times the inverse range, for example 2000000 x 0.025 = 50000.
        // Multiplying by the mask clears the pixels it rejects and keeps the values of the others.
        if (pImage->Threshold(pRecord->m_fInvDynamicRange * e.peakRadiance, oMask))
            *pImage *= oMask;
        auto itMask = m_oDataPreviewParams.m_hashImages.find(0);
        if (itMask != m_oDataPreviewParams.m_hashImages.end()) {
            // This is a reference, so the resized mask stays in the preview parameters and the
            // following images find it already at the common size. The type is changed around the
            // resampling and set again afterwards.
            CILImage& oUser = itMask.value();
            if (oUser.getWidth() != nWidth || oUser.getHeight() != nHeight) {
                oUser.ChangeType(static_cast<HXSDataTypes>(4));
                if (oUser.getWidth() < nWidth || oUser.getHeight() < nHeight)
                    oUser.upSample(int(nWidth), int(nHeight), static_cast<IL_RESAMPLEMODES>(4));
                else
                    oUser.downSample(int(nWidth), int(nHeight), static_cast<IL_RESAMPLEMODES>(4));
                oUser.ChangeType(static_cast<HXSDataTypes>(1));
            }
            // Pixels of the mask above 0 keep the image, the others clear it.
            CILImage oBinary;
            if (oUser.Threshold(0.0f, oBinary))
                *pImage *= oBinary;
        }
        // The flip comes last because the user mask is applied in the unflipped orientation;
        // flipping earlier would put the mask on the wrong rows or columns.
        pImage->Flip();
        // Any image the record already holds, as when two entries share a click, is freed before
        // the record takes over the new one.
        delete pRecord->m_pImage;
        pRecord->m_pImage = pImage.release();
    }
    // Catches a stop that arrived while the last image was being prepared, before the databases
    // are read.
    if (stopSeen(m_p3DRecon))
        return false;
    // Both readers come after the second pass because they receive oSeq, whose records only then
    // hold their filters and emission bands.
    if (GetReconInputFromData::readOpticalProperties(strTissue, oInput, oSeq) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read the tissue optical properties '") + strTissue + QStringLiteral("'."));
        return false;
    }
    if (GetReconInputFromData::readSpectrumAmplitudes(strSpectrum, oInput, oSeq) != HXS_NO_PROBLEM) {
        logError(QStringLiteral("Unable to read the source spectrum '") + strSpectrum + QStringLiteral("'."));
        return false;
    }
    return true;
}

// ---- The run --------------------------------------------------------------------------------

bool CBTOMAnalysis::stopSeen(const ReconstructionBase* pSolver) const
{
    // Either side can ask for the stop, the analysis or its solver. A null solver is allowed and
    // leaves only the analysis's own flag.
    return isStopRequested() || (pSolver && pSolver->isStopRequested());
}

bool CBTOMAnalysis::hasEligibleImage() const
{
    // A quick test before any solver input is cleared. It does not look at the dataset;
    // loadWavelengths applies that stricter condition and does its own count.
    for (const BTOMImageEntry& e : m_mapImages)
        if (e.selected && !isOpen(e.filter))
            return true;
    return false;
}

void CBTOMAnalysis::doReconstruction()
{
    // The result is dropped here; m_bResultsComputed tells afterwards whether the run got to its
    // end.
    runReconstruction();
}

bool CBTOMAnalysis::runReconstruction()
{
    ReconstructionBase* pSolver = m_p3DRecon;
    if (!pSolver)
        return false;
    m_p3DReconGuard = pSolver;
    if (!m_p3DMesh) {
        logError(QStringLiteral("Invalid mesh data to do BTOM/QTOM reconstruction."));
        return false;
    }
    if (m_strTissueDatabase.isEmpty()) {
        logError(QStringLiteral("Invalid tissue property database name."));
        return false;
    }
    if (m_strSourceDatabase.isEmpty()) {
        logError(QStringLiteral("Invalid source spectrum database name."));
        return false;
    }
    if (!m_pRegMatrices) {
        logError(QStringLiteral("Invalid registration matrices."));
        return false;
    }
    if (!hasEligibleImage()) {
        logError(QStringLiteral("Unable to do reconstruction as there are no images selected."));
        return false;
    }
    // From here on, a run that fails or is stopped leaves this flag false; runOnMesh sets it as
    // its last step.
    m_bResultsComputed = false;
    // The order of the two tests matters: the reconstruction info is dereferenced for the call
    // only after it is known to exist.
    if (!pSolver->m_pReconInfo
        || !loadWavelengths(*pSolver->m_pReconInfo, pSolver->m_oSelectedSeqInfo, *m_pRegMatrices, m_strTissueDatabase,
                            m_strSourceDatabase))
        return false;
    // Solver code may throw a QString, whose text is logged as it stands; anything else gets a
    // general message. Both end as false, so no exception from runOnMesh passes beyond this
    // method.
    try {
        return runOnMesh(m_p3DMesh.data());
    } catch (const QString& strError) {
        logError(strError);
    } catch (...) {
        logError(QStringLiteral("BTOM reconstruction failed."));
    }
    return false;
}

PhotonDensitySetup CBTOMAnalysis::parsePhotonDensitySetup(const QString& strText)
{
    PhotonDensitySetup oSetup;
    for (const QString& strLine : strText.split(QLatin1Char('\n'))) {
        const QStringList lstParts = strLine.trimmed().split(QLatin1Char('='));
        // Only lines with exactly one equals sign count, so blank lines and free text are skipped.
        // "Angle = 30" sets the angle to 30. If a key appears twice, the later valid line wins.
        if (lstParts.size() != 2)
            continue;
        if (lstParts[0].contains(QLatin1String("Use_Original_Photon_Density"))) {
            bool bOk = false;
            const int nValue = lstParts[1].trimmed().toInt(&bOk, 10);
            // A value that is not a whole number above 0 turns the option off, whereas an
            // unreadable angle below keeps the angle found so far.
            oSetup.useOriginal = bOk && nValue > 0;
        } else if (lstParts[0].contains(QLatin1String("Angle"))) {
            bool bOk = false;
            const double dValue = lstParts[1].trimmed().toDouble(&bOk);
            if (bOk)
                oSetup.angle = dValue;
        }
    }
    return oSetup;
}

bool CBTOMAnalysis::runOnMesh(C3DMesh* pMesh)
{
    ReconstructionBase* pSolver = m_p3DRecon;
    if (!pSolver) {
        logError(QStringLiteral("Invalid photon density mapping data during BTOM reconstruction."));
        return false;
    }
    // The settings are taken over from the widget first, because the mapping and the solver below
    // work with them.
    if (!pSolver->setupGUIParamsters()) {
        logError(QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab."));
        return false;
    }
    // A stop request that came while the input was built, or during the mapping (which looks at
    // it between views), ends the run before the solver starts.
    if (stopSeen(pSolver))
        return false;
    postLogEntry(QStringLiteral("Computing measured photon density map..."), 16);
    pSolver->set3DMesh(pMesh);
    if (stopSeen(pSolver))
        return false;
    if (!pSolver->mapPhotonDensity()) {
        // Mapping also returns false when it is stopped, so the stop is checked before the failure
        // is logged as bad input.
        if (stopSeen(pSolver))
            return false;
        logError(QStringLiteral("Invalid photon density map output - please verify input data."));
        return false;
    }
    if (stopSeen(pSolver))
        return false;
    // A path set on the analysis wins over the default file. If the file cannot be opened, oSetup
    // keeps its defaults and the run continues.
    QString strSetup = m_strPhotonDensitySetupPath;
    if (strSetup.isEmpty())
        strSetup = QDir(getHXPath(HX_PHOTODENSITYMAP_PATH, false)).filePath(QStringLiteral("PhotonDensityMapSetup.txt"));
    PhotonDensitySetup oSetup;
    QFile oFile(strSetup);
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        oSetup = parsePhotonDensitySetup(QString::fromLatin1(oFile.readAll()));
    if (oSetup.useOriginal) {
        // The original maps are reached through the sequence window. Without it the run goes on
        // with the measured maps and logs a warning.
        C3DSGManager* pManager = m_pSeqWindow ? m_pSeqWindow->get3DSGManager() : nullptr;
        if (!pManager) {
            postLogEntry(QStringLiteral("Original photon density maps need the sequence window - measured maps kept."), 2);
        } else {
            // Every vertex starts as visible. For an angle other than 0, the solver updates this
            // list for three directions in radians: 30 degrees gives about 0.524, 0 and -0.524.
            std::vector<char> vecVisible(pSolver->m_pReconInfo->m_oMesh.points.size(), 1);
            if (oSetup.angle != 0.0) {
                const double a = oSetup.angle / 180.0 * M_PI;
                std::vector<double> vecAngles{a, 0.0, -a};
                pSolver->generateVerticeIndexByAnglelimitsofSimulation(vecAngles, vecVisible, 90.0);
            }
            // Maps are in wavelength-key order; each record finds its own map by its filter.
            const QStringList lstKeys = pSolver->m_pReconInfo->m_mapWavelengths.keys();
            for (const DataClickInfo* pRecord : pSolver->m_oSelectedSeqInfo.m_mapClicks) {
                if (!pRecord)
                    continue;
                const std::vector<float>* pOriginal = pManager->originalPhotonDensity(pRecord->m_strEmissionFilter);
                const int i = lstKeys.indexOf(pRecord->m_strEmissionFilter);
                // A record without an original map, or whose filter has no wavelength entry, keeps
                // its measured map. The index is tested before it is used on the vector.
                if (!pOriginal || i < 0 || i >= int(pSolver->m_vMeasuredPhotonDensity.size()))
                    continue;
                std::vector<float>& vecM = pSolver->m_vMeasuredPhotonDensity[size_t(i)];
                // The peak is taken before the loop because the loop overwrites the same map;
                // reading it later would let replaced values shift the cutoff.
                const float fPeak = vecM.empty() ? 0.0f : *std::max_element(vecM.begin(), vecM.end());
                const float t = pRecord->m_fInvDynamicRange;
                for (size_t k = 0; k < vecM.size(); ++k) {
                    const float o = k < pOriginal->size() ? (*pOriginal)[k] : 0.0f;
                    // With an angle, the original value is kept where the vertex is visible and
                    // the value exceeds the cutoff; at a peak of 2000000 and t = 0.025, 50000
                    // itself becomes 0. An angle of 360 waives the visibility test. With an angle
                    // of 0, the measured map acts as the mask instead: the original value goes
                    // wherever the measured one is above 0.
                    if (oSetup.angle != 0.0)
                        vecM[k] = ((oSetup.angle == 360.0 || (k < vecVisible.size() && vecVisible[k] == 1)) && o > fPeak * t) ? o : 0.0f;
                    else
                        vecM[k] = vecM[k] > 0.0f ? o : 0.0f;
                }
            }
        }
    }
    pSolver->set3DMesh(pMesh);
    // The solver receives its own measured vectors, so any replacement made above is what it
    // reconstructs from.
    if (pSolver->reconstruct(pSolver->m_vMeasuredPhotonDensity, m_pSeqWindow.data()) != HXS_NO_PROBLEM)
        return false;
    postLogEntry(QStringLiteral("Performing speed of light adjustments..."), 16);
    // Measured and simulated maps belong together image by image; if their numbers differ, the run
    // ends without being marked as computed.
    if (pSolver->m_vMeasuredPhotonDensity.size() != pSolver->m_vSimulatedPhotonDensity.size())
        return false;
    // One divisor, taken from the index of refraction, is applied to both sets, so the ratio of
    // measured to simulated stays the same. The division is done in place and must happen just
    // once per reconstruction.
    const float fG = speedOfLightDivisor(pSolver->m_pReconInfo->m_fIndexOfRefraction);
    for (auto* pSet : {&pSolver->m_vMeasuredPhotonDensity, &pSolver->m_vSimulatedPhotonDensity})
        for (std::vector<float>& vecMap : *pSet)
            for (float& v : vecMap)
                v /= fG;
    m_bResultsComputed = true;
    // Clearing this switches the filter names and click numbers from the loaded lists back to the
    // image map this run used.
    m_bResultsLoaded = false;
    return true;
}
