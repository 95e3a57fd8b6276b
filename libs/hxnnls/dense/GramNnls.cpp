#include "hxnnls/dense/GramNnls.h"

#include "hxnnls/dense/DoubleBlock.h"

#include "hxreconmath/blas/BlasThreads.h"
#include "hxreconmath/nnls/nnls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

extern "C" {
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc, std::size_t uploLength,
            std::size_t transLength);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transaLength, std::size_t transbLength);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t sideLength,
            std::size_t uploLength, std::size_t transaLength, std::size_t diagLength);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t transLength);
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a, const int* lda,
            double* x, const int* incx, std::size_t uploLength, std::size_t transLength, std::size_t diagLength);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uploLength);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t uploLength);
}

namespace {

using Index = std::ptrdiff_t;

// A column whose part orthogonal to the positive set has a squared norm below this share of its
// own squared norm is treated as dependent: the normal equations no longer resolve it.
constexpr double kDependentShare = 1e-9;

// Dual values below this share of the largest |Aᵀb| or |AᵀA·x| are round-off of the normal
// equations, not a direction of descent.
constexpr double kDualNoise = 1e-11;

// Share of ‖a_j‖·(‖b‖ + ‖A‖·‖x‖) that the dual value of column j formed from A may exceed 0 by
// at the solution: a few hundred times its round-off.
constexpr double kKuhnTucker = 1e-13;

// Block exchanges tried before the stage gives the system back to the one-column steps: each
// costs one Cholesky factorisation of the positive block.
constexpr int kBlockIterations = 60;

// Block exchanges that may fail to shrink the infeasible set before only one variable (the
// highest index) is exchanged per step, which always ends.
constexpr int kBlockBackups = 3;

// Rounds of refinement of the block solution with the residual formed from A.
constexpr int kRefinements = 3;

// An exchange of at most this share of the positive block's size updates its Cholesky factor
// (a column out: Givens rotations, about 3·(k − p)² operations; a column in: one triangular
// solve, k²) instead of factoring the block anew (k³/3).
constexpr int kUpdateShare = 16;

// A positive block of at least this many columns is factored in tiles shared out over the
// threads: 1,400 columns take 24 ms on one thread and 5 ms on 15; 450 to 540 columns 1.5 ms on
// one thread, and the 8 factorisations of a 717-column system that ends with 470 positive took
// 12 ms of its 35 ms there. Blocks below 400 columns stay on the calling thread, where waking the
// helpers costs about what they share out.
constexpr int kThreadedFactorColumns = 400;

// Width of the column panels of the tiled factorisation and of the tiles of its updates.
constexpr int kFactorTile = 128;

// Width of the column tiles of AᵀA: 128 columns up to 2,047 (at least 10 tiles from 512 columns
// on), 256 from 2,048 on, where each entry of a tile costs half as much reading of A.
int gramTile(int n)
{
    return n >= 2048 ? 256 : 128;
}

// Tile t of the upper triangle of a square of `blocks` × `blocks` tiles, by columns: (i, j) with
// i ≤ j, t = j·(j + 1)/2 + i.
void upperTile(int t, int* i, int* j)
{
    int c = static_cast<int>((std::sqrt(8.0 * t + 1.0) - 1.0) / 2.0);
    while (c * (c + 1) / 2 > t)
        --c;
    while ((c + 1) * (c + 2) / 2 <= t)
        ++c;
    *j = c;
    *i = t - c * (c + 1) / 2;
}

// The upper triangle of c = AᵀA (n × n, leading dimension n) for the first k rows of the
// column-major a (leading dimension lda), in tiles of gramTile(n) columns: a diagonal tile is one
// rank-k update, the others one product each, so every entry comes from the same call at any
// number of threads.
void gramUpper(const double* a, int lda, int k, int n, double* c, int threads)
{
    const int tile = gramTile(n);
    const int blocks = (n + tile - 1) / tile;
    const double plus = 1.0, zero = 0.0;
    hxreconmath::runTiles(blocks * (blocks + 1) / 2, threads, [&](int t) {
        int bi = 0, bj = 0;
        upperTile(t, &bi, &bj);
        const int i0 = bi * tile, j0 = bj * tile;
        const int ni = std::min(tile, n - i0), nj = std::min(tile, n - j0);
        double* cij = c + i0 + static_cast<Index>(j0) * n;
        if (bi == bj)
            dsyrk_("U", "T", &nj, &k, &plus, a + static_cast<Index>(j0) * lda, &lda, &zero, cij, &n, 1, 1);
        else
            dgemm_("T", "N", &ni, &nj, &k, &plus, a + static_cast<Index>(i0) * lda, &lda,
                   a + static_cast<Index>(j0) * lda, &lda, &zero, cij, &n, 1, 1);
    });
}

// Cholesky factor (upper) of the k × k block f (leading dimension ld) in place, by panels of
// kFactorTile columns: the panel's diagonal block is factored, the rest of its rows solved in
// column tiles, and the trailing block updated in tiles of its upper triangle, each tile one call
// whose bounds depend on k alone. LAPACK's info: 0, or the order of the first minor that is not
// positive definite.
int tiledCholesky(double* f, int k, int ld, int threads)
{
    const double plus = 1.0, minus = -1.0;
    auto at = [&](int r, int c) { return f + r + static_cast<Index>(c) * ld; };
    for (int j0 = 0; j0 < k; j0 += kFactorTile) {
        const int jb = std::min(kFactorTile, k - j0);
        int info = 0;
        dpotrf_("U", &jb, at(j0, j0), &ld, &info, 1);
        if (info != 0)
            return j0 + info;
        const int c0 = j0 + jb;
        const int blocks = (k - c0 + kFactorTile - 1) / kFactorTile;
        if (blocks == 0)
            break;
        hxreconmath::runTiles(blocks, threads, [&](int t) {
            const int c = c0 + t * kFactorTile;
            const int nc = std::min(kFactorTile, k - c);
            dtrsm_("L", "U", "T", "N", &jb, &nc, &plus, at(j0, j0), &ld, at(j0, c), &ld, 1, 1, 1, 1);
        });
        hxreconmath::runTiles(blocks * (blocks + 1) / 2, threads, [&](int t) {
            int bi = 0, bj = 0;
            upperTile(t, &bi, &bj);
            const int ci = c0 + bi * kFactorTile, cj = c0 + bj * kFactorTile;
            const int ni = std::min(kFactorTile, k - ci), nj = std::min(kFactorTile, k - cj);
            if (bi == bj)
                dsyrk_("U", "T", &nj, &jb, &minus, at(j0, cj), &ld, &plus, at(cj, cj), &ld, 1, 1);
            else
                dgemm_("T", "N", &ni, &nj, &jb, &minus, at(j0, ci), &ld, at(j0, cj), &ld, &plus, at(ci, cj), &ld,
                       1, 1);
        });
    }
    return 0;
}

inline double dot(const double* x, const double* y, Index n)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (Index i = 0; i < n; ++i)
        s += x[i] * y[i];
    return s;
}

