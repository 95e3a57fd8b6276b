// The preference and user dialogs through the real program, driven by keys as a user does: Edit >
// Preferences opens on "General" and closes with Alt+C; the most-recently-used count changed there
// is in the user's file after File > Exit and is still what the restarted program shows. Edit >
// User settings adds a user with a password and locks the accounts with a master password; the
// new user's profile and the master password file hold salted digests only. Edit > Image Labels
// on an opened acquisition takes a typed label, and Ctrl+S writes it to the record.

#include "ProgramProcess.h"
#include "EndToEndSteps.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"

#include "hxtest/HxTest.h"

#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

using apptest::ProgramProcess;

namespace {

using apptest::kStartLimitMs;
using apptest::kStepLimitMs;
using apptest::kRetryLimitMs;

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
        apptest::openMenu(program, nMain, nPid, QStringLiteral("alt+e"));
        program.rawKeys(strKey);
        nDialog = program.waitForWindow(strTitle, kRetryLimitMs, nPid);
        if (nDialog == 0)
            program.rawKeys(QStringLiteral("Escape"));
    }
    return nDialog;
}

/// File > Exit from the main window; the program's exit code, -1000 when it did not end. A key
/// that reached the menu before it came up is lost, so a try that did not end it is made again.
int exitFromTheMenu(ProgramProcess& program, QProcess* pProcess, unsigned long nMain)
{
    const qint64 nPid = pProcess->processId();
    int nExit = -1000;
    for (int i = 0; i < 2 && nExit == -1000; ++i) {
        apptest::openMenu(program, nMain, nPid, QStringLiteral("alt+f"));
        program.rawKeys(QStringLiteral("x"));
        nExit = ProgramProcess::waitForExit(pProcess, i == 0 ? kStepLimitMs : kStepLimitMs / 2);
        if (nExit == -1000)
            program.rawKeys(QStringLiteral("Escape"));
    }
    return nExit;
}

/// The value of \a strKey in the user file text \a text ("key:<tab>value" lines); empty when absent.
QString storedValue(const QByteArray& text, const QString& strKey)
{
    const QRegularExpression oLine(QStringLiteral("(?:^|\\n)") + QRegularExpression::escape(strKey)
                                   + QStringLiteral(":\\t([^\\r\\n]*)"));
    const QRegularExpressionMatch oMatch = oLine.match(QString::fromLatin1(text));
    return oMatch.hasMatch() ? oMatch.captured(1) : QString();
}

/// \a strText as a big-endian data stream writes a text's characters.
QByteArray bigEndianUtf16(const QString& strText)
{
    QByteArray bytes;
    for (const QChar c : strText) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// The dialog opens with the General page's tab focused; four Shift+Tabs back through the unit
// boxes reach the most-recently-used count.
constexpr int kBackTabsToMruCount = 4;

/// Edit > Preferences; types \a strCount into the most-recently-used count, or, with an empty
/// text, steps the count up and down again (it keeps its value and the dialog counts it as
/// changed); then Alt+A applies and Alt+C closes (OK has no key of its own, and Return is
/// swallowed by the dialog; Apply is the step OK runs before it closes). Whether it closed.
bool setMruCountInPreferences(ProgramProcess& program, unsigned long nMain, qint64 nPid, const QString& strCount)
{
    const unsigned long nDialog =
        openFromEditMenu(program, nMain, nPid, QStringLiteral("p"), QStringLiteral("^Preferences$"));
    if (nDialog == 0)
        return false;
    for (int i = 0; i < kBackTabsToMruCount; ++i)
        program.keys(nDialog, QStringLiteral("shift+Tab"));
    if (!strCount.isEmpty()) {
        program.keys(nDialog, QStringLiteral("ctrl+a"));
        program.type(nDialog, strCount);
    } else {
        program.keys(nDialog, QStringLiteral("Up"));
        program.keys(nDialog, QStringLiteral("Down"));
    }
    program.keys(nDialog, QStringLiteral("alt+a"));
    program.keys(nDialog, QStringLiteral("alt+c"));
    return program.waitForWindowGone(QStringLiteral("^Preferences$"), kStepLimitMs, nPid);
}

} // namespace

