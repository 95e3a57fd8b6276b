// The chart XY plot: ranges, the chart rebuilt from the lines (series, axes, error items), the
// mode menu, the lifetime of replaced charts and the text export.

#include "hxtoolkit/plots/CHXSGLXYPlot1.h"
#include "hxtoolkit/widgets/ErrorDisplayGraphicsItem.h"

#include "PlotTestSupport.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// Holds a plot that is already initialised, sized and shown. Tests build their own, so no line,
// mode or setting carries over from one test to the next, and the loops build a new one for each
// case. The member is declared below the constructor, but it is built before the constructor body
// runs.
struct ShownChart {
    ShownChart()
    {
        plot.initInstance();
        plot.resize(500, 300);
        plot.show();
        // Delivers the pending show and resize events, so the plot has its real size before a test
        // asks for a chart.
        QApplication::processEvents();
    }
    CHXSGLXYPlot1 plot{nullptr, "chart"};

    // Null means either no axis in that direction or one that is not a QValueAxis.
    QValueAxis* axis(Qt::Orientation o) const
    {
        // The chart is fetched again on each call because plotData() replaces it. An axis pointer
        // kept from before a rebuild dies with the old chart.
        const QList<QAbstractAxis*> axes = plot.chart()->axes(o);
        return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    }
};

TEST(ChartPlot, PlotData_YMaximum_LabelFormatSwitchesAbove1000)
{
    struct Case {
        double yMax;
        const char* format;
    };
    // The limit itself belongs to the lower side: a maximum of 1000 keeps "%g", and 1000.5 already
    // gives "%.1e".
    for (const Case& c : {Case{1000.0, "%g"}, Case{1000.5, "%.1e"}}) {
        ShownChart s;
        const double x[] = {0, 90};
        const double y[] = {0, c.yMax};
        s.plot.addDataLine(QStringLiteral("a"), x, y, 2);
        s.plot.plotData();
        QValueAxis* yAxis = s.axis(Qt::Vertical);
        ASSERT_TRUE(yAxis);
        EXPECT_EQ(yAxis->labelFormat(), QString::fromLatin1(c.format)) << c.yMax;
        QValueAxis* xAxis = s.axis(Qt::Horizontal);
        ASSERT_TRUE(xAxis);
        EXPECT_EQ(xAxis->labelFormat(), QStringLiteral("%i"));
        EXPECT_EQ(xAxis->min(), 0.0);
        EXPECT_EQ(xAxis->max(), 90.0);
        // 0..90 rounds with step 5; a tick every 10 keeps the "%i" labels exact.
        EXPECT_EQ(xAxis->tickType(), QValueAxis::TicksDynamic);
        // Steps of 10 from 0 to 90 give ten labels, where the step of 5 would give nineteen.
        EXPECT_EQ(xAxis->tickInterval(), 10.0);
        EXPECT_FALSE(xAxis->isGridLineVisible());
    }
}

