/*
 * Shows four lists of messages in combo boxes and ends accepted or rejected with the two buttons.
 * The add methods collect strings in member lists, which stay invisible until updateComboBoxes
 * copies them into the form. Default indices therefore have to be set after that call, and the
 * chosen indices can be read back once the dialog has closed.
 */
#include "hxcore/dialogs/HXSFutureBkgMessageBox.h"

#include "ui_HXSFutureBkgMessageBox.h"

HXSFutureBkgMessageBox::HXSFutureBkgMessageBox(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::HXSFutureBkgMessageBox>())
{
    m_pUi->setupUi(this);
    setModal(bModal);
    connect(m_pUi->m_pBtnCancel, &QPushButton::clicked, this, &HXSFutureBkgMessageBox::onBtnCancelClicked);
    connect(m_pUi->m_pBtnContinue, &QPushButton::clicked, this, &HXSFutureBkgMessageBox::onBtnContinueClicked);
    // Called from a constructor, this runs the init of this class even if a derived class
    // overrides it.
    init();
}

// Defaulted here, where the form class is complete, because the unique_ptr must be able to delete
// it.
HXSFutureBkgMessageBox::~HXSFutureBkgMessageBox() = default;

void HXSFutureBkgMessageBox::updateComboBoxes()
{
    // The lists keep their strings, so a second call without clearAllMessages inserts the same
    // entries again.
    m_pUi->m_pCboSituation->insertItems(0, m_oSituationList);
    m_pUi->m_pCboProblem->insertItems(0, m_oProblemList);
    m_pUi->m_pCboConflictingBkg->insertItems(0, m_oConflictingBkgList);
    m_pUi->m_pCboSolution->insertItems(0, m_oSolutionList);
}

void HXSFutureBkgMessageBox::onBtnContinueClicked()
{
    accept();
}

void HXSFutureBkgMessageBox::onBtnCancelClicked()
{
    reject();
}

void HXSFutureBkgMessageBox::clearAllMessages()
{
    m_oProblemList.clear();
    m_oSituationList.clear();
    m_oConflictingBkgList.clear();
    m_oSolutionList.clear();
}

void HXSFutureBkgMessageBox::addSituationMessage(QString str)
{
    m_oSituationList.append(str);
}

void HXSFutureBkgMessageBox::addProblemMessage(QString str)
{
    m_oProblemList.append(str);
}

void HXSFutureBkgMessageBox::addConflictingBkgMessage(QString str)
{
    m_oConflictingBkgList.append(str);
}

void HXSFutureBkgMessageBox::addSolutionMessage(QString str)
{
    m_oSolutionList.append(str);
}

void HXSFutureBkgMessageBox::setDefaultComboIndices(int nSituation, int nProblem, int nConflicting, int nSolution)
{
    // An index outside the entries, or any index on an empty box, leaves nothing selected (-1).
    m_pUi->m_pCboSituation->setCurrentIndex(nSituation);
    m_pUi->m_pCboProblem->setCurrentIndex(nProblem);
    m_pUi->m_pCboConflictingBkg->setCurrentIndex(nConflicting);
    m_pUi->m_pCboSolution->setCurrentIndex(nSolution);
}

void HXSFutureBkgMessageBox::getComboBoxIndices(int& nSituation, int& nProblem, int& nConflicting, int& nSolution)
{
    nSituation = m_pUi->m_pCboSituation->currentIndex();
    nProblem = m_pUi->m_pCboProblem->currentIndex();
    nConflicting = m_pUi->m_pCboConflictingBkg->currentIndex();
    nSolution = m_pUi->m_pCboSolution->currentIndex();
}

void HXSFutureBkgMessageBox::languageChange()
{
    m_pUi->retranslateUi(this);
}
