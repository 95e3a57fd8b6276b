#include "hxtest/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace hxtest {

namespace {

/// The text xprop gives for \a lstArguments, empty when it failed.
QString xprop(const QStringList& lstArguments)
{
    QProcess oProcess;
    oProcess.start(QStringLiteral("xprop"), lstArguments);
    if (!oProcess.waitForFinished(5000) || oProcess.exitStatus() != QProcess::NormalExit || oProcess.exitCode() != 0)
        return QString();
    return QString::fromLatin1(oProcess.readAllStandardOutput());
}

/// The window ids of an xprop answer "NAME(WINDOW): window id # 0x1, 0x2".
QList<unsigned long> windowIds(const QString& strAnswer)
{
    QList<unsigned long> lstIds;
    const QRegularExpression oId(QStringLiteral("0x[0-9a-fA-F]+"));
    auto it = oId.globalMatch(strAnswer.mid(strAnswer.indexOf(QLatin1Char('#')) + 1));
    while (it.hasNext())
        lstIds << it.next().captured(0).toULong(nullptr, 16);
    return lstIds;
}

/// The window menu of a new user's fluxbox, one row per line between the first and the last: its
/// rows are as high as each other, the separator's too. Maximize is its third row.
constexpr const char kFluxboxWindowMenu[] = "[begin]\n"
                                            "  [shade]\n"
                                            "  [stick]\n"
                                            "  [maximize]\n"
                                            "  [iconify]\n"
                                            "  [raise]\n"
                                            "  [lower]\n"
                                            "  [settitledialog]\n"
                                            "  [sendto]\n"
                                            "  [layer]\n"
                                            "  [alpha]\n"
                                            "  [extramenus]\n"
                                            "  [separator]\n"
                                            "  [close]\n"
                                            "[end]\n";
constexpr int kFluxboxWindowMenuRows = 13;
constexpr int kFluxboxMaximizeRow = 2;

} // namespace

const char* WindowManager::name(Kind eKind)
{
    switch (eKind) {
    case Kind::IceWM:
        return "IceWM";
    case Kind::Fluxbox:
        return "Fluxbox";
    case Kind::Openbox:
        break;
    }
    return "Openbox";
}

