// Photon density between images and the surface, the solver core base and the solver widget
// base's mesh, mapping and result operations.

#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/solver/Micro_ART.h"
#include "hxrecon3d/solver/ReconstructionBase.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hximage/CILImage.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace {

constexpr double kDeg = M_PI / 180.0;

// A flat square of side 10 at z = 0 (two triangles) whose four point normals are set by hand:
// vertex k is seen at tilt[k] degrees from the vertical (the stored normal points inwards).
IA3D::mesh tiltedSquare(const double tilt[4])
{
    IA3D::mesh m;
    m.add_point(IA3D::mesh::_Point(-5, -5, 0));
    m.add_point(IA3D::mesh::_Point(5, -5, 0));
    m.add_point(IA3D::mesh::_Point(5, 5, 0));
    m.add_point(IA3D::mesh::_Point(-5, 5, 0));
    m.add_triangle(IA3D::mesh::_Triangle(0, 1, 2));
    m.add_triangle(IA3D::mesh::_Triangle(0, 2, 3));
    // This call has to come before the loop: it creates the point normals that the loop then
    // overwrites, and running it later would replace the hand-set tilts.
    m.calculate_normals();
    // A tilt of 0 gives (0, 0, −1), and 90 gives (−1, 0, 0), a vertex seen edge-on.
    for (int k = 0; k < 4; ++k)
        m.point_normals[static_cast<std::size_t>(k)] =
            IA3D::mesh::_Vector(-std::sin(tilt[k] * kDeg), 0.0, -std::cos(tilt[k] * kDeg));
    return m;
}

// A top view, orthographic, over 40 mm with W pixels, looking from far above.
IA3D::mesh_utils::viewinfo topView(uint64_t W)
{
    // With W = 40 one pixel covers 1 mm, so x = −5 falls at column −5 + 20 = 15. The great camera
    // height makes the line of sight practically vertical at every vertex, so the viewing angle
    // equals the tilt.
    IA3D::mesh_utils::viewinfo v;
    v.orthographic = true;
    v.field_of_view = 40.0;
    v.camera_height = 1e7;
    v.resolution = W;
    return v;
}

// The caller owns the returned image. The tests hold it in a unique_ptr and pass the mapping
// functions a list of plain pointers to it.
CILImage* floatImage(long W, long H, float value)
{
    auto* image = new CILImage;
    image->InitWithType(HXS_DT_FLOAT, W, H);
    float* px = static_cast<float*>(image->get_data());
    for (long i = 0; i < W * H; ++i)
        px[i] = value;
    return image;
}

// The reconstruction itself does nothing, so the tests drive the inherited bounds, grid and
// conversion operations directly.
class TestCore : public Micro_ART {
public:
    using Micro_ART::Micro_ART;
    bool run_Reconstruction(CHXSSequenceWindow*) override { return true; }
};

class PlainWidget : public ReconstructionBase {
public:
    void init() override {}
};

// A grid of 3 × 2 × 2 voxels with values 1..12 in grid order, all active.
fVolumeGrid countingGrid()
{
    // The last index runs fastest, so voxel (i, j, k) holds 4i + 2j + k + 1; voxel (2, 0, 1) holds
    // 10. All values exceed the threshold 0 given to update, which makes all 12 voxels active.
    fVolumeGrid g(3, 2, 2);
    double v = 1.0;
    for (auto& plane : g.values)
        for (auto& row : plane)
            for (double& x : row)
                x = v++;
    g.maxValue = 12.0;
    g.update(0.0);
    return g;
}

} // namespace

TEST(PhotonDensityCoefficient, Coefs_TableOfViewingCosines)
{
    // The coefficient falls with the viewing cosine and is 0 for a surface seen edge-on or from
    // behind, as the last two cases check.
    struct Case {
        double q, coef;
    } cases[] = {{1.0, 5.955421}, {0.866025, 5.815360}, {0.5, 5.273927}, {0.1, 2.449022}, {0.0, 0.0}, {-0.3, 0.0}};
    VTNT::Vector<double> q(6);
    for (int i = 0; i < 6; ++i)
        q[i] = cases[i].q;
    const VTNT::Vector<double> c = GetReconInputFromData::getPhotonDensityToRadianceCoefs(q, 1.4, 0.493478);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(c[i], cases[i].coef, 1e-5) << cases[i].q;
}

