#pragma once
/// \brief Two-dimensional matrices, their products and inverse, and the run-based labelling of
/// integer regions (`IA2D`).
///
/// `IA2D::matrix` holds a row-major matrix (element (row r, column c) at r x width + c). The
/// labelling cuts every row into runs of non-zero elements and gives each run the label of the
/// runs of the previous row it touches, merging labels where runs join; the narrow rule joins runs
/// that share a column (four-connected regions), the wide rule also runs that touch diagonally
/// (eight-connected regions). Labels come out numbered 1 to k, one per region; background stays 0.
/// The equivalence table grows as needed, so any number of runs is labelled.
///
/// Hole closing fills the background regions that do not reach the matrix border: the contour
/// masks of the ROI measurement and the photo masks use it.

#include "hxcore_export.h"

#include <algorithm>
#include <stdexcept>
#include <cstddef>
#include <utility>
#include <vector>

namespace IA2D {

/// Dense row-major matrix: element (row r, column c) is data[r x width + c]. With T = double it
/// carries the small transformation matrices and linear systems of the mesh toolkit, with int and
/// unsigned char the label images, masks and rasters. `at` does not check its indices.
template <typename T>
class matrix {
public:
    typedef T _Type;

    matrix() = default;
    matrix(std::size_t nWidth, std::size_t nHeight, T value = T())
        : data(nWidth * nHeight, value), width(nWidth), height(nHeight)
    {
    }
    matrix(const matrix&) = default;
    matrix& operator=(const matrix& other)
    {
        if (this != &other) {
            data = other.data;
            width = other.width;
            height = other.height;
        }
        return *this;
    }
    matrix(matrix&&) noexcept = default;
    matrix& operator=(matrix&&) noexcept = default;

    /// New sizes with every element 0. The sizes are stored first: a zero size throws with the
    /// elements left as they were.
    void resize(std::size_t nWidth, std::size_t nHeight)
    {
        width = nWidth;
        height = nHeight;
        if (nWidth == 0 || nHeight == 0)
            throw std::runtime_error("Use clear() instead of resize() to set the matrix's width and height to zero.");
        data.assign(nWidth * nHeight, T());
    }
    void clear()
    {
        data.clear();
        width = 0;
        height = 0;
    }
    void clear_buffer() { std::fill(data.begin(), data.end(), T()); }
    void set(T value) { std::fill(data.begin(), data.end(), value); }
    T& at(std::size_t r, std::size_t c) { return data[r * width + c]; }
    const T& at(std::size_t r, std::size_t c) const { return data[r * width + c]; }
    std::size_t get_width() const { return width; }   ///< columns
    std::size_t get_height() const { return height; } ///< rows
    /// Every element 0, then (i, i) = 1 for i below the smaller size.
    void identity()
    {
        clear_buffer();
        const std::size_t n = std::min(width, height);
        for (std::size_t i = 0; i < n; ++i)
            at(i, i) = T(1);
    }

    std::vector<T> data;
    std::size_t width = 0;  ///< columns
    std::size_t height = 0; ///< rows
};

/// b becomes the transpose of a (a.height columns, a.width rows).
template <class M>
void transpose(const M& a, M& b)
{
    b.resize(a.height, a.width);
    for (std::size_t i = 0; i < a.height; ++i)
        for (std::size_t j = 0; j < a.width; ++j)
            b.at(j, i) = a.at(i, j);
}

/// c = a x b; false with c untouched when a's width differs from b's height. c must be another
/// object than a and b.
template <class M>
bool product(const M& a, const M& b, M& c)
{
    if (a.width != b.height)
        return false;
    c.resize(b.width, a.height);
    for (std::size_t i = 0; i < a.height; ++i)
        for (std::size_t j = 0; j < b.width; ++j) {
            typename M::_Type sum = typename M::_Type();
            for (std::size_t k = 0; k < a.width; ++k)
                sum += a.at(i, k) * b.at(k, j);
            c.at(i, j) = sum;
        }
    return true;
}

/// Inverts the square matrix in place by Gauss-Jordan elimination with full pivoting; false when
/// a pivot is exactly 0 (the contents then have no meaning).
HXCORE_EXPORT bool nr_gauss_jordan(matrix<double>& a);

/// Boundaries of the runs of one row: for each run (first column, label) and (last column,
/// label), in increasing column order.
using RunBoundaries = std::vector<std::pair<int, int>>;

/// The label of a run covering columns \a nFirst to \a nLast against the previous row's runs: a
/// previous run with a boundary in [first, last], or one that holds the whole range, touches it.
/// Touching runs join under the smallest of their labels' roots and the next free label; with
/// none the run takes the next free label, which then grows. The table maps each label to the
/// label it was merged into; it grows as labels are handed out.
HXCORE_EXPORT int find_label(int nFirst, int nLast, RunBoundaries& vecPrevious, int& nNext, std::vector<int>& vecTable);

/// The final numbers of labels 1 to \a nNext - 1 of \a vecTable (as find_label left it): each
/// label takes the number of its root, the roots counted 1 to k in the order they appear.
/// \a vecNumber gets \a nNext entries (entry 0 stays 0); k is returned.
HXCORE_EXPORT int number_roots(std::vector<int>& vecTable, int nNext, std::vector<int>& vecNumber);

/// Labels the non-zero elements of \a oInput into \a oLabels (same size, zero-filled by the
/// caller): regions numbered 1 to k in the order they are first met, background left as it is.
/// \a bNarrow selects four-connected regions, otherwise eight-connected ones. The number of
/// regions is returned.
HXCORE_EXPORT int label(const matrix<int>& oInput, matrix<int>& oLabels, bool bNarrow);

/// Sets to 1 every zero element that no four-connected path of zero elements joins to the border
/// of a copy of the matrix padded with two rows and columns of zeros: the outline of a closed
/// region and everything it encloses become foreground; non-zero elements stay as they are.
HXCORE_EXPORT void binary_close_holes_with_Zero_Padding(matrix<int>& oMatrix);

/// Work buffers of the hole closing and the area mapping. A caller that runs them repeatedly on
/// large matrices keeps one and hands it in, so nothing is allocated again.
struct workspace {
    std::vector<int> stack;  ///< elements still to visit
    std::vector<int> parent; ///< label forest
    std::vector<long> area;  ///< elements of each label
};

/// Sets to 1 every zero element whose four-connected region of zero elements touches neither the
/// first nor the last row nor the first nor the last column.
HXCORE_EXPORT void binary_close_holes(matrix<int>& oMatrix);
HXCORE_EXPORT void binary_close_holes(matrix<int>& oMatrix, workspace& oWork);

/// Replaces every non-zero element by the number of elements of its four-connected region of
/// non-zero elements (what `label` with the narrow rule and `map_label_to_area` give), in place;
/// zero elements stay 0. Afterwards \a oWork.area lists the area of every region (entries of 0
/// in between are unused labels).
HXCORE_EXPORT void map_area_in_place(matrix<int>& oMatrix, workspace& oWork);

/// Sets every element of \a oArea to the number of elements of \a oLabels that carry the same
/// label; label 0 (and any negative value) maps to 0. \a oArea takes the size of \a oLabels.
HXCORE_EXPORT void map_label_to_area(const matrix<int>& oLabels, matrix<int>& oArea);

/// Resizes \a vecCounts to the largest label + 1 entries (none for an empty matrix), clears them
/// and counts every label value; negative values are not counted.
HXCORE_EXPORT void histogram(const matrix<int>& oLabels, std::vector<int>& vecCounts);

} // namespace IA2D
