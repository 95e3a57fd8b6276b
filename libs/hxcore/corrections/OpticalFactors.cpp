// Optical factors from the camera record: filter transmission and response, ND factors,
// illumination powers and filter labels.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"
#include "OpticalFactors_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

// Both prefixes end in a space because the filter text is appended directly, as in "Spectral
// Imaging Filter 640".
const QString FilterPrefix = QStringLiteral("Spectral Imaging Filter ");
const QString ExcitationPrefix = QStringLiteral("Spectral Imaging Excitation ");
const QString CarrierKey = QStringLiteral("Carrelo Power Coefficient");
constexpr double DefaultCarrierCoefficient = 1.65;
constexpr double PhotonEnergyConstant = 1.989e-16; ///< J nm: the energy of one photon is this / λ

/// Relative CCD response by wavelength text, for filter entries that carry none.
double tableResponse(const QString& strWavelength)
{
    // Rows are matched by exact text, so "640" finds 0.982 but "640nm" or "640.0" finds nothing
    // and gives 0. Callers trim the text first.
    static const struct {
        const char* nm;
        double response;
    } table[] = {{"500", 0.482}, {"520", 0.577}, {"540", 0.659}, {"560", 0.739}, {"580", 0.822}, {"600", 0.903},
                 {"620", 0.955}, {"640", 0.982}, {"660", 1.0},   {"680", 0.987}, {"700", 0.927}, {"720", 0.787},
                 {"740", 0.521}, {"760", 0.295}, {"780", 0.189}, {"800", 0.135}, {"820", 0.102}, {"840", 0.064}};
    for (const auto& row : table) {
        if (strWavelength == QLatin1String(row.nm))
            return row.response;
    }
    return 0.0;
}

/// The camera section's value of a key, or a null text when absent.
QString cameraValue(CPLSection* pCamera, const QString& strKey)
{
    // The null text stands for "not recorded"; callers test it with isNull() and not isEmpty(), so
    // the difference between null and empty matters here.
    return pCamera && pCamera->isKeyPresent(strKey) ? (*pCamera)[strKey] : QString();
}

/// The camera section's value of a key, else of the key with "nm" appended; a null text when
/// neither is present.
QString cameraValueOrNm(CPLSection* pCamera, const QString& strKey)
{
    const QString value = cameraValue(pCamera, strKey);
    return value.isNull() ? cameraValue(pCamera, strKey + QStringLiteral("nm")) : value;
}

double carrierCoefficient(CPLSection* pCamera)
{
    // The default stays in force unless readNumber replaces it with a recorded coefficient.
    double coefficient = DefaultCarrierCoefficient;
    hxcorr::readNumber(pCamera, CarrierKey, coefficient);
    return coefficient;
}

} // namespace

namespace hxcorr {

bool patternNumber(const QString& strText, int nIndex, double& value)
{
    // This local array must outlive p, which walks through its zero-terminated bytes.
    const QByteArray bytes = strText.toLatin1();
    const char* p = bytes.constData();
    // Reads one number per round and steps over the comma after it. For "1, 2.5, 7" and index 1,
    // the first round reads 1 and passes the comma, and the second returns 2.5. With "1, x, 7" and
    // index 2 the second round fails, because fields cannot be skipped unread.
    for (int i = 0; i <= nIndex; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // strtod leaves end at p when it finds no number, which covers an empty field and the end
        // of the text.
        if (end == p)
            return false;
        // Whatever follows the wanted number is not looked at, so "5 mW" reads as 5 at index 0.
        if (i == nIndex) {
            value = v;
            return true;
        }
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ',')
            return false;
        ++p;
    }
    // Reached only for a negative index, when the loop does not run at all.
    return false;
}

