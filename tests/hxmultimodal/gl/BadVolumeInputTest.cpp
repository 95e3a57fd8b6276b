// Volumes that cannot be loaded, offered to a palette that holds one already: a raw file shorter
// than its header says, raw sizes of zero or below, a TIFF stack of two sizes and a DICOM series
// with a slice missing. Each is refused with a message naming the fault, and the palette keeps the
// volume it had. The raw sample of the generator loads through the same path, without a question,
// and its carrier's wedge places it.

#include "LoadedPaletteFixture.h"

#include "rendering/CGLVolume.h"

#include "HXCTSeriesGenerator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QDir>
#include <QFile>

#include <functional>

using namespace volumefixtures;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// A flat 4 × 5 CT slice of \a value at height \a z (mm).
CtSlice sliceAt(double z, int value, QByteArray& positionText)
{
    positionText = QByteArray("0\\0\\") + QByteArray::number(z);
    CtSlice s;
    s.position = positionText.constData();
    s.values.assign(size_t(s.rows * s.columns), value);
    return s;
}

} // namespace

TEST(BadVolumeInput, Refused_WithTheFaultNamed_PaletteKeepsItsVolume)
{
    LoadedPaletteFixture f(QStringLiteral("BAD_SEQ"));
    ASSERT_TRUE(f.ready);
    CGLVolume* pBefore = f.node();
    ASSERT_NE(pBefore, nullptr);
    const QStringList filesBefore = f.palette->controls()->m_oFileList;
    const QString dir = f.data.path();

    // A raw file of \a header and \a nBytes voxel bytes.
    const auto rawFile = [&](const char* file, const QByteArray& header, int nBytes) {
        return [=](QStringList& files) {
            files = QStringList{dir + "/" + file};
            return writeFile(files[0], header + QByteArray(nBytes, '\x01'));
        };
    };
    const struct {
        const char* name;
        std::function<bool(QStringList&)> write; ///< writes the input, gives the files to load
        const char* message;                     ///< the start of the message logged
    } cases[] = {
        {"raw file shorter than its header",
         rawFile("short.raw", "VolumeSize 20 20 10\nVoxelSize 8\nField Format u\n##\f\n", 1000),
         "Unable to load volume. Insufficient volume data."},
        {"raw header claiming a gigabyte",
         rawFile("claims.vox", "VolumeSize 1024 1024 1024\nVoxelSize 8\nField Format u\n##\f\n", 4096),
         "Unable to load volume. Insufficient volume data."},
        {"raw size of zero", rawFile("zero.raw", "VolumeSize 0 20 2\nVoxelSize 8\nField Format u\n##\f\n", 800),
         "Unable to load volume. The volume size 0 x 20 x 2"},
        {"raw size below zero", rawFile("negative.raw", "VolumeSize 20 -4 2\nVoxelSize 8\nField Format u\n##\f\n", 800),
         "Unable to load volume. The volume size 20 x -4 x 2"},
        {"DICOM series with a slice missing", [&](QStringList& files) {
             QDir().mkpath(dir + "/gap");
             // Slices 1 mm apart at 0, 1, 2, 3 and 5: the one at 4 mm is not there.
             const double heights[] = {0, 1, 2, 3, 5};
             for (int k = 0; k < 5; ++k) {
                 QByteArray position;
                 files << dir + QString("/gap/g%1.dcm").arg(k);
                 if (!writeCt(files.last(), sliceAt(heights[k], 100 * k, position)))
                     return false;
             }
             return true;
         }, "Unable to load volume. The DICOM series misses a slice between "},
    };
    for (const auto& c : cases) {
        QStringList files;
        ASSERT_TRUE(c.write(files)) << c.name;
        MessageCapture log;
        QSignalSpy views(f.window, SIGNAL(signal3DViewChanged(bool)));
        EXPECT_FALSE(f.palette->onLoadVolumeData(files, -1, -1)) << c.name;
        EXPECT_FALSE(log.startingWith(QString::fromLatin1(c.message)).isNull()) << c.name << "\n" << log.all().toStdString();
        // The reader's message is the only one: the palette adds none of its own.
        EXPECT_TRUE(log.startingWith(QStringLiteral("Unable to load volume data")).isNull())
            << c.name << "\n" << log.all().toStdString();
        // The 3D views are told once that the scene stays as it was.
        ASSERT_EQ(views.count(), 1) << c.name;
        EXPECT_FALSE(views.first().first().toBool()) << c.name;
        // The volume of before, unchanged.
        ASSERT_EQ(f.node(), pBefore) << c.name;
        EXPECT_EQ(pBefore->getWidth(), 20) << c.name;
        EXPECT_EQ(pBefore->getHeight(), 20) << c.name;
        EXPECT_EQ(pBefore->getDepth(), 8) << c.name;
        EXPECT_EQ(f.palette->controls()->m_oFileList, filesBefore) << c.name;
        EXPECT_TRUE(f.palette->controls()->m_bVolumeLoaded) << c.name;
    }
    // A TIFF stack of two sizes loads the files of the first one's size and leaves the other out.
    {
        const QStringList files{dir + "/s0.tif", dir + "/s1.tif", dir + "/s2.tif"};
        ASSERT_TRUE(writeTiff(files[0], 40, 20, [](int i) { return i; }));
        ASSERT_TRUE(writeTiff(files[1], 60, 20, [](int i) { return 5000 + i; }));
        ASSERT_TRUE(writeTiff(files[2], 40, 20, [](int i) { return 2 * i; }));
        ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
        EXPECT_EQ(f.palette->controls()->m_oFileList, (QStringList{files[0], files[2]}));
        EXPECT_EQ(f.node()->getWidth(), 40);
        EXPECT_EQ(f.node()->getHeight(), 2);
        EXPECT_EQ(f.node()->getDepth(), 20);
        EXPECT_FLOAT_EQ(f.node()->getValueMax(), 2.0f * 799);
    }
    // The same series with its slice at 4 mm loads.
    QByteArray position;
    ASSERT_TRUE(writeCt(dir + "/gap/g9.dcm", sliceAt(4, 900, position)));
    const QStringList complete = QDir(dir + "/gap").entryList({"*.dcm"}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : complete)
        paths << dir + "/gap/" + name;
    ASSERT_TRUE(f.palette->onLoadVolumeData(paths, -1, -1));
    EXPECT_EQ(f.node()->getHeight(), 6);

    // A sequence whose window is gone gets no volume, and the log says why.
    CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(f.sequence.get());
    {
        MessageCapture log;
        EXPECT_FALSE(f.palette->onLoadVolumeData(paths, -1, -1));
        EXPECT_FALSE(log.startingWith("Invalid sequence window handle to proceed.").isNull()) << log.all().toStdString();
    }
    CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(f.sequence.get(), f.window);
    EXPECT_EQ(f.node()->getHeight(), 6);
}

