// Minimum-curvature (thin-plate spline) surface through background samples on the pixel grid.

#include "AdaptiveSurface_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/numeric/vtnt_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// The thread count of OpenBLAS, when that is the BLAS the library runs on (weak: null otherwise).
extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace hxcorr {

namespace {

/// Runs the small linear solve of the fit on one BLAS thread. A threaded BLAS keeps its workers
/// spinning for a while after a call; they would compete for the cores with the evaluation of the
/// surface that follows, for a system of a few hundred unknowns that one thread solves at once.
class SingleThreadedBlas
{
public:
    SingleThreadedBlas()
    {
        if (openblas_get_num_threads && openblas_set_num_threads) {
            m_previous = openblas_get_num_threads();
            openblas_set_num_threads(1);
        }
    }
    ~SingleThreadedBlas()
    {
        if (m_previous > 0)
            openblas_set_num_threads(m_previous);
    }
    SingleThreadedBlas(const SingleThreadedBlas&) = delete;
    SingleThreadedBlas& operator=(const SingleThreadedBlas&) = delete;

private:
    int m_previous = 0;
};

/// The kernel q log q of a squared distance d2 (in pixels) in the unit-square coordinates of the
/// fit, where q = scale^2 d2: q (log d2 + 2 log scale); 0 for d2 = 0.
inline double kernel(double d2, double scale2, double logScale2)
{
    return d2 > 0.0 ? scale2 * d2 * (std::log(d2) + logScale2) : 0.0;
}

/// The kernel table's memory. It is large (one double per pixel) and written once; on Linux it is
/// asked for in huge pages, which spares the many page faults of first use.
class TableBuffer
{
public:
    explicit TableBuffer(std::size_t count)
    {
        constexpr std::size_t HugePage = std::size_t(2) << 20;
        const std::size_t bytes = (count * sizeof(double) + HugePage - 1) / HugePage * HugePage;
        m_data = static_cast<double*>(std::aligned_alloc(HugePage, bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (m_data)
            madvise(m_data, bytes, MADV_HUGEPAGE);
#endif
    }
    ~TableBuffer() { std::free(m_data); }
    TableBuffer(const TableBuffer&) = delete;
    TableBuffer& operator=(const TableBuffer&) = delete;

    explicit operator bool() const { return m_data != nullptr; }
    double* data() const { return m_data; }

private:
    double* m_data = nullptr;
};

/// The terms of the fitted surface: the affine part and, per sample row, the sample columns and
/// their kernel weights.
struct RowTerms {
    std::vector<int> rows;       ///< sample rows in increasing order
    std::vector<int> begin;      ///< first term of each sample row; one more entry at the end
    std::vector<int> columns;    ///< sample column of each term
    std::vector<double> weights; ///< kernel weight of each term
    double c0 = 0.0, cx = 0.0, cy = 0.0;
    double valueScale = 1.0, zMin = 0.0;
};

/// Evaluates output row \a y. The table row of each sample row is mirrored so that element
/// x - xk + (width - 1) holds the kernel at offset |x - xk|: every sample then adds a forward,
/// contiguous run that the compiler vectorises; the function is built for the wider vector units
/// too and the widest one the processor has is chosen when the library loads.
HXCORR_VECTOR_CLONES
void evaluateRow(const RowTerms& terms, const double* table, int nWidth, int y, double* mirrored, double* acc,
                 double* out)
{
    const std::size_t W = static_cast<std::size_t>(nWidth);
    const double base = terms.c0 + terms.cy * y;
    for (std::size_t x = 0; x < W; ++x)
        acc[x] = base + terms.cx * static_cast<double>(x);
    for (std::size_t r = 0; r < terms.rows.size(); ++r) {
        const double* t = table + static_cast<std::size_t>(std::abs(y - terms.rows[r])) * W;
        for (std::size_t i = 0; i < W; ++i) {
            mirrored[W - 1 + i] = t[i];
            mirrored[W - 1 - i] = t[i];
        }
        // Eight, then four samples per pass over the row, so that the running sum is loaded and
        // stored once for several multiply-adds.
        auto run = [&](int k) {
            return mirrored + (W - 1) - static_cast<std::size_t>(terms.columns[static_cast<std::size_t>(k)]);
        };
        auto weight = [&](int k) { return terms.weights[static_cast<std::size_t>(k)]; };
        int k = terms.begin[r];
        for (; k + 8 <= terms.begin[r + 1]; k += 8) {
            const double w0 = weight(k), w1 = weight(k + 1), w2 = weight(k + 2), w3 = weight(k + 3);
            const double w4 = weight(k + 4), w5 = weight(k + 5), w6 = weight(k + 6), w7 = weight(k + 7);
            const double *m0 = run(k), *m1 = run(k + 1), *m2 = run(k + 2), *m3 = run(k + 3);
            const double *m4 = run(k + 4), *m5 = run(k + 5), *m6 = run(k + 6), *m7 = run(k + 7);
            for (std::size_t x = 0; x < W; ++x)
                acc[x] += ((w0 * m0[x] + w1 * m1[x]) + (w2 * m2[x] + w3 * m3[x]))
                          + ((w4 * m4[x] + w5 * m5[x]) + (w6 * m6[x] + w7 * m7[x]));
        }
        for (; k + 4 <= terms.begin[r + 1]; k += 4) {
            const double w0 = weight(k), w1 = weight(k + 1), w2 = weight(k + 2), w3 = weight(k + 3);
            const double *m0 = run(k), *m1 = run(k + 1), *m2 = run(k + 2), *m3 = run(k + 3);
            for (std::size_t x = 0; x < W; ++x)
                acc[x] += (w0 * m0[x] + w1 * m1[x]) + (w2 * m2[x] + w3 * m3[x]);
        }
        for (; k < terms.begin[r + 1]; ++k) {
            const double w0 = weight(k);
            const double* m0 = run(k);
            for (std::size_t x = 0; x < W; ++x)
                acc[x] += w0 * m0[x];
        }
    }
    for (std::size_t x = 0; x < W; ++x)
        out[x] = acc[x] / terms.valueScale + terms.zMin;
}

} // namespace

bool fitMinimumCurvatureSurface(const std::vector<SurfaceSample>& oSamples, int nWidth, int nHeight,
                                double* pSurface)
{
    const int n = static_cast<int>(oSamples.size());
    if (n == 0 || nWidth < 1 || nHeight < 1 || !pSurface)
        return false;
    int xMin = oSamples.front().x, xMax = xMin, yMin = oSamples.front().y, yMax = yMin;
    double zMin = oSamples.front().value, zMax = zMin;
    for (const SurfaceSample& s : oSamples) {
        if (s.x < 0 || s.y < 0 || s.x >= nWidth || s.y >= nHeight || !std::isfinite(s.value))
            return false;
        xMin = std::min(xMin, s.x);
        xMax = std::max(xMax, s.x);
        yMin = std::min(yMin, s.y);
        yMax = std::max(yMax, s.y);
        zMin = std::min(zMin, s.value);
        zMax = std::max(zMax, s.value);
    }
    const double extent = std::max(xMax - xMin, yMax - yMin);
    if (!(extent > 0.0))
        return false;
    const double scale = 1.0 / extent;
    const double valueScale = zMax == zMin ? 1.0 : 1.0 / (zMax - zMin);
    const double scale2 = scale * scale;
    const double logScale2 = std::log(scale2);

    // The system of the spline: kernel block, then the affine part (1, X, Y) and its side conditions.
    VTNT::Matrix<double> K(n + 3, n + 3, 0.0);
    VTNT::Vector<double> r(n + 3, 0.0);
    for (int i = 0; i < n; ++i) {
        const SurfaceSample& a = oSamples[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) {
            const SurfaceSample& b = oSamples[static_cast<std::size_t>(j)];
            const double dx = a.x - b.x;
            const double dy = a.y - b.y;
            K[i][3 + j] = kernel(dx * dx + dy * dy, scale2, logScale2);
        }
        const double X = (a.x - xMin) * scale;
        const double Y = (a.y - yMin) * scale;
        K[i][0] = 1.0;
        K[i][1] = X;
        K[i][2] = Y;
        K[n][3 + i] = 1.0;
        K[n + 1][3 + i] = X;
        K[n + 2][3 + i] = Y;
        r[i] = (a.value - zMin) * valueScale;
    }
    VTNT::Vector<double> c;
    try {
        const SingleThreadedBlas oneThread;
        c = VTNT::solve(K, r);
    } catch (const std::exception&) {
        return false;
    }
    if (c.dim() != n + 3)
        return false;
    for (int i = 0; i < n + 3; ++i) {
        if (!std::isfinite(c[i]))
            return false;
    }

    // Kernel of every whole-pixel offset (dx, dy), dx < width, dy < height, filled by the threads
    // that read it.
    const std::size_t W = static_cast<std::size_t>(nWidth);
    const std::size_t H = static_cast<std::size_t>(nHeight);
    const TableBuffer table(W * H);
    if (!table)
        return false;
    // The kernel is symmetric in dx and dy: the entries below the diagonal are copied from above it
    // (where the table has the mirrored entry), which halves the logarithms.
#pragma omp parallel for schedule(dynamic, 32)
    for (int dy = 0; dy < nHeight; ++dy) {
        double* row = table.data() + static_cast<std::size_t>(dy) * W;
        const double dy2 = static_cast<double>(dy) * dy;
        const int first = dy < nWidth ? dy : 0;
        for (int dx = first; dx < nWidth; ++dx)
            row[dx] = kernel(static_cast<double>(dx) * dx + dy2, scale2, logScale2);
    }
#pragma omp parallel for schedule(dynamic, 32)
    for (int dy = 1; dy < std::min(nHeight, nWidth); ++dy) {
        double* row = table.data() + static_cast<std::size_t>(dy) * W;
        for (int dx = 0; dx < dy; ++dx)
            row[dx] = table.data()[static_cast<std::size_t>(dx) * W + static_cast<std::size_t>(dy)];
    }

    // Samples grouped by row, so that each output row mirrors one table row per sample row.
    std::map<int, std::vector<int>> byRow;
    for (int k = 0; k < n; ++k)
        byRow[oSamples[static_cast<std::size_t>(k)].y].push_back(k);
    RowTerms terms;
    for (const auto& entry : byRow) {
        terms.rows.push_back(entry.first);
        terms.begin.push_back(static_cast<int>(terms.columns.size()));
        for (int k : entry.second) {
            terms.columns.push_back(oSamples[static_cast<std::size_t>(k)].x);
            terms.weights.push_back(c[3 + k]);
        }
    }
    terms.begin.push_back(static_cast<int>(terms.columns.size()));
    terms.c0 = c[0] - c[1] * scale * xMin - c[2] * scale * yMin;
    terms.cx = c[1] * scale;
    terms.cy = c[2] * scale;
    terms.valueScale = valueScale;
    terms.zMin = zMin;

#pragma omp parallel
    {
        std::vector<double> mirrored(2 * W - 1);
        std::vector<double> acc(W);
#pragma omp for schedule(dynamic, 8)
        for (int y = 0; y < nHeight; ++y)
            evaluateRow(terms, table.data(), nWidth, y, mirrored.data(), acc.data(),
                        pSurface + static_cast<std::size_t>(y) * W);
    }
    return true;
}

} // namespace hxcorr
