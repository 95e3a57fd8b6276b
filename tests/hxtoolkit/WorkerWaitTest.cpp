// Bounded waits for workers: a worker that ends in time, one that ignores its stop request for
// longer than the bound (logged, and let go where it may be), and one whose owner must wait on.

#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

/// Collects the warnings logged while it lives (no activity log runs in the tests: entries go to
/// Qt's message handler).
class Warnings {
public:
    QStringList all() const { return m_oCapture.warnings(); }
    int count() const { return m_oCapture.warningCount(); }

private:
    hxtest::MessageCapture m_oCapture;
};

/// Runs until released, looking at its stop request only when \a bListens. Like the program's
/// workers it publishes its end for the owners that see it.
class Worker : public QThread {
public:
    explicit Worker(bool bListens) : m_bListens(bListens) { hxtoolkit::publishWorkerEnd(*this); }
    void requestStop() { m_bStop = true; }
    std::atomic<bool> m_bRelease{false};

protected:
    void run() override
    {
        while (!m_bRelease && !(m_bListens && m_bStop))
            msleep(1);
    }

private:
    const bool m_bListens;
    std::atomic<bool> m_bStop{false};
};

} // namespace

TEST(WorkerWait, StoppedInTime_TrueAndNothingLogged)
{
    Warnings oWarnings;
    Worker oWorker(true);
    oWorker.start();
    oWorker.requestStop();
    EXPECT_TRUE(hxtoolkit::waitForWorker(oWorker, QStringLiteral("Listening worker")));
    EXPECT_TRUE(oWorker.isFinished());
    Worker oIdle(true); // never started
    EXPECT_TRUE(hxtoolkit::waitForWorker(oIdle, QStringLiteral("Idle worker"), 10));
    EXPECT_TRUE(oWarnings.all().isEmpty()) << oWarnings.all().join(QLatin1Char('|')).toStdString();
}

TEST(WorkerWait, BoundReached_FalseAndTheLogNamesTheWorker)
{
    Warnings oWarnings;
    Worker oWorker(false);
    oWorker.start();
    oWorker.requestStop();
    EXPECT_FALSE(hxtoolkit::waitForWorker(oWorker, QStringLiteral("Deaf worker"), 30));
    EXPECT_TRUE(oWorker.isRunning());
    ASSERT_EQ(oWarnings.all().size(), 1);
    EXPECT_EQ(oWarnings.all().first(), QStringLiteral("Deaf worker: the worker did not end within 30 ms of its stop request"));
    // The owner that frees what the worker reads waits on, each reached bound logged; the worker
    // is let off after two more rounds.
    std::unique_ptr<QThread> pReleaser(QThread::create([&oWorker, &oWarnings] {
        while (oWarnings.count() < 3)
            QThread::msleep(1);
        oWorker.m_bRelease = true;
    }));
    pReleaser->start();
    hxtoolkit::finishWorker(oWorker, QStringLiteral("Deaf worker"), 20);
    EXPECT_TRUE(oWorker.isFinished());
    EXPECT_GE(oWarnings.all().size(), 3);
    ASSERT_TRUE(pReleaser->wait(5000));
}

TEST(WorkerWait, ReleasedWorker_DeletesItselfOnceItEnds)
{
    Warnings oWarnings;
    auto* pWorker = new Worker(false);
    QPointer<Worker> pGuard(pWorker);
    pWorker->start();
    bool bReleased = false;
    EXPECT_FALSE(hxtoolkit::waitOrRelease(*pWorker, QStringLiteral("Browse: the folder search"), 20,
                                          [&bReleased] { bReleased = true; }));
    EXPECT_TRUE(bReleased);
    ASSERT_EQ(oWarnings.all().size(), 1);
    EXPECT_TRUE(oWarnings.all().first().endsWith(QLatin1String("; it is let go and ends on its own")));
    // The caller forgot it; it goes once its thread ended.
    pWorker->m_bRelease = true;
    for (int i = 0; i < 500 && pGuard; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(pGuard.isNull());
}

TEST(WorkerWait, FinishServingEvents_EventsGoOnAndEveryReachedBoundIsLogged)
{
    Warnings oWarnings;
    Worker oWorker(false);
    oWorker.start();
    oWorker.requestStop();
    bool bServed = false;
    QTimer::singleShot(0, [&bServed] { bServed = true; });
    std::unique_ptr<QThread> pReleaser(QThread::create([&oWorker, &oWarnings] {
        while (oWarnings.count() < 2)
            QThread::msleep(1);
        oWorker.m_bRelease = true;
    }));
    pReleaser->start();
    hxtoolkit::finishWorkerServingEvents(oWorker, QStringLiteral("Organ atlas: the fit"), 30);
    EXPECT_TRUE(oWorker.isFinished());
    EXPECT_TRUE(bServed) << "the calling thread's events are served while it waits";
    ASSERT_GE(oWarnings.all().size(), 2);
    EXPECT_EQ(oWarnings.all().first(),
              QStringLiteral("Organ atlas: the fit: the worker did not end within 30 ms of its stop request"));
    ASSERT_TRUE(pReleaser->wait(5000));
}
