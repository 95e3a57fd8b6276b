// The user settings dialog and its master password file: adding users, changing passwords,
// deleting users, locking and unlocking; the file's layout, damaged files, failed writes and that
// no typed text or digest ever reaches the activity log.

#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"
#include "ui_CHXSUsersettingsDialog.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/statistics/CHXSCSVParser.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "ToolkitTestSupport.h"

#include "hxtest/EnforcedFileModes.h"
#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using hxtoolkittest::PreferenceRoot;

namespace {

/// Keeps every message posted to the activity log while it lives.
class LogMessages : public QObject {
public:
    // A filter on the application object sees the events of the other objects in its thread, so
    // the test needs no access to the log's own receiver.
    LogMessages()
    {
        beginLog(QStringLiteral("Helvix test"));
        qApp->installEventFilter(this);
    }
    ~LogMessages() override
    {
        // The filter goes before the log closes, so nothing sent while closing reaches an object
        // that is being destroyed.
        qApp->removeEventFilter(this);
        closeLog();
    }
    // Returning true stops the event here, so the log's receiver never gets the message; other
    // events pass on unchanged.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The type check makes the cast below valid; other event classes have no message.
        if (pEvent->type() == CHXSLogEvent::EventType) {
            messages << static_cast<CHXSLogEvent*>(pEvent)->logMessage();
            return true;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
    // Log messages arrive as posted events, so they are delivered first. Despite its name this
    // does not empty the list: a later call returns the earlier messages again.
    QStringList take()
    {
        QCoreApplication::processEvents();
        return messages;
    }
    /// Fails when any message holds one of \a secrets.
    void expectNoneOf(const QStringList& secrets)
    {
        for (const QString& strMessage : take()) {
            for (const QString& strSecret : secrets) {
                // An empty string is contained in every message, so checking for it would always
                // fail. The failure text leaves out the secret itself.
                if (!strSecret.isEmpty()) {
                    EXPECT_FALSE(strMessage.contains(strSecret)) << "a secret reached the log";
                }
            }
        }
    }
    QStringList messages;
};

// Builds the older file by hand so that tests do not depend on the code that writes it. Magic and
// version take 4 bytes each; a string takes a 4-byte length and 2 bytes per character. With a
// 32-digit digest that is 8 + (4 + 32) + (4 + 64) = 112 bytes. The default arguments give a
// well-formed header; damaged files override them.
QByteArray legacyFile(const QString& strDigest, quint32 nMagic = 0xA0B0C0D0, qint32 nVersion = 100)
{
    QByteArray bytes;
    QDataStream oStream(&bytes, QIODevice::WriteOnly);
    oStream.setByteOrder(QDataStream::BigEndian);
    oStream << nMagic << nVersion;
    // Fixes how strings are encoded, whatever Qt version runs the test. The two integers written
    // before it do not depend on this setting.
    oStream.setVersion(QDataStream::Qt_4_0);
    oStream << QStringLiteral("Master password:") << strDigest;
    return bytes;
}

// Replaces the field's text as a user would, with one key event per character, so handlers that
// run on each keystroke are exercised. An empty text just clears the field.
void typeInto(QLineEdit* pEdit, const QString& strText)
{
    pEdit->setFocus();
    pEdit->clear();
    // Key events exist for ASCII only; other scripts arrive as the input method's text.
    bool bAscii = true;
    for (const QChar c : strText)
        bAscii = bAscii && c.unicode() < 128;
    // The insert call changes the field in a single step, so such text triggers the dialog's
    // handlers once instead of once per character.
    if (bAscii)
        QTest::keyClicks(pEdit, strText);
    else
        pEdit->insert(strText);
}

class UserSettings : public ::testing::Test {
protected:
    void SetUp() override { m_pActive = m_oRoot.activate(QStringLiteral("ABC")); }
    // The session clock is static and shared by all dialogs, so a test that sets one must not
    // leave it to the next test.
    void TearDown() override { CHXSUsersettingsDialog::setSessionClock(nullptr); }
    QString masterFile() const { return m_oRoot.programData() + QStringLiteral("/Password.dat"); }
    /// Waits for the typing pause to pass and the verification to run.
    static void settle(CHXSUsersettingsDialog& oDialog)
    {
        // Waiting through qWait keeps the event loop running, which the dialog's delay timer needs
        // in order to fire. The extra 100 ms is a margin over the dialog's own delay.
        QTest::qWait(CHXSUsersettingsDialog::kVerifyDelayMs + 100);
        Q_UNUSED(oDialog);
    }
    /// Locks the accounts with \a strMaster through the Security tab.
    static void lock(CHXSUsersettingsDialog& oDialog, const QString& strMaster)
    {
        Ui::CHXSUsersettingsDialog& u = *oDialog.form();
        u.m_pTabWidget->setCurrentIndex(3);
        u.m_pLockUserButton->click();
        typeInto(u.m_pMasterPassUnlockLineEdit_3, strMaster);
        typeInto(u.m_pMastrerConfirmPassLineEdit_3, strMaster);
        // Two equal entries enable the button at once, with no pause to wait for. A failed
        // assertion here leaves just this helper, so callers check the lock state themselves.
        ASSERT_TRUE(u.m_pAddMasterPassBtn_3->isEnabled());
        u.m_pAddMasterPassBtn_3->click();
    }

