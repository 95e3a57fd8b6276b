// The turns a working step serves its events through: the test hook runs once at each turn on the
// GUI thread, never inside its own turns nor on a worker, and the turn serves what is pending.

#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {

class EventServingTest : public ::testing::Test {
protected:
    void TearDown() override { hxtoolkit::setEventTurnHook({}); }
};

TEST_F(EventServingTest, ServeEvents_HookSet_RunsOnceBeforeEachTurnAndTheTurnServesWhatIsPending)
{
    int nTurns = 0;
    bool bDeliveredBeforeHook = false;
    bool bDelivered = false;
    hxtoolkit::setEventTurnHook([&] {
        ++nTurns;
        bDeliveredBeforeHook = bDelivered;
    });
    QTimer::singleShot(0, [&] { bDelivered = true; });
    // A zero timer is due at the next turn; a turn or two may be needed for it to fire.
    for (int i = 0; i < 50 && !bDelivered; ++i)
        hxtoolkit::processEvents();
    EXPECT_TRUE(bDelivered);
    EXPECT_FALSE(bDeliveredBeforeHook);
    EXPECT_GE(nTurns, 1);
    const int nBefore = nTurns;
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 5);
    EXPECT_EQ(nTurns, nBefore + 1);
    hxtoolkit::setEventTurnHook({});
    hxtoolkit::processEvents();
    EXPECT_EQ(nTurns, nBefore + 1);
}

TEST_F(EventServingTest, TurnServesUserInput_EachKindOfTurn_TellsTheHookWhatTheTurnServes)
{
    std::vector<bool> lstServes;
    hxtoolkit::setEventTurnHook([&] { lstServes.push_back(hxtoolkit::turnServesUserInput()); });
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 5);
    hxtoolkit::processEvents();
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    EXPECT_EQ(lstServes, (std::vector<bool>{false, true, false}));
}

TEST_F(EventServingTest, ServeEvents_HookServesEventsItself_NotCalledAgainInside)
{
    int nTurns = 0;
    hxtoolkit::setEventTurnHook([&] {
        ++nTurns;
        hxtoolkit::processEvents();
        hxtoolkit::processEvents();
    });
    hxtoolkit::processEvents();
    EXPECT_EQ(nTurns, 1);
}

TEST_F(EventServingTest, AbortPollAndWorkerWait_ServeThroughTheSameTurns)
{
    std::atomic<int> nTurns{0};
    std::atomic<bool> bOffGuiThread{false};
    QThread* pGui = QThread::currentThread();
    hxtoolkit::setEventTurnHook([&] {
        if (QThread::currentThread() != pGui)
            bOffGuiThread = true;
        ++nTurns;
    });
    CHXProcess::isProcessAborted();
    EXPECT_EQ(nTurns.load(), 1);

    // A worker's own processEvents (it has no GUI to serve) never runs the hook; the GUI thread's
    // wait for the worker does.
    std::atomic<bool> bRelease{false};
    QThread* pWorker = QThread::create([&] {
        hxtoolkit::processEvents();
        while (!bRelease)
            QThread::msleep(1);
    });
    pWorker->start();
    QTimer::singleShot(0, [&] { bRelease = true; });
    hxtoolkit::finishWorkerServingEvents(*pWorker, QStringLiteral("test worker"));
    delete pWorker;
    EXPECT_FALSE(bOffGuiThread.load());
    EXPECT_GE(nTurns.load(), 2);
}

} // namespace
