#pragma once
/// \brief Work that must not run while a step works: run now when no step works, else once the
/// last step has ended.
///
/// A step serves the program's events while it works, and what arrives meanwhile (another window
/// made active, a timer, a queued signal, a worker's event) runs in the middle of it. Most of that
/// may run there; a box may not: a modal box that the step itself did not ask stops the step until
/// the user answers it, and the user did not ask for it either. Such a box, and the work that
/// leads to it (a test frame timed beside the step's own work), is handed to runAfterSteps, which
/// runs it at once when no step works and otherwise keeps it until the last step has ended, then
/// runs it once from the event loop. A step's own boxes are asked as before.
///
/// GUI thread only.

#include "hxtoolkit_export.h"

#include <QString>

#include <functional>

class QObject;

namespace hxtoolkit {

/// Whether a step works now: code runs from a turn of event serving (eventTurnDepth() above 0: a
/// step still on the stack serves that turn), or a step holds closing (CHXUtilityFns::canClose()
/// false: a step that uses a window, a load, a box of the program's box wrappers) or the user's
/// input (CHXProcess's disabled or held input). Between two turns of a step the turn depth is 0,
/// but then nothing runs that the step did not call itself. The steps that wait in an event loop of
/// their own (a browse scan, a surface plot, an atlas import, an unmixing run) hold closing or the
/// input for as long as they wait.
HXTOOLKIT_EXPORT bool stepWorks();

/// Runs \a action now when no step works; otherwise keeps it under \a key and runs it once the
/// last step has ended, from the event loop. Once per key: a later call with the same key before
/// the action ran replaces the action (the latest state is the one that counts) and keeps its
/// place among the waiting ones. An action that waits is dropped when \a context (when given) is
/// destroyed. The waiting actions run in the order of their first call, each only while no step
/// works: one that starts a step (or holds closing) makes the rest wait for its end.
HXTOOLKIT_EXPORT void runAfterSteps(const QObject* context, const QString& key, std::function<void()> action);

/// Drops the action waiting under \a key, when one waits (the work was done another way).
HXTOOLKIT_EXPORT void dropAfterSteps(const QString& key);

/// Whether an action waits under \a key.
HXTOOLKIT_EXPORT bool waitsAfterSteps(const QString& key);

/// Tells the waiting actions that a step may have ended: a hold on closing or on the input was let
/// go, or the last turn of event serving on the stack ended. Cheap when nothing waits.
HXTOOLKIT_EXPORT void stepMayHaveEnded();

} // namespace hxtoolkit
