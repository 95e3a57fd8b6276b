#pragma once
/// \brief Active-set NNLS over BLAS that keeps a QR factorisation of the active columns.
///
/// `nnlsOMPMultiSysMKLSolve` solves min ‖A_s·x_s − b_s‖₂ subject to x_s ≥ 0 for one or more
/// systems of equal size: a column entering the active set is orthogonalised against the active
/// ones (Gram–Schmidt), a leaving one is rotated out (Givens), so the matrix itself is never copied
/// or changed. `NNLSSolverSingleMKL` and `NNLSSolverDoubleMKL` put it behind the NNLS solver
/// interface with one system. A column that depends on the active ones (its orthogonal rest no
/// larger than a tiny fraction of its norm) never enters, so the factor stays finite.

#include "hxnnls/dense/NNLSSolverBase.h"

#include <atomic>

/// Solves the systems of \a A and \a b into \a x; \a chi2 becomes ‖A·x − b‖₂ of the first system
/// divided by max(1, len(b) − len(x)). With \a orientation nonzero the system matrix is A (rows
/// are equations), else Aᵀ. Each system stops after 3·n solve or outer steps. A set \a stop flag
/// ends the work at the next outer step (the function then gives false). False when nothing was
/// solved. \a blasThreads leaves OpenBLAS's process-wide count as it is (one thread per call, fixed
/// at start), so that no other thread's results change while a solve runs.
bool nnlsOMPMultiSysMKLSolve(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, VTNT::Vector<float>& x, float& chi2,
                             int orientation, int blasThreads, int ompThreads, float tol,
                             const std::atomic<bool>* stop = nullptr);
bool nnlsOMPMultiSysMKLSolve(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, VTNT::Vector<double>& x, double& chi2,
                             int orientation, int blasThreads, int ompThreads, double tol,
                             const std::atomic<bool>* stop = nullptr);

class NNLSSolverSingleMKL : public NNLSSolverSingleBase {
public:
    NNLSSolverSingleMKL(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag,
                        const std::atomic<bool>* stop = nullptr)
        : NNLSSolverSingleBase(A, b, flag)
    {
        setStopFlag(stop);
    }
    ~NNLSSolverSingleMKL() override = default;
    bool solve() override;
};

class NNLSSolverDoubleMKL : public NNLSSolverDoubleBase {
public:
    NNLSSolverDoubleMKL(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag,
                        const std::atomic<bool>* stop = nullptr)
        : NNLSSolverDoubleBase(A, b, flag), m_pStop(stop)
    {
    }
    ~NNLSSolverDoubleMKL() override = default;
    bool solve() override;

private:
    const std::atomic<bool>* m_pStop;
};
