// Resampling (down- and up-sampling in the four modes) and re-binning.
//
// Every mode except nearest neighbour is separable: a table of source indices and weights per
// output column and per output row. The vertical pass combines whole source rows (contiguous, so
// it vectorises), the horizontal pass then combines a few neighbours per output pixel.

#include "hximage/CILImage.h"

#include "core/PixelBuffer_p.h"
#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"
#include "statistics/StatsKernels_p.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

using namespace hximage_impl;

namespace {

/// Source taps of each output index: taps start[i] .. start[i + 1] - 1.
struct Weights {
    std::vector<std::size_t> start;
    std::vector<long> index;
    std::vector<double> weight;

    void add(long i, double w)
    {
        index.push_back(i);
        weight.push_back(w);
    }
    void close() { start.push_back(index.size()); }
};

/// Area weights: output i covers source [i * scale, (i + 1) * scale) clipped to [0, srcLen); each
/// source pixel contributes its overlap (sum) or its overlap / scale (average).
Weights areaWeights(long srcLen, long dstLen, double scale, bool average)
{
    Weights w;
    w.start.push_back(0);
    for (long i = 0; i < dstLen; ++i) {
        const double a = static_cast<double>(i) * scale;
        const double b = std::min(static_cast<double>(i + 1) * scale, static_cast<double>(srcLen));
        long j = static_cast<long>(std::floor(a));
        double covered = 0.0;
        for (; j < srcLen && static_cast<double>(j) < b; ++j) {
            const double lo = std::max(a, static_cast<double>(j));
            const double hi = std::min(b, static_cast<double>(j + 1));
            const double overlap = hi - lo;
            if (overlap <= 1e-12)
                continue;
            w.add(j, overlap);
            covered += overlap;
        }
        if (average && covered > 0.0) {
            for (std::size_t k = w.start.back(); k < w.index.size(); ++k)
                w.weight[k] /= covered;
        }
        w.close();
    }
    return w;
}

/// Corner-aligned linear interpolation: output i samples source position i * (srcLen - 1) / (dstLen - 1).
Weights linearWeights(long srcLen, long dstLen)
{
    Weights w;
    w.start.push_back(0);
    const double step = dstLen > 1 ? static_cast<double>(srcLen - 1) / static_cast<double>(dstLen - 1) : 0.0;
    for (long i = 0; i < dstLen; ++i) {
        const double x = dstLen > 1 ? static_cast<double>(i) * step : static_cast<double>(srcLen - 1) * 0.5;
        long i0 = static_cast<long>(std::floor(x));
        i0 = std::clamp(i0, 0L, srcLen - 1);
        const double f = x - static_cast<double>(i0);
        if (f > 1e-12 && i0 + 1 < srcLen) {
            w.add(i0, 1.0 - f);
            w.add(i0 + 1, f);
        } else {
            w.add(i0, 1.0);
        }
        w.close();
    }
    return w;
}

template <typename S, typename D>
void separable(const S* src, long sw, long, D* dst, long dw, long dh, const Weights& wx, const Weights& wy)
{
    using V = Calc2<S, D>;
    const std::size_t cdw = static_cast<std::size_t>(dw), csw = static_cast<std::size_t>(sw);
    // Sums of unsigned pixels with the (positive) weights are never negative or NaN.
    const auto put = [](V v) { return SmallUnsigned<S> ? storeNonNegative<D>(v) : store<D>(v); };
    // Rows in the computing type end in RowPad zeros, so that a pair of neighbours (or four or
    // eight values from the last columns on) can be read at the last column (see adjacent below).
    constexpr std::size_t RowPad = 8;
    [[maybe_unused]] const bool wideUnits = useWide();
    std::vector<V> row(csw + RowPad, V(0));
    std::vector<V> wxv(wx.weight.begin(), wx.weight.end());
    // When every output pixel has at most two taps, flatten them into plain tables.
    std::vector<std::size_t> i0s, i1s;
    std::vector<V> w0s, w1s;
    bool twoTaps = true;
    for (long x = 0; x < dw && twoTaps; ++x)
        twoTaps = wx.start[static_cast<std::size_t>(x) + 1] - wx.start[static_cast<std::size_t>(x)] <= 2;
    if (twoTaps) {
        i0s.resize(cdw);
        i1s.resize(cdw);
        w0s.resize(cdw);
        w1s.resize(cdw);
        for (std::size_t x = 0; x < cdw; ++x) {
            const std::size_t j0 = wx.start[x];
            const std::size_t j1 = wx.start[x + 1];
            i0s[x] = static_cast<std::size_t>(wx.index[j0]);
            w0s[x] = wxv[j0];
            i1s[x] = j1 - j0 == 2 ? static_cast<std::size_t>(wx.index[j0 + 1]) : i0s[x];
            w1s[x] = j1 - j0 == 2 ? wxv[j0 + 1] : V(0);
        }
    }
    // Taps that are neighbours (or a single tap, weight 0 for the second) are read as one pair.
    // For unsigned pixels the value beside a single tap is finite and not negative, so its zero
    // weight adds +0 exactly as the repeated tap does.
    bool adjacent = SmallUnsigned<S> && twoTaps;
    for (std::size_t x = 0; x < cdw && adjacent; ++x)
        adjacent = i1s[x] == i0s[x] + 1 || (i1s[x] == i0s[x] && w1s[x] == V(0));
    // With SSSE3, adjacent taps of four outputs at a time come from four neighbouring source
    // values (when the four outputs' first taps lie within three columns, as when enlarging by
    // about two or more): one load and two byte shuffles give the four pairs, without a gather.
    // Per group of four outputs: the first source column and the two shuffles (32 bytes).
    std::vector<long> groupBase;
    std::vector<uint8_t> groupShuffles;
#if defined(__SSSE3__)
    if constexpr (std::is_same_v<V, float>) {
        bool fits = adjacent && cdw >= 4;
        const std::size_t groups = cdw / 4;
        for (std::size_t g = 0; g < groups && fits; ++g)
            for (std::size_t k = 0; k < 4; ++k)
                fits = fits && i0s[4 * g + k] >= i0s[4 * g] && i0s[4 * g + k] - i0s[4 * g] <= 2;
        if (fits) {
            groupBase.resize(groups);
            groupShuffles.resize(32 * groups);
            for (std::size_t g = 0; g < groups; ++g) {
                groupBase[g] = static_cast<long>(i0s[4 * g]);
                for (std::size_t k = 0; k < 4; ++k) {
                    const std::size_t o = i0s[4 * g + k] - i0s[4 * g];
                    for (std::size_t b = 0; b < 4; ++b) {
                        groupShuffles[32 * g + 4 * k + b] = static_cast<uint8_t>(4 * o + b);
                        groupShuffles[32 * g + 16 + 4 * k + b] = static_cast<uint8_t>(4 * (o + 1) + b);
                    }
                }
            }
        }
    }
#endif
    // With the wide units, eight outputs at a time: one load of eight neighbouring source values
    // and two lane permutations give the eight pairs, when the first taps of the eight outputs lie
    // within six columns (enlarging by about 1.2 or more). Per group: the first source column and
    // the eight offsets from it.
    std::vector<long> wideBase;
    std::vector<int32_t> wideIndex;
#if HXIMAGE_WIDE_KERNELS
    if constexpr (std::is_same_v<V, float>) {
        bool fits = wideUnits && adjacent && cdw >= 8;
        const std::size_t groups = cdw / 8;
        for (std::size_t g = 0; g < groups && fits; ++g)
            for (std::size_t k = 0; k < 8; ++k)
                fits = fits && i0s[8 * g + k] >= i0s[8 * g] && i0s[8 * g + k] - i0s[8 * g] <= 6;
        if (fits) {
            wideBase.resize(groups);
            wideIndex.resize(8 * groups);
            for (std::size_t g = 0; g < groups; ++g) {
                wideBase[g] = static_cast<long>(i0s[8 * g]);
                for (std::size_t k = 0; k < 8; ++k)
                    wideIndex[8 * g + k] = static_cast<int32_t>(i0s[8 * g + k] - i0s[8 * g]);
            }
        }
    }
#endif
    // Scratch of one thread: a converted source row (csw + RowPad values, the last ones 0) and
    // gathered taps (2 * cdw values).
    const std::size_t scratchSize = csw + RowPad + (twoTaps ? 2 * cdw : 0);
    std::vector<V> hrow(cdw), scratch(scratchSize, V(0));
    // Resamples one row horizontally into \a out (dw values): a source row (S), converted once to
    // the computing type, or a combined row (V). \a work is the thread's scratch.
    auto horizontal = [&](const auto* in, V* out, V* work) {
        // Sizes in locals: the stores below could otherwise alias them, and every loop would
        // reload its bound.
        const std::size_t cdw = static_cast<std::size_t>(dw), csw = static_cast<std::size_t>(sw);
        const V* s = nullptr;
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(in)>>, V>) {
            s = in; // already in the computing type (the pairs below are only read for unsigned pixels)
        } else {
            V* c = work;
#if HXIMAGE_WIDE_KERNELS
            if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(in)>>, uint16_t>
                          && std::is_same_v<V, float>) {
                if (wideUnits)
                    wide::u16ToFloat(in, c, csw);
                else
                    for (std::size_t x = 0; x < csw; ++x)
                        c[x] = static_cast<V>(in[x]);
            } else
#endif
            {
                for (std::size_t x = 0; x < csw; ++x)
                    c[x] = static_cast<V>(in[x]);
            }
            s = c;
        }
#if HXIMAGE_WIDE_KERNELS
        if constexpr (std::is_same_v<V, float>) {
            if (!wideBase.empty()) {
                // The same products and sums as the pairs below, eight outputs at a time.
                const std::size_t groups = wideBase.size();
                wide::pairsByGroups(s, wideBase.data(), wideIndex.data(), w0s.data(), w1s.data(), out, groups);
                const std::size_t* a = i0s.data();
                const V* wa = w0s.data();
                const V* wb = w1s.data();
                for (std::size_t x = 8 * groups; x < cdw; ++x)
                    out[x] = wa[x] * s[a[x]] + wb[x] * s[a[x] + 1];
                return;
            }
        }
#endif
#if defined(__SSSE3__)
        if constexpr (std::is_same_v<V, float>) {
            if (!groupBase.empty()) {
                // The same products and sums as the pairs below, four outputs at a time.
                const std::size_t groups = groupBase.size();
                const long* base = groupBase.data();
                const uint8_t* shuffles = groupShuffles.data();
                const V* wa = w0s.data();
                const V* wb = w1s.data();
                for (std::size_t g = 0; g < groups; ++g) {
                    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base[g]));
                    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles + 32 * g));
                    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles + 32 * g + 16));
                    const __m128 left = _mm_castsi128_ps(_mm_shuffle_epi8(four, first));
                    const __m128 right = _mm_castsi128_ps(_mm_shuffle_epi8(four, second));
                    _mm_storeu_ps(out + 4 * g, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(wa + 4 * g), left),
                                                          _mm_mul_ps(_mm_loadu_ps(wb + 4 * g), right)));
                }
                const std::size_t* a = i0s.data();
                for (std::size_t x = 4 * groups; x < cdw; ++x)
                    out[x] = wa[x] * s[a[x]] + wb[x] * s[a[x] + 1];
                return;
            }
        }
