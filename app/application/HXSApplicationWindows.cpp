// The windows the application owns once per program, the graph-window slots, the wiring of data
// windows, and the requests of palettes and plug-ins.

#include "application/HXSApplication.h"

#include "application/HXSMainWindow.h"
#include "browse/HXSBrowseDlg.h"
#include "browse/HXSSpumBrowseDlg.h"
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "mainmenu/HXSMainMenu.h"
#include "clickinfo/HXSClickPalette.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "dialogs/CHXSImageInfoDialog.h"
#include "palettes/HXSAdjustPalette.h"
#include "palettes/HXSImageInfoPalette.h"
#include "palettes/HXSPaletteApp.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWindowConnections.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DObject.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/windows/HXSMainTBDlg.h"
#include "hxcore/windows/HXSTPDialog.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <QToolBar>

// ---- Windows made on first use ----------------------------------------------------------------
// Each getter answers null until the program has the window's class; every caller checks.

CHXSToolPalette* CHXSApplication::getToolPalette()
{
    // The member is set after initInstance has succeeded. A failure deletes the half-made palette
    // and returns null, so the next call starts afresh; showAppWindow reports that null as
    // HXS_OUT_OF_MEMORY.
    if (!m_pToolPalette) {
        auto* pPalette = new CHXSToolPalette(QStringLiteral("Tool Palette"), nullptr);
        pPalette->setGeometry(0, 0, 310, 800);
        CHXPreference::setTPVisibleStatus(true);
        if (pPalette->initInstance() != 0) {
            delete pPalette;
            return nullptr;
        }
        pPalette->hide();
        m_pToolPalette = pPalette;
    }
    return m_pToolPalette;
}

