#pragma once
/// \brief Choosing the surface vertices a reconstruction samples on one image.
///
/// The pool is every vertex with a positive photon density. Methods: 0 uniform (all weights 1),
/// 1 intensity-weighted, both drawn without replacement; 2 geometric (farthest-point order over
/// a random draw of twice the count, strongest first); 3 ranked stride (every (pool / n)-th of
/// the pool sorted strongest first, stored weakest first). The generator is seeded at
/// construction, so a sampler of the same seed repeats its draws.

#include "hxmeshvolume/mesh/mesh.h"

#include <random>
#include <utility>
#include <vector>

class QTOMSampler {
public:
    explicit QTOMSampler(unsigned nSeed) : m_oEngine(nSeed) {}
    /// \a n uniform numbers in [0, 1).
    std::vector<double> rand(int n);
    /// \a n distinct positions into \a weights, drawn with probabilities proportional to them
    /// (positions of weight 0 only when nothing else is left).
    std::vector<int> weightedSampling(const std::vector<double>& weights, int n);

private:
    std::mt19937_64 m_oEngine;
};

/// The vertices chosen from \a pool (vertex, density) by \a nMethod, \a n of them (n ≤ pool size).
std::vector<int> qtomSelectSamples(std::vector<std::pair<int, float>> pool, int n, int nMethod,
                                   const std::vector<IA3D::mesh::_Point>& positions, QTOMSampler& oSampler);
