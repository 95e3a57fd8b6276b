#pragma once
/// \brief The workspace of the data windows (`CHXSWorkSpace`).
///
/// Creates the image window of a loaded dataset and the sequence window of a loaded sequence,
/// wires them to the application, the main menu, the palettes and the single-instance windows,
/// and registers them in the class-wide maps of the window classes (dataset to image window,
/// sequence to sequence window), which it alone fills and empties. It shows a window at the next
/// cascade position, records which data window is active, picks the window to activate when the
/// active one goes away, tiles and cascades the windows over the screen's work area and closes
/// them all on request. The data windows are top-level windows of their own, not sub-windows.
///
/// Activation order: the workspace keeps its own list of registered data windows, the last
/// activated at the end; the window that follows another is searched in that list.

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QMdiArea>
#include <QPointer>
#include <QRect>

class CHXSChildWindow;
class CHXSDataset;
class CHXSImageWindow;
class CHXSSequenceDataset;
class CHXSSequenceWindow;

class CHXSWorkSpace : public QMdiArea {
    Q_OBJECT

public:
    explicit CHXSWorkSpace(QWidget* pParent = nullptr);
    ~CHXSWorkSpace() override;

    // ---- Creation ------------------------------------------------------------------------------
    /// Creates, wires and registers the dataset's image window (hidden): 0, or 34 when the window
    /// is not created or the dataset already has a window.
    ESTATUS createChildWindow(CHXSDataset* pDataset);
    ESTATUS createChildWindow(CHXSSequenceDataset* pSequence);

    // ---- Registry ------------------------------------------------------------------------------
    ESTATUS add(CHXSImageWindow* pWindow);
    ESTATUS add(CHXSSequenceWindow* pWindow);
    int getImageWindowCount(bool bVisibleOnly) const;
    int getSequenceWindowCount() const;
    int count(bool bVisibleOnly) const;
    CHXSImageWindow* getImageWindow(int nIndex) const;
    CHXSSequenceWindow* getSequenceWindow(int nIndex) const;
    CHXSImageWindow* getImageWindow(CHXSDataset* pDataset, bool bCreate);
    CHXSSequenceWindow* getSequenceWindow(CHXSSequenceDataset* pSequence) const;
    QList<CHXSImageWindow*> getImageWindowList() const;
    QList<CHXSSequenceWindow*> getSequenceWindowList() const;
    CHXSChildWindow* getActiveChildWindow() const;
    void showWindow(CHXSSequenceDataset* pSequence, bool bPlace);
    CHXSChildWindow* getNextPossibleChildWindow(const CHXSChildWindow* pReference);
    /// After a data window agreed to close: takes it out of the registry (and its stand-alone
    /// dataset out of the dataset registry) when its close did not report that itself.
    void forgetClosedWindow(CHXSChildWindow* pWindow);
    /// The activation list, oldest first (tests and the Window menu).
    QList<CHXSChildWindow*> activationOrder() const;

    // ---- Arrangement ---------------------------------------------------------------------------
    static QRect getWorkSpaceRect();
    static int getWorkSpaceHeight();
    /// How far the main window (menu bar and tool bars) reaches down into the work area: from the
    /// work area's top to the bottom of the main window's frame, its window decorations included;
    /// \a nWithout when there is no main window.
    static int getToolBarBand(int nWithout);
    static int getWorkSpaceWidth();
    /// Rows and columns of a tile grid for \a nWindows windows.
    static void tileGrid(int nWindows, int& nRows, int& nColumns);
    QPoint nextWindowPosition() const { return QPoint(m_iNextWndX, m_iNextWndY); }

    // ---- Lists ---------------------------------------------------------------------------------
    QList<QWidget*>* getTPDlgList() { return &m_oTPDlgList; }
    QList<QWidget*>* getTBDlgList() { return &m_oTBDlgList; }
    void setWidgetList(QWidget* pWidget);
    QList<QPointer<QWidget>> getWidgetList() const { return m_oWidgetList; }
    void showToolPalette();

public slots:
    void tile();
    void cascade();
    void onActivate(QWidget* pWidget);
    void onSubWindowActivate(QMdiSubWindow*) {}
    bool closeChildWindows();
    ESTATUS remove(CHXSChildWindow* pWindow);
    void onVisible3DScenesUpdate();
    void onVisibleGLViewUpdate();
    void setActive(CHXSChildWindow* pWindow);
    void hideWindow(CHXSDataset* pDataset);
    void showWindow(CHXSChildWindow* pWindow, bool bPlace = true);
    void initRoiManagerSignals(CHXSDataset* pDataset);
    void onSignalActivateChildWnd(CHXSChildWindow* pWindow);
    void onUpdateActivateChildWnd();
    void updateToolPaletteOnHide(CHXSChildWindow* pWindow);
    void setActiveChildWindow(CHXSChildWindow* pWindow);

protected slots:
    void createSeqEditDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset* pSequence);
    void onSignalCreateChildWindow(CHXSDataset* pDataset);
    void createMovieSettingsDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset* pSequence);
    void onChangeUIControlsStatus(bool bEnable);

protected:
    void resizeEvent(QResizeEvent*) override {}

private:
    void dropFromActivation(CHXSChildWindow* pWindow);
    void arrangeStart(CHXSChildWindow* pActive, bool bCascade);

    int m_iNextWndX = 0;
    int m_iNextWndY = 0;
    bool m_bToolPaletteShown = false;
    QList<QWidget*> m_oTPDlgList;
    QList<QWidget*> m_oTBDlgList;
    QList<QPointer<QWidget>> m_oWidgetList;
    QList<QPointer<CHXSChildWindow>> m_lstActivation;
};
