// Kernels that split images of a million pixels or more into bands (statistics, histograms,
// scalar arithmetic, bilinear up-sampling), and the fast paths beside them, against plain
// pixel-by-pixel computations. Each table holds images below and above the split size, odd
// widths, and masks with few and many pixels.

#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILROIObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace hximagetest;

namespace {

/// Smooth picture with texture and noise, values about 0..4000.
double pictureValue(long x, long y, std::mt19937& rng)
{
    // The generator comes in by reference and moves on with each call, so the noise at a pixel
    // depends on how many pixels were drawn before it.
    std::uniform_int_distribution<int> noise(0, 30);
    // For coordinates from 0 up, the sum lies between 2000 - 1500 = 500 and 2000 + 1500 + 96 + 30
    // = 3626. It therefore fits 16 bits, and the tests can plant 0 and 65535 as extremes that no
    // ordinary pixel reaches.
    return 2000.0 + 1500.0 * std::sin(x * 0.01) * std::cos(y * 0.013) + ((x * 7 + y * 13) % 97) + noise(rng);
}

// Handles HXS_DT_FLOAT and HXS_DT_UINT16 only: any other type would be written as 16-bit values.
// The same seed, size and type give the same picture again, because the generator is local and the
// pixels are visited row by row.
CILImage picture(HXSDataTypes type, long w, long h, unsigned seed)
{
    std::mt19937 rng(seed);
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const double v = pictureValue(x, y, rng);
            if (type == HXS_DT_FLOAT)
                static_cast<float*>(img.get_data())[y * w + x] = static_cast<float>(v);
            else
                static_cast<uint16_t*>(img.get_data())[y * w + x] = static_cast<uint16_t>(std::lround(v));
        }
    return img;
}

// Reads the pixel at row-major index i, that is y * width + x, straight from the buffer. As in
// picture, whatever is not float is read as 16-bit, so an 8-bit image must not be passed in.
double pixel(const CILImage& img, std::size_t i)
{
    if (img.getDataType() == HXS_DT_FLOAT)
        return static_cast<const float*>(img.get_data())[i];
    return static_cast<const uint16_t*>(img.get_data())[i];
}

// On a 16-bit image the cast drops the fraction, where picture rounds: 0.5 is stored as 0 and
// 2999.5 as 2999. Expected results are therefore computed from the stored pixels, not from the
// values handed in here.
void setPixel(CILImage& img, std::size_t i, double v)
{
    if (img.getDataType() == HXS_DT_FLOAT)
        static_cast<float*>(img.get_data())[i] = static_cast<float>(v);
    else
        static_cast<uint16_t*>(img.get_data())[i] = static_cast<uint16_t>(v);
}

// The failure traces print these as numbers, counted from None = 0 to NothingSelected = 4, so a
// new kind in the middle shifts the numbers after it.
enum class MaskKind { None, FewPixels, EvenRows, Random, NothingSelected };

/// Mask bytes: 1 selects; random masks also hold 2, which imageStats does not count.
std::vector<char> makeMask(MaskKind kind, long w, long h)
{
    const std::size_t n = static_cast<std::size_t>(w * h);
    std::vector<char> m(n, 0);
    // A fixed seed, so that a given size gets the same random mask for both pixel types and in
    // every test.
    std::mt19937 rng(7);
    switch (kind) {
    case MaskKind::None:
        // The plain computation sees a mask that selects everything, while the tests hand the
        // image no mask at all for this kind. Both must give the same result.
        std::fill(m.begin(), m.end(), 1);
        break;
    case MaskKind::FewPixels:
        // Two neighbours, one pixel in the middle and the last two of the image. For 61 x 37, n is
        // 2257 and the indices are 752, 753, 1128, 2255 and 2256. ImageStats needs at least these
        // five.
        for (std::size_t i : {n / 3, n / 3 + 1, n / 2, n - 2, n - 1})
            m[i] = 1;
        break;
    case MaskKind::EvenRows:
        // Dividing the index by the width gives the row, so whole rows alternate between selected
        // and skipped, starting with row 0 selected.
        for (std::size_t i = 0; i < n; ++i)
            m[i] = (i / static_cast<std::size_t>(w)) % 2 == 0 ? 1 : 0;
        break;
    case MaskKind::Random: {
        std::uniform_int_distribution<int> d(0, 9);
        for (char& c : m) {
            const int r = d(rng);
            // Of the ten equally likely draws, 0 to 6 select the pixel, 7 stores the byte 2, and 8
            // and 9 leave it out.
            c = r < 7 ? 1 : (r == 7 ? 2 : 0);
        }
        break;
    }
    // Nothing to do, since the vector was created with zeros.
    case MaskKind::NothingSelected:
        break;
    }
    return m;
}

