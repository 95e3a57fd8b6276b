// The volume folder scan on trees written by the tests: one row per volume folder with its
// columns (a DICOM series, a multi-frame file, a TIFF stack; raw volumes are not listed), the
// optical data left out, a sequence's "CT Data" folder under the sequence's name, the
// manufacturer order, linked folders and link loops, and the start, progress and end events of a
// whole, an empty and a stopped scan.

#include "VolumeFixtures.h"

#include "browser/CVolBrowseManager.h"

#include "HXCTSeriesGenerator.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace volumefixtures;

namespace {

/// What the scan posts, in order: "start", "progress <folder>", "row <folder>", "end <message>".
class Receiver : public QObject {
public:
    QStringList events;
    std::vector<std::unique_ptr<CVolBrowserInfo>> rows;
    /// Stops \a pManager when the row of a folder named \a strStopAt arrives.
    CVolBrowseManager* pStopOn = nullptr;
    QString strStopAt;

    QMap<QString, const CVolBrowserInfo*> byName() const
    {
        QMap<QString, const CVolBrowserInfo*> map;
        for (const auto& row : rows)
            map.insert(row->m_strName, row.get());
        return map;
    }

protected:
    void customEvent(QEvent* pEvent) override
    {
        switch (int(pEvent->type())) {
        case 1100:
            events << "start " + static_cast<CVolBrowseStartEvent*>(pEvent)->m_strMessage;
            break;
        case 1101: {
            QString strStatus;
            int nCurrent = 0, nTotal = 0;
            static_cast<CVolBrowseProgressEvent*>(pEvent)->getProgressStatus(&strStatus, &nCurrent, &nTotal);
            events << QStringLiteral("progress %1 %2/%3").arg(strStatus).arg(nCurrent).arg(nTotal);
            break;
        }
        case 1102: {
            rows.emplace_back(static_cast<CVolBrowseOneFileCompltdEvent*>(pEvent)->takeBrowseInfo());
            events << "row " + rows.back()->m_strFolderPath;
            break;
        }
        case 1103: {
            const QString strEnd = static_cast<CVolBrowseEndEvent*>(pEvent)->getEndMessage();
            events << (strEnd.isNull() ? QStringLiteral("end (null)") : "end " + strEnd);
            break;
        }
        default:
            break;
        }
    }
};

/// Runs one scan of \a strRoot on this thread and delivers its events.
QStringList scan(Receiver& receiver, const QString& strRoot)
{
    CVolBrowseManager manager(&receiver);
    manager.loadData(strRoot, true);
    QCoreApplication::sendPostedEvents(&receiver);
    return receiver.events;
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

CtSlice slice(int frames, int value)
{
    CtSlice s;
    s.frames = frames;
    s.values.assign(size_t(s.rows * s.columns * frames), value);
    return s;
}

} // namespace

TEST(VolumeFolderScan, ThreeKindsOfVolume_ThreeRowsWithTheirColumnsAndNoRowForARawVolume)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* folder : {"series", "multiframe", "stack", "raw"})
        ASSERT_TRUE(QDir(root).mkpath(folder));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeCt(root + QString("/series/s%1.dcm").arg(i), slice(1, 100 * i)));
    ASSERT_TRUE(writeCt(root + "/multiframe/volume.dcm", slice(6, 7)));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(writeTiff(root + QString("/stack/p%1.tif").arg(i), 6, 3, [i](int v) { return v + i; }));
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 16;
    spec.nSlices = 10;
    ASSERT_TRUE(hxacqgen::writeRawVolume(root + "/raw/phantom.raw", spec));

    Receiver receiver;
    scan(receiver, root);
    // The scan lists DICOM and TIFF folders only.
    ASSERT_EQ(receiver.rows.size(), 3u) << receiver.events.join('\n').toStdString();
    const auto rows = receiver.byName();
    struct Expected {
        const char* name;
        const char* type;
        int files;
        const char* slices;
        const char* dimension;
        const char* modality;
        const char* dataType;
        const char* pixelSpacing;
        const char* sliceSpacing;
    } expected[] = {
        {"series", "DICOM", 3, "3", "5 x 4", "CT", "16-bit", "0.5\\0.25", "2"},
        {"multiframe", "DICOM", 1, "6", "5 x 4", "CT", "16-bit", "0.5\\0.25", "2"},
        {"stack", "TIFF", 4, "4", "6 x 3", "", "16-bit", "", ""},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(rows.contains(e.name));
        const CVolBrowserInfo& r = *rows[e.name];
        EXPECT_EQ(r.m_strFolderPath, root + "/" + e.name);
        EXPECT_EQ(r.m_strParentPath, QDir(root).absolutePath());
        EXPECT_EQ(r.m_strType, e.type);
        EXPECT_EQ(r.m_nFileCount, e.files);
        EXPECT_EQ(r.m_lstFiles.size(), e.files);
        EXPECT_EQ(r.m_strSlices, e.slices);
        EXPECT_EQ(r.m_strDimension, e.dimension);
        EXPECT_EQ(r.m_strModality, e.modality);
        EXPECT_EQ(r.m_strDataType, e.dataType);
        EXPECT_EQ(r.m_strPixelSpacing, e.pixelSpacing);
        EXPECT_EQ(r.m_strSliceSpacing, e.sliceSpacing);
        EXPECT_FALSE(r.m_bCTData);
    }
    EXPECT_EQ(rows["series"]->m_lstFiles, (QStringList{"s0.dcm", "s1.dcm", "s2.dcm"}));
    EXPECT_FALSE(rows.contains("raw"));
}

