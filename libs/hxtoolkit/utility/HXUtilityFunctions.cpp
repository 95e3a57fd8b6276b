/*
 * Gathers free helpers for number and path text, time stamps, folder trees, colours, line pixels
 * and byte order. Most work on their arguments alone, and some build on others: doubleToString
 * tidies its exponent through adjustExpValue, and the date is cut from the full time stamp.
 * getCurrentTime and SwapEndian return pointers to storage that a later call overwrites, so
 * callers copy the value out and never free it. The folder functions report failure by their
 * result and may by then have done part of the work.
 */
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/common/PLPlatform.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <cstdlib>

QString doubleToString(double value, int decimals, int expDecimals)
{
    if (decimals > 98 || expDecimals > 98)
        return QString();
    // A negative count behaves as printf treats a negative precision: as if none was given.
    const double magnitude = std::fabs(value);
    // Fixed notation would show a value below the last decimal as zeros. With decimals and
    // expDecimals both 2, 0.005 lies below 0.01 and becomes "5.00e-3". Zero takes this branch too
    // and comes back as "0.00", because its exponent is dropped.
    if (magnitude >= 10000.0 || magnitude < std::pow(0.1, decimals)) {
        QString text = QString::asprintf("%.*e", expDecimals, value);
        adjustExpValue(text);
        return text;
    }
    return QString::asprintf("%.*f", decimals, value);
}

