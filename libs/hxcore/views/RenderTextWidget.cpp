/*
 * Forwards everything to code shared with the image views. Labels go to hxviews::paintTextOverGL,
 * and the projection maths goes to static functions of CHXSSimpleImageView, so both kinds of
 * widget compute window positions in the same way.
 */
#include "hxcore/views/RenderTextWidget.h"

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/views/GLText_p.h"

RenderTextWidget::RenderTextWidget()
    : QOpenGLWidget(nullptr, Qt::WindowFlags())
{
}

RenderTextWidget::RenderTextWidget(QWidget* pParent, Qt::WindowFlags flags)
    : QOpenGLWidget(pParent, flags)
{
}

RenderTextWidget::~RenderTextWidget() = default;

void RenderTextWidget::renderText(double x, double y, double z, const QString& text, const QFont& font, int)
{
    // The context has to be current first, since the current GL colour is read while the next
    // call's arguments are evaluated.
    makeCurrent();
    hxviews::paintTextOverGL(this, x, y, z, text, font, hxviews::currentGLColour());
}

bool RenderTextWidget::project(double x, double y, double z, const double* model, const double* proj,
                               const int* viewport, double* winX, double* winY, double* winZ)
{
    return CHXSSimpleImageView::project(x, y, z, model, proj, viewport, winX, winY, winZ);
}

void RenderTextWidget::transformPoint(double out[4], const double m[16], const double in[4])
{
    CHXSSimpleImageView::transformPoint(out, m, in);
}