WindowManager::WindowManager(Kind eKind, const QString& strDisplay)
{
    const QString strProgram = eKind == Kind::IceWM     ? QStringLiteral("icewm")
                               : eKind == Kind::Fluxbox ? QStringLiteral("fluxbox")
                                                        : QStringLiteral("openbox");
    if (QStandardPaths::findExecutable(strProgram).isEmpty()) {
        m_strReason = QStringLiteral("no window manager (%1) on this machine").arg(strProgram);
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        m_strReason = QStringLiteral("no xprop on this machine");
        return;
    }
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pProcess->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), m_oCache.path());
    // IceWM reads its settings from this folder in place of the user's ~/.icewm: a new user's,
    // without the task bar along the bottom edge, which would take presses meant for the frames
    // of the tests' windows that reach down there, and keep the windows out of that band.
    oEnvironment.insert(QStringLiteral("ICEWM_PRIVCFG"), m_oCache.path());
    if (!strDisplay.isEmpty()) {
        // The program's own server takes every local client without the test display's cookie.
        oEnvironment.insert(QStringLiteral("DISPLAY"), strDisplay);
        oEnvironment.remove(QStringLiteral("XAUTHORITY"));
    }
    // Fluxbox keeps its settings in ~/.fluxbox, and makes a new user's there the first time it
    // runs: here in this folder. Its tool bar along the bottom edge is hidden, as IceWM's is; a
    // window the user drags goes where the pointer takes it, not snapped to the edge of another
    // window or of the screen within 10 pixels of it (a new user's snaps it, and the tests drag
    // windows to exact places); and a drag of a window's border resizes the window by the nearest
    // edge, as the tests resize it under the other two (a new user's moves it; it resizes only by
    // the grips of the bottom edge). Its mouse and its window menu are a new user's otherwise: a
    // double click on a title bar shades the window, and the window menu (a right click on the
    // title bar) maximises it and gives it back its normal state (chooseMaximizeFromWindowMenu);
    // its keys are a new user's less the keyboard's, which the tests send to the program's
    // windows. The settings are of fluxbox's present version: older ones it would bring up to
    // date, adding its own mouse bindings before these.
    if (eKind == Kind::Fluxbox) {
        oEnvironment.insert(QStringLiteral("HOME"), m_oCache.path());
        const QString strFolder = m_oCache.filePath(QStringLiteral(".fluxbox"));
        QFile oInit(strFolder + QStringLiteral("/init"));
        QFile oKeys(strFolder + QStringLiteral("/keys"));
        QFile oWindowMenu(strFolder + QStringLiteral("/windowmenu"));
        const bool bWritten =
            QDir().mkpath(strFolder) && oInit.open(QIODevice::WriteOnly)
            && oInit.write("session.configVersion: 13\n"
                           "session.screen0.toolbar.visible: false\n"
                           "session.screen0.edgeSnapThreshold: 0\n")
                   > 0
            && oKeys.open(QIODevice::WriteOnly)
            && oKeys.write("OnDesktop Mouse1 :HideMenus\n"
                           "OnDesktop Mouse2 :WorkspaceMenu\n"
                           "OnDesktop Mouse3 :RootMenu\n"
                           "OnWindow Mod1 Mouse1 :MacroCmd {Raise} {Focus} {StartMoving}\n"
                           "OnWindowBorder Move1 :StartResizing NearestEdge\n"
                           "OnWindow Mod1 Mouse3 :MacroCmd {Raise} {Focus} {StartResizing NearestCorner}\n"
                           "OnLeftGrip Move1 :StartResizing bottomleft\n"
                           "OnRightGrip Move1 :StartResizing bottomright\n"
                           "OnTitlebar Double Mouse1 :Shade\n"
                           "OnTitlebar Mouse1 :MacroCmd {Raise} {Focus} {ActivateTab}\n"
                           "OnTitlebar Move1 :StartMoving\n"
                           "OnTitlebar Mouse2 :Lower\n"
                           "OnTitlebar Mouse3 :WindowMenu\n")
                   > 0
            && oWindowMenu.open(QIODevice::WriteOnly) && oWindowMenu.write(kFluxboxWindowMenu) > 0;
        if (!bWritten) {
            m_strReason = QStringLiteral("the settings of fluxbox could not be written");
            return;
        }
    }
    if (eKind == Kind::IceWM) {
        QFile oPreferences(m_oCache.filePath(QStringLiteral("preferences")));
        if (!oPreferences.open(QIODevice::WriteOnly) || oPreferences.write("ShowTaskBar=0\n") < 0) {
            m_strReason = QStringLiteral("the settings of icewm could not be written");
            return;
        }
    }
    m_pProcess->setProcessEnvironment(oEnvironment);
    if (eKind != Kind::Openbox)
        m_pProcess->start(strProgram, QStringList());
    else
        m_pProcess->start(strProgram, {QStringLiteral("--sm-disable")});
    if (!m_pProcess->waitForStarted(10000)) {
        m_strReason = QStringLiteral("%1 did not start").arg(strProgram);
        return;
    }
    // A window manager that manages the screen names its check window on the root.
    QStringList lstCheck = {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")};
    if (!strDisplay.isEmpty())
        lstCheck << QStringLiteral("-display") << strDisplay;
    m_bRunning = QTest::qWaitFor(
        [&lstCheck] { return xprop(lstCheck).contains(QLatin1String("window id")); }, 15000);
    if (!m_bRunning)
        m_strReason = QStringLiteral("%1 did not take the screen").arg(strProgram);
}

WindowManager::~WindowManager()
{
    if (!m_pProcess || m_pProcess->state() == QProcess::NotRunning)
        return;
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(5000)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(5000);
    }
}

unsigned long WindowManager::activeWindow()
{
    const QList<unsigned long> lstIds = windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    return lstIds.isEmpty() ? 0 : lstIds.first();
}

