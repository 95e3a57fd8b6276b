/*
 * Passes the view code's requests on to CHXSImageWindow, so callers handle only a plain QWidget
 * pointer.
 */
#include "hxcore/views/ViewWindowAccess_p.h"

#include "hxcore/windows/HXSImageWindow.h"

namespace hxviews {

QWidget* imageWindowOf(CHXSDataset* pDataset)
{
    return CHXSImageWindow::getImageWindow(pDataset);
}

void updateRoiButtons(QWidget* pWindow)
{
    // The cast is unchecked: pWindow must be a non-null CHXSImageWindow.
    auto* pImageWindow = static_cast<CHXSImageWindow*>(pWindow);
    pImageWindow->updateButtonStatus();
    pImageWindow->updateAutoSubjectROIButtonStatus();
}

} // namespace hxviews