QString spectralFilterEntry(CPLClickInfo* pRecord, const QString& strFilter)
{
    CPLSection* camera = pRecord ? (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
    return cameraValueOrNm(camera, FilterPrefix + strFilter);
}

namespace {

/// Number \a nIndex of the emission filter's entry; 1 for an "Open" filter, a missing entry or a
/// missing number.
double filterEntryNumber(CPLClickInfo* pRecord, const QString& strEmissionFilter, int nIndex)
{
    if (!pRecord || strEmissionFilter.compare(QStringLiteral("Open"), Qt::CaseInsensitive) == 0)
        return 1.0;
    const QString entry = spectralFilterEntry(pRecord, strEmissionFilter);
    // patternNumber leaves the value alone on failure, so an unreadable entry yields 1, which is
    // neutral in the products built from these factors.
    double value = 1.0;
    if (!entry.isNull())
        patternNumber(entry, nIndex, value);
    return value;
}

} // namespace

double filterTransmissionOnly(CPLClickInfo* pRecord, const QString& strEmissionFilter)
{
    // Index 2 is the third number: an entry "640, 20, 0.9, 0.98" gives a transmission of 0.9 here
    // and a response of 0.98 from spectralResponse.
    return filterEntryNumber(pRecord, strEmissionFilter, 2);
}

double spectralResponse(CPLClickInfo* pRecord, const QString& strEmissionFilter)
{
    return filterEntryNumber(pRecord, strEmissionFilter, 3);
}

// Tries three places in turn: the camera's ND factor for the excitation filter, the fluorescent
// reference section, then the luminescent section. The first text that is not empty decides the
// result, even if it is not a number.
double ndFilterValue(CPLClickInfo* pRecord, bool* pbNumeric)
{
    if (pbNumeric)
        *pbNumeric = false;
    if (!pRecord)
        return -1.0;
    // Text that is not a number gives 0 with the flag false, which keeps it apart from -1, where
    // nothing was recorded.
    auto numeric = [pbNumeric](const QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (pbNumeric)
            *pbNumeric = ok;
        return ok ? v : 0.0;
    };
    const QString lumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
    const QString excitation = readText(pRecord, lumin, QStringLiteral("Excitation filter"));
    if (!excitation.isNull()) {
        const QString zoom = readText(pRecord, lumin, QStringLiteral("Zoom Enabled"));
        // Zoomed images have their own factor: for excitation filter "640" the key is "ND factor
        // for FOV Z 640" with zoom and "ND factor for 640" without. A missing zoom entry counts as
        // no zoom.
        const QString key = zoom.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("ND factor for FOV Z ") + excitation
                                : QStringLiteral("ND factor for ") + excitation;
        const QString value = readText(pRecord, PLConstants::CAMERAINFO_SECTION_KEY, key);
        if (!value.isEmpty())
            return numeric(value);
    }
    const QString reference = readText(pRecord, QStringLiteral("fluorescent reference image"),
                                       QStringLiteral("Fluorescence reference filter"));
    if (!reference.isEmpty())
        return numeric(reference);
    const QString luminReference = readText(pRecord, lumin, QStringLiteral("Fluorescence reference filter"));
    if (!luminReference.isEmpty())
        return numeric(luminReference);
    return -1.0;
}

} // namespace hxcorr

