/*
 * Lets the user log on under a known ID or create a new one, on two stacked pages of a single
 * dialog. The constructor builds both pages and connects their signals; the caller then fills the
 * ID list, sets the selection mode and runs the prompt, in that order, because the mode setter
 * inspects the first list item. Users are looked up and added through the preference manager, and
 * a created user also goes into the list. In selection mode the dialog cannot be cancelled or
 * closed, so only an accepted OK finishes it; otherwise creating a user also ends it.
 */
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
// List item that stands for "there are no users yet". Where the current item is this placeholder,
// OK is disabled.
const QString kNone = QStringLiteral("_none_");
}

CHXSUserIDDialog::CHXSUserIDDialog(QWidget* pParent, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setObjectName(QStringLiteral("CHXSUserIDDialog"));
    setModal(bModal);
    setWindowIcon(CHXUtilityFns::appIcon());
    setFont(getMACDefaultFont());
    setFocusPolicy(Qt::NoFocus);
    auto* pLayout = new QVBoxLayout(this);
    // One size for both pages that the user cannot change: the smallest that shows the larger page
    // whole in the platform's style and font.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    pLayout->addWidget(m_pStackedWidget);
    auto* pSelectPage = new QWidget(m_pStackedWidget);
    pSelectPage->setObjectName(QStringLiteral("m_pSelectUserPage"));
    buildSelectPage(pSelectPage);
    m_pStackedWidget->addWidget(pSelectPage);
    auto* pAddPage = new QWidget(m_pStackedWidget);
    pAddPage->setObjectName(QStringLiteral("m_pAddUserPage"));
    buildAddPage(pAddPage);
    m_pStackedWidget->addWidget(pAddPage);
    // Has to follow both page builders, since it finds the labels by object name and uses the
    // pointers without a test.
    languageChange();

    connect(m_pAddUserB, &QToolButton::clicked, this, &CHXSUserIDDialog::onClickAddNewUserButton);
    connect(m_pOKBtn, &QPushButton::clicked, this, &CHXSUserIDDialog::onClickOK);
    // Outside selection mode the first page's Cancel ends the dialog; selection mode hides it.
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CHXSUserIDDialog::reject);
    connect(m_pKnownUserCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CHXSUserIDDialog::onKnownUserChanged);
    connect(m_pCancelBtn_2, &QPushButton::clicked, this, &CHXSUserIDDialog::onCancelAddUserClicked);
    // The status text and the enabled controls depend on all three fields together, so a change in
    // any of them runs the full check.
    for (QLineEdit* pEdit : {m_pNewUserNameLineEdit, m_pNewUserPassLineEdit, m_pNewUserConfirmPassLineEdit})
        connect(pEdit, &QLineEdit::textChanged, this, &CHXSUserIDDialog::validateControls);
    connect(m_pAddUserBtn, &QPushButton::clicked, this, &CHXSUserIDDialog::onAddNewUserButtonClicked);

    // The password fields stay disabled until validateControls sees an acceptable new ID.
    m_pNewUserPassLineEdit->setEnabled(false);
    m_pNewUserConfirmPassLineEdit->setEnabled(false);
    m_pAddUserBtn->setEnabled(false);
    m_pStackedWidget->setCurrentIndex(0);
    m_pKnownUserCB->setFocus();
}

CHXSUserIDDialog::~CHXSUserIDDialog() = default;

void CHXSUserIDDialog::registerAsUserSelectionPrompt(std::function<void()> quitRequest)
{
    // The factory keeps its own copy of quitRequest because it can run long after this call has
    // returned. Each call makes a fresh dialog and hands its ownership to the caller.
    CPLPreferenceManager::setUserSelectionPromptFactory([quitRequest]() -> std::unique_ptr<CHXUserSelectionPrompt> {
        auto pDialog = std::make_unique<CHXSUserIDDialog>();
        if (quitRequest)
            pDialog->setQuitRequest(quitRequest);
        return pDialog;
    });
}