CHXSClickPalette* CHXSApplication::getClickInfoBrowser()
{
    // Unlike the graph windows, this palette has no initialisation that can fail here, so the
    // member is set directly. It is entered in the workspace once, when it is made.
    if (!m_pClickPalette) {
        m_pClickPalette = new CHXSClickPalette(nullptr, "Image Information", false,
                                               Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        addWidgetToWorkSpace(m_pClickPalette);
    }
    return m_pClickPalette;
}

CHXSKineticPlotWindow* CHXSApplication::getKineticPlotWnd()
{
    // Follows the pattern of the other graph windows: make, initialise, hide, connect, and store
    // last. The palettes reach this getter through the provider set in createWidgets, so a button
    // there can be what makes the window.
    if (!m_pKineticPlotWnd) {
        auto* pWindow = new CHXSKineticPlotWindow(nullptr, "KineticPlotWindow", Qt::WindowFlags());
        if (pWindow->initInstance() != 0) {
            delete pWindow;
            return nullptr;
        }
        pWindow->hide();
        // Not a workspace widget: the window keeps its own title bar and stores no settings.
        connect(pWindow, SIGNAL(preClose()), this, SLOT(kineticPlotCloseEvent()));
        m_pKineticPlotWnd = pWindow;
    }
    return m_pKineticPlotWnd;
}

CHXS3DPlotWindow* CHXSApplication::get3DPlotWnd()
{
    if (!m_p3DPlotWnd) {
        auto* pWindow = new CHXS3DPlotWindow(nullptr, "3D Plot Window", Qt::WindowFlags());
        if (pWindow->initInstance() != 0) {
            delete pWindow;
            return nullptr;
        }
        pWindow->hide();
        // preClose leads to the slot that resets the plot state in the image windows and the
        // palette button, so closing the window by its own title bar leaves no button pressed.
        connect(pWindow, SIGNAL(preClose()), this, SLOT(on3DPlotWindowCloseEvent()));
        pWindow->reparentWindow();
        m_p3DPlotWnd = pWindow;
    }
    return m_p3DPlotWnd;
}

CHXSHistogramWindow* CHXSApplication::getHistogramWnd()
{
    if (!m_pHistogramWnd) {
        auto* pWindow = new CHXSHistogramWindow(nullptr, "HistogramWindow", Qt::WindowFlags());
        if (pWindow->initInstance() != 0) {
            delete pWindow;
            return nullptr;
        }
        pWindow->hide();
        connect(pWindow, SIGNAL(preClose()), this, SLOT(histogramCloseEvent()));
        pWindow->reparentWindow();
        m_pHistogramWnd = pWindow;
    }
    return m_pHistogramWnd;
}

int CHXSApplication::updateHistogram(CILHistogram& histogram)
{
    // The caller's histogram goes to the active data window. Without such a window the result is 0
    // and the histogram is not touched.
    CHXSChildWindow* pWindow = getActiveChildWindow();
    return pWindow ? pWindow->displayHistogram(&histogram, false) : 0;
}

void CHXSApplication::fullModeHistogram(CILHistogram& histogram)
{
    if (CHXSChildWindow* pWindow = getActiveChildWindow())
        pWindow->setHistogramFullMode(&histogram);
}

CHXSProfileWindow* CHXSApplication::getProfileWnd()
{
    if (!m_pProfileWnd) {
        auto* pWindow = new CHXSProfileWindow(nullptr, "Line Profile Window", Qt::WindowFlags());
        if (pWindow->initInstance() != 0) {
            delete pWindow;
            return nullptr;
        }
        pWindow->hide();
        connect(pWindow, SIGNAL(preClose()), this, SLOT(profileCloseEvent()));
        pWindow->reparentWindow();
        m_pProfileWnd = pWindow;
    }
    return m_pProfileWnd;
}

// Called from exitInstance before the tool palette and the main menu end their work. Setting each
// pointer to null lets later calls such as hideAllGraphWindows skip the window.
void CHXSApplication::exitGraphWindows()
{
    // The parameter is a reference to the member itself, so the assignment at the end clears the
    // member and not a copy. An error status is shown to the user but does not stop the deletion.
    auto end = [](auto& pWindow) {
        if (!pWindow)
            return;
        const int nStatus = pWindow->exitInstance();
        if (nStatus != HXS_NO_PROBLEM)
            CHXSErrorHandler::errorMessage(nullptr, static_cast<ESTATUS>(nStatus), QString());
        delete pWindow;
        pWindow = nullptr;
    };
    // From here on the palettes find no kinetic plot window instead of making a new one.
    hxpalettes::setKineticPlotWindowProvider({});
    end(m_pKineticPlotWnd);
    // This window is deleted directly and yields no status to show, so it does not go through the
    // lambda.
    if (m_p3DPlotWnd) {
        delete m_p3DPlotWnd;
        m_p3DPlotWnd = nullptr;
    }
    end(m_pHistogramWnd);
    end(m_pProfileWnd);
}

CHXSROIPropertiesDlg* CHXSApplication::getRoiPropertiesWnd()
{
    if (!m_pRoiPropertiesWnd) {
        auto* pWindow = new CHXSROIPropertiesDlg(nullptr, "Roi Properties Window", Qt::Window);
        // CustomizeWindowHint makes Qt follow the listed title bar hints instead of its defaults;
        // without it, taking away the maximize flag might have no effect. The flags are set before
        // the window is registered or shown, since changing them on a visible window hides it.
        pWindow->setWindowFlags((pWindow->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
        pWindow->setAutoFillBackground(true);
        addWidgetToWorkSpace(pWindow);
        m_pRoiPropertiesWnd = pWindow;
    }
    return m_pRoiPropertiesWnd;
}

CHXSROIPropertiesDlg* CHXSApplication::roiPropertiesWndIfMade() const
{
    // For callers that want to refresh an existing window: unlike getRoiPropertiesWnd, this does
    // not make one and can return null.
    return m_pRoiPropertiesWnd;
}

CHXS3DROIPropertiesDlg* CHXSApplication::get3DROIPropertiesDlg()
{
    if (!m_p3DROIPropertiesDlg) {
        auto* pDialog = new CHXS3DROIPropertiesDlg(nullptr, "3D ROI Properties Window", Qt::Window);
        pDialog->setWindowFlags((pDialog->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
        addWidgetToWorkSpace(pDialog);
        m_p3DROIPropertiesDlg = pDialog;
    }
    return m_p3DROIPropertiesDlg;
}

CHXSROIMeasurementsDlg* CHXSApplication::getMeasurementsWnd()
{
    // Made hidden at a fixed place; makeMeasurements fills and shows it. Code that merely updates
    // the table tests m_pMeasurementsWnd instead of calling this, so that closing a dataset does
    // not make the window.
    if (!m_pMeasurementsWnd) {
        auto* pWindow = new CHXSROIMeasurementsDlg(nullptr, "ROI Measurements Window", Qt::Window);
        // Each manager is handed over just when it exists, so the window has to work with either
        // of them not set.
        if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
            pWindow->setRoiMeasurementManager(pManager);
        if (C3DROIMeasurementManager* pManager = C3DROIMeasurementManager::get3DROIMeasurementManager())
            pWindow->set3DROIMeasurementManager(pManager);
        pWindow->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        pWindow->setMinimumWidth(650);
        addWidgetToWorkSpace(pWindow);
        pWindow->setAutoFillBackground(true);
        pWindow->move(20, 500);
        pWindow->hide();
        m_pMeasurementsWnd = pWindow;
    }
    return m_pMeasurementsWnd;
}

namespace {

constexpr Qt::WindowFlags kBrowserFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

} // namespace

CHXSBrowseDlg* CHXSApplication::getBrowseDialog()
{
    if (!m_pBrowseDlg) {
        m_pBrowseDlg = new CHXSBrowseDlg(nullptr, "Helvix Browser", false, kBrowserFlags);
        addWidgetToWorkSpace(m_pBrowseDlg);
        // The connection is made together with the browser, so it exists once per browser and a
        // browser that was never opened costs nothing when the program closes.
        connect(this, SIGNAL(updateAppClosingStatus(bool)), m_pBrowseDlg, SLOT(onAppClosing(bool)));
    }
    return m_pBrowseDlg;
}

CHXSBrowseDlgBase* CHXSApplication::browserIfMade(bool bBatch) const
{
    // Picks between the two browsers without making one, so the result can be null.
    if (bBatch)
        return m_pSpumBrowseDlg.data();
    return m_pBrowseDlg.data();
}

CHXSSpumBrowseDlg* CHXSApplication::getSpumBrowseDialog()
{
    if (!m_pSpumBrowseDlg) {
        m_pSpumBrowseDlg = new CHXSSpumBrowseDlg(nullptr, "Helvix Browser", false, kBrowserFlags);
        addWidgetToWorkSpace(m_pSpumBrowseDlg);
        connect(this, SIGNAL(updateAppClosingStatus(bool)), m_pSpumBrowseDlg, SLOT(onAppClosing(bool)));
    }
    return m_pSpumBrowseDlg;
}

void CHXSApplication::addWidgetToWorkSpace(QWidget* pWidget)
{
    // Without a workspace nothing is registered, and the getters above do not try again once their
    // window exists. Their first call therefore belongs after createWidgets has made the
    // workspace.
    if (!m_pWorkSpace)
        return;
    m_pWorkSpace->getTBDlgList()->append(pWidget);
    m_pWorkSpace->setWidgetList(pWidget);
}

void CHXSApplication::hideAllGraphWindows()
{
    // Members are tested directly so that hiding does not first make a graph window. The tool
    // buttons are switched off as well, to agree with the hidden windows.
    if (m_pKineticPlotWnd)
        m_pKineticPlotWnd->hide();
    if (m_p3DPlotWnd)
        m_p3DPlotWnd->hide();
    if (m_pHistogramWnd)
        m_pHistogramWnd->hide();
    if (m_pProfileWnd)
        m_pProfileWnd->hide();
    if (m_pToolPalette) {
        if (CHXSImageInfoPalette* pInfo = m_pToolPalette->getImageInfoPalette())
            pInfo->setAllToolButtons(false);
    }
    // This goes through the getter, so the ROI properties window is made here if it does not exist
    // yet. It is hidden when there is no workspace or its count is below 1, and otherwise stays as
    // it is.
    CHXSROIPropertiesDlg* pRoiProperties = getRoiPropertiesWnd();
    if (pRoiProperties && (!m_pWorkSpace || m_pWorkSpace->count(false) < 1))
        pRoiProperties->hide();
    emit hideGraphWindows();
}

void CHXSApplication::onSignalChildWindowClosed()
{
    if (m_p3DPlotWnd && m_p3DPlotWnd->isVisible())
        m_p3DPlotWnd->updateVisibilityStatus();
}

namespace {

// Every image window of the workspace, hidden ones included, each once.
QList<CHXSImageWindow*> allImageWindows(CHXSWorkSpace* pWorkSpace)
{
    // The result is a separate list, so the loops of the callers do not walk the workspace's own
    // list while the handlers of the windows run.
    QList<CHXSImageWindow*> lstWindows;
    if (pWorkSpace) {
        for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList())
            if (pWindow && !lstWindows.contains(pWindow))
                lstWindows.append(pWindow);
    }
    return lstWindows;
}

} // namespace

void CHXSApplication::histogramCloseEvent()
{
    // Every image window is told, not just the active one, because any of them may have its
    // histogram state switched on. The palette button comes last.
    for (CHXSImageWindow* pWindow : allImageWindows(m_pWorkSpace))
        pWindow->histogramCloseEvent();
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        if (CHXSImageInfoPalette* pInfo = pPalette->getImageInfoPalette())
            pInfo->setHistBtnState(false);
    }
}

void CHXSApplication::kineticPlotCloseEvent()
{
    // Runs both for the window's preClose signal and for onKineticPlotClick(false). Two palettes
    // carry a kinetic plot button, so both are switched off.
    for (CHXSImageWindow* pWindow : allImageWindows(m_pWorkSpace))
        pWindow->kineticPlotCloseEvent();
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        if (CHXSAdjustPalette* pAdjust = pPalette->getImageAdjustPalette())
            pAdjust->setKineticPlotBtn2State(false);
        if (CHXSImageInfoPalette* pInfo = pPalette->getImageInfoPalette())
            pInfo->setKineticPlotBtnState(false);
    }
}

void CHXSApplication::on3DPlotWindowCloseEvent()
{
    for (CHXSImageWindow* pWindow : allImageWindows(m_pWorkSpace))
        pWindow->on3DPlotWindowCloseEvent();
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        if (CHXSImageInfoPalette* pInfo = pPalette->getImageInfoPalette())
            pInfo->set3DPlotBtnState(false);
    }
}

void CHXSApplication::profileCloseEvent()
{
    // Each window drops its line-profile flag, redraws without the line and updates its tools.
    for (CHXSImageWindow* pWindow : allImageWindows(m_pWorkSpace))
        pWindow->profileCloseEvent();
}

void CHXSApplication::roiPropsWindowCloseEvent()
{
    for (CHXSImageWindow* pWindow : allImageWindows(m_pWorkSpace))
        pWindow->roiPropsWindowCloseEvent();
}

// ---- Graph-window slots -------------------------------------------------------------------------------

void CHXSApplication::onKineticPlotClick(bool bOn)
{
    // Without an active data window even a request to switch off is ignored.
    if (!getActiveChildWindow())
        return;
    if (!bOn) {
        // Hiding a window is not closing it, so the clean-up that preClose would start is called
        // by hand here.
        kineticPlotCloseEvent();
        if (m_pKineticPlotWnd)
            m_pKineticPlotWnd->hide();
        return;
    }
    CHXSKineticPlotWindow* pWindow = getKineticPlotWnd();
    if (!pWindow)
        return;
    pWindow->showNormal();
    pWindow->move(0, 70);
    // From here to the last line the plot's controls and the user interaction are off and the
    // program may not close, because updateKineticData works on data that a click or a close could
    // change. The states are restored in reverse order. An early return put between them would
    // leave the program locked.
    pWindow->setDisableToolbarControls(true);
    CHXProcess::disableUserInteraction(true);
    CHXUtilityFns::setCanClose(false);
    pWindow->updateKineticData();
    CHXUtilityFns::setCanClose(true);
    CHXProcess::disableUserInteraction(false);
    pWindow->setDisableToolbarControls(false);
}

void CHXSApplication::on3DPlotClick(bool bOn)
{
    if (!getActiveChildWindow())
        return;
    if (!bOn) {
        if (m_p3DPlotWnd)
            m_p3DPlotWnd->hide();
        return;
    }
    CHXS3DPlotWindow* pWindow = get3DPlotWnd();
    if (!pWindow)
        return;
    // The ROI list and the plot data are brought up to date before the window is shown, so it does
    // not appear with the contents of the previous data window.
    pWindow->updateROIListCB();
    pWindow->update3DPlotData();
    pWindow->showNormal();
    pWindow->move(0, 70);
    // A size that differs from the current one makes Qt send a resize event: a window of 600 by
    // 400 becomes 601 by 401. Setting the same size again would send none.
    pWindow->resize(pWindow->width() + 1, pWindow->height() + 1);
    pWindow->activateWindow();
    pWindow->setDefaults();
}

void CHXSApplication::onLineProfileClick(bool bOn)
{
    // The profile window is involved just when a data window is active. With none, pWindow stays
    // null, and the loop below still passes the new state to the image windows.
    CHXSChildWindow* pActive = getActiveChildWindow();
    CHXSProfileWindow* pWindow = pActive ? getProfileWnd() : nullptr;
    if (pWindow && !bOn)
        pWindow->close();
    // Every image window follows the state, the active one or not: the profile line replaces a
    // distance measurement and starts again from the middle. This comes before the active window
    // computes its profile, so that the profile is the one of the line the window draws.
    for (CHXSImageWindow* pImageWindow : allImageWindows(m_pWorkSpace)) {
        CHXSDataset* pDataset = pImageWindow->getDataset();
        SLayoutControl* pLayout = pDataset ? pDataset->getToolInfo()->getLayout() : nullptr;
        // The flag is cleared before measureDistance(false) is called, so the window already finds
        // the distance measurement off in its layout. Switching the profile off leaves a distance
        // measurement alone.
        if (bOn && pLayout && pLayout->bDistance) {
            pLayout->bDistance = false;
            pImageWindow->measureDistance(false);
        }
        pImageWindow->onProfileClick(bOn);
    }
    // Kept after the loop on purpose: by now the active window has its profile line, and
    // displayProfile can fill the window that has just been shown.
    if (pWindow && bOn) {
        pWindow->updateWindow();
        pWindow->showNormal();
        pWindow->move(0, 70);
        pActive->displayProfile();
    }
}

void CHXSApplication::onHistogramClick(bool bOn)
{
    CHXSChildWindow* pChild = getActiveChildWindow();
    if (!pChild)
        return;
    CHXSHistogramWindow* pWindow = getHistogramWnd();
    if (!pWindow)
        return;
    if (!bOn) {
        pWindow->hide();
        return;
    }
    // The window is prepared and shown first, then the data window fills it, and the ROI list is
    // updated last. A null histogram is passed here, where updateHistogram passes the one of its
    // caller.
    pWindow->updateWindow();
    pWindow->showNormal();
    pWindow->move(0, 70);
    pChild->displayHistogram(nullptr, true);
    pWindow->updateROIListCB();
}

void CHXSApplication::onValueChangeWidthSpinBox(int nNewValue)
{
    if (CHXSChildWindow* pWindow = getActiveChildWindow())
        pWindow->onValueChangeWidthSpinBox(nNewValue);
}

void CHXSApplication::setProfileOrientation(bool bHorz)
{
    if (CHXSChildWindow* pWindow = getActiveChildWindow())
        pWindow->setProfileOrientation(bHorz);
}

void CHXSApplication::setProfileOrientation(int nOrient)
{
    if (CHXSChildWindow* pWindow = getActiveChildWindow())
        pWindow->setProfileOrientation(nOrient);
}

void CHXSApplication::updateKineticPlot()
{
    // A hidden kinetic plot is skipped, since onKineticPlotClick updates the data anyway when it
    // shows the window again.
    if (getActiveChildWindow() && m_pKineticPlotWnd && m_pKineticPlotWnd->isVisible())
        m_pKineticPlotWnd->updateKineticData();
}

void CHXSApplication::update3DPlot(bool bReset)
{
    // Unlike the kinetic plot, the 3D plot gets the update even while it is hidden; it merely has
    // to exist.
    if (getActiveChildWindow() && m_p3DPlotWnd)
        m_p3DPlotWnd->update3DPlotControls(bReset);
}

bool CHXSApplication::initStatusProgressBar()
{
    // The bar is a child of the frame, which therefore deletes it. It has to be handed to
    // CHXProcess at the end, since the local pointer is the only one kept here.
    CHXSMainWindow* pFrame = getMacToolBarFrame();
    auto* pBar = new CHXSStatusProgressBar(pFrame, Qt::WindowFlags());
    pBar->setObjectName(QStringLiteral("Status Progress Bar"));
    pBar->adjustSize();
    // At the right end of the frame, in the tool-bar row below the menu bar; shown while a long
    // process runs.
    const int nTop = pFrame->menuWidget() ? pFrame->menuWidget()->height() : 0;
    // The width comes from adjustSize above, so that call has to come first. In a frame 1280 wide
    // with a menu 22 high, a bar 300 wide lands at x 980, y 22, with a fixed height of 30. The
    // place is computed once, from the width the frame has now.
    pBar->setGeometry(pFrame->width() - pBar->width(), nTop, pBar->width(), 30);
    pBar->hide();
    connect(pBar, SIGNAL(cancelClicked()), this, SLOT(onAbortProcess()));
    CHXProcess::setProgressBar(pBar);
    return true;
}

void CHXSApplication::onAbortProcess()
{
    // Runs when the user clicks cancel on the progress bar. It does not stop any work itself: it
    // clears the process ids, gives the user interaction back and sets the ending state to 1 in
    // CHXProcess.
    CHXProcess::setLongProcessIds(0);
    CHXProcess::setDisableUserInteraction(false);
    CHXProcess::setProcessEndingState(1);
}

// ---- Data-window wiring -------------------------------------------------------------------------------

void CHXSApplication::initChildWndSignals(CHXSChildWindow* pChildWnd)
{
    if (!pChildWnd)
        return;
    // The connections come from a table that names sender and receiver by role. This lambda turns
    // a role into an object: four roles are answered from this application, and every other number
    // goes to programObject. A new role for an object held by the application needs its own case
    // here.
    hxapp::makeConnections(hxapp::childWindowConnections(), [&](int nRole) -> QObject* {
        switch (nRole) {
        case hxapp::kRoleWindow:
            return pChildWnd;
        case hxapp::kRoleApplication:
            return this;
        case hxapp::kRoleWorkSpace:
            return m_pWorkSpace;
        case hxapp::kRoleMainMenu:
            return m_pMainMenu;
        default:
            return hxapp::programObject(nRole);
        }
    });
}

namespace {

// A holder is freed with its data window; the workspace's list then drops it, so that the list
// never keeps a freed widget.
void forgetHolderWhenFreed(QWidget* pHolder, CHXSWorkSpace* pWorkSpace, QList<QWidget*>* pList)
{
    // The workspace is the context object, so the connection ends with it and the lambda cannot
    // reach into a list whose workspace has gone. When destroyed is emitted the holder is already
    // being taken down, so its pointer is merely compared and not used.
    QObject::connect(pHolder, &QObject::destroyed, pWorkSpace, [pHolder, pList]() { pList->removeAll(pHolder); });
}

} // namespace

// The holders of a data window's tool palette and tool bars are never shown; the application keeps
// the newest pair and the workspace lists every holder.
void CHXSApplication::createTPDialog(CHXSChildWindow* pChildWnd)
{
    // The data window is the parent, so closing it frees this holder. m_pTPDialog is then
    // overwritten by the next data window's holder, while the list keeps the earlier ones until
    // they are freed.
    auto* pDialog = new CHXSTPDialog(pChildWnd, "ToolPalette Container Dialog", false,
                                     Qt::Tool | Qt::WindowSystemMenuHint);
    m_pTPDialog = pDialog;
    if (m_pWorkSpace) {
        m_pWorkSpace->getTPDlgList()->append(pDialog);
        forgetHolderWhenFreed(pDialog, m_pWorkSpace, m_pWorkSpace->getTPDlgList());
    }
    pDialog->setGeometry(getTPDialogRect());
    pDialog->setWindowTitle(QStringLiteral("Tool Palette"));
}

void CHXSApplication::createMainTBDialog(CHXSChildWindow* pChildWnd)
{
    auto* pDialog = new CHXSMainTBDlg(pChildWnd, Qt::Tool | Qt::FramelessWindowHint);
    m_pMainTBDialog = pDialog;
    // There may be no primary screen, in which case the top is 0. Otherwise the available area is
    // used, which leaves out space the system reserves, such as a menu bar at the top.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const int nTop = pScreen ? pScreen->availableGeometry().top() : 0;
    pDialog->setGeometry(0, nTop, CHXSWorkSpace::getWorkSpaceWidth(), 32);
    if (m_pWorkSpace) {
        m_pWorkSpace->getTBDlgList()->append(pDialog);
        forgetHolderWhenFreed(pDialog, m_pWorkSpace, m_pWorkSpace->getTBDlgList());
    }
}

void CHXSApplication::toolPalettemoveEvent(CHXSTPDialog* pTPDialog)
{
    if (!pTPDialog)
        return;
    // Only the top-left corner follows the holder; the right and bottom edges stay.
    QRect oRect = getTPDialogRect();
    // QRect::setLeft and setTop change the size and not just the position. A rectangle at x 1000
    // with width 310 has its right edge at 1309; moving the holder to x 900 gives a width of 410.
    oRect.setLeft(pTPDialog->x());
    oRect.setTop(pTPDialog->y());
    setTPDialogRect(oRect);
}

QRect CHXSApplication::getTPDialogRect()
{
    // Computed once, while the rectangle is still null, and afterwards it keeps what
    // toolPalettemoveEvent stored. With a workspace 1920 wide and a palette of 310 by 800, the
    // result starts at x 1610, y 80, so it touches the right edge.
    if (m_oTPDialogRect.isNull()) {
        const CHXSToolPalette* pPalette = getToolPalette();
        const QSize oSize = pPalette ? pPalette->size() : QSize(310, 800);
        m_oTPDialogRect = QRect(CHXSWorkSpace::getWorkSpaceWidth() - oSize.width(), 80, oSize.width(), oSize.height());
    }
    return m_oTPDialogRect;
}

void CHXSApplication::removeDialogs()
{
    if (!m_pWorkSpace)
        return;
    // The holders are taken off the workspace's lists but not deleted; they belong to their data
    // window.
    if (m_pTPDialog)
        m_pWorkSpace->getTPDlgList()->removeAll(m_pTPDialog.data());
    if (m_pMainTBDialog)
        m_pWorkSpace->getTBDlgList()->removeAll(m_pMainTBDialog.data());
    // The palette is moved and hidden just when it sits in the newest holder. Under any other
    // parent it is left where it is.
    if (m_pToolPalette && m_pTPDialog && m_pToolPalette->parentWidget() == m_pTPDialog.data()) {
        m_pToolPalette->move(0, 30);
        m_pToolPalette->hide();
    }
}

void CHXSApplication::onActiveWndChange(bool, bool)
{
    // The palettes follow the active window through its own signals; the two flags need nothing more here.
}

// ---- Measurements, ROI relays and global units ----------------------------------------------------------

void CHXSApplication::makeMeasurements(bool bAll, bool bDisplayMeasurementDlg)
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    // startMeasurement has to come before the loop, in which each dataset produces its records.
    if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
        pManager->startMeasurement();
    QList<CHXSDataset*> lstDatasets;
    CHXSDataset::getAllLoadedDatasets(lstDatasets);
    for (CHXSDataset* pDataset : lstDatasets) {
        // Datasets without ROI data are passed over, so they add no records.
        if (!pDataset || !pDataset->hasROIData())
            continue;
        pDataset->MeasureROIAndMakeMeasRecords(bAll);
        if (pDataset->IsKineticData())
            pDataset->onRefreshCurrentFrameMeasurements();
    }
    // The records have been made by this point, so a caller that passes false for the dialog still
    // gets its measurements.
    if (lstDatasets.isEmpty() || !bDisplayMeasurementDlg)
        return;
    // The units of the active data window, else of the first image window, else none.
    QString strUnits;
    if (pActive) {
        strUnits = pActive->getUnitsType();
    } else if (m_pWorkSpace) {
        const QList<CHXSImageWindow*> lstWindows = m_pWorkSpace->getImageWindowList();
        if (!lstWindows.isEmpty() && lstWindows.first())
            strUnits = lstWindows.first()->getUnitsType();
    }
    CHXSROIMeasurementsDlg* pWindow = getMeasurementsWnd();
    if (!pWindow)
        return;
    // Read before showNormal, which makes the window visible. The value picks between refreshing
    // an open table and setting up one that was hidden, and is needed again after the window has
    // been shown.
    const bool bWasVisible = pWindow->isVisible();
    if (bWasVisible)
        pWindow->updateMeasurementInfo();
    else
        pWindow->setMeasurementsDlg(strUnits);
    pWindow->showNormal();
    pWindow->move(0, 70);
    // A window opened now shows the unit the data window shows, not the one it showed last:
    // unit changes made while it was hidden never reached it.
    if (!bWasVisible && !strUnits.isEmpty())
        pWindow->setMeasurementWndUnit(strUnits);
}

