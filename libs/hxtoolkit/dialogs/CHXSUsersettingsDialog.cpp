#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"

#include "ui_CHXSUsersettingsDialog.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTabBar>

namespace {

constexpr quint32 kMagic = 0xA0B0C0D0;
constexpr qint32 kVersion = 100;
constexpr qint64 kMaxFileSize = 4096;
const QString kLabel = QStringLiteral("Master password:");

void log(const QString& strText, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

CHXSUsersettingsDialog::SessionClock& sessionClock()
{
    static CHXSUsersettingsDialog::SessionClock clock;
    return clock;
}

CPLPreferenceManager* users()
{
    return CHXPreference::getPreferenceManager();
}

QStringList userNames()
{
    QStringList* pNames = nullptr;
    if (!users() || users()->getAllUserNames(&pNames) != HXS_NO_PROBLEM || !pNames)
        return QStringList();
    return *pNames;
}

} // namespace

namespace hxtoolkit {

QString masterPasswordFileName()
{
    return QStringLiteral("Password.dat");
}

bool readMasterPasswordFile(const QString& strPath, QString* pstrDigest, QString* pstrError)
{
    const QString strName = masterPasswordFileName();
    const auto fail = [&](const QString& strText) {
        if (pstrError)
            *pstrError = strText.arg(strName);
        return false;
    };
    QFile oFile(strPath);
    if (oFile.size() > kMaxFileSize)
        return fail(QStringLiteral("%1: corrupt password file."));
    // A file that cannot be opened yields no magic number: it is reported as one whose magic is wrong.
    if (!oFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: Bad file format"));
    QDataStream oStream(&oFile);
    oStream.setByteOrder(QDataStream::BigEndian);
    quint32 nMagic = 0;
    oStream >> nMagic;
    if (oStream.status() != QDataStream::Ok || nMagic != kMagic)
        return fail(QStringLiteral("%1: Bad file format"));
    qint32 nVersion = 0;
    oStream >> nVersion;
    if (oStream.status() != QDataStream::Ok || nVersion != kVersion)
        return fail(QStringLiteral("%1: Wrong version"));
    oStream.setVersion(QDataStream::Qt_4_0);
    QString strLabel;
    oStream >> strLabel;
    if (oStream.status() != QDataStream::Ok)
        return fail(QStringLiteral("%1: corrupt password file."));
    QString strDigest;
    oStream >> strDigest;
    if (oStream.status() != QDataStream::Ok || strDigest.isEmpty() || !isWellFormedPasswordDigest(strDigest))
        return fail(QStringLiteral("%1: corrupt password file."));
    if (pstrDigest)
        *pstrDigest = strDigest;
    return true;
}

ESTATUS writeMasterPasswordFile(const QString& strPath, const QString& strDigest)
{
    // A read-only file is not replaced, as an open for writing would refuse it.
    const bool bExisted = QFileInfo::exists(strPath);
    QSaveFile oFile(strPath);
    if (hxformats::isReadOnlyFile(strPath) || !oFile.open(QIODevice::WriteOnly))
        return HXS_NO_WRITE_PERMISSION;
    QDataStream oStream(&oFile);
    oStream.setByteOrder(QDataStream::BigEndian);
    oStream << kMagic << kVersion;
    oStream.setVersion(QDataStream::Qt_4_0);
    oStream << kLabel << strDigest;
    if (oStream.status() != QDataStream::Ok || !hxformats::commitSaveFile(oFile))
        return HXS_NO_WRITE_PERMISSION;
    // Program data: every user of the installation reads the lock (the digest is salted). A file
    // written over keeps the mode it had.
    if (!bExisted)
        QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return HXS_NO_PROBLEM;
}

SAddUserCheck checkNewUser(const QString& strId, const QString& strPassword, const QString& strConfirm,
                           const QStringList& lstExisting)
{
    if (strId.isEmpty() && strPassword.isEmpty() && strConfirm.isEmpty())
        return {QString(), false};
    if (strId.isEmpty())
        return {QStringLiteral("Enter user name"), false};
    if (strId.size() < 2)
        return {QStringLiteral("User ID must be 2 or 3 letters, A-Z"), false};
    if (lstExisting.contains(strId))
        return {QStringLiteral("User already exists"), false};
    if (strPassword == strConfirm)
        return {QString(), true};
    return {QStringLiteral("Passwords not matching"), false};
}

} // namespace hxtoolkit

void CHXSUsersettingsDialog::setSessionClock(SessionClock clock)
{
    sessionClock() = std::move(clock);
}

CHXSUsersettingsDialog::CHXSUsersettingsDialog(QWidget* pParent, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSUsersettingsDialog>())
{
    m_pUi->setupUi(this);
    setModal(bModal);
    m_pUi->m_pTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    m_oVerifyTimer.setSingleShot(true);
    m_oVerifyTimer.setInterval(kVerifyDelayMs);
    connect(&m_oVerifyTimer, &QTimer::timeout, this, &CHXSUsersettingsDialog::runCurrentValidation);
    init();
}

CHXSUsersettingsDialog::~CHXSUsersettingsDialog() = default;

void CHXSUsersettingsDialog::init()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    setFont(getMACDefaultFont());
    connect(u.m_pTabWidget, SIGNAL(currentChanged(int)), this, SLOT(onCurrentTabChanged(int)));
    for (QLineEdit* pEdit : {u.m_pNewUserNameLineEdit_0, u.m_pNewUserPassLineEdit_0, u.m_pNewUserConfirmPassLineEdit_0})
        connect(pEdit, SIGNAL(textChanged(QString)), this, SLOT(validateAddUserTabControls()));
    connect(u.m_pAddUserBtn, SIGNAL(clicked()), this, SLOT(onAddUserClicked()));
    connect(u.m_pChangePassUserName_1, SIGNAL(currentIndexChanged(int)), this, SLOT(validatePassChangeTabControls()));
    for (QLineEdit* pEdit : {u.m_pOldPassLineEdit_1, u.m_pNewUserPassLineEdit_1, u.m_pNewUserConfirmPassLineEdit_1,
                             u.m_pMasterPassLineEdit_1})
        connect(pEdit, SIGNAL(textChanged(QString)), this, SLOT(validatePassChangeTabControls()));
    connect(u.m_pCheckMaster_1, SIGNAL(toggled(bool)), this, SLOT(validatePassChangeTabControls()));
    connect(u.m_pSubmitChangePassBtn, SIGNAL(clicked()), this, SLOT(onSubmitChangePassClicked()));
    connect(u.m_pClearBtn_1, SIGNAL(clicked()), this, SLOT(onClearLineEditsClicked()));
    connect(u.m_pClearBtn_2, SIGNAL(clicked()), this, SLOT(onClearLineEditsClicked()));
    connect(u.m_pDeleteUserName_2, SIGNAL(currentIndexChanged(int)), this, SLOT(validateDeleteUserTabControls()));
    connect(u.m_pMasterPassLineEdit_2, SIGNAL(textChanged(QString)), this, SLOT(validateDeleteUserTabControls()));
    connect(u.m_pDeleteUserBtn_2, SIGNAL(clicked()), this, SLOT(onDeleteUserClicked()));
    for (QLineEdit* pEdit : {u.m_pMasterPassUnlockLineEdit_3, u.m_pMastrerConfirmPassLineEdit_3, u.m_pMasterPassLineEdit_3,
                             u.m_pNewUserPassLineEdit_3, u.m_pNewUserConfirmPassLineEdit_3})
        connect(pEdit, SIGNAL(textChanged(QString)), this, SLOT(validateMasterPassTabControls()));
    connect(u.m_pClearBtn_3_1, SIGNAL(clicked()), this, SLOT(validateMasterPassTabControls()));
    connect(u.m_pClearBtn_3, SIGNAL(clicked()), this, SLOT(validateMasterPassTabControls()));
    connect(u.m_pSubmitMasterPassBtn, SIGNAL(clicked()), this, SLOT(onSubmitMasterPassClicked()));
    connect(u.m_pLockUserButton, SIGNAL(clicked(bool)), this, SLOT(onLockUserButtonClicked(bool)));
    connect(u.m_pAddMasterPassBtn_3, SIGNAL(clicked()), this, SLOT(onAddMasterPassButtonClicked()));
    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(updateUserNames()));
    u.m_pNewUserNameLineEdit_0->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z][A-Za-z]$")), this));
    fillUserList(u.m_pChangePassUserName_1);
    fillUserList(u.m_pDeleteUserName_2);
    u.m_pMasterPassLineEdit_1->hide();
    loadPasswordData();
    u.m_pTabWidget->setCurrentIndex(0);
    u.m_pEnterMasterPassLabel_1->hide();
    u.m_pEnterMasterPassLabel_2->hide();
    u.m_pNewUserNameLineEdit_0->setFocus();
}

