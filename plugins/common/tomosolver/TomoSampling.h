#pragma once
/// \brief Surface sampling of the tomography solver widgets: candidates from a mapped photon
/// density and the ways of choosing a bounded number of them.
///
/// A candidate is a mesh point with a positive mapped density. The methods choose by stride over
/// the brightness order, by weighted sampling (uniform or intensity-weighted), or geometrically
/// (farthest-point order, after thinning the candidates by uniform draws); they draw from the
/// seeded sampling generator of `VTNT`, which the widgets reseed before every sampling.

#include "hxmeshvolume/mesh/mesh.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include <vector>

namespace TomoSolver {

/// One sample candidate: a mesh point and its photon density.
struct SampleCandidate {
    int32_t vertex = -1;
    float density = 0.0f;
};

/// Every point j < \a pointCount with density[j] > 0, in point order.
std::vector<SampleCandidate> candidatesFrom(const std::vector<float>& density, size_t pointCount);

/// Sorts by decreasing density; equal densities keep their order.
void sortByDecreasingDensity(std::vector<SampleCandidate>& candidates);

/// The candidates at positions 0, s, 2s, …, (n − 1)s of the brightness order, s = C / n rounded
/// down (C the number of candidates); \a candidates is sorted on return.
std::vector<SampleCandidate> strideSelection(std::vector<SampleCandidate>& candidates, int n);

/// Positions chosen from the brightness order (\a candidates is sorted on return): weighted
/// sampling without replacement of n positions with weights dₖ / d₀ (\a bIntensityWeighted) or 1;
/// uniform weights with exactly n candidates give 0 … n − 1.
std::vector<long> weightedPositions(std::vector<SampleCandidate>& candidates, int n, bool bIntensityWeighted);

/// Farthest-point order of the candidates' mesh points (from the brightest), \a count picks (all
/// when 0); \a candidates is sorted on return.
std::vector<SampleCandidate> geometricOrder(std::vector<SampleCandidate>& candidates, const IA3D::mesh& mesh,
                                            long count);

/// The geometric method: when 2n < C the candidates are replaced by 2n drawn at positions ⌊u·C⌋
/// (a candidate may come twice), then n are taken in farthest-point order.
std::vector<SampleCandidate> geometricSelection(std::vector<SampleCandidate>& candidates, const IA3D::mesh& mesh,
                                                int n);

/// The candidates at \a positions, in that order.
std::vector<SampleCandidate> atPositions(const std::vector<SampleCandidate>& candidates,
                                         const std::vector<long>& positions);

/// Number of samples of an image with \a count chosen vertices: its count, or with \a bReuse the
/// largest count of all images.
int sampleCount(const std::vector<int>& counts, size_t image, bool bReuse);

/// One image's m samples: entry (k + rotation) mod m holds chosen vertex k mod (number chosen),
/// with its density as double and the density divided by \a normalisation (0 when that is not
/// above 0) as normalised density.
std::vector<SampledVertices> fillSamples(const std::vector<SampleCandidate>& chosen, int m,
                                         const std::vector<float>& density, int rotation, double normalisation);

} // namespace TomoSolver
