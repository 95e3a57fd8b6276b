// The 256-bit vector kernels (AVX2), compiled for that instruction set function by function and
// called only when the processor has it.

#include "core/WideKernels_p.h"

#include "core/PixelDispatch_p.h"

#if HXIMAGE_WIDE_KERNELS

#include <immintrin.h>

#include <cstdint>
#include <limits>

namespace hximage_impl::wide {

namespace {

#define HX_AVX2 __attribute__((target("avx2")))

/// Eight 16-bit pixels widened to floats.
HX_AVX2 inline __m256 loadU16(const uint16_t* p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

/// The clamps of \a mode, as store<uint16_t> takes them: max(v, 0) gives 0 for NaN (the second
/// operand) as v > 0 ? v : 0 does, and min(x, hi) is x < hi ? x : hi.
template <U16Store Mode>
HX_AVX2 inline __m256 clampU16(__m256 v)
{
    const __m256 hi = _mm256_set1_ps(65535.0f);
    if constexpr (Mode == U16Store::Full)
        return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), hi);
    else if constexpr (Mode == U16Store::NonNegative)
        return _mm256_min_ps(v, hi);
    else
        return v;
}

/// Sixteen clamped floats rounded (halves up: + 0.5, then truncated) and stored as 16-bit pixels.
template <U16Store Mode>
HX_AVX2 inline void storeU16(uint16_t* d, __m256 lo, __m256 hi)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i a = _mm256_cvttps_epi32(_mm256_add_ps(clampU16<Mode>(lo), half));
    const __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(clampU16<Mode>(hi), half));
    // The pack works within 128-bit halves; the permutation puts the four quarters in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), packed);
}

template <U16Store Mode>
inline uint16_t storeScalar(float v)
{
    if constexpr (Mode == U16Store::Full)
        return store<uint16_t>(v);
    else if constexpr (Mode == U16Store::NonNegative)
        return storeNonNegative<uint16_t>(v);
    else
        return storeInRange<uint16_t>(v);
}

template <U16Store Mode>
HX_AVX2 void floatToU16Mode(const float* s, uint16_t* d, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        storeU16<Mode>(d + i, _mm256_loadu_ps(s + i), _mm256_loadu_ps(s + i + 8));
    for (; i < n; ++i)
        d[i] = storeScalar<Mode>(s[i]);
}

/// The affine kernel on sixteen pixels at a time, kept in their 128-bit halves: the widening and
/// the narrowing work within the halves, so the pixels come back in order without a permutation.
/// A factor of 1 and a term of 0 are left out (x * 1 is x; x * f + 0 stores the same pixel as
/// x * f, as only the sign of a zero product can differ).
template <U16Store Mode, bool Mul, bool Add>
HX_AVX2 void affineU16Mode(uint16_t* a, std::size_t n, float mul, float add)
{
    const __m256 m = _mm256_set1_ps(mul);
    const __m256 c = _mm256_set1_ps(add);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256 lo = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(v, zero));
        __m256 hi = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(v, zero));
        if constexpr (Mul) {
            lo = _mm256_mul_ps(lo, m);
            hi = _mm256_mul_ps(hi, m);
        }
        if constexpr (Add) {
            lo = _mm256_add_ps(lo, c);
            hi = _mm256_add_ps(hi, c);
        }
        const __m256i x = _mm256_cvttps_epi32(_mm256_add_ps(clampU16<Mode>(lo), half));
        const __m256i y = _mm256_cvttps_epi32(_mm256_add_ps(clampU16<Mode>(hi), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), _mm256_packus_epi32(x, y));
    }
    for (; i < n; ++i)
        a[i] = storeScalar<Mode>(static_cast<float>(a[i]) * mul + add);
}

template <U16Store Mode>
HX_AVX2 void blendU16Mode(const float* a, const float* b, float w0, float w1, uint16_t* d, std::size_t n)
{
    const __m256 v0 = _mm256_set1_ps(w0);
    const __m256 v1 = _mm256_set1_ps(w1);
    std::size_t x = 0;
    if (!b) {
        for (; x + 16 <= n; x += 16)
            storeU16<Mode>(d + x, _mm256_mul_ps(v0, _mm256_loadu_ps(a + x)), _mm256_mul_ps(v0, _mm256_loadu_ps(a + x + 8)));
        for (; x < n; ++x)
            d[x] = storeScalar<Mode>(w0 * a[x]);
        return;
    }
    for (; x + 16 <= n; x += 16) {
        const __m256 lo = _mm256_add_ps(_mm256_mul_ps(v0, _mm256_loadu_ps(a + x)), _mm256_mul_ps(v1, _mm256_loadu_ps(b + x)));
        const __m256 hi = _mm256_add_ps(_mm256_mul_ps(v0, _mm256_loadu_ps(a + x + 8)),
                                        _mm256_mul_ps(v1, _mm256_loadu_ps(b + x + 8)));
        storeU16<Mode>(d + x, lo, hi);
    }
    for (; x < n; ++x)
        d[x] = storeScalar<Mode>(w0 * a[x] + w1 * b[x]);
}

