#include "hxformats/util/PLPaths.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLSection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace hxformats;

QString getHXPath(HX_PATH_TAGS eTag, bool bTrailingSeparator, CPLCameraInfo* pCameraInfo)
{
    QString path;
    switch (int(eTag)) {
    case HX_APPLICATION_PATH:
        if (QCoreApplication::instance())
            path = QCoreApplication::applicationDirPath();
        break;
    case HX_PROGRAMDATA_PATH:
        path = getParentPath(false);
        break;
    case HX_DATABASE_PATH:
        path = createFolder(PLConstants::DATABASE_FOLDER) + QLatin1Char('/');
        break;
    case HX_LOG_PATH:
        path = createFolder(PLConstants::LOG_FOLDER) + QLatin1Char('/');
        break;
    case HX_W9TEMP_PATH:
        path = createFolder(PLConstants::W9_FOLDER) + QLatin1Char('/');
        break;
    case HX_PHOTODENSITYMAP_PATH:
        path = createFolder(PLConstants::PHOTODENSITY_MAP_FOLDER) + QLatin1Char('/');
        break;
    case HX_ORGAN_PATH:
        path = getParentPath(false) + PLConstants::ORGAN_FOLDER;
        break;
    case HX_FLREFERENCE_PATH:
        path = getParentPath(false) + PLConstants::FLREFERENCE_FOLDER;
        break;
    case HX_SLREFERENCE_PATH:
        path = getParentPath(false) + PLConstants::SLREFERENCE_FOLDER;
        break;
    case HX_DARKCHARGE_PATH: {
        CPLSection* camera = pCameraInfo ? (*pCameraInfo)[PLConstants::CAMERAINFO_SECTION_KEY] : nullptr;
        QString alternative;
        if (camera && camera->getRawValue(PLConstants::DARKCHARGE_ALT_PATH, &alternative) == HXS_NO_PROBLEM)
            path = alternative;
        else
            path = getParentPath(false) + PLConstants::DARKCHARGE_FOLDER;
        break;
    }
    case HX_AUTOBACKGROUND_PATH:
        path = getParentPath(false) + PLConstants::AUTOBACKGROUND_FOLDER;
        break;
    case HX_EMFILTERS_PATH:
        path = getParentPath(false) + PLConstants::EMFILTERS;
        break;
    case HX_USAGE_PATH:
        path = getParentPath(false) + PLConstants::HX_USER_STAT_FOLDER;
        break;
    case HX_AOICORRDB_PATH:
        path = getParentPath(false) + PLConstants::AOICORRDB_FOLDER;
        break;
    default:
        break;
    }
    // A folder made on demand that could not be made has no path, never the bare separator.
    const bool bOnDemand = eTag == HX_DATABASE_PATH || eTag == HX_LOG_PATH || eTag == HX_W9TEMP_PATH
        || eTag == HX_PHOTODENSITYMAP_PATH;
    if (bOnDemand && path == QLatin1String("/"))
        return QString();
    if (bTrailingSeparator && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString getProgramDataPath()
{
    return programDataFolder();
}

QString getParentPath(bool /*bUnused*/)
{
    return getProgramDataPath() + QLatin1Char('/');
}

QString createFolder(QString strFolderName)
{
    if (!isSafePathComponent(strFolderName))
        return QString();
    // The support root always exists where the system was designed to run; here it may be a fresh
    // account's data folder, which is made like the folders below it.
    const QString root = applicationSupportRoot();
    if (!QFileInfo(root).isDir() && !makeFolder(root))
        return QString();
    const QString company = companyFolder();
    if (!QFileInfo(company).isDir() && !makeFolder(company))
        return QString();
    const QString folder = QDir(company).absoluteFilePath(strFolderName);
    if (!QFileInfo(folder).isDir() && !makeFolder(folder))
        return QString();
    return folder;
}

ESTATUS getCompleteFilePath(QString strFilePath, QString* pstrRecordPath)
{
    if (!pstrRecordPath)
        return HXS_INVALID_POINTER;
    const QString folder = strFilePath.left(strFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    for (const QString& name : {PLConstants::SEQUENCEINFO_FILENAME, PLConstants::CLICKINFO_FILENAME}) {
        const QString found = findFixedName(dir, name);
        if (!found.isEmpty() && QFileInfo(found).isFile()) {
            *pstrRecordPath = folder + QFileInfo(found).fileName();
            return HXS_NO_PROBLEM;
        }
    }
    return HXS_INVALID_IMAGE;
}
