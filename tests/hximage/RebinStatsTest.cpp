// Whole-number rebinning and block down-sampling reduce the statistics of the pixels they write
// while they write them (in the bands of output rows). The cached minimum, maximum, mean and
// non-zero extremes of the output must be, bit for bit, those a fresh image with the same bytes
// computes afterwards: for every pixel type, sums and means, factors 2 to 4, sizes whose rows do
// not split into whole statistics blocks or bands, sizes on both sides of the size from which the
// statistics work by blocks, NaN, infinities and zeros of both signs, on one thread and on all,
// with the wide vector units forbidden and allowed (the same bits both ways).

#include "ImageTestUtil.h"

#include "hximage/CILROIObject.h"
#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace hximagetest;

namespace {

/// Values of pattern \a pattern at pixel \a i (x, y) of a w-wide image: 0 a plain ramp; 1 with NaN,
/// infinities and a band of negative zeros (a block whose mean is -0); 2 only zeros of both signs
/// and a few values, so that zero extremes and empty non-zero extremes show.
double value(int pattern, std::size_t i, long w)
{
    const long x = static_cast<long>(i % static_cast<std::size_t>(w));
    const long y = static_cast<long>(i / static_cast<std::size_t>(w));
    const double ramp = static_cast<double>((i * 2654435761u) % 60000);
    if (pattern == 0)
        return ramp;
    if (pattern == 1) {
        if (i % 977 == 5)
            return std::numeric_limits<double>::quiet_NaN();
        if (i % 100003 == 11)
            return std::numeric_limits<double>::infinity();
        if (i % 100019 == 13)
            return -std::numeric_limits<double>::infinity();
        if (y < 8)
            return -0.0;
        return ramp * 0.37 - 9000.0;
    }
    if (y % 7 == 3)
        return x % 2 ? 0.0 : -0.0;
    return (y % 5 == 0 && x == 3) ? 1.5 : (y % 2 ? -0.0 : 0.0);
}

CILImage picture(HXSDataTypes type, long w, long h, int pattern)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    const std::size_t n = static_cast<std::size_t>(w * h);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = value(pattern, i, w);
        switch (type) {
        case HXS_DT_UINT8: static_cast<uint8_t*>(img.get_data())[i] = static_cast<uint8_t>(static_cast<long>(std::fabs(v)) % 256); break;
        case HXS_DT_UINT16: static_cast<uint16_t*>(img.get_data())[i] = static_cast<uint16_t>(std::isfinite(v) ? std::fabs(v) : 65535.0); break;
        case HXS_DT_FLOAT: static_cast<float*>(img.get_data())[i] = static_cast<float>(v); break;
        case HXS_DT_DOUBLE: static_cast<double*>(img.get_data())[i] = v; break;
        default: break;
        }
    }
    img.RefreshImageStats();
    return img;
}

/// The cached statistics of an image, as bits.
struct Stats {
    uint64_t min, max, mean, nzMin, nzMax;
    bool operator==(const Stats& o) const
    {
        return min == o.min && max == o.max && mean == o.mean && nzMin == o.nzMin && nzMax == o.nzMax;
    }
};

Stats statsOf(const CILImage& img)
{
    return {bits(img.Min()), bits(img.Max()), bits(img.Mean()), bits(img.nonZeroMin()), bits(img.nonZeroMax())};
}

/// The statistics of \a img as its cache holds them against those of a new image with the same
/// bytes, which computes them afresh; returns them.
Stats expectStatsOfFreshCopy(const CILImage& img)
{
    CILImage fresh;
    EXPECT_TRUE(fresh.initWithData(img.getDataType(), img.getWidth(), img.getHeight(), img.get_data()));
    const Stats cached = statsOf(img);
    const Stats computed = statsOf(fresh);
    EXPECT_EQ(cached.min, computed.min);
    EXPECT_EQ(cached.max, computed.max);
    EXPECT_EQ(cached.mean, computed.mean);
    EXPECT_EQ(cached.nzMin, computed.nzMin);
    EXPECT_EQ(cached.nzMax, computed.nzMax);
    return cached;
}

} // namespace

