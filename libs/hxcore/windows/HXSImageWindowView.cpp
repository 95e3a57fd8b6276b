/*
 * Passes the window's requests on to the image view and leaves them out when the view is null.
 * Calls that return a value give a default one in that case, and calls that fill a reference leave
 * it as it was. Most functions map to one method of the view; free drawing, the profile
 * orientation and the profile position choose between methods by their arguments or by the view's
 * current profile type. Saving a picture needs no view and goes through an exporter made for that
 * one call.
 */
#include "HXSImageWindowView_p.h"

#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/views/HXSImageView.h"

#include <QWidget>

namespace ImageWindowView {

CHXSImageView* create(QWidget* pParent, CHXSDataset* pDataset)
{
    return new CHXSImageView(pParent, pDataset, "ImgView");
}

QWidget* widget(CHXSImageView* pView)
{
    return pView;
}

// No null check is needed, because delete on a null pointer does nothing. The caller's pointer is
// not reset, so it must not be used afterwards.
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

// With a null view strText keeps its content, so the caller clears it first when old text must not
// remain.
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

// With a null view dX and dY are not written, so the caller has to give them usable values
// beforehand.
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

// A null view gives 0.0, so a caller that divides by the result has to check it first.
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

// lKind counts when bOn is true; switching off goes through initFreeDraw() and ignores it, which
// is why the window passes 0 there.
void setFreeDraw(CHXSImageView* pView, bool bOn, long lKind)
{
    if (!pView)
        return;
    if (bOn)
        pView->startFreeDraw(static_cast<int>(lKind));
    else
        pView->initFreeDraw();
}

// The crop button calls this when it is pressed as well as when it is released, so a new crop
// starts with the previous one switched off.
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
    // The type is stored after the comparison above, which needs the old value. Going from 0 to 1
    // resets the position, while setting 1 again keeps it.
    pView->setProfileType(nValue);
}

void setProfileWidth(CHXSImageView* pView, int nWidth)
{
    if (pView)
        pView->setProfileLineWidth(nWidth);
}

// Type 1 moves the vertical line and every other type the horizontal one: nPosition 120 becomes
// the vertical line's coordinate with type 1 and the horizontal line's coordinate with type 0.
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

} // namespace ImageWindowView
