// The overlay image: blending and overlaying a foreground on a background, the statistics and
// profiles it takes from the foreground.

#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILLineProfile.h"

#include <gtest/gtest.h>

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
