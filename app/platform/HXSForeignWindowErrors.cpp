/*
 * Drops one narrow kind of X error from Qt's native events. The filter installs itself on
 * construction, so the application object must exist by then or nothing is filtered.
 */
#include "platform/HXSForeignWindowErrors.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

bool isForeignWindowGone(const void* pEvent, unsigned int nIdBase, unsigned int nIdMask)
{
    if (!pEvent)
        return false;
    const auto* pError = static_cast<const xcb_generic_error_t*>(pEvent);
    // An error is a reply of type 0; the bad window is its resource.
    if (pError->response_type != 0 || pError->error_code != XCB_WINDOW || pError->major_code != XCB_TRANSLATE_COORDINATES)
        return false;
    // A client's identifiers are its base plus bits inside the mask. With base 0x4000000 and mask
    // 0x1fffff, 0x4000007 reduces to the base and is the program's own; 0x2000007 reduces to
    // 0x2000000 and is foreign.
    return (pError->resource_id & ~nIdMask) != nIdBase;
}

CHXSForeignWindowErrors::CHXSForeignWindowErrors()
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->installNativeEventFilter(this);
}

CHXSForeignWindowErrors::~CHXSForeignWindowErrors()
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->removeNativeEventFilter(this);
}

bool CHXSForeignWindowErrors::nativeEventFilter(const QByteArray& eventType, void* pMessage, long*)
{
    if (eventType != "xcb_generic_event_t" || !QX11Info::isPlatformX11())
        return false;
    xcb_connection_t* pConnection = QX11Info::connection();
    const xcb_setup_t* pSetup = pConnection ? xcb_get_setup(pConnection) : nullptr;
    // True ends the event here, before Qt handles it.
    return pSetup && isForeignWindowGone(pMessage, pSetup->resource_id_base, pSetup->resource_id_mask);
}
