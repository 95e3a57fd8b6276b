// The pure rules of the sequence window and its thumbnail view, each from a table of cases.

#include "hxcore/sequencewindow/HXSSequenceWindowRules.h"
#include "hxformats/common/HXSTypes.h"

#include <gtest/gtest.h>

using namespace hxsequence;

TEST(SequenceWindowRules, ColorBarPlacement_Table)
{
    struct Case {
        const char* name;
        bool unitsShown;
        bool minMaxShown;
        const char* unitsLine;
        float barHeight, unitsY, minMaxY;
    };
    // Strip at (10, 20), height 300; units tag 12 high, min/max tag 30 high.
    const Case cases[] = {
        {"counts", true, true, "Counts", 237, 263, 283},
        {"radiant efficiency", true, true, "radiant efficiency", 225, 251, 283},
        {"units hidden", false, true, "Counts", 261, 287, 280},
        {"both hidden", false, false, "Counts", 291, 317, 310},
        {"no line", true, true, "", 237, 263, 283},
    };
    for (const Case& c : cases) {
        const SColorBarPlacement p = colorBarPlacement(10, 20, 300, 12, 30, c.unitsShown, c.minMaxShown, QString::fromLatin1(c.unitsLine));
        // The left edge is the strip's 10 plus 5 for the bar and both tags, and the bar starts
        // half a units tag below the top, 20 + 6 = 26. Neither depends on what is shown.
        EXPECT_FLOAT_EQ(p.fBarX, 15) << c.name;
        EXPECT_FLOAT_EQ(p.fBarY, 26) << c.name;
        EXPECT_FLOAT_EQ(p.fBarHeight, c.barHeight) << c.name;
        EXPECT_FLOAT_EQ(p.fUnitsX, 15) << c.name;
        EXPECT_FLOAT_EQ(p.fUnitsY, c.unitsY) << c.name;
        EXPECT_FLOAT_EQ(p.fMinMaxX, 15) << c.name;
        EXPECT_FLOAT_EQ(p.fMinMaxY, c.minMaxY) << c.name;
    }
    // A strip too small for the tags gives a bar of height 0, never a negative one.
    EXPECT_FLOAT_EQ(colorBarPlacement(0, 0, 20, 12, 30, true, true, QStringLiteral("Counts")).fBarHeight, 0.0f);
    // Tag heights are truncated halves: 13 gives 6.
    EXPECT_FLOAT_EQ(colorBarPlacement(0, 0, 300, 13, 0, true, false, QStringLiteral("Counts")).fBarY, 6.0f);
}

TEST(SequenceWindowRules, ToolBarVisibilityAndDisplayAllOrder)
{
    // Both sides must be larger than 250: one side of exactly 250 hides the tool bar however long
    // the other is, and 251 by 251 is the smallest square that shows it.
    EXPECT_FALSE(isToolBarShownForSize(250, 600));
    EXPECT_FALSE(isToolBarShownForSize(600, 250));
    EXPECT_TRUE(isToolBarShownForSize(251, 251));
    // The order is that of plain text, not of numbers: "A10" comes before "A9" because "1" sorts
    // before "9".
    EXPECT_EQ(displayAllOrder({QStringLiteral("B2"), QStringLiteral("A10"), QStringLiteral("A9")}),
              (QStringList{QStringLiteral("A10"), QStringLiteral("A9"), QStringLiteral("B2")}));
}

