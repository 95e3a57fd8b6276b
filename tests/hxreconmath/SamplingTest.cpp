// The sampling generator: seeded uniform numbers, weighted sampling and the shuffle.

#include "hxreconmath/sampling/Sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

// Checks the seeded uniform generator, weighted sampling with and without replacement, and the
// shuffle. rand and a weightedSampling call with seed -1 draw from one process-wide generator,
// which setSeed restarts; the shuffle is not restarted by it. Since that generator is shared, a
// test that compares its draws calls setSeed directly before each of them.
TEST(SamplingRand, SameSeed_RepeatsNumbersInUnitInterval)
{
    VTNT::setSeed(1);
    const std::vector<double> first = VTNT::rand(500);
    VTNT::setSeed(1);
    const std::vector<double> second = VTNT::rand(500);
    ASSERT_EQ(first.size(), 500u);
    EXPECT_EQ(first, second);
    for (const double u : first) {
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    VTNT::setSeed(2);
    EXPECT_NE(VTNT::rand(500), first);
    EXPECT_TRUE(VTNT::rand(0).empty());
    EXPECT_TRUE(VTNT::rand(-3).empty());
}

TEST(SamplingWeighted, WithoutReplacement_DistinctPositionsPreferringLargeWeights)
{
    // Ten heavy positions among 200 light ones: drawing 10 picks nearly only heavy ones.
    std::vector<double> weights(210, 1e-4);
    // The heavy positions are 0, 21, ... 189. The 200 light ones weigh only 200 · 1e-4 = 0.02
    // together, against 10 for the heavy ones.
    for (int i = 0; i < 10; ++i)
        weights[size_t(i * 21)] = 1.0;
    VTNT::setSeed(1);
    long seed = -1;
    const std::vector<long> positions = VTNT::weightedSampling(weights, 10, true, seed);
    // The seed is passed as a variable, and -1 has to come back unchanged so that a caller can use
    // it again.
    EXPECT_EQ(seed, -1);
    ASSERT_EQ(positions.size(), 10u);
    const std::set<long> distinct(positions.begin(), positions.end());
    EXPECT_EQ(distinct.size(), 10u);
    int heavy = 0;
    for (const long p : positions) {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, 210);
        heavy += weights[size_t(p)] == 1.0 ? 1 : 0;
    }
    // One light pick is tolerated: with a single heavy position left, the light ones still hold
    // about 0.02 / 1.02, or 2 %, of the weight.
    EXPECT_GE(heavy, 9);
}

TEST(SamplingWeighted, CountBeyondWeights_EveryPositionOnceZeroWeightsLast)
{
    const std::vector<double> weights = {0.0, 2.0, -1.0, 1.0};
    long seed = -1;
    const std::vector<long> positions = VTNT::weightedSampling(weights, 10, true, seed);
    ASSERT_EQ(positions.size(), 4u);
    // Compared as a set, because either of the weights 2 and 1 may be drawn first. Positions 0 and
    // 2 follow in index order, the negative weight being treated like a zero one.
    EXPECT_EQ(std::set<long>(positions.begin(), positions.begin() + 2), (std::set<long>{1, 3}));
    EXPECT_EQ(positions[2], 0);
    EXPECT_EQ(positions[3], 2);
    EXPECT_TRUE(VTNT::weightedSampling({}, 3, true, seed).empty());
    EXPECT_TRUE(VTNT::weightedSampling(weights, 0, true, seed).empty());
}

TEST(SamplingWeighted, SeedProcessGenerator_RepeatsAfterSetSeed)
{
    const std::vector<double> weights(100, 1.0);
    long seed = -1;
    VTNT::setSeed(1);
    const std::vector<long> first = VTNT::weightedSampling(weights, 20, true, seed);
    VTNT::setSeed(1);
    EXPECT_EQ(VTNT::weightedSampling(weights, 20, true, seed), first);
    long own = 7;
    // With a seed of its own the call repeats without setSeed in between, so two calls with 7 must
    // agree.
    const std::vector<long> a = VTNT::weightedSampling(weights, 20, true, own);
    const std::vector<long> b = VTNT::weightedSampling(weights, 20, true, own);
    EXPECT_EQ(a, b);
}

TEST(SamplingWeighted, WithReplacement_FollowsWeightsAndSkipsZero)
{
    const std::vector<double> weights = {0.0, 3.0, 0.0, 1.0};
    long seed = 3;
    const std::vector<long> positions = VTNT::weightedSampling(weights, 4000, false, seed);
    ASSERT_EQ(positions.size(), 4000u);
    const long ones = std::count(positions.begin(), positions.end(), 1L);
    const long threes = std::count(positions.begin(), positions.end(), 3L);
    EXPECT_EQ(ones + threes, 4000);
    // Position 1 holds 3 of the total weight 4, hence 0.75. The standard deviation over 4000 draws
    // is about 0.007, so 0.03 leaves more than four of them.
    EXPECT_NEAR(double(ones) / 4000.0, 0.75, 0.03);
    EXPECT_TRUE(VTNT::weightedSampling({0.0, 0.0}, 3, false, seed).empty());
}

TEST(SamplingShuffle, Shuffle_KeepsPositionsAndIsNotReseeded)
{
    std::vector<long> positions(50);
    for (long i = 0; i < 50; ++i)
        positions[size_t(i)] = i;
    VTNT::setSeed(1);
    std::vector<long> a = positions;
    VTNT::shuffle(a);
    VTNT::setSeed(1);
    std::vector<long> b = positions;
    VTNT::shuffle(b);
    EXPECT_NE(a, b); // setSeed does not restart the shuffle
    // Sorting brings back 0 to 49 only if the shuffle neither lost nor repeated a position.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, positions);
}

TEST(SamplingRand, ConcurrentDraws_EachCallGetsWholeNumbers)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<double>> results(4);
    // Each thread writes its own element of a vector sized beforehand, so the generator is the
    // only state they share.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&results, t] {
            for (int i = 0; i < 50; ++i)
                results[size_t(t)] = VTNT::rand(100);
        });
    // The results may be read only after the joins.
    for (auto& thread : threads)
        thread.join();
    for (const auto& r : results) {
        ASSERT_EQ(r.size(), 100u);
        for (const double u : r)
            EXPECT_TRUE(u >= 0.0 && u < 1.0);
    }
}
