/*
 * Fills the program-data folder from the content folder that comes with the program.
 * installProgramData finds that folder beside the executable and hands it to copyAppPathFolders,
 * which makes the target folders first and then goes through the two name lists, folders before
 * files. The copy functions return nothing and pass over a default that is missing, so one absent
 * entry does not stop the rest. copyBrennockFolders stands apart: neither of those two calls it.
 */
#include "hxtoolkit/app/HXProgramData.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hxtoolkit {

QStringList baseFolderNames()
{
    return {QStringLiteral("database"),     QStringLiteral("organs"),          QStringLiteral("AOICorrDB"),
            QStringLiteral("FLReference"),  QStringLiteral("SLReference"),     QStringLiteral("Background"),
            QStringLiteral("Auto Background"), QStringLiteral("emfilters"),    QStringLiteral("Usage"),
            QStringLiteral("Help"),         QStringLiteral("Blemish"),         QStringLiteral("CT Parameters"),
            QStringLiteral("CCDCal"),       QStringLiteral("Debug"),           QStringLiteral("KineticStream"),
            QStringLiteral("W9TempFolder"), QStringLiteral("CTStream"),        QStringLiteral("Simulation Streams"),
            QStringLiteral("profiles"),     QStringLiteral("user profiles"),   QStringLiteral("script"),
            QStringLiteral("3DMMTempData"), QStringLiteral("Acquired Data"),   QStringLiteral("config")};
}

QStringList baseFileNames()
{
    return {QStringLiteral("CameraInfo.txt"), QStringLiteral("cooler_activity.bak"),
            QStringLiteral("PhotonDensityMapSetup.txt"), QStringLiteral("hxstatistics.log"),
            QStringLiteral("_mm_results.xml")};
}

QString baseFolderDestination(const QString& strName)
{
    // The readers find these two through the path functions, in the company folder.
    if (strName == QLatin1String("database"))
        return getHXPath(HX_DATABASE_PATH, false);
    if (strName == QLatin1String("W9TempFolder"))
        return getHXPath(HX_W9TEMP_PATH, false);
    return hxformats::programDataFolder() + QLatin1Char('/') + strName;
}

bool makeProgramDataFolders()
{
    // The && stops at the first failure: the program-data folder is not attempted when the company
    // folder cannot be made.
    return hxformats::makeFolder(hxformats::companyFolder()) && hxformats::makeFolder(hxformats::programDataFolder());
}

void copyBaseFolder(const QString& strContentFolder, const QString& strName)
{
    const QString strSource = strContentFolder + QLatin1Char('/') + strName;
    // An empty content folder would turn the source into a path from the file system root, such as
    // "/database", hence the test for it beside the folder check.
    if (strContentFolder.isEmpty() || !QFileInfo(strSource).isDir())
        return;
    const QString strDestination = baseFolderDestination(strName);
    if (strDestination.isEmpty() || !hxformats::makeFolder(strDestination))
        return;
    copyFolderContents(QDir(strSource), QDir(strDestination), true);
}

void copyBaseFile(const QString& strContentFolder, const QString& strName)
{
    const QString strSource = strContentFolder + QLatin1Char('/') + strName;
    const QString strDestination = hxformats::programDataFolder() + QLatin1Char('/') + strName;
    // An existing destination ends the copy here, so a CameraInfo.txt already in the program data
    // keeps its content.
    if (strContentFolder.isEmpty() || !QFileInfo(strSource).isFile() || QFileInfo::exists(strDestination))
        return;
    QFile::copy(strSource, strDestination);
}

void copyAppPathFolders(const QString& strContentFolder)
{
    // A first start has no program-data folder yet; it is made here so the defaults arrive at once.
    if (!makeProgramDataFolders())
        return;
    for (const QString& strName : baseFolderNames())
        copyBaseFolder(strContentFolder, strName);
    for (const QString& strName : baseFileNames())
        copyBaseFile(strContentFolder, strName);
}

void copyBrennockFolders()
{
    const QString strBase = hxformats::applicationSupportRoot();
    const QString strOld = strBase + QStringLiteral("/Brennock Life Sciences/Helvix/profiles");
    if (!QFileInfo(strOld).isDir())
        return;
    const QString strNew = hxformats::programDataFolder() + QStringLiteral("/profiles");
    if (!hxformats::makeFolder(strNew))
        return;
    copyFolderContents(QDir(strOld), QDir(strNew), true);
}

QString contentFolderFor(const QString& strExecutableFolder)
{
    // canonicalFilePath resolves links and ".." on disk and gives an empty string for a path that
    // does not exist, which installProgramData tests for.
    return QFileInfo(strExecutableFolder + QStringLiteral("/../share/Helvix")).canonicalFilePath();
}

QString pluginFolderFor(const QString& strExecutableFolder)
{
    // Works on the text alone: "/opt/bin/../plugins" becomes "/opt/plugins", with links left
    // unresolved.
    return QDir::cleanPath(strExecutableFolder + QStringLiteral("/../plugins"));
}

bool installProgramData(const QString& strExecutableFolder)
{
    const QString strContent = contentFolderFor(strExecutableFolder);
    if (strContent.isEmpty())
        return false;
    copyAppPathFolders(strContent);
    // The copies report no result, so success is read from one file being there; one left by an
    // earlier start counts as well. The name is joined without a slash, so the path from getHXPath
    // has to end in one.
    return QFileInfo::exists(getHXPath(HX_DATABASE_PATH, false) + QStringLiteral("Optical_Spectral.hxz"));
}

} // namespace hxtoolkit
