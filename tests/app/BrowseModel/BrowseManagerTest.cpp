// The browse thread walking generated folder trees, with a receiver in a real event loop, and
// the label-set registry it files entries in.

#include "BrowseFixtures.h"

#include "browse/model/PLBrowseClickInfo.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseLabelSet.h"
#include "browse/model/PLBrowseManager.h"
#include "browse/model/PLBrowseSequenceInfo.h"

#include "hxformats/records/PLLabelDataSet.h"
#include "hxtest/EnforcedFileModes.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace browsetest;

namespace {

/// Records the browse events in arrival order.
class Receiver : public QObject {
public:
    struct Event {
        int type;
        QString text;
        CPLBrowseInfo* info = nullptr;
    };
    QList<Event> events;

    bool event(QEvent* e) override
    {
        Event ev {static_cast<int>(e->type()), QString()};
        switch (ev.type) {
        case BROWSE_START_EVENT:
            ev.text = static_cast<CHXSBrowseStartEvent*>(e)->getMessage();
            break;
        case BROWSE_PROGRESS_EVENT:
            static_cast<CHXSBrowseProgressEvent*>(e)->getProgressStatus(&ev.text, nullptr, nullptr);
            break;
        case BROWSE_ONE_FILE_EVENT:
            ev.info = static_cast<CHXSBrowseOneFileCompltdEvent*>(e)->getBrowseInfo();
            ev.text = ev.info->getDatasetPath();
            break;
        case BROWSE_END_EVENT:
            ev.text = static_cast<CHXSBrowseEndEvent*>(e)->getEndMessage();
            break;
        default:
            return QObject::event(e);
        }
        events.append(ev);
        return true;
    }

    QStringList entries() const
    {
        QStringList paths;
        for (const Event& e : events) {
            if (e.type == BROWSE_ONE_FILE_EVENT)
                paths << e.text;
        }
        return paths;
    }
    int count(int type) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.type == type ? 1 : 0;
        return n;
    }
};

/// Runs one browse on the thread and waits for it in an event loop (failing after 60 s).
void runBrowse(CPLBrowseManager& manager, Receiver& receiver, const QString& folder, bool add,
               bool batch = false, QStringList ex = {}, QStringList em = {})
{
    receiver.events.clear();
    manager.setBrowseData(folder, add, batch, ex, em);
    QEventLoop loop;
    QObject::connect(&manager, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, [&loop] {
        ADD_FAILURE() << "the browse did not end";
        loop.quit();
    });
    manager.start();
    if (!manager.isFinished())
        loop.exec();
    hxtoolkit::waitForWorker(manager, QStringLiteral("Test: the worker"), 10000);
    QCoreApplication::sendPostedEvents(&receiver);
}

QString clickPath(const QString& root, const QString& rel)
{
    return QDir(root).absolutePath() + QLatin1Char('/') + rel + QStringLiteral("/ClickInfo.txt");
}

void writeClickFolder(const QString& root, const QString& rel, const QString& clickNumber)
{
    ClickRecord r;
    r.clickNumber = clickNumber;
    write(root + QLatin1Char('/') + rel + QStringLiteral("/ClickInfo.txt"), clickInfoText(r));
}

} // namespace

TEST(BrowseRegistry, InitialLoad_DefaultSetAndHeader)
{
    CPLBrowseManager manager(nullptr);
    EXPECT_EQ(manager.getDataSetCount(), 0u);
    EXPECT_EQ(manager.getActiveLabelDataSet(), nullptr);
    manager.initialLoad();
    manager.clearData();
    manager.initialLoad();
    ASSERT_EQ(manager.getDataSetCount(), 1u);
    QString name;
    manager.getActiveLabelDataSet()->getLabelName(&name);
    EXPECT_EQ(name, "Helvix Universal");
    QStringList header;
    ASSERT_EQ(manager.getDisplayData(0, &header), HXS_NO_PROBLEM);
    ASSERT_EQ(header.size(), 31);
    EXPECT_EQ(header.first(), "Click Number");
    EXPECT_EQ(header.at(1), "User ID");
    EXPECT_EQ(header.at(2), "User");
    EXPECT_EQ(header.at(17), "IACUC Number");
    EXPECT_EQ(header.at(18), "Sequence ID");
    EXPECT_EQ(header.at(19), "Date and Time");
    EXPECT_EQ(header.last(), "EM Gain");
    EXPECT_EQ(manager.getDisplayData(1, &header), HXS_INVALID_INPUT);
    EXPECT_EQ(manager.getDisplayData(nullptr), HXS_INVALID_INPUT);
}

