/*
 * Solves min ‖A·x − b‖ with x ≥ 0 by an active-set method, in float or double from one template.
 * solveSystems starts with all variables at zero, lets the one with the largest positive gradient
 * enter, and solves for the active ones through a QR factorisation. Variables that would turn
 * negative leave again. The factorisation is updated instead of rebuilt: Gram-Schmidt when a
 * column enters, Givens rotations when one leaves. The two solve methods check the shape and pass
 * their matrix on as a single row-major system.
 */
#include "nnls/NNLSSolverMKL.h"

#include <cblas.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The s- and d-routines of BLAS behind one name per operation.
struct BlasF {
    using T = float;
    // m and n describe the matrix as stored, before any transposition, which is why solveSystems
    // swaps them for systems stored column after column.
    static void gemv(CBLAS_TRANSPOSE t, int m, int n, T alpha, const T* a, int lda, const T* x, T beta, T* y)
    {
        cblas_sgemv(CblasRowMajor, t, m, n, alpha, a, lda, x, 1, beta, y, 1);
    }
    static void axpy(int n, T alpha, const T* x, T* y) { cblas_saxpy(n, alpha, x, 1, y, 1); }
    static T dot(int n, const T* x, const T* y) { return cblas_sdot(n, x, 1, y, 1); }
    static T dotStrided(int n, const T* x, int incx, const T* y) { return cblas_sdot(n, x, incx, y, 1); }
    static T nrm2(int n, const T* x) { return cblas_snrm2(n, x, 1); }
    static void scal(int n, T alpha, T* x) { cblas_sscal(n, alpha, x, 1); }
    static void rot(int n, T* x, T* y, T c, T s) { cblas_srot(n, x, 1, y, 1, c, s); }
    static void copy(int n, const T* x, int incx, T* y) { cblas_scopy(n, x, incx, y, 1); }
};

// Must offer the same names and signatures as BlasF, because solveSystems is written against
// either one.
struct BlasD {
    using T = double;
    static void gemv(CBLAS_TRANSPOSE t, int m, int n, T alpha, const T* a, int lda, const T* x, T beta, T* y)
    {
        cblas_dgemv(CblasRowMajor, t, m, n, alpha, a, lda, x, 1, beta, y, 1);
    }
    static void axpy(int n, T alpha, const T* x, T* y) { cblas_daxpy(n, alpha, x, 1, y, 1); }
    static T dot(int n, const T* x, const T* y) { return cblas_ddot(n, x, 1, y, 1); }
    static T dotStrided(int n, const T* x, int incx, const T* y) { return cblas_ddot(n, x, incx, y, 1); }
    static T nrm2(int n, const T* x) { return cblas_dnrm2(n, x, 1); }
    static void scal(int n, T alpha, T* x) { cblas_dscal(n, alpha, x, 1); }
    static void rot(int n, T* x, T* y, T c, T s) { cblas_drot(n, x, 1, y, 1, c, s); }
    static void copy(int n, const T* x, int incx, T* y) { cblas_dcopy(n, x, incx, y, 1); }
};

// The rotation (cs, sn) that zeroes a against b: (cs·p + sn·q, cs·q − sn·p) applied to (a, b).
template <class T> void givens(T a, T b, T& cs, T& sn)
{
    if (a == T(0) && b == T(0)) {
        cs = T(0);
        sn = T(0);
    } else if (b == T(0)) {
        cs = T(0);
        sn = T(1);
    } else if (a == T(0)) {
        cs = T(1);
        // Dividing by the larger of the two keeps |tau| at 1 or below, so its square cannot
        // overflow.
        sn = T(0);
    } else if (std::fabs(a) > std::fabs(b)) {
        const T tau = -b / a;
        sn = T(1) / std::sqrt(tau * tau + T(1));
        cs = -sn * tau;
    } else {
        // For a = 3, b = 4: tau = -0.75, cs = 0.8, sn = 0.6. The rotated pair is 0.8 * 4 + 0.6 * 3
        // = 5 in place of b and 0.8 * 3 − 0.6 * 4 = 0 in place of a.
        const T tau = -a / b;
        cs = T(1) / std::sqrt(tau * tau + T(1));
        sn = -cs * tau;
    }
}

