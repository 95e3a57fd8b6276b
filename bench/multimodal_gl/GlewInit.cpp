/*
 * Sets up GLEW and counts drawn samples with an occlusion query, both in the current OpenGL
 * context.
 */
#include <GL/glew.h>

#include "GlewInit.h"

namespace glewinit {

bool initInCurrentContext()
{
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK && glewIsSupported("GL_VERSION_2_0");
}

unsigned samplesPassed(const std::function<void()>& draw)
{
    if (!GLEW_VERSION_1_5) {
        draw();
        return 0;
    }
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    // Asking for GL_QUERY_RESULT waits until the GPU has finished the draw.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
}

} // namespace glewinit
