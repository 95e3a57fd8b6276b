/*
 * Closes the holes of a ScalarVolume on a thread of its own, lending the volume this object's stop
 * flag while it works.
 */
#include "process/VolumeHoleClosing.h"

#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QElapsedTimer>

VolumeHoleClosing::VolumeHoleClosing(ScalarVolume* pVolume, int nAxes, QObject* pParent)
    : QThread(pParent), m_pVolume(pVolume), m_nAxes(nAxes)
{
    hxtoolkit::publishWorkerEnd(*this);
}

VolumeHoleClosing::~VolumeHoleClosing()
{
    // The run works on a volume its owner frees after this.
    requestStop();
    hxtoolkit::finishWorker(*this, QStringLiteral("Closing holes in volume"));
}

void VolumeHoleClosing::run()
{
    if (!m_pVolume)
        return;
    QElapsedTimer oTimer;
    oTimer.start();
    // The earlier cancel pointer is put back after the closing, since one left on m_bCancel would
    // dangle once this object is destroyed.
    const std::atomic<bool>* pPrevious = m_pVolume->cancel;
    m_pVolume->cancel = &m_bCancel;
    m_pVolume->closeHolesinVolume(m_nAxes, 4);
    m_pVolume->cancel = pPrevious;
    // A run whose stop flag is set logs no time; otherwise 2500 ms is reported as 2.5.
    if (!m_bCancel)
        postLogEntry(QStringLiteral("Closing holes in volume time: %1 (s)").arg(double(oTimer.elapsed()) / 1000.0), 1,
                     LogFallback::MessageHandler);
}
