// The pure rules of the image math tool: result click numbers, the k text, note edits, and the
// arithmetic, extents and binning of two images.

#include "HXImageMathRules.h"

#include "hximage/CILImage.h"
#include "hximage/CILROIObject.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <string>

using namespace hximagemath;

namespace {

// Builds a float image with value(x, y) in each pixel, x being the column and y the row. The tests
// describe their inputs as formulas through it, so an expected pixel can be worked out by hand.
CILImage floatImage(int nWidth, int nHeight, float fBinning, const std::function<float(int, int)>& value)
{
    CILImage oImage;
    oImage.InitWithType(HXS_DT_FLOAT, nWidth, nHeight);
    auto* p = static_cast<float*>(oImage.get_data());
    // Rows are stored one after another: in an image 4 wide, x = 1 and y = 2 lands at index 2 * 4
    // + 1 = 9.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            p[y * nWidth + x] = value(x, y);
    oImage.setBinningFactor(fBinning);
    // The pixels were written straight into the buffer, so the statistics are computed only now,
    // from the final values.
    oImage.RefreshImageStats();
    return oImage;
}

// Reads one pixel by column and row. The cast assumes float data and nothing checks type or range,
// so call it only on HXS_DT_FLOAT images and with coordinates inside them.
float pixel(const CILImage& oImage, int x, int y)
{
    return static_cast<const float*>(oImage.get_data())[y * oImage.getWidth() + x];
}

} // namespace

TEST(ImageMathRulesTest, GenerateUniqueClickNumber_Sources_ResultNumbers)
{
    // A source without an underscore gets "_M", and one that has letters after the underscore
    // moves on to the next value: M to N, Z to ZA. An underscore with no letters counts as value
    // 0, so "PQR_2003" becomes A. Letters after the digits are dropped, "_SEQ" stays, and blanks
    // around the text are trimmed.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"PQR20031215152405", "PQR_M20031215152405"},
        {"PQR_M20031215152405", "PQR_N20031215152405"},
        {"PQR_Z20031215152405", "PQR_ZA20031215152405"},
        {"PQR20031215152405X", "PQR_M20031215152405"},
        {"PQR20031215152405_SEQ", "PQR_M20031215152405_SEQ"},
        {"PQR_2003", "PQR_A2003"},
        {"  PQR20031215152405 ", "PQR_M20031215152405"},
    };
    // With nullptr there is no check for loaded results, so the first candidate is the answer.
    for (const auto& c : cases)
        EXPECT_EQ(generateUniqueClickNumber(QString::fromLatin1(c.source), nullptr), QString::fromLatin1(c.expected))
            << c.source;
}

TEST(ImageMathRulesTest, GenerateUniqueClickNumber_CandidateLoaded_NextSuffixAndStopPastLast)
{
    // A loaded result (in any letter case) pushes the new one on.
    const QSet<QString> loaded = {QStringLiteral("pqr_m20031215152405")};
    // The set holds lower-case text and the candidate is lowered before the lookup, so the match
    // without regard to case is made here in the predicate.
    const auto isLoaded = [&loaded](const QString& s) { return loaded.contains(s.toLower()); };
    EXPECT_EQ(generateUniqueClickNumber(QStringLiteral("PQR20031215152405"), isLoaded), QStringLiteral("PQR_N20031215152405"));
    // Every value the scheme writes taken: no text instead of a repeated one.
    EXPECT_EQ(generateUniqueClickNumber(QStringLiteral("PQR20031215152405"), [](const QString&) { return true; }), QString());
    // ZZZY is the last one written.
    EXPECT_EQ(generateUniqueClickNumber(QStringLiteral("PQR_ZZZX1"), nullptr), QStringLiteral("PQR_ZZZY1"));
    // ZZZY has the value 103, the end of the scheme, so its successor is refused with an empty
    // text even though no predicate rejects anything.
    EXPECT_EQ(generateUniqueClickNumber(QStringLiteral("PQR_ZZZY1"), nullptr), QString());
}

