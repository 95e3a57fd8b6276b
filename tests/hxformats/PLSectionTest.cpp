/*
 * Pins down how one section of a record file is parsed, looked up, edited and written. Body text
 * goes into a CPLSection as an ordered list of entries, pairs and comment lines alike; look-ups
 * ignore case, and saving writes the entries back in order under a head line. Most tests build a
 * section with loaded(), act on it and compare either a status code or the exact text from
 * written(). The last group covers readLine and getNextSection, which cut a raw buffer into lines
 * and sections and share a position that the caller passes from call to call.
 */
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The body lines of the format's own example, with a blank line in the middle.
const char* const kExampleBody = "Exposure Time:\t1.5 # seconds\n"
                                 "Acquisition Time:\t10:30:08\n"
                                 "# note: see below\n"
                                 "Note\n"
                                 "\n"
                                 "Comment:\tmouse #3\n";

// The body holds no head line, so the section key and name come from the arguments, whose defaults
// give the head line seen in the expected texts.
CPLSection loaded(const QString& body, const QString& key = QStringLiteral("luminescent image"),
                  const QString& name = QStringLiteral("luminescent.tif"))
{
    CPLSection section(key, name);
    section.loadSectionData(body);
    return section;
}

// Starts from an empty string, so the result is exactly one saved section.
QString written(CPLSection& section)
{
    QString text;
    section.saveSectionData(text);
    return text;
}

// Takes ownership of a buffer from readLine or getNextSection: the text is copied first, then the
// memory is released with free, not delete. A null buffer becomes "<null>", which keeps the end of
// input apart from an empty string.
QString freeAndTake(char* buffer)
{
    if (!buffer)
        return QStringLiteral("<null>");
    QString text = QString::fromLatin1(buffer);
    std::free(buffer);
    return text;
}

} // namespace

// A comment or blank line becomes an entry under a generated key, numbered from 0 among such lines
// only. Those entries are left out of count() and getKeyList() but can be read by key. A line
// without a colon is taken as a comment and gains a leading #.
TEST(PLSection, LoadSectionData_ExampleBody_GivesPairsAndComments)
{
    CPLSection section = loaded(QString::fromLatin1(kExampleBody));
    EXPECT_EQ(section.count(), 3);
    QStringList keys;
    ASSERT_EQ(section.getKeyList(&keys), HXS_NO_PROBLEM);
    EXPECT_EQ(keys, QStringList({"Exposure Time", "Acquisition Time", "Comment"}));

    // The split is at the first colon, so 10:30:08 stays whole. getValue cuts at # and drops the
    // blanks before it, even where the # was meant as text: "mouse #3" gives "mouse".
    struct Case {
        const char* key;
        const char* raw;
        const char* commentFree;
    } cases[] = {{"Exposure Time", "1.5 # seconds", "1.5"},
                 {"Acquisition Time", "10:30:08", "10:30:08"},
                 {"CommentLine 0", "# note: see below", ""},
                 {"CommentLine 1", "#Note", ""},
                 {"CommentLine 2", "", ""},
                 {"Comment", "mouse #3", "mouse"}};
    for (const Case& c : cases) {
        QString raw;
        QString value;
        EXPECT_EQ(section.getRawValue(c.key, &raw), HXS_NO_PROBLEM) << c.key;
        EXPECT_EQ(raw, QString::fromLatin1(c.raw)) << c.key;
        EXPECT_EQ(section.getValue(c.key, &value), HXS_NO_PROBLEM) << c.key;
        EXPECT_EQ(value, QString::fromLatin1(c.commentFree)) << c.key;
    }
}

// The head line ends in CR LF, but body lines end in LF alone, and one blank line closes the
// section. The text differs from what was loaded only in "#Note".
TEST(PLSection, SaveSectionData_ExampleBody_IsByteExact)
{
    CPLSection section = loaded(QString::fromLatin1(kExampleBody));
    EXPECT_EQ(written(section), QStringLiteral("*** luminescent image:\tluminescent.tif\r\n"
                                               "Exposure Time:\t1.5 # seconds\n"
                                               "Acquisition Time:\t10:30:08\n"
                                               "# note: see below\n"
                                               "#Note\n"
                                               "\n"
                                               "Comment:\tmouse #3\n"
                                               "\n"));
}

