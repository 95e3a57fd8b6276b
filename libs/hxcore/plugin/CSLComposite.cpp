/*
 * Builds a composite from a photograph, a structured-light image and its reference: the
 * structured-light image inside a mask, the scaled reference outside it. setPhotoImage derives a
 * threshold, generateMaskImage cuts the mask with it, setSLImages scales the reference, and
 * generateCompositeImage checks the inputs and blends them. The mask must exist before the
 * composite can be made, and when it exists before setSLImages, the scaling uses it. The three
 * input images are borrowed, while the mask, composite and overlay belong to the object and are
 * freed with it. Several steps convert images to another data type in place.
 */
#include "hxcore/plugin/CSLComposite.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/roi/IA2D.h"
#include "hxcore/views/HXSOverlayImage.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using hxdataset::kLogError;
using hxdataset::kLogInfo;
using hxdataset::kLogWarning;

namespace {

// Natural logarithm of 101, the largest value log(t * 100 + 1) takes for t in 0..1; dividing by it
// brings the logarithmic scale to 0..1.
constexpr double kLn101 = 4.61512051684126;
constexpr long kMaxBimodalBins = 65536;

// Otsu's method over a 256-bin histogram of the image mapped onto 0..255 (logarithmically or
// linearly). Returns the mean bin number (1-based) of the best scores; ties are averaged.
double otsuBin(CILImage* pImage, bool bLog)
{
    // A flat image returns -1, which no bin number can be, so callers can tell it from a result.
    // The image itself is converted to double, also for the caller, because the pixels are read
    // through a double pointer below.
    const float fMax = static_cast<float>(pImage->Max());
    const float fMin = static_cast<float>(pImage->Min());
    pImage->ChangeType(HXS_DT_DOUBLE);
    if (!(fMax > fMin))
        return -1.0;
    const long n = pImage->getWidth() * pImage->getHeight();
    const auto* pData = static_cast<const double*>(pImage->get_data());
    std::vector<double> work(static_cast<size_t>(n));
    double wMin = std::numeric_limits<double>::max(), wMax = std::numeric_limits<double>::lowest();
    for (long i = 0; i < n; ++i) {
        const double t = (pData[i] - fMin) / (fMax - fMin);
        // With the logarithm, t = 0.5 gives log(51) * 255 / ln(101), about 217.2, so dark values
        // get most of the bins. The factor in the linear case does not affect the result, since
        // the bins are laid between the smallest and largest y.
        const double y = bLog ? std::log(t * 100.0 + 1.0) * 255.0 / kLn101 : t * 100.0 * 255.0;
        work[static_cast<size_t>(i)] = y;
        wMin = std::min(wMin, y);
        wMax = std::max(wMax, y);
    }
    double h[256] = {0};
    const double span = wMax - wMin;
    for (double y : work) {
        // The largest y works out to 256 and is clamped into the last bin, 255.
        const int b = span > 0.0 ? static_cast<int>((y - wMin) / span * 256.0) : 0;
        h[std::min(255, std::max(0, b))] += 1.0;
    }
    double sum = 0.0;
    for (double v : h)
        sum += v;
    double omega[256], mu[256];
    double accW = 0.0, accM = 0.0;
    for (int k = 0; k < 256; ++k) {
        const double p = h[k] / sum;
        accW += p;
        // Bins are weighted from 1, not 0, so the returned bin number is 1-based as well.
        accM += (k + 1) * p;
        omega[k] = accW;
        mu[k] = accM;
    }
    const double muT = mu[255];
    int32_t score[256];
    int32_t best = std::numeric_limits<int32_t>::lowest();
    for (int k = 0; k < 256; ++k) {
        // Once all pixels lie at or below bin k the upper class is empty and the divisor below
        // would be 0, so the score is set to 0.
        if (omega[k] == 1.0) {
            score[k] = 0;
        } else {
            // Between-class variance of a split after bin k. Truncating to whole numbers makes
            // near-equal scores tie. With half the pixels in the first bin and half in the last, k
            // = 0 to 254 all score 4064 / 0.25 = 16256, and the mean of bins 1 to 255 is 128,
            // midway between the classes.
            const double num = std::trunc(std::pow(muT * omega[k] - mu[k], 2.0));
            const double q = std::trunc(num / ((1.0 - omega[k]) * omega[k]));
            // A quotient that is not finite or does not fit gets the lowest score, which keeps the
            // cast defined and loses to any ordinary score.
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

// Takes the address of the pointer so that it can be nulled; freeing the same pointer again then
// does nothing.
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

// Also ends the life of every image handed out by the getters and by getOverlayMaskImage. The
// photo, structured-light and reference images are not deleted here, as they belong to the caller.
void CSLComposite::freeMemory()
{
    SLFreeImage(&m_pMaskImage);
    SLFreeImage(&m_pWorkImage);
    SLFreeImage(&m_pCompositeImage);
    // The overlay goes before its background and foreground copies because it reads from them.
    delete m_pOverlayImage;
    m_pOverlayImage = nullptr;
    SLFreeImage(&m_pOverlayBackground);
    SLFreeImage(&m_pOverlayForeground);
}

// Keeps the pointer, not a copy, so the photo must outlive its use here. Null is accepted and
// leaves the threshold values as they were.
void CSLComposite::setPhotoImage(CILImage* pPhoto)
{
    m_pPhotoImage = pPhoto;
    calculateThreshold(pPhoto);
}

// Turns a percentage into a pixel value. With minimum 100, maximum 1100 and a range fraction of
// 0.5, 40 percent gives 1000 * 40 * 0.5 / 100 + 100 = 300.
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
    // The level that covers 99.9 percent of the pixels, divided by 256, becomes the range
    // fraction, so a few very bright pixels do not stretch the percentage scale. Level 64 gives
    // 0.25: 100 percent then stands for a quarter of the full range.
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
    // The automatic methods answer in percent of the full range. Dividing by the range fraction
    // converts to the scale of thresholdOf, which multiplies it back: 20 with a fraction of 0.5 is
    // stored as 40 percent.
    const float t = performAutomaticThreshold(pImage);
    m_fThresholdPercent = t / m_fRangeFraction;
    m_fThreshold = thresholdOf(m_fThresholdPercent);
}

// Returns a percentage of the image's range, not a pixel value. An unknown method gives 0, which
// puts the threshold at the image minimum.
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
    // Undoes the logarithmic mapping of otsuBin: bin 219 gives exp(219 / 255 * ln(101)) - 1, about
    // 51.6 percent of the range.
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

// Looks for the first valley above the main peak of the smoothed histogram and returns its
// position in percent of the range, or 0 when no valley follows the peak.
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
    // About one bin per grey unit of the maximum, capped to bound memory and time.
    const long nBins = std::min(static_cast<long>(std::trunc(fMax)), kMaxBimodalBins);
    CILHistogram oHistogram;
    oHistogram.setMaxBins(nBins);
    oHistogram.setImageMin(fMin);
    oHistogram.setImageMax(fMax);
    if (!pImage->Histogram(oHistogram))
        return fFallback;
    // A hundred weights of 0.01 add up to 1, so each pass is a moving average that keeps the
    // counts' scale. Two passes flatten the small ripples that would look like valleys.
    std::vector<double> kernel(100, 0.01);
    oHistogram.filter(kernel.data(), 100);
    oHistogram.filter(kernel.data(), 100);
    const long nPeak = oHistogram.MaxPos();
    std::vector<float> h(static_cast<size_t>(nBins));
    oHistogram.getData(HXS_DT_FLOAT, h.data());
    long nValley = 0;
    bool bFalling = false;
    // Starts at 1 at the earliest because each step reads the bin before it. Truncation turns
    // changes of less than one count into 0, so they neither start the fall nor end it; the first
    // real rise after a fall marks the valley.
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

// Changes the caller's reference image: it is scaled so that its mean becomes 33 percent of the
// structure image's mean. Means of 300 and 50 give a factor of 300 * 0.33 / 50 = 1.98 and a new
// mean of 99.
void CSLComposite::setSLImages(CILImage* pStructure, CILImage* pReference)
{
    m_pSLImage = pStructure;
    m_pSLRefImage = pReference;
    if (!pStructure || !pReference)
        return;
    double dMeanStructure = 0.0, dMeanReference = 0.0;
    if (m_pMaskImage && m_pMaskImage->hasData()) {
        // The mask is read as bytes here, while getMaskImage and generateCompositeImage leave it
        // as double, so its type is switched for the two calls and then restored.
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
    // Written as a negated comparison so that a NaN mean is refused along with zero and negative
    // ones.
    if (!(dMeanReference > 0.0)) {
        postLogEntry(QStringLiteral("The structured-light reference image has no brightness; it is not scaled."),
                     kLogWarning);
        return;
    }
    *pReference *= dMeanStructure * 0.33 / dMeanReference;
}

// Reuses the mask object, so a pointer from getMaskImage stays good but its content is replaced.
// Eroding before dilating removes small specks first and then regrows what is left; the reverse
// order would enlarge the specks and join them to their neighbours.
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

// The matrix and buffers of the hole closing, kept between calls: a 2048 x 2048 mask needs 16 MB,
// and allocating (and faulting in) fresh matrices at every slider step dominated the step.
struct HoleClosingBuffers {
    IA2D::matrix<int> mask;
    IA2D::workspace work;
};

// One set of buffers per thread, so masks can be processed in parallel without a lock. The memory
// stays allocated until the thread ends.
HoleClosingBuffers& holeClosingBuffers()
{
    thread_local HoleClosingBuffers buffers;
    return buffers;
}

} // namespace

// Fills the holes of a byte mask and drops regions that are small compared with the largest ones.
// A mask of another type is left untouched.
void CSLComposite::closeHolesInBinaryImage(CILImage& oMask)
{
    if (!oMask.hasData() || oMask.getDataType() != HXS_DT_UINT8)
        return;
    const long w = oMask.getWidth(), h = oMask.getHeight();
    const long n = w * h;
    auto* pBytes = static_cast<unsigned char*>(oMask.get_data());
    HoleClosingBuffers& buffers = holeClosingBuffers();
    IA2D::matrix<int>& m = buffers.mask;
    if (m.width() != w || m.height() != h)
        m = IA2D::matrix<int>(static_cast<int>(w), static_cast<int>(h), 0);
    for (long i = 0; i < n; ++i)
        m.values()[static_cast<size_t>(i)] = pBytes[i] != 0 ? 1 : 0;

    // Holes (background regions that touch no border) become foreground; then every pixel holds
    // the area of its four-connected region, background pixels 0.
    IA2D::binary_close_holes(m, buffers.work);
    IA2D::map_area_in_place(m, buffers.work);
    const std::vector<int>& area = m.values();
    // A: the largest region; B: the largest region smaller than A.
    long A = 0;
    for (long a : buffers.work.area)
        A = std::max(A, a);
    if (A == 0)
        return;
    long B = 0;
    for (long a : buffers.work.area)
        if (a < A)
            B = std::max(B, a);
    if (B == 0)
        B = A;
    const long onePercent = static_cast<long>(0.01 * n);
    if (A < onePercent && B < onePercent)
        postLogEntry(QStringLiteral("Mask region is too small and not recommended for data process."), kLogWarning);
    // The cut-off depends on how dominant the largest region is. In a mask of 1,000,000 pixels, A
    // = 600000 and B = 2000 give 500; A = 90000 and B = 1000 give 22500, which drops B; A = 40000
    // and B = 16000 give 2000. The result never exceeds A / 4, so the largest region always
    // survives.
    long minArea = 0;
    if (A > n / 2)
        minArea = B / 4;
    else if (A > 8 * B)
        minArea = A / 4;
    else
        minArea = B / 8;
    for (long i = 0; i < n; ++i) {
        // Background pixels stay 0 even when the minimum area works out to 0.
        const int a = area[static_cast<size_t>(i)];
        pBytes[i] = a > 0 && a >= minArea ? 1 : 0;
    }
    // The pixels were written through the raw pointer, so the image's statistics have to be
    // brought up to date by hand.
    oMask.RefreshImageStats();
}

// Returns an image that stays owned by this object: the blended overlay, the mask alone, as
// double, when there is no photo, or null without a mask.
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
    // Works on copies because rotation and display settings must not reach the caller's photo or
    // the mask used for the composite.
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
    // The overlay is pointed at the new copies before the old ones are freed below, so it never
    // refers to a deleted image.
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

// Computes mask * structure + (1 - mask) * reference per pixel: where the mask is 1 the structure
// value stays, where it is 0 the reference value does. The mask is left as double.
ESTATUS CSLComposite::generateCompositeImage()
{
    const ESTATUS eStatus = validateInputData();
    if (eStatus != HXS_NO_PROBLEM)
        return eStatus;
    // The validation above does not look at the mask, so a missing one is caught here.
    if (!m_pPhotoImage || !m_pSLImage || !m_pSLRefImage || !m_pMaskImage)
        return HXS_INVALID_IMAGE;
    if (!m_pCompositeImage)
        m_pCompositeImage = new CILImage;
    if (!m_pWorkImage)
        m_pWorkImage = new CILImage;
    postLogEntry(QStringLiteral("Generating composite image..."), kLogInfo);
    *m_pWorkImage = 1L - *m_pMaskImage;
    m_pMaskImage->ChangeType(HXS_DT_DOUBLE);
    m_pWorkImage->ChangeType(HXS_DT_DOUBLE);
    *m_pCompositeImage = *m_pMaskImage * *m_pSLImage;
    m_pCompositeImage->ChangeType(HXS_DT_DOUBLE);
    *m_pCompositeImage += *m_pWorkImage * *m_pSLRefImage;
    m_pCompositeImage->setColorTable(HXS_CT_GRAYS);
    SLFreeImage(&m_pWorkImage);
    return HXS_NO_PROBLEM;
}

ESTATUS CSLComposite::validateInputData()
{
    // Zero means no size is known yet: the photo, first in the table, sets it and the other two
    // are compared with it. The images must already be double, as nothing is converted here.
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

// The size arguments work both ways: 0 x 0 is filled from the image, anything else must match it.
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

// Only updates the numbers; the mask follows at the next generateMaskImage. Without a photo just
// the percentage is kept, as there is no range to apply it to.
void CSLComposite::setThresholdPercent(float fPercent)
{
    if (fPercent == m_fThresholdPercent)
        return;
    m_fThresholdPercent = fPercent;
    if (m_pPhotoImage)
        m_fThreshold = thresholdOf(fPercent);
}

// Null until a mask has been generated. The conversion changes the object's own mask, which the
// caller must not delete.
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
