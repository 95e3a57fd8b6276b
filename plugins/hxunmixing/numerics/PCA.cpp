/*
 * Factors a data matrix D into U·S·Vᵀ and keeps the factors, the numerical rank and the condition
 * number as the state that the query methods read. One of the two initializers has to succeed
 * first: the direct one decomposes D itself, and the Gram one takes a cheaper route through DᵀD
 * and falls back to the direct one whenever accuracy is in doubt. The queries then rebuild D from
 * its leading components or choose how many components to keep. A failed initialization leaves the
 * factors of an earlier one in place.
 */
#include "numerics/PCA.h"

#include "numerics/GramSolve.h"

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Rows per band of the passes over a cube.
constexpr VTNT::Subscript kRows = 4096;

} // namespace

PCA::~PCA() = default;

// Mode 1 centres each column and divides it by its sample deviation, mode 2 only centres it, and
// other values leave the data as they are. The means and deviations are not kept, so what is later
// rebuilt from the factors stays in the transformed units.
bool PCA::Initialize(const VTNT::Matrix<double>& D, int nMode)
{
    const VTNT::Subscript m = D.num_rows();
    const VTNT::Subscript n = D.num_cols();
    if (m == 0 || n == 0 || m < n)
        return false;
    // A deep copy, because the scaling below writes in place and would otherwise reach the
    // caller's data.
    VTNT::Matrix<double> X = D.copy();
    if (nMode == 1 || nMode == 2) {
        for (VTNT::Subscript j = 0; j < n; ++j) {
            double dMean = 0.0;
            for (VTNT::Subscript i = 0; i < m; ++i)
                dMean += X[i][j];
            dMean /= static_cast<double>(m);
            double dDev = 1.0;
            if (nMode == 1) {
                double dSum = 0.0;
                for (VTNT::Subscript i = 0; i < m; ++i)
                    dSum += (X[i][j] - dMean) * (X[i][j] - dMean);
                dDev = std::sqrt(dSum / static_cast<double>(m < 2 ? 1 : m - 1));
            }
            for (VTNT::Subscript i = 0; i < m; ++i) {
                // A constant column has zero deviation and becomes all zeros in mode 1 instead of
                // dividing by zero.
                if (nMode == 2)
                    X[i][j] -= dMean;
                else
                    X[i][j] = dDev > 0.0 ? (X[i][j] - dMean) / dDev : 0.0;
            }
        }
    }
    VTNT::Linear_Algebra::SVD<double> oSvd(X);
    if (!oSvd.ok())
        return false;
    X = VTNT::Matrix<double>(); // the decomposition holds its own copy
    oSvd.getU(uMatrix);
    oSvd.getS(sMatrix);
    oSvd.getV(vMatrix);
    rank = oSvd.rank();
    VTNT::Vector<double> s;
    oSvd.getSingularValues(s);
    const double dLast = s[std::min(m, n) - 1];
    condition = dLast != 0.0 ? s[0] / dLast : HUGE_VAL;
    return true;
}

// Uses DᵀD = V·S²·Vᵀ: decomposing the small n × n product gives V and the squared singular values,
// and one pass over D then gives U.
bool PCA::InitializeFromGram(const VTNT::Matrix<double>& D)
{
    const VTNT::Subscript m = D.num_rows();
    const VTNT::Subscript n = D.num_cols();
    if (n == 0 || m < 4 * n)
        return Initialize(D, 0);
    const VTNT::Matrix<double> G = hxunmix::gramProducts(D, VTNT::Matrix<double>()).G;
    if (G.num_rows() != n)
        return Initialize(D, 0);
    VTNT::Linear_Algebra::SVD<double> oSvd(G);
    if (!oSvd.ok())
        return Initialize(D, 0);
    VTNT::Vector<double> lambda;
    oSvd.getSingularValues(lambda);
    // Forming DᵀD squares the ratio between singular values, so small ones drown in rounding. The
    // limit 1e-10 on lambda equals 1e-5 on the singular values. The negated comparisons also send
    // NaN to the fallback.
    if (lambda.dim() != n || !(lambda[0] > 0.0) || !std::isfinite(lambda[0]) || !(lambda[n - 1] > 1e-10 * lambda[0]))
        return Initialize(D, 0);
    // The rank tolerance of the decomposition of D itself (see SVD::rank).
    const double dRankTolerance = static_cast<double>(m) * std::sqrt(lambda[0]) * std::ldexp(1.0, -52);
    // With m = 1,000,000 the bound is about 4.4e-10 of the largest singular value, well below the
    // 1e-5 already ensured; it decides only for enormous row counts. Passing it is what justifies
    // setting the rank to n below.
    if (!(std::sqrt(lambda[n - 1]) > 2.0 * dRankTolerance))
        return Initialize(D, 0);
    VTNT::Matrix<double> V;
    oSvd.getV(V);
    VTNT::Vector<double> s(n);
    for (VTNT::Subscript q = 0; q < n; ++q)
        s[q] = std::sqrt(lambda[q]);
    // U = D·V·S⁻¹ row by row.
    std::vector<double> vScaled(static_cast<std::size_t>(n * n));
    for (VTNT::Subscript j = 0; j < n; ++j)
        for (VTNT::Subscript q = 0; q < n; ++q)
            vScaled[static_cast<std::size_t>(j * n + q)] = V[j][q] / s[q];
    // Each row is cleared by its band (first touched there, on the band's thread).
    VTNT::Matrix<double> U(m, n, VTNT::noFill);
    // The band count rounds up: 10,000 rows give three bands, the last covering rows 8192 to 9999.
    // Bands write disjoint rows of U and only read D and vScaled, so they need no locking.
    ILRuntime::runBands(static_cast<std::size_t>((m + kRows - 1) / kRows), [&](std::size_t b) {
        const VTNT::Subscript i1 = std::min(m, static_cast<VTNT::Subscript>(b + 1) * kRows);
        for (VTNT::Subscript i = static_cast<VTNT::Subscript>(b) * kRows; i < i1; ++i) {
            const double* d = D[i];
            double* u = U[i];
            std::fill(u, u + n, 0.0);
            for (VTNT::Subscript j = 0; j < n; ++j) {
                const double dj = d[j];
                const double* w = vScaled.data() + j * n;
                for (VTNT::Subscript q = 0; q < n; ++q)
                    u[q] += dj * w[q];
            }
        }
    });
    uMatrix = U;
    sMatrix = VTNT::Matrix<double>(n, n, 0.0);
    for (VTNT::Subscript q = 0; q < n; ++q)
        sMatrix[q][q] = s[q];
    vMatrix = V;
    // Every singular value lies above the rank tolerance of the decomposition of D.
    rank = static_cast<int>(n);
    condition = s[0] / s[n - 1];
    return true;
}

