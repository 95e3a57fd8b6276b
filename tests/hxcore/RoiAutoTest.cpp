// Automatic ROIs: the subject finder on generated photographs, one measurement ROI from a seed
// (threshold level, moment fit, border seeds), "Auto All" over separated blobs and over an image
// without a usable peak, and subject ROIs from the photograph.

#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/SubjectROIAuto.h"

#include "CorrectionDatasetFixture.h"
#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

using namespace roitest;

namespace {

using Rect = SubjectROIAuto::rect;

struct Photo {
    Photo(int w, int h) : nWidth(w), nHeight(h), pixels(static_cast<size_t>(w * h), 1000) {}
    void box(int x0, int y0, int x1, int y1, unsigned short v = 30000)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixels[static_cast<size_t>(y * nWidth + x)] = v;
    }
    std::vector<Rect> find(bool* pbFound = nullptr) const
    {
        std::vector<Rect> rects;
        const bool b = SubjectROIAuto::find_subject_roi(pixels.data(), nWidth, nHeight, rects);
        if (pbFound)
            *pbFound = b;
        return rects;
    }
    int nWidth, nHeight;
    std::vector<unsigned short> pixels;
};

bool sameRect(const Rect& r, int l, int t, int rr, int b)
{
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

void fill(CILImage* p, const std::function<double(long, long)>& value)
{
    for (long y = 0; y < p->getHeight(); ++y)
        for (long x = 0; x < p->getWidth(); ++x)
            p->setValue(y, x, value(x, y));
    p->RefreshImageStats();
}

// The size of an ROI in pixels of an image \a nPixels wide.
double pixelWidth(CROIBase* p, int nPixels)
{
    double w = 0, h = 0;
    p->getSize(w, h);
    return w * nPixels / 362.0;
}

} // namespace

TEST(RoiSubjectFinder, Photographs_BoxesFoundOrderedAndFiltered)
{
    bool bFound = true;
    Photo flat(60, 40);
    EXPECT_TRUE(flat.find(&bFound).empty());
    EXPECT_FALSE(bFound);

    Photo two(200, 150);
    two.box(120, 55, 160, 95);
    two.box(20, 55, 60, 95);
    std::vector<Rect> rects = two.find(&bFound);
    EXPECT_TRUE(bFound);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(sameRect(rects[0], 20, 55, 60, 95));
    EXPECT_TRUE(sameRect(rects[1], 120, 55, 160, 95));

    // At the border the opening's frame of two pixels stays empty.
    Photo border(200, 150);
    border.box(0, 55, 40, 95);
    rects = border.find();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(sameRect(rects[0], 2, 55, 40, 95));

    // A blob in the top fifth is dropped.
    Photo top(200, 150);
    top.box(20, 5, 60, 26);
    top.box(120, 55, 160, 95);
    rects = top.find();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(sameRect(rects[0], 120, 55, 160, 95));
}

