// Seed fill, contour tracing, region moments, contour-mask filling and hole closing.

#include "hximage/CILImage.h"

#include "core/PixelDispatch_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace hximage_impl;

namespace {

/// Chain-code steps in (x, y), y pointing down: 0 E, 1 SE, 2 S, 3 SW, 4 W, 5 NW, 6 N, 7 NE.
constexpr int StepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int StepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

/// Writes 1 where the pixel is non-zero (NaN counts as non-zero), else 0, into \a map (n bytes).
void markNonZero(HXSDataTypes type, const void* data, std::size_t n, unsigned char* map)
{
    dispatchPixel(type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = static_cast<const T*>(data);
        for (std::size_t i = 0; i < n; ++i)
            map[i] = p[i] != T(0) ? 1 : 0;
    });
}

/// 1 where the pixel is non-zero (NaN counts as non-zero).
std::vector<unsigned char> nonZeroMap(HXSDataTypes type, const void* data, std::size_t n)
{
    std::vector<unsigned char> map(n);
    markNonZero(type, data, n, map.data());
    return map;
}

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr bool LittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

/// First index in [i, end) whose byte equals \a v (\a equal) or differs from it; \a end when
/// there is none. Eight bytes are tested at a time.
inline long scanForward(const unsigned char* p, long i, long end, unsigned char v, bool equal)
{
    if constexpr (LittleEndian) {
        const uint64_t pattern = Ones * v;
        for (; i + 8 <= end; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            const uint64_t x = word ^ pattern; // zero bytes where the byte is v
            // Equal: the lowest flagged byte is the first zero byte (flags above it may be false).
            const uint64_t hit = equal ? ((x - Ones) & ~x & (Ones << 7)) : x;
            if (hit)
                return i + (__builtin_ctzll(hit) >> 3);
        }
    }
    for (; i < end; ++i)
        if ((p[i] == v) == equal)
            return i;
    return end;
}

/// Last index below \a i (down to 0) whose byte differs from \a v; -1 when there is none.
inline long scanBackDiffering(const unsigned char* p, long i, unsigned char v)
{
    if constexpr (LittleEndian) {
        const uint64_t pattern = Ones * v;
        for (; i >= 8; i -= 8) {
            uint64_t word;
            std::memcpy(&word, p + i - 8, 8);
            const uint64_t x = word ^ pattern;
            if (x)
                return i - 8 + ((63 - __builtin_clzll(x)) >> 3);
        }
    }
    for (--i; i >= 0; --i)
        if (p[i] != v)
            return i;
    return -1;
}

/// Flood fill over pixels where map == from, setting them to \a to; four- or eight-connected.
/// Scanline form: each run of a row is filled at once and seeds the runs it touches above and below.
void flood(unsigned char* map, long w, long h, const std::vector<std::size_t>& seeds, unsigned char from,
           unsigned char to, bool eight)
{
    struct Seed {
        long x, y;
    };
    std::vector<Seed> stack;
    stack.reserve(seeds.size() + 64);
    for (std::size_t s : seeds)
        stack.push_back({static_cast<long>(s % static_cast<std::size_t>(w)), static_cast<long>(s / static_cast<std::size_t>(w))});
    const long reach = eight ? 1 : 0;
    while (!stack.empty()) {
        const Seed sd = stack.back();
        stack.pop_back();
        unsigned char* row = map + static_cast<std::size_t>(sd.y) * static_cast<std::size_t>(w);
        if (row[sd.x] != from)
            continue;
        const long l = scanBackDiffering(row, sd.x, from) + 1;
        const long r = scanForward(row, sd.x + 1, w, from, false) - 1;
        std::fill(row + l, row + r + 1, to);
        const long a = std::max(0L, l - reach), b = std::min(w - 1, r + reach);
        for (long ny : {sd.y - 1, sd.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const unsigned char* nr = map + static_cast<std::size_t>(ny) * static_cast<std::size_t>(w);
            // One seed at the start of every run of \a from in [a, b].
            for (long x = scanForward(nr, a, b + 1, from, true); x <= b;
                 x = scanForward(nr, scanForward(nr, x + 1, b + 1, from, false), b + 1, from, true))
                stack.push_back({x, ny});
        }
    }
}

void flood(std::vector<unsigned char>& map, long w, long h, const std::vector<std::size_t>& seeds, unsigned char from,
           unsigned char to, bool eight)
{
    flood(map.data(), w, h, seeds, from, to, eight);
}

/// Seeds of every pixel on the border whose value equals \a value.
std::vector<std::size_t> borderSeeds(const std::vector<unsigned char>& map, long w, long h, unsigned char value)
{
    std::vector<std::size_t> seeds;
    auto add = [&](long x, long y) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        if (map[i] == value)
            seeds.push_back(i);
    };
    for (long x = 0; x < w; ++x) {
        add(x, 0);
        if (h > 1)
            add(x, h - 1);
    }
    for (long y = 1; y + 1 < h; ++y) {
        add(0, y);
        if (w > 1)
            add(w - 1, y);
    }
    std::sort(seeds.begin(), seeds.end());
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    return seeds;
}

} // namespace

