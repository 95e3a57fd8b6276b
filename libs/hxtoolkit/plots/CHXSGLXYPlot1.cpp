// The chart XY plot: lines, ranges, the chart rebuilt on every draw, error bars and export.

#include "hxtoolkit/plots/CHXSGLXYPlot1.h"

#include "hxtoolkit/plots/PlotLines_p.h"
#include "hxtoolkit/plots/PlotRules.h"
#include "hxtoolkit/widgets/ErrorDisplayGraphicsItem.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

/// The finite points of a line, first to last or last to first.
QVector<QPointF> linePoints(const CHXSGLXYPlot1::DATALINE_INFO& line, bool reversed)
{
    QVector<QPointF> points;
    const std::size_t n = std::min<std::size_t>({line.m_nDataSize, line.m_pdPointXData.size(), line.m_pdPointYData.size()});
    points.reserve(int(n));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = reversed ? n - 1 - k : k;
        const double x = line.m_pdPointXData[i];
        const double y = line.m_pdPointYData[i];
        if (std::isfinite(x) && std::isfinite(y))
            points.append(QPointF(x, y));
    }
    return points;
}

} // namespace

CHXSGLXYPlot1::CHXSGLXYPlot1(QWidget* parent, const char* name) : QChartView(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
}

CHXSGLXYPlot1::~CHXSGLXYPlot1()
{
    clear();
    delete m_pPopupMenu;
}

int CHXSGLXYPlot1::initInstance()
{
    if (m_pPopupMenu)
        return 0;
    m_pPopupMenu = new QMenu();
    m_pPopupMenu->setObjectName(QStringLiteral("ModeMenu"));
    m_pModeGroup = new QActionGroup(m_pPopupMenu);
    m_pModeGroup->setExclusive(true);
    for (const char* text : {"Points", "Lines", "Point and Lines"}) {
        QAction* action = m_pPopupMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setChecked(qstrcmp(text, "Lines") == 0);
        m_pModeGroup->addAction(action);
    }
    m_pPopupMenu->addSeparator();
    connect(m_pModeGroup, SIGNAL(triggered(QAction*)), this, SLOT(onModeSel(QAction*)));
    return 0;
}

void CHXSGLXYPlot1::finishAddedLine(const QString& name, DATALINE_INFO* record)
{
    hxplot::storeLine(m_oDataLineMap, name, record);
    if (!determineRanges())
        clear();
}

bool CHXSGLXYPlot1::finishErrors(DATALINE_INFO*)
{
    if (determineRanges())
        return true;
    clear();
    return false;
}

bool CHXSGLXYPlot1::setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings)
{
    return hxplot::storeSettings(m_oDataLineMap, name, settings);
}

bool CHXSGLXYPlot1::removeDataLine(const QString& name)
{
    hxplot::dropLine(m_oDataLineMap, name);
    return false;
}

void CHXSGLXYPlot1::clear()
{
    qDeleteAll(m_oDataLineMap);
    m_oDataLineMap.clear();
    m_dNiceXMin = 0.0;
    m_dNiceXMax = 1.0;
    m_dNiceYMin = 0.0;
    m_dNiceYMax = 1.0;
}

bool CHXSGLXYPlot1::determineRanges()
{
    if (!hxPlotPrecondition(!m_oDataLineMap.isEmpty(), "CHXSGLXYPlot1::determineRanges",
                            "m_oDataLineMap.isEmpty() == false"))
        return false;
    std::vector<hxplot::LineValues> lines;
    for (const DATALINE_INFO* record : qAsConst(m_oDataLineMap)) {
        lines.push_back(hxplot::lineValuesOf(*record));
    }
    hxplot::DataExtent extent;
    const hxplot::RangeOutcome outcome = hxplot::determineRanges(lines, false, 20, extent, m_sXRange, m_sYRange);
    if (outcome == hxplot::RangeOutcome::NoData)
        return false;
    m_dXDataMin = extent.xMin;
    m_dXDataMax = extent.xMax;
    m_dYDataMin = extent.yMin;
    m_dYDataMax = extent.yMax;
    m_dNiceXMin = m_sXRange.dMin;
    m_dNiceXMax = m_sXRange.dMax;
    m_dNiceYMin = m_sYRange.dMin;
    m_dNiceYMax = m_sYRange.dMax;
    return outcome == hxplot::RangeOutcome::Valid;
}

void CHXSGLXYPlot1::refreshView()
{
    if (isVisible())
        plotData();
}

