#pragma once
/// \brief The camera geometry of a sequence's first acquisition and the mask of the surface mesh
/// as that camera sees it, used by the tomography palettes' alignment check.
///
/// The geometry comes from the acquisition record: the CCD width, the photograph's field of view,
/// the shelf's galvo (or, on a CT-turntable instrument, projector) distance and lens distance of
/// that field of view, the subject height, and, with the side-view mirror on, the mirror's offset,
/// angle, the stage offset and the x-grid centre; "MirrorParams.txt" of the sequence folder
/// overrides the mirror values. The mask is 255 where a visible part of the mesh projects (the top
/// view and, with a mirror angle θ, the side views at −2θ and +2θ), closed with a 5 × 5 filter.

#include "hxmeshvolume/mesh/mesh_utils.h"

#include <QString>

#include <vector>

class CILImage;
class CPLClickInfo;

namespace IA3D {
class mesh;
}

struct MeshProjectionGeometry {
    bool ct = false;
    float ccdPixels = 0.0f;
    float fovCm = 0.0f;
    float sourceHeight = 0.0f;   ///< shelf distance − 40
    float lensDistance = 0.0f;   ///< Big L
    float subjectHeight = 0.0f;  ///< cm, after the CT platform correction
    float stageOffset = 0.0f;
    float mirrorOffset = 0.0f;
    float mirrorAngle = 0.0f;    ///< degrees
    float xGridOffset = 0.0f;    ///< mm
    bool mirrorFromFile = false;
};

/// Reads the geometry from \a oRecord (\a bCT: the instrument has a CT turntable) and, when the
/// mirror is on, from "MirrorParams.txt" in \a strSequenceFolder. False with the logged error text
/// in \a strError when a required value cannot be read.
bool readMeshProjectionGeometry(CPLClickInfo& oRecord, bool bCT, const QString& strSequenceFolder,
                                MeshProjectionGeometry& oGeometry, QString& strError);

/// The views to draw: the top view, then, for a mirror angle other than 0 (NaN included), the
/// side views at −2θ and +2θ with the x offset ±mirror offset (by the sign of the angle) plus the
/// x-grid offset.
std::vector<IA3D::mesh_utils::viewinfo> meshProjectionViews(const MeshProjectionGeometry& oGeometry);

/// Replaces \a pImage by the mask of \a oMesh in \a lstViews: a zeroed copy marked by the views,
/// flipped, dilated and eroded 5 × 5. False (image unchanged) when the projection fails.
bool drawMeshProjectionMask(CILImage* pImage, IA3D::mesh& oMesh, std::vector<IA3D::mesh_utils::viewinfo>& lstViews);
