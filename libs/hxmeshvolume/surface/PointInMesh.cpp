/*
 * Answers which vertex or triangle of a mesh is nearest to a point, and from that or from a height
 * image whether the point is inside. ClosestPointIndex sorts its points into a uniform grid once;
 * a query then searches outward from its own cell, ring by ring, until no unvisited cell can hold
 * a better point. NearestVertexIndex adds the normal test on top of it, while the free functions
 * scan the whole mesh on every call. Both routes settle ties on the lowest index, so they pick the
 * same vertex. The height-image test goes through sampleHeightImage, which refuses positions it
 * can't interpolate.
 */
#include "hxmeshvolume/surface/PointInMesh.h"

#include "hxreconmath/interp/Interpolation.h"

#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

inline double squaredDistance(const IA3D::mesh::_Point& a, const IA3D::mesh::_Point& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

ClosestPointIndex::ClosestPointIndex(const std::vector<IA3D::mesh::_Point>& points) : m_points(points)
{
    if (m_points.empty())
        return;
    double lo[3] = {m_points[0].x, m_points[0].y, m_points[0].z};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (const auto& p : m_points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    double extent = 0.0;
    for (int a = 0; a < 3; ++a)
        extent = std::max(extent, hi[a] - lo[a]);
    // About two points per cell over the bounding box, at most 128 cells per axis.
    double volume = 1.0;
    // Axes on which all points coincide are left out of the volume and of the root taken below; a
    // zero factor would otherwise make the cell size zero. Points in a plane thus get a square
    // root, points on a line the plain quotient.
    int flat = 0;
    for (int a = 0; a < 3; ++a) {
        if (hi[a] - lo[a] > 0.0)
            volume *= hi[a] - lo[a];
        else
            ++flat;
    }
    const double wanted = std::max(1.0, double(m_points.size()) / 2.0);
    // For 1000 points filling a 10 x 10 x 10 box, 500 cells are wanted, so the edge is the cube
    // root of 1000 / 500, about 1.26, and each axis gets floor(7.9) + 1 = 8 cells.
    m_cell = flat == 3 || extent <= 0.0 ? 1.0 : std::pow(volume / wanted, 1.0 / double(3 - flat));
    if (!(m_cell > 0.0) || !std::isfinite(m_cell))
        m_cell = extent > 0.0 ? extent : 1.0;
    m_cell = std::max(m_cell, extent / 128.0);
    for (int a = 0; a < 3; ++a) {
        m_origin[a] = lo[a];
        m_n[a] = std::max<int64_t>(1, int64_t(std::floor((hi[a] - lo[a]) / m_cell)) + 1);
    }
    const uint64_t cells = uint64_t(m_n[0] * m_n[1] * m_n[2]);
    std::vector<uint32_t> cellOf(m_points.size());
    // Counting sort by cell: each count goes one slot too high, so that the running sum turns slot
    // c into the first entry of cell c. Counts of 2, 0 and 3 give 0, 2, 2, 5, and the empty cell
    // has equal start and end.
    m_start.assign(cells + 1, 0);
    for (size_t n = 0; n < m_points.size(); ++n) {
        const double c[3] = {m_points[n].x, m_points[n].y, m_points[n].z};
        int64_t idx[3];
        // The clamp keeps a point on the upper face of the box in the last cell even if the
        // division rounds up.
        for (int a = 0; a < 3; ++a)
            idx[a] = std::min<int64_t>(m_n[a] - 1, std::max<int64_t>(0, int64_t((c[a] - m_origin[a]) / m_cell)));
        cellOf[n] = uint32_t(idx[0] + m_n[0] * (idx[1] + m_n[1] * idx[2]));
        ++m_start[cellOf[n] + 1];
    }
    for (uint64_t c = 0; c < cells; ++c)
        m_start[c + 1] += m_start[c];
    m_entries.resize(m_points.size());
    // The write positions are a copy because they advance with each entry, while m_start must keep
    // the cell starts. Going through the points in order is what leaves the indices ascending
    // within a cell.
    std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (size_t n = 0; n < m_points.size(); ++n)
        m_entries[fill[cellOf[n]]++] = uint32_t(n);
}

void ClosestPointIndex::consider(uint64_t cell, const IA3D::mesh::_Point& p, double& best,
                                 uint64_t& bestIndex) const
{
    for (uint32_t e = m_start[cell]; e < m_start[cell + 1]; ++e) {
        const uint32_t n = m_entries[e];
        const double d = squaredDistance(p, m_points[n]);
        // Cells are visited by position, not by point index, so an equal distance has to be
        // decided here for the result to match a full scan.
        if (d < best || (d == best && n < bestIndex)) {
            best = d;
            bestIndex = n;
        }
    }
}

uint64_t ClosestPointIndex::nearest(const IA3D::mesh::_Point& p) const
{
    if (m_points.empty())
        return 0;
    const double c[3] = {p.x, p.y, p.z};
    int64_t centre[3];
    for (int a = 0; a < 3; ++a) {
        // A query outside the box starts from the border cell nearest to it. The comparison is
        // made in double, before the cast, so a far-off coordinate can't overflow the integer.
        const double f = std::floor((c[a] - m_origin[a]) / m_cell);
        centre[a] = f < 0.0 ? 0 : (f >= double(m_n[a]) ? m_n[a] - 1 : int64_t(f));
    }
    double best = std::numeric_limits<double>::infinity();
    uint64_t bestIndex = std::numeric_limits<uint64_t>::max();
    const int64_t maxRing = std::max(m_n[0], std::max(m_n[1], m_n[2]));
    for (int64_t r = 0; r <= maxRing; ++r) {
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::max<int64_t>(0, centre[a] - r);
            hi[a] = std::min<int64_t>(m_n[a] - 1, centre[a] + r);
        }
        // Visit only the shell of ring r (the inner cells were visited before).
        for (int64_t z = lo[2]; z <= hi[2]; ++z)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t x = lo[0]; x <= hi[0]; ++x) {
                    const bool shell = std::llabs(x - centre[0]) == r || std::llabs(y - centre[1]) == r ||
                                       std::llabs(z - centre[2]) == r;
                    if (shell)
                        consider(uint64_t(x + m_n[0] * (y + m_n[1] * z)), p, best, bestIndex);
                }
        // Points outside the searched box lie at least `bound` away.
        double bound = std::numeric_limits<double>::infinity();
        bool everything = true;
        for (int a = 0; a < 3; ++a) {
            // Only sides with cells left beyond them limit the search; a side on the edge of the
            // grid has no points behind it.
            if (lo[a] > 0) {
                everything = false;
                bound = std::min(bound, c[a] - (m_origin[a] + double(lo[a]) * m_cell));
            }
            if (hi[a] < m_n[a] - 1) {
                everything = false;
                bound = std::min(bound, (m_origin[a] + double(hi[a] + 1) * m_cell) - c[a]);
            }
        }
        if (everything)
            break;
        // Stops only when the best distance is clearly below the bound, since a point at the same
        // distance with a lower index may still lie in the next ring. Along one axis with cell
        // size 1, a query at 2.3 has bound 0.3 after ring 0; a point 0.5 away (0.25 against 0.09)
        // isn't final until ring 1 raises the bound to 1.3.
        if (bound > 0.0 && best * (1.0 + 1e-9) < bound * bound)
            break;
    }
    return bestIndex;
}

