#pragma once
/// \brief Holds the program's closes back for the life of the object.
///
/// A step that serves events while it uses a window, a dataset or a sequence holds closing back:
/// the application refuses to quit, the Window menu's Close and Close All are refused, and a data
/// window refuses every close that would free it or what it shows, whoever asks for it (the window
/// system, Close All, a reload, its sequence). Released on every way out of the step.

#include "hxtoolkit/app/CHXUtilityFns.h"

namespace hxtoolkit {

class CloseBlock {
public:
    CloseBlock() { CHXUtilityFns::setCanClose(false); }
    ~CloseBlock() { CHXUtilityFns::setCanClose(true); }
    CloseBlock(const CloseBlock&) = delete;
    CloseBlock& operator=(const CloseBlock&) = delete;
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
    }
    ~CommandHoldsReleased() { CHXUtilityFns::retakeCommandCloseHolds(m_lstReleased); }
    CommandHoldsReleased(const CommandHoldsReleased&) = delete;
    CommandHoldsReleased& operator=(const CommandHoldsReleased&) = delete;

private:
    QVector<int> m_lstReleased;
};

} // namespace hxtoolkit
