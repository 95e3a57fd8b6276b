#pragma once
/// \brief Fluorescence entries of the well-plate quantification archive "WPQuant.hxz".
///
/// The archive holds one text entry per quantification result; a fluorescence result named N is
/// the entry "FL-" + N + ".txt". An entry is read line by line (empty lines skipped): "@" gives
/// the version of the program that wrote it, "#" the sequence or click the calibration comes from,
/// "$" the fluorophore type; any line that splits at white space into exactly four fields whose
/// third and fourth read as non-zero numbers is a calibration line (excitation filter, emission
/// filter, extinction coefficient, quantification factor; the rest of a "$" line is tried as one
/// too). Entries written before version 4.3.1 hold a quarter of the figures: their coefficients and
/// factors count four times.

#include <QList>
#include <QString>
#include <QStringList>

/// Orders result names: two non-zero integers by number; otherwise by the text before the first
/// "_" (code-unit order) and then by the number after it (the whole name's value when there is no
/// "_", 0 when it is not a number).
struct CSpecialSort {
    bool operator()(const QString& a, const QString& b) const;
};

/// The result names of an archive's entry names, as the quantification list shows them after
/// "None": the "FL-" entries without prefix and extension, minus names contained in "None"
/// (ignoring case), sorted with `CSpecialSort`.
QStringList wpQuantResultNames(const QStringList& lstEntryNames);

/// Whether a calibration of the program version \a strVersion holds the figures as they are: a
/// version of three parts or more whose first is above 4, or 4 with a second above 2 and a third
/// above 0 (4.3.1 and 4.8.4, not 4.3.0 nor 4.4.0); of two parts from 4.4 on; one-part and
/// unreadable versions are old.
bool wpQuantVersionIsCurrent(const QString& strVersion);

struct WPQuantLine {
    QString excitation;
    QString emission;
    double extinction = 0.0;       ///< scaled by the version factor in force
    double quantification = 0.0;   ///< scaled by the version factor in force
};

struct WPQuantEntry {
    QString sequenceName;   ///< the "#" line
    QString measureType;    ///< the "$" line
    QList<WPQuantLine> lines;
    /// "#" and "$" seen before each line, in line order (a line keeps those in force then).
    QStringList sequenceNames;
    QStringList measureTypes;
};

/// Parses an entry's text.
WPQuantEntry parseWPQuantEntry(const QString& strText);

/// The figures' text form: "%1" with the 'g' form and six significant digits.
QString wpQuantNumber(double dValue);

struct CWPQuantData;

/// The calibration of \a strResult (the entry's text \a strEntry) for the filter pair
/// \a strExcitation / \a strEmission (compared without regard to case): the first matching line,
/// scaled. Its quantification factor must be positive, else WellPlateName is "Invalid"; without a
/// matching line it is "No matching filter". The other six fields are empty in both cases.
/// Returns whether a calibration was found.
bool chooseWPQuantCalibration(const QString& strResult, const QString& strEntry, const QString& strExcitation,
                              const QString& strEmission, CWPQuantData& oData);
