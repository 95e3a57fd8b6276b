// The pure rules of the structured-light road, from tables: erosion and filter sizes, mesh steps,
// thresholds, the height models, region growing and the fringe frequency.

#include "height/ComputeHeight.h"
#include "palette/CHXSMeshTPalette.h"
#include "structuredlight/SLAnalysis.h"
#include "structuredlight/SLImageView.h"
#include "structuredlight/SLModule.h"
#include "structuredlight/SLReconstruction.h"
#include "structuredlight/SLWizard.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(SurfaceRules, SizesStepsAndFactors_FollowTheirTables)
{
    // The size follows pixels over binning: 2048 binned by 2 and 1024 unbinned both come to 1024
    // and share the size 5. All expected sizes are odd, so the window has a centre pixel.
    const struct {
        double dPixels, dBinning;
        int nSize;
    } aErosion[] = {{2048, 1, 9}, {2048, 2, 5}, {2048, 4, 3}, {2048, 8, 1}, {1024, 1, 5}};
    for (const auto& c : aErosion)
        EXPECT_EQ(CSLAnalysis::erosionSize(c.dPixels, c.dBinning), c.nSize) << c.dPixels << "/" << c.dBinning;
    EXPECT_EQ(CSLModule::automaticMeshStep(1024, 1024), 3);
    EXPECT_EQ(CSLModule::automaticMeshStep(480, 480), 1);
    EXPECT_DOUBLE_EQ(CSLModule::filterFactor("B", false), 2.5);
    EXPECT_DOUBLE_EQ(CSLModule::filterFactor("C", false), 5.0);
    EXPECT_DOUBLE_EQ(CSLModule::filterFactor("D", false), 7.5);
    EXPECT_DOUBLE_EQ(CSLModule::filterFactor("A", false), 10.0);
    EXPECT_DOUBLE_EQ(CSLModule::filterFactor("B", true), 5.0);
    EXPECT_EQ(CSLModule::filterKernel(2048, 2.5, 4), 11);
    EXPECT_EQ(CSLReconstruction::medianSize(480), 5);
    EXPECT_EQ(CSLReconstruction::medianSize(960), 7);
    EXPECT_EQ(CSLReconstruction::medianSize(120), 3);
    EXPECT_EQ(CSLReconstruction::rimPasses(true, 2), 1);
    EXPECT_EQ(CSLReconstruction::rimPasses(false, 0), 5);
    EXPECT_EQ(CSLReconstruction::layerCount(0.0f, 1.0f), 2);
    // The threshold lies 37 percent up the range: 10 + 0.37 × 200 = 84. A last argument of 0
    // leaves that rise of 74 whole, while 0.5 halves it to 37 and gives 47.
    EXPECT_FLOAT_EQ(CSLWizard::thresholdValue(10, 210, 37, 0), 84.0f);
    EXPECT_FLOAT_EQ(CSLWizard::thresholdValue(10, 210, 37, 0.5f), 47.0f);
    EXPECT_EQ(CHXSMeshTPalette::pathAveragingSize(1), 9);
    EXPECT_EQ(CHXSMeshTPalette::pathAveragingSize(5), 5);
    EXPECT_EQ(CHXSMeshTPalette::subjectTypeOf(QStringLiteral("Phantom")), 2);
    EXPECT_EQ(CHXSMeshTPalette::subjectTypeOf(QStringLiteral("Dog")), 0);
    // A height reference list with its closing comma keeps all entries, without it one fewer.
    EXPECT_EQ(CSLModule::referenceList(QStringLiteral("1,2,3,"), 3).size(), 3);
    EXPECT_EQ(CSLModule::referenceList(QStringLiteral("1,2,3"), 2).size(), 2);
}

