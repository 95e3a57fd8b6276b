// The single-image view's layout, zoom, conversions, context menu and tags, without drawing.

#include "ViewTestSupport.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILLineProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

using hxviewtest::ProbeView;

namespace {
// Each pixel holds x + y, a simple ramp. These tests read the image's size and binning but not its
// pixel values, so the content just has to be valid.
CILImage plainImage(int w, int h)
{
    return hxviewtest::floatImage(w, h, [](int x, int y) { return x + y; });
}
} // namespace

// 400x200 in 300x300: a margin of 2 on each side leaves 296, the 2:1 aspect gives 296x148, and
// centring puts the origin at (300 - 148) / 2 = 76. The rulers take 25 units off the viewport's
// width and height, so 296x148 becomes 271x123, and its left edge moves from 2 to 27. The view
// size and origin keep their values without rulers; the pixel zoom follows the reduced viewport
// and then differs per axis: 271/400 = 0.6775 against 123/200 = 0.615.
TEST(SimpleImageViewGeometry, OnLayoutChange_WorkedExamples_ViewportAndPixelZoom)
{
    struct Case {
        const char* name;
        int imageW, imageH, widgetW, widgetH;
        bool bRulers;
        // In a viewport x2 and y2 are a width and a height, not a second corner: {2, 76, 296, 148}
        // ends at x = 298.
        tag_hxscord viewport;
        float viewW, viewH, originX, originY, zoomX, zoomY;
    } cases[] = {
        {"400x200 in 300x300", 400, 200, 300, 300, false, {2, 76, 296, 148}, 296, 148, 2, 76, 0.74f, 0.74f},
        {"with rulers", 400, 200, 300, 300, true, {27, 76, 271, 123}, 296, 148, 2, 76, 271.f / 400, 123.f / 200},
        {"tall image", 100, 200, 300, 300, false, {76, 2, 148, 296}, 148, 296, 76, 2, 1.48f, 1.48f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage image = plainImage(c.imageW, c.imageH);
        ProbeView view;
        view.setImage(&image);
        // The ruler flag has to be set before the layout runs, because the layout is what
        // subtracts the ruler strip.
        view.setDrawScaleFlag(c.bRulers);
        view.layoutFor(c.widgetW, c.widgetH);
        const tag_hxscord vp = view.getImageRect();
        EXPECT_FLOAT_EQ(vp.x1, c.viewport.x1);
        EXPECT_FLOAT_EQ(vp.y1, c.viewport.y1);
        EXPECT_FLOAT_EQ(vp.x2, c.viewport.x2);
        EXPECT_FLOAT_EQ(vp.y2, c.viewport.y2);
        EXPECT_FLOAT_EQ(view.getViewWidth(), c.viewW);
        EXPECT_FLOAT_EQ(view.getViewHeight(), c.viewH);
        EXPECT_FLOAT_EQ(view.originX(), c.originX);
        EXPECT_FLOAT_EQ(view.originY(), c.originY);
        EXPECT_FLOAT_EQ(view.pixelZoomX(), c.zoomX);
        EXPECT_FLOAT_EQ(view.pixelZoomY(), c.zoomY);
    }
}

// The panel depends on the widget's width as well as on the checked action. 199 and 200 pin the
// limit from both sides, so changing the comparison to "greater than" would fail here.
TEST(SimpleImageViewGeometry, OnLayoutChange_ColourBarPanel_OnlyInLargeWidgets)
{
    CILImage image = plainImage(100, 100);
    for (int w : {160, 199, 200, 300}) {
        SCOPED_TRACE(w);
        ProbeView view;
        view.setImage(&image);
        view.action(QStringLiteral("Display Color Bar"))->setChecked(true);
        view.layoutFor(w, 300);
        EXPECT_EQ(view.colorBarPanel(), w >= 200);
        if (w >= 200) {
            // The panel is a strip 90 wide at the right edge. As in the image viewport, x2 is the
            // width: a 300 wide widget gives x1 = 210 and x2 = 90.
            EXPECT_FLOAT_EQ(view.colorBarViewport().x1, w - 90.0f);
            EXPECT_FLOAT_EQ(view.colorBarViewport().x2, 90.0f);
        }
    }
}

// A layout that cannot be made leaves the view width at 0, and the same view must still lay out
// normally afterwards.
TEST(SimpleImageViewGeometry, OnLayoutChange_DegenerateInputs_NoLayout)
{
    ProbeView view;
    view.layoutFor(300, 300); // no image
    EXPECT_FLOAT_EQ(view.getViewWidth(), 0.0f);
    CILImage image = plainImage(10, 10);
    view.setImage(&image);
    // The margins take 4 units in all, so a widget of 3 would leave a negative size. At 100 the
    // same sum gives the 96 expected below.
    view.layoutFor(3, 3); // smaller than its margins
    EXPECT_FLOAT_EQ(view.getViewWidth(), 0.0f);
    view.layoutFor(100, 100);
    EXPECT_FLOAT_EQ(view.getViewWidth(), 96.0f);
}

// Tags are kept in view units, so a layout that changes the view size has to rescale them. Here
// the factor is 200 / 100 = 2, which takes the start point (10, 20) to (20, 40). The box position
// scales by the same factor.
TEST(SimpleImageViewGeometry, Layout_ViewDoubles_TagsAndZoomFollow)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(104, 104); // view 100 x 100
    view.setRightClick(10.0f, 20.0f);
    view.InsertTag(false);
    CHXSTag* pTag = view.getTagList().first();
    // Taken as a copy before the second layout, which changes the tag's own coordinates.
    const tag_hxspt before = pTag->getCoordinates();
    view.layoutFor(204, 204); // view 200 x 200
    EXPECT_FLOAT_EQ(pTag->getStartPt().x, 20.0f);
    EXPECT_FLOAT_EQ(pTag->getStartPt().y, 40.0f);
    EXPECT_FLOAT_EQ(pTag->getCoordinates().x, 2 * before.x);
}

