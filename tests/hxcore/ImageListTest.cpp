// The image list of loaded datasets: the build from a click folder, the shared image cache
// between datasets of one click, colour tables, rotation and saving.

#include "ImageListTestSupport.h"

#include "hxcore/dataset/HXSImageListManager.h"
#include "hxcore/dataset/HXSOverlayImage.h"

#include "hximage/CILROIObject.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace imagelisttest;

namespace {

// The two images differ in size (12 x 10 against 6 x 5) and in base value (100 against 2000), so a
// test that gets the wrong one of them cannot match the expected pixels by chance.
const std::vector<ImageSpec> kPhotoAndLumin = {
    {HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100},
    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 2000},
};

// Keeps the list's order and any duplicates, so comparing the result with an expected QList checks
// order and count as well as the kinds present.
QList<tag_eimagetype> typesOf(CHXSImageList* list)
{
    QList<tag_eimagetype> types;
    for (int i = 0; i < list->getImageCount(); ++i)
        types.append(list->getImageAt(i)->getImageType());
    return types;
}

} // namespace

// Each folder is loaded once and judged on its status, its acquired records, its backups and its
// pixels. A luminescent image that is missing, or named by a path outside the folder, is dropped
// while the load still succeeds; a folder with only a read bias fails with
// HXS_DATASET_FILES_MISSING.
TEST(ImageList, BuildImageList_FolderVariants_RecordsAndStatuses)
{
    struct Case {
        const char* name;
        std::vector<ImageSpec> images;
        ESTATUS status;
        QList<tag_eimagetype> acquired; // acquired records, in list order
        QList<tag_eimagetype> backups;
    } cases[] = {
        {"photograph and luminescent image", kPhotoAndLumin, HXS_NO_PROBLEM,
         {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}, {HXS_IMAGE_PHOTOGRAPHIC}},
        {"missing luminescent file",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100},
          {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 2000, {}, false}},
         HXS_NO_PROBLEM, {HXS_IMAGE_PHOTOGRAPHIC}, {HXS_IMAGE_PHOTOGRAPHIC}},
        {"file name that leaves the folder",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100},
          {HXS_IMAGE_LUMINESCENT, "../luminescent.TIF", 6, 5, 2000}},
         HXS_NO_PROBLEM, {HXS_IMAGE_PHOTOGRAPHIC}, {HXS_IMAGE_PHOTOGRAPHIC}},
        {"read bias only", {{HXS_IMAGE_READBIAS, "readbias.TIF", 6, 5, 300}}, HXS_DATASET_FILES_MISSING, {}, {}},
        {"read-bias-only image beside a dark charge",
         {{HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 2000},
          {HXS_IMAGE_DARKCHARGE, "darkcharge.TIF", 6, 5, 500},
          {HXS_IMAGE_READBIASONLY, "readbiasonly.TIF", 6, 5, 400}},
         HXS_NO_PROBLEM, {HXS_IMAGE_LUMINESCENT, HXS_IMAGE_DARKCHARGE}, {HXS_IMAGE_DARKCHARGE}},
        {"angled luminescent image is backed up",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100, {{"Imaging Angle", "5"}}},
          {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 2000, {{"Imaging Angle", "5"}, {"Binning Factor", "2"}}}},
         HXS_NO_PROBLEM, {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT},
         {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString record = writeClick(dir.filePath("click"), QStringLiteral("BUILD%1").arg(n++), c.images);
        // Read before the load, so that the comparison afterwards can notice a record rewritten by
        // it.
        const QByteArray recordBytes = hxtest::readFile(record);
        ESTATUS status = HXS_NO_PROBLEM;
        std::unique_ptr<CHXSDataset> dataset = loadDataset(record, &status);
        // Checked ahead of the null test below, because a load that yields no dataset must still
        // report the right status.
        EXPECT_EQ(status, c.status);
        // A load never changes the acquisition folder's record.
        EXPECT_EQ(hxtest::readFile(record), recordBytes);
        if (!dataset)
            continue;
        QList<tag_eimagetype> acquired;
        // The filter relies on the order of the enum: working and overlay kinds come after
        // HXS_IMAGE_XRAY and are skipped. A new acquired kind placed behind it would go unnoticed
        // here.
        for (tag_eimagetype t : typesOf(dataset->getImageList()))
            if (t <= HXS_IMAGE_XRAY)
                acquired.append(t);
        EXPECT_EQ(acquired, c.acquired);
        // The backup list is compared without a filter, so it may hold nothing but backups. A
        // luminescent image appears in it only in the case that gives it an imaging angle.
        EXPECT_EQ(typesOf(dataset->getOriginalImageList()), c.backups);
        // Images as read: the backup when one was taken (an angled image is turned for display).
        for (const ImageSpec& spec : c.images) {
            // Files that were absent or refused have no image to compare; their absence has
            // already been checked above.
            if (!c.acquired.contains(spec.type))
                continue;
            // In the first case the luminescent image has no backup, so the list's own image is
            // compared. In the angled case the list's image may have been turned, and only the
            // backup still equals the generated pattern.
            CHXSImageDetails* backup = dataset->getOriginalImageList()->getImage(spec.type);
            const CILImage* image = backup ? backup->getImage() : imageOf(dataset.get(), spec.type);
            EXPECT_EQ(pixelsOf(image), patternPixels(spec.width, spec.height, spec.base)) << "type " << spec.type;
        }
    }
}

