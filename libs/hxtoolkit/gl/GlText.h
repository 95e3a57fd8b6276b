#pragma once
/// \brief Text painted over an OpenGL frame with a QPainter, and the GL state put back after it.
///
/// A QPainter on a QOpenGLWidget resets the viewport, the matrices and several switches of the
/// fixed-function pipeline. The thumbnail view and the OpenGL XY plots draw their texts through
/// this one step: it paints in the current GL colour and afterwards applies the viewport and
/// orthographic projection recorded in Singleton again, with the colour, line width, point size,
/// depth test and blending as they were before the text.

#include "hxtoolkit_export.h"

class QFont;
class QOpenGLWidget;
class QString;

namespace hxgl {

/// Widget pixel (origin at the top left) of the scene point (x, y, z) through the current
/// modelview, projection and viewport of the current context. False, leaving the outputs
/// unchanged, when the point does not project (w = 0).
HXTOOLKIT_EXPORT bool widgetPosition(double x, double y, double z, int widgetHeight, double* winX, double* winY);

/// Paints \a text with its baseline-left point at the widget pixel (x, y) in the current GL colour,
/// then restores the recorded viewport and projection (identity modelview) and the colour, line
/// width, point size, depth test with its function and blending with its factors. Needs the
/// widget's compatibility context current; a null widget paints nothing.
HXTOOLKIT_EXPORT void paintTextInCurrentColour(QOpenGLWidget* widget, int x, int y, const QString& text,
                                               const QFont& font);

} // namespace hxgl