// Stays all zero when no pixel counts, which is what plainStats returns for an empty selection.
struct PlainStats {
    double min = 0, max = 0, total = 0, mean = 0, sd = 0;
    std::size_t minIndex = 0, maxIndex = 0, count = 0;
};

/// Statistics pixel by pixel: bytes of 1 count, NaN never; the first extreme in row-major order.
PlainStats plainStats(const CILImage& img, const std::vector<char>& mask)
{
    PlainStats s;
    const std::size_t n = static_cast<std::size_t>(img.getWidth() * img.getHeight());
    for (std::size_t i = 0; i < n; ++i) {
        const double v = pixel(img, i);
        if (mask[i] != 1 || std::isnan(v))
            continue;
        // The first counted pixel sets both extremes, otherwise the initial 0 would win as minimum
        // over any positive picture. After that the strict comparison keeps the earlier index on
        // ties: a second 0 further down does not move minIndex.
        if (s.count == 0 || v < s.min) {
            s.min = v;
            s.minIndex = i;
        }
        if (s.count == 0 || v > s.max) {
            s.max = v;
            s.maxIndex = i;
        }
        s.total += v;
        ++s.count;
    }
    if (s.count == 0)
        return s;
    // The deviations need the final mean, hence a second pass. It must skip the same pixels as the
    // first one, or the sum of squares and count would describe different sets.
    s.mean = s.total / static_cast<double>(s.count);
    double ss = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = pixel(img, i);
        if (mask[i] == 1 && !std::isnan(v))
            ss += (v - s.mean) * (v - s.mean);
    }
    // Divides by count - 1, the sample deviation: values 2 and 4 have mean 3 and a sum of squares
    // of 2, giving sqrt(2 / 1) = 1.414. A single pixel would divide by zero, so it gets 0.
    s.sd = s.count > 1 ? std::sqrt(ss / static_cast<double>(s.count - 1)) : 0.0;
    return s;
}

/// Bins pixel by pixel: floor((v - min) * bins / (max - min)), the maximum in the last bin,
/// values outside [min, max] and NaN nowhere.
std::vector<double> plainHistogram(const CILImage& img, const std::vector<char>* mask, double min, double max, long bins)
{
    std::vector<double> out(static_cast<std::size_t>(bins), 0.0);
    const std::size_t n = static_cast<std::size_t>(img.getWidth() * img.getHeight());
    // With min equal to max this is not a finite number, which is why the bin computation below
    // does not use it in that case.
    const double scale = static_cast<double>(bins) / (max - min);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = pixel(img, i);
        // Any nonzero mask byte counts here, including the 2 of random masks that plainStats
        // leaves out. The range test is written as a negation because NaN fails both comparisons
        // and must be skipped.
        if ((mask && (*mask)[i] == 0) || !(v >= min && v <= max))
            continue;
        const double t = max > min ? (v - min) * scale : 0.0; // a single value: all in bin 0
        // Only v equal to max needs the cap. With 0 .. 4096 in 512 bins the scale is 0.125: value
        // 8 gives 1.0 and opens bin 1, 7 gives 0.875 and stays in bin 0, and 4096 gives 512, which
        // is capped to 511.
        const long b = std::min(bins - 1, static_cast<long>(t));
        out[static_cast<std::size_t>(b)] += 1.0;
    }
    return out;
}

/// Corner-aligned linear taps of output i: the first source index and the two weights as the
/// kernel uses them (single precision; the second weight 0 for a single tap).
struct Tap {
    long i0;
    float w0, w1;
};

std::vector<Tap> plainTaps(long srcLen, long dstLen)
{
    std::vector<Tap> taps;
    // First and last samples of source and output coincide, so dstLen must be at least 2. From 29
    // to 57 samples the step is 28 / 56 = 0.5: output 1 lies halfway between sources 0 and 1, and
    // output 56 lands on source 28.
    const double step = static_cast<double>(srcLen - 1) / static_cast<double>(dstLen - 1);
    for (long i = 0; i < dstLen; ++i) {
        const double x = static_cast<double>(i) * step;
        // The clamp keeps the index inside the source should the product round past the last
        // sample.
        const long i0 = std::clamp(static_cast<long>(std::floor(x)), 0L, srcLen - 1);
        const double f = x - static_cast<double>(i0);
        // A fraction up to 1e-12 is taken as rounding error and the output copies one source
        // sample. The second condition covers the last sample, which has no right neighbour to
        // blend with.
        if (f > 1e-12 && i0 + 1 < srcLen)
            taps.push_back({i0, static_cast<float>(1.0 - f), static_cast<float>(f)});
        else
            taps.push_back({i0, 1.0f, 0.0f});
    }
    return taps;
}

