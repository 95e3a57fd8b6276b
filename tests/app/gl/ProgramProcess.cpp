/*
 * Runs the program as a process of its own on an X display and works it from outside, as a user
 * would. The constructor starts a private Xvfb server or falls back to the display of the test,
 * and start() launches the program there with its home and data folders redirected. Windows are
 * then found by title and process through xdotool, and the IDs found are handed to the methods
 * that focus, type, close or take pictures. Tools and program share one display environment, so
 * they meet on the same server. The destructor ends the programs first and the server last.
 */
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "hxtest/HxTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

// Last: Xlib defines names (None, Status) that Qt's headers use otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace apptest {

namespace {

/// Starts an X server that picks a free display itself and writes its number to its standard
/// output once it takes connections; the display (":N"), empty when none came up.
QString startServer(QProcess& oServer)
{
    oServer.setStandardErrorFile(QProcess::nullDevice());
    // "-displayfd 1" sends the display number to standard output, so that channel must stay
    // readable here. "-noreset" keeps the server from resetting when its last client leaves, which
    // happens easily as each xdotool call connects and goes again.
    oServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                           QStringLiteral("-noreset")});
    if (!oServer.waitForStarted(10000))
        return QString();
    QByteArray number;
    QElapsedTimer oClock;
    oClock.start();
    // The number can arrive in pieces, and the line end marks it as complete: "1" may be the start
    // of "12". The loop also ends when the server exits, so a failed start does not cost the full
    // 30 seconds.
    while (!number.contains('\n') && oClock.elapsed() < 30000 && oServer.state() == QProcess::Running) {
        if (oServer.waitForReadyRead(1000))
            number += oServer.readAllStandardOutput();
    }
    bool bNumber = false;
    // The output "99" with its line end becomes ":99". Empty output is no number and gives an
    // empty string, which the constructor takes as having no server.
    const int nDisplay = number.trimmed().toInt(&bNumber);
    return bNumber ? QStringLiteral(":%1").arg(nDisplay) : QString();
}

} // namespace

// The path is fixed when the tests are built. It is empty when the build defines none, and callers
// can test for that.
QString programPath()
{
#ifdef HX_PROGRAM_PATH
    return QStringLiteral(HX_PROGRAM_PATH);
#else
    return QString();
#endif
}

ProgramProcess::ProgramProcess()
{
    // The folders must exist before start() points the program's XDG variables at them.
    QDir().mkpath(dataHome());
    QDir().mkpath(runtimeFolder());
    // The XDG rules demand a runtime folder that its owner alone can enter, and Qt checks this.
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Created even if the server does not come up, because the destructor uses the pointer without
    // a check.
    m_pServer = std::make_unique<QProcess>();
    m_strDisplay = startServer(*m_pServer);
    m_bOwnServer = !m_strDisplay.isEmpty();
    if (!m_bOwnServer) {
        // The server may be running without having reported a number. It is ended before the
        // display of the test takes its place.
        m_pServer->kill();
        m_pServer->waitForFinished(5000);
        m_strDisplay = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    }
}

ProgramProcess::~ProgramProcess()
{
    for (QProcess* pProcess : qAsConst(m_lstProcesses)) {
        if (pProcess->state() != QProcess::NotRunning) {
            // Killed, not asked to close: a program with an open question could otherwise hold up
            // the end of the test. Waiting afterwards lets QProcess collect the process before it
            // is deleted.
            pProcess->kill();
            pProcess->waitForFinished(5000);
        }
        // Pointers handed out by start() are owned here and end with this object.
        delete pProcess;
    }
    if (m_pServer->state() != QProcess::NotRunning) {
        // On a terminate request the X server can remove its lock file and socket, which a kill
        // would leave behind. Killing is the fallback after 5 seconds.
        m_pServer->terminate();
        if (!m_pServer->waitForFinished(5000)) {
            m_pServer->kill();
            m_pServer->waitForFinished(5000);
        }
    }
}

