// The overlay image: blending and overlaying a foreground on a background, the statistics and
// profiles it takes from the foreground.

#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"
#include "hximage/ILRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A gray 8-bit background drawn opaque in RGB.
CILImage background(long width, long height, int value)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT8, width, height);
    image.setConstData(long(value));
    CILPalette palette;
    palette.SetColorTable(HXS_CT_GRAYS, 0.0, 255.0);
    image.setPalette(palette);
    image.setGLFormat(HX_GL_RGB);
    return image;
}

// A 16-bit foreground in RGBA, transparent at or below 0: pixel (x, y) holds 100 y + x, and the
// left half of each row is 0.
CILImage foreground(long width, long height)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT16, width, height);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.setValue(y, x, static_cast<unsigned short>(x < width / 2 ? 0 : 100 * y + x));
    CILPalette palette;
    palette.SetColorTable(HXS_CT_RAINBOW, 0.0, 1000.0);
    palette.setAlphaMode(1, 1.0);
    image.setPalette(palette);
    image.setGLFormat(HX_GL_RGBA);
    return image;
}

} // namespace

TEST(OverlayImage, Blend_DrawsOnceUntilASourceChanges)
{
    CILImage photo = background(4, 4, 100);
    CILImage lumin = foreground(4, 4);
    CHXSOverlayImage overlay;
    EXPECT_TRUE(overlay.isOverlay());
    EXPECT_FALSE(overlay.blend(0.5f, 1)) << "no sources yet";
    overlay.setBackground(&photo, HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_TRUE(overlay.setForeground(&lumin, HXS_IMAGE_WORKING_LUMINESCENT));
    EXPECT_EQ(overlay.getWidth(), 4);
    EXPECT_EQ(overlay.getForegroundImageType(), HXS_IMAGE_WORKING_LUMINESCENT);
    EXPECT_EQ(overlay.getBackgroundImageType(), HXS_IMAGE_PHOTOGRAPHIC);

    ASSERT_TRUE(overlay.blend(0.5f, 1));
    const unsigned char* picture = overlay.getPixelsForGL(0);
    ASSERT_NE(picture, nullptr);
    // Transparent foreground pixels (left half) show the background; opaque ones mix with it.
    for (int row = 0; row < 4; ++row) {
        const unsigned char* p = picture + row * 4 * 3;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[k], 100) << "row " << row;
        EXPECT_FALSE(p[3 * 3] == 100 && p[3 * 3 + 1] == 100 && p[3 * 3 + 2] == 100) << "row " << row;
    }
    const std::vector<unsigned char> first(picture, picture + 4 * 4 * 3);

    EXPECT_FALSE(overlay.blend(0.5f, 1)) << "nothing changed";
    EXPECT_TRUE(overlay.blend(1.0f, 1)) << "a new fraction draws again";
    EXPECT_NE(std::vector<unsigned char>(picture, picture + 4 * 4 * 3), first);
    lumin.setGLBufferDirty();
    EXPECT_TRUE(overlay.overlay(1)) << "a changed source draws again";
    EXPECT_FALSE(overlay.overlay(1));
}

