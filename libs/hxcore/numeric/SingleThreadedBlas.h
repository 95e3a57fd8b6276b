#pragma once
/// \brief Runs the calls made during its lifetime on one OpenBLAS thread.
///
/// A threaded BLAS keeps its workers spinning for a while after a call; for small solves and for
/// products bound by memory they compete for the cores with the program's own worker threads
/// instead of helping. The thread count belongs to the whole process: guards on several threads
/// share one lowering, and the count the first one found comes back when the last one goes.
/// Without OpenBLAS it does nothing.

#include "hxcore_export.h"

#include <memory>

namespace hxcore {

class HXCORE_EXPORT SingleThreadedBlas
{
public:
    SingleThreadedBlas();
    ~SingleThreadedBlas();
    SingleThreadedBlas(const SingleThreadedBlas&) = delete;
    SingleThreadedBlas& operator=(const SingleThreadedBlas&) = delete;

private:
    struct Guard;
    std::unique_ptr<Guard> m_pGuard;
};

} // namespace hxcore
