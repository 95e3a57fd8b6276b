#pragma once
/// \brief Atlas fit by matched landmark pairs: a closed-form pre-alignment from the first three
/// pairs (plane normals, one in-plane angle, an optional scale, the mean translation), a
/// least-squares refinement by the parametric transform, and the application of both to organs.
///
/// Each pair holds a first point and a second point. The fit binds the caller's landmark list.

#include "hxmeshvolume_export.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/mesh_transform.h"

#include <utility>
#include <vector>

namespace IA3D {

using landmark_list = std::vector<std::pair<Coord3d, Coord3d>>;

/// The parametric transform on landmark points: the atlas holds the first points, the target the
/// second points, and the residuals are the coordinate differences of the pairs.
class HXMESHVOLUME_EXPORT landmark_transform : public mesh_transform {
public:
    explicit landmark_transform(int n_params);
    void load_landmark(const landmark_list& landmarks);
    VTNT::Vector<float> calc_C(const VTNT::Vector<float>& p) override;
    using mesh_transform::calc_C;

    mesh first_points;
    mesh second_points;
};

class HXMESHVOLUME_EXPORT LandmarkAtlasFit {
public:
    /// mode 0 rigid, 1 one common scale, 2 one scale per axis.
    LandmarkAtlasFit(const landmark_list& landmarks, int mode);

    /// False, nothing changed, with fewer than three pairs.
    bool Prealignment();
    /// False, nothing changed, with fewer than three pairs or when the search fails.
    bool FindFit();
    /// Maps every point of the organ by fit x prealignment and refreshes its normals and box.
    /// Throws the int -1000 unless both matrices are 4 x 4.
    void FitOrgan(mesh& organ) const;

    const landmark_list& landmarks;
    IA2D::matrix<double> prealignment;
    IA2D::matrix<double> fit;
    int mode = 0;
};

HXMESHVOLUME_EXPORT void setup_Rx(IA2D::matrix<double>& m, double a);
HXMESHVOLUME_EXPORT void setup_Ry(IA2D::matrix<double>& m, double a);
HXMESHVOLUME_EXPORT void setup_Rz(IA2D::matrix<double>& m, double a);
/// out = the affine map of v by the upper three rows of m; throws the int -1000 unless m is at
/// least 4 x 4.
HXMESHVOLUME_EXPORT void calc_new(const IA2D::matrix<double>& m, const mesh::_Vector& v, mesh::_Vector& out);
HXMESHVOLUME_EXPORT bool compare_x(const mesh::_Point& a, const mesh::_Point& b);
HXMESHVOLUME_EXPORT bool compare_y(const mesh::_Point& a, const mesh::_Point& b);
HXMESHVOLUME_EXPORT bool compare_z(const mesh::_Point& a, const mesh::_Point& b);

} // namespace IA3D
