// The folder scan on a tree written by the tests: series, multi-frame files and TIFF stacks in
// sub-folders, a link back to the top, the "CT Data" folder of a sequence, and a stop.

#include "VolumeFixtures.h"

#include "browser/VolumeFolderScan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using namespace volumefixtures;

namespace {

CtSlice slice(const char* uid, int frames = 1)
{
    CtSlice s;
    s.seriesUid = uid;
    s.frames = frames;
    s.values.assign(size_t(s.rows * s.columns * frames), 7);
    return s;
}

} // namespace

TEST(VolumeFolderScan, ScanFolder_TreeOfVolumes_ListsEachOnceWithItsCount)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("series"));
    ASSERT_TRUE(QDir(root).mkpath("stack/deeper"));
    ASSERT_TRUE(QDir(root).mkpath("Study/CT Data"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeCt(root + QString("/series/s%1.dcm").arg(i), slice("1.1")));
    // A second series in the same folder is a second entry.
    ASSERT_TRUE(writeCt(root + "/series/other.dcm", slice("2.2")));
    ASSERT_TRUE(writeCt(root + "/Study/CT Data/volume.dcm", slice("3.3", 6)));
    {
        QFile record(root + "/Study/SequenceInfo.txt");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("sequence\n");
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writeTiff(root + QString("/stack/deeper/p%1.TIFF").arg(i), 4, 4, [](int v) { return v; }));
    // Noise that is no volume, and a link back up that must not loop.
    {
        QFile notes(root + "/series/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not an image");
    }
    ASSERT_TRUE(QFile::link(root, root + "/stack/up"));

    std::atomic_bool abort{false};
    QStringList scanned;
    const QVector<SVolumeEntry> entries = volumescan::scanFolder(root, abort, [&](const QString& f) { scanned << f; });
    ASSERT_EQ(entries.size(), 4);
    QMap<QString, SVolumeEntry> byLabel;
    for (const SVolumeEntry& e : entries)
        byLabel.insert(e.label(), e);
    ASSERT_TRUE(byLabel.contains("DICOM  series  (3 images)"));
    EXPECT_EQ(byLabel["DICOM  series  (3 images)"].lstFiles.first(), root + "/series/s0.dcm");
    EXPECT_FALSE(byLabel["DICOM  series  (3 images)"].bCTDataFolder);
    ASSERT_TRUE(byLabel.contains("DICOM  series  (1 images)"));
    ASSERT_TRUE(byLabel.contains("DICOM (multi-frame)  volume.dcm  (6 images)"));
    EXPECT_TRUE(byLabel["DICOM (multi-frame)  volume.dcm  (6 images)"].bCTDataFolder);
    ASSERT_TRUE(byLabel.contains("TIFF  deeper  (2 images)"));
    // Every folder once; the link is not followed.
    EXPECT_EQ(scanned.size(), 6);
    EXPECT_FALSE(scanned.contains(root + "/stack/up"));

    abort = true;
    EXPECT_TRUE(volumescan::scanFolder(root, abort).isEmpty());
}

TEST(VolumeFolderScan, IsCTDataFolder_NameAnyCaseAndRecordFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("seq/ct data"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("seq/CT Scans"));
    EXPECT_FALSE(volumescan::isCTDataFolder(dir.filePath("seq/ct data")));
    QFile record(dir.filePath("seq/SequenceInfo.txt"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.close();
    EXPECT_TRUE(volumescan::isCTDataFolder(dir.filePath("seq/ct data")));
    EXPECT_FALSE(volumescan::isCTDataFolder(dir.filePath("seq/CT Scans")));
    EXPECT_TRUE(volumescan::isTiffName("A.TiF"));
    EXPECT_TRUE(volumescan::isTiffName("a.tiff"));
    EXPECT_FALSE(volumescan::isTiffName("atiff"));
}