/// Bilinear up-sampling pixel by pixel in single precision: rows first, then columns, in the
/// kernel's order of operations; 16-bit results rounded half up and clamped.
std::vector<double> plainUpSample(const CILImage& img, long dw, long dh)
{
    const long sw = img.getWidth(), sh = img.getHeight();
    const std::vector<Tap> tx = plainTaps(sw, dw), ty = plainTaps(sh, dh);
    // Value of source row sy at output column x, interpolated along the row. It returns float, so
    // the column step works on results already rounded to single precision.
    auto across = [&](long sy, long x) {
        const Tap& t = tx[static_cast<std::size_t>(x)];
        const float a = static_cast<float>(pixel(img, static_cast<std::size_t>(sy * sw + t.i0)));
        // Leaves before the neighbour is read: at the last source column, index i0 + 1 would be
        // the first pixel of the next row, or lie past the buffer in the last row.
        if (t.w1 == 0.0f)
            return t.w0 * a;
        const float b = static_cast<float>(pixel(img, static_cast<std::size_t>(sy * sw + t.i0 + 1)));
        return t.w0 * a + t.w1 * b;
    };
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(dw * dh));
    for (long y = 0; y < dh; ++y) {
        const Tap& t = ty[static_cast<std::size_t>(y)];
        for (long x = 0; x < dw; ++x) {
            float v = t.w0 * across(t.i0, x);
            // Row i0 + 1 is touched only with a nonzero weight, because at the last output row it
            // would lie below the image. The sum is written out afresh as one expression to keep
            // the order of operations.
            if (t.w1 != 0.0f)
                v = t.w0 * across(t.i0, x) + t.w1 * across(t.i0 + 1, x);
            // Clamping comes before the 0.5 is added: 70000 becomes 65535, then 65535.5, and
            // truncates to 65535. Within the range 2000.5 becomes 2001 and 2000.4 becomes 2000.
            if (img.getDataType() == HXS_DT_UINT16)
                out.push_back(static_cast<double>(static_cast<int32_t>(std::min(v, 65535.0f) + 0.5f)));
            else
                out.push_back(static_cast<double>(v));
        }
    }
    return out;
}

// Row-major like the result of plainUpSample, so the two can be compared index by index.
std::vector<double> allPixels(const CILImage& img)
{
    std::vector<double> out(static_cast<std::size_t>(img.getWidth() * img.getHeight()));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = pixel(img, i);
    return out;
}

struct Size {
    long w, h;
};

/// Below the split size, at it with an odd width, and well above it.
const Size kSizes[] = {{61, 37}, {1031, 1017}, {2048, 1024}};

} // namespace

