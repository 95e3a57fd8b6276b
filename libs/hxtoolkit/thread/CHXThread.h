#pragma once
/// \brief Worker-thread base with named data values and pause, abort and success flags.
///
/// A CHXThread is created, given its named data, started, polled or stopped through its flags,
/// and deleted by its owner after the thread has finished. The flags are read by the running
/// thread while the controlling thread sets them, so they are atomic. Named data is set before
/// start() and only read while the thread runs.

#include "hxtoolkit_export.h"

#include <QMap>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>

class HXTOOLKIT_EXPORT CHXThread : public QThread {
public:
    CHXThread();
    ~CHXThread() override;

    /// Clears the aborted, paused and success flags, then starts the thread.
    void start(QThread::Priority priority = QThread::InheritPriority);
    /// Sets the aborted and success flags and clears the paused flag for the running code to see.
    void stop();

    static void sleep(int seconds);
    static void msleep(int milliseconds);
    static void usleep(int microseconds);

    void addData(const QString& key, const QVariant& value);
    QVariant getData(const QString& key) const;
    void addPointer(const QString& key, void* pointer);
    void* getPointer(const QString& key) const;

    virtual bool isPaused() const;
    virtual bool isAborted() const;
    virtual bool isSuccess() const;

protected:
    void run() override;
    void setPaused(bool paused) { m_bPaused = paused; }
    void setSuccess(bool success) { m_bSuccess = success; }

    QWaitCondition m_oWaitCondition;

private:
    std::atomic<bool> m_bAborted {true};
    std::atomic<bool> m_bPaused {false};
    std::atomic<bool> m_bSuccess {false};
    QMap<QString, QVariant> m_oData;
};
