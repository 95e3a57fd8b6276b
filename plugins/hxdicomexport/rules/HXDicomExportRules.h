#pragma once
/// \brief The rules of the 3D scene DICOM export that need no window: orientations, the image
/// geometry and slice count, the size estimate, the outline rasteriser, grey levels, voxel cells,
/// the voxel slice table, frame size and centring, the names of the export folder and its files.

#include "hxcore/scene3d/C3DVolume.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>

#include <vector>

namespace hxdicomexport {

/// The three slice orientations; Unknown for a text that names none.
enum class Orientation { Transaxial, Coronal, Sagittal, Unknown };

/// The orientation a combo text names, ignoring case.
Orientation orientationOf(const QString& strText);

/// What an orientation fixes. Coordinate indices are 0 x, 1 y, 2 z.
struct OrientationRow {
    int nAxis = 0;       ///< the scene's axis value of the slicing axis: 1 x, 2 y, 4 z
    int nSliceView = 0;  ///< the slice view and plane index: 0 coronal, 1 sagittal, 2 transaxial
    int nSlicing = 0;    ///< coordinate index of the slicing axis
    int nU = 0;          ///< coordinate index along image columns
    int nV = 0;          ///< coordinate index along image rows
    bool bDescending = false;  ///< slices run from the largest position down
    double adRow[3] = {};      ///< Image Orientation, row vector
    double adColumn[3] = {};   ///< Image Orientation, column vector
    /// Index of Image Position that takes the slice position; the other two take U and V.
    int nPositionSlot = 0;
    int nUSlot = 0;
    int nVSlot = 0;
};

/// The row of \a e; an Unknown orientation gives a row with nAxis 0.
OrientationRow orientationRow(Orientation e);

/// The image geometry of a plane of \a nWidthMM x \a nHeightMM at a resolution text ("High",
/// "Medium", "Low", ignoring case; anything else counts as "High").
struct PlaneGeometry {
    double dScale = 0.0;         ///< pixels per mm; 0 when the plane has no extent
    int nWidth = 0;
    int nHeight = 0;
    double dPixelSpacing = 0.0;  ///< mm per pixel
};
PlaneGeometry planeGeometry(int nWidthMM, int nHeightMM, const QString& strResolution);

/// The slice count for an axial range and spacing: a power of two from 1 to 512, nearest to the
/// range's count on a log scale; 0 when the range holds less than one slice or the spacing is not
/// above 0.
int sliceCountFor(double dMin, double dMax, double dSpacing);

/// The size estimate "%1 %2" of \a nWidth x \a nHeight 8-bit pixels in \a nSlices slices.
QString sizeText(int nWidth, int nHeight, int nSlices);

/// Joins the points of each polyline (whole-pixel ends, both included) into \a rBuffer; a
/// polyline of one point adds nothing and polylines are never joined to each other.
void rasterise(const QList<double>& lstU, const QList<double>& lstV, const QList<unsigned long>& lstCounts,
               std::vector<QPoint>& rBuffer);

/// Grey level of a source voxel on a scene slice (10 to 230 over the range) and of a voxel of the
/// voxel sampler (5 to 260 over the range), held at 255. A range not above 0 gives the top level.
int sceneVoxelLevel(double dValue, double dRange);
int voxelSamplerLevel(double dValue, double dRange);

/// Cell of a voxel centre at \a dOffset from a grid whose cells (of size \a dSize) are centred at
/// 0, s, 2s ...: the nearest centre; -1 when it lies before the first cell.
int nearestCell(double dOffset, double dSize);
/// Cell of a point at \a dOffset in a grid whose cells start at 0: floor(offset / size); -1 for a
/// negative offset.
int cellAt(double dOffset, double dSize);

/// The voxels of the original volume by slice along the slicing coordinate: slot i holds the
/// voxels at smallest + i x size (keys within half a size merge); empty slots are gap slices.
struct SliceTable {
    bool bValid = false;
    float fSmallest = 0.0f;
    float fSize = 0.0f;
    std::vector<QList<C3DVolume::Voxel>> vecSlots;
    int count() const { return int(vecSlots.size()); }
    float positionOf(int nSlot) const { return fSmallest + float(nSlot) * fSize; }
};
/// Invalid for no voxels, a size not above 0 or more than \a nLimit slots.
SliceTable buildSliceTable(const std::vector<C3DVolume::Voxel>& vecVoxels, int nCoordinate, float fSize,
                           int nLimit = 100000);

/// The square frame side: the larger image side; for voxels only, a side that is not a multiple of
/// 64 goes up to the next multiple of 20 above it, and a side below 65 becomes 64.
int frameSize(int nWidth, int nHeight, bool bVoxelsOnly);
/// The corner of an image side of \a nImage centred in a frame side of \a nFrame (an odd pixel on
/// the far side).
int frameOffset(int nFrame, int nImage);

/// "dcm-" + yyyyMMddhhmmss of \a oTime.
QString exportFolderName(const QDateTime& oTime);
/// name + "-%1.dcm" with the index at least three digits wide.
QString singleFrameFileName(const QString& strName, int nIndex);
/// Creates a folder that did not exist in \a strParent: \a strName, else strName + "-2", "-3" ...
/// Answers the name it created, empty when none could be created.
QString createUniqueFolder(const QString& strParent, const QString& strName);

/// In-plane scene coordinates of the frame's first transmitted pixel (row 0, column 0) when the
/// slice image of \a nImageHeight rows, whose pixel (c, r) is centred at origin + (c + shift, r +
/// shift) x spacing, is flipped and placed at (\a nOffsetU, \a nOffsetV) in the frame.
void firstPixelPosition(double dOriginU, double dOriginV, double dSpacing, double dShift, int nOffsetU, int nOffsetV,
                        int nImageHeight, double& rU, double& rV);

} // namespace hxdicomexport
