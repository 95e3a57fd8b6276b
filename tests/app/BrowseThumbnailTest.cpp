// The thumbnail loader's thread over generated folders with real PNG files.

#include "AppTestSupport.h"

#include "browse/HXSThumbnailLoader.h"

#include "hxtest/HxTest.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

void writePng(const QString& path, int width, int height, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

/// Folders c0 … c<count − 1> in \a dir, each with a 2 × 2 "Composite.PNG" of its own colour.
QStringList compositeFolders(const QTemporaryDir& dir, int count)
{
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        folders << dir.filePath(QStringLiteral("c%1").arg(i));
        writePng(folders.last() + "/Composite.PNG", 2, 2, qRgb(i, 0, 0));
    }
    return folders;
}

/// Waits (processing events) until the loader's thread has ended.
bool waitIdle(CHXSThumbnailLoader& loader)
{
    // What the pass did (the spy's records of its signal among it) is read once it has ended.
    return apptest::waitFor([&] { return loader.isFinished() || !loader.isRunning(); }, 10000)
        && hxtoolkit::acceptIfEnded(loader);
}

/// The pass hangs in its first folder (as on a folder that does not answer) until released.
struct Progress {
    std::atomic<bool> hanging {false};
    std::atomic<bool> release {false};
    std::atomic<int> examined {0};
};
class Hanging : public CHXSThumbnailLoader {
public:
    explicit Hanging(Progress* progress) : m_progress(progress) {}
    void loadThumbnail(QString folder) override
    {
        if (QThread::currentThread() == this) {
            ++m_progress->examined;
            if (!m_progress->hanging.exchange(true)) {
                while (!m_progress->release.load())
                    QThread::msleep(5);
            }
        }
        CHXSThumbnailLoader::loadThumbnail(folder);
    }

private:
    Progress* m_progress;
};

} // namespace

TEST(BrowseThumbnail, Pictures_OwnNameFirstThenCompositeAndSeparateSameNames)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("g1/A");
    const QString sameName = dir.filePath("g2/A");
    const QString composite = dir.filePath("g1/B");
    const QString none = dir.filePath("g1/C");
    writePng(a + "/A.PNG", 4, 2, qRgb(255, 0, 0));
    writePng(a + "/Composite.PNG", 4, 2, qRgb(0, 0, 255));
    writePng(sameName + "/a.png", 4, 2, qRgb(0, 255, 0));
    writePng(composite + "/Composite.PNG", 2, 2, qRgb(0, 0, 255));
    QDir().mkpath(none);

    CHXSThumbnailLoader loader;
    QSignalSpy loaded(&loader, &CHXSThumbnailLoader::loaded);
    loader.addDatasetFolders({a, sameName, composite, none});
    ASSERT_TRUE(waitIdle(loader));
    QCoreApplication::processEvents();
    // The first folder is announced once, by its path.
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), QDir::cleanPath(a));

    sThumbnailInfo* info = loader.getThumbnailInfo(a);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->m_pImage, nullptr);
    EXPECT_EQ(info->m_pImage->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(info->m_pImage->pixel(0, 0), qRgb(255, 0, 0));
    info = loader.getThumbnailInfo(sameName);
    ASSERT_NE(info->m_pImage, nullptr);
    EXPECT_EQ(info->m_pImage->pixel(0, 0), qRgb(0, 255, 0));
    info = loader.getThumbnailInfo(composite);
    ASSERT_NE(info->m_pImage, nullptr);
    EXPECT_EQ(info->m_pImage->pixel(0, 0), qRgb(0, 0, 255));
    info = loader.getThumbnailInfo(none);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_pImage, nullptr);
    EXPECT_EQ(loader.getThumbnailInfo(dir.filePath("never")), nullptr);

    // A folder cached without a picture is not examined again.
    writePng(none + "/Composite.PNG", 2, 2, qRgb(1, 2, 3));
    loader.loadThumbnail(none);
    EXPECT_EQ(loader.getThumbnailInfo(none)->m_pImage, nullptr);
}