class GramSolver {
public:
    GramSolver(const double* a, int m, int n, const double* b, double* x, int sparseRows, GramNnlsSteps* steps,
               int threads)
        : m_a(a), m_m(m), m_n(n), m_sparseRows(sparseRows), m_threads(threads), m_b(b), m_x(x),
          m_gram(hxnnls::doubleBlock(size(n) * size(n))), m_atb(size(n)), m_r(hxnnls::doubleBlock(size(n) * size(n))),
          m_y(size(n)), m_z(size(n)), m_w(size(n)), m_u(size(n)), m_g(size(n)), m_index(size(n)), m_steps(steps)
    {
        // R is left unset: a column entering the set writes its entries down to the diagonal
        // before any solve reads them, and the triangular solves and rotations read no entry
        // below the diagonal. Filling it would write (and map) all n² entries, most of which the
        // one-column steps never reach.
    }

    bool run(double* rnorm, int blockStart);

private:
    static std::size_t size(Index k) { return static_cast<std::size_t>(k); }
    double* rcol(Index k) { return m_r.get() + k * static_cast<Index>(m_n); }
    double G(Index i, Index j) const { return m_gram[size(i + j * static_cast<Index>(m_n))]; }

    void addSparseRows(int first);
    void formDual();
    void solveTriangular();
    void removeFromSet(Index k);
    bool formExactDual(double* rnorm, bool& ok);
    double exactDual(const double* x, double* w, double* rnorm) const;
    bool blockPivot(double* rnorm);
    bool factorBlock(const std::vector<int>& set, double* factor) const;
    bool appendToFactor(std::vector<int>& set, double* factor, int j) const;
    void removeFromFactor(std::vector<int>& set, double* factor, const std::vector<int>& positions) const;

    const double* m_a;
    int m_m;
    int m_n;
    int m_sparseRows;
    int m_threads; // for AᵀA and the large factorisations; the rest runs on the calling thread
    const double* m_b;
    double* m_x;
    // AᵀA, both triangles; unset until the rank-k update (with β = 0) and the copy of its upper
    // triangle to the lower one write every entry.
    hxnnls::DoubleBlock m_gram;
    std::vector<double> m_atb;
    hxnnls::DoubleBlock m_r; // column k: R entries of the k-th member of the positive set
    std::vector<double> m_y;    // Qᵀb over the positive set
    std::vector<double> m_z;
    std::vector<double> m_w;
    std::vector<double> m_u;
    std::vector<double> m_g;
    std::vector<int> m_index;   // positive set first (m_nsetp entries), then the zero set
    Index m_nsetp = 0;
    double m_noise = 0.0;
    GramNnlsSteps* m_steps;
};

