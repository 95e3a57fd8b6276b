#include "hxtoolkit/utility/HXSafePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace hxtoolkit {

QString uniqueName(const QString& strStem, const QString& strSuffix, const std::function<bool(const QString&)>& taken)
{
    QString name = strStem + strSuffix;
    for (int k = 2; taken && taken(name); ++k)
        name = strStem + QStringLiteral("_") + QString::number(k) + strSuffix;
    return name;
}

bool isPlainComponent(const QString& strName)
{
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return false;
    for (QChar c : strName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    return true;
}

QString pathInside(const QString& strFolder, const QString& strRelative)
{
    const QStringList parts = strRelative.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (!isPlainComponent(part))
            return QString();
    const QString folder = QFileInfo(strFolder).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    const QString path = QDir(strFolder).filePath(strRelative);
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) {
        const QString parent = info.absoluteDir().canonicalPath();
        if (parent.isEmpty())
            return path; // the folders below are made later; every part is a plain name
        canonical = parent + QLatin1Char('/') + info.fileName();
    }
    if (!canonical.startsWith(folder + QLatin1Char('/')))
        return QString();
    return path;
}

} // namespace hxtoolkit