TEST(LargeImage, ImageStats_MatchPlainComputationForEverySizeTypeAndMask)
{
    for (const Size& size : kSizes)
        for (HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_UINT16}) {
            const CILImage base = picture(type, size.w, size.h, 3);
            const std::size_t n = static_cast<std::size_t>(size.w * size.h);
            for (MaskKind kind : {MaskKind::None, MaskKind::FewPixels, MaskKind::EvenRows, MaskKind::Random}) {
                SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " type " + std::to_string(type)
                             + " mask " + std::to_string(static_cast<int>(kind)));
                CILImage img(base);
                // The extremes appear twice, far apart (other bands on large images): the first
                // in row-major order is the one reported.
                const std::vector<char> mask = makeMask(kind, size.w, size.h);
                // Row-major indices of the counted pixels, so that the planted extremes fall on
                // pixels the mask lets through.
                std::vector<std::size_t> selected;
                for (std::size_t i = 0; i < n; ++i)
                    if (mask[i] == 1)
                        selected.push_back(i);
                // Five is the least that keeps the planted positions apart. With five, last is 4:
                // zeros go to entries 1 and 4, and 65535 to entries 2 and 3. With four, entry 1
                // would be chosen for both values.
                ASSERT_GE(selected.size(), 5u);
                const std::size_t last = selected.size() - 1;
                setPixel(img, selected[1], 0.0);
                setPixel(img, selected[last], 0.0);
                setPixel(img, selected[last / 2], 65535.0);
                setPixel(img, selected[last - 1], 65535.0);
                if (type == HXS_DT_FLOAT) // NaN pixels never count
                    for (std::size_t i = 5; i < n; i += n / 7)
                        setPixel(img, i, std::numeric_limits<double>::quiet_NaN());
                img.RefreshImageStats();
                // Computed after all edits, so a NaN that lands on a planted extreme drops out of
                // the expected result as well.
                const PlainStats want = plainStats(img, mask);
                tagImageStatsInfo got{};
                // Without a mask (every byte 1 above) the kernel without mask tests runs.
                ASSERT_EQ(img.imageStats(&got, false, kind == MaskKind::None ? nullptr : mask.data(), 0, 0), 0);
                EXPECT_EQ(got.nPixels, want.count);
                EXPECT_EQ(got.dMin, want.min);
                EXPECT_EQ(got.dMax, want.max);
                const double w = static_cast<double>(size.w);
                // Row and column are joined into a row-major index to compare with the plain one:
                // at width 61, row 18 and column 30 give 18 * 61 + 30 = 1128.
                EXPECT_EQ(got.dMinRow * w + got.dMinCol, static_cast<double>(want.minIndex));
                EXPECT_EQ(got.dMaxRow * w + got.dMaxCol, static_cast<double>(want.maxIndex));
                // Whole numbers add up exactly in double here: at most 2^21 pixels below 2^16 stay
                // under 2^37, far below 2^53, so the order of adding cannot matter. Sums of float
                // pixels may differ by rounding when the order differs, hence the tolerance.
                if (type == HXS_DT_UINT16)
                    EXPECT_EQ(got.dTotal, want.total);
                else
                    EXPECT_NEAR(got.dTotal, want.total, 1e-6 * std::fabs(want.total));
                EXPECT_NEAR(got.dMean, want.mean, 1e-6 * std::fabs(want.mean));
                // 16-bit deviations come from exact integer sums of squares.
                EXPECT_NEAR(got.dStdDev, want.sd, (type == HXS_DT_UINT16 ? 1e-9 : 1e-5) * want.sd + 1e-9);
            }
        }
}

TEST(LargeImage, ImageStats_MaskWithoutSelectedPixelCountsNothing)
{
    for (const Size& size : kSizes) {
        const CILImage img = picture(HXS_DT_UINT16, size.w, size.h, 4);
        const std::vector<char> mask = makeMask(MaskKind::NothingSelected, size.w, size.h);
        tagImageStatsInfo got{};
        // An empty selection is reported by the return value 2, where the test above requires 0
        // for a measured image.
        EXPECT_EQ(img.imageStats(&got, false, mask.data(), 0, 0), 2);
        EXPECT_EQ(got.nPixels, 0u);
    }
}

