/*
 * Turns raw ROI statistics into displayed values: unit lookup, background subtraction, flux and
 * count totals, division by a mirror's reflectance and reference level, and the text shown on the
 * ROI. The functions change a record in place, so running one twice applies its effect twice.
 * MirrorNormalisation does its lookups in the constructor and keeps two divisors and two flags,
 * which apply then uses for any number of records. Missing inputs end in a false return, a flag or
 * an unchanged record, not an exception.
 */
#include "hxcore/dataset/HXSDatasetRoiSupport_p.h"

#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <cmath>

namespace hxdatasetroi {

namespace {

constexpr double kFourPi = 12.5663706144;

struct DyeWavelength {
    const char* name;
    float nm;
};

// Looked up by exact, case-sensitive name when the excitation filter text isn't a number.
const DyeWavelength kDyes[] = {{"GFP", 467.5f},     {"DsRed", 525.0f},     {"Cy5.5", 640.0f},     {"ICG", 735.0f},
                               {"GFP bkg", 425.0f}, {"DsRed bkg", 475.0f}, {"Cy5.5 bkg", 595.0f}, {"ICG bkg", 680.0f}};

} // namespace

// The matching index is itself the returned unit, so both text tables must keep the order of the
// unit enumeration.
int unitOfText(const QString& strUnit)
{
    QString s = strUnit.trimmed();
    if (s.compare(QLatin1String("NTF Efficiency"), Qt::CaseInsensitive) == 0)
        s = QStringLiteral("Efficiency");
    for (int i = 0; i < 4; ++i)
        if (s.compare(HXSGlobalConstants::g_strDisplayUnit[i], Qt::CaseInsensitive) == 0
            || s.compare(PLConstants::strIntensityCalibrationValues[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void logMessage(const QString& strMessage, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), nType, false);
}

// Doesn't test for zero; apply checks each divisor before calling. The pixel count stays as it
// was.
void divideRecord(CRoiMeasurementInfo* pRecord, double dBy)
{
    _tagRoiMeasInfo& s = pRecord->m_sStats;
    s.dTotal /= dBy;
    s.dTotalFlux /= dBy;
    s.dMin /= dBy;
    s.dMax /= dBy;
    s.dMean /= dBy;
    s.dStdDev /= dBy;
}

void zeroRecord(CRoiMeasurementInfo* pRecord)
{
    _tagRoiMeasInfo& s = pRecord->m_sStats;
    s.dTotal = s.dTotalFlux = s.dMin = s.dMax = s.dMean = s.dStdDev = 0.0;
}

// Example: an ROI of 200 pixels with total 500 and a background of 100 pixels with total 50 give r
// = 2 and a new total of 400. The deviation is left alone, and results may become negative.
bool subtractBackground(CRoiMeasurementInfo* pRecord, const CRoiMeasurementInfo* pBackground)
{
    if (!pRecord || !pBackground || pRecord == pBackground)
        return false;
    const _tagRoiMeasInfo& b = pBackground->m_sStats;
    _tagRoiMeasInfo& s = pRecord->m_sStats;
    // All checks come before the first write, so a false return leaves the record untouched.
    if (b.eUnit != s.eUnit || !b.isMeasured() || b.nPixels == 0 || !s.isMeasured())
        return false;
    s.dMin -= b.dMean;
    s.dMax -= b.dMean;
    s.dMean -= b.dMean;
    const double r = static_cast<double>(s.nPixels) / static_cast<double>(b.nPixels);
    if (s.eUnit == HXS_UNIT_RADIANCE || s.eUnit == HXS_UNIT_RADIANT_EFFICIENCY)
        s.dTotalFlux -= b.dTotalFlux * r;
    s.dTotal -= b.dTotal * r;
    return true;
}

void deriveTotals(_tagRoiMeasInfo& s, int nUnit, double dArea, double dK, double dT, double dGain)
{
    if (nUnit == HXS_UNIT_EFFICIENCY) {
        s.dTotal = static_cast<double>(s.nPixels) * dArea * s.dMean;
        s.dTotalFlux = s.dTotal * kFourPi * dArea;
        return;
    }
    // The flux must be taken before the total is turned back into counts, because both use dTotal.
    // Example: a total of 1000 with dK 50, dT 0.8 and dGain 2 becomes 1000 / 50 * 0.8 * 2 = 32
    // counts. With dK zero or not finite the total stays as it is.
    s.dTotalFlux = s.dTotal * kFourPi * dArea;
    // Back to counts: the calibration multiplied by K and divided by the filter transmission and
    // the EM gain.
    if ((nUnit == HXS_UNIT_RADIANCE || nUnit == HXS_UNIT_RADIANT_EFFICIENCY) && dK != 0.0 && std::isfinite(dK))
        s.dTotal = s.dTotal / dK * dT * dGain;
}

// ---- Mirror normalisation ---------------------------------------------------------------------

MirrorNormalisation::MirrorNormalisation(CHXSDataset* pDataset, int nUnit)
{
    const bool bEfficiencyUnit = nUnit == HXS_UNIT_RADIANT_EFFICIENCY || nUnit == HXS_UNIT_EFFICIENCY;
    // A skipped object makes apply return true and leave the record alone.
    if (!pDataset || (nUnit == HXS_UNIT_EFFICIENCY && pDataset->isTransFluorescentDataset())) {
        m_bSkipped = true;
        return;
    }
    // Filters of the measured image's section (the working, overlay and saturation images read
    // the luminescent image's).
    tag_eimagetype eType = pDataset->getActiveImage();
    if (eType == HXS_IMAGE_WORKING_LUMINESCENT || eType == HXS_IMAGE_OVERLAY || eType == HXS_IMAGE_SATURATION_MAP)
        eType = HXS_IMAGE_LUMINESCENT;
    CPLClickInfo* pRecord = pDataset->getClickInfo();
    CPLSection* pCamera = (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY];
    QString strExcitation, strEmission;
    CHXSImageDetails* pDetails = pDataset->getImage(eType);
    CPLSection* pSection = pDetails ? pDetails->getImageInfoForType(eType) : nullptr;
    if (pSection) {
        strExcitation = (*pSection)[QStringLiteral("Excitation filter")];
        strEmission = (*pSection)[QStringLiteral("Emission filter")];
        if (strEmission.isEmpty())
            strEmission = (*pSection)[QStringLiteral("Filter")];
        if (strEmission.isEmpty()) {
            int p = -1;
            pSection->getValue(QStringLiteral("Filter Position"), &p);
            if (pCamera) {
                strEmission = (*pCamera)[QStringLiteral("Filter Position %1 label").arg(p)];
                if (strEmission.isEmpty())
                    strEmission = (*pCamera)[QStringLiteral("EM Filter Position %1 label").arg(p)];
            }
        }
        // The bare text completes the reflectance key: "620nm" looks up "Mirror Reflectance 620".
        strEmission.remove(QStringLiteral("nm"));
    }
    const SMirrorInfo& mirror = pDataset->getMirrorInfo();
    // Without a camera section the reflectance stays 0, which counts as a failure below.
    if (pCamera) {
        float r = 0.0f;
        // The value in the dataset's own record wins; the mirror table is the fallback, and a
        // filter missing from both gives 0.
        if (pCamera->getValue(QStringLiteral("Mirror Reflectance ") + strEmission, &r) != HXS_NO_PROBLEM)
            r = mirror.mapReflectance.value(strEmission, 0.0f);
        float fFactor = mirror.fSolidAngleFactor;
        pCamera->getValue(QStringLiteral("Side View Solid Angle Factor"), &fFactor);
        m_dReflectance = static_cast<double>(r * fFactor);
    }
    if (m_dReflectance == 0.0) {
        logMessage(QStringLiteral("Unable to obtain Reflectivity coefficient."), 2);
        m_bFailed = true;
    }
    if (!bEfficiencyUnit || pDataset->isTransFluorescentDataset())
        return;
    CILImage* pMask = pDataset->getMirrorROIPhotoMask();
    if (!pDataset->getToolInfo()->getRoiToolsControl()->bPhotoMask || !pMask || !pMask->hasData()) {
        m_bFailed = true;
        return;
    }
    // A missing reference image is no failure: m_dReference stays 0 and apply divides by the
    // reflectance alone.
    if (!pDataset->isFLRefImagePresent())
        return;
    CILImage oReference;
    if (HX_getCalibrated_FLBKGREF_Image(pDataset, oReference, "Radiance (Photons)") != HXS_NO_PROBLEM
        || !oReference.hasData())
        return;
    // Brings the reference onto the mask's pixel grid. Binning 8 against a mask of 4 is upsampled;
    // equal or lower binning takes the summing path.
    if (static_cast<int>(oReference.binningFactor()) > static_cast<int>(pMask->binningFactor()))
        oReference.upSample(pMask->getWidth(), pMask->getHeight(), IL_RESAMPLE_BILINEAR);
    else
        oReference.downSample(pMask->getWidth(), pMask->getHeight(), IL_RESAMPLE_SUM);
    oReference.setBinningFactor(pMask->binningFactor());
    _tagRoiMeasInfo sStats;
    CILImage oMaskBytes(*pMask);
    // imageStats takes the mask as a raw byte pointer, so it needs one byte per pixel.
    oMaskBytes.ChangeType(HXS_DT_UINT8);
    float fE = 0.0f;
    // Mask and image are matched pixel by pixel, so their sizes must agree. Otherwise, or with no
    // pixels counted, fE stays 0 and no reference division follows.
    if (oReference.getWidth() == oMaskBytes.getWidth() && oReference.getHeight() == oMaskBytes.getHeight()
        && oReference.imageStats(&sStats, false, static_cast<const char*>(oMaskBytes.get_data()), 0, 0) == 0
        && sStats.nPixels > 0)
        fE = static_cast<float>(sStats.dTotal / static_cast<double>(sStats.nPixels));
    // "640nm" parses to 640, while "GFP" fails to parse and takes 467.5 from the table.
    if (nUnit == HXS_UNIT_RADIANT_EFFICIENCY) {
        QString strNumber = strExcitation;
        strNumber.remove(QStringLiteral("nm"));
        bool ok = false;
        double dLambda = strNumber.trimmed().toDouble(&ok);
        if (!ok) {
            dLambda = 0.0;
            for (const DyeWavelength& d : kDyes)
                if (strExcitation == QLatin1String(d.name))
                    dLambda = d.nm;
        }
        // The negated test also rejects NaN.
        if (!(dLambda > 0.0)) {
            logMessage(QStringLiteral("Unable to obtain excitation wavelength."), 2);
            m_bFailed = true;
            return;
        }
        fE = static_cast<float>(fE * (1.9889999999999998e-10 / dLambda));
    }
    m_dReference = fE;
}

bool MirrorNormalisation::apply(CRoiMeasurementInfo* pRecord)
{
    if (m_bSkipped || !pRecord)
        return true;
    // Runs even after a failure elsewhere, so a record may be partly divided when false is
    // returned. Example: total 100 with reflectance 0.5 and reference 4 becomes 200, then 50.
    if (m_dReflectance != 0.0)
        divideRecord(pRecord, m_dReflectance);
    if (!m_bFailed && m_dReference != 0.0)
        divideRecord(pRecord, m_dReference);
    return !m_bFailed;
}

void setMeasuredText(CROIBase* pROI, CRoiMeasurementInfo* pRecord)
{
    // With either pointer null, the ROI keeps its old text and dirty flag.
    if (!pROI || !pRecord)
        return;
    QString strText;
    CRoiMeasurementManager::formatExpDisplay(CHXSDataset::defaultROIMeasTag(pRecord), strText);
    pROI->setMeasuredString(strText);
    pROI->setROIDirty(false);
}

} // namespace hxdatasetroi
