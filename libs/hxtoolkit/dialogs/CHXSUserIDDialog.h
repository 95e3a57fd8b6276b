#pragma once
/// \brief The user-ID dialog (`CHXSUserIDDialog`): choose a known user ID and log on with its
/// password.
///
/// The user list runs it through the login-prompt interface (CHXUserSelectionPrompt) when the
/// program starts without an active user: it fills `m_pKnownUserCB`, switches the dialog into
/// selection mode, runs it and reads the chosen ID from the combo box. The dialog compares the
/// typed password with the user's stored digest and stays open on a mismatch. Passwords never
/// leave the dialog in clear text. The page that adds a new user comes with the user-settings
/// dialogs.

#include "hxtoolkit_export.h"
#include "hxtoolkit/preferences/CHXUserSelectionPrompt.h"

#include <QDialog>

class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class HXTOOLKIT_EXPORT CHXSUserIDDialog : public QDialog, public CHXUserSelectionPrompt {
    Q_OBJECT

public:
    CHXSUserIDDialog(QWidget* pParent = nullptr, bool bModal = true, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSUserIDDialog() override;

    /// With true: titled "Select/Add User ID", Cancel hidden, closing refused; OK is disabled
    /// while the first listed ID is "_none_".
    virtual void setSelectionMode(bool bSelecting) override;
    bool isSelectionMode() const { return m_bSelectionMode; }

    // Login-prompt interface.
    QComboBox* knownUserComboBox() override { return m_pKnownUserCB; }
    bool runPrompt() override;
    bool isPromptVisible() const override { return isVisible(); }
    void closePrompt() override { close(); }

    QComboBox* m_pKnownUserCB = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QPushButton* m_pOKBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    QToolButton* m_pAddUserB = nullptr;

public slots:
    void reject() override;

protected slots:
    /// Logs on: an ID of the user list needs its password; an unknown ID is accepted as it is.
    void onClickOK();
    void onKnownUserChanged(int nIndex);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    bool m_bSelectionMode = false;
};
