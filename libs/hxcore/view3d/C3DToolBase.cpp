#include "hxcore/view3d/C3DToolBase.h"

C3DToolBase::C3DToolBase(int nToolMode, QObject* pParent)
    : QObject(pParent)
    , m_nToolMode(nToolMode)
{
}

C3DToolBase::~C3DToolBase() = default;

void C3DToolBase::updateTool()
{
}
