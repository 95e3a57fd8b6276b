#pragma once
/// \brief Lists built the same way by several mesh algorithms: the sorted edge list of a mesh
/// (one record per distinct point pair, the first and the last triangle of each run) and the
/// triangle index lists sorted by their first, second and third corner.

#include "hxmeshvolume/mesh/mesh.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace IA3D {
namespace detail {

inline int32_t corner(const mesh::_Triangle& t, int k) { return k == 0 ? t.t1 : (k == 1 ? t.t2 : t.t3); }

/// Three edges per triangle (t1 t2, t2 t3, t1 t3, each as smaller and larger point), sorted by
/// point pair with equal pairs in triangle order, merged into one record per pair whose second
/// triangle is the last of its run (-1 for an edge of one triangle).
template <class Edge>
void build_edge_list(const mesh& m, std::vector<Edge>& out)
{
    // A counting sort by the smaller point keeps the triangle order; each point's few edges are
    // then ordered by the larger point, ties by triangle: the order of a stable sort by pair.
    std::size_t np = 0;
    for (const mesh::_Triangle& t : m.triangles)
        np = std::max({np, static_cast<std::size_t>(std::max({t.t1, t.t2, t.t3})) + 1});
    std::vector<std::size_t> start(np + 1, 0);
    auto each = [&m](auto&& f) {
        for (std::size_t i = 0; i < m.triangles.size(); ++i) {
            const mesh::_Triangle& t = m.triangles[i];
            const int32_t ti = static_cast<int32_t>(i);
            f(Edge{std::min(t.t1, t.t2), std::max(t.t1, t.t2), ti, -1});
            f(Edge{std::min(t.t2, t.t3), std::max(t.t2, t.t3), ti, -1});
            f(Edge{std::min(t.t1, t.t3), std::max(t.t1, t.t3), ti, -1});
        }
    };
    bool negative = false;
    each([&](const Edge& e) {
        if (e.first_point < 0)
            negative = true;
        else
            ++start[static_cast<std::size_t>(e.first_point) + 1];
    });
    std::vector<Edge> all;
    if (negative) {
        // Indices outside the point range: the plain stable sort.
        all.reserve(3 * m.triangles.size());
        each([&](const Edge& e) { all.push_back(e); });
        std::stable_sort(all.begin(), all.end());
    } else {
        for (std::size_t p = 0; p < np; ++p)
            start[p + 1] += start[p];
        all.resize(start[np]);
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        each([&](const Edge& e) { all[fill[static_cast<std::size_t>(e.first_point)]++] = e; });
        for (std::size_t p = 0; p < np; ++p)
            std::stable_sort(all.begin() + static_cast<std::ptrdiff_t>(start[p]), all.begin() + static_cast<std::ptrdiff_t>(start[p + 1]),
                             [](const Edge& a, const Edge& b) { return a.second_point < b.second_point; });
    }
    out.clear();
    out.reserve(all.size() / 2 + 1);
    for (const Edge& e : all) {
        if (!out.empty() && out.back().first_point == e.first_point && out.back().second_point == e.second_point)
            out.back().second_triangle = e.first_triangle;
        else
            out.push_back(e);
    }
}

/// Positions 0 .. n - 1 sorted (stably) by corner k of the triangle each position names. Corners
/// within a range of the order of n are sorted by counting, which gives the stable order in linear
/// time; other corners (negative or far beyond the triangle count) by a stable comparison sort.
template <class Index, class TriangleOf>
void sort_by_corner(std::size_t n, int k, TriangleOf triangleOf, std::vector<Index>& out)
{
    out.resize(n);
    int64_t lowest = 0, highest = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const int64_t c = corner(triangleOf(static_cast<Index>(i)), k);
        lowest = i == 0 ? c : std::min(lowest, c);
        highest = i == 0 ? c : std::max(highest, c);
    }
    if (n == 0 || lowest < 0 || static_cast<uint64_t>(highest) > 4 * static_cast<uint64_t>(n) + 1024) {
        std::iota(out.begin(), out.end(), Index(0));
        std::stable_sort(out.begin(), out.end(),
                         [&](Index a, Index b) { return corner(triangleOf(a), k) < corner(triangleOf(b), k); });
        return;
    }
    std::vector<std::size_t> start(static_cast<std::size_t>(highest) + 2, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++start[static_cast<std::size_t>(corner(triangleOf(static_cast<Index>(i)), k)) + 1];
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    for (std::size_t i = 0; i < n; ++i)
        out[start[static_cast<std::size_t>(corner(triangleOf(static_cast<Index>(i)), k))]++] = static_cast<Index>(i);
}

/// The three lists of a mesh's own triangles.
template <class Index>
void sort_triangles_by_corners(const mesh& m, std::vector<Index>& by1, std::vector<Index>& by2, std::vector<Index>& by3)
{
    auto tri = [&m](Index i) -> const mesh::_Triangle& { return m.triangles[static_cast<std::size_t>(i)]; };
    sort_by_corner(m.triangles.size(), 0, tri, by1);
    sort_by_corner(m.triangles.size(), 1, tri, by2);
    sort_by_corner(m.triangles.size(), 2, tri, by3);
}

/// Triangles sharing an edge with triangle i, found through the three sorted lists by the runs
/// of each of i's corners, in that search order; `add` receives each (repeats included).
template <class Add>
void edge_neighbours(const mesh& m, std::size_t i, const std::vector<int32_t>* lists[3], Add add)
{
    const mesh::_Triangle& ti = m.triangles[i];
    const std::size_t T = m.triangles.size();
    for (int pv = 0; pv < 3; ++pv) {
        const int32_t v = corner(ti, pv);
        const int32_t o1 = corner(ti, (pv + 1) % 3), o2 = corner(ti, (pv + 2) % 3);
        for (int li = 0; li < 3; ++li) {
            const std::vector<int32_t>& list = *lists[li];
            if (list.size() != T)
                continue;
            auto key = [&](int32_t j) { return corner(m.triangles[static_cast<std::size_t>(j)], li); };
            auto it = std::partition_point(list.begin(), list.end(), [&](int32_t j) { return key(j) < v; });
            for (; it != list.end() && key(*it) == v; ++it) {
                if (static_cast<std::size_t>(*it) == i)
                    continue;
                const mesh::_Triangle& tj = m.triangles[static_cast<std::size_t>(*it)];
                const int32_t q1 = corner(tj, (li + 1) % 3), q2 = corner(tj, (li + 2) % 3);
                if (o1 == q1 || o1 == q2 || o2 == q1 || o2 == q2)
                    add(*it);
            }
        }
    }
}

} // namespace detail
} // namespace IA3D
