// User ROI menus and 3D ROI file lists: numbering, entries, re-rooting of stored paths, deletion,
// and refusal of names and stored paths that lead out of the user's ROI folder.

#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using hxtoolkittest::PreferenceRoot;

namespace {

// Each test starts with the user ABC active and already saved, so there is a profile on disk to
// compare with. A fatal failure in SetUp keeps the test body from running.
class UserRoiFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_user = m_root.activate(QStringLiteral("ABC"));
        ASSERT_NE(m_user, nullptr);
        ASSERT_EQ(m_user->saveData(), HXS_NO_PROBLEM);
    }
    QString roiFolder() const { return m_root.profiles() + QStringLiteral("/ROIs for ABC"); }
    // The pointer starts as null, and the tests read a null result as "no such section".
    CPLSection* section(const QString& key) const
    {
        CPLSection* found = nullptr;
        m_user->getCustomSettingsSection(key, &found);
        return found;
    }
    // Puts an entry straight into the settings as if it had come from a profile, without going
    // through saveRoiMenuAndFileNames. This lets tests store old or hostile paths that saving
    // would not produce. The section is handed to the user and not deleted here.
    CPLSection* addEntry(const QString& key, const QString& menu, const QString& file)
    {
        auto* entry = new CPLSection(key, QString());
        entry->addKeyValue(QStringLiteral("File On Disk"), file);
        entry->addKeyValue(QStringLiteral("Menu Name"), menu);
        entry->addKeyValue(QStringLiteral("On"), QStringLiteral("1"));
        m_user->addCustomSettingsSection(entry);
        return entry;
    }

    PreferenceRoot m_root;
    CPLPreferenceUser* m_user = nullptr;
};

} // namespace

TEST_F(UserRoiFilesTest, SaveNewName_EmptyFolder_FirstFileSectionAndSavedFile)
{
    QString path;
    // These tests pass -1 for a name that is new to the menu and 0 when the name, in some
    // spelling, is there already.
    EXPECT_EQ(m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Left lung"), &path), HXS_NO_PROBLEM);
    EXPECT_EQ(path, roiFolder() + QStringLiteral("/ROI_1_ABC.txt"));
    EXPECT_TRUE(QFileInfo(roiFolder()).isDir());
    // The mask leaves out Qt's owner digit; the rest stands for mode 0755, so group and others
    // cannot write.
    EXPECT_EQ(QFileInfo(roiFolder()).permissions() & 0x0FFF, 0x0755);
    ASSERT_NE(section(QStringLiteral("ROI File 1")), nullptr);
    EXPECT_EQ(m_user->getROIMenuNames(), QStringList {QStringLiteral("Left lung")});
    const QByteArray saved = hxtest::readFile(m_root.userFile(QStringLiteral("ABC")));
    // The stored path is relative to the program data folder, while the call returned a full one.
    // The header line ends in CR LF and the value lines in a bare LF; the comparison is by bytes,
    // so a change of line ends fails here.
    EXPECT_TRUE(saved.contains("*** ROI File 1:\t\r\nFile On Disk:\tprofiles/ROIs for ABC/ROI_1_ABC.txt\nMenu Name:\tLeft lung\nOn:\t1\n"));
    QString found;
    // Looking up a menu name ignores case, and the relative path from the settings comes back as
    // the full path.
    m_user->getRoiFileNameForMenuName(QStringLiteral("LEFT LUNG"), &found);
    EXPECT_EQ(found, path);
}

TEST_F(UserRoiFilesTest, NextFileName_ExistingFiles_SmallestFreeNumber)
{
    // Files 1 and 3 leave 2 free. ROI_2_x.txt takes the number 2 although it carries another id,
    // so the next is 3. A lone 901 gives 2, not 1. A negative number and an unrelated file count
    // for nothing, which gives 1.
    const struct {
        QStringList files;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("ROI_1_ABC.txt"), QStringLiteral("ROI_3_ABC.txt")}, "ROI_2_ABC.txt"},
        {{QStringLiteral("ROI_1_ABC.txt"), QStringLiteral("ROI_2_x.txt")}, "ROI_3_ABC.txt"},
        {{QStringLiteral("ROI_901_ABC.txt")}, "ROI_2_ABC.txt"},
        {{QStringLiteral("ROI_-1_ABC.txt"), QStringLiteral("notes.txt")}, "ROI_1_ABC.txt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a folder of its own, numbers1 to numbers4, so files of one case cannot
        // take numbers in the next.
        const QString folder = m_root.path() + QStringLiteral("/numbers%1").arg(++n);
        for (const QString& file : c.files)
            hxtest::writeFile(folder + QLatin1Char('/') + file, "x");
        QString name;
        m_user->getNextRoiFileNameFromUserFolder(folder, &name);
        EXPECT_EQ(name, QString::fromLatin1(c.expected)) << n;
    }
}

