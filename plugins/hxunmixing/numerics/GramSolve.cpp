#include "numerics/GramSolve.h"

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hxunmix {

namespace {

/// Rows per block of the passes over a cube: fixed, so that the partial sums are the same for any
/// number of threads.
constexpr VTNT::Subscript kRows = 4096;

std::size_t blocksOf(VTNT::Subscript nRows) { return static_cast<std::size_t>((nRows + kRows - 1) / kRows); }

/// Row i of the fit C·S into vFit (one entry a column of S), summed component after component.
void fittedRow(const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S, VTNT::Subscript i, std::vector<double>& vFit)
{
    const VTNT::Subscript nK = C.num_cols(), nN = S.num_cols();
    std::fill(vFit.begin(), vFit.end(), 0.0);
    for (VTNT::Subscript c = 0; c < nK; ++c) {
        const double a = C[i][c];
        const double* row = S[c];
        for (VTNT::Subscript j = 0; j < nN; ++j)
            vFit[static_cast<std::size_t>(j)] += a * row[j];
    }
}

/// The Cholesky factor L (lower, row by row in \a L, n × n) of the n × n matrix \a M; false when a
/// pivot is not positive.
bool cholesky(const double* M, int n, double* L)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = M[i * n + j];
            for (int p = 0; p < j; ++p)
                s -= L[i * n + p] * L[j * n + p];
            if (i == j) {
                if (!(s > 0.0))
                    return false;
                L[i * n + i] = std::sqrt(s);
            } else {
                L[i * n + j] = s / L[j * n + j];
            }
        }
    return true;
}

/// Solves L·Lᵀ·z = b in place (b becomes z).
void choleskySolve(const double* L, int n, double* b)
{
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int p = 0; p < i; ++p)
            s -= L[i * n + p] * b[p];
        b[i] = s / L[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int p = i + 1; p < n; ++p)
            s -= L[p * n + i] * b[p];
        b[i] = s / L[i * n + i];
    }
}

/// Rows [i0, i1) of X = A·P for P of n rows and K columns (row after row in \a P), four rows at
/// a time with the sums in registers: each sum starts at 0 and adds a[j]·p[j] in the order of j,
/// as one row at a time does.
template <int K>
void productRows(const VTNT::Matrix<double>& A, const double* P, VTNT::Subscript n, VTNT::Subscript i0,
                 VTNT::Subscript i1, VTNT::Matrix<double>& X)
{
    VTNT::Subscript i = i0;
    for (; i + 4 <= i1; i += 4) {
        const double* a0 = A[i];
        const double* a1 = A[i + 1];
        const double* a2 = A[i + 2];
        const double* a3 = A[i + 3];
        double s0[K] = {}, s1[K] = {}, s2[K] = {}, s3[K] = {};
        for (VTNT::Subscript j = 0; j < n; ++j) {
            const double* p = P + j * K;
            const double b0 = a0[j], b1 = a1[j], b2 = a2[j], b3 = a3[j];
            for (int c = 0; c < K; ++c) {
                s0[c] += b0 * p[c];
                s1[c] += b1 * p[c];
                s2[c] += b2 * p[c];
                s3[c] += b3 * p[c];
            }
        }
        for (int c = 0; c < K; ++c) {
            X[i][c] = s0[c];
            X[i + 1][c] = s1[c];
            X[i + 2][c] = s2[c];
            X[i + 3][c] = s3[c];
        }
    }
    for (; i < i1; ++i) {
        const double* a = A[i];
        double s[K] = {};
        for (VTNT::Subscript j = 0; j < n; ++j) {
            const double* p = P + j * K;
            for (int c = 0; c < K; ++c)
                s[c] += a[j] * p[c];
        }
        for (int c = 0; c < K; ++c)
            X[i][c] = s[c];
    }
}

