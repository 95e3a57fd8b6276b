#include "numerics/ImageCube.h"

#include "hxcore/dataset/CSLComposite.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HX_CUBE_AVX2 1
#endif

namespace {

/// Copies \a n doubles to \a pTo with stores that do not keep the lines in the caches (plain
/// copies where the processor has none or the target is not 16-byte aligned).
void streamOut(const double* pFrom, double* pTo, std::size_t n)
{
#if defined(__SSE2__)
    std::size_t i = 0;
    if (reinterpret_cast<std::uintptr_t>(pTo) % 16 == 0) {
        for (; i + 2 <= n; i += 2)
            _mm_stream_pd(pTo + i, _mm_loadu_pd(pFrom + i));
    }
    for (; i < n; ++i)
        pTo[i] = pFrom[i];
#else
    std::copy(pFrom, pFrom + n, pTo);
#endif
}

/// Makes the streamed stores of this thread visible before its band counts as done.
void finishStreams()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

/// A float slice's value as the cube holds it: above 0 as it is, anything else (negative, zero,
/// not a number) as +0.
inline double cubeValue(float v)
{
    return (v > 0.0f) ? static_cast<double>(v) : 0.0;
}

/// The slices of one layer as the fill reads them: one float or one 16-bit image per slice.
struct SliceSources
{
    const float* const* pFloat;
    const uint16_t* const* pCounts;
};

#if defined(HX_CUBE_AVX2)
/// Four values of slice \a s from pixel \a i on, as the cube holds them: counts as they are,
/// floats above 0 as they are and anything else (negative, zero, not a number) as +0.
__attribute__((target("avx2"))) inline __m256d fourValues(const SliceSources& o, int s, long i)
{
    if (const float* pFloat = o.pFloat[s]) {
        const __m128 v = _mm_loadu_ps(pFloat + i);
        return _mm256_cvtps_pd(_mm_and_ps(v, _mm_cmpgt_ps(v, _mm_setzero_ps())));
    }
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o.pCounts[s] + i));
    return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(c));
}

/// Rows [i0, i0 + nCount) of an unmasked layer into \a pRows (nSlices doubles a row): four slices
/// of four pixels at a time are read, turned in registers and written as four row pieces, where
/// the plain loop stores one element at a time. The values are those of the plain loop, bit for
/// bit (the conversions are exact).
__attribute__((target("avx2"))) void fillRowsWide(const SliceSources& o, int nSlices, long i0, long nCount,
                                                  double* pRows)
{
    const long nFour = nCount / 4 * 4;
    int s = 0;
    for (; s + 4 <= nSlices; s += 4) {
        for (long k = 0; k < nFour; k += 4) {
            const __m256d a = fourValues(o, s, i0 + k);
            const __m256d b = fourValues(o, s + 1, i0 + k);
            const __m256d c = fourValues(o, s + 2, i0 + k);
            const __m256d d = fourValues(o, s + 3, i0 + k);
            const __m256d ab0 = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
            const __m256d ab1 = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
            const __m256d cd0 = _mm256_unpacklo_pd(c, d);
            const __m256d cd1 = _mm256_unpackhi_pd(c, d);
            double* pOut = pRows + k * nSlices + s;
            _mm256_storeu_pd(pOut, _mm256_permute2f128_pd(ab0, cd0, 0x20));
            _mm256_storeu_pd(pOut + nSlices, _mm256_permute2f128_pd(ab1, cd1, 0x20));
            _mm256_storeu_pd(pOut + 2 * nSlices, _mm256_permute2f128_pd(ab0, cd0, 0x31));
            _mm256_storeu_pd(pOut + 3 * nSlices, _mm256_permute2f128_pd(ab1, cd1, 0x31));
        }
    }
    // The slices past the last four and the pixels past the last four, one element at a time.
    for (int t = 0; t < nSlices; ++t) {
        const long kFrom = t < s ? nFour : 0;
        for (long k = kFrom; k < nCount; ++k) {
            double& dOut = pRows[k * nSlices + t];
            if (const float* pFloat = o.pFloat[t])
                dOut = cubeValue(pFloat[i0 + k]);
            else
                dOut = static_cast<double>(o.pCounts[t][i0 + k]);
        }
    }
}

