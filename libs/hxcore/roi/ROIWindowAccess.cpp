/*
 * Connects the ROI code to the data windows, so that it can redraw views, update buttons and menus
 * and ask the user without handling windows itself. Functions given a dataset look up its window;
 * the others start from the active child window and its dataset. Views are reached through the
 * dataset's ROI manager, and a missing window, dataset or manager ends a request quietly.
 */
#include "hxcore/roi/ROIWindowAccess_p.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dialogs/HXSFutureBkgMessageBox.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIViewAccess_p.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"

namespace hxroi {

void refreshDatasetView(CHXSDataset* pDataset)
{
    // A dataset without an open image window is not redrawn, even if its manager still has a view.
    if (!pDataset || !CHXSImageWindow::getImageWindow(pDataset) || !pDataset->roiManager())
        return;
    refreshView(pDataset->roiManager()->getImageView());
}

void updateImageWindowButtons(CHXSDataset* pDataset)
{
    CHXSImageWindow* pWindow = pDataset ? CHXSImageWindow::getImageWindow(pDataset) : nullptr;
    if (!pWindow)
        return;
    pWindow->updateButtonStatus();
    pWindow->updateAutoSubjectROIButtonStatus();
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
    // -1 stands both for no active window and for a window without a dataset.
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

int runFutureBkgConflictDialog(CHXSImageView* pView, const QString& strSituation, const QString& strProblem,
                               const QStringList& lstConflicting, const QString& strSolution0,
                               const CROIManager::FutureBkgDialogHook& hook)
{
    HXSFutureBkgMessageBox oBox(pView, "HelperWindow", true);
    oBox.setObjectName(QStringLiteral("HelperWindow"));
    oBox.clearAllMessages();
    oBox.addSituationMessage(strSituation);
    oBox.addProblemMessage(strProblem);
    for (const QString& s : lstConflicting)
        oBox.addConflictingBkgMessage(s);
    // The order of these two calls fixes the result: strSolution0 becomes solution 0 and the fixed
    // text solution 1.
    oBox.addSolutionMessage(strSolution0);
    oBox.addSolutionMessage(QStringLiteral("Do not use the other Backgrounds for future ROIs"));
    oBox.updateComboBoxes();
    oBox.setDefaultComboIndices(0, 0, 0, 0);
    // A hook replaces the modal run, and its return value is read as the dialog's result code.
    const int nResult = hook ? hook(&oBox) : oBox.exec();
    // Any result other than Rejected counts as a choice.
    if (nResult == QDialog::Rejected)
        return -1;
    int a = 0, b = 0, c = 0, nSolution = 0;
    // Four selections are read back, but only the solution is passed on.
    oBox.getComboBoxIndices(a, b, c, nSolution);
    return nSolution;
}

} // namespace hxroi
