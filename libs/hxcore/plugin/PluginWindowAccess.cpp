/*
 * Forwards questions about data windows to CHXSChildWindow; the functions taking a window need a
 * non-null one, so test the result of activeWindow() first.
 */
#include "hxcore/plugin/PluginWindowAccess_p.h"

#include "hxcore/windows/HXSChildWindow.h"

namespace hxplugin {

CHXSChildWindow* activeWindow()
{
    return CHXSChildWindow::getActiveChildWnd();
}

bool isSequenceWindow(CHXSChildWindow* pWindow)
{
    return pWindow->getIsSequenceWindow();
}

CHXSSequenceDataset* sequenceOfWindow(CHXSChildWindow* pWindow)
{
    return pWindow->getSequenceDataset();
}

CHXSDataset* datasetOfWindow(CHXSChildWindow* pWindow)
{
    return pWindow->getDataset();
}

} // namespace hxplugin
