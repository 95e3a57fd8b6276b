#include "hxmeshvolume/volume/VolumeSmoothing.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/volume/ScalarVolume.h"

#include "vtnt/vtnt_array1d.h"
#include "vtnt/vtnt_volume.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

VolumeSmoothingBase::~VolumeSmoothingBase() = default;
ScalarFieldSmoothingBase::~ScalarFieldSmoothingBase() = default;
ScalarFieldDownSample::~ScalarFieldDownSample() = default;

namespace {

const double kFwhmDivisor = 4.709640090061899;

inline int64_t lowEnd(int64_t c, int64_t r) { return std::max<int64_t>(0, c - r); }
inline int64_t highEnd(int64_t c, int64_t r, int64_t n) { return std::min<int64_t>(n - 1, c + r); }

/// Rescales a new value array so that its peak P becomes the grid's previous maximum M; the
/// recorded maximum becomes P; the array replaces the grid's values.
void installRescaled(fVolumeGrid& g, fVolumeGrid::Values& fresh, double peak)
{
    const double scale = g.maxValue / peak;
    for (auto& row : fresh)
        for (auto& col : row)
            for (double& v : col)
                v *= scale;
    g.maxValue = peak;
    g.values.swap(fresh);
}

} // namespace

bool VolumeSmoothingAverage::process(long width)
{
    fVolumeGrid& g = m_grid;
    const float s0 = float(g.sumValue);
    const double m0 = g.maxValue;
    const int64_t r = width / 2;
    const int64_t nx = int64_t(g.valuesX()), ny = int64_t(g.valuesY()), nz = int64_t(g.valuesZ());
    // The mean over the window clipped to the grid, its sum and count in single precision: the
    // window sum is built by three passes of window sums, one along each axis, and the count is
    // the product of the clipped lengths.
    const int64_t n = nx * ny * nz;
    std::vector<float> a, b, line;
    try {
        a.resize(size_t(n));
        b.resize(size_t(n));
        line.resize(size_t(std::max({nx, ny, nz}) + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t i = 0; i < nx; ++i)
        for (int64_t j = 0; j < ny; ++j)
            for (int64_t k = 0; k < nz; ++k)
                a[size_t((i * ny + j) * nz + k)] = float(g.values[size_t(i)][size_t(j)][size_t(k)]);
    // Window sums along one axis of length nLen and stride nStride, for every line of it. The
    // window is summed afresh at each cell (no running difference), so cells whose window holds
    // only zeros stay exactly 0.
    auto boxAlong = [&](const std::vector<float>& in, std::vector<float>& out, int64_t nLen, int64_t nStride) {
        const int64_t nBlock = nStride * nLen;
        for (int64_t outer = 0; outer < n / nBlock; ++outer)
            for (int64_t inner = 0; inner < nStride; ++inner) {
                const int64_t start = outer * nBlock + inner;
                for (int64_t t = 0; t < nLen; ++t)
                    line[size_t(t)] = in[size_t(start + t * nStride)];
                for (int64_t t = 0; t < nLen; ++t) {
                    float sum = 0.0f;
                    for (int64_t u = lowEnd(t, r); u <= highEnd(t, r, nLen); ++u)
                        sum += line[size_t(u)];
                    out[size_t(start + t * nStride)] = sum;
                }
            }
    };
    if (n > 0) {
        boxAlong(a, b, nz, 1);
        boxAlong(b, a, ny, nz);
        boxAlong(a, b, nx, ny * nz);
    }
    for (int64_t i = 0; i < nx; ++i) {
        const float ci = float(highEnd(i, r, nx) - lowEnd(i, r) + 1);
        for (int64_t j = 0; j < ny; ++j) {
            const float cj = float(highEnd(j, r, ny) - lowEnd(j, r) + 1);
            for (int64_t k = 0; k < nz; ++k) {
                const float ck = float(highEnd(k, r, nz) - lowEnd(k, r) + 1);
                g.values[size_t(i)][size_t(j)][size_t(k)] = double(b[size_t((i * ny + j) * nz + k)] / (ci * cj * ck));
            }
        }
    }
    g.update(0.0);
    // Without a positive new sum there is nothing to rescale (no division by 0).
    const float s1 = float(g.sumValue);
    const float ratio = s1 > 0.0f ? s0 / s1 : 0.0f;
    if (ratio > 0.0f && ratio != 1.0f) {
        for (auto& row : g.values)
            for (auto& col : row)
                for (double& v : col)
                    v *= double(ratio);
        g.maxValue *= double(ratio);
        g.minValue *= double(ratio);
        g.sumValue = double(s0);
    }
    // Without a previous maximum there is no ratio to apply: the factor stays.
    if (float(m0) != 0.0f)
        g.factor *= g.maxValue / double(float(m0));
    return true;
}

bool VolumeSmoothingMedian::process(long width)
{
    fVolumeGrid& g = m_grid;
    const int64_t nx = int64_t(g.valuesX()), ny = int64_t(g.valuesY()), nz = int64_t(g.valuesZ());
    if (width >= nx || width >= ny || width >= nz)
        return false;
    const int64_t r = width / 2;
    // The result is built beside the grid: when there is no room for it (or for a window's
    // values), the answer is false and the grid is untouched.
    fVolumeGrid::Values fresh;
    double peak = 0.0;
    try {
        fresh = fVolumeGrid::makeValues(uint64_t(nx), uint64_t(ny), uint64_t(nz));
        std::vector<double> window;
        for (int64_t i = 0; i < nx; ++i)
            for (int64_t j = 0; j < ny; ++j)
                for (int64_t k = 0; k < nz; ++k) {
                    window.clear();
                    for (int64_t a = lowEnd(i, r); a <= highEnd(i, r, nx); ++a)
                        for (int64_t b = lowEnd(j, r); b <= highEnd(j, r, ny); ++b)
                            for (int64_t c = lowEnd(k, r); c <= highEnd(k, r, nz); ++c)
                                window.push_back(g.values[size_t(a)][size_t(b)][size_t(c)]);
                    VTNT::Array1D<double> values(VTNT::Subscript(window.size()));
                    std::copy(window.begin(), window.end(), values.data());
                    const double median = values.Median(nullptr);
                    fresh[size_t(i)][size_t(j)][size_t(k)] = median;
                    peak = std::max(peak, median);
                }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (peak == 0.0)
        return false;
    installRescaled(g, fresh, peak);
    return true;
}

bool VolumeSmoothingGaussian::process(long width)
{
    fVolumeGrid& g = m_grid;
    const int64_t e = width | 1;
    const int64_t r = width / 2;
    const int64_t nx = int64_t(g.valuesX()), ny = int64_t(g.valuesY()), nz = int64_t(g.valuesZ());
    // A kernel wider than any extent cannot be placed (the interior would run backwards).
    if (e > nx || e > ny || e > nz)
        return false;
    // The kernel and the result are built beside the grid: when there is no room for them, the
    // answer is false and the grid is untouched.
    fVolumeGrid::Values fresh;
    double peak = 0.0;
    try {
        VTNT::Volume<double> kernel(e, e, e);
        const double sigma = double(e) / kFwhmDivisor;
        double total = 0.0;
        for (int64_t a = -r; a <= r; ++a)
            for (int64_t b = -r; b <= r; ++b)
                for (int64_t c = -r; c <= r; ++c) {
                    const double w = std::exp(-double(a * a + b * b + c * c) / (2.0 * sigma * sigma));
                    kernel[c + r][a + r][b + r] = w;
                    total += w;
                }
        fresh = fVolumeGrid::makeValues(uint64_t(nx), uint64_t(ny), uint64_t(nz));
        for (int64_t i = r; i < nx - r; ++i)
            for (int64_t j = r; j < ny - r; ++j)
                for (int64_t k = r; k < nz - r; ++k) {
                    double sum = 0.0;
                    for (int64_t a = -r; a <= r; ++a)
                        for (int64_t b = -r; b <= r; ++b)
                            for (int64_t c = -r; c <= r; ++c)
                                sum += g.values[size_t(i + a)][size_t(j + b)][size_t(k + c)] *
                                       (kernel[c + r][a + r][b + r] / total);
                    fresh[size_t(i)][size_t(j)][size_t(k)] = sum;
                    peak = std::max(peak, sum);
                }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (peak == 0.0)
        return false;
    installRescaled(g, fresh, peak);
    return true;
}

namespace {

bool copyBlock(const ScalarVolume& v, std::vector<unsigned char>& copy)
{
    try {
        copy.assign(v.data, v.data + v.nx * v.ny * v.nz);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool ScalarFieldSmoothingAverage::process(long width, bool)
{
    ScalarVolume& v = m_volume;
    std::vector<unsigned char> copy;
    if (!copyBlock(v, copy))
        return false;
    const int64_t r = width / 2;
    const int64_t nx = int64_t(v.nx), ny = int64_t(v.ny), nz = int64_t(v.nz);
    for (int64_t z = 0; z < nz; ++z)
        for (int64_t y = 0; y < ny; ++y)
            for (int64_t x = 0; x < nx; ++x) {
                float sum = 0.0f, count = 0.0f;
                for (int64_t c = lowEnd(z, r); c <= highEnd(z, r, nz); ++c)
                    for (int64_t b = lowEnd(y, r); b <= highEnd(y, r, ny); ++b)
                        for (int64_t a = lowEnd(x, r); a <= highEnd(x, r, nx); ++a) {
                            sum += float(copy[size_t(a + nx * (b + ny * c))]);
                            count += 1.0f;
                        }
                v.data[x + nx * (y + ny * z)] = static_cast<unsigned char>(sum / count);
            }
    return true;
}

bool ScalarFieldSmoothingMedian::process(long width, bool)
{
    ScalarVolume& v = m_volume;
    std::vector<unsigned char> copy;
    if (!copyBlock(v, copy))
        return false;
    const int64_t r = width / 2;
    const int64_t nx = int64_t(v.nx), ny = int64_t(v.ny), nz = int64_t(v.nz);
    const int64_t total = nx * ny * nz;
    const int64_t yieldEvery = total / 10 + 1;
    // The window's values are counted in a histogram that slides along each row: a step adds the
    // column entering the window and removes the one leaving it. The median is that of the sorted
    // window (for an even count the truncated mean of the two middle values), as sorting gives it.
    std::array<int64_t, 256> histogram{};
    int64_t count = 0;
    for (int64_t z = 0; z < nz; ++z)
        for (int64_t y = 0; y < ny; ++y) {
            const int64_t b0 = lowEnd(y, r), b1 = highEnd(y, r, ny);
            const int64_t c0 = lowEnd(z, r), c1 = highEnd(z, r, nz);
            auto column = [&](int64_t a, int64_t nSign) {
                for (int64_t c = c0; c <= c1; ++c)
                    for (int64_t b = b0; b <= b1; ++b)
                        histogram[copy[size_t(a + nx * (b + ny * c))]] += nSign;
                count += nSign * (b1 - b0 + 1) * (c1 - c0 + 1);
            };
            histogram.fill(0);
            count = 0;
            for (int64_t a = 0; a <= highEnd(0, r, nx); ++a)
                column(a, 1);
            for (int64_t x = 0; x < nx; ++x) {
                if (x > 0) {
                    if (x + r < nx)
                        column(x + r, 1);
                    if (x - r - 1 >= 0)
                        column(x - r - 1, -1);
                }
                const int64_t n = x + nx * (y + ny * z);
                // Every voxel asks for an abort; an aborted run leaves the rest as it was.
                if (CHXProcess::isProcessAborted())
                    return false;
                if (n % yieldEvery == 0)
                    QThread::yieldCurrentThread();
                const int64_t h = count / 2;
                // The values of ranks h - 1 and h of the sorted window.
                int nLow = -1, nHigh = -1;
                int64_t seen = 0;
                for (int k = 0; k < 256 && nHigh < 0; ++k) {
                    seen += histogram[size_t(k)];
                    if (nLow < 0 && seen > h - 1)
                        nLow = k;
                    if (seen > h)
                        nHigh = k;
                }
                v.data[n] = static_cast<unsigned char>(count % 2 == 1 ? nHigh : (nLow + nHigh) / 2);
            }
        }
    return !CHXProcess::isProcessAborted();
}

bool ScalarFieldSmoothingGaussian::process(long width, bool)
{
    ScalarVolume& v = m_volume;
    const int64_t e = width | 1;
    const int64_t r = width / 2;
    // The kernel exp(-(a² + b² + c²) / 2σ²) over its sum is the product of three normalised
    // one-dimensional kernels, so the volume is filtered along x and y slice by slice and then
    // along z. Taps outside the volume count as 0 in each pass, as they are skipped in the
    // three-dimensional sum.
    const double sigma = double(e) / kFwhmDivisor;
    std::vector<float> g(size_t(2 * r + 1));
    double sum = 0.0;
    for (int64_t a = -r; a <= r; ++a) {
        const double w = std::exp(-double(a * a) / (2.0 * sigma * sigma));
        g[size_t(a + r)] = float(w);
        sum += w;
    }
    for (float& w : g)
        w = float(double(w) / sum);
    const int64_t nx = int64_t(v.nx), ny = int64_t(v.ny), nz = int64_t(v.nz);
    const int64_t S = nx * ny;
    const int64_t nSlots = 2 * r + 1;
    std::vector<float> ring, row, slice;
    try {
        ring.assign(size_t(nSlots * S), 0.0f);
        row.assign(size_t(S), 0.0f);
        slice.assign(size_t(S), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Slice zi filtered along x and y into its ring slot. A raw slice is read only here, before
    // the output slices that overwrite it are written (output z needs slices up to z + r). Each
    // pass adds one shifted, weighted copy per tap, so the inner loops run along whole rows.
    auto filterSlice = [&](int64_t zi) {
        const unsigned char* pRaw = v.data + zi * S;
        std::fill(row.begin(), row.end(), 0.0f);
        for (int64_t y = 0; y < ny; ++y) {
            const unsigned char* pIn = pRaw + nx * y;
            float* pAcc = row.data() + nx * y;
            for (int64_t a = -r; a <= r; ++a) {
                const float w = g[size_t(a + r)];
                const int64_t x0 = std::max<int64_t>(0, -a), x1 = std::min<int64_t>(nx, nx - a);
                for (int64_t x = x0; x < x1; ++x)
                    pAcc[x] += w * float(pIn[x + a]);
            }
        }
        float* pOut = ring.data() + (zi % nSlots) * S;
        std::fill(pOut, pOut + S, 0.0f);
        for (int64_t y = 0; y < ny; ++y) {
            float* pAcc = pOut + nx * y;
            for (int64_t b = std::max<int64_t>(-r, -y); b <= std::min<int64_t>(r, ny - 1 - y); ++b) {
                const float w = g[size_t(b + r)];
                const float* pIn = row.data() + nx * (y + b);
                for (int64_t x = 0; x < nx; ++x)
                    pAcc[x] += w * pIn[x];
            }
        }
    };
    int64_t nFiltered = 0;
    for (int64_t z = 0; z < nz; ++z) {
        for (; nFiltered < nz && nFiltered <= z + r; ++nFiltered)
            filterSlice(nFiltered);
        std::fill(slice.begin(), slice.end(), 0.0f);
        for (int64_t c = std::max<int64_t>(-r, -z); c <= std::min<int64_t>(r, nz - 1 - z); ++c) {
            const float w = g[size_t(c + r)];
            const float* pIn = ring.data() + ((z + c) % nSlots) * S;
            for (int64_t i = 0; i < S; ++i)
                slice[size_t(i)] += w * pIn[i];
        }
        unsigned char* pOut = v.data + z * S;
        for (int64_t i = 0; i < S; ++i)
            pOut[i] = static_cast<unsigned char>(slice[size_t(i)]);
    }
    return true;
}

bool ScalarFieldDownSample::downSample(unsigned long fx, unsigned long fy, unsigned long fz)
{
    ScalarVolume& v = m_volume;
    if (fx == 0 || fy == 0 || fz == 0)
        return false;
    const uint64_t nx = v.nx / fx, ny = v.ny / fy, nz = v.nz / fz;
    unsigned char* block = new (std::nothrow) unsigned char[nx * ny * nz];
    if (!block)
        return false;
    const float count = float(fx * fy * fz);
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x) {
                float sum = 0.0f;
                for (uint64_t c = 0; c < fz; ++c)
                    for (uint64_t b = 0; b < fy; ++b)
                        for (uint64_t a = 0; a < fx; ++a)
                            sum += float(v.data[(x * fx + a) + v.nx * ((y * fy + b) + v.ny * (z * fz + c))]);
                block[x + nx * (y + ny * z)] = static_cast<unsigned char>(sum / count);
            }
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
    v.dx *= double(fx);
    v.dy *= double(fy);
    v.dz *= double(fz);
    v.data = block;
    return true;
}
