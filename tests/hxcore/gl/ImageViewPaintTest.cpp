// The dataset view's picture: an acquisition's overlay in its palette's colours, through the
// colour-map program and through the image library's own drawing, with its textures kept and
// rebuilt as the image and its colour table change, the error and fall-back at each paint on a
// driver without the multitexture entry points, and shaders and programs that do not compile or
// link refused with their message.

#include "GlTestSupport.h"
#include "GlewEntryPoints.h"

#include "hxcore/views/HXSImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILPalette.h"
#include "hxtest/PostedLogEntries.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

using hxgltest::colourDistance;
using hxgltest::describe;
using hxgltest::toColor;
using hxgltest::windowPixel;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

// Four blocks of 16 columns with the values 100, 1000, 2000 and 3000 over a flat photograph.
int blockValue(int x, int)
{
    static const int values[4] = {100, 1000, 2000, 3000};
    return values[std::min(3, x / 16)];
}

struct OverlayScene {
    OverlayScene()
        : acquisition(64, 64, blockValue, [](int, int) { return 1500; })
    {
        dataset = acquisition.dataset();
        dataset->setActiveImage(HXS_IMAGE_OVERLAY);
        details = dataset->getImage(HXS_IMAGE_OVERLAY);
        overlay = details ? dynamic_cast<CHXSOverlayImage*>(details->getImage()) : nullptr;
        if (overlay) {
            foreground = overlay->getForegroundImage();
            background = overlay->getBackgroundImage();
        }
        dataset->onChangeImgMinMax(500.0, 3000.0);
        view = std::make_unique<ProbeImageView>(dataset);
        view->resize(220, 220);
        view->setImageDetails(details);
    }
    bool ready() const { return acquisition.status() == HXS_NO_PROBLEM && overlay && foreground && background; }
    /// The view's first paint, which sets GLEW up, of the plain luminescent image, which never goes
    /// through the colour-map program; whether the view was shown.
    bool showPlainLuminescent()
    {
        view->setImageDetails(dataset->getImage(HXS_IMAGE_LUMINESCENT));
        if (!hxgltest::showAndWait(*view))
            return false;
        grab();
        return true;
    }
    // The window position of the centre of image pixel (ix, iy).
    void toWindow(double ix, double iy, double& wx, double& wy) const
    {
        const tag_hxscord vp = view->getImageRect();
        const tag_hxscord z = view->zoomRect();
        const double vx = (ix + 0.5) / 64 * view->getViewWidth();
        const double vy = (1.0 - (iy + 0.5) / 64) * view->getViewHeight();
        wx = vp.x1 + (vx - z.x1) / (z.x2 - z.x1) * vp.x2;
        wy = vp.y1 + (vy - z.y2) / (z.y1 - z.y2) * vp.y2;
    }
    // The expected colour of a block: the palette's colour above the display minimum, else the
    // photograph's display colour.
    QColor expected(int nBlock) const
    {
        CILPalette* p = foreground->getPalette();
        const double v = foreground->Min() >= 0 ? blockValue(16 * nBlock, 0) : 0;
        if (v <= p->GetImageMin())
            return photoColour();
        return toColor(p->colorForValue(v));
    }
    QColor photoColour() const
    {
        std::vector<unsigned char> rgb(size_t(background->getWidth() * background->getHeight() * 3));
        background->getPixelsForShader(rgb.data(), false);
        return QColor(rgb[0], rgb[1], rgb[2]);
    }
    void expectBlocks(const QImage& frame, int nTolerance) const
    {
        for (int k = 0; k < 4; ++k) {
            double wx = 0, wy = 0;
            toWindow(8 + 16 * k, 32, wx, wy);
            const QColor got = windowPixel(frame, wx, wy);
            EXPECT_LE(colourDistance(got, expected(k)), nTolerance)
                << "block " << k << ": " << describe(got) << " expected " << describe(expected(k));
        }
    }
    QImage grab()
    {
        view->update();
        return view->grabFramebuffer();
    }
    bool isTexture(unsigned int nName)
    {
        view->makeCurrent();
        return view->context()->functions()->glIsTexture(nName) == GL_TRUE;
    }

    Acquisition acquisition;
    CHXSDataset* dataset = nullptr;
    CHXSImageDetails* details = nullptr;
    CHXSOverlayImage* overlay = nullptr;
    CILImage* foreground = nullptr;
    CILImage* background = nullptr;
    std::unique_ptr<ProbeImageView> view;
};

// One palette step of a 256-entry table over the display range, plus a little, in colour units.
constexpr int kShaderTolerance = 10;

} // namespace