QList<unsigned long> WindowManager::stacking()
{
    return windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

bool WindowManager::manages(unsigned long nWindow)
{
    return windowIds(xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")})).contains(nWindow);
}

bool WindowManager::isShownNormally(unsigned long nWindow)
{
    const QString strState = xprop({QStringLiteral("-id"), QString::number(nWindow), QStringLiteral("WM_STATE")});
    return strState.contains(QLatin1String("Normal"));
}

StoppedWindowManager::StoppedWindowManager(const WindowManager& oManager)
{
    const pid_t nManager = static_cast<pid_t>(oManager.processId());
    if (oManager.isRunning() && nManager > 0 && ::kill(nManager, SIGSTOP) == 0)
        m_nManager = nManager;
}

StoppedWindowManager::~StoppedWindowManager()
{
    if (m_nManager > 0)
        ::kill(m_nManager, SIGCONT);
}

SlowedWindowManager::SlowedWindowManager(const WindowManager& oManager)
{
    CPU_ZERO(&m_oAllowed);
    const pid_t nManager = static_cast<pid_t>(oManager.processId());
    if (!oManager.isRunning() || nManager <= 0 || sched_getaffinity(nManager, sizeof m_oAllowed, &m_oAllowed) != 0)
        return;
    m_nManager = nManager;
    int nProcessor = 0;
    while (nProcessor < CPU_SETSIZE && !CPU_ISSET(nProcessor, &m_oAllowed))
        ++nProcessor;
    if (nProcessor == CPU_SETSIZE)
        return;
    cpu_set_t oOne;
    CPU_ZERO(&oOne);
    CPU_SET(nProcessor, &oOne);
    m_oBusy = std::thread([this, oOne] {
        (void)pthread_setaffinity_np(pthread_self(), sizeof oOne, &oOne);
        while (m_bBusy.load(std::memory_order_relaxed)) {
        }
    });
    m_bSlowed = sched_setaffinity(nManager, sizeof oOne, &oOne) == 0
                && setpriority(PRIO_PROCESS, static_cast<id_t>(nManager), 19) == 0;
}

SlowedWindowManager::~SlowedWindowManager()
{
    m_bBusy = false;
    if (m_oBusy.joinable())
        m_oBusy.join();
    if (m_bSlowed)
        (void)sched_setaffinity(m_nManager, sizeof m_oAllowed, &m_oAllowed);
}

HeldWindowReports::HeldWindowReports(QWidget* pWidget)
    : m_pWidget(pWidget)
{
    if (!pWidget)
        return;
    m_nWindow = static_cast<unsigned int>(pWidget->window()->winId());
    m_pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_pConnection)) {
        xcb_disconnect(m_pConnection);
        m_pConnection = nullptr;
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Installed after the program's own filters, this one sees the widget's events before them.
    QCoreApplication::instance()->installEventFilter(this);
}

HeldWindowReports::~HeldWindowReports()
{
    if (!m_pConnection)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_disconnect(m_pConnection);
}

bool HeldWindowReports::askTheWindowManager(const QRect& oInside, int nTimeoutMs)
{
    if (!m_pConnection)
        return false;
    const QByteArray oName("_NET_MOVERESIZE_WINDOW");
    xcb_intern_atom_reply_t* pAtom = xcb_intern_atom_reply(
        m_pConnection, xcb_intern_atom(m_pConnection, 0, static_cast<uint16_t>(oName.size()), oName.constData()),
        nullptr);
    if (!pAtom)
        return false;
    xcb_client_message_event_t oMessage = {};
    oMessage.response_type = XCB_CLIENT_MESSAGE;
    oMessage.format = 32;
    oMessage.window = m_nWindow;
    oMessage.type = pAtom->atom;
    free(pAtom);
    // The inside's place (static gravity), the place and the size given, asked for by a pager
    // or the user.
    constexpr uint32_t kStaticGravity = 10;
    oMessage.data.data32[0] = kStaticGravity | 0xf << 8 | 2 << 12;
    oMessage.data.data32[1] = static_cast<uint32_t>(oInside.x());
    oMessage.data.data32[2] = static_cast<uint32_t>(oInside.y());
    oMessage.data.data32[3] = static_cast<uint32_t>(oInside.width());
    oMessage.data.data32[4] = static_cast<uint32_t>(oInside.height());
    const xcb_window_t nRoot = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
    const int nHeld = m_nHeld;
    xcb_send_event(m_pConnection, 0, nRoot, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&oMessage));
    xcb_flush(m_pConnection);
    return QTest::qWaitFor([&] { return m_nHeld > nHeld && insideOnServer(m_pWidget) == oInside; }, nTimeoutMs);
}

void HeldWindowReports::send(const QRect& oInside)
{
    // An event sent is 32 bytes long, longer than the ConfigureNotify it holds.
    char aEvent[32] = {};
    auto* pEvent = reinterpret_cast<xcb_configure_notify_event_t*>(aEvent);
    pEvent->response_type = XCB_CONFIGURE_NOTIFY;
    pEvent->event = m_nWindow;
    pEvent->window = m_nWindow;
    pEvent->above_sibling = XCB_NONE;
    pEvent->x = static_cast<int16_t>(oInside.x());
    pEvent->y = static_cast<int16_t>(oInside.y());
    pEvent->width = static_cast<uint16_t>(oInside.width());
    pEvent->height = static_cast<uint16_t>(oInside.height());
    xcb_send_event(m_pConnection, 0, m_nWindow, XCB_EVENT_MASK_STRUCTURE_NOTIFY, aEvent);
    xcb_flush(m_pConnection);
}

