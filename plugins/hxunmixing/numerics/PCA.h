#pragma once
/// \brief Principal component analysis of a data matrix by a thin singular value decomposition.
///
/// Serves MCR (unscaled data: its numerical rank and its data filtered to the leading components)
/// and the engine's PCA run (autoscaled image cube: the latent values). The decomposition is thin
/// (U is m × n), so a cube of a million pixels needs no pixel-by-pixel matrix. Matrices with
/// fewer rows than columns are refused.

#include "numerics/VtntTypes.h"

class PCA
{
public:
    PCA() = default;
    virtual ~PCA();

    /// Decomposes a copy of \a D: mode 1 autoscales each column (a column without spread becomes
    /// 0), 2 centres it, others none. False, nothing changed, for an empty matrix, fewer rows than
    /// columns or a failed decomposition.
    bool Initialize(const VTNT::Matrix<double>& D, int nMode);
    /// Initialize of \a D as it is (mode 0) for a matrix of many more rows than columns, through
    /// its Gram matrix DᵀD: V and the singular values from the decomposition of DᵀD, U = D·V·S⁻¹,
    /// in two passes over D on the worker threads. The same decomposition up to rounding and the
    /// signs of the components, as long as DᵀD is well conditioned (its smallest eigenvalue above
    /// 1e-10 times its largest, so that every singular value is far above the rank tolerance);
    /// otherwise, and for fewer than four rows per column, Initialize(D, 0) decomposes D itself.
    bool InitializeFromGram(const VTNT::Matrix<double>& D);
    /// The data rebuilt from the first min(rank, c) components.
    VTNT::Matrix<double> GetPrincipalData(int c) const;
    VTNT::Matrix<double> GetCoef() const { return vMatrix; }
    VTNT::Matrix<double> GetScore() const { return VTNT::mult(uMatrix, sMatrix); }
    /// The squared singular values, descending.
    VTNT::Vector<double> GetLatent() const;
    /// The smallest number of components whose cumulative latent values reach \a dFraction.
    int var2ncomp(double dFraction) const;

    int rank = 0;
    double condition = 0.0;
    VTNT::Matrix<double> uMatrix;
    VTNT::Matrix<double> sMatrix;
    VTNT::Matrix<double> vMatrix;
};