void CHXSApplication::onDeleteROI(QStringList* pListOfAvailableRois, const QString* pstrClickNo)
{
    // The rows of the ROIs that are gone leave the records, the window and every export.
    if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
        pManager->updateMeasInfoOnRoiDelete(pListOfAvailableRois, pstrClickNo);
    // While ROI measurements are blocked the table is not redrawn, though the manager's records
    // above have already changed.
    if (!CHXUtilityFns::isROIMeasurementsBlocked() && m_pMeasurementsWnd)
        m_pMeasurementsWnd->updateMeasurementInfo();
    // Save stays enabled as long as one ROI is left; a null list counts as empty.
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        if (CHXSROIToolsMain* pRoiTools = pPalette->getROIToolPalette())
            pRoiTools->setEnableSave(pListOfAvailableRois && !pListOfAvailableRois->isEmpty());
    }
    signalROIChanged();
}

void CHXSApplication::onCloseDataset(CHXSDataset* pDataset)
{
    if (pDataset) {
        // The closed acquisition's records go, so that no row and no background answers from it.
        if (CRoiMeasurementManager* pManager = CRoiMeasurementManager::getRoiMeasurementManager())
            pManager->onDatasetClose(pDataset->getClickNumber());
        // A dataset of a sequence is not removed here, since the sequence overload below handles
        // the sequence as a whole. The click number has been read above, and pDataset is not used
        // after this step.
        if (!pDataset->isPartOfSequence())
            CHXSDataset::removeDataset(pDataset);
    }
    // The windows are refreshed after the records and the dataset have gone, so they rebuild
    // without them. This also runs for a null dataset, which makes such a call a plain refresh.
    if (m_pMeasurementsWnd)
        m_pMeasurementsWnd->updateMeasurementInfo();
    if (m_pRoiPropertiesWnd)
        m_pRoiPropertiesWnd->onAddDeleteDataset();
    if (m_pMeasurementsWnd)
        m_pMeasurementsWnd->hideIfNoDatasetLoaded();
}