/// The same for any column count.
void productRows(const VTNT::Matrix<double>& A, const double* P, VTNT::Subscript n, VTNT::Subscript k,
                 VTNT::Subscript i0, VTNT::Subscript i1, VTNT::Matrix<double>& X)
{
    switch (k) {
    case 1: return productRows<1>(A, P, n, i0, i1, X);
    case 2: return productRows<2>(A, P, n, i0, i1, X);
    case 3: return productRows<3>(A, P, n, i0, i1, X);
    case 4: return productRows<4>(A, P, n, i0, i1, X);
    case 5: return productRows<5>(A, P, n, i0, i1, X);
    case 6: return productRows<6>(A, P, n, i0, i1, X);
    default: break;
    }
    for (VTNT::Subscript i = i0; i < i1; ++i) {
        const double* a = A[i];
        double* x = X[i];
        std::fill(x, x + k, 0.0);
        for (VTNT::Subscript j = 0; j < n; ++j) {
            const double aj = a[j];
            const double* p = P + j * k;
            for (VTNT::Subscript c = 0; c < k; ++c)
                x[c] += aj * p[c];
        }
    }
}

/// The sum of the squared residuals R − C·S of rows [i0, i1) for S of K rows: each fitted value
/// starts at 0 and adds C[i][c]·S[c][j] in the order of c, as fittedRow does.
template <int K>
double squaredResidualRows(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S,
                           VTNT::Subscript i0, VTNT::Subscript i1)
{
    const VTNT::Subscript nN = S.num_cols();
    const double* srow[K];
    for (int c = 0; c < K; ++c)
        srow[c] = S[c];
    double s = 0.0;
    for (VTNT::Subscript i = i0; i < i1; ++i) {
        double a[K];
        for (int c = 0; c < K; ++c)
            a[c] = C[i][c];
        const double* r = R[i];
        for (VTNT::Subscript j = 0; j < nN; ++j) {
            double f = 0.0;
            for (int c = 0; c < K; ++c)
                f += a[c] * srow[c][j];
            const double d = r[j] - f;
            s += d * d;
        }
    }
    return s;
}

/// Rows [i0, i1) of the Gram products AᵀA (upper triangle, into G, K × K) and AᵀB (into H, K × q)
/// for A of K columns, into zeroed partial sums. Each sum adds its products in the order of the
/// rows, as the plain loop does; the sums are kept in registers, those of H four columns at a
/// time over the rows of the block.
template <int K>
void gramRows(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B, VTNT::Subscript q, VTNT::Subscript i0,
              VTNT::Subscript i1, double* G, double* H)
{
    double g[K][K] = {};
    for (VTNT::Subscript i = i0; i < i1; ++i) {
        const double* a = A[i];
        for (int u = 0; u < K; ++u)
            for (int v = u; v < K; ++v)
                g[u][v] += a[u] * a[v];
    }
    for (int u = 0; u < K; ++u)
        for (int v = u; v < K; ++v)
            G[u * K + v] = g[u][v];
    VTNT::Subscript j = 0;
    for (; j + 4 <= q; j += 4) {
        double h[K][4] = {};
        for (VTNT::Subscript i = i0; i < i1; ++i) {
            const double* a = A[i];
            const double* r = B[i] + j;
            for (int u = 0; u < K; ++u)
                for (int t = 0; t < 4; ++t)
                    h[u][t] += a[u] * r[t];
        }
        for (int u = 0; u < K; ++u)
            for (int t = 0; t < 4; ++t)
                H[u * q + j + t] = h[u][t];
    }
    for (; j < q; ++j) {
        double h[K] = {};
        for (VTNT::Subscript i = i0; i < i1; ++i) {
            const double* a = A[i];
            const double r = B[i][j];
            for (int u = 0; u < K; ++u)
                h[u] += a[u] * r;
        }
        for (int u = 0; u < K; ++u)
            H[u * q + j] = h[u];
    }
}

/// h = R·d for the K rows of R, the K sums side by side (each adds R[u][j]·d[j] in the order of j
/// from 0, as one sum after the other does).
template <int K>
void projections(const VTNT::Matrix<double>& R, const double* d, double* h)
{
    const VTNT::Subscript n = R.num_cols();
    const double* rows[K];
    for (int u = 0; u < K; ++u)
        rows[u] = R[u];
    double s[K] = {};
    for (VTNT::Subscript j = 0; j < n; ++j)
        for (int u = 0; u < K; ++u)
            s[u] += rows[u][j] * d[j];
    for (int u = 0; u < K; ++u)
        h[u] = s[u];
}

