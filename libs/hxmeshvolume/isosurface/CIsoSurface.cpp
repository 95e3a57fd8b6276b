#include "hxmeshvolume/isosurface/CIsoSurface.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QThread>

#include <cmath>

fVolumeGrid CIsoSurface::kernal1;
bVolumeGrid CIsoSurface::kernal2;

namespace {

const int edgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int cornerOffset[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};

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
    bool completed = true;
    if (cz > 0 && samples) {
        const uint64_t rowLength = cx + 1, planeSize = (cx + 1) * (cy + 1);
        completed = march(
            [&](uint64_t x, uint64_t y, uint64_t z, bool& in) {
                const unsigned char v = samples[x + rowLength * y + planeSize * z];
                in = v >= iso;
                return double(v);
            },
            &aborted);
    }
    if (!completed || aborted()) {
        m_bValidSurface = false;
        return false;
    }
    RenameVerticesAndTriangles(origin);
    m_bValidSurface = true;
    return true;
}
