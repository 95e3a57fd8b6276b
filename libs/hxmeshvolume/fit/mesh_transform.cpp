/*
 * Moves an atlas mesh by scales, angles and a translation, and searches for the values that bring
 * it closest to a target mesh. The values live in `at`; make_matrices turns them into A and t,
 * which calc_point applies, so a change to `at` has no effect until make_matrices runs. During a
 * search the fitter calls atlas_fit::myfun, which reaches the running object through the thread's
 * g_mt pointer, and calc_C then writes the trial into `at`, moves the atlas into `transformed` and
 * returns the residuals. find keeps the best values or restores the old ones.
 */
#include "hxmeshvolume/fit/mesh_transform.h"

#include "hxmeshvolume/fit/atlas_fit_p.h"
#include "hxmeshvolume/mesh/errors.h"
#include "hxmeshvolume/mesh/mesh_move.h"
#include "hxmeshvolume/mesh/PointGrid_p.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace IA3D {

// Set by find for the length of a search and then put back, so a search started inside another one
// returns to the outer object.
thread_local mesh_transform* g_mt = nullptr;

VTNT::Vector<float> atlas_fit::myfun(const VTNT::Vector<float>& p)
{
    // A failing residual (wrong size, overflow) passes to the fitter, which ends the search.
    if (!g_mt)
        throw std::runtime_error("no running atlas fit");
    return g_mt->calc_C(p);
}

namespace {

// Index in `at` of the first fitted value: six parameters start at the translations (3), seven at
// scale z (2), which then serves as the common scale.
int64_t firstParamOf(int64_t n) { return n == 6 ? 3 : (n == 7 ? 2 : 0); }

void initMatrices(mesh_transform& m)
{
    m.S = IA2D::matrix<double>(3, 3, 0.0);
    m.Rx = m.S;
    m.Ry = m.S;
    m.Rz = m.S;
    m.A = m.S;
    // These ones on the diagonals are never written by make_matrices, which fills just the four
    // entries that depend on the angle. A itself stays zero until make_matrices has run.
    m.Rx.at(0, 0) = 1.0;
    m.Ry.at(1, 1) = 1.0;
    m.Rz.at(2, 2) = 1.0;
    m.t.assign(3, 0.0);
    m.at = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
}

} // namespace

mesh_transform::mesh_transform(mesh& tg, mesh& atl, int n) : target(&tg), atlas(&atl), n_params(n), transformed(atl)
{
    first_param = firstParamOf(n_params);
    initMatrices(*this);
}

// Without outside meshes both pointers refer to the object's own mesh, which makes calc_all_points
// work in place.
mesh_transform::mesh_transform(int n) : target(&transformed), atlas(&transformed), n_params(n)
{
    first_param = firstParamOf(n_params);
    initMatrices(*this);
}

mesh_transform::~mesh_transform() { delete fitter; }

// Read from the right, a point is turned about z, then y, then x, and scaled last; calc_point adds
// t after that.
void mesh_transform::calc_A()
{
    IA2D::matrix<double> yz, sx;
    IA2D::product(Ry, Rz, yz);
    IA2D::product(S, Rx, sx);
    IA2D::product(sx, yz, A);
}

void mesh_transform::make_matrices()
{
    S.clear_buffer();
    S.at(0, 0) = at[0];
    S.at(1, 1) = at[1];
    S.at(2, 2) = at[2];
    const double c6 = std::cos(at[6]), s6 = std::sin(at[6]);
    const double c7 = std::cos(at[7]), s7 = std::sin(at[7]);
    const double c8 = std::cos(at[8]), s8 = std::sin(at[8]);
    // The sign of the sine differs by axis: a quarter turn about z takes (1, 0, 0) to (0, -1, 0),
    // while one about y takes (0, 0, 1) to (1, 0, 0).
    Rx.at(1, 1) = c6;
    Rx.at(1, 2) = s6;
    Rx.at(2, 1) = -s6;
    Rx.at(2, 2) = c6;
    Ry.at(0, 0) = c7;
    Ry.at(0, 2) = s7;
    Ry.at(2, 0) = -s7;
    Ry.at(2, 2) = c7;
    Rz.at(0, 0) = c8;
    Rz.at(0, 1) = s8;
    Rz.at(1, 0) = -s8;
    Rz.at(1, 1) = c8;
    t = {at[3], at[4], at[5]};
    calc_A();
}