TEST(BrowseThumbnail, BadPictures_NoPreview)
{
    QTemporaryDir dir;
    const QString corrupt = dir.filePath("corrupt");
    const QString huge = dir.filePath("huge");
    hxtest::writeFile(corrupt + "/corrupt.PNG", QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    writePng(huge + "/huge.PNG", 9000, 1, qRgb(0, 0, 0));
    CHXSThumbnailLoader loader;
    loader.loadThumbnail(corrupt);
    loader.loadThumbnail(huge);
    EXPECT_EQ(loader.getThumbnailInfo(corrupt)->m_pImage, nullptr);
    EXPECT_EQ(loader.getThumbnailInfo(huge)->m_pImage, nullptr);

    // Named pipes bearing a picture's name are never opened (that would wait for a writer): the
    // own-name pipe gives way to the composite picture, a composite pipe means no picture.
    const QString pipe = dir.filePath("pipe");
    const QString pipeOnly = dir.filePath("pipeonly");
    writePng(pipe + "/Composite.PNG", 3, 2, qRgb(0, 0, 255));
    QDir().mkpath(pipeOnly);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe + "/pipe.PNG").constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeOnly + "/Composite.PNG").constData(), 0644), 0);
    loader.loadThumbnail(pipe);
    loader.loadThumbnail(pipeOnly);
    EXPECT_EQ(loader.cachedPicture(pipe), QDir::cleanPath(pipe + "/Composite.PNG"));
    ASSERT_NE(loader.getThumbnailInfo(pipe)->m_pImage, nullptr);
    EXPECT_EQ(loader.getThumbnailInfo(pipe)->m_pImage->width(), 3);
    EXPECT_TRUE(loader.cachedPicture(pipeOnly).isNull());
    EXPECT_EQ(loader.getThumbnailInfo(pipeOnly)->m_pImage, nullptr);
}

TEST(BrowseThumbnail, Queueing_NoFolderLostAndDestroyPrunes)
{
    QTemporaryDir dir;
    QStringList first;
    QStringList second;
    for (int i = 0; i < 60; ++i) {
        const QString folder = dir.filePath(QStringLiteral("c%1").arg(i));
        writePng(folder + "/Composite.PNG", 2, 2, qRgb(i, 0, 0));
        (i < 30 ? first : second) << folder;
    }
    CHXSThumbnailLoader loader;
    QSignalSpy loaded(&loader, &CHXSThumbnailLoader::loaded);
    loader.addDatasetFolders(first);
    loader.addDatasetFolders(second);
    ASSERT_TRUE(waitIdle(loader));
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 1);
    for (const QString& folder : first + second) {
        bool known = false;
        EXPECT_FALSE(loader.cachedPicture(folder, &known).isNull()) << folder.toStdString();
        EXPECT_TRUE(known);
    }
    // Keeping one record's folder keeps its picture only.
    loader.destroy({first.at(3) + "/ClickInfo.txt"});
    bool known = false;
    EXPECT_FALSE(loader.cachedPicture(first.at(3), &known).isNull());
    loader.cachedPicture(first.at(4), &known);
    EXPECT_FALSE(known);

    // Destroy while a pass runs ends with an empty cache, also once the thread has stopped.
    loader.emitFirstThumb();
    loader.addDatasetFolders(first + second);
    loader.destroy();
    loader.cachedPicture(first.at(0), &known);
    EXPECT_FALSE(known);
    EXPECT_TRUE(waitIdle(loader));
    for (const QString& folder : first + second) {
        loader.cachedPicture(folder, &known);
        EXPECT_FALSE(known) << folder.toStdString();
    }

    // A first-picture request waits for folders; stop lets the thread end.
    loader.emitFirstThumb();
    loader.addDatasetFolders({});
    loader.stop();
    EXPECT_TRUE(waitIdle(loader));
}

TEST(BrowseThumbnail, StopAndRelease_APassThatHangsEndsOnItsOwnAndTheLoaderDeletesItself)
{
    QTemporaryDir dir;
    const QStringList folders = compositeFolders(dir, 3);
    Progress progress;
    auto* loader = new Hanging(&progress);
    QPointer<Hanging> alive(loader);
    loader->addDatasetFolders(folders);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.hanging.load(); }, 10000));
    EXPECT_FALSE(loader->stopAndRelease(50));
    EXPECT_FALSE(alive.isNull()) << "still running: not deleted under the thread";
    progress.release.store(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
    EXPECT_EQ(progress.examined.load(), 1) << "the pass ends at the next folder";

    // A loader that ends in time, idle or holding a first-picture request with nothing queued, is
    // simply waited for.
    for (bool holdsRequest : {false, true}) {
        SCOPED_TRACE(holdsRequest ? "holding a request" : "pass done");
        CHXSThumbnailLoader quick;
        quick.addDatasetFolders(holdsRequest ? QStringList() : folders);
        if (!holdsRequest) {
            ASSERT_TRUE(waitIdle(quick));
        }
        EXPECT_TRUE(quick.stopAndRelease(10000));
        EXPECT_TRUE(quick.isFinished());
    }
}

