/*
 * These tests check how CPLSequenceInfo turns a sequence text file into ordered sections plus
 * typed fields, and how edits to the record flow back into those sections and out to disk. The
 * file tests write bytes into a temporary folder, load them and compare fields, section order and
 * status codes, while the SequenceRecord tests build a record in memory. Click numbers are the
 * shared state to watch: the record holds them as a list and also as numbered entries in the
 * "ClickNumbers" section, and the two have to agree after an edit.
 */
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include "hxtest/FolderTest.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// Headers end in CRLF and values in LF, and two entries carry "#" remarks, so one text covers both
// line endings and the stripping of remarks. "3D Scene" is a section from which no field is
// checked, there to show that such sections are kept and counted.
const QByteArray kSequence = "*** Sequence:\tMy Set # note\r\n"
                             "Helvix Version:\t4.8.4\n"
                             "\n"
                             "*** ClickNumbers:\t\r\n"
                             "ClickNumber 1:\tABC1\n"
                             "ClickNumber 2:\tABC2 # second\n"
                             "\n"
                             "*** User Input:\t\r\n"
                             "User ID:\tABC\n"
                             "\n"
                             "*** 3D Scene:\tkept\r\n"
                             "Mesh:\tsurface.xmh\n"
                             "\n"
                             "\r\n\r\n";

class SequenceFiles : public hxtest::FolderTest {};

// Reads sections by position until the index operator returns null, so it relies on null marking
// the end of the list. An empty record gives an empty list.
QStringList sectionOrder(CPLSequenceInfo& record)
{
    QStringList keys;
    for (int i = 0; record[i]; ++i) {
        QString key;
        record[i]->getSectionKey(&key);
        keys << key;
    }
    return keys;
}

} // namespace

TEST_F(SequenceFiles, LoadFile_TakesFieldsFromTheWellKnownSections)
{
    CPLSequenceInfo record;
    ASSERT_EQ(record.loadFile(write("SequenceInfo.txt", kSequence)), HXS_NO_PROBLEM);
    EXPECT_EQ(record.getDatasetName(), "My Set");
    EXPECT_EQ(record.getClickNumberList(), QStringList({"ABC1", "ABC2"}));
    EXPECT_EQ(record.getNumDatasets(), 2);
    // The stored path is the folder with a trailing slash, without the file name; dataset paths
    // are built on top of it.
    EXPECT_EQ(record.getSequenceInfoPath(), m_dir.path() + "/");
    EXPECT_EQ(record.getDatasetPath(1), m_dir.path() + "/ABC2/ClickInfo.txt");
    // Two click numbers make 0 and 1 the valid indexes. The count itself and a negative index give
    // an empty path instead of an out-of-range access.
    EXPECT_TRUE(record.getDatasetPath(2).isEmpty());
    EXPECT_TRUE(record.getDatasetPath(-1).isEmpty());
    EXPECT_EQ(record.getFileSectionCount(), 4);
    EXPECT_EQ(sectionOrder(record), QStringList({"Sequence", "ClickNumbers", "User Input", "3D Scene"}));
}

