/*
 * Guard objects share one counter and one saved value behind a mutex, and the lock is held across
 * the OpenBLAS calls too, so two threads creating or ending guards cannot interleave a save with a
 * restore.
 */
#include "hxreconmath/blas/OneBlasThread.h"

#include <mutex>

extern "C" {
// OpenBLAS's thread count; null with another BLAS.
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace hxreconmath {

namespace {

struct Lowering
{
    std::mutex mutex;
    int nGuards = 0;
    int nSaved = 0;
};

Lowering& lowering()
{
    static Lowering oLowering;
    return oLowering;
}

bool haveOpenBlas()
{
    return openblas_get_num_threads && openblas_set_num_threads;
}

} // namespace

OneBlasThread::OneBlasThread()
{
    if (!haveOpenBlas())
        return;
    Lowering& oLowering = lowering();
    const std::lock_guard<std::mutex> lock(oLowering.mutex);
    // A second overlapping guard finds the counter at 1 and skips the save, which would otherwise
    // overwrite nSaved with the lowered count.
    if (oLowering.nGuards++ == 0) {
        oLowering.nSaved = openblas_get_num_threads();
        openblas_set_num_threads(1);
    }
}

OneBlasThread::~OneBlasThread()
{
    if (!haveOpenBlas())
        return;
    Lowering& oLowering = lowering();
    const std::lock_guard<std::mutex> lock(oLowering.mutex);
    if (--oLowering.nGuards == 0 && oLowering.nSaved > 0)
        openblas_set_num_threads(oLowering.nSaved);
}

} // namespace hxreconmath