/// As streamOut, with 32-byte stores from the first 32-byte boundary of the target on.
__attribute__((target("avx2"))) void streamOutWide(const double* pFrom, double* pTo, std::size_t n)
{
    std::size_t i = 0;
    for (; i < n && reinterpret_cast<std::uintptr_t>(pTo + i) % 32 != 0; ++i)
        pTo[i] = pFrom[i];
    for (; i + 4 <= n; i += 4)
        _mm256_stream_pd(pTo + i, _mm256_loadu_pd(pFrom + i));
    for (; i < n; ++i)
        pTo[i] = pFrom[i];
}
#endif

/// Whether \a m is the row-major image of its whole block. The numeric arrays make their row
/// tables packed, or as views whose rows are one parent stride apart, so the first, second and
/// last rows decide it; a pass over every row pointer (2 MB for a 20 × 512² cube) would cost a
/// rebuild as much as a fifth of its time, on one thread.
bool packedRows(const VTNT::Matrix<double>& m)
{
    const VTNT::Subscript nRows = m.num_rows();
    const VTNT::Subscript nCols = m.num_cols();
    if (nRows == 0)
        return true;
    const double* const p = m.data();
    return m[0] == p && (nRows < 2 || m[1] == p + nCols) && m[nRows - 1] == p + (nRows - 1) * nCols;
}

} // namespace

CImageCube::~CImageCube() = default;

bool CImageCube::setCube(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask)
{
    return sizeCube(nWidth, nHeight, nLayers, nSlices, std::move(vMask), true);
}

bool CImageCube::setCubeToFill(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask)
{
    return sizeCube(nWidth, nHeight, nLayers, nSlices, std::move(vMask), false);
}

bool CImageCube::sizeCube(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask, bool bZeros)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nLayers = nLayers;
    m_nSlices = nSlices;
    m_bMasked = !vMask.empty();
    m_vMask.clear();
    if (nWidth < 0 || nHeight < 0 || nLayers < 0 || nSlices < 0) {
        freeCube();
        return false;
    }
    if (m_bMasked) {
        std::sort(vMask.begin(), vMask.end());
        // A damaged result file can carry negative or repeated pixel numbers: both would make
        // fillData write outside the image or twice into one row.
        const long nPixels = static_cast<long>(nWidth) * nHeight;
        if (vMask.front() < 0 || vMask.back() >= nPixels
            || std::adjacent_find(vMask.begin(), vMask.end()) != vMask.end()) {
            freeCube();
            return false;
        }
        m_vMask = std::move(vMask);
    }
    // A cube of the same shape whose storage no other matrix shares is refilled where it is: the
    // layers' fill writes every element, so the storage is neither given back nor zeroed again.
    const VTNT::Subscript nRows = static_cast<VTNT::Subscript>(nLayers) * pixelsPerLayer();
    // Otherwise the old storage goes before the new one is made, so that the two are never held
    // at once. Zeroing a 20 x 512² cube is a pass over 42 MB on one thread that the fill then
    // overwrites: a caller that fills every element skips it, and the storage's first touch
    // happens in the fill, on the worker threads.
    if (m_oData.num_rows() != nRows || m_oData.num_cols() != nSlices || m_oData.ref_count() != 1
        || !packedRows(m_oData) || nRows == 0 || nSlices == 0) {
        m_oData = VTNT::Matrix<double>();
        m_oData = bZeros ? VTNT::Matrix<double>(nRows, nSlices) : VTNT::Matrix<double>(nRows, nSlices, VTNT::noFill);
    }
    m_bValid = true;
    return true;
}

void CImageCube::freeCube()
{
    m_bValid = false;
    m_bMasked = false;
    m_nWidth = m_nHeight = m_nSlices = m_nLayers = 0;
    m_vMask.clear();
    m_oData = VTNT::Matrix<double>();
}

