/*
 * Groups matrix rows around k centres and correlates two vectors. The centres lie in one flat
 * array, centre c starting at element c * n, and seeding, assignment and averaging all use that
 * layout. Each pass first finds the nearest centre of every row, then compares with the old
 * labels, and only then moves the centres to the means of their rows. Assignment has a blocked
 * path for 2 to 6 centres and a plain loop for other counts; both add the squares in column order
 * and keep the first smallest, so a tie goes to the lower index.
 */
#include "hxreconmath/stats/VtntStats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace VTNT {

namespace {

constexpr int kIterationCap = 10000;
constexpr unsigned kSeed = 20240601u;

// No square root is taken: comparing distances does not need it, and the seeding wants the square
// itself as its weight.
double squaredDistance(const double* row, const double* centre, Subscript n)
{
    double d = 0.0;
    for (Subscript j = 0; j < n; ++j) {
        const double e = row[j] - centre[j];
        d += e * e;
    }
    return d;
}

/// The nearest of K centres (n values each, one after the other in \a centres) to each of the R
/// rows \a rows, into \a best: the K distances of the R rows are summed side by side, each in the
/// order of squaredDistance, and the first centre of the smallest distance is taken.
template <int K, int R>
void nearestCentres(const double* const* rows, const double* centres, Subscript n, int* best)
{
    double d[R][K] = {};
    // Columns form the outer loop so that each centre value is read once and serves all R rows.
    for (Subscript j = 0; j < n; ++j)
        for (int c = 0; c < K; ++c) {
            const double y = centres[c * n + j];
            for (int r = 0; r < R; ++r) {
                const double e = rows[r][j] - y;
                d[r][c] += e * e;
            }
        }
    // The comparison is strict and starts from centre 0, so a row whose distances are NaN ends up
    // with label 0.
    for (int r = 0; r < R; ++r) {
        best[r] = 0;
        double dBest = std::numeric_limits<double>::max();
        for (int c = 0; c < K; ++c)
            if (d[r][c] < dBest) {
                dBest = d[r][c];
                best[r] = c;
            }
    }
}

/// The nearest centre of every row of \a data into \a nearest, four rows at a time for a few
/// centres.
template <int K>
void nearestCentres(const Matrix<double>& data, const double* centres, std::vector<int>& nearest)
{
    const Subscript m = data.num_rows(), n = data.num_cols();
    Subscript i = 0;
    // With 10 rows, two blocks take rows 0 to 7 and the loop after this one takes rows 8 and 9
    // singly.
    for (; i + 4 <= m; i += 4) {
        const double* rows[4] = {data[i], data[i + 1], data[i + 2], data[i + 3]};
        nearestCentres<K, 4>(rows, centres, n, nearest.data() + i);
    }
    for (; i < m; ++i) {
        const double* row = data[i];
        nearestCentres<K, 1>(&row, centres, n, nearest.data() + i);
    }
}

void nearestCentres(const Matrix<double>& data, const double* centres, int k, std::vector<int>& nearest)
{
    // The centre count is a template argument, so each supported k needs its own case; k = 1 and k
    // above 6 fall through to the loop below.
    switch (k) {
    case 2: return nearestCentres<2>(data, centres, nearest);
    case 3: return nearestCentres<3>(data, centres, nearest);
    case 4: return nearestCentres<4>(data, centres, nearest);
    case 5: return nearestCentres<5>(data, centres, nearest);
    case 6: return nearestCentres<6>(data, centres, nearest);
    default: break;
    }
    const Subscript n = data.num_cols();
    for (Subscript i = 0; i < data.num_rows(); ++i) {
        int best = 0;
        double dBest = std::numeric_limits<double>::max();
        for (int c = 0; c < k; ++c) {
            const double d = squaredDistance(data[i], centres + static_cast<std::size_t>(c) * n, n);
            if (d < dBest) {
                dBest = d;
                best = c;
            }
        }
        nearest[static_cast<std::size_t>(i)] = best;
    }
}

} // namespace

