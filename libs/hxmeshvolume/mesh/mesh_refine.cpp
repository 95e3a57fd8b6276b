/*
 * Splits the triangles of a mesh in two ways, each working on local copies of the points and
 * triangles that replace the mesh's own at the end. The area refiner queues triangle numbers with
 * estimated areas, largest first, and puts a point inside a triangle until the estimate is within
 * the limit. The iteration refiner puts a point on each edge, using a hash table so that triangles
 * with a common edge get the same one. Children keep their parent's winding, so the normals
 * computed last keep their side.
 */
#include "hxmeshvolume/mesh/mesh_refine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace IA3D {

bool UDgreater(mesh_refine_Area::_EleData a, mesh_refine_Area::_EleData b) { return a.area > b.area; }

void mesh_refine_Area::calculateArea()
{
    elements.resize(surface.triangles.size());
    for (std::size_t i = 0; i < surface.triangles.size(); ++i) {
        const mesh::_Triangle& t = surface.triangles[i];
        const mesh::_Point& P1 = surface.points[static_cast<std::size_t>(t.t1)];
        const mesh::_Point& P2 = surface.points[static_cast<std::size_t>(t.t2)];
        const mesh::_Point& P3 = surface.points[static_cast<std::size_t>(t.t3)];
        const mesh::_Vector c = cross_product(mesh::_Vector(P2.x - P1.x, P2.y - P1.y, P2.z - P1.z),
                                              mesh::_Vector(P3.x - P1.x, P3.y - P1.y, P3.z - P1.z), false);
        elements[i].triangle = i;
        elements[i].area = 0.5 * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    }
    // Sorting separates position from triangle, which is why each entry carries its triangle
    // number; equal areas stay in mesh order.
    std::stable_sort(elements.begin(), elements.end(), UDgreater);
}

void mesh_refine_Area::refine(double A, double alpha)
{
    calculateArea();
    std::deque<mesh::_Point> pts(surface.points.begin(), surface.points.end());
    std::deque<mesh::_Triangle> tris(surface.triangles.begin(), surface.triangles.end());
    const double c = std::cos(alpha);
    // A limit of zero or below would keep the loop splitting practically without end. Emptying the
    // queue skips it, while normals and box are still recomputed.
    if (!(A > 0.0) || !std::isfinite(A))
        elements.clear();
    while (!elements.empty()) {
        const _EleData e = elements.front();
        if (!(e.area > A)) {
            elements.pop_front();
            continue;
        }
        mesh::_Triangle& t = tris[e.triangle];
        const mesh::_Point P1 = pts[static_cast<std::size_t>(t.t1)], P2 = pts[static_cast<std::size_t>(t.t2)],
                           P3 = pts[static_cast<std::size_t>(t.t3)];
        mesh::_Vector n = cross_product(mesh::_Vector(P2.x - P1.x, P2.y - P1.y, P2.z - P1.z),
                                        mesh::_Vector(P3.x - P2.x, P3.y - P2.y, P3.z - P2.z), true);
        // n has unit length, so n.z is the cosine of its angle to +z: a triangle tilted by more
        // than alpha stays whole, however large.
        if (n.z < c) {
            elements.pop_front();
            continue;
        }
        // Roughly the centroid: corners (0,0,0), (3,0,0), (0,3,0) give (1.005, 0.99, 0). Edges are
        // not cut, so neighbouring triangles need no change.
        const mesh::_Point C(P3.x + 0.67 * ((P1.x + P2.x) / 2.0 - P3.x), P3.y + 0.67 * ((P1.y + P2.y) / 2.0 - P3.y),
                             P3.z + 0.67 * ((P1.z + P2.z) / 2.0 - P3.z));
        pts.push_back(C);
        const int32_t m = static_cast<int32_t>(pts.size() - 1);
        const mesh::_Triangle orig = t;
        tris.emplace_back(orig.t1, orig.t2, m);
        const uint64_t j1 = tris.size() - 1;
        tris.emplace_back(orig.t2, orig.t3, m);
        const uint64_t j2 = tris.size() - 1;
        tris[e.triangle] = mesh::_Triangle(orig.t1, m, orig.t3);
        // Each child is booked at a third of the estimate, not measured. Area 10 with limit 2 goes
        // to 3.33, then 1.11, and ends as nine triangles.
        elements.front().area = e.area / 3.0;
        elements.push_front(_EleData{e.area / 3.0, j1});
        elements.push_front(_EleData{e.area / 3.0, j2});
    }
    surface.points.assign(pts.begin(), pts.end());
    surface.triangles.assign(tris.begin(), tris.end());
    surface.calculate_normals();
    surface.calculate_bounding_box();
}

