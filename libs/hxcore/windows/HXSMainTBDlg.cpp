/*
 * Sets up the tool window through QMainWindow and logs its destruction.
 */
#include "hxcore/windows/HXSMainTBDlg.h"

#include <QDebug>

CHXSMainTBDlg::CHXSMainTBDlg(QWidget* pParent, Qt::WindowFlags flags)
    : QMainWindow(pParent, flags)
{
}

CHXSMainTBDlg::~CHXSMainTBDlg()
{
    qDebug("CHXSMainTBDlg destructor called...");
}
