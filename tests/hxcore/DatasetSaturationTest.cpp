// Saturation of the luminescent and transmission images at their thresholds, and the acquisition
// queries of a dataset's record: image-math text, spot positions, overview results, height map.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"

#include "DatasetFixture.h"

#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A 16-bit image of \a value with \a nSaturated pixels at 65535, spread apart.
CILImage* imageWithSaturatedPixels(int nSize, int nSaturated, uint16_t value = 1000, float fBinning = 1.0f)
{
    // Allocated with new because the tests pass the image on to a dataset's image list and do not
    // delete it themselves.
    auto* pImage = new CILImage(hxtest::makeImage(nSize, nSize, 0, 0, fBinning));
    auto* p = static_cast<uint16_t*>(pImage->get_data());
    std::fill(p, p + size_t(nSize) * size_t(nSize), value);
    // The last index, 7 * (nSaturated - 1), has to stay below nSize * nSize. Five pixels in an
    // image 100 wide land at 0, 7, 14, 21 and 28, all in the first row and none next to another.
    for (int i = 0; i < nSaturated; ++i)
        p[size_t(i) * 7] = 65535;
    // The pixels were written directly through the pointer, so the image's statistics have to be
    // brought up to date.
    pImage->RefreshImageStats();
    return pImage;
}

// A 16-bit image of 1000 with a saturated block of \a nW x \a nH pixels. The cosmic-ray removal
// that precedes the count takes the block's four corners (their 3 x 3 median is not saturated).
CILImage* imageWithSaturatedBlock(int nSize, int nW, int nH)
{
    auto* pImage = new CILImage(hxtest::makeImage(nSize, nSize, 0, 0));
    auto* p = static_cast<uint16_t*>(pImage->get_data());
    std::fill(p, p + size_t(nSize) * size_t(nSize), uint16_t(1000));
    // The block starts at column 10, row 10, away from the border, and needs 10 + nW and 10 + nH
    // to be at most nSize. In its 3 x 3 neighbourhood a corner pixel has 4 saturated values of 9,
    // so its median is 1000, while a pixel on the side has 6 of 9 and stays. A size of 0 leaves
    // the image even.
    for (int y = 10; y < 10 + nH; ++y)
        for (int x = 10; x < 10 + nW; ++x)
            p[size_t(y) * size_t(nSize) + size_t(x)] = 65535;
    pImage->RefreshImageStats();
    return pImage;
}

// An empty key list still creates the section, which lets a test have the section present with
// nothing in it. The new section is passed to the click info and not kept here.
void addSection(CHXSDataset& d, const QString& strSection, QList<QPair<QString, QString>> keys)
{
    auto* pSection = new CPLSection(strSection, QString());
    for (const auto& kv : keys)
        pSection->addKeyValue(kv.first, kv.second);
    d.getClickInfo()->addSection(pSection);
}

} // namespace

