// Surface sampling rules: candidates, stride, weighted and geometric selection and the filling of
// each image's sample list.

#include "tomosolver/TomoSampling.h"

#include "hxreconmath/sampling/Sampling.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Vertex i sits at x = i on the x axis, so the distance between two vertices is the difference of
// their indices.
IA3D::mesh lineMesh(int n)
{
    IA3D::mesh mesh;
    for (int i = 0; i < n; ++i)
        mesh.points.emplace_back(double(i), 0.0, 0.0);
    return mesh;
}

} // namespace

TEST(TomoSampling, Candidates_PositivePointsInOrder)
{
    const std::vector<float> density = {0.0f, 2.0f, -1.0f, 5.0f, 1.0f};
    // The second argument limits the scan to the first 4 densities, so vertex 4 is left out
    // although its density is positive. Zero and negative densities are dropped as well.
    const auto c = TomoSolver::candidatesFrom(density, 4);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].vertex, 1);
    EXPECT_EQ(c[1].vertex, 3);
    EXPECT_TRUE(TomoSolver::candidatesFrom(density, 0).empty());
}

TEST(TomoSampling, Stride_TakesEveryFifthOfBrightnessOrder)
{
    // 1000 candidates with distinct densities: 200 samples take ranks 0, 5, 10, …
    std::vector<float> density(1000);
    // 7919 shares no factor with 1000, so the products modulo 1000 hit each remainder once and the
    // densities are 1 to 1000 without ties.
    for (int i = 0; i < 1000; ++i)
        density[size_t(i)] = float(1 + (i * 7919) % 1000);
    auto candidates = TomoSolver::candidatesFrom(density, density.size());
    const auto chosen = TomoSolver::strideSelection(candidates, 200);
    ASSERT_EQ(chosen.size(), 200u);
    // Rank r holds density 1000 - r, and the stride is 1000 / 200 = 5, so sample l has density
    // 1000 - 5 * l.
    for (int l = 0; l < 200; ++l)
        EXPECT_EQ(chosen[size_t(l)].density, float(1000 - 5 * l)) << l;
}

TEST(TomoSampling, WeightedPositions_UniformExactCountInOrderOtherwiseDistinctDraws)
{
    std::vector<TomoSolver::SampleCandidate> candidates;
    for (int i = 0; i < 10; ++i)
        candidates.push_back({i, float(i + 1)});
    // The call sorts the list it is given, so each draw starts from a fresh copy in the original
    // order.
    auto copy = candidates;
    const auto all = TomoSolver::weightedPositions(copy, 10, false);
    EXPECT_EQ(all, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(copy.front().vertex, 9); // sorted brightest first

    // The same seed before both calls makes the random draws repeat; without the second one the
    // comparison below could fail.
    VTNT::setSeed(1);
    copy = candidates;
    const auto first = TomoSolver::weightedPositions(copy, 6, true);
    VTNT::setSeed(1);
    copy = candidates;
    EXPECT_EQ(TomoSolver::weightedPositions(copy, 6, true), first);
    ASSERT_EQ(first.size(), 6u);
    // A set drops duplicates, so a size of 6 proves that no position was drawn twice.
    EXPECT_EQ(std::set<long>(first.begin(), first.end()).size(), 6u);
}

TEST(TomoSampling, Geometric_FarthestPointOrderFromBrightest)
{
    const IA3D::mesh mesh = lineMesh(11);
    std::vector<TomoSolver::SampleCandidate> candidates;
    for (int i = 0; i < 11; ++i)
        candidates.push_back({i, i == 5 ? 10.0f : 1.0f});
    const auto ordered = TomoSolver::geometricOrder(candidates, mesh, 3);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].vertex, 5);
    // Both ends lie 5 away from vertex 5, so either may come second. The other end keeps its
    // distance of 5 and comes third, hence the comparison without order.
    EXPECT_EQ(std::set<int>({ordered[1].vertex, ordered[2].vertex}), (std::set<int>{0, 10}));

    // Thinning: 2n < C replaces the candidates by 2n draws before ordering.
    std::vector<TomoSolver::SampleCandidate> many;
    const IA3D::mesh big = lineMesh(100);
    for (int i = 0; i < 100; ++i)
        many.push_back({i, float(100 - i)});
    VTNT::setSeed(1);
    const auto chosen = TomoSolver::geometricSelection(many, big, 10);
    // 2 * 10 = 20 is less than 100, so the caller's own list shrinks to 20 entries.
    EXPECT_EQ(many.size(), 20u);
    EXPECT_EQ(chosen.size(), 10u);
}

TEST(TomoSampling, Fill_RepeatsChosenAndRotates)
{
    std::vector<float> density(400, 0.0f);
    std::vector<TomoSolver::SampleCandidate> chosen;
    for (int k = 0; k < 200; ++k) {
        density[size_t(k)] = float(k + 1);
        chosen.push_back({k, float(k + 1)});
    }
    // Rotation of 100 places: entry 0 holds the 101st chosen vertex.
    const auto rotated = TomoSolver::fillSamples(chosen, 200, density, 100, 200.0);
    ASSERT_EQ(rotated.size(), 200u);
    EXPECT_EQ(rotated[0].m_nVertexIndex, 100);
    // Entry i holds chosen vertex (i + 100) % 200, so entry 100 wraps round to the first one.
    EXPECT_EQ(rotated[100].m_nVertexIndex, 0);
    EXPECT_DOUBLE_EQ(rotated[100].m_dPhotonDensity, 1.0);
    // The last argument of the call is the divisor: density 1 over 200. It equals the largest
    // density, which keeps the ratios at or below 1.
    EXPECT_DOUBLE_EQ(rotated[100].m_dNormalizedDensity, 1.0 / 200.0);
    for (const auto& s : rotated) {
        EXPECT_GT(s.m_dNormalizedDensity, 0.0);
        EXPECT_LE(s.m_dNormalizedDensity, 1.0);
    }
    // 150 chosen filled to 200 entries repeat in order.
    chosen.resize(150);
    const auto repeated = TomoSolver::fillSamples(chosen, 200, density, 0, 0.0);
    ASSERT_EQ(repeated.size(), 200u);
    EXPECT_EQ(repeated[150].m_nVertexIndex, 0);
    // Entry 199 is the 50th after the wrap at 150, which gives vertex 49.
    EXPECT_EQ(repeated[199].m_nVertexIndex, 49);
    // A divisor of 0.0 yields a normalized density of 0 and no infinity.
    EXPECT_EQ(repeated[0].m_dNormalizedDensity, 0.0);

    EXPECT_EQ(TomoSolver::sampleCount({150, 200}, 0, false), 150);
    EXPECT_EQ(TomoSolver::sampleCount({150, 200}, 0, true), 200);
    EXPECT_EQ(TomoSolver::sampleCount({150, 200}, 5, true), 0);
}
