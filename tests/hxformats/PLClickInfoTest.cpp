/*
 * Takes records through the full round from bytes to sections and back: load from a file or
 * buffer, look up and change values, then write with saveClickInfo or getClickInfoData. Equality
 * of two records is mostly judged by their written form, so the exact text is pinned once and
 * reused as a yardstick. The file tests work in a folder supplied by the FolderTest base, while
 * the others build records from sections or byte arrays. Bad input and failed saves are checked
 * for two things, the status and what is left in the record and on disk.
 */
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include "ClickInfoSections.h"

#include "hxtest/FolderTest.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

namespace {

// Three sections in file order. User Input has an empty name after its colon, and one value
// carries a trailing # remark, which has to survive loading and saving.
const QByteArray kRecord = "*** ClickNumber:\tABC20240305070809\n"
                           "ClickInfoType:\tRawData\n"
                           "\n"
                           "*** User Input:\t\n"
                           "User ID:\tABC\n"
                           "Display Type:\tSingle\n"
                           "\n"
                           "*** luminescent image:\tluminescent.tif\n"
                           "Exposure Time Sec:\t1.5 # seconds\n"
                           "Binning Factor:\t4\n"
                           "\n";

// Adds nothing to its base, but gives these tests a suite name of their own. write returns the
// path of the file it made, so it can stand directly as an argument of a load.
class ClickInfoFiles : public hxtest::FolderTest {};

using recordtest::sectionOrder;

} // namespace

TEST_F(ClickInfoFiles, LoadClickInfo_AnyLineEndGivesTheSameRecord)
{
    QByteArray crlf = kRecord;
    crlf.replace("\n", "\r\n");
    QByteArray cr = kRecord;
    cr.replace("\n", "\r");
    // Blank lines before the first head and after the last section, some with spaces or tabs, must
    // leave no trace in the record.
    const QByteArray padded = "\n \t\n" + kRecord + "\n\n  \n";
    CPLClickInfo reference;
    ASSERT_EQ(reference.loadClickInfo(write("lf.txt", kRecord), false), HXS_NO_PROBLEM);
    for (const auto& bytes : {crlf, cr, padded}) {
        CPLClickInfo record;
        ASSERT_EQ(record.loadClickInfo(write("other.txt", bytes), false), HXS_NO_PROBLEM);
        // The written form does not depend on the line ends read, so one LF record serves as the
        // reference for the others.
        EXPECT_EQ(record.getClickInfoData(), reference.getClickInfoData());
        EXPECT_EQ(record.getFileSectionCount(), 3);
    }
    QString clickNumber;
    reference.getClickNumber(&clickNumber);
    EXPECT_EQ(clickNumber, "ABC20240305070809");
}

TEST_F(ClickInfoFiles, SaveClickInfo_WritesTheExactFormat)
{
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(write("in.txt", "Header one \n\n  second\n" + kRecord), false), HXS_NO_PROBLEM);
    ASSERT_EQ(record.saveClickInfo(path("out.txt")), HXS_NO_PROBLEM);
    // Header lines are trimmed at both ends and the blank line between them stays. Section head
    // lines end in CR LF, key lines in LF alone; one empty line closes a section and two more line
    // feeds close the record.
    EXPECT_EQ(hxtest::readFile(path("out.txt")), QByteArray("Header one\n"
                                                            "\n"
                                                            "second\n"
                                                            "*** ClickNumber:\tABC20240305070809\r\n"
                                                            "ClickInfoType:\tRawData\n"
                                                            "\n"
                                                            "*** User Input:\t\r\n"
                                                            "User ID:\tABC\n"
                                                            "Display Type:\tSingle\n"
                                                            "\n"
                                                            "*** luminescent image:\tluminescent.tif\r\n"
                                                            "Exposure Time Sec:\t1.5 # seconds\n"
                                                            "Binning Factor:\t4\n"
                                                            "\n"
                                                            "\n\n"));
    // The saved file must not be writable by everyone.
    EXPECT_EQ(QFileInfo(path("out.txt")).permissions() & QFile::WriteOther, 0);
}

