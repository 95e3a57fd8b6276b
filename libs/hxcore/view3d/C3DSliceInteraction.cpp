// A slice view's overlays and mouse handling: the measuring distance line with its draggable end
// points, the lines of the other two slice planes (dragging them moves those planes), picking by
// OpenGL selection names and the pointer read-out.

#include <GL/glew.h>
#include <GL/glu.h>

#include "hxcore/view3d/C3DSlice.h"

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Each value is a bit of its own, and the same values serve as OpenGL selection names, as the pick
// state and as the hover state. The names of two lines can so be or-ed into a crossing, for
// example 4 | 8 = 12. Zero stays free for "nothing hit".
constexpr int kStart = 1, kEnd = 2, kYLine = 4, kZLine = 8, kXLine = 16;

} // namespace

// Folds the hit names, in record order, into one pick state. The first non-zero name decides: an
// end point is returned alone, while a line collects the lines after it and ignores later end
// points. So {1, 4} gives 1, {4, 8} gives 12 and {4, 1} gives 4. doSelection() draws the end
// points before the lines, which lets an end point win where both lie under the pointer.
int SliceRules::combineHitNames(const QList<unsigned int>& lstNames)
{
    int nResult = 0;
    for (unsigned int nName : lstNames) {
        if (nName == 0)
            continue;
        if (nResult == 0) {
            nResult = int(nName);
            if (nResult == kStart || nResult == kEnd)
                return nResult;
            continue;
        }
        if (nName & (kStart | kEnd))
            continue;
        nResult |= int(nName);
    }
    return nResult;
}

// Translates a picked line or crossing into the planes to move and their new position. Coordinates
// that are not dragged keep their value from P: in the Y view, pick 24 with P = (1, 2, 3), cx = 10
// and cy = 20 gives (10, 2, 20) and the X and Z bits. On false, oPosition equals P and nAxis is
// left untouched.
bool SliceRules::dragTarget(axis eView, int nPick, const Coord3d& P, double cx, double cy, int& nAxis,
                            Coord3d& oPosition)
{
    oPosition = P;
    switch (nPick) {
    case kYLine:
        nAxis = Y_AXIS_BIT;
        oPosition.y = cy;
        return true;
    case kZLine:
        nAxis = Z_AXIS_BIT;
        // The z line lies horizontally in the Y view and so follows cy; in the sagittal view it
        // stands upright and follows cx. This has to agree with the layout in
        // drawAxialSlicePosition().
        oPosition.z = eView == Y_AXIS_BIT ? cy : cx;
        return true;
    case kXLine:
        nAxis = X_AXIS_BIT;
        oPosition.x = cx;
        return true;
    case kYLine | kZLine: // sagittal crossing
        nAxis = Y_AXIS_BIT | Z_AXIS_BIT;
        oPosition.y = cy;
        oPosition.z = cx;
        return true;
    case kYLine | kXLine: // coronal crossing
        nAxis = X_AXIS_BIT | Y_AXIS_BIT;
        oPosition.x = cx;
        oPosition.y = cy;
        return true;
    case kZLine | kXLine: // transaxial crossing
        nAxis = X_AXIS_BIT | Z_AXIS_BIT;
        oPosition.x = cx;
        oPosition.z = cy;
        return true;
    // Nothing picked (0) and the end points of the distance line also end here.
    default:
        return false;
    }
}

// ---- Coordinates ------------------------------------------------------------------------------------------

void C3DSlice::projectPoint(int x, int y, double* pX, double* pY)
{
    // Maps a window pixel, with y counted upwards, linearly to content units. With extents
    // -100..100 and a viewport 400 pixels wide starting at 0, x = 100 gives -100 + 100 * 200 / 400
    // = -50. An empty viewport yields the lower extent instead of a division by zero.
    const double* e = m_dExtents;
    const int* v = m_iViewport;
    // The unprojection through the identity modelview of the content projection.
    if (pX)
        *pX = v[2] > 0 ? e[0] + (x - v[0]) * (e[1] - e[0]) / v[2] : e[0];
    if (pY)
        *pY = v[3] > 0 ? e[2] + (y - v[1]) * (e[3] - e[2]) / v[3] : e[2];
}

