// Block principal pivoting NNLS (the exchange rules of Portugal, Júdice and Vicente as refined by
// Kim and Park) over the normal equations, with LAPACK for the passive-set systems.

#include "tsnnls/tsnnls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

extern "C" {
// Fortran takes every argument by address and matrices by column. The trailing size_t arguments
// are the hidden lengths of the character options, one for each option in order, and are 1 in
// every call here.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t uploLength,
            std::size_t transLength);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t transLength);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uploLength);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t uploLength);
void dpocon_(const char* uplo, const int* n, const double* a, const int* lda, const double* anorm, double* rcond,
             double* work, int* iwork, int* info, std::size_t uploLength);
// Has no character options and therefore no hidden lengths.
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork,
             int* info);
void dormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k, const double* a,
             const int* lda, const double* tau, double* c, const int* ldc, double* work, const int* lwork, int* info,
             std::size_t sideLength, std::size_t transLength);
void dtrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs, const double* a,
             const int* lda, double* b, const int* ldb, int* info, std::size_t uploLength, std::size_t transLength,
             std::size_t diagLength);
}

namespace {

using Index = std::ptrdiff_t;

// Below this reciprocal condition number the normal equations of a passive set are solved by QR.
constexpr double kCholeskyRcond = 1e-13;
// A Cholesky factor of AᵀA whose smallest diagonal falls below this fraction of its largest
// marks a matrix whose rank is checked by QR.
constexpr double kCholeskyRankRatio = 1e-7;
// A passive set whose R has a diagonal below this fraction of its largest is rank deficient.
constexpr double kRankTolerance = 1e-12;
// Used when the caller's tol is not above zero. It is relative: solve multiplies it by the size of
// Aᵀb or of x.
constexpr double kDefaultTolerance = 1e-12;

void warnLine(int warn, const char* text)
{
    if (warn)
        std::fprintf(stderr, "t_snnls_pjv: %s\n", text);
}

// One solve of one problem. It keeps a reference to the matrix record and the bare pointer b, so
// both must outlive the object. densify fills m_dense, m_AtA and m_Atb, which the other numeric
// methods read, so it has to succeed before any of them runs.
class Problem {
public:
    Problem(const ccs& A, const double* b, double tol, int warn, tsnnls_stop_fn stopped, void* context)
        : m_A(A), m_b(b), m_tol(tol), m_warn(warn), m_stopped(stopped), m_context(context)
    {
    }

    // Solves; false on failure. x (n values) and residual are written in every case.
    bool solve(std::vector<double>& x, double& residual);

private:
    bool densify();
    bool fullRank();
    bool solvePassive(const std::vector<int>& passive, std::vector<double>& x);
    bool solveByCholesky(const std::vector<int>& passive, std::vector<double>& xF);
    bool solveByQR(const std::vector<int>& passive, std::vector<double>& xF);
    void dual(const std::vector<double>& x, std::vector<double>& y) const;
    double residualNorm(const std::vector<double>& x) const;
    bool stopRequested() const { return m_stopped && m_stopped(m_context) != 0; }

    const ccs& m_A;
    const double* m_b;
    double m_tol;
    int m_warn;
    tsnnls_stop_fn m_stopped;
    void* m_context;
    int m_m = 0;
    int m_n = 0;
    std::vector<double> m_dense; // A, column-major m × n
    std::vector<double> m_AtA;   // n × n, both triangles
    std::vector<double> m_Atb;   // n
};

// Checks the record while expanding it and returns false on a bad column start, a row outside the
// matrix or a value that is not finite. Rows absent from a column stay zero; if a row occurs twice
// in a column, the later value replaces the earlier one.
bool Problem::densify()
{
    m_m = m_A.m;
    m_n = m_A.n;
    // Widened so that row + j * m is computed in pointer width: 70000 rows by 40000 columns make
    // 2.8e9 elements, more than a 32-bit int can count.
    const Index m = m_m;
    m_dense.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(m_n), 0.0);
    for (Index j = 0; j < m_n; ++j) {
        const int begin = m_A.colptr[j];
        const int end = m_A.colptr[j + 1];
        // Bounding each end by the final column start keeps the reads below within the stored
        // entries, even when the starts in between are out of order.
        if (begin < 0 || end < begin || end > m_A.colptr[m_n])
            return false;
        for (int k = begin; k < end; ++k) {
            const int row = m_A.rowind[k];
            const double v = m_A.values[k];
            if (row < 0 || row >= m_m || !std::isfinite(v))
                return false;
            m_dense[static_cast<std::size_t>(row + j * m)] = v;
        }
    }
    for (Index i = 0; i < m; ++i) {
        if (!std::isfinite(m_b[i]))
            return false;
    }
    // AᵀA by one rank-k update, mirrored into the lower triangle; Aᵀb by one product.
    const int n = m_n;
    m_AtA.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    const double one = 1.0;
    const double zero = 0.0;
    const int inc = 1;
    dsyrk_("U", "T", &n, &m_m, &one, m_dense.data(), &m_m, &zero, m_AtA.data(), &n, 1, 1);
    // dsyrk_ fills just the upper triangle. dual multiplies by the full matrix and solveByCholesky
    // sums whole columns, so both need the mirrored half.
    for (Index j = 0; j < n; ++j)
        for (Index i = j + 1; i < n; ++i)
            m_AtA[static_cast<std::size_t>(i + j * n)] = m_AtA[static_cast<std::size_t>(j + i * n)];
    m_Atb.assign(static_cast<std::size_t>(n), 0.0);
    dgemv_("T", &m_m, &n, &one, m_dense.data(), &m_m, m_b, &inc, &zero, m_Atb.data(), &inc, 1);
    return true;
}