TEST(DialogsEndToEndTest, Program_PreferencesMruCountOkExitAndRestart_CountKept)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    ProgramProcess program;
    program.addUser(QStringLiteral("ABC"));
    const QString strUserFile = program.programData() + QStringLiteral("/profiles/ABC.txt");

    QProcess* pFirst = program.start();
    const qint64 nFirst = pFirst->processId();
    const unsigned long nMain = logOn(program, nFirst);
    ASSERT_NE(nMain, 0u) << "the main window did not come up";
    ASSERT_TRUE(setMruCountInPreferences(program, nMain, nFirst, QStringLiteral("8"))) << "Preferences did not close";
    EXPECT_EQ(storedValue(hxtest::readFile(strUserFile), QStringLiteral("MRU Size")), QStringLiteral("8"))
        << "Apply did not store the count";
    ASSERT_EQ(exitFromTheMenu(program, pFirst, nMain), 0);
    EXPECT_EQ(storedValue(hxtest::readFile(strUserFile), QStringLiteral("MRU Size")), QStringLiteral("8"))
        << "the exit lost the count";

    // The restarted program shows the stored count: applying stores what the dialog shows,
    // which would be the default 5 had the count not been read back.
    QProcess* pSecond = program.start();
    const qint64 nSecond = pSecond->processId();
    const unsigned long nMainAgain = logOn(program, nSecond);
    ASSERT_NE(nMainAgain, 0u) << "the restarted main window did not come up";
    ASSERT_TRUE(setMruCountInPreferences(program, nMainAgain, nSecond, QString()));
    EXPECT_EQ(exitFromTheMenu(program, pSecond, nMainAgain), 0);
    EXPECT_EQ(storedValue(hxtest::readFile(strUserFile), QStringLiteral("MRU Size")), QStringLiteral("8"))
        << "the restarted program did not show the stored count";
}

