// ROIs in the dataset view: drawn with the mouse, picked, moved with the arrow keys and drawn in
// the view's frame, through the dataset's real ROI manager.

#include "GlTestSupport.h"

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/views/HXSImageView.h"

#include <QMessageBox>

using hxgltest::drag;
using hxgltest::sendKey;
using hxgltest::sendMouse;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

constexpr long kMeasurementRectangle = 0x10000002L;
constexpr long kMeasurementContour = 0x1000000FL;

// The widget position (y from the top) of the fraction (fx, fy) of the image viewport (fy from
// its bottom).
QPointF inImage(const CHXSSimpleImageView& view, double fx, double fy)
{
    const tag_hxscord r = view.getImageRect();
    return QPointF(r.x1 + fx * r.x2, view.height() - (r.y1 + fy * r.y2));
}

void click(QWidget& view, QPointF pos)
{
    sendMouse(view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

} // namespace

TEST(ImageViewRoi, DrawnRightToLeft_PickedMovedAndDrawn)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    Acquisition acquisition(64, 64, [](int, int) { return 1000; }, [](int, int) { return 500; });
    ASSERT_EQ(acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = acquisition.dataset();
    pDataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
    CROIManager* pManager = pDataset->roiManager();
    ASSERT_NE(pManager, nullptr);
    ProbeImageView view(pDataset);
    view.resize(260, 260);
    view.setImageDetails(pDataset->getImage(HXS_IMAGE_LUMINESCENT));
    pManager->setImageView(&view); // as the image window does
    ASSERT_TRUE(hxgltest::showAndWait(view));
    const QImage empty = view.grabFramebuffer();

    // A rectangle dragged from the top right to the bottom left.
    view.startFreeDraw(kMeasurementRectangle);
    drag(view, inImage(view, 0.75, 0.7), inImage(view, 0.25, 0.3));
    ASSERT_EQ(pManager->roiCount(), 1);
    QStringList names;
    pManager->getAllROINames(&names);
    QList<CROIBase*> rois;
    pManager->getROIs(names, rois);
    ASSERT_EQ(rois.count(), 1);
    CROIBase* pROI = rois.first();
    double w = 0, h = 0, cx = 0, cy = 0;
    pROI->getSize(w, h);
    pROI->getCenterPos(cx, cy);
    EXPECT_GT(w, 0.0);
    EXPECT_GT(h, 0.0);
    const QImage drawn = view.grabFramebuffer();
    keeper.keep(QStringLiteral("empty"), empty);
    keeper.keep(QStringLiteral("drawn"), drawn);
    // The outline crosses the image between the corners: the frame changes there.
    int nChanged = 0;
    for (int x = int(inImage(view, 0.2, 0).x()); x <= int(inImage(view, 0.8, 0).x()); ++x) {
        const int y = int(inImage(view, 0, 0.7).y());
        for (int dy = -2; dy <= 2; ++dy)
            if (drawn.pixelColor(x, y + dy) != empty.pixelColor(x, y + dy)) {
                ++nChanged;
                break;
            }
    }
    EXPECT_GT(nChanged, 20);

    // A click beside it leaves nothing selected; a click on its outline picks it through the view.
    click(view, inImage(view, 0.9, 0.1));
    EXPECT_EQ(pManager->getSelectedROI(), nullptr);
    click(view, inImage(view, 0.25, 0.5));
    ASSERT_EQ(pManager->getSelectedROI(), pROI);

    // The left arrow moves the selected ROI to the left.
    sendKey(view, Qt::Key_Left);
    double cx2 = 0, cy2 = 0;
    pROI->getCenterPos(cx2, cy2);
    EXPECT_LT(cx2, cx);
    EXPECT_DOUBLE_EQ(cy2, cy);
    pManager->setImageView(nullptr);
}

TEST(ImageViewRoi, Contour_PointsUndoCrossingAndClosing)
{
    hxviewtest::ViewPreferences prefs;
    Acquisition acquisition(64, 64, [](int, int) { return 1000; }, [](int, int) { return 500; });
    ASSERT_EQ(acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = acquisition.dataset();
    pDataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
    CROIManager* pManager = pDataset->roiManager();
    ProbeImageView view(pDataset);
    view.resize(260, 260);
    view.setImageDetails(pDataset->getImage(HXS_IMAGE_LUMINESCENT));
    pManager->setImageView(&view);
    ASSERT_TRUE(hxgltest::showAndWait(view));
    view.grabFramebuffer();
    auto rightClick = [&view] {
        const QPointF pos = inImage(view, 0.5, 0.5);
        sendMouse(view, QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::RightButton);
        sendMouse(view, QEvent::MouseButtonRelease, pos, Qt::RightButton, Qt::NoButton);
    };

    view.startFreeDraw(kMeasurementContour);
    click(view, inImage(view, 0.2, 0.2));
    click(view, inImage(view, 0.8, 0.2));
    {
        hxgltest::ModalAnswer answer(QMessageBox::Ok);
        rightClick(); // two points make no contour
        ASSERT_EQ(answer.texts().count(), 1);
        EXPECT_TRUE(answer.texts().first().contains(QStringLiteral("three control points")));
    }
    EXPECT_EQ(pManager->roiCount(), 0);

    // A point whose edge crosses an earlier edge is refused; Z takes the last point back.
    click(view, inImage(view, 0.8, 0.8));
    {
        hxgltest::ModalAnswer answer(QMessageBox::Ok);
        click(view, inImage(view, 0.5, 0.1)); // crosses the first edge
        EXPECT_EQ(answer.texts().count(), 1);
    }
    sendKey(view, Qt::Key_Z);
    click(view, inImage(view, 0.8, 0.8));
    {
        hxgltest::ModalAnswer answer(QMessageBox::Ok);
        rightClick(); // closes the triangle
        EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(pManager->roiCount(), 1);
    EXPECT_FALSE(view.isFreeDrawArmed());
    pManager->setImageView(nullptr);
}
