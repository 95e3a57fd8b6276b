// The painted XY plot: lines and ranges, one paint read back from a grab, overlays, mouse
// placement of the reference lines, the area value and the text export.

#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "PlotTestSupport.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QSet>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using plottest::containsColour;
using plottest::pixel;

/// The plot's label font: the application font at 9 points.
QFont s_labelFont()
{
    // The font is a copy, so changing its size leaves the application font as it is. Label widths
    // measured with it hold only as long as the plot paints its tick labels in the same font.
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}

/// A shown plot of a fixed size, so resizeEvent has run.
struct ShownPlot {
    explicit ShownPlot(int w = 600, int h = 400)
    {
        // The size is set before the plot is shown, and the events are then served so that nothing
        // is still pending when a test reads coordinates or grabs an image. Every pixel number in
        // the tests rests on this size.
        plot.resize(w, h);
        plot.show();
        QApplication::processEvents();
    }
    // As a member it is built before the constructor body uses it. It has no parent, so it is
    // destroyed with the struct at the end of the test.
    CHXSXYPlot plot{nullptr, "plot"};
};

// Delivers one event straight to the widget and returns once it has been handled, so a spy can be
// read on the next line. The position is in widget coordinates and may lie outside the widget, as
// the drag test needs.
void sendMouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPointF pos)
{
    // A press reports its own button as held and a release reports none. A move sent with
    // Qt::NoButton therefore reports nothing held either, so a drag works only because the plot
    // remembers the press itself.
    QMouseEvent event(type, pos, w.mapToGlobal(pos.toPoint()), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// A refused line must leave no trace. One good line is added first, then a count of zero, a null x
// and a null y are each tried under a new name, and the names and the x range must be the same as
// before.
TEST(XYPlot, AddDataLine_BadArguments_FalseAndPlotUnchanged)
{
    ShownPlot s;
    const double x[] = {1, 2};
    const double y[] = {3, 4};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    const double xmax = s.plot.axisXMax();
    EXPECT_FALSE(s.plot.addDataLine(QStringLiteral("b"), x, y, 0));
    // A bare nullptr has no element type, so the cast names the type the call is made for.
    EXPECT_FALSE(s.plot.addDataLine(QStringLiteral("b"), static_cast<const double*>(nullptr), y, 2));
    EXPECT_FALSE(s.plot.addDataLine(QStringLiteral("b"), x, static_cast<const int*>(nullptr), 2));
    EXPECT_EQ(s.plot.getNamesOfPlots(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(s.plot.axisXMax(), xmax);
    DISPLAY_SETTINGS settings;
    // Settings belong to an existing line: an unknown name gives false both ways and adds no line.
    EXPECT_FALSE(s.plot.setDisplaySettings(QStringLiteral("unknown"), settings));
    EXPECT_FALSE(s.plot.getDisplaySettings(QStringLiteral("unknown"), settings));
    EXPECT_EQ(s.plot.getNumberOfPlots(), 1);
}

// Adding a line under a name already in use replaces its points and recomputes the range, but
// keeps its display settings. The calls also mix int, float and double arrays.
TEST(XYPlot, AddDataLine_ValueTypesAndReplacement_RangesAndSettingsKept)
{
    ShownPlot s;
    const int x[] = {5, 5, 5};
    const float y[] = {2.f, 3.f, 4.f};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 3));
    // All x equal to 5: the x range runs from 0 up to 5.
    EXPECT_EQ(s.plot.axisXMin(), 0.0);
    // Only a lower bound is checked, because the range may end above the largest value.
    EXPECT_GE(s.plot.axisXMax(), 5.0);

    DISPLAY_SETTINGS settings;
    settings.m_oLineColor = Qt::magenta;
    settings.m_nDisplayMode = 0;
    ASSERT_TRUE(s.plot.setDisplaySettings(QStringLiteral("a"), settings));
    // The range follows the new points alone: x now runs to 100, while magenta and mode 0 stay
    // from the settings made for the old points.
    const double x2[] = {0, 100};
    const double y2[] = {1, 2};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x2, y2, 2));
    DISPLAY_SETTINGS kept;
    ASSERT_TRUE(s.plot.getDisplaySettings(QStringLiteral("a"), kept));
    EXPECT_EQ(kept.m_oLineColor, QColor(Qt::magenta));
    EXPECT_EQ(kept.m_nDisplayMode, 0);
    EXPECT_EQ(s.plot.axisXMax(), 100.0);

    // The y floor starts the y range at 0 whatever the values.
    s.plot.setYAxisFloor(true);
    // Both values lie far above 0, so a minimum of 0 can come only from the floor and not from the
    // data.
    const double y3[] = {50, 60};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x2, y3, 2));
    EXPECT_EQ(s.plot.axisYMin(), 0.0);
}

