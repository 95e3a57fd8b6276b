#pragma once
// Whether an action a test takes as the user (a key, a click, a close, a wheel notch, a drop)
// reached its target, and if not, why: the target was gone, hidden, behind a modal box or
// disabled, the program's input filter dropped the input, or the program showed the command
// unavailable. The watches see what was handed over while the action is taken.

#include "hxtoolkit/process/CHXProcess.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace apptest {

/// Whether the program drops the user's input now (its input filter lets nothing but the Abort and
/// a box of the step's through while a step holds the input or has it disabled).
inline bool programDropsInputNow()
{
    return CHXProcess::getDisableUserInteraction() || CHXProcess::isUserInputHeld();
}

/// What came of an action: whether it reached its target (the window it closes, moves or makes
/// active, the command it chooses, the widget under its wheel or drop), and if not, why.
struct Reach {
    enum How {
        Reached, ///< the target was given the action; what the program made of it is the test's
        Dropped, ///< the program's input filter dropped the user's input before anything had it
        Refused, ///< the program showed the command or the window unavailable (greyed, disabled)
        Unreachable, ///< the target was gone, hidden or behind a modal box: the window system gives it nothing
    };
    How eHow = Unreachable;
    /// How the action was taken, or why it did not reach its target.
    QString strWhy;

    bool reached() const { return eHow == Reached; }
    static Reach taken(const QString& strHow) { return {Reached, strHow}; }
    static Reach dropped(const QString& strWhy) { return {Dropped, strWhy}; }
    static Reach refused(const QString& strWhy) { return {Refused, strWhy}; }
    static Reach unreachable(const QString& strWhy) { return {Unreachable, strWhy}; }
};

/// Sees which events reach a window while an action is taken. The program's input filter (the
/// application's notify) drops the user's input before the application's event filters see it, so
/// an event seen here was handed to its receiver: the window's handle or a widget in it, or any
/// receiver for a watch without a window (keys go to the focus, a shortcut to its command).
class DeliveryWatch : public QObject {
public:
    DeliveryWatch(QWidget* pWindow, std::initializer_list<QEvent::Type> lstTypes)
        : m_pTop(pWindow ? pWindow->window() : nullptr)
        , m_pHandle(m_pTop ? m_pTop->windowHandle() : nullptr)
        , m_lstTypes(lstTypes)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~DeliveryWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    DeliveryWatch(const DeliveryWatch&) = delete;
    DeliveryWatch& operator=(const DeliveryWatch&) = delete;

    bool delivered() const { return m_bDelivered; }

    bool eventFilter(QObject* pReceiver, QEvent* pEvent) override
    {
        if (m_bDelivered || std::find(m_lstTypes.begin(), m_lstTypes.end(), pEvent->type()) == m_lstTypes.end())
            return false;
        // Only the receiver's identity is read: it may be gone by the time the action returns.
        if (!m_pTop || pReceiver == m_pHandle
            || (pReceiver->isWidgetType() && static_cast<QWidget*>(pReceiver)->window() == m_pTop))
            m_bDelivered = true;
        return false;
    }

private:
    QWidget* m_pTop;
    QWindow* m_pHandle;
    std::vector<QEvent::Type> m_lstTypes;
    bool m_bDelivered = false;
};

/// Counts the commands \a pAction carries out (its triggers) while it lives.
class CommandWatch {
public:
    explicit CommandWatch(QAction* pAction)
    {
        if (pAction)
            m_oConnection = QObject::connect(pAction, &QAction::triggered, [this] { ++m_nTaken; });
    }
    explicit CommandWatch(QAbstractButton* pButton)
    {
        if (pButton)
            m_oConnection = QObject::connect(pButton, &QAbstractButton::clicked, [this] { ++m_nTaken; });
    }
    ~CommandWatch() { QObject::disconnect(m_oConnection); }
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    bool taken() const { return m_nTaken > 0; }

private:
    QMetaObject::Connection m_oConnection;
    int m_nTaken = 0;
};

} // namespace apptest