TEST(DatasetSaturation, LuminescentImage_MoreThanTwoThousandthsOfAPercent)
{
    // The share of 0.002 % is 20 pixels for 1000 x 1000, and the count must exceed it: 24 - 4 = 20
    // is not saturated, 25 - 4 = 21 is. For 100 x 100 the share would be 0.2 pixels, and the limit
    // is 1.
    struct Case {
        const char* name;
        int nSize;
        int nW;
        int nH;
        bool bImageMath;
        bool bExpected;
    } cases[] = {
        {"nothing at the level", 100, 0, 0, false, false},
        {"a single pixel is a cosmic ray", 100, 1, 1, false, false},
        {"3 x 3 block: 5 pixels left, limit 1", 100, 3, 3, false, true},
        {"4 x 6 block: 20 pixels left, limit 20", 1000, 4, 6, false, false},
        {"5 x 5 block: 21 pixels left, limit 20", 1000, 5, 5, false, true},
        {"an image-math result is never saturated", 100, 5, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHXSDataset d;
        QList<QPair<QString, QString>> keys;
        if (c.bImageMath)
            keys.append({QStringLiteral("Image Math Operation"), QStringLiteral("A-B")});
        addSection(d, QStringLiteral("luminescent image"), keys);
        d.getImageList()->addNewImage(HXS_IMAGE_LUMINESCENT, imageWithSaturatedBlock(c.nSize, c.nW, c.nH), QString());
        // This dataset is put together by hand and not loaded, so its type is worked out once the
        // section and the image are both in place.
        d.checkAndUpdateDatasetType();
        EXPECT_EQ(d.checkLuminescentImageSaturation(), c.bExpected);
        // Asked after the check, the query has to give the same answer.
        EXPECT_EQ(d.isLuminescentImageSaturated(), c.bExpected);
    }
}

// A threshold that cannot be made logs the low-memory error and its advice and answers false, also
// when the threshold is that of the saturation data image (here one whose pixels could not be had).
TEST(DatasetSaturation, LuminescentThresholdFails_LowMemoryLogged)
{
    const QString error = QStringLiteral("Low memory encountered - unable to create saturation image for dataset: C1.");
    const QString advice = QStringLiteral("Please close some datasets to continue. Proceeding without freeing up memory "
                                          "may cause application failure.");
    hxtest::PostedLogEntries log;
    CHXSDataset d;
    d.setClickNumber(QStringLiteral("C1"));
    addSection(d, QStringLiteral("luminescent image"), {});
    // This block leaves 21 saturated pixels against a limit of 1, so with a working threshold the
    // answer would be true. The false below can therefore only come from the failure.
    d.getImageList()->addNewImage(HXS_IMAGE_LUMINESCENT, imageWithSaturatedBlock(100, 5, 5), QString());
    // An image that was never given a size or type has no pixels, which is what makes the
    // threshold fail; the list must still accept it.
    ASSERT_NE(d.getImageList()->addNewImage(HXS_IMAGE_SATURATION_DATA, new CILImage(), QString()), nullptr);
    d.checkAndUpdateDatasetType();
    EXPECT_FALSE(d.checkLuminescentImageSaturation());
    EXPECT_FALSE(d.isLuminescentImageSaturated());
    const auto entries = log.entries();
    // Read after both calls, so exactly two entries also means that the query following the check
    // logged nothing more.
    ASSERT_EQ(entries.size(), 2);
    // The number in each pair is the severity posted with the text: 3 for the error, 2 for the
    // advice. The L suffix gives the pair the element type it is compared with.
    EXPECT_EQ(entries.at(0), qMakePair(3L, error));
    EXPECT_EQ(entries.at(1), qMakePair(2L, advice));
}

TEST(DatasetSaturation, TransmissionImage_LevelScaledByBinning)
{
    // The level is multiplied by the square of image binning over raw binning. The image has
    // binning 4, so a raw binning of 4 leaves 61000, which 65535 exceeds; without the key no
    // scaling takes place. A level of 70000 lies above anything 16 bits can hold, so nothing
    // reaches it.
    struct Case {
        const char* rawBinning; // null: no key
        const char* level;      // "CCD Saturation Level"; null: no key
        int nSaturated;         // pixels at 65535 among pixels of 1000
        bool bExpected;
    } cases[] = {
        {nullptr, nullptr, 5, true}, // 61000
        {"1", nullptr, 5, false},    // 61000 x (4 / 1)^2 = 976000, out of reach of 16 bits
        {"4", nullptr, 5, true},
        {nullptr, "70000", 5, false},
        // A level that is no number is the one for a missing level, not 0 (every pixel).
        {nullptr, "n/a", 0, false},
        {nullptr, "n/a", 5, true},
    };
    for (const Case& c : cases) {
        // Null entries are replaced by "none" first, because a std::string must not be built from
        // a null pointer.
        SCOPED_TRACE(std::string(c.rawBinning ? c.rawBinning : "none") + ", level " + (c.level ? c.level : "none"));
        CHXSDataset d;
        QList<QPair<QString, QString>> keys;
        if (c.rawBinning)
            keys.append({QStringLiteral("Raw Binning"), QString::fromLatin1(c.rawBinning)});
        addSection(d, QStringLiteral("fluorescent reference image"), keys);
        // With no level the whole camera section is left out, so the default also has to work when
        // the section is missing.
        if (c.level)
            addSection(d, QStringLiteral("Camera System Info"), {{QStringLiteral("CCD Saturation Level"), QString::fromLatin1(c.level)}});
        d.getImageList()->addNewImage(HXS_IMAGE_FL_REFERENCE, imageWithSaturatedPixels(100, c.nSaturated, 1000, 4.0f),
                                      QString());
        EXPECT_EQ(d.checkTransmissionImageSaturation(), c.bExpected);
        EXPECT_EQ(d.isTransmissionImageSaturated(), c.bExpected);
    }
}

TEST(DatasetSaturation, IsImageSaturated_WorkingTypesMeanTheLuminescentImage)
{
    CHXSDataset d;
    // One pixel at 65535 is enough for a true answer here, whereas checkLuminescentImageSaturation
    // dismisses a single pixel as a cosmic ray. The two are not interchangeable.
    d.getImageList()->addNewImage(HXS_IMAGE_LUMINESCENT, imageWithSaturatedPixels(20, 1), QString());
    bool bSaturated = false;
    EXPECT_EQ(d.isImageSaturated(HXS_IMAGE_WORKING_LUMINESCENT, &bSaturated, true), HXS_NO_PROBLEM);
    EXPECT_TRUE(bSaturated);
    // The dataset holds no X-ray image, and that is reported as an error code instead of "not
    // saturated".
    EXPECT_EQ(d.isImageSaturated(HXS_IMAGE_XRAY, &bSaturated, false), HXS_INVALID_POINTER);
}

TEST(DatasetQueries, RecordTexts_ImageMathSpotsAndOverview)
{
    CHXSDataset d;
    addSection(d, QStringLiteral("luminescent image"),
               {{QStringLiteral("Image Math Operation"), QStringLiteral("A-k*B")},
                {QStringLiteral("Image Math A ClickNumber"), QStringLiteral("C1")},
                {QStringLiteral("Image Math B ClickNumber"), QStringLiteral("C2")},
                {QStringLiteral("Image Math k"), QStringLiteral("0.5")},
                {QStringLiteral("FL x-spot"), QStringLiteral("10.5")},
                {QStringLiteral("Binning Factor"), QStringLiteral("4")}});
    // The click numbers and the factor from the record take the places of A, B and k in the
    // operation text.
    EXPECT_EQ(d.getImageMathOperation(), QStringLiteral("C1-0.5*C2"));
    // The stored spot is multiplied by the binning factor: 10.5 x 4 = 42. The y-spot has no key
    // and gives an empty text, not "0".
    EXPECT_EQ(d.getFLXspot(), QStringLiteral("42"));
    EXPECT_EQ(d.getFLYspot(), QString());
    // The click number alone decides, and its case matters.
    struct Case {
        const char* click;
        bool bOverview;
    } cases[] = {{"TIOverview_01", true}, {"tioverview_01", false}};
    for (const Case& c : cases) {
        CHXSDataset other;
        other.setClickNumber(QString::fromLatin1(c.click));
        EXPECT_EQ(other.isTransIllumOverviewResultDataset(), c.bOverview) << c.click;
    }
}

TEST(DatasetQueries, HeightMap_TurnedAndCentredOnPhotograph)
{
    CHXSDataset d;
    // The height map is fitted to the photograph, so one has to be in the list first; the last
    // check of this test shows the error without it.
    d.getImageList()->addNewImage(HXS_IMAGE_PHOTOGRAPHIC, new CILImage(hxtest::makeImage(100, 100, 0, 0)), QString());
    CILImage height;
    // Wider than high, so that a missing turn would show: 80 x 60 becomes 60 wide and 80 high.
    // Centred in 100 x 100, it starts at column (100 - 60) / 2 = 20 and row (100 - 80) / 2 = 10.
    height.InitWithType(HXS_DT_FLOAT, 80, 60);
    for (long y = 0; y < 60; ++y)
        for (long x = 0; x < 80; ++x)
            height.setValue(y, x, 5.0f + x);
    // The fill value is derived from the minimum, so the statistics have to match the values just
    // set, which run from 5 to 84.
    height.RefreshImageStats();
    ASSERT_EQ(d.addHeightMapImage(&height), HXS_NO_PROBLEM);
    CILImage* pMap = d.getCoreImage(HXS_IMAGE_HEIGHT_MAP);
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->getWidth(), 100);
    EXPECT_EQ(pMap->getHeight(), 100);
    float v = 0;
    // Outside the embedded 60 x 80 block at (20, 10): the minimum minus 1.
    for (auto rc : {std::make_pair(0L, 0L), std::make_pair(9L, 50L), std::make_pair(50L, 19L), std::make_pair(50L, 80L),
                    std::make_pair(90L, 50L)}) {
        // Row comes first, then column. Apart from the corner (0, 0), the points lie directly
        // outside the block's four sides: row 9, column 19, column 80 and row 90.
        pMap->getValue(rc.first, rc.second, v);
        EXPECT_FLOAT_EQ(v, 4.0f) << rc.first << "," << rc.second;
    }
    // The first two points are opposite corners of the block, so its full extent is covered. Only
    // the lower bound of 5 is tested, which leaves the direction of the turn open.
    for (auto rc : {std::make_pair(10L, 20L), std::make_pair(89L, 79L), std::make_pair(50L, 50L)}) {
        pMap->getValue(rc.first, rc.second, v);
        EXPECT_GE(v, 5.0f) << rc.first << "," << rc.second;
    }
    EXPECT_EQ(CHXSDataset().addHeightMapImage(&height), HXS_INVALID_POINTER);
}

