// Input blocking, close and quit requests, messages of a second instance, and window enabling.

#include "application/HXSApplication.h"
#include "application/HXSApplicationRules.h"

#include "application/HXSMainWindow.h"
#include "clickinfo/HXSClickPalette.h"
#include "mainmenu/HXSMainMenu.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QInputEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QThread>
#include <QToolBar>
#include <QWindow>

namespace hxapp {

QString downloadRequestOf(const QString& strMessage, const QString& strProgramPath)
{
    if (strMessage.contains(QLatin1String("-bkgacquisition"), Qt::CaseInsensitive))
        return QString();
    if (strMessage.isEmpty() || !strMessage.contains(QLatin1String("http://"), Qt::CaseInsensitive))
        return QString();
    QString strRequest = strMessage.trimmed();
    if (!strProgramPath.isEmpty())
        strRequest.remove(strProgramPath, Qt::CaseInsensitive);
    strRequest = strRequest.trimmed();
    return strRequest.isEmpty() ? QString() : strRequest;
}

} // namespace hxapp

namespace {

/// Whether \a pEvent is the user's input, which a step that holds the input keeps from the
/// program's widgets. Input is told by its kind, not by a list of the events a step must not see:
/// every event of Qt's input classes (the mouse, the wheel, keys and the shortcut overrides that go
/// before them, tablet, touch, native gestures, context menus, hover), and the input that Qt
/// carries in events of other classes: the pointer coming in, drag and drop, shortcuts, gestures
/// and the input method's text. The pointer leaving asks nothing of a widget: it only tells it that
/// the pointer has gone, so it passes, and no widget stays drawn as if the pointer were over it.
bool isUserInput(const QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::Leave:
    case QEvent::HoverLeave:
        return false;
    case QEvent::Enter:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
        return true;
    default:
        return dynamic_cast<const QInputEvent*>(pEvent) != nullptr;
    }
}

/// Whether \a pEvent, sent to \a pReceiver, is input for the Cancel button \a pCancel. The window
/// system hands the pointer's input to the window first, which Qt then passes to the widget it is
/// for, through this filter again: the window's own press, release, move or enter is let through
/// when it is for the Cancel (over it, or ending its press or its hover), so that a click on the
/// Cancel reaches it and nothing else does.
bool isCancelInput(QObject* pReceiver, QEvent* pEvent, QWidget* pCancel)
{
    if (pReceiver == pCancel)
        return true;
    QWidget* pTop = pCancel->window();
    if (!pReceiver->isWindowType() || !pTop || static_cast<QWindow*>(pReceiver) != pTop->windowHandle())
        return false;
    QPoint oPos;
    if (auto* pMouse = dynamic_cast<QMouseEvent*>(pEvent))
        oPos = pMouse->pos();
    else if (auto* pEnter = dynamic_cast<QEnterEvent*>(pEvent))
        oPos = pEnter->pos();
    else
        return false; // keys go to the focus widget, never from the window to the Cancel
    if (pTop->childAt(oPos) == pCancel)
        return true;
    auto* pButton = qobject_cast<QAbstractButton*>(pCancel);
    return (pButton && pButton->isDown()) || pCancel->underMouse();
}

/// Whether \a pReceiver belongs to the modal widget that is up (its window, or a widget in it).
bool isForModalWidget(QObject* pReceiver)
{
    QWidget* pModal = QApplication::activeModalWidget();
    if (!pModal)
        return false;
    if (pReceiver->isWindowType())
        return static_cast<QWindow*>(pReceiver) == pModal->windowHandle();
    auto* pWidget = qobject_cast<QWidget*>(pReceiver);
    return pWidget && pWidget->window() == pModal;
}

} // namespace

bool CHXSApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    // The input state is the GUI thread's own: it sets it and only it reads it. The user's input
    // comes on the GUI thread alone, so an event sent on another thread (a worker handing a step
    // to the GUI thread moves its relay there by an event) is delivered as it comes.
    if (QThread::currentThread() != thread())
        return QApplication::notify(pReceiver, pEvent);
    const bool bDisabled = CHXProcess::getDisableUserInteraction();
    const bool bHeld = CHXProcess::isUserInputHeld();
    if ((bDisabled || bHeld) != m_bInputBlocked) {
        m_bInputBlocked = bDisabled || bHeld;
        m_pModalBeforeBlock = m_bInputBlocked ? QApplication::activeModalWidget() : nullptr;
    }
    // While a step holds the input (or has it disabled), the user's input reaches nothing but the
    // bar's Abort and a box of the step's that comes up meanwhile, and is dropped, not kept for
    // after the step: no key or click given then is carried out once the step has ended, on
    // whatever lies under the pointer then. No wheel turns a box under the step, no drop loads a
    // volume into it, no shortcut starts a command; everything else (painting, timers, window
    // activation, close requests, which have rules of their own) is delivered as usual.
    if ((bDisabled || bHeld) && isUserInput(pEvent)) {
        const QPointer<CHXSStatusProgressBar> pBar = CHXProcess::getStatusProgressBar();
        QWidget* pCancel = pBar ? pBar->findChild<QWidget*>(QStringLiteral("m_pCancel")) : nullptr;
        if (pCancel && isCancelInput(pReceiver, pEvent, pCancel))
            return QApplication::notify(pReceiver, pEvent);
        // A box that comes up meanwhile is the step's own (its question, a load's question which
        // rendering mode to use, or, once the Abort gave the input back, the save question of a
        // window the user closed): it takes its answer, which nothing else ends, and nothing else
        // gets input. A box that anything else would raise while a step works (a window made
        // active, a timer, a queued signal) waits until the step has ended (runAfterSteps). A
        // modal widget that was up before the input was taken is not the step's and gets nothing
        // while the input is disabled.
        if (isForModalWidget(pReceiver)
            && (!bDisabled || QApplication::activeModalWidget() != m_pModalBeforeBlock))
            return QApplication::notify(pReceiver, pEvent);
        return true;
    }
    const bool bResult = QApplication::notify(pReceiver, pEvent);
    if (m_bAppClosing && pEvent->type() == QEvent::Close && !pEvent->isAccepted()) {
        qDebug() << "For the case when event closing was declined..";
        m_bAppClosing = false;
        emit updateAppClosingStatus(false);
    }
    return bResult;
}

