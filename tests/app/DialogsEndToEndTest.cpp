// The preference and user dialogs through the real program, driven by keys as a user does: Edit >
// Preferences opens on "General" and closes with Alt+C, and Edit > User settings adds a user with a
// password; the new user's profile and the master password file hold salted digests only. Edit >
// Image Labels on an opened acquisition takes a typed label, and Ctrl+S writes it to the record.

#include "ProgramProcess.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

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

TEST(DialogsEndToEndTest, Program_ImageLabelsTypedOkAndSaved_RecordHoldsTheLabel)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("E2ELABEL00000000001");
    spec.nSize = 32;
    const QString strFolder = hxacqgen::writeAcquisition(program.home() + QStringLiteral("/acquisitions"), spec);
    ASSERT_FALSE(strFolder.isEmpty());
    QProcess* pProcess = program.start();
    const qint64 nPid = pProcess->processId();
    const unsigned long nMain = logOn(program, nPid);
    ASSERT_NE(nMain, 0u) << "the main window did not come up";

    // File > Open with Ctrl+O, the record's path typed.
    unsigned long nOpen = 0;
    for (int i = 0; i < 3 && nOpen == 0; ++i) {
        program.keys(nMain, QStringLiteral("ctrl+o"));
        nOpen = program.waitForWindow(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, nPid);
    }
    ASSERT_NE(nOpen, 0u) << "File > Open did not ask for a file";
    ASSERT_TRUE(program.type(nOpen, strFolder + QStringLiteral("/ClickInfo.txt")));
    program.keys(nOpen, QStringLiteral("Return"));
    for (int i = 0; i < 2 && !program.waitForWindowGone(QStringLiteral("^Choose a file to open$"), kRetryLimitMs, nPid); ++i)
        program.keys(nOpen, QStringLiteral("Return"));
    const unsigned long nImage =
        program.waitForWindow(QStringLiteral("^") + spec.strClickNumber + QStringLiteral("$"), kStepLimitMs, nPid);
    ASSERT_NE(nImage, 0u) << "the acquisition's window did not come up";

    // Edit > Image Labels (the menu bar is the main window's; the image window stays the active
    // data window); Tab to the first label ("User"), type over it, and Return for OK.
    unsigned long nLabels = 0;
    for (int i = 0; i < 3 && nLabels == 0; ++i) {
        const int nShown = program.visibleWindows(nPid).size();
        program.keys(nMain, QStringLiteral("alt+e"));
        program.waitForMoreWindows(nPid, nShown, kRetryLimitMs);
        program.rawKeys(QStringLiteral("l"));
        nLabels = program.waitForWindow(QStringLiteral("^Edit Image Labels"), kRetryLimitMs, nPid);
        if (nLabels == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    ASSERT_NE(nLabels, 0u) << "Edit > Image Labels did not open the dialog";
    ASSERT_TRUE(program.keys(nLabels, QStringLiteral("Tab")));
    ASSERT_TRUE(program.type(nLabels, QStringLiteral("Mouse77")));
    ASSERT_TRUE(program.keys(nLabels, QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("^Edit Image Labels"), kStepLimitMs, nPid)) << "OK did not close";

    // Ctrl+S in the image window writes the analysed record with the label.
    const QString strRecord = strFolder + QStringLiteral("/AnalyzedClickInfo.txt");
    QElapsedTimer oClock;
    oClock.start();
    bool bSaved = false;
    for (int i = 0; i < 3 && !bSaved; ++i) {
        program.keys(nImage, QStringLiteral("ctrl+s"));
        while (!(bSaved = hxtest::readFile(strRecord).contains("Mouse77")) && oClock.elapsed() < kStepLimitMs * (i + 1))
            QThread::msleep(100);
    }
    EXPECT_TRUE(bSaved) << "the saved record does not hold the typed label";
    const QByteArray record = hxtest::readFile(strRecord);
    EXPECT_TRUE(record.contains("User ID:\tABC")) << record.constData();

    pProcess->kill();
    ProgramProcess::waitForExit(pProcess, kStepLimitMs);
}