// May be called repeatedly: the action is created once, and later calls only swap the callback.
// The action reads m_fnQuitRequest when triggered, so it uses the latest one, and an empty
// callback makes the key do nothing.
void CHXSUserIDDialog::setQuitRequest(std::function<void()> quitRequest)
{
    m_fnQuitRequest = std::move(quitRequest);
    if (m_pQuitAction)
        return;
    // The platform's Quit key; a platform without one gets Ctrl+Q, the Quit of this desktop.
    QList<QKeySequence> lstKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (lstKeys.isEmpty())
        lstKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    m_pQuitAction = new QAction(this);
    m_pQuitAction->setObjectName(QStringLiteral("m_pQuitAction"));
    m_pQuitAction->setShortcuts(lstKeys);
    m_pQuitAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_pQuitAction);
    connect(m_pQuitAction, &QAction::triggered, this, [this]() {
        if (m_fnQuitRequest)
            m_fnQuitRequest();
    });
}

// The object names given here are the keys by which languageChange finds the labels, so a rename
// must be made in both places.
void CHXSUserIDDialog::buildSelectPage(QWidget* pPage)
{
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    auto* pGroup = new QGroupBox(pPage);
    pGroup->setObjectName(QStringLiteral("buttonGroup1"));
    pGroup->setMinimumSize(185, 64);
    pPageLayout->addWidget(pGroup);
    auto* pGrid = new QGridLayout(pGroup);
    auto* pIDLabel = new QLabel(pGroup);
    pIDLabel->setObjectName(QStringLiteral("textLabel1"));
    pGrid->addWidget(pIDLabel, 0, 0);
    m_pKnownUserCB = new QComboBox(pGroup);
    m_pKnownUserCB->setObjectName(QStringLiteral("m_pKnownUserCB"));
    m_pKnownUserCB->setFocusPolicy(Qt::TabFocus);
    pGrid->addWidget(m_pKnownUserCB, 0, 1);
    m_pAddUserB = new QToolButton(pGroup);
    m_pAddUserB->setObjectName(QStringLiteral("m_pAddUserB"));
    m_pAddUserB->setIcon(QIcon(QStringLiteral(":/images/AddUser.png")));
    m_pAddUserB->setIconSize(QSize(20, 20));
    m_pAddUserB->setCheckable(false);
    pGrid->addWidget(m_pAddUserB, 0, 2);
    auto* pPassLabel = new QLabel(pGroup);
    pPassLabel->setObjectName(QStringLiteral("textLabel2"));
    pGrid->addWidget(pPassLabel, 1, 0);
    m_pLineEdit = new QLineEdit(pGroup);
    m_pLineEdit->setObjectName(QStringLiteral("m_pLineEdit"));
    m_pLineEdit->setEchoMode(QLineEdit::Password);
    pGrid->addWidget(m_pLineEdit, 1, 1, 1, 2);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    m_pOKBtn = new QPushButton(pPage);
    m_pOKBtn->setObjectName(QStringLiteral("m_pOKBtn"));
    // OK starts disabled. Adding the first item to the empty list makes it current, which fires
    // onKnownUserChanged and enables OK for a real user.
    m_pOKBtn->setEnabled(false);
    m_pOKBtn->setFocusPolicy(Qt::TabFocus);
    m_pOKBtn->setAutoDefault(true);
    m_pOKBtn->setDefault(true);
    pButtons->addWidget(m_pOKBtn);
    m_pCancelBtn = new QPushButton(pPage);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pCancelBtn->setFocusPolicy(Qt::NoFocus);
    pButtons->addWidget(m_pCancelBtn);
    pPageLayout->addLayout(pButtons);
}

