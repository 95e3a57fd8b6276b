#include "ImageTestUtil.h"

#include <cstring>

using namespace hximagetest;

namespace {

/// A composite in the way overlay images build theirs: a size without pixels and a display buffer.
class Composite : public CILImage {
public:
    void sizeAs(const CILImage& other) { setCompositeSize(other.getWidth(), other.getHeight()); }
};

} // namespace

TEST(DisplayBuffer, RgbBuffer_BottomRowFirstThroughPalette)
{
    CILImage img = makeImage(HXS_DT_UINT8, 2, 2, {0, 0, 255, 255});
    img.setColorTable(HXS_CT_GRAYS, 0, 255);
    EXPECT_EQ(img.getGLFormat(), HX_GL_RGB);
    const unsigned char* buf = img.getPixelsForGL(1);
    ASSERT_NE(buf, nullptr);
    EXPECT_TRUE(img.isGLRgbBuf());
    EXPECT_FALSE(img.isGLBufferDirty());
    // First stored row is the bottom image row (255), then the top row (0).
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 12),
              (std::vector<unsigned char>{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(img.getPixelsForGL(0), buf); // same bytes whatever the argument
}

TEST(DisplayBuffer, GammaAndDirtyRebuild)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 1, 1, {0.25});
    img.setColorTable(HXS_CT_GRAYS, 0, 1);
    EXPECT_EQ(img.getPixelsForGL(1)[0], 64);
    img.setGamma(2.f);
    EXPECT_EQ(img.getPixelsForGL(1)[0], 64); // not rebuilt until marked dirty
    img.setGLBufferDirty();
    EXPECT_EQ(img.getPixelsForGL(1)[0], 128); // 255 * (64 / 255)^(1/2)
    img *= 4.0; // pixel changes mark it dirty
    EXPECT_EQ(img.getPixelsForGL(1)[0], 255);
}

TEST(DisplayBuffer, RgbaFormat_AlphaFromPalette)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 2, 1, {0, 10});
    EXPECT_FALSE(img.setGLFormat(0x1909));
    ASSERT_TRUE(img.setGLFormat(HX_GL_RGBA));
    img.setColorTable(HXS_CT_RAINBOW, 0, 10);
    img.getPalette()->setAlphaMode(1, 1.0);
    img.setGLBufferDirty();
    const unsigned char* buf = img.getPixelsForGL(1);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[3], 0);   // at the minimum: transparent
    EXPECT_EQ(buf[7], 255); // above it: opaque
}

// The display buffer is sized by setGLFormat but filled only when first used; until then it
// reads as zeros, and a copy of an image whose buffer was never used still draws the same.
TEST(DisplayBuffer, SizedBuffer_ExistsReadsZerosAndCopiesDraw)
{
    Composite composite;
    composite.sizeAs(makeImage(HXS_DT_UINT8, 3, 2));
    EXPECT_FALSE(composite.isGLRgbBuf());
    ASSERT_TRUE(composite.setGLFormat(HX_GL_RGBA));
    EXPECT_TRUE(composite.isGLRgbBuf());
    const unsigned char* zeros = composite.getPixelsForGL(1);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(zeros, zeros + 24), std::vector<unsigned char>(24, 0));

    CILImage img = makeImage(HXS_DT_UINT8, 2, 1, {0, 255});
    img.setColorTable(HXS_CT_GRAYS, 0, 255);
    ASSERT_TRUE(img.setGLFormat(HX_GL_RGB));
    EXPECT_TRUE(img.isGLRgbBuf());
    CILImage copy(img);
    CILImage assigned;
    assigned = img;
    for (CILImage* c : {&img, &copy, &assigned}) {
        EXPECT_TRUE(c->isGLRgbBuf());
        const unsigned char* buf = c->getPixelsForGL(1);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(std::vector<unsigned char>(buf, buf + 6), (std::vector<unsigned char>{0, 0, 0, 255, 255, 255}));
    }
}

TEST(DisplayBuffer, OverlayAndBlend_OverPhotograph)
{
    CILImage photo = makeImage(HXS_DT_UINT8, 4, 4);
    photo.setConstData(100L);
    photo.setColorTable(HXS_CT_GRAYS, 0, 255);
    // A 2 x 2 foreground under a 4 x 4 photograph: one foreground pixel per 2 x 2 block.
    CILImage fg = makeImage(HXS_DT_FLOAT, 2, 2, {0, 1, 1, 1});
    fg.setGLFormat(HX_GL_RGBA);
    fg.setColorTable(HXS_CT_RED, 0, 1);
    fg.getPalette()->setAlphaMode(1, 1.0);

    Composite overlay;
    overlay.sizeAs(photo);
    ASSERT_TRUE(overlay.setGLFormat(HX_GL_RGB));
    unsigned char* buf = overlay.getPixelsForGL(1);
    ASSERT_NE(buf, nullptr);
    std::memcpy(buf, photo.getPixelsForGL(1), 4 * 4 * 3);
    ASSERT_TRUE(overlay.blend(&fg, 0.5f, 1));
    // Bottom-left block (fg row 1): red at half weight over gray 100.
    EXPECT_EQ(buf[0], 178);
    EXPECT_EQ(buf[1], 50);
    // Top-left block (fg value 0 at the minimum): transparent, photograph shows.
    const unsigned char* topLeft = buf + (3 * 4 + 0) * 3;
    EXPECT_EQ(topLeft[0], 100);
    EXPECT_EQ(topLeft[1], 100);
    ASSERT_TRUE(overlay.overlay(&fg, 1));
    EXPECT_EQ(buf[0], 255);
    CILImage notRgba = makeImage(HXS_DT_FLOAT, 2, 2);
    EXPECT_FALSE(overlay.blend(&notRgba, 0.5f, 1));
    EXPECT_FALSE(overlay.blend(nullptr, 0.5f, 1));
}

