/*
 * Checks the text helpers of PLUtility.h by comparing their results with literal texts: date and
 * time, seconds counted from 1904, label set names, image types, capitalisation and section
 * cutting. The tests share no state; makeTm only builds the input for the date test.
 */
#include "hxformats/util/PLUtility.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns calendar numbers into the offsets tm uses: 2024, 3, 5 gives tm_year 124, tm_mon 2, tm_mday
// 5. The weekday is not worked out from the date, so the caller must pass the matching one, with 0
// for Sunday.
tm makeTm(int year, int month, int day, int hour, int minute, int second, int weekday)
{
    tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

} // namespace

TEST(PLUtility, DateAndTime_FormatsOfTheRecords)
{
    struct Case {
        tm time;
        const char* date;
        const char* clock;
    } cases[] = {{makeTm(2000, 1, 1, 9, 5, 0, 6), "Saturday, January 01, 2000", "09:05:00"},
                 {makeTm(1999, 12, 31, 23, 59, 59, 5), "Friday, December 31, 1999", "23:59:59"},
                 {makeTm(2024, 3, 5, 7, 8, 9, 2), "Tuesday, March 05, 2024", "07:08:09"}};
    for (Case& c : cases) {
        EXPECT_EQ(getDateHXSFormat(&c.time), QString::fromLatin1(c.date));
        EXPECT_EQ(getTimeHXSFormat(&c.time), QString::fromLatin1(c.clock));
    }
    EXPECT_TRUE(getDateHXSFormat(nullptr).isEmpty());
}

TEST(PLUtility, GetTimefrom1904_WholeSecondsOnly)
{
    // An input of 0 gives the bare offset: 24107 days of 86400 seconds lie between the starts of
    // 1904 and 1970, 2082844800 in all.
    EXPECT_EQ(getTimefrom1904(0), "2082844800");
    // The fraction is cut, not rounded: rounding 1.75 would end in 802.
    EXPECT_EQ(getTimefrom1904(1.75), "2082844801");
    EXPECT_EQ(getTimefrom1904(1709622489), "3792467289");
}

TEST(PLUtility, UpdateLabelSetName_ReplacesOnlyTheCapitalisedWord)
{
    EXPECT_EQ(updateLabelSetName(QStringLiteral("Vardel Universal")), "Helvix Universal");
    EXPECT_EQ(updateLabelSetName(QStringLiteral("Vardel and Vardel")), "Helvix and Helvix");
    EXPECT_EQ(updateLabelSetName(QStringLiteral("vardel set")), "vardel set");
    EXPECT_EQ(updateLabelSetName(QStringLiteral("Mine")), "Mine");
}

TEST(PLUtility, GetImageTypeString_MapsWorkingImages)
{
    EXPECT_EQ(getImageTypeString(HXS_IMAGE_PHOTOGRAPHIC), "Photograph");
    EXPECT_EQ(getImageTypeString(HXS_IMAGE_XRAY), "X-Ray");
    EXPECT_EQ(getImageTypeString(HXS_IMAGE_PHOTO_MASK), "Photo Mask");
    EXPECT_EQ(getImageTypeString(HXS_IMAGE_WORKING_LUMINESCENT), "Luminescent");
    EXPECT_EQ(getImageTypeString(HXS_IMAGE_SATURATION_DATA), "Saturation Map");
    // An image type without a name and a value outside the enumeration both give an empty text.
    EXPECT_TRUE(getImageTypeString(HXS_IMAGE_BLEMISH).isEmpty());
    EXPECT_TRUE(getImageTypeString(tag_eimagetype(-1)).isEmpty());
}

TEST(PLUtility, CamelCaseString_CapitalisesAndSqueezesBlanks)
{
    EXPECT_EQ(camelCaseString(QStringLiteral("total   flux ")), "Total Flux");
    // Only the first letter of a word is raised; the capitals after it keep their case.
    EXPECT_EQ(camelCaseString(QStringLiteral("  aVERAGE radiance")), "AVERAGE Radiance");
    EXPECT_TRUE(camelCaseString(QString()).isEmpty());
}

TEST(PLUtility, GetSectionBuffer_CutsTheFirstSection)
{
    // The section runs from its "***" line up to the next one, so the text before it is dropped
    // and the last line break is kept.
    EXPECT_EQ(getSectionBuffer(QStringLiteral("lead\n*** A:\tx\nk:\tv\n*** B:\ty\n")), "*** A:\tx\nk:\tv\n");
    EXPECT_EQ(getSectionBuffer(QStringLiteral("*** Only:\tx\nk:\tv")), "*** Only:\tx\nk:\tv");
    EXPECT_TRUE(getSectionBuffer(QStringLiteral("no section")).isNull());
}