void CHXSGLXYPlot1::plotData()
{
    auto* newChart = new QChart();
    QStringList names = m_oDataLineMap.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : qAsConst(names)) {
        const DATALINE_INFO* line = m_oDataLineMap.value(name);
        QXYSeries* series = nullptr;
        if (m_nSeriesKind == 0) {
            auto* scatter = new QScatterSeries();
            scatter->setMarkerSize(3);
            series = scatter;
        } else {
            series = new QLineSeries();
        }
        series->replace(linePoints(*line, m_bReverseXAxis));
        QPen pen;
        pen.setWidth(m_nLineWidth);
        pen.setBrush(QBrush(line->m_sDisplaySettings.m_oLineColor, Qt::SolidPattern));
        pen.setStyle(hxplot::chartPenStyle(m_nLineStyle));
        series->setName(name);
        series->setPen(pen);
        newChart->addSeries(series);
    }
    if (m_bLinesThroughPoints) {
        for (const DATALINE_INFO* line : qAsConst(m_oDataLineMap)) {
            auto* joining = new QLineSeries();
            joining->replace(linePoints(*line, false));
            QPen pen;
            pen.setWidth(m_nLineWidth);
            pen.setBrush(QBrush(line->m_sDisplaySettings.m_oLineColor, Qt::SolidPattern));
            pen.setStyle(Qt::SolidLine);
            joining->setPen(pen);
            newChart->addSeries(joining);
        }
    }
    if (m_bLegendHidden)
        newChart->legend()->hide();
    newChart->setMargins(QMargins(0, 0, 0, 0));
    newChart->setBackgroundRoundness(0);
    newChart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    newChart->legend()->setAlignment(Qt::AlignRight);
    const QList<QLegendMarker*> markers = newChart->legend()->markers();
    for (QLegendMarker* marker : markers) {
        if (marker->label().isEmpty()) {
            marker->setVisible(false);
        } else {
            QFont font = marker->font();
            font.setPointSize(6);
            marker->setFont(font);
        }
    }

    if (m_oDataLineMap.isEmpty()) {
        newChart->setTitleBrush(QBrush(Qt::red));
        newChart->setTitle(QStringLiteral("No data available"));
    } else {
        auto* xAxis = new QValueAxis();
        xAxis->setReverse(m_bReverseXAxis);
        xAxis->setGridLineVisible(false);
        xAxis->setRange(m_dNiceXMin, m_dNiceXMax);
        // No more ticks than their labels have room for in the view: the chart cuts labels that
        // crowd each other to an ellipsis. The x axis leaves a column for the y labels, the y
        // axis about two and a half rows of text for the x labels, the x title and the title;
        // once the chart is laid out, the y axis is fitted to the plot area it really got.
        const QFontMetrics labels(xAxis->labelsFont());
        const double xLabel = std::max(labels.horizontalAdvance(QString::number(int(m_dNiceXMin))),
                                       labels.horizontalAdvance(QString::number(int(m_dNiceXMax))));
        const int nXIntervals =
            hxplot::chartMaxIntervals(width() - 5.0 * labels.horizontalAdvance(QStringLiteral("0")) - 20.0, xLabel);
        const int nYIntervals = hxplot::chartMaxIntervals(height() - 2.5 * labels.height(), labels.height());
        xAxis->setTickType(QValueAxis::TicksDynamic);
        xAxis->setTickAnchor(m_dNiceXMin);
        xAxis->setTickInterval(hxplot::chartTickInterval(m_dNiceXMin, m_dNiceXMax, m_sXRange.dStep, nXIntervals));
        xAxis->setLabelFormat(QStringLiteral("%i"));
        newChart->addAxis(xAxis, Qt::AlignBottom);
        auto* yAxis = new QValueAxis();
        yAxis->setGridLineVisible(false);
        yAxis->setLabelFormat(m_dNiceYMax > 1000.0 ? QStringLiteral("%.1e") : m_strYLabelFormat);
        yAxis->setMinorTickCount(-1);
        yAxis->setRange(m_dNiceYMin, m_dNiceYMax);
        yAxis->setTickType(QValueAxis::TicksDynamic);
        yAxis->setTickAnchor(m_dNiceYMin);
        yAxis->setTickInterval(hxplot::chartTickInterval(m_dNiceYMin, m_dNiceYMax, m_sYRange.dStep, nYIntervals));
        newChart->addAxis(yAxis, Qt::AlignLeft);
        const QList<QAbstractSeries*> all = newChart->series();
        for (QAbstractSeries* series : all) {
            series->attachAxis(xAxis);
            series->attachAxis(yAxis);
        }
        newChart->setTitleFont(xAxis->titleFont());
        newChart->setTitle(m_strTitle);
        xAxis->setTitleFont(QApplication::font());
        yAxis->setTitleFont(QApplication::font());
        xAxis->setTitleText(m_strXAxisTitle);
        yAxis->setTitleText(m_strYAxisTitle);
    }

    // The view gives up the previous chart without deleting it; its error items go with it.
    QChart* previous = chart();
    setChart(newChart);
    m_oErrorItems.clear();
    if (previous)
        previous->deleteLater();
    fitYTicksToPlotArea(newChart);
    setRenderHint(QPainter::Antialiasing, true);

    if (const DATALINE_INFO* fit = m_oDataLineMap.value(QStringLiteral("Linear Fit"), nullptr)) {
        const std::size_t points = std::min<std::size_t>({fit->m_nDataSize, fit->m_pdPointXData.size(), fit->m_pdPointYData.size()});
        const std::size_t nx = std::min<std::size_t>({fit->m_nXErrorCount, fit->m_pdXErrorData.size(), points});
        const std::size_t ny = std::min<std::size_t>(fit->m_nYErrorCount, fit->m_pdYErrorData.size());
        for (std::size_t i = 0; i < nx; ++i) {
            auto* item = new ErrorDisplayGraphicsItem(newChart);
            m_oErrorItems.append(item);
            item->setAnchor(QPointF(fit->m_pdPointXData[i], fit->m_pdPointYData[i]));
            item->setXError(fit->m_pdXErrorData[i]);
            item->setYError(i < ny ? fit->m_pdYErrorData[i] : 0.0);
            item->setZValue(99);
            item->updateGeometry();
        }
    }
    newChart->update();
}

