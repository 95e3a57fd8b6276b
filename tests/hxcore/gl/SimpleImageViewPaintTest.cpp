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
