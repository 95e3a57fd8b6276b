// Calibration texts, view keys of a click, image suggestion and batch folders.

#include "rules/LumPaletteRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Each row gives a calibration text with the status, first field and last field expected from it.
// The rows fix how the parser looks for its factor: only a two-word line whose first word is
// "Open" in any case counts, and blanks, tabs and a carriage return around the words do not
// matter.
TEST(LumCalibration, Parse_TableOfTexts)
{
    using LumPalette::Calibration;
    struct Case { const char* text; Calibration::Status status; const char* first; const char* factor; };
    // A line that does not fit is passed over and the search goes on: in "Open x", "open 7", "Open
    // 9" the first has no number, so the factor is 7 and the 9 is not reached. A zero flux counts
    // as no match, while a negative one makes the whole text Invalid. The factor is kept as typed,
    // so "1.2e5" is not reformatted.
    const Case cases[] = {
        {"#Seq1\n$Cells\n580 2.5e-3\nOpen 1.2e5\n", Calibration::Valid, "Plate", "1.2e5"},
        {"OPEN 3", Calibration::Valid, "Plate", "3"},
        {"  Open  \t 3  \r\n", Calibration::Valid, "Plate", "3"},
        {"Open 0\n", Calibration::NoMatchingFilter, "No matching filter", ""},
        {"Open -2\n", Calibration::Invalid, "Invalid", ""},
        {"Open 2 extra\n580 4\n", Calibration::NoMatchingFilter, "No matching filter", ""},
        {"Open x\nopen 7\nOpen 9\n", Calibration::Valid, "Plate", "7"},
        {"", Calibration::NoMatchingFilter, "No matching filter", ""},
        {"$Open 4\n", Calibration::Valid, "Plate", "4"},
    };
    for (const Case& c : cases) {
        const Calibration r = LumPalette::parseLuminescentCalibration(QStringLiteral("Plate"), QString::fromLatin1(c.text));
        EXPECT_EQ(r.status, c.status) << c.text;
        // Stops the test on a shorter list, since fields 0 and 6 are indexed below.
        ASSERT_EQ(r.fields.size(), 7);
        EXPECT_EQ(r.fields[0], QString::fromLatin1(c.first)) << c.text;
        EXPECT_EQ(r.fields[6], QString::fromLatin1(c.factor)) << c.text;
    }
    // The full layout of a valid result: name, "#" line, "$" line, an empty field, the matched
    // word, an empty field, the factor. The 580 line leaves no trace in it.
    const Calibration full = LumPalette::parseLuminescentCalibration(
        QStringLiteral("Plate"), QStringLiteral("#Seq1\n$Cells\n580 2.5e-3\nOpen 1.2e5\n"));
    EXPECT_EQ(full.fields, (QStringList{"Plate", "Seq1", "Cells", "", "Open", "", "1.2e5"}));
}

