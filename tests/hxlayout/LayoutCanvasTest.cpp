// The image layout manager, canvas view and window in a real event loop: images placed in cells
// and in the free area, styles changed and refused, the stacking order, drawing by mouse, the
// annotation, clearing, and the canvas rendered, copied, exported and printed.

#include "window/CHXSEditText.h"
#include "canvas/CHXSLayoutItems.h"
#include "window/CHXSLayoutManager.h"
#include "canvas/CHXSLayoutView.h"
#include "window/CHXSLayoutWindow.h"

#include "SequenceFixture.h"

#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// QImage's constructor leaves the pixels uninitialised, so the fill is what makes a later pixel
// comparison meaningful. The tests choose the size for its aspect ratio and the colour so that it
// can be found again in a rendering.
QImage filled(int nWidth, int nHeight, const QColor& oColor)
{
    QImage oImage(nWidth, nHeight, QImage::Format_ARGB32);
    oImage.fill(oColor);
    return oImage;
}

// Each test gets its own manager, and the window, view and scene are reached through it. The tests
// drive the window's handlers directly and then read the public state of the manager, the view and
// the items. Most expected coordinates rest on the 400 x 300 view set up here, so a change of that
// size changes the numbers in the tests.
class LayoutCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager has to exist before anything else runs, because window(), view() and
        // setViewSize() all dereference it.
        m_pManager = std::make_unique<CHXSLayoutManager>();
        // Only the index of the box is set; the change handler is not called. A test that depends
        // on a certain style calls chooseStyle() itself.
        window()->styleBox()->setCurrentIndex(0);
        setViewSize(400, 300);
    }
    void TearDown() override
    {
        // These three hooks are static and would outlive the test. The lambdas installed by the
        // tests capture local variables by reference, so a hook left in place would point into a
        // finished function. GoogleTest runs TearDown after a failed ASSERT too, which covers
        // tests that return early.
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        CHXSFileDialog::setPrintAnswer(nullptr);
        CHXSLayoutWindow::setRandomSource(nullptr);
        m_pManager.reset();
    }
    CHXSLayoutWindow* window() const { return m_pManager->getLayoutWindow(); }
    CHXSLayoutView* view() const { return m_pManager->getLayoutView(); }
    /// The view at \a nWidth x \a nHeight pixels, the scene as its resize makes it, and the
    /// layout refitted, as a resize of the window does.
    void setViewSize(int nWidth, int nHeight)
    {
        // Qt holds back the resize event of a hidden widget until it is shown, and most tests
        // never show the window. The scene rectangle is therefore set by hand: 400 x 300 gives a
        // scene of 396 x 296. The refit comes last, when both sizes are in place.
        view()->resize(nWidth, nHeight);
        m_pManager->getScene()->setSceneRect(0, 0, nWidth - 4, nHeight - 4);
        m_pManager->rearrangeLayout(true);
    }
    /// Chooses a style in the style box as the user does.
    void chooseStyle(int nStyle)
    {
        // The handler takes no argument, so the box must already hold the new index when it is
        // called. The HXS_LAYOUT values serve both as style and as index in the box.
        window()->styleBox()->setCurrentIndex(nStyle);
        window()->selChngLayoutStyle();
    }
    // Puts the image on the system clipboard and runs the window's paste handler. The result is
    // taken from the view's selection, as a successful paste selects its new item. After a refused
    // paste it would say nothing about a new item, so tests of refusals set the clipboard and call
    // the handler themselves.
    CHXSLayoutItemImage* paste(const QImage& oImage)
    {
        QApplication::clipboard()->setImage(oImage);
        window()->onClickClipBoardPaste();
        return dynamic_cast<CHXSLayoutItemImage*>(view()->m_pSelectedItem);
    }
    // The view keeps 21 items of its own in the scene, which are subtracted here. If the view
    // gains or loses one, this number and the literal 21 in the clearing test must change
    // together.
    int userItems() const { return m_pManager->getScene()->items().size() - 21; }

    std::unique_ptr<CHXSLayoutManager> m_pManager;
};

} // namespace

