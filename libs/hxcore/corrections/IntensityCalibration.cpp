// Intensity calibration of the luminescent image between counts, radiance, radiant efficiency and
// efficiency.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"
#include "OpticalFactors_p.h"

#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <cmath>
#include <vector>

namespace {

// Converts luminescent pixels between units by reducing each request to one scalar plus optional
// per-pixel factors. Radiance is the hub: efficiency units are first undone to radiance, the
// calibration ratio then links radiance and counts, and efficiency units are finally built from
// radiance again. The smaller functions read the coefficient, exposure, binning, EM gain and
// filter factor from the dataset's record, and the main conversion gathers them before it touches
// a pixel. The recorded unit is shared state: it supplies the default source unit, so it must
// change only after the pixels have been converted.
const QString ExposureKey = QStringLiteral("Luminescent Exposure (Seconds)");
const QString BinningKey = QStringLiteral("Binning Factor");
const QString CalibrationKey = QStringLiteral("Intensity Calibration");
const QString FLReferenceSection = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_FL_REFERENCE];
// Applied to the calibration coefficient only when the requested unit is "watts".
constexpr double WattsPerPhoton = 3.313095e-19;

/// The image section of a type (the working image uses the luminescent section).
QString imageSection(tag_eimagetype eType)
{
    if (eType == HXS_IMAGE_WORKING_LUMINESCENT)
        eType = HXS_IMAGE_LUMINESCENT;
    const int i = static_cast<int>(eType);
    // A type outside 0 to 12 yields a null section name instead of indexing past the checked
    // range.
    return i >= 0 && i < 13 ? HXSGlobalConstants::g_strImageSections[i] : QString();
}

/// The EM gain value g of the recorded setting and the 14-bit ratio k; g is 0 without EM gain.
void emGain(CHXSDataset* pDataset, double& g, double& k)
{
    // Both outputs get their neutral values first, so a record without an EM gain setting returns
    // g = 0 and k = 1.
    g = 0.0;
    k = 1.0;
    CPLClickInfo* record = hxcorr::record(pDataset);
    int setting = 0;
    if (!hxcorr::readInt(record, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("EM Gain"), setting))
        return;
    // The recorded setting is an index into the camera's entries rather than the gain itself:
    // setting 3 reads "EM Gain 3 Value".
    hxcorr::readNumber(record, PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("EM Gain %1 Value").arg(setting), g);
    // The ratio is read only for a recorded ADC selection of 14; otherwise k stays 1.
    int adc = 16;
    if (hxcorr::readInt(record, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("ADC Selected"), adc) && adc == 14)
        hxcorr::readNumber(record, PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("EM Gain 14bit Ratio"), k);
}

/// The centre excitation wavelength of the dataset's excitation filter in nm.
double excitationWavelength(CHXSDataset* pDataset)
{
    const QString filter = pDataset->getExcitationFilter();
    bool ok = false;
    // A filter text that is a plain number is taken as the wavelength itself, so "640" gives 640;
    // only other texts go through the name table.
    const double nm = filter.toDouble(&ok);
    if (ok)
        return nm;
    static const struct {
        const char* name;
        double nm;
    } table[] = {{"GFP", 467.5},     {"DsRed", 525},     {"Cy5.5", 640},     {"ICG", 735},
                 {"GFP bkg", 425},   {"DsRed bkg", 475}, {"Cy5.5 bkg", 595}, {"ICG bkg", 680}};
    // Names must match exactly, including letter case; a name that is not in the table ends in the
    // logged 600 nm default.
    for (const auto& row : table) {
        if (filter == QLatin1String(row.name))
            return row.nm;
    }
    hxcorr::logMessage(QStringLiteral("Unable to obtain center excitation wavelength. Defaulting to 600nm"), 2);
    return 600.0;
}

/// The energy of one photon of the excitation wavelength in microjoules, at single precision; false
/// (error logged) for a wavelength that is not a positive number.
bool photonEnergy(CHXSDataset* pDataset, double& energy)
{
    const double nm = excitationWavelength(pDataset);
    if (!(nm > 0.0) || !std::isfinite(nm)) {
        hxcorr::logMessage(QStringLiteral("Error in efficiency calibration - the excitation wavelength is not a "
                                          "positive number."),
                           3);
        return false;
    }
    // The energy falls as the wavelength rises: 600 nm gives 1.989e-16 / 600 x 1e6 = 3.315e-13.
    // The cast rounds to single precision before the value is stored as a double.
    energy = static_cast<float>(1.989e-16 / nm * 1e6);
    return true;
}