template <typename F>
void byMode(U16Store mode, F&& f)
{
    switch (mode) {
    case U16Store::InRange: f(std::integral_constant<U16Store, U16Store::InRange>{}); break;
    case U16Store::NonNegative: f(std::integral_constant<U16Store, U16Store::NonNegative>{}); break;
    case U16Store::Full: f(std::integral_constant<U16Store, U16Store::Full>{}); break;
    }
}

} // namespace

HX_AVX2 void u16ToFloat(const uint16_t* s, float* d, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm256_storeu_ps(d + i, loadU16(s + i));
        _mm256_storeu_ps(d + i + 8, loadU16(s + i + 8));
    }
    for (; i < n; ++i)
        d[i] = static_cast<float>(s[i]);
}

namespace {

/// 32 mask bytes of the 32 floats at s: 1 where s[i] > l.
HX_AVX2 inline __m256i thresholdBytes(const float* s, __m256 l)
{
    const __m256i one = _mm256_set1_epi8(1);
    // The packs work within 128-bit halves: the permutation restores the order of the 32 bytes.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i a = _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(s), l, _CMP_GT_OQ));
    const __m256i b = _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(s + 8), l, _CMP_GT_OQ));
    const __m256i c = _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(s + 16), l, _CMP_GT_OQ));
    const __m256i e = _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(s + 24), l, _CMP_GT_OQ));
    const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, e));
    return _mm256_and_si256(_mm256_permutevar8x32_epi32(bytes, order), one);
}

/// 32 mask bytes of the 32 16-bit pixels at s: 1 where s[i] > k, given \a k1 = k + 1 (k below
/// 65535): a pixel lies above k exactly when max(s[i], k + 1) is the pixel itself.
HX_AVX2 inline __m256i thresholdBytesU16(const uint16_t* s, __m256i k1)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16));
    const __m256i ma = _mm256_cmpeq_epi16(_mm256_max_epu16(a, k1), a);
    const __m256i mb = _mm256_cmpeq_epi16(_mm256_max_epu16(b, k1), b);
    // The pack works within 128-bit halves (a's low eight, b's low eight, a's high, b's high):
    // the permutation of the 64-bit quarters restores the order of the 32 bytes.
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(ma, mb), 0xD8);
    return _mm256_and_si256(bytes, _mm256_set1_epi8(1));
}

/// The extremes and counts of the cache pass for eight pixels \a x, counted where \a use is set.
HX_AVX2 inline void cacheStep(__m256 x, __m256 use, __m256& lo, __m256& hi, __m256& nzLo, __m256& nzHi, __m256i& count,
                              __m256i& nzCount)
{
    const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 minf = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    const __m256 useNz = _mm256_and_ps(use, _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    lo = _mm256_min_ps(_mm256_blendv_ps(inf, x, use), lo);
    hi = _mm256_max_ps(_mm256_blendv_ps(minf, x, use), hi);
    nzLo = _mm256_min_ps(_mm256_blendv_ps(inf, x, useNz), nzLo);
    nzHi = _mm256_max_ps(_mm256_blendv_ps(minf, x, useNz), nzHi);
    count = _mm256_sub_epi32(count, _mm256_castps_si256(use));
    nzCount = _mm256_sub_epi32(nzCount, _mm256_castps_si256(useNz));
}

} // namespace