QString CHXSUsersettingsDialog::masterFilePath() const
{
    return hxformats::fixedNamePath(CHXPreference::getUserProfileDirPath(), hxtoolkit::masterPasswordFileName());
}

void CHXSUsersettingsDialog::fillUserList(QComboBox* pCombo)
{
    const QSignalBlocker oBlock(pCombo);
    pCombo->clear();
    pCombo->addItems(userNames());
    const int nActive = pCombo->findText(CHXPreference::getActiveUserName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nActive >= 0)
        pCombo->setCurrentIndex(nActive);
}

// ---- Verification --------------------------------------------------------------------------------

bool CHXSUsersettingsDialog::verifyNow(const QString& strTyped, const QString& strDigest)
{
    const QByteArray key =
        QCryptographicHash::hash(strTyped.toUtf8() + '\0' + strDigest.toUtf8(), QCryptographicHash::Sha256);
    const auto it = m_oVerified.constFind(key);
    if (it != m_oVerified.constEnd())
        return it.value();
    ++m_nVerifications;
    const bool bMatch = hxtoolkit::verifyPassword(strTyped, strDigest);
    if (m_oVerified.size() > 64)
        m_oVerified.clear();
    m_oVerified.insert(key, bMatch);
    return bMatch;
}

int CHXSUsersettingsDialog::verifyLater(const QString& strTyped, const QString& strDigest)
{
    const QByteArray key =
        QCryptographicHash::hash(strTyped.toUtf8() + '\0' + strDigest.toUtf8(), QCryptographicHash::Sha256);
    const auto it = m_oVerified.constFind(key);
    if (it != m_oVerified.constEnd())
        return it.value() ? 1 : 0;
    // Verifying costs a key derivation: wait until the typing pauses.
    m_oVerifyTimer.start();
    return -1;
}

