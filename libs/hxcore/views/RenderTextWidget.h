#pragma once
/// \brief The OpenGL widget base that draws text at projected 3D points over its GL scene.
///
/// The 3D view builds on it; the photon-density map view and the colour bars of the image views
/// draw their labels through it. renderText draws with a QPainter and then puts the GL state back
/// (the viewport and orthographic projection recorded in the process-wide Singleton with an
/// identity model-view matrix, scissor, blending, the active texture unit, the current colour and program),
/// so that GL drawing can go on after a label. GUI thread, with the widget's context current.

#include "hxcore_export.h"

#include <QFont>
#include <QOpenGLWidget>
#include <QString>

class HXCORE_EXPORT RenderTextWidget : public QOpenGLWidget {
public:
    RenderTextWidget();
    RenderTextWidget(QWidget* pParent, Qt::WindowFlags flags);
    ~RenderTextWidget() override;

    /// Draws \a text in the current GL colour at the window position of (x, y, z) under the
    /// current GL matrices (the list base is ignored).
    void renderText(double x, double y, double z, const QString& text, const QFont& font = QFont(),
                    int listBase = 2000);
    /// gluProject with column-major matrices; false when the homogeneous w is 0.
    bool project(double x, double y, double z, const double* model, const double* proj, const int* viewport,
                 double* winX, double* winY, double* winZ);
    /// out = m x in, column-major.
    void transformPoint(double out[4], const double m[16], const double in[4]);
};