TEST(SurfaceMapping, PhotonDensity_AngleLimitBorderAndNegativeRadiance)
{
    const double tilt[4] = {0.0, 75.0, 90.0, 30.0};
    Recon3DInfo info;
    info.m_oMesh = tiltedSquare(tilt);
    info.m_fReflectionCoef = 0.493478f;
    IA3D::mesh_utils::viewinfo view = topView(40);
    std::unique_ptr<CILImage> bright(floatImage(40, 40, 100.0f));
    std::vector<CILImage*> images{bright.get()};
    // The prefill of −7 is a value the mapping can't produce, so an entry it failed to write would
    // show.
    std::vector<std::vector<float>> values(1, std::vector<float>(4, -7.0f));

    ASSERT_TRUE(GetReconInputFromData::mapPhotonDensitytoSurface(info, values, images, view, 0.0));
    VTNT::Vector<double> ones(1, 1.0);
    const double coef0 = GetReconInputFromData::getPhotonDensityToRadianceCoefs(ones, 1.4, 0.493478)[0];
    // Density is radiance divided by the coefficient of the viewing angle: 100 / 5.955421 ≈ 16.79
    // for the vertex seen straight on.
    EXPECT_NEAR(values[0][0], 100.0 / coef0, 1e-3);
    EXPECT_GT(values[0][1], 0.0f);   // 75° is kept without a limit
    EXPECT_EQ(values[0][2], 0.0f);   // edge-on: coefficient 0, value 0
    EXPECT_GT(values[0][3], 0.0f);

    // With the limit cos 70° the vertex seen at 75° drops out.
    ASSERT_TRUE(GetReconInputFromData::mapPhotonDensitytoSurface(info, values, images, view, std::cos(70 * kDeg)));
    // The last argument is the smallest cosine accepted: cos 75° ≈ 0.259 lies below cos 70° ≈
    // 0.342, while cos 30° ≈ 0.866 lies above it.
    EXPECT_EQ(values[0][1], 0.0f);
    EXPECT_GT(values[0][3], 0.0f);

    // Negative radiance never becomes a negative density.
    std::unique_ptr<CILImage> dark(floatImage(40, 40, -5.0f));
    std::vector<CILImage*> darkImages{dark.get()};
    ASSERT_TRUE(GetReconInputFromData::mapPhotonDensitytoSurface(info, values, darkImages, view, 0.0));
    EXPECT_EQ(values[0][0], 0.0f);

    // A vertex projected outside the image samples the border pixel: a field of view smaller
    // than the square puts the corners outside.
    std::unique_ptr<CILImage> ramp(floatImage(8, 8, 0.0f));
    // Each pixel holds 1 + column + 10 · row, so a sampled value tells which pixel it came from.
    float* px = static_cast<float*>(ramp->get_data());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            px[r * 8 + c] = static_cast<float>(1 + c + 10 * r);
    std::vector<CILImage*> rampImages{ramp.get()};
    IA3D::mesh_utils::viewinfo narrow = topView(8);
    // At 0.5 mm per pixel the corner x = −5 would fall at column (−5 + 2) / 0.5 = −6 and x = 5 at
    // column 14; they are clamped to 0 and 7.
    narrow.field_of_view = 4.0;
    std::vector<std::vector<float>> sampled(1, std::vector<float>(4, -1.0f));
    ASSERT_TRUE(GetReconInputFromData::mapNTFPhotonDensitytoSurface(info, sampled, rampImages, narrow, 0.0));
    EXPECT_FLOAT_EQ(sampled[0][0], 1.0f);                 // (−5, −5): top-left pixel
    // This vertex is tilted by 90° and still gets the full pixel value, since this mapping doesn't
    // divide by the angle coefficient as mapPhotonDensitytoSurface does.
    EXPECT_FLOAT_EQ(sampled[0][2], static_cast<float>(8 + 70)); // (5, 5): bottom-right pixel
}

TEST(SurfaceMapping, BadImageLists_FalseAndValuesKept)
{
    const double tilt[4] = {0, 0, 0, 0};
    Recon3DInfo info;
    info.m_oMesh = tiltedSquare(tilt);
    IA3D::mesh_utils::viewinfo view = topView(16);
    // The value 3 marks the lists, so the loop at the end can tell that a refused call wrote
    // nothing.
    std::vector<std::vector<float>> values(2, std::vector<float>(4, 3.0f));
    std::vector<CILImage*> none;
    EXPECT_FALSE(GetReconInputFromData::mapPhotonDensitytoSurface(info, values, none, view, 0.0));
    std::unique_ptr<CILImage> square(floatImage(16, 16, 1.0f));
    std::unique_ptr<CILImage> other(floatImage(8, 8, 1.0f));
    std::unique_ptr<CILImage> wide(floatImage(16, 8, 1.0f));
    // There are as many images as value lists, so the differing sizes are what gets this call
    // refused.
    std::vector<CILImage*> mixed{square.get(), other.get()};
    EXPECT_FALSE(GetReconInputFromData::mapPhotonDensitytoSurface(info, values, mixed, view, 0.0));
    std::vector<CILImage*> notSquare{wide.get()};
    EXPECT_FALSE(GetReconInputFromData::mapNTFPhotonDensitytoSurface(info, values, notSquare, view, 0.0));
    for (const auto& list : values)
        for (const float v : list)
            EXPECT_EQ(v, 3.0f);
}

