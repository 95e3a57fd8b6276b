// Events that a worker thread sends go through the application's event filter too: a worker that
// hands a step to the GUI thread, waiting for it (a solver preparing its window) or not (a solver
// showing its latest result), moves the step's relay to the GUI thread by an event it sends on its
// own thread. The input state the filter looks at (the disabled and the held input) is set and
// cleared on the GUI thread while a step works; under ThreadSanitizer a read of it on the worker
// shows up as a race, so the worker's events must pass without it.

#include "AppTestSupport.h"

#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace {

/// How a worker hands its step to the GUI thread.
enum class Road { RunAndWait, Post };

/// The GUI thread's next change of the input state: disabled, held as well, enabled again, and
/// let go, in turn, as the steps that disable or hold the input do while a worker runs.
void turnInputState(int nTurn)
{
    switch (nTurn % 4) {
    case 0:
        CHXProcess::disableUserInteraction(true);
        break;
    case 1:
        CHXProcess::holdUserInput();
        break;
    case 2:
        CHXProcess::disableUserInteraction(false);
        break;
    default:
        CHXProcess::releaseUserInput();
        break;
    }
}

} // namespace

TEST(ApplicationWorkerEvents, StepsAWorkerHandsOver_WhileTheGuiThreadTurnsTheInputStateOnAndOff_EachRunsOnTheGuiThread)
{
    const struct {
        const char* pszRoad;
        Road eRoad;
    } rows[] = {{"runOnThreadOf: the worker waits for each step", Road::RunAndWait},
                {"postToThreadOf: the worker goes on once its step ran", Road::Post}};
    constexpr int kSteps = 200;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszRoad);
        QObject oContext;
        std::atomic<int> nRan{0};
        bool bAllOnTheGuiThread = true;
        int nReturned = 0;
        std::unique_ptr<QThread> pWorker(QThread::create([&] {
            for (int n = 0; n < kSteps; ++n) {
                const auto step = [&] {
                    bAllOnTheGuiThread = bAllOnTheGuiThread && QThread::currentThread() == oContext.thread();
                    ++nRan;
                };
                if (row.eRoad == Road::RunAndWait) {
                    nReturned += hxtoolkit::runOnThreadOf(oContext, step) ? 1 : 0;
                } else {
                    hxtoolkit::postToThreadOf(oContext, step);
                    ++nReturned;
                    // One step at a time: the next one is handed over while the GUI thread changes
                    // the input state again.
                    while (nRan.load() <= n && !QThread::currentThread()->isInterruptionRequested())
                        QThread::yieldCurrentThread();
                }
            }
        }));
        hxtoolkit::publishWorkerEnd(*pWorker);
        pWorker->start();
        int nTurn = 0;
        const bool bEnded = apptest::waitFor(
            [&] {
                turnInputState(nTurn++);
                return pWorker->isFinished();
            },
            120000);
        if (!bEnded)
            pWorker->requestInterruption();
        CHXProcess::disableUserInteraction(false);
        while (CHXProcess::isUserInputHeld())
            CHXProcess::releaseUserInput();
        ASSERT_TRUE(apptest::waitFor([&] { return pWorker->isFinished(); }, 120000));
        ASSERT_TRUE(hxtoolkit::acceptIfEnded(*pWorker));
        ASSERT_TRUE(bEnded) << "the worker handed over " << nRan.load() << " of " << kSteps << " steps";
        EXPECT_EQ(nReturned, kSteps);
        EXPECT_EQ(nRan.load(), kSteps);
        EXPECT_TRUE(bAllOnTheGuiThread);
        EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
        EXPECT_FALSE(CHXProcess::isUserInputHeld());
    }
}
