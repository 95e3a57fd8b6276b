// The load-time checks of an image list and its overlay, saturation-map and added-image records,
// on generated click folders.

#include "ImageListTestSupport.h"

#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/dataset/HXSOverlayImage.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace imagelisttest;

namespace {

// The record's image is cast only after isOverlay() confirms its kind, so the static_cast never
// sees a plain CILImage. A missing image and one that is no overlay both come back as null, and
// callers assert on that before using the result. Passing HXS_IMAGE_SATURATION_MAP fetches the
// saturation map, which is an overlay too.
CHXSOverlayImage* overlayOf(CHXSDataset* dataset, tag_eimagetype type = HXS_IMAGE_OVERLAY)
{
    CILImage* image = imageOf(dataset, type);
    return image && image->isOverlay() ? static_cast<CHXSOverlayImage*>(image) : nullptr;
}

// The status of getValue is dropped. The string starts out null, so a key that leaves it untouched
// fails a comparison with any non-empty text. Call it only on a dataset already asserted to be
// loaded, since neither pointer is checked here.
QString analysedValue(CHXSDataset* dataset, const QString& section, const QString& key)
{
    QString value;
    dataset->getAnalyzedClickInfo()->getValue(section, key, &value);
    return value;
}

} // namespace

// Each case feeds one graph-controls text through a full load and then follows the gamma and the
// unit to the places that use them. A missing gamma falls back to 1.5. A unit that is unknown, or
// that lacks its reference image, falls back to counts instead of failing the load.
TEST(ImageListChecks, DoLoadTimeCheckings_GammaWorkingCopyAndUnit)
{
    struct Case {
        const char* name;
        QByteArray graph;
        float gamma;
        tag_edisplayunit unit;
    } cases[] = {
        {"no gamma recorded", "", 1.5f, HXS_UNIT_COUNTS},
        {"gamma and photons", "*** Graph Controls:\t\nGamma:\t2.5\nIntensity Calibration:\tphotons\n\n", 2.5f,
         HXS_UNIT_RADIANCE},
        {"radiant efficiency without a reference image",
         "*** Graph Controls:\t\nIntensity Calibration:\tRadiant Efficiency\n\n", 1.5f, HXS_UNIT_COUNTS},
        {"unknown unit text", "*** Graph Controls:\t\nIntensity Calibration:\tlumens\n\n", 1.5f, HXS_UNIT_COUNTS},
    };
    // Every case gets its own click number (CHECK0, CHECK1 and so on). Acquired images are cached
    // under the click number, so a repeated number could let one case see images of another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the dataset and therefore destroyed after it: the click folder still
        // exists for as long as the dataset is alive.
        QTemporaryDir dir;
        std::unique_ptr<CHXSDataset> dataset =
            loadDataset(writeClick(dir.filePath("click"), QStringLiteral("CHECK%1").arg(n++),
                                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100},
                                    {HXS_IMAGE_STRUCTURE, "structure.TIF", 8, 6, 300},
                                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 4, 3, 2000}},
                                   c.graph));
        ASSERT_TRUE(dataset);
        EXPECT_FLOAT_EQ(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)->getGamma(), c.gamma);
        EXPECT_FLOAT_EQ(imageOf(dataset.get(), HXS_IMAGE_STRUCTURE)->getGamma(), c.gamma);
        // One recorded value has three destinations: both gray images and the tool's fContrast.
        // With "Gamma: 2.5" all three must read 2.5, or the control would disagree with the
        // picture.
        EXPECT_FLOAT_EQ(dataset->getToolInfo()->getImageAdjust()->fContrast, c.gamma);
        EXPECT_EQ(dataset->getUnit(), c.unit);
        // The working copy of the luminescent image exists and is the overlay's foreground over
        // the photograph.
        CHXSImageDetails* working = dataset->getImageList()->getImage(HXS_IMAGE_WORKING_LUMINESCENT);
        // The working image is dereferenced from here on. ASSERT_NE leaves the whole test function
        // on null, so the remaining cases are not run either.
        ASSERT_NE(working, nullptr);
        // Two distinct objects are required: the working copy can be altered while the acquired
        // luminescent image keeps the pixels that were read.
        EXPECT_NE(working->getImage(), imageOf(dataset.get(), HXS_IMAGE_LUMINESCENT));
        CHXSOverlayImage* overlay = overlayOf(dataset.get());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getForegroundImage(), working->getImage());
        EXPECT_EQ(overlay->getBackgroundImage(), imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC));
        EXPECT_EQ(overlay->getBackgroundImageType(), HXS_IMAGE_PHOTOGRAPHIC);
        // The background is opaque and needs no alpha channel, while the foreground has to carry
        // one so that the photograph can show through it.
        EXPECT_EQ(imageOf(dataset.get(), HXS_IMAGE_PHOTOGRAPHIC)->getGLFormat(), HX_GL_RGB);
        EXPECT_EQ(working->getImage()->getGLFormat(), HX_GL_RGBA);
        EXPECT_FALSE(dataset->getImageList()->isSaturationInfoNotSaved());
    }
}