namespace {

/// Pixels from this many on are read as four streams, a quarter of the run each, side by side.
constexpr std::size_t FourStreamPixels = std::size_t(1) << 16;

/// The mask of \a n pixels into d, 32 at a time by \a op.bytes(i) (the 32 mask bytes from pixel
/// i on), the pixels short of a whole 32 by \a op.one(i). One thread keeps more reads of memory
/// under way when it walks four places of the run at once than one: measured on one processor
/// over 2048 x 2048 float pixels, 0.88 to 0.92 ms against 1.05 to 1.13 ms for one stream.
/// The 32 mask bytes \a v at \a p: past the caches (\a p 32-byte aligned) or through them.
template <bool Stream>
HX_AVX2 inline void store32(uint8_t* p, __m256i v)
{
    if constexpr (Stream)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

/// The mask from pixel \a i on as four streams side by side, a quarter of the rest each in whole
/// 32s; returns where the four end.
template <bool Stream, typename Op>
HX_AVX2 inline std::size_t fourStreams(uint8_t* d, std::size_t i, std::size_t n, const Op& op)
{
    const std::size_t quarter = (n - i) / 4 / 32 * 32;
    const std::size_t b1 = i + quarter, b2 = b1 + quarter, b3 = b2 + quarter;
    for (std::size_t k = 0; k < quarter; k += 32) {
        store32<Stream>(d + i + k, op.bytes(i + k));
        store32<Stream>(d + b1 + k, op.bytes(b1 + k));
        store32<Stream>(d + b2 + k, op.bytes(b2 + k));
        store32<Stream>(d + b3 + k, op.bytes(b3 + k));
    }
    return b3 + quarter;
}

/// The mask of \a n pixels into d, 32 at a time by \a op.bytes(i) (the 32 mask bytes from pixel
/// i on), the pixels short of a whole 32 by \a op.one(i). One thread keeps more reads of memory
/// under way when it walks four places of the run at once than one: measured on one processor
/// over 2048 x 2048 float pixels, 0.88 to 0.92 ms against 1.05 to 1.13 ms for one stream.
template <typename Op>
HX_AVX2 inline void maskPass(uint8_t* d, std::size_t n, bool stream, const Op& op)
{
    std::size_t i = 0;
    if (stream) {
        // Streaming stores need 32-byte aligned destinations: the bytes before the first such
        // place are written one by one.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(d + i) & 31) != 0; ++i)
            op.one(i);
    }
    if (n - i >= FourStreamPixels)
        i = stream ? fourStreams<true>(d, i, n, op) : fourStreams<false>(d, i, n, op);
    if (stream) {
        for (; i + 32 <= n; i += 32)
            store32<true>(d + i, op.bytes(i));
        _mm_sfence();
    }
    for (; i + 32 <= n; i += 32)
        store32<false>(d + i, op.bytes(i));
    for (; i < n; ++i)
        op.one(i);
}

/// The float mask's pixel tests.
struct FloatAbove {
    const float* s;
    uint8_t* d;
    float level;
    __m256 l;
    HX_AVX2 __m256i bytes(std::size_t i) const { return thresholdBytes(s + i, l); }
    void one(std::size_t i) const { d[i] = s[i] > level ? 1 : 0; }
};

/// The 16-bit mask's pixel tests (k1 = k + 1, see thresholdBytesU16).
struct U16Above {
    const uint16_t* s;
    uint8_t* d;
    uint16_t k;
    __m256i k1;
    HX_AVX2 __m256i bytes(std::size_t i) const { return thresholdBytesU16(s + i, k1); }
    void one(std::size_t i) const { d[i] = s[i] > k ? 1 : 0; }
};

} // namespace

HX_AVX2 void thresholdFloat(const float* s, uint8_t* d, std::size_t n, float level, bool stream)
{
    maskPass(d, n, stream, FloatAbove{s, d, level, _mm256_set1_ps(level)});
}

HX_AVX2 void thresholdU16(const uint16_t* s, uint8_t* d, std::size_t n, uint16_t k, bool stream)
{
    maskPass(d, n, stream, U16Above{s, d, k, _mm256_set1_epi16(static_cast<short>(k + 1))});
}

HX_AVX2 void cacheBlockFloat(const float* q, std::size_t m, float& lo, float& hi, float& nzLo, float& nzHi,
                             float& sum, int32_t& count, int32_t& nzCount)
{
    const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 minf = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    __m256 vlo = inf, vhi = minf, vnlo = inf, vnhi = minf;
    __m256i vc = _mm256_setzero_si256(), vnz = _mm256_setzero_si256();
    // The sum keeps the four lanes of the plain loop: the low half of eight pixels goes in first,
    // then the high half, so lane l still adds the pixels 4k + l in order.
    __m128 lanes = _mm_setzero_ps();
    std::size_t i = 0;
    for (; i + 8 <= m; i += 8) {
        const __m256 x = _mm256_loadu_ps(q + i);
        const __m256 use = _mm256_cmp_ps(x, x, _CMP_EQ_OQ);
        cacheStep(x, use, vlo, vhi, vnlo, vnhi, vc, vnz);
        const __m256 v = _mm256_and_ps(x, use);
        lanes = _mm_add_ps(lanes, _mm256_castps256_ps128(v));
        lanes = _mm_add_ps(lanes, _mm256_extractf128_ps(v, 1));
    }
    if (i + 4 <= m) {
        // Four more pixels: the low half of a vector whose high half counts nothing.
        const __m128 x4 = _mm_loadu_ps(q + i);
        const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(x4), _mm_set1_ps(std::numeric_limits<float>::quiet_NaN()), 1);
        const __m256 use = _mm256_cmp_ps(x, x, _CMP_EQ_OQ);
        cacheStep(x, use, vlo, vhi, vnlo, vnhi, vc, vnz);
        lanes = _mm_add_ps(lanes, _mm_and_ps(x4, _mm256_castps256_ps128(use)));
        i += 4;
    }
    alignas(32) float l[8], h[8], nl[8], nh[8];
    alignas(32) int32_t c[8], nz[8];
    alignas(16) float s[4];
    _mm256_store_ps(l, vlo);
    _mm256_store_ps(h, vhi);
    _mm256_store_ps(nl, vnlo);
    _mm256_store_ps(nh, vnhi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), vc);
    _mm256_store_si256(reinterpret_cast<__m256i*>(nz), vnz);
    _mm_store_ps(s, lanes);
    float blo = l[0], bhi = h[0], bnlo = nl[0], bnhi = nh[0];
    int32_t bc = c[0], bnz = nz[0];
    for (int k = 1; k < 8; ++k) {
        blo = l[k] < blo ? l[k] : blo;
        bhi = h[k] > bhi ? h[k] : bhi;
        bnlo = nl[k] < bnlo ? nl[k] : bnlo;
        bnhi = nh[k] > bnhi ? nh[k] : bnhi;
        bc += c[k];
        bnz += nz[k];
    }
    // The last pixels, fewer than four, go to lane 0 as in the plain loop.
    for (; i < m; ++i) {
        const float x = q[i];
        const bool use = x == x;
        const bool useNz = use & (x != 0.0f);
        if (use) {
            blo = x < blo ? x : blo;
            bhi = x > bhi ? x : bhi;
            ++bc;
        }
        if (useNz) {
            bnlo = x < bnlo ? x : bnlo;
            bnhi = x > bnhi ? x : bnhi;
            ++bnz;
        }
        s[0] += use ? x : 0.0f;
    }
    lo = blo;
    hi = bhi;
    nzLo = bnlo;
    nzHi = bnhi;
    sum = 0.0f + s[0] + s[1] + s[2] + s[3];
    count = bc;
    nzCount = bnz;
}

