#pragma once
/// \brief What the program's BLAS library is, for the activity log at start.

#include "hxcore_export.h"

#include <QString>

namespace hxcore {

/// "BLAS: OpenBLAS, <variant> threading, <n> thread per call" (the variant as OpenBLAS names it:
/// sequential, pthreads or OpenMP), or "BLAS: not OpenBLAS". The numeric routines expect the
/// pthreads or sequential variant; with OpenMP the text says so.
HXCORE_EXPORT QString blasDescription();

} // namespace hxcore
