// Edges, holes and hole closing; triangle graph, regions, merging; constraining a source mesh.
#include "hxmeshvolume/mesh/errors.h"
#include "hxmeshvolume/mesh/mesh_utils.h"

#include "hxmeshvolume/mesh/PointGrid_p.h"
#include "hxmeshvolume/mesh/TriangleLists_p.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace IA3D {

bool less_size(const std::vector<int32_t>& a, const std::vector<int32_t>& b) { return a.size() < b.size(); }

void mesh_utils::find_all_edges() { detail::build_edge_list(m, edges); }

// Keeps the edges with a single triangle, marked by a second_triangle of -1. It needs the list
// from find_all_edges, and the entries of holes are positions in the list built here, so
// rebuilding it makes earlier holes meaningless.
void mesh_utils::find_edges_around_holes()
{
    boundary_edges.clear();
    for (const edge& e : edges)
        if (e.second_triangle == -1)
            boundary_edges.push_back(e);
}

// Groups boundary edges by a breadth-first search in which two edges are linked when they share a
// point. Each edge lands in exactly one group, and rims that touch at a single point form one
// group. The order inside a group is the visiting order, not a walk along the rim: edges 0:(1,2),
// 1:(2,3), 2:(3,4), 3:(1,4) come out as 0, 1, 3, 2.
uint64_t mesh_utils::find_connected_edges_around_holes()
{
    holes.clear();
    const std::size_t n = boundary_edges.size();
    // Boundary edges by point, so that the edges sharing a point are found without a full scan;
    // each edge's candidates are visited in ascending index order as a full scan would.
    std::vector<std::pair<int32_t, int32_t>> byPoint;
    byPoint.reserve(2 * n);
    for (std::size_t j = 0; j < n; ++j) {
        byPoint.emplace_back(boundary_edges[j].first_point, static_cast<int32_t>(j));
        byPoint.emplace_back(boundary_edges[j].second_point, static_cast<int32_t>(j));
    }
    std::sort(byPoint.begin(), byPoint.end());
    auto sharing = [&](int32_t point, std::vector<int32_t>& out) {
        // Pairs are sorted by point, then edge, so the smallest possible edge number finds the
        // first entry of the point.
        auto it = std::lower_bound(byPoint.begin(), byPoint.end(), std::make_pair(point, std::numeric_limits<int32_t>::min()));
        for (; it != byPoint.end() && it->first == point; ++it)
            out.push_back(it->second);
    };
    std::vector<char> done(n, 0), queued(n, 0);
    std::size_t start = 0;
    std::vector<int32_t> cand;
    while (true) {
        // The cursor only moves forward, since a finished edge never becomes unfinished again.
        while (start < n && done[start])
            ++start;
        if (start >= n)
            break;
        std::vector<int32_t> hole;
        std::queue<int32_t> queue;
        queue.push(static_cast<int32_t>(start));
        queued[start] = 1;
        while (!queue.empty()) {
            const int32_t e = queue.front();
            queue.pop();
            hole.push_back(e);
            done[static_cast<std::size_t>(e)] = 1;
            queued[static_cast<std::size_t>(e)] = 0;
            cand.clear();
            sharing(boundary_edges[static_cast<std::size_t>(e)].first_point, cand);
            sharing(boundary_edges[static_cast<std::size_t>(e)].second_point, cand);
            // The edge itself is listed under both its points, and another edge may share both, so
            // duplicates are dropped before the visit.
            std::sort(cand.begin(), cand.end());
            cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
            for (int32_t j : cand) {
                if (j == e || done[static_cast<std::size_t>(j)] || queued[static_cast<std::size_t>(j)])
                    continue;
                // Marked on entry to the queue, because an edge can be reached from several others
                // before its own turn comes.
                queued[static_cast<std::size_t>(j)] = 1;
                queue.push(j);
            }
        }
        holes.push_back(hole);
    }
    return holes.size();
}