// The dataset counts as fluorescent because of the luminescent image's "Image Subtype" entry. With
// that, the saved "Background: 1" must switch on the general background flag and also set the
// fluorescent background state.
TEST(ImageListChecks, DoLoadTimeCheckings_FluorescentBackgroundChoice)
{
    QTemporaryDir dir;
    std::unique_ptr<CHXSDataset> dataset = loadDataset(
        writeClick(dir.filePath("click"), QStringLiteral("FLBKG1"),
                   {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100},
                    {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 6, 2000, {{"Image Subtype", "fluorescent"}}},
                    {HXS_IMAGE_DARKCHARGE, "darkcharge.TIF", 8, 6, 500}},
                   "*** Graph Controls:\t\nBackground:\t1\n\n"));
    ASSERT_TRUE(dataset);
    ASSERT_TRUE(dataset->isFluorescentDataset());
    const SCorrections* corrections = dataset->getToolInfo()->getCorrection();
    EXPECT_TRUE(corrections->bBackground);
    // Only the top four bits and the lowest bit are compared; all others may have any value. For
    // example 0xF0000003 passes, while 0xF0000000 fails because the lowest bit is clear. The cast
    // to unsigned keeps the mask and the comparison free of sign trouble.
    EXPECT_EQ(unsigned(corrections->nFLBkgState) & 0xF0000001u, 0xF0000001u);
}

// The correction choices come from the graph controls that hold the last save: the analysed
// record's when it has them (a save writes them there every time), else the acquisition record's.
TEST(ImageListChecks, DoLoadTimeCheckings_CorrectionChoicesFromTheSavedGraphControls)
{
    // The last case saves Flat Field 1 beside Background 0 and Cosmic 0, yet expects flatField to
    // be false. A saved flat-field choice is thus not simply copied; do not "correct" that
    // expectation to match the text.
    struct Case {
        const char* name;
        QByteArray acquisition;
        QByteArray analysed; ///< empty: no analysed record
        bool background, cosmic, flatField;
    } cases[] = {
        {"acquisition record only", "*** Graph Controls:\t\nBackground:\t1\nCosmic:\t1\nFlat Field:\t1\n\n", "",
         true, true, true},
        {"choices saved on after the acquisition", "*** Graph Controls:\t\nBackground:\t0\nCosmic:\t0\nFlat Field:\t0\n\n",
         "*** Graph Controls:\t\nBackground:\t1\nCosmic:\t1\nFlat Field:\t1\n\n", true, true, true},
        {"choices saved off after the acquisition", "*** Graph Controls:\t\nBackground:\t1\nCosmic:\t1\nFlat Field:\t1\n\n",
         "*** Graph Controls:\t\nBackground:\t0\nCosmic:\t0\nFlat Field:\t1\n\n", false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The record's path is kept because the analysed record has to go into the same folder,
        // whose location is taken from this path.
        const QString record = writeClick(dir.filePath("click"), QStringLiteral("CORR%1").arg(n++),
                                          {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100},
                                           {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 6, 2000}},
                                          c.acquisition);
        // This has to happen before loadDataset, since the choices are settled during the load. A
        // file written afterwards would leave the acquisition record's values in force.
        if (!c.analysed.isEmpty())
            hxtest::writeFile(QFileInfo(record).dir().filePath("AnalyzedClickInfo.txt"), c.analysed);
        std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
        ASSERT_TRUE(dataset);
        const SCorrections* corrections = dataset->getToolInfo()->getCorrection();
        EXPECT_EQ(corrections->bBackground, c.background);
        EXPECT_EQ(corrections->bCosmic, c.cosmic);
        EXPECT_EQ(corrections->bFlatField, c.flatField);
    }
}

