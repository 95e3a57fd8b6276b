/*
 * Solves pixels against known spectra along two separate paths and converts between seconds and
 * clock text. On the least-squares path one matrix division gives a first answer for the whole
 * image, and rows with a negative entry then go through the non-negative solver, in blocks on
 * worker threads. The simplex path builds and solves one tableau per pixel on the calling thread.
 * Apart from the caller's stop flag, no state outlives a call, and a stopped run leaves the rows
 * it did not reach as they were.
 */
#include "numerics/PerPixelUnmixing.h"
#include "numerics/GramSolve.h"

#include "hxreconmath/nnls/nnls.h"
#include "hxreconmath/nr/simplx.h"

#include "hximage/ILRuntime.h"

#include <QTime>

#include <algorithm>

namespace hxunmix {

// The solver overwrites a and b while it works, so callers size the arrays once but refill both
// before each solve.
void NnlsWork::size(int m, int n)
{
    a.resize(static_cast<std::size_t>(m) * n);
    b.resize(static_cast<std::size_t>(m));
    x.resize(static_cast<std::size_t>(n));
    w.resize(static_cast<std::size_t>(n));
    zz.resize(static_cast<std::size_t>(m));
    index.resize(static_cast<std::size_t>(n) + 1);
}

} // namespace hxunmix

namespace {

// Rows per band, and the interval at which SimplexUnmixing reads the stop flag. Rounding up keeps
// the short last band: 10000 rows give (10000 + 4095) / 4096 = 3 bands, the last with 1808 rows.
constexpr VTNT::Subscript kBlock = 4096;

// A null pointer means the run cannot be stopped. Relaxed order is enough because the flag
// publishes no other data.
bool stopped(const std::atomic<bool>* pStop)
{
    return pStop && pStop->load(std::memory_order_relaxed);
}

// Expects a in column-major order with m as its leading dimension. The solution is left in x, and
// a and b no longer hold the problem afterwards.
void solve(hxunmix::NnlsWork& oWork, int m, int n)
{
    double dNorm = 0.0;
    int nMode = 0;
    nnls(oWork.a.data(), m, m, n, oWork.b.data(), oWork.x.data(), &dNorm, oWork.w.data(), oWork.zz.data(),
         oWork.index.data(), &nMode);
}

} // namespace

