#include "hxcore/dataset/CSLComposite.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILPalette.h"
#include "hximage/ILRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using hxdataset::kLogError;
using hxdataset::kLogInfo;
using hxdataset::kLogWarning;

namespace {

constexpr double kLn101 = 4.61512051684126;
constexpr long kMaxBimodalBins = 65536;

// The scale of Otsu's method: a pixel value mapped onto 0..255 (logarithmically or linearly).
inline double otsuScale(double v, float fMin, float fMax, bool bLog)
{
    const double t = (v - fMin) / (fMax - fMin);
    return bLog ? std::log(t * 100.0 + 1.0) * 255.0 / kLn101 : t * 100.0 * 255.0;
}

inline int otsuBinOf(double y, double wMin, double span)
{
    const int b = span > 0.0 ? static_cast<int>((y - wMin) / span * 256.0) : 0;
    return std::min(255, std::max(0, b));
}

// The 256-bin histogram of the scaled pixels of an 8- or 16-bit image, from the count of each
// pixel value: the scale and the bin depend on the value alone, so each distinct value is
// scaled once. The same bins as scaling every pixel.
template <typename T>
void otsuHistogramByValue(const T* pData, long n, float fMin, float fMax, bool bLog, double h[256])
{
    // Four interleaved tables keep successive equal values from waiting on each other. The tables
    // are kept between calls: fresh ones would be faulted in page by page at every step.
    constexpr size_t kValues = static_cast<size_t>(std::numeric_limits<T>::max()) + 1;
    thread_local std::vector<uint32_t> tables;
    thread_local std::vector<double> scaled;
    tables.assign(4 * kValues, 0);
    scaled.resize(kValues);
    long i = 0;
    for (; i + 4 <= n; i += 4) {
        ++tables[pData[i]];
        ++tables[kValues + pData[i + 1]];
        ++tables[2 * kValues + pData[i + 2]];
        ++tables[3 * kValues + pData[i + 3]];
    }
    for (; i < n; ++i)
        ++tables[pData[i]];
    uint32_t* count = tables.data();
    double wMin = std::numeric_limits<double>::max(), wMax = std::numeric_limits<double>::lowest();
    for (size_t v = 0; v < kValues; ++v) {
        count[v] += tables[kValues + v] + tables[2 * kValues + v] + tables[3 * kValues + v];
        if (count[v] > 0) {
            const double y = otsuScale(static_cast<double>(v), fMin, fMax, bLog);
            scaled[v] = y;
            wMin = std::min(wMin, y);
            wMax = std::max(wMax, y);
        }
    }
    const double span = wMax - wMin;
    for (size_t v = 0; v < kValues; ++v)
        if (count[v] > 0)
            h[otsuBinOf(scaled[v], wMin, span)] += static_cast<double>(count[v]);
}

// Otsu's method over a 256-bin histogram of the image mapped onto 0..255 (logarithmically or
// linearly). Returns the mean bin number (1-based) of the best scores; ties are averaged.
double otsuBin(CILImage* pImage, bool bLog)
{
    const float fMax = static_cast<float>(pImage->Max());
    const float fMin = static_cast<float>(pImage->Min());
    const long n = pImage->getWidth() * pImage->getHeight();
    double h[256] = {0};
    bool bCounted = false;
    // The counts are 32-bit.
    const bool bCountable = fMax > fMin && n < static_cast<long>(std::numeric_limits<uint32_t>::max());
    if (bCountable && pImage->getDataType() == HXS_DT_UINT8) {
        otsuHistogramByValue(static_cast<const uint8_t*>(pImage->get_data()), n, fMin, fMax, bLog, h);
        bCounted = true;
    } else if (bCountable && pImage->getDataType() == HXS_DT_UINT16) {
        otsuHistogramByValue(static_cast<const uint16_t*>(pImage->get_data()), n, fMin, fMax, bLog, h);
        bCounted = true;
    }
    pImage->ChangeType(HXS_DT_DOUBLE);
    if (!(fMax > fMin))
        return -1.0;
    if (!bCounted) {
        const auto* pData = static_cast<const double*>(pImage->get_data());
        std::vector<double> work(static_cast<size_t>(n));
        double wMin = std::numeric_limits<double>::max(), wMax = std::numeric_limits<double>::lowest();
        for (long i = 0; i < n; ++i) {
            const double y = otsuScale(pData[i], fMin, fMax, bLog);
            work[static_cast<size_t>(i)] = y;
            wMin = std::min(wMin, y);
            wMax = std::max(wMax, y);
        }
        const double span = wMax - wMin;
        for (double y : work)
            h[otsuBinOf(y, wMin, span)] += 1.0;
    }
    double sum = 0.0;
    for (double v : h)
        sum += v;
    double omega[256], mu[256];
    double accW = 0.0, accM = 0.0;
    for (int k = 0; k < 256; ++k) {
        const double p = h[k] / sum;
        accW += p;
        accM += (k + 1) * p;
        omega[k] = accW;
        mu[k] = accM;
    }
    const double muT = mu[255];
    int32_t score[256];
    int32_t best = std::numeric_limits<int32_t>::lowest();
    for (int k = 0; k < 256; ++k) {
        if (omega[k] == 1.0) {
            score[k] = 0;
        } else {
            const double num = std::trunc(std::pow(muT * omega[k] - mu[k], 2.0));
            const double q = std::trunc(num / ((1.0 - omega[k]) * omega[k]));
            score[k] = std::isfinite(q) && q <= std::numeric_limits<int32_t>::max() && q >= std::numeric_limits<int32_t>::lowest()
                           ? static_cast<int32_t>(q)
                           : std::numeric_limits<int32_t>::lowest();
        }
        best = std::max(best, score[k]);
    }
    double kSum = 0.0;
    int kCount = 0;
    for (int k = 0; k < 256; ++k)
        if (score[k] == best) {
            kSum += k + 1;
            ++kCount;
        }
    return kCount > 0 ? kSum / kCount : 0.0;
}

} // namespace

