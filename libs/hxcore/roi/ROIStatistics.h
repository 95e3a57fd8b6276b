#pragma once
/// \brief Statistics of an image inside an ROI (`HX_MeasureROI`) and masks of named ROIs
/// (`generateMaskImageForROIs`).
///
/// The ROI is given in image pixel coordinates (the measuring callers pass ROI copies converted
/// with CROIManager::getROIObjectListCopyInImageCoords). Which pixels lie inside follows one rule
/// for every caller (ellipse by pixel centres, rectangle and grid cells by rotated pixel corners,
/// contour by its closed outline and what it encloses); the statistics come from the image
/// library's CILImage::imageStats over those pixels. Exported for the analysis plug-ins; no shared
/// state, so concurrent calls with their own records and images are safe.

#include "hxcore_export.h"
#include "hxcore/roi/ROIMeasurementInfo.h"
#include "hxformats/common/HXSTypes.h"

#include <QStringList>

class CHXSDataset;
class CILImage;
class CROIBase;

/// Measures \a pImage inside \a pROI into \a pInfo (ellipse, rectangle, contour) or, for a grid,
/// into \a pGridInfo[0 .. rows x columns - 1] row-major, setting \a nGridInfoCount to the number
/// of cells on success (it must hold at least that many records on entry). \a pMask and \a ppRows
/// (a width x height block and its row pointers) are the caller's scratch memory, overwritten by
/// every call; without them the call allocates its own. 0 when done (also for an unknown shape or
/// a contour without points, whose record stays untouched); 19 for a null ROI or image or too few
/// grid records; 34 without memory; 31 when the statistics operation failed (no pixel inside).
HXCORE_EXPORT ESTATUS HX_MeasureROI(CROIBase* pROI, CILImage* pImage, _tagRoiMeasInfo* pInfo, unsigned char* pMask,
                                    unsigned char** ppRows, _tagRoiMeasInfo* pGridInfo, unsigned int& nGridInfoCount);

/// Makes \a pMask an 8-bit image of the size of the dataset's luminescent working image holding 1
/// inside the union of the named ROIs (names compared ignoring case) and 0 elsewhere, or the
/// inverse with \a bInvert. 0; 40 when the dataset has no luminescent working image (the mask is
/// then untouched); 16 for a null dataset or mask.
HXCORE_EXPORT ESTATUS generateMaskImageForROIs(CHXSDataset* pDataset, QStringList lstNames, CILImage* pMask,
                                               bool bInvert);