// A has full column rank when the Cholesky factor of AᵀA has no small diagonal, or else when QR
// of A leaves no negligible diagonal in R.
bool Problem::fullRank()
{
    const int n = m_n;
    // A copy, because dpotrf_ overwrites its input and m_AtA is needed later.
    std::vector<double> R(m_AtA);
    int info = 0;
    dpotrf_("U", &n, R.data(), &n, &info, 1);
    if (info == 0) {
        double smallest = std::fabs(R[0]);
        double largest = smallest;
        for (Index j = 0; j < n; ++j) {
            const double d = std::fabs(R[static_cast<std::size_t>(j + j * n)]);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
        }
        // The diagonal of this factor matches that of R in a QR of A up to sign, so a ratio well
        // away from zero settles the question without the dearer QR. A failed factorisation or a
        // small ratio is not yet a verdict, as forming AᵀA squares the condition number and loses
        // digits.
        if (smallest > kCholeskyRankRatio * largest)
            return true;
    }
    std::vector<int> all(static_cast<std::size_t>(m_n));
    for (int j = 0; j < m_n; ++j)
        all[static_cast<std::size_t>(j)] = j;
    std::vector<double> ignored;
    // Called for its rank test; the solution is thrown away.
    return solveByQR(all, ignored);
}

// Solves the normal equations restricted to the passive columns, writing xF in the order of
// passive. False means that the caller should try QR, not that the problem has failed. The passive
// set must not be empty; solvePassive sees to that.
bool Problem::solveByCholesky(const std::vector<int>& passive, std::vector<double>& xF)
{
    const int k = static_cast<int>(passive.size());
    const Index n = m_n;
    std::vector<double> G(static_cast<std::size_t>(k) * static_cast<std::size_t>(k));
    double anorm = 0.0;
    for (Index c = 0; c < k; ++c) {
        double colSum = 0.0;
        for (Index r = 0; r < k; ++r) {
            const double v = m_AtA[static_cast<std::size_t>(passive[r] + passive[c] * n)];
            G[static_cast<std::size_t>(r + c * k)] = v;
            colSum += std::fabs(v);
        }
        // The largest absolute column sum is the 1-norm that dpocon_ requires. It has to be taken
        // here, before dpotrf_ replaces G by its factor.
        anorm = std::max(anorm, colSum);
    }
    int info = 0;
    dpotrf_("U", &k, G.data(), &k, &info, 1);
    if (info != 0)
        return false;
    double rcond = 0.0;
    std::vector<double> work(3 * static_cast<std::size_t>(k));
    std::vector<int> iwork(static_cast<std::size_t>(k));
    dpocon_("U", &k, G.data(), &k, &anorm, &rcond, work.data(), iwork.data(), &info, 1);
    // This is the condition of AᵀA, roughly the square of that of the columns: the limit 1e-13
    // corresponds to a condition number near 3e6 for the columns themselves. Written as a negated
    // comparison so that a NaN also leads to QR.
    if (info != 0 || !(rcond >= kCholeskyRcond))
        return false;
    xF.resize(static_cast<std::size_t>(k));
    for (Index r = 0; r < k; ++r)
        xF[static_cast<std::size_t>(r)] = m_Atb[static_cast<std::size_t>(passive[r])];
    const int nrhs = 1;
    dpotrs_("U", &k, &nrhs, G.data(), &k, xF.data(), &k, &info, 1);
    if (info != 0)
        return false;
    // One refinement with the residual of the least-squares problem itself.
    std::vector<double> r(m_b, m_b + m_m);
    // Forms r = b − A·x from the columns of A and not from AᵀA, so the correction does not inherit
    // the rounding made when the products were accumulated.
    for (Index c = 0; c < k; ++c) {
        const double* column = m_dense.data() + static_cast<std::size_t>(passive[c]) * static_cast<std::size_t>(m_m);
        const double v = xF[static_cast<std::size_t>(c)];
        for (Index i = 0; i < m_m; ++i)
            r[static_cast<std::size_t>(i)] -= column[i] * v;
    }
    std::vector<double> g(static_cast<std::size_t>(k));
    for (Index c = 0; c < k; ++c) {
        const double* column = m_dense.data() + static_cast<std::size_t>(passive[c]) * static_cast<std::size_t>(m_m);
        double s = 0.0;
        for (Index i = 0; i < m_m; ++i)
            s += column[i] * r[static_cast<std::size_t>(i)];
        g[static_cast<std::size_t>(c)] = s;
    }
    // Solves for the correction with the factor already at hand. Should this call fail, the
    // unrefined solution stands and still counts as a success.
    dpotrs_("U", &k, &nrhs, G.data(), &k, g.data(), &k, &info, 1);
    if (info == 0) {
        for (Index c = 0; c < k; ++c)
            xF[static_cast<std::size_t>(c)] += g[static_cast<std::size_t>(c)];
    }
    return true;
}