TEST(BrowseRegistry, Lookups_IgnoreCaseFirstWins)
{
    CPLBrowseManager manager(nullptr);
    manager.initialLoad();
    manager.addDataSet(new CPLLabelDataSet("Mice"));
    manager.addDataSet(new CPLLabelDataSet("MICE"));
    unsigned index = 77;
    EXPECT_EQ(manager.getLabelDataSetIndex("helvix universal", &index), HXS_NO_PROBLEM);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(manager.getLabelDataSetIndex("mice", &index), HXS_NO_PROBLEM);
    EXPECT_EQ(index, 1u);
    index = 77;
    EXPECT_EQ(manager.getLabelDataSetIndex("Rats", &index), HXS_INVALID_INPUT);
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(manager.addDataSet(nullptr), HXS_INVALID_POINTER);
    EXPECT_EQ(manager.setActiveDataSet(3), HXS_INVALID_POINTER);
    EXPECT_EQ(manager[3], nullptr);
    ASSERT_NE(manager[0], nullptr);
    EXPECT_EQ((*manager[0])[-1], nullptr);
    EXPECT_EQ((*manager[0])[0], nullptr);
}

TEST(BrowseRegistry, FilingAndRemoval_ByIdentity)
{
    QTemporaryDir dir;
    CPLBrowseManager manager(nullptr);
    manager.initialLoad();
    // Two folders whose names differ only in case are two datasets here.
    writeClickFolder(dir.path(), "a", "A1");
    writeClickFolder(dir.path(), "A", "A2");
    auto* lower = new CPLBrowseClickInfo(dir.path() + "/a/ClickInfo.txt", &manager);
    auto* upper = new CPLBrowseClickInfo(dir.path() + "/A/ClickInfo.txt", &manager);
    ASSERT_EQ(lower->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM);
    ASSERT_EQ(upper->loadBrowseClickInfo(QString(), nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(manager.addBrowseDataSet(lower, 1), HXS_INVALID_INPUT);
    ASSERT_EQ(manager[0]->getCount(), 2);

    EXPECT_EQ(manager.removeBrowseDataSet(upper), HXS_SUCCESS);
    ASSERT_EQ(manager[0]->getCount(), 1);
    EXPECT_EQ((*manager[0])[0], lower);
    EXPECT_EQ(lower->getDatasetName(), "A1");

    // A path that names no record is not searched for.
    CPLBrowseClickInfo other(dir.path() + "/x/clickinfo.txt", &manager);
    EXPECT_EQ(manager[0]->removeBrowseData(&other), HXS_MATCH_NOT_FOUND);
    EXPECT_EQ(manager.removeBrowseDataSet(&other), HXS_REMOVE_FAILED);
}

TEST(BrowseManager, Walk_ListsEachRecordOnceInWalkOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // 500 click folders in 10 group folders, half with an analysed record.
    for (int g = 0; g < 10; ++g) {
        for (int c = 0; c < 50; ++c) {
            const QString rel = QStringLiteral("group%1/click%2").arg(g).arg(c, 2, 10, QLatin1Char('0'));
            writeClickFolder(root, rel, QStringLiteral("C%1_%2").arg(g).arg(c));
            if (c % 2 == 0)
                write(root + "/" + rel + "/AnalyzedClickInfo.txt", "*** User Input:\t\nUser ID:\tAN\n");
        }
    }
    // A sequence with a click folder below it: one entry, nothing below.
    write(root + "/group0/seq/SequenceInfo.txt", sequenceInfoText("S_SEQ1", {"M1"}));
    writeClickFolder(root, "group0/seq/M1", "M1");
    writeClickFolder(root, "group0/seq/M1/deeper", "D1");
    // Hidden folders are not walked.
    writeClickFolder(root, "group1/.hidden", "H1");

    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);

    ASSERT_GE(receiver.events.size(), 2);
    EXPECT_EQ(receiver.events.first().type, BROWSE_START_EVENT);
    EXPECT_EQ(receiver.events.first().text, "Searching...");
    EXPECT_EQ(receiver.events.last().type, BROWSE_END_EVENT);
    EXPECT_TRUE(receiver.events.last().text.isNull());

    const QStringList entries = receiver.entries();
    EXPECT_EQ(entries.size(), 501);
    QStringList unique = entries;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(entries.first(), clickPath(root, "group0/click00"));
    EXPECT_EQ(entries.at(50), QDir(root).absolutePath() + "/group0/seq/SequenceInfo.txt");
    EXPECT_EQ(entries.last(), clickPath(root, "group9/click49"));
    EXPECT_FALSE(entries.contains(clickPath(root, "group0/seq/M1")));
    EXPECT_FALSE(entries.contains(clickPath(root, "group1/.hidden")));
    EXPECT_EQ(manager[0]->getCount(), 501);

    // Browsing the same tree again while adding gives nothing new.
    runBrowse(manager, receiver, root, true);
    EXPECT_TRUE(receiver.entries().isEmpty());
    EXPECT_EQ(manager[0]->getCount(), 501);
    // Replacing the list lists everything again.
    runBrowse(manager, receiver, root, false);
    EXPECT_EQ(receiver.entries().size(), 501);
}

TEST(BrowseManager, Stop_EndsTheWalkAndSaysSo)
{
    // Stops itself as its third entry is posted, as an Abort pressed at that moment would.
    class Stopping : public CPLBrowseManager {
    public:
        using CPLBrowseManager::CPLBrowseManager;
        int entries = 0;

    protected:
        void post(QEvent* e) override
        {
            const bool entry = e->type() == static_cast<QEvent::Type>(BROWSE_ONE_FILE_EVENT);
            CPLBrowseManager::post(e);
            if (entry && ++entries == 3)
                requestStop();
        }
    };

    QTemporaryDir dir;
    for (int g = 0; g < 40; ++g)
        writeClickFolder(dir.path(), QStringLiteral("g%1/c").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(g));

    Receiver receiver;
    Stopping manager(&receiver);
    runBrowse(manager, receiver, dir.path(), false);
    EXPECT_EQ(receiver.entries().size(), 3);
    EXPECT_EQ(receiver.events.last().type, BROWSE_END_EVENT);
    EXPECT_EQ(receiver.events.last().text, "Browsing aborted. ");
    // The last progress event is the folder of the third entry: no later folder was entered.
    QString lastFolder;
    for (const Receiver::Event& e : receiver.events) {
        if (e.type == BROWSE_PROGRESS_EVENT)
            lastFolder = e.text;
    }
    EXPECT_EQ(lastFolder, dir.path() + "/g02/c");

    // A stop asked for right after start is honoured (the thread is held at its first step
    // until the stop is in): no folder is entered.
    receiver.events.clear();
    CPLBrowseManager plain(&receiver);
    plain.setBrowseData(dir.path(), false);
    QEventLoop loop;
    QObject::connect(&plain, &QThread::finished, &loop, &QEventLoop::quit);
    plain.mutex().lock();
    plain.start();
    plain.requestStop();
    plain.mutex().unlock();
    if (!plain.isFinished())
        loop.exec();
    hxtoolkit::waitForWorker(plain, QStringLiteral("Test: the worker"), 10000);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.entries().isEmpty());
    EXPECT_EQ(receiver.count(BROWSE_PROGRESS_EVENT), 0);
    EXPECT_EQ(receiver.events.last().text, "Browsing aborted. ");
}