// The suffix is not a base-26 number: its value is the sum of its letters, A = 1 to Z = 26. A
// value is written as one Z for each full 26 and a last letter for the rest, so 53 = 26 + 26 + 1
// gives "ZZA".
TEST(ImageMathRulesTest, ClickNumberPieces_Table_UserSuffixAndValue)
{
    const struct {
        int value;
        const char* suffix;
    } suffixes[] = {{-3, ""}, {0, ""}, {1, "A"}, {13, "M"}, {25, "Y"}, {26, "Z"}, {27, "ZA"}, {52, "ZZ"}, {53, "ZZA"},
                    {78, "ZZZ"}, {103, "ZZZY"}};
    for (const auto& c : suffixes) {
        EXPECT_EQ(clickNumberSuffix(c.value), QString::fromLatin1(c.suffix)) << c.value;
        // Zero and negative values all give the empty suffix, so only positive values can be read
        // back to the number they came from.
        if (c.value > 0) {
            // The "1" stands for the digits of a click number, since the suffix is read from the
            // letters that follow them.
            EXPECT_EQ(extractClickNumberSuffix(QStringLiteral("1") + QLatin1String(c.suffix)), c.value) << c.suffix;
        }
    }
    // The letters add up here too: a = 1 and b = 2 give 3.
    EXPECT_EQ(extractClickNumberSuffix(QStringLiteral("12ab")), 3) << "either letter case";
    // The user ID ends at the first digit or underscore. A text with neither is returned whole,
    // and an empty one stays empty.
    EXPECT_EQ(userIDFromClickNumber(QStringLiteral("PQR20031215")), QStringLiteral("PQR"));
    EXPECT_EQ(userIDFromClickNumber(QStringLiteral("PQR_M2003")), QStringLiteral("PQR"));
    EXPECT_EQ(userIDFromClickNumber(QStringLiteral("PQR")), QStringLiteral("PQR"));
    EXPECT_EQ(userIDFromClickNumber(QString()), QString());
    // Letters after the digits are cut. With a "_SEQ" marker the marker stays and what follows it
    // goes, and a text without digits leaves nothing.
    EXPECT_EQ(removeClickNumberSuffix(QStringLiteral("PQR2003AB")), QStringLiteral("PQR2003"));
    EXPECT_EQ(removeClickNumberSuffix(QStringLiteral("PQR2003_SEQ12")), QStringLiteral("PQR2003_SEQ"));
    EXPECT_EQ(removeClickNumberSuffix(QStringLiteral("PQR")), QString());
}

TEST(ImageMathRulesTest, FormatK_TypedValues_ShownText)
{
    // The text has two decimals and an exponent without plus sign or leading zeros. Zero and sizes
    // from 1 to 10 are written plainly, so 10 gives "10.00" while 12 gives "1.20e1". Values beyond
    // the limits passed in are clamped first, which turns 1e13 into "1.00e12".
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "5.00e-1"}, {7.0, "7.00"},   {-3.0, "-3.00"},   {12.0, "1.20e1"},   {0.0, "0.00"},
                 {1234.5, "1.23e3"}, {1e13, "1.00e12"}, {-1e13, "-1.00e12"}, {10.0, "10.00"}, {-0.25, "-2.50e-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatK(c.value, -1e12, 1e12), QString::fromLatin1(c.text)) << c.value;
    // k keeps only the precision shown.
    EXPECT_FLOAT_EQ(formatK(1234.5, -1e12, 1e12).toFloat(), 1230.0f);
    // A zero exponent disappears entirely, and a text without an exponent passes through
    // unchanged.
    for (const auto& c : {std::make_pair("1.23e+05", "1.23e5"), std::make_pair("5.00e-01", "5.00e-1"),
                          std::make_pair("0.00e+00", "0.00"), std::make_pair("1.00e+12", "1.00e12"), std::make_pair("12", "12")}) {
        QString text = QString::fromLatin1(c.first);
        adjustExpValue(text);
        EXPECT_EQ(text, QString::fromLatin1(c.second));
    }
}

