// The OpenGL XY plot with grids: outlines and names, the hit test, selection by click, the pointer
// report and the shading read back from the framebuffer.

#include "hxtoolkit/plots/CHXSGLXYDualPlot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>

namespace {

using Points = std::vector<std::pair<double, double>>;

// A null line gives an empty list, so a grid name that is not found fails the comparison instead
// of crashing. The y values are read by the length of the x values, so both must be equally long.
Points pointsOf(const CHXSGLXYPlot::DATALINE_INFO* line)
{
    Points points;
    for (std::size_t i = 0; line && i < line->m_pdPointXData.size(); ++i)
        points.emplace_back(line->m_pdPointXData[i], line->m_pdPointYData[i]);
    return points;
}

// A width of 0 makes a single line, any other a band centred on the position. Without a label the
// grid is named after its position.
GRIDLinesParams grid(double position, double width, const QString& label = QString())
{
    GRIDLinesParams g;
    g.m_dGridPosition = position;
    g.m_dGridWidth = width;
    g.m_strLabel = label;
    return g;
}

/// A shown 400 x 300 plot with one line over x 0..20 and y 0..100.
struct DualPlot {
    DualPlot()
    {
        plot.resize(400, 300);
        plot.show();
        QApplication::processEvents();
        // Grids are generated only when there is a data line, and they reach across its range, so
        // the outlines expected below depend on these numbers.
        const double x[] = {0, 20};
        const double y[] = {0, 100};
        plot.addDataLine(QStringLiteral("data"), x, y, 2);
        plot.showLegend(false);
    }
    /// The widget position (y from the top) of a data point.
    QPoint widgetPos(double x, double y) const
    {
        // The conversion counts y from the bottom, as OpenGL does, while mouse events and images
        // count from the top. The 300 is the height set in the constructor and must change with
        // it.
        int wx = 0, wy = 0;
        plot.convertObjectToWindowCoords(x, y, wx, wy);
        return QPoint(wx, 300 - wy);
    }
    void press(const QPoint& p)
    {
        QMouseEvent event(QEvent::MouseButtonPress, p, plot.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&plot, &event);
    }
    void move(const QPoint& p)
    {
        // Without mouse tracking, moves arrive only while a button is held.
        QMouseEvent event(QEvent::MouseMove, p, plot.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&plot, &event);
    }
    CHXSGLXYDualPlot plot{nullptr, "dual"};
};

// A band at 10 of width 4 has its edges at 8 and 12 and is drawn as three sides, open at the top;
// a horizontal band is open on the right. A width of 0 leaves two points. Names are the label or
// the position to six digits, followed by the direction.
TEST(GLXYDualPlot, Generate_BandsAndLines_OutlinesAndNames)
{
    DualPlot s;
    s.plot.setVerticalLineList({grid(10, 4), grid(0.1234567, 0)});
    s.plot.setHorizontalLineList({grid(50, 0), grid(20, 10, QStringLiteral("Baseline"))});
    s.plot.displayGridLines(true);
    const auto& lines = s.plot.gridLines();
    EXPECT_EQ(pointsOf(lines.value(QStringLiteral("10 Vertical"))), (Points{{8, 100}, {8, 0}, {12, 0}, {12, 100}}));
    EXPECT_EQ(pointsOf(lines.value(QStringLiteral("50 Horizontal"))), (Points{{20, 50}, {0, 50}}));
    EXPECT_EQ(pointsOf(lines.value(QStringLiteral("Baseline Horizontal"))), (Points{{20, 15}, {0, 15}, {0, 25}, {20, 25}}));
    EXPECT_TRUE(lines.contains(QStringLiteral("0.123457 Vertical")));
    EXPECT_EQ(lines.size(), 4);

    // Only the two vertical grids remain. Settings for an unknown name are refused, and removing
    // one changes nothing.
    s.plot.displayHorizontalLines(false);
    EXPECT_EQ(s.plot.gridLines().size(), 2);
    EXPECT_FALSE(s.plot.setGridDisplaySettings(QStringLiteral("nothing"), DISPLAY_SETTINGS()));
    s.plot.removeGridLine(QStringLiteral("nothing"));
    EXPECT_EQ(s.plot.gridLines().size(), 2);
}

TEST(GLXYDualPlot, HitTest_StrictlyInsideTheBand)
{
    DualPlot s;
    s.plot.setVerticalLineList({grid(10, 4)});
    s.plot.displayVerticalLines(true);
    EXPECT_EQ(s.plot.gridIndexAtPosition(s.widgetPos(11, 50).x(), s.widgetPos(11, 50).y()),
              QStringList{QStringLiteral("10 Vertical")});
    // The first pixel at or beyond x = 12 is outside.
    QPoint edge = s.widgetPos(12, 50);
    // A pixel covers a span of x, so the column computed for 12 may convert back to slightly less
    // and still be inside the band. In that case the next column is taken. The conversion wants y
    // from the bottom, hence 300 minus the row.
    double x = 0, y = 0;
    s.plot.convertWindowToObjectCoords(edge.x(), 300 - edge.y(), x, y);
    if (x < 12)
        edge.rx() += 1;
    EXPECT_TRUE(s.plot.gridIndexAtPosition(edge.x(), edge.y()).isEmpty());
    // Above the y display range nothing is hit.
    EXPECT_TRUE(s.plot.gridIndexAtPosition(s.widgetPos(11, 50).x(), 2).isEmpty());
}

// Labels are compared without regard to case, so a click on "Peak" also selects "peak" at 15. Each
// is toggled once and one signal is sent for both; a second toggle would undo the selection.
TEST(GLXYDualPlot, Click_TwoGridsOneLabel_BothToggledOnce)
{
    DualPlot s;
    s.plot.setVerticalLineList({grid(5, 2, QStringLiteral("Peak")), grid(15, 2, QStringLiteral("peak")), grid(10, 1)});
    s.plot.displayVerticalLines(true);
    s.plot.setGridUserSelectable(true);
    QSignalSpy changed(&s.plot, SIGNAL(shootGridSelectionChange()));
    s.press(s.widgetPos(5, 50));
    ASSERT_EQ(changed.size(), 1);
    const QList<GRIDLinesParams> list = s.plot.getVerticalLineList();
    EXPECT_TRUE(list[0].m_bSelected);
    EXPECT_TRUE(list[1].m_bSelected);
    EXPECT_FALSE(list[2].m_bSelected);
    // The selection survives regeneration.
    s.plot.regenerateGridLines();
    EXPECT_TRUE(s.plot.getVerticalLineList()[1].m_bSelected);

    // Without selection the press still finds the grid but toggles nothing.
    s.plot.setGridUserSelectable(false);
    s.press(s.widgetPos(10, 50));
    // The grid at 10 is found and remembered though it cannot be selected, and no further signal
    // comes.
    EXPECT_EQ(s.plot.gridsUnderPointer(), QStringList{QStringLiteral("10 Vertical")});
    EXPECT_EQ(changed.size(), 1);
    // With user selection disabled nothing changes at all.
    s.plot.enableUserSelection(false);
    s.press(s.widgetPos(5, 50));
    // The press was on the grid at 5, so the name from the press before shows that it was ignored
    // altogether.
    EXPECT_EQ(s.plot.gridsUnderPointer(), QStringList{QStringLiteral("10 Vertical")});
}

// A move is tested against the grids only when it ends near the previous position; a far one sends
// a null name. The first is far because the last position starts at (0, 0). The signal carries the
// bare label, without the direction.
TEST(GLXYDualPlot, Move_NearAndFar_SignalsNamesOrNothing)
{
    DualPlot s;
    s.plot.setVerticalLineList({grid(10, 4, QStringLiteral("Peak"))});
    s.plot.displayVerticalLines(true);
    QSignalSpy selected(&s.plot, SIGNAL(signalSelectedGrid(QString)));
    const QPoint p = s.widgetPos(10, 50);
    s.move(p);                      // far from the last position (0, 0)
    s.move(p + QPoint(2, 1));       // near: hit test
    s.move(p + QPoint(40, 0));      // far again
    ASSERT_EQ(selected.size(), 3);
    EXPECT_TRUE(selected[0].at(0).toString().isNull());
    EXPECT_EQ(selected[1].at(0).toString(), QStringLiteral("Peak"));
    EXPECT_TRUE(selected[2].at(0).toString().isNull());
    EXPECT_TRUE(s.plot.toolTip().isEmpty());
}

// The fill is stronger than the opacity set: at 0.5 the band is already fully opaque and pure
// blue, while at 0.3 the background still shows through.
TEST(GLXYDualPlot, Shading_SelectedBandOpacity_FillAlphaCappedAtOne)
{
    struct Case {
        float opacity;
        bool pureBlue;
    };
    for (const Case& c : {Case{0.5f, true}, Case{0.3f, false}}) {
        DualPlot s;
        GRIDLinesParams band = grid(14, 4);
        band.m_bSelected = true;
        band.m_sDisplaySettings.m_oLineColor = Qt::blue;
        s.plot.setVerticalLineList({band});
        s.plot.displayVerticalLines(true);
        s.plot.setShadeSelectedGrids(true);
        s.plot.setShadedGridAreaOpacity(c.opacity);
        const QImage image = s.plot.getPrintImage();
        // The band covers x from 12 to 16. At x = 14 the data line is at y = 70, so y = 80 reads
        // the fill and not the line.
        const QPoint inside = s.widgetPos(14, 80);
        const QRgb p = image.pixel(inside);
        EXPECT_EQ(p == qRgb(0, 0, 255), c.pureBlue) << c.opacity << " " << std::hex << p;
        EXPECT_GT(qBlue(p), 200);
    }
}

// Without a data line there is no range to draw grids across, so none are generated from the
// lists. A grid line added with its own points needs no range and is taken, but not with a count
// of zero.
TEST(GLXYDualPlot, NoDataLines_NothingGenerated)
{
    CHXSGLXYDualPlot plot(nullptr, "empty");
    plot.setVerticalLineList({grid(1, 1)});
    plot.displayVerticalLines(true);
    EXPECT_TRUE(plot.gridLines().isEmpty());
    const double x[] = {1, 2};
    EXPECT_FALSE(plot.addGridLine(QStringLiteral("g"), x, x, 0));
    EXPECT_TRUE(plot.addGridLine(QStringLiteral("g"), x, x, 2));
    EXPECT_EQ(plot.gridLines().size(), 1);
}

} // namespace
