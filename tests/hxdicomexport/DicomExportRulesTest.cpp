// The export's rules that need no window, from tables: image geometry, slice counts, size texts,
// the outline rasteriser, grey levels, voxel cells, the voxel slice table, frame sizes and names;
// the scene sampler's painting on cuts made up in the test.

#include "rules/HXDicomExportRules.h"
#include "rules/HXDicomSceneSampler.h"

#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace hxdicomexport;

TEST(DicomExportRules, PlaneGeometry_ElongationTargetAndSizes)
{
    const struct {
        int a, b;
        const char* res;
        double scale;
        int w, h;
        double spacing;
    } cases[] = {
        {100, 20, "Low", 0.64, 64, 13, 1.5625},
        {60, 20, "Low", 128.0 / 60.0, 128, 43, 0.46875},
        {37, 25, "High", 512.0 / 37.0, 512, 346, 37.0 / 512.0},
        {20, 100, "medium", 128.0 / 100.0, 26, 128, 100.0 / 128.0},
        {0, 0, "Low", 0.0, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        const PlaneGeometry g = planeGeometry(c.a, c.b, QLatin1String(c.res));
        EXPECT_NEAR(g.dScale, c.scale, 1e-9);
        EXPECT_EQ(g.nWidth, c.w);
        EXPECT_EQ(g.nHeight, c.h);
        EXPECT_NEAR(g.dPixelSpacing, c.spacing, 1e-9);
    }
}

TEST(DicomExportRules, SliceCount_NearestPowerOfTwoUpTo512)
{
    const struct {
        int n;
        int count;
    } cases[] = {{1, 1}, {3, 4}, {5, 4}, {6, 8}, {90, 64}, {91, 128}, {100, 128}, {181, 128},
                 {182, 256}, {363, 512}, {600, 512}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sliceCountFor(0.0, double(c.n), 1.0), c.count) << c.n;
    // The range's ends widen to whole millimetres: (46 - (-21)) / 0.5 = 134 slices, 128 kept.
    EXPECT_EQ(sliceCountFor(-20.30, 45.70, 0.5), 128);
    EXPECT_EQ(sliceCountFor(0.0, 10.0, 0.0), 0) << "no spacing, no slices";
}

TEST(DicomExportRules, SizeText_UnitsAndDecimals)
{
    EXPECT_EQ(sizeText(128, 128, 128), QStringLiteral("2.0 MB"));
    EXPECT_EQ(sizeText(512, 512, 512), QStringLiteral("128.0 MB"));
    EXPECT_EQ(sizeText(128, 64, 128), QStringLiteral("1024.0 KB"));
    EXPECT_EQ(sizeText(1024, 1024, 2048), QStringLiteral("2.00 GB"));
    EXPECT_EQ(sizeText(0, 0, 0), QStringLiteral("0.0 KB"));
}

TEST(DicomExportRules, Rasterise_JoinsPointsOfEachPolylineOnly)
{
    std::vector<QPoint> buffer;
    rasterise({0, 3, 3}, {0, 0, 2}, {3}, buffer);
    const std::vector<QPoint> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {3, 1}, {3, 2}};
    EXPECT_EQ(buffer, expected);

    buffer.clear();
    rasterise({5}, {5}, {1}, buffer);
    EXPECT_TRUE(buffer.empty()) << "one point paints nothing";

    // Two polylines of two points: (0,0)-(2,0) and (0,5)-(0,6); nothing joins (2,0) to (0,5).
    buffer.clear();
    rasterise({0, 2, 0, 0}, {0, 0, 5, 6}, {2, 2}, buffer);
    for (const QPoint& p : buffer)
        EXPECT_TRUE(p.y() == 0 || p.x() == 0) << p.x() << "," << p.y();
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), QPoint(0, 3)), 0);
    EXPECT_EQ(buffer.size(), 5u);
}

