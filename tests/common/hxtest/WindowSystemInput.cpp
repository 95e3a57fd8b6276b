#include "hxtest/WindowSystemInput.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#define HX_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HX_TEST_THREAD_SANITIZER 1
#endif
#endif

#if defined(HX_TEST_THREAD_SANITIZER)
// ThreadSanitizer's own annotations, in its run-time library.
extern "C" void AnnotateIgnoreReadsBegin(const char* pszFile, int nLine);
extern "C" void AnnotateIgnoreReadsEnd(const char* pszFile, int nLine);
#endif

namespace hxtest {

namespace {

/// How long the program may take to read what was sent.
constexpr int kReadLimitMs = 30000;

xcb_atom_t atomNamed(xcb_connection_t* pConnection, const QByteArray& oName)
{
    xcb_intern_atom_reply_t* pReply = xcb_intern_atom_reply(
        pConnection, xcb_intern_atom(pConnection, 0, static_cast<uint16_t>(oName.size()), oName.constData()), nullptr);
    if (!pReply)
        return XCB_ATOM_NONE;
    const xcb_atom_t nAtom = pReply->atom;
    free(pReply);
    return nAtom;
}

/// While it lives, ThreadSanitizer does not check the calling thread's reads. An X event that a
/// native filter gets was allocated by libxcb on Qt's X reader thread and handed to the GUI thread
/// through the X platform plug-in's own queue; neither library is built with ThreadSanitizer,
/// which sees the allocation but not the hand-over. The filter reads the event inside one.
class ReadingAnXEvent {
public:
#if defined(HX_TEST_THREAD_SANITIZER)
    ReadingAnXEvent() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
    ~ReadingAnXEvent() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
#else
    ReadingAnXEvent() = default;
#endif
    ReadingAnXEvent(const ReadingAnXEvent&) = delete;
    ReadingAnXEvent& operator=(const ReadingAnXEvent&) = delete;
};

/// Sees the program take a change of one property of one window from the X server.
class PropertyWatch : public QAbstractNativeEventFilter {
public:
    PropertyWatch(xcb_window_t nWindow, xcb_atom_t nAtom)
        : m_nWindow(nWindow)
        , m_nAtom(nAtom)
    {
    }
    bool nativeEventFilter(const QByteArray& oType, void* pMessage, long*) override
    {
        if (oType != "xcb_generic_event_t")
            return false;
        xcb_property_notify_event_t oChange {};
        {
            [[maybe_unused]] const ReadingAnXEvent oReading;
            const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
            if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            oChange = *static_cast<const xcb_property_notify_event_t*>(pMessage);
        }
        if (oChange.window == m_nWindow && oChange.atom == m_nAtom)
            m_bSeen = true;
        return false;
    }
    bool m_bSeen = false;

private:
    xcb_window_t m_nWindow;
    xcb_atom_t m_nAtom;
};

/// Sends \a nWindow a 32-bit client message of type \a nType from the test's connection.
void sendClientMessage(xcb_connection_t* pConnection, xcb_window_t nWindow, xcb_atom_t nType,
                       const uint32_t (&aData)[5])
{
    char aEvent[32] = {};
    auto* pMessage = reinterpret_cast<xcb_client_message_event_t*>(aEvent);
    pMessage->response_type = XCB_CLIENT_MESSAGE;
    pMessage->format = 32;
    pMessage->window = nWindow;
    pMessage->type = nType;
    for (int i = 0; i < 5; ++i)
        pMessage->data.data32[i] = aData[i];
    xcb_send_event(pConnection, 0, nWindow, XCB_EVENT_MASK_NO_EVENT, aEvent);
}


/// Changes a mark on \a nWindow after what was sent on \a pConnection and calls \a serveTurn until
/// the program has taken the mark's report: the X server reports the change after what went before
/// it, so by then the program has read all of it. Whether it came within the limit.
bool sendMarkAndWaitUntilRead(xcb_connection_t* pConnection, xcb_window_t nWindow, xcb_atom_t nMark,
                              const std::function<void()>& serveTurn)
{
    const uint32_t nValue = 1;
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, nWindow, nMark, XCB_ATOM_CARDINAL, 32, 1, &nValue);
    xcb_flush(pConnection);
    PropertyWatch oWatch(nWindow, nMark);
    QCoreApplication::instance()->installNativeEventFilter(&oWatch);
    QElapsedTimer oClock;
    oClock.start();
    while (!oWatch.m_bSeen && oClock.elapsed() < kReadLimitMs)
        serveTurn();
    QCoreApplication::instance()->removeNativeEventFilter(&oWatch);
    return oWatch.m_bSeen;
}
} // namespace