TEST(ChartPlot, PlotData_SmallViews_EveryTickLabelReadsWhole)
{
    // A normalised spectrum over 500 to 900 nm in the sizes the spectral windows give their plots:
    // the chart cuts labels that crowd each other to "...", so there are no more ticks than room.
    // The heights between, at the width the unmixing console gives its plot, to the pixel, also
    // with the x title and without the legend as the console shows them: the labels share the
    // plot area, what the x labels and the title leave of the view.
    struct Case {
        QSize size;
        QString xTitle;
    };
    // Three fixed sizes come first, then 521 heights with two titles each, so 1045 charts in all.
    QList<Case> cases{{QSize(380, 180), QString()}, {QSize(300, 200), QString()}, {QSize(560, 350), QString()}};
    for (int h = 180; h <= 700; ++h)
        for (const QString& xTitle : {QString(), QStringLiteral("Wavelength [nm]")})
            cases.append({QSize(300, h), xTitle});
    for (const Case& c : qAsConst(cases)) {
        const QSize& size = c.size;
        const QString& xTitle = c.xTitle;
        // So many cases share the same checks that a failure would say little without its size and
        // title.
        SCOPED_TRACE(QStringLiteral("%1 x %2, x title \"%3\"").arg(size.width()).arg(size.height()).arg(xTitle).toStdString());
        ShownChart s;
        s.plot.setYLabelFormat(QStringLiteral("%.2f"));
        s.plot.setXAxisTitle(xTitle);
        // Title and legend change together: the cases with an x title are the ones without a
        // legend.
        s.plot.setLegendHidden(!xTitle.isEmpty());
        const double x[] = {500, 600, 700, 800, 900};
        const double y[] = {0.0, 0.4, 1.0, 0.5, 0.1};
        s.plot.addDataLine(QStringLiteral("a"), x, y, 5);
        s.plot.resize(size);
        // The new size has to arrive before plotData(), as the number of ticks depends on the
        // room. The second call, after plotData(), lets the new chart lay out its labels, which is
        // when they would be cut.
        QApplication::processEvents();
        s.plot.plotData();
        QApplication::processEvents();
        QStringList labels;
        // This gathers visible text from the whole scene, not just tick labels, so the check for
        // cut text also covers any title or legend text held in such items.
        for (QGraphicsItem* item : s.plot.scene()->items())
            if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                if (text->isVisible() && !text->toPlainText().isEmpty())
                    labels << text->toPlainText();
        // Both ends of both axes must be labelled: 0.00 and 1.00 from the y values in "%.2f", 500
        // and 900 from the x values.
        EXPECT_TRUE(labels.contains(QStringLiteral("0.00")) && labels.contains(QStringLiteral("1.00"))
                    && labels.contains(QStringLiteral("500")) && labels.contains(QStringLiteral("900")))
            << labels.join(QLatin1Char('|')).toStdString();
        // The four end labels alone are not enough, so thinning the ticks down to the ends of the
        // axes fails here.
        EXPECT_GE(labels.size(), 6) << labels.join(QLatin1Char('|')).toStdString();
        // The cut can show as three dots or as the single ellipsis character U+2026.
        for (const QString& label : labels)
            EXPECT_FALSE(label.contains(QLatin1String("...")) || label.contains(QChar(0x2026)))
                << labels.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ChartPlot, PlotData_Names_SortedCaseSensitiveAndReversedPoints)
{
    ShownChart s;
    const double x[] = {1, 2, 3};
    const double y[] = {4, 5, 6};
    s.plot.addDataLine(QStringLiteral("a"), x, y, 3);
    s.plot.addDataLine(QStringLiteral("B"), x, y, 3);
    s.plot.setReverseXAxis(true);
    s.plot.plotData();
    const QList<QAbstractSeries*> series = s.plot.chart()->series();
    ASSERT_EQ(series.size(), 2);
    // "B" was added last but comes first, because upper-case letters sort before lower-case ones
    // by character code.
    EXPECT_EQ(series[0]->name(), QStringLiteral("B"));
    EXPECT_EQ(series[1]->name(), QStringLiteral("a"));
    const auto* line = qobject_cast<QLineSeries*>(series[0]);
    ASSERT_TRUE(line);
    // With the x axis reversed the points are stored from last to first, so the series starts with
    // (3, 6) and not (1, 4).
    EXPECT_EQ(line->pointsVector().first(), QPointF(3, 6));
    EXPECT_TRUE(s.axis(Qt::Horizontal)->isReverse());
}

TEST(ChartPlot, ModeMenu_PointAndLines_ScatterPlusUnnamedJoiningLines)
{
    ShownChart s;
    const double x[] = {1, 2};
    const double y[] = {4, 5};
    s.plot.addDataLine(QStringLiteral("a"), x, y, 2);
    s.plot.addDataLine(QStringLiteral("b"), x, y, 2);
    QMenu* menu = s.plot.popupMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("ModeMenu"));
    // The test never calls plotData(), so triggering the action has to rebuild the chart by
    // itself. Actions are picked by position, so a change in the menu's order breaks these lines.
    menu->actions().at(2)->trigger(); // "Point and Lines"
    const QList<QAbstractSeries*> series = s.plot.chart()->series();
    // Two data lines give a scatter series and a joining line each, which makes four.
    ASSERT_EQ(series.size(), 4);
    EXPECT_TRUE(qobject_cast<QScatterSeries*>(series[0]));
    int shownMarkers = 0;
    for (QLegendMarker* marker : s.plot.chart()->legend()->markers())
        shownMarkers += marker->isVisible() ? 1 : 0;
    // Four series but two visible markers: the joining lines must not add entries of their own to
    // the legend.
    EXPECT_EQ(shownMarkers, 2);
    menu->actions().at(1)->trigger(); // "Lines"
    // Back to one series per data line. Anything left over from the previous mode would raise the
    // count.
    EXPECT_EQ(s.plot.chart()->series().size(), 2);
    EXPECT_TRUE(qobject_cast<QLineSeries*>(s.plot.chart()->series().first()));
}

