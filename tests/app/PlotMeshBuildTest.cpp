// The body of the 3D plot worker: region masks by ROI shape, down-sampling and its adjustments,
// heights, and the mesh it leaves in the scene.

#include "graphs/GraphRules.h"
#include "graphs/HXS3DPlotMesh.h"

#include "hxcore/roi/ROIShapes.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>; // (column, row)

// Runs the plot worker's mask and mesh functions directly and compares them with pixel sets,
// vertex data and bounding boxes. Mask tests turn the filled buffer into a set of positions, to be
// matched with hand-built blocks or a slow reference rule. Mesh tests pass an image, ROIs and
// scales to build3DPlotMesh() and read both its result and the "3DMesh" node of the scene. The
// input holds plain pointers, so the images and ROIs have to outlive the call.
Pixels marked(CROIBase& roi, int w = 10, int h = 10)
{
    // The mask is stored row by row: column 3, row 4 of a 10 wide image is element 43. It starts
    // at zero, so pixels the function leaves alone count as outside.
    std::vector<float> mask(size_t(w * h), 0.0f);
    hxgraph::setROIMaskImage(&roi, mask.data(), w, h);
    Pixels out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[size_t(y * w + x)] == 1.0f)
                out.insert({x, y});
    return out;
}

// Both ends are included: block(3, 6, 4, 5) holds 4 x 2 = 8 pixels.
Pixels block(int x0, int x1, int y0, int y1)
{
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

template <typename Roi>
void place(Roi& roi, double cx, double cy, double w, double h, long shape)
{
    // The top nibble holds the kind, here 1 for a measurement ROI, and the low bits the shape: 1
    // for the circle, 2 for the rectangle and 3 for the grid below.
    roi.setObjectType(0x10000000L | shape);
    roi.setCenterPos(cx, cy);
    roi.setSize(w, h);
}

/// The grid rule as written: every cell scans the whole image.
Pixels literalGrid(const CROIGrid& roi, int W, int H)
{
    int C = 0, R = 0;
    roi.getGridSize(C, R);
    double cx = 0, cy = 0, w = 0, h = 0;
    roi.getCenterPos(cx, cy);
    roi.getSize(w, h);
    const double th = 3.141592653589793 * roi.getRotationAngle() / 180.0;
    const double cw = w / C, ch = h / R;
    Pixels out;
    // Cell centres start half a cell inside the ROI's edge. With cy = 15.7, h = 13 and three rows,
    // a cell is 4.33 high and the first centre is at 11.37.
    double ccy = cy - h / 2 + ch / 2;
    for (int k = 0; k < R; ++k, ccy += ch) {
        double ccx = cx - w / 2 + cw / 2;
        for (int l = 0; l < C; ++l, ccx += cw) {
            // Cell edges are rounded to whole pixels. For cx = 20.3, w = 23 and four columns the
            // first cell runs from 9 up to but not including 15, and the next starts at 15, so
            // neighbours neither overlap nor leave a gap.
            const int bx0 = int(ccx - cw / 2 + 0.5), by0 = int(ccy - ch / 2 + 0.5);
            const int bx1 = int(ccx + cw / 2 + 0.5), by1 = int(ccy + ch / 2 + 0.5);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // The pixel is turned about the ROI's centre and then tested against the
                    // unrotated cell. The conversion cuts towards zero, so a coordinate of -1.2
                    // also lands on 0 and passes the range check.
                    const int rx = int(int64_t(cx + std::cos(th) * (x - cx) - std::sin(th) * (y - cy) + 0.5));
                    const int ry = int(int64_t(cy + std::sin(th) * (x - cx) + std::cos(th) * (y - cy) + 0.5));
                    if (rx >= 0 && rx < W && ry >= 0 && ry < H && rx >= bx0 && rx < bx1 && ry >= by0 && ry < by1)
                        out.insert({x, y});
                }
        }
    }
    return out;
}

TEST(PlotMeshBuild, Masks_Shapes_PixelsOfTheRules)
{
    CROICircle circle;
    place(circle, 5, 5, 4, 4, 1);
    // Size 4 about centre 5 covers 3 to 6. Without the four corners, 12 of the 16 pixels remain.
    Pixels expected = block(3, 6, 3, 6);
    for (auto corner : {std::make_pair(3, 3), std::make_pair(6, 3), std::make_pair(3, 6), std::make_pair(6, 6)})
        expected.erase(corner);
    EXPECT_EQ(marked(circle), expected);

    CROIRectangle rectangle;
    place(rectangle, 5, 5, 4, 2, 2);
    EXPECT_EQ(marked(rectangle), block(3, 6, 4, 5));

    CROIContour contour;
    contour.setObjectType(0x10000000L | 15);
    // The outline starts at -2, so the part outside the image is cut off. Column and row 3, on its
    // far edge, still count as inside.
    const Coord2d square[] = {{-2, -2}, {3, -2}, {3, 3}, {-2, 3}};
    contour.setEdgeCoords(square, 4);
    const Pixels contourPixels = marked(contour);
    EXPECT_EQ(contourPixels, block(0, 3, 0, 3));
    // A contour with a rotation angle marks no pixels at all.
    contour.setRotationAngle(10);
    EXPECT_TRUE(marked(contour).empty());
}

