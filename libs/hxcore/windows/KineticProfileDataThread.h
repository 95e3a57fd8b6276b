#pragma once
/// \brief The worker that computes an image window's kinetic profile (`CKineticProfileDataThread`).
///
/// It reads the luminescent frames of the dataset's span (CCD defects fixed) and adds each frame's
/// peak to the window's profile, skipping frames whose time is already there, so an interrupted
/// calculation continues where it stopped. A frame that cannot be read adds no point, and the
/// frames after it are still read. The GUI thread sets the stop flag and polls isRunning
/// while processing events; the thread is never terminated. The window owns the thread and keeps
/// at most one. The thread reads frames of the dataset only while the window's kinetic controls
/// are disabled, so the GUI thread reads none at the same time.

#include "hxcore_export.h"

#include <QThread>

#include <atomic>

class CHXSImageWindow;

class HXCORE_EXPORT CKineticProfileDataThread : public QThread {
public:
    explicit CKineticProfileDataThread(CHXSImageWindow* pWindow);
    ~CKineticProfileDataThread() override;

    /// First frame to compute, relative to the span's start.
    void startFrame(int nFrame) { m_nStartFrame = nFrame; }
    int getStartFrame() const { return m_nStartFrame; }
    /// Asks the loop to end after its current frame.
    void requestStop() { m_bStop.store(true); }
    bool isStopRequested() const { return m_bStop.load(); }

protected:
    void run() override;

private:
    CHXSImageWindow* m_pWindow;
    int m_nStartFrame = 0;
    std::atomic<bool> m_bStop{false};
};
