#pragma once
/// \brief `IA3D::mesh_transform2`: the atlas transform judged by volume: the number of cells of
/// a grid over both surfaces where the target's and the transformed atlas's implicit polynomials
/// disagree about inside and outside.
///
/// Set up once (`assign_implicit_target`, `assign_implicit_atlas`, `assign_atlas_transform`,
/// optionally `set_cubesize`), then `calc_C` for each parameter set; `calc_C` leaves the
/// parameters as it found them.

#include "hxmeshvolume_export.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/mesh_transform.h"

#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_transform2 : public mesh_transform {
public:
    mesh_transform2(mesh& target, mesh& atlas, int n_params, double cube_size);

    /// The count of disagreeing cells; 0 for a cube size that is not positive. Throws
    /// std::runtime_error when either mesh has no triangles (it cannot carry a polynomial).
    double calc_C() override;
    using mesh_transform::calc_C;
    void assign_implicit_target(const std::vector<double>& c) override { implicit_target = c; }
    void assign_implicit_atlas(const std::vector<double>& c) override { implicit_atlas = c; }
    void set_cubesize(double c) override { cubesize = c; }
    /// A copy of m with every entry negated and the diagonal (0,0), (1,1), (2,2) replaced by the
    /// reciprocals of m's: the inverse of a pure axis scale or a pure translation. Entry (r, c)
    /// is element 4r + c, a row-vector map with the translation in row 3.
    void assign_atlas_transform(const ::matrix* m) override;

    double cubesize = 0.0;
    std::vector<double> implicit_target;
    std::vector<double> implicit_atlas;
    ::matrix atlas_transform;
    double grid_box[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace IA3D
