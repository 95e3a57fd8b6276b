// The parametric atlas transform and its search, the displacement field and the rigid moves.
#include "LiteralForms.h"
#include "MeshFixtures.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/mesh_displacement.h"
#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using IA3D::mesh;
using P = mesh::_Point;

// The tolerance applies to each axis on its own, not to the distance between the points. A
// tolerance of 0.0 demands equal coordinates.
void expectNear(const P& a, const P& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

VTNT::Vector<float> floats(std::initializer_list<float> v)
{
    // The vector gets its full length here because the loop below writes by index and cannot grow
    // it.
    VTNT::Vector<float> out(static_cast<VTNT::Subscript>(v.size()));
    VTNT::Subscript i = 0;
    for (float f : v)
        out[i++] = f;
    return out;
}

TEST(AtlasTransform, InitialAndReversed_IdentityAndRestored)
{
    mesh target = meshfixtures::mouse(800), atlas = target;
    IA3D::mesh_transform t(target, atlas, 9);
    // transform() writes into its argument, so it works on a copy and the atlas stays as the
    // reference. The zero tolerance below means that the initial parameters must not add even a
    // rounding error.
    mesh copy = atlas;
    t.transform(copy);
    for (std::size_t i = 0; i < copy.points.size(); ++i)
        expectNear(copy.points[i], atlas.points[i], 0.0);
    // The nine values are three scales, three shifts and three angles. Reversing inverts a scale
    // (2.0 becomes 0.5) and negates an angle (0.1 becomes -0.1), and doing it twice must bring
    // back all nine.
    t.at = {2.0, 4.0, 0.5, 1, 2, 3, 0.1, 0.2, 0.3};
    const std::vector<double> at = t.at;
    t.reverse_at();
    EXPECT_DOUBLE_EQ(t.at[0], 0.5);
    EXPECT_EQ(t.at[6], -0.1);
    t.reverse_at();
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_DOUBLE_EQ(t.at[k], at[k]);
    // The argument's own contents do not matter: the cube comes back with the atlas's points and
    // triangles, so transform() replaces the mesh it is given.
    mesh other = meshfixtures::unitCube();
    t.transform(other);
    EXPECT_EQ(other.triangles.size(), atlas.triangles.size());
    EXPECT_EQ(other.points.size(), atlas.points.size());
}

TEST(AtlasTransform, Residuals_CountsSizesAndLiteralForm)
{
    mesh target = meshfixtures::ellipsoid(10, 20, 8, 16, 33); // 497 points
    mesh atlas = meshfixtures::ellipsoid(11, 19, 8.5, 12, 27); // 299 points
    ASSERT_EQ(target.points.size(), 497u);
    ASSERT_EQ(atlas.points.size(), 299u);
    IA3D::mesh_transform t(target, atlas, 6);
    const VTNT::Vector<float> r = t.calc_C(floats({0.5f, -0.3f, 0.2f, 0.05f, -0.02f, 0.1f}));
    // There is one residual for each target point and one for each atlas point, so both directions
    // of the match count: 497 + 299 = 796.
    EXPECT_EQ(r.dim(), static_cast<VTNT::Subscript>(target.points.size() + atlas.points.size()));
    // With six parameters the vector carries three shifts and three angles but no scale, so the
    // scales keep their initial 1.0.
    EXPECT_EQ(t.at[0], 1.0);
    // The reference is computed from t after calc_C has run. The floats must agree exactly, so a
    // reordered sum in calc_C can fail this loop even when the result is numerically just as good.
    const std::vector<float> expected = literal::residuals(t);
    for (VTNT::Subscript i = 0; i < r.dim(); ++i)
        ASSERT_EQ(r[i], expected[static_cast<std::size_t>(i)]) << i;
    try {
        // Two values do not fit a six-parameter transform, and calc_C reports that by throwing the
        // int -1. If nothing is thrown, FAIL() ends the test.
        t.calc_C(floats({1.0f, 2.0f}));
        FAIL();
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    // With no target points there is nothing to measure, and calc_C gives 0.0.
    mesh empty;
    IA3D::mesh_transform none(empty, atlas, 9);
    EXPECT_EQ(none.calc_C(), 0.0);
}

TEST(AtlasTransform, Residuals_NoCompatibleNormal_PlainNearestDistance)
{
    mesh target = meshfixtures::sheet(0, 0, 1, 1, 0.0), atlas = meshfixtures::sheet(0, 0, 1, 1, 1.0);
    // The two sheets lie 1.0 apart along z, and their normals are made to point in opposite
    // directions, so no pair of points has agreeing normals. The residual then falls back to the
    // nearest distance whatever the normals are, which is 1.0 here.
    for (mesh::_Vector& n : target.point_normals)
        n = mesh::_Vector(0, 0, 1);
    for (mesh::_Vector& n : atlas.point_normals)
        n = mesh::_Vector(0, 0, -1);
    IA3D::mesh_transform t(target, atlas, 6);
    const VTNT::Vector<float> r = t.calc_C(floats({0, 0, 0, 0, 0, 0}));
    for (VTNT::Subscript i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(r[i], 1.0f);
}

// Check ok before reading at: a refused search leaves the parameters as they were, so at alone
// does not tell whether a fit took place.
struct Recovered {
    std::vector<double> at;
    bool ok;
};

// Scales, shifts, then angles in radians. The one turn, 10 degrees or about 0.1745, lies well
// inside the angle limit of 0.5235988 that the nine-parameter test checks.
const std::vector<double> kChange = {1.1, 0.9, 1.05, 2.0, -3.0, 1.0, 0.0, 0.0, 10.0 * M_PI / 180.0};

// The atlas is the target under the exact inverse of the change: the search recovers the change.
mesh atlasFor(const mesh& target)
{
    // Just the matrix A and the shift t are wanted from this transform, so an empty mesh serves as
    // both target and atlas.
    mesh scratch;
    IA3D::mesh_transform truth(scratch, scratch, 9);
    truth.at = kChange;
    // A and t are derived from at, so this has to run after at is set and before either is read.
    truth.make_matrices();
    IA2D::matrix<double> inv = truth.A;
    // The inversion overwrites its argument, which is why it gets a copy of A.
    IA2D::nr_gauss_jordan(inv);
    mesh atlas = target;
    for (P& p : atlas.points) {
        // The forward change is p' = A * p + t, so its inverse takes the shift off first and
        // multiplies afterwards. The differences are stored before p is overwritten because each
        // new coordinate needs all three.
        const double x = p.x - truth.t[0], y = p.y - truth.t[1], z = p.z - truth.t[2];
        p = P(inv.at(0, 0) * x + inv.at(0, 1) * y + inv.at(0, 2) * z, inv.at(1, 0) * x + inv.at(1, 1) * y + inv.at(1, 2) * z,
              inv.at(2, 0) * x + inv.at(2, 1) * y + inv.at(2, 2) * z);
    }
    // The points were moved directly, so the normals and the bounding box are stale until they are
    // recomputed. The residuals pair points by their normals, so stale ones would spoil the match.
    atlas.calculate_normals();
    atlas.calculate_bounding_box();
    return atlas;
}

// Both meshes and the transform are local to the call, and the result is returned by value, so
// several threads can run this at the same time without sharing data.
Recovered fitScaledTurnedMoved(int params)
{
    mesh target = meshfixtures::mouse(1500);
    mesh atlas = atlasFor(target);
    IA3D::mesh_transform fit(target, atlas, params);
    Recovered r;
    r.ok = fit.find(false);
    r.at = fit.get_at();
    return r;
}

TEST(AtlasTransform, Find_NineParameters_RecoversTheChangeWithinBounds)
{
    const Recovered r = fitScaledTurnedMoved(9);
    ASSERT_TRUE(r.ok);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(r.at[static_cast<std::size_t>(k)], 0.01);
        EXPECT_LE(r.at[static_cast<std::size_t>(k)], 20.0);
        // The scale tolerance is relative, 2 percent of the true value (0.022 for 1.1), while the
        // shifts below may be off by 0.5 in absolute terms.
        EXPECT_NEAR(r.at[static_cast<std::size_t>(k)], kChange[static_cast<std::size_t>(k)], 0.02 * kChange[static_cast<std::size_t>(k)]);
    }
    for (int k = 3; k < 6; ++k)
        EXPECT_NEAR(r.at[static_cast<std::size_t>(k)], kChange[static_cast<std::size_t>(k)], 0.5);
    // The angles are bounded by 0.5235988 either way; the extra 1e-6 absorbs rounding at the
    // limit.
    for (int k = 6; k < 9; ++k)
        EXPECT_LE(std::fabs(r.at[static_cast<std::size_t>(k)]), 0.5235988 + 1e-6);
    EXPECT_NEAR(r.at[8], kChange[8], M_PI / 180.0);
}

TEST(AtlasTransform, Find_SixAndSevenParameters_ScalesFixedOrEqual)
{
    // The atlas also differs in scale, which six parameters cannot express, so the test checks
    // that the scales stay exactly 1.0 and not that the change is recovered.
    const Recovered six = fitScaledTurnedMoved(6);
    ASSERT_TRUE(six.ok);
    EXPECT_EQ(six.at[0], 1.0);
    EXPECT_EQ(six.at[1], 1.0);
    EXPECT_EQ(six.at[2], 1.0);
    // Seven parameters add one scale shared by the three axes, so the three entries must be
    // identical, not merely close.
    const Recovered seven = fitScaledTurnedMoved(7);
    ASSERT_TRUE(seven.ok);
    EXPECT_EQ(seven.at[0], seven.at[2]);
    EXPECT_EQ(seven.at[1], seven.at[2]);
}

TEST(AtlasTransform, Find_BadCountsAndEmptyMeshes_FalseUnchanged)
{
    mesh target = meshfixtures::mouse(400), atlas = target;
    // Five is not a supported parameter count. The 4.0 is a marker: it shows that a refused search
    // does not reset or overwrite at.
    IA3D::mesh_transform five(target, atlas, 5);
    five.at[3] = 4.0;
    EXPECT_FALSE(five.find(false));
    EXPECT_EQ(five.at[3], 4.0);
    mesh empty;
    IA3D::mesh_transform none(empty, atlas, 9);
    EXPECT_FALSE(none.find(false));
    EXPECT_EQ(none.at[0], 1.0);
}

TEST(AtlasTransform, Find_TwoThreads_SameAsOneThread)
{
    const Recovered a = fitScaledTurnedMoved(9);
    Recovered b, c;
    // Two searches with different parameter counts run side by side, and their results must equal
    // the single-threaded ones bit for bit. State shared between searches would show up here. b
    // and c are read only after the joins.
    std::thread t1([&] { b = fitScaledTurnedMoved(9); });
    std::thread t2([&] { c = fitScaledTurnedMoved(6); });
    t1.join();
    t2.join();
    const Recovered six = fitScaledTurnedMoved(6);
    EXPECT_EQ(a.at, b.at);
    EXPECT_EQ(six.at, c.at);
}

TEST(AtlasTransform, FindFast_Sizes_RatiosOnly)
{
    // The fast search takes target size over atlas size on each axis: 1/2, 1/4 and 1/8. These are
    // exact in binary, so the whole vector can be compared with ==.
    mesh target = meshfixtures::box(P(0, 0, 0), P(1, 1, 1)), atlas = meshfixtures::box(P(0, 0, 0), P(2, 4, 8));
    IA3D::mesh_transform t(target, atlas, 9);
    EXPECT_TRUE(t.find(true));
    EXPECT_EQ(t.at, (std::vector<double>{0.5, 0.25, 0.125, 0, 0, 0, 0, 0, 0}));
}

TEST(Move, Rotations_SignConventions)
{
    // Each case is a quarter turn by a positive angle. About x and z the turn runs against the
    // right-hand rule (x goes to -y about z), while about y it follows it (x goes to -z).
    struct Case {
        int axis;
        P in, out;
    } cases[] = {{0, P(0, 1, 0), P(0, 0, -1)}, {1, P(1, 0, 0), P(0, 0, -1)}, {2, P(1, 0, 0), P(0, -1, 0)}};
    for (const Case& c : cases) {
        mesh m;
        m.add_point(c.in);
        IA3D::mesh_move mv(m);
        if (c.axis == 0)
            mv.rotate_x(M_PI / 2, true);
        else if (c.axis == 1)
            mv.rotate_y(M_PI / 2, true);
        else
            mv.rotate_z(M_PI / 2, true);
        expectNear(m.points[0], c.out, 1e-12);
    }
    mesh m;
    m.add_point(P(1, 2, 3));
    IA3D::mesh_move mv(m);
    // With false the rotation is stored but the points stay put; calc_point() then applies it to a
    // single point. The later call with true must land on the same spot, so it replaces the stored
    // 0.4 and does not add to it.
    mv.rotate_z(0.4, false);
    EXPECT_EQ(m.points[0].x, 1.0);
    P q;
    mv.calc_point(m.points[0], q);
    mv.rotate_z(0.4, true);
    expectNear(m.points[0], q, 1e-12);
    // Zero angles give the identity again, which confirms that the earlier turn is not
    // accumulated.
    mv.rotate({0.0, 0.0, 0.0}, true);
    IA2D::matrix<double> id(3, 3, 0.0);
    id.identity();
    EXPECT_EQ(mv.rotation.data, id.data);
}

TEST(Move, AdjustXY_LinesAtFortyFiveDegrees_TurnedOntoY)
{
    // For the line y = x the angle is -45 degrees: (1, 1) goes to (0, 1.414), on the y axis. The
    // mirrored line needs the opposite sign.
    for (double sign : {1.0, -1.0}) {
        mesh m;
        for (int i = -5; i <= 5; ++i)
            m.add_point(P(i, sign * i, 0));
        IA3D::mesh_move mv(m);
        double a, b, angle;
        mv.adjust_x_y(a, b, angle);
        EXPECT_NEAR(angle, -sign * M_PI / 4, 1e-3);
        for (const P& p : m.points)
            EXPECT_NEAR(p.x, 0.0, 1e-2);
    }
    // In the y-z plane the line z = y needs +45 degrees to lie on y, the opposite sign to y = x
    // above.
    mesh yz;
    for (int i = -5; i <= 5; ++i)
        yz.add_point(P(0, i, i));
    IA3D::mesh_move mv(yz);
    double a, b, angle;
    mv.adjust_y_z(a, b, angle);
    EXPECT_NEAR(angle, M_PI / 4, 1e-3);
    for (const P& p : yz.points)
        EXPECT_NEAR(p.z, 0.0, 1e-2);
}

TEST(Move, AdjustSizeAndMedialRange)
{
    mesh m1 = meshfixtures::box(P(0, 0, 0), P(2, 4, 8)), m2 = meshfixtures::box(P(5, 5, 5), P(6, 6, 6)), bound;
    IA3D::mesh_move mv(bound);
    // The result is the size of m2 over the size of m1 on each axis. The mover's own mesh is
    // filled as well: its point 7 is (1, 1, 1), which is m2's extent measured from the origin, not
    // its corner at (6, 6, 6).
    EXPECT_EQ(mv.adjust_size(m1, m2), (std::vector<double>{0.5, 0.25, 0.125}));
    expectNear(bound.points[7], P(1, 1, 1), 0.0);
    double rx, ry, rz;
    // An empty mesh gives minus infinity, not zero, so a caller has to test for it before using
    // the range as a length.
    IA3D::mesh_move::find_medial_axis_range(mesh(), rx, ry, rz);
    EXPECT_EQ(rx, -std::numeric_limits<double>::infinity());
    mesh cube = meshfixtures::box(P(-1, -2, -3), P(1, 2, 3));
    IA3D::mesh_move::find_medial_axis_range(cube, rx, ry, rz);
    EXPECT_NEAR(rx, 2.0, 1e-12);
    EXPECT_NEAR(ry, 4.0, 1e-12);
    EXPECT_NEAR(rz, 6.0, 1e-12);
}

TEST(Displacement, SingularTransformAndOriginOutside_Refused)
{
    mesh target = meshfixtures::mouse(400), atlas = target;
    IA3D::mesh_displacement d(target, atlas, 2.0);
    matrix flat;
    flat.loadIdentity();
    // Element 10 is the z scale on the diagonal. With 0 there the matrix flattens z and has no
    // inverse, so it is refused.
    flat.m[10] = 0.0;
    EXPECT_FALSE(d.setAtlasTransformation(&flat));
    matrix id;
    id.loadIdentity();
    ASSERT_TRUE(d.setAtlasTransformation(&id));
    mesh away = meshfixtures::ellipsoid(2, 2, 2, 6, 8, P(50, 50, 50));
    IA3D::mesh_displacement far(target, away, 1.0);
    far.setAtlasTransformation(&id);
    far.make_voxel_array();
    // The squares sit at indices 4, 7 and 9. The function is positive inside the unit sphere
    // around the origin, while the atlas surrounds (50, 50, 50), so its grid does not contain the
    // origin.
    const std::vector<double> sphere{1.0, 0, 0, 0, -1.0, 0, 0, -1.0, 0, -1.0}; // 1 - x^2 - y^2 - z^2
    EXPECT_FALSE(far.fill_voxel_array(sphere, {1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, {}));
    for (const auto& v : far.get_voxels().data)
        EXPECT_FALSE(v.inside);
}

TEST(Displacement, FlatAtlasAndInterpolation_TwoVoxelsAndLinearField)
{
    mesh target = meshfixtures::sheet(-2, -2, 4, 2, 0.0), atlas = target;
    IA3D::mesh_displacement d(target, atlas, 1.0);
    d.make_voxel_array();
    EXPECT_EQ(d.get_voxels().size3, 2u); // flat along z
    EXPECT_EQ(d.get_voxels().size1, 6u);
    // a field linear in x, y and z
    IA3D::array3D<IA3D::mesh_displacement::voxel> v = d.get_voxels();
    // The field is linear so that linear interpolation must reproduce it, which gives the finer
    // grid an exact expected value at each centre.
    for (auto& vx : v.data)
        vx.W = IA3D::mesh::_Vector(2 * vx.center.x + 1, -vx.center.y, 0.5 * vx.center.z);
    d.set_voxels(v);
    EXPECT_DOUBLE_EQ(d.step, 1.0);
    const auto bounds = d.x_bounds;
    // Interpolating halves the step and doubles the count (6 voxels become 12 along x), while the
    // bounds stay the same.
    d.interpolate();
    EXPECT_DOUBLE_EQ(d.step, 0.5);
    EXPECT_EQ(d.x_bounds, bounds);
    const auto& f = d.get_voxels();
    ASSERT_EQ(f.size1, 12u);
    // The outer layers in x and y are skipped: their fine centres lie outside the outermost coarse
    // centres, so there are no coarse values on both sides to interpolate between.
    for (std::size_t z = 0; z < f.size3; ++z)
        for (std::size_t y = 1; y + 1 < f.size2; ++y)
            for (std::size_t x = 1; x + 1 < f.size1; ++x) {
                const auto& vx = f.at(x, y, z);
                EXPECT_NEAR(vx.W.x, 2 * vx.center.x + 1, 1e-12);
                EXPECT_NEAR(vx.W.y, -vx.center.y, 1e-12);
            }
    // the stored grid applied to a mesh with the atlas's points reproduces the displacements
    mesh organ = atlas;
    // The step of 2.0 given here differs from the 0.5 of the grid installed next. The checks cover
    // the number of points and triangles of the output.
    IA3D::mesh_displacement apply(organ, organ, 2.0);
    apply.set_voxels(f);
    mesh out;
    apply.transform_atlas_from_voxel_array(out);
    ASSERT_EQ(out.points.size(), organ.points.size());
    EXPECT_EQ(out.triangles.size(), organ.triangles.size());
}

} // namespace
