// The renderer's position and vector values, the node's box geometry, view vector, slice polygons
// and power-of-two helpers, and the quantisation of values to voxels, from tables.

#include "readers/VolumeQuantize.h"
#include "rendering/VolumeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace volumegeometry;

TEST(VolumeVector, Comparison_PositionWithinTheToleranceOnly)
{
    const CVector a(1, 2, 3, 1, 0.1, 0.2, 0.3);
    // The tolerance is bracketed for each component by itself: a difference of 0.00009 still
    // counts as equal, 0.0002 in y or in w alone does not. So w belongs to the position here, and
    // two vectors that differ only in w are unequal.
    const struct {
        CVector b;
        bool equal;
    } cases[] = {
        {CVector(1.00009, 2.00009, 3.00009, 1.00009), true},
        {CVector(1, 2.0002, 3, 1), false},
        {CVector(1, 2, 3, 0.9998), false},
        // Texture and colour never make two vectors unequal.
        {CVector(1, 2, 3, 1, 0.2f, 0.2f, 0.2f, 0.5f), true},
        {CVector(1, 2, 3, 1, 9, 9, 9), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.w;
        EXPECT_EQ(a != c.b, !c.equal);
    }
    const CPosition p(3, 4);
    // One coordinate lies above and one below the original, so the tolerance has to work on the
    // size of the difference and not on its sign.
    EXPECT_TRUE(p == CPosition(3.00009, 3.99991));
    EXPECT_FALSE(p == CPosition(3.0002, 4));
    EXPECT_TRUE(p != CPosition(3, 4.0002));
}

TEST(VolumeVector, LengthsNormalisationAndArithmetic)
{
    // A default vector has w 0, and its alpha of 1 does not stop it from being nil: the colour
    // takes no part in that question.
    const CVector defaults;
    EXPECT_DOUBLE_EQ(defaults.w, 0);
    EXPECT_DOUBLE_EQ(defaults.ca, 1);
    EXPECT_TRUE(defaults.isNil());

    CVector v(3, 0, 4, 0);
    EXPECT_DOUBLE_EQ(v.getLength(), 5);
    EXPECT_FALSE(v.isNormalized());
    v.normalize();
    // The comparison is the tolerant one, so rounding in 3/5 and 4/5 does not matter here.
    EXPECT_TRUE(v == CVector(0.6, 0, 0.8, 0));
    EXPECT_TRUE(v.isNormalized());
    // Too short to normalise: left as it is.
    CVector tiny(0.00005, 0, 0, 0);
    // Dividing by the length would turn 0.00005 into 1; the exact check on x shows that no
    // division took place.
    tiny.normalize();
    EXPECT_DOUBLE_EQ(tiny.x, 0.00005);
    EXPECT_TRUE(tiny.isNil());

    // Scaling reaches the texture coordinate and the colour.
    const CVector half = CVector(1, 2, 3, 1, 0, 1, 0) * 0.5;
    // The order is position, texture coordinate, colour. The source sets no colour, so its four
    // parts start at 1 and the last four values become 0.5.
    const double expected[11] = {0.5, 1, 1.5, 0.5, 0, 0.5, 0, 0.5, 0.5, 0.5, 0.5};
    const double got[11] = {half.x, half.y, half.z, half.w, half.s, half.t, half.r, half.cr, half.cg, half.cb, half.ca};
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
    // These two compare positions only, since equality ignores texture and colour; the full set of
    // components is checked for the first form alone.
    EXPECT_TRUE(0.5 * CVector(1, 2, 3, 1) == half);
    EXPECT_TRUE(CVector(1, 2, 3, 1) / 2.0 == half);

    // A point between two corners takes the texture coordinate between theirs.
    const CVector start(0, 0, 0, 1, 0, 0, 0), end(10, 0, 0, 1, 1, 0, 0);
    // The difference has w 1 - 1 = 0, so adding a quarter of it keeps w at 1 and the result is
    // still a point. x is 0 + 10 * 0.25 = 2.5, and s follows with 0 + 1 * 0.25.
    const CVector mid = start + (end - start) * 0.25;
    EXPECT_DOUBLE_EQ(mid.x, 2.5);
    EXPECT_DOUBLE_EQ(mid.s, 0.25);
    EXPECT_DOUBLE_EQ(mid.w, 1);
    EXPECT_DOUBLE_EQ(mid.ca, 1);

    // Negation resets the colour.
    const CVector coloured(1, -2, 3, 1, 0.2f, 0.2f, 0.2f, 0.5f);
    const CVector negated = -coloured;
    // w changes its sign with the rest, from 1 to -1.
    EXPECT_TRUE(negated == CVector(-1, 2, -3, -1));
    EXPECT_DOUBLE_EQ(negated.cr, 1);
    EXPECT_DOUBLE_EQ(negated.ca, 1);

    // Dot products, of positions only; a corner with a plane gives the plane's equation.
    EXPECT_DOUBLE_EQ(CVector(1, 2, 3, 1) * CVector(0, 0, 1, 0), 3);
    EXPECT_DOUBLE_EQ(CVector(1, 2, 3, 1, 5, 5, 5).getInnerProduct(CVector(2, -1, 0.5, 4)), 2 - 2 + 1.5 + 4);

    // Traced through: (2, 1, 1, 1), then (2, 0, 1, 1), doubled to (4, 0, 2, 2), and divided by 4
    // to (1, 0, 0.5, 0.5).
    CVector acc(1, 1, 1, 1);
    acc += CVector(1, 0, 0, 0);
    acc -= CVector(0, 1, 0, 0);
    acc *= 2;
    acc /= 4;
    EXPECT_TRUE(acc == CVector(1, 0, 0.5, 0.5));
    acc.set(7, 8, 9, 1);
    double x = 0, y = 0, z = 0, w = 0;
    acc.get(x, y, z, w);
    EXPECT_EQ(x + y + z + w, 25);
    // Both index forms have to return a reference to the stored component for these writes to
    // last; the cast below picks the const overload for reading.
    acc[2] = -1;
    acc(3) = 2;
    EXPECT_DOUBLE_EQ(acc[2], -1);
    EXPECT_DOUBLE_EQ(static_cast<const CVector&>(acc)(3), 2);

    CPosition p(3, 4);
    EXPECT_DOUBLE_EQ(p.getLength(), 5);
    EXPECT_FALSE(p.isNormalized());
    EXPECT_TRUE(CPosition(0.6, 0.8).isNormalized());
    EXPECT_TRUE(p.getNormalized() == CPosition(0.6, 0.8));
    CPosition q;
    p.getNormalized(q);
    EXPECT_TRUE(q == CPosition(0.6, 0.8));
    p.normalize();
    EXPECT_TRUE(p.isNormalized());
    EXPECT_DOUBLE_EQ(CPosition(1, 2) * CPosition(3, 4), 11);
    EXPECT_TRUE(2.0 * CPosition(1, 2) - CPosition(1, 1) == CPosition(1, 3));
    EXPECT_TRUE(-CPosition(1, 2) / 2.0 == CPosition(-0.5, -1));
    EXPECT_TRUE(CPosition(0.00001, 0).isNil());
}

TEST(VolumeGeometry, BoxCorners_InvertedYAxis_MirrorsPositionsButNotTextureCoordinates)
{
    // The three half-widths differ, so a corner that mixed up two axes would show.
    const double minimum[3] = {-5, -4, -3}, maximum[3] = {5, 4, 3};
    const int signs[3] = {1, -1, 1};
    const auto c = boxCorners(minimum, maximum, signs);
    struct Expect {
        // The corner numbers run around a face and are not a bit pattern: 0 to 1 steps along x, 6
        // is the maximum on all axes, and 7 is back at the x minimum. With the y sign at -1,
        // corner 0 gets y = -4 * -1 = 4 while its t stays 0.
        int corner;
        double x, y, z, s, t, r;
    } expects[] = {{0, -5, 4, -3, 0, 0, 0}, {6, 5, -4, 3, 1, 1, 1}, {1, 5, 4, -3, 1, 0, 0}, {7, -5, -4, 3, 0, 1, 1}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.corner);
        const CVector& v = c[size_t(e.corner)];
        EXPECT_DOUBLE_EQ(v.x, e.x);
        EXPECT_DOUBLE_EQ(v.y, e.y);
        EXPECT_DOUBLE_EQ(v.z, e.z);
        EXPECT_DOUBLE_EQ(v.w, 1);
        EXPECT_DOUBLE_EQ(v.s, e.s);
        EXPECT_DOUBLE_EQ(v.t, e.t);
        EXPECT_DOUBLE_EQ(v.r, e.r);
    }
}