// Works on A's passive columns directly, which avoids squaring their condition number. It is both
// the fallback solver and, through fullRank, the rank test, so false can mean dependent columns as
// well as a LAPACK error.
bool Problem::solveByQR(const std::vector<int>& passive, std::vector<double>& xF)
{
    const int k = static_cast<int>(passive.size());
    const int m = m_m;
    // More columns than rows can never be independent.
    if (k > m)
        return false;
    std::vector<double> Af(static_cast<std::size_t>(m) * static_cast<std::size_t>(k));
    for (Index c = 0; c < k; ++c)
        std::copy_n(m_dense.data() + static_cast<std::size_t>(passive[c]) * static_cast<std::size_t>(m), m,
                    Af.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(m));
    std::vector<double> tau(static_cast<std::size_t>(k));
    int info = 0;
    // A work length of -1 makes LAPACK report the best workspace size in query without
    // factorising; the second call does the work. dormqr_ below is called in the same two steps.
    int lwork = -1;
    double query = 0.0;
    dgeqrf_(&m, &k, Af.data(), &m, tau.data(), &query, &lwork, &info);
    lwork = std::max(1, static_cast<int>(query));
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgeqrf_(&m, &k, Af.data(), &m, tau.data(), work.data(), &lwork, &info);
    if (info != 0)
        return false;
    double largest = 0.0;
    for (Index c = 0; c < k; ++c)
        largest = std::max(largest, std::fabs(Af[static_cast<std::size_t>(c + c * m)]));
    for (Index c = 0; c < k; ++c) {
        // R occupies the upper triangle of Af, with its diagonal at c + c * m. The limit grows
        // with the matrix size: for 100 rows and fewer columns it is 1e-10 of the largest entry.
        // The strict, negated comparison also rejects an all-zero block, where 0 > 0 is false, and
        // NaN.
        if (!(std::fabs(Af[static_cast<std::size_t>(c + c * m)]) > kRankTolerance * largest * std::max(m, k)))
            return false;
    }
    std::vector<double> qtb(m_b, m_b + m);
    const int nrhs = 1;
    lwork = -1;
    // Qᵀ is applied to b in place, without forming Q. The first k entries then form the right-hand
    // side of the triangular system in R, and the rest belong to the residual.
    dormqr_("L", "T", &m, &nrhs, &k, Af.data(), &m, tau.data(), qtb.data(), &m, &query, &lwork, &info, 1, 1);
    lwork = std::max(1, static_cast<int>(query));
    work.assign(static_cast<std::size_t>(lwork), 0.0);
    dormqr_("L", "T", &m, &nrhs, &k, Af.data(), &m, tau.data(), qtb.data(), &m, work.data(), &lwork, &info, 1, 1);
    if (info != 0)
        return false;
    dtrtrs_("U", "N", "N", &k, &nrhs, Af.data(), &m, qtb.data(), &m, &info, 1, 1, 1);
    if (info != 0)
        return false;
    xF.assign(qtb.begin(), qtb.begin() + k);
    return true;
}