TEST(SurfaceMapping, ProjectMeshToImage_MarksWithinOneRadian)
{
    // One radian is about 57.3°, so the tilts 57 and 58 lie just on either side of the limit.
    const double tilt[4] = {57.0, 58.0, 0.0, 20.0};
    IA3D::mesh m = tiltedSquare(tilt);
    IA3D::mesh_utils::viewinfo view = topView(40);
    CILImage mask;
    // The mask starts as a float image on purpose: the projection has to turn it into 8-bit
    // pixels, and the pixel pointer may only be taken after that.
    mask.InitWithType(HXS_DT_FLOAT, 40, 40);
    ASSERT_TRUE(GetReconInputFromData::projectMeshToImage(&mask, m, view));
    ASSERT_EQ(mask.getDataType(), HXS_DT_UINT8);
    const uint8_t* px = static_cast<const uint8_t*>(mask.get_data());
    // Vertex (−5, −5) lies at pixel (15, 15), (5, −5) at (25, 15), (5, 5) at (25, 25).
    EXPECT_EQ(px[15 * 40 + 15], 255);
    EXPECT_EQ(px[15 * 40 + 25], 0);
    EXPECT_EQ(px[25 * 40 + 25], 255);
}

TEST(SurfaceMapping, WeightedDetectorsAndImageOfDensities)
{
    const double tilt[4] = {0, 0, 0, 0};
    Recon3DInfo info;
    info.m_oMesh = tiltedSquare(tilt);
    // The info holds the field of view in centimetres and the view in millimetres; 4 cm and 40 mm
    // must agree.
    info.m_dFieldOfView = 4.0; // cm
    IA3D::mesh_utils::viewinfo view = topView(40);
    std::unique_ptr<CILImage> image(floatImage(40, 40, 0.0f));
    std::vector<CILImage*> images{image.get()};
    std::vector<std::vector<float>> values{{1.0f, 2.0f, 3.0f, 4.0f}};
    ASSERT_TRUE(GetReconInputFromData::mapWeightedDetectorstoSurface(info, values, images, view, 0.0));
    const float* px = static_cast<const float*>(image->get_data());
    EXPECT_EQ(px[15 * 40 + 15], 1.0f);
    EXPECT_EQ(px[14 * 40 + 16], 1.0f); // the block around the vertex
    EXPECT_EQ(px[25 * 40 + 25], 3.0f);
    EXPECT_EQ(px[0], 0.0f);

    // Back to radiance on the grid: inside the square the values interpolate, outside 0.
    ASSERT_TRUE(GetReconInputFromData::mapPhotonDensitytoImage(info, values, images, view, 0.0));
    ASSERT_EQ(image->getWidth(), 40);
    const float* out = static_cast<const float*>(image->get_data());
    // Row 19, column 20 lies close to the centre of the square, whereas row 2, column 2 is about
    // 18 mm from the centre on both axes and so outside it.
    EXPECT_GT(out[19 * 40 + 20], 0.0f);
    EXPECT_EQ(out[2 * 40 + 2], 0.0f);
}

TEST(Micro_ART, Construction_BoundsWithZeroFloorAndNoSamplesThrow)
{
    Recon3DInfo info;
    // Vertex 3 appears in no sample list, so its 10, 10 and −2 must not widen the bounds. The
    // lower z bound is 0 although the lowest sampled vertex is at z = 5.
    info.m_oMesh.points = {{-1, 2, 5}, {3, -4, 7}, {0, 0, 9}, {10, 10, -2}};
    std::vector<std::vector<float>> simulated(2), measured(2);
    std::vector<std::vector<SampledVertices>> samples(2);
    samples[0].resize(2);
    samples[0][0].m_nVertexIndex = 0;
    samples[0][1].m_nVertexIndex = 1;
    samples[1].resize(1);
    samples[1][0].m_nVertexIndex = 2;
    TestCore core(info, simulated, measured, samples);
    ASSERT_EQ(core.bounds().size(), 3u);
    EXPECT_EQ(core.bounds()[0], std::make_pair(-1.0, 3.0));
    EXPECT_EQ(core.bounds()[1], std::make_pair(-4.0, 2.0));
    EXPECT_EQ(core.bounds()[2], std::make_pair(0.0, 9.0));
    EXPECT_EQ(core.getChi2(), 0.0f);
    // An empty system must yield an empty solution and leave the access order empty.
    VTNT::Matrix<float> G;
    VTNT::Vector<float> b, x;
    std::vector<int> order;
    EXPECT_EQ(core.run_Micro_ART(G, b, x, order).dim(), 0);
    EXPECT_EQ(core.getAccessOrder().dim(), 0);

    // Without any sample list the constructor throws an int.
    std::vector<std::vector<SampledVertices>> none;
    EXPECT_THROW(TestCore(info, simulated, measured, none), int);
}