TEST(BrowseManager, StopAndRelease_AWalkThatHangsLetsGoOfItsReceiverAndEndsOnItsOwn)
{
    // The walk hangs on its first entry (as on a folder that does not answer) until released.
    class Hanging : public CPLBrowseManager {
    public:
        using CPLBrowseManager::CPLBrowseManager;
        std::atomic<bool> hanging {false};
        std::atomic<bool> release {false};

    protected:
        void post(QEvent* e) override
        {
            if (e->type() == static_cast<QEvent::Type>(BROWSE_ONE_FILE_EVENT) && !hanging.exchange(true)) {
                while (!release.load())
                    QThread::msleep(5);
            }
            CPLBrowseManager::post(e);
        }
    };

    QTemporaryDir dir;
    writeClickFolder(dir.path(), "a", "A");
    writeClickFolder(dir.path(), "b", "B");
    auto receiver = std::make_unique<Receiver>();
    auto* manager = new Hanging(receiver.get());
    QPointer<Hanging> alive(manager);
    manager->setBrowseData(dir.path(), false);
    manager->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->hanging.load(); }, 10000));
    EXPECT_FALSE(manager->stopAndRelease(50));
    // The receiver goes; the walk ends later without reaching it and the manager deletes itself.
    QCoreApplication::sendPostedEvents(receiver.get());
    const int before = receiver->events.size();
    receiver.reset();
    manager->release.store(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));

    // A walk that ends in time is simply waited for.
    Receiver second;
    CPLBrowseManager quick(&second);
    quick.setBrowseData(dir.path(), false);
    quick.start();
    EXPECT_TRUE(quick.stopAndRelease(10000));
    EXPECT_TRUE(quick.isFinished());
    EXPECT_GE(before, 1) << "the start event came before the hang";
}

