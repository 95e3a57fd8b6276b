// Conversions between scene meshes and volumes and the algorithm meshes and grids, and the
// comparison of two voxel solutions.

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(MeshConversion, SceneAndAlgorithmMesh_RoundTripKeepsOrderColourAndOpacity)
{
    IA3D::mesh body = meshfixtures::ellipsoid(5, 4, 3, 8, 16);
    // An opacity of 0.5 is exact in float and can be compared strictly; 0.2 is not, hence the
    // tolerance on red after the round trip.
    body.set_color(0.2, 0.4, 0.6, 0.5);
    C3DMesh scene(QStringLiteral("Body"));
    ASSERT_TRUE(VolumeSurfaceConversion::convert(body, scene));
    EXPECT_FLOAT_EQ(scene.getOpacity(), 0.5f);
    IA3D::mesh back;
    ASSERT_TRUE(VolumeSurfaceConversion::convert(scene, back));
    ASSERT_EQ(back.points.size(), body.points.size());
    ASSERT_EQ(back.triangles.size(), body.triangles.size());
    for (size_t n = 0; n < body.points.size(); ++n)
        EXPECT_NEAR(back.points[n].y, body.points[n].y, 1e-5);
    // One corner of one triangle stands as a sample that corner order, and with it the winding,
    // survives.
    EXPECT_EQ(back.triangles[7].t2, body.triangles[7].t2);
    EXPECT_NEAR(back.color.red, 0.2, 1e-6);
    EXPECT_NEAR(back.color.opacity, 0.5, 1e-6);
    EXPECT_EQ(back.point_normals.size(), back.points.size());
    EXPECT_NEAR(back.z_range.second, 3.0, 1e-5);

    // A scene mesh without geometry or a set colour: the result falls back to grey 0.8, while the
    // opacity is still taken from the scene.
    C3DMesh bare(QString{});
    bare.setOpacity(0.25f);
    IA3D::mesh grey;
    VolumeSurfaceConversion::convert(bare, grey);
    EXPECT_DOUBLE_EQ(grey.color.red, 0.8);
    EXPECT_DOUBLE_EQ(grey.color.blue, 0.8);
    EXPECT_DOUBLE_EQ(grey.color.opacity, 0.25);
}