// Follows the record's text entries into the image: "Binning Factor" 4 must reach both the record
// and the CILImage, and an image taken at an angle of 30 must be marked as one that can be
// rotated.
TEST(ImageList, BuildImageList_AngledLuminescentImage_BinningAndRotationState)
{
    QTemporaryDir dir;
    const QString record =
        writeClick(dir.filePath("click"), QStringLiteral("ANGLE1"),
                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100},
                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 2000,
                     {{"Imaging Angle", "30"}, {"Binning Factor", "4"}}}});
    std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
    ASSERT_TRUE(dataset);
    CHXSImageDetails* lumin = dataset->getImageList()->getImage(HXS_IMAGE_LUMINESCENT);
    ASSERT_NE(lumin, nullptr);
    EXPECT_EQ(lumin->getBinning(), 4);
    // Binning is held twice, as an int in the record and as a float in the image. Code that
    // changes one has to keep the other in step.
    EXPECT_FLOAT_EQ(lumin->getImage()->binningFactor(), 4.f);
    EXPECT_TRUE(lumin->canRotate());
    // The luminescent image is prepared as a transparent foreground.
    EXPECT_EQ(lumin->getImage()->getGLFormat(), HX_GL_RGBA);
    EXPECT_EQ(lumin->getImage()->getPalette()->alphaMode(), 1);
}