// Least squares over the passive columns with the sign constraint ignored, so entries of x may
// come out negative; solve looks for those and exchanges them.
bool Problem::solvePassive(const std::vector<int>& passive, std::vector<double>& x)
{
    // Clearing first gives the variables outside the passive set exact zeros. It also leaves x all
    // zero when both solvers fail.
    std::fill(x.begin(), x.end(), 0.0);
    if (passive.empty())
        return true;
    std::vector<double> xF;
    if (!solveByCholesky(passive, xF) && !solveByQR(passive, xF))
        return false;
    for (std::size_t c = 0; c < passive.size(); ++c)
        x[static_cast<std::size_t>(passive[c])] = xF[c];
    return true;
}

// y = AᵀA·x − Aᵀb.
void Problem::dual(const std::vector<double>& x, std::vector<double>& y) const
{
    const int n = m_n;
    const double one = 1.0;
    const double zero = 0.0;
    const int inc = 1;
    // The result is the gradient of half the squared residual. At an optimum it is zero for
    // positive variables and not negative for those held at zero. y must already have n elements.
    dgemv_("N", &n, &n, &one, m_AtA.data(), &n, x.data(), &inc, &zero, y.data(), &inc, 1);
    for (Index j = 0; j < n; ++j)
        y[static_cast<std::size_t>(j)] -= m_Atb[static_cast<std::size_t>(j)];
}

double Problem::residualNorm(const std::vector<double>& x) const
{
    std::vector<double> r(m_b, m_b + m_m);
    const double minusOne = -1.0;
    const double one = 1.0;
    const int inc = 1;
    // With factors -1 and 1 this turns the copy of b into b − A·x in place.
    dgemv_("N", &m_m, &m_n, &minusOne, m_dense.data(), &m_m, x.data(), &inc, &one, r.data(), &inc, 1);
    double s = 0.0;
    for (const double v : r)
        s += v * v;
    return std::sqrt(s);
}