// When no object is left, neither after the threshold nor after the small and off-centre ones
// are removed, the whole image becomes one object: one rectangle covering the whole photograph.
TEST(RoiSubjectFinder, NoObjectLeft_OneRectangleOverTheWholeImage)
{
    const struct {
        const char* name;
        std::function<void(Photo&)> draw;
    } cases[] = {
        {"only a blob in the top fifth", [](Photo& p) { p.box(20, 5, 60, 26); }},
        {"only a speck the opening removes", [](Photo& p) { p.box(100, 75, 102, 77); }},
        {"only a blob in the bottom fifth", [](Photo& p) { p.box(120, 128, 160, 148); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Photo photo(200, 150);
        c.draw(photo);
        bool bFound = false;
        const std::vector<Rect> rects = photo.find(&bFound);
        EXPECT_TRUE(bFound);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(sameRect(rects[0], 0, 0, 200, 150))
            << rects[0].left << " " << rects[0].top << " " << rects[0].right << " " << rects[0].bottom;
    }
}

TEST(RoiSubjectFinder, TouchingAnimals_SplitByErosion)
{
    // Two blobs joined above the centre row by a bridge six pixels high: one erosion pass
    // separates them, each three pixels smaller on every side.
    Photo joined(200, 150);
    joined.box(20, 50, 60, 100);
    joined.box(70, 50, 110, 100);
    joined.box(60, 52, 70, 58);
    const std::vector<Rect> rects = joined.find();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(sameRect(rects[0], 23, 53, 57, 97));
    EXPECT_TRUE(sameRect(rects[1], 73, 53, 107, 97));

    // The threshold after the main peak: the first bin where the curve rises again.
    std::vector<int> h(256, 0);
    h[0] = 20000;
    for (int i = 1; i <= 253; ++i)
        h[static_cast<size_t>(i)] = 300 - i;
    h[254] = 10;
    h[255] = 15000;
    EXPECT_EQ(SubjectROIAuto::auto_threshold(h), 254);
}

TEST(RoiAutoMeasurement, SeedLevel_BackgroundOffsetAndFloor)
{
    LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("AU1"), 64);
    ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
    CHXSDataset& d = loaded.d();
    CILImage* pWorking = d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    ASSERT_NE(pWorking, nullptr);
    // A peak of 100 within rings of 70 and 55 on a background of 20.
    fill(pWorking, [](long x, long y) {
        const long r = std::max(std::labs(x - 32), std::labs(y - 32));
        return r <= 1 ? 100.0 : r == 2 ? 70.0 : r == 3 ? 55.0 : 20.0;
    });
    tagAutoROIInfo settings;
    settings.dThresholdPercent = 50;
    settings.dMinSize = 1;
    CROIAuto autoROI;
    bool bContinue = true;
    // Above zero the level is 50: the 7 x 7 square, 8 pixels by the moments.
    ASSERT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 32, 100, nullptr, 0, kAutoMeasRect, &bContinue), 1);
    EXPECT_NEAR(pixelWidth(d.roiManager()->getROIObjectList().last(), 64), 8, 1e-9);
    EXPECT_TRUE(bContinue);
    // Above the master background's mean of 20 the level is 60: the 5 x 5 square.
    CROIBase* pMaster = drawROI(d.roiManager(), kBkgRect, 20, 20, 30, 30);
    CROIManager::setMasterBackground(pMaster, 1);
    settings.bUseBkgOffset = true;
    ASSERT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 32, 100, nullptr, 0, kAutoMeasRect, &bContinue), 1);
    CROIBase* pROI = d.roiManager()->getROIObjectList().last();
    EXPECT_NEAR(pixelWidth(pROI, 64), 4 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(pROI->getThresholdPercentage(), QStringLiteral("50"));
    bool bPos = false, bSize = false;
    pROI->getIsLocked(bPos, bSize);
    EXPECT_TRUE(bPos && bSize);

    // A peak of 12 at 50 % gives the level 6, raised to 10 except in efficiency.
    settings.bUseBkgOffset = false;
    fill(pWorking, [](long x, long y) {
        const long r = std::max(std::labs(x - 32), std::labs(y - 32));
        return r <= 1 ? 12.0 : r == 2 ? 8.0 : 0.0;
    });
    ASSERT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 32, 12, nullptr, 0, kAutoMeasRect, &bContinue), 1);
    EXPECT_NEAR(pixelWidth(d.roiManager()->getROIObjectList().last(), 64), 4 * std::sqrt(2.0 / 3.0), 1e-9);
    d.setUnit(HXS_UNIT_EFFICIENCY);
    ASSERT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 32, 12, nullptr, 0, kAutoMeasRect, &bContinue), 1);
    EXPECT_NEAR(pixelWidth(d.roiManager()->getROIObjectList().last(), 64), 4 * std::sqrt(2.0), 1e-9);
    // Seeds on the border or off the image give no ROI.
    const int nCount = d.roiManager()->roiCount();
    EXPECT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 0, 32, 12, nullptr, 0, kAutoMeasRect, &bContinue), 0);
    EXPECT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 900, 12, nullptr, 0, kAutoMeasRect, &bContinue), 0);
    EXPECT_EQ(d.roiManager()->roiCount(), nCount);
}

