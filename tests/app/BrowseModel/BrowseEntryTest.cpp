// Browse entries read from real record files: the raw-text searches, the label section, the
// analysed record, sequences and their members, and the rows they give the browse list.

#include "BrowseFixtures.h"

#include "browse/model/PLBrowseClickInfo.h"
#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseSequenceInfo.h"
#include "browse/model/PLBrowseText.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCodec>
#include <QTemporaryDir>

#include <ctime>

using namespace browsetest;

namespace {

// Googletest builds a new fixture for every test, so each one starts with an empty folder and its
// own registry. No browse thread runs here: the tests call the load methods directly. An entry
// made with new is deleted by a test only where its load was refused.
class BrowseEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C library takes over a changed TZ when tzset() runs, so the order matters. The dates
        // expected below, such as 01/01/2020 00:00:00, hold in UTC only.
        qputenv("TZ", "UTC");
        tzset();
        // Before this call the registry holds no label set. It registers the default one at index
        // 0, which the header lookups and the expected label-set names rely on.
        m_manager.initialLoad();
    }

    // Gives each record a folder of its own, because the loader also looks beside the record for
    // an analysed one. Cases sharing a manager or a test must therefore pass different folder
    // names.
    QString writeClick(const QString& folder, const QByteArray& text)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + folder + QStringLiteral("/ClickInfo.txt");
        write(path, text);
        return path;
    }

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the registry is gone by the time the folder
    // is deleted. The null argument means that no receiver gets browse events.
    CPLBrowseManager m_manager {nullptr};
};

} // namespace

TEST(BrowseText, ValueRules_Table)
{
    // The needles start with a line feed, so a key counts only at the start of a line. That is why
    // each text opens with a line "a". A value ends at its line feed: "User ID:" followed directly
    // by "\nB:\tx" gives an empty value, not the next line's.
    struct Case {
        const char* text;
        const char* needle;
        // When true, the value stops at "#" and the blanks before it go too: "JD # me" gives "JD".
        // When false, the whole rest of the line is the value.
        bool cutComment;
        const char* value; // nullptr: not found
    } cases[] = {
        {"a\nUser ID:\tJD # me\nx", "\nUser ID:", true, "JD"},
        {"a\nUser ID:\tJD # me\nx", "\nUser ID:", false, "JD # me"},
        {"a\nuser id:  JD  ", "\nUser ID:", true, "JD"},
        {"a\nUser ID:\nB:\tx", "\nUser ID:", true, ""},
        {"a\nUser ID:#\n", "\nUser ID:", true, ""},
        {"a\nGroup:\tG", "\nUser ID:", true, nullptr},
    };
    for (const Case& c : cases) {
        const QString value = browsetext::valueOf(QString::fromLatin1(c.text), QString::fromLatin1(c.needle), c.cutComment);
        // A null QString compares equal to an empty one, so "not found" needs the isNull() test.
        // Comparing with "" could not tell it from a key that has no value.
        if (!c.value)
            EXPECT_TRUE(value.isNull()) << c.text;
        else
            EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.text;
    }
    // CR LF counts as one line end and a lone CR as one, but LF CR counts as two. Hence the final
    // "\n\r" becomes two line feeds.
    EXPECT_EQ(browsetext::normalizeLineEnds("a\r\nb\rc\n\r"), QString("a\nb\nc\n\n"));
}

