// ROI objects without a view: plane geometry, the chain code, sizes and angles, corner points,
// copies, labels and the shapes' own data.

#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIGeometry.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIShapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Calls the ROI code directly and compares plain numbers and texts: the free geometry functions,
// the contour decoder, the shape classes and the labels they own. The tests build their own
// objects, change them through setters and read them back, often through reference parameters.
// What they share is the label id counter of the process, which createLabel and label copies
// advance too, so the id tests start from peekNextLabelID. A label position means something only
// after createLabel and then setDefaultLabelPos, in that order.
TEST(RoiGeometry, ATan2AndRotation_SinglePrecisionSteps)
{
    // On the axes the results carry a single precision pi, so a quarter turn is 1.570795059 and
    // not 1.570796327, while (1, 1) gives pi / 4 in full double precision. The zero vector gives a
    // quarter turn, where std::atan2 would give 0.
    struct Case {
        double y, x, expected;
    } cases[] = {{0, 0, 1.5707950592041016}, {0, -1, 3.141590118408203}, {-1, 0, -1.5707950592041016}, {1, 1, 0.7853981633974483}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(aTan2(c.y, c.x), c.expected) << c.y << "," << c.x;
    double x = 1.0, y = 0.0;
    rotatePoint(x, y, 90.0);
    // x needs the wider tolerance: an angle off by about 1.3e-6 shifts the cosine near 90 degrees
    // by as much, but the sine only by about 1e-12.
    EXPECT_NEAR(x, 0.0, 1e-5);
    EXPECT_NEAR(y, 1.0, 1e-9);
    // A quarter turn counter-clockwise about (1, 1).
    EXPECT_NEAR(getAngleBetweenVectors(2, 1, 1, 1, 1, 2), 1.5707950592041016, 1e-12);
    // The vertex is the middle point; swapping the outer two turns the other way and flips the
    // sign.
    EXPECT_NEAR(getAngleBetweenVectors(1, 2, 1, 1, 2, 1), -1.5707950592041016, 1e-12);
    // Room for nine x, y pairs although eight points are asked for, since the returned count may
    // be above eight.
    std::vector<double> points(2 * 9);
    const double centre[2] = {5, 5};
    const int n = constructEllipse(centre, 2, 1, 0, points.data(), 8);
    EXPECT_GE(n, 8);
    // The 2 is a half axis, not a width: the first point lies at 5 + 2 = 7.
    EXPECT_NEAR(points[0], 7, 1e-12);
    EXPECT_NEAR(points[1], 5, 1e-12);
}

TEST(RoiGeometry, ChainCode_DecodesStepsAndStopsAtCapacity)
{
    uint32_t xs[4] = {0}, ys[4] = {0}, dirs[4] = {0, 2, 4, 0};
    // The start is given as y, then x: 20 is the row and 10 the column. Direction 0 steps x up, 2
    // steps y up and 4 steps x down. Four points take three steps, so the last direction has no
    // effect on the result.
    tagContourTraceInfo trace{4, xs, ys, 20, 10, dirs};
    CROIAuto::getXYPointsFromDirectionPts(&trace, 100, 100);
    EXPECT_EQ((std::vector<uint32_t>(xs, xs + 4)), (std::vector<uint32_t>{10, 11, 11, 10}));
    EXPECT_EQ((std::vector<uint32_t>(ys, ys + 4)), (std::vector<uint32_t>{20, 20, 21, 21}));
    // A 2 x 1 image holds two points: the rest of the lists stays untouched.
    uint32_t xs2[4] = {9, 9, 9, 9}, ys2[4] = {9, 9, 9, 9}, dirs2[4] = {0, 0, 0, 0};
    tagContourTraceInfo small{4, xs2, ys2, 0, 0, dirs2};
    CROIAuto::getXYPointsFromDirectionPts(&small, 2, 1);
    EXPECT_EQ((std::vector<uint32_t>(xs2, xs2 + 4)), (std::vector<uint32_t>{0, 1, 9, 9}));
}

TEST(RoiObject, SizeScaleRadiusAndAngleSign)
{
    // The radius is half the shorter side and the scale is each side divided by that side: 4 x 2
    // gives radius 1 and scales 2 and 1. A negative width keeps its sign in the scale (-2) but
    // getSize returns 4. A zero size keeps scale 1 with radius 0, so nothing becomes 0 / 0.
    struct Case {
        double w, h, sx, sy, r, gw, gh;
    } cases[] = {{4, 2, 2, 1, 1, 4, 2}, {2, 4, 1, 2, 1, 2, 4}, {3, 3, 1, 1, 1.5, 3, 3}, {-4, 2, -2, 1, 1, 4, 2}, {0, 0, 1, 1, 0, 0, 0}};
    for (const Case& c : cases) {
        CROICircle roi;
        roi.setSize(c.w, c.h);
        double sx = 0, sy = 0, w = 0, h = 0;
        roi.getScale(sx, sy);
        roi.getSize(w, h);
        EXPECT_DOUBLE_EQ(sx, c.sx);
        EXPECT_DOUBLE_EQ(sy, c.sy);
        EXPECT_DOUBLE_EQ(roi.getRadius(), c.r);
        EXPECT_DOUBLE_EQ(w, c.gw);
        EXPECT_DOUBLE_EQ(h, c.gh);
    }
    CROIRectangle roi;
    roi.setRotationAngle(30);
    // The getter returns the negated angle, so handing its result back to setRotationAngle would
    // mirror the ROI. rotateObject adds in the setter's sense: 30 + 10 reads as -40.
    EXPECT_DOUBLE_EQ(roi.getRotationAngle(), -30);
    roi.rotateObject(10);
    EXPECT_DOUBLE_EQ(roi.getRotationAngle(), -40);
}

TEST(RoiObject, CornersLabelLineAndLockedMove)
{
    CROIRectangle roi;
    roi.setObjectType(0x10000002);
    roi.setSize(4, 2);
    double c[8];
    roi.getRectCoords(c);
    // Corners run counter-clockwise from the upper left as x, y pairs, with y pointing up and the
    // centre at (0, 0).
    EXPECT_EQ((std::vector<double>(c, c + 8)), (std::vector<double>{-2, 1, -2, -1, 2, -1, 2, 1}));
    double x = 0, y = 0;
    // The connector starts at the middle of the top edge, here (0, 1); a larger pair of factors
    // lifts it further from the centre.
    roi.getLabelLinePos(x, y, {1, 1});
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 1);
    roi.getLabelLinePos(x, y, {2, 3});
    EXPECT_DOUBLE_EQ(y, 3);

    // The label follows a rotation by as much as its connector's start moved.
    roi.setROIName("ROI 1");
    roi.createLabel();
    roi.setDefaultLabelPos();
    double lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
    roi.getROILabelPos(lx0, ly0);
    roi.setRotationAngle(90);
    roi.getROILabelPos(lx1, ly1);
    roi.getLabelLinePos(x, y, {1, 1});
    // The 0.0 and 1.0 are the connector's start before the rotation, as found above with the same
    // factors {1, 1}. Comparing differences leaves out how far the label stands from the ROI.
    EXPECT_NEAR(lx1 - lx0, x - 0.0, 1e-9);
    EXPECT_NEAR(ly1 - ly0, y - 1.0, 1e-9);

    CROICircle locked;
    locked.setCenterPos(10, 10);
    locked.createLabel();
    locked.setIsLockedPosition(true);
    locked.moveObject(5, 5);
    locked.getCenterPos(x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    locked.getLabel()->getPosition(x, y);
    // No default position was set, so the label still has x = 0; a move that got past the lock
    // would have made it 5.
    EXPECT_DOUBLE_EQ(x, 0);
}

TEST(RoiObject, DefaultLabelPosition_AboveTheROIWithoutView)
{
    CROICircle roi;
    roi.setCenterPos(10, 10);
    roi.setSize(2, 4);
    roi.createLabel();
    roi.setDefaultLabelPos();
    double x = 0, y = 0;
    roi.getROILabelPos(x, y);
    // Without a view the tool zoom factor is 1: centre y + h / 2 + label length.
    EXPECT_DOUBLE_EQ(x, 10);
    // 10 + 4 / 2 + 20 = 32, with 20 as the default label length.
    EXPECT_DOUBLE_EQ(y, 32);
    EXPECT_EQ(roi.getLabel()->getParent(), &roi);
}

TEST(RoiObject, CopyRules_ResetStateAndOwnLabel)
{
    CROIContour source;
    source.setObjectType(0x1000000F);
    source.setROIName("ROI 4");
    // The values up to the unit vector differ from a new ROI's, so that a reset in the copy can be
    // told from a value carried over.
    source.setClickNumber(QStringLiteral("C1"));
    source.setMeasuredString(QStringLiteral("1.000e+00"));
    source.setROIDirty(false);
    source.setIsShown(false);
    source.setROILabelLength(55);
    source.setLabelUnitVecs(1, 0);
    source.getSubjectROI()->setROI(QStringLiteral("Subject 1"));
    source.getBackgroundROI()->setROI(QStringLiteral("BKG 2"));
    const Coord2d pts[3] = {{0, 0}, {4, 1}, {2, 5}};
    source.setEdgeCoords(pts, 3);
    source.setRotationAngle(45);
    source.createLabel();

    CROIContour copy(source);
    EXPECT_TRUE(copy.getClickNumber().isEmpty());
    EXPECT_TRUE(copy.getMeasuredString().isEmpty());
    EXPECT_TRUE(copy.isROIDirty());
    EXPECT_TRUE(copy.isShown());
    EXPECT_DOUBLE_EQ(copy.getROILabelLength(), 20);
    double dx = 0, dy = 0;
    copy.getLabelUnitVecs(dx, dy);
    EXPECT_DOUBLE_EQ(dy, 1);
    EXPECT_EQ(copy.getSubjectROI()->getROI(), QStringLiteral("Subject 1"));
    EXPECT_EQ(copy.getBackgroundROI()->getROI(), QStringLiteral("BKG 2"));
    ASSERT_NE(copy.getLabel(), nullptr);
    EXPECT_NE(copy.getLabel(), source.getLabel());
    // A copied label has no parent yet, unlike one made by createLabel.
    EXPECT_EQ(copy.getLabel()->getParent(), nullptr);
    EXPECT_EQ(copy.getLabel()->getLabelText(), QStringLiteral("ROI 4"));

    // A contour's corners are the bounding box of its points whatever its angle; the points are
    // its own.
    double c[8];
    copy.getRectCoords(c);
    EXPECT_EQ((std::vector<double>(c, c + 8)), (std::vector<double>{0, 5, 0, 0, 4, 0, 4, 5}));
    Coord2d* pPoints = nullptr;
    long n = 0;
    copy.getEdgeCoords(&pPoints, n);
    // getEdgeCoords hands out a new array that the caller must free with delete[].
    std::unique_ptr<Coord2d[]> owned(pPoints);
    // If this array were the contour's own, the smallest x would become 2 instead of 0.
    pPoints[0].x = 99;
    copy.getRectCoords(c);
    EXPECT_DOUBLE_EQ(c[0], 0);

    // Assignment keeps the receiver's label object, which takes the other's state.
    CROIContour other;
    other.setROIName("ROI 9");
    other.createLabel();
    CROILabel* pOwnLabel = other.getLabel();
    other = source;
    // Pointers to the receiver's label therefore stay valid across an assignment.
    EXPECT_EQ(other.getLabel(), pOwnLabel);
    EXPECT_EQ(other.getROIName(), QStringLiteral("ROI 4"));
    EXPECT_EQ(other.getLabel()->getLabelText(), QStringLiteral("ROI 4"));
}

TEST(RoiObject, ContourMoveAndExtremities)
{
    CROIContour roi;
    roi.setObjectType(0x1000000F);
    const Coord2d square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    roi.setEdgeCoords(square, 4);
    double e[8];
    roi.getExtremityCoords(e);
    // Later points win ties: leftmost (0, 1), lowest (1, 0), rightmost (1, 1), highest (0, 1).
    EXPECT_EQ((std::vector<double>(e, e + 8)), (std::vector<double>{0, 1, 1, 0, 1, 1, 0, 1}));

    roi.setStartPoints(0, 0);
    // For a contour the lock holds the centre only: the points and the start point still move,
    // whereas the locked circle above stays where it is.
    roi.setIsLockedPosition(true);
    roi.moveObject(2, -1);
    Coord2d* pPoints = nullptr;
    long n = 0;
    roi.getEdgeCoords(&pPoints, n);
    std::unique_ptr<Coord2d[]> owned(pPoints);
    EXPECT_DOUBLE_EQ(pPoints[0].x, 2);
    EXPECT_DOUBLE_EQ(pPoints[0].y, -1);
    double sx = 0, sy = 0, cx = 0, cy = 0;
    roi.getStartPoints(sx, sy);
    roi.getCenterPos(cx, cy);
    EXPECT_DOUBLE_EQ(sx, 2);
    EXPECT_DOUBLE_EQ(cx, 0); // the lock keeps the centre
}

TEST(RoiObject, GridDefaultsAndAssociations)
{
    CROIGrid grid;
    int c = 0, r = 0;
    grid.getGridSize(c, r);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 5);

    CROISubject subject;
    EXPECT_EQ(subject.getClickNumber(), QStringLiteral("_none_"));
    subject.setScannedChipSubjectID(QStringLiteral("AB12"));
    // Storing a text is not enough to count as assigned: these four characters do not, the six
    // below do.
    EXPECT_FALSE(subject.isAlreadyAssignedScannedID());
    subject.setScannedChipSubjectID(QStringLiteral("A1B2C3"));
    EXPECT_TRUE(subject.isAlreadyAssignedScannedID());
    // Texts that records keep lose their field and line separators.
    subject.setLabel(QStringLiteral("left;mouse\r\n"));
    // Each separator becomes one space, so \r\n leaves two and the length stays the same.
    EXPECT_EQ(subject.getLabel(), QStringLiteral("left mouse  "));

    CROICircle roi;
    roi.setMasterBackgroundType(CROIBase::MASTER_BKG_SEQUENCE);
    EXPECT_TRUE(roi.isSequenceMasterBkg());
    EXPECT_FALSE(roi.isClickMasterBkg());
}

