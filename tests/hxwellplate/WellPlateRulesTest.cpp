// The well-plate tool's pure rules, from tables.

#include "rules/HXWellPlateRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace hxwellplate;

// Orientation 0 letters the rows and numbers the columns, while orientation 1 numbers the rows and
// letters the columns backwards. Indexes are zero-based and the printed numbers start at 1.
TEST(WellPlateRules, Lettering_Layouts_HeadersAndWellTexts)
{
    // "4 x 6": 6 rows by 4 columns, columns lettered from the last letter.
    EXPECT_EQ(headerLetter(1, 0, 4), "D");
    // With orientation 1 the letter counts back from the last one: of 4 columns, index 0 is D and
    // index 3 is A. With 8 columns, index 0 is H.
    EXPECT_EQ(headerLetter(1, 3, 4), "A");
    EXPECT_EQ(headerLetter(1, 0, 8), "H");
    // With orientation 0 the letter counts up from A, so index 3 is D.
    EXPECT_EQ(headerLetter(0, 3, 4), "D");
    EXPECT_EQ(encodeRowColPos(1, 0, 0, 4), "1D");
    // Row index 5 prints as 6, and column index 3 of 4 is the last one and so gets A. The number
    // stands first in this orientation.
    EXPECT_EQ(encodeRowColPos(1, 5, 3, 4), "6A");
    EXPECT_EQ(encodeRowColPos(0, 3, 5, 6), "D6");
    EXPECT_EQ(encodeRowColPos(0, 7, 11, 12), "H12");
    // An orientation other than 0 and 1 gives an empty text and not a guessed position.
    EXPECT_EQ(encodeRowColPos(2, 1, 1, 4), "");
    // Both corners belong to the range: row 1, column 1 is B2 and row 3, column 4 is D5.
    EXPECT_EQ(encodeRange(0, 1, 1, 3, 4, 6), "B2 : D5");

    const QList<PlateLayout>& layouts = plateLayouts();
    // The checks below index the list directly, so a wrong size has to stop the test here.
    ASSERT_EQ(layouts.size(), 4);
    EXPECT_EQ(layouts[3].strGridType, "Grid96");
    EXPECT_EQ(layouts[3].nRows, 8);
    EXPECT_EQ(layouts[3].nColumns, 12);
    EXPECT_EQ(layouts[3].lROIType, 0x10000053L);
    EXPECT_EQ(layouts[0].nOrientation, 1);
    EXPECT_EQ(layouts[1].nOrientation, 0);
}

// The reverse of the encoding above. A text that cannot be split into two corners, or an unknown
// orientation, must set all four results to -1.
TEST(WellPlateRules, DecodeRowColPos_Texts_Corners)
{
    // The field first is the letter of index 0. In "1D : 3B" it is D, so D gives column 0 and B
    // gives column 2, while the numbers 1 and 3 give rows 0 and 2.
    struct Case {
        QString text;
        int orientation;
        QChar first;
        int r1, c1, r2, c2;
    } cases[] = {
        {QStringLiteral("B2 : D5"), 0, QLatin1Char('A'), 1, 1, 3, 4},
        {QStringLiteral("1D : 3B"), 1, QLatin1Char('D'), 0, 0, 2, 2},
        {QStringLiteral("A1 : A3"), 0, QLatin1Char('A'), 0, 0, 0, 2},
        {QString(), 0, QLatin1Char('A'), -1, -1, -1, -1},
        {QStringLiteral("B2"), 0, QLatin1Char('A'), -1, -1, -1, -1},
        {QStringLiteral("B2 : D5"), 3, QLatin1Char('A'), -1, -1, -1, -1},
        // A number that does not read counts as 0, giving -1.
        {QStringLiteral("Bx : D5"), 0, QLatin1Char('A'), 1, -1, 3, 4},
    };
    for (const Case& c : cases) {
        // The start value 9 occurs in no expected result, so an output that the function leaves
        // unwritten is caught, also in the cases that expect -1.
        int r1 = 9, c1 = 9, r2 = 9, c2 = 9;
        decodeRowColPos(c.text, c.orientation, c.first, &r1, &c1, &r2, &c2);
        EXPECT_EQ(r1, c.r1) << c.text.toStdString();
        EXPECT_EQ(c1, c.c1) << c.text.toStdString();
        EXPECT_EQ(r2, c.r2) << c.text.toStdString();
        EXPECT_EQ(c2, c.c2) << c.text.toStdString();
    }
}

