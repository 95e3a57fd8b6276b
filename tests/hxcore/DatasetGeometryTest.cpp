// Image, object and centimetre coordinates of a dataset, the analysis image of a shown image, the
// field of view, the crop rectangle, and the defined results without a field of view.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"

#include "DatasetFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dataset holding images of the given types and sizes, with "Field of View" in their sections.
struct ImageDef {
    tag_eimagetype eType;
    int nWidth;
    int nHeight;
    float fBinning;
    const char* pszFOV; // null: no key
};

// Builds the dataset in memory, without a folder or a load. No image is made active here, so a
// test whose result depends on the shown image calls setActiveImage itself.
std::unique_ptr<CHXSDataset> makeDataset(std::initializer_list<ImageDef> images)
{
    auto pDataset = std::make_unique<CHXSDataset>();
    for (const ImageDef& def : images) {
        auto* pImage = new CILImage(hxtest::makeImage(def.nWidth, def.nHeight, 10, 0, def.fBinning));
        pDataset->getImageList()->addNewImage(def.eType, pImage, QString());
        // Types numbered above HXS_IMAGE_XRAY get an image but no section, so their pszFOV has no
        // effect.
        if (def.eType <= HXS_IMAGE_XRAY) {
            auto* pSection = new CPLSection(hxtest::imageSectionName(def.eType), QStringLiteral("image.TIF"));
            // For a photograph, a missing key and a stored 0 are different cases: the first gives
            // 15 cm, the second stays 0.
            if (def.pszFOV)
                pSection->addKeyValue(QStringLiteral("Field of View"), QString::fromLatin1(def.pszFOV));
            pDataset->getClickInfo()->addSection(pSection);
        }
    }
    return pDataset;
}

} // namespace

// Object space is 362 units across the image width, with y counted upwards while image rows count
// downwards. In a 512 pixel square, image point (256, 128) has x = 256 * 362 / 512 = 181 and y =
// 362 - 128 * 362 / 512 = 271.5.
TEST(DatasetGeometry, ImageAndObjectCoordinates_WorkedNumbers_RoundTrip)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 512, 512, 4.0f, "12.5"}});
    pDataset->setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    double ox = 0, oy = 0;
    pDataset->convertImageToObjectCoords(256, 128, ox, oy);
    EXPECT_DOUBLE_EQ(ox, 181.0);
    EXPECT_DOUBLE_EQ(oy, 271.5);
    double x = 0, y = 0;
    pDataset->convertObjectToImageCoords(181.0, 271.5, x, y, false);
    EXPECT_DOUBLE_EQ(x, 256.0);
    EXPECT_DOUBLE_EQ(y, 128.0);
    // The last flag asks for unbinned pixels, so both results grow by the binning of 4: 256
    // becomes 1024 and 128 becomes 512.
    pDataset->convertObjectToImageCoords(181.0, 271.5, x, y, true);
    EXPECT_DOUBLE_EQ(x, 1024.0);
    EXPECT_DOUBLE_EQ(y, 512.0);
    double w = 0, h = 0;
    pDataset->convertImageToObjectValues(512, 256, w, h);
    EXPECT_DOUBLE_EQ(w, 362.0);
    EXPECT_DOUBLE_EQ(h, 181.0);
}

TEST(DatasetGeometry, NonSquareImage_HeightInWidthUnits)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 640, 480, 1.0f, "10"}});
    pDataset->setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    double ox = -1, oy = -1;
    pDataset->convertImageToObjectCoords(0, 480, ox, oy);
    EXPECT_DOUBLE_EQ(ox, 0.0);
    EXPECT_DOUBLE_EQ(oy, 90.5);
}

TEST(DatasetGeometry, Centimetres_FieldOfViewAndCmPerPixel)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 512, 512, 4.0f, "12.5"}});
    pDataset->setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    double cx = 0, cy = 0;
    // The field of view is the image width in centimetres, so 181 of 362 units are half of 12.5
    // cm.
    pDataset->convertObjectToCmCoords(181.0, 181.0, cx, cy);
    EXPECT_DOUBLE_EQ(cx, 6.25);
    EXPECT_DOUBLE_EQ(cy, 6.25);
    double ox = 0, oy = 0;
    pDataset->convertCmToObjectCoords(6.25, 6.25, ox, oy);
    EXPECT_DOUBLE_EQ(ox, 181.0);
    EXPECT_DOUBLE_EQ(oy, 181.0);
    // This is the size of an unbinned pixel: 12.5 cm over 512 * 4 = 2048 pixels.
    EXPECT_DOUBLE_EQ(pDataset->getCmPerPixel(), 0.006103515625);
}