// Six lines meet a table of five colours, so the sixth, index 5, wraps round to 5 % 5 = 0 and is
// red again.
TEST(XYPlot, SetDefaultSettings_SixLines_ColoursCycleInTableOrder)
{
    ShownPlot s;
    const double x[] = {0, 1};
    const double y[] = {0, 1};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(s.plot.addDataLine(QString("line%1").arg(i), x, y, 2));
    s.plot.setDefaultSettings();
    const QList<QColor> expected = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::black, Qt::red};
    // The names line0 to line5 sort in the order they were added, so index i means the same line
    // whether the plot lists by name or by insertion.
    const QStringList names = s.plot.getNamesOfPlots();
    ASSERT_EQ(names.size(), 6);
    for (int i = 0; i < 6; ++i) {
        DISPLAY_SETTINGS d;
        ASSERT_TRUE(s.plot.getDisplaySettings(names[i], d));
        EXPECT_EQ(d.m_oLineColor, expected[i]) << i;
    }
}

// The centre of a 300 x 200 plot is (150, 100), in the middle of the rectangle that must hold red.
// The top 60 rows must hold none, so text painted further up would fail.
TEST(XYPlot, Paint_NoLines_RedTextCentred)
{
    ShownPlot s(300, 200);
    const QImage image = s.plot.getPrintImage();
    EXPECT_TRUE(containsColour(image, QRect(100, 85, 100, 30), Qt::red, 60));
    EXPECT_FALSE(containsColour(image, QRect(0, 0, 300, 60), Qt::red, 60));
}

// On screen the empty plot leaves its background unfilled: what lies behind it shows through.
TEST(XYPlot, Paint_NoLines_BackgroundUnfilled)
{
    // The parent fills itself with a green that the plot does not use, so green at a corner pixel
    // can come only from behind the plot.
    QWidget oBehind;
    QPalette oPalette = oBehind.palette();
    oPalette.setColor(QPalette::Window, QColor(0, 160, 0));
    oBehind.setPalette(oPalette);
    oBehind.setAutoFillBackground(true);
    oBehind.resize(300, 200);
    CHXSXYPlot oPlot(&oBehind, "plot");
    oPlot.setGeometry(0, 0, 300, 200);
    // The plot is made before its parent is shown, so this call shows both. A child created
    // afterwards would stay hidden until shown itself.
    oBehind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oBehind));
    // The parent is grabbed, not the plot, because only this image holds the background together
    // with the plot painted over it.
    const QImage image = oBehind.grab().toImage();
    EXPECT_EQ(pixel(image, 2, 2), QColor(0, 160, 0));
    EXPECT_TRUE(containsColour(image, QRect(100, 85, 100, 30), Qt::red, 60));
}

// Fixes the layout: 35 pixels of margin on each side, so the y axis is column 35 and the x axis
// row 400 - 35 = 365, with 600 - 70 = 530 columns between the margins.
TEST(XYPlot, Paint_AxesTicksAndCrosses_AtTheirPixels)
{
    ShownPlot s(600, 400);
    const double x[] = {0, 5, 10};
    const double y[] = {0, 7, 10};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 3));
    DISPLAY_SETTINGS d;
    d.m_oLineColor = Qt::blue;
    // Mode 0 paints the points alone, as the "Points" menu entry does.
    d.m_nDisplayMode = 0;
    ASSERT_TRUE(s.plot.setDisplaySettings(QStringLiteral("a"), d));
    // Without the legend nothing but axes, ticks and crosses can lie on the pixels read below.
    s.plot.showLegend(false);
    const QImage image = s.plot.getPrintImage();
    const int W = 600, H = 400;
    EXPECT_EQ(pixel(image, 35, 200), QColor(Qt::black));
    EXPECT_EQ(pixel(image, 300, H - 35), QColor(Qt::black));

    const QVector<double> ticks = s.plot.xTickLabelValues();
    ASSERT_GE(ticks.size(), 2);
    for (double v : ticks) {
        // The tick column is cut, not rounded, to a whole pixel; rounding would look one column
        // too far right for some ticks. Over a range of 0 to 10, v = 5 gives 35 + 5 * 530 / 10 =
        // 300. Row H - 30 is five pixels below the axis, on the tick mark.
        const int px = 35 + int(std::trunc((v - s.plot.axisXMin()) * (W - 70) / (s.plot.axisXMax() - s.plot.axisXMin())));
        EXPECT_EQ(pixel(image, px, H - 30), QColor(Qt::black)) << v;
    }
    // A 5-pixel cross at (5, 7).
    int px = 0, py = 0;
    // This plot counts window y from the top, so the result indexes the image directly.
    s.plot.convertObjectToWindowCoords(5, 7, px, py);
    for (int k = -2; k <= 2; ++k) {
        EXPECT_EQ(pixel(image, px + k, py), QColor(Qt::blue)) << k;
        EXPECT_EQ(pixel(image, px, py + k), QColor(Qt::blue)) << k;
    }
    // Three pixels off on the diagonal is outside both arms of the cross, so the white background
    // must be left there.
    EXPECT_EQ(pixel(image, px + 3, py + 3), QColor(Qt::white));
}

