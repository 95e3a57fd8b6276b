/*
 * Chooses a bounded number of mesh points from a mapped photon density and lays them out as an
 * image's samples. Candidates are collected first, then narrowed by stride, by weighted positions
 * or by geometric order, and the chosen ones are written out by fillSamples. A candidate carries
 * its mesh point index throughout, so the mesh and densities passed later must use the same point
 * numbering. The selection functions reorder the list they are given.
 */
#include "tomosolver/TomoSampling.h"

#include "hxrecon3d/model/MathFunctionLibrary.h"
#include "hxreconmath/sampling/Sampling.h"

#include <algorithm>
#include <cmath>

namespace TomoSolver {

std::vector<SampleCandidate> candidatesFrom(const std::vector<float>& density, size_t pointCount)
{
    std::vector<SampleCandidate> candidates;
    const size_t n = std::min(pointCount, density.size());
    for (size_t j = 0; j < n; ++j)
        if (density[j] > 0.0f)
            candidates.push_back({int32_t(j), density[j]});
    return candidates;
}

void sortByDecreasingDensity(std::vector<SampleCandidate>& candidates)
{
    // Stability makes ties repeatable: for a list straight from candidatesFrom, equal densities
    // stay in ascending point order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SampleCandidate& a, const SampleCandidate& b) { return a.density > b.density; });
}

std::vector<SampleCandidate> strideSelection(std::vector<SampleCandidate>& candidates, int n)
{
    sortByDecreasingDensity(candidates);
    std::vector<SampleCandidate> chosen;
    if (n <= 0 || candidates.empty())
        return chosen;
    // With 10 candidates and n = 4 the step is 2, giving positions 0, 2, 4 and 6; the remainder of
    // the division leaves the dimmest ones unused.
    const size_t step = candidates.size() / size_t(n);
    for (int l = 0; l < n; ++l) {
        const size_t position = size_t(l) * step;
        if (position < candidates.size())
            chosen.push_back(candidates[position]);
    }
    return chosen;
}

std::vector<long> weightedPositions(std::vector<SampleCandidate>& candidates, int n, bool bIntensityWeighted)
{
    sortByDecreasingDensity(candidates);
    std::vector<long> positions;
    if (n <= 0 || candidates.empty())
        return positions;
    // Taking all candidates with equal weights needs no draw, so the sampling generator is not
    // called in this case.
    if (!bIntensityWeighted && size_t(n) == candidates.size()) {
        for (long k = 0; k < n; ++k)
            positions.push_back(k);
        return positions;
    }
    std::vector<double> weights(candidates.size(), 1.0);
    if (bIntensityWeighted) {
        // After the sort the first density is the largest, so densities 8, 4 and 2 become weights
        // 1, 0.5 and 0.25. The division relies on that density being above 0, as candidatesFrom
        // ensures.
        const double first = candidates.front().density;
        for (size_t k = 0; k < candidates.size(); ++k)
            weights[k] = double(candidates[k].density) / first;
    }
    long seed = -1;
    return VTNT::weightedSampling(weights, n, true, seed);
}

std::vector<SampleCandidate> atPositions(const std::vector<SampleCandidate>& candidates,
                                         const std::vector<long>& positions)
{
    std::vector<SampleCandidate> chosen;
    chosen.reserve(positions.size());
    // Positions outside the list are dropped, so the result can be shorter than the list of
    // positions.
    for (const long p : positions)
        if (p >= 0 && size_t(p) < candidates.size())
            chosen.push_back(candidates[size_t(p)]);
    return chosen;
}

std::vector<SampleCandidate> geometricOrder(std::vector<SampleCandidate>& candidates, const IA3D::mesh& mesh,
                                            long count)
{
    sortByDecreasingDensity(candidates);
    std::vector<IA3D::mesh::_Point> points;
    points.reserve(candidates.size());
    // The points are built in step with the sorted candidates, so a position in the returned order
    // indexes both lists.
    for (const SampleCandidate& c : candidates)
        points.push_back(mesh.points[size_t(c.vertex)]);
    const std::list<long> order = MathFunctionLibrary::geometric_ordering(points, count);
    return atPositions(candidates, std::vector<long>(order.begin(), order.end()));
}

std::vector<SampleCandidate> geometricSelection(std::vector<SampleCandidate>& candidates, const IA3D::mesh& mesh,
                                                int n)
{
    const size_t c = candidates.size();
    // With n = 100 and 1000 candidates, 200 are drawn and the ordering handles only those; with
    // 150 candidates all are kept.
    if (2 * size_t(std::max(n, 0)) < c) {
        const std::vector<double> draws = VTNT::rand(2 * n);
        std::vector<SampleCandidate> thinned;
        thinned.reserve(draws.size());
        // A draw of 0.5 among 1000 candidates takes position 500; the clamp keeps a draw of 1 on
        // the last one. Positions refer to the incoming order, so the same draws pick other points
        // from a reordered list.
        for (const double u : draws)
            thinned.push_back(candidates[std::min(c - 1, size_t(std::floor(u * double(c))))]);
        candidates.swap(thinned);
    }
    return geometricOrder(candidates, mesh, n);
}

int sampleCount(const std::vector<int>& counts, size_t image, bool bReuse)
{
    // This also guarantees that the list is not empty when max_element is dereferenced below.
    if (image >= counts.size())
        return 0;
    if (!bReuse)
        return counts[image];
    return *std::max_element(counts.begin(), counts.end());
}

std::vector<SampledVertices> fillSamples(const std::vector<SampleCandidate>& chosen, int m,
                                         const std::vector<float>& density, int rotation, double normalisation)
{
    std::vector<SampledVertices> samples;
    if (m <= 0 || chosen.empty())
        return samples;
    samples.resize(size_t(m));
    for (int k = 0; k < m; ++k) {
        const SampleCandidate& c = chosen[size_t(k) % chosen.size()];
        // Adding m before the second modulo keeps the slot in range for a negative rotation: with
        // m = 5 and rotation −2, k = 0 goes to slot 3. Each slot is filled exactly once.
        SampledVertices& s = samples[size_t((long(k) + rotation) % m + m) % size_t(m)];
        s.m_nVertexIndex = c.vertex;
        // The density comes from the list passed in, not from the candidate, so vertices chosen on
        // one image can be given the densities of another.
        s.m_dPhotonDensity = size_t(c.vertex) < density.size() ? double(density[size_t(c.vertex)]) : 0.0;
        s.m_dNormalizedDensity = normalisation > 0.0 ? s.m_dPhotonDensity / normalisation : 0.0;
    }
    return samples;
}

} // namespace TomoSolver
