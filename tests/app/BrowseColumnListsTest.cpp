// Saved browse column lists: list texts, storing under a name in the user's preferences, the
// preference file written with them and read back, and the checks of a new list name.

#include "AppTestSupport.h"

#include "browse/HXSBrowseColumnLists.h"

#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace browsecolumns;

TEST(BrowseColumnLists, ListTexts_Table)
{
    EXPECT_EQ(labelsForListText("10,13,14,29"), QStringList({"Experiment", "Time Point", "Animal Number", "Date and Time"}));
    EXPECT_EQ(labelsForListText("3,,x,99,-1,5"), QStringList({"Group", "Click Number", "Click Number", "Pathogen"}));
    EXPECT_TRUE(labelsForListText("").isEmpty());
    EXPECT_EQ(listTextForLabels({"Experiment", "Group*", "Time Point"}), "10,13");
    EXPECT_EQ(listTextForLabels({"Group*", "experiment"}), "");
    EXPECT_EQ(listTextForLabels({"Time Point**", "EM Gain"}), "44,46");
    EXPECT_EQ(columnLabel(47), "");
    EXPECT_EQ(listFields("1,,2"), QList<int>({1, 0, 2}));
}

// A save changes the user's preferences in memory at once and shows nothing; the lists reach the
// preference file when the user's preferences are saved, and a new session reads them back.
TEST(BrowseColumnLists, SaveList_ReplacesByNameInMemory_InThePreferenceFileWithTheUsersPreferences)
{
    // The users' preference files in a program-data folder of this test's own.
    apptest::ScopedSupportRoot root;
    ASSERT_EQ(CHXPreference::loadPreferences(), HXS_NO_PROBLEM);
    apptest::LogCapture log;
    CPLPreferenceUser user(QStringLiteral("BRW"), QString());
    const QString path = user.getUserFilePath();
    ASSERT_TRUE(path.startsWith(root.path())) << path.toStdString();
    ASSERT_EQ(saveList(&user, {"Experiment", "Time Point"}, "Mouse"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"Mouse"}));
    EXPECT_EQ(listTextForName(&user, "mouse"), "10,13");
    ASSERT_EQ(saveList(&user, {"Group"}, "MOUSE"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"MOUSE"}));
    ASSERT_EQ(saveList(&user, {"Sex", "View"}, "Rat"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"MOUSE", "Rat"}));
    EXPECT_TRUE(listTextForName(&user, "Hamster").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path)) << "a save wrote the preference file";

    // Written with the rest of the user's preferences, readable by the user only.
    ASSERT_EQ(user.saveData(), HXS_NO_PROBLEM);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("*** User Saved Browse List:\t\r\nUser List Name 1:\tMOUSE\nList 1:\t3\n"
                                        "User List Name 2:\tRat\nList 2:\t17,18\n"));
    CPLPreferenceUser next(QStringLiteral("BRW"), QString());
    ASSERT_EQ(next.loadData(path), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&next), QStringList({"MOUSE", "Rat"}));
    EXPECT_EQ(listTextForName(&next, "rat"), "17,18");

    // A user whose preference file cannot be written (a folder stands in its place): the save
    // stores the list all the same and tells nothing.
    CPLPreferenceUser blocked(QStringLiteral("BRX"), QString());
    ASSERT_TRUE(QDir().mkpath(blocked.getUserFilePath()));
    ASSERT_EQ(saveList(&blocked, {"Group"}, "Mouse"), HXS_NO_PROBLEM);
    EXPECT_EQ(listTextForName(&blocked, "Mouse"), "3");
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('|').toStdString();

    EXPECT_EQ(saveList(nullptr, {"Group"}, "X"), HXS_INVALID_POINTER);
}

TEST(BrowseColumnLists, NewListName_Checks)
{
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        {QString(30, QLatin1Char('a')), true},
        {QString(31, QLatin1Char('a')), false},
        {"  ", false},
        {"a#b", false},
        {"a/b", false},
        {"a\\b", false},
        {"default", false},
        {"CUSTOMIZED (UNSAVED)", false},
        {QString::fromUtf8("Souris \xC3\xA9t\xC3\xA9"), true},
        {QString::fromUtf8("\xE5\xAE\x9E\xE9\xAA\x8C"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newListNameProblem(c.name).isEmpty(), c.accepted) << c.name.toStdString();
}
