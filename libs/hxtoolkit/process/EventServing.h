#pragma once
/// \brief The one place where a step that is still working serves the program's events.
///
/// A long step on the GUI thread (a load, a save, an export, a volume run, a poll for the Abort, a
/// wait for a worker) keeps the program alive by serving its pending events now and then. Whatever
/// the user or the window system does then (a close, a wheel notch, a drop, another window made
/// active) runs in the middle of the step, so every such turn goes through
/// hxtoolkit::processEvents: the turns are one list in the code, and a test can act at each of
/// them through the turn hook, as a user acting at that moment would.

#include "hxtoolkit_export.h"

#include <functional>

namespace hxtoolkit {

/// Which events a turn serves.
enum class ServedEvents {
    /// Every event; what user input reaches is left to the application's input filter, which lets
    /// only the Abort through while a step holds the input.
    All,
    /// Every event, with the user's input held for the turn: the application's input filter drops
    /// it (keys, clicks, the wheel, drags and drops), as it does while a step holds the input, and
    /// nothing of it is kept for after the step. Closing is held back for the turn too, so that the
    /// window manager's close of a window the step still uses is refused, not carried out under it.
    ExceptUserInput
};

/// Serves the calling thread's pending events once, for at most \a maxTimeMs when it is not
/// negative, on behalf of a step that is still on the stack.
HXTOOLKIT_EXPORT void processEvents(ServedEvents events = ServedEvents::All, int maxTimeMs = -1);

/// Called at the start of every turn of processEvents on the GUI thread, before the events are
/// served; not again for the turns the hook itself serves. For tests: they act there as a user
/// would while the step works. An empty function removes the hook.
using EventTurnHook = std::function<void()>;
HXTOOLKIT_EXPORT void setEventTurnHook(EventTurnHook hook);

/// For the turn hook: whether the turn it runs for serves the user's input (false for a turn of
/// ServedEvents::ExceptUserInput, which holds it: input given then is dropped).
HXTOOLKIT_EXPORT bool turnServesUserInput();

/// The turns of processEvents now on the GUI thread's stack: code that runs at depth n was called
/// from a turn of a step that is still working when n is greater than the depth at which that
/// step began.
HXTOOLKIT_EXPORT int eventTurnDepth();

} // namespace hxtoolkit