TEST_F(LayoutCanvas, AddImage_CellsFreeAreaAndCounts)
{
    chooseStyle(HXS_LAYOUT_1X1);
    CHXSLayoutItemImage* pFirst = paste(filled(800, 600, Qt::red));
    ASSERT_NE(pFirst, nullptr);
    // The cell spans 5 % to 95 % of the 400 x 300 view, x from 20 to 380 with both ends counted,
    // hence a width of 361. The 4:3 picture is fitted to that width: 361 * 600 / 800 = 270.75, cut
    // to 270.
    EXPECT_EQ(pFirst->rect(), QRectF(20, 15, 361, 270));
    EXPECT_EQ(pFirst->m_iCellId, 0);
    EXPECT_EQ(m_pManager->m_nCellUseCount[0], 1);
    EXPECT_EQ(pFirst->zValue(), 26) << "the first user item is 26";
    // The only cell is taken: a paste is refused with the warning, nothing is added.
    {
        // The closer must be alive before the paste: it answers the modal box, which would
        // otherwise hold up the test, and collects its text.
        hxtest::ModalBoxCloser closer;
        QApplication::clipboard()->setImage(filled(10, 10, Qt::blue));
        window()->onClickClipBoardPaste();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_EQ(closer.texts().at(0), QStringLiteral("There is no cell currently empty! Delete one or more images to continue."));
    }
    EXPECT_EQ(userItems(), 1);
    // Free style releases the cell and places a new image in the free area.
    chooseStyle(HXS_LAYOUT_FREE);
    EXPECT_EQ(pFirst->m_iCellId, -1);
    EXPECT_EQ(m_pManager->m_nCellUseCount[0], 0);
    CHXSLayoutItemImage* pSecond = paste(filled(800, 600, Qt::green));
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->rect(), QRectF(101, 75, 149, 112));
    EXPECT_EQ(pSecond->m_iCellId, -1);
    // The value follows directly on 26, so the refused paste in between used up no stacking value.
    EXPECT_EQ(pSecond->zValue(), 27);
    // A null clipboard image adds nothing.
    QApplication::clipboard()->clear();
    // An empty clipboard yields a null QImage, and this path must end quietly: there is no closer
    // here to answer a message box.
    window()->onClickClipBoardPaste();
    EXPECT_EQ(userItems(), 2);
}

TEST_F(LayoutCanvas, CellRects_GapsAndFailures)
{
    chooseStyle(HXS_LAYOUT_2X2);
    // The cells of this style have the ids 0 to 3, so 4 is one past the last and stands for no
    // cell.
    EXPECT_EQ(m_pManager->mapPointToCell(QPointF(50, 50), true), 4);
    QRect oRect(1, 2, 3, 4);
    // The two failures differ in what they do to the caller's rectangle: id -1 leaves it
    // untouched, while id 4, one past the end, overwrites it. Both return -1, so a caller has to
    // check the result before using the rectangle.
    EXPECT_EQ(m_pManager->getCellRect(-1, &oRect, false), -1);
    EXPECT_EQ(oRect, QRect(1, 2, 3, 4)) << "cell -1 leaves the rectangle alone";
    EXPECT_EQ(m_pManager->getCellRect(4, &oRect, true), -1);
    // Built from two equal corner points, this QRect is 1 x 1 and not empty, so isEmpty() would
    // not reveal the failure.
    EXPECT_EQ(oRect, QRect(QPoint(0, 0), QPoint(0, 0)));
    EXPECT_NE(m_pManager->getCellRect(3, &oRect, false), -1);
    // Cell 3 is the bottom-right one: x runs from 55 % to 95 % of 400, which is 220 to 380, and y
    // from 55 % to 95 % of 300, which is 165 to 285.
    EXPECT_EQ(oRect, QRect(QPoint(220, 165), QPoint(380, 285)));
    EXPECT_EQ(m_pManager->getNextFreeCellId(true), 0);
}

TEST_F(LayoutCanvas, StyleChange_TopmostImageChoosesFirstAndTooManyRefused)
{
    chooseStyle(HXS_LAYOUT_2X2);
    CHXSLayoutItemImage* pB = paste(filled(40, 30, Qt::blue));
    ASSERT_NE(pB, nullptr);
    // Pastes fill the cells in ascending order, so the four images land in cells 0 to 3 and B, the
    // first, has the lowest stacking value.
    EXPECT_EQ(pB->m_iCellId, 0);
    paste(filled(40, 30, Qt::gray));
    paste(filled(40, 30, Qt::gray));
    CHXSLayoutItemImage* pA = paste(filled(40, 30, Qt::red));
    ASSERT_NE(pA, nullptr);
    // items() returns a list by value, so deleting from the scene inside the loop does not disturb
    // the iteration. Each pass deletes at most the item it is looking at.
    EXPECT_EQ(pA->m_iCellId, 3);
    // Two middle images go; A (topmost) in cell 3 and B in cell 0 change to "Layout 2x1".
    for (QGraphicsItem* pItem : m_pManager->getScene()->items()) {
        auto* pImage = dynamic_cast<CHXSLayoutItemImage*>(pItem);
        if (pImage && pImage != pA && pImage != pB) {
            // The delete handler works on the view's selected item, so the selection is pointed at
            // the image first.
            view()->m_pSelectedItem = pImage;
            window()->onClickDelete();
        }
    }
    EXPECT_EQ(m_pManager->m_nCellUseCount[1] + m_pManager->m_nCellUseCount[2], 0);
    chooseStyle(HXS_LAYOUT_2X1);
    // Cell 3 does not exist in the new style, which has cells 0 and 1. A is placed in 1 and B
    // keeps 0, so each count ends at exactly one and no cell is shared.
    EXPECT_EQ(pA->m_iCellId, 1);
    EXPECT_EQ(pB->m_iCellId, 0);
    EXPECT_EQ(m_pManager->m_nCellUseCount[0], 1);
    EXPECT_EQ(m_pManager->m_nCellUseCount[1], 1);

    // Five images in free style cannot go to "Layout 2x2"; "Layout 3x2" takes them.
    chooseStyle(HXS_LAYOUT_FREE);
    // With A and B this makes five images: one more than the four cells of "Layout 2x2", one fewer
    // than the six of "Layout 3x2".
    for (int i = 0; i < 3; ++i)
        paste(filled(20, 20, Qt::yellow));
    {
        hxtest::ModalBoxCloser closer;
        chooseStyle(HXS_LAYOUT_2X2);
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).startsWith(QStringLiteral("No. of images are more than the no. of expected cells!")));
    }
    // chooseStyle() had already moved the box to the refused style, so the handler has to set it
    // back, or box and layout would disagree.
    EXPECT_EQ(window()->styleBox()->currentIndex(), HXS_LAYOUT_FREE) << "the box returns to the style in force";
    EXPECT_EQ(window()->currentLayoutStyle(), HXS_LAYOUT_FREE);
    chooseStyle(HXS_LAYOUT_3X2);
    EXPECT_EQ(window()->currentLayoutStyle(), HXS_LAYOUT_3X2);
    int nPlaced = 0;
    // The sum over all six cells shows that each of the five images was counted in, without fixing
    // which cell stays empty.
    for (int i = 0; i < 6; ++i)
        nPlaced += m_pManager->m_nCellUseCount[static_cast<size_t>(i)];
    EXPECT_EQ(nPlaced, 5);
}