bool CHXSUsersettingsDialog::showMasterPasswordCheck(const QString& strMaster)
{
    if (strMaster.isEmpty()) {
        setStatusText(tr("Enter master password"), Qt::red);
        return false;
    }
    const int nMaster = m_bUnusable ? 0 : verifyLater(strMaster, m_strMasterDigest);
    if (nMaster < 0) {
        setStatusText(QString(), Qt::black);
        return false;
    }
    if (nMaster == 0) {
        setStatusText(tr("Incorrect master password"), Qt::red);
        return false;
    }
    return true;
}

void CHXSUsersettingsDialog::runCurrentValidation()
{
    // The pause came: verify what the fields hold now, then show the result.
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    switch (u.m_pTabWidget->currentIndex()) {
    case 1: {
        const QString strId = u.m_pChangePassUserName_1->currentText();
        verifyNow(u.m_pMasterPassLineEdit_1->text(), m_strMasterDigest);
        verifyNow(u.m_pOldPassLineEdit_1->text(), userDigest(strId));
        validatePassChangeTabControls();
        break;
    }
    case 2:
        verifyNow(u.m_pMasterPassLineEdit_2->text(), m_strMasterDigest);
        validateDeleteUserTabControls();
        break;
    case 3:
        verifyNow(u.m_pMasterPassUnlockLineEdit_3->text(), m_strMasterDigest);
        verifyNow(u.m_pMasterPassLineEdit_3->text(), m_strMasterDigest);
        validateMasterPassTabControls();
        break;
    default:
        break;
    }
}

bool CHXSUsersettingsDialog::isEqualToMasterPassword(const QString& strTyped)
{
    if (m_bUnusable)
        return false;
    return verifyNow(strTyped, m_strMasterDigest);
}

QString CHXSUsersettingsDialog::userDigest(const QString& strId) const
{
    CPLPreferenceManager* pManager = users();
    const int nIndex = pManager ? pManager->getUserIndex(strId) : -1;
    CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr;
    QString strDigest;
    if (pUser)
        pUser->getUserPass(&strDigest);
    return strDigest;
}

