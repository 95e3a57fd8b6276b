#pragma once
/// \brief The volume folder scan: the DICOM series, multi-frame DICOM files and TIFF stacks below a
/// folder, found without following links.

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

struct SVolumeEntry {
    enum Kind { DicomSeries = 0, DicomMultiFrame = 1, TiffStack = 2, TiffMultiPage = 3 };
    Kind eKind = DicomSeries;
    QString strFolder;   ///< the folder that holds the files
    QStringList lstFiles; ///< full paths, in name order
    int nFrames = 0;     ///< slices of the volume
    bool bCTDataFolder = false; ///< the folder is a sequence's "CT Data" folder

    /// The list text, e.g. "DICOM  scan1  (60 images)".
    QString label() const;
};

namespace volumescan {

/// Lists the volumes in \a folder and its sub-folders (at most \a nMaxDepth levels, links not
/// followed, every folder visited once). Stops early, returning what it found, when \a abort is
/// set; \a progress, when given, gets each folder as it is scanned.
QVector<SVolumeEntry> scanFolder(const QString& folder, const std::atomic_bool& abort,
                                 const std::function<void(const QString&)>& progress = {}, int nMaxDepth = 8);

/// True when \a folder is named "CT Data" (any letter case) and its parent holds the sequence
/// record file.
bool isCTDataFolder(const QString& folder);

/// Whether the name ends in ".tif" or ".tiff" (any letter case).
bool isTiffName(const QString& name);

} // namespace volumescan