// Closes each group of three or more edges with a fan of triangles around a new centre point, and
// drops a triangle whose two free edges form a group of their own. It relies on edges, boundary
// edges and holes computed from the present triangles. Groups of one edge are left alone.
void mesh_utils::close_holes()
{
    // Sized before any fan is added: the flags cover the old triangles only, and later indices
    // count as kept.
    std::vector<char> keep(m.triangles.size(), 1);
    bool removed = false;
    for (const std::vector<int32_t>& hole : holes) {
        if (hole.size() > 2) {
            mesh::_Point c;
            for (int32_t ei : hole) {
                const edge& e = boundary_edges[static_cast<std::size_t>(ei)];
                const mesh::_Point& a = m.points[static_cast<std::size_t>(e.first_point)];
                const mesh::_Point& b = m.points[static_cast<std::size_t>(e.second_point)];
                c.x += a.x + b.x;
                c.y += a.y + b.y;
                c.z += a.z + b.z;
            }
            // Both ends of every edge were summed, so four edges give eight terms and a divisor of
            // 8. On a simple rim each point counts twice, which leaves the plain mean.
            const double d = 2.0 * static_cast<double>(hole.size());
            c = mesh::_Point(c.x / d, c.y / d, c.z / d);
            m.add_point(c);
            if (m.points.size() > 2147483647u)
                throw std::runtime_error(errors::too_many_points);
            const int32_t n = static_cast<int32_t>(m.points.size() - 1);
            const mesh::_Vector minusC(-c.x, -c.y, -c.z);
            for (int32_t ei : hole) {
                const edge& e = boundary_edges[static_cast<std::size_t>(ei)];
                mesh::_Triangle t(n, e.first_point, e.second_point);
                mesh::_Vector N = get_normal(m, t);
                const mesh::_Vector neighbour = get_normal(m, m.triangles[static_cast<std::size_t>(e.first_triangle)]);
                if (dot_product(N, neighbour) < 0.0) {
                    std::swap(t.t2, t.t3);
                    // N is turned along with the corners, so that the next test sees the normal of
                    // the winding now in t.
                    N = mesh::_Vector(-N.x, -N.y, -N.z);
                }
                if (dot_product(N, minusC) < 0.0)
                    std::swap(t.t2, t.t3);
                m.add_triangle(t);
            }
        } else if (hole.size() == 2) {
            const edge& a = boundary_edges[static_cast<std::size_t>(hole[0])];
            const edge& b = boundary_edges[static_cast<std::size_t>(hole[1])];
            if (a.first_triangle == b.first_triangle && a.first_triangle >= 0 &&
                static_cast<std::size_t>(a.first_triangle) < keep.size()) {
                // Only flagged here, because removing it at once would shift the triangle numbers
                // that the remaining boundary edges refer to.
                keep[static_cast<std::size_t>(a.first_triangle)] = 0;
                removed = true;
            }
        }
    }
    if (!removed)
        return;
    std::vector<mesh::_Triangle> kept;
    kept.reserve(m.triangles.size());
    for (std::size_t i = 0; i < m.triangles.size(); ++i)
        if (i >= keep.size() || keep[i])
            kept.push_back(m.triangles[i]);
    // Triangles after a dropped one move down, so edges and holes no longer match the mesh from
    // here on.
    m.triangles.swap(kept);
}

void mesh_utils::sort_triangles() { detail::sort_triangles_by_corners(m, triangles_by_t1, triangles_by_t2, triangles_by_t3); }

// Gives every triangle a node listing the triangles across its edges. The three corner lists of
// sort_triangles must belong to the present triangles, as the search goes through them.
void mesh_utils::fill_triangle_graph()
{
    const std::size_t T = m.triangles.size();
    triangle_graph.assign(T, triangle_node());
    const std::vector<int32_t>* lists[3] = {&triangles_by_t1, &triangles_by_t2, &triangles_by_t3};
    for (std::size_t i = 0; i < T; ++i) {
        triangle_node& node = triangle_graph[i];
        node.triangle_index = static_cast<uint32_t>(i);
        detail::edge_neighbours(m, i, lists, [&](int32_t j) {
            // Slots fill in order; a third slot already set is overwritten by a later neighbour.
            std::vector<int32_t>& s = node.neighbours;
            // Repeated neighbours are ignored and slots fill without gaps, which find_regions
            // relies on. Neighbours 5, 7, 8, 9 arriving in that order leave 5, 7, 9.
            if (s[0] == -1)
                s[0] = j;
            else if (s[1] == -1) {
                if (j != s[0])
                    s[1] = j;
            } else if (j != s[0] && j != s[1])
                s[2] = j;
        });
    }
}

