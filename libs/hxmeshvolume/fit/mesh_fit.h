#pragma once
/// \brief Implicit polynomial fit of a closed mesh: f = 0 on the surface, about -d behind it and
/// +d in front of it along the triangle normals, by least squares over four sample layers.
///
/// `IA3D::polynom` is the monomial basis (all non-decreasing index lists of `order` entries from
/// 0 to the number of variables, in lexicographic order; this order fixes the meaning of stored
/// coefficient lists). `IA3D::mesh_fit` binds a caller's mesh, samples it, solves the normal
/// equations and evaluates or polygonizes the fitted polynomial. No shared state.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/voxel/polygonizer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT polynom {
public:
    polynom(int order, int variables);

    template <class T>
    T calc(const std::vector<T>& values, unsigned row) const
    {
        T v = T(1);
        for (int e : terms[row])
            if (e != 0)
                v *= values[static_cast<std::size_t>(e - 1)];
        return v;
    }

    /// The order whose three-variable basis has \a size terms (1 to 12); 1 for any other size.
    static int get_rank_from_size_for_dim3(int size);

    std::vector<std::vector<int>> terms;
    int order = 0;
    int base = 0;
};

class HXMESHVOLUME_EXPORT mesh_fit {
public:
    /// Throws std::runtime_error when the mesh has no triangles (the design matrix would be empty).
    mesh_fit(mesh& surface, int order, double layer_distance);
    virtual ~mesh_fit() = default;

    void find_centroids();
    void move_centroids(double s, std::vector<mesh::_Point>& out) const;
    /// Needs the centroids and current per-triangle normals of the surface.
    void make_M();
    void make_m(const mesh::_Point& p, unsigned row);
    /// False, coefficients unchanged, when the normal equations are singular.
    bool calculate_a();
    const std::vector<double>& get_a() const { return a; }
    double calc_point(const mesh::_Point& p) const;
    /// Replaces the surface's points, triangles and normals by the polygonized zero set started
    /// at (x, y, z); the surface is unchanged when no start is found (the exception passes).
    void tile(double x, double y, double z, double size);
    static void tile_from_polygonizer(mesh& m, const Polygonizer& p);
    void crop(std::pair<double, double> x, std::pair<double, double> y, std::pair<double, double> z);

    uint64_t n_terms = 0;
    mesh& surface;
    std::vector<mesh::_Point> centroids;
    double layer_distance = 0.0;
    std::vector<double> a;
    IA2D::matrix<double> M;
    polynom poly;
};

/// The fit seen as an implicit function for the polygonizer.
class HXMESHVOLUME_EXPORT Polynomial6th : public ImplicitFunction {
public:
    explicit Polynomial6th(const mesh_fit* fit) : m_fit(fit), m_a(fit->a) {}
    double eval(double x, double y, double z) override;

private:
    const mesh_fit* m_fit;
    std::vector<double> m_a;
};

HXMESHVOLUME_EXPORT void crop_point(double& v, std::pair<double, double> range);
HXMESHVOLUME_EXPORT bool pt_in_range(const mesh::_Point& p, std::pair<double, double> x, std::pair<double, double> y,
                                     std::pair<double, double> z);

} // namespace IA3D
