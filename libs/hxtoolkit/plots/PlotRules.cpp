// Range, tick and export rules shared by the XY plots.

#include "hxtoolkit/plots/PlotRules.h"

#include "hximage/getNiceRangeForDisplay.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hxplot {

namespace {

// Yields the half-width of the error bar at point i, or 0 when there is no array, when i is past
// either count, or when the stored error is not finite. The caller can therefore widen by the
// result without a test of its own.
double errorAt(const double* errors, std::size_t errorCount, std::size_t pointCount, std::size_t i)
{
    if (!errors || i >= std::min(errorCount, pointCount))
        return 0.0;
    const double e = errors[i];
    return std::isfinite(e) ? e : 0.0;
}

// Bounds the loop in tickValues, so a tiny step over a wide range gives a cut-off list instead of
// an endless one.
constexpr int kMaxTicks = 10000;

} // namespace

RangeOutcome determineRanges(const std::vector<LineValues>& lines, bool yFloor, int ticks, DataExtent& extent,
                     tagHXSDisplayRange& xRange, tagHXSDisplayRange& yRange)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The extremes start inverted, so the first finite point replaces all four of them. If they
    // are still inverted after the loop, no point was counted.
    double xMin = inf, xMax = -inf, yMin = inf, yMax = -inf;
    for (const LineValues& line : lines) {
        if (!line.x || !line.y)
            continue;
        for (std::size_t i = 0; i < line.count; ++i) {
            const double x = line.x[i];
            const double y = line.y[i];
            // A point counts as a whole or not at all: a finite x whose y is NaN must not widen
            // the x range.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            const double ex = errorAt(line.xErrors, line.xErrorCount, line.count, i);
            const double ey = errorAt(line.yErrors, line.yErrorCount, line.count, i);
            xMin = std::min(xMin, x - ex);
            xMax = std::max(xMax, x + ex);
            yMin = std::min(yMin, y - ey);
            yMax = std::max(yMax, y + ey);
        }
    }
    // This return comes before any output is written, so the caller keeps its previous extent and
    // ranges.
    if (!(xMin <= xMax) || !(yMin <= yMax))
        return RangeOutcome::NoData;
    // Points that all lie at x = 5 without errors have no width; moving the minimum to 0 gives the
    // axis 0 to 5.
    if (xMin == xMax)
        xMin = 0.0;
    if (yMin == yMax || yFloor)
        yMin = 0.0;
    // The extent receives the adjusted minima but not the rounded limits, which go only into the
    // two display ranges.
    extent.xMin = xMin;
    extent.xMax = xMax;
    extent.yMin = yMin;
    extent.yMax = yMax;
    getNiceRangeForDisplay(xMin, xMax, ticks, &xRange);
    getNiceRangeForDisplay(yMin, yMax, ticks, &yRange);
    const bool wide = xRange.dMax - xRange.dMin >= kMinimumSpan && yRange.dMax - yRange.dMin >= kMinimumSpan;
    return wide ? RangeOutcome::Valid : RangeOutcome::Empty;
}

double labelStep(double tickStep, double minimumSpacing)
{
    // The negated comparison also rejects NaN, which a test for tickStep <= 0 would let through.
    if (!(tickStep > 0.0) || !std::isfinite(tickStep))
        return 0.0;
    // With a tick step of 0.5 and a minimum spacing of 1.2 the quotient is 2.4, so every third
    // tick is labelled and the result is 1.5. A zero, negative or non-finite spacing ends up as
    // one label per tick.
    double multiple = std::isfinite(minimumSpacing) ? std::ceil(minimumSpacing / tickStep) : 1.0;
    if (!(multiple >= 1.0))
        multiple = 1.0;
    return multiple * tickStep;
}

QVector<double> tickValues(double from, double to, double step)
{
    QVector<double> values;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(from) || !std::isfinite(to))
        return values;
    // Rounding can push the last tick just past the end: 3 * 0.1 is slightly above 0.3 and would
    // be lost without this margin.
    const double slack = 1e-9 * step;
    const bool down = to < from;
    for (int k = 0; k < kMaxTicks; ++k) {
        // From 10 to 0 with step 5 this gives 10, 5, 0. Equal ends give the single value from.
        const double v = down ? from - k * step : from + k * step;
        if (down ? v < to - slack : v > to + slack)
            break;
        values.append(v);
    }
    return values;
}

