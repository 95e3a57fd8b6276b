// Usage statistics: the CSV parser's reading and rewriting, the monthly file name, rows of first
// logins, carried durations without a 24-hour wrap, and failed writes.

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/statistics/CHXSCSVParser.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"

#include "hxformats/util/PLPaths.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include <csignal>
#include <sys/resource.h>
#include <QRegularExpression>

using hxtoolkittest::PreferenceRoot;

namespace {

// The order matters, since the tests address cells by index: 0 is the user name, 1 to 3 the
// duration, 4 the time stamp.
const QStringList kColumns = {QStringLiteral("User name"), QStringLiteral("Hours"), QStringLiteral("Minutes"),
                              QStringLiteral("Seconds"), QStringLiteral("Last updated")};

// Makes the C locale the default for one scope. The default is shared by the whole process, so the
// destructor puts the earlier one back, also when a failed ASSERT leaves the test early.
class ScopedCLocale {
public:
    // The initialiser runs before the body, so m_saved holds the default as it was before the
    // change.
    ScopedCLocale() : m_saved(QLocale()) { QLocale::setDefault(QLocale::c()); }
    ~ScopedCLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(CsvParserTest, Construct_EmptyOrShortHeader_FullHeaderRowsKept)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/usage.csv");
    {
        // The inner scope destroys the parser before the file is read back.
        CHXSCSVParser parser(path, kColumns);
        EXPECT_TRUE(parser.isOpen());
    }
    EXPECT_EQ(hxtest::readFile(path), QByteArray("User name,Hours,Minutes,Seconds,Last updated\r\n"));

    // The input has a short header, a blank line and no final line break. Construction alone
    // rewrites it: all five column names, no blank line, and CRLF after each row.
    hxtest::writeFile(path, "User name,Hours\r\nABC,1,02,03,stamp\r\n\r\nDEF,0,00,00,stamp");
    CHXSCSVParser parser(path, kColumns);
    EXPECT_EQ(hxtest::readFile(path),
              QByteArray("User name,Hours,Minutes,Seconds,Last updated\r\nABC,1,02,03,stamp\r\nDEF,0,00,00,stamp\r\n"));
    // The header counts as a row: header, ABC and DEF make 3, so data starts at index 1.
    EXPECT_EQ(parser.getNumRows(), 3);
    EXPECT_EQ(parser.getCSVRowNumber(QStringLiteral("User name")), 0);
    EXPECT_EQ(parser.getCSVRowNumber(QStringLiteral("DEF")), 2);
    EXPECT_EQ(parser.getCSVRowNumber(QStringLiteral("XYZ")), -1);
    EXPECT_EQ(parser.getCSVColumnValue(1, 2), QStringLiteral("02"));
    // A column past the end of the row reads as an empty string.
    EXPECT_EQ(parser.getCSVColumnValue(1, 9), QString());
}

TEST(CsvParserTest, RewritingOperations_Table_StatusesAndContent)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/usage.csv");
    hxtest::writeFile(path, "User name,Hours,Minutes,Seconds,Last updated\r\nABC,1,02,03\r\n\r\n");
    // With an empty column list the header found in the file stays as it is.
    CHXSCSVParser parser(path, QStringList());
    // The ABC row has cells 0 to 3 only, so writing column 4 lengthens it instead of failing.
    EXPECT_EQ(parser.setCSVColumnValue(1, 4, QStringLiteral("now")), HXS_NO_PROBLEM);
    EXPECT_EQ(parser.getCSVColumnValue(1, 4), QStringLiteral("now"));
    // Row 9 does not exist; the comparison of the whole file that follows shows that the failed
    // call added nothing.
    EXPECT_EQ(parser.setCSVColumnValue(9, 1, QStringLiteral("x")), HXS_MATCH_NOT_FOUND);
    EXPECT_EQ(hxtest::readFile(path), QByteArray("User name,Hours,Minutes,Seconds,Last updated\r\nABC,1,02,03,now\r\n"));
    // Cells are joined with commas and not quoted, so these three strings read back as five cells.
    // Cell 3 is " 00" with its leading space, hence the trimmed() below. The appended row has no
    // line break after it.
    EXPECT_EQ(parser.addRow({QStringLiteral("DEF"), QStringLiteral("00, 00, 00"), QStringLiteral("stamp")}), HXS_NO_PROBLEM);
    EXPECT_TRUE(hxtest::readFile(path).endsWith("\r\nDEF,00, 00, 00,stamp"));
    EXPECT_EQ(parser.getCSVColumnValue(2, 3).trimmed(), QStringLiteral("00"));
    EXPECT_EQ(parser.removeRow(QStringLiteral("ABC")), HXS_NO_PROBLEM);
    EXPECT_EQ(parser.getCSVRowNumber(QStringLiteral("ABC")), -1);
    EXPECT_EQ(parser.addHeader(QStringList()), HXS_WRONG_INFORMATION);
}

