// The volume node's flat views: the cut polygon, the crop planes and the slab quads from tables,
// and single slices and thick slabs drawn into a frame buffer under the X server and read back.

#include "FrameBufferDrawing.h"

#include "rendering/CGLVolume.h"
#include "rendering/VolumeSliceGeometry.h"

#include "hximage/CILPalette.h"

#include <gtest/gtest.h>

#include <QImage>
#include <qopengl.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::array<CVector, 8> centredBox(const double lo[3], const double hi[3])
{
    const int signs[3] = {1, 1, 1};
    return volumegeometry::boxCorners(lo, hi, signs);
}

double keep(const double plane[4], double x, double y, double z)
{
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

} // namespace

TEST(VolumeSliceGeometry, SlicePolygon_PlaneThroughTheCentre_SquareAtHalfTexture)
{
    const double lo[3] = {-5, -4, -3}, hi[3] = {5, 4, 3};
    const auto corners = centredBox(lo, hi);
    const double plane[4] = {0, 0, 1, 0};
    std::array<CVector, 6> polygon;
    ASSERT_TRUE(volumeslice::slicePolygon(corners, lo, hi, plane, polygon));
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const CVector& v : polygon) {
        EXPECT_NEAR(v.z, 0.0, 1e-6);
        EXPECT_NEAR(v.r, 0.5, 1e-6);
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, -5, 1e-6);
    EXPECT_NEAR(maxX, 5, 1e-6);
    EXPECT_NEAR(minY, -4, 1e-6);
    EXPECT_NEAR(maxY, 4, 1e-6);

    // A plane at z = 2 cuts at texture r = 5/6; planes beyond the box miss it.
    const double inside[4] = {0, 0, 1, 2};
    ASSERT_TRUE(volumeslice::slicePolygon(corners, lo, hi, inside, polygon));
    EXPECT_NEAR(polygon[0].r, 5.0 / 6.0, 1e-6);
    for (double e : {3.5, -3.5, 100.0}) {
        const double beyond[4] = {0, 0, 1, e};
        EXPECT_FALSE(volumeslice::slicePolygon(corners, lo, hi, beyond, polygon)) << e;
    }
    // Along x and y too.
    const double sagittal[4] = {1, 0, 0, 2.5};
    ASSERT_TRUE(volumeslice::slicePolygon(corners, lo, hi, sagittal, polygon));
    for (const CVector& v : polygon) {
        EXPECT_NEAR(v.x, 2.5, 1e-6);
        EXPECT_NEAR(v.s, 0.75, 1e-6);
    }
}