// Linked folders and records are browsed like any other; a link back to a folder already
// entered ends there, so loops end.
TEST(BrowseManager, Walk_LinksFollowedAndLinkLoopsEnd)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    writeClickFolder(root, "a", "A");
    writeClickFolder(root, "a/b", "B");
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + "/a/b/up").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/a/root").constData()), 0);
    // A folder elsewhere, and a record elsewhere, reached through links.
    const QString other = dir.path() + "/other";
    writeClickFolder(other, "x", "X");
    writeClickFolder(other, "y", "Y");
    ASSERT_EQ(::symlink(QFile::encodeName(other + "/x").constData(), QFile::encodeName(root + "/c").constData()), 0);
    ASSERT_TRUE(QDir().mkpath(root + "/d"));
    ASSERT_EQ(::symlink(QFile::encodeName(other + "/y/ClickInfo.txt").constData(),
                        QFile::encodeName(root + "/d/ClickInfo.txt").constData()),
              0);
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);
    QStringList entries = receiver.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, QStringList({clickPath(root, "a"), clickPath(root, "a/b"), clickPath(root, "c"), clickPath(root, "d")}));
}

TEST(BrowseManager, Walk_UnreadableFolderSkippedAndTheWalkGoesOn)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    writeClickFolder(root, "a", "A");
    writeClickFolder(root, "b/locked", "L");
    writeClickFolder(root, "b/open", "O");
    writeClickFolder(root, "c", "C");
    // A record that cannot be read, in a folder that can.
    writeClickFolder(root, "d", "D");
    ASSERT_TRUE(QFile::setPermissions(root + "/d/ClickInfo.txt", QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(root + "/b/locked", QFileDevice::Permissions()));
    Receiver receiver;
    {
        // Mode 000 holds also when the test runs as root: the browse thread, started meanwhile,
        // meets the modes as this thread does.
        hxtest::EnforcedFileModes modes;
        ASSERT_TRUE(modes.isActive());
        ASSERT_FALSE(QFileInfo(root + "/b/locked").isReadable());
        CPLBrowseManager manager(&receiver);
        runBrowse(manager, receiver, root, false);
    }
    QFile::setPermissions(root + "/b/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(receiver.entries(), QStringList({clickPath(root, "a"), clickPath(root, "b/open"), clickPath(root, "c")}));
    EXPECT_TRUE(receiver.events.last().text.isNull());
}

TEST(BrowseManager, Walk_NamedPipesAreNeverOpened)
{
    // Opening a pipe would wait for a writer and the walk would never end nor answer Abort.
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    // Each pipe in a folder of its own, so that no other record of the folder hides it; a pipe
    // beside a real record takes the place of its analysed record.
    writeClickFolder(root, "a", "A");
    writeClickFolder(root, "analysed", "AN");
    for (const char* name : {"/pipes/ClickInfo.txt", "/dicom/x.dcm", "/sequence/SequenceInfo.txt",
                             "/analysed/AnalyzedClickInfo.txt"}) {
        QDir().mkpath(QFileInfo(root + QLatin1String(name)).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + QLatin1String(name)).constData(), 0644), 0);
    }
    writeClickFolder(root, "pipes/below", "B");
    writeClickFolder(root, "dicom/below", "D");
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);
    EXPECT_EQ(receiver.entries(), QStringList({clickPath(root, "a"), clickPath(root, "analysed"),
                                               clickPath(root, "dicom/below"), clickPath(root, "pipes/below")}));
}

