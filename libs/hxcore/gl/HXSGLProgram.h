#pragma once
/// \brief A thin layer over the OpenGL shading-language objects: one shader (`CGLShader`) and one
/// program that keeps its shaders by name (`CGLProgram`).
///
/// Both reach OpenGL 2.0 through GLEW: every operation that touches OpenGL first asks GLEW
/// whether "GL_VERSION_2_0" is supported and does nothing without it. The caller has a context
/// current and has initialised GLEW in it (glewInit). The program owns its shaders and its program
/// object; a shader is marked for deletion as soon as it is attached, so detaching it or deleting
/// the program frees it, and each OpenGL name is deleted once. A program links lazily, at the next
/// activate after a shader was attached or detached.
///
/// A shader that does not compile and a program that does not link are refused (false), with the
/// compiler's or linker's message written once to the activity log as an error, so callers can
/// fall back to drawing without the program. GUI thread, with the owning widget's context current.
/// This header pulls in no OpenGL header; OpenGL names are unsigned ints.

#include "hxcore_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>

/// Kind of a shader: 0 a fragment shader, any other value a vertex shader.
typedef enum tag_ShaderType { FRAGMENT_SHADER = 0, VERTEX_SHADER = 1 } ShaderType;

class HXCORE_EXPORT CGLShader {
public:
    explicit CGLShader(ShaderType eType);
    /// Deletes the shader object unless a program took it over.
    virtual ~CGLShader();

    CGLShader(const CGLShader&) = delete;
    CGLShader& operator=(const CGLShader&) = delete;

    /// Creates the shader object, hands it the text and compiles it; the info log goes to the
    /// activity log. False for a null text, without OpenGL 2.0, when no object could be made or
    /// when the text does not compile (the object is then deleted).
    bool loadShaderSource(const char* pszSource);
    /// Reads the whole file (a resource path or a file path) and loads it; false when it gives no
    /// text.
    bool loadShaderFile(const QString& strPath);
    /// The whole file, through QFile (resources and any file name); a null array for an empty
    /// path, a file that cannot be read or an empty file.
    static QByteArray textFileRead(const QString& strPath);
    /// Writes the text (without terminator) atomically; true when every byte was written.
    static bool textFileWrite(const QString& strPath, const char* pszText);
    /// Writes "label - log" as an activity-log entry of \a nType (1 information, 3 error) when the
    /// shader's info log is not empty.
    static void printShaderInfoLog(QString strLabel, unsigned int nShader, long nType = 1);

    ShaderType getType() const { return m_eType; }
    unsigned int getShader() const { return m_nShader; }
    /// The program took the object over (it is marked for deletion once attached).
    void setAttached() { m_bAttached = true; }

private:
    ShaderType m_eType;
    unsigned int m_nShader = 0;
    bool m_bAttached = false;
};

class HXCORE_EXPORT CGLProgram {
public:
    CGLProgram();
    virtual ~CGLProgram();

    CGLProgram(const CGLProgram&) = delete;
    CGLProgram& operator=(const CGLProgram&) = delete;

    bool addShader_File(ShaderType eType, QString strName, QString strPath);
    bool addShader_Source(ShaderType eType, QString strName, const char* pszSource);
    /// Replaces the shader of that name (detached first), or adds it when the name is new.
    bool updateShader_Source(ShaderType eType, QString strName, const char* pszSource);
    bool attachShader(unsigned int nShader);
    bool detachShader(unsigned int nShader);
    /// Links when a shader changed since the last link, then uses the program. False without
    /// OpenGL 2.0, without a program object, or when the program does not link.
    bool activate();
    /// Back to fixed-function drawing; false without OpenGL 2.0.
    bool deactivate();
    bool validateProgram();
    bool printProgramInfoLog(QString strLabel, unsigned int nProgram, long nType = 1);

    unsigned int getProgram() const { return m_nProgram; }
    bool hasShaders() const { return !m_mapShaders.isEmpty(); }
    bool hasShader(const QString& strName) const { return m_mapShaders.contains(strName); }
    /// The location of a uniform of the linked program; -1 when there is none.
    int uniformLocation(const char* pszName) const;

private:
    bool addLoadedShader(CGLShader* pShader, const QString& strName);

    unsigned int m_nProgram = 0;
    QMap<QString, CGLShader*> m_mapShaders;
    bool m_bRelink = true;
    bool m_bLinkFailed = false;
};
