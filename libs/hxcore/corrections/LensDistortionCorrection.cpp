// Lens-distortion correction at the fields of view C and D.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLCCDUtility.h"
#include "hximage/CILImage.h"
#include "hxreconmath/lens/OpticalCorrection.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

/// Mapping polynomials of one field of view: the first gives x, the second y.
struct LensCoefficients {
    double first[VTNT::kLensCoefficientCount];
    double second[VTNT::kLensCoefficientCount];
};

// The numbers are filled in by position, so their order is part of the data. A row with fewer than
// kLensCoefficientCount entries would still compile and leave zeros at its end.
const LensCoefficients FieldOfViewC = {
    {0.013699, 1.0087, 0.00031254, -3.6206e-05, 2.4029e-06, -1.8335e-06, -6.5412e-06, 2.0195e-08, -6.5979e-06,
     -3.0807e-08},
    {-0.0039002, -0.00014409, 1.0086, -7.7915e-06, -3.0278e-05, -6.8921e-06, -2.6401e-08, -6.633e-06, -1.3743e-08,
     -6.5466e-06}};
const LensCoefficients FieldOfViewD = {
    {-0.0036645, 1.0076, 0.00026177, -7.5112e-06, 3.7995e-06, 5.8425e-06, -3.1514e-06, 5.5419e-09, -3.0486e-06,
     -3.572e-08},
    {0.0011944, -0.00013263, 1.0074, -6.6618e-06, -1.025e-05, -2.3831e-06, -2.3108e-08, -3.1206e-06, 2.5505e-08,
     -3.1228e-06}};

constexpr double SensorCentre = 960.0; ///< optical centre in unbinned CCD pixels

/// The coefficients of the field of view, or null for a field of view that is not corrected.
const LensCoefficients* coefficientsFor(CPLClickInfo* pRecord, double dFieldOfView)
{
    QByteArray letter;
    // An unnamed field of view ends the same way as one other than C or D: with null, which both
    // entry points report as HXS_NO_PROBLEM while leaving pixels and correction flag unchanged.
    if (!getFOVName(pRecord, dFieldOfView, letter))
        return nullptr;
    // Upper-casing first lets "c" and "C" select the same table.
    const QByteArray upper = letter.toUpper();
    if (upper == "C")
        return &FieldOfViewC;
    if (upper == "D")
        return &FieldOfViewD;
    return nullptr;
}

