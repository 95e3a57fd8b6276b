// The OpenGL XY plot: one paint (title, axes, curves, error bars, legend) and text over GL.

#include "hxtoolkit/plots/CHXSGLXYPlot.h"

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/gl/GlText.h"
#include "hxtoolkit/plots/PlotRules.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QApplication>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

bool powerOfTen(double exponent)
{
    return exponent < -2.0 || exponent > 3.0;
}

bool wholeNumbers(double start, double spacing)
{
    return std::fmod(std::fabs(start), 1.0) <= 1e-100 && std::fmod(std::fabs(spacing), 1.0) <= 1e-100;
}

int truncated(double v)
{
    return std::isfinite(v) ? int(std::max(-1.0e6, std::min(1.0e6, v))) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GL state

void CHXSGLXYPlot::initializeGL()
{
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXSGLXYPlot::resizeGL(int w, int h)
{
    m_nWidth = w;
    m_nHeight = h;
    calculateLayout();
    if (h >= 1 && std::trunc(std::fabs(m_dProjTop - m_dProjBottom)) >= 1.0)
        update();
}

void CHXSGLXYPlot::createGlViewport(int x, int y, int width, int height)
{
    hxgl::setRecordedViewport(x, y, width, height);
}

void CHXSGLXYPlot::createGlOrtho(float left, float right, float bottom, float top)
{
    hxgl::setRecordedOrtho(left, right, bottom, top);
}

void CHXSGLXYPlot::createOrthosettings()
{
    createGlViewport(0, 0, m_nWidth, m_nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double sx = std::fabs(m_dProjRight - m_dProjLeft) > 0.0 ? std::fabs(m_dProjRight - m_dProjLeft) : 1.0;
    const double sy = std::fabs(m_dProjTop - m_dProjBottom) > 0.0 ? std::fabs(m_dProjTop - m_dProjBottom) : 1.0;
    float l = float(m_dProjLeft / sx), r = float(m_dProjRight / sx);
    float b = float(m_dProjBottom / sy), t = float(m_dProjTop / sy);
    if (m_bReverseX)
        std::swap(l, r);
    if (m_bReverseY)
        std::swap(b, t);
    createGlOrtho(l, r, b, t);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CHXSGLXYPlot::vertex(double x, double y, double z) const
{
    double nx = 0.0, ny = 0.0;
    getNormalizedCoords(x, y, nx, ny);
    glVertex3d(nx, ny, z);
}

void CHXSGLXYPlot::setColour(const QColor& colour)
{
    glColor4d(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0, colour.alpha() / 255.0);
}

bool CHXSGLXYPlot::project(double x, double y, double z, const double* modelview, const double* projection,
                           const int* viewport, double* winX, double* winY, double* winZ) const
{
    return hxgl::project(x, y, z, modelview, projection, viewport, winX, winY, winZ);
}

void CHXSGLXYPlot::transformPoint(double* out, const double* matrix, const double* in) const
{
    hxgl::transformPoint(out, matrix, in);
}

// ---------------------------------------------------------------------------------------------
// Text

void CHXSGLXYPlot::renderText(double x, double y, double z, const QString& text, const QFont& font, int)
{
    double wx = 0.0, wy = m_nHeight;
    hxgl::widgetPosition(x, y, z, m_nHeight, &wx, &wy);
    renderWindowText(truncated(wx), truncated(wy), text, font);
}

void CHXSGLXYPlot::renderWindowText(int x, int y, const QString& text, const QFont& font)
{
    hxgl::paintTextInCurrentColour(this, x, y, text, font);
}

// ---------------------------------------------------------------------------------------------
// One paint

void CHXSGLXYPlot::paintGL()
{
    calculateLayout();
    createOrthosettings();
    const QColor background = palette().color(backgroundRole());
    glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.f);
    glEnable(GL_DEPTH_TEST);
    // Later primitives at the same depth draw over earlier ones.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (m_oDataLineMap.isEmpty()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1.f, 0.f, 0.f);
        const QString text = QStringLiteral("No data available");
        renderWindowText((m_nWidth - m_oFontMetrics.horizontalAdvance(text)) / 2, m_nHeight / 2, text, m_oPlotFont);
        glFlush();
        return;
    }
    if (m_dXDisplayMax > m_dXDisplayMin && m_dYDisplayMax > m_dYDisplayMin) {
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLineWidth(standardLineWidth());
        drawTitle();
        drawAxes();
        drawPlotCurves();
        if (m_bShowLegend) {
            double x = 0.0, y = 0.0;
            convertWindowToObjectCoords(m_nWidth - m_nLegendWidth - 3, m_nHeight - m_nLegendHeight - 3, x, y);
            drawLegend(x, y);
        }
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glFlush();
}

void CHXSGLXYPlot::drawTitle()
{
    if (m_strTitle.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setPointSize(10);
    font.setWeight(75);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(m_strTitle);
    const int th = metrics.height();
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    convertWindowToObjectCoords((m_nWidth - tw) / 2 - 2, m_nHeight - th - 9, x0, y0);
    convertWindowToObjectCoords((m_nWidth - tw) / 2 + tw + 2, m_nHeight - 5, x1, y1);
    glColor3f(0.7f, 0.7f, 0.7f);
    glBegin(GL_LINE_LOOP);
    vertex(x0, y0);
    vertex(x1, y0);
    vertex(x1, y1);
    vertex(x0, y1);
    glEnd();
    glColor3f(0.f, 0.f, 0.f);
    const double anchor = m_bReverseX ? x0 + (tw + 2) * pixelX() : x0;
    double nx = 0.0, ny = 0.0;
    getNormalizedCoords(anchor, y0, nx, ny);
    renderText(nx, ny, 0.0, m_strTitle, font);
}

QString CHXSGLXYPlot::xTickLabelText(double v, bool whole) const
{
    const double e = m_sXRange.dExponent;
    if (e < -2.0)
        return doubleToString(v / std::pow(10.0, e), 1, 1);
    if (e > 3.0)
        return QString("%1").arg(double(float(v / std::pow(10.0, e))), 0, 'g', 6);
    if (whole)
        return QString("%1").arg(truncated(v));
    return doubleToString(v, 2, 1);
}

QString CHXSGLXYPlot::yTickLabelText(double v, bool whole) const
{
    const double f = m_sYRange.dExponent;
    if (f < -2.0)
        return doubleToString(v / std::pow(10.0, f), 1, 1);
    if (f > 3.0)
        return QString("%1").arg(double(float(v / std::pow(10.0, f))), 0, 'g', 6);
    if (whole)
        return QString("%1").arg(truncated(v));
    return doubleToString(v, 2, 1);
}

void CHXSGLXYPlot::drawAxes()
{
    const double px = pixelX(), py = pixelY();
    const double xs = m_bReverseX ? m_dXDisplayMax : m_dXDisplayMin;
    const double xe = m_bReverseX ? m_dXDisplayMin : m_dXDisplayMax;
    const double ys = m_bReverseY ? m_dYDisplayMax : m_dYDisplayMin;
    const double ye = m_bReverseY ? m_dYDisplayMin : m_dYDisplayMax;
    const double sx = m_bReverseX ? -1.0 : 1.0; // direction of "outwards" along x in data units
    const double sy = m_bReverseY ? -1.0 : 1.0;
    const QFontMetrics& fm = m_oFontMetrics;
    const int g = fm.ascent() - fm.descent();
    auto text = [&](double x, double y, const QString& s) {
        double nx = 0.0, ny = 0.0;
        getNormalizedCoords(x, y, nx, ny);
        renderText(nx, ny, 0.0, s, m_oPlotFont);
    };

    glColor3f(0.f, 0.f, 0.f);
    glBegin(GL_LINES);
    vertex(xs, ys);
    vertex(xe, ys);
    vertex(xs, ys);
    vertex(xs, ye);
    glEnd();

    const QString x10 = QStringLiteral("x10");
    if (powerOfTen(m_sXRange.dExponent)) {
        renderWindowText(m_nWidth - 38, m_nHeight - 25, x10, m_oPlotFont);
        renderWindowText(m_nWidth - 38 + fm.horizontalAdvance(x10), m_nHeight - 25 - g,
                         QString("%1").arg(int(m_sXRange.dExponent)), m_oPlotFont);
    }
    if (powerOfTen(m_sYRange.dExponent)) {
        const int top = m_bShowLegend ? 48 : 3 * g + 2;
        renderWindowText(50 - fm.horizontalAdvance(x10), top - g, x10, m_oPlotFont);
        renderWindowText(50, top - 2 * g, QString("%1").arg(int(m_sYRange.dExponent)), m_oPlotFont);
    }

    // x ticks: at least six digits apart.
    const double dx = hxplot::labelStep(m_sXRange.dStep, px * fm.horizontalAdvance(QStringLiteral("999999")));
    const bool xWhole = wholeNumbers(xs, dx);
    const QVector<double> xTicks = hxplot::tickValues(xs, xe, dx);
    const double textDrop = py * (fm.height() - 2 * fm.descent());
    for (double v : xTicks) {
        glBegin(GL_LINES);
        vertex(v, ys);
        vertex(v, ys - sy * 5 * py);
        glEnd();
        const QString s = xTickLabelText(v, xWhole);
        const double tw = fm.horizontalAdvance(s);
        text(v - sx * px * tw / 2, ys - sy * (5 * py + textDrop), s);
    }
    if (!m_strXAxisLabel.isEmpty()) {
        const int n = xTicks.size();
        const double middle = xs + sx * (n - 1) * dx / 2;
        const double tw = fm.horizontalAdvance(m_strXAxisLabel);
        text(middle - sx * px * tw / 2, ys - 5 * py - 2 * textDrop, m_strXAxisLabel);
    }

    // y ticks: at least one text line apart.
    const double dy = hxplot::labelStep(m_sYRange.dStep, py * fm.height());
    const bool yWhole = wholeNumbers(ys, dy);
    for (double v : hxplot::tickValues(ys, ye, dy)) {
        glBegin(GL_LINES);
        vertex(xs, v);
        vertex(xs - sx * 5 * px, v);
        glEnd();
        const QString s = yTickLabelText(v, yWhole);
        const double tw = fm.horizontalAdvance(s);
        text(xs - sx * (5 * px + px * tw), v - sy * py * (g - 2) / 2, s);
    }
    if (!m_strYAxisLabel.isEmpty())
        text(xs, m_dYDisplayMax, m_strYAxisLabel);
}

void CHXSGLXYPlot::drawPlotCurves()
{
    for (const DATALINE_INFO* line : qAsConst(m_oDataLineMap)) {
        const int mode = line->m_sDisplaySettings.m_nDisplayMode;
        if (mode == 0 || mode == 2)
            drawMarkers(*line);
    }
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it) {
        const int mode = it.value()->m_sDisplaySettings.m_nDisplayMode;
        if (mode < 1 || mode > 4)
            continue;
        setColour(it.value()->m_sDisplaySettings.m_oLineColor);
        if (mode == 4) {
            drawLine(*it.value());
            continue;
        }
        for (const auto& strip : lineStrips(it.key())) {
            glBegin(GL_LINE_STRIP);
            for (const auto& p : strip)
                vertex(p.first, p.second);
            glEnd();
        }
    }
    for (const DATALINE_INFO* line : qAsConst(m_oDataLineMap))
        drawErrorBars(*line);
}

void CHXSGLXYPlot::drawMarkers(const DATALINE_INFO& line)
{
    const POINT_PROPERTIES& point = line.m_sDisplaySettings.m_sPointProperties;
    setColour(point.m_bUsePointColor ? point.m_oPointColor : line.m_sDisplaySettings.m_oLineColor);
    const double px = pixelX(), py = pixelY();
    const double s = point.m_nPointSize;
    const std::size_t n = std::min<std::size_t>({line.m_nDataSize, line.m_pdPointXData.size(), line.m_pdPointYData.size()});
    auto finite = [&](std::size_t i) { return std::isfinite(line.m_pdPointXData[i]) && std::isfinite(line.m_pdPointYData[i]); };
    switch (point.m_nPointShape) {
    case 0:
    case 1:
        glBegin(GL_LINES);
        for (std::size_t i = 0; i < n; ++i) {
            if (!finite(i))
                continue;
            const double x = line.m_pdPointXData[i], y = line.m_pdPointYData[i];
            if (point.m_nPointShape == 0) {
                vertex(x - s / 2 * px, y);
                vertex(x + s / 2 * px, y);
                vertex(x, y - s / 2 * py);
                vertex(x, y + s / 2 * py);
            } else {
                vertex(x - 4 * px, y + 4 * py);
                vertex(x + 4 * px, y - 4 * py);
                vertex(x + 4 * px, y + 4 * py);
                vertex(x - 4 * px, y - 4 * py);
            }
        }
        glEnd();
        break;
    case 2:
    case 3: {
        const bool smooth = point.m_nPointShape == 2;
        const GLboolean wasSmooth = glIsEnabled(GL_POINT_SMOOTH);
        if (smooth)
            glEnable(GL_POINT_SMOOTH);
        else
            glDisable(GL_POINT_SMOOTH);
        glPointSize(float(s));
        glBegin(GL_POINTS);
        for (std::size_t i = 0; i < n; ++i) {
            if (finite(i))
                vertex(line.m_pdPointXData[i], line.m_pdPointYData[i]);
        }
        glEnd();
        if (wasSmooth)
            glEnable(GL_POINT_SMOOTH);
        else
            glDisable(GL_POINT_SMOOTH);
        break;
    }
    default:
        break;
    }
}

void CHXSGLXYPlot::drawLine(const DATALINE_INFO& line)
{
    // The smooth curve through its finite points; GLU draws nothing below four control points,
    // so shorter lines are drawn as a strip.
    std::vector<float> control;
    const std::size_t n = std::min<std::size_t>({line.m_nDataSize, line.m_pdPointXData.size(), line.m_pdPointYData.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const double x = line.m_pdPointXData[i], y = line.m_pdPointYData[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        double nx = 0.0, ny = 0.0;
        getNormalizedCoords(x, y, nx, ny);
        control.push_back(float(nx));
        control.push_back(float(ny));
        control.push_back(0.f);
    }
    const int count = int(control.size() / 3);
    if (count < 4) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < count; ++i)
            glVertex3f(control[3 * i], control[3 * i + 1], control[3 * i + 2]);
        glEnd();
        return;
    }
    std::vector<float> knots = nurbsKnots(count);
    GLUnurbsObj* renderer = gluNewNurbsRenderer();
    if (!renderer)
        return;
    gluBeginCurve(renderer);
    gluNurbsCurve(renderer, GLint(knots.size()), knots.data(), 3, control.data(), 4, GL_MAP1_VERTEX_3);
    gluEndCurve(renderer);
    gluDeleteNurbsRenderer(renderer);
}

void CHXSGLXYPlot::drawErrorBars(const DATALINE_INFO& line)
{
    const std::size_t n = std::min<std::size_t>({line.m_nDataSize, line.m_pdPointXData.size(), line.m_pdPointYData.size()});
    const std::size_t nx = std::min<std::size_t>({line.m_nXErrorCount, line.m_pdXErrorData.size(), n});
    const std::size_t ny = std::min<std::size_t>({line.m_nYErrorCount, line.m_pdYErrorData.size(), n});
    if (nx == 0 && ny == 0)
        return;
    const double px = pixelX(), py = pixelY();
    glColor4f(1.f, 0.f, 0.f, 1.f);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < nx; ++i) {
        const double x = line.m_pdPointXData[i], y = line.m_pdPointYData[i], e = line.m_pdXErrorData[i];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(e))
            continue;
        vertex(x - e, y);
        vertex(x + e, y);
        vertex(x - e, y - 7 * py);
        vertex(x - e, y + 7 * py);
        vertex(x + e, y - 7 * py);
        vertex(x + e, y + 7 * py);
    }
    for (std::size_t i = 0; i < ny; ++i) {
        const double x = line.m_pdPointXData[i], y = line.m_pdPointYData[i], e = line.m_pdYErrorData[i];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(e))
            continue;
        vertex(x, y - e);
        vertex(x, y + e);
        vertex(x - 3.5 * px, y - e);
        vertex(x + 3.5 * px, y - e);
        vertex(x - 3.5 * px, y + e);
        vertex(x + 3.5 * px, y + e);
    }
    glEnd();
}

void CHXSGLXYPlot::drawLegend(double x, double y)
{
    const double px = pixelX(), py = pixelY();
    const double w = m_nLegendWidth * px, h = m_nLegendHeight * py;
    glColor4f(0.f, 0.f, 0.f, 1.f);
    glBegin(GL_LINE_LOOP);
    vertex(x, y);
    vertex(x + w, y);
    vertex(x + w, y + h);
    vertex(x, y + h);
    glEnd();
    glPointSize(5.f);
    double cursor = y + h - 2 * py;
    for (auto it = m_oDataLineMap.cbegin(); it != m_oDataLineMap.cend(); ++it) {
        cursor -= m_oFontMetrics.height() * py;
        const double baseline = cursor + m_oFontMetrics.descent() * py;
        setColour(it.value()->m_sDisplaySettings.m_oLineColor);
        glBegin(GL_POINTS);
        vertex(x + 4.5 * px, baseline + 2.5 * py);
        glEnd();
        glColor4f(0.f, 0.f, 0.f, 1.f);
        double nx = 0.0, ny = 0.0;
        getNormalizedCoords(x + 12 * px, baseline, nx, ny);
        renderText(nx, ny, 0.0, it.key(), m_oPlotFont);
    }
}
