#pragma once
/// \brief Clustering and correlation of rows of the numeric templates' matrices.
///
/// `kmeans` groups the rows of a data matrix into k clusters by Lloyd's iteration from a
/// k-means++ start with a fixed seed, so that a run on the same data always gives the same labels.
/// `corrcoef` is Pearson's correlation coefficient of two vectors. Both are plain computations;
/// any thread may call them on its own data.

#include "hxreconmath_export.h"

#include "vtnt/vtnt_matrix.h"

#include <atomic>

namespace VTNT {

/// One label in 0 .. k − 1 per row of \a data: each row belongs to its nearest centre (squared
/// Euclidean distance; the distance selector \a nDistance 0 is the only one, other values act as
/// 0) and each centre is the mean of its rows. Iterates until no label changes or \a nMaxIterations
/// passes were made (at most 10,000). A centre that loses all its rows keeps its place and labels
/// no row, so a caller averaging per label gets a zero row there. \a nOption is accepted for the
/// callers' sake and changes nothing. Between passes the optional \a pStop flag is read; when it is
/// set the labels of the last pass are returned. An empty result for k < 1, an empty matrix or
/// fewer rows than k.
HXRECONMATH_EXPORT Vector<int> kmeans(const Matrix<double>& data, int k, int nMaxIterations, int nDistance,
                                      int nOption, const std::atomic<bool>* pStop = nullptr);

/// Pearson's correlation of \a a and \a b: their covariance over the product of their standard
/// deviations, in −1 .. 1. 0 when the lengths differ, a vector is empty or has no spread.
HXRECONMATH_EXPORT double corrcoef(const Vector<double>& a, const Vector<double>& b);

} // namespace VTNT
