// The workspace: tiling and cascading over the screen's work area, preference updates and the
// dialogs that sequence windows ask for.

#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "dialogs/CHXSMovieSettingsDlg.h"
#include "dialogs/CHXSSequenceEditDlg.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QCoreApplication>
#include <QGLWidget>
#include <QGuiApplication>
#include <QScreen>

namespace {

/// The windows to arrange: visible, not minimised image windows by click number, then sequence
/// windows by sequence identifier, each in case-sensitive order.
QList<CHXSChildWindow*> windowsToArrange(const CHXSWorkSpace* pWorkSpace)
{
    QList<CHXSChildWindow*> lstWindows;
    QStringList lstClickNumbers;
    // Click numbers are collected and sorted first and then resolved back to windows, so the
    // layout does not depend on the order in which the registry returns them.
    for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList()) {
        if (pWindow && pWindow->getDataset())
            lstClickNumbers << pWindow->getDataset()->getClickNumber();
    }
    std::sort(lstClickNumbers.begin(), lstClickNumbers.end());
    for (const QString& strClick : lstClickNumbers) {
        CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
        // Two windows whose datasets share a click number resolve to the same window here. Without
        // the contains test it would be listed twice, and tile would reserve a second cell that
        // stays empty.
        if (pWindow && pWindow->isVisible() && !pWindow->isMinimized() && !lstWindows.contains(pWindow))
            lstWindows << pWindow;
    }
    QStringList lstSequenceIDs;
    for (CHXSSequenceWindow* pWindow : pWorkSpace->getSequenceWindowList()) {
        if (pWindow && pWindow->getSequenceDataset())
            lstSequenceIDs << pWindow->getSequenceDataset()->getSequenceID();
    }
    std::sort(lstSequenceIDs.begin(), lstSequenceIDs.end());
    // Sequence windows are appended after the image windows, so in a tile grid they take the last
    // cells.
    for (const QString& strID : lstSequenceIDs) {
        CHXSSequenceWindow* pWindow = pWorkSpace->getSequenceWindow(CHXSSequenceDataset::getSequenceDataset(strID));
        if (pWindow && pWindow->isVisible() && !pWindow->isMinimized() && !lstWindows.contains(pWindow))
            lstWindows << pWindow;
    }
    return lstWindows;
}

/// Height of the application's tool-bar frame; 30 without one.
int toolBarHeight()
{
    return CHXSWorkSpace::getToolBarBand(30);
}

// Brings a window into its normal state so that it can be moved and resized. Updates stay off on
// return, and the caller must switch them on again after placing the window, or it stops
// repainting. Posted show events are delivered at once, because tile measures the window frame
// directly afterwards.
void prepareForPlacing(QWidget* pWindow)
{
    pWindow->setUpdatesEnabled(false);
    pWindow->showNormal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Show);
}

/// The part of the work area that tile and cascade fill: below the tool-bar band.
struct ArrangeArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The band is taken from the top and from the height alike, so the bottom edge stays that of the
// work area. With a work area of 1920 x 1040 at (0, 0) and a band of 70, the result is left 0, top
// 70, width 1920 and height 970.
ArrangeArea arrangeArea()
{
    const QRect oArea = CHXSWorkSpace::getWorkSpaceRect();
    const int nBar = toolBarHeight();
    return {oArea.left(), oArea.top() + nBar, CHXSWorkSpace::getWorkSpaceWidth(),
            CHXSWorkSpace::getWorkSpaceHeight() - nBar};
}

/// The work space's signals blocked and the wait cursor shown while its windows are arranged.
class ArrangeBracket {
public:
    // blockSignals returns the previous state, which is kept for the destructor. Only signals
    // emitted by the work space itself are held back; the data windows still emit theirs.
    explicit ArrangeBracket(QObject* pWorkSpace)
        : m_pWorkSpace(pWorkSpace), m_bBlocked(pWorkSpace->blockSignals(true))
    {
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    }
    // Puts back the earlier blocking state instead of plain false, so a caller that had already
    // blocked the signals keeps them blocked.
    ~ArrangeBracket()
    {
        m_pWorkSpace->blockSignals(m_bBlocked);
        CHXUtilityFns::restoreCursor();
    }
    // A copy would restore the cursor a second time, for a wait cursor that was set once.
    ArrangeBracket(const ArrangeBracket&) = delete;
    ArrangeBracket& operator=(const ArrangeBracket&) = delete;

private:
    QObject* m_pWorkSpace;
    bool m_bBlocked;
};

} // namespace

// The available geometry leaves out areas the system reserves, such as a task bar or dock, so left
// and top need not be 0. Only the primary screen counts, so arranging brings windows from other
// screens onto it.
QRect CHXSWorkSpace::getWorkSpaceRect()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

