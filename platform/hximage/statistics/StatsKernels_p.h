#pragma once
// Reductions over the pixels of an image: minimum, maximum, sums and counts, with an optional
// byte mask. Written with independent lanes so that the compiler vectorises them without
// reassociating floating-point sums.

#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

namespace hximage_impl {

/// How a mask byte selects a pixel.
enum class MaskRule { None, NonZero, EqualsOne };

/// Result of a full statistics pass.
struct Reduction {
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;
    double sumSqDev = 0.0;   ///< sum of (x - mean)^2
    std::size_t count = 0;
    std::size_t minIndex = 0; ///< first index of the minimum
    std::size_t maxIndex = 0; ///< first index of the maximum
};

/// Result of the cache pass (RefreshImageStats).
struct CacheReduction {
    double min = 0.0, max = 0.0, sum = 0.0;
    double nzMin = 0.0, nzMax = 0.0;
    std::size_t count = 0, nzCount = 0;
};

template <MaskRule R>
inline bool selected(const unsigned char* mask, std::size_t i)
{
    if constexpr (R == MaskRule::None) {
        (void)mask; (void)i;
        return true;
    } else if constexpr (R == MaskRule::NonZero) {
        return mask[i] != 0;
    } else {
        return mask[i] == 1;
    }
}

/// First counted index whose value equals \a value, searched only in the blocks whose extreme
/// (\a extremes[b], block b starting at from + b * block) equals \a extreme: the blocks of one
/// pass remember their extremes, so the position needs no second pass over the image.
template <typename T, MaskRule R, typename E>
std::size_t firstInBlocks(const T* p, std::size_t n, const unsigned char* mask, std::size_t from, std::size_t block,
                          const std::vector<E>& extremes, E extreme, Calc<T> value)
{
    for (std::size_t b = 0; b < extremes.size(); ++b) {
        if (extremes[b] != extreme)
            continue;
        const std::size_t begin = from + b * block, end = std::min(n, begin + block);
        for (std::size_t i = begin; i < end; ++i)
            if (selected<R>(mask, i) && static_cast<Calc<T>>(p[i]) == value)
                return i;
    }
    return from;
}

/// Values are reduced in blocks of BlockSize: inside a block in the pixel's own precision (float for
/// float pixels), across blocks in double. 8- and 16-bit pixels take their own exact integer kernels
/// (reduceFullSmall, reduceCacheSmall).
constexpr std::size_t BlockSize = 1024;

/// Per-block partial results of reduceFull, filled by the bands and combined in block order.
template <typename V>
struct BlockParts {
    std::vector<V> lo, hi, s, s2;
    std::vector<int32_t> count;
    explicit BlockParts(std::size_t blocks) : lo(blocks), hi(blocks), s(blocks), s2(blocks), count(blocks) {}
};

/// Runs \a block(b) for every block b of \a blocks blocks, in bands on large images (each block's
/// result lands in its own slot, so the split never changes a result).
template <typename F>
void forBlocks(std::size_t blocks, F&& block)
{
    const std::size_t bands = std::min(blocks, bandCount(blocks * BlockSize, BandKind::Compute));
    runBands(bands, [&](std::size_t band) {
        const std::size_t end = bandStart(band + 1, bands, blocks);
        for (std::size_t b = bandStart(band, bands, blocks); b < end; ++b)
            block(b);
    });
}

/// True when no pixel of [b, e) is selected by a mask (a block outside a region of interest).
template <MaskRule R>
bool noneSelected(const unsigned char* mask, std::size_t b, std::size_t e)
{
    if constexpr (R == MaskRule::None) {
        (void)mask; (void)b; (void)e;
        return false;
    } else {
        unsigned char any = 0;
        for (std::size_t i = b; i < e; ++i)
            any |= mask[i];
        return any == 0;
    }
}

/// Reduces pixels [b, e) (at most BlockSize) into slot \a j of \a part. The mask is first
/// widened to one 32-bit lane per pixel, so that the reduction works in lanes of one width only
/// and vectorises without spilling; a function of its own with plain arguments and no branch in
/// the loop (& rather than &&) for the same reason. A block with no selected pixel gives the same
/// partial results as the loop would, without reading the pixels.
template <typename T, MaskRule R, typename V>
void blockFull(const T* p, const unsigned char* mask, std::size_t b, std::size_t e, V k, BlockParts<V>& part,
               std::size_t j)
{
    constexpr V inf = std::numeric_limits<V>::infinity();
    V blo = inf, bhi = -inf, bs = 0, bs2 = 0;
    int32_t bc = 0;
    if (!noneSelected<R>(mask, b, e)) {
        using Lane = std::conditional_t<sizeof(V) == 8, int64_t, int32_t>;
        alignas(16) Lane on[BlockSize];
        const std::size_t m = e - b;
        for (std::size_t i = 0; i < m; ++i)
            on[i] = selected<R>(mask, b + i) ? Lane(1) : Lane(0);
        const T* q = p + b;
#pragma omp simd reduction(min : blo) reduction(max : bhi) reduction(+ : bs, bs2, bc)
        for (std::size_t i = 0; i < m; ++i) {
            const V x = static_cast<V>(q[i]);
            const bool use = (on[i] != 0) & (x == x);
            const V u = use ? x : inf;
            const V v = use ? x : -inf;
            blo = u < blo ? u : blo;
            bhi = v > bhi ? v : bhi;
            const V d = use ? x - k : V(0);
            bs += d;
            bs2 += d * d;
            bc += use ? 1 : 0;
        }
    }
    part.lo[j] = blo;
    part.hi[j] = bhi;
    part.s[j] = bs;
    part.s2[j] = bs2;
    part.count[j] = bc;
}

/// One pass: min, max, sum and sum of squares shifted by the first counted value (accurate when
/// that value is near the mean), then a search for the first positions of min and max. The simd
/// reductions let the compiler keep several partial results per vector lane. Blocks are reduced
/// on their own (in bands on large images), then combined in block order. 8- and 16-bit pixels
/// take reduceFullSmall.
template <typename T, MaskRule R>
bool reduceFull(const T* p, std::size_t n, const unsigned char* mask, Reduction& out)
{
    using V = Calc<T>;
    // The shift: the first counted value.
    std::size_t first = 0;
    while (first < n && !(selected<R>(mask, first) && p[first] == p[first]))
        ++first;
    if (first == n)
        return false;
    const V k = static_cast<V>(p[first]);
    const std::size_t blocks = (n - first + BlockSize - 1) / BlockSize;
    BlockParts<V> part(blocks);
    forBlocks(blocks, [&part, p, mask, first, n, k](std::size_t j) {
        const std::size_t b = first + j * BlockSize;
        blockFull<T, R>(p, mask, b, std::min(n, b + BlockSize), k, part, j);
    });
    V lo = k, hi = k;
    double sum = 0.0, sum2 = 0.0, count = 0.0;
    for (std::size_t j = 0; j < blocks; ++j) {
        lo = part.lo[j] < lo ? part.lo[j] : lo;
        hi = part.hi[j] > hi ? part.hi[j] : hi;
        sum += static_cast<double>(part.s[j]);
        sum2 += static_cast<double>(part.s2[j]);
        count += static_cast<double>(part.count[j]);
    }
    out.count = static_cast<std::size_t>(count);
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = static_cast<double>(k) * count + sum;
    out.sumSqDev = sum2 - sum * sum / count;
    if (out.sumSqDev < 0.0)
        out.sumSqDev = 0.0;
    out.minIndex = firstInBlocks<T, R>(p, n, mask, first, BlockSize, part.lo, lo, lo);
    out.maxIndex = firstInBlocks<T, R>(p, n, mask, first, BlockSize, part.hi, hi, hi);
    return true;
}

/// Sum and sum of squares of \a m values (at most BlockSize; \a kept 16-byte aligned), exact.
/// With SSE4.1 eight values at a time: with s = v - 32768 as a signed 16-bit value (v with its
/// top bit flipped), v^2 = s^2 + 65536 s + 2^30, and pmaddwd gives s_a^2 + s_b^2 (at most 2^31,
/// exact as an unsigned 32-bit value) and s_a + s_b for each pair.
inline void sumAndSquares(const uint16_t* kept, std::size_t m, uint32_t& sum, uint64_t& sum2)
{
    std::size_t i = 0;
    uint32_t s = 0;
    uint64_t s2 = 0;
#if defined(__SSE4_1__)
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    __m128i squares = _mm_setzero_si128(); // two 64-bit lanes
    __m128i shifted = _mm_setzero_si128(); // four 32-bit lanes, at most 2^23 in size
    for (; i + 8 <= m; i += 8) {
        const __m128i v = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kept + i)), flip);
        const __m128i pairs = _mm_madd_epi16(v, v);
        squares = _mm_add_epi64(squares, _mm_cvtepu32_epi64(pairs));
        squares = _mm_add_epi64(squares, _mm_cvtepu32_epi64(_mm_srli_si128(pairs, 8)));
        shifted = _mm_add_epi32(shifted, _mm_madd_epi16(v, ones));
    }
    alignas(16) uint64_t sq[2];
    alignas(16) int32_t sh[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sq), squares);
    _mm_store_si128(reinterpret_cast<__m128i*>(sh), shifted);
    const int64_t t = int64_t(sh[0]) + sh[1] + sh[2] + sh[3];
    const int64_t count = static_cast<int64_t>(i);
    s = static_cast<uint32_t>(t + 32768 * count);
    s2 = static_cast<uint64_t>(static_cast<int64_t>(sq[0] + sq[1]) + 65536 * t + (count << 30));
