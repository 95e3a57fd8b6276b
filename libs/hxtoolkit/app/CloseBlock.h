#pragma once
/// \brief Holds the program's closes back for the life of the object.
///
/// A step that serves events while it uses a window, a dataset or a sequence holds closing back:
/// the application refuses to quit, the Window menu's Close and Close All are refused, and a data
/// window refuses the window system's close. Released on every way out of the step.

#include "hxtoolkit/app/CHXUtilityFns.h"

namespace hxtoolkit {

class CloseBlock {
public:
    CloseBlock() { CHXUtilityFns::setCanClose(false); }
    ~CloseBlock() { CHXUtilityFns::setCanClose(true); }
    CloseBlock(const CloseBlock&) = delete;
    CloseBlock& operator=(const CloseBlock&) = delete;
};

} // namespace hxtoolkit