TEST(OverlayImage, Refusals_EmptyBackgroundWrongFormatsSelf)
{
    CILImage empty;
    empty.setGLFormat(HX_GL_RGB);
    CILImage lumin = foreground(4, 4);
    CHXSOverlayImage overlay;
    overlay.setBackground(&empty, HXS_IMAGE_PHOTOGRAPHIC);
    overlay.setForeground(&lumin, HXS_IMAGE_LUMINESCENT);
    EXPECT_FALSE(overlay.blend(0.5f, 1));
    EXPECT_EQ(overlay.getPixelsForGL(0), nullptr);

    CILImage rgbForeground = background(4, 4, 10);
    EXPECT_FALSE(overlay.setForeground(&rgbForeground, HXS_IMAGE_LUMINESCENT));
    EXPECT_EQ(overlay.getForegroundImage(), &lumin);

    CILImage rgbaBackground = foreground(4, 4);
    overlay.setBackground(&rgbaBackground, HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_FALSE(overlay.overlay(1)) << "the background must be RGB";

    CHXSOverlayImage self;
    self.setBackground(&self, HXS_IMAGE_PHOTOGRAPHIC);
    EXPECT_TRUE(self.isGLBufferDirty());
    EXPECT_FALSE(self.blend(0.5f, 1));
}

TEST(OverlayImage, StatisticsAndProfiles_ComeFromTheForeground)
{
    CILImage photo = background(16, 16, 40);
    CILImage lumin = foreground(4, 4);
    CHXSOverlayImage overlay;
    overlay.setBackground(&photo, HXS_IMAGE_PHOTOGRAPHIC);

    // Without a foreground the photograph answers.
    CILHistogram histogram;
    histogram.setMaxBins(8);
    ASSERT_TRUE(overlay.Histogram(histogram));
    double top = 0.0;
    ASSERT_TRUE(histogram.ImageMax(&top));
    EXPECT_EQ(top, 40.0);
    EXPECT_EQ(overlay.Max(), 40.0);

    ASSERT_TRUE(overlay.setForeground(&lumin, HXS_IMAGE_LUMINESCENT));
    EXPECT_EQ(overlay.Max(), 303.0);
    EXPECT_EQ(overlay.Min(), 0.0);
    EXPECT_FLOAT_EQ(overlay.getMax(), 303.f);
    EXPECT_EQ(overlay.Mean(), lumin.Mean());

    // A row profile at row 8 of the 16 x 16 overlay is measured at row 2 of the 4 x 4 foreground.
    CILLineProfile row;
    row.setLineNumber(8, CILLineProfile::RowLine);
    ASSERT_EQ(overlay.lineProfile(row), 1);
    EXPECT_EQ(row.values(), (std::vector<double>{0, 0, 202, 203}));

    // A column band wider than the foreground is narrowed to it, centred.
    CILLineProfile column;
    column.setLineWidth(9);
    column.setLineNumber(14, CILLineProfile::ColumnLine);
    ASSERT_EQ(overlay.lineProfile(column), 1);
    EXPECT_EQ(column.lineNumber(), 2);
    EXPECT_EQ(column.lineWidth(), 4);

    // The palette of the overlay is the foreground's.
    CILPalette palette = *overlay.getPalette();
    palette.setReversed(1);
    overlay.setPalette(palette);
    EXPECT_EQ(lumin.getPalette()->reversed(), 1);
}

namespace {

// A 16-bit photograph whose pixels run through most of the type's values, drawn in RGB through a
// linear gray palette with gamma (large enough for the table of every value).
CILImage photograph(long width, long height)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT16, width, height);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.setValue(y, x, static_cast<unsigned short>((x * 131 + y * 257 + (x * y) % 7) % 65536));
    image.RefreshImageStats();
    CILPalette palette;
    palette.SetColorTable(HXS_CT_GRAYS, 500.0, 64000.0);
    image.setPalette(palette);
    image.setGamma(1.3f);
    image.setGLFormat(HX_GL_RGB);
    return image;
}

// A double foreground in RGBA with a mask: transparent at or below its minimum (a band of columns
// and every seventh row), opaque elsewhere, or with an alpha below 255 when \a fAlpha < 1.
CILImage maskedForeground(long width, long height, float fAlpha)
{
    CILImage image;
    image.InitWithType(HXS_DT_DOUBLE, width, height);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const bool bMasked = (x > width / 3 && x < width / 2) || y % 7 == 3;
            image.setValue(y, x, bMasked ? 0.0 : 1.0 + std::fmod(x * 0.73 + y * 1.37, 250.0));
        }
    image.RefreshImageStats();
    CILPalette palette;
    palette.SetColorTable(HXS_CT_RAINBOW, 0.0, 251.0);
    palette.setAlphaMode(1, fAlpha);
    image.setPalette(palette);
    image.setGLFormat(HX_GL_RGBA);
    return image;
}

std::vector<unsigned char> displayBytes(CILImage& image, std::size_t channels)
{
    const unsigned char* p = image.getPixelsForGL(0);
    return p ? std::vector<unsigned char>(p, p + std::size_t(image.getWidth()) * std::size_t(image.getHeight()) * channels)
             : std::vector<unsigned char>();
}

