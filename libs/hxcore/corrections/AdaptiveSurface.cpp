// Minimum-curvature (thin-plate spline) surface through background samples on the pixel grid.

#include "AdaptiveSurface_p.h"

#include "hxcore/numeric/vtnt_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <map>

namespace hxcorr {

namespace {

/// The kernel q log q of a squared distance d2 (in pixels) in the unit-square coordinates of the
/// fit, where q = scale^2 d2: q (log d2 + 2 log scale); 0 for d2 = 0.
inline double kernel(double d2, double scale2, double logScale2)
{
    return d2 > 0.0 ? scale2 * d2 * (std::log(d2) + logScale2) : 0.0;
}

} // namespace

bool fitMinimumCurvatureSurface(const std::vector<SurfaceSample>& oSamples, int nWidth, int nHeight,
                                std::vector<double>& oSurface)
{
    oSurface.clear();
    const int n = static_cast<int>(oSamples.size());
    if (n == 0 || nWidth < 1 || nHeight < 1)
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

    // Kernel of every whole-pixel offset (dx, dy), dx < width, dy < height.
    const std::size_t W = static_cast<std::size_t>(nWidth);
    const std::size_t H = static_cast<std::size_t>(nHeight);
    std::vector<double> table;
    try {
        table.resize(W * H);
        oSurface.resize(W * H);
    } catch (const std::bad_alloc&) {
        oSurface.clear();
        return false;
    }
#pragma omp parallel for schedule(static)
    for (int dy = 0; dy < nHeight; ++dy) {
        double* row = table.data() + static_cast<std::size_t>(dy) * W;
        const double dy2 = static_cast<double>(dy) * dy;
        for (int dx = 0; dx < nWidth; ++dx)
            row[dx] = kernel(static_cast<double>(dx) * dx + dy2, scale2, logScale2);
    }

    // Samples grouped by row, so that each output row mirrors one table row per sample row.
    std::map<int, std::vector<int>> byRow;
    for (int k = 0; k < n; ++k)
        byRow[oSamples[static_cast<std::size_t>(k)].y].push_back(k);
    const std::vector<std::pair<int, std::vector<int>>> rows(byRow.begin(), byRow.end());
    const double c0 = c[0], c1 = c[1] * scale, c2 = c[2] * scale;

#pragma omp parallel
    {
        // The table row of one sample row, mirrored so that element x - xk + (width - 1) holds the
        // kernel at offset |x - xk|: every sample then adds a forward, contiguous run.
        std::vector<double> mirrored(2 * W - 1);
        std::vector<double> acc(W);
#pragma omp for schedule(static)
        for (int y = 0; y < nHeight; ++y) {
            const double base = c0 + c2 * (y - yMin);
            for (std::size_t x = 0; x < W; ++x)
                acc[x] = base + c1 * (static_cast<double>(x) - xMin);
            for (const auto& sampleRow : rows) {
                const double* t = table.data() + static_cast<std::size_t>(std::abs(y - sampleRow.first)) * W;
                for (std::size_t i = 0; i < W; ++i) {
                    mirrored[W - 1 + i] = t[i];
                    mirrored[W - 1 - i] = t[i];
                }
                for (int k : sampleRow.second) {
                    const double weight = c[3 + k];
                    const double* m = mirrored.data() + (W - 1) - static_cast<std::size_t>(oSamples[static_cast<std::size_t>(k)].x);
#pragma omp simd
                    for (std::size_t x = 0; x < W; ++x)
                        acc[x] += weight * m[x];
                }
            }
            double* out = oSurface.data() + static_cast<std::size_t>(y) * W;
            for (std::size_t x = 0; x < W; ++x)
                out[x] = acc[x] / valueScale + zMin;
        }
    }
    return true;
}

} // namespace hxcorr