// Covers the label values, their texts and their spacing. A given step sets the ticks, and a large
// range is written with a common power of ten: 12000 is 1.2 x 10^4, so the exponent is 4 and the
// label reads 1.2.
TEST(XYPlot, TickLabels_StepAndExponent_TextsAndSpacing)
{
    ShownPlot s(900, 300);
    const double x[] = {0, 10};
    const double y[] = {0, 12000};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    // The two calls after this one must leave the step at 2, which the six ticks from 0 to 10 then
    // show.
    s.plot.setXAxisRangeStep(2.0);
    s.plot.setXAxisRangeStep(0.0); // ignored
    s.plot.setXAxisRangeStep(std::numeric_limits<double>::quiet_NaN()); // ignored
    EXPECT_EQ(s.plot.xTickLabelValues(), (QVector<double>{0, 2, 4, 6, 8, 10}));
    QStringList texts;
    for (double v : s.plot.xTickLabelValues())
        texts << s.plot.xTickLabelText(v);
    EXPECT_EQ(texts, (QStringList{"0", "2", "4", "6", "8", "10"}));
    EXPECT_EQ(s.plot.yRangeRecord().dExponent, 4.0);
    EXPECT_EQ(s.plot.yTickLabelText(12000), QStringLiteral("1.2"));

    // A narrow plot thins the x labels: neighbours are never closer than "999999".
    ShownPlot narrow(200, 300);
    const double x2[] = {0, 1000};
    ASSERT_TRUE(narrow.plot.addDataLine(QStringLiteral("a"), x2, y, 2));
    const QVector<double> ticks = narrow.plot.xTickLabelValues();
    ASSERT_GE(ticks.size(), 2);
    QFont font = QApplication::font();
    font.setPointSize(9);
    // The width of "999999" turned into data units: 130 pixels stand for 1000 units. If the text
    // were 42 pixels wide, this would be about 323.
    const double wide = QFontMetrics(font).horizontalAdvance(QStringLiteral("999999")) * 1000.0 / (200 - 70);
    const double spacing = ticks[1] - ticks[0];
    EXPECT_GE(spacing, wide);
    // The spacing must also be the smallest that fits, so one step less is too close. With a width
    // of 323 and a step of 100, 400 passes, since 300 is below 323, and 500 fails.
    EXPECT_LT(spacing - narrow.plot.xRangeRecord().dStep, wide);
}

