// Image minimum, maximum and automatic display ranges.

#include "hxcore/corrections/HXSImageMinMax.h"

#include "CorrectionSupport_p.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

/// Minimum, maximum, sum and count of the pixels of one row that are numbers (NaN left out).
struct RowStats {
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    long count = 0;
};

/// Statistics of \a n pixels. Extremes are taken in the pixel's own precision (float for 8-, 16-bit
/// and float pixels), the sum in double; the loop has no branch, so that it runs in vector lanes.
template <typename T>
HXCORR_VECTOR_CLONES HXCORR_NO_TRAPPING_MATH void rowStats(const T* p, long n, RowStats& out)
{
    using V = std::conditional_t<std::is_same_v<T, double> || std::is_same_v<T, int64_t>, double, float>;
    constexpr V inf = std::numeric_limits<V>::infinity();
    V lo = inf, hi = -inf;
    double sum = 0.0;
    long count = 0;
#pragma omp simd reduction(min : lo) reduction(max : hi) reduction(+ : sum, count)
    for (long i = 0; i < n; ++i) {
        // NaN is replaced before it is compared: the comparisons then run unconditionally.
        const V x = static_cast<V>(p[i]);
        const bool number = x == x;
        const V a = number ? x : inf;
        const V b = number ? x : -inf;
        lo = a < lo ? a : lo;
        hi = b > hi ? b : hi;
        sum += number ? static_cast<double>(x) : 0.0;
        count += number ? 1 : 0;
    }
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = sum;
    out.count = count;
}

/// rowStats of 8- and 16-bit pixels in whole numbers: the same results (every pixel counts, the
/// sum is exact), without the conversion of every pixel to floating point.
template <typename T>
HXCORR_VECTOR_CLONES void rowStatsWhole(const T* p, long n, RowStats& out)
{
    // Blocks of 65536 pixels keep their sum within 32 bits.
    constexpr long Block = 65536;
    uint32_t lo = std::numeric_limits<T>::max(), hi = 0;
    uint64_t sum = 0;
    for (long b = 0; b < n; b += Block) {
        const long e = std::min(n, b + Block);
        uint32_t blockSum = 0;
#pragma omp simd reduction(min : lo) reduction(max : hi) reduction(+ : blockSum)
        for (long i = b; i < e; ++i) {
            const uint32_t x = p[i];
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
            blockSum += x;
        }
        sum += blockSum;
    }
    out.min = n > 0 ? static_cast<double>(lo) : std::numeric_limits<double>::infinity();
    out.max = n > 0 ? static_cast<double>(hi) : -std::numeric_limits<double>::infinity();
    out.sum = static_cast<double>(sum);
    out.count = n > 0 ? n : 0;
}

/// rowStats of \a n pixels, in whole numbers for 8- and 16-bit pixels; nothing counts for n < 1.
template <typename T>
void reduceRow(const T* p, long n, RowStats& out)
{
    out = RowStats();
    if (n < 1)
        return;
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>)
        rowStatsWhole(p, n, out);
    else
        rowStats(p, n, out);
}

/// The rows' statistics combined in row order (rows where nothing counts left out); extremes of
/// +/- infinity when no pixel counts.
RowStats combineRows(const RowStats* rows, std::size_t n)
{
    RowStats total;
    total.min = std::numeric_limits<double>::infinity();
    total.max = -total.min;
    for (std::size_t k = 0; k < n; ++k) {
        const RowStats& r = rows[k];
        if (r.count == 0)
            continue;
        total.min = std::min(total.min, r.min);
        total.max = std::max(total.max, r.max);
        total.sum += r.sum;
        total.count += r.count;
    }
    return total;
}