bool CHXSUsersettingsDialog::userHasPassword(const QString& strId)
{
    return !verifyNow(QString(), userDigest(strId));
}

// ---- Master password file ----------------------------------------------------------------------------

void CHXSUsersettingsDialog::loadPasswordData()
{
    const QString strPath = masterFilePath();
    m_strMasterDigest.clear();
    m_bUnusable = false;
    if (QFileInfo::exists(strPath)) {
        QString strError;
        // Loading only reads: an old-format file keeps its form until the accounts are locked,
        // unlocked or given a new master password, each of which writes the salted form.
        if (!hxtoolkit::readMasterPasswordFile(strPath, &m_strMasterDigest, &strError)) {
            log(strError, 3);
            m_strMasterDigest.clear();
            m_bUnusable = true;
        }
    } else {
        // A first start: the accounts are unlocked, also when the file cannot be created there;
        // locking then does nothing until the file exists.
        m_strMasterDigest = hxtoolkit::makePasswordDigest(QString());
        hxtoolkit::writeMasterPasswordFile(strPath, m_strMasterDigest);
    }
    m_bLocked = m_bUnusable || !verifyNow(QString(), m_strMasterDigest);
    validateMasterPassTabControls();
}

bool CHXSUsersettingsDialog::writeMaster(const QString& strDigest)
{
    // Only the file the dialog loaded is rewritten: once it has been removed, locking, unlocking
    // and changing the master password do nothing until the dialog is opened again.
    if (!QFileInfo::exists(masterFilePath()))
        return false;
    if (hxtoolkit::writeMasterPasswordFile(masterFilePath(), strDigest) != HXS_NO_PROBLEM) {
        log(QStringLiteral("%1: could not be written").arg(hxtoolkit::masterPasswordFileName()), 3);
        CHXSErrorHandler::errorMessage(this, HXS_NO_WRITE_PERMISSION, QString());
        return false;
    }
    m_strMasterDigest = strDigest;
    m_bUnusable = false;
    m_bLocked = !verifyNow(QString(), m_strMasterDigest);
    return true;
}

void CHXSUsersettingsDialog::upgradeLegacyMaster(const QString& strTyped)
{
    // Done on the way of another action (a password change, a deletion): a file that cannot be
    // written keeps its old form without a word, and that action goes on.
    if (m_bUnusable || !hxtoolkit::isLegacyPasswordDigest(m_strMasterDigest) || !QFileInfo::exists(masterFilePath()))
        return;
    const QString strDigest = hxtoolkit::makePasswordDigest(strTyped);
    if (hxtoolkit::writeMasterPasswordFile(masterFilePath(), strDigest) != HXS_NO_PROBLEM)
        return;
    m_strMasterDigest = strDigest;
    m_bLocked = !verifyNow(QString(), m_strMasterDigest);
}

// ---- Tabs ------------------------------------------------------------------------------------------

void CHXSUsersettingsDialog::setStatusText(const QString& strText, const QColor& oColor)
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    QLabel* pLabel = nullptr;
    switch (u.m_pTabWidget->currentIndex()) {
    case 0:
        pLabel = u.m_pStatusLabel_0;
        break;
    case 1:
        pLabel = u.m_pStatusLabel_1;
        break;
    case 2:
        pLabel = u.m_pStatusLabel_2;
        break;
    case 3:
        if (!u.groupBox_5->isHidden())
            pLabel = u.m_pSecurityStatusLabel_3;
        else if (!u.groupBox_4->isHidden())
            pLabel = u.m_pStatusLabel_3;
        break;
    default:
        break;
    }
    if (!pLabel)
        return;
    QPalette oPalette = pLabel->palette();
    oPalette.setColor(QPalette::All, QPalette::WindowText, oColor);
    pLabel->setPalette(oPalette);
    pLabel->setText(strText);
}

void CHXSUsersettingsDialog::onCurrentTabChanged(int nIndex)
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strActive = CHXPreference::getActiveUserName();
    if (nIndex == 1) {
        const int nAt = u.m_pChangePassUserName_1->findText(strActive, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nAt >= 0)
            u.m_pChangePassUserName_1->setCurrentIndex(nAt);
        if (!m_bLocked && u.m_pCheckMaster_1->isChecked())
            u.m_pCheckMaster_1->setChecked(false);
        u.m_pChangePassUserName_1->setEnabled(m_bLocked);
        validatePassChangeTabControls();
    } else if (nIndex == 2) {
        const int nAt = u.m_pDeleteUserName_2->findText(strActive, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nAt >= 0)
            u.m_pDeleteUserName_2->setCurrentIndex(nAt);
        validateDeleteUserTabControls();
    } else if (nIndex == 3) {
        if (u.m_pStatusLabel_3->text().isEmpty())
            validateMasterPassTabControls();
    }
}

