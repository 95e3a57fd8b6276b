// Threshold masks of large float images, which are written past the caches: every byte against the
// comparison itself, into a new target and into a reused one, with bands that start anywhere within
// a vector (odd sizes), with the wide units allowed and forbidden, NaN, infinities and signed zeros;
// and the masks of 16-bit images at the levels next to the ends of their range.

#include "ImageTestUtil.h"

#include "hximage/ILRuntime.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace hximagetest;

TEST(StreamedMask, LargeFloatThreshold_EveryByteIsTheComparison)
{
    struct Size {
        long w, h;
    };
    const Size sizes[] = {{1024, 1024}, {1031, 1029}, {2047, 1023}};
    const float levels[] = {1000.0f, -0.0f, std::numeric_limits<float>::infinity()};
    for (const Size& size : sizes) {
        CILImage img;
        ASSERT_TRUE(img.InitWithType(HXS_DT_FLOAT, size.w, size.h));
        auto* p = static_cast<float*>(img.get_data());
        const std::size_t n = static_cast<std::size_t>(size.w * size.h);
        for (std::size_t i = 0; i < n; ++i) {
            p[i] = i % 17 == 3   ? std::numeric_limits<float>::quiet_NaN()
                   : i % 29 == 1 ? std::numeric_limits<float>::infinity()
                   : i % 31 == 2 ? -std::numeric_limits<float>::infinity()
                   : i % 7 == 0  ? (i % 2 ? -0.0f : 0.0f)
                                 : static_cast<float>((i * 7919) % 4001) - 2000.0f + 0.5f;
        }
        img.RefreshImageStats();
        for (const bool wide : {true, false}) {
            ILRuntime::setWideVectorsAllowed(wide);
            CILImage target; // reused for every level: the second and third masks overwrite the first
            for (const float level : levels) {
                SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", level "
                             + std::to_string(level) + (wide ? ", wide" : ", plain"));
                ASSERT_TRUE(img.Threshold(level, target));
                ASSERT_EQ(target.getDataType(), HXS_DT_UINT8);
                ASSERT_EQ(target.getWidth(), size.w);
                ASSERT_EQ(target.getHeight(), size.h);
                const auto* m = static_cast<const uint8_t*>(target.get_data());
                std::size_t wrong = 0, first = n;
                std::size_t above = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const uint8_t expected = p[i] > level ? 1 : 0;
                    above += expected;
                    if (m[i] != expected && wrong++ == 0)
                        first = i;
                }
                EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;
                // The mask's own statistics follow its new bytes.
                EXPECT_EQ(target.Max(), above > 0 ? 1.0 : 0.0);
                EXPECT_DOUBLE_EQ(target.Mean(), static_cast<double>(above) / static_cast<double>(n));
            }
        }
        ILRuntime::setWideVectorsAllowed(true);
    }
}

TEST(StreamedMask, LargeU16Threshold_EveryByteIsTheComparison)
{
    struct Size {
        long w, h;
    };
    const Size sizes[] = {{1024, 1024}, {1031, 1029}, {33, 7}};
    // Levels between whole numbers, on them, at both ends of the range and beyond it.
    const float levels[] = {2000.0f, 2000.5f, 0.0f, 0.5f, 65533.5f, 65534.0f, -1.0f, 65535.0f};
    for (const Size& size : sizes) {
        CILImage img;
        ASSERT_TRUE(img.InitWithType(HXS_DT_UINT16, size.w, size.h));
        auto* p = static_cast<uint16_t*>(img.get_data());
        const std::size_t n = static_cast<std::size_t>(size.w * size.h);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = i % 13 == 0 ? 65535 : i % 11 == 0 ? 0 : i % 5 == 0 ? 65534 : static_cast<uint16_t>((i * 7919) % 4001);
        img.RefreshImageStats();
        for (const bool wide : {true, false}) {
            ILRuntime::setWideVectorsAllowed(wide);
            CILImage target;
            for (const float level : levels) {
                SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", level "
                             + std::to_string(level) + (wide ? ", wide" : ", plain"));
                ASSERT_TRUE(img.Threshold(level, target));
                const auto* m = static_cast<const uint8_t*>(target.get_data());
                std::size_t wrong = 0, first = n;
                for (std::size_t i = 0; i < n; ++i) {
                    const uint8_t expected = static_cast<float>(p[i]) > level ? 1 : 0;
                    if (m[i] != expected && wrong++ == 0)
                        first = i;
                }
                EXPECT_EQ(wrong, 0u) << "first wrong byte at " << first;
            }
        }
        ILRuntime::setWideVectorsAllowed(true);
    }
}
