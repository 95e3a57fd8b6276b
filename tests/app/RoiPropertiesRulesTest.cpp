// How the ROI Properties window shows an ROI's kind, angle and lengths.

#include "AppTestSupport.h"

#include "roiproperties/HXSRoiPropertiesRules.h"

#include <gtest/gtest.h>

TEST(RoiPropertiesRules, TypeAngleAndUnits)
{
    // The percentage is cut, not rounded: 37.9 shows as 37.
    EXPECT_EQ(roiprops::typeText(true, 37.9), "Auto [37%]");
    EXPECT_EQ(roiprops::typeText(true, 100.0), "Auto [100%]");
    EXPECT_EQ(roiprops::typeText(false, 37.9), "Manual");
    // Tiny remainders of either sign become exactly 0, while 12.5 passes unchanged.
    EXPECT_EQ(roiprops::shownAngle(1e-13), 0.0);
    EXPECT_EQ(roiprops::shownAngle(-1e-13), 0.0);
    EXPECT_EQ(roiprops::shownAngle(12.5), 12.5);
    // Index 4 lies past the named lengths and gives an empty text.
    EXPECT_EQ(roiprops::lengthLabel(0, 0), "Xc( pix)");
    EXPECT_EQ(roiprops::lengthLabel(3, 1), "Height( cm)");
    EXPECT_EQ(roiprops::lengthLabel(4, 1), "");
}
