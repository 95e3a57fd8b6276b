// Lawson–Hanson NNLS with its Householder (H12) and Givens (G1) helpers.
//
// `nnls` makes the pivot choices of the published algorithm, but holds the working matrix so
// that the level-2 BLAS can do its work: the columns are kept physically in the order of the
// index array (positive set first, then the zero set), so the zero set is one contiguous block.
// Each Householder reflector is applied to that block with one dgemv and one dger, the dual
// vector is one dgemv, the triangular solve one dtrsv and the row rotations drot. The caller's
// column order is restored before returning. Positions are 64-bit throughout.

#include "hxreconmath/nnls/nnls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy,
            std::size_t transLength);
void dger_(const int* m, const int* n, const double* alpha, const double* x, const int* incx, const double* y,
           const int* incy, double* a, const int* lda);
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a, const int* lda,
            double* x, const int* incx, std::size_t uploLength, std::size_t transLength, std::size_t diagLength);
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c, const double* s);
}

namespace {

constexpr double kFactor = 0.01;

using Index = std::ptrdiff_t;

} // namespace

double d_sign(double& a, double& b)
{
    const double x = std::fabs(a);
    return b >= 0 ? x : -x;
}

void g1(double* a, double* b, double* cterm, double* sterm, double* sig)
{
    if (std::fabs(*a) > std::fabs(*b)) {
        const double xr = *b / *a;
        const double yr = std::sqrt(1.0 + xr * xr);
        double one = 1.0 / yr;
        *cterm = d_sign(one, *a);
        *sterm = *cterm * xr;
        *sig = std::fabs(*a) * yr;
    } else if (*b != 0.0) {
        const double xr = *a / *b;
        const double yr = std::sqrt(1.0 + xr * xr);
        double one = 1.0 / yr;
        *sterm = d_sign(one, *b);
        *cterm = *sterm * xr;
        *sig = std::fabs(*b) * yr;
    } else {
        *sig = 0.0;
        *cterm = 0.0;
        *sterm = 1.0;
    }
}

void h12(int mode, int* lpivot, int* l1, int m, double* u, int* iue, double* up, double* c, int* ice, int* icv,
         int* ncv)
{
    const int lp = *lpivot;
    const int first = *l1;
    if (lp <= 0 || lp >= first || first > m)
        return;
    const Index ustride = *iue;
    // u(j) of the published routine: element j (1-based) with stride iue.
    auto U = [&](Index j) -> double& { return u[(j - 1) * ustride]; };
    double cl = std::fabs(U(lp));
    if (mode != 2) {
        for (Index j = first; j <= m; ++j)
            cl = std::max(std::fabs(U(j)), cl);
        if (cl <= 0.0)
            return;
        const double clinv = 1.0 / cl;
        double sm = (U(lp) * clinv) * (U(lp) * clinv);
        for (Index j = first; j <= m; ++j)
            sm += (U(j) * clinv) * (U(j) * clinv);
        cl *= std::sqrt(sm);
        if (U(lp) > 0.0)
            cl = -cl;
        *up = U(lp) - cl;
        U(lp) = cl;
    } else if (cl <= 0.0) {
        return;
    }
    if (*ncv <= 0)
        return;
    const double b = *up * U(lp);
    if (b >= 0.0)
        return;
    const double binv = 1.0 / b;
    const Index cstride = *ice;
    const Index vstride = *icv;
    for (Index jv = 0; jv < *ncv; ++jv) {
        double* cv = c + jv * vstride;
        auto C = [&](Index i) -> double& { return cv[(i - 1) * cstride]; };
        double sm = C(lp) * *up;
        for (Index i = first; i <= m; ++i)
            sm += C(i) * U(i);
        if (sm != 0.0) {
            sm *= binv;
            C(lp) += sm * *up;
            for (Index i = first; i <= m; ++i)
                C(i) += sm * U(i);
        }
    }
}