bool CHXSApplication::requestClose()
{
    // Once the main window agreed to close, later close requests (Qt closes every window on the
    // way out) are answered without running the shut-down again.
    if (m_bCloseAccepted)
        return true;
    // A close under way serves events while it asks whether to save and closes the data windows:
    // a second click on the close button or another File > Exit meanwhile is refused as one that
    // comes while closing is held back, so that the shut-down runs once.
    if (m_bCloseUnderWay || !CHXUtilityFns::canQuit() || CHXProcess::getDisableUserInteraction()
        || CHXProcess::isUserInputHeld()) {
        m_bAppClosing = false;
        emit updateAppClosingStatus(false);
        return false;
    }
    m_bAppClosing = true;
    setAppClosingStarted(true);
    emit updateAppClosingStatus(true);
    QCloseEvent oClose;
    m_bCloseUnderWay = true;
    if (m_pMainMenu)
        m_pMainMenu->handleCloseEvent(&oClose);
    m_bCloseUnderWay = false;
    if (oClose.isAccepted()) {
        m_bCloseAccepted = true;
        // The shut-down has run, so the program ends here, whichever road closed the main window
        // (its close button, the window manager's close, File > Exit, the quit key at the log-in):
        // the end of the last window ends nothing by itself, and a window still shown (the
        // activity window) would keep running a program that has let its plug-ins and
        // preferences go.
        QCoreApplication::exit(0);
        return true;
    }
    m_bAppClosing = false;
    emit updateAppClosingStatus(false);
    return false;
}

bool CHXSApplication::event(QEvent* pEvent)
{
    if (pEvent->type() != QEvent::Close && pEvent->type() != QEvent::Quit)
        return QApplication::event(pEvent);
    if (requestClose())
        return QApplication::event(pEvent);
    pEvent->ignore();
    return true;
}

void CHXSApplication::activateAppMainWindow(const QString& strMessage)
{
    // A message of a second start brings the main window to the front, a minimised one back
    // first (with the maximised state it had): on this desktop nothing else answers a start of
    // the program while it runs. A main window the program has not shown (or hid) stays as it is,
    // and one whose close was accepted is not shown again; the program is ending.
    const bool bShown = m_pToolBarFrame
        && (m_pToolBarFrame->isVisible() || (m_pToolBarFrame->isMinimized() && !m_pToolBarFrame->isHidden()));
    if (bShown && !m_bCloseAccepted) {
        if (m_pToolBarFrame->isMinimized())
            m_pToolBarFrame->setWindowState((m_pToolBarFrame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        m_pToolBarFrame->raise();
        m_pToolBarFrame->activateWindow();
    }
    const QString strRequest = hxapp::downloadRequestOf(strMessage, applicationFilePath());
    if (!strRequest.isNull())
        emit startTessalyDownload(strRequest);
}

void CHXSApplication::closeApp()
{
    if (m_pMainMenu)
        m_pMainMenu->closeApp();
}

void CHXSApplication::setAppClosingStarted(bool bClosing)
{
    m_bAppClosingStarted = bClosing;
    emit appClosingStarted();
}

void CHXSApplication::onSetEnabledWindows(bool bValue)
{
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pMainMenu), static_cast<QWidget*>(m_pWorkSpace),
                             static_cast<QWidget*>(m_pMainToolBar), static_cast<QWidget*>(m_pUnitsToolBar),
                             static_cast<QWidget*>(m_pLogoutToolBar.data()), static_cast<QWidget*>(m_pToolPalette)}) {
        if (pWidget)
            pWidget->setEnabled(bValue);
    }
}

void CHXSApplication::restoreActiveWindowIfMaximized()
{
    CHXSClickPalette* pInfo = getClickInfoBrowser();
    if (pInfo && pInfo->isVisible() && pInfo->isActiveWindow() && pInfo->isMaximized()) {
        pInfo->showNormal();
        pInfo->move(0, 70);
        return;
    }
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (pActive && pActive->isMaximized()) {
        int nWidth = 0;
        int nHeight = 0;
        CHXPreference::getWindowsPreferredSize(nWidth, nHeight, pActive->getIsSequenceWindow());
        pActive->resize(nWidth, nHeight);
    }
}