TEST(SurfaceRules, StepAndPixelSize_OfTheReconstruction)
{
    CILImage oMap;
    oMap.InitWithType(HXS_DT_DOUBLE, 8, 8);
    CSLReconstruction oSmall;
    ASSERT_TRUE(oSmall.loadData(&oMap, nullptr, 20, 1, 2000, 0, 0, false, 0, true, 0, 0));
    // The pixel size is the third argument over the fifth, 20 / 2000 = 0.01; the 8 × 8 size of the
    // map does not enter.
    EXPECT_DOUBLE_EQ(oSmall.pixelSize(), 0.01);
    EXPECT_EQ(oSmall.step(), 2);
    CSLReconstruction oWide;
    ASSERT_TRUE(oWide.loadData(&oMap, nullptr, 100, 1, 2000, 0, 0, false, 1, true, 0, 0));
    EXPECT_EQ(oWide.step(), 1);
    CSLReconstruction oNone;
    EXPECT_FALSE(oNone.loadData(nullptr, nullptr, 20, 1, 2000, 0, 0, false, 0, true, 0, 0));
}

TEST(SurfaceRules, BodyEdgeAndErosion_OnHeightTables)
{
    // A row of cells: an empty one, then nine or ten positive ones behind it.
    for (int nPositive : {9, 10}) {
        HeightTable oTable(size_t(14), std::vector<float>(3, 0.0f));
        // The loop also fills the tested cell 1, so nPositive counts the cells after it: for 10,
        // cells 1 to 11 are set, and 12 and 13 stay empty before the table's end.
        for (int c = 1; c <= nPositive + 1; ++c)
            oTable[size_t(c)][1] = 1.0f;
        bool bLow = false;
        // Ten cells behind the tested one make it an edge, nine do not. bLow comes back true in
        // both cases, so it must not be taken for the verdict.
        EXPECT_EQ(is_point_body_edge(oTable, 1, 1, true, bLow), nPositive == 10) << nPositive;
        EXPECT_TRUE(bLow);
    }
    HeightTable oTable(5, std::vector<float>(5, 0.0f));
    for (int x = 1; x < 4; ++x)
        for (int y = 1; y < 4; ++y)
            oTable[size_t(x)][size_t(y)] = 2.0f;
    std::vector<Eroded_pixel> vecRemoved;
    CSLReconstruction::erode(oTable, vecRemoved);
    // The ring of the 3 × 3 block goes and its centre stays. A scan that saw its own removals
    // would find (1, 2) already empty and take (2, 2) as the ninth, so neighbours must be judged
    // by their heights before the pass.
    EXPECT_EQ(vecRemoved.size(), 8u);
    EXPECT_EQ(oTable[2][2], 2.0f);
}