#endif
    for (; i < m; ++i) {
        const uint32_t v = kept[i];
        s += v;
        s2 += static_cast<uint64_t>(v * v);
    }
    sum = s;
    sum2 = s2;
}

/// reduceFull for 8- and 16-bit pixels, exact: blocks run in 16-bit lanes for the extremes and
/// the count, then sum and sum of squares in integers; the deviation comes from the exact integer
/// sums.
template <typename T, MaskRule R>
bool reduceFullSmall(const T* p, std::size_t n, const unsigned char* mask, Reduction& out)
{
    const std::size_t blocks = (n + BlockSize - 1) / BlockSize;
    std::vector<uint16_t> blockLo(blocks), blockHi(blocks), blockCount(blocks);
    std::vector<uint32_t> blockSum(blocks);
    std::vector<uint64_t> blockSum2(blocks);
    forBlocks(blocks, [&](std::size_t j) {
        const std::size_t b = j * BlockSize;
        const std::size_t m = std::min(n - b, BlockSize);
        const T* q = p + b;
        alignas(16) uint16_t kept[BlockSize];
        uint16_t blo = 0xFFFF, bhi = 0, bc = 0;
        if (noneSelected<R>(mask, b, b + m)) {
            // What the loops below give for a block without a selected pixel.
            blockLo[j] = blo;
            blockHi[j] = bhi;
            blockCount[j] = 0;
            blockSum[j] = 0;
            blockSum2[j] = 0;
            return;
        }
        for (std::size_t i = 0; i < m; ++i) {
            // All ones where the pixel counts: counted pixels keep their value, others are 0 for
            // the sums and the maximum and 0xFFFF for the minimum.
            const uint16_t on = static_cast<uint16_t>(0u - static_cast<unsigned>(selected<R>(mask, b + i)));
            const uint16_t v = static_cast<uint16_t>(q[i] & on);
            const uint16_t u = static_cast<uint16_t>(v | static_cast<uint16_t>(~on));
            blo = u < blo ? u : blo;
            bhi = v > bhi ? v : bhi;
            bc = static_cast<uint16_t>(bc + (on & 1u));
            kept[i] = v;
        }
        uint32_t bs = 0;
        uint64_t bs2 = 0;
        sumAndSquares(kept, m, bs, bs2);
        blockLo[j] = blo;
        blockHi[j] = bhi;
        blockCount[j] = bc;
        blockSum[j] = bs;
        blockSum2[j] = bs2;
    });
    uint16_t lo = 0xFFFF, hi = 0;
    uint64_t count = 0, sum = 0, sum2 = 0; // below 2^63 within the 4 GiB buffer limit
    for (std::size_t j = 0; j < blocks; ++j) {
        lo = blockLo[j] < lo ? blockLo[j] : lo;
        hi = blockHi[j] > hi ? blockHi[j] : hi;
        count += blockCount[j];
        sum += blockSum[j];
        sum2 += blockSum2[j];
    }
    if (count == 0)
        return false;
    out.count = static_cast<std::size_t>(count);
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = static_cast<double>(sum);
    // n * sum of squares - sum^2 is n^2 times the variance, exactly.
    const unsigned __int128 spread = static_cast<unsigned __int128>(count) * sum2
                                     - static_cast<unsigned __int128>(sum) * sum;
    out.sumSqDev = static_cast<double>(spread) / static_cast<double>(count);
    out.minIndex = firstInBlocks<T, R>(p, n, mask, 0, BlockSize, blockLo, lo, static_cast<Calc<T>>(lo));
    out.maxIndex = firstInBlocks<T, R>(p, n, mask, 0, BlockSize, blockHi, hi, static_cast<Calc<T>>(hi));
    return true;
}