void CHXSApplication::onCloseDataset(CHXSSequenceDataset* pSeqDataset)
{
    if (!pSeqDataset)
        return;
    // The closed sequence's 3D ROI records go, and the measurements window drops their rows.
    deleteAll3DROIMeasurements(pSeqDataset->getSequenceID());
    if (m_pMeasurementsWnd)
        m_pMeasurementsWnd->load3DROIMeasurements(false);
    // (The records of its acquisitions went when the window let them go.)
    CHXSSequenceDataset::removeDataset(pSeqDataset);
    // The sequence has been removed, so from here on pSeqDataset is not used; its ID was read at
    // the start for the same reason.
    if (m_pRoiPropertiesWnd)
        m_pRoiPropertiesWnd->onAddDeleteDataset();
    if (m_pMeasurementsWnd) {
        m_pMeasurementsWnd->updateMeasurementInfo();
        m_pMeasurementsWnd->refreshMeasROIMeasurements();
        m_pMeasurementsWnd->hideIfNoDatasetLoaded();
    }
}

void CHXSApplication::updateMeasurmentsCombobox(QString strUnit)
{
    if (m_pGlobalUnitsCombo) {
        // The match is exact, so "counts" does not find "Counts". A unit that is not in the list
        // gives -1, and the box keeps its current choice.
        const int nIndex = m_pGlobalUnitsCombo->findText(strUnit, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nIndex >= 0)
            m_pGlobalUnitsCombo->setCurrentIndex(nIndex);
    }
    CHXSChildWindow* pActive = m_pMainMenu ? m_pMainMenu->getActiveChildWindow() : nullptr;
    if (!pActive)
        return;
    // Results of image math keep their units, so both controls are disabled for them. A sequence
    // window is judged by its sequence and any other by its dataset; with neither, the controls
    // are enabled. Without an active window their state stays as it was.
    bool bImageMath = false;
    if (pActive->getIsSequenceWindow()) {
        if (CHXSSequenceDataset* pSequence = pActive->getSequenceDataset())
            bImageMath = pSequence->isImageMathResultSequence();
    } else if (CHXSDataset* pDataset = pActive->getDataset())
        bImageMath = pDataset->isImageMathResultDataset();
    if (m_pGlobalUnitsCombo)
        m_pGlobalUnitsCombo->setEnabled(!bImageMath);
    if (m_pApplyToAllCheck)
        m_pApplyToAllCheck->setEnabled(!bImageMath);
}

