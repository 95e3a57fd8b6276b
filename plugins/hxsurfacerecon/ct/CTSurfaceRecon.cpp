/*
 * Builds a triangle mesh from a voxel volume on a worker thread. run() wraps generate() so that
 * exceptions become a failed() flag, and generate() marches through the volume, then applies the
 * clean-up steps if m_bSingleSurface is set. The mesh and flags are plain members, so they are set
 * before start() and the mesh is read after the thread has ended; only the stop and failure flags
 * are atomic.
 */
#include "ct/CTSurfaceRecon.h"

#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <cstdio>
#include <ctime>

namespace {

double seconds(std::clock_t nTicks)
{
    return double(nTicks) * 1e-6;
}

} // namespace

// The volume is held by reference and must outlive the thread; the origin is copied.
CTSurfaceRecon::CTSurfaceRecon(ScalarVolume& oVolume, IA3D::mesh::_Point& oOrigin, double dIsoValue)
    : QThread(nullptr), m_pVolume(oVolume), m_dIsoValue(dIsoValue), m_oOrigin(oOrigin)
{
    hxtoolkit::publishWorkerEnd(*this);
}

CTSurfaceRecon::~CTSurfaceRecon() = default;

unsigned char CTSurfaceRecon::isoLevel(double dIsoValue)
{
    // Going through an integer keeps the low eight bits well defined, as converting an
    // out-of-range double straight to unsigned char is not: 300.7 gives 300, then 44.
    return static_cast<unsigned char>(static_cast<long long>(dIsoValue) & 0xFF);
}

void CTSurfaceRecon::run()
{
    // An exception must not leave the thread (that would end the program): the mesh is dropped
    // and the caller, which reads failed() after the join, reports the failure.
    try {
        generate();
    } catch (...) {
        m_bFailed = true;
        m_oMesh.clear();
    }
}

void CTSurfaceRecon::generate()
{
    const std::clock_t t0 = std::clock();
    m_oMesh.set_color(double(float(139.0 / 255.0)), double(float(69.0 / 255.0)), double(float(19.0 / 255.0)), 1.0);
    {
        CIsoSurface oIso(m_oMesh);
        // Cells lie between neighbouring voxels, so 512 voxels make 511 cells. The test for zero
        // prevents an unsigned wrap-around on an empty axis, and an axis of one voxel has no
        // cells, which leaves the mesh empty.
        const uint64_t cx = m_pVolume.nx > 0 ? m_pVolume.nx - 1 : 0;
        const uint64_t cy = m_pVolume.ny > 0 ? m_pVolume.ny - 1 : 0;
        const uint64_t cz = m_pVolume.nz > 0 ? m_pVolume.nz - 1 : 0;
        if (cx > 0 && cy > 0 && cz > 0)
            oIso.GenerateSurface(m_pVolume.data, cx, cy, cz, float(m_pVolume.dx), float(m_pVolume.dy),
                                 float(m_pVolume.dz), m_oOrigin, isoLevel(m_dIsoValue),
                                 [this] { return isStopRequested(); });
        else
            m_oMesh.clear();
    }
    const std::clock_t t1 = std::clock();
    postLogEntry(QStringLiteral("Marching cube processing time: %1 (s)").arg(seconds(t1 - t0)), 1);
    if (!m_bSingleSurface)
        return;
    std::printf("Initial Mesh: NP=%llu, NE=%llu\n", static_cast<unsigned long long>(m_oMesh.get_num_points()),
                static_cast<unsigned long long>(m_oMesh.get_num_triangles()));
    std::fflush(stdout);

    struct Step {
        void (IA3D::mesh::*pOperation)();
        const char* pszMessage;
    };
    static const Step kSteps[] = {
        {&IA3D::mesh::remove_not_connected_triangles, "Remove not connected elements %1 (s),NP=%2, NE=%3"},
        {&IA3D::mesh::remove_invalid_triangles, "Remove invalid elements %1 (s),NP=%2, NE=%3"},
        {&IA3D::mesh::remove_degenerate_triangles, "Remove repeated elements %1 (s),NP=%2, NE=%3"},
        {&IA3D::mesh::remove_same_points, "Remove same points %1 (s),NP=%2, NE=%3"},
        {&IA3D::mesh::remove_unused_points, "Remove isolated vertices %1 (s),NP=%2, NE=%3"},
    };
    for (const Step& oStep : kSteps) {
        // Stopping here leaves a partly cleaned mesh and failed() stays false, so the caller must
        // check isStopRequested() as well.
        if (isStopRequested())
            return;
        const std::clock_t tStart = std::clock();
        (m_oMesh.*oStep.pOperation)();
        const std::clock_t tEnd = std::clock();
        // Each arg() fills the lowest remaining marker, so the order must stay time, points,
        // triangles.
        const QString strLine = QString::fromLatin1(oStep.pszMessage)
                                    .arg(seconds(tEnd - tStart))
                                    .arg(m_oMesh.get_num_points())
                                    .arg(m_oMesh.get_num_triangles());
        std::printf("%s\n", strLine.toLocal8Bit().constData());
        std::fflush(stdout);
    }
}