TEST_F(LayoutCanvas, MoveZ_StepsFrontAndBack)
{
    // Adds a shape without going through the window. A new QGraphicsItem has the stacking value 0,
    // so the view's counter must be raised and assigned here, as moveZ() relies on it. The counter
    // starts at 25, which gives p1, p2 and p3 the values 26, 27 and 28. The scene takes ownership
    // of the items.
    auto add = [this]() {
        auto* pRect = new CHXSLayoutItemRectangle(10, 10, 20, 20);
        m_pManager->getScene()->addItem(pRect);
        pRect->setZValue(++view()->m_nTopZValue);
        return pRect;
    };
    QGraphicsItem* p1 = add();
    QGraphicsItem* p2 = add();
    QGraphicsItem* p3 = add();
    EXPECT_EQ(view()->moveZ(nullptr, HXS_Z_FORWARD), 16);
    // Sending to the back rotates the values already in use: p3 goes from 28 to 26, p1 from 26 to
    // 27 and p2 from 27 to 28. No new value is handed out.
    view()->moveZ(p3, HXS_Z_TO_BACK);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p3), 26);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p1), 27);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p2), 28);
    view()->moveZ(p2, HXS_Z_FORWARD);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p2), 28) << "the topmost item has nothing above";
    view()->moveZ(p3, HXS_Z_BACKWARD);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p3), 26) << "the lowest item has nothing below";
    // One step forward swaps two neighbours: p1 goes from 27 to 28 and p2 from 28 to 27.
    view()->moveZ(p1, HXS_Z_FORWARD);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p1), 28);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p2), 27);
    // The counter is still 28 here, since the moves so far only exchanged existing values. Moving
    // to the front is different: it takes a fresh value, 29, and raises the counter.
    const int nTop = view()->m_nTopZValue;
    view()->moveZ(p3, HXS_Z_TO_FRONT);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p3), nTop + 1);
    view()->moveZ(p3, HXS_Z_TO_FRONT);
    EXPECT_EQ(view()->m_nTopZValue, nTop + 1) << "the item holding the top value stays";
    // The stacking menu applies its choice at once and the button again later: the topmost of
    // 27, 28, 29 goes to 27 and the others move up; the lowest has no user item below.
    ASSERT_EQ(CHXSLayoutView::wholeZ(p2), 27);
    // Moving p3 to the front left 26 vacant, so the values in use are now 27, 28 and 29. Sending
    // to the back goes to the lowest value in use and does not fill the gap at 26.
    ASSERT_EQ(CHXSLayoutView::wholeZ(p1), 28);
    view()->m_pSelectedItem = p3;
    QAction* pToBack = nullptr;
    for (QAction* pAction : window()->findChildren<QAction*>())
        if (pAction->text() == QStringLiteral("Send to back"))
            pToBack = pAction;
    ASSERT_NE(pToBack, nullptr);
    window()->onSelMoveZType(pToBack);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p3), 27);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p2), 28);
    EXPECT_EQ(CHXSLayoutView::wholeZ(p1), 29);
    // The chosen step is kept by the window and not by the item, so it now acts on the new
    // selection: p2 goes from 28 to 27 and p3 from 27 to 28, while p1 stays at 29.
    view()->m_pSelectedItem = p2;
    window()->onClickMoveZ();
    EXPECT_EQ(CHXSLayoutView::wholeZ(p2), 27) << "the button applies the chosen step again";
    EXPECT_EQ(CHXSLayoutView::wholeZ(p3), 28);
}

