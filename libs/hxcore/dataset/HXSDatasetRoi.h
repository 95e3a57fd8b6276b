#pragma once
/// \brief Choices of the dataset's ROI measurements and the acquisition-date conversion they use.
///
/// The kinetic ROI measurement (CHXSDataset::MeasureKineticROIAndMakeMeasRecords) measures either
/// the frame shown or every frame of the kinetic span and replaces the measurement manager's
/// kinetic records under one of three conditions; the measurement records carry the acquisition
/// date as text.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

/// Which frames a kinetic ROI measurement covers.
typedef enum tag_eMeasureKineticFrame {
    HXS_MEASURE_CURRENT_FRAME = 0, ///< the frame shown
    HXS_MEASURE_ALL_FRAMES = 1,    ///< every frame of the kinetic span, with progress and cancel
    HXS_MEASURE_REFRESH_FRAME = 3  ///< the frame shown, every listed ROI measured again
} eMeasureKineticFrame;

/// When a kinetic ROI measurement replaces the measurement manager's kinetic records.
typedef enum tag_eUpdateClickCondition {
    HXS_UPDATE_CLICK_NEVER = 0,          ///< results go only into the caller's map
    HXS_UPDATE_CLICK_ALWAYS = 1,
    HXS_UPDATE_CLICK_IF_DISPLAY_UNIT = 2 ///< only when measured in the dataset's display unit
} eUpdateClickCondition;

/// The columns of the measurement tables that the plots of ROI measurements use as x axis.
enum eDisplayColumnIds { HXS_COLUMN_IMAGE_NUMBER = 0, HXS_COLUMN_DATE_TIME = 59, HXS_COLUMN_MULTIVIEW_ANGLE = 79 };

/// Writes the acquisition time \a pszSeconds (seconds since 1 January 1904 as text) into
/// \a pszBuffer as "MM/dd/yyyy hh:mm:ss", in local time with \a bLocal, else UTC; times before
/// 1 January 1970 (and text that is no number) give that date. 18 when \a nSize is below 20; 0
/// (nothing written) for a null pointer; 0 after writing.
HXCORE_EXPORT ESTATUS HX_AcquisitionSecToDate(const char* pszSeconds, char* pszBuffer, int nSize, bool bLocal);
