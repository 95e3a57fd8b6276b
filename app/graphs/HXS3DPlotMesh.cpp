// The body of the 3D plot worker: working image, region mask, vertex grid and mesh.

#include "graphs/HXS3DPlotMesh.h"

#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"

#include "hximage/CILImage.h"

#include <QMutexLocker>

#include <cmath>
#include <memory>
#include <new>

namespace hxgraph {

namespace {

// Builds the height grid of the 3D plot from a private copy of the image and loads it into the
// scene's mesh node. build3DPlotMesh runs the steps in a fixed order: down-sample, convert to
// float, mask by region, rotate, refresh the statistics, compute the vertices, load them. The
// order matters because the ROIs are given in the coordinates of the unrotated image and the
// heights depend on the minimum and maximum left after masking. Its outcome travels back in
// PlotMeshResult, where the status tells the window what to show.
constexpr long kMeasurementKind = 1; // bits 28 to 31 of the ROI type code
// Compared with the low four bits of the ROI type code.
constexpr int kContourShape = 15;

// Changes the ROI itself, so a list that has been through a down-sampled build is already scaled
// and must not be used for a second one.
void scaleROI(CROIBase* roi, int factor)
{
    double cx = 0.0, cy = 0.0, w = 0.0, h = 0.0;
    roi->getCenterPos(cx, cy);
    roi->getSize(w, h);
    roi->setCenterPos(cx / factor, cy / factor);
    roi->setSize(w / factor, h / factor);
}

} // namespace

void setROIMaskImage(CROIBase* roi, float* mask, int width, int height)
{
    if (!roi || !mask || width <= 0 || height <= 0)
        return;
    // A contour is drawn as it was outlined; a rotated one marks nothing.
    if ((roi->getObjectType() & 0xF) == kContourShape && roi->getRotationAngle() != 0.0)
        return;
    CROIManager::setROIMaskImage_Core_tmpl<float>(roi, mask, width, height);
}

PlotMeshResult build3DPlotMesh(PlotMeshInput& input, C3DSGManager* manager)
{
    PlotMeshResult result;
    if (!input.coreImage)
        return result;
    CILImage working(*input.coreImage);
    float binning = working.binningFactor();
    // A missing, negative or NaN binning counts as 1, so the division below has a positive
    // divisor.
    if (!(binning > 0.0f))
        binning = 1.0f;
    // Binning 1 gives 4, 2 gives 2 and 3 gives 1. Above 4 it is 0, and the test below then keeps W
    // / d from being evaluated.
    const int d = int(4.0f / binning);
    result.downSampleFactor = d;
    long W = working.getWidth(), H = working.getHeight();
    if (binning < 4.0f && d > 0)
        result.downSampled = working.downSample(int(W / d), int(H / d), IL_RESAMPLE_AVERAGE) == 0;
    // The pixels are read through a float pointer further down, so the conversion has to come
    // first.
    working.ChangeType(HXS_DT_FLOAT);
    W = working.getWidth();
    H = working.getHeight();
    if (W <= 0 || H <= 0)
        return result;

    // The region mask is made with the first region marked: the whole image needs none.
    CILImage mask;
    float* maskPixels = nullptr;
    bool maskFailed = false;
    // Allocates the mask once, at the first region; after a failure it is not tried again, and the
    // build ends with status 34 once the region branches are done.
    auto mark = [&](CROIBase* roi) {
        if (!maskPixels && !maskFailed) {
            maskFailed = !mask.InitWithType(HXS_DT_FLOAT, W, H);
            if (!maskFailed) {
                mask.setConstData(0.0);
                maskPixels = static_cast<float*>(mask.get_data());
            }
        }
        if (!maskPixels)
            return;
        // The ROI shrinks by the same factor as the image, so it still covers the same part of it.
        if (result.downSampled)
            scaleROI(roi, d);
        setROIMaskImage(roi, maskPixels, int(W), int(H));
    };
    if (input.roiName == QLatin1String("Full Image")) {
        working.RotateRight();
    } else if (input.roiName == QLatin1String("All ROIs")) {
        // With no measurement ROI in the list nothing is multiplied and the plot shows the full
        // image.
        int counted = 0;
        for (CROIBase* roi : qAsConst(input.rois)) {
            if (roi && ((roi->getObjectType() >> 28) & 0xF) == kMeasurementKind) {
                mark(roi);
                ++counted;
            }
        }
        if (counted > 0 && maskPixels)
            working *= mask;
        working.RotateRight();
    } else {
        CROIBase* chosen = nullptr;
        for (CROIBase* roi : qAsConst(input.rois)) {
            // Names are compared without regard to case, and the first match in list order wins.
            if (roi && roi->getROIName().toLower() == input.roiName.toLower()) {
                chosen = roi;
                break;
            }
        }
        if (chosen) {
            mark(chosen);
            if (maskPixels)
                working *= mask;
            working.RotateRight();
        }
    }
    if (maskFailed) {
        result.status = 34;
        return result;
    }
    // Masking sets pixels outside the region to 0, so the minimum and maximum are taken anew
    // before the heights are scaled. The size is read again because the rotation swaps width and
    // height.
    working.RefreshImageStats();
    W = working.getWidth();
    H = working.getHeight();
    result.width = int(W);
    result.height = int(H);

    // With minimum -20, maximum 180 and zMax 100 the sum is 200 and the factor 0.5: the lowest
    // pixel lands at 0 and the highest at 100. A positive minimum does not land at 0: 10 and 190
    // give heights 10 and 100.
    const float m = std::fabs(float(working.Min()));
    const float M = float(working.Max());
    // Every element is written below: no zeroing first.
    std::unique_ptr<float[][3]> vertices(new (std::nothrow) float[size_t(W) * size_t(H)][3]);
    if (!vertices) {
        result.status = 34; // the mesh builder is not called without its grid
        return result;
    }
    double z = input.zMax;
    double t = input.step;
    if (result.downSampled) {
        // Fewer vertices mean a larger step and a smaller height in steps, so the height in
        // millimetres stays. At binning 2, zMax 512 with step 0.1 becomes 256 with step 0.2, 51.2
        // mm both times.
        z = z * binning / 4.0;
        t = 4.0 * t / binning;
    }
    if (!(t > 0.0))
        t = 1.0;
    result.zMax = z;
    result.step = t;
    const float s = m + M;
    // An image of zeros has a sum of 0; the factor 1 avoids the division and leaves a flat grid.
    const float k = s != 0.0f ? float(z) / s : 1.0f;
    const auto* pixels = static_cast<const float*>(working.get_data());
    for (long i = 0; i < H; ++i) {
        for (long j = 0; j < W; ++j) {
            const long n = i * W + j;
            const float height = (pixels[n] + m) * k;
            // The first coordinate follows the row and the second the column, while the vertices
            // keep the row-by-row order of the pixels. The height is multiplied by the step too,
            // as zMax counts in steps.
            vertices[n][0] = float(double(i) * t);
            vertices[n][1] = float(double(j) * t);
            vertices[n][2] = float(double(height) * t);
        }
    }

    auto* mesh = manager ? qobject_cast<C3DMesh*>(manager->getNode(QStringLiteral("3DMesh"))) : nullptr;
    // Without the node the status stays 0, although width, height, step and zMax are already
    // filled in.
    if (!mesh)
        return result;
    result.status = mesh->loadDataToMesh(vertices.get(), int(W), int(H), input.reuse);
    if (result.status == 1) {
        // The grey goes into a copy, so the image's own palette is not changed.
        CILPalette palette = *working.getPalette();
        IL_PALRGB grey{153, 153, 153, 0};
        palette.setColorForBelowMin(grey);
        mesh->setPhotonDensityMapping(pixels, &palette);
        QMutexLocker lock(&mesh->meshMutex());
        mesh->showPhotonDensity(true);
        mesh->show(true);
    } else {
        {
            // The inner block releases the mutex before setPhotonDensityMapping, which both
            // branches call without holding it; the lock is then taken again for the two flags.
            QMutexLocker lock(&mesh->meshMutex());
            mesh->clearMeshData();
        }
        mesh->setPhotonDensityMapping(nullptr, nullptr);
        QMutexLocker lock(&mesh->meshMutex());
        mesh->showPhotonDensity(false);
        mesh->show(false);
    }
    return result;
}

} // namespace hxgraph
