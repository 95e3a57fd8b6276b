#include "AcquisitionSupport_p.h"

#include "hxtoolkit/log/CHXSLog.h"

#include "hxformats/records/PLSection.h"

#include <QDebug>

namespace hxacquisition {

void postLog(const QString& message, long type)
{
    if (CHXSLog* log = getLogObject()) {
        log->log(message, QString(), 0, QString(), type, false);
        return;
    }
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

void setOrAdd(CPLSection* section, const QString& key, const QString& value)
{
    if (section->isKeyPresent(key))
        section->setValue(key, value);
    else
        section->addKeyValue(key, value);
}

} // namespace hxacquisition
