#pragma once
/// \brief Grey-level erosion of an integer matrix by a structuring element (`IA2D::erosion`).
///
/// With half-sizes hr = element rows / 2 and hc = element columns / 2, every element (r, c) with
/// hr <= r < rows - hr and hc <= c < columns - hc takes the minimum of the image over the window
/// of (2 hr + 1) x (2 hc + 1) centred on it, taken only where the element, reflected through its
/// centre, is non-zero. The minimum starts at INT_MAX, so an element without a non-zero entry
/// gives INT_MAX. The border margin of the output is not written. On a binary image with an
/// element of ones the result is 1 exactly where the whole window lies in the region.

#include "hxcore/roi/IA2D.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace IA2D {

/// The eroded value at (row, column), which must lie hr and hc inside the border.
inline int erosion_check(const matrix<int>& image, const matrix<int>& element, std::size_t row, std::size_t column)
{
    const long hr = static_cast<long>(element.get_height() / 2), hc = static_cast<long>(element.get_width() / 2);
    int nMin = INT_MAX;
    for (long dr = -hr; dr <= hr; ++dr)
        for (long dc = -hc; dc <= hc; ++dc) {
            // The element reflected through its centre: offset (dr, dc) reads element (hr - dr, hc - dc);
            // an element of even size does not reach the window's last row or column.
            const std::size_t er = static_cast<std::size_t>(hr - dr), ec = static_cast<std::size_t>(hc - dc);
            if (er >= element.get_height() || ec >= element.get_width() || element.at(er, ec) == 0)
                continue;
            nMin = std::min(nMin, image.at(static_cast<std::size_t>(static_cast<long>(row) + dr),
                                           static_cast<std::size_t>(static_cast<long>(column) + dc)));
        }
    return nMin;
}

/// Erodes \a image by \a element into \a output, which has the image's size; only the elements
/// away from the border margin are written.
inline void erosion(const matrix<int>& image, const matrix<int>& element, matrix<int>& output)
{
    const std::size_t hr = element.get_height() / 2, hc = element.get_width() / 2;
    const std::size_t rows = image.get_height(), columns = image.get_width();
    if (rows <= 2 * hr || columns <= 2 * hc || output.get_height() != rows || output.get_width() != columns)
        return;
    const bool bOnes = element.get_height() % 2 == 1 && element.get_width() % 2 == 1 &&
                       std::none_of(element.data.begin(), element.data.end(), [](int v) { return v == 0; });
    if (!bOnes) {
        for (std::size_t r = hr; r < rows - hr; ++r)
            for (std::size_t c = hc; c < columns - hc; ++c)
                output.at(r, c) = erosion_check(image, element, r, c);
        return;
    }
    // A full box is separable: the minimum along each row's window, then along the columns.
    matrix<int> across(columns, rows, INT_MAX);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = hc; c < columns - hc; ++c) {
            int nMin = INT_MAX;
            for (std::size_t k = c - hc; k <= c + hc; ++k)
                nMin = std::min(nMin, image.at(r, k));
            across.at(r, c) = nMin;
        }
    for (std::size_t r = hr; r < rows - hr; ++r)
        for (std::size_t c = hc; c < columns - hc; ++c) {
            int nMin = INT_MAX;
            for (std::size_t k = r - hr; k <= r + hr; ++k)
                nMin = std::min(nMin, across.at(k, c));
            output.at(r, c) = nMin;
        }
}

} // namespace IA2D