// One step moves each side of the visible rectangle in by 4 units: 0..296 becomes 4..292, which is
// 288 wide. The zoom factor is view size over rectangle size, 296 / 288 = 1.028, and the pan
// brings the rectangle's corner back to the origin: -4 * 1.028 = -4.11.
TEST(SimpleImageViewGeometry, OnZoomIn_SquareView_RectangleFactorsAndPan)
{
    CILImage image = plainImage(400, 400);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(300, 300); // view 296 x 296
    ASSERT_TRUE(view.onZoomIn());
    const tag_hxscord z = view.zoomRect();
    EXPECT_FLOAT_EQ(z.x1, 4);
    // y runs upwards in the zoom rectangle: y1 is the top edge and y2 the bottom, so y1 stays the
    // larger one.
    EXPECT_FLOAT_EQ(z.y1, 292);
    EXPECT_FLOAT_EQ(z.x2, 292);
    EXPECT_FLOAT_EQ(z.y2, 4);
    EXPECT_FLOAT_EQ(view.zoomX(), 296.0f / 288.0f);
    EXPECT_FLOAT_EQ(view.zoomY(), 296.0f / 288.0f);
    EXPECT_NEAR(view.panX(), -4.11, 0.01);
    EXPECT_NEAR(view.panY(), -4.11, 0.01);
    EXPECT_TRUE(view.getIsZoomed());
}

TEST(SimpleImageViewGeometry, OnZoomIn_Repeated_NeverInvertsAndRefusesBelowEightUnits)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(104, 104); // view 100 x 100
    int nAccepted = 0;
    // The cap of 100 keeps a step that is never refused from looping forever; the check on
    // nAccepted below then reports it. With 8 units lost per step, a width of 100 has shrunk to 4
    // after 12 steps, which is below the limit of 8.
    while (view.onZoomIn() && nAccepted < 100)
        ++nAccepted;
    const tag_hxscord z = view.zoomRect();
    EXPECT_LT(z.x1, z.x2);
    EXPECT_GT(z.y1, z.y2);
    EXPECT_LT(nAccepted, 100);
    // A rectangle exactly 8 units wide accepts the step; the empty result goes back to the last
    // accepted rectangle.
    ProbeView exact;
    CILImage image8 = plainImage(8, 8);
    exact.setImage(&image8);
    exact.layoutFor(12, 12); // view 8 x 8
    // Moving both sides in by 4 turns 0..8 into 4..4, which has no width to divide by. The step
    // still returns true, but the rectangle remains 0..8.
    EXPECT_TRUE(exact.onZoomIn());
    EXPECT_FLOAT_EQ(exact.zoomRect().x1, 0.0f);
    EXPECT_FLOAT_EQ(exact.zoomRect().x2, 8.0f);
    EXPECT_FALSE(ProbeView().onZoomIn()); // no image, no rectangle
}

