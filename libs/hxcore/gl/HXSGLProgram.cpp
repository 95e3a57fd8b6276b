// GLEW must come before any other OpenGL header.
#include <GL/glew.h>

#include "hxcore/gl/HXSGLProgram.h"

#include "hxtoolkit/log/CHXSLog.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <vector>

namespace {
constexpr long kError = 3;

// GLEW's answer comes from the table glewInit fills, so before that call every method guarded by
// this test takes its refusal path.
bool hasGL2()
{
    return glewIsSupported("GL_VERSION_2_0") != 0;
}

void postLog(const QString& strMessage, long nType)
{
    postLogEntry(strMessage, nType, LogFallback::MessageHandler);
}

// Builds the prefix that tells a reader of the log which stage and step spoke: a fragment shader
// at "ShaderSource" gives "FRAGMENT:ShaderSource".
QString label(ShaderType eType, const char* pszStep)
{
    return QStringLiteral("%1:%2").arg(eType == FRAGMENT_SHADER ? QStringLiteral("FRAGMENT") : QStringLiteral("VERTEX"),
                                      QLatin1String(pszStep));
}
} // namespace

// ---- CGLShader ---------------------------------------------------------------------------------

CGLShader::CGLShader(ShaderType eType)
    : m_eType(eType)
{
}

CGLShader::~CGLShader()
{
    // Once attached, the object has already been marked for deletion by addLoadedShader, and a
    // second glDeleteShader could hit a name that OpenGL has since freed. The context must still
    // be current here.
    if (m_nShader != 0 && !m_bAttached && hasGL2())
        glDeleteShader(m_nShader);
}

