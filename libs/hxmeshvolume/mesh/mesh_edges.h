#pragma once
/// \brief `IA3D::mesh_edges`: the edge list and triangle graph of a mesh and its cuts by planes
/// y = c into ordered (x, z) polylines.
///
/// Bound to a mesh that it only reads; `build_all` once, then `slice_y` for any number of planes
/// while the mesh does not change. A triangle holds at most three neighbours and three edges; on
/// a non-manifold mesh further ones are ignored.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_edges {
public:
    struct edge {
        int32_t first_point = 0;
        int32_t second_point = 0;
        int32_t first_triangle = 0;
        int32_t second_triangle = -1;
        bool operator<(const edge& o) const
        {
            return first_point != o.first_point ? first_point < o.first_point : second_point < o.second_point;
        }
    };

    /// Three slots of distinct values; a value already present, and a fourth distinct one, are
    /// ignored.
    struct vector_3 {
        int32_t slot[3] = {-1, -1, -1};
        int32_t count = 0;
        void add(int32_t i)
        {
            if (slot[0] == i || slot[1] == i || slot[2] == i || count >= 3)
                return;
            slot[count++] = i;
        }
        int32_t operator[](int k) const { return slot[k]; }
    };

    struct triangle_node {
        int32_t index = -1;
        vector_3 neighbours;
        vector_3 edges;
        int32_t across[3] = {-1, -1, -1};
    };

    using curve = std::deque<std::pair<double, double>>;

    explicit mesh_edges(const mesh& m);

    void find_all_edges();
    void sort_triangles();
    void make_triangle_graph();
    void make_triangle_graph_from_edge_list();
    void add_edges();
    void build_all();
    /// Where the edge crosses the plane y = c; a point in the plane counts as below it, so an
    /// edge lying in the plane, or touching it from below, does not cross.
    bool intersects(const edge& e, double c, std::pair<double, double>& xz) const;
    /// Appends one curve per piece of the section with the plane y = c.
    void slice_y(double c, std::vector<curve>& curves) const;
    /// The same cut when the caller already knows the candidate triangles of the plane (those
    /// whose y range holds c, ascending); \a flags is a work buffer of one entry per triangle,
    /// all 0 on entry and on return.
    void slice_y(double c, const std::vector<int32_t>& candidates, std::vector<char>& flags, std::vector<curve>& curves) const;

    const mesh& m;
    std::vector<edge> edge_list;
    std::vector<triangle_node> nodes;
    std::vector<int32_t> by_t1, by_t2, by_t3;
};

} // namespace IA3D
