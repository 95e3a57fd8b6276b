// The OpenGL XY plot: lines, ranges, layout, conversions, the display menu and the text export.

#include "hxtoolkit/plots/CHXSGLXYPlot.h"

#include "hxtoolkit/plots/PlotLines_p.h"
#include "hxtoolkit/plots/PlotRules.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Starts from the application font, so the family follows the application while the size stays at
// 9 points.
QFont plotFont()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}

} // namespace

// The font metrics are built from m_oPlotFont, which works because the header declares the font
// before the metrics; swapping those two members would measure a font not yet constructed.
CHXSGLXYPlot::CHXSGLXYPlot(QWidget* parent, const char* name)
    : QOpenGLWidget(parent), m_oPlotFont(plotFont()), m_oFontMetrics(m_oPlotFont)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    // The menu gets no parent widget, so the destructor has to delete it.
    m_pPopupMenu = new QMenu();
    // onDisplayPopupActivated recognises a choice by these texts, so a renamed entry must be
    // renamed there too.
    for (const char* text : {"Points", "Lines", "Points and Lines"}) {
        QAction* action = m_pPopupMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        m_pPopupMenu->addSeparator();
    }
    connect(m_pPopupMenu, SIGNAL(triggered(QAction*)), this, SLOT(onDisplayPopupActivated(QAction*)));
}

CHXSGLXYPlot::~CHXSGLXYPlot()
{
    clear();
    delete m_pPopupMenu;
}

void CHXSGLXYPlot::clear()
{
    qDeleteAll(m_oDataLineMap);
    m_oDataLineMap.clear();
    m_bReverseX = false;
    m_bReverseY = false;
    m_dXDisplayMin = 0.0;
    m_dXDisplayMax = 1.0;
    m_dYDisplayMin = 0.0;
    m_dYDisplayMax = 1.0;
    // With the table now empty, this sets the projection rectangle to the widget's pixel size, not
    // to the 0..1 display ranges restored above.
    calculateLayout();
}

// The table owns the record from here on. If the ranges come out empty, finishErrors deletes it
// with the other lines, so a caller must not use the pointer after false.
bool CHXSGLXYPlot::finishAddedLine(const QString& name, DATALINE_INFO* record)
{
    hxplot::storeLine(m_oDataLineMap, name, record);
    return finishErrors();
}

// Common last step for new lines and new error values. Ranges come first because the layout reads
// the display limits and exponents they produce. A failure drops the whole table, not just the
// line that was changed.
bool CHXSGLXYPlot::finishErrors()
{
    if (!determineRanges()) {
        clear();
        update();
        return false;
    }
    calculateLegendWidthAndHeight();
    calculateLayout();
    update();
    return true;
}

bool CHXSGLXYPlot::removeDataLine(const QString& name)
{
    hxplot::dropLine(m_oDataLineMap, name);
    return false;
}

bool CHXSGLXYPlot::removeXErrorData(const QString& name)
{
    hxplot::dropErrors(m_oDataLineMap, name, true);
    return false;
}

bool CHXSGLXYPlot::removeYErrorData(const QString& name)
{
    hxplot::dropErrors(m_oDataLineMap, name, false);
    return false;
}

bool CHXSGLXYPlot::setDisplaySettings(const QString& name, DISPLAY_SETTINGS settings)
{
    if (!hxplot::storeSettings(m_oDataLineMap, name, settings))
        return false;
    // The plot mode decides which menu entry is checked, so it follows the line set last; the
    // other lines keep their own modes.
    m_nPlotDisplayMode = settings.m_nDisplayMode;
    return true;
}

bool CHXSGLXYPlot::getDisplaySettings(const QString& name, DISPLAY_SETTINGS& settings) const
{
    return hxplot::readSettings(m_oDataLineMap, name, settings);
}

void CHXSGLXYPlot::setDefaultSettings()
{
    hxplot::applyDefaultSettings(m_oDataLineMap);
}