TEST(BrowseText, FoldedSearch_FindsWhatACaseInsensitiveSearchFinds)
{
    // Latin-1 record texts, including letters whose case folding is special (micro sign, sharp s,
    // y with diaeresis) and accented capitals.
    const QString text = QString::fromLatin1("*** ClickNumber:\tX1\nUSER ID:\t\xB5M\nStra\xDF" "e:\t\xC0\xFF\n"
                                             "\xC9tude:\tok\nuser id:\tlater\n");
    // The micro sign folds to the Greek mu, which lies outside Latin-1, so folding within Latin-1
    // alone would not do. "STRASSE" has one letter more than the text's word with sharp s, and
    // folding letter by letter cannot match them. The literals are split after \xDF because the
    // "e" would otherwise be read as another hex digit.
    const QStringList needles = {QStringLiteral("\nuser id:"), QString::fromLatin1("\xB5m"), QString::fromLatin1("STRASSE"),
                                 QString::fromLatin1("stra\xDF" "e:"), QString::fromLatin1("\xE0\xFF"),
                                 QString::fromLatin1("\xE9TUDE"), QStringLiteral("*** clicknumber:"), QStringLiteral("absent")};
    // Built once per text and then searched many times. Qt's own case-insensitive search serves as
    // the reference for the positions, so no expected position is written out here.
    const browsetext::FoldedText folded(text);
    for (const QString& needle : needles) {
        // Position 20 is the "U" of "USER ID:", one past the line feed that ends the first line.
        // From 0 the needle "\nuser id:" matches at 19; from 20 that match is out of reach and the
        // later "user id:" line is found.
        for (int from : {0, 20}) {
            EXPECT_EQ(folded.indexOf(needle, from), text.indexOf(needle, from, Qt::CaseInsensitive))
                << needle.toStdString() << " from " << from;
            // This comparison heeds case, so the value must come back in the letters of the record
            // and not in folded ones.
            EXPECT_EQ(folded.valueOf(needle, true, from), browsetext::valueOf(text, needle, true, from));
        }
    }
    EXPECT_EQ(folded.sectionOf(QStringLiteral("clicknumber")), browsetext::sectionOf(text, QStringLiteral("clicknumber")));

    // Line keys: a key that stands first inside a line before it starts one, keys holding colons
    // or line feeds, an empty key, the first line, the last line without a line feed.
    const QString lines = QString::fromLatin1("Gain:\tfirst\nNote: Gain:\tinside\ngain:\t4\nA:b:\tc\n:\tnone\n"
                                              "Filter\tno colon\nFilter:\t660\nLast:\tend");
    const browsetext::FoldedText foldedLines(lines);
    // For "\ngain:" the first line does not count, having no line feed before it, nor does the key
    // inside the "Note:" line. The match is at 30, the line feed before "gain:\t4", and the value
    // is "4". Likewise "\nfilter:" passes over "Filter\tno colon" and gives "660".
    for (const QString& needle : {QStringLiteral("\ngain:"), QStringLiteral("\nGAIN:"), QStringLiteral("\nnote:"),
                                  QStringLiteral("\na:"), QStringLiteral("\na:b:"), QStringLiteral("\n:"),
                                  QStringLiteral("\nfilter:"), QStringLiteral("\nlast:"), QStringLiteral("\ngain:\n"),
                                  QStringLiteral("\nnote: gain:"), QStringLiteral("\nabsent:"), QStringLiteral("\n")}) {
        EXPECT_EQ(foldedLines.indexOf(needle), lines.indexOf(needle, 0, Qt::CaseInsensitive)) << needle.toStdString();
        EXPECT_EQ(foldedLines.valueOf(needle), browsetext::valueOf(lines, needle, true, 0)) << needle.toStdString();
    }

    // Needles that end in a colon, from every start: inside a line, holding colons, a lone colon,
    // one that would start before the start position, one longer than the rest of the text.
    for (const QString& needle : {QStringLiteral("gain:"), QStringLiteral("NOTE: GAIN:"), QStringLiteral("b:"),
                                  QStringLiteral("a:b:"), QStringLiteral(":"), QStringLiteral("ast:"),
                                  QStringLiteral("filter:"), QStringLiteral("absent:"), QStringLiteral("last:\tend:")}) {
        // Runs to one past the end of the text, so starts at and beyond the end are covered too.
        // For "gain:" a start at 0 matches at 0, while starts from 1 to 18 match inside the
        // "Note:" line at 18.
        for (int from = 0; from <= lines.size() + 1; ++from) {
            EXPECT_EQ(foldedLines.indexOf(needle, from), lines.indexOf(needle, from, Qt::CaseInsensitive))
                << needle.toStdString() << " from " << from;
        }
    }
}

