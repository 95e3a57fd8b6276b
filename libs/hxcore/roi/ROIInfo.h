#pragma once
/// \brief The description of one ROI as a stored record holds it (`tagROIInfo`).
///
/// An ROI entry of a record section is parsed into one of these (CROIManager::loadROIData); the
/// creation paths of the ROI manager build ROIs from them, and the ROI properties window shows
/// and edits one. The constructor leaves texts empty, the colour invalid and the numbers at zero;
/// CROIManager::initROIInfo (and CHXSToolInfo::initROIInfo for the tool state) give the defaults
/// through setROIInfoDefaults.

#include "hxcore_export.h"

#include <QColor>
#include <QString>

struct HXCORE_EXPORT tagROIInfo {
    QString strName;          ///< name of the ROI; the number after its first blank is the index
    QString strLabel;         ///< label text
    double dXc = 0.0;         ///< centre x (record pixels in a stored record)
    double dYc = 0.0;         ///< centre y
    double dWidth = 0.0;
    double dHeight = 0.0;
    double dAngle = 0.0;      ///< rotation angle in degrees, as shown to the user
    double dLineSize = 0.0;
    QColor oColor;            ///< line colour
    bool bPositionLocked = false;
    bool bSizeLocked = false;
    double dZColorIndex = 0.0;
    long lROIType = 0;        ///< type code: shape and kind bits
    QString strROIType;       ///< kind text
    QString strShape;         ///< shape text
    QString strColorTable;
    double dCmPerPixel = 0.0; ///< centimetres per record pixel of the image the record was made on
    double dFracPeak = 0.0;   ///< threshold of an automatic ROI as a fraction of the peak
    double dX0 = 0.0;         ///< contour start point x (record pixels)
    double dY0 = 0.0;         ///< contour start point y
    int nXDelta = 0;          ///< contour step in x: binning of the image the chain code was made on
    int nYDelta = 0;
    QString strDirections;    ///< contour chain code, one digit 0 to 7 per step
    QString strClickNumber;
    QString strSubjectClick;
    QString strSubjectROI;    ///< subject association: click number, ':' and ROI name, or "_none_"
    QString strSubjectID;
    QString strSubjectLabel;
    QString strBkgClick;
    QString strBkgROI;        ///< background association: click number, ':' and ROI name, or "_none_"
    bool bMasterBkg = false;
    bool bMasterBkgThisClick = false;
    unsigned char eMasterBkgType = 0; ///< 0 none, 1 "Click Master", 2 "Sequence Master"
    QString strScannedChipID;
};

/// The defaults of a new ROI description: a measurement rectangle "ROI 1" of 80 x 80 at (100, 100),
/// no associations, drawn in \a oLineColor, made on an image of \a dCmPerPixel centimetres per pixel.
HXCORE_EXPORT void setROIInfoDefaults(tagROIInfo& sInfo, const QColor& oLineColor, double dCmPerPixel);
