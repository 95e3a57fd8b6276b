#pragma once
// Kernels for the processor's 256-bit vector units (AVX2), chosen at run time through
// ILRuntime::wideVectors(). Each computes exactly what the plain loop beside its caller computes,
// with the same operations in the same order (no fused multiply-add), so the results are the same
// bit for bit; the tests compare both on images of odd sizes.

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define HXIMAGE_WIDE_KERNELS 1
#else
#define HXIMAGE_WIDE_KERNELS 0
#endif

namespace hximage_impl {

/// Which clamps a float value needs before it is stored as a 16-bit pixel (see store,
/// storeNonNegative and storeInRange in PixelDispatch_p.h).
enum class U16Store {
    InRange,     ///< known to lie in (-1, 65535] and not NaN: rounded only
    NonNegative, ///< known to be above -1 and not NaN: upper clamp, then rounded
    Full         ///< any value: NaN and negatives to 0, upper clamp, then rounded
};

/// Whether to take the wide kernels below: available and allowed (see ILRuntime::wideVectors).
inline bool useWide()
{
    return HXIMAGE_WIDE_KERNELS && ILRuntime::wideVectors();
}

/// A linear palette's mapping of pixel values to palette codes, as the display buffer's row
/// mapping takes it: t = (v - lo) * scale clamped to [0, 1] (NaN to 0), flipped as flipBase +
/// flipSign * t, the position (fracLow + t * fracSpan) * n1 bounded to [-1, n1 + 1] and rounded half
/// away from zero, clamped to [0, n1]; then transparentAt added for values not above vMin (and
/// NaN), and belowCode for values below vMin when belowSet.
struct LinearCodeRule {
    double lo, scale, flipBase, flipSign, fracLow, fracSpan, n1d, vMin;
    int32_t n1, transparentAt, belowCode;
    bool belowSet;
};

/// The code of one value \a v whose unclamped palette fraction is \a t, under \a r (branch-free,
/// so that a loop of it vectorises). The position is rounded half away from zero as std::lround
/// rounds it, on a bound that lets its whole part convert exactly (a bound beyond the entries
/// clamps the same way).
inline int32_t linearCode(double v, double t, const LinearCodeRule& r)
{
    t = t > 0.0 ? t : 0.0; // NaN -> 0
    t = t < 1.0 ? t : 1.0;
    t = r.flipBase + r.flipSign * t;
    double pos = (r.fracLow + t * r.fracSpan) * r.n1d;
    pos = pos > -1.0 ? pos : -1.0;
    pos = pos < r.n1d + 1.0 ? pos : r.n1d + 1.0;
    int32_t idx = static_cast<int32_t>(pos);
    const double frac = pos - static_cast<double>(idx);
    idx += static_cast<int32_t>(frac >= 0.5) - static_cast<int32_t>(frac <= -0.5);
    idx = std::min(std::max(idx, int32_t(0)), r.n1);
    idx += r.transparentAt & -static_cast<int32_t>(!(v > r.vMin));
    const int32_t below = -static_cast<int32_t>(r.belowSet & (v < r.vMin));
    return (idx & ~below) | (r.belowCode & below);
}

#if HXIMAGE_WIDE_KERNELS
namespace wide {

/// codes[i] = the palette code of s[i] under \a rule, the same as the plain row mapping computes.
void linearCodes(const double* s, std::size_t n, const LinearCodeRule& rule, int32_t* codes);
void linearCodes(const float* s, std::size_t n, const LinearCodeRule& rule, int32_t* codes);

/// d[i] = float(s[i]).
void u16ToFloat(const uint16_t* s, float* d, std::size_t n);

/// d[i] = the 16-bit pixel of s[i] (rounded to nearest, halves up, clamped as \a mode says).
void floatToU16(const float* s, uint16_t* d, std::size_t n, U16Store mode);

/// a[i] = the 16-bit pixel of float(a[i]) * mul + add, clamped as \a mode says. With mul 1 this is
/// a sum, with add 0 a product, with mul -1 a difference from add: each the same value as the
/// single operation.
void affineU16(uint16_t* a, std::size_t n, float mul, float add, U16Store mode);

/// d[x] = the 16-bit pixel of w0 * a[x] (b null) or of w0 * a[x] + w1 * b[x], x < n.
void blendU16(const float* a, const float* b, float w0, float w1, uint16_t* d, std::size_t n, U16Store mode);

/// Two-tap horizontal resampling of a float row in groups of eight outputs whose first taps lie
/// within six columns of the group's first (\a base): out[8g + k] = wa[8g + k] * s[i] + wb[8g + k]
/// * s[i + 1] with i = base[g] + index[8g + k]. Writes 8 * groups outputs.
void pairsByGroups(const float* s, const long* base, const int32_t* index, const float* wa, const float* wb,
                   float* out, std::size_t groups);

/// d[i] = 1 when s[i] > level, else 0 (NaN pixels 0). With \a stream the mask bytes are written
/// past the caches (for masks larger than the caches hold alongside their source: the processor
/// then neither reads the old bytes before writing them nor pushes the source out for them).
void thresholdFloat(const float* s, uint8_t* d, std::size_t n, float level, bool stream);

/// d[i] = 1 when s[i] > k, else 0, for \a k below 65535; \a stream as for thresholdFloat.
void thresholdU16(const uint16_t* s, uint8_t* d, std::size_t n, uint16_t k, bool stream);

/// The cache pass over one block of float pixels q[0, m) as cacheBlockFloatPlain (StatsKernels_p.h)
/// computes it: extremes and non-zero extremes of the pixels that are not NaN (+-inf when none;
/// of equal zeros either sign), the sum in the same four lanes in the same order, and the counts.
void cacheBlockFloat(const float* q, std::size_t m, float& lo, float& hi, float& nzLo, float& nzHi, float& sum,
                     int32_t& count, int32_t& nzCount);

/// The counter slots of a 16-bit histogram by value (see valueSlots in Histogram.cpp): value - lo
/// for a selected pixel in [lo, lo + span), else span; whole chunks of 16 unselected pixels are
/// left out. Returns the number of slots written to \a idx.
std::size_t u16Slots(const uint16_t* q, const unsigned char* mask, std::size_t m, uint16_t lo, uint16_t span,
                     uint16_t* idx);

} // namespace wide
#endif

} // namespace hximage_impl