// Shortens a printf exponent in place: "1.50e+03" becomes "1.50e3" and "2.0E-05" becomes "2.0e-5".
// Text without an "e", such as "inf", stays as it is.
void adjustExpValue(QString& text)
{
    const int at = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    const QString mantissa = text.left(at);
    QString exponent = text.mid(at + 1);
    bool negative = false;
    if (exponent.startsWith(QLatin1Char('-'))) {
        negative = true;
        exponent.remove(0, 1);
    } else if (exponent.startsWith(QLatin1Char('+'))) {
        exponent.remove(0, 1);
    }
    int zeros = 0;
    while (zeros < exponent.size() && exponent.at(zeros) == QLatin1Char('0'))
        ++zeros;
    exponent.remove(0, zeros);
    // Only zeros means a power of 0, so the mantissa alone is the value.
    if (exponent.isEmpty()) {
        text = mantissa;
        return;
    }
    text = mantissa + QLatin1Char('e') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// The result has at most 50 characters and is meant for display only: it may have lost middle
// folders and a leading slash, so it must not be opened as a path.
void shortenFolderNameForDisplay(QString& path)
{
    if (path.size() < 51)
        return;
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString candidate;
    if (parts.size() < 4)
        candidate = parts.join(QLatin1Char('/'));
    else
        candidate = parts.at(0) + QLatin1Char('/') + parts.at(1) + QStringLiteral("/.../") + parts.last();
    // Long folder names can make even the short form too long; then 47 characters and three dots
    // give exactly 50.
    if (candidate.size() < 51)
        path = candidate;
    else
        path = slashed.left(47) + QStringLiteral("...");
}

// The record belongs to the C library and is shared by the whole process.
tm* getCurrentTime()
{
    const time_t now = std::time(nullptr);
    return std::localtime(&now);
}

QString getCurrentDateAsString()
{
    // Year, month and day: the first eight digits of the full stamp.
    return getCurrentDateAndTimeAsString().left(8);
}

QString getCurrentDateAndTimeAsString()
{
    // The local record keeps this call independent of the one that getCurrentTime hands out.
    const time_t now = std::time(nullptr);
    tm parts {};
    localtime_r(&now, &parts);
    return QString::asprintf("%02d%02d%02d%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                             parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// Removes the files first, then the subfolders by recursion, then the emptied folder itself. The
// first failure ends the work, and what was removed before it stays removed.
bool deleteFolderTree(QDir folder)
{
    const QString path = folder.absolutePath();
    const QFileInfo self(path);
    // A missing folder gives false, also when a link stands under its name that leads to nothing
    // or to a file; that link stays. A link that stands for a folder is removed as a link: what it
    // points to is not ours.
    if (!folder.exists())
        return false;
    if (self.isSymLink())
        return QFile::remove(path);

    // Hidden entries too: a folder is gone only when nothing is left in it.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (!QFile::remove(file.absoluteFilePath()))
            return false;
    }
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& sub : folders) {
        // Tested before the recursion, so that the link goes and the folder behind it keeps its
        // contents.
        if (sub.isSymLink()) {
            if (!QFile::remove(sub.absoluteFilePath()))
                return false;
            continue;
        }
        if (!deleteFolderTree(QDir(path + QLatin1Char('/') + sub.fileName())))
            return false;
    }
    // The folder is removed by name from its parent, and rmdir succeeds only on an empty one; a
    // root has no parent and gives false.
    QDir parent(path);
    const QString name = parent.dirName();
    if (!parent.cdUp())
        return false;
    return parent.rmdir(name);
}

// The target must exist already; only folders below it are created. Hidden entries are not listed
// and so not copied. Files already present and links to folders are passed over without turning
// the result false.
bool copyFolderContents(QDir source, QDir target, bool withSubFolders)
{
    if (!source.exists() || !target.exists())
        return false;
    QDir::Filters filters = QDir::Files;
    if (withSubFolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    const QFileInfoList entries = source.entryInfoList(filters, QDir::Unsorted);
    const QString targetPath = target.absolutePath();
    // An entry that cannot be copied is skipped and the others are still copied; the result
    // tells whether everything arrived.
    bool copiedAll = true;
    for (const QFileInfo& entry : entries) {
        const QString destination = targetPath + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // A link to a folder could lead back into the tree being copied; it is left out.
            if (entry.isSymLink())
                continue;
            if (!hxformats::makeFolder(destination)
                || !copyFolderContents(QDir(entry.absoluteFilePath()), QDir(destination), true))
                copiedAll = false;
            continue;
        }
        if (QFileInfo::exists(destination))
            continue; // files are never overwritten
        if (!QFile::copy(entry.absoluteFilePath(), destination))
            copiedAll = false;
    }
    return copiedAll;
}

// Maps a wavelength in nanometres to an opaque 0xAARRGGBB colour. Neighbouring bands agree at
// their shared limits, so the order of the tests does not matter there. Outside 380 to 780 all
// channels stay 0, which gives black.
unsigned int convertWaveLengthToRGB(double w)
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    if (w >= 380.0 && w <= 440.0) {
        red = (440.0 - w) / 60.0;
        blue = 1.0;
    } else if (w >= 440.0 && w <= 490.0) {
        green = (w - 440.0) / 50.0;
        blue = 1.0;
    } else if (w >= 490.0 && w <= 510.0) {
        green = 1.0;
        blue = (510.0 - w) / 20.0;
    } else if (w >= 510.0 && w <= 580.0) {
        red = (w - 510.0) / 70.0;
        green = 1.0;
    } else if (w >= 580.0 && w <= 645.0) {
        red = 1.0;
        green = (645.0 - w) / 65.0;
    } else if (w >= 645.0 && w <= 780.0) {
        red = 1.0;
    }
    // Brightness falls to 0.3 at both ends of the range. At 780 red is 0.3, and 0.3 to the power
    // 0.8 times 255 is cut to 97, giving 0xFF610000.
    double factor = 1.0;
    if (w > 700.0)
        factor = 0.3 + 0.7 * (780.0 - w) / 80.0;
    else if (w < 420.0)
        factor = 0.3 + 0.7 * (w - 380.0) / 40.0;
    auto channel = [factor](double c) -> unsigned int {
        const double scaled = c * factor;
        if (scaled <= 0.0)
            return 0u;
        return static_cast<unsigned int>(std::pow(scaled, 0.8) * 255.0);
    };
    return 0xFF000000u | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

// verifyPassword compares this lowercase hex text with stored digests, so changing the Latin-1
// conversion or the letter case would stop old passwords from matching.
QString getMD5String(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

// Strings that differ only in case are equal for both comparisons, as neither comes before the
// other, which is what sorting needs.
bool caseInsensitiveLessThan(const QString& a, const QString& b)
{
    return a.toLower() < b.toLower();
}

bool caseInsensitiveGreaterThan(const QString& a, const QString& b)
{
    return b.toLower() < a.toLower();
}

// Needs a positive base, because it goes through the logarithm.
float powerf(float base, float exponent)
{
    return std::exp(std::log(base) * exponent);
}

// The factor is not clamped: from 10 to 20, 0.25 gives 12.5 and 1.5 gives 25.
float LERP(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Walks the line in integer steps from the first point to the second, both included. Each round
// moves one pixel along the longer axis, and the sign of decision tells whether the shorter axis
// moves too. From (0,0) to (4,2) it yields (0,0), (1,1), (2,1), (3,2), (4,2); equal ends yield one
// point.
QList<Coord2d> getIntermediatePoints(int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x1 - x2);
    const int dy = std::abs(y1 - y2);
    const bool steep = dx < dy;
    const int major = steep ? dy : dx;
    const int minor = steep ? dx : dy;
    int decision = 2 * minor - major;
    const int stepX = x2 < x1 ? -1 : 1;
    const int stepY = y2 < y1 ? -1 : 1;

    QList<Coord2d> points;
    int x = x1;
    int y = y1;
    for (int i = 0; i <= major; ++i) {
        const Coord2d point(x, y);
        if (points.isEmpty() || points.last() != point)
            points.append(point);
        if (decision < 0) {
            decision += 2 * minor;
            if (steep)
                y += stepY;
            else
                x += stepX;
        } else {
            decision += 2 * (minor - major);
            x += stepX;
            y += stepY;
        }
    }
    return points;
}

QString getCTNameForColorTable(HXS_COLORTABLE_TYPES colorTable)
{
    const int type = static_cast<int>(colorTable);
    // The position in this list is the type code, so the order must not change.
    static const char* const names[] = {"Grays",   "Rainbow", "YellowHot", "BlueHot", "BlueRedGreen",
                                        "PlanetEarth", "Terrain", "Rainbow2", "Red", "Green",
                                        "Blue", "Cyan", "Yellow", "Magenta", "Orange"};
    if (type >= 0 && type <= 14)
        return QString::fromLatin1(names[type]);
    switch (type) {
    case 23:
        return QStringLiteral("BlueYellow");
    case 24:
        return QStringLiteral("GreenPink");
    case 25:
        return QStringLiteral("EosB");
    case 26:
        return QStringLiteral("Jet");
    default:
        return QString();
    }
}

QString getCTNameForCLUT(tag_ecolortable clut)
{
    const int id = static_cast<int>(clut);
    if (id < 0 || id > 14)
        return QString();
    return getCTNameForColorTable(static_cast<HXS_COLORTABLE_TYPES>(id));
}

// HXS_CLUT_NONE and unknown identifiers fall back to type 0, the grey table.
int getCTTypeForCLUT(tag_ecolortable clut)
{
    const int id = static_cast<int>(clut);
    if (id >= 1 && id <= 14)
        return id;
    if (id == 15)
        return 26;
    return 0;
}

// An unknown type has size 0, so check the result before dividing by it.
int sizeInBytes(HXSDataTypes type)
{
    switch (static_cast<int>(type)) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 8;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 0;
    }
}

bool IsLittleEndian()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

// Writes the bytes in reverse into a buffer of the calling thread and leaves the input as it was:
// 01 02 03 04 becomes 04 03 02 01. The input must not be the returned buffer itself, whose bytes
// would be overwritten while still being read. Sizes without a case copy nothing.
void* SwapEndian(void* value, int size)
{
    thread_local unsigned char buffer[16] = {};
    switch (size) {
    case 2:
    case 3:
    case 4:
    case 8:
    case 16: {
        const auto* bytes = static_cast<const unsigned char*>(value);
        for (int i = 0; i < size; ++i)
            buffer[i] = bytes[size - 1 - i];
        break;
    }
    default:
        break;
    }
    return buffer;
}

QFont getMACDefaultFont()
{
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 for its point size and is returned unchanged.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() - 2);
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() - 2.0);
    return font;
}

CHXSTimer::CHXSTimer(const QString& /*first*/, const QString& /*second*/, const QString& /*third*/, int /*number*/,
                     const QString& /*fifth*/)
{
}

CHXSTimer::~CHXSTimer() = default;
