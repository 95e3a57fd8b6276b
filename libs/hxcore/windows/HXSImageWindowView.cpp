#include "HXSImageWindowView_p.h"

// The image view class comes with the OpenGL views; until it is built the window has no view and
// every operation here does nothing.
#if __has_include("hxcore/views/HXSImageView.h")
#define HX_IMAGE_WINDOW_HAS_VIEW 1
#include "hxcore/views/HXSImageView.h"
#else
#define HX_IMAGE_WINDOW_HAS_VIEW 0
#endif

#include <QWidget>

namespace ImageWindowView {

#if HX_IMAGE_WINDOW_HAS_VIEW

CHXSImageView* create(QWidget* pParent, CHXSDataset* pDataset)
{
    return new CHXSImageView(pParent, pDataset, "ImgView");
}

QWidget* widget(CHXSImageView* pView)
{
    return pView;
}

void destroy(CHXSImageView* pView)
{
    delete pView;
}

#else

CHXSImageView* create(QWidget*, CHXSDataset*)
{
    return nullptr;
}

QWidget* widget(CHXSImageView*)
{
    return nullptr;
}

void destroy(CHXSImageView*)
{
}

void refresh(CHXSImageView*) {}
void onLayoutChange(CHXSImageView*) {}
void setupScaleInfo(CHXSImageView*) {}
void callToUpdateImageInfo(CHXSImageView*) {}
void updateDistanceOrCropCoords(CHXSImageView*) {}
void updateTagValues(CHXSImageView*) {}
void setImageDetails(CHXSImageView*, CHXSImageDetails*) {}
void formatBinningDisplay(CHXSImageView*, QString&) {}
void zoomIn(CHXSImageView*) {}
void zoomOut(CHXSImageView*) {}
void resetView(CHXSImageView*) {}
void setContextZoomRectState(CHXSImageView*, bool) {}
void getViewRatio(CHXSImageView*, double&, double&) {}
void getToolZoomFactor(CHXSImageView*, double&, double&) {}
HXSCORD getImageRect(CHXSImageView*) { return HXSCORD(); }
HXSCORD getZoomCoords(CHXSImageView*) { return HXSCORD(); }
void initFreeDraw(CHXSImageView*) {}
void resetLineProfilePosition(CHXSImageView*) {}
void updateColorTable(CHXSImageView*) {}
void updateApplyCropToAll(CHXSImageView*, bool) {}
double getFOV(CHXSImageView*) { return 0.0; }
void showHideAuto1CrossHair(CHXSImageView*, bool) {}
void saveTagInfoToDataset(CHXSImageView*) {}
QImage getImage(CHXSImageView*) { return QImage(); }
QImage getExpImage(CHXSImageView*) { return QImage(); }
QImage getPrintImage(CHXSImageView*, bool) { return QImage(); }
void setProfileData(CHXSImageView*, bool) {}
ESTATUS saveImage(QImage&, QString&) { return HXS_NOT_SUPPORTED; }
void setColorBarShown(CHXSImageView*, bool) {}
void setColorMinMaxShown(CHXSImageView*, bool) {}
void setImageMinMaxShown(CHXSImageView*, bool) {}
void setXYScaleShown(CHXSImageView*, bool) {}
void setPan(CHXSImageView*, bool) {}
void setFreeDraw(CHXSImageView*, bool, long) {}
void clearCrop(CHXSImageView*) {}
void setProfileOrientation(CHXSImageView*, bool) {}
void setProfileOrientationValue(CHXSImageView*, int) {}
void setProfileWidth(CHXSImageView*, int) {}
void setProfilePosition(CHXSImageView*, int) {}

#endif

} // namespace ImageWindowView
