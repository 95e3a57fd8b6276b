// Dataset image view: resizing comment boxes and the comment editor by dragging their borders.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/views/HXSTag.h"

#include <QTextEdit>

using namespace hxviews;

// Finds which border or corner of a comment box or the comment editor lies under the pointer, and
// changes the size as that edge is dragged. The test methods set the cursor and four flags per
// target: two say which dimensions change, two whether the origin moves too. The resize methods
// read only those flags, so a test must have run before a drag. Tags are measured with y growing
// upwards from their lower left corner, the editor with y growing downwards from its upper left.
void CHXSImageView::testTagBorder(int px, int py)
{
    const int nIndex = m_nPickedTag - PickFirstTag;
    if (m_nLastPick != PickTag || nIndex < 0 || nIndex >= m_lstTags.count())
        return;
    CHXSTag* pTag = m_lstTags[nIndex];
    if (!pTag || !pTag->getModifyFlag())
        return;
    const tag_hxspt p = pTag->getCoordinates();
    const int w = pTag->getWidth(), h = pTag->getHeight();
    const int L = int(p.x - 2), B = int(p.y - 3);
    // The border is a band around the box. With p.x = 100 and a width of 80, L is 98: the outer
    // range is 98 to 181 and the inner one 106 to 173.
    const bool bOuter = px >= L && px <= L + w + 3 && py >= B && py <= B + h + 3;
    const bool bInner = px >= L + 8 && px <= L + w - 5 && py >= B + 8 && py <= B + h - 5;
    if (!bOuter || bInner)
        return;
    m_bOverTagBorder = true;
    // Cleared first because the band has gaps between the corners and the middle handles. A point
    // there matches no case below, and a drag from it must not reuse an earlier edge.
    m_bTagEdgeWidth = m_bTagEdgeHeight = m_bTagEdgeMoveX = m_bTagEdgeMoveY = false;
    const int mx = (2 * L + w + 3) / 2, my = (2 * B + h + 3) / 2;
    const bool bRight = px >= L + w - 5, bLeft = px <= L + 8, bTop = py >= B + h - 5, bBottom = py <= B + 8;
    const bool bMidY = py >= my - 8 && py <= my + 8, bMidX = px >= mx - 8 && px <= mx + 8;
    auto set = [&](Qt::CursorShape eShape, bool bW, bool bH, bool bMX, bool bMY) {
        setCursor(eShape);
        m_bTagEdgeWidth = bW;
        m_bTagEdgeHeight = bH;
        m_bTagEdgeMoveX = bMX;
        m_bTagEdgeMoveY = bMY;
    };
    // Corners come before the middles, since on a small box the ranges overlap and the first match
    // wins.
    if (bRight && bTop)
        set(Qt::SizeBDiagCursor, true, true, false, false);
    else if (bLeft && bBottom)
        set(Qt::SizeBDiagCursor, true, true, true, true);
    else if (bRight && bBottom)
        set(Qt::SizeFDiagCursor, true, true, false, true);
    else if (bLeft && bTop)
        set(Qt::SizeFDiagCursor, true, true, true, false);
    else if (bRight && bMidY)
        set(Qt::SizeHorCursor, true, false, false, false);
    else if (bLeft && bMidY)
        set(Qt::SizeHorCursor, true, false, true, false);
    else if (bMidX && bTop)
        set(Qt::SizeVerCursor, false, true, false, false);
    else if (bMidX && bBottom)
        set(Qt::SizeVerCursor, false, true, false, true);
}