    PreferenceRoot m_oRoot;
    CPLPreferenceUser* m_pActive = nullptr;
};

} // namespace

TEST(UserSettingsRules, CheckNewUser_StatusTable)
{
    const QStringList existing = {QStringLiteral("ABC")};
    // Status text and permission are separate results: an empty status goes with a refusal when
    // the form is blank and with a permission when the input is fine. An empty password is allowed
    // if the confirmation is empty too, and "pw" against "pW" shows that the comparison respects
    // case.
    const struct {
        const char *id, *pass, *confirm, *status;
        bool allowed;
    } cases[] = {
        {"", "", "", "", false},
        {"", "x", "", "Enter user name", false},
        {"A", "", "", "User ID must be 2 or 3 letters, A-Z", false},
        {"ABC", "", "", "User already exists", false},
        {"AB", "", "", "", true},
        {"XY", "pw", "pw", "", true},
        {"XY", "pw", "pW", "Passwords not matching", false},
    };
    for (const auto& c : cases) {
        const hxtoolkit::SAddUserCheck oCheck =
            hxtoolkit::checkNewUser(QString::fromLatin1(c.id), QString::fromLatin1(c.pass), QString::fromLatin1(c.confirm), existing);
        EXPECT_EQ(oCheck.strStatus, QString::fromLatin1(c.status)) << c.id << "/" << c.pass << "/" << c.confirm;
        EXPECT_EQ(oCheck.bAllowed, c.allowed) << c.id;
    }
}

TEST_F(UserSettings, FreshInstall_FileWrittenUnlockedThenLockedAndUnlocked)
{
    LogMessages oLog;
    {
        // No master password file exists yet, so opening the dialog has to create it.
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        Ui::CHXSUsersettingsDialog& u = *oDialog.form();
        EXPECT_EQ(oDialog.windowTitle(), QStringLiteral("User Settings"));
        EXPECT_EQ(u.m_pTabWidget->currentIndex(), 0);
        EXPECT_FALSE(oDialog.isLocked());
        const QByteArray bytes = hxtest::readFile(masterFile());
        ASSERT_FALSE(bytes.isEmpty()) << "the file is created";
        // The first eight bytes are the magic number and the version, both big-endian: hex 64 is
        // 100, the same version that legacyFile writes.
        EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("a0b0c0d000000064")));
        QString strDigest;
        ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strDigest, nullptr));
        EXPECT_TRUE(strDigest.startsWith(QStringLiteral("pbkdf2-sha256$")));
        // The fixed part is 8 bytes of header, 36 for the label string and 4 for the digest's
        // length, 48 in all; the digest adds 2 bytes per character.
        EXPECT_EQ(bytes.size(), 48 + 2 * strDigest.size());
        // There is no separate flag for "unlocked": the accounts are unlocked when the stored
        // digest is that of the empty text.
        EXPECT_TRUE(hxtoolkit::verifyPassword(QString(), strDigest));
        // Three bits are looked at together and one may be set, so the check fails both when
        // others cannot read and when group or others can write.
        EXPECT_EQ(QFileInfo(masterFile()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
                  QFile::ReadOther)
            << "readable by every user, writable by the owner only";
        u.m_pTabWidget->setCurrentIndex(3);
        EXPECT_TRUE(u.m_pSecurityStatusLabel_3_2->text().contains(QStringLiteral("<b>Unlocked</b>")));
        EXPECT_EQ(u.m_pLockUserButton->text(), QStringLiteral("Lock User Accounts"));
        // This password has characters beyond ASCII, so it shows that the digest covers the whole
        // text and not a reduced form of it.
        lock(oDialog, QStringLiteral("Mäster-秘密"));
        EXPECT_TRUE(oDialog.isLocked());
        EXPECT_TRUE(u.m_pSecurityStatusLabel_3_2->text().contains(QStringLiteral("<b>Locked</b>")));
        // The dialog is never shown in this test, so isVisible would be false throughout; isHidden
        // reports whether the widget itself has been hidden.
        EXPECT_FALSE(u.groupBox_4->isHidden()) << "the change group shows while locked";
        EXPECT_TRUE(u.m_pMastrerConfirmPassLineEdit_3->isHidden());
    }
    const QByteArray locked = hxtest::readFile(masterFile());
    QString strLocked;
    ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strLocked, nullptr));
    EXPECT_TRUE(strLocked.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_TRUE(hxtoolkit::verifyPassword(QStringLiteral("Mäster-秘密"), strLocked));
    const QString strTyped = QStringLiteral("Mäster-秘密");
    // The in-memory form of the password, 2 bytes per character, to look for next to the UTF-8
    // form.
    QByteArray utf16(reinterpret_cast<const char*>(strTyped.utf16()), strTyped.size() * 2);
    EXPECT_FALSE(locked.contains(strTyped.toUtf8())) << "the typed text is never stored";
    EXPECT_FALSE(locked.contains(QByteArray::fromRawData(utf16.constData(), utf16.size())));

    // A second dialog knows the lock state from the file alone, so this shows that the lock
    // outlasts the dialog that set it.
    CHXSUsersettingsDialog oAgain(nullptr, true, Qt::WindowFlags());
    Ui::CHXSUsersettingsDialog& u = *oAgain.form();
    EXPECT_TRUE(oAgain.isLocked());
    u.m_pTabWidget->setCurrentIndex(3);
    EXPECT_TRUE(u.m_pSecurityStatusLabel_3_2->text().contains(QStringLiteral("Currently User Accounts are ")));
    EXPECT_TRUE(u.m_pSecurityStatusLabel_3_2->text().contains(QStringLiteral("<b>Locked</b>")));
    u.m_pLockUserButton->click();
    typeInto(u.m_pMasterPassUnlockLineEdit_3, QStringLiteral("wrong"));
    // The check of a typed master password runs after a pause in typing, so the verdict is read
    // once that pause is over.
    settle(oAgain);
    EXPECT_EQ(u.m_pSecurityStatusLabel_3->text(), QStringLiteral("Incorrect master password"));
    EXPECT_FALSE(u.m_pAddMasterPassBtn_3->isEnabled());
    typeInto(u.m_pMasterPassUnlockLineEdit_3, QStringLiteral("Mäster-秘密"));
    settle(oAgain);
    ASSERT_TRUE(u.m_pAddMasterPassBtn_3->isEnabled()) << "passwords in any script verify";
    u.m_pAddMasterPassBtn_3->click();
    EXPECT_FALSE(oAgain.isLocked());
    QString strDigest;
    ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strDigest, nullptr));
    // Unlocking stores the digest of the empty text again, the same state as after a fresh start.
    EXPECT_TRUE(hxtoolkit::verifyPassword(QString(), strDigest));
    oLog.expectNoneOf({QStringLiteral("Mäster-秘密"), QStringLiteral("wrong"), strDigest});
}

