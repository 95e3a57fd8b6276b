// Whole-number block sums and means of large images, which run in bands of output rows: the
// pixels must be the same bytes on one thread and on all, for every pixel type the binning
// reduces, factors 2, 3 and 4, sizes whose rows do not split evenly into bands and whose last
// rows or columns fall outside the blocks (left out by a rebin), and values at the type's limits.

#include "ImageTestUtil.h"

#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace hximagetest;

namespace {

CILImage picture(HXSDataTypes type, long w, long h)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, w, h));
    const std::size_t n = static_cast<std::size_t>(w * h);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = i % 11 == 0 ? 65535.0 : static_cast<double>((i * 2654435761u) % 65536);
        if (type == HXS_DT_UINT16) {
            static_cast<uint16_t*>(img.get_data())[i] = static_cast<uint16_t>(v);
        } else if (type == HXS_DT_UINT8) {
            static_cast<uint8_t*>(img.get_data())[i] = static_cast<uint8_t>(static_cast<long>(v) % 256);
        } else {
            float x = static_cast<float>(v) * 0.37f - 9000.0f;
            if (i % 101 == 7)
                x = std::numeric_limits<float>::quiet_NaN();
            static_cast<float*>(img.get_data())[i] = x;
        }
    }
    img.RefreshImageStats();
    return img;
}

} // namespace

TEST(BandedBinning, LargeImages_BlockSumsAndMeans_SameBytesOnOneThreadAndOnAll)
{
    struct Case {
        long w, h, f;
    };
    // 2048 x 2048 by 2 (the image math's A), 1538 x 1030 by 2, 1203 x 1201 by 3 and 2050 x 1031 by
    // 4 (rows and columns left over for a rebin).
    const Case cases[] = {{2048, 2048, 2}, {1538, 1030, 2}, {1203, 1201, 3}, {2050, 1031, 4}};
    for (const HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_UINT8, HXS_DT_FLOAT}) {
        for (const Case& c : cases) {
            const CILImage source = picture(type, c.w, c.h);
            for (const IL_RESAMPLEMODES mode : {IL_RESAMPLE_SUM, IL_RESAMPLE_AVERAGE}) {
                SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(c.w) + " x " + std::to_string(c.h)
                             + " by " + std::to_string(c.f) + (mode == IL_RESAMPLE_SUM ? ", sum" : ", mean"));
                std::string down[2], rebinned[2];
                for (const int threads : {1, 0}) {
                    ILRuntime::setThreadLimit(threads);
                    CILImage a(source);
                    if (c.w % c.f == 0 && c.h % c.f == 0) {
                        ASSERT_EQ(a.downSample(static_cast<int>(c.w / c.f), static_cast<int>(c.h / c.f), mode), 0);
                        down[threads ? 0 : 1] = bytesOf(a);
                    }
                    CILImage out;
                    const int status = mode == IL_RESAMPLE_SUM ? source.changeBinning(static_cast<int>(c.f), out)
                                                               : source.changeBinningAvg(static_cast<int>(c.f), out);
                    ASSERT_EQ(status, 0);
                    EXPECT_EQ(out.getWidth(), c.w / c.f);
                    EXPECT_EQ(out.getHeight(), c.h / c.f);
                    rebinned[threads ? 0 : 1] = bytesOf(out);
                }
                ILRuntime::setThreadLimit(0);
                EXPECT_TRUE(down[0] == down[1]);
                EXPECT_TRUE(rebinned[0] == rebinned[1]);
            }
        }
    }
}

TEST(BandedBinning, SumOf16BitBlocks_IsTheExactTotalOfEveryBlock)
{
    // The first and last output rows of every band against the sums taken here.
    const long w = 2048, h = 2046;
    const CILImage source = picture(HXS_DT_UINT16, w, h);
    CILImage a(source);
    ASSERT_EQ(a.downSample(static_cast<int>(w / 2), static_cast<int>(h / 2), IL_RESAMPLE_SUM), 0);
    ASSERT_EQ(a.getDataType(), HXS_DT_FLOAT);
    const auto* s = static_cast<const uint16_t*>(source.get_data());
    const auto* d = static_cast<const float*>(a.get_data());
    std::size_t wrong = 0;
    for (long y = 0; y < h / 2; ++y)
        for (long x = 0; x < w / 2; ++x) {
            const std::size_t i = static_cast<std::size_t>(2 * y * w + 2 * x);
            const double sum = double(s[i]) + s[i + 1] + s[i + static_cast<std::size_t>(w)] + s[i + static_cast<std::size_t>(w) + 1];
            wrong += d[static_cast<std::size_t>(y * (w / 2) + x)] != static_cast<float>(sum) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0u);
}