// w = Aᵀb − AᵀA·x for the zero set, and the round-off level of that difference.
void GramSolver::formDual()
{
    // (AᵀA·x)_j for the zero set (x is 0 elsewhere), on this thread: the product is small and
    // comes once per step, where handing it to threads costs more. With few positive
    // coefficients it is the sum of their columns, otherwise one inner product per zero-set
    // column (AᵀA is symmetric, both triangles stored).
    const Index n = m_n;
    double* u = m_u.data();
    if (m_nsetp <= n - m_nsetp) {
        // The columns of the non-zero coefficients in the set's order, added eight to a pass over
        // u: each u[i] takes the same products in the same order as one column at a time, and u
        // is read and written an eighth as often.
        constexpr int kGroup = 8;
        const double* column[kGroup];
        double coefficient[kGroup];
        int pending = 0;
        auto addPending = [&]() {
            if (pending == kGroup) {
                const double *g0 = column[0], *g1 = column[1], *g2 = column[2], *g3 = column[3];
                const double *g4 = column[4], *g5 = column[5], *g6 = column[6], *g7 = column[7];
                const double x0 = coefficient[0], x1 = coefficient[1], x2 = coefficient[2], x3 = coefficient[3];
                const double x4 = coefficient[4], x5 = coefficient[5], x6 = coefficient[6], x7 = coefficient[7];
#pragma omp simd
                for (Index i = 0; i < n; ++i)
                    u[i] = u[i] + x0 * g0[i] + x1 * g1[i] + x2 * g2[i] + x3 * g3[i] + x4 * g4[i] + x5 * g5[i] +
                           x6 * g6[i] + x7 * g7[i];
            } else {
                for (int c = 0; c < pending; ++c) {
                    const double* g = column[c];
                    const double xl = coefficient[c];
#pragma omp simd
                    for (Index i = 0; i < n; ++i)
                        u[i] += xl * g[i];
                }
            }
            pending = 0;
        };
        std::fill(m_u.begin(), m_u.end(), 0.0);
        for (Index k = 0; k < m_nsetp; ++k) {
            const int l = m_index[size(k)];
            const double xl = m_x[l];
            if (xl == 0.0)
                continue;
            column[pending] = m_gram.get() + static_cast<Index>(l) * n;
            coefficient[pending] = xl;
            if (++pending == kGroup)
                addPending();
        }
        addPending();
    } else {
        for (Index p = m_nsetp; p < n; ++p) {
            const int j = m_index[size(p)];
            u[j] = dot(m_gram.get() + static_cast<Index>(j) * n, m_x, n);
        }
    }
    double scale = 0.0;
    for (Index p = 0; p < n; ++p)
        scale = std::max(scale, std::fabs(m_atb[size(p)]));
    for (Index p = m_nsetp; p < n; ++p)
        scale = std::max(scale, std::fabs(u[m_index[size(p)]]));
    m_noise = kDualNoise * scale;
    for (Index p = m_nsetp; p < n; ++p) {
        const int j = m_index[size(p)];
        m_w[size(j)] = m_atb[size(j)] - u[j];
    }
}

// z = R⁻¹·y over the positive set.
void GramSolver::solveTriangular()
{
    std::copy(m_y.begin(), m_y.begin() + m_nsetp, m_z.begin());
    if (m_nsetp == 0)
        return;
    const int k = static_cast<int>(m_nsetp);
    const int one = 1;
    dtrsv_("U", "N", "N", &k, m_r.get(), &m_n, m_z.data(), &one, 1, 1, 1);
}

// Moves the member at position k of the positive set to the zero set: the columns after it
// shift one place down and Givens rotations of rows q − 1, q restore the triangle.
void GramSolver::removeFromSet(Index k)
{
    const int removed = m_index[size(k)];
    m_x[removed] = 0.0;
    for (Index q = k + 1; q < m_nsetp; ++q) {
        double cc = 0.0, ss = 0.0;
        double* c = rcol(q);
        g1(&c[q - 1], &c[q], &cc, &ss, &c[q - 1]);
        c[q] = 0.0;
        for (Index p = q + 1; p < m_nsetp; ++p) {
            double* d = rcol(p);
            const double top = d[q - 1];
            d[q - 1] = cc * top + ss * d[q];
            d[q] = -ss * top + cc * d[q];
        }
        const double top = m_y[size(q - 1)];
        m_y[size(q - 1)] = cc * top + ss * m_y[size(q)];
        m_y[size(q)] = -ss * top + cc * m_y[size(q)];
    }
    for (Index q = k + 1; q < m_nsetp; ++q) {
        m_index[size(q - 1)] = m_index[size(q)];
        std::copy(rcol(q), rcol(q) + q, rcol(q - 1));
    }
    --m_nsetp;
    m_index[size(m_nsetp)] = removed;
}