TEST(BrowseManager, Walk_StopsDescendingAtTheDepthLimit)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QString rel = QStringLiteral("d");
    for (int depth = 2; depth <= CPLBrowseManager::kMaxDepth; ++depth)
        rel += QStringLiteral("/d");
    // A record at the deepest level walked, and one just below it.
    writeClickFolder(root, rel, "DEEPEST");
    writeClickFolder(root, rel + "/d", "TOODEEP");
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);
    EXPECT_EQ(receiver.entries(), QStringList({clickPath(root, rel)}));
    EXPECT_TRUE(receiver.events.last().text.isNull());
}

TEST(BrowseManager, Walk_DicomSeriesReadOnceAndBatchRules)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(writePlainDicom(root + QStringLiteral("/series/IMG%1.dcm").arg(i, 4, 10, QLatin1Char('0'))));
    writeClickFolder(root, "series/sub", "SUB");

    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);
    // No file of the series carries a record; the walk goes on below the folder.
    EXPECT_EQ(receiver.entries(), QStringList({clickPath(root, "series/sub")}));

    // Batch mode: click folders give nothing (their sub-folders are walked), a folder with "CT
    // Data" is skipped whole, sequences pass the filter test.
    writeClickFolder(root, "batch/clickonly", "K1");
    write(root + "/batch/clickonly/seqbelow/SequenceInfo.txt", sequenceInfoText("Below", {"B1"}));
    ClickRecord member;
    member.luminescent = QStringList{"Excitation filter:\t605", "Emission filter:\t660"};
    write(root + "/batch/clickonly/seqbelow/B1/ClickInfo.txt", clickInfoText(member));
    QDir().mkpath(root + "/batch/ct/CT Data");
    write(root + "/batch/ct/seq/SequenceInfo.txt", sequenceInfoText("InCT", {"B1"}));
    write(root + "/batch/ct/seq/B1/ClickInfo.txt", clickInfoText(member));
    write(root + "/batch/other/SequenceInfo.txt", sequenceInfoText("Other", {"B1"}));
    member.luminescent = QStringList{"Excitation filter:\t500", "Emission filter:\t540"};
    write(root + "/batch/other/B1/ClickInfo.txt", clickInfoText(member));

    runBrowse(manager, receiver, root + "/batch", false, true, {"605"}, {"660"});
    EXPECT_EQ(receiver.entries(), QStringList({QDir(root).absolutePath() + "/batch/clickonly/seqbelow/SequenceInfo.txt"}));
}

