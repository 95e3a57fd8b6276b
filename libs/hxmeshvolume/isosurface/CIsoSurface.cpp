#include "hxmeshvolume/isosurface/CIsoSurface.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "hximage/ILRuntime.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

fVolumeGrid CIsoSurface::kernal1;
bVolumeGrid CIsoSurface::kernal2;

namespace {

const int edgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int cornerOffset[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};

// Where the vertex of each cell edge sits: the corner the edge starts from (x, y, z offsets) and
// the axis it runs along (0 x, 1 y, 2 z); its identity is that of the start corner plus the axis.
const int edgeStart[12][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0},
                              {1, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 2}, {0, 1, 0, 2}, {1, 1, 0, 2}, {1, 0, 0, 2}};

// The row steps of the byte march below work on plain arrays of bytes that never overlap; as
// separate functions with restricted pointers and their sizes in locals, the compiler keeps the
// sizes in registers and handles sixteen bytes at a time.

uint64_t word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

/// Bytes of 0 and 1: whether each of the \a n samples is at or above \a iso.
void insideOf(const unsigned char* __restrict p, uint64_t n, unsigned char iso, uint8_t* __restrict out)
{
    for (uint64_t i = 0; i < n; ++i)
        out[i] = uint8_t(p[i] >= iso);
}

/// The table index of the \a cx cells between sample rows a (y, z), b (y + 1, z), c (y, z + 1) and
/// d (y + 1, z + 1): corner bits 0 (0,0,0), 1 (0,1,0), 2 (1,1,0), 3 (1,0,0), and the same four
/// one plane up.
void cubesOfRow(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict c,
                const uint8_t* __restrict d, uint64_t cx, uint8_t* __restrict out)
{
    for (uint64_t x = 0; x < cx; ++x)
        out[x] = uint8_t(a[x] | b[x] << 1 | b[x + 1] << 2 | a[x + 1] << 3 | c[x] << 4 | d[x] << 5 | d[x + 1] << 6 |
                         c[x + 1] << 7);
}

/// The cut edges from the \a cx + 1 samples of row r (the next row is `next`, the row one plane
/// up `above`): bit 0 along x, 1 along y, 2 along z, per sample.
void cutsOfRow(const uint8_t* __restrict r, const uint8_t* __restrict next, const uint8_t* __restrict above,
               uint64_t cx, uint8_t* __restrict out)
{
    for (uint64_t x = 0; x < cx; ++x)
        out[x] = uint8_t((r[x] ^ r[x + 1]) | (r[x] ^ next[x]) << 1 | (r[x] ^ above[x]) << 2);
    out[cx] = uint8_t((r[cx] ^ next[cx]) << 1 | (r[cx] ^ above[cx]) << 2);
}

/// The number of set bits in the \a n bytes of \a p, each of which holds at most bits 0 to 2.
uint64_t bitsOf(const uint8_t* p, uint64_t n)
{
    uint64_t count = 0, x = 0;
    for (; x + 8 <= n; x += 8)
        if (const uint64_t w = word(p + x))
            count += uint64_t(__builtin_popcountll(w));
    for (; x < n; ++x)
        count += uint64_t((p[x] & 1) + (p[x] >> 1 & 1) + (p[x] >> 2));
    return count;
}

} // namespace

CIsoSurface::CIsoSurface(IA3D::mesh& output) : m_oMesh(output) {}

CIsoSurface::~CIsoSurface() = default;

void CIsoSurface::DeleteSurface()
{
    m_nCellsX = m_nCellsY = m_nCellsZ = 0;
    m_fCellLengthX = m_fCellLengthY = m_fCellLengthZ = 0.0f;
    m_bValidSurface = false;
    m_oMesh.clear();
}

uint32_t CIsoSurface::GetVertexID(uint64_t x, uint64_t y, uint64_t z) const
{
    return uint32_t(3u * uint32_t(x + (m_nCellsX + 1) * (y + (m_nCellsY + 1) * z)));
}