// w = Aᵀ(b − A·x) formed from A, rnorm = ‖b − A·x‖₂; returns the tolerance within which a dual
// value counts as 0, kKuhnTucker · max‖a_j‖ · (‖b‖ + Σ‖a_k‖·|x_k|).
double GramSolver::exactDual(const double* x, double* w, double* rnorm) const
{
    const int one = 1;
    const double plus = 1.0, minus = -1.0, zero = 0.0;
    std::vector<double> r(m_b, m_b + m_m);
    dgemv_("N", &m_m, &m_n, &minus, m_a, &m_m, x, &one, &plus, r.data(), &one, 1);
    dgemv_("T", &m_m, &m_n, &plus, m_a, &m_m, r.data(), &one, &zero, w, &one, 1);
    double ax = 0.0;
    double maxNorm = 0.0;
    for (int j = 0; j < m_n; ++j) {
        const double norm = std::sqrt(G(j, j));
        ax += norm * std::fabs(x[j]);
        maxNorm = std::max(maxNorm, norm);
    }
    const double bnorm = std::sqrt(dot(m_b, m_b, m_m));
    *rnorm = std::sqrt(dot(r.data(), r.data(), m_m));
    return kKuhnTucker * maxNorm * (bnorm + ax);
}

// The dual vector Aᵀ(b − A·x) formed from A into m_w for the zero set, with the tolerance of
// its round-off in m_noise; rnorm = ‖b − A·x‖₂. False when no zero-set value exceeds it and
// the positive set's values are about 0 (the point is the solution), true when a column of the
// zero set must still enter; a positive-set value off 0 makes the point unusable (ok false).
bool GramSolver::formExactDual(double* rnorm, bool& ok)
{
    std::vector<double> w(size(m_n));
    const double tol = exactDual(m_x, w.data(), rnorm);
    ok = std::isfinite(*rnorm);
    bool enter = false;
    for (Index p = 0; p < m_n; ++p) {
        const int j = m_index[size(p)];
        const double wj = w[size(j)];
        if (!std::isfinite(wj)) {
            ok = false;
        } else if (p < m_nsetp) {
            if (std::fabs(wj) > tol)
                ok = false;
        } else {
            m_w[size(j)] = wj;
            enter = enter || wj > tol;
        }
    }
    m_noise = tol;
    return ok && enter;
}

// Cholesky factor (upper, k × k, leading dimension n) of AᵀA restricted to the index list set
// (in its order); false when LAPACK finds the block not positive definite or a column of it is
// nearly dependent on the columns before it (its squared diagonal below kDependentShare of its
// squared norm).
bool GramSolver::factorBlock(const std::vector<int>& set, double* factor) const
{
    const int k = static_cast<int>(set.size());
    const Index n = m_n;
    for (Index c = 0; c < k; ++c) {
        const double* g = m_gram.get() + static_cast<Index>(set[size(c)]) * n;
        double* f = factor + c * n;
        for (Index r = 0; r <= c; ++r)
            f[r] = g[set[size(r)]];
    }
    if (k == 0)
        return true;
    int info = 0;
    // Large blocks go through the tiles also on one thread, so that the factor has the same bits
    // at any thread count.
    if (k >= kThreadedFactorColumns)
        info = tiledCholesky(factor, k, m_n, m_threads);
    else
        dpotrf_("U", &k, factor, &m_n, &info, 1);
    if (info != 0)
        return false;
    for (Index c = 0; c < k; ++c) {
        const double d = factor[size(c + c * n)];
        if (!(d * d > kDependentShare * G(set[size(c)], set[size(c)])))
            return false;
    }
    return true;
}

// Appends column j to the set and its factor: R's new column is R⁻ᵀ·(AᵀA)(set, j) over the
// diagonal of the part orthogonal to the set. False (nothing changed) when that part is below
// kDependentShare of the column's squared norm.
bool GramSolver::appendToFactor(std::vector<int>& set, double* factor, int j) const
{
    const Index n = m_n;
    const int k = static_cast<int>(set.size());
    double* f = factor + static_cast<Index>(k) * n;
    for (Index r = 0; r < k; ++r)
        f[r] = G(set[size(r)], j);
    if (k > 0) {
        const int one = 1;
        dtrsv_("U", "T", "N", &k, factor, &m_n, f, &one, 1, 1, 1);
    }
    const double gjj = G(j, j);
    const double d2 = gjj - dot(f, f, k);
    if (!(d2 > kDependentShare * gjj))
        return false;
    f[k] = std::sqrt(d2);
    set.push_back(j);
    return true;
}

// Deletes the members at the ascending positions from the set and its factor, in one sweep.
void GramSolver::removeFromFactor(std::vector<int>& set, double* factor, const std::vector<int>& positions) const
{
    deleteFactorColumns(factor, m_n, static_cast<int>(set.size()), positions.data(), static_cast<int>(positions.size()));
    for (auto p = positions.rbegin(); p != positions.rend(); ++p)
        set.erase(set.begin() + *p);
}