/// Minimum, maximum and mean of the pixels that are numbers in the inclusive rectangle (x1, y1) -
/// (x2, y2) of the image; all 0 when no pixel counts. The rows are reduced in parallel and their
/// results combined in row order, so that the mean does not depend on the thread count.
template <typename T>
void rectangleStats(const T* p, long width, long x1, long y1, long x2, long y2, double& min, double& max,
                    double& mean)
{
    const long rowCount = y2 - y1 + 1;
    const long columns = x2 - x1 + 1;
    std::vector<RowStats> rows(static_cast<std::size_t>(rowCount));
    hxcorr::forRuns(rowCount, 32, rowCount * columns, [&](long first, long last) {
        for (long y = y1 + first; y < y1 + last; ++y) {
            const T* row = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x1);
            reduceRow(row, columns, rows[static_cast<std::size_t>(y - y1)]);
        }
    });
    const RowStats total = combineRows(rows.data(), rows.size());
    const long count = total.count;
    const double sum = total.sum;
    min = count ? total.min : 0.0;
    max = count ? total.max : 0.0;
    mean = count ? sum / static_cast<double>(count) : 0.0;
}

/// rectangleStats over the pixels of \a image (nothing counts without pixel data or of another type).
void rectangleStatsOf(const CILImage& image, long x1, long y1, long x2, long y2, double& min, double& max,
                      double& mean)
{
    min = max = mean = 0.0;
    if (!image.hasData())
        return;
    const long w = image.getWidth();
    const void* data = image.get_data();
    switch (image.getDataType()) {
    case HXS_DT_UINT8: rectangleStats(static_cast<const uint8_t*>(data), w, x1, y1, x2, y2, min, max, mean); break;
    case HXS_DT_UINT16: rectangleStats(static_cast<const uint16_t*>(data), w, x1, y1, x2, y2, min, max, mean); break;
    case HXS_DT_INT64: rectangleStats(static_cast<const int64_t*>(data), w, x1, y1, x2, y2, min, max, mean); break;
    case HXS_DT_FLOAT: rectangleStats(static_cast<const float*>(data), w, x1, y1, x2, y2, min, max, mean); break;
    case HXS_DT_DOUBLE: rectangleStats(static_cast<const double*>(data), w, x1, y1, x2, y2, min, max, mean); break;
    default: break;
    }
}

/// An inclusive rectangle of pixels.
struct Rect {
    long x1, y1, x2, y2;
};

/// Minimum and maximum of the pixels that are numbers in the rectangle \a outer and in \a inner, a
/// rectangle inside it, in one pass over the outer one: the extremes rectangleStats gives for each
/// (0 where no pixel counts). The rows of the inner rectangle are reduced in three pieces, the
/// inner one counting for both; extremes do not depend on how the pixels are grouped.
template <typename T>
void nestedExtremes(const T* p, long width, const Rect& outer, const Rect& inner, double (&outerRange)[2],
                    double (&innerRange)[2])
{
    const long rowCount = outer.y2 - outer.y1 + 1;
    std::vector<RowStats> outerRows(static_cast<std::size_t>(rowCount));
    std::vector<RowStats> innerRows(static_cast<std::size_t>(rowCount));
    hxcorr::forRuns(rowCount, 32, rowCount * (outer.x2 - outer.x1 + 1), [&](long first, long last) {
        for (long y = outer.y1 + first; y < outer.y1 + last; ++y) {
            const T* row = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            RowStats& o = outerRows[static_cast<std::size_t>(y - outer.y1)];
            if (y < inner.y1 || y > inner.y2) {
                reduceRow(row + outer.x1, outer.x2 - outer.x1 + 1, o);
                continue;
            }
            RowStats& i = innerRows[static_cast<std::size_t>(y - outer.y1)];
            RowStats pieces[3];
            reduceRow(row + outer.x1, inner.x1 - outer.x1, pieces[0]);
            reduceRow(row + inner.x1, inner.x2 - inner.x1 + 1, i);
            pieces[1] = i;
            reduceRow(row + inner.x2 + 1, outer.x2 - inner.x2, pieces[2]);
            o = combineRows(pieces, 3);
        }
    });
    const RowStats outerTotal = combineRows(outerRows.data(), outerRows.size());
    const RowStats innerTotal = combineRows(innerRows.data(), innerRows.size());
    outerRange[0] = outerTotal.count ? outerTotal.min : 0.0;
    outerRange[1] = outerTotal.count ? outerTotal.max : 0.0;
    innerRange[0] = innerTotal.count ? innerTotal.min : 0.0;
    innerRange[1] = innerTotal.count ? innerTotal.max : 0.0;
}