TEST(RoiAutoMeasurement, MomentAngle_MinusSixtyBecomesThirtyWithAxesSwapped)
{
    LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("AU2"), 64);
    ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
    CHXSDataset& d = loaded.d();
    CILImage* pWorking = d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    // A bar along the direction of -60 degrees (x right, y down).
    const double c = std::cos(-60 * M_PI / 180), s = std::sin(-60 * M_PI / 180);
    fill(pWorking, [&](long x, long y) {
        const double dx = x - 32, dy = y - 32;
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        return std::fabs(along) <= 12 && std::fabs(across) <= 2 ? 100.0 : 0.0;
    });
    tagAutoROIInfo settings;
    settings.dThresholdPercent = 50;
    CROIAuto autoROI;
    bool bContinue = true;
    ASSERT_EQ(autoROI.createSingleMeasAutoROI(&d, pWorking, &settings, 32, 32, 100, nullptr, 0, kAutoMeasRect, &bContinue), 1);
    CROIBase* p = d.roiManager()->getROIObjectList().last();
    EXPECT_NEAR(-p->getRotationAngle(), 30, 2);
    double w = 0, h = 0;
    p->getSize(w, h);
    EXPECT_LT(w, h / 3);
}

TEST(RoiAutoMeasurement, AutoAll_OneROIPerBlobAndNoStall)
{
    ProgressBarScope progress;
    LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("AU3"), 128);
    ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
    CHXSDataset& d = loaded.d();
    CILImage* pWorking = d.getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    const int centres[4][2] = {{30, 30}, {90, 40}, {40, 95}, {100, 100}};
    fill(pWorking, [&](long x, long y) {
        double v = 0;
        for (const auto& c : centres)
            v += 1000 * std::exp(-((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1])) / (2 * 2.5 * 2.5));
        return v;
    });
    tagAutoROIInfo settings;
    settings.dThresholdPercent = 50;
    settings.dMinSize = 4;
    settings.dLowerLimitMultiple = 1;
    settings.dColorScaleMin = 100;
    settings.bReplaceROIs = true;
    CROIAuto autoROI;
    bool bContinue = true;
    HXSPT seed;
    autoROI.createAutoROIs(&d, kAutoMeasRect, 0, &settings, &bContinue, false, seed);
    EXPECT_TRUE(bContinue);
    const QList<CROIBase*> rois = d.roiManager()->getROIObjectList();
    ASSERT_EQ(rois.size(), 4);
    EXPECT_EQ(d.roiManager()->getCrtSessionAutoROILabelList().size(), 4);
    // Centres within half a pixel, after the fixed offset of 10 x field of view / pixels.
    const double dOffset = 10 * 12.5 / 128;
    for (const auto& c : centres) {
        bool bMatched = false;
        for (CROIBase* p : rois) {
            double ox = 0, oy = 0, x = 0, y = 0;
            p->getCenterPos(ox, oy);
            d.convertObjectToImageCoords(ox, oy, x, y, false, HXS_IMAGE_WORKING_LUMINESCENT);
            if (std::fabs(x - c[0] - dOffset) < 0.5 && std::fabs(y - c[1] - dOffset) < 0.5)
                bMatched = true;
        }
        EXPECT_TRUE(bMatched) << c[0] << "," << c[1];
    }
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI));

    // A peak that no level reaches (8 below the floor of 10) ends the run without an ROI.
    fill(pWorking, [](long x, long y) { return x == 60 && y == 60 ? 8.0 : 5.0; });
    settings.dColorScaleMin = 0;
    EXPECT_EQ(autoROI.createAutoAllMeasROIs(&d, &settings, kAutoMeasRect, &bContinue, false, 30), HXS_NO_PROBLEM);
    EXPECT_EQ(d.roiManager()->roiCount(), 4);
}

// The dataset is closed while "Auto All" runs on it (in the events the run lets through after each
// ROI): the run stops there and ends its long process without using the dataset again.
TEST(RoiAutoMeasurement, AutoAll_DatasetDeletedDuringTheRun_StopsWithoutUsingIt)
{
    ProgressBarScope progress;
    LoadedDataset loaded(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("AU4"), 128);
    ASSERT_EQ(loaded.eStatus, HXS_NO_PROBLEM);
    CHXSDataset* pDataset = loaded.pDataset.get();
    CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    const int centres[3][2] = {{30, 30}, {90, 40}, {40, 95}};
    fill(pWorking, [&](long x, long y) {
        double v = 0;
        for (const auto& c : centres)
            v += 1000 * std::exp(-((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1])) / (2 * 2.5 * 2.5));
        return v;
    });
    tagAutoROIInfo settings;
    settings.dThresholdPercent = 50;
    settings.dMinSize = 4;
    settings.dLowerLimitMultiple = 1;
    settings.dColorScaleMin = 100;
    // The first ROI made asks for the dataset to be closed at the next events.
    QObject context;
    int nCreated = 0;
    QObject::connect(pDataset->roiManager(), &CROIManager::signalUpdateUserROISaveButton, &context, [&]() {
        if (++nCreated == 1)
            QTimer::singleShot(0, &context, [&]() {
                CHXSDataset::removeDataset(loaded.pDataset.get());
                loaded.pDataset.reset();
            });
    });
    CROIAuto autoROI;
    bool bContinue = true;
    EXPECT_EQ(autoROI.createAutoAllMeasROIs(pDataset, &settings, kAutoMeasRect, &bContinue, false, 30),
              HXS_PROCESS_ABORTED);
    EXPECT_EQ(loaded.pDataset, nullptr);
    EXPECT_GE(nCreated, 1);
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI));
}

