#pragma once
/// \brief The row-action (ART) rules of the fluorescence ART core: the order in which the rows of
/// the forward matrix are visited and the sweeps that solve G x = b with x ≥ 0.

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
#include "hxmeshvolume/mesh/mesh.h"

#include <atomic>
#include <functional>
#include <vector>

/// Rows of G image after image; the result interleaves the images in farthest-point order of
/// their source centres \a centres: row 0 of every image, then row 1, … (a pass ends at the first
/// image in that order without a row j). Entries no pass fills stay 0.
VTNT::Vector<long> qtomArtAccessOrder(const std::vector<int>& counts, const std::vector<IA3D::mesh::_Point>& centres);

/// The access order over the rows that were kept (\a kept, increasing row indices of G): the
/// entries of \a order that name a kept row, in order, renumbered to their rank among the kept
/// rows. Kept rows the order does not name follow in increasing order, so every row is visited.
VTNT::Vector<long> qtomArtRestrictOrder(const VTNT::Vector<long>& order, const VTNT::Vector<long>& kept);

struct QTOMArtParameters {
    float equalityThreshold = 5.0f; ///< percent
    bool useInequality = false;
    int totalIterations = 10;
    int plainIterations = 10;
};

/// The sweeps: the start solution G_j0·b_j0/r_j0, then S sweeps of plain (l < R) or weighted
/// steps over the rows in \a order, inequality rows only when out of bounds (twice the step), every
/// negative element reflected to its absolute value after each row. \a onSweep gets the sweep,
/// chi2, residual and mean solution norm after each sweep; \a pStop, when set, ends the sweeps
/// early (the solution so far is returned, \a bStopped set). Empty for an empty G or order.
VTNT::Vector<float> qtomArtSweeps(VTNT::Matrix<float>& G, const VTNT::Vector<float>& b, const VTNT::Vector<float>& t,
                                  const VTNT::Vector<long>& order, const QTOMArtParameters& p,
                                  const std::function<void(int, float, float, float, const VTNT::Vector<float>&)>& onSweep,
                                  const std::atomic<bool>* pStop, bool& bStopped);

/// Raises every element below 1e-10 of the largest to that level; a largest element of 0 changes
/// nothing.
void qtomArtFloor(VTNT::Vector<float>& x);
