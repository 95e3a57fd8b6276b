// Hand-overs between a worker and the GUI thread: a step run on the GUI thread while the worker
// waits, a step queued there, an event posted there, and a worker's result read once it ended.
// The data handed over is plain (no atomics, no lock of the test's own), so that under
// ThreadSanitizer a hand-over that is not ordered shows up as a race.

#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

namespace {

/// Serves the GUI thread's events until \a done holds or ten seconds passed.
bool serveUntil(const std::function<bool()>& done)
{
    QElapsedTimer oClock;
    oClock.start();
    while (!done() && oClock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

/// Runs \a body on a thread of its own, started at once.
class BodyThread : public QThread {
public:
    explicit BodyThread(std::function<void()> body) : m_body(std::move(body)) { hxtoolkit::publishWorkerEnd(*this); }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

constexpr QEvent::Type kValuesEvent = static_cast<QEvent::Type>(QEvent::User + 17);

/// Carries values the worker filled in after making the event.
class ValuesEvent : public QEvent {
public:
    ValuesEvent() : QEvent(kValuesEvent) {}
    std::vector<int> values;
};

class ValuesReceiver : public QObject {
public:
    std::vector<int> received;
    std::atomic<bool> bGot{false};

protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kValuesEvent)
            return QObject::event(pEvent);
        received = static_cast<ValuesEvent*>(pEvent)->values;
        bGot = true;
        return true;
    }
};

} // namespace

TEST(ThreadOrder, RunOnThreadOf_StepRunsOnTheContextThreadBeforeTheCallerGoesOn)
{
    QObject oContext;
    // Called on the context's own thread the step runs at once, before the call returns.
    bool bRanHere = false;
    hxtoolkit::runOnThreadOf(oContext, [&bRanHere] { bRanHere = true; });
    EXPECT_TRUE(bRanHere);

    // From a worker: the step sees what the worker wrote before, runs on the GUI thread, and the
    // worker sees what the step wrote once the call returned.
    std::vector<int> lstInput;
    std::vector<int> lstDoubled;
    QThread* pStepThread = nullptr;
    std::vector<int> lstSeenByWorker;
    BodyThread oWorker([&] {
        lstInput = {1, 2, 3};
        hxtoolkit::runOnThreadOf(oContext, [&] {
            pStepThread = QThread::currentThread();
            for (int n : lstInput)
                lstDoubled.push_back(2 * n);
        });
        lstSeenByWorker = lstDoubled;
    });
    oWorker.start();
    ASSERT_TRUE(serveUntil([&oWorker] { return oWorker.isFinished(); }));
    ASSERT_TRUE(hxtoolkit::acceptIfEnded(oWorker));
    EXPECT_EQ(pStepThread, oContext.thread());
    EXPECT_EQ(lstSeenByWorker, (std::vector<int>{2, 4, 6}));
}

TEST(ThreadOrder, PostToThreadOf_StepRunsLaterOnTheContextThreadWithTheWorkersData)
{
    QObject oContext;
    std::vector<int> lstShown;
    QThread* pStepThread = nullptr;
    std::atomic<bool> bRan{false};
    BodyThread oWorker([&] {
        // Made on the worker and moved into the step: the GUI thread reads it there.
        std::vector<int> lstResult{5, 7, 11};
        hxtoolkit::postToThreadOf(oContext, [&, lstResult] {
            pStepThread = QThread::currentThread();
            lstShown = lstResult;
            bRan = true;
        });
    });
    oWorker.start();
    ASSERT_TRUE(serveUntil([&bRan] { return bRan.load(); }));
    EXPECT_EQ(pStepThread, oContext.thread());
    EXPECT_EQ(lstShown, (std::vector<int>{5, 7, 11}));
    ASSERT_TRUE(serveUntil([&oWorker] { return oWorker.isFinished(); }));
    hxtoolkit::acceptIfEnded(oWorker);
}

TEST(ThreadOrder, PostHandedOver_TheReceiverReadsWhatTheWorkerWroteIntoTheEvent)
{
    ValuesReceiver oReceiver;
    BodyThread oWorker([&oReceiver] {
        auto* pEvent = new ValuesEvent;
        pEvent->values = {3, 1, 4, 1, 5};
        hxtoolkit::postHandedOver(&oReceiver, pEvent);
    });
    oWorker.start();
    ASSERT_TRUE(serveUntil([&oReceiver] { return oReceiver.bGot.load(); }));
    EXPECT_EQ(oReceiver.received, (std::vector<int>{3, 1, 4, 1, 5}));
    ASSERT_TRUE(serveUntil([&oWorker] { return oWorker.isFinished(); }));
    hxtoolkit::acceptIfEnded(oWorker);
}

TEST(ThreadOrder, WorkerEnd_ResultReadAfterTheEndIsTheWorkersLastWrite)
{
    // The worker's result is plain memory written up to its last moment; the owner reads it
    // once the worker is seen to have ended, by each of the ways owners learn it.
    for (int nWay = 0; nWay < 3; ++nWay) {
        std::vector<double> lstResult;
        BodyThread oWorker([&lstResult] {
            for (int n = 0; n < 1000; ++n)
                lstResult.push_back(n * 0.5);
        });
        // Connected before the start: a worker this short may end before a later connection.
        bool bEnded = false;
        if (nWay == 2)
            QObject::connect(&oWorker, &QThread::finished, &oWorker, [&] {
                hxtoolkit::acceptWorkerEnd(oWorker);
                bEnded = true;
            });
        oWorker.start();
        if (nWay == 0) {
            ASSERT_TRUE(oWorker.wait(10000));
            hxtoolkit::acceptWorkerEnd(oWorker);
        } else if (nWay == 1) {
            ASSERT_TRUE(serveUntil([&oWorker] { return !oWorker.isRunning(); }));
            ASSERT_TRUE(hxtoolkit::acceptIfEnded(oWorker));
        } else {
            ASSERT_TRUE(serveUntil([&bEnded] { return bEnded; }));
        }
        // The thread object goes at the end of the pass, once Qt's end of its thread is through.
        ASSERT_TRUE(hxtoolkit::waitForWorker(oWorker, QStringLiteral("Test: the worker"), 10000));
        ASSERT_EQ(lstResult.size(), 1000u) << "way " << nWay;
        EXPECT_DOUBLE_EQ(lstResult.back(), 499.5) << "way " << nWay;
    }
}

namespace {

/// How a worker waiting in runOnThreadOf is let go, or not, while the GUI thread does not serve
/// its events.
enum class LetGoBy { ThreadStop, StopFlag, ContextGone, StopOnceTheStepBegan };

/// Deletes the context just before the step's event reaches the relay.
class ContextRemover : public QObject {
public:
    explicit ContextRemover(QObject*& rpContext) : m_rpContext(rpContext) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::User && pWatched != m_rpContext && m_rpContext) {
            delete m_rpContext;
            m_rpContext = nullptr;
        }
        return false;
    }

private:
    QObject*& m_rpContext;
};

} // namespace