namespace {

// Midpoints of one pass keyed by their edge (smaller and larger point index), open addressing.
class MidpointTable {
public:
    void reset(std::size_t edges)
    {
        std::size_t cap = 16;
        // A power of two lets the mask replace a modulo, and at most half the slots fill, so
        // probing in find always meets an empty one. For 3 edges the bound is 22 and the capacity
        // 32.
        while (cap < 2 * edges + 16)
            cap <<= 1;
        m_keys.assign(cap, kEmpty);
        m_values.assign(cap, 0);
        m_mask = cap - 1;
    }
    // The slot of the key: its value when found, or the slot to fill.
    bool find(uint64_t key, std::size_t& slot) const
    {
        std::size_t h = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & m_mask;
        while (m_keys[h] != kEmpty) {
            if (m_keys[h] == key) {
                slot = h;
                return true;
            }
            h = (h + 1) & m_mask;
        }
        slot = h;
        return false;
    }
    // The slot must come from a find that just returned false for this key; nothing is checked
    // here.
    void put(std::size_t slot, uint64_t key, int value)
    {
        m_keys[slot] = key;
        m_values[slot] = value;
    }
    int value(std::size_t slot) const { return m_values[slot]; }

private:
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    std::vector<uint64_t> m_keys;
    std::vector<int> m_values;
    std::size_t m_mask = 0;
};

} // namespace

void mesh_refine_iteration::refine(long passes)
{
    std::vector<mesh::_Point> pts = surface.points;
    std::vector<mesh::_Triangle> tris = surface.triangles;
    MidpointTable table;
    for (long pass = 0; pass < passes; ++pass) {
        const std::size_t count = tris.size();
        table.reset(3 * count);
        pts.reserve(pts.size() + 3 * count / 2 + 16);
        tris.reserve(4 * count);
        auto midpoint = [&](int32_t p, int32_t q) {
            const int32_t lo = std::min(p, q), hi = std::max(p, q);
            // Ordering the ends makes edge 4-9 and edge 9-4 one key, so the second triangle reuses
            // the first one's midpoint and no crack opens.
            const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
            std::size_t slot;
            if (table.find(key, slot))
                return table.value(slot);
            const mesh::_Point& a = pts[static_cast<std::size_t>(p)];
            const mesh::_Point& b = pts[static_cast<std::size_t>(q)];
            const mesh::_Point mp((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
            // The midpoint is complete before this call, since growing the vector may invalidate a
            // and b.
            pts.push_back(mp);
            const int index = static_cast<int>(pts.size() - 1);
            table.put(slot, key, index);
            return index;
        };
        // Only triangles present at the start of the pass are split; two triangles become 8 after
        // one pass and 32 after two.
        for (std::size_t k = 0; k < count; ++k) {
            const mesh::_Triangle t = tris[k];
            const int32_t m12 = midpoint(t.t1, t.t2), m23 = midpoint(t.t2, t.t3), m31 = midpoint(t.t3, t.t1);
            tris.emplace_back(m12, t.t2, m23);
            tris.emplace_back(m12, m23, m31);
            tris.emplace_back(m23, t.t3, m31);
            tris[k] = mesh::_Triangle(t.t1, m12, m31);
        }
    }
    surface.points.swap(pts);
    surface.triangles.swap(tris);
    surface.calculate_normals();
    surface.calculate_bounding_box();
}

} // namespace IA3D
