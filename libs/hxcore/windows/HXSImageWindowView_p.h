#pragma once
// The operations of the image view (CHXSImageView) that the image window uses, in one place.
//
// Every call takes the view and does nothing for a null view, so the window works the same with
// and without one (a window whose view could not be made keeps its lists, files and tools). The
// view's state flags that the window writes (colour bar, ranges, scale, pan, free drawing, crop,
// profile) are set here together with the view's matching context-menu actions.

#include "hxformats/common/HXSTypes.h"

#include <QImage>
#include <QString>

class CHXSDataset;
class CHXSImageDetails;
class CHXSImageView;
class QWidget;

namespace ImageWindowView {

/// A new image view of the dataset named "ImgView" in \a pParent; null when none can be made.
CHXSImageView* create(QWidget* pParent, CHXSDataset* pDataset);
QWidget* widget(CHXSImageView* pView);
void destroy(CHXSImageView* pView);

void refresh(CHXSImageView* pView);
void onLayoutChange(CHXSImageView* pView);
void setupScaleInfo(CHXSImageView* pView);
void callToUpdateImageInfo(CHXSImageView* pView);
void updateDistanceOrCropCoords(CHXSImageView* pView);
void updateTagValues(CHXSImageView* pView);
void setImageDetails(CHXSImageView* pView, CHXSImageDetails* pDetails);
void formatBinningDisplay(CHXSImageView* pView, QString& strText);
void zoomIn(CHXSImageView* pView);
void zoomOut(CHXSImageView* pView);
void resetView(CHXSImageView* pView);
void setContextZoomRectState(CHXSImageView* pView, bool bOn);
void getViewRatio(CHXSImageView* pView, double& dX, double& dY);
void getToolZoomFactor(CHXSImageView* pView, double& dX, double& dY);
HXSCORD getImageRect(CHXSImageView* pView);
HXSCORD getZoomCoords(CHXSImageView* pView);
void initFreeDraw(CHXSImageView* pView);
void resetLineProfilePosition(CHXSImageView* pView);
void updateColorTable(CHXSImageView* pView);
void updateApplyCropToAll(CHXSImageView* pView, bool bOn);
double getFOV(CHXSImageView* pView);
void showHideAuto1CrossHair(CHXSImageView* pView, bool bShow);
void saveTagInfoToDataset(CHXSImageView* pView);
QImage getImage(CHXSImageView* pView);
QImage getExpImage(CHXSImageView* pView);
QImage getPrintImage(CHXSImageView* pView, bool bCut);
void setProfileData(CHXSImageView* pView, bool bNew);
/// Writes a picture in the format of the file name's extension (the views' image exporter);
/// status 30 while the exporter is not built.
ESTATUS saveImage(QImage& oImage, QString& strFileName);

// View state with the matching context-menu actions.
void setColorBarShown(CHXSImageView* pView, bool bOn);
void setColorMinMaxShown(CHXSImageView* pView, bool bOn);
void setImageMinMaxShown(CHXSImageView* pView, bool bOn);
void setXYScaleShown(CHXSImageView* pView, bool bOn);
void setPan(CHXSImageView* pView, bool bOn);
void setFreeDraw(CHXSImageView* pView, bool bOn, long lKind);
void clearCrop(CHXSImageView* pView);
void setProfileOrientation(CHXSImageView* pView, bool bVertical);
void setProfileOrientationValue(CHXSImageView* pView, int nValue);
void setProfileWidth(CHXSImageView* pView, int nWidth);
void setProfilePosition(CHXSImageView* pView, int nPosition);

} // namespace ImageWindowView
