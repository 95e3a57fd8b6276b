#pragma once
// Small record files for the browse model's tests, written as the acquisition software writes
// them: sections headed "*** Name:", key lines "Key:\tValue", Latin-1.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace browsetest {

struct ClickRecord {
    QString clickNumber = QStringLiteral("JD20200101120000_001");
    QString userID = QStringLiteral("JD");
    QString labelSet = QStringLiteral("Helvix Universal");
    /// Label lines "Key:\tValue" of the label section, in order.
    QStringList labels = {QStringLiteral("User:\tjd"), QStringLiteral("Group:\tG1"),
                          QStringLiteral("Experiment:\tE7")};
    bool withLabelSection = true;
    QString acquisitionSeconds = QStringLiteral("3660681600");
    /// Extra lines of the luminescent section.
    QStringList luminescent = {QStringLiteral("Binning Factor:\t4"), QStringLiteral("Filter:\t660"),
                               QStringLiteral("Excitation filter:\t605"), QStringLiteral("Image Subtype:\tFL")};
};

/// The record text with LF line ends.
QByteArray clickInfoText(const ClickRecord& record);
/// A sequence record naming \a clickNumbers.
QByteArray sequenceInfoText(const QString& name, const QStringList& clickNumbers, const QString& labelSet = QString());
/// Writes bytes, creating folders.
void write(const QString& path, const QByteArray& bytes);
/// Writes a DICOM file without an acquisition record (a plain series image) through DCMTK.
bool writePlainDicom(const QString& path);
/// Writes a one-frame DICOM acquisition that embeds \a record, through the system's own exporter.
bool writeDicomAcquisition(const QString& path, const QByteArray& record);

} // namespace browsetest
