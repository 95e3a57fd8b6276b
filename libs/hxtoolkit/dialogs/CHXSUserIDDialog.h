#pragma once
/// \brief The user-ID dialog (`CHXSUserIDDialog`): choose a known user ID and log on with its
/// password, or create a new user on the dialog's second page.
///
/// The user list runs it through the login-prompt interface (CHXUserSelectionPrompt) when the
/// program starts without an active user: it fills `m_pKnownUserCB`, switches the dialog into
/// selection mode, runs it and reads the chosen ID from the combo box. The dialog compares the
/// typed password with the user's stored digest and stays open on a mismatch. The add page makes a
/// new user through the user list and saves the user's preference file at once; on a machine
/// without users it opens by itself, so that the first user can be made. Passwords never leave the
/// dialog in clear text: only salted digests are stored and compared.

#include "hxtoolkit_export.h"
#include "hxtoolkit/preferences/CHXUserSelectionPrompt.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

/// The user created last in the dialog: the ID as typed (upper case) and the password digest.
struct HXTOOLKIT_EXPORT sUserID {
    QString strUserID;
    QString strPassword;
};

class HXTOOLKIT_EXPORT CHXSUserIDDialog : public QDialog, public CHXUserSelectionPrompt {
    Q_OBJECT

public:
    CHXSUserIDDialog(QWidget* pParent = nullptr, bool bModal = true, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSUserIDDialog() override;

    /// Registers this dialog as the login prompt of the user list. With \a quitRequest, each
    /// prompt takes the program's Quit key (Ctrl+Q) and hands it on as that request: the prompt
    /// blocks every other window, the main window's File > Exit among them.
    static void registerAsUserSelectionPrompt(std::function<void()> quitRequest = {});
    /// Takes the program's Quit key while the dialog has the keyboard and calls \a quitRequest
    /// for it. The dialog itself stays: in selection mode only a log-on ends it, so Escape, Cancel
    /// and the close button still do nothing; the program's own quit ends its event loop.
    void setQuitRequest(std::function<void()> quitRequest);

    sUserID getNewID() const { return m_sNewUser; }
    bool isSelectionMode() const { return m_bSelectionMode; }
    /// 0: choose and log on; 1: add a user.
    int currentPage() const;

    // Login-prompt interface.
    QComboBox* knownUserComboBox() override { return m_pKnownUserCB; }
    bool runPrompt() override;
    bool isPromptVisible() const override { return isVisible(); }
    void closePrompt() override { close(); }

    // Page 0: choose a user and log on.
    QStackedWidget* m_pStackedWidget = nullptr;
    QComboBox* m_pKnownUserCB = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QPushButton* m_pOKBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QToolButton* m_pAddUserB = nullptr;
    // Page 1: add a user.
    QGroupBox* m_pAddUserGroupBox = nullptr;
    QLineEdit* m_pNewUserNameLineEdit = nullptr;
    QLineEdit* m_pNewUserPassLineEdit = nullptr;
    QLineEdit* m_pNewUserConfirmPassLineEdit = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    QPushButton* m_pAddUserBtn = nullptr;
    QPushButton* m_pCancelBtn_2 = nullptr;

public slots:
    void addUserID(QString& strID);
    /// With true: titled "Select/Add User ID", Cancel hidden, closing refused; while the first
    /// listed ID is "_none_", OK is disabled and the add page opens at once.
    virtual void setSelectionMode(bool bSelecting) override;
    void reject() override;

protected slots:
    virtual void languageChange();
    /// Logs on: an ID of the user list needs its password; an unknown ID is accepted as it is.
    void onClickOK();
    virtual void onTextChange(const QString& strText);
    void onKnownUserChanged(int nIndex);
    void onClickAddNewUserButton(bool bChecked = false);
    void onCancelAddUserClicked();
    void onNewUserCreated(sUserID sUser);
    void onAddNewUserButtonClicked();
    void validateControls();

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void buildSelectPage(QWidget* pPage);
    void buildAddPage(QWidget* pPage);
    void setStatusText(const QString& strText, const QColor& oColor);
    void makeDefault(QPushButton* pButton);

    bool m_bSelectionMode = false;
    std::function<void()> m_fnQuitRequest;
    QAction* m_pQuitAction = nullptr;
    sUserID m_sNewUser;
};
