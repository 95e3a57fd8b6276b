#pragma once
/// \brief The maximised and full screen states as the window manager keeps them on the X server.
///
/// Qt tells a window of a new state only when the state the window manager gives it differs from
/// the one Qt last reported. A window hidden while maximised was last reported maximised; when the
/// program shows it normal again and the window manager gives it back the maximised state as it
/// takes it on (on a busy machine, where the window manager has not yet taken in the close), Qt
/// reports nothing, and the program takes the window for normal while it is as large as the screen.
/// So the program asks the X server itself, on Qt's own connection to it.

class QByteArray;
class QWidget;

/// Whether the window manager keeps \a pWidget's window maximised (in either direction) or full
/// screen, as its _NET_WM_STATE on the X server says. False off the X window system.
bool largeOnWindowServer(const QWidget* pWidget);

/// Whether the place and the size the program knows of \a pWidget's window (its window's
/// geometry, as the window system last reported it or the program last asked for it) are the ones
/// the X server has for it now: the window system's reports of the window up to now have all been
/// read, and no move or resize the program asked for is still on its way. True off the X window
/// system, and for a window that has no X window yet or that the X server cannot tell of.
bool placedAsOnWindowServer(const QWidget* pWidget);

/// Puts a mark on \a pWidget's window through the program's connection to the X server, whose
/// report reaches the program after every report of the window the X server has sent it so far.
/// Whether it was put: not off the X window system, nor on a window that has no X window yet.
bool markWindowReports(const QWidget* pWidget);
/// The X window whose mark (markWindowReports) the native event \a pMessage of type \a eventType
/// reports; 0 for any other event.
unsigned long markedWindowOf(const QByteArray& eventType, const void* pMessage);

/// The X window whose _NET_WM_STATE the native event \a pMessage of type \a eventType reports
/// deleted; 0 for any other event. A window manager may delete the property as it takes the last
/// state off a window on the screen (fluxbox does, given back its normal state from its window
/// menu), where the others leave it empty; Qt reads a window's states only when the property gets
/// a value, and does not tell the window that it is normal again.
unsigned long statesDeletedWindowOf(const QByteArray& eventType, const void* pMessage);
/// Makes the X server report \a pWidget's _NET_WM_STATE changed without changing it: it appends
/// nothing to the property, which makes an empty one (no state) where there is none. Qt then reads
/// the window's states as the window manager left them and tells the window. Whether it was asked:
/// not off the X window system, nor on a window that has no X window yet.
bool reportStatesAgain(const QWidget* pWidget);

/// Asks the window manager to give \a pWidget's window, on the screen, its normal state: neither
/// maximised nor full screen. Does nothing off the X window system.
void askWindowManagerForNormalState(const QWidget* pWidget);