void floatToU16(const float* s, uint16_t* d, std::size_t n, U16Store mode)
{
    byMode(mode, [&](auto m) { floatToU16Mode<decltype(m)::value>(s, d, n); });
}

void affineU16(uint16_t* a, std::size_t n, float mul, float add, U16Store mode)
{
    byMode(mode, [&](auto m) {
        constexpr U16Store M = decltype(m)::value;
        if (add == 0.0f)
            affineU16Mode<M, true, false>(a, n, mul, add);
        else if (mul == 1.0f)
            affineU16Mode<M, false, true>(a, n, mul, add);
        else
            affineU16Mode<M, true, true>(a, n, mul, add);
    });
}

void blendU16(const float* a, const float* b, float w0, float w1, uint16_t* d, std::size_t n, U16Store mode)
{
    byMode(mode, [&](auto m) { blendU16Mode<decltype(m)::value>(a, b, w0, w1, d, n); });
}

HX_AVX2 void pairsByGroups(const float* s, const long* base, const int32_t* index, const float* wa, const float* wb,
                           float* out, std::size_t groups)
{
    const __m256i one = _mm256_set1_epi32(1);
    for (std::size_t g = 0; g < groups; ++g) {
        const __m256 eight = _mm256_loadu_ps(s + base[g]);
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + 8 * g));
        const __m256 left = _mm256_permutevar8x32_ps(eight, first);
        const __m256 right = _mm256_permutevar8x32_ps(eight, _mm256_add_epi32(first, one));
        _mm256_storeu_ps(out + 8 * g, _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(wa + 8 * g), left),
                                                    _mm256_mul_ps(_mm256_loadu_ps(wb + 8 * g), right)));
    }
}

