// Histograms of images and line profiles.

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"

#include "core/PixelDispatch_p.h"
#include "core/WideKernels_p.h"
#include "parallel/Bands_p.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

using namespace hximage_impl;

namespace {

/// Which bin a value falls in: bin floor((v - min) * bins / (max - min)) in double precision, the
/// maximum in the last bin; values outside [min, max] (and NaN) count nowhere.
struct BinRule {
    double vmin, vmax, scale;
    int32_t last;

    BinRule(double min, double max, long bins)
        : vmin(min), vmax(max), scale(max > min ? static_cast<double>(bins) / (max - min) : 0.0),
          last(static_cast<int32_t>(bins - 1))
    {
    }
    /// The bin, or \a none when the value does not count (or is not selected). A position
    /// without a meaning (NaN from an infinite range, or beyond 2^31 from an overflowing scale)
    /// counts nowhere; it is tested before the conversion, which it would overflow.
    int32_t bin(double v, bool selected, int32_t none) const
    {
        const double t = (v - vmin) * scale;
        const bool in = (v >= vmin) & (v <= vmax) & selected & (t < 2147483648.0); // & so that loops vectorise
        const double u = in ? t : 0.0;
        const int32_t b = static_cast<int32_t>(u);
        return in ? (b > last ? last : b) : none;
    }
};

/// Partial counts are 32-bit; they are folded into 64-bit sums at least this often.
constexpr std::size_t FoldEvery = std::size_t(1) << 30;

/// Where the counted pixels lie in the image: \a rows runs of \a columns pixels whose starts are
/// \a stride pixels apart, the first at pixel \a first. Counted pixel i is pixel i % columns of run
/// i / columns; a whole image is one run of all its pixels. Mask bytes lie like the pixels.
struct PixelRuns {
    std::size_t first = 0;
    std::size_t columns = 0;
    std::size_t stride = 0;
    std::size_t rows = 0;

    static PixelRuns whole(std::size_t n) { return {0, n, n, n > 0 ? 1u : 0u}; }
    std::size_t count() const { return columns * rows; }