void CHXSApplication::onHideGlobalUnitsSettings()
{
    if (m_pUnitsToolBar)
        m_pUnitsToolBar->hide();
    // With no data window left to measure in, the measurements window goes too.
    const bool bDataWindowLeft = m_pWorkSpace
                                 && (m_pWorkSpace->getImageWindowCount(true) > 0
                                     || m_pWorkSpace->getSequenceWindowCount() > 0);
    // The window is hidden and not deleted, so it is there again for the next measurement.
    if (!bDataWindowLeft && m_pMeasurementsWnd)
        m_pMeasurementsWnd->hide();
}

void CHXSApplication::onSignalRoiMeasWndGlobalUnitsChanged(const QString& strCurntUnits, bool bApplyToAll)
{
    // The getter makes the window if needed, so a change of units reaches it even before it was
    // first shown.
    if (CHXSROIMeasurementsDlg* pWindow = getMeasurementsWnd())
        pWindow->onGlobalUnitsChanged(strCurntUnits, bApplyToAll);
}

void CHXSApplication::changeSeqWindowUnit(const QString& strSeqId, EDISPLAYUNIT eUnit)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSeqId);
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
        pWindow->changeSeqWindowUnit(eUnit);
}

void CHXSApplication::switchToBackgroundAcquisition()
{
    // A background acquisition runs under a user: without one the user "BKG" takes over and the
    // switch is tried again once its settings are in.
    CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
    if (!CHXPreference::getActiveUser() && pUsers) {
        const QString strUser = QStringLiteral("BKG");
        pUsers->addUser(strUser, QString());
        const int nIndex = pUsers->getUserIndex(strUser);
        // A negative index means that the user could not be found, and nothing is activated then.
        // The name comparison ignores case and avoids activating a user who is already active.
        if (nIndex >= 0 && CHXPreference::getActiveUserName().compare(strUser, Qt::CaseInsensitive) != 0)
            pUsers->setActiveUser(static_cast<unsigned int>(nIndex));
        // The method calls itself again after 10000 ms, which is 10 seconds. If a user is active
        // by then, the test above is passed and the acquisition starts; if not, the same steps run
        // once more.
        QTimer::singleShot(10000, this, &CHXSApplication::switchToBackgroundAcquisition);
        return;
    }
    CHXSImageInfoDialog* pDialog = m_pMainMenu ? m_pMainMenu->getImageInfoDlg() : nullptr;
    // An open image info dialog is ended with result 0, which is QDialog's Rejected, before the
    // acquisition is announced.
    if (pDialog && pDialog->isVisible())
        pDialog->done(0);
    emit signalStartBackgroundAcquisition(false);
}

