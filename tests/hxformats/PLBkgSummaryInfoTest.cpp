/*
 * Runs CPLBkgSummaryInfo over small text files: an ordinary load and save, loads of incomplete or
 * absent input, and the two loaders for reference indexes. The tests write a text through the
 * fixture, load it and read the record back, mostly as its ordered section keys. The fixture has
 * one file name for its texts, so a load must finish before the next text is written.
 */
#include "hxformats/records/PLBkgSummaryInfo.h"
#include "hxformats/records/PLSection.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class BackgroundFiles : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.path() + "/BkgSummary.txt";
        hxtest::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Keeps the order that getSectionList delivers, so one comparison checks the number, the names and
// the sequence of the sections.
QStringList keysOf(CPLBkgSummaryInfo& record)
{
    QList<CPLSection*> sections;
    record.getSectionList(sections);
    QStringList keys;
    for (CPLSection* section : sections) {
        QString key;
        section->getSectionKey(&key);
        keys << key;
    }
    return keys;
}

} // namespace

TEST_F(BackgroundFiles, Load_RenumbersSectionsAndPadsTimes)
{
    CPLBkgSummaryInfo record;
    // The headings carry three different keys, yet all come back as "Background Click" plus a
    // running number from 1. The heading's value, such as "third", survives as the section name.
    ASSERT_EQ(record.load(write("Summary of backgrounds\n"
                                "*** Dark A:\tfirst\nTime:\t9:5:30\n\n"
                                "*** Background Click:\tABC123\nTime:\t10:20:30\n\n"
                                "*** Flat:\tthird\nTime:\t10:5\nOther:\t1\n")),
              HXS_NO_PROBLEM);
    EXPECT_EQ(keysOf(record), QStringList({"Background Click1", "Background Click2", "Background Click3"}));
    EXPECT_EQ(record.getFileSectionCount(), 3);
    // The click number comes from the section whose heading read "Background Click" in the file,
    // here the second one, and not from the first after renumbering.
    QString clickNumber;
    record.getClickNumber(&clickNumber);
    EXPECT_EQ(clickNumber, "ABC123");
    // Lookup ignores letter case. Padding works on each part, so 9:5:30 becomes 09:05:30, while
    // 10:5 becomes 10:05 and gains no seconds.
    EXPECT_EQ((*record.getSection("background click1"))[QStringLiteral("Time")], "09:05:30");
    EXPECT_EQ((*record.getSection("Background Click2"))[QStringLiteral("Time")], "10:20:30");
    EXPECT_EQ((*record.getSection("Background Click3"))[QStringLiteral("Time")], "10:05");
    QString name;
    record.getSection("Background Click3")->getSectionName(&name, true);
    EXPECT_EQ(name, "third");

    const QString saved = m_dir.path() + "/saved.txt";
    ASSERT_EQ(record.save(saved), HXS_NO_PROBLEM);
    // The line ends are mixed: the heading is saved with \r\n, the title and key lines with \n.
    EXPECT_TRUE(hxtest::readFile(saved).startsWith("Summary of backgrounds\n*** Background Click1:\tfirst\r\n"
                                                   "Time:\t09:05:30\n"));
    EXPECT_NE(record.save(m_dir.path() + "/absent/saved.txt"), HXS_NO_PROBLEM);
}

TEST_F(BackgroundFiles, Load_OddInputsStillGiveZero)
{
    CPLBkgSummaryInfo emptyName;
    // A heading with nothing after its colon yields "X" as the click number, not an empty text.
    ASSERT_EQ(emptyName.load(write("*** Background Click:\t\nTime:\t1:2:3\n")), HXS_NO_PROBLEM);
    QString clickNumber;
    emptyName.getClickNumber(&clickNumber);
    EXPECT_EQ(clickNumber, "X");

    CPLBkgSummaryInfo broken;
    // The heading without a colon ends the reading. The section before it stays and is renumbered,
    // but the file section count is 0, while the status still reports success.
    EXPECT_EQ(broken.load(write("*** One:\t1\nA:\t1\n\n*** Two without colon\nB:\t2\n")), HXS_NO_PROBLEM);
    EXPECT_EQ(keysOf(broken), QStringList({"Background Click1"}));
    EXPECT_EQ(broken.getFileSectionCount(), 0);

    CPLBkgSummaryInfo missing;
    EXPECT_EQ(missing.load(m_dir.path() + "/absent.txt"), HXS_OPEN_FAILED);
    EXPECT_EQ(missing.SLload(m_dir.path() + "/absent.txt"), HXS_OPEN_FAILED);
}

TEST_F(BackgroundFiles, ReferenceIndexes_OneSectionPerReferenceLine)
{
    // RefA gives a section with one key per semicolon field, the Date line is passed over, and
    // RefB loses its " #note" part. The line without a marker stops the reading, so RefC gets no
    // section.
    const QString index = write("*** Structure reference:RefA;Date:01/02/2020;Time:10:20:30\n"
                                "***Date:no reference here\n"
                                "*** Structure reference:RefB #note;;Field\n"
                                "no marker ends the reading\n"
                                "*** Structure reference:RefC\n");
    CPLBkgSummaryInfo structured;
    ASSERT_EQ(structured.SLload(index), HXS_NO_PROBLEM);
    EXPECT_EQ(keysOf(structured), QStringList({"Structure reference1", "Structure reference2"}));
    CPLSection* first = structured.getSection("Structure reference1");
    QStringList keys;
    first->getKeyList(&keys);
    EXPECT_EQ(keys, QStringList({"Structure reference", "Date", "Time"}));
    EXPECT_EQ((*first)[QStringLiteral("Time")], "10:20:30");
    QString name;
    first->getSectionName(&name, true);
    EXPECT_EQ(name, "RefA");
    structured.getSection("Structure reference2")->getSectionName(&name, true);
    EXPECT_EQ(name, "RefB");

    CPLBkgSummaryInfo fluorescent;
    ASSERT_EQ(fluorescent.FLload(index), HXS_NO_PROBLEM);
    EXPECT_TRUE(keysOf(fluorescent).isEmpty());

    CPLBkgSummaryInfo noMarker;
    ASSERT_EQ(noMarker.SLload(write("first line without marker\n*** Structure reference:R\n")), HXS_NO_PROBLEM);
    EXPECT_TRUE(keysOf(noMarker).isEmpty());
}
