// Single-image view tags: insertion, removal, drawing, picking and layout following.

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/gl/HXSGLPicking.h"
#include "hxcore/views/HXSTag.h"

#include <QAction>
#include <QMouseEvent>

#include <GL/glu.h>

#include "hxcore/gl/GLSelection_p.h"

using namespace hxviews;

namespace {
// Both sizes are in screen pixels; InsertTag divides them by the zoom factor to get image view
// units.
constexpr int kTagWidth = 46;
constexpr int kTagLineHeight = 43;
} // namespace

// Adds a tag at the last right-click point. The tag keeps two positions: the clicked point itself
// and the corner of its box, which may be shifted to keep the box in the visible zoom rectangle.
void CHXSSimpleImageView::InsertTag(bool)
{
    if (!m_pRemoveAllTagsAction->isEnabled())
        m_pRemoveAllTagsAction->setEnabled(true);
    auto* pTag = new CHXSTag;
    m_lstTags.append(pTag);
    const tag_hxspt image = getImageData(m_fRightClickX, m_fRightClickY);
    tag_hxspt p;
    p.x = m_fRightClickX;
    p.y = m_fRightClickY;
    pTag->setCoordinates(p);
    double x = p.x, y = p.y;
    // With zoom 2 the box is 46 / 2 = 23 units wide, so a click at x = 490 with a right edge of
    // 500 moves the box to 467. The anchor set above stays at 490.
    if (x + kTagWidth / double(m_fZoomFactorX) > m_zoomRect.x2)
        x -= kTagWidth / double(m_fZoomFactorX);
    // y grows upwards and m_zoomRect.y1 is the top edge, so a box that would stick out above it is
    // moved down.
    if (y + kTagLineHeight / double(m_fZoomFactorY) > m_zoomRect.y1)
        y -= kTagLineHeight / double(m_fZoomFactorY);
    tag_hxspt box;
    box.x = float(x);
    box.y = float(y);
    pTag->setInitialPositionForTag(box);
    pTag->setXLabel(QString::asprintf("X:%d", int(image.x)));
    pTag->setYLabel(QString::asprintf("Y:%d", int(image.y)));
    // The name doubles as the OpenGL pick name, so it has to be unique in the list; the counter is
    // raised before use.
    pTag->setName(++m_nTagCounter);
    update();
}

// Removes the tag found by the last pick and returns true if that pick was a tag, even when the
// index falls outside the list. The caller does the repaint.
bool CHXSSimpleImageView::dropPickedTag()
{
    if (m_nLastPick != PickTag)
        return false;
    // Turns a pick name back into a list index, which works only while names run consecutively in
    // list order.
    const int nIndex = m_nPickedTag - PickFirstTag;
    if (nIndex >= 0 && nIndex < m_lstTags.count()) {
        CHXSTag* pTag = m_lstTags.takeAt(nIndex);
        // The message tag leaves the list but is not deleted, because m_pMessageTag still points
        // to it.
        if (pTag != m_pMessageTag)
            delete pTag;
    }
    renumberTags();
    return true;
}

// Gives the tags consecutive names in list order, starting at 51, and forgets the picked tag,
// whose old name may now belong to another one.
void CHXSSimpleImageView::renumberTags()
{
    m_nTagCounter = 50;
    m_nPickedTag = 0;
    for (CHXSTag* pTag : qAsConst(m_lstTags))
        if (pTag)
            pTag->setName(++m_nTagCounter);
}

void CHXSSimpleImageView::RemoveTag(bool)
{
    if (dropPickedTag())
        update();
}

// Deletes the tags but spares the message tag. If that is first in the list it also stays listed;
// otherwise the list ends up empty.
void CHXSSimpleImageView::RemoveAllTag(bool)
{
    m_nTagCounter = 50;
    if (!m_lstTags.isEmpty()) {
        if (m_lstTags.first() == m_pMessageTag) {
            while (m_lstTags.count() > 1)
                delete m_lstTags.takeLast();
            // The remaining message tag counts as number 51, so the next inserted tag gets 52.
            m_nTagCounter = 51;
        } else {
            for (CHXSTag* pTag : qAsConst(m_lstTags))
                if (pTag != m_pMessageTag)
                    delete pTag;
            m_lstTags.clear();
        }
    }
    m_pRemoveAllTagsAction->setEnabled(false);
    update();
}