TEST_F(SequenceFiles, SaveAndLoad_RoundTripIsExact)
{
    CPLSequenceInfo record;
    // The added section comes after the blank lines that close kSequence, so blank lines must not
    // end the parse. The byte 0xfb is "û" in Latin-1 and is not valid UTF-8 here, which makes it a
    // test of the text encoding.
    ASSERT_EQ(record.loadFile(write("SequenceInfo.txt", kSequence + "*** Comments:\t\nNote:\tfl\xfbte\n")),
              HXS_NO_PROBLEM);
    // Has to reach the "ClickNumbers" section as well as the list, because the reloaded file is
    // expected to yield ABC3.
    record.addClickNumber("ABC3");
    ASSERT_EQ(record.saveFile(path("saved.txt")), HXS_NO_PROBLEM);
    const QByteArray saved = hxtest::readFile(path("saved.txt"));
    // The remark after "My Set" is gone, while the header keeps its CRLF and the value line its
    // LF. The end of the file shows "û" written back as the single byte 0xfb.
    EXPECT_TRUE(saved.startsWith("*** Sequence:\tMy Set\r\nHelvix Version:\t4.8.4\n\n*** ClickNumbers:\t\r\n"));
    EXPECT_TRUE(saved.endsWith("Note:\tfl\xfbte\n\n\r\n\r\n"));

    CPLSequenceInfo again;
    ASSERT_EQ(again.loadFile(path("saved.txt")), HXS_NO_PROBLEM);
    EXPECT_EQ(again.getClickNumberList(), QStringList({"ABC1", "ABC2", "ABC3"}));
    EXPECT_EQ(again.getDatasetName(), "My Set");
    EXPECT_EQ(sectionOrder(again), sectionOrder(record));
    EXPECT_EQ(again.getFileSectionCount(), 5);
    EXPECT_EQ((*again["Comments"])[QStringLiteral("Note")], QString::fromUtf8("flûte"));
    // The first save normalises the text by dropping remarks and extra blank lines. Saving the
    // reloaded record must then change nothing, so the comparison is byte for byte.
    ASSERT_EQ(again.saveFile(path("again.txt")), HXS_NO_PROBLEM);
    EXPECT_EQ(hxtest::readFile(path("again.txt")), saved);
}

TEST_F(SequenceFiles, LoadFile_StatusesWithoutClickNumbers)
{
    // "Empty Sequence" set to 1 separates a deliberately empty sequence (HXS_NO_CLICK_NUMBERS)
    // from a file with nothing usable (HXS_EMPTY_FILE), which is also the answer for 0. The NUL is
    // appended as a char because a plain string literal would end there when converted to
    // QByteArray.
    struct Case {
        const char* name;
        QByteArray bytes;
        ESTATUS status;
    } cases[] = {
        {"none.txt", "no sections at all\n", HXS_EMPTY_FILE},
        {"colonfirst.txt", "a: b\n*** Sequence\n", HXS_EMPTY_FILE},
        {"empty1.txt", "*** Graph Controls:\t\nEmpty Sequence:\t1\n", HXS_NO_CLICK_NUMBERS},
        {"empty0.txt", "*** Graph Controls:\t\nEmpty Sequence:\t0\n", HXS_EMPTY_FILE},
        {"nul.txt", QByteArray("*** ClickNumbers:\t\nClickNumber 1:\tA\n") + '\0' + "*** X:\t\n", HXS_NO_PROBLEM},
    };
    for (const Case& c : cases) {
        CPLSequenceInfo record;
        const QString file = write(c.name, c.bytes);
        EXPECT_EQ(record.loadFile(file), c.status) << c.name;
        // Loading must leave the file's bytes as they were, whatever the status.
        EXPECT_EQ(hxtest::readFile(file), c.bytes);
    }
    CPLSequenceInfo record;
    EXPECT_EQ(record.loadFile(QString()), HXS_INVALID_ARGUMENT);
    EXPECT_EQ(record.loadFile(path("absent/SequenceInfo.txt")), HXS_FILE_OPERATION_FAILED);
    // The folder is recorded even though the open failed, so the path can't be taken as proof of a
    // successful load.
    EXPECT_EQ(record.getSequenceInfoPath(), path("absent/"));
}

// The two views differ on purpose in this case: the section list keeps the first "ClickNumbers"
// with its single entry A, while the click number list comes from the last one and holds B and C.
TEST_F(SequenceFiles, LoadFile_RepeatedSectionKeepsFirstButFieldsFromLast)
{
    CPLSequenceInfo record;
    ASSERT_EQ(record.loadFile(write("twice.txt", "*** ClickNumbers:\t\nClickNumber 1:\tA\n\n"
                                                 "*** ClickNumbers:\t\nClickNumber 1:\tB\nClickNumber 2:\tC\n")),
              HXS_NO_PROBLEM);
    EXPECT_EQ(record.getFileSectionCount(), 1);
    EXPECT_EQ(record["ClickNumbers"]->count(), 1);
    EXPECT_EQ(record.getClickNumberList(), QStringList({"B", "C"}));
    // Section keys are compared with case, both by the index operator and by isSectionPresent.
    EXPECT_EQ(record["clicknumbers"], nullptr);
    EXPECT_FALSE(record.isSectionPresent("clicknumbers"));
}

