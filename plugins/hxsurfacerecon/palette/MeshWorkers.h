#pragma once
/// \brief The workers that decimate and refine a scene mesh (`MeshDecimate`, `MeshRefine`).
///
/// Each copies the scene mesh when it starts and builds its result in a mesh of its own; the
/// caller puts the result into the scene on the GUI thread once the worker has ended, and drops
/// it when the run was stopped, so the scene mesh is never half replaced.

#include "hxcore/scene3d/C3DMesh.h"

#include <QThread>

#include <atomic>

class MeshDecimate : public QThread {
public:
    MeshDecimate(C3DMesh* pMesh, int nCount);
    /// Whether the run produced a mesh that should replace the scene mesh.
    bool hasResult() const { return m_bResult; }
    C3DMesh& result() { return m_oResult; }
    void requestStop() { m_bStop = true; }
    bool isStopRequested() const { return m_bStop.load(); }

protected:
    void run() override;

private:
    void decimate();
    C3DMesh m_oSource;
    int m_nCount;
    C3DMesh m_oResult;
    bool m_bResult = false;
    std::atomic<bool> m_bStop{false};
};

class MeshRefine : public QThread {
public:
    MeshRefine(C3DMesh* pMesh, double dAreaThreshold, double dAngle);
    bool hasResult() const { return m_bResult; }
    C3DMesh& result() { return m_oResult; }
    void requestStop() { m_bStop = true; }
    bool isStopRequested() const { return m_bStop.load(); }

protected:
    void run() override;

private:
    C3DMesh m_oSource;
    double m_dThreshold;
    double m_dAngle;
    C3DMesh m_oResult;
    bool m_bResult = false;
    std::atomic<bool> m_bStop{false};
};
