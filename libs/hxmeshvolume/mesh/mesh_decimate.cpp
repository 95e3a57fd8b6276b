#include "hxmeshvolume/mesh/mesh_decimate.h"

#include "hxmeshvolume/mesh/Parallel_p.h"
#include "hxmeshvolume/mesh/TriangleLists_p.h"
#include "hxmeshvolume/mesh/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace IA3D {

namespace {

/// The unit normal (a, b, c) and offset d of the plane through P1, P2, P3, with the arithmetic of
/// the toolkit's cross product.
inline void plane_of(const mesh::_Point& P1, const mesh::_Point& P2, const mesh::_Point& P3, double p[4])
{
    const double ux = P2.x - P1.x, uy = P2.y - P1.y, uz = P2.z - P1.z;
    const double vx = P3.x - P2.x, vy = P3.y - P2.y, vz = P3.z - P2.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (l > 1e-12) {
        nx = nx / l;
        ny = ny / l;
        nz = nz / l;
    } else {
        nx = ny = nz = 0.0;
    }
    p[0] = nx;
    p[1] = ny;
    p[2] = nz;
    p[3] = -(nx * P1.x + ny * P1.y + nz * P1.z);
}

/// vᵀ Q v with v = (x, y, z, 1), summed row by row.
inline double quadric_error(const mesh::_Point& p, const double* Q)
{
    const double v[4] = {p.x, p.y, p.z, 1.0};
    double e = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e += v[i] * Q[4 * i + j] * v[j];
    return e;
}

using double2 = double __attribute__((vector_size(16)));

/// quadric_error of a, b and m at once: a and b side by side in the two lanes of a vector, each
/// lane with the operations of quadric_error in its order.
inline void three_errors(const mesh::_Point& a, const mesh::_Point& b, const mesh::_Point& m, const double* Q,
                         double& ea, double& eb, double& em)
{
    const double2 v[4] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}, {1.0, 1.0}};
    const double w[4] = {m.x, m.y, m.z, 1.0};
    double2 e = {0.0, 0.0};
    double f = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double q = Q[4 * i + j];
            e += v[i] * q * v[j];
            f += w[i] * q * w[j];
        }
    ea = e[0];
    eb = e[1];
    em = f;
}

/// The heap's order: the smaller error first, the earlier pair on equal errors.
inline bool before(double costA, int indexA, double costB, int indexB)
{
    return costA != costB ? costA < costB : indexA < indexB;
}

inline void prefetch(const void* p) { __builtin_prefetch(p); }

inline double heap_cost(double c) { return std::isnan(c) ? std::numeric_limits<double>::infinity() : c; }

/// Offers huge pages to the whole 2 MB pages inside the storage of \a v, before its elements are
/// first written: the records and the points' data of a large mesh fill tens of megabytes, met
/// otherwise one small page (and one fault) at a time and looked up at random by the steps.
template <class T>
void adviseHugePages(const std::vector<T>& v)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t end = begin + v.capacity() * sizeof(T);
    if (v.capacity() * sizeof(T) < 2 * huge)
        return;
    const std::uintptr_t first = (begin + huge - 1) / huge * huge, last = end / huge * huge;
    // A hint: where the system gives no huge pages the call fails harmlessly.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)v;
#endif
}

} // namespace

/// The heap has four children per node, and the four children of a node fill one 64-byte group:
/// node j is slot j + 3 from the first 64-byte boundary of the slots, its children 4j + 1 ..
/// 4j + 4 are the whole group j + 1.
struct mesh_decimate::Index {
    struct Entry {
        double cost;  ///< the pair's error, infinity for one that is not a number
        int index;
    };
    static constexpr std::size_t kGroupBytes = 64;
    static constexpr std::size_t kGroupEntries = kGroupBytes / sizeof(Entry);
    static_assert(kGroupBytes % sizeof(Entry) == 0, "a group holds whole entries");

    /// The heap's entries in one array (one group's room more than they need, so that the
    /// groups can start on a 64-byte boundary); firstSlot is the first slot on one.
    std::vector<Entry> slots;
    std::size_t firstSlot = 0;
    std::size_t size = 0;
    std::vector<int> pos;  ///< each pair's node in the heap, -1 when it is not there
    /// For a pair that joins the same two points as an earlier live pair, that pair (which alone is
    /// in the heap and refreshed); -1 otherwise.
    std::vector<int> leader;

    /// Each point's pairs: a run of `pool` per point, moved to the end of the pool when it outgrows
    /// its room.
    std::vector<int> pool;
    struct Run {
        uint32_t first, count, room;
    };
    std::vector<Run> runs;  ///< each point's run, its three numbers side by side