void CHXSApplication::refreshROIMeasurementTable()
{
    if (CHXSROIMeasurementsDlg* pWindow = getMeasurementsWnd())
        pWindow->onRefreshButtonClicked();
}

// ---- Requests of palettes and plug-ins ----------------------------------------------------------------------

void CHXSApplication::onSignalUpdateValidity(QWidget* pWidget, bool bValid)
{
    CHXSToolPalette* pPalette = getToolPalette();
    // A missing palette gives a null stack as well, so the single test below also covers the use
    // of pPalette in the last line.
    CHXSScrollView* pStack = pPalette ? pPalette->getScrollView() : nullptr;
    if (!pStack || !pWidget)
        return;
    if (bValid)
        pStack->showPalette(pWidget);
    else
        pStack->hidePalette(pWidget);
    // The palette's size follows its contents, so it is adjusted after the widget has been shown
    // or hidden.
    pPalette->adjustToolPaletteSize();
}

void CHXSApplication::onSignalMouseClickedOn(QString strViewDescriptor)
{
    const QString strLower = strViewDescriptor.toLower();
    // The position in this array becomes the enumeration value, so the order is fixed. "3DSlice_Y"
    // is turned into lower case, matches index 2 and sends the value 2. A descriptor that is not
    // listed sends nothing.
    const char* const kViews[] = {"3dview", "3dslice_x", "3dslice_y", "3dslice_z"};
    for (int i = 0; i < 4; ++i) {
        if (strLower == QLatin1String(kViews[i])) {
            signalToolPalettePluginStatusModified(static_cast<ETOOLPALETTE_PLUGIN_STATUS_MODIFIER>(i));
            return;
        }
    }
}

