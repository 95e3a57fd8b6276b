// The analysis chart view: points of each mode, axes and their label formats, the log axis, the
// pop-up menu and the value store.

#include "graphs/HXSAnalyseView1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QXYSeries>
#include <QtCharts/QValueAxis>

#include <vector>

using namespace QtCharts;

namespace {

// A view with no parent, initialised, sized and shown, because a hidden view keeps its values
// without drawing them. The series and axes are looked up anew on each call: a refresh replaces
// the whole chart, so pointers taken from the old one must not be used after it.
struct ShownView {
    explicit ShownView(const char* name = "histview")
        : view(nullptr, name)
    {
        EXPECT_EQ(view.initInstance(), 0);
        view.resize(700, 300);
        view.show();
        QApplication::processEvents();
    }
    // Both setters take the maximum before the minimum. The x range goes first, so that it is in
    // place when the values arrive. A failed ASSERT here leaves only this helper, and the calling
    // test runs on.
    void plot(std::vector<double> values, double xMin, double xMax, double yMin, double yMax)
    {
        view.setXRange(xMax, xMin);
        ASSERT_EQ(view.setPlotData(values.size(), values.data(), yMax, yMin), 0);
    }
    // Null when nothing is drawn, since value(0) of an empty list is a null pointer.
    QXYSeries* series() const { return qobject_cast<QXYSeries*>(view.chart()->series().value(0)); }
    QAbstractAxis* axis(Qt::Orientation o) const { return view.chart()->axes(o).value(0); }
    CHXSAnalyseView1 view;
};

TEST(AnalyseView, Points_Modes_OnePerValueTwoInCityscapeNoneBelowZeroOnLog)
{
    ShownView s;
    // Four values over 0 to 40 give a step of 10. Each value sits at the left end of its step, so
    // the last point is at 30 and none is at 40.
    s.plot({3, 0, 5, -1}, 0, 40, 0, 5);
    ASSERT_TRUE(s.series());
    const QVector<QPointF> lines = s.series()->pointsVector();
    EXPECT_EQ(lines, (QVector<QPointF>{{0, 3}, {10, 0}, {20, 5}, {30, -1}}));

    s.view.modeMenu()->actions().at(2)->trigger(); // "Cityscape"
    EXPECT_EQ(s.view.plotMode(), 2);
    // Each value now has a point at both ends of its step: the 3 gives (0, 3) and (10, 3), and
    // four values give eight points.
    EXPECT_EQ(s.series()->pointsVector().size(), 8);
    EXPECT_EQ(s.series()->pointsVector().at(1), QPointF(10, 3));

    // The mode is still Cityscape. A logarithm has no place for 0 and -1, so both are left out,
    // and 3 and 5 keep their two points each at their old x positions.
    s.view.setLogGraphMode(eLogGraph);
    s.view.refreshView();
    EXPECT_EQ(s.series()->pointsVector(), (QVector<QPointF>{{0, 3}, {10, 3}, {20, 5}, {30, 5}}));
    // The stored minimum becomes 0; the axis starts at the smallest value drawn.
    EXPECT_EQ(s.view.yMin(), 0.0);
    auto* log = qobject_cast<QLogValueAxis*>(s.axis(Qt::Vertical));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->min(), 3.0);
    EXPECT_EQ(log->max(), 5.0);
    EXPECT_EQ(log->labelFormat(), QStringLiteral("%.1f"));
}

TEST(AnalyseView, Axes_Ranges_LabelFormatsAndTickIntervals)
{
    struct Case {
        double xMin, xMax, yMin, yMax;
        const char* xFormat;
        double xInterval;
        const char* yFormat;
    };
    // The intervals keep the axis under ten steps: 300 / 40 is 7.5, 4.95 / 1 is 4.95 and 90 / 10
    // is 9. On the y axis a maximum of 900 still reads as a whole number, while 999 and 3e-7 take
    // the exponent form.
    const Case cases[] = {
        {0, 300, 0, 900, "%d", 40, "%d"},
        {0, 4.95, 0, 999, "%.3f", 1, "%.2e"},
        {0, 90, 1e-8, 3e-7, "%d", 10, "%.2e"},
    };
    for (const Case& c : cases) {
        ShownView s;
        s.plot({1, 2, 3}, c.xMin, c.xMax, c.yMin, c.yMax);
        auto* x = qobject_cast<QValueAxis*>(s.axis(Qt::Horizontal));
        auto* y = qobject_cast<QValueAxis*>(s.axis(Qt::Vertical));
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->labelFormat(), QString::fromLatin1(c.xFormat)) << c.xMax;
        EXPECT_DOUBLE_EQ(x->tickInterval(), c.xInterval) << c.xMax;
        // The x axis must keep the given range exactly. The y axis may be widened to round limits,
        // so it only has to enclose its range.
        EXPECT_EQ(x->min(), c.xMin);
        EXPECT_EQ(y->labelFormat(), QString::fromLatin1(c.yFormat)) << c.yMax;
        EXPECT_LE(y->min(), c.yMin);
        EXPECT_GE(y->max(), c.yMax);
    }
}