void CHXSImageView::resizePickedTag(float dx, float dy)
{
    const int nIndex = m_nPickedTag - PickFirstTag;
    if (nIndex < 0 || nIndex >= m_lstTags.count() || !m_lstTags[nIndex])
        return;
    CHXSTag* pTag = m_lstTags[nIndex];
    QString strText = pTag->getPixel();
    int tw = 0, th = 0;
    calculateTagWidthAndHeight(tw, th, strText);
    tag_hxspt p = pTag->getCoordinates();
    if (m_bTagEdgeWidth) {
        const int w = int(pTag->getWidth() + (m_bTagEdgeMoveX ? -dx : dx));
        // A step that would leave less than the text's size plus 10 is dropped, not clamped. With
        // a text width of 60, dragging the left edge of a box 100 wide by 20 gives 80 and moves
        // p.x by 20, so the right edge stays; by 40 gives 60, and neither changes.
        if (w >= tw + 10) {
            pTag->setWidth(w);
            if (m_bTagEdgeMoveX)
                p.x += dx;
        }
    }
    if (m_bTagEdgeHeight) {
        const int h = int(pTag->getHeight() + (m_bTagEdgeMoveY ? -dy : dy));
        if (h >= th + 10) {
            pTag->setHeight(h);
            if (m_bTagEdgeMoveY)
                p.y += dy;
        }
    }
    pTag->setInitialPositionForTag(p);
    update();
}

void CHXSImageView::testEditorBorder(int x, int y)
{
    const QRect r = m_pCommentEditor->geometry();
    const int ex = r.x(), ey = r.y(), ew = r.width(), eh = r.height();
    const bool bOuter = x >= ex - 1 && x <= ex + ew && y >= ey - 1 && y <= ey + eh;
    // Leaves a frame one pixel wide just outside the editor: at x = 50 with a width of 100,
    // columns 49 and 150.
    const bool bInner = x > ex - 1 && x < ex + ew && y > ey - 1 && y < ey + eh;
    if (!bOuter || bInner)
        return;
    m_bOverEditorBorder = true;
    auto set = [&](Qt::CursorShape eShape, bool bW, bool bH, bool bMX, bool bMY) {
        setCursor(eShape);
        m_bEditorEdgeWidth = bW;
        m_bEditorEdgeHeight = bH;
        m_bEditorEdgeMoveX = bMX;
        m_bEditorEdgeMoveY = bMY;
    };
    // Only the lower right and upper left corners resize both ways; the other two fall to the
    // width cases below.
    if (x == ex + ew && y == ey + eh)
        set(Qt::SizeFDiagCursor, true, true, false, false);
    else if (x == ex - 1 && y == ey - 1)
        set(Qt::SizeFDiagCursor, true, true, true, true);
    else if (x >= ex + ew && y <= ey + eh)
        set(Qt::SizeHorCursor, true, false, false, false);
    else if (x <= ex && y <= ey + eh)
        set(Qt::SizeHorCursor, true, false, true, false);
    else if (x <= ex + ew && y <= ey)
        set(Qt::SizeVerCursor, false, true, false, true);
    else
        set(Qt::SizeVerCursor, false, true, false, false);
}

void CHXSImageView::resizeEditor(int x, int y)
{
    const QRect r = m_pCommentEditor->geometry();
    const QSize minimum = m_pCommentEditor->minimumSize();
    // The distance is counted from the previous call, so the last position must be set when the
    // drag begins.
    const int dx = x - m_nEditorLastX, dy = y - m_nEditorLastY;
    m_nEditorLastX = x;
    m_nEditorLastY = y;
    int w = r.width(), h = r.height(), left = r.x(), top = r.y();
    if (m_bEditorEdgeWidth) {
        w = std::max(minimum.width(), m_bEditorEdgeMoveX ? r.width() - dx : r.width() + dx);
        // At the minimum width the left edge stops following the pointer; otherwise the drag would
        // push the whole editor along. The top edge works likewise.
        if (m_bEditorEdgeMoveX && w > minimum.width())
            left = x;
    }
    if (m_bEditorEdgeHeight) {
        h = std::max(minimum.height(), m_bEditorEdgeMoveY ? r.height() - dy : r.height() + dy);
        if (m_bEditorEdgeMoveY && h > minimum.height())
            top = y;
    }
    m_pCommentEditor->setGeometry(left, top, w, h);
}