    /// Each pair's two ends, kept here beside the records: a step reads them for every pair of
    /// its two points, and a record spans three cache lines.
    struct Ends {
        int p1, p2;
    };
    std::vector<Ends> ends;
    std::vector<char> dead;  ///< the pair was contracted or its two ends met
    /// For a pair whose two ends met, the contracted pair whose data it takes; -1 otherwise.
    std::vector<int> from;
    /// A contraction renamed, refreshed or ended the pair: its record may differ from the one
    /// select_pairs wrote. The others keep their ends, and their ends keep their quadrics and
    /// positions, so their records stand as written.
    std::vector<char> touched;

    std::vector<mesh::_Point> beforeNoise;
    std::vector<char> moved;
    /// decimate is contracting: the records of the pairs are written when it ends, except that of
    /// each contracted pair, which is final at its step.
    bool deferred = false;
    std::vector<std::pair<int, int>> others;  ///< a step's other ends with their first pair
    std::vector<double> costs;                ///< the new errors of those first pairs
    std::vector<int> collapsed;               ///< the pairs whose ends met in a step

    bool active(std::size_t pairCount) const { return !pos.empty() && pos.size() == pairCount; }
    bool listed(std::size_t pointCount) const { return !runs.empty() && runs.size() == pointCount; }

    Entry* entries() { return slots.data() + firstSlot + (kGroupEntries - 1); }

    /// before() of two heap entries, as one expression of both comparisons (the heap holds no
    /// error that is not a number).
    static bool earlier(const Entry& a, const Entry& b)
    {
        return (a.cost < b.cost) | ((a.cost == b.cost) & (a.index < b.index));
    }

    void place(std::size_t at, Entry e)
    {
        entries()[at] = e;
        pos[static_cast<std::size_t>(e.index)] = static_cast<int>(at);
    }
    void siftUp(std::size_t at, Entry e)
    {
        const Entry* h = entries();
        while (at > 0) {
            const std::size_t parent = (at - 1) / 4;
            const Entry p = h[parent];
            if (!before(e.cost, e.index, p.cost, p.index))
                break;
            place(at, p);
            at = parent;
        }
        place(at, e);
    }
    void siftDown(std::size_t at, Entry e)
    {
        const Entry* h = entries();
        for (;;) {
            const std::size_t child0 = 4 * at + 1;
            if (child0 >= size)
                break;
            const std::size_t end = std::min(child0 + 4, size);
            // The groups of the grandchildren are loaded while the children are compared: one
            // of them is the next step's. (Near the bottom the last entry stands in for those
            // past the end, without a branch.)
            const std::size_t grand0 = 4 * child0 + 1;
            for (std::size_t g = 0; g < 16; g += 4)
                prefetch(h + std::min(grand0 + g, size - 1));
            std::size_t child = child0;
            if (end == child0 + 4) {
                // A full group: the least of four by two pairs and their winners, without
                // branches (the order is total, so any pairing finds the same child).
                const std::size_t l = child0 + static_cast<std::size_t>(earlier(h[child0 + 1], h[child0]));
                const std::size_t r = child0 + 2 + static_cast<std::size_t>(earlier(h[child0 + 3], h[child0 + 2]));
                child = l ^ ((l ^ r) & (std::size_t(0) - static_cast<std::size_t>(earlier(h[r], h[l]))));
            } else {
                for (std::size_t c = child0 + 1; c < end; ++c)
                    if (before(h[c].cost, h[c].index, h[child].cost, h[child].index))
                        child = c;
            }
            const Entry c = h[child];
            if (!before(c.cost, c.index, e.cost, e.index))
                break;
            place(at, c);
            at = child;
        }
        place(at, e);
    }
    void move(std::size_t at, Entry e)
    {
        const Entry* h = entries();
        if (at > 0 && before(e.cost, e.index, h[(at - 1) / 4].cost, h[(at - 1) / 4].index))
            siftUp(at, e);
        else
            siftDown(at, e);
    }
    /// A heap of \a n pairs whose entries the caller writes in list order, then calls order.
    void start(std::size_t n)
    {
        pos.resize(n);
        std::iota(pos.begin(), pos.end(), 0);
        leader.assign(n, -1);
        const std::size_t groupCount = (n + kGroupEntries - 1) / kGroupEntries + 1;
        slots.assign(groupCount * kGroupEntries + kGroupEntries - 1, Entry{});
        const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(slots.data()) % kGroupBytes;
        firstSlot = misalignment == 0 ? 0 : (kGroupBytes - misalignment) / sizeof(Entry);
        size = n;
    }
    void order()
    {
        Entry* h = entries();
        for (std::size_t at = size > 1 ? (size - 2) / 4 + 1 : 0; at-- > 0;)
            siftDown(at, h[at]);
    }
    /// The pair's new error.
    void update(int k, double cost)
    {
        const int at = pos[static_cast<std::size_t>(k)];
        if (at >= 0)
            move(static_cast<std::size_t>(at), Entry{heap_cost(cost), k});
    }
    void remove(int k)
    {
        const int at = pos[static_cast<std::size_t>(k)];
        if (at < 0)
            return;
        pos[static_cast<std::size_t>(k)] = -1;
        --size;
        if (static_cast<std::size_t>(at) != size)
            move(static_cast<std::size_t>(at), entries()[size]);
    }