// Zooming out is bounded by the factor: steps are accepted until it has fallen below 0.4, and
// further calls then return false without ending the view's use, since resetView restores factor 1
// and the full rectangle.
TEST(SimpleImageViewGeometry, OnZoomOut_FactorsBelowLimit_Refused)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(104, 104);
    ASSERT_TRUE(view.onZoomOut());
    EXPECT_LT(view.zoomX(), 1.0f);
    int nSteps = 0;
    // The refused call ends the loop, so the state checked below is that of the last accepted
    // step.
    while (view.onZoomOut() && nSteps < 1000)
        ++nSteps;
    EXPECT_LT(view.zoomX(), 0.4f);
    EXPECT_LT(nSteps, 1000);
    EXPECT_FALSE(view.onZoomOut());
    view.resetView();
    EXPECT_FLOAT_EQ(view.zoomX(), 1.0f);
    EXPECT_FALSE(view.getIsZoomed());
    EXPECT_FLOAT_EQ(view.zoomRect().x2, 100.0f);
}

// A view that is not square keeps the visible rectangle at its own aspect, so the image (drawn
// with one zoom factor for both axes) and everything drawn in the zoom projection stay in register.
TEST(SimpleImageViewGeometry, OnZoomIn_WideView_RectangleKeepsViewAspect)
{
    CILImage image = plainImage(200, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(204, 104); // view 200 x 100
    ASSERT_TRUE(view.onZoomIn());
    const tag_hxscord z = view.zoomRect();
    // The width goes from 200 to 192, so the height has to go from 100 to 96. Taking 8 units off
    // both would give 192 / 92 = 2.09 and break the ratio.
    EXPECT_NEAR((z.x2 - z.x1) / (z.y1 - z.y2), 2.0, 1e-4);
    EXPECT_FLOAT_EQ(view.zoomX(), 200.0f / 192.0f);
}

// Object space is a square of 362 x 362 with y upwards, whatever the image's shape; image space
// has y downwards. Image corner (0, 0) is therefore object (0, 362), and object (362, 0) is the
// opposite image corner (400, 200).
TEST(SimpleImageViewGeometry, Conversions_Corners_MatchImageAndObjectSpaces)
{
    CILImage image = plainImage(400, 200);
    image.setBinningFactor(2.0f);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(300, 300);
    double ox = -1, oy = -1;
    view.convertImageToObjectCoords(0, 0, ox, oy);
    EXPECT_DOUBLE_EQ(ox, 0.0);
    EXPECT_DOUBLE_EQ(oy, 362.0);
    double ix = -1, iy = -1;
    view.convertObjectToImageCoords(362, 0, ix, iy, false);
    EXPECT_DOUBLE_EQ(ix, 400.0);
    EXPECT_DOUBLE_EQ(iy, 200.0);
    // The last argument asks for unbinned coordinates: the binning factor of 2 turns (400, 200)
    // into (800, 400).
    view.convertObjectToImageCoords(362, 0, ix, iy, true);
    EXPECT_DOUBLE_EQ(ix, 800.0);
    EXPECT_DOUBLE_EQ(iy, 400.0);
    double dx = 0, dy = 0;
    // Half of the object square is half of the image on each axis: 181 * 400 / 362 = 200 and 181 *
    // 200 / 362 = 100.
    view.convertObjectToImageValues(181, 181, dx, dy, false);
    EXPECT_DOUBLE_EQ(dx, 200.0);
    EXPECT_DOUBLE_EQ(dy, 100.0);
    double rx = 0, ry = 0;
    view.getViewRatio(rx, ry);
    // The ratio is view units per object unit. The view is 296 x 148 while object space is square,
    // so the two axes differ.
    EXPECT_DOUBLE_EQ(rx, 296.0 / 362.0);
    EXPECT_DOUBLE_EQ(ry, 148.0 / 362.0);
    // Takes view units: the middle of the 296 x 148 view is the middle of the image. The binning
    // factor is not applied.
    const tag_hxspt p = view.getImageData(148, 74);
    EXPECT_FLOAT_EQ(p.x, 200.0f);
    EXPECT_FLOAT_EQ(p.y, 100.0f);
}

TEST(SimpleImageViewGeometry, SetImage_SameOrNewSize_FirstDrawOnlyOnChange)
{
    // The third image has the same number of pixels as the others but swapped sides, so width and
    // height have to be compared separately.
    CILImage a = plainImage(10, 20), b = plainImage(10, 20), c = plainImage(20, 10);
    ProbeView view;
    view.setImage(&a);
    view.setFirstDraw(false);
    view.setImage(&b);
    EXPECT_FALSE(view.firstDraw());
    view.setImage(&c);
    EXPECT_TRUE(view.firstDraw());
    view.setImage(nullptr);
    EXPECT_EQ(view.getImageWidth(), 0);
}

TEST(SimpleImageViewGeometry, ShowMenuItems_Masks_VisibilityAndMenuSwitch)
{
    ProbeView view;
    EXPECT_EQ(view.getMenuListItems(), 0xFFFF & ~(128 | 256));
    EXPECT_TRUE(view.showMenuItems(HXS_MENU_ZOOM_IN | HXS_MENU_CROP));
    EXPECT_EQ(view.getMenuListItems(), HXS_MENU_ZOOM_IN | HXS_MENU_CROP);
    // A mask of 0 is accepted and latches the menu off: the next mask is refused and the items
    // stay 0 until -1 restores the default set.
    EXPECT_TRUE(view.showMenuItems(0)); // switches the menu off
    EXPECT_FALSE(view.showMenuItems(HXS_MENU_COLOR_BAR | HXS_MENU_CROP));
    EXPECT_EQ(view.getMenuListItems(), 0);
    EXPECT_TRUE(view.showMenuItems(-1));
    EXPECT_EQ(view.getMenuListItems(), 0xFFFF & ~(128 | 256));
}

TEST(SimpleImageViewGeometry, ToolActions_OneAtATime_AndScaleUnitsText)
{
    ProbeView view;
    QAction* pZoom = view.action(QStringLiteral("Zoom Area"));
    QAction* pPan = view.action(QStringLiteral("Pan View"));
    QAction* pCrop = view.action(QStringLiteral("Crop Area"));
    pCrop->setChecked(true);
    pPan->setChecked(true);
    EXPECT_FALSE(pCrop->isChecked());
    pZoom->setChecked(true);
    EXPECT_FALSE(pPan->isChecked());
    QAction* pUnits = view.action(QStringLiteral("Set scale units in cm"));
    ASSERT_NE(pUnits, nullptr);
    EXPECT_FALSE(pUnits->isVisible());
    view.action(QStringLiteral("Draw Scale"))->setChecked(true);
    EXPECT_TRUE(pUnits->isVisible());
    view.changeScaleUnits();
    // The text names the units a further click would switch to, not the current ones.
    EXPECT_EQ(pUnits->text(), QStringLiteral("Set scale units in pixels"));
    EXPECT_EQ(view.getScaleUnits(), HXS_SCALE_CM);
}

// Tag names are numbers counted up from 50, so the first tag is 51 and an empty list leaves the
// counter at 50.
TEST(SimpleImageViewGeometry, Tags_InsertRemove_NamesLabelsAndBoxPosition)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(104, 104); // view 100 x 100: one view unit per pixel
    // View y runs upwards and image y downwards, so 69.8 in the view is 30.2 in the image. The
    // labels cut off the fraction: 12.7 gives 12, where rounding would give 13.
    view.setRightClick(12.7f, 100.0f - 30.2f);
    view.InsertTag(false);
    view.setRightClick(80.0f, 80.0f); // less than 46 units from the right edge
    view.InsertTag(false);
    ASSERT_EQ(view.getTagList().count(), 2);
    CHXSTag* pFirst = view.getTagList()[0];
    CHXSTag* pSecond = view.getTagList()[1];
    EXPECT_EQ(pFirst->getName(), 51);
    EXPECT_EQ(pSecond->getName(), 52);
    EXPECT_EQ(pFirst->getXLabel(), QStringLiteral("X:12"));
    EXPECT_EQ(pFirst->getYLabel(), QStringLiteral("Y:30"));
    EXPECT_TRUE(pFirst->getPixel().isNull());
    // From 80 a box 46 wide would end at 126, outside the 100 wide view, so it is placed to the
    // left of the click at 34. The start point remains at the click.
    EXPECT_FLOAT_EQ(pSecond->getCoordinates().x, 80.0f - 46.0f);
    EXPECT_FLOAT_EQ(pSecond->getCoordinates().y, 80.0f - 43.0f);
    EXPECT_FLOAT_EQ(pSecond->getStartPt().x, 80.0f);
    EXPECT_TRUE(view.action(QStringLiteral("Remove All Tags"))->isEnabled());

    view.setLastPick(99);
    view.setPickedTag(51);
    view.RemoveTag(false);
    ASSERT_EQ(view.getTagList().count(), 1);
    // The surviving tag was 52 and has been renumbered to close the gap, so a name is not a
    // lasting identity for a tag.
    EXPECT_EQ(view.getTagList()[0]->getName(), 51);
    EXPECT_EQ(view.tagCounter(), 51);
    view.setPickedTag(70); // a stale number removes nothing but renumbers
    view.RemoveTag(false);
    EXPECT_EQ(view.getTagList().count(), 1);
    view.RemoveAllTag(false);
    EXPECT_TRUE(view.getTagList().isEmpty());
    EXPECT_EQ(view.tagCounter(), 50);
    EXPECT_FALSE(view.action(QStringLiteral("Remove All Tags"))->isEnabled());
}