TEST_F(UserSettings, LegacyFiles_ReadAndRewrittenInSaltedForm)
{
    const QString strEmptyMd5 = getMD5String(QString());
    // Pins the older digest format to 32 lower-case hex digits, on which the size of 112 bytes
    // checked next depends.
    ASSERT_EQ(strEmptyMd5, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    const QByteArray legacy = legacyFile(strEmptyMd5);
    ASSERT_EQ(legacy.size(), 112);
    hxtest::writeFile(masterFile(), legacy);
    {
        // Opening only reads the file; locking then writes it in the salted form.
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        EXPECT_FALSE(oDialog.isLocked());
        EXPECT_TRUE(oDialog.isEqualToMasterPassword(QString()));
        // An old file with an empty password opens unlocked, and reading it must not convert it;
        // the new form comes with the first change that is saved.
        EXPECT_EQ(hxtest::readFile(masterFile()), legacy) << "loading only reads";
        lock(oDialog, QStringLiteral("secret"));
        EXPECT_TRUE(oDialog.isLocked());
        QString strDigest;
        ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strDigest, nullptr));
        EXPECT_TRUE(strDigest.startsWith(QStringLiteral("pbkdf2-sha256$"))) << "rewritten by the lock";
        EXPECT_TRUE(hxtoolkit::verifyPassword(QStringLiteral("secret"), strDigest));
    }
    // A legacy locked file unlocks with its password, and that action rewrites it.
    hxtest::writeFile(masterFile(), legacyFile(getMD5String(QStringLiteral("opensesame"))));
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    ASSERT_TRUE(oDialog.isLocked());
    // Recognising an old digest must not write either, so the file still has its first size here.
    EXPECT_EQ(hxtest::readFile(masterFile()).size(), 112) << "validation alone never writes";
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    u.m_pTabWidget->setCurrentIndex(3);
    u.m_pLockUserButton->click();
    typeInto(u.m_pMasterPassUnlockLineEdit_3, QStringLiteral("opensesame"));
    settle(oDialog);
    ASSERT_TRUE(u.m_pAddMasterPassBtn_3->isEnabled());
    u.m_pAddMasterPassBtn_3->click();
    EXPECT_FALSE(oDialog.isLocked());
    // The salted digest is longer than 32 characters, so a rewritten file has to be larger than
    // the 112 bytes of the old form.
    EXPECT_GT(hxtest::readFile(masterFile()).size(), 112);
}

