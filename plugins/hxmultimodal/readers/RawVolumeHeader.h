#pragma once
/// \brief The text header of a raw voxel file.
///
/// Lines "VolumeSize w h n", "VoxelSize 8|16", "VolumeScale row column slice" and
/// "Field … Format u|s" before the end marker "##", form feed, line feed; the voxels begin at the
/// byte after the marker (a marker followed by a line "##" does not end the header). Keys are
/// prefixes of their lines, compared case-sensitively.

#include <QString>

class QIODevice;

struct SRawVolumeHeader {
    QString strVoxelSize = QStringLiteral("8"); ///< bits per voxel as written
    int nWidth = 0, nHeight = 0, nImages = 0;
    float fRowSpacing = 0.1f, fColumnSpacing = 0.1f, fSliceSpacing = 0.1f;
    bool bSigned = false;
    bool bHasVolumeSize = false, bHasVoxelSize = false, bHasFormat = false;
    qint64 nOffset = 0; ///< bytes before the voxels; 0 without an end marker
    bool bMarker = false;
};

/// The longest header a raw file may have.
constexpr qint64 kMaxRawHeader = 65535;

/// Reads the header from the start of \a device (opened for reading, binary): byte counts are
/// the bytes in the file, carriage returns included. Keys are read from the first kMaxRawHeader
/// bytes; the marker is looked for up to the end of the file, so a longer header comes back with
/// its true length (which a loader refuses) and a file without a marker with offset 0.
SRawVolumeHeader readRawVolumeHeader(QIODevice& device);

/// The largest width, height and slice count of a raw volume, as the volume information dialog
/// takes them.
constexpr int kMaxRawVolumeSize = 1024;

/// Whether the header gives a volume size and every one of its three sizes lies within 1 to
/// kMaxRawVolumeSize. Sizes are held to this before anything is multiplied by them.
bool rawVolumeSizeInBounds(const SRawVolumeHeader& header);

/// The voxels' bytes, 1 or 2 bytes per voxel by the voxel size, of a header whose volume size is
/// in bounds; -1 for any other.
qint64 rawVolumeBytes(const SRawVolumeHeader& header);
