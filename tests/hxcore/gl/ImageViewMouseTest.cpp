// The dataset view under the mouse with the Image Adjust tools: zooming to a dragged area and
// cancelling it with Escape, panning while zoomed, and moving a corner of the crop rectangle.

#include "GlTestSupport.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSTag.h"

using hxgltest::drag;
using hxgltest::sendMouse;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

// A shown dataset view of a 64 x 64 acquisition; the tools are switched in its layout controls, as
// the Tool Palette does.
struct MouseScene {
    MouseScene()
        : acquisition(64, 64, [](int x, int y) { return 100 + x + y; }, [](int, int) { return 500; })
    {
        dataset = acquisition.dataset();
        dataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
        view = std::make_unique<ProbeImageView>(dataset);
        view->resize(260, 260);
        view->setImageDetails(dataset->getImage(HXS_IMAGE_LUMINESCENT));
        shown = hxgltest::showAndWait(*view);
        if (shown)
            view->grabFramebuffer();
    }
    bool ready() const { return acquisition.status() == HXS_NO_PROBLEM && shown; }
    SLayoutControl* layout() const { return dataset->getToolInfo()->getLayout(); }
    // Widget position (y from the top) of a point at fractions of the image's rectangle.
    QPointF at(double fx, double fy) const
    {
        const tag_hxscord r = view->getImageRect();
        return QPointF(r.x1 + fx * r.x2, view->height() - (r.y1 + fy * r.y2));
    }
    double imageWidth() const { return view->getImageRect().x2; }
    // Switches the crop tool on and drags a rectangle from a quarter to three quarters of the
    // image; the rectangle as drawn.
    tag_hxscord drawCrop()
    {
        layout()->bCrop = true;
        drag(*view, at(0.25, 0.25), at(0.75, 0.75));
        view->grabFramebuffer();
        return view->cropRect();
    }

    hxviewtest::ViewPreferences prefs;
    Acquisition acquisition;
    CHXSDataset* dataset = nullptr;
    std::unique_ptr<ProbeImageView> view;
    bool shown = false;
};

} // namespace