TEST(DicomExportRules, Levels_ScaledAndHeldAt255)
{
    EXPECT_EQ(sceneVoxelLevel(0.0, 100.0), 10);
    EXPECT_EQ(sceneVoxelLevel(50.0, 100.0), 120);
    EXPECT_EQ(sceneVoxelLevel(100.0, 100.0), 230);
    EXPECT_EQ(sceneVoxelLevel(200.0, 100.0), 255) << "held, not wrapped";
    EXPECT_EQ(sceneVoxelLevel(5.0, 0.0), 230);
    EXPECT_EQ(voxelSamplerLevel(0.0, 100.0), 5);
    EXPECT_EQ(voxelSamplerLevel(100.0, 100.0), 255) << "the brightest voxel is 255, not 4";
    EXPECT_EQ(voxelSamplerLevel(50.0, 100.0), 133);
    EXPECT_EQ(voxelSamplerLevel(1.0, -3.0), 255);
}

TEST(DicomExportRules, VoxelCells_NearestCentreAndNegativeOffsetsSkipped)
{
    // s 0.5, a voxel at -7.9 and the origin at -23.4: 15.5 / 0.5 is 31 even in float arithmetic.
    EXPECT_EQ(nearestCell(double(-7.9f) - double(-23.4f), double(0.5f)), 31);
    EXPECT_EQ(nearestCell(0.0, 0.5), 0);
    EXPECT_EQ(nearestCell(-1e-6, 0.5), 0);
    EXPECT_EQ(nearestCell(-0.5, 0.5), -1);
    EXPECT_EQ(nearestCell(3.0, 0.0), -1);
    EXPECT_EQ(cellAt(0.99, 0.5), 1);
    EXPECT_EQ(cellAt(-0.1, 0.5), -1);
}

TEST(DicomExportRules, SliceTable_GapSlotsAndFloatKeys)
{
    std::vector<C3DVolume::Voxel> voxels;
    for (float y : {0.0f, 1.0f, 3.0f, 1.0f}) {
        C3DVolume::Voxel v;
        v.y = y;
        voxels.push_back(v);
    }
    SliceTable t = buildSliceTable(voxels, 1, 1.0f);
    ASSERT_TRUE(t.bValid);
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.vecSlots[0].size(), 1);
    EXPECT_EQ(t.vecSlots[1].size(), 2);
    EXPECT_TRUE(t.vecSlots[2].isEmpty());
    EXPECT_EQ(t.vecSlots[3].size(), 1);
    EXPECT_FLOAT_EQ(t.positionOf(3), 3.0f);

    // Sixty contiguous slices at a float size stay sixty, whatever the rounding of the keys.
    voxels.clear();
    const float s = 0.1f;
    for (int i = 0; i < 60; ++i) {
        C3DVolume::Voxel v;
        v.z = -2.35f + float(i) * s;
        voxels.push_back(v);
    }
    t = buildSliceTable(voxels, 2, s);
    ASSERT_TRUE(t.bValid);
    EXPECT_EQ(t.count(), 60);
    for (const auto& slot : t.vecSlots)
        EXPECT_EQ(slot.size(), 1);

    EXPECT_FALSE(buildSliceTable(voxels, 2, 0.0f).bValid);
    EXPECT_FALSE(buildSliceTable({}, 2, 1.0f).bValid);
    EXPECT_FALSE(buildSliceTable(voxels, 2, 1e-7f).bValid) << "too many slots";
}

