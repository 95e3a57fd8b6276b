// The analysis chart view: values, the chart built on every draw, and its pop-up menu.

#include "graphs/HXSAnalyseView1.h"

#include "graphs/GraphOutput.h"

#include "hxformats/common/HXSTypes.h"
#include "hxtoolkit/plots/PlotRules.h"

#include "hximage/CILMathFns.h"
#include "hximage/getNiceRangeForDisplay.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsLayout>
#include <QColorDialog>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace QtCharts;

namespace {

/// A value axis over the rounded range of [a, b] with 25 ticks.
QValueAxis* valueAxis(double a, double b)
{
    // The rounded range supplies the limits, the label format and the tick step, so labels and
    // ticks come from the same numbers. The chart has to take ownership of the returned axis
    // (addAxis does).
    tagHXSDisplayRange range{};
    getNiceRangeForDisplay(a, b, 25, &range);
    auto* axis = new QValueAxis();
    axis->setRange(range.dMin, range.dMax);
    axis->setLabelFormat(CHXSAnalyseView1::labelFormatFor(range));
    // Dynamic ticks are placed from the anchor at the given interval, so fitYAxisToPlot can later
    // thin them by changing the interval alone.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(range.dMin);
    axis->setTickInterval(hxplot::chartTickInterval(range.dMin, range.dMax, range.dStep));
    return axis;
}

/// The finest tick interval, the range's step times 1, 2 or 5 and a power of ten, that leaves at
/// most \a nIntervals intervals between the ticks drawn on [dMin, dMax] (ticks start at dMin).
double fittingTickInterval(double dMin, double dMax, double dStep, int nIntervals)
{
    const double dSpan = dMax - dMin;
    // The negated comparisons also catch NaN. A step or span that cannot be divided gives the step
    // back unchanged.
    if (!(dStep > 0.0) || !std::isfinite(dStep) || !(dSpan > 0.0) || !std::isfinite(dSpan))
        return dStep;
    // Candidates grow as 1, 2, 5, 10, 20, 50 times the step. With a span of 100, a step of 4 and
    // at most 5 intervals, 4 gives 25 and 8 gives 12, both too many; 20 gives 5 and is returned.
    for (double dDecade = 1.0; dDecade < 1e300; dDecade *= 10.0)
        for (const double dFactor : {1.0, 2.0, 5.0}) {
            const double dInterval = dStep * dFactor * dDecade;
            // The small addend keeps a quotient that rounding left just under a whole number from
            // losing an interval: 0.3 / 0.1 comes out slightly below 3 but counts as 3.
            if (std::floor(dSpan / dInterval + 1e-9) <= nIntervals)
                return dInterval;
        }
    return dSpan;
}

/// \a strTitle in two lines, broken after the "/" nearest its middle; unchanged without one.
QString twoLineTitle(const QString& strTitle)
{
    // The comparison in the loop is strict, so of two equally near slashes the first wins: "a/b/c"
    // has its middle at 2 and slashes at 1 and 3, and becomes "a/" above "b/c".
    const int nMiddle = strTitle.size() / 2;
    int nBreak = -1;
    for (int i = 0; i < strTitle.size(); ++i)
        if (strTitle.at(i) == QLatin1Char('/') && (nBreak < 0 || std::abs(i - nMiddle) < std::abs(nBreak - nMiddle)))
            nBreak = i;
    // A slash in the last position would leave an empty second line, so the title stays whole.
    if (nBreak < 0 || nBreak + 1 >= strTitle.size())
        return strTitle;
    return strTitle.left(nBreak + 1) + QStringLiteral("\n") + strTitle.mid(nBreak + 1);
}

/// The axis title as the chart shows it: the squared sign as a superscript, lines broken.
QString axisTitleHtml(QString strTitle)
{
    // The ampersand has to be escaped first, or the one in "&lt;" would be escaped again.
    strTitle.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    // Tags go in only after the escaping, otherwise they would be shown as text. The line break
    // comes from twoLineTitle.
    return strTitle.replace(QChar(0x00B2), QStringLiteral("<sup>2</sup>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

CHXSAnalyseView1::CHXSAnalyseView1(QWidget* parent, const char* name) : QChartView(parent)
{
    // The object name must be set before initInstance runs, because createPopUpMenu uses it to
    // decide whether "Line Color" is offered. A null name becomes an empty one.
    setObjectName(QString::fromUtf8(name ? name : ""));
}

CHXSAnalyseView1::~CHXSAnalyseView1()
{
    // The menu is created without a parent, so no Qt parent deletes it. Its submenus and actions,
    // including those listed in m_oStyleActions, go with it.
    delete m_pPopupMenu;
}

int CHXSAnalyseView1::initInstance()
{
    m_pTitleFont = std::make_unique<QFont>(QApplication::font());
    // This point size also ends up as the size attribute of the chart title's font tag in
    // plotData.
    m_pTitleFont->setPointSize(4);
    return createPopUpMenu();
}

int CHXSAnalyseView1::createPopUpMenu()
{
    // A repeated call keeps the existing menu, so actions and connections are not added twice.
    if (m_pPopupMenu)
        return 0;
    m_pPopupMenu = new QMenu();
    m_pModeMenu = m_pPopupMenu->addMenu(QStringLiteral("Mode"));
    m_pStyleMenu = m_pPopupMenu->addMenu(QStringLiteral("Line Style"));
    m_pSizeMenu = m_pPopupMenu->addMenu(QStringLiteral("Line Size"));
    if (!m_pModeMenu || !m_pStyleMenu || !m_pSizeMenu)
        return HXS_OUT_OF_MEMORY;

    // updatePopUpMenu recognises this submenu by its object name, so the two strings must stay
    // equal.
    m_pModeMenu->setObjectName(QStringLiteral("ModeMenu"));
    m_pModeGroup = new QActionGroup(m_pModeMenu);
    m_pModeGroup->setExclusive(true);
    for (const char* text : {"Points", "Lines", "Cityscape"}) {
        QAction* action = m_pModeMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setChecked(qstrcmp(text, "Lines") == 0);
        m_pModeGroup->addAction(action);
    }
    connect(m_pModeGroup, SIGNAL(triggered(QAction*)), this, SLOT(onModeSel(QAction*)));

    // An entry's position in this list is the value stored in m_nLineStyle and passed to
    // hxplot::chartPenStyle, so reordering the entries changes which pen each one selects.
    for (const char* text : {"_______________", "___ ___ ___ ___ _", "_ _ _ _ _ _ _ _ _ _", "__ _ __ _ __ _ __",
                             "__ _ _ __ _ _ __ _ "}) {
        QAction* action = m_pStyleMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        // toggled also fires on setChecked, not just on a click. These actions have no exclusive
        // group; onStyleSel itself keeps exactly one checked and blocks signals while it does so.
        connect(action, SIGNAL(toggled(bool)), this, SLOT(onStyleSel(bool)));
        m_oStyleActions.append(action);
    }
    // Checked after the connection, so the first style becomes the current one.
    m_oStyleActions.first()->setChecked(true);

    m_pSizeMenu->setObjectName(QStringLiteral("LineSize"));
    for (int size = 1; size <= 5; ++size) {
        // onSizeSel reads the line size back from this text, so it must remain a plain number; the
        // padding is trimmed there.
        QAction* action = m_pSizeMenu->addAction(QString::asprintf("%3d", size));
        action->setCheckable(true);
        action->setChecked(size == 1);
    }
    connect(m_pSizeMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSizeSel(QAction*)));

    m_pPopupMenu->addSeparator();
    if (objectName().compare(QLatin1String("CheckPointView"), Qt::CaseInsensitive) != 0) {
        QAction* colour = m_pPopupMenu->addAction(QStringLiteral("Line Color"));
        connect(colour, SIGNAL(triggered()), this, SLOT(onLineColorSel()));
    }
    QAction* background = m_pPopupMenu->addAction(QStringLiteral("Background Color"));
    connect(background, SIGNAL(triggered()), this, SLOT(onBackColorSel()));
    m_pPopupMenu->addSeparator();
    QAction* print = m_pPopupMenu->addAction(QStringLiteral("Print"));
    connect(print, SIGNAL(triggered()), this, SLOT(onPrintView()));
    // The top menu also reports actions triggered in its submenus, which lets one slot keep the
    // check marks of modes and sizes.
    connect(m_pPopupMenu, SIGNAL(triggered(QAction*)), this, SLOT(updatePopUpMenu(QAction*)));
    return 0;
}

int CHXSAnalyseView1::storeValues(unsigned long n, const void* values, int type, double yMax, double yMin)
{
    // The count is set before the buffer exists. If the allocation fails, the count may be
    // non-zero while the buffer is null, so readers must test the pointer as well, as plotData and
    // getGraphData do.
    m_nValueCount = n;
    m_pValues.reset();
    std::int64_t* buffer = n > 0 ? new (std::nothrow) std::int64_t[n] : nullptr;
    if (n > 0 && !buffer)
        return HXS_OUT_OF_MEMORY;
    m_pValues.reset(buffer);
    m_nValueType = type;
    // Both element types are 8 bytes wide, so the raw bytes are copied into integer slots, and
    // m_nValueType tells valueAt how to read them. The source must hold n elements.
    if (n > 0)
        std::memcpy(m_pValues.get(), values, n * sizeof(std::int64_t));
    m_dYMax = yMax;
    m_dYMin = yMin;
    // With the view hidden this draws nothing, but the values stay stored for a later plotData.
    plotData();
    return 0;
}

int CHXSAnalyseView1::setPlotData(unsigned long n, long* values, double& yMax, double& yMin)
{
    static_assert(sizeof(long) == sizeof(std::int64_t), "bin counts are 64-bit");
    // A null array leaves the previous values and limits in place and still reports success.
    if (!values)
        return 0;
    return storeValues(n, values, HXS_DT_INT64, yMax, yMin);
}

int CHXSAnalyseView1::setPlotData(unsigned long n, double* values, double& yMax, double& yMin)
{
    if (!values)
        return 0;
    return storeValues(n, values, HXS_DT_DOUBLE, yMax, yMin);
}

void CHXSAnalyseView1::setXRange(double xMax, double xMin)
{
    // Nothing is redrawn here. Set the range before setPlotData if that call's drawing is to use
    // it.
    m_dXMax = xMax;
    m_dXMin = xMin;
}

void CHXSAnalyseView1::setUnits(const QString& xUnits, const QString& yUnits)
{
    m_strXUnits = xUnits;
    m_strYUnits = yUnits;
}

void CHXSAnalyseView1::getUnits(QString& xUnits, QString& yUnits) const
{
    // The units are appended to whatever the caller's strings already contain.
    xUnits += m_strXUnits;
    yUnits += m_strYUnits;
}

double CHXSAnalyseView1::valueAt(unsigned long i) const
{
    if (m_nValueType == HXS_DT_DOUBLE) {
        double v = 0.0;
        // Copying the bytes recovers the double without reading an integer object through a double
        // pointer. The index is not checked and must be below m_nValueCount.
        std::memcpy(&v, &m_pValues[i], sizeof v);
        return v;
    }
    // Counts above 2^53 may be rounded, since a double cannot hold every larger integer.
    return double(m_pValues[i]);
}

unsigned long CHXSAnalyseView1::getGraphData(double* out, unsigned long n) const
{
    if (!out || !m_pValues || m_nValueCount == 0)
        return 0;
    // The result may be smaller than the requested n; only that many elements of the output are
    // written.
    const unsigned long count = std::min(n, m_nValueCount);
    for (unsigned long i = 0; i < count; ++i)
        out[i] = valueAt(i);
    return count;
}

QString CHXSAnalyseView1::labelFormatFor(const tagHXSDisplayRange& range)
{
    // The step is the distance between evenly spaced ticks: 25 ticks over 0 to 12 give 12 / 24 =
    // 0.5 and three decimals, over 0 to 48 they give 2 and whole numbers. With fewer than two
    // ticks the range's own step is used, which avoids dividing by zero.
    const double step = range.nTicks > 1 ? (range.dMax - range.dMin) / (range.nTicks - 1) : range.dStep;
    if (range.dExponent <= -3.0 || range.dExponent >= 3.0)
        return QStringLiteral("%.2e");
    return step < 1.0 ? QStringLiteral("%.3f") : QStringLiteral("%d");
}

void CHXSAnalyseView1::refreshView()
{
    if (isVisible())
        plotData();
}

void CHXSAnalyseView1::releaseRebuilds()
{
    // Holds can be nested: only the release that brings the counter to zero rebuilds, and it does
    // so once however many requests came in between. The first test keeps the counter from going
    // below zero.
    if (m_nRebuildHolds > 0 && --m_nRebuildHolds == 0 && m_bRebuildPending) {
        m_bRebuildPending = false;
        plotData();
    }
}

void CHXSAnalyseView1::plotData()
{
    // This test comes before the hold test, so a request made while the view is hidden or empty is
    // not remembered as pending.
    if (!isVisible() || m_nValueCount == 0 || !m_pValues)
        return;
    if (m_nRebuildHolds > 0) {
        m_bRebuildPending = true;
        return;
    }
    const bool log = m_eLogGraphMode == eLogGraph || m_eLogGraphMode == eLogGraphAlt;
    QXYSeries* series = nullptr;
    if (m_nPlotMode == 0)
        series = new QScatterSeries();
    else
        series = new QLineSeries();
    QPen pen;
    pen.setWidth(m_nLineSize);
    pen.setBrush(QBrush(m_oLineColor, Qt::SolidPattern));
    pen.setStyle(m_nPlotMode == 0 ? Qt::SolidLine : hxplot::chartPenStyle(m_nLineStyle));
    if (m_nPlotMode == 0)
        series->setBrush(QBrush(m_oLineColor, Qt::SolidPattern));
    series->setPen(pen);

    // Each value sits at the left edge of its bin; the cityscape adds the bin's right edge.
    const double width = std::fabs(m_dXMax - m_dXMin) / double(m_nValueCount);
    QVector<QPointF> points;
    // The cityscape needs two points per value. The cap keeps the count within an int and limits
    // only the reservation, not the number of points.
    points.reserve(int(std::min<unsigned long>(m_nValueCount * 2, 1u << 30)));
    double smallestPositive = std::numeric_limits<double>::infinity();
    double x = m_dXMin;
    // x advances in the loop header, so a skipped value still takes up its bin and later ones stay
    // in place. Five values over 0 to 10 have a width of 2 and start at 0, 2, 4, 6 and 8.
    for (unsigned long i = 0; i < m_nValueCount; ++i, x += width) {
        const double y = valueAt(i);
        // NaN and infinite values are never drawn, and a logarithmic axis has no place for zero or
        // negative ones.
        if (!std::isfinite(y) || (log && y <= 0.0))
            continue;
        if (y > 0.0)
            smallestPositive = std::min(smallestPositive, y);
        points.append(QPointF(x, y));
        // The second point makes the flat top of the step; the next value's first point has the
        // same x, so the line between them is the vertical edge.
        if (m_nPlotMode == 2)
            points.append(QPointF(x + width, y));
    }
    series->replace(points);

    auto* newChart = new QChart();
    // The chart takes ownership of the series. Series and axis must both belong to the chart
    // before attachAxis can link them, hence the order here and for the two axes below.
    newChart->addSeries(series);
    newChart->legend()->hide();
    newChart->setBackgroundBrush(QBrush(m_oBackColor, Qt::SolidPattern));

    QValueAxis* xAxis = valueAxis(m_dXMin, m_dXMax);
    newChart->addAxis(xAxis, Qt::AlignBottom);
    series->attachAxis(xAxis);

    QAbstractAxis* yAxis = nullptr;
    if (log) {
        auto* logAxis = new QLogValueAxis();
        logAxis->setLabelFormat(QStringLiteral("%.1f"));
        logAxis->setBase(10.0);
        logAxis->setMinorTickCount(-1);
        if (CILMathFns::doublecomp(0.0, m_dYMin) <= 0)
            m_dYMin = 0.0;
        // A logarithmic axis ignores a range that starts at 0: it starts at the smallest value drawn.
        double low = m_dYMin > 0.0 ? m_dYMin : smallestPositive;
        // With no positive value drawn, the smallest one is still infinity, so the axis falls back
        // to starting at 1.
        if (!std::isfinite(low))
            low = 1.0;
        // The upper end must lie above the lower one. With a maximum of 0 and a lower end of 1 the
        // axis spans one decade, 1 to 10.
        const double high = m_dYMax > low ? m_dYMax : low * 10.0;
        logAxis->setRange(low, high);
        yAxis = logAxis;
    } else {
        auto* linear = valueAxis(m_dYMin, m_dYMax);
        linear->setMinorTickCount(-1);
        yAxis = linear;
    }
    newChart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(yAxis);

    xAxis->setGridLineVisible(m_eGridMode == eVerticalGridLines || m_eGridMode == eBothGridLines);
    yAxis->setGridLineVisible(m_eGridMode == eHorizontalGridLines || m_eGridMode == eBothGridLines);
    xAxis->setTitleText(m_strXUnits);
    yAxis->setTitleText(axisTitleHtml(m_strYUnits));
    // The window's first size leaves the plot a band of about 150 pixels: with the chart's own wide
    // margins and large title fonts the axis titles no longer fit and are cut to "...".
    newChart->setMargins(QMargins(4, 2, 4, 2));
    newChart->layout()->setContentsMargins(0, 0, 0, 0);
    newChart->setBackgroundRoundness(0);
    QFont oAxisFont = QApplication::font();
    // The floor of 6 points also covers an application font defined in pixels, whose point size is
    // reported as -1.
    oAxisFont.setPointSizeF(std::max(6.0, oAxisFont.pointSizeF() - 1.0));
    for (QAbstractAxis* pAxis : {static_cast<QAbstractAxis*>(xAxis), yAxis}) {
        pAxis->setTitleFont(oAxisFont);
        pAxis->setLabelsFont(oAxisFont);
    }

    // setChart hands the old chart back to the caller, so it has to be deleted here or each
    // rebuild would leak one.
    QChart* previous = chart();
    setChart(newChart);
    if (previous)
        previous->deleteLater();
    newChart->update();
    setRenderHint(QPainter::Antialiasing, true);
    const QFont font = m_pTitleFont ? *m_pTitleFont : QApplication::font();
    newChart->setTitle(QString("<font face='%2' color='%3' size='%4' >%1</font>")
                           .arg(m_strDatasetName, font.family(), m_oLineColor.name())
                           .arg(font.pointSize()));
    // Fitted once the chart title takes its room, so the band is the one the plot keeps.
    fitYAxisToPlot();
}

void CHXSAnalyseView1::fitYAxisToPlot()
{
    QChart* pChart = chart();
    const QList<QAbstractAxis*> lstAxes = pChart ? pChart->axes(Qt::Vertical) : QList<QAbstractAxis*>();
    // A chart without a vertical axis, such as the view's initial one when a resize arrives before
    // the first plot, has nothing to fit.
    if (lstAxes.isEmpty() || !pChart->layout())
        return;
    QAbstractAxis* pAxis = lstAxes.first();
    // Activating the layout brings pending geometry up to date; otherwise the plot area could
    // still have its earlier height.
    pChart->layout()->activate();
    const double dBand = pChart->plotArea().height();
    if (!(dBand > 0.0))
        return;
    // A chart cuts a label to an ellipsis when its neighbours lie closer than about one and a half
    // times its height, and a title longer than the band as well: the window's first size leaves
    // the plot about 80 pixels.
    const QFontMetrics labels(pAxis->labelsFont());
    // A logarithmic axis is not a QValueAxis, so for it only the title below is fitted.
    if (auto* pLinear = qobject_cast<QValueAxis*>(pAxis)) {
        tagHXSDisplayRange range{};
        // The same inputs as in plotData's linear branch are used, so the interval is always
        // derived from the original step and ticks can become denser again when the view grows.
        getNiceRangeForDisplay(m_dYMin, m_dYMax, 25, &range);
        // A band of 150 pixels with labels 15 high gives 150 / 24, so 6 intervals. At least one is
        // kept in a very low view.
        const int nIntervals = std::max(1, int(dBand / (1.6 * labels.height())));
        pLinear->setTickInterval(fittingTickInterval(range.dMin, range.dMax, range.dStep, nIntervals));
    }
    // The chart's text items keep a margin of a few pixels around their text.
    const QFontMetrics title(pAxis->titleFont());
    // The title runs along the axis, so its text width is compared with the band's height.
    // Measuring the unbroken units each time lets a title broken earlier return to one line once
    // there is room.
    const bool bLong = title.horizontalAdvance(m_strYUnits) + title.height() > dBand;
    const QString strTitle = axisTitleHtml(bLong ? twoLineTitle(m_strYUnits) : m_strYUnits);
    // Setting the title only on a change avoids a second layout pass on every resize.
    if (pAxis->titleText() != strTitle) {
        pAxis->setTitleText(strTitle);
        pChart->layout()->activate();
    }
}

void CHXSAnalyseView1::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // Only the height matters to the vertical axis. The base class has to run first so that the
    // chart already has its new size.
    if (event->oldSize().height() != event->size().height())
        fitYAxisToPlot();
}

QImage CHXSAnalyseView1::getPrintImage()
{
    update();
    // The invalid size makes grab render the whole widget, so the image has the size of the view
    // on screen.
    return grab(QRect(QPoint(0, 0), QSize(-1, -1))).toImage();
}

void CHXSAnalyseView1::mousePressEvent(QMouseEvent* event)
{
    // Presses are not passed on to the base class, whichever button was used.
    if (event->button() == Qt::RightButton && m_pPopupMenu)
        m_pPopupMenu->popup(QCursor::pos());
}

void CHXSAnalyseView1::updatePopUpMenu(QAction* pAction)
{
    if (!pAction)
        return;
    auto* parent = qobject_cast<QMenu*>(pAction->parent());
    if (!parent) {
        // Actions of a group belong to the group; its menu is the group's parent.
        if (QObject* group = pAction->parent())
            parent = qobject_cast<QMenu*>(group->parent());
    }
    if (!parent)
        return;
    if (parent->objectName().compare(QLatin1String("ModeMenu"), Qt::CaseInsensitive) == 0) {
        const QList<QAction*> actions = m_pModeMenu->actions();
        for (QAction* action : actions)
            action->setChecked(false);
        pAction->setChecked(true);
        // Points are drawn without a connecting line and plotData uses a solid pen for them, so a
        // line style would have no effect.
        m_pStyleMenu->setEnabled(pAction->text().compare(QLatin1String("Points"), Qt::CaseInsensitive) != 0);
    } else if (parent->objectName().compare(QLatin1String("LineSize"), Qt::CaseInsensitive) == 0) {
        const QList<QAction*> actions = m_pSizeMenu->actions();
        for (QAction* action : actions)
            action->setChecked(false);
        pAction->setChecked(true);
    }
}

void CHXSAnalyseView1::onModeSel(QAction* pAction)
{
    if (!pAction)
        return;
    // The menu text is the key: the names must match those in createPopUpMenu, and an unknown text
    // leaves the mode as it was. plotData tests for 0 (points) and 2 (cityscape).
    const QString text = pAction->text();
    if (text.compare(QLatin1String("Points"), Qt::CaseInsensitive) == 0)
        m_nPlotMode = 0;
    else if (text.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0)
        m_nPlotMode = 1;
    else if (text.compare(QLatin1String("Cityscape"), Qt::CaseInsensitive) == 0)
        m_nPlotMode = 2;
    refreshView();
}

void CHXSAnalyseView1::onSizeSel(QAction* pAction)
{
    if (!pAction)
        return;
    bool ok = false;
    const int size = pAction->text().trimmed().toInt(&ok);
    if (ok)
        m_nLineSize = size;
    // Clicking the current size would uncheck it, so the mark is set again.
    pAction->setChecked(true);
    refreshView();
}

void CHXSAnalyseView1::onStyleSel(bool bChecked)
{
    // This status tip marks the action that is the current style; it is how the slot tells the old
    // choice from the newly clicked one.
    const QString current = QStringLiteral("C");
    if (!bChecked) {
        // The current style cannot be switched off: check it again, quietly.
        for (QAction* action : qAsConst(m_oStyleActions)) {
            if (!action->isChecked() && action->statusTip() == current) {
                const bool blocked = action->blockSignals(true);
                action->setChecked(true);
                action->blockSignals(blocked);
            }
        }
        return;
    }
    // When the third style is clicked while the first is current, both are checked here, but only
    // the first has the mark. It is unchecked and unmarked, and the scan below then finds index 2.
    for (QAction* action : qAsConst(m_oStyleActions)) {
        if (action->isChecked() && action->statusTip() == current) {
            // Without blocking, unchecking would re-enter this slot with false, and the branch
            // above would check the old style again.
            const bool blocked = action->blockSignals(true);
            action->setChecked(false);
            action->blockSignals(blocked);
            action->setStatusTip(QString());
        }
    }
    m_nLineStyle = 0;
    for (int i = 0; i < m_oStyleActions.size(); ++i) {
        if (m_oStyleActions[i]->isChecked()) {
            m_oStyleActions[i]->setStatusTip(current);
            m_nLineStyle = i;
            break;
        }
    }
    refreshView();
}

void CHXSAnalyseView1::onLineColorSel()
{
    const QColor colour = QColorDialog::getColor(m_oLineColor, this, QString(), QColorDialog::ColorDialogOptions());
    // A cancelled dialog returns an invalid colour, which leaves the current one. The line colour
    // is also used for the chart title.
    if (colour.isValid()) {
        m_oLineColor = colour;
        refreshView();
    }
}

void CHXSAnalyseView1::onBackColorSel()
{
    const QColor colour = QColorDialog::getColor(m_oBackColor, this, QString(), QColorDialog::ColorDialogOptions());
    if (colour.isValid()) {
        m_oBackColor = colour;
        refreshView();
    }
}

void CHXSAnalyseView1::onPrintView()
{
    hxgraph::printGraphImage(getPrintImage());
}
