#pragma once
/// \brief The display check made before the application object is created.
///
/// Qt ends a program whose X display cannot be opened with an abort (status 134) and the advice
/// to reinstall the application, which misleads: nothing is wrong with the installation, the
/// program was started where no display is (DISPLAY unset, or naming no server). When the
/// windowing platform Qt will take is X (xcb), the program's entry opens the display itself first
/// and, when it cannot, writes displayRefusal() as one line to the standard error and ends with
/// status 1, as the processor check does. Another platform (offscreen, or a list that falls back
/// to one) is left to Qt.

#include <QByteArray>
#include <QString>

namespace hxapp {

/// Where the program's arguments and environment tell Qt which platform and display to take.
struct DisplayRequest {
    /// Whether Qt can take no platform but X: "-platform" among the arguments, else
    /// QT_QPA_PLATFORM, else Qt's default (xcb; Wayland first in a Wayland session), every entry
    /// of a ';' list of platforms to try being xcb.
    bool bXcb = true;
    /// The display asked for by "-display", else DISPLAY; empty when neither names one.
    QByteArray oDisplay;
    /// Whether the display came from "-display" (for the refusal's wording).
    bool bFromArgument = false;
};

/// The environment variables Qt chooses its platform and display by (empty when unset).
struct DisplayEnvironment {
    QByteArray oPlatform;    ///< QT_QPA_PLATFORM
    QByteArray oSessionType; ///< XDG_SESSION_TYPE: a Wayland session puts Wayland before X
    QByteArray oDisplay;     ///< DISPLAY
};

/// The environment of this process.
DisplayEnvironment processEnvironment();

/// Reads the request from the arguments and the environment as Qt reads them.
DisplayRequest displayRequest(int argc, char** argv, const DisplayEnvironment& oEnvironment);

/// Whether the X display \a oDisplay (empty: none named) takes a connection.
bool displayOpens(const QByteArray& oDisplay);

/// The one line said when the display of \a oRequest cannot be opened.
QString displayRefusal(const DisplayRequest& oRequest);

/// Checks the display the program is about to open; when Qt would take the X platform and the
/// display cannot be opened, writes the refusal to the standard error and answers false.
bool checkDisplay(int argc, char** argv);

} // namespace hxapp