/// Fills \a out from the totals of a cache pass; false when no pixel counted.
template <typename V>
bool finishCache(CacheReduction& out, std::size_t count, std::size_t nzCount, V lo, V hi, V nlo, V nhi, double sum)
{
    out.count = count;
    out.nzCount = nzCount;
    if (out.count == 0)
        return false;
    out.min = static_cast<double>(lo);
    out.max = static_cast<double>(hi);
    out.sum = sum;
    out.nzMin = out.nzCount ? static_cast<double>(nlo) : 0.0;
    out.nzMax = out.nzCount ? static_cast<double>(nhi) : 0.0;
    return true;
}

/// The parts of one block of the cache pass: extremes, sum and counts.
template <typename V>
struct CacheParts {
    V lo, hi, nlo, nhi, s;
    int32_t count, nzCount;
};

/// The cache pass over one block of float pixels, [0, m) of \a q (m at most BlockSize), with the
/// sum in four lanes written out: lane l adds the pixels 4k + l in order, the pixels after the last
/// whole group of four go to lane 0, and the block sum is 0 + lane 0 + lane 1 + lane 2 + lane 3.
/// That is the order the vectorised loop of 128-bit lanes used, now the same in every build (an
/// unoptimised build added the pixels one after the other) and for the wide kernel, which computes
/// the same sum (see wide::cacheBlockFloat). Extremes and counts do not depend on the order; a zero
/// extreme's sign is set by the caller.
inline CacheParts<float> cacheBlockFloatPlain(const float* q, std::size_t m)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    float blo = inf, bhi = -inf, bnlo = inf, bnhi = -inf;
    int32_t bc = 0, bnz = 0;
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::size_t whole = m / 4 * 4;
    for (std::size_t i = 0; i < m; ++i) {
        const float x = q[i];
        const bool use = x == x;
        const bool useNz = use & (x != 0.0f);
        const float a = use ? x : inf;
        const float c = use ? x : -inf;
        const float d = useNz ? x : inf;
        const float f = useNz ? x : -inf;
        blo = a < blo ? a : blo;
        bhi = c > bhi ? c : bhi;
        bnlo = d < bnlo ? d : bnlo;
        bnhi = f > bnhi ? f : bnhi;
        lanes[i < whole ? i % 4 : 0] += use ? x : 0.0f;
        bc += use ? 1 : 0;
        bnz += useNz ? 1 : 0;
    }
    float s = 0.0f;
    for (float lane : lanes)
        s += lane;
    return {blo, bhi, bnlo, bnhi, s, bc, bnz};
}