// The luminescent image is written with 65535, the largest value a 16-bit pixel can hold, and the
// load must report it as saturated. Both cases end with the same analysed value; they differ in
// whether the load had to add it.
TEST(ImageListChecks, DoLoadTimeCheckings_SaturatedImageIsRecordedOnce)
{
    struct Case {
        const char* name;
        bool alreadyRecorded;
    } cases[] = {{"state not recorded yet", false}, {"state recorded before", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString click = QStringLiteral("SAT%1").arg(n++);
        const QString record =
            writeClick(dir.filePath("click"), click,
                       {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 6, 5, 100},
                        {HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 6, 5, 60000, {}, true, 65535}});
        // Seeds the state as an earlier save would have left it, under the section and key that
        // analysedValue reads back below.
        if (c.alreadyRecorded)
            hxtest::writeFile(QFileInfo(record).dir().filePath("AnalyzedClickInfo.txt"),
                              "*** luminescent image:\tluminescent.TIF\nSaturated:\t1\n\n");
        std::unique_ptr<CHXSDataset> dataset = loadDataset(record);
        ASSERT_TRUE(dataset);
        ASSERT_TRUE(dataset->isLuminescentImageSaturated());
        EXPECT_EQ(analysedValue(dataset.get(), "luminescent image", "Saturated"), "1");
        // The flag means that the load added something not yet on disk. With no earlier entry it
        // must be true; with "Saturated: 1" already in the file it must stay false, so that
        // nothing asks for a needless save.
        EXPECT_EQ(dataset->getImageList()->isSaturationInfoNotSaved(), !c.alreadyRecorded);
        CHXSOverlayImage* map = overlayOf(dataset.get(), HXS_IMAGE_SATURATION_MAP);
        // The map is built like the normal overlay, with the saturation data as foreground and the
        // photograph behind it, which is why overlayOf can fetch it.
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getForegroundImage(), imageOf(dataset.get(), HXS_IMAGE_SATURATION_DATA));
        EXPECT_EQ(map->getBackgroundImageType(), HXS_IMAGE_PHOTOGRAPHIC);
    }
}

TEST(ImageListChecks, CreateOverlay_BackgroundAndForegroundByKinds)
{
    // When overlay is false the loop leaves the case before it reads foreground and background, so
    // the two kinds given for "photograph alone" have no effect.
    struct Case {
        const char* name;
        std::vector<ImageSpec> images;
        bool overlay;
        tag_eimagetype foreground;
        tag_eimagetype background;
    } cases[] = {
        {"X-ray over a photograph",
         {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100},
          {HXS_IMAGE_XRAY, "xray.TIF", 8, 6, 900, {{"Reuse Image from ClickNumber", "none"}}}},
         true, HXS_IMAGE_XRAY, HXS_IMAGE_PHOTOGRAPHIC},
        {"luminescent image over an X-ray image",
         {{HXS_IMAGE_LUMINESCENT, "luminescent.TIF", 8, 6, 2000},
          {HXS_IMAGE_XRAY, "xray.TIF", 8, 6, 900, {{"Reuse Image from ClickNumber", "none"}}}},
         true, HXS_IMAGE_LUMINESCENT, HXS_IMAGE_XRAY},
        {"photograph alone", {{HXS_IMAGE_PHOTOGRAPHIC, "photograph.TIF", 8, 6, 100}}, false, HXS_IMAGE_LUMINESCENT,
         HXS_IMAGE_PHOTOGRAPHIC},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::unique_ptr<CHXSDataset> dataset =
            loadDataset(writeClick(dir.filePath("click"), QStringLiteral("OVL%1").arg(n++), c.images));
        ASSERT_TRUE(dataset);
        CHXSImageList* list = dataset->getImageList();
        CHXSOverlayImage* overlay = overlayOf(dataset.get());
        if (!c.overlay) {
            EXPECT_EQ(overlay, nullptr);
            // Refreshing without creating makes nothing.
            EXPECT_EQ(list->createOverlay(false), HXS_INVALID_POINTER);
            // The refused refresh must not leave an empty record behind either, so the list is
            // asked directly and not through overlayOf, which would also give null for a record
            // without an overlay image.
            EXPECT_EQ(list->getImage(HXS_IMAGE_OVERLAY), nullptr);
            EXPECT_EQ(list->createSatMap(false), HXS_INVALID_POINTER);
            continue;
        }
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getForegroundImageType(), c.foreground);
        EXPECT_EQ(overlay->getBackgroundImageType(), c.background);
        // Pointer equality: the overlay refers to the list's own background image and holds no
        // copy, so changes to that image show in the overlay.
        EXPECT_EQ(overlay->getBackgroundImage(), imageOf(dataset.get(), c.background));
        // A refresh needs the luminescent working image as foreground.
        EXPECT_EQ(list->createOverlay(false),
                  c.foreground == HXS_IMAGE_XRAY ? HXS_INVALID_POINTER : HXS_NO_PROBLEM);
    }
}

