#include "platform/HXSWindowManagerState.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

/// The program's own connection to the X server its windows are on, made at the first use and
/// kept for the program's life (Qt's own is not reached through its public interface; a second
/// connection reaches the same windows), with the atoms of the window manager's states.
class CXStates {
public:
    static const CXStates& instance()
    {
        static const CXStates oStates;
        return oStates;
    }
    xcb_connection_t* connection() const { return m_pConnection; }
    xcb_window_t root() const { return m_nRoot; }
    xcb_atom_t m_nState = XCB_ATOM_NONE;
    xcb_atom_t m_nMaximisedVert = XCB_ATOM_NONE;
    xcb_atom_t m_nMaximisedHorz = XCB_ATOM_NONE;
    xcb_atom_t m_nFullScreen = XCB_ATOM_NONE;
    xcb_atom_t m_nMark = XCB_ATOM_NONE;

    ~CXStates()
    {
        if (m_pConnection)
            xcb_disconnect(m_pConnection);
    }
    CXStates(const CXStates&) = delete;
    CXStates& operator=(const CXStates&) = delete;

private:
    CXStates()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        int nScreen = 0;
        xcb_connection_t* pConnection = xcb_connect(nullptr, &nScreen);
        if (xcb_connection_has_error(pConnection)) {
            xcb_disconnect(pConnection);
            return;
        }
        xcb_screen_iterator_t itScreen = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
        for (int i = 0; i < nScreen && itScreen.rem; ++i)
            xcb_screen_next(&itScreen);
        if (!itScreen.rem) {
            xcb_disconnect(pConnection);
            return;
        }
        m_pConnection = pConnection;
        m_nRoot = itScreen.data->root;
        m_nState = atom("_NET_WM_STATE");
        m_nMaximisedVert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        m_nMaximisedHorz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        m_nFullScreen = atom("_NET_WM_STATE_FULLSCREEN");
        m_nMark = atom("_HELVIX_REPORTS_READ");
    }
    xcb_atom_t atom(const char* pszName) const
    {
        const xcb_intern_atom_cookie_t oCookie =
            xcb_intern_atom(m_pConnection, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName);
        const XReply<xcb_intern_atom_reply_t> pReply(xcb_intern_atom_reply(m_pConnection, oCookie, nullptr), &std::free);
        return pReply ? pReply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* m_pConnection = nullptr;
    xcb_window_t m_nRoot = XCB_WINDOW_NONE;
};

/// The X window of \a pWidget's window, 0 when it has none yet.
xcb_window_t windowOf(const QWidget* pWidget)
{
    return pWidget ? static_cast<xcb_window_t>(pWidget->internalWinId()) : xcb_window_t(0);
}

/// Sends the window manager the request to take the states \a nFirst and \a nSecond (or none) off
/// \a nWindow.
void sendRemoval(const CXStates& oX, xcb_window_t nWindow, xcb_atom_t nFirst, xcb_atom_t nSecond)
{
    // A client message is sent 32 bytes long.
    char aEvent[32] = {};
    auto* pEvent = reinterpret_cast<xcb_client_message_event_t*>(aEvent);
    pEvent->response_type = XCB_CLIENT_MESSAGE;
    pEvent->format = 32;
    pEvent->window = nWindow;
    pEvent->type = oX.m_nState;
    pEvent->data.data32[0] = 0; // remove
    pEvent->data.data32[1] = nFirst;
    pEvent->data.data32[2] = nSecond;
    pEvent->data.data32[3] = 1; // asked by the program itself
    xcb_send_event(oX.connection(), 0, oX.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, aEvent);
}

} // namespace

bool largeOnWindowServer(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!oX.connection() || !nWindow || oX.m_nState == XCB_ATOM_NONE)
        return false;
    const xcb_get_property_cookie_t oCookie =
        xcb_get_property(oX.connection(), 0, nWindow, oX.m_nState, XCB_ATOM_ATOM, 0, 64);
    const XReply<xcb_get_property_reply_t> pReply(xcb_get_property_reply(oX.connection(), oCookie, nullptr), &std::free);
    if (!pReply || pReply->format != 32 || pReply->type != XCB_ATOM_ATOM)
        return false;
    const auto* pAtoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(pReply.get()));
    const int nAtoms = xcb_get_property_value_length(pReply.get()) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < nAtoms; ++i)
        if (pAtoms[i] == oX.m_nMaximisedVert || pAtoms[i] == oX.m_nMaximisedHorz || pAtoms[i] == oX.m_nFullScreen)
            return true;
    return false;
}

QRect insideOnWindowServer(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!oX.connection() || !nWindow)
        return QRect();
    const xcb_get_geometry_cookie_t oSize = xcb_get_geometry(oX.connection(), nWindow);
    const xcb_translate_coordinates_cookie_t oPlace =
        xcb_translate_coordinates(oX.connection(), nWindow, oX.root(), 0, 0);
    const XReply<xcb_get_geometry_reply_t> pSize(xcb_get_geometry_reply(oX.connection(), oSize, nullptr), &std::free);
    const XReply<xcb_translate_coordinates_reply_t> pPlace(
        xcb_translate_coordinates_reply(oX.connection(), oPlace, nullptr), &std::free);
    if (!pSize || !pPlace)
        return QRect();
    return QRect(pPlace->dst_x, pPlace->dst_y, pSize->width, pSize->height);
}

void markWindowReports(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!oX.connection() || !nWindow || oX.m_nMark == XCB_ATOM_NONE)
        return;
    const uint32_t nMark = 1;
    xcb_change_property(oX.connection(), XCB_PROP_MODE_REPLACE, nWindow, oX.m_nMark, XCB_ATOM_CARDINAL, 32, 1, &nMark);
    xcb_flush(oX.connection());
}

unsigned long markedWindowOf(const QByteArray& eventType, const void* pMessage)
{
    if (eventType != "xcb_generic_event_t" || !pMessage)
        return 0;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return 0;
    const CXStates& oX = CXStates::instance();
    const auto* pProperty = reinterpret_cast<const xcb_property_notify_event_t*>(pEvent);
    return oX.m_nMark != XCB_ATOM_NONE && pProperty->atom == oX.m_nMark ? pProperty->window : 0;
}

void askWindowManagerForNormalState(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!oX.connection() || !nWindow || oX.m_nState == XCB_ATOM_NONE)
        return;
    sendRemoval(oX, nWindow, oX.m_nMaximisedVert, oX.m_nMaximisedHorz);
    sendRemoval(oX, nWindow, oX.m_nFullScreen, XCB_ATOM_NONE);
    xcb_flush(oX.connection());
}
