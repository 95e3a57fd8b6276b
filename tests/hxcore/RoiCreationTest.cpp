// ROIs made by the user: dragged ellipses and rectangles, several ROIs and grids placed in the
// visible area, and free-hand contours stored as chain codes.

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIShapes.h"

#include "RoiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace roitest;

namespace {

// Captures what CROIManager would tell the user, so a test can check the text. The hook is static
// and its lambda holds this object's address, so the destructor has to clear it. Clearing sets
// nullptr and does not bring back an earlier hook, so two captures must not overlap.
struct InformationCapture {
    InformationCapture()
    {
        CROIManager::setInformationHook([this](const QString& strTitle, const QString& strText) {
            lstTitles.append(strTitle);
            lstTexts.append(strText);
        });
    }
    ~InformationCapture() { CROIManager::setInformationHook(nullptr); }
    QStringList lstTitles;
    QStringList lstTexts;
};

// The whole 362 x 362 field. y1 is the top edge and larger than y2, because ROI coordinates have y
// pointing up.
HXSCORD visibleArea()
{
    HXSCORD c;
    c.x1 = 0;
    c.y1 = 362;
    c.x2 = 362;
    c.y2 = 0;
    return c;
}

} // namespace

TEST(RoiCreation, DraggedBox_ThinAcceptedTinyRefusedUpLeftNormalised)
{
    InformationCapture info;
    GeometryDataset g;
    CROIManager* m = g.m();
    // A drag is refused when both sides are tiny, not when one is: 0.5 x 40 passes with its centre
    // at (100 + 100.5) / 2 = 100.25, while 0.5 x 0.5 fails. The third drag ends left of and below
    // its start and must still give positive sides, 40 x 20.
    struct Case {
        double x1, y1, x2, y2;
        bool bCreated;
        double cx, cy, w, h;
    } cases[] = {
        {100, 100, 100.5, 140, true, 100.25, 120, 0.5, 40},
        {100, 100, 100.5, 100.5, false, 0, 0, 0, 0},
        {150, 150, 110, 130, true, 130, 140, 40, 20},
    };
    for (const Case& c : cases) {
        const int nBefore = m->roiCount();
        m->createFreeHandCircleRectROI(kMeasRect, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(m->roiCount(), nBefore + (c.bCreated ? 1 : 0));
        if (!c.bCreated)
            continue;
        double x = 0, y = 0, w = 0, h = 0;
        m->getROIObjectList().last()->getCenterPos(x, y);
        m->getROIObjectList().last()->getSize(w, h);
        EXPECT_DOUBLE_EQ(x, c.cx);
        EXPECT_DOUBLE_EQ(y, c.cy);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
    }
    // Exactly one message for three drags, so the two accepted ones stayed silent.
    EXPECT_EQ(info.lstTexts, QStringList{QStringLiteral("The region is too small to create an ROI")});
    // Only ellipses and rectangles are dragged.
    m->createFreeHandCircleRectROI(kMeasContour, 0, 0, 50, 50);
    EXPECT_EQ(m->roiCount(), 2);
}

TEST(RoiCreation, MultipleROIs_PlacedInARowThenMovedOffTheFirst)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // The placement factors are static and outlive any one dataset. Without the reset, calls made
    // by earlier tests could shift the first row.
    CROIManager::resetPlacementFactors();
    m->createMultipleROI(kMeasCircle, 3, {1, 1}, visibleArea(), 1.0, visibleArea());
    ASSERT_EQ(m->roiCount(), 3);
    // The side is an eighth of the visible width, 45.25, and centres lie 1.5 sides apart: 45.25,
    // 113.125 and 181. The row sits one side above the middle, at 181 + 45.25 = 226.25.
    const double s = 362.0 / 8;
    const double xs[3] = {s, 2.5 * s, 4 * s};
    for (int i = 0; i < 3; ++i) {
        double x = 0, y = 0, w = 0, h = 0;
        m->getROIObjectList().at(i)->getCenterPos(x, y);
        m->getROIObjectList().at(i)->getSize(w, h);
        EXPECT_NEAR(x, xs[i], 1e-9);
        EXPECT_NEAR(y, 181 + s, 1e-9);
        EXPECT_NEAR(w, s, 1e-9);
    }
    // The same request again: each new ROI steps right and down off the one in its place.
    m->createMultipleROI(kMeasCircle, 3, {1, 1}, visibleArea(), 1.0, visibleArea());
    ASSERT_EQ(m->roiCount(), 6);
    // The step is two hundredths of the width, 7.24. Down means a smaller y here, hence plus t for
    // x and minus t for y.
    const double t = 362.0 / 100 * 2;
    for (int i = 0; i < 3; ++i) {
        double x = 0, y = 0;
        m->getROIObjectList().at(3 + i)->getCenterPos(x, y);
        EXPECT_NEAR(x, xs[i] + t, 1e-9);
        EXPECT_NEAR(y, 181 + s - t, 1e-9);
    }
    EXPECT_EQ(m->getROIObjectList().last()->getROIName(), QStringLiteral("ROI 6"));
}

