/*
 * Extends mesh copying and solid drawing for light sources, lighting them with an extra light.
 */
#include <GL/glew.h>

#include "hxcore/scene3d/C3DSource.h"

C3DSource::C3DSource(const QString& strName)
    : C3DMesh(strName)
{
}

C3DSource::C3DSource(const C3DSource& other)
    : C3DMesh(other)
    , m_nReconType(other.m_nReconType)
    , m_fSourcePower(other.m_fSourcePower)
    , m_strLabelText(other.m_strLabelText)
{
}

C3DSource::~C3DSource() = default;

void C3DSource::renderSolid()
{
    glEnable(GL_LIGHT1);
    C3DMesh::renderSolid();
    // GL state outlives this call, so the light would otherwise affect later drawing.
    glDisable(GL_LIGHT1);
}
