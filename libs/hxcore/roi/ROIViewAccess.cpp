#include "hxcore/roi/ROIViewAccess_p.h"

#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/views/HXSImageView.h"
#include "hxcore/views/HXSMultiImageView.h"
#include "hxcore/views/HXSSimpleImageView.h"

namespace hxroi {

// The dataset image view derives from the simple view, which holds every service the ROI code
// uses except the Auto 1 cross-hair.
CHXSSimpleImageView* simpleView(CHXSImageView* pView)
{
    return pView;
}

QOpenGLWidget* viewWidget(CHXSImageView* pView)
{
    return simpleView(pView);
}

QVector<double> viewRatio(CHXSImageView* pView)
{
    double x = 1.0, y = 1.0;
    if (CHXSSimpleImageView* p = simpleView(pView))
        p->getViewRatio(x, y);
    return {x, y};
}

QVector<double> toolZoomFactor(CHXSImageView* pView)
{
    double x = 1.0, y = 1.0;
    if (CHXSSimpleImageView* p = simpleView(pView))
        p->getToolZoomFactor(x, y);
    return {x, y};
}

HXSCORD zoomCoords(CHXSImageView* pView)
{
    if (CHXSSimpleImageView* p = simpleView(pView))
        return p->getZoomCoords();
    HXSCORD c;
    c.x1 = 0.0f;
    c.y1 = 362.0f;
    c.x2 = 362.0f;
    c.y2 = 0.0f;
    return c;
}

HXSCORD imageRect(CHXSImageView* pView)
{
    if (CHXSSimpleImageView* p = simpleView(pView))
        return p->getImageRect();
    HXSCORD c;
    c.x2 = 362.0f;
    c.y2 = 362.0f;
    return c;
}

GLUquadric* quadric(CHXSImageView* pView)
{
    CHXSSimpleImageView* p = simpleView(pView);
    return p ? p->getQuadricObject() : nullptr;
}

bool isShiftKeyPressed(CHXSImageView* pView)
{
    CHXSSimpleImageView* p = simpleView(pView);
    return p && p->isShiftKeyPressed();
}

void refreshView(CHXSImageView* pView)
{
    if (CHXSSimpleImageView* p = simpleView(pView))
        p->refresh();
}

bool zoomOutView(CHXSImageView* pView)
{
    CHXSSimpleImageView* p = simpleView(pView);
    return p && p->onZoomOut();
}

void resetView(CHXSImageView* pView)
{
    if (CHXSSimpleImageView* p = simpleView(pView))
        p->resetView();
}

// The cross-hair belongs to the dataset image view.
void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow)
{
    if (pView)
        pView->showHideAuto1CrossHair(bShow);
}

// The sequence thumbnail view tracks its Control key.
bool isThumbnailControlKeyPressed(QOpenGLWidget* pWidget)
{
    auto* pView = qobject_cast<CHXSSequenceView*>(pWidget);
    return pView && pView->isControlKeyPressed();
}

void renderImageViewText(QOpenGLWidget* pWidget, double x, double y, double z, const QString& str,
                         const QFont& font)
{
    auto* pImageView = qobject_cast<CHXSSimpleImageView*>(pWidget);
    if (!pImageView)
        return;
    // Transparent black makes the view write in the current OpenGL colour.
    pImageView->setTextColor(QColor(0, 0, 0, 0));
    pImageView->renderText(x, y, z, str, font, 2000);
}

// The thumbnail views draw label texts through their own text operation.
void renderThumbnailText(QOpenGLWidget* pWidget, double x, double y, double z, const QString& str, const QFont& font)
{
    if (auto* pView = qobject_cast<CHXSMultiImageView*>(pWidget))
        pView->renderText(x, y, z, str, font, 2000);
}

} // namespace hxroi
