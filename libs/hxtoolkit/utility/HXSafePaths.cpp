/*
 * Builds names and relative paths from given text and refuses with an empty string or false, which
 * callers must test before using the result.
 */
#include "hxtoolkit/utility/HXSafePaths.h"

#include "hxformats/common/PLPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace hxtoolkit {

QString uniqueName(const QString& strStem, const QString& strSuffix, const std::function<bool(const QString&)>& taken)
{
    // With "a.txt" and "a_2.txt" taken, the answer is "a_3.txt"; without a callback the first name
    // stands.
    QString name = strStem + strSuffix;
    for (int k = 2; taken && taken(name); ++k)
        name = strStem + QStringLiteral("_") + QString::number(k) + strSuffix;
    return name;
}

bool isPlainComponent(const QString& strName)
{
    return hxformats::isSafePathComponent(strName);
}

QString pathInside(const QString& strFolder, const QString& strRelative)
{
    // The split keeps empty parts, so a leading or doubled slash reaches the check as an empty
    // component.
    for (const QString& part : strRelative.split(QLatin1Char('/')))
        if (!hxformats::isSafePathComponent(part))
            return QString();
    // The canonical path of a missing folder is empty, so the folder must exist beforehand.
    if (QFileInfo(strFolder).canonicalFilePath().isEmpty())
        return QString();
    const QString path = QDir(strFolder).filePath(strRelative);
    // Links are resolved: a part that leads elsewhere is outside.
    return hxformats::isPathInside(path, strFolder) ? path : QString();
}

} // namespace hxtoolkit
