#pragma once
/// \brief Sample CT series: one DICOM file per transaxial slice, written through DCMTK, of a
/// water ellipsoid with a dense bone cylinder inside, in air.

#include <QString>

namespace hxacqgen {

struct CTSeriesSpec {
    int nSize = 64;        ///< rows and columns of each slice
    int nSlices = 60;      ///< transaxial slices
    double dPixel = 0.5;   ///< mm between rows and between columns
    double dSpacing = 0.5; ///< mm between slices
    QString strManufacturer = QStringLiteral("Test Maker");
};

/// Writes the series into the new folder \a strFolder as "CT0001.dcm" ...: signed 16-bit values
/// (air −1000, water 0, bone 1000 Hounsfield units stored with intercept −1024), a shared series
/// UID, positions along +z. Returns the number of files written, 0 on failure.
int writeCTSeries(const QString& strFolder, const CTSeriesSpec& oSpec = CTSeriesSpec());

/// A CT sequence \a strParent/\a strName/: a record with the "CT Acquisition Parameters" section
/// named "CT.dcm" and no acquisitions, and the same phantom as one multi-frame DICOM file
/// "CT Data/CT.dcm", which opening the sequence loads as its volume. Returns the folder (without
/// a closing "/"), empty on failure or when the folder exists.
QString writeCTSequence(const QString& strParent, const QString& strName, const CTSeriesSpec& oSpec = CTSeriesSpec());

} // namespace hxacqgen