// Works on a local object and touches the members only after a successful compile, so a failed
// reload leaves the previous shader and its attached state as they were.
bool CGLShader::loadShaderSource(const char* pszSource)
{
    if (!pszSource || !hasGL2())
        return false;
    const GLuint nShader = glCreateShader(m_eType == FRAGMENT_SHADER ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    if (nShader == 0)
        return false;
    // With a null length array OpenGL reads the string up to its terminating zero, so the text
    // must be zero-terminated.
    glShaderSource(nShader, 1, &pszSource, nullptr);
    printShaderInfoLog(label(m_eType, "ShaderSource"), nShader);
    glCompileShader(nShader);
    GLint nCompiled = GL_FALSE;
    glGetShaderiv(nShader, GL_COMPILE_STATUS, &nCompiled);
    if (nCompiled == GL_FALSE) {
        printShaderInfoLog(label(m_eType, "CompilerShader"), nShader, kError);
        glDeleteShader(nShader);
        return false;
    }
    printShaderInfoLog(label(m_eType, "CompilerShader"), nShader);
    // An attached predecessor is left alone because its program still uses it and it is already
    // marked for deletion. The new object starts unattached, so the destructor owns it again.
    if (m_nShader != 0 && !m_bAttached)
        glDeleteShader(m_nShader);
    m_nShader = nShader;
    m_bAttached = false;
    return true;
}

bool CGLShader::loadShaderFile(const QString& strPath)
{
    if (!hasGL2())
        return false;
    const QByteArray text = textFileRead(strPath);
    if (text.isEmpty())
        return false;
    // QByteArray keeps a zero after its data, which is what the source loader relies on for the
    // length.
    return loadShaderSource(text.constData());
}

QByteArray CGLShader::textFileRead(const QString& strPath)
{
    if (strPath.isEmpty())
        return QByteArray();
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    const QByteArray text = file.readAll();
    return text.isEmpty() ? QByteArray() : text;
}

bool CGLShader::textFileWrite(const QString& strPath, const char* pszText)
{
    if (strPath.isEmpty() || !pszText)
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit, so a
    // failed write leaves an existing file intact.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const qint64 nBytes = qint64(std::strlen(pszText));
    if (file.write(pszText, nBytes) != nBytes) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void CGLShader::printShaderInfoLog(QString strLabel, unsigned int nShader, long nType)
{
    GLint nLength = 0;
    glGetShaderiv(nShader, GL_INFO_LOG_LENGTH, &nLength);
    // The reported length counts the terminating zero, so 1 still means an empty log. A log of 5
    // characters reports 6 and gets a 7-byte buffer, zero-filled so that the text ends even if
    // nothing is written.
    if (nLength <= 1)
        return;
    std::vector<char> text(size_t(nLength) + 1, '\0');
    GLsizei nWritten = 0;
    glGetShaderInfoLog(nShader, nLength, &nWritten, text.data());
    postLog(QStringLiteral("%1 - %2").arg(strLabel, QString::fromLatin1(text.data()).trimmed()), nType);
}

// ---- CGLProgram --------------------------------------------------------------------------------

CGLProgram::CGLProgram() = default;

CGLProgram::~CGLProgram()
{
    // The shader names are read from the map's objects, so detaching must come before qDeleteAll.
    // Since the shaders are already marked for deletion, detaching lets OpenGL free them, and the
    // CGLShader destructors then release only the C++ side.
    if (hasGL2() && m_nProgram != 0) {
        for (CGLShader* pShader : qAsConst(m_mapShaders))
            glDetachShader(m_nProgram, pShader->getShader());
        glDeleteProgram(m_nProgram);
    }
    qDeleteAll(m_mapShaders);
    m_mapShaders.clear();
}

// Takes ownership of pShader in every case: it ends up in the map or is deleted here. The caller
// must pass a shader that has compiled and must not touch the pointer after a false return.
bool CGLProgram::addLoadedShader(CGLShader* pShader, const QString& strName)
{
    // The program object is created with the first compiled shader, so a CGLProgram can be
    // constructed before any context exists.
    if (m_nProgram == 0)
        m_nProgram = glCreateProgram();
    if (m_nProgram == 0 || !attachShader(pShader->getShader())) {
        // The shader is not yet flagged as attached, so its destructor also deletes the OpenGL
        // object.
        delete pShader;
        return false;
    }
    // Attached: the object lives until it is detached or the program goes.
    glDeleteShader(pShader->getShader());
    // Must follow the deletion mark above, as it tells the CGLShader destructor to leave the
    // object to the program.
    pShader->setAttached();
    delete m_mapShaders.value(strName, nullptr);
    m_mapShaders.insert(strName, pShader);
    return true;
}

bool CGLProgram::addShader_File(ShaderType eType, QString strName, QString strPath)
{
    if (strName.isEmpty() || strPath.isEmpty())
        return false;
    auto* pShader = new CGLShader(eType);
    // Until addLoadedShader is reached the shader belongs to this function, so a failed load has
    // to delete it here.
    if (!pShader->loadShaderFile(strPath)) {
        delete pShader;
        return false;
    }
    return addLoadedShader(pShader, strName);
}

bool CGLProgram::addShader_Source(ShaderType eType, QString strName, const char* pszSource)
{
    if (!pszSource || strName.isEmpty())
        return false;
    auto* pShader = new CGLShader(eType);
    if (!pShader->loadShaderSource(pszSource)) {
        delete pShader;
        return false;
    }
    return addLoadedShader(pShader, strName);
}

bool CGLProgram::updateShader_Source(ShaderType eType, QString strName, const char* pszSource)
{
    if (!pszSource || strName.isEmpty())
        return false;
    // Detaching needs the OpenGL name, so it comes before the delete. It also requests a relink,
    // and as the old object is already marked for deletion, OpenGL can free it at that point.
    if (CGLShader* pOld = m_mapShaders.value(strName, nullptr)) {
        detachShader(pOld->getShader());
        m_mapShaders.remove(strName);
        delete pOld;
    }
    return addShader_Source(eType, strName, pszSource);
}

bool CGLProgram::attachShader(unsigned int nShader)
{
    if (!hasGL2() || nShader == 0 || m_nProgram == 0)
        return false;
    glAttachShader(m_nProgram, nShader);
    printProgramInfoLog(QStringLiteral("AttachShader"), m_nProgram);
    // Attaching has no effect on an already linked executable, so the next activate has to link
    // again. Clearing the failure flag gives a program that was refused earlier another try with
    // its new set of shaders.
    m_bRelink = true;
    m_bLinkFailed = false;
    return true;
}

bool CGLProgram::detachShader(unsigned int nShader)
{
    if (!hasGL2() || nShader == 0 || m_nProgram == 0)
        return false;
    glDetachShader(m_nProgram, nShader);
    printProgramInfoLog(QStringLiteral("DetachShader"), m_nProgram);
    m_bRelink = true;
    m_bLinkFailed = false;
    return true;
}

bool CGLProgram::activate()
{
    // A remembered link failure ends the call here, so drawing code may call this for every frame
    // without linking again or repeating the error in the log.
    if (!hasGL2() || m_nProgram == 0 || m_bLinkFailed)
        return false;
    if (m_bRelink) {
        glLinkProgram(m_nProgram);
        // Cleared before the status is known: a failed link is not retried either, and only
        // attachShader or detachShader sets the flag again.
        m_bRelink = false;
        GLint nLinked = GL_FALSE;
        glGetProgramiv(m_nProgram, GL_LINK_STATUS, &nLinked);
        if (nLinked == GL_FALSE) {
            // Logged once; the program stays unused until a shader changes.
            printProgramInfoLog(QStringLiteral("LinkProgram"), m_nProgram, kError);
            m_bLinkFailed = true;
            return false;
        }
        printProgramInfoLog(QStringLiteral("LinkProgram"), m_nProgram);
    }
    glUseProgram(m_nProgram);
    printProgramInfoLog(QStringLiteral("UseProgram"), m_nProgram);
    return true;
}

bool CGLProgram::deactivate()
{
    if (!hasGL2())
        return false;
    glUseProgram(0);
    return true;
}

bool CGLProgram::validateProgram()
{
    if (m_nProgram == 0)
        return false;
    // OpenGL validates against its current state, so the result holds for the moment of the call
    // and not for later draws.
    glValidateProgram(m_nProgram);
    GLint nValid = GL_FALSE;
    glGetProgramiv(m_nProgram, GL_VALIDATE_STATUS, &nValid);
    return nValid != GL_FALSE;
}

bool CGLProgram::printProgramInfoLog(QString strLabel, unsigned int nProgram, long nType)
{
    if (!hasGL2())
        return false;
    GLint nLength = 0;
    glGetProgramiv(nProgram, GL_INFO_LOG_LENGTH, &nLength);
    if (nLength > 1) {
        std::vector<char> text(size_t(nLength) + 1, '\0');
        GLsizei nWritten = 0;
        glGetProgramInfoLog(nProgram, nLength, &nWritten, text.data());
        postLog(QStringLiteral("%1 - %2").arg(strLabel, QString::fromLatin1(text.data()).trimmed()), nType);
    }
    return true;
}

// Locations are assigned by linking and may change with a relink, so callers should ask after
// activate and not keep the value across a shader change. OpenGL ignores a uniform set at location
// -1.
int CGLProgram::uniformLocation(const char* pszName) const
{
    if (m_nProgram == 0 || !hasGL2())
        return -1;
    return glGetUniformLocation(m_nProgram, pszName);
}
