#include "numerics/ImageCube.h"

#include "hxcore/plugin/CSLComposite.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

CImageCube::~CImageCube() = default;

bool CImageCube::setCube(int nWidth, int nHeight, int nLayers, int nSlices, std::vector<int> vMask)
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
    // at once.
    if (m_oData.num_rows() != nRows || m_oData.num_cols() != nSlices || m_oData.ref_count() != 1
        || !m_oData.is_contiguous() || nRows == 0 || nSlices == 0) {
        m_oData = VTNT::Matrix<double>();
        m_oData = VTNT::Matrix<double>(nRows, nSlices);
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
    // filled in blocks small enough for the block of the cube to stay in the cache, one slice
    // after the other: each slice is read in order, and the type of its image is looked at once
    // per block, not once per element.
    constexpr long kRun = 16384;
    constexpr long kBlock = 256;
    const std::size_t nRuns = static_cast<std::size_t>((nPerLayer + kRun - 1) / kRun);
    const int* const pMask = m_bMasked ? m_vMask.data() : nullptr;
    ILRuntime::runBands(nRuns, [&](std::size_t r) {
        const long nEnd = std::min(nPerLayer, static_cast<long>(r + 1) * kRun);
        for (long i0 = static_cast<long>(r) * kRun; i0 < nEnd; i0 += kBlock) {
            const long nCount = std::min(kBlock, nEnd - i0);
            double* const pRows = pFirst + i0 * nSlices;
            for (int s = 0; s < nSlices; ++s) {
                double* pOut = pRows + s;
                if (const float* pFloat = vFloat[static_cast<std::size_t>(s)]) {
                    for (long k = 0; k < nCount; ++k, pOut += nSlices) {
                        const float v = pFloat[pMask ? pMask[i0 + k] : i0 + k];
                        *pOut = (v > 0.0f) ? static_cast<double>(v) : 0.0;
                    }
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
        }
    });
    return true;
}

bool CImageCube::renderColorImage(const VTNT::Matrix<double>& oResponse)
{
    if (oResponse.num_rows() != m_nSlices || oResponse.num_cols() != 3 || m_nSlices == 0)
        return false;
    VTNT::Matrix<double> P = VTNT::mult(m_oData, oResponse);
    const long nPerLayer = pixelsPerLayer();
    auto normalise = [&P]() {
        double dMax = 0.0;
        for (VTNT::Subscript i = 0; i < P.num_rows(); ++i)
            for (int c = 0; c < 3; ++c)
                dMax = std::max(dMax, P[i][c]);
        // A cube without signal stays black instead of dividing by zero.
        if (dMax > 0.0)
            for (VTNT::Subscript i = 0; i < P.num_rows(); ++i)
                for (int c = 0; c < 3; ++c)
                    P[i][c] /= dMax;
    };
    normalise();
    if (!m_bMasked && nPerLayer > 0) {
        std::vector<double> vMean(static_cast<std::size_t>(nPerLayer));
        for (long i = 0; i < nPerLayer; ++i)
            vMean[static_cast<std::size_t>(i)] = (P[i][0] + P[i][1] + P[i][2]) / 3.0;
        CILImage oMean;
        oMean.initWithData(HXS_DT_DOUBLE, m_nWidth, m_nHeight, vMean.data());
        const double dMin = *std::min_element(vMean.begin(), vMean.end());
        const double dMax = *std::max_element(vMean.begin(), vMean.end());
        const double dPercent = CSLComposite::AutomaticThresholdBimodal(&oMean);
        const double t = dMin + dPercent / 100.0 * (dMax - dMin);
        for (long i = 0; i < nPerLayer; ++i)
            for (int c = 0; c < 3; ++c)
                P[i][c] = P[i][c] >= t ? P[i][c] - t : 0.0;
        normalise();
    }
    QImage oImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    oImage.fill(Qt::black);
    const double dLog11 = static_cast<double>(static_cast<float>(std::log10(11.0)));
    auto level = [dLog11](double v) {
        const double d = 255.0 * std::log10(10.0 * v + 1.0) / dLog11;
        return std::clamp(static_cast<int>(d), 0, 255);
    };
    for (long i = 0; i < nPerLayer; ++i) {
        const long p = m_bMasked ? m_vMask[static_cast<std::size_t>(i)] : i;
        oImage.setPixel(static_cast<int>(p % m_nWidth), static_cast<int>(p / m_nWidth),
                        qRgba(level(P[i][0]), level(P[i][1]), level(P[i][2]), 255));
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
