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
/// local, with the result of a full scan.

#include "hxmeshvolume_export.h"

#include "hxmeshvolume/mesh/mesh.h"

#include <array>
#include <cstdint>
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
    struct HeapEntry {
        double cost;  ///< the pair's error, infinity for one that is not a number
        int index;
    };
    struct alignas(64) HeapGroup {
        HeapEntry entries[4];
    };
    /// The pairs are in the heap (select_pairs built it for the current pair list).
    bool heapActive() const { return !m_heapPos.empty() && m_heapPos.size() == pairs.size(); }
    /// calc_pair_data, writing the pair's quadric to its record only with \a storeQ.
    void refreshPair(int k, bool storeQ);
    void heapBuild();
    HeapEntry* heapEntries();
    void heapSet(int k);
    void heapRemove(int k);
    void heapMove(std::size_t at, HeapEntry e);
    void heapPlace(std::size_t at, HeapEntry e);
    void siftUp(std::size_t at, HeapEntry e);
    void siftDown(std::size_t at, HeapEntry e);
    std::vector<HeapGroup> m_heapGroups;  ///< the heap of the live pairs, by error and list position
    std::size_t m_heapSize = 0;
    std::vector<int> m_heapPos;  ///< position of each pair in the heap, -1 when it is not there
    std::vector<std::vector<int>> m_pairsOf;
    std::vector<mesh::_Point> m_beforeNoise;
    std::vector<char> m_moved;
    bool m_deferQ = false;  ///< decimate is contracting: the live pairs' quadrics are not written
};

HXMESHVOLUME_EXPORT void get_plane(const mesh& m, const mesh::_Triangle& t, double& a, double& b, double& c, double& d);
HXMESHVOLUME_EXPORT double calc_cost(const mesh::_Point& p, const std::array<double, 16>& Q);
HXMESHVOLUME_EXPORT bool pred_pair_data(const mesh_decimate::_PairData& x, const mesh_decimate::_PairData& y);

} // namespace IA3D
