// The pure rules of sequences, each from a table of cases: click-number suffixes and the click
// numbers of a numbered sequence, version tests, filter wavelengths, trans-illumination spot
// lists, decay factors and the graph-control texts.

#include "hxcore/sequence/HXSSequenceTextRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hxsequence;

// A marker "_SEQ" or "_VYR" decides the split when present: the base ends right after it and the
// rest is the suffix, even if digits follow. Without a marker the cut comes after the last digit,
// so "ABC20240101120000AB" gives "AB", and "abc", which has no digit, becomes all suffix with an
// empty base. In each row base plus suffix gives the input back.
TEST(SequenceTextRules, SplitClickNumberSuffix_Table_BaseAndSuffix)
{
    struct Case {
        const char* input;
        const char* base;
        const char* suffix;
    };
    const Case cases[] = {
        {"ABC_SEQ2", "ABC_SEQ", "2"},
        {"ABC20240101120000_SEQ_2", "ABC20240101120000_SEQ", "_2"},
        {"ABC20240101120000AB", "ABC20240101120000", "AB"},
        {"ABC123", "ABC123", ""},
        {"abc", "", "abc"},
        {"XYZ_VYR7", "XYZ_VYR", "7"},
        {"ABC_seq2", "ABC_seq2", ""}, // the marker is case-sensitive
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that a row such as "ABC123" passes only if the function clears the
        // output argument when there is no suffix.
        QString suffix = QStringLiteral("stale");
        EXPECT_EQ(splitClickNumberSuffix(QString::fromLatin1(c.input), suffix), QString::fromLatin1(c.base)) << c.input;
        EXPECT_EQ(suffix, QString::fromLatin1(c.suffix)) << c.input;
    }
}

