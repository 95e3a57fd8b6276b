/*
 * Reads and changes window states directly on the X server, where Qt's own picture of a window may
 * lag behind. The functions that take a widget share one set of atoms, looked up once, and fall
 * back to a neutral result without a connection or an X window. The queries wait for the server's
 * reply, while the requests are only queued and flushed. What the requests to change a property
 * cause comes back later as property events, which the two functions taking a native event pick
 * out.
 */
#include "platform/HXSWindowManagerState.h"

#include <QByteArray>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc and leaves them to the caller to free. The deleter is a
// function pointer, so it has to be passed each time one is constructed.
template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

/// Qt's own connection to the X server the program's windows are on (the display Qt opened, also
/// one given by -display), with the atoms of the window manager's states, read at the first use.
/// The connection is Qt's: it is asked for at each use and never closed here.
class CXStates {
public:
    static const CXStates& instance()
    {
        // Built once, at the first call: if that call finds no usable X11 connection, the atoms
        // stay unread for the rest of the run.
        static const CXStates oStates;
        return oStates;
    }
    /// Qt's connection, null off the X window system or where the atoms could not be read.
    xcb_connection_t* connection() const
    {
        // m_bRead says that the lookups were made, not that each succeeded. An atom whose reply
        // failed stays XCB_ATOM_NONE, so callers test the state or mark atom themselves.
        return m_bRead && QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    }
    xcb_window_t root() const { return static_cast<xcb_window_t>(QX11Info::appRootWindow()); }
    xcb_atom_t m_nState = XCB_ATOM_NONE;
    xcb_atom_t m_nMaximisedVert = XCB_ATOM_NONE;
    xcb_atom_t m_nMaximisedHorz = XCB_ATOM_NONE;
    xcb_atom_t m_nFullScreen = XCB_ATOM_NONE;
    xcb_atom_t m_nMark = XCB_ATOM_NONE;

    CXStates(const CXStates&) = delete;
    CXStates& operator=(const CXStates&) = delete;

private:
    CXStates()
    {
        if (!QX11Info::isPlatformX11())
            return;
        xcb_connection_t* pConnection = QX11Info::connection();
        if (!pConnection || xcb_connection_has_error(pConnection))
            return;
        m_nState = atom(pConnection, "_NET_WM_STATE");
        m_nMaximisedVert = atom(pConnection, "_NET_WM_STATE_MAXIMIZED_VERT");
        m_nMaximisedHorz = atom(pConnection, "_NET_WM_STATE_MAXIMIZED_HORZ");
        m_nFullScreen = atom(pConnection, "_NET_WM_STATE_FULLSCREEN");
        m_nMark = atom(pConnection, "_HELVIX_REPORTS_READ");
        m_bRead = true;
    }
    static xcb_atom_t atom(xcb_connection_t* pConnection, const char* pszName)
    {
        // The 0 (only_if_exists off) makes the server create an atom that no program has named
        // yet, as may be the case for the mark. Waiting for the reply here costs one round trip
        // per name, at the first use only.
        const xcb_intern_atom_cookie_t oCookie =
            xcb_intern_atom(pConnection, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName);
        const XReply<xcb_intern_atom_reply_t> pReply(xcb_intern_atom_reply(pConnection, oCookie, nullptr), &std::free);
        return pReply ? pReply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool m_bRead = false;
};

/// The X window of \a pWidget's window, 0 when it has none yet.
xcb_window_t windowOf(const QWidget* pWidget)
{
    // internalWinId() only reports an existing window, where winId() would create a native one as
    // a side effect.
    return pWidget ? static_cast<xcb_window_t>(pWidget->internalWinId()) : xcb_window_t(0);
}

/// Sends the window manager the request to take the states \a nFirst and \a nSecond (or none) off
/// \a nWindow.
void sendRemoval(const CXStates& oX, xcb_connection_t* pConnection, xcb_window_t nWindow, xcb_atom_t nFirst,
                 xcb_atom_t nSecond)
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
    // Sent to the root window with the substructure masks, the message reaches the window manager,
    // which listens there; the window it concerns is named inside the event.
    xcb_send_event(pConnection, 0, oX.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, aEvent);
}

} // namespace

bool largeOnWindowServer(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    xcb_connection_t* pConnection = oX.connection();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!pConnection || !nWindow || oX.m_nState == XCB_ATOM_NONE)
        return false;
    // The length counts 32-bit units, so up to 64 atoms are read.
    const xcb_get_property_cookie_t oCookie = xcb_get_property(pConnection, 0, nWindow, oX.m_nState, XCB_ATOM_ATOM, 0, 64);
    const XReply<xcb_get_property_reply_t> pReply(xcb_get_property_reply(pConnection, oCookie, nullptr), &std::free);
    // A window without the property gives a reply of format 0 and type none, which counts as not
    // large.
    if (!pReply || pReply->format != 32 || pReply->type != XCB_ATOM_ATOM)
        return false;
    const auto* pAtoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(pReply.get()));
    // The value length is in bytes: 8 bytes are 2 atoms.
    const int nAtoms = xcb_get_property_value_length(pReply.get()) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < nAtoms; ++i)
        if (pAtoms[i] == oX.m_nMaximisedVert || pAtoms[i] == oX.m_nMaximisedHorz || pAtoms[i] == oX.m_nFullScreen)
            return true;
    return false;
}

