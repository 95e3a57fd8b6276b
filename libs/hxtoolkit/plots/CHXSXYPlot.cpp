// The painted XY plot: lines, ranges, layout and the drawing of one paint.

#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "hxtoolkit/plots/PlotLines_p.h"
#include "hxtoolkit/plots/PlotRules.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

QFont labelFont()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}

/// A pixel coordinate from a computed value: truncated toward zero, kept inside a range that an
/// int and the painter can hold.
int toPixel(double value)
{
    // A NaN fails the comparison inside std::min and would come out as 1000000, so it is caught
    // first; infinities are left to the clamp.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::max(-1.0e6, std::min(1.0e6, value)));
}

/// a / b, or 0 when b is 0 (a span that cannot be mapped).
double ratio(double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}

} // namespace

// The metrics are built from m_oLabelFont, which works because the header declares the font before
// them and members are initialised in declaration order.
CHXSXYPlot::CHXSXYPlot(QWidget* parent, const char* name)
    : QWidget(parent), m_oLabelFont(labelFont()), m_oLabelFontMetrics(m_oLabelFont)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setAttribute(Qt::WA_MouseTracking);
    setBackgroundRole(QPalette::Base);

    // The menu gets no parent, so the destructor has to delete it.
    m_pPopupMenu = new QMenu();
    m_pDisplayModeGroup = new QActionGroup(this);
    m_pDisplayModeGroup->setExclusive(true);
    const char* modes[] = {"Points", "Lines", "Points and Lines"};
    for (const char* text : modes) {
        QAction* action = m_pPopupMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        // "Lines" starts out checked to agree with the initial m_nDisplayMode of 1.
        action->setChecked(qstrcmp(text, "Lines") == 0);
        m_pDisplayModeGroup->addAction(action);
        m_pPopupMenu->addSeparator();
    }
    connect(m_pDisplayModeGroup, SIGNAL(triggered(QAction*)), this, SLOT(onDisplayPopupActivated(QAction*)));
    m_pPopupMenu->addSeparator();
    m_pGridMenu = new QMenu(QStringLiteral("Display Grid Lines"), m_pPopupMenu);
    const char* grids[][2] = {{":/Resource/grid_none.xpm", "None"},
                              {":/Resource/grid_vert.xpm", "Vertical"},
                              {":/Resource/grid_horiz.xpm", "Horizontal"},
                              {":/Resource/grid_both.xpm", "Both"}};
    QAction* noneAction = nullptr;
    for (const auto& grid : grids) {
        QAction* action = m_pGridMenu->addAction(QIcon(QString::fromLatin1(grid[0])), QString::fromLatin1(grid[1]));
        action->setCheckable(true);
        if (!noneAction)
            noneAction = action;
    }
    m_pPopupMenu->addMenu(m_pGridMenu);
    connect(m_pGridMenu, SIGNAL(triggered(QAction*)), this, SLOT(onGridTypeSubMenuTriggered(QAction*)));
    connect(this, SIGNAL(normalizedPosXChanged(double)), this, SLOT(valueOnPlotXAxisChanged(double)));
    connect(this, SIGNAL(normalizedPosYChanged(double)), this, SLOT(valueOnPlotYAxisChanged(double)));
    // Building the menu emits no triggered signal, so the slot is called directly with the first
    // entry, "None", to set the initial grid type.
    onGridTypeSubMenuTriggered(noneAction);
}

CHXSXYPlot::~CHXSXYPlot()
{
    clear();
    m_oXMarkers.clear();
    m_oYMarkers.clear();
    // The grid menu is a child of the pop-up menu. Deleting it first detaches it from its parent;
    // in the reverse order the parent would already have freed it and this delete would hit it a
    // second time.
    delete m_pGridMenu;
    delete m_pPopupMenu;
}

