// The NNLS solvers size their threads by the processors the process may use, not by the machine's:
// a process held to one processor (its affinity mask) solves on its own thread alone.
//
// Every thread the process starts is counted here: this executable's pthread_create is the one
// the libraries' std::thread calls bind to, and it hands each call on to the next definition.

#include "hxnnls/dense/NNLSSolver.h"
#include "hxreconmath/blas/BlasThreads.h"
#include "hxtest/ProcessorAffinity.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

std::atomic<int> g_threadsStarted{0};

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// A system large enough for every pool: the Householder sweeps of the double solver split its
// columns over threads, and the single solver forms AᵀA in tiles shared out by runTiles.
template <class T>
void solveLarge(int rows, int cols, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    VTNT::Matrix<T> A(rows, cols);
    VTNT::Vector<T> b(rows);
    for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int j = 0; j < cols; ++j) {
            A[i][j] = static_cast<T>(u(gen));
            sum += A[i][j] * (j % 3 == 0 ? 0.0 : 1.0 + 0.1 * (j % 7));
        }
        b[i] = static_cast<T>(sum * (1.0 + 0.01 * (u(gen) - 0.5)));
    }
    if constexpr (std::is_same_v<T, double>) {
        NNLSSolverDouble solver(A, b, 0);
        if (!solver.solve())
            std::fprintf(stderr, "the double solve failed\n");
    } else {
        NNLSSolverSingle solver(A, b, 0);
        if (!solver.solve())
            std::fprintf(stderr, "the single solve failed\n");
    }
}

// Runs both solvers and exits with 0 when the threads started meanwhile meet the expectation
// (none, or at least one), 1 otherwise; the count goes to the standard error.
[[noreturn]] void solveAndExit(bool expectThreads)
{
    g_threadsStarted = 0;
    solveLarge<double>(900, 700, 3);
    solveLarge<float>(1000, 600, 5);
    const int started = g_threadsStarted.load();
    std::fprintf(stderr, "threads started by the solves: %d, tile threads %d\n", started,
                 hxreconmath::tileThreads());
    std::fflush(stderr);
    std::_Exit(expectThreads == (started > 0) ? 0 : 1);
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    static const CreateFn next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    g_threadsStarted.fetch_add(1);
    return next(thread, attr, start, arg);
}

// Each case runs in a fresh process (the death-test child re-runs this test alone), so no pool
// of an earlier test exists when the solves start.
TEST(ProcessorCount, PinnedToOneProcessor_SolvesStartNoThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t set;
            if (hxtest::allowedProcessors(set) < 1)
                std::_Exit(2);
            if (!hxtest::pinToFirstOf(set))
                std::_Exit(3);
            if (hxreconmath::tileThreads() != 1)
                std::_Exit(4);
            solveAndExit(false);
        },
        testing::ExitedWithCode(0), "threads started by the solves: 0, tile threads 1");
}

// The same solves, free to use two processors or more, do share out their work: the fixture is
// large enough for the pools, so the case above shows the affinity at work.
TEST(ProcessorCount, FreeToUseSeveral_SolvesStartThreads)
{
    cpu_set_t set;
    if (hxtest::allowedProcessors(set) < 2)
        GTEST_SKIP() << "this process may use one processor only";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(solveAndExit(true), testing::ExitedWithCode(0), "threads started by the solves: [1-9]");
}