// Loading trims blank lines at both ends, so the closing blank line that each save adds does not
// pile up over repeated load and save rounds.
TEST(PLSection, SaveSectionData_WrittenBodyReadsBackToSameEntries)
{
    CPLSection first = loaded(QStringLiteral("\n\nA:\t1\n\n# c\nB:\t2 # x\n\n"));
    QString text = written(first);
    // Drops the head line, since loadSectionData is given the body alone.
    const QString body = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
    CPLSection second = loaded(body);
    EXPECT_EQ(written(second), text);
    // Blank lines at both ends vanish; the one between two pairs stays a comment entry.
    EXPECT_EQ(text, QStringLiteral("*** luminescent image:\tluminescent.tif\r\nA:\t1\n\n# c\nB:\t2 # x\n\n"));
}

// The tab after the colon is written even without a name, so the head line keeps its form.
TEST(PLSection, SaveSectionData_EmptyNameEndsHeadLineAfterTab)
{
    CPLSection section(QStringLiteral("User Input"), QString());
    EXPECT_EQ(written(section), QStringLiteral("*** User Input:\t\r\n\n"));
}

TEST(PLSection, Keys_FoundInAnyCaseWrittenInFirstCase)
{
    CPLSection section = loaded(QStringLiteral("Exposure Time:\t1"));
    for (const char* key : {"Exposure Time", "EXPOSURE TIME", "exposure time"}) {
        QString value;
        EXPECT_EQ(section.getValue(key, &value), HXS_NO_PROBLEM) << key;
        EXPECT_EQ(value, "1");
    }
    // Adding a key that exists in another case replaces its value: no second entry appears, and
    // the spelling stored first is the one written.
    EXPECT_EQ(section.addKeyValue(QStringLiteral("EXPOSURE TIME"), QStringLiteral("2")), HXS_NO_PROBLEM);
    EXPECT_EQ(section.count(), 1);
    EXPECT_EQ(written(section), QStringLiteral("*** luminescent image:\tluminescent.tif\r\nExposure Time:\t2\n\n"));
}

// Loading, unlike addKeyValue, keeps an entry for each repeated line, but the value is shared
// between spellings. The later 2 replaces 1 in both places, and the first value is gone once the
// section is saved.
TEST(PLSection, LoadSectionData_RepeatedKeyKeepsBothLinesWithLaterValue)
{
    CPLSection section = loaded(QStringLiteral("Gain:\t1\ngain:\t2"));
    EXPECT_EQ(section.count(), 2);
    EXPECT_EQ(section[0], "2");
    EXPECT_EQ(section[1], "2");
    EXPECT_EQ(written(section), QStringLiteral("*** luminescent image:\tluminescent.tif\r\nGain:\t2\ngain:\t2\n\n"));
}

// Setting a plain value carries the old comment over behind a tab: 2.0 over "1.5 # seconds" gives
// "2.0", a tab, then "# seconds". A new value with its own comment replaces both parts. The key is
// stored as "T" and set as "t", so the case-blind match applies to changes too.
TEST(PLSection, SetValue_KeepsCommentOfStoredValue)
{
    struct Case {
        const char* stored;
        const char* newValue;
        const char* after;
    } cases[] = {{"1.5 # seconds", "2.0", "2.0\t# seconds"},
                 {"1.5 # seconds", "2.0 # minutes", "2.0 # minutes"},
                 {"1.5", "2.0", "2.0"}};
    for (const Case& c : cases) {
        CPLSection section;
        section.addKeyValue(QStringLiteral("T"), QString::fromLatin1(c.stored));
        EXPECT_EQ(section.setValue(QStringLiteral("t"), QString::fromLatin1(c.newValue)), HXS_NO_PROBLEM);
        QString raw;
        section.getRawValue(QStringLiteral("T"), &raw);
        EXPECT_EQ(raw, QString::fromLatin1(c.after)) << c.stored << " <- " << c.newValue;
    }
}