TEST(SequenceTextRules, AdaptClickNumberToSequence_Table_SuffixOnlyForTheSequencesClicks)
{
    struct Case {
        const char* sequence;
        const char* click;
        const char* joined;
    };
    // The suffix is joined on only when the click number starts with the part of the sequence
    // number before the marker. "DEF_VYR3" has prefix "DEF" and suffix "3", so "DEF20240101"
    // becomes "DEF202401013", while the XYZ click does not match "ABC20240101120000" and stays
    // unchanged.
    const Case cases[] = {
        {"ABC20240101120000_SEQ_2", "ABC20240101120000", "ABC20240101120000_2"},
        {"ABC20240101120000_SEQ_2", "XYZ20240101120000", "XYZ20240101120000"},
        {"ABC20240101120000_SEQ", "ABC20240101120000", "ABC20240101120000"},
        {"DEF_VYR3", "DEF20240101", "DEF202401013"},
        {"GHI", "GHI01", "GHI01"},           // no digit, no marker: the empty prefix matches nothing
        {"SEQLOADA", "SEQLOADA01", "SEQLOADA01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adaptClickNumberToSequence(QString::fromLatin1(c.sequence), QString::fromLatin1(c.click)),
                  QString::fromLatin1(c.joined))
            << c.sequence << " " << c.click;
}

TEST(SequenceTextRules, IsVersion4_3OrLater_Table)
{
    // Parts compare as numbers, so 4.10 is later than 4.3 although it sorts before it as text. A
    // minor part is required: "5" alone is false, and so is the empty second part of "4..3".
    const std::pair<const char*, bool> cases[] = {
        {"4.3", true},   {"4.10", true}, {"4.3.1", true}, {"5.0", true}, {"5", false},
        {"4.2.1", false}, {"4.2", false}, {"", false},     {"x.y", false}, {"4..3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isVersion4_3OrLater(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(SequenceTextRules, WavelengthText_Table)
{
    struct Case {
        const char* filter;
        bool withUnit;
        bool includeOpen;
        const char* text;
    };
    // Only a positive number yields a wavelength; names and "0" give an empty text. The unit is
    // matched in either case, and "Open" is passed through only when includeOpen is set.
    const Case cases[] = {
        {"600nm", true, false, "600 nm"},   // the unit is not given twice
        {"600", true, false, "600 nm"},
        {"600", false, false, "600"},
        {"600NM", false, false, "600"},
        {"Open", true, true, "Open"},
        {"open", true, false, ""},
        {"GFP", true, false, ""},
        {"0", true, false, ""},
        {"nm", true, false, ""},             // "nm" first is no unit: not a number either
    };
    for (const Case& c : cases)
        EXPECT_EQ(wavelengthText(QString::fromLatin1(c.filter), c.withUnit, c.includeOpen), QString::fromLatin1(c.text))
            << c.filter;
}

TEST(SequenceTextRules, SplitSpotEntries_Table)
{
    // A trailing semicolon adds no empty entry. In a list, blanks are dropped before an entry but
    // kept after it, hence "2 ", whereas a lone value is trimmed on both sides.
    const std::pair<const char*, QStringList> cases[] = {
        {" 1.5 ", {QStringLiteral("1.5")}},
        {"1;2;3", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"1;2;3;", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"1; 2 ;  3", {QStringLiteral("1"), QStringLiteral("2 "), QStringLiteral("3")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitSpotEntries(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(SequenceTextRules, DecayCorrectionFactors_Table)
{
    struct Case {
        QVector<QString> times;
        double halfLife;
        bool result;
        QVector<double> factors;
    };
    // The factor is 2^((t - t0) / halfLife): for 220 with t0 = 100 and a half-life of 60 that is
    // 2^2 = 4. A half-life of zero or less returns false, yet still gives one 0.0 per time. No
    // times at all counts as success.
    const Case cases[] = {
        {{"100", "160", "220"}, 60.0, true, {1.0, 2.0, 4.0}},
        {{"100", "", "220"}, 60.0, true, {1.0, 1.0, 4.0}},   // a missing time takes the one before
        {{"", "100", "160"}, 60.0, true, {1.0, 1.0, 2.0}},   // t0 is the first time found
        {{"100", "160"}, 0.0, false, {0.0, 0.0}},
        {{"100", "160"}, -5.0, false, {0.0, 0.0}},
        {{}, 60.0, true, {}},
    };
    for (const Case& c : cases) {
        // The leftover 9.0 shows whether the function replaces the old contents, which matters
        // most for the row with no times.
        QVector<double> factors = {9.0};
        EXPECT_EQ(decayCorrectionFactors(c.times, c.halfLife, factors), c.result);
        // Must be an ASSERT: with differing sizes the loop below would index past the end of
        // c.factors.
        ASSERT_EQ(factors.size(), c.factors.size());
        for (int i = 0; i < factors.size(); ++i)
            EXPECT_NEAR(factors[i], c.factors[i], 1e-12) << i;
    }
}

TEST(SequenceTextRules, GraphControlTexts_Table)
{
    // Range mode: the later rule wins.
    EXPECT_EQ(rangeModeText(false, false, false, true), QStringLiteral("autoAll"));
    // The last argument chooses between "Each" and "All", but counts only for the auto and full
    // modes; manual stays "manualAll" with it set.
    EXPECT_EQ(rangeModeText(true, false, false, true), QStringLiteral("autoEach"));
    EXPECT_EQ(rangeModeText(true, false, false, false), QStringLiteral("autoAll"));
    EXPECT_EQ(rangeModeText(false, true, false, true), QStringLiteral("fullEach"));
    EXPECT_EQ(rangeModeText(false, true, false, false), QStringLiteral("fullAll"));
    EXPECT_EQ(rangeModeText(false, false, true, true), QStringLiteral("manualAll"));
    // With all three mode flags set, manual wins over full and auto.
    EXPECT_EQ(rangeModeText(true, true, true, false), QStringLiteral("manualAll"));

    EXPECT_EQ(colorTableIndex(QStringLiteral("bluehot")), 3);
    EXPECT_EQ(colorTableIndex(QStringLiteral("Grays")), 0);
    // The whole name must match: "Blue" is not taken for "bluehot", which has index 3.
    EXPECT_EQ(colorTableIndex(QStringLiteral("Blue")), 10);
    // An unknown name gives -1, not the valid index 0.
    EXPECT_EQ(colorTableIndex(QStringLiteral("Magenta")), -1);

    EXPECT_EQ(calibrationUnit(QStringLiteral("Photons")), 1);
    EXPECT_EQ(calibrationUnit(QStringLiteral("counts")), 0);
    EXPECT_EQ(calibrationUnit(QStringLiteral("radiant efficiency")), 2);
    // Must stay distinct from "radiant efficiency", which contains the same word but is unit 2.
    EXPECT_EQ(calibrationUnit(QStringLiteral("Efficiency")), 3);
    EXPECT_EQ(calibrationUnit(QStringLiteral("lux")), -1);

    // The reverse mapping returns lower-case names, so "Photons" goes to 1 and comes back as
    // "photons".
    EXPECT_EQ(calibrationText(0), QStringLiteral("counts"));
    EXPECT_EQ(calibrationText(1), QStringLiteral("photons"));
    EXPECT_EQ(calibrationText(2), QStringLiteral("radiant efficiency"));
    EXPECT_EQ(calibrationText(3), QStringLiteral("efficiency"));
}
