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

/// Puts a mark on \a pWidget's window through the program's connection to the X server, whose
/// report reaches the program after every report of the window the X server has sent it so far.
/// Whether it was put: not off the X window system, nor on a window that has no X window yet.
bool markWindowReports(const QWidget* pWidget);
/// The X window whose mark (markWindowReports) the native event \a pMessage of type \a eventType
/// reports; 0 for any other event.
unsigned long markedWindowOf(const QByteArray& eventType, const void* pMessage);

/// Asks the window manager to give \a pWidget's window, on the screen, its normal state: neither
/// maximised nor full screen. Does nothing off the X window system.
void askWindowManagerForNormalState(const QWidget* pWidget);
