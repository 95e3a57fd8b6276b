// The workspace: creating and wiring data windows, the window registry, showing, activation and
// closing.

#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSMainWindow.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWindowConnections.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include "graphs/HXS3DPlotWindow.h"
#include "graphs/HXSHistogramWindow.h"
#include "graphs/HXSKineticPlotWindow.h"
#include "graphs/HXSProfileWindow.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "clickinfo/HXSClickPalette.h"
#include "palettes/HXSAdjustPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "toolpalette/HXSToolPalette.h"
#include "hxcore/widgets/HXSScrollView.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

// Looks the object up afresh on each call and stores no pointer. Without an application only the
// preference signal handler can be resolved, since it does not depend on the application object.
QObject* hxapp::programObject(int nRole)
{
    CHXSApplication* pApp = getApp();
    if (!pApp)
        return nRole == kRolePreferenceSignal ? CHXPreference::getSignalHandler() : nullptr;
    switch (nRole) {
    case kRoleApplication:
        return pApp;
    case kRoleWorkSpace:
        return pApp->getWorkSpace();
    case kRoleMainMenu:
        return pApp->getMainMenu();
    case kRolePreferenceSignal:
        return CHXPreference::getSignalHandler();
    case kRoleProfileWindow:
        return pApp->getProfileWnd();
    case kRoleHistogramWindow:
        return pApp->getHistogramWnd();
    case kRoleToolPalette:
        return pApp->getToolPalette();
    case kRoleRoiToolsPalette:
        return pApp->getToolPalette() ? pApp->getToolPalette()->getROIToolPalette() : nullptr;
    case kRoleImageAdjustPalette:
        return pApp->getToolPalette() ? pApp->getToolPalette()->getImageAdjustPalette() : nullptr;
    case kRole3DControlsPalette:
        return pApp->getToolPalette() ? pApp->getToolPalette()->get3DControlsPalette() : nullptr;
    // This role leads to the click information browser, not to the dock's getImageInfoPalette().
    case kRoleImageInfoPalette:
        return pApp->getClickInfoBrowser();
    case kRoleKineticPlotWindow:
        return pApp->getKineticPlotWnd();
    case kRole3DPlotWindow:
        return pApp->get3DPlotWnd();
    case kRoleMeasurementsWindow:
        return pApp->getMeasurementsWnd();
    case kRoleRoiPropertiesWindow:
        return pApp->getRoiPropertiesWnd();
    case kRole3DRoiPropertiesDialog:
        return pApp->get3DROIPropertiesDlg();
    default:
        // The data window's own parts are resolved by the caller.
        return nullptr;
    }
}

namespace {

// Answers the workspace role with the instance that is doing the wiring, so those rows work even
// when getApp() is null; the other shared roles go to programObject.
QObject* commonRole(int nRole, CHXSWorkSpace* pWorkSpace)
{
    return nRole == hxapp::kRoleWorkSpace ? pWorkSpace : hxapp::programObject(nRole);
}

} // namespace

CHXSWorkSpace::CHXSWorkSpace(QWidget* pParent)
    : QMdiArea(pParent)
{
    // The slots that take a sequence window can also be reached through queued invocation.
    qRegisterMetaType<CHXSSequenceWindow*>("CHXSSequenceWindow*");
    CHXSChildWindow::setActiveChildWnd(nullptr);
    connect(CHXPreference::getSignalHandler(), SIGNAL(signal3DSceneUpdate()), this, SLOT(onVisible3DScenesUpdate()));
    connect(CHXPreference::getSignalHandler(), SIGNAL(signalGLViewUpdate()), this, SLOT(onVisibleGLViewUpdate()));
}

CHXSWorkSpace::~CHXSWorkSpace() = default;

// ---- Creation -----------------------------------------------------------------------------------------