#endif
        if (adjacent) {
            const std::size_t* a = i0s.data();
            V* pairs = work + csw + RowPad;
            for (std::size_t x = 0; x < cdw; ++x)
                std::memcpy(pairs + 2 * x, s + a[x], 2 * sizeof(V));
            const V* wa = w0s.data();
            const V* wb = w1s.data();
            for (std::size_t x = 0; x < cdw; ++x)
                out[x] = wa[x] * pairs[2 * x] + wb[x] * pairs[2 * x + 1];
            return;
        }
        if (twoTaps && std::is_same_v<S, V>) {
            const std::size_t* a = i0s.data();
            const std::size_t* b = i1s.data();
            const V* wa = w0s.data();
            const V* wb = w1s.data();
            for (std::size_t x = 0; x < cdw; ++x)
                out[x] = wa[x] * s[a[x]] + wb[x] * s[b[x]];
            return;
        }
        if (twoTaps) {
            // The taps are gathered first, then weighted in a vectorised pass.
            const std::size_t* a = i0s.data();
            const std::size_t* b = i1s.data();
            V* ga = work + csw + RowPad;
            V* gb = ga + cdw;
            for (std::size_t x = 0; x < cdw; ++x) {
                ga[x] = s[a[x]];
                gb[x] = s[b[x]];
            }
            const V* wa = w0s.data();
            const V* wb = w1s.data();
            for (std::size_t x = 0; x < cdw; ++x)
                out[x] = wa[x] * ga[x] + wb[x] * gb[x];
            return;
        }
        for (std::size_t x = 0; x < cdw; ++x) {
            const std::size_t j0 = wx.start[x];
            const std::size_t j1 = wx.start[x + 1];
            V acc = 0;
            for (std::size_t j = j0; j < j1; ++j)
                acc += wxv[j] * s[wx.index[j]];
            out[x] = acc;
        }
    };
    bool twoRows = true;
    for (long y = 0; y < dh && twoRows; ++y)
        twoRows = wy.start[static_cast<std::size_t>(y) + 1] - wy.start[static_cast<std::size_t>(y)] <= 2;
    if (twoRows) {
        // At most two source rows per output row (enlarging or linear): each source row is
        // resampled horizontally once into a two-row cache, then output rows blend two cached rows.
        // Large outputs run in bands of output rows, each with its own cache and scratch; every
        // output row is computed the same way in any band.
        const std::size_t bands = std::min(static_cast<std::size_t>(dh), bandCount(cdw * static_cast<std::size_t>(dh), BandKind::Compute));
        const std::size_t perBand = 2 * cdw + scratchSize;
        std::vector<V> bandWork(bands * perBand, V(0));
        // \a mode names the clamps of \a store for the wide kernel of 16-bit outputs.
        auto blendRows = [&](auto store, U16Store mode) {
            [[maybe_unused]] const bool wideStore = wideUnits && std::is_same_v<D, uint16_t> && std::is_same_v<V, float>;
            (void)mode;
            runBands(bands, [&](std::size_t band) {
                V* cache = bandWork.data() + band * perBand;
                V* work = cache + 2 * cdw;
                long cached[2] = {-1, -1};
                auto rowOf = [&](long sy) -> const V* {
                    for (int c = 0; c < 2; ++c)
                        if (cached[c] == sy)
                            return cache + static_cast<std::size_t>(c) * cdw;
                    // Replace the row that is not the other tap of this output row (the older one).
                    const int slot = cached[0] < cached[1] ? 0 : 1;
                    cached[slot] = sy;
                    V* out = cache + static_cast<std::size_t>(slot) * cdw;
                    horizontal(src + static_cast<std::size_t>(sy) * csw, out, work);
                    return out;
                };
                const long yEnd = static_cast<long>(bandStart(band + 1, bands, static_cast<std::size_t>(dh)));
                for (long y = static_cast<long>(bandStart(band, bands, static_cast<std::size_t>(dh))); y < yEnd; ++y) {
                    const std::size_t k0 = wy.start[static_cast<std::size_t>(y)];
                    const std::size_t k1 = wy.start[static_cast<std::size_t>(y) + 1];
                    D* d = dst + static_cast<std::size_t>(y) * cdw;
                    const V w0 = static_cast<V>(wy.weight[k0]);
#if HXIMAGE_WIDE_KERNELS
                    if constexpr (std::is_same_v<D, uint16_t> && std::is_same_v<V, float>) {
                        if (wideStore) {
                            if (k1 - k0 == 1) {
                                wide::blendU16(rowOf(wy.index[k0]), nullptr, w0, 0.0f, d, cdw, mode);
                            } else {
                                const long i0 = wy.index[k0], i1 = wy.index[k0 + 1];
                                const V* a = rowOf(std::min(i0, i1));
                                const V* b = rowOf(std::max(i0, i1));
                                if (i0 > i1)
                                    std::swap(a, b);
                                wide::blendU16(a, b, w0, static_cast<V>(wy.weight[k0 + 1]), d, cdw, mode);
                            }
                            continue;
                        }
                    }
#endif
                    if (k1 - k0 == 1) {
                        const V* a = rowOf(wy.index[k0]);
                        for (std::size_t x = 0; x < cdw; ++x)
                            d[x] = store(w0 * a[x]);
                    } else {
                        const long i0 = wy.index[k0], i1 = wy.index[k0 + 1];
                        const V* a = rowOf(std::min(i0, i1));
                        const V* b = rowOf(std::max(i0, i1));
                        if (i0 > i1)
                            std::swap(a, b);
                        const V w1 = static_cast<V>(wy.weight[k0 + 1]);
                        for (std::size_t x = 0; x < cdw; ++x)
                            d[x] = store(w0 * a[x] + w1 * b[x]);
                    }
                }
            });
        };
        if constexpr (SmallUnsigned<S> && SmallUnsigned<D>) {
            if (twoTaps) {
                // The largest possible result, from the largest pixel through both passes (each
                // step is monotonic), decides whether the upper clamp can ever act.
                const V most = static_cast<V>(std::numeric_limits<S>::max());
                V row = 0;
                for (std::size_t x = 0; x < cdw; ++x)
                    row = std::max(row, w0s[x] * most + w1s[x] * most);
                V top = 0;
                for (long y = 0; y < dh; ++y) {
                    const std::size_t k0 = wy.start[static_cast<std::size_t>(y)];
                    const std::size_t k1 = wy.start[static_cast<std::size_t>(y) + 1];
                    const V w0 = static_cast<V>(wy.weight[k0]);
                    top = std::max(top, k1 - k0 == 1 ? w0 * row : w0 * row + static_cast<V>(wy.weight[k0 + 1]) * row);
                }
                if (top <= static_cast<V>(std::numeric_limits<D>::max())) {
                    blendRows([](V v) { return storeInRange<D>(v); }, U16Store::InRange);
                    return;
                }
            }
        }
        blendRows(put, SmallUnsigned<S> ? U16Store::NonNegative : U16Store::Full);
        return;
    }
    for (long y = 0; y < dh; ++y) {
        V* r = row.data();
        const std::size_t k0 = wy.start[static_cast<std::size_t>(y)];
        const std::size_t k1 = wy.start[static_cast<std::size_t>(y) + 1];
        {
            const S* s = src + static_cast<std::size_t>(wy.index[k0]) * csw;
            const V w = static_cast<V>(wy.weight[k0]);
            for (std::size_t x = 0; x < csw; ++x)
                r[x] = w * static_cast<V>(s[x]);
        }
        for (std::size_t k = k0 + 1; k < k1; ++k) {
            const S* s = src + static_cast<std::size_t>(wy.index[k]) * csw;
            const V w = static_cast<V>(wy.weight[k]);
            for (std::size_t x = 0; x < csw; ++x)
                r[x] += w * static_cast<V>(s[x]);
        }
        D* d = dst + static_cast<std::size_t>(y) * cdw;
        horizontal(static_cast<const V*>(r), hrow.data(), scratch.data());
        for (std::size_t x = 0; x < cdw; ++x)
            d[x] = put(hrow[x]);
    }
}

