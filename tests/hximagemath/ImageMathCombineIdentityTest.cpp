// hximagemath::combine against the combination worked out pixel by pixel: for every operation, odd sizes on both sides of the size
// from which the statistics run in blocks, several pixel types, values with NaN, infinities and
// zeros of both signs, shown operands, a result that already holds pixels, one thread and all,
// the result must be the same to the bit: pixels, settings, statistics, palette and display bytes.

#include "rules/HXImageMathRules.h"

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace hximagemath;

namespace {

/// A float copy of \a oImage, as the library converts it.
CILImage asFloat(const CILImage& oImage)
{
    CILImage oCopy(oImage);
    oCopy.ChangeType(HXS_DT_FLOAT);
    return oCopy;
}

/// The combination worked out pixel by pixel: each step in float as the image operations take it
/// (a product by k in float, a quotient by a zero pixel 0, the level factor as a float), each step
/// stored before the next (volatile, so that no two are fused into one rounding). The result has
/// the settings and palette of the operand it starts from (B for a sum and a product, A
/// otherwise), A's binning, and display bytes made from its own pixels.
bool workedOut(const CILImage& oA, const CILImage& oB, const CILImage& oCountsB, int nOperation, float fK,
               double dLevelFactor, const CILImage* pPhotoMask, CILImage& oResult)
{
    if (!oA.hasData() || !oB.hasData() || oA.getWidth() != oB.getWidth() || oA.getHeight() != oB.getHeight()
        || nOperation < OpAdd || nOperation > OpMaskedDivide)
        return false;
    if (nOperation == OpMaskedDivide
        && (!oCountsB.hasData() || oCountsB.getWidth() != oA.getWidth() || oCountsB.getHeight() != oA.getHeight()))
        return false;
    const CILImage fa = asFloat(oA), fb = asFloat(oB), fc = asFloat(oCountsB);
    const bool bPhoto = nOperation == OpMaskedDivide && pPhotoMask && pPhotoMask->hasData()
                        && pPhotoMask->getWidth() == oA.getWidth() && pPhotoMask->getHeight() == oA.getHeight();
    const CILImage fp = bPhoto ? asFloat(*pPhotoMask) : CILImage();
    oResult = nOperation == OpAdd || nOperation == OpMultiply ? fb : fa;
    const auto* pa = static_cast<const float*>(fa.get_data());
    const auto* pb = static_cast<const float*>(fb.get_data());
    const auto* pc = static_cast<const float*>(fc.get_data());
    const auto* pp = static_cast<const float*>(fp.get_data());
    auto* pr = static_cast<float*>(oResult.get_data());
    const auto quotient = [](float x, float y) { return y != 0.0f ? x / y : 0.0f; };
    const float fLevel = static_cast<float>(dLevelFactor);
    const long n = oA.getWidth() * oA.getHeight();
    for (long i = 0; i < n; ++i) {
        volatile float t = 0.0f;
        switch (nOperation) {
        case OpAdd: t = pb[i] * fK; t = t + pa[i]; break;
        case OpSubtract: t = pb[i] * fK; t = pa[i] - t; break;
        case OpMultiply: t = pb[i] * fK; t = t * pa[i]; break;
        case OpDivide: t = quotient(pa[i], pb[i]); t = t * fK; break;
        default:
            t = pa[i] * (fK < pc[i] ? 1.0f : 0.0f);
            t = quotient(t, pb[i]);
            t = t * fLevel;
            if (bPhoto)
                t = t * pp[i];
            break;
        }
        pr[i] = t;
    }
    oResult.setBinningFactor(oA.binningFactor());
    oResult.RefreshImageStats();
    oResult.setGLBufferDirty();
    return true;
}

/// The value of pixel i of operand \a nSeed: a spread of magnitudes and signs, with NaN, both
/// infinities and both zeros scattered through the image (floating-point types only).
double valueAt(long i, int nSeed, bool bSpecials)
{
    const uint32_t h = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(nSeed) * 40503u;
    if (bSpecials) {
        switch (h % 97u) {
        case 3: return std::numeric_limits<double>::quiet_NaN();
        case 11: return std::numeric_limits<double>::infinity();
        case 23: return -std::numeric_limits<double>::infinity();
        case 31: return 0.0;
        case 47: return -0.0;
        default: break;
        }
    }
    const double dUnit = static_cast<double>((h >> 8) % 10007u) / 10007.0;
    return bSpecials ? (dUnit - 0.3) * std::pow(10.0, static_cast<double>(h % 9u) - 3.0) : dUnit * 250.0;
}

CILImage operand(HXSDataTypes eType, long nWidth, long nHeight, int nSeed, float fBinning)
{
    CILImage oImage;
    EXPECT_TRUE(oImage.InitWithType(eType, nWidth, nHeight));
    const long n = nWidth * nHeight;
    for (long i = 0; i < n; ++i) {
        const bool bFloating = eType == HXS_DT_FLOAT || eType == HXS_DT_DOUBLE;
        const double v = valueAt(i, nSeed, bFloating);
        switch (eType) {
        case HXS_DT_FLOAT: static_cast<float*>(oImage.get_data())[i] = static_cast<float>(v); break;
        case HXS_DT_DOUBLE: static_cast<double*>(oImage.get_data())[i] = v; break;
        case HXS_DT_UINT16: static_cast<uint16_t*>(oImage.get_data())[i] = static_cast<uint16_t>(v * 200.0); break;
        case HXS_DT_UINT8: static_cast<uint8_t*>(oImage.get_data())[i] = static_cast<uint8_t>(v); break;
        default: break;
        }
    }
    oImage.setBinningFactor(fBinning);
    oImage.RefreshImageStats();
    return oImage;
}

/// Gives \a oImage a palette over its range and builds its display bytes, as the window does for
/// A and B before a new operation is combined.
void show(CILImage& oImage, HXS_COLORTABLE_TYPES eTable, int nReversed)
{
    CILPalette oPalette = oImage.getPalette() ? *oImage.getPalette() : CILPalette();
    oPalette.SetColorTable(eTable, oImage.getMin(), oImage.getMax(), nReversed, 0);
    oImage.setPalette(oPalette);
    ASSERT_NE(oImage.getPixelsForGL(0), nullptr);
}

std::string bytes(const void* p, std::size_t n)
{
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
}

/// Everything of a result that a reader sees.
struct Seen {
    bool ok = false;
    std::string pixels, shownAsMade, shownInRange;
    HXSDataTypes type = HXS_DT_NONE;
    long width = 0, height = 0;
    float binning = 0;
    unsigned int glFormat = 0;
    std::vector<double> stats;
    std::vector<double> palette;
};

std::vector<double> statsOf(CILImage& oImage)
{
    std::vector<double> v = {oImage.getMin(), oImage.getMax(), oImage.Min(), oImage.Max(), oImage.Mean(),
                             oImage.nonZeroMin(), oImage.nonZeroMax(), oImage.Maximum()};
    tagImageStatsInfo info{};
    info.bStatsFlag = 1;
    v.push_back(oImage.getImageStats(&info));
    for (double d : {info.dMin, info.dMax, info.dMean, info.dStdDev, info.dMinRow, info.dMinCol, info.dMaxRow,
                     info.dMaxCol, info.dTotal, static_cast<double>(info.nPixels)})
        v.push_back(d);
    return v;
}

std::vector<double> paletteOf(const CILPalette& o)
{
    return {static_cast<double>(o.colorTableType()), o.getDisplayMin(), o.getDisplayMax(), static_cast<double>(o.reversed()),
            static_cast<double>(o.logScale()), static_cast<double>(o.getColorCount()), o.getColorTableLow(),
            o.getColorTableHigh(), static_cast<double>(o.alphaMode())};
}

/// What a reader sees of \a oResult: its display bytes as the result comes (with the palette it
/// took from its operand), then after a palette over its own range, as the window sets it.
Seen seen(bool bOk, CILImage& oResult)
{
    Seen s;
    s.ok = bOk;
    if (!oResult.hasData())
        return s;
    s.type = oResult.getDataType();
    s.width = oResult.getWidth();
    s.height = oResult.getHeight();
    s.binning = oResult.binningFactor();
    s.glFormat = oResult.getGLFormat();
    s.pixels = bytes(oResult.get_data(), oResult.getDataSize());
    const std::size_t nDisplay = static_cast<std::size_t>(s.width * s.height) * (s.glFormat == HX_GL_RGBA ? 4 : 3);
    s.palette = paletteOf(*oResult.getPalette());
    s.shownAsMade = bytes(oResult.getPixelsForGL(0), nDisplay);
    s.stats = statsOf(oResult);
    CILPalette oPalette = *oResult.getPalette();
    oPalette.SetColorTable(HXS_CT_BLUEHOT, oResult.getMin(), oResult.getMax(), 1, 0);
    oResult.setPalette(oPalette);
    s.shownInRange = bytes(oResult.getPixelsForGL(0), nDisplay);
    return s;
}

void expectSame(const Seen& got, const Seen& want)
{
    EXPECT_EQ(got.ok, want.ok);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.binning, want.binning);
    EXPECT_EQ(got.glFormat, want.glFormat);
    EXPECT_TRUE(got.pixels == want.pixels) << "pixels";
    // Bitwise: NaN statistics compare equal to themselves.
    ASSERT_EQ(got.stats.size(), want.stats.size());
    for (std::size_t i = 0; i < got.stats.size(); ++i)
        EXPECT_EQ(std::memcmp(&got.stats[i], &want.stats[i], sizeof(double)), 0)
            << "statistic " << i << ": " << got.stats[i] << " against " << want.stats[i];
    EXPECT_EQ(got.palette, want.palette);
    EXPECT_TRUE(got.shownAsMade == want.shownAsMade) << "display bytes with the operand's palette";
    EXPECT_TRUE(got.shownInRange == want.shownInRange) << "display bytes with the result's palette";
}

