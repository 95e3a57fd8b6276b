/*
 * Draws a colour table as a bar that fills the whole OpenGL widget. The setters only change the
 * palette object, so a new table or direction shows at the next paint, which the caller has to
 * request. resizeGL stores the size that paintGL needs for its viewport, projection and frame, and
 * requests a repaint itself.
 */
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"

#include "hxtoolkit/gl/GlProjection.h"

#include <GL/gl.h>

CHXSPalettePixmapView::CHXSPalettePixmapView(QWidget* parent) : QOpenGLWidget(parent)
{
    m_oPalette.setCLUTinfo();
}

CHXSPalettePixmapView::~CHXSPalettePixmapView() = default;

void CHXSPalettePixmapView::setPaletteCT(HXS_COLORTABLE_TYPES kind, float minimum, float maximum)
{
    m_oPalette.SetColorTable(kind, minimum, maximum);
    m_oPalette.setCLUTinfo();
}

void CHXSPalettePixmapView::setCustomPaletteCT(SColorTable& table, double minimum, double maximum)
{
    m_oPalette.SetCustomColorTable(table, minimum, maximum);
}

void CHXSPalettePixmapView::setPaletteCTReverse(bool reversed)
{
    m_oPalette.setReversed(reversed ? 1 : 0);
}

void CHXSPalettePixmapView::createGlViewport(int x, int y, int width, int height)
{
    hxgl::setRecordedViewport(x, y, width, height);
}

void CHXSPalettePixmapView::createGlOrtho(float left, float right, float bottom, float top)
{
    hxgl::setRecordedOrtho(left, right, bottom, top);
}

void CHXSPalettePixmapView::resizeGL(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    QOpenGLWidget::resizeGL(width, height);
    update();
}

void CHXSPalettePixmapView::paintGL()
{
    if (m_nHeight == -1)
        return;
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    createGlViewport(0, 0, m_nWidth, m_nHeight);
    createGlOrtho(0.f, float(m_nWidth), 0.f, float(m_nHeight));
    // The palette is laid out over twice the widget height while the projection ends at m_nHeight,
    // so the upper part is clipped: at height 20 it spans 0 to 40 and 0 to 20 shows.
    m_oPalette.display(0.f, 0.f, float(m_nWidth), float(2 * m_nHeight), false);
    glColor3f(0.f, 0.f, 0.f);
    glLineWidth(2.f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(0.f, 0.f);
    glVertex2f(float(m_nWidth), 0.f);
    glVertex2f(float(m_nWidth), float(m_nHeight));
    glVertex2f(0.f, float(m_nHeight));
    glEnd();
    glFlush();
}