TEST(BrowseThumbnail, Destroy_APassThatHangsIsNotWaitedForAndLeavesOnlyTheKeptPictures)
{
    QTemporaryDir dir;
    const QStringList folders = compositeFolders(dir, 4);
    Progress progress;
    Hanging loader(&progress);
    loader.addDatasetFolders(folders.mid(0, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.hanging.load(); }, 10000));

    // Should destroy wait for the pass, the watchdog releases it and the test fails instead of hanging.
    std::atomic<bool> destroyed {false};
    std::atomic<bool> watchdogFired {false};
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !destroyed.load(); ++i)
            QThread::msleep(5);
        if (!destroyed.load()) {
            watchdogFired.store(true);
            progress.release.store(true);
        }
    });
    loader.destroy({folders.at(2) + "/ClickInfo.txt"});
    destroyed.store(true);
    watchdog.join();
    EXPECT_FALSE(watchdogFired.load()) << "destroy waited for the hanging pass";
    EXPECT_TRUE(loader.isRunning());

    // A browse started while the old pass still hangs: its folders are examined once it goes on.
    loader.addDatasetFolders({folders.at(3)});
    progress.release.store(true);
    ASSERT_TRUE(waitIdle(loader));
    EXPECT_EQ(progress.examined.load(), 2) << "the dropped list ends at the next folder";
    const struct {
        int folder;
        bool known;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        bool known = false;
        const QString picture = loader.cachedPicture(folders.at(c.folder), &known);
        EXPECT_EQ(known, c.known) << "the folder the pass hung in was dropped with its list";
        EXPECT_EQ(picture.isNull(), !c.known);
    }
    sThumbnailInfo* info = loader.getThumbnailInfo(folders.at(2));
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->m_pImage, nullptr);
}

TEST(BrowseThumbnail, Texture_SameBytesAsConvertingAndMirroringWhateverThePictureFormat)
{
    // Pictures of the formats PNG files decode to, with varied pixels; two of the same size in a
    // row (the buffers are reused) and a picture kept while the next one is read.
    QTemporaryDir dir;
    auto pattern = [](QImage::Format format, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgba(x * 37 % 256, y * 53 % 256, (x * y) % 256, (x + 3 * y) % 256));
        return image.convertToFormat(format);
    };
    const struct {
        const char* name;
        QImage::Format format;
        int width, height;
    } cases[] = {
        {"rgb", QImage::Format_RGB32, 33, 17},
        {"rgb2", QImage::Format_RGB32, 33, 17},
        {"alpha", QImage::Format_ARGB32, 33, 17},
        {"grey", QImage::Format_Grayscale8, 20, 9},
        {"palette", QImage::Format_Indexed8, 20, 9},
        {"wide", QImage::Format_RGB888, 40, 3},
    };
    CHXSThumbnailLoader loader;
    QImage kept;
    for (const auto& c : cases) {
        const QString folder = dir.filePath(c.name);
        QDir().mkpath(folder);
        const QString file = folder + "/" + c.name + ".PNG";
        ASSERT_TRUE(pattern(c.format, c.width, c.height).save(file, "PNG")) << c.name;
        loader.loadThumbnail(folder);
        sThumbnailInfo* info = loader.getThumbnailInfo(folder);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->m_pImage, nullptr) << c.name;
        const QImage expected = QImage(file).convertToFormat(QImage::Format_RGBA8888).mirrored();
        EXPECT_EQ(info->m_pImage->format(), QImage::Format_RGBA8888) << c.name;
        EXPECT_EQ(*info->m_pImage, expected) << c.name;
        if (kept.isNull()) {
            kept = *info->m_pImage;
        }
    }
    // A copy taken earlier is not overwritten by later pictures.
    EXPECT_EQ(kept, QImage(dir.filePath("rgb/rgb.PNG")).convertToFormat(QImage::Format_RGBA8888).mirrored());
}