// Block principal pivoting from the present point (positive set and x): every infeasible
// variable (a negative coefficient of the set, a negative gradient AᵀA·x − Aᵀb outside it) is
// exchanged at once and the set's normal equations solved by Cholesky. While exchanges fail
// to shrink the infeasible set, kBlockBackups more block exchanges are allowed, then single
// exchanges of the highest infeasible index. A feasible point is refined with the residual
// formed from A and accepted only when it meets the Kuhn–Tucker conditions checked on A; a
// zero-set column that A shows should enter is exchanged like an infeasible one. True with x
// and rnorm written; false (nothing written) when a block is not resolved, a value is not
// finite or the exchanges do not end in kBlockIterations.
bool GramSolver::blockPivot(double* rnorm)
{
    const Index n = m_n;
    const int one = 1;
    const double plus = 1.0, zero = 0.0;
    std::vector<char> inSet(size(n), 0);
    for (Index k = 0; k < m_nsetp; ++k)
        inSet[size(m_index[size(k)])] = 1;
    std::vector<char> enter(size(n), 0);
    std::vector<double> x(m_x, m_x + n);
    std::vector<double> y(size(n)), w(size(n)), xf;
    std::vector<int> set;
    // The positive block's factor, leading dimension n, left unset like R: factorBlock and
    // appendToFactor write each column down to its diagonal, and the factorisation, the solves
    // and the deletions read nothing below it.
    const hxnnls::DoubleBlock factor = hxnnls::doubleBlock(size(n) * size(n));
    double atbScale = 0.0;
    for (Index j = 0; j < n; ++j)
        atbScale = std::max(atbScale, std::fabs(m_atb[size(j)]));
    // y = AᵀA·x − Aᵀb; the tolerance of its round-off.
    auto gradient = [&]() {
        dgemv_("N", &m_n, &m_n, &plus, m_gram.get(), &m_n, x.data(), &one, &zero, y.data(), &one, 1);
        double scale = atbScale;
        for (Index j = 0; j < n; ++j) {
            scale = std::max(scale, std::fabs(y[size(j)]));
            y[size(j)] -= m_atb[size(j)];
        }
        return kDualNoise * scale;
    };
    auto collectSet = [&]() {
        set.clear();
        for (Index j = 0; j < n; ++j)
            if (inSet[size(j)])
                set.push_back(static_cast<int>(j));
    };
    // xf = ((AᵀA)_FF)⁻¹·v_F with the set's factor; returns the set's size.
    auto solveSet = [&](const std::vector<double>& v) {
        const int k = static_cast<int>(set.size());
        xf.resize(size(k));
        for (Index r = 0; r < k; ++r)
            xf[size(r)] = v[size(set[size(r)])];
        int info = 0;
        if (k > 0)
            dpotrs_("U", &k, &one, factor.get(), &m_n, xf.data(), &k, &info, 1);
        return static_cast<Index>(k);
    };
    bool factored = false;
    // The factor of the new set: updated from the present one when few members change (those
    // leaving deleted, those entering appended in ascending order), else factored anew over the
    // ascending set, as also when an entering column is nearly dependent on the set.
    auto updateOrFactor = [&]() {
        if (factored) {
            std::vector<int> leaving;
            for (Index r = 0; r < static_cast<Index>(set.size()); ++r)
                if (!inSet[size(set[size(r)])])
                    leaving.push_back(static_cast<int>(r));
            std::vector<char> member(size(n), 0);
            for (const int j : set)
                member[size(j)] = 1;
            std::vector<int> entering;
            for (Index j = 0; j < n; ++j)
                if (inSet[size(j)] && !member[size(j)])
                    entering.push_back(static_cast<int>(j));
            const Index changes = static_cast<Index>(leaving.size() + entering.size());
            if (changes * kUpdateShare <= static_cast<Index>(set.size())) {
                if (!leaving.empty())
                    removeFromFactor(set, factor.get(), leaving);
                bool appended = true;
                for (const int j : entering)
                    if (!(appended = appendToFactor(set, factor.get(), j)))
                        break;
                if (appended) {
                    if (m_steps)
                        ++m_steps->factorUpdates;
                    return true;
                }
            }
        }
        collectSet();
        return factorBlock(set, factor.get());
    };
    double tolY = gradient();
    Index fewest = n + 1;
    int backups = kBlockBackups;
    int exchanges = 0;
    std::vector<Index> infeasible;
    for (int round = 0;; ++round) {
        for (;;) {
            infeasible.clear();
            for (Index j = 0; j < n; ++j) {
                const bool bad = inSet[size(j)] ? x[size(j)] < 0.0 : (enter[size(j)] || y[size(j)] < -tolY);
                if (bad)
                    infeasible.push_back(j);
            }
            if (infeasible.empty())
                break;
            if (++exchanges > kBlockIterations)
                return false;
            const Index count = static_cast<Index>(infeasible.size());
            if (count < fewest || backups > 0) {
                if (count < fewest) {
                    fewest = count;
                    backups = kBlockBackups;
                } else {
                    --backups;
                }
                for (const Index j : infeasible)
                    inSet[size(j)] ^= 1;
            } else {
                inSet[size(infeasible.back())] ^= 1;
            }
            std::fill(enter.begin(), enter.end(), 0);
            if (!updateOrFactor())
                return false;
            const Index k = solveSet(m_atb);
            std::fill(x.begin(), x.end(), 0.0);
            for (Index r = 0; r < k; ++r) {
                if (!std::isfinite(xf[size(r)]))
                    return false;
                x[size(set[size(r)])] = xf[size(r)];
            }
            factored = true;
            tolY = gradient();
            if (m_steps)
                ++m_steps->blockSteps;
        }
        if (!factored) {
            collectSet();
            if (!factorBlock(set, factor.get()))
                return false;
            factored = true;
        }
        const double tol = exactDual(x.data(), w.data(), rnorm);
        if (!std::isfinite(*rnorm))
            return false;
        bool optimal = true;
        for (Index j = 0; j < n; ++j) {
            const double wj = w[size(j)];
            if (!std::isfinite(wj))
                return false;
            if (inSet[size(j)] ? std::fabs(wj) > tol : wj > tol) {
                optimal = false;
                enter[size(j)] = !inSet[size(j)];
            }
        }
        if (optimal) {
            std::copy(x.begin(), x.end(), m_x);
            return true;
        }
        if (round == kRefinements)
            return false;
        // x_F += ((AᵀA)_FF)⁻¹·w_F: the set's solution corrected by the exact dual.
        const Index k = solveSet(w);
        for (Index r = 0; r < k; ++r)
            x[size(set[size(r)])] += xf[size(r)];
        tolY = gradient();
        if (m_steps)
            ++m_steps->refinements;
    }
}

