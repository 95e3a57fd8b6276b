#pragma once
/// \brief The relief of an image as the 3D plot shows it: the body of the 3D plot worker.
///
/// A working copy of the image is brought to an effective binning of at least 4, converted to
/// float, limited to the chosen region (the whole image, one ROI or all measurement ROIs) and
/// turned into a grid of vertices whose heights follow the pixel values; the grid becomes the mesh
/// "3DMesh" of the scene-graph manager, coloured through the image's palette. Runs on the worker
/// thread and makes no OpenGL call; every change of the mesh happens under the mesh's mutex.

#include <QList>
#include <QString>

class C3DSGManager;
class CILImage;
class CROIBase;

namespace hxgraph {

/// What one plot is made from.
struct PlotMeshInput {
    const CILImage* coreImage = nullptr;
    QString roiName;             ///< "Full Image", "All ROIs" or one ROI's name
    QList<CROIBase*> rois;       ///< ROI copies in image pixels; scaled in place when down-sampled
    double zMax = 0.0;           ///< height of the image maximum, in steps
    double step = 1.0;           ///< millimetres between neighbouring vertices
    bool reuse = false;          ///< replace only the heights of the existing mesh
};

/// What the build did, for the window and the tests.
struct PlotMeshResult {
    int status = 0;              ///< 0 no mesh node, 1 built, 34 out of memory, 46 stopped, else the builder's
    int width = 0;               ///< grid columns and rows (the rotated working image)
    int height = 0;
    bool downSampled = false;
    double zMax = 0.0;           ///< the Z maximum and step after the down-sampling adjustment
    double step = 0.0;
    int downSampleFactor = 1;    ///< d = int(4 / binning)
};

/// Builds the plot's mesh into the node "3DMesh" of \a manager.
PlotMeshResult build3DPlotMesh(PlotMeshInput& input, C3DSGManager* manager);

/// Sets to 1.0 the pixels of \a mask (\a width x \a height floats) that the ROI covers, by its
/// shape (circle, rectangle, grid, contour); a contour with a rotation angle marks nothing. Pixels
/// already set stay set.
void setROIMaskImage(CROIBase* roi, float* mask, int width, int height);

} // namespace hxgraph