VTNT::Matrix<double> PCA::GetPrincipalData(int c) const
{
    const VTNT::Subscript m = uMatrix.num_rows();
    const VTNT::Subscript n = vMatrix.num_rows();
    // Components beyond the rank carry only rounding noise and are left out; a negative c counts
    // as 0.
    const int k = std::max(0, std::min(rank, c));
    if (k == 0)
        return VTNT::Matrix<double>(m, n);
    // (U_k · S_k) · V_kᵀ, one row at a time; each row cleared by its band (first touched there).
    VTNT::Matrix<double> out(m, n, VTNT::noFill);
    std::vector<double> vScaledV(static_cast<std::size_t>(k) * n);
    // Folding S into V once leaves a plain sum of k scaled rows for each pixel.
    for (int q = 0; q < k; ++q)
        for (VTNT::Subscript j = 0; j < n; ++j)
            vScaledV[static_cast<std::size_t>(q) * n + j] = sMatrix[q][q] * vMatrix[j][q];
    ILRuntime::runBands(static_cast<std::size_t>((m + kRows - 1) / kRows), [&](std::size_t b) {
        const VTNT::Subscript i1 = std::min(m, static_cast<VTNT::Subscript>(b + 1) * kRows);
        for (VTNT::Subscript i = static_cast<VTNT::Subscript>(b) * kRows; i < i1; ++i) {
            double* row = out[i];
            std::fill(row, row + n, 0.0);
            const double* u = uMatrix[i];
            for (int q = 0; q < k; ++q) {
                const double uq = u[q];
                const double* v = vScaledV.data() + static_cast<std::size_t>(q) * n;
                for (VTNT::Subscript j = 0; j < n; ++j)
                    row[j] += uq * v[j];
            }
        }
    });
    return out;
}

VTNT::Vector<double> PCA::GetLatent() const
{
    const VTNT::Subscript n = sMatrix.num_cols();
    VTNT::Vector<double> latent(n);
    for (VTNT::Subscript i = 0; i < n; ++i)
        latent[i] = sMatrix[i][i] * sMatrix[i][i];
    return latent;
}

// Returns the smallest count whose share of the summed squared singular values reaches dFraction.
// Singular values 3 and 1 give 9 and 1, cumulative 9 and 10, so 0.9 returns 1 and 0.95 returns 2.
int PCA::var2ncomp(double dFraction) const
{
    const VTNT::Vector<double> latent = GetLatent();
    if (latent.dim() == 0)
        return rank;
    const VTNT::Vector<double> cumulative = VTNT::cumsum(latent);
    const double dTotal = cumulative[cumulative.dim() - 1];
    if (dFraction > 1.0 || dFraction < 0.0 || dTotal == 0.0)
        return rank;
    for (VTNT::Subscript j = 0; j < cumulative.dim(); ++j)
        if (cumulative[j] / dTotal >= dFraction)
            return static_cast<int>(j) + 1;
    // Reached when no comparison holds, as with a NaN fraction, which also slips past the range
    // test above.
    return rank;
}