/// One block of the cache pass on its own, pixels [b, e) (at most BlockSize), with the results of
/// reduceCacheInOrder's loop for that block started afresh. It only runs without a mask. The loop
/// runs in vector lanes: the choices are written with & and selects (no branch), so that the
/// compiler keeps several lanes of extremes and sums; the block sum then adds its values in lanes
/// rather than one after the other. Float pixels take the block with the lanes of the sum written
/// out (cacheBlockFloatPlain, or its wide kernel). A zero extreme takes the sign of the block's
/// first zero, as the loop in order keeps the first of equal values.
template <typename T, MaskRule R>
struct CacheBlock {
    using V = Calc<T>;
    V lo, hi, nlo, nhi, s = 0;
    int32_t count = 0, nzCount = 0;

    CacheBlock(const T* p, const unsigned char* mask, std::size_t b, std::size_t e)
    {
        static_assert(R == MaskRule::None, "masked images take the pass in order");
        (void)mask;
        const T* q = p + b;
        const std::size_t m = e - b;
        CacheParts<V> r;
        if constexpr (std::is_same_v<T, float>)
            r = floatBlock(q, m);
        else
            r = lanes(q, m);
        if (r.lo == V(0) || r.hi == V(0)) {
            std::size_t i = 0;
            while (i < m && static_cast<V>(q[i]) != V(0))
                ++i;
            const V zero = i < m ? static_cast<V>(q[i]) : V(0);
            if (r.lo == V(0))
                r.lo = zero;
            if (r.hi == V(0))
                r.hi = zero;
        }
        lo = r.lo; hi = r.hi; nlo = r.nlo; nhi = r.nhi;
        s = r.s;
        count = r.count;
        nzCount = r.nzCount;
    }

private:
    static CacheParts<float> floatBlock(const float* q, std::size_t m)
    {
#if HXIMAGE_WIDE_KERNELS
        if (useWide()) {
            CacheParts<float> r;
            wide::cacheBlockFloat(q, m, r.lo, r.hi, r.nlo, r.nhi, r.s, r.count, r.nzCount);
            return r;
        }
#endif
        return cacheBlockFloatPlain(q, m);
    }