TEST(BrowseManager, Walk_DicomAcquisitionsListedWhateverTheFileIsNamed)
{
    // A DICOM acquisition is read through the importer, also when the file carries the record
    // file's name; a record file is still read as text.
    QTemporaryDir dir;
    const QString root = dir.path();
    ClickRecord record;
    record.clickNumber = QStringLiteral("DCM1");
    ASSERT_TRUE(writeDicomAcquisition(root + "/a/DCM1.dcm", clickInfoText(record)));
    record.clickNumber = QStringLiteral("NAMED");
    ASSERT_TRUE(writeDicomAcquisition(root + "/b/ClickInfo.txt", clickInfoText(record)));
    writeClickFolder(root, "c", "TEXT");
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    runBrowse(manager, receiver, root, false);
    const QString base = QDir(root).absolutePath();
    ASSERT_EQ(receiver.entries(), QStringList({base + "/a/DCM1.dcm", clickPath(root, "b"), clickPath(root, "c")}));
    QStringList names;
    for (const Receiver::Event& e : qAsConst(receiver.events)) {
        if (e.info)
            names << e.info->getDatasetName();
    }
    EXPECT_EQ(names, QStringList({"DCM1", "NAMED", "TEXT"}));
}

TEST(BrowseManager, RetainedEntries_ListedFirstWhileStillLoaded)
{
    class Retaining : public CPLBrowseManager {
    public:
        using CPLBrowseManager::CPLBrowseManager;
        QStringList stillLoaded;

    protected:
        bool isRetainedStillLoaded(const QString& path) override { return stillLoaded.contains(path); }
    };

    QTemporaryDir dir;
    writeClickFolder(dir.path(), "kept", "KEPT");
    writeClickFolder(dir.path(), "closed", "CLOSED");
    const QString other = dir.path() + "/other";
    writeClickFolder(other, "x", "X");

    Receiver receiver;
    Retaining manager(&receiver);
    const QString kept = clickPath(dir.path(), "kept");
    const QString closed = clickPath(dir.path(), "closed");
    manager.addLoadedDataset(kept);
    manager.addLoadedDataset(closed);
    manager.stillLoaded << kept;
    runBrowse(manager, receiver, other, false);
    EXPECT_EQ(receiver.entries(), QStringList({kept, clickPath(other, "x")}));
    EXPECT_EQ(manager.loadedDatasets(), QStringList({kept}));
}

// The records' dates are shown in the local time zone in force when the walk was set up: each walk
// loads the zone anew before its thread starts, which then only reads it.
TEST(BrowseManager, Walk_DatesShownInTheZoneInForceWhenTheWalkWasSetUp)
{
    struct ZoneKept {
        ZoneKept() : bHad(qEnvironmentVariableIsSet("TZ")), old(qgetenv("TZ")) {}
        ~ZoneKept()
        {
            if (bHad)
                qputenv("TZ", old);
            else
                qunsetenv("TZ");
            tzset();
        }
        bool bHad;
        QByteArray old;
    } zoneKept;

    QTemporaryDir dir;
    writeClickFolder(dir.path(), "click", "C1"); // acquired at 2020-01-01 00:00:00 UTC
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    const auto shownDate = [&receiver]() -> QString {
        for (const Receiver::Event& e : receiver.events)
            if (auto* pClick = dynamic_cast<CPLBrowseClickInfo*>(e.info))
                return pClick->getImageValue(0);
        return QStringLiteral("(no acquisition listed)");
    };
    // The zone the C library has loaded is UTC; each walk's zone is only put into TZ.
    qputenv("TZ", "UTC0");
    tzset();
    const struct {
        const char* pszZone;
        const char* pszShown;
    } rows[] = {{"EST5", "12/31/2019 19:00:00"}, {"JST-9", "01/01/2020 09:00:00"}, {"UTC0", "01/01/2020 00:00:00"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszZone);
        qputenv("TZ", row.pszZone);
        runBrowse(manager, receiver, dir.path(), false);
        EXPECT_EQ(shownDate().toStdString(), row.pszShown);
    }
}