bool CImageCube::fillData(int nLayer, int nSlice, const VTNT::Vector<float>& vImage)
{
    if (nLayer < 0 || nLayer >= m_nLayers || nSlice < 0 || nSlice >= m_nSlices
        || vImage.dim() != static_cast<VTNT::Subscript>(m_nWidth) * m_nHeight)
        return false;
    const long nPerLayer = pixelsPerLayer();
    const long nBase = static_cast<long>(nLayer) * nPerLayer;
    for (long i = 0; i < nPerLayer; ++i) {
        const long p = m_bMasked ? m_vMask[static_cast<std::size_t>(i)] : i;
        const float v = vImage[p];
        m_oData[nBase + i][nSlice] = (v > 0.0f) ? static_cast<double>(v) : 0.0;
    }
    return true;
}

bool CImageCube::fillLayer(int nLayer, const std::vector<const CILImage*>& vSlices)
{
    if (nLayer < 0 || nLayer >= m_nLayers || vSlices.size() != static_cast<std::size_t>(m_nSlices))
        return false;
    const int nSlices = m_nSlices;
    std::vector<const float*> vFloat(static_cast<std::size_t>(nSlices), nullptr);
    std::vector<const uint16_t*> vCounts(static_cast<std::size_t>(nSlices), nullptr);
    for (int s = 0; s < nSlices; ++s) {
        const CILImage* pSlice = vSlices[static_cast<std::size_t>(s)];
        if (!pSlice || pSlice->getWidth() != m_nWidth || pSlice->getHeight() != m_nHeight || !pSlice->get_data())
            return false;
        if (pSlice->getDataType() == HXS_DT_FLOAT)
            vFloat[static_cast<std::size_t>(s)] = static_cast<const float*>(pSlice->get_data());
        else if (pSlice->getDataType() == HXS_DT_UINT16)
            vCounts[static_cast<std::size_t>(s)] = static_cast<const uint16_t*>(pSlice->get_data());
        else
            return false;
    }
    const long nPerLayer = pixelsPerLayer();
    const long nBase = static_cast<long>(nLayer) * nPerLayer;
    double* const pFirst = m_oData.data() + nBase * nSlices;
    // Rows are independent: runs of them go to the worker threads. Inside a run the rows are
    // made in blocks small enough to stay in the first-level cache, one slice after the other:
    // each slice is read in order, and the type of its image is looked at once per block, not
    // once per element. A finished block goes to the cube with stores that bypass the caches:
    // each line of the cube is written once and whole, where a plain store would first read it
    // from memory (measured on a 20 x 512² cube under load: 2.3-2.8 ms against 3.8-4.4 ms).
    // With the 256-bit unit an unmasked block is made four slices by four pixels at a time and
    // streamed out 32 bytes a store (a rebuild of that cube: 0.68-1.00 ms against 0.95-1.17 ms).
    constexpr long kRun = 8192;
    constexpr long kBlock = 128;
    const std::size_t nRuns = static_cast<std::size_t>((nPerLayer + kRun - 1) / kRun);
    const int* const pMask = m_bMasked ? m_vMask.data() : nullptr;
#if defined(HX_CUBE_AVX2)
    const bool bWide = !pMask && ILRuntime::wideVectors();
    const SliceSources oSources{vFloat.data(), vCounts.data()};
#endif
    ILRuntime::runBands(nRuns, [&](std::size_t r) {
        std::unique_ptr<double[]> pStage(new (std::nothrow) double[static_cast<std::size_t>(kBlock) * nSlices]);
        const long nEnd = std::min(nPerLayer, static_cast<long>(r + 1) * kRun);
        for (long i0 = static_cast<long>(r) * kRun; i0 < nEnd; i0 += kBlock) {
            const long nCount = std::min(kBlock, nEnd - i0);
            double* const pRows = pStage ? pStage.get() : pFirst + i0 * nSlices;
#if defined(HX_CUBE_AVX2)
            if (bWide) {
                fillRowsWide(oSources, nSlices, i0, nCount, pRows);
                if (pStage)
                    streamOutWide(pRows, pFirst + i0 * nSlices,
                                  static_cast<std::size_t>(nCount) * static_cast<std::size_t>(nSlices));
                continue;
            }
#endif
            for (int s = 0; s < nSlices; ++s) {
                double* pOut = pRows + s;
                if (const float* pFloat = vFloat[static_cast<std::size_t>(s)]) {
                    for (long k = 0; k < nCount; ++k, pOut += nSlices)
                        *pOut = cubeValue(pFloat[pMask ? pMask[i0 + k] : i0 + k]);
                } else {
                    const uint16_t* pCounts = vCounts[static_cast<std::size_t>(s)];
                    if (pMask) {
                        for (long k = 0; k < nCount; ++k, pOut += nSlices)
                            *pOut = static_cast<double>(pCounts[pMask[i0 + k]]);
                    } else {
                        pCounts += i0;
                        for (long k = 0; k < nCount; ++k, pOut += nSlices)
                            *pOut = static_cast<double>(pCounts[k]);
                    }
                }
            }
            if (pStage)
                streamOut(pRows, pFirst + i0 * nSlices, static_cast<std::size_t>(nCount) * static_cast<std::size_t>(nSlices));
        }
        finishStreams();
    });
    return true;
}