// Setting a missing key is an error and adds nothing; addKeyValue is the call that creates
// entries. Failed reads leave the output untouched.
TEST(PLSection, StatusCodes_OfLookupsAndChanges)
{
    CPLSection section = loaded(QStringLiteral("A:\t1"));
    QString value = QStringLiteral("untouched");
    EXPECT_EQ(section.setValue(QStringLiteral("Absent"), QStringLiteral("x")), HXS_ID_NOT_FOUND);
    EXPECT_FALSE(section.isKeyPresent(QStringLiteral("Absent")));
    EXPECT_EQ(section.setRawValue(QStringLiteral("Absent"), QStringLiteral("x")), HXS_ID_NOT_FOUND);
    EXPECT_EQ(section.addKeyValue(QString(), QStringLiteral("x")), HXS_INVALID_ARGUMENT);
    EXPECT_EQ(section.addKeyValue(QStringLiteral(""), QStringLiteral("x")), HXS_INVALID_ARGUMENT);
    // An empty key is refused outright by getValue, whereas getRawValue searches for it and
    // reports it as not found.
    EXPECT_EQ(section.getValue(QString(), &value), HXS_INVALID_POINTER);
    EXPECT_EQ(section.getValue(QStringLiteral(""), &value), HXS_INVALID_POINTER);
    EXPECT_EQ(section.getValue(QStringLiteral("A"), static_cast<QString*>(nullptr)), HXS_INVALID_POINTER);
    EXPECT_EQ(section.getValue(QStringLiteral("Absent"), &value), HXS_ID_NOT_FOUND);
    EXPECT_EQ(section.getRawValue(QStringLiteral(""), &value), HXS_ID_NOT_FOUND);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(section.getSectionKey(nullptr), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(section.getSectionName(nullptr, true), HXS_UNKNOWN_ERROR);
    // Null and empty strings are told apart here: a null section key is refused, an empty one is
    // accepted.
    EXPECT_EQ(section.setSectionKey(QString()), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(section.setSectionKey(QStringLiteral("")), HXS_NO_PROBLEM);
    EXPECT_TRUE(section[QStringLiteral("Absent")].isNull());

    // A pair with an empty key is found by the raw look-up only.
    CPLSection emptyKey = loaded(QStringLiteral(":\tv"));
    EXPECT_EQ(emptyKey.getRawValue(QStringLiteral(""), &value), HXS_NO_PROBLEM);
    EXPECT_EQ(value, "v");
}

// Text that cannot be converted gives 0 with HXS_NO_PROBLEM, so the status tells only whether the
// key was found. Each variable starts at 7 to show that a 0 was really written.
TEST(PLSection, TypedValues_ConvertOrGiveZero)
{
    CPLSection section = loaded(QStringLiteral("Letters:\tabc\nBig:\t70000\nReal:\t2.5 # note\nNeg:\t-12"));
    int i = 7;
    short s = 7;
    long l = 7;
    float f = 7;
    double d = 7;
    EXPECT_EQ(section.getValue(QStringLiteral("Letters"), &i), HXS_NO_PROBLEM);
    EXPECT_EQ(i, 0);
    // 70000 does not fit a 16-bit short. The result is 0, not the wrapped value 4464, while the
    // long read below gets the full number.
    EXPECT_EQ(section.getValue(QStringLiteral("Big"), &s), HXS_NO_PROBLEM);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(section.getValue(QStringLiteral("Big"), &l), HXS_NO_PROBLEM);
    EXPECT_EQ(l, 70000);
    EXPECT_EQ(section.getValue(QStringLiteral("Real"), &f), HXS_NO_PROBLEM);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(section.getValue(QStringLiteral("Neg"), &d), HXS_NO_PROBLEM);
    EXPECT_DOUBLE_EQ(d, -12.0);
    // A missing key is different from bad text: the variable is not written at all.
    i = 5;
    EXPECT_EQ(section.getValue(QStringLiteral("Absent"), &i), HXS_ID_NOT_FOUND);
    EXPECT_EQ(i, 5);

    // Real numbers are written with six decimals, and the stored comment survives a typed change
    // as it does a text one.
    EXPECT_EQ(section.setValue(QStringLiteral("Real"), 1.5f), HXS_NO_PROBLEM);
    EXPECT_EQ(section[QStringLiteral("Real")], "1.500000");
    QString raw;
    section.getRawValue(QStringLiteral("Real"), &raw);
    EXPECT_EQ(raw, "1.500000\t# note");
    EXPECT_EQ(section.setValue(QStringLiteral("Neg"), 0.25), HXS_NO_PROBLEM);
    EXPECT_EQ(section[QStringLiteral("Neg")], "0.250000");
    EXPECT_EQ(section.setValue(QStringLiteral("Big"), short(-3)), HXS_NO_PROBLEM);
    EXPECT_EQ(section[QStringLiteral("Big")], "-3");
    EXPECT_EQ(section.setValue(QStringLiteral("Absent"), 4), HXS_ID_NOT_FOUND);
}

// A real number beyond the range of its type reads as 0, as text that is no number does; numbers
// within the range read as written, an infinity written as such included.
TEST(PLSection, RealValues_OutOfRangeGiveZero)
{
    // Each limit is that of the type asked for: 1e39 is too large for a float but fits a double,
    // 1e400 fits neither, and 3.4e38 is just below the largest float.
    const struct {
        const char* text;
        float asFloat;
        double asDouble;
    } cases[] = {
        {"1e39 # beyond float", 0.0f, 1e39},
        {"-1e39", 0.0f, -1e39},
        {"1e400", 0.0f, 0.0},
        {"-1e400", 0.0f, 0.0},
        {"3.4e38", 3.4e38f, 3.4e38},
        {"-2.5", -2.5f, -2.5},
        {"inf", std::numeric_limits<float>::infinity(), std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPLSection section = loaded(QStringLiteral("Value:\t") + QString::fromLatin1(c.text));
        float f = 7;
        double d = 7;
        EXPECT_EQ(section.getValue(QStringLiteral("Value"), &f), HXS_NO_PROBLEM);
        EXPECT_EQ(f, c.asFloat);
        EXPECT_EQ(section.getValue(QStringLiteral("Value"), &d), HXS_NO_PROBLEM);
        EXPECT_EQ(d, c.asDouble);
        // The angle is read as a double under the same rule, so 1e39 is kept and 1e400 gives 0.
        double angle = 7;
        CPLSection qrt = loaded(QStringLiteral("QRT-2 Angle:\t") + QString::fromLatin1(c.text));
        EXPECT_EQ(qrt.getQRTAngle(&angle), HXS_NO_PROBLEM);
        EXPECT_EQ(angle, c.asDouble);
    }
}

// Positions count pairs only: "Second" is the third stored line but has index 1. Valid indexes run
// from 0 to count() - 1; beyond them getKey returns an error and the index operator a null string.
TEST(PLSection, PairsByPosition_SkipCommentEntries)
{
    CPLSection section = loaded(QStringLiteral("First:\t1\n# between\nSecond:\t2"));
    EXPECT_EQ(section.count(), 2);
    QString key;
    EXPECT_EQ(section.getKey(1, &key), HXS_NO_PROBLEM);
    EXPECT_EQ(key, "Second");
    EXPECT_EQ(section.getKey(2, &key), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(section.getKey(-1, &key), HXS_UNKNOWN_ERROR);
    EXPECT_TRUE(section[2].isNull());
    QStringList values;
    EXPECT_EQ(section.getValueList(&values), HXS_NO_PROBLEM);
    EXPECT_EQ(values, QStringList({"1", "2"}));
    int pairs = 0;
    EXPECT_EQ(section.getKeyValuePairCount(&pairs), HXS_NO_PROBLEM);
    EXPECT_EQ(pairs, 2);
    EXPECT_EQ(section.getKeyList(nullptr), HXS_INVALID_POINTER);

    // Clearing removes the comment entries as well, leaving just the head line and the closing
    // blank line; key and name stay.
    section.clearKeyValuePairs();
    EXPECT_EQ(section.count(), 0);
    EXPECT_EQ(written(section), QStringLiteral("*** luminescent image:\tluminescent.tif\r\n\n"));
}

// The key must stand at the start of the entry's key, in any case, so "Other ROI" is left out.
// Matches are appended, and what the list already held is kept.
TEST(PLSection, GetKeylistFromKeyAndSubkey_SelectsByPrefixAndSubkey)
{
    CPLSection section = loaded(QStringLiteral("ROI 1:\ta\nroi 2 fov:\tb\nOther ROI:\tc"));
    QStringList keys = {QStringLiteral("kept")};
    EXPECT_EQ(section.getKeylistFromKeyAndSubkey(QStringLiteral("ROI"), QString(), &keys), HXS_NO_PROBLEM);
    EXPECT_EQ(keys, QStringList({"kept", "ROI 1", "roi 2 fov"}));
    // An empty subkey is not the same as a null one: null means no filter and selects by prefix
    // alone, while an empty string selects nothing.
    keys.clear();
    section.getKeylistFromKeyAndSubkey(QStringLiteral("roi"), QStringLiteral(""), &keys);
    EXPECT_TRUE(keys.isEmpty());
    section.getKeylistFromKeyAndSubkey(QStringLiteral("roi"), QStringLiteral("FOV"), &keys);
    EXPECT_EQ(keys, QStringList({"roi 2 fov"}));
    EXPECT_EQ(section.getKeylistFromKeyAndSubkey(QStringLiteral(""), QString(), &keys), HXS_INVALID_POINTER);
}

// "QRT-2 Angle" wins although "Vexa Angle" stands first in the section, so the choice depends on
// the key and not on the order of lines.
TEST(PLSection, GetQRTAngle_PrefersNewKeyThenOld)
{
    double angle = -1;
    CPLSection both = loaded(QStringLiteral("Vexa Angle:\t10\nQRT-2 Angle:\t20"));
    EXPECT_EQ(both.getQRTAngle(&angle), HXS_NO_PROBLEM);
    EXPECT_DOUBLE_EQ(angle, 20.0);
    CPLSection old = loaded(QStringLiteral("Vexa Angle:\t10"));
    EXPECT_EQ(old.getQRTAngle(&angle), HXS_NO_PROBLEM);
    EXPECT_DOUBLE_EQ(angle, 10.0);
    CPLSection none = loaded(QStringLiteral("Other:\t1"));
    // With neither key present the output keeps 10.0 from the call before.
    EXPECT_EQ(none.getQRTAngle(&angle), HXS_ID_NOT_FOUND);
    EXPECT_DOUBLE_EQ(angle, 10.0);
}

// With false the name is cut at # and the blanks before it go too. A name without a comment is
// returned as stored, padding included.
TEST(PLSection, SectionName_RawOrCommentFree)
{
    CPLSection section(QStringLiteral("Sequence"), QStringLiteral("My Set # note"));
    QString name;
    section.getSectionName(&name, true);
    EXPECT_EQ(name, "My Set # note");
    section.getSectionName(&name, false);
    EXPECT_EQ(name, "My Set");
    section.setSectionName(QStringLiteral(" padded "));
    section.getSectionName(&name, false);
    EXPECT_EQ(name, " padded ");
}

TEST(PLSection, Copy_IsIndependentAndComplete)
{
    CPLSection original = loaded(QString::fromLatin1(kExampleBody));
    CPLSection copy(original);
    CPLSection assigned;
    assigned = original;
    // The change comes after both the construction and the assignment, so an entry still shared
    // with the original would show up in the texts compared below.
    original.setValue(QStringLiteral("Comment"), QStringLiteral("changed"));
    const QString expected = written(copy);
    EXPECT_EQ(written(assigned), expected);
    EXPECT_NE(written(original), expected);
}

TEST(SectionBuffers, ReadLine_KeepsLineEndsAndStopsAtEnd)
{
    const char buffer[] = "a\r\nb";
    long pos = 0;
    EXPECT_EQ(freeAndTake(readLine(buffer, &pos)), "a\r\n");
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(freeAndTake(readLine(buffer, &pos)), "b");
    // The buffer has four characters. Reading the last line, which has no newline, moves the
    // position past the terminating null to 5, and later calls return null without moving it.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(freeAndTake(readLine(buffer, &pos)), "<null>");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(freeAndTake(readLine(nullptr, &pos)), "<null>");
    // Without a position the line is read from the start of the buffer.
    EXPECT_EQ(freeAndTake(readLine(buffer, nullptr)), "a\r\n");
}

// A section runs from its head line up to the next one, and text before the first head line is
// dropped. An indented head line still counts, and its blanks stay in the returned text.
TEST(SectionBuffers, GetNextSection_SkipsLeadingTextAndReturnsEachSection)
{
    const char buffer[] = "leading text\n*** A:\tx\nk:\tv\n  *** B:\ty\nm:\tw\n";
    long pos = 0;
    EXPECT_EQ(freeAndTake(getNextSection(buffer, &pos)), "*** A:\tx\nk:\tv\n");
    EXPECT_EQ(freeAndTake(getNextSection(buffer, &pos)), "  *** B:\ty\nm:\tw\n");
    EXPECT_EQ(freeAndTake(getNextSection(buffer, &pos)), "<null>");
    // This text ends in a newline, so the position stops on the terminating null instead of one
    // past it.
    EXPECT_EQ(pos, long(std::strlen(buffer)));
}

// Finding no head line uses up the whole buffer, so a loop that runs until null ends after one
// call.
TEST(SectionBuffers, GetNextSection_WithoutHeadLineGivesNullAtEnd)
{
    const char buffer[] = "no\nsections\n   \n";
    long pos = 0;
    EXPECT_EQ(freeAndTake(getNextSection(buffer, &pos)), "<null>");
    EXPECT_EQ(pos, long(std::strlen(buffer)));
    // A head line whose first word only begins with "***" still counts.
    const char second[] = "\t***Key: v\n";
    // The position still points at the end of the first buffer and must be reset before another
    // one is read.
    pos = 0;
    EXPECT_EQ(freeAndTake(getNextSection(second, &pos)), "\t***Key: v\n");
}
