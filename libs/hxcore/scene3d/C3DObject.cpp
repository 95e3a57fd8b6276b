#include "hxcore/scene3d/C3DObject.h"

C3DObject::C3DObject(const QString& strName)
    : C3DSGNode(strName)
{
}

C3DObject::C3DObject(const C3DObject& other)
    : C3DSGNode(other)
    , m_eDrawMode(other.m_eDrawMode)
    , m_eShadeMode(other.m_eShadeMode)
    , m_bDisplayed(other.m_bDisplayed)
    , m_oTransformation(other.m_oTransformation)
{
}

C3DObject::~C3DObject() = default;

Coord3d C3DObject::getCenter()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return Coord3d{(oMin.x + oMax.x) / 2.0, (oMin.y + oMax.y) / 2.0, (oMin.z + oMax.z) / 2.0};
}

Coord3d C3DObject::getMin()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return oMin;
}

Coord3d C3DObject::getMax()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return oMax;
}
