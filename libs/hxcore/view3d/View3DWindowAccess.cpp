/*
 * Passes each request of the view3d code on to the data window's own methods and returns their
 * answer unchanged. The window headers are included here, so callers get by with forward
 * declarations. No state is kept between calls. The functions that call into a window do not test
 * it for null, so the caller has to, as C3DView does with the result of activeWindow().
 */
#include "hxcore/view3d/View3DWindowAccess_p.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"

namespace hxview3d {

CHXSChildWindow* activeWindow()
{
    return CHXSChildWindow::getActiveChildWnd();
}

CHXSChildWindow* childWindowOf(QMainWindow* pWindow)
{
    // Gives null for a null pointer too; CTVoxelByteValueConverter relies on that, since it calls
    // this before it tests its window.
    return qobject_cast<CHXSChildWindow*>(pWindow);
}

bool isSequenceWindow(CHXSChildWindow* pWindow)
{
    return pWindow->getIsSequenceWindow();
}

CHXSSequenceWindow* asSequenceWindow(CHXSChildWindow* pWindow)
{
    // The cast is unchecked: call it only where isSequenceWindow has answered true.
    return static_cast<CHXSSequenceWindow*>(pWindow);
}

CHXSSequenceDataset* sequenceOf(CHXSChildWindow* pWindow)
{
    return pWindow->getSequenceDataset();
}

CHXSToolInfo* toolInfo(CHXSChildWindow* pWindow)
{
    return pWindow->getToolInfo();
}

void signalUpdate3DVolumeTools(CHXSChildWindow* pWindow)
{
    pWindow->signalUpdate3DVolumeTools();
}

void set3DToolButtonsStates(CHXSChildWindow* pWindow)
{
    pWindow->set3DToolButtonsStates();
}

C3DVolume* volume(CHXSChildWindow* pWindow)
{
    return pWindow->get3DVolume();
}

C3DSGManager* sceneGraph(CHXSChildWindow* pWindow)
{
    return pWindow->get3DSGManager();
}

// Asks with true, while synchronizeAllDisplayed3DViews asks with false, so this count need not
// equal the length of that list.
int countVisible3DViews()
{
    // As the sequence windows count them: a hidden window whose "3D View" tab is current shows none.
    return CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true).size();
}

QList<CHXSSequenceWindow*> sequenceWindows()
{
    // The list is separate from the map, so windows added to the map later do not appear in it.
    return CHXSSequenceWindow::getSequenceDatasetWndMap().values();
}

QList<CHXSSequenceWindow*> sequenceWindowsWithVisible3DView(bool bAll)
{
    return CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(bAll);
}

bool holds(CHXSSequenceWindow* pWindow, const QWidget* pWidget)
{
    // Qt's test is false for the window itself and for a widget in another top-level window, such
    // as a dialog.
    return pWindow->isAncestorOf(pWidget);
}

C3DScene* scene(CHXSSequenceWindow* pWindow)
{
    return pWindow->get3DScene();
}

C3DSGManager* sceneGraph(CHXSSequenceWindow* pWindow)
{
    return pWindow->get3DSGManager();
}

C3DVolume* volume(CHXSSequenceWindow* pWindow)
{
    return pWindow->get3DVolume();
}

CHXSToolInfo* toolInfo(CHXSSequenceWindow* pWindow)
{
    return pWindow->getToolInfo();
}

void set3DVolumeStates(CHXSSequenceWindow* pWindow)
{
    pWindow->set3DVolumeStates();
}

bool isAutoRotationOn(CHXSSequenceWindow* pWindow)
{
    return pWindow->isAutoRotationOn();
}

void setAnimationStatus(CHXSSequenceWindow* pWindow, bool bOn)
{
    pWindow->setAnimationStatus(bOn);
}

void onClickReverseColorMapCheck(CHXSSequenceWindow* pWindow, bool bOn)
{
    pWindow->onClickReverseColorMapCheck(bOn);
}

void onSelChangeColorTableCombo(CHXSSequenceWindow* pWindow, int nColorTable, float fLow, float fHigh)
{
    pWindow->onSelChangeColorTableCombo(nColorTable, fLow, fHigh);
}

void onClick3DLogScaleCheckBox(CHXSSequenceWindow* pWindow, bool bOn)
{
    pWindow->onClick3DLogScaleCheckBox(bOn);
}

void setActivated(CHXSSequenceWindow* pWindow)
{
    pWindow->setActivated();
}

void updateDatabase(CHXSSequenceWindow* pWindow)
{
    pWindow->updateDatabase();
}

void update3DToolButtonsStates(CHXSSequenceWindow* pWindow, S3DControls* pControls)
{
    pWindow->update3DToolButtonsStates(pControls);
}

} // namespace hxview3d
