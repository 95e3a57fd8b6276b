/*
 * Turns mouse and key input on a graphics scene into selecting, moving, resizing, drawing,
 * deleting and restacking of layout items. A press starts a shape, grabs a corner handle or picks
 * an item; the moves that follow go to drawShape or dragSelection, and the release settles an
 * image in its cell and tidies resized rectangles. These steps share the selected item, the press
 * and last points, the dragged handle and the target cell. The marker items live in the same scene
 * as the user's items and are told apart by pointer, type and z-value: grids 0 to 15, drawn shapes
 * from 26, the frame 999, handles from 1000. Without m_pManager no tool is in force and no cell is
 * looked up.
 */
#include "canvas/CHXSLayoutView.h"

#include "canvas/CHXSLayoutItems.h"
#include "window/CHXSLayoutManager.h"
#include "window/CHXSLayoutWindow.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

/// The rectangle with the corner of the dragged handle (1 top left, 2 top right, 3 bottom right,
/// 4 bottom left) moved to \a p; any other handle leaves it as it is.
QRectF withDraggedCorner(QRectF r, int nHandle, const QPointF& p)
{
    // The opposite corner stays put, so dragging past it gives a negative size: corners (10,10)
    // and (30,30) with handle 1 moved to (40,40) leave a width of -10. mouseReleaseEvent
    // normalises the result.
    switch (nHandle) {
    case 1: r.setTopLeft(p); break;
    case 2: r.setTopRight(p); break;
    case 3: r.setBottomRight(p); break;
    case 4: r.setBottomLeft(p); break;
    default: break;
    }
    return r;
}

// A pen of width 0 is cosmetic in Qt: the line stays one pixel wide whatever the scale of the
// view.
QPen blackCosmeticPen()
{
    return QPen(QBrush(Qt::black), 0, Qt::SolidLine);
}

/// An arrow's bounding rectangle widened by 40 on the left and top and 41 on the right and bottom.
QRectF arrowArea(const QRectF& oBounds)
{
    return oBounds.adjusted(-40, -40, 41, 41);
}

} // namespace

CHXSLayoutView::CHXSLayoutView(QGraphicsScene& oScene, QWidget* pParent)
    : QGraphicsView(&oScene, pParent)
{
    // With tracking off, move events arrive only while a button is held, which lets mouseMoveEvent
    // treat every move as a drag.
    viewport()->setMouseTracking(false);
    setCacheMode(QGraphicsView::CacheBackground);
    // The markers are made once and then only moved, shown and hidden. Handles are 8 by 8, which
    // is why drawSelectionPoints subtracts 4 to centre them.
    for (auto& pHandle : m_pHandles) {
        pHandle = new CHXSLayoutItemRectangle(0, 0, 8, 8);
        pHandle->setBrush(QBrush(Qt::black));
        pHandle->setPen(blackCosmeticPen());
        oScene.addItem(pHandle);
    }
    for (int i = 0; i < 16; ++i) {
        m_pGrids[i] = new CHXSLayoutItemGrid();
        // Values 0 to 15 keep the outlines below 26, where moveZ starts to count items that can be
        // restacked.
        m_pGrids[i]->setZValue(i);
        oScene.addItem(m_pGrids[i]);
    }
    m_pFrame = new CHXSLayoutItemRectangle();
    m_pFrame->setPen(QPen(QBrush(QColor(0, 255, 0)), 0, Qt::DashLine));
    oScene.addItem(m_pFrame);
    for (auto* pHandle : m_pHandles)
        pHandle->hide();
    m_pFrame->hide();
    hideLayoutGrids();
}

// A QGraphicsItem takes itself out of its scene when deleted, so the markers need no removeItem
// call first.
CHXSLayoutView::~CHXSLayoutView()
{
    for (auto* pHandle : m_pHandles)
        delete pHandle;
    for (auto* pGrid : m_pGrids)
        delete pGrid;
    delete m_pFrame;
}

// Rounds z-values of 0 and above to the nearest whole number. A null item counts as 0, which moveZ
// never treats as movable.
int CHXSLayoutView::wholeZ(const QGraphicsItem* pItem)
{
    return pItem ? static_cast<int>(pItem->zValue() + 0.5) : 0;
}