namespace {

// The sequence shown by the active data window when it is a CT sequence, else null.
CHXSSequenceDataset* activeCTSequence(bool bSequenceWindowOnly)
{
    // With bSequenceWindowOnly set, the active window itself has to be a sequence window. Without
    // it, any data window that can name a CT sequence will do.
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow || (bSequenceWindowOnly && !pWindow->getIsSequenceWindow()))
        return nullptr;
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    return pSequence && pSequence->isCTSequence(false) ? pSequence : nullptr;
}

} // namespace

void CHXSApplication::setSubjectSurfaceShown(bool bShown)
{
    // Uses the member and not the getter, so a request to show or hide the surface does not make
    // the tool palette.
    CHXSToolPalette* pPalette = m_pToolPalette.data();
    CHXS3DCtrlsPalette* p3DControls = pPalette ? pPalette->get3DControlsPalette() : nullptr;
    if (!p3DControls)
        return;
    // The check box is found by its title, so changing that text in the palette would break this
    // link without an error. setChecked emits toggled when the state changes, which is how the
    // palette's own handlers take part.
    for (QGroupBox* pBox : p3DControls->findChildren<QGroupBox*>())
        if (pBox->isCheckable() && pBox->title() == QLatin1String("Display Subject Surface"))
            pBox->setChecked(bShown);
}

void CHXSApplication::onToolPalettePluginStatusModified(ETOOLPALETTE_PLUGIN_STATUS_MODIFIER eStatusModifier)
{
    const int nValue = static_cast<int>(eStatusModifier);
    if (nValue == 6) {
        setSubjectSurfaceShown(true);
        return;
    }
    // Statuses other than 5 and 6 end here. For 5 the test also proves that there is an active
    // data window, and the lines below rely on that when they use it without a further check.
    if (nValue != 5 || !activeCTSequence(true))
        return;
    // A CT sequence whose scene holds reconstructed sources hides its subject surface.
    C3DSGManager* pManager = CHXSChildWindow::getActiveChildWnd()->get3DSGManager();
    if (!pManager)
        return;
    for (C3DObject* pObject : pManager->getAll3DObjects()) {
        // The group node "3DSource" of every scene is not a source itself.
        if (pObject && pObject->getName() != QLatin1String("3DSource") &&
            pObject->getName().contains(QLatin1String("3DSource"))) {
            // One source is enough: an object named "3DSource_1" hides the surface, while the
            // plain "3DSource" node does not. The return after the first hit keeps further sources
            // from sending the status again.
            setSubjectSurfaceShown(false);
            signalToolPalettePluginStatusModified(eStatusModifier);
            return;
        }
    }
}

void CHXSApplication::select3DOrganDatabase(QString& strOrgan, QMutex& oMutex)
{
    CHXSToolPalette* pPalette = getToolPalette();
    if (CHXS3DCtrlsPalette* p3DControls = pPalette ? pPalette->get3DControlsPalette() : nullptr)
        p3DControls->onSelectOrganDatabase(strOrgan, oMutex);
}

void CHXSApplication::onSignalMouseDblClickedOn()
{
    // Passing false means that the active window need not be a sequence window as long as it
    // belongs to a CT sequence.
    if (activeCTSequence(false))
        signalToolPalettePluginStatusModified(HXS_TPSTATUS_CT_DOUBLE_CLICKED);
}

void CHXSApplication::onSignalLoadFile(QString strFilePath, bool bShow, ESTATUS* pStatus,
                                       downloaded_save_data* psTessalyDownloadInfo)
{
    if (!m_pMainMenu)
        return;
    // The status is returned through a pointer because signals have no return value here; a caller
    // that does not need it may pass null. Without a main menu the method has already returned and
    // *pStatus keeps its old value.
    const ESTATUS eStatus = m_pMainMenu->loadFile(strFilePath, bShow, psTessalyDownloadInfo);
    if (pStatus)
        *pStatus = eStatus;
}