TEST(PlotMeshBuild, GridMask_OnePassEqualsTheCellByCellRule)
{
    // The fractional centre and cell size make the rounding matter, and both directions of
    // rotation are covered besides none.
    for (double angle : {0.0, 20.0, -35.0}) {
        CROIGrid grid;
        place(grid, 20.3, 15.7, 23.0, 13.0, 3);
        grid.setGridSize(4, 3);
        grid.setRotationAngle(angle);
        EXPECT_EQ(marked(grid, 40, 30), literalGrid(grid, 40, 30)) << angle;
    }
}

// The manager has to be declared before the mesh pointer: members are initialised in declaration
// order, and the pointer is looked up in the manager. It is null if the node is missing or of
// another type.
struct PlotScene {
    PlotScene() : mesh(qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("3DMesh")))) {}
    C3DSGManager manager;
    C3DMesh* mesh;
};

CILImage image(long w, long h, float binning, float value = 1.0f)
{
    CILImage img;
    img.InitWithType(HXS_DT_FLOAT, w, h);
    img.setConstData(double(value));
    img.setBinningFactor(binning);
    return img;
}

TEST(PlotMeshBuild, Binning_DownSampledGridAndAdjustments)
{
    struct Case {
        long size;
        float binning;
        int grid;
        double zFactor, stepFactor;
    };
    // Z max is multiplied by binning / 4 and the step by 4 / binning: binning 1 turns 100 into 25
    // and 2 into 8, binning 3 gives 75 and about 2.67. Of the three sizes just 1024 is reduced, by
    // 4 to 256.
    for (const Case& c : {Case{1024, 1.0f, 256, 0.25, 4.0}, Case{30, 3.0f, 30, 0.75, 4.0 / 3.0},
                          Case{40, 4.0f, 40, 1.0, 1.0}}) {
        PlotScene scene;
        ASSERT_TRUE(scene.mesh);
        const CILImage core = image(c.size, c.size, c.binning);
        auto roi = std::make_unique<CROICircle>();
        place(*roi, 512, 256, 400, 200, 1);
        hxgraph::PlotMeshInput input;
        input.coreImage = &core;
        input.roiName = QStringLiteral("All ROIs");
        input.rois = {roi.get()};
        input.zMax = 100;
        input.step = 2;
        const hxgraph::PlotMeshResult r = hxgraph::build3DPlotMesh(input, &scene.manager);
        EXPECT_EQ(r.status, 1) << c.binning;
        EXPECT_EQ(r.width, c.grid);
        EXPECT_EQ(r.height, c.grid);
        EXPECT_DOUBLE_EQ(r.zMax, 100 * c.zFactor);
        EXPECT_NEAR(r.step, 2 * c.stepFactor, 1e-12);
        // Down-sampling rescales the caller's own ROI object in place, here by 4: centre 512
        // becomes 128 and width 400 becomes 100. A caller that still needs the original has to
        // pass a copy.
        if (c.binning == 1.0f) {
            double cx = 0, cy = 0, w = 0, h = 0;
            roi->getCenterPos(cx, cy);
            roi->getSize(w, h);
            EXPECT_EQ(cx, 128);
            EXPECT_EQ(w, 100);
        }
        EXPECT_EQ(scene.mesh->getNumOfVertices(), unsigned(c.grid * c.grid));
        EXPECT_TRUE(scene.mesh->isDisplayed());
        EXPECT_TRUE(scene.mesh->isShowPhotonDensity());
    }
}

