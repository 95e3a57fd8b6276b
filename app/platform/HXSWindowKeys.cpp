/*
 * Hands a key to a button of one window before the focus widget or a program-wide shortcut can act
 * on it. Qt sends a ShortcutOverride ahead of the key press; accepting it makes Qt skip its
 * shortcut lookup and deliver an ordinary KeyPress, which the same application-wide filter then
 * catches and turns into a click. Both steps search for the button afresh.
 */
#include "platform/HXSWindowKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

CHXSOwnKeysFilter::CHXSOwnKeysFilter(QWidget* pWindow)
    : QObject(pWindow)
    , m_pWindow(pWindow)
{
}

CHXSOwnKeysFilter* CHXSOwnKeysFilter::install(QWidget* pWindow)
{
    if (!pWindow)
        return nullptr;
    auto* pFilter = new CHXSOwnKeysFilter(pWindow);
    // The filter sees the key where it arrives, at the focus widget: a child of the window that
    // handles the key itself (a table copies its current cell on Ctrl+C) never gets it first.
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->installEventFilter(pFilter);
    return pFilter;
}

QAbstractButton* CHXSOwnKeysFilter::buttonFor(QWidget* pWindow, const QKeyEvent* pEvent)
{
    if (!pWindow || !pEvent || pEvent->key() == 0 || pEvent->key() == Qt::Key_unknown)
        return nullptr;
    // Other modifiers, such as KeypadModifier, are dropped, as they would spoil the match. Ctrl+C
    // gives 0x04000000 | 0x43 = 0x04000043.
    const Qt::KeyboardModifiers eModifiers =
        pEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence oKey(static_cast<int>(eModifiers) | pEvent->key());
    for (QAbstractButton* pButton : pWindow->findChildren<QAbstractButton*>()) {
        // findChildren also descends into dialogs parented to the window, whose buttons the
        // window() test leaves out.
        if (pButton->window() == pWindow && pButton->isEnabled() && pButton->isVisible()
            && !pButton->shortcut().isEmpty() && pButton->shortcut().matches(oKey) == QKeySequence::ExactMatch)
            return pButton;
    }
    return nullptr;
}

bool CHXSOwnKeysFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::ShortcutOverride && pEvent->type() != QEvent::KeyPress)
        return QObject::eventFilter(pWatched, pEvent);
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (pWidget && pWidget->window() == m_pWindow) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (QAbstractButton* pButton = buttonFor(m_pWindow, pKey)) {
            pKey->accept();
            // The override precedes the press of the same key, so clicking on both would click
            // twice.
            if (pEvent->type() == QEvent::KeyPress)
                pButton->animateClick();
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}
