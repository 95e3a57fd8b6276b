// Clean-up, connectivity and orientation of IA3D::mesh.
#include "hxmeshvolume/mesh/errors.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/mesh/Parallel_p.h"
#include "hxmeshvolume/mesh/VectorMath_p.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <set>
#include <stdexcept>

namespace IA3D {

namespace {

// Shrinks a mesh by building replacement point and triangle arrays, swapping them in and
// refreshing the cached normals and bounds. Where points are dropped or merged, a table from old
// to new index is filled first and the triangles are rewritten through it, so both arrays must
// change together. Corners must be valid point indices on entry. Merging equal points can leave
// triangles that name one point twice, so the pass that drops those belongs after it. The
// orientation methods only exchange two corners and leave the caches alone.
inline bool point_before(const mesh::_Point& a, const mesh::_Point& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

} // namespace

bool less_point::operator()(std::size_t i, std::size_t j) const { return point_before(m.points[i], m.points[j]); }

// Needed after triangles are dropped or reordered, since normals[i] belongs to triangles[i] and
// would otherwise describe a different triangle.
void mesh::refresh()
{
    calculate_normals();
    calculate_bounding_box();
}

// Compares indices only: a triangle whose corners are different points at equal coordinates stays
// until remove_same_points has given them one index.
void mesh::remove_degenerate_triangles()
{
    if (points.empty() || triangles.empty())
        return;
    std::vector<_Triangle> kept;
    kept.reserve(triangles.size());
    for (const _Triangle& t : triangles)
        if (t.t1 != t.t2 && t.t1 != t.t3 && t.t2 != t.t3)
            kept.push_back(t);
    triangles.swap(kept);
    refresh();
}

void mesh::remove_invalid_triangles()
{
    if (points.empty() || triangles.empty())
        return;
    std::vector<_Triangle> kept;
    kept.reserve(triangles.size());
    for (const _Triangle& t : triangles) {
        const _Point& A = points[static_cast<std::size_t>(t.t1)];
        const _Point& B = points[static_cast<std::size_t>(t.t2)];
        const _Point& C = points[static_cast<std::size_t>(t.t3)];
        const _Vector c = detail::cross(_Vector(B.x - A.x, B.y - A.y, B.z - A.z), _Vector(C.x - A.x, C.y - A.y, C.z - A.z));
        // The length of the cross product is twice the triangle's area, so the limit of 2e-12
        // means an area of 1e-12. A right triangle with legs 1e-6 and 1e-6 gives 1e-12 and goes;
        // legs 1e-6 and 3e-6 give 3e-12 and it stays. A NaN length fails the comparison, so that
        // triangle goes too.
        const double l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        if (l > 2e-12)
            kept.push_back(t);
    }
    triangles.swap(kept);
    refresh();
}

void mesh::remove_unused_points()
{
    // Without triangles no point counts as used, yet the points are kept: a bare point cloud
    // passes through unchanged.
    if (points.empty() || triangles.empty())
        return;
    std::vector<char> used(points.size(), 0);
    for (const _Triangle& t : triangles) {
        used[static_cast<std::size_t>(t.t1)] = 1;
        used[static_cast<std::size_t>(t.t2)] = 1;
        used[static_cast<std::size_t>(t.t3)] = 1;
    }
    // Old index to new, -1 for a dropped point. With four points and one triangle (0, 2, 3) the
    // table becomes 0, -1, 1, 2 and the triangle (0, 1, 2). No corner can read a -1, because the
    // corners themselves set the used flags.
    std::vector<int32_t> index(points.size(), -1);
    std::vector<_Point> kept;
    kept.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (used[i]) {
            index[i] = static_cast<int32_t>(kept.size());
            kept.push_back(points[i]);
        }
    points.swap(kept);
    for (_Triangle& t : triangles) {
        t.t1 = index[static_cast<std::size_t>(t.t1)];
        t.t2 = index[static_cast<std::size_t>(t.t2)];
        t.t3 = index[static_cast<std::size_t>(t.t3)];
    }
    refresh();
}

void mesh::remove_same_points()
{
    // Corners are signed 32-bit, so the largest index that fits is 2^31 - 1.
    const std::size_t limit = std::size_t(1) << 31;
    if (points.size() >= limit)
        throw std::runtime_error(errors::too_many_points);
    if (triangles.size() >= limit)
        throw std::runtime_error(errors::too_many_triangles);
    if (points.empty() || triangles.empty())
        return;
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The order of less_point, compared inline. Points that compare equal are merged into the
    // first of their run; when equal points are also the same bits (no -0 beside +0, no NaN)
    // it does not matter which comes first, and the ranges of the list are sorted in parallel.
    const auto before = [this](std::size_t i, std::size_t j) { return point_before(points[i], points[j]); };
    const auto special = [](double c) { return std::isnan(c) || (c == 0.0 && std::signbit(c)); };
    bool alike = true;
    for (const _Point& p : points)
        if (special(p.x) || special(p.y) || special(p.z)) {
            alike = false;
            break;
        }
    if (alike)
        detail::sort_in_ranges(order, before, 8192);
    else
        std::sort(order.begin(), order.end(), before);
    // Sorting puts equal points side by side, so comparing with the last kept point is enough. For
    // (1,0,0), (0,0,0), (1,0,0) the order starts with point 1, kept becomes (0,0,0), (1,0,0), and
    // the table is 1, 0, 1. The surviving points therefore end up in sorted order, not in their
    // old one, and unused points are kept as well.
    std::vector<int32_t> index(points.size(), 0);
    std::vector<_Point> kept;
    kept.reserve(points.size());
    kept.push_back(points[order[0]]);
    index[order[0]] = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const _Point& p = points[order[k]];
        const _Point& last = kept.back();
        if (p.x != last.x || p.y != last.y || p.z != last.z)
            kept.push_back(p);
        index[order[k]] = static_cast<int32_t>(kept.size() - 1);
    }
    points.swap(kept);
    for (_Triangle& t : triangles) {
        t.t1 = index[static_cast<std::size_t>(t.t1)];
        t.t2 = index[static_cast<std::size_t>(t.t2)];
        t.t3 = index[static_cast<std::size_t>(t.t3)];
    }
    refresh();
}

// Breadth-first walk over points that share a triangle. The count is added to, not reset, and
// points already marked in region block the walk, so the caller clears both for a fresh region.
// point_triangles must hold, for each point, the indices of its triangles.
void mesh::mark_connectivity(int seed, std::vector<bool>& region, int& count,
                             std::vector<std::deque<unsigned long>>& point_triangles)
{
    std::queue<int> queue;
    queue.push(seed);
    while (!queue.empty()) {
        const int d = queue.front();
        queue.pop();
        // A point can be queued by several neighbours before its turn comes; this test makes it
        // count once.
        if (region.at(static_cast<std::size_t>(d)))
            continue;
        region.at(static_cast<std::size_t>(d)) = true;
        ++count;
        for (unsigned long ti : point_triangles[static_cast<std::size_t>(d)]) {
            const _Triangle& t = triangles[ti];
            for (int32_t c : {t.t1, t.t2, t.t3}) {
                if (c == d)
                    continue;
                if (!region.at(static_cast<std::size_t>(c)))
                    queue.push(c);
            }
        }
    }
}

void mesh::remove_not_connected_triangles()
{
    if (points.empty() || triangles.empty())
        return;
    const std::size_t n = points.size();
    // Each point's triangles in ascending order, as one flat list with a start per point.
    std::vector<std::size_t> first(n + 1, 0);
    // Counts go one slot late so that the running sum turns them into starts. Triangles (0,1,2)
    // and (0,2,3) give counts 2, 1, 2, 1 and first = 0, 2, 3, 5, 6: point 2 owns pt[3] and pt[4].
    for (const _Triangle& t : triangles) {
        ++first[static_cast<std::size_t>(t.t1) + 1];
        ++first[static_cast<std::size_t>(t.t2) + 1];
        ++first[static_cast<std::size_t>(t.t3) + 1];
    }
    for (std::size_t i = 0; i < n; ++i)
        first[i + 1] += first[i];
    std::vector<std::size_t> pt(first[n]);
    {
        // A moving write position per point, copied so that first keeps the starts for the walks
        // below.
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            pt[fill[static_cast<std::size_t>(triangles[i].t1)]++] = i;
            pt[fill[static_cast<std::size_t>(triangles[i].t2)]++] = i;
            pt[fill[static_cast<std::size_t>(triangles[i].t3)]++] = i;
        }
    }
    // seen lasts across all walks, region covers the current walk and is cleared through members,
    // and best marks the points of the winning region.
    std::vector<char> seen(n, 0), best(n, 0), region(n, 0);
    int bestCount = 0;
    std::vector<std::size_t> bestMembers, members, queue;
    std::size_t seed = 0;
    while (seed < n) {
        // The walk of mark_connectivity, recording the region's points so that only they are
        // visited again (a linear pass however many regions there are); the queue is a list read
        // from its front.
        int count = 0;
        members.clear();
        queue.clear();
        queue.push_back(seed);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            // Discards the part already read once it is at least 4096 entries and half the list.
            // Each erase then moves no more entries than it removes, which keeps the total cost
            // linear. The entry at head moves to the front, hence head = 0 before it is read.
            if (head >= 4096 && 2 * head >= queue.size()) {
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
                head = 0;
            }
            const std::size_t d = queue[head];
            if (region[d])
                continue;
            region[d] = 1;
            ++count;
            members.push_back(d);
            for (std::size_t at = first[d]; at < first[d + 1]; ++at) {
                const _Triangle& t = triangles[pt[at]];
                for (int32_t c : {t.t1, t.t2, t.t3})
                    if (static_cast<std::size_t>(c) != d && !region.at(static_cast<std::size_t>(c)))
                        queue.push_back(static_cast<std::size_t>(c));
            }
        }
        for (std::size_t i : members) {
            seen[i] = 1;
            region[i] = 0;
        }
        // Size is measured in points, not triangles. The strict comparison lets the earlier region
        // win a tie, which is the one holding the lowest point index.
        if (count > bestCount) {
            bestCount = count;
            bestMembers.swap(members);
        }
        // The seed only moves forward, as everything behind it has been seen. A point without
        // triangles forms a region of one.
        while (seed < n && seen[seed])
            ++seed;
    }
    // A single region covers the whole mesh: arrays and caches stay as they are.
    if (static_cast<std::size_t>(bestCount) == n)
        return;
    for (std::size_t i : bestMembers)
        best[i] = 1;
    std::vector<int32_t> index(n, -1);
    std::vector<_Point> newPoints;
    for (std::size_t i = 0; i < n; ++i)
        if (best[i]) {
            index[i] = static_cast<int32_t>(newPoints.size());
            newPoints.push_back(points[i]);
        }
    // A triangle is listed under each of its corners, so this flag lets it be copied once. The
    // output follows the lowest corner index: (2,3,4), (0,1,2) comes out with the second triangle
    // first. All corners of a triangle lie in one region, so index gives no -1 here.
    std::vector<char> copied(triangles.size(), 0);
    std::vector<_Triangle> newTriangles;
    for (std::size_t k = 0; k < n; ++k) {
        if (!best[k])
            continue;
        for (std::size_t at = first[k]; at < first[k + 1]; ++at) {
            const std::size_t ti = pt[at];
            if (copied[ti])
                continue;
            copied[ti] = 1;
            const _Triangle& t = triangles[ti];
            newTriangles.emplace_back(index[static_cast<std::size_t>(t.t1)], index[static_cast<std::size_t>(t.t2)],
                                      index[static_cast<std::size_t>(t.t3)]);
        }
    }
    points.swap(newPoints);
    triangles.swap(newTriangles);
    refresh();
}

