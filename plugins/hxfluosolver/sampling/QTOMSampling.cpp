/*
 * Reduces a pool of (vertex, density) pairs to the vertices sampled on one image. Random choices
 * draw from the engine inside the sampler and advance it, so repeating a result takes the same
 * seed and the same sequence of calls.
 */
#include "QTOMSampling.h"

#include "hxrecon3d/model/MathFunctionLibrary.h"

#include <algorithm>
#include <cmath>

std::vector<double> QTOMSampler::rand(int n)
{
    std::uniform_real_distribution<double> oUniform(0.0, 1.0);
    std::vector<double> out(size_t(std::max(0, n)));
    for (double& v : out)
        v = oUniform(m_oEngine);
    return out;
}

std::vector<int> QTOMSampler::weightedSampling(const std::vector<double>& weights, int n)
{
    // Efraimidis–Spirakis keys: u^(1/w), the n largest win; equal to drawing one after another
    // without replacement with probabilities proportional to the weights.
    std::uniform_real_distribution<double> oUniform(0.0, 1.0);
    std::vector<std::pair<double, int>> keys;
    keys.reserve(weights.size());
    for (size_t i = 0; i < weights.size(); ++i) {
        const double u = oUniform(m_oEngine);
        // The logarithm of u^(1/w) sorts like the key itself without underflowing: u = 0.5 gives
        // -0.69 for weight 1 and -1.39 for weight 0.5. The lower bound on u avoids log(0).
        const double key = weights[i] > 0.0 ? std::log(std::max(u, 1e-300)) / weights[i] : -1e300 + u;
        keys.emplace_back(key, int(i));
    }
    // Asking for more than there are positions returns them all.
    const int m = std::min<int>(n, int(keys.size()));
    std::partial_sort(keys.begin(), keys.begin() + m, keys.end(),
                      [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; });
    std::vector<int> out;
    for (int k = 0; k < m; ++k)
        out.push_back(keys[size_t(k)].second);
    return out;
}

std::vector<int> qtomSelectSamples(std::vector<std::pair<int, float>> pool, int n, int nMethod,
                                   const std::vector<IA3D::mesh::_Point>& positions, QTOMSampler& oSampler)
{
    auto strongestFirst = [](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.second > b.second; };
    std::vector<int> sel;
    if (n <= 0 || pool.empty())
        return sel;
    if (nMethod == 2) {
        // Only a pool of more than 2n entries is thinned. With 50 entries a draw of 0.37 picks
        // index 18; the draws are independent, so an entry can come up twice.
        if (2 * size_t(n) < pool.size()) {
            std::vector<std::pair<int, float>> drawn;
            for (double r : oSampler.rand(2 * n))
                drawn.push_back(pool[std::min(pool.size() - 1, size_t(r * double(pool.size())))]);
            pool = drawn;
        }
        std::stable_sort(pool.begin(), pool.end(), strongestFirst);
        std::vector<IA3D::mesh::_Point> pts;
        // A vertex without a position still adds a default point, which keeps pts parallel to pool
        // so that the returned indices fit both.
        for (const auto& e : pool)
            pts.push_back(size_t(e.first) < positions.size() ? positions[size_t(e.first)] : IA3D::mesh::_Point());
        for (long k : MathFunctionLibrary::geometric_ordering(pts, n))
            if (k >= 0 && size_t(k) < pool.size())
                sel.push_back(pool[size_t(k)].first);
        return sel;
    }
    std::stable_sort(pool.begin(), pool.end(), strongestFirst);
    if (nMethod == 3) {
        // Ten entries and n = 3 give step 3 and ranks 0, 3 and 6; inserting at the front stores
        // them as 6, 3, 0. No random number is used.
        const size_t step = pool.size() / size_t(n);
        for (int l = 0; l < n; ++l)
            sel.insert(sel.begin(), pool[size_t(l) * step].first);
        return sel;
    }
    std::vector<double> weights(pool.size(), 1.0);
    if (nMethod == 1) {
        const double top = pool.front().second;
        // Dividing by the strongest density leaves the proportions, and so the probabilities,
        // unchanged.
        for (size_t k = 0; k < pool.size(); ++k)
            weights[k] = top > 0.0 ? double(pool[k].second) / top : 1.0;
    }
    // An unweighted request for the whole pool needs no draw and returns it strongest first,
    // leaving the engine untouched. This branch relies on n not exceeding the pool size.
    if (nMethod == 1 || int(pool.size()) > n) {
        for (int k : oSampler.weightedSampling(weights, n))
            sel.push_back(pool[size_t(k)].first);
    } else {
        for (int k = 0; k < n; ++k)
            sel.push_back(pool[size_t(k)].first);
    }
    return sel;
}