void SLFreeImage(CILImage** ppImage)
{
    if (ppImage && *ppImage) {
        delete *ppImage;
        *ppImage = nullptr;
    }
}

CSLComposite::CSLComposite() = default;

CSLComposite::~CSLComposite()
{
    freeMemory();
}

void CSLComposite::freeMemory()
{
    SLFreeImage(&m_pMaskImage);
    SLFreeImage(&m_pWorkImage);
    SLFreeImage(&m_pCompositeImage);
    delete m_pOverlayImage;
    m_pOverlayImage = nullptr;
    SLFreeImage(&m_pOverlayBackground);
    SLFreeImage(&m_pOverlayForeground);
}

void CSLComposite::setPhotoImage(CILImage* pPhoto)
{
    m_pPhotoImage = pPhoto;
    calculateThreshold(pPhoto);
}

float CSLComposite::thresholdOf(float fPercent) const
{
    const float f = m_fRangeFraction > 0.0f ? m_fRangeFraction : 1.0f;
    return (m_fImageMax - m_fImageMin) * fPercent * f / 100.0f + m_fImageMin;
}

void CSLComposite::calculateThreshold(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return;
    CILHistogram oHistogram;
    oHistogram.setImageMin(pImage->Min());
    oHistogram.setImageMax(pImage->Max());
    oHistogram.setMaxBins(256);
    pImage->Histogram(oHistogram);
    oHistogram.integrate();
    const long nLevel = oHistogram.findLevel(0.999 * pImage->getWidth() * pImage->getHeight());
    // A fraction of 0 (every pixel in the first bin) would divide the percentage by zero.
    m_fRangeFraction = nLevel > 0 ? static_cast<float>(nLevel * 0.00390625) : 1.0f;
    m_fImageMax = static_cast<float>(pImage->Max());
    m_fImageMin = static_cast<float>(pImage->Min());
    if (CILMathFns::doublecomp(static_cast<double>(m_fImageMax) - m_fImageMin, 0.0) == 0) {
        m_fThresholdPercent = 50.0f;
        m_fThreshold = thresholdOf(m_fThresholdPercent);
        return;
    }
    if (!m_bAutoThreshold)
        return;
    const float t = performAutomaticThreshold(pImage);
    m_fThresholdPercent = t / m_fRangeFraction;
    m_fThreshold = thresholdOf(m_fThresholdPercent);
}

