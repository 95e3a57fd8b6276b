// The colour bar view drawn under the X server: frame, colours in order, the recorded GL state,
// and nothing before the first resize.

#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

#include <cmath>

namespace {

// Makes paintGL callable from a test, so that a paint can run on a view that was never shown or
// resized.
class PaintProbe : public CHXSPalettePixmapView {
public:
    using CHXSPalettePixmapView::paintGL;
};

bool near(QRgb a, const IL_PALRGB& b, int tolerance)
{
    return std::abs(qRed(a) - b.red) <= tolerance && std::abs(qGreen(a) - b.green) <= tolerance
           && std::abs(qBlue(a) - b.blue) <= tolerance;
}

TEST(PalettePixmapView, Paint_120x20_FrameAndColoursLeftToRight)
{
    CHXSPalettePixmapView view;
    view.setPaletteCT(HXS_CT_RAINBOW, 0.f, 100.f);
    view.resize(120, 20);
    view.show();
    QApplication::processEvents();
    const QImage image = view.grabFramebuffer();
    ASSERT_EQ(image.size(), QSize(120, 20));
    // The middle of each edge must be black, which shows the frame on all four sides. The mask
    // drops the alpha byte.
    for (const QPoint& p : {QPoint(0, 10), QPoint(119, 10), QPoint(60, 0), QPoint(60, 19)})
        EXPECT_EQ(image.pixel(p) & 0xFFFFFF, 0u) << p.x() << "," << p.y();
    const CILPalette palette = view.getPalette();
    for (int x : {5, 30, 60, 90, 114}) {
        // The bar has 256 colour steps over 120 columns, and the centre of the column picks the
        // step. Column 30 gives 30.5 / 120 * 256 = 65.07, so step 65, whose middle stands for the
        // value 100 * 65.5 / 256 = 25.6.
        const int step = int(std::floor((x + 0.5) / 120.0 * 256.0));
        const IL_PALRGB expected = palette.colorForValue(100.0 * (step + 0.5) / 256.0);
        EXPECT_TRUE(near(image.pixel(x, 10), expected, 3)) << x;
    }
    // The viewport and projection it set are recorded for text drawing.
    const int* v = Singleton::getInstance()->getGlViewPortData();
    EXPECT_EQ(v[2], 120);
    EXPECT_EQ(v[3], 20);
    EXPECT_EQ(Singleton::getInstance()->getGLOrthoData()[1], 120.0);
}

TEST(PalettePixmapView, Reversed_FirstColourOnTheRight)
{
    CHXSPalettePixmapView view;
    view.setPaletteCT(HXS_CT_GRAYS, 0.f, 1.f);
    view.setPaletteCTReverse(true);
    view.resize(120, 20);
    view.show();
    QApplication::processEvents();
    const QImage image = view.grabFramebuffer();
    // Reversed, the grey scale runs from light on the left to dark on the right.
    EXPECT_GT(qGray(image.pixel(5, 10)), 200);
    EXPECT_LT(qGray(image.pixel(114, 10)), 50);
    // Values are passed on as given, whatever their order.
    view.setPaletteCT(HXS_CT_GRAYS, 100.f, 50.f);
    EXPECT_EQ(view.getPalette().getDisplayMin(), 100.0);
    EXPECT_EQ(view.getPalette().getDisplayMax(), 50.0);
}

TEST(PalettePixmapView, PaintBeforeFirstResize_DrawsNothing)
{
    // No widget supplies a GL context here, since paintGL is called directly, so the test makes
    // its own and draws into a framebuffer object.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject fbo(8, 8);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 8, 8);
    // Red serves as the marker: if the pixel read back is still red, the paint has neither cleared
    // nor covered it.
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    PaintProbe probe;
    probe.paintGL();
    const QImage image = fbo.toImage();
    EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
    context.doneCurrent();
}

} // namespace
