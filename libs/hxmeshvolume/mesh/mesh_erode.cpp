/*
 * Shrinks narrow parts of a surface to single points, working on indices instead of copies of
 * triangles. Centroids feed a hash grid that yields close triangles facing different ways; their
 * corners become entries of point_data, a breadth-first walk joins entries that share such
 * triangles, and the last step moves and renames points in place. The index levels differ: opposed
 * holds triangle indices, the triangles of an entry are positions in opposed, and regions hold
 * positions in point_data. Replacing the triangle list leaves opposed pointing at the old one, so
 * the steps that read it have to run before that.
 */
#include "hxmeshvolume/mesh/mesh_erode.h"

#include "hxmeshvolume/mesh/TriangleLists_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>
#include <stdexcept>
#include <unordered_map>

namespace IA3D {

bool not_filled(const mesh_erode::_PointData& p) { return p.state != 1; }

namespace {

// Indices of points within a squared distance of each other, through a hash grid whose cell is
// the search radius: candidates of one query come back in ascending index order. Points beyond a
// million cells from the origin (or with a coordinate that is no number) stay out of the grid and
// are compared one by one, so every pair closer than the radius is found.
class RadiusGrid {
public:
    // Keeps a reference to pts, which must outlive the grid and stay unchanged. The radius must be
    // positive and finite because coordinates are divided by it; both users check this first.
    RadiusGrid(const std::vector<mesh::_Point>& pts, double r) : m_pts(pts), m_r(r)
    {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (usable(pts[i]))
                m_cells[key(cell(pts[i].x), cell(pts[i].y), cell(pts[i].z))].push_back(i);
            else
                m_outside.push_back(i);
        }
    }

    void query(const mesh::_Point& p, std::vector<std::size_t>& out) const
    {
        out.clear();
        // A point outside the usable range has no cell to look up, so it is compared with the
        // whole set.
        if (!usable(p)) {
            for (std::size_t j = 0; j < m_pts.size(); ++j)
                if (closer(p, j))
                    out.push_back(j);
            return;
        }
        const long cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
        // A cell is as wide as the radius, so points closer than that differ by at most one cell
        // per axis and 27 cells are enough. With radius 2, x = 3.9 lies in cell 1 and x = 5.8 in
        // cell 2.
        for (long dz = -1; dz <= 1; ++dz)
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx) {
                    auto it = m_cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == m_cells.end())
                        continue;
                    for (std::size_t j : it->second)
                        if (closer(p, j))
                            out.push_back(j);
                }
        for (std::size_t j : m_outside)
            if (closer(p, j))
                out.push_back(j);
        // Cells are visited by their place in space and the outside points come last, so index
        // order exists only after this sort.
        std::sort(out.begin(), out.end());
    }

private:
    bool closer(const mesh::_Point& p, std::size_t j) const
    {
        const mesh::_Point& q = m_pts[j];
        const double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        // Strictly less: a pair exactly one radius apart is not close. A finite point of the set
        // finds itself at distance 0, while a NaN coordinate makes the test false even for the
        // point itself.
        return d2 < m_r * m_r;
    }
    bool usable(const mesh::_Point& p) const
    {
        return std::fabs(p.x / m_r) < 1e6 && std::fabs(p.y / m_r) < 1e6 && std::fabs(p.z / m_r) < 1e6;
    }
    // Rounds down below zero too: with radius 2, -1 falls in cell -1 and 1 in cell 0, so the cells
    // around the origin are no wider than the others.
    long cell(double v) const { return static_cast<long>(std::floor(v / m_r)); }
    static uint64_t key(long x, long y, long z)
    {
        // Each axis gets 21 bits. Usable cells and their neighbours stay within about 1,000,001 of
        // zero, under 2^20 = 1,048,576, so different cells, negative ones included, never share a
        // key.
        return (static_cast<uint64_t>(x & 0x1fffff) << 42) | (static_cast<uint64_t>(y & 0x1fffff) << 21) |
               static_cast<uint64_t>(z & 0x1fffff);
    }

    const std::vector<mesh::_Point>& m_pts;
    double m_r;
    std::unordered_map<uint64_t, std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_outside;
};

} // namespace

mesh_erode::mesh_erode(mesh& m) : surface(m) {}

void mesh_erode::find_centroids()
{
    centroids.clear();
    centroids.reserve(surface.triangles.size());
    for (const mesh::_Triangle& t : surface.triangles)
        centroids.push_back(get_centroid(surface, t));
}