TEST(BrowseText, AcquisitionSeconds_ShownAsLocalTime)
{
    // This test does not use the fixture, so it has to set the zone itself.
    qputenv("TZ", "UTC");
    tzset();
    EXPECT_EQ(browsetext::formatAcquisitionSeconds("2082844800"), "01/01/1970 00:00:00");
    // 3660681600 - 2082844800 = 1577836800 seconds after the start of 1970, which is the start of
    // 2020 in UTC.
    EXPECT_EQ(browsetext::formatAcquisitionSeconds("3660681600"), "01/01/2020 00:00:00");
    // The fraction is cut off, not rounded: rounding .9 up would show 00:00:01.
    EXPECT_EQ(browsetext::formatAcquisitionSeconds("3660681600.9"), "01/01/2020 00:00:00");
    // Not a number counts as 0: the 32-bit wrap of -2082844800 seconds.
    EXPECT_EQ(browsetext::formatAcquisitionSeconds("junk"), browsetext::formatAcquisitionSeconds("0"));
}

TEST_F(BrowseEntry, LoadBrowseClickInfo_ReadsTheShownValues)
{
    ClickRecord record;
    record.userID = QStringLiteral("JD # the operator");
    // Appended to the default lines of the section, so the binning and filter values checked below
    // are still there.
    record.luminescent << QStringLiteral("Luminescent Exposure (Seconds):\t60") << QStringLiteral("EM Gain:\t3");
    const QString path = writeClick("c1", clickInfoText(record));
    auto* entry = new CPLBrowseClickInfo(path, &m_manager);
    // The first argument is the ID of the sequence the record belongs to, empty for a single
    // acquisition. The second can receive the index of the label set, and null means that the
    // caller does not want it.
    ASSERT_EQ(entry->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM);
    EXPECT_TRUE(m_manager.isListed(entry));
    EXPECT_EQ(entry->getDatasetName(), "JD20200101120000_001");
    EXPECT_EQ(entry->getUserID(), "JD");
    EXPECT_EQ(entry->getLabelSetName(), "Helvix Universal");

    QStringList row;
    entry->getDisplayData(&row, false);
    QStringList header;
    m_manager.getDisplayData(0, &header);
    // Has to hold before cells are looked up, because cell() uses a column's position in the
    // header as the position in the row. An unknown column name would give -1, which is no valid
    // index.
    ASSERT_EQ(row.size(), header.size());
    const auto cell = [&](const char* column) { return row.at(header.indexOf(QString::fromLatin1(column))); };
    EXPECT_EQ(cell("User"), "jd");
    EXPECT_EQ(cell("Group"), "G1");
    EXPECT_EQ(cell("Experiment"), "E7");
    // The default label set has this column but the record has no such label line. The cell stays
    // empty, and the cells after it keep their places.
    EXPECT_EQ(cell("Sex"), "");
    // Comes from the luminescent section's 3660681600. The photograph section further down holds
    // an "Acquisition Seconds" of 100, which must not be taken.
    EXPECT_EQ(cell("Date and Time"), "01/01/2020 00:00:00");
    EXPECT_EQ(cell("Binning"), "4");
    EXPECT_EQ(cell("Exposure"), "60");
    EXPECT_EQ(cell("EM Filter"), "660");
    EXPECT_EQ(cell("EX Filter"), "605");
    // The record holds no "Illumination:" line, so this is the value shown without one.
    EXPECT_EQ(cell("Illumination Mode"), "Reflective");
    EXPECT_EQ(cell("EM Gain"), "3");
    EXPECT_EQ(cell("Sequence ID"), "");
}