TEST(ImageMathRulesTest, NoteEdits_PairsOfText_AddedRemovedReplaced)
{
    // A note is a run of "key=value;" pairs, each closed by its semicolon. The replacement works
    // on a copy so that the removal below starts from the same note.
    QString note = QStringLiteral("Saturated=0;Image Math k=2.00;");
    QString replaced = note;
    replaceKeyValInIWN(&replaced, QStringLiteral("Image Math k"), QStringLiteral("3.00"));
    EXPECT_EQ(replaced, QStringLiteral("Saturated=0;Image Math k=3.00;"));
    removeKeyValPairFrmIWN(&note, QStringLiteral("Image Math k"));
    EXPECT_EQ(note, QStringLiteral("Saturated=0;"));
    // Removing a key that is absent leaves the note as it was.
    removeKeyValPairFrmIWN(&note, QStringLiteral("Missing"));
    EXPECT_EQ(note, QStringLiteral("Saturated=0;"));
    // An empty value still adds its pair, written as "key=;".
    addKeyValPairToIWN(&note, QStringLiteral("Folder On Disk"), QString());
    EXPECT_EQ(note, QStringLiteral("Saturated=0;Folder On Disk=;"));
    // Both edits run before the single check, so it fails if either of them touches the text.
    QString unterminated = QStringLiteral("Binning Factor=2");
    removeKeyValPairFrmIWN(&unterminated, QStringLiteral("Binning Factor"));
    replaceKeyValInIWN(&unterminated, QStringLiteral("Binning Factor"), QStringLiteral("4"));
    EXPECT_EQ(unterminated, QStringLiteral("Binning Factor=2")) << "no ';' after the key: unchanged";
}

TEST(ImageMathRulesTest, Combine_Operations_ElementWiseResults)
{
    // The values run from 10 at the top left to 10 + 3 + 4 * 2 = 21 at the bottom right, so a
    // mix-up of rows and columns shows in the results.
    const CILImage a = floatImage(4, 3, 1.0f, [](int x, int y) { return 10.0f + x + 4 * y; });
    // Column 0 is all zero, which gives both divisions a zero divisor.
    const CILImage b = floatImage(4, 3, 1.0f, [](int x, int) { return static_cast<float>(x); });
    // The columns hold 0, 100, 200 and 300. With k = 100 in the masked division, column 1 equals k
    // and is masked, while columns 2 and 3 pass.
    const CILImage counts = floatImage(4, 3, 1.0f, [](int x, int) { return 100.0f * x; });
    const struct {
        int op;
        float k;
        // Only the masked division uses the factor. There k is the count threshold and the factor
        // scales the quotient: at x = 2, y = 0 the result is 12 / 2 * 100 = 600. The other
        // operations scale by k.
        double factor;
        std::function<float(float, float, float)> expected;
    } cases[] = {
        {OpAdd, 2.0f, 10.0, [](float va, float vb, float) { return va + vb * 2.0f; }},
        {OpSubtract, 5.0f, 10.0, [](float va, float vb, float) { return va - vb * 5.0f; }},
        {OpMultiply, 0.5f, 10.0, [](float va, float vb, float) { return va * vb * 0.5f; }},
        // x / 0 gives 0.
        {OpDivide, 3.0f, 10.0, [](float va, float vb, float) { return vb == 0.0f ? 0.0f : va / vb * 3.0f; }},
        // A pixel whose count equals k is masked out.
        {OpMaskedDivide, 100.0f, 100.0, [](float va, float vb, float vc) { return vc > 100.0f ? va / vb * 100.0f : 0.0f; }},
    };
    for (const auto& c : cases) {
        CILImage result;
        ASSERT_TRUE(combine(a, b, counts, c.op, c.k, c.factor, nullptr, result)) << c.op;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(pixel(result, x, y), c.expected(pixel(a, x, y), pixel(b, x, y), pixel(counts, x, y)), 1e-4)
                    << "op " << c.op << " at " << x << "," << y;
    }
    CILImage same;
    // An image minus itself with k = 1 is zero everywhere, so both ends of the statistics must be
    // exactly 0.
    ASSERT_TRUE(combine(a, a, counts, OpSubtract, 1.0f, 10.0, nullptr, same));
    EXPECT_EQ(same.getMin(), 0.0f);
    EXPECT_EQ(same.getMax(), 0.0f);
    // k at or above every count: nothing passes the mask.
    CILImage masked;
    // The highest count is 300, equal to k, and a count has to exceed k to pass.
    ASSERT_TRUE(combine(a, b, counts, OpMaskedDivide, 300.0f, 10.0, nullptr, masked));
    EXPECT_EQ(masked.getMax(), 0.0f);
    EXPECT_FALSE(combine(a, b, counts, 5, 1.0f, 10.0, nullptr, masked)) << "an unknown operation";
    // Negative pixels stay.
    CILImage negative;
    // With the operands swapped, each pixel is x - (10 + x + 4y) = -10 - 4y, so the values go down
    // to -18 and must not be clipped at 0.
    ASSERT_TRUE(combine(b, a, counts, OpSubtract, 1.0f, 10.0, nullptr, negative));
    EXPECT_LT(negative.getMin(), 0.0f);
}