// Goes back from content units to pixels, but with y counted downwards from the top of the widget,
// unlike the input of projectPoint(). With a height of 500 and a viewport 400 high starting at 50,
// the upper extent lands at y = 50 and the lower one at 450. Either output pointer may be null.
void C3DSlice::unprojectPoint(double x, double y, double* pX, double* pY) const
{
    const double* e = m_dExtents;
    const int* v = m_iViewport;
    if (pX)
        *pX = e[1] != e[0] ? (x - e[0]) * v[2] / (e[1] - e[0]) + v[0] : v[0];
    if (pY)
        *pY = e[2] != e[3] ? (y - e[3]) * v[3] / (e[2] - e[3]) + (m_iHeight - v[3] - v[1]) : m_iHeight - v[1];
}

// Flips the y of the mouse event to count upwards, then limits the point to the viewport, both
// edges included, so that projectPoint() stays within the extents. Returns true when the pointer
// was outside.
bool C3DSlice::clampToViewport(const QPoint& oPos, int& x, int& y) const
{
    const int px = oPos.x(), py = m_iHeight - oPos.y();
    x = std::min(std::max(px, m_iViewport[0]), m_iViewport[0] + m_iViewport[2]);
    y = std::min(std::max(py, m_iViewport[1]), m_iViewport[1] + m_iViewport[3]);
    return x != px || y != py;
}

// ---- Distance line --------------------------------------------------------------------------------------

void C3DSlice::initializeDistanceLine()
{
    double l, r, b, t;
    getExtents(l, r, b, t);
    // Drawing, picking and dragging all read this stored copy of the extents, so it is filled
    // before the line is placed.
    m_dExtents[0] = l;
    m_dExtents[1] = r;
    m_dExtents[2] = b;
    m_dExtents[3] = t;
    // The line starts level at mid height and covers the middle three fifths: extents 0..100 put
    // its ends at 20 and 80.
    m_dStart[0] = l + (r - l) / 5.0;
    m_dStart[1] = (b + t) / 2.0;
    m_dEnd[0] = l + 4.0 * (r - l) / 5.0;
    m_dEnd[1] = (b + t) / 2.0;
    updateDistance();
}

// Recomputes the length from the end points and emits it through the signal that belongs to this
// view's axis, even if the value is unchanged. A hidden line reports 0.
double C3DSlice::updateDistance()
{
    if (m_bShowDistanceLine) {
        const float dx = float(m_dEnd[0] - m_dStart[0]), dy = float(m_dEnd[1] - m_dStart[1]);
        m_fDistance = std::sqrt(dx * dx + dy * dy);
    } else {
        m_fDistance = 0.0f;
    }
    const QString strUnit = QStringLiteral("mm");
    if (m_eAxis == Z_AXIS_BIT)
        emit updateCoronalDistance(m_fDistance, strUnit);
    else if (m_eAxis == Y_AXIS_BIT)
        emit updateTransaxialDistance(m_fDistance, strUnit);
    else
        emit updateSagittalDistance(m_fDistance, strUnit);
    return m_fDistance;
}

QString C3DSlice::distanceText() const
{
    return QString::asprintf("%.1f mm", double(m_fDistance));
}

void C3DSlice::showDistanceLine(bool bShow)
{
    m_bShowDistanceLine = bShow;
    // Hiding the line also drops the current pick, so a drag in progress moves nothing until the
    // next press.
    if (!bShow)
        m_nPickState = 0;
    updateDistance();
    update();
}

// Stores the point as given, without clamping. The distance and the picture stay as they were
// until updateDistance() and update() run; the same holds for setEndPt().
void C3DSlice::setStartPt(GLdouble X, GLdouble Y)
{
    m_dStart[0] = X;
    m_dStart[1] = Y;
}

