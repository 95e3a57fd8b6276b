/*
 * Builds a closed triangulated box and wraps it in a solver input for the tests. box lays six
 * rectangular grids through one Builder, whose point lookup joins them along the shared edges,
 * then computes normals and turns the winding if they point outwards. topVertices picks the nodes
 * at z = h from such a mesh, so it needs the same h that box was given. input copies the mesh and
 * adds the optical values for two bands.
 */
#include "SlabFixture.h"

#include "tomosolver/TomoParameters.h"

#include <cmath>

namespace slab {

namespace {

// Collects the faces into one mesh. Use one Builder for the whole box: a separate one per face
// would leave the edges unjoined.
struct Builder {
    IA3D::mesh mesh;
    std::map<std::tuple<long, long, long>, int> index;
    int point(double x, double y, double z)
    {
        // Coordinates are keyed in thousandths, so 3.3333 becomes 3333 and rounding differences
        // between two faces vanish. Distinct nodes must therefore lie well over 0.001 apart, or
        // they merge.
        const auto key = std::make_tuple(std::lround(x * 1000), std::lround(y * 1000), std::lround(z * 1000));
        const auto it = index.find(key);
        if (it != index.end())
            return it->second;
        mesh.add_point(IA3D::mesh::_Point(x, y, z));
        const int i = int(mesh.points.size()) - 1;
        index[key] = i;
        return i;
    }
    // A face spanned from o by u (nu cells) and v (nv cells).
    void face(const double o[3], const double u[3], const double v[3], int nu, int nv)
    {
        std::vector<std::vector<int>> ids(size_t(nu + 1), std::vector<int>(size_t(nv + 1)));
        for (int a = 0; a <= nu; ++a)
            for (int b = 0; b <= nv; ++b)
                ids[size_t(a)][size_t(b)] = point(o[0] + u[0] * a / nu + v[0] * b / nv, o[1] + u[1] * a / nu + v[1] * b / nv,
                                                  o[2] + u[2] * a / nu + v[2] * b / nv);
        for (int a = 0; a < nu; ++a)
            for (int b = 0; b < nv; ++b) {
                const int p00 = ids[size_t(a)][size_t(b)], p10 = ids[size_t(a + 1)][size_t(b)];
                const int p01 = ids[size_t(a)][size_t(b + 1)], p11 = ids[size_t(a + 1)][size_t(b + 1)];
                // Both triangles share the diagonal p00–p11 and wind so that their normals follow
                // u × v.
                mesh.add_triangle(IA3D::mesh::_Triangle(p00, p10, p11));
                mesh.add_triangle(IA3D::mesh::_Triangle(p00, p11, p01));
            }
    }
};

} // namespace

IA3D::mesh box(double w, double d, double h, double step)
{
    Builder b;
    // Counts are rounded, so the real spacing may differ from step: 10 at step 3 gives 3 cells of
    // 3.33. A slab thinner than half a step still gets one layer of wall cells.
    const int nw = int(std::lround(w / step)), nd = int(std::lround(d / step)), nh = std::max(1, int(std::lround(h / step)));
    const double x0 = -w / 2, y0 = -d / 2;
    // Each face spanned so that u × v points out of the box.
    {
        // Laid first, so rim nodes shared with the walls keep z exactly h, not a value computed by
        // division.
        const double o[3] = {x0, y0, h}, u[3] = {w, 0, 0}, v[3] = {0, d, 0};
        b.face(o, u, v, nw, nd); // top, out +z
    }
    {
        const double o[3] = {x0, y0, 0}, u[3] = {0, d, 0}, v[3] = {w, 0, 0};
        b.face(o, u, v, nd, nw); // bottom, out −z
    }
    {
        const double o[3] = {x0, y0, 0}, u[3] = {w, 0, 0}, v[3] = {0, 0, h};
        b.face(o, u, v, nw, nh); // front, out −y
    }
    {
        const double o[3] = {x0, -y0, 0}, u[3] = {0, 0, h}, v[3] = {w, 0, 0};
        b.face(o, u, v, nh, nw); // back, out +y
    }
    {
        const double o[3] = {x0, y0, 0}, u[3] = {0, 0, h}, v[3] = {0, d, 0};
        b.face(o, u, v, nh, nd); // left, out −x
    }
    {
        const double o[3] = {-x0, y0, 0}, u[3] = {0, d, 0}, v[3] = {0, 0, h};
        b.face(o, u, v, nd, nh); // right, out +x
    }
    IA3D::mesh& mesh = b.mesh;
    mesh.calculate_normals();
    mesh.calculate_point_normals();
    mesh.calculate_bounding_box();
    // The solvers expect normals pointing into the subject: flip the winding when they do not.
    size_t top = 0;
    for (size_t i = 0; i < mesh.points.size(); ++i)
        if (std::fabs(mesh.points[i].z - h) < 1e-9 && std::fabs(mesh.points[i].x) < w / 4 && std::fabs(mesh.points[i].y) < d / 4) {
            top = i;
            break;
        }
    if (mesh.point_normals[top].z > 0.0) {
        // Swapping two corners reverses a triangle. Both sets of normals are stale afterwards and
        // are computed again; the bounding box is unaffected.
        for (auto& t : mesh.triangles)
            std::swap(t.t2, t.t3);
        mesh.calculate_normals();
        mesh.calculate_point_normals();
    }
    return mesh;
}

std::vector<unsigned long> topVertices(const IA3D::mesh& mesh, double h)
{
    std::vector<unsigned long> top;
    // Indices come out in ascending order, rim nodes included.
    for (size_t i = 0; i < mesh.points.size(); ++i)
        if (std::fabs(mesh.points[i].z - h) < 1e-9)
            top.push_back(i);
    return top;
}

Recon3DInfo input(const IA3D::mesh& mesh)
{
    Recon3DInfo info;
    info.m_oMesh = mesh;
    info.m_fIndexOfRefraction = 1.4f;
    // Derived from the same index as the line above; change the two together.
    info.m_fReflectionCoef = TomoSolver::effectiveReflectionCoefficient(1.4f);
    info.m_mapWavelengths[QStringLiteral("580")] = WavelengthParams{0.02f, 1.0f, 1.0f};
    info.m_mapWavelengths[QStringLiteral("620")] = WavelengthParams{0.01f, 1.2f, 1.0f};
    return info;
}

} // namespace slab
