// Rules of the graph windows that need no window.

#include "graphs/GraphRules.h"

#include "hximage/CILMathFns.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hxgraph {

// Turns values that the graph windows hold into file names, export text, frame numbers, index
// ranges and plot steps, keeping no state between calls. exportSeparator goes by the suffix that
// exportFileName settles, and its result is what histogramExportText and profileExportText put
// between label and value and between the two columns. Both text builders write measured values
// through exportNumber, so the files share one number format. Where a double becomes an integer,
// non-finite and oversized values are dealt with first, because C++ leaves such a conversion
// undefined.
QString exportFileName(const QString& typed, const QString& selectedFilter)
{
    QString name = typed;
    QString suffix = QFileInfo(name).suffix().toLower();
    // QFileInfo reports no suffix for "scan.", so the dot goes here; otherwise the append below
    // would give "scan..csv".
    if (suffix.isEmpty() && name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // A typed txt or csv suffix wins over the filter: "a.txt" stays even when "*.csv" is chosen.
    // Just the part after the last dot counts, so "run1.5" has the suffix "5" and becomes
    // "run1.5.csv".
    if (suffix != QLatin1String("txt") && suffix != QLatin1String("csv")) {
        QString wanted;
        if (selectedFilter.contains(QLatin1String("*.txt"), Qt::CaseInsensitive))
            wanted = QStringLiteral("txt");
        else if (selectedFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive))
            wanted = QStringLiteral("csv");
        // A filter that names neither extension leaves wanted empty and adds nothing;
        // exportSeparator then has no separator for the name.
        if (!wanted.isEmpty() && (suffix.isEmpty() || suffix != wanted))
            name += QLatin1Char('.') + wanted;
    }
    return name;
}

bool isExportFileNameTooLong(const QString& path)
{
    // A name of exactly 185 UTF-16 units still passes.
    return QFileInfo(path).fileName().size() > kMaxExportFileNameLength;
}

QString exportSeparator(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(",");
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" ");
    return QString();
}