// An old-format master password file that cannot be written (mode 0444, which counts also for
// root) is read and used as it is: opening the dialog brings up no box and logs no write failure,
// and a password change that the master password allows goes through without a box while the
// file keeps its bytes.
TEST_F(UserSettings, LegacyReadOnlyFiles_OpeningAndMasterActionsShowNoBoxFileKept)
{
    m_oRoot.activate(QStringLiteral("XY"));
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    // Activating XY made it the active user. ABC is put back so that XY is the other user, whose
    // password needs the master password.
    pManager->setActiveUser(static_cast<unsigned int>(pManager->getUserIndex(QStringLiteral("ABC"))));
    const struct {
        const char* what;
        QString master; ///< the old file's password; empty: unlocked
    } cases[] = {{"unlocked", QString()}, {"locked", QStringLiteral("opensesame")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray legacy = legacyFile(getMD5String(c.master));
        // Starts each round with a new file, so neither content nor mode comes over from the round
        // before.
        QFile::remove(masterFile());
        hxtest::writeFile(masterFile(), legacy);
        // The mode is set after writing, since a read-only file could not be filled.
        ASSERT_TRUE(hxtest::setFileMode(masterFile(), 0444));
        LogMessages oLog;
        // Created before the dialog, so that a box opened while the dialog starts up would be
        // recorded and closed instead of blocking the test.
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok);
        {
            CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
            EXPECT_EQ(oDialog.isLocked(), !c.master.isEmpty());
            EXPECT_FALSE(oDialog.isMasterFileUnusable());
            EXPECT_TRUE(oDialog.isEqualToMasterPassword(c.master));
            // An unlocked file has no master password to act with, so the password change runs in
            // the locked round only.
            if (!c.master.isEmpty()) {
                // The other user's password, allowed by the master password.
                Ui::CHXSUsersettingsDialog& u = *oDialog.form();
                u.m_pTabWidget->setCurrentIndex(1);
                u.m_pChangePassUserName_1->setCurrentIndex(u.m_pChangePassUserName_1->findText(QStringLiteral("XY")));
                typeInto(u.m_pMasterPassLineEdit_1, c.master);
                typeInto(u.m_pNewUserPassLineEdit_1, QStringLiteral("n3w"));
                typeInto(u.m_pNewUserConfirmPassLineEdit_1, QStringLiteral("n3w"));
                // Polls for the result for up to ten seconds instead of waiting a fixed time,
                // because the check starts after a pause and deriving the key takes a while.
                ASSERT_TRUE(QTest::qWaitFor([&] { return u.m_pSubmitChangePassBtn->isEnabled(); }, 10000));
                u.m_pSubmitChangePassBtn->click();
                CPLPreferenceUser* pOther = (*pManager)[static_cast<unsigned int>(pManager->getUserIndex(QStringLiteral("XY")))];
                ASSERT_NE(pOther, nullptr);
                QString strDigest;
                pOther->getUserPass(&strDigest);
                EXPECT_TRUE(hxtoolkit::verifyPassword(QStringLiteral("n3w"), strDigest));
                // Changing a user's password with the master password's permission does not unlock
                // the accounts.
                EXPECT_TRUE(oDialog.isLocked());
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(oBoxes.texts().isEmpty()) << oBoxes.texts().join(QStringLiteral(" | ")).toStdString();
        // Any message that names the file counts, so a logged write failure would be found
        // whatever its wording.
        EXPECT_TRUE(oLog.take().filter(QStringLiteral("Password.dat")).isEmpty()) << oLog.messages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(hxtest::readFile(masterFile()), legacy);
        EXPECT_EQ(hxtest::fileMode(masterFile()), 0444);
        // Makes the file writable again, so the next round can replace it.
        ASSERT_TRUE(hxtest::setFileMode(masterFile(), 0644));
    }
}

// A master password file that exists but cannot be opened gives no magic number: it is logged as a
// file of a bad format, the accounts stay locked and cannot be unlocked, and the file is left.
TEST_F(UserSettings, UnopenableFile_LoggedAsBadFormatAndLocked)
{
    // The content is a well-formed file whose digest is that of the empty text. Had it been read,
    // the accounts would be unlocked, so the locked state below comes from the failed opening
    // alone.
    const QByteArray bytes = legacyFile(hxtoolkit::makePasswordDigest(QString()));
    hxtest::writeFile(masterFile(), bytes);
    ASSERT_TRUE(hxtest::setFileMode(masterFile(), 0));
    LogMessages oLog;
    {
        // Makes file modes count for this process even when the tests run as root; the next two
        // lines confirm it before the dialog is opened.
        hxtest::EnforcedFileModes oModes;
        ASSERT_TRUE(oModes.isActive());
        ASSERT_FALSE(QFileInfo(masterFile()).isReadable());
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        EXPECT_TRUE(oDialog.isLocked());
        EXPECT_TRUE(oDialog.isMasterFileUnusable());
        // An unreadable file must not pass for an empty password, or taking away read permission
        // would unlock the accounts.
        EXPECT_FALSE(oDialog.isEqualToMasterPassword(QString()));
    }
    const QStringList logged = oLog.take();
    EXPECT_TRUE(logged.contains(QStringLiteral("Password.dat: Bad file format"))) << logged.join(QStringLiteral(" | ")).toStdString();
    // The mode has to be restored before the bytes can be read back and compared.
    ASSERT_TRUE(hxtest::setFileMode(masterFile(), 0644));
    EXPECT_EQ(hxtest::readFile(masterFile()), bytes);
}

TEST_F(UserSettings, DamagedFiles_LockedUnusableAndLogged)
{
    const QByteArray good = legacyFile(hxtoolkit::makePasswordDigest(QString()));
    // The first two files are sound except for the magic number or the version. Cutting at 60
    // bytes leaves the header, the label and the digest's length (48 bytes) but just 12 bytes of
    // the digest. The oversize file has 5120 bytes after a valid one. The last three have a sound
    // layout around a digest that is empty or has an iteration count out of range.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* logged;
    } cases[] = {
        {"bad magic", legacyFile(getMD5String(QString()), 0x01020304), "Password.dat: Bad file format"},
        {"wrong version", legacyFile(getMD5String(QString()), 0xA0B0C0D0, 99), "Password.dat: Wrong version"},
        {"truncated", good.left(60), "Password.dat: corrupt password file."},
        {"oversize", good + QByteArray(5 * 1024, 'x'), "Password.dat: corrupt password file."},
        {"empty digest", legacyFile(QString()), "Password.dat: corrupt password file."},
        {"zero iterations", legacyFile(QStringLiteral("pbkdf2-sha256$0$00112233445566778899aabbccddeeff$") + QString(64, '0')),
         "Password.dat: corrupt password file."},
        {"huge iterations",
         legacyFile(QStringLiteral("pbkdf2-sha256$1000000000000$00112233445566778899aabbccddeeff$") + QString(64, '0')),
         "Password.dat: corrupt password file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each case, so a message from an earlier file cannot satisfy the
        // check for this one.
        LogMessages oLog;
        hxtest::writeFile(masterFile(), c.bytes);
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        EXPECT_TRUE(oDialog.isLocked());
        EXPECT_TRUE(oDialog.isMasterFileUnusable());
        // With an unusable file no password fits, not even the empty one, which would otherwise
        // mean "unlocked".
        EXPECT_FALSE(oDialog.isEqualToMasterPassword(QString()));
        EXPECT_FALSE(oDialog.isEqualToMasterPassword(QStringLiteral("x")));
        EXPECT_TRUE(oLog.take().contains(QString::fromLatin1(c.logged)));
        EXPECT_EQ(hxtest::readFile(masterFile()), c.bytes) << "a damaged file is left as it is";
    }
}

TEST_F(UserSettings, ReadOnlyFolder_LockFailsStateAndFileUnchanged)
{
    {
        // Opening and closing one dialog creates the master password file, so there is something
        // to keep unchanged.
        CHXSUsersettingsDialog oFirst(nullptr, true, Qt::WindowFlags());
    }
    const QByteArray before = hxtest::readFile(masterFile());
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    {
        // The folder becomes read-only after the dialog has loaded, so loading works and the write
        // is what fails.
        hxtest::ReadOnlyFolder oReadOnly(m_oRoot.programData());
        // The error box is modal and holds up the click that opens it, so its answer has to be
        // arranged before lock is called.
        hxtoolkittest::pressWhenShown(QMessageBox::Ok);
        lock(oDialog, QStringLiteral("secret"));
        EXPECT_FALSE(oDialog.isLocked()) << "nothing changes when the file cannot be written";
    }
    EXPECT_EQ(hxtest::readFile(masterFile()), before);
    // Writing does not create a parent folder that is not there; the caller gets the same status
    // as for a place it may not write to.
    EXPECT_EQ(hxtoolkit::writeMasterPasswordFile(m_oRoot.programData() + QStringLiteral("/missing/Password.dat"),
                                                 hxtoolkit::makePasswordDigest(QString())),
              HXS_NO_WRITE_PERMISSION);
}

// Locking rewrites the master password file: a read-only file (mode 0444, which counts also for
// root) is refused with the error box and stays byte for byte with its mode, and the accounts stay
// unlocked; a file the owner keeps private is rewritten and stays private.
TEST_F(UserSettings, LockWithAnEarlierFile_ReadOnlyRefusedPrivateKeepsItsMode)
{
    // The modes are octal numbers, but the trace below prints them in decimal: 0444 appears as
    // 292, 0600 as 384 and 0640 as 416.
    for (const int nMode : {0444, 0600, 0640}) {
        SCOPED_TRACE(nMode);
        QFile::remove(masterFile());
        {
            // Creates a new unlocked file, since the one from the round before may hold a digest
            // that locks the accounts.
            CHXSUsersettingsDialog oFirst(nullptr, true, Qt::WindowFlags());
        }
        ASSERT_TRUE(hxtest::setFileMode(masterFile(), nMode));
        const QByteArray before = hxtest::readFile(masterFile());
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        // An error box comes up in the read-only round alone, so a button press is arranged for
        // that round and no other.
        if (nMode == 0444)
            hxtoolkittest::pressWhenShown(QMessageBox::Ok);
        lock(oDialog, QStringLiteral("secret"));
        EXPECT_EQ(oDialog.isLocked(), nMode != 0444);
        // The mode is compared in every round: a rewrite that gave the file default permissions
        // would open a private file to others.
        EXPECT_EQ(hxtest::fileMode(masterFile()), nMode);
        if (nMode == 0444) {
            EXPECT_EQ(hxtest::readFile(masterFile()), before);
        } else {
            QString strDigest;
            ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strDigest, nullptr));
            EXPECT_TRUE(hxtoolkit::verifyPassword(QStringLiteral("secret"), strDigest));
        }
        ASSERT_TRUE(hxtest::setFileMode(masterFile(), 0644));
    }
}