TEST(VolumeSliceGeometry, CropPlaneEquations_OffsetsMoveTheFaces_Table)
{
    const double lo[3] = {-5, -4, -3}, hi[3] = {5, 4, 3};
    float offsets[8][3] = {};
    double planes[6][4];
    volumeslice::cropPlaneEquations(lo, hi, offsets, planes);
    // Uncropped: the faces of the box, normals into it, not normalised.
    EXPECT_DOUBLE_EQ(planes[3][0], -48);
    EXPECT_DOUBLE_EQ(planes[3][1], 0);
    EXPECT_DOUBLE_EQ(planes[3][2], 0);
    EXPECT_DOUBLE_EQ(planes[3][3], 240);
    EXPECT_DOUBLE_EQ(planes[1][0], 0);
    EXPECT_DOUBLE_EQ(planes[1][1], 0);
    EXPECT_DOUBLE_EQ(planes[1][2], 80);
    EXPECT_DOUBLE_EQ(planes[1][3], 240);
    // Every plane keeps the centre and drops points beyond its face.
    const double outsidePoints[6][3] = {{0, 0, 3.1}, {0, 0, -3.1}, {-5.1, 0, 0}, {5.1, 0, 0}, {0, -4.1, 0}, {0, 4.1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(keep(planes[i], 0, 0, 0), 0) << i;
        EXPECT_LT(keep(planes[i], outsidePoints[i][0], outsidePoints[i][1], outsidePoints[i][2]), 0) << i;
    }

    // x −0.5 on the x-maximum corners moves that face half way in: x ≤ 2.5.
    for (int k : {1, 2, 5, 6})
        offsets[k][0] = -0.5f;
    volumeslice::cropPlaneEquations(lo, hi, offsets, planes);
    EXPECT_GT(keep(planes[3], 2.4, 0, 0), 0);
    EXPECT_LT(keep(planes[3], 2.6, 0, 0), 0);
    // z +0.5 on the z-maximum corners moves that face in (z ≤ 1.5), −0.5 moves it out (z ≤ 4.5).
    for (float fOffset : {0.5f, -0.5f}) {
        float zOffsets[8][3] = {};
        for (int k = 4; k < 8; ++k)
            zOffsets[k][2] = fOffset;
        volumeslice::cropPlaneEquations(lo, hi, zOffsets, planes);
        const double face = fOffset > 0 ? 1.5 : 4.5;
        EXPECT_GT(keep(planes[0], 0, 0, face - 0.1), 0) << fOffset;
        EXPECT_LT(keep(planes[0], 0, 0, face + 0.1), 0) << fOffset;
    }
}

TEST(VolumeSliceGeometry, SlabQuads_BoxOfTenAtSpacingPointOne_101QuadsFarEndFirst)
{
    const double lo[3] = {-5, -5, -5}, hi[3] = {5, 5, 5};
    const int signs[3] = {1, 1, 1};
    const int n = volumeslice::slabQuadCount(lo[0], hi[0], 0.1 * 100.0 / 100);
    EXPECT_EQ(n, 101);
    EXPECT_EQ(volumeslice::slabQuadCount(lo[0], hi[0], 0.0), 0);
    const auto quads = volumeslice::slabQuads(0, lo, hi, signs, n);
    ASSERT_EQ(quads.size(), 101u);
    EXPECT_NEAR(quads.front().position[0][0], 4.901, 1e-3);
    EXPECT_NEAR(quads.front().texture[0][0], 100.0 / 101.0, 1e-9);
    EXPECT_NEAR(quads.back().position[0][0], -5, 1e-6);
    EXPECT_NEAR(quads.back().texture[0][0], 0, 1e-9);
    // Vertex order along x: (y low, z low), (y low, z high), (y high, z high), (y high, z low).
    const double expected[4][2] = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(quads[0].position[k][1], expected[k][0]) << k;
        EXPECT_DOUBLE_EQ(quads[0].position[k][2], expected[k][1]) << k;
    }
    EXPECT_TRUE(volumeslice::slabQuads(3, lo, hi, signs, n).empty());
    EXPECT_EQ(volumeslice::axisIndex(1), 0);
    EXPECT_EQ(volumeslice::axisIndex(2), 1);
    EXPECT_EQ(volumeslice::axisIndex(4), 2);
    EXPECT_EQ(volumeslice::axisIndex(3), -1);
}

TEST(VolumeSliceGeometry, SliceTableFromPalette_ShortPaletteStretchedAndMirrored)
{
    SColorTable custom{};
    custom.nColors = 64;
    for (int i = 0; i < 64; ++i) {
        custom.rgb[i][0] = static_cast<unsigned char>(4 * i);
        custom.rgb[i][1] = static_cast<unsigned char>(i);
        custom.rgb[i][2] = 7;
    }
    CILPalette palette;
    palette.SetCustomColorTable(custom, 0, 1);
    ASSERT_EQ(palette.getColorCount(), 64);
    unsigned char table[1024];
    ASSERT_TRUE(volumeslice::sliceTableFromPalette(palette, table));
    for (int k = 0; k < 256; ++k) {
        const int i = std::min(k, 63);
        EXPECT_EQ(table[4 * k], 4 * i) << k;
        EXPECT_EQ(table[4 * k + 1], i) << k;
        EXPECT_EQ(table[4 * k + 3], 255) << k;
    }
    palette.setReversed(1);
    ASSERT_TRUE(volumeslice::sliceTableFromPalette(palette, table));
    for (int k = 0; k <= 192; ++k)
        EXPECT_EQ(table[4 * k + 1], 63) << k;
    for (int k = 193; k < 256; ++k)
        EXPECT_EQ(table[4 * k + 1], 255 - k) << k;

    EXPECT_NEAR(volumeslice::colorBarFraction(100, 0, 255), 0.392f, 1e-3);
    EXPECT_NEAR(volumeslice::colorBarFraction(50, 0, 255), 0.196f, 1e-3);
    EXPECT_FLOAT_EQ(volumeslice::colorBarFraction(7, 3, 3), 4.0f);
}