/// Block sums of unsigned pixels in integers, f x f blocks (F = f when fixed at compile time, else
/// 0): exact, so the same as summing in floating point in any order while the sums stay below
/// 2^24. \a put stores sum * scale.
template <long F, typename S, typename D, typename V, typename Put>
void integerBlocks(const S* src, long sw, D* dst, long dw, long dh, long f, V scale, Put put)
{
    const std::size_t csw = static_cast<std::size_t>(sw), cdw = static_cast<std::size_t>(dw);
    const std::size_t used = cdw * static_cast<std::size_t>(f);
    std::vector<uint32_t> row(F == 2 ? 0 : used);
    for (long y = 0; y < dh; ++y) {
        const S* s = src + static_cast<std::size_t>(y * f) * csw;
        D* d = dst + static_cast<std::size_t>(y) * cdw;
        if constexpr (F == 2) {
            const S* t = s + csw;
            for (std::size_t x = 0; x < cdw; ++x) {
                const uint32_t sum = uint32_t(s[2 * x]) + s[2 * x + 1] + t[2 * x] + t[2 * x + 1];
                d[x] = put(static_cast<V>(sum) * scale);
            }
        } else {
            uint32_t* r = row.data();
            for (std::size_t x = 0; x < used; ++x)
                r[x] = s[x];
            for (long k = 1; k < f; ++k) {
                s += csw;
                for (std::size_t x = 0; x < used; ++x)
                    r[x] += s[x];
            }
            if constexpr (F == 4) {
                for (std::size_t x = 0; x < cdw; ++x) {
                    const uint32_t sum = r[4 * x] + r[4 * x + 1] + r[4 * x + 2] + r[4 * x + 3];
                    d[x] = put(static_cast<V>(sum) * scale);
                }
            } else {
                for (std::size_t x = 0; x < cdw; ++x) {
                    uint32_t sum = 0;
                    for (long k = 0; k < f; ++k)
                        sum += r[x * static_cast<std::size_t>(f) + static_cast<std::size_t>(k)];
                    d[x] = put(static_cast<V>(sum) * scale);
                }
            }
        }
    }
}