    int* list(int p) { return pool.data() + runs[static_cast<std::size_t>(p)].first; }
    /// Appends \a k to point p's pairs.
    void append(int p, int k)
    {
        Run& r = runs[static_cast<std::size_t>(p)];
        if (r.count == r.room) {
            const uint32_t grown = std::max<uint32_t>(4, 2 * r.room);
            const std::size_t at = pool.size();
            pool.resize(at + grown);
            std::copy(pool.begin() + r.first, pool.begin() + r.first + r.count, pool.begin() + static_cast<std::ptrdiff_t>(at));
            r.first = static_cast<uint32_t>(at);
            r.room = grown;
        }
        pool[r.first + r.count++] = k;
    }
};

mesh_decimate::~mesh_decimate() = default;

mesh_decimate::Index& mesh_decimate::index() { return *m_index; }

namespace {

/// The quadric of the pair of points p1 and p2 into \a Q, and its new position and cost: the
/// position of p1 when its error is below both others, else that of p2 when its error is below
/// both others, else the midpoint (equal errors go to the midpoint).
inline double choose(int p1, int p2, const std::vector<mesh_decimate::_PointData>& point_data,
                     const std::vector<mesh::_Point>& points, double* Q, mesh::_Point& position)
{
    const double* q1 = point_data[static_cast<std::size_t>(p1)].Q.data();
    const double* q2 = point_data[static_cast<std::size_t>(p2)].Q.data();
    for (std::size_t i = 0; i < 16; ++i)
        Q[i] = q1[i] + q2[i];
    const mesh::_Point& a = points[static_cast<std::size_t>(p1)];
    const mesh::_Point& b = points[static_cast<std::size_t>(p2)];
    const mesh::_Point mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
    double c1, c2, c3;
    three_errors(a, b, mid, Q, c1, c2, c3);
    if (c1 < c2 && c1 < c3) {
        position = a;
        return c1;
    }
    if (c2 < c1 && c2 < c3) {
        position = b;
        return c2;
    }
    position = mid;
    return c3;
}

/// The pair's quadric, new position and cost from its ends.
inline void pair_data(mesh_decimate::_PairData& pr, const std::vector<mesh_decimate::_PointData>& point_data,
                      const std::vector<mesh::_Point>& points)
{
    pr.cost = choose(pr.p1, pr.p2, point_data, points, pr.Q.data(), pr.new_position);
}

} // namespace

void get_plane(const mesh& m, const mesh::_Triangle& t, double& a, double& b, double& c, double& d)
{
    double p[4];
    plane_of(m.points[static_cast<std::size_t>(t.t1)], m.points[static_cast<std::size_t>(t.t2)],
             m.points[static_cast<std::size_t>(t.t3)], p);
    a = p[0];
    b = p[1];
    c = p[2];
    d = p[3];
}

double calc_cost(const mesh::_Point& p, const std::array<double, 16>& Q) { return quadric_error(p, Q.data()); }

bool pred_pair_data(const mesh_decimate::_PairData& x, const mesh_decimate::_PairData& y)
{
    return !x.removed && (y.removed || x.cost < y.cost);
}

mesh_decimate::mesh_decimate(mesh& m, bool noise) : surface(m), with_noise(noise), m_index(std::make_unique<Index>())
{
    if (noise) {
        noisy_copy = m;
        noisy_copy.add_noise(0.0, 0.0, 0.4);
    }
}

