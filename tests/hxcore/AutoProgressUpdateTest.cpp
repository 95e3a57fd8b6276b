// The progress thread of long jobs: the events it posts to the application, their steps, and the
// stop request that must never be lost.

#include "hxcore/windows/AutoProgressUpdate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

namespace {

// Collects the progress events that reach the application object.
class ProgressSink : public QObject {
public:
    ProgressSink() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressSink() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == QCoreApplication::instance() && pEvent->type() == CAutoProgressEvent::kEventType) {
            auto* p = static_cast<CAutoProgressEvent*>(pEvent);
            steps.append(p->getCurrentStep());
            totals.append(p->getTotalSteps());
            messages.append(p->getProgressMessage());
            return true;
        }
        return false;
    }

    void drain() { QCoreApplication::sendPostedEvents(QCoreApplication::instance(), CAutoProgressEvent::kEventType); }

    QList<int> steps;
    QList<int> totals;
    QStringList messages;
};

} // namespace

TEST(AutoProgressUpdate, StartThenStop_ExactlyOneEventAtStepZero)
{
    ProgressSink sink;
    CAutoProgressUpdate thread(QStringLiteral("Working"));
    thread.start(QThread::InheritPriority);
    thread.stop();
    EXPECT_TRUE(thread.isFinished());
    sink.drain();
    ASSERT_EQ(sink.steps, QList<int>({0}));
    EXPECT_EQ(sink.totals, QList<int>({0}));
    EXPECT_EQ(sink.messages, QStringList({"Working"}));
}

TEST(AutoProgressUpdate, StopBeforeStart_IsNotLostAndIsClearedForTheNextRun)
{
    ProgressSink sink;
    CAutoProgressUpdate thread(QStringLiteral("Working"));
    // A second run after a stop starts its steps at 0 again.
    for (int run = 0; run < 2; ++run) {
        thread.start();
        thread.stop();
    }
    sink.drain();
    EXPECT_EQ(sink.steps, QList<int>({0, 0}));
}

TEST(AutoProgressUpdate, RunningAboutOneSecond_StepsCountUpAndTheMessageFollows)
{
    ProgressSink sink;
    CAutoProgressUpdate thread(QStringLiteral("First"));
    thread.start();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QThread::msleep(10);
    thread.setStatusMessage(QStringLiteral("Second"));
    while (timer.elapsed() < 1000)
        QThread::msleep(10);
    thread.stop();
    sink.drain();
    // One event every 75 ms or more: at most 14 in a second (plus the last one of the stop).
    ASSERT_GE(sink.steps.count(), 2);
    EXPECT_LE(sink.steps.count(), 15);
    for (int i = 0; i < sink.steps.count(); ++i) {
        EXPECT_EQ(sink.steps.at(i), i);
        EXPECT_EQ(sink.totals.at(i), 0);
    }
    EXPECT_EQ(sink.messages.first(), QStringLiteral("First"));
    EXPECT_EQ(sink.messages.last(), QStringLiteral("Second"));
}

TEST(AutoProgressUpdate, DeletingARunningThread_StopsItAndPostsNothingAfterwards)
{
    ProgressSink sink;
    auto* pThread = new CAutoProgressUpdate(QStringLiteral("Working"));
    pThread->start();
    QThread::msleep(100);
    delete pThread;
    sink.drain();
    const int nAfterDelete = sink.steps.count();
    EXPECT_GE(nAfterDelete, 1);
    QThread::msleep(200);
    sink.drain();
    EXPECT_EQ(sink.steps.count(), nAfterDelete);
}