/// Whole-number block sums or means (the common binning case), without weight tables.
template <typename S, typename D>
void blocks(const S* src, long sw, D* dst, long dw, long dh, long f, bool average)
{
    using V = Calc2<S, D>;
    const V scale = average ? V(1) / static_cast<V>(f * f) : V(1);
    if constexpr (SmallUnsigned<S>) {
        // Sums of unsigned pixels are never negative or NaN; below 2^24 they are exact in float.
        const double most = static_cast<double>(f) * static_cast<double>(f) * std::numeric_limits<S>::max();
        if (most < 16777216.0) {
            auto run = [&](auto put) {
                if (f == 2)
                    integerBlocks<2>(src, sw, dst, dw, dh, f, scale, put);
                else if (f == 4)
                    integerBlocks<4>(src, sw, dst, dw, dh, f, scale, put);
                else
                    integerBlocks<0>(src, sw, dst, dw, dh, f, scale, put);
            };
            // The largest possible result decides whether the upper clamp can ever act.
            if constexpr (SmallUnsigned<D>) {
                if (static_cast<V>(most) * scale <= static_cast<V>(std::numeric_limits<D>::max())) {
                    run([](V v) { return storeInRange<D>(v); });
                    return;
                }
            }
            run([](V v) { return storeNonNegative<D>(v); });
            return;
        }
    }
    std::vector<V> row(static_cast<std::size_t>(dw) * static_cast<std::size_t>(f));
    const long used = dw * f;
    for (long y = 0; y < dh; ++y) {
        V* r = row.data();
        const S* s = src + static_cast<std::size_t>(y * f) * static_cast<std::size_t>(sw);
        D* d = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw);
        if (f == 2) {
            // Both rows and both columns in one pass, in the order of the general form: the two
            // rows first, then the two columns.
            const S* t = s + sw;
            for (long x = 0; x < dw; ++x) {
                const V left = static_cast<V>(s[2 * x]) + static_cast<V>(t[2 * x]);
                const V right = static_cast<V>(s[2 * x + 1]) + static_cast<V>(t[2 * x + 1]);
                d[x] = store<D>((left + right) * scale);
            }
            continue;
        }
        for (long x = 0; x < used; ++x)
            r[x] = static_cast<V>(s[x]);
        for (long k = 1; k < f; ++k) {
            s += sw;
            for (long x = 0; x < used; ++x)
                r[x] += static_cast<V>(s[x]);
        }
        for (long x = 0; x < dw; ++x) {
            V acc = 0;
            for (long k = 0; k < f; ++k)
                acc += r[x * f + k];
            d[x] = store<D>(acc * scale);
        }
    }
}