void mesh_erode::find_opposed_triangles(double d, double cmax)
{
    // Point indices are stored as int32_t in the triangles and in the renaming table of
    // implode_connected_regions.
    if (surface.points.size() > 2147483647u)
        throw std::runtime_error("Too many points in the mesh for the erosion.");
    opposed.clear();
    const std::size_t T = std::min({centroids.size(), surface.triangles.size(), surface.normals.size()});
    if (d > 0.0 && std::isfinite(d)) {
        const RadiusGrid grid(centroids, d);
        std::vector<std::size_t> near;
        for (std::size_t i = 0; i < T; ++i) {
            grid.query(centroids[i], near);
            // Adds i once for each partner it has, so a triangle with three partners stands in
            // opposed three times in a row. The grid may return centroids past T, which have no
            // matching triangle or normal.
            for (std::size_t j : near)
                if (j != i && j < T && dot_product(surface.normals[i], surface.normals[j]) < cmax)
                    opposed.push_back(i);
        }
    }
    std::vector<char> flag(surface.points.size(), 0);
    for (std::size_t i : opposed) {
        const mesh::_Triangle& t = surface.triangles[i];
        flag[static_cast<std::size_t>(t.t1)] = flag[static_cast<std::size_t>(t.t2)] = flag[static_cast<std::size_t>(t.t3)] = 1;
    }
    opposed_points.clear();
    // Inverse of opposed_points: if that list is {4, 9}, point 9 gets slot 1 and points outside
    // the list keep the largest size_t, which fails every later bounds test.
    point_slots.assign(surface.points.size(), std::numeric_limits<std::size_t>::max());
    for (std::size_t p = 0; p < flag.size(); ++p)
        if (flag[p]) {
            point_slots[p] = opposed_points.size();
            opposed_points.push_back(p);
        }
}

void mesh_erode::make_mesh_from_opposed_triangles()
{
    std::vector<mesh::_Triangle> kept;
    kept.reserve(opposed.size());
    // Repetitions in opposed are carried over, so a triangle with several partners appears several
    // times in the new list.
    for (std::size_t i : opposed)
        kept.push_back(surface.triangles[i]);
    surface.triangles.swap(kept);
}

void mesh_erode::make_mesh_from_not_opposed_triangles()
{
    // The loop below walks opposed and the triangles side by side, which needs ascending indices
    // without repeats. With opposed {1, 3} and five triangles, 0, 2 and 4 are kept.
    std::sort(opposed.begin(), opposed.end());
    opposed.erase(std::unique(opposed.begin(), opposed.end()), opposed.end());
    std::vector<mesh::_Triangle> kept;
    std::size_t o = 0;
    for (std::size_t i = 0; i < surface.triangles.size(); ++i) {
        while (o < opposed.size() && opposed[o] < i)
            ++o;
        if (o < opposed.size() && opposed[o] == i)
            continue;
        kept.push_back(surface.triangles[i]);
    }
    surface.triangles.swap(kept);
}

void mesh_erode::convolution(double r)
{
    if (!(r > 0.0) || !std::isfinite(r) || opposed_points.empty())
        return;
    std::vector<mesh::_Point> pts;
    pts.reserve(opposed_points.size());
    for (std::size_t p : opposed_points)
        pts.push_back(surface.points[p]);
    // The averages are taken from the copy in pts and written back only at the end, so no point is
    // averaged with neighbours that have already moved.
    const RadiusGrid grid(pts, r);
    std::vector<mesh::_Point> moved(pts.size());
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        grid.query(pts[i], near);
        // The query normally returns the point itself, so a single result means no neighbour, and
        // none at all means a coordinate that is no number; the point stays put, and the division
        // by zero is avoided.
        if (near.size() <= 1) {
            moved[i] = pts[i];
            continue;
        }
        mesh::_Point s;
        for (std::size_t j : near) {
            s.x += pts[j].x;
            s.y += pts[j].y;
            s.z += pts[j].z;
        }
        const double n = static_cast<double>(near.size());
        moved[i] = mesh::_Point(s.x / n, s.y / n, s.z / n);
    }
    for (std::size_t i = 0; i < pts.size(); ++i)
        surface.points[opposed_points[i]] = moved[i];
}

