// The result pictures as the console's view draws them, read back from its frame buffer: blended
// once with their final palettes, equal to pictures blended afresh from their sources, and, when
// the same result is shown again, kept only while nothing they were made from has changed.

#include "UnmixingFixture.h"

#include "windows/CHXSDistributionView.h"
#include "windows/SpUnmixCompositeWnd.h"
#include "windows/SpumVyreConsoleWnd.h"

#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hximage/CILPalette.h"
#include "hximage/ILRuntime.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace hxunmixtest;

namespace {

/// A finished Library unmixing with the true spectra and its pictures shown in the console.
void unmixAndShow(OpenedSpectral& oData)
{
    runLibraryWithTrueSpectra(oData);
    if (::testing::Test::HasFatalFailure())
        return;
    CHXSSpumVyre* pEngine = oData.engine();
    // Sized first: a resized view draws at once, and the pictures are looked at before any drawing.
    pEngine->getConsoleWnd()->getMultiImageView()->resize(640, 480);
    ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(true));
}

CHXSMultiImageView* viewOf(OpenedSpectral& oData)
{
    return oData.engine()->getConsoleWnd()->getMultiImageView();
}

/// The view drawn now, read back from its frame buffer.
QImage drawn(CHXSMultiImageView* pView)
{
    pView->update();
    return pView->grabFramebuffer();
}

/// The images the view's records show, in their order.
QList<CILImage*> shownImages(CHXSMultiImageView* pView)
{
    QList<CILImage*> lst;
    for (int i = 0; i < pView->getImageCount(); ++i)
        lst << pView->getThumbnailImage(i)->pImage;
    return lst;
}

/// Attaches an overlay's sources again (its background chain blended again first), so that the
/// view's next drawing blends it from sources drawn afresh with the palettes they have now.
void reattachSources(CHXSOverlayImage* pOverlay)
{
    CILImage* pBackground = pOverlay->getBackgroundImage();
    if (pBackground && pBackground->isOverlay()) {
        auto* pInner = static_cast<CHXSOverlayImage*>(pBackground);
        reattachSources(pInner);
        pInner->blend(pInner->getBlendFraction(), 0);
    }
    pOverlay->setBackground(pBackground);
    pOverlay->setForeground(pOverlay->getForegroundImage());
}

/// The view drawn from pictures that are all made anew from the engine's present inputs.
QImage drawnFromFreshPictures(OpenedSpectral& oData)
{
    SpumVyreConsoleWnd* pConsole = oData.engine()->getConsoleWnd();
    pConsole->clearMultiImageView();
    oData.engine()->cleanupImageList();
    EXPECT_TRUE(oData.engine()->updateUIWithUnmixingResults(false));
    return drawn(viewOf(oData));
}

/// Whether every pixel of \a pImage's display buffer has the bytes its palette's rule gives the
/// pixel's value (the colours as the shader pixels take them pixel by pixel, the alpha as the
/// palette says, the gamma from its table).
bool bufferAsPixelRule(CILImage* pImage)
{
    const long w = pImage->getWidth(), h = pImage->getHeight();
    if (w < 1 || h < 1) {
        ADD_FAILURE() << "an empty picture";
        return false;
    }
    // The gamma table of the display buffer (the shader pixels have none).
    unsigned char aGamma[256];
    const double g = pImage->getGamma() > 0.f ? 1.0 / static_cast<double>(pImage->getGamma()) : 1.0;
    for (int i = 0; i < 256; ++i)
        aGamma[i] = static_cast<unsigned char>(std::lround(255.0 * std::pow(i / 255.0, g)));
    const std::size_t channels = pImage->getGLFormat() == HX_GL_RGBA ? 4 : 3;
    const unsigned char* pBuffer = pImage->getPixelsForGL(0);
    std::vector<unsigned char> vShader(std::size_t(w) * std::size_t(h) * 3);
    if (!pBuffer || pImage->getPixelsForShader(vShader.data(), false) != 0) {
        ADD_FAILURE() << "no display buffer or shader pixels";
        return false;
    }
    const CILPalette& oPalette = *pImage->getPalette();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            double v = 0;
            pImage->getValue<double>(y, x, v);
            const std::size_t at = std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x);
            const unsigned char* d = pBuffer + at * channels;
            const unsigned char* s = vShader.data() + at * 3;
            if (d[0] != aGamma[s[0]] || d[1] != aGamma[s[1]] || d[2] != aGamma[s[2]]
                || (channels == 4 && d[3] != oPalette.colorForValue(v).alpha)) {
                ADD_FAILURE() << "value " << v << " at (" << x << ", " << y << ")";
                return false;
            }
        }
    return true;
}

} // namespace