TEST(AnalyseView, Titles_UnitsSuperscriptAndGridModes)
{
    ShownView s;
    s.view.setUnits(QStringLiteral("cm"), QStringLiteral("p/sec/cm²/sr"));
    s.view.setGridMode(eHorizontalGridLines);
    s.view.setDatasetName(QStringLiteral("ABC : Luminescent"));
    s.plot({1, 2}, 0, 2, 0, 2);
    EXPECT_EQ(s.axis(Qt::Horizontal)->titleText(), QStringLiteral("cm"));
    EXPECT_EQ(s.axis(Qt::Vertical)->titleText(), QStringLiteral("p/sec/cm<sup>2</sup>/sr"));
    // Horizontal grid lines start from the ticks of the vertical axis, so that axis is the one
    // that shows them.
    EXPECT_FALSE(s.axis(Qt::Horizontal)->isGridLineVisible());
    EXPECT_TRUE(s.axis(Qt::Vertical)->isGridLineVisible());
    EXPECT_TRUE(s.view.chart()->title().contains(QStringLiteral(">ABC : Luminescent</font>")));
    EXPECT_TRUE(s.view.chart()->title().contains(QStringLiteral("color='#ff0000'")));
    QString x = QStringLiteral("X"), y = QStringLiteral("Y");
    // getUnits appends to the text it is given instead of replacing it: "X" becomes "Xcm".
    s.view.getUnits(x, y);
    EXPECT_EQ(x, QStringLiteral("Xcm"));
}

TEST(AnalyseView, Menu_PointsDisablesStyleAndStyleCannotBeSwitchedOff)
{
    ShownView s;
    s.plot({1, 2}, 0, 2, 0, 2);
    QAction* points = s.view.modeMenu()->actions().at(0);
    s.view.updatePopUpMenu(points);
    points->trigger();
    // Points have no line to style, so the style menu is off in this mode and comes back with
    // Lines.
    EXPECT_FALSE(s.view.lineStyleMenu()->isEnabled());
    EXPECT_EQ(s.view.plotMode(), 0);
    QAction* lines = s.view.modeMenu()->actions().at(1);
    s.view.updatePopUpMenu(lines);
    lines->trigger();
    EXPECT_TRUE(s.view.lineStyleMenu()->isEnabled());

    const QList<QAction*> styles = s.view.lineStyleMenu()->actions();
    ASSERT_EQ(styles.size(), 5);
    EXPECT_TRUE(styles[0]->isChecked());
    styles[0]->trigger(); // clicking the current style leaves it checked
    EXPECT_TRUE(styles[0]->isChecked());
    EXPECT_EQ(s.view.lineStyleIndex(), 0);
    styles[2]->trigger();
    EXPECT_FALSE(styles[0]->isChecked());
    EXPECT_TRUE(styles[2]->isChecked());
    EXPECT_EQ(s.view.lineStyleIndex(), 2);
    EXPECT_EQ(s.series()->pen().style(), Qt::DotLine);
    const Qt::PenStyle drawn[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    // Starts from style 2 and goes 4, 3, 2, 1, 0, so every trigger is a real change and never a
    // click on the current entry.
    for (int i = 4; i >= 0; --i) {
        styles[i]->trigger();
        EXPECT_EQ(s.view.lineStyleIndex(), i);
        EXPECT_EQ(s.series()->pen().style(), drawn[i]) << i;
    }

    QAction* three = s.view.lineSizeMenu()->actions().at(2);
    EXPECT_EQ(three->text(), QStringLiteral("  3"));
    s.view.onSizeSel(three);
    EXPECT_EQ(s.view.lineSize(), 3);
    EXPECT_EQ(s.series()->pen().width(), 3);
}

TEST(AnalyseView, Menu_CheckPointView_HasNoLineColourEntry)
{
    for (const char* name : {"histview", "checkpointview"}) {
        CHXSAnalyseView1 view(nullptr, name);
        ASSERT_EQ(view.initInstance(), 0);
        QStringList texts;
        for (QAction* a : view.popupMenu()->actions())
            texts << a->text();
        // One comparison checks both directions: the entry must be there for "histview" and
        // missing for the other name.
        EXPECT_EQ(texts.contains(QStringLiteral("Line Color")), qstrcmp(name, "histview") == 0) << name;
        EXPECT_TRUE(texts.contains(QStringLiteral("Print")));
    }
}

TEST(AnalyseView, Values_NullHiddenAndReadBack)
{
    CHXSAnalyseView1 view(nullptr, "ProfileView");
    ASSERT_EQ(view.initInstance(), 0);
    long counts[] = {4, 5, 6};
    double yMax = 6, yMin = 0;
    ASSERT_EQ(view.setPlotData(3, counts, yMax, yMin), 0);
    EXPECT_FALSE(view.chart()->series().size()); // hidden: kept, not drawn
    // The cast names the element type, which a bare nullptr leaves open. A null source counts as
    // success and leaves the three stored values alone, as the reads below show.
    EXPECT_EQ(view.setPlotData(3, static_cast<long*>(nullptr), yMax, yMin), 0);
    EXPECT_EQ(view.valueCount(), 3u);
    double out[5] = {};
    // The result is the number of values copied, 3 here although the buffer has room for 5. A null
    // buffer copies nothing and gives 0.
    EXPECT_EQ(view.getGraphData(out, 5), 3u);
    EXPECT_EQ(out[2], 6.0);
    EXPECT_EQ(view.getGraphData(nullptr, 5), 0u);
    view.setXRange(3, 0);
    view.resize(500, 200);
    view.show();
    QApplication::processEvents();
    // Draws the values kept while the view was hidden; no new setPlotData call is needed.
    view.refreshView();
    ASSERT_EQ(view.chart()->series().size(), 1);
    QPointer<QChart> first = view.chart();
    view.refreshView();
    // The replaced chart is deleted later through the event queue, so its deferred deletion is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(view.getPrintImage().isNull());
}

} // namespace