// Starts with all variables at zero and flips those of the wrong sign between the zero set and the
// passive set until none is left. For the 2 × 2 identity and b = (3, -1), y starts as (-3, 1), so
// variable 0 becomes passive; then x = (3, 0) and y = (0, 1) pass both tests, and the residual is
// 1.
bool Problem::solve(std::vector<double>& x, double& residual)
{
    // Sized before anything can fail, so that x and residual are defined on every return.
    x.assign(static_cast<std::size_t>(std::max(m_A.n, 0)), 0.0);
    residual = 0.0;
    if (!densify()) {
        warnLine(m_warn, "the matrix or the right-hand side holds a value that is not finite");
        return false;
    }
    // x is still zero, so this is ‖b‖, the value reported if the solve ends before the pivoting.
    residual = residualNorm(x);
    if (stopRequested())
        return false;
    if (!fullRank()) {
        warnLine(m_warn, "the matrix is rank deficient");
        return false;
    }
    const Index n = m_n;
    double scale = 0.0;
    for (const double v : m_Atb)
        scale = std::max(scale, std::fabs(v));
    // Relative to the largest entry of Aᵀb, so scaling b does not change the sign decisions. The
    // floor covers Aᵀb = 0, where y is zero as well and the loop ends at once with x = 0.
    const double tol = (m_tol > 0.0 ? m_tol : kDefaultTolerance) * std::max(scale, 1e-300);

    std::vector<char> inPassive(static_cast<std::size_t>(n), 0);
    std::vector<double> y(static_cast<std::size_t>(n));
    dual(x, y);
    // One more than the possible number of infeasible variables, so the first exchange always
    // counts as progress.
    Index bestInfeasible = n + 1;
    int backups = 3;
    // A hard limit against endless pivoting, for instance when rounding makes the sets repeat: 100
    // passes for n = 10.
    const long maxIterations = 5L * n + 50;
    bool converged = false;
    for (long it = 0; it < maxIterations; ++it) {
        if (stopRequested()) {
            residual = residualNorm(x);
            return false;
        }
        double xScale = 0.0;
        for (Index j = 0; j < n; ++j)
            xScale = std::max(xScale, std::fabs(x[static_cast<std::size_t>(j)]));
        // Follows the current x, which changes with each exchange, whereas the limit for y depends
        // on the fixed Aᵀb.
        const double xTol = (m_tol > 0.0 ? m_tol : kDefaultTolerance) * xScale;
        std::vector<Index> infeasible;
        for (Index j = 0; j < n; ++j) {
            // A passive variable is judged by its value, since its gradient is zero up to
            // rounding; a variable held at zero is judged by its gradient, where a negative one
            // means that raising it would lower the residual.
            const bool bad = inPassive[static_cast<std::size_t>(j)] ? x[static_cast<std::size_t>(j)] < -xTol
                                                                      : y[static_cast<std::size_t>(j)] < -tol;
            if (bad)
                infeasible.push_back(j);
        }
        if (infeasible.empty()) {
            converged = true;
            break;
        }
        const Index count = static_cast<Index>(infeasible.size());
        // Exchanging all infeasible variables is fast but can cycle, so it needs a falling count
        // or a spare try. After counts of 5, 5, 6 and 5 the three tries are used up, and a further
        // count of 5 or more flips one variable; a count of 4 brings full exchanges and three new
        // tries back.
        if (count < bestInfeasible) {
            bestInfeasible = count;
            backups = 3;
            for (const Index j : infeasible)
                inPassive[static_cast<std::size_t>(j)] ^= 1;
        } else if (backups > 0) {
            --backups;
            for (const Index j : infeasible)
                inPassive[static_cast<std::size_t>(j)] ^= 1;
        } else {
            // The list was built in ascending order, so its last entry is the highest index.
            // Always taking that one is what rules out cycling in exact arithmetic.
            inPassive[static_cast<std::size_t>(infeasible.back())] ^= 1;
        }
        std::vector<int> passive;
        for (Index j = 0; j < n; ++j) {
            if (inPassive[static_cast<std::size_t>(j)])
                passive.push_back(static_cast<int>(j));
        }
        // Each new set is solved afresh from m_AtA and m_Atb or from A's columns, so errors do not
        // carry over from one exchange to the next.
        if (!solvePassive(passive, x)) {
            warnLine(m_warn, "a passive set is rank deficient");
            residual = residualNorm(x);
            return false;
        }
        dual(x, y);
    }
    if (!converged) {
        warnLine(m_warn, "the pivoting did not converge");
        residual = residualNorm(x);
        return false;
    }
    // The passive values are the refined least-squares solution; tiny negatives within the
    // tolerance are zero, and the Kuhn–Tucker conditions are checked on the result.
    for (Index j = 0; j < n; ++j) {
        double& v = x[static_cast<std::size_t>(j)];
        if (!inPassive[static_cast<std::size_t>(j)] || v < 0.0)
            v = 0.0;
    }
    // Clamping may have changed x, so the gradient and the residual are computed again for the
    // values actually returned.
    dual(x, y);
    residual = residualNorm(x);
    // Looser than the default sign tolerance of 1e-12, leaving room for rounding in the solve:
    // with a largest Aᵀb entry of 100 the limit is 1e-6.
    const double kktTol = 1e-8 * std::max(scale, 1e-300);
    for (Index j = 0; j < n; ++j) {
        const double yj = y[static_cast<std::size_t>(j)];
        const double xj = x[static_cast<std::size_t>(j)];
        // x ≥ 0 holds after the clamping, which leaves two conditions: no negative gradient, and a
        // zero gradient wherever x is positive.
        if (yj < -kktTol || (xj > 0.0 && std::fabs(yj) > kktTol)) {
            warnLine(m_warn, "the solution fails the optimality check");
            return false;
        }
    }
    return true;
}

} // namespace

// A null stop function means that the solve is never interrupted.
extern "C" double* t_snnls_pjv(ccs* A, double* b, double* residual, double tol, int warn)
{
    return t_snnls_pjv_stoppable(A, b, residual, tol, warn, nullptr, nullptr);
}

// The C boundary: validates the record, runs one Problem and hands the result over in memory of
// its own. A null residual is allowed and its value is dropped.
extern "C" double* t_snnls_pjv_stoppable(ccs* A, double* b, double* residual, double tol, int warn,
                                         tsnnls_stop_fn stopped, void* context)
{
    double ignored = 0.0;
    double* res = residual ? residual : &ignored;
    *res = 0.0;
    // The order matters, as A is tested before its fields and colptr before its last entry is
    // read. Null rowind and values are accepted for a matrix without stored entries, since densify
    // then reads neither.
    if (!A || !b || A->n <= 0 || A->m <= 0 || A->flags != TSNNLS_DOUBLE || !A->colptr ||
        (A->colptr[A->n] > 0 && (!A->rowind || !A->values))) {
        warnLine(warn, "malformed matrix record");
        return nullptr;
    }
    Problem problem(*A, b, tol, warn, stopped, context);
    std::vector<double> x;
    double r = 0.0;
    const bool ok = problem.solve(x, r);
    *res = r;
    if (!ok)
        return nullptr;
    // Allocated with malloc, not new, because callers may be C code that releases the array with
    // free.
    auto* out = static_cast<double*>(std::malloc(sizeof(double) * x.size()));
    if (!out) {
        warnLine(warn, "out of memory");
        return nullptr;
    }
    std::copy(x.begin(), x.end(), out);
    return out;
}
