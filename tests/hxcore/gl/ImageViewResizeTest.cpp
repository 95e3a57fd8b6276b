// Comment boxes and the comment editor of the dataset view resized by dragging their borders with
// the mouse: the cursors the borders show, the edges that follow the pointer, and the sizes below
// which neither shrinks; the editor also closes at a layout that finds no image.

#include "GlTestSupport.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSTag.h"

#include <QTextEdit>

using hxgltest::sendMouse;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

namespace {

struct CommentScene {
    CommentScene()
        : acquisition(64, 64, [](int, int) { return 1000; }, [](int, int) { return 500; })
    {
        dataset = acquisition.dataset();
        dataset->setActiveImage(HXS_IMAGE_LUMINESCENT);
        view = std::make_unique<ProbeImageView>(dataset);
        view->resize(300, 300);
        view->setImageDetails(dataset->getImage(HXS_IMAGE_LUMINESCENT));
        shown = hxgltest::showAndWait(*view);
        if (!shown)
            return;
        view->grabFramebuffer();
        view->setRightClick(view->getViewWidth() * 0.2f, view->getViewHeight() * 0.25f);
        view->insertComment(QStringLiteral("a note"));
        comment = view->getTagList().isEmpty() ? nullptr : view->getTagList().last();
        view->grabFramebuffer();
    }
    bool ready() const { return acquisition.status() == HXS_NO_PROBLEM && shown && comment && comment->getModifyFlag(); }
    // The widget position (y from the top) of the unzoomed view position (vx, vy).
    QPointF widgetPos(double vx, double vy) const
    {
        const tag_hxscord r = view->getImageRect();
        return QPointF(r.x1 + vx / view->getViewWidth() * r.x2,
                       view->height() - (r.y1 + vy / view->getViewHeight() * r.y2));
    }
    // Drags with the left button from \a from by \a delta in single-pixel moves, hovering first.
    void dragBorder(QPointF from, QPointF delta)
    {
        sendMouse(*view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        sendMouse(*view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const int n = int(std::max(std::abs(delta.x()), std::abs(delta.y())));
        for (int i = 1; i <= n; ++i)
            sendMouse(*view, QEvent::MouseMove, from + delta * i / n, Qt::NoButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, from + delta, Qt::LeftButton, Qt::NoButton);
    }
    void hover(QPointF pos) { sendMouse(*view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    Qt::CursorShape cursor() const { return view->cursor().shape(); }

    Acquisition acquisition;
    CHXSDataset* dataset = nullptr;
    std::unique_ptr<ProbeImageView> view;
    CHXSTag* comment = nullptr;
    bool shown = false;
};

} // namespace

TEST(ImageViewResize, CommentBox_DraggedEdges_StopAtTextSizePlusTen)
{
    hxviewtest::ViewPreferences prefs;
    CommentScene scene;
    ASSERT_TRUE(scene.ready());
    CHXSTag* pTag = scene.comment;
    QString strText = pTag->getPixel();
    int tw = 0, th = 0;
    scene.view->calculateTagWidthAndHeight(tw, th, strText);
    ASSERT_GT(pTag->getWidth(), tw + 10);
    ASSERT_GT(pTag->getHeight(), th + 10);

    auto box = [pTag](int& L, int& B, int& w, int& h) {
        const tag_hxspt p = pTag->getCoordinates();
        L = int(p.x - 2);
        B = int(p.y - 3);
        w = pTag->getWidth();
        h = pTag->getHeight();
    };
    int L = 0, B = 0, w = 0, h = 0;

    // The right edge: the horizontal cursor; dragged far left, the width stops at its text. The
    // pointer moves over the border twice before the press: the border holds on every move.
    box(L, B, w, h);
    scene.hover(scene.widgetPos(L + w - 1, (2 * B + h + 3) / 2));
    EXPECT_EQ(scene.cursor(), Qt::SizeHorCursor);
    scene.dragBorder(scene.widgetPos(L + w - 1, (2 * B + h + 3) / 2), QPointF(-150, 0));
    EXPECT_EQ(pTag->getWidth(), tw + 10);
    EXPECT_EQ(int(pTag->getCoordinates().x - 2), L) << "the left edge stays";

    // The bottom edge: the vertical cursor; dragged far up, the height stops at its text and the
    // bottom follows the pointer.
    box(L, B, w, h);
    const QPointF bottom = scene.widgetPos((2 * L + w + 3) / 2, B + 1);
    scene.hover(bottom);
    EXPECT_EQ(scene.cursor(), Qt::SizeVerCursor);
    const float y0 = pTag->getCoordinates().y;
    scene.dragBorder(bottom, QPointF(0, -100));
    EXPECT_EQ(pTag->getHeight(), th + 10);
    EXPECT_GT(pTag->getCoordinates().y, y0);
    EXPECT_NEAR(pTag->getCoordinates().y + pTag->getHeight(), y0 + h, 1.5) << "the top edge stays";
}

TEST(ImageViewResize, PlainTag_Hovered_NoResizeCursor)
{
    hxviewtest::ViewPreferences prefs;
    CommentScene scene;
    ASSERT_TRUE(scene.ready());
    scene.view->setRightClick(scene.view->getViewWidth() * 0.6f, scene.view->getViewHeight() * 0.6f);
    scene.view->insertTag();
    CHXSTag* pTag = scene.view->getTagList().last();
    ASSERT_FALSE(pTag->getModifyFlag());
    scene.view->grabFramebuffer();
    const tag_hxspt p = pTag->getCoordinates();
    const int L = int(p.x - 2), B = int(p.y - 3);
    for (const QPointF& pos : {scene.widgetPos(L + pTag->getWidth() - 1, B + pTag->getHeight() / 2),
                               scene.widgetPos(L + 1, B + 1)}) {
        scene.hover(pos);
        EXPECT_NE(scene.cursor(), Qt::SizeHorCursor);
        EXPECT_NE(scene.cursor(), Qt::SizeVerCursor);
        EXPECT_NE(scene.cursor(), Qt::SizeBDiagCursor);
        EXPECT_NE(scene.cursor(), Qt::SizeFDiagCursor);
    }
}

TEST(ImageViewResize, CommentEditor_FrameCursorsAndMinimumSize)
{
    hxviewtest::ViewPreferences prefs;
    CommentScene scene;
    ASSERT_TRUE(scene.ready());
    scene.view->setPick(99, scene.comment->getName());
    scene.view->openEditor();
    QTextEdit* pEditor = scene.view->getCommentEditor();
    ASSERT_TRUE(pEditor->isVisible());
    EXPECT_EQ(pEditor->minimumSize(), QSize(100, 30));
    QRect r = pEditor->geometry();

    // Frame cursors: the bottom-right corner diagonal, one pixel left of it vertical.
    struct Hover {
        QPoint pos;
        Qt::CursorShape eShape;
    } hovers[] = {
        {QPoint(r.x() + r.width(), r.y() + r.height()), Qt::SizeFDiagCursor},
        {QPoint(r.x() + r.width() - 1, r.y() + r.height()), Qt::SizeVerCursor},
        {QPoint(r.x() - 1, r.y() - 1), Qt::SizeFDiagCursor},
        {QPoint(r.x() + r.width(), r.y() + r.height() / 2), Qt::SizeHorCursor},
        {QPoint(r.x() - 1, r.y() + r.height() / 2), Qt::SizeHorCursor},
        {QPoint(r.x() + r.width() / 2, r.y() - 1), Qt::SizeVerCursor},
    };
    for (const Hover& hv : hovers) {
        scene.hover(hv.pos);
        EXPECT_EQ(scene.cursor(), hv.eShape) << hv.pos.x() << ", " << hv.pos.y();
    }

    // The bottom-right corner dragged far up and left: the editor stops at 100 x 30 and keeps its
    // top-left corner; the release leaves it open with its text.
    const QString strBefore = pEditor->toPlainText();
    scene.dragBorder(QPointF(r.x() + r.width(), r.y() + r.height()), QPointF(-200, -200));
    EXPECT_EQ(pEditor->size(), QSize(100, 30));
    EXPECT_EQ(pEditor->pos(), r.topLeft());
    EXPECT_TRUE(pEditor->isVisible());
    EXPECT_EQ(pEditor->toPlainText(), strBefore);

    // At its minimum width the left edge dragged right no longer moves it; dragged left the
    // editor grows and its left edge follows the pointer.
    r = pEditor->geometry();
    const QPointF left(r.x() - 1, r.y() + r.height() / 2);
    scene.dragBorder(left, QPointF(30, 0));
    EXPECT_EQ(pEditor->geometry(), r);
    scene.dragBorder(left, QPointF(-40, 0));
    EXPECT_EQ(pEditor->width(), 140);
    EXPECT_EQ(pEditor->x(), r.x() - 41);
    EXPECT_EQ(pEditor->height(), 30);
}

// Image details without an image (an image given back while the editor is open): the layout has
// nothing to fit, and still closes the comment editor as every layout does.
TEST(ImageViewResize, CommentEditor_ClosedByALayoutWithoutImage)
{
    hxviewtest::ViewPreferences prefs;
    CommentScene scene;
    ASSERT_TRUE(scene.ready());
    scene.view->setPick(99, scene.comment->getName());
    scene.view->openEditor();
    QTextEdit* pEditor = scene.view->getCommentEditor();
    ASSERT_TRUE(pEditor->isVisible());
    CHXSImageDetails* pShown = scene.dataset->getImage(HXS_IMAGE_LUMINESCENT);
    CHXSImageDetails noImage(scene.dataset->getImageList(), HXS_IMAGE_LUMINESCENT);
    scene.view->setImageDetails(&noImage);
    EXPECT_FALSE(pEditor->isVisible());
    scene.view->grabFramebuffer();
    scene.view->setImageDetails(pShown);
}
