// The pseudo-colour picture of the image cube, drawn in bands on the worker threads straight into
// the picture's rows, against the plain form drawn pixel by pixel: the matrix product of the cube
// and the response, normalised (and unmasked, lowered by the background level and normalised
// again), each channel on the log scale, set pixel by pixel. Generated cubes of odd sizes, several
// layers, masks, and measurements that are negative, not numbers, infinite or overflow the product.

#include "numerics/ImageCube.h"

#include "hxcore/dataset/CSLComposite.h"
#include "hximage/CILImage.h"
#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

int plainLevel(double v, double dLog11)
{
    const double d = 255.0 * std::log10(10.0 * v + 1.0) / dLog11;
    // A cast of NaN, or of a value past the range of int, has no defined value: NaN shows black,
    // and the value is brought near the range of levels first.
    if (std::isnan(d))
        return 0;
    return std::clamp(static_cast<int>(std::clamp(d, -1.0, 256.0)), 0, 255);
}

/// The picture of \a oCube drawn the plain way, one pixel after the other.
QImage plainPicture(const CImageCube& oCube, const VTNT::Matrix<double>& oResponse)
{
    VTNT::Matrix<double> P = VTNT::mult(oCube.m_oData, oResponse);
    const long nPerLayer = oCube.pixelsPerLayer();
    auto normalise = [&P]() {
        double dMax = 0.0;
        for (VTNT::Subscript i = 0; i < P.num_rows(); ++i)
            for (int c = 0; c < 3; ++c)
                dMax = std::max(dMax, P[i][c]);
        if (dMax > 0.0)
            for (VTNT::Subscript i = 0; i < P.num_rows(); ++i)
                for (int c = 0; c < 3; ++c)
                    P[i][c] /= dMax;
    };
    normalise();
    if (!oCube.m_bMasked && nPerLayer > 0) {
        std::vector<double> vMean(static_cast<std::size_t>(nPerLayer));
        for (long i = 0; i < nPerLayer; ++i)
            vMean[static_cast<std::size_t>(i)] = (P[i][0] + P[i][1] + P[i][2]) / 3.0;
        CILImage oMean;
        oMean.initWithData(HXS_DT_DOUBLE, oCube.m_nWidth, oCube.m_nHeight, vMean.data());
        const double t = CSLComposite::AutomaticThresholdBimodal(&oMean);
        for (long i = 0; i < nPerLayer; ++i)
            for (int c = 0; c < 3; ++c)
                P[i][c] = P[i][c] >= t ? P[i][c] - t : 0.0;
        normalise();
    }
    QImage oImage(oCube.m_nWidth, oCube.m_nHeight, QImage::Format_RGB32);
    oImage.fill(Qt::black);
    const double dLog11 = static_cast<double>(static_cast<float>(std::log10(11.0)));
    for (long i = 0; i < nPerLayer; ++i) {
        const long p = oCube.m_bMasked ? oCube.m_vMask[static_cast<std::size_t>(i)] : i;
        oImage.setPixel(static_cast<int>(p % oCube.m_nWidth), static_cast<int>(p / oCube.m_nWidth),
                        qRgba(plainLevel(P[i][0], dLog11), plainLevel(P[i][1], dLog11), plainLevel(P[i][2], dLog11), 255));
    }
    return oImage;
}

/// Where the two pictures first differ, or an empty text when they are the same bit for bit.
std::string firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format differs";
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.width()) * 4) != 0)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): "
                           + std::to_string(a.pixel(x, y)) + " against " + std::to_string(b.pixel(x, y));
    return std::string();
}

enum class Fill { Zero, Float, Counts };
enum class Special { None, NegativeAndNaN, Infinite, NaNInCube, NaNAfterFirstPixel, Overflow };

struct PictureCase
{
    const char* name;
    int nWidth;
    int nHeight;
    int nLayers;
    int nSlices;
    int nMaskKeep;  ///< 0: no mask; otherwise one pixel in nMaskKeep stays, at random
    Fill eFill;
    Special eSpecial;
    bool bSignedResponse;  ///< negative weights and a channel of zeros in the response
};

