/*
 * Builds the form before init() uses its widgets, and calls destroy() while m_oForm still exists.
 */
#include "browse/HXSBrowseDlg.h"

CHXSBrowseDlg::CHXSBrowseDlg(QWidget* parent, const char* pszName, bool bModal, Qt::WindowFlags fl)
    : CHXSBrowseDlgBase(parent, pszName, bModal, fl, false)
{
    m_oForm.setupUi(this);
    bindForm(&m_oForm);
    init();
}

CHXSBrowseDlg::~CHXSBrowseDlg()
{
    destroy();
}

void CHXSBrowseDlg::languageChange()
{
    m_oForm.retranslateUi(this);
}