TEST_F(ClickInfoFiles, LoadChangeSaveLoad_GivesTheChangedRecordWithAccents)
{
    // "Souris été" in Latin-1, as this system writes it.
    const QByteArray accented = kRecord + "*** Comments:\t\nNote:\tSouris \xe9t\xe9\n\n";
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(write("in.txt", accented), true), HXS_NO_PROBLEM);
    // Counts the sections read from the file. Default sections added because of the true argument
    // are left out, as the empty-file test shows with 0.
    EXPECT_EQ(record.getFileSectionCount(), 4);
    // Section and key are both found whatever their case; the reload below reads the same value
    // under the usual spelling.
    EXPECT_EQ(record.setValue("LUMINESCENT IMAGE", "binning factor", 8), HXS_NO_PROBLEM);
    QString note;
    ASSERT_EQ(record.getValue("Comments", "Note", &note), HXS_NO_PROBLEM);
    EXPECT_EQ(note, QString::fromUtf8("Souris été"));
    ASSERT_EQ(record.saveClickInfo(path("saved.txt")), HXS_NO_PROBLEM);
    EXPECT_TRUE(hxtest::readFile(path("saved.txt")).contains("Note:\tSouris \xe9t\xe9\n"));

    CPLClickInfo again;
    ASSERT_EQ(again.loadClickInfo(path("saved.txt"), true), HXS_NO_PROBLEM);
    // Both records were loaded with default user sections. The reload must find them in the file
    // and not add them a second time, or the two texts would differ.
    EXPECT_EQ(again.getClickInfoData(), record.getClickInfoData());
    int binning = 0;
    EXPECT_EQ(again.getValue("luminescent image", "Binning Factor", &binning), HXS_NO_PROBLEM);
    EXPECT_EQ(binning, 8);
    EXPECT_EQ(sectionOrder(again), sectionOrder(record));
}

// The analysed record and the record text carried in a DICOM file are read back in the Latin-1
// this system writes, whatever the machine's encoding: under UTF-8 the accents survive a save and
// a reload, and the next save writes the same bytes.
TEST_F(ClickInfoFiles, AnalyzedAndDicomRecords_AccentsSurviveUnderUtf8)
{
    // Switches the locale codec for this test only. The member initialiser of saved runs before
    // the constructor body, so it catches the old codec ahead of the switch, and the destructor
    // puts it back even when an ASSERT leaves the test early.
    struct LocaleCodec {
        LocaleCodec() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
        ~LocaleCodec() { QTextCodec::setCodecForLocale(saved); }
        QTextCodec* saved = QTextCodec::codecForLocale();
    } utf8;
    const QString label = QString::fromUtf8("Souris été, Müller");
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(write("in.txt", kRecord), false), HXS_NO_PROBLEM);
    // Made with new and not deleted here, because the record keeps a section once it is added
    // under a new key.
    auto* labels = new CPLSection(QStringLiteral("Comments"), QString::fromUtf8("Équipe"));
    labels->addKeyValue(QStringLiteral("User"), label);
    ASSERT_EQ(record.addSection(labels), HXS_NO_PROBLEM);
    ASSERT_EQ(record.saveClickInfo(path("AnalyzedClickInfo.txt")), HXS_NO_PROBLEM);
    // Latin-1 has one byte for each accented letter: c9, e9 and fc. A hex escape runs on through
    // any hex digits that follow, so this literal works because q, t, comma and l are none; an
    // accent before a letter from a to f would need the string split.
    const QByteArray written = "*** Comments:\t\xc9quipe\r\nUser:\tSouris \xe9t\xe9, M\xfcller\n";
    ASSERT_TRUE(hxtest::readFile(path("AnalyzedClickInfo.txt")).contains(written));

    CPLClickInfo analysed;
    ASSERT_EQ(analysed.loadAnalyzedClickInfo(path("AnalyzedClickInfo.txt")), HXS_NO_PROBLEM);
    QString value;
    ASSERT_EQ(analysed.getValue(QStringLiteral("Comments"), QStringLiteral("User"), &value), HXS_NO_PROBLEM);
    EXPECT_EQ(value, label);
    QString name;
    analysed[QStringLiteral("Comments")]->getSectionName(&name, true);
    EXPECT_EQ(name, QString::fromUtf8("Équipe"));
    // The loaded analysed record also holds the default user sections; its own section is
    // written back byte for byte.
    ASSERT_EQ(analysed.saveClickInfo(path("again.txt")), HXS_NO_PROBLEM);
    EXPECT_TRUE(hxtest::readFile(path("again.txt")).contains(written));

    // A separate array, since loadClickInfoDcm wants a writable char pointer. It also serves as
    // the expected text at the end.
    QByteArray carried = record.getClickInfoData();
    CPLClickInfo dicom;
    ASSERT_EQ(dicom.loadClickInfoDcm(carried.data(), carried.size(), false), HXS_NO_PROBLEM);
    // Emptied first, so that the label read from the analysed record cannot pass for the one read
    // here.
    value.clear();
    ASSERT_EQ(dicom.getValue(QStringLiteral("Comments"), QStringLiteral("User"), &value), HXS_NO_PROBLEM);
    EXPECT_EQ(value, label);
    EXPECT_EQ(dicom.getClickInfoData(), carried);
}