TEST_F(BrowseEntry, LoadBrowseClickInfo_RecordVariants)
{
    struct Case {
        // Also serves as the folder name of the case, so the names must differ and must not
        // contain a slash.
        const char* name;
        QByteArray (*make)();
        const char* column;
        const char* value;
    } cases[] = {
        {"CR only", [] { return clickInfoText(ClickRecord()).replace('\n', '\r'); }, "Group", "G1"},
        {"CR LF", [] { return clickInfoText(ClickRecord()).replace("\n", "\r\n"); }, "EM Filter", "660"},
        {"Emission filter instead of Filter",
         [] {
             ClickRecord r;
             // Replaces the whole default list. Were the line only appended, the default
             // "Filter:\t660" would still be in the record.
             r.luminescent = QStringList{QStringLiteral("Emission filter:\t700")};
             return clickInfoText(r);
         },
         "EM Filter", "700"},
        {"FL x-spot means transillumination",
         [] {
             ClickRecord r;
             r.luminescent << QStringLiteral("Illumination:\tFL x-spot 3");
             return clickInfoText(r);
         },
         "Illumination Mode", "Transillumination"},
        {"fl x-spot is case-sensitive",
         [] {
             ClickRecord r;
             r.luminescent << QStringLiteral("Illumination:\tfl x-spot 3");
             return clickInfoText(r);
         },
         "Illumination Mode", "Reflective"},
        {"no acquisition seconds: no date",
         [] {
             ClickRecord r;
             r.acquisitionSeconds = QString();
             // A null text makes clickInfoText() leave out the luminescent key, but the photograph
             // section always has one. It is cut out as well, so the record holds no acquisition
             // seconds at all.
             QByteArray t = clickInfoText(r);
             return t.replace("*** photograph:\t\nAcquisition Seconds:\t100\n", "");
         },
         "Date and Time", ""},
        {"label missing picks a later key ending in it",
         [] {
             ClickRecord r;
             // The default label set has a "View" column but the label section has no such line.
             // The search for it runs on into the luminescent section and matches the end of
             // "Field of View:", so the cell shows 12.5.
             r.luminescent << QStringLiteral("Field of View:\t12.5");
             return clickInfoText(r);
         },
         "View", "12.5"},
    };
    for (const Case& c : cases) {
        // A new registry for each case, so that no entry or label set of an earlier case can
        // affect the row.
        CPLBrowseManager manager(nullptr);
        manager.initialLoad();
        const QString path = writeClick(QString::fromLatin1(c.name), c.make());
        auto* entry = new CPLBrowseClickInfo(path, &manager);
        ASSERT_EQ(entry->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM) << c.name;
        QStringList row;
        QStringList header;
        entry->getDisplayData(&row, false);
        manager.getDisplayData(0, &header);
        EXPECT_EQ(row.at(header.indexOf(QString::fromLatin1(c.column))), QString::fromLatin1(c.value)) << c.name;
    }
}

