#include "hxcore/roi/ROIViewAccess_p.h"

namespace hxroi {

QVector<double> viewRatio(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    return {1.0, 1.0};
}

QVector<double> toolZoomFactor(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    return {1.0, 1.0};
}

HXSCORD zoomCoords(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    HXSCORD c;
    c.x1 = 0.0f;
    c.y1 = 362.0f;
    c.x2 = 362.0f;
    c.y2 = 0.0f;
    return c;
}

HXSCORD imageRect(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    HXSCORD c;
    c.x2 = 362.0f;
    c.y2 = 362.0f;
    return c;
}

bool isShiftKeyPressed(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    return false;
}

void refreshView(CHXSImageView* pView)
{
    Q_UNUSED(pView)
}

bool zoomOutView(CHXSImageView* pView)
{
    Q_UNUSED(pView)
    return false;
}

void resetView(CHXSImageView* pView)
{
    Q_UNUSED(pView)
}

void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow)
{
    Q_UNUSED(pView)
    Q_UNUSED(bShow)
}

} // namespace hxroi