/// Processor seconds since \a start.
double processorSeconds(std::clock_t start)
{
    // The cast has to come before the division: where clock_t is an integer type, dividing first
    // would drop the fraction of a second.
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

/// Resamples the image through the mapping in double precision and writes the result back in the
/// image's own pixel type; the image is not touched when the routine refuses (empty result).
bool correctImage(CILImage& image, const LensCoefficients& c, double dFieldOfView, bool bJacobian)
{
    const long w = image.getWidth();
    const long h = image.getHeight();
    const double binning = image.binningFactor();
    // Written as !(binning > 0.0) so that a NaN binning is refused along with zero and negative
    // values; binning is a divisor below.
    if (!image.hasData() || w < 1 || !(binning > 0.0))
        return false;
    // The pixel size follows the actual width, so a binned image gets larger pixels: a field of
    // view of 12.0 over 480 pixels gives 120 / 480 = 0.25.
    const double pixelSize = dFieldOfView * 10.0 / static_cast<double>(w);
    // The centre has to be in the pixels of this image, not of the sensor: at binning 4 it is 960
    // / 4 = 240. The same value serves for x and y.
    const double centre = SensorCentre / binning;
    CILImage work(image);
    if (!work.ChangeType(HXS_DT_DOUBLE))
        return false;
    // Taken only after ChangeType, because the buffer holds doubles only from then on. The result
    // arrives in a separate vector, so work's buffer can be overwritten below.
    const double* in = static_cast<const double*>(work.get_data());
    const std::vector<double> out =
        bJacobian ? VTNT::opticalCorrectionInterpJacobian(in, static_cast<int>(w), static_cast<int>(h), c.first,
                                                          c.second, pixelSize, centre, centre)
                  : VTNT::opticalCorrectionInterp(in, static_cast<int>(w), static_cast<int>(h), c.first, c.second,
                                                  pixelSize, centre, centre);
    // Guards the copy below: an empty or wrongly sized result must not be copied over a buffer of
    // w * h doubles.
    if (out.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return false;
    std::memcpy(work.get_data(), out.data(), out.size() * sizeof(double));
    // Converting back before the final copy makes the bytes in work match the layout of the image,
    // whose own data size sets the length of that copy.
    if (!work.ChangeType(image.getDataType()))
        return false;
    std::memcpy(image.get_data(), work.get_data(), image.getDataSize());
    // Comes after the pixels are in place. The flag is set last and only on success: 2 for the
    // Jacobian form, 1 for the plain one. Callers treat a nonzero flag as "do not resample again",
    // so a refused image can still be tried later.
    hxcorr::pixelsWritten(image);
    image.setLensDistortionCorrected(bJacobian ? 2 : 1);
    return true;
}

void reportTime(const QString& strClickNumber, const CILImage& image, const char* what, std::clock_t start)
{
    // The multi-argument arg() replaces all markers in one pass, so a percent sign inside the
    // click number is not taken for another marker.
    const QString line = QStringLiteral("%1: LDC for bin%2 %3 took %4 sec.")
                             .arg(strClickNumber, QString::number(image.binningFactor()), QLatin1String(what),
                                  QString::number(processorSeconds(start)));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// One text covers every refusal by correctImage, including a failed change of pixel type or a
// result of the wrong size.
void logRefused(const QString& strClickNumber)
{
    hxcorr::logMessage(QStringLiteral("Lens distortion correction of %1 failed: the field of view or the binning of "
                                      "the image is not usable.")
                           .arg(strClickNumber),
                       3);
}

} // namespace

// A given pImage replaces the working luminescent image, but the field of view still comes from
// the dataset's luminescent section, and the dataset's companion images are corrected too. Only a
// refusal of the main image shows in the return value.
int applyLensDistortionCorrection(CHXSDataset* pDataset, bool bJacobian, CILImage* pImage, QString strLabel)
{
    Q_UNUSED(strLabel);
    CILImage* image = pImage ? pImage : hxcorr::coreImage(pDataset, HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pDataset || !image || !image->hasData())
        return HXS_INVALID_IMAGE;
    // An image corrected in either form is never resampled again.
    if (image->getLensDistortionCorrected() != 0)
        return HXS_NO_PROBLEM;
    const std::clock_t start = std::clock();
    CPLClickInfo* record = hxcorr::record(pDataset);
    CPLSection* lumin = hxcorr::luminSection(pDataset);
    if (!record || !record->isSectionPresent(PLConstants::CAMERAINFO_SECTION_KEY) || !lumin
        || !lumin->isKeyPresent(QStringLiteral("Field of View")))
        return HXS_NO_CLICKINFO_SECTIONS;
    double fov = 0.0;
    lumin->getValue(QStringLiteral("Field of View"), &fov);
    const LensCoefficients* c = coefficientsFor(record, fov);
    if (!c)
        return HXS_NO_PROBLEM;
    const QString click = pDataset->getClickNumber();
    if (!correctImage(*image, *c, fov, bJacobian)) {
        logRefused(click);
        return HXS_INVALID_ARGUMENT;
    }
    reportTime(click, *image, "image", start);

    const struct {
        tag_eimagetype type;
        const char* what;
    } companions[] = {{HXS_IMAGE_PHOTOGRAPHIC, "photo"}, {HXS_IMAGE_STRUCTURE, "SLA"}, {HXS_IMAGE_REFERENCE, "SLAREF"}};
    for (const auto& companion : companions) {
        CILImage* other = hxcorr::coreImage(pDataset, companion.type);
        // Skips a photograph already handled by applyLensDistortionCorrectionPhotograph. It also
        // prevents a second resampling when pImage was itself one of these images, since its flag
        // is set by now.
        if (!other || other->getLensDistortionCorrected() != 0)
            continue;
        const std::clock_t otherStart = std::clock();
        // Companions use the luminescent field of view and the plain form even when bJacobian is
        // set, so their flag becomes 1 while the main image has 2. A refusal is logged and the
        // loop goes on to the next image.
        if (correctImage(*other, *c, fov, false))
            reportTime(click, *other, companion.what, otherStart);
        else
            logRefused(click);
    }
    return HXS_NO_PROBLEM;
}

// Corrects the photograph alone, using the field of view from its own section instead of the
// luminescent one, and the plain form without a timing line.
int applyLensDistortionCorrectionPhotograph(CHXSDataset* pDataset)
{
    CILImage* photo = hxcorr::coreImage(pDataset, HXS_IMAGE_PHOTOGRAPHIC);
    if (!pDataset || !photo || !photo->hasData())
        return HXS_INVALID_IMAGE;
    CPLClickInfo* record = hxcorr::record(pDataset);
    CPLSection* section = hxcorr::section(pDataset, PLConstants::PHOTOGRAPH_IMAGE_SECTION);
    if (!record->isSectionPresent(PLConstants::CAMERAINFO_SECTION_KEY) || !section
        || !section->isKeyPresent(QStringLiteral("Field of View")))
        return HXS_NO_CLICKINFO_SECTIONS;
    double fov = 0.0;
    section->getValue(QStringLiteral("Field of View"), &fov);
    const LensCoefficients* c = coefficientsFor(record, fov);
    // Nothing to correct and already corrected both count as success, so repeated calls do no harm
    // to the pixels.
    if (!c || photo->getLensDistortionCorrected() != 0)
        return HXS_NO_PROBLEM;
    if (!correctImage(*photo, *c, fov, false)) {
        logRefused(pDataset->getClickNumber());
        return HXS_INVALID_ARGUMENT;
    }
    return HXS_NO_PROBLEM;
}
