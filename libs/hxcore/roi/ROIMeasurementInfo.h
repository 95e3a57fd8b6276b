#pragma once
/// \brief The records of ROI measurements: the statistics of one ROI or grid cell
/// (`_tagRoiMeasInfo`), one measured ROI (`CRoiMeasurementInfo`), one table row
/// (`CMeasurementInfoForDisplay`) and the acquisition facts of one click
/// (`CClickInfoRecForMeasurement`).
///
/// The dataset's measurement routines fill them and hand them to the process-wide
/// CRoiMeasurementManager, which owns them from then on; the ROI measurements window reads them.
/// Positions and sizes of a measurement record are CCD pixels (image pixels times the binning).

#include "hxcore_export.h"
#include "hximage/ILTypes.h"

#include <QMap>
#include <QString>

/// Statistics of one ROI or grid cell: the image library's statistics record followed by the
/// area in CCD pixels, the total converted into flux or radiant efficiency and the display unit.
struct HXCORE_EXPORT _tagRoiMeasInfo : public tagImageStatsInfo {
    double dArea = 0.0;
    double dTotalFlux = 0.0;
    int32_t eUnit = 0;

    _tagRoiMeasInfo() { clear(); }
    /// The cleared state before a measurement: the nine values -1, the pixel count all ones, the
    /// flag 1; area, flux and unit are not touched.
    void clear()
    {
        dMin = dMax = dMean = dStdDev = dMinRow = dMinCol = dMaxRow = dMaxCol = dTotal = -1.0;
        nPixels = 0xFFFFFFFFu;
        bStatsFlag = 1;
    }
    /// Whether the record holds a measurement (a counted, real pixel number).
    bool isMeasured() const { return nPixels != 0xFFFFFFFFu; }
};

/// One measured ROI or grid cell.
class HXCORE_EXPORT CRoiMeasurementInfo {
public:
    CRoiMeasurementInfo() = default;
    virtual ~CRoiMeasurementInfo();

    QString m_strROIName;      ///< the ROI's label text; a grid cell adds " row %d col %d"
    QString m_strSubjectROI;
    QString m_strSubjectLabel;
    QString m_strSubjectID;
    QString m_strBkgROI;
    QString m_strShape;
    QString m_strImageLayer;
    int32_t m_nROIType = 0;
    double m_dXc = 0.0;
    double m_dYc = 0.0;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    double m_dAngle = 0.0;     ///< the angle shown to the user
    double m_dCmPerPixel = 0.0;
    bool m_bLocked = false;
    bool m_bPositionLocked = false;
    QString m_strDirections;
    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    double m_dContourXc = 0.0;
    double m_dContourYc = 0.0;
    int32_t m_nDeltaX = 0;
    int32_t m_nDeltaY = 0;
    double m_dFracPeak = 0.0;
    QString m_strBkgClickNumber;
    QString m_strSubjectClickNumber;
    QString m_strClickNumber;  ///< measurements for plots only
    QString m_strQRTAngleText; ///< measurements for plots only
    QString m_strDateTimeText; ///< measurements for plots only
    _tagRoiMeasInfo m_sStats;
};

/// One row of a measurement table: which click and ROI, and where its records are.
class HXCORE_EXPORT CMeasurementInfoForDisplay {
public:
    CMeasurementInfoForDisplay() = default;
    virtual ~CMeasurementInfoForDisplay();

    QString m_strClickNumber;
    QString m_strROIName;
    int m_nFrameNumber = -1;
    double m_dFrameTime = -1.0;
    int m_iRoiMeasurementListIndex = -1;
    int m_iClickRecordIndex = -1; ///< or, in rows for plots, the dataset's position in its sequence
    int m_nSpare = -1;
    bool m_bMarkedForDeletion = false;
    double m_dPlotPosition = -1.0;
    double m_dSpare = -1.0;
};

/// The acquisition facts of one click number, shown beside its measurements.
class HXCORE_EXPORT CClickInfoRecForMeasurement {
public:
    CClickInfoRecForMeasurement() = default;
    virtual ~CClickInfoRecForMeasurement();

    QString m_strClickNumber;
    QString m_strUserID;
    QString m_strSequence;
    QString m_strSpare;
    QString m_strLabelSet;
    QString m_strDateTime;
    QString m_strFilter;
    QString m_strExcitationFilter;
    QString m_strFluorescenceLevel;
    bool m_bBkgCorrected = false;
    bool m_bFLBkgCorrected = false;
    bool m_bCosmicCorrected = false;
    bool m_bFlatFieldCorrected = false;
    bool m_bHasMultiViewAngle = false;
    double m_dBinning = 0.0;
    double m_dAdjustedBinning = 0.0;
    double m_dExposure = 0.0;
    double m_dFieldOfView = 0.0;
    double m_dFNumber = 0.0;
    double m_dImagingAngle = 0.0;
    double m_dMultiViewAngle = 0.0;
    QString m_strDisplay;
    QString m_strSeries;
    QString m_strExperiment;
    QString m_strLabel;
    QString m_strComment;
    QString m_strAnalysisComment;
    double m_dAcquisitionSeconds = 0.0;
    QMap<QString, QString> m_mapLabels;
};
