#pragma once
/// \brief Chart item that draws horizontal and vertical error bars at one data point.
///
/// The chart-based XY plot creates one item per data point, with the point as anchor and the
/// point's x and y errors, and calls updateGeometry after every resize. The chart is the item's
/// parent item and deletes it.

#include "hxtoolkit_export.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointF>

namespace QtCharts {
class QChart;
}

class HXTOOLKIT_EXPORT ErrorDisplayGraphicsItem : public QGraphicsItem {
public:
    explicit ErrorDisplayGraphicsItem(QtCharts::QChart* chart);
    ~ErrorDisplayGraphicsItem() override;

    void setXError(double error) { m_dXError = error; }
    void setYError(double error) { m_dYError = error; }
    void setPenColor(const QColor& color) { m_oPenColor = color; }
    void setAnchor(const QPointF& anchor) { m_oAnchor = anchor; }

    /// Moves the item to the chart position of its anchor.
    void updateGeometry();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The bars that paint() draws, in item coordinates with the anchor at the origin: each a
    /// line of half-length error × pixels-per-unit with 10-pixel end caps.
    QPainterPath errorBarPath() const;

private:
    QPointF m_oAnchor;
    QtCharts::QChart* m_pChart;
    QColor m_oPenColor = Qt::red;
    double m_dXError = 0.0;
    double m_dYError = 0.0;
};