bool HeldWindowReports::report(const QRect& oInside, int nTimeoutMs)
{
    if (!m_pConnection)
        return false;
    m_oHanding = oInside;
    m_bHanded = false;
    // Qt reads only the last of the reports of a window that wait in its queue: a report of the
    // window manager's that came after this one (held back then) makes it lose this one, which is
    // sent again.
    constexpr int kTimes = 3;
    for (int i = 0; i < kTimes && !m_bHanded; ++i) {
        send(oInside);
        (void)QTest::qWaitFor([&] { return m_bHanded; }, nTimeoutMs / kTimes);
    }
    m_oHanding = QRect();
    return m_bHanded;
}

bool HeldWindowReports::nativeEventFilter(const QByteArray& oEventType, void* pMessage, long*)
{
    if (oEventType != "xcb_generic_event_t")
        return false;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    if ((pEvent->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return false;
    const auto* pConfigure = static_cast<const xcb_configure_notify_event_t*>(pMessage);
    if (pConfigure->event != m_nWindow)
        return false;
    const bool bSent = pEvent->response_type & 0x80;
    if (bSent && !m_oHanding.isNull()
        && QRect(pConfigure->x, pConfigure->y, pConfigure->width, pConfigure->height) == m_oHanding)
        return false;
    ++m_nHeld;
    return true;
}

bool HeldWindowReports::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pWidget && pEvent->spontaneous()
        && (pEvent->type() == QEvent::Move || pEvent->type() == QEvent::Resize) && !m_oHanding.isNull()
        && m_pWidget->windowHandle() && m_pWidget->windowHandle()->geometry() == m_oHanding)
        m_bHanded = true;
    return false;
}

