#pragma once
/// \brief Holds a worker at a step it logs until the GUI thread has acted on it.
///
/// Tests that must act while a worker is at a given step of its run (a palette or a window closed
/// once the solver ended its first pass) cannot find that moment by polling the log on a timer:
/// on a busy machine the run may be past the step, or over, before the timer fires. The first
/// thread that posts an entry beginning with the given text is held there instead; the GUI thread
/// is told through a queued call and runs the action (it serves events while it waits for the
/// run, as the program does), and the held thread goes on once the release condition holds, which
/// it checks itself (a stop request the action made, or the action's end). A release that never
/// comes lets the thread go after a generous bound and is reported, so that a broken case fails
/// instead of hanging.
///
/// Header only and without the test main: it uses the toolkit's activity log, which only the
/// suites that include it link.

#include "hxtoolkit/log/CHXSLog.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace hxtest {

class HeldAtLogEntry {
public:
    /// Holds the first poster of an entry beginning with \a strPrefix; \a act runs on the thread
    /// of \a pContext; the poster goes on once \a released (called on the poster's thread) holds.
    /// An empty \a released waits for the end of \a act.
    HeldAtLogEntry(QObject* pContext, const QString& strPrefix, std::function<void()> act,
                   std::function<bool()> released = {})
        : m_pState(std::make_shared<State>())
    {
        m_pState->pContext = pContext;
        m_pState->strPrefix = strPrefix;
        m_pState->act = std::move(act);
        m_pState->released = std::move(released);
        std::shared_ptr<State> pState = m_pState;
        setPostedEntryObserver([pState](const QString& strMessage, long) {
            if (pState->bReached.load() || !strMessage.startsWith(pState->strPrefix) || pState->bReached.exchange(true))
                return;
            QMetaObject::invokeMethod(
                pState->pContext,
                [pState] {
                    pState->act();
                    pState->bActed = true;
                },
                Qt::QueuedConnection);
            QElapsedTimer oBound;
            oBound.start();
            while (!(pState->released ? pState->released() : pState->bActed.load())) {
                if (oBound.elapsed() > kReleaseBoundMs) {
                    pState->bTimedOut = true;
                    break;
                }
                QThread::usleep(200);
            }
        });
    }
    ~HeldAtLogEntry() { setPostedEntryObserver(nullptr); }
    HeldAtLogEntry(const HeldAtLogEntry&) = delete;
    HeldAtLogEntry& operator=(const HeldAtLogEntry&) = delete;

    /// A poster reached the entry.
    bool reached() const { return m_pState->bReached.load(); }
    /// The action ran to its end.
    bool acted() const { return m_pState->bActed.load(); }
    /// The poster was let go without its release.
    bool timedOut() const { return m_pState->bTimedOut.load(); }

private:
    static constexpr qint64 kReleaseBoundMs = 120000;

    struct State {
        QObject* pContext = nullptr;
        QString strPrefix;
        std::function<void()> act;
        std::function<bool()> released;
        std::atomic<bool> bReached {false};
        std::atomic<bool> bActed {false};
        std::atomic<bool> bTimedOut {false};
    };
    std::shared_ptr<State> m_pState;
};

} // namespace hxtest