void CHXSUsersettingsDialog::validateAddUserTabControls()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    if (u.m_pTabWidget->currentIndex() != 0)
        return;
    QLineEdit* pId = u.m_pNewUserNameLineEdit_0;
    const QString strUpper = pId->text().toUpper();
    if (pId->text() != strUpper) {
        const QSignalBlocker oBlock(pId);
        pId->setText(strUpper);
    }
    u.m_pAddUserBtn->setEnabled(false);
    const hxtoolkit::SAddUserCheck oCheck = hxtoolkit::checkNewUser(
        strUpper, u.m_pNewUserPassLineEdit_0->text(), u.m_pNewUserConfirmPassLineEdit_0->text(), userNames());
    setStatusText(oCheck.strStatus, oCheck.strStatus.isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
    u.m_pAddUserBtn->setEnabled(oCheck.bAllowed);
}

void CHXSUsersettingsDialog::onAddUserClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strId = u.m_pNewUserNameLineEdit_0->text().toUpper();
    const hxtoolkit::SAddUserCheck oCheck = hxtoolkit::checkNewUser(
        strId, u.m_pNewUserPassLineEdit_0->text(), u.m_pNewUserConfirmPassLineEdit_0->text(), userNames());
    CPLPreferenceManager* pManager = users();
    if (!oCheck.bAllowed || !pManager)
        return;
    int nFlag = 0;
    if (pManager->addUser(strId, &nFlag, hxtoolkit::makePasswordDigest(u.m_pNewUserPassLineEdit_0->text())) != HXS_NO_PROBLEM
        || nFlag != 0)
        return;
    const int nIndex = pManager->getUserIndex(strId);
    CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr;
    const ESTATUS eSaved = pUser ? pUser->saveData() : HXS_UNKNOWN_ERROR;
    if (eSaved != HXS_NO_PROBLEM) {
        // A user whose file could not be written is not kept.
        pManager->deleteUser(strId);
        log(QStringLiteral("Unable to save profile Data of the new user %1.").arg(strId), 3);
        setStatusText(tr("Unable to save profile Data"), Qt::red);
        return;
    }
    u.m_pChangePassUserName_1->addItem(strId);
    u.m_pDeleteUserName_2->addItem(strId);
    u.m_pClearBtn_0->click();
    onCurrentTabChanged(u.m_pTabWidget->currentIndex());
    fillUserList(u.m_pChangePassUserName_1);
}

void CHXSUsersettingsDialog::validatePassChangeTabControls()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    if (u.m_pTabWidget->currentIndex() != 1)
        return;
    u.m_pSubmitChangePassBtn->setEnabled(false);
    const QString strId = u.m_pChangePassUserName_1->currentText();
    if (strId.isEmpty()) {
        setStatusText(QString(), Qt::black);
        return;
    }
    const bool bActive = strId == CHXPreference::getActiveUserName();
    const bool bHasPass = userHasPassword(strId);
    const bool bTicked = u.m_pCheckMaster_1->isChecked();
    const bool bOldShown = (!m_bLocked || bActive) && bHasPass;
    u.m_pOldPassLabel_1->setVisible(bOldShown);
    u.m_pOldPassLineEdit_1->setVisible(bOldShown);
    u.m_pCheckMaster_1->setVisible(m_bLocked && bActive && bHasPass);
    u.m_pEnterMasterPassLabel_1->setVisible(m_bLocked && !bActive);
    u.m_pMasterPassLineEdit_1->setVisible((m_bLocked && !bActive) || bTicked);
    const bool bNeedMaster = bTicked || (m_bLocked && !bActive);
    const QString strOld = u.m_pOldPassLineEdit_1->text();
    const QString strNew = u.m_pNewUserPassLineEdit_1->text();
    const QString strConfirm = u.m_pNewUserConfirmPassLineEdit_1->text();
    const QString strMaster = u.m_pMasterPassLineEdit_1->text();
    if (strOld.isEmpty() && strNew.isEmpty() && strConfirm.isEmpty() && strMaster.isEmpty() && !bTicked && !bNeedMaster) {
        setStatusText(QString(), Qt::black);
        return;
    }
    if (bNeedMaster) {
        if (!showMasterPasswordCheck(strMaster))
            return;
    } else {
        const int nOld = verifyLater(strOld, userDigest(strId));
        if (nOld < 0) {
            setStatusText(QString(), Qt::black);
            return;
        }
        if (nOld == 0) {
            setStatusText(tr("Incorrect old password"), Qt::red);
            return;
        }
    }
    if (strNew == strConfirm) {
        setStatusText(QString(), Qt::black);
        u.m_pSubmitChangePassBtn->setEnabled(true);
        return;
    }
    setStatusText(tr("Passwords not matching"), Qt::red);
}