ScreenPanels::ScreenPanels(int nTop, int nBottom)
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    const QRect oExpected = pScreen->geometry().adjusted(0, nTop, 0, -nBottom);
    // One small window holds the reservation of both bands (its strut: left, right, top, bottom);
    // it takes no focus, so the windows under test keep theirs.
    m_pPanel = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_pPanel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pPanel->setGeometry(0, 0, 4, 4);
    m_pPanel->show();
    const QString strId = QString::number(m_pPanel->winId());
    xprop({QStringLiteral("-id"), strId, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"),
           QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT"), QStringLiteral("0, 0, %1, %2").arg(nTop).arg(nBottom)});
    m_bReserved = QTest::qWaitFor([&] { return pScreen->availableGeometry() == oExpected; }, 10000);
}

ScreenPanels::~ScreenPanels()
{
    if (!m_pPanel)
        return;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    const QRect oWhole = pScreen ? pScreen->geometry() : QRect();
    m_pPanel.reset();
    if (pScreen)
        (void)QTest::qWaitFor([&] { return pScreen->availableGeometry() == oWhole; }, 10000);
}

unsigned long managedWindowOf(const QWidget* pWidget)
{
    return pWidget ? static_cast<unsigned long>(pWidget->window()->winId()) : 0;
}

namespace {

/// Runs xdotool with \a lstArguments; whether it succeeded. With \a bServing this program goes on
/// handling its events while xdotool runs, as a program does while the user clicks.
bool xdotool(const QStringList& lstArguments, bool bServing = false)
{
    QProcess oTool;
    oTool.start(QStringLiteral("xdotool"), lstArguments);
    bool bEnded = false;
    if (bServing) {
        QElapsedTimer oClock;
        oClock.start();
        while (oTool.state() != QProcess::NotRunning && oClock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bEnded = oTool.state() == QProcess::NotRunning;
    } else {
        bEnded = oTool.waitForFinished(5000);
    }
    return bEnded && oTool.exitStatus() == QProcess::NormalExit && oTool.exitCode() == 0;
}

} // namespace

QRect insideOnServer(const QWidget* pWidget)
{
    if (!pWidget)
        return QRect();
    // From xwininfo's "Absolute upper-left X:  20" lines (xprop, which ships with it, is already
    // required).
    QProcess oTool;
    oTool.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(pWidget->window()->winId())});
    if (!oTool.waitForFinished(10000) || oTool.exitStatus() != QProcess::NormalExit || oTool.exitCode() != 0)
        return QRect();
    QHash<QString, int> oValues;
    for (const QString& strLine : QString::fromLatin1(oTool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int nColon = strLine.indexOf(QLatin1Char(':'));
        if (nColon > 0)
            oValues.insert(strLine.left(nColon).trimmed(), strLine.mid(nColon + 1).trimmed().toInt());
    }
    return QRect(oValues.value(QStringLiteral("Absolute upper-left X")),
                 oValues.value(QStringLiteral("Absolute upper-left Y")), oValues.value(QStringLiteral("Width")),
                 oValues.value(QStringLiteral("Height")));
}

namespace {

/// Sends the window manager, as a pager sends it, the request to add (\a nAction 1) or take off
/// (0) the states \a pszFirst and \a pszSecond (or none) of \a pWidget's window; whether it was
/// sent.
bool askForStates(const QWidget* pWidget, uint32_t nAction, const char* pszFirst, const char* pszSecond)
{
    if (!pWidget)
        return false;
    int nScreen = 0;
    xcb_connection_t* pConnection = xcb_connect(nullptr, &nScreen);
    if (xcb_connection_has_error(pConnection)) {
        xcb_disconnect(pConnection);
        return false;
    }
    xcb_screen_iterator_t itScreen = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
    for (int i = 0; i < nScreen && itScreen.rem; ++i)
        xcb_screen_next(&itScreen);
    const auto atom = [&](const char* pszName) {
        if (!pszName)
            return xcb_atom_t(XCB_ATOM_NONE);
        const xcb_intern_atom_cookie_t oCookie =
            xcb_intern_atom(pConnection, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName);
        xcb_intern_atom_reply_t* pReply = xcb_intern_atom_reply(pConnection, oCookie, nullptr);
        const xcb_atom_t nAtom = pReply ? pReply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(pReply);
        return nAtom;
    };
    bool bSent = false;
    if (itScreen.rem) {
        char aEvent[32] = {};
        auto* pEvent = reinterpret_cast<xcb_client_message_event_t*>(aEvent);
        pEvent->response_type = XCB_CLIENT_MESSAGE;
        pEvent->format = 32;
        pEvent->window = static_cast<xcb_window_t>(pWidget->window()->winId());
        pEvent->type = atom("_NET_WM_STATE");
        pEvent->data.data32[0] = nAction;
        pEvent->data.data32[1] = atom(pszFirst);
        pEvent->data.data32[2] = atom(pszSecond);
        pEvent->data.data32[3] = 2; // a pager's request
        const xcb_void_cookie_t oSent = xcb_send_event_checked(
            pConnection, 0, itScreen.data->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            aEvent);
        xcb_generic_error_t* pError = xcb_request_check(pConnection, oSent);
        bSent = !pError;
        std::free(pError);
    }
    xcb_disconnect(pConnection);
    return bSent;
}

/// Whether the window manager keeps the state \a strState on \a pWidget's window (_NET_WM_STATE).
bool hasState(const QWidget* pWidget, const QString& strState)
{
    return xprop({QStringLiteral("-id"), QString::number(pWidget->window()->winId()), QStringLiteral("_NET_WM_STATE")})
        .contains(strState);
}

} // namespace

bool askWindowManagerToMaximise(const QWidget* pWidget)
{
    return askForStates(pWidget, 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool askWindowManagerToUnmaximiseOneWay(const QWidget* pWidget, bool bVertical)
{
    return askForStates(pWidget, 0, bVertical ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_MAXIMIZED_HORZ",
                        nullptr);
}

bool askWindowManagerAndWaitUntilTaken(const QWidget* pWidget, bool bMaximise, int nTimeoutMs)
{
    // The window manager takes a window's requests in the order they come: once it has carried
    // out the request that follows, to keep the window above the others, it has taken in this one,
    // carried out or refused. The window is then let go from above the others again.
    const QString strAbove = QStringLiteral("_NET_WM_STATE_ABOVE");
    return askForStates(pWidget, bMaximise ? 1 : 0, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
           && askForStates(pWidget, 1, "_NET_WM_STATE_ABOVE", nullptr)
           && QTest::qWaitFor([&] { return hasState(pWidget, strAbove); }, nTimeoutMs)
           && askForStates(pWidget, 0, "_NET_WM_STATE_ABOVE", nullptr)
           && QTest::qWaitFor([&] { return !hasState(pWidget, strAbove); }, nTimeoutMs);
}

namespace {

/// Sees the property notification of \a nAtom on \a nWindow among the X events this program reads.
class CMarkSeen : public QAbstractNativeEventFilter {
public:
    CMarkSeen(xcb_window_t nWindow, xcb_atom_t nAtom) : m_nWindow(nWindow), m_nAtom(nAtom) {}
    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, long*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
        if ((pEvent->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* pProperty = reinterpret_cast<const xcb_property_notify_event_t*>(pEvent);
            if (pProperty->window == m_nWindow && pProperty->atom == m_nAtom)
                m_bSeen = true;
        }
        return false;
    }
    bool seen() const { return m_bSeen; }

private:
    xcb_window_t m_nWindow;
    xcb_atom_t m_nAtom;
    bool m_bSeen = false;
};

} // namespace

bool waitUntilReportsRead(const QWidget* pWidget, int nTimeoutMs)
{
    if (!pWidget)
        return false;
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConnection)) {
        xcb_disconnect(pConnection);
        return false;
    }
    const char aName[] = "_HXTEST_REPORTS_READ";
    xcb_intern_atom_reply_t* pAtom = xcb_intern_atom_reply(
        pConnection, xcb_intern_atom(pConnection, 0, sizeof aName - 1, aName), nullptr);
    const xcb_atom_t nAtom = pAtom ? pAtom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(pAtom);
    const auto nWindow = static_cast<xcb_window_t>(pWidget->window()->winId());
    CMarkSeen oSeen(nWindow, nAtom);
    QCoreApplication::instance()->installNativeEventFilter(&oSeen);
    const uint32_t nMark = 1;
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, nWindow, nAtom, XCB_ATOM_CARDINAL, 32, 1, &nMark);
    xcb_flush(pConnection);
    const bool bSeen = nAtom != XCB_ATOM_NONE && QTest::qWaitFor([&] { return oSeen.seen(); }, nTimeoutMs);
    // The reports read before the mark are handed to the windows as the events that follow.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeNativeEventFilter(&oSeen);
    xcb_disconnect(pConnection);
    return bSeen;
}

bool waitUntilPlacedOnServer(const QWidget* pWidget, int nTimeoutMs)
{
    return pWidget
           && QTest::qWaitFor([&] { return insideOnServer(pWidget) == pWidget->window()->geometry(); }, nTimeoutMs);
}

namespace {

/// Where the pointer goes when it is moved to \a oAt: the X server keeps it on the screen, and a
/// point beyond the screen's edge (the title bar of a window whose frame reaches above the screen)
/// ends at the nearest point on it. A move that waits until the pointer has left where it is would
/// wait for ever when that is the place it already has.
QPoint pointerPlaceFor(const QPoint& oAt)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return oAt;
    const QRect oRoot = pScreen->virtualGeometry();
    return QPoint(qBound(oRoot.left(), oAt.x(), oRoot.right()), qBound(oRoot.top(), oAt.y(), oRoot.bottom()));
}

/// Longer than the double-click time of each of the tests' window managers (openbox's 500 ms,
/// IceWM's 400 ms, fluxbox's 250 ms).
constexpr int kDoubleClickTimeMs = 600;

/// When each mouse button was last pressed through these helpers.
QElapsedTimer& lastPressOf(int nButton)
{
    static QElapsedTimer s_aLast[4];
    return s_aLast[qBound(0, nButton, 3)];
}

/// Lets the double-click time pass since the last press of \a nButton, as a user's separate
/// presses of a button are apart: a window manager takes a press within that time of the one
/// before for the second click of a double click on a window, wherever on the window it is
/// (fluxbox; its double click on a title bar shades the window).
void apartFromTheLastPress(int nButton)
{
    const QElapsedTimer& oLast = lastPressOf(nButton);
    if (oLast.isValid() && oLast.elapsed() < kDoubleClickTimeMs)
        QTest::qSleep(static_cast<int>(kDoubleClickTimeMs - oLast.elapsed()));
}

/// Notes that \a nButton was pressed just now.
void pressed(int nButton)
{
    lastPressOf(nButton).start();
}

/// A menu of fluxbox on the screen: its window and where it is.
struct SFluxboxMenu {
    xcb_window_t nWindow = XCB_WINDOW_NONE;
    QRect oPlace;
};

/// The menu of fluxbox (a window of the window manager's own, with the role "fluxbox-menu") that
/// is on the screen across the column \a nX (any menu on the screen where \a nX is negative), on the
/// screen as \a pConnection sees it; no window when none is.
SFluxboxMenu fluxboxMenuAcross(xcb_connection_t* pConnection, int nX)
{
    const xcb_window_t nRoot = xcb_setup_roots_iterator(xcb_get_setup(pConnection)).data->root;
    const char aRole[] = "WM_WINDOW_ROLE";
    xcb_intern_atom_reply_t* pRoleAtom =
        xcb_intern_atom_reply(pConnection, xcb_intern_atom(pConnection, 1, sizeof aRole - 1, aRole), nullptr);
    const xcb_atom_t nRole = pRoleAtom ? pRoleAtom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(pRoleAtom);
    xcb_query_tree_reply_t* pTree = xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, nRoot), nullptr);
    if (!pTree || nRole == XCB_ATOM_NONE) {
        std::free(pTree);
        return {};
    }
    const xcb_window_t* pChildren = xcb_query_tree_children(pTree);
    const int nChildren = xcb_query_tree_children_length(pTree);
    SFluxboxMenu oMenu;
    for (int i = 0; i < nChildren && oMenu.nWindow == XCB_WINDOW_NONE; ++i) {
        const xcb_window_t nWindow = pChildren[i];
        xcb_get_window_attributes_reply_t* pAttributes =
            xcb_get_window_attributes_reply(pConnection, xcb_get_window_attributes(pConnection, nWindow), nullptr);
        const bool bShown = pAttributes && pAttributes->override_redirect && pAttributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(pAttributes);
        if (!bShown)
            continue;
        xcb_get_property_reply_t* pProperty = xcb_get_property_reply(
            pConnection, xcb_get_property(pConnection, 0, nWindow, nRole, XCB_ATOM_STRING, 0, 16), nullptr);
        const QByteArray oRole = pProperty ? QByteArray(static_cast<const char*>(xcb_get_property_value(pProperty)),
                                                        xcb_get_property_value_length(pProperty))
                                           : QByteArray();
        std::free(pProperty);
        if (oRole != "fluxbox-menu")
            continue;
        xcb_get_geometry_reply_t* pGeometry =
            xcb_get_geometry_reply(pConnection, xcb_get_geometry(pConnection, nWindow), nullptr);
        if (pGeometry) {
            const QRect oWindow(pGeometry->x, pGeometry->y, pGeometry->width, pGeometry->height);
            if (nX < 0 || (oWindow.left() <= nX && nX <= oWindow.right()))
                oMenu = {nWindow, oWindow};
        }
        std::free(pGeometry);
    }
    std::free(pTree);
    return oMenu;
}