// Every picture takes the view's colour table and reversal before its blend: none is left to be
// blended again when the view is drawn, and the view draws what blends made afresh from the
// sources with their final palettes draw.
TEST(UnmixingResultDisplay, Pictures_BlendedOnceWithTheirFinalPalettes)
{
    struct Case {
        const char* what;
        int nColorTable;
        bool bReverse;
        bool bIndividualScale;
    };
    const Case aCases[] = {{"sequence's table, reversed, own scales", -1, true, true},
                           {"another table, not reversed, one scale", 3, false, false}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        OpenedSpectral oData{hxacqgen::SpectralSpec()};
        ASSERT_TRUE(oData.ok());
        if (c.nColorTable >= 0)
            oData.sequence()->getImageAdjust()->nColorTable = c.nColorTable;
        oData.engine()->m_bReverse = c.bReverse;
        oData.engine()->m_bIndividualScale = c.bIndividualScale;
        unmixAndShow(oData);
        CHXSMultiImageView* pView = viewOf(oData);
        ASSERT_EQ(pView->getImageCount(), 4);
        for (CILImage* pImage : shownImages(pView)) {
            ASSERT_TRUE(pImage->isOverlay());
            EXPECT_FALSE(pImage->isGLBufferDirty()) << "a picture would be blended again when drawn";
        }
        const QImage oShown = drawn(pView);
        ASSERT_FALSE(oShown.isNull());
        // The component maps and the composite's photograph layer are drawn with the bytes of the
        // palette rule pixel by pixel, whichever way their buffers are built.
        for (CILImage* pImage : shownImages(pView)) {
            CILImage* pForeground = static_cast<CHXSOverlayImage*>(pImage)->getForegroundImage();
            ASSERT_NE(pForeground, nullptr);
            EXPECT_TRUE(bufferAsPixelRule(pForeground));
        }
        for (CILImage* pImage : shownImages(pView))
            reattachSources(static_cast<CHXSOverlayImage*>(pImage));
        EXPECT_EQ(drawn(pView), oShown);
    }
}

