#include <GL/glew.h>

#include "GlewInit.h"

namespace glewinit {

bool initInCurrentContext()
{
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK && glewIsSupported("GL_VERSION_2_0");
}

} // namespace glewinit