bool dragFileAsAFileManager(QWidget* pWindow, const QPoint& oGlobalAt, const QString& strFile, bool bDrop,
                            const std::function<void()>& serveTurn, DragAnswers* pAnswers)
{
    if (!pWindow || !QCoreApplication::instance() || !serveTurn)
        return false;
    const auto nWindow = static_cast<xcb_window_t>(pWindow->window()->winId());
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConnection)) {
        xcb_disconnect(pConnection);
        return false;
    }
    const xcb_atom_t nEnter = atomNamed(pConnection, QByteArrayLiteral("XdndEnter"));
    const xcb_atom_t nPosition = atomNamed(pConnection, QByteArrayLiteral("XdndPosition"));
    const xcb_atom_t nDropMessage = atomNamed(pConnection, QByteArrayLiteral("XdndDrop"));
    const xcb_atom_t nCopy = atomNamed(pConnection, QByteArrayLiteral("XdndActionCopy"));
    const xcb_atom_t nSelection = atomNamed(pConnection, QByteArrayLiteral("XdndSelection"));
    const xcb_atom_t nUriList = atomNamed(pConnection, QByteArrayLiteral("text/uri-list"));
    const xcb_atom_t nMark = atomNamed(pConnection, QByteArrayLiteral("_HX_TEST_INPUT_MARK"));
    const xcb_setup_t* pSetup = xcb_get_setup(pConnection);
    const xcb_screen_iterator_t oScreens = xcb_setup_roots_iterator(pSetup);
    if (nEnter == XCB_ATOM_NONE || nMark == XCB_ATOM_NONE || !oScreens.rem) {
        xcb_disconnect(pConnection);
        return false;
    }
    // The file manager's window that the drag comes from, never shown; it owns the drag's data.
    const xcb_window_t nSource = xcb_generate_id(pConnection);
    xcb_create_window(pConnection, XCB_COPY_FROM_PARENT, nSource, oScreens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(pConnection, nSource, nSelection, XCB_CURRENT_TIME);
    const QByteArray oUri = QUrl::fromLocalFile(strFile).toEncoded() + "\r\n";
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, nSource, nUriList, nUriList, 8,
                        static_cast<uint32_t>(oUri.size()), oUri.constData());
    const uint32_t nPoint = (uint32_t(oGlobalAt.x()) << 16) | (uint32_t(oGlobalAt.y()) & 0xffff);
    // Protocol version 5, the one type listed in the message itself.
    sendClientMessage(pConnection, nWindow, nEnter, {nSource, 5u << 24, nUriList, XCB_ATOM_NONE, XCB_ATOM_NONE});
    sendClientMessage(pConnection, nWindow, nPosition, {nSource, 0, nPoint, XCB_CURRENT_TIME, nCopy});
    if (bDrop)
        sendClientMessage(pConnection, nWindow, nDropMessage, {nSource, 0, XCB_CURRENT_TIME, 0, 0});
    // A mark changed on the window after them: once the program has taken it, it has read them.
    const bool bRead = sendMarkAndWaitUntilRead(pConnection, nWindow, nMark, serveTurn);
    // The program answers the drag window (its status, the drop's end) on its own connection: once
    // the X server has answered a request sent after them there, they have been taken, and the
    // window can go.
    if (xcb_connection_t* pProgram = QX11Info::connection())
        free(xcb_get_input_focus_reply(pProgram, xcb_get_input_focus(pProgram), nullptr));
    if (pAnswers) {
        // The answers the server holds for the drag's window: a request of this connection
        // answered after them brings them all in.
        const xcb_atom_t nStatus = atomNamed(pConnection, QByteArrayLiteral("XdndStatus"));
        const xcb_atom_t nFinished = atomNamed(pConnection, QByteArrayLiteral("XdndFinished"));
        free(xcb_get_input_focus_reply(pConnection, xcb_get_input_focus(pConnection), nullptr));
        while (xcb_generic_event_t* pEvent = xcb_poll_for_event(pConnection)) {
            if ((pEvent->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* pMessage = reinterpret_cast<const xcb_client_message_event_t*>(pEvent);
                const bool bTaken = (pMessage->data.data32[1] & 1u) != 0;
                if (pMessage->window == nSource && pMessage->type == nStatus) {
                    ++pAnswers->nStatus;
                    pAnswers->nStatusAccepting += bTaken ? 1 : 0;
                } else if (pMessage->window == nSource && pMessage->type == nFinished) {
                    pAnswers->bFinished = true;
                    pAnswers->bFinishedAccepted = bTaken;
                }
            }
            free(pEvent);
        }
    }
    xcb_destroy_window(pConnection, nSource);
    xcb_disconnect(pConnection);
    return bRead;
}

