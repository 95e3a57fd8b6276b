// Thumbnails on screen: each picture in its palette's colours in its cell, frames of the current
// and the selected thumbnail, tiny windows, and an odd-width overlay drawn without shearing.

#include "GlTestSupport.h"

#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hximage/CILPalette.h"

using hxgltest::colourDistance;
using hxgltest::describe;
using hxgltest::toColor;

namespace {
// Returns a new 16 x 16 picture holding one value throughout. The colour range is fixed at 0 to
// 100, so the value alone picks the colour: 40 lies at 40 % of the rainbow in whichever cell it is
// drawn. The caller receives a raw pointer and has to hand it on.
CILImage* constantImage(float v)
{
    auto* p = new CILImage(hxviewtest::floatImage(16, 16, [v](int, int) { return v; }));
    p->setColorTable(HXS_CT_RAINBOW, 0.0, 100.0);
    return p;
}

// The frame pixel (y from the top) at the centre of thumbnail cell (row, column).
QColor cellCentre(const CHXSMultiImageView& view, const QImage& frame, int r, int c)
{
    // The extent is used as an origin (x1, y1) with a width and height (x2, y2), not as two
    // corners. Cells lie 102 units apart, so column 1 has its centre at 102 + 51 = 153; with an
    // extent 204 wide starting at 0 and a 240 pixel window that becomes pixel 153 x 240 / 204 =
    // 180.
    const tag_hxscord e = view.getObjectExtent();
    const double ox = 102.0 * c + 51, oy = 102.0 * r + 51;
    const int x = int((ox - e.x1) * view.getWindowWidth() / e.x2);
    const int y = int((oy - e.y1) * view.getWindowHeight() / e.y2);
    return frame.pixelColor(x, y);
}
} // namespace

TEST(MultiImageViewPaint, Default_FourThumbnails_PaletteColoursInCells)
{
    // Declared before the view, so it is destroyed after it.
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    CHXSMultiImageView view;
    view.resize(240, 240);
    const float values[4] = {10, 40, 70, 100};
    // The order of adding fixes the thumbnail index, by which the loop below finds the value
    // again.
    for (float v : values)
        view.addImage(constantImage(v), true, QString::number(v), 1);
    const QImage frame = view.grabFramebuffer();
    keeper.keep(QStringLiteral("thumbnails"), frame);
    for (int k = 0; k < 4; ++k) {
        // The expected colour comes from the thumbnail's own palette, not from a constant. A
        // distance of 0 can be asked for because each picture is flat, so scaling has no second
        // colour to mix in. Index 2 is looked up at row 1, column 0.
        const QColor expected = toColor(view.getThumbnailImage(k)->pImage->getPalette()->colorForValue(values[k]));
        const QColor got = cellCentre(view, frame, k / 2, k % 2);
        EXPECT_EQ(colourDistance(got, expected), 0) << k << ": " << describe(got) << " expected " << describe(expected);
    }
}

TEST(MultiImageViewPaint, TinyWindow_OnlyBackground)
{
    hxviewtest::ViewPreferences prefs;
    CHXSMultiImageView view;
    // Samples at columns 0, 5 and 10 and at each seventh row cover this narrow window; a thumbnail
    // drawn in spite of the size would replace the background there.
    view.resize(15, 40);
    view.addImage(constantImage(50), true, QStringLiteral("a"), 1);
    const QImage frame = view.grabFramebuffer();
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 5)
            EXPECT_EQ(frame.pixelColor(x, y), hxviewtest::ViewPreferences::background()) << x << "," << y;
}

namespace {
// Draws an overlay at the raster origin, one window pixel per image pixel, and records the unpack
// alignment afterwards.
class OverlayWidget : public QOpenGLWidget {
public:
    // Not owned. It must be set before the first paint, which uses it unchecked.
    CHXSOverlayImage* pOverlay = nullptr;
    // GL reports 1, 2, 4 or 8 here, so a remaining 0 means that nothing was painted.
    GLint nAlignmentAfter = 0;

protected:
    // With alignment 4, GL steps 12 bytes between rows of three RGB pixels although they fill only
    // 9. Tightly packed rows need another alignment while drawing, and this value has to be back
    // afterwards.
    void initializeGL() override { glPixelStorei(GL_UNPACK_ALIGNMENT, 4); }
    void paintGL() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, width(), height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width(), 0, height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The raster position is transformed by the current matrices, so it has to follow their
        // setup.
        glRasterPos2f(0, 0);
        glPixelZoom(1, 1);
        pOverlay->display(1);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignmentAfter);
    }
};
} // namespace

TEST(OverlayImagePaint, Display_ThreeByThree_UnshearedAlignmentKept)
{
    // The values run from 0 to 80 in steps of 10, so no two pixels share a value and a shifted or
    // flipped row shows up.
    CILImage photo = hxviewtest::floatImage(3, 3, [](int x, int y) { return 10 * (3 * y + x); });
    photo.setColorTable(HXS_CT_GRAYS, 0.0, 80.0);
    photo.setGLFormat(HX_GL_RGB);
    // Only the middle column reaches into the range of 50 to 100; the outer columns should let the
    // photograph through.
    CILImage lumin = hxviewtest::floatImage(3, 3, [](int x, int) { return x == 1 ? 100.0 : 0.0; });
    lumin.setColorTable(HXS_CT_RAINBOW, 50.0, 100.0);
    lumin.setGLFormat(HX_GL_RGBA);
    CILPalette palette = *lumin.getPalette();
    palette.setAlphaMode(1, 1.0);
    lumin.setPalette(palette);
    CHXSOverlayImage overlay;
    overlay.setBackground(&photo, HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_TRUE(overlay.setForeground(&lumin, HXS_IMAGE_LUMINESCENT));
    ASSERT_TRUE(overlay.blend(1.0f, 1));
    OverlayWidget widget;
    widget.pOverlay = &overlay;
    widget.resize(8, 8);
    const QImage frame = widget.grabFramebuffer();
    EXPECT_EQ(widget.nAlignmentAfter, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Frame row 7 - y is window row y; image row 2 - y (rows are drawn bottom-up).
            const QColor got = frame.pixelColor(x, 7 - y);
            const int iy = 2 - y;
            // For x = 0, y = 0 the frame pixel is (0, 7) and the image row is 2, so the
            // photograph's value is 10 x 6 = 60.
            const QColor expected = x == 1 ? toColor(lumin.getPalette()->colorForValue(100.0))
                                           : toColor(photo.getPalette()->colorForValue(10 * (3 * iy + x)));
            EXPECT_EQ(colourDistance(got, expected), 0) << x << "," << y << ": " << describe(got) << " vs " << describe(expected);
        }
}