int CILImage::ImageSeedFill(double row, double col, CILImage& target, int fillValue, int connectivity) const
{
    if (!m_data)
        return 1;
    const long r = static_cast<long>(row), c = static_cast<long>(col);
    if (!(row >= 0.0) || !(col >= 0.0) || r >= m_height || c >= m_width)
        return 4;
    try {
        const std::size_t n = pixelCount(m_width, m_height);
        CILImage result = withoutPixels();
        if (!result.allocate(HXS_DT_UINT8, m_width, m_height, false))
            return 34;
        // The region is found in the result's own buffer: 1 = non-zero not yet reached, 2 = region.
        unsigned char* map = result.m_data.get();
        markNonZero(m_type, m_data.get(), n, map);
        const std::size_t seed = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c);
        if (map[seed] == 1)
            flood(map, m_width, m_height, {seed}, 1, 2, connectivity != 4);
        const unsigned char v = static_cast<unsigned char>(std::clamp(fillValue, 0, 255));
        for (std::size_t i = 0; i < n; ++i)
            map[i] = map[i] == 2 ? v : 0;
        result.pixelsChanged();
        target = std::move(result);
    } catch (const std::bad_alloc&) {
        return 34;
    }
    return 0;
}

int CILImage::ContourTrace(tagContourTraceInfo* info, long startRow, long startCol, int mode, long capacity) const
{
    if (!info || !info->pX || !info->pY || !info->pDirection || !m_data)
        return 1;
    if (mode != 1)
        return 2;
    if (startRow < 0 || startCol < 0 || startRow >= m_height || startCol >= m_width)
        return 1;
    const std::size_t n = pixelCount(m_width, m_height);
    const std::vector<unsigned char> map = nonZeroMap(m_type, m_data.get(), n);
    auto set = [&](long x, long y) {
        return x >= 0 && y >= 0 && x < m_width && y < m_height
               && map[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] != 0;
    };
    if (!set(startCol, startRow))
        return 1;
    const long cap = capacity < 0 ? static_cast<long>(std::min<std::size_t>(n, 0x7FFFFFFF)) : capacity;
    info->nStartX = static_cast<int>(startCol);
    info->nStartY = static_cast<int>(startRow);
    long x = startCol, y = startRow;
    int search = 5; // the pixel to the west of the start is background: look from north-west on
    int first = -1;
    long count = 0;
    for (;;) {
        int dir = -1;
        for (int k = 0; k < 8; ++k) {
            const int d = (search + k) % 8;
            if (set(x + StepX[d], y + StepY[d])) {
                dir = d;
                break;
            }
        }
        if (dir < 0) {
            // An isolated pixel: one point.
            if (cap < 1)
                return 3;
            info->pX[0] = static_cast<uint32_t>(x);
            info->pY[0] = static_cast<uint32_t>(y);
            info->pDirection[0] = 0;
            count = 1;
            break;
        }
        if (x == startCol && y == startRow && dir == first)
            break; // back at the start, about to repeat the first move
        if (count >= cap) {
            info->nPoints = count;
            return 3;
        }
        info->pX[count] = static_cast<uint32_t>(x);
        info->pY[count] = static_cast<uint32_t>(y);
        info->pDirection[count] = static_cast<uint32_t>(dir);
        ++count;
        if (first < 0)
            first = dir;
        x += StepX[dir];
        y += StepY[dir];
        search = (dir % 2 == 0) ? (dir + 7) % 8 : (dir + 6) % 8;
    }
    info->nPoints = count;
    return 0;
}