void CHXSUsersettingsDialog::onSubmitChangePassClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strId = u.m_pChangePassUserName_1->currentText();
    CPLPreferenceManager* pManager = users();
    const int nIndex = pManager ? pManager->getUserIndex(strId) : -1;
    CPLPreferenceUser* pUser = nIndex >= 0 ? (*pManager)[static_cast<unsigned int>(nIndex)] : nullptr;
    if (!pUser)
        return;
    const QString strNew = u.m_pNewUserPassLineEdit_1->text();
    if (strNew != u.m_pNewUserConfirmPassLineEdit_1->text())
        return;
    QString strPrevious;
    pUser->getUserPass(&strPrevious);
    ESTATUS eStatus = HXS_INVALID_INPUT;
    const QString strMaster = u.m_pMasterPassLineEdit_1->text();
    if (!u.m_pMasterPassLineEdit_1->isHidden() && isEqualToMasterPassword(strMaster)) {
        upgradeLegacyMaster(strMaster);
        eStatus = pUser->setNewPass(hxtoolkit::makePasswordDigest(strNew));
    } else {
        eStatus = pUser->setNewPass(u.m_pOldPassLineEdit_1->text(), strNew);
    }
    if (eStatus != HXS_NO_PROBLEM)
        return;
    if (pUser->saveData() != HXS_NO_PROBLEM) {
        // The file keeps the old password, and so does the user.
        pUser->setNewPass(strPrevious);
        log(QStringLiteral("Unable to save profile Data of the user %1.").arg(strId), 3);
        setStatusText(tr("Unable to save profile Data"), Qt::red);
        return;
    }
    u.m_pClearBtn_1->click();
    u.m_pClearBtn_2->click();
    onCurrentTabChanged(u.m_pTabWidget->currentIndex());
}

void CHXSUsersettingsDialog::onClearLineEditsClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    if (u.m_pTabWidget->currentIndex() == 1)
        u.m_pCheckMaster_1->setChecked(false);
    else if (u.m_pTabWidget->currentIndex() == 2)
        u.m_pMasterPassLineEdit_2->clear();
}

void CHXSUsersettingsDialog::validateDeleteUserTabControls()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    if (u.m_pTabWidget->currentIndex() != 2)
        return;
    u.m_pDeleteUserBtn_2->setEnabled(false);
    u.m_pEnterMasterPassLabel_2->setVisible(m_bLocked);
    u.m_pMasterPassLineEdit_2->setVisible(m_bLocked);
    u.m_pClearBtn_2->setVisible(m_bLocked);
    if (m_bLocked) {
        if (!showMasterPasswordCheck(u.m_pMasterPassLineEdit_2->text()))
            return;
    }
    setStatusText(QString(), Qt::black);
    u.m_pDeleteUserBtn_2->setEnabled(!u.m_pDeleteUserName_2->currentText().isEmpty());
}