TEST(VolumeGeometry, PowersOfTwo_Table)
{
    // Without allowEqual the result is strictly greater, so 2 gives 4; with it a power of two
    // returns itself. Zero follows the flag as well: 0 stays 0 with it and becomes 2, not 1,
    // without it.
    struct Case {
        unsigned v;
        bool allowEqual;
        unsigned next;
    } cases[] = {{1, false, 2}, {2, true, 2}, {2, false, 4}, {4, false, 8}, {5, false, 8}, {5, true, 8}, {0, false, 2}, {0, true, 0},
                 {1023, true, 1024}, {1024, true, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(nextPow2(c.v, c.allowEqual), c.next) << c.v << " " << c.allowEqual;
    // The logarithm is rounded down: 1023 lies between 512 and 1024 and gives 9. Zero has no
    // logarithm and gives 0.
    EXPECT_EQ(volumegeometry::log2(1023ul), 9ul);
    EXPECT_EQ(volumegeometry::log2(0ul), 0ul);
    EXPECT_EQ(volumegeometry::log2(1ul), 0ul);
    EXPECT_EQ(volumegeometry::log2(3ul), 1ul);
    EXPECT_EQ(pow2(10), 1024ul);
    // Zero passes as a power of two, in line with nextPow2(0, true) returning 0.
    EXPECT_TRUE(isPow2(0));
    EXPECT_TRUE(isPow2(64));
    EXPECT_FALSE(isPow2(12));
}

TEST(VolumeGeometry, SlicePolygons_IdentityView_PlanesAcrossTheDepthFarthestFirst)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const CVector t = viewVector(identity);
    EXPECT_DOUBLE_EQ(t.x, 0);
    EXPECT_DOUBLE_EQ(t.y, 0);
    EXPECT_DOUBLE_EQ(t.z, -1);
    // With w at 0, the w of 1 in the corners adds nothing to their distance along the view.
    EXPECT_DOUBLE_EQ(t.w, 0);

    const double minimum[3] = {-2, -3, -5}, maximum[3] = {2, 3, 5};
    const int signs[3] = {1, 1, 1};
    const auto corners = boxCorners(minimum, maximum, signs);
    double dmin = 0, dmax = 0;
    // The low-z face is farthest; corner 0 is the lowest index of it.
    EXPECT_EQ(farthestCorner(corners, t, dmin, dmax), 0);
    // Distances are dot products with (0, 0, -1), hence -z: the face at z = -5 lies at 5, the
    // largest value and the farthest, and the face at z = 5 lies at -5.
    EXPECT_DOUBLE_EQ(dmin, -5);
    EXPECT_DOUBLE_EQ(dmax, 5);

    struct Case {
        double delta;
        int planes;
    } cases[] = {{0.1, 100}, {0.2, 50}, {1.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // The depth is 5 - (-5) = 10, so a step of 0.2 gives 50 planes. Each counted plane must
        // also yield a polygon, including those nearest the ends of the box.
        EXPECT_EQ(sliceCount(dmin, dmax, c.delta), c.planes);
        const auto polygons = slicePolygons(corners, t, c.delta);
        ASSERT_EQ(int(polygons.size()), c.planes);
        // A marker far below the range of -5 to 5; it means that no polygon came before, so the
        // first one is not compared.
        double previous = -1e9;
        for (const auto& polygon : polygons) {
            // Every vertex lies on one plane perpendicular to the view inside the box, and its
            // texture coordinate follows its position.
            const double d = polygon[0].dot(t);
            for (const CVector& v : polygon) {
                EXPECT_NEAR(v.dot(t), d, 1e-5);
                EXPECT_LE(std::fabs(v.x), 2 + 1e-9);
                EXPECT_LE(std::fabs(v.y), 3 + 1e-9);
                // The texture coordinate runs from 0 to 1 across the box: x = 1 gives (1 + 2) / 4
                // = 0.75, and z = 0 gives r = 0.5.
                EXPECT_NEAR(v.s, (v.x + 2) / 4, 1e-6);
                EXPECT_NEAR(v.r, (v.z + 5) / 10, 1e-6);
            }
            // Farthest first: the distance along the view falls from plane to plane.
            if (previous > -1e9) {
                EXPECT_LT(d, previous);
            }
            previous = d;
        }
    }
}

TEST(VolumeGeometry, SlicePolygons_TurnedView_CoverTheWholeCut)
{
    // A view turned about y: each cut of a cube is a polygon whose vertices stay on the box.
    const double a = 0.5;
    const double m[16] = {std::cos(a), 0, std::sin(a), 0, 0, 1, 0, 0, -std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1};
    const CVector t = viewVector(m);
    const double minimum[3] = {-1, -1, -1}, maximum[3] = {1, 1, 1};
    const int signs[3] = {1, 1, 1};
    const auto corners = boxCorners(minimum, maximum, signs);
    const auto polygons = slicePolygons(corners, t, 0.05);
    // Without this check an empty result would pass, as the loops below would test nothing.
    ASSERT_FALSE(polygons.empty());
    for (const auto& polygon : polygons) {
        for (const CVector& v : polygon) {
            // The largest absolute coordinate is 1 just on the surface of this cube: (1, 0.3,
            // -0.2) gives 1, a point inside gives less, and one outside gives more.
            const double outside = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
            EXPECT_NEAR(outside, 1.0, 1e-5); // on the surface of the box
        }
    }
}

TEST(VolumeQuantize, Quantize_Table)
{
    // The range is mapped to 0 to 255 with rounding: 500 of 1000 is 127.5 and becomes 128. Values
    // beyond either end are clamped, and a range of zero width gives 0, where a plain division
    // would fail. The last two rows need the minimum subtracted before scaling.
    struct Case {
        double value, minimum, maximum;
        int expected;
    } cases[] = {{1000, 0, 1000, 255}, {500, 0, 1000, 128}, {0, 0, 1000, 0}, {-5, 0, 1000, 0},
                 {2000, 0, 1000, 255}, {7, 0, 0, 0},       {31744, 31744, 35839, 0}, {35839, 31744, 35839, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(int(quantizeValue(c.value, c.minimum, c.maximum)), c.expected) << c.value;
}
