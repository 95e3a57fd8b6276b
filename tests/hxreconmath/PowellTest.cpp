// Direction-set minimisation in several dimensions.

#include "hxreconmath/nr/Powell.h"

#include <gtest/gtest.h>

#include <cmath>

// Runs NR::powell on small functions with known minima and checks the point reached, the value
// there and the parameters that must not move. The point passed in is the start and holds the
// minimum afterwards, and fret receives the value. A parameter with a zero direction, or one the
// function ignores, has to keep its start exactly.
TEST(Powell, Minimise_CoupledValleyAndRosenbrock_ReachTheirMinima)
{
    // A tilted quadratic valley whose axes are not the start directions.
    NRVec<double> p(0.0, 2);
    NRMat<double> xi(0.0, 2, 2);
    xi[0][0] = xi[1][1] = 1.0;
    int iter = 0;
    double fret = 0.0;
    // At the start (0, 0), u = -3 and w = 1 give 5·4 + 0.5·16 + 2 = 30; both squares vanish only
    // at (3, -1), leaving 2.
    auto valley = [](const NRVec<double>& v) {
        const double u = v[0] - 3.0, w = v[1] + 1.0;
        return 5.0 * (u + w) * (u + w) + 0.5 * (u - w) * (u - w) + 2.0;
    };
    NR::powell(p, xi, 1e-10, iter, fret, valley);
    EXPECT_NEAR(p[0], 3.0, 1e-4);
    EXPECT_NEAR(p[1], -1.0, 1e-4);
    EXPECT_NEAR(fret, 2.0, 1e-8);
    EXPECT_DOUBLE_EQ(fret, valley(p)); // the value reported is the value at the point returned

    NRVec<double> r(0.0, 2);
    r[0] = -1.2;
    r[1] = 1.0;
    NRMat<double> xr(0.0, 2, 2);
    xr[0][0] = xr[1][1] = 1.0;
    NR::powell(r, xr, 1e-12, iter, fret, [](const NRVec<double>& v) {
        return 100.0 * std::pow(v[1] - v[0] * v[0], 2) + std::pow(1.0 - v[0], 2);
    });
    EXPECT_NEAR(r[0], 1.0, 1e-3);
    // On the valley floor v[1] = v[0]², so near 1 an error in r[0] appears about doubled here.
    EXPECT_NEAR(r[1], 1.0, 2e-3);
}

TEST(Powell, ZeroOrFlatDirection_ParameterStaysWhereItStarted)
{
    NRVec<double> p(0.0, 3);
    p[1] = 7.5;
    NRMat<double> xi(0.0, 3, 3);
    // Row and column 1 stay zero, so nothing moves p[1], although its squared term would pull it
    // towards 0.
    xi[0][0] = xi[2][2] = 0.75;
    int iter = 0;
    double fret = 0.0;
    NR::powell(p, xi, 0.01, iter, fret, [](const NRVec<double>& v) {
        return (v[0] - 1) * (v[0] - 1) + v[1] * v[1] + (v[2] + 2) * (v[2] + 2);
    });
    EXPECT_NEAR(p[0], 1.0, 1e-3);
    EXPECT_EQ(p[1], 7.5);
    EXPECT_NEAR(p[2], -2.0, 1e-3);
}

TEST(Powell, ParameterTheFunctionIgnores_StaysAtItsStart)
{
    NRVec<double> p(0.0, 3);
    NRMat<double> xi(0.0, 3, 3);
    xi[0][0] = xi[1][1] = xi[2][2] = 1.0;
    int iter = 0;
    double fret = 0.0;
    NR::powell(p, xi, 0.01, iter, fret, [](const NRVec<double>& v) { return (v[1] - 0.3) * (v[1] - 0.3); });
    EXPECT_EQ(p[0], 0.0);
    EXPECT_NEAR(p[1], 0.3, 1e-3);
    EXPECT_EQ(p[2], 0.0);
}
