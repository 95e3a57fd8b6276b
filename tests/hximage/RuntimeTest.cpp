// The library's worker threads: every band runs once, nested and concurrent loops, and results of
// the kernels that split large images are the same bytes on any number of threads.

#include "ImageTestUtil.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILROIObject.h"
#include "hximage/ILRuntime.h"

#include "hxtest/ProcessorAffinity.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace hximagetest;

namespace {

/// Restores the default thread limit when the test ends, passed or failed.
struct ThreadLimit {
    explicit ThreadLimit(int threads) { ILRuntime::setThreadLimit(threads); }
    ~ThreadLimit() { ILRuntime::setThreadLimit(0); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;
};

/// A picture of 1031 x 1029 pixels (above every split size, odd sizes so that the bands are
/// uneven) with texture, values 0..about 5000.
CILImage bigPicture(HXSDataTypes type)
{
    CILImage img;
    EXPECT_TRUE(img.InitWithType(type, 1031, 1029));
    const long w = img.getWidth(), h = img.getHeight();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const double v = 2500.0 + 2000.0 * std::sin(x * 0.013) * std::cos(y * 0.007) + ((x * 31 + y * 17) % 251);
            if (type == HXS_DT_FLOAT)
                static_cast<float*>(img.get_data())[y * w + x] = static_cast<float>(v * 1.37);
            else
                static_cast<uint16_t*>(img.get_data())[y * w + x] = static_cast<uint16_t>(v);
        }
    img.RefreshImageStats();
    return img;
}

/// Every kernel that splits large images into bands, each result summarised as bytes.
std::vector<std::string> bandedResults()
{
    std::vector<std::string> out;
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_FLOAT}) {
        const CILImage src = bigPicture(type);
        CILImage a(src);
        a *= 1.7;
        a += 13.25;
        a -= 4000.0;
        out.push_back(bytesOf(a));
        CILImage b(src);
        b += src;
        b *= src;
        out.push_back(bytesOf(b));
        CILImage c(src);
        c.ChangeType(type == HXS_DT_UINT16 ? HXS_DT_FLOAT : HXS_DT_UINT16);
        out.push_back(bytesOf(c));
        CILImage up(src);
        up.upSample(1603, 1571, IL_RESAMPLE_BILINEAR);
        out.push_back(bytesOf(up));
        CILImage down(src);
        down.downSample(700, 655, IL_RESAMPLE_AVERAGE);
        out.push_back(bytesOf(down));
        CILHistogram h;
        h.setMaxBins(512);
        src.Histogram(h);
        out.push_back(std::string(reinterpret_cast<const char*>(h.values().data()), h.values().size() * sizeof(double)));
        tagImageStatsInfo info{};
        std::vector<char> mask(static_cast<std::size_t>(src.getWidth() * src.getHeight()));
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = (i / 7) % 3 == 0 ? 1 : 0;
        src.imageStats(&info, true, mask.data(), 0, 0);
        out.push_back(std::string(reinterpret_cast<const char*>(&info), sizeof(info)));
        CILImage turned(src);
        turned.Rotate(23.5);
        out.push_back(bytesOf(turned));
        CILImage mask1;
        src.Threshold(2600.5f, mask1);
        out.push_back(bytesOf(mask1));
        CILImage copy(src);
        copy.RefreshImageStats();
        out.push_back(std::to_string(copy.Min()) + " " + std::to_string(copy.Max()) + " "
                      + std::to_string(copy.Mean()));
    }
    return out;
}

} // namespace

TEST(Runtime, RunBands_AnyBandAndThreadCount_RunsEveryBandOnce)
{
    struct Case {
        std::size_t bands;
        int threads;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {2, 1}, {2, 8}, {7, 3}, {64, 8}, {200, 16}, {5, 32}};
    for (const Case& c : cases) {
        const ThreadLimit limit(c.threads);
        std::vector<std::atomic<int>> runs(c.bands);
        ILRuntime::runBands(c.bands, [&](std::size_t b) { runs[b].fetch_add(1); });
        for (std::size_t b = 0; b < c.bands; ++b)
            EXPECT_EQ(runs[b].load(), 1) << c.bands << " bands, " << c.threads << " threads, band " << b;
    }
}

// A band function that asks something of the calling thread alone (a march's abort query, which
// serves the GUI thread's events) is asked in every loop: the caller runs band 0, also when awake
// workers could take every band before it starts. Each loop is short, so the workers are still
// spinning for the next when it starts.
TEST(Runtime, RunBands_CallingThreadRunsBandZeroOfEveryLoop)
{
    const ThreadLimit limit(8);
    const std::thread::id caller = std::this_thread::get_id();
    int missed = 0;
    for (int round = 0; round < 500; ++round) {
        std::atomic<bool> callerRan{false};
        std::thread::id firstBand;
        ILRuntime::runBands(16, [&](std::size_t b) {
            if (b == 0)
                firstBand = std::this_thread::get_id();
            if (std::this_thread::get_id() == caller)
                callerRan.store(true);
        });
        if (firstBand != caller || !callerRan.load())
            ++missed;
    }
    EXPECT_EQ(missed, 0);
}