TEST_F(ClickInfoFiles, LoadClickInfo_DefaultUserSectionsOnEmptyFile)
{
    CPLClickInfo plain;
    EXPECT_EQ(plain.loadClickInfo(write("empty.txt", ""), false), HXS_NO_PROBLEM);
    // Starts at -1 so that the 0 can only come from the call.
    int count = -1;
    plain.getSectionCount(&count);
    EXPECT_EQ(count, 0);

    CPLClickInfo record;
    // Reads the empty file written above, this time asking for the default user sections.
    EXPECT_EQ(record.loadClickInfo(path("empty.txt"), true), HXS_NO_PROBLEM);
    EXPECT_EQ(sectionOrder(record), QStringList({"User Label Name Set", "User Input"}));
    EXPECT_EQ(record.getFileSectionCount(), 0);
    CPLSection* labels = record["user label name set"];
    ASSERT_NE(labels, nullptr);
    QString name;
    labels->getSectionName(&name, true);
    EXPECT_EQ(name, "Helvix Universal");
    EXPECT_EQ(labels->count(), 16);
    CPLSection* input = record["User Input"];
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->count(), 17);
    // Five of the labels are offered as choices, each closed by a semicolon; the last two rows of
    // the next test's Helvix and Lab sets show longer lists cut to the same five.
    EXPECT_EQ((*input)[QStringLiteral("Displayed Key Choices")], "User;Group;Experiment;Comment1;Comment2;");
}

