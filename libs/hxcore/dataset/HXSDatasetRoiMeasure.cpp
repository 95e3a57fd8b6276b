// Measuring a dataset's ROIs into the measurement manager's records: the acquisition record of a
// click, the field of view of an image, the value an ROI shows, and the still-image measurement
// with its background subtraction and mirror normalisation (also for the plots of a sequence).
#include "hxcore/dataset/HXSDataset.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDatasetRoiSupport_p.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIStatistics.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace hxdatasetroi;

namespace {

constexpr double kAcquisitionEpoch = 2082844800.0; // seconds from 1904 to 1970

// The measured image type of the acquisition record's attributes.
tag_eimagetype measuredRecordType(CHXSDataset* d)
{
    // Photographic and luminescent variants are folded onto the two base types because the
    // acquisition attributes are looked up under the type returned here. An overlay is resolved
    // through the type it is analysed as, and a negative answer falls back to luminescent.
    const tag_eimagetype a = d->getActiveImage();
    switch (a) {
    case HXS_IMAGE_WORKING_LUMINESCENT:
    case HXS_IMAGE_SATURATION_MAP:
        return HXS_IMAGE_LUMINESCENT;
    case HXS_IMAGE_HEIGHT_MAP:
    case HXS_IMAGE_PHOTO_MASK:
        return HXS_IMAGE_PHOTOGRAPHIC;
    case HXS_IMAGE_OVERLAY: {
        const int t = d->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
        if (t == HXS_IMAGE_WORKING_LUMINESCENT || t < 0)
            return HXS_IMAGE_LUMINESCENT;
        return static_cast<tag_eimagetype>(t);
    }
    default:
        return a;
    }
}

// A value of the record without the '#' comment that may follow it.
QString sectionText(CPLSection* pSection, const QString& strKey)
{
    QString s;
    if (pSection)
        pSection->getValue(strKey, &s);
    return s;
}

// A value of the record as stored, its '#' comment included: the user's own texts (display,
// series, experiment, label, comment) keep what the user wrote after a '#'.
QString sectionRawText(CPLSection* pSection, const QString& strKey)
{
    QString s;
    if (pSection)
        pSection->getRawValue(strKey, &s);
    return s;
}

double sectionNumber(CPLSection* pSection, const QString& strKey, double dDefault)
{
    // Starting from the default means a null section simply yields dDefault.
    double d = dDefault;
    if (pSection)
        pSection->getValue(strKey, &d);
    return d;
}

// A nested measurement of the same dataset (through processed events) returns at once.
QSet<CHXSDataset*>& runningMeasurements()
{
    // Keyed by dataset pointer, so measuring one dataset may still trigger the measurement of a
    // different one; a second entry for the same dataset is what gets refused.
    static QSet<CHXSDataset*> s_set;
    return s_set;
}

} // namespace

// Turns seconds counted from 1904 into "MM/dd/yyyy hh:mm:ss". For example "2082931200" minus the
// epoch leaves 86400, which in UTC prints as 01/02/1970 00:00:00. Text that is not a finite
// number, or lies before 1970, prints as the start of 1970. A null pointer returns HXS_NO_PROBLEM
// with nothing written, so a caller should initialise its buffer.
ESTATUS HX_AcquisitionSecToDate(const char* pszSeconds, char* pszBuffer, int nSize, bool bLocal)
{
    // The normal text has 19 characters, and the terminator makes 20.
    if (nSize < 20)
        return HXS_WRONG_INFORMATION;
    if (!pszSeconds || !pszBuffer)
        return HXS_NO_PROBLEM;
    bool ok = false;
    double d = QString::fromLatin1(pszSeconds).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        d = 0.0;
    d -= kAcquisitionEpoch;
    // Clamp before the conversion to an integer: any text keeps the conversion defined.
    d = std::min(d, 253402300799.0); // 31 December 9999
    const qint64 nSeconds = d > 0.0 ? static_cast<qint64>(d) : 0;
    const QDateTime t = QDateTime::fromSecsSinceEpoch(nSeconds, bLocal ? Qt::LocalTime : Qt::UTC);
    // In a time zone ahead of UTC the clamped maximum falls in the year 10000 and the text grows
    // to 20 characters. Cutting it to nSize - 1 keeps the copy and its terminator inside the
    // buffer.
    const QByteArray text = QString::asprintf("%02d/%02d/%4d %02d:%02d:%02d", t.date().month(), t.date().day(),
                                              t.date().year(), t.time().hour(), t.time().minute(), t.time().second())
                                .toLatin1()
                                .left(nSize - 1);
    std::memcpy(pszBuffer, text.constData(), static_cast<size_t>(text.size()));
    pszBuffer[text.size()] = '\0';
    return HXS_NO_PROBLEM;
}