// A known name returns its existing record, which is how a replaced line keeps its display
// settings. A new record belongs to nobody until finishAddedLine inserts it, so a caller must pass
// it on.
CHXSXYPlot::DATALINE_INFO* CHXSXYPlot::lineRecordFor(const QString& name, bool& isNew)
{
    DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
    isNew = record == nullptr;
    return isNew ? new DATALINE_INFO : record;
}

// The record goes into the map first because the ranges and the legend are computed from the map,
// and the layout in turn needs the new ranges. On failure clear() also deletes the record just
// inserted, so callers must not touch it afterwards.
bool CHXSXYPlot::finishAddedLine(const QString& name, DATALINE_INFO* record, bool isNew)
{
    if (isNew)
        m_oDataLineMap.insert(name, record);
    if (determineRanges()) {
        calculateLegendWidthAndHeight();
        calculateLayout();
        return true;
    }
    clear();
    return false;
}

bool CHXSXYPlot::removeDataLine(const QString& name)
{
    hxplot::dropLine(m_oDataLineMap, name);
    return false;
}

void CHXSXYPlot::clear()
{
    qDeleteAll(m_oDataLineMap);
    m_oDataLineMap.clear();
    // Runs after the map is emptied so that calculateLayout takes its branch for an empty plot.
    calculateLayout();
    m_strVexaAreaText.clear();
}

bool CHXSXYPlot::removeXErrorData(const QString& name)
{
    hxplot::dropErrors(m_oDataLineMap, name, true);
    return false;
}

bool CHXSXYPlot::removeYErrorData(const QString& name)
{
    hxplot::dropErrors(m_oDataLineMap, name, false);
    return false;
}

bool CHXSXYPlot::setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings)
{
    return hxplot::storeSettings(m_oDataLineMap, name, settings);
}

bool CHXSXYPlot::getDisplaySettings(const QString& name, DISPLAY_SETTINGS& settings) const
{
    return hxplot::readSettings(m_oDataLineMap, name, settings);
}

void CHXSXYPlot::setDefaultSettings()
{
    hxplot::applyDefaultSettings(m_oDataLineMap);
}

// Skips keys whose record is null, whereas getNamesOfPlots returns every key.
QStringList CHXSXYPlot::getPlotList() const
{
    QStringList names;
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it) {
        if (it.value())
            names.append(it.key());
    }
    return names;
}

QStringList CHXSXYPlot::getNamesOfPlots() const
{
    return m_oDataLineMap.keys();
}

void CHXSXYPlot::setXAxisRangeStep(double step)
{
    // NaN fails the first test and infinity the second, so the tick code is never handed such a
    // step from here.
    if (step > 0.0 && std::isfinite(step))
        m_sXRange.dStep = step;
}

bool CHXSXYPlot::determineRanges()
{
    if (!hxPlotPrecondition(!m_oDataLineMap.isEmpty(), "CHXSXYPlot::determineRanges",
                            "m_oDataLineMap.isEmpty() == false"))
        return false;
    std::vector<hxplot::LineValues> lines;
    lines.reserve(size_t(m_oDataLineMap.size()));
    for (const DATALINE_INFO* record : qAsConst(m_oDataLineMap)) {
        hxplot::LineValues line;
        // The count is cut to the shorter array, so a record that claims 5 points but holds 3 y
        // values contributes 3. The error counts below are cut on their own, since a line may have
        // fewer errors than points.
        const int n = std::min({record->m_nDataSize, int(record->m_pdPointXData.size()),
                                int(record->m_pdPointYData.size())});
        // Only pointers into the records are collected, so the records must not change before the
        // range calculation below returns.
        line.x = record->m_pdPointXData.constData();
        line.y = record->m_pdPointYData.constData();
        line.count = size_t(std::max(0, n));
        line.xErrors = record->m_pdXErrorData.constData();
        line.xErrorCount = size_t(std::max(0, std::min(record->m_nXErrorCount, int(record->m_pdXErrorData.size()))));
        line.yErrors = record->m_pdYErrorData.constData();
        line.yErrorCount = size_t(std::max(0, std::min(record->m_nYErrorCount, int(record->m_pdYErrorData.size()))));
        lines.push_back(line);
    }
    hxplot::DataExtent extent;
    // The calculation works on copies, so that a plot without usable data leaves the current
    // ranges as they were.
    tagHXSDisplayRange xRange = m_sXRange;
    tagHXSDisplayRange yRange = m_sYRange;
    const hxplot::RangeOutcome outcome = hxplot::determineRanges(lines, m_bYAxisFloor, 20, extent, xRange, yRange);
    if (outcome == hxplot::RangeOutcome::NoData)
        return false;
    m_dXDataMin = extent.xMin;
    m_dXDataMax = extent.xMax;
    m_dYDataMin = extent.yMin;
    m_dYDataMax = extent.yMax;
    m_sXRange = xRange;
    m_sYRange = yRange;
    m_dXMin = xRange.dMin;
    m_dXMax = xRange.dMax;
    m_dYMin = yRange.dMin;
    m_dYMax = yRange.dMax;
    // Any other outcome has been stored by now even when the result is false; finishAddedLine
    // relies on this result to decide whether the lines may stay.
    return outcome == hxplot::RangeOutcome::Valid;
}