QProcessEnvironment ProgramProcess::displayEnvironment() const
{
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    // The own server takes every local client; the test's display may want its cookie.
    if (m_bOwnServer)
        oEnvironment.remove(QStringLiteral("XAUTHORITY"));
    // The test itself may run on another Qt platform such as offscreen. If the program inherited
    // that, it would open no X windows to be found.
    oEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A desktop session runs in a UTF-8 locale. In the C locale of a bare environment the
    // program's windows would carry ASCII legacy titles ("Helvix? 4.8.4") that no search for
    // their real titles finds.
    QString strLocale = oEnvironment.value(QStringLiteral("LC_ALL"));
    // Follows the order in which the C library looks: LC_ALL, LC_CTYPE, LANG. With LC_CTYPE=C and
    // LANG=en_US.UTF-8 the value is "C", so C.UTF-8 is set, and as LC_ALL it overrides the other
    // two.
    if (strLocale.isEmpty())
        strLocale = oEnvironment.value(QStringLiteral("LC_CTYPE"));
    if (strLocale.isEmpty())
        strLocale = oEnvironment.value(QStringLiteral("LANG"));
    if (!strLocale.contains(QLatin1String("UTF-8"), Qt::CaseInsensitive)
        && !strLocale.contains(QLatin1String("utf8"), Qt::CaseInsensitive))
        oEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return oEnvironment;
}

void ProgramProcess::addUser(const QString& strID)
{
    // The ID serves as file name and as content. The content is written as Latin-1 with CR LF line
    // ends, so the ID should keep to characters that fit both.
    hxtest::writeFile(programData() + QStringLiteral("/profiles/") + strID + QStringLiteral(".txt"),
                      "*** User Input:\r\nUser ID:\t" + strID.toLatin1() + "\r\n\r\n");
}

QProcess* ProgramProcess::start(const QStringList& lstArguments)
{
    auto* pProcess = new QProcess;
    QProcessEnvironment oEnvironment = displayEnvironment();
    // Set after the display environment, so they replace what the test inherited. The program then
    // reads and writes below the test's folders and not in the real user's home.
    oEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    oEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    oEnvironment.insert(QStringLiteral("HOME"), home());
    oEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    oEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    // In a build with the address sanitizer, leaks reported at exit would change the exit code
    // that waitForExit returns.
    oEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    pProcess->setProcessEnvironment(oEnvironment);
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    // m_strProgram takes precedence over the built-in path when it is set.
    pProcess->start(m_strProgram.isEmpty() ? programPath() : m_strProgram, lstArguments);
    pProcess->waitForStarted(10000);
    // A program that could not be started is kept and returned too; its state is then NotRunning.
    m_lstProcesses << pProcess;
    return pProcess;
}

int ProgramProcess::waitForExit(QProcess* pProcess, int nTimeoutMs)
{
    // The special values lie outside 0 to 255, the range of exit codes on Unix, so they cannot be
    // mistaken for one: -1000 when waitForFinished fails, -2000 after a crash.
    if (!pProcess->waitForFinished(nTimeoutMs))
        return -1000;
    return pProcess->exitStatus() == QProcess::NormalExit ? pProcess->exitCode() : -2000;
}

unsigned long ProgramProcess::waitForWindow(const QString& strPattern, int nTimeoutMs, qint64 nPid) const
{
    // A second start shares the server: with a process ID only that program's windows count.
    QStringList lstArguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    // By default xdotool takes windows that match any one condition. "--all" demands process and
    // name together, or a window of the right process with another title would count.
    if (nPid > 0)
        lstArguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(nPid);
    lstArguments << QStringLiteral("--name") << strPattern;
    QElapsedTimer oClock;
    oClock.start();
    // Looks every 200 ms until the time is up; a timeout of 0 returns without looking. If several
    // windows match, the last one listed is taken. The result 0 means none, as no X window has
    // that ID.
    while (oClock.elapsed() < nTimeoutMs) {
        const QStringList lstIds = xdotoolOutput(lstArguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lstIds.isEmpty())
            return lstIds.last().toULong();
        QThread::msleep(200);
    }
    return 0;
}

QString ProgramProcess::questionTitle()
{
    // xdotool reads this as a regular expression. The anchors and escaped dots make it match the
    // full title, not a longer one that contains it.
    return QString::fromUtf8("^Helvix\u2122 4\\.8\\.4$");
}

