// Drawing with OpenGL under the X server: the image's display and the palette's colour strip.

#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <array>
#include <memory>

namespace {

/// A current GL context rendering into a w x h framebuffer with a pixel projection.
class GlScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        fbo = std::make_unique<QOpenGLFramebufferObject>(W, H);
        ASSERT_TRUE(fbo->bind());
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.2f, 0.2f, 0.2f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        fbo.reset();
        context.doneCurrent();
    }
    /// RGB of the framebuffer pixel at (x, y), y from the bottom.
    std::array<int, 3> pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    static constexpr int W = 16, H = 16;
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

} // namespace

TEST_F(GlScene, Display_FourByFourImageUprightInItsColours)
{
    // Rows from the top: black, red-ish low, ..., the brightest at the bottom row.
    CILImage img;
    ASSERT_TRUE(img.InitWithType(HXS_DT_UINT8, 4, 4));
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            img.setValue(y, x, static_cast<unsigned char>(y * 85));
    img.setColorTable(HXS_CT_RED, 0, 255);
    glRasterPos2i(0, 0);
    img.display(1);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Window y = 0 is the bottom: image row 3 (red 255); window y = 3 is image row 0 (black).
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(3, 1), (std::array<int, 3>{170, 0, 0}));
    EXPECT_EQ(pixel(2, 2), (std::array<int, 3>{85, 0, 0}));
    EXPECT_EQ(pixel(1, 3), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{51, 51, 51})); // outside: untouched
}

TEST_F(GlScene, Display_OddWidthRgbRowsDoNotShear)
{
    CILImage img;
    ASSERT_TRUE(img.InitWithType(HXS_DT_FLOAT, 3, 2));
    img.setValue(0, 2, 1.f); // top-right pixel white
    img.setColorTable(HXS_CT_GRAYS, 0, 1);
    GLint before = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &before);
    glRasterPos2i(0, 0);
    img.display(1);
    EXPECT_EQ(pixel(2, 1), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(2, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(0, 1), (std::array<int, 3>{0, 0, 0}));
    GLint after = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &after);
    EXPECT_EQ(after, before); // the unpack alignment is restored
}

TEST_F(GlScene, PaletteDisplay_StripRunsFromMinimumToMaximum)
{
    CILPalette palette;
    palette.SetColorTable(HXS_CT_GRAYS, 0, 1);
    palette.display(0, 0, 4, 16, true);
    const auto bottom = pixel(1, 0), top = pixel(1, 15);
    EXPECT_LT(bottom[0], 20);
    EXPECT_GT(top[0], 235);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 3>{51, 51, 51})); // right of the strip: untouched
    palette.setReversed(1);
    palette.display(8, 0, 8, 4, false);
    EXPECT_GT(pixel(8, 1)[0], 235); // reversed: bright at the left
    EXPECT_LT(pixel(15, 1)[0], 20);
}