TEST(RebinStats, BlockRebinAndDownSample_CachedStatsAreThoseOfTheSameBytesComputedAfresh)
{
    struct Case {
        long w, h, f;
    };
    // 1024 x 1024 by 2 (the image math's A at 512 x 512, in bands of 64 rows);
    // 1203 x 1201 by 3 and 2050 x 1031 by 4 (rows of 401 and 512 pixels, statistics blocks across
    // band edges, rows and columns left over for a rebin); 734 x 722 by 2 (367 x 361, just above the
    // size from which the statistics work by blocks, on the calling thread) and 300 x 202 by 2
    // (below it).
    const Case cases[] = {{1024, 1024, 2}, {1203, 1201, 3}, {2050, 1031, 4}, {734, 722, 2}, {300, 202, 2}};
    for (const HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_UINT8, HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        for (const int pattern : {0, 1, 2}) {
            for (const Case& c : cases) {
                const CILImage source = picture(type, c.w, c.h, pattern);
                const CILImage other = picture(type, c.w, c.h, (pattern + 1) % 3);
                for (const IL_RESAMPLEMODES mode : {IL_RESAMPLE_SUM, IL_RESAMPLE_AVERAGE}) {
                    for (const int threads : {1, 0}) {
                        // With the wide units forbidden (the plain kernels) and allowed: the same
                        // bits.
                        Stats byKernel[2][3];
                        for (const bool wide : {false, true}) {
                            SCOPED_TRACE("type " + std::to_string(type) + ", pattern " + std::to_string(pattern) + ", "
                                         + std::to_string(c.w) + " x " + std::to_string(c.h) + " by "
                                         + std::to_string(c.f) + (mode == IL_RESAMPLE_SUM ? ", sum" : ", mean")
                                         + (wide ? ", wide" : ", plain") + ", threads " + std::to_string(threads));
                            ILRuntime::setWideVectorsAllowed(wide);
                            ILRuntime::setThreadLimit(threads);
                            const auto rebin = [&](const CILImage& from, CILImage& to) {
                                return mode == IL_RESAMPLE_SUM ? from.changeBinning(static_cast<int>(c.f), to)
                                                               : from.changeBinningAvg(static_cast<int>(c.f), to);
                            };
                            CILImage out;
                            ASSERT_EQ(rebin(source, out), 0);
                            ASSERT_EQ(out.getWidth(), c.w / c.f);
                            byKernel[wide][0] = expectStatsOfFreshCopy(out);
                            // A second rebin into the same target reuses its pixels and must not
                            // keep the first one's statistics.
                            ASSERT_EQ(rebin(other, out), 0);
                            byKernel[wide][1] = expectStatsOfFreshCopy(out);
                            if (c.w % c.f == 0 && c.h % c.f == 0) {
                                CILImage down(source);
                                ASSERT_EQ(down.downSample(static_cast<int>(c.w / c.f), static_cast<int>(c.h / c.f), mode), 0);
                                byKernel[wide][2] = expectStatsOfFreshCopy(down);
                            } else {
                                byKernel[wide][2] = byKernel[wide][0];
                            }
                        }
                        for (int k = 0; k < 3; ++k)
                            EXPECT_TRUE(byKernel[0][k] == byKernel[1][k]) << "output " << k;
                    }
                }
            }
        }
    }
    ILRuntime::setThreadLimit(0);
    ILRuntime::setWideVectorsAllowed(true);
}

TEST(RebinStats, ImageWithStatisticsMask_RebinOutputCountsOnlyItsOwnPixels)
{
    // The source's statistics mask has the source's size: the output has none and its statistics
    // count all its pixels, as a fresh image's do.
    CILImage source = picture(HXS_DT_FLOAT, 1024, 1024, 1);
    auto* mask = new CILROIObject;
    ASSERT_TRUE(mask->initMask(1, 1024, 1024, 0));
    mask->AddMaskRect(5, 0, 5, 0, 1);
    source.setStatsMask(mask);
    CILImage out;
    ASSERT_EQ(source.changeBinningAvg(2, out), 0);
    EXPECT_EQ(out.getStatsMask(), nullptr);
    expectStatsOfFreshCopy(out);
}
