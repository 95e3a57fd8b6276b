// The single-image view under the mouse: picking handles and tags, drawing and moving the crop
// rectangle, zooming to a dragged area, and the print image of a crop.

#include "GlTestSupport.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/views/HXSTag.h"

#include <QMenu>
#include <QSignalSpy>

using hxgltest::clickClosingMenu;
using hxgltest::drag;
using hxgltest::sendMouse;
using hxviewtest::ProbeView;

namespace {

// A 400 x 400 image in a 300 x 300 widget: a view of 296 x 296 at (2, 2), so view coordinates are
// window coordinates shifted by 2.
struct SquareView {
    SquareView()
        : image(hxviewtest::floatImage(400, 400, [](int x, int y) { return (x + y) % 97; }))
    {
        view.resize(300, 300);
        view.setImage(&image);
        view.grabFramebuffer(); // initialises GL and lays the view out
    }
    // Widget position (y from the top) of a view point.
    QPointF at(double x, double y) const { return QPointF(2 + x, 300 - (2 + y)); }
    CILImage image;
    ProbeView view;
};

} // namespace

TEST(SimpleImageViewMouse, Crop_DragNewRectangle_KeptAndNormalised)
{
    SquareView s;
    QSignalSpy modified(&s.view, &CHXSSimpleImageView::cropModifiedSignal);
    s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
    drag(s.view, s.at(50, 250), s.at(150, 100));
    ASSERT_TRUE(s.view.isCropShown());
    const tag_hxscord c = s.view.getCropRect();
    EXPECT_NEAR(c.x1, 50, 0.6);
    EXPECT_NEAR(c.y1, 250, 0.6);
    EXPECT_NEAR(c.x2, 150, 0.6);
    EXPECT_NEAR(c.y2, 100, 0.6);
    const tag_hxscord n = s.view.getNormalisedCropRect();
    EXPECT_NEAR(n.x1, 50.0 / 296, 0.003);
    EXPECT_NEAR(n.y1, 1 - 250.0 / 296, 0.003);
    EXPECT_NEAR(n.x2, 150.0 / 296, 0.003);
    EXPECT_NEAR(n.y2, 1 - 100.0 / 296, 0.003);
    EXPECT_GT(modified.count(), 0);
    EXPECT_EQ(modified.last().at(0).toInt(), 1);
}

TEST(SimpleImageViewMouse, Crop_FiveUnitsOrLess_DiscardedWithSignal)
{
    SquareView s;
    QSignalSpy modified(&s.view, &CHXSSimpleImageView::cropModifiedSignal);
    s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
    drag(s.view, s.at(100, 100), s.at(104, 104));
    EXPECT_FALSE(s.view.isCropShown());
    EXPECT_FLOAT_EQ(s.view.getCropRect().x2, 0.0f);
    ASSERT_GT(modified.count(), 0);
    EXPECT_EQ(modified.last().at(0).toInt(), 1);
}

TEST(SimpleImageViewMouse, Crop_DragOutlineWhileZoomed_MovesTenViewUnits)
{
    SquareView s;
    s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
    drag(s.view, s.at(60, 60), s.at(200, 200));
    ASSERT_TRUE(s.view.isCropShown());
    ASSERT_TRUE(s.view.onZoomIn());
    s.view.grabFramebuffer();
    const tag_hxscord before = s.view.getCropRect();
    // A point on the left edge of the rectangle, away from its handles, in the zoomed window.
    const tag_hxscord z = s.view.zoomRect();
    const double zx = s.view.zoomX();
    const double wx = 2 + (before.x1 - z.x1) * zx;
    const double wy = 2 + (140 - z.y2) * zx;
    const QPointF on(wx, 300 - wy);
    drag(s.view, on, on + QPointF(10, 0), 1);
    const tag_hxscord after = s.view.getCropRect();
    EXPECT_NEAR(after.x1 - before.x1, 10.0, 1e-3);
    EXPECT_NEAR(after.x2 - before.x2, 10.0, 1e-3);
    EXPECT_NEAR(after.y1, before.y1, 1e-3);
}