// The range records are worked on as copies, so a NoData outcome leaves the members as they were.
// Other outcomes are stored even when the result is false, and finishErrors then resets the
// display limits through clear.
bool CHXSGLXYPlot::determineRanges()
{
    if (!hxPlotPrecondition(!m_oDataLineMap.isEmpty(), "CHXSGLXYPlot::determineRanges",
                            "m_oDataLineMap.isEmpty() == false"))
        return false;
    std::vector<hxplot::LineValues> lines;
    for (const DATALINE_INFO* record : qAsConst(m_oDataLineMap)) {
        if (!record)
            continue;
        lines.push_back(hxplot::lineValuesOf(*record));
    }
    hxplot::DataExtent extent;
    tagHXSDisplayRange xRange = m_sXRange, yRange = m_sYRange;
    const hxplot::RangeOutcome outcome = hxplot::determineRanges(lines, false, 20, extent, xRange, yRange);
    if (outcome == hxplot::RangeOutcome::NoData)
        return false;
    m_sXRange = xRange;
    m_sYRange = yRange;
    m_dXDataMin = extent.xMin;
    m_dXDataMax = extent.xMax;
    m_dYDataMin = extent.yMin;
    m_dYDataMax = extent.yMax;
    m_dXDisplayMin = xRange.dMin;
    m_dXDisplayMax = xRange.dMax;
    m_dYDisplayMin = yRange.dMin;
    m_dYDisplayMax = yRange.dMax;
    return outcome == hxplot::RangeOutcome::Valid;
}

// Sizes the legend in pixels from the line names. With a widest name of 60, a font height of 12
// and three lines, it becomes 74 wide and 12 * 3 + 4 = 40 high.
void CHXSGLXYPlot::calculateLegendWidthAndHeight()
{
    int widest = 0;
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it)
        widest = std::max(widest, m_oFontMetrics.horizontalAdvance(it.key()));
    m_nLegendWidth = widest + 14;
    m_nLegendHeight = m_oFontMetrics.height() * m_oDataLineMap.size() + 4;
}

void CHXSGLXYPlot::setXAxisRangeStep(double step)
{
    // The comparison is false for NaN, and isfinite keeps out infinity, so the stored step stays a
    // positive finite number.
    if (step > 0.0 && std::isfinite(step))
        m_sXRange.dStep = step;
}

// Turns pixel margins into data units so that the display ranges exactly fill the area inside
// them. For a width of 590 with margins 50 and 40, pw is 500; a range of 0..10 then gives a left
// edge of -1 and a right edge of 10.8, which is 0.02 units per pixel both inside and outside the
// plot area.
void CHXSGLXYPlot::calculateLayout()
{
    if (m_oDataLineMap.isEmpty()) {
        m_dProjLeft = 0.0;
        m_dProjBottom = 0.0;
        m_dProjRight = m_nWidth;
        m_dProjTop = m_nHeight;
        return;
    }
    const int a = m_oFontMetrics.ascent();
    const int d = m_oFontMetrics.descent();
    const double ex = m_sXRange.dExponent;
    const double ey = m_sYRange.dExponent;
    // An exponent from -2 to 3 does not count, while 4 or -3 does. These flags matter in the
    // compact layout alone, where they widen the right or top margin.
    const bool xPower = ex < -2.0 || ex > 3.0;
    const bool yPower = ey < -2.0 || ey > 3.0;
    int left = 50, right = 40, bottom = 30, top = 0;
    if (m_bCompactLayout) {
        left = 35;
        right = xPower ? 40 : 15;
        bottom = m_strXAxisLabel.isEmpty() ? 20 : 30;
        top = m_bShowLegend || yPower ? 50 : (a - d) + 5;
    } else {
        top = m_bShowLegend ? 50 : 3 * (a - d) + 4;
    }
    const double pw = m_nWidth - left - right;
    const double ph = m_nHeight - top - bottom;
    const double x0 = m_dXDisplayMin, x1 = m_dXDisplayMax, y0 = m_dYDisplayMin, y1 = m_dYDisplayMax;
    // pw and ph are divisors below, so zero or negative room must leave here. In the normal layout
    // a widget 90 pixels wide or less does so, its margins taking 50 + 40.
    if (!(pw > 0.0) || !(ph > 0.0)) {
        // No room for a plot area: the display ranges fill the widget.
        m_dProjLeft = x0;
        m_dProjRight = x1;
        m_dProjBottom = y0;
        m_dProjTop = y1;
        return;
    }
    m_dProjLeft = x0 - (x1 - x0) * left / pw;
    m_dProjBottom = y0 - (y1 - y0) * bottom / ph;
    m_dProjRight = x1 + (x1 - x0) * right / pw;
    m_dProjTop = y1 + (y1 - y0) * top / ph;
}