namespace hxunmix {

bool nnlsRows(const VTNT::Matrix<double>& R, const VTNT::Matrix<double>& D, VTNT::Matrix<double>& C,
              const std::atomic<bool>* pStop)
{
    // Each pixel is a problem of m equations (channels) in n unknowns (spectra).
    const int m = static_cast<int>(R.num_cols());
    const int n = static_cast<int>(R.num_rows());
    // R's row-major block is Rᵀ (channels × spectra) in column-major order.
    const VTNT::Matrix<double> oPacked = R.is_contiguous() ? R : R.copy();
    // Rows are solved on their own, so blocks of them run on the worker threads in any order.
    const VTNT::Subscript nRows = C.num_rows();
    const std::size_t nBlocks = static_cast<std::size_t>((nRows + kBlock - 1) / kBlock);
    // Shared by the bands: the first one to see the stop request makes the later ones return at
    // once. The check stands at a band's entry, so a band already started still finishes its rows.
    std::atomic<bool> bStopped{false};
    ILRuntime::runBands(nBlocks, [&](std::size_t b) {
        if (bStopped.load(std::memory_order_relaxed) || stopped(pStop)) {
            bStopped.store(true, std::memory_order_relaxed);
            return;
        }
        // Each band has its own arrays, so threads share just the read-only inputs and write
        // separate rows of C.
        NnlsWork oWork;
        oWork.size(m, n);
        const VTNT::Subscript nEnd = std::min(nRows, static_cast<VTNT::Subscript>(b + 1) * kBlock);
        for (VTNT::Subscript i = static_cast<VTNT::Subscript>(b) * kBlock; i < nEnd; ++i) {
            double* row = C[i];
            // A row without a negative entry is already the constrained optimum, so the costly
            // solve is skipped. A NaN does not compare below 0 and does not trigger a solve by
            // itself.
            if (std::none_of(row, row + n, [](double v) { return v < 0.0; }))
                continue;
            std::copy(oPacked.data(), oPacked.data() + static_cast<std::size_t>(m) * n, oWork.a.begin());
            std::copy(D[i], D[i] + m, oWork.b.begin());
            solve(oWork, m, n);
            std::copy(oWork.x.begin(), oWork.x.end(), row);
        }
    });
    return !bStopped.load(std::memory_order_relaxed);
}

VTNT::Matrix<double> transposed(const VTNT::Matrix<double>& A)
{
    const VTNT::Subscript m = A.num_rows();
    const VTNT::Subscript n = A.num_cols();
    // The elements need no initial value, since the bands together write each of them once.
    VTNT::Matrix<double> T(n, m, VTNT::noFill);
    if (m == 0 || n == 0)
        return T;
    const std::size_t nBlocks = static_cast<std::size_t>((m + kBlock - 1) / kBlock);
    ILRuntime::runBands(nBlocks, [&](std::size_t b) {
        const VTNT::Subscript i0 = static_cast<VTNT::Subscript>(b) * kBlock;
        const VTNT::Subscript i1 = std::min(m, i0 + kBlock);
        // A band fills columns i0 to i1 - 1 of every output row, so two bands never write the same
        // element.
        for (VTNT::Subscript j = 0; j < n; ++j) {
            double* out = T[j];
            for (VTNT::Subscript i = i0; i < i1; ++i)
                out[i] = A[i][j];
        }
    });
    return T;
}

bool nnlsColumns(const VTNT::Matrix<double>& A, const VTNT::Matrix<double>& B, VTNT::Matrix<double>& X,
                 const std::atomic<bool>* pStop)
{
    const int m = static_cast<int>(A.num_rows());
    const int n = static_cast<int>(A.num_cols());
    std::vector<double> vColumnMajor;
    NnlsWork oWork;
    for (VTNT::Subscript q = 0; q < X.num_cols(); ++q) {
        if (stopped(pStop))
            return false;
        bool bNegative = false;
        for (int c = 0; c < n; ++c)
            bNegative = bNegative || X[c][q] < 0.0;
        if (!bNegative)
            continue;
        // The column-major copy and the work arrays are made at the first column that needs a
        // solve, so an X without negative entries costs just the scan.
        if (vColumnMajor.empty()) {
            vColumnMajor.resize(static_cast<std::size_t>(m) * n);
            for (int i = 0; i < m; ++i)
                for (int c = 0; c < n; ++c)
                    vColumnMajor[static_cast<std::size_t>(c) * m + i] = A[i][c];
            oWork.size(m, n);
        }
        std::copy(vColumnMajor.begin(), vColumnMajor.end(), oWork.a.begin());
        for (int i = 0; i < m; ++i)
            oWork.b[static_cast<std::size_t>(i)] = B[i][q];
        solve(oWork, m, n);
        for (int c = 0; c < n; ++c)
            X[c][q] = oWork.x[static_cast<std::size_t>(c)];
    }
    return true;
}

} // namespace hxunmix

int DirectUnmixing(VTNT::Matrix<double>& D, VTNT::Matrix<double>& R, VTNT::Matrix<double>& C,
                   const std::atomic<bool>* pStop)
{
    if (D.num_cols() != R.num_cols() || D.num_rows() < R.num_rows())
        throw -1;
    // C is replaced before the check for an empty result, so the caller's former C is gone even
    // when -2 is thrown.
    C = hxunmix::rightDivide(D, R);
    if (C.num_rows() == 0 || C.num_cols() == 0)
        throw -2;
    hxunmix::nnlsRows(R, D, C, pStop);
    return 0;
}

bool SpectrumSubtraction(const VTNT::Vector<double>& vSpectrum, const VTNT::Matrix<double>& R,
                         const VTNT::Vector<double>& vCoefficients, VTNT::Vector<double>& vResidual)
{
    if (vSpectrum.dim() != R.num_cols() || vCoefficients.dim() != R.num_rows())
        return false;
    vResidual = vSpectrum.copy();
    for (VTNT::Subscript i = 0; i < R.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < R.num_cols(); ++j)
            vResidual[j] -= vCoefficients[i] * R[i][j];
    // Clamped after all references are subtracted: a channel of 5 with coefficient 2 on a
    // reference value of 3 gives -1 and becomes 0.
    for (VTNT::Subscript j = 0; j < vResidual.dim(); ++j)
        if (vResidual[j] < 0.0)
            vResidual[j] = 0.0;
    return true;
}

