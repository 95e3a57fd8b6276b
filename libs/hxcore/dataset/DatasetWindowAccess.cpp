#include "hxcore/dataset/DatasetWindowAccess_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dialogs/HXSFluoNonUniformityDialogs.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

namespace hxdataset {

QWidget* imageWindowOf(CHXSDataset* pDataset)
{
    return CHXSImageWindow::getImageWindow(pDataset);
}

void forgetImageWindowOf(CHXSDataset* pDataset)
{
    CHXSImageWindow::getDatasetWndMap()->remove(pDataset);
}

QWidget* activeWindow()
{
    return CHXSChildWindow::getActiveChildWnd();
}

bool isActiveWindowSequence()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    return pActive && pActive->getIsSequenceWindow();
}

CHXSDataset* activeImageWindowDataset()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    return pActive && !pActive->getIsSequenceWindow() ? pActive->getDataset() : nullptr;
}

bool isActiveImageWindowOf(CHXSDataset* pDataset)
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    return pActive && pActive == CHXSImageWindow::getImageWindow(pDataset);
}

bool isPreviewButtonOn(CHXSDataset* pDataset, bool bCheckTimer)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    return pWindow && pWindow->isPreviewButtonOn(bCheckTimer);
}

void connectNonUniformityCheckBox(CHXSDataset* pDataset, FluoNonUniformityCorrectWnd* pSingle,
                                  FluoNonUniformityCorrectProbeSelectWnd* pSelect)
{
    CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
    if (!pWindow)
        return;
    if (pSingle)
        QObject::connect(pSingle, &FluoNonUniformityCorrectWnd::updateFluoNonUniformityCheckBox, pWindow,
                         &CHXSImageWindow::updateFluoNonUniformityCheckBox);
    if (pSelect)
        QObject::connect(pSelect, &FluoNonUniformityCorrectProbeSelectWnd::updateFluoNonUniformityCheckBox,
                         pWindow, &CHXSImageWindow::updateFluoNonUniformityCheckBox);
}

void setNonUniformityCheckBox(CHXSDataset* pDataset, bool bChecked)
{
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        pWindow->updateFluoNonUniformityCheckBox(bChecked);
}

} // namespace hxdataset