void CHXSGLXYPlot::projectionRect(double& left, double& bottom, double& right, double& top) const
{
    left = m_dProjLeft;
    bottom = m_dProjBottom;
    right = m_dProjRight;
    top = m_dProjTop;
}

// wy counts upward from the bottom edge, so a mouse y has to be flipped first. With a rectangle of
// -1..10.8 over 590 pixels, wx = 50 gives x = 0. On a zero-sized widget x and y keep the caller's
// values.
void CHXSGLXYPlot::convertWindowToObjectCoords(int wx, int wy, double& x, double& y) const
{
    if (!hxPlotPrecondition(m_nWidth != 0, "CHXSGLXYPlot::convertWindowToObjectCoords", "nWndEndX != nWndStartX")
        || !hxPlotPrecondition(m_nHeight != 0, "CHXSGLXYPlot::convertWindowToObjectCoords", "nWndEndY != nWndStartY"))
        return;
    x = wx * (m_dProjRight - m_dProjLeft) / m_nWidth + m_dProjLeft;
    y = wy * (m_dProjTop - m_dProjBottom) / m_nHeight + m_dProjBottom;
}

void CHXSGLXYPlot::convertObjectToWindowCoords(double x, double y, int& wx, int& wy) const
{
    if (!hxPlotPrecondition(m_dProjRight != m_dProjLeft, "CHXSGLXYPlot::convertObjectToWindowCoords",
                            "dObjEndX != dObjStartX")
        || !hxPlotPrecondition(m_dProjTop != m_dProjBottom, "CHXSGLXYPlot::convertObjectToWindowCoords",
                               "dObjEndY != dObjStartY"))
        return;
    // Adding 0.5 before the cut to int rounds non-negative pixels to the nearest one.
    const double px = (x - m_dProjLeft) * m_nWidth / (m_dProjRight - m_dProjLeft) + 0.5;
    const double py = (y - m_dProjBottom) * m_nHeight / (m_dProjTop - m_dProjBottom) + 0.5;
    // Converting a double outside the int range is undefined, so the pixel is limited to one
    // million either way and NaN becomes 0.
    wx = int(std::max(-1.0e6, std::min(1.0e6, std::isnan(px) ? 0.0 : px)));
    wy = int(std::max(-1.0e6, std::min(1.0e6, std::isnan(py) ? 0.0 : py)));
}

// Scales a distance without adding an offset, so the sign of w carries over. Unlike the point
// conversion, a zero-sized widget yields 0 instead of leaving the output alone.
void CHXSGLXYPlot::convertWindowToObjectWidth(int w, double& dx) const
{
    dx = m_nWidth != 0 ? std::fabs(m_dProjRight - m_dProjLeft) / m_nWidth * w : 0.0;
}

void CHXSGLXYPlot::convertWindowToObjectHeight(int h, double& dy) const
{
    dy = m_nHeight != 0 ? std::fabs(m_dProjTop - m_dProjBottom) / m_nHeight * h : 0.0;
}