namespace {

constexpr int kSize = 64;

/// A 16³ block of 1 mm voxels in three bands along x (40, 60, 100) drawn into a frame buffer.
class VolumeSliceDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(gl.begin(kSize));
        voxels.assign(16 * 16 * 16, 0);
        for (int z = 0; z < 16; ++z)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    voxels[size_t(x + 16 * y + 256 * z)] = x < 5 ? 40 : (x < 11 ? 60 : 100);
        node = std::make_unique<CGLVolume>(QStringLiteral("GLVolume"));
        float size[3] = {16, 16, 16};
        ASSERT_TRUE(node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
        // A slice table from outside: red rises, green falls, opaque.
        for (int i = 0; i < 256; ++i) {
            sliceTable[4 * i] = static_cast<unsigned char>(i);
            sliceTable[4 * i + 1] = static_cast<unsigned char>(255 - i);
            sliceTable[4 * i + 2] = 0;
            sliceTable[4 * i + 3] = 255;
        }
        node->setSliceColorTable(sliceTable, false, true);
        // The volume table: blue ramp.
        unsigned char table[1024];
        for (int i = 0; i < 256; ++i) {
            table[4 * i] = table[4 * i + 1] = 0;
            table[4 * i + 2] = static_cast<unsigned char>(i);
            table[4 * i + 3] = static_cast<unsigned char>(i);
        }
        node->setVolumeColorTable(table);
        node->m_fSliceMinIntensity = 50;
        node->m_fSliceMaxIntensity = 150;
    }
    void TearDown() override
    {
        node.reset();
        gl.end();
    }
    void begin() { gl.lookDownZ(8, 50); }
    QImage slice(double z = 0.0)
    {
        begin();
        GLdouble plane[4] = {0, 0, 1, z};
        node->renderSlice(plane, GLuint(-1));
        return gl.frame();
    }
    /// Pixel column of the middle of voxel column \a x (the box spans the whole frame).
    static int column(int x) { return x * 4 + 2; }

    gltest::FrameBufferDrawing gl;
    std::vector<unsigned char> voxels;
    unsigned char sliceTable[1024];
    std::unique_ptr<CGLVolume> node;
};

} // namespace

TEST_F(VolumeSliceDraw, RenderSlice_ColorBarRange_BelowMinimumClearIndexByRangeWidth)
{
    const QImage image = slice();
    // 40 is below the range's 50: transparent over the black background.
    EXPECT_EQ(image.pixel(column(1), 32), qRgb(0, 0, 0));
    // 60 takes the table at 60 / 100 = 0.6, not at (60 − 50) / 100.
    EXPECT_NEAR(qRed(image.pixel(column(8), 32)), 153, 4);
    EXPECT_NEAR(qGreen(image.pixel(column(8), 32)), 102, 4);
    // 100 reaches index 1.0: the last entry.
    EXPECT_NEAR(qRed(image.pixel(column(14), 32)), 255, 2);
    EXPECT_NEAR(qGreen(image.pixel(column(14), 32)), 0, 2);

    // Half opacity blends the colour with the background.
    node->m_fSliceOpacity = 0.5f;
    const QImage half = slice();
    EXPECT_NEAR(qRed(half.pixel(column(14), 32)), 128, 4);
    // A plane outside the box draws nothing.
    const QImage missed = slice(20.0);
    EXPECT_EQ(missed.pixel(32, 32), qRgb(0, 0, 0));
}