// Measures text in the tag font. For several lines the height is the line height times the line
// count, and the width is that of the line with the most characters: "AB\nCDE" gives two line
// heights and the width of "CDE".
void CHXSSimpleImageView::calculateTagWidthAndHeight(int& nWidth, int& nHeight, QString& strText)
{
    const QFontMetrics metrics(m_oTagFont);
    const int nBreaks = strText.count(QLatin1Char('\n'));
    if (nBreaks == 0) {
        nWidth = metrics.horizontalAdvance(strText);
        nHeight = metrics.height();
        return;
    }
    nHeight = metrics.height() * (nBreaks + 1);
    const QStringList lines = strText.split(QLatin1Char('\n'));
    QString strLongest;
    for (const QString& line : lines)
        if (line.length() > strLongest.length())
            strLongest = line;
    nWidth = metrics.horizontalAdvance(strLongest);
}

// Passes the current resize ratios to each tag, the message tag included, so m_fResizeRatioX and
// m_fResizeRatioY must be set beforehand.
void CHXSSimpleImageView::updateTagPoint()
{
    for (CHXSTag* pTag : qAsConst(m_lstTags))
        if (pTag)
            pTag->updateCoordinates(m_fResizeRatioX, m_fResizeRatioY);
}

// Draws each tag except the message tag in three coordinate systems: the leader line in zoomed
// image coordinates, the box in view coordinates and the text in a viewport of the box's own size.
void CHXSSimpleImageView::renderTag()
{
    const int lh = QFontMetrics(m_oTagFont).height();
    for (int i = 0; i < m_lstTags.count(); ++i) {
        CHXSTag* pTag = m_lstTags[i];
        if (!pTag || pTag == m_pMessageTag)
            continue;
        // The previous pass ends with the viewport of its own tag, so the image viewport has to be
        // set again for each tag.
        createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                         int(m_imageViewport.y2));
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
        const bool bModify = pTag->getModifyFlag();
        m_nTagBoxWidth = pTag->getWidth();
        // An unmodified tag shows three text lines, hence three times the height of one.
        m_nTagBoxHeight = bModify ? pTag->getHeight() : 3 * pTag->getHeight();
        const tag_hxspt box = pTag->getCoordinates();
        if (!bModify) {
            double dX = 0.0, dY = 0.0;
            // The box centre is converted into the zoomed coordinates of the anchor, since both
            // ends of the line are drawn under one projection.
            transformPoints(m_fOriginX + box.x + m_nTagBoxWidth / 2 + m_fScaleMargin,
                            m_fOriginY + box.y + m_nTagBoxHeight / 2, dX, dY);
            const tag_hxspt anchor = pTag->getStartPt();
            glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBegin(GL_LINES);
            glVertex2f(anchor.x, anchor.y);
            glVertex2d(dX, dY);
            glEnd();
        }
        createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
        drawTagRect(box, bModify);
        double dWX = 0.0, dWY = 0.0;
        transformObjectToWindowCoords(box.x, box.y + 9.0f, dWX, dWY);
        createGlViewport(int(dWX), int(dWY), m_nTagBoxWidth, m_nTagBoxHeight);
        createGlOrtho(0.0f, float(m_nTagBoxWidth), 0.0f, float(m_nTagBoxHeight));
        if (!pTag->getPixel().isNull() && !bModify) {
            m_oTextColor = QColor(0, 0, 0, 0);
            // y grows upwards, so the pixel value is the bottom line, then Y, then X on top; a
            // line height of 15 puts them at 0, 15 and 30.
            renderText(7.0, 0.0, 0.0, pTag->getPixel(), m_oTagFont, 2000);
            renderText(7.0, lh, 0.0, pTag->getYLabel(), m_oTagFont, 2000);
            renderText(7.0, 2.0 * lh, 0.0, pTag->getXLabel(), m_oTagFont, 2000);
        }
    }
    // Puts back the image viewport and zoom projection, so that later drawing does not land in the
    // last tag's box.
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
}

