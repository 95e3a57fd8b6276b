/*
 * Exercises the text block that pairs a named set of labels with one value list per label.
 * CPLLabelDataSet takes the set name from the head line and a label from the text before each
 * colon; CPLPreferenceKey turns one line of semicolon-ended values into a list and back.
 * CPLPreferenceKeyList joins the two by position: key i belongs to label i, both when it loads a
 * block and when it writes one. Expected blocks are compared as exact text, so tabs and line ends
 * count.
 */
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLPreferenceKey.h"
#include "hxformats/records/PLPreferenceKeyList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// The closing blank line adds no label, so the count is 2. Indexes on either side of the range, -1
// and 2 here, give a null string, so a caller can probe without checking the count first.
TEST(LabelDataSet, LoadData_NameAndKeysFromABlock)
{
    CPLLabelDataSet set;
    ASSERT_EQ(set.loadData("*** User Label Name Set:\tHelvix Universal\nUser:\t\nGroup:\t\n\n"), HXS_NO_PROBLEM);
    QString name;
    set.getLabelName(&name);
    EXPECT_EQ(name, "Helvix Universal");
    QStringList keys;
    set.getLabelData(&keys);
    EXPECT_EQ(keys, QStringList({"User", "Group"}));
    EXPECT_EQ(set.getCount(), 2);
    EXPECT_TRUE(set[-1].isNull());
    EXPECT_TRUE(set[2].isNull());
    EXPECT_EQ(set[1], "Group");
}

// The key in the head line matches in any case, but the stars and the tab after the colon are
// required. A well-formed line with another key reports HXS_SECTION_NOT_FOUND; a malformed one, or
// one whose name is empty once the # comment is cut, reports HXS_INVALID_CHARACTERS. Cutting the
// comment leaves the blanks before it, hence "Mine" with two trailing spaces.
TEST(LabelDataSet, LoadLabelName_HeadLineRules)
{
    struct Case {
        const char* line;
        ESTATUS status;
        const char* name;
    } cases[] = {
        {"*** user label name set:\tMine", HXS_NO_PROBLEM, "Mine"},
        {"*** User Label Name Set:\tMine  #old", HXS_NO_PROBLEM, "Mine  "},
        {"*** User Input:\tMine", HXS_SECTION_NOT_FOUND, ""},
        {"*** User Label Name Set: Mine", HXS_INVALID_CHARACTERS, ""},
        {"*** User Label Name Set:\t#old", HXS_INVALID_CHARACTERS, ""},
        {"User Label Name Set:\tMine", HXS_INVALID_CHARACTERS, ""},
        {"", HXS_INVALID_CHARACTERS, ""},
    };
    for (const Case& c : cases) {
        CPLLabelDataSet set;
        EXPECT_EQ(set.loadLabelName(c.line), c.status) << c.line;
        QString name;
        set.getLabelName(&name);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.line;
    }
}

TEST(LabelDataSet, LoadData_LastLineAndNamedSets)
{
    // The final newline matters: "Sex : Male" yields "Sex" at the very end of the block but "Sex "
    // when a newline follows. A last line without a colon and a line with nothing before its colon
    // add no label, while "B:" counts even without a tab.
    struct Case {
        const char* block;
        QStringList keys;
    } cases[] = {
        {"*** User Label Name Set:\tS\nSex : Male", {"Sex"}},
        {"*** User Label Name Set:\tS\nSex : Male\n", {"Sex "}},
        {"*** User Label Name Set:\tS\nA:\t1\nno colon", {"A"}},
        {"*** User Label Name Set:\tS\n:\tempty\nB:", {"B"}},
    };
    for (const Case& c : cases) {
        CPLLabelDataSet set;
        ASSERT_EQ(set.loadData(c.block), HXS_NO_PROBLEM) << c.block;
        QStringList keys;
        set.getLabelData(&keys);
        EXPECT_EQ(keys, c.keys) << c.block;
    }
    // A set that has a name skips the first line, even a key line.
    CPLLabelDataSet named("Given");
    named.loadData("First:\t1\nSecond:\t2\n");
    QStringList keys;
    named.getLabelData(&keys);
    EXPECT_EQ(keys, QStringList({"Second"}));

    // The wrong head line stops the load before any label is taken, so the count stays 0 although
    // "A" follows.
    CPLLabelDataSet wrong;
    EXPECT_EQ(wrong.loadData("*** User Input:\t\nA:\t1\n"), HXS_SECTION_NOT_FOUND);
    EXPECT_EQ(wrong.getCount(), 0);
    EXPECT_EQ(wrong.setLabelName(""), HXS_INVALID_INPUT);
    EXPECT_EQ(wrong.getLabelName(nullptr), HXS_INVALID_INPUT);
}

// A semicolon ends a value rather than separating two, so "Male;Female" reads back as "Male" alone
// and ";;" as two empty values. Loading therefore accepts empty values that addValue refuses.
TEST(PreferenceKey, ValuesLine_WrittenAndReadBack)
{
    CPLPreferenceKey key;
    EXPECT_EQ(key.addValue("Male"), HXS_NO_PROBLEM);
    EXPECT_EQ(key.addValue("Female"), HXS_NO_PROBLEM);
    EXPECT_EQ(key.addValue(""), HXS_INVALID_INPUT);
    QString line;
    key.getSaveBuffer(&line);
    EXPECT_EQ(line, "Male;Female;");
    struct Case {
        const char* line;
        QStringList values;
    } cases[] = {{"Male;Female;", {"Male", "Female"}}, {"Male;Female", {"Male"}}, {";;", {"", ""}}, {"", {}}};
    for (const Case& c : cases) {
        CPLPreferenceKey read;
        read.loadData(c.line);
        QStringList* values = nullptr;
        read.getCompleteData(&values);
        EXPECT_EQ(*values, c.values) << c.line;
    }
}

