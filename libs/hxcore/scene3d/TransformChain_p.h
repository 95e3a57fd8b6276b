#pragma once
// The transformation that places a node in the scene: its own transformation multiplied on the
// right by each ancestor's, up to the root. Nodes that are not 3D objects (plain grouping nodes)
// carry no transformation.

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DObject.h"

namespace scene3d {

inline matrix accumulatedTransformation(C3DSGNode* pNode)
{
    matrix oResult;
    for (C3DSGNode* p = pNode; p; p = p->getParent())
        if (auto* pObject = qobject_cast<C3DObject*>(p))
            oResult = oResult * pObject->getTransformation();
    return oResult;
}

/// The two corners moved by the accumulated transformation, not re-sorted.
inline void transformCorners(C3DSGNode* pNode, Coord3d& oMin, Coord3d& oMax)
{
    const matrix oChain = accumulatedTransformation(pNode);
    const Vec3f a = Vec3f(oMin.x, oMin.y, oMin.z) * oChain;
    const Vec3f b = Vec3f(oMax.x, oMax.y, oMax.z) * oChain;
    oMin = Coord3d{a.x, a.y, a.z};
    oMax = Coord3d{b.x, b.y, b.z};
}

} // namespace scene3d
