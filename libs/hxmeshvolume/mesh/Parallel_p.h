#pragma once
/// \brief Loops of the mesh toolkit over independent items (triangles, points, pairs) cut into
/// ranges for the image library's worker threads. Each item is computed as in a plain loop, so a
/// result does not depend on how the items were shared.

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cstddef>

namespace IA3D {
namespace detail {

/// Calls \a f(begin, end) on ranges covering [0, n), in parallel when n reaches twice \a grain.
template <class F>
void for_ranges(std::size_t n, std::size_t grain, F f)
{
    const std::size_t threads = static_cast<std::size_t>(std::max(1, ILRuntime::threadCount()));
    const std::size_t bands = std::min(3 * threads, n / std::max<std::size_t>(grain, 1));
    if (bands < 2) {
        f(std::size_t(0), n);
        return;
    }
    ILRuntime::runBands(bands, [&](std::size_t b) { f(n / bands * b + std::min(b, n % bands), n / bands * (b + 1) + std::min(b + 1, n % bands)); });
}

} // namespace detail
} // namespace IA3D