void CHXSGLXYPlot::convertWindowToObjectSize(int w, int h, double& dx, double& dy) const
{
    convertWindowToObjectWidth(w, dx);
    convertWindowToObjectHeight(h, dy);
}

void CHXSGLXYPlot::convertObjectToWindowWidth(double dx, int& w) const
{
    const double span = std::fabs(m_dProjRight - m_dProjLeft);
    // The fraction is cut off, not rounded: 2.5 pixels become 2.
    w = span > 0.0 ? int(std::max(-1.0e6, std::min(1.0e6, m_nWidth / span * dx))) : 0;
}

void CHXSGLXYPlot::convertObjectToWindowHeight(double dy, int& h) const
{
    const double span = std::fabs(m_dProjTop - m_dProjBottom);
    h = span > 0.0 ? int(std::max(-1.0e6, std::min(1.0e6, m_nHeight / span * dy))) : 0;
}

void CHXSGLXYPlot::convertObjectToWindowSize(double dx, double dy, int& w, int& h) const
{
    convertObjectToWindowWidth(dx, w);
    convertObjectToWindowHeight(dy, h);
}

// Divides without subtracting the left or bottom edge, so the results are not confined to 0..1.
// With a projection width of 11.8, x = 5 gives about 0.42 and x = -1 about -0.08.
void CHXSGLXYPlot::getNormalizedCoords(double x, double y, double& nx, double& ny) const
{
    const double w = std::fabs(m_dProjRight - m_dProjLeft);
    const double h = std::fabs(m_dProjTop - m_dProjBottom);
    nx = w > 0.0 ? x / w : 0.0;
    ny = h > 0.0 ? y / h : 0.0;
}

double CHXSGLXYPlot::pixelX() const
{
    return m_nWidth > 0 ? std::fabs(m_dProjRight - m_dProjLeft) / m_nWidth : 0.0;
}

double CHXSGLXYPlot::pixelY() const
{
    return m_nHeight > 0 ? std::fabs(m_dProjTop - m_dProjBottom) / m_nHeight : 0.0;
}

std::vector<float> CHXSGLXYPlot::nurbsKnots(int n)
{
    std::vector<float> knots;
    if (n < 1)
        return knots;
    knots.reserve(size_t(n) + 4);
    // From five points on, the end knots repeat four times around evenly spaced inner ones: n = 6
    // gives 0 0 0 0 1 2 3 3 3 3. Smaller counts have no inner knots: n = 3 gives 0 0 0 1 1 1 1.
    if (n >= 5) {
        knots.insert(knots.end(), 4, 0.f);
        for (int k = 1; k <= n - 4; ++k)
            knots.push_back(float(k));
        knots.insert(knots.end(), 4, float(n - 3));
    } else {
        knots.insert(knots.end(), size_t(n), 0.f);
        knots.insert(knots.end(), 4, 1.f);
    }
    return knots;
}

std::vector<std::vector<std::pair<double, double>>> CHXSGLXYPlot::lineStrips(const QString& name) const
{
    std::vector<std::vector<std::pair<double, double>>> strips;
    const DATALINE_INFO* line = m_oDataLineMap.value(name, nullptr);
    if (!line)
        return strips;
    const int mode = line->m_sDisplaySettings.m_nDisplayMode;
    // Taking the smallest of the recorded size and both array lengths keeps the loop inside the
    // arrays if they disagree.
    const std::size_t n = std::min<std::size_t>({line->m_nDataSize, line->m_pdPointXData.size(), line->m_pdPointYData.size()});
    const std::vector<double>& x = line->m_pdPointXData;
    const std::vector<double>& y = line->m_pdPointYData;
    // One strip is open from the start, so strips.back() is valid throughout the loop.
    strips.emplace_back();
    for (std::size_t i = 0; i < n; ++i) {
        // A value that is not finite breaks the strip; it is never drawn.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            // A new strip is opened only after one that holds points, so a run of non-finite
            // values leaves no empty strips between.
            if (!strips.back().empty())
                strips.emplace_back();
            continue;
        }
        // Unless all points are connected, a step back in x starts a new strip; equal x values
        // stay joined.
        if (!m_bConnectAllPoints && i > 0 && x[i] < x[i - 1] && !strips.back().empty())
            strips.emplace_back();
        strips.back().emplace_back(x[i], y[i]);
        // The staircase holds y until the next x: points (0, 1) and (1, 3) give (0, 1), (1, 1),
        // (1, 3). The corner is left out where the next point would not continue this strip.
        const bool stair = mode == 3 && i + 1 < n && std::isfinite(x[i + 1]) && std::isfinite(y[i + 1])
                           && (m_bConnectAllPoints || x[i + 1] >= x[i]);
        if (stair)
            strips.back().emplace_back(x[i + 1], y[i]);
    }
    // The last strip may still be empty, after trailing non-finite values or for a line without
    // points.
    if (strips.back().empty())
        strips.pop_back();
    return strips;
}

