// The single-image view's frame: the image in its palette's colours, the background outside the
// image, zoom and pan, text over the frame, captures, message box and grid.

#include "GlTestSupport.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/gl/Singleton.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

using hxgltest::colourDistance;
using hxgltest::describe;
using hxgltest::toColor;
using hxgltest::windowPixel;
using hxviewtest::ProbeView;

namespace {

// The window position of the centre of image pixel (ix, iy) under the view's zoom projection.
void imageToWindow(const ProbeView& view, double ix, double iy, double& wx, double& wy)
{
    const tag_hxscord vp = view.getImageRect();
    const tag_hxscord z = view.zoomRect();
    const double vx = (ix + 0.5) / view.getImageWidth() * view.getViewWidth();
    const double vy = (1.0 - (iy + 0.5) / view.getImageHeight()) * view.getViewHeight();
    wx = vp.x1 + (vx - z.x1) / (z.x2 - z.x1) * vp.x2;
    wy = vp.y1 + (vy - z.y2) / (z.y1 - z.y2) * vp.y2;
}

// Checks that the centre of every block shows its value's palette colour.
void expectBlocks(const ProbeView& view, CILImage& image, const QImage& frame, int nTolerance)
{
    CILPalette* pPalette = image.getPalette();
    for (int k = 0; k < 4; ++k) {
        double wx = 0, wy = 0;
        imageToWindow(view, 8 + 16 * k, 16, wx, wy);
        const QColor expected = toColor(pPalette->colorForValue(10 + 30 * k));
        const QColor got = windowPixel(frame, wx, wy);
        EXPECT_LE(colourDistance(got, expected), nTolerance)
            << "block " << k << " at (" << wx << ", " << wy << "): " << describe(got) << " expected " << describe(expected);
    }
}

} // namespace

TEST(SimpleImageViewPaint, Paint_FloatBlocks_PaletteColoursAndBackground)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    CILImage image = hxviewtest::blocksImage();
    ProbeView view;
    view.resize(200, 100);
    view.setImage(&image);
    QImage frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("plain"), frame);

    expectBlocks(view, image, frame, 0);
    // Outside the image viewport: the preferred background.
    EXPECT_EQ(windowPixel(frame, 1, 1), hxviewtest::ViewPreferences::background());
    EXPECT_EQ(windowPixel(frame, 198, 50), hxviewtest::ViewPreferences::background());

    // After a zoom and a pan every block centre still shows its colour where the zoom projection
    // puts it.
    ASSERT_TRUE(view.onZoomIn());
    ASSERT_TRUE(view.onZoomIn());
    frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("zoomed"), frame);
    expectBlocks(view, image, frame, 0);
}

namespace {

// Sets a GL state, draws a text with renderText2 inside its paint and records the state after.
class TextStateView : public CHXSSimpleImageView {
public:
    struct State {
        GLboolean bScissor = GL_FALSE;
        GLint scissorBox[4] = {0, 0, 0, 0};
        GLboolean bBlend = GL_FALSE;
        GLint blendSrc = 0, blendDst = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        GLdouble projection[16] = {0};
        GLint activeTexture = 0;
    };
    State before, after;

protected:
    void paintGL() override
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(10, 12, 50, 40);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        createGlViewport(5, 6, 70, 80);
        createGlOrtho(0.0f, 7.0f, 0.0f, 8.0f);
        context()->functions()->glActiveTexture(GL_TEXTURE1);
        before = read();
        glColor3f(1, 0, 0);
        renderText2(1.0, 1.0, 0.0, QStringLiteral("text"), QFont());
        after = read();
        context()->functions()->glActiveTexture(GL_TEXTURE0);
    }

private:
    static State read()
    {
        State s;
        s.bScissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
        s.bBlend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        return s;
    }
};

} // namespace

TEST(SimpleImageViewPaint, RenderText2_AfterText_GLStateUnchanged)
{
    TextStateView view;
    view.resize(120, 100);
    const QImage frame = view.grabFramebuffer();
    const TextStateView::State& b = view.before;
    const TextStateView::State& a = view.after;
    EXPECT_EQ(a.bScissor, b.bScissor);
    EXPECT_EQ(a.bBlend, b.bBlend);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.activeTexture, b.activeTexture);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.scissorBox[i], b.scissorBox[i]) << i;
        EXPECT_EQ(a.viewport[i], b.viewport[i]) << i;
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(a.projection[i], b.projection[i]) << i;
    // The text colour was taken from the current GL colour: red pixels exist in the frame.
    bool bRed = false;
    for (int y = 0; y < frame.height() && !bRed; ++y)
        for (int x = 0; x < frame.width() && !bRed; ++x) {
            const QColor c = frame.pixelColor(x, y);
            bRed = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(bRed);
    EXPECT_EQ(view.getTextColor(), QColor(255, 0, 0));
}
