// A reconstruction's NNLS solve gives the same bits while an unmixing runs beside it: the
// unmixing's products leave OpenBLAS's process-wide thread count alone, and the solve's own
// shared-out products do not depend on the threads it finds free.

#include "numerics/MCR.h"

#include "hxnnls/dense/GramNnls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A damped system (rows + n) × n, column-major, whose solution keeps most coefficients positive,
// so that the block exchanges factor large positive blocks.
struct System {
    int m = 0, n = 0;
    std::vector<double> a, b;
};

System dampedSystem(int rows, int n, unsigned seed)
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
};

Answer solve(const System& s)
{
    Answer r;
    r.x.assign(static_cast<std::size_t>(s.n), -1.0);
    r.resolved = gramNnls(s.a.data(), s.m, s.n, s.b.data(), r.x.data(), &r.rnorm);
    return r;
}

// Pixels × channels of three overlapping Gaussian spectra mixed with non-negative weights.
VTNT::Matrix<double> mixedPixels(long pixels, int channels)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    VTNT::Matrix<double> D(pixels, channels);
    for (long i = 0; i < pixels; ++i)
        for (int j = 0; j < channels; ++j) {
            double v = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double d = (j - (k + 0.5) * channels / 3.0) / (0.18 * channels);
                v += u(gen) * std::exp(-0.5 * d * d);
            }
            D[i][j] = v + 0.01 * u(gen);
        }
    return D;
}

} // namespace

TEST(ConcurrentSolve, NnlsBesideARunningUnmixing_SameBitsAsAlone)
{
    const System s = dampedSystem(1000, 717, 29);
    const Answer alone = solve(s);
    ASSERT_TRUE(alone.resolved);

    std::atomic<bool> stop{false};
    std::atomic<int> unmixings{0};
    std::atomic<bool> ended{false};
    std::thread unmixing([&] {
        const VTNT::Matrix<double> pixels = mixedPixels(3000, 24);
        while (!stop.load()) {
            VTNT::Matrix<double> D = pixels.copy();
            MCR mcr;
            if (!mcr.Initialize(D) || mcr.SetNumberComponents(3) != 0)
                break;
            mcr.maxIterations = 40;
            std::ostringstream os;
            mcr.Run(os);
            unmixings.fetch_add(1);
        }
        ended.store(true);
    });
    // Solves until the unmixing has run all through at least twice while they ran.
    std::vector<Answer> beside;
    while ((beside.size() < 3 || unmixings.load() < 2) && !ended.load() && beside.size() < 200)
        beside.push_back(solve(s));
    stop.store(true);
    unmixing.join();
    ASSERT_GE(unmixings.load(), 2) << "the unmixing ended early";
    for (std::size_t k = 0; k < beside.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(beside[k].resolved);
        EXPECT_EQ(std::memcmp(beside[k].x.data(), alone.x.data(), alone.x.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&beside[k].rnorm, &alone.rnorm, sizeof(double)), 0);
    }
}