void CHXSXYPlot::calculateLegendWidthAndHeight()
{
    int widest = 0;
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it)
        widest = std::max(widest, m_oLabelFontMetrics.horizontalAdvance(it.key()));
    // drawLegend starts the names 12 pixels from the left edge of the box, which leaves 2 pixels
    // to the right of the widest name. With a font height of 12, three lines give a height of 40.
    m_nLegendWidth = widest + 14;
    m_nLegendHeight = m_oLabelFontMetrics.height() * m_oDataLineMap.size() + 4;
}

// Widens the axis range by the 35-pixel margins, so that the display range describes the whole
// widget at the scale of the plot area. For a width of 270 and an axis from 0 to 100, cx is 100 *
// 35 / 200 = 17.5 and the display range runs from -17.5 to 117.5: 135 units over 270 pixels, the
// same 2 pixels per unit as 200 pixels over 100 units. It has to run again after a change of size
// or of ranges.
void CHXSXYPlot::calculateLayout()
{
    if (m_oDataLineMap.isEmpty()) {
        // An empty plot uses one data unit per pixel.
        m_dDisplayXMin = 0.0;
        m_dDisplayXMax = m_nWidth;
        m_dDisplayYMin = 0.0;
        m_dDisplayYMax = m_nHeight;
        return;
    }
    // A widget of 70 pixels or less has no plot area; the range is then used as it is.
    const double cx = m_nWidth > 70 ? (m_dXMax - m_dXMin) * 35.0 / (m_nWidth - 70) : 0.0;
    const double cy = m_nHeight > 70 ? (m_dYMax - m_dYMin) * 35.0 / (m_nHeight - 70) : 0.0;
    m_dDisplayXMin = m_dXMin - cx;
    m_dDisplayXMax = m_dXMax + cx;
    m_dDisplayYMin = m_dYMin - cy;
    m_dDisplayYMax = m_dYMax + cy;
}

// Guards the divisions by the spans and by the plot area size in the tick functions. A NaN span
// fails the comparison and counts as not drawable.
bool CHXSXYPlot::axesDrawable() const
{
    return m_dXMax - m_dXMin > 0.0 && m_dYMax - m_dYMin > 0.0 && hasPlotArea();
}

namespace {

/// The decimals that tell apart labels one \a step apart (step as shown, after the power of ten is
/// taken out): \a least, or more for a finer step, at most 6.
int labelDecimals(double step, int least)
{
    const double s = std::fabs(step);
    // Zero, NaN and infinite steps have no meaningful number of decimals and fall back to the
    // minimum.
    if (!(s > 0.0) || !std::isfinite(s))
        return least;
    int d = least;
    while (d < 6) {
        const double scaled = s * std::pow(10.0, d);
        // The step is fine enough once it is whole after scaling. For 0.025 and a minimum of 1,
        // the scaled values are 0.25, 2.5 and 25, so the result is 3. The tolerance absorbs binary
        // rounding, as most decimal steps are not exact in a double.
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
            break;
        ++d;
    }
    return d;
}

} // namespace