namespace {

// Both export functions go through here, so a saved file and a caller's stream get the same text.
// Error columns depend on the stored counts.
std::vector<hxplot::ExportLine> exportLinesOf(const QHash<QString, CHXSGLXYPlot::DATALINE_INFO*>& map)
{
    return hxplot::exportLinesOf(map, [](const CHXSGLXYPlot::DATALINE_INFO& record, bool& hasX, bool& hasY) {
        hasX = record.m_nXErrorCount > 0;
        hasY = record.m_nYErrorCount > 0;
    });
}

} // namespace

bool CHXSGLXYPlot::saveData(const char* path, bool append, char separator)
{
    const QByteArray text = hxplot::blockExportText(m_strTitle, exportLinesOf(m_oDataLineMap), separator);
    return hxplot::saveExport(QFile::decodeName(path ? path : ""), text, append);
}

bool CHXSGLXYPlot::writeDataToFile(FILE* file, char separator)
{
    if (!file)
        return false;
    return hxplot::writeAll(file, hxplot::blockExportText(m_strTitle, exportLinesOf(m_oDataLineMap), separator));
}

QImage CHXSGLXYPlot::getPrintImage()
{
    makeCurrent();
    update();
    // Renders the picture at once, whereas update above merely schedules a later repaint.
    return grabFramebuffer();
}

void CHXSGLXYPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    // The check mark is set at each opening because setDisplaySettings may have changed the mode
    // since. popup returns immediately; the choice arrives later through the triggered signal.
    hxplot::checkDisplayModeEntry(m_pPopupMenu, m_nPlotDisplayMode);
    m_pPopupMenu->popup(event->globalPos());
}

void CHXSGLXYPlot::mouseMoveEvent(QMouseEvent*)
{
    // The plot reads no hover position; only presses act on it.
}

void CHXSGLXYPlot::onDisplayPopupActivated(QAction* pAction)
{
    if (!pAction)
        return;
    const QString text = pAction->text();
    if (text.compare(QLatin1String("Points"), Qt::CaseInsensitive) == 0)
        m_nPlotDisplayMode = 0;
    else if (text.compare(QLatin1String("Lines"), Qt::CaseInsensitive) == 0)
        m_nPlotDisplayMode = 1;
    else if (text.compare(QLatin1String("Points and Lines"), Qt::CaseInsensitive) == 0)
        m_nPlotDisplayMode = 2;
    const QList<QAction*> actions = m_pPopupMenu->actions();
    // A click toggles a checkable action, so picking the current entry again would uncheck it.
    // Clearing every entry and then checking the chosen one leaves exactly one mark.
    for (QAction* action : actions)
        action->setChecked(false);
    pAction->setChecked(true);
    // The choice overrides the mode of every line in the table, including a staircase set through
    // setDisplaySettings.
    for (DATALINE_INFO* record : qAsConst(m_oDataLineMap))
        record->m_sDisplaySettings.m_nDisplayMode = m_nPlotDisplayMode;
    update();
}
