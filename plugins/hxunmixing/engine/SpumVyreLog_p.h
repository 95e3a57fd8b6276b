#pragma once
// Activity-log entries of the unmixing engine: an empty source, line 0, the build time as time
// text and "now" false, so that the entry is written on the GUI thread.

#include "hxtoolkit/log/CHXSLog.h"

#include <QString>

namespace hxunmix {

enum LogType { LogInformation = 1, LogWarning = 2, LogError = 3, LogStatus = 16 };

inline void logEntry(const QString& strMessage, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QStringLiteral(__TIME__), nType, false);
}

} // namespace hxunmix
