// The road of a subject surface through the toolkit during the organ-atlas fit, on generated
// meshes: decimation and clean-up, erosion, the largest region, hole closing, voxelisation and
// polygonisation, the polynomial fit, the parametric atlas fit and the displacement field that
// carries an organ of the atlas into the subject.
#include "MeshFixtures.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/mesh_displacement.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh_decimate.h"
#include "hxmeshvolume/mesh/mesh_erode.h"
#include "hxmeshvolume/mesh/mesh_utils.h"
#include "hxmeshvolume/voxel/mesh_voxel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using IA3D::mesh;
using P = mesh::_Point;

const std::vector<double> kChange = {1.1, 0.9, 1.05, 2.0, -3.0, 1.0, 0.0, 0.0, 10.0 * M_PI / 180.0};

// The inverse of the change, exactly.
void applyInverseChange(mesh& m)
{
    mesh scratch;
    IA3D::mesh_transform t(scratch, scratch, 9);
    t.at = kChange;
    t.make_matrices();
    IA2D::matrix<double> inv = t.A;
    ASSERT_TRUE(IA2D::nr_gauss_jordan(inv));
    for (P& p : m.points) {
        const double x = p.x - t.t[0], y = p.y - t.t[1], z = p.z - t.t[2];
        p = P(inv.at(0, 0) * x + inv.at(0, 1) * y + inv.at(0, 2) * z, inv.at(1, 0) * x + inv.at(1, 1) * y + inv.at(1, 2) * z,
              inv.at(2, 0) * x + inv.at(2, 1) * y + inv.at(2, 2) * z);
    }
    m.calculate_normals();
    m.calculate_bounding_box();
}

