/*
 * Collects the experimenter's initials, the image type and the binning factor, and stores them in
 * m_sImageInfo only once the initials pass the check. The Continue button, the Return key and
 * accept() all lead to onClickContinueButton, which either shows a message and keeps the dialog
 * open or fills the record and closes it. init runs once from the constructor and offers the known
 * user names. Image types have to be added before one is selected, since each call of addImageType
 * moves the selection back to the first entry.
 */
#include "dialogs/CHXSCreateSetDialog.h"

#include "ui_CHXSCreateSetDialog.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QCompleter>
#include <QKeyEvent>

namespace {

// Compares against the ASCII ranges, so accented letters fail as well as digits: ab and XYZ pass,
// A1 and ABCD do not.
bool isInitials(const QString& strText)
{
    if (strText.size() < 2 || strText.size() > 3)
        return false;
    for (const QChar c : strText) {
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

} // namespace

CHXSCreateSetDialog::CHXSCreateSetDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSCreateSetDialog>())
{
    m_pUi->setupUi(this);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    setModal(bModal);
    // The completer works on the combo box's own model, so the names that init adds later are
    // completed too.
    m_pUi->m_pUserID->setCompleter(new QCompleter(m_pUi->m_pUserID->model(), m_pUi->m_pUserID));
    connect(m_pUi->m_pCancelButton, &QPushButton::clicked, this, &CHXSCreateSetDialog::onCancel);
    connect(m_pUi->m_pContinueButton, &QPushButton::clicked, this, &CHXSCreateSetDialog::onClickContinueButton);
    connect(m_pUi->m_pUserID, &QComboBox::editTextChanged, this, &CHXSCreateSetDialog::onChangeUserID);
    // Runs after the connects, so a text change caused by filling the list already reaches
    // onChangeUserID.
    init();
}

CHXSCreateSetDialog::~CHXSCreateSetDialog() = default;

void CHXSCreateSetDialog::init()
{
    m_pUi->m_pFactorSpinBox->setRange(1, 10);
    m_pUi->m_pFactorSpinBox->setValue(1);
    if (CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager()) {
        QStringList* pNames = nullptr;
        pManager->getAllUserNames(&pNames);
        if (pNames)
            m_pUi->m_pUserID->addItems(*pNames);
    }
    // Without known users Continue stays disabled until something is typed; onChangeUserID enables
    // it then.
    if (m_pUi->m_pUserID->count() == 0)
        m_pUi->m_pContinueButton->setEnabled(false);
}

void CHXSCreateSetDialog::addImageType(tag_eimagetype eType)
{
    const int nType = static_cast<int>(eType);
    // The enum value is the index into the name table, so values outside 0 to 16 add no entry.
    if (nType >= 0 && nType < 17)
        m_pUi->m_pImageTypeComboBox->addItem(HXSGlobalConstants::g_strImages[nType]);
    m_pUi->m_pImageTypeComboBox->setCurrentIndex(0);
}

void CHXSCreateSetDialog::setSelectedImageType(tag_eimagetype eType)
{
    const int nType = static_cast<int>(eType);
    if (nType < 0 || nType >= 17)
        return;
    const int nIndex = m_pUi->m_pImageTypeComboBox->findText(HXSGlobalConstants::g_strImages[nType]);
    if (nIndex >= 0)
        m_pUi->m_pImageTypeComboBox->setCurrentIndex(nIndex);
}

QCheckBox* CHXSCreateSetDialog::addToActiveImageCheckBox() const
{
    return m_pUi->m_pAddToCurrent;
}

QComboBox* CHXSCreateSetDialog::userIDComboBox() const
{
    return m_pUi->m_pUserID;
}

QComboBox* CHXSCreateSetDialog::imageTypeComboBox() const
{
    return m_pUi->m_pImageTypeComboBox;
}

QSpinBox* CHXSCreateSetDialog::binningSpinBox() const
{
    return m_pUi->m_pFactorSpinBox;
}

QPushButton* CHXSCreateSetDialog::continueButton() const
{
    return m_pUi->m_pContinueButton;
}

void CHXSCreateSetDialog::enableAddToCurrent(bool bEnable)
{
    m_pUi->m_pAddToCurrent->setEnabled(bEnable);
}

void CHXSCreateSetDialog::languageChange()
{
    m_pUi->retranslateUi(this);
}

void CHXSCreateSetDialog::onChangeUserID(const QString& strText)
{
    m_pUi->m_pContinueButton->setEnabled(!strText.isEmpty());
}

void CHXSCreateSetDialog::onCancel()
{
    reject();
}

void CHXSCreateSetDialog::onClickContinueButton()
{
    const QString strText = m_pUi->m_pUserID->currentText();
    if (strText.isEmpty()) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Please input Original Experiment Initials."),
                                    QMessageBox::Ok);
        return;
    }
    if (!isInitials(strText)) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(),
                                    tr("UserID ") + QLatin1Char('"') + strText + QLatin1Char('"')
                                        + tr(" must be 2 or 3 letters, A-Z."),
                                    QMessageBox::Ok);
        return;
    }
    m_sImageInfo.nBinning = m_pUi->m_pFactorSpinBox->value();
    m_sImageInfo.strUserID = strText.toUpper();
    const QString strType = m_pUi->m_pImageTypeComboBox->currentText();
    // The shown name is turned back into its enum value by its place in the table; without a match
    // the record keeps the type it had.
    for (int i = 0; i <= HXS_IMAGE_XRAY; ++i) {
        if (strType.compare(HXSGlobalConstants::g_strImages[i], Qt::CaseInsensitive) == 0) {
            m_sImageInfo.eImageType = static_cast<tag_eimagetype>(i);
            break;
        }
    }
    // Calls the base class by name, because this class's accept() leads back here and the calls
    // would never end.
    QDialog::accept();
}

void CHXSCreateSetDialog::accept()
{
    onClickContinueButton();
}

bool CHXSCreateSetDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Return is handled here, before QDialog could click its default button, so one key press
        // runs the check once.
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            onClickContinueButton();
            pEvent->ignore();
            return true;
        }
    }
    return QWidget::event(pEvent);
}