void mesh_decimate::find_neighbours()
{
    const std::size_t N = surface.triangles.size();
    if (N >= (std::size_t(1) << 31))
        throw std::runtime_error(errors::too_many_triangles);
    detail::sort_triangles_by_corners(surface, triangles_by_t1, triangles_by_t2, triangles_by_t3);
    const auto& tr = surface.triangles;
    point_data.reserve(surface.points.size());
    adviseHugePages(point_data);
    point_data.resize(surface.points.size());
    const std::size_t np = point_data.size();
    auto pointOf = [&tr](int li, int ti) {
        const mesh::_Triangle& t = tr[static_cast<std::size_t>(ti)];
        return li == 0 ? t.t1 : (li == 1 ? t.t2 : t.t3);
    };
    // The sorted lists are walked once each: the run of point i in a list follows the runs of the
    // smaller indices, so each range of points reads one stretch of every list.
    const std::vector<int>* lists[3] = {&triangles_by_t1, &triangles_by_t2, &triangles_by_t3};
    detail::for_ranges(np, 4096, [&](std::size_t p0, std::size_t p1) {
        std::pair<std::size_t, std::size_t> stretch[3];
        std::vector<int> count(p1 - p0, 0);
        for (int li = 0; li < 3; ++li) {
            const std::vector<int>& list = *lists[li];
            auto key = [&](int ti) { return pointOf(li, ti); };
            const auto lo = std::partition_point(list.begin(), list.end(), [&](int ti) { return key(ti) < static_cast<int64_t>(p0); });
            const auto hi = std::partition_point(lo, list.end(), [&](int ti) { return key(ti) < static_cast<int64_t>(p1); });
            stretch[li] = {static_cast<std::size_t>(lo - list.begin()), static_cast<std::size_t>(hi - list.begin())};
            for (auto it = lo; it != hi; ++it)
                ++count[static_cast<std::size_t>(key(*it)) - p0];
        }
        // Each list gets its room at once: twice its size, so that the point can take over the
        // triangles of a neighbour in a contraction without moving its list.
        for (std::size_t i = p0; i < p1; ++i)
            point_data[i].incident.reserve(point_data[i].incident.size() + 2 * static_cast<std::size_t>(count[i - p0]));
        for (int li = 0; li < 3; ++li)
            for (std::size_t at = stretch[li].first; at < stretch[li].second; ++at) {
                const int ti = (*lists[li])[at];
                point_data[static_cast<std::size_t>(pointOf(li, ti))].incident.push_back(ti);
            }
    });
}

void mesh_decimate::calculateQ()
{
    // Each triangle's plane once; a triangle naming a point outside the mesh has none.
    const std::size_t N = surface.triangles.size(), np = surface.points.size();
    std::vector<std::array<double, 4>> planes(N);
    detail::for_ranges(N, 8192, [&](std::size_t t0, std::size_t t1) {
        for (std::size_t ti = t0; ti < t1; ++ti) {
            const mesh::_Triangle& t = surface.triangles[ti];
            if (t.t1 < 0 || t.t2 < 0 || t.t3 < 0 || static_cast<std::size_t>(t.t1) >= np ||
                static_cast<std::size_t>(t.t2) >= np || static_cast<std::size_t>(t.t3) >= np) {
                planes[ti] = {0.0, 0.0, 0.0, 0.0};
                continue;
            }
            plane_of(surface.points[static_cast<std::size_t>(t.t1)], surface.points[static_cast<std::size_t>(t.t2)],
                     surface.points[static_cast<std::size_t>(t.t3)], planes[ti].data());
        }
    });
    detail::for_ranges(point_data.size(), 4096, [&](std::size_t p0, std::size_t p1) {
        for (std::size_t pi = p0; pi < p1; ++pi) {
            _PointData& pd = point_data[pi];
            // Summed in registers, each entry in the order of the point's triangles.
            double Q[16];
            std::copy(pd.Q.begin(), pd.Q.end(), Q);
            for (int ti : pd.incident) {
                const double* p = planes[static_cast<std::size_t>(ti)].data();
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        Q[4 * i + j] += p[i] * p[j];
            }
            std::copy(Q, Q + 16, pd.Q.begin());
        }
    });
}