void CHXSLayoutView::emitOnSelectionChanged(QGraphicsItem* pItem)
{
    emit selectionChanged(pItem);
}

// The result serves both as a yes or no test and as the handle number kept in m_nDraggedHandle. A
// null item gives 0.
int CHXSLayoutView::isSelectionPoint(QGraphicsItem* pItem) const
{
    for (int i = 0; i < 4; ++i)
        if (pItem && pItem == m_pHandles[i])
            return i + 1;
    return 0;
}

bool CHXSLayoutView::isNonResizableSelection(QGraphicsItem* pItem) const
{
    return pItem && pItem == m_pFrame;
}

// Shows either the frame or the handles, never both. The markers themselves are refused, so they
// can't be marked as a selection.
void CHXSLayoutView::drawSelectionPoints(QGraphicsItem* pItem)
{
    if (!pItem || isSelectionPoint(pItem) || isNonResizableSelection(pItem))
        return;
    // Repaints the area before and after the move, so that no trace of the handle stays at its old
    // place.
    auto place = [this](int i, double x, double y, int z) {
        CHXSLayoutItemRectangle* pHandle = m_pHandles[i];
        scene()->update(pHandle->sceneBoundingRect());
        pHandle->setPos(x, y);
        pHandle->setZValue(z);
        pHandle->show();
        scene()->update(pHandle->sceneBoundingRect());
    };
    // A cell id of -1 means that the image lies in no cell. An image in a cell takes its size from
    // that cell, so it gets the frame instead of handles to drag.
    if (pItem->type() == hxlayout::kTypeImage && static_cast<CHXSLayoutItemImage*>(pItem)->m_iCellId != -1) {
        for (auto* pHandle : m_pHandles)
            pHandle->hide();
        m_pFrame->setRect(pItem->boundingRect());
        m_pFrame->setZValue(999);
        m_pFrame->show();
    } else if (pItem->type() == hxlayout::kTypeArrow) {
        m_pFrame->hide();
        // Only two handles are placed, one centred on each end: an end at (100,50) puts its handle
        // at (96,46). Handles 3 and 4 must already be hidden, which the callers ensure through
        // hideSelectionPoints when the selection changes.
        const QLine l = static_cast<CHXSLayoutItemArrow*>(pItem)->m_oLine;
        place(0, l.x1() - 4, l.y1() - 4, 1000);
        place(1, l.x2() - 4, l.y2() - 4, 1001);
    } else {
        m_pFrame->hide();
        // The handles run clockwise from the top left, the order withDraggedCorner expects. They
        // are centred one unit inside the bounding rectangle: with x 10 and width 100 the left
        // ones stand at 7 and the right ones at 105.
        const QRectF b = pItem->boundingRect();
        place(0, b.x() + 1 - 4, b.y() + 1 - 4, 1000);
        place(1, b.x() + b.width() - 1 - 4, b.y() + 1 - 4, 1001);
        place(2, b.x() + b.width() - 1 - 4, b.y() + b.height() - 1 - 4, 1002);
        place(3, b.x() + 1 - 4, b.y() + b.height() - 1 - 4, 1003);
    }
    scene()->update();
}

void CHXSLayoutView::hideSelectionPoints()
{
    for (auto* pHandle : m_pHandles) {
        if (pHandle->isVisible()) {
            pHandle->hide();
            scene()->update(pHandle->sceneBoundingRect());
        }
    }
    m_pFrame->hide();
    scene()->update();
}

void CHXSLayoutView::hideLayoutGrids()
{
    for (auto* pGrid : m_pGrids)
        pGrid->hide();
}

void CHXSLayoutView::drawLayoutGrids(_tagLayoutStyles eStyle)
{
    hideLayoutGrids();
    // A style without cells gives -1: no outline is shown, and a target cell left from the former
    // style is dropped. The largest count, 16 for the 4x4 style, just fills m_pGrids.
    const int nCount = hxlayout::cellCountForStyle(eStyle);
    if (nCount < 0)
        m_nTargetCell = -1;
    for (int i = 0; i < nCount; ++i)
        updateGrid(i);
    scene()->update();
}

