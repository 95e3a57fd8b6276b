#pragma once
// What the user gives the program through the window system while a step of the program is still
// working: it reaches the program as the X server delivers it, so that a step that holds the
// user's input back keeps it waiting, and one that serves it takes it, at the turn of event serving
// the test chooses.

#include <functional>

class QPoint;
class QString;
class QWidget;

namespace hxtest {

/// Sends \a pWindow, through the X server, the close a window manager sends when the user clicks
/// the close button of its title bar (a WM_DELETE_WINDOW message; the window system counts it as
/// the user's input), and waits until the program has read it without handling it: the next turn
/// of event serving that takes the user's input hands it to the window, one that holds the input
/// back keeps it until no such turn is on the stack. Called from a turn hook, the close reaches the
/// program at that turn as the user's own does. Whether it was sent and read.
bool closeAsTheWindowManager(QWidget* pWindow);

/// Types \a strKeys (xdotool's key names, for example "ctrl+o") through the X server's test
/// extension, as the user types them into the window that has the keyboard focus, which should be
/// \a pWindow's, and waits until the program has read them without handling them, as
/// closeAsTheWindowManager does for the close. Whether they were typed and read.
bool typeKeysAsTheUser(QWidget* pWindow, const QString& strKeys);

/// Clicks the left button over the middle of \a pWidget through the X server's test extension, as
/// the user clicks it there (the pointer is moved there first), and waits until the program has
/// read the pointer's events without handling them, as closeAsTheWindowManager does for the close.
/// \a pWidget's window should be on top at that point. Whether the click was given and read.
bool clickAsTheUser(QWidget* pWidget);

/// The same click over the point \a oLocal of \a pWidget (in its own coordinates), for a target
/// that is a part of a widget, such as a row of a list.
bool clickAsTheUserAt(QWidget* pWidget, const QPoint& oLocal);

/// What a program told the file manager's window during a drag: its status answers to the
/// position messages (and how many of them took the drag), and whether it finished the drop, and
/// took it.
struct DragAnswers {
    int nStatus = 0;
    int nStatusAccepting = 0;
    bool bFinished = false;
    bool bFinishedAccepted = false;
};

/// Drags the file \a strFile over \a pWindow's top-level window at \a oGlobalAt and, when \a bDrop,
/// drops it there, through the X server as a file manager does (the drag-and-drop protocol's
/// enter, position and drop messages from a window of the test's own connection), and calls
/// \a serveTurn until the program has read every message: the turns the caller gives are the
/// turns in which the program takes the drag. What the program answered in those turns goes into
/// \a pAnswers when given. Whether the messages were sent and read.
bool dragFileAsAFileManager(QWidget* pWindow, const QPoint& oGlobalAt, const QString& strFile, bool bDrop,
                            const std::function<void()>& serveTurn, DragAnswers* pAnswers = nullptr);

} // namespace hxtest