ESTATUS CHXSWorkSpace::createChildWindow(CHXSDataset* pDataset)
{
    // One window per dataset: a second window would free the dataset that the first one shows.
    if (!pDataset || CHXSImageWindow::getImageWindow(pDataset)) {
        postLogEntry(tr("Loading Child Window failed ..!"), 1);
        return HXS_OUT_OF_MEMORY;
    }
    auto* pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
    // From here on the window deletes itself when closed. Other code may delete it only after
    // switching this attribute off, as closeChildWindows does.
    pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    pWindow->initInstance();
    pWindow->setWindowTitle(pDataset->getClickNumber());
    // Wiring follows initInstance because each role is resolved at this moment only: a view that
    // is still null here loses its rows. The result is dropped, so absent rows go unnoticed, while
    // refused ones are logged.
    hxapp::makeConnections(hxapp::imageWindowConnections(), [&](int nRole) -> QObject* {
        switch (nRole) {
        case hxapp::kRoleWindow:
            return pWindow;
        case hxapp::kRoleImageView:
            return pWindow->getImageView();
        case hxapp::kRoleDataset:
            return pDataset;
        default:
            return commonRole(nRole, this);
        }
    });
    if (!pDataset->isPartOfSequence())
        initRoiManagerSignals(pDataset);
    add(pWindow);
    // The window announces itself so that the application completes its wiring.
    if (CHXSApplication* pApp = getApp())
        pApp->initChildWndSignals(pWindow);
    return HXS_NO_PROBLEM;
}

// Unlike the image variant, this does not look for an existing window of the sequence, so callers
// check first, as showWindow does.
ESTATUS CHXSWorkSpace::createChildWindow(CHXSSequenceDataset* pSequence)
{
    if (!pSequence) {
        postLogEntry(tr("Loading Sequence Window failed ..!"), 1);
        return HXS_OUT_OF_MEMORY;
    }
    auto* pWindow = new CHXSSequenceWindow(pSequence, this, "SequenceWindow", Qt::Window);
    pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
    hxapp::makeConnections(hxapp::sequenceWindowConnections(), [&](int nRole) -> QObject* {
        switch (nRole) {
        case hxapp::kRoleWindow:
            return pWindow;
        case hxapp::kRoleSequence:
            return pSequence;
        case hxapp::kRoleSceneManager:
            // The sequence's scene graph carries the organ colours and the 3D ROI dialog requests.
            return pSequence->get3DSGManager();
        default:
            return commonRole(nRole, this);
        }
    });
    add(pWindow);
    if (CHXSApplication* pApp = getApp())
        pApp->initChildWndSignals(pWindow);
    return HXS_NO_PROBLEM;
}

// Default Qt connections are not unique: a second call for the same dataset would deliver each
// connected signal twice, so this belongs to the one-time creation of a window.
void CHXSWorkSpace::initRoiManagerSignals(CHXSDataset* pDataset)
{
    if (!pDataset)
        return;
    hxapp::makeConnections(hxapp::roiManagerConnections(), [&](int nRole) -> QObject* {
        switch (nRole) {
        case hxapp::kRoleRoiManager:
            return pDataset->roiManager();
        case hxapp::kRoleDataset:
            return pDataset;
        default:
            return commonRole(nRole, this);
        }
    });
}

void CHXSWorkSpace::onSignalCreateChildWindow(CHXSDataset* pDataset)
{
    getImageWindow(pDataset, true);
}

// ---- Registry -------------------------------------------------------------------------------------------

ESTATUS CHXSWorkSpace::add(CHXSImageWindow* pWindow)
{
    if (!pWindow)
        return HXS_INVALID_POINTER;
    // Tested before the insert, so it holds just for the first window of an empty workspace, whose
    // arrival restarts the cascade used by showWindow.
    if (count(false) == 0) {
        m_iNextWndX = 0;
        m_iNextWndY = 0;
    }
    CHXSDataset* pDataset = pWindow->getDataset();
    // The dataset is the key: if it is already mapped, the earlier window keeps its entry, the new
    // one does not join the activation list, and the status is still HXS_NO_PROBLEM.
    if (!CHXSImageWindow::m_oDatasetWindowMap.contains(pDataset)) {
        CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pWindow);
        m_lstActivation.append(pWindow);
    }
    return HXS_NO_PROBLEM;
}

// Sequence windows have their own map but share the activation list and the cascade position with
// image windows, which is why the emptiness test counts both kinds.
ESTATUS CHXSWorkSpace::add(CHXSSequenceWindow* pWindow)
{
    if (!pWindow)
        return HXS_INVALID_POINTER;
    if (count(false) == 0) {
        m_iNextWndX = 0;
        m_iNextWndY = 0;
    }
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    if (!CHXSSequenceWindow::m_oSeqDatasetWindowMap.contains(pSequence)) {
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(pSequence, pWindow);
        m_lstActivation.append(pWindow);
    }
    return HXS_NO_PROBLEM;
}

