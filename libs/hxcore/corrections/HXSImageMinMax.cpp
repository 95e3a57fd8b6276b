// Image minimum, maximum and automatic display ranges.

#include "hxcore/corrections/HXSImageMinMax.h"

#include "CorrectionSupport_p.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILROIObject.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/// Installs a rectangle statistics mask on an image for the lifetime of the object and puts the
/// image's own mask back afterwards, followed by a refresh of the statistics.
class TemporaryStatsMask
{
public:
    /// Mask of the image size with value 1 on the inclusive rectangle (x1, y1)-(x2, y2).
    TemporaryStatsMask(CILImage& image, long x1, long y1, long x2, long y2)
        : m_image(image), m_previous(image.takeStatsMask())
    {
        auto mask = std::make_unique<CILROIObject>();
        if (mask->initMask(1, image.getWidth(), image.getHeight(), 0)) {
            mask->AddMaskRect(x1, y1, x2, y2, 1);
            m_image.setStatsMask(mask.release());
        }
        m_image.RefreshImageStats();
    }
    ~TemporaryStatsMask()
    {
        m_image.setStatsMask(m_previous);
        m_image.RefreshImageStats();
    }
    TemporaryStatsMask(const TemporaryStatsMask&) = delete;
    TemporaryStatsMask& operator=(const TemporaryStatsMask&) = delete;

private:
    CILImage& m_image;
    CILROIObject* m_previous;
};

/// Edges of the noise peak of a histogram at half its height; -1 for a missing edge.
struct PeakWidth {
    long peak = 0;
    long left = -1;
    long right = -1;
};

PeakWidth halfMaximumEdges(const std::vector<double>& counts)
{
    PeakWidth w;
    const long n = static_cast<long>(counts.size());
    w.peak = static_cast<long>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const double half = counts[static_cast<std::size_t>(w.peak)] / 2.0;
    auto at = [&](long i) { return counts[static_cast<std::size_t>(i)]; };

    long i = -1;
    for (long k = w.peak + 1; k < n; ++k) {
        if (at(k) < half) {
            i = k;
            break;
        }
    }
    if (i >= 0) {
        // A later rise above the half level within 100 bins moves the edge half-way towards it.
        long j = i;
        for (long k = std::min(i + 100, n - 1); k >= i + 1; --k) {
            if (at(k) > half) {
                j = k;
                break;
            }
        }
        w.right = static_cast<long>((i + j) / 2);
    }

    long m = -1;
    for (long k = w.peak - 1; k >= 0; --k) {
        if (at(k) < half) {
            m = k;
            break;
        }
    }
    if (m >= 0) {
        long j = m;
        for (long k = std::max(m - 100, 0L); k <= m - 2; ++k) {
            if (at(k) > half) {
                j = k;
                break;
            }
        }
        w.left = static_cast<long>((m + j) / 2);
    }
    return w;
}

} // namespace

ESTATUS HX_ImageMinMax(CILImage* pImage, double* pdMin, double* pdMax, double* pdMean)
{
    if (!pImage)
        return HXS_INVALID_POINTER;
    const long w = pImage->getWidth();
    const long h = pImage->getHeight();
    TemporaryStatsMask mask(*pImage, w / 30, h / 30, w - w / 30 - 1, h - h / 30 - 1);
    if (pdMin)
        *pdMin = pImage->Min();
    if (pdMax)
        *pdMax = pImage->Max();
    if (pdMean)
        *pdMean = pImage->Mean();
    return HXS_NO_PROBLEM;
}

ESTATUS HX_MaskedImageMinMax(CILImage* pImage, double* pdMin, double* pdMax)
{
    if (!pImage)
        return HXS_NO_PROBLEM;
    if (!pImage->getStatsMask())
        return HX_ImageMinMax(pImage, pdMin, pdMax, nullptr);
    pImage->RefreshImageStats();
    if (pdMin)
        *pdMin = pImage->Min();
    if (pdMax)
        *pdMax = pImage->Max();
    return HXS_NO_PROBLEM;
}