TEST(ThreadOrder, RunOnThreadOf_AStopBeforeTheStepBeganOrAGoneContextLetsTheWorkerGo)
{
    for (const LetGoBy eWay : {LetGoBy::ThreadStop, LetGoBy::StopFlag, LetGoBy::ContextGone, LetGoBy::StopOnceTheStepBegan}) {
        SCOPED_TRACE(int(eWay));
        QObject* pContext = new QObject;
        std::atomic<bool> bStop{false};
        std::atomic<bool> bStepRan{false};
        std::atomic<int> nAnswer{-1};
        BodyThread oWorker([&] {
            const bool bRan = hxtoolkit::runOnThreadOf(*pContext, [&] {
                // A stop that comes once the step began does not cut it short.
                if (eWay == LetGoBy::StopOnceTheStepBegan)
                    bStop = true;
                bStepRan = true;
            }, &bStop);
            nAnswer = bRan ? 1 : 0;
        });
        oWorker.start();
        switch (eWay) {
        case LetGoBy::ThreadStop:
        case LetGoBy::StopFlag:
            // The owner asks its worker to stop and waits for it without serving events.
            if (eWay == LetGoBy::ThreadStop)
                oWorker.requestInterruption();
            else
                bStop = true;
            ASSERT_TRUE(hxtoolkit::waitForWorker(oWorker, QStringLiteral("Test: the worker"), 10000));
            EXPECT_EQ(nAnswer.load(), 0);
            // The step's event comes later: the step no longer runs.
            QCoreApplication::processEvents();
            EXPECT_FALSE(bStepRan.load());
            break;
        case LetGoBy::ContextGone: {
            ContextRemover oRemover(pContext);
            QCoreApplication::instance()->installEventFilter(&oRemover);
            ASSERT_TRUE(serveUntil([&oWorker] { return oWorker.isFinished(); }));
            QCoreApplication::instance()->removeEventFilter(&oRemover);
            ASSERT_TRUE(hxtoolkit::acceptIfEnded(oWorker));
            EXPECT_EQ(pContext, nullptr);
            EXPECT_EQ(nAnswer.load(), 0);
            EXPECT_FALSE(bStepRan.load());
            break;
        }
        case LetGoBy::StopOnceTheStepBegan:
            ASSERT_TRUE(serveUntil([&oWorker] { return oWorker.isFinished(); }));
            ASSERT_TRUE(hxtoolkit::acceptIfEnded(oWorker));
            EXPECT_EQ(nAnswer.load(), 1);
            EXPECT_TRUE(bStepRan.load());
            break;
        }
        delete pContext;
    }
}

TEST(ThreadOrder, PostToThreadOf_NoStepOnceTheContextIsGone)
{
    auto* pContext = new QObject;
    std::atomic<bool> bStepRan{false};
    BodyThread oWorker([&] { hxtoolkit::postToThreadOf(*pContext, [&bStepRan] { bStepRan = true; }); });
    oWorker.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(oWorker, QStringLiteral("Test: the worker"), 10000));
    delete pContext;
    QCoreApplication::processEvents();
    EXPECT_FALSE(bStepRan.load());
}

TEST(ThreadOrder, AcceptIfEnded_FalseWhileQtsEndOfTheThreadOutlastsTheBound)
{
    std::atomic<bool> bInFinished{false};
    std::atomic<bool> bRelease{false};
    BodyThread oWorker([] {});
    // A slot of finished that takes long: the run is over, Qt's end of the thread is not.
    QObject::connect(
        &oWorker, &QThread::finished, &oWorker,
        [&] {
            bInFinished = true;
            while (!bRelease.load())
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    oWorker.start();
    QElapsedTimer oClock;
    oClock.start();
    while (!bInFinished.load() && oClock.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_TRUE(bInFinished.load());
    EXPECT_FALSE(oWorker.isRunning());
    EXPECT_FALSE(hxtoolkit::acceptIfEnded(oWorker, 30));
    bRelease = true;
    EXPECT_TRUE(hxtoolkit::acceptIfEnded(oWorker));
}