// The index works on its own copy of the points, but the normals are read from the referenced mesh
// at query time. The mesh must outlive this object and keep its vertices unchanged.
NearestVertexIndex::NearestVertexIndex(const IA3D::mesh& mesh) : m_mesh(mesh), m_index(mesh.points) {}

bool NearestVertexIndex::isPointInMesh(const IA3D::mesh::_Point& p, double tolerance) const
{
    if (m_mesh.points.empty())
        return false;
    const uint64_t a = m_index.nearest(p);
    if (a >= m_mesh.point_normals.size())
        return false;
    const IA3D::mesh::_Point& v = m_mesh.points[a];
    const IA3D::mesh::_Vector d(p.x - v.x, p.y - v.y, p.z - v.z);
    // With normal (0, 0, 1) and tolerance 1, a point 1.5 above its vertex passes with 0.5 left;
    // one exactly 1 above doesn't.
    return IA3D::dot_product(d, m_mesh.point_normals[a]) - tolerance > 0.0;
}

bool isPointInMesh(IA3D::mesh& mesh, IA3D::mesh::_Point point, double tolerance)
{
    if (mesh.points.empty())
        return false;
    const uint64_t a = find_closest_vertex(mesh, point);
    if (a >= mesh.point_normals.size())
        return false;
    const IA3D::mesh::_Point& v = mesh.points[a];
    const IA3D::mesh::_Vector d(point.x - v.x, point.y - v.y, point.z - v.z);
    return IA3D::dot_product(d, mesh.point_normals[a]) - tolerance > 0.0;
}

bool sampleHeightImage(const float* pixels, long width, double extent, double x, double y, float& value)
{
    if (!pixels || width <= 0 || !(extent > 0.0))
        return false;
    const double W = double(width);
    // Maps x from [-extent/2, extent/2) to [0, W): with extent 136 and width 960, x = 0 falls on
    // column 480.
    const double u = (extent / 2.0 + x) * W / extent;
    const double v = (extent / 2.0 + y) * W / extent;
    const double fu = std::floor(u), fv = std::floor(v), cu = std::ceil(u), cv = std::ceil(v);
    // Written as negated comparisons so that NaN coordinates are rejected too, before any of them
    // becomes a pixel index.
    if (!(fu >= 0.0) || !(fv >= 0.0) || !(cu < W) || !(cv < W))
        return false;
    auto L = [&](double c, double r) { return double(pixels[long(c) + long(r) * width]); };
    value = float(Interpolation::bilinear_interpolation(fu, fv, cu, cv, L(fu, fv), L(fu, cv), L(cu, fv),
                                                        L(cu, cv), u, v));
    return true;
}

bool isPointInMesh(IA3D::mesh_utils::viewinfo& view, IA3D::mesh::_Point point, CILImage heightImage)
{
    // The sampler reads floats and checks rows against the width, so another pixel type or an
    // image with fewer rows than columns can't be used.
    if (heightImage.getDataType() != HXS_DT_FLOAT || heightImage.getHeight() < heightImage.getWidth())
        return false;
    float h = 0.0f;
    if (!sampleHeightImage(static_cast<const float*>(heightImage.get_data()), heightImage.getWidth(),
                           view.field_of_view, point.x, point.y, h))
        return false;
    return double(h) > point.z;
}

uint64_t find_closest_vertex(IA3D::mesh& mesh, IA3D::mesh::_Point point)
{
    uint64_t bestIndex = 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t n = 0; n < mesh.points.size(); ++n) {
        const double d = squaredDistance(point, mesh.points[n]);
        // The strict comparison keeps the first of equally distant points. An empty mesh also
        // returns 0, so callers must check for points before using the index.
        if (d < best) {
            best = d;
            bestIndex = n;
        }
    }
    return bestIndex;
}

uint64_t find_closest_triangle(IA3D::mesh& mesh, IA3D::mesh::_Point point)
{
    uint64_t bestIndex = 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t n = 0; n < mesh.triangles.size(); ++n) {
        const double d = squaredDistance(point, mesh.get_triangle_center(n));
        if (d < best) {
            best = d;
            bestIndex = n;
        }
    }
    return bestIndex;
}