// Neighbouring ticks must never show the same text. With two decimals, for instance, 1.002 and
// 1.004 would both read 1.00.
TEST(XYPlot, TickLabels_NarrowRanges_NeighboursReadApart)
{
    // Ranges whose ticks lie closer than the usual decimals show: the well plate's totals of
    // nearly equal wells, a quantification over results that hardly differ, and small values.
    const struct {
        double lo, hi;
    } cases[] = {{2.0e10, 2.12e10}, {1.15e9, 1.23e9}, {1.0, 1.012}, {1.1e-4, 1.13e-4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo);
        // Each case gets a new plot, so no range or setting of the case before carries over.
        ShownPlot s(600, 400);
        const double x[] = {0, 10};
        const double y[] = {c.lo, c.hi};
        ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
        QStringList texts;
        for (double v : s.plot.yTickLabelValues())
            texts << s.plot.yTickLabelText(v);
        // With a single label the comparison below would hold without proving anything.
        ASSERT_GE(texts.size(), 3) << texts.join(QLatin1Char(' ')).toStdString();
        // A set drops duplicates, so equal sizes mean that all texts differ.
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << texts.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(XYPlot, Paint_WideYLabels_EveryDigitInsideTheWidget)
{
    // Quantification totals of results that hardly differ: labels such as "1.070" (x10^9) and
    // "0.995" (x10^5) are wider than the 30 pixels left of the axis.
    const struct {
        double lo, hi;
    } cases[] = {{1.070e9, 1.0745e9}, {0.995e5, 1.0e5}, {1.0700e9, 1.0712e9}};
    const QFontMetrics labelMetrics(s_labelFont());
    // Counts the cases whose widest label exceeds 30 pixels. If none did in the font at hand, the
    // pixel checks would pass without testing a wide label, so the count must end above zero.
    int nWide = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo);
        ShownPlot s(600, 400);
        const double x[] = {0, 1, 2};
        const double y[] = {c.lo, (c.lo + c.hi) / 2.0, c.hi};
        ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 3));
        int widest = 0;
        for (double v : s.plot.yTickLabelValues())
            widest = std::max(widest, labelMetrics.horizontalAdvance(s.plot.yTickLabelText(v)));
        nWide += widest > 30;
        // In this format each pixel is a plain opaque colour, which qGray can judge by its
        // brightness.
        const QImage image = s.plot.getPrintImage().convertToFormat(QImage::Format_RGB32);
        // No ink on the widget's first column (a label cut there) and ink of the labels left of
        // the ticks.
        bool bEdgeInk = false, bLabelInk = false;
        // The rows stop above the x axis, so its tick labels are not taken for y labels.
        for (int py = 20; py < image.height() - 35; ++py) {
            // Darker than 160 counts as ink: black blended half and half with white is about 127
            // and counts, while a faint edge of a smoothed letter does not.
            bEdgeInk = bEdgeInk || qGray(image.pixel(0, py)) < 160;
            for (int px = 1; px < 27; ++px)
                bLabelInk = bLabelInk || qGray(image.pixel(px, py)) < 160;
        }
        EXPECT_FALSE(bEdgeInk);
        EXPECT_TRUE(bLabelInk);
    }
    // The cases do hold labels wider than the margin in this font.
    EXPECT_GT(nWide, 0);
}

// A width of 70 is used up by the two margins of 35, which leaves 70 - 70 = 0 columns to scale
// into. Painting must then draw no axes and offer no tick labels, even with a line and a reference
// position set.
TEST(XYPlot, Paint_NarrowWidget_BackgroundOnly)
{
    ShownPlot s(70, 200);
    const double x[] = {0, 1};
    const double y[] = {0, 1};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.setReferenceLinePosX(0.5);
    const QImage image = s.plot.getPrintImage();
    EXPECT_FALSE(containsColour(image, image.rect(), Qt::black, 100));
    EXPECT_TRUE(s.plot.xTickLabelValues().isEmpty());
}

TEST(XYPlot, GridMenu_Vertical_LightGreyLinesAtLabelColumns)
{
    ShownPlot s(600, 400);
    const double x[] = {0, 10};
    const double y[] = {0, 10};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.showLegend(false);
    const QList<QAction*> grid = s.plot.gridMenu()->actions();
    ASSERT_EQ(grid.size(), 4);
    // Entry 1 is the vertical grid and gives grid type 1. The entries exclude each other, so entry
    // 0 must lose its check mark.
    grid[1]->trigger();
    EXPECT_EQ(s.plot.gridType(), 1);
    EXPECT_TRUE(grid[1]->isChecked());
    EXPECT_FALSE(grid[0]->isChecked());
    const QImage image = s.plot.getPrintImage();
    // The second label is used because the first lies at the start of the range, on column 35,
    // where the black axis would hide a grid line.
    const double v = s.plot.xTickLabelValues().at(1);
    // The range starts at 0, so no minimum is subtracted. Row 60 is near the top, while the data
    // line is still near the bottom at this column.
    const int px = 35 + int(std::trunc(v * (600 - 70) / s.plot.axisXMax()));
    EXPECT_EQ(pixel(image, px, 60), QColor(Qt::lightGray));
}

