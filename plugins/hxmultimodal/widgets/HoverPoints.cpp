/*
 * Handles mouse and paint events of a host widget to let the user add, drag, recolour and remove
 * control points. Points, colours and locks are parallel lists matched by index, and insertion,
 * removal and sorting must treat them alike. A press selects or inserts a point, moves go through
 * movePoint, and a release clears the selection and emits pointsCommitted. Changes made by the
 * mouse pass through firePointChange, which restores the order before it announces them, except
 * recolouring, which emits its signals directly.
 */
#include "widgets/HoverPoints.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Tolerance in pixels for treating two positions as the same point.
constexpr double kSame = 1e-12;

bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < kSame && std::abs(a.y() - b.y()) < kSame;
}

// LockType values are bits; a top or bottom lock marks one half of a step pair.
bool isStep(HoverPoints::LockType eLock)
{
    return (eLock & (HoverPoints::LockToTop | HoverPoints::LockToBottom)) != 0;
}

} // namespace

HoverPoints::HoverPoints(QWidget* pWidget, PointShape eShape) : QObject(pWidget), m_pWidget(pWidget), m_eShape(eShape)
{
    // The host is also the QObject parent, so the filter lives as long as the host does.
    pWidget->installEventFilter(this);
    m_oPointPen = QPen(QColor(0, 0, 0, 191), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_oConnectionPen = QPen(QColor(0, 0, 0, 200), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    connect(this, &HoverPoints::pointsChanged, pWidget, QOverload<>::of(&QWidget::update));
}

QRectF HoverPoints::boundingRect() const
{
    // The empty rectangle returned without a host makes bound_point leave points unclamped.
    return m_pWidget ? QRectF(m_pWidget->rect()) : QRectF();
}

QRectF HoverPoints::pointBoundingRect(int i) const
{
    const QPointF p = m_oPoints.at(i);
    double w = m_oPointSize.width(), h = m_oPointSize.height();
    // The first and last points are drawn and hit four pixels larger, 15 instead of 11 across.
    if (i == 0 || i == m_oPoints.size() - 1) {
        w += 4;
        h += 4;
    }
    return QRectF(p.x() - w / 2, p.y() - h / 2, w, h);
}

bool HoverPoints::hits(int i, const QPointF& pos) const
{
    const QRectF box = pointBoundingRect(i);
    if (m_eShape != CircleShape)
        return box.contains(pos);
    // Corners of the box do not count for round points: for an inner point at (50, 50), a click at
    // (54, 54) is inside the box but about 5.7 pixels from the centre, beyond the radius of 5.5.
    QPainterPath path;
    path.addEllipse(box);
    return path.contains(pos);
}

int HoverPoints::hitPoint(const QPointF& pos) const
{
    // Where markers overlap, the lowest index wins.
    for (int i = 0; i < m_oPoints.size(); ++i)
        if (hits(i, pos))
            return i;
    return -1;
}

// The caller must make sure that n points exist from i on. The colour list may be shorter than the
// point list, so its share is limited. The selection is dropped because later indices shift.
void HoverPoints::removeAt(int i, int n)
{
    m_oPoints.remove(i, n);
    m_oLocks.remove(i, std::min(n, m_oLocks.size() - i));
    if (i < m_oColors.size())
        m_oColors.remove(i, std::min(n, m_oColors.size() - i));
    m_nCurrentIndex = -1;
}

bool HoverPoints::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // A disabled editor lets every event through, including painting, so its points are neither
    // shown nor editable.
    if (pObject != m_pWidget || !m_pWidget || !m_bEnabled || !m_pWidget->isEnabled())
        return false;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        if (m_oPoints.isEmpty())
            return false;
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const QPointF clickPos(pMouse->pos());
        const int nHit = hitPoint(clickPos);
        if (pMouse->button() == Qt::LeftButton) {
            if (nHit >= 0) {
                m_nCurrentIndex = nHit;
                return true;
            }
            // The first point beyond the click along the sort axis.
            int a = m_oPoints.size();
            // Without a sort mode the new point goes to the end of the list.
            if (m_nSortMode == XSort || m_nSortMode == YSort) {
                for (int i = 0; i < m_oPoints.size(); ++i) {
                    const bool bBeyond = m_nSortMode == XSort ? m_oPoints[i].x() > clickPos.x() : m_oPoints[i].y() > clickPos.y();
                    if (bBeyond) {
                        a = i;
                        break;
                    }
                }
            }
            const bool bPrev = a > 0, bNext = a < m_oPoints.size();
            const LockType ePrev = bPrev ? m_oLocks.value(a - 1) : NoLock;
            const LockType eNext = bNext ? m_oLocks.value(a) : NoLock;
            // Next to a locked neighbour, a click within 3 pixels in x adds no point. If that
            // neighbour is a step point just before the click, it is selected instead, so a pair
            // can be dragged by its column: with a step at 100, a click at 102 passes the test 100
            // >= 99.
            if (ePrev != NoLock || eNext != NoLock) {
                const bool bNearPrev = bPrev && m_oPoints[a - 1].x() >= clickPos.x() - 3;
                const bool bNearNext = bNext && clickPos.x() + 3 >= m_oPoints[a].x();
                if (bNearPrev || bNearNext) {
                    if (bPrev && isStep(ePrev))
                        m_nCurrentIndex = a - 1;
                    return false;
                }
            }
            // The new point's colour lies between its neighbours'.
            const QRgb prev = bPrev ? m_oColors.value(a - 1) : m_oColors.value(a);
            const QRgb next = bNext ? m_oColors.value(a) : prev;
            int r = qRed(prev), g = qGreen(prev), b = qBlue(prev);
            // With one neighbour the new point takes over its colour. With two, each channel is
            // interpolated along x: red 0 at x = 100 and red 200 at x = 300 give t = 0.25 and red
            // 50 for a click at 150.
            if (bPrev && bNext) {
                const double dSpan = std::abs(m_oPoints[a].x() - m_oPoints[a - 1].x());
                const float t = dSpan > 0 ? float((clickPos.x() - m_oPoints[a - 1].x()) / dSpan) : 0.0f;
                r = int(float(qRed(prev)) + float(qRed(next) - qRed(prev)) * t);
                g = int(float(qGreen(prev)) + float(qGreen(next) - qGreen(prev)) * t);
                b = int(float(qBlue(prev)) + float(qBlue(next) - qBlue(prev)) * t);
            }
            m_oPoints.insert(a, clickPos);
            m_oLocks.insert(a, NoLock);
            m_oColors.insert(std::min(a, m_oColors.size()), qRgba(r, g, b, 255));
            // The selection is set before firePointChange, which finds the point again after
            // sorting, so the same press can go on as a drag.
            m_nCurrentIndex = a;
            firePointChange();
            return true;
        }
        if (pMouse->button() == Qt::RightButton && nHit >= 0) {
            const LockType eLock = m_oLocks.value(nHit);
            // Either half of a step pair removes both. Points locked to the left or right edge
            // stay, yet the change is still announced.
            if (eLock == LockToBottom && nHit + 1 < m_oPoints.size())
                removeAt(nHit, 2);
            else if (eLock == LockToTop && nHit > 0)
                removeAt(nHit - 1, 2);
            else if (eLock == NoLock)
                removeAt(nHit, 1);
            firePointChange();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Any button's release ends the drag and commits, whether or not a point has moved.
        m_nCurrentIndex = -1;
        emit pointsCommitted();
        return false;
    case QEvent::MouseButtonDblClick: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const int nHit = pMouse->button() == Qt::LeftButton ? hitPoint(QPointF(pMouse->pos())) : -1;
        if (nHit >= 0 && nHit < m_oColors.size()) {
            const QColor chosen = CHXSFileDialog::getColor(QColor(m_oColors[nHit]).rgb(), m_pWidget, tr("Select Color"));
            // An invalid colour from the dialog leaves the point as it was, though both signals
            // are still sent.
            if (chosen.isValid())
                m_oColors[nHit] = qRgba(chosen.red(), chosen.green(), chosen.blue(), 255);
            emit pointsChanged(m_oPoints);
            emit pointsCommitted();
        }
        return false;
    }
    case QEvent::MouseMove:
        if (m_nCurrentIndex >= 0 && m_nCurrentIndex < m_oPoints.size())
            movePoint(m_nCurrentIndex, QPointF(static_cast<QMouseEvent*>(pEvent)->pos()));
        // Returning false lets the host's own mouseMoveEvent run afterwards.
        return false;
    case QEvent::Paint: {
        // The host paints first; its own event must not come back here.
        QWidget* pHost = m_pWidget;
        m_pWidget = nullptr;
        static_cast<QObject*>(pHost)->event(pEvent);
        // The pointer must be restored before paintPoints, which draws nothing without it.
        // Returning true then keeps Qt from delivering the paint event a second time.
        m_pWidget = pHost;
        paintPoints();
        return true;
    }
    default:
        return false;
    }
}