// Two datasets are opened on one record. Acquired images must be shared through the manager and
// counted, working images must be separate, and closing the datasets one by one must release the
// shared images only with the last of them.
TEST(ImageList, SharedCache_TwoDatasetsOfOneClick_ShareOnlyAcquiredImages)
{
    QTemporaryDir dir;
    const QString click = QStringLiteral("SHARE1");
    const QString record = writeClick(dir.filePath("click"), click, kPhotoAndLumin);
    std::unique_ptr<CHXSDataset> first = loadDataset(record);
    std::unique_ptr<CHXSDataset> second = loadDataset(record);
    ASSERT_TRUE(first && second);
    // The click number is the cache's key, so the sharing checked below depends on both datasets
    // having the same one.
    ASSERT_EQ(first->getClickNumber(), second->getClickNumber());

    CHXSImageListManager* cache = CHXSImageListManager::getImageListManager();
    for (tag_eimagetype type : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}) {
        SCOPED_TRACE(type);
        ASSERT_NE(imageOf(first.get(), type), nullptr);
        EXPECT_EQ(imageOf(first.get(), type), imageOf(second.get(), type));
        // Each open dataset counts once: 2 here, and 1 after the first is closed. A count that ran
        // too low would release images the other dataset still shows.
        EXPECT_EQ(cache->getImageMapList(type).value(click)->getCount(), 2);
    }
    // Working images are each dataset's own.
    for (tag_eimagetype type : {HXS_IMAGE_WORKING_LUMINESCENT, HXS_IMAGE_OVERLAY}) {
        SCOPED_TRACE(type);
        ASSERT_NE(imageOf(first.get(), type), nullptr);
        ASSERT_NE(imageOf(second.get(), type), nullptr);
        EXPECT_NE(imageOf(first.get(), type), imageOf(second.get(), type));
        // Working and overlay images stay out of the cache. If they were found there, a correction
        // or colour change in one window's dataset would appear in the other.
        EXPECT_FALSE(cache->isPresentInImageListManager(type, click));
    }
    // The casts lean on the loop above, which asserted that both overlay images exist.
    auto* firstOverlay = static_cast<CHXSOverlayImage*>(imageOf(first.get(), HXS_IMAGE_OVERLAY));
    auto* secondOverlay = static_cast<CHXSOverlayImage*>(imageOf(second.get(), HXS_IMAGE_OVERLAY));
    EXPECT_EQ(firstOverlay->getForegroundImage(), imageOf(first.get(), HXS_IMAGE_WORKING_LUMINESCENT));
    EXPECT_EQ(secondOverlay->getForegroundImage(), imageOf(second.get(), HXS_IMAGE_WORKING_LUMINESCENT));

    // A correction of one dataset's working image does not reach the other.
    const std::vector<unsigned short> secondWorking = pixelsOf(imageOf(second.get(), HXS_IMAGE_WORKING_LUMINESCENT));
    *imageOf(first.get(), HXS_IMAGE_WORKING_LUMINESCENT) *= 10.0;
    // Shows that the multiplication by ten really changed the first image. Without this, the next
    // check would also pass if nothing had happened.
    EXPECT_NE(pixelsOf(imageOf(first.get(), HXS_IMAGE_WORKING_LUMINESCENT)), secondWorking);
    // Compared with a snapshot taken before the multiplication, so a shared pixel buffer would
    // show up as a difference.
    EXPECT_EQ(pixelsOf(imageOf(second.get(), HXS_IMAGE_WORKING_LUMINESCENT)), secondWorking);

    // Closing one dataset leaves the other's images in place; closing both empties the cache.
    first.reset();
    EXPECT_EQ(cache->getImageMapList(HXS_IMAGE_PHOTOGRAPHIC).value(click)->getCount(), 1);
    // Reads the pixels and not only the count, since the image has to stay usable after the
    // dataset that loaded it first is gone.
    EXPECT_EQ(pixelsOf(imageOf(second.get(), HXS_IMAGE_PHOTOGRAPHIC)), patternPixels(12, 10, 100));
    second.reset();
    // Goes through the map of every kind, not just the two checked above. The prefix comparison
    // also catches keys that extend the click number, which an exact lookup of SHARE1 would miss.
    for (int t = 0; t < CHXSImageListManager::kTypeCount; ++t) {
        for (const QString& key : cache->getImageMapList(tag_eimagetype(t)).keys())
            EXPECT_FALSE(key.startsWith(click)) << "type " << t << " key " << key.toStdString();
    }
}