TEST(VolumeFolderScan, Tree_DepthFirstOpticalDataLeftOutCTDataUnderItsSequence)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("a/deeper"));
    ASSERT_TRUE(QDir(root).mkpath("Study/CT Data"));
    ASSERT_TRUE(QDir(root).mkpath("click"));
    ASSERT_TRUE(QDir(root).mkpath("b"));
    // The record names are found in any letter case.
    ASSERT_TRUE(QDir(root).mkpath("Study2/CT Data"));
    ASSERT_TRUE(QDir(root).mkpath("lowerclick"));
    ASSERT_TRUE(writeCt(root + "/a/A.DCM", slice(1, 1)));
    ASSERT_TRUE(writeCt(root + "/a/b.dcm", slice(1, 2)));
    // Names that end in the letters "tiff" without a dot match too.
    ASSERT_TRUE(writeTiff(root + "/a/deeper/sliceTIFF", 4, 4, [](int v) { return v; }));
    ASSERT_TRUE(writeCt(root + "/Study/CT Data/ct.dcm", slice(5, 3)));
    writeText(root + "/Study/SequenceInfo.txt", "sequence\n");
    // An acquisition's images are optical data, not a volume.
    ASSERT_TRUE(writeTiff(root + "/click/luminescent.tif", 4, 4, [](int v) { return v; }));
    writeText(root + "/click/ClickInfo.txt", "click\n");
    ASSERT_TRUE(writeCt(root + "/Study2/CT Data/ct.dcm", slice(2, 3)));
    writeText(root + "/Study2/sequenceinfo.TXT", "sequence\n");
    ASSERT_TRUE(writeTiff(root + "/lowerclick/luminescent.tif", 4, 4, [](int v) { return v; }));
    writeText(root + "/lowerclick/clickinfo.txt", "click\n");
    writeText(root + "/b/notes.txt", "no volume here");
    ASSERT_TRUE(QFile::link(root + "/a", root + "/b/link"));

    Receiver receiver;
    const QStringList events = scan(receiver, root);
    const QStringList expected{"start Searching...",
                               "progress " + root + " 1/1",
                               "progress " + root + "/Study 1/1",
                               "progress " + root + "/Study/CT Data 1/1",
                               "row " + root + "/Study/CT Data",
                               "progress " + root + "/Study2 1/1",
                               "progress " + root + "/Study2/CT Data 1/1",
                               "row " + root + "/Study2/CT Data",
                               "progress " + root + "/a 1/1",
                               "row " + root + "/a",
                               "progress " + root + "/a/deeper 1/1",
                               "row " + root + "/a/deeper",
                               "progress " + root + "/b 1/1",
                               "progress " + root + "/click 1/1",
                               "progress " + root + "/lowerclick 1/1",
                               "end (null)"};
    EXPECT_EQ(events, expected) << events.join('\n').toStdString();
    const auto rows = receiver.byName();
    ASSERT_TRUE(rows.contains("Study"));
    EXPECT_TRUE(rows["Study"]->m_bCTData);
    EXPECT_EQ(rows["Study"]->m_strSlices, "5");
    ASSERT_TRUE(rows.contains("Study2"));
    EXPECT_TRUE(rows["Study2"]->m_bCTData);
    ASSERT_TRUE(rows.contains("a"));
    // Name order without regard to case; the first file decides the columns.
    EXPECT_EQ(rows["a"]->m_lstFiles, (QStringList{"A.DCM", "b.dcm"}));
    EXPECT_EQ(rows["deeper"]->m_strType, "TIFF");

    // An empty tree: the start, the root and the end.
    QTemporaryDir empty;
    Receiver quiet;
    EXPECT_EQ(scan(quiet, empty.path()),
              (QStringList{"start Searching...", "progress " + empty.path() + " 1/1", "end (null)"}));
}

