// Local correlation of two solution volumes and the running mean of correlation volumes.

#include "hxreconmath/volcorr/VolumeCorrelation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small volumes from index formulas and checks correlateVolumes, which correlates two
// volumes in a window around each voxel, and dotCorrVolumes, which averages them. A volume is
// created as (n1, n2, n3) but indexed [k][i][j], the third dimension first; the helper and the
// test loops keep to that order, and swapping indexes would run past a dimension where the sizes
// differ.
VTNT::Volume<float> filled(int n1, int n2, int n3, float (*f)(int, int, int))
{
    VTNT::Volume<float> v(n1, n2, n3);
    for (int k = 0; k < n3; ++k)
        for (int i = 0; i < n1; ++i)
            for (int j = 0; j < n2; ++j)
                v[k][i][j] = f(i, j, k);
    return v;
}

} // namespace

TEST(VolumeCorrelation, CorrelateVolumes_SameScaledOrNegated_OneOrMinusOneEverywhere)
{
    auto a = filled(4, 5, 3, [](int i, int j, int k) { return float(i * i + 3 * j - k + 0.5 * i * k); });
    // Correlation removes the mean and the scale, so the factor 2 and the offset 7 must leave no
    // trace.
    auto b = filled(4, 5, 3, [](int i, int j, int k) { return 2.0f * float(i * i + 3 * j - k + 0.5 * i * k) + 7.0f; });
    auto c = filled(4, 5, 3, [](int i, int j, int k) { return -float(i * i + 3 * j - k + 0.5 * i * k); });
    VTNT::Volume<float> ab = VTNT::correlateVolumes(a, b);
    VTNT::Volume<float> ac = VTNT::correlateVolumes(a, c);
    ASSERT_EQ(ab.dim1(), 4);
    ASSERT_EQ(ab.dim2(), 5);
    ASSERT_EQ(ab.dim3(), 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j) {
                EXPECT_NEAR(ab[k][i][j], 1.0f, 1e-5f);
                EXPECT_NEAR(ac[k][i][j], -1.0f, 1e-5f);
            }
}

TEST(VolumeCorrelation, CorrelateVolumes_ConstantWindow_Zero)
{
    // a is constant around the corner voxel's neighbourhood only where both halves are flat.
    auto a = filled(3, 3, 3, [](int, int, int) { return 5.0f; });
    // A constant window has no variance, which would make the quotient 0 / 0. The result has to be
    // exactly 0; a NaN would fail the comparison below.
    auto b = filled(3, 3, 3, [](int i, int j, int k) { return float(i + j + k); });
    VTNT::Volume<float> r = VTNT::correlateVolumes(a, b);
    ASSERT_EQ(r.dim3(), 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(r[k][i][j], 0.0f);
}

TEST(VolumeCorrelation, CorrelateVolumes_WindowIsTheNeighbourhoodClippedAtFaces)
{
    // One voxel differs: the correlation drops only in the windows that contain it.
    auto a = filled(5, 5, 5, [](int i, int j, int k) { return float(i + 2 * j + 3 * k); });
    auto b = filled(5, 5, 5, [](int i, int j, int k) { return float(i + 2 * j + 3 * k) + ((i == 0 && j == 0 && k == 0) ? 20.0f : 0.0f); });
    VTNT::Volume<float> r = VTNT::correlateVolumes(a, b);
    // The window reaches one voxel each way, so those around [0][0][0] and [1][1][1] hold the
    // changed corner.
    EXPECT_LT(r[0][0][0], 0.99f);
    EXPECT_LT(r[1][1][1], 0.99f);
    // This window spans indexes 1 to 3 and misses the corner. The next one lies on two faces, but
    // its j runs from 1 to 3, so it misses it too.
    EXPECT_NEAR(r[2][2][2], 1.0f, 1e-5f);
    EXPECT_NEAR(r[0][0][2], 1.0f, 1e-5f);
}

TEST(VolumeCorrelation, UnequalDimensions_EmptyVolume)
{
    VTNT::Volume<float> a(3, 3, 3), b(3, 3, 4), e;
    EXPECT_EQ(VTNT::correlateVolumes(a, b).dim3(), 0);
    EXPECT_EQ(VTNT::dotCorrVolumes(a, b, 0.8f).dim3(), 0);
    // Equal dimensions do not help when there are no voxels: the result is empty as well.
    EXPECT_EQ(VTNT::correlateVolumes(e, e).dim3(), 0);
}

TEST(VolumeCorrelation, DotCorrVolumes_RunningMeanOfTheTwo)
{
    auto a = filled(2, 3, 2, [](int i, int j, int k) { return 0.2f * float(i + j + k); });
    auto b = filled(2, 3, 2, [](int i, int j, int k) { return -0.1f * float(i * j) + 0.5f * float(k); });
    // The expected mean weighs both inputs by one half. At [1][1][2], a is 0.2 · 4 = 0.8 and b is
    // -0.2 + 0.5 = 0.3, giving 0.55.
    VTNT::Volume<float> m = VTNT::dotCorrVolumes(a, b, 0.8f);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_FLOAT_EQ(m[k][i][j], 0.5f * (a[k][i][j] + b[k][i][j]));
    // The inputs stay as they were.
    EXPECT_FLOAT_EQ(a[1][1][2], 0.8f);
}