TEST(XYPlot, DisplayMenu_Points_EveryLineSwitched)
{
    ShownPlot s;
    const double x[] = {0, 1};
    const double y[] = {0, 1};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("b"), x, y, 2));
    DISPLAY_SETTINGS d;
    // Line b gets another mode first, so the menu has a setting of a single line to overwrite.
    d.m_nDisplayMode = 3;
    s.plot.setDisplaySettings(QStringLiteral("b"), d);
    s.plot.popupMenu()->actions().at(0)->trigger(); // "Points"
    EXPECT_EQ(s.plot.getCurrentDisplayMode(), 0);
    for (const QString& name : s.plot.getNamesOfPlots()) {
        ASSERT_TRUE(s.plot.getDisplaySettings(name, d));
        EXPECT_EQ(d.m_nDisplayMode, 0);
    }
}

// One press and two moves place the line three times, and each placement sends both the normalised
// and the actual value once. Positions beyond the plot area stop at the ends of the range: 900
// gives 1.0 and -50 gives 0.0 on a plot 400 wide.
TEST(XYPlot, Drag_PastThePlotArea_ReferenceLineClampedAndSignalled)
{
    ShownPlot s(400, 300);
    const double x[] = {0, 100};
    const double y[] = {0, 50};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.setReferenceLineX(true);
    QSignalSpy normalised(&s.plot, SIGNAL(normalizedPosXChanged(double)));
    QSignalSpy actual(&s.plot, SIGNAL(actualPlotXValueChanged(double)));
    // Only the x reference line is switched on, so the y signal must stay silent throughout.
    QSignalSpy normalisedY(&s.plot, SIGNAL(normalizedPosYChanged(double)));

    sendMouse(s.plot, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(200, 150));
    sendMouse(s.plot, QEvent::MouseMove, Qt::NoButton, QPointF(900, 150));
    EXPECT_DOUBLE_EQ(s.plot.referenceLinePosX(), 1.0);
    ASSERT_EQ(normalised.size(), 2);
    ASSERT_EQ(actual.size(), 2);
    EXPECT_DOUBLE_EQ(actual.last().at(0).toDouble(), s.plot.axisXMax());
    EXPECT_DOUBLE_EQ(normalised.last().at(0).toDouble(), 1.0);
    sendMouse(s.plot, QEvent::MouseMove, Qt::NoButton, QPointF(-50, 150));
    EXPECT_DOUBLE_EQ(s.plot.referenceLinePosX(), 0.0);
    EXPECT_DOUBLE_EQ(actual.last().at(0).toDouble(), s.plot.axisXMin());
    sendMouse(s.plot, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(-50, 150));
    // This position lies inside the plot area and would place the line if the release had not
    // ended the drag.
    sendMouse(s.plot, QEvent::MouseMove, Qt::NoButton, QPointF(200, 150));
    EXPECT_EQ(normalised.size(), 3); // moves without the button place nothing
    EXPECT_TRUE(normalisedY.isEmpty());

    const QImage image = s.plot.getPrintImage();
    // Position 0.0 is column 35, the y axis itself, so red there shows that the reference line is
    // painted over the axis.
    EXPECT_EQ(pixel(image, 35, 150), QColor(Qt::red));
}

// All x are 0, so the data has no width to divide by. The press must still send its signal, with 0
// rather than a NaN, which would fail the comparison.
TEST(XYPlot, Press_EmptyDataExtent_NormalisedZero)
{
    ShownPlot s(400, 300);
    const double x[] = {0, 0};
    const double y[] = {1, 2};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.setReferenceLineX(true);
    QSignalSpy normalised(&s.plot, SIGNAL(normalizedPosXChanged(double)));
    sendMouse(s.plot, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(200, 150));
    ASSERT_EQ(normalised.size(), 1);
    EXPECT_EQ(normalised.last().at(0).toDouble(), 0.0);
}

// The position is set in data units and read back as a fraction of the range: 5 on 0 to 10 gives
// 0.5. Without a line there is no range, and -1 stands for hidden.
TEST(XYPlot, ReferencePosition_BeforeAnyLine_Hidden)
{
    ShownPlot s;
    s.plot.setReferenceLinePosX(3.0);
    EXPECT_EQ(s.plot.referenceLinePosX(), -1.0);
    const double x[] = {0, 10};
    const double y[] = {0, 10};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.setReferenceLinePosX(5.0);
    EXPECT_DOUBLE_EQ(s.plot.referenceLinePosX(), 0.5);
}

