// The implicit overlap objective, the landmark fit and the rotation search.
#include "MeshFixtures.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxmeshvolume/fit/LandMarkfit.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/fit/mesh_transform2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using IA3D::mesh;
using P = mesh::_Point;

// The setter stores reciprocals of the diagonal and the negated shift, not the matrix it is
// handed. Exact comparison holds even for 0.2, since 1.0 / 5 rounds to the same double as the
// literal.
TEST(Overlap, AssignAtlasTransform_ScaleAndTranslation_Inverted)
{
    mesh a = meshfixtures::unitCube(), b = a;
    IA3D::mesh_transform2 t(a, b, 9, 1.0);
    matrix m;
    m.loadIdentity();
    m.m[0] = 2;
    m.m[5] = 4;
    m.m[10] = 5;
    m.m[12] = 6;
    m.m[13] = 7;
    m.m[14] = 8;
    t.assign_atlas_transform(&m);
    EXPECT_EQ(t.atlas_transform.m[0], 0.5);
    EXPECT_EQ(t.atlas_transform.m[5], 0.25);
    EXPECT_EQ(t.atlas_transform.m[10], 0.2);
    // The shift is negated but not divided by the scale: 6 beside a scale of 2 is kept as -6,
    // where the inverse of x' = 2x + 6 would hold -3.
    EXPECT_EQ(t.atlas_transform.m[12], -6.0);
    EXPECT_EQ(t.atlas_transform.m[13], -7.0);
    EXPECT_EQ(t.atlas_transform.m[14], -8.0);
}

TEST(Overlap, SameSurfaces_NoDisagreementParametersKept)
{
    mesh a = meshfixtures::ellipsoid(5, 6, 4, 10, 16), b = a;
    IA3D::mesh_fit fit(a, 2, 1.0);
    fit.find_centroids();
    fit.make_M();
    ASSERT_TRUE(fit.calculate_a());
    IA3D::mesh_transform2 t(a, b, 9, 0.5);
    // Both surfaces get the same coefficients, so under the identity the two sides cancel exactly
    // and the objective can be compared with 0.0 without a tolerance.
    t.assign_implicit_target(fit.get_a());
    t.assign_implicit_atlas(fit.get_a());
    matrix id;
    id.loadIdentity();
    t.assign_atlas_transform(&id);
    EXPECT_EQ(t.calc_C(), 0.0);
    t.at = {1.2, 1.0, 1.0, 1.0, 0, 0, 0, 0, 0.1};
    const std::vector<double> before = t.at;
    EXPECT_GT(t.calc_C(), 0.0);
    // Evaluating the objective must leave the parameters as they were, up to rounding: 1e-15 is a
    // few units in the last place of 1.2.
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_NEAR(t.at[k], before[k], 1e-15);
    // The parameters still disagree here, so the 0.0 comes from the cube size alone.
    t.set_cubesize(0.0);
    EXPECT_EQ(t.calc_C(), 0.0);
    mesh empty;
    IA3D::mesh_transform2 none(empty, b, 9, 1.0);
    EXPECT_THROW(none.calc_C(), std::runtime_error);
}

Coord3d c3(double x, double y, double z)
{
    Coord3d c;
    c.x = x;
    c.y = y;
    c.z = z;
    return c;
}

