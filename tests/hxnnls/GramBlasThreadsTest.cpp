// The normal-equations routine gives the same bits at any thread count and whatever other threads
// do meanwhile: OpenBLAS stays at one thread per call for the whole process, and the products
// shared out over threads are cut into tiles that depend on the sizes alone.

#include "ReferenceNnls.h"

#include "hxnnls/dense/GramNnls.h"
#include "hxreconmath/blas/BlasThreads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A damped system of rows + n rows whose solution keeps most of its n coefficients positive, so
// that the block exchanges (Cholesky factorisations of the positive block) run after the
// one-column steps; column-major.
struct System {
    int m = 0, n = 0;
    std::vector<double> a, b;
};

System manyPositive(int rows, int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    System s;
    s.n = n;
    s.m = rows + n;
    s.a.assign(static_cast<std::size_t>(s.m) * n, 0.0);
    s.b.assign(static_cast<std::size_t>(s.m), 0.0);
    std::vector<double> xTrue(static_cast<std::size_t>(n));
    for (double& v : xTrue)
        v = u(gen) < 0.15 ? 0.0 : 0.5 + u(gen);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < rows; ++i)
            s.a[static_cast<std::size_t>(i + j * s.m)] = static_cast<float>(u(gen));
        s.a[static_cast<std::size_t>(rows + j + j * s.m)] = 1e-3;
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < n; ++j)
            s.b[static_cast<std::size_t>(i)] += s.a[static_cast<std::size_t>(i + j * s.m)] * xTrue[static_cast<std::size_t>(j)];
        s.b[static_cast<std::size_t>(i)] *= 1.0 + 0.002 * (u(gen) - 0.5);
    }
    return s;
}

struct Answer {
    bool resolved = false;
    std::vector<double> x;
    double rnorm = 0.0;
    GramNnlsSteps steps;
};

Answer gram(const System& s, int threads = 0)
{
    Answer r;
    r.x.assign(static_cast<std::size_t>(s.n), -1.0);
    r.resolved = gramNnls(s.a.data(), s.m, s.n, s.b.data(), r.x.data(), &r.rnorm, s.n / 4, &r.steps, 0, threads);
    return r;
}

bool sameBits(const Answer& a, const Answer& b)
{
    return a.x.size() == b.x.size() && std::memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(double)) == 0 &&
           std::memcmp(&a.rnorm, &b.rnorm, sizeof(double)) == 0;
}

std::vector<double> reference(const System& s, double& rnorm)
{
    std::vector<double> a = s.a, b = s.b, x(static_cast<std::size_t>(s.n)), w(static_cast<std::size_t>(s.n)),
                        zz(static_cast<std::size_t>(s.m));
    std::vector<int> index(static_cast<std::size_t>(s.n) + 1);
    int mode = 0;
    referenceNnls(a.data(), s.m, s.m, s.n, b.data(), x.data(), &rnorm, w.data(), zz.data(), index.data(), &mode);
    EXPECT_EQ(mode, 1);
    return x;
}

double relativeDifference(const std::vector<double>& x, const std::vector<double>& y)
{
    double scale = 0.0, diff = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        scale = std::max(scale, std::fabs(y[j]));
        diff = std::max(diff, std::fabs(x[j] - y[j]));
    }
    return scale > 0.0 ? diff / scale : diff;
}

std::vector<char> positiveSet(const std::vector<double>& x)
{
    std::vector<char> set(x.size());
    for (std::size_t j = 0; j < x.size(); ++j)
        set[j] = x[j] > 0.0;
    return set;
}

} // namespace

TEST(GramBlasThreads, OpenBlasHeldAtOneThreadFromLoadOn)
{
    const std::string variant = hxreconmath::blasThreading();
    if (variant == "not OpenBLAS")
        GTEST_SKIP() << "the BLAS of this build is not OpenBLAS";
    EXPECT_EQ(hxreconmath::blasThreadCount(), 1) << variant;
    EXPECT_NE(variant, "unknown");
    const System s = manyPositive(300, 200, 3);
    ASSERT_TRUE(gram(s).resolved);
    EXPECT_EQ(hxreconmath::blasThreadCount(), 1) << "a solve leaves the count as it was";
}