TEST(Micro_ART, Update3Dview_FillsActiveVoxelsAndSignals)
{
    Recon3DInfo info;
    info.m_oMesh.points = {{0, 0, 1}};
    std::vector<std::vector<float>> simulated(1), measured(1);
    std::vector<std::vector<SampledVertices>> samples(1, std::vector<SampledVertices>(1));
    samples[0][0].m_nVertexIndex = 0;
    TestCore core(info, simulated, measured, samples);
    *core.volumeGrid() = countingGrid();
    // The spy has to be connected before the first update, or the signal would be missed.
    QSignalSpy spy(&core, SIGNAL(_update3Dview()));

    VTNT::Vector<float> longer(20, 0.5f); // longer than the 12 active voxels
    core.update3Dview(nullptr, longer);
    EXPECT_EQ(spy.count(), 1);
    // This is the twelfth and last active voxel; the eight surplus entries of the vector are
    // ignored.
    EXPECT_EQ(core.volumeGrid()->values[2][1][1], 0.5);

    VTNT::Vector<float> shorter(2, 9.0f);
    // Entries go to the active voxels in grid order, so two values reach only the voxels (0, 0, 0)
    // and (0, 0, 1).
    core.update3Dview(nullptr, shorter);
    EXPECT_EQ(core.volumeGrid()->values[0][0][0], 9.0);
    EXPECT_EQ(core.volumeGrid()->values[0][0][1], 9.0);
    EXPECT_EQ(core.volumeGrid()->values[0][1][0], 0.5); // beyond x: unchanged
}

TEST(Micro_ART, VolumeConversions_RoundTripAndSizeCheck)
{
    Recon3DInfo info;
    info.m_oMesh.points = {{0, 0, 1}};
    std::vector<std::vector<float>> simulated(1), measured(1);
    std::vector<std::vector<SampledVertices>> samples(1, std::vector<SampledVertices>(1));
    samples[0][0].m_nVertexIndex = 0;
    TestCore core(info, simulated, measured, samples);
    fVolumeGrid grid = countingGrid();
    *core.volumeGrid() = grid;

    VTNT::Volume<float> volume;
    core.convertToVTNT(grid, volume);
    ASSERT_EQ(volume.dim3(), 2);
    // The volume is indexed z, x, y, whereas the grid is indexed x, y, z. Voxel (2, 0, 1) holds 4
    // · 2 + 2 · 0 + 1 + 1 = 10.
    EXPECT_EQ(volume[1][2][0], 10.0f); // voxel (2, 0, 1)
    fVolumeGrid back;
    ASSERT_TRUE(core.convertFromVTNT(volume, back));
    for (unsigned long i = 0; i < 3; ++i)
        for (unsigned long j = 0; j < 2; ++j)
            for (unsigned long k = 0; k < 2; ++k)
                EXPECT_EQ(back.values[i][j][k], grid.values[i][j][k]);
    EXPECT_EQ(back.getNumberSource(), 12u);

    // Eight voxels can't fill a grid of 3 × 2 × 2, so the conversion refuses.
    VTNT::Volume<float> wrong(2, 2, 2);
    EXPECT_FALSE(core.convertFromVTNT(wrong, back));

    // The source volume keeps the voxels above 1 % of the maximum.
    fVolumeGrid out;
    // The maximum is 12, which puts the threshold at 0.12, below even the smallest voxel value of
    // 1.
    core.getSourceVolume(out);
    EXPECT_GT(out.getNumberSource(), 0u);
}

