#pragma once
/// \brief The image layout tool's canvas manager: owns the canvas scene, the layout window with
/// its canvas view, and the printer; maps points to the cells of the window's layout style, keeps
/// a use count per cell, places pasted images, refits the items when the view or the style
/// changes, clears the canvas, and renders it for printing, export and copies.

#include "rules/HXLayoutRules.h"

#include <QGraphicsScene>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPrinter>

#include <array>

class CHXSLayoutItemImage;
class CHXSLayoutView;
class CHXSLayoutWindow;

class CHXSLayoutManager : public QObject {
    Q_OBJECT

public:
    explicit CHXSLayoutManager(QWidget* pUnused = nullptr);
    ~CHXSLayoutManager() override;

    /// Shows the window normally at (0, 70), or hides it.
    void showWindow(bool bShow);
    bool isWindowVisible() const;
    CHXSLayoutWindow* getLayoutWindow() const { return m_pLayoutWindow.data(); }
    CHXSLayoutView* getLayoutView() const { return m_pLayoutView; }
    QGraphicsScene* getScene() { return &m_oScene; }

    static int getCellCountForStyle(int nStyle) { return hxlayout::cellCountForStyle(nStyle); }
    /// The lowest free cell of the style (\a bUseStyle) or of all 256; -1 when none is free.
    int getNextFreeCellId(bool bUseStyle) const;
    /// The cell under a view point (or a percent point); the style's cell count between cells.
    int mapPointToCell(const QPointF& oPoint, bool bInPercent) const;
    /// Fills \a pRect with the cell's corners in percent or view pixels; -1 on failure.
    int getCellRect(int nCellId, QRect* pRect, bool bInPercent) const;
    /// Places a new image item (already in the scene) in the next free cell or the free area.
    void addImage(CHXSLayoutItemImage* pItem, bool bUpdate);
    /// Refits every item after a view resize (\a bKeepCells) or a style change.
    void rearrangeLayout(bool bKeepCells);
    /// Deletes the user's items after the user confirms.
    void clearCanvas();
    void openMultiLineEditDialog();

    /// The canvas rendered at \a dScale over a white ground outlined in black.
    QImage createHighResolutionImage(double dScale);
    /// Prints one page of the canvas rendered at scale 2.
    void printImage(QGraphicsScene* pScene, tag_eprintfitoptions eFit);
    /// Asks for a file and writes the canvas rendered at scale 4.
    void exportImage();
    static bool isKnownExtension(const QString& strExtension) { return hxlayout::isKnownExtension(strExtension); }
    static QString getSelectedFilter(const QString& strFilter) { return hxlayout::extensionOfFilter(strFilter); }
    /// Copies the canvas at scale 1, one pixel cropped from every side, to the clipboard.
    void copyCanvasView();

    /// The current layout style: the window's style box.
    int currentStyle() const;

    std::array<quint8, 256> m_nCellUseCount{};

private:
    QGraphicsScene m_oScene;
    CHXSLayoutView* m_pLayoutView = nullptr;
    QPointer<CHXSLayoutWindow> m_pLayoutWindow;
    QPrinter m_oPrinter;
};
