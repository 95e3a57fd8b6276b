// Display buffers of large images are built in bands of rows on the library's workers: every row
// must come out exactly as the same row does in an image small enough to be built in one piece.

#include "ImageTestUtil.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace hximagetest;

namespace {

constexpr long kW = 1031; // not a multiple of any band size
constexpr long kH = 1100;

double value(long x, long y)
{
    return 1.0 + std::fmod(x * 0.37 + y * 1.91, 997.0) + (x % 5 == 0 ? -0.5 : 0.0);
}

// An image of \a eType whose pixels run through most of the type's values.
CILImage bigImage(HXSDataTypes eType, long w, long h)
{
    CILImage image;
    image.InitWithType(eType, w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const double v = value(x, y);
            if (eType == HXS_DT_UINT16)
                image.setValue<double>(y, x, std::floor(v * 65.0));
            else if (eType == HXS_DT_UINT8)
                image.setValue<double>(y, x, std::floor(std::fmod(v, 256.0)));
            else
                image.setValue<double>(y, x, v);
        }
    image.RefreshImageStats();
    return image;
}

// Row \a y of \a image as an image of its own, with the same palette, format and gamma.
CILImage rowImage(CILImage& image, long y)
{
    const long w = image.getWidth();
    CILImage row;
    row.InitWithType(image.getDataType(), w, 1);
    for (long x = 0; x < w; ++x) {
        double v = 0;
        image.getValue<double>(y, x, v);
        row.setValue<double>(0, x, v);
    }
    row.RefreshImageStats();
    row.setGLFormat(image.getGLFormat());
    row.setPalette(*image.getPalette());
    row.setGamma(image.getGamma());
    row.setGLBufferDirty();
    return row;
}

} // namespace

TEST(DisplayBufferBands, LargeImage_EveryRowAsBuiltAlone)
{
    // The rows alone are small enough to be mapped pixel by pixel; the large images go in bands,
    // and their 8- and 16-bit pixels through a table of every value.
    struct Case {
        const char* name;
        HXSDataTypes eType;
        long w, h;
        bool bRgba, bLog;
        float fGamma;
        double dMin, dMax;
    } cases[] = {
        {"float rgb linear", HXS_DT_FLOAT, kW, kH, false, false, 1.0f, 50.0, 900.0},
        {"float rgba log with gamma", HXS_DT_FLOAT, kW, kH, true, true, 1.7f, 50.0, 900.0},
        {"16-bit rgb log", HXS_DT_UINT16, kW, kH, false, true, 1.0f, 3000.0, 60000.0},
        {"16-bit rgba linear with gamma", HXS_DT_UINT16, kW, kH, true, false, 0.6f, 3000.0, 60000.0},
        {"8-bit rgba", HXS_DT_UINT8, 1000, 300, true, false, 1.3f, 20.0, 230.0},
        // Below the split size of a light pass, but mapped pixel by pixel: also in bands.
        {"double rgba 512 linear", HXS_DT_DOUBLE, 512, 517, true, false, 1.0f, 50.0, 900.0},
        {"double rgb 600 log", HXS_DT_DOUBLE, 600, 301, false, true, 1.4f, 50.0, 900.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage image = bigImage(c.eType, c.w, c.h);
        if (c.bRgba) {
            ASSERT_TRUE(image.setGLFormat(HX_GL_RGBA));
        }
        image.setColorTable(HXS_CT_RAINBOW, c.dMin, c.dMax);
        image.getPalette()->setLogScale(c.bLog ? 1 : 0);
        image.getPalette()->setAlphaMode(1, 1.0);
        image.setGamma(c.fGamma);
        image.setGLBufferDirty();
        const unsigned char* pBuffer = image.getPixelsForGL(1);
        ASSERT_NE(pBuffer, nullptr);
        const std::size_t channels = c.bRgba ? 4 : 3;
        const std::size_t w = std::size_t(c.w);
        std::vector<unsigned char> shader(w * std::size_t(c.h) * 3);
        ASSERT_EQ(image.getPixelsForShader(shader.data(), false), 0);
        for (long y : {0L, 1L, 137L, c.h / 2 - 1, c.h / 2, c.h - 2, c.h - 1}) {
            CILImage row = rowImage(image, y);
            const unsigned char* pRow = row.getPixelsForGL(1);
            ASSERT_NE(pRow, nullptr);
            // The buffer holds the bottom row first.
            const std::size_t at = std::size_t(c.h - 1 - y) * w;
            EXPECT_EQ(std::memcmp(pBuffer + at * channels, pRow, w * channels), 0) << "row " << y;
            std::vector<unsigned char> rowShader(w * 3);
            ASSERT_EQ(row.getPixelsForShader(rowShader.data(), false), 0);
            EXPECT_EQ(std::memcmp(shader.data() + at * 3, rowShader.data(), w * 3), 0) << "row " << y;
        }
    }
}

TEST(DisplayBufferBands, LargeBlend_EveryPixelAsTheSmallRule)
{
    // A photograph-sized grey background and a foreground of a quarter of its size; the blend of
    // each pixel takes the foreground pixel under it.
    CILImage background;
    background.InitWithType(HXS_DT_UINT16, kW, kH);
    auto* pb = static_cast<uint16_t*>(background.get_data());
    for (long i = 0; i < kW * kH; ++i)
        pb[i] = uint16_t(i % 4001);
    background.RefreshImageStats();
    background.setColorTable(HXS_CT_GRAYS, 0, 4000);
    CILImage foreground;
    foreground.InitWithType(HXS_DT_FLOAT, kW / 2, kH / 2);
    auto* pf = static_cast<float*>(foreground.get_data());
    for (long y = 0; y < kH / 2; ++y)
        for (long x = 0; x < kW / 2; ++x)
            pf[y * (kW / 2) + x] = float(value(x, y));
    foreground.RefreshImageStats();
    ASSERT_TRUE(foreground.setGLFormat(HX_GL_RGBA));
    foreground.setColorTable(HXS_CT_RAINBOW, 100.0, 900.0);
    foreground.getPalette()->setAlphaMode(1, 1.0);
    foreground.setGLBufferDirty();

    // Blends at opacities that come back (as a composite's layers do) each follow the rule.
    for (float fFraction : {0.6f, 0.35f, 0.6f, 1.0f, 0.35f}) {
        SCOPED_TRACE(fFraction);
        std::vector<unsigned char> before(background.getPixelsForGL(1),
                                          background.getPixelsForGL(1) + std::size_t(kW) * kH * 3);
        ASSERT_TRUE(background.blend(&foreground, fFraction, 1));
        const unsigned char* after = background.getPixelsForGL(1);
        const unsigned char* fg = foreground.getPixelsForGL(1);
        const long fw = kW / 2, fh = kH / 2;
        for (long y = 0; y < kH; y += 7)
            for (long x = 0; x < kW; x += 5) {
                const long sx = std::min(fw - 1, x * fw / kW), sy = std::min(fh - 1, y * fh / kH);
                const unsigned char* s = fg + (std::size_t(sy) * fw + sx) * 4;
                const double a = double(fFraction) * s[3] / 255.0;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = (std::size_t(y) * kW + x) * 3 + k;
                    ASSERT_EQ(after[i], static_cast<unsigned char>(std::lround(a * s[k] + (1.0 - a) * before[i])))
                        << x << ", " << y << " channel " << k;
                }
            }
    }
}