void HoverPoints::paintPoints()
{
    if (!m_pWidget || m_oPoints.isEmpty())
        return;
    QPainter p(m_pWidget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(m_oPoints.at(0));
    for (int k = 1; k < m_oPoints.size(); ++k) {
        const QPointF p0 = m_oPoints.at(k - 1), p1 = m_oPoints.at(k);
        // Both control points sit halfway in x at their end's height, so the curve leaves and
        // enters each point horizontally: from (0, 100) to (100, 0) they are (50, 100) and (50,
        // 0).
        const double m = p0.x() + (p1.x() - p0.x()) / 2;
        path.cubicTo(m, p0.y(), m, p1.y(), p1.x(), p1.y());
    }
    p.setPen(m_oConnectionPen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // If the colours do not match the points in number, just the curve is drawn.
    if (m_oColors.size() != m_oPoints.size())
        return;
    p.setPen(m_oPointPen);
    for (int i = 0; i < m_oPoints.size(); ++i) {
        const QRectF box = pointBoundingRect(i);
        p.setBrush(QColor(QColor(m_oColors[i]).rgb()));
        if (isStep(m_oLocks.value(i)) || m_eShape != CircleShape)
            p.drawRect(box);
        else
            p.drawEllipse(box);
    }
}

// A lock overrides the coordinate it concerns and the other one is clamped; left wins over right
// and top over bottom if both bits are set. In bounds of 200 by 100, (230, 40) becomes (200, 40)
// without a lock and (0, 40) with LockToLeft.
QPointF HoverPoints::bound_point(const QPointF& point, const QRectF& bounds, int nLock)
{
    if (bounds.top() + bounds.height() <= 0)
        return point;
    QPointF p = point;
    const double left = bounds.left(), right = bounds.left() + bounds.width();
    const double top = bounds.top(), bottom = bounds.top() + bounds.height();
    if (nLock & LockToLeft)
        p.setX(left);
    else if (nLock & LockToRight)
        p.setX(right);
    else
        p.setX(std::clamp(p.x(), left, right));
    if (nLock & LockToTop)
        p.setY(top);
    else if (nLock & LockToBottom)
        p.setY(bottom);
    else
        p.setY(std::clamp(p.y(), top, bottom));
    return p;
}

// The colours are not touched here, so a caller that changes the number of points must also supply
// new ones. Clearing the selection ends a drag in progress.
void HoverPoints::setPoints(const QPolygonF& points)
{
    const QRectF bounds = boundingRect();
    m_oPoints.clear();
    for (const QPointF& p : points)
        m_oPoints << bound_point(p, bounds, NoLock);
    m_oLocks.fill(NoLock, m_oPoints.size());
    m_nCurrentIndex = -1;
}

void HoverPoints::setPoints(const QPolygonF& points, QVector<unsigned int>& colors)
{
    setPoints(points);
    setColors(colors);
}

// A move that is not allowed is dropped as a whole, not shortened. Points locked to the left or
// right edge pass no neighbour test and slide along their edge, while unlocked first and last
// points do not move.
void HoverPoints::movePoint(int i, const QPointF& point, bool bEmitChange)
{
    if (i < 0 || i >= m_oPoints.size())
        return;
    const int n = m_oPoints.size();
    const QRectF bounds = boundingRect();
    const LockType eLock = m_oLocks.value(i);
    if (eLock == LockToBottom) {
        if (i + 1 >= n)
            return; // a pair cut short at the end does not move
        // The pair keeps more than 3 pixels from the points on both sides: with the next point at
        // 120, x = 117 is refused and x = 116 accepted.
        if ((i > 0 && m_oPoints[i - 1].x() >= point.x() - 3) || (i + 2 < n && point.x() + 3 >= m_oPoints[i + 2].x()))
            return;
        // The top half follows one pixel to the right, which keeps the pair together and in order.
        m_oPoints[i + 1] = bound_point(QPointF(point.x() + 1, bounds.top()), bounds, m_oLocks.value(i + 1));
    } else if (eLock == LockToTop) {
        if (i < 1)
            return;
        if ((i >= 2 && m_oPoints[i - 2].x() >= point.x() - 3) || (i + 1 < n && point.x() + 3 >= m_oPoints[i + 1].x()))
            return;
        // Mirror case: the top half is dragged and the bottom half follows one pixel to its left.
        m_oPoints[i - 1] = bound_point(QPointF(point.x() - 1, bounds.top() + bounds.height()), bounds, m_oLocks.value(i - 1));
    } else if (eLock == NoLock) {
        if (i == 0 || i == n - 1)
            return;
        // Coinciding points are refused because firePointChange recognises points by position.
        // This test also relies on the ends having been excluded above, since it reads both
        // neighbours.
        if (samePoint(point, m_oPoints[i + 1]) || samePoint(point, m_oPoints[i - 1]))
            return;
        const LockType eNext = m_oLocks.value(i + 1), ePrev = m_oLocks.value(i - 1);
        // An unlocked point may pass other unlocked points and is then sorted anew, but it cannot
        // cross a step pair or a locked end. From the left a pair is met at its bottom half, from
        // the right at its top half.
        if ((eNext == LockToBottom || eNext == LockToRight) && point.x() >= m_oPoints[i + 1].x() - 3)
            return;
        if ((ePrev == LockToTop || ePrev == LockToLeft) && point.x() <= m_oPoints[i - 1].x() + 3)
            return;
    }
    m_oPoints[i] = bound_point(point, bounds, eLock);
    // With bEmitChange false the list is neither sorted nor announced, which leaves that to the
    // caller.
    if (bEmitChange)
        firePointChange();
}

void HoverPoints::firePointChange()
{
    if (m_nSortMode != NoSort) {
        const bool bCurrent = m_nCurrentIndex >= 0 && m_nCurrentIndex < m_oPoints.size();
        const QPointF oldCurrent = bCurrent ? m_oPoints[m_nCurrentIndex] : QPointF();
        QPolygonF sorted = m_oPoints;
        // The stable sort keeps points with equal coordinates in their previous order.
        if (m_nSortMode == XSort)
            std::stable_sort(sorted.begin(), sorted.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        else
            std::stable_sort(sorted.begin(), sorted.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        QVector<LockType> locks(sorted.size(), NoLock);
        QVector<unsigned int> colors = m_oColors.size() == m_oPoints.size() ? QVector<unsigned int>(sorted.size()) : m_oColors;
        // Each sorted slot can be claimed once, so several points at one position still receive
        // one lock and one colour each.
        QVector<bool> taken(sorted.size(), false);
        for (int i = 0; i < m_oPoints.size(); ++i) {
            for (int j = 0; j < sorted.size(); ++j) {
                if (!taken[j] && samePoint(sorted[j], m_oPoints[i])) {
                    taken[j] = true;
                    locks[j] = m_oLocks.value(i);
                    if (m_oColors.size() == m_oPoints.size())
                        colors[j] = m_oColors[i];
                    break;
                }
            }
        }
        m_oPoints = sorted;
        m_oLocks = locks;
        m_oColors = colors;
        // Sorting may have moved the dragged point, so it is looked up by position; otherwise the
        // next mouse move would drag a different one.
        if (bCurrent) {
            m_nCurrentIndex = -1;
            for (int i = 0; i < m_oPoints.size() && m_nCurrentIndex < 0; ++i)
                if (samePoint(m_oPoints[i], oldCurrent))
                    m_nCurrentIndex = i;
        }
    }
    emit pointsChanged(m_oPoints);
}

void HoverPoints::setEnabled(bool bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    // The repaint makes the points appear or vanish at once, since eventFilter draws them only
    // while enabled.
    if (m_pWidget)
        m_pWidget->update();
}
