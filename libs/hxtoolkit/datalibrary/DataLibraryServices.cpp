#include "DataLibraryServices_p.h"

#include "hxformats/common/PLPlatform.h"

#include <QDebug>

namespace hxdatalibrary {

QString libraryFolder()
{
    const QString folder = hxformats::companyFolder() + QStringLiteral("/database");
    if (!hxformats::makeFolder(folder))
        return {};
    return folder + QLatin1Char('/');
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
