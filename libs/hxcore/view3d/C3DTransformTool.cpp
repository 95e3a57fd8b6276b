#include "hxcore/view3d/C3DTransformTool.h"

C3DTransformTool::C3DTransformTool(QObject* pScene)
    : C3DToolBase(TransformTool, pScene)
{
}

C3DTransformTool::~C3DTransformTool() = default;

void C3DTransformTool::setToolHighlightColorRGB(const double rgb[3])
{
    if (!rgb)
        return;
    for (int i = 0; i < 3; ++i)
        m_adHighlightColor[i] = rgb[i];
}

void C3DTransformTool::setToolColorRGB(const double rgb[3])
{
    if (!rgb)
        return;
    for (int i = 0; i < 3; ++i)
        m_adToolColor[i] = rgb[i];
    m_oToolColor255 = Vec3f(rgb[0] * 255.0, rgb[1] * 255.0, rgb[2] * 255.0);
}
