#pragma once
/// \brief Random numbers of the solvers' surface sampling: a seeded uniform generator, weighted
/// sampling and a uniform shuffle.
///
/// One process-wide generator serves `rand` and `weightedSampling`; `setSeed` restarts it, so a
/// solver that seeds before sampling draws the same samples from the same input. `shuffle` uses a
/// second process-wide generator that is never reseeded. Each generator sits behind its own mutex,
/// so runs on different threads never share written state beyond the generators themselves.

#include "hxreconmath_export.h"

#include <vector>

namespace VTNT {

/// Restarts the sampling generator from \a seed.
HXRECONMATH_EXPORT void setSeed(unsigned long seed);

/// \a count uniform numbers in [0, 1) from the sampling generator; empty for a count ≤ 0.
HXRECONMATH_EXPORT std::vector<double> rand(int count);

/// \a count positions into \a weights, larger weights more likely. Without replacement
/// (\a bWithoutReplacement) every position appears at most once: each position gets the key
/// u^(1/w) (Efraimidis–Spirakis) and the largest keys win, in decreasing key order; the count is
/// then limited to the number of weights, and positions whose weight is not above 0 come only
/// after every positive one, in position order. With replacement each draw picks a position with
/// probability proportional to its weight (none when no weight is positive).
/// A negative \a seed draws from the process-wide generator and is left as it is; a seed ≥ 0 draws
/// from a generator of its own started from it, so equal seeds give equal positions.
HXRECONMATH_EXPORT std::vector<long> weightedSampling(const std::vector<double>& weights, int count,
                                                      bool bWithoutReplacement, long& seed);

/// Puts \a positions into a uniformly random order (the shuffle generator, never reseeded).
HXRECONMATH_EXPORT void shuffle(std::vector<long>& positions);

} // namespace VTNT