// Adds the rows from \a first on to the upper triangle of AᵀA and to Aᵀb, row by row from the
// products of each row's non-zeros.
void GramSolver::addSparseRows(int first)
{
    const Index n = m_n;
    const Index count = m_m - first;
    if (count <= 0)
        return;
    // The tail's non-zeros row by row (columns ascending): gathered down the columns of A in one
    // pass (the tail is mostly zeros), then sorted into rows keeping the order of the columns.
    std::vector<Index> start(size(count) + 1, 0);
    std::vector<int> rowOf;
    std::vector<int> columnOf;
    std::vector<double> valueOf;
    for (Index j = 0; j < n; ++j) {
        const double* column = m_a + j * m_m + first;
        for (Index r = 0; r < count; ++r)
            if (column[r] != 0.0) {
                ++start[size(r + 1)];
                rowOf.push_back(static_cast<int>(r));
                columnOf.push_back(static_cast<int>(j));
                valueOf.push_back(column[r]);
            }
    }
    for (Index r = 0; r < count; ++r)
        start[size(r + 1)] += start[size(r)];
    std::vector<Index> fill(start.begin(), start.end() - 1);
    std::vector<int> columns(size(start.back()));
    std::vector<double> values(size(start.back()));
    for (std::size_t e = 0; e < rowOf.size(); ++e) {
        const Index k = fill[size(rowOf[e])]++;
        columns[size(k)] = columnOf[e];
        values[size(k)] = valueOf[e];
    }
    for (Index r = 0; r < count; ++r) {
        const double br = m_b[first + r];
        for (Index p = start[size(r)]; p < start[size(r + 1)]; ++p) {
            const Index jp = columns[size(p)];
            const double vp = values[size(p)];
            m_atb[size(jp)] += vp * br;
            for (Index q = p; q < start[size(r + 1)]; ++q)
                m_gram[size(jp + columns[size(q)] * n)] += vp * values[size(q)];
        }
    }
}

