#pragma once
/// \brief Sample CT volumes of a water ellipsoid with a dense bone cylinder inside, in air: a CT
/// series (one DICOM file per slice, written through DCMTK) whose subject lies on the carrier with
/// its fiducial wedge, a CT sequence with the same subject as one multi-frame file, and a raw voxel
/// file with its text header.

#include <QPair>
#include <QString>

namespace hxacqgen {

/// The plane the pictures of a series cut the subject in, with the Image Orientation (Patient) a
/// scanner writes for it: axial "1\0\0\0\1\0", sagittal "0\1\0\0\0\-1", coronal
/// "1\0\0\0\0\-1".
enum class CTOrientation { Axial, Sagittal, Coronal };

/// The subject is a block of voxels (x, y, z): \c nSize along x (columns of the carrier's width)
/// and along y (the length of the carrier, along its wedge), \c nSlices along z (upwards). A series
/// cuts it into pictures so that the volume readers, placing each orientation as they do, give
/// this block back:
/// - axial: picture k is the plane y = k, its row r the height z = nSlices − 1 − r, its column x;
/// - sagittal: picture k is the plane x = k, its row r the depth y = nSize − 1 − r, its column z;
/// - coronal: picture k is the plane z = nSlices − 1 − k, its row r the depth y = nSize − 1 − r,
///   its column x.
struct CTSeriesSpec {
    int nSize = 128;       ///< voxels along x and y (64 mm: the carrier is 62 mm wide)
    int nSlices = 60;      ///< voxels along z (upwards)
    double dPixel = 0.5;   ///< mm between voxels along x and y
    double dSpacing = 0.5; ///< mm between voxels along z
    QString strManufacturer = QStringLiteral("Test Maker");
    CTOrientation eOrientation = CTOrientation::Axial;
    /// Patient Position. Feet first ("FFS", "FFP" ...) the DICOM pictures are those of the subject
    /// turned round in the scanner: in the opposite order along the axis and each one mirrored
    /// (its columns reversed), so that a reader that turns a feet-first scan head first gives the
    /// block below back. The TIFF stack, which has no patient position, is always head first.
    QString strPatientPosition = QStringLiteral("HFS");
    /// The files are named (and numbered) in another order than their positions.
    bool bShuffled = false;
    /// The subject lies on the multimodality carrier: a plate 6 mm thick in the lowest planes
    /// (from 2 mm up), cut through by the fiducial wedge, two walls 0.1856 rad apart whose gap is
    /// 15.519 mm wide at the middle row and widens with the row.
    bool bCarrier = true;
};

/// Planes (heights z) of the carrier plate in a series of \a oSpec: the first and one past the last.
QPair<int, int> carrierPlanes(const CTSeriesSpec& oSpec);
/// The columns of the fiducial wedge's two walls at row \a dRow (the gap lies between them).
QPair<double, double> wedgeWalls(const CTSeriesSpec& oSpec, double dRow);

/// The Hounsfield value of voxel (\a x, \a y, \a z) of the subject: the water ellipsoid with its
/// bone cylinder above the carrier (when there is one), in air.
int subjectValue(const CTSeriesSpec& oSpec, int x, int y, int z);

/// The pictures of a series of \a oSpec's orientation: their number, rows and columns.
struct CTPictures {
    int nPictures = 0;
    int nRows = 0;
    int nColumns = 0;
};
CTPictures ctPictures(const CTSeriesSpec& oSpec);
/// The Hounsfield value of row \a nRow, column \a nColumn of picture \a nPicture.
int pictureValue(const CTSeriesSpec& oSpec, int nPicture, int nRow, int nColumn);

/// Writes the series into the new folder \a strFolder as "CT0001.dcm" ...: signed 16-bit values
/// (air −1000, water 0, carrier about 500, bone 1000 Hounsfield units, stored with intercept
/// −1024), a shared series UID, the orientation's Image Orientation (Patient) and the word of
/// Image Type, positions rising along the axis the pictures lie across (x, y or z; for sagittal
/// pictures against their normal) one spacing apart, the patient position of \a oSpec. By default the pictures are axial: vertical planes across the carrier, which lies in
/// their lowest rows with the subject above it. Returns the number of files written, 0 on failure.
int writeCTSeries(const QString& strFolder, const CTSeriesSpec& oSpec = CTSeriesSpec());

/// Writes the pictures of the series as one multi-frame file \a strPath, the first picture's
/// position and the orientation in the header and every frame's position in its per-frame
/// functional group. False on failure.
bool writeCTMultiFrame(const QString& strPath, const CTSeriesSpec& oSpec = CTSeriesSpec());

/// Writes the same pictures as a stack of 16-bit grey TIFF files "CT0001.tif" ... in the new folder
/// \a strFolder (Hounsfield units + 1024, the pixel size in the resolution tags). Returns the
/// number of files written, 0 on failure.
int writeCTTiffStack(const QString& strFolder, const CTSeriesSpec& oSpec = CTSeriesSpec());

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