struct Size {
    long width, height;
};

} // namespace

TEST(ImageMathCombineIdentityTest, Operations_SizesTypesAndThreads_SameAsWorkedOutPixelByPixel)
{
    // 361 x 361 = 130321 pixels lies below 2^17, 363 x 363 = 131769 above it, where the
    // statistics of float pixels are taken in blocks on several threads.
    const Size sizes[] = {{37, 29}, {361, 361}, {363, 363}};
    const HXSDataTypes types[] = {HXS_DT_FLOAT, HXS_DT_UINT16, HXS_DT_UINT8, HXS_DT_DOUBLE};
    const float ks[] = {1.0f, -2.5f, 0.0f};
    for (int nThreads : {1, 0}) {
        ILRuntime::setThreadLimit(nThreads);
        for (const Size& size : sizes) {
            for (HXSDataTypes eType : types) {
                CILImage a = operand(eType, size.width, size.height, 1, 2.0f);
                CILImage b = operand(eType, size.width, size.height, 2, 2.0f);
                CILImage counts = operand(eType == HXS_DT_DOUBLE ? HXS_DT_FLOAT : eType, size.width, size.height, 3, 2.0f);
                CILImage photo = operand(HXS_DT_FLOAT, size.width, size.height, 4, 2.0f);
                show(a, HXS_CT_RAINBOW, 0);
                show(b, HXS_CT_YELLOWHOT, 1);
                show(counts, HXS_CT_RAINBOW, 0);
                for (int nOperation = 0; nOperation <= 5; ++nOperation) {
                    for (float fK : ks) {
                        // The photograph's mask only enters the masked division.
                        const CILImage* const photos[] = {nullptr, &photo};
                        for (const CILImage* pPhoto : photos) {
                            if (pPhoto && nOperation != OpMaskedDivide)
                                continue;
                            SCOPED_TRACE("threads " + std::to_string(nThreads) + ", " + std::to_string(size.width) + " x "
                                         + std::to_string(size.height) + ", type " + std::to_string(eType)
                                         + ", operation " + std::to_string(nOperation) + ", k " + std::to_string(fK)
                                         + (pPhoto ? ", photograph mask" : ""));
                            CILImage want;
                            const bool bWant = workedOut(a, b, counts, nOperation, fK, 10.0, pPhoto, want);
                            CILImage got;
                            const bool bGot = combine(a, b, counts, nOperation, fK, 10.0, pPhoto, got);
                            expectSame(seen(bGot, got), seen(bWant, want));
                        }
                    }
                }
            }
        }
    }
    ILRuntime::setThreadLimit(0);
}

