/*
 * Orders and bounds point sets, drops matrix rows and renumbers index selections. The functions
 * are independent and share no state; results come back by return value or by overwriting the
 * caller's argument. Work is done on local copies, and an argument is replaced only once its new
 * content is complete or, for bounds, computed.
 */
#include "hxrecon3d/model/MathFunctionLibrary.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::list<long> MathFunctionLibrary::geometric_ordering(const std::vector<IA3D::mesh::_Point>& points, long count)
{
    std::list<long> result;
    if (points.empty())
        return result;
    // A negative count is raised to 1, and a count above the number of points is cut to it.
    const std::size_t wanted =
        count == 0 ? points.size() : std::min(points.size(), static_cast<std::size_t>(std::max(count, 1L)));
    std::vector<long> picked{0};
    std::vector<long> candidates(points.size() - 1);
    std::iota(candidates.begin(), candidates.end(), 1L);
    while (picked.size() < wanted && !candidates.empty()) {
        // Starting below zero lets a candidate at distance 0 win, so duplicates of picked points
        // are still taken, after the distinct ones.
        float best = -1.0f;
        std::size_t bestPos = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const IA3D::mesh::_Point& p = points[static_cast<std::size_t>(candidates[c])];
            float nearest = 1e10f;
            for (const long r : picked) {
                const IA3D::mesh::_Point& q = points[static_cast<std::size_t>(r)];
                const double dx = p.x - q.x;
                const double dy = p.y - q.y;
                const double dz = p.z - q.z;
                // Squared distance is enough, since only the order of distances matters.
                const float d = static_cast<float>(dz * dz + (dx * dx + dy * dy));
                nearest = std::min(nearest, d);
            }
            if (nearest > best) {
                best = nearest;
                bestPos = c;
            }
        }
        picked.push_back(candidates[bestPos]);
        candidates.erase(candidates.begin() + static_cast<long>(bestPos));
    }
    result.assign(picked.begin(), picked.end());
    return result;
}

void MathFunctionLibrary::getPointCloudsBounds(const std::vector<IA3D::mesh::_Point>& points,
                                               std::vector<std::pair<double, double>>& bounds)
{
    if (points.empty())
        return;
    std::pair<double, double> bx{points[0].x, points[0].x};
    std::pair<double, double> by{points[0].y, points[0].y};
    std::pair<double, double> bz{points[0].z, points[0].z};
    for (const IA3D::mesh::_Point& p : points) {
        bx = {std::min(bx.first, p.x), std::max(bx.second, p.x)};
        by = {std::min(by.first, p.y), std::max(by.second, p.y)};
        bz = {std::min(bz.first, p.z), std::max(bz.second, p.z)};
    }
    // Exactly three pairs are taken as earlier bounds and merged, so calls over several point sets
    // accumulate; any other size is discarded and replaced.
    if (bounds.size() == 3) {
        const std::pair<double, double> fresh[3] = {bx, by, bz};
        for (int a = 0; a < 3; ++a) {
            bounds[a].first = std::min(bounds[a].first, fresh[a].first);
            bounds[a].second = std::max(bounds[a].second, fresh[a].second);
        }
    } else {
        bounds = {bx, by, bz};
    }
}

// The returned indexes refer to the rows as they were before removal, so a caller can pick the
// matching entries of data that runs parallel to the rows.
VTNT::Vector<long> MathFunctionLibrary::removeEmptyRow(VTNT::Matrix<float>& M)
{
    const int rows = M.num_rows();
    const int cols = M.num_cols();
    std::vector<long> kept;
    kept.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const float* row = M[i];
        bool marked = false;
        for (int j = 0; j < cols && !marked; ++j)
            marked = row[j] <= 0.0f; // a NaN compares false and does not mark its row
        if (!marked)
            kept.push_back(i);
    }
    // When no row is dropped, M is left as it is and the copy is saved.
    if (static_cast<int>(kept.size()) != rows) {
        VTNT::Matrix<float> reduced(static_cast<int>(kept.size()), cols);
        for (std::size_t r = 0; r < kept.size(); ++r)
            std::copy(M[static_cast<int>(kept[r])], M[static_cast<int>(kept[r])] + cols, reduced[static_cast<int>(r)]);
        M = reduced;
    }
    VTNT::Vector<long> out(static_cast<int>(kept.size()));
    for (std::size_t r = 0; r < kept.size(); ++r)
        out[static_cast<int>(r)] = kept[r];
    return out;
}

// For idx = {40, 10, 30} and sel = {2, 0}, the sorted values are {10, 30, 40}, the selected ones
// {40, 10}, and idx becomes {1, 0}. The result has the length of sel, not of the old idx.
bool MathFunctionLibrary::removeInvalidIndex(VTNT::Vector<long>& idx, VTNT::Vector<long>& sel)
{
    if (sel.dim() == 0 || idx.dim() == 0)
        return false;
    long largest = sel[0];
    for (int k = 0; k < sel.dim(); ++k) {
        // The checks all run before idx is written, and they keep the later reads of sorted within
        // range.
        if (sel[k] < 0)
            return false;
        largest = std::max(largest, sel[k]);
    }
    if (largest >= idx.dim())
        return false;
    std::vector<long> sorted(idx.data(), idx.data() + idx.dim());
    std::sort(sorted.begin(), sorted.end());
    const int n = sel.dim();
    std::vector<long> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        v[static_cast<std::size_t>(k)] = sorted[static_cast<std::size_t>(sel[k])];
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Stability gives equal values distinct ranks in selection order: selected values {7, 7, 3}
    // get ranks {1, 2, 0}.
    std::stable_sort(order.begin(), order.end(),
                     [&v](int a, int b) { return v[static_cast<std::size_t>(a)] < v[static_cast<std::size_t>(b)]; });
    VTNT::Vector<long> ranks(n);
    // Inverts the permutation: order maps a rank to a selection position, ranks maps the position
    // back to its rank.
    for (int r = 0; r < n; ++r)
        ranks[order[static_cast<std::size_t>(r)]] = r;
    idx = ranks;
    return true;
}