QString CHXSXYPlot::tickLabelText(const tagHXSDisplayRange& range, double v)
{
    const double e = range.dExponent;
    // Labels keep their usual decimals, and take more where a narrow range has ticks closer than
    // those decimals show (five labels reading "1.2" and "1.1").
    if (e < -2.0 || e > 3.0) {
        // The power of ten is divided out here and drawAxes writes it once at the end of the axis.
        // With exponent 4 and step 5000 the scaled step is 0.5, which needs one decimal, so 25000
        // is shown as 2.5.
        const double scale = std::pow(10.0, e);
        const int d = labelDecimals(range.dStep / scale, 1);
        if (e < -2.0 && d == 1)
            return doubleToString(v / scale, 1, 1);
        return QString("%1").arg(v / scale, 0, 'f', d);
    }
    // Whole-number labels need a step of at least 1 and a minimum that is 0 or at least 1 in size;
    // a minimum of 0.5 would otherwise be cut to 0.
    const bool integers = std::fabs(range.dStep) >= 1.0 && (range.dMin == 0.0 || std::fabs(range.dMin) >= 1.0);
    // toPixel serves here as a bounded conversion to int, not as a coordinate.
    if (integers)
        return QString("%1").arg(toPixel(std::trunc(v)));
    const int d = labelDecimals(range.dStep, 2);
    return d == 2 ? doubleToString(v, 2, 2) : QString::number(v, 'f', d);
}

QString CHXSXYPlot::xTickLabelText(double v) const
{
    return tickLabelText(m_sXRange, v);
}

QString CHXSXYPlot::yTickLabelText(double v) const
{
    return tickLabelText(m_sYRange, v);
}

QVector<double> CHXSXYPlot::tickLabelValues(const tagHXSDisplayRange& range, double min, double max,
                                            double minimumSpacing) const
{
    return hxplot::tickValues(min, max, hxplot::labelStep(range.dStep, minimumSpacing));
}

QVector<double> CHXSXYPlot::xTickLabelValues() const
{
    if (!axesDrawable())
        return {};
    // The room for a label of six digits, turned into data units: 42 pixels on an axis from 0 to
    // 100 in a widget 270 wide give 42 * 100 / 200 = 21. axesDrawable has already ruled out a zero
    // divisor.
    const double spacing = m_oLabelFontMetrics.horizontalAdvance(QStringLiteral("999999")) * (m_dXMax - m_dXMin)
                           / (m_nWidth - 70);
    return tickLabelValues(m_sXRange, m_dXMin, m_dXMax, spacing);
}

QVector<double> CHXSXYPlot::yTickLabelValues() const
{
    if (!axesDrawable())
        return {};
    // Labels on this axis are stacked, so the font height sets the spacing rather than the text
    // width. A height of 14 on an axis from 0 to 10 in a widget 210 high gives 1.
    const double spacing = m_oLabelFontMetrics.height() * (m_dYMax - m_dYMin) / (m_nHeight - 70);
    return tickLabelValues(m_sYRange, m_dYMin, m_dYMax, spacing);
}

void CHXSXYPlot::resizeEvent(QResizeEvent* event)
{
    m_nWidth = event->size().width();
    m_nHeight = event->size().height();
    // The axis ranges do not depend on the widget size, so only the layout has to follow it.
    calculateLayout();
    QWidget::resizeEvent(event);
}

void CHXSXYPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_oDataLineMap.isEmpty()) {
        painter.setPen(QColor(Qt::red));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No data available"));
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // A widget without a plot area stays plain white; the steps below divide by its size.
    if (!hasPlotArea())
        return;
    if (m_dXMax - m_dXMin > 0.0 && m_dYMax - m_dYMin > 0.0) {
        // Later steps paint over earlier ones, so the shading and the grid go first and the curves
        // stay visible on top of them. The span test above also protects the divisions in
        // drawPlotCurves.
        drawShadedRectangle(painter);
        drawGridLines(painter);
        if (!m_strTitle.isEmpty())
            drawTitle(painter);
        drawAxes(painter);
        drawPlotCurves(painter);
        drawPlotAreaValue(painter);
        if (m_bShowLegend) {
            double x = 0.0, y = 0.0;
            // drawLegend takes data coordinates, so the pixel position, 3 pixels in from the right
            // edge, is converted here and converted back there.
            convertWindowToObjectCoords(m_nWidth - m_nLegendWidth - 3, m_nHeight - m_nLegendHeight - 3, x, y);
            drawLegend(painter, x, y);
        }
    }
    drawReferenceLines(painter);
    drawMarkers(painter);
}

void CHXSXYPlot::drawTitle(QPainter& painter)
{
    QFont font = QApplication::font();
    font.setPointSize(11);
    font.setWeight(75);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(m_strTitle);
    const int th = metrics.height();
    const int x = (m_nWidth - tw) / 2;
    painter.setFont(font);
    painter.setPen(QColor(Qt::gray));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(x - 2, 5), QPoint(x + tw + 1, th + 8)));
    painter.setPen(QColor(Qt::black));
    // drawText takes the baseline, so the descent is subtracted to keep letters such as "g" inside
    // the frame.
    painter.drawText(x, th + 7 - metrics.descent(), m_strTitle);
}

void CHXSXYPlot::drawAxes(QPainter& painter)
{
    const int W = m_nWidth, H = m_nHeight;
    painter.setPen(QColor(Qt::black));
    painter.setFont(m_oLabelFont);
    const QFontMetrics& fm = m_oLabelFontMetrics;
    // Approximates the height of a digit; it raises the exponent above the "x10" text.
    const int lift = fm.ascent() - fm.descent();
    painter.drawLine(35, H - 35, W - 35, H - 35);
    painter.drawLine(35, 35, 35, H - 35);

    const double ex = m_sXRange.dExponent;
    const double ey = m_sYRange.dExponent;
    const QString x10 = QStringLiteral("x10");
    // These limits must match those in tickLabelText. If they differed, labels would be scaled
    // without the factor being shown, or the factor shown beside unscaled labels.
    if (ex < -2.0 || ex > 3.0) {
        painter.drawText(W - 33, H - 30, x10);
        painter.drawText(W - 33 + fm.horizontalAdvance(x10), H - 30 - lift, QString("%1").arg(int(ex)));
    }
    if (ey < -2.0 || ey > 3.0) {
        painter.drawText(35 - fm.horizontalAdvance(x10), 33 - lift, x10);
        painter.drawText(35, 33 - 2 * lift, QString("%1").arg(int(ey)));
    }

    for (double v : xTickLabelValues()) {
        // A value of 50 on an axis from 0 to 100 in a widget 270 wide lands at 35 + 50 * 200 / 100
        // = 135.
        const int x = 35 + toPixel((v - m_dXMin) * (W - 70) / (m_dXMax - m_dXMin));
        painter.drawLine(x, H - 35, x, H - 28);
        const QString text = xTickLabelText(v);
        painter.drawText(x - fm.horizontalAdvance(text) / 2, H - 30 + (fm.height() - 2 * fm.descent()), text);
    }
    // The y labels end 5 pixels left of the axis. Labels wider than the 30 pixels there (a narrow
    // range shows more decimals) are drawn in a smaller size of the label font, so that no digit
    // falls off the widget's left edge and the label never reads as another number.
    const QVector<double> yValues = yTickLabelValues();
    // All texts are made before any is drawn, because the widest one decides the font size for the
    // whole axis.
    QStringList yTexts;
    int widest = 0;
    for (double v : yValues) {
        yTexts << yTickLabelText(v);
        widest = std::max(widest, fm.horizontalAdvance(yTexts.last()));
    }
    QFont yFont = m_oLabelFont;
    if (widest > 30) {
        // pointSizeF is not positive for a font sized in pixels, hence the fallback.
        const qreal size = yFont.pointSizeF() > 0 ? yFont.pointSizeF() : 9.0;
        // Shrinks in half-point steps, from 8.5 for a 9-point font, and stops at the first size
        // that fits. If even 5 points is too wide, that size is kept and the std::max below starts
        // the text at the left edge.
        for (qreal s = size - 0.5; s >= 5.0; s -= 0.5) {
            yFont.setPointSizeF(s);
            int w = 0;
            for (const QString& text : qAsConst(yTexts))
                w = std::max(w, QFontMetrics(yFont).horizontalAdvance(text));
            if (w <= 30)
                break;
        }
    }
    const QFontMetrics yMetrics(yFont);
    painter.setFont(yFont);
    for (int i = 0; i < yValues.size(); ++i) {
        // The offset is subtracted because window y grows downwards while the axis grows upwards.
        const int y = toPixel(H - 35 - (yValues[i] - m_dYMin) * (H - 70) / (m_dYMax - m_dYMin));
        painter.drawLine(35, y, 28, y);
        const QString& text = yTexts[i];
        painter.drawText(std::max(0, 30 - yMetrics.horizontalAdvance(text)),
                         y + (yMetrics.ascent() - yMetrics.descent() - 2) / 2, text);
    }
    // The captions are measured with the metrics of the normal label font, so it has to be
    // restored before they are drawn.
    painter.setFont(m_oLabelFont);
    if (!m_strXAxisLabel.isEmpty())
        painter.drawText((W - fm.horizontalAdvance(m_strXAxisLabel)) / 2, H - 2, m_strXAxisLabel);
    if (!m_strYAxisLabel.isEmpty())
        painter.drawText(40, 33, m_strYAxisLabel);
}

