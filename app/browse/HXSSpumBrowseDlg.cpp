#include "browse/HXSSpumBrowseDlg.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QCloseEvent>

CHXSSpumBrowseDlg::CHXSSpumBrowseDlg(QWidget* parent, const char* pszName, bool bModal, Qt::WindowFlags fl)
    : CHXSBrowseDlgBase(parent, pszName, bModal, fl, true)
{
    m_oForm.setupUi(this);
    bindForm(&m_oForm);
    init();
}

CHXSSpumBrowseDlg::~CHXSSpumBrowseDlg()
{
    destroy();
}

void CHXSSpumBrowseDlg::languageChange()
{
    m_oForm.retranslateUi(this);
}

void CHXSSpumBrowseDlg::onClickUnmixButton()
{
    // Refused whole while a Load goes through the rows: its own Load would be refused, and the
    // batch it then started would count, and unmix what the Load under way chose.
    if (refusedWhileRowsWalk(tr("Unmix")))
        return;
    CHXUtilityFns::setSpumBatchStatus(true);
    const int nCount = CHXUtilityFns::getSpumBatchProcessingCount() + 1;
    CHXUtilityFns::setSpumBatchProcessingCount(nCount);
    if (nCount > 1)
        CHXUtilityFns::setSpumBatchNewFolderStatus(true);
    onClickLoadButton();
    CHXSApplication* pApp = getApp();
    if (pApp && pApp->getMainMenu())
        pApp->getMainMenu()->startBatchUnmixing();
}

void CHXSSpumBrowseDlg::closeEvent(QCloseEvent* pEvent)
{
    leaveBatchMode();
    CHXSBrowseDlgBase::closeEvent(pEvent);
}
