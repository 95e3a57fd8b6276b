/*
 * Checks how path look-ups resolve when the support root points into a temporary folder. getHXPath
 * maps a tag to a folder, and depending on the tag it either just builds the text or also creates
 * the folder; createFolder makes a single folder beside the program data; getCompleteFilePath
 * finds the record that lies next to an image. The root is state shared by the whole process, so
 * the fixture sets it before each test and puts the suite's root back afterwards.
 */
#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLCameraInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"
#include "hxtest/TestMain.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Gives each test an empty support root of its own, so a folder that exists can only have been
// made by that test.
class WellKnownFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected paths are joined as text and compared exactly, so the root has to be in
        // clean form first.
        m_root = QDir::cleanPath(m_dir.path());
        hxformats::setApplicationSupportRoot(m_root);
    }
    // Runs before m_dir is destroyed and its folder deleted, so the shared root never points at a
    // removed folder.
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

// These tags only produce a path: nothing is created on disk, and the flag decides whether a slash
// is appended.
TEST_F(WellKnownFolders, GetHXPath_NamesFoldersBelowTheProgramData)
{
    const QString data = m_root + "/Morvane/Helvix";
    struct Case {
        HX_PATH_TAGS tag;
        const char* name;
    } cases[] = {{HX_ORGAN_PATH, "organs"},         {HX_FLREFERENCE_PATH, "FLReference"},
                 {HX_SLREFERENCE_PATH, "SLReference"}, {HX_DARKCHARGE_PATH, "Background"},
                 {HX_AUTOBACKGROUND_PATH, "Auto Background"}, {HX_EMFILTERS_PATH, "emfilters"},
                 {HX_USAGE_PATH, "Usage"},          {HX_AOICORRDB_PATH, "AOICorrDB"}};
    for (const Case& c : cases) {
        EXPECT_EQ(getHXPath(c.tag, false, nullptr), data + "/" + c.name);
        EXPECT_EQ(getHXPath(c.tag, true, nullptr), data + "/" + c.name + "/");
        EXPECT_FALSE(QFileInfo::exists(data + "/" + c.name)) << c.name;
    }
    // The program data path ends in a slash whatever the flag says, while getProgramDataPath gives
    // it without one.
    EXPECT_EQ(getHXPath(HX_PROGRAMDATA_PATH, false, nullptr), data + "/");
    EXPECT_EQ(getHXPath(HX_PROGRAMDATA_PATH, true, nullptr), data + "/");
    EXPECT_EQ(getProgramDataPath(), data);
    EXPECT_EQ(getParentPath(true), getParentPath(false));
    // A tag without a folder gives an empty base. The flag still adds its slash, so with true the
    // result is "/" and a test for emptiness does not catch it.
    EXPECT_EQ(getHXPath(HX_PATH_TAGS(8), false, nullptr), "");
    EXPECT_EQ(getHXPath(HX_PATH_TAGS(99), true, nullptr), "/");
    EXPECT_EQ(getHXPath(HX_APPLICATION_PATH, false, nullptr), QCoreApplication::applicationDirPath());
}

// These folders lie beside Helvix, not below it, and asking for one creates it. Their paths end in
// a slash with either flag.
TEST_F(WellKnownFolders, GetHXPath_MakesTheFoldersBesideTheProgramData)
{
    struct Case {
        HX_PATH_TAGS tag;
        const char* name;
    } cases[] = {{HX_DATABASE_PATH, "database"},
                 {HX_LOG_PATH, "log"},
                 {HX_W9TEMP_PATH, "W9TempFolder"},
                 {HX_PHOTODENSITYMAP_PATH, "PhotoDensityMap"}};
    for (const Case& c : cases) {
        const QString folder = m_root + "/Morvane/" + c.name;
        EXPECT_EQ(getHXPath(c.tag, false, nullptr), folder + "/");
        EXPECT_EQ(getHXPath(c.tag, true, nullptr), folder + "/");
        ASSERT_TRUE(QFileInfo(folder).isDir()) << c.name;
        EXPECT_FALSE(QFileInfo(folder).permissions() & QFile::WriteOther);
    }
    EXPECT_FALSE(QFileInfo::exists(m_root + "/Morvane/Helvix/log"));
}

