#pragma once
// The literal readings of the indexed searches (every point pair, every triangle pair, every
// target-atlas pair), against which the tests and the benchmarks check the indexed forms.

#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_erode.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace literal {

using IA3D::mesh;

/// Decimation with pairs over all point pairs and two scans of the pair list per step, by the
/// decimator \a md bound to \a m (without noise).
inline void decimate(IA3D::mesh_decimate& md, mesh& m, double t, int n)
{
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

inline void decimate(mesh& m, double t, int n)
{
    IA3D::mesh_decimate md(m, false);
    decimate(md, m, t, n);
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

/// Marching cubes of a block of (cx + 1)(cy + 1)(cz + 1) bytes, x fastest, cell by cell: every
/// cut edge is interpolated by the cell that keeps it (the three edges from its first corner, and
/// those on the block's far faces), stored under the edge's identity in an ordered map, and the
/// vertices are numbered in identity order at the end.
inline mesh marchingCubes(const unsigned char* s, uint64_t cx, uint64_t cy, uint64_t cz, float lx, float ly, float lz,
                          const mesh::_Point& origin, unsigned char iso)
{
    static const int ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    static const int corner[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                     {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    // The corner an edge's identity is counted from and the edge's axis.
    static const int start[12][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0},
                                     {1, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 2}, {0, 1, 0, 2}, {1, 1, 0, 2}, {1, 0, 0, 2}};
    const uint64_t nx = cx + 1, ny = cy + 1;
    auto id = [&](uint64_t x, uint64_t y, uint64_t z, int e) {
        return 3 * ((x + uint64_t(start[e][0])) + nx * ((y + uint64_t(start[e][1])) + ny * (z + uint64_t(start[e][2])))) +
               uint64_t(start[e][3]);
    };
    std::map<uint64_t, mesh::_Point> cuts;
    std::vector<uint64_t> corners;
    for (uint64_t z = 0; z < cz; ++z)
        for (uint64_t y = 0; y < cy; ++y)
            for (uint64_t x = 0; x < cx; ++x) {
                double v[8];
                unsigned cube = 0;
                for (int c = 0; c < 8; ++c) {
                    const unsigned char b = s[(x + uint64_t(corner[c][0])) + nx * ((y + uint64_t(corner[c][1])) +
                                                                                    ny * (z + uint64_t(corner[c][2])))];
                    v[c] = double(b);
                    cube |= unsigned(b >= iso) << c;
                }
                const bool lastX = x + 1 == cx, lastY = y + 1 == cy, lastZ = z + 1 == cz;
                const bool keeps[12] = {true,  lastY, lastX, true,  lastZ,          lastY && lastZ,
                                        lastX && lastZ, lastZ, true,  lastY, lastX && lastY, lastX};
                for (int e = 0; e < 12; ++e) {
                    const int a = ends[e][0], b = ends[e][1];
                    if ((v[a] >= iso) == (v[b] >= iso) || !keeps[e])
                        continue;
                    const float x1 = float(x + uint64_t(corner[a][0])) * lx, y1 = float(y + uint64_t(corner[a][1])) * ly,
                                z1 = float(z + uint64_t(corner[a][2])) * lz;
                    const float x2 = float(x + uint64_t(corner[b][0])) * lx, y2 = float(y + uint64_t(corner[b][1])) * ly,
                                z2 = float(z + uint64_t(corner[b][2])) * lz;
                    // The cut as CIsoSurface::Interpolate places it.
                    float px = x1, py = y1, pz = z1;
                    if (std::fabs(double(iso) - v[b]) < 1e-10) {
                        px = x2;
                        py = y2;
                        pz = z2;
                    } else if (!(std::fabs(double(iso) - v[a]) < 1e-10 || std::fabs(v[a] - v[b]) < 1e-10)) {
                        const double mu = (double(iso) - v[a]) / (v[b] - v[a]);
                        px = float(double(x1) + mu * double(x2 - x1));
                        py = float(double(y1) + mu * double(y2 - y1));
                        pz = float(double(z1) + mu * double(z2 - z1));
                    }
                    cuts[id(x, y, z, e)] = mesh::_Point(double(px) + origin.x, double(py) + origin.y, double(pz) + origin.z);
                }
                for (int t = 0; CIsoSurface::m_triTable[cube][t] != -1; ++t)
                    corners.push_back(id(x, y, z, CIsoSurface::m_triTable[cube][t]));
            }
    mesh m;
    std::map<uint64_t, int32_t> number;
    for (const auto& c : cuts) {
        number[c.first] = int32_t(m.points.size());
        m.points.push_back(c.second);
    }
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3)
        m.triangles.push_back(mesh::_Triangle(number.at(corners[k]), number.at(corners[k + 1]), number.at(corners[k + 2])));
    return m;
}

} // namespace literal
