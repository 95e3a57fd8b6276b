#pragma once
// The literal readings of the indexed searches (every point pair, every triangle pair, every
// target-atlas pair), against which the tests and the benchmarks check the indexed forms.

#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_erode.h"

#include <cmath>
#include <limits>
#include <vector>

namespace literal {

using IA3D::mesh;

/// Decimation with pairs over all point pairs and two scans of the pair list per step.
inline void decimate(mesh& m, double t, int n)
{
    IA3D::mesh_decimate md(m, false);
    md.find_neighbours();
    md.calculateQ();
    md.pairs.clear();
    const std::size_t np = m.points.size();
    for (std::size_t i = 0; i < np; ++i)
        for (std::size_t j = i + 1; j < np; ++j) {
            const mesh::_Point& a = m.points[i];
            const mesh::_Point& b = m.points[j];
            const double d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
            bool joined = d2 < t * t;
            for (int ti : md.point_data[i].incident) {
                const mesh::_Triangle& tr = m.triangles[static_cast<std::size_t>(ti)];
                if (tr.t1 == static_cast<int>(j) || tr.t2 == static_cast<int>(j) || tr.t3 == static_cast<int>(j))
                    joined = true;
            }
            if (joined) {
                IA3D::mesh_decimate::_PairData p;
                p.p1 = static_cast<int>(i);
                p.p2 = static_cast<int>(j);
                md.pairs.push_back(p);
            }
        }
    for (std::size_t k = 0; k < md.pairs.size(); ++k)
        md.calc_pair_data(static_cast<int>(k));
    for (int step = 0; step < n; ++step) {
        int best = -1;
        for (std::size_t k = 0; k < md.pairs.size(); ++k)
            if (!md.pairs[k].removed && (best < 0 || md.pairs[k].cost < md.pairs[static_cast<std::size_t>(best)].cost))
                best = static_cast<int>(k);
        if (best < 0)
            break;
        md.contract_pair(md.pairs[static_cast<std::size_t>(best)]);
    }
}

/// Opposed triangles by testing every ordered pair.
inline std::vector<std::size_t> opposed(const mesh& m, double d, double cmax)
{
    std::vector<mesh::_Point> c;
    for (const mesh::_Triangle& t : m.triangles)
        c.push_back(IA3D::get_centroid(m, t));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = 0; j < c.size(); ++j) {
            if (i == j)
                continue;
            const double d2 = (c[i].x - c[j].x) * (c[i].x - c[j].x) + (c[i].y - c[j].y) * (c[i].y - c[j].y) +
                              (c[i].z - c[j].z) * (c[i].z - c[j].z);
            if (d2 < d * d && IA3D::dot_product(m.normals[i], m.normals[j]) < cmax)
                out.push_back(i);
        }
    return out;
}

/// The residuals of the atlas transform at its current parameters by comparing every target
/// point with every transformed atlas point (the transform's points must be current).
inline std::vector<float> residuals(const IA3D::mesh_transform& tr)
{
    const mesh& target = *tr.target;
    const mesh& atlas = *tr.atlas;
    const mesh& tf = tr.transformed;
    const std::size_t n = target.points.size(), m = tf.points.size();
    std::vector<float> r(n + m);
    auto d2 = [](const mesh::_Point& a, const mesh::_Point& b) {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
    };
    for (std::size_t j = 0; j < n; ++j) {
        double best = std::numeric_limits<double>::max(), plain = best;
        for (std::size_t k = 0; k < m; ++k) {
            const double d = d2(target.points[j], tf.points[k]);
            plain = std::min(plain, d);
            if (IA3D::dot_product(target.point_normals[j], atlas.point_normals[k]) >= 0.01)
                best = std::min(best, d);
        }
        r[j] = static_cast<float>(best < std::numeric_limits<double>::max() ? best : plain);
    }
    for (std::size_t k = 0; k < m; ++k) {
        double best = std::numeric_limits<double>::max(), plain = best;
        for (std::size_t j = 0; j < n; ++j) {
            const double d = d2(tf.points[k], target.points[j]);
            plain = std::min(plain, d);
            if (IA3D::dot_product(target.point_normals[j], tf.point_normals[k]) >= 0.01)
                best = std::min(best, d);
        }
        r[n + k] = static_cast<float>(best < std::numeric_limits<double>::max() ? best : plain);
    }
    return r;
}

} // namespace literal
