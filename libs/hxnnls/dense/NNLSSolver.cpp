#include "hxnnls/dense/NNLSSolver.h"

#include "hxnnls/dense/GramNnls.h"

#include "hxreconmath/nnls/nnls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

template <class T>
bool usable(const VTNT::Matrix<T>& A, const VTNT::Vector<T>& b)
{
    const long m = A.num_rows();
    const long n = A.num_cols();
    return n > 0 && b.dim() > 0 && m >= n && b.dim() == m;
}

// Below this many columns the Householder routine is as fast as forming AᵀA.
constexpr long long kGramColumns = 64;

// Rows with at most this many non-zeros at the foot of A (damping rows, one or a voxel and its
// neighbours each) add to AᵀA from their non-zeros instead of through the rank-k update.
constexpr int kSparseRowNonZeros = 32;

// Solves on double copies; false when A or b holds a value that is not finite. With
// normalEquations, a large system is first solved on AᵀA (the same pivot rules, then block
// exchanges once many coefficients are positive; round-off of the squared condition), falling
// back to the Householder routine when that does not resolve it.
template <class T>
bool denseSolve(const VTNT::Matrix<T>& A, const VTNT::Vector<T>& b, std::vector<double>& x, double& rnorm,
                bool normalEquations)
{
    const long long m = A.num_rows();
    const long long n = A.num_cols();
    if (m > INT_MAX || n > INT_MAX)
        throw std::runtime_error("matrix is too large for nnls solver.");
    const std::size_t rows = static_cast<std::size_t>(m);
    const std::size_t cols = static_cast<std::size_t>(n);
    // Every element is written below: no zero fill first (a pass over m·n doubles).
    const std::unique_ptr<double[]> a(new double[rows * cols]);
    std::vector<int> nonZeros(rows, 0);
    // Row-major to column-major in runs of rows: each column receives a run's values one after
    // the other, and the run's rows stay in the cache while their columns are read.
    constexpr std::size_t run = 64;
    const T* rowOf[run];
    for (std::size_t i0 = 0; i0 < rows; i0 += run) {
        const std::size_t i1 = std::min(rows, i0 + run);
        for (std::size_t i = i0; i < i1; ++i)
            rowOf[i - i0] = A[static_cast<int>(i)];
        for (std::size_t j = 0; j < cols; ++j) {
            double* column = a.get() + j * rows;
            for (std::size_t i = i0; i < i1; ++i) {
                const double v = static_cast<double>(rowOf[i - i0][j]);
                if (!std::isfinite(v))
                    return false;
                column[i] = v;
                nonZeros[i] += v != 0.0 ? 1 : 0;
            }
        }
    }
    int sparseRows = 0;
    while (sparseRows < m && nonZeros[rows - 1 - static_cast<std::size_t>(sparseRows)] <= kSparseRowNonZeros)
        ++sparseRows;
    std::vector<double> rhs(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        rhs[i] = static_cast<double>(b[static_cast<int>(i)]);
        if (!std::isfinite(rhs[i]))
            return false;
    }
    x.assign(cols, 0.0);
    if (normalEquations && n >= kGramColumns &&
        gramNnls(a.get(), static_cast<int>(m), static_cast<int>(n), rhs.data(), x.data(), &rnorm,
                 kGramNnlsDefaultBlockStart, nullptr, sparseRows))
        return true;
    std::vector<double> w(cols);
    std::vector<double> zz(rows);
    std::vector<int> index(cols + 1);
    int mode = 0;
    rnorm = 0.0;
    nnls(a.get(), static_cast<int>(m), static_cast<int>(m), static_cast<int>(n), rhs.data(), x.data(), &rnorm,
         w.data(), zz.data(), index.data(), &mode);
    return true;
}

} // namespace

NNLSSolverSingle::NNLSSolverSingle(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag)
    : NNLSSolverSingleBase(A, b, flag)
{
}

bool NNLSSolverSingle::solve()
{
    if (!usable(m_rA, m_rB))
        return false;
    std::vector<double> x;
    double rnorm = 0.0;
    // The single-precision result leaves room for the normal equations' round-off.
    if (!denseSolve(m_rA, m_rB, x, rnorm, true))
        return false;
    VTNT::Vector<float> result(static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j)
        result[static_cast<int>(j)] = static_cast<float>(x[j]);
    m_vResult = result;
    m_fChi2 = static_cast<float>(rnorm);
    return true;
}

NNLSSolverDouble::NNLSSolverDouble(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag)
    : NNLSSolverDoubleBase(A, b, flag)
{
}

bool NNLSSolverDouble::solve()
{
    if (!usable(m_rA, m_rB))
        return false;
    std::vector<double> x;
    double rnorm = 0.0;
    if (!denseSolve(m_rA, m_rB, x, rnorm, false))
        return false;
    VTNT::Vector<double> result(static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j)
        result[static_cast<int>(j)] = x[j];
    m_vResult = result;
    m_dChi2 = rnorm;
    return true;
}