TEST(SequenceWindowRules, LabelTexts_Table)
{
    // A gap between two separators is kept as an entry of its own, so later choices keep their
    // positions, but a separator at the end adds none.
    const std::pair<const char*, QStringList> cases[] = {
        {"a;b;c;d;e", {"a", "b", "c", "d", "e"}},
        {"a;;b;c", {"a", "", "b", "c"}},
        {"a;b;", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLabelChoices(QString::fromLatin1(c.first)), c.second) << c.first;
    EXPECT_EQ(labelValueText(QStringLiteral("Mouse+Left")), QStringLiteral("Mouse\nLeft"));
    EXPECT_EQ(labelValueText(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(SequenceWindowRules, TimeSort_Table)
{
    // Acquisition times count seconds from 1904; this is the distance to 1970: 24107 days of 86400
    // seconds.
    const double k1970 = 2082844800.0;
    auto at = [k1970](const char* click, double seconds) {
        // The 'f' format with no decimals writes out every digit. The default format keeps six
        // significant digits, which would make times a few seconds apart equal. The flag says that
        // the click has a section to read a time from; with false it is left out of the result.
        return STimedClick{QString::fromLatin1(click), true, QString::number(k1970 + seconds, 'f', 0)};
    };
    struct Case {
        const char* name;
        QList<STimedClick> clicks;
        QStringList sorted;
        bool asLoaded;
    };
    // In the row with an empty time, the result fits clicks handled from the last to the first: B
    // gives 20, E takes over that 20, then A gives 50. E and B are now equal and keep their view
    // order, so E, B, A. Handled from the front, E would have taken 50 and come after B.
    const QList<Case> cases = {
        {"ascending", {at("A", 10), at("B", 20), at("C", 30)}, {"A", "B", "C"}, true},
        {"descending", {at("A", 30), at("B", 20), at("C", 10)}, {"C", "B", "A"}, false},
        {"equal times keep view order", {at("A", 10), at("B", 10), at("C", 5)}, {"C", "A", "B"}, false},
        {"before 1970 sorts as 0",
         {at("A", 10), STimedClick{QStringLiteral("OLD"), true, QStringLiteral("2082844700")}}, {"OLD", "A"}, false},
        {"no section left out", {at("A", 10), STimedClick{QStringLiteral("X"), false, QString()}, at("B", 5)}, {"B", "A"}, false},
        {"empty time takes the one handled before",
         {at("A", 50), STimedClick{QStringLiteral("E"), true, QString()}, at("B", 20)}, {"E", "B", "A"}, false},
        {"not a number is 0", {at("A", 10), STimedClick{QStringLiteral("N"), true, QStringLiteral("soon")}}, {"N", "A"}, false},
        {"none", {}, {}, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check passes only if the function
        // really writes the flag, also for an empty list.
        bool asLoaded = !c.asLoaded;
        EXPECT_EQ(timeSortedClicks(c.clicks, &asLoaded), c.sorted) << c.name;
        EXPECT_EQ(asLoaded, c.asLoaded) << c.name;
    }
}

TEST(SequenceWindowRules, TimeSortImageKind_Table)
{
    // Images derived from another are timed by their source: the saturation map by the luminescent
    // image, the height map by the photograph. Other kinds, and -1, come back unchanged.
    const std::pair<int, int> kinds[] = {
        {HXS_IMAGE_SATURATION_MAP, HXS_IMAGE_LUMINESCENT}, {HXS_IMAGE_WORKING_LUMINESCENT, HXS_IMAGE_LUMINESCENT},
        {HXS_IMAGE_HEIGHT_MAP, HXS_IMAGE_PHOTOGRAPHIC},    {HXS_IMAGE_PHOTO_MASK, HXS_IMAGE_PHOTOGRAPHIC},
        {HXS_IMAGE_LUMINESCENT, HXS_IMAGE_LUMINESCENT},    {HXS_IMAGE_XRAY, HXS_IMAGE_XRAY},
        {-1, -1},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(timeSortImageType(k.first), k.second) << k.first;
}

TEST(SequenceWindowRules, UserIdSort_Table)
{
    bool same = false;
    EXPECT_EQ(userIdSortedClicks({"XYZ3", "ABC1", "ABC2"}, &same), (QStringList{"ABC1", "ABC2", "XYZ3"}));
    EXPECT_FALSE(same);
    // Only the user's letters count, not the number behind them, and the sort is stable: 3, 2, 1
    // of one user stay in that order and the flag reports no change.
    EXPECT_EQ(userIdSortedClicks({"ABC3", "ABC2", "ABC1"}, &same), (QStringList{"ABC3", "ABC2", "ABC1"}));
    EXPECT_TRUE(same);
    EXPECT_EQ(userIdSortedClicks({}, &same), QStringList());
    EXPECT_TRUE(same);
}

TEST(SequenceWindowRules, UnitPasteBlendProgress_Table)
{
    // The flag changes the name of unit 3 only. Numbers outside the known units, above or below,
    // give "UnKnown", spelled just so.
    const std::tuple<int, bool, const char*> units[] = {
        {0, false, "Counts"},           {1, false, "Radiance"}, {2, false, "Radiant Efficiency"},
        {3, false, "Efficiency"},       {3, true, "NTF Efficiency"}, {7, false, "UnKnown"}, {-1, true, "UnKnown"},
    };
    for (const auto& u : units)
        EXPECT_EQ(unitLabelText(std::get<0>(u), std::get<1>(u)), QString::fromLatin1(std::get<2>(u))) << std::get<0>(u);

    // Starts as true, so the first call has to clear it: with nothing to paste the text stays in
    // the singular and the entry is off. The plural begins at two.
    bool enabled = true;
    EXPECT_EQ(pasteROIMenuText(0, &enabled), QStringLiteral("Paste ROI"));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(pasteROIMenuText(1, &enabled), QStringLiteral("Paste ROI"));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(pasteROIMenuText(2, &enabled), QStringLiteral("Paste ROIs"));

    EXPECT_DOUBLE_EQ(blendFraction(100, 0, 100), 1.0);
    EXPECT_DOUBLE_EQ(blendFraction(25, 0, 100), 0.25);
    EXPECT_DOUBLE_EQ(blendFraction(30, 30, 30), 1.0) << "an empty range must not divide by zero";

    // The step is 100 divided by one less than the count, cut to a whole number: 5 gives 100 / 4 =
    // 25, and 4 gives 100 / 3 = 33. Counts of 0, 1 and 2 all give 100, so nothing is divided by
    // zero.
    const std::pair<int, int> steps[] = {{0, 100}, {1, 100}, {2, 100}, {3, 50}, {5, 25}, {4, 33}};
    for (const auto& s : steps)
        EXPECT_EQ(dicomProgressStep(s.first), s.second) << s.first;
}

TEST(SequenceWindowRules, ThumbnailToolTip_Table)
{
    struct Case {
        const char* name;
        QMap<QString, QString> values;
        bool multiView;
        const char* expected;
    };
    // Lines are joined without a closing line break. The key "Filter" supplies the emission when
    // there is no "Emission filter". Spot lists are paired by position, first x with first y, one
    // line for each pair; lists of different length are dropped whole, and the other lines stay.
    const Case cases[] = {
        {"nothing", {}, false, ""},
        {"gain and both filters", {{"EM Gain", "2"}, {"Excitation filter", "500"}, {"Emission filter", "620"}}, false,
         "Gain:2\nEX:500, EM:620"},
        {"emission from Filter, no excitation", {{"Filter", "Open"}}, false, "EM:Open"},
        {"angle only on a multi-view system", {{"Imaging Angle", "90"}, {"EM Gain", "1"}}, false, "Gain:1"},
        {"angle on multi-view", {{"Imaging Angle", "90"}}, true, "Angle:90"},
        {"spot pairs trimmed", {{"FL x-spot", "1; 2"}, {"FL y-spot", "3 ;4"}}, false, "FL Pos: 1, 3\nFL Pos: 2, 4"},
        {"unequal spot lists add nothing", {{"FL x-spot", "1;2"}, {"FL y-spot", "3"}, {"EM Gain", "5"}}, false, "Gain:5"},
        {"one spot list empty", {{"FL x-spot", "1"}, {"FL y-spot", ""}}, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumbnailToolTip(c.values, c.multiView), QString::fromUtf8(c.expected)) << c.name;
}

TEST(SequenceWindowRules, ShownRange_Table)
{
    struct Case {
        double lMin, lMax, gMin, gMax, min, max;
    };
    const Case cases[] = {
        {0, 0, 5, 900, 5, 900},  // no luminescent range: the gray pair
        {0, 12, 5, 900, 0, 12},  // one non-zero value keeps the luminescent pair
        {3, 4, 0, 0, 3, 4},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a range left unwritten by the function would fail.
        double dMin = -1, dMax = -1;
        shownRange(c.lMin, c.lMax, c.gMin, c.gMax, dMin, dMax);
        EXPECT_EQ(dMin, c.min);
        EXPECT_EQ(dMax, c.max);
    }
}

TEST(SequenceWindowRules, UnitItemsColourTablesMovieSizes_Table)
{
    // These are the names for the units box, a different set from unitLabelText: unit 1 is
    // "Radiance (Photons)" here and "Radiance" there, and unit 0 is in lower case.
    const struct {
        int unit;
        bool transFluorescent;
        const char* expected;
    } units[] = {{0, false, "counts"},
                 {1, false, "Radiance (Photons)"},
                 {2, true, "Radiant Efficiency"},
                 {3, false, "efficiency"},
                 {3, true, "NTF Efficiency"},
                 {7, false, ""}};
    for (const auto& u : units)
        EXPECT_EQ(unitItemName(u.unit, u.transFluorescent), QLatin1String(u.expected)) << u.unit;

    // Names are found in mixed, lower and upper case, and as whole names: "BLUE" gives 10 and is
    // not taken for "bluehot" with 3. A name not in the list falls back to 1.
    const std::pair<const char*, int> tables[] = {
        {"Grays", 0}, {"bluehot", 3}, {"BLUE", 10}, {"Rainbow2", 7}, {"NoSuchTable", 1}, {"", 1}};
    for (const auto& t : tables)
        EXPECT_EQ(savedColorTableIndex(QLatin1String(t.first)), t.second) << t.first;

    // Choices outside 0 to 2 behave like choice 1. Only choice 2 captures at its own frame size;
    // the others capture at 560 by 500 whatever the frame is.
    const struct {
        int choice;
        QSize frame;
        QSize capture;
    } sizes[] = {{0, {256, 256}, {560, 500}},
                 {1, {512, 512}, {560, 500}},
                 {2, {1920, 1080}, {1920, 1080}},
                 {5, {512, 512}, {560, 500}},
                 {-1, {512, 512}, {560, 500}}};
    for (const auto& s : sizes) {
        EXPECT_EQ(movieFrameSize(s.choice), s.frame) << s.choice;
        EXPECT_EQ(movieCaptureSize(s.choice), s.capture) << s.choice;
    }
    // Six frames for each unit of the argument: 3 * 6 = 18 and 17 * 6 = 102.
    EXPECT_EQ(movieFrameCount(3), 18);
    EXPECT_EQ(movieFrameCount(17), 102);
    EXPECT_EQ(movieFrameCount(0), 0);
}
