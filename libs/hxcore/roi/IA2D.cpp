/*
 * Labels the connected regions of integer matrices, fills their holes, measures their areas and
 * inverts square matrices. Labelling takes two passes: elements first get provisional labels,
 * whose joins are kept in a table where a larger label points to a smaller one, and then each
 * provisional label is replaced through its root. `label` drives `find_label` run by run and
 * finishes with `number_roots`, while `map_area_in_place` does the same element by element on a
 * forest of its own. Background is 0, so labels start at 1. The inversion shares nothing with the
 * rest but the matrix type.
 */
#include "hxcore/roi/IA2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace IA2D {

namespace {

// A root is an entry that maps to itself, so the walk ends there and the table must hold no cycle.
// With 3 pointing to 2 and 2 to 1, a call for 3 returns 1 and leaves both 3 and 2 pointing
// straight at 1.
int rootOf(std::vector<int>& table, int n)
{
    int r = n;
    while (table[static_cast<size_t>(r)] != r)
        r = table[static_cast<size_t>(r)];
    // Path compression keeps later look-ups short.
    while (table[static_cast<size_t>(n)] != r) {
        const int next = table[static_cast<size_t>(n)];
        table[static_cast<size_t>(n)] = r;
        n = next;
    }
    return r;
}

int newLabel(int& nNext, std::vector<int>& table)
{
    const int n = nNext++;
    if (table.size() <= static_cast<size_t>(n)) {
        const size_t old = table.size();
        table.resize(static_cast<size_t>(n) + 1 + old / 2);
        // `resize` fills with 0, which would make each new label a child of the background. The
        // fresh slots become their own roots instead.
        for (size_t i = old; i < table.size(); ++i)
            table[i] = static_cast<int>(i);
    }
    return n;
}

// Only the columns are compared, so the probes in `find_label` can carry a dummy label of 0.
bool columnLess(const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; }

} // namespace

int find_label(int nFirst, int nLast, RunBoundaries& vecPrevious, int& nNext, std::vector<int>& vecTable)
{
    if (vecTable.empty())
        vecTable.push_back(0);
    if (vecPrevious.empty())
        return newLabel(nNext, vecTable);
    // Boundaries with a column in [first, last].
    const auto it1 = std::lower_bound(vecPrevious.begin(), vecPrevious.end(), std::make_pair(nFirst, 0), columnLess);
    const auto it2 = std::upper_bound(vecPrevious.begin(), vecPrevious.end(), std::make_pair(nLast, 0), columnLess);
    // Each run stores two boundaries, even when it is one column wide, so an odd index means that
    // a start was passed but not its end. For a previous run 2 to 9 and a range 4 to 6, both
    // iterators sit at index 1, the entry for column 9, whose label applies.
    if (it1 == it2) {
        // No boundary in the range: inside a previous run when an odd number of boundaries lie
        // before it.
        if ((it1 - vecPrevious.begin()) % 2 == 1 && it1 != vecPrevious.end())
            return rootOf(vecTable, it1->second);
        return newLabel(nNext, vecTable);
    }
    int nCandidate = nNext;
    for (auto it = it1; it != it2; ++it)
        nCandidate = std::min(nCandidate, rootOf(vecTable, it->second));
    // The smallest root is known only after the first loop, hence the second one. Links go from a
    // larger root to a smaller one, so no cycle can form and a region's root is its lowest label.
    for (auto it = it1; it != it2; ++it) {
        const int r = rootOf(vecTable, it->second);
        if (r > nCandidate)
            vecTable[static_cast<size_t>(r)] = nCandidate;
    }
    if (nCandidate == nNext)
        return newLabel(nNext, vecTable);
    return nCandidate;
}

int number_roots(std::vector<int>& vecTable, int nNext, std::vector<int>& vecNumber)
{
    vecNumber.assign(static_cast<size_t>(nNext), 0);
    int k = 0;
    // With labels 1 to 3 and 2 merged into 1, the roots are 1, 1 and 3, the numbers become 1, 1
    // and 2, and k is 2. The gaps left by merged labels disappear this way.
    for (int i = 1; i < nNext; ++i) {
        const int root = rootOf(vecTable, i);
        if (vecNumber[static_cast<size_t>(root)] == 0)
            vecNumber[static_cast<size_t>(root)] = ++k;
        vecNumber[static_cast<size_t>(i)] = vecNumber[static_cast<size_t>(root)];
    }
    return k;
}