// The message tag sits in the same list and takes part in the numbering. It survives the removal
// as the one remaining tag, so the next inserted tag is 52 and not 51.
TEST(SimpleImageViewGeometry, RemoveAllTag_MessageTagFirst_KeptAndNextNamed52)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(304, 304);
    view.setImageMessageDisplay(QStringLiteral("Image Math Tag"), QStringLiteral("A"));
    view.drawMessage(); // creates the message tag (no GL drawing needed for that step)
    ASSERT_NE(view.messageTag(), nullptr);
    view.setRightClick(10, 10);
    view.InsertTag(false);
    view.InsertTag(false);
    view.RemoveAllTag(false);
    ASSERT_EQ(view.getTagList().count(), 1);
    EXPECT_EQ(view.getTagList().first(), view.messageTag());
    view.InsertTag(false);
    EXPECT_EQ(view.getTagList().last()->getName(), 52);
}

// The expected sizes are measured with the application font at 9 points; a different font or size
// in the view would change both results.
TEST(SimpleImageViewGeometry, CalculateTagWidthAndHeight_Lines_LongestLineAndLineCount)
{
    ProbeView view;
    QFont font = QApplication::font();
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    int w = 0, h = 0;
    QString text = QStringLiteral("ab\ncdef\ngh");
    view.calculateTagWidthAndHeight(w, h, text);
    EXPECT_EQ(h, 3 * metrics.height());
    EXPECT_EQ(w, metrics.horizontalAdvance(QStringLiteral("cdef")));
    QString single = QStringLiteral("single");
    view.calculateTagWidthAndHeight(w, h, single);
    EXPECT_EQ(h, metrics.height());
    EXPECT_EQ(w, metrics.horizontalAdvance(single));
}