// Returns false for shapes that do not fit and when a stop is seen; hitting the iteration limit
// still returns true with the x reached so far. x is replaced as soon as the shape checks pass, so
// after a stop it holds an unfinished solution.
template <class B>
bool solveSystems(VTNT::Matrix<typename B::T>& A, VTNT::Vector<typename B::T>& b, VTNT::Vector<typename B::T>& x,
                  typename B::T& chi2, int orientation, int blasThreads, int ompThreads, typename B::T tol,
                  const std::atomic<bool>* stop)
{
    using T = typename B::T;
    const int R = A.num_rows();
    const int C = A.num_cols();
    if (b.dim() == 0 || R <= 0 || C <= 0)
        return false;
    // m is the number of equations and n the number of unknowns. With orientation 0 each stored
    // row is a column of the system.
    const int m = orientation ? R : C;
    const int n = orientation ? C : R;
    if (b.dim() < m)
        return false;
    const int S = b.dim() / m;
    // Each system needs a block of m·n values of the matrix storage.
    const long long blocks = (static_cast<long long>(R) * C) / (static_cast<long long>(m) * n);
    // m·n equals R·C for both orientations, so blocks is 1, and a b long enough for two systems is
    // refused.
    if (blocks < S)
        return false;
    x = VTNT::Vector<T>(n * S, T(0));

    const int threads = std::max(1, ompThreads);
    std::vector<T> r(size_t(m) * threads), w(size_t(n) * threads), v(size_t(m) * threads), aj(size_t(m) * threads);
    std::vector<int> inZ(size_t(n) * threads), leave(size_t(n) * threads);
    // P lists the active variables in order of entry. Q and Rm are indexed by variable, not by
    // position in P, so a variable's rows stay in place when others leave; the factor is
    // triangular only when read in the order of P.
    std::vector<int> P(size_t(n) * threads);
    std::vector<T> Q(size_t(m) * n * threads), Rm(size_t(n) * n * threads), Qtb(size_t(n) * threads),
        z(size_t(n) * threads);
    if (r.empty() || Q.empty() || Rm.empty())
        return false;

    // OpenBLAS's thread count belongs to the whole process and stays at one thread per call from
    // start to end (hxreconmath holds it there): setting it here, while another analysis may be
    // calling BLAS, would race inside OpenBLAS and change the other result's bits. blasThreads
    // asks for no more than the library's own count.
    (void)blasThreads;
    omp_set_num_threads(threads);
    // Limits the solve steps, counted over the whole run, as well as the outer rounds, so that
    // cycling caused by rounding comes to an end.
    const int itmax = 3 * n;
    const T big = std::numeric_limits<T>::max();
    const T* data = A.data();

    for (int s = 0; s < S; ++s) {
        const int t = omp_get_thread_num();
        T* rs = r.data() + size_t(t) * m;
        T* ws = w.data() + size_t(t) * n;
        T* vs = v.data() + size_t(t) * m;
        T* as = aj.data() + size_t(t) * m;
        int* inZs = inZ.data() + size_t(t) * n;
        int* leaves = leave.data() + size_t(t) * n;
        int* Ps = P.data() + size_t(t) * n;
        T* Qs = Q.data() + size_t(t) * m * n;
        T* Rs = Rm.data() + size_t(t) * n * n;
        T* Qtbs = Qtb.data() + size_t(t) * n;
        T* zs = z.data() + size_t(t) * n;
        const T* As = data + size_t(s) * m * n;
        const T* bs = b.data() + size_t(s) * m;
        T* xs = x.data() + size_t(s) * n;
        auto R_ = [&](int i, int j) -> T& { return Rs[size_t(i) * n + j]; };
        auto q = [&](int i) { return Qs + size_t(i) * m; };
        // Column j of the system matrix into dst.
        auto column = [&](int j, T* dst) {
            if (orientation)
                B::copy(m, As + j, n, dst);
            else
                B::copy(m, As + size_t(j) * m, 1, dst);
        };

        // 1 marks a variable held at zero that may enter; 0 marks one that is active or was passed
        // over.
        std::fill(inZs, inZs + n, 1);
        int iter = 0;
        int outer = 0;
        int nP = 0;
        bool finished = false;
        while (!finished) {
            // Tested once per outer round, so a request takes effect after the current inner loop.
            if (stop && stop->load())
                return false;
            // Residual and dual vector.
            B::copy(m, bs, 1, rs);
            // rs = b − A·x and ws = Aᵀ·rs are computed afresh from x each round, so rounding
            // errors in the updated factor do not build up in them.
            if (orientation) {
                B::gemv(CblasNoTrans, m, n, T(-1), As, n, xs, T(1), rs);
                B::gemv(CblasTrans, m, n, T(1), As, n, rs, T(0), ws);
            } else {
                B::gemv(CblasTrans, n, m, T(-1), As, m, xs, T(1), rs);
                B::gemv(CblasNoTrans, n, m, T(1), As, m, rs, T(0), ws);
            }
            // The entering variable; a dependent column is passed over for good.
            int j = -1;
            for (;;) {
                j = -1;
                // Starting at tol means that a gradient no larger than tol counts as none. If no
                // candidate is left, x is taken as optimal and the loop ends.
                T best = tol;
                for (int k = 0; k < n; ++k)
                    if (inZs[k] == 1 && ws[k] > best) {
                        best = ws[k];
                        j = k;
                    }
                if (j < 0)
                    break;
                // Cleared before the dependence test: a rejected column keeps 0 and is not picked
                // again, because only members of P get the flag back.
                inZs[j] = 0;
                column(j, vs);
                B::copy(m, vs, 1, as);
                for (int p = 0; p < nP; ++p) {
                    const int i = Ps[p];
                    // The projection is taken from the already reduced vs, which loses less
                    // orthogonality than using the original column; the factor entry below is
                    // taken from the untouched copy.
                    const T d = B::dot(m, q(i), vs);
                    B::axpy(m, -d, q(i), vs);
                    R_(i, j) = B::dot(m, q(i), as);
                }
                const T norm = B::nrm2(m, vs);
                const T columnNorm = B::nrm2(m, as);
                // What is left of the column is compared with its own length: in float, a
                // remainder of about 1.2e-5 of it or less counts as dependent. A zero column fails
                // the test as well, which avoids the division by norm.
                if (!(norm > T(100) * std::numeric_limits<T>::epsilon() * columnNorm)) {
                    // Takes back the factor entries just written for the rejected column.
                    for (int p = 0; p < nP; ++p)
                        R_(Ps[p], j) = T(0);
                    continue; // dependent: try the next candidate
                }
                R_(j, j) = norm;
                B::copy(m, vs, 1, q(j));
                B::scal(m, T(1) / norm, q(j));
                Qtbs[j] = B::dot(m, q(j), bs);
                Ps[nP++] = j;
                break;
            }
            if (j < 0)
                break;

            // Repeats until the unconstrained solution on the active set is positive throughout;
            // each repetition moves x part of the way and removes the variables that reach zero.
            for (;;) {
                // Solve step on the active set.
                ++iter;
                // The sum below runs over the other active variables, including those not solved
                // yet; they must be 0 to add nothing.
                std::fill(zs, zs + n, T(0));
                T minimum = big;
                // Back substitution, from the variable that entered last to the first.
                for (int p = nP - 1; p >= 0; --p) {
                    const int i = Ps[p];
                    if (R_(i, i) != T(0)) {
                        T sum = Qtbs[i];
                        for (int k = 0; k < nP; ++k) {
                            const int l = Ps[k];
                            if (l != i)
                                sum -= R_(i, l) * zs[l];
                        }
                        zs[i] = sum / R_(i, i);
                        minimum = std::min(minimum, zs[i]);
                    } else {
                        zs[i] = T(0);
                    }
                }
                // An empty active set also passes, since minimum is still big, and sets x to zero.
                if (minimum > T(0)) {
                    std::copy(zs, zs + n, xs);
                    if (iter >= itmax) {
                        finished = true;
                    } else if (++outer >= itmax) {
                        finished = true;
                    }
                    break;
                }
                // Step towards z and drop the variables that reach zero.
                T alpha = big;
                // Finds the longest step that keeps x non-negative. For x = (2, 1) and z = (−2,
                // −3) the ratios are 2/4 and 1/4, so alpha is 0.25 and the new x is (1, 0).
                for (int p = 0; p < nP; ++p) {
                    const int i = Ps[p];
                    if (zs[i] <= T(0)) {
                        const T denominator = xs[i] - zs[i];
                        if (denominator != T(0))
                            alpha = std::min(alpha, xs[i] / denominator);
                    }
                }
                // Without a limiting variable x stays where it is instead of taking a huge step.
                if (alpha == big)
                    alpha = T(0);
                // zs turns from a target into the direction z − x for the step below.
                for (int k = 0; k < n; ++k)
                    zs[k] -= xs[k];
                B::axpy(n, alpha, zs, xs);
                std::fill(leaves, leaves + n, 0);
                for (int p = 0; p < nP; ++p) {
                    const int i = Ps[p];
                    // Values within tol of zero leave too, not just the one that limited the step.
                    // With the flag back at 1 they may enter again later.
                    const int flag = std::fabs(xs[i]) <= tol ? 1 : 0;
                    inZs[i] = flag;
                    leaves[i] = flag;
                    if (flag)
                        xs[i] = T(0);
                }
                if (iter >= itmax) {
                    finished = true;
                    break;
                }
                // Runs from the end, so closing a gap in P does not shift the positions still to
                // be checked.
                for (int k = nP - 1; k >= 0; --k) {
                    if (!leaves[Ps[k]])
                        continue;
                    const int i = Ps[k];
                    for (int p = k + 1; p < nP; ++p) {
                        const int l = Ps[p];
                        T cs, sn;
                        // Each rotation clears the entry of the leaving row i in column l and
                        // folds the row into row l. Q and Qtb get the same rotation; otherwise the
                        // next back substitution would mix old and new factors.
                        givens(R_(i, l), R_(l, l), cs, sn);
                        // Rows l and i of the factor: (p, q) = (row l, row i).
                        B::rot(n, Rs + size_t(l) * n, Rs + size_t(i) * n, cs, sn);
                        B::rot(m, q(l), q(i), cs, sn);
                        const T a = Qtbs[l];
                        const T c = Qtbs[i];
                        Qtbs[l] = cs * a + sn * c;
                        Qtbs[i] = cs * c - sn * a;
                    }
                    // Closes the gap while keeping the order of entry, on which the triangular
                    // shape depends.
                    std::copy(Ps + k + 1, Ps + nP, Ps + k);
                    --nP;
                }
            }
        }
    }

    // ‖A·x − b‖₂ of the first system over the degrees of freedom.
    std::vector<T> y(static_cast<size_t>(m));
    if (orientation)
        B::gemv(CblasNoTrans, m, n, T(1), data, n, x.data(), T(0), y.data());
    else
        B::gemv(CblasTrans, n, m, T(1), data, m, x.data(), T(0), y.data());
    double sum = 0.0;
    for (int k = 0; k < m; ++k) {
        // Differences are summed in double for the float solver as well.
        const double d = double(y[size_t(k)]) - double(b[k]);
        sum += d * d;
    }
    // With a residual norm of 3, ten data values and four unknowns the result is 3 / 6 = 0.5. A
    // square system would give 0 degrees of freedom, so 1 is used.
    const long dof = std::max<long>(1, long(b.dim()) - long(x.dim()));
    chi2 = T(std::sqrt(sum) / double(dof));
    return true;
}

} // namespace