/// Per-pixel factors and one scalar, applied to the image in one pass when every input is ready.
struct Conversion {
    // Callers fold every scalar factor into this one number, multiplying to undo a division and
    // dividing to apply one, so the pixels are rounded to float only once.
    double scale = 1.0;
    std::vector<CILImage> multiply; ///< float images of the image's size
    std::vector<CILImage> divide;   ///< float images of the image's size; a 0 divisor gives 0

    /// False (image unchanged) when the image cannot be made floating point.
    bool apply(CILImage& image) const
    {
        // The type change has to precede fetching the data pointer, because the loops below read
        // and write the buffer as floats.
        if (!image.ChangeType(HXS_DT_FLOAT))
            return false;
        float* p = static_cast<float*>(image.get_data());
        const std::size_t n = static_cast<std::size_t>(image.getWidth()) * static_cast<std::size_t>(image.getHeight());
        if (multiply.empty() && divide.empty()) {
            for (std::size_t i = 0; i < n; ++i)
                p[i] = static_cast<float>(p[i] * scale);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                // The scale comes first, then the multipliers, then the divisors, all in double
                // precision. A pixel of 200 with scale 0.5, mask value 1 and divisor 4 ends as 25.
                // The same index i is used in every factor, so each must have exactly the size of
                // the image.
                double v = p[i] * scale;
                for (const CILImage& m : multiply)
                    v *= static_cast<const float*>(m.get_data())[i];
                for (const CILImage& d : divide) {
                    const float q = static_cast<const float*>(d.get_data())[i];
                    v = q != 0.0f ? v / q : 0.0;
                }
                p[i] = static_cast<float>(v);
            }
        }
        hxcorr::pixelsWritten(image);
        return true;
    }
};

/// Makes \a factor a float image of the target's size (nearest for shrinking masks, bilinear for
/// enlarging); false when that fails.
bool fitToImage(CILImage& factor, const CILImage& target, IL_RESAMPLEMODES shrinkMode)
{
    if (!factor.ChangeType(HXS_DT_FLOAT))
        return false;
    const int w = static_cast<int>(target.getWidth());
    const int h = static_cast<int>(target.getHeight());
    if (factor.getWidth() != w || factor.getHeight() != h) {
        // The width alone chooses the direction: a narrower target shrinks with the caller's mode,
        // while an equal or wider one goes through the bilinear path.
        const int status = target.getWidth() < factor.getWidth() ? factor.downSample(w, h, shrinkMode)
                                                                 : factor.upSample(w, h, IL_RESAMPLE_BILINEAR);
        if (status != 0)
            return false;
    }
    // The size is checked again after resampling because Conversion::apply indexes the factor with
    // the image's pixel index and does no bounds check of its own.
    return factor.getWidth() == w && factor.getHeight() == h;
}

/// The efficiency reference for \a unit as a factor of \a image: lens-corrected like the image when
/// the image is, and resampled to its size. \a energy is the photon energy for radiant efficiency,
/// else 1. A non-zero status leaves \a reference unusable.
int efficiencyReference(CHXSDataset* pDataset, const QString& unit, int lensState, const QString& label,
                        const QString& warning, const CILImage& image, CILImage& reference, double& energy)
{
    const int status = HX_getCalibrated_FLBKGREF_Image(pDataset, reference, unit.toLatin1().constData());
    if (status != HXS_NO_PROBLEM)
        return status;
    // A lens state of 0 means the image is uncorrected, so the reference stays uncorrected too;
    // states above 1 set the flag passed to the correction. A failed correction is only logged and
    // does not stop the conversion.
    if (lensState != 0 && applyLensDistortionCorrection(pDataset, lensState > 1, &reference, label) != 0)
        hxcorr::logMessage(warning, 2);
    if (!fitToImage(reference, image, IL_RESAMPLE_AVERAGE))
        return HXS_UNKNOWN_ERROR;
    energy = 1.0;
    // The photon energy matters only for radiant efficiency. Callers multiply by it when undoing
    // that unit and divide by it when producing it, so plain efficiency keeps the neutral 1.
    if (hxcorr::isUnit(unit, HXS_UNIT_RADIANT_EFFICIENCY) && !photonEnergy(pDataset, energy))
        return HXS_UNKNOWN_ERROR;
    return HXS_NO_PROBLEM;
}

} // namespace