TEST_F(VolumeSliceDraw, RenderSlice_ThresholdPreview_MarksEveryVoxelAtOrAboveTheLevelWhateverTheColourBar)
{
    // A colour bar from 50 to 250: 40 is below it, 60 and 100 take the table at 0.3 and 0.5. The
    // table's top is magenta, as the preview leaves it; no voxel reaches it through the bar.
    node->m_fSliceMaxIntensity = 250;
    for (int i = 230; i < 256; ++i) {
        sliceTable[4 * i] = 255;
        sliceTable[4 * i + 1] = 0;
        sliceTable[4 * i + 2] = 255;
    }
    node->setSliceColorTable(sliceTable, false, true);
    const QRgb magenta = qRgb(255, 0, 255);
    const int columns[3] = {column(1), column(8), column(14)}; // voxels of 40, 60 and 100
    const struct {
        int level;
        bool marked[3];
    } cases[] = {
        {0, {true, true, true}},
        {40, {true, true, true}}, // below the bar's lower end and marked all the same
        {41, {false, true, true}},
        {60, {false, true, true}},
        {61, {false, false, true}},
        {100, {false, false, true}},
        {101, {false, false, false}},
    };
    for (const auto& c : cases) {
        node->setSliceMarkLevel(c.level);
        const QImage image = slice();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(image.pixel(columns[k], 32) == magenta, c.marked[k]) << "level " << c.level << ", voxel " << k;
    }
    // Without a preview the colour bar decides again: 40 is clear, 60 and 100 take the ramp.
    node->setSliceMarkLevel(-1);
    const QImage plain = slice();
    EXPECT_EQ(plain.pixel(columns[0], 32), qRgb(0, 0, 0));
    EXPECT_NEAR(qRed(plain.pixel(columns[1], 32)), 77, 4);
    EXPECT_NEAR(qRed(plain.pixel(columns[2], 32)), 128, 4);
}

TEST_F(VolumeSliceDraw, RenderSlice_TransferFunctionOrPalette_TableReuploadedWhenMarked)
{
    node->m_bSliceUseTransferFunction = true;
    node->invalidateSliceColorTable();
    const QImage transfer = slice();
    // The volume table at 100: blue 100 with opacity 100/255 over black.
    EXPECT_NEAR(qBlue(transfer.pixel(column(14), 32)), 100 * 100 / 255, 4);
    EXPECT_EQ(qRed(transfer.pixel(column(14), 32)), 0);

    // Back to a palette of the node's own: the slice table rebuilt from the "Red" kind.
    node->m_bSliceUseTransferFunction = false;
    node->setSliceColorTable(static_cast<unsigned char*>(nullptr), false, false);
    node->setSliceColorTable(HXS_CT_RED, false, false);
    const QImage red = slice();
    EXPECT_GT(qRed(red.pixel(column(14), 32)), 200);
    EXPECT_EQ(qGreen(red.pixel(column(14), 32)), 0);
    EXPECT_EQ(qBlue(red.pixel(column(14), 32)), 0);
    // Reversed, the brightest voxels take the dark end.
    node->setSliceColorTable(HXS_CT_RED, true, false);
    const QImage reversed = slice();
    EXPECT_LT(qRed(reversed.pixel(column(14), 32)), 30);
}