int CHXSWorkSpace::getToolBarBand(int nWithout)
{
    CHXSApplication* pApp = getApp();
    QWidget* pFrame = pApp ? pApp->getMacToolBarFrame() : nullptr;
    if (!pFrame)
        return nWithout;
    // A window manager puts its title bar above the window's own area: the whole frame counts.
    const QRect oFrame = pFrame->frameGeometry();
    // QRect::bottom() is top + height - 1, hence the + 1. With the work area starting at 25, a
    // frame at 25 of height 90 has bottom 114 and gives 90; moved down by 10 it gives 100. If the
    // frame starts above the work area, its full height wins.
    return qMax(oFrame.height(), oFrame.bottom() + 1 - getWorkSpaceRect().top());
}

int CHXSWorkSpace::getWorkSpaceHeight()
{
    return getWorkSpaceRect().height();
}

int CHXSWorkSpace::getWorkSpaceWidth()
{
    return getWorkSpaceRect().width();
}

// Adds a column when the grid is square and a row when it is wider than high, until every window
// has a cell. For 5 windows it goes 1 x 1, 1 x 2, 2 x 2, 2 x 3 (rows x columns) and stops at 6
// cells. For 0 windows it stays 1 x 1, so tile never divides by zero.
void CHXSWorkSpace::tileGrid(int nWindows, int& nRows, int& nColumns)
{
    nRows = 1;
    nColumns = 1;
    while (nRows * nColumns < nWindows) {
        if (nRows < nColumns)
            ++nRows;
        else
            ++nColumns;
    }
}

// Takes a maximised active window back to normal size. It has to run before windowsToArrange:
// showNormal also shows a hidden window, which then passes the visibility test. Cascade leaves a
// hidden one as it is, tile does not.
void CHXSWorkSpace::arrangeStart(CHXSChildWindow* pActive, bool bCascade)
{
    if (pActive && pActive->isMaximized() && (!bCascade || pActive->isVisible())) {
        pActive->showNormal();
        pActive->move(0, 70);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::Show);
    }
}

void CHXSWorkSpace::tile()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    // Read before any window is shown or moved, since showing windows can change which one is
    // active.
    CHXSChildWindow* pActive = getActiveChildWindow();
    {
        // The inner block ends the bracket early: signals and cursor are back to their former
        // state before the active window is marked below.
        const ArrangeBracket oBracket(this);
        arrangeStart(pActive, false);
        const QList<CHXSChildWindow*> lstWindows = windowsToArrange(this);
        const ArrangeArea oArea = arrangeArea();
        int nRows = 1;
        int nColumns = 1;
        tileGrid(lstWindows.size(), nRows, nColumns);
        // Integer division: 1000 pixels over 3 columns gives cells of 333, and the last pixel
        // stays unused.
        const int nCellWidth = oArea.width / nColumns;
        const int nCellHeight = oArea.height / nRows;
        int nRow = 0;
        int nColumn = 0;
        for (CHXSChildWindow* pWindow : lstWindows) {
            prepareForPlacing(pWindow);
            // resize sets the size without the window frame, while move places the frame's corner.
            // The frame's share is therefore subtracted: in a cell 640 wide with 8 pixels of frame
            // on either side, the window itself becomes 624 wide.
            const int nExtraWidth = pWindow->frameGeometry().width() - pWindow->geometry().width();
            const int nExtraHeight = pWindow->frameGeometry().height() - pWindow->geometry().height();
            pWindow->resize(nCellWidth - nExtraWidth, nCellHeight - nExtraHeight);
            pWindow->move(oArea.left + nColumn * nCellWidth, oArea.top + nRow * nCellHeight);
            pWindow->setUpdatesEnabled(true);
            // Cells fill row by row from the left; with 5 windows in 2 x 3, the last cell of the
            // second row stays empty.
            if (++nColumn == nColumns) {
                nColumn = 0;
                ++nRow;
            }
        }
    }
    // The flag is added to the current state, so the window's other state flags are kept.
    if (pActive)
        pActive->setWindowState(pActive->windowState() | Qt::WindowActive);
}