Vector<int> kmeans(const Matrix<double>& data, int k, int nMaxIterations, int /*nDistance*/, int /*nOption*/,
                   const std::atomic<bool>* pStop)
{
    const Subscript m = data.num_rows();
    const Subscript n = data.num_cols();
    // The row draw below needs at least one row, and m >= k lets the fallback of the seeding use
    // row c for centre c.
    if (k < 1 || m < 1 || n < 1 || m < k)
        return Vector<int>();
    // At least one pass runs even for a limit of 0 or less, so no label is left at -1.
    const int nPasses = std::clamp(nMaxIterations, 1, kIterationCap);

    // k-means++ start: the first centre a row drawn at random, each next one a row drawn with a
    // probability proportional to its squared distance from the nearest centre so far.
    std::mt19937_64 oRandom(kSeed);
    std::vector<double> centres(static_cast<std::size_t>(k) * n, 0.0);
    std::vector<double> nearest(static_cast<std::size_t>(m), std::numeric_limits<double>::max());
    Subscript first = static_cast<Subscript>(std::uniform_int_distribution<long long>(0, m - 1)(oRandom));
    std::copy(data[first], data[first] + n, centres.begin());
    for (int c = 1; c < k; ++c) {
        double total = 0.0;
        const double* prev = centres.data() + static_cast<std::size_t>(c - 1) * n;
        for (Subscript i = 0; i < m; ++i) {
            // The array keeps the running minimum over all centres so far, so only the newest
            // centre has to be measured in each round.
            nearest[i] = std::min(nearest[i], squaredDistance(data[i], prev, n));
            total += nearest[i];
        }
        Subscript pick = 0;
        if (total > 0.0) {
            double target = std::uniform_real_distribution<double>(0.0, total)(oRandom);
            // Walks the weights until the target is used up: with weights 0, 1, 9 and target 4 it
            // goes 4, 3, -6 and picks row 2. The walk ends at row m - 1 even if rounding leaves
            // the target at or above zero.
            for (pick = 0; pick < m - 1; ++pick) {
                target -= nearest[pick];
                if (target < 0.0)
                    break;
            }
        } else {
            // A total of zero means that every row coincides with a centre already chosen. The new
            // centre is then a duplicate, and as ties go to the lower index it attracts no rows.
            pick = static_cast<Subscript>(c) % m;
        }
        std::copy(data[pick], data[pick] + n, centres.begin() + static_cast<std::ptrdiff_t>(c) * n);
    }

    // No centre has index -1, so the first pass counts as a change and goes on to the averaging
    // unless the stop flag is set.
    Vector<int> labels(m, -1);
    std::vector<double> sums(static_cast<std::size_t>(k) * n);
    std::vector<Subscript> counts(static_cast<std::size_t>(k));
    std::vector<int> vNearest(static_cast<std::size_t>(m));
    for (int pass = 0; pass < nPasses; ++pass) {
        bool bChanged = false;
        nearestCentres(data, centres.data(), k, vNearest);
        for (Subscript i = 0; i < m; ++i) {
            const int best = vNearest[static_cast<std::size_t>(i)];
            if (labels[i] != best) {
                labels[i] = best;
                bChanged = true;
            }
        }
        // Tested after the labels are written, so even a flag set before the call yields a
        // complete labelling. Unchanged labels would give the same means again.
        if (!bChanged || (pStop && pStop->load()))
            break;
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        for (Subscript i = 0; i < m; ++i) {
            double* sum = sums.data() + static_cast<std::size_t>(labels[i]) * n;
            for (Subscript j = 0; j < n; ++j)
                sum[j] += data[i][j];
            ++counts[static_cast<std::size_t>(labels[i])];
        }
        for (int c = 0; c < k; ++c) {
            // Skipping an empty cluster avoids a division by zero.
            if (counts[static_cast<std::size_t>(c)] == 0)
                continue;
            for (Subscript j = 0; j < n; ++j)
                centres[static_cast<std::size_t>(c) * n + j] =
                    sums[static_cast<std::size_t>(c) * n + j] / static_cast<double>(counts[static_cast<std::size_t>(c)]);
        }
    }
    return labels;
}

double corrcoef(const Vector<double>& a, const Vector<double>& b)
{
    const Subscript n = a.dim();
    if (n == 0 || b.dim() != n)
        return 0.0;
    double ma = 0.0;
    double mb = 0.0;
    // The means need a pass of their own, because the deviations below are taken from the finished
    // means.
    for (Subscript i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0.0;
    double saa = 0.0;
    double sbb = 0.0;
    for (Subscript i = 0; i < n; ++i) {
        const double da = a[i] - ma;
        const double db = b[i] - mb;
        sab += da * db;
        saa += da * da;
        sbb += db * db;
    }
    // Written as negated comparisons so that a NaN spread also gives 0.
    if (!(saa > 0.0) || !(sbb > 0.0))
        return 0.0;
    // The sums are not divided by n because it cancels: for 1, 2, 3 and 2, 4, 6 they are 4, 2 and
    // 8, and 4 / sqrt(16) = 1.
    return sab / std::sqrt(saa * sbb);
}

} // namespace VTNT