void CHXSUserIDDialog::buildAddPage(QWidget* pPage)
{
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    m_pAddUserGroupBox = new QGroupBox(pPage);
    m_pAddUserGroupBox->setObjectName(QStringLiteral("m_pAddUserGroupBox"));
    pPageLayout->addWidget(m_pAddUserGroupBox);
    auto* pGrid = new QGridLayout(m_pAddUserGroupBox);
    // pEdit is a reference to the member pointer, so each call both creates the field and stores
    // it in the dialog. The label name must match the one languageChange looks up.
    const auto addRow = [&](int nRow, const char* pszLabel, const char* pszEdit, QLineEdit*& pEdit) {
        auto* pLabel = new QLabel(m_pAddUserGroupBox);
        pLabel->setObjectName(QString::fromLatin1(pszLabel));
        pGrid->addWidget(pLabel, nRow, 0);
        pEdit = new QLineEdit(m_pAddUserGroupBox);
        pEdit->setObjectName(QString::fromLatin1(pszEdit));
        pGrid->addWidget(pEdit, nRow, 1);
    };
    addRow(0, "m_pUserNameLabel", "m_pNewUserNameLineEdit", m_pNewUserNameLineEdit);
    addRow(1, "m_pUserPassLabel", "m_pNewUserPassLineEdit", m_pNewUserPassLineEdit);
    addRow(2, "m_pConfirmPassLabel", "m_pNewUserConfirmPassLineEdit", m_pNewUserConfirmPassLineEdit);
    m_pNewUserNameLineEdit->setMaxLength(3);
    // The validator blocks digits and signs while typing but lets a partial ID such as "A" stand,
    // so text() can be shorter than three letters. That is why validateControls checks the length
    // itself.
    m_pNewUserNameLineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z][A-Za-z]$")), m_pNewUserNameLineEdit));
    m_pNewUserPassLineEdit->setEchoMode(QLineEdit::Password);
    m_pNewUserConfirmPassLineEdit->setEchoMode(QLineEdit::Password);
    auto* pButtons = new QHBoxLayout;
    m_pStatusLabel = new QLabel(pPage);
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    m_pStatusLabel->setMinimumWidth(82);
    m_pStatusLabel->setIndent(5);
    pButtons->addWidget(m_pStatusLabel, 1);
    m_pAddUserBtn = new QPushButton(pPage);
    m_pAddUserBtn->setObjectName(QStringLiteral("m_pAddUserBtn"));
    m_pAddUserBtn->setEnabled(false);
    pButtons->addWidget(m_pAddUserBtn);
    m_pCancelBtn_2 = new QPushButton(pPage);
    m_pCancelBtn_2->setObjectName(QStringLiteral("m_pCancelBtn_2"));
    m_pCancelBtn_2->setFixedWidth(60);
    pButtons->addWidget(m_pCancelBtn_2);
    pPageLayout->addLayout(pButtons);
}