TEST(RoiLabel, DisplayedTextAndIds)
{
    // Each label, copies too, takes the next id; in a process of its own (as ctest runs every
    // test) the first label is 100001.
    const long lNext = CROILabel::peekNextLabelID();
    // Peeking uses up no id. The fixed numbers are checked only if the counter stands at its
    // start, because earlier tests in the same process may have moved it.
    const bool bFirstOfProcess = lNext == 100001;
    CROILabel first;
    EXPECT_EQ(first.getLabelID(), lNext);
    CROILabel copy(first);
    EXPECT_EQ(copy.getLabelID(), lNext + 1);
    if (bFirstOfProcess) {
        EXPECT_EQ(first.getLabelID(), 100001);
        EXPECT_EQ(copy.getLabelID(), 100002);
    }

    CROIRectangle roi;
    roi.setROIName("ROI 1");
    roi.createLabel();
    CROILabel* pLabel = roi.getLabel();
    // The placeholder for no association is matched in any letter case, and neither the background
    // nor the threshold is then displayed.
    roi.setAssociatedBkgLabel(QStringLiteral("_NONE_"));
    roi.setThresholdPercentage(QStringLiteral("_none_"));
    pLabel->setLabelText("ROI 1");
    EXPECT_EQ(pLabel->getDisplayedText(), QStringLiteral("ROI 1"));
    roi.setThresholdPercentage(QStringLiteral("40"));
    roi.setAssociatedBkgLabel(QStringLiteral("BKG 1"));
    roi.setMeasuredString(QStringLiteral("1.5e+06"));
    // Setting values on the ROI is enough to change the displayed text, with no call on the label
    // in between. The percent sign is added for display; the ROI is given just 40.
    EXPECT_EQ(pLabel->getDisplayedText(), QStringLiteral("ROI 1(BKG 1)[40%]=1.5e+06"));
    EXPECT_GT(pLabel->getTextWidth(), 0);
    pLabel->setLabelText(nullptr);
    // A null text is accepted and becomes a single space, not an empty string.
    EXPECT_EQ(pLabel->getLabelText(), QStringLiteral(" "));
    pLabel->setLabelText("a;b");
    EXPECT_EQ(pLabel->getLabelText(), QStringLiteral("a b"));
}

TEST(RoiLabel, Ids_WrapBeforeTheHandleNames)
{
    // Labels are made and dropped for every copy; their ids must never reach the picking names of
    // the selection handles (1000000 to 1000003).
    // The ids run through 100001 .. 999999 and start again.
    const long lFirst = CROILabel::peekNextLabelID();
    // The range holds 899999 ids, so this count passes the wrap wherever the counter stands at the
    // start.
    const long nLabels = 900010;
    long lLast = 0;
    for (long i = 0; i < nLabels; ++i) {
        CROILabel label;
        lLast = label.getLabelID();
        // ASSERT ends the test at the first bad id; EXPECT could report hundreds of thousands.
        ASSERT_LT(lLast, 1000000);
        ASSERT_GT(lLast, 100000);
    }
    // Destroyed labels give no id back, so the last id follows from the count alone. Starting at
    // 100001: 900009 % 899999 = 10, which gives 100011.
    EXPECT_EQ(lLast, 100001 + (lFirst - 100001 + nLabels - 1) % 899999);
}