int CHXSWorkSpace::getImageWindowCount(bool bVisibleOnly) const
{
    int nCount = 0;
    for (CHXSImageWindow* pWindow : CHXSImageWindow::m_oDatasetWindowMap) {
        if (!bVisibleOnly || (pWindow && !pWindow->isHidden()))
            ++nCount;
    }
    return nCount;
}

int CHXSWorkSpace::getSequenceWindowCount() const
{
    return CHXSSequenceWindow::m_oSeqDatasetWindowMap.count();
}

// bVisibleOnly filters image windows only. With two image windows, one of them hidden, and one
// hidden sequence window, count(true) gives 1 + 1 = 2 and count(false) gives 2 + 1 = 3.
int CHXSWorkSpace::count(bool bVisibleOnly) const
{
    return getImageWindowCount(bVisibleOnly) + getSequenceWindowCount();
}

CHXSImageWindow* CHXSWorkSpace::getImageWindow(int nIndex) const
{
    const QList<CHXSImageWindow*> lstWindows = getImageWindowList();
    return nIndex >= 0 && nIndex < lstWindows.size() ? lstWindows.at(nIndex) : nullptr;
}

CHXSSequenceWindow* CHXSWorkSpace::getSequenceWindow(int nIndex) const
{
    const QList<CHXSSequenceWindow*> lstWindows = getSequenceWindowList();
    return nIndex >= 0 && nIndex < lstWindows.size() ? lstWindows.at(nIndex) : nullptr;
}

CHXSImageWindow* CHXSWorkSpace::getImageWindow(CHXSDataset* pDataset, bool bCreate)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    // createChildWindow returns only a status, so the new window is fetched from the registry in a
    // second lookup. A null dataset does not reach creation.
    if (!pWindow && pDataset && bCreate && createChildWindow(pDataset) == HXS_NO_PROBLEM)
        pWindow = CHXSImageWindow::getImageWindow(pDataset);
    return pWindow;
}

CHXSSequenceWindow* CHXSWorkSpace::getSequenceWindow(CHXSSequenceDataset* pSequence) const
{
    return CHXSSequenceWindow::getSequenceWindow(pSequence);
}

QList<CHXSImageWindow*> CHXSWorkSpace::getImageWindowList() const
{
    return CHXSImageWindow::m_oDatasetWindowMap.values();
}

QList<CHXSSequenceWindow*> CHXSWorkSpace::getSequenceWindowList() const
{
    return CHXSSequenceWindow::m_oSeqDatasetWindowMap.values();
}

CHXSChildWindow* CHXSWorkSpace::getActiveChildWindow() const
{
    return CHXSChildWindow::getActiveChildWnd();
}

// Oldest activation first, last activated window at the end. Entries whose window was destroyed
// have turned null by themselves and are left out, so the result can be shorter than
// m_lstActivation.
QList<CHXSChildWindow*> CHXSWorkSpace::activationOrder() const
{
    QList<CHXSChildWindow*> lstWindows;
    for (const QPointer<CHXSChildWindow>& pWindow : m_lstActivation) {
        if (pWindow)
            lstWindows.append(pWindow.data());
    }
    return lstWindows;
}

void CHXSWorkSpace::dropFromActivation(CHXSChildWindow* pWindow)
{
    // Walking backwards keeps the indexes still to be visited valid after removeAt. Entries of
    // destroyed windows are swept out in the same pass.
    for (int i = m_lstActivation.size() - 1; i >= 0; --i) {
        if (m_lstActivation.at(i).isNull() || m_lstActivation.at(i).data() == pWindow)
            m_lstActivation.removeAt(i);
    }
}

// ---- Showing and activation ------------------------------------------------------------------------------