TEST(ImageMathRulesTest, FluorescenceLevelFactor_Texts_HundredOnlyForHigh)
{
    // The text is compared without regard to letter case, and any other text tried here, the empty
    // one included, gives 10.
    EXPECT_EQ(fluorescenceLevelFactor(QStringLiteral("High")), 100.0);
    EXPECT_EQ(fluorescenceLevelFactor(QStringLiteral("HIGH")), 100.0);
    EXPECT_EQ(fluorescenceLevelFactor(QStringLiteral("Low")), 10.0);
    EXPECT_EQ(fluorescenceLevelFactor(QString()), 10.0);
}

TEST(ImageMathRulesTest, Extents_SizesAndBinnings_CombinedOrRefused)
{
    // A constant image is enough, because only the sizes and binnings decide the answer.
    const auto flat = [](int w, int h, float bin) { return floatImage(w, h, bin, [](int, int) { return 1.0f; }); };
    // Two images fit when size times binning agrees in both directions and one binning is a whole
    // multiple of the other. 512 * 1 matches 256 * 2, but a height of 255 covers only 510. 60 * 2
    // and 40 * 3 both cover 120, yet the ratio 1.5 is refused.
    const struct {
        int wa, ha;
        float ba;
        int wb, hb;
        float bb;
        bool combine;
    } cases[] = {
        {512, 512, 1.0f, 256, 256, 2.0f, true},
        {512, 512, 1.0f, 256, 255, 2.0f, false},
        {64, 64, 4.0f, 256, 256, 1.0f, true},
        {60, 60, 2.0f, 40, 40, 3.0f, false}, // a ratio that is not whole
        {32, 32, 1.0f, 32, 32, 1.0f, true},
    };
    for (const auto& c : cases) {
        QStringList reasons;
        EXPECT_EQ(canCombineExtents(flat(c.wa, c.ha, c.ba), flat(c.wb, c.hb, c.bb), &reasons), c.combine)
            << c.wa << "x" << c.ha << " vs " << c.wb << "x" << c.hb;
        // The reasons are compared as two separate lines in this order, and only for a refused
        // pair.
        if (!c.combine) {
            EXPECT_EQ(reasons, (QStringList{QStringLiteral("Can't combine images"), QStringLiteral("of different sizes.")}));
        }
    }
}