void CHXSGLXYPlot1::fitYTicksToPlotArea(QChart* pChart)
{
    const QList<QAbstractAxis*> axes = pChart->axes(Qt::Vertical);
    auto* yAxis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
    if (!yAxis || !pChart->layout())
        return;
    // The view gave the chart its size; laid out, the plot area is what the title, the x labels
    // and the x title leave of it. The chart shares that height among the labels, one more than
    // the intervals, and cuts a label to an ellipsis when its share is less than its height and
    // padding, so each label gets a row of 1.4 label heights.
    pChart->layout()->activate();
    const double band = pChart->plotArea().height();
    if (!(band > 0.0))
        return;
    const QFontMetrics labels(yAxis->labelsFont());
    const int nIntervals = hxplot::chartMaxIntervals(band - 1.4 * labels.height(), labels.height());
    yAxis->setTickInterval(hxplot::chartTickInterval(m_dNiceYMin, m_dNiceYMax, m_sYRange.dStep, nIntervals));
}

QImage CHXSGLXYPlot1::getPrintImage()
{
    return grab(QRect(QPoint(0, 0), QSize(-1, -1))).toImage();
}

namespace {

std::vector<hxplot::ExportLine> exportLinesOf(const QHash<QString, CHXSGLXYPlot1::DATALINE_INFO*>& map)
{
    return hxplot::exportLinesOf(map, [](const CHXSGLXYPlot1::DATALINE_INFO& record, bool& hasX, bool& hasY) {
        // The chart keeps a flag for each error array it was given; the OpenGL plot goes by the count.
        hasX = record.m_bHasXErrors;
        hasY = record.m_bHasYErrors;
    });
}

} // namespace

bool CHXSGLXYPlot1::saveData(const char* path, bool append, char separator)
{
    const QByteArray text = hxplot::blockExportText(m_strTitle, exportLinesOf(m_oDataLineMap), separator);
    return hxplot::saveExport(QFile::decodeName(path ? path : ""), text, append);
}

bool CHXSGLXYPlot1::writeDataToFile(FILE* file, char separator)
{
    if (!file)
        return false;
    return hxplot::writeAll(file, hxplot::blockExportText(m_strTitle, exportLinesOf(m_oDataLineMap), separator));
}

void CHXSGLXYPlot1::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_pPopupMenu)
        m_pPopupMenu->popup(QCursor::pos());
}

void CHXSGLXYPlot1::resizeEvent(QResizeEvent* event)
{
    plotData();
    for (ErrorDisplayGraphicsItem* item : qAsConst(m_oErrorItems))
        item->updateGeometry();
    QChartView::resizeEvent(event);
}

void CHXSGLXYPlot1::onModeSel(QAction* pAction)
{
    if (!pAction)
        return;
    const QString text = pAction->text();
    if (text.compare(QLatin1String("Points"), Qt::CaseInsensitive) == 0) {
        m_nSeriesKind = 0;
        m_bLinesThroughPoints = false;
    } else if (text.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0) {
        m_nSeriesKind = 1;
        m_bLinesThroughPoints = false;
    } else if (text.compare(QLatin1String("Point and Lines"), Qt::CaseInsensitive) == 0) {
        m_nSeriesKind = 0;
        m_bLinesThroughPoints = true;
    }
    if (isVisible())
        plotData();
}