void CHXSWorkSpace::showWindow(CHXSChildWindow* pWindow, bool bPlace)
{
    if (!pWindow)
        return;
    onActivate(pWindow);
    const int nHeight = getWorkSpaceHeight();
    const int nWidth = getWorkSpaceWidth();
    int nPreferredWidth = 0;
    int nPreferredHeight = 0;
    CHXPreference::getWindowsPreferredSize(nPreferredWidth, nPreferredHeight, pWindow->getIsSequenceWindow());
    const int nBar = getToolBarBand(0);
    // A lone window starts at the top left of the work area, below nBar. Hidden windows count too,
    // so a second, hidden window is enough to carry on the cascade.
    if (count(false) <= 1) {
        const QRect oArea = getWorkSpaceRect();
        m_iNextWndX = oArea.left();
        m_iNextWndY = oArea.top() + nBar;
    }
    // Each axis wraps on its own. With an area at 0,0, nBar 40, nHeight 1000 and a preferred
    // height of 900, windows are placed at y 40, 60, 80 and 100; the fifth would need 120 + 900 =
    // 1020, so y returns to 40 while x, given enough width, goes on to 52.
    if (m_iNextWndY + nPreferredHeight > nHeight)
        m_iNextWndY = getWorkSpaceRect().top() + nBar;
    if (m_iNextWndX + nPreferredWidth > nWidth)
        m_iNextWndX = getWorkSpaceRect().left();
    if (bPlace)
        pWindow->move(m_iNextWndX, m_iNextWndY);
    if (pWindow->isMinimized())
        pWindow->showNormal();
    else
        pWindow->show();
    pWindow->activateWindow();
    // The next position advances only for placed windows; showing one again without bPlace does
    // not use up a step.
    if (bPlace) {
        m_iNextWndX += 13;
        m_iNextWndY += 20;
    }
}

void CHXSWorkSpace::showWindow(CHXSSequenceDataset* pSequence, bool bPlace)
{
    CHXSSequenceWindow* pWindow = getSequenceWindow(pSequence);
    if (!pWindow) {
        createChildWindow(pSequence);
        pWindow = getSequenceWindow(pSequence);
    }
    if (pWindow)
        showWindow(pWindow, bPlace);
}

void CHXSWorkSpace::hideWindow(CHXSDataset* pDataset)
{
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->hide();
}

void CHXSWorkSpace::setActive(CHXSChildWindow* pWindow)
{
    if (pWindow)
        pWindow->activateWindow();
}

// Accepts only windows whose dataset or sequence is still registered, so one that remove() has
// already taken out does not become active again.
void CHXSWorkSpace::setActiveChildWindow(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return;
    const bool bRegistered = pWindow->getIsSequenceWindow()
                                 ? CHXSSequenceWindow::m_oSeqDatasetWindowMap.contains(pWindow->getSequenceDataset())
                                 : CHXSImageWindow::m_oDatasetWindowMap.contains(pWindow->getDataset());
    if (bRegistered)
        onActivate(pWindow);
}

// Sorts the widget by object name, so renaming a window cuts it off from its branch here. The two
// data-window names can switch the active window, dataset and sequence; other names do not set
// them here.
void CHXSWorkSpace::onActivate(QWidget* pWidget)
{
    if (!pWidget)
        return;
    const QString strName = pWidget->objectName();
    // Read before setActiveChildWnd overwrites it: the old window is notified first and later
    // compared with the new one.
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    if (pActive)
        pActive->onDeactivate();
    if (strName == QLatin1String("Spectral Unmix Results")) {
        CHXSApplication* pApp = getApp();
        if (CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr)
            pPalette->adjustToolPaletteSize();
    }
    if (strName == QLatin1String("ImageWindow") || strName == QLatin1String("SequenceWindow")) {
        auto* pWindow = qobject_cast<CHXSChildWindow*>(pWidget);
        // A window that is closing must not become active again: events served during its close
        // can still bring it here.
        if (!pWindow || pWindow->isClosing())
            return;
        showToolPalette();
        m_bToolPaletteShown = true;
        // The window that becomes the active data window sets the palettes, tools and units to
        // its own state (an image window after a sequence window, and the other way round).
        if (pWindow != pActive) {
            // The pointer is switched first, so getActiveChildWnd() already returns the new window
            // when its onActivate starts.
            CHXSChildWindow::setActiveChildWnd(pWindow);
            pWindow->onActivate();
        }
        pWindow->setActivated();
        // The activation list keeps the last activated window at its end.
        dropFromActivation(pWindow);
        m_lstActivation.append(pWindow);
        // Set on repeated activation as well, because getNextPossibleChildWindow can have moved
        // both to another window's data in between.
        CHXSDataset::setActiveDataset(pWindow->getDataset());
        CHXSSequenceDataset::setActiveSequence(pWindow->getSequenceDataset());
        return;
    }
    // These two windows bring the tool palette back up only if a data window was active when they
    // arrived and the branch above has shown the palette before.
    if ((strName == QLatin1String("Image Information") || strName == QLatin1String("Image Overlay Window")) && pActive) {
        if (m_bToolPaletteShown)
            showToolPalette();
    }
}