void mesh_decimate::select_pairs(double t)
{
    Index& x = index();
    if (with_noise) {
        x.beforeNoise = surface.points;
        surface = noisy_copy;
    }
    pairs.clear();
    std::vector<mesh::_Point> beforeNoise = std::move(x.beforeNoise);
    x = Index();
    x.beforeNoise = std::move(beforeNoise);
    const std::size_t n = surface.points.size();
    // Points closer than t: a hash grid of cell t (only when t > 0).
    std::unordered_map<uint64_t, std::vector<int>> cells;
    const bool byDistance = t > 0.0 && std::isfinite(t);
    auto cellKey = [&](long x, long y, long z) {
        return (static_cast<uint64_t>(x & 0x1fffff) << 42) | (static_cast<uint64_t>(y & 0x1fffff) << 21) |
               static_cast<uint64_t>(z & 0x1fffff);
    };
    auto cellOf = [&](double v) { return static_cast<long>(std::floor(v / t)); };
    // The grid holds the points within a million cells of the origin; the others (far away, or
    // with a coordinate that is no number) are compared with every point one by one.
    auto inGrid = [&](const mesh::_Point& p) {
        return std::fabs(p.x / t) < 1e6 && std::fabs(p.y / t) < 1e6 && std::fabs(p.z / t) < 1e6;
    };
    std::vector<int> outside;
    if (byDistance)
        for (std::size_t i = 0; i < n; ++i) {
            const mesh::_Point& p = surface.points[i];
            if (inGrid(p))
                cells[cellKey(cellOf(p.x), cellOf(p.y), cellOf(p.z))].push_back(static_cast<int>(i));
            else
                outside.push_back(static_cast<int>(i));
        }
    auto closer = [&](const mesh::_Point& p, int j) {
        const mesh::_Point& q = surface.points[static_cast<std::size_t>(j)];
        const double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
        return d2 < t * t;
    };
    // The pairs of each stretch of points are found apart (in parallel), then joined in order.
    const std::size_t stretches = std::min<std::size_t>(n, 64);
    std::vector<std::vector<Index::Ends>> found(stretches);
    auto stretchStart = [&](std::size_t c) { return n / stretches * c + std::min(c, n % stretches); };
    // Each stretch's pairs in order: by first point, then second point.
    auto findPairs = [&](std::size_t c, std::vector<int>& cand) {
        std::vector<Index::Ends>& out = found[c];
        // A closed surface has about three edges per point.
        out.reserve(3 * (stretchStart(c + 1) - stretchStart(c)) + 16);
        for (std::size_t i = stretchStart(c); i < stretchStart(c + 1); ++i) {
            cand.clear();
            if (i < point_data.size())
                for (int ti : point_data[i].incident) {
                    const mesh::_Triangle& tr = surface.triangles[static_cast<std::size_t>(ti)];
                    for (int32_t j : {tr.t1, tr.t2, tr.t3})
                        if (j > static_cast<int32_t>(i))
                            cand.push_back(j);
                }
            const mesh::_Point& p = surface.points[i];
            if (byDistance && inGrid(p)) {
                const long cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
                for (long dz = -1; dz <= 1; ++dz)
                    for (long dy = -1; dy <= 1; ++dy)
                        for (long dx = -1; dx <= 1; ++dx) {
                            auto it = cells.find(cellKey(cx + dx, cy + dy, cz + dz));
                            if (it == cells.end())
                                continue;
                            for (int j : it->second)
                                if (j > static_cast<int>(i) && closer(p, j))
                                    cand.push_back(j);
                        }
                for (int j : outside)
                    if (j > static_cast<int>(i) && closer(p, j))
                        cand.push_back(j);
            } else if (byDistance) {
                for (std::size_t j = i + 1; j < n; ++j)
                    if (closer(p, static_cast<int>(j)))
                        cand.push_back(static_cast<int>(j));
            }
            std::sort(cand.begin(), cand.end());
            cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
            for (int j : cand)
                out.push_back(Index::Ends{static_cast<int>(i), j});
        }
    };
    detail::for_ranges(stretches, 1, [&](std::size_t c0, std::size_t c1) {
        std::vector<int> cand;
        for (std::size_t c = c0; c < c1; ++c)
            findPairs(c, cand);
    });
    std::size_t total = 0;
    for (const auto& f : found)
        total += f.size();
    x.ends.reserve(total);
    for (auto& f : found) {
        x.ends.insert(x.ends.end(), f.begin(), f.end());
        std::vector<Index::Ends>().swap(f);
    }
    std::vector<int> perPoint(n, 0);
    for (const Index::Ends& e : x.ends) {
        ++perPoint[static_cast<std::size_t>(e.p1)];
        ++perPoint[static_cast<std::size_t>(e.p2)];
    }
    x.runs.assign(n, Index::Run{0, 0, 0});
    uint32_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        x.runs[i].first = at;
        x.runs[i].room = static_cast<uint32_t>(perPoint[i]);
        at += x.runs[i].room;
    }
    x.pool.resize(at);
    x.moved.assign(n, 0);
    const std::size_t np = x.ends.size();
    for (std::size_t k = 0; k < np; ++k) {
        const Index::Ends e = x.ends[k];
        x.pool[x.runs[static_cast<std::size_t>(e.p1)].first + x.runs[static_cast<std::size_t>(e.p1)].count++] = static_cast<int>(k);
        x.pool[x.runs[static_cast<std::size_t>(e.p2)].first + x.runs[static_cast<std::size_t>(e.p2)].count++] = static_cast<int>(k);
    }
    x.dead.assign(np, 0);
    x.from.assign(np, -1);
    x.touched.assign(np, 0);
    // Every pair is live: the heap starts as the list itself, then is ordered. On one thread
    // each record is written once, whole; on several the records are made first, then filled in
    // parallel.
    x.start(np);
    auto fill = [&](_PairData& pr, std::size_t k) {
        pr.p1 = x.ends[k].p1;
        pr.p2 = x.ends[k].p2;
        pair_data(pr, point_data, surface.points);
        x.entries()[k] = Index::Entry{heap_cost(pr.cost), static_cast<int>(k)};
    };
    if (ILRuntime::threadCount() > 1) {
        pairs.reserve(np);
        adviseHugePages(pairs);
        pairs.resize(np);
        detail::for_ranges(np, 8192, [&](std::size_t k0, std::size_t k1) {
            for (std::size_t k = k0; k < k1; ++k)
                fill(pairs[k], k);
        });
    } else {
        pairs.reserve(np);
        adviseHugePages(pairs);
        for (std::size_t k = 0; k < np; ++k) {
            pairs.emplace_back();
            fill(pairs.back(), k);
        }
    }
    x.order();
}