// Showing the result again keeps the pictures (and the composite window its rendering) only while
// the result, the photograph and every display setting are those they were made from: each change
// below shows what pictures made anew show, and a change shows other pixels than before.
TEST(UnmixingResultDisplay, SameResultShownAgain_KeepsPicturesOnlyWhileTheirInputsAreUnchanged)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmixAndShow(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    CHXSMultiImageView* pView = viewOf(oData);
    const QImage oFirst = drawn(pView);
    const QList<CILImage*> lstFirst = shownImages(pView);

    SpUnmixCompositeWnd* pComposite = pEngine->getCompositeWnd();
    const QImage oComposite = pComposite->getRGBImage();
    ASSERT_FALSE(oComposite.isNull());

    // The same result with the same settings: the same pictures, the same pixels, the same
    // composite.
    ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
    EXPECT_EQ(shownImages(pView), lstFirst);
    EXPECT_EQ(drawn(pView), oFirst);
    EXPECT_EQ(pComposite->getRGBImage(), oComposite);
    EXPECT_EQ(drawnFromFreshPictures(oData), oFirst);
    EXPECT_EQ(pComposite->getRGBImage(), oComposite);

    // The composite window starts from the result again when it is shown again: a layer switched
    // off there, or a picture handed to it, gives way to the composite of the result.
    pComposite->m_pImageList->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_NE(pComposite->getRGBImage(), oComposite) << "the layer switched off shows";
    ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
    EXPECT_EQ(pComposite->m_pImageList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(pComposite->getRGBImage(), oComposite);
    QImage oHanded(oComposite.size(), QImage::Format_RGB32);
    oHanded.fill(Qt::darkCyan);
    pComposite->setRGBImage(oHanded);
    ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
    EXPECT_EQ(pComposite->getRGBImage(), oComposite);

    // The last case changes no input of the engine: pictures made anew show the engine's settings
    // again, where kept pictures would show the palette the view gave them.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool bEngineInput;
    };
    VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
    const int W = pEngine->m_nImageWidth;
    const Case aCases[] = {
        {"a concentration",
         [&] {
             double dPeak = 0.0;
             for (VTNT::Subscript j = 0; j < C.num_cols(); ++j)
                 dPeak = std::max(dPeak, C[0][j]);
             for (int y = W / 2 - 8; y < W / 2 + 8; ++y)
                 for (int x = W / 2 - 8; x < W / 2 + 8; ++x)
                     C[0][y * W + x] = y % 2 ? dPeak : 0.0;
         }, true},
        {"a component's range", [&] { pEngine->m_lstImageControls[1].MaxRatio = 0.5; }, true},
        {"one scale for all", [&] { pEngine->m_bIndividualScale = false; }, true},
        {"the reversal", [&] { pEngine->m_bReverse = !pEngine->m_bReverse; }, true},
        {"the log scale", [&] { pEngine->m_bLogScale = !pEngine->m_bLogScale; }, true},
        {"the overlay level", [&] { pEngine->m_nOverlayLevel = 40; }, true},
        {"the sequence's colour table", [&] { oData.sequence()->getImageAdjust()->nColorTable = 5; }, true},
        {"a spectrum's colour", [&] { pEngine->m_lstSpectra[2].Ctrl.strColor = QStringLiteral("yellow"); }, true},
        {"the photograph's display range",
         [&] {
             CILPalette* pPalette = pEngine->m_pPhotoImage->getPalette();
             pPalette->SetImageMinMax(pPalette->getDisplayMin(), 0.5 * (pPalette->getDisplayMin() + pPalette->getDisplayMax()));
         },
         true},
        {"the photograph's pixels",
         [&] {
             auto* p = static_cast<unsigned char*>(pEngine->m_pPhotoImage->get_data());
             for (std::size_t i = 0; i < pEngine->m_pPhotoImage->getDataSize() / 2; ++i)
                 p[i] = static_cast<unsigned char>(255 - p[i]);
             pEngine->m_pPhotoImage->setGLBufferDirty();
         },
         true},
        {"a palette the view gave the pictures", [&] { pView->setLogScale(!pEngine->m_bLogScale); }, false},
    };
    QImage oBefore = oFirst;
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        c.change();
        const QImage oAfterChange = drawn(pView);
        ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
        const QImage oShown = drawn(pView);
        const QImage oShownComposite = pComposite->getRGBImage();
        if (c.bEngineInput) {
            EXPECT_NE(oShown, oBefore) << "the change shows";
        } else {
            EXPECT_NE(oAfterChange, oBefore) << "the view showed its palette";
            EXPECT_EQ(oShown, oBefore);
        }
        EXPECT_EQ(drawnFromFreshPictures(oData), oShown);
        EXPECT_EQ(pComposite->getRGBImage(), oShownComposite);
        // Shown again unchanged: kept.
        const QList<CILImage*> lstShown = shownImages(pView);
        ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
        EXPECT_EQ(shownImages(pView), lstShown);
        EXPECT_EQ(drawn(pView), oShown);
        oBefore = oShown;
    }
}