TEST_F(LayoutCanvas, MouseDrawing_RectangleFromBottomRightAndDeleteKey)
{
    window()->show();
    // Lets the show and the resize that comes with it be handled, so that the mappings between
    // viewport and scene below are made with the final geometry.
    QApplication::processEvents();
    window()->action(QStringLiteral("m_pDrawRectAction"))->setChecked(true);
    EXPECT_TRUE(window()->isDrawRectOn());
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::CrossCursor);
    QWidget* pViewport = view()->viewport();
    // A press and release without a move creates nothing.
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(userItems(), 0);
    // From bottom-right to top-left: a rectangle with positive sizes.
    const QPointF oFrom = view()->mapToScene(QPoint(120, 110));
    const QPointF oTo = view()->mapToScene(QPoint(60, 70));
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(120, 110));
    // The move events are built by hand so that they report the left button as held, which is what
    // makes them a drag. The last one ends where the button is released.
    QMouseEvent oMove1(QEvent::MouseMove, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &oMove1);
    QMouseEvent oMove2(QEvent::MouseMove, QPointF(60, 70), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &oMove2);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, 70));
    auto* pRect = dynamic_cast<CHXSLayoutItemRectangle*>(view()->m_pSelectedItem);
    ASSERT_NE(pRect, nullptr);
    // The corners are cut to whole scene units one by one, so the width is the difference of two
    // cut values and not the cut difference. In an unscaled view that is 120 - 60 = 60.
    EXPECT_EQ(pRect->rect().topLeft(), QPointF(int(oTo.x()), int(oTo.y())));
    EXPECT_EQ(pRect->rect().width(), int(oFrom.x()) - int(oTo.x()));
    EXPECT_GT(pRect->rect().height(), 0);
    EXPECT_EQ(pRect->brush().color(), QColor(255, 255, 255));
    // Pointer ends the tool; Delete removes the selected shape.
    window()->onClickArrow();
    EXPECT_FALSE(window()->isDrawRectOn());
    // Dragging the bottom-right handle with the pointer moves that corner only.
    const QPointF oTopLeft = pRect->rect().topLeft();
    const QRectF oBounds = pRect->boundingRect();
    // The press goes one unit inside the bounding rectangle's corner, because a point exactly on
    // its right or bottom edge could miss the handle.
    const QPoint oHandle = view()->mapFromScene(oBounds.right() - 1, oBounds.bottom() - 1);
    const QPoint oDropAt(oHandle.x() + 40, oHandle.y() + 30);
    const QPointF oDropped = view()->mapToScene(oDropAt);
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, oHandle);
    QMouseEvent oDrag(QEvent::MouseMove, QPointF(oDropAt), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &oDrag);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, oDropAt);
    ASSERT_EQ(view()->m_pSelectedItem, pRect);
    EXPECT_EQ(pRect->rect().topLeft(), oTopLeft);
    // The dragged corner follows the drop point, cut to whole units as in drawing, while the
    // unchanged top-left shows that the shape was resized and not moved.
    EXPECT_EQ(pRect->rect().bottomRight(), QPointF(int(oDropped.x()), int(oDropped.y())));
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(userItems(), 1) << "keys other than Delete do nothing";
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(userItems(), 0);
    // The selection must be cleared along with the item, or the view would keep a pointer to a
    // deleted object. pRect must not be used from here on either.
    EXPECT_EQ(view()->m_pSelectedItem, nullptr);
}

TEST_F(LayoutCanvas, Tools_ExcludeEachOtherAndButtonsFollowContent)
{
    QAction* pRect = window()->action(QStringLiteral("m_pDrawRectAction"));
    QAction* pEllipse = window()->action(QStringLiteral("m_pDrawEllipseAction"));
    pRect->setChecked(true);
    pEllipse->setChecked(true);
    EXPECT_FALSE(pRect->isChecked());
    // The result is not a bool: -1 means that no arrow is being drawn. As -1 converts to true,
    // callers have to compare the value.
    EXPECT_EQ(window()->isDrawArrowOn(), -1);
    // The tests ask for the refresh themselves, here and after the paste, so the enabled states
    // are checked as soon as the content has changed.
    window()->updateButtonStatus();
    for (const char* pszName : {"m_pExportAction", "m_pPrintAction", "m_pCopyAction"})
        EXPECT_FALSE(window()->action(QLatin1String(pszName))->isEnabled()) << pszName << " on an empty canvas";
    paste(filled(10, 10, Qt::red));
    window()->updateButtonStatus();
    for (const char* pszName : {"m_pExportAction", "m_pPrintAction", "m_pCopyAction"})
        EXPECT_TRUE(window()->action(QLatin1String(pszName))->isEnabled()) << pszName;
}