void CHXSXYPlot::drawPlotCurves(QPainter& painter)
{
    const int W = m_nWidth, H = m_nHeight;
    // Divides by both axis spans without a check of its own; paintEvent calls drawPlotCurves only
    // when both are positive.
    auto pixel = [&](double x, double y) {
        return QPoint(toPixel(35 + (x - m_dXMin) * (W - 70) / (m_dXMax - m_dXMin)),
                      toPixel(H - 35 - (y - m_dYMin) * (H - 70) / (m_dYMax - m_dYMin)));
    };
    auto finite = [](double x, double y) { return std::isfinite(x) && std::isfinite(y); };
    for (const DATALINE_INFO* record : qAsConst(m_oDataLineMap)) {
        const int mode = record->m_sDisplaySettings.m_nDisplayMode;
        // Modes 0 and 2 draw a cross at each point. The crosses of all lines are drawn in this
        // first pass, so segments from the second pass lie over them.
        if (mode != 0 && mode != 2)
            continue;
        painter.setPen(record->m_sDisplaySettings.m_oLineColor);
        const int n = std::min({record->m_nDataSize, int(record->m_pdPointXData.size()),
                                int(record->m_pdPointYData.size())});
        for (int i = 0; i < n; ++i) {
            const double x = record->m_pdPointXData[i], y = record->m_pdPointYData[i];
            if (!finite(x, y))
                continue;
            const QPoint p = pixel(x, y);
            painter.drawLine(p.x() - 2, p.y(), p.x() + 2, p.y());
            painter.drawLine(p.x(), p.y() - 2, p.x(), p.y() + 2);
        }
    }
    for (const DATALINE_INFO* record : qAsConst(m_oDataLineMap)) {
        const int mode = record->m_sDisplaySettings.m_nDisplayMode;
        const int n = std::min({record->m_nDataSize, int(record->m_pdPointXData.size()),
                                int(record->m_pdPointYData.size())});
        // Modes 1, 2 and 3 draw segments, so mode 2 shows both crosses and segments. A line with a
        // single point has no segment and shows nothing in modes 1 and 3.
        if ((mode != 1 && mode != 2 && mode != 3) || n < 2)
            continue;
        painter.setPen(record->m_sDisplaySettings.m_oLineColor);
        for (int i = 1; i < n; ++i) {
            const double x0 = record->m_pdPointXData[i - 1], y0 = record->m_pdPointYData[i - 1];
            const double x1 = record->m_pdPointXData[i], y1 = record->m_pdPointYData[i];
            // A segment needs two finite ends. A NaN at index 2 drops the segments 1-2 and 2-3 and
            // leaves a gap in the curve instead of a stroke to a false position.
            if (finite(x0, y0) && finite(x1, y1))
                painter.drawLine(pixel(x0, y0), pixel(x1, y1));
        }
    }
    if (!m_strVexaAreaText.isEmpty())
        calculateVexaPlotArea();
}

