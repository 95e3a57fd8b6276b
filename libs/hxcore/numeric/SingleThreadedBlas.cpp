#include "hxcore/numeric/SingleThreadedBlas.h"

#include "hxreconmath/blas/OneBlasThread.h"

namespace hxcore {

// The numeric library keeps the one process-wide lowering that its solvers share too.
struct SingleThreadedBlas::Guard
{
    hxreconmath::OneBlasThread oOneThread;
};

SingleThreadedBlas::SingleThreadedBlas()
    : m_pGuard(std::make_unique<Guard>())
{
}

SingleThreadedBlas::~SingleThreadedBlas() = default;

} // namespace hxcore
