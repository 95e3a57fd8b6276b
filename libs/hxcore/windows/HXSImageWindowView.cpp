#include "HXSImageWindowView_p.h"

// The image view class comes with the OpenGL views; until it is built the window has no view and
// every operation here does nothing.
#if __has_include("hxcore/views/HXSImageView.h")
#define HX_IMAGE_WINDOW_HAS_VIEW 1
#include "hxcore/views/HXSImageExporter.h"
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

void refresh(CHXSImageView* pView)
{
    if (pView)
        pView->refresh();
}

void onLayoutChange(CHXSImageView* pView)
{
    if (pView)
        pView->onLayoutChange();
}

void setupScaleInfo(CHXSImageView* pView)
{
    if (pView)
        pView->setupScaleInfo();
}

void callToUpdateImageInfo(CHXSImageView* pView)
{
    if (pView)
        pView->callToUpdateImageInfo();
}

void updateDistanceOrCropCoords(CHXSImageView* pView)
{
    if (pView)
        pView->updateDistanceOrCropCoords();
}

void updateTagValues(CHXSImageView* pView)
{
    if (pView)
        pView->updateTagValues();
}

void setImageDetails(CHXSImageView* pView, CHXSImageDetails* pDetails)
{
    if (pView)
        pView->setImageDetails(pDetails);
}

void formatBinningDisplay(CHXSImageView* pView, QString& strText)
{
    if (pView)
        pView->formatBinningDisplay(strText);
}

void zoomIn(CHXSImageView* pView)
{
    if (pView)
        pView->onZoomIn();
}

void zoomOut(CHXSImageView* pView)
{
    if (pView)
        pView->onZoomOut();
}

void resetView(CHXSImageView* pView)
{
    if (pView)
        pView->resetView();
}

void setContextZoomRectState(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->setContextZoomRectState(bOn);
}

void getViewRatio(CHXSImageView* pView, double& dX, double& dY)
{
    if (pView)
        pView->getViewRatio(dX, dY);
}

void getToolZoomFactor(CHXSImageView* pView, double& dX, double& dY)
{
    if (pView)
        pView->getToolZoomFactor(dX, dY);
}

HXSCORD getImageRect(CHXSImageView* pView)
{
    return pView ? pView->getImageRect() : HXSCORD();
}

HXSCORD getZoomCoords(CHXSImageView* pView)
{
    return pView ? pView->getZoomCoords() : HXSCORD();
}

void initFreeDraw(CHXSImageView* pView)
{
    if (pView)
        pView->initFreeDraw();
}

void resetLineProfilePosition(CHXSImageView* pView)
{
    if (pView)
        pView->resetLineProfilePosition();
}

void updateColorTable(CHXSImageView* pView)
{
    if (pView)
        pView->updateColorTable();
}

void updateApplyCropToAll(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->updateApplyCropToAll(bOn);
}

double getFOV(CHXSImageView* pView)
{
    return pView ? pView->getFOV() : 0.0;
}

void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow)
{
    if (pView)
        pView->showHideAuto1CrossHair(bShow);
}

void saveTagInfoToDataset(CHXSImageView* pView)
{
    if (pView)
        pView->saveTagInfoToDataset();
}

QImage getImage(CHXSImageView* pView)
{
    QImage oImage;
    if (pView)
        pView->getImage(oImage);
    return oImage;
}

QImage getExpImage(CHXSImageView* pView)
{
    return pView ? pView->getExpImage() : QImage();
}

QImage getPrintImage(CHXSImageView* pView, bool bCut)
{
    return pView ? pView->getPrintImage(bCut) : QImage();
}

void setProfileData(CHXSImageView* pView, bool bNew)
{
    if (pView)
        pView->setProfileData(bNew);
}

ESTATUS saveImage(QImage& oImage, QString& strFileName)
{
    CHXSImageExporter oExporter;
    return oExporter.saveImage(oImage, strFileName);
}

void setColorBarShown(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->DisplayColorBar(bOn);
}

void setColorMinMaxShown(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->DisplayColorMinMax(bOn);
}

void setImageMinMaxShown(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->DisplayImgMinMax(bOn);
}

void setXYScaleShown(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->DrawScale(bOn);
}

void setPan(CHXSImageView* pView, bool bOn)
{
    if (pView)
        pView->DoPan(bOn);
}

void setFreeDraw(CHXSImageView* pView, bool bOn, long lKind)
{
    if (!pView)
        return;
    if (bOn)
        pView->startFreeDraw(static_cast<int>(lKind));
    else
        pView->initFreeDraw();
}

void clearCrop(CHXSImageView* pView)
{
    if (pView)
        pView->DoCrop(false);
}

void setProfileOrientation(CHXSImageView* pView, bool bVertical)
{
    if (pView)
        pView->setProfileOrientation(bVertical);
}

void setProfileOrientationValue(CHXSImageView* pView, int nValue)
{
    if (!pView)
        return;
    // A line of another orientation starts in the middle of the image: the old line's position
    // across it says nothing about the new one (a horizontal line starts at x = 0).
    if (pView->getProfileType() != nValue)
        pView->resetLineProfilePosition();
    pView->setProfileType(nValue);
}

void setProfileWidth(CHXSImageView* pView, int nWidth)
{
    if (pView)
        pView->setProfileLineWidth(nWidth);
}

void setProfilePosition(CHXSImageView* pView, int nPosition)
{
    if (!pView)
        return;
    // The position moves the profile line across its orientation.
    if (pView->getProfileType() == 1)
        pView->setVerticalProfileLineCoord(nPosition);
    else
        pView->setHorizontalProfileLineCoord(nPosition);
}

#else

// Without the image view there is no picture: each operation below has nothing to act on.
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