void C3DSlice::setEndPt(GLdouble X, GLdouble Y)
{
    m_dEnd[0] = X;
    m_dEnd[1] = Y;
}

// A drag only emits the wanted position and leaves m_oAxialPosition alone; the lines move once the
// position arrives here. Nothing is emitted in return, so the two cannot call each other in a
// circle.
void C3DSlice::updateAxialSlicePosition(Coord3d sAxialSlicePosition)
{
    m_oAxialPosition = sAxialSlicePosition;
    update();
}

void C3DSlice::showEvent(QShowEvent* pEvent)
{
    // Emits the distance again whenever the view is shown, which brings listeners up to date.
    updateDistance();
    RenderTextWidget::showEvent(pEvent);
}

void C3DSlice::renderDistanceLine()
{
    glLineWidth(1.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex2d(m_dStart[0], m_dStart[1]);
    glVertex2d(m_dEnd[0], m_dEnd[1]);
    glEnd();
    drawDistancePoints(GL_RENDER);

    // The label is placed in pixels, so its distance from the line does not depend on the zoom.
    double sx, sy, ex, ey;
    unprojectPoint(m_dStart[0], m_dStart[1], &sx, &sy);
    unprojectPoint(m_dEnd[0], m_dEnd[1], &ex, &ey);
    const double dx = ex - sx, dy = ey - sy;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Unit normal of the line on the screen; it stays zero when both ends coincide, which avoids
    // dividing by zero.
    const double px = len > 0.0 ? -dy / len : 0.0, py = len > 0.0 ? dx / len : 0.0;
    double m = 0.0;
    // The sign follows the direction of the line, so swapping start and end keeps the label on the
    // same side: a vertical line gets an x offset of +3 either way.
    if (sy != ey)
        m = sy > ey ? 3.0 : -3.0;
    else
        m = sx > ex ? 3.0 : -3.0;
    const QString strText = distanceText();
    const QFontMetrics oMetrics(m_oFont);
    double x = (sx + ex) / 2.0 + m * px;
    if (sy == ey)
        x -= oMetrics.horizontalAdvance(strText) / 2.0;
    double y = (sy + ey) / 2.0 + m * py + 5.0;
    if (sx == ex)
        y += (oMetrics.ascent() - oMetrics.descent()) / 2.0;
    // With y downwards a negative slope means a line rising to the right. The label then moves
    // down by about its text height to keep off the line. The first test also prevents a division
    // by zero for vertical lines.
    if (std::fabs(sx - ex) > 1e-12 && (sy - ey) / (sx - ex) < 0.0)
        y += oMetrics.ascent() - oMetrics.descent();
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    glPushAttrib(GL_VIEWPORT_BIT);
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    createGlOrtho(0.0, m_iWidth, 0.0, m_iHeight, -1.0, 1.0);
    // The label position has y downwards; the text projection has it upwards.
    drawText(x, m_iHeight - y, strText, prefs.m_o3DViewTextColor);
    glPopAttrib();
    createGlViewport(m_iViewport[0], m_iViewport[1], m_iViewport[2], m_iViewport[3]);
    // The attribute stack restores the viewport but not the projection, so the content projection
    // is set again for whatever is drawn next.
    createGlOrtho(m_dExtents[0], m_dExtents[1], m_dExtents[2], m_dExtents[3], -1.0, 1.0);
}

// Draws the same points for display and for picking, so the pick area cannot drift from the
// picture. Only the selection pass loads names, and only the display pass adds the hover mark.
void C3DSlice::drawDistancePoints(unsigned int nMode)
{
    GLfloat fSize = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &fSize);
    const bool bSelect = nMode == GL_SELECT;
    if (bSelect) {
        glInitNames();
        glPushName(0);
    }
    glColor3f(0.0f, 1.0f, 0.0f);
    glPointSize(4.0f);
    // A name may not be loaded between glBegin and glEnd, so each point has a pair of its own.
    if (bSelect)
        glLoadName(kStart);
    glBegin(GL_POINTS);
    glVertex2d(m_dStart[0], m_dStart[1]);
    glEnd();
    if (bSelect)
        glLoadName(kEnd);
    glBegin(GL_POINTS);
    glVertex2d(m_dEnd[0], m_dEnd[1]);
    glEnd();
    if (bSelect)
        glPopName();
    if (!bSelect && (m_nHoverState & (kStart | kEnd))) {
        glColor4f(0.0f, 1.0f, 0.0f, 0.4f);
        glPointSize(7.0f);
        glBegin(GL_POINTS);
        if (m_nHoverState & kStart)
            glVertex2d(m_dStart[0], m_dStart[1]);
        else
            glVertex2d(m_dEnd[0], m_dEnd[1]);
        glEnd();
    }
    glPointSize(fSize);
}