void mesh_transform::calc_point(const mesh::_Point& p, mesh::_Point& q) const
{
    q = mesh::_Point(A.at(0, 0) * p.x + A.at(0, 1) * p.y + A.at(0, 2) * p.z + t[0],
                     A.at(1, 0) * p.x + A.at(1, 1) * p.y + A.at(1, 2) * p.z + t[1],
                     A.at(2, 0) * p.x + A.at(2, 1) * p.y + A.at(2, 2) * p.z + t[2]);
}

void mesh_transform::calc_all_points()
{
    // With a separate atlas each call starts from its unmoved points, so trials do not add up. In
    // the other branch the points are overwritten, and a second call moves them again.
    if (&transformed != atlas) {
        if (transformed.points.size() != atlas->points.size())
            transformed.points.resize(atlas->points.size());
        if (transformed.triangles.size() != atlas->triangles.size())
            transformed.triangles = atlas->triangles;
        for (std::size_t i = 0; i < atlas->points.size(); ++i)
            calc_point(atlas->points[i], transformed.points[i]);
    } else {
        for (mesh::_Point& p : transformed.points) {
            mesh::_Point q;
            calc_point(p, q);
            p = q;
        }
    }
    transformed.calculate_normals();
}

// Inverts each value on its own: scale 2 becomes 0.5 and shift 3 becomes -3. A second call
// restores the values up to rounding. Scales must not be zero, and the matrices need rebuilding
// afterwards.
void mesh_transform::reverse_at()
{
    for (int k = 0; k < 3; ++k)
        at[static_cast<std::size_t>(k)] = 1.0 / at[static_cast<std::size_t>(k)];
    for (std::size_t k = 3; k < 9; ++k)
        at[k] = -at[k];
}

void mesh_transform::set_at(const double* values)
{
    // Values are read from scale x onwards, not from first_param: counts 6, 7 and 9 all read nine
    // numbers, and count 0 reads none.
    const int64_t n = std::min<int64_t>(9, n_params + first_param);
    for (int64_t k = 0; k < n; ++k)
        at[static_cast<std::size_t>(k)] = values[k];
}

// Writes the moved atlas into m, replacing its points and triangles. The overload with a parameter
// list moves m's own points instead.
void mesh_transform::transform(mesh& m)
{
    make_matrices();
    if (&m != atlas)
        m.triangles = atlas->triangles;
    m.points.resize(atlas->points.size());
    for (std::size_t i = 0; i < atlas->points.size(); ++i) {
        mesh::_Point q;
        calc_point(atlas->points[i], q);
        m.points[i] = q;
    }
}

void mesh_transform::transform(mesh& m, const std::vector<double>& params)
{
    // The values stay in `at` after the call; a list shorter than nine leaves the remaining
    // entries as they were.
    for (std::size_t k = 0; k < 9 && k < params.size(); ++k)
        at[k] = params[k];
    make_matrices();
    for (mesh::_Point& p : m.points) {
        mesh::_Point q;
        calc_point(p, q);
        p = q;
    }
}

void mesh_transform::reverse_transform(mesh& m)
{
    // `at` and the matrices stay reversed on return, so a second call would apply the forward
    // values again.
    reverse_at();
    make_matrices();
    for (mesh::_Point& p : m.points) {
        mesh::_Point q;
        calc_point(p, q);
        p = q;
    }
}

// Sums plain distances from the target points to the atlas points, one way and without regard to
// normals, unlike the residual overload.
double mesh_transform::calc_C()
{
    make_matrices();
    calc_all_points();
    if (target->points.empty())
        return 0.0;
    // Must be built after calc_all_points, as the grid serves lookups among the moved points.
    const detail::PointGrid grid(transformed.points);
    double sum = 0.0;
    for (const mesh::_Point& p : target->points) {
        double d2 = std::numeric_limits<double>::max();
        grid.nearest(p, &d2);
        sum += std::sqrt(d2);
    }
    return sum;
}

void mesh_transform::apply_trial(const VTNT::Vector<float>& p)
{
    // Checked before anything is written, so a wrong count leaves `at` unchanged.
    if (p.dim() != n_params || n_params + first_param > 9) {
        std::cout << "parameter size is wrong\n";
        throw errors::wrong_parameter_count;
    }
    for (int64_t j = 0; j < n_params; ++j)
        at[static_cast<std::size_t>(first_param + j)] = p[j];
    if (first_param == 2)
        at[0] = at[1] = at[2];
    else if (first_param == 3)
        at[0] = at[1] = at[2] = 1.0;
    make_matrices();
    calc_all_points();
}