bool GramSolver::run(double* rnorm, int blockStart)
{
    const Index n = m_n;
    const int one = 1;
    const double plus = 1.0, zero = 0.0;
    // The rows above the sparse tail go through the rank-k update and one product; the tail's
    // rows add their few products of non-zeros.
    const int dense = m_m - m_sparseRows;
    if (dense > 0) {
        gramUpper(m_a, m_m, dense, m_n, m_gram.get(), m_threads);
        dgemv_("T", &dense, &m_n, &plus, m_a, &m_m, m_b, &one, &zero, m_atb.data(), &one, 1);
    } else {
        std::fill(m_gram.get(), m_gram.get() + size(n) * size(n), 0.0);
        std::fill(m_atb.begin(), m_atb.end(), 0.0);
    }
    addSparseRows(dense);
    // The lower triangle from the upper one, in tiles that stay in the cache on both sides.
    constexpr Index tile = 64;
    for (Index j0 = 0; j0 < n; j0 += tile)
        for (Index i0 = j0; i0 < n; i0 += tile)
            for (Index j = j0; j < std::min(n, j0 + tile); ++j)
                for (Index i = std::max(i0, j + 1); i < std::min(n, i0 + tile); ++i)
                    m_gram[size(i + j * n)] = m_gram[size(j + i * n)];
    for (Index j = 0; j < n; ++j) {
        m_x[j] = 0.0;
        m_index[size(j)] = static_cast<int>(j);
    }
    long iter = 0;
    const long itmax = 3L * n;
    // The dual vector comes from AᵀA while that shows a column to enter; when it shows none it is
    // formed once from A, which either confirms the solution or names the column that the
    // round-off of AᵀA hid.
    bool dualFromA = false;
    bool ok = true;
    // The block stage is tried once, when the positive set first reaches blockStart; when it
    // gives up, the one-column steps go on from where they were.
    bool blockTried = blockStart < 0 || blockStart > n;
    if (!blockTried && blockStart == 0) {
        blockTried = true;
        if (blockPivot(rnorm))
            return true;
    }
    while (m_nsetp < n && m_nsetp < m_m) {
        if (!dualFromA)
            formDual();
        dualFromA = false;
        Index izmax = 0;
        double diag = 0.0;
        double ynew = 0.0;
        bool found = false;
        for (;;) {
            double wmax = m_noise;
            izmax = -1;
            for (Index p = m_nsetp; p < n; ++p) {
                const double wj = m_w[size(m_index[size(p)])];
                if (wj > wmax) {
                    wmax = wj;
                    izmax = p;
                }
            }
            if (izmax < 0)
                break;
            const int j = m_index[size(izmax)];
            // s = R⁻ᵀ·(AᵀA)(P, j): the entering column's part in the span of the set.
            double* s = rcol(m_nsetp);
            for (Index k = 0; k < m_nsetp; ++k)
                s[k] = G(m_index[size(k)], j);
            if (m_nsetp > 0) {
                const int k = static_cast<int>(m_nsetp);
                dtrsv_("U", "T", "N", &k, m_r.get(), &m_n, s, &one, 1, 1, 1);
            }
            const double gjj = G(j, j);
            const double d2 = gjj - dot(s, s, m_nsetp);
            if (!(d2 > kDependentShare * gjj))
                return false;
            diag = std::sqrt(d2);
            ynew = (m_atb[size(j)] - dot(s, m_y.data(), m_nsetp)) / diag;
            if (ynew / diag > 0.0) {
                found = true;
                break;
            }
            m_w[size(j)] = 0.0;
        }
        if (!found) {
            if (!formExactDual(rnorm, ok))
                break;
            dualFromA = true;
            continue;
        }

        const int j = m_index[size(izmax)];
        rcol(m_nsetp)[m_nsetp] = diag;
        m_y[size(m_nsetp)] = ynew;
        m_index[size(izmax)] = m_index[size(m_nsetp)];
        m_index[size(m_nsetp)] = j;
        ++m_nsetp;
        solveTriangular();

        for (;;) {
            if (++iter > itmax)
                return false;
            double alpha = 2.0;
            Index jj = -1;
            for (Index ip = 0; ip < m_nsetp; ++ip) {
                const int l = m_index[size(ip)];
                if (m_z[size(ip)] <= 0.0) {
                    const double t = -m_x[l] / (m_z[size(ip)] - m_x[l]);
                    if (alpha > t) {
                        alpha = t;
                        jj = ip;
                    }
                }
            }
            if (alpha == 2.0)
                break;
            for (Index ip = 0; ip < m_nsetp; ++ip) {
                const int l = m_index[size(ip)];
                m_x[l] += alpha * (m_z[size(ip)] - m_x[l]);
            }
            for (;;) {
                removeFromSet(jj);
                jj = -1;
                for (Index p = 0; p < m_nsetp; ++p) {
                    if (m_x[m_index[size(p)]] <= 0.0) {
                        jj = p;
                        break;
                    }
                }
                if (jj < 0)
                    break;
            }
            solveTriangular();
        }
        for (Index ip = 0; ip < m_nsetp; ++ip)
            m_x[m_index[size(ip)]] = m_z[size(ip)];
        if (m_steps)
            ++m_steps->columnSteps;
        if (!blockTried && m_nsetp >= blockStart) {
            blockTried = true;
            if (blockPivot(rnorm))
                return true;
        }
    }
    if (m_nsetp == n || m_nsetp == m_m)
        formExactDual(rnorm, ok);
    return ok;
}

} // namespace

void deleteFactorColumn(double* r, int ld, int k, int p)
{
    deleteFactorColumns(r, ld, k, &p, 1);
}

