#pragma once
/// \brief The pure rules of the image math tool: result click numbers, the k text, note edits and
/// the arithmetic of two calibrated images.

#include "hxformats/common/HXSTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class CILImage;

namespace hximagemath {

/// The operations of the operation list, by index.
enum EOperation { OpAdd = 0, OpSubtract = 1, OpMultiply = 2, OpDivide = 3, OpMaskedDivide = 4 };

/// The largest suffix value the click-number scheme writes ("ZZZY").
constexpr int kMaxSuffixValue = 103;

/// The leading run of a click number before the first digit or "_"; the whole text when none.
QString userIDFromClickNumber(const QString& strClickNumber);
/// The click number up to and including "_SEQ", else up to and including its last digit.
QString removeClickNumberSuffix(const QString& strClickNumber);
/// The value of the letters after the text that removeClickNumberSuffix keeps.
int extractClickNumberSuffix(const QString& strClickNumber);
/// The suffix text of a value: Z repeated value / 26 times (at most three), then the letter of
/// value modulo 26; empty below 1.
QString clickNumberSuffix(int nValue);
/// The result click number made from \a strClickNumber. \a isLoaded tells whether a candidate is
/// taken by a loaded dataset; the search stops past the largest value the scheme writes and then
/// answers an empty text.
QString generateUniqueClickNumber(const QString& strClickNumber, const std::function<bool(const QString&)>& isLoaded);

/// The names the tool writes into a result's working folder.
QStringList resultFileNames();
/// Prepares the working folder \a strClickNumber of \a strCompany: the click number must be one
/// path component naming a folder inside the company folder; the folder is made when missing and
/// the files of resultFileNames() are removed from it (nothing else). 0 with the folder (ending
/// in "/") in \a pstrFolder; 31 when the name is refused, the folder cannot be made or a file
/// cannot be removed.
ESTATUS prepareResultFolder(const QString& strCompany, const QString& strClickNumber, QString* pstrFolder);

/// Shortens the exponent of a number text in place ("1.23e+05" -> "1.23e5", "0.00e+00" -> "0.00").
void adjustExpValue(QString& strText);
/// The text of a typed k after clamping to [dMin, dMax]: "%.2e" (shortened) outside [-10, -1] and
/// [1, 10], "%.2f" inside.
QString formatK(double dValue, double dMin, double dMax);

/// Note ("Igor Wave Note") edits: pairs written as key=value;
void addKeyValPairToIWN(QString* pstrNote, const QString& strKey, const QString& strValue);
void removeKeyValPairFrmIWN(QString* pstrNote, const QString& strKey);
void replaceKeyValInIWN(QString* pstrNote, const QString& strKey, const QString& strValue);

/// The factor of "A/B if Counts(B)>k": 100 for a fluorescence level "high" in any case, else 10.
double fluorescenceLevelFactor(const QString& strLevel);

/// Whether two operands may be combined: equal unbinned extents and a whole binning ratio. On
/// refusal \a plstReasons gets the two message lines.
bool canCombineExtents(const CILImage& oA, const CILImage& oB, QStringList* plstReasons);
/// Brings the operand of the smaller binning to the binning of the other, reducing counts by area
/// sum and calibrated units by area average; \a pCountsB follows B. False when a reduction failed.
bool matchBinning(CILImage& oA, CILImage& oB, CILImage* pCountsB, tag_edisplayunit eUnit);
/// \a oA and \a oB become \a oSourceA and \a oSourceB brought to one binning: the pixels, sizes,
/// types and binnings that copies of the sources given to matchBinning come out with. A source
/// reduced by whole blocks is read directly, without the copy, into the target's memory (kept when
/// the target already has that size and type). \a pCountsB (B's counts, made by the caller) is
/// reduced in place when B is. A source taken as it is is copied with its statistics, computed on
/// the source so that its cache keeps them. False when a reduction failed (the targets are then
/// undefined).
bool matchBinningFrom(const CILImage& oSourceA, const CILImage& oSourceB, CILImage& oA, CILImage& oB,
                      CILImage* pCountsB, tag_edisplayunit eUnit);
/// The photograph mask of operation 4: Otsu threshold, 3 x 3 erosion and dilation, brought to
/// \a nWidth x \a nHeight as float pixels. False when the photograph has no pixels.
bool photographMask(const CILImage& oPhotograph, float fOtsuPercent, long nWidth, long nHeight, CILImage& oMask);
/// The result of operation \a nOperation on float copies of the operands. \a pPhotoMask may be
/// null. False for an unknown operation or unusable operands, before \a oResult is written. A
/// result of the same size keeps its pixel memory.
bool combine(const CILImage& oA, const CILImage& oB, const CILImage& oCountsB, int nOperation, float fK,
             double dLevelFactor, const CILImage* pPhotoMask, CILImage& oResult);

} // namespace hximagemath
