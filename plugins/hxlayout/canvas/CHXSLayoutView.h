#pragma once
/// \brief The image layout canvas view: selecting, moving and resizing items by four corner
/// handles, drawing rectangles, ellipses, lines and arrows, dropping images into the cells of the
/// layout style, deleting and changing the stacking order. It owns the marker items drawn over
/// the user's items (four handles, the frame of a selected image lying in a cell, sixteen cell
/// outlines) and announces every change of selection.

#include "rules/HXLayoutRules.h"

#include <QGraphicsView>
#include <QList>

class CHXSLayoutItemGrid;
class CHXSLayoutItemRectangle;
class CHXSLayoutManager;
class QGraphicsItem;

/// A record of the stacking-order sort: an item with its whole z-value.
struct SCanvasItemZ {
    int nZ = 0;
    QGraphicsItem* pItem = nullptr;
};

class CHXSLayoutView : public QGraphicsView {
    Q_OBJECT

public:
    CHXSLayoutView(QGraphicsScene& oScene, QWidget* pParent);
    ~CHXSLayoutView() override;

    void emitOnSelectionChanged(QGraphicsItem* pItem);
    void drawSelectionPoints(QGraphicsItem* pItem);
    void hideSelectionPoints();
    /// 1 to 4 when \a pItem is that handle, else 0.
    int isSelectionPoint(QGraphicsItem* pItem) const;
    /// Whether \a pItem is the frame of a selected image lying in a cell.
    bool isNonResizableSelection(QGraphicsItem* pItem) const;
    void drawLayoutGrids(_tagLayoutStyles eStyle);
    void hideLayoutGrids();
    void updateGrid(int nCell);
    /// Moves \a pItem in the stacking order; 16 without an item.
    int moveZ(QGraphicsItem* pItem, _tagZOrderMoveValues eMove);
    /// Every item of the scene by ascending whole z-value.
    QList<QGraphicsItem*> allItemsByZOrder() const;
    static int canvasitemcompare_qortcallback(const SCanvasItemZ* pFirst, const SCanvasItemZ* pSecond);
    void onClearAllItems() { m_nTopZValue = 25; }
    /// The stacking order needs no rearranging: every user item holds a distinct value.
    int rearrangeZOrderOfItems() { return 0; }
    QGraphicsItem* getNextZItem(QGraphicsItem*, _tagZOrderMoveValues) { return nullptr; }
    /// The whole z-value of an item: z + 0.5 truncated.
    static int wholeZ(const QGraphicsItem* pItem);

    QGraphicsItem* m_pSelectedItem = nullptr;
    CHXSLayoutManager* m_pManager = nullptr;
    int m_nTopZValue = 25;

signals:
    void selectionChanged(QGraphicsItem* pItem);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    enum class Tool { Select, Rectangle, Ellipse, Arrow };
    Tool toolInForce(int* pnArrowStyle) const;
    QPoint scenePoint(const QPoint& oViewPoint) const;
    void drawShape(Tool eTool, int nArrowStyle, const QPoint& p);
    void dragSelection(const QPoint& p);
    void growArrowRect(class CHXSLayoutItemArrow* pArrow);

    double m_dLastX = 0.0;
    double m_dLastY = 0.0;
    double m_dPressX = 0.0;
    double m_dPressY = 0.0;
    int m_nTargetCell = -1;
    CHXSLayoutItemRectangle* m_pHandles[4] = {};
    CHXSLayoutItemGrid* m_pGrids[16] = {};
    CHXSLayoutItemRectangle* m_pFrame = nullptr;
    int m_nDraggedHandle = 0;
    bool m_bShapeCreated = false;
};