// The second click refers to the first by number and its own photograph file is not written, so
// the pixels can only come from the first click. Three outcomes are told apart: a copied
// photograph, a shared backup and a luminescent image of its own.
TEST(ImageList, ReuseImageFromClickNumber_CopiesTheOtherClicksImage)
{
    QTemporaryDir dir;
    const QString firstRecord = writeClick(dir.path(), QStringLiteral("REUSE_A"), kPhotoAndLumin);
    // The second click names the first for its photograph; its own folder has no photograph.
    const QString secondRecord =
        writeClick(dir.path(), QStringLiteral("REUSE_B"),
                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100, {{"Reuse Image from ClickNumber", "REUSE_A"}},
                     false},
                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 7000}});
    // The first dataset stays open while the second loads and until the end, because its image
    // pointers are what the second's are compared with.
    std::unique_ptr<CHXSDataset> first = loadDataset(firstRecord);
    std::unique_ptr<CHXSDataset> second = loadDataset(secondRecord);
    ASSERT_TRUE(first && second);
    // The other click's photograph, as its own copy: changes in place stay with one dataset.
    EXPECT_NE(imageOf(second.get(), HXS_IMAGE_PHOTOGRAPHIC), imageOf(first.get(), HXS_IMAGE_PHOTOGRAPHIC));
    // Equal content in different objects: together with the pointer check above this means a real
    // copy, not a shared image and not an empty one.
    EXPECT_EQ(pixelsOf(imageOf(second.get(), HXS_IMAGE_PHOTOGRAPHIC)), pixelsOf(imageOf(first.get(), HXS_IMAGE_PHOTOGRAPHIC)));
    EXPECT_NE(imageOf(second.get(), HXS_IMAGE_LUMINESCENT), imageOf(first.get(), HXS_IMAGE_LUMINESCENT));
    // The backup of the reused photograph is the other click's backup.
    CHXSImageDetails* backup = second->getOriginalImageList()->getImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->getImage(), first->getOriginalImageList()->getImage(HXS_IMAGE_PHOTOGRAPHIC)->getImage());
}

TEST(ImageList, ColorTablesAndReversal_GrayImagesKeepTheirTables)
{
    QTemporaryDir dir;
    // A copy of the shared specification, so the added X-ray image stays within this test.
    std::vector<ImageSpec> images = kPhotoAndLumin;
    images.push_back({HXS_IMAGE_XRAY, "xray.TIF", 12, 10, 5000});
    std::unique_ptr<CHXSDataset> dataset =
        loadDataset(writeClick(dir.filePath("click"), QStringLiteral("CLUT1"), images));
    ASSERT_TRUE(dataset);
    CHXSImageList* list = dataset->getImageList();
    // The X-ray and photograph states are read from the loaded images instead of being written
    // down as constants. The checks below ask only that they do not change, whatever the load
    // chose.
    const HXS_COLORTABLE_TYPES xrayKind = imageOf(dataset.get(), HXS_IMAGE_XRAY)->getPalette()->colorTableType();
    const int xrayReversed = imageOf(dataset.get(), HXS_IMAGE_XRAY)->getPalette()->reversed();
    const int photoReversed = imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)->getPalette()->reversed();

    // A table set for the luminescent image must also reach its working copy, which is the one
    // displayed. Leaving it out would show the old colours in the overlay.
    list->setColorTable(HXS_CLUT_BLUEHOT, HXS_IMAGE_LUMINESCENT);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)->getPalette()->colorTableType(), HXS_CT_GRAYS);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)->getPalette()->colorTableType(), HXS_CT_BLUEHOT);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_WORKING_LUMINESCENT)->getPalette()->colorTableType(), HXS_CT_BLUEHOT);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_XRAY)->getPalette()->colorTableType(), xrayKind);

    // Naming the X-ray kind explicitly is what changes its table; the luminescent table must then
    // stay as set before.
    list->setColorTable(HXS_CLUT_RED, HXS_IMAGE_XRAY);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_XRAY)->getPalette()->colorTableType(), HXS_CT_RED);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)->getPalette()->colorTableType(), HXS_CT_BLUEHOT);

    // Read just before the switch, so the test asks for the opposite of the current state and
    // cannot pass on a call that does nothing.
    const int luminReversed = imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)->getPalette()->reversed();
    EXPECT_EQ(list->setCLUTReversed(!luminReversed, 0.f, HXS_IMAGE_LUMINESCENT), HXS_NO_PROBLEM);
    // reversed() gives an int, so the expected value is spelled out as 0 or 1: from 0 the switch
    // must lead to 1, from any other value to 0.
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)->getPalette()->reversed(), luminReversed ? 0 : 1);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)->getPalette()->reversed(), photoReversed);
    EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_XRAY)->getPalette()->reversed(), xrayReversed);
}