TEST(WellPlateRules, WellAmount_DyeAndCells_MoleculesOrValue)
{
    // For dye molecules the amount is volume times value times 6.022e8, here 100 * 10 * 6.022e8 =
    // 6.022e11. The next check states that product as a plain number.
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("10"), true, QStringLiteral("100")), 100.0f * 10.0f * 6.022e8f);
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("10"), true, QStringLiteral("100")), 6.022e11f);
    // A volume not above 1 µL, or unreadable, counts as 1.
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("10"), true, QStringLiteral("0.5")), 10.0f * 6.022e8f);
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("10"), true, QStringLiteral("abc")), 10.0f * 6.022e8f);
    // For cells the typed value is the amount itself and the volume of 100 has no effect.
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("2000"), false, QStringLiteral("100")), 2000.0f);
    // A background mark or an empty cell does not read as a number and gives 0, which lets a
    // caller tell it from a real amount.
    EXPECT_FLOAT_EQ(wellAmount(QStringLiteral("Bkg"), false, QString()), 0.0f);
    EXPECT_FLOAT_EQ(wellAmount(QString(), true, QStringLiteral("5")), 0.0f);
}

// The factor follows the version as written: "4.4" and "4.8" give 1, but "4.4.0" and "4.8.0" give
// 4. An empty or unreadable version also gives 4.
TEST(WellPlateRules, VersionFactor_Versions_OneOrFour)
{
    struct Case {
        const char* version;
        float factor;
    } cases[] = {{"4.8.4", 1.0f}, {"4.3.1", 1.0f}, {"4.8", 1.0f}, {"5.0", 1.0f}, {"4.4", 1.0f},
                 {"4.4.0", 4.0f}, {"4.2.9", 4.0f}, {"4.8.0", 4.0f}, {"4.2", 4.0f}, {"4", 4.0f},
                 {"", 4.0f},      {"abc", 4.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(versionFactor(QString::fromLatin1(c.version)), c.factor) << c.version;
}

TEST(WellPlateRules, FitDilutionSeries_Lines_SlopeAndFittedValues)
{
    // The points lie exactly on y = 2x + 1, so y is 3, 5, 9 and 17 and the fit should return slope
    // 2 and intercept 1.
    const QVector<float> x = {1.0f, 2.0f, 4.0f, 8.0f};
    QVector<float> y;
    for (float v : x)
        y.append(2.0f * v + 1.0f);
    float fSlope = 0.0f, fIntercept = 0.0f;
    QVector<float> fitted;
    ASSERT_TRUE(fitDilutionSeries(x, y, &fSlope, &fIntercept, &fitted));
    // The fit is numerical and does not hit the line exactly, hence the tolerances.
    EXPECT_NEAR(fSlope, 2.0f, 1e-3f);
    EXPECT_NEAR(fIntercept, 1.0f, 1e-2f);
    ASSERT_EQ(fitted.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(fitted[i], y[i], 1e-2f);

    // The fluorescent conversion of that slope.
    float fBrightness = 0.0f;
    // The slope is both input and output. The call multiplies it by 4, so 2 becomes 8 and the
    // tolerance grows from 1e-3 to 4e-3 with it.
    applyBrightness(&fSlope, &fBrightness);
    EXPECT_NEAR(fSlope, 8.0f, 4e-3f);
    // The value is divided by the expected one because an absolute tolerance would mean little at
    // this size.
    EXPECT_NEAR(fBrightness / 2.094e18f, 1.0f, 1e-3f);

    // Two points are too few; a series without spread has no line.
    EXPECT_FALSE(fitDilutionSeries({1.0f, 2.0f}, {3.0f, 5.0f}, &fSlope, &fIntercept, &fitted));
    EXPECT_FALSE(fitDilutionSeries({1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, &fSlope, &fIntercept, &fitted));
    // The list still held four values from the good fit, so this shows that a refused fit clears
    // it and leaves no stale line behind.
    EXPECT_TRUE(fitted.isEmpty());
}

TEST(WellPlateRules, Numbers_TableAndFile_ThreeDecimals)
{
    // A stored slope of 8e-16 times 100, as the result table shows it.
    EXPECT_EQ(tableNumber(8e-16f * 100.0f), "8.000e-14");
    EXPECT_EQ(tableNumber(2.094e5f), "2.094e+05");
    // The same slope with the factor 4 of an earlier version: 8e-14 * 4 = 3.2e-13.
    EXPECT_EQ(tableNumber(4.0f * (8e-16f * 100.0f)), "3.200e-13");
    EXPECT_EQ(tableNumber(2.094e5f * 4.0f), "8.376e+05");
    EXPECT_EQ(xmlNumber(12345.678f), "1.235e+04");
    EXPECT_EQ(xmlNumber(0.0f), "0.000e+00");
    EXPECT_EQ(xmlNumber(-2.5e-7f), "-2.500e-07");
    // The file keeps four significant digits, so 12345.678 comes back as 12350. Comparisons after
    // saving and loading need a tolerance for this.
    EXPECT_FLOAT_EQ(xmlNumber(12345.678f).toFloat(), 12350.0f);
}

TEST(WellPlateRules, CustomLessThan_Names_TotalOrder)
{
    // Plain numbers come first by value, so 5 stands before 12. Names with the same head go by
    // their number, so WPQUANT_2 stands before WPQUANT_10.
    QStringList names = {"abc", "WPQUANT_10", "12", "WPQUANT_2", "5", "WPQUANT_1"};
    std::stable_sort(names.begin(), names.end(), SCustomLessThan());
    EXPECT_EQ(names, QStringList({"5", "12", "WPQUANT_1", "WPQUANT_2", "WPQUANT_10", "abc"}));

    // The set that has no order under the head-and-number rule alone is ordered here.
    QStringList cycle = {"9_x", "10", "9"};
    // Sorting needs a consistent order, because a comparison that runs in a circle makes the
    // result of the sort undefined. Here both plain numbers come before 9_x.
    std::stable_sort(cycle.begin(), cycle.end(), SCustomLessThan());
    EXPECT_EQ(cycle, QStringList({"9", "10", "9_x"}));
    const SCustomLessThan less;
    // Case counts in the comparison: a capital Z sorts before a small a.
    EXPECT_TRUE(less("Zeta", "alpha"));
    EXPECT_FALSE(less("alpha", "Zeta"));
    // No name may be less than itself, which the sort algorithms require of any comparison.
    for (const QString& a : names)
        EXPECT_FALSE(less(a, a));
}

TEST(WellPlateRules, FileNames_SameSecond_SuffixedAndChecked)
{
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The prefix already ends in a dash and the function adds one more before the date, which
    // explains the double dash in the result file names.
    EXPECT_EQ(getNewFileName(QStringLiteral("WpQuant-"), moment), "WpQuant--20260304-050607");
    QStringList taken = {"a.xml", "a_2.xml"};
    // The plain name is tried first and then suffixes from _2 upwards. a.xml and a_2.xml are
    // taken, so a_3 is next. The check receives the name with its extension.
    EXPECT_EQ(uniqueName("a", ".xml", [&](const QString& n) { return taken.contains(n); }), "a_3.xml");
    EXPECT_EQ(uniqueName("b", ".xml", [&](const QString& n) { return taken.contains(n); }), "b.xml");

    // A component must be one name within a folder. Empty text, the two dot names, both kinds of
    // slash and a colon are refused.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:d"})
        EXPECT_FALSE(isPlainComponent(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isPlainComponent(QStringLiteral("WpQuant--1.xml")));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Données 实验"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/WpQuantResults")));
    // Only the folder was created, not x.xml, so a path is accepted before its file exists.
    EXPECT_EQ(pathInside(folder, QStringLiteral("WpQuantResults/x.xml")), folder + QStringLiteral("/WpQuantResults/x.xml"));
    // An empty result stands for a refusal, so callers have to test for it before they use the
    // path.
    EXPECT_TRUE(pathInside(folder, QStringLiteral("../x.xml")).isEmpty());
    EXPECT_TRUE(pathInside(folder, QStringLiteral("/etc/passwd")).isEmpty());
    // A link that leads out of the folder is refused.
    ASSERT_TRUE(QFile::link(dir.path(), folder + QStringLiteral("/out")));
    EXPECT_TRUE(pathInside(folder, QStringLiteral("out/x.xml")).isEmpty());
}

TEST(WellPlateRules, ArchiveEntry_WriteThenParse_RowsScaledByVersion)
{
    // A luminescent row has two texts, emission and flux, and a fluorescent one has four.
    const QList<QStringList> lumRows = {{"520", "1.500e+03"}, {"500", "2.000e+03"}};
    const QString lum = archiveEntryText("4.8.4", "SEQ1", false, "Cells", lumRows);
    // The first three lines carry the version, the title and the sample type behind @, # and $. A
    // tab follows every value, the last one too.
    EXPECT_EQ(lum, "@4.8.4\n#SEQ1\n$Cells\nEm[nm]\tTotalFlux/cell\n520\t1.500e+03\t\n500\t2.000e+03\t\n");
    EXPECT_EQ(parseArchiveEntry(lum, false), lumRows);

    const QList<QStringList> flRows = {{"465", "520", "2.094e+05", "8.000e-14"}};
    const QString fl = archiveEntryText("4.8.4", "C1", true, "Dye molecules", flRows);
    EXPECT_TRUE(fl.startsWith("@4.8.4\n#C1\n$Dye molecules\nEx[nm]\tEm[nm]\tBrightness\tSlope\n"));
    // The two values are read as numbers and printed anew, so 2.094e+05 returns as 209400. The
    // luminescent rows above come back with their texts unchanged.
    EXPECT_EQ(parseArchiveEntry(fl, true), QList<QStringList>({{"465", "520", "209400", "8e-14"}}));

    // Earlier forms (or no version line) load the two values times 4; the texts never scale.
    for (const char* version : {"@4.2.9\n", "@4.8.0\n", ""}) {
        const QString text = QString::fromLatin1(version) + "465 520 1.0e+05 2.0e-14\n";
        // 1.0e5 * 4 = 400000 and 2.0e-14 * 4 = 8e-14, while 465 and 520 stay as they are. The row
        // is split at blanks here and at tabs above.
        EXPECT_EQ(parseArchiveEntry(text, true), QList<QStringList>({{"465", "520", "400000", "8e-14"}})) << version;
    }
    for (const char* version : {"@4.3.1\n", "@4.8\n"}) {
        const QString text = QString::fromLatin1(version) + "465 520 1.0e+05 2.0e-14\n";
        // 4.8 loads unscaled although 4.8.0 above is scaled, in line with the version factor
        // table.
        EXPECT_EQ(parseArchiveEntry(text, true), QList<QStringList>({{"465", "520", "100000", "2e-14"}})) << version;
    }
    // Zero values and other token counts add no row.
    EXPECT_TRUE(parseArchiveEntry("@4.8.4\n465 520 0 2\n465 520 3\n", true).isEmpty());
    EXPECT_TRUE(parseArchiveEntry("@4.8.4\n520 0\n520 1 2\n", false).isEmpty());
}
