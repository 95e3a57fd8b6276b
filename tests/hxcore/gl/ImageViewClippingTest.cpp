// A zoomed dataset view with tags, an image message and labelled ROIs spread over the whole image:
// whatever lies outside the visible part is cut at the image viewport, so the rulers, colour bar
// and margins stay exactly as they are without those annotations.

#include "GlTestSupport.h"

#include "hxcore/roi/ROIManager.h"
#include "hxcore/views/HXSImageView.h"

using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {
constexpr long kMeasRect = 0x10000002L;
} // namespace

TEST(ImageViewClipping, ZoomedAnnotations_NothingDrawnOutsideTheImageViewport)
{
    hxviewtest::ViewPreferences prefs;
    hxgltest::GrabKeeper keeper;
    Acquisition acquisition(64, 64, [](int x, int y) { return 500 + 20 * x + 10 * y; }, [](int, int) { return 700; });
    ASSERT_EQ(acquisition.status(), HXS_NO_PROBLEM);
    CHXSDataset* pDataset = acquisition.dataset();
    pDataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
    CROIManager* pManager = pDataset->roiManager();
    ASSERT_TRUE(pManager);
    ProbeImageView view(pDataset);
    view.resize(320, 300);
    view.setImageDetails(pDataset->getImage(HXS_IMAGE_LUMINESCENT));
    pManager->setImageView(&view);
    ASSERT_TRUE(hxgltest::showAndWait(view));
    view.grabFramebuffer();
    ASSERT_TRUE(view.onZoomIn());
    ASSERT_TRUE(view.onZoomIn());
    const QImage plain = view.grabFramebuffer();
    keeper.keep(QStringLiteral("plain"), plain);

    // Tags on a grid over the whole view, most of them outside the zoomed part.
    const float W = view.getViewWidth(), H = view.getViewHeight();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            view.setRightClick(W * (0.02f + 0.24f * i), H * (0.02f + 0.24f * j));
            view.insertTag();
        }
    // ROIs with their labels at the edges of the image and across the middle.
    for (double c : {20.0, 181.0, 340.0})
        for (double d : {20.0, 181.0, 340.0})
            pManager->createFreeHandCircleRectROI(kMeasRect, c - 15, d - 12, c + 15, d + 12);
    ASSERT_EQ(pManager->roiCount(), 9);
    pManager->setROITagsVisible(true);
    view.setImageMessageDisplay(QStringLiteral("Message"), QStringLiteral("Image saturated in places, values are a lower limit"));
    const QImage annotated = view.grabFramebuffer();
    keeper.keep(QStringLiteral("annotated"), annotated);

    const tag_hxscord vp = view.getImageRect();
    const int x0 = int(vp.x1), x1 = int(vp.x1 + vp.x2), y0 = int(vp.y1), y1 = int(vp.y1 + vp.y2);
    int nOutside = 0, nInside = 0;
    for (int y = 0; y < annotated.height(); ++y)
        for (int x = 0; x < annotated.width(); ++x) {
            const int wy = annotated.height() - 1 - y;
            const bool bInside = x >= x0 && x < x1 && wy >= y0 && wy < y1;
            if (annotated.pixel(x, y) == plain.pixel(x, y))
                continue;
            (bInside ? nInside : nOutside)++;
        }
    EXPECT_EQ(nOutside, 0) << "viewport (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
    EXPECT_GT(nInside, 50) << "the annotations inside the visible part are drawn";
    pManager->setImageView(nullptr);
}