// OpenBLAS's pthreads build starts a helper thread per further processor when it loads; held at one
// thread per call, the process keeps none of them (they would spin for work no call gives them).
TEST(GramBlasThreads, NoOpenBlasHelperThreadsAfterLoad)
{
    if (std::string(hxreconmath::blasThreading()) != "pthreads")
        GTEST_SKIP() << "not OpenBLAS's pthreads build";
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int processors = CPU_COUNT(&set);
    if (processors < 3)
        GTEST_SKIP() << "too few processors to tell the helpers from other threads";
    int threads = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++threads;
    }
    EXPECT_LT(threads, processors) << "threads of this process, with one OpenBLAS helper per further processor";
}

// A system whose positive set ends near 600 of 717 columns: AᵀA takes 21 tiles and the block
// exchanges factor blocks of 400 columns and more in tiles.
TEST(GramBlasThreads, AnyThreadCount_SameBitsAndTheRightAnswer)
{
    const System s = manyPositive(1000, 717, 17);
    double refRnorm = 0.0;
    const std::vector<double> ref = reference(s, refRnorm);
    const Answer one = gram(s, 1);
    ASSERT_TRUE(one.resolved);
    EXPECT_GT(one.steps.blockSteps, 0);
    EXPECT_GE(std::count_if(one.x.begin(), one.x.end(), [](double v) { return v > 0.0; }), 400);
    EXPECT_EQ(positiveSet(one.x), positiveSet(ref));
    EXPECT_LE(relativeDifference(one.x, ref), 1e-9);
    EXPECT_NEAR(one.rnorm, refRnorm, 1e-9 * refRnorm);
    for (const int threads : {2, 3, 4, 0}) {
        SCOPED_TRACE(threads);
        const Answer other = gram(s, threads);
        ASSERT_TRUE(other.resolved);
        EXPECT_TRUE(sameBits(other, one));
    }
}

// Solves on several threads at once, each sharing its products out (the helpers serve one of them
// at a time; the others run their tiles alone): every answer has the bits of the same solve alone.
TEST(GramBlasThreads, CallsSideBySide_SameBitsAsAlone)
{
    std::vector<System> systems;
    std::vector<Answer> alone;
    for (int k = 0; k < 4; ++k) {
        systems.push_back(manyPositive(300 + 150 * k, 300 + 120 * k, 40u + unsigned(k)));
        alone.push_back(gram(systems.back()));
        ASSERT_TRUE(alone.back().resolved);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<Answer> answers(systems.size());
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < systems.size(); ++k)
            threads.emplace_back([&, k] { answers[k] = gram(systems[k], k % 2 ? 0 : 3); });
        for (std::thread& t : threads)
            t.join();
        for (std::size_t k = 0; k < systems.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(sameBits(answers[k], alone[k]));
        }
    }
}

// The tile runner runs every index once, with any count of tiles and threads, also while other
// callers use it, and a task that calls it again runs its own tiles on its own thread.
TEST(TileRunner, EveryTileOnce_AnyCountOfTilesAndThreads)
{
    for (const int count : {0, 1, 2, 7, 64, 1000}) {
        for (const int threads : {1, 2, 5, 64}) {
            SCOPED_TRACE(std::to_string(count) + " tiles, " + std::to_string(threads) + " threads");
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            hxreconmath::runTiles(count, threads, [&](int k) { runs[static_cast<std::size_t>(k)].fetch_add(1); });
            for (const auto& r : runs)
                EXPECT_EQ(r.load(), 1);
        }
    }
    std::vector<std::thread> callers;
    std::vector<std::vector<int>> seen(4);
    for (std::size_t c = 0; c < seen.size(); ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 50; ++round) {
                std::vector<int> hits(200, 0);
                hxreconmath::runTiles(200, 8, [&](int k) {
                    std::vector<int> inner(3, 0);
                    hxreconmath::runTiles(3, 8, [&](int i) { ++inner[static_cast<std::size_t>(i)]; });
                    hits[static_cast<std::size_t>(k)] = inner[0] + inner[1] + inner[2];
                });
                seen[c].push_back(static_cast<int>(std::count(hits.begin(), hits.end(), 3)));
            }
        });
    for (std::thread& t : callers)
        t.join();
    for (const auto& rounds : seen)
        EXPECT_EQ(std::count(rounds.begin(), rounds.end(), 200), 50);
}
