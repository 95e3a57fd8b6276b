// The painted XY plot: overlays, pop-up menu, mouse placement, tool tips, print image and export.

#include "hxtoolkit/plots/CHXSXYPlot.h"

#include "hxtoolkit/plots/PlotLines_p.h"
#include "hxtoolkit/plots/PlotRules.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Converts a computed coordinate to an int the painter can take. A double outside the int range
// has no defined conversion, so the value is first limited to plus or minus one million, far
// outside the widget but still drawable. NaN would pass through that limit unpredictably, so it
// becomes 0 first; 0/0 arises in the grid code when an axis has no range.
int toPixel(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::max(-1.0e6, std::min(1.0e6, value)));
}

/// The x extreme (\a pick of two values) of the last line in table order that has points; each
/// line restarts the value at its first x. 0 without such a line. The area value asks only while
/// the plot holds one line.
template <class Map, class Pick>
double lastLineXExtreme(const Map& lines, Pick pick)
{
    double result = 0.0;
    for (const auto* line : lines) {
        const int n = std::min(line->m_nDataSize, int(line->m_pdPointXData.size()));
        if (n < 1)
            continue;
        result = line->m_pdPointXData[0];
        for (int i = 1; i < n; ++i)
            result = pick(result, line->m_pdPointXData[i]);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pop-up menu

void CHXSXYPlot::onDisplayPopupActivated(QAction* pAction)
{
    if (!pAction)
        return;
    // The entry is recognised by its lower-cased label, so renaming or translating a menu entry
    // breaks the match. A label that matches none of the three leaves the mode as it was, yet the
    // entry is still ticked and the current mode is still copied to the lines.
    const QString text = pAction->text().toLower();
    if (text == QLatin1String("points"))
        m_nDisplayMode = 0;
    else if (text == QLatin1String("lines"))
        m_nDisplayMode = 1;
    else if (text == QLatin1String("points and lines"))
        m_nDisplayMode = 2;
    // Clears the tick on the other checkable entries before setting this one, which makes the
    // modes look mutually exclusive.
    const QList<QAction*> actions = m_pPopupMenu->actions();
    for (QAction* action : actions) {
        if (action->isCheckable())
            action->setChecked(false);
    }
    pAction->setChecked(true);
    // The choice overwrites the display mode stored in every line's own settings, so modes set for
    // single lines before this are lost.
    for (DATALINE_INFO* record : qAsConst(m_oDataLineMap))
        record->m_sDisplaySettings.m_nDisplayMode = m_nDisplayMode;
    update();
}

void CHXSXYPlot::onGridTypeSubMenuTriggered(QAction* pAction)
{
    if (!pAction)
        return;
    // Labels are matched in lower case as in the display menu. The resulting code works as two
    // switches in drawGridLines: 1 and 3 draw the vertical lines, 2 and 3 the horizontal ones, 0
    // leaves early.
    const QString text = pAction->text().toLower();
    if (text == QLatin1String("none"))
        m_nGridType = 0;
    else if (text == QLatin1String("vertical"))
        m_nGridType = 1;
    else if (text == QLatin1String("horizontal"))
        m_nGridType = 2;
    else if (text == QLatin1String("both"))
        m_nGridType = 3;
    const QList<QAction*> actions = m_pGridMenu->actions();
    for (QAction* action : actions)
        action->setChecked(false);
    pAction->setChecked(true);
    update();
}

// ---------------------------------------------------------------------------------------------
// Overlays

void CHXSXYPlot::setShadedRectangleParams(int from, int to, const QColor& color)
{
    m_nShadedFrom = from;
    m_nShadedTo = to;
    m_oShadedRectColor = color;
}

// Stores the position as a fraction of the current axis range, not as a data value. With a range
// of 10 to 30, x = 15 is kept as 0.25. The drawing and text code show the line only for fractions
// from 0 to 1, so -1 serves as the hidden state.
void CHXSXYPlot::setReferenceLinePosX(double x)
{
    const double span = m_dXMax - m_dXMin;
    // Before the first line the span is 0: the position cannot be placed and the line stays hidden.
    m_dRefLineXPos = span != 0.0 && std::isfinite(x) ? std::fabs((x - m_dXMin) / span) : -1.0;
}

// Same fraction scheme as for x, taken over the y range; a zero range or a non-finite y hides the
// line. Because only the fraction is kept, a later change of range leaves the line at its place on
// screen and changes the value it reads.
void CHXSXYPlot::setReferenceLinePosY(double y)
{
    const double span = m_dYMax - m_dYMin;
    m_dRefLineYPos = span != 0.0 && std::isfinite(y) ? std::fabs((y - m_dYMin) / span) : -1.0;
}

void CHXSXYPlot::addMarkerX(const QString& name, double position, const QColor& color)
{
    // The key is lower-cased, so names differing only in case address the same marker; the marker
    // itself receives the name as it was passed. removeMarkerX has to lower-case in the same way
    // to find it.
    m_oXMarkers.insert(name.toLower(), sPlotMarker(name, position, color));
}

void CHXSXYPlot::removeMarkerX(const QString& name)
{
    m_oXMarkers.remove(name.toLower());
}

void CHXSXYPlot::addMarkerY(const QString& name, double position, const QColor& color)
{
    m_oYMarkers.insert(name.toLower(), sPlotMarker(name, position, color));
}

void CHXSXYPlot::removeMarkerY(const QString& name)
{
    m_oYMarkers.remove(name.toLower());
}

void CHXSXYPlot::drawGridLines(QPainter& painter)
{
    if (m_nGridType == 0)
        return;
    painter.setPen(QColor(Qt::lightGray));
    // The plot area is the widget less a 35-pixel margin on each side, hence the W - 70 and H - 70
    // spans used throughout this class.
    const int W = m_nWidth, H = m_nHeight;
    if (m_nGridType == 1 || m_nGridType == 3) {
        for (double v : xTickLabelValues()) {
            // Scales the label value into the plot area. With W = 470 and a range of 0 to 10, v =
            // 5 gives 35 + 5 * 400 / 10 = 235.
            const int x = 35 + toPixel((v - m_dXMin) * (W - 70) / (m_dXMax - m_dXMin));
            painter.drawLine(x, H - 35, x, 35);
        }
    }
    if (m_nGridType == 2 || m_nGridType == 3) {
        for (double v : yTickLabelValues()) {
            // Window y grows downwards, so the offset is subtracted from the bottom edge. With H =
            // 370 and a range of 0 to 10, v = 2.5 gives 335 - 75 = 260.
            const int y = toPixel(H - 35 - (v - m_dYMin) * (H - 70) / (m_dYMax - m_dYMin));
            painter.drawLine(35, y, W - 35, y);
        }
    }
}

void CHXSXYPlot::drawShadedRectangle(QPainter& painter)
{
    // Besides the visibility flag, the band needs an x maximum above 0 and an upper bound of at
    // least 1; otherwise nothing is filled.
    if (!m_bShadedRectVisible || !(m_dXMax > 0.0) || m_nShadedTo < 1)
        return;
    const int W = m_nWidth, H = m_nHeight;
    // Pixels per x unit. With W = 470 and a range of 0 to 100 this is 4, so a band from 10 to 20
    // runs from pixel 75 to pixel 115.
    const double s = (W - 70) / (m_dXMax - m_dXMin);
    const int left = toPixel((m_nShadedFrom - m_dXMin) * s + 35);
    const int right = toPixel((m_nShadedTo - m_dXMin) * s + 35);
    const int edge = std::max(left, 35);
    const int end = right <= W - 70 ? right : W - 35;
    const int width = std::abs(end - left);
    painter.fillRect(QRect(edge, 35, width, H - 70), QBrush(m_oShadedRectColor, Qt::SolidPattern));
}

// Turns the stored fractions back into data values and joins them as "label: value" with two
// decimals. A hidden line contributes nothing, so the text is empty when both are hidden.
QString CHXSXYPlot::getPlotValueString() const
{
    QString text;
    if (m_dRefLineXPos >= 0.0 && m_dRefLineXPos <= 1.0) {
        const double x = m_dXMin + std::fabs(m_dXMax - m_dXMin) * m_dRefLineXPos;
        text = QString("%1: %2").arg(m_strXAxisLabel).arg(x, 0, 'f', 2);
    }
    if (m_dRefLineYPos >= 0.0 && m_dRefLineYPos <= 1.0) {
        const double y = m_dYMin + std::fabs(m_dYMax - m_dYMin) * m_dRefLineYPos;
        // The gap is a separator and is added only when the x part is present.
        if (!text.isEmpty())
            text += QStringLiteral("   ");
        text += QString("%1: %2").arg(m_strYAxisLabel).arg(y, 0, 'f', 2);
    }
    return text;
}

void CHXSXYPlot::drawReferenceLines(QPainter& painter)
{
    const int W = m_nWidth, H = m_nHeight;
    const bool showX = m_dRefLineXPos >= 0.0 && m_dRefLineXPos <= 1.0;
    const bool showY = m_dRefLineYPos >= 0.0 && m_dRefLineYPos <= 1.0;
    painter.setPen(m_oRefColor);
    if (showX) {
        int px = 0, py = 0;
        // The fraction is first expanded to a data value and then converted to pixels; only px
        // matters here, the y minimum merely completes the point.
        convertObjectToWindowCoords(m_dXMin + std::fabs(m_dXMax - m_dXMin) * m_dRefLineXPos, m_dYMin, px, py);
        painter.drawLine(px, 35, px, H - 35);
    }
    if (showY) {
        int px = 0, py = 0;
        convertObjectToWindowCoords(m_dXMin, m_dYMin + std::fabs(m_dYMax - m_dYMin) * m_dRefLineYPos, px, py);
        painter.drawLine(35, py, W - 35, py);
    }
    if (showX || showY) {
        const QString text = getPlotValueString();
        // The width is measured with the label font's metrics, so the same font must be set on the
        // painter before drawing or the text would not fit its rectangle. The rectangle ends 50
        // pixels from the right edge and starts 20 pixels above the bottom, inside the margin.
        const int tw = m_oLabelFontMetrics.horizontalAdvance(text);
        painter.setFont(m_oLabelFont);
        painter.setPen(m_oValueTextColor);
        painter.drawText(QRect(W - tw - 50, H - 20, tw, m_oLabelFontMetrics.height()), Qt::AlignCenter, text);
    }
}

void CHXSXYPlot::drawMarkers(QPainter& painter)
{
    const int W = m_nWidth, H = m_nHeight;
    // Pen and brush change for each marker; save and restore keep those changes from reaching
    // whatever is painted next.
    painter.save();
    for (const sPlotMarker& marker : qAsConst(m_oXMarkers)) {
        int d = 0, e = 0;
        convertObjectToWindowCoords(marker.m_dPosition, m_dYMin, d, e);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(marker.m_oColor, Qt::SolidPattern));
        // A triangle in the margin below the plot area, its tip touching the x axis at the
        // marker's position.
        painter.drawPolygon(QPolygon({QPoint(d, e), QPoint(d - 8, e + 8), QPoint(d + 8, e + 8)}));
        painter.setPen(marker.m_oColor);
        painter.drawLine(d, 35, d, H - 35);
    }
    for (const sPlotMarker& marker : qAsConst(m_oYMarkers)) {
        int e = 0, f = 0;
        convertObjectToWindowCoords(m_dXMin, marker.m_dPosition, e, f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(marker.m_oColor, Qt::SolidPattern));
        // The matching triangle in the left margin, with its tip on the y axis at x = 35.
        painter.drawPolygon(QPolygon({QPoint(35, f), QPoint(27, f - 8), QPoint(27, f + 8)}));
        painter.setPen(m_oRefColor);
        painter.drawLine(35, f, W - 35, f);
    }
    painter.restore();
}

void CHXSXYPlot::calculateVexaPlotArea()
{
    m_strVexaAreaText = QStringLiteral("Total Area: ");
    // The value is defined for a single line only. With none or several, the text keeps just its
    // prefix, without number or unit.
    if (m_oDataLineMap.size() != 1)
        return;
    const DATALINE_INFO* line = *m_oDataLineMap.cbegin();
    const int n = std::min({line->m_nDataSize, int(line->m_pdPointXData.size()), int(line->m_pdPointYData.size())});
    double area = 0.0;
    const double degree = 0.01745329252;
    if (n >= 2) {
        // Even spacing lets one step width serve all points, so that branch finishes in the first
        // pass of the loop. getSumOfYAxisValues adds up all lines, which equals this line's sum
        // only because of the size check above.
        const bool even = isXAXisEvenlySpaced();
        const double width = (getMaxXValue() - getMinXValue()) * degree;
        for (int q = 0; q <= n - 2; ++q) {
            const double dTheta = (line->m_pdPointXData[q + 1] - line->m_pdPointXData[q]) * degree;
            if (even) {
                area = dTheta * getSumOfYAxisValues();
                break;
            }
            area += dTheta * (line->m_pdPointYData[q] + line->m_pdPointYData[q + 1]) * 0.5 / width;
        }
    }
    m_strVexaAreaText += QString::number(area, 'g', 6) + QLatin1Char(' ') + m_strVexaUnit;
}

// Paints the text cached by calculateVexaPlotArea and computes nothing itself, so the area must be
// recalculated after the data changes. Before the first calculation the text is empty and nothing
// appears.
void CHXSXYPlot::drawPlotAreaValue(QPainter& painter)
{
    if (m_strVexaAreaText.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setPointSize(11);
    font.setWeight(75);
    // The metrics come from the enlarged font, not the application font, because the centring
    // below depends on the real text width.
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    painter.drawText((m_nWidth - metrics.horizontalAdvance(m_strVexaAreaText)) / 2, m_nHeight - 37, m_strVexaAreaText);
}

// ---------------------------------------------------------------------------------------------
// Reading

QString CHXSXYPlot::getToolTipOnPlotPoint(double dx, double dy) const
{
    const double tx = getXTolerance();
    const double ty = getYTolerance();
    for (const DATALINE_INFO* line : m_oDataLineMap) {
        if (line->m_slPointTitles.isEmpty())
            continue;
        const int n = std::min({line->m_nDataSize, int(line->m_pdPointXData.size()), int(line->m_pdPointYData.size())});
        for (int i = 0; i < n; ++i) {
            const double x = line->m_pdPointXData[i];
            const double y = line->m_pdPointYData[i];
            if (x - tx <= dx && dx <= x + tx && y - ty <= dy && dy <= y + ty) {
                // value() yields an empty string for an index past the end, so lists of angles or
                // notes shorter than the points are allowed.
                return line->m_slPointTitles.value(i) + QStringLiteral("\nQRT-2 Angle: ")
                       + line->m_slPointAngles.value(i) + QLatin1Char('\n') + m_strVexaUnit + QStringLiteral(": ")
                       + QString::number(y, 'g', 6) + QLatin1Char('\n') + line->m_slPointNotes.value(i);
            }
        }
    }
    return QString();
}

double CHXSXYPlot::getMaxXValue() const
{
    return lastLineXExtreme(m_oDataLineMap, [](double a, double b) { return std::max(a, b); });
}

double CHXSXYPlot::getMinXValue() const
{
    return lastLineXExtreme(m_oDataLineMap, [](double a, double b) { return std::min(a, b); });
}

// Compares each step with the line's first step exactly, without tolerance: 0, 2, 4 is even, while
// 0.1, 0.2, 0.3 is not, because the binary differences vary slightly. Lines with fewer than two
// points cannot fail the test, so an empty plot counts as even.
bool CHXSXYPlot::isXAXisEvenlySpaced() const
{
    for (const DATALINE_INFO* line : m_oDataLineMap) {
        const int n = std::min(line->m_nDataSize, int(line->m_pdPointXData.size()));
        if (n < 2)
            continue;
        const double first = line->m_pdPointXData[1] - line->m_pdPointXData[0];
        for (int i = 0; i + 1 < n; ++i) {
            if (line->m_pdPointXData[i + 1] - line->m_pdPointXData[i] != first)
                return false;
        }
    }
    return true;
}

double CHXSXYPlot::getSumOfYAxisValues() const
{
    double sum = 0.0;
    for (const DATALINE_INFO* line : m_oDataLineMap) {
        const int n = std::min(line->m_nDataSize, int(line->m_pdPointYData.size()));
        for (int i = 0; i < n; ++i)
            sum += line->m_pdPointYData[i];
    }
    return sum;
}

QImage CHXSXYPlot::getPrintImage()
{
    QPixmap pixmap(size());
    // The pixmap starts with undefined content, so the window background has to be drawn along
    // with the child widgets.
    render(&pixmap, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap.toImage();
}

// Builds the whole export in memory and hands it over in one call, whose result is returned. Each
// line becomes a block: its name, a column heading, one row per point and an empty row as
// separator.
bool CHXSXYPlot::saveData(const char* path)
{
    QByteArray out;
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it) {
        const DATALINE_INFO* line = it.value();
        if (!line)
            continue;
        out += it.key().toLatin1() + ", \n";
        out += "X Values, Y Values, ";
        // Error columns are announced only when the line has error data; the rows below test the
        // error counts separately, since those may be smaller than the number of points.
        if (!line->m_pdXErrorData.isEmpty())
            out += "X Errors, ";
        if (!line->m_pdYErrorData.isEmpty())
            out += "Y Errors, ";
        out += '\n';
        // Limits the row count to the shortest of the declared size and the two arrays, so no
        // index runs past either one.
        const int n = std::min({line->m_nDataSize, int(line->m_pdPointXData.size()), int(line->m_pdPointYData.size())});
        const int nx = std::min(line->m_nXErrorCount, int(line->m_pdXErrorData.size()));
        const int ny = std::min(line->m_nYErrorCount, int(line->m_pdYErrorData.size()));
        for (int i = 0; i < n; ++i) {
            out += hxplot::numberText(line->m_pdPointXData[i]) + ", " + hxplot::numberText(line->m_pdPointYData[i]) + ", ";
            if (i < nx)
                out += hxplot::numberText(line->m_pdXErrorData[i]) + ", ";
            if (i < ny)
                out += hxplot::numberText(line->m_pdYErrorData[i]) + ", ";
            out += '\n';
        }
        out += '\n';
    }
    // decodeName reads the bytes in the platform's file name encoding; a null path is passed on as
    // an empty name.
    return hxplot::saveExport(QFile::decodeName(path ? path : ""), out, false);
}

// ---------------------------------------------------------------------------------------------
// Events and slots

void CHXSXYPlot::valueOnPlotXAxisChanged(double)
{
    emit actualPlotXValueChanged(m_dXMin + std::fabs(m_dXMax - m_dXMin) * m_dRefLineXPos);
}

void CHXSXYPlot::valueOnPlotYAxisChanged(double)
{
    emit actualPlotYValueChanged(m_dYMin + std::fabs(m_dYMax - m_dYMin) * m_dRefLineYPos);
}

bool CHXSXYPlot::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The helper's result is added to the axis minimum, giving a data position that can be
    // compared with the points.
    const double x = m_dXMin + getToolTipPointX(help->pos().x());
    const double y = m_dYMin + getToolTipPointY(help->pos().y());
    // Qt hides the tool tip when given an empty text, so moving to a spot without a point removes
    // the old tip.
    QToolTip::showText(help->globalPos(), getToolTipOnPlotPoint(x, y), this);
    return true;
}

QPoint CHXSXYPlot::clampedPlotPosition(const QPointF& position) const
{
    // Adding 0.5 and taking the floor rounds to the nearest pixel the same way for negative
    // positions, which occur when a drag leaves the widget.
    const int x = int(std::floor(position.x() + 0.5));
    const int y = int(std::floor(position.y() + 0.5));
    // Keeps the point inside the plot area: with a width of 470, x = 500 becomes 435. The lower
    // limit is applied last, so 35 wins in a widget narrower than 70 pixels.
    return QPoint(std::max(35, std::min(x, m_nWidth - 35)), std::max(35, std::min(y, m_nHeight - 35)));
}

void CHXSXYPlot::placeReferenceLines(const QPoint& position)
{
    double nx = 0.0, ny = 0.0;
    convertWindowToNormalizedCoords(position.x(), position.y(), nx, ny);
    // Listeners receive the position relative to the data range, which may differ from the axis
    // range on screen. With an axis of 0 to 10 and data from 2 to 6, nx = 0.5 means x = 5 and
    // emits (5 - 2) / 4 = 0.75. Values below 0 or above 1 occur where the axis extends past the
    // data; an empty data range gives 0.
    auto normalisedToData = [](double value, double min, double max) {
        const double span = std::fabs(max - min);
        return span > 0.0 ? (value - min) / span : 0.0;
    };
    // A line moves when its axis is enabled for the mouse or when it is already visible; a hidden
    // line on a disabled axis stays hidden and emits nothing.
    if (m_bRefLineXEnabled || (m_dRefLineXPos >= 0.0 && m_dRefLineXPos <= 1.0)) {
        m_dRefLineXPos = nx;
        const double x = m_dXMin + std::fabs(m_dXMax - m_dXMin) * nx;
        emit normalizedPosXChanged(normalisedToData(x, m_dXDataMin, m_dXDataMax));
    }
    if (m_bRefLineYEnabled || (m_dRefLineYPos >= 0.0 && m_dRefLineYPos <= 1.0)) {
        m_dRefLineYPos = ny;
        const double y = m_dYMin + std::fabs(m_dYMax - m_dYMin) * ny;
        emit normalizedPosYChanged(normalisedToData(y, m_dYDataMin, m_dYDataMax));
    }
}

void CHXSXYPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Brings the tick in line with the current mode just before showing the menu, as the mode
        // need not have been chosen there.
        hxplot::checkDisplayModeEntry(m_pPopupMenu, m_nDisplayMode);
        m_pPopupMenu->popup(event->globalPos());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        placeReferenceLines(clampedPlotPosition(event->localPos()));
        m_bButtonHeld = true;
        // Paints at once instead of queueing an update, so the line follows the mouse directly.
        repaint();
    }
}

void CHXSXYPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (QToolTip::isVisible())
        QToolTip::hideText();
    // Move events can also arrive without a pressed button when mouse tracking is on; the flag
    // limits dragging to the time after a left press.
    if (m_bButtonHeld) {
        placeReferenceLines(clampedPlotPosition(event->localPos()));
        repaint();
    }
}

void CHXSXYPlot::mouseReleaseEvent(QMouseEvent*)
{
    m_bButtonHeld = false;
}
