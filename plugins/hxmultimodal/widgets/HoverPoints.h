#pragma once
/// \brief An editor of a polyline of control points on top of a host widget.
///
/// The editor installs itself as the host's event filter: a left click adds a point (coloured
/// between its neighbours) or picks one to drag, a right click removes one (a step pair as a
/// whole), a double click recolours one. Points can be held to an edge of the host (locks) or form
/// step pairs, a bottom point followed by a top point one pixel to its right. Everything is in
/// host pixels, y downwards. `pointsChanged` follows every change, `pointsCommitted` ends a
/// gesture.

#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QRgb>
#include <QSizeF>
#include <QVector>

class QWidget;

class HoverPoints : public QObject {
    Q_OBJECT

public:
    enum PointShape { CircleShape = 0, RectangleShape = 1 };
    enum LockType { NoLock = 0, LockToLeft = 0x01, LockToRight = 0x02, LockToTop = 0x04, LockToBottom = 0x08 };
    enum SortType { NoSort = 0, XSort = 1, YSort = 2 };

    HoverPoints(QWidget* pWidget, PointShape eShape);

    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

    /// Replaces the points (clamped into the host) and frees every lock; nothing is announced.
    void setPoints(const QPolygonF& points);
    void setPoints(const QPolygonF& points, QVector<unsigned int>& colors);
    void setColors(const QVector<unsigned int>& colors) { m_oColors = colors; }
    void setLocks(const QVector<LockType>& locks) { m_oLocks = locks; }
    void setPointLock(int nIndex, LockType eLock) { m_oLocks[nIndex] = eLock; }
    const QPolygonF& points() const { return m_oPoints; }
    const QVector<unsigned int>& colors() const { return m_oColors; }
    const QVector<LockType>& locks() const { return m_oLocks; }
    void setSortMode(int nMode) { m_nSortMode = nMode; }
    int sortMode() const { return m_nSortMode; }
    int currentIndex() const { return m_nCurrentIndex; }
    bool isEnabled() const { return m_bEnabled; }

    /// Moves point \a nIndex to \a point when its lock and neighbours allow it.
    void movePoint(int nIndex, const QPointF& point, bool bEmitChange = true);
    /// Sorts the points (keeping each one's lock and colour) and announces them.
    void firePointChange();
    void paintPoints();

    /// \a point held by \a nLock's edges and clamped into \a bounds elsewhere.
    static QPointF bound_point(const QPointF& point, const QRectF& bounds, int nLock);

public slots:
    void setEnabled(bool bEnabled);
    void setDisabled(bool bDisabled) { setEnabled(!bDisabled); }

signals:
    void pointsChanged(const QPolygonF& points);
    void pointsCommitted();

private:
    QRectF pointBoundingRect(int i) const;
    bool hits(int i, const QPointF& pos) const;
    int hitPoint(const QPointF& pos) const;
    QRectF boundingRect() const;
    void removeAt(int i, int n);

    QWidget* m_pWidget = nullptr;
    QPolygonF m_oPoints;
    QVector<unsigned int> m_oColors;
    QVector<LockType> m_oLocks;
    int m_nCurrentIndex = -1;
    PointShape m_eShape;
    int m_nSortMode = NoSort;
    bool m_bEnabled = true;
    QSizeF m_oPointSize{11, 11};
    QPen m_oPointPen;
    QPen m_oConnectionPen;
};

Q_DECLARE_METATYPE(HoverPoints::LockType)
