// Comment boxes and the comment editor of the dataset view resized by dragging their borders with
// the mouse: the cursors the borders show, the edges that follow the pointer, and the sizes below
// which neither shrinks; the editor also closes at a layout that finds no image. In an image
// window, a press on a handle that lies on the open editor's border takes the handle and leaves
// the editor and the window's tools alone.

#include "GlTestSupport.h"
#include "WindowTestSupport.h"

#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSTag.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <QMenu>
#include <QTextEdit>

using hxgltest::sendMouse;
using hxviewtest::Acquisition;
using hxviewtest::ProbeImageView;

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}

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

// An image window over a 64 x 64 acquisition, its dataset view driven with the mouse as the user
// does: tags from the view menu, the comment editor by a double click on a tag, the tools through
// the window's slots that the Tool Palette's buttons call.
struct WindowScene {
    WindowScene()
    {
        dataset = windowtest::loadDataset(hxtest::writeClickFolder(
            dir.path(), hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("E1"), 64)));
        if (!dataset)
            return;
        window = std::make_unique<windowtest::OpenWindow>(dataset);
        view = (*window)->getImageView();
        if (!view)
            return;
        // The window takes its preferred size at its first show; then it is made large enough for
        // an editor beside handles, and the view follows.
        QApplication::processEvents();
        (*window)->resize(700, 600);
        if (!windowtest::waitFor([this]() { return view->isVisible() && view->isValid() && view->width() > 400; }))
            return;
        view->grabFramebuffer();
        QObject::connect(view, &CHXSImageView::distanceValue, view, [this](HXSCORD* pValue, QString*) {
            if (pValue)
                lastDistance = *pValue;
        });
        ready = view->getImageRect().x2 > 200.0f;
    }
    SLayoutControl* layout() const { return dataset->getToolInfo()->getLayout(); }
    // Widget position (y from the top) of a point at fractions of the image's rectangle.
    QPointF at(double fx, double fy) const
    {
        const tag_hxscord r = view->getImageRect();
        return QPointF(r.x1 + fx * r.x2, view->height() - (r.y1 + fy * r.y2));
    }
    // Widget position of the unzoomed view position (vx, vy), and the way back.
    QPointF widgetPos(double vx, double vy) const
    {
        const tag_hxscord r = view->getImageRect();
        return QPointF(r.x1 + vx / view->getViewWidth() * r.x2, view->height() - (r.y1 + vy / view->getViewHeight() * r.y2));
    }
    double viewX(double wx) const
    {
        const tag_hxscord r = view->getImageRect();
        return (wx - r.x1) / r.x2 * view->getViewWidth();
    }
    // Image column of the widget x (the image is 64 pixels wide).
    double imageColumn(double wx) const
    {
        const tag_hxscord r = view->getImageRect();
        return (wx - r.x1) / r.x2 * 64.0;
    }
    QPointF tagCentre(const CHXSTag* pTag) const
    {
        const tag_hxspt p = pTag->getCoordinates();
        return widgetPos(p.x - 2 + pTag->getWidth() / 2.0, p.y - 3 + pTag->getHeight() / 2.0);
    }
    void hover(QPointF pos) { sendMouse(*view, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    void click(QPointF pos)
    {
        hover(pos);
        sendMouse(*view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    // "Insert Tag" of the view menu at \a pos; the new tag.
    CHXSTag* insertTagAt(QPointF pos)
    {
        const int nBefore = view->getTagList().count();
        hover(pos);
        sendMouse(*view, QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::RightButton);
        sendMouse(*view, QEvent::MouseButtonRelease, pos, Qt::RightButton, Qt::NoButton);
        QMenu* pMenu = view->getViewMenu();
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == QLatin1String("Insert Tag"))
                pAction->trigger();
        pMenu->hide();
        view->grabFramebuffer();
        return view->getTagList().count() == nBefore + 1 ? view->getTagList().last() : nullptr;
    }
    // Opens the comment editor on \a pTag with a double click; the editor's geometry (null when it
    // did not open).
    QRect openEditorOn(const CHXSTag* pTag)
    {
        const QPointF pos = tagCentre(pTag);
        hover(pos);
        sendMouse(*view, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        sendMouse(*view, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*view, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        QTextEdit* pEditor = view->getCommentEditor();
        return pEditor->isVisible() ? pEditor->geometry() : QRect();
    }

    QTemporaryDir dir;
    CHXSDataset* dataset = nullptr;
    std::unique_ptr<windowtest::OpenWindow> window;
    CHXSImageView* view = nullptr;
    HXSCORD lastDistance{};
    bool ready = false;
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
    // editor grows and its left edge follows the pointer. The edge is taken above the comment's
    // box: the box lies under the lower part of the editor's left border, and a press there takes
    // the comment, as a press on any tag lying on the border does.
    r = pEditor->geometry();
    const tag_hxspt c = scene.comment->getCoordinates();
    const double dBoxTop = scene.widgetPos(c.x, c.y + scene.comment->getHeight() + 4).y();
    const QPointF left(r.x() - 1, r.y() + 1);
    ASSERT_LT(left.y(), dBoxTop - 2);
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

// A crop corner, a distance end or a tag lying on the border of the open comment editor: a press
// there takes the handle, which follows the drag, and does not resize the editor; the window's
// tools stay as they were (the crop tool and its rectangle, the distance tool, the zoom-area and
// pan tools). A press on the border away from any handle resizes the editor, and that turns the
// crop tool off as an editor resize does.
TEST(ImageViewResize, CommentEditor_PressOnAHandleOnItsBorder_TakesTheHandleAndKeepsTheTools)
{
    enum class Handle { CropCorner, DistanceEnd, Tag, None };
    struct Row {
        const char* name;
        Handle eHandle;
        bool bCrop, bDistance, bZoomRect, bPan;
        double dDrag; // widget pixels to the left, with the button held
    };
    const Row rows[] = {
        {"crop corner", Handle::CropCorner, true, false, false, false, 12},
        {"distance end, zoom-area tool on", Handle::DistanceEnd, false, true, true, false, 0},
        {"tag, pan tool on", Handle::Tag, false, false, false, true, 12},
        {"no handle", Handle::None, true, false, false, false, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hxviewtest::ViewPreferences prefs;
        WindowScene s;
        ASSERT_TRUE(s.ready);
        QTextEdit* pEditor = s.view->getCommentEditor();

        // Where the editor opens on the tag: opened once and closed by a click beside it.
        CHXSTag* pAnchor = s.insertTagAt(s.at(0.55, 0.35));
        ASSERT_NE(pAnchor, nullptr);
        const QRect r = s.openEditorOn(pAnchor);
        ASSERT_FALSE(r.isNull()) << "a double click on a tag opens the editor";
        s.click(s.at(0.9, 0.9));
        ASSERT_FALSE(pEditor->isVisible());
        // F lies on the editor's left border, half way down; the handle sits 4 pixels left of it.
        const QPointF F(r.x() - 1, r.y() + r.height() / 2);
        const QPointF handle = F - QPointF(4, 0);

        CHXSTag* pOther = nullptr;
        switch (row.eHandle) {
        case Handle::CropCorner:
        case Handle::None:
            (*s.window)->onCropImageClick(true);
            if (row.eHandle == Handle::CropCorner) {
                // The rectangle's first corner at the handle point, the rectangle away from the editor.
                hxgltest::drag(*s.view, handle, handle + QPointF(-60, 40));
                ASSERT_TRUE(s.view->isCropShown());
                ASSERT_NEAR(s.view->getCropRect().x1, s.viewX(handle.x()), 1.5);
            }
            break;
        case Handle::DistanceEnd:
            (*s.window)->measureDistance(true);
            s.view->grabFramebuffer(); // the line is placed at its first drawing
            hxgltest::drag(*s.view, s.at(0.25, 0.5), handle);
            ASSERT_NEAR(s.lastDistance.x1, s.imageColumn(handle.x()), 0.1);
            break;
        case Handle::Tag:
            pOther = s.insertTagAt(handle + QPointF(0, 6));
            ASSERT_NE(pOther, nullptr);
            break;
        }
        if (row.bZoomRect)
            (*s.window)->onClickZoomByRect(true);
        if (row.bPan)
            (*s.window)->onClickPanButton(true);
        ASSERT_EQ(s.layout()->bCrop, row.bCrop);
        ASSERT_EQ(s.layout()->bDistance, row.bDistance);
        ASSERT_EQ(s.layout()->bZoomRect, row.bZoomRect);
        ASSERT_EQ(s.layout()->bPan, row.bPan);
        s.view->grabFramebuffer(); // drawn as the screen shows it; handles are picked where they were drawn
        const tag_hxscord cropBefore = s.view->getCropRect();
        const float fOtherX = pOther ? pOther->getCoordinates().x : 0.0f;

        ASSERT_EQ(s.openEditorOn(pAnchor), r);
        s.hover(F);
        // On the border the resize cursor shows (the zoom-area tool shows its own cross over the
        // whole view).
        if (!row.bZoomRect) {
            ASSERT_EQ(s.view->cursor().shape(), Qt::SizeHorCursor) << "the pointer is on the editor's left border";
        }
        s.lastDistance = HXSCORD{};
        sendMouse(*s.view, QEvent::MouseButtonPress, F, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= int(row.dDrag); ++i)
            sendMouse(*s.view, QEvent::MouseMove, F - QPointF(i, 0), Qt::NoButton, Qt::LeftButton);
        const QRect held = pEditor->geometry();
        const QPointF end = F - QPointF(row.dDrag, 0);
        sendMouse(*s.view, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);

        if (row.eHandle == Handle::None) {
            // The editor widens by the drag with its left edge at the pointer; the resize turns the
            // crop tool off.
            EXPECT_EQ(held, QRect(int(end.x()), r.y(), r.width() + int(row.dDrag), r.height()));
            EXPECT_TRUE(pEditor->isVisible());
            EXPECT_FALSE(s.layout()->bCrop);
            EXPECT_FALSE(s.layout()->bZoomRect);
            continue;
        }
        EXPECT_EQ(held, r) << "the editor is not resized";
        EXPECT_EQ(pEditor->geometry(), r);
        EXPECT_EQ(s.layout()->bCrop, row.bCrop);
        EXPECT_EQ(s.layout()->bDistance, row.bDistance);
        EXPECT_EQ(s.layout()->bZoomRect, row.bZoomRect);
        EXPECT_EQ(s.layout()->bPan, row.bPan);
        switch (row.eHandle) {
        case Handle::CropCorner:
            // The corner jumps to the press and follows the drag; the other corner stays.
            EXPECT_TRUE(s.view->isCropShown());
            EXPECT_NEAR(s.view->getCropRect().x1, s.viewX(end.x()), 1.5);
            EXPECT_FLOAT_EQ(s.view->getCropRect().x2, cropBefore.x2);
            EXPECT_FALSE(pEditor->isVisible()) << "the click ends comment editing";
            break;
        case Handle::DistanceEnd:
            // The end jumps to the press.
            EXPECT_NEAR(s.lastDistance.x1, s.imageColumn(F.x()), 0.1);
            EXPECT_FALSE(pEditor->isVisible()) << "the click ends comment editing";
            break;
        case Handle::Tag:
            // The tag is dragged; a tag drag leaves the editor open.
            EXPECT_NEAR(pOther->getCoordinates().x, fOtherX - (s.viewX(F.x()) - s.viewX(end.x())), 1.5);
            EXPECT_TRUE(pEditor->isVisible());
            break;
        case Handle::None:
            break;
        }
    }
}