void CHXSWorkSpace::onSignalActivateChildWnd(CHXSChildWindow* pWindow)
{
    onActivate(pWindow);
    if (pWindow)
        pWindow->raise();
    showToolPalette();
}

// Picks a successor from the activation list, starting at its end, and as a side effect makes its
// data the active dataset and sequence; the active window itself is not changed. For visible image
// windows A, B, C in order of activation, reference C gives B. Reference A has nothing after it in
// the walk, so the second pass starts again at the end and gives C. A reference that is the sole
// visible window gives null.
CHXSChildWindow* CHXSWorkSpace::getNextPossibleChildWindow(const CHXSChildWindow* pReference)
{
    const QList<CHXSChildWindow*> lstWindows = activationOrder();
    CHXSChildWindow* pImage = nullptr;
    CHXSChildWindow* pSequence = nullptr;
    const auto collect = [&](CHXSChildWindow* pWindow) {
        if (pWindow->getIsSequenceWindow()) {
            if (!pSequence)
                pSequence = pWindow;
        } else if (!pImage) {
            pImage = pWindow;
        }
    };
    // First pass: the windows after the reference, walking from the end of the list.
    bool bMet = false;
    for (int i = lstWindows.size() - 1; i >= 0; --i) {
        CHXSChildWindow* pWindow = lstWindows.at(i);
        if (pWindow->isHidden())
            continue;
        // Hidden windows are skipped before this test, so a hidden or null reference is not met;
        // the second pass then covers the whole list, beginning with the latest window.
        if (pWindow == pReference) {
            bMet = true;
            continue;
        }
        if (bMet)
            collect(pWindow);
    }
    // Second pass, only when nothing followed: from the end again, up to the reference.
    if (!pImage && !pSequence) {
        for (int i = lstWindows.size() - 1; i >= 0; --i) {
            CHXSChildWindow* pWindow = lstWindows.at(i);
            if (pWindow->isHidden())
                continue;
            if (pWindow == pReference)
                break;
            collect(pWindow);
        }
    }
    if (pImage) {
        qDebug("Next image window:%s", qPrintable(pImage->windowTitle()));
        qDebug("next window visible: %d", int(pImage->isVisible()));
    }
    if (pSequence) {
        qDebug("Next seq window:%s", qPrintable(pSequence->windowTitle()));
        qDebug("next window visible: %d", int(pSequence->isVisible()));
    }
    // An image window wins even if a sequence window was activated later: for the order image,
    // sequence, reference, the walk meets the sequence first, yet the image is returned.
    CHXSChildWindow* pNext = pImage ? pImage : pSequence;
    if (pNext) {
        CHXSDataset::setActiveDataset(pNext->getDataset());
        CHXSSequenceDataset::setActiveSequence(pNext->getSequenceDataset());
    }
    return pNext;
}

void CHXSWorkSpace::onUpdateActivateChildWnd()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    if (!pWindow) {
        pWindow = getNextPossibleChildWindow(nullptr);
        while (pWindow && pWindow->isClosing())
            pWindow = getNextPossibleChildWindow(pWindow);
        if (pWindow && !pWindow->isClosing()) {
            // The application is told of the new data only when a successor had to be chosen; an
            // active window that already exists skips this.
            if (CHXSApplication* pApp = getApp()) {
                if (pWindow->getIsSequenceWindow())
                    pApp->signalSequenceChanged(pWindow->getSequenceDataset());
                else
                    pApp->signalDatasetChanged(pWindow->getDataset());
            }
        }
    }
    // An active window caught in its own close lands here too: the pointer is cleared instead of
    // being kept on a window about to go.
    if (!pWindow || pWindow->isClosing())
        CHXSChildWindow::setActiveChildWnd(nullptr);
    else
        onSignalActivateChildWnd(pWindow);
}

// Acts only while the focus is in another visible window of this program, such as a palette. If a
// data window has it, or no window of the program does (activeWindow() is null), nothing happens.
void CHXSWorkSpace::updateToolPaletteOnHide(CHXSChildWindow* pWindow)
{
    QWidget* pActive = QApplication::activeWindow();
    const QString strName = pActive ? pActive->objectName() : QString();
    if (pActive && strName != QLatin1String("ImageWindow") && strName != QLatin1String("SequenceWindow")
        && !pActive->isHidden() && pWindow)
        onSignalActivateChildWnd(pWindow);
}

