/*
 * Hands a message to the activity log, or to the Qt message function that fits its severity when
 * there is no log.
 */
#include "AcquisitionLog_p.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QDebug>

namespace hxacquisition {

void postLog(const QString& message, long type)
{
    if (CHXSLog* log = getLogObject()) {
        log->log(message, QString(), 0, QString(), type, false);
        return;
    }
    // Only the low four bits count: 16 gives 0 and goes out as information.
    switch (type & 0xF) {
    case 3:
        qCritical().noquote() << message;
        break;
    case 2:
        qWarning().noquote() << message;
        break;
    default:
        qInfo().noquote() << message;
        break;
    }
}

} // namespace hxacquisition