/// nestedExtremes over the pixels of \a image; false for an image of another type (nothing is
/// read then).
bool nestedExtremesOf(const CILImage& image, const Rect& outer, const Rect& inner, double (&outerRange)[2],
                      double (&innerRange)[2])
{
    const long w = image.getWidth();
    const void* data = image.get_data();
    switch (image.getDataType()) {
    case HXS_DT_UINT8: nestedExtremes(static_cast<const uint8_t*>(data), w, outer, inner, outerRange, innerRange); return true;
    case HXS_DT_UINT16: nestedExtremes(static_cast<const uint16_t*>(data), w, outer, inner, outerRange, innerRange); return true;
    case HXS_DT_INT64: nestedExtremes(static_cast<const int64_t*>(data), w, outer, inner, outerRange, innerRange); return true;
    case HXS_DT_FLOAT: nestedExtremes(static_cast<const float*>(data), w, outer, inner, outerRange, innerRange); return true;
    case HXS_DT_DOUBLE: nestedExtremes(static_cast<const double*>(data), w, outer, inner, outerRange, innerRange); return true;
    default: return false;
    }
}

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
    // The rectangle is read directly: the image's statistics and its own mask stay as they are.
    const long w = pImage->getWidth();
    const long h = pImage->getHeight();
    double min = 0.0, max = 0.0, mean = 0.0;
    if (w > 0 && h > 0)
        rectangleStatsOf(*pImage, w / 30, h / 30, w - w / 30 - 1, h - h / 30 - 1, min, max, mean);
    if (pdMin)
        *pdMin = min;
    if (pdMax)
        *pdMax = max;
    if (pdMean)
        *pdMean = mean;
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
    const long w = pImage->getWidth();
    const long h = pImage->getHeight();
    // The plain range leaves out a border of 1/30 of the image, the histogram one of two pixels:
    // when the first lies inside the second (and no mask of the image's own chooses the plain
    // range), both ranges come from one pass over the larger rectangle.
    const Rect plain{w / 30, h / 30, w - w / 30 - 1, h - h / 30 - 1};
    const Rect inside{2, 2, w - 3, h - 3};
    double outerRange[2] = {0.0, 0.0}, innerRange[2] = {0.0, 0.0};
    const bool onePass = w > 4 && h > 4 && plain.x1 >= inside.x1 && plain.y1 >= inside.y1 && pImage->hasData()
                         && !pImage->getStatsMask() && nestedExtremesOf(*pImage, inside, plain, outerRange, innerRange);
    double dMin = 0.0, dMax = 0.0;
    if (onePass) {
        dMin = innerRange[0];
        dMax = innerRange[1];
    } else {
        HX_MaskedImageMinMax(pImage, &dMin, &dMax);
    }
    if (pdMin)
        *pdMin = dMin;
    if (pdMax)
        *pdMax = dMax;
    if (pdFullMax)
        *pdFullMax = dMax;

    if (w <= 4 || h <= 4)
        return HXS_NO_PROBLEM;

    // The range and the histogram of the image without a border of two pixels, both read from
    // that rectangle directly (neither a mask nor the image's statistics are touched).
    double lower = outerRange[0], upper = outerRange[1], mean = 0.0;
    if (!onePass)
        rectangleStatsOf(*pImage, inside.x1, inside.y1, inside.x2, inside.y2, lower, upper, mean);
    constexpr int Bins = 1000;
    CILHistogram histogram;
    histogram.setMaxBins(Bins);
    histogram.setImageMin(lower);
    histogram.setImageMax(upper);
    if (!pImage->HistogramOfRect(histogram, 2, 2, w - 3, h - 3))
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
        const std::vector<double>& counts = histogram.values();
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

        // The end of the range: where the cumulative count reaches 99.99 % of the pixels (the
        // counts are no longer needed: the sums replace them).
        histogram.integrate();
        const long index = histogram.findLevel(0.9999, true);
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