float CSLComposite::performAutomaticThreshold(CILImage* pImage)
{
    switch (m_nThresholdMethod) {
    case 0:
        return AutomaticThresholdOtsu(pImage);
    case 1:
        return AutomaticThresholdBimodal(pImage);
    default:
        return 0.0f;
    }
}

float CSLComposite::AutomaticThresholdOtsu(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return 0.0f;
    const double kBar = otsuBin(pImage, true);
    if (kBar < 0.0)
        return 0.0f;
    return static_cast<float>(std::exp(kBar / 255.0 * kLn101) - 1.0);
}

float CSLComposite::AutomaticThresholdOtsuNoLog(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return 0.0f;
    const double kBar = otsuBin(pImage, false);
    if (kBar < 0.0)
        return 0.0f;
    return static_cast<float>(kBar / 255.0 * 100.0);
}

float CSLComposite::AutomaticThresholdBimodal(CILImage* pImage)
{
    double dGrayMin = 0.0, dGrayMax = 0.0, dFullMax = 0.0;
    if (!pImage || HX_GrayMinMax(pImage, &dGrayMin, &dGrayMax, &dFullMax) != HXS_NO_PROBLEM)
        return 0.0f;
    tagImageStatsInfo oStats{};
    oStats.bStatsFlag = 1;
    float fMin = 0.0f, fMax = 0.0f, fFallback = 0.0f;
    if (pImage->imageStats(&oStats, false, nullptr, 0, 0) == 0) {
        fMin = static_cast<float>(oStats.dMin);
        fMax = static_cast<float>(oStats.dMax);
        fFallback = static_cast<float>(oStats.dMean);
    }
    // A flat image has no valley; a range without bins (one per unit of the maximum) gives the
    // fallback.
    if (!(fMax > fMin))
        return 0.0f;
    if (!(fMax >= 1.0f))
        return fFallback;
    const long nBins = std::min(static_cast<long>(std::trunc(fMax)), kMaxBimodalBins);
    CILHistogram oHistogram;
    oHistogram.setMaxBins(nBins);
    oHistogram.setImageMin(fMin);
    oHistogram.setImageMax(fMax);
    if (!pImage->Histogram(oHistogram))
        return fFallback;
    std::vector<double> kernel(100, 0.01);
    oHistogram.filter(kernel.data(), 100);
    oHistogram.filter(kernel.data(), 100);
    const long nPeak = oHistogram.MaxPos();
    std::vector<float> h(static_cast<size_t>(nBins));
    oHistogram.getData(HXS_DT_FLOAT, h.data());
    long nValley = 0;
    bool bFalling = false;
    for (long i = std::max(nPeak, 1L); i < fMax && i < nBins; ++i) {
        const double d = std::trunc(static_cast<double>(h[static_cast<size_t>(i)]) - h[static_cast<size_t>(i - 1)]);
        if (!bFalling) {
            bFalling = d < 0.0;
        } else if (d > 0.0) {
            nValley = i;
            break;
        }
    }
    // The valley bin's value, min + V (max - min) / bins, as a percentage of the range.
    return static_cast<float>(100.0 * static_cast<double>(nValley) / static_cast<double>(nBins));
}

void CSLComposite::setSLImages(CILImage* pStructure, CILImage* pReference)
{
    m_pSLImage = pStructure;
    m_pSLRefImage = pReference;
    if (!pStructure || !pReference)
        return;
    double dMeanStructure = 0.0, dMeanReference = 0.0;
    if (m_pMaskImage && m_pMaskImage->hasData()) {
        const HXSDataTypes eType = m_pMaskImage->getDataType();
        m_pMaskImage->ChangeType(HXS_DT_UINT8);
        const auto* pMask = static_cast<const unsigned char*>(m_pMaskImage->get_data());
        double dMin = 0.0, dMax = 0.0;
        pStructure->getMinMax(dMin, dMax, dMeanStructure, pMask);
        pReference->getMinMax(dMin, dMax, dMeanReference, pMask);
        m_pMaskImage->ChangeType(eType);
    } else {
        dMeanStructure = pStructure->Mean();
        dMeanReference = pReference->Mean();
    }
    if (!(dMeanReference > 0.0)) {
        postLogEntry(QStringLiteral("The structured-light reference image has no brightness; it is not scaled."),
                     kLogWarning);
        return;
    }
    *pReference *= dMeanStructure * 0.33 / dMeanReference;
}

