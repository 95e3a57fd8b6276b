#pragma once
/// \brief The thumbnail grid of a sequence window's "Sequence View" tab (`CHXSSequenceView`).
///
/// A `CHXSMultiImageView` that knows its sequence window: mouse and key input on a thumbnail
/// become ROI editing on that thumbnail's dataset, two context menus act on its ROIs, hovering
/// shows the acquisition details of the thumbnail under the mouse, a double click opens the
/// dataset's image window, and the display unit is written under the colour bar. Layout, drawing,
/// selection and sorting stay with the base view. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/views/HXSMultiImageView.h"

class CHXSSequenceWindow;
class QAction;
class QMenu;

class HXCORE_EXPORT CHXSSequenceView : public CHXSMultiImageView {
    Q_OBJECT

public:
    explicit CHXSSequenceView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSSequenceView() override;

    /// The owning window (not owned); set by the window right after it creates the view.
    void setSequenceWindow(CHXSSequenceWindow* pWindow) { m_pSequenceWindow = pWindow; }
    CHXSSequenceWindow* getSequenceWindow() const { return m_pSequenceWindow; }

    bool isShiftKeyPressed() const { return m_bShiftHeld; }
    bool isControlKeyPressed() const { return m_bControlHeld; }
    /// The thumbnail last pressed, on which the menus and the window's ROI operations act; -1
    /// before the first press.
    int getCurrentIndex() const { return m_nPressedIndex; }
    /// The click number of the thumbnail under the mouse; empty when there is none.
    QString getHoveredClickNumber() const { return getCurrentName(); }

    /// The details strip is never offered: the flag stays false whatever is asked.
    void showHideSequenceInfo(bool bShow);
    bool isSequenceInfoShown() const { return m_bShowDetails; }
    void refresh() { update(); }

    void onLayoutChange() override;
    void updateImageUnits(tag_edisplayunit eUnit) override;
    void renderImageUnits() override;
    /// The background of the details strip (drawn only while the strip is shown).
    virtual void paintSequenceInfoBackground();

    QMenu* getGeneralMenu() const { return m_pGeneralMenu; }
    QMenu* getROIMenu() const { return m_pROIMenu; }
    /// Sets the texts and enabled states of the two menus from the pressed thumbnail's ROIs.
    void refreshGeneralMenu();
    void refreshROIMenu();

    /// Test hook: when set, a menu is handed to it instead of being popped up.
    static void (*s_pfnPopupHook)(QMenu* pMenu);

public slots:
    void onPopupMenu(QAction* pAction);
    void onROIPopupMenu(QAction* pAction);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void paintGL() override;

private:
    /// The thumbnail index at a widget position, or -1; the details strip shifts the y.
    int indexAt(const QPoint& pos);
    /// The number of datasets of the window's sequence (0 without one).
    int sequenceDatasetCount() const;
    /// The pixels the colour scale's texts take from the left edge of the colour bar's band: the
    /// window's bar and tags stand 5 object units in from it, the wider tag after them.
    int colourScaleTextsWidth() const;
    /// The record at \a nIndex with a dataset, or null.
    tagSThumbnailImage* datasetRecord(int nIndex) const;
    /// Makes the context current and sets the record's viewport and object bounds.
    void useThumbnailSpace(tagSThumbnailImage* pRecord);
    void popup(QMenu* pMenu, const QPoint& globalPos);
    void afterROIDeletion();

    CHXSSequenceWindow* m_pSequenceWindow = nullptr;
    bool m_bShowDetails = false;
    float m_fDetailsX = 0.0f, m_fDetailsY = 0.0f, m_fDetailsWidth = 0.0f, m_fDetailsTop = 0.0f;
    bool m_bLeftDrag = false;
    int m_nPressedIndex = -1;
    bool m_bShiftHeld = false;

    QMenu* m_pGeneralMenu = nullptr;
    QMenu* m_pROIMenu = nullptr;
    QAction* m_pCopyAllAction = nullptr;
    QAction* m_pPasteAction = nullptr;
    QAction* m_pHideTagsAction = nullptr;
    QAction* m_pDeleteAllAction = nullptr;
    QAction* m_pSortAction = nullptr;
    QAction* m_pROICopyAction = nullptr;
    QAction* m_pROICopyAllAction = nullptr;
    QAction* m_pROIPasteAction = nullptr;
    QAction* m_pROIHideTagAction = nullptr;
    QAction* m_pROIHideRelatedAction = nullptr;
    QAction* m_pROIDeleteAction = nullptr;
    QAction* m_pROIDeleteAllAction = nullptr;
    QAction* m_pROIPropertiesAction = nullptr;
};
