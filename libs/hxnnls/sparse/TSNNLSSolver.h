#pragma once
/// \brief NNLS through the sparse solver: the dense matrix is passed in compressed-column form.
///
/// `TSNNLS::NNLSSolverSingle::solve()` stores every entry of A that is not 0 (a NaN counts as
/// stored) column after column, or, with the transpose flag 'T', Aᵀ (one compressed column per
/// row of A), calls the sparse solver and stores its residual norm as chi2 and its solution,
/// when one came back, as the result (one value per compressed column). It returns false only
/// for unusable dimensions; a failed sparse solve (rank deficiency, data that is not finite)
/// returns true with an empty result, which the callers treat as failure. The solver's array is
/// released here.

#include "hxnnls/dense/NNLSSolverBase.h"

namespace TSNNLS {

class HXNNLS_EXPORT NNLSSolverSingle : public NNLSSolverSingleBase {
public:
    NNLSSolverSingle(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag);
    bool solve() override;
};

/// The double-precision form is part of the interface but performs no work: `solve()` returns
/// false and leaves the result empty.
class HXNNLS_EXPORT NNLSSolverDouble : public NNLSSolverDoubleBase {
public:
    NNLSSolverDouble(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag);
    bool solve() override;
};

} // namespace TSNNLS
