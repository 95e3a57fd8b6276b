// Voxel body back to a surface: polygonized inside/outside function or slice rings joined by strips.
#include "hxmeshvolume/voxel/mesh_voxel.h"

#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/voxel/polygonizer.h"
#include "hxmeshvolume/voxel/raster.h"

#include <cmath>

namespace IA3D {

namespace {

// -1 inside the body (any non-zero voxel), +1 outside; truncation toward zero puts coordinates up
// to one step below an origin into index 0.
class VoxelArray : public ImplicitFunction {
public:
    VoxelArray(const mesh_voxel& v, bool yzLayout) : m_v(v), m_yz(yzLayout) {}
    // Finds the voxel that holds the point and reports only its side, so the value jumps between
    // -1 and 1. With x_origin 10 and x_step 2, x = 8.5 gives -0.75 and lands in column 0, while x
    // = 8 gives -1 and is outside.
    double eval(double x, double y, double z) override
    {
        const array3D<unsigned char>& a = m_v.voxels;
        const double qc = (x - m_v.x_origin) / m_v.x_step;
        // The range test is negated so that a NaN, which a zero step can produce, also counts as
        // outside. The index casts below need quotients that passed these tests.
        if (!(qc > -1.0 && qc < static_cast<double>(a.size1)))
            return 1.0;
        const std::size_t c = static_cast<std::size_t>(static_cast<long>(qc));
        const double qy = (y - m_v.y_origin) / m_v.y_step;
        const double qz = (z - m_v.z_origin) / m_v.z_step;
        std::size_t index;
        // Columns run along x in both layouts. Without m_yz rows run along z and slices along y;
        // with it rows run along y and slices along z.
        if (!m_yz) {
            if (!(qy > -1.0 && qy < static_cast<double>(a.size3)) || !(qz > -1.0 && qz < static_cast<double>(a.size2)))
                return 1.0;
            index = c + a.size1 * (static_cast<std::size_t>(static_cast<long>(qz)) + a.size2 * static_cast<std::size_t>(static_cast<long>(qy)));
        } else {
            if (!(qy > -1.0 && qy < static_cast<double>(a.size2)) || !(qz > -1.0 && qz < static_cast<double>(a.size3)))
                return 1.0;
            index = c + a.size1 * (static_cast<std::size_t>(static_cast<long>(qy)) + a.size2 * static_cast<std::size_t>(static_cast<long>(qz)));
        }
        return a.data[index] != 0 ? -1.0 : 1.0;
    }

private:
    const mesh_voxel& m_v;
    bool m_yz;
};

void polygonizeWith(const mesh_voxel& v, bool yz, double cube, mesh& out, const mesh::_Point& start, int bx, int by, int bz)
{
    VoxelArray f(v, yz);
    Polygonizer p;
    p.function = &f;
    p.cube_size = cube;
    p.bounds[0] = bx;
    p.bounds[1] = by;
    p.bounds[2] = bz;
    p.march(false, start.x, start.y, start.z);
    mesh_fit::tile_from_polygonizer(out, p);
    out.flip_triangle_orientation();
}

} // namespace

void mesh_voxel::polygonize(double cube_size, mesh& out, mesh::_Point start)
{
    // Bounds count lattice cubes from the starting cube, so with a cube_size of 0.5 the surface
    // can extend about 600 units each way.
    polygonizeWith(*this, false, cube_size, out, start, 1200, 1200, 1200);
}

void mesh_voxel::polygonize2(double cube_size, mesh& out)
{
    polygonizeWith(*this, true, cube_size, out, mesh::_Point(0.0, 0.0, 0.0), 600, 600, 1200);
}

// Ring r is taken to start at point r * n, so out must come in without points and each slice must
// add n points or none. An empty slice adds none, and the rings on either side of it are joined
// directly.
void mesh_voxel::polygonize_natural(mesh& out, unsigned n)
{
    if (voxels.total_size == 0 || n == 0)
        return;
    for (std::size_t s = 0; s < voxels.size3; ++s)
        insert_points_from_slice_to_mesh(static_cast<unsigned>(s), n, out);
    const std::size_t P = out.points.size();
    const std::size_t R = P / n;
    if (P >= n) {
        for (std::size_t r = 0; r + 1 < R; ++r) {
            // With n = 4, rings 0 and 1 give (0, 1, 4) and (1, 5, 4) for j = 1; the pair after the
            // loop, (3, 0, 7) and (0, 4, 7), closes the band.
            const int32_t b = static_cast<int32_t>(r * n), b2 = b + static_cast<int32_t>(n);
            for (int32_t j = 1; j < static_cast<int32_t>(n); ++j) {
                out.add_triangle(mesh::_Triangle(b + j - 1, b + j, b2 + j - 1));
                out.add_triangle(mesh::_Triangle(b + j, b2 + j, b2 + j - 1));
            }
            const int32_t last = static_cast<int32_t>(n) - 1;
            out.add_triangle(mesh::_Triangle(b + last, b, b2 + last));
            out.add_triangle(mesh::_Triangle(b, b2, b2 + last));
        }
    }
    out.flip_triangle_orientation();
    // Merging has to wait until the strips exist, because their indices count repeated points too.
    out.remove_same_points();
    out.remove_degenerate_triangles();
}

void mesh_voxel::insert_points_from_slice_to_mesh(unsigned s, unsigned n, mesh& out)
{
    if (s >= voxels.size3)
        return;
    array3D_slice<unsigned char> view(voxels, s);
    int count = 0;
    const std::pair<int, int> cm = IA2D::binary_get_center_mass(view, count);
    const int rc = cm.first, cc = cm.second;
    if (count == 0)
        return;
    // A single voxel still yields a full ring of n equal points, which keeps the numbering by n
    // intact and lets the strip narrow to a tip.
    if (count == 1) {
        for (unsigned k = 0; k < n; ++k)
            out.add_point(mesh::_Point(x_origin + cc * x_step, y_origin + s * y_step, z_origin + rc * z_step));
        return;
    }
    // The centre becomes non-zero even if it lay in a hole, and it is the sample of a ray that
    // meets no other voxel.
    view.at(static_cast<std::size_t>(rc), static_cast<std::size_t>(cc)) = 4;
    const long cols = static_cast<long>(voxels.size1), rows = static_cast<long>(voxels.size2);
    mesh::_Point ref;
    for (unsigned k = 0; k < n; ++k) {
        const double theta = k * 2.0 * M_PI / n;
        const int colExt = static_cast<int>(2.0 * static_cast<double>(std::min<long>(cols - cc, cc)) * std::cos(theta));
        const int rowExt = static_cast<int>(2.0 * static_cast<double>(std::min<long>(rows - rc, rc)) * std::sin(theta));
        long lr = rc, lc = cc;
        // The last non-zero voxel wins, so a ray passes over holes and ends on the outermost hit.
        IA2D::walk_line(cc, rc, cc + colExt, rc + rowExt, cols, rows, false, [&](long r, long c) {
            if (view.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) != 0) {
                lr = r;
                lc = c;
            }
        });
        view.at(static_cast<std::size_t>(lr), static_cast<std::size_t>(lc)) = 3;
        const mesh::_Point q(x_origin + lc * x_step, y_origin + s * y_step, z_origin + lr * z_step);
        if (k == 0) {
            ref = q;
            out.add_point(q);
        } else {
            const double d2 = (q.x - ref.x) * (q.x - ref.x) + (q.y - ref.y) * (q.y - ref.y) + (q.z - ref.z) * (q.z - ref.z);
            // A sample within one unit of the last kept point repeats that point instead of being
            // dropped, so the ring still has n entries.
            if (d2 > 1.0)
                ref = q;
            out.add_point(ref);
        }
    }
}

} // namespace IA3D