// Draws the two planes that cut this view: x upright and y level in the Z view, z upright and y
// level in the X view, x upright and z level in the Y view. dragTarget() relies on this layout
// when it assigns cx and cy.
void C3DSlice::drawAxialSlicePosition(unsigned int nMode)
{
    const bool bSelect = nMode == GL_SELECT;
    const double l = m_dExtents[0], r = m_dExtents[1], b = m_dExtents[2], t = m_dExtents[3];
    const Coord3d& P = m_oAxialPosition;
    struct Line {
        int nName;
        float colour[3];
        bool bVertical;
        double dAt;
    };
    QList<Line> lstLines;
    const Line x{kXLine, {0.0f, 0.0f, 1.0f}, true, P.x};
    if (m_eAxis == Z_AXIS_BIT)
        lstLines = {x, {kYLine, {0.0f, 1.0f, 0.0f}, false, P.y}};
    else if (m_eAxis == X_AXIS_BIT)
        lstLines = {{kYLine, {0.0f, 1.0f, 0.0f}, false, P.y}, {kZLine, {1.0f, 0.0f, 0.0f}, true, P.z}};
    else
        lstLines = {x, {kZLine, {1.0f, 0.0f, 0.0f}, false, P.z}};
    auto drawLine = [&](const Line& oLine) {
        glBegin(GL_LINES);
        if (oLine.bVertical) {
            glVertex2d(oLine.dAt, t);
            glVertex2d(oLine.dAt, b);
        } else {
            glVertex2d(l, oLine.dAt);
            glVertex2d(r, oLine.dAt);
        }
        glEnd();
    };
    if (bSelect) {
        glInitNames();
        glPushName(0);
    } else {
        // The wide translucent marks come first so that the thin lines are drawn over them. At a
        // crossing the hover state holds both bits and both lines are marked.
        glLineWidth(2.0f);
        for (const Line& oLine : qAsConst(lstLines)) {
            if (m_nHoverState & oLine.nName) {
                glColor4f(oLine.colour[0], oLine.colour[1], oLine.colour[2], 0.4f);
                drawLine(oLine);
            }
        }
    }
    glLineWidth(1.0f);
    for (const Line& oLine : qAsConst(lstLines)) {
        if (bSelect)
            glLoadName(GLuint(oLine.nName));
        glColor3f(oLine.colour[0], oLine.colour[1], oLine.colour[2]);
        drawLine(oLine);
    }
    if (bSelect)
        glPopName();
}

// ---- Picking and the mouse ----------------------------------------------------------------------------------