void CHXSLayoutView::updateGrid(int nCell)
{
    if (nCell < 0 || nCell >= 16 || !m_pManager)
        return;
    QRect oCell;
    // On failure the outline keeps its former rectangle and visibility.
    if (m_pManager->getCellRect(nCell, &oCell, false) == -1)
        return;
    CHXSLayoutItemGrid* pGrid = m_pGrids[nCell];
    scene()->update(pGrid->sceneBoundingRect());
    // QRect's right() is left + width - 1, so the 1 must be added back: left 10 and right 19 make
    // a width of 10.
    pGrid->setRect(oCell.left(), oCell.top(), oCell.right() - oCell.left() + 1, oCell.bottom() - oCell.top() + 1);
    // Puts an outline back that is no longer in this scene; adding one that is already there would
    // make Qt print a warning.
    if (pGrid->scene() != scene())
        scene()->addItem(pGrid);
    pGrid->show();
    scene()->update(pGrid->sceneBoundingRect());
}

// ---- Stacking order -------------------------------------------------------------------------------

int CHXSLayoutView::canvasitemcompare_qortcallback(const SCanvasItemZ* pFirst, const SCanvasItemZ* pSecond)
{
    // A missing record compares as equal to anything.
    if (!pFirst || !pSecond)
        return 0;
    return pFirst->nZ < pSecond->nZ ? -1 : (pFirst->nZ > pSecond->nZ ? 1 : 0);
}

QList<QGraphicsItem*> CHXSLayoutView::allItemsByZOrder() const
{
    std::vector<SCanvasItemZ> records;
    for (QGraphicsItem* pItem : scene()->items())
        records.push_back({wholeZ(pItem), pItem});
    // The sort is stable, so items with the same whole z-value keep the order in which the scene
    // listed them. The test must be strictly "less than", as std::stable_sort requires.
    std::stable_sort(records.begin(), records.end(), [](const SCanvasItemZ& a, const SCanvasItemZ& b) {
        return canvasitemcompare_qortcallback(&a, &b) < 0;
    });
    QList<QGraphicsItem*> lst;
    for (const SCanvasItemZ& r : records)
        lst.append(r.pItem);
    return lst;
}

// Restacks by exchanging z-values among items from 26 up, so the values stay distinct; only a move
// to the front hands out a new one. The result is 0 even when nothing moved, for instance for an
// item below 26 or one that is not in the scene.
int CHXSLayoutView::moveZ(QGraphicsItem* pItem, _tagZOrderMoveValues eMove)
{
    if (!pItem)
        return 16;
    const QList<QGraphicsItem*> lst = allItemsByZOrder();
    // From 999 up lie the frame and the handles, which must stay above the user's items.
    auto isUser = [](const QGraphicsItem* p) {
        const int z = wholeZ(p);
        return z >= 26 && z < 999;
    };
    QGraphicsItem* pBelow = nullptr;
    QList<QGraphicsItem*> lstUserBelow;
    int nIndex = -1;
    // The list ascends, so when the loop stops at the item, pBelow is its nearest lower neighbour
    // and lstUserBelow holds the user items beneath it, lowest first.
    for (int i = 0; i < lst.size(); ++i) {
        if (lst.at(i) == pItem && wholeZ(pItem) >= 26) {
            nIndex = i;
            break;
        }
        if (wholeZ(lst.at(i)) >= 26) {
            pBelow = lst.at(i);
            if (isUser(lst.at(i)))
                lstUserBelow.append(lst.at(i));
        }
    }
    if (nIndex < 0)
        return 0;
    QGraphicsItem* pAbove = nullptr;
    // The topmost user item has a marker or nothing above it; pAbove then stays null and a forward
    // move does nothing.
    if (nIndex + 1 < lst.size() && wholeZ(lst.at(nIndex + 1)) < 999)
        pAbove = lst.at(nIndex + 1);
    auto swapWith = [pItem](QGraphicsItem* pOther) {
        const int zItem = wholeZ(pItem);
        pItem->setZValue(wholeZ(pOther));
        pOther->setZValue(zItem);
    };
    switch (eMove) {
    case HXS_Z_FORWARD:
        if (pAbove)
            swapWith(pAbove);
        break;
    case HXS_Z_BACKWARD:
        if (pBelow)
            swapWith(pBelow);
        break;
    case HXS_Z_TO_FRONT:
        // An item that already holds the top value is left alone, so repeated calls don't drive
        // the counter up. With a top of 30, an item at 27 gets 31, and 31 becomes the new top.
        if (m_nTopZValue > wholeZ(pItem)) {
            ++m_nTopZValue;
            pItem->setZValue(m_nTopZValue);
        }
        break;
    case HXS_Z_TO_BACK:
        if (!lstUserBelow.isEmpty()) {
            // Each user item below takes the value of the next one up; the highest takes the item's.
            const int zItem = wholeZ(pItem);
            const int zLowest = wholeZ(lstUserBelow.first());
            // Must run upwards, since each step reads the next item's value before that one is
            // changed. Items at 26, 27 and 28 below an item at 29 become 27, 28 and 29, and the
            // item gets 26.
            for (int i = 0; i + 1 < lstUserBelow.size(); ++i)
                lstUserBelow[i]->setZValue(wholeZ(lstUserBelow.at(i + 1)));
            lstUserBelow.last()->setZValue(zItem);
            pItem->setZValue(zLowest);
        }
        break;
    }
    scene()->update();
    return 0;
}