// Counts of 8- and 16-bit pixels are summed without a float copy first: the operands are floats
// with the same values, bit for bit, as summing the float copy gives (up to the largest 16-bit
// value in every pixel of a block), for factors 2, 4 and 5, with B's counts following; sizes that
// the blocks do not tile take the float copy.
TEST(ImageMathRulesTest, MatchBinning_SmallIntegerCountsSummedAsFloats)
{
    struct Case {
        HXSDataTypes type;
        int side, factor;
    };
    // A side of 240 divides evenly by 2, 4 and 5. A side of 243 leaves one row and column over at
    // factor 2, which is the case that takes the float copy.
    const Case cases[] = {{HXS_DT_UINT16, 240, 2}, {HXS_DT_UINT16, 240, 4}, {HXS_DT_UINT8, 240, 5}, {HXS_DT_UINT16, 243, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.side) + " / " + std::to_string(c.factor));
        // The largest value the pixel type holds, used to test the sums at their highest.
        const long top = c.type == HXS_DT_UINT8 ? 255 : 65535;
        CILImage a;
        ASSERT_TRUE(a.InitWithType(c.type, c.side, c.side));
        // The first 8 columns hold the largest value, so the top left block is full of it for
        // every factor used. The rest is a spread of values kept in range by the remainder. Note
        // that setValue takes the row before the column.
        for (long y = 0; y < c.side; ++y)
            for (long x = 0; x < c.side; ++x)
                a.setValue(y, x, static_cast<double>(x < 8 ? top : (x * 7919 + y * 104729) % (top + 1)));
        a.setBinningFactor(1.0f);
        const int bSide = c.side / c.factor;
        // B has exactly the size that A has after reduction, and its binning is the factor, so
        // matching changes A.
        CILImage b = floatImage(bSide, bSide, static_cast<float>(c.factor), [](int x, int y) { return float(x + y); });
        CILImage counts = b;
        // The reference is copied before matching, which works in place, and is turned into floats
        // so that it takes the float road.
        CILImage reference = a;
        reference.ChangeType(HXS_DT_FLOAT);
        // Each run gets its own B and counts, so the first cannot influence the second.
        CILImage b2 = b, counts2 = counts;
        ASSERT_TRUE(matchBinning(reference, b2, &counts2, HXS_UNIT_COUNTS));
        ASSERT_TRUE(matchBinning(a, b, &counts, HXS_UNIT_COUNTS));
        ASSERT_EQ(a.getDataType(), HXS_DT_FLOAT);
        ASSERT_EQ(a.getWidth(), reference.getWidth());
        ASSERT_EQ(a.getHeight(), reference.getHeight());
        EXPECT_EQ(a.binningFactor(), reference.binningFactor());
        // The comparison is by bytes and not by tolerance. The type and both sides are asserted
        // first, so the two buffers have the same length.
        EXPECT_EQ(std::memcmp(a.get_data(), reference.get_data(), a.getDataSize()), 0);
        // A full 16-bit block at factor 4 sums to 65535 * 16 = 1048560, below 2^24, so a float
        // holds it exactly and the equality is fair.
        if (c.side % c.factor == 0) {
            float corner = 0.0f;
            ASSERT_EQ(a.getValue(0, 0, corner), 0);
            EXPECT_EQ(corner, float(top * c.factor * c.factor)) << "a block of the largest value, summed";
        }
        CILImage r1, r2;
        // The matched operands also go through a subtraction, which shows that B and its counts
        // come out equally usable on both roads.
        ASSERT_TRUE(combine(a, b, counts, OpSubtract, 1.5f, 10.0, nullptr, r1));
        ASSERT_TRUE(combine(reference, b2, counts2, OpSubtract, 1.5f, 10.0, nullptr, r2));
        EXPECT_EQ(std::memcmp(r1.get_data(), r2.get_data(), r1.getDataSize()), 0);
    }
}