void projections(const VTNT::Matrix<double>& R, const double* d, double* h)
{
    switch (R.num_rows()) {
    case 2: return projections<2>(R, d, h);
    case 3: return projections<3>(R, d, h);
    case 4: return projections<4>(R, d, h);
    case 5: return projections<5>(R, d, h);
    case 6: return projections<6>(R, d, h);
    default: break;
    }
    for (VTNT::Subscript u = 0; u < R.num_rows(); ++u) {
        double s = 0.0;
        for (VTNT::Subscript j = 0; j < R.num_cols(); ++j)
            s += R[u][j] * d[j];
        h[static_cast<std::size_t>(u)] = s;
    }
}

} // namespace

GramProducts gramProducts(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B)
{
    GramProducts oOut;
    const VTNT::Subscript m = A.num_rows(), k = A.num_cols(), q = B.num_cols();
    if (m == 0 || k == 0 || (q > 0 && B.num_rows() != m))
        return oOut;
    const std::size_t nBlocks = blocksOf(m);
    const std::size_t nG = static_cast<std::size_t>(k * k), nH = static_cast<std::size_t>(k * q);
    std::vector<double> vPartial(nBlocks * (nG + nH), 0.0);
    ILRuntime::runBands(nBlocks, [&](std::size_t b) {
        double* G = vPartial.data() + b * (nG + nH);
        double* H = G + nG;
        const VTNT::Subscript i0 = static_cast<VTNT::Subscript>(b) * kRows;
        const VTNT::Subscript i1 = std::min(m, i0 + kRows);
        switch (k) {
        case 2: return gramRows<2>(A, B, q, i0, i1, G, H);
        case 3: return gramRows<3>(A, B, q, i0, i1, G, H);
        case 4: return gramRows<4>(A, B, q, i0, i1, G, H);
        case 5: return gramRows<5>(A, B, q, i0, i1, G, H);
        case 6: return gramRows<6>(A, B, q, i0, i1, G, H);
        default: break;
        }
        for (VTNT::Subscript i = i0; i < i1; ++i) {
            const double* a = A[i];
            const double* r = q > 0 ? B[i] : nullptr;
            for (VTNT::Subscript u = 0; u < k; ++u) {
                const double au = a[u];
                for (VTNT::Subscript v = u; v < k; ++v)
                    G[u * k + v] += au * a[v];
                double* h = H + u * q;
                for (VTNT::Subscript j = 0; j < q; ++j)
                    h[j] += au * r[j];
            }
        }
    });
    oOut.G = VTNT::Matrix<double>(k, k, 0.0);
    oOut.H = VTNT::Matrix<double>(k, q, 0.0);
    for (std::size_t b = 0; b < nBlocks; ++b) {
        const double* G = vPartial.data() + b * (nG + nH);
        const double* H = G + nG;
        for (VTNT::Subscript u = 0; u < k; ++u) {
            for (VTNT::Subscript v = u; v < k; ++v)
                oOut.G[u][v] += G[u * k + v];
            for (VTNT::Subscript j = 0; j < q; ++j)
                oOut.H[u][j] += H[u * q + j];
        }
    }
    for (VTNT::Subscript u = 0; u < k; ++u)
        for (VTNT::Subscript v = 0; v < u; ++v)
            oOut.G[u][v] = oOut.G[v][u];
    oOut.bUsable = wellConditioned(oOut.G);
    return oOut;
}

bool wellConditioned(const VTNT::Matrix<double>& G)
{
    const VTNT::Subscript k = G.num_rows();
    if (k == 0 || G.num_cols() != k)
        return false;
    for (VTNT::Subscript u = 0; u < k; ++u)
        for (VTNT::Subscript v = 0; v < k; ++v)
            if (!std::isfinite(G[u][v]))
                return false;
    VTNT::Linear_Algebra::SVD<double> oSvd(G);
    if (!oSvd.ok())
        return false;
    VTNT::Vector<double> s;
    oSvd.getSingularValues(s);
    return s.dim() == k && s[0] > 0.0 && s[k - 1] > 1e-8 * s[0];
}

