/*
 * Scores an atlas placement by counting grid points that lie inside one implicit polynomial and
 * outside the other. calc_C first places the atlas mesh with the current parameters, then reverses
 * them to carry each grid point back towards the atlas, where the atlas polynomial is evaluated;
 * the target polynomial is evaluated at the grid point itself. The coefficient lists and the atlas
 * matrix must be assigned beforehand.
 */
#include "hxmeshvolume/fit/mesh_transform2.h"

#include "hxmeshvolume/fit/mesh_fit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace IA3D {

namespace {

// Stops at the shorter of basis and coefficients; an empty list gives 0, which calc_C counts as
// outside.
double evalPoly(const polynom& poly, const std::vector<double>& a, double x, double y, double z)
{
    const std::vector<double> v{x, y, z};
    double f = 0.0;
    for (std::size_t k = 0; k < poly.terms.size() && k < a.size(); ++k)
        f += a[k] * poly.calc(v, static_cast<unsigned>(k));
    return f;
}

} // namespace

mesh_transform2::mesh_transform2(mesh& tg, mesh& atl, int n, double cube) : mesh_transform(tg, atl, n), cubesize(cube)
{
    atlas_transform.loadIdentity();
}

void mesh_transform2::assign_atlas_transform(const ::matrix* m)
{
    // A null matrix keeps the one already held, at first the identity.
    if (!m)
        return;
    for (int i = 0; i < 16; ++i)
        atlas_transform.m[i] = -m->m[i];
    for (int d = 0; d < 3; ++d)
        atlas_transform.m[5 * d] = 1.0 / m->m[5 * d];
}

double mesh_transform2::calc_C()
{
    make_matrices();
    calc_all_points();
    // Thrown before the parameters are reversed, so `at` is unchanged.
    if (atlas->triangles.empty() || target->triangles.empty())
        throw std::runtime_error("Use clear() instead of resize() to set the matrix's width and height to zero.");
    // The order comes from the list's length: 10 coefficients mean order 2. An unlisted length
    // falls back to order 1, which uses four coefficients at most.
    const polynom atlasPoly(polynom::get_rank_from_size_for_dim3(static_cast<int>(implicit_atlas.size())), 3);
    const polynom targetPoly(polynom::get_rank_from_size_for_dim3(static_cast<int>(implicit_target.size())), 3);
    reverse_at();
    make_matrices();
    grid_box[0] = std::min(target->x_range.first, atlas->x_range.first);
    grid_box[1] = std::max(target->x_range.second, atlas->x_range.second);
    grid_box[2] = std::min(target->y_range.first, atlas->y_range.first);
    grid_box[3] = std::max(target->y_range.second, atlas->y_range.second);
    grid_box[4] = std::min(target->z_range.first, atlas->z_range.first);
    grid_box[5] = std::max(target->z_range.second, atlas->z_range.second);
    const double c = cubesize;
    double count = 0.0;
    // A zero, negative or non-finite size skips the count, as the divisions below need a usable
    // step.
    if (c > 0.0 && std::isfinite(c)) {
        // For a width of 10 and a step of 4 this is floor(14 / 4) = 3; the loop includes 3, so the
        // samples at 0, 4, 8 and 12 reach past the far side.
        const long nx = static_cast<long>(std::floor((grid_box[1] - grid_box[0] + c) / c));
        const long ny = static_cast<long>(std::floor((grid_box[3] - grid_box[2] + c) / c));
        const long nz = static_cast<long>(std::floor((grid_box[5] - grid_box[4] + c) / c));
        const double* m = atlas_transform.m;
        for (long k = 0; k <= nz; ++k)
            for (long j = 0; j <= ny; ++j)
                for (long i = 0; i <= nx; ++i) {
                    const mesh::_Point g(grid_box[0] + i * c, grid_box[2] + j * c, grid_box[4] + k * c);
                    mesh::_Point q;
                    calc_point(g, q);
                    const double x = m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12];
                    const double y = m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13];
                    const double z = m[2] * q.x + m[6] * q.y + m[10] * q.z + m[14];
                    // Inside means strictly below zero; a point exactly on a surface counts as
                    // outside.
                    const bool fa = evalPoly(atlasPoly, implicit_atlas, x, y, z) < 0.0;
                    const bool ft = evalPoly(targetPoly, implicit_target, g.x, g.y, g.z) < 0.0;
                    if (fa != ft)
                        count += 1.0;
                }
    }
    // Reversing again brings back the caller's parameters, up to rounding, and the matrices must
    // follow them.
    reverse_at();
    make_matrices();
    return count;
}

} // namespace IA3D
