#pragma once
/// \brief The thread base of the analyses: a QThread without a parent. A run is stopped by
/// `requestStop()`, which its loops check through `isStopRequested()`, never by terminating the
/// thread.

#include "hxtoolkit/thread/ThreadOrder.h"

#include <QThread>

class HXThread : public QThread {
public:
    HXThread()
        : QThread(nullptr)
    {
        hxtoolkit::publishWorkerEnd(*this);
    }
    ~HXThread() override = default;

    /// Asks the running analysis to stop at its next check; nothing when it does not run.
    virtual void requestStop() { requestInterruption(); }
    bool isStopRequested() const { return isInterruptionRequested(); }
};