QString HX_getCurrentCalibType(tag_eimagetype eImageType, CHXSDataset* pDataset)
{
    const QString value = hxcorr::readText(hxcorr::record(pDataset), imageSection(eImageType), CalibrationKey);
    // Only a null text is replaced by counts; a text that is empty but not null is returned as it
    // stands.
    return value.isNull() ? hxcorr::unitText(HXS_UNIT_COUNTS) : value;
}

void HX_getIntensityCalibrationKeyFromFNumAndFOV(QString strFNumber, double dFieldOfView, QString& strKey)
{
    // Both parts must be spelled as in the camera record, since the key is looked up as text; the
    // f-number is therefore inserted unchanged as a string, not reformatted from a number.
    strKey = QStringLiteral("Coef C-ccd at FOV %1, f%2").arg(hxcorr::fieldOfViewKeyText(dFieldOfView), strFNumber);
}

double HX_CanCalibrateIntensity(tag_eimagetype eImageType, CHXSDataset* pDataset)
{
    CPLClickInfo* record = hxcorr::record(pDataset);
    const QString section = imageSection(eImageType);
    const QString fNumber = hxcorr::readText(record, section, QStringLiteral("f Number"));
    double fov = 0.0;
    hxcorr::readNumber(record, section, QStringLiteral("Field of View"), fov);
    double exposure = 0.0;
    // The exposure later becomes a divisor, so a missing or zero one already counts as "cannot be
    // calibrated" here.
    if (!hxcorr::readNumber(record, section, ExposureKey, exposure) || exposure == 0.0)
        return 0.0;
    QString key;
    HX_getIntensityCalibrationKeyFromFNumAndFOV(fNumber, fov, key);
    double coefficient = 0.0;
    if (!hxcorr::readNumber(record, PLConstants::CAMERAINFO_SECTION_KEY, key, coefficient)) {
        hxcorr::logMessage(QStringLiteral("Unable to find Coef C-ccd for FOV %1 f/%2").arg(QString::number(fov), fNumber),
                           2);
        return 0.0;
    }
    // A coefficient that is infinite or not a number is folded into the same 0 that callers test
    // for.
    return std::isfinite(coefficient) ? coefficient : 0.0;
}

double HX_getImageIntensityCalibrationValue(tag_eimagetype eImageType, CHXSDataset* pDataset, const char* pszUnit,
                                            double* pdBinning)
{
    const double coefficient = HX_CanCalibrateIntensity(eImageType, pDataset);
    const QString unit = QString::fromLatin1(pszUnit ? pszUnit : "");
    // This early return leaves the caller's binning variable untouched.
    // HX_getIntensityCalibrationRatio relies on that to tell whether a calibration value was
    // really computed.
    if (coefficient == 0.0 || unit.isEmpty() || hxcorr::isUnit(unit, HXS_UNIT_COUNTS)
        || hxcorr::isUnit(unit, HXS_UNIT_EFFICIENCY))
        return 1.0;
    double value = coefficient;
    if (unit.compare(QStringLiteral("watts"), Qt::CaseInsensitive) == 0)
        value *= WattsPerPhoton;
    CPLClickInfo* record = hxcorr::record(pDataset);
    const QString section = imageSection(eImageType);
    double exposure = 0.0;
    hxcorr::readNumber(record, section, ExposureKey, exposure);
    double binning = 1.0;
    hxcorr::readNumber(record, section, BinningKey, binning);
    // Binning is squared in the divisor below, so a zero, negative or non-finite entry is replaced
    // by 1 with a warning instead of spoiling the value.
    if (!(binning > 0.0) || !std::isfinite(binning)) {
        hxcorr::logMessage(QStringLiteral("The recorded binning factor is not a positive number; a binning of 1 is "
                                          "used for the calibration."),
                           2);
        binning = 1.0;
    }
    if (pdBinning)
        *pdBinning = binning;
    // A coefficient of 1000000 with an exposure of 10 s and a binning of 4 gives 1000000 / (10 x
    // 16) = 6250 per count. The exposure cannot be 0 here, because that case has returned 1 above.
    return value / (exposure * binning * binning);
}