namespace {

// Cube rows per band of the picture's parallel passes: enough work per band to outweigh handing
// it to a thread, and bands enough to keep every thread busy on a 512² cube.
constexpr long kColorRows = 8192;

std::size_t colorBands(long nRows)
{
    return static_cast<std::size_t>((nRows + kColorRows - 1) / kColorRows);
}

/// Runs \a fn(band, first, end) over [0, nRows) in bands of kColorRows rows on the worker threads.
template <class Fn>
void runColorBands(long nRows, Fn fn)
{
    ILRuntime::runBands(colorBands(nRows), [&](std::size_t b) {
        const long nFirst = static_cast<long>(b) * kColorRows;
        fn(b, nFirst, std::min(nRows, nFirst + kColorRows));
    });
}

/// The largest of the bands' maxima, never less than 0: a running std::max from 0 passes over NaN,
/// so that it gives the same in any order.
double largest(const std::vector<double>& vMax)
{
    double dMax = 0.0;
    for (double d : vMax)
        dMax = std::max(dMax, d);
    return dMax;
}

double maxOfRow(double dMax, const double* pRow)
{
    for (int c = 0; c < 3; ++c)
        dMax = std::max(dMax, pRow[c]);
    return dMax;
}

/// The display level of a normalised value on the picture's log scale. Values at or below 0 and
/// NaN (a channel of an infinite measurement) show black.
int colorLevel(double v, double dLog11)
{
    // log10(1) is 0: the removed background needs no logarithm.
    if (v == 0.0)
        return 0;
    const double d = 255.0 * std::log10(10.0 * v + 1.0) / dLog11;
    if (!(d > 0.0))
        return 0;
    return d >= 255.0 ? 255 : static_cast<int>(d);
}

} // namespace