TEST(HeightModels, EquationLineProjectionAndRegionGrowing)
{
    // The equation line gives exactly the reference height at the reference pixel.
    const int W = 7, H = 3;
    std::vector<double> vecS(W * H), vecR(W * H, 0.0), vecOut(W * H);
    for (int i = 0; i < W * H; ++i)
        vecS[size_t(i)] = 0.1 * i;
    // The last argument, 10, is the reference pixel as a flat index: row 1, column 3 of a 7-wide
    // image. The 7.5 before it is the height expected there.
    ComputeHeight::computeHeight_eqline(vecS.data(), vecR.data(), vecOut.data(), W, H, 3, 125, 2048, 4, 0.4, 300, 90.8,
                                        400, -5, 7.5, 10);
    EXPECT_NEAR(vecOut[10], 7.5, 1e-12);
    // Zero width and height are reported by throwing a plain int, which a handler for
    // std::exception does not catch.
    EXPECT_THROW(ComputeHeight::computeHeight_eqline(vecS.data(), vecR.data(), vecOut.data(), 0, 0, 0, 125, 2048, 4, 0.4,
                                                     300, 90.8, 400, 0, 1, 0),
                 int);
    // Projection: the centre column with equal phases lies on the stage.
    std::vector<double> vecZero(W * H, 0.0);
    ComputeHeight::computeHeight_projection(vecZero.data(), vecZero.data(), vecOut.data(), W, H, 3, 125, 2048, 4, 0.4, 300,
                                            90.8, 400, 0.0);
    EXPECT_NEAR(vecOut[3], 0.0, 1e-9);
    // Region growing: 1.0 apart joins, 1.0000001 does not; the seed stays with mask byte 0; bytes
    // 2 and 255 are outside.
    std::vector<double> vecHeights = {5.0, 6.0, 5.0, 7.0000001, 5.0};
    std::vector<unsigned char> vecMask = {1, 1, 0, 1, 1};
    const int aDims[2] = {1, 5};
    // Growth starts at the middle element, index 2, takes index 1 and goes on to index 0. Index 3
    // is refused, which also cuts off index 4, although its height equals the seed's and its mask
    // is 1. Heights not reached become 0.
    ComputeHeight::regiongrowheight(vecHeights.data(), vecMask.data(), aDims);
    EXPECT_EQ(vecHeights, (std::vector<double>{5.0, 6.0, 5.0, 0.0, 0.0}));
    std::vector<double> vecOthers = {1, 1, 1};
    std::vector<unsigned char> vecBytes = {2, 1, 255};
    const int aThree[2] = {1, 3};
    // The heights are equal here, so the mask alone decides.
    ComputeHeight::regiongrowheight(vecOthers.data(), vecBytes.data(), aThree);
    EXPECT_EQ(vecOthers, (std::vector<double>{0, 1, 0}));
}

TEST(HeightModels, FringeFrequency_PeriodCrossingsAndNarrowImage)
{
    const int W = 200, H = 21;
    std::vector<float> vecImage(size_t(W) * H);
    // The half-pixel shift puts the zeros of the cosine midway between two samples, the first at x
    // = 1.5, so straight interpolation finds them without error.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            vecImage[size_t(y) * W + x] = float(std::cos(2 * M_PI * (x + 0.5) / 8));
    // S = F / N x b = 1: the frequency is 1 / period.
    EXPECT_NEAR(ComputeHeight::freqCenterFov(vecImage.data(), W, H, 100, 10, 1, 1, 1), 0.125, 1e-6);
    std::vector<float> vecStep(size_t(W) * H, 1.0f);
    // One sign change, between columns 99 and 100, gives no distance between crossings and so no
    // period. The answer is NaN, which a caller has to test for, whereas the narrow image below
    // throws.
    for (int y = 0; y < H; ++y)
        for (int x = 100; x < W; ++x)
            vecStep[size_t(y) * W + x] = -1.0f;
    EXPECT_TRUE(std::isnan(ComputeHeight::freqCenterFov(vecStep.data(), W, H, 100, 10, 1, 1, 1)));
    EXPECT_THROW(ComputeHeight::freqCenterFov(vecImage.data(), 9, H, 4, 10, 1, 1, 1), int);
    EXPECT_EQ(ComputeHeight::referenceIndex(300, 5, 7), 1507);
}