TEST(PlotMeshBuild, Heights_MinimumAtZeroAndFlatImage)
{
    PlotScene scene;
    CILImage core = image(4, 4, 4.0f, 0.0f);
    auto* pixels = static_cast<float*>(core.get_data());
    pixels[0] = -2.0f;
    pixels[5] = 6.0f;
    // The pixels were written through the raw pointer, so the statistics are renewed to take in
    // the new minimum -2 and maximum 6.
    core.RefreshImageStats();
    hxgraph::PlotMeshInput input;
    input.coreImage = &core;
    input.roiName = QStringLiteral("nothing by this name"); // whole image, not rotated
    input.zMax = 8;
    input.step = 0.5;
    ASSERT_EQ(hxgraph::build3DPlotMesh(input, &scene.manager).status, 1);
    Coord3d lo, hi;
    scene.mesh->getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.z, 0.0);          // the negative minimum sits at height 0
    EXPECT_DOUBLE_EQ(hi.z, 8.0 * 0.5);    // the maximum at Z max times the step
    // Four columns span three steps, hence 1.5.
    EXPECT_DOUBLE_EQ(hi.x, 3 * 0.5);

    // An all-zero image: scale 1, everything at height 0; a step of 0 becomes 1.
    const CILImage zeros = image(3, 3, 4.0f, 0.0f);
    // The scene is used again, so the flat bounding box also shows that the earlier heights were
    // replaced.
    input.coreImage = &zeros;
    input.step = 0;
    const hxgraph::PlotMeshResult r = hxgraph::build3DPlotMesh(input, &scene.manager);
    EXPECT_EQ(r.step, 1.0);
    scene.mesh->getBBox(lo, hi);
    EXPECT_EQ(hi.z, 0.0);
    // Without the mesh node nothing is built.
    EXPECT_EQ(hxgraph::build3DPlotMesh(input, nullptr).status, 0);
}

TEST(PlotMeshBuild, Regions_OnlyTheChosenPixelsStandAboveZero)
{
    // A flat 10 x 10 image of 4 with one 4 x 2 rectangle (columns 3-6, rows 4-5): the whole
    // image lifts every vertex; the rectangle by name or as the only measurement ROI lifts its 8.
    const CILImage core = image(10, 10, 4.0f, 4.0f);
    struct Case {
        const char* region;
        long kind; ///< the ROI's kind nibble (1 measurement, 2 another kind)
        int raised;
    } cases[] = {
        {"Full Image", 1, 100}, {"R1", 1, 8}, {"All ROIs", 1, 8}, {"All ROIs", 2, 100}, {"no such ROI", 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " kind " + std::to_string(c.kind));
        PlotScene scene;
        ASSERT_TRUE(scene.mesh);
        CROIRectangle roi;
        place(roi, 5, 5, 4, 2, 2);
        // Overrides the kind that place() has just set, so it must come after it; kind 2 gives
        // 0x20000002. With no measurement ROI, "All ROIs" falls back to the whole image, as an
        // unknown name does.
        roi.setObjectType((c.kind << 28) | 2);
        roi.setROIName("R1");
        hxgraph::PlotMeshInput input;
        input.coreImage = &core;
        input.roiName = QString::fromLatin1(c.region);
        input.rois = {&roi};
        input.zMax = 8;
        input.step = 1;
        ASSERT_EQ(hxgraph::build3DPlotMesh(input, &scene.manager).status, 1);
        const std::vector<float>& v = scene.mesh->vertices();
        ASSERT_EQ(v.size(), size_t(3 * 100));
        int raised = 0;
        // Vertices are stored as x, y, z in turn, so the heights are elements 2, 5, 8 and so on.
        for (size_t i = 2; i < v.size(); i += 3)
            raised += v[i] > 0.0f ? 1 : 0;
        EXPECT_EQ(raised, c.raised);
    }
}

TEST(PlotMeshBuild, StopRequest_MeshClearedAndHidden)
{
    PlotScene scene;
    const CILImage core = image(64, 64, 4.0f, 2.0f);
    hxgraph::PlotMeshInput input;
    input.coreImage = &core;
    input.roiName = QStringLiteral("Full Image");
    // Raising the request before the build makes the outcome certain without a second thread.
    scene.mesh->setTerminate(true);
    EXPECT_EQ(hxgraph::build3DPlotMesh(input, &scene.manager).status, 46);
    EXPECT_FALSE(scene.mesh->isDisplayed());
    EXPECT_EQ(scene.mesh->getNumOfVertices(), 0u);
    EXPECT_FALSE(scene.mesh->isShowPhotonDensity());
}

TEST(PlotMeshBuild, Step_FieldOfViewBinningAndCCD)
{
    // Halving the binning from 8 to 4 divides the step by 6, so the step is not proportional to
    // it. A CCD size of 0 gives 1.0.
    EXPECT_DOUBLE_EQ(hxgraph::plotStep(12.5, 8, 2048), 1.46484375);
    EXPECT_DOUBLE_EQ(hxgraph::plotStep(12.5, 4, 2048), 0.244140625);
    EXPECT_DOUBLE_EQ(hxgraph::plotStep(12.5, 4, 0), 1.0);
}

} // namespace