    static CacheParts<V> lanes(const T* q, std::size_t m)
    {
        constexpr V inf = std::numeric_limits<V>::infinity();
        using Lane = std::conditional_t<sizeof(V) == 8, int64_t, int32_t>;
        V blo = inf, bhi = -inf, bnlo = inf, bnhi = -inf, bs = 0;
        Lane bc = 0, bnz = 0;
#pragma omp simd reduction(min : blo, bnlo) reduction(max : bhi, bnhi) reduction(+ : bs, bc, bnz)
        for (std::size_t i = 0; i < m; ++i) {
            const V x = static_cast<V>(q[i]);
            const bool use = x == x;
            const bool useNz = use & (x != V(0));
            const V a = use ? x : inf;
            const V c = use ? x : -inf;
            const V d = useNz ? x : inf;
            const V f = useNz ? x : -inf;
            blo = a < blo ? a : blo;
            bhi = c > bhi ? c : bhi;
            bnlo = d < bnlo ? d : bnlo;
            bnhi = f > bnhi ? f : bnhi;
            bs += use ? x : V(0);
            bc += use ? Lane(1) : Lane(0);
            bnz += useNz ? Lane(1) : Lane(0);
        }
        return {blo, bhi, bnlo, bnhi, bs, static_cast<int32_t>(bc), static_cast<int32_t>(bnz)};
    }
};