TEST(VolumeFolderScan, LinkedFolders_ListedUnderTheirLinkAndALinkLoopEnds)
{
    // The chosen folder holds a link to a DICOM series kept elsewhere and a folder with links
    // back to the chosen folder and to itself: the series is listed under the link's name, and
    // the scan walks every folder once and ends.
    QTemporaryDir samples, dir;
    ASSERT_TRUE(QDir(samples.path()).mkpath("CT1"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeCt(samples.path() + QString("/CT1/s%1.dcm").arg(i), slice(1, 100 * i)));
    const QString root = dir.path();
    ASSERT_TRUE(QFile::link(samples.path() + "/CT1", root + "/CTlink"));
    ASSERT_TRUE(QDir(root).mkpath("loop"));
    ASSERT_TRUE(QFile::link(root, root + "/loop/back"));
    ASSERT_TRUE(QFile::link(root + "/loop", root + "/loop/self"));
    // A link to nothing is no folder.
    ASSERT_TRUE(QFile::link(root + "/gone", root + "/broken"));

    Receiver receiver;
    const QStringList events = scan(receiver, root);
    const QStringList expected{"start Searching...",
                               "progress " + root + " 1/1",
                               "progress " + root + "/CTlink 1/1",
                               "row " + root + "/CTlink",
                               "progress " + root + "/loop 1/1",
                               "end (null)"};
    EXPECT_EQ(events, expected) << events.join('\n').toStdString();
    ASSERT_EQ(receiver.rows.size(), 1u);
    const CVolBrowserInfo& row = *receiver.rows.front();
    EXPECT_EQ(row.m_strName, "CTlink");
    EXPECT_EQ(row.m_strParentPath, QDir(root).absolutePath());
    EXPECT_EQ(row.m_strType, "DICOM");
    EXPECT_EQ(row.m_strSlices, "3");
    EXPECT_EQ(row.m_lstFiles, (QStringList{"s0.dcm", "s1.dcm", "s2.dcm"}));

    // Chosen through a link, the folder is walked as well, once.
    QTemporaryDir linkHolder;
    ASSERT_TRUE(QFile::link(root, linkHolder.path() + "/chosen"));
    Receiver through;
    const QString chosen = linkHolder.path() + "/chosen";
    EXPECT_EQ(scan(through, chosen),
              (QStringList{"start Searching...", "progress " + chosen + " 1/1", "progress " + chosen + "/CTlink 1/1",
                           "row " + chosen + "/CTlink", "progress " + chosen + "/loop 1/1", "end (null)"}));

    // A series reached both as a folder of the tree and through a link inside the tree is listed
    // once, under the path by which the walk (depth first, sub-folders in name order) reaches it
    // first: the link's when the link comes first, the folder's own when it does. The other path
    // is not walked again.
    const struct {
        const char* name;
        const char* folder; ///< the series' own folder, below the root
        const char* link;   ///< the link to it, below the root
        const char* listed; ///< the path listed
    } both[] = {
        {"the link first", "series", "a/series link", "a/series link"},
        {"the folder first", "a/series", "b/series link", "a/series"},
        {"the link beside its folder, first by name", "ser", "SER link", "SER link"},
    };
    for (const auto& c : both) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        const QString top = tree.path();
        ASSERT_TRUE(QDir(top).mkpath(c.folder));
        ASSERT_TRUE(QDir(top).mkpath(QFileInfo(top + '/' + c.link).path()));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writeCt(top + '/' + c.folder + QString("/s%1.dcm").arg(i), slice(1, 100 * i)));
        ASSERT_TRUE(QFile::link(top + '/' + c.folder, top + '/' + c.link));
        Receiver twice;
        const QStringList events = scan(twice, top);
        EXPECT_EQ(events.filter(QRegularExpression("^row ")), QStringList{"row " + top + '/' + c.listed})
            << events.join('\n').toStdString();
        const QString other = top + '/' + (QLatin1String(c.listed) == QLatin1String(c.folder) ? c.link : c.folder);
        EXPECT_FALSE(events.contains("progress " + other + " 1/1")) << events.join('\n').toStdString();
        ASSERT_EQ(twice.rows.size(), 1u);
        EXPECT_EQ(twice.rows.front()->m_strName, QFileInfo(c.listed).fileName());
        EXPECT_EQ(twice.rows.front()->m_strSlices, "3");
    }
}