/// Fills \a oCube as the case says: a background with bright spots, the special values spread
/// over it.
void fillCube(CImageCube& oCube, const PictureCase& c, std::mt19937& oRandom)
{
    std::uniform_real_distribution<float> oBackground(0.0f, 40.0f);
    std::uniform_real_distribution<float> oSpot(300.0f, 5000.0f);
    std::uniform_int_distribution<int> oPick(0, 96);
    const long nPixels = static_cast<long>(c.nWidth) * c.nHeight;
    for (int l = 0; l < c.nLayers; ++l) {
        std::vector<std::unique_ptr<CILImage>> vImages;
        std::vector<const CILImage*> vSlices;
        for (int s = 0; s < c.nSlices; ++s) {
            VTNT::Vector<float> v(nPixels);
            for (long i = 0; i < nPixels; ++i) {
                const int k = oPick(oRandom);
                float f = c.eFill == Fill::Zero ? 0.0f : (k < 12 ? oSpot(oRandom) : oBackground(oRandom));
                if (c.eSpecial == Special::NegativeAndNaN && k > 90)
                    f = k % 2 ? -f - 1.0f : std::numeric_limits<float>::quiet_NaN();
                if (c.eSpecial == Special::Infinite && k == 96 && i % 7 == 0)
                    f = std::numeric_limits<float>::infinity();
                v[i] = f;
            }
            if (c.eFill != Fill::Counts) {
                ASSERT_TRUE(oCube.fillData(l, s, v));
                continue;
            }
            auto pImage = std::make_unique<CILImage>();
            pImage->InitWithType(HXS_DT_UINT16, c.nWidth, c.nHeight);
            auto* pCounts = static_cast<uint16_t*>(pImage->get_data());
            for (long i = 0; i < nPixels; ++i)
                pCounts[i] = static_cast<uint16_t>(std::max(0.0f, std::min(v[i], 65535.0f)));
            vSlices.push_back(pImage.get());
            vImages.push_back(std::move(pImage));
        }
        if (c.eFill == Fill::Counts) {
            ASSERT_TRUE(oCube.fillLayer(l, vSlices));
        }
    }
    const long nRows = oCube.m_oData.num_rows();
    // A cube can carry values its fill never writes (a decay correction sets it whole).
    // Not-a-number after the first pixel, on the first row of every run of 1024 (the starts of
    // the bands of rows, whatever their length) and a few rows more: the range of the mean
    // picture passes over them, where a first pixel of NaN is the whole range.
    if (c.eSpecial == Special::NaNAfterFirstPixel)
        for (long i = 1; i < nRows; ++i)
            if (i % 1024 == 0 || i % 1024 == 1 || i % 977 == 5)
                oCube.m_oData[i][i % c.nSlices] = std::numeric_limits<double>::quiet_NaN();
    for (long i = 0; i < nRows; i += 13) {
        if (c.eSpecial == Special::NaNInCube)
            oCube.m_oData[i][i % c.nSlices] = std::numeric_limits<double>::quiet_NaN();
        if (c.eSpecial == Special::Overflow && c.nSlices >= 2) {
            oCube.m_oData[i][0] = 1.5e308;
            oCube.m_oData[i][1] = 1.5e308;
        }
    }
}

VTNT::Matrix<double> responseFor(const PictureCase& c, std::mt19937& oRandom)
{
    std::uniform_real_distribution<double> oWeight(c.bSignedResponse ? -0.4 : 0.0, 1.0);
    VTNT::Matrix<double> oResponse(c.nSlices, 3);
    for (int k = 0; k < c.nSlices; ++k)
        for (int ch = 0; ch < 3; ++ch)
            oResponse[k][ch] = (c.bSignedResponse && ch == 1) ? 0.0 : oWeight(oRandom);
    return oResponse;
}

std::vector<int> maskFor(const PictureCase& c, std::mt19937& oRandom)
{
    std::vector<int> vMask;
    if (c.nMaskKeep <= 0)
        return vMask;
    std::uniform_int_distribution<int> oKeep(0, c.nMaskKeep - 1);
    for (int p = 0; p < c.nWidth * c.nHeight; ++p)
        if (oKeep(oRandom) == 0)
            vMask.push_back(p);
    if (vMask.empty())
        vMask.push_back(c.nWidth * c.nHeight - 1);
    // The cube sorts the mask it is given.
    std::shuffle(vMask.begin(), vMask.end(), oRandom);
    return vMask;
}

class ThreadLimitReset
{
public:
    ~ThreadLimitReset() { ILRuntime::setThreadLimit(0); }
};

} // namespace

