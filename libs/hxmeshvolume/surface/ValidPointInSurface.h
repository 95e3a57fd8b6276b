#pragma once
/// \brief Inside test of a surface from two height maps seen from a view: a point is inside when
/// its height lies between the lowest and the highest surface height above its position.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <QMutex>

class CILImage;
class fVolumeGrid;

class HXMESHVOLUME_EXPORT ValidPointInSurface {
public:
    /// A mesh without points builds nothing: every point is then outside.
    explicit ValidPointInSurface(IA3D::mesh& surface);
    virtual ~ValidPointInSurface();
    ValidPointInSurface(const ValidPointInSurface&) = delete;
    ValidPointInSurface& operator=(const ValidPointInSurface&) = delete;

    /// Builds the two maps once (later calls do nothing); serialised by the object's mutex.
    void constructLowHightMap();
    /// (low + tolerance) <= p.z <= (high - tolerance), bounds in single precision.
    bool isPointInSurface(IA3D::mesh::_Point& p, double tolerance);
    /// Zeroes the voxels whose rotated centres are not inside and rescales the rest so that the
    /// grid's total is kept; `factor` follows the ratio of the new to the old maximum.
    void removeVoxelsOutsideSurface(fVolumeGrid& grid, bool multiCore, double tolerance);

    int state() const { return m_nState; }
    const CILImage* lowMap() const { return m_pLowMap; }
    const CILImage* highMap() const { return m_pHighMap; }

    /// Intersect the maps with those of a smoothed copy of the mesh shrunk by 2 %.
    bool m_bSmoothing = false;
    /// The view of the maps; may be replaced before they are built.
    IA3D::mesh_utils::viewinfo m_oView;

private:
    IA3D::mesh* m_pSurface = nullptr;
    CILImage* m_pLowMap = nullptr;
    CILImage* m_pHighMap = nullptr;
    int m_nState = -1;
    QMutex m_oMutex;
};
