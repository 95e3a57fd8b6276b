#pragma once
/// \brief A worker thread that keeps the status progress bar moving during a long job
/// (`CAutoProgressUpdate`), and the event it posts (`CAutoProgressEvent`).
///
/// While it runs, the thread posts a CAutoProgressEvent (type 41001) with its status message and
/// a running step number to the application object every 75 ms; the application hands each one to
/// the long-process bracket, which shows it on the status progress bar. The job that starts the
/// thread owns it, stops it with stop() and deletes it; the destructor stops it too.
///
/// The stop flag is atomic and the message is guarded by a mutex, so setStatusMessage and stop
/// may be called from any thread but the progress thread itself. A stop request is never lost:
/// the loop reads the flag after each 75 ms pause, which a stop does not shorten (stop() may
/// wait for the rest of one pause), and only stop() clears it again, after the thread has
/// finished, so a stop that comes before the loop's first cycle still ends it.

#include "hxcore_export.h"

#include <QEvent>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class HXCORE_EXPORT CAutoProgressEvent : public QEvent {
public:
    /// Custom event type of the progress events.
    static constexpr int kEventType = 41001;

    CAutoProgressEvent(const QString& strMessage, int nTotalSteps, int nCurrentStep)
        : QEvent(static_cast<QEvent::Type>(kEventType))
        , m_strProgressMessage(strMessage)
        , m_nTotalSteps(nTotalSteps)
        , m_nCurrentStep(nCurrentStep)
    {
    }

    QString getProgressMessage() const { return m_strProgressMessage; }
    int getTotalSteps() const { return m_nTotalSteps; }
    int getCurrentStep() const { return m_nCurrentStep; }

private:
    QString m_strProgressMessage;
    int m_nTotalSteps;
    int m_nCurrentStep;
};

class HXCORE_EXPORT CAutoProgressUpdate : public QThread {
public:
    /// Period of the progress events in milliseconds.
    static constexpr unsigned long kPeriodMs = 75;

    explicit CAutoProgressUpdate(const QString& strMessage);
    ~CAutoProgressUpdate() override;

    /// Replaces the message of the following events.
    void setStatusMessage(const QString& strMessage);

    /// Asks the loop to end and waits for the thread to finish. Never call it from the thread.
    void stop();

protected:
    void run() override;

private:
    QString statusMessage();

    std::atomic<int> m_nStop{0};
    QMutex m_oMutex;
    QString m_strStatusMessage;
};