int label(const matrix<int>& oInput, matrix<int>& oLabels, bool bNarrow)
{
    const int W = static_cast<int>(oInput.get_width()), H = static_cast<int>(oInput.get_height());
    if (oLabels.get_width() != oInput.get_width() || oLabels.get_height() != oInput.get_height())
        oLabels = matrix<int>(oInput.get_width(), oInput.get_height(), 0);
    std::vector<int> table(1024);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<int>(i);
    int nNext = 1;
    RunBoundaries previous, current;
    previous.reserve(static_cast<size_t>(2 * W));
    current.reserve(static_cast<size_t>(2 * W));
    for (int r = 0; r < H; ++r) {
        current.clear();
        int c = 0;
        while (c < W) {
            if (oInput.at(r, c) == 0) {
                ++c;
                continue;
            }
            const int s = c;
            while (c < W && oInput.at(r, c) != 0)
                ++c;
            const int e = c - 1;
            // The wide rule stretches the range by one column on both sides, which makes a run
            // touching only at a corner count as a neighbour. An end of W is harmless, as it is
            // only compared with stored columns.
            const int n = bNarrow ? find_label(s, e, previous, nNext, table)
                                  : find_label(std::max(0, s - 1), e + 1, previous, nNext, table);
            for (int x = s; x <= e; ++x)
                oLabels.at(r, x) = n;
            current.emplace_back(s, n);
            current.emplace_back(e, n);
        }
        previous.swap(current);
    }
    std::vector<int> number;
    const int k = number_roots(table, nNext, number);
    // Background elements are skipped: they may hold values of the caller that are no index into
    // `number`.
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x)
            if (oInput.at(r, x) != 0)
                oLabels.at(r, x) = number[static_cast<size_t>(oLabels.at(r, x))];
    return k;
}

void binary_close_holes_with_Zero_Padding(matrix<int>& m)
{
    const int W = static_cast<int>(m.get_width()), H = static_cast<int>(m.get_height());
    if (W == 0 || H == 0)
        return;
    // The padding counts as background here, so it forms one region around the matrix, and every
    // zero element on the matrix edge joins it.
    matrix<int> inverse(static_cast<size_t>(W + 4), static_cast<size_t>(H + 4), 1);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            inverse.at(r + 2, c + 2) = m.at(r, c) == 0 ? 1 : 0;
    matrix<int> labels(static_cast<size_t>(W + 4), static_cast<size_t>(H + 4), 0);
    std::vector<char> border(static_cast<size_t>(label(inverse, labels, true)) + 1, 0);
    for (int r = 0; r < H + 4; ++r) {
        border[static_cast<size_t>(labels.at(r, 0))] = 1;
        border[static_cast<size_t>(labels.at(r, W + 3))] = 1;
    }
    for (int c = 1; c <= W + 2; ++c) {
        border[static_cast<size_t>(labels.at(0, c))] = 1;
        border[static_cast<size_t>(labels.at(H + 3, c))] = 1;
    }
    // For a 3 x 3 ring of ones around a zero, the padding gets label 1 and the centre label 2.
    // Label 2 is not found on the border, so the centre is set to 1.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (m.at(r, c) == 0 && !border[static_cast<size_t>(labels.at(r + 2, c + 2))])
                m.at(r, c) = 1;
}

void binary_close_holes(matrix<int>& m)
{
    workspace w;
    binary_close_holes(m, w);
}

void binary_close_holes(matrix<int>& m, workspace& w)
{
    const long W = static_cast<long>(m.get_width()), H = static_cast<long>(m.get_height());
    if (W == 0 || H == 0)
        return;
    // Zero elements joined to the border are marked, by a flood fill from the border; the zero
    // elements left unmarked are the holes.
    constexpr int kOutside = std::numeric_limits<int>::min();
    int* p = m.data.data();
    std::vector<int>& stack = w.stack;
    stack.clear();
    // An element is marked before it is pushed, so it enters the stack at most once. Positions are
    // stored as int, so the element count must fit one.
    auto visit = [&](long i) {
        if (p[i] == 0) {
            p[i] = kOutside;
            stack.push_back(static_cast<int>(i));
        }
    };
    for (long c = 0; c < W; ++c) {
        visit(c);
        visit((H - 1) * W + c);
    }
    for (long r = 0; r < H; ++r) {
        visit(r * W);
        visit(r * W + W - 1);
    }
    while (!stack.empty()) {
        const long i = stack.back();
        stack.pop_back();
        const long c = i % W;
        // The column tests keep the fill from stepping off the end of one row into the next, as
        // the two are adjacent in memory.
        if (c > 0)
            visit(i - 1);
        if (c + 1 < W)
            visit(i + 1);
        if (i >= W)
            visit(i - W);
        if (i + W < W * H)
            visit(i + W);
    }
    const long n = W * H;
    // Both cases are settled in one pass: restoring the marked elements to 0 first would make them
    // look like holes.
    for (long i = 0; i < n; ++i) {
        if (p[i] == 0)
            p[i] = 1;
        else if (p[i] == kOutside)
            p[i] = 0;
    }
}