TEST(RoiAutoSubject, Photograph_BoxBecomesSubjectROIAndPhotoUnchanged)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("AUS1"));
    CILImage photo = corrtest::filledImage(HXS_DT_UINT16, 200, 150, 1000);
    for (long y = 50; y < 90; ++y)
        for (long x = 100; x < 141; ++x)
            photo.setValue(y, x, 30000.0);
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, photo, {"Binning Factor=1", "Field of View=20"});
    auto d = folder.load();
    CILImage* pPhoto = d->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    ASSERT_NE(pPhoto, nullptr);
    pPhoto->ChangeType(HXS_DT_FLOAT);
    tagAutoROIInfo settings;
    CROIAuto autoROI;
    bool bContinue = false;
    autoROI.createAutoROIs(d.get(), 0x01010002L, 0, &settings, &bContinue, false, HXSPT());
    EXPECT_TRUE(bContinue);
    ASSERT_EQ(d->roiManager()->roiCount(), 1);
    CROIBase* p = d->roiManager()->getROIObjectList().first();
    EXPECT_EQ(p->getROIName(), QStringLiteral("Subject 1"));
    double x = 0, y = 0, w = 0, h = 0;
    p->getCenterPos(x, y);
    p->getSize(w, h);
    const double k = 362.0 / 200;
    EXPECT_NEAR(x, 120 * k, 1e-9);
    EXPECT_NEAR(y, 362 - 70 * k + 4, 1e-9);
    EXPECT_NEAR(w, 41 * k + 8, 1e-9);
    EXPECT_NEAR(h, 40 * k + 8, 1e-9);
    EXPECT_EQ(pPhoto->getDataType(), HXS_DT_FLOAT);
}

// A photograph in which nothing is left to find (one blob in the top fifth only) gives one subject
// ROI over the whole photograph, in the same placement as any other box.
TEST(RoiAutoSubject, NothingLeftInThePhotograph_OneSubjectROIOverTheWholeImage)
{
    corrtest::AcquisitionFolder folder(QStringLiteral("AUS2"));
    CILImage photo = corrtest::filledImage(HXS_DT_UINT16, 200, 150, 1000);
    for (long y = 5; y < 26; ++y)
        for (long x = 20; x < 60; ++x)
            photo.setValue(y, x, 30000.0);
    folder.image(HXS_IMAGE_PHOTOGRAPHIC, photo, {"Binning Factor=1", "Field of View=20"});
    auto d = folder.load();
    ASSERT_NE(d->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC), nullptr);
    tagAutoROIInfo settings;
    CROIAuto autoROI;
    bool bContinue = false;
    autoROI.createAutoROIs(d.get(), 0x01010002L, 0, &settings, &bContinue, false, HXSPT());
    EXPECT_TRUE(bContinue);
    ASSERT_EQ(d->roiManager()->roiCount(), 1);
    CROIBase* p = d->roiManager()->getROIObjectList().first();
    EXPECT_EQ(p->getROIName(), QStringLiteral("Subject 1"));
    double x = 0, y = 0, w = 0, h = 0;
    p->getCenterPos(x, y);
    p->getSize(w, h);
    const double k = 362.0 / 200;
    EXPECT_NEAR(x, 100 * k, 1e-9);
    EXPECT_NEAR(y, 362 - 75 * k + 4, 1e-9);
    EXPECT_NEAR(w, 200 * k + 8, 1e-9);
    EXPECT_NEAR(h, 150 * k + 8, 1e-9);
}