TEST(DicomExportRules, FrameSizeAndNames)
{
    const struct {
        int side;
        int frame;
    } voxelCases[] = {{40, 64}, {100, 120}, {120, 140}, {128, 128}, {64, 64}, {65, 80}};
    for (const auto& c : voxelCases)
        EXPECT_EQ(frameSize(c.side, 10, true), c.frame) << c.side;
    EXPECT_EQ(frameSize(100, 37, false), 100);
    EXPECT_EQ(frameOffset(64, 13), 25) << "the odd pixel on the far side";
    EXPECT_EQ(frameOffset(64, 64), 0);

    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(exportFolderName(t), QStringLiteral("dcm-20240305090703"));
    EXPECT_EQ(singleFrameFileName(QStringLiteral("dcm-x"), 0), QStringLiteral("dcm-x-000.dcm"));
    EXPECT_EQ(singleFrameFileName(QStringLiteral("dcm-x"), 1000), QStringLiteral("dcm-x-1000.dcm"));

    QTemporaryDir dir;
    EXPECT_EQ(createUniqueFolder(dir.path(), QStringLiteral("dcm-1")), QStringLiteral("dcm-1"));
    EXPECT_EQ(createUniqueFolder(dir.path(), QStringLiteral("dcm-1")), QStringLiteral("dcm-1-2"));
    EXPECT_EQ(createUniqueFolder(dir.path(), QStringLiteral("dcm-1")), QStringLiteral("dcm-1-3"));
    EXPECT_TRUE(createUniqueFolder(dir.filePath(QStringLiteral("missing")), QStringLiteral("dcm-1")).isEmpty());
}

TEST(DicomExportRules, FirstPixelPosition_FlippedAndCentredFrame)
{
    // Image 10 rows high centred at row 3 of the frame, pixel centres at origin + (i + 0.5) x 2:
    // frame pixel (0, 0) shows image column -4 and image row 9 + 3 = 12 before the flip.
    double u = 0.0, v = 0.0;
    firstPixelPosition(100.0, 50.0, 2.0, 0.5, 4, 3, 10, u, v);
    EXPECT_DOUBLE_EQ(u, 100.0 + (-4 + 0.5) * 2.0);
    EXPECT_DOUBLE_EQ(v, 50.0 + (12 + 0.5) * 2.0);
}

