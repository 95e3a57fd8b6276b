/*
 * These tests cover three small records: the type check of CPLBrowseInfo, the text ownership of
 * CPLInfoItem and the menu names that CPLOptPropInfo reads from numbered sections. They share no
 * state; each one sets a record, provokes a refusal and checks what the record holds afterwards.
 */
#include "hxformats/records/PLBrowseInfo.h"
#include "hxformats/records/PLInfoItem.h"
#include "hxformats/records/PLOptPropInfo.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// Supplies the dataset getters with fixed answers so that the type handling of the base class can
// be tested by itself.
class Entry : public CPLBrowseInfo {
public:
    explicit Entry(int type)
        : CPLBrowseInfo(type)
    {
    }
    QString getDatasetPath() override { return QStringLiteral("/data"); }
    QString getDatasetName() override { return QStringLiteral("name"); }
};

// The item takes over the text it is given, so each call hands it a heap copy of its own; the
// extra byte holds the terminator.
char* duplicate(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

} // namespace

TEST(BrowseInfo, Type_OnlySequenceOrAcquisition)
{
    Entry entry(2);
    int type = 0;
    EXPECT_EQ(entry.getType(&type), HXS_NO_PROBLEM);
    EXPECT_EQ(type, 2);
    // A refused type must leave the earlier value of 2 in place.
    EXPECT_EQ(entry.setType(3), HXS_INVALID_ARGUMENT);
    entry.getType(&type);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(entry.setType(1), HXS_NO_PROBLEM);
    EXPECT_EQ(entry.getType(nullptr), HXS_UNKNOWN_ERROR);
    EXPECT_TRUE(entry.getLabelSetName().isEmpty());
}

TEST(InfoItem, OwnsItsText)
{
    CPLInfoItem item;
    char* text = nullptr;
    EXPECT_EQ(item.GetString(&text), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(item.SetString(duplicate("first")), HXS_NO_PROBLEM);
    // Null is refused without dropping the text already held.
    EXPECT_EQ(item.SetString(nullptr), HXS_UNKNOWN_ERROR);
    ASSERT_EQ(item.GetString(&text), HXS_NO_PROBLEM);
    EXPECT_STREQ(text, "first");
    EXPECT_EQ(item = duplicate("second"), HXS_NO_PROBLEM);
    // The pointer is fetched again because the assignment replaced the text that the earlier one
    // referred to.
    item.GetString(&text);
    EXPECT_STREQ(text, "second");
    CPLInfoItem owner(duplicate("third"));
}

TEST(OptPropInfo, ReadSettingFile_StopsAtTheFirstGap)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/OptProps.txt";
    // Tissue number 3 is missing, so "Bone" in number 4 is not reached, and number 2 has no menu
    // name to give. The source models start at 2, so the gap comes first and their list stays
    // empty.
    hxtest::writeFile(path, "*** Tissue Properties 1:\t\nMenuName:\tMuscle\n\n"
                            "*** Tissue Properties 2:\t\nOther:\tx\n\n"
                            "*** Tissue Properties 4:\t\nMenuName:\tBone\n\n"
                            "*** Source Model 2:\t\nMenuName:\tPoint\n");
    CPLOptPropInfo info;
    ASSERT_EQ(info.readSettingFile(path), HXS_NO_PROBLEM);
    EXPECT_EQ(info.getTissueMenuNames(), QStringList({"Muscle"}));
    EXPECT_TRUE(info.getSourceModelMenuNames().isEmpty());
    // A failed read also clears the names from the previous one.
    EXPECT_EQ(info.readSettingFile(dir.path() + "/absent.txt"), HXS_OPEN_FAILED);
    EXPECT_TRUE(info.getTissueMenuNames().isEmpty());
}
