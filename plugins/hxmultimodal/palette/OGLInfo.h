#pragma once
/// \brief The OpenGL capability test of the multimodality palette (`OGL_INFO`): the GL and
/// shading-language versions of a context of Qt's default (compatibility) format.
///
/// The context draws on an off-screen surface, so the test shows no window; the context that was
/// current on the calling thread before is current again when the test goes.

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>

class OGL_INFO {
public:
    OGL_INFO();
    /// Releases the context before it goes and makes the caller's context current again.
    ~OGL_INFO();

    OGL_INFO(const OGL_INFO&) = delete;
    OGL_INFO& operator=(const OGL_INFO&) = delete;

    /// The major GL version (a text beginning 2.1 gives 2); 0 without a context.
    float glVersion();
    /// The shading-language version (1.20 gives 1.2); 0 without a context.
    float glslVersion();

    /// The major version of a GL_VERSION text: the number its part before the first "." begins
    /// with, 0 when none ("4.6.0 NVIDIA 535.54" and "4 Mesa" give 4).
    static float majorVersionOf(const QString& strVersion);
    /// The version of a GL_SHADING_LANGUAGE_VERSION text: the number its first word begins with, 0
    /// when none ("4.60 NVIDIA" gives 4.6).
    static float shadingVersionOf(const QString& strVersion);

private:
    /// The text of \a eName from the context, made current first; empty without a context.
    QString versionText(unsigned int eName);

    QOpenGLContext* m_pCallerContext = nullptr;
    QSurface* m_pCallerSurface = nullptr;
    QOffscreenSurface m_oSurface;
    QOpenGLContext m_oContext;
    bool m_bCreated = false;
};
