/*
 * Finds an approximate solution of G x = b by correcting x for one row at a time. The visiting
 * order is built over all sampled rows, then translated to the rows that were kept; the sweeps
 * take the translated order, and the floor is applied to their result. Nothing is remembered
 * between calls, and the helpers work on raw arrays of K elements. Within a sweep each row sees
 * the x left by the row before it, so the order influences the result.
 */
#include "QTOMARTRules.h"

#include "hxrecon3d/model/MathFunctionLibrary.h"

#include <algorithm>
#include <cmath>
#include <set>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
    // With counts {2, 1} and images visited as 0, 1 the passes give 0, 2 and then 1. Visited as 1,
    // 0 they give 2, 0, and the next pass ends at once because image 1 has no second row: the last
    // entry keeps its 0 and row 1 goes unnamed. qtomArtRestrictOrder drops such repeats and
    // appends unnamed rows.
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
        // The binary search relies on kept being in increasing order. With kept {0, 2} and order
        // {2, 0, 0}, 2 becomes rank 1, the first 0 becomes rank 0 and the second is skipped
        // through used, giving {1, 0}.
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

/// Treats subnormal single-precision values as 0 while it lives (x86), restoring the mode after.
class FlushSubnormals {
public:
#if defined(__SSE__)
    FlushSubnormals() : m_nSaved(_mm_getcsr()) { _mm_setcsr(m_nSaved | 0x8040u); }
    ~FlushSubnormals() { _mm_setcsr(m_nSaved); }

private:
    unsigned int m_nSaved;
#endif
};

/// a · x in single precision, over eight running sums.
float dot(const float* a, const float* x, int K)
{
    float s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 0;
    for (; k + 8 <= K; k += 8)
        for (int u = 0; u < 8; ++u)
            s[u] += a[k + u] * x[k + u];
    float t = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    for (; k < K; ++k)
        t += a[k] * x[k];
    return t;
}

/// a · x and a · (x ∘ a) in one pass.
void dotAndWeighted(const float* a, const float* x, int K, float& pred, float& d)
{
    float p[4] = {0, 0, 0, 0}, q[4] = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= K; k += 4)
        for (int u = 0; u < 4; ++u) {
            const float ax = a[k + u] * x[k + u];
            p[u] += ax;
            q[u] += a[k + u] * ax;
        }
    pred = (p[0] + p[1]) + (p[2] + p[3]);
    d = (q[0] + q[1]) + (q[2] + q[3]);
    for (; k < K; ++k) {
        const float ax = a[k] * x[k];
        pred += ax;
        d += a[k] * ax;
    }
}

/// ‖x‖₂: squares in single precision summed in double.
float norm2(const float* x, int K)
{
    double s[4] = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= K; k += 4)
        for (int u = 0; u < 4; ++u)
            s[u] += double(x[k + u] * x[k + u]);
    double t = (s[0] + s[1]) + (s[2] + s[3]);
    for (; k < K; ++k)
        t += double(x[k] * x[k]);
    return float(std::sqrt(t));
}

/// x ← |x + f·a|: the plain step with every negative element reflected as soon as it is formed.
void plainStepReflect(float* x, const float* a, float f, int K)
{
    for (int k = 0; k < K; ++k)
        x[k] = std::fabs(x[k] + f * a[k]);
}