TEST(BadVolumeInput, GeneratedRawSample_LoadsWithoutQuestionsOnItsCarrier)
{
    LoadedPaletteFixture f(QStringLiteral("RAWSAMPLE_SEQ"));
    ASSERT_TRUE(f.ready);
    hxacqgen::CTSeriesSpec spec;
    spec.nSize = 128;
    spec.nSlices = 20;
    const QString path = f.data.filePath("Raw1.raw");
    ASSERT_TRUE(hxacqgen::writeRawVolume(path, spec));
    // The ramp shown before counts as saved: no question about it either.
    f.palette->setResultsModifiedForSequence(false);
    BoxAnswerer answerer;
    answerer.timer.start(20);
    MessageCapture log;
    ASSERT_TRUE(f.palette->onLoadVolumeData({path}, -1, -1));
    answerer.timer.stop();
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("\n").toStdString();
    // The wedge in the carrier places the volume.
    EXPECT_FALSE(log.startingWith("Fiducial Registration: Fiducial slice detected").isNull()) << log.all().toStdString();
    CGLVolume* pNode = f.node();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->getWidth(), 128);
    EXPECT_EQ(pNode->getHeight(), 128);
    EXPECT_EQ(pNode->getDepth(), 20);
    // Hounsfield units + 1024: air (−1000 with its noise) at the bottom, bone (1000) at the top.
    EXPECT_LT(pNode->getValueMin(), 1024.0f - 900.0f);
    EXPECT_GE(pNode->getValueMax(), 1024.0f + 1000.0f);
    EXPECT_NEAR(pNode->getThickness().x, spec.dPixel, 1e-6);
    EXPECT_NEAR(pNode->getThickness().z, spec.dSpacing, 1e-6);
    // The carrier is in the lowest planes: their voxels are brighter than those of the air above.
    const QPair<int, int> planes = hxacqgen::carrierPlanes(spec);
    ASSERT_LT(planes.first, planes.second);
    const unsigned char* pVoxels = pNode->getVolumeData();
    ASSERT_NE(pVoxels, nullptr);
    const auto planeSum = [&](int z) {
        long sum = 0;
        for (int i = 0; i < 128 * 128; ++i)
            sum += pVoxels[size_t(z) * 128 * 128 + size_t(i)];
        return sum;
    };
    EXPECT_GT(planeSum((planes.first + planes.second) / 2), planeSum(0) + 128 * 128 * 20);
}
