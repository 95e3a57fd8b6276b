// Fringe analysis: the stop flag ends profilometry and unwrapping, a carrier that is not a number
// is refused, and unwrapping restores whole turns inside the mask from the seed nearest the
// centre.

#include "hxreconmath/fringe/FringeAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

// Checks how ftp and slquality behave when told to stop, when given bad arguments and when given
// good data. Both consult a stop flag registered through a static setter, so the flag is state
// shared by every later call until it is cleared. The unwrapping test wraps a known ramp, unwraps
// it from the seed and compares the result with the ramp up to one constant.
TEST(FringeAnalysis, StopFlag_EndsProfilometryAndUnwrapping)
{
    const int W = 64, H = 64;
    std::vector<double> vecIn(W * H), vecOut(W * H);
    // 0.1 cycles per pixel, a period of 10 pixels, matches the carrier given to ftp.
    for (int i = 0; i < W * H; ++i)
        vecIn[size_t(i)] = std::cos(2 * M_PI * 0.1 * (i % W));
    std::atomic<bool> bStop{true};
    FringeAnalysis::setStopFlag(&bStop);
    int aStatus[2] = {0, 0};
    EXPECT_EQ(ftp(0.1, 1, 1, 1, 0, vecIn.data(), vecOut.data(), 0, 0, 0, 1, W, H, 0, aStatus), FringeAnalysis::kStopped);
    std::vector<unsigned char> vecMask(W * H, 1);
    EXPECT_EQ(slquality(vecIn.data(), W, H, "min_var", vecMask.data(), 9, 1, nullptr), nullptr);
    // Cleared before the remaining calls, which would otherwise stop too, and before bStop goes
    // out of scope.
    FringeAnalysis::setStopFlag(nullptr);
    EXPECT_EQ(ftp(std::nan(""), 1, 1, 1, 0, vecIn.data(), vecOut.data(), 0, 0, 0, 1, W, H, 0, aStatus), 19);
    EXPECT_EQ(ftp(0.1, 1, 1, 1, 0, vecIn.data(), vecOut.data(), 0, 0, 0, 1, W, H, 0, aStatus), 0);
}

TEST(FringeAnalysis, QualityUnwrapping_RestoresARampInsideTheMask)
{
    const int W = 40, H = 30;
    std::vector<double> vecTrue(W * H), vecWrapped(W * H);
    std::vector<unsigned char> vecMask(W * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + x;
            // Neighbours differ by 0.4 across and 0.1 down, far below pi, so a larger jump in the
            // wrapped data can only be a lost turn.
            vecTrue[i] = 0.4 * x + 0.1 * y;
            vecWrapped[i] = std::atan2(std::sin(vecTrue[i]), std::cos(vecTrue[i]));
            vecMask[i] = (x > 2 && x < 37 && y > 2 && y < 27) ? 1 : 0;
        }
    EXPECT_EQ(FringeAnalysis::unwrapSeed(vecMask.data(), W, H), 15 * W + 20);
    double* pOut = slquality(vecWrapped.data(), W, H, "min_var", vecMask.data(), 9, 1, nullptr);
    ASSERT_TRUE(pOut);
    const size_t nSeed = size_t(15) * W + 20;
    // Wrapping discards the absolute number of turns, so the result is aligned with the ramp at
    // the seed, where the ramp is 8 + 1.5 = 9.5.
    const double dShift = vecTrue[nSeed] - pOut[nSeed];
    for (size_t i = 0; i < vecTrue.size(); ++i) {
        if (vecMask[i] == 1)
            EXPECT_NEAR(pOut[i] + dShift, vecTrue[i], 1e-9) << i;
        else
            EXPECT_EQ(pOut[i], 0.0) << i;
    }
    // The caller owns the returned buffer and releases it with free, not delete.
    std::free(pOut);
    EXPECT_EQ(slquality(vecWrapped.data(), W, H, "other", vecMask.data(), 9, 1, nullptr), nullptr);
}
