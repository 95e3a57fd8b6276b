#pragma once
/// \brief Work on large images split into a fixed set of bands that run on the thread pool.
///
/// A kernel over a large image is cut into bands (runs of rows or blocks of pixels). How many
/// bands there are depends only on the amount of work, never on the number of threads, and every
/// kernel combines the bands' partial results in band order afterwards: the results are the same
/// on every machine and in every run. Small images run as one band on the calling thread.

#include <cstddef>
#include <functional>

namespace hximage_impl {

/// Work (in pixels) from which a kernel is split; below it one band runs on the calling thread.
constexpr std::size_t BandMinWork = std::size_t(1) << 20;
/// Work per band once a kernel is split.
constexpr std::size_t BandWork = std::size_t(1) << 17;
/// At most this many bands.
constexpr std::size_t MaxBands = 64;

/// Number of bands for \a work pixels of work: 1 below BandMinWork, else one per BandWork pixels
/// (at most MaxBands). Depends on nothing else.
inline std::size_t bandCount(std::size_t work)
{
    if (work < BandMinWork)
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

/// Calls \a fn(b) once for every band b in [0, bands) and returns when all have finished. The
/// calling thread takes bands itself, so the call finishes even when no pool thread is free.
/// \a fn must not throw.
void runBands(std::size_t bands, const std::function<void(std::size_t)>& fn);

} // namespace hximage_impl