TEST(ImageViewPaint, Overlay_Shader_BlocksInPaletteColoursPhotographBelowMinimum)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(hxgltest::showAndWait(*s.view));
    const QImage frame = s.grab();
    keeper.keep(QStringLiteral("shader"), frame);
    ASSERT_TRUE(s.view->lastPaintUsedShader());
    s.expectBlocks(frame, kShaderTolerance);
    EXPECT_EQ(colourDistance(s.expected(0), s.photoColour()), 0) << "block 0 lies below the colour-scale minimum";
}

// A driver without the multitexture entry points: each paint of the overlay tries the colour-map
// program again, writes the error entry again and draws the overlay's own pixels.
TEST(ImageViewPaint, Overlay_NoMultitexture_ErrorAtEachPaintAndOverlayOwnPixels)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showPlainLuminescent());
    hxtest::PostedLogEntries log;
    const QString strError = QStringLiteral("One or more GL_ARB_multitexture functions were not found.");
    {
        hxgltest::MissingMultitexture missing;
        s.view->setImageDetails(s.details);
        for (int nPaint = 1; nPaint <= 2; ++nPaint) {
            const QImage frame = s.grab();
            keeper.keep(QStringLiteral("no-multitexture-%1").arg(nPaint), frame);
            EXPECT_FALSE(s.view->lastPaintUsedShader()) << "paint " << nPaint;
            EXPECT_EQ(log.count(strError, 3), nPaint);
            s.expectBlocks(frame, kShaderTolerance);
        }
    }
    // With the entry points there again, the next paint uses the program.
    s.grab();
    EXPECT_TRUE(s.view->lastPaintUsedShader());
    EXPECT_EQ(log.count(strError, 3), 2);
}

namespace {

/// How many error entries of \a log begin with \a strLabel followed by " - ".
int errorsLabelled(hxtest::PostedLogEntries& log, const QString& strLabel)
{
    int n = 0;
    for (const auto& entry : log.entries())
        n += entry.first == 3 && entry.second.startsWith(strLabel + QStringLiteral(" - "));
    return n;
}

// A vertex shader that compiles on its own but calls a function that no shader of the program
// defines, so that the program cannot link.
const char* const kUnlinkableVertexShader = "vec4 placedVertex(vec4 v);\n"
                                            "void main()\n"
                                            "{\n"
                                            "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                            "    gl_TexCoord[1] = gl_MultiTexCoord1;\n"
                                            "    gl_Position = placedVertex(gl_Vertex);\n"
                                            "}\n";

} // namespace

// A colour-map program that does not link is never used: the linker's message is logged once as
// an error, and every paint draws the overlay's own pixels in the palette's colours.
TEST(ImageViewPaint, Overlay_ProgramThatDoesNotLink_ErrorOnceAndOverlayOwnPixels)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showPlainLuminescent());
    s.view->makeCurrent();
    ASSERT_TRUE(s.view->shaderProgram()->updateShader_Source(VERTEX_SHADER, QStringLiteral("colormap_vp"),
                                                             kUnlinkableVertexShader))
        << "the vertex shader alone must compile";
    s.view->doneCurrent();
    hxtest::PostedLogEntries log;
    s.view->setImageDetails(s.details);
    for (int nPaint = 1; nPaint <= 2; ++nPaint) {
        const QImage frame = s.grab();
        keeper.keep(QStringLiteral("unlinked-%1").arg(nPaint), frame);
        EXPECT_FALSE(s.view->lastPaintUsedShader()) << "paint " << nPaint;
        s.expectBlocks(frame, kShaderTolerance);
    }
    EXPECT_EQ(errorsLabelled(log, QStringLiteral("LinkProgram")), 1);
}

// A shader that does not compile is refused: the program gains neither the shader nor a program
// object and is never used, and the compiler's message is logged as an error; the same name with
// a source that compiles is taken and the program is used.
TEST(ImageViewPaint, ShaderThatDoesNotCompile_RefusedWithTheCompilerMessage)
{
    hxviewtest::ViewPreferences prefs;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.showPlainLuminescent());
    s.view->makeCurrent();
    hxtest::PostedLogEntries log;
    {
        CGLProgram program;
        EXPECT_FALSE(program.addShader_Source(FRAGMENT_SHADER, QStringLiteral("tint_fp"),
                                              "void main( { gl_FragColor = vec4(1.0); }"));
        EXPECT_FALSE(program.hasShaders());
        EXPECT_EQ(program.getProgram(), 0u);
        EXPECT_FALSE(program.activate());
        EXPECT_EQ(errorsLabelled(log, QStringLiteral("FRAGMENT:CompilerShader")), 1);

        EXPECT_TRUE(program.updateShader_Source(FRAGMENT_SHADER, QStringLiteral("tint_fp"),
                                                "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }"));
        EXPECT_TRUE(program.hasShader(QStringLiteral("tint_fp")));
        EXPECT_TRUE(program.activate());
        program.deactivate();
    }
    s.view->doneCurrent();
    EXPECT_EQ(errorsLabelled(log, QStringLiteral("FRAGMENT:CompilerShader")), 1);
    EXPECT_EQ(errorsLabelled(log, QStringLiteral("LinkProgram")), 0);
}