QStringList ProgramProcess::questionBoxes(qint64 nPid, unsigned long nMain) const
{
    QStringList lstBoxes;
    for (const QString& strId : visibleWindows(nPid, questionTitle()))
        if (strId.toULong() != nMain)
            lstBoxes << strId;
    return lstBoxes;
}

QStringList ProgramProcess::visibleWindows(qint64 nPid, const QString& strPattern) const
{
    // xdotool prints one decimal ID per line. When it finds nothing it exits with an error, which
    // xdotoolOutput turns into an empty string and the split into an empty list.
    return xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--all"),
                          QStringLiteral("--pid"), QString::number(nPid), QStringLiteral("--name"), strPattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ProgramProcess::describeWindows(qint64 nPid) const
{
    QStringList lstEntries;
    for (const QString& strId : visibleWindows(nPid)) {
        // One entry per window, followed by the focus, for example "4194311 'Graph', focus
        // 4194311", made to be read in a message.
        const QString strName = xdotoolOutput({QStringLiteral("getwindowname"), strId}).trimmed();
        lstEntries << QStringLiteral("%1 '%2'").arg(strId, strName);
    }
    lstEntries << QStringLiteral("focus %1").arg(focusedWindow());
    return lstEntries.join(QStringLiteral(", "));
}

bool ProgramProcess::waitForWindowGone(const QString& strPattern, int nTimeoutMs, qint64 nPid) const
{
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < nTimeoutMs) {
        if (visibleWindows(nPid, strPattern).isEmpty())
            return true;
        QThread::msleep(200);
    }
    return false;
}

bool ProgramProcess::waitForMoreWindows(qint64 nPid, int nCount, int nTimeoutMs) const
{
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < nTimeoutMs) {
        // nCount has to be taken before the step that opens a window. The number must exceed it:
        // with 2 before, the third window ends the wait.
        if (visibleWindows(nPid).size() > nCount)
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool ProgramProcess::rawKeys(const QString& strKeys) const
{
    // Goes to whichever window has the focus. Unlike keys(), it neither sets the focus nor waits
    // for the wait cursor. "--clearmodifiers" lifts held modifier keys, which would otherwise turn
    // the key into a shortcut.
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

QString ProgramProcess::xdotoolOutput(const QStringList& lstArguments, bool* pbSucceeded) const
{
    QProcess oTool;
    oTool.setProcessEnvironment(displayEnvironment());
    oTool.start(QStringLiteral("xdotool"), lstArguments);
    // Success means that the tool ended within 10 seconds with exit code 0. Output of a failed
    // call is dropped, and pbSucceeded lets a caller tell failure from a call that prints nothing.
    const bool bSucceeded = oTool.waitForFinished(10000) && oTool.exitCode() == 0;
    if (pbSucceeded)
        *pbSucceeded = bSucceeded;
    return bSucceeded ? QString::fromLatin1(oTool.readAllStandardOutput()) : QString();
}

bool ProgramProcess::xdotool(const QStringList& lstArguments) const
{
    bool bSucceeded = false;
    xdotoolOutput(lstArguments, &bSucceeded);
    return bSucceeded;
}

bool ProgramProcess::closeAsTheWindowManager(unsigned long nWindow) const
{
    QProcess oTool;
    oTool.setProcessEnvironment(displayEnvironment());
    // "-c" asks the window manager to close the window, as its close button does, so one has to
    // run on this display. "-i" makes wmctrl read the argument as an ID, not a title. True means
    // that the request went out, not that the window has closed.
    oTool.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(nWindow)});
    return oTool.waitForFinished(10000) && oTool.exitStatus() == QProcess::NormalExit && oTool.exitCode() == 0;
}

bool ProgramProcess::isTransient(unsigned long nWindow) const
{
    // A connection of its own, because the test's Qt may be connected to a different display.
    Display* pDisplay = XOpenDisplay(m_strDisplay.toLocal8Bit().constData());
    if (!pDisplay)
        return false;
    Window nFor = 0;
    // The hint can be present but name no window; that does not count as transient.
    const bool bTransient = XGetTransientForHint(pDisplay, static_cast<Window>(nWindow), &nFor) != 0 && nFor != 0;
    XCloseDisplay(pDisplay);
    return bTransient;
}