ESTATUS CSLComposite::generateMaskImage()
{
    if (!m_pPhotoImage)
        return HXS_INVALID_IMAGE;
    if (!m_pMaskImage)
        m_pMaskImage = new CILImage;
    m_pPhotoImage->Threshold(m_fThreshold, *m_pMaskImage);
    if (m_bErode)
        m_pMaskImage->Erode(m_nErodeSize, m_nErodeSize);
    if (m_bDilate)
        m_pMaskImage->Dilate(m_nDilateSize, m_nDilateSize);
    if (m_bCloseHoles)
        closeHolesInBinaryImage(*m_pMaskImage);
    return HXS_NO_PROBLEM;
}

namespace {

// One run of equal pixels in a row: columns [first, end).
struct Run {
    int first;
    int end;
};

// The runs and union-find forest of the mask cleaning, kept between calls: a slider step cleans a
// 2048 x 2048 mask, and working on runs instead of one label per pixel keeps the work (and the
// memory touched) in proportion to the region outlines.
struct MaskRunBuffers {
    std::vector<Run> fg;           ///< foreground runs, row by row
    std::vector<Run> bg;           ///< background runs, row by row
    std::vector<Run> filled;       ///< foreground runs with the holes filled, row by row
    std::vector<int> fgRow, bgRow; ///< index of each row's first run; one more entry at the end
    std::vector<int> filledRow;
    std::vector<int> parent;
    std::vector<long> area;
    std::vector<char> border;
};

MaskRunBuffers& maskRunBuffers()
{
    thread_local MaskRunBuffers buffers;
    return buffers;
}

int findRoot(std::vector<int>& parent, int n)
{
    while (parent[static_cast<size_t>(n)] != n) {
        parent[static_cast<size_t>(n)] = parent[static_cast<size_t>(parent[static_cast<size_t>(n)])];
        n = parent[static_cast<size_t>(n)];
    }
    return n;
}

void joinRoots(std::vector<int>& parent, int a, int b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
}

// Joins every run of \a runs [a0, a1) with the runs of [b0, b1) (the next row) that share a column
// with it: four-connected neighbours.
void joinOverlapping(const std::vector<Run>& runs, int a0, int a1, int b0, int b1, std::vector<int>& parent)
{
    int i = a0, j = b0;
    while (i < a1 && j < b1) {
        const Run& a = runs[static_cast<size_t>(i)];
        const Run& b = runs[static_cast<size_t>(j)];
        if (a.end <= b.first) {
            ++i;
        } else if (b.end <= a.first) {
            ++j;
        } else {
            joinRoots(parent, i, j);
            if (a.end < b.end)
                ++i;
            else
                ++j;
        }
    }
}

// Labels the runs of \a runs (rows delimited by \a rowStart) into four-connected regions: on
// return parent[i] is the root of run i.
void labelRuns(const std::vector<Run>& runs, const std::vector<int>& rowStart, std::vector<int>& parent)
{
    parent.resize(runs.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    const size_t nRows = rowStart.size() - 1;
    for (size_t r = 1; r < nRows; ++r)
        joinOverlapping(runs, rowStart[r - 1], rowStart[r], rowStart[r], rowStart[r + 1], parent);
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = findRoot(parent, static_cast<int>(i));
}

// The first column at or after \a x whose pixel is (bZero) zero or (otherwise) non-zero; w when
// there is none. Eight pixels at a time where they are alike.
long nextColumn(const unsigned char* row, long x, long w, bool bZero)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    while (x + 8 <= w) {
        uint64_t v;
        std::memcpy(&v, row + x, 8);
        const bool bAnyZero = ((v - kOnes) & ~v & kHigh) != 0;
        if (bZero ? bAnyZero : v != 0)
            break;
        x += 8;
    }
    while (x < w && (row[x] == 0) != bZero)
        ++x;
    return x;
}

} // namespace

