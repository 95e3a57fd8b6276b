// The scale ruler: the values at its ends in pixels and centimetres, and its label texts.

#include "hxcore/views/HXSImageScale.h"

#include <gtest/gtest.h>

TEST(ImageScale, UpdateScaleFactors_WholeImage_EndsByModeAndUnits)
{
    struct Case {
        const char* name;
        eScaleCalcMode eMode;
        tag_escaleunit eUnits;
        float fSpacing;
        double dLeft, dRight;
    } cases[] = {
        {"pixels from the edge", HXS_SCALE_FROM_EDGE, HXS_SCALE_PIXELS, 1.0f, 0.0, 512.0},
        {"pixels from the centre", HXS_SCALE_FROM_CENTRE, HXS_SCALE_PIXELS, 1.0f, -0.5, 511.5},
        {"centimetres", HXS_SCALE_FROM_EDGE, HXS_SCALE_CM, 0.01f, 0.0, 5.12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHXSImageScale scale(nullptr);
        scale.setScaleLength(512.0f);
        scale.setFullScaleImageSize(512.0f, 256.0f);
        scale.setScaleCalulationMode(c.eMode);
        scale.setUnits(c.eUnits);
        scale.setPixelSpacing(c.fSpacing);
        scale.setScaleType(HXS_SCALE_HORIZONTAL);
        scale.setImageRect(tag_hxscord{0.0f, 256.0f, 512.0f, 0.0f});
        scale.updateScaleFactors();
        EXPECT_NEAR(scale.currentScaleLeft(), c.dLeft, 1e-6);
        EXPECT_NEAR(scale.currentScaleRight(), c.dRight, 1e-5);
    }
    // The vertical ruler reads the rows of the rectangle.
    CHXSImageScale side(nullptr);
    side.setScaleLength(256.0f);
    side.setFullScaleImageSize(512.0f, 256.0f);
    side.setScaleCalulationMode(HXS_SCALE_FROM_EDGE);
    side.setScaleType(HXS_SCALE_VERTICAL);
    side.setImageRect(tag_hxscord{0.0f, 256.0f, 512.0f, 0.0f});
    side.updateScaleFactors();
    // The ends keep the rectangle's order, y1 = 256 and then y2 = 0, so here the left value is the
    // larger one.
    EXPECT_DOUBLE_EQ(side.currentScaleLeft(), 256.0);
    EXPECT_DOUBLE_EQ(side.currentScaleRight(), 0.0);
}

TEST(ImageScale, LabelDecimals_Spans_Table)
{
    const std::pair<float, int> cases[] = {{100.f, 0}, {10.f, 1}, {1000.f, 1}, {1.f, 2}, {10000.f, 2},
                                           {0.1f, 3}, {0.001f, 3}, {512.f, 0}, {5.12f, 1}, {0.f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CHXSImageScale::labelDecimals(c.first), c.second) << c.first;
}

TEST(ImageScale, FormatLabel_NegativeZero_SignDroppedOnlyForShortForms)
{
    // With no or one decimal a value that rounds to zero loses its minus sign; with two decimals
    // it keeps it.
    EXPECT_EQ(CHXSImageScale::formatLabel(-0.01, 1), QStringLiteral("0.0"));
    EXPECT_EQ(CHXSImageScale::formatLabel(-0.1, 0), QStringLiteral("0"));
    EXPECT_EQ(CHXSImageScale::formatLabel(-0.001, 2), QStringLiteral("-0.00"));
    EXPECT_EQ(CHXSImageScale::formatLabel(2.5, 1), QStringLiteral("2.5"));
    EXPECT_EQ(CHXSImageScale::formatLabel(-12.0, 0), QStringLiteral("-12"));
}
