#include "browse/model/PLThreadRelease.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QThread>

namespace browsethread {

bool waitOrRelease(QThread* pThread, unsigned long nMsecs, const QString& strMessage,
                   const std::function<void()>& fnRelease)
{
    if (pThread->wait(nMsecs))
        return true;
    if (fnRelease)
        fnRelease();
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 2, false);
    QObject::connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    // It may have ended before the connection: asking twice for deletion is harmless.
    if (pThread->isFinished())
        pThread->deleteLater();
    return false;
}

} // namespace browsethread
