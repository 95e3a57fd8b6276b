#pragma once
/// \brief The end of a worker thread whose owner goes: asked to stop, waited for with a time limit,
/// never terminated.

#include <QString>

#include <functional>

class QThread;

namespace browsethread {

/// How long a closing browser waits for one of its threads.
constexpr unsigned long kTeardownMsecs = 10000;

/// Waits up to \a nMsecs for \a pThread, already asked to stop. True when it has ended: the caller
/// deletes the object as usual. Otherwise \a fnRelease runs (the object lets go of what its owner
/// takes away), \a strMessage is logged and the object deletes itself once the thread ends; the
/// caller forgets it.
bool waitOrRelease(QThread* pThread, unsigned long nMsecs, const QString& strMessage,
                   const std::function<void()>& fnRelease = {});

} // namespace browsethread
