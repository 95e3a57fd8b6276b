#include "hxtoolkit/thread/WorkerWait.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <exception>

namespace hxtoolkit {

namespace {

/// The thread of runOnWorker: it runs the work and keeps what the work threw for the caller.
class WorkThread : public QThread {
public:
    explicit WorkThread(const std::function<void()>& work) : m_work(work) { publishWorkerEnd(*this); }
    ~WorkThread() override { wait(); }

    std::exception_ptr m_pError;

protected:
    void run() override
    {
        try {
            m_work();
        } catch (...) {
            m_pError = std::current_exception();
        }
    }

private:
    const std::function<void()>& m_work;
};

QString lateText(const QString& what, unsigned long boundMs)
{
    return QStringLiteral("%1: the worker did not end within %2 ms of its stop request").arg(what).arg(boundMs);
}

} // namespace

bool waitForWorker(QThread& thread, const QString& what, unsigned long boundMs)
{
    if (thread.wait(boundMs)) {
        acceptWorkerEnd(thread);
        return true;
    }
    postLogEntry(lateText(what, boundMs), 2, LogFallback::MessageHandler);
    return false;
}

bool waitOrRelease(QThread& thread, const QString& what, unsigned long boundMs, const std::function<void()>& release)
{
    if (thread.wait(boundMs)) {
        acceptWorkerEnd(thread);
        return true;
    }
    if (release)
        release();
    postLogEntry(lateText(what, boundMs) + QStringLiteral("; it is let go and ends on its own"), 2,
                 LogFallback::MessageHandler);
    // Queued to the thread object's own thread, after the worker published its end.
    QThread* const pThread = &thread;
    QObject::connect(pThread, &QThread::finished, pThread, [pThread] {
        acceptWorkerEnd(*pThread);
        pThread->deleteLater();
    });
    // It may have ended before the connection: asking twice for deletion is harmless.
    if (acceptIfEnded(thread))
        thread.deleteLater();
    return false;
}

void finishWorker(QThread& thread, const QString& what, unsigned long boundMs)
{
    // The owner frees what the thread reads as soon as this returns: every round logged, it
    // waits on until the thread ended.
    bool ended = false;
    do
        ended = waitForWorker(thread, what, boundMs);
    while (!ended);
}

void finishWorkerServingEvents(QThread& thread, const QString& what, unsigned long boundMs)
{
    QElapsedTimer round;
    round.start();
    while (!thread.wait(20)) {
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput, 20);
        if (round.elapsed() >= qint64(boundMs)) {
            postLogEntry(lateText(what, boundMs), 2, LogFallback::MessageHandler);
            round.restart();
        }
    }
    acceptWorkerEnd(thread);
}

void runOnWorker(const std::function<void()>& work, const std::function<void()>& betweenRounds)
{
    WorkThread thread(work);
    thread.start();
    while (!thread.wait(10))
        if (betweenRounds)
            betweenRounds();
    acceptWorkerEnd(thread);
    if (thread.m_pError)
        std::rethrow_exception(thread.m_pError);
}

} // namespace hxtoolkit
