#pragma once
/// \brief Takes in the X server's answer that a window of another program, which Qt looked
/// through for the window under the pointer, is gone.
///
/// As a modal window (a box, the log-in dialog) is hidden, Qt looks for the window under the
/// pointer, to tell it that the pointer has entered it: it asks the X server, one window at a time
/// from the screen down, which window lies under the pointer there, and the first of these are the
/// window manager's frames. The window manager takes the frame of the window just hidden away
/// meanwhile, and asked about it once it is gone, the X server answers that there is no such
/// window. Qt then finds no window under the pointer, rightly (the window is gone), and prints the
/// answer as an error ("QXcbConnection: XCB error: 3 (BadWindow) ... TranslateCoords") that nothing
/// follows. Qt asks so for every modal window it hides, and the program cannot keep it from asking
/// without giving up what it asks for; so these answers are taken in here before Qt prints them.
/// The same answer about one of the program's own windows, and every other error, reach Qt as
/// before. Installed as a native event filter on the application.

#include <QAbstractNativeEventFilter>

class QByteArray;

class CHXSForeignWindowErrors : public QAbstractNativeEventFilter {
public:
    CHXSForeignWindowErrors();
    ~CHXSForeignWindowErrors() override;
    CHXSForeignWindowErrors(const CHXSForeignWindowErrors&) = delete;
    CHXSForeignWindowErrors& operator=(const CHXSForeignWindowErrors&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, long* pResult) override;
};

/// Whether the X event \a pEvent is the error that a window which no program on the connection
/// whose window identifiers are \a nIdBase under the mask \a nIdMask made, asked about by a
/// TranslateCoordinates request, is gone (BadWindow).
bool isForeignWindowGone(const void* pEvent, unsigned int nIdBase, unsigned int nIdMask);