// Marker names are compared without regard to case. Adding "Peak" replaces "peak" along with its
// name, position and colour, and removing "PEAK" takes it away.
TEST(XYPlot, Markers_NamesAndColours_LinesDrawn)
{
    ShownPlot s(400, 300);
    const double x[] = {0, 100};
    const double y[] = {0, 100};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.showLegend(false);
    s.plot.addMarkerX(QStringLiteral("peak"), 20, Qt::green);
    s.plot.addMarkerX(QStringLiteral("Peak"), 40, Qt::darkGreen);
    ASSERT_EQ(s.plot.markersX().size(), 1);
    EXPECT_EQ(s.plot.markersX().first().m_strName, QStringLiteral("Peak"));
    s.plot.addMarkerY(QStringLiteral("level"), 50, Qt::blue);
    const QImage image = s.plot.getPrintImage();
    int px = 0, py = 0;
    // One call gives both the column of the x marker at 40 and the row of the y marker at 50. Each
    // is then read away from where the two cross, at row 100 and at column 300.
    s.plot.convertObjectToWindowCoords(40, 50, px, py);
    EXPECT_EQ(pixel(image, px, 100), QColor(Qt::darkGreen));
    EXPECT_EQ(pixel(image, 300, py), QColor(Qt::red)); // the y marker's line takes the reference colour
    EXPECT_EQ(pixel(image, 30, py), QColor(Qt::blue));  // its triangle the marker colour
    s.plot.removeMarkerX(QStringLiteral("PEAK"));
    EXPECT_TRUE(s.plot.markersX().isEmpty());
}

// An interval from 0 to 0 paints nothing even when shading is visible. With 20 to 60 the column of
// x = 40 lies inside, and at row 200 it is clear of the data line.
TEST(XYPlot, ShadedInterval_ToZero_NotDrawn)
{
    ShownPlot s(400, 300);
    const double x[] = {0, 100};
    const double y[] = {0, 100};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    s.plot.showLegend(false);
    const QColor shade(200, 200, 255);
    s.plot.setShadedRectangleParams(0, 0, shade);
    s.plot.setVisibleShadedRectangle(true);
    EXPECT_FALSE(containsColour(s.plot.getPrintImage(), QRect(36, 36, 300, 200), shade, 2));
    s.plot.setShadedRectangleParams(20, 60, shade);
    const QImage image = s.plot.getPrintImage();
    int px = 0, py = 0;
    s.plot.convertObjectToWindowCoords(40, 50, px, py);
    // The exact colour is expected, so the shade is painted opaque.
    EXPECT_EQ(pixel(image, px, 200), shade);
}

// The points are 10 degrees apart with the value 1, so the total is 36 steps of 0.174533 radians,
// or 6.28319. The step from 350 degrees back to 0 counts too; 35 steps would give 6.10865.
TEST(XYPlot, AreaValue_OneOrTwoLines_TotalText)
{
    ShownPlot s;
    double angles[36], ones[36];
    for (int i = 0; i < 36; ++i) {
        angles[i] = 10.0 * i;
        ones[i] = 1.0;
    }
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), angles, ones, 36));
    s.plot.setVexaPlotArea(QStringLiteral("Total Area: "));
    s.plot.setVexaPlotYAxisUnitType(QStringLiteral("Counts"));
    // The image is not used: the grab is made for its paint, after which the area text is read.
    s.plot.getPrintImage();
    EXPECT_EQ(s.plot.vexaPlotAreaText(), QStringLiteral("Total Area: 6.28319 Counts"));
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("b"), angles, ones, 36));
    s.plot.getPrintImage();
    // With two lines there is no single total, so the prefix stands alone, without number or unit.
    EXPECT_EQ(s.plot.vexaPlotAreaText(), QStringLiteral("Total Area: "));
}

TEST(XYPlot, ToolTip_LabelledPoint_TextOfThatPoint)
{
    ShownPlot s(400, 300);
    const double x[] = {10, 50};
    const double y[] = {10, 80};
    // The last list is shorter than the number of points. The second point has no entry there, so
    // its text ends after the value, while the first one ends with "first".
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, QStringList{"ROI 1", "ROI 2"},
                                   QStringList{"0", "90"}, QStringList{"first"}, 2));
    s.plot.setVexaPlotYAxisUnitType(QStringLiteral("Counts"));
    EXPECT_EQ(s.plot.getToolTipOnPlotPoint(50, 80), QStringLiteral("ROI 2\nQRT-2 Angle: 90\nCounts: 80\n"));
    EXPECT_EQ(s.plot.getToolTipOnPlotPoint(10, 10), QStringLiteral("ROI 1\nQRT-2 Angle: 0\nCounts: 10\nfirst"));
    EXPECT_TRUE(s.plot.getToolTipOnPlotPoint(30, 40).isEmpty());
}

