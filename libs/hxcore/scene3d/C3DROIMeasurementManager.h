#pragma once
/// \brief The 3D ROI measurement records (`C3DROIMeasurementRecord`) and the process-wide list
/// that keeps them for the ROI measurements window (`C3DROIMeasurementManager`).
///
/// A record holds the statistics of the voxels inside one box, measured either on the source
/// voxels of a sequence (kind 1) or on an imported volume (kind 0), and the names that identify
/// the sequence and the box. The manager keeps one record per sequence id, kind and ROI name;
/// a new measurement of the same box replaces the values of the earlier record.
///
/// The manager owns the records handed to it: a record whose values went into an earlier one is
/// deleted at once, removed records are deleted, and the rest go with the manager. Pointers from
/// get3DROIMeasurementRecordList stay valid until the next add or delete. GUI thread only.

#include "hxcore_export.h"

#include <QList>
#include <QString>

/// One block of statistics, in one unit: whether a measure threshold applied and its value, then
/// sum, mean, sample variance, standard deviation, minimum and maximum.
struct HXCORE_EXPORT S3DROIStatistics {
    bool bFlag = false;
    double dThreshold = 0.0;
    double dSum = 0.0;
    double dMean = 0.0;
    double dVariance = 0.0;
    double dStdDev = 0.0;
    double dMin = 0.0;
    double dMax = 0.0;
};

/// The measured values of one box.
struct HXCORE_EXPORT s3DROIMeasurements {
    /// Values as stored: source intensities or raw volume values.
    S3DROIStatistics sValues;
    /// Rescaled volume values; the flag tells whether the rescale applied.
    S3DROIStatistics sRescaled;
    /// Hounsfield units; the flag tells whether the conversion applied.
    S3DROIStatistics sHounsfield;
    /// Edge lengths from corner 0 to corners 1, 3 and 4.
    double dSideLength[3] = {0.0, 0.0, 0.0};
    int nCount = 0;
    /// Intensity-weighted volume of the source voxels.
    double dVolume = 0.0;
    /// Distance along z from the subject surface to the centre of mass (filled by the caller).
    double dDepth = 0.0;
    float fCenterOfMass[3] = {0.0f, 0.0f, 0.0f};

    /// Back to all flags false and all values 0.
    void reset() { *this = s3DROIMeasurements(); }
};

/// The names that identify a record.
struct HXCORE_EXPORT s3DROIInfoForDisplay {
    QString strSequenceID;
    /// 1 source voxels, 0 imported volume data.
    int nKind = 0;
    QString strROIName;
    /// Analysis type of the source volume (0 luminescence, 1 fluorescence).
    int nAnalysisType = 0;
    /// Intensity unit of the source volume, empty for volume data.
    QString strUnit;
};

struct HXCORE_EXPORT C3DROIMeasurementRecord {
    s3DROIMeasurements sMeasurements;
    s3DROIInfoForDisplay sInfo;
};

class HXCORE_EXPORT C3DROIMeasurementManager {
public:
    virtual ~C3DROIMeasurementManager();

    static C3DROIMeasurementManager* get3DROIMeasurementManager();

    /// Takes \a pRecord. When a record of the same sequence id and ROI name (ignoring case) and
    /// the same kind exists, that record takes the new values and names and \a pRecord is
    /// deleted; otherwise \a pRecord is appended.
    void add3DROIMeasurementRecord(C3DROIMeasurementRecord* pRecord);
    QList<C3DROIMeasurementRecord*> get3DROIMeasurementRecordList() const { return m_lstRecords; }
    /// Deletes every record of the sequence id (exact letter case).
    void deleteAll3DROIMeasurementRecords(const QString& strSequenceID);
    /// Deletes the records of the sequence id and ROI name (exact letter case).
    void delete3DROIMeasurementRecord(const QString& strSequenceID, const QString& strROIName);

private:
    QList<C3DROIMeasurementRecord*> m_lstRecords;

    static C3DROIMeasurementManager m_o3DROIMeasurementManager;
};