HX_AVX2 std::size_t u16Slots(const uint16_t* q, const unsigned char* mask, std::size_t m, uint16_t lo, uint16_t span,
                             uint16_t* idx)
{
    // A value below lo wraps to at least 65536 - lo, which is not below span: the unsigned minimum
    // with span then takes it to the slot of the pixels that do not count, as a value above the range.
    const __m256i first = _mm256_set1_epi16(static_cast<short>(lo));
    const __m256i none = _mm256_set1_epi16(static_cast<short>(span));
    auto slot = [lo, span](uint16_t v) {
        const uint16_t k = static_cast<uint16_t>(v - lo);
        return k < span ? k : span;
    };
    std::size_t out = 0, i = 0;
    if (!mask) {
        for (; i + 16 <= m; i += 16) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(idx + out),
                                _mm256_min_epu16(_mm256_sub_epi16(v, first), none));
            out += 16;
        }
        for (; i < m; ++i)
            idx[out++] = slot(q[i]);
        return out;
    }
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 16 <= m; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        if (_mm_testz_si128(bytes, bytes))
            continue;
        const __m256i unselected = _mm256_cmpeq_epi16(_mm256_cvtepu8_epi16(bytes), zero);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + i));
        const __m256i k = _mm256_min_epu16(_mm256_sub_epi16(v, first), none);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(idx + out), _mm256_blendv_epi8(k, none, unselected));
        out += 16;
    }
    for (; i < m; ++i)
        idx[out++] = mask[i] != 0 ? slot(q[i]) : span;
    return out;
}

namespace {

/// The codes of four pixels widened to doubles, with the plain mapping's operations in its order.
/// max(x, 0) gives 0 for NaN (the second operand) as x > 0 ? x : 0 does, min(x, 1) is x < 1 ? x : 1,
/// and the position's whole part is taken as a double (exact: the position is bounded), so the
/// rounding steps give the integers the plain loop gives.
HX_AVX2 inline __m128i linearCodes4(__m256d v, const LinearCodeRule& r)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    __m256d t = _mm256_mul_pd(_mm256_sub_pd(v, _mm256_set1_pd(r.lo)), _mm256_set1_pd(r.scale));
    t = _mm256_max_pd(t, zero);
    t = _mm256_min_pd(t, one);
    t = _mm256_add_pd(_mm256_set1_pd(r.flipBase), _mm256_mul_pd(_mm256_set1_pd(r.flipSign), t));
    __m256d pos = _mm256_mul_pd(_mm256_add_pd(_mm256_set1_pd(r.fracLow), _mm256_mul_pd(t, _mm256_set1_pd(r.fracSpan))),
                                _mm256_set1_pd(r.n1d));
    pos = _mm256_max_pd(pos, _mm256_set1_pd(-1.0));
    pos = _mm256_min_pd(pos, _mm256_set1_pd(r.n1d + 1.0));
    __m256d idx = _mm256_round_pd(pos, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d frac = _mm256_sub_pd(pos, idx);
    idx = _mm256_add_pd(idx, _mm256_and_pd(_mm256_cmp_pd(frac, _mm256_set1_pd(0.5), _CMP_GE_OQ), one));
    idx = _mm256_sub_pd(idx, _mm256_and_pd(_mm256_cmp_pd(frac, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one));
    idx = _mm256_min_pd(_mm256_max_pd(idx, zero), _mm256_set1_pd(r.n1d));
    const __m256d vMin = _mm256_set1_pd(r.vMin);
    idx = _mm256_add_pd(idx, _mm256_and_pd(_mm256_cmp_pd(v, vMin, _CMP_NGT_UQ),
                                           _mm256_set1_pd(static_cast<double>(r.transparentAt))));
    if (r.belowSet)
        idx = _mm256_blendv_pd(idx, _mm256_set1_pd(static_cast<double>(r.belowCode)), _mm256_cmp_pd(v, vMin, _CMP_LT_OQ));
    return _mm256_cvttpd_epi32(idx);
}

} // namespace

HX_AVX2 void linearCodes(const double* s, std::size_t n, const LinearCodeRule& rule, int32_t* codes)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = linearCodes4(_mm256_loadu_pd(s + i), rule);
        const __m128i b = linearCodes4(_mm256_loadu_pd(s + i + 4), rule);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i + 4), b);
    }
    for (; i < n; ++i)
        codes[i] = linearCode(s[i], (s[i] - rule.lo) * rule.scale, rule);
}

HX_AVX2 void linearCodes(const float* s, std::size_t n, const LinearCodeRule& rule, int32_t* codes)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 f = _mm256_loadu_ps(s + i);
        const __m128i a = linearCodes4(_mm256_cvtps_pd(_mm256_castps256_ps128(f)), rule);
        const __m128i b = linearCodes4(_mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)), rule);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i + 4), b);
    }
    for (; i < n; ++i) {
        const double v = static_cast<double>(s[i]);
        codes[i] = linearCode(v, (v - rule.lo) * rule.scale, rule);
    }
}

#undef HX_AVX2

} // namespace hximage_impl::wide

#endif
