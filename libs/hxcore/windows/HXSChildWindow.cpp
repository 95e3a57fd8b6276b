#include "hxcore/windows/HXSChildWindow.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

CHXSChildWindow* CHXSChildWindow::m_pActiveChildWnd = nullptr;

CHXSChildWindow::CHXSChildWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
    CHXUtilityFns::setNoToAllClicked(false);
    setWindowIcon(CHXUtilityFns::appIcon());
    setMinimumSize(70, 70);
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
}

CHXSChildWindow::~CHXSChildWindow()
{
    if (m_pActiveChildWnd == this)
        m_pActiveChildWnd = nullptr;
}