// Gives the field of view that measureROIRecords divides by the image width to get the pixel size.
// The two failures differ: without image details or a matching section the result is 1.0, while a
// section whose value does not parse as a finite number gives 0.0, which makes the pixel size and
// area zero too.
double CHXSDataset::getFOVForImage(tag_eimagetype eType)
{
    tag_eimagetype t = eType;
    if (t == HXS_IMAGE_WORKING_LUMINESCENT || t == HXS_IMAGE_OVERLAY || t == HXS_IMAGE_SATURATION_MAP)
        t = HXS_IMAGE_LUMINESCENT;
    else if (t == HXS_IMAGE_HEIGHT_MAP || t == HXS_IMAGE_PHOTO_MASK)
        t = HXS_IMAGE_PHOTOGRAPHIC;
    // The active image's details win even when another type is asked for; the requested image is
    // fetched only when there is no active one. The type then selects the section inside those
    // details.
    CHXSImageDetails* pDetails = getActiveImageDetails();
    if (!pDetails)
        pDetails = getImage(t);
    if (!pDetails) {
        // A type outside 0 to 12 is logged as a number instead of being used as an index into the
        // name table.
        const QString strName = t >= 0 && t < 13 ? HXSGlobalConstants::g_strImageSections[t] : QString::number(t);
        logMessage(QStringLiteral("Unable to get the FOV for requested image type [") + strName + QStringLiteral("]"), 3);
        return 1.0;
    }
    CPLSection* pSection = pDetails->getImageInfoForType(t);
    if (!pSection)
        return 1.0;
    bool ok = false;
    const double d = (*pSection)[QStringLiteral("Field of View")].toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// Fills the manager's record for this dataset's click from the active image and the click info.
// measureROIRecords calls it for each record it makes, grid cells included, so it has to stay
// repeatable. A block whose section is absent is skipped and leaves the fields as they were.
// pnIndex receives the index that the display row stores to find this record.
int CHXSDataset::makeClickinfoRecordForMeasurement(int* pnIndex)
{
    CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager();
    CHXSImageDetails* pActive = getActiveImageDetails();
    if (!pActive || !pManager)
        return HXS_INVALID_POINTER;
    CClickInfoRecForMeasurement* r = pManager->getClickRecordForClickNo(getClickNumber(), true, pnIndex);
    if (!r)
        return HXS_OUT_OF_MEMORY;
    const tag_eimagetype eType = measuredRecordType(this);
    r->m_strClickNumber = getClickNumber();
    const float fBinning = getBinningForImage(getActiveImage());
    r->m_dBinning = fBinning;
    const int nActive = pActive->getBinning();
    // The adjusted value is written only when the whole part of the binning differs from the
    // active image's: 4.6 against 4 counts as equal. With 8 against 4 it becomes 2. Requiring
    // nActive to be positive also rules out a division by zero.
    if (static_cast<int>(fBinning) != nActive && nActive > 0)
        r->m_dAdjustedBinning = fBinning < nActive ? fBinning * nActive : fBinning / nActive;
    if (CPLSection* pSection = pActive->getImageInfoForType(eType)) {
        const QString strSeconds = sectionText(pSection, QStringLiteral("Acquisition Seconds"));
        // Empty text is stored as it is, because the conversion would turn it into a date in 1970
        // that looks real.
        if (strSeconds.isEmpty()) {
            r->m_strDateTime = strSeconds;
        } else {
            char szDate[32] = {0};
            HX_AcquisitionSecToDate(strSeconds.toLatin1().constData(), szDate, sizeof(szDate), true);
            r->m_strDateTime = QString::fromLatin1(szDate);
        }
        // The key depends on the image type: bias and dark images have a background exposure,
        // while photographic, structure and X-ray images use the general key. The general key also
        // serves any remaining type whose section lacks the luminescent key.
        QString strExposureKey = QStringLiteral("Luminescent Exposure (Seconds)");
        if (eType == HXS_IMAGE_READBIAS || eType == HXS_IMAGE_DARKCHARGE || eType == HXS_IMAGE_READBIASONLY)
            strExposureKey = QStringLiteral("Background Exposure (Seconds)");
        else if (eType == HXS_IMAGE_PHOTOGRAPHIC || eType == HXS_IMAGE_STRUCTURE || eType == HXS_IMAGE_XRAY
                 || !pSection->isKeyPresent(strExposureKey))
            strExposureKey = QStringLiteral("Exposure Time Sec");
        r->m_dExposure = sectionNumber(pSection, strExposureKey, 1.0);
        r->m_dFieldOfView = sectionNumber(pSection, QStringLiteral("Field of View"), 1.0);
        r->m_dFNumber = sectionNumber(pSection, QStringLiteral("f Number"), 1.0);
        r->m_dImagingAngle = sectionNumber(pSection, QStringLiteral("Imaging Angle"), 0.0);
        QString strFilter;
        HX_getFilterNumberString(pSection, &m_oClickInfo, &strFilter);
        r->m_strFilter = strFilter.isEmpty() ? QStringLiteral("(unknown)") : strFilter;
        r->m_strExcitationFilter = sectionText(pSection, QStringLiteral("Excitation filter"));
        r->m_strFluorescenceLevel = sectionText(pSection, QStringLiteral("Fluorescence level string"));
        r->m_bBkgCorrected = sectionNumber(pSection, QStringLiteral("Background Corrected"), 0.0) != 0.0;
        r->m_bFLBkgCorrected = sectionNumber(pSection, QStringLiteral("FL Background Corrected"), 0.0) != 0.0;
        r->m_bCosmicCorrected = sectionNumber(pSection, QStringLiteral("Cosmic Corrected"), 0.0) != 0.0;
        r->m_bFlatFieldCorrected = sectionNumber(pSection, QStringLiteral("Flat Field Corrected"), 0.0) != 0.0;
        r->m_dAcquisitionSeconds = sectionNumber(pSection, QStringLiteral("Acquisition Seconds"), 0.0);
    }
    if (CPLSection* pLumin = m_oClickInfo[QStringLiteral("luminescent image")]) {
        // The angle counts as present when the lookup succeeds and the value is not negative; zero
        // is a valid angle. The stored angle is left alone otherwise, so readers must test
        // m_bHasMultiViewAngle first, as getROIMeasData does.
        double dAngle = -1.0;
        r->m_bHasMultiViewAngle = pLumin->getQRTAngle(&dAngle) == HXS_NO_PROBLEM && dAngle >= 0.0;
        if (r->m_bHasMultiViewAngle)
            r->m_dMultiViewAngle = dAngle;
    }
    if (CPLSection* pLabels = m_oAnalyzedClickInfo[QStringLiteral("User Label Name Set")]) {
        QString strName;
        pLabels->getSectionName(&strName, false);
        r->m_strLabelSet = updateLabelSetName(strName);
        QStringList lstKeys;
        pLabels->getKeyList(&lstKeys);
        // Cleared first so that labels from an earlier filling of the same record do not linger.
        // Keys are stored in lower case, so lookups must use lower case, and two keys that differ
        // only in case end up as one entry.
        r->m_mapLabels.clear();
        for (const QString& strKey : qAsConst(lstKeys))
            r->m_mapLabels.insert(strKey.toLower(), sectionText(pLabels, strKey));
    }
    if (CPLSection* pInput = m_oClickInfo[PLConstants::USERINPUT_SECTION_KEY]) {
        r->m_strUserID = sectionText(pInput, QStringLiteral("User ID"));
        r->m_strDisplay = sectionRawText(pInput, QStringLiteral("Display"));
        r->m_strSeries = sectionRawText(pInput, QStringLiteral("Series"));
        r->m_strExperiment = sectionRawText(pInput, QStringLiteral("Experiment"));
        r->m_strLabel = sectionRawText(pInput, QStringLiteral("Label"));
        r->m_strComment = sectionRawText(pInput, QStringLiteral("Comment"));
    }
    if (CPLSection* pClick = m_oClickInfo[QStringLiteral("ClickNumber")])
        r->m_strSequence = sectionText(pClick, QStringLiteral("Sequence ID"));
    if (CPLSection* pAnalysis = m_oClickInfo[QStringLiteral("Analysis User Input")])
        r->m_strAnalysisComment = sectionRawText(pAnalysis, QStringLiteral("Analysis Comment"));
    return HXS_NO_PROBLEM;
}

// Picks the one statistic to show for a record from the active user's settings. The unit decides
// which setting is read and which word its text must end with: in radiance, a "Photon" setting of
// "Max Radiance" returns dMax. With no user, no settings section or a text that matches nothing,
// the result is the total flux for radiance and radiant efficiency, and the plain total for other
// units.
double CHXSDataset::defaultROIMeasTag(CRoiMeasurementInfo* pRecord)
{
    if (!pRecord)
        return 0.0;
    const _tagRoiMeasInfo& s = pRecord->m_sStats;
    QString strKey = QStringLiteral("Count"), strWord = QStringLiteral("Count");
    double dOtherwise = s.dTotal;
    if (s.eUnit == HXS_UNIT_RADIANCE || s.eUnit == HXS_UNIT_RADIANT_EFFICIENCY) {
        strKey = QStringLiteral("Photon");
        strWord = QStringLiteral("Radiance");
        dOtherwise = s.dTotalFlux;
    } else if (s.eUnit == HXS_UNIT_EFFICIENCY) {
        strKey = strWord = QStringLiteral("Efficiency");
    }
    QString strChoice;
    CPLSection* pSettings = nullptr;
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
        if (pUser->getCustomSettingsSection(QStringLiteral("General User Setting"), &pSettings) == HXS_NO_PROBLEM
            && pSettings)
            strChoice = (*pSettings)[strKey];
    if (strChoice.compare(QStringLiteral("Average ") + strWord, Qt::CaseInsensitive) == 0)
        return s.dMean;
    if (strChoice.compare(QStringLiteral("Stdev ") + strWord, Qt::CaseInsensitive) == 0)
        return s.dStdDev;
    if (strChoice.compare(QStringLiteral("Min ") + strWord, Qt::CaseInsensitive) == 0)
        return s.dMin;
    if (strChoice.compare(QStringLiteral("Max ") + strWord, Qt::CaseInsensitive) == 0)
        return s.dMax;
    return dOtherwise;
}

// Answers for the two listed columns and gives empty text for others. A click whose record has no
// multi-view angle gets empty text even for the date, so a caller cannot take an empty date to
// mean that none was recorded.
QString CHXSDataset::getROIMeasData(QString strClickNumber, int nColumn)
{
    CClickInfoRecForMeasurement* r =
        CRoiMeasurementManager::getRoiMeasurementManager()->getClickRecordForClickNo(strClickNumber, false, nullptr);
    if (!r || !r->m_bHasMultiViewAngle)
        return QString();
    if (nColumn == HXS_COLUMN_DATE_TIME)
        return r->m_strDateTime;
    if (nColumn == HXS_COLUMN_MULTIVIEW_ANGLE)
        return QString::asprintf("%.2f", r->m_dMultiViewAngle);
    return QString();
}

int CHXSDataset::MeasureROIAndMakeMeasRecords(bool bAll)
{
    // With bAllRecords false the axis, the map and the reference time are not consulted, so the
    // values passed for them here have no effect.
    return measureROIRecords(bAll, false, -1, nullptr, QString());
}

int CHXSDataset::MeasureROIAndMakeAllMeasROIRecords(bool bAll, int nXAxis,
                                                   QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pPlotMap,
                                                   QString strRefTime)
{
    // Here the first pass takes ROIs whether or not they are dirty or selected. bAll still
    // matters, because the second pass corrects only the chosen ones. The plot map receives the
    // same record pointers that go to the manager, so its entries are valid only as long as the
    // manager's records are.
    return measureROIRecords(bAll, true, nXAxis, pPlotMap, strRefTime);
}

// Works in two passes over copies of the ROIs. The first measures each ROI and files a record and
// a display row with the manager; the second subtracts backgrounds and normalises mirrors. They
// are separate because a background may be an ROI that comes later in the list and must have its
// record first. A failing ROI does not stop the others: the first failure is remembered and
// returned at the end.
int CHXSDataset::measureROIRecords(bool bAll, bool bAllRecords, int nXAxis,
                                   QMap<QString, QMap<double, CRoiMeasurementInfo*>>* pPlotMap,
                                   const QString& strRefTime)
{
    // The nested call reports success although it measured nothing.
    if (runningMeasurements().contains(this))
        return HXS_NO_PROBLEM;
    runningMeasurements().insert(this);
    // The destructor takes the dataset out of the set on each return path below. An entry left
    // behind would make later measurements of this dataset return at once.
    struct RunningScope {
        CHXSDataset* p;
        ~RunningScope() { runningMeasurements().remove(p); }
    } running{this};

    const int nAnalysisType = getImageTypeForAnalysis(m_eActiveImage, false, true);
    CILImage* pImage = nAnalysisType >= 0 ? getCoreImage(static_cast<tag_eimagetype>(nAnalysisType)) : nullptr;
    if (!pImage || !pImage->hasData())
        return HXS_IMAGES_NOT_FOUND;
    QList<CROIBase*> lstCopies;
    m_pROIManager->getROIObjectListCopyInImageCoords(&lstCopies);
    // The copies belong to this function and are deleted on return. Anything that must outlast the
    // call, such as the dirty flag or the shown text, has to be set on the manager's own ROI,
    // which is looked up by name as pOwn.
    struct CopiesScope {
        QList<CROIBase*>& l;
        ~CopiesScope() { qDeleteAll(l); }
    } copies{lstCopies};

    // The object type packs several four-bit fields. The lowest holds the shape, 3 for a grid and
    // 15 for a contour; bits 12 to 15 mark a mirror ROI, and bits 24 to 27 a subject. So 0x1003 is
    // a grid that is also a mirror. Compare the masked field, not the whole number.
    auto isGrid = [](CROIBase* p) { return (p->getObjectType() & 0xF) == 3; };
    auto isSubject = [](CROIBase* p) { return ((p->getObjectType() >> 24) & 0xF) == 1; };
    auto isMirror = [](CROIBase* p) { return ((p->getObjectType() >> 12) & 0xF) == 1; };
    // An ROI is measured when it is dirty and selected (or all are asked for); a kinetic dataset
    // measures only its grids here.
    auto isChosen = [&](CROIBase* p) {
        return p->isROIDirty() && (bAll || p->isSelected()) && (!m_bKinetic || isGrid(p));
    };
    // Subjects are left out here only when all records are wanted. Otherwise a chosen subject
    // enters the loop, where it sets the manager's subject status and is not measured.
    auto isMeasured = [&](CROIBase* p) {
        if (bAllRecords)
            return !isSubject(p) && (!m_bKinetic || isGrid(p));
        return isChosen(p);
    };
    const bool bAny = std::any_of(lstCopies.cbegin(), lstCopies.cend(), [&](CROIBase* p) {
        return bAllRecords ? (!m_bKinetic || isGrid(p)) : isChosen(p);
    });
    if (!bAny)
        return HXS_NO_PROBLEM;

    const long nWidth = pImage->getWidth(), nHeight = pImage->getHeight();
    const double F = getFOVForImage(m_eActiveImage);
    // The pixel side and its area: a field of view of 20 over 1000 pixels gives 0.02 and 0.0004.
    const double s = F / static_cast<double>(nWidth);
    const double A = s * s;
    // One byte per pixel, allocated once and reused for each ROI. The non-throwing form lets a
    // failed allocation come back as a status code.
    std::unique_ptr<unsigned char[]> mask(new (std::nothrow) unsigned char[static_cast<size_t>(nWidth * nHeight)]);
    if (!mask)
        return HXS_OUT_OF_MEMORY;
    CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager();
    emit signalSetRoiMeasurementManager(pManager);
    const double K = HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, this, PLConstants::strIntensityCalibrationValues[0],
                                                     PLConstants::strIntensityCalibrationValues[1]);
    const double T = HX_getFilterTransmission(this);
    const double G = HX_getEMGainCalibrationRatio(this, PLConstants::strIntensityCalibrationValues[0]);
    const float fBinning = pImage->binningFactor();
    const int nUnit = static_cast<int>(m_eUnit);
    const bool bNTF = m_bTransFluorescent;
    const QString strClick = getClickNumber();
    QString strLayer = getImageTypeString(m_eActiveImage);
    if (strLayer.compare(QLatin1String("Luminescent"), Qt::CaseInsensitive) == 0 && m_bFluorescent)
        strLayer = QStringLiteral("Fluorescent");
    else if (strLayer.compare(QLatin1String("FL Reference"), Qt::CaseInsensitive) == 0 && m_bTransIllumination)
        strLayer = QStringLiteral("Transmission");
    // Counts from 1 within the sequence; 0 means the dataset is in none.
    const int nPosition = m_pSequenceDataset ? m_pSequenceDataset->findDataset(this) + 1 : 0;

    _tagRoiMeasInfo sStats;
    // Off for a photo-only dataset shown in a unit other than counts, unless all records are
    // wanted. Such records skip the derived totals, the lock state and the contour data.
    const bool bStatsFlag = bAllRecords || !isPhotoOnlyDataset() || m_eUnit == HXS_UNIT_COUNTS;
    int nFirstFailure = HXS_NO_PROBLEM;
    bool bBkgStatus = false, bSubStatus = false;
    // The ROIs (lower-case names) whose record this call made; only those are corrected in the
    // second pass, so an ROI that failed keeps its earlier record as it was.
    QSet<QString> setMeasured;

    for (CROIBase* pCopy : qAsConst(lstCopies)) {
        if (!isMeasured(pCopy))
            continue;
        if (isSubject(pCopy)) {
            pManager->setStatusOfSubRois(true);
            continue;
        }
        int nColumns = 0, nRows = 0;
        if (isGrid(pCopy))
            static_cast<CROIGrid*>(pCopy)->getGridSize(nColumns, nRows);
        // Only a grid gets cells; for other shapes the vector is empty and a null pointer goes to
        // HX_MeasureROI. The clamp keeps a negative product from turning into a huge size.
        std::vector<_tagRoiMeasInfo> cells(static_cast<size_t>(std::max(0, nColumns * nRows)));
        // Every ROI starts from cleared statistics: one that measures nothing never shows the
        // numbers of the ROI before it.
        sStats.clear();
        sStats.bStatsFlag = bStatsFlag ? 1 : 0;
        // A mirror ROI in radiant efficiency or efficiency is measured on the radiance image.
        CILImage* pMeasured = pImage;
        std::unique_ptr<CILImage> pRadiance;
        if (isMirror(pCopy) && (nUnit == HXS_UNIT_RADIANT_EFFICIENCY || nUnit == HXS_UNIT_EFFICIENCY) && !bNTF) {
            pRadiance = std::make_unique<CILImage>();
            if (getCalibratedLuminImage(HXS_UNIT_RADIANCE, pRadiance.get(), QStringLiteral("ROI")) != HXS_NO_PROBLEM) {
                logMessage(QStringLiteral("Unable to measure %1: its radiance image could not be made.")
                               .arg(pCopy->getROIName()),
                           3);
                if (nFirstFailure == HXS_NO_PROBLEM)
                    nFirstFailure = HXS_INVALID_POINTER;
                continue;
            }
            pMeasured = pRadiance.get();
        }
        unsigned int nCells = static_cast<unsigned int>(cells.size());
        const ESTATUS eStatus = HX_MeasureROI(pCopy, pMeasured, &sStats, mask.get(), nullptr,
                                              cells.empty() ? nullptr : cells.data(), nCells);
        // A shape that is not a grid must also have measured something; success with empty
        // statistics is reported as HXS_UNKNOWN_ERROR. A grid is exempt because its results are
        // read from the cells.
        if (eStatus != HXS_NO_PROBLEM || (!isGrid(pCopy) && !sStats.isMeasured())) {
            logMessage(QStringLiteral("Unexpected error while measuring the grid data"), 3);
            if (nFirstFailure == HXS_NO_PROBLEM)
                nFirstFailure = eStatus != HXS_NO_PROBLEM ? eStatus : HXS_UNKNOWN_ERROR;
            continue;
        }
        // A grid without rows or columns makes no record, and since the flag is cleared further
        // down, it stays dirty.
        if (isGrid(pCopy) && cells.empty())
            continue;

        const QString strLabel = pCopy->getLabel() ? pCopy->getLabel()->getLabelText() : QString();
        double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0, sx = 0.0, sy = 0.0;
        pCopy->getCenterPos(cx, cy);
        pCopy->getSize(w, h);
        pCopy->getStartPoints(sx, sy);
        const bool bGrid = isGrid(pCopy);
        const bool bContour = (pCopy->getObjectType() & 0xF) == 15;
        CMeasurementInfoForDisplay* pLastRow = nullptr;
        CRoiMeasurementInfo* pLastRecord = nullptr;
        // A grid yields one record and one row per cell, other shapes a single one.
        const int nRecords = bGrid ? static_cast<int>(cells.size()) : 1;
        for (int k = 0; k < nRecords; ++k) {
            auto* pRecord = new CRoiMeasurementInfo;
            _tagRoiMeasInfo st = bGrid ? cells[static_cast<size_t>(k)] : sStats;
            st.eUnit = nUnit;
            // Cells run row by row and are numbered from 1: with 3 columns, k = 4 gives " row 2
            // col 2". The suffix also keeps the row names of a grid's cells distinct, which the
            // lookup by name relies on.
            const QString strSuffix =
                bGrid ? QStringLiteral(" row %1 col %2").arg(k / nColumns + 1).arg(k % nColumns + 1) : QString();
            pRecord->m_strROIName = strLabel.isEmpty() ? strLabel : strLabel + strSuffix;
            pRecord->m_nROIType = static_cast<int32_t>(pCopy->getObjectType());
            QString strKind;
            CROIManager::getROIShape(pCopy->getObjectType(), strKind, pRecord->m_strShape);
            const double dAngle = -pCopy->getRotationAngle();
            // Negating an angle of 0 gives negative zero, which could print as "-0"; the
            // comparison replaces it with plain zero.
            pRecord->m_dAngle = dAngle == 0.0 ? 0.0 : dAngle;
            CROISubject* pSub = pCopy->getSubjectROI();
            pRecord->m_strSubjectROI = roiAssociationText(pSub->getROI());
            pRecord->m_strSubjectID = pSub->getID();
            pRecord->m_strSubjectLabel = pSub->getLabel();
            if (!bGrid && !bAllRecords) {
                if (pRecord->m_strSubjectID.isEmpty())
                    pRecord->m_strSubjectID = QStringLiteral("N/A");
                if (pRecord->m_strSubjectLabel.isEmpty())
                    pRecord->m_strSubjectLabel = QStringLiteral("N/A");
            }
            pRecord->m_strBkgROI = roiAssociationText(pCopy->getBackgroundROI()->getROI());
            pRecord->m_strSubjectClickNumber = pSub->getClickNumber();
            pRecord->m_strBkgClickNumber = pCopy->getBackgroundROI()->getClickNumber();
            if (sStats.bStatsFlag) {
                pCopy->getIsLocked(pRecord->m_bPositionLocked, pRecord->m_bLocked);
                pRecord->m_dFracPeak = ((pCopy->getObjectType() >> 16) & 0xF) == 1 ? pCopy->getFracPeakValue() : 0.0;
                if (bContour) {
                    auto* pContour = static_cast<CROIContour*>(pCopy);
                    pRecord->m_strDirections = pContour->getDirections();
                    pRecord->m_dStartX = sx * fBinning;
                    pRecord->m_dStartY = sy * fBinning;
                    pRecord->m_dContourXc = cx * fBinning;
                    pRecord->m_dContourYc = cy * fBinning;
                    pContour->getDeltaPoints(pRecord->m_nDeltaX, pRecord->m_nDeltaY);
                }
                const QString strBkg = pRecord->m_strBkgROI;
                // An empty name and "_none_" both mean that no background is assigned. The finding
                // is only noted here and passed to the manager once the loop has ended.
                if (!strBkg.isEmpty() && strBkg.compare(QLatin1String("_none_"), Qt::CaseInsensitive) != 0)
                    bBkgStatus = true;
                const QString strSubLabel = pSub->getLabel();
                if ((bGrid || bAllRecords) && !strSubLabel.isEmpty()
                    && strSubLabel.compare(QLatin1String("_none_"), Qt::CaseInsensitive) != 0)
                    bSubStatus = true;
            }
            // Positions and sizes are multiplied by the binning and the pixel size is divided by
            // it, so their product stays the same. With binning 4 and s = 0.02, a centre at 100
            // becomes 400 and the pixel size 0.005, which is 2 either way. Change both or neither.
            pRecord->m_dXc = cx * fBinning;
            pRecord->m_dYc = cy * fBinning;
            pRecord->m_dWidth = w * fBinning;
            pRecord->m_dHeight = h * fBinning;
            pRecord->m_strImageLayer = strLayer;
            pRecord->m_dCmPerPixel = s / fBinning;
            if (sStats.bStatsFlag)
                deriveTotals(st, nUnit, A, K, T, G);
            pRecord->m_sStats = st;
            if (bAllRecords && !bGrid) {
                pRecord->m_strClickNumber = strClick;
                pRecord->m_strQRTAngleText = getROIMeasData(strClick, HXS_COLUMN_MULTIVIEW_ANGLE);
                pRecord->m_strDateTimeText = getROIMeasData(strClick, HXS_COLUMN_DATE_TIME);
            }
            int nRecordIndex = -1, nClickIndex = -1;
            // From here the record is in the manager's list and is not deleted in this function,
            // though it is still used below. The row keeps its list index, and the second pass
            // reaches the record through that index.
            pManager->addRoiMeasurementInfo(pRecord, &nRecordIndex);
            makeClickinfoRecordForMeasurement(&nClickIndex);
            auto* pRow = new CMeasurementInfoForDisplay;
            pRow->m_strClickNumber = strClick;
            const QString strName = pCopy->getROIName();
            pRow->m_strROIName = strName.isEmpty() ? strName : strName + strSuffix;
            pRow->m_iRoiMeasurementListIndex = nRecordIndex;
            pRow->m_iClickRecordIndex = nClickIndex;
            if (bAllRecords) {
                if (bGrid) {
                    pRow->m_dPlotPosition = k + (nRecords > 0 ? 360 / nRecords : 0);
                } else {
                    pRow->m_iClickRecordIndex = nPosition;
                    if (nXAxis == HXS_COLUMN_MULTIVIEW_ANGLE)
                        pRow->m_dPlotPosition = pRecord->m_strQRTAngleText.toDouble();
                }
            }
            // Name and plot position are copied out because pRow is handed over on the next line
            // and not touched again. The row now in force is looked up by click number and name.
            const QString strRowName = pRow->m_strROIName;
            const double dPlot = pRow->m_dPlotPosition;
            pManager->addMeasurementRecord(pRow, true);
            pLastRow = pManager->findMeasInfoForId(strClick, strRowName);
            pLastRecord = pRecord;
            if (pPlotMap && bAllRecords && !bGrid) {
                // The plot key is the angle, the minutes since the reference time or the position
                // in the sequence; other axes file nothing. From 10:00:00 to 10:01:30 on the same
                // day is 90 seconds, so the key is 1.5. If either time does not parse, the key is
                // 0. Inserting under a key already present in a curve replaces the earlier point.
                double dKey = 0.0;
                bool bFile = true;
                if (nXAxis == HXS_COLUMN_MULTIVIEW_ANGLE) {
                    dKey = dPlot;
                } else if (nXAxis == HXS_COLUMN_DATE_TIME) {
                    const QString strForm = QStringLiteral("MM/dd/yyyy hh:mm:ss");
                    const QDateTime ref = QDateTime::fromString(strRefTime, strForm);
                    const QDateTime at = QDateTime::fromString(pRecord->m_strDateTimeText, strForm);
                    dKey = ref.isValid() && at.isValid() ? ref.secsTo(at) / 60.0 : 0.0;
                } else if (nXAxis == HXS_COLUMN_IMAGE_NUMBER) {
                    dKey = nPosition;
                } else {
                    bFile = false;
                }
                if (bFile)
                    (*pPlotMap)[strClick + QStringLiteral(" , ") + strName].insert(dKey, pRecord);
            }
        }
        // Grids are not entered, so the second pass leaves their records as measured.
        if (!bGrid && pLastRecord)
            setMeasured.insert(pCopy->getROIName().toLower());
        // A grid contributes one point, its last cell, whatever axis was chosen.
        if (pPlotMap && bAllRecords && bGrid && pLastRow && pLastRecord)
            (*pPlotMap)[strClick + QStringLiteral(" , ") + pLastRow->m_strROIName].insert(pLastRow->m_dPlotPosition,
                                                                                          pLastRecord);
        CROIBase* pOwn = nullptr;
        m_pROIManager->getROI(pCopy->getROIName(), pOwn);
        if (bGrid) {
            if (pOwn)
                pOwn->setROIDirty(false);
        } else if (pOwn && !isMirror(pOwn)) {
            // An ROI without a background, and not a mirror, already has its final value and gets
            // its text now. The others wait for the second pass, so that an uncorrected number is
            // not shown.
            const QString strBkg = pOwn->getBackgroundROI()->getROI();
            if (strBkg.isEmpty() || strBkg.contains(QLatin1String("none")))
                setMeasuredText(pOwn, pLastRecord);
        }
    }
    bool bBkg = false, bSub = false;
    pManager->getStatusOfBkgAndSubRois(bBkg, bSub);
    // The status is only ever raised here: finding no background or subject in this call does not
    // reset what other measurements have set.
    if (bBkgStatus && !bBkg)
        pManager->setStatusOfBkgRois(true);
    if (bSubStatus && !bSub)
        pManager->setStatusOfSubRois(true);

    // Second pass: background subtraction and mirror normalisation of the records just made.
    for (CROIBase* pCopy : qAsConst(lstCopies)) {
        // Chosen applies in both modes, so an ROI that is clean or was not asked for keeps its
        // plain measurement. The dirty flag is read from the copy, which is unaffected by what the
        // first pass did to the manager's ROI.
        if (!isChosen(pCopy) || isSubject(pCopy))
            continue;
        const QString strName = pCopy->getROIName();
        if (!setMeasured.contains(strName.toLower()))
            continue;
        CMeasurementInfoForDisplay* pRow = pManager->findMeasInfoForId(strClick, strName);
        // The default of nullptr covers an index that is not in the list, and the ROI is then
        // skipped.
        CRoiMeasurementInfo* pRecord =
            pRow ? pManager->getRoiMeasInfoList().value(pRow->m_iRoiMeasurementListIndex, nullptr) : nullptr;
        if (!pRecord)
            continue;
        CROIBase* pOwn = nullptr;
        m_pROIManager->getROI(strName, pOwn);
        CROIBackground* pBkg = pCopy->getBackgroundROI();
        // The background is found by its own click number, so it may belong to another image. It
        // needs both a click number and an ROI name, and if it has not been measured,
        // subtractBackground receives a null record.
        if (!pBkg->getClickNumber().isEmpty() && !pBkg->getROI().isEmpty()
            && pBkg->getROI().compare(QLatin1String("_none_"), Qt::CaseInsensitive) != 0) {
            CMeasurementInfoForDisplay* pBkgRow = pManager->findMeasInfoForId(pBkg->getClickNumber(), pBkg->getROI());
            CRoiMeasurementInfo* pBkgRecord =
                pBkgRow ? pManager->getRoiMeasInfoList().value(pBkgRow->m_iRoiMeasurementListIndex, nullptr) : nullptr;
            // The text is refreshed only when the subtraction succeeded. A mirror is left out
            // because its value changes once more just below.
            if (subtractBackground(pRecord, pBkgRecord) && pOwn && !isGrid(pOwn) && !isMirror(pOwn))
                setMeasuredText(pOwn, pRecord);
        }
        // Normalisation must follow the subtraction, as it works on the corrected record. When it
        // is skipped the record stays as it is; when it fails the record is zeroed, so no
        // unnormalised value is left. The text is written in each case.
        if (isMirror(pCopy)) {
            MirrorNormalisation mirror(this, nUnit);
            if (!mirror.isSkipped() && !mirror.apply(pRecord))
                zeroRecord(pRecord);
            if (pOwn)
                setMeasuredText(pOwn, pRecord);
        }
    }
    // The view refreshed is that of the active dataset, which need not be the one just measured.
    if (CHXSDataset* pActive = getActiveDataset())
        m_pROIManager->refreshImageView(pActive);
    // A failure code does not mean that nothing was measured: records of the other ROIs have been
    // made and stay in the manager.
    return nFirstFailure;
}