TEST(LargeImage, Histogram_MatchesPlainBinningWithValuesOnBinEdges)
{
    struct Case {
        double min, max; // range of the bins; 0 .. 4096 puts every eighth whole value on an edge
        long bins;
    };
    // Narrow ranges are counted by value on large 16-bit images, the whole 16-bit range through
    // the bin table.
    const Case cases[] = {{0, 4096, 512}, {1000, 3000, 512}, {0.5, 2999.5, 300}, {2000, 2000, 4}, {0, 65535, 512}, {-100, 70000, 700}};
    for (const Size& size : kSizes)
        for (HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_UINT16}) {
            const CILImage base = picture(type, size.w, size.h, 5);
            for (const Case& c : cases)
                for (MaskKind kind : {MaskKind::None, MaskKind::FewPixels, MaskKind::EvenRows, MaskKind::Random}) {
                    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " type " + std::to_string(type)
                                 + " range " + std::to_string(c.min) + ".." + std::to_string(c.max) + " mask "
                                 + std::to_string(static_cast<int>(kind)));
                    CILImage img(base);
                    const std::size_t n = static_cast<std::size_t>(size.w * size.h);
                    // Exact edges, the range's ends and values just inside and outside them.
                    const double specials[] = {0, 8, 16, 4088, 4096, c.min, c.max, std::floor(c.min) - 1, std::ceil(c.max) + 1};
                    // The stride spreads the nine values over distinct pixels. At n = 2257 they go
                    // to 0, 1148, 39, 1187 and so on, clear of n / 2 and n / 2 + 1, which the
                    // float case overwrites next.
                    for (std::size_t k = 0; k < std::size(specials); ++k)
                        setPixel(img, (k * 7919) % n, specials[k]);
                    if (type == HXS_DT_FLOAT) {
                        setPixel(img, n / 2, std::numeric_limits<double>::quiet_NaN());
                        // The smallest float above the range's end must fall in no bin, although
                        // it differs from the maximum by one last bit only.
                        setPixel(img, n / 2 + 1, std::nextafter(static_cast<float>(c.max), 1e30f));
                    }
                    std::vector<char> mask = makeMask(kind, size.w, size.h);
                    if (kind != MaskKind::None) {
                        auto* roi = new CILROIObject;
                        ASSERT_TRUE(roi->initMask(1, size.w, size.h, 0));
                        // The bytes are copied unchanged, so the 2s of random masks reach the
                        // histogram and must count like 1s, as they do in plainHistogram.
                        std::copy(mask.begin(), mask.end(), roi->getMaskData());
                        img.setStatsMask(roi);
                    }
                    CILHistogram h;
                    h.setMaxBins(c.bins);
                    h.setImageMin(c.min);
                    h.setImageMax(c.max);
                    ASSERT_TRUE(img.Histogram(h));
                    // Compared without tolerance, since bins hold whole counts, which double
                    // represents exactly.
                    EXPECT_EQ(h.values(), plainHistogram(img, kind == MaskKind::None ? nullptr : &mask, c.min, c.max, c.bins));
                }
        }
}

TEST(LargeImage, HistogramOfRect_CountsTheRectangleWhateverTheStatisticsMask)
{
    struct Rect {
        long x1, y1, x2, y2;
    };
    // Ranges counted by value, through the bin table after shrinking to the values held, and bin by bin.
    const double ranges[][2] = {{1000, 3000}, {-10000, 65000}, {0.5, 4000.5}};
    for (const Size& size : kSizes)
        for (HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_UINT16}) {
            CILImage img = picture(type, size.w, size.h, 11);
            // A mask of the image's own that the rectangle's counts must not follow.
            auto* own = new CILROIObject;
            ASSERT_TRUE(own->initMask(1, size.w, size.h, 0));
            // Selects only the upper left part, so counts that followed this mask would differ
            // from those of the larger rectangles.
            own->AddMaskRect(0, 0, size.w / 3, size.h / 3, 1);
            img.setStatsMask(own);
            const long w = size.w, h = size.h;
            // Corners are inclusive: the whole image, an inset, one column, one row, a rectangle
            // over three edges and an empty one. At 61 x 37 the fifth is clipped to columns 0 ..
            // 60 of rows 33 .. 36, 244 pixels. The last has x2 = x1 - 1, and the call must still
            // succeed with all bins 0.
            const Rect rects[] = {{0, 0, w - 1, h - 1}, {2, 2, w - 3, h - 3}, {w / 2, 0, w / 2, h - 1},
                                  {0, h / 2, w - 1, h / 2}, {-5, h - 4, w + 7, h + 20}, {w / 3, h / 3, w / 3 - 1, h / 2}};
            for (const Rect& r : rects)
                for (const auto& range : ranges) {
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " type " + std::to_string(type) + " rect "
                                 + std::to_string(r.x1) + "," + std::to_string(r.y1) + "-" + std::to_string(r.x2) + ","
                                 + std::to_string(r.y2) + " range " + std::to_string(range[0]) + ".."
                                 + std::to_string(range[1]));
                    std::vector<char> mask(static_cast<std::size_t>(w * h), 0);
                    for (long y = std::max(0L, r.y1); y <= std::min(h - 1, r.y2); ++y)
                        for (long x = std::max(0L, r.x1); x <= std::min(w - 1, r.x2); ++x)
                            mask[static_cast<std::size_t>(y * w + x)] = 1;
                    CILHistogram hist;
                    hist.setMaxBins(1000);
                    hist.setImageMin(range[0]);
                    hist.setImageMax(range[1]);
                    ASSERT_TRUE(img.HistogramOfRect(hist, r.x1, r.y1, r.x2, r.y2));
                    EXPECT_EQ(hist.values(), plainHistogram(img, &mask, range[0], range[1], 1000));
                }
        }
    // 8-bit pixels of a large image are counted by value.
    {
        // The rectangle alone covers 1016 x 998 = 1013968 pixels, so it is still above a million
        // after the margins are cut off.
        const long w = 1031, h = 1017, x1 = 5, y1 = 3, x2 = 1020, y2 = 1000;
        CILImage bytes;
        ASSERT_TRUE(bytes.InitWithType(HXS_DT_UINT8, w, h));
        auto* p = static_cast<uint8_t*>(bytes.get_data());
        for (long i = 0; i < w * h; ++i)
            p[i] = static_cast<uint8_t>((i * 37 + i / w) % 251);
        // Binned by hand, because pixel would read these bytes as 16-bit values. A bin is 255 /
        // 64, about 3.98, wide: value 3 gives 0.75 and bin 0, value 4 gives 1.004 and bin 1.
        std::vector<double> want(64, 0.0);
        for (long y = y1; y <= y2; ++y)
            for (long x = x1; x <= x2; ++x)
                want[static_cast<std::size_t>(std::min(63L, static_cast<long>(p[y * w + x] * 64.0 / 255.0)))] += 1.0;
        CILHistogram hist;
        hist.setMaxBins(64);
        hist.setImageMin(0);
        hist.setImageMax(255);
        ASSERT_TRUE(bytes.HistogramOfRect(hist, x1, y1, x2, y2));
        EXPECT_EQ(hist.values(), want);
    }
    // Without a range there is nothing to count over.
    CILImage img = picture(HXS_DT_UINT16, 61, 37, 3);
    // Only the number of bins is set; both ends of the range are left out on purpose, and the call
    // must return false.
    CILHistogram unset;
    unset.setMaxBins(10);
    EXPECT_FALSE(img.HistogramOfRect(unset, 0, 0, 10, 10));
}