TEST(ImageViewMouse, ZoomArea_DragAndEscape_ZoomsOrCancels)
{
    MouseScene s;
    ASSERT_TRUE(s.ready());
    s.layout()->bZoomRect = true;
    drag(*s.view, s.at(0.25, 0.25), s.at(0.5, 0.75));
    EXPECT_GT(s.view->zoomX(), 1.5f);
    EXPECT_FLOAT_EQ(s.view->zoomAreaRect().x2, 0.0f);

    MouseScene c;
    ASSERT_TRUE(c.ready());
    c.layout()->bZoomRect = true;
    const tag_hxscord before = c.view->zoomRect();
    sendMouse(*c.view, QEvent::MouseMove, c.at(0.25, 0.25), Qt::NoButton, Qt::NoButton);
    sendMouse(*c.view, QEvent::MouseButtonPress, c.at(0.25, 0.25), Qt::LeftButton, Qt::LeftButton);
    sendMouse(*c.view, QEvent::MouseMove, c.at(0.5, 0.75), Qt::NoButton, Qt::LeftButton);
    hxgltest::sendKey(*c.view, Qt::Key_Escape);
    sendMouse(*c.view, QEvent::MouseButtonRelease, c.at(0.5, 0.75), Qt::LeftButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(c.view->zoomX(), 1.0f);
    EXPECT_FLOAT_EQ(c.view->zoomRect().x2, before.x2);
    EXPECT_FLOAT_EQ(c.view->zoomAreaRect().x2, 0.0f);
}

// With the zoom-by-rectangle tool on, a click that drags no zoom area (one beside the image, where
// the ruler strip lies, or one on a tag) leaves the view where it is: zoomed in and then panned, it
// does not jump back to where the zoom left it.
TEST(ImageViewMouse, ZoomArea_ClickBesideTheImageOrOnATag_LeavesTheView)
{
    for (const bool bTag : {false, true}) {
        SCOPED_TRACE(bTag ? "on a tag" : "beside the image");
        MouseScene s;
        ASSERT_TRUE(s.ready());
        const tag_hxscord r = s.view->getImageRect();
        ASSERT_GE(r.x1, 2.0f);
        QPointF pos(r.x1 / 2, s.view->height() / 2.0);
        if (bTag) {
            s.view->setRightClick(s.view->getViewWidth() * 0.4f, s.view->getViewHeight() * 0.4f);
            s.view->insertTag();
            s.view->grabFramebuffer();
            // The middle of the tag's box, which is drawn over the whole view whatever the zoom.
            const CHXSTag* pTag = s.view->getTagList().last();
            const tag_hxspt p = pTag->getCoordinates();
            const double vx = p.x - 2 + pTag->getWidth() / 2.0, vy = p.y - 3 + pTag->getHeight() / 2.0;
            pos = QPointF(r.x1 + vx / s.view->getViewWidth() * r.x2,
                          s.view->height() - (r.y1 + vy / s.view->getViewHeight() * r.y2));
        }
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(s.view->onZoomIn());
        s.view->grabFramebuffer();
        s.layout()->bPan = true;
        drag(*s.view, QPointF(130, 130), QPointF(150, 130), 1);
        s.layout()->bPan = false;
        s.layout()->bZoomRect = true;
        const tag_hxscord before = s.view->zoomRect();
        const float fZoom = s.view->zoomX();
        ASSERT_GT(fZoom, 1.0f);
        sendMouse(*s.view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        sendMouse(*s.view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*s.view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        s.view->grabFramebuffer();
        const tag_hxscord after = s.view->zoomRect();
        EXPECT_FLOAT_EQ(after.x1, before.x1);
        EXPECT_FLOAT_EQ(after.x2, before.x2);
        EXPECT_FLOAT_EQ(after.y1, before.y1);
        EXPECT_FLOAT_EQ(after.y2, before.y2);
        EXPECT_FLOAT_EQ(s.view->zoomX(), fZoom);
    }
}

TEST(ImageViewMouse, Pan_DragWhileZoomedOrNot_MovesOnlyWhenZoomed)
{
    MouseScene s;
    ASSERT_TRUE(s.ready());
    s.layout()->bPan = true;
    // At the whole image a drag pans nothing.
    const tag_hxscord whole = s.view->zoomRect();
    drag(*s.view, s.at(0.5, 0.5), s.at(0.6, 0.5), 1);
    EXPECT_FLOAT_EQ(s.view->zoomRect().x1, whole.x1);
    EXPECT_FLOAT_EQ(s.view->panX(), 0.0f);

    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(s.view->onZoomIn());
    s.view->grabFramebuffer();
    const tag_hxscord before = s.view->zoomRect();
    const float panBefore = s.view->panX();
    drag(*s.view, QPointF(130, 130), QPointF(150, 130), 1);
    EXPECT_NEAR(s.view->zoomRect().x1, before.x1 - 20 / s.view->zoomX(), 1e-3);
    EXPECT_NEAR(s.view->panX(), panBefore + 20, 1e-3);
}

TEST(ImageViewMouse, Crop_DragCorner_CornerFollowsPointer)
{
    MouseScene s;
    ASSERT_TRUE(s.ready());
    const tag_hxscord before = s.drawCrop();
    ASSERT_TRUE(s.view->cropShown());
    // The first corner is the handle picked under the pointer; it follows the drag.
    sendMouse(*s.view, QEvent::MouseMove, s.at(0.25, 0.25), Qt::NoButton, Qt::NoButton);
    sendMouse(*s.view, QEvent::MouseButtonPress, s.at(0.25, 0.25), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(s.view->heldHandle(), 8);
    sendMouse(*s.view, QEvent::MouseMove, s.at(0.35, 0.15), Qt::NoButton, Qt::LeftButton);
    sendMouse(*s.view, QEvent::MouseButtonRelease, s.at(0.35, 0.15), Qt::LeftButton, Qt::NoButton);
    const tag_hxscord after = s.view->cropRect();
    EXPECT_NEAR(after.x1 - before.x1, 0.1 * s.imageWidth(), 1.0);
    EXPECT_NEAR(after.y1 - before.y1, -0.1 * s.view->getImageRect().y2, 1.0);
    EXPECT_FLOAT_EQ(after.x2, before.x2);
    EXPECT_FLOAT_EQ(after.y2, before.y2);
}

// As in the single view, a right or middle press on the crop outline marks the rectangle as held
// (the pointer keeps the size-all cursor away from it until a left release) and moves nothing;
// the right button still opens the view menu.
TEST(ImageViewMouse, Crop_OtherButtonOnOutline_SizeAllCursorKeptAndMenuAsBefore)
{
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button == Qt::RightButton ? "right press" : "middle press");
        MouseScene s;
        ASSERT_TRUE(s.ready());
        const tag_hxscord before = s.drawCrop();
        ASSERT_TRUE(s.view->cropShown());
        const QPointF outline = s.at(0.25, 0.4);
        const QPointF inside = s.at(0.5, 0.6);
        QMenu* pMenu = s.view->getViewMenu();
        EXPECT_EQ(hxgltest::clickClosingMenu(*s.view, outline, button, pMenu), button == Qt::RightButton);
        EXPECT_FALSE(pMenu->isVisible());
        sendMouse(*s.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view->cursor().shape(), Qt::SizeAllCursor);
        const tag_hxscord after = s.view->cropRect();
        EXPECT_FLOAT_EQ(after.x1, before.x1);
        EXPECT_FLOAT_EQ(after.y1, before.y1);
        EXPECT_FLOAT_EQ(after.x2, before.x2);
        EXPECT_FLOAT_EQ(after.y2, before.y2);
        hxgltest::clickClosingMenu(*s.view, outline, Qt::LeftButton, pMenu);
        sendMouse(*s.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(s.view->cursor().shape(), Qt::CrossCursor);
    }
}

// The handles both views move alike (distance ends, profile lines) dragged in the dataset view;
// SimpleImageViewMouse drags the same handles in the single view.
TEST(ImageViewMouse, SharedHandles_DistanceEndAndProfileLine_FollowThePointer)
{
    MouseScene s;
    ASSERT_TRUE(s.ready());
    s.layout()->bDistance = true;
    s.view->grabFramebuffer(); // the line is placed at its first drawing
    const tag_hxscord before = s.view->distanceLine();
    const tag_hxscord r = s.view->getImageRect();
    ASSERT_GT(before.x2, before.x1);
    // The first end sits a quarter across, half way up.
    drag(*s.view, s.at(0.25, 0.5), s.at(0.4, 0.7));
    tag_hxscord after = s.view->distanceLine();
    EXPECT_NEAR(after.x1, 0.4 * r.x2, 1.0);
    EXPECT_NEAR(after.y1, 0.7 * r.y2, 1.0);
    EXPECT_FLOAT_EQ(after.x2, before.x2);
    s.view->grabFramebuffer();
    drag(*s.view, s.at(0.75, 0.5), s.at(0.6, 0.2));
    after = s.view->distanceLine();
    EXPECT_NEAR(after.x2, 0.6 * r.x2, 1.0);
    EXPECT_NEAR(after.y2, 0.2 * r.y2, 1.0);

    s.layout()->bDistance = false;
    s.layout()->bLineProfile = true;
    s.view->setHorizontalProfileLineCoord(0.5 * r.y2);
    s.view->grabFramebuffer();
    drag(*s.view, s.at(0.5, 0.5), s.at(0.5, 0.8));
    EXPECT_NEAR(s.view->profileLine().y1, 0.8 * r.y2, 1.0);
}

// A press that starts a new crop rectangle while a free-drawn ROI is armed also starts the ROI:
// only the pan cursor and the zoom area wait for another press.
TEST(ImageViewMouse, CropAndFreeDrawing_OnePress_StartsBothTheRectangleAndTheROI)
{
    MouseScene s;
    ASSERT_TRUE(s.ready());
    CROIManager* pManager = s.dataset->roiManager();
    ASSERT_NE(pManager, nullptr);
    pManager->setImageView(s.view.get());
    const int nBefore = pManager->getROIObjectList().count();
    s.layout()->bCrop = true;
    s.view->startFreeDraw(int(0x10000002L));
    drag(*s.view, s.at(0.25, 0.25), s.at(0.6, 0.6));
    EXPECT_TRUE(s.view->cropShown());
    EXPECT_EQ(pManager->getROIObjectList().count(), nBefore + 1) << "the drawn rectangle ROI";
    EXPECT_FALSE(s.view->isFreeDrawArmed());
    pManager->setImageView(nullptr);
}
