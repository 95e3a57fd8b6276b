#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QCoreApplication>
#include <QMutexLocker>

CAutoProgressUpdate::CAutoProgressUpdate(const QString& strMessage)
    : m_strStatusMessage(strMessage)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CAutoProgressUpdate::~CAutoProgressUpdate()
{
    stop();
}

void CAutoProgressUpdate::setStatusMessage(const QString& strMessage)
{
    QMutexLocker lock(&m_oMutex);
    m_strStatusMessage = strMessage;
}

QString CAutoProgressUpdate::statusMessage()
{
    QMutexLocker lock(&m_oMutex);
    return m_strStatusMessage;
}

void CAutoProgressUpdate::stop()
{
    {
        QMutexLocker lock(&m_oMutex);
        m_nStop.store(1);
    }
    hxtoolkit::finishWorker(*this, QStringLiteral("Progress display"));
    // Cleared only once the loop has ended, so that the next run starts afresh and a stop that
    // came before the loop's first cycle is not lost.
    m_nStop.store(0);
}

void CAutoProgressUpdate::run()
{
    int nCycle = 0;
    for (;;) {
        // The event queue owns the event once posted (Qt drops it when there is no receiver).
        hxtoolkit::postHandedOver(QCoreApplication::instance(), new CAutoProgressEvent(statusMessage(), 0, nCycle),
                                  Qt::NormalEventPriority);
        QThread::msleep(kPeriodMs);
        ++nCycle;
        QMutexLocker lock(&m_oMutex);
        if (m_nStop.load() != 0)
            break;
    }
}