Qt::PenStyle chartPenStyle(int index)
{
    switch (index) {
    case 0:
        return Qt::SolidLine;
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::NoPen;
    }
}

double chartTickInterval(double niceMin, double niceMax, double step, int maxIntervals)
{
    const double span = niceMax - niceMin;
    if (!(step > 0.0) || !std::isfinite(step) || !(span > 0.0) || !std::isfinite(span))
        return step;
    // Raised to at least 1, since no interval could satisfy a limit of zero or less.
    const double limit = std::max(1, maxIntervals);
    static const double mantissas[] = {1.0, 2.0, 5.0};
    // Candidates grow steadily, so the first that fits is the smallest. For 0..300 with step 10
    // and a limit of 10, the intervals 10 and 20 give 30 and 15 parts, and 50 gives 6 and is
    // returned. The 1e-9 keeps an exact fit from failing by rounding.
    for (double decade = 1.0; decade < 1e300; decade *= 10.0) {
        for (double m : mantissas) {
            const double interval = step * m * decade;
            if (span / interval <= limit + 1e-9)
                return interval;
        }
    }
    return span;
}

int chartMaxIntervals(double length, double labelSize)
{
    if (!(labelSize > 0.0) || !std::isfinite(length))
        return 10;
    // A label of 20 pixels takes up 28, so an axis of 200 pixels holds 7 intervals.
    return std::clamp(static_cast<int>(length / (1.4 * labelSize)), 1, 10);
}

QByteArray numberText(double value)
{
    // The format keeps six significant digits: 1234567 becomes 1.23457e+06.
    return QString::asprintf("%lg", value).toUtf8();
}

QByteArray blockExportText(const QString& title, const std::vector<ExportLine>& lines, char separator)
{
    QByteArray out;
    for (const ExportLine& line : lines) {
        // The title and the line name in Latin-1, as the export file is written.
        out += title.toLatin1();
        out += ": ";
        out += line.name.toLatin1();
        out += "\nX Values";
        out += separator;
        out += "Y Values";
        if (line.hasXErrors) {
            out += separator;
            out += "X Errors";
        }
        if (line.hasYErrors) {
            out += separator;
            out += "Y Errors";
        }
        const LineValues& v = line.values;
        const std::size_t nx = v.xErrors ? std::min(v.xErrorCount, v.count) : 0;
        const std::size_t ny = v.yErrors ? std::min(v.yErrorCount, v.count) : 0;
        // The array test belongs to the loop condition, so a line without points still gets its
        // title and column header.
        for (std::size_t i = 0; v.x && v.y && i < v.count; ++i) {
            out += '\n';
            out += numberText(v.x[i]);
            out += separator;
            out += numberText(v.y[i]);
            if (i < nx) {
                out += separator;
                out += numberText(v.xErrors[i]);
            }
            if (i < ny) {
                out += separator;
                out += numberText(v.yErrors[i]);
            }
        }
        out += "\n\n";
    }
    out += '\n';
    return out;
}

bool writeAll(FILE* file, const QByteArray& bytes)
{
    if (!file)
        return false;
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) != size_t(bytes.size()))
        return false;
    // The flush brings a failure of buffered bytes, such as a full disk, to light here rather than
    // when the caller closes the file, which stays open.
    return std::fflush(file) == 0 && !std::ferror(file);
}

bool saveExport(const QString& path, const QByteArray& bytes, bool append)
{
    auto reportOpenFailure = [&path]() {
        std::printf("Unable to open file\n File:%s\n for saving plot data.", QFile::encodeName(path).constData());
        std::fflush(stdout);
        return false;
    };
    // Appending works in place on the existing file; only the plain save below goes through a
    // temporary file.
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return reportOpenFailure();
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        // The error state is read after closing, so that a failure during the close counts as
        // well.
        return written && file.error() == QFileDevice::NoError;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reportOpenFailure();
    // QSaveFile buffers the bytes and its commit does not notice a failed flush: flush first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Discards the temporary file, which leaves the file at path untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace hxplot

#include "hxtoolkit/plots/HXSPlotSettings.h"

#include <QtGlobal>

// Hands ok back in every build, so a caller can test the result directly; only the warning depends
// on the debug setting.
bool hxPlotPrecondition(bool ok, const char* where, const char* text)
{
#ifndef QT_NO_DEBUG
    if (!ok)
        qWarning("%s: precondition failed: %s", where, text);
#else
    Q_UNUSED(where)
    Q_UNUSED(text)
#endif
    return ok;
}