// An angle gives three keys: itself, its mirror and 0 for the top view. A file's angle takes
// precedence over the record's, even when it is 0, and the record's counts only with the side flag
// set. Fractions are cut toward zero, so -7.9 gives -7, 7 and 0.
TEST(LumViews, ClickKeys_MirrorFileRecordAndTopView)
{
    struct Case { bool file; float fileAngle; bool record; float recordAngle; bool side; QList<int> keys; };
    const Case cases[] = {
        {true, 10.0f, false, 0.0f, false, {10, -10, 0}},
        {true, 0.0f, true, 12.0f, true, {0}}, // a file without an angle: the top view once
        {false, 0.0f, true, 12.0f, true, {12, -12, 0}},
        {false, 0.0f, true, 12.0f, false, {0}},
        {false, 0.0f, false, 12.0f, true, {0}},
        {true, -7.9f, false, 0.0f, false, {-7, 7, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumPalette::clickViewKeys(c.file, c.fileAngle, c.record, c.recordAngle, c.side), c.keys);
}

TEST(LumSuggestion, NotSuggested_WeakOrMostlyNonPositive)
{
    // The range -10 to 502 spread over 512 bins makes each bin 1 wide, so 10 bins lie at or below
    // zero. An empty range such as 5 to 5 has no bin width and must give 0.
    EXPECT_EQ(LumPalette::nonPositiveBins(-10.0, 502.0), 10);
    EXPECT_EQ(LumPalette::nonPositiveBins(100.0, 600.0), 0);
    EXPECT_EQ(LumPalette::nonPositiveBins(5.0, 5.0), 0);
    // With the whole count in the top bin the share of non-positive pixels is nil, so only the
    // maximum decides: 499.9 is too weak, 500.0 is enough.
    std::vector<double> histogram(512, 0.0);
    histogram[511] = 100.0;
    EXPECT_TRUE(LumPalette::isNotSuggested(0.0, 499.9, histogram, 100));
    EXPECT_FALSE(LumPalette::isNotSuggested(0.0, 500.0, histogram, 100));
    // For -10 to 502 the non-positive bins are 0 to 9, so bin 3 is dark and bin 500 is not. 91 of
    // 100 pixels in the dark is too many, exactly 90 is still accepted.
    std::vector<double> dark(512, 0.0);
    dark[3] = 91.0;
    dark[500] = 9.0;
    EXPECT_TRUE(LumPalette::isNotSuggested(-10.0, 502.0, dark, 100));
    dark[3] = 90.0;
    dark[500] = 10.0;
    EXPECT_FALSE(LumPalette::isNotSuggested(-10.0, 502.0, dark, 100));
    // The same counts over 100 to 600 have no non-positive bin, so bin 3 no longer speaks against
    // the image.
    EXPECT_FALSE(LumPalette::isNotSuggested(100.0, 600.0, dark, 100));
}

TEST(LumBatch, Folders_SequenceFoldersOfAParent)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    QDir dir(parent.path());
    // The names cover an ending in either case, no ending at all, and "_SEQ" in the middle, which
    // does not qualify.
    for (const char* name : {"A_SEQ", "b_seq", "C", "x_SEQ_old"})
        ASSERT_TRUE(dir.mkdir(QString::fromLatin1(name)));
    QFile file(dir.filePath(QStringLiteral("C_SEQ.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // QDir::Dirs drops C_SEQ.txt here, before the rule sees the list.
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(LumPalette::batchSequenceFolders(entries), (QStringList{"A_SEQ", "b_seq"}));
    // The rule sorts by itself and ignores case: a plain character order would put "B_SEQ" before
    // "a_seq".
    EXPECT_EQ(LumPalette::batchSequenceFolders({"z_SEQ", "B_SEQ", "a_seq"}), (QStringList{"a_seq", "B_SEQ", "z_SEQ"}));
}

// The upper bound has a small tolerance: 2.000005 passes and 2.00001 does not. At the lower end
// 0.99999 is already refused, as are an empty text and one that is no number.
TEST(LumEntries, IndexOfRefraction_AcceptedRange)
{
    for (const char* ok : {"1", "1.4", "2", "2.000005"})
        EXPECT_TRUE(LumPalette::isIndexOfRefractionAcceptable(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"0.99999", "2.00001", "2.0001", "abc", ""})
        EXPECT_FALSE(LumPalette::isIndexOfRefractionAcceptable(QString::fromLatin1(bad))) << bad;
}

TEST(LumEntries, RangedCells_AcceptedFormattedOthersMarked)
{
    struct Case { const char* text; double limit; bool ok; const char* cell; };
    const Case radiance[] = {{"5", 1.2e4, true, "5.00e+00"},   {"0.5", 1.2e4, false, "0.5???"},
                             {"0.5???", 1.2e4, false, "0.5???"}, {"7", 1.2e4, true, "7.00e+00"},
                             {"abc", 1.2e4, false, "abc???"},   {"2e5", 1.2e4, false, "2e5???"}};
    for (const Case& c : radiance) {
        const LumPalette::RangedEntry e = LumPalette::minRadianceEntry(QString::fromLatin1(c.text), c.limit);
        EXPECT_EQ(e.accepted, c.ok) << c.text;
        EXPECT_EQ(e.cell, QString::fromLatin1(c.cell)) << c.text;
        if (!c.ok) {
            // The hint of a refused entry ends with the upper limit, 1.2e4 written in the format
            // of the cells.
            EXPECT_TRUE(e.hint.endsWith(QStringLiteral("1.20e+04"))) << e.hint.toStdString();
        } else {
            EXPECT_TRUE(e.hint.isEmpty());
        }
    }
    // Dynamic ranges are shown with one decimal, so 12.34 becomes 12.3, and the limit passed in
    // appears as the upper bound in the hint.
    const LumPalette::RangedEntry range = LumPalette::dynamicRangeEntry(QStringLiteral("12.34"), 3000.0);
    EXPECT_TRUE(range.accepted);
    EXPECT_EQ(range.cell, QStringLiteral("12.3"));
    const LumPalette::RangedEntry high = LumPalette::dynamicRangeEntry(QStringLiteral("4000"), 3000.0);
    EXPECT_EQ(high.cell, QStringLiteral("4000???"));
    EXPECT_EQ(high.hint, QStringLiteral("Invalid dynamic range value entered - should be between 1.0 - 3000.0"));
}

// Numbers are read from the left until the text stops fitting, and the return value is how many
// were read. In " 620 ,20,1" the blank before the comma ends the reading after one number, while
// blanks after a comma are skipped.
TEST(LumFilterBand, Parse_CommaSeparatedInTheCLocale)
{
    struct Case { const char* text; int read; float v[3]; };
    const Case cases[] = {{"580, 20, 0.9", 3, {580, 20, 0.9f}}, {"600,20,1", 3, {600, 20, 1}},
                          {" 620 ,20,1", 1, {620, -1, -1}},     {"5.8e2, 2e1, .5", 3, {580, 20, 0.5f}},
                          {"580; 20; 1", 1, {580, -1, -1}},     {"abc", 0, {-1, -1, -1}},
                          {"640, 20", 2, {640, 20, -1}}};
    for (const Case& c : cases) {
        // The -1 values show which slots the parser left untouched: "640, 20" returns 2 and the
        // third slot must still be -1.
        float v[3] = {-1, -1, -1};
        EXPECT_EQ(LumPalette::parseFilterBand(QString::fromLatin1(c.text), v), c.read) << c.text;
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(v[k], c.v[k]) << c.text << " " << k;
    }
}