/// x ← |x + f·(x ∘ a)| (weighted step) or |x + f·a| (plain), giving the new ‖x‖₂. One pass:
/// every negative element is reflected as soon as it is formed.
float stepReflectNorm(float* x, const float* a, float f, bool bWeighted, int K)
{
    double s[4] = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= K; k += 4)
        for (int u = 0; u < 4; ++u) {
            const float w = bWeighted ? x[k + u] * a[k + u] : a[k + u];
            const float v = std::fabs(x[k + u] + f * w);
            x[k + u] = v;
            s[u] += double(v * v);
        }
    double t = (s[0] + s[1]) + (s[2] + s[3]);
    for (; k < K; ++k) {
        const float w = bWeighted ? x[k] * a[k] : a[k];
        const float v = std::fabs(x[k] + f * w);
        x[k] = v;
        t += double(v * v);
    }
    return float(std::sqrt(t));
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
        const float n = norm2(G[j], K);
        r[size_t(j)] = n * n;
    }
    // The start scales row j0 so that it meets its own equation: row (3, 4) with b = 50 has r = 25
    // and gives x = (6, 8), and 18 + 32 = 50. A zero row leaves x at 0, from where weighted steps
    // cannot move it because d is 0 too.
    const int j0 = int(order[0]);
    VTNT::Vector<float> x(K, 0.0f);
    if (j0 >= 0 && j0 < M && r[size_t(j0)] > 0.0f)
        for (int k = 0; k < K; ++k)
            x[k] = G[j0][k] * b[j0] / r[size_t(j0)];
    const float theta = p.equalityThreshold / 100.0f;
    float* px = x.data();
    // The weighted steps shrink most elements geometrically; subnormal values would slow every
    // later pass many times over, so they count as 0 while the sweeps run.
    const FlushSubnormals oFlush;
    for (int l = 0; l < p.totalIterations; ++l) {
        if (pStop && pStop->load()) {
            bStopped = true;
            return x;
        }
        const bool bPlain = l < p.plainIterations;
        float chi2 = 0.0f, normSum = 0.0f;
        // The start solution may hold negative elements; after the first row none are left, and
        // a row without a step leaves x (and its norm) as it was.
        bool bReflected = false;
        float fNorm = 0.0f;
        for (int i = 0; i < order.dim(); ++i) {
            const int j = int(order[i]);
            if (j < 0 || j >= M)
                continue;
            const float* a = G[j];
            float pred = 0.0f, d = 0.0f;
            bool bTake = false;
            float f = 0.0f;
            if (bPlain) {
                pred = dot(a, px, K);
                // With useInequality the plain sweeps skip a row whose t is below theta
                // altogether, while the weighted ones still use it once its prediction leaves the
                // range 0 to b. A t equal to theta counts as an equality here but as an inequality
                // there.
                bTake = r[size_t(j)] > 0.0f && (!p.useInequality || t[j] >= theta);
                if (bTake)
                    f = (b[j] - pred) / r[size_t(j)];
            } else {
                // d is the change of a · x per unit of f. For a = (3, 4), x = (1, 1) and b = 50,
                // pred is 7, d is 25 and f is 1.72; x becomes (6.16, 7.88), which predicts 50. An
                // element at 0 stays 0 in a weighted step.
                dotAndWeighted(a, px, K, pred, d);
                bTake = true;
                if (p.useInequality && !(t[j] > theta)) {
                    bTake = pred < 0.0f || pred > b[j];
                    // Half of d doubles f, so the step ends as far on the other side of b as it
                    // began: a prediction of 70 against b = 50 goes to 30, before any reflection.
                    d *= 0.5f;
                }
                bTake = bTake && d != 0.0f && !std::isnan(d);
                if (bTake)
                    f = (b[j] - pred) / d;
            }
            if (bTake && bPlain && bReflected) {
                // Reflection keeps every square, so the new norm follows from the step:
                // ‖x + f·a‖² = ‖x‖² + 2f(a·x) + f²‖a‖².
                plainStepReflect(px, a, f, K);
                // This needs pred from before the step and an fNorm that belongs to the current x,
                // hence the bReflected condition. With x = (1, 1), a = (3, 4) and f = 1.72 the sum
                // is 2 + 24.08 + 73.96 = 100.04, equal to 6.16² + 7.88². Rounding may push it just
                // below 0, which the max catches before the root.
                const double n2 = double(fNorm) * double(fNorm) + 2.0 * double(f) * double(pred)
                                  + double(f) * double(f) * double(r[size_t(j)]);
                fNorm = float(std::sqrt(std::max(0.0, n2)));
            } else if (bTake) {
                fNorm = stepReflectNorm(px, a, f, !bPlain, K);
                bReflected = true;
            } else if (!bReflected) {
                for (int k = 0; k < K; ++k)
                    px[k] = std::fabs(px[k]);
                fNorm = norm2(px, K);
                bReflected = true;
            }
            normSum += fNorm;
            // chi2 takes the prediction from before the row's own step, so it mixes states of x
            // within the sweep; the residual below uses the finished x for all rows.
            chi2 += (b[j] - pred) * (b[j] - pred) / b[j] / b[j];
        }
        double res = 0.0;
        for (int j = 0; j < M; ++j) {
            const double e = double(dot(G[j], px, K)) - double(b[j]);
            res += e * e;
        }
        chi2 /= float(M);
        // The callback runs on this thread, with subnormal values still flushed.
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
    // For a largest element of 2 the level is 2e-10, so elements the sweeps left at 0 come out
    // slightly positive.
    const double level = double(m) * 1e-10;
    for (int k = 0; k < x.dim(); ++k)
        if (double(x[k]) < level)
            x[k] = float(level);
}
