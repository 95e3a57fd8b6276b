// The one-BLAS-thread guard of the unmixing and the adaptive background: while any guard of the
// process lives the calls run on one thread, and the caller's count comes back once the last one
// is gone, however the guards of several threads overlap.

#include "hxcore/numeric/SingleThreadedBlas.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace {

class SingleThreadedBlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!openblas_get_num_threads || !openblas_set_num_threads)
            GTEST_SKIP() << "the BLAS of this machine is not OpenBLAS";
        m_nBefore = openblas_get_num_threads();
        openblas_set_num_threads(3);
    }
    void TearDown() override
    {
        if (m_nBefore > 0)
            openblas_set_num_threads(m_nBefore);
    }

private:
    int m_nBefore = 0;
};

TEST_F(SingleThreadedBlasTest, NestedOnOneThread_CountComesBackAfterTheOuterGuard)
{
    {
        const hxcore::SingleThreadedBlas outer;
        EXPECT_EQ(openblas_get_num_threads(), 1);
        {
            const hxcore::SingleThreadedBlas inner;
            EXPECT_EQ(openblas_get_num_threads(), 1);
        }
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
    EXPECT_EQ(openblas_get_num_threads(), 3);
}

// The first guard ends before the second, on another thread: the second must not bring back the
// one thread it found when it began.
TEST_F(SingleThreadedBlasTest, GuardsOfTwoThreadsOverlapping_CountComesBackAfterTheLastOne)
{
    std::promise<void> firstIn, secondIn, firstOut;
    std::shared_future<void> firstInDone = firstIn.get_future().share();
    std::shared_future<void> secondInDone = secondIn.get_future().share();
    std::shared_future<void> firstOutDone = firstOut.get_future().share();
    int nWhileSecondAlone = 0;

    std::thread first([&] {
        auto pGuard = std::make_unique<hxcore::SingleThreadedBlas>();
        firstIn.set_value();
        secondInDone.wait();
        pGuard.reset();
        firstOut.set_value();
    });
    std::thread second([&] {
        firstInDone.wait();
        auto pGuard = std::make_unique<hxcore::SingleThreadedBlas>();
        secondIn.set_value();
        firstOutDone.wait();
        nWhileSecondAlone = openblas_get_num_threads();
        pGuard.reset();
    });
    first.join();
    second.join();

    EXPECT_EQ(nWhileSecondAlone, 1);
    EXPECT_EQ(openblas_get_num_threads(), 3);
}

} // namespace
