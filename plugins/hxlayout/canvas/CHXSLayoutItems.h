#pragma once
/// \brief The items of the image layout canvas: pasted images, texts, lines and arrows,
/// rectangles, ellipses and the frames that outline the layout cells. Each is a top-level item of
/// the canvas scene whose geometry lives in its item rectangle; the kinds are told apart by their
/// type numbers.

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QImage>
#include <QLine>
#include <QPolygon>

namespace hxlayout {
constexpr int kTypeImage = 0x8010;
constexpr int kTypeText = 0x8020;
constexpr int kTypeEllipse = 0x8031;
constexpr int kTypeRectangle = 0x8032;
constexpr int kTypeArrow = 0x8034;
constexpr int kTypeGrid = 0x8036;

/// The bounding rectangle with a negative width or height turned the right way round.
QRectF normalisedBounds(const QRectF& oBounds);
} // namespace hxlayout

class CHXSLayoutItemImage : public QGraphicsRectItem {
public:
    explicit CHXSLayoutItemImage(const QImage& oImage);
    ~CHXSLayoutItemImage() override;
    int type() const override { return hxlayout::kTypeImage; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    /// Whether the scene point falls on a pixel of the image.
    bool hit(const QPoint& oPoint) const;

    QImage m_oImage;
    int m_iCellId = -1; ///< the layout cell the image occupies, -1 for none
};

class CHXSLayoutItemText : public QGraphicsRectItem {
public:
    explicit CHXSLayoutItemText(const QString& strText);
    ~CHXSLayoutItemText() override;
    int type() const override { return hxlayout::kTypeText; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    void setFont(const QFont& oFont);
    QString text() const { return m_strText; }

    QString m_strText;
    QFont m_oFont;
    QColor m_oColor = QColor(0, 0, 0, 255);
    int m_iTextFlags = 0;
    QFontMetrics m_oFontMetrics;
};

class CHXSLayoutItemEllipse : public QGraphicsEllipseItem {
public:
    CHXSLayoutItemEllipse();
    explicit CHXSLayoutItemEllipse(const QRectF& oRect);
    CHXSLayoutItemEllipse(double x, double y, double w, double h);
    ~CHXSLayoutItemEllipse() override;
    int type() const override { return hxlayout::kTypeEllipse; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
};

class CHXSLayoutItemRectangle : public QGraphicsRectItem {
public:
    CHXSLayoutItemRectangle();
    explicit CHXSLayoutItemRectangle(const QRectF& oRect);
    CHXSLayoutItemRectangle(int x, int y, int w, int h);
    ~CHXSLayoutItemRectangle() override;
    int type() const override { return hxlayout::kTypeRectangle; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
};

class CHXSLayoutItemArrow : public QGraphicsRectItem {
public:
    CHXSLayoutItemArrow(double x, double y, double w, double h);
    ~CHXSLayoutItemArrow() override;
    int type() const override { return hxlayout::kTypeArrow; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    /// The head triangle with its tip at (x1, y1) along the line towards (x2, y2).
    QPolygon getArrowPoints(int x1, int y1, int x2, int y2) const;
    /// Draws the enabled heads filled and the shaft with the painter's pen.
    void drawArrow(QPainter& oPainter);
    /// Whether a scene point lies on the arrow: within the head width of the shaft, tip to tip.
    bool hit(const QPoint& oPoint) const;

    bool m_bStartHead = false;
    bool m_bEndHead = false;
    double m_dHeadLength = 0.0;
    double m_dHeadWidthFactor = 0.0;
    QLine m_oLine;
    QPolygon m_oStartHeadPolygon;
    QPolygon m_oEndHeadPolygon;
};

class CHXSLayoutItemGrid : public QGraphicsRectItem {
public:
    CHXSLayoutItemGrid();
    ~CHXSLayoutItemGrid() override;
    int type() const override { return hxlayout::kTypeGrid; }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
};
