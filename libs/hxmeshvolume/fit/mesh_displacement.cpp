/*
 * Builds a displacement field from an atlas surface to a target surface and carries it over to
 * other meshes through a voxel grid. Each atlas point gets one displacement, each voxel remembers
 * its nearest atlas point, and the smoothing turns the two into a vector W per voxel, which a mesh
 * point later picks up from the voxel it falls in. The steps share the public fields, so their
 * order matters: the inside test needs the stored inverse transform, and the smoothing needs both
 * the displacements and the inside flags. Refining the grid copies the flags of the coarse voxels,
 * which is why they are computed again afterwards.
 */
#include "hxmeshvolume/fit/mesh_displacement.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/PointGrid_p.h"
#include "hxmeshvolume/mesh/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <stdexcept>

namespace IA3D {

namespace {

using P = mesh::_Point;
using V = mesh::_Vector;

// Squared distance; enough for comparisons, and it saves the root.
double dist2(const P& a, const P& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z); }

// Triangles of a mesh by the grid cells their bounding boxes cover; a box query returns the
// triangles whose cells it meets, in ascending index order.
class TriangleGrid {
public:
    // Works in two passes: the first finds the extent and the largest bounding box side, the
    // second enters each triangle in the cells its box covers. The mesh is held by reference, so
    // it must outlive the grid and keep its points and triangles unchanged meanwhile.
    explicit TriangleGrid(const mesh& m) : m_m(m)
    {
        const std::size_t T = m.triangles.size();
        double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double hi[3] = {-lo[0], -lo[1], -lo[2]};
        double edge = 0.0;
        std::size_t counted = 0;
        for (const mesh::_Triangle& t : m.triangles) {
            double blo[3], bhi[3];
            // A triangle with a non-finite corner is left out here and in the second pass, so no
            // query returns it.
            if (!box(t, blo, bhi))
                continue;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], blo[k]);
                hi[k] = std::max(hi[k], bhi[k]);
                edge = std::max(edge, bhi[k] - blo[k]);
            }
            ++counted;
        }
        // With no usable triangle m_ok stays false and each query comes back empty.
        if (counted == 0)
            return;
        double ext = 0.0;
        for (int k = 0; k < 3; ++k) {
            m_lo[k] = lo[k];
            ext = std::max(ext, hi[k] - lo[k]);
        }
        // A cell is no smaller than the largest box side, so a triangle spreads over few cells,
        // and ext / 128 limits an axis to about 129 cells. For an extent of 100 and a largest side
        // of 2 the cell is 2 and the axis gets 51 cells. The 1e-9 avoids a division by zero when
        // all corners coincide.
        m_cell = std::max({edge, ext / 128.0, 1e-9});
        for (int k = 0; k < 3; ++k)
            m_dim[k] = std::min<long>(256, static_cast<long>((hi[k] - lo[k]) / m_cell) + 1);
        m_cells.assign(static_cast<std::size_t>(m_dim[0] * m_dim[1] * m_dim[2]), {});
        for (std::size_t i = 0; i < T; ++i) {
            double blo[3], bhi[3];
            if (!box(m.triangles[i], blo, bhi))
                continue;
            long c0[3], c1[3];
            for (int k = 0; k < 3; ++k) {
                c0[k] = cell(blo[k], k);
                c1[k] = cell(bhi[k], k);
            }
            for (long z = c0[2]; z <= c1[2]; ++z)
                for (long y = c0[1]; y <= c1[1]; ++y)
                    for (long x = c0[0]; x <= c1[0]; ++x)
                        m_cells[static_cast<std::size_t>((z * m_dim[1] + y) * m_dim[0] + x)].push_back(i);
        }
        m_ok = true;
    }

    // The result is a list of candidates, not of hits: a returned triangle may lie outside the
    // box, and a box beyond the grid is clamped to the border cells and returns their triangles.
    // The caller has to test each one.
    void query(const double lo[3], const double hi[3], std::vector<std::size_t>& out) const
    {
        out.clear();
        if (!m_ok)
            return;
        long c0[3], c1[3];
        for (int k = 0; k < 3; ++k) {
            if (!(std::isfinite(lo[k]) && std::isfinite(hi[k])))
                return;
            c0[k] = cell(lo[k], k);
            c1[k] = cell(hi[k], k);
        }
        for (long z = c0[2]; z <= c1[2]; ++z)
            for (long y = c0[1]; y <= c1[1]; ++y)
                for (long x = c0[0]; x <= c1[0]; ++x) {
                    const auto& v = m_cells[static_cast<std::size_t>((z * m_dim[1] + y) * m_dim[0] + x)];
                    out.insert(out.end(), v.begin(), v.end());
                }
        // A triangle entered in several cells turns up several times; sorting brings the copies
        // together for unique and gives the ascending order.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    // Fills lo and hi with the bounding box and returns false at the first non-finite coordinate,
    // when both are only partly computed. The vertex indices are used unchecked, so they must be
    // valid for the mesh.
    bool box(const mesh::_Triangle& t, double lo[3], double hi[3]) const
    {
        const P* p[3] = {&m_m.points[static_cast<std::size_t>(t.t1)], &m_m.points[static_cast<std::size_t>(t.t2)],
                         &m_m.points[static_cast<std::size_t>(t.t3)]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::numeric_limits<double>::max();
            hi[k] = -lo[k];
        }
        for (const P* q : p) {
            const double c[3] = {q->x, q->y, q->z};
            for (int k = 0; k < 3; ++k) {
                if (!std::isfinite(c[k]))
                    return false;
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        return true;
    }
    long cell(double v, int k) const
    {
        const double f = std::floor((v - m_lo[k]) / m_cell);
        // The negated comparison also sends NaN to cell 0. Both limits are applied before the
        // cast, since converting a double that does not fit into long is undefined.
        if (!(f >= 0.0))
            return 0;
        return f >= static_cast<double>(m_dim[k] - 1) ? m_dim[k] - 1 : static_cast<long>(f);
    }

    const mesh& m_m;
    bool m_ok = false;
    double m_lo[3] = {0, 0, 0};
    double m_cell = 1.0;
    long m_dim[3] = {1, 1, 1};
    std::vector<std::vector<std::size_t>> m_cells;
};

} // namespace

mesh_displacement::mesh_displacement(const mesh& tg, mesh& atl, double s) : target(tg), atlas(atl), step(s) {}

bool mesh_displacement::setAtlasTransformation(const ::matrix* mm)
{
    if (!mm)
        return false;
    const double* m = mm->m;
    const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // Written as a negation so that a NaN determinant is refused too.
    if (!(std::fabs(det) >= 1e-12))
        return false;
    // The inverse is the adjugate divided by the determinant, written out element by element. It
    // is stored with the translation for fill_voxel_array, which refuses to run until this 3 x 3
    // matrix exists.
    atlas_inverse.Reset(3, 3);
    atlas_inverse[0][0] = (e * i - f * h) / det;
    atlas_inverse[0][1] = (c * h - b * i) / det;
    atlas_inverse[0][2] = (b * f - c * e) / det;
    atlas_inverse[1][0] = (f * g - d * i) / det;
    atlas_inverse[1][1] = (a * i - c * g) / det;
    atlas_inverse[1][2] = (c * d - a * f) / det;
    atlas_inverse[2][0] = (d * h - e * g) / det;
    atlas_inverse[2][1] = (b * g - a * h) / det;
    atlas_inverse[2][2] = (a * e - b * d) / det;
    atlas_offset = P(m[12], m[13], m[14]);
    return true;
}

// Averages the normals of the triangles that meet at a point, without weighting by area. The mean
// is not scaled back to unit length: two perpendicular unit normals give a vector about 0.71 long.
// A point without triangles keeps its initial vector.
void mesh_displacement::calc_vertex_normals()
{
    vertex_normals.assign(atlas.points.size(), V());
    std::vector<unsigned> count(atlas.points.size(), 0);
    // Triangle normals are paired with triangles by index; a triangle without a normal contributes
    // nothing.
    const std::size_t n = std::min(atlas.triangles.size(), atlas.normals.size());
    for (std::size_t t = 0; t < n; ++t) {
        const mesh::_Triangle& tr = atlas.triangles[t];
        for (int32_t k : {tr.t1, tr.t2, tr.t3}) {
            V& v = vertex_normals[static_cast<std::size_t>(k)];
            v.x += atlas.normals[t].x;
            v.y += atlas.normals[t].y;
            v.z += atlas.normals[t].z;
            ++count[static_cast<std::size_t>(k)];
        }
    }
    for (std::size_t i = 0; i < vertex_normals.size(); ++i)
        if (count[i] > 0) {
            vertex_normals[i].x /= count[i];
            vertex_normals[i].y /= count[i];
            vertex_normals[i].z /= count[i];
        }
}

// Tries two ways for each atlas point. First it intersects the line along the vertex normal with
// nearby target triangles and keeps the closest hit; if that leaves a zero displacement, it takes
// the target point closest to that line among those with a similar normal. One entry is pushed per
// atlas point even when both fail, because the other methods look displacements up by point index.
void mesh_displacement::calc_displacements()
{
    calc_vertex_normals();
    displacements.clear();
    displacements.reserve(atlas.points.size());
    const TriangleGrid grid(target);
    std::vector<std::size_t> cand;
    for (std::size_t i = 0; i < atlas.points.size(); ++i) {
        const P& p = atlas.points[i];
        const V& N = vertex_normals[i];
        V D(0.0, 0.0, 0.0);
        // The box spans p to p + N, so the length of the averaged normal decides how far away
        // triangles are considered, give or take the cell size.
        const double lo[3] = {std::min(p.x, p.x + N.x), std::min(p.y, p.y + N.y), std::min(p.z, p.z + N.z)};
        const double hi[3] = {std::max(p.x, p.x + N.x), std::max(p.y, p.y + N.y), std::max(p.z, p.z + N.z)};
        grid.query(lo, hi, cand);
        double best = std::numeric_limits<double>::max();
        for (std::size_t t : cand) {
            const mesh::_Triangle& tr = target.triangles[t];
            P hit;
            if (RayTriangleIntersect(p, N, target.points[static_cast<std::size_t>(tr.t1)],
                                     target.points[static_cast<std::size_t>(tr.t2)],
                                     target.points[static_cast<std::size_t>(tr.t3)], hit) < std::numeric_limits<double>::max()) {
                const double d = dist2(hit, p);
                // The strict comparison lets the triangle with the lowest index win a tie, as the
                // candidates come in ascending order.
                if (d < best) {
                    best = d;
                    D = V(hit.x - p.x, hit.y - p.y, hit.z - p.z);
                }
            }
        }
        if (D.x == 0.0 && D.y == 0.0 && D.z == 0.0 && i < atlas.point_normals.size()) {
            double bestLine = std::numeric_limits<double>::max();
            for (std::size_t q = 0; q < target.points.size() && q < target.point_normals.size(); ++q) {
                // For unit normals a dot product above 0.7 means an angle below about 45.6
                // degrees, which rules out target points on a surface facing another way. The
                // negated form skips NaN as well.
                if (!(dot_product(target.point_normals[q], atlas.point_normals[i]) > 0.7))
                    continue;
                const P& Q = target.points[q];
                const double s = (Q.x - p.x) * N.x + (Q.y - p.y) * N.y + (Q.z - p.z) * N.z;
                const P foot(p.x + s * N.x, p.y + s * N.y, p.z + s * N.z);
                const double d = dist2(Q, foot);
                if (d < bestLine) {
                    bestLine = d;
                    // The move goes to the target point itself, not to its foot on the line, so it
                    // can have a part across the normal.
                    D = V(Q.x - p.x, Q.y - p.y, Q.z - p.z);
                }
            }
        }
        displacements.push_back(D);
    }
}

// Adds the displacements in place and keeps them, so a second call moves the points again. Normals
// and coordinate ranges of the atlas are not updated here.
void mesh_displacement::transform_atlas()
{
    for (std::size_t i = 0; i < atlas.points.size() && i < displacements.size(); ++i) {
        atlas.points[i].x += displacements[i].x;
        atlas.points[i].y += displacements[i].y;
        atlas.points[i].z += displacements[i].z;
    }
}

// Lays voxel centres from the lower end of each atlas range at intervals of step, then records the
// nearest atlas point and its distance for each centre. The ranges are read from the atlas as
// stored, so they must match its points.
void mesh_displacement::make_voxel_array()
{
    const double e = step;
    auto count = [&](double lo, double hi) {
        // One centre is placed beyond the upper end: a range of 0 to 10 with step 2 gives floor(12
        // / 2) + 1 = 7 centres, 0 to 12. A step of zero yields infinity or NaN, and both are
        // caught by the test below.
        const double q = std::floor((hi - lo + e) / e) + 1.0;
        if (!(q >= 1.0) || q >= 2147483648.0)
            throw std::runtime_error(errors::array_too_big);
        return static_cast<std::size_t>(q);
    };
    const std::size_t nx = count(atlas.x_range.first, atlas.x_range.second);
    const std::size_t ny = count(atlas.y_range.first, atlas.y_range.second);
    const std::size_t nz = count(atlas.z_range.first, atlas.z_range.second);
    // Multiplied as doubles so that the product cannot wrap around before it is compared.
    if (static_cast<double>(nx) * static_cast<double>(ny) * static_cast<double>(nz) > 2147483647.0)
        throw std::runtime_error(errors::too_many_voxels);
    voxels.resize(nx, ny, nz);
    // Bounds are the outer faces of the voxels, half a step before the first centre; the lookup by
    // floor depends on that.
    x_bounds = {atlas.x_range.first - e / 2, atlas.x_range.first - e / 2 + static_cast<double>(nx) * e};
    y_bounds = {atlas.y_range.first - e / 2, atlas.y_range.first - e / 2 + static_cast<double>(ny) * e};
    z_bounds = {atlas.z_range.first - e / 2, atlas.z_range.first - e / 2 + static_cast<double>(nz) * e};
    const detail::PointGrid grid(atlas.points);
    for (std::size_t z = 0; z < nz; ++z)
        for (std::size_t y = 0; y < ny; ++y)
            for (std::size_t x = 0; x < nx; ++x) {
                voxel& v = voxels.at(x, y, z);
                v.center = P(atlas.x_range.first + static_cast<double>(x) * e, atlas.y_range.first + static_cast<double>(y) * e,
                             atlas.z_range.first + static_cast<double>(z) * e);
                const std::size_t k = grid.nearest(v.center);
                v.nearest = k == detail::PointGrid::npos ? 0 : static_cast<int64_t>(k);
                v.distance = k == detail::PointGrid::npos ? 0.0 : std::sqrt(dist2(v.center, atlas.points[k]));
            }
}

// Takes each voxel centre back through the reversed parameters and the inverse atlas transform
// into the coordinates of the polynomial, and marks it when the value there is not negative. A
// flood fill from the origin then drops marked regions that are not connected to it.
bool mesh_displacement::fill_voxel_array(const std::vector<double>& coefficients, const std::vector<double>& params,
                                         const std::vector<double>& offset, const std::vector<double>&)
{
    for (voxel& v : voxels.data)
        v.inside = false;
    if (params.size() < 9 || offset.size() < 3 || voxels.total_size == 0 || atlas_inverse.num_rows() != 3 ||
        atlas_inverse.num_cols() != 3)
        return false;
    const polynom poly(polynom::get_rank_from_size_for_dim3(static_cast<int>(coefficients.size())), 3);
    mesh scratch;
    // The empty mesh only satisfies the constructor; the object serves to turn nine parameters
    // into a point transform.
    mesh_transform back(scratch, scratch, 9);
    back.at = std::vector<double>(params.begin(), params.begin() + 9);
    back.reverse_at();
    back.make_matrices();
    std::vector<double> v(3);
    for (voxel& vx : voxels.data) {
        P q;
        back.calc_point(vx.center, q);
        // The translation is taken off before the inverse linear block is applied; swapping the
        // two would give another point.
        q.x += offset[0] - atlas_offset.x;
        q.y += offset[1] - atlas_offset.y;
        q.z += offset[2] - atlas_offset.z;
        for (int r = 0; r < 3; ++r)
            v[static_cast<std::size_t>(r)] = atlas_inverse[r][0] * q.x + atlas_inverse[r][1] * q.y + atlas_inverse[r][2] * q.z;
        double f = 0.0;
        for (std::size_t k = 0; k < poly.terms.size() && k < coefficients.size(); ++k)
            f += coefficients[k] * poly.calc(v, static_cast<unsigned>(k));
        vx.inside = f >= 0.0;
    }
    const double e = step;
    // Index of the voxel that holds the origin. With a lower bound of -11 and a step of 2 it is
    // floor(5.5) = 5, whose centre is -10 + 5 * 2 = 0.
    const double sx = std::floor(-x_bounds.first / e), sy = std::floor(-y_bounds.first / e), sz = std::floor(-z_bounds.first / e);
    const std::size_t nx = voxels.size1, ny = voxels.size2, nz = voxels.size3;
    // Checked on the doubles, before the conversion to an unsigned index.
    const bool inGrid = sx >= 0 && sy >= 0 && sz >= 0 && sx < static_cast<double>(nx) && sy < static_cast<double>(ny) &&
                        sz < static_cast<double>(nz);
    std::vector<char> reached(voxels.total_size, 0);
    if (inGrid) {
        const std::size_t start = static_cast<std::size_t>(sx) + nx * (static_cast<std::size_t>(sy) + ny * static_cast<std::size_t>(sz));
        std::queue<std::size_t> queue;
        queue.push(start);
        reached[start] = 1;
        while (!queue.empty()) {
            const std::size_t c = queue.front();
            queue.pop();
            // Reverses index = x + nx * (y + ny * z); the neighbours are the six voxels that share
            // a face.
            const std::size_t x = c % nx, y = (c / nx) % ny, z = c / (nx * ny);
            const long off[6][3] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
            for (const auto& o : off) {
                const long X = static_cast<long>(x) + o[0], Y = static_cast<long>(y) + o[1], Z = static_cast<long>(z) + o[2];
                if (X < 0 || Y < 0 || Z < 0 || X >= static_cast<long>(nx) || Y >= static_cast<long>(ny) || Z >= static_cast<long>(nz))
                    continue;
                const std::size_t n = static_cast<std::size_t>(X) + nx * (static_cast<std::size_t>(Y) + ny * static_cast<std::size_t>(Z));
                if (reached[n] || !voxels.data[n].inside)
                    continue;
                // Marked when queued, not when taken out, so no voxel enters the queue twice.
                reached[n] = 1;
                queue.push(n);
            }
        }
    }
    // If the origin is outside the grid nothing was reached, and this clears all the flags.
    for (std::size_t k = 0; k < voxels.total_size; ++k)
        voxels.data[k].inside = reached[k] != 0;
    return inGrid;
}

// A voxel outside takes the displacement of its nearest atlas point as it is. One inside gets a
// weighted mean over the inside voxels around it, in a window that grows with its distance from
// the atlas points, so the field is smoother deep inside than near the surface.
void mesh_displacement::calculate_W(std::size_t index)
{
    voxel& v = voxels.data[index];
    auto D = [&](int64_t k) {
        return k >= 0 && static_cast<std::size_t>(k) < displacements.size() ? displacements[static_cast<std::size_t>(k)] : V();
    };
    if (!v.inside) {
        v.W = D(v.nearest);
        return;
    }
    const double f = v.distance, e = step;
    // Half width of the window in voxels: a distance of 6 with step 2 gives floor(6 / 4) = 1, a
    // block of 3 x 3 x 3 cut off at the grid border.
    const long h = static_cast<long>(std::floor(f / (2.0 * e)));
    const long nx = static_cast<long>(voxels.size1), ny = static_cast<long>(voxels.size2), nz = static_cast<long>(voxels.size3);
    const long x = static_cast<long>(index % voxels.size1), y = static_cast<long>((index / voxels.size1) % voxels.size2),
               z = static_cast<long>(index / voxels.plane_size);
    const P A = static_cast<std::size_t>(v.nearest) < atlas.points.size() ? atlas.points[static_cast<std::size_t>(v.nearest)] : P();
    double sw = 0.0;
    V sum;
    for (long zz = std::max(0L, z - h); zz <= std::min(nz - 1, z + h); ++zz)
        for (long yy = std::max(0L, y - h); yy <= std::min(ny - 1, y + h); ++yy)
            for (long xx = std::max(0L, x - h); xx <= std::min(nx - 1, x + h); ++xx) {
                const voxel& u = voxels.at(static_cast<std::size_t>(xx), static_cast<std::size_t>(yy), static_cast<std::size_t>(zz));
                if (!u.inside || !(dist2(u.center, v.center) < f * f))
                    continue;
                const P B = static_cast<std::size_t>(u.nearest) < atlas.points.size() ? atlas.points[static_cast<std::size_t>(u.nearest)] : P();
                // The weight depends on the distance between the two nearest atlas points, not
                // between the voxels: 1 when both share a point, about 0.37 when their points are
                // f apart.
                const double w = std::exp(-dist2(A, B) / (f * f));
                const V d = D(u.nearest);
                sum.x += w * d.x;
                sum.y += w * d.y;
                sum.z += w * d.z;
                sw += w;
            }
    v.W = sw > 0.0 ? V(sum.x / sw, sum.y / sw, sum.z / sw) : V();
}

void mesh_displacement::calculate_W()
{
    // Only W is written and only the other fields are read, so the order does not matter.
    for (std::size_t i = 0; i < voxels.total_size; ++i)
        calculate_W(i);
}

// Splits each voxel into eight that start with a copy of its fields, then smooths W along one axis
// after the other. Nearest point, distance and inside flag remain those of the coarse voxel. The
// bounds stay valid because twice the voxels at half the step cover the same space.
void mesh_displacement::interpolate()
{
    const std::size_t nx = voxels.size1, ny = voxels.size2, nz = voxels.size3;
    if (voxels.total_size == 0)
        return;
    const double e = step;
    array3D<voxel> fine;
    fine.resize(2 * nx, 2 * ny, 2 * nz);
    for (std::size_t z = 0; z < 2 * nz; ++z)
        for (std::size_t y = 0; y < 2 * ny; ++y)
            for (std::size_t x = 0; x < 2 * nx; ++x) {
                voxel v = voxels.at(x / 2, y / 2, z / 2);
                // New centres lie a quarter of the old step from the faces of the old voxel.
                v.center = P(x_bounds.first + static_cast<double>(x) * e / 2 + e / 4, y_bounds.first + static_cast<double>(y) * e / 2 + e / 4,
                             z_bounds.first + static_cast<double>(z) * e / 2 + e / 4);
                fine.at(x, y, z) = v;
            }
    // Along each axis a forward pass W[k] = (W[k] + W[k + 1]) / 2 and a backward pass
    // W[k] = (W[k] + W[k - 1]) / 2, each from the values before the pass: a linear field comes
    // out linear at the new centres.
    const std::size_t dims[3] = {2 * nx, 2 * ny, 2 * nz};
    const std::size_t strides[3] = {1, 2 * nx, 4 * nx * ny};
    std::vector<V> line;
    for (int axis = 0; axis < 3; ++axis) {
        const std::size_t n = dims[axis], stride = strides[axis];
        const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
        for (std::size_t a = 0; a < dims[o1]; ++a)
            for (std::size_t b = 0; b < dims[o2]; ++b) {
                const std::size_t base = a * strides[o1] + b * strides[o2];
                line.resize(n);
                for (std::size_t k = 0; k < n; ++k)
                    line[k] = fine.data[base + k * stride].W;
                // Each pass writes to a copy, so it reads only values from before it. Coarse
                // values 0 and 4 start as 0 0 4 4, become 0 2 4 4 and end as 0 1 3 4; the ends
                // keep their value for want of a neighbour.
                std::vector<V> fwd = line;
                for (std::size_t k = 0; k + 1 < n; ++k)
                    fwd[k] = V((line[k].x + line[k + 1].x) / 2, (line[k].y + line[k + 1].y) / 2, (line[k].z + line[k + 1].z) / 2);
                std::vector<V> bwd = fwd;
                for (std::size_t k = 1; k < n; ++k)
                    bwd[k] = V((fwd[k].x + fwd[k - 1].x) / 2, (fwd[k].y + fwd[k - 1].y) / 2, (fwd[k].z + fwd[k - 1].z) / 2);
                for (std::size_t k = 0; k < n; ++k)
                    fine.data[base + k * stride].W = bwd[k];
            }
    }
    voxels.swap(fine);
    step = e / 2;
}

// Derives step and bounds from the first two centres along x, assuming the same spacing on all
// axes: centres at 0 and 2 give step 2 and a lower bound of -1. With fewer than two voxels along
// x, or a spacing that is not positive, the previous step and bounds stay.
void mesh_displacement::set_voxels(const array3D<voxel>& v)
{
    voxels = v;
    if (v.size1 < 2)
        return;
    const double s = v.data[1].center.x - v.data[0].center.x;
    if (!(s > 0.0))
        return;
    step = s;
    const P& c = v.data[0].center;
    x_bounds = {c.x - s / 2, c.x - s / 2 + static_cast<double>(v.size1) * s};
    y_bounds = {c.y - s / 2, c.y - s / 2 + static_cast<double>(v.size2) * s};
    z_bounds = {c.z - s / 2, c.z - s / 2 + static_cast<double>(v.size3) * s};
}

void mesh_displacement::transform_atlas_from_voxel_array(mesh& out) const
{
    if (&out != &atlas)
        out.triangles = atlas.triangles;
    // A copy, because out may be the atlas itself.
    const std::vector<P> source = atlas.points;
    out.points.resize(source.size());
    if (voxels.total_size == 0 || !(step > 0.0)) {
        out.points = source;
        return;
    }
    auto index = [&](double v, double lo, std::size_t n) {
        // Points beyond the grid use the nearest border voxel. With a lower bound of -1 and step
        // 2, the coordinate 4.2 falls in voxel floor(2.6) = 2.
        const double f = std::floor((v - lo) / step);
        if (!(f >= 0.0))
            return std::size_t(0);
        return f >= static_cast<double>(n - 1) ? n - 1 : static_cast<std::size_t>(f);
    };
    for (std::size_t i = 0; i < source.size(); ++i) {
        const P& p = source[i];
        const voxel& v = voxels.at(index(p.x, x_bounds.first, voxels.size1), index(p.y, y_bounds.first, voxels.size2),
                                   index(p.z, z_bounds.first, voxels.size3));
        out.points[i] = P(p.x + v.W.x, p.y + v.W.y, p.z + v.W.z);
    }
}

int64_t mesh_displacement::find_nearest_vertex(const mesh::_Point& p, const mesh& m)
{
    const detail::PointGrid grid(m.points);
    const std::size_t k = grid.nearest(p);
    // An empty mesh also gives 0, so the caller must check for that case. The search grid is
    // rebuilt on each call, which is costly in a loop over many points.
    return k == detail::PointGrid::npos ? 0 : static_cast<int64_t>(k);
}

// No clamping is done: a point outside the grid gives negative or too large indices. The row comes
// from y and the column from x, the reverse of the argument order of voxels.at.
std::tuple<long, long, long> mesh_displacement::find_voxel(const mesh::_Point& p) const
{
    return std::make_tuple(static_cast<long>(std::floor((p.y - y_bounds.first) / step)),
                           static_cast<long>(std::floor((p.x - x_bounds.first) / step)),
                           static_cast<long>(std::floor((p.z - z_bounds.first) / step)));
}

// Measures the distance from p to the line through each point of m along its vertex normal, on
// both sides of the surface. The normals are those calc_vertex_normals made for the atlas and are
// matched by index, so m must have the same point order. Without normals the result is 0.
int64_t mesh_displacement::find_nearest_to_vertex_normal(const mesh::_Point& p, const mesh& m) const
{
    int64_t best = 0;
    double bestD = std::numeric_limits<double>::max();
    for (std::size_t j = 0; j < m.points.size() && j < vertex_normals.size(); ++j) {
        const P& Q = m.points[j];
        const V& N = vertex_normals[j];
        const double s = (p.x - Q.x) * N.x + (p.y - Q.y) * N.y + (p.z - Q.z) * N.z;
        const double d = dist2(p, P(Q.x + s * N.x, Q.y + s * N.y, Q.z + s * N.z));
        if (d < bestD) {
            bestD = d;
            best = static_cast<int64_t>(j);
        }
    }
    return best;
}

mesh_displacement::voxel mesh_displacement::find_nearest_inside_voxel(const mesh::_Point& p) const
{
    if (voxels.total_size == 0)
        return voxel();
    std::size_t best = 0;
    double bestD = std::numeric_limits<double>::max();
    bool any = false;
    for (std::size_t k = 0; k < voxels.total_size; ++k) {
        if (!voxels.data[k].inside)
            continue;
        const double d = dist2(voxels.data[k].center, p);
        if (!any || d < bestD) {
            any = true;
            bestD = d;
            best = k;
        }
    }
    // When no voxel is inside, this is the first voxel of the grid, so its inside flag tells
    // whether the search succeeded.
    return voxels.data[best];
}

// Rebuilds both lists in triangle order, so a centroid has the index of its triangle until the
// meshes change.
void mesh_displacement::find_centroids()
{
    target_centroids.clear();
    atlas_centroids.clear();
    for (const mesh::_Triangle& t : target.triangles)
        target_centroids.push_back(get_centroid(target, t));
    for (const mesh::_Triangle& t : atlas.triangles)
        atlas_centroids.push_back(get_centroid(atlas, t));
}

} // namespace IA3D
