#pragma once
/// \brief Loops of the mesh toolkit over independent items (triangles, points, pairs) cut into
/// ranges for the image library's worker threads. Each item is computed as in a plain loop, so a
/// result does not depend on how the items were shared.

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cstddef>
#include <vector>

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

/// Sorts \a v by \a less: on several threads its ranges apart, then merged in rounds of
/// neighbouring ranges. Elements that are equivalent under \a less may end in another order
/// than std::sort would leave them: for callers to whom equivalent elements are alike.
template <class T, class Less>
void sort_in_ranges(std::vector<T>& v, Less less, std::size_t grain)
{
    const std::size_t n = v.size();
    const std::size_t threads = static_cast<std::size_t>(std::max(1, ILRuntime::threadCount()));
    std::size_t ranges = 1;
    while (ranges < 16 && 2 * ranges <= threads && n / (2 * ranges) >= std::max<std::size_t>(grain, 1))
        ranges *= 2;
    if (ranges < 2) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    auto start = [&](std::size_t r) { return static_cast<std::ptrdiff_t>(n / ranges * r + std::min(r, n % ranges)); };
    ILRuntime::runBands(ranges, [&](std::size_t r) { std::sort(v.begin() + start(r), v.begin() + start(r + 1), less); });
    std::vector<T> other(n);
    std::vector<T>* from = &v;
    std::vector<T>* to = &other;
    for (std::size_t width = 1; width < ranges; width *= 2) {
        ILRuntime::runBands(ranges / (2 * width), [&](std::size_t m) {
            const std::size_t r = 2 * width * m;
            std::merge(from->begin() + start(r), from->begin() + start(r + width), from->begin() + start(r + width),
                       from->begin() + start(r + 2 * width), to->begin() + start(r), less);
        });
        std::swap(from, to);
    }
    if (from != &v)
        v.swap(other);
}

} // namespace detail
} // namespace IA3D