// A click number becomes a folder name, so one with a separator or ".." gives an empty path.
// Refused entries still keep their index, which is why "Good" is found at 2.
TEST_F(SequenceFiles, GetDatasetPath_RefusesClickNumbersThatLeaveTheFolder)
{
    CPLSequenceInfo record;
    ASSERT_EQ(record.loadFile(write("SequenceInfo.txt", "*** ClickNumbers:\t\nClickNumber 1:\t../../etc\n"
                                                        "ClickNumber 2:\tA/B\nClickNumber 3:\tGood\n")),
              HXS_NO_PROBLEM);
    EXPECT_TRUE(record.getDatasetPath(0).isEmpty());
    EXPECT_TRUE(record.getDatasetPath(1).isEmpty());
    EXPECT_EQ(record.getDatasetPath(2), m_dir.path() + "/Good/ClickInfo.txt");
    // Once a file exists whose name differs in case alone, the path takes the spelling on disk;
    // before that, the default "ClickInfo.txt" is returned.
    write("Good/clickinfo.TXT", "x");
    EXPECT_EQ(record.getDatasetPath(2), m_dir.path() + "/Good/clickinfo.TXT");
}

TEST(SequenceRecord, ClickNumbers_RenumberTheirSection)
{
    CPLSequenceInfo record;
    ASSERT_EQ(record.addSection(new CPLSection("ClickNumbers", QString())), HXS_NO_PROBLEM);
    for (const char* click : {"A", "B", "C"})
        record.addClickNumber(click);
    QStringList keys;
    record["ClickNumbers"]->getKeyList(&keys);
    EXPECT_EQ(keys, QStringList({"ClickNumber 1", "ClickNumber 2", "ClickNumber 3"}));
    // Removing B moves C from number 3 to number 2, so the keys stay consecutive from 1.
    EXPECT_TRUE(record.removeClickNumber("B"));
    // The same list is passed again and ends up with two keys, so getKeyList replaces the old
    // content and does not append to it.
    record["ClickNumbers"]->getKeyList(&keys);
    EXPECT_EQ(keys, QStringList({"ClickNumber 1", "ClickNumber 2"}));
    EXPECT_EQ((*record["ClickNumbers"])[QStringLiteral("ClickNumber 2")], "C");
    EXPECT_FALSE(record.removeClickNumber("Z"));
    EXPECT_EQ(record.getNumDatasets(), 2);
    // Clearing empties the section but leaves it in the record.
    record.clearSequenceList();
    EXPECT_EQ(record.getNumDatasets(), 0);
    EXPECT_TRUE(record.isSectionPresent("ClickNumbers"));
    EXPECT_EQ(record["ClickNumbers"]->count(), 0);
}

TEST(SequenceRecord, Sections_StatusesAndOwnership)
{
    CPLSequenceInfo record;
    ASSERT_EQ(record.addSection(new CPLSection("Sequence", "first")), HXS_NO_PROBLEM);
    // A second section with a known key reports HXS_NO_PROBLEM, yet the record keeps the first and
    // does not take this one over. The caller still owns it, hence the unique_ptr.
    std::unique_ptr<CPLSection> second(new CPLSection("Sequence", "second"));
    EXPECT_EQ(record.addSection(second.get()), HXS_NO_PROBLEM);
    QString name;
    record["Sequence"]->getSectionName(&name, true);
    EXPECT_EQ(name, "first");
    // This one lives on the stack, which works because a section without a key is refused and
    // stays with the caller.
    CPLSection noKey;
    EXPECT_EQ(record.addSection(&noKey), HXS_INVALID_STATE);
    EXPECT_EQ(record.addSection(nullptr), HXS_INVALID_POINTER);
    EXPECT_EQ(record.removeSection("Absent"), HXS_INVALID_POINTER);
    EXPECT_EQ(record.removeSection("Sequence"), HXS_NO_PROBLEM);
    EXPECT_EQ(record[0], nullptr);
}