void CHXSUsersettingsDialog::onDeleteUserClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strId = u.m_pDeleteUserName_2->currentText();
    CPLPreferenceManager* pManager = users();
    if (strId.isEmpty() || !pManager)
        return;
    if (m_bLocked) {
        const QString strMaster = u.m_pMasterPassLineEdit_2->text();
        if (!isEqualToMasterPassword(strMaster))
            return;
        upgradeLegacyMaster(strMaster);
    }
    if (CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), tr("Delete User Profile: ") + strId,
                                 QMessageBox::Yes, QMessageBox::No | QMessageBox::Default | QMessageBox::Escape)
        == QMessageBox::Yes) {
        const auto removeFromLists = [&] {
            for (QComboBox* pCombo : {u.m_pChangePassUserName_1, u.m_pDeleteUserName_2}) {
                const int nAt = pCombo->findText(strId, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (nAt >= 0)
                    pCombo->removeItem(nAt);
            }
        };
        if (strId == CHXPreference::getActiveUserName()) {
            CPLPreferenceUser* pActive = CHXPreference::getActiveUser();
            QString strName;
            if (pActive)
                pActive->getUserName(&strName);
            const QString strSession = sessionClock() ? sessionClock()() : (pActive ? pActive->getCurrentSession() : QString());
            // The usage table is brought up to date while the user is still in the list: once
            // deleted, nobody of that name is found and the time of this login would be lost.
            // The deletion succeeds exactly when the active user is there and listed.
            if (pActive && pManager->getUserIndex(pManager->getActiveUserName()) >= 0) {
                if (CHXSUserStatLog* pUsage = getUserStatLogObject())
                    pUsage->updateUserStats(strName);
            }
            if (pManager->deleteActiveUser() == HXS_NO_PROBLEM) {
                log(QStringLiteral(">>%1 Logged OUT<< Session Lasted: %2").arg(strName.toUpper(), strSession), 1);
                log(QStringLiteral("Removed user %1.").arg(strId), 16);
                removeFromLists();
                emit userRemoved(strId);
            }
        } else if (pManager->deleteUser(strId) == HXS_NO_PROBLEM) {
            log(QStringLiteral("Removed user %1.").arg(strId), 16);
            removeFromLists();
        }
    }
    u.m_pClearBtn_2->click();
    onCurrentTabChanged(u.m_pTabWidget->currentIndex());
    {
        const QSignalBlocker oBlock(u.m_pDeleteUserName_2);
        u.m_pDeleteUserName_2->clear();
        u.m_pDeleteUserName_2->addItems(userNames());
    }
    u.m_pClearBtn_2->setVisible(!u.m_pMasterPassLineEdit_2->isHidden());
    validateDeleteUserTabControls();
}

void CHXSUsersettingsDialog::updateUserNames()
{
    if (!isVisible())
        return;
    fillUserList(m_pUi->m_pChangePassUserName_1);
    fillUserList(m_pUi->m_pDeleteUserName_2);
}

// ---- Security tab ----------------------------------------------------------------------------------