TEST_F(LayoutCanvas, Annotation_NewTextEditAndBlankDeletes)
{
    // New annotations are placed at random. A source that always returns 7 fixes both coordinates,
    // so the position (7, 7) can be compared exactly.
    CHXSLayoutWindow::setRandomSource([]() { return 7; });
    window()->annotationBox()->setText(QStringLiteral("Mouse 3"));
    window()->onAnnotationEnter();
    auto* pText = dynamic_cast<CHXSLayoutItemText*>(view()->m_pSelectedItem);
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->text(), QStringLiteral("Mouse 3"));
    EXPECT_EQ(pText->rect().topLeft(), QPointF(7, 7));
    EXPECT_GT(pText->rect().width(), 6);
    // The multi-line editor's OK takes alignment, font and colour for the selected text.
    QFont oFont = pText->m_oFont;
    oFont.setPointSize(20);
    QColor oRed(255, 0, 0);
    window()->annotationBox()->setText(QStringLiteral("Mouse 3\nleft"));
    // The call carries alignment, font and colour only; the new text comes from the annotation
    // box, which therefore has to be filled first. The selected item is changed in place, as the
    // unchanged pointer below shows.
    window()->updateAnnotation(Qt::AlignHCenter, oFont, oRed);
    EXPECT_EQ(view()->m_pSelectedItem, pText);
    EXPECT_EQ(pText->text(), QStringLiteral("Mouse 3\nleft"));
    EXPECT_EQ(pText->m_oColor, oRed);
    EXPECT_EQ(pText->m_iTextFlags, int(Qt::AlignHCenter));
    // Blanks with the text selected delete it; with nothing selected they do nothing.
    window()->annotationBox()->setText(QStringLiteral("   "));
    window()->onAnnotationEnter();
    EXPECT_EQ(userItems(), 0);
    window()->onAnnotationEnter();
    EXPECT_EQ(userItems(), 0);
    // A selection change to nothing clears the box and resets the annotation style.
    window()->onLayoutItemSelectionChange(nullptr);
    // The box still held the three blanks, so this would fail if the handler left the text alone
    // when nothing is selected.
    EXPECT_TRUE(window()->annotationBox()->text().isEmpty());
    EXPECT_EQ(window()->annotationColor(), QColor(0, 0, 0));
}

TEST_F(LayoutCanvas, ClearCanvas_AsksOnlyWithUserItemsAndReleasesCells)
{
    {
        hxtest::ModalBoxCloser closer;
        m_pManager->clearCanvas();
        EXPECT_TRUE(closer.texts().isEmpty()) << "only the view's 21 items: nothing asked";
    }
    chooseStyle(HXS_LAYOUT_2X2);
    paste(filled(30, 30, Qt::red));
    paste(filled(30, 30, Qt::red));
    {
        // The closer answers with the button given to it. No must leave both images in place, so
        // that the Yes below has something to clear.
        hxtest::ModalBoxCloser closer(QMessageBox::No);
        m_pManager->clearCanvas();
        EXPECT_EQ(closer.texts().size(), 1);
    }
    EXPECT_EQ(userItems(), 2);
    {
        hxtest::ModalBoxCloser closer(QMessageBox::Yes);
        m_pManager->clearCanvas();
    }
    EXPECT_EQ(userItems(), 0);
    // Removing the items is not enough: a count left above zero would make the cell look taken to
    // the next paste.
    EXPECT_EQ(m_pManager->m_nCellUseCount[0] + m_pManager->m_nCellUseCount[1], 0);
    EXPECT_EQ(m_pManager->getScene()->items().size(), 21) << "the view keeps its own items";
}

TEST_F(LayoutCanvas, Rendering_ScaledCopyCroppedAndPastedColours)
{
    m_pManager->getScene()->setSceneRect(0, 0, 800, 600);
    view()->resize(804, 604);
    chooseStyle(HXS_LAYOUT_1X1);
    CHXSLayoutItemImage* pImage = paste(filled(64, 48, QColor(10, 200, 30)));
    ASSERT_NE(pImage, nullptr);
    // The scene rectangle is set again after the style change and the paste, so that the rendered
    // size depends on 800 x 600 and not on what those steps made of it.
    m_pManager->getScene()->setSceneRect(0, 0, 800, 600);
    const QImage oFour = m_pManager->createHighResolutionImage(4.0);
    // The rendering covers one unit more than the scene in each direction before scaling: (800 +
    // 1) * 4 = 3204 and (600 + 1) * 4 = 2404.
    EXPECT_EQ(oFour.size(), QSize(3204, 2404));
    // The scene starts at (0, 0), so multiplying a scene point by the scale gives its pixel in the
    // rendering.
    const QPointF oCentre = pImage->rect().center() * 4;
    EXPECT_EQ(QColor(oFour.pixel(oCentre.toPoint())), QColor(10, 200, 30));
    EXPECT_EQ(QColor(oFour.pixel(3, 3)), QColor(255, 255, 255)) << "a white ground";
    EXPECT_EQ(QColor(oFour.pixel(0, 0)), QColor(0, 0, 0)) << "outlined in black";
    EXPECT_FALSE(window()->findChildren<QWidget*>().isEmpty());
    // The marker items never reach a rendering: the frame of the selected image is not drawn.
    EXPECT_TRUE(pImage->m_iCellId == 0);
    m_pManager->getScene()->setSceneRect(0, 0, 299.5, 199.5);
    m_pManager->copyCanvasView();
    // A scene with fractional sizes still gives whole pixels, and the copy is smaller than the
    // scene: 299.5 x 199.5 becomes 298 x 198. The rendering above is larger than four times its
    // scene, so the two sizes must not be derived from each other.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(298, 198));
}

