#include "hxtoolkit/widgets/CHXSTabOnlyFocus.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

const char* const kTabOnly = "hxTabOnlyFocus";

/// The control after \a pFrom in its window's Tab chain that takes the focus from a window's
/// activation: reached by Tab, shown, enabled, and not one of these Tab-only controls.
QWidget* nextForActivation(QWidget* pFrom)
{
    QWidget* pWindow = pFrom->window();
    for (QWidget* p = pFrom->nextInFocusChain(); p && p != pFrom; p = p->nextInFocusChain()) {
        if (p->isWindow() || p->window() != pWindow || p->focusProxy() || p->property(kTabOnly).toBool())
            continue;
        if ((p->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && p->isVisible() && p->isEnabled())
            return p;
    }
    return nullptr;
}

} // namespace

void CHXSTabOnlyFocus::install(QWidget* pWidget)
{
    if (!pWidget)
        return;
    pWidget->setFocusPolicy(Qt::TabFocus);
    pWidget->setProperty(kTabOnly, true);
    pWidget->installEventFilter(new CHXSTabOnlyFocus(pWidget));
}

CHXSTabOnlyFocus::CHXSTabOnlyFocus(QWidget* pWidget)
    : QObject(pWidget)
    , m_pWidget(pWidget)
{
}

bool CHXSTabOnlyFocus::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pWidget || (pEvent->type() != QEvent::FocusIn && pEvent->type() != QEvent::FocusOut))
        return QObject::eventFilter(pWatched, pEvent);
    const Qt::FocusReason eReason = static_cast<QFocusEvent*>(pEvent)->reason();
    // The window's leaving and coming back, and the control's own list opening and closing,
    // change nothing of who chose the focus.
    if (eReason == Qt::PopupFocusReason)
        return false;
    if (pEvent->type() == QEvent::FocusOut) {
        if (eReason != Qt::ActiveWindowFocusReason)
            m_bChosen = false;
        return false;
    }
    if (eReason != Qt::ActiveWindowFocusReason) {
        m_bChosen = true;
        return false;
    }
    if (m_bChosen)
        return false;
    // Activated as the first control of its window: the focus goes where it would go without
    // this control. The control does not see this focus at all.
    if (QWidget* pNext = nextForActivation(m_pWidget)) {
        pNext->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        QWidget* pWindow = m_pWidget->window();
        if (pWindow->focusPolicy() != Qt::NoFocus)
            pWindow->setFocus(Qt::ActiveWindowFocusReason);
        else
            m_pWidget->clearFocus();
    }
    return true;
}
