#pragma once
/// \brief `VolumeHoleClosing`: closes the holes of a scalar volume along an axis mask in its own
/// thread. A stop request stops it between slices, leaving the voxels as they were.

#include <QThread>

#include <atomic>

class ScalarVolume;

class VolumeHoleClosing : public QThread {
    Q_OBJECT

public:
    /// \a nAxes: 1 x, 2 y, 4 z, their sums, 7 the whole volume in 3D. The volume is not owned and
    /// must outlive the thread.
    VolumeHoleClosing(ScalarVolume* pVolume, int nAxes, QObject* pParent = nullptr);
    ~VolumeHoleClosing() override;

    void run() override;
    /// Asks the run to stop at its next slice (the thread is never killed).
    void requestStop() { m_bCancel = true; }
    bool isStopRequested() const { return m_bCancel.load(); }

private:
    ScalarVolume* m_pVolume;
    int m_nAxes;
    std::atomic<bool> m_bCancel{false};
};