double HX_getIntensityCalibrationRatio(tag_eimagetype eImageType, CHXSDataset* pDataset, QString strFromUnit,
                                       QString strToUnit)
{
    // Equal units return exactly 1, which the main conversion uses as its sign that neither filter
    // nor EM gain has to be applied.
    if (strFromUnit.compare(strToUnit, Qt::CaseInsensitive) == 0)
        return 1.0;
    // The recorded binning is known only when a calibration value was computed; an image that cannot
    // be calibrated keeps its counts whatever its binning.
    double binning = 0.0;
    const double from = HX_getImageIntensityCalibrationValue(eImageType, pDataset, strFromUnit.toLatin1().constData(),
                                                             &binning);
    const double to = HX_getImageIntensityCalibrationValue(eImageType, pDataset, strToUnit.toLatin1().constData(),
                                                           &binning);
    // Each value is the worth of one count in its unit, with counts at 1. Counts to radiance is
    // thus 6250 / 1 for the example of 6250 per count, and radiance to counts is 1 / 6250.
    double ratio = to / from;
    CILImage* working = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if ((eImageType == HXS_IMAGE_LUMINESCENT || eImageType == HXS_IMAGE_WORKING_LUMINESCENT) && working
        && binning > 0.0) {
        const double imageBinning = working->binningFactor();
        // The calibration value used the recorded binning, so a working image with another binning
        // needs a correction. Both are rounded to whole numbers first, so tiny differences do not
        // count as a change.
        if (static_cast<int>(imageBinning + 0.5) != static_cast<int>(binning + 0.5) && imageBinning > 0.0) {
            // With a recorded binning of 4 and a working image binned by 8, q is 2 and the ratio
            // towards radiance falls from 6250 to 6250 / 4 = 1562.5, the same as 1000000 / (10 x
            // 64). Towards counts the factor is applied the other way round; other target units
            // keep the ratio as it is.
            const double q = imageBinning / binning;
            if (hxcorr::isUnit(strToUnit, HXS_UNIT_RADIANCE))
                ratio /= q * q;
            else if (hxcorr::isUnit(strToUnit, HXS_UNIT_COUNTS))
                ratio *= q * q;
        }
    }
    return ratio;
}

double HX_getEMGainCalibrationRatio(CHXSDataset* pDataset, QString strUnit)
{
    double g = 0.0, k = 1.0;
    emGain(pDataset, g, k);
    // Without EM gain g is 0, and the neutral factor 1 is returned instead of a division by zero.
    if (!(g > 0.0) || !hxcorr::isUsableDivisor(g * k))
        return 1.0;
    // The two directions are reciprocal: with g = 20 and k = 0.5, radiance gets 0.1 and counts get
    // 10.
    if (hxcorr::isUnit(strUnit, HXS_UNIT_RADIANCE))
        return 1.0 / (g * k);
    if (hxcorr::isUnit(strUnit, HXS_UNIT_COUNTS))
        return g * k;
    return 1.0;
}

double HX_CalibrateIntensityWithFilterTrans(tag_eimagetype eImageType, CHXSDataset* pDataset, QString strFromUnit,
                                            QString strToUnit)
{
    const double ratio = HX_getIntensityCalibrationRatio(eImageType, pDataset, strFromUnit, strToUnit);
    // The emission-filter factor holds the spectral response once, as the conversion applies it.
    const double filter = HX_getFilterTransmission(pDataset);
    // An unusable filter factor drops out here and the plain ratio is returned, whereas
    // HX_getCalibratedLuminImage refuses the conversion in that case.
    if (!hxcorr::isUsableDivisor(filter))
        return ratio;
    // With a ratio of 6250 and a filter factor of 0.5 the result towards radiance is 12500. EM
    // gain is not part of it; HX_getEMGainCalibrationRatio supplies that separately.
    if (hxcorr::isUnit(strToUnit, HXS_UNIT_RADIANCE))
        return ratio / filter;
    if (hxcorr::isUnit(strToUnit, HXS_UNIT_COUNTS))
        return ratio * filter;
    return ratio;
}