TEST(ImageMathRulesTest, MatchBinning_CountsAndRadiance_SumOrAverage)
{
    // One scene: 4 per binning-1 pixel in counts, so 16 per binning-2 pixel.
    CILImage a = floatImage(512, 512, 1.0f, [](int, int) { return 4.0f; });
    // Each binning-2 pixel covers a block of 2 x 2 pixels of A, so the same scene reads 4 * 4 = 16
    // here.
    CILImage b = floatImage(256, 256, 2.0f, [](int, int) { return 16.0f; });
    CILImage countsB = b;
    ASSERT_TRUE(matchBinning(a, b, &countsB, HXS_UNIT_COUNTS));
    EXPECT_EQ(a.getWidth(), 256);
    EXPECT_EQ(a.getHeight(), 256);
    EXPECT_EQ(a.binningFactor(), 2.0f);
    EXPECT_NEAR(pixel(a, 100, 100), 16.0f, 1e-4);
    // In radiance the level does not depend on the binning: A - B * 1 is about 0.
    CILImage ra = floatImage(512, 512, 1.0f, [](int x, int) { return 1000.0f + (x / 2) * 2.0f; });
    // Columns 2x and 2x + 1 of A hold the same level as column x of B: columns 6 and 7 of A and
    // column 3 of B are all 1006. The average of a block is therefore exactly B's pixel.
    CILImage rb = floatImage(256, 256, 2.0f, [](int x, int) { return 1000.0f + x * 2.0f; });
    CILImage rcounts = rb;
    ASSERT_TRUE(matchBinning(ra, rb, &rcounts, HXS_UNIT_RADIANCE));
    CILImage difference;
    ASSERT_TRUE(combine(ra, rb, rcounts, OpSubtract, 1.0f, 10.0, nullptr, difference));
    EXPECT_NEAR(difference.getMin(), 0.0f, 1e-3f);
    EXPECT_NEAR(difference.getMax(), 0.0f, 1e-3f);
    // A of the larger binning: B is reduced, and its counts follow.
    CILImage a4 = floatImage(64, 64, 4.0f, [](int, int) { return 1.0f; });
    CILImage b1 = floatImage(256, 256, 1.0f, [](int, int) { return 1.0f; });
    CILImage c1 = b1;
    // The unit decides how the operand is reduced, but the counts image is summed whatever the
    // unit: a 4 x 4 block of ones averages to 1 in B and adds up to 16 in its counts.
    ASSERT_TRUE(matchBinning(a4, b1, &c1, HXS_UNIT_RADIANCE));
    EXPECT_EQ(b1.getWidth(), 64);
    EXPECT_EQ(c1.getWidth(), 64);
    EXPECT_NEAR(pixel(b1, 5, 5), 1.0f, 1e-5) << "radiance averaged";
    EXPECT_NEAR(pixel(c1, 5, 5), 16.0f, 1e-4) << "counts summed";
}

TEST(ImageMathRulesTest, PhotographMask_BrightSubject_MaskOfTheTargetSize)
{
    // A bright disc of radius 15 around the centre on a dark ground, at twice the size of the mask
    // asked for.
    const CILImage photo = floatImage(64, 64, 1.0f, [](int x, int y) { return std::hypot(x - 32, y - 32) < 15 ? 3000.0f : 100.0f; });
    CILImage mask;
    ASSERT_TRUE(photographMask(photo, 50.0f, 32, 32, mask));
    EXPECT_EQ(mask.getWidth(), 32);
    EXPECT_EQ(mask.getDataType(), HXS_DT_FLOAT);
    // Mask pixel (16, 16) lies at (32, 32) of the photograph, the centre of the disc, while (1, 1)
    // lies near the corner, far outside it.
    EXPECT_EQ(pixel(mask, 16, 16), 1.0f);
    EXPECT_EQ(pixel(mask, 1, 1), 0.0f);
    CILImage none;
    // A photograph without pixels is refused by the return value.
    EXPECT_FALSE(photographMask(CILImage(), 50.0f, 32, 32, none));
}