TEST(PreferenceKey, EditingOperations_CheckTheirIndexes)
{
    CPLPreferenceKey empty;
    EXPECT_EQ(empty.moveDown(0), HXS_INVALID_INPUT);
    EXPECT_EQ(empty.moveUp(0), HXS_INVALID_INPUT);
    CPLPreferenceKey key;
    // The list goes a,b,a,c, then b,a,a,c after moveDown(0), then b,a,c,a after moveUp(3).
    // Deleting "a" removes both copies and leaves b,c, which is why a second delete fails.
    key.loadData("a;b;a;c;");
    EXPECT_EQ(key.moveUp(0), HXS_INVALID_INPUT);
    EXPECT_EQ(key.moveDown(3), HXS_INVALID_INPUT);
    EXPECT_EQ(key.moveDown(0), HXS_NO_PROBLEM);
    EXPECT_EQ(key[0], "b");
    EXPECT_EQ(key.moveUp(3), HXS_NO_PROBLEM);
    EXPECT_EQ(key[2], "c");
    EXPECT_EQ(key.deleteValue("a"), HXS_NO_PROBLEM);
    int count = 0;
    key.getCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(key.deleteValue("a"), HXS_INVALID_INPUT);
    EXPECT_EQ(key.setValue("z", 5), HXS_INVALID_INPUT);
    EXPECT_EQ(key.setValue("z", 1), HXS_NO_PROBLEM);
    QString value;
    EXPECT_EQ(key.getValue(1, &value), HXS_NO_PROBLEM);
    EXPECT_EQ(value, "z");
    EXPECT_EQ(key.getValue(9, &value), HXS_INVALID_INPUT);
    EXPECT_TRUE(key[9].isNull());
    // The copy is made from a pointer and must hold its own values, so clearing the source leaves
    // "z" in place.
    CPLPreferenceKey copy(&key);
    key.clearValues();
    EXPECT_EQ(copy[1], "z");
}

// A label is looked for anywhere in the block, not just at line starts: "Number" is found inside
// "Animal Number:" and gets 12 and 13 as well.
TEST(PreferenceKeyList, LoadData_SearchesTheWholeBlock)
{
    CPLPreferenceKeyList list(3);
    CPLPreferenceKey* kept = list[2];
    kept->addValue("old");
    QStringList labels = {"Number", "Animal Number", "Sex"};
    ASSERT_EQ(list.loadData("Animal Number:\t12;13;\nSex:\t\n", &labels), HXS_NO_PROBLEM);
    EXPECT_EQ((*list[0])[0], "12");
    EXPECT_EQ((*list[1])[1], "13");
    // Nothing follows the tab of "Sex", so that key object and its old value are left alone.
    EXPECT_EQ(list[2], kept);
    EXPECT_EQ((*list[2])[0], "old");

    // Text without a semicolon does replace the values, and since it holds no complete value the
    // list ends up empty.
    ASSERT_EQ(list.loadData("Sex:\tMale\n", &labels), HXS_NO_PROBLEM);
    int count = -1;
    list[2]->getCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.loadData("", nullptr), HXS_INVALID_ARGUMENT);
    EXPECT_EQ(list[3], nullptr);
    EXPECT_EQ(list[-1], nullptr);
    CPLPreferenceKey* key = nullptr;
    EXPECT_EQ(list.getKey(3, &key), HXS_INVALID_INPUT);
    EXPECT_EQ(list.setKey(0, nullptr), HXS_INVALID_INPUT);
}

TEST(PreferenceKeyList, SaveData_WritesTheBlockWithTheNewCompanyWord)
{
    CPLLabelDataSet set("Vardel Universal");
    set.setLabelData({"User", "Sex"});
    CPLPreferenceKeyList list(3);
    list[1]->addValue("Male");
    list[1]->addValue("Female");
    QString block;
    ASSERT_EQ(list.saveData(&set, &block), HXS_NO_PROBLEM);
    // The first word of the set name is changed on writing. One line is written per key, so the
    // third key, which has no label, still gives a line with an empty label. A blank line closes
    // the block.
    EXPECT_EQ(block, "*** User Label Name Set:\tHelvix Universal\r\nUser:\t\r\nSex:\tMale;Female;\r\n:\t\r\n\r\n");
    EXPECT_EQ(list.saveData(nullptr, &block), HXS_INVALID_ARGUMENT);

    CPLPreferenceKeyList copy(&list);
    // Assignment from a pointer also takes over the size: one key becomes three, or the two saved
    // texts would differ.
    CPLPreferenceKeyList assigned(1);
    assigned = &list;
    list[1]->clearValues();
    QString copied;
    copy.saveData(&set, &copied);
    QString fromAssigned;
    assigned.saveData(&set, &fromAssigned);
    EXPECT_EQ(copied, fromAssigned);
    EXPECT_TRUE(copied.contains("Male;Female;"));

    QTemporaryDir dir;
    QFile file(dir.path() + "/prefs.txt");
    // The file must already be open; saveData reports an error instead of opening it.
    EXPECT_EQ(list.saveData(file, &set), HXS_UNKNOWN_ERROR);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(list.saveData(file, &set), HXS_NO_PROBLEM);
    EXPECT_EQ(list.saveData(file, nullptr), HXS_INVALID_ARGUMENT);
}