template <typename T>
void nearest(const T* src, long sw, long sh, T* dst, long dw, long dh)
{
    std::vector<long> mx(static_cast<std::size_t>(dw));
    for (long x = 0; x < dw; ++x)
        mx[static_cast<std::size_t>(x)] = std::min(sw - 1, static_cast<long>((static_cast<double>(x) + 0.5) * sw / dw));
    for (long y = 0; y < dh; ++y) {
        const long sy = std::min(sh - 1, static_cast<long>((static_cast<double>(y) + 0.5) * sh / dh));
        const T* s = src + static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw);
        T* d = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw);
        for (long x = 0; x < dw; ++x)
            d[x] = s[mx[static_cast<std::size_t>(x)]];
    }
}

/// Whole-number blocks of \a f x \a f pixels from (stype, src) into \a dst of type dtype (see blocks).
/// Output rows depend on their own source rows only: large images are split into bands of rows,
/// which changes no pixel. Throws std::bad_alloc without memory for a band's row sums.
///
/// With \a stats, when the output's statistics pass combines blocks reduced on their own (see
/// cacheByBlocks), each band also reduces the statistics blocks that lie wholly in the rows it has
/// just written, while they are in the cache and on the band's thread, and the few blocks across
/// two bands follow on the calling thread: \a stats and \a counted then receive the statistics
/// pass over the output without a mask, bit for bit as it would compute them afterwards, and the
/// call returns true. False (nothing in \a stats) when that pass does not work by blocks.
bool blocksInto(HXSDataTypes stype, const void* src, long sw, HXSDataTypes dtype, void* dst, long dw, long dh, long f,
                bool average, CacheReduction* stats = nullptr, bool* counted = nullptr)
{
    const std::size_t work = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * static_cast<std::size_t>(f * f);
    const std::size_t bands = std::min(static_cast<std::size_t>(dh), bandCount(work, BandKind::Compute));
    const std::size_t n = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh);
    bool reduced = false;
    dispatchPixel(stype, [&](auto s) {
        using S = decltype(s);
        dispatchPixel(dtype, [&](auto d) {
            using D = decltype(d);
            const S* from = static_cast<const S*>(src);
            D* to = static_cast<D*>(dst);
            std::unique_ptr<CacheBlockParts<D>> parts;
            if (stats && cacheByBlocks<D>(n))
                parts = std::make_unique<CacheBlockParts<D>>(n);
            std::vector<unsigned char> done(parts ? parts->blocks : 0, 0);
            std::atomic<bool> shortOfMemory{false};
            runBands(bands, [&](std::size_t band) {
                const long y0 = static_cast<long>(bandStart(band, bands, static_cast<std::size_t>(dh)));
                const long y1 = static_cast<long>(bandStart(band + 1, bands, static_cast<std::size_t>(dh)));
                try {
                    blocks(from + static_cast<std::size_t>(y0 * f) * static_cast<std::size_t>(sw), sw,
                           to + static_cast<std::size_t>(y0) * static_cast<std::size_t>(dw), dw, y1 - y0, f, average);
                } catch (const std::bad_alloc&) {
                    shortOfMemory.store(true, std::memory_order_relaxed);
                    return;
                }
                if (parts) {
                    std::size_t first = 0, last = 0;
                    parts->blocksWithin(static_cast<std::size_t>(y0) * static_cast<std::size_t>(dw),
                                        static_cast<std::size_t>(y1) * static_cast<std::size_t>(dw), first, last);
                    for (std::size_t j = first; j < last; ++j) {
                        parts->reduce(to, j);
                        done[j] = 1;
                    }
                }
            });
            if (shortOfMemory.load(std::memory_order_relaxed))
                throw std::bad_alloc();
            if (parts) {
                for (std::size_t j = 0; j < parts->blocks; ++j) {
                    if (!done[j])
                        parts->reduce(to, j);
                }
                *counted = parts->finish(*stats);
                reduced = true;
            }
        });
    });
    return reduced;
}

