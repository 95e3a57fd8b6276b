#include "hxtoolkit/widgets/CHXSProgressBar.h"

#include "ui_CHXSProgressBar.h"

#include <QCloseEvent>
#include <QKeyEvent>

// The dialog is always application-modal; \a modal stays in the signature for callers and has no
// effect.
CHXSProgressBar::CHXSProgressBar(QWidget* parent, const char* name, bool /*modal*/, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pUi(new Ui::CHXSProgressBar)
{
    m_pUi->setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QString());
    setWindowModality(Qt::ApplicationModal);
}

CHXSProgressBar::~CHXSProgressBar() = default;

void CHXSProgressBar::initDialog()
{
    setActivityText(QString());
    setProgress(0);
}

void CHXSProgressBar::setProgress(int value)
{
    m_pUi->m_pProgBar->setValue(value);
}

void CHXSProgressBar::setActivityText(const QString& text)
{
    m_pUi->m_pActivityLabel->setText(text);
}

void CHXSProgressBar::setCanCancel(bool canCancel)
{
    m_bCanCancel = canCancel;
    m_pUi->m_pCancelButton->setVisible(canCancel);
}

void CHXSProgressBar::languageChange()
{
    m_pUi->retranslateUi(this);
}

bool CHXSProgressBar::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && m_bCanCancel
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        emit terminate();
        reject();
        e->ignore();
        return true;
    }
    if (e->type() == QEvent::Close) {
        e->ignore();
        if (m_bCanCancel) {
            emit terminate();
            reject();
        }
        return true;
    }
    return QDialog::event(e);
}
