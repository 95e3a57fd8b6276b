// Saved browse column lists: list texts, storing under a name, the preference file written at
// once and read back, and the checks of a new list name.

#include "AppTestSupport.h"

#include "browse/HXSBrowseColumnLists.h"

#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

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

TEST(BrowseColumnLists, SaveList_ReplacesByNameAndIsInThePreferenceFileAtOnce)
{
    CPLPreferenceUser user(QStringLiteral("BRW.txt"), QString());
    ASSERT_EQ(saveList(&user, {"Experiment", "Time Point"}, "Mouse"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"Mouse"}));
    EXPECT_EQ(listTextForName(&user, "mouse"), "10,13");
    ASSERT_EQ(saveList(&user, {"Group"}, "MOUSE"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"MOUSE"}));
    ASSERT_EQ(saveList(&user, {"Sex", "View"}, "Rat"), HXS_NO_PROBLEM);
    EXPECT_EQ(savedNames(&user), QStringList({"MOUSE", "Rat"}));
    EXPECT_TRUE(listTextForName(&user, "Hamster").isEmpty());

    const QString path = user.getUserFilePath();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The lists are in the file as soon as they are saved.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("*** User Saved Browse List:\t\r\nUser List Name 1:\tMOUSE\nList 1:\t3\n"
                               "User List Name 2:\tRat\nList 2:\t17,18\n"));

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