bool ProgramProcess::showsWaitCursor() const
{
    Display* pDisplay = XOpenDisplay(m_strDisplay.toLocal8Bit().constData());
    if (!pDisplay)
        return false;
    int nEvent = 0;
    int nError = 0;
    bool bWait = false;
    // XFixes has to be queried on a connection before its other requests are used.
    if (XFixesQueryExtension(pDisplay, &nEvent, &nError)) {
        // This is the cursor the display shows at the moment, whichever window sets it. The
        // pointer must therefore be over the window in question, which keys() sees to.
        if (XFixesCursorImage* pImage = XFixesGetCursorImage(pDisplay)) {
            // The cursor theme names the pointer's shapes (left_ptr, xterm, hand2...); Qt's wait and
            // busy cursors come from the theme by name or, without one, as pictures of their own
            // without a name.
            const QByteArray oName(pImage->name ? pImage->name : "");
            bWait = oName.isEmpty() || oName == "watch" || oName == "wait" || oName == "left_ptr_watch"
                || oName == "progress" || oName == "half-busy";
            // Picture and name share this one block, so the name was copied into oName before it
            // is freed.
            XFree(pImage);
        }
    }
    XCloseDisplay(pDisplay);
    return bWait;
}

bool ProgramProcess::keys(unsigned long nWindow, const QString& strKeys) const
{
    const QString strId = QString::number(nWindow);
    // Brings the pointer into the window's corner, so that the cursor read by showsWaitCursor is
    // the one this window shows.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), strId, QStringLiteral("5"), QStringLiteral("5")});
    // The user types once the wait cursor has gone: what a step that still works is given is
    // dropped, not kept for after it. A box or dialog (a window that stands for another) is
    // answered at once: a step's own question takes its answer while the step shows it busy.
    if (!isTransient(nWindow)) {
        QElapsedTimer oClock;
        oClock.start();
        // After 60 seconds the keys are sent all the same, so a cursor that never changes cannot
        // hang the test.
        while (showsWaitCursor() && oClock.elapsed() < 60000)
            QThread::msleep(20);
    }
    // Focus is set after the wait, since the step just finished may have moved it. "--sync"
    // returns once the window has the focus, and the keys that follow go to the focused window.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), strId});
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

unsigned long ProgramProcess::focusedWindow() const
{
    // Gives 0 when xdotool fails, as empty text does not convert to a number.
    return xdotoolOutput({QStringLiteral("getwindowfocus")}).trimmed().toULong();
}

unsigned long ProgramProcess::windowUnderPointer() const
{
    // "WINDOW=<id>" among the lines of the shell form.
    const QStringList lstLines =
        xdotoolOutput({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split(QLatin1Char('\n'));
    for (const QString& strLine : lstLines)
        if (strLine.startsWith(QLatin1String("WINDOW=")))
            return strLine.mid(7).trimmed().toULong();
    return 0;
}

bool ProgramProcess::type(unsigned long nWindow, const QString& strText) const
{
    const QString strId = QString::number(nWindow);
    // Focus comes first because the text goes to the focused window. There is no wait for the wait
    // cursor here, so the window should be ready for input. The return value tells about the
    // typing alone.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), strId});
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText});
}

QImage ProgramProcess::grab(unsigned long nWindow) const
{
#ifdef HX_GRAB_WINDOW_PATH
    // The test's own connection is to another display: a small program on this display takes
    // the picture.
    const QString strFile = m_oHome.path() + QStringLiteral("/grab.png");
    // All grabs share one file name. Removing the old picture keeps it from being returned as the
    // new one.
    QFile::remove(strFile);
    QProcess oGrab;
    oGrab.setProcessEnvironment(displayEnvironment());
    oGrab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    oGrab.start(QStringLiteral(HX_GRAB_WINDOW_PATH), {QString::number(nWindow), strFile});
    // A null image stands for any failure, and also for a build without the grab program, so
    // callers have to check it before they compare pixels.
    if (!oGrab.waitForFinished(30000) || oGrab.exitCode() != 0)
        return QImage();
    return QImage(strFile);
#else
    (void)nWindow;
    return QImage();
#endif
}

} // namespace apptest
