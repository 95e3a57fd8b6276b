#pragma once
/// \brief Keyboard focus by Tab only, for a control that stands beside a view that keeps the keys.
///
/// The control is reached by Tab and Shift+Tab. A click on it leaves the keyboard focus where it
/// was; a window activated without a focus the user chose gives the focus to the next control of
/// its Tab chain, as when this one took no focus at all. Once the user has tabbed to it, it keeps
/// the focus while its window is left and activated again, as any control does.

#include "hxtoolkit_export.h"

#include <QObject>

class QWidget;

class HXTOOLKIT_EXPORT CHXSTabOnlyFocus : public QObject {
public:
    /// Gives \a pWidget the Tab focus policy and watches its focus; the watcher is its child.
    static void install(QWidget* pWidget);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CHXSTabOnlyFocus(QWidget* pWidget);

    QWidget* m_pWidget;
    /// Whether the user put the focus here (by Tab, a key or a call) and has not moved it on.
    bool m_bChosen = false;
};
