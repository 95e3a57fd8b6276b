#include "hxnnls/dense/NNLSSolver.h"

#include "hxnnls/dense/DoubleBlock.h"
#include "hxnnls/dense/GramNnls.h"

#include "hxreconmath/nnls/nnls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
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

// The solver's column-major double copy of A, left unset: every element is written (no zero fill
// first, a pass over m·n doubles).
using hxnnls::DoubleBlock;

// Copies the rows × cols matrix whose row i is rowOf(i) (row-major, elements of type T) into the
// column-major \a a as value(element), counting each row's non-zeros; false when a value is not
// finite. The copy goes in tiles of 64 rows × 8 columns: each row's 8 elements are read (and
// converted) side by side into a small column-major tile, whose columns then go out as runs of
// 64; both the rows read and the columns written stay in the cache while the tile is filled.
template <class T, class RowOf, class Value>
bool toColumns(std::size_t rows, std::size_t cols, RowOf rowOf, Value value, double* a, std::vector<int>& nonZeros)
{
    nonZeros.assign(rows, 0);
    constexpr std::size_t run = 64;
    constexpr std::size_t width = 8;
    const T* rowAt[run];
    double tile[width][run];
    const double largest = std::numeric_limits<double>::max();
    for (std::size_t i0 = 0; i0 < rows; i0 += run) {
        const std::size_t i1 = std::min(rows, i0 + run);
        const std::size_t height = i1 - i0;
        for (std::size_t i = i0; i < i1; ++i)
            rowAt[i - i0] = rowOf(i);
        int* counts = nonZeros.data() + i0;
        for (std::size_t j0 = 0; j0 < cols; j0 += width) {
            const std::size_t jn = std::min(width, cols - j0);
            if (jn == width) {
                for (std::size_t r = 0; r < height; ++r) {
                    const T* row = rowAt[r] + j0;
                    for (std::size_t c = 0; c < width; ++c)
                        tile[c][r] = value(row[c]);
                }
            } else {
                for (std::size_t r = 0; r < height; ++r)
                    for (std::size_t c = 0; c < jn; ++c)
                        tile[c][r] = value(rowAt[r][j0 + c]);
            }
            bool finite = true;
            for (std::size_t c = 0; c < jn; ++c) {
                const double* from = tile[c];
                double* column = a + (j0 + c) * rows + i0;
                for (std::size_t r = 0; r < height; ++r) {
                    const double v = from[r];
                    column[r] = v;
                    finite &= std::fabs(v) <= largest;
                    counts[r] += v != 0.0 ? 1 : 0;
                }
            }
            if (!finite)
                return false;
        }
    }
    return true;
}

// Solves the column-major m × n system a, rhs (both already checked finite; a is overwritten by
// the Householder routine). With normalEquations, a large system is first solved on AᵀA (the
// same pivot rules, then block exchanges once many coefficients are positive; round-off of the
// squared condition), falling back to the Householder routine when that does not resolve it.
void solveColumns(double* a, long long m, long long n, const std::vector<int>& nonZeros, std::vector<double>& rhs,
                  std::vector<double>& x, double& rnorm, bool normalEquations)
{
    const std::size_t rows = static_cast<std::size_t>(m);
    const std::size_t cols = static_cast<std::size_t>(n);
    int sparseRows = 0;
    while (sparseRows < m && nonZeros[rows - 1 - static_cast<std::size_t>(sparseRows)] <= kSparseRowNonZeros)
        ++sparseRows;
    x.assign(cols, 0.0);
    if (normalEquations && n >= kGramColumns &&
        gramNnls(a, static_cast<int>(m), static_cast<int>(n), rhs.data(), x.data(), &rnorm,
                 kGramNnlsDefaultBlockStart, nullptr, sparseRows))
        return;
    std::vector<double> w(cols);
    std::vector<double> zz(rows);
    std::vector<int> index(cols + 1);
    int mode = 0;
    rnorm = 0.0;
    nnls(a, static_cast<int>(m), static_cast<int>(m), static_cast<int>(n), rhs.data(), x.data(), &rnorm,
         w.data(), zz.data(), index.data(), &mode);
}

DoubleBlock columnBlock(long long m, long long n)
{
    if (m > INT_MAX || n > INT_MAX)
        throw std::runtime_error("matrix is too large for nnls solver.");
    return hxnnls::doubleBlock(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
}

// Solves on double copies; false when A or b holds a value that is not finite.
template <class T>
bool denseSolve(const VTNT::Matrix<T>& A, const VTNT::Vector<T>& b, std::vector<double>& x, double& rnorm,
                bool normalEquations)
{
    const long long m = A.num_rows();
    const long long n = A.num_cols();
    const DoubleBlock a = columnBlock(m, n);
    const std::size_t rows = static_cast<std::size_t>(m);
    std::vector<int> nonZeros;
    if (!toColumns<T>(rows, static_cast<std::size_t>(n), [&A](std::size_t i) { return A[static_cast<int>(i)]; },
                      [](T v) { return static_cast<double>(v); }, a.get(), nonZeros))
        return false;
    std::vector<double> rhs(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        rhs[i] = static_cast<double>(b[static_cast<int>(i)]);
        if (!std::isfinite(rhs[i]))
            return false;
    }
    solveColumns(a.get(), m, n, nonZeros, rhs, x, rnorm, normalEquations);
    return true;
}

// The solution in single precision.
VTNT::Vector<float> singleOf(const std::vector<double>& x)
{
    VTNT::Vector<float> result(static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j)
        result[static_cast<int>(j)] = static_cast<float>(x[j]);
    return result;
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
    m_vResult = singleOf(x);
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

bool solveDampedNnls(const VTNT::Matrix<float>& G, const VTNT::Vector<float>& b, const VTNT::Matrix<float>& R,
                     float scale, VTNT::Vector<float>& x, float& chi2)
{
    const long long nG = G.num_rows();
    const long long n = G.num_cols();
    if (nG == 0 || n == 0 || b.dim() != nG || R.num_rows() != n || R.num_cols() != n)
        return false;
    const long long m = nG + n;
    const DoubleBlock a = columnBlock(m, n);
    const std::size_t rows = static_cast<std::size_t>(m);
    const std::size_t data = static_cast<std::size_t>(nG);
    std::vector<int> nonZeros;
    // The quotients in single precision, as the stacked float system holds them.
    if (!toColumns<float>(rows, static_cast<std::size_t>(n),
                          [&](std::size_t i) { return i < data ? G[static_cast<int>(i)] : R[static_cast<int>(i - data)]; },
                          [scale](float v) { return static_cast<double>(v / scale); }, a.get(), nonZeros))
        return false;
    std::vector<double> rhs(rows, 0.0);
    for (std::size_t i = 0; i < data; ++i) {
        rhs[i] = static_cast<double>(b[static_cast<int>(i)] / scale);
        if (!std::isfinite(rhs[i]))
            return false;
    }
    std::vector<double> solution;
    double rnorm = 0.0;
    solveColumns(a.get(), m, n, nonZeros, rhs, solution, rnorm, true);
    x = singleOf(solution);
    chi2 = static_cast<float>(rnorm);
    return true;
}