TEST(DialogsEndToEndTest, Program_PreferencesAndUserSettings_OpenAddUserAndLockWithDigestsOnly)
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

    // Add leaves the focus on Close, outside the pages: Tab to the page tabs, Ctrl+Tab three
    // times to "Security", Tab to "Lock User Accounts" and Space open the master password group;
    // the password, its confirmation, Tab past Clear to Lock, Space.
    const QString strMaster = QStringLiteral("Kestrel-19");
    const QString strMasterFile = program.programData() + QStringLiteral("/Password.dat");
    ASSERT_TRUE(program.keys(nUsers, QStringLiteral("Tab")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(program.keys(nUsers, QStringLiteral("ctrl+Tab")));
    for (const char* pszKey : {"Tab", "space", "Tab"})
        ASSERT_TRUE(program.keys(nUsers, QLatin1String(pszKey)));
    ASSERT_TRUE(program.type(nUsers, strMaster));
    ASSERT_TRUE(program.keys(nUsers, QStringLiteral("Tab")));
    ASSERT_TRUE(program.type(nUsers, strMaster));
    for (const char* pszKey : {"Tab", "Tab", "space"})
        ASSERT_TRUE(program.keys(nUsers, QLatin1String(pszKey)));
    QString strMasterDigest;
    oClock.restart();
    while (oClock.elapsed() < kStepLimitMs) {
        strMasterDigest.clear();
        if (hxtoolkit::readMasterPasswordFile(strMasterFile, &strMasterDigest, nullptr)
            && !hxtoolkit::verifyPassword(QString(), strMasterDigest))
            break;
        QThread::msleep(100);
    }
    EXPECT_TRUE(strMasterDigest.startsWith(QLatin1String("pbkdf2-sha256$"))) << strMasterDigest.toStdString();
    EXPECT_TRUE(hxtoolkit::verifyPassword(strMaster, strMasterDigest)) << "the accounts are not locked with the typed password";
    const QByteArray lockedFile = hxtest::readFile(strMasterFile);
    for (const QString& strSecret : {strMaster, strPassword}) {
        for (const QByteArray& clear : {strSecret.toLatin1(), bigEndianUtf16(strSecret)}) {
            EXPECT_FALSE(lockedFile.contains(clear)) << "a typed password is in the master file";
            EXPECT_FALSE(hxtest::readFile(program.activityLog()).contains(clear)) << "a typed password was logged";
        }
    }
    EXPECT_EQ(QFileInfo(strMasterFile).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    EXPECT_FALSE(hxtest::readFile(strProfile).contains(strMaster.toLatin1()));
    program.keys(nUsers, QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("^User Settings$"), kStepLimitMs, nPid));

    pProcess->kill();
    ProgramProcess::waitForExit(pProcess, kStepLimitMs);
}

// The log-on dialog holds every other window of the program, at a start without users and after
// File > Logout. Escape leaves it up (only a log-on ends it), and the program's Quit, Ctrl+Q, ends
// the program quietly: exit code 0, and no message box that would wait for an answer.
TEST(DialogsEndToEndTest, Program_QuitWhileTheLogOnDialogIsUp_EndsQuietlyWithCodeZero)
{
    ASSERT_FALSE(apptest::programPath().isEmpty());
    struct Case {
        const char* what;
        bool bLogOutFirst; ///< a user logs on, then File > Logout brings the dialog up
    };
    for (const Case& c : {Case{"at a start without users", false}, Case{"after File > Logout", true}}) {
        SCOPED_TRACE(c.what);
        ProgramProcess program;
        if (c.bLogOutFirst)
            program.addUser(QStringLiteral("ABC"));
        QProcess* pProcess = program.start();
        const qint64 nPid = pProcess->processId();
        unsigned long nLogin = 0;
        if (c.bLogOutFirst) {
            const unsigned long nMain = logOn(program, nPid);
            ASSERT_NE(nMain, 0u) << "the main window did not come up";
            for (int i = 0; i < 3 && nLogin == 0; ++i) {
                apptest::openMenu(program, nMain, nPid, QStringLiteral("alt+f"));
                program.rawKeys(QStringLiteral("l"));
                nLogin = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kRetryLimitMs, nPid);
            }
        } else {
            nLogin = program.waitForWindow(QStringLiteral("^Select/Add User ID$"), kStartLimitMs, nPid);
        }
        ASSERT_NE(nLogin, 0u) << program.describeWindows(nPid).toStdString();
        ASSERT_TRUE(program.keys(nLogin, QStringLiteral("Escape")));
        ASSERT_TRUE(program.keys(nLogin, QStringLiteral("ctrl+q")));
        const int nExit = ProgramProcess::waitForExit(pProcess, kStepLimitMs);
        EXPECT_EQ(nExit, 0) << program.describeWindows(nPid).toStdString();
        if (nExit == -1000) {
            pProcess->kill();
            ProgramProcess::waitForExit(pProcess, kStepLimitMs);
            continue;
        }
        EXPECT_EQ(pProcess->exitStatus(), QProcess::NormalExit);
        // Logged on only on the log-out road, and the log was closed with no error counted.
        const QByteArray log = hxtest::readFile(program.activityLog());
        EXPECT_EQ(log.contains("Logged IN"), c.bLogOutFirst) << log.constData();
        EXPECT_EQ(log.contains("Logged OUT"), c.bLogOutFirst) << log.constData();
        EXPECT_TRUE(log.contains("Found 0 errors")) << log.constData();
    }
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
        apptest::openMenu(program, nMain, nPid, QStringLiteral("alt+e"));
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
