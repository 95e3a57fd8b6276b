// The plain rules of the fluorescence analysis, from tables.

#include "analysis/QTOMAnalysisRules.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the numeric and text rules on ordinary input and on input they cannot use, where the
// expected answer is a fallback: zero, a divisor of 1, the text "Invalid" or a false return. The
// tests share no variables, and each calls the rules directly without opening a sequence.
TEST(QTOMAnalysisRules, SourceStrength_PowerAndWavelength)
{
    // 5 mW at 745 nm: 0.005 / (1.989e-16 / 745) photons per second, in single precision.
    EXPECT_FLOAT_EQ(QTOMRules::sourceStrength(5.0, 745.0f), 0.005f / (1.989e-16f / 745.0f));
    // 3.725 / 1.989e-16 worked out by hand, so this check does not repeat the formula above.
    EXPECT_NEAR(QTOMRules::sourceStrength(5.0, 745.0f), 1.8728e16f, 1e12f);
    EXPECT_EQ(QTOMRules::sourceStrength(0.0, 745.0f), 0.0f);
    // A filter name that is no wavelength gives no strength rather than infinity.
    EXPECT_EQ(QTOMRules::sourceStrength(5.0, 0.0f), 0.0f);
}

TEST(QTOMAnalysisRules, SpotPosition_CentredOnTheFieldOfView)
{
    // Binning turns xs into detector pixels: 26.88 * 16 / 1024 = 0.42 of the width, and (0.42 -
    // 0.5) * 12.5 * 10 = -10. Rows count downwards, so y changes sign: 34.56 gives 0.54 and (0.5 -
    // 0.54) * 125 = -5.
    struct Case {
        float fov;
        int binning;
        double pixels;
        float xs, ys;
        float x, y;
    } cases[] = {
        {12.5f, 16, 1024.0, 32.0f, 32.0f, 0.0f, 0.0f},           // the centre of a binned image
        {12.5f, 16, 1024.0, 26.88f, 34.56f, -10.0f, -5.0f},      // left and below
        {10.0f, 1, 1024.0, 1024.0f, 0.0f, 50.0f, 50.0f},         // the far corner
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so an output left unwritten fails.
        float x = 99.0f, y = 99.0f;
        ASSERT_TRUE(QTOMRules::spotPosition(c.fov, c.binning, c.pixels, c.xs, c.ys, x, y));
        EXPECT_NEAR(x, c.x, 1e-3f) << c.xs;
        EXPECT_NEAR(y, c.y, 1e-3f) << c.ys;
    }
    // With zero pixels there is no scale: the call must refuse and leave x as it was.
    float x = 7.0f, y = 7.0f;
    EXPECT_FALSE(QTOMRules::spotPosition(12.5f, 1, 0.0, 1.0f, 1.0f, x, y));
    EXPECT_EQ(x, 7.0f);
}

TEST(QTOMAnalysisRules, NamesRowsAndFactors_Table)
{
    EXPECT_EQ(QTOMRules::imageSourceName(3), QStringLiteral("03"));
    EXPECT_EQ(QTOMRules::imageSourceName(9), QStringLiteral("09"));
    EXPECT_EQ(QTOMRules::imageSourceName(12), QStringLiteral("12"));
    // Radiance samples are divided by 3.08e11 / n, other units are kept.
    EXPECT_FLOAT_EQ(QTOMRules::speedOfLightDivisor(1, 1.4f), 2.2e11f);
    EXPECT_FLOAT_EQ(QTOMRules::speedOfLightDivisor(3, 1.4f), 1.0f);
    // A zero index falls back to 1, like a unit that needs no scaling.
    EXPECT_FLOAT_EQ(QTOMRules::speedOfLightDivisor(1, 0.0f), 1.0f);
    // Folder, prefix and extension are dropped, whatever their case; other text stays whole.
    EXPECT_EQ(QTOMRules::tissueRowText(QStringLiteral("/lib/Optical_Spectral/OptProp-Muscle.txt")), QStringLiteral("Muscle"));
    EXPECT_EQ(QTOMRules::tissueRowText(QStringLiteral("optprop-Liver.TXT")), QStringLiteral("Liver"));
    EXPECT_EQ(QTOMRules::tissueRowText(QStringLiteral("Mouse Tissue")), QStringLiteral("Mouse Tissue"));
    // The text is 100 / 20 as a percentage, so zero and negative ranges have none.
    EXPECT_EQ(QTOMRules::thresholdText(20.0f), QStringLiteral("5.0%"));
    EXPECT_EQ(QTOMRules::thresholdText(0.0f), QStringLiteral("Invalid"));
    EXPECT_EQ(QTOMRules::thresholdText(-2.0f), QStringLiteral("Invalid"));
}

TEST(QTOMAnalysisRules, ReadThreeValues_CLocaleAndRefusals)
{
    float a[3] = {0, 0, 0};
    ASSERT_TRUE(QTOMRules::readThreeValues(QStringLiteral("800.000000, 20.000000, 0.900000"), a));
    EXPECT_FLOAT_EQ(a[0], 800.0f);
    EXPECT_FLOAT_EQ(a[1], 20.0f);
    EXPECT_FLOAT_EQ(a[2], 0.9f);
    // A fourth value is accepted and ignored.
    ASSERT_TRUE(QTOMRules::readThreeValues(QStringLiteral("745, 20, 5000, 2500"), a));
    EXPECT_FLOAT_EQ(a[2], 5000.0f);
    float b[3] = {1, 2, 3};
    EXPECT_FALSE(QTOMRules::readThreeValues(QStringLiteral("800, 20"), b));
    EXPECT_FALSE(QTOMRules::readThreeValues(QStringLiteral("a, b, c"), b));
    // The refused texts must not have overwritten the first value.
    EXPECT_FLOAT_EQ(b[0], 1.0f);
}
