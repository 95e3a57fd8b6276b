/*
 * Weighted sampling, uniform numbers and shuffling run on two engines, one for sampling and one
 * for shuffling, each stored with the mutex that is held while it is drawn from. Both start from
 * seed 1, so a process that never calls setSeed still repeats its results if the calls come in the
 * same order. weightedSampling chooses the engine and passes it by reference to one of two
 * samplers, which take no lock themselves: the caller must already hold it for a shared engine.
 */
#include "hxreconmath/sampling/Sampling.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <random>

namespace VTNT {

namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine{1u};
};

Generator& samplingGenerator()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static Generator generator;
    return generator;
}

Generator& shuffleGenerator()
{
    static Generator generator;
    return generator;
}

double uniform(std::mt19937_64& engine)
{
    return std::generate_canonical<double, 53>(engine);
}

std::vector<long> sampleWithout(const std::vector<double>& weights, int count, std::mt19937_64& engine)
{
    const long n = long(weights.size());
    const long k = std::min<long>(count, n);
    // Key u^(1/w) compared through its logarithm log(u)/w, which keeps small weights apart.
    std::vector<std::pair<double, long>> keys;
    keys.reserve(size_t(n));
    std::vector<long> zero;
    for (long i = 0; i < n; ++i) {
        const double w = weights[size_t(i)];
        // Drawn before the weight is tested, so each call uses one number per position and a
        // weight that becomes 0 does not shift the numbers of the others.
        const double u = uniform(engine);
        if (w > 0.0 && std::isfinite(w)) {
            // With u = 0.5, weight 1 gives -0.69 and weight 4 gives -0.17, so the heavier position
            // ranks higher; u = 0 would need log(0) and gets the lowest key instead.
            const double v = u > 0.0 ? std::log(u) / w : -HUGE_VAL;
            keys.emplace_back(v, i);
        } else {
            zero.push_back(i);
        }
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<long> result;
    result.reserve(size_t(std::max<long>(k, 0)));
    for (const auto& key : keys) {
        if (long(result.size()) >= k)
            break;
        result.push_back(key.second);
    }
    for (const long i : zero) {
        if (long(result.size()) >= k)
            break;
        result.push_back(i);
    }
    return result;
}

std::vector<long> sampleWith(const std::vector<double>& weights, int count, std::mt19937_64& engine)
{
    std::vector<double> cumulative(weights.size());
    double total = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i];
        if (w > 0.0 && std::isfinite(w))
            total += w;
        // Skipped weights repeat the running total: {2, 0, 3} gives {2, 2, 5}.
        cumulative[i] = total;
    }
    std::vector<long> result;
    if (!(total > 0.0))
        return result;
    result.reserve(size_t(count));
    for (int d = 0; d < count; ++d) {
        const double target = uniform(engine) * total;
        // Finds the first total strictly above the target, so for {2, 2, 5} a target of exactly 2
        // gives position 2, not the zero weight at 1.
        const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
        long position = long(it - cumulative.begin());
        // The product can round up to total itself, which leaves no larger entry to find.
        if (position >= long(cumulative.size()))
            position = long(cumulative.size()) - 1;
        // Skip back over zero weights that share the cumulative value of a positive one.
        while (position > 0 && !(weights[size_t(position)] > 0.0))
            --position;
        result.push_back(position);
    }
    return result;
}

} // namespace

void setSeed(unsigned long seed)
{
    Generator& generator = samplingGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    generator.engine.seed(seed);
}

std::vector<double> rand(int count)
{
    std::vector<double> values;
    if (count <= 0)
        return values;
    values.reserve(size_t(count));
    Generator& generator = samplingGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    for (int i = 0; i < count; ++i)
        values.push_back(uniform(generator.engine));
    return values;
}

std::vector<long> weightedSampling(const std::vector<double>& weights, int count, bool bWithoutReplacement,
                                   long& seed)
{
    if (count <= 0 || weights.empty())
        return {};
    if (seed >= 0) {
        // A local engine needs no lock and leaves the shared sequence where it was.
        std::mt19937_64 engine(static_cast<unsigned long>(seed));
        return bWithoutReplacement ? sampleWithout(weights, count, engine) : sampleWith(weights, count, engine);
    }
    Generator& generator = samplingGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    return bWithoutReplacement ? sampleWithout(weights, count, generator.engine)
                               : sampleWith(weights, count, generator.engine);
}

void shuffle(std::vector<long>& positions)
{
    Generator& generator = shuffleGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    std::shuffle(positions.begin(), positions.end(), generator.engine);
}

} // namespace VTNT
