#pragma once
/// \brief Interface of every NNLS solver: minimise ‖A·x − b‖₂ subject to x ≥ 0.
///
/// A solver is constructed over the caller's matrix A (m × n, row-major) and right-hand side b,
/// which it references and must outlive it; `solve()` stores the non-negative solution and a
/// residual figure, read with `getResult()` and `getChi2()`. The transpose flag is read only by
/// the sparse front end.

#include "hxnnls_export.h"

#include "vtnt/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"

#include <atomic>

class HXNNLS_EXPORT NNLSSolverSingleBase {
public:
    NNLSSolverSingleBase(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, char flag)
        : m_rA(A), m_rB(b), m_cTranspose(flag)
    {
    }
    virtual ~NNLSSolverSingleBase() = default;
    NNLSSolverSingleBase(const NNLSSolverSingleBase&) = delete;
    NNLSSolverSingleBase& operator=(const NNLSSolverSingleBase&) = delete;

    virtual bool solve() = 0;
    VTNT::Vector<float> getResult() { return m_vResult; }
    float getChi2() { return m_fChi2; }
    /// A set flag ends a solve that looks at it (the sparse solver, between its exchanges) as a
    /// failed one; null: no stop request.
    void setStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

protected:
    bool stopRequested() const { return m_pStop && m_pStop->load(); }

    VTNT::Matrix<float>& m_rA;
    VTNT::Vector<float>& m_rB;
    VTNT::Vector<float> m_vResult;
    char m_cTranspose;
    float m_fChi2 = 0.0f;
    const std::atomic<bool>* m_pStop = nullptr;
};

class HXNNLS_EXPORT NNLSSolverDoubleBase {
public:
    NNLSSolverDoubleBase(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, char flag)
        : m_rA(A), m_rB(b), m_cTranspose(flag)
    {
    }
    virtual ~NNLSSolverDoubleBase() = default;
    NNLSSolverDoubleBase(const NNLSSolverDoubleBase&) = delete;
    NNLSSolverDoubleBase& operator=(const NNLSSolverDoubleBase&) = delete;

    virtual bool solve() = 0;
    VTNT::Vector<double> getResult() { return m_vResult; }
    double getChi2() { return m_dChi2; }

protected:
    VTNT::Matrix<double>& m_rA;
    VTNT::Vector<double>& m_rB;
    VTNT::Vector<double> m_vResult;
    char m_cTranspose;
    double m_dChi2 = 0.0;
};
