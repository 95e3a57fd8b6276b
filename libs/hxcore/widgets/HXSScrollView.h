#pragma once
/// \brief The scrollable stack of collapsible palettes of the tool palette (`CHXSScrollView`).
///
/// Palettes are stacked in the order of their position numbers (1, 2, ...): a palette inserted
/// at a position not reached yet waits until every position before it is taken, and
/// `updatePalettes()` places the waiting ones at the end, skipping positions that nobody takes.
/// "Expand All" and "Collapse All" buttons sit beside the vertical scroll bar. The view tells
/// its owner with `adjustToolPaletteSize()` when the stack's height changed.
///
/// The view deletes nothing itself: a placed palette is a child of the widget that holds the
/// layout and dies with it; removing a palette takes it out of the stack without deleting it.
/// While a bulk operation runs, `isUpdateAllowed()` is false and owners skip their own updates.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QMap>
#include <QScrollArea>

class CHXSPalette;
class QToolButton;
class QVBoxLayout;

class HXCORE_EXPORT CHXSScrollView : public QScrollArea {
    Q_OBJECT

public:
    explicit CHXSScrollView(QWidget* pParent);
    ~CHXSScrollView() override;

    /// Builds the widget that holds the stack. 0, or 34 when it cannot be created.
    ESTATUS initInstance();
    /// Builds the expand-all and collapse-all buttons beside the scroll bar. 0, or 34.
    ESTATUS createToggleButtons();

    /// Inserts at the next free position.
    ESTATUS addPalette(QWidget* pContent, const QString& strCaption);
    /// Wraps the widget in a new collapsible palette filed under \a nPosition (0: the next
    /// position). 0, 16 for a null widget, 34 when the palette cannot be created.
    ESTATUS insertPalette(QWidget* pContent, const QString& strCaption, int nPosition);
    /// Places the palettes still waiting for their position, in position order, leaving the shown
    /// state of the others as it is. One walk covers the next position plus the number of palettes
    /// filed, from the next position on; a palette beyond them waits for a later walk. Returns how
    /// many times it looked a filed position up: at most one more than the palettes it met.
    int placeWaitingPalettes();
    /// Places the palettes still waiting for their position (skipping gaps), then hides all.
    void updatePalettes();
    /// Takes the palette of the widget out of the stack, placed or still waiting for its position
    /// (not deleted). 0, or 28 when unknown.
    ESTATUS removePalette(QWidget* pContent);
    /// 1-based index: 19 for 0, 18 beyond the number of palettes.
    ESTATUS removePalette(int nIndex);

    /// 0-based position in the stack of the palette wrapping the widget; -1 when none.
    int getIndex(QWidget* pContent) const;
    /// The content widget at a 0-based stack position; null beyond the end.
    QWidget* getPaletteAtIndex(int nIndex) const;
    QList<CHXSPalette*> getChildList() const { return m_lstPalettes; }
    QWidget* getScrollAreaWidget() const { return m_pInnerWidget; }
    QVBoxLayout* getScrollAreaWidgetLayout() const { return m_pLayout; }
    /// The placed palette wrapping the widget, or null.
    CHXSPalette* paletteOf(QWidget* pContent) const;

    void showPalette(QWidget* pContent);
    void hidePalette(QWidget* pContent);
    void expandPalette(QWidget* pContent);
    void collapsePalette(QWidget* pContent);
    /// Show or hide the palettes from stack position \a nFirst to the end; -1 means from the start.
    void showAll(int nFirst);
    void hideAll(int nFirst);
    /// True when no shown palette is expanded.
    bool allCollapsed() const;
    /// Gives every palette the stack's width, with updates and signals held back.
    void adjustPaletteSizes();
    bool isUpdateAllowed() const { return m_bUpdateAllowed; }

    QToolButton* expandAllButton() const { return m_pExpandAllButton; }
    QToolButton* collapseAllButton() const { return m_pCollapseAllButton; }

public slots:
    void expandAll();
    void collapseAll();
    /// A palette asks for a re-size of the tool palette.
    void adjustToolPalette();

signals:
    void adjustToolPaletteSize();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void place(CHXSPalette* pPalette);
    void append(CHXSPalette* pPalette);
    void flushWaiting();
    /// Expands (true) or collapses every shown palette in the other state.
    void toggleAll(bool bExpand);

    QList<CHXSPalette*> m_lstPalettes;
    QWidget* m_pInnerWidget = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    QToolButton* m_pExpandAllButton = nullptr;
    QToolButton* m_pCollapseAllButton = nullptr;
    bool m_bUpdateAllowed = true;
    QMap<int, CHXSPalette*> m_mapPalettes;
    int m_nNextPosition = 1;
};