namespace {

// The working state of one solve. Positions p are 1-based as in the published algorithm; the
// column listed at index position p is stored physically at column p − 1 of a.
class BlockedNnls {
public:
    BlockedNnls(double* a, int mda, int m, int n, double* b, double* x, double* w, double* zz, int* index)
        : m_a(a), m_mda(mda), m_m(m), m_n(n), m_b(b), m_x(x), m_w(w), m_zz(zz), m_index(index),
          m_work(static_cast<std::size_t>(std::max(m, n)) + 1), m_column(static_cast<std::size_t>(m))
    {
    }

    int run(double* rnorm);

private:
    double* col(Index p) const { return m_a + (p - 1) * static_cast<Index>(m_mda); }
    double& A(Index row, Index p) const { return col(p)[row - 1]; }
    int& I(Index p) const { return m_index[p - 1]; }
    double& X(Index j) const { return m_x[j - 1]; }
    double& W(Index j) const { return m_w[j - 1]; }
    double& Z(Index i) const { return m_zz[i - 1]; }
    double& B(Index i) const { return m_b[i - 1]; }

    void computeDual();
    void applyReflector(Index pivotPosition, double up);
    void solveTriangular();
    void removeFromSet(Index jj);
    void swapColumns(Index p, Index q);
    void restoreColumnOrder();