bool CImageCube::renderColorImage(const VTNT::Matrix<double>& oResponse)
{
    if (oResponse.num_rows() != m_nSlices || oResponse.num_cols() != 3 || m_nSlices == 0)
        return false;
    const long nPerLayer = pixelsPerLayer();
    const long nRows = m_oData.num_rows();
    if (m_oData.num_cols() != m_nSlices || nRows < nPerLayer)
        return false;
    const int nSlices = m_nSlices;
    // The cube times the response, (red, green, blue) per row; every layer counts in the maxima.
    // Each channel sums its products from 0 in slice order, as the matrix product does, so the
    // picture does not depend on the bands.
    std::vector<double> vResponse(static_cast<std::size_t>(nSlices) * 3);
    for (int k = 0; k < nSlices; ++k)
        for (int c = 0; c < 3; ++c)
            vResponse[static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(c)] = oResponse[k][c];
    const std::unique_ptr<double[]> pColorStore(new double[static_cast<std::size_t>(nRows) * 3]);
    double* const pColors = pColorStore.get();
    const double* const pResponse = vResponse.data();
    std::vector<double> vBandMax(colorBands(nRows), 0.0);
    runColorBands(nRows, [&](std::size_t nBand, long nFirst, long nEnd) {
        double dMax = 0.0;
        for (long i = nFirst; i < nEnd; ++i) {
            const double* pRow = m_oData[i];
            double r = 0.0, g = 0.0, b = 0.0;
            for (int k = 0; k < nSlices; ++k) {
                const double a = pRow[k];
                const double* w = pResponse + 3 * k;
                r += a * w[0];
                g += a * w[1];
                b += a * w[2];
            }
            double* pOut = pColors + 3 * i;
            pOut[0] = r;
            pOut[1] = g;
            pOut[2] = b;
            dMax = maxOfRow(dMax, pOut);
        }
        vBandMax[nBand] = dMax;
    });
    // The colours are divided by their largest value (a cube without signal stays black instead of
    // dividing by zero). Unmasked, the background under the grey level that splits the mean
    // picture goes first: the normalised colours are lowered by that level and normalised again.
    const double dFirstMax = largest(vBandMax);
    double dLastMax = dFirstMax;
    if (!m_bMasked && nPerLayer > 0) {
        CILImage oMean;
        if (!oMean.InitWithType(HXS_DT_DOUBLE, m_nWidth, m_nHeight))
            throw std::bad_alloc();
        double* const pMean = static_cast<double*>(oMean.get_data());
        runColorBands(nPerLayer, [&](std::size_t, long nFirst, long nEnd) {
            for (long i = nFirst; i < nEnd; ++i) {
                const double* p = pColors + 3 * i;
                pMean[i] = dFirstMax > 0.0 ? (p[0] / dFirstMax + p[1] / dFirstMax + p[2] / dFirstMax) / 3.0
                                           : (p[0] + p[1] + p[2]) / 3.0;
            }
        });
        // The level between the two modes of the mean picture is taken off as it is given.
        const double t = CSLComposite::AutomaticThresholdBimodal(&oMean);
        runColorBands(nRows, [&](std::size_t nBand, long nFirst, long nEnd) {
            double dBandMax = 0.0;
            for (long i = nFirst; i < nEnd; ++i) {
                double* p = pColors + 3 * i;
                if (dFirstMax > 0.0)
                    for (int c = 0; c < 3; ++c)
                        p[c] /= dFirstMax;
                if (i < nPerLayer)
                    for (int c = 0; c < 3; ++c)
                        p[c] = p[c] >= t ? p[c] - t : 0.0;
                dBandMax = maxOfRow(dBandMax, p);
            }
            vBandMax[nBand] = dBandMax;
        });
        dLastMax = largest(vBandMax);
    }
    QImage oImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    if (m_bMasked)
        oImage.fill(Qt::black);
    if (!oImage.isNull() && nPerLayer > 0) {
        // Rows of the picture are written straight into its storage; bands write apart (the mask
        // is sorted and distinct).
        uchar* const pBits = oImage.bits();
        const long nLine = oImage.bytesPerLine();
        const long nWidth = m_nWidth;
        const int* const pMask = m_bMasked ? m_vMask.data() : nullptr;
        const double dLog11 = static_cast<double>(static_cast<float>(std::log10(11.0)));
        runColorBands(nPerLayer, [&](std::size_t, long nFirst, long nEnd) {
            for (long i = nFirst; i < nEnd; ++i) {
                const double* p = pColors + 3 * i;
                int aLevel[3];
                for (int c = 0; c < 3; ++c)
                    aLevel[c] = colorLevel(dLastMax > 0.0 ? p[c] / dLastMax : p[c], dLog11);
                const long nPixel = pMask ? pMask[i] : i;
                reinterpret_cast<QRgb*>(pBits + (nPixel / nWidth) * nLine)[nPixel % nWidth]
                    = qRgb(aLevel[0], aLevel[1], aLevel[2]);
            }
        });
    }
    m_oColorImage = oImage;
    return true;
}