ESTATUS HX_getFilterNumberString(CPLSection* pImageSection, CPLClickInfo* pRecord, QString* pstrFilter)
{
    if (!pImageSection || !pstrFilter)
        return HXS_INVALID_POINTER;
    // The order sets the priority: "Emission filter" wins over "Filter", and the filter position
    // is consulted only when the section has neither.
    for (const QString& key : {QStringLiteral("Emission filter"), QStringLiteral("Filter")}) {
        if (pImageSection->isKeyPresent(key)) {
            *pstrFilter = (*pImageSection)[key];
            return HXS_NO_PROBLEM;
        }
    }
    int position = 0;
    const ESTATUS status = pImageSection->getValue(QStringLiteral("Filter Position"), &position);
    if (status != HXS_NO_PROBLEM)
        return status;
    CPLSection* camera = pRecord ? (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
    if (!camera)
        return HXS_ID_NOT_FOUND;
    // Position 3 is looked up as "Filter Position 3 label" and then as "EM Filter Position 3
    // label". The status of the second lookup is what the caller gets if both fail.
    if (camera->getValue(QString::asprintf("Filter Position %d label", position), pstrFilter) == HXS_NO_PROBLEM)
        return HXS_NO_PROBLEM;
    return camera->getValue(QString::asprintf("EM Filter Position %d label", position), pstrFilter);
}

double HX_GetExcitationPower(CPLSection* pCameraSection, QString strFilter, bool bHighLevel, bool bCarrier)
{
    const QString entry = cameraValue(pCameraSection, ExcitationPrefix + strFilter);
    if (entry.isNull())
        return 0.0;
    // Empty parts are kept so that a blank field still counts towards the four and the power
    // fields keep their positions.
    const QStringList parts = entry.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return 0.0;
    // The third field is the high level and the fourth the low one. A third field of 40 gives 40 /
    // 1000 = 0.04, or 0.066 with the default carrier coefficient of 1.65. Text that is not a
    // number counts as 0.
    double power = parts.at(bHighLevel ? 2 : 3).trimmed().toDouble() / 1000.0;
    if (bCarrier)
        power *= carrierCoefficient(pCameraSection);
    // Passing through float rounds the result to single precision, so it can differ from the plain
    // double product in the later digits.
    return static_cast<double>(static_cast<float>(power));
}

// Scales the source power by the ratio of the response at this wavelength to the one at 640 nm,
// then converts it to photons. A missing camera section gives -1, while missing entries or
// unusable numbers give 0.
double HX_GetTransmissionPowerThroughND2(CPLSection* pCameraSection, QString strWavelength, bool bHighLevel,
                                         bool bCarrier)
{
    if (!pCameraSection)
        return -1.0;
    // Equal to the 640 row of tableResponse, so the default pair of responses is on one scale.
    // Entries with five fields or more replace both sides of the ratio below.
    double r640 = 0.982;
    const QString filter = cameraValueOrNm(pCameraSection, FilterPrefix + strWavelength);
    const QString filter640 = cameraValueOrNm(pCameraSection, FilterPrefix + QStringLiteral("640"));
    if (filter640.isNull() || filter.isNull())
        return 0.0;

    // Used when the 640 excitation entry has no readable third number; a recorded one is divided
    // by 102, so 1530 gives 15.
    double power = 14.9;
    const QString source640 = cameraValueOrNm(pCameraSection, ExcitationPrefix + QStringLiteral("640"));
    double third = 0.0;
    if (!source640.isNull() && hxcorr::patternNumber(source640, 2, third))
        power = third / 102.0;

    double response = tableResponse(strWavelength.trimmed());
    // With five fields or more, the fifth is the response; if it cannot be read, the table value
    // stays. The 640 response then comes from the last field of its own entry, and a readable ND2
    // entry replaces the power without the division by 102.
    if (filter.split(QLatin1Char(',')).size() >= 5) {
        hxcorr::patternNumber(filter, 4, response);
        const QStringList fields640 = filter640.split(QLatin1Char(','));
        if (!fields640.isEmpty())
            r640 = fields640.last().trimmed().toDouble();
        const QString nd2 = cameraValue(pCameraSection, ExcitationPrefix + QStringLiteral("ND2"));
        if (!nd2.isNull() && hxcorr::patternNumber(nd2, 2, third))
            power = third;
    }

    const double lambda = strWavelength.trimmed().toDouble();
    // The low level divides by a factor that grows with wavelength, about 37,000 at 640 nm; the
    // high level uses 1.
    const double e = bHighLevel ? 1.0 : std::exp(lambda / 148.42697) * 497.91024 + 4.54028;
    // A recorded 640 nm response of 0 (or text that is not a number) would make the power infinite.
    if (!hxcorr::isUsableDivisor(r640 * e)) {
        hxcorr::logMessage(QStringLiteral("The 640 nm response of the spectral imaging filter is missing or zero; "
                                          "the power through ND2 cannot be computed."),
                           2);
        return 0.0;
    }
    double q = power / (r640 * e) * response;
    if (bCarrier)
        q *= carrierCoefficient(pCameraSection);
    // A wavelength text that is not a number reads as 0 and ends here.
    if (!(lambda > 0.0))
        return 0.0;
    // Dividing by the energy of one photon gives a photon count. At 640 nm that energy is about
    // 3.108e-19 J, so q = 14.9 becomes about 4.79e13.
    return 1e-6 / (PhotonEnergyConstant / lambda) * q;
}

double HX_getFilterTransmission(CHXSDataset* pDataset)
{
    if (!pDataset)
        return 1.0;
    const QString emission = pDataset->getEmissionFilter();
    if (emission.compare(QStringLiteral("Open"), Qt::CaseInsensitive) == 0)
        return 1.0;
    // An entry with transmission 0.9 and response 0.98 gives 0.882. A missing number contributes
    // 1, so the other factor passes through unchanged.
    return hxcorr::filterTransmissionOnly(hxcorr::record(pDataset), emission)
           * hxcorr::spectralResponse(hxcorr::record(pDataset), emission);
}

double HX_GetSpectralResponse(CHXSDataset* pDataset)
{
    if (!pDataset)
        return 1.0;
    return hxcorr::spectralResponse(hxcorr::record(pDataset), pDataset->getEmissionFilter());
}

double HX_getNDFilterValueForEfficiencyCalcs(CHXSDataset* pDataset)
{
    // Without the numeric flag, unreadable text arrives here as 0, while -1 still means that no
    // factor was recorded.
    return hxcorr::ndFilterValue(hxcorr::record(pDataset), nullptr);
}