TEST(ReconstructionBase, Set3DMesh_ThrowsWithoutPointsAndSharesTheMesh)
{
    PlainWidget w;
    C3DMesh empty("empty");
    EXPECT_THROW(w.set3DMesh(&empty), QString);
    // EXPECT_THROW checks only the type, so the call is repeated to compare the message.
    try {
        w.set3DMesh(&empty);
    } catch (const QString& text) {
        EXPECT_EQ(text, "3D Mesh doesn't have vertices or mesh converting errors...");
    }

    C3DMesh mesh("surface");
    std::vector<Coord3d> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.setVertexInfo(vertices);
    std::vector<triangle> faces{{0, 1, 2}};
    const float colour[3] = {0.5f, 0.5f, 0.5f};
    mesh.addFaceSet(faces, colour);
    Recon3DInfo info;
    w.m_pReconInfo = &info;
    // The mesh goes both into the widget's own copy and into the info it points to, which is why
    // the pointer is set first.
    EXPECT_TRUE(w.set3DMesh(&mesh));
    EXPECT_EQ(w.m_oIAMesh.points.size(), 3u);
    EXPECT_EQ(info.m_oMesh.points.size(), 3u);
    // A surface without points after that one: the throw leaves neither copy of the earlier one.
    EXPECT_THROW(w.set3DMesh(&empty), QString);
    EXPECT_TRUE(w.m_oIAMesh.points.empty());
    EXPECT_TRUE(info.m_oMesh.points.empty());
    // The info is declared after the widget and so destroyed before it; clearing the pointer keeps
    // the widget from being left with a dangling one. The next test does the same.
    w.m_pReconInfo = nullptr;
}

TEST(ReconstructionBase, MapPhotonDensity_UnequalClicksPerViewFalse)
{
    PlainWidget w;
    Recon3DInfo info;
    w.m_pReconInfo = &info;
    EXPECT_TRUE(w.mapPhotonDensity()); // no view at all
    for (const char* click : {"1", "2", "3", "4", "5"})
        w.m_oSelectedSeqInfo.m_mapClicks.insert(click, new DataClickInfo);
    // The map keeps several clicks under one key: two for view 0 and three for view 30. The
    // unequal counts make the mapping fail.
    w.m_oSelectedSeqInfo.m_mapViews.insert(0, "1");
    w.m_oSelectedSeqInfo.m_mapViews.insert(0, "2");
    w.m_oSelectedSeqInfo.m_mapViews.insert(30, "3");
    w.m_oSelectedSeqInfo.m_mapViews.insert(30, "4");
    w.m_oSelectedSeqInfo.m_mapViews.insert(30, "5");
    EXPECT_FALSE(w.mapPhotonDensity());
    w.m_pReconInfo = nullptr;
}

TEST(ReconstructionBase, GetSourceVolume_EmptyGridLeavesVolume)
{
    PlainWidget w;
    C3DVolume volume("Original");
    w.getSourceVolume(volume);
    EXPECT_TRUE(volume.voxels().empty());
    // Once the result grid has voxels, the volume gets one for each of its 3 × 2 × 2 cells.
    w.m_oResultGrid = countingGrid();
    w.getSourceVolume(volume);
    EXPECT_EQ(volume.voxels().size(), 12u);
}

TEST(ReconstructionBase, InitKernalVoxel_FillsSmoothingAndStructuringKernels)
{
    PlainWidget w;
    w.initKernalVoxel();
    // The kernels are static members of CIsoSurface, so what this call fills is shared and
    // outlives the widget.
    const fVolumeGrid& k1 = CIsoSurface::kernal1;
    ASSERT_EQ(k1.valuesX(), 3u);
    EXPECT_EQ(k1.values[1][1][1], 1.0);
    // The weights are e to the power of minus the squared distance from the centre: 1 for a face
    // neighbour, 2 for an edge, 3 for a corner. The expected values are float literals widened to
    // double, because an exact comparison with a double literal would fail.
    EXPECT_EQ(k1.values[0][1][1], static_cast<double>(0.367879f));
    EXPECT_EQ(k1.values[0][0][1], static_cast<double>(0.135335f));
    EXPECT_EQ(k1.values[0][0][0], static_cast<double>(0.049787f));
    const bVolumeGrid& k2 = CIsoSurface::kernal2;
    int on = 0;
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 3; ++j)
            for (uint64_t k = 0; k < 3; ++k)
                on += k2.isOn(i, j, k) ? 1 : 0;
    // Seven voxels are on: the centre and its six face neighbours. Edge neighbours such as (0, 0,
    // 1) stay off.
    EXPECT_EQ(on, 7);
    EXPECT_TRUE(k2.isOn(1, 1, 0));
    EXPECT_FALSE(k2.isOn(0, 0, 1));
}
