#pragma once
/// \brief One organ-atlas fit of a sequence window's 3D scene on a worker thread
/// (`CMouseAtlasFitThread`).
///
/// The thread prepares the subject surface, reads the atlas named by the surface's organ database,
/// finds the fit and computes the fitted vertices of every loaded organ. The scene lives on the GUI
/// thread, so the worker only reads it: once the thread has finished, the GUI thread calls
/// `applyFit`, which writes the fitted vertices into the organs and resets their transformations.
/// Exit statuses: 0 fitted, 73 the fit failed, 75 no organs to fit. A stop request
/// (`requestStop`) is honoured between the steps and between organs.

#include "hxcore/scene3d/3DMath.h"

#include <QMutex>
#include <QPointer>
#include <QThread>

#include <vector>

class C3DMesh;
class C3DSGManager;
class CAutoProgressUpdate;

class CMouseAtlasFitThread : public QThread {
    Q_OBJECT
public:
    explicit CMouseAtlasFitThread(C3DSGManager* pManager);
    ~CMouseAtlasFitThread() override;

    /// Asks the fit to stop at its next step; nothing when it does not run.
    void requestStop() { requestInterruption(); }
    bool isStopRequested() const { return isInterruptionRequested(); }

    void setProgressUpdateThread(CAutoProgressUpdate* pProgress) { m_pProgress = pProgress; }
    void SetRigidRegistration(bool bRigid) { m_bRigid = bRigid; }
    bool isRigidRegistration() const { return m_bRigid; }
    /// The transformation of the loaded organs; it must outlive the thread.
    void setTransformation(matrix* pTransformation) { m_pTransformation = pTransformation; }
    int getExitStatus() const { return m_nExitStatus; }
    /// "Mouse atlas fit: " + \a strText on the progress thread and in the activity log; nothing
    /// without a progress thread.
    void setStatus(const QString& strText);

    /// On the GUI thread after a run that ended with 0: writes the fitted vertices into the organs
    /// (those still in the scene) and resets the organs' transformations. False when nothing was
    /// fitted.
    bool applyFit();

protected:
    void run() override;

private:
    int m_nExitStatus = 73;
    QPointer<C3DSGManager> m_pManager;
    CAutoProgressUpdate* m_pProgress = nullptr;
    QMutex m_oMutex;
    bool m_bRigid = false;
    matrix* m_pTransformation = nullptr;
    /// Fitted vertices per organ, in the order of the organ list the worker read.
    std::vector<std::pair<QPointer<C3DMesh>, std::vector<Coord3d>>> m_vFitted;
};