int CILImage::getImageParticleAnalysisStats(tagImageParticleAnalyzeInfo* info) const
{
    if (!info || !m_data)
        return 1;
    double area = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = reinterpret_cast<const T*>(m_data.get());
        for (long y = 0; y < m_height; ++y) {
            const T* r = p + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
            double rowCount = 0, rowX = 0, rowXX = 0;
            for (long x = 0; x < m_width; ++x) {
                if (r[x] != T(0)) {
                    const double fx = static_cast<double>(x);
                    rowCount += 1;
                    rowX += fx;
                    rowXX += fx * fx;
                }
            }
            const double fy = static_cast<double>(y);
            area += rowCount;
            sx += rowX;
            sxx += rowXX;
            sy += rowCount * fy;
            syy += rowCount * fy * fy;
            sxy += rowX * fy;
        }
    });
    info->dArea = area;
    info->dSumX = sx;
    info->dSumY = sy;
    info->dSumXX = sxx;
    info->dSumYY = syy;
    info->dSumXY = sxy;
    return 0;
}

int CILImageBase::fillContourMask(long seedX, long seedY, unsigned char** rows, long width, long height, int fill,
                                  int logic, unsigned char** scratchRows)
{
    if (!rows || width < 1 || height < 1)
        return 1;
    for (long y = 0; y < height; ++y)
        if (!rows[y])
            return 1;
    if (logic != 1)
        return 2;
    std::vector<unsigned char> map;
    try {
        map.resize(pixelCount(width, height));
    } catch (const std::bad_alloc&) {
        return 34;
    }
    // 0 = free, 1 = outline (marked)
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            map[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = rows[y][x] != 0 ? 1 : 0;
    std::vector<unsigned char> work = map;
    bool useEnclosed = true;
    if (seedX >= 0 && seedY >= 0 && seedX < width && seedY < height) {
        const std::size_t s = static_cast<std::size_t>(seedY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(seedX);
        if (work[s] == 0) {
            flood(work, width, height, {s}, 0, 2, false);
            bool reachesBorder = false;
            for (std::size_t i : borderSeeds(work, width, height, 2)) {
                (void)i;
                reachesBorder = true;
                break;
            }
            useEnclosed = reachesBorder;
        }
    }
    if (useEnclosed) {
        work = map;
        flood(work, width, height, borderSeeds(work, width, height, 0), 0, 3, false);
        // Free pixels the border flood did not reach are enclosed.
        for (auto& v : work)
            v = v == 0 ? 2 : v;
    }
    const unsigned char f = static_cast<unsigned char>(std::clamp(fill, 0, 255));
    for (long y = 0; y < height; ++y) {
        unsigned char* r = rows[y];
        const unsigned char* wk = work.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        unsigned char* sc = scratchRows ? scratchRows[y] : nullptr;
        for (long x = 0; x < width; ++x) {
            if (wk[x] == 2)
                r[x] = f;
            if (sc)
                sc[x] = wk[x];
        }
    }
    return 0;
}

int CILImageBase::closeAllHolesInImage()
{
    if (!m_data)
        return 1;
    const std::size_t n = pixelCount(m_width, m_height);
    std::vector<unsigned char> map = nonZeroMap(m_type, m_data.get(), n);
    flood(map, m_width, m_height, borderSeeds(map, m_width, m_height, 0), 0, 3, false);
    dispatchPixel(m_type, [&](auto tag) {
        using T = decltype(tag);
        T* p = reinterpret_cast<T*>(m_data.get());
        for (std::size_t i = 0; i < n; ++i)
            if (map[i] == 0)
                p[i] = T(1);
    });
    pixelsChanged();
    return 0;
}
