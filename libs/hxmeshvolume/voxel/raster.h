#pragma once
/// \brief Raster templates of `IA2D` for single-slice images: a line walk, a cubic Bezier curve, a
/// four-neighbour flood fill, a binary erosion with a structuring element and the centre of mass.
///
/// An image type offers `_Type`, `get_width()` (columns), `get_height()` (rows) and
/// `at(row, column)`: `IA2D::matrix` and `IA3D::array3D_slice` both do. Drawing never fails (cells
/// outside the image end a line and are skipped by a curve); the fill uses a queue, never
/// recursion.

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>
#include <stdexcept>
#include <utility>

namespace IA2D {

/// The cell walk of a line from (x0, y0) to (x1, y1) (x column, y row): calls visit(row, column)
/// for every cell, and, with \a extra, for the cell reached by each step of the minor coordinate
/// (so the walk is four-connected). Stops at the first cell outside [0, columns) x [0, rows).
template <class Visit>
void walk_line(int x0, int y0, int x1, int y1, long columns, long rows, bool extra, Visit&& visit)
{
    const long dx = static_cast<long>(x1) - x0, dy = static_cast<long>(y1) - y0;
    const long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const long ax = std::labs(dx), ay = std::labs(dy);
    long x = x0, y = y0;
    if (2 * ay < 2 * ax) {
        long e = 2 * ay - ax;
        while (x >= 0) {
            if (x >= columns || y < 0 || y >= rows)
                return;
            visit(y, x);
            if (x == x1)
                return;
            if (e >= 0) {
                y += sy;
                if (extra && y >= 0 && y < rows)
                    visit(y, x);
                e -= 2 * ax;
            }
            x += sx;
            e += 2 * ay;
        }
    } else {
        long e = 2 * ax - ay;
        while (x >= 0) {
            if (x >= columns || y < 0 || y >= rows)
                return;
            visit(y, x);
            if (y == y1)
                return;
            if (e >= 0) {
                x += sx;
                if (extra && x >= 0 && x < columns)
                    visit(y, x);
                e -= 2 * ay;
            }
            e += 2 * ax;
            y += sy;
        }
    }
}

template <class M>
void draw_line(M& image, int x0, int y0, int x1, int y1, typename M::_Type value, bool thick)
{
    walk_line(x0, y0, x1, y1, static_cast<long>(image.get_width()), static_cast<long>(image.get_height()), thick,
              [&](long r, long c) { image.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) = value; });
}

/// A cubic Bezier curve through \a steps samples (t from 0, never reaching 1) of (row, column)
/// control points.
template <class M>
void draw_bezier_4(M& image, int steps, typename M::_Type value, std::pair<int, int> p0, std::pair<int, int> p1,
                   std::pair<int, int> p2, std::pair<int, int> p3)
{
    if (steps <= 0)
        return;
    const long rows = static_cast<long>(image.get_height()), cols = static_cast<long>(image.get_width());
    double t = 0.0;
    const double dt = 1.0 / steps;
    for (int i = 0; i < steps; ++i, t += dt) {
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3.0 * t * u * u, b2 = 3.0 * t * t * u, b3 = t * t * t;
        const double br = b0 * p0.first + b1 * p1.first + b2 * p2.first + b3 * p3.first;
        const double bc = b0 * p0.second + b1 * p1.second + b2 * p2.second + b3 * p3.second;
        const double rr = br + 0.5, cc = bc + 0.5;
        if (!(rr > -1.0 && cc > -1.0) || rr >= static_cast<double>(rows) || cc >= static_cast<double>(cols))
            continue;
        const long r = static_cast<long>(rr), c = static_cast<long>(cc);
        if (r < 0 || c < 0 || r >= rows || c >= cols)
            continue;
        image.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) = value;
    }
}

