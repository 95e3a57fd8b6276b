// The image window's ROI buttons as the image view's ROI commands update them.

#include "hxcore/windows/HXSImageWindow.h"

void CHXSImageWindow::updateButtonStatus()
{
    // The window's ROI buttons come with its tool bar; there is nothing to enable before that.
}

void CHXSImageWindow::updateAutoSubjectROIButtonStatus()
{
    // The automatic-subject-ROI button comes with the window's tool bar.
}