VTNT::Matrix<double> leastSquaresFromGram(const GramProducts& oProducts)
{
    if (!oProducts.bUsable)
        return VTNT::Matrix<double>();
    const int k = static_cast<int>(oProducts.G.num_rows());
    const VTNT::Subscript q = oProducts.H.num_cols();
    std::vector<double> L(static_cast<std::size_t>(k) * k);
    if (!cholesky(oProducts.G.data(), k, L.data()))
        return VTNT::Matrix<double>();
    VTNT::Matrix<double> X(k, q);
    std::vector<double> z(static_cast<std::size_t>(k));
    for (VTNT::Subscript j = 0; j < q; ++j) {
        for (int u = 0; u < k; ++u)
            z[static_cast<std::size_t>(u)] = oProducts.H[u][j];
        choleskySolve(L.data(), k, z.data());
        for (int u = 0; u < k; ++u)
            X[u][j] = z[static_cast<std::size_t>(u)];
    }
    return X;
}

void nnlsFromGram(const VTNT::Matrix<double>& G, const double* h, double* x)
{
    NnlsGramWork oWork;
    nnlsFromGram(G, h, x, oWork);
}

void nnlsFromGram(const VTNT::Matrix<double>& G, const double* h, double* x, NnlsGramWork& oWork)
{
    const int k = static_cast<int>(G.num_rows());
    oWork.size(k);
    // inP: the passive set (free entries); refused: entries whose own solve came out not positive
    // at the current x (tried again once x has moved).
    char* inP = oWork.flags.data();
    char* refused = inP + k;
    double* w = oWork.values.data();
    double* z = w + k;
    double* r = z + k;
    double* sub = r + k;
    double* L = sub + k * k;
    int* P = oWork.indices.data();
    int* keep = P + k;
    int nP = 0;
    std::fill(inP, inP + 2 * k, 0);
    std::fill(x, x + k, 0.0);
    double dScale = 0.0;
    for (int u = 0; u < k; ++u)
        dScale = std::max(dScale, std::fabs(h[u]));
    const double dTol = 1e-13 * dScale;
    auto gradient = [&]() {
        for (int u = 0; u < k; ++u) {
            double s = h[u];
            for (int v = 0; v < k; ++v)
                s -= G[u][v] * x[v];
            w[u] = s;
        }
    };
    // z on the passive set (0 elsewhere) from the normal equations restricted to it.
    auto solveP = [&]() {
        std::fill(z, z + k, 0.0);
        for (int a = 0; a < nP; ++a) {
            for (int b = 0; b < nP; ++b)
                sub[a * nP + b] = G[P[a]][P[b]];
            r[a] = h[P[a]];
        }
        if (!cholesky(sub, nP, L))
            return false;
        choleskySolve(L, nP, r);
        for (int a = 0; a < nP; ++a)
            z[P[a]] = r[a];
        return true;
    };
    gradient();
    for (int nOuter = 0; nOuter < 4 * k + 4; ++nOuter) {
        int best = -1;
        for (int u = 0; u < k; ++u)
            if (!inP[u] && !refused[u] && w[u] > dTol && (best < 0 || w[u] > w[best]))
                best = u;
        if (best < 0)
            return;
        inP[best] = 1;
        P[nP++] = best;
        if (!solveP())
            return;
        if (!(z[best] > 0.0)) {
            // The new entry would not become positive: x stays, the next candidate is tried.
            --nP;
            inP[best] = 0;
            refused[best] = 1;
            continue;
        }
        for (int nInner = 0; nInner < 4 * k + 4; ++nInner) {
            bool bPositive = true;
            for (int a = 0; a < nP; ++a)
                bPositive = bPositive && z[P[a]] > 0.0;
            if (bPositive) {
                std::copy(z, z + k, x);
                break;
            }
            // Back along the segment from x to z until the first passive entry reaches 0; that
            // entry and any other at 0 leave the passive set.
            double alpha = 1.0;
            int hit = -1;
            for (int a = 0; a < nP; ++a) {
                const int u = P[a];
                if (z[u] <= 0.0) {
                    const double t = x[u] / (x[u] - z[u]);
                    if (hit < 0 || t < alpha) {
                        alpha = t;
                        hit = u;
                    }
                }
            }
            for (int a = 0; a < nP; ++a)
                x[P[a]] += alpha * (z[P[a]] - x[P[a]]);
            x[hit] = 0.0;
            int nKeep = 0;
            for (int a = 0; a < nP; ++a) {
                const int u = P[a];
                if (x[u] <= 0.0) {
                    x[u] = 0.0;
                    inP[u] = 0;
                } else {
                    keep[nKeep++] = u;
                }
            }
            std::copy(keep, keep + nKeep, P);
            nP = nKeep;
            if (nP == 0 || !solveP())
                break;
        }
        std::fill(refused, refused + k, 0);
        gradient();
    }
}