    double* m_a;
    int m_mda;
    int m_m;
    int m_n;
    double* m_b;
    double* m_x;
    double* m_w;
    double* m_zz;
    int* m_index;
    Index m_iz1 = 1;
    Index m_nsetp = 0;
    Index m_npp1 = 1;
    std::vector<double> m_work;
    std::vector<double> m_column;
};

// w(j) = Σ over rows npp1..m of a(l, j)·b(l) for every j in the zero set, in one dgemv.
void BlockedNnls::computeDual()
{
    const int rows = static_cast<int>(m_m - m_npp1 + 1);
    const int cols = static_cast<int>(m_n - m_iz1 + 1);
    if (cols <= 0)
        return;
    double* wz = m_work.data();
    if (rows <= 0) {
        std::fill(wz, wz + cols, 0.0);
    } else {
        const double one = 1.0;
        const double zero = 0.0;
        const int inc = 1;
        dgemv_("T", &rows, &cols, &one, &A(m_npp1, m_iz1), &m_mda, &B(m_npp1), &inc, &zero, wz, &inc, 1);
    }
    for (Index p = m_iz1; p <= m_n; ++p)
        W(I(p)) = wz[p - m_iz1];
}

// Applies the reflector stored in the column at pivotPosition (pivot row nsetp, u in rows
// npp1..m, up its first component) to every column of the zero set.
void BlockedNnls::applyReflector(Index pivotPosition, double up)
{
    const Index pivot = m_nsetp;
    const double* u = col(pivotPosition);
    // As H12: nothing to do without rows below the pivot.
    if (m_npp1 > m_m || std::fabs(u[pivot - 1]) <= 0.0)
        return;
    const double bb = up * u[pivot - 1];
    if (bb >= 0.0)
        return;
    const int cols = static_cast<int>(m_n - m_iz1 + 1);
    const int rows = static_cast<int>(m_m - pivot + 1);
    if (cols <= 0 || rows <= 0)
        return;
    // v = (up, u(npp1..m)) over rows pivot..m.
    double* v = m_column.data();
    v[0] = up;
    std::copy(u + pivot, u + m_m, v + 1);
    double* s = m_work.data();
    const double one = 1.0;
    const double zero = 0.0;
    const int inc = 1;
    dgemv_("T", &rows, &cols, &one, &A(pivot, m_iz1), &m_mda, v, &inc, &zero, s, &inc, 1);
    const double binv = 1.0 / bb;
    for (int k = 0; k < cols; ++k)
        s[k] *= binv;
    dger_(&rows, &cols, &one, v, &inc, s, &inc, &A(pivot, m_iz1), &m_mda);
}

// Back substitution of the triangular system of the positive set into zz.
void BlockedNnls::solveTriangular()
{
    if (m_nsetp <= 0)
        return;
    const int n = static_cast<int>(m_nsetp);
    const int inc = 1;
    dtrsv_("U", "N", "N", &n, m_a, &m_mda, m_zz, &inc, 1, 1, 1);
}

void BlockedNnls::swapColumns(Index p, Index q)
{
    if (p == q)
        return;
    std::swap_ranges(col(p), col(p) + m_m, col(q));
}

// Moves the coefficient at position jj of the positive set to the zero set, restoring the
// triangular form with Givens rotations of rows jpos − 1 and jpos.
void BlockedNnls::removeFromSet(Index jj)
{
    const int removed = I(jj);
    X(removed) = 0.0;
    for (Index jpos = jj + 1; jpos <= m_nsetp; ++jpos) {
        // The column listed at jpos still sits physically at jpos; it moves to jpos − 1 below.
        double cc = 0.0;
        double ss = 0.0;
        double* pivotColumn = col(jpos);
        g1(&pivotColumn[jpos - 2], &pivotColumn[jpos - 1], &cc, &ss, &pivotColumn[jpos - 2]);
        pivotColumn[jpos - 1] = 0.0;
        // Only the removed column and the columns after jpos hold entries in these two rows;
        // the columns already shifted are zero there.
        const int inc = m_mda;
        const int one = 1;
        drot_(&one, &A(jpos - 1, jj), &inc, &A(jpos, jj), &inc, &cc, &ss);
        const int rest = static_cast<int>(m_n - jpos);
        if (rest > 0)
            drot_(&rest, &A(jpos - 1, jpos + 1), &inc, &A(jpos, jpos + 1), &inc, &cc, &ss);
        const double temp = B(jpos - 1);
        B(jpos - 1) = cc * temp + ss * B(jpos);
        B(jpos) = -ss * temp + cc * B(jpos);
    }
    // Shift the columns jj + 1..nsetp one place down and put the removed one after them, in
    // the index array and physically.
    std::copy(col(jj), col(jj) + m_m, m_column.begin());
    for (Index p = jj + 1; p <= m_nsetp; ++p) {
        I(p - 1) = I(p);
        std::copy(col(p), col(p) + m_m, col(p - 1));
    }
    std::copy(m_column.begin(), m_column.end(), col(m_nsetp));
    m_npp1 = m_nsetp;
    --m_nsetp;
    --m_iz1;
    I(m_iz1) = removed;
}

// Puts every column back at the position of its number.
void BlockedNnls::restoreColumnOrder()
{
    std::vector<Index> where(static_cast<std::size_t>(m_n) + 1);
    for (Index p = 1; p <= m_n; ++p)
        where[static_cast<std::size_t>(I(p))] = p;
    // phys[p] = the column now stored at physical position p.
    std::vector<int> phys(static_cast<std::size_t>(m_n) + 1);
    for (Index p = 1; p <= m_n; ++p)
        phys[static_cast<std::size_t>(p)] = I(p);
    for (Index target = 1; target <= m_n; ++target) {
        const Index from = where[static_cast<std::size_t>(target)];
        if (from == target)
            continue;
        swapColumns(target, from);
        const int displaced = phys[static_cast<std::size_t>(target)];
        phys[static_cast<std::size_t>(from)] = displaced;
        where[static_cast<std::size_t>(displaced)] = from;
        phys[static_cast<std::size_t>(target)] = static_cast<int>(target);
        where[static_cast<std::size_t>(target)] = target;
    }
}

int BlockedNnls::run(double* rnorm)
{
    const Index m = m_m;
    const Index n = m_n;
    long iter = 0;
    const long itmax = 3L * n;
    for (Index i = 1; i <= n; ++i) {
        X(i) = 0.0;
        I(i) = static_cast<int>(i);
    }
    int mode = 1;
    bool quit = false;
    while (!quit && m_iz1 <= n && m_nsetp < m) {
        computeDual();
        Index izmax = 0;
        int j = 0;
        double up = 0.0;
        for (;;) {
            double wmax = 0.0;
            izmax = 0;
            for (Index iz = m_iz1; iz <= n; ++iz) {
                const double wj = W(I(iz));
                if (wj > wmax) {
                    wmax = wj;
                    izmax = iz;
                }
            }
            if (wmax <= 0.0) {
                quit = true;
                break;
            }
            j = I(izmax);
            double* cj = col(izmax);
            const double asave = cj[m_npp1 - 1];
            int pivot = static_cast<int>(m_npp1);
            int next = static_cast<int>(m_npp1 + 1);
            int one = 1;
            int zero = 0;
            h12(1, &pivot, &next, m_m, cj, &one, &up, nullptr, &one, &one, &zero);
            double unorm = 0.0;
            for (Index l = 1; l <= m_nsetp; ++l)
                unorm += cj[l - 1] * cj[l - 1];
            unorm = std::sqrt(unorm);
            if ((unorm + std::fabs(cj[m_npp1 - 1]) * kFactor) - unorm > 0.0) {
                std::copy(m_b, m_b + m, m_zz);
                h12(2, &pivot, &next, m_m, cj, &one, &up, m_zz, &one, &one, &one);
                const double ztest = Z(m_npp1) / cj[m_npp1 - 1];
                if (ztest > 0.0)
                    break;
            }
            cj[m_npp1 - 1] = asave;
            W(j) = 0.0;
        }
        if (quit)
            break;

        // Accept column j into the positive set.
        std::copy(m_zz, m_zz + m, m_b);
        I(izmax) = I(m_iz1);
        I(m_iz1) = j;
        swapColumns(izmax, m_iz1);
        const Index jpos = m_iz1;
        ++m_iz1;
        m_nsetp = m_npp1;
        ++m_npp1;
        if (m_iz1 <= n)
            applyReflector(jpos, up);
        if (m_nsetp != m) {
            double* cj = col(jpos);
            std::fill(cj + m_npp1 - 1, cj + m, 0.0);
        }
        W(j) = 0.0;
        solveTriangular();

        // Step back along the segment while a coefficient of the set would turn negative.
        for (;;) {
            ++iter;
            if (iter > itmax) {
                mode = 3;
                std::fputs("\n NNLS quitting on iteration count.\n", stdout);
                std::fflush(stdout);
                quit = true;
                break;
            }
            double alpha = 2.0;
            Index jj = 0;
            for (Index ip = 1; ip <= m_nsetp; ++ip) {
                const int l = I(ip);
                if (Z(ip) <= 0.0) {
                    const double t = -X(l) / (Z(ip) - X(l));
                    if (alpha > t) {
                        alpha = t;
                        jj = ip;
                    }
                }
            }
            if (alpha == 2.0)
                break;
            for (Index ip = 1; ip <= m_nsetp; ++ip) {
                const int l = I(ip);
                X(l) += alpha * (Z(ip) - X(l));
            }
            for (;;) {
                removeFromSet(jj);
                jj = 0;
                for (Index p = 1; p <= m_nsetp; ++p) {
                    if (X(I(p)) <= 0.0) {
                        jj = p;
                        break;
                    }
                }
                if (jj == 0)
                    break;
            }
            std::copy(m_b, m_b + m, m_zz);
            solveTriangular();
        }
        if (quit)
            break;
        for (Index ip = 1; ip <= m_nsetp; ++ip)
            X(I(ip)) = Z(ip);
    }

    double sm = 0.0;
    if (m_npp1 <= m) {
        for (Index l = m_npp1; l <= m; ++l)
            sm += B(l) * B(l);
    } else {
        std::fill(m_w, m_w + n, 0.0);
    }
    *rnorm = std::sqrt(sm);
    restoreColumnOrder();
    return mode;
}

} // namespace

int nnls(double* a, int mda, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz, int* index,
         int* mode)
{
    *mode = 1;
    if (m <= 0 || n <= 0) {
        *mode = 2;
        return 0;
    }
    BlockedNnls solver(a, mda, m, n, b, x, w, zz, index);
    *mode = solver.run(rnorm);
    return 0;
}
