#include "hxtoolkit/widgets/CHXSComboLineEdit.h"

#include <QComboBox>

CHXSComboLineEdit::CHXSComboLineEdit(QWidget* parent, const char* /*name*/)
    : QLineEdit(parent)
{
}

CHXSComboLineEdit::~CHXSComboLineEdit() = default;

void CHXSComboLineEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    if (m_bShowPopup) {
        if (auto* combo = qobject_cast<QComboBox*>(parentWidget()))
            combo->showPopup();
    }
    m_bShowPopup = !m_bShowPopup;
}