TEST_F(BrowseEntry, LoadBrowseClickInfo_LabelSectionAndAnalysedRecord)
{
    // No label section and no analysed record: not listed.
    ClickRecord bare;
    bare.withLabelSection = false;
    const QString barePath = writeClick("bare", clickInfoText(bare));
    CPLBrowseClickInfo bareEntry(barePath, &m_manager);
    EXPECT_EQ(bareEntry.loadBrowseClickInfo(QString(), nullptr), HXS_SECTION_NOT_FOUND);

    // An analysed record without one either: listed under index 0 with no label-set name; its
    // "User ID" replaces the record's whole, comment included.
    const QString analysedPath = writeClick("analysed", clickInfoText(bare));
    // The loader finds this file by its name in the record's folder. The two image sections
    // disagree about saturation on purpose, to show which of them counts.
    write(m_dir.path() + "/analysed/AnalyzedClickInfo.txt",
          "*** User Input:\t\nUser ID:\tAN # kept\n\n*** luminescent image:\t\nSaturated:\t0\n\n"
          "*** fluorescent reference image:\t\nSaturated:\t1\n");
    // A value no load would give here, so that the 0 expected below must have been written by the
    // call.
    unsigned index = 99;
    CPLBrowseClickInfo analysed(analysedPath, &m_manager);
    ASSERT_EQ(analysed.loadBrowseClickInfo(QString(), &index), HXS_NO_PROBLEM);
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(analysed.getLabelSetName().isEmpty());
    EXPECT_EQ(analysed.getUserID(), "AN # kept");
    // The fluorescent reference decides saturation.
    EXPECT_TRUE(analysed.isSaturated());

    // A record naming a new label set registers it after the default one.
    ClickRecord own;
    own.labelSet = QStringLiteral("Vardel Mice # old name");
    own.labels = QStringList{QStringLiteral("Cage:\t12"), QStringLiteral("Diet:\tfat")};
    const QString ownPath = writeClick("own", clickInfoText(own));
    auto* ownEntry = new CPLBrowseClickInfo(ownPath, &m_manager);
    ASSERT_EQ(ownEntry->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM);
    // The name is taken without comment cutting, with the old maker's name renewed.
    EXPECT_EQ(ownEntry->getLabelSetName(), "Helvix Mice # old name");
    // The default set at index 0 and the record's own at index 1.
    ASSERT_EQ(m_manager.getDataSetCount(), 2u);
    EXPECT_EQ(ownEntry->getLabelValues(), QStringList({"12", "fat"}));

    // With all label sets the row carries empty cells for the default set.
    QStringList header;
    QStringList row;
    m_manager.getDisplayData(&header);
    ownEntry->getDisplayData(&row, true);
    ASSERT_EQ(row.size(), header.size());
    // Two leading columns, click number and user ID, come before the 16 cells of the default set
    // at 2 to 17. The first label of the second set, "Cage", is therefore at 18.
    EXPECT_EQ(row.at(2 + 16), "12");
    EXPECT_EQ(row.at(2), "");

    // Not a record at all.
    CPLBrowseClickInfo missing(m_dir.path() + "/none/ClickInfo.txt", &m_manager);
    // A sequence ID is passed in to show that a failed load does not keep it.
    EXPECT_EQ(missing.loadBrowseClickInfo(QStringLiteral("S"), nullptr), HXS_OPEN_FAILED);
    EXPECT_TRUE(missing.getSequenceID().isEmpty());
}

