#pragma once
/// \brief Bounded waits for worker threads.
///
/// A window that closes or a run that is cancelled asks its worker to stop (the worker's
/// `requestStop()`, which its loops check) and then waits for it with a time limit. Reaching the
/// limit is logged as a warning that names the worker, so a worker that does not look at its stop
/// request shows up in the log instead of freezing the program without a trace.
///
/// `waitForWorker` waits once, up to the bound, and returns whether the thread ended. A worker that
/// holds everything it works on by itself can be let go: `waitOrRelease` leaves it to delete itself
/// once it ends. An owner that is about to free what the thread reads cannot go on while it runs:
/// `finishWorker` waits in rounds of the bound, logging every round that ends with the thread
/// still running, until it ended; `finishWorkerServingEvents` does the same while the GUI thread
/// goes on serving events other than the user's input (a progress display, queued results).

#include "hxtoolkit_export.h"

#include <QString>

#include <functional>

class QThread;

namespace hxtoolkit {

/// How long a closing window or a cancelled run waits for a worker it asked to stop.
constexpr unsigned long kWorkerStopBoundMs = 5000;

/// Waits at most \a boundMs for \a thread to end; true when it ended (or never ran). Reaching the
/// bound logs "<what>: the worker did not end within <n> ms of its stop request".
HXTOOLKIT_EXPORT bool waitForWorker(QThread& thread, const QString& what,
                                    unsigned long boundMs = kWorkerStopBoundMs);

/// Waits like waitForWorker. When the bound is reached, \a release runs (the worker lets go of what
/// its owner takes away), the log says that the worker is let go, and the thread object deletes
/// itself once the thread ends: the caller forgets it. True when the thread ended in time.
HXTOOLKIT_EXPORT bool waitOrRelease(QThread& thread, const QString& what, unsigned long boundMs = kWorkerStopBoundMs,
                                    const std::function<void()>& release = {});

/// Waits for \a thread to end in rounds of \a boundMs, each round that reaches its bound logged as
/// by waitForWorker; for owners that free what the thread reads right after.
HXTOOLKIT_EXPORT void finishWorker(QThread& thread, const QString& what,
                                   unsigned long boundMs = kWorkerStopBoundMs);

/// Waits like finishWorker, serving the calling thread's events other than user input meanwhile.
HXTOOLKIT_EXPORT void finishWorkerServingEvents(QThread& thread, const QString& what,
                                                unsigned long boundMs = kWorkerStopBoundMs);

/// Runs \a work on a thread of its own and returns once it has ended, as the program's long steps
/// run: the calling (GUI) thread waits for it in short rounds and calls \a betweenRounds after
/// each, which serves its events (and may ask for the Abort, which \a work looks for itself where
/// it can give way). What \a work did is ordered before what follows; what it threw is thrown
/// again here. \a work must not touch the GUI.
HXTOOLKIT_EXPORT void runOnWorker(const std::function<void()>& work, const std::function<void()>& betweenRounds);

} // namespace hxtoolkit
