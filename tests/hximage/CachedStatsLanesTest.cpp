// The cached statistics of large float images (the palette's range: minimum, maximum, mean and the
// non-zero extremes). Each block of 1024 pixels adds its values in four lanes (lane l the pixels
// 4k + l in order, the last pixels of a block that fill no group of four in lane 0, then
// 0 + lane 0 + lane 1 + lane 2 + lane 3), the blocks in double in order: the order the optimised
// build always used. The sums are checked bit for bit against that order written out here, with
// the wide units forbidden and allowed, on sizes whose last block and last group of four are
// partial, with NaN, infinities, zeros of both signs and blocks without a counted pixel.

#include "ImageTestUtil.h"

#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace hximagetest;

namespace {

/// The sum and count of the counted (not NaN) pixels, block by block and lane by lane.
void laneSum(const float* p, std::size_t n, double& sum, std::size_t& count)
{
    sum = 0.0;
    count = 0;
    for (std::size_t b = 0; b < n; b += 1024) {
        const std::size_t m = std::min<std::size_t>(1024, n - b);
        const std::size_t whole = m / 4 * 4;
        float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (std::size_t i = 0; i < m; ++i) {
            const float x = p[b + i];
            const bool counted = !std::isnan(x);
            lanes[i < whole ? i % 4 : 0] += counted ? x : 0.0f;
            count += counted ? 1 : 0;
        }
        float s = 0.0f;
        for (float lane : lanes)
            s += lane;
        sum += static_cast<double>(s);
    }
}

struct Pattern {
    const char* name;
    float (*value)(std::size_t i);
};

float mixed(std::size_t i)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (i % 13 == 5)
        return std::numeric_limits<float>::quiet_NaN();
    if (i % 4099 == 7)
        return i % 2 ? inf : -inf;
    if (i % 11 == 0)
        return i % 22 ? 0.0f : -0.0f;
    // Values of many magnitudes, so that the order of the additions shows in the last bits.
    const float scale = std::ldexp(1.0f, static_cast<int>(i % 17) - 8);
    return (static_cast<float>((i * 2654435761u) % 100003) / 7.0f - 7000.0f) * scale;
}

float finiteWithHoles(std::size_t i)
{
    // Whole blocks of NaN (nothing counted there) and of zeros (no non-zero extreme there).
    const std::size_t block = i / 1024;
    if (block % 5 == 1)
        return std::numeric_limits<float>::quiet_NaN();
    if (block % 5 == 3)
        return (i % 3 == 0) ? -0.0f : 0.0f;
    return 1000.0f + std::sin(static_cast<float>(i) * 0.001f) * 999.9f + static_cast<float>(i % 7) * 1e-3f;
}

float negativeWithZero(std::size_t i)
{
    return i % 97 == 3 ? (i % 2 ? -0.0f : 0.0f) : -1.0f - static_cast<float>(i % 1001) * 0.37f;
}

} // namespace

TEST(CachedStatsLanes, LargeFloatImages_SumInFourLanes_WideAndPlainBitForBit)
{
    struct Size {
        long w, h;
    };
    // 131,841 pixels (the last block 769, one pixel past a group of four), 131,406 (two past),
    // 131,328 (a last block of 256, groups of four only) and 1025 x 1027 (three past).
    const Size sizes[] = {{513, 257}, {362, 363}, {384, 342}, {1025, 1027}};
    const Pattern patterns[] = {{"mixed", mixed}, {"finite with holes", finiteWithHoles},
                                {"negative with zeros", negativeWithZero}};
    for (const Size& size : sizes) {
        for (const Pattern& pattern : patterns) {
            SCOPED_TRACE(std::string(pattern.name) + ", " + std::to_string(size.w) + " x " + std::to_string(size.h));
            CILImage img;
            ASSERT_TRUE(img.InitWithType(HXS_DT_FLOAT, size.w, size.h));
            auto* p = static_cast<float*>(img.get_data());
            const std::size_t n = static_cast<std::size_t>(size.w * size.h);
            for (std::size_t i = 0; i < n; ++i)
                p[i] = pattern.value(i);
            img.RefreshImageStats();
            double sum = 0.0;
            std::size_t count = 0;
            laneSum(p, n, sum, count);
            // The extremes straight from the pixels; a zero extreme takes the sign of the first zero.
            double lo = std::numeric_limits<double>::infinity(), hi = -lo, nzLo = lo, nzHi = -lo;
            for (std::size_t i = 0; i < n; ++i) {
                const double x = p[i];
                if (std::isnan(x))
                    continue;
                lo = x < lo ? x : lo;
                hi = x > hi ? x : hi;
                if (x != 0.0) {
                    nzLo = x < nzLo ? x : nzLo;
                    nzHi = x > nzHi ? x : nzHi;
                }
            }
            for (const bool wide : {false, true}) {
                SCOPED_TRACE(wide ? "wide units" : "plain loops");
                const WideUnits units(wide);
                img.RefreshImageStats();
                EXPECT_EQ(bits(img.Mean()), bits(sum / static_cast<double>(count))) << img.Mean();
                EXPECT_EQ(img.Min(), lo);
                EXPECT_EQ(img.Max(), hi);
                EXPECT_EQ(img.nonZeroMin(), nzLo);
                EXPECT_EQ(img.nonZeroMax(), nzHi);
                double mn = 0, mx = 0, mean = 0, total = 0;
                long counted = 0;
                ASSERT_EQ(img.getMinMax(mn, mx, mean, nullptr, &counted, &total), 0);
                EXPECT_EQ(bits(total), bits(sum));
                EXPECT_EQ(static_cast<std::size_t>(counted), count);
            }
        }
    }
}

TEST(CachedStatsLanes, ZeroExtremes_TakeTheSignOfTheBlocksFirstZero_WideAndPlain)
{
    // Blocks where only zeros reach the extreme: which zero the lanes keep must not show.
    const long w = 700, h = 200;
    for (const bool wide : {false, true}) {
        for (const float first : {0.0f, -0.0f}) {
            SCOPED_TRACE(std::string(wide ? "wide" : "plain") + (std::signbit(first) ? ", -0 first" : ", +0 first"));
            const WideUnits units(wide);
            CILImage above, below;
            ASSERT_TRUE(above.InitWithType(HXS_DT_FLOAT, w, h));
            ASSERT_TRUE(below.InitWithType(HXS_DT_FLOAT, w, h));
            auto* a = static_cast<float*>(above.get_data());
            auto* b = static_cast<float*>(below.get_data());
            for (std::size_t i = 0; i < static_cast<std::size_t>(w * h); ++i) {
                // In every block the first zero sits at place 9, later zeros of both signs follow.
                const std::size_t k = i % 1024;
                const bool zero = k == 9 || (k > 9 && i % 6 == 0);
                const float z = k == 9 ? first : (i % 12 == 0 ? -0.0f : 0.0f);
                a[i] = zero ? z : 3.25f;
                b[i] = zero ? z : -3.25f;
            }
            above.RefreshImageStats();
            below.RefreshImageStats();
            EXPECT_EQ(above.Min(), 0.0);
            EXPECT_EQ(std::signbit(above.Min()), std::signbit(first));
            EXPECT_EQ(below.Max(), 0.0);
            EXPECT_EQ(std::signbit(below.Max()), std::signbit(first));
            EXPECT_EQ(above.nonZeroMin(), 3.25);
            EXPECT_EQ(below.nonZeroMax(), -3.25);
        }
    }
}
