/*
 * Runs the program as a child process in a temporary account and drives its windows through
 * xdotool, itself a short-lived process for each call. The constructor prepares the folders,
 * addUser writes profiles into them, and start points the child's environment at them, so profiles
 * have to be written before the start that should find them. Window searches poll until a match or
 * the time limit, and the ids they return are what keys and type take. Started processes stay in
 * one list that the destructor ends and frees.
 */
#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "hxtest/HxTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace apptest {

ProgramProcess::ProgramProcess()
{
    QDir().mkpath(dataHome());
    QDir().mkpath(runtimeFolder());
    // The XDG rules want the runtime folder open to its owner alone, hence 0700.
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// This body runs before the members are destroyed, so no child is still running when m_oHome
// removes its folder. Pointers handed out by start are invalid afterwards; callers must not delete
// them.
ProgramProcess::~ProgramProcess()
{
    for (QProcess* pProcess : qAsConst(m_lstProcesses)) {
        if (pProcess->state() != QProcess::NotRunning) {
            pProcess->kill();
            pProcess->waitForFinished(5000);
        }
        delete pProcess;
    }
}

void ProgramProcess::addUser(const QString& strID)
{
    hxtest::writeFile(programData() + QStringLiteral("/profiles/") + strID + QStringLiteral(".txt"),
                      "*** User Input:\r\nUser ID:\t" + strID.toLatin1() + "\r\n\r\n");
}

QProcess* ProgramProcess::start(const QStringList& lstArguments)
{
    auto* pProcess = new QProcess;
    // Starting from the test's own environment keeps DISPLAY, so the child reaches the same X
    // server.
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    oEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    oEnvironment.insert(QStringLiteral("HOME"), home());
    // A platform such as offscreen, set for the test itself, would leave the child without X
    // windows for xdotool to find.
    oEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // In an AddressSanitizer build, a leak report at exit would change the exit code that
    // waitForExit returns.
    oEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    pProcess->setProcessEnvironment(oEnvironment);
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->start(programPath(), lstArguments);
    pProcess->waitForStarted(10000);
    m_lstProcesses << pProcess;
    return pProcess;
}

int ProgramProcess::waitForExit(QProcess* pProcess, int nTimeoutMs)
{
    if (!pProcess->waitForFinished(nTimeoutMs))
        return -1000;
    // exitCode means something only after a normal exit, so a crash gives -2000. Exit codes here
    // run from 0 to 255, so neither negative value can be mistaken for one.
    return pProcess->exitStatus() == QProcess::NormalExit ? pProcess->exitCode() : -2000;
}

unsigned long ProgramProcess::waitForWindow(const QString& strPattern, int nTimeoutMs, qint64 nPid)
{
    // Other test programs share the X server: with a process ID only that program's windows count.
    QStringList lstArguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    // Without --all, xdotool accepts a window that meets either condition, so a foreign window
    // with a matching name would count.
    if (nPid > 0)
        lstArguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(nPid);
    lstArguments << QStringLiteral("--name") << strPattern;
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < nTimeoutMs) {
        QProcess oSearch;
        oSearch.start(QStringLiteral("xdotool"), lstArguments);
        if (oSearch.waitForFinished(5000)) {
            const QStringList lstIds = QString::fromLatin1(oSearch.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // A search without a match prints nothing and the polling goes on. With several
            // matches the last id listed is taken.
            if (!lstIds.isEmpty())
                return lstIds.last().toULong();
        }
        QThread::msleep(200);
    }
    return 0;
}

QStringList ProgramProcess::visibleWindows(qint64 nPid, const QString& strPattern)
{
    QProcess oSearch;
    oSearch.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(nPid),
                                              QStringLiteral("--name"), strPattern});
    if (!oSearch.waitForFinished(5000))
        return {};
    return QString::fromLatin1(oSearch.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ProgramProcess::waitForWindowGone(const QString& strPattern, int nTimeoutMs, qint64 nPid)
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

bool ProgramProcess::waitForMoreWindows(qint64 nPid, int nCount, int nTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    while (oClock.elapsed() < nTimeoutMs) {
        // The count must be exceeded: with nCount 2, the third window ends the wait. Take the
        // count before the action that opens the window.
        if (visibleWindows(nPid).size() > nCount)
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool ProgramProcess::rawKeys(const QString& strKeys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

bool ProgramProcess::xdotool(const QStringList& lstArguments)
{
    QProcess oTool;
    oTool.start(QStringLiteral("xdotool"), lstArguments);
    return oTool.waitForFinished(10000) && oTool.exitCode() == 0;
}

// The key call names no window, so the keys go to whichever has the focus; that is why the pointer
// and focus move first, and --sync waits for the focus to arrive. Only the result of sending the
// keys is returned.
bool ProgramProcess::keys(unsigned long nWindow, const QString& strKeys)
{
    const QString strId = QString::number(nWindow);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), strId, QStringLiteral("5"), QStringLiteral("5")});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), strId});
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), strKeys});
}

bool ProgramProcess::type(unsigned long nWindow, const QString& strText)
{
    const QString strId = QString::number(nWindow);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), strId});
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText});
}

} // namespace apptest