void mesh_decimate::calc_pair_data(int k)
{
    _PairData& pr = pairs[static_cast<std::size_t>(k)];
    pair_data(pr, point_data, surface.points);
    Index& x = index();
    if (x.active(pairs.size()))
        x.update(k, pr.cost);
}

void mesh_decimate::contract_pair(_PairData& pair)
{
    Index& x = index();
    const bool inList = &pair >= pairs.data() && &pair < pairs.data() + pairs.size();
    if (inList && x.active(pairs.size()) && x.listed(surface.points.size())) {
        const int k = static_cast<int>(&pair - pairs.data());
        contractIndexed(k);
        if (!x.deferred)
            publish(k);
        return;
    }
    // Pairs made by another route than select_pairs, or a record from elsewhere: the index no
    // longer follows the list, which is renamed with a scan of the whole list.
    x.pos.clear();
    const int b = pair.p1, a = pair.p2;
    pair.removed = true;
    moveAndMerge(a, b, pair.new_position, pair.Q.data());
    for (_PairData& p : pairs) {
        if (p.p1 == a)
            p.p1 = b;
        if (p.p2 == a)
            p.p2 = b;
        if (p.p1 == p.p2)
            p.removed = true;
    }
    for (std::size_t k = 0; k < pairs.size(); ++k)
        if (!pairs[k].removed && (pairs[k].p1 == b || pairs[k].p2 == b))
            calc_pair_data(static_cast<int>(k));
}

void mesh_decimate::moveAndMerge(int a, int b, const mesh::_Point& position, const double* Q)
{
    Index& x = index();
    surface.points[static_cast<std::size_t>(a)] = position;
    surface.points[static_cast<std::size_t>(b)] = position;
    if (static_cast<std::size_t>(a) < x.moved.size() && static_cast<std::size_t>(b) < x.moved.size()) {
        x.moved[static_cast<std::size_t>(a)] = 1;
        x.moved[static_cast<std::size_t>(b)] = 1;
    }
    _PointData& pa = point_data[static_cast<std::size_t>(a)];
    _PointData& pb = point_data[static_cast<std::size_t>(b)];
    for (int ti : pa.incident) {
        mesh::_Triangle& t = surface.triangles[static_cast<std::size_t>(ti)];
        if (t.t1 == a)
            t.t1 = b;
        if (t.t2 == a)
            t.t2 = b;
        if (t.t3 == a)
            t.t3 = b;
    }
    pb.incident.insert(pb.incident.end(), pa.incident.begin(), pa.incident.end());
    pa.incident.clear();
    std::copy(Q, Q + 16, pb.Q.begin());
}

