#pragma once
/// \brief The process-wide record of the last OpenGL viewport and orthographic projection.
///
/// OpenGL views record here every viewport and orthographic projection they set. Text drawn with a
/// QPainter over a GL frame changes the viewport and the matrices; the text renderers read the
/// record back afterwards and put the GL state as it was. One record serves the whole program: the
/// instance pointer lives in the toolkit library, so every library and plug-in reaches the same
/// record. It is created on first use, never deleted, and used on the GUI thread only.

#include "hxtoolkit_export.h"

class HXTOOLKIT_EXPORT Singleton {
public:
    /// The one record, created on the first request.
    static Singleton* getInstance();

    /// Records a viewport; makes no OpenGL call.
    void glViewport(int x, int y, int width, int height);
    /// Records an orthographic projection; makes no OpenGL call.
    void glOrtho(double left, double right, double bottom, double top, double nearVal, double farVal);

    /// The recorded viewport: x, y, width, height.
    const int* getGlViewPortData() const { return m_viewport; }
    /// The recorded projection: left, right, bottom, top, near, far.
    const double* getGLOrthoData() const { return m_ortho; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    Singleton() = default;

    static Singleton* mpInstance;

    int m_viewport[4] = {0, 0, 0, 0};
    double m_ortho[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};
