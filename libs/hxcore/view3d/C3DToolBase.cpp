#include <GL/glew.h>
#include <GL/glu.h>
#include "hxcore/view3d/C3DToolBase.h"
#include "hxcore/view3d/C3DScene.h"

C3DToolBase::C3DToolBase(C3DScene* pScene)
    : m_pScene(pScene)
{
}

C3DToolBase::~C3DToolBase() = default;

// The base tool takes no event, draws nothing and holds no state to reset or update; the tools
// override what they need.

bool C3DToolBase::mousePressEvent(QMouseEvent*)
{
    return false;
}

bool C3DToolBase::mouseMoveEvent(QMouseEvent*)
{
    return false;
}

bool C3DToolBase::mouseReleaseEvent(QMouseEvent*)
{
    return false;
}

void C3DToolBase::keyPressEvent(QKeyEvent*)
{
    // A tool takes no keys unless it overrides this.
}

void C3DToolBase::keyReleaseEvent(QKeyEvent*)
{
    // A tool takes no keys unless it overrides this.
}

bool C3DToolBase::isKeyHandled(int)
{
    return false;
}

void C3DToolBase::draw()
{
    // A tool that shows nothing in the scene needs no drawing.
}

void C3DToolBase::reset()
{
    // A tool that keeps no state has nothing to reset.
}

void C3DToolBase::updateTool()
{
    // A tool that keeps no state has nothing to update.
}

void C3DToolBase::setMode(int)
{
    // A tool with a single mode has nothing to switch.
}

long C3DToolBase::pickFirstName(int x, int y, double dBox, const std::function<void()>& drawPickables)
{
    if (!m_pScene)
        return 0;
    GLuint buffer[64] = {};
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glSelectBuffer(64, buffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    gluPickMatrix(x, y, dBox, dBox, viewport);
    m_pScene->setViewForPicking();
    glMatrixMode(GL_MODELVIEW);
    glInitNames();
    glPushName(0);
    glPushMatrix();
    drawPickables();
    const GLint nHits = glRenderMode(GL_RENDER);
    glPopMatrix();
    glPopName();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // The first record's first name: the first pickable item drawn under the box.
    if (nHits > 0 && buffer[0] > 0 && buffer[3] != 0)
        return long(buffer[3]);
    return nHits;
}
