#pragma once
/// \brief How a measurement row becomes the text of a column's cell, and which columns a
/// measurement type selects.
///
/// Column ids index the 2D column catalogue: 0-55 fixed columns, 56-80 acquisition attributes, 81
/// on the active user's label-set fields. The tables differ in a few texts (see EMeasTable); the
/// rule is one function so that every table shows a record the same way.

#include <QList>
#include <QPointF>
#include <QString>
#include <Qt>

class CClickInfoRecForMeasurement;
class CMeasurementInfoForDisplay;
class CRoiMeasurementInfo;

/// The table a cell is made for.
enum class EMeasTable {
    Standard,  ///< the 2D and multi-view tables
    Grid,      ///< the grid table (one column for every cell of a grid ROI)
    Kinetic    ///< the kinetic table: unmeasured statistics are shown as numbers
};

/// Fixed column ids used by name (ids of the column catalogue; the plots' x-axis ids are the
/// dataset layer's eDisplayColumnIds).
constexpr int IMAGE_NUMBER = 0;
constexpr int ROI_NAME = 1;
constexpr int ROI_LABEL = 7;
constexpr int TOTAL_COUNTS = 14;
constexpr int TOTAL_FLUX = 19;
constexpr int TOTAL_RADIANT_EFFICIENCY = 24;
constexpr int TOTAL_EFFICIENCY = 29;
constexpr int TOTAL_DARK_CHARGE = 34;
constexpr int TOTAL_FL_BKG = 39;
constexpr int ROI_PIXELS = 44;
constexpr int THRESHOLD_PERCENT = 55;
constexpr int CLICK_ATTRIBUTES_FIRST = 56;
constexpr int EM_GAIN = 67;
constexpr int QRT2_ANGLE = 79;
constexpr int QRT2_TIME = 80;
constexpr int LABEL_FIELDS_FIRST = 81;


/// The time base of the "QRT-2 Time" column, kept from row to row while one table loads.
struct SMeasTimeBase {
    double dSeconds = 0.0;
};

/// Formats a measured value: scientific, three decimals, two-digit exponent.
QString measFormatted(double dValue);
/// "Threshold %" of an automatic ROI: the fraction times 100, cut toward zero (a fraction such as
/// 0.29, stored as 0.28999..., still shows 29).
QString measThresholdPercent(double dFraction);
/// Whether an ROI type word is an automatic ROI.
bool measIsAutoRoi(qint32 nRoiType);

/// The text of column \a nId for one row. \a pRecord and \a pClick may be null; \a pstrEmGain is
/// the "EM Gain" of the row's loaded acquisition record (null when unavailable); \a strColumnName
/// names an attribute column beyond the fixed ones; \a pTimeBase carries the QRT-2 time base.
QString measCellText(int nId, const CMeasurementInfoForDisplay& oRow, const CRoiMeasurementInfo* pRecord,
                     const CClickInfoRecForMeasurement* pClick, EMeasTable eTable, const QString& strColumnName,
                     const QString* pstrEmGain, SMeasTimeBase* pTimeBase);

/// The text of column \a nId in the kinetic table: the value rule with the kinetic table's own texts
/// (pixel count with 0, "EM Gain" from \a strEmGain, empty descriptive texts, the row's frame time,
/// QRT-2 and label columns from the click record's labels, "N/A" without a click record).
QString measKineticCellText(int nId, const CMeasurementInfoForDisplay& oRow, const CRoiMeasurementInfo* pRecord,
                            const CClickInfoRecForMeasurement* pClick, const QString& strColumnName,
                            const QString& strEmGain);

/// "Frame %1" with the 1-based frame number padded with zeros to the digit count of \a nFrameCount.
QString measFrameLabel(int nFrame, int nFrameCount);

class CPLClickInfo;
/// The "EM Gain" of an acquisition record: the whole number under that key of its luminescent
/// image section, in decimal; a null text when the record, the section or the key is missing.
QString measEmGainText(CPLClickInfo* pRecord);

/// The colour of plot line \a n (1 for the first line): red, green, blue, cyan, magenta, yellow,
/// dark red, dark green, dark blue, dark cyan, dark magenta, dark yellow, then again from red, so
/// no line is drawn transparent.
Qt::GlobalColor measPlotLineColour(int n);
/// The points of a multi-view plot line against the angle: the points as given and, when a point
/// at angle 0 with a measured value (not -1) exists, a closing point at 360 with that value.
QList<QPointF> measClosedAngleSeries(const QList<QPointF>& lstPoints);

/// The unit value of a plot's unit text, compared ignoring case: "Counts" 0, "Radiance (Photons)"
/// 1, "Radiant Efficiency" 2, "Efficiency" 3; -1 for any other text. The unit's five statistic
/// columns are 14 + 5 × unit to 18 + 5 × unit.
int measPlotUnit(const QString& strUnit);
/// The value the plots draw for column \a nId of a record, narrowed to float: a total (14, 19, 24,
/// 29) only for a record measured in that column's unit, else 0; average, deviation, minimum and
/// maximum whatever the unit; 0 for any other column.
float measPlotValue(const CRoiMeasurementInfo& oRecord, int nId);

/// What a standard measurement type selects. \a pnFirst/\a pnLast give the selected statistics
/// range (empty when \a pnFirst > \a pnLast). False for a text that is no standard type (a user
/// list name). "NTF Efficiency" counts as "Efficiency".
bool measTypeRange(const QString& strType, int* pnFirst, int* pnLast, bool* pbUserListActive);
