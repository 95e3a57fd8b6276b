// Rules of the tomography palettes that need no sequence: the order of quantification result
// names, the archive entries' calibration lines and version factor, the result export's file
// names, cells and spot tables; the wait for a run's analysis thread.

#include "tomopalette/CHXSWPQuantResultWindow.h"
#include "tomopalette/TomoPaletteActions.h"
#include "tomopalette/TomoResultExport.h"
#include "tomopalette/WPQuantEntries.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxtoolkit/thread/ThreadOrder.h"

#include "hxtest/EnforcedFileModes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

// Pins down the text and number rules behind the tomography palettes' quantification and export.
// Most tests run a table of inputs through one function and stream the failing input into the
// message. The tree test instead chains header, rows, text and file writing the way an export uses
// them, and the last test drives a real worker thread. The tests share no state, but the widget
// and thread tests need the application object to exist before they start.
TEST(WPQuantRules, ResultNames_FluorescenceEntriesSortedNumberAware)
{
    const QStringList lstEntries = {QStringLiteral("FL-Dye A.txt"), QStringLiteral("FL-B_10.txt"),
                                    QStringLiteral("FL-B_9.txt"), QStringLiteral("BL-Luc.txt"),
                                    QStringLiteral("FL-none.txt"), QStringLiteral("fl-lower.txt")};
    // Three of the six entries survive, stripped of "FL-" and ".txt". The prefix match is
    // case-sensitive, so "fl-lower" drops out, as do the "BL-" entry and the name "none". B_9
    // comes before B_10 because the digits compare as numbers.
    EXPECT_EQ(wpQuantResultNames(lstEntries),
              (QStringList{QStringLiteral("B_9"), QStringLiteral("B_10"), QStringLiteral("Dye A")}));
}

