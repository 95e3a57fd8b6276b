// Activity log: entry lines, repeat filter, status-bar and window signals, lazy run header,
// rotation, closing counts and entries posted from worker threads.

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include "hxformats/util/PLPaths.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

/// Writes posted log entries the way the application's event handler does.
class LogEventWriter : public QObject {
public:
    // Handles entries on the thread that delivers the event. The final true makes log() write at
    // once; false there would post the entry again instead of writing it. With no log open the
    // entry is dropped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CHXSLogEvent::EventType) {
            auto* entry = static_cast<CHXSLogEvent*>(event);
            if (CHXSLog* log = getLogObject())
                log->log(entry->logMessage(), entry->logFileName(), entry->logLineNum(), entry->logTime(),
                         entry->logType(), true);
            // Returning true ends delivery here even when there was no log to take the entry; all
            // other events go on to their receivers.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Gives each test its own log under a temporary root. The root is a member, so it exists before
// SetUp opens the log and outlives the close in TearDown.
class ActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4")));
        m_log = getLogObject();
        ASSERT_NE(m_log, nullptr);
    }
    void TearDown() override
    {
        closeLog();
        EXPECT_EQ(getLogObject(), nullptr);
    }
    QString logPath() const { return getHXPath(HX_LOG_PATH, true, nullptr) + QStringLiteral("hxactivity.log"); }
    QStringList lines() const
    {
        return QString::fromUtf8(hxtest::readFile(logPath())).split(QLatin1Char('\n'));
    }
    /// The entry lines: everything after the three lines of the run header.
    QStringList entries() const
    {
        // Trailing empty strings come from the newline at the end of the file. Three header lines,
        // one entry and one empty string make five elements; four remain after trimming and one
        // after mid(3). This holds for a file with a single run header, so a test that reopens the
        // log has to delete the file before it calls entries().
        QStringList all = lines();
        while (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all.mid(3);
    }
    // Writes straight away, without the event loop, so a test can read the file right after the
    // call.
    void info(const QString& text, long type = 1) { m_log->log(text, QString(), 0, QString(), type, true); }

    hxtoolkittest::TemporaryRoot m_root;
    CHXSLog* m_log = nullptr;
};

} // namespace

TEST_F(ActivityLogTest, FirstEntry_RunHeader_WrittenBeforeIt)
{
    EXPECT_FALSE(QFileInfo::exists(logPath())); // nothing until the first entry
    info(QStringLiteral("Started"));
    const QStringList all = lines();
    ASSERT_GE(all.size(), 4);
    EXPECT_EQ(all.at(0), QString(84, QLatin1Char('=')));
    EXPECT_TRUE(all.at(1).startsWith(QStringLiteral("Helvix 4.8.4 - Launched: ["))) << qPrintable(all.at(1));
    EXPECT_TRUE(all.at(2).startsWith(QStringLiteral("OpenGL Vendor: "))) << qPrintable(all.at(2));
    EXPECT_TRUE(all.at(2).contains(QStringLiteral(", Driver: ")));
    EXPECT_TRUE(all.at(3).endsWith(QStringLiteral("\tStarted")));
    EXPECT_TRUE(logPath().contains(QStringLiteral("/Morvane/log/")));
}