TEST_F(WellKnownFolders, GetHXPath_FolderThatCannotBeMade_Empty)
{
    // The maker's folder is taken by a plain file, so nothing can be made below it.
    hxtest::writeFile(m_root + "/Morvane", "not a folder");
    ASSERT_TRUE(QFileInfo(m_root + "/Morvane").isFile());
    // Failure gives an empty string even when the slash is requested, so a caller can detect it.
    for (HX_PATH_TAGS tag : {HX_DATABASE_PATH, HX_LOG_PATH, HX_W9TEMP_PATH, HX_PHOTODENSITYMAP_PATH}) {
        EXPECT_EQ(getHXPath(tag, true, nullptr), QString()) << int(tag);
        EXPECT_EQ(getHXPath(tag, false, nullptr), QString()) << int(tag);
    }
}

// Only a single folder name is accepted; an empty name or one with a slash yields an empty result
// and creates nothing.
TEST_F(WellKnownFolders, CreateFolder_RefusesPathsAndMakesMissingRoot)
{
    EXPECT_TRUE(createFolder("../outside").isEmpty());
    EXPECT_TRUE(createFolder("a/b").isEmpty());
    EXPECT_TRUE(createFolder("").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_root + "/outside"));

    // A new root takes effect at once, and its missing parents are made too. The returned path has
    // no closing slash, unlike that of getHXPath for the same folder.
    const QString fresh = m_root + "/fresh/root";
    hxformats::setApplicationSupportRoot(fresh);
    EXPECT_EQ(createFolder("log"), fresh + "/Morvane/log");
    EXPECT_TRUE(QFileInfo(fresh + "/Morvane/log").isDir());
}

TEST_F(WellKnownFolders, GetHXPath_DarkChargeFolderFromTheCameraDescription)
{
    CPLCameraInfo camera;
    auto* section = new CPLSection("Camera System Info", QString());
    section->addKeyValue("Darkcharge Path", "/data/dark # alt");
    // The camera keeps this very section object, not a copy: the setRawValue call below changes
    // what getHXPath reads through the camera.
    ASSERT_EQ(camera.addSection(section), HXS_NO_PROBLEM);
    // The raw value is used, so " # alt" stays part of the path instead of being cut as a comment.
    // A slash is added only where none is present.
    EXPECT_EQ(getHXPath(HX_DARKCHARGE_PATH, false, &camera), "/data/dark # alt");
    EXPECT_EQ(getHXPath(HX_DARKCHARGE_PATH, true, &camera), "/data/dark # alt/");
    section->setRawValue("Darkcharge Path", "/data/dark/");
    EXPECT_EQ(getHXPath(HX_DARKCHARGE_PATH, true, &camera), "/data/dark/");
    CPLCameraInfo empty;
    EXPECT_EQ(getHXPath(HX_DARKCHARGE_PATH, false, &empty), m_root + "/Morvane/Helvix/Background");
}

// Only the folder of the image path matters; photo.tif itself is never written. With both records
// present, SequenceInfo.txt wins over clickinfo.TXT.
TEST_F(WellKnownFolders, GetCompleteFilePath_PrefersTheSequenceRecord)
{
    const QString folder = m_root + "/seq";
    hxtest::writeFile(folder + "/clickinfo.TXT", "x");
    QString record = "untouched";
    EXPECT_EQ(getCompleteFilePath(folder + "/photo.tif", &record), HXS_NO_PROBLEM);
    EXPECT_EQ(record, folder + "/clickinfo.TXT");
    hxtest::writeFile(folder + "/SequenceInfo.txt", "x");
    EXPECT_EQ(getCompleteFilePath(folder + "/photo.tif", &record), HXS_NO_PROBLEM);
    EXPECT_EQ(record, folder + "/SequenceInfo.txt");

    record = "untouched";
    // The records lie one level down in seq and are not searched for there. On failure the output
    // string keeps its old text.
    EXPECT_EQ(getCompleteFilePath(m_root + "/photo.tif", &record), HXS_INVALID_IMAGE);
    EXPECT_EQ(record, "untouched");
    EXPECT_EQ(getCompleteFilePath(folder + "/photo.tif", nullptr), HXS_INVALID_POINTER);
}
