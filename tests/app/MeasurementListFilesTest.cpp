// The 2D column-list file of a user: creation byte for byte, repair without loss, reading lists.

#include "AppTestSupport.h"

#include "measurements/HXSMeasurementListFiles.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace measlists;

namespace {

// Builds one record section as the expected bytes. Only the header line ends in CR LF; entry lines
// and the closing blank line end in a bare LF, so section("Column Widths", {{"Max Columns", "3"}})
// gives "*** Column Widths:\t\r\nMax Columns:\t3\n\n". Changing one line end here breaks each byte
// comparison below.
QByteArray section(const char* key, const QList<QPair<const char*, QByteArray>>& lines)
{
    QByteArray s = QByteArray("*** ") + key + ":\t\r\n";
    for (const auto& l : lines)
        s += QByteArray(l.first) + ":\t" + l.second + "\n";
    return s + "\n";
}

// The whole default 2D file for the given column count and measurement type. Section order counts,
// because the result is compared byte for byte. With 3 columns the widths read "65,65,65". The two
// extra line feeds follow the blank line that closes the last section, so the file ends in four.
QByteArray newUserFile(int maxColumns, const QByteArray& type)
{
    QByteArray widths;
    for (int i = 0; i < maxColumns; ++i)
        widths += i ? ",65" : "65";
    return section("User List 1", {{"User List Name", "Counts"}, {"List", "14,15,16,17,18"}})
        + section("User List 2", {{"User List Name", "Radiance (Photons)"}, {"List", "19,20,21,22,23"}})
        + section("User List 3", {{"User List Name", "Radiant Efficiency"}, {"List", "24,25,26,27,28"}})
        + section("User List 4", {{"User List Name", "Efficiency"}, {"List", "29,30,31,32,33"}})
        + section("Column Widths", {{"Max Columns", QByteArray::number(maxColumns)}, {"Widths", widths}})
        + section("Measurement Controls", {{"Measurement Type", type}}) + "\n\n";
}

} // namespace

TEST(MeasurementListFiles, NewUser_FileByteExactFolder0755)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ROIs for JD");
    const QString path = folder + "/ROIMeasurements.txt";
    // The parent folder does not exist yet, so this call has to make it as well as the file.
    ASSERT_EQ(ensureUserListFile(path, 3, "Counts"), EListFile::Created);
    EXPECT_EQ(hxtest::readFile(path), newUserFile(3, "Counts"));
    // Owner, group and others: rwx r-x r-x.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777, QFile::Permissions(0x7755));
    EXPECT_EQ(listNames(path), QStringList({"Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency"}));
    // A valid file is left as it is.
    ASSERT_EQ(ensureUserListFile(path, 90, "Efficiency"), EListFile::Valid);
    // Still 3 columns and type "Counts", although the second call passed 90 and "Efficiency": the
    // arguments fill in a new file and do not update a valid one.
    EXPECT_EQ(hxtest::readFile(path), newUserFile(3, "Counts"));
}

TEST(MeasurementListFiles, DamagedFile_BackedUpAndCompletedWithoutLoss)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ROIMeasurements.txt");
    // The damage is two gaps: "User List 3" and the "Measurement Controls" section are absent.
    // "User List 5" is the user's own and must outlive the repair.
    const QByteArray damaged = section("User List 1", {{"User List Name", "Counts"}, {"List", "14,15"}})
        + section("User List 2", {{"User List Name", "Radiance (Photons)"}, {"List", "19"}})
        + section("User List 4", {{"User List Name", "Efficiency"}, {"List", "29"}})
        + section("User List 5", {{"User List Name", "Mine"}, {"List", "3,,x,99,-1,5"}})
        + section("Column Widths", {{"Max Columns", "2"}, {"Widths", "80,90"}}) + "\n\n";
    hxtest::writeFile(path, damaged);
    ASSERT_EQ(ensureUserListFile(path, 56, "Counts"), EListFile::Repaired);
    // The backup has to hold the bytes from before the repair, not the completed file.
    EXPECT_EQ(hxtest::readFile(path + ".bak"), damaged);
    const QStringList names = listNames(path);
    EXPECT_TRUE(names.contains("Mine"));
    // This is the default list that was absent as number 3. Only its presence is checked here, not
    // its position.
    EXPECT_TRUE(names.contains("Radiant Efficiency"));
    // The user's list is kept as it was written: its parts that are no number read as 0.
    EXPECT_EQ(listIds(path, "MINE", 56), QList<int>({3, 0, 0, 5}));
    EXPECT_EQ(listIds(path, "Radiant Efficiency", 56), QList<int>({24, 25, 26, 27, 28}));
}