// When the log folder cannot be made the entries are lost, as with a file that cannot be opened:
// nothing is written into the folder the program runs in, and the window still gets them.
TEST(ActivityLogFolder, LogFolderCannotBeMade_NoFileInTheWorkingFolder)
{
    hxtoolkittest::TemporaryRoot root;
    const QString blocker = hxformats::companyFolder() + QStringLiteral("/log");
    // A plain file under the folder's own name makes creating the folder fail without relying on
    // access rights. It must be there before the log begins.
    hxtest::writeFile(blocker, "not a folder");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // An empty working folder makes any file written to a relative path show up in the listing
    // below.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4")));
    CHXSLog* log = getLogObject();
    ASSERT_NE(log, nullptr);
    QSignalSpy window(log, &CHXSLog::activityMessage);
    log->log(QStringLiteral("Started"), QString(), 0, QString(), 1, true);
    log->log(QStringLiteral("Broken"), QString(), 0, QString(), 3, true);
    // Closing first means that anything written at the close is covered by the checks too. The spy
    // keeps its own record of the signals, so it can still be read afterwards.
    closeLog();
    // Restored before the temporary folder is removed at the end of the test, since some platforms
    // refuse to delete the current folder.
    QDir::setCurrent(previous);
    EXPECT_EQ(window.count(), 2);
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << qPrintable(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')));
    // The blocking file must not be overwritten, nor may the log fall back to the folder above it.
    EXPECT_EQ(hxtest::readFile(blocker), QByteArray("not a folder"));
    EXPECT_FALSE(QFileInfo::exists(hxformats::companyFolder() + QStringLiteral("/hxactivity.log")));
}

TEST_F(ActivityLogTest, EntryLines_Levels_ExpectedForms)
{
    info(QStringLiteral("plain"), 1);
    info(QStringLiteral("careful"), 2);
    info(QStringLiteral("broken"), 3);
    info(QStringLiteral("odd"), 5);
    info(QStringLiteral("status"), 16);
    const QStringList e = entries();
    ASSERT_EQ(e.size(), 5);
    // Exactly one tab is allowed, with a non-empty field before it and the bare text after it, so
    // a level word in front of the text would fail the match.
    const QRegularExpression infoLine(QStringLiteral("^[^\\t]+\\tplain$"));
    EXPECT_TRUE(infoLine.match(e.at(0)).hasMatch()) << qPrintable(e.at(0));
    EXPECT_TRUE(e.at(1).endsWith(QStringLiteral("\tWarning > careful"))) << qPrintable(e.at(1));
    // "Error" is padded with three spaces and "Warning" with one, so both take eight characters
    // and the ">" signs line up.
    EXPECT_TRUE(e.at(2).endsWith(QStringLiteral("\tError   > broken"))) << qPrintable(e.at(2));
    EXPECT_TRUE(e.at(3).endsWith(QStringLiteral("\todd")));
    EXPECT_TRUE(e.at(4).endsWith(QStringLiteral("\tstatus")));
}

TEST_F(ActivityLogTest, RepeatFilter_SameTextOtherCase_Dropped)
{
    // The second text differs in case alone and is dropped, leaving one entry. "Other" then
    // becomes the previous entry, so the first text is accepted again and the total is three: the
    // filter looks at the entry just before, not at the whole history.
    info(QStringLiteral("Loading Dataset.."));
    info(QStringLiteral("loading dataset.."));
    EXPECT_EQ(entries().size(), 1);
    info(QStringLiteral("Other"));
    info(QStringLiteral("Loading Dataset.."));
    EXPECT_EQ(entries().size(), 3);
    info(QString()); // empty messages are ignored
    EXPECT_EQ(entries().size(), 3);
}

TEST_F(ActivityLogTest, Signals_Types_StatusBarAndWindowArguments)
{
    // The string form of SIGNAL is matched at run time, so a changed signature shows up as an
    // invalid spy and not as a compile error.
    QSignalSpy status(m_log, SIGNAL(statusBarMessage(QString)));
    QSignalSpy window(m_log, SIGNAL(activityMessage(QString, QString, QString, QString, QString, QString)));
    const struct {
        long type;
        bool toStatusBar;
    } cases[] = {{1, false}, {2, false}, {3, true}, {16, true}, {17, true}, {32, false}};
    // Numbering the texts keeps the repeat filter from dropping any, and it matches the entry
    // number that the window signal carries: the sixth case must report "6".
    int n = 0;
    for (const auto& c : cases) {
        const int before = status.count();
        m_log->log(QStringLiteral("entry %1").arg(++n), QStringLiteral("C:\\src\\Module.cpp"), 42, QString(), c.type,
                   true);
        EXPECT_EQ(status.count() - before, c.toStatusBar ? 1 : 0) << c.type;
    }
    ASSERT_EQ(window.count(), 6);
    const QList<QVariant> first = window.at(0);
    // The arguments checked are entry number, level word, file name, line number and text. The
    // full path given to log() arrives as the bare file name.
    EXPECT_EQ(first.at(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(first.at(1).toString(), QStringLiteral("Information"));
    EXPECT_EQ(first.at(3).toString(), QStringLiteral("Module.cpp"));
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("42"));
    EXPECT_EQ(first.at(5).toString(), QStringLiteral("entry 1"));
    EXPECT_EQ(window.at(2).at(1).toString(), QStringLiteral("Error"));
    EXPECT_EQ(window.at(5).at(0).toString(), QStringLiteral("6"));
}

TEST_F(ActivityLogTest, SignalReceiver_LogsAgain_NoDeadlock)
{
    // Receivers run directly; the log's lock must be free while it emits.
    QObject::connect(m_log, &CHXSLog::statusBarMessage, m_log, [this](const QString& text) {
        // "failure" has type 3 and reaches the status bar, so this receiver logs "echo of failure"
        // from inside the outer call. The echo has type 1, which is not sent to the status bar;
        // the prefix check would end the recursion even if it were.
        if (!text.startsWith(QLatin1String("echo")))
            info(QStringLiteral("echo of ") + text);
    });
    info(QStringLiteral("failure"), 3);
    const QStringList e = entries();
    ASSERT_EQ(e.size(), 2);
    EXPECT_TRUE(e.at(1).endsWith(QStringLiteral("\techo of failure")));
}

TEST_F(ActivityLogTest, EndLog_CountsAndNoUser_ClosingLines)
{
    // Each text differs from the one before, otherwise the repeat filter would drop entries and
    // the closing counts would be lower.
    for (int i = 0; i < 3; ++i)
        info(QStringLiteral("error %1").arg(i), 3);
    for (int i = 0; i < 2; ++i)
        info(QStringLiteral("warning %1").arg(i), 2);
    m_log->endLog();
    QStringList all = lines();
    ASSERT_GE(all.size(), 4);
    // The final newline yields an empty last element. Once it is removed, the file ends, read
    // backwards, with the rule, the counts and a blank line.
    EXPECT_EQ(all.last(), QString());
    all.removeLast();
    EXPECT_EQ(all.at(all.size() - 1), QString(84, QLatin1Char('=')));
    EXPECT_EQ(all.at(all.size() - 2), QStringLiteral("Found 3 errors, 2  warnings"));
    EXPECT_EQ(all.at(all.size() - 3), QString());
}

TEST_F(ActivityLogTest, EndLog_NoEntries_NothingWritten)
{
    // The file is created by the first entry, so closing an unused log must not create one just
    // for the counts.
    m_log->endLog();
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

TEST_F(ActivityLogTest, Rotation_SizeTable_BackupOnlyAboveLimit)
{
    // The limit is 200 * 1024 = 204800 bytes. A file of exactly that size is kept and appended to;
    // one byte more makes it the backup.
    const struct {
        int bytes;
        bool rotated;
    } cases[] = {{204801, true}, {204800, false}};
    for (const auto& c : cases) {
        // Each case starts with the log closed, so the files can be replaced before a new log
        // meets them.
        closeLog();
        QFile::remove(logPath());
        QFile::remove(getHXPath(HX_LOG_PATH, true, nullptr) + QStringLiteral("hxactivity.bak"));
        const QByteArray old(c.bytes, 'x');
        hxtest::writeFile(logPath(), old);
        // An older backup shows both outcomes: rotation replaces it, and a run without rotation
        // leaves it alone.
        hxtest::writeFile(getHXPath(HX_LOG_PATH, true, nullptr) + QStringLiteral("hxactivity.bak"), "older");
        ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4")));
        m_log = getLogObject();
        // The header comes with the first entry, so the new file has no content to compare until
        // something is logged.
        info(QStringLiteral("first of run"));
        const QByteArray now = hxtest::readFile(logPath());
        const QByteArray backup = hxtest::readFile(getHXPath(HX_LOG_PATH, true, nullptr) + QStringLiteral("hxactivity.bak"));
        if (c.rotated) {
            EXPECT_EQ(backup, old);
            EXPECT_TRUE(now.startsWith(QByteArray(84, '='))) << c.bytes;
        } else {
            EXPECT_EQ(backup, QByteArray("older"));
            EXPECT_TRUE(now.startsWith(old));
            EXPECT_GT(now.size(), old.size());
        }
    }
}

TEST_F(ActivityLogTest, PostedEntries_SeveralThreads_WrittenByEventLoopOnce)
{
    LogEventWriter writer;
    // A filter on the application object sees the events of every object in the main thread, so
    // the writer does not depend on which object an entry is posted to.
    qApp->installEventFilter(&writer);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t]() {
            for (int i = 0; i < 10; ++i)
                getLogObject()->log(QStringLiteral("thread %1 entry %2").arg(t).arg(i), QString(), 0, QString(), 1,
                                    false);
        }));
        threads.back()->start();
    }
    // All threads finish before events are processed, so all 40 entries are already queued and one
    // processEvents call is enough.
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(10000));
    EXPECT_FALSE(QFileInfo::exists(logPath())); // posted, not yet written
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&writer);
    const QStringList e = entries();
    EXPECT_EQ(e.size(), 40);
    // filter() matches substrings. With numbers 0 to 9 each text matches just its own line; an
    // entry 10 would also be found when looking for entry 1.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(e.filter(QStringLiteral("thread %1 entry %2").arg(t).arg(i)).size(), 1) << t << " " << i;
}

