#pragma once
/// \brief Range, tick and export rules shared by the XY plots of the toolkit and the graph windows.
///
/// The painted plot, the OpenGL plot and the chart plot keep their lines in records of their own;
/// each hands a plain view of its values to these functions, so the plots round their axes, place
/// their ticks and write their text exports by one rule.

#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <Qt>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace hxplot {

/// One line as the shared rules see it. Error i applies to point i while i is below both the
/// error count and the point count.
struct LineValues {
    const double* x = nullptr;
    const double* y = nullptr;
    std::size_t count = 0;
    const double* xErrors = nullptr;
    std::size_t xErrorCount = 0;
    const double* yErrors = nullptr;
    std::size_t yErrorCount = 0;
};

/// The values of one line record of a plot (the point and error arrays with their counts); each
/// count is bounded by the size of its array.
template <class Record>
LineValues lineValuesOf(const Record& record)
{
    LineValues line;
    line.x = record.m_pdPointXData.data();
    line.y = record.m_pdPointYData.data();
    line.count = std::min<std::size_t>({record.m_nDataSize, record.m_pdPointXData.size(), record.m_pdPointYData.size()});
    line.xErrors = record.m_pdXErrorData.data();
    line.xErrorCount = std::min<std::size_t>(record.m_nXErrorCount, record.m_pdXErrorData.size());
    line.yErrors = record.m_pdYErrorData.data();
    line.yErrorCount = std::min<std::size_t>(record.m_nYErrorCount, record.m_pdYErrorData.size());
    return line;
}

/// Smallest and largest x and y of all points of all lines, widened by their errors.
struct DataExtent {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};

/// Spans below this count as empty: the plot cannot map them onto pixels.
constexpr double kMinimumSpan = 1e-12;

/// What determineRanges found.
enum class RangeOutcome {
    NoData, ///< no line holds a finite point; nothing was changed
    Empty,  ///< ranges were rounded, but a rounded span is below kMinimumSpan
    Valid   ///< both rounded spans are usable
};

/// Widens \a extent over every finite point of \a lines (a non-finite error counts as 0; points
/// whose value is not finite are left out), sets the minimum of an empty span to 0 (and the y
/// minimum always with \a yFloor), and rounds each axis with getNiceRangeForDisplay(min, max,
/// \a ticks).
HXTOOLKIT_EXPORT RangeOutcome determineRanges(const std::vector<LineValues>& lines, bool yFloor, int ticks, DataExtent& extent,
                     tagHXSDisplayRange& xRange, tagHXSDisplayRange& yRange);

/// Spacing of labelled ticks: the smallest whole multiple (at least 1) of \a tickStep that is at
/// least \a minimumSpacing wide. 0 when the tick step is not a positive finite number.
HXTOOLKIT_EXPORT double labelStep(double tickStep, double minimumSpacing);

/// Tick values from \a from towards \a to, v_k = from + k * step (from - k * step when \a to lies
/// below \a from), while v_k has not passed \a to by more than 1e-9 * step. Multiplying instead
/// of adding keeps the last tick: ten additions of 0.1 fall short of 1.0. Empty for a step that is
/// not positive and finite or for non-finite ends; at most 10000 values.
HXTOOLKIT_EXPORT QVector<double> tickValues(double from, double to, double step);

/// Tick interval of a chart value axis over the rounded range [\a niceMin, \a niceMax] with the
/// record's tick step: step times the least of 1, 2, 5, 10, 20, 50, ... that gives at most
/// \a maxIntervals intervals (at least 1), so every tick lands on a value that the axis format
/// shows exactly (0..90 with step 5 ticks every 10). The axis is anchored at the rounded minimum.
/// The step itself for a step that is not a positive number or an empty range.
HXTOOLKIT_EXPORT double chartTickInterval(double niceMin, double niceMax, double step, int maxIntervals = 10);

/// The most tick intervals an axis of \a length pixels holds when each label needs \a labelSize
/// pixels along it and 40 % of that around it: a chart cuts labels closer than that to an
/// ellipsis. At least 1, at most 10.
HXTOOLKIT_EXPORT int chartMaxIntervals(double length, double labelSize);

/// The pen of a chart line style index: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot;
/// any other index draws no line.
HXTOOLKIT_EXPORT Qt::PenStyle chartPenStyle(int index);

/// The "%lg" text of a value, independent of the process locale ("nan" and "inf" for non-finite).
HXTOOLKIT_EXPORT QByteArray numberText(double value);

/// One named line of the block export.
struct ExportLine {
    QString name;
    LineValues values;
    bool hasXErrors = false; ///< the line holds an x error array (adds the "X Errors" column)
    bool hasYErrors = false;
};

/// The block export of the OpenGL and chart plots: per line "title: name", the column header and
/// one row per point with the caller's separator, each block ending with an empty line, and one
/// more line feed after the last block. Texts are UTF-8.
HXTOOLKIT_EXPORT QByteArray blockExportText(const QString& title, const std::vector<ExportLine>& lines, char separator);

/// Writes \a bytes to an open C file and flushes it; false when any byte or the flush fails.
HXTOOLKIT_EXPORT bool writeAll(FILE* file, const QByteArray& bytes);

/// Saves \a bytes to \a path. A plain save replaces the file only once every byte was written,
/// so a failed save leaves an existing file as it was; \a append adds the bytes at the end of the
/// file. False, after printing the plot's message naming the path to standard output, when the
/// file cannot be opened; false when a write or the final close fails.
HXTOOLKIT_EXPORT bool saveExport(const QString& path, const QByteArray& bytes, bool append);

} // namespace hxplot