TEST(RoiCreation, Grid_EightyPercentOfTheVisibleWidthCentred)
{
    GeometryDataset g;
    CROIManager* m = g.m();
    // The count of 5 has no effect for a grid: one ROI is made.
    m->createMultipleROI(0x10000023L, 5, {1, 1}, visibleArea(), 1.0, visibleArea());
    ASSERT_EQ(m->roiCount(), 1);
    CROIBase* p = m->getROIObjectList().first();
    double x = 0, y = 0, w = 0, h = 0;
    p->getCenterPos(x, y);
    p->getSize(w, h);
    EXPECT_NEAR(w, 289.6, 1e-9);
    EXPECT_NEAR(x, 181, 1e-9);
    EXPECT_NEAR(y, 181, 1e-9);
    EXPECT_DOUBLE_EQ(p->getLineWidth(), 1.0);
    int c = 0, r = 0;
    // The cast is unchecked and relies on the type requested above having produced a CROIGrid.
    static_cast<CROIGrid*>(p)->getGridSize(c, r);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 3);
}

TEST(RoiCreation, ContourCentre_TurnsAndNotches)
{
    // Both outlines repeat their first point to close. Averaging all five points would give x = 20
    // / 5 = 4, so the expected 5 shows that the repeated corner must not count twice.
    const QList<Coord2d> clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const QList<Coord2d> counter{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (const auto& l : {clockwise, counter}) {
        double x = -1, y = -1;
        CROIManager::findContourCenter(l, &x, &y);
        EXPECT_DOUBLE_EQ(x, 5);
        EXPECT_DOUBLE_EQ(y, 5);
    }
    // A notch into the top edge: its two neighbours are dropped before the mean.
    const QList<Coord2d> notch{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 5}, {4, 10}, {0, 10}, {0, 0}};
    // The outline is symmetric about x = 5, so x is exact; y is only required to stay inside the
    // square.
    double x = 0, y = 0;
    CROIManager::findContourCenter(notch, &x, &y);
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 10);
}

TEST(RoiCreation, FreeHandContour_RebuildsToTheDrawnOutline)
{
    InformationCapture info;
    GeometryDataset g;
    CROIManager* m = g.m();
    // A square drawn in the view's pixels (y up), closed by repeating its first point.
    m->createFreeHandContourROI(kMeasContour, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    ASSERT_EQ(m->roiCount(), 1);
    auto* p = static_cast<CROIContour*>(m->getROIObjectList().first());
    EXPECT_EQ(p->getROIName(), QStringLiteral("ROI 1"));
    // One digit per pixel step, 20 for each side: 0 runs right, 6 up in the view, 4 left and 2
    // back down to the start.
    EXPECT_EQ(p->getDirections(), QString(20, QLatin1Char('0')) + QString(20, QLatin1Char('6')) + QString(20, QLatin1Char('4'))
                                      + QString(20, QLatin1Char('2')));
    Coord2d* pPoints = nullptr;
    long n = 0;
    p->getEdgeCoords(&pPoints, n);
    // getEdgeCoords hands over a new array. Taking ownership before the assertion frees it even if
    // the test stops there.
    std::unique_ptr<Coord2d[]> owned(pPoints);
    // Four sides of 20 steps; the closing point is not repeated, so the corners fall at indexes 0,
    // 20, 40 and 60.
    ASSERT_EQ(n, 80);
    // Each point is the pixel's centre: half a pixel right of and below the drawn corner.
    const struct {
        int i;
        double x, y;
    } corners[] = {{0, 10.5, 9.5}, {20, 30.5, 9.5}, {40, 30.5, 29.5}, {60, 10.5, 29.5}};
    for (const auto& c : corners) {
        EXPECT_NEAR(pPoints[c.i].x, c.x, 1e-9) << c.i;
        EXPECT_NEAR(pPoints[c.i].y, c.y, 1e-9) << c.i;
    }
    double x = 0, y = 0, w = 0, h = 0;
    p->getCenterPos(x, y);
    p->getSize(w, h);
    // The centre stays at that of the drawn square, without the half-pixel shift the edge points
    // carry.
    EXPECT_NEAR(x, 20, 1e-9);
    EXPECT_NEAR(y, 20, 1e-9);
    EXPECT_NEAR(w, 20, 1e-9);

    // A dataset without the image shown refuses with a message.
    GeometryDataset empty;
    empty.d.setActiveImage(HXS_IMAGE_LUMINESCENT);
    empty.m()->createFreeHandContourROI(kMeasContour, {{1, 1}, {5, 1}, {5, 5}, {1, 1}});
    EXPECT_EQ(empty.m()->roiCount(), 0);
    // This is the first text captured, so the successful contour above raised none. value(0)
    // yields an empty string instead of asserting when the list is empty.
    EXPECT_EQ(info.lstTexts.value(0), QStringLiteral("Unable to create Contour ROI. No luminescent image present."));
}