// The colour bar spans the range of all concentrations as taken in order from the first one: a NaN
// among them is passed over, zeros of both signs give a minimum of zero, and a value among the
// last few of a row counts.
TEST(UnmixingResultDisplay, ColourBarRange_AllConcentrationsInOrder)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmixAndShow(oData);
    CHXSSpumVyre* pEngine = oData.engine();
    VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
    ASSERT_GE(C.num_cols(), 64);
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> first;  ///< values put into the first row
        double dMin;                                ///< the minimum expected
    };
    const Case aCases[] = {
        {"a NaN passed over", {{1, kNaN}, {5, 0.25}}, 0.25},
        {"a zero, then a negative zero", {{2, 0.0}, {5, -0.0}}, 0.0},
        {"a negative zero, then a zero", {{2, -0.0}, {5, 0.0}}, 0.0},
        {"a negative value in the last few", {{C.num_cols() - 1, -3.5}}, -3.5},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        double dLargest = 0.0;
        for (VTNT::Subscript i = 0; i < C.num_rows(); ++i)
            for (VTNT::Subscript j = 0; j < C.num_cols(); ++j) {
                C[i][j] = 1.0 + std::fabs(C[i][j]);  // every value positive, none NaN
                dLargest = std::max(dLargest, C[i][j]);
            }
        for (const auto& oValue : c.first)
            C[0][oValue.first] = oValue.second;
        ASSERT_TRUE(pEngine->updateUIWithUnmixingResults(false));
        // The bar shows the part of that range the console's data range slider picks.
        double dLo = 0.0, dHi = 1.0;
        pEngine->getConsoleWnd()->getDataRange(dLo, dHi);
        const double R = dLargest - c.dMin;
        const CILPalette* pBar = pEngine->getConsoleWnd()->getColorbar()->pPalette;
        // (The bar keeps its ends in single precision.)
        EXPECT_NEAR(pBar->getDisplayMin(), dLo * R + c.dMin, 1e-6 * R);
        EXPECT_NEAR(pBar->getDisplayMax(), dHi * R + c.dMin, 1e-6 * R);
    }
}

namespace {

/// What one showing of the pictures made anew holds: the view drawn, and per component its
/// picture's pixels and statistics and its composite layer's pixels and statistics.
struct ShownPixels {
    QImage oView;
    std::vector<std::vector<double>> vComponents, vLayers;
    std::vector<std::vector<double>> vStats;  ///< min, max, mean, non-zero min and max of each image in turn
};

std::vector<double> pixelsOf(const CILImage& oImage)
{
    const auto* p = static_cast<const double*>(oImage.get_data());
    return std::vector<double>(p, p + static_cast<std::size_t>(oImage.getWidth()) * static_cast<std::size_t>(oImage.getHeight()));
}

std::vector<double> statsOf(const CILImage& oImage)
{
    return {oImage.Min(), oImage.Max(), oImage.Mean(), oImage.nonZeroMin(), oImage.nonZeroMax()};
}

/// The pictures made anew on at most \a nThreads threads (0: all), read back.
ShownPixels showOn(OpenedSpectral& oData, int nThreads)
{
    ILRuntime::setThreadLimit(nThreads);
    ShownPixels o;
    o.oView = drawnFromFreshPictures(oData);
    ILRuntime::setThreadLimit(0);
    const QList<CILImage*> lstShown = shownImages(viewOf(oData));
    const int N = lstShown.size() - 1;
    for (int i = 0; i < N; ++i) {
        const CILImage* pComponent = static_cast<CHXSOverlayImage*>(lstShown.at(i))->getForegroundImage();
        o.vComponents.push_back(pixelsOf(*pComponent));
        o.vStats.push_back(statsOf(*pComponent));
    }
    // The composite's chain of layer blends, the last component's layer first.
    CILImage* pLink = static_cast<CHXSOverlayImage*>(lstShown.last())->getBackgroundImage();
    while (pLink && pLink->isOverlay()) {
        const CILImage* pLayer = static_cast<CHXSOverlayImage*>(pLink)->getForegroundImage();
        o.vLayers.insert(o.vLayers.begin(), pixelsOf(*pLayer));
        o.vStats.push_back(statsOf(*pLayer));
        pLink = static_cast<CHXSOverlayImage*>(pLink)->getBackgroundImage();
    }
    return o;
}

} // namespace