uint32_t CIsoSurface::GetEdgeID(uint64_t x, uint64_t y, uint64_t z, unsigned edge) const
{
    switch (edge) {
    case 0: return GetVertexID(x, y, z) + 1;
    case 1: return GetVertexID(x, y + 1, z);
    case 2: return GetVertexID(x + 1, y, z) + 1;
    case 3: return GetVertexID(x, y, z);
    case 4: return GetVertexID(x, y, z + 1) + 1;
    case 5: return GetVertexID(x, y + 1, z + 1);
    case 6: return GetVertexID(x + 1, y, z + 1) + 1;
    case 7: return GetVertexID(x, y, z + 1);
    case 8: return GetVertexID(x, y, z) + 2;
    case 9: return GetVertexID(x, y + 1, z) + 2;
    case 10: return GetVertexID(x + 1, y + 1, z) + 2;
    case 11: return GetVertexID(x + 1, y, z) + 2;
    default: return uint32_t(-1);
    }
}

POINT3DID CIsoSurface::Interpolate(float x1, float y1, float z1, float x2, float y2, float z2, double s1,
                                   double s2) const
{
    POINT3DID p;
    if (std::fabs(m_tIsoLevel - s1) < 1e-10 || std::fabs(s1 - s2) < 1e-10) {
        p.x = x1;
        p.y = y1;
        p.z = z1;
        return p;
    }
    if (std::fabs(m_tIsoLevel - s2) < 1e-10) {
        p.x = x2;
        p.y = y2;
        p.z = z2;
        return p;
    }
    double mu = (m_tIsoLevel - s1) / (s2 - s1);
    if (std::isnan(mu)) {
        if (CHXSLog* log = getLogObject())
            log->log("IsoSurfaceGen: Inf exception in Interpolation", QString(), 0, QString(), 2, false);
        mu = 0.0;
    }
    p.x = float(double(x1) + mu * double(x2 - x1));
    p.y = float(double(y1) + mu * double(y2 - y1));
    p.z = float(double(z1) + mu * double(z2 - z1));
    return p;
}

bool CIsoSurface::prepare(uint64_t cx, uint64_t cy, uint64_t cz)
{
    if (m_bValidSurface)
        DeleteSurface();
    m_nCellsX = cx;
    m_nCellsY = cy;
    m_nCellsZ = cz;
    // Edge identities are 32-bit: a block of 2^32 / 3 samples or more cannot be welded uniquely.
    const double samples = double(cx + 1) * double(cy + 1) * double(cz + 1);
    if (3.0 * samples >= 4294967296.0) {
        if (CHXSLog* log = getLogObject())
            log->log("IsoSurfaceGen: the volume is too large for marching cubes", QString(), 0, QString(), 2,
                     false);
        return false;
    }
    return true;
}

template <class Sample>
bool CIsoSurface::march(Sample sample, const std::function<bool()>* aborted)
{
    bool stop = false;
    auto check = [&]() {
        if (aborted && !stop && (*aborted)())
            stop = true;
        return stop;
    };
    const uint64_t yieldEvery = m_nCellsZ / 10 + 1;
    for (uint64_t z = 0; z < m_nCellsZ && !check(); ++z) {
        if (aborted && z % yieldEvery == 0)
            QThread::yieldCurrentThread();
        for (uint64_t y = 0; y < m_nCellsY && !check(); ++y)
            for (uint64_t x = 0; x < m_nCellsX; ++x) {
                if (aborted && check())
                    break;
                double v[8];
                unsigned cube = 0;
                for (int c = 0; c < 8; ++c) {
                    bool in = false;
                    v[c] = sample(x + uint64_t(cornerOffset[c][0]), y + uint64_t(cornerOffset[c][1]),
                                  z + uint64_t(cornerOffset[c][2]), in);
                    if (in)
                        cube |= 1u << c;
                }
                const int edges = m_edgeTable[cube];
                if (edges == 0)
                    continue;
                const bool lastX = x == m_nCellsX - 1, lastY = y == m_nCellsY - 1, lastZ = z == m_nCellsZ - 1;
                auto owns = [&](int e) {
                    switch (e) {
                    case 0: case 3: case 8: return true;
                    case 2: case 11: return lastX;
                    case 1: case 9: return lastY;
                    case 4: case 7: return lastZ;
                    case 10: return lastX && lastY;
                    case 6: return lastX && lastZ;
                    case 5: return lastY && lastZ;
                    default: return false;
                    }
                };
                for (int e = 0; e < 12; ++e) {
                    if (!(edges & (1 << e)) || !owns(e))
                        continue;
                    const int a = edgeEnds[e][0], b = edgeEnds[e][1];
                    const float ax = float(x + uint64_t(cornerOffset[a][0])) * m_fCellLengthX;
                    const float ay = float(y + uint64_t(cornerOffset[a][1])) * m_fCellLengthY;
                    const float az = float(z + uint64_t(cornerOffset[a][2])) * m_fCellLengthZ;
                    const float bx = float(x + uint64_t(cornerOffset[b][0])) * m_fCellLengthX;
                    const float by = float(y + uint64_t(cornerOffset[b][1])) * m_fCellLengthY;
                    const float bz = float(z + uint64_t(cornerOffset[b][2])) * m_fCellLengthZ;
                    m_i2pt3idVertices.emplace(GetEdgeID(x, y, z, unsigned(e)),
                                              Interpolate(ax, ay, az, bx, by, bz, v[a], v[b]));
                }
                const int* row = m_triTable[cube];
                for (int t = 0; row[t] != -1; t += 3) {
                    if (aborted && check())
                        break;
                    m_trivecTriangles.push_back(IA3D::mesh::_Triangle(int32_t(GetEdgeID(x, y, z, unsigned(row[t]))),
                                                                      int32_t(GetEdgeID(x, y, z, unsigned(row[t + 1]))),
                                                                      int32_t(GetEdgeID(x, y, z, unsigned(row[t + 2])))));
                }
            }
    }
    return !stop;
}