TEST(ClickInfoUserSections, AppendUserSpecificSections_CopiesPerLabelSetKind)
{
    // The set name decides which labels are copied, and its case does not matter. Helvix Universal
    // with A, B, C copies A and B, with seven labels all seven; Vardel Universal copies all three;
    // another name copies none. Choices are still filled for such a set: six labels give
    // A;B;C;D;E;. With userFields false, User ID and Display Type are left out.
    struct Case {
        const char* name;
        QStringList labels;
        bool userFields;
        QStringList expectedKeys;
        const char* choices;
    } cases[] = {
        {"Helvix Universal", {"A", "B", "C"}, true, {"User ID", "Display Type", "A", "B"}, "A;B;"},
        {"Vardel Universal", {"A", "B", "C"}, false, {"A", "B", "C"}, "A;B;C;"},
        {"helvix universal", {"A"}, true, {"User ID", "Display Type", "A"}, "A;"},
        {"Helvix Universal",
         {"1", "2", "3", "4", "5", "6", "7"},
         true,
         {"User ID", "Display Type", "1", "2", "3", "4", "5", "6", "7"},
         "1;2;3;4;5;"},
        {"Lab Set", {"A", "B", "C", "D", "E", "F"}, true, {"User ID", "Display Type"}, "A;B;C;D;E;"},
        {"Lab Set", {"A"}, false, {}, "A;"},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        auto* labels = new CPLSection(PLConstants::USERLABELSET_SECTION_KEY, QString::fromLatin1(c.name));
        // The value is the label in lower case, so key and value differ and the key list below
        // shows that labels, not values, are copied.
        for (const QString& label : c.labels)
            labels->addKeyValue(label, label.toLower());
        ASSERT_EQ(record.addSection(labels), HXS_NO_PROBLEM);
        ASSERT_EQ(record.appendUserSpecificSections(c.userFields), HXS_NO_PROBLEM);
        CPLSection* input = record["User Input"];
        ASSERT_NE(input, nullptr);
        QStringList keys;
        input->getKeyList(&keys);
        // The choices key is expected last in every row, so it is added here and not repeated in
        // the table.
        QStringList expected = c.expectedKeys;
        expected << "Displayed Key Choices";
        EXPECT_EQ(keys, expected) << c.name;
        EXPECT_EQ((*input)[QStringLiteral("Displayed Key Choices")], QString::fromLatin1(c.choices)) << c.name;
        // A second call changes nothing.
        const QByteArray before = record.getClickInfoData();
        EXPECT_EQ(record.appendUserSpecificSections(c.userFields), HXS_NO_PROBLEM);
        EXPECT_EQ(record.getClickInfoData(), before);
    }
}

TEST(ClickInfoUserSections, AppendAnalysisUserInputSection_AddsOnce)
{
    CPLClickInfo record;
    EXPECT_EQ(record.appendAnalysisUserInputSection(), HXS_NO_PROBLEM);
    EXPECT_EQ(record.appendAnalysisUserInputSection(), HXS_NO_PROBLEM);
    // One section although the call was made twice. Of the three line feeds after the key line,
    // the first closes the section and the other two close the record.
    EXPECT_EQ(record.getClickInfoData(), QByteArray("*** Analysis User Input:\t\r\nComment2:\t\n\n\n\n"));
}

TEST(ClickInfoSections, CaseRulesOrderAndOwnership)
{
    // The second head repeats the first key in another case. The first section wins: the count
    // below is 2 for three heads, and User Input keeps its single key A.
    const QByteArray text = "*** User Input:\t\nA:\t1\n\n*** USER INPUT:\tsecond\nB:\t2\n\n*** Other:\tx\n";
    CPLClickInfo record;
    // A size of -1 is given with a text that ends in a zero byte, and the whole text is read.
    ASSERT_EQ(record.loadClickInfoDcm(const_cast<char*>(text.constData()), -1), HXS_NO_PROBLEM);
    EXPECT_EQ(record.getFileSectionCount(), 2);
    EXPECT_TRUE(record.isSectionPresent("user input"));
    // Only the first two places are compared, so sections added behind them do not matter.
    EXPECT_EQ(sectionOrder(record).mid(0, 2), QStringList({"User Input", "Other"}));
    EXPECT_EQ(record["user input"]->count(), 1);

    // An index outside the range gives null at either end: -1 here, and the section count itself
    // below.
    EXPECT_EQ(record[-1], nullptr);
    int count = 0;
    record.getSectionCount(&count);
    EXPECT_EQ(record[count], nullptr);

    // Adding a section whose key is present reports success but does not take it over, so the test
    // stays its owner and frees it. A caller that dropped the pointer on success would leak it.
    std::unique_ptr<CPLSection> duplicate(new CPLSection("OTHER", "mine"));
    EXPECT_EQ(record.addSection(duplicate.get()), HXS_NO_PROBLEM);
    int after = 0;
    record.getSectionCount(&after);
    EXPECT_EQ(after, count);
    EXPECT_NE(record["other"], duplicate.get());

    EXPECT_EQ(record.addSection(nullptr), HXS_INVALID_POINTER);
    // Lives on the stack, which is fine as long as the refused section is not taken over by the
    // record.
    CPLSection noKey;
    EXPECT_EQ(record.addSection(&noKey), HXS_INVALID_STATE);
    // Removing a section that is not there counts as success.
    EXPECT_EQ(record.removeSection("Absent"), HXS_NO_PROBLEM);
    EXPECT_EQ(record.removeSection("USER INPUT"), HXS_NO_PROBLEM);
    EXPECT_FALSE(record.isSectionPresent("User Input"));
    EXPECT_FALSE(sectionOrder(record).contains("User Input"));
}