TEST(WPQuantRules, SpecialSort_Table)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // The text part decides before the number (A_5 before B_1), digits compare by value (9 before
    // 10), and a bare name precedes its numbered form. Upper case sorts before lower case, hence
    // a_1 is not less than B_1. Equal names must give false, since a sort needs a strict ordering.
    const Case cases[] = {
        {"9", "10", true},      {"10", "9", false},    {"B_9", "B_10", true}, {"B_10", "B_9", false},
        {"A_5", "B_1", true},   {"Dye A", "B_9", false}, {"a_1", "B_1", false}, {"X", "X_1", true},
        {"X_2", "X_2", false},  {"0", "1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSpecialSort()(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.less) << c.a << " < " << c.b;
}

TEST(WPQuantRules, VersionIsCurrent_Table)
{
    // The rule is not a plain ordering: 4.4.0 is refused although it lies between the accepted
    // 4.3.1 and 4.4.1, while the two-part 4.4 passes. Text without a minor number, empty text and
    // non-numeric text count as not current.
    const std::pair<const char*, bool> cases[] = {
        {"4.3.1", true}, {"4.3.0", false}, {"4.4.0", false}, {"4.4.1", true}, {"4.10.0", false},
        {"4.8.4", true}, {"5.0.0", true},
        {"4.4", true},   {"4.3", false},   {"5", false},    {"", false},     {"x.y.z", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wpQuantVersionIsCurrent(QString::fromLatin1(c.first)), c.second) << c.first;
}

TEST(WPQuantRules, ChooseCalibration_VersionFactorMatchAndRefusals)
{
    struct Case {
        const char* entry;
        const char* ex;
        const char* em;
        bool found;
        const char* name;
        const char* ext;
        const char* factor;
    };
    // Filter names match without regard to case, and a leading "$" does not keep a line from
    // matching. A negative factor is reported as "Invalid", whereas a zero extinction, empty
    // wavelengths, or a line with repeated blanks and an extra word count as no match.
    const Case cases[] = {
        {"@4.8.4\n#Mouse_SEQ\n$Dye molecules\n605 700 2.5 0.8\n", "605", "700", true, "R", "2.5", "0.8"},
        {"#Mouse_SEQ\n$Dye molecules\n605 700 2.5 0.8\n", "605", "700", true, "R", "10", "3.2"},
        {"@4.3.0\n605 700 2.5 0.8\n", "605", "700", true, "R", "10", "3.2"},
        {"@4.4.0\n605 700 2.5 0.8\n", "605", "700", true, "R", "10", "3.2"},
        {"@4.4.1\n605 700 2.5 0.8\n", "605", "700", true, "R", "2.5", "0.8"},
        {"@4.8.4\ngfp dsred 1 2\n", "GFP", "DsRed", true, "R", "1", "2"},
        {"@4.8.4\n605 700 2.5 -0.8\n", "605", "700", false, "Invalid", "", ""},
        {"@4.8.4\n605 700 0 0.8\n", "605", "700", false, "No matching filter", "", ""},
        {"@4.8.4\n605 700 2.5 0.8\n", "", "", false, "No matching filter", "", ""},
        {"@4.8.4\n605   700\t2.5  0.8 extra\n", "605", "700", false, "No matching filter", "", ""},
        {"@4.8.4\n$605 700 3 4\n", "605", "700", true, "R", "3", "4"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case: the refusals expect empty numbers, which values left from
        // the case before would hide.
        CWPQuantData oData;
        EXPECT_EQ(chooseWPQuantCalibration(QStringLiteral("R"), QString::fromLatin1(c.entry), QString::fromLatin1(c.ex),
                                           QString::fromLatin1(c.em), oData),
                  c.found)
            << c.entry;
        EXPECT_EQ(oData.WellPlateName, QString::fromLatin1(c.name)) << c.entry;
        EXPECT_EQ(oData.ExtinctionCoeff, QString::fromLatin1(c.ext)) << c.entry;
        EXPECT_EQ(oData.QuantificationFactor, QString::fromLatin1(c.factor)) << c.entry;
    }
    CWPQuantData oData;
    // This entry ends without a line break and its last line must still be read. The "#" line
    // gives the sequence name and the "$" line the measure type.
    ASSERT_TRUE(chooseWPQuantCalibration(QStringLiteral("R"), QStringLiteral("@4.8.4\n#Mouse_SEQ\n$Dye molecules\n605 700 2.5 0.8"),
                                         QStringLiteral("605"), QStringLiteral("700"), oData));
    EXPECT_EQ(oData.SequenceName, QStringLiteral("Mouse_SEQ"));
    EXPECT_EQ(oData.MeasureType, QStringLiteral("Dye molecules"));
    EXPECT_EQ(oData.ExWavelength, QStringLiteral("605"));
    EXPECT_EQ(oData.EmWavelength, QStringLiteral("700"));
}

TEST(WPQuantRules, ResultWindow_TableSortedScaledAndReadOnly_CloseOnlyHides)
{
    CHXSWPQuantResultWindow oWindow(nullptr, "w", Qt::Window);
    EXPECT_EQ(oWindow.windowTitle(), QStringLiteral("Quantification Result"));
    // The version line stands in the middle on purpose: it applies to the lines after it, so the
    // 605 line keeps 2.5. The 745 line comes first in the entry but lands in the second row,
    // because the rows are sorted.
    oWindow.showEntry(QStringLiteral("#Click_7\n$Cells\n745 800 1 2\n@4.8.4\n605 700 2.5 0.8\n"));
    QTableWidget* pTable = oWindow.m_pWPQuantResultTW;
    ASSERT_EQ(pTable->rowCount(), 2);
    ASSERT_EQ(pTable->columnCount(), 4);
    EXPECT_EQ(pTable->item(0, 0)->text(), QStringLiteral("605"));
    EXPECT_EQ(pTable->item(0, 2)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(pTable->item(1, 0)->text(), QStringLiteral("745"));
    EXPECT_EQ(pTable->item(1, 3)->text(), QStringLiteral("8"));  // before the version line: × 4
    EXPECT_FALSE(pTable->item(1, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(pTable->horizontalHeaderItem(3)->toolTip(), QStringLiteral("Slope of the Linear Fit Plot"));
    EXPECT_EQ(oWindow.m_pWPQuantSequenceNameLB->text(), QStringLiteral("<b>For Click : Click_7</b>"));
    EXPECT_EQ(oWindow.m_pWPQuantFLTypeNameLB->text(), QStringLiteral("Fluorophore Type : Cells"));
    // A second entry replaces the first in the same table, so no old rows may remain. The label's
    // wording follows the name: "Click_7" is announced as a click, "Mouse_SEQ" as a sequence.
    oWindow.showEntry(QStringLiteral("#Mouse_SEQ\n"));
    EXPECT_EQ(oWindow.m_pWPQuantSequenceNameLB->text(), QStringLiteral("<b>For Sequence : Mouse_SEQ</b>"));
    EXPECT_EQ(pTable->rowCount(), 0);
    // Shown first, otherwise the check for invisibility below would hold without close() doing
    // anything.
    oWindow.show();
    // close() returns false because the window refuses the close event, yet it hides itself; the
    // object stays usable for the next entry.
    EXPECT_FALSE(oWindow.close());
    EXPECT_FALSE(oWindow.isVisible());
}

TEST(TomoExportRules, ExportPath_Table)
{
    struct Case {
        const char* path;
        const char* filter;
        bool csvOnly;
        const char* out;
        const char* separator;
    };
    // An extension already there is recognised in either case and kept, and a trailing dot is not
    // doubled. With both formats on offer the filter picks the extension, but a typed ".csv" wins
    // over the text filter. An empty filter leaves "/t/r.dat" alone, and such a path has no
    // separator.
    const Case cases[] = {
        {"/t/r", " Results File CSv(*.csv)", true, "/t/r.csv", ","},
        {"/t/r.", " Results File CSv(*.csv)", true, "/t/r.csv", ","},
        {"/t/r.txt", " Results File CSv(*.csv)", true, "/t/r.txt.csv", ","},
        {"/t/r.CSV", " Results File CSv(*.csv)", true, "/t/r.CSV", ","},
        {"/t/r", "QTOM Results File (*.txt)", false, "/t/r.txt", " "},
        {"/t/r", "CSv(*.csv)", false, "/t/r.csv", ","},
        {"/t/r.csv", "QTOM Results File (*.txt)", false, "/t/r.csv", ","},
        {"/t/r.dat", "QTOM Results File (*.txt)", false, "/t/r.dat.txt", " "},
        {"/t/r.dat", "", false, "/t/r.dat", ""},
    };
    for (const Case& c : cases) {
        const QString strOut = tomoExportPath(QString::fromLatin1(c.path), QString::fromLatin1(c.filter), c.csvOnly);
        EXPECT_EQ(strOut, QString::fromLatin1(c.out)) << c.path << " " << c.filter;
        // The separator is asked for the completed path, not the typed one: "/t/r" has no
        // extension to tell comma from blank.
        EXPECT_EQ(tomoExportSeparator(strOut, c.csvOnly), QString::fromLatin1(c.separator)) << c.path;
    }
}

TEST(TomoExportRules, TooLongName_TwoHalvesOnTwoLines)
{
    const QString strName = QString(200, QLatin1Char('a')) + QString(0, QLatin1Char('b'));
    EXPECT_TRUE(isTomoExportNameTooLong(QStringLiteral("/t/") + strName));
    // The limit lies between these two lines: behind the same folder, 185 characters pass and 186
    // do not.
    EXPECT_FALSE(isTomoExportNameTooLong(QStringLiteral("/t/") + QString(185, QLatin1Char('a'))));
    EXPECT_TRUE(isTomoExportNameTooLong(QStringLiteral("/t/") + QString(186, QLatin1Char('a'))));
    // Seven characters split into 3 and 4, so the odd one goes to the second line; the folder is
    // left out of the message.
    const QString strText = tomoExportTooLongText(QStringLiteral("/t/") + QString(3, QLatin1Char('x')) + QString(4, QLatin1Char('y')));
    EXPECT_EQ(strText, QStringLiteral("The path you entered, \n'xxx\nyyyy',\nis too long. Enter a shorter path"));
}

TEST(TomoExportRules, ExportTextAndClipboard_QuotesWhatWouldSplitACell)
{
    const QStringList lstHeader = {QStringLiteral("Key"), QStringLiteral("Value")};
    const QList<QStringList> lstRows = {
        {QStringLiteral("Center (mm)"), QStringLiteral("1.0, 2.0, 3.0")},
        {QStringLiteral("Name"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("Two words"), QStringLiteral("two\nlines")},
        {QStringLiteral("Plain"), QStringLiteral("7")},
    };
    // Header cells are quoted in any case, data cells when they hold the separator, a quote or a
    // line break. Inner quotes are doubled. "Two words" stays bare here.
    EXPECT_EQ(tomoExportText(lstHeader, lstRows, QStringLiteral(",")),
              QStringLiteral("\"Key\",\"Value\"\nCenter (mm),\"1.0, 2.0, 3.0\"\nName,\"say \"\"hi\"\"\"\n"
                             "Two words,\"two\nlines\"\nPlain,7\n"));
    // With a blank as separator, the same "Two words" would fall apart into two cells and is
    // therefore quoted.
    EXPECT_EQ(tomoExportText(lstHeader, lstRows.mid(2), QStringLiteral(" ")),
              QStringLiteral("\"Key\" \"Value\"\n\"Two words\" \"two\nlines\"\nPlain 7\n"));
    // The clipboard text has tabs between cells and an unquoted header, which is written even when
    // there are no rows.
    EXPECT_EQ(tomoClipboardText(lstHeader, {}), QStringLiteral("Key\tValue\n"));
    EXPECT_EQ(tomoClipboardText(lstHeader, lstRows.mid(0, 1)), QStringLiteral("Key\tValue\nCenter (mm)\t\"1.0, 2.0, 3.0\"\n"));
}

TEST(TomoExportRules, TreeRows_ItemWalkAndSelection_WrittenFileReadsBack)
{
    QTreeWidget oTree;
    oTree.setColumnCount(2);
    oTree.setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    auto* pTop = new QTreeWidgetItem(&oTree, QStringList{QStringLiteral("A"), QStringLiteral("1")});
    new QTreeWidgetItem(pTop, QStringList{QStringLiteral("A.1"), QStringLiteral("2")});
    auto* pSecond = new QTreeWidgetItem(&oTree, QStringList{QStringLiteral("B"), QStringLiteral("x,y")});
    oTree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    pSecond->setSelected(true);
    EXPECT_EQ(tomoTreeHeader(&oTree), (QStringList{QStringLiteral("Key"), QStringLiteral("Value")}));
    // The walk is depth first, so the child A.1 comes between A and B; with true, just the
    // selected B is returned.
    const QList<QStringList> lstAll = tomoTreeRows(&oTree, false);
    ASSERT_EQ(lstAll.size(), 3);
    EXPECT_EQ(lstAll.at(1).at(0), QStringLiteral("A.1"));
    ASSERT_EQ(tomoTreeRows(&oTree, true).size(), 1);

    QTemporaryDir oDir;
    const QString strPath = oDir.filePath(QStringLiteral("r.csv"));
    const QString strText = tomoExportText(tomoTreeHeader(&oTree), lstAll, QStringLiteral(","));
    ASSERT_TRUE(writeTomoExportFile(strPath, strText));
    QFile oFile(strPath);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(oFile.readAll()), QStringLiteral("\"Key\",\"Value\"\nA,1\nA.1,2\nB,\"x,y\"\n"));
    oFile.close();
    // The version row of a loaded result names the program with its trade-mark sign, beyond
    // Latin-1: that file is UTF-8 (with its mark) and the sign reads back; a row that Latin-1
    // holds ("µ") stays Latin-1.
    const QString strVersion = QStringLiteral("Helvix") + QChar(0x2122) + QStringLiteral(" 4.8.4");
    ASSERT_TRUE(writeTomoExportFile(strPath, QStringLiteral("Version,") + strVersion + QStringLiteral("\n")));
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QByteArray oUtf8 = oFile.readAll();
    oFile.close();
    ASSERT_TRUE(oUtf8.startsWith("\xEF\xBB\xBF"));
    // The first three bytes are the UTF-8 mark and are skipped before decoding.
    EXPECT_EQ(QString::fromUtf8(oUtf8.mid(3)), QStringLiteral("Version,") + strVersion + QStringLiteral("\n"));
    ASSERT_TRUE(writeTomoExportFile(strPath, QStringLiteral("Size,5 ") + QChar(0xB5) + QStringLiteral("m\n")));
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    // Compared as raw bytes: in Latin-1 the sign is the single byte B5, while UTF-8 would need
    // two.
    EXPECT_EQ(oFile.readAll(), QByteArray("Size,5 \xB5m\n"));
    oFile.close();
    // A folder that cannot be written: false, and the old file stays.
    QFile::setPermissions(oDir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        // The mode holds also when the test runs as root.
        hxtest::EnforcedFileModes oModes;
        // Guards the test itself: if the folder were still writable, the refusal below would prove
        // nothing.
        ASSERT_FALSE(QFileInfo(oDir.path()).isWritable());
        EXPECT_FALSE(writeTomoExportFile(strPath, QStringLiteral("other")));
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(oFile.readAll().startsWith("Size,5"));
    }
    // Write permission is given back so that the temporary folder can remove its contents.
    QFile::setPermissions(oDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TomoExportRules, SpotPositions_AndNormalisedSpots)
{
    // A closing semicolon adds no extra position, and the last number counts without one.
    EXPECT_EQ(tomoSpotPositions(QStringLiteral("12.5;30;")), (QList<float>{12.5f, 30.0f}));
    EXPECT_EQ(tomoSpotPositions(QStringLiteral("12.5")), (QList<float>{12.5f}));
    EXPECT_EQ(tomoSpotPositions(QStringLiteral("12.5;30")), (QList<float>{12.5f, 30.0f}));
    EXPECT_TRUE(tomoSpotPositions(QString()).isEmpty());
    float f = 0.0f;
    // 64 pixels over 6.4 cm: one pixel per mm; a 40 mm extent.
    ASSERT_TRUE(tomoNormalisedSpot(52.0f, 64, 64, 6.4, 40.0, f));
    EXPECT_FLOAT_EQ(f, 0.5f);
    // With 65 pixels the centre is still pixel 32, which gives exactly 0.
    ASSERT_TRUE(tomoNormalisedSpot(32.0f, 65, 65, 6.5, 40.0, f));
    EXPECT_FLOAT_EQ(f, 0.0f);
    // A zero field of view or a zero extent is refused with false rather than giving a position.
    EXPECT_FALSE(tomoNormalisedSpot(52.0f, 64, 64, 0.0, 40.0, f));
    EXPECT_FALSE(tomoNormalisedSpot(52.0f, 64, 64, 6.4, 0.0, f));
    // The two lists must stay equally long so that a filter and its extension can be paired by
    // position.
    EXPECT_EQ(tomoGraphicsFilters().size(), tomoGraphicsExtensions().size());
    EXPECT_EQ(tomoGraphicsExtensions().last(), QStringLiteral("dcm"));
}

TEST(TomoRunWait, WhatTheRunPostedLastIsServedBeforeTheWaitReturns)
{
    // The solver's last scene update, posted to the GUI thread as the run ends, must not arrive
    // after the palette has shown the result (or put back the one of before a failed run).
    // The run posts as the solvers do, through the toolkit's queued step, and publishes its end
    // like the program's workers.
    std::vector<int> lstServed;
    // The list is captured by reference but changed just by the posted steps, which run on the
    // application's thread, so it needs no lock. Each step copies its number, since the loop has
    // moved on by the time it runs.
    std::unique_ptr<QThread> pRun(QThread::create([&lstServed] {
        for (int i = 0; i < 3; ++i)
            hxtoolkit::postToThreadOf(*QCoreApplication::instance(), [&lstServed, i] { lstServed.push_back(i); });
    }));
    // Set up before start(), so that even a run that ends at once has its end published.
    hxtoolkit::publishWorkerEnd(*pRun);
    pRun->start();
    int nStops = 0;
    EXPECT_FALSE(waitForTomoRun(*pRun, [&nStops] { ++nStops; }));
    EXPECT_TRUE(pRun->isFinished());
    // No events are processed between the wait and this check, so the wait itself must have served
    // the three steps, in the order posted.
    EXPECT_EQ(lstServed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(nStops, 0) << "no Cancel, no stop request";
}
