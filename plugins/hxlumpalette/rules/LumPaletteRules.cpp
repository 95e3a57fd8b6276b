/*
 * Turns calibration texts, entry names, image statistics and typed cell texts into plain values
 * for a caller to show or act on. The functions keep no results between calls; isNotSuggested
 * builds on nonPositiveBins, and the two public entry functions share rangedEntry. Two parsers
 * read the same line format: parseLuminescentCalibration stops at the first usable "open" line,
 * while luminescentCalibrationTable goes through the whole text and collects rows.
 */
#include "rules/LumPaletteRules.h"

#include "tomopalette/WPQuantEntries.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace LumPalette {

Calibration parseLuminescentCalibration(const QString& name, const QString& text)
{
    Calibration result;
    QString sequenceName;
    QString measureType;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            sequenceName = line.mid(1);
            continue;
        }
        if (line.startsWith(QLatin1Char('$'))) {
            measureType = line.mid(1);
            // The line goes on without its "$", so "$open 2.5" sets the measure type to "open 2.5"
            // and is then also read as a calibration line with factor 2.5.
            line = line.mid(1);
        }
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const double factor = parts[1].toDouble(&ok);
        // A zero or unreadable factor only skips the line, so a later "open" line can still
        // decide.
        if (!ok || factor == 0.0)
            continue;
        if (parts[0].toLower() != QLatin1String("open"))
            continue;
        if (factor > 0.0) {
            result.status = Calibration::Valid;
            result.fields = QStringList{name, sequenceName, measureType, QString(), parts[0], QString(), parts[1]};
        } else {
            result.status = Calibration::Invalid;
            // The default list already has its seven entries, so only the first is replaced and
            // the others stay empty.
            result.fields[0] = QStringLiteral("Invalid");
        }
        return result;
    }
    result.status = Calibration::NoMatchingFilter;
    result.fields[0] = QStringLiteral("No matching filter");
    return result;
}

QStringList luminescentCalibrationNames(const QStringList& entries)
{
    QStringList names;
    for (const QString& entry : entries) {
        if (!entry.startsWith(QLatin1String("BL-")))
            continue;
        QString name = entry.mid(3);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        // The test asks whether "None" contains the name, not the reverse: "one" drops out, and so
        // does the empty name left by "BL-.txt".
        if (!QStringLiteral("None").contains(name, Qt::CaseInsensitive))
            names << name;
    }
    std::sort(names.begin(), names.end(), CSpecialSort());
    return names;
}

CalibrationTable luminescentCalibrationTable(const QString& text)
{
    CalibrationTable table;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            table.sequenceName = line.mid(1);
            continue;
        }
        if (line.startsWith(QLatin1Char('$'))) {
            table.measureType = line.mid(1);
            // Unlike in parseLuminescentCalibration, the rest of a "$" line is not read as a row.
            continue;
        }
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        bool ok = false;
        // The number is read in single precision, so a factor such as 1e-50 gives no row here
        // although parseLuminescentCalibration would take it.
        if (parts.size() == 2 && parts[1].toFloat(&ok) != 0.0f && ok)
            table.rows << parts;
    }
    return table;
}

QList<int> clickViewKeys(bool bMirrorFile, float fileAngle, bool bRecordAngle, float recordAngle, bool bSideEnabled)
{
    QList<int> keys;
    int angle = 0;
    // The mirror file's angle wins over the record's. Both lose their fraction: 45.9 gives the
    // keys 45, -45, 0, while 0.7 gives only 0.
    if (bMirrorFile)
        angle = int(fileAngle);
    else if (bRecordAngle && bSideEnabled)
        angle = int(recordAngle);
    if (angle != 0)
        keys << angle << -angle;
    keys << 0;
    return keys;
}

int nonPositiveBins(double min, double max, int bins)
{
    // Written as a negation so that a NaN limit also ends here, ahead of the division.
    if (!(max > min))
        return 0;
    // With min -100, max 900 and 512 bins this is 100 * 512 / 1000 = 51.2, so 51: the bin that
    // straddles zero is left out. A range wholly below zero gives more than bins.
    return int(std::trunc(std::max(0.0, -min) * bins / (max - min)));
}

bool isNotSuggested(double min, double max, const std::vector<double>& histogram, long pixels)
{
    if (max < 500.0)
        return true;
    const int n = std::min<int>(nonPositiveBins(min, max, int(histogram.size())), int(histogram.size()));
    if (n < 1)
        return false;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += histogram[size_t(i)];
    // The limit is cut to a whole count: for 1005 pixels it is 904, and a sum of exactly 904 still
    // counts as suggested.
    return sum > std::trunc(0.9 * double(pixels));
}

QStringList batchSequenceFolders(const QStringList& entries)
{
    QStringList folders;
    for (const QString& entry : entries)
        if (entry.endsWith(QLatin1String("_SEQ"), Qt::CaseInsensitive))
            folders << entry;
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return folders;
}

bool isIndexOfRefractionAcceptable(const QString& text)
{
    const float v = text.toFloat();
    // Rounding to float matters at the upper edge: "2.00001" leaves a difference slightly above
    // 1e-5 and is refused.
    const float below = v - 1.0f;
    const float above = v - 2.0f;
    return !(double(below) < 0.0) && !(double(above) > 1e-5);
}

namespace {

RangedEntry rangedEntry(const QString& text, double limit, char format, int precision, const QString& hint)
{
    RangedEntry entry;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && value >= 1.0 && value <= limit) {
        entry.accepted = true;
        entry.cell = QString::number(value, format, precision);
        return entry;
    }
    const int mark = text.indexOf(QLatin1Char('?'));
    entry.cell = (mark < 0 ? text : text.left(mark)) + QStringLiteral("???");
    entry.hint = hint + QString::number(limit, format, precision);
    return entry;
}

} // namespace

int parseFilterBand(const QString& text, float values[3])
{
    // Like scanf: leading blanks before each number, a comma and blanks between them.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const QLocale c = QLocale::c();
    int read = 0;
    int position = 0;
    for (int k = 0; k < 3; ++k) {
        // The pattern is anchored at the current position, so anything but blanks before a number
        // ends the reading.
        const QRegularExpressionMatch m = number.match(text.mid(position));
        if (!m.hasMatch())
            break;
        bool ok = false;
        const float v = c.toFloat(m.captured(1), &ok);
        if (!ok)
            break;
        values[k] = v;
        ++read;
        position += m.capturedEnd(0);
        if (k < 2) {
            // The comma must follow the number directly: "500, 20" gives two values, "500 , 20"
            // only one.
            if (position >= text.size() || text.at(position) != QLatin1Char(','))
                break;
            ++position;
        }
    }
    return read;
}

RangedEntry minRadianceEntry(const QString& text, double limit)
{
    return rangedEntry(text, limit, 'e', 2,
                       QStringLiteral("Invalid minimal radiance value entered - should be between 1.0 - "));
}

RangedEntry dynamicRangeEntry(const QString& text, double limit)
{
    return rangedEntry(text, limit, 'f', 1,
                       QStringLiteral("Invalid dynamic range value entered - should be between 1.0 - "));
}

} // namespace LumPalette
