// The rules the XY plots share: rounded ranges, tick values, label spacing and the block export.

#include "hxtoolkit/plots/PlotRules.h"

#include "hximage/getNiceRangeForDisplay.h"

#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlotRules, NiceRange_DecidedCases_StepEndsAndExponent)
{
    struct Case {
        double a, b;
        int ticks;
        double step, min, max, exponent;
    };
    // The exponent belongs to the rounded end: 999 becomes 1000 and so yields 3, not 2. A range of
    // no width is opened around its value, here 0 to -0.5..0.5, so that the step stays above zero.
    const Case cases[] = {
        {0, 12000, 20, 1000, 0, 12000, 4},
        {0, 999, 25, 50, 0, 1000, 3},
        {0, 0, 20, 0.05, -0.5, 0.5, -1},
        {0, 10, 20, 0.5, 0, 10, 1},
    };
    for (const Case& c : cases) {
        tagHXSDisplayRange r{};
        getNiceRangeForDisplay(c.a, c.b, c.ticks, &r);
        EXPECT_DOUBLE_EQ(r.dStep, c.step) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(r.dMin, c.min) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(r.dMax, c.max) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(r.dExponent, c.exponent) << c.a << ".." << c.b;
    }
}

TEST(PlotRules, TickValues_TenthSteps_KeepTheLastTick)
{
    const QVector<double> ticks = hxplot::tickValues(0.0, 1.0, 0.1);
    // Both ends count as ticks, so ten steps of 0.1 make eleven values.
    ASSERT_EQ(ticks.size(), 11);
    EXPECT_DOUBLE_EQ(ticks.last(), 1.0);
    // Repeated addition falls short of the end and would lose it.
    double v = 0.0;
    for (int i = 0; i < 10; ++i)
        v += 0.1;
    EXPECT_LT(v, 1.0);

    // A falling axis takes its direction from the two ends; the step stays positive.
    const QVector<double> down = hxplot::tickValues(10.0, 0.0, 2.5);
    EXPECT_EQ(down, (QVector<double>{10.0, 7.5, 5.0, 2.5, 0.0}));
}

// A zero, negative or NaN step and a NaN end give an empty list, so a caller can loop over the
// result without checking its input first.
TEST(PlotRules, TickValues_BadSteps_NoTicks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(hxplot::tickValues(0, 1, 0).isEmpty());
    EXPECT_TRUE(hxplot::tickValues(0, 1, -1).isEmpty());
    EXPECT_TRUE(hxplot::tickValues(0, 1, nan).isEmpty());
    EXPECT_TRUE(hxplot::tickValues(nan, 1, 0.1).isEmpty());
    // A step far below the span stops at the cap instead of running for ever.
    EXPECT_EQ(hxplot::tickValues(0, 1, 1e-12).size(), 10000);
}