void mesh_erode::find_neighbours()
{
    const std::size_t K = opposed.size();
    const auto& tr = surface.triangles;
    // Positions in opposed, not triangle indices, are what gets sorted and stored here, so each
    // use has to go through this lookup.
    auto tri = [&](int32_t pos) -> const mesh::_Triangle& { return tr[opposed[static_cast<std::size_t>(pos)]]; };
    detail::sort_by_corner(K, 0, tri, by_t1);
    detail::sort_by_corner(K, 1, tri, by_t2);
    detail::sort_by_corner(K, 2, tri, by_t3);
    point_data.assign(opposed_points.size(), _PointData());
    for (std::size_t e = 0; e < opposed_points.size(); ++e)
        point_data[e].point = opposed_points[e];
    const std::vector<int32_t>* lists[3] = {&by_t1, &by_t2, &by_t3};
    for (int li = 0; li < 3; ++li)
        for (int32_t pos : *lists[li]) {
            const mesh::_Triangle& t = tri(pos);
            const std::size_t p = static_cast<std::size_t>(li == 0 ? t.t1 : (li == 1 ? t.t2 : t.t3));
            const std::size_t slot = p < point_slots.size() ? point_slots[p] : std::numeric_limits<std::size_t>::max();
            // A triangle repeated in opposed is attached to its points just as often; the walk
            // over regions tolerates this because it queues a point once.
            if (slot < point_data.size())
                point_data[slot].triangles.push_back(static_cast<std::size_t>(pos));
        }
}

// Returns the number of regions and marks their entries as filled. Filled entries are never
// started again, so a second call finds nothing until find_neighbours has rebuilt point_data.
int mesh_erode::find_connected_regions()
{
    regions.clear();
    int count = 0;
    std::size_t start = 0;
    while (true) {
        while (start < point_data.size() && !not_filled(point_data[start]))
            ++start;
        if (start >= point_data.size())
            break;
        // An entry met in an earlier walk but never reached stays 2: start it afresh.
        std::vector<int64_t> region;
        std::queue<std::size_t> queue;
        queue.push(start);
        point_data[start].state = 2;
        while (!queue.empty()) {
            const std::size_t e = queue.front();
            queue.pop();
            point_data[e].state = 1;
            region.push_back(static_cast<int64_t>(e));
            for (std::size_t pos : point_data[e].triangles) {
                const mesh::_Triangle& t = surface.triangles[opposed[pos]];
                for (int32_t p : {t.t1, t.t2, t.t3}) {
                    const std::size_t q = point_slots[static_cast<std::size_t>(p)];
                    // Marking the entry as queued right away keeps it from entering the queue
                    // again through another triangle, so each entry lands in exactly one region.
                    if (q < point_data.size() && point_data[q].state == 0) {
                        point_data[q].state = 2;
                        queue.push(q);
                    }
                }
            }
        }
        regions.push_back(region);
        ++count;
    }
    return count;
}

void mesh_erode::implode_connected_regions()
{
    // New index for each point, or -1 for points outside the regions, whose triangles' corners
    // keep their index.
    std::vector<int32_t> target(surface.points.size(), -1);
    for (const std::vector<int64_t>& region : regions) {
        if (region.empty())
            continue;
        std::size_t t = point_data[static_cast<std::size_t>(region[0])].point;
        if (region.size() >= 2) {
            const mesh::_Point c = surface.get_center();
            double best = std::numeric_limits<double>::max();
            for (int64_t e : region) {
                const std::size_t p = point_data[static_cast<std::size_t>(e)].point;
                const mesh::_Point& q = surface.points[p];
                const double d2 = (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y) + (q.z - c.z) * (q.z - c.z);
                // On equal distances the entry met first in the region wins.
                if (d2 < best) {
                    best = d2;
                    t = p;
                }
            }
        }
        const mesh::_Point pos = surface.points[t];
        for (int64_t e : region) {
            const std::size_t p = point_data[static_cast<std::size_t>(e)].point;
            surface.points[p] = pos;
            target[p] = static_cast<int32_t>(t);
        }
    }
    // Regions are disjoint and each target belongs to its own region, so one renaming pass over
    // the triangles gives what a pass per region gives.
    for (mesh::_Triangle& tr : surface.triangles) {
        // A triangle with all corners in one region collapses: corners 4, 7 and 9 with target 7
        // become 7, 7, 7. A triangle with one corner in the region stays attached to it through
        // the new index.
        if (target[static_cast<std::size_t>(tr.t1)] >= 0)
            tr.t1 = target[static_cast<std::size_t>(tr.t1)];
        if (target[static_cast<std::size_t>(tr.t2)] >= 0)
            tr.t2 = target[static_cast<std::size_t>(tr.t2)];
        if (target[static_cast<std::size_t>(tr.t3)] >= 0)
            tr.t3 = target[static_cast<std::size_t>(tr.t3)];
    }
}

} // namespace IA3D