// Posted entries are filtered in the order they are written: a repeat of the entry just before it
// goes, an entry that repeats an earlier one with another posted between them stays (the second
// damaged acquisition's line after its own "Loading Dataset.." line).
TEST_F(ActivityLogTest, RepeatFilter_PostedEntries_ComparedWithTheEntryWrittenBeforeThem)
{
    LogEventWriter writer;
    qApp->installEventFilter(&writer);
    // Reads m_log at each call, so it follows the new log that every case opens.
    const auto post = [this](const char* text) { m_log->log(QString::fromLatin1(text), QString(), 0, QString(), 1, false); };
    // In the first case the last written text is posted again, but "Loading Dataset..B" is
    // delivered in between, so both copies stay. A filter applied while posting could compare it
    // with the wrong neighbour. In the second case nothing comes between, and "same" is dropped
    // despite its case.
    const struct {
        const char* what;
        std::vector<const char*> written;  ///< entries written straight away first
        std::vector<const char*> posted;   ///< then posted, and the events delivered
        std::vector<const char*> expected; ///< the entry lines afterwards, in order
    } kCases[] = {
        {"repeat of the written entry, another posted before it",
         {"Loading Dataset..A", "Possibly corrupt - LUMINESCENT IMAGE"},
         {"Loading Dataset..B", "Possibly corrupt - LUMINESCENT IMAGE"},
         {"Loading Dataset..A", "Possibly corrupt - LUMINESCENT IMAGE", "Loading Dataset..B",
          "Possibly corrupt - LUMINESCENT IMAGE"}},
        {"repeat of the written entry, posted alone", {"Same"}, {"same"}, {"Same"}},
        {"two posted repeats", {}, {"Twice", "Twice", "Once"}, {"Twice", "Once"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        closeLog();
        // Starting with no file keeps a single run header in it, which entries() relies on.
        QFile::remove(logPath());
        ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4")));
        m_log = getLogObject();
        for (const char* text : c.written)
            info(QString::fromLatin1(text));
        for (const char* text : c.posted)
            post(text);
        QCoreApplication::processEvents();
        QStringList lstExpected;
        for (const char* text : c.expected)
            lstExpected << QString::fromLatin1(text);
        QStringList lstWritten;
        // Cuts off the field before the first tab, so the lists compare by exact text and order.
        for (const QString& line : entries())
            lstWritten << line.section(QLatin1Char('\t'), 1);
        EXPECT_EQ(lstWritten, lstExpected);
    }
    qApp->removeEventFilter(&writer);
}

TEST_F(ActivityLogTest, ErrorLog_Posted_WrittenAsError)
{
    LogEventWriter writer;
    qApp->installEventFilter(&writer);
    errorLog(QStringLiteral("posted failure"), QStringLiteral("ignored.cpp"), 7, QStringLiteral("ignored"), 3);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&writer);
    const QStringList e = entries();
    ASSERT_EQ(e.size(), 1);
    // The line ends with the message itself: the file name, line number and extra text passed
    // above do not follow it. The entry still counts as an error.
    EXPECT_TRUE(e.at(0).endsWith(QStringLiteral("Error   > posted failure")));
    EXPECT_EQ(m_log->errorCount(), 1);
}

TEST_F(ActivityLogTest, OutputWindow_Text_Emitted)
{
    QSignalSpy spy(m_log, SIGNAL(outputMessage(QString, bool, bool)));
    m_log->writeToOutputWindow(QStringLiteral("<b>x</b>"), true, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(spy.at(0).at(2).toBool());
}

// Worker threads post while the log closes and a new one begins: a poster that took the pointer
// just before the close still reaches a live log (the sanitizers watch), and a closed log takes no
// entry and writes nothing.
TEST_F(ActivityLogTest, PostingWhileTheLogCloses_NoUseOfAFreedLog)
{
    // Shared by reference with the threads, so it is declared before them and must outlive them.
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back(QThread::create([t, &stop]() {
            for (int i = 0; !stop.load(); ++i) {
                // Between a close and the next begin there is no log, so the pointer can be null
                // here. postLogEntry takes no pointer, which puts both ways of posting into the
                // race.
                if (CHXSLog* log = getLogObject())
                    log->log(QStringLiteral("racing %1 %2").arg(t).arg(i), QString(), 0, QString(), 1, false);
                postLogEntry(QStringLiteral("posted %1 %2").arg(t).arg(i), 2);
            }
        }));
        threads.back()->start();
    }
    for (int round = 0; round < 30; ++round) {
        closeLog();
        ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4")));
    }
    // The pointer is taken before the close and used after it, so a closed log has to remain a
    // valid object that reports itself as retired.
    CHXSLog* retired = getLogObject();
    closeLog();
    stop = true;
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(10000));
    // Entries posted meanwhile reach no log once it is closed.
    EXPECT_TRUE(retired->isRetired());
    // Type 3 written directly would raise the error count of a live log; on a retired one the
    // count has to stay at 0.
    retired->log(QStringLiteral("after the close"), QString(), 0, QString(), 3, true);
    EXPECT_EQ(retired->errorCount(), 0);
    // Clears the entries the threads left in the queue, so a later test that installs a writer
    // does not find them in its own log.
    QCoreApplication::removePostedEvents(qApp, CHXSLogEvent::EventType);
    ASSERT_TRUE(beginLog(QStringLiteral("Helvix 4.8.4"))); // for TearDown
}
