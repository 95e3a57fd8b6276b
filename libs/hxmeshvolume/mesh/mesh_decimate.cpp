#include "hxmeshvolume/mesh/mesh_decimate.h"

#include "hxmeshvolume/mesh/TriangleLists_p.h"
#include "hxmeshvolume/mesh/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

namespace IA3D {

void get_plane(const mesh& m, const mesh::_Triangle& t, double& a, double& b, double& c, double& d)
{
    const mesh::_Point& P1 = m.points[static_cast<std::size_t>(t.t1)];
    const mesh::_Point& P2 = m.points[static_cast<std::size_t>(t.t2)];
    const mesh::_Point& P3 = m.points[static_cast<std::size_t>(t.t3)];
    mesh::_Vector n = cross_product(mesh::_Vector(P2.x - P1.x, P2.y - P1.y, P2.z - P1.z),
                                    mesh::_Vector(P3.x - P2.x, P3.y - P2.y, P3.z - P2.z), false);
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 1e-12)
        n = mesh::_Vector(n.x / l, n.y / l, n.z / l);
    else
        n = mesh::_Vector(0.0, 0.0, 0.0);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(a * P1.x + b * P1.y + c * P1.z);
}

double calc_cost(const mesh::_Point& p, const std::vector<double>& Q)
{
    const double v[4] = {p.x, p.y, p.z, 1.0};
    double e = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e += v[i] * Q[static_cast<std::size_t>(4 * i + j)] * v[j];
    return e;
}

bool pred_pair_data(const mesh_decimate::_PairData& x, const mesh_decimate::_PairData& y)
{
    return !x.removed && (y.removed || x.cost < y.cost);
}

mesh_decimate::mesh_decimate(mesh& m, bool noise) : surface(m), with_noise(noise)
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
    point_data.resize(surface.points.size());
    // The sorted lists are walked once each: the run of point i in a list follows the runs of the
    // smaller indices.
    const std::vector<int>* lists[3] = {&triangles_by_t1, &triangles_by_t2, &triangles_by_t3};
    for (int li = 0; li < 3; ++li) {
        for (int ti : *lists[li]) {
            const mesh::_Triangle& t = tr[static_cast<std::size_t>(ti)];
            const int32_t p = li == 0 ? t.t1 : (li == 1 ? t.t2 : t.t3);
            if (p >= 0 && static_cast<std::size_t>(p) < point_data.size())
                point_data[static_cast<std::size_t>(p)].incident.push_back(ti);
        }
    }
}

void mesh_decimate::calculateQ()
{
    for (_PointData& pd : point_data)
        for (int ti : pd.incident) {
            double p[4];
            get_plane(surface, surface.triangles[static_cast<std::size_t>(ti)], p[0], p[1], p[2], p[3]);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    pd.Q[static_cast<std::size_t>(4 * i + j)] += p[i] * p[j];
        }
}

void mesh_decimate::select_pairs(double t)
{
    if (with_noise) {
        m_beforeNoise = surface.points;
        surface = noisy_copy;
    }
    pairs.clear();
    const std::size_t n = surface.points.size();
    // Points closer than t: a hash grid of cell t (only when t > 0).
    std::unordered_map<uint64_t, std::vector<int>> cells;
    const bool byDistance = t > 0.0 && std::isfinite(t);
    auto cellKey = [&](long x, long y, long z) {
        return (static_cast<uint64_t>(x & 0x1fffff) << 42) | (static_cast<uint64_t>(y & 0x1fffff) << 21) |
               static_cast<uint64_t>(z & 0x1fffff);
    };
    auto cellOf = [&](double v) { return static_cast<long>(std::floor(v / t)); };
    auto finite = [](const mesh::_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    if (byDistance)
        for (std::size_t i = 0; i < n; ++i) {
            const mesh::_Point& p = surface.points[i];
            if (finite(p) && std::fabs(p.x / t) < 1e6 && std::fabs(p.y / t) < 1e6 && std::fabs(p.z / t) < 1e6)
                cells[cellKey(cellOf(p.x), cellOf(p.y), cellOf(p.z))].push_back(static_cast<int>(i));
        }
    std::vector<int> cand;
    for (std::size_t i = 0; i < n; ++i) {
        cand.clear();
        for (int ti : point_data.size() > i ? point_data[i].incident : std::vector<int>()) {
            const mesh::_Triangle& tr = surface.triangles[static_cast<std::size_t>(ti)];
            for (int32_t j : {tr.t1, tr.t2, tr.t3})
                if (j > static_cast<int32_t>(i))
                    cand.push_back(j);
        }
        const mesh::_Point& p = surface.points[i];
        if (byDistance && finite(p) && std::fabs(p.x / t) < 1e6 && std::fabs(p.y / t) < 1e6 && std::fabs(p.z / t) < 1e6) {
            const long cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
            for (long dz = -1; dz <= 1; ++dz)
                for (long dy = -1; dy <= 1; ++dy)
                    for (long dx = -1; dx <= 1; ++dx) {
                        auto it = cells.find(cellKey(cx + dx, cy + dy, cz + dz));
                        if (it == cells.end())
                            continue;
                        for (int j : it->second) {
                            if (j <= static_cast<int>(i))
                                continue;
                            const mesh::_Point& q = surface.points[static_cast<std::size_t>(j)];
                            const double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
                            if (d2 < t * t)
                                cand.push_back(j);
                        }
                    }
        }
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
        for (int j : cand) {
            _PairData pd;
            pd.p1 = static_cast<int>(i);
            pd.p2 = j;
            pairs.push_back(pd);
        }
    }
    m_pairsOf.assign(n, {});
    m_version.assign(pairs.size(), 0);
    m_heap.clear();
    m_moved.assign(n, 0);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        m_pairsOf[static_cast<std::size_t>(pairs[k].p1)].push_back(static_cast<int>(k));
        m_pairsOf[static_cast<std::size_t>(pairs[k].p2)].push_back(static_cast<int>(k));
        calc_pair_data(static_cast<int>(k));
    }
}