VTNT::Vector<float> mesh_transform::calc_C(const VTNT::Vector<float>& p)
{
    apply_trial(p);
    const std::size_t n = target->points.size(), m = transformed.points.size();
    if (n > std::numeric_limits<std::size_t>::max() - m)
        throw std::runtime_error(errors::too_many_points);
    // Target points come first: with 100 target and 80 atlas points, entries 0 to 99 belong to the
    // target and 100 to 179 to the atlas.
    VTNT::Vector<float> r(static_cast<VTNT::Subscript>(n + m), std::numeric_limits<float>::infinity());
    const std::vector<mesh::_Vector>& tn = target->point_normals;
    const std::vector<mesh::_Vector>& an = atlas->point_normals;
    const std::vector<mesh::_Vector>& trn = transformed.point_normals;
    const detail::PointGrid toAtlas(transformed.points);
    const detail::PointGrid toTarget(target->points);
    // An index without a normal counts as incompatible, so a mesh lacking normals falls back to
    // the plain nearest point.
    auto compatible = [](const std::vector<mesh::_Vector>& a, std::size_t i, const std::vector<mesh::_Vector>& b,
                         std::size_t k) { return i < a.size() && k < b.size() && dot_product(a[i], b[k]) >= 0.01; };
    for (std::size_t j = 0; j < n; ++j) {
        double d2 = std::numeric_limits<double>::max();
        const std::size_t k = toAtlas.nearest(target->points[j], [&](std::size_t kk) { return compatible(tn, j, an, kk); }, &d2);
        if (k == detail::PointGrid::npos)
            toAtlas.nearest(target->points[j], &d2);
        r[static_cast<VTNT::Subscript>(j)] = static_cast<float>(d2);
    }
    for (std::size_t k = 0; k < m; ++k) {
        double d2 = std::numeric_limits<double>::max();
        const std::size_t j =
            toTarget.nearest(transformed.points[k], [&](std::size_t jj) { return compatible(tn, jj, trn, k); }, &d2);
        if (j == detail::PointGrid::npos)
            toTarget.nearest(transformed.points[k], &d2);
        r[static_cast<VTNT::Subscript>(n + k)] = static_cast<float>(d2);
    }
    return r;
}

bool mesh_transform::find(bool fast)
{
    if (fast) {
        find_fast();
        return true;
    }
    if (n_params != 0 && n_params != 6 && n_params != 7 && n_params != 9)
        return false;
    if (n_params == 0)
        return true;
    // Each trial overwrites `at`, so a failed search needs this copy to undo them.
    const std::vector<double> before = at;
    mesh_transform* const outer = g_mt;
    g_mt = this;
    delete fitter;
    fitter = new atlas_fit();
    for (int64_t i = 0; i < n_params; ++i) {
        // Maps the fitter's index to `at`: with seven parameters, i = 0 is the common scale, 1 to
        // 3 are the translations, which stay unbounded, and 4 to 6 are the angles.
        const int64_t k = first_param + i;
        VTNT::MPFIT_PARINFO rec;
        rec.value = static_cast<float>(at[static_cast<std::size_t>(k)]);
        rec.step = 0.1f;
        if (k <= 2) {
            rec.limited_lower = rec.limited_upper = true;
            rec.lower = 0.01f;
            rec.upper = 20.0f;
            rec.step = 0.01f;
        } else if (k >= 6) {
            rec.limited_lower = rec.limited_upper = true;
            rec.lower = -0.5235988f;
            rec.upper = 0.5235988f;
        }
        fitter->AddParam(rec);
    }
    m_status = fitter->mpfit(std::cout);
    const bool ok = m_status > 0;
    if (ok) {
        // The last trial need not be the best one, so the best values are written back. The
        // matrices and `transformed` still belong to the last trial.
        const VTNT::Vector<float>& best = fitter->best();
        for (int64_t j = 0; j < n_params; ++j)
            at[static_cast<std::size_t>(first_param + j)] = best[j];
        if (first_param == 2)
            at[0] = at[1] = at[2];
        else if (first_param == 3)
            at[0] = at[1] = at[2] = 1.0;
    } else {
        at = before;
    }
    delete fitter;
    fitter = nullptr;
    g_mt = outer;
    return ok;
}

// Sets translations and angles to zero and takes just the three scales from adjust_size. The mover
// works on a copy, and n_params plays no part.
void mesh_transform::find_fast()
{
    at.assign(9, 0.0);
    mesh scratch(*target);
    mesh_move mover(scratch);
    const std::vector<double> f = mover.adjust_size(*atlas, *target);
    at[0] = f[0];
    at[1] = f[1];
    at[2] = f[2];
}

} // namespace IA3D