bool HX_isLuminImageInUnit(CHXSDataset* pDataset, const char* pszUnit)
{
    return pDataset
           && hxcorr::sameUnit(HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, pDataset),
                               QString::fromLatin1(pszUnit ? pszUnit : ""));
}

ESTATUS HX_getCalibratedLuminImage(CHXSDataset* pDataset, const char* pszUnit, CILImage* pImage, QString strFromUnit,
                                   QString strLabel)
{
    const QString unit = QString::fromLatin1(pszUnit ? pszUnit : "");
    // Read ahead of the pointer checks, hence the null test of its own. The state decides whether
    // the reference images get the same lens correction as the image they are combined with.
    const int lensState = pImage ? pImage->getLensDistortionCorrected() : 0;
    if (!pDataset || !pImage || !pImage->hasData())
        return HXS_INVALID_POINTER;
    if (hxcorr::isUnit(unit, HXS_UNIT_EFFICIENCY) && !pDataset->isFLRefImagePresent())
        return HXS_INVALID_POINTER;
    // The working image is required even when another image is converted, because the calibration
    // ratio takes the actual binning from it.
    if (!hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT))
        return HXS_INVALID_POINTER;
    const bool trans = pDataset->hasTransIlluminationSource();
    QString from = strFromUnit.isEmpty() ? HX_getCurrentCalibType(HXS_IMAGE_LUMINESCENT, pDataset) : strFromUnit;
    // Already in the unit asked for (from the recorded unit: HX_isLuminImageInUnit). An efficiency
    // asked for with the data preview's median filter is made again from radiance, whatever unit
    // the working image is shown in: the filter smooths the reference the image is divided by.
    const bool bMedianEfficiency = hxcorr::isUnit(unit, HXS_UNIT_EFFICIENCY) && pDataset->isTransFluorescentDataset()
                                   && pDataset->getNTFMedianFilterSize() > 1;
    if (hxcorr::sameUnit(from, unit) && !bMedianEfficiency)
        return HXS_NO_PROBLEM;
    // Without a calibration coefficient no physical unit can be computed: only counts are possible,
    // and an image must not be labelled with a unit its pixels are not in.
    if (!hxcorr::isUnit(unit, HXS_UNIT_COUNTS) && HX_CanCalibrateIntensity(HXS_IMAGE_LUMINESCENT, pDataset) == 0.0) {
        hxcorr::logMessage(QStringLiteral("The luminescent image of %1 has no intensity calibration coefficient; it "
                                          "stays in counts.")
                               .arg(pDataset->getClickNumber()),
                           3);
        return HXS_NOT_SUPPORTED;
    }
    const QString radiance = hxcorr::unitText(HXS_UNIT_RADIANCE);
    const QString missingPower = QStringLiteral("Missing bottom illumination source power to compute Radiant Efficiency");
    // The power is a divisor for trans-illumination data, so a zero one is refused before any
    // factor is prepared.
    if (trans && hxcorr::isUnit(unit, HXS_UNIT_RADIANT_EFFICIENCY) && pDataset->getBottomIlluminationPower() == 0.0) {
        hxcorr::logMessage(missingPower, 3);
        return HXS_INVALID_POINTER;
    }

    // Every factor is prepared first; the image is changed only once all of them are known.
    Conversion conversion;

    // Undoing efficiency: back to radiance through the reference the image was divided by.
    if (hxcorr::isUnit(from, HXS_UNIT_EFFICIENCY) || (hxcorr::isUnit(from, HXS_UNIT_RADIANT_EFFICIENCY) && !trans)) {
        CILImage reference;
        double energy = 1.0;
        // The reference is requested for the source unit, not the target, so that it matches the
        // one used in the earlier division.
        const int status = efficiencyReference(pDataset, from, lensState, strLabel,
                                               QStringLiteral("Unable to apply lens distortion to fluorescence "
                                                              "reference image!"),
                                               *pImage, reference, energy);
        if (status != HXS_NO_PROBLEM)
            return static_cast<ESTATUS>(status);
        // Multiplying by the reference and the photon energy reverses the division done at the end
        // of this function. The source then counts as radiance, and the remaining steps run as if
        // the image had been radiance from the start. Going from efficiency to radiant efficiency
        // therefore multiplies by one reference and divides by another in a single pass.
        conversion.multiply.push_back(reference);
        conversion.scale *= energy;
        from = radiance;
    }
    // Undoing radiant efficiency of trans-illumination data: back to radiance by the power.
    if (trans && hxcorr::isUnit(from, HXS_UNIT_RADIANT_EFFICIENCY)) {
        const double power = pDataset->getBottomIlluminationPower();
        // This repeats the power test for the source unit, since the check further up covers only
        // radiant efficiency as the target.
        if (!(power > 0.0) || !std::isfinite(power)) {
            hxcorr::logMessage(missingPower, 3);
            return HXS_INVALID_POINTER;
        }
        conversion.scale *= power;
        from = radiance;
    }

    // For trans-illumination data radiant efficiency is radiance divided by the illumination
    // power, so it does not take the reference-image route; plain efficiency takes that route for
    // either kind of data.
    const bool toEfficiency = hxcorr::isUnit(unit, HXS_UNIT_EFFICIENCY)
                              || (hxcorr::isUnit(unit, HXS_UNIT_RADIANT_EFFICIENCY) && !trans);
    // Both efficiency units stop at radiance in the ratio step and receive their own divisor
    // afterwards.
    const QString to = hxcorr::isUnit(unit, HXS_UNIT_EFFICIENCY) || hxcorr::isUnit(unit, HXS_UNIT_RADIANT_EFFICIENCY)
                           ? radiance
                           : unit;
    const double ratio = HX_getIntensityCalibrationRatio(HXS_IMAGE_LUMINESCENT, pDataset, from, to);
    if (!std::isfinite(ratio)) {
        hxcorr::logMessage(QStringLiteral("The intensity calibration ratio is not a number; the image was not "
                                          "calibrated."),
                           3);
        return HXS_UNKNOWN_ERROR;
    }
    // When source and target are both radiance at this point, the ratio is exactly 1 and the block
    // is skipped, so filter and EM gain, already contained in the radiance values, are not applied
    // a second time.
    if (ratio != 1.0) {
        const double filter = HX_getFilterTransmission(pDataset);
        double g = 0.0, k = 1.0;
        emGain(pDataset, g, k);
        const bool toRadiance = hxcorr::isUnit(to, HXS_UNIT_RADIANCE);
        const bool toCounts = hxcorr::isUnit(to, HXS_UNIT_COUNTS);
        // Filter and gain are divisors towards radiance and multipliers towards counts, and an
        // unusable one is refused in both directions. A gain of 0 means that no EM gain is
        // recorded and does not block the conversion.
        if ((toRadiance || toCounts) && (!hxcorr::isUsableDivisor(filter) || (g > 0.0 && !hxcorr::isUsableDivisor(g * k)))) {
            hxcorr::logMessage(QStringLiteral("The emission filter factor or the EM gain of the record is 0 or not a "
                                              "number; the image was not calibrated."),
                               3);
            return HXS_UNKNOWN_ERROR;
        }
        conversion.scale *= ratio;
        if (toRadiance) {
            // With a ratio of 6250, a filter factor of 0.5, g = 20 and k = 0.5, the scale becomes
            // 6250 / 0.5 / 10 = 1250. The counts branch inverts each step and arrives at 1 / 1250,
            // so a round trip restores the values apart from rounding.
            conversion.scale /= filter;
            if (g > 0.0)
                conversion.scale /= g * k;
        } else if (toCounts) {
            conversion.scale *= filter;
            if (g > 0.0)
                conversion.scale *= g * k;
        }
    }

    if (toEfficiency) {
        if (pDataset->isTransFluorescentDataset()) {
            CILImage* transmission = hxcorr::coreImage(pDataset, HXS_IMAGE_FL_REFERENCE);
            if (!transmission || !transmission->hasData()) {
                hxcorr::logMessage(QStringLiteral("Error in efficiency calibration - Unable to access fluorescent "
                                                  "reference image instance."),
                                   3);
                return HXS_INVALID_POINTER;
            }
            // Lens correction is applied to a separate image object, and the mask is made from
            // that result so that it lines up with the corrected image.
            CILImage corrected(*transmission);
            if (lensState != 0 && applyLensDistortionCorrection(pDataset, lensState > 1, &corrected, strLabel) != 0)
                hxcorr::logMessage(QStringLiteral("Unable to apply lens distortion to transmission image!"), 2);
            // The threshold is 99 unless the fluorescent reference section records its own minimal
            // count.
            int minimal = 99;
            hxcorr::readInt(hxcorr::record(pDataset), FLReferenceSection, PLConstants::NORMALIZATION_MINIMAL_COUNTS,
                            minimal);
            CILImage mask;
            if (!corrected.Threshold(static_cast<float>(minimal), mask) || !fitToImage(mask, *pImage, IL_RESAMPLE_NEAREST))
                return HXS_UNKNOWN_ERROR;
            // The mask joins the multipliers, so pixels where it is 0 come out as 0 whatever the
            // reference holds there.
            conversion.multiply.push_back(mask);
            // A photo mask is optional; when there is one, it multiplies on top of the threshold
            // mask, and a pixel survives only where both are non-zero.
            if (CILImage* photoMask = pDataset->getPhotoMask()) {
                CILImage photo(*photoMask);
                if (!fitToImage(photo, *pImage, IL_RESAMPLE_NEAREST))
                    return HXS_UNKNOWN_ERROR;
                conversion.multiply.push_back(photo);
            }
        }
        CILImage reference;
        double energy = 1.0;
        // A failure here can return directly, because the masks and factors gathered so far live
        // in the local conversion and the image has not been changed.
        const int status = efficiencyReference(pDataset, unit, lensState, strLabel,
                                               QStringLiteral("Unable to apply lens distortion to transmission image!"),
                                               *pImage, reference, energy);
        if (status != HXS_NO_PROBLEM)
            return static_cast<ESTATUS>(status);
        // The data preview's median filter of a trans-fluorescence image smooths the reference it
        // is divided by, while its caller has set the size for this one calibration.
        const int nMedian = pDataset->isTransFluorescentDataset() ? pDataset->getNTFMedianFilterSize() : 0;
        // The filter runs after the reference has been resampled, so its size is counted in pixels
        // of the image being calibrated. Sizes of 0 and 1 leave the reference unfiltered.
        if (nMedian > 1 && reference.medianFilter(nMedian) != 0)
            return HXS_OUT_OF_MEMORY;
        // The reference goes in as a divisor, so its zero pixels give 0 in the result instead of
        // an infinity.
        conversion.divide.push_back(reference);
        conversion.scale /= energy;
    } else if (trans && hxcorr::isUnit(unit, HXS_UNIT_RADIANT_EFFICIENCY)) {
        const double power = pDataset->getBottomIlluminationPower();
        if (power > 0.0)
            conversion.scale /= power;
    }

    // When nothing is left to apply, the pixels and their data type stay as they are, since even a
    // scale of 1 would turn the image into floating point.
    if (conversion.scale != 1.0 || !conversion.multiply.empty() || !conversion.divide.empty()) {
        // Individually finite factors can still overflow when combined, so the product is tested
        // once more before the image is written.
        if (!std::isfinite(conversion.scale))
            return HXS_UNKNOWN_ERROR;
        if (!conversion.apply(*pImage))
            return HXS_OUT_OF_MEMORY;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS doImageIntensityCalibration(CHXSDataset* pDataset, const char* pszUnit)
{
    CPLSection* lumin = hxcorr::luminSection(pDataset);
    if (!lumin)
        return HXS_ID_NOT_FOUND;
    if (CILImage* working = hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT)) {
        // The empty source unit makes the conversion start from the recorded unit, so that entry
        // must still describe the current pixels at this point.
        const ESTATUS status = HX_getCalibratedLuminImage(pDataset, pszUnit, working, QString(),
                                                          QStringLiteral("Load Images"));
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    // The unit is recorded last, after the pixels have changed. Recording it earlier would make
    // the conversion see equal units and normally skip the work, and a failed conversion would
    // leave a wrong label behind.
    return lumin->addKeyValue(CalibrationKey, QString::fromLatin1(pszUnit ? pszUnit : ""));
}
