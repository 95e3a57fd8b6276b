#include "hxcore/roi/ROIWindowAccess_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

namespace hxroi {

void refreshDatasetView(CHXSDataset* pDataset)
{
    if (!pDataset || !CHXSImageWindow::getImageWindow(pDataset) || !pDataset->roiManager())
        return;
    refreshView(pDataset->roiManager()->getImageView());
}

void updateImageWindowButtons(CHXSDataset* pDataset)
{
    Q_UNUSED(pDataset)
}

void rebuildSequenceExportMenu(CHXSSequenceDataset* pSequence)
{
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
        pWindow->populateExportMenu();
}

bool isActiveWindowSequence()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    return pWindow && pWindow->getIsSequenceWindow();
}

CHXSDataset* activeWindowDataset()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    return pWindow ? pWindow->getDataset() : nullptr;
}

long long activeWindowAutoROIMode()
{
    CHXSDataset* pDataset = activeWindowDataset();
    return pDataset ? pDataset->getToolInfo()->getRoiToolsControl()->nAutoROIMode : -1;
}

void refreshActiveWindowView()
{
    if (isActiveWindowSequence())
        return;
    CHXSDataset* pDataset = activeWindowDataset();
    if (pDataset && pDataset->roiManager())
        refreshView(pDataset->roiManager()->getImageView());
}

void showActiveAuto1CrossHair(bool bShow)
{
    CHXSDataset* pDataset = activeWindowDataset();
    if (pDataset && pDataset->roiManager())
        showHideAuto1CrossHair(pDataset->roiManager()->getImageView(), bShow);
}

} // namespace hxroi