    /// Calls \a f(offset, length) for the stretches of memory that hold counted pixels [begin, end).
    template <typename F>
    void forEach(std::size_t begin, std::size_t end, F f) const
    {
        while (begin < end) {
            const std::size_t run = begin / columns, column = begin % columns;
            const std::size_t length = std::min(columns - column, end - begin);
            f(first + run * stride + column, length);
            begin += length;
        }
    }
};

/// Counts the values of 8-bit pixels by value (one counter per possible value, four
/// interleaved tables so that runs of equal values do not wait on one counter), then gives each
/// value's count to its bin: the same bins as pixel by pixel, without a bin computation per pixel.
template <typename T>
void countByValue(const T* p, const PixelRuns& runs, std::size_t n, const unsigned char* mask, const BinRule& rule,
                  std::vector<uint64_t>& sums)
{
    constexpr std::size_t Values = std::size_t(std::numeric_limits<T>::max()) + 1;
    constexpr std::size_t Slots = Values + 1; // the last slot takes pixels that do not count
    constexpr int P = 4;
    std::vector<uint32_t> table(Slots * P, 0);
    std::vector<uint64_t> byValue(Values, 0);
    auto fold = [&] {
        for (std::size_t v = 0; v < Values; ++v) {
            uint64_t c = 0;
            for (int j = 0; j < P; ++j)
                c += table[static_cast<std::size_t>(j) * Slots + v];
            byValue[v] += c;
        }
        std::fill(table.begin(), table.end(), 0u);
    };
    uint32_t* t0 = table.data();
    uint32_t* t1 = t0 + Slots;
    uint32_t* t2 = t1 + Slots;
    uint32_t* t3 = t2 + Slots;
    for (std::size_t from = 0; from < n; from += FoldEvery) {
        runs.forEach(from, std::min(n, from + FoldEvery), [&](std::size_t start, std::size_t length) {
            const std::size_t end = start + length;
            std::size_t i = start;
            if (mask) {
                auto slot = [&](std::size_t k) { return mask[k] != 0 ? static_cast<std::size_t>(p[k]) : Values; };
                for (; i + 4 <= end; i += 4) {
                    ++t0[slot(i)];
                    ++t1[slot(i + 1)];
                    ++t2[slot(i + 2)];
                    ++t3[slot(i + 3)];
                }
                for (; i < end; ++i)
                    ++t0[slot(i)];
            } else {
                for (; i + 4 <= end; i += 4) {
                    ++t0[p[i]];
                    ++t1[p[i + 1]];
                    ++t2[p[i + 2]];
                    ++t3[p[i + 3]];
                }
                for (; i < end; ++i)
                    ++t0[p[i]];
            }
        });
        fold();
    }
    for (std::size_t v = 0; v < Values; ++v) {
        if (byValue[v] == 0)
            continue;
        const int32_t b = rule.bin(static_cast<double>(v), true, -1);
        if (b >= 0)
            sums[static_cast<std::size_t>(b)] += byValue[v];
    }
}

/// Partial histograms interleaved per pixel: runs of one bin (smooth images) then wait on a
/// counter only every Parts pixels instead of at every pixel.
constexpr std::size_t Parts = 8;

/// Adds the bins of \a m pixels (\a idx, with the extra slot for pixels that do not count) into
/// the Parts interleaved partial histograms \a c.
inline void addBins(const int32_t* idx, std::size_t m, uint32_t* c)
{
    constexpr std::size_t P = Parts;
    std::size_t i = 0;
    for (; i + P <= m; i += P)
        for (std::size_t j = 0; j < P; ++j)
            ++c[static_cast<std::size_t>(idx[i + j]) * P + j];
    for (; i < m; ++i)
        ++c[static_cast<std::size_t>(idx[i]) * P];
}

/// 16-bit images whose range spans at most this many values are counted by value.
constexpr uint32_t ValueCountLimit = 16384;

/// Pixels are counted in runs of this many (the bins of one run fit in a stack array).
constexpr std::size_t CountChunk = 4096;

/// Mask bytes are looked at in chunks of this many: a chunk without a selected pixel is skipped.
constexpr std::size_t MaskChunk = 16;

inline bool chunkClear(const unsigned char* mk)
{
    uint64_t a, b;
    std::memcpy(&a, mk, 8);
    std::memcpy(&b, mk + 8, 8);
    return (a | b) == 0;
}

/// Writes the bins of the selected pixels among \a m pixels from \a q (mask \a mk, or null for
/// all) to \a idx, pixel by pixel through \a binOf(value, selected); returns how many it wrote.
/// Whole chunks of unselected pixels are left out; the others go in whole (an unselected pixel's
/// bin is the extra slot).
template <typename T, typename BinOf>
std::size_t binsOf(const T* q, const unsigned char* mk, std::size_t m, int32_t* idx, BinOf binOf)
{
    if (!mk) {
        for (std::size_t i = 0; i < m; ++i)
            idx[i] = binOf(q[i], true);
        return m;
    }
    std::size_t out = 0, c = 0;
    for (; c + MaskChunk <= m; c += MaskChunk) {
        if (chunkClear(mk + c))
            continue;
        int32_t* d = idx + out;
        for (std::size_t i = 0; i < MaskChunk; ++i)
            d[i] = binOf(q[c + i], mk[c + i] != 0);
        out += MaskChunk;
    }
    for (; c < m; ++c)
        idx[out++] = binOf(q[c], mk[c] != 0);
    return out;
}

/// Counts pixels [begin, end) of \a runs into \a sums (bins + 1 slots, the last for pixels that do not
/// count): \a block(q, mk, m, c) adds the slots of m pixels from q (mask mk, or null) to the
/// interleaved partial histograms c.
/// \a part is the band's scratch of slots x Parts counters, \a sums its slots totals; the band
/// zeroes both first.
template <typename T, typename Block>
void countRange(const T* p, const unsigned char* mask, const PixelRuns& runs, std::size_t begin, std::size_t end,
                std::size_t slots, Block block, uint32_t* part, uint64_t* sums)
{
    constexpr std::size_t P = Parts;
    std::fill(part, part + slots * P, 0u);
    std::fill(sums, sums + slots, uint64_t(0));
    auto fold = [&] {
        for (std::size_t k = 0; k < slots; ++k)
            for (std::size_t j = 0; j < P; ++j)
                sums[k] += part[k * P + j];
        std::fill(part, part + slots * P, 0u);
    };
    std::size_t sinceFold = 0;
    runs.forEach(begin, end, [&](std::size_t offset, std::size_t length) {
        for (std::size_t start = offset; start < offset + length; start += CountChunk) {
            const std::size_t m = std::min(CountChunk, offset + length - start);
            block(p + start, mask ? mask + start : nullptr, m, part);
            sinceFold += m;
            if (sinceFold >= FoldEvery) {
                fold();
                sinceFold = 0;
            }
        }
    });
    if (sinceFold > 0)
        fold();
}

/// Adds the slots of m 16-bit pixels, looked up in \a t (span + 1 entries for the values lo ..
/// lo + span - 1, then the extra slot), straight into the partial histograms.
inline void countByTable(const uint16_t* q, const unsigned char* mk, std::size_t m, const int32_t* t, uint32_t lo,
                         uint32_t span, uint32_t* c)
{
    constexpr std::size_t P = Parts;
    auto slot = [&](std::size_t i, bool selected) {
        const uint32_t k = static_cast<uint32_t>(q[i]) - lo; // wraps below lo
        return static_cast<std::size_t>(t[k < span && selected ? k : span]) * P;
    };
    std::size_t i = 0;
    if (!mk) {
        for (; i + P <= m; i += P)
            for (std::size_t j = 0; j < P; ++j)
                ++c[slot(i + j, true) + j];
        for (; i < m; ++i)
            ++c[slot(i, true)];
        return;
    }
    for (; i + MaskChunk <= m; i += MaskChunk) {
        if (chunkClear(mk + i))
            continue;
        for (std::size_t g = 0; g < MaskChunk; g += P)
            for (std::size_t j = 0; j < P; ++j)
                ++c[slot(i + g + j, mk[i + g + j] != 0) + j];
    }
    for (; i < m; ++i)
        ++c[slot(i, mk[i] != 0)];
}

/// Counter tables of countValues: each block of slots is cut into ValueTables consecutive parts,
/// each counted into a table of its own. The four parts are four independent streams of increments,
/// while neighbouring pixels (often of one value) stay in one stream, where the processor forwards
/// a counter from one increment to the next. Measured about twice as fast as giving pixel i to
/// table i % ValueTables, whose tables all wait on the counters of one run of equal values.
constexpr std::size_t ValueTables = 4;

/// Counters per table of countValues for \a span values and the slot of the pixels that do not
/// count, rounded up to whole cache lines with one line between tables.
inline std::size_t valueStride(uint32_t span)
{
    return (static_cast<std::size_t>(span) + 1 + 15) / 16 * 16 + 16;
}

/// The counter slots of \a m 16-bit pixels into \a idx: value - lo for a selected pixel in
/// [lo, lo + span), else span (span < 65536: a value below lo wraps beyond every slot). With a mask,
/// whole chunks of MaskChunk unselected pixels are left out; the others go in whole. Returns the
/// number of slots written. The wide kernel computes the same slots.
inline std::size_t valueSlots(const uint16_t* q, const unsigned char* mk, std::size_t m, uint16_t lo, uint16_t span,
                              uint16_t* idx)
{
#if HXIMAGE_WIDE_KERNELS
    if (useWide())
        return wide::u16Slots(q, mk, m, lo, span, idx);
#endif
    auto slot = [lo, span](uint16_t v) {
        const uint16_t k = static_cast<uint16_t>(v - lo);
        return k < span ? k : span;
    };
    if (!mk) {
        for (std::size_t i = 0; i < m; ++i)
            idx[i] = slot(q[i]);
        return m;
    }
    std::size_t out = 0, c = 0;
    for (; c + MaskChunk <= m; c += MaskChunk) {
        if (chunkClear(mk + c))
            continue;
        for (std::size_t i = 0; i < MaskChunk; ++i)
            idx[out + i] = mk[c + i] != 0 ? slot(q[c + i]) : span;
        out += MaskChunk;
    }
    for (; c < m; ++c)
        idx[out++] = mk[c] != 0 ? slot(q[c]) : span;
    return out;
}

/// Counts 16-bit pixels [begin, end) of \a runs by value into \a sums (span entries, one per value of
/// lo .. lo + span - 1): ValueTables tables of one counter per value (and one for every other
/// value and unselected pixels), folded into \a sums. A vectorised pass gives each run of pixels its slots,
/// then the counters are added to without a compare. Cheaper per pixel than a bin lookup when the
/// range of values is small enough for the counters to stay in the cache. \a c is the band's
/// scratch of ValueTables x valueStride(span) counters and \a sums its span totals, allocated
/// before the run; the band zeroes both first.
inline void countValues(const uint16_t* p, const unsigned char* mask, const PixelRuns& runs, std::size_t begin,
                        std::size_t end, uint32_t lo, uint32_t span, uint32_t* c, uint64_t* sums)
{
    const std::size_t stride = valueStride(span);
    uint32_t* c0 = c;
    uint32_t* c1 = c0 + stride;
    uint32_t* c2 = c1 + stride;
    uint32_t* c3 = c2 + stride;
    std::fill(c, c + ValueTables * stride, 0u);
    std::fill(sums, sums + span, uint64_t(0));
    auto fold = [&] {
        for (uint32_t k = 0; k < span; ++k)
            sums[k] += uint64_t(c0[k]) + c1[k] + c2[k] + c3[k];
        std::fill(c, c + ValueTables * stride, 0u);
    };
    uint16_t idx[CountChunk];
    std::size_t sinceFold = 0;
    runs.forEach(begin, end, [&](std::size_t offset, std::size_t length) {
        for (std::size_t start = offset; start < offset + length; start += CountChunk) {
            const std::size_t m = std::min(CountChunk, offset + length - start);
            const std::size_t k = valueSlots(p + start, mask ? mask + start : nullptr, m, static_cast<uint16_t>(lo),
                                             static_cast<uint16_t>(span), idx);
            const std::size_t part = k / ValueTables;
            const uint16_t* i1 = idx + part;
            const uint16_t* i2 = i1 + part;
            const uint16_t* i3 = i2 + part;
            for (std::size_t i = 0; i < part; ++i) {
                ++c0[idx[i]];
                ++c1[i1[i]];
                ++c2[i2[i]];
                ++c3[i3[i]];
            }
            for (std::size_t i = ValueTables * part; i < k; ++i)
                ++c0[idx[i]];
            sinceFold += m;
            if (sinceFold >= FoldEvery) {
                fold();
                sinceFold = 0;
            }
        }
    });
    fold();
}

/// The smallest and the largest value of \a n 16-bit pixels, in bands on large images (a pass
/// the compiler vectorises).
inline std::pair<uint16_t, uint16_t> valueBounds(const uint16_t* p, std::size_t n)
{
    const std::size_t bands = bandCount(n, BandKind::Streaming);
    std::vector<std::pair<uint16_t, uint16_t>> parts(bands, {uint16_t(65535), uint16_t(0)});
    runBands(bands, [&](std::size_t b) {
        uint16_t lo = 65535, hi = 0;
        for (std::size_t i = bandStart(b, bands, n), e = bandStart(b + 1, bands, n); i < e; ++i) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        parts[b] = {lo, hi};
    }, n, BandKind::Streaming);
    std::pair<uint16_t, uint16_t> out{uint16_t(65535), uint16_t(0)};
    for (const auto& part : parts) {
        out.first = std::min(out.first, part.first);
        out.second = std::max(out.second, part.second);
    }
    return out;
}

/// Counter memory of the bands of one histogram, in 64-bit words. The memory of a call is kept by
/// the calling thread afterwards (up to KeptScratchBytes) and serves its next call: histograms
/// taken one after another (the display ranges of every image at a dataset load) then no longer
/// map, fault and hand back fresh pages for their counters. Every band zeroes the part it uses.
/// The memory leaves the thread's store while in use, so that a histogram started inside another
/// on the same thread gets memory of its own.
class BandScratch
{
public:
    /// At least \a words words; throws std::bad_alloc without memory.
    explicit BandScratch(std::size_t words) : m_kept(std::move(store()))
    {
        if (m_kept.words < words) {
            m_kept.data.reset();
            m_kept.data.reset(new uint64_t[words]);
            m_kept.words = words;
        }
    }
    ~BandScratch()
    {
        if (m_kept.words * sizeof(uint64_t) <= KeptScratchBytes && store().words < m_kept.words)
            store() = std::move(m_kept);
    }
    BandScratch(const BandScratch&) = delete;
    BandScratch& operator=(const BandScratch&) = delete;