ESTATUS HX_GrayMinMax(CILImage* pImage, double* pdMin, double* pdMax, double* pdFullMax)
{
    if (!pImage)
        return HXS_INVALID_POINTER;
    double dMin = 0.0, dMax = 0.0;
    HX_MaskedImageMinMax(pImage, &dMin, &dMax);
    if (pdMin)
        *pdMin = dMin;
    if (pdMax)
        *pdMax = dMax;
    if (pdFullMax)
        *pdFullMax = dMax;

    const long w = pImage->getWidth();
    const long h = pImage->getHeight();
    if (w <= 4 || h <= 4)
        return HXS_NO_PROBLEM;

    TemporaryStatsMask mask(*pImage, 2, 2, w - 3, h - 3);
    constexpr int Bins = 1000;
    const double lower = pImage->Min();
    const double upper = pImage->Max();
    CILHistogram histogram;
    histogram.setMaxBins(Bins);
    histogram.setImageMin(lower);
    histogram.setImageMax(upper);
    if (!pImage->Histogram(histogram))
        return HXS_NO_PROBLEM;
    histogram.integrate();

    int64_t total = 0;
    if (histogram.valueAtIndex(Bins - 1, &total, HXS_DT_INT64)) {
        const long index = histogram.findLevel(0.995 * static_cast<double>(total));
        double value = 0.0;
        if (CILImageBase::getImageValueForHistogramIndex(Bins, index, upper, lower, value) && pdMax)
            *pdMax = value;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS HX_LuminImageMinMax(CILImage* pImage, double* pdMin, double* pdMax, const QString& strUnit, double dScale,
                            double dCeiling, int nBins)
{
    if (!pImage || !pdMin || !pdMax)
        return HXS_INVALID_POINTER;

    double imageMin = 0.0;
    HX_ImageMinMax(pImage, &imageMin, pdMax, nullptr);

    const QString unit = strUnit.toLower();
    const bool counts = unit == hxcorr::unitText(HXS_UNIT_COUNTS).toLower();
    const bool radiance = unit == hxcorr::unitText(HXS_UNIT_RADIANCE).toLower();
    const bool radiantEfficiency = unit == hxcorr::unitText(HXS_UNIT_RADIANT_EFFICIENCY).toLower();
    const bool efficiency = unit == hxcorr::unitText(HXS_UNIT_EFFICIENCY).toLower();

    double lower = -10000.0;
    double upper = dCeiling;
    if (radiance || radiantEfficiency) {
        lower = -10000.0 * dScale;
        upper = dCeiling * dScale;
    } else if (efficiency) {
        lower = imageMin;
        upper = *pdMax;
        *pdMin = imageMin;
    }

    CILHistogram histogram;
    histogram.setMaxBins(nBins);
    histogram.setImageMin(lower);
    histogram.setImageMax(upper);
    *pdMin = std::max(imageMin, 0.005 * *pdMax);

    // The width stage needs more than two bins; smaller counts skip to the final limits.
    if (nBins > 2 && pImage->Histogram(histogram)) {
        std::vector<double> counts = histogram.values();
        if (static_cast<long>(counts.size()) == nBins) {
            const PeakWidth edges = halfMaximumEdges(counts);
            long width = 0;
            long centre = 0;
            if (edges.left >= 0 && edges.right >= 0) {
                width = edges.right - edges.left + 1;
                centre = static_cast<long>(edges.left + width / 2.0);
            } else if (edges.left >= 0) {
                width = 2 * (edges.peak - edges.left) + 1;
                centre = edges.peak;
            } else if (edges.right >= 0) {
                width = 2 * (edges.right - edges.peak) + 1;
                centre = edges.peak;
            }
            if (width > 0) {
                const long lo = std::max(0L, static_cast<long>(centre - width / 2.0));
                const long hi = std::min(static_cast<long>(nBins - 1), static_cast<long>(centre + width / 2.0));
                double vLo = 0.0, vHi = 0.0, vC = 0.0;
                if (CILImageBase::getImageValueForHistogramIndex(nBins, lo, upper, lower, vLo)
                    && CILImageBase::getImageValueForHistogramIndex(nBins, hi, upper, lower, vHi)
                    && CILImageBase::getImageValueForHistogramIndex(nBins, centre, upper, lower, vC)) {
                    double spread = vHi - vLo;
                    if (edges.right < 0)
                        spread = 2.0 * (vC - vLo);
                    else if (edges.left < 0)
                        spread = 2.0 * (vHi - vC);
                    const float sigma = static_cast<float>(spread / 2.35482);
                    *pdMin = std::max(vC + 5.0 * sigma, 0.05 * *pdMax);
                }
            }
        }

        // The end of the range: where the cumulative count reaches 99.99 % of the pixels.
        CILHistogram cumulative = histogram;
        cumulative.integrate();
        const long index = cumulative.findLevel(0.9999, true);
        double value = 0.0;
        if (index != -1 && CILImageBase::getImageValueForHistogramIndex(nBins, index, upper, lower, value)) {
            if (!(radiantEfficiency && pImage->Max() / 1000.0 > value))
                *pdMax = std::min(value, *pdMax);
        }
    }

    if (counts) {
        *pdMin = CILMathFns::round(*pdMin, IL_ROUND_NEAREST);
        *pdMax = CILMathFns::round(*pdMax, IL_ROUND_NEAREST);
    }
    *pdMin = std::min(*pdMin, (efficiency ? 0.1 : 0.9) * *pdMax);
    return HXS_NO_PROBLEM;
}

ESTATUS HX_ConvertQImageToCILImage(QImage& oSource, CILImage& oTarget, HXSDataTypes eType)
{
    oTarget.InitWithType(eType, oSource.width(), oSource.height());
    if (eType != HXS_DT_UINT8 && eType != HXS_DT_UINT16)
        return HXS_IMAGES_NOT_FOUND;
    if (!oTarget.hasData())
        return HXS_IMAGES_NOT_FOUND;
    std::memset(oTarget.get_data(), 0, oTarget.getDataSize());
    const int w = oSource.width();
    const int h = oSource.height();
    auto* bytes = static_cast<unsigned char*>(oTarget.get_data());
    auto* words = static_cast<uint16_t*>(oTarget.get_data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = oSource.pixel(x, y);
            const int gray = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (eType == HXS_DT_UINT8)
                bytes[i] = static_cast<unsigned char>(gray);
            else
                words[i] = static_cast<uint16_t>(gray * 65535.0 / 255.0);
        }
    }
    oTarget.RefreshImageStats();
    return HXS_NO_PROBLEM;
}