TEST(SimpleImageViewGeometry, SetImageMessageDisplay_TooWideOrEmpty_NoMessageTag)
{
    CILImage image = plainImage(100, 100);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(60, 60);
    view.setImageMessageDisplay(QStringLiteral("x"), QString());
    EXPECT_EQ(view.getImageMessage().nBoxWidth, 0);
    view.drawMessage();
    EXPECT_EQ(view.messageTag(), nullptr);
    view.setImageMessageDisplay(QStringLiteral("x"), QStringLiteral("A message far wider than the view"));
    // The measured size is stored even when it exceeds the view, which is 56 units wide here.
    EXPECT_GT(view.getImageMessage().nBoxWidth, view.getViewWidth());
    EXPECT_GT(view.getImageMessage().nBoxHeight, 0);
}

// Outline and point are rounded to whole units before they are compared: the edges become 10, 20,
// 30 and 41, and x = 30.4 counts as 30. A point inside is not on the outline, nor is (5, 20),
// which lies in line with an edge but beyond its end.
TEST(SimpleImageViewGeometry, CropOutline_PointTests_RoundingAndEdges)
{
    ProbeView view;
    view.cropRect() = tag_hxscord{10.2f, 20.0f, 30.0f, 40.6f};
    struct Case {
        double x, y;
        bool bOn;
    } cases[] = {{20, 20, true}, {10, 30, true}, {30.4, 41, true}, {20, 30, false}, {31, 20, false}, {5, 20, false}};
    for (const Case& c : cases)
        EXPECT_EQ(view.isCurrentMousePosiitionOnCropRect(c.x, c.y), c.bOn) << c.x << "," << c.y;
    tag_hxscord r{30, 10, 10, 40};
    // Orders x ascending but y descending: {30, 10, 10, 40} gets x1 = 10 and y1 = 40. The
    // normalised rectangle below is ordered ascending on both axes, so its larger y ends up in y2.
    CHXSSimpleImageView::swapCoordinates(r);
    EXPECT_FLOAT_EQ(r.x1, 10);
    EXPECT_FLOAT_EQ(r.y1, 40);
    tag_hxscord n{0.5f, 0.9f, 0.1f, 0.2f};
    view.setNormalisedCropRect(n);
    EXPECT_FLOAT_EQ(view.getNormalisedCropRect().x1, 0.1f);
    EXPECT_FLOAT_EQ(view.getNormalisedCropRect().y2, 0.9f);
}

