/*
 * Filters the native window's events from construction to destruction and swallows its close
 * requests.
 */
#include "hxtoolkit/app/WindowSystemClosesRefused.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace hxtoolkit {

WindowSystemClosesRefused::WindowSystemClosesRefused(QWidget* pWidget)
    : m_pNative(pWidget ? pWidget->windowHandle() : nullptr)
{
    if (m_pNative)
        m_pNative->installEventFilter(this);
}

WindowSystemClosesRefused::~WindowSystemClosesRefused()
{
    if (m_pNative)
        m_pNative->removeEventFilter(this);
}

bool WindowSystemClosesRefused::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Close && pWatched == m_pNative) {
        pEvent->ignore();
        // Returning true keeps the event from reaching the window; ignore() has already marked it
        // as refused.
        return true;
    }
    return false;
}

} // namespace hxtoolkit
