#pragma once
/// \brief A current OpenGL context on an offscreen surface that draws into a square frame buffer
/// with depth, for the drawing tests of the volume node: the frames are read back from it.

#include "GlewSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <qopengl.h>

#include <memory>

namespace gltest {

class FrameBufferDrawing {
public:
    /// Makes the context current with GLEW ready and binds a frame buffer of \a nSize² pixels.
    /// Call through ASSERT_NO_FATAL_FAILURE: a step that fails ends the test.
    void begin(int nSize)
    {
        m_nSize = nSize;
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        ASSERT_TRUE(glewsupport::initInCurrentContext());
        fbo = std::make_unique<QOpenGLFramebufferObject>(nSize, nSize, QOpenGLFramebufferObject::Depth);
        ASSERT_TRUE(fbo->bind());
    }
    /// Releases the frame buffer and the context; what was drawn with the context goes first.
    void end()
    {
        fbo.reset();
        context.doneCurrent();
    }
    /// Clears the whole frame to opaque black and looks down −z at the square −r..r, depth −d..d.
    void lookDownZ(double r, double d)
    {
        glViewport(0, 0, m_nSize, m_nSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-r, r, -r, r, -d, d);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    /// The frame once everything drawn has reached it.
    QImage frame()
    {
        glFinish();
        return fbo->toImage();
    }

    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;

private:
    int m_nSize = 0;
};

} // namespace gltest
