/*
 * Paints the layout canvas items and answers hit tests for images and arrows. Each paint method
 * works from the item's bounding rectangle, except the arrow's, which uses a line fixed at
 * construction. Images and texts pass their bounds through normalisedBounds(), so a rectangle
 * dragged out backwards still draws upright. For arrows, painting feeds hit testing: drawArrow()
 * stores the head polygons that hit() reads, so an arrow has to be drawn before it can be hit.
 */
#include "canvas/CHXSLayoutItems.h"

#include "rules/HXLayoutRules.h"

#include <QApplication>
#include <QPainter>

// For x = 100 and width = -40 the right edge is 60. setLeft(60) leaves a width of 0, and
// setWidth(40) then gives 60 to 100. The size is read from oBounds because moving the edge has
// already changed it in o.
QRectF hxlayout::normalisedBounds(const QRectF& oBounds)
{
    QRectF o = oBounds;
    if (o.width() < 0) {
        o.setLeft(o.right());
        o.setWidth(-oBounds.width());
    }
    if (o.height() < 0) {
        o.setTop(o.bottom());
        o.setHeight(-oBounds.height());
    }
    return o;
}

namespace {

QPen blackCosmeticPen()
{
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide at every zoom.
    return QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

// ---- Image ----------------------------------------------------------------------------------------

CHXSLayoutItemImage::CHXSLayoutItemImage(const QImage& oImage)
    : QGraphicsRectItem(0, 0, oImage.width(), oImage.height())
    , m_oImage(oImage)
{
}

CHXSLayoutItemImage::~CHXSLayoutItemImage() = default;

void CHXSLayoutItemImage::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setBrush(Qt::NoBrush);
    pPainter->setPen(Qt::NoPen);
    // The image is stretched to the bounds, so resizing the item rectangle scales the picture and
    // leaves m_oImage untouched.
    pPainter->drawImage(hxlayout::normalisedBounds(boundingRect()), m_oImage);
}

// Measures the point from pos(), which fits a rectangle starting at (0, 0) as the constructor sets
// it.
bool CHXSLayoutItemImage::hit(const QPoint& oPoint) const
{
    const double dx = oPoint.x() - static_cast<int>(pos().x());
    const double dy = oPoint.y() - static_cast<int>(pos().y());
    const QRectF oBounds = boundingRect();
    if (!(oBounds.width() > dx && oBounds.height() > dy))
        return false;
    // Scales the offset from item size to image pixels: 100 into a 400 wide item showing a 200
    // pixel image gives pixel 50. valid() then checks the pixel against the image size.
    const int px = static_cast<int>(dx / oBounds.width() * m_oImage.width() + 0.5);
    const int py = static_cast<int>(dy / oBounds.height() * m_oImage.height() + 0.5);
    return m_oImage.valid(px, py);
}

// ---- Text -----------------------------------------------------------------------------------------

CHXSLayoutItemText::CHXSLayoutItemText(const QString& strText)
    : m_strText(strText)
    , m_oFont(QApplication::font())
    , m_oFontMetrics(m_oFont)
{
}

CHXSLayoutItemText::~CHXSLayoutItemText() = default;

void CHXSLayoutItemText::setFont(const QFont& oFont)
{
    m_oFont = oFont;
    // QFontMetrics describes the font it was built from and does not follow later changes, so it
    // must be rebuilt with the font.
    m_oFontMetrics = QFontMetrics(m_oFont);
}

void CHXSLayoutItemText::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // A null string skips painting, whereas an empty but non-null one goes on to drawText().
    if (m_strText.isNull())
        return;
    // The flag is stored in the member, so m_iTextFlags includes top alignment from the first
    // paint on.
    m_iTextFlags |= Qt::AlignTop;
    pPainter->setBrush(Qt::NoBrush);
    pPainter->setPen(QPen(m_oColor));
    pPainter->setFont(m_oFont);
    const QRectF o = hxlayout::normalisedBounds(boundingRect());
    pPainter->drawText(QRect(static_cast<int>(o.x()), static_cast<int>(o.y()), static_cast<int>(o.width()),
                             static_cast<int>(o.height())),
                       m_iTextFlags, m_strText);
}

// ---- Ellipse --------------------------------------------------------------------------------------

CHXSLayoutItemEllipse::CHXSLayoutItemEllipse() = default;
CHXSLayoutItemEllipse::CHXSLayoutItemEllipse(const QRectF& oRect) : QGraphicsEllipseItem(oRect) {}
CHXSLayoutItemEllipse::CHXSLayoutItemEllipse(double x, double y, double w, double h) : QGraphicsEllipseItem(x, y, w, h) {}
CHXSLayoutItemEllipse::~CHXSLayoutItemEllipse() = default;