TEST(ChartPlot, ErrorItems_LinearFitOnly_BoundedByPointsAndYErrors)
{
    ShownChart s;
    const double x[] = {1, 2, 3};
    const double y[] = {4, 5, 6};
    const double xe[] = {0.1, 0.2, 0.3, 0.4};
    const double ye[] = {0.5};
    s.plot.addDataLine(QStringLiteral("linear fit"), x, y, 3);
    ASSERT_TRUE(s.plot.addXErrorData(QStringLiteral("linear fit"), xe, 3));
    s.plot.plotData();
    // The x errors were accepted, yet nothing is drawn: the name has to match "Linear Fit" in case
    // as well.
    EXPECT_TRUE(s.plot.errorItems().isEmpty());

    s.plot.addDataLine(QStringLiteral("Linear Fit"), x, y, 3);
    ASSERT_TRUE(s.plot.addXErrorData(QStringLiteral("Linear Fit"), xe, 4)); // one more than points
    ASSERT_TRUE(s.plot.addYErrorData(QStringLiteral("Linear Fit"), ye, 1));
    // Errors can only be attached to a line that already exists under that name.
    EXPECT_FALSE(s.plot.addYErrorData(QStringLiteral("nothing"), ye, 1));
    s.plot.plotData();
    // One item for each of the three points. The fourth x error has no point and is dropped, the
    // single y error adds no item of its own, and the lower-case line, still in the plot with its
    // errors, adds none either.
    ASSERT_EQ(s.plot.errorItems().size(), 3);
    for (ErrorDisplayGraphicsItem* item : s.plot.errorItems())
        EXPECT_EQ(item->zValue(), 99.0);
    // grab() renders at once into a pixmap, so the items' paint code runs without waiting for the
    // event loop.
    s.plot.grab(); // paints every item
}

TEST(ChartPlot, PlotData_Rebuild_PreviousChartDeletedByEventLoop)
{
    ShownChart s;
    const double x[] = {1, 2};
    const double y[] = {4, 5};
    s.plot.addDataLine(QStringLiteral("Linear Fit"), x, y, 2);
    s.plot.addXErrorData(QStringLiteral("Linear Fit"), x, 2);
    s.plot.plotData();
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<QChart> old = s.plot.chart();
    s.plot.plotData();
    // The old chart must outlive the call that replaces it. As both exist at this point, the new
    // chart cannot have reused the old address, which makes the comparison below meaningful.
    EXPECT_FALSE(old.isNull());
    EXPECT_NE(s.plot.chart(), old.data());
    // Deferred deletes are asked for by type, because processEvents() called outside a running
    // event loop does not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    // Two points, two items: those of the first chart neither pile up nor take the new ones with
    // them when it is deleted.
    EXPECT_EQ(s.plot.errorItems().size(), 2);
}

TEST(ChartPlot, EmptyOrDegenerate_NoDataAvailableTitleAndNoAxes)
{
    ShownChart s;
    const double zeros[] = {0, 0};
    const double y[] = {1, 2};
    // All x zero: the rounded range is -0.5..0.5, still a usable span, so the line stays.
    s.plot.addDataLine(QStringLiteral("zero"), zeros, y, 2);
    EXPECT_EQ(s.plot.getNamesOfPlots(), QStringList{QStringLiteral("zero")});
    EXPECT_EQ(s.plot.niceXMin(), -0.5);
    // The "zero" line can be plotted, so it has to go before the empty case. With no lines left,
    // the upper x limit falls back to 1.
    s.plot.clear();
    EXPECT_EQ(s.plot.niceXMax(), 1.0);
    // Neither a null y array nor a count of zero yields anything to plot, and the name stays
    // unknown to setDisplaySettings() below.
    s.plot.addDataLine(QStringLiteral("nothing"), zeros, static_cast<const double*>(nullptr), 2);
    s.plot.addDataLine(QStringLiteral("nothing"), zeros, y, 0);
    s.plot.plotData();
    EXPECT_EQ(s.plot.chart()->title(), QStringLiteral("No data available"));
    EXPECT_EQ(s.plot.chart()->titleBrush().color(), QColor(Qt::red));
    EXPECT_TRUE(s.plot.chart()->axes().isEmpty());
    DISPLAY_SETTINGS d;
    EXPECT_FALSE(s.plot.setDisplaySettings(QStringLiteral("nothing"), d));
}

