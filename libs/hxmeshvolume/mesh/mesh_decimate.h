#pragma once
/// \brief `IA3D::mesh_decimate`: pair contraction with quadric error matrices (Garland and
/// Heckbert). Every point carries the sum of the squared plane equations of its triangles; every
/// pair of points joined by an edge (or closer than a threshold) gets the best of its two ends
/// and their midpoint; the pair of least error is contracted, the earliest in the pair list on a
/// tie, one pair per step.
///
/// Calling order: construction, `find_neighbours`, `calculateQ`, `select_pairs`, `decimate`. The
/// bound mesh keeps all its points and triangles: merged-away points are no longer used and
/// collapsed triangles name a point twice, for the caller's clean-up. With noise, z is shaken by
/// less than 0.2 to break ties between equal errors, and every point that no contraction moved
/// takes back its position at the end. A heap of the live pairs keyed by error and list position
/// (each pair at most once, moved when its error changes) and per-point pair lists make each step
/// local, with the result of a full scan; of several pairs that join the same two points only the
/// earliest is in the heap, the others take its data.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace IA3D {

class HXMESHVOLUME_EXPORT mesh_decimate {
public:
    struct _PointData {
        std::vector<int> incident;
        std::array<double, 16> Q{};
    };
    struct _PairData {
        int p1 = 0;
        int p2 = 0;
        double cost = 0.0;
        std::array<double, 16> Q{};
        mesh::_Point new_position;
        bool removed = false;
    };

    mesh_decimate(mesh& m, bool noise);
    ~mesh_decimate();
    mesh_decimate(const mesh_decimate&) = delete;
    mesh_decimate& operator=(const mesh_decimate&) = delete;

    void find_neighbours();
    void calculateQ();
    void select_pairs(double t);
    void calc_pair_data(int k);
    void contract_pair(_PairData& pair);
    void decimate(int n);

    mesh& surface;
    mesh noisy_copy;
    bool with_noise = false;
    std::vector<int> triangles_by_t1, triangles_by_t2, triangles_by_t3;
    std::vector<_PointData> point_data;
    std::vector<_PairData> pairs;

private:
    /// The index of the pairs that select_pairs builds: the heap of the live pairs, each point's
    /// pairs, and the state of the noise road.
    struct Index;
    Index& index();
    /// Gives a live pair that follows an earlier pair of the same two points that pair's cost, new
    /// position and quadric. With compressPath the pair then points at the head of its chain
    /// directly; without it nothing of the index is written (bands running side by side walk the
    /// same chains).
    void followLeader(int k, bool compressPath);
    /// Contracts the pair at position k through the index; the records of the pairs other than
    /// k are left to publish.
    void contractIndexed(int k);
    /// Writes the records of the pairs that the contraction of pair k renamed, refreshed or ended.
    void publish(int k);
    /// Writes the record of pair k from the index: its ends, and its data from the contracted pair
    /// it collapsed with, its leader, or its ends; compressPath as for followLeader.
    void publishPair(int k, bool compressPath = true);
    /// Moves points a and b to the new position, hands a's triangles to b and gives b quadric Q.
    void moveAndMerge(int a, int b, const mesh::_Point& position, const double* Q);
    std::unique_ptr<Index> m_index;
};

HXMESHVOLUME_EXPORT void get_plane(const mesh& m, const mesh::_Triangle& t, double& a, double& b, double& c, double& d);
HXMESHVOLUME_EXPORT double calc_cost(const mesh::_Point& p, const std::array<double, 16>& Q);
HXMESHVOLUME_EXPORT bool pred_pair_data(const mesh_decimate::_PairData& x, const mesh_decimate::_PairData& y);

} // namespace IA3D
