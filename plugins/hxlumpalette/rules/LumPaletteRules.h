#pragma once
/// \brief Rules of the luminescence palette that need no widget: reading a luminescent
/// calibration text, the view keys of a click, whether an image is suggested for reconstruction,
/// and which folders a batch run takes.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace LumPalette {

/// The outcome of reading a luminescent calibration.
struct Calibration {
    enum Status { Valid, Invalid, NoMatchingFilter };
    Status status = NoMatchingFilter;
    /// WellPlateName, SequenceName, MeasureType, ExWavelength, EmWavelength, ExtinctionCoeff,
    /// QuantificationFactor.
    QStringList fields = QStringList{QString(), QString(), QString(), QString(), QString(), QString(), QString()};
};

/// Reads the calibration text of entry \a name: "#" lines name the sequence, "$" lines the
/// measure type (their rest is then read like any line), a line of exactly two words whose second
/// reads as a non-zero number is a calibration line; the first whose filter is "open" (any case)
/// decides: a factor above 0 is valid, any other is invalid. Without one: no matching filter.
Calibration parseLuminescentCalibration(const QString& name, const QString& text);

/// The calibration names of a well-plate archive's entry names, as the calibration list offers
/// them after "None": the entries beginning "BL-" (exactly), without that prefix and cut at their
/// last "." when they have one, minus names contained in "None" (ignoring case), in the order of
/// result names (`CSpecialSort`).
QStringList luminescentCalibrationNames(const QStringList& entries);

/// What the calibration table window shows of a luminescent calibration text.
struct CalibrationTable {
    QString sequenceName;            ///< the rest of the last "#" line
    QString measureType;             ///< the rest of the last "$" line
    QList<QStringList> rows;         ///< emission wavelength and total flux per cell, as written
};

/// Reads the calibration text for its table: empty lines skipped, "#" and "$" lines name the
/// sequence and the measure type, and every other line of exactly two words (after trimming, white
/// space runs taken as one blank) whose second reads as a non-zero number is a row.
CalibrationTable luminescentCalibrationTable(const QString& text);

/// The view keys under which a click is listed, each once: ± the mirror angle from the mirror file
/// (when it was read) or from the record (when the side-view mirror is enabled), only for an angle
/// other than 0, then 0.
QList<int> clickViewKeys(bool bMirrorFile, float fileAngle, bool bRecordAngle, float recordAngle, bool bSideEnabled);

/// Number of leading histogram bins (of \a bins over [min, max]) that hold values ≤ 0: 0 for a
/// positive image and for max = min.
int nonPositiveBins(double min, double max, int bins = 512);

/// An image is not suggested for reconstruction when its maximum is below 500 counts or more
/// than 90 % of its \a pixels lie in the non-positive bins of its 512-bin \a histogram.
bool isNotSuggested(double min, double max, const std::vector<double>& histogram, long pixels);

/// The sequence folders of a batch: the names among \a entries (sub-folders) matching "*_SEQ"
/// without regard to case, sorted by name ignoring case.
QStringList batchSequenceFolders(const QStringList& entries);

/// Whether the index of refraction typed as \a text is used: v − 1 ≥ 0 and v − 2 ≤ 1e-5, both
/// differences in single precision (an unreadable text reads as 0).
bool isIndexOfRefractionAcceptable(const QString& text);

/// An edited list cell holding a number between 1 and a limit.
struct RangedEntry {
    bool accepted = false;
    QString cell; ///< the cell's new text
    QString hint; ///< the status hint (empty when accepted)
};

/// A minimum radiance: accepted numbers in [1, limit] are written "%.2e"; anything else keeps the
/// typed text up to its first "?" followed by "???", with the hint naming the limit ("%.2e").
RangedEntry minRadianceEntry(const QString& text, double limit);

/// A dynamic range: as the minimum radiance, written and named with one decimal.
RangedEntry dynamicRangeEntry(const QString& text, double limit);

/// Reads a filter band "centre, bandwidth, transmission" as the pattern "%f, %f, %f" in the C
/// locale: the values read in order go to \a values (the others stay); gives how many were read.
int parseFilterBand(const QString& text, float values[3]);

} // namespace LumPalette
