#pragma once
/// \brief `CTSurfaceRecon`: the worker that turns an 8-bit CT volume into the subject's surface,
/// one marching-cubes iso-surface in the volume's physical coordinates (voxel index times spacing
/// plus the origin), followed on request by the mesh clean-ups. The caller sets the flags before
/// `start()`, may ask it to stop at any time and reads the mesh after the thread ended.

#include "hxmeshvolume/mesh/mesh.h"

#include <QThread>

#include <atomic>

class ScalarVolume;

class CTSurfaceRecon : public QThread {
public:
    CTSurfaceRecon(ScalarVolume& oVolume, IA3D::mesh::_Point& oOrigin, double dIsoValue);
    ~CTSurfaceRecon() override;

    void run() override;

    /// The iso value as the marching cubes use it: truncated toward zero, its low eight bits.
    static unsigned char isoLevel(double dIsoValue);

    ScalarVolume& m_pVolume;
    IA3D::mesh m_oMesh;
    double m_dIsoValue = 0.0;
    IA3D::mesh::_Point m_oOrigin;
    bool m_bSingleSurface = false;

    /// Asks the run to stop; the worker looks between its steps and inside the marching.
    void requestStop() { m_bStop = true; }
    bool isStopRequested() const { return m_bStop.load(); }

    /// True when the run ended on an exception (no memory, for example); the mesh is empty then.
    bool failed() const { return m_bFailed.load(); }

private:
    void generate();

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFailed{false};
};