TEST(ImageMathCombineIdentityTest, ResultHoldingPixels_SameAsIntoAnEmptyImage)
{
    // The window combines into its previous result: one of the same size (its memory is taken),
    // one of another size and type, one refused (left as it was), and B standing for its counts.
    for (int nThreads : {1, 0}) {
        ILRuntime::setThreadLimit(nThreads);
        for (const Size& size : {Size{361, 361}, Size{363, 363}}) {
            CILImage a = operand(HXS_DT_FLOAT, size.width, size.height, 5, 4.0f);
            CILImage b = operand(HXS_DT_FLOAT, size.width, size.height, 6, 4.0f);
            show(a, HXS_CT_RAINBOW, 0);
            show(b, HXS_CT_YELLOWHOT, 1);
            CILImage previous;
            ASSERT_TRUE(combine(a, b, b, OpDivide, 3.0f, 10.0, nullptr, previous));
            show(previous, HXS_CT_BLUEREDGREEN, 0);
            for (int nOperation = 0; nOperation <= 4; ++nOperation) {
                SCOPED_TRACE("threads " + std::to_string(nThreads) + ", side " + std::to_string(size.width)
                             + ", operation " + std::to_string(nOperation));
                CILImage want;
                const bool bWant = workedOut(a, b, b, nOperation, 0.25f, 100.0, nullptr, want);
                const Seen wanted = seen(bWant, want);

                CILImage sameSize(previous);
                const void* pMemory = sameSize.get_data();
                const bool bSame = combine(a, b, b, nOperation, 0.25f, 100.0, nullptr, sameSize);
                if (nOperation != OpSubtract) {
                    EXPECT_EQ(sameSize.get_data(), pMemory) << "the result's memory was not taken";
                }
                expectSame(seen(bSame, sameSize), wanted);

                CILImage otherSize = operand(HXS_DT_UINT16, 17, 5, 7, 1.0f);
                show(otherSize, HXS_CT_RAINBOW, 0);
                const bool bOther = combine(a, b, b, nOperation, 0.25f, 100.0, nullptr, otherSize);
                expectSame(seen(bOther, otherSize), wanted);
            }
            CILImage kept(previous);
            const std::string strKept = bytes(kept.get_data(), kept.getDataSize());
            CILImage narrow = operand(HXS_DT_FLOAT, size.width - 1, size.height, 8, 4.0f);
            EXPECT_FALSE(combine(a, narrow, b, OpAdd, 1.0f, 10.0, nullptr, kept));
            EXPECT_FALSE(combine(a, b, b, 7, 1.0f, 10.0, nullptr, kept));
            EXPECT_FALSE(combine(a, b, narrow, OpMaskedDivide, 1.0f, 10.0, nullptr, kept));
            EXPECT_TRUE(bytes(kept.get_data(), kept.getDataSize()) == strKept) << "a refused combination wrote the result";
        }
    }
    ILRuntime::setThreadLimit(0);
}
