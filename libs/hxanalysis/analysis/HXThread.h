#pragma once
/// \brief The thread base of the analyses: a QThread without a parent and without anything of its
/// own. A run is stopped by `requestInterruption()`, never by terminating the thread.

#include <QThread>

class HXThread : public QThread {
public:
    HXThread()
        : QThread(nullptr)
    {
    }
    ~HXThread() override = default;
};