TEST(MeasurementListFiles, UnreadableFile_LeftUntouched)
{
    QTemporaryDir dir;
    // A folder in the file's place cannot be read as a record.
    const QString path = dir.filePath("ROIMeasurements.txt");
    ASSERT_TRUE(QDir().mkpath(path));
    // A path that exists but cannot be read must not be taken for an absent file, which would be
    // reported as Created.
    EXPECT_EQ(ensureUserListFile(path, 56, "Counts"), EListFile::Unreadable);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(listNames(path).isEmpty());
}

TEST(MeasurementListFiles, ListsBeyondTheSectionCountAreNotSeen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ROIMeasurements.txt");
    QByteArray text;
    const char* keys[] = {"User List 1", "User List 2", "User List 3", "User List 4", "User List 9"};
    // Each list is named after the last digit of its key, so the names returned tell which
    // sections were read.
    for (const char* key : keys)
        text += section(key, {{"User List Name", QByteArray(key).right(1)}, {"List", "1"}});
    // This section and the next count too: with the five lists they make seven sections, so number
    // 9 lies above the count and numbers 1 to 4 lie within it.
    text += section("Column Widths", {{"Max Columns", "1"}, {"Widths", "65"}});
    text += section("Measurement Controls", {{"Measurement Type", "1"}});
    hxtest::writeFile(path, text);
    EXPECT_EQ(listNames(path), QStringList({"1", "2", "3", "4"}));
}

TEST(MeasurementListFiles, ParseRules_Table)
{
    // A part that is no number reads as 0; numbers outside the catalogue are skipped.
    EXPECT_EQ(parseIds("3,,x,99,-1,5", 81), QList<int>({3, 0, 0, 5}));
    // Empty text counts as one empty part, which reads as 0. parseWidths differs: it gives an
    // empty list for the same input.
    EXPECT_EQ(parseIds("", 81), QList<int>({0}));
    // The limit itself is excluded: with 15, the number 14 stays while 15 and 16 are dropped.
    EXPECT_EQ(parseIds("14,15,16", 15), QList<int>({14}));
    EXPECT_EQ(joinIds({14, 15, 16}), "14,15,16");
    // An empty list does not survive a round trip, since parseIds turns this empty text back into
    // a single 0.
    EXPECT_EQ(joinIds({}), "");
    // The unreadable part becomes 0 instead of being dropped, so 90 stays the width of the third
    // column.
    EXPECT_EQ(parseWidths("80,x,90"), QList<int>({80, 0, 90}));
    EXPECT_TRUE(parseWidths("").isEmpty());
}

TEST(MeasurementListFiles, AddUpdateDelete_NumberingWithoutGaps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ROIMeasurements.txt");
    ASSERT_EQ(ensureUserListFile(path, 56, "Counts"), EListFile::Created);
    for (int i = 0; i < 4; ++i) {
        // The blanks around the name are trimmed before it is stored, as the list of names below
        // shows. The ids differ per list, {1, 14} up to {4, 14}, so a later check can tell whether
        // ids moved with their name.
        const SListChange added = addUserList(path, QStringLiteral(" Mine %1 ").arg(i), {i + 1, 14});
        ASSERT_EQ(added.status, HXS_NO_PROBLEM);
        // The four default lists hold numbers 1 to 4, so the new ones take 5, 6, 7 and 8.
        EXPECT_EQ(added.strKey, listSectionKey(5 + i));
    }
    EXPECT_EQ(listNames(path).mid(4), QStringList({"Mine 0", "Mine 1", "Mine 2", "Mine 3"}));

    // The list is found whatever the case of the name, and it takes over the spelling passed in:
    // it is listed as "MINE 2" from here on.
    const SListChange updated = updateUserList(path, "MINE 2", {20, 21});
    ASSERT_EQ(updated.status, HXS_NO_PROBLEM);
    EXPECT_EQ(updated.strKey, "User List 7");
    EXPECT_EQ(listIds(path, "mine 2", 56), QList<int>({20, 21}));
    EXPECT_EQ(updateUserList(path, "Nobody", {1}).status, HXS_MATCH_NOT_FOUND);

    // Deleting the sixth list renumbers the seventh and eighth; the other sections keep their keys.
    const QByteArray before = hxtest::readFile(path);
    ASSERT_EQ(deleteUserList(path, "mine 1").status, HXS_NO_PROBLEM);
    EXPECT_EQ(listNames(path), QStringList({"Counts", "Radiance (Photons)", "Radiant Efficiency", "Efficiency",
                                            "Mine 0", "MINE 2", "Mine 3"}));
    // "Mine 3" was added with i = 3, so its ids are {4, 14}; they must follow it from number 8 to
    // number 7.
    EXPECT_EQ(listIds(path, "Mine 3", 56), QList<int>({4, 14}));
    const QByteArray after = hxtest::readFile(path);
    EXPECT_TRUE(after.contains("*** Column Widths:\t\r\n"));
    EXPECT_TRUE(after.contains("*** User List 7:\t\r\nUser List Name:\tMine 3\n"));
    EXPECT_FALSE(after.contains("User List 8"));
    EXPECT_LT(after.size(), before.size());
    // The next new list takes the first free number again.
    EXPECT_EQ(addUserList(path, "Again", {1}).strKey, "User List 8");
}