TEST(DatasetQueries, PhotoMasks_SubjectFoundInPhotograph)
{
    // A bright disc (the subject) on a dark ground.
    auto* pPhoto = new CILImage(hxtest::makeImage(64, 64, 0, 0));
    auto* p = static_cast<uint16_t*>(pPhoto->get_data());
    // The disc has radius 15 around (32, 32) with value 3000; the ground varies from 100 to 104,
    // so it is not perfectly even.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            p[y * 64 + x] = static_cast<uint16_t>((x - 32) * (x - 32) + (y - 32) * (y - 32) < 15 * 15 ? 3000 : 100 + (x + y) % 5);
    pPhoto->RefreshImageStats();
    CHXSDataset d;
    d.setClickNumber(QStringLiteral("PM1"));
    d.getImageList()->addNewImage(HXS_IMAGE_PHOTOGRAPHIC, pPhoto, QString());
    CHXSDataset::addDataset(&d);

    // Lambdas without a capture convert to plain function pointers, so each row can carry its own
    // way of getting a mask. Both must find the same subject.
    struct Mask {
        const char* name;
        CILImage* (*make)(CHXSDataset&);
    } masks[] = {
        {"photo mask of the dataset", [](CHXSDataset& ds) { return ds.getPhotoMask(); }},
        {"spectral-unmixing mask taken without a window",
         [](CHXSDataset& ds) { return ds.checkSpUnmixPhotoMask(false) ? ds.getSpUnmixPhotoMask() : nullptr; }},
    };
    for (const Mask& m : masks) {
        SCOPED_TRACE(m.name);
        CILImage* pMask = m.make(d);
        ASSERT_NE(pMask, nullptr);
        EXPECT_EQ(pMask->getWidth(), 64);
        EXPECT_EQ(pMask->getDataType(), HXS_DT_UINT8);
        // Each variable starts with the opposite of the value expected, so a read that writes
        // nothing fails the test.
        unsigned char centre = 0, corner = 1;
        pMask->getValue(32, 32, centre);
        pMask->getValue(2, 2, corner);
        EXPECT_EQ(centre, 1);
        EXPECT_EQ(corner, 0);
    }
    // The photograph keeps its pixel type.
    EXPECT_EQ(d.getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)->getDataType(), HXS_DT_UINT16);
    // The dataset is a local, so it has to leave the shared registry before it goes out of scope.
    CHXSDataset::removeDataset(&d);
}
