// Adaptive fluorescent background: a minimum-curvature surface fitted outside the photo mask.

#include "hxcore/corrections/HXSImgCorrections.h"

#include "CorrectionDatasetFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

using namespace corrtest;

namespace {

constexpr long W = 128; // grid step 10 (128 / 120 = 1)
constexpr long H = 96;

double plane(long x, long y)
{
    return 400.0 + 2.0 * x + 3.0 * y;
}

/// The plane, plus a bright subject in a disc of radius 20 around (64, 48), plus a small
/// deterministic ripple when \a noise is set.
CILImage fluorescence(bool noise)
{
    CILImage image;
    EXPECT_TRUE(image.InitWithType(HXS_DT_FLOAT, W, H));
    for (long y = 0; y < H; ++y) {
        for (long x = 0; x < W; ++x) {
            double v = plane(x, y) + (noise ? 0.5 * std::sin(1.7 * x + 2.3 * y) : 0.0);
            if ((x - 64) * (x - 64) + (y - 48) * (y - 48) < 400)
                v += 5000.0;
            image.setValue(y, x, v);
        }
    }
    image.RefreshImageStats();
    return image;
}

/// An 8-bit photo mask (at twice the image's size, like a photograph) of a disc of radius \a r.
CILImage photoMask(double r)
{
    CILImage mask;
    EXPECT_TRUE(mask.InitWithType(HXS_DT_UINT8, 2 * W, 2 * H));
    for (long y = 0; y < 2 * H; ++y)
        for (long x = 0; x < 2 * W; ++x)
            mask.setValue(y, x, (x - 128.0) * (x - 128.0) + (y - 96.0) * (y - 96.0) < 4 * r * r ? 1.0 : 0.0);
    return mask;
}

std::unique_ptr<CHXSDataset> adaptiveDataset(AcquisitionFolder& folder)
{
    CILImage lumin = fluorescence(false);
    lumin.ChangeType(HXS_DT_UINT16);
    folder.image(HXS_IMAGE_LUMINESCENT, lumin, {"Binning Factor=1", "Image Subtype=fluorescent"});
    return folder.load();
}

} // namespace

TEST(AdaptiveBackground, PlaneOutsideMask_SurfaceIsThePlane)
{
    struct Case {
        const char* name;
        bool noise;
        double tolerance;
    };
    // Through samples of an exact plane the minimum-curvature surface is that plane; with a ripple of
    // +-0.5 it stays within the ripple.
    const Case cases[] = {{"exact plane", false, 1e-6}, {"plane with a ripple", true, 0.6}};
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = adaptiveDataset(folder);
        const CILImage mask = photoMask(24);
        dataset->setSpUnmixPhotoMask(&mask);
        CILImage image = fluorescence(c.noise);
        ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), 0) << c.name;
        const CILImage* surface = dataset->getAdaptiveFLBkgImage();
        ASSERT_NE(surface, nullptr) << c.name;
        EXPECT_TRUE(dataset->isModified()) << c.name;
        for (long y : {0L, 17L, 48L, 95L}) {
            for (long x : {0L, 33L, 64L, 127L}) {
                EXPECT_NEAR(at(*surface, x, y), plane(x, y), c.tolerance) << c.name << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(image.getDataType(), HXS_DT_FLOAT);
        EXPECT_NEAR(at(image, 64, 48), 5000.0, c.tolerance + 0.6) << c.name; // the subject stays
        EXPECT_NEAR(at(image, 5, 90), 0.0, c.tolerance + 0.6) << c.name;     // the background goes
    }
}

TEST(AdaptiveBackground, SecondRun_StoredBackgroundWithoutNewFit)
{
    AcquisitionFolder folder;
    auto dataset = adaptiveDataset(folder);
    const CILImage mask = photoMask(24);
    dataset->setSpUnmixPhotoMask(&mask);
    CILImage first = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &first), 0);
    // A mask over everything would leave no samples: only a new fit would notice.
    const CILImage everything = photoMask(1000);
    dataset->setSpUnmixPhotoMask(&everything);
    CILImage second = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &second), 0);
    EXPECT_NEAR(at(second, 64, 48), 5000.0, 1e-3);
    EXPECT_NEAR(at(second, 120, 5), 0.0, 1e-3);
}

TEST(AdaptiveBackground, Failures_Table_StatusAndState)
{
    struct Case {
        const char* name;
        double maskRadius; // < 0: no mask
        bool savedSection;
        int status;
        bool maskKept;
    };
    const Case cases[] = {
        {"mask over the whole image: no background samples", 1000, false, 84, false},
        {"no mask and no saved background", -1, false, 45, false},
        {"saved background named but its file is missing", -1, true, 2, false},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        auto dataset = adaptiveDataset(folder);
        if (c.savedSection)
            dataset->getAnalyzedClickInfo()->addSection(new CPLSection(
                QStringLiteral("Adaptive Fluorescent Bkg Image"), QStringLiteral("FluorescentAdptBkg.TIF")));
        const CILImage mask = photoMask(c.maskRadius);
        if (c.maskRadius >= 0)
            dataset->setSpUnmixPhotoMask(&mask);
        CILImage image = fluorescence(false);
        const CILImage original(image);
        EXPECT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), c.status) << c.name;
        EXPECT_FLOAT_EQ(at(image, 10, 10), at(original, 10, 10)) << c.name;
        EXPECT_EQ(dataset->getSpUnmixPhotoMask() != nullptr, c.maskKept) << c.name;
        EXPECT_EQ(dataset->getAdaptiveFLBkgImage(), nullptr) << c.name;
        if (c.savedSection) {
            EXPECT_FALSE(dataset->getAnalyzedClickInfo()->isSectionPresent(QStringLiteral("Adaptive Fluorescent Bkg Image")))
                << c.name;
        }
    }
}

TEST(AdaptiveBackground, SavedFile_SubtractedAsStored)
{
    AcquisitionFolder folder;
    CILImage saved = filledImage(HXS_DT_FLOAT, W, H, 100.0);
    folder.file(QStringLiteral("FluorescentAdptBkg.TIF"), saved);
    auto dataset = adaptiveDataset(folder);
    dataset->getAnalyzedClickInfo()->addSection(
        new CPLSection(QStringLiteral("Adaptive Fluorescent Bkg Image"), QStringLiteral("FluorescentAdptBkg.TIF")));
    CILImage image = fluorescence(false);
    ASSERT_EQ(applyAdaptiveFLBkgSubtraction(dataset.get(), &image), 0);
    EXPECT_NEAR(at(image, 3, 4), plane(3, 4) - 100.0, 1e-3);
    EXPECT_EQ(dataset->getAdaptiveFLBkgImage(), nullptr); // named by the record: not stored again
}