// ---- Input ----------------------------------------------------------------------------------------

QPoint CHXSLayoutView::scenePoint(const QPoint& oViewPoint) const
{
    // The view's transformation with its scroll position: the point under the mouse.
    const QPointF p = mapToScene(oViewPoint);
    // The casts cut towards zero, so 10.9 becomes 10. The drag code thus works with whole scene
    // coordinates throughout.
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Asks the window anew at each call, rectangle before ellipse before arrow. isDrawArrowOn gives
// the arrow style itself, with -1 for off, so *pnArrowStyle differs from -1 only when the result
// is Arrow. The pointer must not be null.
CHXSLayoutView::Tool CHXSLayoutView::toolInForce(int* pnArrowStyle) const
{
    *pnArrowStyle = -1;
    CHXSLayoutWindow* pWindow = m_pManager ? m_pManager->getLayoutWindow() : nullptr;
    if (!pWindow)
        return Tool::Select;
    if (pWindow->isDrawRectOn())
        return Tool::Rectangle;
    if (pWindow->isDrawEllipseOn())
        return Tool::Ellipse;
    *pnArrowStyle = pWindow->isDrawArrowOn();
    return *pnArrowStyle != -1 ? Tool::Arrow : Tool::Select;
}

void CHXSLayoutView::resizeEvent(QResizeEvent* pEvent)
{
    QGraphicsView::resizeEvent(pEvent);
    // The scene follows the size of the view, less 4 each way: an event of 800 by 600 gives a
    // scene of 796 by 596. This has to come before rearrangeLayout, so that the manager works with
    // the new scene rectangle.
    scene()->setSceneRect(0, 0, pEvent->size().width() - 4, pEvent->size().height() - 4);
    if (m_pManager)
        m_pManager->rearrangeLayout(true);
    scene()->update();
}

void CHXSLayoutView::mousePressEvent(QMouseEvent* pEvent)
{
    qDebug("No.of Canvas Items;%d", scene()->items().size());
    const QPoint p = scenePoint(pEvent->pos());
    // Clears the handle of the previous drag; otherwise the next move would resize instead of
    // moving.
    m_nDraggedHandle = 0;
    m_dPressX = p.x();
    m_dPressY = p.y();
    int nArrow = -1;
    if (toolInForce(&nArrow) != Tool::Select) {
        // Nothing is created yet: the first move makes the shape at the press point, so a click
        // without a drag leaves no empty item behind.
        m_bShapeCreated = false;
        return;
    }
    const QList<QGraphicsItem*> lstHit = scene()->items(QPointF(p), Qt::IntersectsItemShape, Qt::DescendingOrder);
    // Handles are looked for first, on their own. Grabbing one keeps the current selection and
    // sends no signal.
    for (QGraphicsItem* pItem : lstHit) {
        if (const int k = isSelectionPoint(pItem)) {
            m_nDraggedHandle = k;
            m_dLastX = p.x();
            m_dLastY = p.y();
            return;
        }
    }
    QGraphicsItem* pFound = nullptr;
    // Takes the topmost item that counts. Grid outlines and the frame are passed over, so an image
    // can be picked through its own frame, and an arrow counts only if hit() accepts the point.
    for (QGraphicsItem* pItem : lstHit) {
        if (pItem->type() == hxlayout::kTypeArrow && !static_cast<CHXSLayoutItemArrow*>(pItem)->hit(p))
            continue;
        if (pItem->type() == hxlayout::kTypeGrid || isSelectionPoint(pItem) || isNonResizableSelection(pItem))
            continue;
        pFound = pItem;
        break;
    }
    // Clears the markers of the former selection, including handles 3 and 4, which an arrow would
    // not place again.
    if (pFound != m_pSelectedItem)
        hideSelectionPoints();
    if (!pFound) {
        m_pSelectedItem = nullptr;
        m_nTargetCell = -1;
        emit selectionChanged(nullptr);
        return;
    }
    m_pSelectedItem = pFound;
    m_dLastX = p.x();
    m_dLastY = p.y();
    // Without a move over a cell this stays -1, so a plain click does not assign the image to a
    // cell on release.
    m_nTargetCell = -1;
    emit selectionChanged(pFound);
    drawSelectionPoints(pFound);
}

// Called after m_oLine has changed. The widened rectangle is both given to the item and used as
// the area to repaint.
void CHXSLayoutView::growArrowRect(CHXSLayoutItemArrow* pArrow)
{
    const QRectF oArea = arrowArea(pArrow->boundingRect());
    pArrow->setRect(oArea);
    scene()->update(oArea);
}

// The first move after the press creates an empty shape, selects it and returns; later moves
// stretch that shape from the press point to p.
void CHXSLayoutView::drawShape(Tool eTool, int nArrowStyle, const QPoint& p)
{
    if (!m_bShapeCreated) {
        hideSelectionPoints();
        QGraphicsItem* pNew = nullptr;
        if (eTool == Tool::Rectangle) {
            auto* pRect = new CHXSLayoutItemRectangle(static_cast<int>(m_dPressX), static_cast<int>(m_dPressY), 0, 0);
            pRect->setBrush(QBrush(QColor(255, 255, 255, 255)));
            pRect->setPen(blackCosmeticPen());
            pNew = pRect;
        } else if (eTool == Tool::Ellipse) {
            pNew = new CHXSLayoutItemEllipse(m_dPressX, m_dPressY, 0, 0);
        } else {
            auto* pArrow = new CHXSLayoutItemArrow(m_dPressX, m_dPressY, 0, 0);
            // Style 1 puts a head on the end only, style 2 on both ends; other styles draw a plain
            // line.
            pArrow->m_bStartHead = nArrowStyle == 2;
            pArrow->m_bEndHead = nArrowStyle == 1 || nArrowStyle == 2;
            pArrow->m_dHeadLength = 10.0;
            pArrow->m_dHeadWidthFactor = 0.75;
            pNew = pArrow;
        }
        scene()->addItem(pNew);
        // New shapes go on top. The counter starts at 25, so the first one gets 26, the lowest
        // value that moveZ accepts.
        pNew->setZValue(m_nTopZValue + 1);
        ++m_nTopZValue;
        pNew->show();
        // The selection changes here without a signal; mouseReleaseEvent announces it once the
        // shape has been drawn.
        m_pSelectedItem = pNew;
        m_nTargetCell = -1;
        m_bShapeCreated = true;
        scene()->update();
        return;
    }
    if (!m_pSelectedItem)
        return;
    const int nWanted = eTool == Tool::Rectangle ? hxlayout::kTypeRectangle
                        : eTool == Tool::Ellipse ? hxlayout::kTypeEllipse
                                                 : hxlayout::kTypeArrow;
    // Guards the casts below: the selected item must still be of the kind that the tool draws.
    if (m_pSelectedItem->type() != nWanted)
        return;
    // Works in every drag direction, so the size is never negative: a press at (100,80) and a move
    // to (60,120) give the corner (60,80) and a size of 40 by 40.
    const QRectF oSpan(std::trunc(std::min(m_dPressX, double(p.x()))), std::trunc(std::min(m_dPressY, double(p.y()))),
                       std::fabs(p.x() - m_dPressX), std::fabs(p.y() - m_dPressY));
    if (nWanted == hxlayout::kTypeRectangle || nWanted == hxlayout::kTypeEllipse) {
        const QRectF oOld = m_pSelectedItem->sceneBoundingRect();
        if (auto* pRect = dynamic_cast<QGraphicsRectItem*>(m_pSelectedItem))
            pRect->setRect(oSpan);
        else if (auto* pEllipse = dynamic_cast<QGraphicsEllipseItem*>(m_pSelectedItem))
            pEllipse->setRect(oSpan);
        scene()->update(oOld);
        scene()->update(m_pSelectedItem->sceneBoundingRect());
    } else {
        auto* pArrow = static_cast<CHXSLayoutItemArrow*>(m_pSelectedItem);
        pArrow->m_oLine = QLine(static_cast<int>(m_dPressX), static_cast<int>(m_dPressY), p.x(), p.y());
        growArrowRect(pArrow);
    }
}

// The selected item must not be null; mouseMoveEvent checks it. With a handle grabbed this
// resizes, otherwise it moves the item.
void CHXSLayoutView::dragSelection(const QPoint& p)
{
    QGraphicsItem* pItem = m_pSelectedItem;
    const int nType = pItem->type();
    if (m_nDraggedHandle != 0) {
        if (nType == hxlayout::kTypeArrow) {
            auto* pArrow = static_cast<CHXSLayoutItemArrow*>(pItem);
            if (m_nDraggedHandle == 1)
                pArrow->m_oLine.setP1(p);
            else if (m_nDraggedHandle == 2)
                pArrow->m_oLine.setP2(p);
            growArrowRect(pArrow);
        } else if (nType == hxlayout::kTypeImage && static_cast<CHXSLayoutItemImage*>(pItem)->m_iCellId != -1) {
            return;
        } else if (auto* pRectItem = dynamic_cast<QGraphicsRectItem*>(pItem)) {
            const QRectF oOld = pItem->sceneBoundingRect();
            pRectItem->setRect(withDraggedCorner(pRectItem->rect(), m_nDraggedHandle, p));
            scene()->update(oOld);
        } else if (auto* pEllipse = dynamic_cast<QGraphicsEllipseItem*>(pItem)) {
            const QRectF oOld = pItem->sceneBoundingRect();
            pEllipse->setRect(withDraggedCorner(pEllipse->rect(), m_nDraggedHandle, p));
            scene()->update(oOld);
        }
        // Brings the handles to the changed corners or ends.
        drawSelectionPoints(pItem);
        return;
    }
    const double dx = p.x() - m_dLastX;
    const double dy = p.y() - m_dLastY;
    bool bMoved = false;
    if (nType == hxlayout::kTypeImage && m_pManager) {
        const int nCell = m_pManager->mapPointToCell(QPointF(p), false);
        QRect oCell;
        if (nCell != -1 && m_pManager->getCellRect(nCell, &oCell, false) != -1) {
            auto* pImage = static_cast<CHXSLayoutItemImage*>(pItem);
            const QRectF r = pImage->rect();
            const int w = static_cast<int>(r.width());
            const int h = static_cast<int>(r.height());
            const int nCellWidth = oCell.right() - oCell.left() + 1;
            const int nCellHeight = oCell.bottom() - oCell.top() + 1;
            // Centres the image in the cell under the mouse at its present size; scaling waits for
            // the release. With a cell left of 100, a cell width of 200 and an image width of 80,
            // x becomes 100 + 100 - 40 = 160.
            pImage->setRect(oCell.left() + nCellWidth / 2 - w / 2, oCell.top() + nCellHeight / 2 - h / 2, r.width(),
                            r.height());
            m_nTargetCell = nCell;
            m_dLastX = oCell.left();
            m_dLastY = oCell.top();
            bMoved = true;
        }
    } else if (nType == hxlayout::kTypeArrow) {
        auto* pArrow = static_cast<CHXSLayoutItemArrow*>(pItem);
        // The casts lose nothing, because both the current and the last point are whole numbers.
        pArrow->m_oLine.translate(static_cast<int>(dx), static_cast<int>(dy));
        scene()->update(arrowArea(pArrow->boundingRect()));
        m_dLastX = p.x();
        m_dLastY = p.y();
        bMoved = true;
    }
    // Free movement for what was not handled above: rectangles, ellipses and images that are not
    // over a cell.
    if (!bMoved) {
        if (auto* pRectItem = dynamic_cast<QGraphicsRectItem*>(pItem))
            pRectItem->setRect(pRectItem->rect().translated(dx, dy));
        else if (auto* pEllipse = dynamic_cast<QGraphicsEllipseItem*>(pItem))
            pEllipse->setRect(pEllipse->rect().translated(dx, dy));
        m_dLastX = p.x();
        m_dLastY = p.y();
    }
    drawSelectionPoints(pItem);
    scene()->update();
}

void CHXSLayoutView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint p = scenePoint(pEvent->pos());
    int nArrow = -1;
    const Tool eTool = toolInForce(&nArrow);
    if (eTool != Tool::Select) {
        drawShape(eTool, nArrow, p);
        return;
    }
    if (m_pSelectedItem)
        dragSelection(p);
}

