/*
 * Readies GLEW in a current context, requiring OpenGL 2.0, and points a named sampler at a texture
 * unit, which on success leaves no program in use.
 */
#include <GL/glew.h>

#include "GlewSupport.h"

namespace glewsupport {

bool initInCurrentContext()
{
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK && glewIsSupported("GL_VERSION_2_0");
}

bool setSamplerUnit(unsigned int nProgram, const char* pszName, int nUnit)
{
    const GLint nLocation = glGetUniformLocation(nProgram, pszName);
    if (nLocation < 0)
        return false;
    glUseProgram(nProgram);
    glUniform1i(nLocation, nUnit);
    glUseProgram(0);
    return true;
}

} // namespace glewsupport
