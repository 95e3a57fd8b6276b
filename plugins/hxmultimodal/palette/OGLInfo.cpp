/*
 * Opens an OpenGL context of its own on an off-screen surface, reads its version strings and turns
 * them into numbers. The caller's context and surface are noted in the initialiser list, before a
 * query makes the own context current, and the destructor puts them back.
 */
#include "palette/OGLInfo.h"

#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QStringList>

OGL_INFO::OGL_INFO()
    : m_pCallerContext(QOpenGLContext::currentContext())
    , m_pCallerSurface(m_pCallerContext ? m_pCallerContext->surface() : nullptr)
{
    m_oSurface.create();
    m_bCreated = m_oContext.create();
}

OGL_INFO::~OGL_INFO()
{
    if (m_bCreated && QOpenGLContext::currentContext() == &m_oContext)
        m_oContext.doneCurrent();
    // The noted context and surface are not owned, so both must still exist when this object goes.
    if (m_pCallerContext && m_pCallerSurface)
        m_pCallerContext->makeCurrent(m_pCallerSurface);
}

QString OGL_INFO::versionText(unsigned int eName)
{
    if (!m_bCreated || !m_oContext.makeCurrent(&m_oSurface))
        return QString();
    const char* pszText = reinterpret_cast<const char*>(m_oContext.functions()->glGetString(eName));
    return pszText ? QString::fromLatin1(pszText) : QString();
}

float OGL_INFO::glVersion()
{
    return majorVersionOf(versionText(GL_VERSION));
}

float OGL_INFO::glslVersion()
{
    return shadingVersionOf(versionText(GL_SHADING_LANGUAGE_VERSION));
}

namespace {

/// The number a text begins with ("4 Mesa" gives 4, "4.6.0" gives 4.6), 0 when it begins with none.
float leadingNumber(const QString& strText)
{
    // toFloat rejects a text with trailing words, such as "4 Mesa", so only the matched front part
    // is converted.
    static const QRegularExpression oNumber(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch oMatch = oNumber.match(strText);
    return oMatch.hasMatch() ? oMatch.captured(0).trimmed().toFloat() : 0.0f;
}

} // namespace

float OGL_INFO::majorVersionOf(const QString& strVersion)
{
    return leadingNumber(strVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts).value(0));
}

float OGL_INFO::shadingVersionOf(const QString& strVersion)
{
    return leadingNumber(strVersion.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(0));
}
