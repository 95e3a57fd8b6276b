/*
 * Finds out, ahead of Qt, whether the X display it would use can be opened. checkDisplay() takes a
 * snapshot of the environment, lets displayRequest() work out platform and display from it and the
 * arguments, and tries a real connection if X is the sole platform. A failed try yields the
 * refusal line. Parsing and wording take their input as parameters, so they can run without
 * touching the process's environment.
 */
#include "platform/HXSDisplayCheck.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace hxapp {

namespace {

QByteArray variable(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue ? QByteArray(pszValue) : QByteArray();
}

/// An argument as Qt compares it: "--name" counts as "-name".
QByteArray option(const char* pszArgument)
{
    QByteArray oArgument(pszArgument);
    if (oArgument.startsWith("--"))
        oArgument.remove(0, 1);
    return oArgument;
}

/// Whether every platform of a ';' list ("xcb", "xcb:option", "wayland;xcb") is X.
bool onlyXcb(const QByteArray& oPlatforms)
{
    const QList<QByteArray> lstEntries = oPlatforms.split(';');
    for (const QByteArray& oEntry : lstEntries) {
        const QByteArray oName = oEntry.split(':').first().trimmed().toLower();
        // One other entry settles it: "wayland;xcb" gives false, and so does "xcb;" through its
        // empty last entry. "XCB:option" gives true, because case, outer spaces and the text after
        // ':' do not count.
        if (oName != "xcb")
            return false;
    }
    return true;
}

} // namespace

DisplayEnvironment processEnvironment()
{
    DisplayEnvironment oEnvironment;
    oEnvironment.oPlatform = variable("QT_QPA_PLATFORM");
    oEnvironment.oSessionType = variable("XDG_SESSION_TYPE");
    oEnvironment.oDisplay = variable("DISPLAY");
    return oEnvironment;
}

DisplayRequest displayRequest(int argc, char** argv, const DisplayEnvironment& oEnvironment)
{
    // Qt's own order: its default, put after Wayland in a Wayland session; the environment's
    // platform over that; "-platform" over both.
    QByteArray oPlatforms = oEnvironment.oSessionType == "wayland" ? QByteArray("wayland;xcb") : QByteArray("xcb");
    if (!oEnvironment.oPlatform.isEmpty())
        oPlatforms = oEnvironment.oPlatform;
    DisplayRequest oRequest;
    oRequest.oDisplay = oEnvironment.oDisplay;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const QByteArray oOption = option(argv[i]);
        // The value is consumed together with its option, so it is not read as an option itself. A
        // repeated option overrides the earlier one, and one in the last place has no value and is
        // ignored.
        if (oOption == "-platform" && i + 1 < argc) {
            oPlatforms = argv[++i];
        } else if (oOption == "-display" && i + 1 < argc) {
            oRequest.oDisplay = argv[++i];
            oRequest.bFromArgument = true;
        }
    }
    oRequest.bXcb = onlyXcb(oPlatforms);
    return oRequest;
}

bool displayOpens(const QByteArray& oDisplay)
{
    // With no name the X library finds none either: the connection fails as Qt's would.
    if (oDisplay.isEmpty())
        return false;
    xcb_connection_t* pConnection = xcb_connect(oDisplay.constData(), nullptr);
    // xcb_connect() reports failure through the error state of the object it returns, so a
    // non-null pointer proves nothing. A failed connection still has to be disconnected to free
    // it.
    const bool bOpened = pConnection && xcb_connection_has_error(pConnection) == 0;
    if (pConnection)
        xcb_disconnect(pConnection);
    return bOpened;
}

QString displayRefusal(const DisplayRequest& oRequest)
{
    QString strWhere;
    if (oRequest.oDisplay.isEmpty())
        strWhere = QStringLiteral("DISPLAY is not set");
    else if (oRequest.bFromArgument)
        strWhere = QStringLiteral("-display %1").arg(QString::fromLocal8Bit(oRequest.oDisplay));
    else
        strWhere = QStringLiteral("DISPLAY=%1").arg(QString::fromLocal8Bit(oRequest.oDisplay));
    return QStringLiteral("Helvix cannot start: no display could be opened (%1).\n").arg(strWhere);
}

bool checkDisplay(int argc, char** argv)
{
    const DisplayRequest oRequest = displayRequest(argc, argv, processEnvironment());
    // If Qt may take another platform, the short circuit skips the connection and the start goes
    // on.
    if (!oRequest.bXcb || displayOpens(oRequest.oDisplay))
        return true;
    const QByteArray oLine = displayRefusal(oRequest).toLocal8Bit();
    std::fwrite(oLine.constData(), 1, std::size_t(oLine.size()), stderr);
    std::fflush(stderr);
    return false;
}

} // namespace hxapp
