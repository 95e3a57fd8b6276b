/*
 * Projects a point to window coordinates with the current GL matrices and paints the text there
 * with a QPainter. Painter and views share one GL context, so the state is read before the painter
 * exists and written back once it is gone. Viewport and projection come back from the Singleton,
 * so a view must have recorded them there before it draws text.
 */
#include "GLText_p.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxtoolkit/gl/Singleton.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>

namespace hxviews {

QColor currentGLColour()
{
    GLfloat c[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, c);
    // Truncation makes a component of 0.5 come out as 127.
    return QColor(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), int(c[3] * 255));
}

void paintTextOverGL(QOpenGLWidget* pWidget, double x, double y, double z, const QString& text, const QFont& font,
                     const QColor& pen)
{
    if (!pWidget || !pWidget->context())
        return;
    double model[16], proj[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx = 0.0, wy = 0.0, wz = 0.0;
    if (!CHXSSimpleImageView::project(x, y, z, model, proj, viewport, &wx, &wy, &wz))
        wx = wy = 0.0;

    const GLboolean bScissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const GLboolean bBlend = glIsEnabled(GL_BLEND);
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    GLint activeTexture = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    {
        // The painter lives in a block of its own: its destructor ends the painting, and only
        // after that do the restored GL settings last.
        QPainter painter(pWidget);
        // The painter ignores the GL scissor: text started near the edge of a scissored area
        // (an ROI label, a tag of a zoomed image) is cut where the GL drawing is.
        if (bScissor) {
            const double r = pWidget->devicePixelRatioF() > 0.0 ? pWidget->devicePixelRatioF() : 1.0;
            // The scissor box is in device pixels counted from the bottom, the clip in widget
            // units from the top. With ratio 2 and height 400, the box (100, 200, 300, 100)
            // becomes x 50, y 250, width 150, height 50.
            const QRectF box(scissorBox[0] / r, pWidget->height() - (scissorBox[1] + scissorBox[3]) / r,
                             scissorBox[2] / r, scissorBox[3] / r);
            painter.setClipRect(box);
        }
        painter.setPen(pen);
        painter.setFont(font);
        painter.drawText(int(wx), int(pWidget->height() - wy), text);
    }
    QOpenGLFunctions* pFunctions = pWidget->context()->functions();
    const int* pView = Singleton::getInstance()->getGlViewPortData();
    const double* pOrtho = Singleton::getInstance()->getGLOrthoData();
    glViewport(pView[0], pView[1], pView[2], pView[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(pOrtho[0], pOrtho[1], pOrtho[2], pOrtho[3], pOrtho[4], pOrtho[5]);
    glMatrixMode(GL_MODELVIEW);
    // The model-view matrix read above is not put back. A caller that goes on drawing under its
    // own transformation has to set it again.
    glLoadIdentity();
    // Both states are set explicitly, as the painter may have left the test either way.
    if (bScissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (bBlend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GLenum(blendSrc), GLenum(blendDst));
    pFunctions->glActiveTexture(GLenum(activeTexture));
    pFunctions->glUseProgram(GLuint(program));
    glColor4fv(colour);
}

} // namespace hxviews