TEST(Runtime, ThreadLimit_SetAndReset_ClampedToTheRange)
{
    ILRuntime::setThreadLimit(3);
    EXPECT_EQ(ILRuntime::threadCount(), 3);
    ILRuntime::setThreadLimit(1000);
    EXPECT_EQ(ILRuntime::threadCount(), ILRuntime::MaxThreads);
    ILRuntime::setThreadLimit(0);
    EXPECT_EQ(ILRuntime::threadCount(), std::min(ILRuntime::processorCount(), ILRuntime::MaxThreads));
    EXPECT_GE(ILRuntime::processorCount(), 1);
}

// The count follows the process's affinity mask as it is now, also when it changes after the
// first loops ran: a process held to one processor runs every band on the calling thread.
TEST(Runtime, ProcessorCount_FollowsTheAffinityMaskWhenItChanges)
{
    cpu_set_t allowed;
    const int nAllowed = hxtest::allowedProcessors(allowed);
    ASSERT_GT(nAllowed, 0);
    EXPECT_EQ(ILRuntime::processorCount(), nAllowed);
    if (nAllowed < 2)
        GTEST_SKIP() << "this process may use one processor only";
    ILRuntime::runBands(64, [](std::size_t) {});
    ASSERT_TRUE(hxtest::pinToFirstOf(allowed));
    const int pinned = ILRuntime::processorCount();
    const int threads = ILRuntime::threadCount();
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    ILRuntime::runBands(64, [&](std::size_t) {
        if (std::this_thread::get_id() != caller)
            elsewhere.fetch_add(1);
    });
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(threads, 1);
    EXPECT_EQ(elsewhere.load(), 0) << "bands run on other threads while held to one processor";
    EXPECT_EQ(ILRuntime::processorCount(), nAllowed);
}

TEST(Runtime, RunBands_InsideABand_RunsOnTheCallingThread)
{
    const ThreadLimit limit(8);
    EXPECT_FALSE(ILRuntime::insideBand());
    std::atomic<int> inner{0}, elsewhere{0}, outside{0};
    ILRuntime::runBands(16, [&](std::size_t) {
        if (!ILRuntime::insideBand())
            outside.fetch_add(1);
        const std::thread::id self = std::this_thread::get_id();
        ILRuntime::runBands(5, [&](std::size_t) {
            inner.fetch_add(1);
            if (std::this_thread::get_id() != self)
                elsewhere.fetch_add(1);
        });
    });
    EXPECT_EQ(inner.load(), 16 * 5);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(outside.load(), 0);
    EXPECT_FALSE(ILRuntime::insideBand());
}

TEST(Runtime, RunBands_FromSeveralThreadsAtOnce_EveryLoopCompletes)
{
    const ThreadLimit limit(8);
    constexpr int Callers = 6, Rounds = 200;
    std::vector<std::thread> callers;
    std::atomic<long> total{0};
    for (int c = 0; c < Callers; ++c)
        callers.emplace_back([&total] {
            for (int r = 0; r < Rounds; ++r) {
                std::vector<int> hits(13, 0);
                ILRuntime::runBands(hits.size(), [&](std::size_t b) { ++hits[b]; });
                for (int h : hits)
                    total.fetch_add(h);
            }
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total.load(), long(Callers) * Rounds * 13);
}

TEST(Runtime, RunBands_AfterTheWorkersFellAsleep_WorkersWakeAndTheCallerIsWokenAtTheEnd)
{
    // Each loop starts after a pause longer than the workers wait before they sleep, and its
    // bands outlast the caller's wait, so the loop has to wake sleeping workers and the last band
    // has to wake the sleeping caller.
    const ThreadLimit limit(4);
    const std::thread::id self = std::this_thread::get_id();
    int elsewhere = 0;
    for (int round = 0; round < 12; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::atomic<int>> runs(6);
        std::atomic<int> notHere{0};
        ILRuntime::runBands(runs.size(), [&](std::size_t b) {
            runs[b].fetch_add(1);
            if (std::this_thread::get_id() != self)
                notHere.fetch_add(1);
            if (b > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        });
        for (std::size_t b = 0; b < runs.size(); ++b)
            EXPECT_EQ(runs[b].load(), 1) << "round " << round << ", band " << b;
        elsewhere += notHere.load();
    }
    EXPECT_GT(elsewhere, 0);
}

TEST(Runtime, BandedKernels_OneThreadAndMany_GiveTheSameBytes)
{
    std::vector<std::string> oneThread;
    {
        const ThreadLimit limit(1);
        oneThread = bandedResults();
    }
    for (int threads : {2, 3, 8}) {
        const ThreadLimit limit(threads);
        const std::vector<std::string> many = bandedResults();
        ASSERT_EQ(many.size(), oneThread.size());
        for (std::size_t i = 0; i < many.size(); ++i)
            EXPECT_TRUE(many[i] == oneThread[i]) << "result " << i << " differs on " << threads << " threads";
    }
}