/// Closes the menu of fluxbox that is on the screen, by Escape as the user closes it: fluxbox keeps
/// its window menu on the screen after a click on Maximize, and the next right click on the
/// window's title bar would close it in place of opening it. The key goes out only while the menu
/// has the keyboard, as fluxbox gives it to a menu it shows. Whether no menu is on the screen
/// within \a nTimeoutMs.
bool closeFluxboxMenu(xcb_connection_t* pConnection, int nTimeoutMs)
{
    // One key: a second one, once the menu has gone, would reach the program's window that has the
    // keyboard then.
    bool bSent = false;
    return QTest::qWaitFor(
        [&] {
            const SFluxboxMenu oMenu = fluxboxMenuAcross(pConnection, -1);
            if (oMenu.nWindow == XCB_WINDOW_NONE)
                return true;
            if (bSent)
                return false;
            xcb_get_input_focus_reply_t* pFocus =
                xcb_get_input_focus_reply(pConnection, xcb_get_input_focus(pConnection), nullptr);
            const bool bMenuHasTheKeyboard = pFocus && pFocus->focus == oMenu.nWindow;
            std::free(pFocus);
            if (bMenuHasTheKeyboard)
                bSent = xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            return false;
        },
        nTimeoutMs);
}

} // namespace

bool chooseMaximizeFromWindowMenu(const QPoint& oTitleBar, int nTimeoutMs)
{
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConnection)) {
        xcb_disconnect(pConnection);
        return false;
    }
    // A menu left on the screen by a try before is closed first: a right click would close it.
    if (!closeFluxboxMenu(pConnection, nTimeoutMs)) {
        xcb_disconnect(pConnection);
        return false;
    }
    // The right click on the title bar opens the menu where the pointer is.
    const QPoint oAt = pointerPlaceFor(oTitleBar);
    QStringList lstOpen;
    if (QCursor::pos() != oAt)
        lstOpen << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oAt.x())
                << QString::number(oAt.y());
    lstOpen << QStringLiteral("click") << QStringLiteral("3");
    apartFromTheLastPress(3);
    bool bChosen = xdotool(lstOpen);
    pressed(3);
    QRect oMenu;
    bChosen = bChosen && QTest::qWaitFor([&] {
                  oMenu = fluxboxMenuAcross(pConnection, oAt.x()).oPlace;
                  return !oMenu.isEmpty();
              }, nTimeoutMs);
    if (bChosen) {
        // The middle of the Maximize row. The menu stays on the screen and is closed after the
        // click, which fluxbox takes before the key.
        const QPoint oRow(oMenu.center().x(),
                          oMenu.top() + oMenu.height() * (2 * kFluxboxMaximizeRow + 1) / (2 * kFluxboxWindowMenuRows));
        apartFromTheLastPress(1);
        bChosen = xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(oRow.x()),
                           QString::number(oRow.y()), QStringLiteral("click"), QStringLiteral("1")});
        pressed(1);
        bChosen = closeFluxboxMenu(pConnection, nTimeoutMs) && bChosen;
    }
    xcb_disconnect(pConnection);
    return bChosen;
}

