#pragma once
/// \brief The rules of the graph windows that need no window: export file names and contents,
/// the kinetic frame that a picked time selects, the infusion shading and the profile's index
/// range.
///
/// The histogram, kinetic and line-profile windows call these with what their controls hold, so
/// each rule is one function tested with tables of cases.

#include <QByteArray>
#include <QString>

#include <vector>

namespace hxgraph {

/// Longest file name (without its folder) that an export accepts.
constexpr int kMaxExportFileNameLength = 185;

/// The name an export writes to: a name ending in "." without suffix loses the dot; a suffix
/// other than "txt" or "csv" (any case) gets "." and the extension of the chosen filter ("txt"
/// when it holds "*.txt", else "csv" when it holds "*.csv") appended, so "profile" becomes
/// "profile.csv" and "profile.dat" "profile.dat.csv"; "PROFILE.TXT" stays.
QString exportFileName(const QString& typed, const QString& selectedFilter);
/// Whether the name without its folder is longer than the export accepts.
bool isExportFileNameTooLong(const QString& path);
/// "," for a ".csv" file, one blank for ".txt" (any case); empty for another suffix.
QString exportSeparator(const QString& path);
/// The folder part of a path: up to its last "/" (empty without one).
QString exportFolder(const QString& path);

/// A number as the exports write it: C locale, 6 significant digits ("1.23457e+06", "0.5").
QString exportNumber(double value);

/// What the histogram export writes.
struct HistogramExport {
    QString datasetName;      ///< the chart's title: click number, " : ", image type
    bool full = false;        ///< the Full button is checked
    double minBin = 0.0;      ///< minimum and maximum bin value boxes
    double maxBin = 0.0;
    int binCount = 0;         ///< the bin count box
    QString region;           ///< "Full Image", an ROI name or "All ROIs"
    QString xUnit;            ///< the chart's units
    QString yUnit;
    std::vector<double> counts; ///< what the chart holds (at most binCount are written)
};
/// The eleven header lines and one line "lower edge, count" per bin held, lower edges computed in
/// single precision; "\n" line ends.
QByteArray histogramExportText(const HistogramExport& data, const QString& separator);

/// What the line-profile export writes.
struct ProfileExport {
    QString datasetName;
    QString orientation;      ///< "Horizontal", "Vertical" or "Free Hand"
    int lineWidth = 1;
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    bool yLimitLines = false; ///< the Y min box is enabled: the Y lines are written
    int position = 0;         ///< the profile's line number
    bool fullScale = true;
    bool logScale = false;
    QString xUnit, yUnit;
    double xStep = 1.0;       ///< x-axis units per profile point
    bool floatDomain = false; ///< calibrated domain (the X max box's float-domain flag)
    std::vector<double> values; ///< what the chart holds
};
/// The number of rows the export asks the chart for: int((xMax - xMin) / xStep) in the calibrated
/// domain, int(xMax - xMin + 1) in the pixel domain; 0 when that is not a sane count.
long profileExportRowCount(const ProfileExport& data);
/// Whether X max can be written: its 6-digit text carries no exponent.
bool isProfileXMaxWritable(double xMax);
/// The fifteen header lines and one row "x, value" per value (at most the row count).
QByteArray profileExportText(const ProfileExport& data, const QString& separator);

/// The kinetic frame (1-based) that time \a seconds selects: f = t * 1000 / period, less the saved
/// start frame when the record holds one; an overlay dataset (two raw frames per shown frame)
/// rounds to the even raw index on f's side and halves. 0 (no frame) for a period that is not a
/// positive number or a non-finite time.
int kineticFrameForTime(double seconds, double periodMs, bool hasSavedStart, int savedStartFrame, bool overlay);

/// The infusion interval the kinetic plot shades.
struct InfusionShading {
    bool visible = false;  ///< show the shaded rectangle
    bool setExtent = false;///< replace its extent with [from, to]
    int from = 0;
    int to = 0;
};
/// From the record's "Start Time" and "End Time" (both must read as numbers), its "Total Acquired
/// Time" and whether the profile's two vectors are non-empty and of equal length.
InfusionShading infusionShading(bool startRead, double start, bool endRead, double end, bool totalRead, double total,
                                bool profileUsable);

/// Which profile points the chart shows between the x limits.
struct ProfileIndexRange {
    bool reset = false; ///< the limits no longer fit the profile: reset them and try again
    long start = 0;     ///< first and last point index, both within the profile
    long end = -1;      ///< below start when nothing is to be shown
};
/// S and T are the integer parts of the x limits (divided by the step when it is not 0). In free
/// hand T is cut to the last point; other orientations ask for a reset when S or T passes the
/// point count. T is never beyond the last point and S above T shows nothing.
ProfileIndexRange profileIndexRange(double xMin, double xMax, double xStep, long pointCount, bool freeHand);

/// Millimetres between neighbouring vertices of the 3D plot: the pixel size p = field of view
/// (cm) x 10 x binning / CCD pixels, tripled when p is below 0.5 mm at a binning above 4.
/// 1 for a CCD size or field of view that gives no positive finite size.
double plotStep(double fieldOfViewCm, double binning, double ccdPixels);

} // namespace hxgraph