void CSLComposite::closeHolesInBinaryImage(CILImage& oMask)
{
    if (!oMask.hasData() || oMask.getDataType() != HXS_DT_UINT8)
        return;
    const long w = oMask.getWidth(), h = oMask.getHeight();
    const long n = w * h;
    auto* pBytes = static_cast<unsigned char*>(oMask.get_data());
    MaskRunBuffers& b = maskRunBuffers();

    // The foreground runs and the background runs between them, row by row.
    b.fg.clear();
    b.bg.clear();
    b.fgRow.assign(1, 0);
    b.bgRow.assign(1, 0);
    for (long y = 0; y < h; ++y) {
        const unsigned char* row = pBytes + y * w;
        long x = 0;
        while (x < w) {
            const long s = nextColumn(row, x, w, false);
            if (s > x)
                b.bg.push_back({static_cast<int>(x), static_cast<int>(s)});
            if (s == w)
                break;
            x = nextColumn(row, s, w, true);
            b.fg.push_back({static_cast<int>(s), static_cast<int>(x)});
        }
        b.fgRow.push_back(static_cast<int>(b.fg.size()));
        b.bgRow.push_back(static_cast<int>(b.bg.size()));
    }

    // Holes: background regions that reach no border row or column.
    labelRuns(b.bg, b.bgRow, b.parent);
    b.border.assign(b.bg.size(), 0);
    for (size_t i = 0; i < b.bg.size(); ++i) {
        const Run& r = b.bg[i];
        const bool bEdgeRow = static_cast<int>(i) < b.bgRow[1] || static_cast<int>(i) >= b.bgRow[static_cast<size_t>(h - 1)];
        if (bEdgeRow || r.first == 0 || r.end == w)
            b.border[static_cast<size_t>(b.parent[i])] = 1;
    }
    // A hole run lies between two foreground runs of its row: the three become one run.
    b.filled.clear();
    b.filledRow.assign(1, 0);
    for (long y = 0; y < h; ++y) {
        const int f1 = b.fgRow[static_cast<size_t>(y + 1)], g1 = b.bgRow[static_cast<size_t>(y + 1)];
        int g = b.bgRow[static_cast<size_t>(y)];
        for (int f = b.fgRow[static_cast<size_t>(y)]; f < f1; ++f) {
            Run run = b.fg[static_cast<size_t>(f)];
            // Past the background runs before this run, to the gap after it.
            while (g < g1 && b.bg[static_cast<size_t>(g)].first < run.end)
                ++g;
            while (f + 1 < f1 && g < g1 && !b.border[static_cast<size_t>(b.parent[static_cast<size_t>(g)])]) {
                run.end = b.fg[static_cast<size_t>(++f)].end;
                ++g;
            }
            b.filled.push_back(run);
        }
        b.filledRow.push_back(static_cast<int>(b.filled.size()));
    }

    // The area of every four-connected foreground region.
    labelRuns(b.filled, b.filledRow, b.parent);
    b.area.assign(b.filled.size(), 0);
    for (size_t i = 0; i < b.filled.size(); ++i)
        b.area[static_cast<size_t>(b.parent[i])] += b.filled[i].end - b.filled[i].first;
    // A: the largest region; B: the largest region smaller than A.
    long A = 0;
    for (long a : b.area)
        A = std::max(A, a);
    if (A == 0)
        return;
    long B = 0;
    for (long a : b.area)
        if (a < A)
            B = std::max(B, a);
    if (B == 0)
        B = A;
    const long onePercent = static_cast<long>(0.01 * n);
    if (A < onePercent && B < onePercent)
        postLogEntry(QStringLiteral("Mask region is too small and not recommended for data process."), kLogWarning);
    long minArea = 0;
    if (A > n / 2)
        minArea = B / 4;
    else if (A > 8 * B)
        minArea = A / 4;
    else
        minArea = B / 8;
    // Every region is at least one pixel, so a minimum of 0 keeps them all and the background
    // stays 0.
    std::memset(pBytes, 0, static_cast<size_t>(n));
    for (long y = 0; y < h; ++y) {
        unsigned char* row = pBytes + y * w;
        for (int i = b.filledRow[static_cast<size_t>(y)]; i < b.filledRow[static_cast<size_t>(y + 1)]; ++i)
            if (b.area[static_cast<size_t>(b.parent[static_cast<size_t>(i)])] >= minArea) {
                const Run& r = b.filled[static_cast<size_t>(i)];
                std::memset(row + r.first, 1, static_cast<size_t>(r.end - r.first));
            }
    }
    oMask.RefreshImageStats();
}

