// Minimum-curvature (thin-plate spline) surface through background samples on the pixel grid.

#include "AdaptiveSurface_p.h"
#include "CorrectionSupport_p.h"

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_i_refvec.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <cstdlib>
#include <map>
#include <new>

#if HXCORR_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

#if defined(__linux__)
#endif

namespace hxcorr {

namespace {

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
        // No table when the memory is not there: the caller reports it.
        try {
            m_data = static_cast<double*>(VTNT::allocateHugePageBlock(count, sizeof(double)));
        } catch (const std::bad_alloc&) {
            m_data = nullptr;
        }
    }
    ~TableBuffer()
    {
        if (m_data)
            VTNT::freeHugePageBlock(m_data);
    }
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

/// Pixels of one tile of an output row: their sums stay in registers while every term is added.
constexpr std::size_t TileWidth = 32;

/// Adds terms \a first to \a last - 1 (of one sample row, whose table row is \a t) to the sums of
/// \a count pixels starting at column \a x0 (count <= TileWidth), in term order: sum += weight *
/// kernel at the pixel's offset from the term's sample.
inline void addTermsPlain(const RowTerms& terms, std::size_t first, std::size_t last, const double* t, long x0,
                          long count, double* sums)
{
    for (std::size_t k = first; k < last; ++k) {
        const double w = terms.weights[k];
        const long xk = terms.columns[k];
        for (long i = 0; i < count; ++i)
            sums[i] += w * t[std::abs(x0 + i - xk)];
    }
}

#if HXCORR_HAVE_AVX2_KERNELS
/// addTermsPlain for a whole tile, four pixels per register, eight registers of sums: the same
/// products and sums in the same order, so the result is the same. A tile right of a term's sample
/// reads the table row forwards, one left of it backwards (each four values reversed in the
/// register); the one tile that holds the sample takes the plain way.
__attribute__((target("avx2"))) void addTermsAvx2(const RowTerms& terms, std::size_t first, std::size_t last,
                                                   const double* t, long x0, double* sums)
{
    static_assert(TileWidth == 32, "eight registers of four sums");
    constexpr long Last = static_cast<long>(TileWidth) - 1;
    __m256d s[8];
    for (int j = 0; j < 8; ++j)
        s[j] = _mm256_loadu_pd(sums + 4 * j);
    for (std::size_t k = first; k < last; ++k) {
        const long xk = terms.columns[k];
        const __m256d w = _mm256_set1_pd(terms.weights[k]);
        if (x0 >= xk) {
            const double* m = t + (x0 - xk);
            for (int j = 0; j < 8; ++j)
                s[j] = _mm256_add_pd(s[j], _mm256_mul_pd(w, _mm256_loadu_pd(m + 4 * j)));
        } else if (x0 + Last < xk) {
            // Pixel x0 + i reads element xk - x0 - i: register j (pixels 4 j to 4 j + 3) takes the
            // four elements that end at xk - x0 - 4 j, in reverse order.
            const double* m = t + (xk - x0 - 3);
            for (int j = 0; j < 8; ++j) {
                const __m256d v = _mm256_permute4x64_pd(_mm256_loadu_pd(m - 4 * j), 0x1B);
                s[j] = _mm256_add_pd(s[j], _mm256_mul_pd(w, v));
            }
        } else {
            alignas(32) double part[TileWidth];
            for (int j = 0; j < 8; ++j)
                _mm256_store_pd(part + 4 * j, s[j]);
            const double wk = terms.weights[k];
            for (long i = 0; i <= Last; ++i)
                part[i] += wk * t[std::abs(x0 + i - xk)];
            for (int j = 0; j < 8; ++j)
                s[j] = _mm256_load_pd(part + 4 * j);
        }
    }
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_pd(sums + 4 * j, s[j]);
}
#endif

/// Evaluates output row \a y into \a out, sample row by sample row: the table row of one sample
/// row and the sums of the output row stay in the first-level cache while the terms of that sample
/// row are added, tile by tile, with the sums of a tile in registers.
void evaluateRow(const RowTerms& terms, const double* table, int nWidth, int y, double* out)
{
    const long W = nWidth;
    const double base = terms.c0 + terms.cy * y;
    for (long x = 0; x < W; ++x)
        out[x] = base + terms.cx * static_cast<double>(x);
    for (std::size_t r = 0; r < terms.rows.size(); ++r) {
        const double* t = table + static_cast<std::size_t>(std::abs(y - terms.rows[r])) * static_cast<std::size_t>(W);
        const std::size_t first = static_cast<std::size_t>(terms.begin[r]);
        const std::size_t last = static_cast<std::size_t>(terms.begin[r + 1]);
        for (long x0 = 0; x0 < W; x0 += static_cast<long>(TileWidth)) {
            const long count = std::min(static_cast<long>(TileWidth), W - x0);
#if HXCORR_HAVE_AVX2_KERNELS
            if (count == static_cast<long>(TileWidth) && hasAvx2())
                addTermsAvx2(terms, first, last, t, x0, out + x0);
            else
#endif
                addTermsPlain(terms, first, last, t, x0, count, out + x0);
        }
    }
    for (long x = 0; x < W; ++x)
        out[x] = out[x] / terms.valueScale + terms.zMin;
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

    // Kernel of every whole-pixel offset (dx, dy), dx < width, dy < height, filled on the worker
    // threads.
    const std::size_t W = static_cast<std::size_t>(nWidth);
    const std::size_t H = static_cast<std::size_t>(nHeight);
    const long pixels = static_cast<long>(W * H);
    const TableBuffer table(W * H);
    if (!table)
        return false;
    // The kernel is symmetric in dx and dy: the entries below the diagonal are copied from above it
    // (where the table has the mirrored entry), which halves the logarithms.
    forRuns(nHeight, 32, pixels, [&](long firstRow, long lastRow) {
        for (int dy = static_cast<int>(firstRow); dy < static_cast<int>(lastRow); ++dy) {
            double* row = table.data() + static_cast<std::size_t>(dy) * W;
            const double dy2 = static_cast<double>(dy) * dy;
            const int first = dy < nWidth ? dy : 0;
            for (int dx = first; dx < nWidth; ++dx)
                row[dx] = kernel(static_cast<double>(dx) * dx + dy2, scale2, logScale2);
        }
    });
    // Copied in square blocks, so that the column reads stay in the cache.
    constexpr int Block = 64;
    const int square = std::min(nHeight, nWidth);
    forRuns((square + Block - 1) / Block, 1, pixels, [&](long firstBlock, long lastBlock) {
        for (int by = static_cast<int>(firstBlock) * Block; by < static_cast<int>(lastBlock) * Block; by += Block) {
            for (int bx = 0; bx <= by; bx += Block) {
                for (int dy = by; dy < std::min(by + Block, square); ++dy) {
                    double* row = table.data() + static_cast<std::size_t>(dy) * W;
                    for (int dx = bx; dx < std::min(bx + Block, dy); ++dx)
                        row[dx] = table.data()[static_cast<std::size_t>(dx) * W + static_cast<std::size_t>(dy)];
                }
            }
        }
    });

    // Samples grouped by row, so that the terms of one sample row share one table row.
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

    forRuns(nHeight, 8, pixels, [&](long first, long last) {
        for (int y = static_cast<int>(first); y < static_cast<int>(last); ++y)
            evaluateRow(terms, table.data(), nWidth, y, pSurface + static_cast<std::size_t>(y) * W);
    });
    return true;
}

} // namespace hxcorr
