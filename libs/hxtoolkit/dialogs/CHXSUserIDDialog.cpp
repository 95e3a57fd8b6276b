#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {
const QString kNone = QStringLiteral("_none_");
}

CHXSUserIDDialog::CHXSUserIDDialog(QWidget* pParent, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setObjectName(QStringLiteral("CHXSUserIDDialog"));
    setWindowTitle(tr("Add New User"));
    setModal(bModal);
    setWindowIcon(CHXUtilityFns::appIcon());
    setFont(getMACDefaultFont());
    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(new QLabel(tr("   User ID:"), this), 0, 0);
    m_pKnownUserCB = new QComboBox(this);
    m_pKnownUserCB->setObjectName(QStringLiteral("m_pKnownUserCB"));
    m_pKnownUserCB->setWhatsThis(tr("<b>User ID :</b> Lists existing user ids."));
    pLayout->addWidget(m_pKnownUserCB, 0, 1);
    m_pAddUserB = new QToolButton(this);
    m_pAddUserB->setObjectName(QStringLiteral("m_pAddUserB"));
    m_pAddUserB->setText(QStringLiteral("..."));
    m_pAddUserB->setToolTip(tr("Add new user"));
    pLayout->addWidget(m_pAddUserB, 0, 2);
    pLayout->addWidget(new QLabel(tr("Password:"), this), 1, 0);
    m_pLineEdit = new QLineEdit(this);
    m_pLineEdit->setObjectName(QStringLiteral("m_pLineEdit"));
    m_pLineEdit->setEchoMode(QLineEdit::Password);
    pLayout->addWidget(m_pLineEdit, 1, 1, 1, 2);
    m_pOKBtn = new QPushButton(tr("OK"), this);
    m_pOKBtn->setObjectName(QStringLiteral("m_pOKBtn"));
    m_pOKBtn->setEnabled(false);
    m_pOKBtn->setAutoDefault(true);
    m_pOKBtn->setDefault(true);
    m_pCancelBtn = new QPushButton(tr("&Cancel"), this);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pCancelBtn->setFocusPolicy(Qt::NoFocus);
    pLayout->addWidget(m_pOKBtn, 2, 1);
    pLayout->addWidget(m_pCancelBtn, 2, 2);
    connect(m_pOKBtn, &QPushButton::clicked, this, &CHXSUserIDDialog::onClickOK);
    connect(m_pKnownUserCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CHXSUserIDDialog::onKnownUserChanged);
    m_pKnownUserCB->setFocus();
}

CHXSUserIDDialog::~CHXSUserIDDialog() = default;

void CHXSUserIDDialog::setSelectionMode(bool bSelecting)
{
    m_bSelectionMode = bSelecting;
    if (!bSelecting)
        return;
    setWindowTitle(tr("Select/Add User ID"));
    m_pCancelBtn->hide();
    const bool bNone = m_pKnownUserCB->count() > 0 && m_pKnownUserCB->itemText(0).toLower() == kNone;
    m_pOKBtn->setEnabled(!bNone);
    m_pOKBtn->setDefault(!bNone);
    m_pCancelBtn->setDefault(bNone);
}

bool CHXSUserIDDialog::runPrompt()
{
    return exec() == QDialog::Accepted;
}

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
        CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr;
        if (pUser && !pUser->checkPassword(m_pLineEdit->text())) {
            CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Incorrect password."), QMessageBox::Ok);
            return;
        }
    }
    accept();
}

void CHXSUserIDDialog::reject()
{
    // In selection mode only a successful log-on ends the dialog.
    if (!m_bSelectionMode)
        QDialog::reject();
}

void CHXSUserIDDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_bSelectionMode)
        pEvent->ignore();
    else
        QDialog::closeEvent(pEvent);
}
