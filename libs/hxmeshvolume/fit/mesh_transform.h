#pragma once
/// \brief `IA3D::mesh_transform`: a nine-parameter transform (scales, translations, rotation
/// angles) carrying an atlas surface onto a target surface, found by bounded least squares on
/// nearest-point residuals or estimated from the sizes alone.
///
/// The parameter vector `at`: scale x, y, z; translation x, y, z; angles about x, y, z (radians).
/// A point maps to A p + t with A = S Rx (Ry Rz). The search fits 9 parameters, 7 (one common
/// scale) or 6 (translations and angles, scales 1); scales stay in [0.01, 20] and angles in
/// [-pi/6, pi/6]. The transform binds both meshes (it owns neither) and keeps the fitter of a
/// running search to itself, so searches on different threads do not meet.

#include "hxmeshvolume_export.h"

#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <vector>

class matrix;

namespace IA3D {

class atlas_fit;

class HXMESHVOLUME_EXPORT mesh_transform {
public:
    mesh_transform(mesh& target, mesh& atlas, int n_params);
    explicit mesh_transform(int n_params);
    mesh_transform(const mesh_transform&) = delete;
    mesh_transform& operator=(const mesh_transform&) = delete;
    virtual ~mesh_transform();

    virtual double calc_C();
    virtual void assign_implicit_target(const std::vector<double>&) {}
    virtual void assign_implicit_atlas(const std::vector<double>&) {}
    virtual void set_cubesize(double) {}
    virtual void assign_atlas_transform(const ::matrix*) {}

    void make_matrices();
    void calc_A();
    void calc_point(const mesh::_Point& p, mesh::_Point& q) const;
    void calc_all_points();
    void reverse_at();
    void set_at(const double* values);
    const std::vector<double>& get_at() const { return at; }

    void transform(mesh& m);
    void transform(mesh& m, const std::vector<double>& params);
    void reverse_transform(mesh& m);

    /// Residuals for the trial parameters: per target point the squared distance to the nearest
    /// transformed atlas point with a compatible normal (dot product at least 0.01), then per
    /// transformed atlas point the same towards the target; an entry without such a partner takes
    /// the plain nearest squared distance. Throws the int -1 for a wrong parameter count.
    virtual VTNT::Vector<float> calc_C(const VTNT::Vector<float>& p);
    /// With \a fast the size-only estimate, otherwise the least-squares search. False, `at`
    /// unchanged, for a parameter count other than 0, 6, 7, 9 or a search that fails (empty
    /// meshes, residuals that cannot be evaluated).
    bool find(bool fast);
    void find_fast();
    /// Turns the target mesh about the origin so that its points spread widest along y (largest
    /// sum of y^2), by conjugate gradients over three angles (ftol 0.1, numerical gradient).
    void find_max_Y();
    /// The status of the last search (see the fitter's status list).
    int last_status() const { return m_status; }

    mesh* target = nullptr;
    mesh* atlas = nullptr;
    int64_t n_params = 0;
    IA2D::matrix<double> S, Rx, Ry, Rz, A;
    std::vector<double> t;
    std::vector<double> at;
    mesh transformed;
    atlas_fit* fitter = nullptr;
    int64_t first_param = 0;

protected:
    /// Writes the trial parameters into `at` (checking their count) and maps the atlas.
    void apply_trial(const VTNT::Vector<float>& p);

private:
    int m_status = 0;
};

/// The mesh whose rotation search runs on the calling thread.
extern HXMESHVOLUME_EXPORT thread_local mesh* g_mesh;
/// Minus the spread along y of the mesh behind g_mesh turned by p[1..3] (z, y, x angles).
HXMESHVOLUME_EXPORT double mesh_nr_f(double p[]);
/// The gradient of mesh_nr_f at p[1..3] into g[1..3] (steps of 0.1 from the turned mesh).
HXMESHVOLUME_EXPORT void mesh_nr_g(double p[], double g[], double unused[]);
/// mesh_nr_f and mesh_nr_g with zero-based arrays; returns 0.
HXMESHVOLUME_EXPORT int mesh_tnc2(double x[], double* f, double g[], void* state);

} // namespace IA3D