void map_area_in_place(matrix<int>& m, workspace& w)
{
    const long W = static_cast<long>(m.get_width()), H = static_cast<long>(m.get_height());
    std::vector<int>& parent = w.parent;
    parent.assign(1, 0);
    int* p = m.data.data();
    // Foreground elements are first marked -1, then labelled row by row; a label joins the
    // labels of the element above and the element to the left.
    const long n = W * H;
    for (long i = 0; i < n; ++i)
        p[i] = p[i] != 0 ? -1 : 0;
    for (long r = 0; r < H; ++r) {
        int* row = p + r * W;
        const int* above = r > 0 ? row - W : nullptr;
        for (long c = 0; c < W; ++c) {
            if (row[c] == 0)
                continue;
            const int up = above ? above[c] : 0;
            const int left = c > 0 ? row[c - 1] : 0;
            if (up > 0 && left > 0) {
                // The roots are joined, not the labels themselves, so earlier merges are kept.
                // Equal roots just store the root in its own slot again.
                const int ru = rootOf(parent, up), rl = rootOf(parent, left);
                const int lo = std::min(ru, rl);
                parent[static_cast<size_t>(std::max(ru, rl))] = lo;
                row[c] = lo;
            } else if (up > 0 || left > 0) {
                row[c] = up > 0 ? up : left;
            } else {
                row[c] = static_cast<int>(parent.size());
                parent.push_back(row[c]);
            }
        }
    }
    const size_t nLabels = parent.size();
    // After this flattening a single look-up gives the root. In a U of five elements, label 2 of
    // the right arm ends up under 1, so area[1] is 5, area[2] stays 0 and all five elements become
    // 5.
    for (size_t k = 1; k < nLabels; ++k)
        parent[k] = rootOf(parent, static_cast<int>(k));
    std::vector<long>& area = w.area;
    area.assign(nLabels, 0);
    for (long i = 0; i < n; ++i) {
        if (p[i] > 0) {
            p[i] = parent[static_cast<size_t>(p[i])];
            ++area[static_cast<size_t>(p[i])];
        }
    }
    for (long i = 0; i < n; ++i)
        if (p[i] > 0)
            p[i] = static_cast<int>(area[static_cast<size_t>(p[i])]);
}

void histogram(const matrix<int>& oLabels, std::vector<int>& vecCounts)
{
    // Starting at -1 gives an empty result for a matrix that is empty or holds only negative
    // values. The labels 0, 2, 2, -1 give the counts 1, 0, 2.
    int nLargest = -1;
    for (int v : oLabels.data)
        nLargest = std::max(nLargest, v);
    vecCounts.assign(static_cast<std::size_t>(nLargest + 1), 0);
    for (int v : oLabels.data)
        if (v >= 0)
            ++vecCounts[static_cast<std::size_t>(v)];
}

void map_label_to_area(const matrix<int>& oLabels, matrix<int>& oArea)
{
    std::vector<int> vecCounts;
    histogram(oLabels, vecCounts);
    if (oArea.get_width() != oLabels.get_width() || oArea.get_height() != oLabels.get_height())
        oArea = matrix<int>(oLabels.get_width(), oLabels.get_height(), 0);
    const std::vector<int>& vecLabels = oLabels.data;
    std::vector<int>& vecArea = oArea.data;
    for (std::size_t i = 0; i < vecLabels.size(); ++i)
        vecArea[i] = vecLabels[i] > 0 ? vecCounts[static_cast<std::size_t>(vecLabels[i])] : 0;
}

bool nr_gauss_jordan(matrix<double>& a)
{
    const std::size_t n = a.width;
    if (n == 0)
        return true;
    std::vector<std::size_t> indxc(n), indxr(n);
    std::vector<int> ipiv(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        double big = 0.0;
        std::size_t irow = 0, icol = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (std::size_t k = 0; k < n; ++k) {
                // The pivot is the largest element among the rows and columns not yet used.
                // Because of >=, an all-zero remainder still yields a position, and the zero test
                // below then reports the singular matrix.
                if (ipiv[k] == 0 && std::fabs(a.at(j, k)) >= big) {
                    big = std::fabs(a.at(j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        if (irow != icol)
            for (std::size_t l = 0; l < n; ++l)
                std::swap(a.at(irow, l), a.at(icol, l));
        indxr[i] = irow;
        indxc[i] = icol;
        if (a.at(icol, icol) == 0.0)
            return false;
        const double pivinv = 1.0 / a.at(icol, icol);
        // The pivot is replaced by 1 before the row is scaled, so the inverse grows in the place
        // of the matrix: a 1 x 1 matrix holding 4 becomes 1 x 0.25.
        a.at(icol, icol) = 1.0;
        for (std::size_t l = 0; l < n; ++l)
            a.at(icol, l) *= pivinv;
        for (std::size_t ll = 0; ll < n; ++ll) {
            if (ll == icol)
                continue;
            const double dum = a.at(ll, icol);
            a.at(ll, icol) = 0.0;
            for (std::size_t l = 0; l < n; ++l)
                a.at(ll, l) -= a.at(icol, l) * dum;
        }
    }
    // Rows swapped during elimination show up as swapped columns in the inverse. They are swapped
    // back in reverse order, since later swaps were made on top of earlier ones.
    for (std::size_t l = n; l-- > 0;) {
        if (indxr[l] != indxc[l])
            for (std::size_t k = 0; k < n; ++k)
                std::swap(a.at(k, indxr[l]), a.at(k, indxc[l]));
    }
    return true;
}

} // namespace IA2D