// Counts distinct corner indices without looking at the points, so equal points under different
// indices count separately, and a mesh without triangles gives 0.
std::size_t mesh::get_num_used_points() const
{
    std::set<int32_t> used;
    for (const _Triangle& t : triangles) {
        used.insert(t.t1);
        used.insert(t.t2);
        used.insert(t.t3);
    }
    return used.size();
}

// Uses the cached normals, which must match the current corner order; calling it again without
// recalculating them would undo the swaps. The outward direction is judged from the mesh centre to
// the triangle's centroid, which suits shapes whose surface faces away from that centre.
void mesh::fix_triangle_orientation()
{
    const _Point m = get_center();
    for (std::size_t i = 0; i < triangles.size() && i < normals.size(); ++i) {
        const _Point c = get_centroid(*this, triangles[i]);
        _Vector v(c.x - m.x, c.y - m.y, c.z - m.z);
        reduce_to_unit(v);
        // A normal points to the side from which the corners run clockwise. A positive product
        // means that side is the outer one, so the swap makes the corners run counter-clockwise
        // seen from outside; a product of zero changes nothing.
        if (dot_product(normals[i], v) > 0.0)
            std::swap(triangles[i].t1, triangles[i].t2);
    }
}

void mesh::flip_triangle_orientation()
{
    // Exchanging any two corners reverses the winding, so a second call restores the first state.
    // The stored normals keep their old direction until they are recalculated.
    for (_Triangle& t : triangles)
        std::swap(t.t1, t.t2);
}

} // namespace IA3D
