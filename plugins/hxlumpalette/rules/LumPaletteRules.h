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

} // namespace LumPalette