TEST(ImageViewPaint, Overlay_ColourScaleChange_PixelsChangeTexturesKept)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(hxgltest::showAndWait(*s.view));
    const QImage before = s.grab();
    ASSERT_TRUE(s.view->lastPaintUsedShader());
    const QMap<tag_eimagetype, unsigned int> textures = s.view->getTextures();
    s.dataset->onChangeImgMinMax(1500.0, 2500.0);
    const QImage after = s.grab();
    keeper.keep(QStringLiteral("before"), before);
    keeper.keep(QStringLiteral("after"), after);
    EXPECT_EQ(s.view->getTextures(), textures);
    EXPECT_NE(before, after);
    s.expectBlocks(after, kShaderTolerance);
}

TEST(ImageViewPaint, Overlay_ThreeTableChanges_OneTableTexture)
{
    hxviewtest::ViewPreferences prefs;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(hxgltest::showAndWait(*s.view));
    s.grab();
    ASSERT_TRUE(s.view->lastPaintUsedShader());
    QList<unsigned int> names = {s.view->getColorTableTexture()};
    const HXS_COLORTABLE_TYPES kinds[3] = {HXS_CT_YELLOWHOT, HXS_CT_BLUEHOT, HXS_CT_JET};
    for (HXS_COLORTABLE_TYPES kind : kinds) {
        CILPalette p = *s.foreground->getPalette();
        p.setColorTableType(kind, 0.0f, 1.0f);
        s.foreground->setPalette(p);
        s.view->updateColorTable();
        const QImage frame = s.grab();
        names << s.view->getColorTableTexture();
        s.expectBlocks(frame, kShaderTolerance);
    }
    for (int i = 0; i < names.count() - 1; ++i)
        EXPECT_FALSE(s.isTexture(names[i])) << "old table " << i;
    EXPECT_TRUE(s.isTexture(names.last()));
}

TEST(ImageViewPaint, Overlay_ChangedLuminescentImage_NewPixelsShown)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(hxgltest::showAndWait(*s.view));
    s.grab();
    const QMap<tag_eimagetype, unsigned int> textures = s.view->getTextures();
    // The working image's values change (as a correction does); the window then refreshes the
    // tags' values, which marks the textures stale.
    // The blocks in reverse order: 3000, 2000, 1000, 100.
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            s.foreground->setValue<int>(y, x, blockValue(63 - int(x), 0));
    s.foreground->RefreshImageStats();
    s.foreground->setGLBufferDirty();
    s.view->updateTagValues();
    QImage frame = s.grab();
    keeper.keep(QStringLiteral("changed"), frame);
    EXPECT_TRUE(s.view->lastPaintUsedShader());
    EXPECT_EQ(s.view->getTextures(), textures) << "images of the same size are uploaded into the same textures";
    for (int k = 0; k < 4; ++k) {
        double wx = 0, wy = 0;
        s.toWindow(8 + 16 * k, 32, wx, wy);
        EXPECT_LE(colourDistance(windowPixel(frame, wx, wy), s.expected(3 - k)), kShaderTolerance) << k;
    }
    // A flat image encodes no range: the view draws it through the image library instead.
    s.foreground->setConstData(3000.0);
    s.view->updateTagValues();
    frame = s.grab();
    keeper.keep(QStringLiteral("flat"), frame);
    EXPECT_FALSE(s.view->lastPaintUsedShader());
    double wx = 0, wy = 0;
    s.toWindow(8, 32, wx, wy);
    const QColor expected = toColor(s.foreground->getPalette()->colorForValue(3000.0));
    EXPECT_EQ(colourDistance(windowPixel(frame, wx, wy), expected), 0)
        << describe(windowPixel(frame, wx, wy)) << " expected " << describe(expected);
}

TEST(ImageViewPaint, Overlay_LogPalette_FallBackInPaletteColours)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    s.dataset->onChangeCTLog(true);
    ASSERT_TRUE(hxgltest::showAndWait(*s.view));
    const QImage frame = s.grab();
    keeper.keep(QStringLiteral("log"), frame);
    EXPECT_FALSE(s.view->lastPaintUsedShader());
    s.expectBlocks(frame, 0);
}

TEST(ImageViewPaint, Hidden_NothingDrawn)
{
    hxviewtest::ViewPreferences prefs;
    OverlayScene s;
    ASSERT_TRUE(s.ready());
    const QImage frame = s.view->grabFramebuffer();
    for (const QPoint& p : {QPoint(110, 110), QPoint(2, 2), QPoint(200, 50)})
        EXPECT_EQ(frame.pixelColor(p).rgb() & 0xFFFFFF, 0xFFFFFFu) << p.x() << "," << p.y(); // the cleared frame
}
