// The loop-by-loop Lawson–Hanson NNLS, kept as the oracle of the library's blocked routine: the
// same pivot choices, working on one column at a time. Addresses its arrays 1-based, as the
// published algorithm is written.

#include "ReferenceNnls.h"

#include <cmath>
#include <cstdio>

#include <algorithm>

// Minimises the norm of Ax - b with no x below zero, by growing a set of columns whose
// coefficients may be positive. Each outer pass picks the zero-set column with the largest dual
// value, and h12 reflects it into the triangle that a and b are gradually turned into. Back
// substitution then gives trial coefficients in zz. If one is not positive, the inner loop moves x
// only part of the way, drops the blocking column and repairs the triangle with g1. index, nsetp,
// npp1 and iz1 must change together, since they describe the same split of the columns.
constexpr double kFactor = 0.01;

namespace {

// Magnitude of a with the sign of b; a zero b counts as positive.
double d_sign(double& a, double& b)
{
    const double x = std::fabs(a);
    return b >= 0 ? x : -x;
}

// Builds the rotation that turns (a, b) into (sig, 0). Dividing the smaller by the larger avoids
// squaring large values: for (3, 4), xr is 0.75 and yr 1.25, giving cosine 0.6, sine 0.8 and sig
// 5. The caller passes the same element as a and sig, so sig must be written only after the last
// read of a.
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

// Mode 1 builds a Householder reflection from u and then applies it to ncv vectors of c; mode 2
// applies one built earlier. The reflection lives partly in u and partly in up, so both must be
// kept unchanged between the two calls.
void h12(int mode, int* lpivot, int* l1, int m, double* u, int* iue, double* up, double* c, int* ice, int* icv,
         int* ncv)
{
    const int lp = *lpivot;
    const int first = *l1;
    if (lp <= 0 || lp >= first || first > m)
        return;
    const int ustride = *iue;
    // u(j) of the published routine: element j (1-based) with stride iue.
    auto U = [&](int j) -> double& { return u[(j - 1) * ustride]; };
    double cl = std::fabs(U(lp));
    if (mode != 2) {
        for (int j = first; j <= m; ++j)
            cl = std::max(std::fabs(U(j)), cl);
        if (cl <= 0.0)
            return;
        // Scaling by the largest magnitude keeps the squares from overflowing or vanishing.
        const double clinv = 1.0 / cl;
        double sm = (U(lp) * clinv) * (U(lp) * clinv);
        for (int j = first; j <= m; ++j)
            sm += (U(j) * clinv) * (U(j) * clinv);
        cl *= std::sqrt(sm);
        // Giving cl the sign opposite to the pivot makes the subtraction below add magnitudes, so
        // no digits cancel. For u = (3, 4), cl becomes -5 and up 8.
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
    const int cstride = *ice;
    const int vstride = *icv;
    for (int jv = 0; jv < *ncv; ++jv) {
        double* cv = c + jv * vstride;
        auto C = [&](int i) -> double& { return cv[(i - 1) * cstride]; };
        double sm = C(lp) * *up;
        for (int i = first; i <= m; ++i)
            sm += C(i) * U(i);
        if (sm != 0.0) {
            sm *= binv;
            C(lp) += sm * *up;
            for (int i = first; i <= m; ++i)
                C(i) += sm * U(i);
        }
    }
}

} // namespace

// Overwrites a and b with their transformed values; x and w need n elements, zz m and index n. The
// outcome is in mode, not in the return value: 1 solved, 2 bad dimensions, 3 iteration limit
// reached.
int referenceNnls(double* a, int mda, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz, int* index,
         int* mode)
{
    *mode = 1;
    if (m <= 0 || n <= 0) {
        *mode = 2;
        return 0;
    }
    // 1-based accessors over the caller's arrays.
    auto A = [&](int i, int j) -> double& { return a[(i - 1) + static_cast<long>(j - 1) * mda]; };
    auto col = [&](int j) { return a + static_cast<long>(j - 1) * mda; };
    auto B = [&](int i) -> double& { return b[i - 1]; };
    auto X = [&](int i) -> double& { return x[i - 1]; };
    auto W = [&](int i) -> double& { return w[i - 1]; };
    auto Z = [&](int i) -> double& { return zz[i - 1]; };
    auto I = [&](int i) -> int& { return index[i - 1]; };

    int iter = 0;
    const int itmax = 3 * n;
    for (int i = 1; i <= n; ++i) {
        X(i) = 0.0;
        I(i) = i;
    }
    // Positions 1..nsetp of index hold the positive set in triangle order, and iz1..iz2 the zero
    // set. Between passes, iz1 and npp1 both equal nsetp + 1.
    int iz2 = n;
    int iz1 = 1;
    int nsetp = 0;
    int npp1 = 1;
    int one = 1;
    int zero = 0;
    double up = 0.0;

    // Back substitution of the triangular system of the positive set into zz.
    auto solveTriangular = [&]() {
        // Runs from the last row up, subtracting the coefficient just found from the rows above
        // before dividing by the next diagonal.
        for (int l = 1; l <= nsetp; ++l) {
            const int ip = nsetp + 1 - l;
            if (l != 1) {
                for (int ii = 1; ii <= ip; ++ii)
                    Z(ii) -= A(ii, I(ip + 1)) * Z(ip + 1);
            }
            Z(ip) /= A(ip, I(ip));
        }
    };

    bool bQuit = false;
    while (!bQuit && iz1 <= iz2 && nsetp < m) {
        for (int iz = iz1; iz <= iz2; ++iz) {
            const int j = I(iz);
            double sm = 0.0;
            // The rows above npp1 are solved exactly by the positive set, so only the rows below
            // carry residual into the dual value.
            for (int l = npp1; l <= m; ++l)
                sm += A(l, j) * B(l);
            W(j) = sm;
        }
        int j = 0;
        int izmax = 0;
        for (;;) {
            double wmax = 0.0;
            izmax = 0;
            for (int iz = iz1; iz <= iz2; ++iz) {
                const int jj = I(iz);
                if (W(jj) > wmax) {
                    wmax = W(jj);
                    izmax = iz;
                }
            }
            if (wmax <= 0.0) {
                bQuit = true;
                break;
            }
            j = I(izmax);
            // Mode 1 changes just this element of the column, so restoring it undoes a rejected
            // candidate.
            const double asave = A(npp1, j);
            int pivot = npp1;
            int next = npp1 + 1;
            h12(1, &pivot, &next, m, col(j), &one, &up, nullptr, &one, &one, &zero);
            double unorm = 0.0;
            for (int l = 1; l <= nsetp; ++l)
                unorm += A(l, j) * A(l, j);
            unorm = std::sqrt(unorm);
            // Rejects a column nearly dependent on the set. With unorm 1 and a pivot of 1e-15, the
            // sum rounds back to 1 and the difference is 0.
            if ((unorm + std::fabs(A(npp1, j)) * kFactor) - unorm > 0.0) {
                for (int l = 1; l <= m; ++l)
                    Z(l) = B(l);
                h12(2, &pivot, &next, m, col(j), &one, &up, zz, &one, &one, &one);
                const double ztest = Z(npp1) / A(npp1, j);
                if (ztest > 0.0)
                    break;
            }
            A(npp1, j) = asave;
            // Zeroing the dual value makes the next search pass over this column.
            W(j) = 0.0;
        }
        if (bQuit)
            break;

        // Accept column j into the positive set.
        for (int l = 1; l <= m; ++l)
            B(l) = Z(l);
        // Swaps j to the front of the zero set, so advancing iz1 hands it to the positive set.
        I(izmax) = I(iz1);
        I(iz1) = j;
        ++iz1;
        nsetp = npp1;
        ++npp1;
        if (iz1 <= iz2) {
            int pivot = nsetp;
            int next = npp1;
            for (int jz = iz1; jz <= iz2; ++jz) {
                const int jj = I(jz);
                h12(2, &pivot, &next, m, col(j), &one, &up, col(jj), &one, &mda, &one);
            }
        }
        // The entries below the diagonal still held the reflection, so they can be cleared only
        // after the other columns have been transformed.
        if (nsetp != m) {
            for (int l = npp1; l <= m; ++l)
                A(l, j) = 0.0;
        }
        W(j) = 0.0;
        solveTriangular();

        // Inner loop: step back along the segment while a coefficient of the set would turn
        // negative.
        for (;;) {
            ++iter;
            if (iter > itmax) {
                *mode = 3;
                std::fputs("\n NNLS quitting on iteration count.\n", stdout);
                std::fflush(stdout);
                bQuit = true;
                break;
            }
            // 2 means that nothing blocks, as a real step ratio is at most 1. With X = 2 and Z =
            // -1, t is 2/3 and the step brings X to 0.
            double alpha = 2.0;
            int jj = 0;
            for (int ip = 1; ip <= nsetp; ++ip) {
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
            for (int ip = 1; ip <= nsetp; ++ip) {
                const int l = I(ip);
                X(l) += alpha * (Z(ip) - X(l));
            }
            // Move coefficients from the positive set to the zero set while one is not positive.
            int i = I(jj);
            for (;;) {
                // Set outright, since the step may leave a rounding remainder.
                X(i) = 0.0;
                if (jj != nsetp) {
                    ++jj;
                    // Each column after the removed one moves one place left, leaving one entry
                    // under the diagonal. The rotation clears it and must also act on the other
                    // columns, of both sets, and on b to keep the system equivalent.
                    for (int jpos = jj; jpos <= nsetp; ++jpos) {
                        const int ii = I(jpos);
                        I(jpos - 1) = ii;
                        double cc = 0.0;
                        double ss = 0.0;
                        g1(&A(jpos - 1, ii), &A(jpos, ii), &cc, &ss, &A(jpos - 1, ii));
                        A(jpos, ii) = 0.0;
                        for (int l = 1; l <= n; ++l) {
                            if (l != ii) {
                                const double temp = A(jpos - 1, l);
                                A(jpos - 1, l) = cc * temp + ss * A(jpos, l);
                                A(jpos, l) = -ss * temp + cc * A(jpos, l);
                            }
                        }
                        const double temp = B(jpos - 1);
                        B(jpos - 1) = cc * temp + ss * B(jpos);
                        B(jpos) = -ss * temp + cc * B(jpos);
                    }
                }
                npp1 = nsetp;
                --nsetp;
                --iz1;
                I(iz1) = i;
                // Any other coefficient of the set that is no longer positive follows.
                bool bMore = false;
                // Rounding can bring further coefficients to zero or below, so the set is scanned
                // again from its start after each removal.
                for (jj = 1; jj <= nsetp; ++jj) {
                    i = I(jj);
                    if (X(i) <= 0.0) {
                        bMore = true;
                        break;
                    }
                }
                if (!bMore)
                    break;
            }
            // The earlier back substitution overwrote zz, so it restarts from the rotated b.
            for (int l = 1; l <= m; ++l)
                Z(l) = B(l);
            solveTriangular();
        }
        if (bQuit)
            break;
        for (int ip = 1; ip <= nsetp; ++ip)
            X(I(ip)) = Z(ip);
    }

    double sm = 0.0;
    // What is left of b below the triangle is the residual. When the set fills all m rows there is
    // none, so the norm and the dual values are zero.
    if (npp1 <= m) {
        for (int l = npp1; l <= m; ++l)
            sm += B(l) * B(l);
    } else {
        for (int j = 1; j <= n; ++j)
            W(j) = 0.0;
    }
    *rnorm = std::sqrt(sm);
    return 0;
}