// Sets the title for plain use; setSelectionMode replaces it, so calling this again later would
// bring the plain title back.
void CHXSUserIDDialog::languageChange()
{
    setWindowTitle(tr("Add New User"));
    findChild<QLabel*>(QStringLiteral("textLabel1"))->setText(tr("   User ID:"));
    findChild<QLabel*>(QStringLiteral("textLabel2"))->setText(tr("Password:"));
    m_pKnownUserCB->setWhatsThis(tr("<b>User ID :</b> Lists existing user ids."));
    m_pLineEdit->setWhatsThis(tr("<b>User password : </b>Input user password."));
    m_pAddUserB->setText(QStringLiteral("..."));
    m_pAddUserB->setToolTip(tr("Add new user"));
    m_pAddUserB->setWhatsThis(tr("Shows the dialog for adding new user."));
    m_pOKBtn->setText(tr("OK"));
    m_pOKBtn->setWhatsThis(tr("<b>OK :</b> Click this button to logon to the selected user."));
    m_pCancelBtn->setText(tr("&Cancel"));
    // Has to come after setText, which resets the button's shortcut according to the text's
    // mnemonic.
    m_pCancelBtn->setShortcut(QKeySequence(tr("Alt+C")));
    m_pCancelBtn->setWhatsThis(
        tr("<b>Cancel :</b> Click this button to cancel adding new user and to close the dialog."));
    m_pAddUserGroupBox->setTitle(tr("Add New User"));
    findChild<QLabel*>(QStringLiteral("m_pUserNameLabel"))->setText(tr("User ID:"));
    findChild<QLabel*>(QStringLiteral("m_pUserPassLabel"))->setText(tr("Password:"));
    findChild<QLabel*>(QStringLiteral("m_pConfirmPassLabel"))->setText(tr("Confirm Password:"));
    m_pNewUserNameLineEdit->setWhatsThis(tr("Input  the new user id."));
    m_pNewUserPassLineEdit->setWhatsThis(tr("Enter the password for the new user."));
    m_pNewUserConfirmPassLineEdit->setWhatsThis(tr("Confirm the password entered above."));
    m_pAddUserBtn->setText(tr("Add"));
    m_pAddUserBtn->setWhatsThis(tr("Click this button to add new user and go back to the previous dialog."));
    m_pCancelBtn_2->setText(tr("Cancel"));
    m_pCancelBtn_2->setWhatsThis(tr("Click this button to cancel the operation and go back to the previous dialog."));
}

// 0 is the log-on page and 1 the page for a new user, following the order in which the constructor
// adds them.
int CHXSUserIDDialog::currentPage() const
{
    return m_pStackedWidget->currentIndex();
}

void CHXSUserIDDialog::addUserID(QString& strID)
{
    m_pKnownUserCB->addItem(strID);
}

// Goes through the buttons of both pages, so a default left behind on the hidden page is cleared
// too.
void CHXSUserIDDialog::makeDefault(QPushButton* pButton)
{
    for (QPushButton* p : {m_pOKBtn, m_pCancelBtn, m_pAddUserBtn, m_pCancelBtn_2})
        p->setDefault(p == pButton);
}

// Call it after the IDs have been added. A list starting with the placeholder opens the page for a
// new user at once; any other list, even an empty one, enables OK. Passing false only stores the
// flag and does not undo the title or the hidden Cancel button.
void CHXSUserIDDialog::setSelectionMode(bool bSelecting)
{
    m_bSelectionMode = bSelecting;
    if (!bSelecting)
        return;
    setWindowTitle(tr("Select/Add User ID"));
    m_pCancelBtn->hide();
    const bool bNone = m_pKnownUserCB->count() > 0 && m_pKnownUserCB->itemText(0).toLower() == kNone;
    if (bNone) {
        m_pOKBtn->setEnabled(false);
        makeDefault(m_pCancelBtn);
        onClickAddNewUserButton(false);
    } else {
        m_pOKBtn->setEnabled(true);
        makeDefault(m_pOKBtn);
    }
}

// Blocks in the dialog's own event loop and gives true only when accept() ended it. In selection
// mode reject() does nothing, so Escape does not end the wait.
bool CHXSUserIDDialog::runPrompt()
{
    return exec() == QDialog::Accepted;
}

// An empty text leaves the OK button as it was.
void CHXSUserIDDialog::onTextChange(const QString& strText)
{
    if (strText.isEmpty())
        return;
    const bool bUser = m_pKnownUserCB->currentText() != kNone;
    m_pOKBtn->setEnabled(bUser);
    m_pOKBtn->setDefault(bUser);
}

// Also runs when code changes the selection, as onNewUserCreated does, so OK follows the new user
// without further steps.
void CHXSUserIDDialog::onKnownUserChanged(int nIndex)
{
    const bool bUser = m_pKnownUserCB->itemText(nIndex) != kNone;
    m_pOKBtn->setEnabled(bUser);
    m_pOKBtn->setDefault(bUser);
}

