// Histograms of images and line profiles.

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"

#include "core/PixelDispatch_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace hximage_impl;

namespace {

/// Counts values into \a bins bins over [min, max]; four partial histograms keep successive
/// increments of one bin from waiting on each other.
template <typename T>
void countBins(const T* p, std::size_t n, const unsigned char* mask, double min, double max, long bins,
               std::vector<double>& out)
{
    using V = double; // bin edges computed as documented, in double precision
    constexpr int P = 4;
    std::vector<uint32_t> part(static_cast<std::size_t>(bins) * P, 0);
    std::vector<uint64_t> sums(static_cast<std::size_t>(bins), 0);
    const V vmin = static_cast<V>(min), vmax = static_cast<V>(max);
    const V scale = max > min ? static_cast<V>(static_cast<double>(bins) / (max - min)) : V(0);
    const int32_t last = static_cast<int32_t>(bins - 1);
    // Blocks: a vectorisable pass computes the bin of each value (-1 when it does not count),
    // then the counts are added into four partial histograms.
    constexpr std::size_t Block = 4096;
    int32_t idx[Block];
    std::size_t sinceFlush = 0;
    for (std::size_t start = 0; start < n; start += Block) {
        const std::size_t m = std::min(Block, n - start);
        const T* q = p + start;
        const unsigned char* mk = mask ? mask + start : nullptr;
        for (std::size_t i = 0; i < m; ++i) {
            const V v = static_cast<V>(q[i]);
            const bool in = v >= vmin && v <= vmax && (!mk || mk[i] != 0);
            int32_t b = static_cast<int32_t>((in ? v - vmin : V(0)) * scale);
            b = b > last ? last : b;
            idx[i] = in ? b : -1;
        }
        for (std::size_t i = 0; i < m; ++i)
            if (idx[i] >= 0)
                ++part[static_cast<std::size_t>(idx[i]) * P + (i & (P - 1))];
        // 32-bit partial counts are folded into 64-bit sums before they could overflow.
        sinceFlush += m;
        if (sinceFlush > (std::size_t(1) << 30)) {
            for (std::size_t k = 0; k < sums.size(); ++k)
                for (int j = 0; j < P; ++j) {
                    sums[k] += part[k * P + static_cast<std::size_t>(j)];
                    part[k * P + static_cast<std::size_t>(j)] = 0;
                }
            sinceFlush = 0;
        }
    }
    out.assign(static_cast<std::size_t>(bins), 0.0);
    for (long k = 0; k < bins; ++k) {
        uint64_t s = sums[static_cast<std::size_t>(k)];
        for (int j = 0; j < P; ++j)
            s += part[static_cast<std::size_t>(k) * P + static_cast<std::size_t>(j)];
        out[static_cast<std::size_t>(k)] = static_cast<double>(s);
    }
}

} // namespace

bool CILImage::Histogram(CILHistogram& histogram) const
{
    if (!m_data || histogram.MaxBins() < 1)
        return false;
    double min = 0.0, max = 0.0;
    if (!histogram.IsMaxMinSet()) {
        histogram.setImageMin(stats().min);
        histogram.setImageMax(stats().max);
    }
    histogram.ImageMin(&min);
    histogram.ImageMax(&max);
    if (!(max >= min))
        return false;
    bool excludeAll = false;
    const unsigned char* mask = statsMaskBytes(excludeAll);
    if (excludeAll) {
        histogram.setMaxBins(histogram.MaxBins());
        return true;
    }
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        countBins(reinterpret_cast<const T*>(m_data.get()), pixelCount(m_width, m_height), mask, min, max,
                  histogram.MaxBins(), histogram.values());
    });
    return true;
}

bool CILImageBase::getHistogram(CILHistogram& histogram, long bins) const
{
    if (!m_data || bins < 1)
        return false;
    const Stats& s = stats();
    histogram.setMaxBins(bins);
    histogram.setImageMin(s.min);
    histogram.setImageMax(s.max);
    bool excludeAll = false;
    const unsigned char* mask = statsMaskBytes(excludeAll);
    if (excludeAll)
        return true;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        countBins(reinterpret_cast<const T*>(m_data.get()), pixelCount(m_width, m_height), mask, s.min, s.max, bins,
                  histogram.values());
    });
    return true;
}

int CILImage::lineProfile(CILLineProfile& profile) const
{
    if (!m_data)
        return 0;
    std::vector<double>& out = profile.values();
    const long band = std::max(1, profile.lineWidth());
    const long before = (band - 1) / 2, after = band / 2;
    bool ok = false;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = reinterpret_cast<const T*>(m_data.get());
        auto at = [&](long x, long y) {
            return static_cast<double>(p[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)]);
        };
        const int type = profile.lineType();
        if (type == CILLineProfile::RowLine || type == CILLineProfile::ColumnLine) {
            const bool row = type == CILLineProfile::RowLine;
            const long n = profile.lineNumber();
            const long limit = row ? m_height : m_width;
            if (n < 0 || n >= limit)
                return;
            const long a = std::max(0L, n - before), b = std::min(limit - 1, n + after);
            const long len = row ? m_width : m_height;
            std::vector<double> values(static_cast<std::size_t>(len), 0.0);
            for (long k = a; k <= b; ++k)
                for (long i = 0; i < len; ++i)
                    values[static_cast<std::size_t>(i)] += row ? at(i, k) : at(k, i);
            const double count = static_cast<double>(b - a + 1);
            for (double& v : values)
                v /= count;
            out = std::move(values);
            ok = true;
            return;
        }
        // Free line: the pixels of the digital line between the rounded end points.
        // End points far outside the image are pulled in so the walk stays bounded.
        const double reach = static_cast<double>(m_width + m_height);
        auto coord = [&](float v) { return std::lround(std::isfinite(v) ? std::clamp(static_cast<double>(v), -reach, 2 * reach) : 0.0); };
        long x0 = coord(profile.x1()), y0 = coord(profile.y1());
        const long x1 = coord(profile.x2()), y1 = coord(profile.y2());
        const double len = std::hypot(static_cast<double>(x1 - x0), static_cast<double>(y1 - y0));
        const double nx = len > 0 ? -(y1 - y0) / len : 0.0, ny = len > 0 ? (x1 - x0) / len : 0.0;
        const long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
        const long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long err = dx + dy;
        std::vector<double> values;
        for (;;) {
            double sum = 0.0;
            int count = 0;
            for (long k = -before; k <= after; ++k) {
                const long px = std::lround(static_cast<double>(x0) + k * nx);
                const long py = std::lround(static_cast<double>(y0) + k * ny);
                if (px >= 0 && py >= 0 && px < m_width && py < m_height) {
                    sum += at(px, py);
                    ++count;
                }
            }
            values.push_back(count ? sum / count : 0.0);
            if (x0 == x1 && y0 == y1)
                break;
            const long e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
        out = std::move(values);
        ok = true;
    });
    return ok ? 1 : 0;
}
