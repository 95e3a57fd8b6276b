#pragma once
/// \brief Sample CT volumes of a water ellipsoid with a dense bone cylinder inside, in air: a CT
/// series (one DICOM file per slice, written through DCMTK) whose subject lies on the carrier with
/// its fiducial wedge, a CT sequence with the same subject as one multi-frame file, and a raw voxel
/// file with its text header.

#include <QPair>
#include <QString>

namespace hxacqgen {

struct CTSeriesSpec {
    int nSize = 128;       ///< rows and columns of each slice (64 mm: the carrier is 62 mm wide)
    int nSlices = 60;      ///< transaxial slices
    double dPixel = 0.5;   ///< mm between rows and between columns
    double dSpacing = 0.5; ///< mm between slices
    QString strManufacturer = QStringLiteral("Test Maker");
    /// The subject lies on the multimodality carrier: a plate 6 mm thick in the lowest planes
    /// (from 2 mm up), cut through by the fiducial wedge, two walls 0.1856 rad apart whose gap is
    /// 15.519 mm wide at the middle row and widens with the row.
    bool bCarrier = true;
};

/// Planes (slices) of the carrier plate in a series of \a oSpec: the first and one past the last.
QPair<int, int> carrierPlanes(const CTSeriesSpec& oSpec);
/// The columns of the fiducial wedge's two walls at row \a dRow (the gap lies between them).
QPair<double, double> wedgeWalls(const CTSeriesSpec& oSpec, double dRow);

/// Writes the series into the new folder \a strFolder as "CT0001.dcm" ...: signed 16-bit values
/// (air −1000, water 0, carrier about 500, bone 1000 Hounsfield units, stored with intercept
/// −1024), a shared series UID, positions along +z. The slices are horizontal planes: the carrier
/// lies in the lowest of them, the subject above it, and the rows run along the carrier's wedge.
/// Returns the number of files written, 0 on failure.
int writeCTSeries(const QString& strFolder, const CTSeriesSpec& oSpec = CTSeriesSpec());

/// A CT sequence \a strParent/\a strName/: a record with the "CT Acquisition Parameters" section
/// named "CT.dcm" and no acquisitions, and the same phantom as one multi-frame DICOM file
/// "CT Data/CT.dcm", which opening the sequence loads as its volume. Returns the folder (without
/// a closing "/"), empty on failure or when the folder exists. The subject has no carrier.
QString writeCTSequence(const QString& strParent, const QString& strName, const CTSeriesSpec& oSpec = CTSeriesSpec());

/// Writes the series' subject (with its carrier) as the raw voxel file \a strPath: the header
/// lines "VolumeSize <columns> <rows> <slices>", "VoxelSize 16", "VolumeScale <row> <column>
/// <slice spacing>" and "Field Value Format u" ended by "##", form feed, line feed, then unsigned
/// 16-bit little-endian voxels (Hounsfield units + 1024), image by image, row by row. False when
/// the file cannot be written or exists.
bool writeRawVolume(const QString& strPath, const CTSeriesSpec& oSpec = CTSeriesSpec());

} // namespace hxacqgen