TEST(ClickInfoSections, Values_StatusesAndTypedForms)
{
    CPLClickInfo record;
    // The pointer stays usable after addSection, because the record holds this very object: keys
    // added through it further down are seen by getValue.
    auto* section = new CPLSection("luminescent image", "l.tif");
    section->addKeyValue("Letters", "abc");
    section->addKeyValue("Exposure", "2");
    record.addSection(section);
    QString text = "untouched";
    EXPECT_EQ(record.getValue("absent", "key", &text), HXS_SECTION_NOT_FOUND);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(record.getValue("luminescent image", "absent", &text), HXS_ID_NOT_FOUND);
    EXPECT_EQ(record.setValue("absent", "key", QString("x")), HXS_SECTION_NOT_FOUND);
    // setValue changes existing keys only. A missing one gives a status and is not created, which
    // the next line confirms.
    EXPECT_EQ(record.setValue("luminescent image", "absent", QString("x")), HXS_ID_NOT_FOUND);
    EXPECT_FALSE(section->isKeyPresent("absent"));
    // A non-zero start shows that the 0 is written. Text that is no number still reports success,
    // so the status alone does not tell it from a real 0.
    int letters = 9;
    EXPECT_EQ(record.getValue("luminescent image", "Letters", &letters), HXS_NO_PROBLEM);
    EXPECT_EQ(letters, 0);
    // Real numbers beyond the range of their type read as 0 too.
    section->addKeyValue("Huge", "1e400");
    // Beyond a float, whose largest value is about 3.4e38, but well inside a double: the same text
    // reads as 0 in one type and as -1e39 in the other. 1e400 is too large for both.
    section->addKeyValue("Beyond Float", "-1e39");
    float real = 9;
    EXPECT_EQ(record.getValue("luminescent image", "Beyond Float", &real), HXS_NO_PROBLEM);
    EXPECT_EQ(real, 0.0f);
    double wide = 9;
    EXPECT_EQ(record.getValue("luminescent image", "Beyond Float", &wide), HXS_NO_PROBLEM);
    EXPECT_EQ(wide, -1e39);
    EXPECT_EQ(record.getValue("luminescent image", "Huge", &wide), HXS_NO_PROBLEM);
    EXPECT_EQ(wide, 0.0);
    EXPECT_EQ(record.setValue("luminescent image", "Exposure", 1.5f), HXS_NO_PROBLEM);
    EXPECT_EQ(record.getValue("luminescent image", "Exposure", &text), HXS_NO_PROBLEM);
    // A float is stored with six decimals, so 1.5 comes back as 1.500000 and not in its short
    // form.
    EXPECT_EQ(text, "1.500000");
    EXPECT_EQ(record.setClickNumber(""), HXS_INVALID_INPUT);
    EXPECT_EQ(record.getClickNumber(nullptr), HXS_INVALID_POINTER);
    EXPECT_EQ(record.getSectionCount(nullptr), HXS_INVALID_POINTER);
}

