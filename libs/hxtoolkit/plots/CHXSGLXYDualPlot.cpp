// The OpenGL XY plot with grids: outlines from the grid lists, the three grid layers, the hit
// test, selection by click and the report of the grids under the pointer.

#include "hxtoolkit/plots/CHXSGLXYDualPlot.h"

#include "hxtoolkit/plots/PlotLines_p.h"

#include <QMouseEvent>
#include <QToolTip>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

/// Splits a grid-outline name into its kind and the rest; false for a name of neither kind.
bool splitGridName(const QString& name, bool& vertical, QString& rest)
{
    // "Vertical" is tested first, so a name holding both words counts as vertical. On success the
    // rest is the name without its suffix: "12.5 Vertical" gives "12.5". On false neither output
    // is touched.
    if (name.contains(QLatin1String("Vertical"))) {
        vertical = true;
        rest = QString(name).remove(QStringLiteral(" Vertical"));
        return true;
    }
    if (name.contains(QLatin1String("Horizontal"))) {
        vertical = false;
        rest = QString(name).remove(QStringLiteral(" Horizontal"));
        return true;
    }
    return false;
}

void setColourWithAlpha(const QColor& colour, double alpha)
{
    glColor4d(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0, std::min(1.0, std::max(0.0, alpha)));
}

} // namespace

CHXSGLXYDualPlot::CHXSGLXYDualPlot(QWidget* parent, const char* name) : CHXSGLXYPlot(parent, name)
{
}

CHXSGLXYDualPlot::~CHXSGLXYDualPlot()
{
    clear();
    clearGrid();
}

// The result is the outline's key in m_oGridLineMap, and gridForName and mousePressEvent parse it
// back to find the grid, so the suffixes must stay in step with splitGridName. A null label falls
// back to the position: 12.5 gives "12.5 Vertical". A label that is empty but not null is used as
// it is.
QString CHXSGLXYDualPlot::gridLineName(const GRIDLinesParams& grid, bool vertical)
{
    const QString base = grid.m_strLabel.isNull() ? QString::number(grid.m_dGridPosition, 'g', 6) : grid.m_strLabel;
    return base + (vertical ? QStringLiteral(" Vertical") : QStringLiteral(" Horizontal"));
}

// The map owns its records: they are deleted before the pointers are dropped, as clearing alone
// would leak them.
void CHXSGLXYDualPlot::clearGrid()
{
    qDeleteAll(m_oGridLineMap);
    m_oGridLineMap.clear();
}

// Selection flags live in the list entries, so a new list also replaces the user's selection with
// the flags it brings along.
void CHXSGLXYDualPlot::setVerticalLineList(const QList<GRIDLinesParams>& list)
{
    m_oVerticalList = list;
    regenerateGridLines();
}

void CHXSGLXYDualPlot::setHorizontalLineList(const QList<GRIDLinesParams>& list)
{
    m_oHorizontalList = list;
    regenerateGridLines();
}

// Both lists are in place before the single rebuild; calling the two separate setters would build
// the outlines twice.
void CHXSGLXYDualPlot::setGridLineList(const QList<GRIDLinesParams>& vertical, const QList<GRIDLinesParams>& horizontal)
{
    m_oVerticalList = vertical;
    m_oHorizontalList = horizontal;
    regenerateGridLines();
}

void CHXSGLXYDualPlot::displayVerticalLines(bool show)
{
    m_bShowVerticalLines = show;
    regenerateGridLines();
}

void CHXSGLXYDualPlot::displayHorizontalLines(bool show)
{
    m_bShowHorizontalLines = show;
    regenerateGridLines();
}

void CHXSGLXYDualPlot::displayGridLines(bool show)
{
    m_bShowVerticalLines = show;
    m_bShowHorizontalLines = show;
    regenerateGridLines();
}

// Starts from an empty map, so a grid that was renamed, hidden or taken off its list leaves no old
// outline behind.
void CHXSGLXYDualPlot::regenerateGridLines()
{
    clearGrid();
    generateGridLines(true);
}