// These datasets are never loaded from a folder. They start empty, get a click number by hand and
// then take images from single files, so addImage itself has to provide the overlay record that a
// load would otherwise make.
TEST(ImageListChecks, AddImage_ToAnEmptyOrLoadedList)
{
    QTemporaryDir dir;
    CILImage xray = patternImage(8, 6, 900);
    CILImage photo = patternImage(8, 6, 100);
    ASSERT_TRUE(xray.saveAsTIFF(QFile::encodeName(dir.filePath("xray.tif")).constData()));
    ASSERT_TRUE(photo.saveAsTIFF(QFile::encodeName(dir.filePath("photo.tif")).constData()));

    // An X-ray image alone is both background and foreground of the overlay, and ends as RGBA.
    {
        // The block ends the dataset's life before the next one starts and before the temporary
        // folder is removed.
        CHXSDataset dataset;
        dataset.setClickNumber(QStringLiteral("ADDX1"));
        SNewImageInfo info;
        info.eImageType = HXS_IMAGE_XRAY;
        info.nBinning = 2;
        info.strFilePath = dir.filePath("xray.tif");
        ASSERT_EQ(dataset.getImageList()->addImage(info), HXS_NO_PROBLEM);
        CHXSImageDetails* details = dataset.getImageList()->getImage(HXS_IMAGE_XRAY);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->getBinning(), 2);
        EXPECT_EQ(pixelsOf(details->getImage()), patternPixels(8, 6, 900));
        CHXSOverlayImage* overlay = overlayOf(&dataset);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getForegroundImage(), details->getImage());
        EXPECT_EQ(overlay->getBackgroundImage(), details->getImage());
        EXPECT_EQ(details->getImage()->getGLFormat(), HX_GL_RGBA);
        // The same kind again is refused and changes nothing.
        EXPECT_EQ(dataset.getImageList()->addImage(info), HXS_ALREADY_PRESENT);
        // The two records are the X-ray image and its overlay. A count of 3 would mean that the
        // refused second call had still appended something.
        EXPECT_EQ(dataset.getImageList()->getImageCount(), 2);
    }
    // A photograph alone gets an empty overlay record; adding still succeeds.
    {
        CHXSDataset dataset;
        dataset.setClickNumber(QStringLiteral("ADDP1"));
        SNewImageInfo info;
        info.eImageType = HXS_IMAGE_PHOTOGRAPHIC;
        info.strFilePath = dir.filePath("photo.tif");
        ASSERT_EQ(dataset.getImageList()->addImage(info), HXS_NO_PROBLEM);
        CHXSOverlayImage* overlay = overlayOf(&dataset);
        ASSERT_NE(overlay, nullptr);
        // This differs from loading a click with a photograph alone, where no overlay record
        // exists at all. Code that gets an overlay after addImage must therefore be ready for a
        // null foreground.
        EXPECT_EQ(overlay->getForegroundImage(), nullptr);
        EXPECT_FLOAT_EQ(imageOf(&dataset, HXS_IMAGE_PHOTOGRAPHIC)->getGamma(), 1.5f);
        // A file that is not there is reported by the cache.
        info.eImageType = HXS_IMAGE_LUMINESCENT;
        // The photograph's info is reused, with its kind changed first. Left as a photograph, the
        // request could be refused as already present before the missing file matters.
        info.strFilePath = dir.filePath("absent.tif");
        EXPECT_EQ(dataset.getImageList()->addImage(info), HXS_FILE_NOT_FOUND);
        // A failed add leaves no record without an image in the list.
        EXPECT_EQ(dataset.getImageList()->getImage(HXS_IMAGE_LUMINESCENT), nullptr);
    }
}