void CHXSUserIDDialog::onClickOK()
{
    const QString strID = m_pKnownUserCB->currentText();
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    if (pManager && !strID.isEmpty()) {
        const int nIndex = pManager->getUserIndex(strID);
        // The sign test must come before the cast: -1 as an unsigned int would become 4294967295
        // and index far outside the users.
        CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr;
        // checkPassword gets the text as typed, whereas addUser is given a digest. A wrong
        // password leaves the dialog open for another try.
        if (pUser && !pUser->checkPassword(m_pLineEdit->text())) {
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Incorrect password."), QMessageBox::Ok);
            return;
        }
    }
    accept();
}

void CHXSUserIDDialog::onClickAddNewUserButton(bool)
{
    m_pStackedWidget->setCurrentIndex(1);
    // With the placeholder as the only item there is no user to go back to, so this page's Cancel
    // is disabled. Once a user has been added the count is 2 and Cancel becomes available.
    const bool bFirstUser = m_pKnownUserCB->count() == 1 && m_pKnownUserCB->itemText(0).toLower() == kNone;
    m_pCancelBtn_2->setEnabled(!bFirstUser);
    if (!bFirstUser)
        makeDefault(m_pCancelBtn_2);
    // Clearing a field that held text fires textChanged, so validateControls runs and resets the
    // buttons and the status along with it.
    m_pNewUserConfirmPassLineEdit->clear();
    m_pNewUserNameLineEdit->clear();
    m_pNewUserPassLineEdit->clear();
    m_pNewUserNameLineEdit->setFocus();
}

void CHXSUserIDDialog::onCancelAddUserClicked()
{
    m_pStackedWidget->setCurrentIndex(0);
    makeDefault(m_pOKBtn);
}

// Central check of the page for a new user: it upper-cases the ID, looks it up among the existing
// names, then derives the status text, the enabled fields and the default button from the result.
void CHXSUserIDDialog::validateControls()
{
    const QString strID = m_pNewUserNameLineEdit->text().toUpper();
    if (strID != m_pNewUserNameLineEdit->text()) {
        const int nCursor = m_pNewUserNameLineEdit->cursorPosition();
        // setText fires textChanged and so re-enters this method. The inner call finds the text
        // already in upper case and skips this branch, which ends the recursion. The cursor is put
        // back because setText moves it to the end; otherwise typing in the middle of an ID would
        // jump.
        m_pNewUserNameLineEdit->setText(strID);
        m_pNewUserNameLineEdit->setCursorPosition(nCursor);
    }
    const int nLength = strID.length();
    bool bExists = false;
    if (CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager()) {
        QStringList* pNames = nullptr;
        pManager->getAllUserNames(&pNames);
        bExists = pNames && pNames->contains(strID);
    }
    const QString strPass = m_pNewUserPassLineEdit->text();
    const QString strConfirm = m_pNewUserConfirmPassLineEdit->text();
    const bool bMatch = strPass == strConfirm;
    // The order decides which message wins: an existing ID hides any password message. With
    // password "abc" and confirmation "ab" the text is "Not matching"; the last branch is reached
    // only when the password is empty and the confirmation is not.
    if (bExists)
        setStatusText(tr("User exists"), Qt::red);
    else if (strPass.isEmpty() && strConfirm.isEmpty())
        setStatusText(QString(), Qt::black);
    else if (!strPass.isEmpty() && strConfirm.isEmpty())
        setStatusText(tr("Confirm password"), Qt::red);
    else if (!strPass.isEmpty() && bMatch)
        setStatusText(QString(), Qt::black);
    else if (!strPass.isEmpty())
        setStatusText(tr("Not matching"), Qt::red);
    else
        setStatusText(tr("Enter password"), Qt::red);

    // Two letters are enough here. Two empty passwords count as matching, so a new ID such as "AB"
    // enables Add with both password fields blank.
    const bool bNewID = !bExists && nLength >= 2;
    m_pNewUserPassLineEdit->setEnabled(bNewID);
    m_pNewUserConfirmPassLineEdit->setEnabled(bNewID);
    m_pAddUserBtn->setEnabled(bNewID && bMatch);
    makeDefault(m_pAddUserBtn->isEnabled() ? m_pAddUserBtn : m_pCancelBtn_2);
}

