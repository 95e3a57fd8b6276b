#pragma once
/// \brief The well-plate tool's pure rules: plate lettering and well texts, amounts, the version
/// factor of stored results, the dilution-series fit, result-name order, generated file names,
/// path checks and the text of an archive entry.
///
/// None of them keeps state; the window calls them on the GUI thread and the tests from tables.

#include "hxtoolkit/utility/HXSafePaths.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace hxwellplate {

/// One plate layout of the plate-type menu.
struct PlateLayout {
    QString strMenuText;  ///< "4 x 6" ...
    long lROIType;        ///< grid ROI type code
    QString strGridType;  ///< the grid's shape name
    int nRows;            ///< rows of the plate table
    int nColumns;         ///< columns of the plate table
    int nOrientation;     ///< 0 rows lettered, 1 columns lettered
};

/// The four layouts in menu order: "4 x 6", "6 x 4", "8 x 12", "12 x 8".
const QList<PlateLayout>& plateLayouts();

/// The header letter of row or column \a nIndex of \a nCount: orientation 0 letters rows from
/// 'A', orientation 1 letters columns from the last letter down to 'A'. Empty for others.
QString headerLetter(int nOrientation, int nIndex, int nCount);

/// The well text of a cell (row and column from 0): "A1" for orientation 0, "1D" for
/// orientation 1 (the column's letter from the column count); empty for any other orientation.
QString encodeRowColPos(int nOrientation, int nRow, int nColumn, int nColumnCount);

/// The range text "B2 : D5" of a block.
QString encodeRange(int nOrientation, int nRow1, int nColumn1, int nRow2, int nColumn2, int nColumnCount);

/// Parses a range text into its corners. \a cFirstLetter is the letter of the first lettered
/// header (row 0 for orientation 0, column 0 for orientation 1). An empty text, a text without
/// ":" or an unknown orientation gives -1 for all four.
void decodeRowColPos(const QString& strText, int nOrientation, QChar cFirstLetter, int* pRow1, int* pColumn1,
                     int* pRow2, int* pColumn2);

/// The amount of one sample well: for dye molecules volume x concentration x 6.022e8 with a
/// volume not above 1 µL (or unreadable) counted as 1; otherwise the cell value itself.
float wellAmount(const QString& strCell, bool bDyeMolecules, const QString& strVolume);

/// Whether \a strVersion is of the current result form (values already multiplied by 4): three
/// parts from 4.3.1 on, two parts from 4.4 on, any version with a major part above 4.
bool isCurrentResultForm(const QString& strVersion);

/// The factor of the fluorescent value columns of a result of \a strVersion: 1 or 4.
float versionFactor(const QString& strVersion);

/// Fits y = a + b x with errors of 0.001 in both coordinates. False when fewer than three
/// points are given or the slope is not finite. \a pFitted receives b x + a per point.
bool fitDilutionSeries(const QVector<float>& x, const QVector<float>& y, float* pSlope, float* pIntercept,
                       QVector<float>* pFitted);

/// The fluorescent conversion of a fitted slope: brightness = slope x 2.618e20 x 0.001 x 4 and
/// slope x 4, rounded to float in the stated steps.
void applyBrightness(float* pSlope, float* pBrightness);

/// A result value of the table: 'e' format with three decimals ("1.234e+05").
QString tableNumber(float fValue);

/// A number of the result XML: three decimals in exponent form, C locale ("1.235e+04").
QString xmlNumber(float fValue);

/// Orders result names: whole numbers (not 0) first by value, then by the head before the first
/// "_", the number after it, and the whole text. A total order for a stable sort.
struct SCustomLessThan {
    bool operator()(const QString& a, const QString& b) const;
};

/// \a strPrefix + "-" + yyyyMMdd + "-" + hhmmss of \a oMoment.
QString getNewFileName(const QString& strPrefix, const QDateTime& oMoment);
/// The same for now.
QString getNewFileName(const QString& strPrefix);

using hxtoolkit::uniqueName;
using hxtoolkit::isPlainComponent;
using hxtoolkit::pathInside;

/// The text of an archive entry: the version line, the "#" identifier line, the "$" kind line,
/// the column line and one line per row, each cell followed by a tab.
QString archiveEntryText(const QString& strVersion, const QString& strTitleID, bool bFluorescent,
                         const QString& strMeasurementType, const QList<QStringList>& rows);

/// The table rows of an archive entry's text for a fluorescent or luminescent window; the
/// fluorescent value cells of results of an earlier form are multiplied by 4.
QList<QStringList> parseArchiveEntry(const QString& strText, bool bFluorescent);

} // namespace hxwellplate
