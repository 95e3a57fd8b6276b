// The preference and user dialogs through the real program, driven by keys as a user does: Edit >
// Preferences opens on "General" and closes with Alt+C, and Edit > User settings adds a user with a
// password; the new user's profile and the master password file hold salted digests only.

#include "ProgramProcess.h"

#include "AppTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

using apptest::ProgramProcess;

namespace {

constexpr int kStartLimitMs = 90000;
constexpr int kStepLimitMs = 30000;
constexpr int kRetryLimitMs = 10000;

/// Logs on the only user (no password) and answers the main window.
unsigned long logOn(ProgramProcess& program, qint64 nPid)
{
    const unsigned long login = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs, nPid);
    if (login == 0)
        return 0;
    program.keys(login, QStringLiteral("Return"));
    for (int i = 0; i < 3 && !program.waitForWindowGone(QStringLiteral("^Select/Add User ID$"), kRetryLimitMs, nPid); ++i)
        program.keys(login, QStringLiteral("Return"));
    return program.waitForWindow(QStringLiteral("^Helvix"), kStepLimitMs, nPid);
}

/// Opens the Edit menu's entry with the mnemonic \a strKey; the window titled \a strTitle, or 0.
unsigned long openFromEditMenu(ProgramProcess& program, unsigned long nMain, qint64 nPid, const QString& strKey,
                               const QString& strTitle)
{
    unsigned long nDialog = 0;
    for (int i = 0; i < 3 && nDialog == 0; ++i) {
        const int nShown = program.visibleWindows(nPid).size();
        program.keys(nMain, QStringLiteral("alt+e"));
        program.waitForMoreWindows(nPid, nShown, kRetryLimitMs);
        program.rawKeys(strKey);
        nDialog = program.waitForWindow(strTitle, kRetryLimitMs, nPid);
        if (nDialog == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    return nDialog;
}

} // namespace

TEST(DialogsEndToEndTest, Program_PreferencesAndUserSettings_OpenAndAddUserWithDigestsOnly)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    QProcess* pProcess = program.start();
    const qint64 nPid = pProcess->processId();
    const unsigned long nMain = logOn(program, nPid);
    ASSERT_NE(nMain, 0u) << "the main window did not come up";

    // Edit > Preferences; Escape is swallowed by the dialog, Alt+C cancels it.
    const unsigned long nPreferences = openFromEditMenu(program, nMain, nPid, QStringLiteral("p"), QStringLiteral("^Preferences$"));
    ASSERT_NE(nPreferences, 0u) << "Edit > Preferences did not open the dialog";
    program.keys(nPreferences, QStringLiteral("Escape"));
    EXPECT_FALSE(program.waitForWindowGone(QStringLiteral("^Preferences$"), 1500, nPid)) << "Escape closed Preferences";
    program.keys(nPreferences, QStringLiteral("alt+c"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^Preferences$"), kStepLimitMs, nPid));

    // Edit > User settings: ID, password and confirmation, then Tab to Clear, Tab to Add, Space.
    const unsigned long nUsers = openFromEditMenu(program, nMain, nPid, QStringLiteral("u"), QStringLiteral("^User Settings$"));
    ASSERT_NE(nUsers, 0u) << "Edit > User settings did not open the dialog";
    const QString strPassword = QStringLiteral("Zebra42pw");
    ASSERT_TRUE(program.type(nUsers, QStringLiteral("xy")));
    ASSERT_TRUE(program.keys(nUsers, QStringLiteral("Tab")));
    ASSERT_TRUE(program.type(nUsers, strPassword));
    ASSERT_TRUE(program.keys(nUsers, QStringLiteral("Tab")));
    ASSERT_TRUE(program.type(nUsers, strPassword));
    for (const char* pszKey : {"Tab", "Tab", "space"})
        ASSERT_TRUE(program.keys(nUsers, QLatin1String(pszKey)));
    const QString strProfile = program.programData() + QStringLiteral("/profiles/XY.txt");
    QElapsedTimer oClock;
    oClock.start();
    while (!QFileInfo::exists(strProfile) && oClock.elapsed() < kStepLimitMs)
        QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(strProfile)) << "the new user XY was not added";
    const QByteArray profile = hxtest::readFile(strProfile);
    EXPECT_TRUE(profile.contains("pbkdf2-sha256$"));
    EXPECT_FALSE(profile.contains(strPassword.toLatin1())) << "the password is stored in the clear";
    const QByteArray master = hxtest::readFile(program.programData() + QStringLiteral("/Password.dat"));
    EXPECT_TRUE(master.startsWith(QByteArray::fromHex("a0b0c0d000000064"))) << "the master file is made on first use";
    EXPECT_FALSE(master.contains(strPassword.toLatin1()));
    EXPECT_FALSE(hxtest::readFile(program.activityLog()).contains(strPassword.toLatin1())) << "the password was logged";
    program.keys(nUsers, QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^User Settings$"), kStepLimitMs, nPid));

    pProcess->kill();
    ProgramProcess::waitForExit(pProcess, kStepLimitMs);
}
