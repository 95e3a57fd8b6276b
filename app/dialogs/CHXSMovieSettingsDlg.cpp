/*
 * Couples the form's buttons to the parent window: the constructor wires them and looks the parent
 * up, and the OK slot copies the checked size into that window before hiding. The slots call
 * neither accept() nor reject(), so the return value of exec() is the same after OK and Cancel. A
 * caller has to read the window's accepted flag instead.
 */
#include "dialogs/CHXSMovieSettingsDlg.h"

#include "ui_CHXSMovieSettingsDlg.h"

#include "hxcore/windows/HXSChildWindow.h"

#include <QCloseEvent>

CHXSMovieSettingsDlg::CHXSMovieSettingsDlg(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSMovieSettingsDlg>())
{
    m_pUi->setupUi(this);
    setModal(bModal);
    connect(m_pUi->m_pOKButton, &QPushButton::clicked, this, &CHXSMovieSettingsDlg::OnOKClicked);
    connect(m_pUi->m_pCancelButton, &QPushButton::clicked, this, &CHXSMovieSettingsDlg::OnCancelClicked);
    // init() is virtual, but a call from the constructor reaches this class's version, not an
    // override in a derived class.
    init();
    // The cast gives null when there is no parent or it is of another type; OK then stores nothing
    // and merely hides the dialog.
    m_pSequenceWindow = qobject_cast<CHXSChildWindow*>(pParent);
    if (m_pSequenceWindow)
        m_pSequenceWindow->m_bMovieSettingsAccepted = false;
}

CHXSMovieSettingsDlg::~CHXSMovieSettingsDlg() = default;

QRadioButton* CHXSMovieSettingsDlg::smallRadioButton() const
{
    return m_pUi->m_pSizeSmallRadioButton;
}

QRadioButton* CHXSMovieSettingsDlg::mediumRadioButton() const
{
    return m_pUi->m_pSizeMediumRadioButton;
}

QRadioButton* CHXSMovieSettingsDlg::fullRadioButton() const
{
    return m_pUi->m_pSizeFullRadioButton;
}

QPushButton* CHXSMovieSettingsDlg::okButton() const
{
    return m_pUi->m_pOKButton;
}

QPushButton* CHXSMovieSettingsDlg::cancelButton() const
{
    return m_pUi->m_pCancelButton;
}

void CHXSMovieSettingsDlg::init()
{
    m_pUi->m_pSizeMediumRadioButton->setChecked(true);
}

void CHXSMovieSettingsDlg::OnOKClicked()
{
    if (m_pSequenceWindow) {
        if (m_pUi->m_pSizeSmallRadioButton->isChecked())
            m_pSequenceWindow->m_iMovieSize = 0;
        else if (m_pUi->m_pSizeMediumRadioButton->isChecked())
            m_pSequenceWindow->m_iMovieSize = 1;
        else if (m_pUi->m_pSizeFullRadioButton->isChecked())
            m_pSequenceWindow->m_iMovieSize = 2;
        m_pSequenceWindow->m_bMovieSettingsAccepted = true;
    }
    hide();
}

void CHXSMovieSettingsDlg::OnCancelClicked()
{
    hide();
}

void CHXSMovieSettingsDlg::closeEvent(QCloseEvent* pEvent)
{
    hide();
    pEvent->accept();
}

void CHXSMovieSettingsDlg::languageChange()
{
    m_pUi->retranslateUi(this);
}
