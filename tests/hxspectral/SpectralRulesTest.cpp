// The palette's pure rules from tables: which filters make a spectral sequence, views, the
// number texts and short names of the results tree, its ROI order, saved names and export names.

#include "rules/HXSpectralRules.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

// Checks free functions of hxspectral with literal inputs, without a palette, a dataset or a
// window. The tests share no state, so they can run in any order. The tables are walked with
// EXPECT checks, so a failing row is reported by its name or input and the rows after it still
// run.
TEST(SpectralRules, CountsSpectralFilters_Table_TwoDistinctFiltersInRange)
{
    struct Case {
        const char* name;
        QStringList filters;
        bool valid;
    };
    // Two distinct texts inside the range are needed. Blanks are trimmed before comparing, but the
    // texts are not compared as numbers: " 560 " equals "560", while "560.0" is a second filter.
    const Case cases[] = {
        {"one filter", {"560", "560", "560"}, false},
        {"two filters", {"560", "580"}, true},
        {"380 does not count", {"380", "560"}, false},
        {"1000 does not count", {"560", "1000"}, false},
        {"400 counts", {"400", "999"}, true},
        {"blanks around one filter", {"560", " 560 "}, false},
        {"560 and 560.0 are two", {"560", "560.0"}, true},
        {"open and unreadable count 0", {"Open", "abc", "560"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hxspectral::countsSpectralFilters(c.filters), c.valid) << c.name;
}

TEST(SpectralRules, ViewOfAngle_FractionsOfADegree_SameView)
{
    // The fraction is dropped, not rounded: 89.7 gives 89, the same view as 89.2.
    EXPECT_EQ(hxspectral::viewOfAngle(89.7), 89);
    EXPECT_EQ(hxspectral::viewOfAngle(89.2), 89);
    EXPECT_EQ(hxspectral::viewOfAngle(90.0), 90);
}

TEST(SpectralRules, NumberTexts_Table_ExponentsShortened)
{
    // The plus sign and leading zeros of the exponent go and a minus stays. A zero exponent goes
    // entirely, and the mantissa keeps its trailing zeros.
    const QPair<QString, QString> exponents[] = {
        {"1.23e+05", "1.23e5"}, {"4.00e-03", "4.00e-3"}, {"7.10e+00", "7.10"}, {"5.5", "5.5"}};
    for (const auto& c : exponents)
        EXPECT_EQ(hxspectral::adjustExpValue(c.first), c.second) << c.first.toStdString();
    EXPECT_EQ(hxspectral::depthText(2.5, 0.25), QStringLiteral("2.500 +/- 0.250"));
    EXPECT_EQ(hxspectral::fluxText(1.5e10, 2.0e8), QStringLiteral("1.50e10 +/- 2.00e8"));
}

TEST(SpectralRules, ShortOpticalName_Table_FileStem)
{
    EXPECT_EQ(hxspectral::shortOpticalName(QStringLiteral("/lib/OptProp-Muscle.txt"), QStringLiteral("OptProp-")),
              QStringLiteral("Muscle"));
    // Outer blanks and an upper-case extension must not hinder the stripping.
    EXPECT_EQ(hxspectral::shortOpticalName(QStringLiteral(" data/Spectrum-B16F10.TXT "), QStringLiteral("Spectrum-")),
              QStringLiteral("B16F10"));
    EXPECT_EQ(hxspectral::shortOpticalName(QStringLiteral("Mouse Tissue"), QStringLiteral("OptProp-")),
              QStringLiteral("Mouse Tissue"));
}

TEST(SpectralRules, RoiLessThan_NumbersByValue_TextsOtherwise)
{
    QStringList names = {"ROI 2", "ROI 10", "ROI 1"};
    // As plain text "ROI 10" would sort before "ROI 2".
    std::stable_sort(names.begin(), names.end(), hxspectral::roiLessThan);
    EXPECT_EQ(names, QStringList({"ROI 1", "ROI 2", "ROI 10"}));
    // Same number, or both without one and the same remainder: neither goes first.
    EXPECT_FALSE(hxspectral::roiLessThan("BKG 1", "ROI 1"));
    EXPECT_FALSE(hxspectral::roiLessThan("ROI 1", "BKG 1"));
    // Names without a number tie, so a stable sort leaves them in their given order, not the
    // alphabetical one.
    EXPECT_FALSE(hxspectral::roiLessThan("Tumor", "Liver"));
    EXPECT_FALSE(hxspectral::roiLessThan("Liver", "Tumor"));
}

TEST(SpectralRules, SavedAndExportNames_Table)
{
    EXPECT_EQ(hxspectral::savedMenuName(QStringLiteral("Tumour(new)")), QStringLiteral("Tumour"));
    EXPECT_EQ(hxspectral::savedMenuName(QStringLiteral("SpIm_3(new)")), QStringLiteral("SpIm_3"));
    // Only a "(new)" at the end is removed.
    EXPECT_EQ(hxspectral::savedMenuName(QStringLiteral("(new) kept")), QStringLiteral("(new) kept"));
    struct Case {
        const char* name;
        const char* filter;
        const char* expected;
    };
    // A .txt or .csv already there is kept, in either case and even against the filter. Another
    // suffix such as .dat counts as part of the name, and a final dot is not doubled.
    const Case cases[] = {
        {"/t/a", "*.txt", "/t/a.txt"},     {"/t/a.", "*.csv", "/t/a.csv"},   {"/t/a.CSV", "*.txt", "/t/a.CSV"},
        {"/t/a.dat", "*.txt", "/t/a.dat.txt"}, {"/t/a.txt", "*.csv", "/t/a.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hxspectral::exportFileName(QString::fromLatin1(c.name), QString::fromLatin1(c.filter)),
                  QString::fromLatin1(c.expected))
            << c.name;
    // With the third argument given, .txt no longer counts as an extension to keep, so .csv is
    // appended.
    EXPECT_EQ(hxspectral::exportFileName(QStringLiteral("/t/p.txt"), QStringLiteral("*.csv"), QStringLiteral("csv")),
              QStringLiteral("/t/p.txt.csv"));
    EXPECT_TRUE(hxspectral::exportNameFits(QStringLiteral("/t/") + QString(185, QLatin1Char('a'))));
    EXPECT_FALSE(hxspectral::exportNameFits(QStringLiteral("/t/") + QString(186, QLatin1Char('a'))));
    // The quotes keep a decimal comma from splitting the cell into two columns.
    EXPECT_EQ(hxspectral::exportCell(QStringLiteral("1,5")), QStringLiteral("\"1,5\""));
    EXPECT_EQ(hxspectral::exportCell(QStringLiteral("ROI 1")), QStringLiteral("ROI 1"));
}
