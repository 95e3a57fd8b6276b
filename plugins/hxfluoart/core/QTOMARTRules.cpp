#include "QTOMARTRules.h"

#include "hxrecon3d/model/MathFunctionLibrary.h"

#include <algorithm>
#include <cmath>
#include <set>

VTNT::Vector<long> qtomArtAccessOrder(const std::vector<int>& counts, const std::vector<IA3D::mesh::_Point>& centres)
{
    long total = 0;
    std::vector<long> offsets;
    int largest = 0;
    for (int n : counts) {
        offsets.push_back(total);
        total += n;
        largest = std::max(largest, n);
    }
    VTNT::Vector<long> order(int(total), 0L);
    std::vector<long> images;
    for (long k : MathFunctionLibrary::geometric_ordering(centres, 0))
        images.push_back(k);
    if (images.empty())
        for (size_t i = 0; i < counts.size(); ++i)
            images.push_back(long(i));
    int at = 0;
    for (int j = 0; j < largest; ++j) {
        for (long i : images) {
            if (i < 0 || size_t(i) >= counts.size() || counts[size_t(i)] <= j)
                break;
            if (at < order.dim())
                order[at++] = offsets[size_t(i)] + j;
        }
    }
    return order;
}

VTNT::Vector<long> qtomArtRestrictOrder(const VTNT::Vector<long>& order, const VTNT::Vector<long>& kept)
{
    std::vector<long> rank;
    std::vector<char> used(size_t(kept.dim()), 0);
    for (int i = 0; i < order.dim(); ++i) {
        const long* pAt = std::lower_bound(kept.data(), kept.data() + kept.dim(), order[i]);
        if (pAt == kept.data() + kept.dim() || *pAt != order[i])
            continue;
        const long r = long(pAt - kept.data());
        if (used[size_t(r)])
            continue;
        used[size_t(r)] = 1;
        rank.push_back(r);
    }
    for (int r = 0; r < kept.dim(); ++r)
        if (!used[size_t(r)])
            rank.push_back(r);
    VTNT::Vector<long> out(int(rank.size()), 0L);
    for (size_t i = 0; i < rank.size(); ++i)
        out[int(i)] = rank[i];
    return out;
}

namespace {

float dot(const float* a, const VTNT::Vector<float>& x, int K)
{
    float s = 0.0f;
    for (int k = 0; k < K; ++k)
        s += a[k] * x[k];
    return s;
}

float norm2(const VTNT::Vector<float>& x)
{
    double s = 0.0;
    for (int k = 0; k < x.dim(); ++k)
        s += double(x[k] * x[k]);
    return float(std::sqrt(s));
}

} // namespace

VTNT::Vector<float> qtomArtSweeps(VTNT::Matrix<float>& G, const VTNT::Vector<float>& b, const VTNT::Vector<float>& t,
                                  const VTNT::Vector<long>& order, const QTOMArtParameters& p,
                                  const std::function<void(int, float, float, float, const VTNT::Vector<float>&)>& onSweep,
                                  const std::atomic<bool>* pStop, bool& bStopped)
{
    bStopped = false;
    const int M = G.num_rows(), K = G.num_cols();
    if (M == 0 || K == 0 || order.dim() == 0 || b.dim() < M || t.dim() < M)
        return VTNT::Vector<float>();
    std::vector<float> r(size_t(M), 0.0f);
    for (int j = 0; j < M; ++j) {
        double s = 0.0;
        for (int k = 0; k < K; ++k)
            s += double(G[j][k] * G[j][k]);
        const float n = float(std::sqrt(s));
        r[size_t(j)] = n * n;
    }
    const int j0 = int(order[0]);
    VTNT::Vector<float> x(K, 0.0f);
    if (j0 >= 0 && j0 < M && r[size_t(j0)] > 0.0f)
        for (int k = 0; k < K; ++k)
            x[k] = G[j0][k] * b[j0] / r[size_t(j0)];
    const float theta = p.equalityThreshold / 100.0f;
    std::vector<float> w(size_t(K), 0.0f);
    for (int l = 0; l < p.totalIterations; ++l) {
        if (pStop && pStop->load()) {
            bStopped = true;
            return x;
        }
        const bool bPlain = l < p.plainIterations;
        float chi2 = 0.0f, normSum = 0.0f;
        for (int i = 0; i < order.dim(); ++i) {
            const int j = int(order[i]);
            if (j < 0 || j >= M)
                continue;
            const float* a = G[j];
            const float pred = dot(a, x, K);
            if (bPlain) {
                const bool bTake = r[size_t(j)] > 0.0f && (!p.useInequality || t[j] >= theta);
                if (bTake) {
                    const float f = (b[j] - pred) / r[size_t(j)];
                    for (int k = 0; k < K; ++k)
                        x[k] += f * a[k];
                }
            } else {
                bool bTake = true;
                float scale = 1.0f;
                if (p.useInequality && !(t[j] > theta)) {
                    bTake = pred < 0.0f || pred > b[j];
                    scale = 0.5f;
                }
                if (bTake) {
                    for (int k = 0; k < K; ++k)
                        w[size_t(k)] = x[k] * a[k];
                    float d = 0.0f;
                    for (int k = 0; k < K; ++k)
                        d += a[k] * w[size_t(k)];
                    d *= scale;
                    if (d != 0.0f && !std::isnan(d)) {
                        const float f = (b[j] - pred) / d;
                        for (int k = 0; k < K; ++k)
                            x[k] += f * w[size_t(k)];
                    }
                }
            }
            for (int k = 0; k < K; ++k)
                if (x[k] < 0.0f)
                    x[k] = std::fabs(x[k]);
            normSum += norm2(x);
            chi2 += (b[j] - pred) * (b[j] - pred) / b[j] / b[j];
        }
        double res = 0.0;
        for (int j = 0; j < M; ++j) {
            const double e = double(dot(G[j], x, K)) - double(b[j]);
            res += e * e;
        }
        chi2 /= float(M);
        if (onSweep)
            onSweep(l, chi2, float(std::sqrt(res)), normSum / float(M), x);
    }
    return x;
}

void qtomArtFloor(VTNT::Vector<float>& x)
{
    if (x.dim() == 0)
        return;
    float m = x[0];
    for (int k = 0; k < x.dim(); ++k)
        m = std::max(m, x[k]);
    if (m == 0.0f)
        return;
    const double level = double(m) * 1e-10;
    for (int k = 0; k < x.dim(); ++k)
        if (double(x[k]) < level)
            x[k] = float(level);
}
