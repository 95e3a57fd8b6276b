#pragma once
// Type-code tests, kind naming and small helpers shared by the source files of the ROI manager.

#include "hxcore/roi/ROIBase.h"

#include <QString>

namespace hxroi {

constexpr long kKindMeasurement = 0x10000000L;
constexpr long kKindAuto = 0x10000L;
constexpr long kKindSubject = 0x1000000L;
constexpr long kKindBackground = 0x100000L;
constexpr long kKindMirror = 0x1000L;
constexpr long kHandDrawn = 0x100L;
constexpr int kMaxNameLength = 15;
constexpr long kFirstHandleName = 1000000L;

inline long low32(long code) { return code & 0xFFFFFFFFL; }
inline bool isSubjectCode(long code) { return ((code >> 24) & 0xF) == 1; }
inline bool isBackgroundCode(long code) { return ((code >> 20) & 0xF) == 1; }
inline bool isMirrorCode(long code) { return ((code >> 12) & 0xF) == 1; }
inline bool isAutoCode(long code) { return ((code >> 16) & 0xF) == 1; }
inline bool isMeasurementCode(long code) { return (low32(code) & 0xF0000000L) == kKindMeasurement; }
inline bool isAutoMeasurementCode(long code) { return (low32(code) & 0xF00F0000L) == 0x10010000L; }
inline bool isSameKind(long a, long b) { return (low32(a ^ b) & 0xFFF0F000L) == 0; }
inline long shapeOf(long code) { return code & 0xF; }
inline bool isGridCode(long code) { return shapeOf(code) == 3; }
inline bool isContourCode(long code) { return shapeOf(code) == 15; }
inline bool hasAllBits(long code, long bits) { return (code & bits) == bits; }

/// Name prefix and object-id offset of a kind: subject first, then background, then mirror.
inline void kindNaming(long code, QString& strPrefix, long& lOffset)
{
    if (isSubjectCode(code)) {
        strPrefix = QStringLiteral("Subject");
        lOffset = 30000;
    } else if (isBackgroundCode(code)) {
        strPrefix = QStringLiteral("BKG");
        lOffset = 50000;
    } else if (isMirrorCode(code)) {
        strPrefix = QStringLiteral("Mirror");
        lOffset = 70000;
    } else {
        strPrefix = QStringLiteral("ROI");
        lOffset = 100;
    }
}

inline QString kindName(long code, long lIndex)
{
    QString strPrefix;
    long lOffset = 0;
    kindNaming(code, strPrefix, lOffset);
    return strPrefix + QLatin1Char(' ') + QString::number(lIndex);
}

inline long kindOffset(long code)
{
    QString strPrefix;
    long lOffset = 0;
    kindNaming(code, strPrefix, lOffset);
    return lOffset;
}

/// The shape text of a code ("Circle", "Square", "Contour" or the grid's name); empty otherwise.
QString shapeText(long code);

/// The index written after the first blank of a name, 0 when there is none; the text before the
/// blank (the whole name without one) goes to \a pstrPrefix.
long indexFromName(const QString& strName, QString* pstrPrefix = nullptr);

/// "%.12lf" in the C locale.
inline QString fmt12(double d) { return QString::asprintf("%.12lf", d); }

/// Copies a stored per-frame ROI into the ROI shown: contours and grids with their shape data,
/// other shapes the base state only. The target keeps its own label, re-parented to it.
void copyFrameState(CROIBase* pTarget, CROIBase* pFrame);

/// Posts an activity-log entry (type 1 information, 2 warning, 3 error) when the log exists.
void logMessage(const QString& strMessage, long nType);

/// Whether the text equals "_none_" ignoring case.
inline bool isNoneText(const QString& s) { return s.compare(QStringLiteral("_none_"), Qt::CaseInsensitive) == 0; }

} // namespace hxroi