void mesh_decimate::contractIndexed(int k)
{
    Index& x = index();
    const int b = x.ends[static_cast<std::size_t>(k)].p1, a = x.ends[static_cast<std::size_t>(k)].p2;
    // The records this step reads lie apart in memory: their loads are started together.
    for (int p : {a, b})
        for (const int *q = x.list(p), *end = q + x.runs[static_cast<std::size_t>(p)].count; q != end; ++q) {
            prefetch(&x.ends[static_cast<std::size_t>(*q)]);
            prefetch(&x.leader[static_cast<std::size_t>(*q)]);
            prefetch(&x.pos[static_cast<std::size_t>(*q)]);
        }
    for (int ti : point_data[static_cast<std::size_t>(a)].incident)
        prefetch(&surface.triangles[static_cast<std::size_t>(ti)]);
    // The pair's data are those of its last refresh, which are those of its two ends now: no
    // contraction moved either end since.
    _PairData& pair = pairs[static_cast<std::size_t>(k)];
    pair.p1 = b;
    pair.p2 = a;
    pair_data(pair, point_data, surface.points);
    pair.removed = true;
    x.dead[static_cast<std::size_t>(k)] = 1;
    x.touched[static_cast<std::size_t>(k)] = 1;
    x.remove(k);
    // The pair now on top is most often the next step's: the first reads of that step (its ends,
    // then their runs and lists, its record) are started during this one, a link at a time.
    const int next = x.size > 0 ? x.entries()[0].index : -1;
    if (next >= 0)
        prefetch(&x.ends[static_cast<std::size_t>(next)]);
    x.collapsed.clear();
    moveAndMerge(a, b, pair.new_position, pair.Q.data());
    Index::Ends nextEnds{-1, -1};
    if (next >= 0) {
        nextEnds = x.ends[static_cast<std::size_t>(next)];
        prefetch(&x.runs[static_cast<std::size_t>(nextEnds.p1)]);
        prefetch(&x.runs[static_cast<std::size_t>(nextEnds.p2)]);
        const _PairData* record = &pairs[static_cast<std::size_t>(next)];
        for (const char* line = reinterpret_cast<const char*>(record); line < reinterpret_cast<const char*>(record + 1); line += 64)
            __builtin_prefetch(line, 1);
    }
    // b's list takes a's pairs renamed to b, then keeps only the live ones (renaming can end a
    // pair that b's list holds too: another pair of a and b).
    const uint32_t na = x.runs[static_cast<std::size_t>(a)].count;
    x.runs[static_cast<std::size_t>(a)].count = 0;
    for (uint32_t i = 0; i < na; ++i) {
        const int q = x.list(a)[i];
        Index::Ends& e = x.ends[static_cast<std::size_t>(q)];
        x.touched[static_cast<std::size_t>(q)] = 1;
        if (e.p1 == a)
            e.p1 = b;
        if (e.p2 == a)
            e.p2 = b;
        if (e.p1 == e.p2 && !x.dead[static_cast<std::size_t>(q)]) {
            // Another pair of the same two points: it was always refreshed with the contracted
            // one, so its last data are the contracted one's.
            x.dead[static_cast<std::size_t>(q)] = 1;
            x.from[static_cast<std::size_t>(q)] = k;
            x.remove(q);
            if (!x.deferred)
                x.collapsed.push_back(q);
        }
        if (!x.dead[static_cast<std::size_t>(q)])
            x.append(b, q);
    }
    if (next >= 0)
        for (int p : {nextEnds.p1, nextEnds.p2}) {
            prefetch(x.list(p));
            prefetch(point_data[static_cast<std::size_t>(p)].incident.data());
        }
    int* lb = x.list(b);
    int* end = std::remove_if(lb, lb + x.runs[static_cast<std::size_t>(b)].count,
                              [&](int q) { return x.dead[static_cast<std::size_t>(q)] != 0; });
    std::sort(lb, end);
    end = std::unique(lb, end);
    x.runs[static_cast<std::size_t>(b)].count = static_cast<uint32_t>(end - lb);
    // Pairs of b that join it to the same point (a's pair to a common neighbour and b's own) keep
    // equal data for as long as they live, and the earliest of them always comes first: only it
    // stays in the heap and is refreshed; the others follow it.
    x.others.clear();
    for (int* pq = lb; pq != end; ++pq) {
        const int q = *pq;
        const Index::Ends& e = x.ends[static_cast<std::size_t>(q)];
        x.touched[static_cast<std::size_t>(q)] = 1;
        const int other = e.p1 == b ? e.p2 : e.p1;
        int leader = -1;
        for (const auto& o : x.others)
            if (o.first == other) {
                leader = o.second;
                break;
            }
        if (leader < 0) {
            x.others.emplace_back(other, q);
            const _PointData& pd = point_data[static_cast<std::size_t>(other)];
            prefetch(pd.Q.data());
            prefetch(pd.Q.data() + 8);
            prefetch(&surface.points[static_cast<std::size_t>(other)]);
            prefetch(&x.entries()[x.pos[static_cast<std::size_t>(q)]]);
        } else if (x.leader[static_cast<std::size_t>(q)] < 0) {
            x.remove(q);
            x.leader[static_cast<std::size_t>(q)] = leader;
        }
    }
    // The errors first, then the heap: each error is a chain of sixteen dependent additions, and
    // the chains of the different pairs overlap when no heap walk stands between them.
    x.costs.resize(x.others.size());
    for (std::size_t i = 0; i < x.others.size(); ++i) {
        const Index::Ends& e = x.ends[static_cast<std::size_t>(x.others[i].second)];
        double Q[16];
        mesh::_Point position;
        x.costs[i] = choose(e.p1, e.p2, point_data, surface.points, Q, position);
    }
    for (std::size_t i = 0; i < x.others.size(); ++i)
        x.update(x.others[i].second, x.costs[i]);
}

