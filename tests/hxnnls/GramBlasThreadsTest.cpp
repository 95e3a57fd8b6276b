// The normal-equations routine runs its pivoting steps on one OpenBLAS thread: the caller's
// thread count comes back after every call, also when calls run side by side on several threads,
// and the answer is the one the caller's own thread count gives.

#include "ReferenceNnls.h"

#include "hxnnls/dense/GramNnls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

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

Answer gram(const System& s)
{
    Answer r;
    r.x.assign(static_cast<std::size_t>(s.n), -1.0);
    r.resolved = gramNnls(s.a.data(), s.m, s.n, s.b.data(), r.x.data(), &r.rnorm, s.n / 4, &r.steps);
    return r;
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

// Sets the OpenBLAS thread count for the test and puts the one found back at its end.
class BlasThreads {
public:
    explicit BlasThreads(int n) : m_before(openblas_get_num_threads()) { openblas_set_num_threads(n); }
    ~BlasThreads() { openblas_set_num_threads(m_before); }
    BlasThreads(const BlasThreads&) = delete;
    BlasThreads& operator=(const BlasThreads&) = delete;

private:
    int m_before;
};

bool haveOpenBlas()
{
    return openblas_get_num_threads && openblas_set_num_threads;
}

} // namespace

TEST(GramBlasThreads, CallersThreadCountComesBack_SameAnswerAsOnOneThread)
{
    if (!haveOpenBlas())
        GTEST_SKIP() << "the BLAS of this build is not OpenBLAS";
    const System s = manyPositive(900, 480, 17);
    double refRnorm = 0.0;
    const std::vector<double> ref = reference(s, refRnorm);

    Answer oneThread;
    {
        const BlasThreads one(1);
        oneThread = gram(s);
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
    ASSERT_TRUE(oneThread.resolved);
    EXPECT_GT(oneThread.steps.blockSteps, 0);

    const BlasThreads three(3);
    const Answer threaded = gram(s);
    EXPECT_EQ(openblas_get_num_threads(), 3);
    ASSERT_TRUE(threaded.resolved);
    EXPECT_EQ(positiveSet(threaded.x), positiveSet(oneThread.x));
    EXPECT_EQ(positiveSet(threaded.x), positiveSet(ref));
    EXPECT_LE(relativeDifference(threaded.x, ref), 1e-9);
    EXPECT_LE(relativeDifference(threaded.x, oneThread.x), 1e-9);
    EXPECT_NEAR(threaded.rnorm, refRnorm, 1e-9 * refRnorm);
}

TEST(GramBlasThreads, CallsSideBySide_EachAnswerRightAndThreadCountBack)
{
    if (!haveOpenBlas())
        GTEST_SKIP() << "the BLAS of this build is not OpenBLAS";
    // Systems of different sizes, so that the calls start and end at different times and their
    // lowered thread counts overlap in every order.
    std::vector<System> systems;
    std::vector<std::vector<double>> refs;
    std::vector<double> refRnorms;
    for (int k = 0; k < 4; ++k) {
        systems.push_back(manyPositive(300 + 150 * k, 150 + 60 * k, 40u + unsigned(k)));
        double rnorm = 0.0;
        refs.push_back(reference(systems.back(), rnorm));
        refRnorms.push_back(rnorm);
    }
    const BlasThreads four(4);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<Answer> answers(systems.size());
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < systems.size(); ++k)
            threads.emplace_back([&, k] { answers[k] = gram(systems[k]); });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(openblas_get_num_threads(), 4);
        for (std::size_t k = 0; k < systems.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(answers[k].resolved);
            EXPECT_EQ(positiveSet(answers[k].x), positiveSet(refs[k]));
            EXPECT_LE(relativeDifference(answers[k].x, refs[k]), 1e-9);
            EXPECT_NEAR(answers[k].rnorm, refRnorms[k], 1e-9 * refRnorms[k]);
        }
    }
}