// The component pictures are made one component per worker band: each holds the concentrations as
// doubles (zeros outside a mask) with the statistics a single thread gives those pixels, and each
// composite layer the component clipped to its own range; one thread and all give the same pixels,
// statistics and drawn view, with and without a mask.
TEST(UnmixingResultDisplay, ComponentPicturesAndLayers_HoldTheConcentrations_OnAnyNumberOfThreads)
{
    OpenedSpectral oData{hxacqgen::SpectralSpec()};
    ASSERT_TRUE(oData.ok());
    unmixAndShow(oData);
    ASSERT_FALSE(HasFatalFailure());
    CHXSSpumVyre* pEngine = oData.engine();
    ASSERT_EQ(pEngine->m_lstImageControls.size(), 3);
    pEngine->m_lstImageControls[1].MinRatio = 0.2;
    pEngine->m_lstImageControls[2].MaxRatio = 0.6;
    const long nPixels = static_cast<long>(pEngine->m_nImageWidth) * pEngine->m_nImageHeight;
    for (const bool bMask : {false, true}) {
        SCOPED_TRACE(bMask ? "masked" : "whole image");
        if (bMask) {
            // A result over two pixels in three, with the concentrations of the whole image's.
            const VTNT::Matrix<double> oWhole = pEngine->m_sResults.oConcentrations.copy();
            std::vector<int> vMask;
            for (int p = 0; p < nPixels; ++p)
                if (p % 3 != 1)
                    vMask.push_back(p);
            VTNT::Matrix<double> oMasked(oWhole.num_rows(), static_cast<int>(vMask.size()));
            for (int i = 0; i < oWhole.num_rows(); ++i)
                for (std::size_t k = 0; k < vMask.size(); ++k)
                    oMasked[i][k] = oWhole[i][vMask[k]];
            pEngine->m_sResults.oConcentrations = oMasked;
            pEngine->m_vMaskPixels = vMask;
            pEngine->m_bUseMask = 1;
        }
        const ShownPixels oOne = showOn(oData, 1);
        const ShownPixels oAll = showOn(oData, 0);
        ASSERT_FALSE(HasFailure());
        const VTNT::Matrix<double>& C = pEngine->m_sResults.oConcentrations;
        ASSERT_EQ(oAll.vComponents.size(), 3u);
        ASSERT_EQ(oAll.vLayers.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The concentrations bit for bit, zeros where the mask leaves a pixel out.
            std::vector<double> vWant(static_cast<std::size_t>(nPixels), 0.0);
            for (long k = 0; k < C.num_cols(); ++k)
                vWant[static_cast<std::size_t>(bMask ? pEngine->m_vMaskPixels[static_cast<std::size_t>(k)] : k)] = C[i][k];
            const std::vector<double>& vGot = oAll.vComponents[static_cast<std::size_t>(i)];
            ASSERT_EQ(vGot.size(), vWant.size());
            EXPECT_EQ(0, std::memcmp(vGot.data(), vWant.data(), vGot.size() * sizeof(double)));
            // The statistics of the same pixels in an image made on this thread.
            CILImage oAlone;
            oAlone.InitWithType(HXS_DT_DOUBLE, pEngine->m_nImageWidth, pEngine->m_nImageHeight);
            std::copy(vWant.begin(), vWant.end(), static_cast<double*>(oAlone.get_data()));
            oAlone.RefreshImageStats();
            EXPECT_EQ(oAll.vStats[static_cast<std::size_t>(i)], statsOf(oAlone));
            // The layer: the component clipped to its own range, starting from 0.
            const double dMin = oAlone.Min(), r = oAlone.Max() - dMin;
            const double lo = pEngine->m_lstImageControls.at(i).MinRatio * r + dMin;
            const double hi = pEngine->m_lstImageControls.at(i).MaxRatio * r + dMin;
            const std::vector<double>& vLayer = oAll.vLayers[static_cast<std::size_t>(i)];
            ASSERT_EQ(vLayer.size(), vWant.size());
            long nWrong = 0;
            for (std::size_t p = 0; p < vLayer.size(); ++p)
                nWrong += vLayer[p] != std::min(std::max(vWant[p], lo), hi) - lo;
            EXPECT_EQ(nWrong, 0);
        }
        EXPECT_EQ(oOne.vComponents, oAll.vComponents);
        EXPECT_EQ(oOne.vLayers, oAll.vLayers);
        EXPECT_EQ(oOne.vStats, oAll.vStats);
        EXPECT_EQ(oOne.oView, oAll.oView);
    }
}