TEST(VolumeFolderScan, RawFilesNotListedAndSeriesOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Raw voxel files, sound or not, make no row: the scan lists DICOM and TIFF folders only.
    const struct {
        const char* folder;
        const char* file;
        QByteArray header;
        int bytes;
    } raws[] = {
        {"sound", "volume.raw", "VolumeSize 8 8 4\nVoxelSize 8\n##\f\n", 256},
        {"short", "volume.vox", "VolumeSize 8 8 4\nVoxelSize 16\n##\f\n", 100},
        {"bare", "volume.RAW", "", 256},
    };
    for (const auto& r : raws) {
        ASSERT_TRUE(QDir(root).mkpath(r.folder));
        writeText(root + "/" + r.folder + "/" + r.file, r.header + QByteArray(r.bytes, '\x01'));
    }
    // Digit-only names of one maker are ordered by slice position, of another by name.
    for (const char* maker : {"Siemens", "SIEMENS"}) {
        const QString folder = root + "/" + maker;
        ASSERT_TRUE(QDir(root).mkpath(maker));
        for (int i = 1; i <= 3; ++i) {
            CtSlice s = slice(1, i);
            s.manufacturer = maker;
            const QByteArray position = "0\\0\\" + QByteArray::number(10 - i);
            s.position = position.constData();
            ASSERT_TRUE(writeCt(folder + QString("/%1.dcm").arg(i), s));
        }
    }

    Receiver receiver;
    scan(receiver, root);
    const auto rows = receiver.byName();
    EXPECT_EQ(rows.keys(), (QStringList{"SIEMENS", "Siemens"})) << receiver.events.join('\n').toStdString();
    ASSERT_TRUE(rows.contains("Siemens") && rows.contains("SIEMENS"));
    EXPECT_EQ(rows["Siemens"]->m_lstFiles, (QStringList{"3.dcm", "2.dcm", "1.dcm"}));
    EXPECT_EQ(rows["SIEMENS"]->m_lstFiles, (QStringList{"1.dcm", "2.dcm", "3.dcm"}));
}

