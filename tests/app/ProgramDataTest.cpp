// The program-data folder at start: the defaults that come with the program and the user profiles
// of the earlier company folder.

#include "hxtoolkit/app/HXProgramData.h"

#include "AppTestSupport.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/util/PLPaths.h"
#include "hxtest/HxTest.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(ProgramDataTest, CopyAppPathFolders_FirstStart_CopiesDefaultsAndKeepsUserFiles)
{
    QTemporaryDir content;
    hxtest::writeFile(content.path() + QStringLiteral("/Help/User Manuals/Guide.pdf"), "guide");
    hxtest::writeFile(content.path() + QStringLiteral("/database/Optical_Spectral.hxz"), "library");
    hxtest::writeFile(content.path() + QStringLiteral("/W9TempFolder/keep.txt"), "w9");
    hxtest::writeFile(content.path() + QStringLiteral("/CameraInfo.txt"), "bundle camera");
    hxtest::writeFile(content.path() + QStringLiteral("/AOICorrDB/table.txt"), "aoi");

    apptest::ScopedSupportRoot root;
    ASSERT_FALSE(QFileInfo::exists(hxformats::programDataFolder())) << "a fresh machine";
    hxtoolkit::copyAppPathFolders(content.path());
    EXPECT_EQ(hxtest::readFile(hxformats::programDataFolder() + QStringLiteral("/Help/User Manuals/Guide.pdf")), "guide");
    EXPECT_EQ(hxtest::readFile(hxformats::programDataFolder() + QStringLiteral("/CameraInfo.txt")), "bundle camera");
    EXPECT_EQ(hxtest::readFile(hxformats::programDataFolder() + QStringLiteral("/AOICorrDB/table.txt")), "aoi");
    // The result databases and the kinetic folder go where the path functions look for them.
    EXPECT_EQ(hxtest::readFile(getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("Optical_Spectral.hxz")), "library");
    EXPECT_EQ(hxtest::readFile(getHXPath(HX_W9TEMP_PATH, true) + QStringLiteral("keep.txt")), "w9");
    EXPECT_EQ(QFileInfo(hxformats::programDataFolder()).permissions() & 0x0FFF, 0x0755);

    // What the user changed is never replaced, also when the program's copy differs.
    hxtest::writeFile(hxformats::programDataFolder() + QStringLiteral("/CameraInfo.txt"), "user camera");
    hxtest::writeFile(getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("Optical_Spectral.hxz"), "user library");
    hxtoolkit::copyAppPathFolders(content.path());
    EXPECT_EQ(hxtest::readFile(hxformats::programDataFolder() + QStringLiteral("/CameraInfo.txt")), "user camera");
    EXPECT_EQ(hxtest::readFile(getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("Optical_Spectral.hxz")), "user library");
}

TEST(ProgramDataTest, CopyBrennockFolders_OldProfiles_CarriedOverWithoutOverwriting)
{
    apptest::ScopedSupportRoot root;
    const QString oldProfiles = root.path() + QStringLiteral("/Brennock Life Sciences/Helvix/profiles");
    hxtest::writeFile(oldProfiles + QStringLiteral("/ABC.txt"), "old abc");
    hxtest::writeFile(oldProfiles + QStringLiteral("/XYZ.txt"), "old xyz");
    const QString newProfiles = hxformats::programDataFolder() + QStringLiteral("/profiles");
    hxtest::writeFile(newProfiles + QStringLiteral("/XYZ.txt"), "new xyz");
    hxtoolkit::copyBrennockFolders();
    EXPECT_EQ(hxtest::readFile(newProfiles + QStringLiteral("/ABC.txt")), "old abc");
    EXPECT_EQ(hxtest::readFile(newProfiles + QStringLiteral("/XYZ.txt")), "new xyz");
    EXPECT_TRUE(QFileInfo::exists(oldProfiles + QStringLiteral("/ABC.txt"))) << "the old folder stays";
}

// An old profile entry that cannot be carried over is skipped: the other users' profiles still
// arrive. Each old user's ROI folder holds one entry that cannot be made in the new folder, so
// the carrying-over meets a failure in whichever user folder it takes first.
TEST(ProgramDataTest, CopyBrennockFolders_OneEntryCannotBeCopied_TheOtherProfilesArrive)
{
    apptest::ScopedSupportRoot root;
    const QString oldProfiles = root.path() + QStringLiteral("/Brennock Life Sciences/Helvix/profiles");
    const QString newProfiles = hxformats::programDataFolder() + QStringLiteral("/profiles");
    for (const char* user : {"ABC", "XYZ"}) {
        const QString id = QString::fromLatin1(user);
        hxtest::writeFile(oldProfiles + QLatin1Char('/') + id + QStringLiteral(".txt"), user);
        hxtest::writeFile(oldProfiles + QLatin1Char('/') + id + QStringLiteral("/ROI/sets/a.roi"), "set");
        hxtest::writeFile(oldProfiles + QLatin1Char('/') + id + QStringLiteral("/ROI/b.roi"), user);
        // Something of the same name that is no folder already stands in the new place.
        hxtest::writeFile(newProfiles + QLatin1Char('/') + id + QStringLiteral("/ROI/sets"), "not a folder");
    }
    hxtoolkit::copyBrennockFolders();
    for (const char* user : {"ABC", "XYZ"}) {
        const QString id = QString::fromLatin1(user);
        EXPECT_EQ(hxtest::readFile(newProfiles + QLatin1Char('/') + id + QStringLiteral(".txt")), QByteArray(user)) << user;
        EXPECT_EQ(hxtest::readFile(newProfiles + QLatin1Char('/') + id + QStringLiteral("/ROI/b.roi")), QByteArray(user))
            << user;
    }
}

TEST(ProgramDataTest, CopyAppPathFolders_ShippedLibrary_FoundByTheDataLibraryReader)
{
    // The build packs the optical data library into the program's content folder.
    const QString content = hxtoolkit::contentFolderFor(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo::exists(content + QStringLiteral("/database/Optical_Spectral.hxz")))
        << "the build did not pack the library into " << content.toStdString();
    apptest::ScopedSupportRoot root;
    hxtoolkit::copyAppPathFolders(content);
    CSPITextFileReader reader;
    EXPECT_TRUE(reader.getOpticalPropertyList().contains(QStringLiteral("Muscle")));
    EXPECT_TRUE(reader.getSourceList().contains(QStringLiteral("Firefly")));
}

// The program's own data that a first start installs: the probe tree the probe choosers are made
// from, and the help folders with their indexes, where Help > Tech Notes looks.
TEST(ProgramDataTest, CopyAppPathFolders_ShippedProgramData_ProbeTreeAndHelpInPlace)
{
    const QString content = hxtoolkit::contentFolderFor(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(content.isEmpty());
    apptest::ScopedSupportRoot root;
    hxtoolkit::copyAppPathFolders(content);
    const QString data = hxformats::programDataFolder();
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Help/index.html")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Help/Tech Notes/index.html")));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Help/User Manuals")).isDir());
    EXPECT_TRUE(QFileInfo::exists(getHXPath(HX_DATABASE_PATH, false) + QStringLiteral("/ProbesTree.xml")));
    // The tree loads: at least the probes a tree must hold, one chooser of every kind.
    for (const PROBETREEDISPLAYTYPE eKind : {PROBETREEDISPLAYTYPE(3), PROBETREEDISPLAYTYPE(4), PROBETREEDISPLAYTYPE(5)}) {
        CHXTreeMenuComboBox chooser(eKind);
        EXPECT_NE(chooser.getTreeModel(), nullptr) << "display kind " << int(eKind);
    }
}
