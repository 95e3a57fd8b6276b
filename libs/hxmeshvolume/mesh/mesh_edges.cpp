/*
 * Cuts a triangle mesh with planes of constant y and gives each section as curves of (x, z)
 * points. An edge list is built from the mesh first. From it each triangle gets a node holding its
 * neighbours, its edges and, per edge, which neighbour lies beyond it. A slice flags the triangles
 * that may meet the plane, then walks from one flagged triangle to the next through the crossed
 * edges, clearing flags as it goes. The nodes must therefore be complete before slicing, and they
 * hold positions in the edge list, so both have to be rebuilt together.
 */
#include "hxmeshvolume/mesh/mesh_edges.h"

#include "hxmeshvolume/mesh/TriangleLists_p.h"

#include <algorithm>
#include <numeric>

namespace IA3D {

mesh_edges::mesh_edges(const mesh& bound) : m(bound) {}

void mesh_edges::find_all_edges() { detail::build_edge_list(m, edge_list); }

void mesh_edges::sort_triangles() { detail::sort_triangles_by_corners(m, by_t1, by_t2, by_t3); }

// Takes the neighbours from the three sorted lists, so sort_triangles has to run first. Assigning
// fresh nodes also drops edges stored earlier; add_edges must follow before a slice.
void mesh_edges::make_triangle_graph()
{
    const std::size_t T = m.triangles.size();
    nodes.assign(T, triangle_node());
    const std::vector<int32_t>* lists[3] = {&by_t1, &by_t2, &by_t3};
    for (std::size_t i = 0; i < T; ++i) {
        nodes[i].index = static_cast<int32_t>(i);
        detail::edge_neighbours(m, i, lists, [&](int32_t j) { nodes[i].neighbours.add(j); });
    }
}

// Gives the neighbours from the edge list alone, without the sorted lists: an edge with triangles
// 4 and 7 puts 7 into node 4 and 4 into node 7.
void mesh_edges::make_triangle_graph_from_edge_list()
{
    const std::size_t T = m.triangles.size();
    nodes.assign(T, triangle_node());
    for (std::size_t i = 0; i < T; ++i)
        nodes[i].index = static_cast<int32_t>(i);
    for (const edge& e : edge_list) {
        // -1 marks an edge with one triangle only; cast to std::size_t it would index far outside
        // the nodes.
        if (e.second_triangle == -1)
            continue;
        nodes[static_cast<std::size_t>(e.first_triangle)].neighbours.add(e.second_triangle);
        nodes[static_cast<std::size_t>(e.second_triangle)].neighbours.add(e.first_triangle);
    }
}

// Links each edge to the neighbour behind it: across[k] is the slot in neighbours of the triangle
// beyond edges.slot[k]. The neighbours must already be filled, as slotOf searches them.
void mesh_edges::add_edges()
{
    auto slotOf = [](const vector_3& v, int32_t x) {
        for (int k = 0; k < 3; ++k)
            if (v.slot[k] == x)
                return k;
        return -1;
    };
    for (std::size_t ei = 0; ei < edge_list.size(); ++ei) {
        const edge& e = edge_list[ei];
        const int32_t pos = static_cast<int32_t>(ei);
        triangle_node& a = nodes[static_cast<std::size_t>(e.first_triangle)];
        const int32_t before = a.edges.count;
        a.edges.add(pos);
        if (e.second_triangle == -1)
            continue;
        triangle_node& b = nodes[static_cast<std::size_t>(e.second_triangle)];
        const int32_t beforeB = b.edges.count;
        b.edges.add(pos);
        // A slot is written only when the edge found a place in the node.
        if (a.edges.count > before)
            a.across[a.edges.count - 1] = slotOf(a.neighbours, e.second_triangle);
        if (b.edges.count > beforeB)
            b.across[b.edges.count - 1] = slotOf(b.neighbours, e.first_triangle);
    }
}

void mesh_edges::build_all()
{
    find_all_edges();
    make_triangle_graph_from_edge_list();
    add_edges();
}

bool mesh_edges::intersects(const edge& e, double c, std::pair<double, double>& xz) const
{
    const mesh::_Point* L = &m.points[static_cast<std::size_t>(e.first_point)];
    const mesh::_Point* H = &m.points[static_cast<std::size_t>(e.second_point)];
    // A point lying in the plane counts as below it. Every edge then crosses the plane at most
    // once and every triangle has either no crossing edge or exactly two, so the walk from
    // triangle to triangle closes even where the plane passes through points of the mesh (a ring
    // of a symmetric body): the two edges that meet at such a point would otherwise both cross
    // there, and the walk would leave the section through the wrong one.
    const bool firstAbove = L->y > c, secondAbove = H->y > c;
    if (firstAbove == secondAbove)
        return false;
    // With L below or in the plane and H above it, the divisor is positive and t lies in [0, 1).
    // For y from 1 to 3, x from 0 to 4 and c = 1.5, t is 0.25 and x is 1.
    if (firstAbove)
        std::swap(L, H);
    const double t = (c - L->y) / (H->y - L->y);
    xz = {L->x + t * (H->x - L->x), L->z + t * (H->z - L->z)};
    return true;
}

void mesh_edges::slice_y(double c, std::vector<curve>& curves) const
{
    const std::size_t T = std::min(nodes.size(), m.triangles.size());
    std::vector<char> flag(T, 0);
    std::vector<int32_t> candidates;
    for (std::size_t i = 0; i < T; ++i) {
        const mesh::_Triangle& t = m.triangles[i];
        const double y1 = m.points[static_cast<std::size_t>(t.t1)].y, y2 = m.points[static_cast<std::size_t>(t.t2)].y,
                     y3 = m.points[static_cast<std::size_t>(t.t3)].y;
        // Wider than the crossing test: a triangle whose highest corner lies exactly in the plane
        // passes here but has no crossing edge, and is dropped later.
        if (std::min({y1, y2, y3}) <= c && c <= std::max({y1, y2, y3}))
            candidates.push_back(static_cast<int32_t>(i));
    }
    slice_y(c, candidates, flag, curves);
}

// Expects flag to be zero on entry. Every flag set here is cleared again by the end, so one buffer
// can serve many slices without a reset.
void mesh_edges::slice_y(double c, const std::vector<int32_t>& candidates, std::vector<char>& flag, std::vector<curve>& curves) const
{
    const std::size_t T = std::min(nodes.size(), m.triangles.size());
    if (flag.size() < T)
        flag.assign(T, 0);
    for (int32_t i : candidates)
        if (static_cast<std::size_t>(i) < T)
            flag[static_cast<std::size_t>(i)] = 1;
    // Steps over the entry edge into the neighbour and leaves by its other crossing edge, adding
    // that point. It ends at a border or at a triangle whose flag is clear; since each step clears
    // a flag, it cannot run forever.
    auto walk = [&](std::size_t start, int32_t entry, curve& out, bool forward) {
        std::size_t current = start;
        for (;;) {
            const triangle_node& cur = nodes[current];
            int k = -1;
            for (int s = 0; s < cur.edges.count; ++s)
                if (cur.edges.slot[s] == entry)
                    k = s;
            if (k < 0)
                return;
            const int32_t s = cur.across[k];
            if (s < 0)
                return;
            const int32_t next = cur.neighbours.slot[s];
            if (next < 0 || static_cast<std::size_t>(next) >= T || !flag[static_cast<std::size_t>(next)])
                return;
            flag[static_cast<std::size_t>(next)] = 0;
            const triangle_node& nn = nodes[static_cast<std::size_t>(next)];
            bool found = false;
            std::pair<double, double> xz;
            int32_t exitEdge = -1;
            for (int q = 0; q < nn.edges.count && !found; ++q) {
                const int32_t ed = nn.edges.slot[q];
                // The entry edge crosses the plane too; taking it as the exit would turn the walk
                // back.
                if (ed == entry)
                    continue;
                if (intersects(edge_list[static_cast<std::size_t>(ed)], c, xz)) {
                    found = true;
                    exitEdge = ed;
                }
            }
            if (!found)
                return;
            if (forward)
                out.push_back(xz);
            else
                out.push_front(xz);
            entry = exitEdge;
            current = static_cast<std::size_t>(next);
        }
    };
    for (int32_t si : candidates) {
        const std::size_t start = static_cast<std::size_t>(si);
        if (start >= T || !flag[start])
            continue;
        const triangle_node& node = nodes[start];
        std::pair<double, double> A{0.0, 0.0}, B{0.0, 0.0}, xz;
        int32_t eA = -1, eB = -1;
        int found = 0;
        for (int s = 0; s < node.edges.count && found < 2; ++s) {
            const int32_t ed = node.edges.slot[s];
            if (intersects(edge_list[static_cast<std::size_t>(ed)], c, xz)) {
                if (found == 0) {
                    A = xz;
                    eA = ed;
                } else {
                    B = xz;
                    eB = ed;
                }
                ++found;
            }
        }
        // Cleared before walking, so a closed section stops on its return to the start. The
        // forward walk has then already added the point on eA, and A in front makes the first and
        // last points equal.
        flag[start] = 0;
        // A triangle that the plane does not cross (all its corners on one side, those lying in
        // the plane counting as below) starts no curve.
        if (found < 2)
            continue;
        // Points and edges swap together, or each walk would extend the wrong end. Crossings at x
        // = 5 and x = 2 give a curve starting from 2 towards 5.
        if (A.first > B.first) {
            std::swap(A, B);
            std::swap(eA, eB);
        }
        curve cv;
        cv.push_back(B);
        walk(start, eB, cv, true);
        cv.push_front(A);
        walk(start, eA, cv, false);
        curves.push_back(cv);
    }
}

} // namespace IA3D