/// Runs the separable kernel from (stype, src) into \a dst of type dtype.
void resampleInto(HXSDataTypes stype, const void* src, long sw, long sh, HXSDataTypes dtype, void* dst,
                  long dw, long dh, const Weights& wx, const Weights& wy)
{
    dispatchPixel(stype, [&](auto s) {
        using S = decltype(s);
        dispatchPixel(dtype, [&](auto d) {
            using D = decltype(d);
            separable(static_cast<const S*>(src), sw, sh, static_cast<D*>(dst), dw, dh, wx, wy);
        });
    });
}

HXSDataTypes sumType(HXSDataTypes t, bool int64ToDouble)
{
    if (t == HXS_DT_UINT8 || t == HXS_DT_UINT16)
        return HXS_DT_FLOAT;
    if (int64ToDouble && t == HXS_DT_INT64)
        return HXS_DT_DOUBLE;
    return t;
}

} // namespace

int CILImage::downSample(int width, int height, IL_RESAMPLEMODES mode)
{
    if (!m_data || width < 1 || height < 1)
        return 1;
    if (mode < IL_RESAMPLE_NEAREST || mode > IL_RESAMPLE_BILINEAR)
        return 1;
    const long dw = width, dh = height;
    const HXSDataTypes dtype = mode == IL_RESAMPLE_SUM ? sumType(m_type, false) : m_type;
    // To its own size and type every mode keeps each pixel as it is: nothing to compute.
    if (dw == m_width && dh == m_height && dtype == m_type)
        return 0;
    auto out = newPixelBuffer(dtype, dw, dh);
    if (!out)
        return 34;
    CacheReduction stats;
    bool hasStats = false, counted = false;
    // The weight tables grow with the output size: without memory for them the image stays as
    // it is and the call reports it, like a failed allocation of the pixels.
    try {
        if (mode == IL_RESAMPLE_NEAREST) {
            dispatchPixel(m_type, [&](auto tag) {
                using T = decltype(tag);
                nearest(reinterpret_cast<const T*>(m_data.get()), m_width, m_height, reinterpret_cast<T*>(out.get()), dw, dh);
            });
        } else if (mode == IL_RESAMPLE_BILINEAR) {
            resampleInto(m_type, m_data.get(), m_width, m_height, dtype, out.get(), dw, dh,
                         linearWeights(m_width, dw), linearWeights(m_height, dh));
        } else {
            const bool average = mode == IL_RESAMPLE_AVERAGE;
            const double sx = static_cast<double>(m_width) / static_cast<double>(dw);
            const double sy = static_cast<double>(m_height) / static_cast<double>(dh);
            if (m_width % dw == 0 && m_height % dh == 0 && m_width / dw == m_height / dh && m_width / dw > 1) {
                hasStats = blocksInto(m_type, m_data.get(), m_width, dtype, out.get(), dw, dh, m_width / dw, average,
                                      &stats, &counted);
            } else {
                resampleInto(m_type, m_data.get(), m_width, m_height, dtype, out.get(), dw, dh,
                             areaWeights(m_width, dw, sx, average), areaWeights(m_height, dh, sy, average));
            }
        }
    } catch (const std::bad_alloc&) {
        return 34;
    }
    adopt(std::move(out), dtype, dw, dh);
    if (hasStats)
        setCachedStats(stats, counted);
    return 0;
}