// The records are read in Latin-1, as the program writes them, whatever the user's locale (here
// UTF-8, where the letters below are no text of their own): accented letters of a label value and
// of the analysed record's user come out as written, from a record file and from the record a
// DICOM acquisition embeds.
TEST_F(BrowseEntry, LoadBrowseClickInfo_LatinOneTextsShownAsWritten)
{
    // The locale codec belongs to the whole process, so the old one is kept and put back at the
    // end for the tests that follow.
    QTextCodec* pLocale = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    ClickRecord record;
    record.labels = QStringList{QString::fromLatin1("User:\tJos\xE9"), QString::fromLatin1("Group:\tStra\xDF" "e"),
                                QStringLiteral("Experiment:\tE7")};
    const QByteArray text = clickInfoText(record);
    // Checks the fixture before the loader: in UTF-8 the accented letter would be two bytes, and
    // the test would no longer show that Latin-1 is read.
    ASSERT_TRUE(text.contains("Jos\xE9")) << "the record is not written in Latin-1";
    const QString recordPath = writeClick("latin", text);
    write(m_dir.path() + "/latin/AnalyzedClickInfo.txt", "*** User Input:\t\nUser ID:\tM\xFCller\n");
    const QString dicomPath = m_dir.path() + QStringLiteral("/dicom/latin.dcm");
    ASSERT_TRUE(writeDicomAcquisition(dicomPath, text));
    // The two cases hold the same record but expect different users. Only the record file has an
    // analysed record beside it, whose user ID replaces "JD".
    struct Case {
        const char* name;
        QString path;
        QString user;
    } cases[] = {{"record file", recordPath, QString::fromLatin1("M\xFCller")}, {"DICOM file", dicomPath, "JD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPLBrowseManager manager(nullptr);
        manager.initialLoad();
        auto* entry = new CPLBrowseClickInfo(c.path, &manager);
        ASSERT_EQ(entry->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM);
        EXPECT_EQ(entry->getUserID(), c.user);
        QStringList row;
        QStringList header;
        entry->getDisplayData(&row, false);
        manager.getDisplayData(0, &header);
        ASSERT_EQ(row.size(), header.size());
        // The "User" label comes from the label section and is not the user ID checked above, so
        // the analysed record does not change it.
        EXPECT_EQ(row.at(header.indexOf(QStringLiteral("User"))), QString::fromLatin1("Jos\xE9"));
        EXPECT_EQ(row.at(header.indexOf(QStringLiteral("Group"))), QString::fromLatin1("Stra\xDF" "e"));
    }
    QTextCodec::setCodecForLocale(pLocale);
}

TEST_F(BrowseEntry, LoadBrowseClickInfo_DamagedRecordsNeverCrash)
{
    // The second text passes its length because a QByteArray made from a plain literal would stop
    // at the first null byte. The 30 bytes are the 29 characters written, four of them nulls, and
    // the literal's own terminator; a larger number would read past the literal.
    const QByteArray texts[] = {
        QByteArray(),
        QByteArray("\0\0\0*** User Label Name Set:\t\0", 30),
        QByteArray("*** User Label Name Set:"),
        QByteArray("*** luminescent image:"),
        QByteArray("*** ClickNumber:\t#\n*** luminescent image:\t\nFilter:"),
        QByteArray(5000, '*'),
    };
    int n = 0;
    for (const QByteArray& text : texts) {
        const QString path = writeClick(QStringLiteral("damaged%1").arg(n++), text);
        auto* entry = new CPLBrowseClickInfo(path, &m_manager);
        // Either outcome is accepted. What counts is that the load returns and that a row can be
        // asked for afterwards, even from an entry that was refused.
        const ESTATUS status = entry->loadBrowseClickInfo(QString(), nullptr);
        QStringList row;
        entry->getDisplayData(&row, true);
        if (status != HXS_NO_PROBLEM)
            delete entry;
    }
    // A record larger than 32 MiB is not read (a sparse file: nothing is written to disk).
    const QString big = writeClick("big", clickInfoText(ClickRecord()));
    {
        QFile file(big);
        // One byte over the limit. The valid record still stands at the start of the file, so its
        // size alone is the reason for the refusal. The block closes the file before it is loaded.
        ASSERT_TRUE(file.resize(CPLBrowseClickInfo::kMaxRecordBytes + 1));
    }
    CPLBrowseClickInfo bigEntry(big, &m_manager);
    EXPECT_EQ(bigEntry.loadBrowseClickInfo(QString(), nullptr), HXS_OPEN_FAILED);
}

TEST_F(BrowseEntry, LoadBrowseData_SequenceWithMembers)
{
    const QString folder = m_dir.path() + "/M123_SEQ4";
    write(folder + "/SequenceInfo.txt", sequenceInfoText("M123_SEQ4", {"A1", "A2", "A3"}, "Helvix Universal"));
    ClickRecord first;
    first.clickNumber = "A1";
    write(folder + "/A1/ClickInfo.txt", clickInfoText(first));
    // A2 has no folder: its DICOM file beside the record is the member (without a record: kept
    // with empty cells).
    ASSERT_TRUE(writePlainDicom(folder + "/A2.dcm"));
    ClickRecord third;
    third.clickNumber = "A3";
    // The odd spelling shows that the name of a member's record file is matched without regard to
    // case.
    write(folder + "/A3/clickinfo.TXT", clickInfoText(third));

    // Created without a path; loadBrowseData() supplies it, and getDatasetPath() returns it
    // afterwards.
    auto* sequence = new CPLBrowseSequenceInfo(QString(), &m_manager);
    ASSERT_EQ(sequence->loadBrowseData(folder + "/SequenceInfo.txt"), HXS_NO_PROBLEM);
    ASSERT_EQ(sequence->getMemberCount(), 3);
    EXPECT_EQ((*sequence)[0]->getSequenceID(), "M123_SEQ4");
    EXPECT_EQ((*sequence)[1]->getDatasetPath(), folder + "/A2.dcm");
    EXPECT_EQ((*sequence)[1]->getDatasetName(), "");
    EXPECT_EQ((*sequence)[2]->getDatasetName(), "A3");
    // An index one past the last member gives null, so callers can test the pointer.
    EXPECT_EQ((*sequence)[3], nullptr);
    EXPECT_EQ(sequence->getDatasetPath(), folder + "/SequenceInfo.txt");

    QStringList row;
    ASSERT_EQ(sequence->getDisplayData(&row, 2, false), HXS_NO_PROBLEM);
    EXPECT_EQ(row.at(0), "M123_SEQ4");
    EXPECT_EQ(row.at(1), "SQ");
    // The first label cell does not show the "seq-user" of the record's label section but the part
    // of the sequence name before "_SEQ4". The group cell after it does come from the label
    // section.
    EXPECT_EQ(row.at(2), "M123");
    EXPECT_EQ(row.at(3), "seq-group");
    EXPECT_EQ(sequence->getDisplayData(nullptr, 0, false), HXS_INVALID_ARGUMENT);
}

TEST_F(BrowseEntry, LoadBrowseData_RefusedSequences)
{
    // A member is looked for as a folder or a DICOM file named after its click number. "NOPE" has
    // neither, and "../x" would lead out of the sequence's folder; both end the load with the same
    // status.
    struct Case {
        const char* name;
        QByteArray record;
        ESTATUS status;
    } cases[] = {
        {"missing member", sequenceInfoText("S1", {"NOPE"}), HXS_FILE_NOT_FOUND},
        {"member outside the folder", sequenceInfoText("S2", {"../x"}), HXS_FILE_NOT_FOUND},
        {"no members", "*** Sequence:\tS3\n\n*** Graph Controls:\t\nEmpty Sequence:\t0\n", HXS_EMPTY_FILE},
    };
    for (const Case& c : cases) {
        const QString folder = m_dir.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        write(folder + "/SequenceInfo.txt", c.record);
        CPLBrowseSequenceInfo sequence(QString(), &m_manager);
        EXPECT_EQ(sequence.loadBrowseData(folder + "/SequenceInfo.txt"), c.status) << c.name;
    }
    // A 3D-scene sequence lists no members and is filed under the default label set.
    const QString scene = m_dir.path() + "/scene";
    // Apart from the name, this is the text of the "no members" case with "Empty Sequence" set to
    // 1. That flag alone turns a refused sequence into a listed one.
    write(scene + "/SequenceInfo.txt", "*** Sequence:\tScene\n\n*** Graph Controls:\t\nEmpty Sequence:\t1\n");
    auto* sequence = new CPLBrowseSequenceInfo(QString(), &m_manager);
    ASSERT_EQ(sequence->loadBrowseData(scene + "/SequenceInfo.txt"), HXS_NO_PROBLEM);
    EXPECT_TRUE(sequence->is3DSceneSequence());
    EXPECT_EQ(sequence->getLabelSetName(), "Helvix Universal");
}

// An empty (3D-scene) sequence is refused while batch spectral unmixing is on, whatever the
// entry was told: also when a browse keeps it because it is loaded.
TEST_F(BrowseEntry, LoadBrowseData_EmptySequenceRefusedWhileBatchUnmixingIsOn)
{
    const QString scene = m_dir.path() + "/batchscene";
    write(scene + "/SequenceInfo.txt", "*** Sequence:\tScene\n\n*** Graph Controls:\t\nEmpty Sequence:\t1\n");
    // The batch status is shared by the whole process. The destructor clears it however the test
    // ends, so later tests do not run in batch mode.
    struct BatchOff {
        ~BatchOff() { CHXUtilityFns::setSpumBatchStatus(false); }
    } batchOff;
    // The status is changed before setBrowseData() in both halves, so each load meets a browse
    // that was set up under the status being tested.
    CHXUtilityFns::setSpumBatchStatus(true);
    m_manager.setBrowseData(m_dir.path(), true);
    // Unlike in the filter test below, setSpumBatchStatus() is not called on the entry itself: the
    // refusal comes from the process-wide status.
    CPLBrowseSequenceInfo refused(QString(), &m_manager);
    EXPECT_EQ(refused.loadBrowseData(scene + "/SequenceInfo.txt"), HXS_NO_CLICK_NUMBERS);

    CHXUtilityFns::setSpumBatchStatus(false);
    m_manager.setBrowseData(m_dir.path(), true);
    auto* listed = new CPLBrowseSequenceInfo(QString(), &m_manager);
    EXPECT_EQ(listed->loadBrowseData(scene + "/SequenceInfo.txt"), HXS_NO_PROBLEM);
}

TEST_F(BrowseEntry, BatchFilterTest_FirstMemberDecides)
{
    // Writes a sequence of two members, each with its own pair of filters, and returns the path of
    // its record. The members are found by their folder names B1 and B2; the click number inside
    // their records stays the default.
    const auto makeSequence = [&](const QString& name, const QString& ex1, const QString& em1, const QString& ex2,
                                  const QString& em2) {
        const QString folder = m_dir.path() + QLatin1Char('/') + name;
        write(folder + "/SequenceInfo.txt", sequenceInfoText(name, {"B1", "B2"}));
        ClickRecord a;
        a.luminescent = QStringList{"Excitation filter:\t" + ex1, "Emission filter:\t" + em1};
        ClickRecord b;
        b.luminescent = QStringList{"Excitation filter:\t" + ex2, "Emission filter:\t" + em2};
        write(folder + "/B1/ClickInfo.txt", clickInfoText(a));
        write(folder + "/B2/ClickInfo.txt", clickInfoText(b));
        return folder + "/SequenceInfo.txt";
    };
    // Both sequences contain the pair 605/660, once in the first member and once in the second.
    // Only the first is listed, so a match in a later member does not help.
    const QString listed = makeSequence("listed", "605", "660", "640", "700");
    const QString refused = makeSequence("refused", "640", "700", "605", "660");
    for (const auto& [path, status] : {std::make_pair(listed, HXS_NO_PROBLEM), std::make_pair(refused, HXS_READ_FAILED)}) {
        auto* sequence = new CPLBrowseSequenceInfo(QString(), &m_manager);
        // Filters and batch status must be set before loadBrowseData(), since the filter test is
        // part of the load.
        sequence->setExcitationAndEmissionFilters({"605"}, {"660"});
        sequence->setSpumBatchStatus(true);
        EXPECT_EQ(sequence->loadBrowseData(path), status) << path.toStdString();
        if (status != HXS_NO_PROBLEM)
            delete sequence;
    }

    // The lists are read in pairs by position. With {605, 640} and {660} the one pair tested is
    // 605/660, so 640/700 fails although 640 is listed. An empty emission list leaves the
    // excitation filter to decide alone, and letter case is ignored.
    struct Case {
        const char* ex;
        const char* em;
        QList<QString> exList;
        QList<QString> emList;
        bool match;
    } cases[] = {
        {"605", "660", {"605"}, {"660"}, true},
        {"605", "700", {"605"}, {"660"}, false},
        {"605", "x", {"500", "605"}, {}, true},
        {"OPEN", "660", {"open"}, {"660"}, true},
        // Lists of different lengths test the pairs both have.
        {"640", "700", {"605", "640"}, {"660"}, false},
        {"605", "660", {"605", "640"}, {"660"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browseFiltersMatch(c.ex, c.em, c.exList, c.emList), c.match) << c.ex << " " << c.em;
}