void NnlsGramWork::size(int k)
{
    const std::size_t n = static_cast<std::size_t>(k);
    flags.resize(2 * n);
    values.resize(3 * n + 2 * n * n);
    indices.resize(2 * n);
}

void nnlsColumnsFromGram(const GramProducts& oProducts, VTNT::Matrix<double>& X)
{
    const VTNT::Subscript k = oProducts.G.num_rows();
    std::vector<double> h(static_cast<std::size_t>(k)), x(static_cast<std::size_t>(k));
    NnlsGramWork oWork;
    for (VTNT::Subscript q = 0; q < X.num_cols(); ++q) {
        bool bNegative = false;
        for (VTNT::Subscript c = 0; c < k; ++c)
            bNegative = bNegative || X[c][q] < 0.0;
        if (!bNegative)
            continue;
        for (VTNT::Subscript c = 0; c < k; ++c)
            h[static_cast<std::size_t>(c)] = oProducts.H[c][q];
        nnlsFromGram(oProducts.G, h.data(), x.data(), oWork);
        for (VTNT::Subscript c = 0; c < k; ++c)
            X[c][q] = x[static_cast<std::size_t>(c)];
    }
}

bool nnlsRowsFromGram(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& D, VTNT::Matrix<double>& C,
                      const std::atomic<bool>* pStop, bool& bStopped)
{
    bStopped = false;
    const VTNT::Subscript k = R.num_rows(), n = R.num_cols();
    if (k == 0 || D.num_cols() != n || C.num_cols() != k || C.num_rows() != D.num_rows())
        return false;
    VTNT::Matrix<double> G(k, k, 0.0);
    for (VTNT::Subscript u = 0; u < k; ++u)
        for (VTNT::Subscript v = u; v < k; ++v) {
            double s = 0.0;
            for (VTNT::Subscript j = 0; j < n; ++j)
                s += R[u][j] * R[v][j];
            G[u][v] = G[v][u] = s;
        }
    if (!wellConditioned(G))
        return false;
    std::atomic<bool> bHalted{false};
    ILRuntime::runBands(blocksOf(C.num_rows()), [&](std::size_t b) {
        if (bHalted.load(std::memory_order_relaxed) || (pStop && pStop->load(std::memory_order_relaxed))) {
            bHalted.store(true, std::memory_order_relaxed);
            return;
        }
        std::vector<double> h(static_cast<std::size_t>(k));
        NnlsGramWork oWork;
        const VTNT::Subscript i1 = std::min(C.num_rows(), static_cast<VTNT::Subscript>(b + 1) * kRows);
        for (VTNT::Subscript i = static_cast<VTNT::Subscript>(b) * kRows; i < i1; ++i) {
            double* row = C[i];
            if (std::none_of(row, row + k, [](double v) { return v < 0.0; }))
                continue;
            projections(R, D[i], h.data());
            nnlsFromGram(G, h.data(), row, oWork);
        }
    });
    bStopped = bHalted.load(std::memory_order_relaxed);
    return !bStopped;
}