void CHXSXYPlot::drawLegend(QPainter& painter, double x, double y)
{
    int left = 0, ignored = 0;
    // Only the horizontal position is used; the top of the box is fixed at 5 pixels.
    convertObjectToWindowCoords(x, y, left, ignored);
    const QFontMetrics& fm = m_oLabelFontMetrics;
    painter.setPen(QColor(Qt::black));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(left, 5, m_nLegendWidth, m_nLegendHeight);
    painter.setFont(m_oLabelFont);
    QStringList names = m_oDataLineMap.keys();
    // The hash order is arbitrary, so the names are sorted to give the legend a predictable order.
    std::sort(names.begin(), names.end());
    int offset = 5;
    for (const QString& name : qAsConst(names)) {
        const DATALINE_INFO* record = m_oDataLineMap.value(name, nullptr);
        if (!record)
            continue;
        // Both corners belong to a QRect built from two points, so the swatch measures 5 by 5
        // pixels.
        painter.fillRect(QRect(QPoint(left + 2, offset + fm.ascent()), QPoint(left + 6, offset + fm.ascent() + 4)),
                         record->m_sDisplaySettings.m_oLineColor);
        // Advanced before the text is drawn because drawText expects the baseline, which lies at
        // the bottom of the row.
        offset += fm.height();
        painter.setPen(QColor(Qt::black));
        painter.drawText(left + 12, offset, name);
    }
}

// For a width of 270 and an axis from 0 to 100, x = 25 becomes 200 * 0.25 + 35 = 85. An empty span
// maps every value to the axis minimum, at pixel 35. The result is truncated, so converting back
// can miss the original by up to a pixel.
void CHXSXYPlot::convertObjectToWindowCoords(double x, double y, int& px, int& py) const
{
    px = toPixel(std::fabs(double(m_nWidth - 70)) * ratio(x - m_dXMin, std::fabs(m_dXMax - m_dXMin)) + 35);
    py = toPixel(m_nHeight - ratio(y - m_dYMin, std::fabs(m_dYMax - m_dYMin)) * std::fabs(double(m_nHeight - 70)) - 35);
}

void CHXSXYPlot::convertWindowToObjectCoords(int px, int py, double& x, double& y) const
{
    // Undoes the mapping above: pixel 85 gives 50 / 200 * 100 = 25. Without a plot width the ratio
    // is 0 and the axis minimum results.
    x = ratio(px - 35, std::fabs(double(m_nWidth - 70))) * std::fabs(m_dXMax - m_dXMin) + m_dXMin;
    y = ratio(std::fabs(double(m_nHeight - py - 35)), std::fabs(double(m_nHeight - 70))) * std::fabs(m_dYMax - m_dYMin)
        + m_dYMin;
}