TEST(ChartPlot, SaveData_ErrorBars_ColumnsPerErrorArray)
{
    QTemporaryDir dir;
    ShownChart s;
    const double x[] = {1, 3};
    const double y[] = {2, 4};
    const double xe[] = {0.5, 0.25};
    const double ye[] = {1};
    s.plot.setTitle(QStringLiteral("T"));
    s.plot.addDataLine(QStringLiteral("a"), x, y, 2);
    ASSERT_TRUE(s.plot.addXErrorData(QStringLiteral("a"), xe, 2));
    ASSERT_TRUE(s.plot.addYErrorData(QStringLiteral("a"), ye, 1));
    const QString path = dir.filePath(QStringLiteral("e.txt"));
    // The second argument chooses between replacing the file (false) and appending to it (true),
    // and the third is the column separator.
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData(), false, ','));
    // The y error array has one value for two points, so the second row simply ends after 0.25,
    // with no trailing separator.
    EXPECT_EQ(hxtest::readFile(path), QByteArray("T: a\nX Values,Y Values,X Errors,Y Errors\n1,2,0.5,1\n3,4,0.25\n\n\n"));
}

// The title and the line name go into the export in Latin-1.
TEST(ChartPlot, SaveData_TitleAndName_Latin1Bytes)
{
    QTemporaryDir dir;
    ShownChart s;
    const double x[] = {1};
    const double y[] = {2};
    // The "e" after the accented letter is written as \x65 because a hex escape takes in every hex
    // digit that follows: "\xA9e" would be read as one number.
    s.plot.setTitle(QString::fromUtf8("Donn\xC3\xA9\x65s"));
    s.plot.addDataLine(QString::fromUtf8("\xC2\xB5W"), x, y, 1);
    const QString path = dir.filePath(QStringLiteral("l.txt"));
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData(), false, ','));
    // Each two-byte UTF-8 character becomes one byte: C3 A9 turns into E9, and C2 B5 into B5.
    EXPECT_EQ(hxtest::readFile(path), QByteArray("Donn\xE9\x65s: \xB5W\nX Values,Y Values\n1,2\n\n\n"));
}

TEST(ChartPlot, SaveData_PlainAndAppend_BlocksByteExact)
{
    QTemporaryDir dir;
    ShownChart s;
    const double x[] = {1, 3};
    const double y[] = {2, 4};
    s.plot.setTitle(QStringLiteral("T"));
    s.plot.addDataLine(QStringLiteral("a"), x, y, 2);
    // The non-ASCII name checks that the path survives the conversion to a plain char string.
    const QString path = dir.filePath(QStringLiteral("实验.txt"));
    const QByteArray block("T: a\nX Values,Y Values\n1,2\n3,4\n\n\n");
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData(), false, ','));
    EXPECT_EQ(hxtest::readFile(path), block);
    ASSERT_TRUE(s.plot.saveData(QFile::encodeName(path).constData(), true, ','));
    // Appending repeats the whole block, title and column headings included.
    EXPECT_EQ(hxtest::readFile(path), block + block);

    FILE* file = std::fopen(QFile::encodeName(dir.filePath(QStringLiteral("c.txt"))).constData(), "w");
    ASSERT_TRUE(file);
    EXPECT_TRUE(s.plot.writeDataToFile(file, ','));
    // The caller opens and closes the stream. It must be closed before the file is read back,
    // since stdio may still hold the text in its buffer.
    std::fclose(file);
    EXPECT_EQ(hxtest::readFile(dir.filePath(QStringLiteral("c.txt"))), block);
    EXPECT_FALSE(s.plot.writeDataToFile(nullptr, ','));

    // A failed write reports false: the plain save leaves the old bytes, the append says so.
    hxtest::FileSizeLimit limit(10);
    // A block is 33 characters, well over the limit of 10, while the "old" written further down
    // still fits.
    EXPECT_FALSE(s.plot.saveData(QFile::encodeName(path).constData(), true, ','));
    EXPECT_FALSE(s.plot.saveData(QFile::encodeName(dir.filePath(QStringLiteral("d.txt"))).constData(), false, ','));
    hxtest::writeFile(dir.filePath(QStringLiteral("e.txt")), "old");
    EXPECT_FALSE(s.plot.saveData(QFile::encodeName(dir.filePath(QStringLiteral("e.txt"))).constData(), false, ';'));
    EXPECT_EQ(hxtest::readFile(dir.filePath(QStringLiteral("e.txt"))), QByteArray("old"));
    // The failed append must not leave part of a block behind the two complete ones.
    EXPECT_EQ(hxtest::readFile(path), block + block);
}

} // namespace