// Sections appear in the order in which the calls create them. The flag of
// appendUserSpecificSections selects what is added: false gives the 16 label names, true fills
// "User Input" with 17 entries.
TEST(SequenceRecord, NewSequence_GetsItsStandardSections)
{
    CPLSequenceInfo record;
    record.setSeqDatasetName("Study");
    EXPECT_EQ(record.addSequenceNumberSection("4.8.4"), HXS_NO_PROBLEM);
    EXPECT_EQ(record.addSeqUserSection(HXS_IMAGE_OVERLAY, "ABC"), HXS_NO_PROBLEM);
    EXPECT_EQ(record.appendUserSpecificSections(false), HXS_NO_PROBLEM);
    EXPECT_EQ(sectionOrder(record), QStringList({"Sequence", "User Input", "User Label Name Set"}));
    CPLSection* sequence = record["Sequence"];
    QStringList keys;
    sequence->getKeyList(&keys);
    EXPECT_EQ(keys, QStringList({"Helvix Version", "Folder On Disk", "ClickInfoType"}));
    EXPECT_TRUE((*sequence)[QStringLiteral("Helvix Version")].startsWith("4.8.4 ("));
    EXPECT_EQ((*sequence)[QStringLiteral("ClickInfoType")], "SingleClickAnalysis");
    EXPECT_EQ((*record["User Input"])[QStringLiteral("Display Type")], "Overlay");
    EXPECT_EQ(record["User Label Name Set"]->count(), 16);

    CPLSequenceInfo fresh;
    EXPECT_EQ(fresh.appendUserSpecificSections(true), HXS_NO_PROBLEM);
    CPLSection* input = fresh["User Input"];
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->count(), 17);
    EXPECT_EQ((*input)[QStringLiteral("Displayed Key Choices")], "User;Group;Experiment;Comment1;Comment2;");
}

// An empty name or value is ignored and does not even create the section, which appears with the
// first valid pair. Writing BTOM_1 again replaces "a" with "b", so the count stays at 1.
TEST(SequenceRecord, AddRestoreResult_NeedsNameAndValue)
{
    CPLSequenceInfo record;
    record.addRestoreResult("BTOM_1", "");
    record.addRestoreResult("", "x");
    EXPECT_FALSE(record.isSectionPresent("Restore Results"));
    record.addRestoreResult("BTOM_1", "a");
    record.addRestoreResult("BTOM_1", "b");
    ASSERT_TRUE(record.isSectionPresent("Restore Results"));
    EXPECT_EQ((*record["Restore Results"])[QStringLiteral("BTOM_1")], "b");
    EXPECT_EQ(record["Restore Results"]->count(), 1);
}

TEST_F(SequenceFiles, SaveFile_FailureLeavesTheOldFile)
{
    CPLSequenceInfo record;
    record.addRestoreResult("a", "b");
    EXPECT_EQ(record.saveFile(path("absent/SequenceInfo.txt")), HXS_OPEN_FAILED);
    EXPECT_FALSE(QFileInfo::exists(path("absent")));
    // A folder with the target's name makes the save fail at a different point from a missing
    // parent folder, and it must survive the attempt.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("SequenceInfo.txt"));
    EXPECT_NE(record.saveFile(path("SequenceInfo.txt")), HXS_NO_PROBLEM);
    EXPECT_TRUE(QFileInfo(path("SequenceInfo.txt")).isDir());
}