// A press of another button than the left one on the crop outline marks the rectangle as held:
// away from the outline the pointer keeps the size-all cursor until a left release, and the
// rectangle does not move. The right button still opens the context menu; a press off the outline
// marks nothing.
TEST(SimpleImageViewMouse, Crop_OtherButtonOnOutline_SizeAllCursorKeptAndMenuAsBefore)
{
    const struct {
        const char* name;
        Qt::MouseButton button;
        bool bOnOutline;
        Qt::CursorShape afterLeaving;
    } cases[] = {
        {"right press on the outline", Qt::RightButton, true, Qt::SizeAllCursor},
        {"middle press on the outline", Qt::MiddleButton, true, Qt::SizeAllCursor},
        {"right press off the outline", Qt::RightButton, false, Qt::CrossCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SquareView s;
        ASSERT_TRUE(hxgltest::showAndWait(s.view));
        s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
        drag(s.view, s.at(100, 100), s.at(200, 200));
        ASSERT_TRUE(s.view.isCropShown());
        s.view.grabFramebuffer();
        const tag_hxscord before = s.view.getCropRect();
        // The left edge between its corner and its middle handle, or a point inside the rectangle.
        const QPointF outline = s.at(100, 125);
        const QPointF pos = c.bOnOutline ? outline : s.at(160, 170);
        const QPointF inside = s.at(150, 180);
        sendMouse(s.view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view.cursor().shape(), c.bOnOutline ? Qt::SizeAllCursor : Qt::CrossCursor);
        QMenu* pMenu = s.view.getContextMenu();
        EXPECT_EQ(clickClosingMenu(s.view, pos, c.button, pMenu), c.button == Qt::RightButton);
        EXPECT_FALSE(pMenu->isVisible());
        sendMouse(s.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view.cursor().shape(), c.afterLeaving);
        sendMouse(s.view, QEvent::MouseMove, inside + QPointF(10, -10), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view.cursor().shape(), c.afterLeaving);
        const tag_hxscord after = s.view.getCropRect();
        EXPECT_FLOAT_EQ(after.x1, before.x1);
        EXPECT_FLOAT_EQ(after.y1, before.y1);
        EXPECT_FLOAT_EQ(after.x2, before.x2);
        EXPECT_FLOAT_EQ(after.y2, before.y2);
        EXPECT_TRUE(s.view.isCropShown());

        // A left click on the outline, released there, ends the mark.
        clickClosingMenu(s.view, outline, Qt::LeftButton, pMenu);
        sendMouse(s.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view.cursor().shape(), Qt::CrossCursor);
        EXPECT_FLOAT_EQ(s.view.getCropRect().x1, before.x1);
    }
}

TEST(SimpleImageViewMouse, Press_CropCornerUnderTag_HandleWinsOverTag)
{
    SquareView s;
    s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
    drag(s.view, s.at(100, 100), s.at(200, 200));
    ASSERT_TRUE(s.view.isCropShown());
    s.view.grabFramebuffer();
    // A tag whose box covers the corner (100, 100).
    s.view.setRightClick(96.0f, 94.0f);
    s.view.InsertTag(false);
    s.view.grabFramebuffer();
    sendMouse(s.view, QEvent::MouseMove, s.at(100, 100), Qt::NoButton, Qt::NoButton);
    sendMouse(s.view, QEvent::MouseButtonPress, s.at(100, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s.view.heldHandle(), 8);
    sendMouse(s.view, QEvent::MouseButtonRelease, s.at(100, 100), Qt::LeftButton, Qt::NoButton);
    // Away from the corner, over the tag's box, the tag is picked.
    sendMouse(s.view, QEvent::MouseMove, s.at(110, 130), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(s.view.lastPick(), 99);
}

TEST(SimpleImageViewMouse, Crop_DragCorner_CornerFollowsPointer)
{
    SquareView s;
    s.view.action(QStringLiteral("Crop Area"))->setChecked(true);
    drag(s.view, s.at(100, 100), s.at(200, 200));
    ASSERT_TRUE(s.view.isCropShown());
    s.view.grabFramebuffer();
    sendMouse(s.view, QEvent::MouseMove, s.at(100, 100), Qt::NoButton, Qt::NoButton);
    sendMouse(s.view, QEvent::MouseButtonPress, s.at(100, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s.view.heldHandle(), 8);
    sendMouse(s.view, QEvent::MouseMove, s.at(120, 80), Qt::NoButton, Qt::LeftButton);
    sendMouse(s.view, QEvent::MouseButtonRelease, s.at(120, 80), Qt::LeftButton, Qt::NoButton);
    const tag_hxscord c = s.view.getCropRect();
    EXPECT_NEAR(c.x1, 120, 0.6);
    EXPECT_NEAR(c.y1, 80, 0.6);
    EXPECT_NEAR(c.x2, 200, 0.6);
    EXPECT_NEAR(c.y2, 200, 0.6);
}

TEST(SimpleImageViewMouse, DoTagSelection_OverlappingTags_LaterOnePicked)
{
    SquareView s;
    s.view.setRightClick(50.0f, 50.0f);
    s.view.InsertTag(false);
    s.view.InsertTag(false);
    s.view.grabFramebuffer();
    sendMouse(s.view, QEvent::MouseMove, s.at(70, 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(s.view.lastPick(), 99);
    EXPECT_EQ(s.view.pickedTag(), 52);
    // Dragging the picked tag moves its box, not its anchor.
    drag(s.view, s.at(70, 80), s.at(120, 80));
    CHXSTag* pTag = s.view.getTagList()[1];
    EXPECT_NEAR(pTag->getCoordinates().x, 100.0, 1.0);
    EXPECT_FLOAT_EQ(pTag->getStartPt().x, 50.0f);
}

TEST(SimpleImageViewMouse, ZoomArea_DragAndEscape_ZoomsOrCancels)
{
    SquareView s;
    s.view.action(QStringLiteral("Zoom Area"))->setChecked(true);
    drag(s.view, s.at(100, 100), s.at(50, 200));
    const tag_hxscord z = s.view.zoomRect();
    // The dragged (50, 200)-(100, 100) becomes the zoom rectangle, widened to the square view.
    EXPECT_NEAR(z.y1, 200, 0.6);
    EXPECT_NEAR(z.y2, 100, 0.6);
    EXPECT_NEAR((z.x1 + z.x2) / 2, 75, 0.6);
    EXPECT_NEAR(s.view.zoomX(), 296.0 / 100.0, 0.02);
    EXPECT_FLOAT_EQ(s.view.zoomAreaRect().x2, 0.0f);

    SquareView c;
    c.view.action(QStringLiteral("Zoom Area"))->setChecked(true);
    sendMouse(c.view, QEvent::MouseMove, c.at(100, 100), Qt::NoButton, Qt::NoButton);
    sendMouse(c.view, QEvent::MouseButtonPress, c.at(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(c.view, QEvent::MouseMove, c.at(50, 200), Qt::NoButton, Qt::LeftButton);
    hxgltest::sendKey(c.view, Qt::Key_Escape);
    sendMouse(c.view, QEvent::MouseButtonRelease, c.at(50, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(c.view.zoomX(), 1.0f);
    EXPECT_FLOAT_EQ(c.view.zoomRect().x2, 296.0f);
    EXPECT_FLOAT_EQ(c.view.zoomAreaRect().x2, 0.0f);
}

// With "Zoom Area" ticked, a click that starts no zoom-area drag (one beside the view, where the
// ruler strip lies, or one on a tag) leaves the view where it is: zoomed in and then panned, it
// does not jump back to where the zoom left it.
TEST(SimpleImageViewMouse, ZoomArea_ClickBesideTheViewOrOnATag_LeavesTheView)
{
    for (const bool bTag : {false, true}) {
        SCOPED_TRACE(bTag ? "on a tag" : "beside the view");
        SquareView s;
        QPointF pos = s.at(-1.8, 150);
        if (bTag) {
            s.view.setRightClick(50.0f, 50.0f);
            s.view.InsertTag(false);
            s.view.grabFramebuffer();
            pos = s.at(70, 80);
        }
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(s.view.onZoomIn());
        s.view.action(QStringLiteral("Pan View"))->setChecked(true);
        drag(s.view, s.at(150, 150), s.at(170, 150), 1);
        s.view.action(QStringLiteral("Zoom Area"))->setChecked(true);
        const tag_hxscord before = s.view.zoomRect();
        const float fZoom = s.view.zoomX();
        ASSERT_GT(fZoom, 1.0f);
        sendMouse(s.view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        if (bTag) {
            ASSERT_EQ(s.view.pickedTag(), s.view.getTagList().first()->getName());
        }
        sendMouse(s.view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(s.view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        s.view.grabFramebuffer();
        const tag_hxscord after = s.view.zoomRect();
        EXPECT_FLOAT_EQ(after.x1, before.x1);
        EXPECT_FLOAT_EQ(after.x2, before.x2);
        EXPECT_FLOAT_EQ(after.y1, before.y1);
        EXPECT_FLOAT_EQ(after.y2, before.y2);
        EXPECT_FLOAT_EQ(s.view.zoomX(), fZoom);
    }
}

TEST(SimpleImageViewMouse, Pan_DragWhileZoomed_MovesZoomRectangle)
{
    SquareView s;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(s.view.onZoomIn());
    s.view.action(QStringLiteral("Pan View"))->setChecked(true);
    const tag_hxscord before = s.view.zoomRect();
    const float panBefore = s.view.panX();
    drag(s.view, s.at(150, 150), s.at(170, 150), 1);
    EXPECT_NEAR(s.view.zoomRect().x1, before.x1 - 20 / s.view.zoomX(), 1e-3);
    EXPECT_NEAR(s.view.panX(), panBefore + 20, 1e-3);
}

TEST(SimpleImageViewMouse, GetPrintImage_Crop_PartOfFrame)
{
    hxviewtest::ViewPreferences prefs;
    CILImage image = hxviewtest::floatImage(400, 200, [](int x, int y) { return (x * 7 + y * 3) % 100; });
    image.setColorTable(HXS_CT_RAINBOW, 0.0, 100.0);
    ProbeView view;
    view.resize(300, 300);
    view.setImage(&image);
    const QImage frame = view.grabFramebuffer();
    EXPECT_EQ(view.getPrintImage(true).size(), frame.size()); // no crop rectangle: whole frame
    view.cropRect() = tag_hxscord{10, 20, 110, 120};
    view.setNewCrop(false);
    const QImage cropped = view.getPrintImage(true);
    ASSERT_EQ(cropped.size(), QSize(100, 100));
    EXPECT_EQ(cropped, frame.copy(12, 104, 100, 100));
    EXPECT_EQ(view.getPrintImage(false).size(), frame.size());
    view.cropRect() = tag_hxscord{10, 20, 10, 120};
    EXPECT_EQ(view.getPrintImage(true).size(), frame.size());
}

// The handles both views move alike (distance ends, profile lines) dragged in the single view;
// ImageViewMouse drags the same handles in the dataset view.
TEST(SimpleImageViewMouse, SharedHandles_DistanceEndAndProfileLine_FollowThePointer)
{
    SquareView s;
    s.view.showDistance(tag_hxscord{60.0f, 150.0f, 240.0f, 150.0f});
    drag(s.view, s.at(60, 150), s.at(100, 200));
    tag_hxscord line = s.view.distanceLine();
    EXPECT_NEAR(line.x1, 100, 0.6);
    EXPECT_NEAR(line.y1, 200, 0.6);
    EXPECT_FLOAT_EQ(line.x2, 240.0f);
    // The second end; a drag that leaves the view keeps the end where it last was inside.
    drag(s.view, s.at(240, 150), s.at(200, 80));
    line = s.view.distanceLine();
    EXPECT_NEAR(line.x2, 200, 0.6);
    EXPECT_NEAR(line.y2, 80, 0.6);
    drag(s.view, s.at(200, 80), s.at(400, 80));
    EXPECT_LT(s.view.distanceLine().x2, 296.5f);

    SquareView p;
    p.view.showHorizontalProfile(true);
    p.view.profileLine() = tag_hxscord{0.0f, 100.0f, 296.0f, 100.0f};
    drag(p.view, p.at(150, 100), p.at(150, 180));
    EXPECT_NEAR(p.view.profileLine().y1, 180, 0.6);
}
