/*
 * Places and paints text over a GL frame. widgetPosition turns a scene point into a widget pixel,
 * which can then be passed to paintTextInCurrentColour. That function reads the GL state, lets a
 * QPainter draw, and puts the state back; viewport and projection come from the Singleton record
 * rather than from the context, so the view must have set them through the recording functions.
 */
#include "hxtoolkit/gl/GlText.h"

#include "hxtoolkit/gl/GlProjection.h"

#include <QColor>
#include <QFont>
#include <QOpenGLWidget>
#include <QPainter>
#include <QString>

#include <GL/gl.h>

namespace hxgl {

namespace {

void setSwitch(GLenum what, GLboolean on)
{
    if (on)
        glEnable(what);
    else
        glDisable(what);
}

} // namespace

bool widgetPosition(double x, double y, double z, int widgetHeight, double* winX, double* winY)
{
    if (!winX || !winY)
        return false;
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx = 0.0, wy = 0.0, wz = 0.0;
    // GL counts rows from the bottom and the widget from the top, so the height is flipped below:
    // with height 600, wy = 450 becomes 150.
    if (!project(x, y, z, modelview, projection, viewport, &wx, &wy, &wz))
        return false;
    *winX = wx;
    *winY = widgetHeight - wy;
    return true;
}

void paintTextInCurrentColour(QOpenGLWidget* widget, int x, int y, const QString& text, const QFont& font)
{
    if (!widget)
        return;
    GLfloat colour[4] = {0.f, 0.f, 0.f, 1.f};
    GLfloat lineWidth = 1.f;
    GLfloat pointSize = 1.f;
    GLint depthFunc = GL_LESS;
    GLint blendSrc = GL_ONE;
    GLint blendDst = GL_ZERO;
    // All values must be read before the painter is created, because it changes the state.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    {
        // The inner block destroys the painter, which ends its painting, before any state is
        // restored; otherwise its remaining GL work could overwrite the restored values.
        QPainter painter(widget);
        // Components scale from 0..1 to 0..255 and are truncated, so 0.5 becomes 127.
        painter.setPen(QColor(int(colour[0] * 255), int(colour[1] * 255), int(colour[2] * 255), int(colour[3] * 255)));
        painter.setFont(font);
        painter.drawText(x, y, text);
    }
    restoreRecordedViewportAndProjection();
    glColor4fv(colour);
    glLineWidth(lineWidth);
    glPointSize(pointSize);
    glDepthFunc(GLenum(depthFunc));
    setSwitch(GL_DEPTH_TEST, depthTest);
    glBlendFunc(GLenum(blendSrc), GLenum(blendDst));
    setSwitch(GL_BLEND, blending);
}

} // namespace hxgl
