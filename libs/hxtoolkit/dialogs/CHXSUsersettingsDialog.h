#pragma once
/// \brief The "User Settings" dialog (`CHXSUsersettingsDialog`): adds users, changes and removes
/// their passwords, deletes users, and locks these settings behind a master password.
///
/// The master password lives in "Password.dat" in the program-data folder, as a salted digest
/// only; user passwords live as salted digests in the users' preference files and change only
/// through the preference manager and the user objects. No typed text leaves the dialog: it is
/// verified against the stored digests and never logged, stored or shown. The lock is a
/// convenience for a shared installation, not a security boundary: removing "Password.dat"
/// unlocks the accounts the next time the dialog opens.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class CHXSUsersettingsDialog;
}

namespace hxtoolkit {

/// The master password file's name, in the program-data folder.
HXTOOLKIT_EXPORT QString masterPasswordFileName();
/// Reads the digest of "Password.dat" at \a strPath. False with \a pstrError set (the text to log,
/// never holding the digest) for a file that is too large, damaged, of another version or holding
/// a digest this program cannot verify; a file that cannot be opened counts as one of a bad format.
HXTOOLKIT_EXPORT bool readMasterPasswordFile(const QString& strPath, QString* pstrDigest, QString* pstrError);
/// Writes "Password.dat" with \a strDigest in one piece (mode 0644); 0 when every byte arrived,
/// else 64 and the old file stays as it was.
HXTOOLKIT_EXPORT ESTATUS writeMasterPasswordFile(const QString& strPath, const QString& strDigest);

/// The Add User tab's status for the typed ID (already upper case) and passwords: the status
/// text (empty when all is well) and whether Add may be pressed.
struct HXTOOLKIT_EXPORT SAddUserCheck {
    QString strStatus;
    bool bAllowed = false;
};
HXTOOLKIT_EXPORT SAddUserCheck checkNewUser(const QString& strId, const QString& strPassword, const QString& strConfirm,
                                            const QStringList& lstExisting);

} // namespace hxtoolkit

class HXTOOLKIT_EXPORT CHXSUsersettingsDialog : public QDialog {
    Q_OBJECT

public:
    CHXSUsersettingsDialog(QWidget* pParent = nullptr, bool bModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSUsersettingsDialog() override;

    Ui::CHXSUsersettingsDialog* form() const { return m_pUi.get(); }
    /// Whether \a strTyped is the master password; always false while the master file is unusable.
    bool isEqualToMasterPassword(const QString& strTyped);
    bool isLocked() const { return m_bLocked; }
    /// Whether the master file could not be read: the accounts stay locked.
    bool isMasterFileUnusable() const { return m_bUnusable; }
    /// How many password verifications ran (each costs a key derivation).
    int verificationCount() const { return m_nVerifications; }
    /// Milliseconds between the last keystroke and the verification of the typed text.
    static constexpr int kVerifyDelayMs = 250;
    /// The clock of the session length logged when the active user deletes the own account (tests).
    using SessionClock = std::function<QString()>;
    static void setSessionClock(SessionClock clock);

signals:
    void userRemoved(QString strUserName);

private slots:
    void updateUserNames();
    void loadPasswordData();
    void onCurrentTabChanged(int nIndex);
    void onAddUserClicked();
    void onSubmitChangePassClicked();
    void onDeleteUserClicked();
    void onSubmitMasterPassClicked();
    void onLockUserButtonClicked(bool bChecked);
    void onAddMasterPassButtonClicked();
    void onClearLineEditsClicked();
    void validateAddUserTabControls();
    void validateMasterPassTabControls();
    void validatePassChangeTabControls();
    void validateDeleteUserTabControls();

private:
    void init();
    void setStatusText(const QString& strText, const QColor& oColor);
    void fillUserList(class QComboBox* pCombo);
    QString masterFilePath() const;
    /// Writes \a strDigest as the new master digest; on success the state follows, else the
    /// standard message is shown and nothing changes.
    bool writeMaster(const QString& strDigest);
    /// Rewrites a legacy master digest in the salted form once \a strTyped verified against it;
    /// a file that cannot be written is left as it is, without a message.
    void upgradeLegacyMaster(const QString& strTyped);
    /// Verifies at once (memoised).
    bool verifyNow(const QString& strTyped, const QString& strDigest);
    /// The memoised result, or -1 when the text has not been verified yet (a verification is then
    /// scheduled after the typing pause).
    int verifyLater(const QString& strTyped, const QString& strDigest);
    /// Shows what the master password field \a strMaster holds (nothing typed, a check still to
    /// run, a wrong password) in the tab's status; true, with the status left alone, when it is the
    /// master password.
    bool showMasterPasswordCheck(const QString& strMaster);
    /// The stored digest of the user \a strId (empty when none).
    QString userDigest(const QString& strId) const;
    bool userHasPassword(const QString& strId);
    void runCurrentValidation();

    std::unique_ptr<Ui::CHXSUsersettingsDialog> m_pUi;
    QString m_strMasterDigest;
    bool m_bLocked = false;
    bool m_bUnusable = false;
    /// Verification results keyed by a hash of the typed text and the digest: the typed text
    /// itself is never kept.
    QHash<QByteArray, bool> m_oVerified;
    QTimer m_oVerifyTimer;
    int m_nVerifications = 0;
};