TEST(ImageCubePicture, BandedPictureIsThePixelByPixelPicture_AnyThreadCount)
{
    // 301 × 233 pixels are several bands of rows; the smaller cubes are one band or less.
    const PictureCase aCases[] = {
        {"one pixel", 1, 1, 1, 3, 0, Fill::Float, Special::None, false},
        {"one row, odd width", 37, 1, 1, 5, 0, Fill::Float, Special::None, false},
        {"one column", 1, 29, 1, 4, 0, Fill::Float, Special::None, false},
        {"odd sizes", 37, 29, 1, 7, 0, Fill::Float, Special::None, false},
        {"several bands", 301, 233, 1, 20, 0, Fill::Float, Special::None, false},
        {"several bands, two layers", 301, 233, 2, 6, 0, Fill::Float, Special::None, false},
        {"several bands, counts", 301, 233, 1, 9, 0, Fill::Counts, Special::None, false},
        {"mask, several bands", 301, 233, 1, 20, 2, Fill::Float, Special::None, false},
        {"sparse mask, two layers", 257, 131, 2, 5, 9, Fill::Float, Special::None, false},
        {"mask of counts", 127, 255, 1, 8, 3, Fill::Counts, Special::None, false},
        {"signed response", 211, 97, 1, 6, 0, Fill::Float, Special::None, true},
        {"signed response, mask", 211, 97, 1, 6, 4, Fill::Float, Special::None, true},
        {"negative and not-a-number measurements", 163, 89, 1, 5, 0, Fill::Float, Special::NegativeAndNaN, false},
        {"infinite measurements", 163, 89, 1, 5, 0, Fill::Float, Special::Infinite, true},
        {"infinite measurements, mask", 163, 89, 2, 5, 2, Fill::Float, Special::Infinite, false},
        {"not-a-number in the cube", 163, 89, 1, 5, 0, Fill::Float, Special::NaNInCube, false},
        {"not-a-number in the cube, mask", 163, 89, 1, 5, 3, Fill::Float, Special::NaNInCube, true},
        {"not-a-number after the first pixel", 301, 233, 1, 6, 0, Fill::Float, Special::NaNAfterFirstPixel, false},
        {"not-a-number after the first pixel, two layers", 301, 233, 2, 6, 0, Fill::Float, Special::NaNAfterFirstPixel, true},
        {"product overflows", 163, 89, 1, 4, 0, Fill::Float, Special::Overflow, false},
        {"no signal", 53, 41, 1, 3, 0, Fill::Zero, Special::None, false},
        {"no signal, mask", 53, 41, 1, 3, 2, Fill::Zero, Special::None, false},
    };
    ThreadLimitReset oReset;
    std::mt19937 oRandom(20261229u);
    for (const PictureCase& c : aCases) {
        SCOPED_TRACE(c.name);
        CImageCube oCube;
        ASSERT_TRUE(oCube.setCube(c.nWidth, c.nHeight, c.nLayers, c.nSlices, maskFor(c, oRandom)));
        ASSERT_NO_FATAL_FAILURE(fillCube(oCube, c, oRandom));
        const VTNT::Matrix<double> oResponse = responseFor(c, oRandom);
        const QImage oPlain = plainPicture(oCube, oResponse);
        for (int nThreads : {1, 3, 0}) {
            SCOPED_TRACE(nThreads ? std::to_string(nThreads) + " threads" : std::string("every thread"));
            ILRuntime::setThreadLimit(nThreads);
            oCube.m_oColorImage = QImage();
            ASSERT_TRUE(oCube.renderColorImage(oResponse));
            EXPECT_EQ(firstDifference(oCube.m_oColorImage, oPlain), std::string());
        }
    }
}

TEST(ImageCubePicture, CubeOfAnotherShapeThanItsSizesIsRefused)
{
    // The sizes say three slices, the matrix holds two columns (a cube set whole from outside).
    CImageCube oCube;
    ASSERT_TRUE(oCube.setCube(4, 3, 1, 3, {}));
    oCube.m_oData = VTNT::Matrix<double>(12, 2, 1.0);
    EXPECT_FALSE(oCube.renderColorImage(VTNT::Matrix<double>(3, 3, 1.0)));
    // Fewer rows than the pixels of a layer.
    oCube.m_oData = VTNT::Matrix<double>(11, 3, 1.0);
    EXPECT_FALSE(oCube.renderColorImage(VTNT::Matrix<double>(3, 3, 1.0)));
    oCube.m_oData = VTNT::Matrix<double>(12, 3, 1.0);
    ASSERT_TRUE(oCube.renderColorImage(VTNT::Matrix<double>(3, 3, 1.0)));
    EXPECT_EQ(oCube.m_oColorImage.size(), QSize(4, 3));
}