TEST(VolumeConversion, GridToVolumeAndBack_PositionsIdsAndIntensities)
{
    fVolumeGrid g(4, 3, 2);
    g.xOrigin = 1.0;
    g.yOrigin = 2.0;
    g.zOrigin = 3.0;
    g.xGridsize = g.yGridsize = g.zGridsize = 0.5;
    g.values[0][0][0] = 2.0;
    g.values[3][2][1] = 6.0;
    // The cells were written directly into the array, so update has to follow the last write and
    // precede the conversion.
    g.update(0.0);

    C3DVolume volume(QStringLiteral("Source"));
    ASSERT_TRUE(VolumeSurfaceConversion::convert(g, volume, false));
    ASSERT_EQ(volume.voxels().size(), 2u);
    // Cell [3][2][1] lies at origin plus index times spacing: x = 1 + 3 · 0.5 = 2.5 and z = 3 + 1
    // · 0.5 = 3.5. Cells left at zero produce no voxel.
    EXPECT_FLOAT_EQ(volume.voxels()[1].x, 2.5f);
    EXPECT_FLOAT_EQ(volume.voxels()[1].z, 3.5f);
    EXPECT_FLOAT_EQ(volume.voxels()[1].intensity, 6.0f);
    EXPECT_FLOAT_EQ(volume.getVoxelSize(), 0.5f);
    EXPECT_FLOAT_EQ(volume.getAttribMaxValue(), 6.0f);

    C3DVolume unit(QStringLiteral("Unit"));
    // With the last argument true the stored values are replaced by 1, so the cell holding 2.0
    // comes out as 1.0.
    ASSERT_TRUE(VolumeSurfaceConversion::convert(g, unit, true));
    EXPECT_FLOAT_EQ(unit.voxels()[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(unit.getAttribMinValue(), 1.0f);
    // A set drops duplicates, so any identifier reused within or between the two volumes would
    // bring the count below 2 + 2 = 4.
    QSet<long long> ids;
    for (const auto& v : volume.voxels())
        ids.insert(v.id);
    for (const auto& v : unit.voxels())
        ids.insert(v.id);
    EXPECT_EQ(ids.size(), 4); // every converted voxel gets a new identifier

    fVolumeGrid back;
    ASSERT_TRUE(VolumeSurfaceConversion::convert(volume, back));
    EXPECT_EQ(back.numberSource, 2u);
    // The two intensities survive the way back: 2 + 6 = 8.
    EXPECT_NEAR(back.sumValue, 8.0, 1e-6);
    EXPECT_NEAR(back.xOrigin, 1.0, 1e-6);

    // After a refinement the count and the list differ: the volume follows the list.
    fVolumeGrid refined(g);
    refined.refineVolume();
    C3DVolume fromRefined(QStringLiteral("Refined"));
    ASSERT_TRUE(VolumeSurfaceConversion::convert(refined, fromRefined, false));
    EXPECT_EQ(fromRefined.voxels().size(), size_t(refined.activeVoxelList.size()));

    fVolumeGrid empty(2, 2, 2);
    EXPECT_FALSE(VolumeSurfaceConversion::convert(empty, volume, false));
    EXPECT_EQ(volume.voxels().size(), 2u); // the old voxels stay
}

TEST(VolumeConversion, InsideSurface_OutsideVoxelsDroppedTotalKept)
{
    // Facets cut slightly inside the true sphere; the fine division keeps the outermost wanted
    // centres, at ±3.5, within the surface of radius 4.
    IA3D::mesh body = meshfixtures::ellipsoid(4, 4, 4, 24, 48);
    fVolumeGrid g(12, 1, 1);
    // Twelve cells in a row along x, centred from −5.5 to 5.5. Two at each end lie beyond the
    // radius of 4, which leaves eight.
    g.xOrigin = -5.5;
    for (int i = 0; i < 12; ++i)
        g.values[size_t(i)][0][0] = 1.0;
    g.update(0.0);
    IA3D::mesh_utils::viewinfo view;
    view.orthographic = true;
    view.field_of_view = 20.0;
    view.resolution = 200;
    C3DVolume volume(QStringLiteral("Inside"));
    ASSERT_TRUE(VolumeSurfaceConversion::convert(g, volume, body, view, false));
    EXPECT_EQ(volume.voxels().size(), 8u); // centres -3.5 ... 3.5
    float total = 0.0f;
    for (const auto& v : volume.voxels())
        total += v.intensity;
    // The eight remaining cells held 8 in total, yet the sum must still be 12, so they average 1.5
    // after conversion.
    EXPECT_NEAR(total, 12.0f, 1e-4f);
    // The conversion writes its scale into the grid passed to it, so g is changed by the call. The
    // volume carries the same factor as a float.
    EXPECT_NE(g.factor, 1.0) << "four of the twelve cells were dropped";
    EXPECT_FLOAT_EQ(volume.getMeasurementScaleFactor(), float(g.factor));
    EXPECT_FLOAT_EQ(C3DVolume(volume).getMeasurementScaleFactor(), float(g.factor)) << "copies keep it";
}

TEST(VoxelSolutions, Compare_SameEmptyAndShifted)
{
    std::vector<C3DVolume::Voxel> a(2), b(1), none;
    // Intensities 3 and 4 give a root of summed squares of 5, which keeps the expected figures
    // below whole.
    a[0].x = 0.5f, a[0].y = 0.5f, a[0].z = 0.5f, a[0].intensity = 3.0f;
    a[1].x = 1.5f, a[1].y = 0.5f, a[1].z = 0.5f, a[1].intensity = 4.0f;
    b[0] = a[0];
    const Coord3d lo{0, 0, 0}, hi{2, 1, 1};
    // Reused for all three comparisons, so each call has to overwrite both figures.
    SVoxelSolutionCompareResult r;
    ASSERT_TRUE(compareVoxelSolutions(a, a, lo, hi, 1.0f, r));
    EXPECT_DOUBLE_EQ(r.dRelativeDifference, 0.0);
    EXPECT_DOUBLE_EQ(r.dAbsoluteDifference, 0.0);
    compareVoxelSolutions(none, a, lo, hi, 1.0f, r);
    // The first solution is the reference. When it is empty there is nothing to divide by, and −1
    // marks the relative figure as undefined; the absolute one is still √(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(r.dRelativeDifference, -1.0);
    EXPECT_DOUBLE_EQ(r.dAbsoluteDifference, 5.0);
    compareVoxelSolutions(a, b, lo, hi, 1.0f, r);
    EXPECT_DOUBLE_EQ(r.dAbsoluteDifference, 4.0);
    // Only the voxel of intensity 4 is missing from b, so the difference is 4, and relative to the
    // reference's 5 that is 80 percent.
    EXPECT_DOUBLE_EQ(r.dRelativeDifference, 80.0);
}