// Rotation has to replace the pixels, set the state and angle, and limit statistics to an inner
// square. Undoing it has to take all of that back, down to identical pixel values.
TEST(ImageList, RotateAndUnrotate_StatisticsMaskAndRestoredPixels)
{
    QTemporaryDir dir;
    const QString record =
        writeClick(dir.filePath("click"), QStringLiteral("ROT1"),
                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 64, 64, 10, {{"Imaging Angle", "30"}}},
                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 64, 64, 1000, {{"Imaging Angle", "30"}}}});
    std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
    ASSERT_TRUE(dataset);
    CHXSImageList* list = dataset->getImageList();
    // Images with an imaging angle may already be turned by the load. Undoing that first gives the
    // rotation a known start; the status is not checked because this step is only preparation.
    list->unrotateImages();
    ASSERT_EQ(list->rotateImages(30.f), HXS_NO_PROBLEM);
    for (tag_eimagetype type : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_WORKING_LUMINESCENT}) {
        SCOPED_TRACE(type);
        CHXSImageDetails* details = list->getImage(type);
        ASSERT_NE(details, nullptr);
        // The argument is the state being asked about: isRotated(true) asks whether the image is
        // turned, isRotated(false) whether it is not. After the rotation is undone the answers
        // swap.
        EXPECT_TRUE(details->isRotated(true));
        EXPECT_FLOAT_EQ(details->rotationAngle(), 30.f);
        // Height 64: half 32, inset 32 - floor(32 / sqrt 2) = 10.
        const CILROIObject* mask = details->getImage()->getStatsMask();
        ASSERT_NE(mask, nullptr);
        const unsigned char* bytes = mask->getMaskData();
        // The mask is stored row by row, 64 bytes a row. 32 / 1.414 is 22.6, cut to 22, so the
        // inset is 10 and the square covers rows and columns 10 to 53. Its first and last corners,
        // bytes 650 and 3445, must be set.
        EXPECT_EQ(bytes[10 * 64 + 10], 1);
        EXPECT_EQ(bytes[53 * 64 + 53], 1);
        // The nearest neighbours outside: row 9 lies one above the square and column 54 one to its
        // right. With an inset wrong by a single pixel, one of these four checks fails.
        EXPECT_EQ(bytes[9 * 64 + 30], 0);
        EXPECT_EQ(bytes[30 * 64 + 54], 0);
    }
    EXPECT_NE(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)), patternPixels(64, 64, 1000));

    ASSERT_EQ(list->unrotateImages(), HXS_NO_PROBLEM);
    for (tag_eimagetype type : {HXS_IMAGE_PHOTOGRAPHIC, HXS_IMAGE_LUMINESCENT}) {
        SCOPED_TRACE(type);
        CHXSImageDetails* details = list->getImage(type);
        EXPECT_TRUE(details->isRotated(false));
        EXPECT_FALSE(details->isRotated(true));
        // A mask left behind would keep confining statistics to the inner square of an image that
        // is upright again.
        EXPECT_EQ(details->getImage()->getStatsMask(), nullptr);
    }
    // Exact equality is asked for, which a second resampling by -30 could not promise. The pixels
    // have to come from an unturned copy.
    EXPECT_EQ(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT)), patternPixels(64, 64, 1000));
    EXPECT_EQ(pixelsOf(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)), patternPixels(64, 64, 10));
}