TEST(LargeImage, UpSampleBilinear_MatchesPlainInterpolationExactly)
{
    const Size from[] = {{37, 29}, {517, 389}, {1024, 1024}};
    for (const Size& s : from)
        for (HXSDataTypes type : {HXS_DT_FLOAT, HXS_DT_UINT16}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " type " + std::to_string(type));
            CILImage img = picture(type, s.w, s.h, 6);
            if (type == HXS_DT_UINT16) // the clamp: neighbours at the top of the range
                for (std::size_t i = 0; i < 8; ++i)
                    setPixel(img, i, 65535.0);
            // The two directions exercise different taps. The row step is exactly 0.5, so every
            // other output row copies a source row, while the column step (w - 1) / (2w) gives
            // changing fractions.
            const long dw = 2 * s.w + 1, dh = 2 * s.h - 1;
            // Must come before upSample, which replaces the pixels of img with the result.
            const std::vector<double> want = plainUpSample(img, dw, dh);
            ASSERT_EQ(img.upSample(static_cast<int>(dw), static_cast<int>(dh), IL_RESAMPLE_BILINEAR), 0);
            ASSERT_EQ(img.getWidth(), dw);
            ASSERT_EQ(img.getHeight(), dh);
            const std::vector<double> got = allPixels(img);
            std::size_t wrong = 0, first = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i] && wrong++ == 0)
                    first = i;
            EXPECT_EQ(wrong, 0u) << "first at " << first << ": " << got[first] << " instead of " << want[first];
        }
}

TEST(LargeImage, ScalarArithmetic_MatchesPlainRoundingOnLargeImages)
{
    // Factor 40 drives much of the picture into the clamp, since values from 1639 up exceed 65535
    // (1639 * 40 = 65560). The other two mostly test the rounding.
    for (const Size& size : kSizes)
        for (double factor : {1.7, 0.3, 40.0}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " factor " + std::to_string(factor));
            CILImage img = picture(HXS_DT_UINT16, size.w, size.h, 8);
            setPixel(img, 0, 65535.0);
            setPixel(img, 1, 0.0);
            // Saved first because the multiplication works in place.
            const std::vector<double> before = allPixels(img);
            img *= factor;
            // The expected product is formed in single precision with the factor narrowed first; a
            // double product could round to another whole number near a half. For 1001 * 1.7 it is
            // about 1701.7, plus 0.5 and truncated 1702.
            const float f = static_cast<float>(factor);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < before.size(); ++i) {
                const float v = std::min(static_cast<float>(before[i]) * f, 65535.0f);
                wrong += pixel(img, i) != static_cast<double>(static_cast<int32_t>(v + 0.5f)) ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u);
        }
}
