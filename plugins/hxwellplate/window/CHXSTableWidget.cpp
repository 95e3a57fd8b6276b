/*
 * Keeps two rectangles in viewport pixels and asks for a repaint when one is set or the mouse is
 * pressed, so that both are redrawn over the cells.
 */
#include "window/CHXSTableWidget.h"

#include <QPainter>

CHXSTableWidget::CHXSTableWidget(QWidget* pParent)
    : QTableWidget(pParent)
{
}

CHXSTableWidget::~CHXSTableWidget() = default;

void CHXSTableWidget::setSelectionRectRed(QPoint oTopLeft, QPoint oBottomRight)
{
    m_oRedRect = QRect(oTopLeft, oBottomRight);
    viewport()->update();
}

void CHXSTableWidget::setSelectionRectBlue(QPoint oTopLeft, QPoint oBottomRight)
{
    m_oBlueRect = QRect(oTopLeft, oBottomRight);
    viewport()->update();
}

void CHXSTableWidget::paintEvent(QPaintEvent* pEvent)
{
    // The base class paints the cells first; called later, it would cover the rectangles. Like the
    // cells, they are painted on the viewport.
    QTableWidget::paintEvent(pEvent);
    QPainter painter(viewport());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::blue, 2));
    painter.drawRect(m_oBlueRect);
    painter.setPen(QPen(Qt::red, 3));
    painter.drawRect(m_oRedRect);
}

void CHXSTableWidget::mousePressEvent(QMouseEvent* pEvent)
{
    QTableWidget::mousePressEvent(pEvent);
    viewport()->update();
}