void mesh_decimate::calc_pair_data(int k)
{
    _PairData& pr = pairs[static_cast<std::size_t>(k)];
    const std::vector<double>& q1 = point_data[static_cast<std::size_t>(pr.p1)].Q;
    const std::vector<double>& q2 = point_data[static_cast<std::size_t>(pr.p2)].Q;
    for (std::size_t i = 0; i < 16; ++i)
        pr.Q[i] = q1[i] + q2[i];
    const mesh::_Point& a = surface.points[static_cast<std::size_t>(pr.p1)];
    const mesh::_Point& b = surface.points[static_cast<std::size_t>(pr.p2)];
    const mesh::_Point mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
    const double c1 = calc_cost(a, pr.Q), c2 = calc_cost(b, pr.Q), c3 = calc_cost(mid, pr.Q);
    if (c1 < c2 && c1 < c3) {
        pr.cost = c1;
        pr.new_position = a;
    } else if (c2 < c1 && c2 < c3) {
        pr.cost = c2;
        pr.new_position = b;
    } else {
        pr.cost = c3;
        pr.new_position = mid;
    }
    if (static_cast<std::size_t>(k) < m_version.size()) {
        ++m_version[static_cast<std::size_t>(k)];
        push(k);
    }
}

void mesh_decimate::push(int k)
{
    const double c = pairs[static_cast<std::size_t>(k)].cost;
    // An error that is not a number sorts last.
    m_heap.push_back(HeapEntry{std::isnan(c) ? std::numeric_limits<double>::infinity() : c, k,
                               m_version[static_cast<std::size_t>(k)]});
    std::push_heap(m_heap.begin(), m_heap.end(), [](const HeapEntry& x, const HeapEntry& y) {
        return x.cost != y.cost ? x.cost > y.cost : x.index > y.index;
    });
}

void mesh_decimate::contract_pair(_PairData& pair)
{
    const int b = pair.p1, a = pair.p2;
    pair.removed = true;
    surface.points[static_cast<std::size_t>(a)] = pair.new_position;
    surface.points[static_cast<std::size_t>(b)] = pair.new_position;
    if (static_cast<std::size_t>(a) < m_moved.size()) {
        m_moved[static_cast<std::size_t>(a)] = 1;
        m_moved[static_cast<std::size_t>(b)] = 1;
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
    pb.Q = pair.Q;
    if (m_pairsOf.size() != surface.points.size()) {
        // Pairs made by another route than select_pairs: rename with a scan of the whole list.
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
        return;
    }
    std::vector<int>& la = m_pairsOf[static_cast<std::size_t>(a)];
    std::vector<int>& lb = m_pairsOf[static_cast<std::size_t>(b)];
    for (int k : la) {
        _PairData& p = pairs[static_cast<std::size_t>(k)];
        if (p.p1 == a)
            p.p1 = b;
        if (p.p2 == a)
            p.p2 = b;
        if (p.p1 == p.p2)
            p.removed = true;
        else
            lb.push_back(k);
    }
    la.clear();
    la.shrink_to_fit();
    std::sort(lb.begin(), lb.end());
    lb.erase(std::unique(lb.begin(), lb.end()), lb.end());
    lb.erase(std::remove_if(lb.begin(), lb.end(), [&](int k) { return pairs[static_cast<std::size_t>(k)].removed; }), lb.end());
    for (int k : lb)
        calc_pair_data(k);
}

void mesh_decimate::decimate(int n)
{
    const auto later = [](const HeapEntry& x, const HeapEntry& y) {
        return x.cost != y.cost ? x.cost > y.cost : x.index > y.index;
    };
    for (int step = 0; step < n; ++step) {
        int chosen = -1;
        while (!m_heap.empty()) {
            const HeapEntry top = m_heap.front();
            std::pop_heap(m_heap.begin(), m_heap.end(), later);
            m_heap.pop_back();
            const std::size_t k = static_cast<std::size_t>(top.index);
            if (!pairs[k].removed && top.version == m_version[k]) {
                chosen = top.index;
                break;
            }
        }
        if (chosen < 0)
            break;
        contract_pair(pairs[static_cast<std::size_t>(chosen)]);
    }
    if (!m_beforeNoise.empty() && m_beforeNoise.size() == surface.points.size())
        for (std::size_t i = 0; i < surface.points.size(); ++i)
            if (!m_moved[i])
                surface.points[i] = m_beforeNoise[i];
}

} // namespace IA3D
