#pragma once
/// \brief Writes saved tomography results into a sequence folder as the tomography palettes keep
/// them: a result file in "XML/<KIND>Results" in the first result-file layout (one element per
/// value) and its entry in the index "XML/<KIND>.txt".
///
/// Each result holds a flat square surface of four vertices around its voxels, one wavelength
/// (or image source) "620" with a photon density map of four values, the source voxels and the
/// results output "Final voxel size (mm)", "Starting vsize (best)" and "Reduced Chi2".

#include <QString>

#include <vector>

namespace hxacqgen {

struct SavedResultVoxel {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float intensity = 0.0f;
};

struct SavedTomographyResult {
    QString strKind = QStringLiteral("BTOM"); ///< "BTOM" or "QTOM"
    QString strName;                           ///< the menu name the browser lists
    QString strFile;                           ///< the file name inside "<KIND>Results"
    std::vector<SavedResultVoxel> vecVoxels;
    float fVoxelSize = 1.0f;
    double dReducedChi2 = 1.0;
};

/// A \a nSide x \a nSide layer of voxels \a fStep apart at z = 0, all of intensity \a fValue.
std::vector<SavedResultVoxel> uniformLayer(int nSide, float fStep, float fValue);

/// Writes \a oResult for the sequence \a strSequenceID in \a strSequenceFolder and adds it to the
/// index (created when missing); false when a file cannot be written.
bool writeSavedTomographyResult(const QString& strSequenceFolder, const QString& strSequenceID,
                                const SavedTomographyResult& oResult);

} // namespace hxacqgen