TEST(XYPlot, RemoveAndClear_LinesGone_NoDataPainted)
{
    ShownPlot s(300, 200);
    const double x[] = {0, 1};
    const double y[] = {0, 1};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("a"), x, y, 2));
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("b"), x, y, 2));
    const int height = s.plot.legendHeight();
    EXPECT_FALSE(s.plot.removeDataLine(QStringLiteral("a")));
    EXPECT_EQ(s.plot.getNamesOfPlots(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(s.plot.legendHeight(), height); // stale until the next added line
    s.plot.clear();
    EXPECT_EQ(s.plot.getNumberOfPlots(), 0);
    // After clear the plot paints its red text again, as it does before any line is added.
    EXPECT_TRUE(containsColour(s.plot.getPrintImage(), QRect(80, 85, 140, 30), Qt::red, 60));
}

// The format is a line with the name, a heading, one row for each point and an empty line at the
// end. Every cell is followed by a comma and a space, also the last of a row.
TEST(XYPlot, SaveData_OneLine_ByteExact)
{
    QTemporaryDir dir;
    ShownPlot s;
    const double x[] = {1, 2};
    const double y[] = {2.5, 3};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("A"), x, y, 2));
    const QString path = dir.filePath(QStringLiteral("données/plot.csv"));
    // The folder is made here because saveData fails when it is missing. Its accented name also
    // tests that the encoded path is opened correctly.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("données"))));
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData()));
    EXPECT_EQ(hxtest::readFile(path), QByteArray("A, \nX Values, Y Values, \n1, 2.5, \n2, 3, \n\n"));
    // With a decimal comma 2.5 would be written as 2,5 and read as two cells, so the bytes must
    // stay the same under such a locale.
    plottest::CommaLocale comma;
    ASSERT_TRUE(comma.systemLocaleChanged()) << hxtest::CommaLocale::missing();
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData()));
    EXPECT_EQ(hxtest::readFile(path), QByteArray("A, \nX Values, Y Values, \n1, 2.5, \n2, 3, \n\n"));
}

// The line name is written in Latin-1: one byte per accented letter.
TEST(XYPlot, SaveData_LineName_Latin1Bytes)
{
    QTemporaryDir dir;
    ShownPlot s;
    const double x[] = {1};
    const double y[] = {2};
    // A hex escape runs on while hex digits follow. Here a g and a space or comma end each one; a
    // letter from a to f would be taken into it.
    ASSERT_TRUE(s.plot.addDataLine(QString::fromUtf8("R\xC3\xA9gion \xC2\xB5"), x, y, 1));
    const QString path = dir.filePath(QStringLiteral("plot.csv"));
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData()));
    EXPECT_EQ(hxtest::readFile(path), QByteArray("R\xE9gion \xB5, \nX Values, Y Values, \n1, 2, \n\n"));
}

// Saving without lines succeeds and leaves an empty file. A save that fails returns false and must
// leave the earlier content of the file whole.
TEST(XYPlot, SaveData_NoLinesOrFailedWrite_EmptyFileOrOldBytesKept)
{
    QTemporaryDir dir;
    ShownPlot s;
    const QString path = dir.filePath(QStringLiteral("plot.csv"));
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData()));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(hxtest::readFile(path).isEmpty());

    hxtest::writeFile(path, "old");
    const double x[] = {1, 2};
    const double y[] = {2.5, 3};
    ASSERT_TRUE(s.plot.addDataLine(QStringLiteral("A"), x, y, 2));
    {
        // The text for these two points is 42 bytes long, so a limit of 8 makes the write fail
        // partway. The block ends the limit before the file is read back.
        hxtest::FileSizeLimit limit(8);
        EXPECT_FALSE(s.plot.saveData(QFile::encodeName(path).constData()));
    }
    EXPECT_EQ(hxtest::readFile(path), QByteArray("old"));
    EXPECT_FALSE(s.plot.saveData(QFile::encodeName(dir.filePath(QStringLiteral("no/such/plot.csv"))).constData()));
}

} // namespace
