/*
 * Lets callers work with sequence and image windows through plain QWidget pointers, without
 * including the window classes. A caller gets a pointer from sequenceWindowOf or imageWindowOf and
 * hands it back to the other functions, which cast it and forward the call.
 * refreshMemberViewsAfterCrop takes no window and searches the application's widgets instead.
 */
#include "hxcore/sequence/SequenceWindowAccess_p.h"

#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/windows/HXSImageWindow.h"

#include <QApplication>

namespace hxsequence {

namespace {

CHXSSequenceWindow* sequenceWindow(QWidget* pWindow)
{
    // The cast is not checked at run time: pass only a non-null pointer that sequenceWindowOf
    // returned.
    return static_cast<CHXSSequenceWindow*>(pWindow);
}

} // namespace

QWidget* sequenceWindowOf(CHXSSequenceDataset* pSequence)
{
    return CHXSSequenceWindow::getSequenceWindow(pSequence);
}

QWidget* imageWindowOf(CHXSDataset* pDataset)
{
    return CHXSImageWindow::getImageWindow(pDataset);
}

ESTATUS addThumbnailImage(QWidget* pWindow, CHXSDataset* pDataset)
{
    return sequenceWindow(pWindow)->addThumbnailImage(pDataset);
}

ESTATUS removeThumbnailImage(QWidget* pWindow, CHXSDataset* pDataset)
{
    return sequenceWindow(pWindow)->removeThumbnailImage(pDataset);
}

void swapThumbnails(QWidget* pWindow, int nFirst, int nSecond)
{
    sequenceWindow(pWindow)->swapThumbnails(nFirst, nSecond);
}

void updateSequenceView(QWidget* pWindow)
{
    sequenceWindow(pWindow)->updateSequenceView();
}

void updateHideButtons(QWidget* pWindow)
{
    sequenceWindow(pWindow)->setHideButtonStatus();
    sequenceWindow(pWindow)->set3DViewHideButtonStatus();
}

bool is3DSceneOnlySequence(QWidget* pWindow)
{
    return sequenceWindow(pWindow)->is3DSceneOnlySequence();
}

void setROIToolStates(QWidget* pWindow)
{
    sequenceWindow(pWindow)->setROIToolStates();
}

QCheckBox* transIllumCheckBox(QWidget* pWindow)
{
    return sequenceWindow(pWindow)->getTransIllumCheckBox();
}

void resetOverlayQuietly(QWidget* pImageWindow)
{
    auto* pWindow = static_cast<CHXSImageWindow*>(pImageWindow);
    // The block must be set before the reset to cover it, and lifted afterwards so that later
    // palette updates get through.
    pWindow->setBlockToolpaletteUpdate(true);
    pWindow->resetOverlayToDefaultTypes();
    pWindow->setBlockToolpaletteUpdate(false);
}

void refreshMemberViewsAfterCrop(const QList<CHXSDataset*>& lstMembers, bool bSet)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* pWidget : widgets) {
        auto* pView = qobject_cast<CHXSImageView*>(pWidget);
        // qobject_cast gives null for widgets of other classes. A dataset shown in several views
        // has each of them refreshed.
        if (!pView || !lstMembers.contains(pView->getDataset()))
            continue;
        if (bSet) {
            pView->redrawCropRect(true);
        } else {
            pView->redrawCropRect(false);
            pView->enableCropMenu(false);
        }
        pView->onLayoutChange();
        // update() only schedules the paint, so it uses the layout just made.
        pView->update();
    }
}

} // namespace hxsequence
