/*
 * Rates how squarely each view faces every vertex, then blends the densities of several views into
 * the top array in place. Both steps index by vertex, so weights and densities must share one
 * vertex numbering. A weight of 0 takes a view out of both sums for that vertex.
 */
#include "QTOMViewMerge.h"

#include "tomosolver/FluorescenceFit.h"

#include <cmath>

std::vector<double> qtomViewWeights(const IA3D::mesh& oMesh, const IA3D::mesh_utils::viewinfo& oView, double dCosineLimit)
{
    IA3D::mesh oCopy = oMesh;
    if (oView.angle != 0.0) {
        oCopy.flip_triangle_orientation();
        IA2D::matrix<double> oTransform = oView.getTransformation();
        oCopy.transform(oTransform, false);
    } else {
        // The unrotated view goes through the same transform call with an identity matrix, so both
        // branches read their normals after a transformation.
        IA2D::matrix<double> oIdentity(4, 4, 0.0);
        for (std::size_t i = 0; i < 4; ++i)
            oIdentity.at(i, i) = 1.0;
        oCopy.transform(oIdentity, false);
    }
    // Vertices without a stored normal keep the weight 0.
    std::vector<double> weights(oCopy.points.size(), 0.0);
    for (size_t k = 0; k < weights.size() && k < oCopy.point_normals.size(); ++k) {
        const double z = oCopy.get_out_point_normal(k).z;
        weights[k] = z > dCosineLimit ? z : 0.0;
    }
    return weights;
}

void qtomMergeViews(std::vector<std::vector<float>>& top, const std::vector<double>& topWeight,
                    const std::vector<std::vector<std::vector<float>>>& sides,
                    const std::vector<std::vector<double>>& sideWeights)
{
    for (size_t i = 0; i < top.size(); ++i) {
        for (size_t k = 0; k < top[i].size(); ++k) {
            double sum = 0.0;
            double value = 0.0;
            // A top density of 2 with weight 0.5 and a side density of 4 with weight 1 give (1 +
            // 4) / 1.5 = 3.33.
            if (top[i][k] > 0.0f && k < topWeight.size()) {
                value = double(top[i][k]) * topWeight[k];
                sum = topWeight[k];
            }
            for (size_t s = 0; s < sides.size() && s < sideWeights.size(); ++s) {
                if (i >= sides[s].size() || k >= sides[s][i].size() || k >= sideWeights[s].size())
                    continue;
                const float v = sides[s][i][k];
                if (v > 0.0f) {
                    value += double(v) * sideWeights[s][k];
                    sum += sideWeights[s][k];
                }
            }
            // The sum is also 0 when the views that mapped the vertex all have weight 0; the old
            // top value is then overwritten with 0.
            top[i][k] = sum > 0.0 ? float(value / sum) : 0.0f;
        }
    }
}

IA3D::mesh_utils::viewinfo qtomView(int nAngle, bool bCT, float fFovMm, float fBigL, float fShelf, float fSubjectCm,
                                    float fStageOffset, float fMirrorOffset)
{
    return TomoSolver::fluorescenceView(nAngle, bCT, fFovMm, fBigL, fShelf, fSubjectCm, fStageOffset, fMirrorOffset);
}