namespace {

/// Sends what \a send sends to \a pWindow's top-level window, from a connection of the test's own,
/// then a mark after it, and waits in turns that take no input until the program has read the mark:
/// what went before it is read and kept with the input the program holds back. The X connection is
/// then told that something came, so that the next turn that takes the user's input takes it, as
/// it would have taken it had it come then. Whether it was sent and read.
bool sendAsTheUser(QWidget* pWindow, const std::function<bool(xcb_connection_t*, xcb_window_t)>& send)
{
    if (!pWindow || !QCoreApplication::instance())
        return false;
    const auto nWindow = static_cast<xcb_window_t>(pWindow->window()->winId());
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConnection)) {
        xcb_disconnect(pConnection);
        return false;
    }
    const xcb_atom_t nMark = atomNamed(pConnection, QByteArrayLiteral("_HX_TEST_INPUT_MARK"));
    if (nMark == XCB_ATOM_NONE || !send(pConnection, nWindow)) {
        xcb_disconnect(pConnection);
        return false;
    }
    const bool bRead = sendMarkAndWaitUntilRead(pConnection, nWindow, nMark, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    });
    xcb_disconnect(pConnection);
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance())
        pDispatcher->wakeUp();
    return bRead;
}

} // namespace

bool closeAsTheWindowManager(QWidget* pWindow)
{
    // The close, as the window manager sends it to the client that made the window.
    return sendAsTheUser(pWindow, [](xcb_connection_t* pConnection, xcb_window_t nWindow) {
        const xcb_atom_t nProtocols = atomNamed(pConnection, QByteArrayLiteral("WM_PROTOCOLS"));
        const xcb_atom_t nDelete = atomNamed(pConnection, QByteArrayLiteral("WM_DELETE_WINDOW"));
        if (nProtocols == XCB_ATOM_NONE || nDelete == XCB_ATOM_NONE)
            return false;
        sendClientMessage(pConnection, nWindow, nProtocols, {nDelete, XCB_CURRENT_TIME, 0, 0, 0});
        return true;
    });
}

namespace {

/// Gives the user's input that xdotool makes of \a lstArguments through the server's test
/// extension: once xdotool has ended, the server had it before the mark that follows.
bool giveInputWithXdotool(QWidget* pWindow, const QStringList& lstArguments)
{
    const QString strXdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (strXdotool.isEmpty())
        return false;
    return sendAsTheUser(pWindow, [&](xcb_connection_t*, xcb_window_t) {
        return QProcess::execute(strXdotool, lstArguments) == 0;
    });
}

} // namespace

bool typeKeysAsTheUser(QWidget* pWindow, const QString& strKeys)
{
    // The keys go into the window with the keyboard focus.
    return giveInputWithXdotool(pWindow, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

bool clickAsTheUser(QWidget* pWidget)
{
    if (!pWidget)
        return false;
    return clickAsTheUserAt(pWidget, pWidget->rect().center());
}

bool clickAsTheUserAt(QWidget* pWidget, const QPoint& oLocal)
{
    if (!pWidget)
        return false;
    const QPoint oAt = pWidget->mapToGlobal(oLocal);
    return giveInputWithXdotool(pWidget, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(oAt.x()),
                                          QString::number(oAt.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace hxtest
