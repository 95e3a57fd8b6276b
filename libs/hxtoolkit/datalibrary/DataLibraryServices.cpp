#include "DataLibraryServices_p.h"

#include "hxtoolkit/log/CHXSLog.h"

#include "hxformats/util/PLPaths.h"

#include <QDebug>

namespace hxdatalibrary {

QString libraryFolder()
{
    // The well-known folder answers "/" alone when it cannot be made; that is no library folder.
    const QString folder = getHXPath(HX_DATABASE_PATH, true);
    if (folder.isEmpty() || folder == QLatin1String("/"))
        return {};
    return folder;
}

void postLog(const QString& message, LogLevel level)
{
    // Posted to the activity log, written later on the GUI thread, so that readers on any thread
    // may log. Before the log has started (the packing tool, a test without a log) the message
    // goes to Qt's message handler instead of being lost.
    if (CHXSLog* log = getLogObject()) {
        log->log(message, QString(), 0, QString(), static_cast<long>(level), false);
        return;
    }
    switch (level) {
    case LogLevel::Error:
        qCritical().noquote() << message;
        break;
    case LogLevel::Warning:
        qWarning().noquote() << message;
        break;
    case LogLevel::Information:
        qInfo().noquote() << message;
        break;
    }
}

} // namespace hxdatalibrary
