#pragma once
/// \brief Two-dimensional integer matrices and the run-based labelling of their regions (`IA2D`).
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
#include <cstddef>
#include <utility>
#include <vector>

namespace IA2D {

template <typename T>
class matrix {
public:
    matrix() = default;
    matrix(int nWidth, int nHeight, T value = T())
        : m_values(static_cast<std::size_t>(nWidth > 0 && nHeight > 0 ? nWidth * static_cast<std::size_t>(nHeight) : 0), value)
        , m_nWidth(nWidth > 0 && nHeight > 0 ? nWidth : 0)
        , m_nHeight(nWidth > 0 && nHeight > 0 ? nHeight : 0)
    {
    }

    int width() const { return m_nWidth; }   ///< columns
    int height() const { return m_nHeight; } ///< rows
    T& operator()(int nRow, int nColumn) { return m_values[static_cast<std::size_t>(nRow) * m_nWidth + nColumn]; }
    const T& operator()(int nRow, int nColumn) const
    {
        return m_values[static_cast<std::size_t>(nRow) * m_nWidth + nColumn];
    }
    T* data() { return m_values.data(); }
    const T* data() const { return m_values.data(); }
    std::vector<T>& values() { return m_values; }
    const std::vector<T>& values() const { return m_values; }
    void fill(T value) { std::fill(m_values.begin(), m_values.end(), value); }

private:
    std::vector<T> m_values;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

/// Boundaries of the runs of one row: for each run (first column, label) and (last column,
/// label), in increasing column order.
using RunBoundaries = std::vector<std::pair<int, int>>;

/// The label of a run covering columns \a nFirst to \a nLast against the previous row's runs: a
/// previous run with a boundary in [first, last], or one that holds the whole range, touches it.
/// Touching runs join under the smallest of their labels' roots and the next free label; with
/// none the run takes the next free label, which then grows. The table maps each label to the
/// label it was merged into; it grows as labels are handed out.
HXCORE_EXPORT int find_label(int nFirst, int nLast, RunBoundaries& vecPrevious, int& nNext, std::vector<int>& vecTable);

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