int C3DSlice::doSelection(const QPoint& oPos)
{
    // Without a context or with an empty viewport there is nothing to pick, and 0 is also the
    // answer for no hit.
    if (!context() || m_iViewport[2] == 0 || m_iViewport[3] == 0)
        return 0;
    // Mouse events arrive outside painting, so the context must be made current before any OpenGL
    // call.
    makeCurrent();
    GLuint buffer[100] = {};
    // OpenGL needs the buffer before it enters selection mode. Two points and two lines give at
    // most four records of four values, well within 100.
    glSelectBuffer(100, buffer);
    glPushAttrib(GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    glViewport(m_iViewport[0], m_iViewport[1], m_iViewport[2], m_iViewport[3]);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    // The 10 by 10 pixel box around the pointer has to be multiplied in before the content
    // projection; it then enlarges that box to the whole clip volume, and only items touching it
    // produce hits.
    gluPickMatrix(oPos.x(), m_iHeight - oPos.y(), 10.0, 10.0, viewport);
    glOrtho(m_dExtents[0], m_dExtents[1], m_dExtents[2], m_dExtents[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (m_bShowDistanceLine)
        drawDistancePoints(GL_SELECT);
    if (m_bDrawPlanes)
        drawAxialSlicePosition(GL_SELECT);
    glPopMatrix();
    // Leaving selection mode returns the number of records, or a negative value if the buffer
    // overflowed, which counts as no hit below.
    const GLint nHits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    if (nHits <= 0)
        return 0;
    // Each record: name count, two depths, the names; each item carries one name.
    QList<unsigned int> lstNames;
    int nPos = 0;
    for (int i = 0; i < std::min(nHits, 25) && nPos + 3 <= 100; ++i) {
        const GLuint nCount = buffer[nPos];
        if (nCount > 0 && nPos + 3 < 100)
            lstNames.append(buffer[nPos + 3 + nCount - 1]);
        nPos += 3 + int(nCount);
    }
    return SliceRules::combineHitNames(lstNames);
}

void C3DSlice::mousePressEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    clampToViewport(pEvent->pos(), m_iPointer[0], m_iPointer[1]);
    projectPoint(m_iPointer[0], m_iPointer[1], &m_dPointer[0], &m_dPointer[1]);
    if (pEvent->button() == Qt::LeftButton) {
        // The pick made here holds for the whole drag; mouseMoveEvent() does not pick again while
        // the button is down, so a fast pointer cannot lose its line.
        m_nPickState = doSelection(pEvent->pos());
        m_bPressed = true;
        emit mouseClicked(m_eAxis == X_AXIS_BIT ? QStringLiteral("3DSlice_X")
                          : m_eAxis == Y_AXIS_BIT ? QStringLiteral("3DSlice_Y")
                                                  : QStringLiteral("3DSlice_Z"));
    }
    // The hover state stems from the last move without a drag. The read-out appears only if that
    // move found nothing to grab, and it does so for any button.
    m_bReadout = m_nHoverState == 0;
    update();
}

void C3DSlice::mouseMoveEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    if (!m_bPressed) {
        // Without a pressed left button the move only looks for an item to highlight and chooses a
        // matching cursor.
        m_nHoverState = doSelection(pEvent->pos());
        Qt::CursorShape eShape = Qt::ArrowCursor;
        switch (m_nHoverState) {
        case kYLine:
            eShape = Qt::SizeVerCursor;
            break;
        case kZLine:
            eShape = m_eAxis == Y_AXIS_BIT ? Qt::SizeVerCursor : Qt::SizeHorCursor;
            break;
        case kXLine:
            eShape = Qt::SizeHorCursor;
            break;
        case kYLine | kZLine:
        case kYLine | kXLine:
        case kZLine | kXLine:
            eShape = Qt::SizeAllCursor;
            break;
        case kStart:
        case kEnd:
            // An end point keeps the cursor that is already set; its mark in drawDistancePoints()
            // shows the hover.
            eShape = m_eCursor;
            break;
        default:
            m_nHoverState = 0;
            break;
        }
        if (eShape != m_eCursor)
            setCursor(eShape);
        m_eCursor = eShape;
        update();
        return;
    }
    m_bOutside = clampToViewport(pEvent->pos(), m_iPointer[0], m_iPointer[1]);
    projectPoint(m_iPointer[0], m_iPointer[1], &m_dPointer[0], &m_dPointer[1]);
    const double cx = m_dPointer[0], cy = m_dPointer[1];
    int nAxis = 0;
    Coord3d oPosition;
    if (m_nPickState == kStart || m_nPickState == kEnd) {
        if (m_bShowDistanceLine) {
            double* p = m_nPickState == kStart ? m_dStart : m_dEnd;
            // The inner min and max sort the extents first, so the clamp also works when an axis
            // runs from high to low: with 100..-100, a cx of 130 becomes 100.
            p[0] = std::min(std::max(cx, std::min(m_dExtents[0], m_dExtents[1])), std::max(m_dExtents[0], m_dExtents[1]));
            p[1] = std::min(std::max(cy, std::min(m_dExtents[2], m_dExtents[3])), std::max(m_dExtents[2], m_dExtents[3]));
            updateDistance();
        }
    } else if (SliceRules::dragTarget(m_eAxis, m_nPickState, m_oAxialPosition, cx, cy, nAxis, oPosition)) {
        // Only a request: the stored position stays unchanged until updateAxialSlicePosition() is
        // called.
        emit updateAxialSliceView(static_cast<axis>(nAxis), oPosition);
    } else if (m_nPickState != 0) {
        m_nHoverState = 0;
    }
    m_bReadout = m_nHoverState == 0;
    update();
}

void C3DSlice::mouseReleaseEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    // The release of any button ends the drag and the read-out. Highlighting resumes with the next
    // move.
    m_bReadout = false;
    m_bPressed = false;
    m_nPickState = 0;
    m_nHoverState = 0;
    update();
    if (m_eCursor != Qt::ArrowCursor) {
        setCursor(Qt::ArrowCursor);
        m_eCursor = Qt::ArrowCursor;
    }
}