TEST_F(LayoutCanvas, Export_NamesRefusalsAndFileAtFourTimes)
{
    QTemporaryDir oDir;
    paste(filled(40, 40, QColor(200, 20, 20)));
    const QRectF oScene = m_pManager->getScene()->sceneRect();
    int nAsked = 0;
    QStringList lstNames;
    // Starts a round: resets the counter and installs the answer. The names are captured by
    // reference, so each block only replaces the list and calls this again.
    auto answer = [&]() {
        nAsked = 0;
        CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString& strFilters, QString* pSelected) {
            EXPECT_TRUE(strFilters.contains(QStringLiteral("PNG Image (*.png)")));
            *pSelected = QStringLiteral("PNG Image (*.png)");
            // The counter rises only when a name is handed out. Once the list is used up the
            // answer is an empty string, which counts as a cancelled dialog and ends the export's
            // asking.
            return nAsked < lstNames.size() ? lstNames.at(nAsked++) : QString();
        });
    };
    lstNames = QStringList{oDir.path() + QStringLiteral("/layout.")};
    answer();
    window()->onClickExport();
    // The chosen name ended in a bare dot, so the extension must have come from the selected
    // filter.
    QImageReader oReader(oDir.path() + QStringLiteral("/layout.png"));
    const QImage oWritten = oReader.read();
    ASSERT_FALSE(oWritten.isNull()) << oReader.errorString().toStdString();
    EXPECT_EQ(oWritten.size(), hxlayout::renderSize(oScene, 4.0));
    // 186 characters: the box, then the dialog again (here with 185).
    {
        hxtest::ModalBoxCloser closer(QMessageBox::Ok);
        // The limit counts the file name without its folder: 182 letters plus ".png" make 186,
        // which is refused, and 181 plus 4 make 185, which is accepted.
        lstNames = QStringList{oDir.path() + QLatin1Char('/') + QString(182, QLatin1Char('a')) + QStringLiteral(".png"),
                    oDir.path() + QLatin1Char('/') + QString(181, QLatin1Char('b')) + QStringLiteral(".png")};
        answer();
        window()->onClickExport();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).startsWith(QStringLiteral("The path you entered")));
        EXPECT_EQ(nAsked, 2);
        EXPECT_TRUE(QFile::exists(lstNames.at(1)));
        EXPECT_FALSE(QFile::exists(lstNames.at(0)));
    }
    // An existing file: No asks again; a cancelled second dialog leaves the file as it was.
    {
        hxtest::ModalBoxCloser closer(QMessageBox::No);
        // Cut to 10 bytes, the file differs clearly from any real export, so its size alone shows
        // whether it was written again.
        QFile::resize(oDir.path() + QStringLiteral("/layout.png"), 10);
        lstNames = QStringList{oDir.path() + QStringLiteral("/layout.png")};
        answer();
        window()->onClickExport();
        // The second dialog does not show in this count, because it was answered with the empty
        // string and no name was handed out.
        EXPECT_EQ(nAsked, 1);
        EXPECT_EQ(QFileInfo(oDir.path() + QStringLiteral("/layout.png")).size(), 10);
        ASSERT_EQ(closer.texts().size(), 1);
        // The question names the file, not its folder.
        EXPECT_EQ(closer.texts().at(0), QStringLiteral("File: layout.png exists in the specified path.\nOverwrite existing file?"));
    }
    // A folder that does not exist cannot be written: the permission message, nothing is written.
    {
        hxtest::ModalBoxCloser closer;
        lstNames = QStringList{oDir.path() + QStringLiteral("/missing/layout.png")};
        answer();
        window()->onClickExport();
        ASSERT_EQ(closer.texts().size(), 1);
        EXPECT_TRUE(closer.texts().at(0).contains(QStringLiteral("Write permissions not enabled"))) << closer.texts().at(0).toStdString();
        EXPECT_FALSE(QFile::exists(lstNames.at(0)));
    }
}

