#pragma once
// Text drawn with a QPainter over the GL frame of a QOpenGLWidget, at the window position of a
// point under the current GL matrices. The painter changes GL state that the views rely on after
// the text: the viewport and the orthographic projection recorded in the Singleton are set again
// with an identity model-view matrix, and the scissor test and box, blending and its
// function, the active texture unit, the current colour and the program in use are put back.

#include <QColor>
#include <QFont>
#include <QString>

class QOpenGLWidget;

namespace hxviews {

/// The current GL colour as a pen (each component times 255, truncated).
QColor currentGLColour();

/// Draws \a text at the point (x, y, z) with \a pen (left end of the baseline), cut to the GL
/// scissor box while the scissor test is on, and restores the GL state as described above. A
/// point that cannot be projected is drawn at the bottom-left corner. The widget's context must
/// be current.
void paintTextOverGL(QOpenGLWidget* pWidget, double x, double y, double z, const QString& text, const QFont& font,
                     const QColor& pen);

} // namespace hxviews