void CHXSUsersettingsDialog::validateMasterPassTabControls()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    if (u.m_pTabWidget->currentIndex() != 3)
        return;
    const bool bPressed = u.m_pLockUserButton->isChecked();
    u.groupBox_4->setVisible(!bPressed && m_bLocked);
    u.groupBox_5->setVisible(bPressed);
    if (bPressed) {
        u.m_pAddMasterPassBtn_3->setEnabled(false);
        const QString strMaster = u.m_pMasterPassUnlockLineEdit_3->text();
        const QString strConfirm = u.m_pMastrerConfirmPassLineEdit_3->text();
        int nCorrect = 1;
        if (m_bLocked && !(strMaster.isEmpty() && strConfirm.isEmpty()))
            nCorrect = m_bUnusable ? 0 : verifyLater(strMaster, m_strMasterDigest);
        if (strMaster.isEmpty() && strConfirm.isEmpty()) {
            setStatusText(QString(), Qt::black);
        } else if (m_bLocked && nCorrect == 0) {
            setStatusText(tr("Incorrect master password"), Qt::red);
        } else if (m_bLocked && nCorrect < 0) {
            setStatusText(QString(), Qt::black);
        } else if (!strConfirm.isEmpty() && strConfirm != strMaster) {
            setStatusText(tr("Passwords not matching"), Qt::red);
        } else if (!m_bLocked && !strConfirm.isEmpty()) {
            setStatusText(QString(), Qt::black);
            u.m_pAddMasterPassBtn_3->setEnabled(true);
        } else if (m_bLocked) {
            setStatusText(QString(), Qt::black);
            u.m_pAddMasterPassBtn_3->setEnabled(true);
        }
    } else if (m_bLocked) {
        u.m_pSubmitMasterPassBtn->setEnabled(false);
        const QString strOld = u.m_pMasterPassLineEdit_3->text();
        const QString strNew = u.m_pNewUserPassLineEdit_3->text();
        const QString strConfirm = u.m_pNewUserConfirmPassLineEdit_3->text();
        if (strOld.isEmpty() && strNew.isEmpty() && strConfirm.isEmpty()) {
            setStatusText(QString(), Qt::black);
        } else {
            const int nOld = m_bUnusable || strOld.isEmpty() ? 0 : verifyLater(strOld, m_strMasterDigest);
            if (nOld == 0)
                setStatusText(tr("Incorrect old master password"), Qt::red);
            else if (nOld < 0)
                setStatusText(QString(), Qt::black);
            else if (strNew != strConfirm)
                setStatusText(tr("Passwords not matching"), Qt::red);
            else if (strNew.isEmpty())
                setStatusText(tr("New Password should not be empty"), Qt::red);
            else {
                setStatusText(QString(), Qt::black);
                u.m_pSubmitMasterPassBtn->setEnabled(true);
            }
        }
    }
    u.m_pConfirmLabel_3->setVisible(!m_bLocked);
    u.m_pMastrerConfirmPassLineEdit_3->setVisible(!m_bLocked);
    const QString strState = m_bLocked ? tr("Locked") : tr("Unlocked");
    u.m_pAddMasterPassBtn_3->setText(m_bLocked ? tr("Unlock") : tr("Lock"));
    u.m_pEnterMasterPassLabel->setText(m_bLocked ? tr("Enter the Master Password to Unlock the User Account settings.")
                                                 : tr("Enter a Master Password to Lock the User Account settings."));
    u.m_pSecurityStatusLabel_3_2->setText(
        QStringLiteral("<span style=\"font-size:11pt\">%1<b>%2</b></span>").arg(tr("Currently User Accounts are "), strState));
    u.m_pLockUserButton->setIcon(QIcon(m_bLocked ? QStringLiteral(":/images/lock.png") : QStringLiteral(":/images/lock_open.png")));
    u.m_pLockUserButton->setText(m_bLocked ? tr("Unlock User Accounts") : tr("Lock User Accounts"));
    u.m_pLockUserButton->setToolTip(
        m_bLocked ? tr("The users are locked now. Please enter the master password to unlock the users.")
                  : tr("The users are unlocked now. Press here and set master password to lock the users."));
}

void CHXSUsersettingsDialog::onLockUserButtonClicked(bool)
{
    m_pUi->m_pClearBtn_3_1->click();
    m_pUi->m_pClearBtn_3->click();
    validateMasterPassTabControls();
}

void CHXSUsersettingsDialog::onAddMasterPassButtonClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strMaster = u.m_pMasterPassUnlockLineEdit_3->text();
    QString strDigest;
    if (m_bLocked) {
        // Unlocking needs the master password, verified again here.
        if (!isEqualToMasterPassword(strMaster))
            return;
        strDigest = hxtoolkit::makePasswordDigest(QString());
    } else {
        if (strMaster.isEmpty() || strMaster != u.m_pMastrerConfirmPassLineEdit_3->text())
            return;
        strDigest = hxtoolkit::makePasswordDigest(strMaster);
    }
    if (!writeMaster(strDigest))
        return;
    u.m_pClearBtn_3->click();
    u.m_pMasterPassLineEdit_3->setEnabled(m_bLocked);
    u.m_pClearBtn_3_1->click();
    u.m_pLockUserButton->setChecked(false);
    validateMasterPassTabControls();
}

void CHXSUsersettingsDialog::onSubmitMasterPassClicked()
{
    Ui::CHXSUsersettingsDialog& u = *m_pUi;
    const QString strNew = u.m_pNewUserPassLineEdit_3->text();
    if (!m_bLocked || strNew.isEmpty() || strNew != u.m_pNewUserConfirmPassLineEdit_3->text()
        || !isEqualToMasterPassword(u.m_pMasterPassLineEdit_3->text()))
        return;
    if (!writeMaster(hxtoolkit::makePasswordDigest(strNew)))
        return;
    u.m_pClearBtn_3->click();
    u.m_pMasterPassLineEdit_3->setEnabled(m_bLocked);
    onCurrentTabChanged(u.m_pTabWidget->currentIndex());
}