TEST_F(UserRoiFilesTest, SaveExistingName_SameCaseOrOther_ReuseOrNewEntry)
{
    QString first;
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Tumor"), &first);
    // The file has to exist before "TUMOR" is saved below, because new numbers are chosen from the
    // files in the folder.
    hxtest::writeFile(first, "rois"); // the ROI tools write the set to the path they were given
    QString again;
    // The same spelling reuses the entry and its path, and no second section appears.
    m_user->saveRoiMenuAndFileNames(0, QStringLiteral("Tumor"), &again);
    EXPECT_EQ(again, first);
    EXPECT_EQ(section(QStringLiteral("ROI File 2")), nullptr);
    QString other;
    // Another spelling counts as a new set when saving, with a section and a file of its own,
    // although the lookup by menu name treats both spellings alike.
    m_user->saveRoiMenuAndFileNames(0, QStringLiteral("TUMOR"), &other);
    EXPECT_NE(other, first);
    EXPECT_NE(section(QStringLiteral("ROI File 2")), nullptr);
}

// Sections 1 and 3 exist, so the new entry must become section 2 instead of 4. The entries are
// made by hand because saving in a row would leave no gap.
TEST_F(UserRoiFilesTest, SaveNewName_GapInSections_FillsGap)
{
    addEntry(QStringLiteral("ROI File 1"), QStringLiteral("One"), QStringLiteral("profiles/ROIs for ABC/ROI_1_ABC.txt"));
    addEntry(QStringLiteral("ROI File 3"), QStringLiteral("Three"), QStringLiteral("profiles/ROIs for ABC/ROI_3_ABC.txt"));
    QString path;
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Two"), &path);
    CPLSection* two = section(QStringLiteral("ROI File 2"));
    ASSERT_NE(two, nullptr);
    QString menu;
    two->getValue(QStringLiteral("Menu Name"), &menu);
    EXPECT_EQ(menu, QStringLiteral("Two"));
}

TEST_F(UserRoiFilesTest, StoredOldPath_ColonSeparators_Rerooted)
{
    addEntry(QStringLiteral("ROI File 1"), QStringLiteral("Old"),
             QStringLiteral("Macintosh HD:Library:Application Support:Vardel:Profiles:ROIs for ABC:ROI_7_ABC.txt"));
    // The stored path names a folder of another machine layout. The file name at its end is kept
    // and placed in the current ROI folder.
    QString path;
    m_user->getRoiFileNameForMenuName(QStringLiteral("old"), &path);
    EXPECT_EQ(path, roiFolder() + QStringLiteral("/ROI_7_ABC.txt"));
    // The result is overwritten even when the name is unknown: the program data folder with a
    // trailing slash, not an empty string and not the earlier path.
    m_user->getRoiFileNameForMenuName(QStringLiteral("unknown"), &path);
    EXPECT_EQ(path, m_root.programData() + QLatin1Char('/'));
}

