// The display-control record of one 3D source: its defaults and its value copies.

#include "hxcore/dataset/HXSToolInfo.h"

#include <gtest/gtest.h>

TEST(SourceControls, DefaultRecord_DrawShadeRangesAndInvalidColour)
{
    // Declared without an initializer, so the values checked come from the type itself.
    const tag_s3DSourceControls oRecord;
    // A default QColor is invalid, which keeps "no colour set" apart from black, a valid colour.
    EXPECT_FALSE(oRecord.oColor.isValid());
    EXPECT_EQ(oRecord.nDrawMode, 2);
    EXPECT_EQ(oRecord.nShadeMode, 3);
    EXPECT_EQ(oRecord.dValueMax, 100.0);
    EXPECT_EQ(oRecord.dPaletteMax, 100.0);
    EXPECT_EQ(oRecord.fColorLow, 0.0f);
    EXPECT_EQ(oRecord.fColorHigh, 100.0f);
    EXPECT_EQ(oRecord.nOpacityRampMax, 100);
    EXPECT_EQ(oRecord.nSurfaceOpacityMax, 100);
    EXPECT_EQ(oRecord.nThresholdSliderMax, 100);
    EXPECT_FALSE(oRecord.sVolMeasurement.bMeasured);
    EXPECT_TRUE(oRecord.sVolMeasurement.strKind.isEmpty());
}

TEST(SourceControls, Copy_IndependentStringsAndMeasurement)
{
    tag_s3DSourceControls oRecord;
    oRecord.oColor = QColor(10, 20, 30);
    oRecord.sVolMeasurement.strKind = QStringLiteral("Liver");
    // 4.5 is exact in binary, so the copy can be compared with plain equality.
    oRecord.sVolMeasurement.fCenter[2] = 4.5f;
    tag_s3DSourceControls oCopy = oRecord;
    EXPECT_EQ(oCopy.sVolMeasurement.strKind, QStringLiteral("Liver"));
    EXPECT_EQ(oCopy.sVolMeasurement.fCenter[2], 4.5f);
    EXPECT_EQ(oCopy.oColor, QColor(10, 20, 30));
    // Changes only the copy; the original must still read "Liver".
    oCopy.sVolMeasurement.strKind = QStringLiteral("Heart");
    EXPECT_EQ(oRecord.sVolMeasurement.strKind, QStringLiteral("Liver"));
    // The reference makes the next line a self-assignment without naming the same variable on both
    // sides, which compilers may warn about.
    const tag_s3DSourceControls& oSame = oRecord;
    // Assigning a record to itself must keep its string intact.
    oRecord = oSame;
    EXPECT_EQ(oRecord.sVolMeasurement.strKind, QStringLiteral("Liver"));
}
