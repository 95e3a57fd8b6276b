// The 256-bit vector kernels against the plain loops they stand for: the same operations through
// the public image operations, once with the wide units forbidden and once allowed, on images of
// odd sizes (tails shorter than a vector, one pixel, sizes above the band split) and with values
// at and beyond the limits of the 16-bit range. The bytes must be equal.

#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILROIObject.h"
#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace hximagetest;

namespace {

struct Size {
    long w, h;
};

/// One pixel, rows shorter than a vector, odd rows around the vector widths, and an image above
/// the band split (1025 x 1027).
const Size Sizes[] = {{1, 1}, {7, 3}, {15, 1}, {17, 5}, {33, 31}, {127, 9}, {1025, 1027}};

/// 16-bit pixels covering the whole range: both limits, a ramp, and a texture.
CILImage u16Picture(Size s)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(HXS_DT_UINT16, s.w, s.h));
    auto* p = static_cast<uint16_t*>(img.get_data());
    const std::size_t n = static_cast<std::size_t>(s.w * s.h);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint16_t>(i % 5 == 0 ? 65535 : i % 7 == 0 ? 0 : (i * 2654435761u) % 65536);
    return img;
}

/// Floats that a 16-bit pixel must clamp or round: NaN, infinities, negatives, values above the
/// range, exact halves and values next to them.
CILImage floatPicture(Size s)
{
    static const float special[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity(), -0.0f, -0.49f, -0.5f, -1.0f, 0.5f, 1.5f,
                                    2.5f, 65534.5f, 65535.0f, 65535.49f, 65535.5f, 65536.0f, 1e9f, 0.49999997f,
                                    123.456f};
    CILImage img;
    EXPECT_TRUE(img.InitWithType(HXS_DT_FLOAT, s.w, s.h));
    auto* p = static_cast<float*>(img.get_data());
    const std::size_t n = static_cast<std::size_t>(s.w * s.h);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = i % 3 == 0 ? special[(i / 3) % std::size(special)] : static_cast<float>((i * 7919) % 140000) * 0.5f - 2000.0f;
    return img;
}

/// \a op applied to a copy of \a source with the wide units forbidden and allowed: the bytes.
std::pair<std::string, std::string> bothWays(const CILImage& source, const std::function<void(CILImage&)>& op)
{
    std::pair<std::string, std::string> out;
    {
        const WideUnits plain(false);
        CILImage a(source);
        op(a);
        out.first = bytesOf(a);
    }
    {
        const WideUnits wide(true);
        CILImage b(source);
        op(b);
        out.second = bytesOf(b);
    }
    return out;
}

struct Operation {
    const char* name;
    std::function<void(CILImage&)> op;
};

/// Compares every operation on every size; \a picture makes the source.
void compareAll(const std::vector<Operation>& ops, CILImage (*picture)(Size))
{
    if (!ILRuntime::wideVectors())
        GTEST_SKIP() << "the processor has no 256-bit vector units";
    for (const Size& s : Sizes) {
        const CILImage source = picture(s);
        for (const Operation& o : ops) {
            const auto [plain, wide] = bothWays(source, o.op);
            EXPECT_TRUE(plain == wide) << o.name << " on " << s.w << " x " << s.h;
        }
    }
}

} // namespace

TEST(WideKernels, ScalarArithmeticOn16Bit_MatchesThePlainLoop)
{
    // In range, saturating above, negative results, a term with a fraction, division by a number
    // and by 0, and the difference from a number (the mask inversion).
    const std::vector<Operation> ops = {
        {"* 1", [](CILImage& a) { a *= 1.0; }},
        {"* 0.7", [](CILImage& a) { a *= 0.7; }},
        {"* 1.3", [](CILImage& a) { a *= 1.3; }},
        {"* -2", [](CILImage& a) { a *= -2.0; }},
        {"* 1e30", [](CILImage& a) { a *= 1e30; }},
        {"+ 100.5", [](CILImage& a) { a += 100.5; }},
        {"+ 70000", [](CILImage& a) { a += 70000.0; }},
        {"- 300.25", [](CILImage& a) { a -= 300.25; }},
        {"- -12", [](CILImage& a) { a -= -12.0; }},
        {"/ 3", [](CILImage& a) { a /= 3.0; }},
        {"/ 0.001", [](CILImage& a) { a /= 0.001; }},
        {"/ 0", [](CILImage& a) { a /= 0.0; }},
        {"40000 - image", [](CILImage& a) { a = 40000L - a; }},
        {"1 - image", [](CILImage& a) { a = 1L - a; }},
    };
    compareAll(ops, u16Picture);
}

TEST(WideKernels, ConversionsBetween16BitAndFloat_MatchThePlainLoop)
{
    compareAll({{"u16 -> float", [](CILImage& a) { a.ChangeType(HXS_DT_FLOAT); }},
                {"u16 -> float -> u16", [](CILImage& a) {
                     a.ChangeType(HXS_DT_FLOAT);
                     a *= 1.01;
                     a.ChangeType(HXS_DT_UINT16);
                 }}},
               u16Picture);
    compareAll({{"float -> u16", [](CILImage& a) { a.ChangeType(HXS_DT_UINT16); }}}, floatPicture);
}

TEST(WideKernels, FloatThreshold_MatchesThePlainLoop)
{
    // Levels between pixels, on a pixel value, below and above all, NaN: the mask of pixels
    // strictly above it (NaN pixels never are).
    compareAll({{"> 1000", [](CILImage& a) { a.Threshold(1000.0f); }},
                {"> 0.5", [](CILImage& a) { a.Threshold(0.5f); }},
                {"> -0", [](CILImage& a) { a.Threshold(-0.0f); }},
                {"> -1e30", [](CILImage& a) { a.Threshold(-1e30f); }},
                {"> inf", [](CILImage& a) { a.Threshold(std::numeric_limits<float>::infinity()); }},
                {"> NaN", [](CILImage& a) { a.Threshold(std::numeric_limits<float>::quiet_NaN()); }},
                {"into another image", [](CILImage& a) {
                     CILImage mask;
                     a.Threshold(65535.0f, mask);
                     a = mask;
                 }}},
               floatPicture);
}