TEST_F(VolumeSliceDraw, RenderSlice_CropPlanes_ClipTheSliceUntilANewVolume)
{
    // The cropping tool pulls the x-maximum face to the centre.
    Vec3f offsets[8];
    for (int k : {1, 2, 5, 6})
        offsets[k].x = -1.0;
    int nNotices = 0;
    QObject::connect(node.get(), &CGLVolume::onSignalVolumeCropParametersChanged, [&] { ++nNotices; });
    node->generateCroppinPlaneEquations(offsets);
    EXPECT_EQ(nNotices, 1);
    const QImage cropped = slice();
    EXPECT_EQ(cropped.pixel(column(14), 32), qRgb(0, 0, 0));
    EXPECT_NE(cropped.pixel(column(6), 32), qRgb(0, 0, 0));
    // Cropping off keeps the whole slice.
    node->setEnableObjectCropping(false);
    EXPECT_FALSE(node->isCroppingEnabled());
    EXPECT_NE(slice().pixel(column(14), 32), qRgb(0, 0, 0));
    // Null equations change nothing; six planes turn cropping on again.
    node->setCropPlaneEquations(nullptr);
    EXPECT_FALSE(node->isCroppingEnabled());
    double planes[6][4];
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            planes[i][k] = node->m_dCropPlaneEquations[i][k];
    node->setCropPlaneEquations(planes);
    EXPECT_TRUE(node->isCroppingEnabled());
    EXPECT_EQ(slice().pixel(column(14), 32), qRgb(0, 0, 0));
    // A new volume clears the planes: nothing is clipped.
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
    node->setSliceColorTable(sliceTable, false, true);
    EXPECT_NE(slice().pixel(column(14), 32), qRgb(0, 0, 0));
}

TEST_F(VolumeSliceDraw, RenderThickSlice_MaximumProjection_BrightestInsideTheSlabOnly)
{
    // Along z: value 150 in the middle (voxels 7, 8 within the slab z ∈ [−2, 2]), 250 at z 4..6
    // (outside it), 20 elsewhere.
    for (int z = 0; z < 16; ++z)
        for (int i = 0; i < 256; ++i)
            voxels[size_t(i + 256 * z)] = (z >= 7 && z <= 8) ? 150 : (z == 12 || z == 13 ? 250 : 20);
    float size[3] = {16, 16, 16};
    ASSERT_TRUE(node->loadVolume(voxels.data(), 16, 16, 16, 255, 0, size));
    unsigned char grey[1024];
    for (int i = 0; i < 256; ++i) {
        grey[4 * i] = grey[4 * i + 1] = grey[4 * i + 2] = static_cast<unsigned char>(i);
        grey[4 * i + 3] = 255;
    }
    node->setVolumeColorTable(grey);
    auto draw = [&](GLenum eEquation, double dPosition) {
        begin();
        node->renderThickSlice(Z_AXIS_BIT, dPosition, 4.0, eEquation, false);
        return gl.frame();
    };
    const QImage mip = draw(GL_MAX, 0.0);
    EXPECT_NEAR(qRed(mip.pixel(32, 32)), 150, 8);
    EXPECT_NEAR(qGreen(mip.pixel(32, 32)), 150, 8);
    const int nQuads = node->thickSliceQuadCount();
    EXPECT_EQ(nQuads, volumeslice::slabQuadCount(-8, 8, 1.0));
    const int nBuilds = node->thickSliceBuildCount();
    // Moving the slab over the bright layer with the same view reuses the quads.
    const QImage moved = draw(GL_MAX, 5.0);
    EXPECT_NEAR(qRed(moved.pixel(32, 32)), 250, 8);
    EXPECT_EQ(node->thickSliceBuildCount(), nBuilds);
    // Rotating the view rebuilds them.
    begin();
    glRotated(10, 0, 1, 0);
    node->renderThickSlice(Z_AXIS_BIT, 0.0, 4.0, GL_MAX, false);
    EXPECT_EQ(node->thickSliceBuildCount(), nBuilds + 1);
    // Composited, the opaque slab shows its nearest quad, not the brightest.
    const QImage composited = draw(GL_FUNC_ADD, 0.0);
    EXPECT_LT(qRed(composited.pixel(32, 32)), 250);
    // Another pass's GL_EQUAL alpha test draws nothing.
    begin();
    glAlphaFunc(GL_EQUAL, 0.5f);
    node->renderThickSlice(Z_AXIS_BIT, 0.0, 4.0, GL_MAX, false);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    EXPECT_EQ(gl.frame().pixel(32, 32), qRgb(0, 0, 0));
}