bool clickAt(const QPoint& oTo)
{
    // The move waits until the pointer is there; xdotool would wait for ever for a move to where
    // the pointer already is.
    const QPoint oAt = pointerPlaceFor(oTo);
    QStringList lstArguments{QStringLiteral("mousemove")};
    if (QCursor::pos() != oAt)
        lstArguments << QStringLiteral("--sync");
    lstArguments << QString::number(oAt.x()) << QString::number(oAt.y()) << QStringLiteral("click")
                 << QStringLiteral("1");
    apartFromTheLastPress(1);
    const bool bSent = xdotool(lstArguments);
    pressed(1);
    return bSent;
}

bool doubleClickAt(const QPoint& oTo, bool bServing)
{
    // The pointer comes to the place from beside it, as a user's does, also when it is there
    // already; the two clicks follow each other as a user's do, well within a double click's time.
    const QPoint oAt = pointerPlaceFor(oTo);
    const QPoint oBeside = pointerPlaceFor(oAt + QPoint(1, 0)) != oAt ? oAt + QPoint(1, 0) : oAt - QPoint(1, 0);
    QStringList lstArguments;
    if (QCursor::pos() != oBeside)
        lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oBeside.x())
                     << QString::number(oBeside.y());
    lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oAt.x())
                 << QString::number(oAt.y()) << QStringLiteral("click")
                 << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("--delay") << QStringLiteral("60")
                 << QStringLiteral("1");
    apartFromTheLastPress(1);
    const bool bSent = xdotool(lstArguments, bServing);
    pressed(1);
    return bSent;
}

