/*
 * Sets up the palette dialog and turns closing into hiding.
 */
#include "hxcore/windows/HXSTPDialog.h"

#include "hxtoolkit/preferences/CHXPreference.h"

#include <QCloseEvent>

CHXSTPDialog::CHXSTPDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setModal(bModal);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
}

CHXSTPDialog::~CHXSTPDialog() = default;

void CHXSTPDialog::closeEvent(QCloseEvent* pEvent)
{
    CHXPreference::setTPVisibleStatus(false);
    // Ignoring the event keeps Qt from closing the dialog, so it is hidden explicitly.
    pEvent->ignore();
    hide();
}