void mesh_decimate::publish(int k)
{
    Index& x = index();
    // The list of the kept point holds every live pair the step renamed or refreshed, in list
    // order (a leader before the pairs that follow it); the pairs whose ends met left it.
    const int b = pairs[static_cast<std::size_t>(k)].p1;
    for (const int *q = x.list(b), *end = q + x.runs[static_cast<std::size_t>(b)].count; q != end; ++q)
        publishPair(*q);
    for (int q : x.collapsed)
        publishPair(q);
}

void mesh_decimate::publishPair(int k, bool compressPath)
{
    Index& x = index();
    const std::size_t i = static_cast<std::size_t>(k);
    _PairData& p = pairs[i];
    p.p1 = x.ends[i].p1;
    p.p2 = x.ends[i].p2;
    if (x.dead[i]) {
        p.removed = true;
        if (x.from[i] >= 0) {
            const _PairData& c = pairs[static_cast<std::size_t>(x.from[i])];
            p.cost = c.cost;
            p.new_position = c.new_position;
            p.Q = c.Q;
        }
    } else if (x.leader[i] < 0) {
        pair_data(p, point_data, surface.points);
    } else {
        followLeader(k, compressPath);
    }
}

void mesh_decimate::followLeader(int k, bool compressPath)
{
    Index& x = index();
    int leader = x.leader[static_cast<std::size_t>(k)];
    if (leader < 0 || x.dead[static_cast<std::size_t>(k)])
        return;
    while (x.leader[static_cast<std::size_t>(leader)] >= 0)
        leader = x.leader[static_cast<std::size_t>(leader)];
    if (compressPath)
        x.leader[static_cast<std::size_t>(k)] = leader;
    _PairData& p = pairs[static_cast<std::size_t>(k)];
    const _PairData& l = pairs[static_cast<std::size_t>(leader)];
    p.cost = l.cost;
    p.new_position = l.new_position;
    p.Q = l.Q;
}

void mesh_decimate::decimate(int n)
{
    Index& x = index();
    if (x.active(pairs.size()) && x.listed(surface.points.size())) {
        x.deferred = true;
        for (int step = 0; step < n && x.size > 0; ++step)
            contractIndexed(x.entries()[0].index);
        x.deferred = false;
        // Each record that a contraction reached is written from the index alone, except that a
        // pair that follows a leader copies the leader's record: the followers come in a second
        // pass. (A collapsed pair copies the record of a contracted one, which its step
        // completed.) The bands of a pass write only records; the index they read stays as it
        // is, since a follower's chain may run through pairs of other bands. The followers'
        // chains are shortened afterwards, on this thread.
        for (bool followers : {false, true})
            detail::for_ranges(pairs.size(), 8192, [&](std::size_t k0, std::size_t k1) {
                for (std::size_t k = k0; k < k1; ++k)
                    if (x.touched[k] && (x.leader[k] >= 0 && !x.dead[k]) == followers)
                        publishPair(static_cast<int>(k), false);
            });
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            if (!x.touched[k] || x.dead[k] || x.leader[k] < 0)
                continue;
            int leader = x.leader[k];
            while (x.leader[static_cast<std::size_t>(leader)] >= 0)
                leader = x.leader[static_cast<std::size_t>(leader)];
            x.leader[k] = leader;
        }
    } else {
        // Pairs made by another route: the first pair of least error by a scan of the list.
        for (int step = 0; step < n; ++step) {
            int best = -1;
            for (std::size_t k = 0; k < pairs.size(); ++k)
                if (!pairs[k].removed &&
                    (best < 0 || heap_cost(pairs[k].cost) < heap_cost(pairs[static_cast<std::size_t>(best)].cost)))
                    best = static_cast<int>(k);
            if (best < 0)
                break;
            contract_pair(pairs[static_cast<std::size_t>(best)]);
        }
    }
    // The noise only breaks ties between pairs: points that no contraction moved get their places
    // back, so that the untouched parts of the surface keep their shape.
    if (!x.beforeNoise.empty() && x.beforeNoise.size() == surface.points.size())
        for (std::size_t i = 0; i < surface.points.size(); ++i)
            if (!x.moved[i])
                surface.points[i] = x.beforeNoise[i];
}

} // namespace IA3D
