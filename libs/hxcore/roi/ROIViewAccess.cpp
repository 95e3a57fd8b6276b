#include "hxcore/roi/ROIViewAccess_p.h"

#include "hxcore/views/HXSSimpleImageView.h"

namespace hxroi {

// The dataset image view derives from the simple view, which holds every service the ROI code
// uses except the Auto 1 cross-hair. That view class is not part of this build yet, so no view is
// reached and the ROI code answers as an unzoomed view of the whole ROI space.
CHXSSimpleImageView* simpleView(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    return nullptr;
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

// The cross-hair belongs to the dataset image view, which is not part of this build yet.
void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow)
{
    Q_UNUSED(pView)
    Q_UNUSED(bShow)
}

// The sequence thumbnail view, which tracks its Control key, is not part of this build yet.
bool isThumbnailControlKeyPressed(QOpenGLWidget* pWidget)
{
    Q_UNUSED(pWidget)
    return false;
}

// The multi-image and sequence thumbnail views and their text drawing are not part of this build
// yet; their labels show the box without text until then.
void renderThumbnailText(QOpenGLWidget* pWidget, double x, double y, double z, const QString& str, const QFont& font)
{
    Q_UNUSED(pWidget)
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(z)
    Q_UNUSED(str)
    Q_UNUSED(font)
}

} // namespace hxroi
