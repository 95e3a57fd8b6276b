#pragma once
/// \brief The maximised and full screen states as the window manager keeps them on the X server.
///
/// Qt tells a window of a new state only when the state the window manager gives it differs from
/// the one Qt last reported. A window hidden while maximised was last reported maximised; when the
/// program shows it normal again and the window manager gives it back the maximised state as it
/// takes it on (on a busy machine, where the window manager has not yet taken in the close), Qt
/// reports nothing, and the program takes the window for normal while it is as large as the screen.
/// So the program asks the X server itself.

class QByteArray;
class QRect;
class QWidget;

/// Whether the window manager keeps \a pWidget's window maximised (in either direction) or full
/// screen, as its _NET_WM_STATE on the X server says. False off the X window system.
bool largeOnWindowServer(const QWidget* pWidget);

/// The inside of \a pWidget's window on the screen as the X server has it now, which reports of it
/// still on their way to the program may not yet give; empty off the X window system.
QRect insideOnWindowServer(const QWidget* pWidget);

/// Puts a mark on \a pWidget's window through the program's own connection to the X server, whose
/// report reaches the program after every report of the window the X server has sent so far.
void markWindowReports(const QWidget* pWidget);
/// The X window whose mark (markWindowReports) the native event \a pMessage of type \a eventType
/// reports; 0 for any other event.
unsigned long markedWindowOf(const QByteArray& eventType, const void* pMessage);

/// Asks the window manager to give \a pWidget's window, on the screen, its normal state: neither
/// maximised nor full screen. Does nothing off the X window system.
void askWindowManagerForNormalState(const QWidget* pWidget);