TEST(CsvParserTest, Unopenable_Operations_NotOpenResults)
{
    // No folder can be created under /proc, so opening fails whatever rights the test runs with.
    CHXSCSVParser parser(QStringLiteral("/proc/hx-missing/usage.csv"), kColumns);
    EXPECT_FALSE(parser.isOpen());
    EXPECT_EQ(parser.getNumRows(), 0);
    EXPECT_EQ(parser.getCSVRowNumber(QStringLiteral("x")), -1);
    EXPECT_EQ(parser.addRow({QStringLiteral("x")}), HXS_FILE_OPERATION_FAILED);
    // A closed file is reported before the row is looked up: the status differs from the one for a
    // missing row.
    EXPECT_EQ(parser.setCSVColumnValue(0, 0, QStringLiteral("x")), HXS_FILE_OPERATION_FAILED);
}

TEST(CsvParserTest, FileSizeLimit_Write_FailureReported)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/usage.csv");
    CHXSCSVParser parser(path, kColumns);
    ASSERT_TRUE(parser.isOpen());
    // A file-size limit makes the rewrite fail the way a full disk does.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; once it is ignored, a write past the limit returns an
    // error that the parser can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The header takes 46 bytes, so a row of 200 characters cannot fit within 64. Only the soft
    // limit is lowered, which lets the saved value be restored without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ESTATUS status = parser.addRow({QString(200, QLatin1Char('x'))});
    // Limit and handler are restored before the status is checked, because they apply to the whole
    // process, including any file the test run itself writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(status, HXS_WRITE_FAILED);
}

// A rewrite of the table that cannot finish (a full disk) leaves the table byte for byte as it was,
// and the parser goes on with it.
TEST(CsvParserTest, RewriteOnAFullDisk_TableKept)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/usage.csv");
    CHXSCSVParser parser(path, kColumns);
    ASSERT_TRUE(parser.isOpen());
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(parser.addRow({QStringLiteral("row%1").arg(i), QStringLiteral("1"), QStringLiteral("2")}), HXS_NO_PROBLEM);
    const QByteArray before = hxtest::readFile(path);
    {
        // Eight spare bytes are too few for the 200-character row, while the table without row0 is
        // smaller than before and can be written under the same limit.
        hxtest::FileSizeLimit full(static_cast<rlim_t>(before.size() + 8));
        EXPECT_EQ(parser.addRow({QString(200, QLatin1Char('x'))}), HXS_WRITE_FAILED);
        EXPECT_EQ(parser.removeRow(QStringLiteral("row0")), HXS_NO_PROBLEM); // a shorter table fits
    }
    // Empty parts are skipped so that a line break after the last row, present or not, does not
    // affect the comparison.
    auto lines = [](const QByteArray& bytes) { return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
    QStringList expected = lines(before);
    expected.removeAt(1); // row0, after the header
    EXPECT_EQ(lines(hxtest::readFile(path)), expected);
    // Header plus five rows made six; removing row0 leaves five, and the rejected row is not
    // counted.
    EXPECT_EQ(parser.getNumRows(), 5);
    // Hidden files are listed too, so a temporary file left behind by the failed rewrite would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("usage.csv")});
}

TEST(UsageStatisticsTest, FileName_CLocale_MonthUpperCaseAndYear)
{
    ScopedCLocale locale;
    CHXSUserStatLog usage;
    const QString expected = QStringLiteral("HX_USAGE_") + QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMM")).toUpper()
                             + QLatin1Char('_') + QString::number(QDate::currentDate().year()) + QStringLiteral(".csv");
    EXPECT_EQ(usage.getcurrentUserStatFilename(), expected);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^HX_USAGE_[A-Z]{3}_\\d{4}\\.csv$")).match(expected).hasMatch());
}