/// The cache pass block after block, each block's extremes starting from the previous ones.
template <typename T, MaskRule R>
bool reduceCacheInOrder(const T* p, std::size_t n, const unsigned char* mask, CacheReduction& out)
{
    using V = Calc<T>;
    constexpr V inf = std::numeric_limits<V>::infinity();
    V lo = inf, hi = -inf, nlo = inf, nhi = -inf;
    double sum = 0.0, count = 0.0, nzCount = 0.0;
    for (std::size_t b = 0; b < n; b += BlockSize) {
        const std::size_t e = std::min(n, b + BlockSize);
        V blo = lo, bhi = hi, bnlo = nlo, bnhi = nhi, bs = 0;
        int32_t bc = 0, bnz = 0;
#pragma omp simd reduction(min : blo, bnlo) reduction(max : bhi, bnhi) reduction(+ : bs, bc, bnz)
        for (std::size_t i = b; i < e; ++i) {
            const V x = static_cast<V>(p[i]);
            const bool use = selected<R>(mask, i) && (x == x);
            const bool useNz = use && x != V(0);
            const V a = use ? x : inf;
            const V c = use ? x : -inf;
            const V d = useNz ? x : inf;
            const V f = useNz ? x : -inf;
            blo = a < blo ? a : blo;
            bhi = c > bhi ? c : bhi;
            bnlo = d < bnlo ? d : bnlo;
            bnhi = f > bnhi ? f : bnhi;
            bs += use ? x : V(0);
            bc += use ? 1 : 0;
            bnz += useNz ? 1 : 0;
        }
        lo = blo; hi = bhi; nlo = bnlo; nhi = bnhi;
        sum += static_cast<double>(bs);
        count += static_cast<double>(bc);
        nzCount += static_cast<double>(bnz);
    }
    return finishCache(out, static_cast<std::size_t>(count), static_cast<std::size_t>(nzCount), lo, hi, nlo, nhi, sum);
}

/// The cache pass of wide pixels runs block by block from this many pixels on (smaller images and
/// masked ones take the pass in order). A block runs in vector lanes, a 512 x 512 image in about
/// 0.06 ms on one thread: the blocks are split into bands of at least CacheBandBlocks blocks, so
/// that only images of a megapixel and more wake the workers.
constexpr std::size_t CacheSplitWork = std::size_t(1) << 17;
constexpr std::size_t CacheBandBlocks = 256;

/// Whether the cache pass of \a n pixels of type T without a mask combines blocks reduced on their
/// own (reduceCache's split pass, the only one CacheBlockParts reproduces): pixels other than 8-
/// and 16-bit ones, from CacheSplitWork pixels on.
template <typename T>
constexpr bool cacheByBlocks(std::size_t n)
{
    return !SmallUnsigned<T> && n >= CacheSplitWork;
}

/// The block results of the split cache pass over n pixels without a mask: each block of
/// BlockSize pixels is reduced on its own into its slot (by any thread, in any order, for example
/// by the pass that has just written the block's pixels), and finish combines the slots in block
/// order as reduceCache does, so that the results are reduceCache's bit for bit.
template <typename T>
struct CacheBlockParts {
    using V = Calc<T>;
    std::size_t n, blocks;
    std::vector<V> lo, hi, nlo, nhi, s;
    std::vector<int32_t> counts, nzCounts;

    explicit CacheBlockParts(std::size_t pixels)
        : n(pixels), blocks((pixels + BlockSize - 1) / BlockSize), lo(blocks), hi(blocks), nlo(blocks), nhi(blocks),
          s(blocks), counts(blocks), nzCounts(blocks)
    {
    }

    /// Reduces block \a j of the pixels \a p (all n of them) into its slot.
    void reduce(const T* p, std::size_t j)
    {
        const std::size_t b = j * BlockSize;
        const CacheBlock<T, MaskRule::None> block(p, nullptr, b, std::min(n, b + BlockSize));
        lo[j] = block.lo; hi[j] = block.hi; nlo[j] = block.nlo; nhi[j] = block.nhi;
        s[j] = block.s;
        counts[j] = block.count;
        nzCounts[j] = block.nzCount;
    }

    /// The blocks that lie wholly inside pixels [begin, end): [first, last).
    void blocksWithin(std::size_t begin, std::size_t end, std::size_t& first, std::size_t& last) const
    {
        first = (begin + BlockSize - 1) / BlockSize;
        last = end >= n ? blocks : end / BlockSize;
        if (last < first)
            last = first;
    }

