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
