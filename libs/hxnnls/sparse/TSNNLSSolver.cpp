/*
 * Solves single-precision non-negative least squares by widening the matrix and right-hand side to
 * double, calling the sparse solver and narrowing its answer back to float. The temporary arrays
 * sit in owners that call free(), so they are released on each way out, including a throw. The
 * double-precision class does no such work.
 */
#include "hxnnls/sparse/TSNNLSSolver.h"

#include "hxnnls/sparse/CompressedColumns.h"

#include "tsnnls/tsnnls.h"

#include <cstdlib>
#include <memory>

namespace TSNNLS {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <class T>
using CArray = std::unique_ptr<T[], FreeDeleter>;

template <class T>
CArray<T> allocate(std::size_t count)
{
    return CArray<T>(static_cast<T*>(std::malloc(sizeof(T) * (count > 0 ? count : 1))));
}

} // namespace

NNLSSolverSingle::NNLSSolverSingle(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag)
    : NNLSSolverSingleBase(A, b, flag)
{
}

bool NNLSSolverSingle::solve()
{
    const int m = m_rA.num_rows();
    const int n = m_rA.num_cols();
    if (n <= 0 || m_rB.dim() <= 0 || m < n || m_rB.dim() != m)
        return false;
    // Dropped before the solve, so a run that yields no solution leaves an empty vector instead of
    // the previous answer.
    m_vResult = VTNT::Vector<float>();

    CompressedColumns matrix(m_rA, m_cTranspose);
    const int columns = matrix.columns();

    CArray<double> rhs = allocate<double>(static_cast<std::size_t>(m));
    if (!rhs)
        throw -1;
    for (int i = 0; i < m; ++i)
        rhs[static_cast<std::size_t>(i)] = m_rB[i];

    double residual = 0.0;
    // Without a capture the lambda converts to a plain function pointer; the object itself travels
    // through the context argument.
    const auto stopped = [](void* pContext) { return static_cast<NNLSSolverSingle*>(pContext)->stopRequested() ? 1 : 0; };
    CArray<double> solution(t_snnls_pjv_stoppable(matrix.record(), rhs.get(), &residual, -1.0, 1, stopped, this));
    m_fChi2 = static_cast<float>(residual);
    if (solution) {
        VTNT::Vector<float> result(columns);
        for (int k = 0; k < columns; ++k)
            result[k] = static_cast<float>(solution[static_cast<std::size_t>(k)]);
        m_vResult = result;
    }
    return true;
}

NNLSSolverDouble::NNLSSolverDouble(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag)
    : NNLSSolverDoubleBase(A, b, flag)
{
}

bool NNLSSolverDouble::solve()
{
    return false;
}

} // namespace TSNNLS