// One deletion after another, highest position first, moves each later column one place down
// and gives it the rotations of the deletion in turn. Here every kept column is read once and
// written once at its final place: it takes, from the highest deletion below it to the lowest,
// each deletion's rotations made by the columns before it and then makes its own, so that every
// entry sees the same rotations in the same order. The rotations of one deletion on one column
// follow each other (each works on the row the one before it wrote), so kRemovalColumns kept
// columns go together: the rotations that one deletion made before the group are applied to its
// columns side by side, and each column then takes the ones made within the group in turn.
void deleteFactorColumns(double* r, int ld, int k, const int* positions, int count)
{
    constexpr Index kRemovalColumns = 4;
    if (count <= 0 || positions[0] < 0 || positions[count - 1] >= k)
        return;
    for (int d = 1; d < count; ++d)
        if (positions[d] <= positions[d - 1])
            return;
    const Index n = ld;
    const Index columns = k;
    const Index stages = count;
    // Rotations of the deletion of positions[d] for rows q, q + 1 at [d · k + q].
    std::vector<double> cs(static_cast<std::size_t>(stages * columns)), sn(cs.size());
    // The group's columns while they take the rotations, rows 0 to their original position.
    std::vector<double> work(static_cast<std::size_t>(kRemovalColumns * columns));
    Index original[kRemovalColumns];
    double* g[kRemovalColumns];
    for (Index i = 0; i < kRemovalColumns; ++i)
        g[i] = work.data() + i * columns;
    auto rotate = [&](double* f, Index d, Index from, Index to) {
        const double* c = cs.data() + d * columns;
        const double* s = sn.data() + d * columns;
        for (Index q = from; q < to; ++q) {
            const double top = f[q];
            f[q] = c[q] * top + s[q] * f[q + 1];
            f[q + 1] = -s[q] * top + c[q] * f[q + 1];
        }
    };
    // Columns before the lowest deletion keep their place and entries.
    Index next = positions[0] + 1;
    Index deleted = 1; // deletions below next
    Index place = positions[0];
    while (next < columns) {
        Index group = 0;
        for (; group < kRemovalColumns && next < columns; ++next) {
            if (deleted < stages && next == positions[deleted]) {
                ++deleted;
                continue;
            }
            original[group] = next;
            const double* from = r + next * n;
            std::copy(from, from + next + 1, g[group]);
            ++group;
        }
        // The deletions from the highest below the group's last column down to the lowest.
        for (Index d = stages - 1; d >= 0; --d) {
            const Index p = positions[d];
            // Members above p take this deletion; their place before it: the original one less the
            // higher deletions below them (all of which lie below the group's first member above p).
            Index first = 0;
            while (first < group && original[first] < p)
                ++first;
            if (first == group)
                continue;
            Index higher = 0;
            for (Index e = d + 1; e < stages && positions[e] < original[first]; ++e)
                ++higher;
            // New place of member first in this deletion; the others follow it one by one.
            const Index c0 = original[first] - higher - 1;
            const Index members = group - first;
            if (members == kRemovalColumns) {
                const double* c = cs.data() + d * columns;
                const double* s = sn.data() + d * columns;
                for (Index q = p; q < c0; ++q) {
                    const double cq = c[q], sq = s[q];
                    for (Index i = 0; i < kRemovalColumns; ++i) {
                        double* f = g[i];
                        const double top = f[q];
                        f[q] = cq * top + sq * f[q + 1];
                        f[q + 1] = -sq * top + cq * f[q + 1];
                    }
                }
            } else {
                for (Index i = first; i < group; ++i)
                    rotate(g[i], d, p, c0);
            }
            for (Index i = first; i < group; ++i) {
                const Index c = c0 + (i - first);
                double* f = g[i];
                rotate(f, d, c0, c);
                double* cd = cs.data() + d * columns + c;
                double* sd = sn.data() + d * columns + c;
                g1(&f[c], &f[c + 1], cd, sd, &f[c]);
                f[c + 1] = 0.0;
            }
        }
        for (Index i = 0; i < group; ++i, ++place)
            std::copy(g[i], g[i] + place + 2, r + place * n);
    }
}

// A quarter of the columns: point sources under Green matrices, whose exchanges converge slowly
// on the squared condition, end with fewer positive coefficients and stay with the one-column
// steps, which are cheap while the set is small. Once the set holds a quarter of the columns,
// every further step forms the dual from AᵀA over the whole set (O(n·k) reads of an n × n
// matrix that no longer fits the cache); from 256 columns on, the factorisations of the block
// stage, on the same one thread, cost less than those steps (a 717-column system that ends
// with 472 positive: 870 steps, 60 ms, against 239 steps and 15 exchanges, 30 ms). Below that
// the whole solve takes a few milliseconds either way.
int gramNnlsBlockStart(int n)
{
    return n >= 256 ? n / 4 : -1;
}

bool gramNnls(const double* a, int m, int n, const double* b, double* x, double* rnorm, int blockStart,
              GramNnlsSteps* steps, int sparseRows, int threads)
{
    if (m < n || n <= 0)
        return false;
    if (steps)
        *steps = GramNnlsSteps{};
    GramSolver solver(a, m, n, b, x, std::max(0, std::min(sparseRows, m)), steps,
                      threads > 0 ? threads : hxreconmath::tileThreads());
    return solver.run(rnorm, blockStart == kGramNnlsDefaultBlockStart ? gramNnlsBlockStart(n) : blockStart);
}