    uint64_t* words(std::size_t offset) { return m_kept.data.get() + offset; }
    uint32_t* counters(std::size_t offset) { return reinterpret_cast<uint32_t*>(words(offset)); }

    /// Words that \a n 32-bit counters take, rounded up to whole cache lines (so bands never
    /// write to one line).
    static std::size_t wordsFor32(std::size_t n) { return wordsFor64((n + 1) / 2); }
    /// Words that \a n 64-bit values take, rounded up to whole cache lines.
    static std::size_t wordsFor64(std::size_t n) { return (n + 7) / 8 * 8; }

private:
    /// Scratch kept between calls at most this large; larger scratch is released after its call.
    static constexpr std::size_t KeptScratchBytes = std::size_t(16) << 20;

    struct Kept {
        std::unique_ptr<uint64_t[]> data;
        std::size_t words = 0;
        Kept() = default;
        Kept(Kept&& other) noexcept : data(std::move(other.data)), words(other.words) { other.words = 0; }
        Kept& operator=(Kept&& other) noexcept
        {
            data = std::move(other.data);
            words = other.words;
            other.words = 0;
            return *this;
        }
    };
    static Kept& store()
    {
        thread_local Kept kept;
        return kept;
    }
    Kept m_kept;
};

/// Memory the counters of all bands of one histogram may take together: with many bins the work
/// runs in fewer bands (the counts, whole numbers, are the same in any number of bands).
constexpr std::size_t BandScratchBudget = std::size_t(256) << 20;

/// A band of a histogram counts at least this many pixels per counter it zeroes and folds.
constexpr std::size_t BandPixelsPerCounter = 4;

/// Counts values into \a bins bins over [min, max] (see BinRule). Every buffer is allocated here,
/// before the bands run, so nothing on a pool thread allocates or throws. Blocks: a vectorisable pass
/// computes the bin of each value (16-bit pixels look it up in a table made once per call), then
/// the counts are added into interleaved partial histograms, without a branch (values that
/// do not count go to an extra bin). Large images are counted in bands whose counts are added up.
template <typename T>
void countBins(const T* p, std::size_t pixels, const PixelRuns& runs, std::size_t n, const unsigned char* mask,
               double min, double max, long bins, std::vector<double>& out)
{
    const BinRule rule(min, max, bins);
    const std::size_t slots = static_cast<std::size_t>(bins) + 1;
    const int32_t none = static_cast<int32_t>(bins);
    // The counts are added straight into the bins: whole numbers far below 2^53, exact in double
    // in any order. The last slot of the bands (pixels that do not count) is not added.
    out.assign(static_cast<std::size_t>(bins), 0.0);
    double* sums = out.data();
    bool done = false;
    if constexpr (std::is_same_v<T, uint8_t>) {
        // By value when the image is large against the value range.
        if (n >= 16 * (std::size_t(std::numeric_limits<T>::max()) + 1)) {
            std::vector<uint64_t> byBin(slots, 0);
            countByValue(p, runs, n, mask, rule, byBin);
            for (std::size_t k = 0; k < out.size(); ++k)
                out[k] = static_cast<double>(byBin[k]);
            done = true;
        }
    }
    if (!done) {
        // Every band zeroes and folds its own counters: with many bins the image runs in fewer
        // bands, so that each band counts many more pixels than it has counters (the counts,
        // whole numbers, are the same in any number of bands).
        const auto bandsFor = [n](std::size_t bytesPerBand, std::size_t countersPerBand) {
            const std::size_t byWork = n / (BandPixelsPerCounter * std::max<std::size_t>(1, countersPerBand));
            return std::max<std::size_t>(
                1, std::min({bandCount(n, BandKind::Compute), BandScratchBudget / bytesPerBand, byWork}));
        };
        const std::size_t bands = bandsFor(slots * (sizeof(uint64_t) + Parts * sizeof(uint32_t)), slots * Parts);
        // Each band counts into partial histograms of its own and totals them per slot; the bands'
        // totals are added in band order afterwards.
        auto count = [&](auto block) {
            const std::size_t totalWords = BandScratch::wordsFor64(slots);
            const std::size_t perBand = totalWords + BandScratch::wordsFor32(slots * Parts);
            BandScratch scratch(bands * perBand);
            runBands(bands, [&](std::size_t b) {
                countRange(p, mask, runs, bandStart(b, bands, n), bandStart(b + 1, bands, n), slots, block,
                           scratch.counters(b * perBand + totalWords), scratch.words(b * perBand));
            });
            for (std::size_t b = 0; b < bands; ++b) {
                const uint64_t* totals = scratch.words(b * perBand);
                for (std::size_t k = 0; k + 1 < slots; ++k)
                    sums[k] += static_cast<double>(totals[k]);
            }
        };
        bool byTable = false;
        if constexpr (std::is_same_v<T, uint16_t>) {
            // The bin of every whole value in [min, max] from a table, when the image is large
            // against that range; other values count nowhere.
            double first = std::max(0.0, std::ceil(min));
            double last = std::min(65535.0, std::floor(max));
            if (first <= last && last - first >= ValueCountLimit) {
                // A range far wider than a counter table per value (as a display range over the
                // whole 16-bit scale is found) shrinks to the values the image holds: no pixel
                // lies outside, so the counts stay the same and the counters fit in the cache. The
                // values of the whole image bound those of any part of it.
                const std::pair<uint16_t, uint16_t> held = valueBounds(p, pixels);
                first = std::max(first, static_cast<double>(held.first));
                last = std::min(last, static_cast<double>(held.second));
            }
            const uint32_t lo = first <= last ? static_cast<uint32_t>(first) : 1;
            const uint32_t span = first <= last ? static_cast<uint32_t>(last) - lo + 1 : 0;
            byTable = n >= 4 * static_cast<std::size_t>(span);
            if (byTable) {
                std::vector<int32_t> table(span + 1);
                for (uint32_t v = 0; v < span; ++v)
                    table[v] = rule.bin(static_cast<double>(lo + v), true, none);
                table[span] = none;
                const int32_t* t = table.data();
                if (span <= ValueCountLimit) {
                    // Each band counts by value; the values' counts go to their bins once, after
                    // the bands are added up.
                    const std::size_t counters = ValueTables * valueStride(span);
                    const std::size_t valueBands =
                        bandsFor(span * sizeof(uint64_t) + counters * sizeof(uint32_t), counters + span);
                    const std::size_t totalWords = BandScratch::wordsFor64(span);
                    const std::size_t perBand = totalWords + BandScratch::wordsFor32(counters);
                    BandScratch scratch(valueBands * perBand);
                    runBands(valueBands, [&](std::size_t b) {
                        countValues(p, mask, runs, bandStart(b, valueBands, n), bandStart(b + 1, valueBands, n), lo,
                                    span, scratch.counters(b * perBand + totalWords), scratch.words(b * perBand));
                    });
                    for (std::size_t b = 0; b < valueBands; ++b) {
                        const uint64_t* totals = scratch.words(b * perBand);
                        for (uint32_t k = 0; k < span; ++k)
                            if (t[k] != none)
                                sums[static_cast<std::size_t>(t[k])] += static_cast<double>(totals[k]);
                    }
                } else {
                    count([t, lo, span](const T* q, const unsigned char* mk, std::size_t m, uint32_t* c) {
                        countByTable(q, mk, m, t, lo, span, c);
                    });
                }
            }
        }
        if (!byTable) {
            count([rule, none](const T* q, const unsigned char* mk, std::size_t m, uint32_t* c) {
                // The rule is a local copy: the stores to idx cannot alias it, so the loop vectorises.
                const BinRule r = rule;
                int32_t idx[CountChunk];
                addBins(idx, binsOf(q, mk, m, idx, [r, none](T v, bool selected) { return r.bin(static_cast<double>(v), selected, none); }), c);
            });
        }
    }
}

/// Counts the pixels of an image of \a type (\a pixels in all) that \a runs select into \a out;
/// false without memory.
bool countImage(HXSDataTypes type, const unsigned char* data, std::size_t pixels, const PixelRuns& runs,
                const unsigned char* mask, double min, double max, long bins, std::vector<double>& out)
{
    try {
        dispatchPixel(type, [&](auto tag) {
            using T = decltype(tag);
            countBins(reinterpret_cast<const T*>(data), pixels, runs, runs.count(), mask, min, max, bins, out);
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool CILImage::Histogram(CILHistogram& histogram) const
{
    if (!m_data || histogram.MaxBins() < 1 || histogram.MaxBins() > CILHistogram::MaxBinCount)
        return false;
    double min = 0.0, max = 0.0;
    if (!histogram.IsMaxMinSet()) {
        const Stats s = stats();
        histogram.setImageMin(s.min);
        histogram.setImageMax(s.max);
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
    const std::size_t pixels = pixelCount(m_width, m_height);
    return countImage(m_type, m_data.get(), pixels, PixelRuns::whole(pixels), mask, min, max, histogram.MaxBins(),
                      histogram.values());
}

bool CILImage::HistogramOfRect(CILHistogram& histogram, long x1, long y1, long x2, long y2) const
{
    if (!m_data || histogram.MaxBins() < 1 || histogram.MaxBins() > CILHistogram::MaxBinCount
        || !histogram.IsMaxMinSet())
        return false;
    double min = 0.0, max = 0.0;
    histogram.ImageMin(&min);
    histogram.ImageMax(&max);
    if (!(max >= min))
        return false;
    x1 = std::max(x1, 0L);
    y1 = std::max(y1, 0L);
    x2 = std::min(x2, m_width - 1);
    y2 = std::min(y2, m_height - 1);
    PixelRuns runs;
    if (x1 <= x2 && y1 <= y2) {
        runs.columns = static_cast<std::size_t>(x2 - x1 + 1);
        runs.rows = static_cast<std::size_t>(y2 - y1 + 1);
        runs.stride = static_cast<std::size_t>(m_width);
        runs.first = static_cast<std::size_t>(y1) * runs.stride + static_cast<std::size_t>(x1);
    }
    return countImage(m_type, m_data.get(), pixelCount(m_width, m_height), runs, nullptr, min, max,
                      histogram.MaxBins(), histogram.values());
}

bool CILImageBase::getHistogram(CILHistogram& histogram, long bins) const
{
    if (!m_data || bins < 1 || bins > CILHistogram::MaxBinCount)
        return false;
    const Stats s = stats();
    histogram.setMaxBins(bins);
    histogram.setImageMin(s.min);
    histogram.setImageMax(s.max);
    bool excludeAll = false;
    const unsigned char* mask = statsMaskBytes(excludeAll);
    if (excludeAll)
        return true;
    const std::size_t pixels = pixelCount(m_width, m_height);
    return countImage(m_type, m_data.get(), pixels, PixelRuns::whole(pixels), mask, s.min, s.max, bins,
                      histogram.values());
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
