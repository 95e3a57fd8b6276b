// The row-action rules of the fluorescence ART core: the access order over the images, its
// restriction to the kept rows, the plain, weighted and inequality sweeps, and the floor.

#include "core/QTOMARTRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

VTNT::Matrix<float> matrix(int m, int n, std::initializer_list<float> values)
{
    VTNT::Matrix<float> A(m, n, 0.0f);
    auto it = values.begin();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            A[i][j] = *it++;
    return A;
}

VTNT::Vector<float> vec(std::initializer_list<float> values)
{
    VTNT::Vector<float> v(int(values.size()), 0.0f);
    int i = 0;
    for (float f : values)
        v[i++] = f;
    return v;
}

VTNT::Vector<long> order(std::initializer_list<long> values)
{
    VTNT::Vector<long> v(int(values.size()), 0L);
    int i = 0;
    for (long f : values)
        v[i++] = f;
    return v;
}

} // namespace

TEST(QTOMArtOrder, AccessOrder_InterleavedInFarthestPointOrder)
{
    // Three images of two rows; centres at x 0, 10, 3: farthest-point order 0, 1, 2.
    const VTNT::Vector<long> o = qtomArtAccessOrder({2, 2, 2}, {{0, 0, 0}, {10, 0, 0}, {3, 0, 0}});
    ASSERT_EQ(o.dim(), 6);
    const long expected[6] = {0, 2, 4, 1, 3, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(o[i], expected[i]);
    // An image with fewer rows ends each later pass where it stands.
    const VTNT::Vector<long> u = qtomArtAccessOrder({2, 1}, {{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(u[0], 0);
    EXPECT_EQ(u[1], 2);
    EXPECT_EQ(u[2], 1);
}

TEST(QTOMArtOrder, RestrictOrder_KeptRowsRenumberedByRank)
{
    // Rows 1 and 4 were dropped: kept 0, 2, 3, 5 have ranks 0 … 3.
    const VTNT::Vector<long> r = qtomArtRestrictOrder(order({5, 1, 3, 0, 4, 2}), order({0, 2, 3, 5}));
    ASSERT_EQ(r.dim(), 4);
    const long expected[4] = {3, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[i], expected[i]);
    // Rows the order misses are still visited.
    const VTNT::Vector<long> s = qtomArtRestrictOrder(order({2}), order({0, 2, 3}));
    ASSERT_EQ(s.dim(), 3);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 2);
}

TEST(QTOMArtSweeps, NoSweep_StartSolutionAndFloor)
{
    VTNT::Matrix<float> G = matrix(2, 3, {1, 2, 0, 0, 1, 1});
    const VTNT::Vector<float> b = vec({5, 2}), t = vec({1, 0.4f});
    QTOMArtParameters p;
    p.totalIterations = 0;
    bool bStopped = false;
    int nSweeps = 0;
    VTNT::Vector<float> x = qtomArtSweeps(G, b, t, order({0, 1}), p, [&](int, float, float, float, const VTNT::Vector<float>&) { ++nSweeps; },
                                          nullptr, bStopped);
    ASSERT_EQ(x.dim(), 3);
    EXPECT_EQ(nSweeps, 0);
    // G_0 · b_0 / r_0 = (1, 2, 0) · 5 / 5.
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(x[1], 2.0f);
    EXPECT_EQ(x[2], 0.0f);
    qtomArtFloor(x);
    EXPECT_FLOAT_EQ(x[2], float(2.0 * 1e-10));
    VTNT::Vector<float> zero(3, 0.0f);
    qtomArtFloor(zero);
    EXPECT_EQ(zero[1], 0.0f);
}

TEST(QTOMArtSweeps, PlainAndWeightedSweeps_ConvergeToTheNonNegativeSolution)
{
    // x = (1, 2, 3): four consistent rows.
    VTNT::Matrix<float> G = matrix(4, 3, {1, 0, 1, 0, 1, 1, 1, 1, 0, 2, 1, 1});
    const VTNT::Vector<float> b = vec({4, 5, 3, 7}), t = vec({1, 1, 1, 1});
    for (int plain : {100, 5}) {
        QTOMArtParameters p;
        p.totalIterations = 100;
        p.plainIterations = plain;
        bool bStopped = false;
        float lastChi2 = -1.0f;
        VTNT::Vector<float> x = qtomArtSweeps(G, b, t, order({0, 1, 2, 3}), p,
                                              [&](int, float c, float, float, const VTNT::Vector<float>&) { lastChi2 = c; },
                                              nullptr, bStopped);
        ASSERT_EQ(x.dim(), 3);
        EXPECT_NEAR(x[0], 1.0f, 2e-2f) << plain;
        EXPECT_NEAR(x[1], 2.0f, 2e-2f) << plain;
        EXPECT_NEAR(x[2], 3.0f, 2e-2f) << plain;
        EXPECT_GE(lastChi2, 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(x[k], 0.0f);
    }
    // Weighted steps only: each step scales x by its own elements, so an element the start
    // solution left at 0 stays 0, while the others still fit the rows they reach.
    QTOMArtParameters p;
    p.totalIterations = 50;
    p.plainIterations = 0;
    bool bStopped = false;
    VTNT::Vector<float> x = qtomArtSweeps(G, b, t, order({0, 1, 2, 3}), p, nullptr, nullptr, bStopped);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_GT(x[0], 0.0f);
    EXPECT_GT(x[2], 0.0f);
}

TEST(QTOMArtSweeps, NegativeStepReflected_InequalityRowsAndStop)
{
    // One plain step from the start (1, 0) on row (1, 1) with b 0.2: x = (0.6, −0.4) → (0.6, 0.4).
    VTNT::Matrix<float> G = matrix(2, 2, {1, 0, 1, 1});
    const VTNT::Vector<float> b = vec({1, 0.2f}), t = vec({1, 1});
    QTOMArtParameters p;
    p.totalIterations = 1;
    p.plainIterations = 1;
    bool bStopped = false;
    VTNT::Vector<float> x = qtomArtSweeps(G, b, t, order({0, 1}), p, nullptr, nullptr, bStopped);
    // Row 0 resets x0 to 1 first: (1, 0) stays; row 1: p = 1, step −0.4 each → (0.6, −0.4).
    EXPECT_FLOAT_EQ(x[0], 0.6f);
    EXPECT_FLOAT_EQ(x[1], 0.4f);

    // Inequality rows: with the threshold at 100 % only rows of relative intensity 1 take plain
    // steps; a row at exactly the threshold is an equality row there.
    const VTNT::Vector<float> tLow = vec({1, 0.5f});
    p.useInequality = true;
    p.equalityThreshold = 50.0f;
    VTNT::Vector<float> eq = qtomArtSweeps(G, b, tLow, order({0, 1}), p, nullptr, nullptr, bStopped);
    EXPECT_FLOAT_EQ(eq[1], 0.4f);     // t = θ: the plain step was taken
    p.equalityThreshold = 60.0f;
    VTNT::Vector<float> out = qtomArtSweeps(G, b, tLow, order({0, 1}), p, nullptr, nullptr, bStopped);
    EXPECT_FLOAT_EQ(out[1], 0.0f);    // t < θ: left out
    // In the weighted sweeps a row at the threshold is an inequality row: inside its bounds it is
    // left alone.
    VTNT::Matrix<float> H = matrix(2, 2, {1, 0, 1, 1});
    const VTNT::Vector<float> c = vec({1, 5}), tHalf = vec({1, 0.5f});
    QTOMArtParameters q;
    q.useInequality = true;
    q.equalityThreshold = 50.0f;
    q.totalIterations = 1;
    q.plainIterations = 0;
    VTNT::Vector<float> in = qtomArtSweeps(H, c, tHalf, order({0, 1}), q, nullptr, nullptr, bStopped);
    EXPECT_FLOAT_EQ(in[0], 1.0f);
    EXPECT_FLOAT_EQ(in[1], 0.0f);

    std::atomic<bool> stop{true};
    p.totalIterations = 10;
    qtomArtSweeps(G, b, t, order({0, 1}), p, nullptr, &stop, bStopped);
    EXPECT_TRUE(bStopped);
    VTNT::Matrix<float> empty;
    EXPECT_EQ(qtomArtSweeps(empty, b, t, order({0}), p, nullptr, nullptr, bStopped).dim(), 0);
}