mesh subject()
{
    mesh m = meshfixtures::mouse(6000);
    // a hole: the triangles around one point of the flank
    const int hole = static_cast<int>(m.points.size() / 3);
    std::vector<mesh::_Triangle> kept;
    for (const mesh::_Triangle& t : m.triangles)
        if (t.t1 != hole && t.t2 != hole && t.t3 != hole)
            kept.push_back(t);
    m.triangles = kept;
    // a thin tail beyond the back end and a detached blob
    meshfixtures::append(m, meshfixtures::box(P(-2, 52, -0.3), P(2, 70, 0.3)));
    meshfixtures::append(m, meshfixtures::ellipsoid(3, 3, 3, 6, 10, P(60, 0, 0)));
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

TEST(AtlasRoad, SubjectThroughTheToolkit_OrganLandsWhereTheChangePutsIt)
{
    mesh s = subject();
    // Decimation to 60 % of the points, no noise, and clean-up.
    {
        IA3D::mesh_decimate d(s, false);
        d.find_neighbours();
        d.calculateQ();
        d.select_pairs(0.0);
        d.decimate(static_cast<int>(s.points.size() * 0.4));
    }
    s.remove_degenerate_triangles();
    s.remove_unused_points();
    // Erosion: the tail collapses.
    {
        IA3D::mesh_erode e(s);
        e.find_centroids();
        e.find_opposed_triangles(2.0, -0.4);
        e.find_neighbours();
        EXPECT_GT(e.find_connected_regions(), 0);
        e.implode_connected_regions();
    }
    s.remove_degenerate_triangles();
    s.remove_unused_points();
    s.calculate_normals();
    s.calculate_bounding_box();
    EXPECT_LT(s.y_range.second, 55.0);
    // The largest region: the blob goes.
    {
        IA3D::mesh_utils u(s);
        u.sort_triangles();
        u.fill_triangle_graph();
        EXPECT_GE(u.find_regions(), 2u);
        u.remove_small_regions();
    }
    s.remove_unused_points();
    s.calculate_normals();
    s.calculate_bounding_box();
    EXPECT_LT(s.x_range.second, 25.0);
    // Hole closing: every edge then shared twice.
    {
        IA3D::mesh_utils u(s);
        u.find_all_edges();
        u.find_edges_around_holes();
        EXPECT_GE(u.find_connected_edges_around_holes(), 1u);
        u.close_holes();
    }
    s.calculate_normals();
    s.calculate_bounding_box();
    EXPECT_TRUE(meshfixtures::isClosed(s));
    // Voxelisation at a hundredth of the extent per axis, bottom closed, polygonised back.
    {
        IA3D::mesh_voxel v(s);
        const double ex = s.x_range.second - s.x_range.first, ey = s.y_range.second - s.y_range.first,
                     ez = s.z_range.second - s.z_range.first;
        v.make_voxels(ex / 100, ey / 100, ez / 100, 0, 30, IA3D::mesh_voxel::polyline);
        ASSERT_GE(v.first_slice, 0);
        v.close_bottom();
        v.polygonize(4.0 / 100.0 * std::max({ex, ey, ez}), s, s.get_center());
    }
    s.calculate_normals();
    s.calculate_bounding_box();
    EXPECT_TRUE(meshfixtures::isClosed(s));
    // The polynomial of order 4: about 0 at the centroids.
    {
        IA3D::mesh_fit fit(s, 4, 4.0);
        fit.find_centroids();
        fit.make_M();
        ASSERT_TRUE(fit.calculate_a());
        double mean = 0.0;
        for (const P& c : fit.centroids)
            mean += std::fabs(fit.calc_point(c));
        EXPECT_LT(mean / static_cast<double>(fit.centroids.size()), 0.5);
    }
    // The atlas skin: the ellipsoid under the inverse change, so that the fit finds the change.
    mesh skin = meshfixtures::mouse(3000);
    applyInverseChange(skin);
    IA3D::mesh_transform tr(s, skin, 9);
    ASSERT_TRUE(tr.find(false));
    const std::vector<double> at = tr.get_at();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(at[static_cast<std::size_t>(k)], kChange[static_cast<std::size_t>(k)], 0.02 * kChange[static_cast<std::size_t>(k)]) << k;
    EXPECT_NEAR(at[8], kChange[8], M_PI / 180.0);
    const double voxelStep = 2.0;
    for (int k = 3; k < 6; ++k)
        EXPECT_NEAR(at[static_cast<std::size_t>(k)], kChange[static_cast<std::size_t>(k)], voxelStep) << k;
    for (int k = 6; k < 9; ++k)
        EXPECT_LE(std::fabs(at[static_cast<std::size_t>(k)]), 0.5235988 + 1e-6);
    mesh fittedSkin = skin;
    tr.transform(fittedSkin);
    fittedSkin.calculate_normals();
    fittedSkin.calculate_bounding_box();
    // The displacement field between the fitted skin and the subject.
    // The skin's normals point inwards, so its polynomial is positive inside.
    mesh skinCopy = skin;
    IA3D::mesh_fit atlasPoly(skinCopy, 4, 4.0);
    atlasPoly.find_centroids();
    atlasPoly.make_M();
    ASSERT_TRUE(atlasPoly.calculate_a());
    IA3D::mesh_displacement field(s, fittedSkin, voxelStep);
    matrix identity;
    identity.loadIdentity();
    ASSERT_TRUE(field.setAtlasTransformation(&identity));
    field.calc_displacements();
    field.make_voxel_array();
    EXPECT_TRUE(field.fill_voxel_array(atlasPoly.get_a(), at, {0, 0, 0}, {}));
    field.calculate_W();
    field.interpolate();
    EXPECT_TRUE(field.fill_voxel_array(atlasPoly.get_a(), at, {0, 0, 0}, {}));
    const IA3D::array3D<IA3D::mesh_displacement::voxel> kept = field.get_voxels();
    // An organ of the atlas: a small sphere inside the skin, in atlas space.
    const P organCentre(2.0, 12.0, -1.0);
    mesh organ = meshfixtures::ellipsoid(3, 3, 3, 6, 10, organCentre);
    applyInverseChange(organ);
    IA3D::mesh_transform parametric(s, skin, 9);
    parametric.transform(organ, at);
    IA3D::mesh_displacement apply(organ, organ, 2.0);
    apply.set_voxels(kept);
    apply.transform_atlas_from_voxel_array(organ);
    const P moved = organ.get_center();
    mesh truth = meshfixtures::ellipsoid(3, 3, 3, 6, 10, organCentre);
    const P expected = truth.get_center();
    EXPECT_NEAR(moved.x, expected.x, voxelStep);
    EXPECT_NEAR(moved.y, expected.y, voxelStep);
    EXPECT_NEAR(moved.z, expected.z, voxelStep);
}

} // namespace