bool placedAsOnWindowServer(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    xcb_connection_t* pConnection = oX.connection();
    const xcb_window_t nWindow = windowOf(pWidget);
    const QWindow* pWindow = pWidget ? pWidget->windowHandle() : nullptr;
    if (!pConnection || !nWindow || !pWindow)
        return true;
    // Both requests go out before either reply is awaited, so the two answers cost about one round
    // trip.
    const xcb_get_geometry_cookie_t oSizeAsked = xcb_get_geometry(pConnection, nWindow);
    // The window's origin is translated to the root because xcb_get_geometry gives a position
    // relative to the parent, which is usually the window manager's frame.
    const xcb_translate_coordinates_cookie_t oPlaceAsked = xcb_translate_coordinates(pConnection, nWindow, oX.root(), 0, 0);
    const XReply<xcb_get_geometry_reply_t> pSize(xcb_get_geometry_reply(pConnection, oSizeAsked, nullptr), &std::free);
    const XReply<xcb_translate_coordinates_reply_t> pPlace(
        xcb_translate_coordinates_reply(pConnection, oPlaceAsked, nullptr), &std::free);
    if (!pSize || !pPlace)
        return true;
    return pWindow->geometry() == QRect(pPlace->dst_x, pPlace->dst_y, pSize->width, pSize->height);
}

bool markWindowReports(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    xcb_connection_t* pConnection = oX.connection();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!pConnection || !nWindow || oX.m_nMark == XCB_ATOM_NONE)
        return false;
    const uint32_t nMark = 1;
    // Replacing the value raises a property event even when it is already 1, so the same window
    // can be marked again and again.
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, nWindow, oX.m_nMark, XCB_ATOM_CARDINAL, 32, 1, &nMark);
    // xcb buffers requests; without the flush the mark could wait until something else is sent.
    xcb_flush(pConnection);
    return true;
}

unsigned long markedWindowOf(const QByteArray& eventType, const void* pMessage)
{
    if (eventType != "xcb_generic_event_t" || !pMessage)
        return 0;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    // The top bit is set on events sent by another client and is masked off: 28 and 156 (28 + 128)
    // both compare as 28, a property event.
    if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return 0;
    const CXStates& oX = CXStates::instance();
    const auto* pProperty = reinterpret_cast<const xcb_property_notify_event_t*>(pEvent);
    return oX.m_nMark != XCB_ATOM_NONE && pProperty->atom == oX.m_nMark ? pProperty->window : 0;
}

unsigned long statesDeletedWindowOf(const QByteArray& eventType, const void* pMessage)
{
    if (eventType != "xcb_generic_event_t" || !pMessage)
        return 0;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return 0;
    const auto* pProperty = reinterpret_cast<const xcb_property_notify_event_t*>(pEvent);
    // New values are passed over, among them the empty append of reportStatesAgain; taken for a
    // deletion, it would prompt another append.
    if (pProperty->state != XCB_PROPERTY_DELETE)
        return 0;
    const CXStates& oX = CXStates::instance();
    return oX.m_nState != XCB_ATOM_NONE && pProperty->atom == oX.m_nState ? pProperty->window : 0;
}

bool reportStatesAgain(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    xcb_connection_t* pConnection = oX.connection();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!pConnection || !nWindow || oX.m_nState == XCB_ATOM_NONE)
        return false;
    // Appended, nothing changes a value the window manager has given the property meanwhile (of
    // the type it gives it), and the report still comes.
    xcb_change_property(pConnection, XCB_PROP_MODE_APPEND, nWindow, oX.m_nState, XCB_ATOM_ATOM, 32, 0, nullptr);
    xcb_flush(pConnection);
    // True means the request was sent; an error on the server would arrive later and is not waited
    // for.
    return true;
}

void askWindowManagerForNormalState(const QWidget* pWidget)
{
    const CXStates& oX = CXStates::instance();
    xcb_connection_t* pConnection = oX.connection();
    const xcb_window_t nWindow = windowOf(pWidget);
    if (!pConnection || !nWindow || oX.m_nState == XCB_ATOM_NONE)
        return;
    // One message holds two states, so the three take two messages. The maximised directions share
    // one, which lets the window manager drop them together.
    sendRemoval(oX, pConnection, nWindow, oX.m_nMaximisedVert, oX.m_nMaximisedHorz);
    sendRemoval(oX, pConnection, nWindow, oX.m_nFullScreen, XCB_ATOM_NONE);
    xcb_flush(pConnection);
}