// Flood-fills the triangle graph from the lowest unvisited triangle, so each triangle falls into
// exactly one region and one without neighbours forms a region by itself. With an empty graph the
// result is 0.
uint64_t mesh_utils::find_regions()
{
    regions.clear();
    const std::size_t T = triangle_graph.size();
    std::vector<char> done(T, 0), queued(T, 0);
    std::size_t start = 0;
    while (true) {
        while (start < T && done[start])
            ++start;
        if (start >= T)
            break;
        std::vector<int32_t> region;
        std::queue<int32_t> queue;
        queue.push(static_cast<int32_t>(start));
        queued[start] = 1;
        while (!queue.empty()) {
            const int32_t t = queue.front();
            queue.pop();
            region.push_back(t);
            done[static_cast<std::size_t>(t)] = 1;
            queued[static_cast<std::size_t>(t)] = 0;
            const std::vector<int32_t>& s = triangle_graph[static_cast<std::size_t>(t)].neighbours;
            // The last slot in use gives the count, since slots fill from the front.
            const int filled = s[2] != -1 ? 3 : (s[1] != -1 ? 2 : (s[0] != -1 ? 1 : 0));
            for (int k = 0; k < filled; ++k) {
                const int32_t nb = s[static_cast<std::size_t>(k)];
                if (nb == t || nb < 0 || static_cast<std::size_t>(nb) >= T || done[static_cast<std::size_t>(nb)] ||
                    queued[static_cast<std::size_t>(nb)])
                    continue;
                queued[static_cast<std::size_t>(nb)] = 1;
                queue.push(nb);
            }
        }
        regions.push_back(region);
    }
    return regions.size();
}

// Keeps the largest region and drops all other triangles; the points stay, used or not. Afterwards
// triangles are numbered in the region's visiting order, so graph, regions and corner lists are
// out of date.
void mesh_utils::remove_small_regions()
{
    if (regions.empty())
        return;
    std::size_t best = 0;
    // The strict comparison lets the first of equal regions win: sizes 4, 9, 9 keep region 1.
    for (std::size_t r = 1; r < regions.size(); ++r)
        if (regions[r].size() > regions[best].size())
            best = r;
    std::vector<mesh::_Triangle> kept;
    kept.reserve(regions[best].size());
    for (int32_t t : regions[best])
        kept.push_back(m.triangles[static_cast<std::size_t>(t)]);
    m.triangles.swap(kept);
}

void mesh_utils::swap_x_y()
{
    // The signs are negated as well as x and y exchanged: (1, 2, 3) becomes (-2, -1, -3). This is
    // a half turn, not a mirror, so the triangles keep their winding.
    for (mesh::_Point& p : m.points)
        p = mesh::_Point(-p.y, -p.x, -p.z);
}

void mesh_utils::merge(const std::list<mesh*>& meshes)
{
    for (const mesh* other : meshes) {
        const std::size_t offset = m.points.size();
        if (offset > 2147483647u)
            throw std::runtime_error(errors::too_many_points);
        // Fixed before the loop, as the bound mesh grows while its own points are being appended
        // when it is in the list.
        const std::size_t np = other->points.size();
        const std::vector<mesh::_Triangle> tri = other->triangles; // other may be the bound mesh
        for (std::size_t i = 0; i < np; ++i)
            m.add_point(other->points[i]);
        const int32_t o = static_cast<int32_t>(offset);
        // Corner numbers move up by the points already present: after 100 points, triangle (0, 1,
        // 2) becomes (100, 101, 102). This needs add_point to append exactly one point per call.
        for (const mesh::_Triangle& t : tri)
            m.add_triangle(mesh::_Triangle(t.t1 + o, t.t2 + o, t.t3 + o));
    }
}

void mesh_utils::contraintSourceIntoSurface(mesh& source, const mesh& surface)
{
    if (surface.points.empty() || source.points.empty())
        return;
    const detail::PointGrid grid(surface.points);
    std::vector<std::pair<std::size_t, std::size_t>> marked;
    for (std::size_t i = 0; i < source.points.size(); ++i) {
        const mesh::_Point& p = source.points[i];
        const std::size_t s = grid.nearest(p);
        // Without a usable nearest point or a normal for it there is no plane to test against, so
        // the source point stays.
        if (s >= surface.points.size() || s >= surface.point_normals.size())
            continue;
        const mesh::_Point& q = surface.points[s];
        // A negative product means behind the plane. With q at the origin and normal (0, 0, 1),
        // the point (0.2, 0, -0.5) gives -0.5 and moves to q itself, not straight up; a point on
        // the plane stays.
        if (dot_product(mesh::_Vector(p.x - q.x, p.y - q.y, p.z - q.z), surface.point_normals[s]) < 0.0)
            marked.emplace_back(i, s);
    }
    for (const auto& ms : marked)
        source.points[ms.first] = surface.points[ms.second];
}

} // namespace IA3D