    /// Combines the slots in block order (of equal extremes, zeros of both signs, the later
    /// block's kept); false when no pixel counted.
    bool finish(CacheReduction& out) const
    {
        constexpr V inf = std::numeric_limits<V>::infinity();
        V tlo = inf, thi = -inf, tnlo = inf, tnhi = -inf;
        double sum = 0.0, count = 0.0, nzCount = 0.0;
        for (std::size_t j = 0; j < blocks; ++j) {
            tlo = tlo < lo[j] ? tlo : lo[j];
            thi = thi > hi[j] ? thi : hi[j];
            tnlo = tnlo < nlo[j] ? tnlo : nlo[j];
            tnhi = tnhi > nhi[j] ? tnhi : nhi[j];
            sum += static_cast<double>(s[j]);
            count += static_cast<double>(counts[j]);
            nzCount += static_cast<double>(nzCounts[j]);
        }
        return finishCache(out, static_cast<std::size_t>(count), static_cast<std::size_t>(nzCount), tlo, thi, tnlo, tnhi,
                           sum);
    }
};

/// The cache pass: min, max, sum, count and the non-zero extremes (8- and 16-bit pixels take
/// reduceCacheSmall). On large images without a mask the blocks are reduced on their own in bands
/// and combined in block order as the pass in order combines them: the block sums added in order,
/// and of equal extremes (zeros of both signs) the later block's kept. The extremes and counts are
/// those of the pass in order; the sum differs from it only in rounding (each block adds its
/// values in lanes), and does not depend on the number of threads.
template <typename T, MaskRule R>
bool reduceCache(const T* p, std::size_t n, const unsigned char* mask, CacheReduction& out)
{
    const std::size_t blocks = (n + BlockSize - 1) / BlockSize;
    // With a mask the block loop runs in vector lanes, whose final merge may pick either of two
    // equal zeros in another order than a combination of the blocks would: masked images take
    // the pass in order.
    if constexpr (R != MaskRule::None) {
        return reduceCacheInOrder<T, R>(p, n, mask, out);
    } else {
        if (!cacheByBlocks<T>(n))
            return reduceCacheInOrder<T, R>(p, n, mask, out);
        CacheBlockParts<T> parts(n);
        const std::size_t bands = std::max<std::size_t>(1, std::min(MaxBands, blocks / CacheBandBlocks));
        runBands(bands, [&](std::size_t band) {
            const std::size_t end = bandStart(band + 1, bands, blocks);
            for (std::size_t j = bandStart(band, bands, blocks); j < end; ++j)
                parts.reduce(p, j);
        });
        return parts.finish(out);
    }
}

/// reduceCache for 8- and 16-bit pixels, with the same results: the block runs in 16-bit lanes
/// (pixels that do not count become 0 for the maxima and the sum and 0xFFFF for the minima, like
/// reduceFullSmall) and the block sum in 32-bit integers, so every result is exact.
template <typename T, MaskRule R>
bool reduceCacheSmall(const T* p, std::size_t n, const unsigned char* mask, CacheReduction& out)
{
    uint16_t lo = 0xFFFF, hi = 0, nlo = 0xFFFF, nhi = 0;
    uint64_t count = 0, nzCount = 0, sum = 0;
    for (std::size_t b = 0; b < n; b += BlockSize) {
        const std::size_t m = std::min(n - b, BlockSize);
        const T* q = p + b;
        uint16_t blo = 0xFFFF, bhi = 0, bnlo = 0xFFFF, bnhi = 0, bc = 0, bnz = 0;
        uint32_t bs = 0;
#pragma omp simd reduction(min : blo, bnlo) reduction(max : bhi, bnhi) reduction(+ : bc, bnz, bs)
        for (std::size_t i = 0; i < m; ++i) {
            const uint16_t x = static_cast<uint16_t>(q[i]);
            const uint16_t on = static_cast<uint16_t>(0u - static_cast<unsigned>(selected<R>(mask, b + i)));
            const uint16_t onNz = static_cast<uint16_t>(on & static_cast<uint16_t>(0u - static_cast<unsigned>(x != 0)));
            const uint16_t v = static_cast<uint16_t>(x & on);
            const uint16_t u = static_cast<uint16_t>(v | static_cast<uint16_t>(~on));
            const uint16_t vn = static_cast<uint16_t>(x & onNz);
            const uint16_t un = static_cast<uint16_t>(vn | static_cast<uint16_t>(~onNz));
            blo = u < blo ? u : blo;
            bhi = v > bhi ? v : bhi;
            bnlo = un < bnlo ? un : bnlo;
            bnhi = vn > bnhi ? vn : bnhi;
            bc = static_cast<uint16_t>(bc + (on & 1u));
            bnz = static_cast<uint16_t>(bnz + (onNz & 1u));
            bs += v;
        }
        lo = blo < lo ? blo : lo;
        hi = bhi > hi ? bhi : hi;
        nlo = bnlo < nlo ? bnlo : nlo;
        nhi = bnhi > nhi ? bnhi : nhi;
        count += bc;
        nzCount += bnz;
        sum += bs;
    }
    return finishCache(out, static_cast<std::size_t>(count), static_cast<std::size_t>(nzCount), lo, hi, nlo, nhi,
                       static_cast<double>(sum));
}

