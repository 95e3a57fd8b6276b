/*
 * Takes one typed value in either a line field or a text editor and hands it back through
 * getValue. The field position given at construction picks the editor, and getValue repeats the
 * same test to read from the one that was shown. Text changes switch the OK button, and the
 * handling of Return and Enter follows that button's state.
 */
#include "hxtoolkit/dialogs/CHXSValueDialog.h"

#include "ui_CHXSValueDialog.h"

#include <QKeyEvent>

CHXSValueDialog::CHXSValueDialog(QWidget* pParent, bool bModal, Qt::WindowFlags flags, int nFieldPosition)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSValueDialog>())
    , m_nFieldPosition(nFieldPosition)
{
    m_pUi->setupUi(this);
    setModal(bModal);
    const bool bMultiLine = isMultiLinePosition(nFieldPosition);
    m_pUi->m_pLineEdit->setVisible(!bMultiLine);
    m_pUi->m_textEdit->setVisible(bMultiLine);
    // Must run after the unused editor is hidden, because the size fixed here comes from the size
    // hint at that moment.
    init();
}

CHXSValueDialog::~CHXSValueDialog() = default;

void CHXSValueDialog::init()
{
    adjustSize();
    setFixedSize(sizeHint());
}

QString CHXSValueDialog::getValue() const
{
    return isMultiLinePosition(m_nFieldPosition) ? m_pUi->m_textEdit->toPlainText() : m_pUi->m_pLineEdit->text();
}

void CHXSValueDialog::languageChange()
{
    m_pUi->retranslateUi(this);
}

void CHXSValueDialog::onTextChange(QString strText)
{
    const bool bText = !strText.isEmpty();
    m_pUi->m_pCloseButton->setEnabled(bText);
    m_pUi->m_pCloseButton->setDefault(bText);
    m_pUi->m_pCancelButton->setDefault(!bText);
}

void CHXSValueDialog::onTextChange()
{
    // This overload receives no text, so it fetches the editor's content and forwards it.
    if (sender() == m_pUi->m_textEdit)
        onTextChange(m_pUi->m_textEdit->toPlainText());
}

void CHXSValueDialog::onOK()
{
    if (!m_pUi->m_pLineEdit->text().isEmpty() || !m_pUi->m_textEdit->toPlainText().isEmpty())
        accept();
}

bool CHXSValueDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            if (m_pUi->m_pCloseButton->isEnabled())
                onOK();
            else
                reject();
            // Returning true without calling the base class keeps QDialog's own Return handling
            // from pressing a default button as well.
            pEvent->ignore();
            return true;
        }
    }
    return QDialog::event(pEvent);
}
