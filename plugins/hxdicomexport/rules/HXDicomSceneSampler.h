#pragma once
/// \brief The scene sampler's painting, apart from the window: given the outlines and voxels that a
/// slice plane cuts from the 3D scene, it paints one 8-bit slice image (outline, solid fill,
/// source fill, voxel grid brought up to the image size, outline again on top).

#include <QList>

class CILImage;

namespace hxdicomexport {

/// What the slice plane cut from the scene, in scene millimetres on the plane's U and V axes.
/// Outlines are polylines: the point count of each, in order, in the counts list.
struct SceneSliceCut {
    QList<double> lstMeshU, lstMeshV;
    QList<unsigned long> lstMeshCounts;
    QList<double> lstSourceU, lstSourceV;
    QList<unsigned long> lstSourceCounts;
    unsigned long nSourceCount = 0;  ///< points of the source outlines; 0 paints no source fill
    QList<double> lstVoxelU, lstVoxelV, lstValues;
    unsigned long nVoxelCount = 0;   ///< voxels on the plane; 0 paints no voxel layer
};

/// How the cut is placed in the image and what the voxel layer needs.
struct SceneSliceFrame {
    double dOriginU = 0.0;       ///< scene U of the image origin
    double dOriginV = 0.0;       ///< scene V of the image origin
    double dScale = 0.0;         ///< image pixels per mm (outlines only)
    bool bSolid = false;         ///< fill the inside of the subject outline with 5
    bool bVolume = false;        ///< a valid source volume stands behind the voxels
    float fVoxelSize = 0.0f;     ///< size of the voxel grid's cells, mm
    float fRange = 0.0f;         ///< volume maximum minus its threshold
    int nPlaneWidthMM = 0;       ///< plane extent on U, mm
    int nPlaneHeightMM = 0;      ///< plane extent on V, mm
};

/// Makes \a oImage an 8-bit image of \a nWidth x \a nHeight with every pixel 0 (kept when it has that
/// size and type already); false for a size below 1 or when it cannot be made.
bool clearSliceImage(CILImage& oImage, int nWidth, int nHeight);

/// Paints \a oImage (made 8-bit \a nWidth x \a nHeight, all 0) from \a oCut: the subject outline at
/// 255; with \a oFrame.bSolid its closed inside at 5; the closed source outlines at 200; the voxels
/// in a grid of fVoxelSize cells (their level 10 to 230 over the range), resampled to the image and
/// added; the outline at 255 again, over everything. Points and cells outside the image or grid
/// are not painted. A size below 1 leaves the image as it was.
void sampleSceneSlice(const SceneSliceCut& oCut, const SceneSliceFrame& oFrame, int nWidth, int nHeight,
                      CILImage& oImage);

} // namespace hxdicomexport