/// Fills the zero cells four-connected to the seed with 2, in the order of a first-in first-out
/// queue from the seed: false as soon as a zero cell taken from the queue lies on the image border
/// (the cells taken before it keep their 2), true otherwise. A cell is queued once, when it is
/// first reached, and set when it is taken: the cells set, and the border cell that stops the
/// fill, are those of a queue that takes every neighbour and passes over the cells already set.
template <class M>
bool simple_flood_fill(M& image, std::size_t row, std::size_t column)
{
    const std::size_t rows = image.get_height(), cols = image.get_width();
    if (row >= rows || column >= cols)
        return false;
    if (image.at(row, column) != 0)
        return true;
    auto onBorder = [&](std::size_t r, std::size_t c) { return r == 0 || c == 0 || r == rows - 1 || c == cols - 1; };
    std::vector<unsigned char> queued(rows * cols, 0);
    std::vector<std::pair<std::size_t, std::size_t>> pending;
    pending.reserve(4 * (rows + cols));
    queued[row * cols + column] = 1;
    pending.emplace_back(row, column);
    for (std::size_t nNext = 0; nNext < pending.size(); ++nNext) {
        const std::size_t r = pending[nNext].first, c = pending[nNext].second;
        if (onBorder(r, c))
            return false;
        image.at(r, c) = 2;
        const std::pair<std::size_t, std::size_t> next[4] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& n : next) {
            unsigned char& bQueued = queued[n.first * cols + n.second];
            if (bQueued || image.at(n.first, n.second) != 0)
                continue;
            bQueued = 1;
            pending.push_back(n);
        }
    }
    return true;
}

/// 1 when every set cell of the element, mirrored through its centre, covers a set image cell in
/// the window of half sizes hw, hh centred on (row, column); else 0.
template <class M>
typename M::_Type binary_erosion_check(const M& image, const M& se, std::size_t row, std::size_t column, long hw, long hh)
{
    if (static_cast<long>(row) + hh >= static_cast<long>(image.get_height()) ||
        static_cast<long>(column) + hw >= static_cast<long>(image.get_width()))
        throw std::runtime_error("Size mismatch between the size of the structured element and the dimensions of the image.");
    if (std::labs(2 * hh) >= static_cast<long>(se.get_height()) || std::labs(2 * hw) >= static_cast<long>(se.get_width()))
        throw std::runtime_error("Size mismatch between structured element image and its presumed size.");
    if (hh < 0)
        return 1;
    for (long a = 0; a <= 2 * hh; ++a)
        for (long b = 0; b <= 2 * hw; ++b) {
            const std::size_t ir = static_cast<std::size_t>(static_cast<long>(row) - hh + a);
            const std::size_t ic = static_cast<std::size_t>(static_cast<long>(column) - hw + b);
            if (se.at(static_cast<std::size_t>(2 * hh - a), static_cast<std::size_t>(2 * hw - b)) != 0 && image.at(ir, ic) == 0)
                return 0;
        }
    return 1;
}

/// Erodes the band of rows the element fits in into \a out (which starts as a copy of the image);
/// false, out untouched, when the centre-of-mass row lies less than the element's height from the
/// top.
template <class M>
bool binary_half_row_erosion(const M& image, std::size_t row, const M& se, M& out)
{
    const long hh = static_cast<long>(se.get_height() / 2), hw = static_cast<long>(se.get_width() / 2);
    if (static_cast<long>(row) < 2 * hh)
        return false;
    const long rows = static_cast<long>(image.get_height()), cols = static_cast<long>(image.get_width());
    for (long r = hh; r < rows - hh; ++r)
        for (long c = hw; c < cols - hw; ++c)
            out.at(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) =
                binary_erosion_check(image, se, static_cast<std::size_t>(r), static_cast<std::size_t>(c), hw, hh);
    return true;
}

/// (row, column) of the centre of mass of the set cells, truncated; (0, 0) and count 0 when none.
template <class M>
std::pair<int, int> binary_get_center_mass(const M& image, int& count)
{
    count = 0;
    double rs = 0.0, cs = 0.0;
    const std::size_t rows = image.get_height(), cols = image.get_width();
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            if (image.at(r, c) != 0) {
                rs += static_cast<double>(r);
                cs += static_cast<double>(c);
                ++count;
            }
    const double n = count > 0 ? count : 1;
    return {static_cast<int>(rs / n), static_cast<int>(cs / n)};
}

} // namespace IA2D