bool dragFromTo(const QWidget* pWindow, const QPoint& oFrom, const QPoint& oTo)
{
    const QPoint oWay = oTo - oFrom;
    const int nLength = qMax(qAbs(oWay.x()), qAbs(oWay.y()));
    const QRect oBefore = insideOnServer(pWindow);
    if (!pWindow || nLength == 0 || oBefore.isEmpty())
        return false;
    const auto moveTo = [](QStringList& lstArguments, const QPoint& oAt) {
        lstArguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(oAt.x())
                     << QString::number(oAt.y());
    };
    // The move waits until the pointer is there; xdotool would wait for ever for a move to where
    // the pointer already is.
    QStringList lstPress;
    if (QCursor::pos() != oFrom)
        moveTo(lstPress, oFrom);
    // The window manager begins the move or the resize at the first motion of the pressed pointer
    // and carries out the ones after it: the window follows the pointer from its second pixel on.
    // Its answer to each pixel is awaited on the X server; the pointer goes on only when the window
    // has not followed it, a few pixels at most before it goes the rest of the way.
    int nNudge = 1;
    lstPress << QStringLiteral("mousedown") << QStringLiteral("1");
    moveTo(lstPress, oFrom + oWay * nNudge / nLength);
    apartFromTheLastPress(1);
    const bool bPressed = xdotool(lstPress);
    pressed(1);
    if (!bPressed)
        return false;
    constexpr int kNudges = 12;
    const int nNudges = qMin(kNudges, nLength);
    bool bFollowed = false;
    while (!bFollowed && nNudge < nNudges) {
        ++nNudge;
        QStringList lstNudge;
        moveTo(lstNudge, oFrom + oWay * nNudge / nLength);
        if (!xdotool(lstNudge))
            break;
        bFollowed = QTest::qWaitFor([&] { return insideOnServer(pWindow) != oBefore; }, 1000);
    }
    // The rest of the way in a few steps, each one a new place, and the release.
    QStringList lstRest;
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        const int nDone = nNudge + (nLength - nNudge) * i / kSteps;
        if (nDone > nNudge + (nLength - nNudge) * (i - 1) / kSteps)
            moveTo(lstRest, oFrom + oWay * nDone / nLength);
    }
    lstRest << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(lstRest) && bFollowed;
}

bool typeKeys(const QString& strKeys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

namespace {

/// Counts the releases of one key that reach the program. A key event goes first to the window
/// that has the focus and from there to its widgets; only the first delivery is counted.
class KeyReleaseCounter : public QObject {
public:
    explicit KeyReleaseCounter(int eKey)
        : m_eKey(eKey)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyReleaseCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return m_nCount; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyRelease && pObject->isWindowType()) {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (pKey->key() == m_eKey && !pKey->isAutoRepeat())
                ++m_nCount;
        }
        return false;
    }

private:
    int m_eKey;
    int m_nCount = 0;
};

} // namespace

bool typeKeyAndWait(const QString& strKey, int eKey, int nTimeoutMs)
{
    KeyReleaseCounter oCounter(eKey);
    if (!typeKeys(strKey))
        return false;
    return QTest::qWaitFor([&] { return oCounter.count() > 0; }, nTimeoutMs);
}

} // namespace hxtest