TEST(ImageOrientation, RotateLeftThenFlip_Transposes)
{
    // 3 columns x 2 rows: pixel (x, y) holds 10 y + x.
    CILImage oImage;
    ASSERT_TRUE(oImage.InitWithType(HXS_DT_DOUBLE, 3, 2));
    auto* p = static_cast<double*>(oImage.get_data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            p[y * 3 + x] = 10 * y + x;
    // The rows 0 1 2 and 10 11 12 become 0 10, 1 11 and 2 12. Swapping the two calls would mirror
    // the image about the other diagonal.
    oImage.RotateLeft();
    oImage.Flip();
    ASSERT_EQ(oImage.getWidth(), 2);
    ASSERT_EQ(oImage.getHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            double d = -1;
            // getValue takes the row before the column. The image holds no -1, so a call that
            // wrote nothing would show up.
            oImage.getValue(y, x, d);
            EXPECT_EQ(d, 10 * x + y) << x << "," << y;
        }
}

TEST(CropView, LayoutFlipAndMirroredHandle)
{
    CILImage oImage;
    ASSERT_TRUE(oImage.InitWithType(HXS_DT_UINT8, 640, 480));
    CSLImageView oView;
    oView.setImage(&oImage);
    oView.layoutFor(410, 310);
    EXPECT_FLOAT_EQ(oView.displayWidth(), 400.0f);
    EXPECT_FLOAT_EQ(oView.displayHeight(), 300.0f);
    EXPECT_FLOAT_EQ(oView.originX(), 5.0f);
    EXPECT_FLOAT_EQ(oView.originY(), 5.0f);
    // A margin of 5 is kept all round. Now the height limits the size: 300 high allows 400 wide,
    // and the 110 left over is split into 55 on either side.
    oView.layoutFor(510, 310);
    EXPECT_FLOAT_EQ(oView.displayWidth(), 400.0f);
    EXPECT_FLOAT_EQ(oView.originX(), 55.0f);
    oView.layoutFor(410, 310);

    // The flipped view stores y as 1 - y; turning the flip off gives the rectangle back.
    tag_hxscord oRect{0.1f, 0.2f, 0.6f, 0.7f};
    // y1 ends up greater than y2, 0.8 against 0.3: the two are turned over separately and not put
    // back in order.
    oView.setCropEnable(oRect, true, true);
    EXPECT_FLOAT_EQ(oView.m_cropNormalised.y1, 0.8f);
    EXPECT_FLOAT_EQ(oView.m_cropNormalised.y2, 0.3f);
    oView.setImageFlipped(false);
    EXPECT_FLOAT_EQ(oView.m_cropNormalised.y1, 0.2f);
    EXPECT_FLOAT_EQ(oView.m_cropNormalised.y2, 0.7f);

    // With horizontal mirroring, the left edge from 100 to 110 moves the right edge from 300 to 290.
    oView.setImageFlipped(true);
    tag_hxscord oPixels{100.0f / 400, 50.0f / 300, 300.0f / 400, 250.0f / 300};
    oView.setCropEnable(oPixels, true, false);
    oView.setCropMirror(true, false);
    // Handle 8 moves the left edge, and its x counts from the displayed image, without the margin
    // of 5. Mirroring keeps the centre at 200.
    oView.updateHandle(HANDLE_8, 110, 150);
    EXPECT_FLOAT_EQ(oView.cropPixels()[0], 110.0f);
    EXPECT_FLOAT_EQ(oView.cropPixels()[2], 290.0f);
    // A constraint the mirrored rectangle would leave refuses the drag.
    ASSERT_TRUE(oView.addConstraint(QStringLiteral("Center of FOV"), Coord2d(150.0 / 400 * 640, 240)));
    // The constraint lies at display x 150, given as 240 in image pixels. At 140 the rectangle
    // spans 140 to 260 and holds it; at 160 it would span 160 to 240, so that drag is dropped and
    // the edge stays at 140.
    oView.updateHandle(HANDLE_8, 140, 150);
    EXPECT_FLOAT_EQ(oView.cropPixels()[0], 140.0f);
    oView.updateHandle(HANDLE_8, 160, 150);
    EXPECT_FLOAT_EQ(oView.cropPixels()[0], 140.0f);
    oView.setCropMirror(false, false);
    // Without mirroring, the same drag past the point at 150 goes through.
    oView.updateHandle(HANDLE_8, 160, 150);
    EXPECT_FLOAT_EQ(oView.cropPixels()[0], 160.0f);
    // Points on the border, x = 0 or x = 640, are not accepted as constraints.
    EXPECT_FALSE(oView.addConstraint(QStringLiteral("Edge"), Coord2d(0, 10)));
    EXPECT_FALSE(oView.addConstraint(QStringLiteral("Edge"), Coord2d(640, 10)));
}
