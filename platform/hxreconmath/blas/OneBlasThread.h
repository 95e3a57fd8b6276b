#pragma once
/// \brief Runs the BLAS calls made while it lives on one OpenBLAS thread.
///
/// A threaded BLAS keeps its workers spinning for a while after a call; for small solves and for
/// products bound by memory they compete for the cores with the program's own worker threads
/// instead of helping. OpenBLAS's thread count belongs to the whole process, so every guard of the
/// process shares one lowering: the first guard in saves the count and the last one out restores
/// it, whichever threads they live on. Without OpenBLAS it does nothing.

#include "hxreconmath_export.h"

namespace hxreconmath {

class HXRECONMATH_EXPORT OneBlasThread
{
public:
    OneBlasThread();
    ~OneBlasThread();
    OneBlasThread(const OneBlasThread&) = delete;
    OneBlasThread& operator=(const OneBlasThread&) = delete;
};

} // namespace hxreconmath