// Outline ends are fixed coordinates taken from the display range at this moment; they do not
// follow a later range change by themselves. Without data lines no outline is made.
void CHXSGLXYDualPlot::generateGridLines(bool update)
{
    if (m_oDataLineMap.isEmpty())
        return;
    determineRanges();
    const double xMin = m_dXDisplayMin, xMax = m_dXDisplayMax, yMin = m_dYDisplayMin, yMax = m_dYDisplayMax;
    if (m_bShowVerticalLines) {
        for (const GRIDLinesParams& grid : qAsConst(m_oVerticalList)) {
            const double p = grid.m_dGridPosition, w = grid.m_dGridWidth;
            const QString name = gridLineName(grid, true);
            // A grid with a width becomes four corners in perimeter order, as GL_QUADS in
            // drawShading needs them: p = 10 and w = 4 give x = 8, 8, 12, 12. Zero width gives a
            // two-point line, which has no area to shade.
            if (w != 0.0) {
                const double x[] = {p - w / 2, p - w / 2, p + w / 2, p + w / 2};
                const double y[] = {yMax, yMin, yMin, yMax};
                addGridLine(name, x, y, 4);
            } else {
                const double x[] = {p, p};
                const double y[] = {yMax, yMin};
                addGridLine(name, x, y, 2);
            }
            setGridDisplaySettings(name, grid.m_sDisplaySettings);
        }
    }
    if (m_bShowHorizontalLines) {
        for (const GRIDLinesParams& grid : qAsConst(m_oHorizontalList)) {
            const double p = grid.m_dGridPosition, w = grid.m_dGridWidth;
            const QString name = gridLineName(grid, false);
            if (w != 0.0) {
                const double x[] = {xMax, xMin, xMin, xMax};
                const double y[] = {p - w / 2, p - w / 2, p + w / 2, p + w / 2};
                addGridLine(name, x, y, 4);
            } else {
                const double x[] = {xMax, xMin};
                const double y[] = {p, p};
                addGridLine(name, x, y, 2);
            }
            setGridDisplaySettings(name, grid.m_sDisplaySettings);
        }
    }
    // The parameter hides the widget's update(), hence the explicit this.
    if (update)
        this->update();
}

// The record passes to the map, whose entries clearGrid deletes: it must come from new, and the
// caller must not free it.
bool CHXSGLXYDualPlot::insertGridLine(const QString& name, DATALINE_INFO* record)
{
    hxplot::storeLine(m_oGridLineMap, name, record);
    return true;
}

bool CHXSGLXYDualPlot::setGridDisplaySettings(const QString& name, DISPLAY_SETTINGS settings)
{
    return hxplot::storeSettings(m_oGridLineMap, name, settings);
}

void CHXSGLXYDualPlot::removeGridLine(const QString& name)
{
    hxplot::dropLine(m_oGridLineMap, name);
}

// A rest that reads as a number is compared with the positions, any other with the labels,
// ignoring case; the first match wins. The pointer refers to an entry of the member list, so it
// must not be kept once that list is replaced.
const GRIDLinesParams* CHXSGLXYDualPlot::gridForName(const QString& name) const
{
    bool vertical = false;
    QString rest;
    if (!splitGridName(name, vertical, rest))
        return nullptr;
    const QList<GRIDLinesParams>& list = vertical ? m_oVerticalList : m_oHorizontalList;
    bool number = false;
    const double value = rest.toDouble(&number);
    for (const GRIDLinesParams& grid : list) {
        if (number ? grid.m_dGridPosition == value : grid.m_strLabel.compare(rest, Qt::CaseInsensitive) == 0)
            return &grid;
    }
    return nullptr;
}

