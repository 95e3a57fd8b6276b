// The shared image cache on its own: registration, sharing, release and refusals.

#include "hxcore/dataset/HXSImageListManager.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Returns a square heap image with every pixel set to value, which lets a test recognise it by its
// maximum. The caller owns it until the cache accepts it.
CILImage* newImage(unsigned short value, long size = 4)
{
    auto* image = new CILImage;
    image->InitWithType(HXS_DT_UINT16, size, size);
    image->setConstData(long(value));
    return image;
}

// Gives the number of uses the cache counts for a key within one type; 0 means that there is no
// entry.
int countOf(const QString& key, tag_eimagetype type)
{
    const HXSImageRefMap map = CHXSImageListManager::getImageListManager()->getImageMapList(type);
    const CHXSImageReference* reference = map.value(key, nullptr);
    return reference ? reference->getCount() : 0;
}

} // namespace

TEST(ImageListCache, AddAndRelease_SharedUntilLastUser)
{
    // The cache is one shared object for all tests, so each test uses click names of its own and
    // releases what it registered.
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    const QString click = QStringLiteral("CacheShare1");
    CILImage* first = newImage(7);
    // With an empty path the image itself is registered. The test never deletes it afterwards and
    // leaves it to the cache's use count.
    ASSERT_EQ(cache->addImageToImageListManager(QString(), click, HXS_IMAGE_PHOTOGRAPHIC, first, false), HXS_NO_PROBLEM);
    EXPECT_EQ(cache->getImageFromClickNumber(click, HXS_IMAGE_PHOTOGRAPHIC), first);

    // A second registration of the same click and type shares the first image; the image handed
    // over stays the caller's.
    CILImage* second = newImage(9);
    ASSERT_EQ(cache->addImageToImageListManager(QString(), click, HXS_IMAGE_PHOTOGRAPHIC, second, false), HXS_NO_PROBLEM);
    EXPECT_EQ(cache->getImageFromClickNumber(click, HXS_IMAGE_PHOTOGRAPHIC), first);
    // The count went from 1 to 2 although another image was passed in, so it counts registrations
    // and not distinct images.
    EXPECT_EQ(countOf(click, HXS_IMAGE_PHOTOGRAPHIC), 2);
    delete second;

    // The same click number is registered for another type on its own.
    CILImage* lumin = newImage(3);
    ASSERT_EQ(cache->addImageToImageListManager(QString(), click, HXS_IMAGE_LUMINESCENT, lumin, false), HXS_NO_PROBLEM);
    EXPECT_EQ(cache->getImageFromClickNumber(click, HXS_IMAGE_LUMINESCENT), lumin);

    // Registering the held image again (a replace by the very same image) adds a use.
    ASSERT_EQ(cache->addImageToImageListManager(QString(), click, HXS_IMAGE_PHOTOGRAPHIC, first, true), HXS_NO_PROBLEM);
    EXPECT_EQ(countOf(click, HXS_IMAGE_PHOTOGRAPHIC), 3);

    // Release goes by image pointer and type, not by click. Three registrations need three
    // releases: the count falls from 3 to 2 to 1, and the entry disappears only with the last one.
    EXPECT_TRUE(cache->deleteImageFromImageListManager(first, HXS_IMAGE_PHOTOGRAPHIC));
    EXPECT_TRUE(cache->deleteImageFromImageListManager(first, HXS_IMAGE_PHOTOGRAPHIC));
    EXPECT_TRUE(cache->isPresentInImageListManager(HXS_IMAGE_PHOTOGRAPHIC, click));
    EXPECT_EQ(countOf(click, HXS_IMAGE_PHOTOGRAPHIC), 1);
    EXPECT_TRUE(cache->deleteImageFromImageListManager(first, HXS_IMAGE_PHOTOGRAPHIC));
    EXPECT_FALSE(cache->isPresentInImageListManager(HXS_IMAGE_PHOTOGRAPHIC, click));
    EXPECT_EQ(cache->getImageFromClickNumber(click, HXS_IMAGE_PHOTOGRAPHIC), nullptr);
    EXPECT_TRUE(cache->isPresentInImageListManager(HXS_IMAGE_LUMINESCENT, click));

    // Releasing an image that was never registered (or under another type) does nothing.
    CILImage stranger;
    // True is also returned when there was nothing to release, so the result does not tell whether
    // a use was given up.
    EXPECT_TRUE(cache->deleteImageFromImageListManager(&stranger, HXS_IMAGE_LUMINESCENT));
    // The type has to match as well: the luminescent entry survives a release under the X-ray
    // type.
    EXPECT_TRUE(cache->deleteImageFromImageListManager(lumin, HXS_IMAGE_XRAY));
    EXPECT_TRUE(cache->isPresentInImageListManager(HXS_IMAGE_LUMINESCENT, click));
    cache->deleteImageFromImageListManager(lumin, HXS_IMAGE_LUMINESCENT);
    EXPECT_FALSE(cache->isPresentInImageListManager(HXS_IMAGE_LUMINESCENT, click));
}