// ---- Removal and closing ----------------------------------------------------------------------------------

ESTATUS CHXSWorkSpace::remove(CHXSChildWindow* pWindow)
{
    // Unregisters only: the window is neither closed nor deleted here, and its dataset is not
    // freed.
    if (!pWindow)
        return HXS_INVALID_POINTER;
    CHXSApplication* pApp = getApp();
    if (pWindow->isActiveWindow()) {
        hxtoolkit::processEvents();
        if (CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr)
            pPalette->hide();
    }
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (pWindow->getIsSequenceWindow()) {
        // The map's remove() returns the number of entries taken out, so 0 means the window's data
        // was not registered. The cleanup below still runs, and the status is reported at the end.
        if (!CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(pWindow->getSequenceDataset()))
            eStatus = HXS_MATCH_NOT_FOUND;
    } else if (!CHXSImageWindow::m_oDatasetWindowMap.remove(pWindow->getDataset())) {
        eStatus = HXS_MATCH_NOT_FOUND;
    }
    // The QPointer turns null only on destruction, and the window still lives here, so it must be
    // dropped by hand or getNextPossibleChildWindow could offer it.
    dropFromActivation(pWindow);
    // The dataset of a closing window goes with it: it must not stay the active dataset that
    // palettes and graph windows read afterwards.
    if (CHXSDataset* pActiveDataset = CHXSDataset::getActiveDataset()) {
        // A closing sequence window also covers its members: the active dataset may be one image
        // of the sequence rather than the window's own dataset.
        if (pActiveDataset == pWindow->getDataset()
            || (pWindow->getIsSequenceWindow() && pWindow->getSequenceDataset()
                && pActiveDataset->getSequenceDataset() == pWindow->getSequenceDataset()))
            CHXSDataset::setActiveDataset(nullptr);
    }
    if (pWindow->getIsSequenceWindow() && CHXSSequenceDataset::getActiveSequence() == pWindow->getSequenceDataset())
        CHXSSequenceDataset::setActiveSequence(nullptr);
    // Counted after the map entry is gone, so less than 1 means that no window is left. Hidden
    // windows still count.
    if (count(false) < 1) {
        if (pApp) {
            if (CHXSClickPalette* pClickInfo = pApp->getClickInfoBrowser())
                pClickInfo->hide();
            if (CHXSToolPalette* pPalette = pApp->getToolPalette()) {
                if (pPalette->getScrollView())
                    pPalette->getScrollView()->collapseAll();
                pPalette->hide();
            }
            pApp->hideAllGraphWindows();
        }
    } else if (getImageWindowCount(true) == 0 && pApp) {
        // Sequence windows alone do not keep the graph windows open; that takes an image window
        // that is not hidden.
        pApp->hideAllGraphWindows();
    }
    if (CHXSChildWindow::getActiveChildWnd() == pWindow || count(false) < 1)
        CHXSChildWindow::setActiveChildWnd(nullptr);
    if (count(false) < 1 && pApp && pApp->getMainMenu())
        pApp->getMainMenu()->showChildMenu(false);
    if (eStatus != HXS_NO_PROBLEM)
        CHXSErrorHandler::errorMessage(this, eStatus, QString());
    return eStatus;
}

