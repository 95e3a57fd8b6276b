// The program started where no display can be opened: it says so in one line and ends with status
// 1, as for an unfit processor, instead of Qt's abort and its advice to reinstall.

#include "platform/HXSDisplayCheck.h"

#include "ProgramProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Started {
    bool bEnded = false;
    QProcess::ExitStatus eStatus = QProcess::CrashExit;
    int nCode = -1;
    QString strError;
};

/// Starts the real program with \a lstArguments, DISPLAY and QT_QPA_PLATFORM as given (a null
/// text: unset), in a home of its own, and waits for its end.
Started startProgram(const QString& strDisplay, const QString& strPlatform, const QStringList& lstArguments = {})
{
    QTemporaryDir oHome;
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char* pszName : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY"})
        oEnvironment.remove(QLatin1String(pszName));
    if (!strDisplay.isNull())
        oEnvironment.insert(QStringLiteral("DISPLAY"), strDisplay);
    if (!strPlatform.isNull())
        oEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), strPlatform);
    oEnvironment.insert(QStringLiteral("HOME"), oHome.path());
    oEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), oHome.path() + QStringLiteral("/data"));
    oEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), oHome.path() + QStringLiteral("/config"));
    oEnvironment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess oProgram;
    oProgram.setProcessEnvironment(oEnvironment);
    oProgram.start(apptest::programPath(), lstArguments);
    Started oStarted;
    // The limit only bounds a program that would not end; the program is expected to end at once.
    oStarted.bEnded = oProgram.waitForStarted(10000) && oProgram.waitForFinished(60000);
    if (!oStarted.bEnded) {
        oProgram.kill();
        oProgram.waitForFinished(5000);
        return oStarted;
    }
    oStarted.eStatus = oProgram.exitStatus();
    oStarted.nCode = oProgram.exitCode();
    oStarted.strError = QString::fromLocal8Bit(oProgram.readAllStandardError());
    return oStarted;
}

} // namespace

// No server behind DISPLAY, or none named, with Qt's default platform or X asked for by name: the
// one line, naming what was tried, and status 1.
TEST(StartWithoutDisplay, NoDisplay_OneLineAndStatusOne)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    struct Case {
        const char* name;
        QString display;
        QString platform;
        QStringList arguments;
        QString line;
    };
    const QString unset;
    const QString own = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const std::vector<Case> cases = {
        {"DISPLAY naming no server", QStringLiteral(":99999"), unset, {},
         QStringLiteral("Helvix cannot start: no display could be opened (DISPLAY=:99999).\n")},
        {"the same with X asked for", QStringLiteral(":99999"), QStringLiteral("xcb"), {},
         QStringLiteral("Helvix cannot start: no display could be opened (DISPLAY=:99999).\n")},
        {"DISPLAY unset", unset, unset, {},
         QStringLiteral("Helvix cannot start: no display could be opened (DISPLAY is not set).\n")},
        {"DISPLAY unset, X asked for", unset, QStringLiteral("xcb"), {},
         QStringLiteral("Helvix cannot start: no display could be opened (DISPLAY is not set).\n")},
        {"-display naming no server beside a DISPLAY that opens", own, unset,
         {QStringLiteral("-display"), QStringLiteral(":99998")},
         QStringLiteral("Helvix cannot start: no display could be opened (-display :99998).\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started = startProgram(c.display, c.platform, c.arguments);
        ASSERT_TRUE(started.bEnded) << "the program did not end";
        EXPECT_EQ(started.eStatus, QProcess::NormalExit) << started.strError.toStdString();
        EXPECT_EQ(started.nCode, 1) << started.strError.toStdString();
        EXPECT_EQ(started.strError, c.line);
        EXPECT_FALSE(started.strError.contains(QLatin1String("Reinstalling")));
    }
}

// Which platform and display Qt takes, read as Qt reads them: only a start that can take nothing but
// X is checked; "-platform" and "-display" (also with two dashes) come before the environment.
TEST(StartWithoutDisplay, DisplayRequest_ArgumentsOverTheEnvironment)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        hxapp::DisplayEnvironment environment;
        bool xcb;
        const char* display;
        bool fromArgument;
    };
    const std::vector<Case> cases = {
        {"nothing asked: Qt's default, X", {}, {"", "", ":1"}, true, ":1", false},
        {"X by the environment, with an option", {}, {"xcb:nograb", "", ":1"}, true, ":1", false},
        {"offscreen by the environment", {}, {"offscreen", "", ""}, false, "", false},
        {"a list that falls back to offscreen", {}, {"xcb;offscreen", "", ":1"}, false, ":1", false},
        {"a Wayland session tries Wayland first", {}, {"", "wayland", ""}, false, "", false},
        {"an X session", {}, {"", "x11", ":2"}, true, ":2", false},
        {"-platform over the environment", {"-platform", "offscreen"}, {"xcb", "", ""}, false, "", false},
        {"--platform xcb over offscreen", {"--platform", "xcb"}, {"offscreen", "", ":3"}, true, ":3", false},
        {"-display over DISPLAY", {"-display", ":7"}, {"", "", ":3"}, true, ":7", true},
        {"--display", {"--display", ":8"}, {"", "", ""}, true, ":8", true},
        {"-display without its value", {"-display"}, {"", "", ":3"}, true, ":3", false},
        {"the program's own arguments are left alone", {"-sla", "file.txt"}, {"", "", ":4"}, true, ":4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> storage{QByteArray("Helvix")};
        for (const char* pszArgument : c.arguments)
            storage.emplace_back(pszArgument);
        std::vector<char*> argv;
        for (QByteArray& oArgument : storage)
            argv.push_back(oArgument.data());
        const hxapp::DisplayRequest request = hxapp::displayRequest(int(argv.size()), argv.data(), c.environment);
        EXPECT_EQ(request.bXcb, c.xcb);
        EXPECT_EQ(request.oDisplay, QByteArray(c.display));
        EXPECT_EQ(request.bFromArgument, c.fromArgument);
    }
    // The test's own display opens; a display without a server and none named do not.
    EXPECT_TRUE(hxapp::displayOpens(qgetenv("DISPLAY")));
    EXPECT_FALSE(hxapp::displayOpens(":99999"));
    EXPECT_FALSE(hxapp::displayOpens(QByteArray()));
}
