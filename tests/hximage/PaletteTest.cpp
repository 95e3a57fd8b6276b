/*
 * Checks how a palette turns a value into a colour: its defaults, the built-in tables, reversal,
 * log scale, table sub-range, alpha mode, custom tables and the copy an image keeps. The tests
 * share no state, but within one test the settings build up on the same palette, so later
 * expectations rest on the range and flags set before them. Expected colours are table ends or
 * numbers worked out by hand from a value's place in the range.
 */
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Alpha is left out of the comparison; tests that depend on it check it on its own.
bool sameColour(const IL_PALRGB& a, const IL_PALRGB& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

const int AllKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

} // namespace

TEST(Palette, Defaults)
{
    CILPalette p;
    EXPECT_EQ(p.colorTableType(), HXS_CT_GRAYS);
    EXPECT_DOUBLE_EQ(p.getDisplayMin(), 0);
    EXPECT_DOUBLE_EQ(p.getDisplayMax(), 1);
    EXPECT_FLOAT_EQ(p.getColorTableLow(), 0.f);
    EXPECT_FLOAT_EQ(p.getColorTableHigh(), 1.f);
    EXPECT_EQ(p.reversed(), 0);
    EXPECT_EQ(p.logScale(), 0);
    EXPECT_EQ(p.getColorCount(), 256);
}

TEST(Palette, EveryKind_MapsMinToFirstAndMaxToLastEntry)
{
    for (int k : AllKinds) {
        CILPalette p;
        p.SetColorTable(static_cast<HXS_COLORTABLE_TYPES>(k), -5.0, 20.0);
        p.setCLUTinfo();
        ASSERT_EQ(p.getColorCount(), 256) << k;
        const IL_PALRGB* e = p.getColorEntries();
        EXPECT_TRUE(sameColour(p.colorForValue(-5.0), e[0])) << k;
        EXPECT_TRUE(sameColour(p.colorForValue(20.0), e[255])) << k;
        // Values far outside the range must clamp to the end entries, not index past the 256
        // colours.
        EXPECT_TRUE(sameColour(p.colorForValue(1e9), e[255])) << k;
        EXPECT_TRUE(sameColour(p.colorForValue(-1e9), e[0])) << k;
        // Without this, a table of one single colour would pass the four checks above.
        EXPECT_FALSE(sameColour(e[0], e[255])) << k;
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(e[i].alpha, 255);
    }
}