TEST(ImageMathRulesTest, PhotographMask_SixteenBitPhotographAndItsDoubles_SameMask)
{
    // The window cuts the mask from the photograph itself while the threshold's copy has turned
    // into doubles: both must give the same mask, for levels between, on and beyond pixel values,
    // for masks larger and smaller than the target and with a statistics mask on the photograph.
    const auto photoValue = [](int x, int y) { return static_cast<float>((x * 131 + y * 37) % 4000 + (std::hypot(x - 40, y - 30) < 18 ? 20000 : 0)); };
    struct Case {
        const char* name;
        float percent;
        // The photograph is 80 x 64, so these sizes ask for a mask of half, equal and double size.
        long width, height;
        bool statsMask;
    };
    const Case cases[] = {{"half", 50.0f, 40, 32, false},  {"low", 3.3f, 40, 32, false},
                          {"zero", 0.0f, 40, 32, false},   {"all", 100.0f, 40, 32, false},
                          {"above", 140.0f, 40, 32, false}, {"same size", 27.0f, 80, 64, false},
                          {"larger", 27.0f, 160, 128, false}, {"statistics mask", 50.0f, 40, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage photo = floatImage(80, 64, 1.0f, photoValue);
        // The formula gives whole numbers below 24000, so the change to 16 bits loses nothing.
        photo.ChangeType(HXS_DT_UINT16);
        if (c.statsMask) {
            auto* m = new CILROIObject;
            ASSERT_TRUE(m->initMask(1, 80, 64, 0));
            m->AddMaskRect(10, 5, 60, 50, 1);
            photo.setStatsMask(m);
        }
        // The copy is taken after the change to 16 bits and after the statistics mask is set, so
        // both calls start from the same photograph.
        CILImage doubles(photo);
        doubles.ChangeType(HXS_DT_DOUBLE);
        // Without a real change of type both calls would take the same input and the comparison
        // would prove nothing.
        ASSERT_EQ(doubles.getDataType(), HXS_DT_DOUBLE);
        CILImage fromPhoto, fromDoubles;
        ASSERT_TRUE(photographMask(photo, c.percent, c.width, c.height, fromPhoto));
        ASSERT_TRUE(photographMask(doubles, c.percent, c.width, c.height, fromDoubles));
        ASSERT_EQ(fromPhoto.getDataSize(), fromDoubles.getDataSize());
        EXPECT_EQ(std::memcmp(fromPhoto.get_data(), fromDoubles.get_data(), fromPhoto.getDataSize()), 0);
    }
}

TEST(ImageMathRulesTest, PrepareResultFolder_NamesFromRecordText_OnlyOneFolderInsideAndOnlyOwnFiles)
{
    QTemporaryDir root;
    const QString company = root.path() + QStringLiteral("/Morvane");
    ASSERT_TRUE(QDir().mkpath(company));
    // A neighbour of the company folder, and the very folder that the name "../AB_M1" leads to.
    const QString outside = root.path() + QStringLiteral("/AB_M1");
    ASSERT_TRUE(QDir().mkpath(outside));
    hxtest::writeFile(outside + QStringLiteral("/ClickInfo.txt"), "kept");
    for (const char* name : {"../../AB1", "../AB_M1", "", ".", "..", "a/b"}) {
        // The preset text shows that a refused name leaves the output untouched.
        QString folder = QStringLiteral("unchanged");
        EXPECT_EQ(prepareResultFolder(company, QString::fromLatin1(name), &folder), HXS_UNKNOWN_ERROR) << name;
        EXPECT_EQ(folder, QStringLiteral("unchanged")) << name;
    }
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/ClickInfo.txt"))) << "nothing outside is removed";
    // Had "a/b" been accepted, a folder "a" would be listed here.
    EXPECT_EQ(QDir(company).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList()) << "the company folder untouched";

    // A working folder of the same name keeps everything but the tool's own files.
    const QString work = company + QStringLiteral("/PQR_M1");
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/sub")));
    // The first two are the tool's own files, one in capitals to show that names match without
    // regard to letter case. The other two must survive, as must the subfolder.
    for (const char* name : {"/ClickInfo.txt", "/LUMINESCENT.TIF", "/notes.txt", "/.hidden"})
        hxtest::writeFile(work + QLatin1String(name), "x");
    QString folder;
    ASSERT_EQ(prepareResultFolder(company, QStringLiteral("PQR_M1"), &folder), HXS_NO_PROBLEM);
    // The returned path ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(folder, work + QLatin1Char('/'));
    // The Hidden flag is needed for ".hidden" to be listed at all, and sorting by name gives the
    // comparison a fixed order.
    EXPECT_EQ(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("notes.txt"), QStringLiteral("sub")}));
    // A new one is made.
    ASSERT_EQ(prepareResultFolder(company, QStringLiteral("PQR_N1"), &folder), HXS_NO_PROBLEM);
    EXPECT_TRUE(QFileInfo(company + QStringLiteral("/PQR_N1")).isDir());
    // A file of the tool's that cannot be removed fails the folder.
    hxtest::writeFile(work + QStringLiteral("/photograph.tif"), "x");
    {
        // The block ends the guard before the temporary root is destroyed, so the clean-up of the
        // whole tree comes after it.
        hxtest::ReadOnlyFolder readOnly(work);
        EXPECT_EQ(prepareResultFolder(company, QStringLiteral("PQR_M1"), &folder), HXS_UNKNOWN_ERROR);
    }
}
