#pragma once
/// \brief OpenBLAS on the calling thread, and large products shared out in fixed tiles.
///
/// OpenBLAS keeps one thread count for the whole process, and the way it splits a product over
/// its threads changes the order of the sums: the bits of a result would depend on the count that
/// some other part of the program had set at that moment, and setting it while another thread
/// calls BLAS is itself a race inside OpenBLAS. This library therefore sets OpenBLAS's count to 1
/// once, when it is loaded (before the program starts any thread of its own), and nothing in the
/// program changes it afterwards: every BLAS and LAPACK call runs on the thread that makes it.
///
/// A product large enough to share out is cut into tiles whose bounds depend on its sizes alone,
/// one BLAS call each, and `runTiles` runs them on the caller's thread and a pool of helper
/// threads. Each entry of the result comes from the same call whichever thread runs it, so the
/// result is the same bit for bit at any thread count and any load of the machine.
///
/// The build expects OpenBLAS built for POSIX threads (Debian's libopenblas0-pthread) or
/// sequential; `blasThreading` names the variant in use, which the program logs at start.

#include "hxreconmath_export.h"

#include <functional>

namespace hxreconmath {

/// The threading variant of the BLAS library as OpenBLAS reports it: "sequential", "pthreads"
/// or "OpenMP"; "not OpenBLAS" with another implementation.
HXRECONMATH_EXPORT const char* blasThreading();

/// OpenBLAS's own thread count (1 once this library is loaded); 0 with another implementation.
HXRECONMATH_EXPORT int blasThreadCount();

/// The number of threads `runTiles` can use at most: the processors this process may use (at least
/// 1), asked at each call.
HXRECONMATH_EXPORT int tileThreads();

/// Runs task(0) … task(count − 1), each once, on the calling thread and up to threads − 1 helper
/// threads (threads ≤ 1 or count 1: on the calling thread alone), and returns when all have
/// ended. The tasks run in no fixed order and must not throw. While another call's tiles occupy
/// the helpers (a second solve, or a task calling runTiles), this call runs its tiles on its own
/// thread instead of waiting.
HXRECONMATH_EXPORT void runTiles(int count, int threads, const std::function<void(int)>& task);

} // namespace hxreconmath