QString exportFolder(const QString& path)
{
    // Only "/" counts as a separator: "D:/out/a.csv" gives "D:/out", without the trailing slash.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString exportNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QByteArray histogramExportText(const HistogramExport& data, const QString& s)
{
    QString text;
    text += QStringLiteral("Image Number :") + s + data.datasetName + QLatin1Char('\n');
    text += QStringLiteral("Full :") + s + (data.full ? QStringLiteral("On") : QStringLiteral("Off")) + QLatin1Char('\n');
    text += QStringLiteral("Min Bin :") + s + exportNumber(data.minBin) + QLatin1Char('\n');
    text += QStringLiteral("Max Bin :") + s + exportNumber(data.maxBin) + QLatin1Char('\n');
    text += QStringLiteral("# Bin :") + s + QString::number(data.binCount) + QLatin1Char('\n');
    text += QStringLiteral("Plot :") + s + data.region + QLatin1Char('\n');
    text += QStringLiteral("Data\n\n");
    text += QStringLiteral("X(") + data.xUnit + QStringLiteral(")") + s + QStringLiteral("Y(") + data.yUnit
            + QStringLiteral(")\n");
    text += QStringLiteral("------------------------\n\n");
    // A bin count of 0 would divide by zero and a negative one would become a huge std::size_t, so
    // in both cases the text ends after the header.
    if (data.binCount > 0) {
        const float width = float((data.maxBin - data.minBin) / data.binCount);
        const float minimum = float(data.minBin);
        const std::size_t rows = std::min<std::size_t>(std::size_t(data.binCount), data.counts.size());
        for (std::size_t i = 0; i < rows; ++i) {
            // Each edge comes from the index and not from a running sum, so rounding errors do not
            // add up. With minBin 0, maxBin 100 and 4 bins the width is 25 and the edges are 0,
            // 25, 50 and 75; the upper limit gets no row.
            const float edge = minimum + float(i) * width;
            text += exportNumber(double(edge)) + s + exportNumber(data.counts[i]) + QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

long profileExportRowCount(const ProfileExport& data)
{
    // Calibrated limits 0 to 10 with step 0.5 give 20 rows; pixel limits 0 to 9 give 10, as both
    // end pixels count. A zero step yields 0 rows instead of a division by zero.
    double rows = 0.0;
    if (data.floatDomain)
        rows = data.xStep != 0.0 ? (data.xMax - data.xMin) / data.xStep : 0.0;
    else
        rows = data.xMax - data.xMin + 1.0;
    // Reversed limits end here as a count below 1. What passes fits a 32-bit long and is never
    // negative, which profileExportText relies on when it casts the count to std::size_t.
    if (!std::isfinite(rows) || rows < 1.0 || rows > double(std::numeric_limits<int>::max()))
        return 0;
    return long(rows);
}

bool isProfileXMaxWritable(double xMax)
{
    // The 'g' format with 6 digits changes to an exponent from a million up and below 0.0001:
    // 999999 passes, while 1000000 becomes "1e+06" and is refused.
    const QString text = QString::number(xMax, 'g', 6);
    return !text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

QByteArray profileExportText(const ProfileExport& data, const QString& s)
{
    QString text;
    auto onOff = [](bool on) { return on ? QStringLiteral("On") : QStringLiteral("Off"); };
    text += QStringLiteral("Image Number :") + s + data.datasetName + QLatin1Char('\n');
    text += QStringLiteral("Orientation :") + s + data.orientation + QLatin1Char('\n');
    text += QStringLiteral("Line Width :") + s + QString::number(data.lineWidth) + QLatin1Char('\n');
    text += QStringLiteral("X Min :") + s + exportNumber(data.xMin) + QLatin1Char('\n');
    text += QStringLiteral("X Max :") + s + exportNumber(data.xMax) + QLatin1Char('\n');
    if (data.yLimitLines) {
        text += QStringLiteral("Y Min :") + s + exportNumber(data.yMin) + QLatin1Char('\n');
        text += QStringLiteral("Y Max :") + s + exportNumber(data.yMax) + QLatin1Char('\n');
    }
    text += QStringLiteral("Position :") + s + QString::number(data.position) + QLatin1Char('\n');
    text += QStringLiteral("Full Scale :") + s + onOff(data.fullScale) + QLatin1Char('\n');
    text += QStringLiteral("Log Scale :") + s + onOff(data.logScale) + QLatin1Char('\n');
    text += QStringLiteral("Data\n\n");
    text += QStringLiteral("X(") + data.xUnit + QStringLiteral(")") + s + QStringLiteral("Y(") + data.yUnit
            + QStringLiteral(")\n");
    text += QStringLiteral("------------------------\n\n");
    // The smaller of the two counts bounds the loop, so limits wider than the held data cannot
    // read past the end of values.
    const std::size_t rows = std::min<std::size_t>(std::size_t(profileExportRowCount(data)), data.values.size());
    const float step = float(data.xStep);
    const float first = float(data.xMin);
    // Pixel rows start at the integer part of X min: 10.7 with step 1 writes 10, 11, 12.
    // Calibrated rows keep the fraction: 1.5 with step 0.25 writes 1.5, 1.75, 2.
    const float whole = float(std::trunc(data.xMin));
    for (std::size_t i = 0; i < rows; ++i) {
        QString x;
        if (data.floatDomain) {
            x = exportNumber(double(float(i) * step + first));
        } else {
            const float v = float(i) * step + whole;
            x = QString::number(qint64(std::trunc(double(v))));
        }
        text += x + s + exportNumber(data.values[i]) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

int kineticFrameForTime(double seconds, double periodMs, bool hasSavedStart, int savedStartFrame, bool overlay)
{
    // The negated comparison also rejects a NaN period, which "periodMs <= 0.0" would let through.
    if (!(periodMs > 0.0) || !std::isfinite(periodMs) || !std::isfinite(seconds))
        return 0;
    double f = seconds * 1000.0 / periodMs;
    if (hasSavedStart)
        f -= savedStartFrame;
    // Keeps the conversions to int below within range.
    if (std::fabs(f) > 1e9)
        return 0;
    if (overlay) {
        // At a period of 2000 ms, 13.2 s gives f = 6.6, which rounds to 7; that is odd and above
        // f, so e falls to 6 and the frame is 6 / 2 + 1 = 4. With f = 7.4 the 7 lies below f, so e
        // rises to 8 and the frame is 5.
        double e = CILMathFns::round(f, IL_ROUND_NEAREST);
        if (std::fmod(std::fabs(e), 2.0) == 1.0)
            e = e > f ? std::floor(f) : std::ceil(f);
        return int(std::trunc(e / 2.0)) + 1;
    }
    return int(CILMathFns::round(f + 1.0, IL_ROUND_NEAREST));
}

InfusionShading infusionShading(bool startRead, double start, bool endRead, double end, bool totalRead, double total,
                                bool profileUsable)
{
    InfusionShading shading;
    if (!startRead || !endRead || !profileUsable || !std::isfinite(start) || !std::isfinite(end))
        return shading;
    // An unread or non-finite total counts as 0. No positive start or end can then pass the range
    // tests below, so the extent is not set.
    const double t = totalRead && std::isfinite(total) ? total : 0.0;
    double from = 0.0;
    double to = totalRead ? t : 0.0;
    // Each limit is taken only if it lies within the total. With total 60, start 5 and end 20 give
    // 5 to 20, while start 5 and end 90 give 5 to 60. A start of 0 skips the block and the whole 0
    // to 60 is used.
    if (start > 0.0 && end > 0.0) {
        if (start >= 0.0 && start <= t)
            from = start;
        if (end >= 0.0 && end <= t)
            to = end;
    }
    shading.visible = true;
    // Without a positive upper limit the result is visible but setExtent stays false, so from and
    // to carry no meaning.
    if (to > 0.0) {
        shading.setExtent = true;
        shading.from = int(std::trunc(std::min(from, 2.0e9)));
        shading.to = int(std::trunc(std::min(to, 2.0e9)));
    }
    return shading;
}

ProfileIndexRange profileIndexRange(double xMin, double xMax, double xStep, long pointCount, bool freeHand)
{
    ProfileIndexRange range;
    // The clamp to 2e9 comes before the conversion, so the value also fits where long has 32 bits;
    // a non-finite limit becomes 0.
    auto index = [](double v) {
        if (!std::isfinite(v))
            return 0L;
        return long(std::trunc(std::max(-2.0e9, std::min(2.0e9, v))));
    };
    long s = index(xMin);
    long t = index(xMax);
    // Calibrated limits become point numbers: X max 25 with step 0.25 is index 100. A zero or
    // non-finite step leaves the limits themselves as indices.
    if (xStep != 0.0 && std::isfinite(xStep)) {
        s = index(xMin / xStep);
        t = index(xMax / xStep);
    }
    if (freeHand) {
        t = std::min(t, pointCount);
    } else if (s > pointCount || t > pointCount) {
        // The range keeps its defaults, start 0 and end -1, so it is empty when reset is set. With
        // 100 points, an index of 100 is accepted and cut to 99 below, while 101 lands here.
        range.reset = true;
        return range;
    }
    // The end index may reach the point count (one past the last value): keep to the values.
    t = std::min(t, pointCount - 1);
    // Negative limits start at the first point. With no points the end is -1 and the start 0,
    // which is the empty range.
    s = std::max(s, 0L);
    range.start = s;
    range.end = t;
    return range;
}

double plotStep(double fieldOfViewCm, double binning, double ccdPixels)
{
    const double p = fieldOfViewCm * 10.0 * binning / ccdPixels;
    // Catches a zero CCD size, which makes p infinite or NaN, as well as a zero or negative field
    // of view.
    if (!(p > 0.0) || !std::isfinite(p))
        return 1.0;
    // A field of view of 10 cm at binning 8 on 2048 pixels gives 100 x 8 / 2048 = 0.39 mm, tripled
    // to 1.17. At binning 4 the 0.195 mm stays as it is.
    return p < 0.5 && binning > 4.0 ? 3.0 * p : p;
}

} // namespace hxgraph
