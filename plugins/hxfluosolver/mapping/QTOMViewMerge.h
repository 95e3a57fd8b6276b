#pragma once
/// \brief Merging the photon densities of several camera views (the top view and the mirrored
/// side views) into one value per image and vertex: the mean of the views that mapped a positive
/// value, each weighted by how squarely the surface faces it.

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include <vector>

/// Per vertex of \a oMesh seen in \a oView: the z component of its outward normal after the
/// view's transformation when that exceeds \a dCosineLimit, else 0. Side views (angle ≠ 0) flip
/// the copy's triangles before the transformation, as the mirror image does.
std::vector<double> qtomViewWeights(const IA3D::mesh& oMesh, const IA3D::mesh_utils::viewinfo& oView, double dCosineLimit);

/// \a top[i][k] becomes the weighted mean over the top value (weight \a topWeight[k]) and the
/// side values (weights \a sideWeights[s][k]) that are above 0; 0 where no view saw the vertex.
/// The top entry counts only when it was mapped (above 0); an empty \a topWeight means the top
/// view was not taken.
void qtomMergeViews(std::vector<std::vector<float>>& top, const std::vector<double>& topWeight,
                    const std::vector<std::vector<std::vector<float>>>& sides,
                    const std::vector<std::vector<double>>& sideWeights);

/// The view of one angle (degrees): rotation 2·angle, the mirror axis at +offset for angles ≥ 0
/// and −offset below.
IA3D::mesh_utils::viewinfo qtomView(int nAngle, bool bCT, float fFovMm, float fBigL, float fShelf, float fSubjectCm,
                                    float fStageOffset, float fMirrorOffset);
