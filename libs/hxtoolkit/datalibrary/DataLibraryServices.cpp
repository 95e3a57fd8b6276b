#include "DataLibraryServices_p.h"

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