void CHXSLayoutItemEllipse::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The inset of 1 keeps the outline inside the bounding rectangle, as Qt requires of paint().
    // Bounds exactly 2 wide or high shrink to zero and draw nothing.
    const QRectF o = boundingRect().adjusted(1, 1, -1, -1);
    if (o.width() == 0 || o.height() == 0)
        return;
    pPainter->setBrush(QBrush(QColor(255, 255, 255, 255)));
    pPainter->setPen(blackCosmeticPen());
    pPainter->drawEllipse(o);
}

// ---- Rectangle ------------------------------------------------------------------------------------

CHXSLayoutItemRectangle::CHXSLayoutItemRectangle() = default;
CHXSLayoutItemRectangle::CHXSLayoutItemRectangle(const QRectF& oRect) : QGraphicsRectItem(oRect) {}
CHXSLayoutItemRectangle::CHXSLayoutItemRectangle(int x, int y, int w, int h) : QGraphicsRectItem(x, y, w, h) {}
CHXSLayoutItemRectangle::~CHXSLayoutItemRectangle() = default;

void CHXSLayoutItemRectangle::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Uses the item's own brush and pen, so callers style it through setBrush() and setPen(); the
    // ellipse has fixed colours instead.
    pPainter->setBrush(brush());
    pPainter->setPen(pen());
    pPainter->drawRect(boundingRect().adjusted(1, 1, -1, -1));
}

// ---- Arrow ----------------------------------------------------------------------------------------

CHXSLayoutItemArrow::CHXSLayoutItemArrow(double x, double y, double w, double h)
    : QGraphicsRectItem(x, y, w, h)
{
    // The bounds are deliberately not normalised: a negative width or height keeps the arrow's
    // direction. Nothing else in this class updates m_oLine, so a later setRect() does not move
    // the drawn line.
    const QRectF o = boundingRect();
    m_oLine = QLine(static_cast<int>(o.left()), static_cast<int>(o.top()), static_cast<int>(o.left() + o.width()),
                    static_cast<int>(o.top() + o.height()));
}

CHXSLayoutItemArrow::~CHXSLayoutItemArrow() = default;

QPolygon CHXSLayoutItemArrow::getArrowPoints(int x1, int y1, int x2, int y2) const
{
    return hxlayout::arrowHead(x1, y1, x2, y2, m_dHeadLength, m_dHeadWidthFactor);
}

void CHXSLayoutItemArrow::drawArrow(QPainter& oPainter)
{
    oPainter.setBrush(QBrush(Qt::black));
    // Both heads are computed even when switched off, because hit() needs the two polygons. The
    // second call swaps the end points to put the tip at the other end.
    m_oStartHeadPolygon = getArrowPoints(m_oLine.x1(), m_oLine.y1(), m_oLine.x2(), m_oLine.y2());
    if (m_bStartHead)
        oPainter.drawPolygon(m_oStartHeadPolygon, Qt::OddEvenFill);
    m_oEndHeadPolygon = getArrowPoints(m_oLine.x2(), m_oLine.y2(), m_oLine.x1(), m_oLine.y1());
    if (m_bEndHead)
        oPainter.drawPolygon(m_oEndHeadPolygon, Qt::OddEvenFill);
    oPainter.drawLine(m_oLine);
}

void CHXSLayoutItemArrow::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setPen(blackCosmeticPen());
    drawArrow(*pPainter);
}

bool CHXSLayoutItemArrow::hit(const QPoint& oPoint) const
{
    // Until drawArrow() has filled both polygons with three points there is no outline to test, so
    // the answer is no.
    if (m_oStartHeadPolygon.size() != 3 || m_oEndHeadPolygon.size() != 3)
        return false;
    QPolygon oHexagon;
    // Joins the two heads into one outline around the shaft. Each head contributes its points in
    // the order 1, 0, 2; the end head was computed along the reversed line, so the same order
    // carries on around the shape.
    oHexagon << m_oStartHeadPolygon.point(1) << m_oStartHeadPolygon.point(0) << m_oStartHeadPolygon.point(2)
             << m_oEndHeadPolygon.point(1) << m_oEndHeadPolygon.point(0) << m_oEndHeadPolygon.point(2);
    return oHexagon.containsPoint(oPoint, Qt::OddEvenFill);
}

// ---- Cell frame -----------------------------------------------------------------------------------

CHXSLayoutItemGrid::CHXSLayoutItemGrid() = default;
CHXSLayoutItemGrid::~CHXSLayoutItemGrid() = default;

void CHXSLayoutItemGrid::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // No brush is set, so the frame relies on the painter's default of no fill to leave the cell's
    // content visible.
    pPainter->setPen(QPen(QBrush(QColor(192, 192, 192, 255)), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    pPainter->drawRect(boundingRect());
}