VTNT::Matrix<double> rightDivide(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B)
{
    const VTNT::Subscript m = A.num_rows(), n = A.num_cols(), k = B.num_rows();
    if (n != B.num_cols() || m == 0 || n == 0 || k == 0)
        return VTNT::Matrix<double>();
    VTNT::Matrix<double> P;
    if (k == n) {
        // A square B has one solution or none: its inverse from the LU solve, which refuses a B
        // singular to machine precision (no solution then, rather than a pseudo-inverse's).
        VTNT::Matrix<double> I(n, n, 0.0);
        for (VTNT::Subscript i = 0; i < n; ++i)
            I[i][i] = 1.0;
        P = VTNT::solve(B, I);
        if (P.num_rows() != n || P.num_cols() != n)
            return VTNT::Matrix<double>();
    } else {
        // pinv(B) = V · diag(1/s) · Uᵀ (n by k), singular values at or below the machine
        // precision times the largest one taken as 0.
        VTNT::Linear_Algebra::SVD<double> oSvd(B);
        if (!oSvd.ok())
            return VTNT::Matrix<double>();
        VTNT::Matrix<double> U, V;
        VTNT::Vector<double> s;
        oSvd.getU(U);
        oSvd.getV(V);
        oSvd.getSingularValues(s);
        const VTNT::Subscript r = s.dim();
        const double dTol = std::numeric_limits<double>::epsilon() * (r > 0 ? s[0] : 0.0);
        P = VTNT::Matrix<double>(n, k, 0.0);
        for (VTNT::Subscript q = 0; q < r; ++q) {
            if (!(s[q] > dTol))
                continue;
            const double dInverse = 1.0 / s[q];
            for (VTNT::Subscript i = 0; i < n; ++i) {
                const double v = V[i][q] * dInverse;
                for (VTNT::Subscript j = 0; j < k; ++j)
                    P[i][j] += v * U[j][q];
            }
        }
    }
    // Every element of X is written by its band (first touched there, on the band's thread).
    VTNT::Matrix<double> X(m, k, VTNT::noFill);
    const double* pP = P.data();
    ILRuntime::runBands(blocksOf(m), [&](std::size_t b) {
        const VTNT::Subscript i0 = static_cast<VTNT::Subscript>(b) * kRows;
        productRows(A, pP, n, k, i0, std::min(m, i0 + kRows), X);
    });
    return X;
}

void residuals(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S,
               const VTNT::Matrix<double>& D, VTNT::Matrix<double>& oResidual, VTNT::Matrix<double>& oRaw)
{
    const VTNT::Subscript m = R.num_rows(), nN = S.num_cols();
    // Every element is written by its band (first touched there, on the band's thread).
    oResidual = VTNT::Matrix<double>(m, nN, VTNT::noFill);
    oRaw = VTNT::Matrix<double>(m, nN, VTNT::noFill);
    ILRuntime::runBands(blocksOf(m), [&](std::size_t b) {
        std::vector<double> vFit(static_cast<std::size_t>(nN));
        const VTNT::Subscript i1 = std::min(m, static_cast<VTNT::Subscript>(b + 1) * kRows);
        for (VTNT::Subscript i = static_cast<VTNT::Subscript>(b) * kRows; i < i1; ++i) {
            fittedRow(C, S, i, vFit);
            const double* r = R[i];
            const double* d = D[i];
            double* e = oResidual[i];
            double* w = oRaw[i];
            for (VTNT::Subscript j = 0; j < nN; ++j) {
                e[j] = r[j] - vFit[static_cast<std::size_t>(j)];
                w[j] = (e[j] - r[j]) + d[j];
            }
        }
    });
}

double residualSumOfSquares(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& C, const VTNT::Matrix<double>& S)
{
    const VTNT::Subscript nN = S.num_cols();
    const std::size_t nBlocks = blocksOf(C.num_rows());
    std::vector<double> vPartial(nBlocks, 0.0);
    ILRuntime::runBands(nBlocks, [&](std::size_t b) {
        const VTNT::Subscript i0 = static_cast<VTNT::Subscript>(b) * kRows;
        const VTNT::Subscript i1 = std::min(C.num_rows(), i0 + kRows);
        switch (C.num_cols()) {
        case 2: vPartial[b] = squaredResidualRows<2>(R, C, S, i0, i1); return;
        case 3: vPartial[b] = squaredResidualRows<3>(R, C, S, i0, i1); return;
        case 4: vPartial[b] = squaredResidualRows<4>(R, C, S, i0, i1); return;
        case 5: vPartial[b] = squaredResidualRows<5>(R, C, S, i0, i1); return;
        case 6: vPartial[b] = squaredResidualRows<6>(R, C, S, i0, i1); return;
        default: break;
        }
        std::vector<double> vFit(static_cast<std::size_t>(nN));
        double s = 0.0;
        for (VTNT::Subscript i = i0; i < i1; ++i) {
            fittedRow(C, S, i, vFit);
            const double* r = R[i];
            for (VTNT::Subscript j = 0; j < nN; ++j) {
                const double d = r[j] - vFit[static_cast<std::size_t>(j)];
                s += d * d;
            }
        }
        vPartial[b] = s;
    });
    double s = 0.0;
    for (double p : vPartial)
        s += p;
    return s;
}

} // namespace hxunmix
