#include "hxcore/view3d/C3DToolBase.h"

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

void C3DToolBase::keyPressEvent(QKeyEvent*) {}

void C3DToolBase::keyReleaseEvent(QKeyEvent*) {}

bool C3DToolBase::isKeyHandled(int)
{
    return false;
}

void C3DToolBase::draw() {}

void C3DToolBase::reset() {}

void C3DToolBase::updateTool() {}

void C3DToolBase::setMode(int) {}