TEST(WideKernels, ThresholdOnOneThreadAndOnAll_MatchesThePlainLoop)
{
    // One thread writes the mask through the caches, several threads past them on large images;
    // both walk large bands as four streams, whose quarters and remainders must meet exactly.
    struct Limit {
        explicit Limit(int threads) { ILRuntime::setThreadLimit(threads); }
        ~Limit() { ILRuntime::setThreadLimit(0); }
    };
    for (int threads : {1, 0}) {
        const Limit limit(threads);
        compareAll({{"float > 1000", [](CILImage& a) { a.Threshold(1000.0f); }}}, floatPicture);
        compareAll({{"u16 > 40000", [](CILImage& a) { a.Threshold(40000.0f); }},
                    {"u16 into another image", [](CILImage& a) {
                         CILImage mask;
                         a.Threshold(2000.0f, mask);
                         a = mask;
                     }}},
                   u16Picture);
    }
}

TEST(WideKernels, Resampling16Bit_MatchesThePlainLoop)
{
    // Enlarging by two (the zoom), by odd factors, to sizes that are not multiples, one row or
    // column, and reducing (where the eight-output groups no longer fit).
    const std::vector<Operation> ops = {
        {"x2 bilinear", [](CILImage& a) { a.upSample(2 * a.getWidth(), 2 * a.getHeight(), IL_RESAMPLE_BILINEAR); }},
        {"x3 bilinear", [](CILImage& a) { a.upSample(3 * a.getWidth(), 3 * a.getHeight(), IL_RESAMPLE_BILINEAR); }},
        {"x1.37 bilinear",
         [](CILImage& a) {
             a.upSample(static_cast<int>(a.getWidth() * 1.37) + 1, static_cast<int>(a.getHeight() * 1.37) + 1,
                        IL_RESAMPLE_BILINEAR);
         }},
        {"to one column", [](CILImage& a) { a.upSample(1, 2 * a.getHeight() + 1, IL_RESAMPLE_BILINEAR); }},
        {"halve bilinear",
         [](CILImage& a) { a.downSample((a.getWidth() + 1) / 2, (a.getHeight() + 1) / 2, IL_RESAMPLE_BILINEAR); }},
        {"x2 average", [](CILImage& a) { a.upSample(2 * a.getWidth(), 2 * a.getHeight(), IL_RESAMPLE_AVERAGE); }},
        {"x2.5 average",
         [](CILImage& a) { a.upSample(5 * a.getWidth() / 2 + 1, 5 * a.getHeight() / 2 + 1, IL_RESAMPLE_AVERAGE); }},
    };
    compareAll(ops, u16Picture);
}

TEST(WideKernels, ResamplingFloatInto16BitRange_MatchesThePlainLoop)
{
    // Float images keep their type; the values outside the 16-bit range check the clamps of a
    // float source converted afterwards.
    compareAll({{"x2 bilinear then u16",
                 [](CILImage& a) {
                     a.upSample(2 * a.getWidth(), 2 * a.getHeight(), IL_RESAMPLE_BILINEAR);
                     a.ChangeType(HXS_DT_UINT16);
                 }}},
               floatPicture);
}

TEST(WideKernels, Histogram16Bit_MatchesThePlainLoop)
{
    if (!ILRuntime::wideVectors())
        GTEST_SKIP() << "the processor has no 256-bit vector units";
    // Ranges over the whole image, inside it (values below and above count nowhere), above every
    // value, and a single value; with and without a statistics mask (sparse and dense, with whole
    // runs of unselected pixels).
    struct Range {
        double min, max;
        long bins;
    };
    const Range ranges[] = {{-1, -1, 512}, {1000, 3000, 512}, {1000.5, 1200.25, 7}, {60000, 65535, 64},
                            {2000, 2000, 1},  {0, 65535, 512}};
    for (const Size& s : {Size{257, 129}, Size{1025, 1027}}) {
        CILImage img = makeImageFn(HXS_DT_UINT16, s.w, s.h, [](long x, long y) {
            return 2000 + 1500 * std::sin(x * 0.02) * std::cos(y * 0.017) + ((x * 7 + y * 13) % 97);
        });
        for (int masked = 0; masked < 3; ++masked) {
            if (masked > 0) {
                auto* roi = new CILROIObject;
                ASSERT_TRUE(roi->initMask(1, s.w, s.h, 0));
                if (masked == 1)
                    roi->AddMaskRect(s.w / 3, s.h / 4, s.w / 3 + 40, s.h / 4 + 3, 1);
                else
                    roi->AddMaskRect(1, 1, s.w - 2, s.h - 2, 1);
                img.setStatsMask(roi);
            }
            for (const Range& r : ranges) {
                std::vector<double> counts[2];
                for (int wide = 0; wide < 2; ++wide) {
                    const WideUnits units(wide == 1);
                    CILHistogram h;
                    h.setMaxBins(r.bins);
                    if (r.min >= 0) {
                        h.setImageMin(r.min);
                        h.setImageMax(r.max);
                    }
                    ASSERT_TRUE(img.Histogram(h));
                    counts[wide] = h.values();
                }
                EXPECT_EQ(counts[0], counts[1]) << s.w << " x " << s.h << ", mask " << masked << ", range " << r.min
                                                << " .. " << r.max << ", " << r.bins << " bins";
            }
        }
    }
}
