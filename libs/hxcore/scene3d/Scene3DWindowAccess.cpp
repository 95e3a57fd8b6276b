/*
 * Forwards each question to the static lookups of the window classes and caches nothing, so an
 * answer reflects the windows at the time of the call.
 */
#include "hxcore/scene3d/Scene3DWindowAccess_p.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSChildWindow.h"

namespace hxscene3d {

const Vec3f* transformToolColor()
{
    return CHXSSequenceWindow::getTransformtoolRGBColor();
}

QList<C3DSGManager*> sceneGraphsOfVisible3DViews(bool bAll)
{
    QList<C3DSGManager*> lstManagers;
    // Null scene graphs stay in the list, so callers must check each entry.
    for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(bAll))
        lstManagers.append(pWindow->get3DSGManager());
    return lstManagers;
}

CHXSToolInfo* activeWindowToolInfo()
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    return pWindow ? pWindow->getToolInfo() : nullptr;
}

} // namespace hxscene3d