// Three saves run on one dataset: a plain one, a corrected-only one, and one into a folder where a
// target cannot be replaced. Every folder listing is compared as a whole, so an extra file fails
// the test just as a missing one does.
TEST(ImageList, SaveImageList_WritesThroughTemporaryFilesAndReportsFailure)
{
    QTemporaryDir dir;
    const QString record =
        writeClick(dir.filePath("click"), QStringLiteral("SAVE1"),
                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 12, 10, 100},
                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 12, 10, 2000, {{"Imaging Angle", "30"}}}});
    std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
    ASSERT_TRUE(dataset);
    CHXSImageList* list = dataset->getImageList();
    // Turned for display: the files still get the images as acquired.
    list->rotateImages(30.f);
    // The preferences are shared by the whole process. The flag is therefore set explicitly before
    // the save and not taken to be off.
    CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage = false;

    // The closing slash matters: below, file names are appended to this string directly.
    const QString target = dir.filePath("saved") + QLatin1Char('/');
    QDir().mkpath(target);
    ASSERT_EQ(list->saveImageList(target, false), HXS_NO_PROBLEM);
    EXPECT_EQ(entries(target), QStringList({"luminescent.TIF", "photograph.TIF"}));
    for (const auto& file : {std::make_pair(QStringLiteral("photograph.TIF"), 100),
                             std::make_pair(QStringLiteral("luminescent.TIF"), 2000)}) {
        CILImage saved;
        ASSERT_TRUE(saved.LoadFromTIFFFile(QFile::encodeName(target + file.first).constData()));
        // The luminescent image was turned in memory just before the save. A file with the plain
        // 12 x 10 pattern means the save did not write the displayed pixels.
        EXPECT_EQ(pixelsOf(&saved), patternPixels(12, 10, file.second)) << file.first.toStdString();
    }

    // Corrected-only with the setting on writes only the float-corrected images.
    CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage = true;
    const QString corrected = dir.filePath("corrected") + QLatin1Char('/');
    QDir().mkpath(corrected);
    ASSERT_EQ(list->saveImageList(corrected, true), HXS_NO_PROBLEM);
    EXPECT_EQ(entries(corrected), QStringList({"luminescentFloatCorrected.TIF", "photographFloatCorrected.TIF"}));
    // Switched off again so that the next save deals with the plain images only, and later tests
    // do not inherit the setting.
    CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage = false;

    // A file that cannot be replaced ends the save with 7; what stood there stays as it was and
    // no temporary file is left behind.
    const QString blocked = dir.filePath("blocked") + QLatin1Char('/');
    // A directory bearing the image's name cannot be overwritten by a file, which makes this save
    // fail for every user without touching permissions.
    QDir().mkpath(blocked + "photograph.TIF");
    hxtest::writeFile(blocked + "luminescent.TIF", "old content");
    const QStringList before = entries(blocked);
    EXPECT_EQ(list->saveImageList(blocked, false), HXS_WRITE_FAILED);
    EXPECT_EQ(entries(blocked), before);
    EXPECT_TRUE(QFileInfo(blocked + "photograph.TIF").isDir());
}

