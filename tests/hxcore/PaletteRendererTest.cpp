// The colour bar's ticks and labels as the palette renderer lays them out, on linear and
// logarithmic scales.

#include "ViewTestSupport.h"

#include "hxcore/views/HXSPaletteRenderer.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

namespace {

// The bool is turned into 1 or 0 for the last argument of SetColorTable, which switches between
// the logarithmic and the linear scale.
CILPalette palette(double dMin, double dMax, bool bLog)
{
    CILPalette p;
    p.SetColorTable(HXS_CT_RAINBOW, dMin, dMax, 0, bLog ? 1 : 0);
    return p;
}

// Splits the renderer's text items by font and keeps their order, so the tests can index the
// result. On a logarithmic scale the normal font gives the bases "10" and the small font gives
// exponents and digits.
QStringList texts(const CHXSPaletteRenderer& r, bool bSmall)
{
    QStringList out;
    for (const RenderTextData15& t : r.textItems())
        if (t.bSmallFont == bSmall)
            out << t.strText;
    return out;
}

} // namespace

TEST(PaletteRenderer, PrepareForRendering_Log1To1000_DecadeLabelsAndDigits)
{
    hxviewtest::ViewPreferences prefs;
    CILPalette p = palette(1.0, 1000.0, true);
    CHXSPaletteRenderer r(nullptr);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 300, true);
    const QStringList big = texts(r, false);
    // The range 1 to 1000 spans the decades starting at 1, 10 and 100, so three bases are
    // expected. The maximum, 1000, gets none.
    EXPECT_EQ(big, QStringList({"10", "10", "10"}));
    const QStringList small = texts(r, true);
    // The exponents come first in each decade, then the digits that have room.
    EXPECT_EQ(small.mid(0, 1), QStringList({"0"}));
    EXPECT_TRUE(small.contains(QStringLiteral("1")));
    EXPECT_TRUE(small.contains(QStringLiteral("2")));
    EXPECT_TRUE(small.contains(QStringLiteral("5")));
    // Three decades of nine ticks; the decade starting at the maximum itself gets no tick.
    EXPECT_EQ(r.lineItems().count(), 27);
    for (const tag_hxscord& line : r.lineItems())
        EXPECT_LT(line.y1, 299.0f);
    // A minimum of 0 drops the digit labels.
    CILPalette z = palette(0.0, 1000.0, true);
    // The same renderer is used again, so the lists of the first palette have to be replaced, not
    // extended.
    r.prepareForRendering(nullptr, &z, 0, 0, 30, 300, true);
    // Every small label is then a decade's exponent: one per "10".
    EXPECT_EQ(texts(r, true).count(), texts(r, false).count());
    // Zero has no logarithm, so the scale needs a positive start. The first exponent pins it to
    // the decade of 10 to the power -12.
    EXPECT_EQ(texts(r, true).first(), QStringLiteral("-12"));
}

TEST(PaletteRenderer, PrepareForRendering_Log2To8_MultiplierLabelExponentZero)
{
    hxviewtest::ViewPreferences prefs;
    CILPalette p = palette(2.0, 8.0, true);
    CHXSPaletteRenderer r(nullptr);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 300, true);
    const QVector<RenderTextData15>& items = r.textItems();
    ASSERT_GE(items.count(), 2);
    // No power of ten lies between 2 and 8, so the scale is given by a multiplier appended last:
    // the base "10", then its exponent "0".
    EXPECT_EQ(items[items.count() - 2].strText, QStringLiteral("10"));
    EXPECT_EQ(items.last().strText, QStringLiteral("0"));
    EXPECT_GT(items.last().x, 30); // right of the bar
}

TEST(PaletteRenderer, PrepareForRendering_LinearExponentFive_ScaledLabelsByFlag)
{
    hxviewtest::ViewPreferences prefs;
    CILPalette p = palette(0.0, 500000.0, false);
    CHXSPaletteRenderer r(nullptr);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 600, true);
    QStringList labels = texts(r, false);
    ASSERT_GE(labels.count(), 3);
    // With the flag set, the labels are divided by 10 to the power 5: 250000 becomes "2.5" and
    // 500000 becomes "5.0". The multiplier forms the last two items.
    EXPECT_EQ(labels[labels.count() - 2], QStringLiteral("x10"));
    EXPECT_EQ(labels.last(), QStringLiteral("5"));
    // Steps of 50000: long ticks at 0, 250000 and 500000; the label of the bottom tick has no room.
    EXPECT_EQ(labels.mid(0, 2), QStringList({"2.5", "5.0"}));
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 600, false);
    labels = texts(r, false);
    // With the flag cleared the exponent drops to 3, so the same ticks read 250 and 500. Only the
    // flag differs between the two calls, so a change of it alone must rebuild the lists.
    EXPECT_EQ(labels.last(), QStringLiteral("3"));
    EXPECT_EQ(labels.mid(0, 2), QStringList({"250", "500"}));
}

TEST(PaletteRenderer, PrepareForRendering_ConstantRange_TicksAtMidHeight)
{
    hxviewtest::ViewPreferences prefs;
    CILPalette p = palette(4.0, 4.0, false);
    CHXSPaletteRenderer r(nullptr);
    // Equal limits leave no span to scale by, so the ticks go to the middle of the bar: top 10
    // plus half of the height 100 gives 60.
    r.prepareForRendering(nullptr, &p, 0, 10, 30, 100, true);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(r.lineItems().isEmpty());
    for (const tag_hxscord& line : r.lineItems())
        EXPECT_FLOAT_EQ(line.y1, 60.0f);
}

TEST(PaletteRenderer, PrepareForRendering_NothingChanged_ListsKeptUntilTextSizeChanges)
{
    hxviewtest::ViewPreferences prefs;
    CILPalette p = palette(0.0, 100.0, false);
    CHXSPaletteRenderer r(nullptr);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 200, true);
    // The later counts are compared with this one, so the test does not depend on how many builds
    // the first call takes.
    const int nBuilds = r.buildCount();
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 200, true);
    EXPECT_EQ(r.buildCount(), nBuilds);
    // The palette object stays the same and only its range changes, so comparing the pointer would
    // not be enough to notice it.
    p.SetImageMinMax(0.0, 50.0);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 200, true);
    EXPECT_EQ(r.buildCount(), nBuilds + 1);
    // The current settings are read first and written back with one field changed, which leaves
    // the others as they were.
    S3DViewSettings settings = CHXPreference::getDefault3DViewSettings();
    settings.m_n2DTextSize = 14;
    CHXPreference::setDefault3DViewSettings(settings);
    r.prepareForRendering(nullptr, &p, 0, 0, 30, 200, true);
    EXPECT_EQ(r.buildCount(), nBuilds + 2);
}

TEST(PaletteRenderer, RenderPaletteContent_NullWidget_Status16)
{
    CILPalette p = palette(0.0, 1.0, false);
    CHXSPaletteRenderer r(nullptr);
    // The palette is valid here, so the status can only come from the null pointers passed in
    // front of it.
    EXPECT_EQ(r.renderPaletteContent(nullptr, nullptr, &p, 0, 0, 30, 100, true), HXS_INVALID_POINTER);
}
