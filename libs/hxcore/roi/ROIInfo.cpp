/*
 * Fills an ROI record with the starting values of an unlocked 80 x 80 measurement rectangle
 * centred at (100, 100), taking only the colour and the pixel size from the caller.
 */
#include "hxcore/roi/ROIInfo.h"

void setROIInfoDefaults(tagROIInfo& r, const QColor& oLineColor, double dCmPerPixel)
{
    const QString strNone = QStringLiteral("_none_");
    r.strName = QStringLiteral("ROI 1");
    r.strLabel = QStringLiteral("ROI 1");
    r.dXc = 100.0;
    r.dYc = 100.0;
    r.dWidth = 80.0;
    r.dHeight = 80.0;
    r.dAngle = 0.0;
    r.dLineSize = 2.0;
    r.oColor = oLineColor;
    r.bPositionLocked = false;
    r.bSizeLocked = false;
    r.dZColorIndex = 1.0;
    // Measurement bit 0x10000000 plus shape 2, rectangle; the type and shape texts below must
    // agree with it.
    r.lROIType = 0x10000002;
    r.strROIType = QStringLiteral("Measurement");
    r.strShape = QStringLiteral("Rectangle");
    r.strColorTable = QStringLiteral("BlueRedGreen");
    r.dCmPerPixel = dCmPerPixel;
    r.dFracPeak = 0.0;
    r.dX0 = 0.0;
    r.dY0 = 0.0;
    r.nXDelta = 8;
    r.nYDelta = 8;
    r.strDirections.clear();
    r.strClickNumber.clear();
    r.strSubjectClick = strNone;
    r.strSubjectROI = strNone;
    r.strSubjectID.clear();
    r.strSubjectLabel.clear();
    r.strBkgClick = strNone;
    r.strBkgROI = strNone;
    r.bMasterBkg = false;
    r.bMasterBkgThisClick = true;
    // 0 equals CROIBase::MASTER_BKG_NONE, matching bMasterBkg being false.
    r.eMasterBkgType = 0;
    r.strScannedChipID.clear();
}