QImage CImageCube::getSliceAsRGBImage(int nSlice)
{
    if (nSlice < 0 || nSlice >= m_nSlices || m_nLayers <= 0)
        return QImage();
    double dMax = 0.0;
    double dMin = 0.0;
    bool bFirst = true;
    for (VTNT::Subscript i = 0; i < m_oData.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < m_oData.num_cols(); ++j) {
            const double v = m_oData[i][j];
            if (bFirst || v > dMax)
                dMax = bFirst ? v : std::max(dMax, v);
            if (bFirst || v < dMin)
                dMin = bFirst ? v : std::min(dMin, v);
            bFirst = false;
        }
    m_dDisplayMax = dMax * m_dScale;
    m_dDisplayMin = dMin;
    QImage oImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    oImage.fill(Qt::black);
    const long nPerLayer = pixelsPerLayer();
    const double dRange = m_dDisplayMax - m_dDisplayMin;
    for (long i = 0; i < nPerLayer; ++i) {
        double m = 0.0;
        for (int k = 0; k < m_nLayers; ++k)
            m += m_oData[static_cast<long>(k) * nPerLayer + i][nSlice];
        m /= m_nLayers;
        // An equal-valued cube has no range: its pixels show black.
        const int grey = dRange > 0.0 ? std::clamp(static_cast<int>((m - m_dDisplayMin) / dRange * 255.0), 0, 255) : 0;
        const long p = m_bMasked ? m_vMask[static_cast<std::size_t>(i)] : i;
        oImage.setPixel(static_cast<int>(p % m_nWidth), static_cast<int>(p / m_nWidth), qRgba(grey, grey, grey, 255));
    }
    return oImage;
}

bool CImageCube::getAverageSpectrum(std::vector<int>& vPixels, VTNT::Vector<double>& vOut) const
{
    vOut = VTNT::Vector<double>(m_nSlices);
    int nAdded = 0;
    auto addRow = [&](long i) {
        for (int s = 0; s < m_nSlices; ++s)
            vOut[s] += m_oData[i][s];
        ++nAdded;
    };
    if (m_bMasked) {
        std::sort(vPixels.begin(), vPixels.end());
        std::vector<int> vCommon;
        std::set_intersection(vPixels.begin(), vPixels.end(), m_vMask.begin(), m_vMask.end(), std::back_inserter(vCommon));
        vCommon.erase(std::unique(vCommon.begin(), vCommon.end()), vCommon.end());
        for (int p : vCommon)
            addRow(std::lower_bound(m_vMask.begin(), m_vMask.end(), p) - m_vMask.begin());
    } else {
        const long nPixels = static_cast<long>(m_nWidth) * m_nHeight;
        for (int p : vPixels) {
            if (p < 0 || p >= nPixels)
                return false;
            addRow(p);
        }
    }
    if (nAdded >= 2)
        for (int s = 0; s < m_nSlices; ++s)
            vOut[s] /= nAdded;
    return true;
}

bool CImageCube::applyDecayCorrectionToCubeData(VTNT::Matrix<double>& oOut, VTNT::Matrix<double> oIn,
                                                QVector<double> vFactors, bool bApply) const
{
    if (oIn.num_rows() != oOut.num_rows() || oIn.num_cols() != oOut.num_cols())
        return false;
    if (bApply && vFactors.size() < oIn.num_cols())
        return false;
    for (VTNT::Subscript i = 0; i < oIn.num_rows(); ++i)
        for (VTNT::Subscript s = 0; s < oIn.num_cols(); ++s)
            oOut[i][s] = bApply ? oIn[i][s] * vFactors[static_cast<int>(s)] : oIn[i][s];
    return true;
}