TEST(DicomExportRules, OrientationRows_AxesSlotsAndDirection)
{
    const struct {
        const char* text;
        int axis, view, slicing, u, v, positionSlot;
        bool descending;
    } cases[] = {
        {"transaxial slice", 2, 2, 1, 0, 2, 2, false},
        {"Coronal Slice", 4, 0, 2, 0, 1, 1, true},
        {"SAGITTAL SLICE", 1, 1, 0, 2, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OrientationRow o = orientationRow(orientationOf(QLatin1String(c.text)));
        EXPECT_EQ(o.nAxis, c.axis);
        EXPECT_EQ(o.nSliceView, c.view);
        EXPECT_EQ(o.nSlicing, c.slicing);
        EXPECT_EQ(o.nU, c.u);
        EXPECT_EQ(o.nV, c.v);
        EXPECT_EQ(o.nPositionSlot, c.positionSlot);
        EXPECT_EQ(o.bDescending, c.descending) << "coronal slices run from the top down";
        // The in-plane slots are the two that the position leaves.
        EXPECT_EQ(o.nUSlot + o.nVSlot + o.nPositionSlot, 3);
    }
    EXPECT_EQ(orientationRow(orientationOf(QStringLiteral("Oblique"))).nAxis, 0);
    const OrientationRow t = orientationRow(Orientation::Transaxial);
    EXPECT_EQ(t.adRow[0], -1.0);
    EXPECT_EQ(t.adColumn[1], -1.0);
    const OrientationRow s = orientationRow(Orientation::Sagittal);
    EXPECT_EQ(s.adRow[1], 1.0);
    EXPECT_EQ(s.adColumn[2], -1.0);
}

namespace {

/// A closed square polyline of half side \a h around (cu, cv), five points with the first again.
void addSquare(QList<double>& lstU, QList<double>& lstV, QList<unsigned long>& lstCounts, double cu, double cv, double h)
{
    const double u[] = {cu - h, cu + h, cu + h, cu - h, cu - h};
    const double v[] = {cv - h, cv - h, cv + h, cv + h, cv - h};
    for (int i = 0; i < 5; ++i) {
        lstU << u[i];
        lstV << v[i];
    }
    lstCounts << 5;
}

} // namespace

TEST(DicomSceneSampler, SampleSceneSlice_LayersInOrderAndOutlineOnTop)
{
    // A 40 x 40 image over a 40 mm plane whose origin is (-20, -20), one pixel per mm: the subject
    // square of half side 15 runs over pixels 5..35, the first source square over 15..20.
    SceneSliceCut oCut;
    addSquare(oCut.lstMeshU, oCut.lstMeshV, oCut.lstMeshCounts, 0.0, 0.0, 15.0);
    addSquare(oCut.lstSourceU, oCut.lstSourceV, oCut.lstSourceCounts, -2.5, -2.5, 2.5);
    // A second source on the subject's left side (pixels 5..10, 18..22): the outline stays on top.
    addSquare(oCut.lstSourceU, oCut.lstSourceV, oCut.lstSourceCounts, -12.5, 0.0, 2.5);
    // Voxels in 1 mm cells: one at full range inside the subject (cell 25, 25), one on the outline
    // (cell 5, 20), one before the origin that is skipped.
    const double voxels[][3] = {{5.5, 5.5, 100.0}, {-14.5, 0.5, 100.0}, {-20.5, 0.5, 100.0}};
    for (const auto& v : voxels) {
        oCut.lstVoxelU << v[0];
        oCut.lstVoxelV << v[1];
        oCut.lstValues << v[2];
    }
    oCut.nVoxelCount = 3;
    SceneSliceFrame oBase;
    oBase.dOriginU = -20.0;
    oBase.dOriginV = -20.0;
    oBase.dScale = 1.0;
    oBase.fVoxelSize = 1.0f;
    oBase.fRange = 100.0f;
    oBase.nPlaneWidthMM = 40;
    oBase.nPlaneHeightMM = 40;

    struct Pixel {
        int c, r, level;
    };
    const struct {
        const char* name;
        bool bSolid, bSources, bVolume;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"outline only", false, false, false, {{5, 20, 255}, {35, 20, 255}, {20, 20, 0}, {2, 2, 0}, {25, 25, 0}}},
        {"solid", true, false, false, {{5, 20, 255}, {20, 20, 5}, {10, 30, 5}, {2, 2, 0}, {36, 20, 0}}},
        {"solid and sources", true, true, false,
         {{17, 17, 200}, {15, 15, 200}, {20, 20, 200}, {22, 22, 5}, {5, 20, 255}, {7, 20, 200}, {12, 20, 5}}},
        {"sources on a hollow outline", false, true, false, {{17, 17, 200}, {25, 25, 0}}},
        {"voxels added to the fill", true, false, true, {{25, 25, 235}, {5, 20, 255}, {0, 20, 0}, {24, 24, 5}}},
        {"voxels without a volume", true, false, false, {{25, 25, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSliceCut oThis = oCut;
        oThis.nSourceCount = c.bSources ? 10 : 0;
        SceneSliceFrame oFrame = oBase;
        oFrame.bSolid = c.bSolid;
        oFrame.bVolume = c.bVolume;
        CILImage oImage;
        oImage.InitWithType(HXS_DT_UINT8, 8, 8);
        oImage.setConstData(77L);
        sampleSceneSlice(oThis, oFrame, 40, 40, oImage);
        ASSERT_EQ(oImage.getWidth(), 40);
        ASSERT_EQ(oImage.getHeight(), 40);
        const auto* pPixels = static_cast<const unsigned char*>(oImage.get_data());
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(int(pPixels[p.r * 40 + p.c]), p.level) << "column " << p.c << ", row " << p.r;
    }

    // Points given but no source count: no source fill. A size below 1 leaves the image alone.
    SceneSliceCut oNoCount = oCut;
    oNoCount.nSourceCount = 0;
    CILImage oImage;
    sampleSceneSlice(oNoCount, oBase, 40, 40, oImage);
    EXPECT_EQ(static_cast<const unsigned char*>(oImage.get_data())[17 * 40 + 17], 0);
    sampleSceneSlice(oCut, oBase, 0, 40, oImage);
    EXPECT_EQ(oImage.getWidth(), 40);
}