TEST(ClickInfoSections, ClickNumberRules_PrefixAndLength)
{
    // A click number that is empty or starts with a digit gets an X in front: 123 becomes X123.
    // The key matches in lower case too, and a run of 40 letters comes back cut short.
    struct Case {
        QByteArray head;
        const char* expected;
    } cases[] = {{"*** ClickNumber:\t123\nk:\tv\n", "X123"},
                 {"*** ClickNumber:\t\nk:\tv\n", "X"},
                 {"*** clicknumber:\tAbc\nk:\tv\n", "Abc"},
                 {"*** ClickNumber:\t" + QByteArray(40, 'q') + "\nk:\tv\n", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"}};
    for (const Case& c : cases) {
        CPLClickInfo record;
        // The loader takes a writable pointer, so each row is copied and the table itself stays
        // const.
        QByteArray bytes = c.head;
        EXPECT_EQ(record.loadClickInfoDcm(bytes.data(), bytes.size()), HXS_NO_PROBLEM);
        QString clickNumber;
        record.getClickNumber(&clickNumber);
        EXPECT_EQ(clickNumber, QString::fromLatin1(c.expected));
    }
    // A click-number head line alone at the very end leaves the click number empty.
    CPLClickInfo record;
    QByteArray alone = "*** A:\tx\nk:\tv\n*** ClickNumber:\t123";
    EXPECT_EQ(record.loadClickInfoDcm(alone.data(), -1), HXS_INVALID_STATE);
}

TEST(ClickInfoSections, GetClickInfoData_OfEmptyRecord)
{
    CPLClickInfo record;
    // These two line feeds are the ones that end every record text pinned above.
    EXPECT_EQ(record.getClickInfoData(), QByteArray("\n\n"));
}

TEST_F(ClickInfoFiles, SaveClickInfo_DcmPathAppendsOtherPathsReplace)
{
    // The names differ only in the case of the ending, so the test needs a file system that keeps
    // them apart. The lower-case one is appended to, which preserves the bytes in front; the
    // upper-case one is replaced like any other file.
    const QString dcm = write("click.dcm", "DICM-HEADER");
    const QString upper = write("click.DCM", "OLD");
    CPLClickInfo record;
    ASSERT_EQ(record.appendAnalysisUserInputSection(), HXS_NO_PROBLEM);
    ASSERT_EQ(record.saveClickInfo(dcm), HXS_NO_PROBLEM);
    ASSERT_EQ(record.saveClickInfo(upper), HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(dcm), "DICM-HEADER" + record.getClickInfoData());
    EXPECT_EQ(hxtest::readFile(upper), record.getClickInfoData());
}

TEST_F(ClickInfoFiles, SaveClickInfo_FailureIsReportedAndChangesNothing)
{
    CPLClickInfo record;
    record.appendAnalysisUserInputSection();
    EXPECT_EQ(record.saveClickInfo(path("missing/folder/ClickInfo.txt")), HXS_OPEN_FAILED);
    // The save does not create missing folders on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_EQ(record.saveClickInfo(QString()), HXS_OPEN_FAILED);
    // A folder in the place of the file stays a folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("ClickInfo.txt"));
    // Only the failure matters here, not which status reports it.
    EXPECT_NE(record.saveClickInfo(path("ClickInfo.txt")), HXS_NO_PROBLEM);
    EXPECT_TRUE(QFileInfo(path("ClickInfo.txt")).isDir());
}

TEST_F(ClickInfoFiles, LoadAnalyzedClickInfo_IgnoresParseErrors)
{
    CPLClickInfo record;
    // The # in the second key makes that head malformed. loadClickInfo reports such a head as a
    // corrupt file; here the load succeeds and keeps the section before it. A file that cannot be
    // opened is still reported.
    EXPECT_EQ(record.loadAnalyzedClickInfo(write("a.txt", "*** ROIs:\t\nA:\t1\n\n*** Bro#ken: x\n")), HXS_NO_PROBLEM);
    EXPECT_TRUE(record.isSectionPresent("ROIs"));
    EXPECT_EQ(record.loadAnalyzedClickInfo(path("absent.txt")), HXS_OPEN_FAILED);
}

TEST_F(ClickInfoFiles, BadInput_GivesItsStatusAndLeavesFilesAlone)
{
    QByteArray junk(4096, '\0');
    // A fixed pattern, so each run sees the same bytes: 7, 138, 13 and so on. As 131 is odd, every
    // run of 256 steps yields each byte value once, zero bytes and line ends included.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + 7) % 256);
    // A head line with a name of 10 MiB, used again below to check that nothing is cut off.
    const QByteArray longLine = "*** Long:\t" + QByteArray(10 * 1024 * 1024, 'x') + "\nk:\tv\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        ESTATUS status;
    } cases[] = {
        {"empty.txt", QByteArray(), HXS_NO_PROBLEM},
        {"malformed.txt", "*** Good:\tx\nk:\tv\n*** Bad#Head: x\nk:\tv\n", HXS_CORRUPT_FILE},
        {"nocolon.txt", "*** NoColon\nk:\tv\n", HXS_CORRUPT_FILE},
        {"junk.bin", junk, HXS_NO_PROBLEM},
        {"long.txt", longLine, HXS_NO_PROBLEM},
        {"notarecord.txt", "just some\nlines of text\n", HXS_NO_PROBLEM},
    };
    for (const Case& c : cases) {
        const QString file = write(c.name, c.bytes);
        CPLClickInfo record;
        const ESTATUS status = record.loadClickInfo(file, true);
        // For the junk bytes no status is pinned; the load has to return and leave the file alone.
        if (QByteArray(c.name) != "junk.bin") {
            EXPECT_EQ(status, c.status) << c.name;
        }
        EXPECT_EQ(hxtest::readFile(file), c.bytes) << c.name;
        // The result is dropped: writing must simply work on whatever a load left behind, a failed
        // one included.
        record.getClickInfoData();
    }
    CPLClickInfo missing;
    EXPECT_EQ(missing.loadClickInfo(path("absent.txt"), true), HXS_OPEN_FAILED);
    // A load of an absent file must not create it.
    EXPECT_FALSE(QFileInfo::exists(path("absent.txt")));

    CPLClickInfo longRecord;
    // Reads the file the loop above left in the folder.
    ASSERT_EQ(longRecord.loadClickInfo(path("long.txt"), false), HXS_NO_PROBLEM);
    CPLSection* section = longRecord["Long"];
    ASSERT_NE(section, nullptr);
    QString name;
    section->getSectionName(&name, true);
    EXPECT_EQ(name.size(), 10 * 1024 * 1024);

    CPLClickInfo malformed;
    EXPECT_EQ(malformed.loadClickInfo(path("malformed.txt"), false), HXS_CORRUPT_FILE);
    // Sections read before the malformed head stay in the record, so a corrupt status does not
    // mean an empty one.
    EXPECT_TRUE(malformed.isSectionPresent("Good"));
}

// A record rewritten on a full disk: the save reports the failure and the record file keeps every
// byte it had.
TEST_F(ClickInfoFiles, SaveClickInfo_FullDisk_FailsAndKeepsTheFile)
{
    const QString file = write("ClickInfo.txt", kRecord);
    CPLClickInfo record;
    ASSERT_EQ(record.loadClickInfo(file, false), HXS_NO_PROBLEM);
    CPLSection* section = new CPLSection(QStringLiteral("Long"), QString());
    // Makes the new text some 3000 bytes longer than the old file, far past the 100 bytes of room
    // granted below.
    section->addKeyValue(QStringLiteral("Text"), QString(3000, QLatin1Char('y')));
    record.addSection(section);
    {
        // The braces end this object's life before the folder is read back. The limit lies above
        // the old size, so writing can begin and then fails part of the way through.
        hxtest::FileSizeLimit full(static_cast<rlim_t>(kRecord.size() + 100));
        EXPECT_NE(record.saveClickInfo(file), HXS_NO_PROBLEM);
    }
    EXPECT_EQ(hxtest::readFile(file), kRecord);
    // Hidden files are listed as well, so a half-written helper file left beside the record would
    // fail the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ClickInfo.txt")});
}
