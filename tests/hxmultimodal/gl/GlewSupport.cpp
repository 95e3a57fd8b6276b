#include <GL/glew.h>

#include "GlewSupport.h"

namespace glewsupport {

bool initInCurrentContext()
{
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK && glewIsSupported("GL_VERSION_2_0");
}

} // namespace glewsupport