void CHXSLayoutView::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pSelectedItem || !m_pManager)
        return;
    // The last cell crossed since the press decides where the image goes.
    if (m_pSelectedItem->type() == hxlayout::kTypeImage && m_nTargetCell != -1) {
        auto* pImage = static_cast<CHXSLayoutItemImage*>(m_pSelectedItem);
        // The old cell must be released before m_iCellId is overwritten. Dropping an image back
        // into its own cell lowers and raises the same count, so it stays as it was.
        if (pImage->m_iCellId != -1)
            --m_pManager->m_nCellUseCount[static_cast<size_t>(pImage->m_iCellId)];
        ++m_pManager->m_nCellUseCount[static_cast<size_t>(m_nTargetCell)];
        pImage->m_iCellId = m_nTargetCell;
        QRect oCell;
        if (m_pManager->getCellRect(m_nTargetCell, &oCell, false) != -1) {
            const QRectF r = pImage->rect();
            // Now the image is scaled to the cell, with its proportions kept.
            pImage->setRect(hxlayout::fitIntoCell(r.width(), r.height(), oCell, true));
        }
    }
    // Turns a rectangle dragged past its opposite corner the right way round. Arrows are left out,
    // since their ends may lie in any order.
    if (m_nDraggedHandle != 0 && m_pSelectedItem->type() != hxlayout::kTypeArrow) {
        if (auto* pRectItem = dynamic_cast<QGraphicsRectItem*>(m_pSelectedItem))
            pRectItem->setRect(pRectItem->rect().normalized());
        else if (auto* pEllipse = dynamic_cast<QGraphicsEllipseItem*>(m_pSelectedItem))
            pEllipse->setRect(pEllipse->rect().normalized());
    }
    // Runs after the cell id is set, so an image that has just landed in a cell gets the frame
    // instead of handles.
    drawSelectionPoints(m_pSelectedItem);
    // Sent even if the selected item is the same, so listeners also hear of a new size or
    // position.
    emit selectionChanged(m_pSelectedItem);
    scene()->update();
}

void CHXSLayoutView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && m_pSelectedItem && m_pSelectedItem->type() == hxlayout::kTypeText
        && m_pManager) {
        m_pManager->openMultiLineEditDialog();
        pEvent->accept();
        return;
    }
    // An ignored event is passed on to the parent widget.
    pEvent->ignore();
}

void CHXSLayoutView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Delete || !m_pSelectedItem)
        return;
    if (m_pSelectedItem->type() == hxlayout::kTypeImage && m_pManager) {
        // The cell id is stored in the image, so the count has to be lowered before the item is
        // deleted.
        const int nCell = static_cast<CHXSLayoutItemImage*>(m_pSelectedItem)->m_iCellId;
        if (nCell != -1)
            --m_pManager->m_nCellUseCount[static_cast<size_t>(nCell)];
    }
    delete m_pSelectedItem;
    // Cleared before the signal, so that no slot finds a pointer to the deleted item.
    m_pSelectedItem = nullptr;
    emit selectionChanged(nullptr);
    hideSelectionPoints();
}