TEST_F(UserSettings, MasterFileRemovedWhileOpen_LockUnlockAndSubmitDoNothing)
{
    const QString strMaster = QStringLiteral("lockit");
    // Each action goes through the widgets to the final click. "lock" needs no wait, because it
    // just compares two fields; "unlock" and "change" wait for the check of the master password to
    // enable their buttons.
    const struct {
        const char* name;
        bool locked;
        std::function<void(Ui::CHXSUsersettingsDialog&)> act;
    } cases[] = {
        {"lock", false,
         [](Ui::CHXSUsersettingsDialog& u) {
             u.m_pLockUserButton->click();
             typeInto(u.m_pMasterPassUnlockLineEdit_3, QStringLiteral("newlock"));
             typeInto(u.m_pMastrerConfirmPassLineEdit_3, QStringLiteral("newlock"));
             ASSERT_TRUE(u.m_pAddMasterPassBtn_3->isEnabled());
             u.m_pAddMasterPassBtn_3->click();
         }},
        {"unlock", true,
         [&](Ui::CHXSUsersettingsDialog& u) {
             u.m_pLockUserButton->click();
             typeInto(u.m_pMasterPassUnlockLineEdit_3, strMaster);
             ASSERT_TRUE(QTest::qWaitFor([&] { return u.m_pAddMasterPassBtn_3->isEnabled(); }, 10000));
             u.m_pAddMasterPassBtn_3->click();
         }},
        {"change", true,
         [&](Ui::CHXSUsersettingsDialog& u) {
             // The change group has fields of its own for the current master password and the new
             // one, apart from those used to lock and unlock.
             typeInto(u.m_pMasterPassLineEdit_3, strMaster);
             typeInto(u.m_pNewUserPassLineEdit_3, QStringLiteral("other"));
             typeInto(u.m_pNewUserConfirmPassLineEdit_3, QStringLiteral("other"));
             ASSERT_TRUE(QTest::qWaitFor([&] { return u.m_pSubmitMasterPassBtn->isEnabled(); }, 10000));
             u.m_pSubmitMasterPassBtn->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(masterFile());
        // The locked cases need a file with a known password. For "lock" the dialog creates an
        // unlocked file itself when it opens.
        if (c.locked) {
            ASSERT_EQ(hxtoolkit::writeMasterPasswordFile(masterFile(), hxtoolkit::makePasswordDigest(strMaster)),
                      HXS_NO_PROBLEM);
        }
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        Ui::CHXSUsersettingsDialog& u = *oDialog.form();
        ASSERT_EQ(oDialog.isLocked(), c.locked);
        u.m_pTabWidget->setCurrentIndex(3);
        const QString strState = u.m_pSecurityStatusLabel_3_2->text();
        // The file goes after the dialog has read it, so the dialog still holds a state that the
        // disk no longer has.
        ASSERT_TRUE(QFile::remove(masterFile()));

        // Any box that comes up while the button works is recorded and closed.
        QStringList lstBoxes;
        {
            hxtest::ModalBoxCloser oBoxes;
            // The button is enabled from what the dialog remembers, so the click gets through and
            // the missing file shows when the result is to be saved.
            c.act(u);
            lstBoxes = oBoxes.texts();
        }

        EXPECT_TRUE(lstBoxes.isEmpty()) << "a removed file is no error to report";
        EXPECT_FALSE(QFileInfo::exists(masterFile())) << "the removed file is not made again";
        // Doing nothing means that the dialog keeps its lock state and its status text, as no
        // change could be saved.
        EXPECT_EQ(oDialog.isLocked(), c.locked);
        EXPECT_EQ(u.m_pSecurityStatusLabel_3_2->text(), strState);
    }
}

TEST_F(UserSettings, FirstStartWhereTheFileCannotBeCreated_UnlockedAsAFirstStartAndNothingWritten)
{
    // No "Password.dat", and a program-data folder the process really cannot write (also as
    // root: the helper drops the capabilities that pass over file modes).
    ASSERT_FALSE(QFileInfo::exists(masterFile()));
    LogMessages oLog;
    {
        hxtest::ReadOnlyFolder oReadOnly(m_oRoot.programData());
        // Without this check a process that can write anyway would create the file, and the case
        // under test would not occur.
        ASSERT_TRUE(oReadOnly.isEffective());
        CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
        Ui::CHXSUsersettingsDialog& u = *oDialog.form();
        EXPECT_FALSE(QFileInfo::exists(masterFile()));
        // The master digest is the digest of the empty text, as at a first start that writes it.
        EXPECT_FALSE(oDialog.isLocked());
        // No file at all is different from a damaged one: the dialog goes on unlocked, while a
        // damaged file locks the accounts.
        EXPECT_FALSE(oDialog.isMasterFileUnusable());
        EXPECT_TRUE(oDialog.isEqualToMasterPassword(QString()));
        EXPECT_FALSE(oDialog.isEqualToMasterPassword(QStringLiteral("x")));
        u.m_pTabWidget->setCurrentIndex(3);
        EXPECT_TRUE(u.m_pSecurityStatusLabel_3_2->text().contains(QStringLiteral("<b>Unlocked</b>")));
        EXPECT_EQ(u.m_pLockUserButton->text(), QStringLiteral("Lock User Accounts"));
        // Unlocked, deleting a user needs no master password.
        u.m_pTabWidget->setCurrentIndex(2);
        EXPECT_TRUE(u.m_pMasterPassLineEdit_2->isHidden());
        EXPECT_TRUE(u.m_pDeleteUserBtn_2->isEnabled());
        // Without the file, Lock does nothing.
        u.m_pTabWidget->setCurrentIndex(3);
        QStringList lstBoxes;
        {
            hxtest::ModalBoxCloser oBoxes;
            // The fields are filled and the button is enabled as usual; the click itself has no
            // effect because there is no file to replace.
            lock(oDialog, QStringLiteral("secret"));
            lstBoxes = oBoxes.texts();
        }
        EXPECT_TRUE(lstBoxes.isEmpty());
        EXPECT_FALSE(oDialog.isLocked());
        EXPECT_FALSE(QFileInfo::exists(masterFile()));
    }
    // A first start that cannot write is no error worth a log entry, so no message may begin with
    // the file's name.
    for (const QString& strMessage : oLog.take()) {
        EXPECT_FALSE(strMessage.startsWith(QStringLiteral("Password.dat"))) << strMessage.toStdString();
    }
    // Once the folder can be written, the next opening creates the file, unlocked.
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    EXPECT_FALSE(oDialog.isLocked());
    QString strDigest;
    ASSERT_TRUE(hxtoolkit::readMasterPasswordFile(masterFile(), &strDigest, nullptr));
    EXPECT_TRUE(hxtoolkit::verifyPassword(QString(), strDigest));
}

TEST_F(UserSettings, AddAndChangePassword_DigestsOnly)
{
    LogMessages oLog;
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    typeInto(u.m_pNewUserNameLineEdit_0, QStringLiteral("x"));
    // This status comes at once, without a wait, because checking the form needs no key
    // derivation.
    EXPECT_EQ(u.m_pStatusLabel_0->text(), QStringLiteral("User ID must be 2 or 3 letters, A-Z"));
    // The field turns typed letters into capitals, so the id that is checked and added is the one
    // the user sees.
    EXPECT_EQ(u.m_pNewUserNameLineEdit_0->text(), QStringLiteral("X"));
    typeInto(u.m_pNewUserNameLineEdit_0, QStringLiteral("xy"));
    typeInto(u.m_pNewUserPassLineEdit_0, QStringLiteral("pa55word"));
    typeInto(u.m_pNewUserConfirmPassLineEdit_0, QStringLiteral("pa55word"));
    ASSERT_TRUE(u.m_pAddUserBtn->isEnabled());
    u.m_pAddUserBtn->click();
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    ASSERT_GE(pManager->getUserIndex(QStringLiteral("XY")), 0);
    // Reads the profile from disk, which shows that adding a user saves at once and that the file
    // holds the digest, not the password.
    const QByteArray profile = hxtest::readFile(m_oRoot.userFile(QStringLiteral("XY")));
    EXPECT_FALSE(profile.contains("pa55word"));
    EXPECT_TRUE(profile.contains("pbkdf2-sha256$"));
    EXPECT_TRUE(u.m_pNewUserNameLineEdit_0->text().isEmpty()) << "the fields clear after adding";

    // AB with empty passwords: its digest verifies the empty text.
    typeInto(u.m_pNewUserNameLineEdit_0, QStringLiteral("ab"));
    ASSERT_TRUE(u.m_pAddUserBtn->isEnabled());
    u.m_pAddUserBtn->click();
    CPLPreferenceUser* pAB = (*pManager)[static_cast<unsigned int>(pManager->getUserIndex(QStringLiteral("AB")))];
    QString strDigest;
    pAB->getUserPass(&strDigest);
    // A user without a password still gets a digest, that of the empty text, so "no password" is
    // found by verifying and not by an empty field.
    EXPECT_TRUE(hxtoolkit::verifyPassword(QString(), strDigest));

    // Unlocked: the password tab is fixed on the active user.
    u.m_pTabWidget->setCurrentIndex(1);
    EXPECT_EQ(u.m_pChangePassUserName_1->currentText(), QStringLiteral("ABC"));
    // While the accounts are unlocked there is no master password that could allow changes for
    // other users, so the choice of user is switched off.
    EXPECT_FALSE(u.m_pChangePassUserName_1->isEnabled());
    EXPECT_TRUE(u.m_pCheckMaster_1->isHidden());
    typeInto(u.m_pNewUserPassLineEdit_1, QStringLiteral("n3w"));
    typeInto(u.m_pNewUserConfirmPassLineEdit_1, QStringLiteral("n3w"));
    settle(oDialog);
    ASSERT_TRUE(u.m_pSubmitChangePassBtn->isEnabled()) << "a user without password needs no old one";
    u.m_pSubmitChangePassBtn->click();
    // From here on strDigest holds the digest of the new password, which the last line of the test
    // looks for in the log.
    m_pActive->getUserPass(&strDigest);
    EXPECT_TRUE(hxtoolkit::verifyPassword(QStringLiteral("n3w"), strDigest));
    // Now the old password is asked for.
    oDialog.form()->m_pTabWidget->setCurrentIndex(0);
    u.m_pTabWidget->setCurrentIndex(1);
    EXPECT_FALSE(u.m_pOldPassLineEdit_1->isHidden());
    typeInto(u.m_pOldPassLineEdit_1, QStringLiteral("bad"));
    settle(oDialog);
    EXPECT_EQ(u.m_pStatusLabel_1->text(), QStringLiteral("Incorrect old password"));
    oLog.expectNoneOf({QStringLiteral("pa55word"), QStringLiteral("n3w"), QStringLiteral("bad"), strDigest});
}

TEST_F(UserSettings, Locked_OtherUserNeedsMasterAndDebounceCostsLittle)
{
    m_oRoot.activate(QStringLiteral("XY"));
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    // Activating XY made it the active user; ABC has to be active for XY to count as another user.
    pManager->setActiveUser(static_cast<unsigned int>(pManager->getUserIndex(QStringLiteral("ABC"))));
    // Written before the dialog is opened, since the dialog takes its lock state from the file at
    // that point.
    hxtoolkit::writeMasterPasswordFile(masterFile(), hxtoolkit::makePasswordDigest(QStringLiteral("lockit")));
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    ASSERT_TRUE(oDialog.isLocked());
    u.m_pTabWidget->setCurrentIndex(1);
    EXPECT_TRUE(u.m_pChangePassUserName_1->isEnabled());
    u.m_pChangePassUserName_1->setCurrentIndex(u.m_pChangePassUserName_1->findText(QStringLiteral("XY")));
    EXPECT_EQ(u.m_pStatusLabel_1->text(), QStringLiteral("Enter master password"));
    // For another user the master password takes the place of the old one, so the field for the
    // old password is not shown.
    EXPECT_TRUE(u.m_pOldPassLineEdit_1->isHidden());

    // The count before typing is subtracted, so checks made while opening the dialog or changing
    // tabs do not matter.
    const int nBefore = oDialog.verificationCount();
    u.m_pMasterPassLineEdit_1->setFocus();
    // The ten characters pass through the right password, "lockit", on the way. A check on every
    // key would cost ten derivations and would briefly accept the input.
    QTest::keyClicks(u.m_pMasterPassLineEdit_1, QStringLiteral("lockitnow!"));
    settle(oDialog);
    EXPECT_LE(oDialog.verificationCount() - nBefore, 2) << "ten keystrokes, at most two key derivations";
    EXPECT_EQ(u.m_pStatusLabel_1->text(), QStringLiteral("Incorrect master password"));
    typeInto(u.m_pMasterPassLineEdit_1, QStringLiteral("lockit"));
    settle(oDialog);
    ASSERT_TRUE(u.m_pSubmitChangePassBtn->isEnabled());
    u.m_pSubmitChangePassBtn->click();

    // Deleting needs the master password as well.
    u.m_pTabWidget->setCurrentIndex(2);
    // The master password entered on the password tab does not carry over: this tab shows its own
    // field and keeps deleting off until it is filled in.
    EXPECT_FALSE(u.m_pMasterPassLineEdit_2->isHidden());
    EXPECT_FALSE(u.m_pDeleteUserBtn_2->isEnabled());
}

TEST_F(UserSettings, DeleteActiveUser_LogsOutAndSignals)
{
    ASSERT_EQ(m_pActive->saveData(), HXS_NO_PROBLEM);
    LogMessages oLog;
    // A fixed clock makes the session length in the log message predictable, so the whole line can
    // be compared.
    CHXSUsersettingsDialog::setSessionClock([] { return QStringLiteral("00:12:34"); });
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    QSignalSpy oRemoved(&oDialog, SIGNAL(userRemoved(QString)));
    u.m_pTabWidget->setCurrentIndex(2);
    EXPECT_EQ(u.m_pDeleteUserName_2->currentText(), QStringLiteral("ABC"));
    ASSERT_TRUE(u.m_pDeleteUserBtn_2->isEnabled());
    QString strQuestion;
    // Arranged before the click, because the question is modal and the click does not return until
    // it is answered. The text is taken first, as the box closes with the answer.
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
        strQuestion = pBox->text();
        pBox->button(QMessageBox::Yes)->click();
    });
    u.m_pDeleteUserBtn_2->click();
    EXPECT_EQ(strQuestion, QStringLiteral("Delete User Profile: ABC"));
    // Fatal on failure, because the next line reads the first recorded signal.
    ASSERT_EQ(oRemoved.count(), 1);
    EXPECT_EQ(oRemoved.at(0).at(0).toString(), QStringLiteral("ABC"));
    const QStringList lstMessages = oLog.take();
    EXPECT_TRUE(lstMessages.contains(QStringLiteral(">>ABC Logged OUT<< Session Lasted: 00:12:34")));
    EXPECT_TRUE(lstMessages.contains(QStringLiteral("Removed user ABC.")));
    EXPECT_FALSE(QFileInfo::exists(m_oRoot.userFile(QStringLiteral("ABC"))));
    // The list on the tab must drop the deleted user right away, or the same name could be chosen
    // again.
    EXPECT_EQ(u.m_pDeleteUserName_2->findText(QStringLiteral("ABC")), -1);
}