TEST(ImageListCache, AddImage_FilesAndRefusals)
{
    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tiff = dir.filePath("photo.tif");
    {
        // A 5 by 5 image with value 1234, so that the loaded image can be told from the default 4
        // by 4 one.
        std::unique_ptr<CILImage> image(newImage(1234, 5));
        ASSERT_TRUE(image->saveAsTIFF(tiff));
    }
    const QString garbage = dir.filePath("garbage.tif");
    {
        // The inner block closes the file, and so flushes it, before the cache tries to read it.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a TIFF at all");
    }

    // The type is a plain int so that a row can carry a number outside the known types; it is cast
    // just before the call. HXS_FILE_NOT_FOUND is expected for an existing file that cannot be
    // read as well as for a missing one.
    struct Case {
        const char* name;
        QString path;
        bool withImage;
        int type;
        ESTATUS status;
    } cases[] = {
        {"a TIFF file is read", tiff, false, HXS_IMAGE_PHOTOGRAPHIC, HXS_NO_PROBLEM},
        {"neither image nor path", QString(), false, HXS_IMAGE_PHOTOGRAPHIC, HXS_INVALID_POINTER},
        {"missing file", dir.filePath("absent.tif"), false, HXS_IMAGE_PHOTOGRAPHIC, HXS_FILE_NOT_FOUND},
        {"a file that is no TIFF", garbage, false, HXS_IMAGE_PHOTOGRAPHIC, HXS_FILE_NOT_FOUND},
        {"a TIFF whose one tile would take 747 GiB (a fuzzer's input)",
         QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/tiff/tile-length-past-the-page-750GB.tif"), false,
         HXS_IMAGE_LUMINESCENT, HXS_FILE_NOT_FOUND},
        {"a type the cache does not know", tiff, false, 19, HXS_INVALID_DATA_TYPE},
        {"an image of a type the cache does not know", QString(), true, 19, HXS_INVALID_DATA_TYPE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh name, CacheFile0, CacheFile1 and so on, so no entry of an earlier
        // case can answer for it.
        const QString click = QStringLiteral("CacheFile%1").arg(n++);
        // Ownership stays here, which fits because the one case with an image is expected to be
        // refused. A case that succeeds would put the same pointer into the cache.
        std::unique_ptr<CILImage> image(c.withImage ? newImage(5) : nullptr);
        const auto type = tag_eimagetype(c.type);
        EXPECT_EQ(cache->addImageToImageListManager(c.path, click, type, image.get(), false), c.status);
        CILImage* held = cache->getImageFromClickNumber(click, type);
        if (c.status == HXS_NO_PROBLEM) {
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->getWidth(), 5);
            EXPECT_EQ(held->Max(), 1234.0);
            // A single release undoes the single registration. The size and maximum are checked
            // before it because held must not be used afterwards.
            cache->deleteImageFromImageListManager(held, type);
        } else {
            EXPECT_EQ(held, nullptr);
        }
        // Holds for both outcomes: a refused call leaves no entry behind, and an accepted one has
        // just been released.
        EXPECT_FALSE(cache->isPresentInImageListManager(type, click));
    }
    // Asking for the map of an unknown type gives an empty map.
    EXPECT_TRUE(cache->getImageMapList(tag_eimagetype(19)).isEmpty());
}
