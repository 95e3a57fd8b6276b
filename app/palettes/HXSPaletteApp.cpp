/*
 * Looks up, at each call, the window the palettes act on and a kinetic plot window supplied
 * through a callback, so only the callback is kept here and no window.
 */
#include "palettes/HXSPaletteApp.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/windows/HXSChildWindow.h"

namespace hxpalettes {

namespace {
std::function<QWidget*()>& kineticProvider()
{
    static std::function<QWidget*()> s_provider;
    return s_provider;
}
} // namespace

CHXSApplication* application()
{
    return getApp();
}

CHXSChildWindow* activeDataWindow()
{
    CHXSApplication* pApp = getApp();
    // Without an application object or its workspace, the window class's own static lookup answers
    // instead, whereas shownDataWindowCount() then reports 0.
    if (pApp && pApp->getWorkSpace())
        return pApp->getActiveChildWindow();
    return CHXSChildWindow::getActiveChildWnd();
}

int shownDataWindowCount()
{
    CHXSApplication* pApp = getApp();
    if (!pApp || !pApp->getWorkSpace())
        return 0;
    return pApp->getWorkSpace()->count(true);
}

QWidget* kineticPlotWindow()
{
    return kineticProvider() ? kineticProvider()() : nullptr;
}

void setKineticPlotWindowProvider(std::function<QWidget*()> provider)
{
    kineticProvider() = std::move(provider);
}

} // namespace hxpalettes