bool CIsoSurface::marchBytes(const unsigned char* samples, unsigned char iso, const IA3D::mesh::_Point& origin,
                             const std::function<bool()>& aborted, std::vector<IA3D::mesh::_Point>& points,
                             std::vector<IA3D::mesh::_Triangle>& triangles) const
{
    const uint64_t cx = m_nCellsX, cy = m_nCellsY, cz = m_nCellsZ;
    points.clear();
    triangles.clear();
    if (cx == 0 || cy == 0 || cz == 0 || !samples)
        return !aborted();
    const uint64_t nx = cx + 1, ny = cy + 1, plane = nx * ny;
    int triangleCount[256];
    for (int c = 0; c < 256; ++c) {
        int t = 0;
        while (t < 16 && m_triTable[c][t] != -1)
            t += 3;
        triangleCount[c] = t / 3;
    }
    uint64_t edgeOffset[12];
    for (int e = 0; e < 12; ++e)
        edgeOffset[e] = 3 * (uint64_t(edgeStart[e][0]) + nx * uint64_t(edgeStart[e][1])) + uint64_t(edgeStart[e][3]);

    // The abort query belongs to the calling thread (on the GUI thread it processes events): that
    // thread asks it once per row it marches and tells the workers through the flag.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> stop{false};
    auto halted = [&]() {
        if (stop.load(std::memory_order_relaxed))
            return true;
        if (std::this_thread::get_id() == caller && aborted()) {
            stop.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    };

    // Work on bytes of 0 and 1 (inside or not) per sample plane; most of a volume lies wholly on
    // one side, and runs of eight cells or edges of one state are passed over a word at a time.
    auto inside = [&](uint64_t z, uint8_t* out) { insideOf(samples + plane * z, plane, iso, out); };
    // The table index of the cells of row y between sample planes lo and hi.
    auto cubes = [&](const uint8_t* lo, const uint8_t* hi, uint64_t y, uint8_t* out) {
        const uint8_t *a = lo + nx * y, *c = hi + nx * y;
        cubesOfRow(a, a + nx, c, c + nx, cx, out);
    };
    // Calls f(x) for every cell of the row that the surface crosses.
    auto crossed = [&](const uint8_t* cube, auto&& f) {
        for (uint64_t x = 0; x < cx;) {
            if (x + 8 <= cx) {
                const uint64_t w = word(cube + x);
                if (w == 0 || w == ~uint64_t(0)) {
                    x += 8;
                    continue;
                }
            }
            if (cube[x] != 0 && cube[x] != 255)
                f(x);
            ++x;
        }
    };
    // The cut edges from the samples of row y of plane `in` (the plane above is `up`, null for the
    // last): bit 0 along x, 1 along y, 2 along z, per sample.
    auto cutsOf = [&](const uint8_t* in, const uint8_t* up, uint64_t y, uint8_t* out) {
        const uint8_t* r = in + nx * y;
        cutsOfRow(r, y < cy ? r + nx : r, up ? up + nx * y : r, cx, out);
    };
    auto eachCut = [&](const uint8_t* cuts, auto&& f) {
        for (uint64_t x = 0; x <= cx;) {
            if (x + 8 <= nx && word(cuts + x) == 0) {
                x += 8;
                continue;
            }
            if (cuts[x])
                f(x, cuts[x]);
            ++x;
        }
    };

    // Slabs of cell planes; the split changes nothing in the result, only how the work is shared.
    const uint64_t threads = uint64_t(std::max(1, ILRuntime::threadCount()));
    const uint64_t slabs = threads == 1 ? 1 : std::min<uint64_t>(cz, 3 * threads);
    auto slabStart = [&](uint64_t b) { return cz / slabs * b + std::min(b, cz % slabs); };

    // Cut edges per sample plane and triangles per cell plane.
    std::vector<uint64_t> vertexStart(cz + 2, 0), triangleStart(cz + 1, 0);
    ILRuntime::runBands(slabs, [&](std::size_t b) {
        const uint64_t z0 = slabStart(b), z1 = b + 1 == slabs ? cz + 1 : slabStart(b + 1);
        std::vector<uint8_t> lo(plane), hi(plane), row(nx);
        inside(z0, lo.data());
        for (uint64_t z = z0; z < z1; ++z) {
            if (z < cz)
                inside(z + 1, hi.data());
            uint64_t cuts = 0, tris = 0;
            for (uint64_t y = 0; y <= cy; ++y) {
                if (halted())
                    return;
                cutsOf(lo.data(), z < cz ? hi.data() : nullptr, y, row.data());
                cuts += bitsOf(row.data(), nx);
                if (z < cz && y < cy) {
                    cubes(lo.data(), hi.data(), y, row.data());
                    crossed(row.data(), [&](uint64_t x) { tris += uint64_t(triangleCount[row[x]]); });
                }
            }
            vertexStart[z + 1] = cuts;
            if (z < cz)
                triangleStart[z + 1] = tris;
            lo.swap(hi);
        }
    });
    if (halted())
        return false;
    for (uint64_t z = 0; z <= cz; ++z)
        vertexStart[z + 1] += vertexStart[z];
    for (uint64_t z = 0; z < cz; ++z)
        triangleStart[z + 1] += triangleStart[z];
    points.resize(vertexStart[cz + 1]);
    triangles.resize(triangleStart[cz]);

    const float lx = m_fCellLengthX, ly = m_fCellLengthY, lz = m_fCellLengthZ;
    // The vertex of the cut edge from sample (x, y, z) along axis: interpolated from the end the
    // owning cell's edge starts at, as the cell-by-cell march does (x edges from their upper end
    // except in the last row, y edges from their lower end except in the last column).
    auto vertex = [&](uint64_t x, uint64_t y, uint64_t z, int axis) {
        uint64_t ax = x, ay = y, bx = x, by = y, bz = z;
        if (axis == 0)
            (y < cy ? ax : bx) += 1;
        else if (axis == 1)
            (x < cx ? by : ay) += 1;
        else
            bz += 1;
        const uint64_t az = z;
        const double sa = double(samples[ax + nx * ay + plane * az]);
        const double sb = double(samples[bx + nx * by + plane * bz]);
        const POINT3DID p = Interpolate(float(ax) * lx, float(ay) * ly, float(az) * lz, float(bx) * lx, float(by) * ly,
                                        float(bz) * lz, sa, sb);
        return IA3D::mesh::_Point(double(p.x) + origin.x, double(p.y) + origin.y, double(p.z) + origin.z);
    };
    // Numbers the cut edges of sample plane z in identity order (an entry per identity within the
    // plane), and computes their vertices when the slab owns the plane.
    auto numberPlane = [&](uint64_t z, const uint8_t* in, const uint8_t* up, uint32_t* map, uint8_t* row, bool own) {
        uint64_t k = vertexStart[z];
        for (uint64_t y = 0; y <= cy; ++y) {
            cutsOf(in, up, y, row);
            uint32_t* m = map + 3 * nx * y;
            eachCut(row, [&](uint64_t x, uint8_t bits) {
                for (int axis = 0; axis < 3; ++axis)
                    if (bits >> axis & 1) {
                        m[3 * x + uint64_t(axis)] = uint32_t(k);
                        if (own)
                            points[k] = vertex(x, y, z, axis);
                        ++k;
                    }
            });
        }
    };
    ILRuntime::runBands(slabs, [&](std::size_t b) {
        const uint64_t z0 = slabStart(b), z1 = slabStart(b + 1);
        std::unique_ptr<uint32_t[]> lower(new uint32_t[3 * plane]), upper(new uint32_t[3 * plane]);
        std::vector<uint8_t> in0(plane), in1(plane), in2(plane), row(nx);
        if (halted())
            return;
        inside(z0, in0.data());
        inside(z0 + 1, in1.data());
        numberPlane(z0, in0.data(), in1.data(), lower.get(), row.data(), true);
        for (uint64_t z = z0; z < z1; ++z) {
            // in0, in1, in2: sample planes z, z + 1, z + 2. The plane above belongs to the next
            // slab, except the last one.
            if (z + 1 < cz)
                inside(z + 2, in2.data());
            numberPlane(z + 1, in1.data(), z + 1 < cz ? in2.data() : nullptr, upper.get(), row.data(),
                        z + 1 < z1 || z + 1 == cz);
            IA3D::mesh::_Triangle* out = triangles.data() + triangleStart[z];
            for (uint64_t y = 0; y < cy; ++y) {
                if (halted())
                    return;
                const uint32_t* mLo = lower.get() + 3 * nx * y;
                const uint32_t* mHi = upper.get() + 3 * nx * y;
                cubes(in0.data(), in1.data(), y, row.data());
                crossed(row.data(), [&](uint64_t x) {
                    const int* edges = m_triTable[row[x]];
                    for (int t = 0; edges[t] != -1; t += 3) {
                        int32_t id[3];
                        for (int c = 0; c < 3; ++c) {
                            const int e = edges[t + c];
                            id[c] = int32_t((edgeStart[e][2] ? mHi : mLo)[3 * x + edgeOffset[e]]);
                        }
                        *out++ = IA3D::mesh::_Triangle(id[0], id[1], id[2]);
                    }
                });
            }
            std::swap(lower, upper);
            in0.swap(in1);
            in1.swap(in2);
        }
    });
    return !halted();
}

void CIsoSurface::RenameVerticesAndTriangles(IA3D::mesh::_Point& origin)
{
    m_oMesh.clear();
    uint32_t next = 0;
    for (auto& entry : m_i2pt3idVertices)
        entry.second.newID = next++;
    for (auto& t : m_trivecTriangles) {
        t.t1 = int32_t(m_i2pt3idVertices[uint32_t(t.t1)].newID);
        t.t2 = int32_t(m_i2pt3idVertices[uint32_t(t.t2)].newID);
        t.t3 = int32_t(m_i2pt3idVertices[uint32_t(t.t3)].newID);
    }
    m_oMesh.reserve_point_size(m_i2pt3idVertices.size());
    for (const auto& entry : m_i2pt3idVertices)
        m_oMesh.points[entry.second.newID] = IA3D::mesh::_Point(double(entry.second.x) + origin.x,
                                                                double(entry.second.y) + origin.y,
                                                                double(entry.second.z) + origin.z);
    m_oMesh.reserve_trangle_size(m_trivecTriangles.size());
    for (size_t n = 0; n < m_trivecTriangles.size(); ++n)
        m_oMesh.triangles[n] = m_trivecTriangles[n];
    m_oMesh.calculate_normals();
    m_oMesh.calculate_bounding_box();
    m_i2pt3idVertices.clear();
    m_trivecTriangles.clear();
}

void CIsoSurface::gridSurface(bVolumeGrid& grid, const std::function<bool(uint64_t, uint64_t, uint64_t)>& inside,
                              const std::function<double(uint64_t, uint64_t, uint64_t)>& value)
{
    if (m_bValidSurface)
        DeleteSurface();
    // A size of 0 or 1 along any axis has no cells: the surface is empty.
    if (grid.xsize < 2 || grid.ysize < 2 || grid.zsize < 2) {
        m_oMesh.clear();
        m_bValidSurface = true;
        return;
    }
    if (!prepare(grid.xsize - 1, grid.ysize - 1, grid.zsize - 1)) {
        m_oMesh.clear();
        return;
    }
    m_fCellLengthX = float(grid.xGridsize);
    m_fCellLengthY = float(grid.yGridsize);
    m_fCellLengthZ = float(grid.zGridsize);
    march(
        [&](uint64_t x, uint64_t y, uint64_t z, bool& in) {
            in = inside(x, y, z);
            return value(x, y, z);
        },
        nullptr);
    IA3D::mesh::_Point origin = grid.getGridCenter(0, 0, 0);
    RenameVerticesAndTriangles(origin);
    const float ax = float(grid.xAngle), ay = float(grid.yAngle), az = float(grid.zAngle);
    if (ax != 0.0f || ay != 0.0f || az != 0.0f)
        m_oMesh.rotateXYZ(double(ax), double(ay), double(az));
    m_bValidSurface = true;
}

void CIsoSurface::GenerateSurface(bVolumeGrid& grid)
{
    // A corner is inside when its bit is set; the cut is placed by the values of a valued grid
    // (told apart by its run-time type), else by the bits as 1 and 0. A grid whose bit array does
    // not match its sizes has no set bits.
    const bool bits = grid.occupancy.size() == grid.xsize &&
                      (grid.xsize == 0 || (grid.occupancy[0].size() == grid.ysize &&
                                           (grid.ysize == 0 || grid.occupancy[0][0].size() == grid.zsize)));
    const fVolumeGrid* valued = dynamic_cast<const fVolumeGrid*>(&grid);
    const bool values = valued && valued->valuesX() == grid.xsize && valued->valuesY() == grid.ysize &&
                        valued->valuesZ() == grid.zsize;
    gridSurface(
        grid, [&](uint64_t x, uint64_t y, uint64_t z) { return bits && grid.occupancy[x][y][z]; },
        [&](uint64_t x, uint64_t y, uint64_t z) {
            if (values)
                return valued->values[x][y][z];
            return (bits && grid.occupancy[x][y][z]) ? 1.0 : 0.0;
        });
}

void CIsoSurface::GenerateSurface(fVolumeGrid& grid, double iso)
{
    m_tIsoLevel = iso;
    gridSurface(
        grid, [&grid, iso](uint64_t x, uint64_t y, uint64_t z) { return grid.values[x][y][z] >= iso; },
        [&grid](uint64_t x, uint64_t y, uint64_t z) { return grid.values[x][y][z]; });
}

bool CIsoSurface::GenerateSurface(const unsigned char* samples, uint64_t cx, uint64_t cy, uint64_t cz, float lx,
                                  float ly, float lz, IA3D::mesh::_Point& origin, unsigned char iso)
{
    // Off the GUI thread the abort query only reads the recorded ending state: asked once per
    // cell, it is read directly instead of through the whole query.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return GenerateSurface(samples, cx, cy, cz, lx, ly, lz, origin, iso,
                               [] { return CHXProcess::isProcessEnding(); });
    return GenerateSurface(samples, cx, cy, cz, lx, ly, lz, origin, iso, [] { return CHXProcess::isProcessAborted(); });
}

bool CIsoSurface::GenerateSurface(const unsigned char* samples, uint64_t cx, uint64_t cy, uint64_t cz, float lx,
                                  float ly, float lz, IA3D::mesh::_Point& origin, unsigned char iso,
                                  const std::function<bool()>& aborted)
{
    m_tIsoLevel = double(iso);
    if (!prepare(cx, cy, cz)) {
        m_oMesh.clear();
        return false;
    }
    m_fCellLengthX = lx;
    m_fCellLengthY = ly;
    m_fCellLengthZ = lz;
    std::vector<IA3D::mesh::_Point> points;
    std::vector<IA3D::mesh::_Triangle> triangles;
    if (!marchBytes(samples, iso, origin, aborted, points, triangles) || aborted()) {
        m_bValidSurface = false;
        return false;
    }
    m_oMesh.clear();
    m_oMesh.points.swap(points);
    m_oMesh.triangles.swap(triangles);
    m_oMesh.calculate_normals();
    m_oMesh.calculate_bounding_box();
    m_bValidSurface = true;
    return true;
}