bool nnlsOMPMultiSysMKLSolve(VTNT::Matrix<float>& A, VTNT::Vector<float>& b, VTNT::Vector<float>& x, float& chi2,
                             int orientation, int blasThreads, int ompThreads, float tol,
                             const std::atomic<bool>* stop)
{
    return solveSystems<BlasF>(A, b, x, chi2, orientation, blasThreads, ompThreads, tol, stop);
}

bool nnlsOMPMultiSysMKLSolve(VTNT::Matrix<double>& A, VTNT::Vector<double>& b, VTNT::Vector<double>& x, double& chi2,
                             int orientation, int blasThreads, int ompThreads, double tol,
                             const std::atomic<bool>* stop)
{
    return solveSystems<BlasD>(A, b, x, chi2, orientation, blasThreads, ompThreads, tol, stop);
}

// Requires at least as many rows as columns and one value in m_rB per row. If the shape does not
// fit, m_vResult stays untouched.
bool NNLSSolverSingleMKL::solve()
{
    if (m_rA.num_cols() == 0 || m_rB.dim() == 0 || m_rA.num_rows() < m_rA.num_cols() ||
        m_rB.dim() != m_rA.num_rows())
        return false;
    m_vResult = VTNT::Vector<float>(m_rA.num_cols(), 0.0f);
    // The processor count goes in as blasThreads, which solveSystems does not apply.
    return nnlsOMPMultiSysMKLSolve(m_rA, m_rB, m_vResult, m_fChi2, 1, omp_get_num_procs(), 1, 1e-6f, m_pStop);
}

bool NNLSSolverDoubleMKL::solve()
{
    if (m_rA.num_cols() == 0 || m_rB.dim() == 0 || m_rA.num_rows() < m_rA.num_cols() ||
        m_rB.dim() != m_rA.num_rows())
        return false;
    m_vResult = VTNT::Vector<double>(m_rA.num_cols(), 0.0);
    // The tolerance is the float constant widened to double, so both precisions compare against
    // exactly the same number.
    return nnlsOMPMultiSysMKLSolve(m_rA, m_rB, m_vResult, m_dChi2, 1, omp_get_num_procs(), 1, double(1e-6f),
                                   m_pStop);
}