TEST(Landmarks, Prealignment_ShiftAndScales)
{
    const double v[3] = {1.0, -2.0, 3.0};
    IA3D::landmark_list shifted;
    // The second point is the first minus v, and the expected shift is +v, so the prealignment
    // carries second points onto first ones: (3, 3, -3) goes back to (4, 1, 0).
    for (Coord3d p : {c3(0, 0, 0), c3(4, 1, 0), c3(1, 5, 2)})
        shifted.push_back({p, c3(p.x - v[0], p.y - v[1], p.z - v[2])});
    IA3D::LandmarkAtlasFit f(shifted, 0);
    ASSERT_TRUE(f.Prealignment());
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_NEAR(f.prealignment.at(r, 3), v[r], 1e-12);
    // mode 2: first points spread 20 along x, second points 10; equal z gives a ratio of 1
    IA3D::landmark_list wide{{c3(0, 0, 1), c3(0, 0, 1)}, {c3(20, 0, 1), c3(10, 0, 1)}, {c3(0, 5, 1), c3(0, 5, 1)}};
    IA3D::LandmarkAtlasFit w(wide, 2);
    ASSERT_TRUE(w.Prealignment());
    // S sits right after T: its diagonal shows in the product's scale along the rotated axes, so
    // compare the determinant of the linear block with sx * sy * sz = 2 * 1 * 1.
    const auto& m = w.prealignment;
    const double det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                       m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                       m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    EXPECT_NEAR(std::fabs(det), 2.0, 1e-9);
    // The spreads 1, 2, 4 against 1, 1, 1 give ratios 1, 2 and 4. The expected common scale 2 is
    // their geometric mean; the arithmetic mean 7/3 would cube to about 12.7.
    IA3D::landmark_list ratios{{c3(0, 0, 0), c3(0, 0, 0)}, {c3(1, 2, 0), c3(1, 1, 0)}, {c3(0, 0, 4), c3(0, 0, 1)}};
    IA3D::LandmarkAtlasFit common(ratios, 1);
    ASSERT_TRUE(common.Prealignment());
    const auto& c = common.prealignment;
    const double detc = c.at(0, 0) * (c.at(1, 1) * c.at(2, 2) - c.at(1, 2) * c.at(2, 1)) -
                        c.at(0, 1) * (c.at(1, 0) * c.at(2, 2) - c.at(1, 2) * c.at(2, 0)) +
                        c.at(0, 2) * (c.at(1, 0) * c.at(2, 1) - c.at(1, 1) * c.at(2, 0));
    EXPECT_NEAR(std::fabs(detc), 8.0, 1e-9); // common scale 2, cubed
    // Two pairs leave the turn about the line through them open, so both calls refuse and the 4 by
    // 4 prealignment stays all zero, not identity.
    IA3D::landmark_list two{{c3(0, 0, 0), c3(1, 1, 1)}, {c3(1, 0, 0), c3(2, 1, 1)}};
    IA3D::LandmarkAtlasFit few(two, 0);
    EXPECT_FALSE(few.Prealignment());
    EXPECT_FALSE(few.FindFit());
    EXPECT_EQ(few.prealignment.data, std::vector<double>(16, 0.0));
}

TEST(Landmarks, FindFit_ShiftedPairs_FitMapsFirstOntoSecond)
{
    IA3D::landmark_list pairs;
    // The four points do not lie in one plane, so the pairs determine an affine map fully.
    for (Coord3d p : {c3(0, 0, 0), c3(10, 1, 0), c3(1, 12, 2), c3(3, 4, 9)})
        pairs.push_back({p, c3(p.x + 1.5, p.y - 0.5, p.z + 2.0)});
    IA3D::LandmarkAtlasFit f(pairs, 0);
    ASSERT_TRUE(f.FindFit());
    for (const auto& pr : pairs) {
        IA3D::mesh::_Vector out;
        // The fit runs from first to second, opposite to the prealignment. Its tolerance of 0.05
        // asks for a close fit, not the 1e-12 demanded there.
        IA3D::calc_new(f.fit, IA3D::mesh::_Vector(pr.first.x, pr.first.y, pr.first.z), out);
        EXPECT_NEAR(out.x, pr.second.x, 0.05);
        EXPECT_NEAR(out.y, pr.second.y, 0.05);
        EXPECT_NEAR(out.z, pr.second.z, 0.05);
    }
    mesh organ;
    f.FitOrgan(organ);
    EXPECT_TRUE(organ.points.empty());
    IA2D::matrix<double> small(3, 3, 0.0);
    IA3D::mesh::_Vector out;
    // The exception is a plain int, so a handler for std::exception would not catch it.
    EXPECT_THROW(IA3D::calc_new(small, out, out), int);
}

TEST(RotationSearch, FlatAndElongated_ObjectiveAndTurn)
{
    mesh flat = meshfixtures::sheet(-1, -1, 2, 2, 0.0);
    for (P& p : flat.points)
        std::swap(p.y, p.z); // into the plane y = 0
    // The objectives take their mesh from this global, so it must be set before they are called
    // and the mesh must outlive those calls.
    IA3D::g_mesh = &flat;
    double p[4] = {0, 0, 0, 0};
    EXPECT_EQ(IA3D::mesh_nr_f(p), 0.0);
    // The fourth gradient entry is a sentinel: there are three variables, and the 7 must survive
    // the call.
    double x[3] = {0.1, 0.2, 0.3}, f = 1.0, g[4] = {7, 7, 7, 7};
    EXPECT_EQ(IA3D::mesh_tnc2(x, &f, g, nullptr), 0);
    EXPECT_EQ(g[3], 7.0);
    // a body long along x turns so that it spreads along y
    mesh m = meshfixtures::ellipsoid(20, 2, 2, 10, 16);
    mesh target = m, atlas = m;
    IA3D::mesh_transform t(target, atlas, 9);
    double before = 0.0;
    for (const P& q : target.points)
        before += q.y * q.y;
    t.find_max_Y();
    double after = 0.0;
    for (const P& q : target.points)
        after += q.y * q.y;
    // Turning the long axis fully onto y would raise the sum about 100 times, (20 / 2) squared, so
    // a factor of 5 also accepts a search that stops short of the best angle.
    EXPECT_GT(after, 5 * before);
}

} // namespace
