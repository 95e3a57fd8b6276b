// X-ray image resizing onto the optical geometry and conversion to absorption.

#include "hxcore/corrections/HXSXrayFns.h"

#include "CorrectionSupport_p.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include <cmath>

namespace {

// Two in-place operations on an X-ray image, both driven by entries of the acquisition record.
// Resizing picks a coefficient triple by imaging mode and field of view, derives a scaled size and
// an origin from it, and embeds a shrunken copy into the original frame. Absorption conversion
// finds a bright reference level from a cumulative histogram, subtracts a bias and takes a
// logarithm per pixel. The two share no state beyond the image and its record, and both leave it
// as floating point with refreshed statistics on success.
const QString XraySection = QStringLiteral("x-ray image");

} // namespace

ESTATUS HX_ResizeXrayImage(CPLClickInfo* pRecord, CPLClickInfo* pReference, CILImage* pImage)
{
    if (!pRecord || !pImage || !pImage->hasData())
        return HXS_NO_CLICKINFO_SECTIONS;
    CPLSection* camera = (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY];
    CPLSection* xray = (*pRecord)[XraySection];
    if (!camera || !xray || !xray->isKeyPresent(QStringLiteral("Field of View"))
        || !xray->isKeyPresent(QStringLiteral("Binning Factor")))
        return HXS_NO_CLICKINFO_SECTIONS;
    double fov = 0.0;
    xray->getValue(QStringLiteral("Field of View"), &fov);

    // The subject size of the luminescent section wins over that of the photograph; it stays 0
    // when neither section supplies one, which makes the magnification term below exactly 1.
    double subject = 0.0;
    if (!hxcorr::readNumber(pRecord, PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Subject size"), subject))
        hxcorr::readNumber(pRecord, PLConstants::PHOTOGRAPH_IMAGE_SECTION, QStringLiteral("Subject size"), subject);
    // The subject size is the starting value, and a reference height in the analysed record takes
    // its place.
    double reference = subject;
    hxcorr::readNumber(pReference, XraySection, QStringLiteral("X-ray Reference Height"), reference);

    QString pattern;
    double angle = 0.0;
    // A QRT angle above -1 decides the coefficient set first, so the imaging mode is looked at
    // only when there is no such angle.
    if (xray->getQRTAngle(&angle) == HXS_NO_PROBLEM && angle > -1.0) {
        pattern = QStringLiteral("Xray3 Resizing Coef at FOV %1");
        hxcorr::logMessage(QStringLiteral("Resizing for QRT-2 Image size"), 16);
    } else {
        // Spaces and letter case are dropped before the comparison, so "High Resolution" matches
        // as "highresolution"; an unknown or empty mode falls through to the normal size.
        const QString mode = (*xray)[QStringLiteral("Imaging Mode")].remove(QLatin1Char(' ')).toLower();
        if (mode == QLatin1String("highresolution")) {
            pattern = QStringLiteral("Xray4 Resizing Coef at FOV %1");
            hxcorr::logMessage(QStringLiteral("Resizing for High Resolution size"), 16);
        } else if (mode == QLatin1String("largeanimal")) {
            pattern = QStringLiteral("Xray2 Resizing Coef at FOV %1");
            hxcorr::logMessage(QStringLiteral("Resizing for large animal size"), 16);
        } else {
            pattern = QStringLiteral("Xray Resizing Coef at FOV %1");
            hxcorr::logMessage(QStringLiteral("Resizing for normal size"), 16);
        }
    }
    const QString key = pattern.arg(hxcorr::fieldOfViewKeyText(fov));
    if (!camera->isKeyPresent(key))
        return HXS_NO_CLICKINFO_SECTIONS;
    // The entry must hold exactly three comma-separated numbers: the scale k0, then the horizontal
    // and vertical offsets k1 and k2.
    const QStringList parts = (*camera)[key].split(QLatin1Char(','));
    if (parts.size() != 3)
        return HXS_NO_CLICKINFO_SECTIONS;
    const double k0 = parts.at(0).trimmed().toDouble();
    const double k1 = parts.at(1).trimmed().toDouble();
    const double k2 = parts.at(2).trimmed().toDouble();
    const double b = pImage->binningFactor();
    // The scale divides the magnification and the binning divides the offsets.
    if (!(k0 > 0.0) || !std::isfinite(k0) || !(b > 0.0))
        return HXS_NO_CLICKINFO_SECTIONS;

    const long W = pImage->getWidth();
    const long H = pImage->getHeight();
    // The magnification grows with the height and is 1 at height 0. With k0 = 0.5 and a height of
    // 15, 0.5 x 15 / 10 / 0.5 / 3 + 1 gives 1.5, so a width of 1000 becomes 0.5 x 1000 x 1.5 =
    // 750.
    const double g = (1.0 - k0) * reference / 10.0 / k0 / 3.0 + 1.0;
    if (!std::isfinite(g) || !(g > 0.0))
        return HXS_NO_CLICKINFO_SECTIONS;
    const long w = static_cast<long>(k0 * static_cast<double>(W) * g);
    const long h = static_cast<long>(k0 * static_cast<double>(H) * g);
    // Only shrinking or keeping the size is accepted, because the result is embedded in the
    // unchanged frame.
    if (w > W || h > H || w < 1 || h < 1)
        return HXS_NO_CLICKINFO_SECTIONS;
    // The origin is the centred position plus an offset reduced by magnification and binning: with
    // W = 1000, w = 750, k1 = 30, g = 1.5 and b = 2 it is 10 + 125 = 135.
    const long x0 = static_cast<long>(k1 / g / b + static_cast<double>((W - w) / 2));
    const long y0 = static_cast<long>(k2 / g / b + static_cast<double>((H - h) / 2));
    if (x0 < 0 || x0 > W - 1 || y0 < 0 || y0 > H - 1)
        return HXS_NO_CLICKINFO_SECTIONS;

    // Scaling happens on a separate image, since the original's pixels are overwritten with the
    // mean before the embedding.
    CILImage scaled(*pImage);
    if (!scaled.ChangeType(HXS_DT_FLOAT) || scaled.downSample(static_cast<int>(w), static_cast<int>(h),
                                                              IL_RESAMPLE_BILINEAR) != 0)
        return HXS_OUT_OF_MEMORY;
    scaled.RefreshImageStats();
    if (!pImage->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    pImage->setConstData(scaled.Mean());
    pImage->embed(scaled, x0, y0);
    pImage->RefreshImageStats();
    return HXS_NO_PROBLEM;
}

ESTATUS HX_XrayToAbsorption(CPLClickInfo* pRecord, CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return HXS_INVALID_POINTER;
    if (!pImage->ChangeType(HXS_DT_FLOAT))
        return HXS_OUT_OF_MEMORY;
    pImage->RefreshImageStats();
    const double maximum = pImage->Max();

    // The histogram spans 0 to the maximum in 1000 bins, so a found bin converts back to an
    // intensity as maximum x bin / 1000: bin 750 of a maximum of 4000 gives 3000.
    constexpr int Bins = 1000;
    CILHistogram histogram;
    histogram.setMaxBins(Bins);
    histogram.setImageMin(0.0);
    histogram.setImageMax(maximum);
    long bin = -1;
    if (pImage->Histogram(histogram)) {
        histogram.integrate();
        bin = histogram.findLevel(0.99 * static_cast<double>(pImage->getWidth()) * static_cast<double>(pImage->getHeight()));
    }
    // Without a level (an image with no positive values) the reference is 0 and the bias test fails.
    const float reference = bin >= 0 ? static_cast<float>(maximum * static_cast<double>(bin) / Bins) : 0.0f;
    hxcorr::logMessage(QStringLiteral("X-Ray Intensity Reference:%1,X-Ray Image Max:%2")
                           .arg(QString::number(reference), QString::number(maximum)),
                       16);

    double bias = 0.0;
    if (!hxcorr::readNumber(pRecord, XraySection, QStringLiteral("Read Bias Level"), bias)) {
        CPLSection* camera = pRecord ? (*pRecord)[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
        if (!camera)
            return HXS_NO_CLICKINFO_SECTIONS;
        hxcorr::readNumber(camera, QStringLiteral("Photo Bias Level"), bias);
    }
    // This test keeps the span below positive, which the division and the logarithm need. The
    // pixels still hold their intensities on this return, though already as floating point.
    if (bias >= reference) {
        hxcorr::logMessage(QStringLiteral("Readbias is higher than the intensity reference. Unable to convert Xray "
                                          "to absorprtion image"),
                           3);
        return HXS_NO_CLICKINFO_SECTIONS;
    }

    float* p = static_cast<float*>(pImage->get_data());
    const std::size_t n = static_cast<std::size_t>(pImage->getWidth()) * static_cast<std::size_t>(pImage->getHeight());
    const double span = static_cast<double>(reference) - bias;
    for (std::size_t i = 0; i < n; ++i) {
        // With a bias of 1000 and a reference of 3000, a pixel of 1200 gives 200 / 2000 = 0.1 and
        // so 10000, while a pixel of 3000 or more gives 0. A difference of exactly 0 is replaced
        // by 1 because its logarithm would be infinite, and values below the bias count by their
        // distance from it.
        double d = static_cast<double>(p[i]) - bias;
        if (d == 0.0)
            d = 1.0;
        const double value = -10000.0 * std::log10(std::fabs(static_cast<double>(static_cast<float>(d))) / span);
        p[i] = static_cast<float>(value < 0.0 ? 0.0 : value);
    }
    pImage->RefreshImageStats();
    return HXS_NO_PROBLEM;
}
