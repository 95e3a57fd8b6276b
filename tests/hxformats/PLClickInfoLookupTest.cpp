/*
 * Checks the functions that work on record text without loading a whole record: finding one value
 * by its key, in a file or a buffer, and taking a text apart section by section. For the second,
 * copySectionBuffer cuts the first section off and reports its length and key,
 * parseSectionFromBuffer turns the piece into a CPLSection that the caller owns, and the caller
 * removes that length from the text before the next round.
 */
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// Mixes the line ends CR LF, LF and lone CR, and ends with no line end at all. The commented line
// stands before the real one with the same key, so a search that took comments in would return the
// wrong value.
const QByteArray kRecord = "*** ClickNumber:\t  ABC123  \r\n"
                           "# Kinetic ClickNumber: commented out\n"
                           "Kinetic ClickNumber:\tK77\n"
                           "Sequence ID:\tSEQ\r"
                           "Last:\tvalue at the end";

// Runs one look-up through both the file and the buffer form.
struct Lookup {
    ESTATUS fileStatus;
    QString fileValue;
    ESTATUS bufferStatus;
    QString bufferValue;
};

// bytes is taken by value because the buffer form needs a writable char pointer; data() then
// detaches, and the caller's array stays unchanged.
Lookup lookUp(const QString& file, QByteArray bytes, const QString& key)
{
    CPLClickInfo record;
    Lookup result{};
    // A marker, so that the empty value expected for an absent key proves the call cleared it.
    result.fileValue = QStringLiteral("untouched");
    result.fileStatus = record.obtainValueFromClickInfoFile(file, key, &result.fileValue);
    result.bufferStatus = record.obtainValueFromClickInfoFile(bytes.data(), key, &result.bufferValue);
    return result;
}

} // namespace

TEST(ClickInfoLookup, ObtainValueFromClickInfoFile_ScansLinesForTheKey)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/ClickInfo.txt";
    hxtest::writeFile(file, kRecord);
    struct Case {
        const char* key;
        ESTATUS status;
        const char* value;
    } cases[] = {
        {"ClickNumber", HXS_NO_PROBLEM, "ABC123"},
        {"clicknumber", HXS_NO_PROBLEM, "ABC123"},
        {"Kinetic ClickNumber", HXS_NO_PROBLEM, "K77"},
        {"Sequence ID", HXS_NO_PROBLEM, "SEQ"},
        {"Last", HXS_NO_PROBLEM, "value at the end"},
        {"Absent", HXS_ID_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        const Lookup r = lookUp(file, kRecord, QString::fromLatin1(c.key));
        EXPECT_EQ(r.fileStatus, c.status) << c.key;
        EXPECT_EQ(r.fileValue, QString::fromLatin1(c.value)) << c.key;
        EXPECT_EQ(r.bufferStatus, c.status) << c.key;
        EXPECT_EQ(r.bufferValue, QString::fromLatin1(c.value)) << c.key;
    }
    CPLClickInfo record;
    QString value = QStringLiteral("untouched");
    // A file that cannot be opened leaves the value alone, unlike an absent key, which empties it.
    EXPECT_EQ(record.obtainValueFromClickInfoFile(dir.path() + "/absent.txt", "ClickNumber", &value),
              HXS_OPEN_FAILED);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(record.obtainValueFromClickInfoFile(static_cast<char*>(nullptr), "ClickNumber", &value),
              HXS_ID_NOT_FOUND);
}

TEST(ClickInfoLookup, ObtainValueFromClickInfoFile_LongLinesComeInPieces)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/long.txt";
    // A line of 1000 characters with no colon stands before the key; the search must get past it
    // and still see Key at the start of a line.
    const QByteArray bytes = QByteArray(1000, 'x') + "\nKey:\tfound\n";
    hxtest::writeFile(file, bytes);
    const Lookup r = lookUp(file, bytes, "Key");
    EXPECT_EQ(r.fileValue, "found");
    EXPECT_EQ(r.bufferValue, "found");
}