void CHXSUserIDDialog::onAddNewUserButtonClicked()
{
    const QString strID = m_pNewUserNameLineEdit->text().toUpper();
    m_sNewUser.strUserID = strID;
    // Only the digest is kept in m_sNewUser and passed to addUser; the typed text stays in the
    // field until it is cleared below.
    m_sNewUser.strPassword = hxtoolkit::makePasswordDigest(m_pNewUserPassLineEdit->text());
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    // The list is searched first, and nExisted then covers an ID that the manager knows but the
    // list does not show. In either case no user is created, the page stays open and its fields
    // are cleared.
    if (m_pKnownUserCB->findText(strID, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 && pManager) {
        int nExisted = 0;
        if (pManager->addUser(strID, &nExisted, m_sNewUser.strPassword) == HXS_NO_PROBLEM && nExisted == 0) {
            const int nIndex = pManager->getUserIndex(strID);
            if (CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr)
                pUser->saveData();
            onNewUserCreated(m_sNewUser);
            // Must follow onNewUserCreated, which in selection mode clicks the add button and
            // thereby switches to page 1. This line brings the log-on page back with the new user
            // selected.
            m_pStackedWidget->setCurrentIndex(0);
        }
    }
    m_pNewUserConfirmPassLineEdit->clear();
    m_pNewUserNameLineEdit->clear();
    m_pNewUserPassLineEdit->clear();
    setStatusText(QString(), Qt::black);
}

// The record is taken by value, so the caller can pass m_sNewUser itself although it is assigned
// here. Outside selection mode the dialog is accepted at once; in selection mode the user still
// has to log on.
void CHXSUserIDDialog::onNewUserCreated(sUserID sUser)
{
    m_sNewUser = sUser;
    m_pKnownUserCB->addItem(sUser.strUserID);
    m_pKnownUserCB->setCurrentIndex(m_pKnownUserCB->findText(sUser.strUserID, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (m_bSelectionMode)
        m_pAddUserB->click();
    else
        accept();
}

void CHXSUserIDDialog::setStatusText(const QString& strText, const QColor& oColor)
{
    QPalette oPalette = m_pStatusLabel->palette();
    // A label draws its text with the WindowText role. Setting it for all colour groups keeps the
    // colour when the window is inactive.
    oPalette.setBrush(QPalette::All, QPalette::WindowText, QBrush(oColor, Qt::SolidPattern));
    m_pStatusLabel->setPalette(oPalette);
    m_pStatusLabel->setText(strText);
}

// Takes Return and Enter before QDialog can click its default button, so the action depends on the
// page and on which buttons are enabled. On page 0 a disabled OK leads to reject(); on page 1 a
// disabled Add leads back to page 0. Returning true keeps the key from QDialog::event, which would
// act on it again.
bool CHXSUserIDDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            if (m_pStackedWidget->currentIndex() == 0) {
                if (m_pOKBtn->isEnabled())
                    onClickOK();
                else
                    reject();
            } else if (m_pAddUserBtn->isEnabled()) {
                onAddNewUserButtonClicked();
            } else {
                onCancelAddUserClicked();
            }
            pEvent->ignore();
            return true;
        }
    }
    return QDialog::event(pEvent);
}

void CHXSUserIDDialog::reject()
{
    // In selection mode only a successful log-on ends the dialog.
    if (!m_bSelectionMode)
        QDialog::reject();
}

// Closing the window does not go through the Cancel button that selection mode hides, so it has to
// be refused here as well.
void CHXSUserIDDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_bSelectionMode)
        pEvent->ignore();
    else
        QDialog::closeEvent(pEvent);
}