// Gives the windows the preferred size from the preferences and staggers them, the active window
// last. Unlike in tile, the bracket lasts until the function returns.
void CHXSWorkSpace::cascade()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    const ArrangeBracket oBracket(this);
    arrangeStart(pActive, true);
    const QList<CHXSChildWindow*> lstWindows = windowsToArrange(this);
    const ArrangeArea oArea = arrangeArea();
    const int nLeft = oArea.left;
    const int nTop = oArea.top;
    const int nHeight = oArea.height;
    const int nWidth = oArea.width;
    int nPreferredWidth = 0;
    int nPreferredHeight = 0;
    CHXPreference::getWindowsPreferredSize(nPreferredWidth, nPreferredHeight, false);
    int nX = nLeft;
    int nY = nTop;
    for (CHXSChildWindow* pWindow : lstWindows) {
        // The active window is left out here and takes the position after the last of the others.
        if (pWindow == pActive)
            continue;
        if (nY + nPreferredHeight / 3 >= nHeight)
            nY = nTop;
        if (nX + nPreferredWidth / 3 >= nWidth)
            nX = nLeft;
        prepareForPlacing(pWindow);
        pWindow->move(nX, nY);
        pWindow->resize(nPreferredWidth, nPreferredHeight);
        pWindow->setUpdatesEnabled(true);
        // Until a coordinate is set back to its start, the third window of the loop stands 26
        // pixels right of and 40 below the first.
        nX += 13;
        nY += 20;
    }
    if (pActive) {
        if (pActive->isVisible() && !pActive->isMinimized()) {
            if (nY + nPreferredHeight / 3 > nHeight)
                nY = nTop;
            if (nX + nPreferredWidth / 3 > nWidth)
                nX = nLeft;
            prepareForPlacing(pActive);
            pActive->move(nX, nY);
            pActive->resize(nPreferredWidth, nPreferredHeight);
            pActive->setUpdatesEnabled(true);
        } else {
            // A hidden or minimised active window is not placed; it keeps its state and only gains
            // the active flag.
            pActive->setWindowState(pActive->windowState() | Qt::WindowActive);
        }
    }
}

void CHXSWorkSpace::onVisible3DScenesUpdate()
{
    // The sequence windows whose 3D scenes show a subject (its surface, or a volume) take the
    // surface colour of the 3D view preferences; a window without a scene gets none built.
    for (CHXSSequenceWindow* pWindow : getSequenceWindowList()) {
        C3DScene* pScene = pWindow ? pWindow->existing3DScene() : nullptr;
        C3DSGManager* pManager = pScene ? pScene->get3DSGManager() : nullptr;
        if (!pManager)
            continue;
        C3DMesh* pMesh = pManager->get3DMesh();
        bool bTakesPart = pMesh && pMesh->isValid();
        // A valid mesh is enough; the volume and the GLVolume node are looked up only without one.
        if (!bTakesPart) {
            C3DVolume* pVolume = pManager->get3DVolume();
            bTakesPart = (pVolume && pVolume->isValid()) || pManager->getNode(QStringLiteral("GLVolume"));
        }
        if (!bTakesPart)
            continue;
        S3DViewSettings oSettings;
        CHXPreference::get3DViewPreferences(oSettings);
        pWindow->onSetSurfaceColorChange(PLConstants::_3DMESH, oSettings.m_o3DSurfaceColor);
    }
}

void CHXSWorkSpace::onVisibleGLViewUpdate()
{
    // The search runs through all descendants of this widget, so a view in a window that is not
    // parented below the work space is not reached. update() only schedules a repaint, and
    // repeated calls before the next paint are merged.
    for (QGLWidget* pView : findChildren<QGLWidget*>()) {
        if (pView->isVisible())
            pView->update();
    }
}

void CHXSWorkSpace::createSeqEditDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    CHXSSequenceEditDlg oDialog(pWindow, "Edit Sequence", true, Qt::Dialog);
    oDialog.setWindowTitle(QStringLiteral("Edit Sequence"));
    oDialog.setSequenceDataset(pSequence);
    // Open analyses may save their results first; a cancelled question ends the edit.
    pSequence->signalSaveExistingAnalysisReult();
    if (CHXSApplication* pApp = getApp())
        pApp->onSignalAskToSaveExistingResults();
    // The cancel flag is shared by all message boxes. It is cleared here, or the next caller that
    // tests it would take this old answer for its own.
    if (CHXSMessageBox::isCancelClicked()) {
        CHXSMessageBox::setCancelClicked(false);
        return;
    }
    oDialog.setWindowIcon(windowIcon());
    oDialog.initializeLists();
    // exec blocks until the dialog closes. Its result is not looked at, so the measurements are
    // refreshed after a dismissed dialog too.
    oDialog.exec();
    if (CHXSApplication* pApp = getApp()) {
        if (CHXSROIMeasurementsDlg* pMeasurements = pApp->getMeasurementsWnd())
            pMeasurements->refreshMeasROIMeasurements();
    }
}

void CHXSWorkSpace::createMovieSettingsDlg(CHXSSequenceWindow* pWindow, CHXSSequenceDataset*)
{
    // The dialog writes its answer into the window; the export reads it when this returns.
    CHXSMovieSettingsDlg oDialog(pWindow, "Movie Settings", true, Qt::Dialog);
    oDialog.setWindowTitle(QStringLiteral("Movie Settings"));
    oDialog.setWindowIcon(windowIcon());
    oDialog.exec();
}