bool CHXSWorkSpace::closeChildWindows()
{
    // No to All answers the questions of this close only: once it returns, also after a window
    // refused and the rest stayed open, the next close of a window asks again and sends its
    // request to the palettes, whose unsaved results are otherwise dropped without a question.
    const auto oNoToAllEnds = qScopeGuard([] { CHXUtilityFns::setNoToAllClicked(false); });
    if (CHXProcess::getDisableUserInteraction())
        return false;
    if (count(false) == 0)
        return true;
    // Set for the whole run and cleared by hand near the end, so a return added in between would
    // leave it on.
    CHXUtilityFns::setCloseAllClicked(true);
    CHXSApplication* pApp = getApp();
    const auto closeOne = [&](CHXSChildWindow* pWindow) {
        // From here onActivate refuses the window, so showing and activating it must come before
        // this lambda runs.
        pWindow->setIsClosing(true);
        // With the attribute on, close() would schedule the deletion itself. Switched off, the
        // window outlives close() for forgetClosedWindow and is deleted below right away.
        pWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        const QPointer<CHXSChildWindow> pGuard(pWindow);
        if (!pWindow->close()) {
            // A refused close puts both settings back, so the window can be activated again and
            // deletes itself on a later close. The QPointer covers a window destroyed while
            // close() ran.
            if (pGuard) {
                pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
                pWindow->setIsClosing(false);
            }
            return false;
        }
        // Unregistering reads the window's dataset, so it has to come before the delete. If the
        // window is already gone, delete gets null and does nothing.
        if (pGuard)
            forgetClosedWindow(pWindow);
        delete pGuard.data();
        return true;
    };
    bool bRefused = false;
    // Counting down copes with a registry that shrinks with each closed window: for three windows
    // the indexes are 2, 1, 0. If served events removed more, an index beyond the end yields null
    // and is skipped.
    for (int i = getSequenceWindowCount() - 1; i >= 0 && !bRefused; --i) {
        CHXSSequenceWindow* pWindow = getSequenceWindow(i);
        // A window whose own close is under way (its close serves events) is left to that close.
        if (!pWindow || pWindow->isClosing())
            continue;
        pWindow->show();
        onActivate(pWindow);
        if (pApp)
            pApp->signalSequenceChanged(pWindow->getSequenceDataset());
        bRefused = !closeOne(pWindow);
        hxtoolkit::processEvents();
    }
    // The count is taken after the sequence loop, because events served there may have changed the
    // image windows. A refusal there skips this loop altogether.
    for (int i = getImageWindowCount(false) - 1; i >= 0 && !bRefused; --i) {
        CHXSImageWindow* pWindow = getImageWindow(i);
        if (!pWindow || pWindow->isClosing())
            continue;
        pWindow->show();
        onActivate(pWindow);
        if (pApp)
            pApp->signalDatasetChanged(pWindow->getDataset());
        bRefused = !closeOne(pWindow);
    }
    hxtoolkit::processEvents();
    // The close-all flag never outlives this call, so later save questions offer Cancel again.
    CHXUtilityFns::setCloseAllClicked(false);
    // The count also catches windows left to their own close: nothing was refused, yet they are
    // still registered and the answer is false.
    return !bRefused && count(false) == 0;
}

void CHXSWorkSpace::forgetClosedWindow(CHXSChildWindow* pWindow)
{
    if (!pWindow)
        return;
    // Compares the mapped window, not just the key: a window that was already removed, or whose
    // dataset is now mapped to another window, ends here without remove() reporting a missing
    // match.
    const bool bRegistered =
        pWindow->getIsSequenceWindow()
            ? CHXSSequenceWindow::m_oSeqDatasetWindowMap.value(pWindow->getSequenceDataset()) == pWindow
            : CHXSImageWindow::m_oDatasetWindowMap.value(pWindow->getDataset()) == pWindow;
    if (!bRegistered)
        return;
    // Null for a sequence window, so the data of a sequence is not freed by this method.
    CHXSDataset* pDataset = pWindow->getIsSequenceWindow() ? nullptr : pWindow->getDataset();
    remove(pWindow);
    // A dataset that belongs to a sequence stays loaded, and one that has left loadedDatasets() is
    // not removed again.
    if (pDataset && !pDataset->isPartOfSequence() && CHXSDataset::loadedDatasets().contains(pDataset))
        CHXSDataset::removeDataset(pDataset);
}

// ---- Lists ----------------------------------------------------------------------------------------------------

void CHXSWorkSpace::setWidgetList(QWidget* pWidget)
{
    // A widget is listed once, but readers must expect null entries: a null argument is appended
    // without the duplicate check, and a destroyed widget leaves its QPointer null.
    if (pWidget) {
        for (const QPointer<QWidget>& pExisting : m_oWidgetList) {
            if (pExisting.data() == pWidget)
                return;
        }
    }
    m_oWidgetList.append(QPointer<QWidget>(pWidget));
}

void CHXSWorkSpace::showToolPalette()
{
    CHXSApplication* pApp = getApp();
    if (CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr)
        pPalette->show();
}

void CHXSWorkSpace::onChangeUIControlsStatus(bool bEnable)
{
    CHXSApplication* pApp = getApp();
    if (!pApp)
        return;
    // Each tool bar is checked separately, so a missing one does not keep the other from being
    // switched.
    if (QWidget* pToolBar = pApp->getToolBar())
        pToolBar->setEnabled(bEnable);
    if (QWidget* pUnits = pApp->getMeasToolBar())
        pUnits->setEnabled(bEnable);
}