// The display bytes of \a image drawn one row at a time, each row an image of its own: too small
// for a table of every value or for bands.
std::vector<unsigned char> displayBytesRowByRow(CILImage& image, std::size_t channels)
{
    const long w = image.getWidth(), h = image.getHeight();
    std::vector<unsigned char> out;
    // Display rows run from the bottom row of the pixels up.
    for (long y = h - 1; y >= 0; --y) {
        CILImage row;
        if (image.crop(row, 0, y, w - 1, y) != 0 || row.getWidth() != w || row.getHeight() != 1)
            return {};
        row.setGLFormat(image.getGLFormat());
        row.setPalette(*image.getPalette());
        row.setGamma(image.getGamma());
        const std::vector<unsigned char> bytes = displayBytes(row, channels);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// The picture by the rule, from the two sources' display bytes drawn row by row: foreground alpha a = fraction
// * alpha / 255, out = round(a fg + (1 - a) bg), the foreground sampled at the nearest pixel;
// \a nRowShift reads the foreground that many rows off (to show that the comparison sees it).
std::vector<unsigned char> pictureByTheRule(CILImage& bg, CILImage& fg, double dFraction, long nRowShift = 0)
{
    const std::vector<unsigned char> b = displayBytesRowByRow(bg, 3);
    const std::vector<unsigned char> f = displayBytesRowByRow(fg, 4);
    const long w = bg.getWidth(), h = bg.getHeight(), fw = fg.getWidth(), fh = fg.getHeight();
    std::vector<unsigned char> out = b;
    for (long y = 0; y < h; ++y) {
        const long sy = std::min(fh - 1, std::max(0L, std::min(fh - 1, y * fh / h) + nRowShift));
        for (long x = 0; x < w; ++x) {
            const unsigned char* s = &f[std::size_t(sy * fw + std::min(fw - 1, x * fw / w)) * 4];
            unsigned char* d = &out[std::size_t(y * w + x) * 3];
            if (s[3] == 0)
                continue;
            const double a = dFraction * s[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>(std::lround(a * s[c] + (1.0 - a) * d[c]));
        }
    }
    return out;
}

std::size_t differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct ThreadLimit {
    explicit ThreadLimit(int n) { ILRuntime::setThreadLimit(n); }
    ~ThreadLimit() { ILRuntime::setThreadLimit(0); }
};

} // namespace

TEST(OverlayImage, LargeBlends_GiveTheBytesOfThePixelRule)
{
    // Photographs of odd widths (not a multiple of any band or run), large enough for the blend's
    // table of byte pairs and the photograph's table of every 16-bit value; foregrounds with a mask,
    // opaque and half transparent, of the photograph's grid and of a coarser one; the opacities the
    // result pictures use (full, the layers' 1/2 and 1/3, the photograph's 0.15) and none. Every
    // picture is made on one thread and on all, from sources drawn anew (the foreground mapped row
    // by row as it is blended) and from sources already drawn (their stored bytes).
    struct Size {
        long w, h, fw, fh;
    };
    const Size sizes[] = {{517, 509, 517, 509}, {601, 443, 199, 147}};
    const float alphas[] = {1.0f, 0.6f};
    const float fractions[] = {1.0f, 0.5f, 1.0f / 3.0f, 0.1515f, 0.0f};
    for (const Size& size : sizes)
        for (float fAlpha : alphas)
            for (float fFraction : fractions)
                for (int nThreads : {1, 0})
                    for (bool bSourcesDrawn : {false, true}) {
                        const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h) + " over "
                                                 + std::to_string(size.fw) + "x" + std::to_string(size.fh) + " alpha "
                                                 + std::to_string(fAlpha) + " fraction " + std::to_string(fFraction)
                                                 + " threads " + std::to_string(nThreads)
                                                 + (bSourcesDrawn ? " drawn" : " anew");
                        ThreadLimit oLimit(nThreads);
                        CILImage photo = photograph(size.w, size.h);
                        CILImage lumin = maskedForeground(size.fw, size.fh, fAlpha);
                        if (bSourcesDrawn) {
                            ASSERT_NE(photo.getPixelsForGL(0), nullptr);
                            ASSERT_NE(lumin.getPixelsForGL(0), nullptr);
                        }
                        CHXSOverlayImage overlay;
                        overlay.setBackground(&photo, HXS_IMAGE_PHOTOGRAPHIC);
                        ASSERT_TRUE(overlay.setForeground(&lumin, HXS_IMAGE_LUMINESCENT));
                        ASSERT_TRUE(overlay.blend(fFraction, 0)) << what;
                        const std::vector<unsigned char> picture = displayBytes(overlay, 3);
                        EXPECT_EQ(differingBytes(picture, pictureByTheRule(photo, lumin, fFraction)), 0u) << what;
                        if (fFraction > 0.f && size.fh == size.h && nThreads == 0 && !bSourcesDrawn) {
                            EXPECT_GT(differingBytes(picture, pictureByTheRule(photo, lumin, fFraction, 1)), 0u)
                                << what << ": a picture one row off must not pass";
                        }
                    }
}
