#pragma once
/// \brief Keeps a window's own button keys working beside the program-wide menu keys.
///
/// The menu commands' keys work from every window of the program. A window that gives one of
/// those keys to a button of its own (the graph windows' Copy and Print) would make the key
/// ambiguous, and Qt then triggers neither. Installed on such a window, this filter lets the
/// window's enabled, visible button take the key while the window is active; elsewhere the menu
/// command keeps it.

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

class CHXSOwnKeysFilter : public QObject {
    Q_OBJECT

public:
    /// Installs a filter for the keys of \a pWindow and its children, owned by the window.
    static CHXSOwnKeysFilter* install(QWidget* pWindow);

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    /// The enabled, visible button of \a pWindow whose shortcut is the key of \a pEvent; null
    /// when the window has none.
    static QAbstractButton* buttonFor(QWidget* pWindow, const QKeyEvent* pEvent);

private:
    explicit CHXSOwnKeysFilter(QWidget* pWindow);

    QWidget* m_pWindow;
};
