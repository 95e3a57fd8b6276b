/*
 * Draws error bars around an anchor given in chart values. updateGeometry moves the item to the
 * anchor's pixel position, and the bars are worked out around the origin at each paint, so they
 * follow the current axis scale.
 */
#include "hxtoolkit/widgets/ErrorDisplayGraphicsItem.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QtCharts/QChart>

ErrorDisplayGraphicsItem::ErrorDisplayGraphicsItem(QtCharts::QChart* chart)
    : QGraphicsItem(chart), m_pChart(chart)
{
}

ErrorDisplayGraphicsItem::~ErrorDisplayGraphicsItem() = default;

void ErrorDisplayGraphicsItem::updateGeometry()
{
    prepareGeometryChange();
    if (m_pChart)
        setPos(m_pChart->mapToPosition(m_oAnchor));
}

QRectF ErrorDisplayGraphicsItem::boundingRect() const
{
    return QRectF(0, 0, 1, 1);
}

QPainterPath ErrorDisplayGraphicsItem::errorBarPath() const
{
    double dx = 0.0;
    double dy = 0.0;
    if (m_pChart) {
        // The distance between the mapped values 1 and 2 is the pixels per unit on linear axes.
        // With 40 pixels per unit, an x error of 0.5 gives a bar from -20 to 20. The y difference
        // is usually negative, as pixels count downwards, but the bar is symmetric and the sign
        // does not matter.
        const QPointF one = m_pChart->mapToPosition(QPointF(1, 1));
        const QPointF two = m_pChart->mapToPosition(QPointF(2, 2));
        dx = two.x() - one.x();
        dy = two.y() - one.y();
    }
    const double hx = m_dXError * dx;
    const double hy = m_dYError * dy;
    QPainterPath path;
    path.moveTo(-hx, 0);
    path.lineTo(-hx, -5);
    path.lineTo(-hx, 5);
    path.lineTo(-hx, 0);
    path.lineTo(hx, 0);
    path.lineTo(hx, -5);
    path.lineTo(hx, 5);
    path.moveTo(0, -hy);
    path.lineTo(-5, -hy);
    path.lineTo(5, -hy);
    path.lineTo(0, -hy);
    path.lineTo(0, hy);
    path.lineTo(-5, hy);
    path.lineTo(5, hy);
    return path;
}

void ErrorDisplayGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                     QWidget* /*widget*/)
{
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter->setPen(QPen(m_oPenColor));
    painter->drawPath(errorBarPath());
}