TEST(Palette, TablesLookLikeTheirNames)
{
    struct Case { HXS_COLORTABLE_TYPES kind; IL_PALRGB first, last; };
    const Case cases[] = {
        {HXS_CT_GRAYS, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {HXS_CT_RED, {0, 0, 0, 255}, {255, 0, 0, 255}},
        {HXS_CT_YELLOWHOT, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {HXS_CT_BLUEHOT, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {HXS_CT_RAINBOW, {128, 0, 255, 255}, {255, 0, 0, 255}},
        {HXS_CT_JET, {0, 0, 128, 255}, {128, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        CILPalette p;
        p.setColorTableType(c.kind, 0.f, 1.f);
        EXPECT_TRUE(sameColour(p.getColorEntries()[0], c.first)) << c.kind;
        EXPECT_TRUE(sameColour(p.getColorEntries()[255], c.last)) << c.kind;
    }
    // No table is set on grays, so it holds the default one, which kind 18 must match entry by
    // entry.
    CILPalette unnamed, grays;
    unnamed.setColorTableType(static_cast<HXS_COLORTABLE_TYPES>(18), 0.f, 1.f);
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(sameColour(unnamed.getColorEntries()[i], grays.getColorEntries()[i]));
}

TEST(Palette, Reversal_LogScaleAndFractions)
{
    CILPalette p;
    p.SetColorTable(HXS_CT_GRAYS, 0, 100);
    // 25 is a quarter of the way up 0..100: 0.25 * 255 = 63.75, which rounds to 64.
    EXPECT_EQ(p.colorForValue(25).red, 64);
    p.setReversed(1);
    EXPECT_EQ(p.colorForValue(0).red, 255);
    EXPECT_EQ(p.colorForValue(100).red, 0);
    // Reversal goes off first, or the log-scale checks would read the table from its far end.
    p.setReversed(0);
    p.setLogScale(1);
    p.SetImageMinMax(1, 100);
    EXPECT_EQ(p.colorForValue(10).red, 128); // half-way on the log scale
    EXPECT_EQ(p.colorForValue(-3).red, 0);  // values <= 0 clamp to the bottom
    p.setLogScale(0);
    p.SetImageMinMax(0, 100);
    // Only the upper half of the table is used now: the minimum starts at 0.5 * 255 = 127.5,
    // giving 128, and the maximum still reaches 255.
    p.setColorTableRange(0.5f, 1.f);
    EXPECT_EQ(p.colorForValue(0).red, 128);
    EXPECT_EQ(p.colorForValue(100).red, 255);
}

TEST(Palette, AlphaMode_TransparentAtOrBelowMinimum)
{
    CILPalette p;
    p.SetColorTable(HXS_CT_RAINBOW, 10, 20);
    EXPECT_EQ(p.colorForValue(5).alpha, 255);
    p.setAlphaMode(1, 1.0);
    EXPECT_EQ(p.colorForValue(10).alpha, 0);
    EXPECT_EQ(p.colorForValue(11).alpha, 255);
    // The second argument scales the alpha of values above the minimum: 0.5 * 255 = 127.5, giving
    // 128.
    p.setAlphaMode(1, 0.5);
    EXPECT_EQ(p.colorForValue(15).alpha, 128);
    // Alpha starts at 255, so the 0 checked below must have been written by the call.
    double r, g, b, a = 255;
    p.GetRGBForImageValue(5, r, g, b, a);
    EXPECT_EQ(a, 0);
}

TEST(Palette, BelowMinColour_CustomTable_ScaleValue)
{
    CILPalette p;
    p.SetColorTable(HXS_CT_JET, 1, 2);
    p.setColorForBelowMin(IL_PALRGB{153, 153, 153, 0});
    const IL_PALRGB c = p.colorForValue(0.5);
    EXPECT_EQ(c.red, 153);
    EXPECT_EQ(c.alpha, 255); // drawn opaque whatever the fourth byte said
    SColorTable t{};
    t.nColors = 7;
    for (int i = 0; i < 7; ++i)
        t.rgb[i][0] = static_cast<unsigned char>(i * 10);
    // The range 1..7 spreads over seven entries: 4 is half-way, entry 3 with red 30, and 7 is the
    // last entry with red 60.
    p.SetCustomColorTable(t, 1, 7);
    EXPECT_TRUE(p.isCustomColorTable());
    EXPECT_EQ(p.getColorCount(), 7);
    EXPECT_EQ(p.colorForValue(4).red, 30);
    EXPECT_EQ(p.colorForValue(7).red, 60);
    t.nColors = 0;
    p.SetCustomColorTable(t, 0, 1); // refused
    EXPECT_EQ(p.getColorCount(), 7);
    p.setColorTableScale(0.0078125f);
    // A copy must carry the custom table and its range as well as the scale.
    CILPalette copy = p;
    EXPECT_FLOAT_EQ(copy.colorTableScale(), 0.0078125f);
    EXPECT_EQ(copy.colorForValue(4).red, 30);
}

TEST(Palette, FiveArgumentFormSetsFlagsAndMinimumFlag)
{
    CILPalette p;
    // The two flags differ, so an exchange of reversal and log scale would show.
    p.SetColorTable(HXS_CT_RED, 2, 8, 1, 0);
    EXPECT_EQ(p.reversed(), 1);
    EXPECT_EQ(p.logScale(), 0);
    EXPECT_DOUBLE_EQ(p.GetImageMin(), 2);
    EXPECT_FALSE(p.isMinExplicit());
    // A minimum that came with the table does not count as explicit; one set by SetImageMin does.
    p.SetImageMin(3);
    EXPECT_TRUE(p.isMinExplicit());
}

TEST(Palette, ImageHoldsACopyAndMarksDisplayDirty)
{
    CILImage img;
    img.InitWithType(HXS_DT_UINT8, 2, 1);
    // Fetching the display pixels clears the dirty flag, so the later true comes from setPalette.
    img.getPixelsForGL(1);
    EXPECT_FALSE(img.isGLBufferDirty());
    CILPalette p = *img.getPalette();
    p.SetColorTable(HXS_CT_RED, 0, 10);
    img.setPalette(p);
    EXPECT_TRUE(img.isGLBufferDirty());
    p.SetColorTable(HXS_CT_BLUE, 0, 10);
    EXPECT_EQ(img.getPalette()->colorTableType(), HXS_CT_RED);
    // Changing only the table kind keeps the value range, so the maximum is still 10.
    img.setColorTable(HXS_CT_GRAYS);
    EXPECT_EQ(img.getPalette()->colorTableType(), HXS_CT_GRAYS);
    EXPECT_DOUBLE_EQ(img.getPalette()->getDisplayMax(), 10);
}
