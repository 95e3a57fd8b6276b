#pragma once
/// \brief Dense Lawson–Hanson NNLS solvers in single and double precision.
///
/// `solve()` works on a column-major double copy of A and a copy of b (the caller's matrix and
/// vector are never changed) and stores x and the Euclidean norm of the residual as chi2. It
/// returns false, storing nothing, for unusable dimensions (no columns, empty b, fewer rows than
/// columns, b's length not the row count) and for A or b holding a NaN or an infinity. A solve
/// that ends on the iteration limit keeps its last x and still returns true.
///
/// The single-precision solver hands systems of 64 columns or more to `gramNnls` first (the
/// same pivot rules on AᵀA, and block exchanges over Cholesky factorisations once many
/// coefficients are positive) and uses the Householder routine when that gives up; the
/// double-precision solver always uses the latter.

#include "hxnnls/dense/NNLSSolverBase.h"

class HXNNLS_EXPORT NNLSSolverSingle : public NNLSSolverSingleBase {
public:
    NNLSSolverSingle(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag);
    bool solve() override;
};

class HXNNLS_EXPORT NNLSSolverDouble : public NNLSSolverDoubleBase {
public:
    NNLSSolverDouble(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag);
    bool solve() override;
};

/// The single-precision solve of the data rows G (m × n) stacked over the damping rows R (n × n),
/// every element of G, R and b divided by \a scale in single precision, against b over the data
/// rows and 0 over the damping rows: the result of `NNLSSolverSingle` over that stacked float
/// system, bit for bit, without it being built (its values go straight into the solver's double
/// copy). Stores the solution in \a x and the residual norm in \a chi2; false, storing nothing,
/// when G has no row or column, b's length is not m, R is not n × n, or a value (after the
/// division) is not finite.
HXNNLS_EXPORT bool solveDampedNnls(const VTNT::Matrix<float>& G, const VTNT::Vector<float>& b,
                                   const VTNT::Matrix<float>& R, float scale, VTNT::Vector<float>& x, float& chi2);