int SimplexSpectrumMath(const VTNT::Vector<double>& vSpectrum, const VTNT::Matrix<double>& R,
                        VTNT::Vector<double>& vResidual, VTNT::Vector<double>& vCoefficients, double dOffset)
{
    const int n = static_cast<int>(R.num_cols());
    const int k = static_cast<int>(R.num_rows());
    if (vSpectrum.dim() != n)
        return 2;
    try {
        // Row 0 holds the objective, rows 1 to n one upper bound per channel, and the last row is
        // the routine's own working space. Column 0 holds the constants.
        NRMat<double> a(0.0, n + 2, k + 1);
        double dMax = 0.0;
        for (int j = 0; j < n; ++j)
            dMax = j == 0 ? vSpectrum[j] : std::max(dMax, vSpectrum[j]);
        for (int i = 0; i < k; ++i) {
            double dSum = 0.0;
            for (int j = 0; j < n; ++j)
                dSum += R[i][j];
            // The objective weight of a reference is its sum over the channels, so maximising it
            // maximises the total signal explained.
            a[0][i + 1] = dSum;
        }
        for (int j = 0; j < n; ++j) {
            // The bound is lifted by a fraction of the peak and kept at 0 or above, because the
            // routine needs non-negative constants. With peak 200 and offset 0.05, a value of 30
            // gives 40, and -25 gives -15, thus 0.
            a[j + 1][0] = std::max(vSpectrum[j] + dOffset * dMax, 0.0);
            for (int i = 0; i < k; ++i)
                a[j + 1][i + 1] = -R[i][j];
        }
        int nCase = 0;
        NRVec<int> izrov(k);
        NRVec<int> iposv(n);
        NR::simplx(a, n, 0, 0, nCase, izrov, iposv);
        if (nCase != 0)
            return nCase;
        vCoefficients = VTNT::Vector<double>(k);
        // iposv names the variable solved in each row. Indices below k are references; the others
        // are slack variables of the channel bounds and are passed over.
        for (int j = 0; j < n; ++j) {
            const int b = iposv[j];
            if (b < k)
                vCoefficients[b] = a[j + 1][0];
        }
    } catch (...) {
        return 3;
    }
    SpectrumSubtraction(vSpectrum, R, vCoefficients, vResidual);
    return 0;
}

int SimplexUnmixing(VTNT::Matrix<double>& D, VTNT::Matrix<double>& R, VTNT::Matrix<double>& C,
                    const std::atomic<bool>* pStop)
{
    if (D.num_cols() != R.num_cols() || D.num_rows() < R.num_rows())
        return 1;
    C = VTNT::Matrix<double>(D.num_rows(), R.num_rows());
    VTNT::Vector<double> vResidual;
    VTNT::Vector<double> vCoefficients;
    for (VTNT::Subscript i = 0; i < D.num_rows(); ++i) {
        if (i % kBlock == 0 && stopped(pStop))
            return 0;
        // A spectrum that fails does not end the run; its row of C keeps its initial value.
        if (SimplexSpectrumMath(D.row(i), R, vResidual, vCoefficients, 0.0) == 0
            && vCoefficients.dim() == C.num_cols())
            std::copy(vCoefficients.data(), vCoefficients.data() + vCoefficients.dim(), C[i]);
    }
    return 0;
}

QString toTimeFormat(const QString& strSeconds)
{
    bool bOk = false;
    long long nSeconds = strSeconds.toLongLong(&bOk, 10);
    if (!bOk)
        nSeconds = 0;
    const long long nDay = 86400;
    // The second modulo brings negative input into the day: -1 becomes 86399, shown as 23:59:59,
    // and 90061 becomes 3661, shown as 01:01:01.
    const int nWrapped = static_cast<int>(((nSeconds % nDay) + nDay) % nDay);
    return QTime(0, 0, 0).addSecs(nWrapped).toString(QStringLiteral("hh:mm:ss"));
}

// Reverses toTimeFormat for 0 to 86399 seconds: "01:01:01" gives "3661".
QString toSeconds(const QString& strTime)
{
    const QTime oTime = QTime::fromString(strTime, Qt::TextDate);
    if (!oTime.isValid())
        return QStringLiteral("0");
    return QString::number(QTime(0, 0, 0).secsTo(oTime));
}