TEST(DisplayBuffer, ShaderPixels_EncodeValueAsFraction)
{
    CILImage img = makeImage(HXS_DT_FLOAT, 3, 1, {10, 15, 20});
    std::vector<unsigned char> buf(9);
    ASSERT_EQ(img.getPixelsForShader(buf.data(), true), 0);
    auto decode = [&](int i) { return (buf[i * 3] * 65536.0 + buf[i * 3 + 1] * 256.0 + buf[i * 3 + 2]) / 16777215.0; };
    EXPECT_NEAR(decode(0), 0.0, 1e-7);
    EXPECT_NEAR(decode(1), 0.5, 1e-7);
    EXPECT_NEAR(decode(2), 1.0, 1e-7);
    img.setColorTable(HXS_CT_GRAYS, 10, 20);
    ASSERT_EQ(img.getPixelsForShader(buf.data(), false), 0);
    EXPECT_EQ(buf[8], 255);
    EXPECT_EQ(img.getPixelsForShader(nullptr, true), 1);
}

TEST(DisplayBuffer, BufferColoursMatchThePaletteMappingInEveryMode)
{
    const CILImage values = makeImage(HXS_DT_DOUBLE, 8, 1, {-5, 0, 0.5, 1, 9.99, 10, 55, 1e6});
    struct Mode { int log, reversed, alpha; float lo, hi; bool below; };
    const Mode modes[] = {{0, 0, 0, 0, 1, false}, {1, 0, 0, 0, 1, false}, {0, 1, 1, 0.2f, 0.7f, true},
                          {1, 1, 1, 0, 1, true}, {0, 0, 1, 0.5f, 0.5f, false}};
    for (const Mode& m : modes) {
        CILImage img(values);
        img.setGLFormat(HX_GL_RGBA);
        CILPalette p;
        p.SetColorTable(HXS_CT_JET, 1, 100, m.reversed, m.log);
        p.setColorTableRange(m.lo, m.hi);
        p.setAlphaMode(m.alpha, 0.6);
        if (m.below)
            p.setColorForBelowMin(IL_PALRGB{1, 2, 3, 0});
        img.setPalette(p);
        const unsigned char* buf = img.getPixelsForGL(1);
        for (long x = 0; x < 8; ++x) {
            const IL_PALRGB c = p.colorForValue(at(values, x, 0));
            const unsigned char* d = buf + x * 4;
            EXPECT_EQ((std::vector<int>{d[0], d[1], d[2], d[3]}), (std::vector<int>{c.red, c.green, c.blue, c.alpha}))
                << "value " << at(values, x, 0) << " log " << m.log << " reversed " << m.reversed;
        }
    }
}

// The display buffer follows the image's size: after a resampling or a new composite size, the
// buffer that blend writes and display draws holds the new width x height, never the old one.
TEST(DisplayBuffer, SizeChanges_BufferFollowsTheImage)
{
    CILImage fg = makeImage(HXS_DT_FLOAT, 2, 2, {1, 1, 1, 1});
    fg.setGLFormat(HX_GL_RGBA);
    fg.setColorTable(HXS_CT_RED, 0, 1);

    // An image with pixels, drawn small and then up-sampled: blend redraws it at its new size.
    CILImage img = makeImage(HXS_DT_UINT8, 2, 2, {50, 50, 50, 50});
    img.setColorTable(HXS_CT_GRAYS, 0, 255);
    ASSERT_NE(img.getPixelsForGL(1), nullptr);
    ASSERT_EQ(img.upSample(40, 30, IL_RESAMPLE_BILINEAR), 0);
    ASSERT_TRUE(img.blend(&fg, 0.5f, 1));
    const unsigned char* buf = img.getPixelsForGL(1);
    ASSERT_NE(buf, nullptr);
    const std::size_t last = (40 * 30 - 1) * 3;
    EXPECT_EQ(buf[last], 153); // (255 + 50) / 2, rounded
    EXPECT_EQ(buf[last + 1], 25);

    // A composite sized again after its buffer was made: the buffer grows with it (zeros), so
    // blending into it and reading it cover the whole new picture.
    Composite composite;
    composite.sizeAs(makeImage(HXS_DT_UINT8, 2, 2));
    ASSERT_TRUE(composite.setGLFormat(HX_GL_RGB));
    ASSERT_NE(composite.getPixelsForGL(1), nullptr);
    composite.sizeAs(makeImage(HXS_DT_UINT8, 8, 6));
    ASSERT_TRUE(composite.blend(&fg, 1.f, 1));
    const unsigned char* out = composite.getPixelsForGL(1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(out + (8 * 6 - 1) * 3, out + 8 * 6 * 3), (std::vector<unsigned char>{255, 0, 0}));
}