// Orientation must agree before the rest is compared: "10 Vertical" does not match "10
// Horizontal". Numbers are compared by value, labels ignoring case.
bool CHXSGLXYDualPlot::nameMatchesEntry(const QString& name) const
{
    bool vertical = false;
    QString rest;
    if (!splitGridName(name, vertical, rest))
        return false;
    bool number = false;
    const double value = rest.toDouble(&number);
    for (const QString& entry : m_slGridsUnderPointer) {
        bool entryVertical = false;
        QString entryRest;
        if (!splitGridName(entry, entryVertical, entryRest) || entryVertical != vertical)
            continue;
        if (number) {
            bool entryNumber = false;
            const double entryValue = entryRest.toDouble(&entryNumber);
            if (entryNumber && entryValue == value)
                return true;
        } else if (entryRest.compare(rest, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Comparing just the first and last points relies on the corner order of generateGridLines: the
// first carries the lower edge across the grid's width and the last the upper. With a display
// range of 0 to 100 in x, a vertical grid from 95 to 105 passes, as 105 >= 0 and 95 <= 100; one
// from 101 to 105 fails.
bool CHXSGLXYDualPlot::isGridLineInView(const DATALINE_INFO& line) const
{
    const std::size_t n = std::min<std::size_t>({line.m_nDataSize, line.m_pdPointXData.size(), line.m_pdPointYData.size()});
    if (n == 0)
        return false;
    return line.m_pdPointXData[n - 1] >= m_dXDisplayMin && line.m_pdPointXData[0] <= m_dXDisplayMax
           && line.m_pdPointYData[n - 1] >= m_dYDisplayMin && line.m_pdPointYData[0] <= m_dYDisplayMax;
}

// Pulls a point outside the display range back to its border, so a grid partly in view is cut off
// there: with an x range ending at 100, a grid from 95 to 105 is drawn from 95 to 100.
void CHXSGLXYDualPlot::clampedVertex(double x, double y, double z) const
{
    vertex(std::max(m_dXDisplayMin, std::min(x, m_dXDisplayMax)), std::max(m_dYDisplayMin, std::min(y, m_dYDisplayMax)), z);
}

void CHXSGLXYDualPlot::drawGridLines()
{
    glLineWidth(1.f);
    for (const DATALINE_INFO* line : qAsConst(m_oGridLineMap)) {
        if (!isGridLineInView(*line))
            continue;
        // With all grids shaded the fill already carries the grid's own colour, so the outline
        // turns white to stand out from it.
        const QColor colour = m_bShadeAllGrids ? QColor(Qt::white) : line->m_sDisplaySettings.m_oLineColor;
        setColourWithAlpha(colour, m_fGridOpacity);
        // The dashed style belongs to the grid line that asks for it, not to the ones after it.
        if (line->m_sDisplaySettings.m_nDisplayMode == 5) {
            glLineStipple(1, 0xAAAA);
            glEnable(GL_LINE_STIPPLE);
        } else {
            glDisable(GL_LINE_STIPPLE);
        }
        glBegin(GL_LINE_LOOP);
        for (std::size_t i = 0; i < line->m_pdPointXData.size(); ++i)
            clampedVertex(line->m_pdPointXData[i], line->m_pdPointYData[i], -0.4);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(standardLineWidth());
}

// The layers keep separate depths: fill at -0.7, selected fill at -0.5, outlines at -0.4, pointer
// outline at -0.3, selected border at -0.25. Changing one value can change its rank among the
// others.
void CHXSGLXYDualPlot::drawShading()
{
    glLineWidth(1.f);
    for (auto it = m_oGridLineMap.cbegin(); it != m_oGridLineMap.cend(); ++it) {
        const DATALINE_INFO* line = it.value();
        if (!isGridLineInView(*line))
            continue;
        bool selected = false;
        // Selection is looked up on each draw, which is why a click needs just a repaint and no
        // rebuild. While selected shading is off, a selected grid is treated like the rest.
        if (m_bShadeSelectedGrids) {
            const GRIDLinesParams* grid = gridForName(it.key());
            selected = grid && grid->m_bSelected;
        }
        const QColor colour = line->m_sDisplaySettings.m_oLineColor;
        const bool quad = line->m_pdPointXData.size() == 4;
        if (m_bShadeAllGrids && !selected) {
            if (quad) {
                setColourWithAlpha(colour, m_fShadedAreaOpacity);
                glBegin(GL_QUADS);
                for (std::size_t i = 0; i < 4; ++i)
                    clampedVertex(line->m_pdPointXData[i], line->m_pdPointYData[i], -0.7);
                glEnd();
            }
        } else if (selected) {
            if (quad) {
                setColourWithAlpha(colour, m_fShadedAreaOpacity * 2.2);
                glBegin(GL_QUADS);
                for (std::size_t i = 0; i < 4; ++i)
                    clampedVertex(line->m_pdPointXData[i], line->m_pdPointYData[i], -0.5);
                glEnd();
            }
            glLineStipple(1, 0xDB6D);
            glEnable(GL_LINE_STIPPLE);
            setColourWithAlpha(QColor(Qt::darkBlue), 1.0);
            glBegin(GL_LINE_LOOP);
            for (std::size_t i = 0; i < line->m_pdPointXData.size(); ++i)
                clampedVertex(line->m_pdPointXData[i], line->m_pdPointYData[i], -0.25);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
        }
    }
}

void CHXSGLXYDualPlot::drawPointerOutline()
{
    // drawShading leaves the line width at 1, so it is set again here.
    glLineWidth(standardLineWidth());
    for (auto it = m_oGridLineMap.cbegin(); it != m_oGridLineMap.cend(); ++it) {
        const DATALINE_INFO* line = it.value();
        if (!isGridLineInView(*line) || !nameMatchesEntry(it.key()))
            continue;
        glLineStipple(1, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
        setColourWithAlpha(QColor(Qt::darkBlue), 1.0);
        glBegin(GL_LINE_LOOP);
        for (std::size_t i = 0; i < line->m_pdPointXData.size(); ++i)
            clampedVertex(line->m_pdPointXData[i], line->m_pdPointYData[i], -0.3);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
}

// Needs a current OpenGL context. The pointer outline depends on selected shading as well as on a
// grid under the pointer, so shading all grids does not bring it up.
void CHXSGLXYDualPlot::drawGridLayers()
{
    if (m_oDataLineMap.isEmpty() || m_oGridLineMap.isEmpty())
        return;
    drawGridLines();
    if (m_bShadeAllGrids || m_bShadeSelectedGrids)
        drawShading();
    if (m_bShadeSelectedGrids && !m_slGridsUnderPointer.isEmpty())
        drawPointerOutline();
}

// Unlike paintGL, this neither makes the context current nor redraws the plot beneath: the caller
// must have the context current, and the layers go on top of what is already drawn.
void CHXSGLXYDualPlot::refreshGridView()
{
    drawGridLayers();
    glFlush();
}

void CHXSGLXYDualPlot::paintGL()
{
    makeCurrent();
    CHXSGLXYPlot::paintGL();
    drawGridLayers();
    glFlush();
}

QStringList CHXSGLXYDualPlot::gridIndexAtPosition(int x, int y) const
{
    QStringList names;
    double dx = 0.0, dy = 0.0;
    if (m_nWidth == 0 || m_nHeight == 0)
        return names;
    // Mouse positions count y from the top edge, the conversion from the bottom edge.
    convertWindowToObjectCoords(x, m_nHeight - y, dx, dy);
    if (dx < m_dXDisplayMin || dx > m_dXDisplayMax || dy < m_dYDisplayMin || dy > m_dYDisplayMax)
        return names;
    for (const GRIDLinesParams& grid : m_oVerticalList) {
        const double p = grid.m_dGridPosition, w = grid.m_dGridWidth;
        // Both edges are excluded: p = 10 and w = 4 match 8 < dx < 12, so a point exactly on the
        // border between two touching grids belongs to neither. Overlapping grids are all
        // reported, in list order.
        if (p - w / 2 < dx && dx < p + w / 2)
            names.append(gridLineName(grid, true));
    }
    return names;
}

void CHXSGLXYDualPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        update();
        return;
    }
    if (!m_bUserSelectionEnabled)
        return;
    // Stored even when grids are not selectable, because drawPointerOutline reads it on the next
    // repaint.
    m_slGridsUnderPointer = gridIndexAtPosition(event->pos().x(), event->pos().y());
    if (m_bGridUserSelectable) {
        bool toggled = false;
        for (const QString& name : qAsConst(m_slGridsUnderPointer)) {
            bool vertical = false;
            QString rest;
            if (!splitGridName(name, vertical, rest))
                continue;
            // A reference, so that the toggles below change the member list itself and not a copy.
            QList<GRIDLinesParams>& list = vertical ? m_oVerticalList : m_oHorizontalList;
            bool number = false;
            const double value = rest.toDouble(&number);
            for (GRIDLinesParams& grid : list) {
                const bool byPosition = grid.m_dGridPosition == (number ? value : 0.0);
                const bool byLabel = !number && grid.m_strLabel.compare(rest, Qt::CaseInsensitive) == 0;
                if (byPosition || byLabel) {
                    grid.m_bSelected = !grid.m_bSelected;
                    toggled = true;
                }
            }
        }
        // Sent once per click, however many overlapping grids were toggled, and after the loops,
        // so a receiver that replaces the grid lists cannot disturb them.
        if (toggled)
            emit shootGridSelectionChange();
    }
    update();
}

void CHXSGLXYDualPlot::mouseMoveEvent(QMouseEvent* event)
{
    // Cleared first, so a fast move leaves no pointer outline behind. Qt sends moves without a
    // pressed button only while mouse tracking is on.
    m_slGridsUnderPointer.clear();
    const QPoint pos = event->pos();
    const QPoint delta = pos - m_oLastPointerPos;
    // Grids are reported for slow movement only, at most 5 pixels on each axis since the last move
    // event: from (100, 100), a move to (104, 97) counts and one to (106, 100) does not.
    if (std::abs(delta.x()) <= 5 && std::abs(delta.y()) <= 5) {
        m_slGridsUnderPointer = gridIndexAtPosition(pos.x(), pos.y());
        if (m_slGridsUnderPointer.isEmpty()) {
            // Clearing the text stops the tip from coming up again, while hideText takes down one
            // already on screen. The empty signal tells receivers that no grid is under the
            // pointer.
            setToolTip(QString());
            QToolTip::hideText();
            emit signalSelectedGrid(QString());
        } else {
            QStringList labels;
            for (const QString& name : qAsConst(m_slGridsUnderPointer))
                labels.append(QString(name).remove(QStringLiteral(" Vertical")));
            const QString text = labels.join(QLatin1Char(','));
            setToolTip(text);
            emit signalSelectedGrid(text);
        }
        m_oLastPointerPos = pos;
        update();
    } else {
        setToolTip(QString());
        QToolTip::hideText();
        update();
        // Updated on fast moves too, so the distance is measured between successive events;
        // otherwise one long jump would block reporting until the pointer came back near the old
        // position.
        m_oLastPointerPos = pos;
        emit signalSelectedGrid(QString());
    }
}