TEST(ClickInfoLookup, CopySectionBuffer_CutsAtTheNextSectionMarker)
{
    // Lengths run up to the next marker: 10 characters of head line and 5 of k line make 15. A
    // marker inside a value cuts as well (9 + 5 = 14), but one in a # line does not. The head must
    // open the text, with a space after the stars, a colon, and no # before the key.
    struct Case {
        const char* text;
        ESTATUS status;
        int length;
        const char* key;
    } cases[] = {
        {"*** A :\tx\nk:\tv\n*** B:\ty\n", HXS_NO_PROBLEM, 15, "A"},
        {"*** A:\tx\nk:\tv *** inline\n", HXS_NO_PROBLEM, 14, "A"},
        {"*** A:\tx\n#c *** not a head\n*** B:\ty\n", HXS_NO_PROBLEM, 27, "A"},
        {"*** A:\tx\nk:\tv\n", HXS_NO_PROBLEM, 14, "A"},
        {"\n*** A:\tx\n", HXS_CORRUPT_FILE, 0, ""},
        {"***A:\tx\n", HXS_CORRUPT_FILE, 0, ""},
        {"*** A\nk:\tv\n", HXS_CORRUPT_FILE, 0, ""},
        {"*** #A:\tx\n", HXS_CORRUPT_FILE, 0, ""},
        {"", HXS_INVALID_POINTER, 0, ""},
    };
    for (const Case& c : cases) {
        QString section;
        // Starts at -1 so that the 0 expected on failure must have been written by the call.
        int length = -1;
        QString key;
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CPLClickInfo::copySectionBuffer(text, section, length, &key), c.status) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        if (c.status == HXS_NO_PROBLEM) {
            EXPECT_EQ(section, text.left(c.length));
            EXPECT_EQ(key, QString::fromLatin1(c.key));
        }
    }
}

TEST(ClickInfoLookup, CopyAndParse_WalkAPreferenceText)
{
    QString text = QStringLiteral("*** User Label Name Set:\tHelvix Universal\nUser:\ta;b;\n\n"
                                  "*** ROI File 1:\tLeft\nMenu Name:\tLeft\n");
    QStringList keys;
    QStringList names;
    for (;;) {
        QString section;
        QString key;
        int length = 0;
        // An emptied text gives a failure status, which ends the walk. The length check guards the
        // loop, since removing 0 characters would repeat the same section for ever.
        if (CPLClickInfo::copySectionBuffer(text, section, length, &key) != HXS_NO_PROBLEM || length == 0)
            break;
        CPLSection* parsed = nullptr;
        ASSERT_EQ(CPLClickInfo::parseSectionFromBuffer(section, key, &parsed, false), HXS_NO_PROBLEM);
        // Takes ownership before the next ASSERT, which can leave the test early.
        std::unique_ptr<CPLSection> owned(parsed);
        ASSERT_NE(parsed, nullptr);
        QString name;
        parsed->getSectionName(&name, true);
        keys << key;
        names << name;
        // The blank line between sections counts towards the first one's length, so the rest
        // starts right at its marker, as copySectionBuffer requires.
        text.remove(0, length);
    }
    EXPECT_EQ(keys, QStringList({"User Label Name Set", "ROI File 1"}));
    EXPECT_EQ(names, QStringList({"Helvix Universal", "Left"}));
}

TEST(ClickInfoLookup, ParseSectionFromBuffer_Statuses)
{
    QString key = QStringLiteral("K");
    QString empty;
    // A non-null filler that is never dereferenced; it shows that the call itself sets the pointer
    // to null.
    CPLSection* section = reinterpret_cast<CPLSection*>(1);
    // Empty text is a success without a section, so callers must test the pointer as well as the
    // status.
    EXPECT_EQ(CPLClickInfo::parseSectionFromBuffer(empty, key, &section, false), HXS_NO_PROBLEM);
    EXPECT_EQ(section, nullptr);
    QString text = QStringLiteral("*** K:\tname\nA:\t1\n");
    EXPECT_EQ(CPLClickInfo::parseSectionFromBuffer(text, key, nullptr, false), HXS_INVALID_POINTER);
    QString hashFirst = QStringLiteral("*** #K: name\nA:\t1\n");
    EXPECT_EQ(CPLClickInfo::parseSectionFromBuffer(hashFirst, key, &section, false), HXS_CORRUPT_FILE);
    EXPECT_EQ(section, nullptr);
    // A default QString is null, and a null key is refused even though the text is well formed.
    QString nullKey;
    EXPECT_EQ(CPLClickInfo::parseSectionFromBuffer(text, nullKey, &section, false), HXS_UNKNOWN_ERROR);
    ASSERT_EQ(CPLClickInfo::parseSectionFromBuffer(text, key, &section, false), HXS_NO_PROBLEM);
    std::unique_ptr<CPLSection> owned(section);
    EXPECT_EQ((*section)[QStringLiteral("A")], "1");
    EXPECT_EQ(text, QStringLiteral("*** K:\tname\nA:\t1\n"));
}
