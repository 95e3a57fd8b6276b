#pragma once
/// \brief Run-time settings of the image library's kernels: the worker threads that large images
/// are split over, and the choice of the processor's wide vector units.
///
/// The library keeps one set of worker threads for the whole program (one thread per processor the
/// program may use); the project's other numerical code runs its parallel loops on
/// the same threads through runBands, so that two thread runtimes never compete for the cores. A
/// loop started inside a band of another (a kernel called from a parallel correction) runs on the
/// thread that called it, which keeps the number of busy threads at the number of processors.
///
/// Neither setting changes a result: a kernel cuts its work into bands by the amount of work only,
/// and the wide-vector kernels compute the same operations in the same order as the plain ones.
/// The setters exist for tests (results compared across thread counts and vector units) and for
/// benchmarks (one thread against all).

#include "hximage_export.h"

#include <cstddef>
#include <functional>

namespace ILRuntime {

/// Threads a parallel loop runs on at most: the processors this program may use (at most
/// MaxThreads), or the limit set with setThreadLimit.
HXIMAGE_EXPORT int threadCount();

/// The processors this program may use (at least 1): the processors of its affinity mask, not
/// those of the machine, asked again at each call. Every thread pool of the program takes its
/// size from this count.
HXIMAGE_EXPORT int processorCount();

/// Upper bound of threadCount.
constexpr int MaxThreads = 16;

/// Limits parallel loops to \a threads threads (1 runs every loop on the calling thread); 0 or a
/// negative value restores the default, processorCount().
HXIMAGE_EXPORT void setThreadLimit(int threads);

/// Calls \a fn(b) once for every band b in [0, bands) and returns when all have finished. Bands
/// are taken by the calling thread and by the worker threads in turn, so the call finishes even
/// when every worker is busy; the calling thread always runs band 0 (a band function that asks
/// something of the calling thread alone is asked in every call). A call made inside a band of another call runs its bands one after
/// the other on the calling thread. \a fn must not throw; a result must not depend on which
/// thread runs a band.
HXIMAGE_EXPORT void runBands(std::size_t bands, const std::function<void(std::size_t)>& fn);

/// Whether the calling thread is running a band of a parallel loop.
HXIMAGE_EXPORT bool insideBand();

/// Whether the 256-bit vector kernels are in use: the processor runs AVX2 and they are allowed.
HXIMAGE_EXPORT bool wideVectors();

/// Allows (the default) or forbids the 256-bit vector kernels; without AVX2 they are never used.
HXIMAGE_EXPORT void setWideVectorsAllowed(bool allowed);

} // namespace ILRuntime
