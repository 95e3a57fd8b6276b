#pragma once
/// \brief Holds the program's closes back for the life of the object.
///
/// A step that serves events while it uses a window, a dataset or a sequence holds closing back:
/// the application refuses to quit, the Window menu's Close and Close All are refused, and a data
/// window refuses every close that would free it or what it shows, whoever asks for it (the window
/// system, Close All, a reload, its sequence). Released on every way out of the step.

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/app/WorkingSteps.h"
#include "hxtoolkit/process/EventServing.h"

namespace hxtoolkit {

class CloseBlock {
public:
    CloseBlock() { CHXUtilityFns::setCanClose(false); }
    /// Also names the step for as long as it holds closing: a reload it refuses says which step
    /// held it (hxtoolkit::workingStepName).
    explicit CloseBlock(const QString& strStep)
        : m_nStep(beginWorkingStep(strStep))
    {
        CHXUtilityFns::setCanClose(false);
    }
    ~CloseBlock()
    {
        CHXUtilityFns::setCanClose(true);
        endWorkingStep(m_nStep);
    }
    CloseBlock(const CloseBlock&) = delete;
    CloseBlock& operator=(const CloseBlock&) = delete;

private:
    quint64 m_nStep = 0;
};

/// Holds the program's end back for the life of the object, and nothing else: for a call that
/// waits in a loop of its own for work that uses no data window (the browser's wait for its scan
/// thread). The program does not end under the wait, while the data windows close and reload as
/// usual once the work has ended, also when a box asked meanwhile keeps the wait on the stack.
class QuitBlock {
public:
    QuitBlock() { CHXUtilityFns::setCanQuit(false); }
    ~QuitBlock() { CHXUtilityFns::setCanQuit(true); }
    QuitBlock(const QuitBlock&) = delete;
    QuitBlock& operator=(const QuitBlock&) = delete;
};

/// For its life, the holds of the commands that called here directly are let go (a command's hold,
/// CHXUtilityFns::setCommandCanClose, is that of a load, which closes the acquisition's open window
/// before it reads it again, or of the browser's Load, whose rows load one by one), around the
/// close a command makes of the window it replaces. A hold that a step took stays,
/// and so does the hold of a command from whose turn of event serving this was called: while a
/// step uses a window, the close is refused.
class CommandHoldsReleased {
public:
    CommandHoldsReleased()
        : m_lstReleased(CHXUtilityFns::releaseCommandCloseHolds())
    {
        commandNamesReleased(eventTurnDepth());
    }
    ~CommandHoldsReleased()
    {
        commandNamesBack();
        CHXUtilityFns::retakeCommandCloseHolds(m_lstReleased);
    }
    CommandHoldsReleased(const CommandHoldsReleased&) = delete;
    CommandHoldsReleased& operator=(const CommandHoldsReleased&) = delete;

private:
    QVector<int> m_lstReleased;
};

} // namespace hxtoolkit