TEST(MeasurementListFiles, ChangesOfUnreadableOrUnwritableFiles_Refused)
{
    QTemporaryDir dir;
    const QString blocked = dir.filePath("blocked.txt");
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_EQ(addUserList(blocked, "X", {1}).status, HXS_OPEN_FAILED);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(deleteUserList(blocked, "X").status, HXS_OPEN_FAILED);
    // Unlike ensureUserListFile, which makes an absent folder, adding a list fails here. Only the
    // failure is checked, not its exact code.
    EXPECT_NE(addUserList(dir.filePath("no/such/folder/list.txt"), "X", {1}).status, HXS_NO_PROBLEM);
}

TEST(MeasurementListFiles, ThreeDFiles_DefaultsVerifiedAndRepaired)
{
    QTemporaryDir dir;
    const QString volumetric = dir.filePath("VolumetricDataROIMeasurements.txt");
    // The flag picks the set of defaults: false gives the three lists compared below, true the
    // four lists of the voxel file.
    ASSERT_EQ(ensure3DListFile(volumetric, false), EListFile::Created);
    QByteArray widths = "65";
    for (int i = 1; i < 24; ++i)
        widths += ",65";
    // The 3D file names its width section "Column Info" and has no "Measurement Controls" section,
    // so newUserFile cannot serve as the expected text.
    EXPECT_EQ(hxtest::readFile(volumetric),
              section("User List 1", {{"User List Name", "Counts"}, {"List", "3,4,5,6,7,8"}})
                  + section("User List 2", {{"User List Name", "Absorption"}, {"List", "9,10,11,12,13,14"}})
                  + section("User List 3", {{"User List Name", "Hounsfield"}, {"List", "15,16,17,18,19,20"}})
                  + section("Column Info", {{"Max Columns", "24"}, {"Widths", widths}}) + "\n\n");
    EXPECT_EQ(ensure3DListFile(volumetric, false), EListFile::Valid);
    // A user list comes after "Column Info" as User List 4.
    EXPECT_EQ(addUserList(volumetric, "Mine", {3, 9}).strKey, "User List 4");

    const QString voxels = dir.filePath("SourceVoxelsROIMeasurements.txt");
    ASSERT_EQ(ensure3DListFile(voxels, true), EListFile::Created);
    EXPECT_EQ(listNames(voxels),
              QStringList({"photons/sec", "cells", QString::fromUtf8("pmol M-\xC2\xB9 cm-\xC2\xB9"), "pmol"}));
    // The name must match as a whole, because "pmol" also begins the name of the third list.
    EXPECT_EQ(listIds(voxels, "pmol", 30), QList<int>({18, 19, 20, 21, 22}));

    // A default list renamed in another case fails the check: backed up and rewritten.
    QByteArray text = hxtest::readFile(volumetric);
    // Looking up a list ignores case, but the check of the default names does not, so this one
    // letter is enough to make the file invalid.
    text.replace("Absorption", "absorption");
    hxtest::writeFile(volumetric, text);
    EXPECT_EQ(ensure3DListFile(volumetric, false), EListFile::Repaired);
    EXPECT_EQ(hxtest::readFile(volumetric + ".bak"), text);
    // "Mine", added above as User List 4, is gone: this repair writes the defaults afresh, and the
    // user's list remains only in the backup. The 2D repair keeps such lists.
    EXPECT_EQ(listNames(volumetric), QStringList({"Counts", "Absorption", "Hounsfield"}));
}