// Takes its size from m_nTagBoxWidth and m_nTagBoxHeight, which the caller must set for this tag
// first. Leaves blending off and the colour black.
void CHXSSimpleImageView::drawTagRect(tag_hxspt p, bool bModify)
{
    const float w = float(m_nTagBoxWidth);
    const float h = float(m_nTagBoxHeight);
    glEnable(GL_BLEND);
    if (!bModify) {
        glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glRectf(p.x + 4, p.y + 5, p.x + w + 8, p.y + h + 8);
        glDisable(GL_BLEND);
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(p.x + 4, p.y + 5);
        glVertex2f(p.x + w + 9, p.y + 5);
        glVertex2f(p.x + w + 9, p.y + h + 7);
        glVertex2f(p.x + 4, p.y + h + 7);
        glEnd();
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Alpha 0 with this blend function leaves the pixels unchanged, yet the rectangle still
        // registers a hit when drawn in selection mode.
        glColor4f(0.9f, 0.9f, 1.0f, 0.0f);
        glRectf(p.x - 2, p.y - 3, p.x + w + 4, p.y + h + 4);
    }
    glDisable(GL_BLEND);
    glColor3f(0.0f, 0.0f, 0.0f);
}

// Unlike drawTagRect, this takes the box size from m_sImageMessage, so the message tag needs no
// size set by the caller.
void CHXSSimpleImageView::drawMessageTagRect(tag_hxspt p)
{
    const float mw = float(m_sImageMessage.nBoxWidth);
    const float mh = float(m_sImageMessage.nBoxHeight);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRectf(p.x, p.y + 3, p.x + mw + 6, p.y + mh);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(p.x, p.y + 3);
    glVertex2f(p.x + mw + 6, p.y + 3);
    glVertex2f(p.x + mw + 6, p.y + mh);
    glVertex2f(p.x, p.y + mh);
    glEnd();
}

// Redraws the tag boxes under their names to find the one below the mouse. Returns PickTag on a
// hit, with the name in m_nPickedTag, or 0 on a miss, which leaves m_nPickedTag as it was.
int CHXSSimpleImageView::doTagSelection(QMouseEvent* pEvent)
{
    int wx = 0, wy = 0;
    eventWindowPos(pEvent, wx, wy);
    const auto drawNamed = [&]() {
        for (CHXSTag* pTag : qAsConst(m_lstTags)) {
            if (!pTag)
                continue;
            glLoadName(GLuint(pTag->getName()));
            if (pTag == m_pMessageTag) {
                drawMessageTagRect(pTag->getCoordinates());
            } else {
                m_nTagBoxWidth = pTag->getWidth();
                // Same height rule as in renderTag, so that the pickable area matches the visible
                // box.
                m_nTagBoxHeight = pTag->getModifyFlag() ? pTag->getHeight() : 3 * pTag->getHeight();
                drawTagRect(pTag->getCoordinates(), pTag->getModifyFlag());
            }
        }
    };
    // The bounds are the view coordinates in which renderTag draws the boxes, not the zoom
    // rectangle.
    const SelectionHits hits = pickAround(wx, wy, 1.0, 0.0, m_fViewWidth, 0.0, m_fViewHeight, drawNamed);
    if (hits.nHits <= 0)
        return 0;
    m_nPickedTag = 0;
    QList<long> names;
    processHits(hits.nHits, const_cast<unsigned int*>(hits.buffer.data()), &names, false);
    if (!names.isEmpty())
        m_nPickedTag = int(names.last());
    return PickTag;
}