TEST(VolumeFolderScan, Stop_NoFurtherFolderAndTheEndSaysAborted)
{
    QTemporaryDir dir;
    constexpr int kFolders = 150;
    for (int i = 0; i < kFolders; ++i) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString("f%1").arg(i, 3, 10, QChar('0'))));
        ASSERT_TRUE(writeCt(dir.path() + QString("/f%1/a.dcm").arg(i, 3, 10, QChar('0')), slice(1, i)));
    }
    // A stop of an earlier scan does not carry into the next one set up.
    {
        Receiver receiver;
        CVolBrowseManager manager(&receiver);
        manager.requestStop();
        manager.setBrowseData(dir.path(), true);
        manager.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(manager, QStringLiteral("Test: the worker"), 120000));
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_EQ(receiver.rows.size(), size_t(kFolders));
        EXPECT_EQ(receiver.events.last(), "end (null)");
    }
    // A stop asked for after the scan was set up, before its thread runs (the user's Abort as the
    // scan starts), is kept: the scan ends at once, with no row.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Receiver receiver;
        CVolBrowseManager manager(&receiver);
        manager.setBrowseData(dir.path(), true);
        manager.start();
        manager.requestStop();
        ASSERT_TRUE(hxtoolkit::waitForWorker(manager, QStringLiteral("Test: the worker"), 120000));
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_LT(receiver.rows.size(), size_t(kFolders));
        EXPECT_EQ(receiver.events.last(), "end Browsing aborted. ");
    }
    {
        Receiver receiver;
        CVolBrowseManager manager(&receiver);
        manager.setBrowseData(dir.path(), true);
        manager.requestStop();
        manager.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(manager, QStringLiteral("Test: the worker"), 120000));
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_TRUE(receiver.rows.empty());
        EXPECT_EQ(receiver.events, (QStringList{"start Searching...", "end Browsing aborted. "}));
    }

    // Stopped while the tree is walked: the scan ends after the folder being examined, with the
    // rows found so far and the abort message last.
    Receiver receiver;
    CVolBrowseManager manager(&receiver);
    manager.setBrowseData(dir.path(), true);
    manager.start();
    while (receiver.rows.empty() && manager.isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    manager.requestStop();
    ASSERT_TRUE(hxtoolkit::waitForWorker(manager, QStringLiteral("Test: the worker"), 120000));
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_FALSE(receiver.rows.empty());
    EXPECT_LT(receiver.rows.size(), size_t(kFolders));
    EXPECT_EQ(receiver.events.last(), "end Browsing aborted. ");
    EXPECT_EQ(receiver.events.filter("end").size(), 1);

    // A stopped manager's folder step does nothing.
    Receiver none;
    CVolBrowseManager stopped(&none);
    stopped.requestStop();
    EXPECT_EQ(stopped.browseFolder(dir.path()), 46);
    QCoreApplication::sendPostedEvents(&none);
    EXPECT_TRUE(none.events.isEmpty());
    // A scan whose owner went away (its receiver released) walks the tree but posts nothing.
    {
        auto pGone = std::make_unique<Receiver>();
        CVolBrowseManager released(pGone.get());
        released.releaseReceiver();
        pGone.reset();
        released.setBrowseData(dir.path(), true);
        released.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(released, QStringLiteral("Test: the worker"), 120000));
        EXPECT_FALSE(released.isStopRequested());
    }
}

namespace {

/// A record that reports its end.
struct WatchedInfo : CVolBrowserInfo {
    explicit WatchedInfo(int* pnFreed) : m_pnFreed(pnFreed) {}
    ~WatchedInfo() override { ++*m_pnFreed; }
    int* m_pnFreed;
};

} // namespace

TEST(VolumeFolderScan, UndeliveredRows_FreeTheirRecordsWithTheEvents)
{
    // Events still queued when their receiver goes are deleted by Qt: their records with them.
    int nFreed = 0;
    auto pGone = std::make_unique<Receiver>();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(pGone.get(), new CVolBrowseOneFileCompltdEvent(new WatchedInfo(&nFreed)));
    pGone.reset();
    EXPECT_EQ(nFreed, 3);

    // A delivered record is the receiver's: taken from its event, it outlives it.
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new CVolBrowseOneFileCompltdEvent(new WatchedInfo(&nFreed)));
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.rows.size(), size_t(1));
    EXPECT_EQ(nFreed, 3);
    receiver.rows.clear();
    EXPECT_EQ(nFreed, 4);

    // A whole scan whose receiver goes before its events are handled leaves nothing behind (the
    // leak checker of the sanitizer build sees the records otherwise).
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString("f%1").arg(i)));
        ASSERT_TRUE(writeCt(dir.path() + QString("/f%1/a.dcm").arg(i), slice(1, i)));
    }
    auto pClosing = std::make_unique<Receiver>();
    CVolBrowseManager manager(pClosing.get());
    EXPECT_EQ(manager.loadData(dir.path(), true), 0);
    pClosing.reset();
}
