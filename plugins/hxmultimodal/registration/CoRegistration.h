#pragma once
/// \brief The calibrated placement of a volume from the instrument's own CT, read from the
/// camera information of the sequence's acquisition.
///
/// Each CT mode of the instrument is an entry "CT Mode … label" of 17 comma-separated elements
/// whose elements 7 to 14 (five decimals, three integers) are the mode's geometry signature. A
/// calibration stores the signature it was made with ("Orvex CT co-registration CT mode <mode>")
/// and the 4 × 4 matrix row by row ("Orvex CT co-registration matrix <mode>"); it holds while the
/// signatures agree. The matrix is calibrated in the field of view "C" and moved by the grid
/// centres' offset for another one.

#include "hxcore/scene3d/3DMath.h"

#include <QString>
#include <QStringList>

class CPLSection;

namespace coregistration {

/// The calibrated matrix of \a strMode from the camera information \a camera, corrected for the
/// field of view \a strLetter. True when a mode entry matches and its calibration holds; then
/// \a oMatrix is set and \a strReport is "found matching co-registration matrix". Otherwise
/// \a strReport holds the reason of the last entry of the mode tried (unchanged when none),
/// and \a oMatrix is unchanged. Warnings of a skipped correction go to \a pWarnings.
bool lookup(CPLSection& camera, const QString& strMode, const QString& strLetter, matrix& oMatrix, QString& strReport,
            QStringList* pWarnings);

/// The move of the matrix for field of view \a strLetter; identity for "C" and when a value is
/// missing (then a warning goes to \a pWarnings).
matrix fovCorrection(CPLSection& camera, const QString& strLetter, QStringList* pWarnings);

/// The crop box of the placed volume: the corners of the box from M·L to M·U, bottom at \a dBottom.
void cropCorners(const matrix& oMatrix, const Coord3d& L, const Coord3d& U, double dBottom, Vec3f* pCorners);

/// Comma-separated numbers with a check of each one; false when one is not a number.
bool parseFloats(const QStringList& parts, int nFrom, int nCount, float* pValues);
bool parseInts(const QStringList& parts, int nFrom, int nCount, int* pValues);

} // namespace coregistration