// The first argument is the tick step, the second the least distance between labels. For 0.5 and
// 1.7 three steps reach 1.5, too little, so four give 2.0. An exact fit is enough, and a step of
// zero or less returns 0.
TEST(PlotRules, LabelStep_Multiples_SmallestWideEnough)
{
    EXPECT_DOUBLE_EQ(hxplot::labelStep(2.0, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(hxplot::labelStep(2.0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(hxplot::labelStep(2.0, 2.1), 4.0);
    EXPECT_DOUBLE_EQ(hxplot::labelStep(0.5, 1.7), 2.0);
    EXPECT_DOUBLE_EQ(hxplot::labelStep(0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(hxplot::labelStep(-1.0, 1.0), 0.0);
}

TEST(PlotRules, DetermineRanges_ErrorsAndNonFinite_WidenFromFiniteValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x[] = {nan, 2, 4};
    const double y[] = {1, 5, 3};
    // The two errors belong to the first two points. Point 2 with error 1 spans 1..3, and 4 has no
    // error, so x runs from 1 to 4; the 100 must not show up.
    const double xe[] = {100, 1};
    hxplot::LineValues line;
    line.x = x;
    line.y = y;
    line.count = 3;
    line.xErrors = xe;
    line.xErrorCount = 2;
    hxplot::DataExtent extent;
    tagHXSDisplayRange xr{}, yr{};
    ASSERT_EQ(hxplot::determineRanges({line}, false, 20, extent, xr, yr), hxplot::RangeOutcome::Valid);
    // The NaN point is left out together with its error; the second error widens x to 1..3 and 4.
    EXPECT_DOUBLE_EQ(extent.xMin, 1.0);
    EXPECT_DOUBLE_EQ(extent.xMax, 4.0);
    // The y value 1 is finite, but it is dropped with its NaN x, which leaves 5 and 3.
    EXPECT_DOUBLE_EQ(extent.yMin, 3.0);
    EXPECT_DOUBLE_EQ(extent.yMax, 5.0);
    EXPECT_TRUE(std::isfinite(xr.dMin) && std::isfinite(xr.dMax));

    // All x equal: the minimum becomes 0; the y floor starts y at 0.
    const double same[] = {5, 5, 5};
    // A fresh LineValues clears the error pointers and counts of the first part, which would
    // otherwise widen the new x values.
    line = hxplot::LineValues();
    line.x = same;
    line.y = y;
    line.count = 3;
    ASSERT_EQ(hxplot::determineRanges({line}, true, 20, extent, xr, yr), hxplot::RangeOutcome::Valid);
    EXPECT_DOUBLE_EQ(extent.xMin, 0.0);
    EXPECT_DOUBLE_EQ(extent.xMax, 5.0);
    // The data start at y = 1, so the 0 comes from the flag passed as true.
    EXPECT_DOUBLE_EQ(extent.yMin, 0.0);

    // Only non-finite values: nothing to round, the records stay.
    const double nans[] = {nan, nan};
    line.x = nans;
    line.count = 2;
    // The 7 is a marker: if determineRanges wrote to the record despite having no data, it would
    // be gone.
    tagHXSDisplayRange untouched{};
    untouched.dMin = 7;
    xr = untouched;
    EXPECT_EQ(hxplot::determineRanges({line}, false, 20, extent, xr, yr), hxplot::RangeOutcome::NoData);
    EXPECT_EQ(xr.dMin, 7);
}

// A block is the title, a colon and the line name, then the column heads, one row for each point
// and two empty lines. Line ends are a bare line feed.
TEST(PlotRules, BlockExport_OneLine_ByteExact)
{
    const double x[] = {1, 3};
    const double y[] = {2, 4};
    hxplot::ExportLine line;
    line.name = QStringLiteral("a");
    line.values.x = x;
    line.values.y = y;
    line.values.count = 2;
    EXPECT_EQ(hxplot::blockExportText(QStringLiteral("T"), {line}, ','), QByteArray("T: a\nX Values,Y Values\n1,2\n3,4\n\n\n"));
}

// Row one carries both errors, row two just the x error, row three none, and a missing error
// leaves no trailing separator. The two 9s lie beyond the count of 2 and must not be read.
TEST(PlotRules, BlockExport_ErrorsShorterThanPoints_OnlyLeadingRowsCarryThem)
{
    const double x[] = {1, 2, 3};
    const double y[] = {4, 5, 6};
    const double xe[] = {0.5, 0.25, 9, 9};
    const double ye[] = {1e-7};
    hxplot::ExportLine line;
    line.name = QStringLiteral("b");
    // The order is x, y, point count, x errors and their count, y errors and their count.
    line.values = {x, y, 3, xe, 2, ye, 1};
    line.hasXErrors = true;
    line.hasYErrors = true;
    EXPECT_EQ(hxplot::blockExportText(QString(), {line}, ' '),
              QByteArray(": b\nX Values Y Values X Errors Y Errors\n1 4 0.5 1e-07\n2 5 0.25\n3 6\n\n\n"));
}

TEST(PlotRules, BlockExport_CommaLocaleAndNonFinite_SameBytes)
{
    // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06, and
    // non-finite values appear as the words nan and inf.
    const double x[] = {1.5, std::numeric_limits<double>::quiet_NaN()};
    const double y[] = {1234567.0, std::numeric_limits<double>::infinity()};
    hxplot::ExportLine line;
    line.name = QStringLiteral("c");
    line.values.x = x;
    line.values.y = y;
    line.values.count = 2;
    const QByteArray expected("T: c\nX Values;Y Values\n1.5;1.23457e+06\nnan;inf\n\n\n");
    EXPECT_EQ(hxplot::blockExportText(QStringLiteral("T"), {line}, ';'), expected);
    // The object keeps the comma locale until the end of the test, so the export above ran in the
    // former locale and the one below runs in the new one.
    plottest::CommaLocale comma;
    // Without a real switch the second export would repeat the first and prove nothing, so the
    // test stops here with the name of what is lacking.
    ASSERT_TRUE(comma.systemLocaleChanged()) << hxtest::CommaLocale::missing();
    EXPECT_EQ(hxplot::blockExportText(QStringLiteral("T"), {line}, ';'), expected);
}

} // namespace

// Indices outside 0 to 4 give no pen at all; they are not clamped to the nearest style.
TEST(PlotRules, ChartPenStyle_Indices_StylesAndNoPenOutside)
{
    const struct {
        int index;
        Qt::PenStyle style;
    } cases[] = {{0, Qt::SolidLine},     {1, Qt::DashLine}, {2, Qt::DotLine}, {3, Qt::DashDotLine},
                 {4, Qt::DashDotDotLine}, {5, Qt::NoPen},    {-1, Qt::NoPen}};
    for (const auto& c : cases)
        EXPECT_EQ(hxplot::chartPenStyle(c.index), c.style) << c.index;
}
