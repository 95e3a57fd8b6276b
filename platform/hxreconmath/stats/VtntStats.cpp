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

double squaredDistance(const double* row, const double* centre, Subscript n)
{
    double d = 0.0;
    for (Subscript j = 0; j < n; ++j) {
        const double e = row[j] - centre[j];
        d += e * e;
    }
    return d;
}

/// The nearest of K centres (n values each, one after the other in \a centres) to \a row: the K
/// distances are summed side by side, each in the order of squaredDistance, and the first centre
/// of the smallest distance is taken.
template <int K>
int nearestCentre(const double* row, const double* centres, Subscript n)
{
    double d[K] = {};
    for (Subscript j = 0; j < n; ++j) {
        const double x = row[j];
        for (int c = 0; c < K; ++c) {
            const double e = x - centres[c * n + j];
            d[c] += e * e;
        }
    }
    int best = 0;
    double dBest = std::numeric_limits<double>::max();
    for (int c = 0; c < K; ++c)
        if (d[c] < dBest) {
            dBest = d[c];
            best = c;
        }
    return best;
}

int nearestCentre(const double* row, const double* centres, int k, Subscript n)
{
    switch (k) {
    case 2: return nearestCentre<2>(row, centres, n);
    case 3: return nearestCentre<3>(row, centres, n);
    case 4: return nearestCentre<4>(row, centres, n);
    case 5: return nearestCentre<5>(row, centres, n);
    case 6: return nearestCentre<6>(row, centres, n);
    default: break;
    }
    int best = 0;
    double dBest = std::numeric_limits<double>::max();
    for (int c = 0; c < k; ++c) {
        const double d = squaredDistance(row, centres + static_cast<std::size_t>(c) * n, n);
        if (d < dBest) {
            dBest = d;
            best = c;
        }
    }
    return best;
}

} // namespace

Vector<int> kmeans(const Matrix<double>& data, int k, int nMaxIterations, int /*nDistance*/, int /*nOption*/,
                   const std::atomic<bool>* pStop)
{
    const Subscript m = data.num_rows();
    const Subscript n = data.num_cols();
    if (k < 1 || m < 1 || n < 1 || m < k)
        return Vector<int>();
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
            nearest[i] = std::min(nearest[i], squaredDistance(data[i], prev, n));
            total += nearest[i];
        }
        Subscript pick = 0;
        if (total > 0.0) {
            double target = std::uniform_real_distribution<double>(0.0, total)(oRandom);
            for (pick = 0; pick < m - 1; ++pick) {
                target -= nearest[pick];
                if (target < 0.0)
                    break;
            }
        } else {
            pick = static_cast<Subscript>(c) % m;
        }
        std::copy(data[pick], data[pick] + n, centres.begin() + static_cast<std::ptrdiff_t>(c) * n);
    }

    Vector<int> labels(m, -1);
    std::vector<double> sums(static_cast<std::size_t>(k) * n);
    std::vector<Subscript> counts(static_cast<std::size_t>(k));
    for (int pass = 0; pass < nPasses; ++pass) {
        bool bChanged = false;
        for (Subscript i = 0; i < m; ++i) {
            const int best = nearestCentre(data[i], centres.data(), k, n);
            if (labels[i] != best) {
                labels[i] = best;
                bChanged = true;
            }
        }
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
    if (!(saa > 0.0) || !(sbb > 0.0))
        return 0.0;
    return sab / std::sqrt(saa * sbb);
}

} // namespace VTNT