CILImage* CSLComposite::getOverlayMaskImage(bool bRotateLeft)
{
    if (m_pMaskImage) {
        m_pMaskImage->setColorTable(HXS_CT_RAINBOW);
        m_pMaskImage->setGLFormat(HX_GL_RGBA);
        m_pMaskImage->setGLBufferDirty();
        m_pMaskImage->getPalette()->setAlphaMode(1, 1.0);
        m_pMaskImage->getPalette()->SetImageMinMax(0.001, 1.0);
    }
    if (!m_pOverlayImage)
        m_pOverlayImage = new CHXSOverlayImage;
    if (!m_pPhotoImage) {
        if (!m_pMaskImage)
            return nullptr;
        m_pMaskImage->ChangeType(HXS_DT_DOUBLE);
        return m_pMaskImage;
    }
    if (!m_pMaskImage)
        return nullptr;
    auto* pPhoto = new CILImage(*m_pPhotoImage);
    auto* pMask = new CILImage(*m_pMaskImage);
    if (bRotateLeft) {
        pPhoto->RotateLeft();
        pMask->RotateLeft();
    }
    if (pPhoto->getGLFormat() != HX_GL_RGB) {
        pPhoto->setGLFormat(HX_GL_RGB);
        pPhoto->setGLBufferDirty();
        pPhoto->getPalette()->setAlphaMode(0, 0.0);
    }
    m_pOverlayImage->setBackground(pPhoto, HXS_IMAGE_PHOTOGRAPHIC);
    m_pOverlayImage->setForeground(pMask, HXS_IMAGE_LUMINESCENT);
    pPhoto->setGLBufferDirty();
    pMask->setGLBufferDirty();
    m_pOverlayImage->setGLBufferDirty();
    m_pOverlayImage->blend(0.5f, 0);
    // The overlay reads its statistics from its sources, so the copies stay until the next
    // overlay or freeMemory.
    SLFreeImage(&m_pOverlayBackground);
    SLFreeImage(&m_pOverlayForeground);
    m_pOverlayBackground = pPhoto;
    m_pOverlayForeground = pMask;
    return m_pOverlayImage;
}

ESTATUS CSLComposite::generateCompositeImage()
{
    const ESTATUS eStatus = validateInputData();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    if (!m_pPhotoImage || !m_pSLImage || !m_pSLRefImage || !m_pMaskImage)
        return HXS_INVALID_IMAGE;
    const QString strNoMemory = QStringLiteral("Unable to allocate memory for composite image.");
    if (!m_pCompositeImage)
        m_pCompositeImage = new (std::nothrow) CILImage;
    if (!m_pCompositeImage) {
        postLogEntry(strNoMemory, kLogInfo);
        return HXS_OUT_OF_MEMORY;
    }
    postLogEntry(QStringLiteral("Generating composite image..."), kLogInfo);
    const bool bSameSize = m_pMaskImage->getWidth() == m_pSLImage->getWidth()
                           && m_pMaskImage->getHeight() == m_pSLImage->getHeight();
    if (!bSameSize) {
        // Image arithmetic decides what a mask of another size gives.
        if (!m_pWorkImage)
            m_pWorkImage = new CILImage;
        *m_pWorkImage = 1L - *m_pMaskImage;
        m_pMaskImage->ChangeType(HXS_DT_DOUBLE);
        m_pWorkImage->ChangeType(HXS_DT_DOUBLE);
        *m_pCompositeImage = *m_pMaskImage * *m_pSLImage;
        m_pCompositeImage->ChangeType(HXS_DT_DOUBLE);
        *m_pCompositeImage += *m_pWorkImage * *m_pSLRefImage;
        SLFreeImage(&m_pWorkImage);
    } else {
        // The composite takes the mask's settings, as the product of mask and structure did; one
        // pass then computes mask x structure + (1 - mask) x reference with the same operations
        // in the same order as the image arithmetic, without the work and product images.
        m_pMaskImage->ChangeType(HXS_DT_DOUBLE);
        // Every pixel is written below: the copy of the mask's settings takes no copy of its
        // pixels, and the threads touch the fresh memory in parallel.
        *m_pCompositeImage = CILImage(*m_pMaskImage, CILImage::UninitialisedPixels{});
        if (!m_pCompositeImage->hasData()) {
            postLogEntry(strNoMemory, kLogInfo);
            return HXS_OUT_OF_MEMORY;
        }
        const auto* pMask = static_cast<const double*>(m_pMaskImage->get_data());
        auto* pOut = static_cast<double*>(m_pCompositeImage->get_data());
        const auto* pStructure = static_cast<const double*>(m_pSLImage->get_data());
        const auto* pReference = static_cast<const double*>(m_pSLRefImage->get_data());
        const size_t n = static_cast<size_t>(m_pMaskImage->getWidth() * m_pMaskImage->getHeight());
        // Bands of at least 64 Ki pixels on the image library's threads; each pixel stands alone.
        const size_t nBands = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(ILRuntime::threadCount()) * 2, n >> 16));
        ILRuntime::runBands(nBands, [&](size_t b) {
            const size_t nEnd = n * (b + 1) / nBands;
            for (size_t i = n * b / nBands; i < nEnd; ++i) {
                const double m = pMask[i];
                const double inside = m * pStructure[i];
                const double outside = (1.0 - m) * pReference[i];
                pOut[i] = inside + outside;
            }
        });
        m_pCompositeImage->RefreshImageStats();
        m_pCompositeImage->setGLBufferDirty();
    }
    m_pCompositeImage->setColorTable(HXS_CT_GRAYS);
    return HXS_NO_PROBLEM;
}

