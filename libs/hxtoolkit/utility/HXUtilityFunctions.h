#pragma once
/// \brief Free functions that every library, window and plug-in shares.
///
/// Number texts for labels and tables, shortened folder paths, date stamps, recursive folder
/// deletion and copying, wavelength colours, colour-table names, the MD5 digest of a text, sort
/// predicates and a few small numeric helpers. None of them keeps state, so any thread may call
/// them, except getCurrentTime (the C library's shared time record) and getMACDefaultFont (reads
/// the application font, GUI thread only).

#include "hxtoolkit/utility/Coord2d.h"
#include "hxtoolkit/utility/HXSColorTable.h"
#include "hxtoolkit_export.h"

#include "hximage/ILTypes.h"

#include <QDir>
#include <QFont>
#include <QList>
#include <QString>

#include <ctime>

/// The value in fixed notation with \a decimals decimals, or in exponent notation with
/// \a expDecimals decimals (exponent shortened by adjustExpValue) when its magnitude is at least
/// 10000 or below 0.1^decimals. Empty when either count is above 98.
HXTOOLKIT_EXPORT QString doubleToString(double value, int decimals, int expDecimals);

/// Shortens the exponent of a number text in place: "1.235e+04" becomes "1.235e4", "5.00e-07"
/// becomes "5.00e-7", an exponent of zero disappears. A text without 'e' is left alone.
HXTOOLKIT_EXPORT void adjustExpValue(QString& text);

/// Shortens a path for display to at most 50 characters: first two folders, "...", last part;
/// or the first 47 characters and "..." when that is still too long.
HXTOOLKIT_EXPORT void shortenFolderNameForDisplay(QString& path);

/// The broken-down local time of now. The record is the C library's and is overwritten by the
/// next call on any thread.
HXTOOLKIT_EXPORT tm* getCurrentTime();

/// The local date as eight digits, year, month, day.
HXTOOLKIT_EXPORT QString getCurrentDateAsString();

/// The local date and time as fourteen digits, year to second, 24-hour clock.
HXTOOLKIT_EXPORT QString getCurrentDateAndTimeAsString();

/// Removes \a folder and everything below it, hidden and system entries (dangling links) too, so
/// that a folder holding a hidden file goes as well. Symbolic links are removed as links, never
/// followed. False when the folder is missing or anything could not be removed.
HXTOOLKIT_EXPORT bool deleteFolderTree(QDir folder);

/// Copies the files (and, with \a withSubFolders, the folders) of \a source into \a target. Files
/// that already exist in the target are kept and skipped. A file that cannot be copied or a
/// folder that cannot be made is skipped and the rest is still copied; the result is then false.
/// Links to folders are not followed.
HXTOOLKIT_EXPORT bool copyFolderContents(QDir source, QDir target, bool withSubFolders);

/// The display colour of a wavelength in nanometres, alpha 255 in the top byte, then red, green,
/// blue. Wavelengths outside 380 to 780 nm give black.
HXTOOLKIT_EXPORT unsigned int convertWaveLengthToRGB(double waveLength);

/// The MD5 digest of the text's Latin-1 bytes as 32 lower-case hexadecimal digits. Kept for the
/// files that name it; passwords go through the salted digests of HXPasswordDigest.h.
HXTOOLKIT_EXPORT QString getMD5String(const QString& text);

/// Sort predicates comparing the lower-case forms.
HXTOOLKIT_EXPORT bool caseInsensitiveLessThan(const QString& a, const QString& b);
HXTOOLKIT_EXPORT bool caseInsensitiveGreaterThan(const QString& a, const QString& b);

/// e raised to (ln base × exponent).
HXTOOLKIT_EXPORT float powerf(float base, float exponent);

/// a + (b − a)·t.
HXTOOLKIT_EXPORT float LERP(float a, float b, float t);

/// The pixels of the straight line from (x1, y1) to (x2, y2), both ends included (Bresenham).
HXTOOLKIT_EXPORT QList<Coord2d> getIntermediatePoints(int x1, int y1, int x2, int y2);

/// Name of a colour-table identifier (0 to 14); empty for any other, 15 included.
HXTOOLKIT_EXPORT QString getCTNameForCLUT(tag_ecolortable clut);

/// Colour-table type code of a colour-table identifier: k for 1 to 14, 26 for 15, else 0.
HXTOOLKIT_EXPORT int getCTTypeForCLUT(tag_ecolortable clut);

/// Name of a colour-table type code (0 to 14 and 23 to 26); empty for any other.
HXTOOLKIT_EXPORT QString getCTNameForColorTable(HXS_COLORTABLE_TYPES type);

/// Bytes per pixel of a pixel type: 1, 2, 8, 4 and 8 for the types 1 to 5; 0 for any other.
HXTOOLKIT_EXPORT int sizeInBytes(HXSDataTypes type);

/// True on this platform.
HXTOOLKIT_EXPORT bool IsLittleEndian();

/// The \a size bytes at \a value in reverse order, for sizes 2, 3, 4, 8 and 16, in a buffer of
/// 16 bytes owned by the calling thread; any other size leaves the buffer as the previous call
/// left it. The buffer's address is returned in every case and the next call on the same thread
/// overwrites it, so the caller copies the value out at once.
HXTOOLKIT_EXPORT void* SwapEndian(void* value, int size);

/// The application's font with its point size lowered by 2. GUI thread only.
HXTOOLKIT_EXPORT QFont getMACDefaultFont();

/// \brief The interface of the timing helpers, kept for the acquisition code that creates them.
///
/// It measures and keeps nothing: the constructor's texts and number are not read, and elapsed()
/// is always 0. Acquisition code creates it and destroys it; nothing else uses it.
class HXTOOLKIT_EXPORT CHXSTimer {
public:
    CHXSTimer(const QString& first, const QString& second, const QString& third, int number,
              const QString& fifth);
    virtual ~CHXSTimer();

    long elapsed() const { return 0; }
};