int CILImage::upSample(int width, int height, IL_RESAMPLEMODES mode)
{
    return downSample(width, height, mode);
}

int CILImage::rebin(int newBinning, CILImage& out, bool average) const
{
    const float b = binningFactor();
    if (!m_data || newBinning < 1 || !(b > 0.f))
        return 1;
    const double f = static_cast<double>(newBinning) / static_cast<double>(b);
    const double fw = static_cast<double>(m_width) / f + 1e-9, fh = static_cast<double>(m_height) / f + 1e-9;
    if (!(fw < 2147483648.0 && fh < 2147483648.0)) // a binning far below 1: no such output size
        return 1;
    const long dw = static_cast<long>(fw);
    const long dh = static_cast<long>(fh);
    if (dw < 1 || dh < 1)
        return 1;
    const HXSDataTypes dtype = average ? m_type : sumType(m_type, true);
    auto data = outputBuffer(out, dtype, dw, dh);
    if (!data)
        return 34;
    const long fi = std::lround(f);
    CacheReduction stats;
    bool hasStats = false, counted = false;
    try {
        if (std::fabs(f - static_cast<double>(fi)) < 1e-9 && fi >= 2) {
            hasStats = blocksInto(m_type, m_data.get(), m_width, dtype, data.get(), dw, dh, fi, average, &stats, &counted);
        } else {
            resampleInto(m_type, m_data.get(), m_width, m_height, dtype, data.get(), dw, dh,
                         areaWeights(m_width, dw, f, average), areaWeights(m_height, dh, f, average));
        }
    } catch (const std::bad_alloc&) {
        restoreBuffer(out, std::move(data));
        return 34;
    }
    CILImage result = withoutPixels();
    result.adopt(std::move(data), dtype, dw, dh);
    result.setBinningFactor(static_cast<float>(newBinning));
    if (hasStats)
        result.setCachedStats(stats, counted);
    out = std::move(result);
    return 0;
}

int CILImage::changeBinning(int newBinning, CILImage& out) const
{
    return rebin(newBinning, out, false);
}

int CILImage::changeBinningAvg(int newBinning, CILImage& out) const
{
    return rebin(newBinning, out, true);
}
