#pragma once
/// \brief Centred moving mean over a window, with shorter means at both ends.

#include <algorithm>
#include <vector>

namespace VTNT {

/// The copy of \a v smoothed by a centred mean: an even window is kept, an odd one raised by
/// one (5 becomes 6), and the mean covers the window less one element (five for 5 or 6). The
/// first and last elements are the means of the first or last one, two, … elements. Integer
/// element types divide with truncation. Windows of 1 or 2, or not shorter than the vector, give
/// the copy unchanged.
template <typename T>
std::vector<T> smooth(const std::vector<T>& v, int nWindow)
{
    std::vector<T> out(v);
    const long n = long(v.size());
    const long w = nWindow + nWindow % 2;
    const long b = w - 1, c = b / 2;
    if (b == 1 || b >= n || b <= 0)
        return out;
    T sum = T();
    for (long i = 1; i <= std::max(1L, c); ++i) {
        sum += v[size_t(i - 1)];
        out[size_t(i - 1)] = sum / T(i);
    }
    for (long i = c; i < n - c; ++i) {
        T s = T();
        for (long k = i - c; k <= i + c; ++k)
            s += v[size_t(k)];
        out[size_t(i)] = s / T(b);
    }
    sum = T();
    for (long t = 1; t <= std::max(1L, c); ++t) {
        sum += v[size_t(n - t)];
        out[size_t(n - t)] = sum / T(t);
    }
    return out;
}

} // namespace VTNT