TEST_F(UserRoiFilesTest, StoredPathOutsideFolder_Refused_NothingDeleted)
{
    const QString outside = m_root.profiles() + QStringLiteral("/ABC.txt");
    ASSERT_TRUE(QFileInfo::exists(outside));
    // This path starts in the user's own ROI folder but resolves to profiles/ABC.txt, the user's
    // own profile. Deleting the set without resolving the path would delete the profile.
    addEntry(QStringLiteral("ROI File 1"), QStringLiteral("Evil"), QStringLiteral("profiles/ROIs for ABC/../ABC.txt"));
    addEntry(QStringLiteral("ROI File 2"), QStringLiteral("Other user"),
             QStringLiteral("profiles/ROIs for XYZ/ROI_1_XYZ.txt"));
    hxtest::writeFile(m_root.profiles() + QStringLiteral("/ROIs for XYZ/ROI_1_XYZ.txt"), "theirs");
    QString path;
    m_user->getRoiFileNameForMenuName(QStringLiteral("Evil"), &path);
    // A refused path gives the same answer as an unknown name, so the caller never gets a path to
    // the file outside.
    EXPECT_EQ(path, m_root.programData() + QLatin1Char('/'));
    // Deleting still removes both entries from the menu; just the files they point to are left
    // alone.
    m_user->deleteUserRoiMenuItem(QStringLiteral("Evil"));
    m_user->deleteUserRoiMenuItem(QStringLiteral("Other user"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(m_root.profiles() + QStringLiteral("/ROIs for XYZ/ROI_1_XYZ.txt")));
    EXPECT_TRUE(m_user->getROIMenuNames().isEmpty());
}

TEST_F(UserRoiFilesTest, DeleteName_TwoEntries_BothFilesAndEntriesGone)
{
    QString a;
    QString b;
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Twice"), &a);
    // Writing the first file takes number 1, so the second save has to choose another path.
    hxtest::writeFile(a, "a");
    m_user->saveRoiMenuAndFileNames(0, QStringLiteral("twice"), &b);
    hxtest::writeFile(b, "b");
    ASSERT_NE(a, b);
    // A third spelling matches both entries, so one call removes two files and two sections.
    EXPECT_EQ(m_user->deleteUserRoiMenuItem(QStringLiteral("TWICE")), HXS_NO_PROBLEM);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(m_user->getROIMenuNames().isEmpty());
}

TEST_F(UserRoiFilesTest, DeleteName_FileCannotBeRemoved_FailsAndKeepsThatEntry)
{
    QString stays;
    QString goes;
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Twice"), &stays);
    hxtest::writeFile(stays, "a");
    m_user->saveRoiMenuAndFileNames(0, QStringLiteral("twice"), &goes);
    hxtest::writeFile(goes, "b");
    ASSERT_NE(stays, goes);
    // A folder in the first file's place: no removal gets through, not even as root.
    ASSERT_TRUE(QFile::remove(stays));
    ASSERT_TRUE(QDir().mkpath(stays + QStringLiteral("/inside")));
    // The first entry fails, yet the second is still handled: its file and entry go. The status
    // reports the failure, and the failed entry stays in the menu so that its name still leads to
    // what is on disk.
    EXPECT_EQ(m_user->deleteUserRoiMenuItem(QStringLiteral("TWICE")), HXS_DELETE_FAILED);
    EXPECT_TRUE(QFileInfo(stays).isDir());
    EXPECT_FALSE(QFileInfo::exists(goes));
    EXPECT_EQ(m_user->getROIMenuNames(), QStringList {QStringLiteral("Twice")});
    QString found;
    m_user->getRoiFileNameForMenuName(QStringLiteral("Twice"), &found);
    EXPECT_EQ(found, stays);
    // A set whose file is gone already still goes without a failure.
    ASSERT_TRUE(QDir(stays).removeRecursively());
    EXPECT_EQ(m_user->deleteUserRoiMenuItem(QStringLiteral("Twice")), HXS_NO_PROBLEM);
    EXPECT_TRUE(m_user->getROIMenuNames().isEmpty());
}

TEST_F(UserRoiFilesTest, SaveNewName_FolderCannotBeMade_FailsAndRecordsNothing)
{
    // A plain file where the ROI folder goes.
    hxtest::writeFile(roiFolder(), "not a folder");
    // The profile's bytes before the call; comparing them afterwards shows that the failure left
    // the saved settings alone too, not just the ones in memory.
    const QByteArray before = hxtest::readFile(m_root.userFile(QStringLiteral("ABC")));
    QString path;
    // The folder has to be made before an entry is recorded, or the menu would list a set that has
    // no place on disk.
    EXPECT_EQ(m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Left lung"), &path), HXS_MKDIR_FAILED);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(m_user->getROIMenuNames().isEmpty());
    EXPECT_EQ(section(QStringLiteral("ROI File 1")), nullptr);
    EXPECT_EQ(hxtest::readFile(m_root.userFile(QStringLiteral("ABC"))), before);
}

TEST_F(UserRoiFilesTest, ForgetEntry_NewSetNotWritten_OnlyThatEntryGoesAndNoFileIsTouched)
{
    QString kept;
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("Kept"), &kept);
    hxtest::writeFile(kept, "kept");
    QString unwritten;
    // No file is written for this set, which is the state after a save that failed or was given
    // up.
    m_user->saveRoiMenuAndFileNames(-1, QStringLiteral("New"), &unwritten);
    ASSERT_NE(kept, unwritten);
    ASSERT_EQ(m_user->getROIMenuNames(), QStringList({QStringLiteral("Kept"), QStringLiteral("New")}));
    // The other entry's file under the new entry's name is not the new entry's.
    EXPECT_EQ(m_user->forgetRoiMenuEntry(QStringLiteral("New"), kept), HXS_NO_PROBLEM);
    EXPECT_EQ(m_user->getROIMenuNames().size(), 2);
    EXPECT_EQ(m_user->forgetRoiMenuEntry(QStringLiteral("New"), unwritten), HXS_NO_PROBLEM);
    EXPECT_EQ(m_user->getROIMenuNames(), QStringList {QStringLiteral("Kept")});
    EXPECT_EQ(hxtest::readFile(kept), QByteArray("kept"));
    // Saved: the preference file on disk lists only the kept set.
    const QByteArray saved = hxtest::readFile(m_root.userFile(QStringLiteral("ABC")));
    EXPECT_TRUE(saved.contains("Menu Name:\tKept"));
    EXPECT_FALSE(saved.contains("Menu Name:\tNew"));
}

TEST_F(UserRoiFilesTest, ThreeDimensional_SaveFindDelete_EntriesInFile)
{
    QString path;
    m_user->save3DROIFileDetails(QStringLiteral("Heart"), &path);
    EXPECT_EQ(path, roiFolder() + QStringLiteral("/Heart.txt"));
    EXPECT_TRUE(QFileInfo(roiFolder()).isDir());
    EXPECT_EQ(m_user->get3DROIMenuNames(), QStringList {QStringLiteral("Heart")});
    // With the owner digit masked off, 0x0600 means that the profile can be read and written by
    // its user and nobody else.
    EXPECT_EQ(QFileInfo(m_root.userFile(QStringLiteral("ABC"))).permissions() & 0x0FFF, 0x0600);

    QString again;
    // Unlike the numbered sets, a 3D set is found regardless of case when saving, so "HEART"
    // returns the existing path and adds nothing.
    m_user->save3DROIFileDetails(QStringLiteral("HEART"), &again);
    EXPECT_EQ(again, path);
    EXPECT_EQ(m_user->get3DROIMenuNames().size(), 1);
    QString found;
    m_user->get3DROIFileName(QStringLiteral("heart"), &found);
    EXPECT_EQ(found, path);

    hxtest::writeFile(path, "roi");
    // Deleting compares the exact spelling, so "heart" leaves file and entry in place. It is tried
    // first because after the matching delete there would be nothing left to show this.
    m_user->delete3DROIFileDetails(QStringLiteral("heart"));
    EXPECT_TRUE(QFileInfo::exists(path));
    m_user->delete3DROIFileDetails(QStringLiteral("Heart"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(m_user->get3DROIMenuNames().isEmpty());
}

TEST_F(UserRoiFilesTest, ThreeDimensional_UnsafeNames_Refused)
{
    for (const char* name : {"../escape", "a/b", "x:y"}) {
        // A refusal shows in the output path keeping its starting value. The names hold a parent
        // folder, a slash and a colon, since a 3D set's menu name becomes its file name.
        QString path = QStringLiteral("unchanged");
        m_user->save3DROIFileDetails(QString::fromLatin1(name), &path);
        EXPECT_EQ(path, QStringLiteral("unchanged")) << name;
    }
    EXPECT_TRUE(m_user->get3DROIMenuNames().isEmpty());
}

TEST_F(UserRoiFilesTest, ThreeDimensional_TwoLabelSets_BlocksSurviveSave)
{
    QString text = QStringLiteral("*** User Label Name Set:\tFirst\r\nA:\t\r\n\r\n*** User Label Name Set:\tSecond\r\nB:\t\r\n\r\n");
    // The label sets are static, so they must be loaded before the new user is activated and saved
    // for the profile to contain both blocks.
    ASSERT_EQ(CPLPreferenceManager::loadLabelData(&text), HXS_NO_PROBLEM);
    CPLPreferenceUser* user = m_root.activate(QStringLiteral("TWO"));
    ASSERT_EQ(user->saveData(), HXS_NO_PROBLEM);
    QString path;
    // Saving a 3D set rewrites the profile, and both label blocks have to come through that
    // rewrite beside the new entry.
    user->save3DROIFileDetails(QStringLiteral("Liver"), &path);
    const QByteArray saved = hxtest::readFile(m_root.userFile(QStringLiteral("TWO")));
    EXPECT_TRUE(saved.contains("*** User Label Name Set:\tFirst"));
    EXPECT_TRUE(saved.contains("*** User Label Name Set:\tSecond"));
    EXPECT_TRUE(saved.contains("Menu Name:\tLiver"));
    // The static label sets outlive this test, so the default data is asked for again before other
    // tests run.
    CPLPreferenceManager::addDefaultLabelData();
}