// Files of the folder that a save writes over: a writable one is rewritten and keeps its mode
// (private, or shared with the group), a read-only one (mode 0444, which counts also for root)
// ends the save with its failure status and stays byte for byte with its mode, and no temporary
// file is left. Each file the image list writes: the acquired images, both float-corrected
// copies and the blemish copy; then the dataset's DICOM file.
TEST(ImageList, SaveOverExistingFiles_ReadOnlyRefusedWritableKeepsItsMode)
{
    // A reference into the shared settings, not a copy: assigning to bFloat changes what the next
    // save writes. The old value is kept for restoring it afterwards.
    bool& bFloat = CHXPreference::getSettings()->getCustomizeInfo()->m_bSaveFloatCorrectedImage;
    const bool bOldFloat = bFloat;
    bFloat = false;
    QTemporaryDir dir;
    const QString record = writeClick(dir.filePath("click"), QStringLiteral("MODE1"), kPhotoAndLumin);
    const QString strFolder = QFileInfo(record).absolutePath() + QLatin1Char('/');
    // The blemish image must lie in the click folder before the load, since the list can write a
    // copy of it only if it belongs to the dataset.
    ASSERT_TRUE(patternImage(4, 4, 7).saveAsTIFF(strFolder + QStringLiteral("Blemish.TIF")));
    std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
    ASSERT_TRUE(dataset);
    CHXSImageList* list = dataset->getImageList();
    bFloat = true;

    // This text is no image, so isImage() further down can succeed only if the save really
    // replaced the content.
    const QByteArray earlier = "the earlier file";
    const char* written[] = {"photograph.TIF", "luminescent.TIF", "luminescentFloatCorrected.TIF",
                             "photographFloatCorrected.TIF", "Blemish.TIF"};
    int nTarget = 0;
    for (const char* name : written) {
        // The modes are octal, but std::to_string prints decimal: a failure trace shows 384 for
        // 0600, 436 for 0664 and 292 for 0444.
        for (const int nMode : {0600, 0664, 0444}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(nMode));
            // A new folder for each pair of file and mode, 15 in all, so that the file under test
            // is the only one already there when the save starts.
            const QString target = dir.filePath(QStringLiteral("saved%1").arg(++nTarget)) + QLatin1Char('/');
            QDir().mkpath(target);
            const QString file = target + QLatin1String(name);
            // Content first, mode second: a file already set to 0444 could not be filled by an
            // ordinary user.
            hxtest::writeFile(file, earlier);
            ASSERT_TRUE(hxtest::setFileMode(file, nMode));
            const ESTATUS eStatus = list->saveImageList(target, false);
            EXPECT_EQ(hxtest::fileMode(file), nMode);
            for (const QString& entry : entries(target)) {
                EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
            }
            if (nMode == 0444) {
                EXPECT_EQ(eStatus, HXS_WRITE_FAILED);
                EXPECT_EQ(hxtest::readFile(file), earlier);
                // After a refused save the other files are not looked at, because how many of them
                // were written before the failure is not part of the rule.
                continue;
            }
            ASSERT_EQ(eStatus, HXS_NO_PROBLEM);
            EXPECT_TRUE(CILImage::isImage(file));
            for (const char* other : written) {
                if (qstrcmp(other, name) != 0) {
                    // The other four files did not exist before, so they get the ordinary mode
                    // 0644. The mode kept for the existing file must not spread to them.
                    EXPECT_EQ(hxtest::fileMode(target + QLatin1String(other)), 0644) << other;
                }
            }
        }
    }
    bFloat = bOldFloat;

    // The dataset's DICOM file, written in the dataset's folder.
    const QString dcm = strFolder + QStringLiteral("MODE1.dcm");
    for (const int nMode : {0600, 0664, 0444}) {
        SCOPED_TRACE(nMode);
        hxtest::writeFile(dcm, earlier);
        ASSERT_TRUE(hxtest::setFileMode(dcm, nMode));
        const ESTATUS eStatus = list->saveDcmList();
        EXPECT_EQ(hxtest::fileMode(dcm), nMode);
        if (nMode == 0444) {
            // The DICOM path reports a refused file as HXS_OPEN_FAILED, whereas the image list's
            // TIFF save gives HXS_WRITE_FAILED. Callers that tell failures apart must handle both.
            EXPECT_EQ(eStatus, HXS_OPEN_FAILED);
            EXPECT_EQ(hxtest::readFile(dcm), earlier);
        } else {
            ASSERT_EQ(eStatus, HXS_NO_PROBLEM);
            // A DICOM file starts with a 128-byte preamble followed by the four letters DICM, so
            // bytes 128 to 131 show that a real DICOM file replaced the earlier text.
            EXPECT_EQ(hxtest::readFile(dcm).mid(128, 4), QByteArray("DICM"));
        }
        for (const QString& entry : entries(strFolder)) {
            EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
        }
        // Makes the file writable again, so that a following round can fill the same path before
        // it sets its own mode.
        ASSERT_TRUE(hxtest::setFileMode(dcm, 0644));
    }
}