void CHXSXYPlot::convertWindowToNormalizedCoords(int px, int py, double& nx, double& ny) const
{
    double x = 0.0, y = 0.0;
    convertWindowToObjectCoords(px, py, x, y);
    convertObjectToNormalizedCoords(x, y, nx, ny);
}

// The axis minimum becomes 0 and the maximum 1; an empty span gives 0.
void CHXSXYPlot::convertObjectToNormalizedCoords(double x, double y, double& nx, double& ny) const
{
    nx = std::fabs(ratio(x - m_dXMin, m_dXMax - m_dXMin));
    ny = std::fabs(ratio(y - m_dYMin, m_dYMax - m_dYMin));
}

void CHXSXYPlot::convertNormalizedToObjectCoords(double nx, double ny, double& x, double& y) const
{
    x = std::fabs(m_dXMax - m_dXMin) * nx + m_dXMin;
    y = std::fabs(m_dYMax - m_dYMin) * ny + m_dYMin;
}

void CHXSXYPlot::convertObjectToWindowSize(double dx, double dy, int& w, int& h) const
{
    w = convertObjectToWindowWidth(dx);
    h = convertObjectToWindowHeight(dy);
}

void CHXSXYPlot::convertWindowToObjectSize(int w, int h, double& dx, double& dy) const
{
    dx = convertWindowToObjectWidth(w);
    dy = convertWindowToObjectHeight(h);
}

// Converts a length, so no origin is added. It uses the whole widget and the display range, which
// calculateLayout keeps at the plot area's scale: 270 pixels over 135 units make 10 units 20
// pixels wide.
int CHXSXYPlot::convertObjectToWindowWidth(double dx) const
{
    return toPixel(ratio(m_nWidth, std::fabs(m_dDisplayXMax - m_dDisplayXMin)) * dx);
}

int CHXSXYPlot::convertObjectToWindowHeight(double dy) const
{
    return toPixel(ratio(m_nHeight, std::fabs(m_dDisplayYMax - m_dDisplayYMin)) * dy);
}

double CHXSXYPlot::convertWindowToObjectWidth(int w) const
{
    // The widget size is the divisor here, so before the first resize, at width 0, the result is
    // 0.
    return ratio(std::fabs(m_dDisplayXMax - m_dDisplayXMin), m_nWidth) * w;
}

double CHXSXYPlot::convertWindowToObjectHeight(int h) const
{
    return ratio(std::fabs(m_dDisplayYMax - m_dDisplayYMin), m_nHeight) * h;
}

// Returns data units per pixel, 0.5 for 100 units over 200 pixels.
void CHXSXYPlot::getXYRatios(double& rx, double& ry) const
{
    rx = ratio(std::fabs(m_dXMax - m_dXMin), std::fabs(double(m_nWidth - 70)));
    ry = ratio(std::fabs(m_dYMax - m_dYMin), std::fabs(double(m_nHeight - 70)));
}

// The data length of 5 pixels: 100 units over a plot area of 200 pixels give 2.5.
double CHXSXYPlot::getXTolerance() const
{
    return ratio((m_dXMax - m_dXMin) * 5.0, m_nWidth - 70);
}

double CHXSXYPlot::getYTolerance() const
{
    return ratio(m_dYMax - m_dYMin, m_nHeight - 70) * 5.0;
}

// The result is an offset from the axis minimum, as m_dXMin is not added: with 200 pixels for 100
// units, pixel 85 gives 25 whether the axis starts at 0 or at 100.
double CHXSXYPlot::getToolTipPointX(double px) const
{
    return ratio((px - 35) * (m_dXMax - m_dXMin), m_nWidth - 70);
}

double CHXSXYPlot::getToolTipPointY(double py) const
{
    // Counts upwards from the x axis. For a height of 210 and a span of 10, pixel 105 lies 70
    // pixels above it and gives 70 * 10 / 140 = 5, again without the axis minimum.
    return ratio(((m_nHeight - 35) - py) * (m_dYMax - m_dYMin), m_nHeight - 70);
}
