#pragma once
/// \brief The auto-background list file of acquisition software, and two small acquisition rules.
///
/// The list file holds comment lines beginning with "#" and data lines of exactly six fields;
/// fields 1 and 3 are integers and field 5 is a non-empty text. The reader splits at "," and keeps
/// fields 1, 2, 3 and 5 of each valid line; the writer writes a title, the "Binning Key" line, four
/// header lines and one line per row with the caller's separator. What the columns mean beyond
/// these checks is the acquisition software's.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class CPLSection;

/// \brief One data line of the auto-background list as read: its first, second, third and fifth
/// fields.
struct SAutoBkgListInfo {
    QString strField1;
    QString strField2;
    QString strField3;
    QString strField5;
};

/// \brief What the auto-background list writer writes: six columns of equal length (at least
/// nRows entries each), a title and four header lines.
struct _tagAutoBkgListFileParam {
    QStringList lstColumn1;
    QStringList lstColumn2;
    QStringList lstColumn3;
    QStringList lstColumn4;
    QStringList lstColumn5;
    QStringList lstColumn6;
    QString strHeader1;
    QString strHeader2;
    QString strHeader3;
    QString strHeader4;
    QString strTitle;
    qint32 nRows = 0;
};

/// Appends the valid data lines of the list file at \a path to \a out. 0; 6 (and an error line in
/// the activity log) when the file cannot be opened. Lines that break the six-field rule are
/// skipped silently.
HXTOOLKIT_EXPORT ESTATUS readInfoFromAutoBkgList(QString path, QList<SAutoBkgListInfo>& out);

/// Writes the list file at \a path: "#" and the title, "#Binning Key", the four header lines, then
/// each row's six fields, the first five followed by \a separator. The file is replaced only once
/// it is complete. 0 on success; 16 for missing data and 19 for a row count that the columns do
/// not hold (nothing written); 11 when the file cannot be opened and 7 when it cannot be written
/// completely (the old file stays).
HXTOOLKIT_EXPORT ESTATUS saveInfoToAutoBkgList(_tagAutoBkgListFileParam* data, QString separator, QString path);

/// Binning for a field-of-view letter ("B" to "E") and a resolution choice ("fine", "medium",
/// "coarse"), both ignoring case, on the camera that \a cameraSection describes (a "Camera System
/// Info" value containing "Spectral" marks a spectral camera). 2 without a camera section; 0 for a
/// combination without a binning.
HXTOOLKIT_EXPORT int HXA_GetBinFromFOV(CPLSection* cameraSection, QString fieldOfView, QString binningChoice);

/// True when (a / b)^2 * t is at least 0.00074 (the quotient in single precision).
HXTOOLKIT_EXPORT bool HXA_CheckIfDarkBkgNeeded(int a, int b, float t);