TEST(SimpleImageViewGeometry, Profile_VerticalClampAndWideBand_ComputedOnImage)
{
    CILImage image = plainImage(100, 50);
    ProbeView view;
    view.setImage(&image);
    view.layoutFor(304, 154); // view 300 x 150
    view.setProfileType(1);
    view.setProfileLineWidth(5);
    view.setVerticalProfileLineCoord(1.0);
    // The view shows 3 units per pixel, so a band 5 pixels wide covers 15 units, and its centre
    // has to stay 7.5 away from either side: between 7.5 and 292.5.
    EXPECT_FLOAT_EQ(view.profileLine().x1, 7.5f);
    view.setVerticalProfileLineCoord(299.0);
    EXPECT_FLOAT_EQ(view.profileLine().x2, 292.5f);

    QSignalSpy changed(&view, &CHXSSimpleImageView::profileDataChanged);
    QSignalSpy status(&view, &CHXSSimpleImageView::widgetStatusChanged);
    view.setProfileLineWidth(120);
    view.resetLineProfilePosition();
    CILLineProfile profile;
    profile.setLineWidth(120);
    bool bChanged = false;
    EXPECT_EQ(view.calculateLineProfile(&profile, bChanged), 0);
    // The band is limited to the image width, 120 to 100, and after the reset its centre is column
    // 50.
    EXPECT_EQ(profile.lineWidth(), 100);
    EXPECT_EQ(profile.lineNumber(), 50);
    EXPECT_EQ(profile.lineType(), CILLineProfile::ColumnLine);
    auto* pData = static_cast<sAdditionalProfileData*>(profile.getRelatedData());
    ASSERT_NE(pData, nullptr);
    EXPECT_STREQ(pData->szXAxisUnit, "pixels");
    EXPECT_STREQ(pData->szYAxisUnit, "Counts");

    EXPECT_EQ(view.setProfileData(true), 0);
    EXPECT_EQ(changed.count(), 1);
    // One signal in total shows that setting the line width, resetting the position and
    // calculating into a caller's profile send nothing; setProfileData does.
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().at(1).toInt(), 100); // horizontal orientation: the width
    view.setProfileType(7);
    // An unknown type is reported by the return value and sends no further profileDataChanged.
    EXPECT_EQ(view.setProfileData(true), HXS_UNKNOWN_ERROR);
    EXPECT_EQ(changed.count(), 1);
    ProbeView empty;
    EXPECT_EQ(empty.setProfileData(true), HXS_INVALID_POINTER);
}

TEST(SimpleImageViewGeometry, SetProfileUnitText_LongText_CutAndTerminated)
{
    sAdditionalProfileData data;
    setProfileUnitText(data.szXAxisUnit, "a unit text far longer than twenty bytes");
    // The buffer holds 20 bytes, so 19 characters remain beside the terminator. A null text yields
    // an empty string.
    EXPECT_EQ(qstrlen(data.szXAxisUnit), 19u);
    setProfileUnitText(data.szYAxisUnit, nullptr);
    EXPECT_STREQ(data.szYAxisUnit, "");
}