ESTATUS CSLComposite::validateInputData()
{
    int nWidth = 0, nHeight = 0;
    postLogEntry(QStringLiteral("Validating Input data..."), kLogInfo);
    const struct {
        CILImage* pImage;
        const char* pszMissing;
        const char* pszValid;
    } kImages[3] = {
        {m_pPhotoImage, "A valid photographic image was not found.", "Validated photographic image..."},
        {m_pSLImage, "A valid surface topography image was not found.", "Validated surface topography image..."},
        {m_pSLRefImage, "A valid surface topography reference image was not found.",
         "Validated surface topography reference image..."}};
    for (const auto& k : kImages) {
        if (!k.pImage) {
            postLogEntry(QString::fromLatin1(k.pszMissing), kLogError);
            return HXS_INVALID_IMAGE;
        }
        const ESTATUS eStatus = isValidImage(k.pImage, &nWidth, &nHeight, HXS_DT_DOUBLE);
        if (eStatus != HXS_NO_PROBLEM) {
            postLogEntry(QString::fromLatin1(k.pszMissing), kLogError);
            return eStatus;
        }
        postLogEntry(QString::fromLatin1(k.pszValid), kLogInfo);
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CSLComposite::isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType)
{
    if (!pImage || !pnWidth || !pnHeight)
        return HXS_INVALID_POINTER;
    if (pImage->getDataType() != eType) {
        postLogEntry(QStringLiteral("The wave specified has the wrong data type"), kLogError);
        return HXS_INVALID_DATA_TYPE;
    }
    const int nWidth = static_cast<int>(pImage->getWidth());
    const int nHeight = static_cast<int>(pImage->getHeight());
    if (*pnWidth == 0 && *pnHeight == 0) {
        *pnWidth = nWidth;
        *pnHeight = nHeight;
        return HXS_NO_PROBLEM;
    }
    if (*pnWidth == nWidth && *pnHeight == nHeight)
        return HXS_NO_PROBLEM;
    postLogEntry(QStringLiteral("Image dimensions are not similar."), kLogError);
    return HXS_CRITICAL_ERROR;
}

void CSLComposite::setThresholdPercent(float fPercent)
{
    if (fPercent == m_fThresholdPercent)
        return;
    m_fThresholdPercent = fPercent;
    if (m_pPhotoImage)
        m_fThreshold = thresholdOf(fPercent);
}

CILImage* CSLComposite::getMaskImage()
{
    if (m_pMaskImage)
        m_pMaskImage->ChangeType(HXS_DT_DOUBLE);
    return m_pMaskImage;
}

CILImage* CSLComposite::getCompositeImage()
{
    if (m_pCompositeImage)
        m_pCompositeImage->ChangeType(HXS_DT_DOUBLE);
    return m_pCompositeImage;
}
