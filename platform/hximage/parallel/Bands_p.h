#pragma once
/// \brief Work on large images split into a fixed set of bands that run on the library's worker
/// threads (see ILRuntime).
///
/// A kernel over a large image is cut into bands (runs of rows or blocks of pixels). How many
/// bands there are depends only on the kind and the amount of work, never on the number of
/// threads, and every kernel combines the bands' partial results in band order afterwards: the
/// results are the same on every machine and in every run. Small images run as one band on the
/// calling thread, without touching the workers.

#include "hximage/ILRuntime.h"

#include <cstddef>
#include <functional>

namespace hximage_impl {

/// What a kernel does per pixel; it decides from how much work the kernel is split.
enum class BandKind {
    /// One light operation per pixel (element-wise arithmetic, type conversion): the pass runs at
    /// the speed of memory, and threads only pay once the pass is long against their wake-up.
    Streaming,
    /// Several operations or a table look-up per pixel (histograms, resampling, reductions).
    Compute
};

/// Work (in pixels) from which a kernel of each kind is split; below it one band runs on the
/// calling thread.
constexpr std::size_t StreamingMinWork = std::size_t(1) << 20;
constexpr std::size_t ComputeMinWork = std::size_t(1) << 20;
/// Work from which a streaming kernel wakes sleeping workers. Below it only workers still awake
/// from the previous loop join (a chain of passes runs on all of them); after a pause the pass runs
/// on the calling thread alone. Measured with the benchmarks: at 1024 x 1024 an element-wise pass
/// of 16-bit pixels takes a few tens of microseconds on one thread, while workers that are awake
/// make it three times faster; on a virtual machine, waking the sleeping workers cost the waker 0.2
/// to 0.9 ms and the workers joined 250 to 400 microseconds later, so that a 2048 x 2048
/// conversion after a pause took 1.3 to 2 ms on woken workers against 0.6 to 0.9 ms on the calling
/// thread alone.
constexpr std::size_t StreamingWakeWork = std::size_t(1) << 24;
/// Work per band once a kernel is split.
constexpr std::size_t BandWork = std::size_t(1) << 17;
/// At most this many bands.
constexpr std::size_t MaxBands = 64;

/// Number of bands for \a work pixels of work of \a kind: 1 below the kind's minimum, else one per
/// BandWork pixels (at most MaxBands). Depends on nothing else.
inline std::size_t bandCount(std::size_t work, BandKind kind)
{
    if (work < (kind == BandKind::Streaming ? StreamingMinWork : ComputeMinWork))
        return 1;
    const std::size_t bands = work / BandWork;
    return bands < MaxBands ? bands : MaxBands;
}

/// The first unit of band \a band when \a units units (rows, blocks) are split into \a bands
/// bands as evenly as possible; band b covers [bandStart(b), bandStart(b + 1)).
inline std::size_t bandStart(std::size_t band, std::size_t bands, std::size_t units)
{
    return units / bands * band + (band < units % bands ? band : units % bands);
}

/// ILRuntime::runBands; with \a wakeSleeping false only workers that are awake join.
void runBandsOnWorkers(std::size_t bands, const std::function<void(std::size_t)>& fn, bool wakeSleeping);

/// Calls \a fn(b) for every band b in [0, bands) on the worker threads (see ILRuntime::runBands);
/// one band runs on the calling thread directly. \a work pixels of \a kind decide whether
/// sleeping workers are woken (see StreamingWakeWork).
template <typename F>
inline void runBands(std::size_t bands, F&& fn, std::size_t work = 0, BandKind kind = BandKind::Compute)
{
    if (bands == 1) {
        fn(std::size_t(0));
        return;
    }
    runBandsOnWorkers(bands, std::function<void(std::size_t)>(std::ref(fn)),
                      kind != BandKind::Streaming || work >= StreamingWakeWork);
}

} // namespace hximage_impl