TEST(UsageStatisticsTest, UpdateUserStats_Rows_NewRowAndCarriedDurations)
{
    ScopedCLocale locale;
    PreferenceRoot root;
    // The temporary root must already be in place here, so that the usage file is created below
    // it. The statistics object is fetched after this call and is gone again after closeLog().
    ASSERT_TRUE(beginLog(QStringLiteral("Helvix")));
    CHXSUserStatLog* usage = getUserStatLogObject();
    ASSERT_NE(usage, nullptr);
    const QString file = getHXPath(HX_USAGE_PATH, true, nullptr) + usage->getcurrentUserStatFilename();
    EXPECT_TRUE(hxtest::readFile(file).startsWith("User name,Hours,Minutes,Seconds,Last updated\r\n"));

    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    // Updating needs an ID in the user list: NONE is never added and gets HXS_ID_NOT_FOUND below.
    users->addUser(QStringLiteral("NEW"), QString());
    users->addUser(QStringLiteral("OLD"), QString());
    users->addUser(QStringLiteral("BIG"), QString());
    CHXSCSVParser* csv = usage->parser();
    // 75 seconds carry as 1 minute 15, 59 + 1 minutes carry as 1 hour, and 23 + 1 gives 24,00,15:
    // the hours do not wrap to 0 at a full day.
    csv->addRow({QStringLiteral("OLD"), QStringLiteral("23"), QStringLiteral("59"), QStringLiteral("75"), QStringLiteral("stamp")});
    csv->addRow({QStringLiteral("BIG"), QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("05"), QStringLiteral("stamp")});

    EXPECT_EQ(usage->updateUserStats(QStringLiteral("NEW")), HXS_NO_PROBLEM);
    EXPECT_EQ(usage->updateUserStats(QStringLiteral("OLD")), HXS_NO_PROBLEM);
    EXPECT_EQ(usage->updateUserStats(QStringLiteral("BIG")), HXS_NO_PROBLEM);
    EXPECT_EQ(usage->updateUserStats(QStringLiteral("NONE")), HXS_ID_NOT_FOUND);

    const QStringList lines = QString::fromUtf8(hxtest::readFile(file)).split(QStringLiteral("\r\n"));
    // Anchored at the end only, since the stamp is the last cell of a row.
    const QRegularExpression stamp(QStringLiteral("[A-Z][a-z]{2}-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    const QStringList newRow = lines.filter(QRegularExpression(QStringLiteral("^NEW,")));
    ASSERT_EQ(newRow.size(), 1);
    // A first row carries the zero duration with spaces after its commas, unlike the updated rows
    // checked below.
    EXPECT_TRUE(newRow.first().startsWith(QStringLiteral("NEW,00, 00, 00,"))) << qPrintable(newRow.first());
    EXPECT_TRUE(stamp.match(newRow.first()).hasMatch());
    // Exactly one match also shows that the row was replaced and not added a second time.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^OLD,24,00,15,"))).size() == 1) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^BIG,30,10,05,"))).size() == 1) << qPrintable(lines.join('|'));
    EXPECT_EQ(usage->removeUserStats(QStringLiteral("BIG")), HXS_NO_PROBLEM);
    EXPECT_EQ(csv->getCSVRowNumber(QStringLiteral("BIG")), -1);
    closeLog();
    EXPECT_EQ(getUserStatLogObject(), nullptr);
}

TEST(UsageStatisticsTest, Login_ActiveUser_RowAddedWhenMadeActive)
{
    PreferenceRoot root;
    ASSERT_TRUE(beginLog(QStringLiteral("Helvix")));
    // Making the user active is enough to add the row; updateUserStats() is not called here.
    root.activate(QStringLiteral("LOG"));
    CHXSUserStatLog* usage = getUserStatLogObject();
    // Index 0 is the header and -1 means not found, so only a value above 0 proves a data row.
    EXPECT_GT(usage->parser()->getCSVRowNumber(QStringLiteral("LOG")), 0);
    closeLog();
}