void C3DSlice::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    // Qt delivers the second press of a double click here and not to mousePressEvent(), so it
    // starts no drag.
    if (pEvent->button() == Qt::LeftButton)
        emit mouseDblClicked();
}

void C3DSlice::renderPointerReadout()
{
    createGlViewport(m_iViewport[0], m_iViewport[1], m_iViewport[2], m_iViewport[3]);
    createGlOrtho(m_dExtents[0], m_dExtents[1], m_dExtents[2], m_dExtents[3], -1.0, 1.0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The cross marks a pointer inside the viewport; once the position had to be clamped, the
    // arrow returns.
    const Qt::CursorShape eShape = m_bOutside ? Qt::ArrowCursor : Qt::CrossCursor;
    if (eShape != m_eCursor)
        setCursor(eShape);
    m_eCursor = eShape;
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    glColor3f(float(prefs.m_o3DViewTextColor.redF()), float(prefs.m_o3DViewTextColor.greenF()),
              float(prefs.m_o3DViewTextColor.blueF()));
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    glVertex2d(m_dPointer[0], m_dPointer[1]);
    glEnd();
    glPointSize(1.0f);
    const int* v = m_iViewport;
    QString strText = QString::asprintf("(%0.1f, %0.1f)", m_dPointer[0], m_dPointer[1]);
    // On the left or right edge the x value is only the clamped limit, so y alone is shown; on the
    // lower or upper edge it is x alone. In a corner the first test wins and y is shown.
    if (m_iPointer[0] <= v[0] || m_iPointer[0] >= v[0] + v[2])
        strText = QString::asprintf("(%0.1f)", m_dPointer[1]);
    else if (m_iPointer[1] <= v[1] || m_iPointer[1] >= v[1] + v[3])
        strText = QString::asprintf("(%0.1f)", m_dPointer[0]);
    const QFontMetrics oMetrics(m_oFont);
    int x = m_iPointer[0];
    // Shifts the text left so that it ends at the widget's right border.
    if (x + oMetrics.horizontalAdvance(strText) > m_iWidth)
        x = m_iWidth - oMetrics.horizontalAdvance(strText);
    glPushAttrib(GL_VIEWPORT_BIT);
    createGlViewport(0, 0, m_iWidth, m_iHeight);
    createGlOrtho(0.0, m_iWidth, 0.0, m_iHeight, -1.0, 1.0);
    // m_iPointer already counts y upwards, so it needs no flip here; the text sits 6 pixels above
    // the pointer.
    drawText(x, m_iPointer[1] + 6, strText, prefs.m_o3DViewTextColor);
    glPopAttrib();
}