// An X-ray value of 0 takes the photograph's value, but not the other way round: an active
// photograph of 0 keeps it although the X-ray image has 7.
TEST(DatasetGeometry, FieldOfView_MissingZeroAndFallbacks)
{
    struct Case {
        const char* name;
        tag_eimagetype eActive;
        const char* pszXray;
        const char* pszPhoto;
        double dExpected;
    } cases[] = {
        {"no key gives 15 cm", HXS_IMAGE_PHOTOGRAPHIC, "5", nullptr, 15.0},
        {"X-ray 0 falls back to the photograph", HXS_IMAGE_XRAY, "0", "13.2", 13.2},
        {"X-ray 0 without other values stays 0", HXS_IMAGE_XRAY, "0", "", 0.0},
        {"a photograph of 0 stays 0", HXS_IMAGE_PHOTOGRAPHIC, "7", "0", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pDataset = makeDataset({{HXS_IMAGE_XRAY, 64, 64, 1.0f, c.pszXray}, {HXS_IMAGE_PHOTOGRAPHIC, 64, 64, 1.0f, c.pszPhoto}});
        pDataset->setActiveImage(c.eActive);
        pDataset->calculateFOV();
        EXPECT_DOUBLE_EQ(pDataset->getImageFOV(), c.dExpected);
    }
}

TEST(DatasetGeometry, ZeroFieldOfView_DefinedResults)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 64, 64, 1.0f, "0"}});
    pDataset->setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    double ox = -1, oy = -1, ow = -1, oh = -1;
    pDataset->convertCmToObjectCoords(3.0, 4.0, ox, oy);
    pDataset->convertCmToObjectValues(3.0, 4.0, ow, oh);
    // A plain division by the field of view of 0 would give infinity here and spread into whatever
    // is drawn from it.
    EXPECT_TRUE(std::isfinite(ox) && std::isfinite(oy) && std::isfinite(ow) && std::isfinite(oh));
    EXPECT_DOUBLE_EQ(ox, 0.0);
    // A position in y is measured down from the top edge, so a distance that collapses to 0 lands
    // on 362. The values below are lengths without an origin and stay 0.
    EXPECT_DOUBLE_EQ(oy, 362.0);
    EXPECT_DOUBLE_EQ(ow, 0.0);
    EXPECT_DOUBLE_EQ(oh, 0.0);
}

TEST(DatasetGeometry, CropRectangle_NoneFractionsAndMissingImage)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 1024, 1024, 1.0f, "10"}, {HXS_IMAGE_XRAY, 512, 512, 1.0f, "10"}});
    float x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    // Without a crop the status says so, yet the outputs are filled with the bounds of the whole
    // image.
    EXPECT_EQ(pDataset->getCropRectangle(HXS_IMAGE_PHOTOGRAPHIC, &x0, &y0, &x1, &y1), HXS_NO_CROP_RECT);
    EXPECT_FLOAT_EQ(x0, 0.0f);
    EXPECT_FLOAT_EQ(x1, 1024.0f);
    EXPECT_FLOAT_EQ(y1, 1024.0f);
    // The crop is given in fractions, so one setting fits images of any size: 0.25 and 0.75 of the
    // 512 pixel X-ray image are 128 and 384.
    pDataset->setCropRect(0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_EQ(pDataset->getCropRectangle(HXS_IMAGE_XRAY, &x0, &y0, &x1, &y1), HXS_NO_PROBLEM);
    EXPECT_FLOAT_EQ(x0, 128.0f);
    EXPECT_FLOAT_EQ(y0, 128.0f);
    EXPECT_FLOAT_EQ(x1, 384.0f);
    EXPECT_FLOAT_EQ(y1, 384.0f);
    x0 = -7;
    EXPECT_EQ(pDataset->getCropRectangle(HXS_IMAGE_STRUCTURE, &x0, &y0, &x1, &y1), HXS_INVALID_POINTER);
    EXPECT_FLOAT_EQ(x0, -7.0f);
}

// The result is a mapping of types, not a search for a loaded image: the dataset holds just a
// photograph, yet working and X-ray types come back. The overlay is the case that gives -1.
TEST(DatasetGeometry, ImageTypeForAnalysis_Table)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 32, 32, 1.0f, "10"}});
    struct Case {
        tag_eimagetype eType;
        bool bBackground;
        bool bSaturation;
        int nExpected;
    } cases[] = {
        {HXS_IMAGE_SATURATION_MAP, false, true, HXS_IMAGE_SATURATION_DATA},
        {HXS_IMAGE_SATURATION_MAP, false, false, HXS_IMAGE_WORKING_LUMINESCENT},
        {HXS_IMAGE_PHOTO_MASK, false, false, HXS_IMAGE_PHOTOGRAPHIC},
        {HXS_IMAGE_HEIGHT_MAP, true, true, HXS_IMAGE_PHOTOGRAPHIC},
        {HXS_IMAGE_LUMINESCENT, false, false, HXS_IMAGE_WORKING_LUMINESCENT},
        {HXS_IMAGE_XRAY, false, false, HXS_IMAGE_XRAY},
        {HXS_IMAGE_OVERLAY, false, false, -1}, // no overlay record
    };
    for (const Case& c : cases)
        EXPECT_EQ(pDataset->getImageTypeForAnalysis(c.eType, c.bBackground, c.bSaturation), c.nExpected) << c.eType;
    EXPECT_FLOAT_EQ(pDataset->getBinningForImage(HXS_IMAGE_STRUCTURE), 1.0f);
}

TEST(DatasetGeometry, ExplicitWorkingType_ConvertsWithWorkingImageWhilePhotographShown)
{
    auto pDataset = makeDataset({{HXS_IMAGE_PHOTOGRAPHIC, 100, 100, 1.0f, "10"},
                                 {HXS_IMAGE_WORKING_LUMINESCENT, 50, 50, 2.0f, nullptr}});
    pDataset->setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
    double x = 0, y = 0;
    // The named type supplies the size: x is 362 * 50 / 362 = 50, where the shown photograph would
    // give 100. Object y = 0 is the bottom edge, hence row 50.
    pDataset->convertObjectToImageCoords(362.0, 0.0, x, y, false, HXS_IMAGE_WORKING_LUMINESCENT);
    EXPECT_DOUBLE_EQ(x, 50.0);
    EXPECT_DOUBLE_EQ(y, 50.0);
    // A type the dataset does not hold leaves the outputs untouched.
    x = -3;
    pDataset->convertObjectToImageCoords(362.0, 0.0, x, y, false, HXS_IMAGE_STRUCTURE);
    EXPECT_DOUBLE_EQ(x, -3.0);
}
