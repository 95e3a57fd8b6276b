#pragma once
/// \brief Projection of scene points to window pixels, and the restore of the recorded GL state.
///
/// Views that draw text with a QPainter over an OpenGL frame need the window position of a scene
/// point (the fixed-function pipeline's own transformation, done here in doubles) and, after the
/// painter has run, the viewport and orthographic projection that the view recorded in Singleton.
/// The XY plots, the colour bar and the 3D views share these.

#include "hxtoolkit_export.h"

namespace hxgl {

/// out = matrix x in, for a column-major 4 x 4 matrix:
/// out[i] = m[i] in[0] + m[4 + i] in[1] + m[8 + i] in[2] + m[12 + i] in[3].
HXTOOLKIT_EXPORT void transformPoint(double* out, const double* matrix, const double* in);

/// Window coordinates of the scene point (x, y, z): modelview, then projection, then the
/// viewport (x, y, width, height); winZ in 0..1. False, leaving the outputs unchanged, when the
/// projected w is 0 or a pointer is null.
HXTOOLKIT_EXPORT bool project(double x, double y, double z, const double* modelview, const double* projection,
                              const int* viewport, double* winX, double* winY, double* winZ);

/// Applies the viewport and orthographic projection recorded in Singleton to the current
/// context, with identity modelview. Needs a current compatibility context.
HXTOOLKIT_EXPORT void restoreRecordedViewportAndProjection();

/// glViewport, recorded in Singleton so that the state can be put back after text drawing.
HXTOOLKIT_EXPORT void setRecordedViewport(int x, int y, int width, int height);

/// An orthographic projection on the identity, recorded in Singleton, then an identity
/// modelview (the current matrix mode is the modelview afterwards).
HXTOOLKIT_EXPORT void setRecordedOrtho(double left, double right, double bottom, double top, double zNear = -1.0,
                                       double zFar = 1.0);

} // namespace hxgl