/// Runs kernel K<T, R> for the image's type and mask rule.
template <template <typename, MaskRule> class K, typename... Args>
bool reduceDispatch(HXSDataTypes type, const void* data, std::size_t n, const unsigned char* mask,
                    MaskRule rule, Args&&... args)
{
    bool ok = false;
    dispatchPixel(type, [&](auto tag) {
        using T = decltype(tag);
        const T* p = static_cast<const T*>(data);
        if (!mask || rule == MaskRule::None)
            ok = K<T, MaskRule::None>::run(p, n, nullptr, args...);
        else if (rule == MaskRule::NonZero)
            ok = K<T, MaskRule::NonZero>::run(p, n, mask, args...);
        else
            ok = K<T, MaskRule::EqualsOne>::run(p, n, mask, args...);
    });
    return ok;
}

template <typename T, MaskRule R>
struct FullKernel {
    static bool run(const T* p, std::size_t n, const unsigned char* m, Reduction& out)
    {
        if constexpr (SmallUnsigned<T>)
            return reduceFullSmall<T, R>(p, n, m, out);
        else
            return reduceFull<T, R>(p, n, m, out);
    }
};

/// The largest counted value of 8- or 16-bit pixels, as reduceCacheSmall finds it (pixels that do
/// not count become 0), in one pass that computes nothing else; false when no pixel counts.
template <typename T, MaskRule R>
bool reduceMaxSmall(const T* p, std::size_t n, const unsigned char* mask, double& out)
{
    uint16_t hi = 0;
    uint8_t any = 0;
#pragma omp simd reduction(max : hi) reduction(| : any)
    for (std::size_t i = 0; i < n; ++i) {
        const uint16_t on = static_cast<uint16_t>(0u - static_cast<unsigned>(selected<R>(mask, i)));
        const uint16_t v = static_cast<uint16_t>(static_cast<uint16_t>(p[i]) & on);
        hi = v > hi ? v : hi;
        any = static_cast<uint8_t>(any | (on & 1u));
    }
    if (!any)
        return false;
    out = static_cast<double>(hi);
    return true;
}

template <typename T, MaskRule R>
struct CacheKernel {
    static bool run(const T* p, std::size_t n, const unsigned char* m, CacheReduction& out)
    {
        if constexpr (SmallUnsigned<T>)
            return reduceCacheSmall<T, R>(p, n, m, out);
        else
            return reduceCache<T, R>(p, n, m, out);
    }
};

/// The maximum alone: 8- and 16-bit pixels by reduceMaxSmall; other types have no kernel of their
/// own (run returns false and the caller takes the full statistics).
template <typename T, MaskRule R>
struct MaxKernel {
    static bool run(const T* p, std::size_t n, const unsigned char* m, double& out, bool& done)
    {
        if constexpr (SmallUnsigned<T>) {
            done = true;
            return reduceMaxSmall<T, R>(p, n, m, out);
        } else {
            (void)p; (void)n; (void)m; (void)out;
            done = false;
            return false;
        }
    }
};

} // namespace hximage_impl