// A folder or an existing file that cannot be written is refused with the permission message
// before any question; nothing is written, the file keeps its bytes, and only a folder that can be
// written is remembered for the next export.
TEST_F(LayoutCanvas, Export_UnwritableFolderOrFile_RefusedBeforeAnyQuestion)
{
    QTemporaryDir oDir;
    paste(filled(40, 40, QColor(200, 20, 20)));
    const QString strLocked = oDir.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(strLocked));
    const QString strKept = oDir.path() + QStringLiteral("/kept.png");
    {
        QFile oFile(strKept);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write("old bytes");
    }
    struct Case {
        const char* what;
        QString chosen;
        QString recent;  ///< the start folder remembered afterwards
    };
    // The locked folder must leave the remembered start folder alone. The read-only file lies in a
    // folder that can be written, so that folder is remembered although the export itself is
    // refused.
    const QList<Case> cases{
        {"a read-only folder", strLocked + QStringLiteral("/layout.png"), QStringLiteral("/start")},
        {"a read-only file", strKept, oDir.path()},
    };
    // Read and execute allow the folder to be listed and entered but nothing to be created in it.
    // The modes are set only now, since the file above had to be written first.
    QFile::setPermissions(strLocked, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(strKept, QFile::ReadOwner);
    CHXSSettings* pSettings = CHXPreference::getSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (pSettings)
            pSettings->setRecentFilePath(QStringLiteral("/start"));
        int nAsked = 0;
        CHXSFileDialog::setSaveFileAnswer([&](const QString&, const QString&, QString* pSelected) {
            *pSelected = QStringLiteral("PNG Image (*.png)");
            // Unlike in the test before, each call of the dialog is counted, so the 1 expected
            // below also proves that no second dialog came up.
            return nAsked++ == 0 ? c.chosen : QString();
        });
        // The closer would answer Yes to an overwrite question. If one were asked, the file would
        // be at stake and the number of boxes would no longer be one.
        hxtest::ModalBoxCloser closer(QMessageBox::Yes);
        {
            // On Unix, file modes do not bind a process running as root, so the case proves
            // something only while this guard is active. Its scope holds just the export, and the
            // checks below run after it has ended.
            hxtest::EnforcedFileModes modes;
            ASSERT_TRUE(modes.isActive());
            window()->onClickExport();
        }
        // The answer captures nAsked and the loop's case by reference, so it is removed before
        // this pass ends.
        CHXSFileDialog::setSaveFileAnswer(nullptr);
        EXPECT_EQ(nAsked, 1);
        ASSERT_EQ(closer.texts().size(), 1) << closer.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(closer.texts().at(0).trimmed(), QStringLiteral("Write permissions not enabled for the specified Folder or File."));
        if (pSettings) {
            EXPECT_EQ(QDir::cleanPath(pSettings->getRecentFilePath()), QDir::cleanPath(c.recent));
        }
    }
    // The write permission has to come back before the end of the test, so that the temporary
    // folder can be removed with its content.
    QFile::setPermissions(strLocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(strKept, QFile::ReadOwner | QFile::WriteOwner);
    // Hidden files are listed too, so a leftover temporary file would also be found.
    EXPECT_TRUE(QDir(strLocked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(hxtest::readFile(strKept), QByteArray("old bytes"));
    EXPECT_EQ(QDir(oDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
}

// "Paste Active Dataset" on a sequence window showing another tab: the tab's owner is asked to
// put its content on the clipboard and may do so a moment later (here it first draws); that
// image is placed, a second request while the first waits asks nothing, and the user's clipboard
// comes back.
TEST_F(LayoutCanvas, PasteActiveDataset_OtherTabContentTakenOnceItArrives)
{
    QTemporaryDir oDir;
    hxtest::SequenceSpec spec;
    spec.strID = QStringLiteral("ABC20250101_SEQ");
    spec.lstClicks = {hxtest::makeClick(hxtest::DatasetKind::LuminescentWithPhoto, QStringLiteral("ABC20250101120000"))};
    hxtest::OpenedSequence oSequence;
    ASSERT_EQ(oSequence.open(hxtest::writeSequenceFolder(oDir.path(), spec)), HXS_NO_PROBLEM);
    const QString strTab = QStringLiteral("Well Plate Quantification");
    QTabWidget* pTabs = oSequence.pWindow->getTabWidget();
    ASSERT_NE(pTabs, nullptr);
    // addTab() returns the index of the new tab, which is made current at once. The tab widget
    // takes ownership of the page.
    pTabs->setCurrentIndex(pTabs->addTab(new QWidget(), strTab));
    CHXSChildWindow::setActiveChildWnd(oSequence.pWindow);
    QMetaObject::invokeMethod(window(), "updateButtonStatus");
    QAction* pPaste = window()->action(QStringLiteral("Paste Active Dataset"));
    ASSERT_NE(pPaste, nullptr);
    ASSERT_TRUE(pPaste->isEnabled());

    // A text and not an image, so that the final check can tell the restored clipboard from the
    // tab's content.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    const QImage oTabContent = filled(60, 40, QColor(10, 120, 230));
    QStringList lstAsked;
    QObject::connect(window(), &CHXSLayoutWindow::copyToClipBoard, window(), [&](QString strName) {
        lstAsked << strName;
        // The lambda holds its own copy of the image because it runs later, from the event loop.
        // The delay of 200 ms leaves the request open while the action is triggered a second time.
        QTimer::singleShot(200, [oTabContent] { QApplication::clipboard()->setImage(oTabContent); });
    });
    pPaste->trigger();
    pPaste->trigger();
    // Waiting runs the event loop, without which the timer would never fire. The limit of 10
    // seconds matters only on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return userItems() == 1; }, 10000)) << "the tab's content was not placed";
    EXPECT_EQ(lstAsked, QStringList{strTab});
    auto* pItem = dynamic_cast<CHXSLayoutItemImage*>(view()->m_pSelectedItem);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->m_oImage.size(), oTabContent.size());
    EXPECT_EQ(pItem->m_oImage.pixelColor(5, 5), QColor(10, 120, 230));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "the user's clipboard is put back";
    // The active window is static state and would otherwise still point to the sequence window
    // after oSequence is gone.
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

TEST_F(LayoutCanvas, Print_OnePdfPageWithFramedPicture)
{
    QTemporaryDir oDir;
    const QString strPdf = oDir.path() + QStringLiteral("/layout.pdf");
    paste(filled(40, 40, QColor(200, 20, 20)));
    QPair<int, int> oRange;
    CHXSFileDialog::setPrintAnswer([&](QPrintDialog* pDialog) {
        oRange = qMakePair(pDialog->minPage(), pDialog->maxPage());
        // Sending the output to a PDF file makes the test independent of an installed printer.
        // Returning true stands for the accepted dialog.
        pDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        pDialog->printer()->setOutputFileName(strPdf);
        return true;
    });
    window()->onClickPrint();
    EXPECT_EQ(oRange, qMakePair(1, 1)) << "the canvas prints on one page";
    const QByteArray pdf = QFile(strPdf).exists() ? [&]() {
        QFile f(strPdf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()
                                                : QByteArray();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" is part of the search so that the page tree node, "/Type
    // /Pages", is not counted as a page.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    // A cancelled print dialog prints nothing.
    QFile::remove(strPdf);
    CHXSFileDialog::setPrintAnswer([](QPrintDialog*) { return false; });
    window()->onClickPrint();
    EXPECT_FALSE(QFile::exists(strPdf));
}

TEST_F(LayoutCanvas, TextDialog_AlignmentGroupWeightsAndMirroredText)
{
    CHXSEditText oDialog(nullptr, "Edit Text", false);
    EXPECT_TRUE(oDialog.isModal());
    EXPECT_TRUE(oDialog.m_pAlignLeftTB->isChecked());
    EXPECT_EQ(oDialog.m_pTextEdit->fontWeight(), int(QFont::Light));
    QStringList lstMirrored;
    QObject::connect(&oDialog, &CHXSEditText::updateLayoutText, [&](QString& s) { lstMirrored << s; });
    QFont oFont = QApplication::font();
    oFont.setWeight(QFont::Bold);
    QColor oColor(0, 0, 255);
    // Left and centre are passed together on purpose: the buttons allow one choice only, and left
    // wins.
    oDialog.setText(QStringLiteral("two\nlines"), Qt::AlignLeft | Qt::AlignHCenter, oFont, oColor);
    EXPECT_TRUE(oDialog.m_pBoldTB->isChecked());
    EXPECT_TRUE(oDialog.m_pAlignLeftTB->isChecked());
    EXPECT_FALSE(oDialog.m_pAlignCenterTB->isChecked());
    EXPECT_FALSE(lstMirrored.isEmpty()) << "loading a text mirrors it";
    // Left clicked again moves the check to right; clicking the checked right moves it to left.
    oDialog.m_pAlignLeftTB->click();
    EXPECT_TRUE(oDialog.m_pAlignRightTB->isChecked());
    EXPECT_FALSE(oDialog.m_pAlignLeftTB->isChecked());
    EXPECT_EQ(oDialog.m_pTextEdit->alignment(), Qt::AlignRight);
    oDialog.m_pAlignRightTB->click();
    EXPECT_TRUE(oDialog.m_pAlignLeftTB->isChecked());
    oDialog.m_pAlignCenterTB->click();
    EXPECT_EQ(oDialog.m_pTextEdit->alignment(), Qt::AlignHCenter);
    Qt::Alignment eAlign;
    QColor oSent;
    QObject::connect(&oDialog, &CHXSEditText::updateAnnotation, [&](Qt::Alignment a, QFont&, QColor& c) {
        // The values are copied inside the slot, as the font and colour arrive as references that
        // need not outlast the signal.
        eAlign = a;
        oSent = c;
    });
    oDialog.onClickOk();
    EXPECT_EQ(eAlign, Qt::AlignHCenter);
    EXPECT_EQ(oSent, oColor);
    EXPECT_EQ(oDialog.getText(), QStringLiteral("two\nlines"));
    // The same dialog is loaded again, so the bold button has to be released as well as set;
    // otherwise the weight of the previous text would stick.
    oFont.setWeight(QFont::Normal);
    oDialog.setText(QStringLiteral("x"), Qt::AlignRight, oFont, oColor);
    EXPECT_FALSE(oDialog.m_pBoldTB->isChecked());
    EXPECT_TRUE(oDialog.m_pAlignRightTB->isChecked());
}