namespace {

/// Deletes the active user ABC through the Delete tab, answering Yes.
void deleteThroughTheDialog(CHXSUsersettingsDialog& oDialog)
{
    // A failed assertion leaves just this helper, so callers check the effect themselves, for
    // example by counting the signals.
    Ui::CHXSUsersettingsDialog& u = *oDialog.form();
    u.m_pTabWidget->setCurrentIndex(2);
    ASSERT_EQ(u.m_pDeleteUserName_2->currentText(), QStringLiteral("ABC"));
    ASSERT_TRUE(u.m_pDeleteUserBtn_2->isEnabled());
    // Set up before the click; the question blocks until its Yes button is pressed from within the
    // event loop.
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([](QMessageBox* pBox) { pBox->button(QMessageBox::Yes)->click(); });
    u.m_pDeleteUserBtn_2->click();
}

} // namespace

// The time the deleted active user was logged in reaches the month's usage table: its row gets
// the session added and a new time stamp.
TEST_F(UserSettings, DeleteActiveUser_LoggedInTimeReachesTheUsageTable)
{
    ASSERT_EQ(m_pActive->saveData(), HXS_NO_PROBLEM);
    LogMessages oLog;
    CHXSUserStatLog* pUsage = getUserStatLogObject();
    ASSERT_NE(pUsage, nullptr);
    CHXSCSVParser* pTable = pUsage->parser();
    // Gives ABC a row with known values before the session ends, so an update in place can be told
    // from a new row.
    ASSERT_EQ(pTable->addRow({QStringLiteral("ABC"), QStringLiteral("5"), QStringLiteral("06"), QStringLiteral("07"),
                              QStringLiteral("old stamp")}),
              HXS_NO_PROBLEM);
    // The row number is taken before the deletion and used afterwards, so the update must leave
    // the row where it is.
    const int nRow = pTable->getCSVRowNumber(QStringLiteral("ABC"));
    ASSERT_GT(nRow, 0);
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    QSignalSpy oRemoved(&oDialog, SIGNAL(userRemoved(QString)));
    deleteThroughTheDialog(oDialog);
    ASSERT_EQ(oRemoved.count(), 1);
    EXPECT_EQ(pTable->getCSVColumnValue(nRow, 0), QStringLiteral("ABC"));
    EXPECT_EQ(pTable->getCSVColumnValue(nRow, 1).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(pTable->getCSVColumnValue(nRow, 2).trimmed(), QStringLiteral("06"));
    // The session lasts as long as the test, so this column may stay at 7 or grow a little, while
    // the two before it must keep 5 and 06. Values are trimmed so that padding does not matter.
    EXPECT_GE(pTable->getCSVColumnValue(nRow, 3).trimmed().toInt(), 7);
    // "old stamp" cannot match this pattern, so a match shows that the stamp was replaced. It asks
    // for a date such as Jan-05-2020 followed by a time with seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(pTable->getCSVColumnValue(nRow, 4))
                    .hasMatch())
        << qPrintable(pTable->getCSVColumnValue(nRow, 4));
}