void CHXSApplication::onSignalDoSequenceLoading(int nStep, QString strFilePath, CHXSSequenceDataset* pSeqDataset,
                                                downloaded_save_data* psTessalyDownloadInfo)
{
    if (!m_pMainMenu)
        return;
    // Relays a loading phase for callers outside the program. Until its window exists the sequence
    // belongs to the caller of the dataset phase, which is this relay, and its callers never learn
    // a phase's status: they go on with their phases as they planned them. So the relay keeps the
    // sequence alive through them and, at the end phase, discards a sequence that still has no
    // window with its placeholder dataset instead of ending it, as the main menu's own load does:
    // it asks for none of its results and leaves its folder as it is. After the end phase the
    // caller does not touch the sequence again.
    if (nStep == 2 && pSeqDataset && !CHXSSequenceWindow::getSequenceWindow(pSeqDataset)) {
        // The end phase does not reach doSequenceLoading in this branch, so the loading state is
        // cleared here. That happens before the sequence is discarded, and the return keeps the
        // freed sequence from being passed on.
        CHXPreference::setIsSequenceLoading(false, nullptr);
        CHXSMainMenu::discardWindowlessSequence(pSeqDataset);
        return;
    }
    m_pMainMenu->doSequenceLoading(nStep, strFilePath, pSeqDataset, psTessalyDownloadInfo);
}

void CHXSApplication::onSignalImageInfo(bool bImageInfo, bool bAcqComplete, QString strClickNumber, int nDelay)
{
    if (m_pMainMenu)
        m_pMainMenu->imageInfo(bImageInfo, bAcqComplete, strClickNumber, nDelay);
}

void CHXSApplication::onSignalAddWidgetToWorkspace(QWidget* pWidget)
{
    if (m_pWorkSpace)
        addWidgetToWorkSpace(pWidget);
}

void CHXSApplication::onSignalTestWidgetVisible(bool bVisible)
{
    CHXUtilityFns::setTestWidgetVisible(bVisible);
}

void CHXSApplication::expand3DControlsPalette()
{
    CHXSToolPalette* pPalette = getToolPalette();
    if (pPalette && pPalette->get3DControlsPalette())
        pPalette->expandPalette(pPalette->get3DControlsPalette());
}

// ---- Late slots -------------------------------------------------------------------------------------------

void CHXSApplication::onSignalAcquisitionStarted()
{
    if (QAction* pLabels = CHXUtilityFns::getAction(QStringLiteral("Image Labels")))
        pLabels->setEnabled(false);
}

void CHXSApplication::onSignalAcquisitionStopped()
{
    // Labels come back just when the workspace still counts a window; without a workspace or with
    // a count of 0 the action stays disabled.
    if (QAction* pLabels = CHXUtilityFns::getAction(QStringLiteral("Image Labels")))
        pLabels->setEnabled(m_pWorkSpace && m_pWorkSpace->count(false) != 0);
}

void CHXSApplication::onSignalloadingFailed()
{
    // A palette plug-in could not load its data: the two tomography reconstruction palettes go.
    CHXSToolPalette* pPalette = getToolPalette();
    CHXSScrollView* pStack = pPalette ? pPalette->getScrollView() : nullptr;
    if (!pStack)
        return;
    const QString strQuantitative = QStringLiteral("QTOM 3D Reconstruction").toLower();
    const QString strBioluminescent = QStringLiteral("BTOM 3D Reconstruction").toLower();
    // Captions are compared in lower case on both sides, so a difference in capitals does not
    // matter. The palettes are hidden and stay in the stack.
    for (CHXSPalette* pChild : pStack->getChildList()) {
        if (!pChild)
            continue;
        const QString strCaption = pChild->getCaptionText().toLower();
        if (strCaption == strQuantitative || strCaption == strBioluminescent)
            pChild->hide();
    }
}

void CHXSApplication::onSignal3DViewShown()
{
    emit toolPaletteROITools3DSyncROIStatusChanged();
}

void CHXSApplication::updateToolPalette()
{
    if (CHXSToolPalette* pPalette = getToolPalette()) {
        // Hiding and showing again makes Qt send the palette new hide and show events. A palette
        // that was hidden before is visible afterwards.
        pPalette->hide();
        pPalette->show();
    }
}

void CHXSApplication::setUseDualMonitors(bool)
{
    // Windows stay on the main display, so the hidden multiple-display item changes nothing.
}

void CHXSApplication::onDisplayMenuItemSelected(QAction*)
{
    // No display menu is built, so no item ever reaches this slot.
}

// ---- Plug-in palettes -------------------------------------------------------------------------------------

void CHXSApplication::insertPluginPalette(QWidget* pPalette, const QString& strName, int nLocation)
{
    if (!pPalette)
        return;
    // A name that the plug-in gave its widget wins; strName fills in for an empty one.
    pPalette->setObjectName(pPalette->objectName().isEmpty() ? strName : pPalette->objectName());
    // The list holds guarded pointers, so a palette that is deleted elsewhere turns into null
    // there, and releasePluginWidgets skips it.
    m_lstPluginPalettes.append(pPalette);
    if (CHXSToolPalette* pToolPalette = getToolPalette())
        pToolPalette->insertPalette(pPalette, strName, nLocation);
}

void CHXSApplication::releasePluginWidgets()
{
    // A plug-in palette leaves the tool palette's stack with its frame before its code goes.
    CHXSScrollView* pStack = m_pToolPalette ? m_pToolPalette->getScrollView() : nullptr;
    for (const QPointer<QWidget>& pPalette : qAsConst(m_lstPluginPalettes)) {
        if (!pPalette)
            continue;
        // The frame that wraps it, whether placed or still waiting for its position.
        QPointer<CHXSPalette> pFrame;
        // Climbs from the palette to the nearest CHXSPalette above it. This has to happen before
        // removePalette, which may change the parents, and before the palette is deleted.
        for (QWidget* pParent = pPalette->parentWidget(); pParent && !pFrame; pParent = pParent->parentWidget())
            pFrame = qobject_cast<CHXSPalette*>(pParent);
        if (pStack)
            pStack->removePalette(pPalette.data());
        // The palette goes before its frame. Both pointers are guarded, so if an earlier step has
        // already freed one of the two, its delete acts on null and does nothing.
        delete pPalette.data();
        delete pFrame.data();
    }
    m_lstPluginPalettes.clear();
    // The widgets registered with the workspace are closed and not deleted. Entries whose widget
    // has already gone read as null and are skipped.
    if (m_pWorkSpace) {
        for (const QPointer<QWidget>& pWidget : m_pWorkSpace->getWidgetList()) {
            if (pWidget)
                pWidget->close();
        }
    }
}