// A ROI folder that cannot be removed does not stop the deletion of the active user: the user is
// logged out, the lists and the application hear of it, and the log names the folder that stayed.
TEST_F(UserSettings, DeleteActiveUser_ROIFolderThatStays_StillLogsOutAndWarns)
{
    ASSERT_EQ(m_pActive->saveData(), HXS_NO_PROBLEM);
    const QString strLocked = m_oRoot.profiles() + QStringLiteral("/ROIs for ABC");
    // The file lies one level down, so the folder made read-only below holds something that cannot
    // be removed, and the ROI folder around it has to stay too.
    hxtest::writeFile(strLocked + QStringLiteral("/inner/ROI_1_ABC.txt"), "roi");
    LogMessages oLog;
    CHXSUsersettingsDialog::setSessionClock([] { return QStringLiteral("00:00:09"); });
    CHXSUsersettingsDialog oDialog(nullptr, true, Qt::WindowFlags());
    QSignalSpy oRemoved(&oDialog, SIGNAL(userRemoved(QString)));
    {
        // The inner folder is read-only only while the deletion runs, so the checks afterwards
        // work on normal permissions.
        hxtest::ReadOnlyFolder oReadOnly(strLocked + QStringLiteral("/inner"));
        ASSERT_TRUE(oReadOnly.isEffective());
        deleteThroughTheDialog(oDialog);
    }
    ASSERT_EQ(oRemoved.count(), 1);
    EXPECT_EQ(oRemoved.at(0).at(0).toString(), QStringLiteral("ABC"));
    // The logout has to happen in spite of the leftover folder; otherwise a user who is no longer
    // in the list would still be active.
    EXPECT_EQ(CHXPreference::getActiveUser(), nullptr);
    const QStringList lstMessages = oLog.take();
    EXPECT_TRUE(lstMessages.contains(QStringLiteral(">>ABC Logged OUT<< Session Lasted: 00:00:09")));
    EXPECT_TRUE(lstMessages.contains(QStringLiteral("Removed user ABC.")));
    // The signal and the "Removed user" message are the same as after a complete deletion, so this
    // line in the log is what tells that the folder stayed.
    EXPECT_TRUE(lstMessages.contains(QStringLiteral("Unable to delete the ROI folder of user ABC.")))
        << qPrintable(lstMessages.join(QLatin1Char('|')));
    EXPECT_FALSE(QFileInfo::exists(m_oRoot.userFile(QStringLiteral("ABC"))));
    EXPECT_TRUE(QFileInfo::exists(strLocked + QStringLiteral("/inner/ROI_1_ABC.txt")));
    EXPECT_EQ(oDialog.form()->m_pDeleteUserName_2->findText(QStringLiteral("ABC")), -1);
}
