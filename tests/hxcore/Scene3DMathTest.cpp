// The 3D maths (vectors, quaternions, matrices, lines and planes) and the scene nodes' ids and
// object transformations.

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DSGNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Checks each component by absolute difference, so one failure can report all three; the label
// tells several checks in one test apart.
void expectNear(const Vec3f& a, const Vec3f& b, const char* where, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol) << where;
    EXPECT_NEAR(a.y, b.y, tol) << where;
    EXPECT_NEAR(a.z, b.z, tol) << where;
}

// An affine matrix: values 3, 7 and 11 are 0 and value 15 is 1. The determinant of its linear part
// is 12.3125, so it can be inverted.
matrix sample()
{
    const double v[16] = {2, 0.5, -1, 0, 0.25, 3, 0, 0, 1, -2, 1.5, 0, 4, 5, 6, 1};
    return matrix(v);
}

} // namespace

TEST(Scene3DMath, RotationMatrix_TurnsByTheInverseRotation)
{
    for (double theta : {0.3, M_PI / 2.0, 2.0}) {
        // A unit quaternion holds the half angle, hence theta / 2 in both terms.
        const quaternion q(std::cos(theta / 2.0), 0.0, 0.0, std::sin(theta / 2.0));
        // The sine is negative: at theta = pi/2 the x axis lands on (0, -1, 0), not on (0, 1, 0).
        expectNear(q.getRotMatrix() * X_AXIS, Vec3f(std::cos(theta), -std::sin(theta), 0.0), "about z");
        // The unit quaternion of the same angle gives the same matrix.
        EXPECT_EQ(unitquaternion(theta, Z_AXIS).getRotMatrix(), q.getRotMatrix());
    }
    // A zero quaternion has no direction to normalise and counts as no rotation; a purely real one
    // of length 2 normalises to the identity.
    EXPECT_TRUE(quaternion(0, 0, 0, 0).getRotMatrix().isIdentity());
    EXPECT_TRUE(quaternion(2, 0, 0, 0).getRotMatrix().isIdentity());
    // A quaternion of any length counts as its normalised form.
    const quaternion q(1, 2, 3, 4);
    // Tripling q changes only its length, which normalising removes; rounding differs, so the
    // entries are compared with a tolerance.
    const matrix a = q.getRotMatrix(), b = (q * 3.0).getRotMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-12);
}

TEST(Scene3DMath, Quaternions_ProductInverseNormalisationAndSlerp)
{
    const quaternion p(1, 2, 3, 4), q(-0.5, 1, 0, 2);
    const quaternion pq = p * q;
    // (p_s q_s - p_v.q_v, p_s q_v + q_s p_v + p_v x q_v)
    EXPECT_DOUBLE_EQ(pq.w(), -0.5 - (2 + 0 + 8));
    // With these numbers the three terms are (1, 0, 2), (-1, -1.5, -2) and (6, 0, -3), which add
    // up to (6, -1.5, -3). The cross product needs its parentheses because ^ binds more loosely
    // than +. Swapping the factors would flip its sign.
    expectNear(pq.v, Vec3f(1, 0, 2) * 1.0 + Vec3f(2, 3, 4) * -0.5 + (Vec3f(2, 3, 4) ^ Vec3f(1, 0, 2)), "vector");
    const quaternion one = p / p;
    EXPECT_NEAR(one.w(), 1.0, 1e-12);
    expectNear(one.v, ORIGIN, "p / p");
    // Inputs too short to divide by give zero instead of infinities or NaN: zero is its own
    // inverse, and a length of 1e-13 already counts as zero.
    EXPECT_EQ(quaternion(0, 0, 0, 0).inversed(), quaternion(0, 0, 0, 0));
    EXPECT_EQ(quaternion(1e-13, 0, 0, 0).normalized(), quaternion(0, 0, 0, 0));
    EXPECT_NEAR(unitquaternion(p).length(), 1.0, 1e-12);

    const unitquaternion a, b(1.0, Y_AXIS);
    // The ends of the range must return the end quaternions themselves: weight 0 gives a, weight 1
    // gives b.
    const unitquaternion s0 = a.slerp(a, b, 0.0f, true), s1 = a.slerp(a, b, 1.0f, true);
    EXPECT_NEAR(s0.w(), a.w(), 1e-6);
    EXPECT_NEAR(s1.y(), b.y(), 1e-6);
    // Equal quaternions take the linear branch and stay put.
    EXPECT_NEAR(a.slerp(b, b, 0.3f, false).y(), b.y(), 1e-6);
}

TEST(Scene3DMath, Matrices_OrderModeProductsInverseAndPoints)
{
    // Sixteen different values, so a mixed-up row and column order cannot go unnoticed.
    double v[16];
    for (int i = 0; i < 16; ++i)
        v[i] = i + 1;
    EXPECT_EQ(matrix(v, matrix::ROW_MAJOR), matrix(v, matrix::COLUMN_MAJOR).transpose());
    EXPECT_TRUE(matrix().isIdentity());

    const matrix a = sample();
    const Vec3f p(1.5, -2, 0.25);
    EXPECT_EQ(a * p, p * a);
    // The right-hand factor acts on the point first. The two sides round in a different order,
    // hence the tolerance.
    expectNear((a * a) * p, a * (a * p), "(A A) v = A (A v)");
    // The translation lives in values 12 to 14.
    expectNear(a * ORIGIN, Vec3f(4, 5, 6), "translation");

    const matrix inv = a.inverse();
    const matrix prod = a * inv;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod.m[i], matrix().m[i], 1e-12) << i;
    EXPECT_NEAR(a.determinant() * inv.determinant(), 1.0, 1e-12);
    // matrix(1.0) has 1 in every entry, so its rows are equal and its determinant is 0. Callers
    // get the zero matrix, not an exception.
    EXPECT_EQ(matrix(1.0).inverse(), matrix(0.0)) << "a singular matrix inverts to zero";
    // Unary minus negates its operand in place: the statement below discards the result, yet n
    // then holds -a and the sum is exactly zero.
    matrix n = a;
    -n;
    EXPECT_EQ(n + a, matrix(0.0));
}

TEST(Scene3DMath, Vectors_NormalisationAnglesAndIndices)
{
    Vec3f zero;
    // The returned length has a floor of 1e-12 even for a zero vector, whose components stay as
    // they are.
    EXPECT_DOUBLE_EQ(zero.normalize(), 1e-12);
    EXPECT_EQ(zero, ORIGIN);
    EXPECT_EQ(ORIGIN.normalized(), ORIGIN);
    EXPECT_NEAR(X_AXIS.angle(Y_AXIS), 90.0, 1e-9);
    // Opposite vectors add up to zero and so have no bisector of their own; a perpendicular axis
    // is returned instead.
    EXPECT_EQ(Bisect(X_AXIS, -X_AXIS), Z_AXIS);
    expectNear(Bisect(X_AXIS, Y_AXIS), Vec3f(M_SQRT1_2, M_SQRT1_2, 0), "bisect");
    Vec3f v(1, 2, 3);
    v[1] = 5;
    EXPECT_DOUBLE_EQ(v.y, 5);
    EXPECT_THROW(v[3], std::range_error);
    EXPECT_EQ(Vec3f::LERP(ORIGIN, Vec3f(2, 4, 6), 0.5f), Vec3f(1, 2, 3));
}

TEST(Scene3DMath, LinesAndPlanes_IntersectionsAndDegenerateCases)
{
    // The sevens are a marker: they show whether a call that finds no intersection has written to
    // its output.
    Vec3f out(7, 7, 7);
    EXPECT_FALSE(lineLineIntersect3D(ORIGIN, X_AXIS, Y_AXIS, Y_AXIS + X_AXIS, out)) << "parallel";
    EXPECT_EQ(out, Vec3f(7, 7, 7));
    // These lines are skew, passing each other at a distance of 1 along z. That still counts as
    // success, and the result lies on the first line.
    EXPECT_TRUE(lineLineIntersect3D(Vec3f(-1, 0, 0), X_AXIS, Vec3f(0, -1, 1), Vec3f(0, 1, 1), out));
    expectNear(out, ORIGIN, "closest point on the first line");

    linePlaneIntersection(Vec3f(1, 1, -1), Vec3f(1, 1, 1), ORIGIN, Z_AXIS, out);
    expectNear(out, Vec3f(1, 1, 0), "line meets z = 0");
    out = Vec3f(7, 7, 7);
    linePlaneIntersection(ORIGIN, X_AXIS, Vec3f(0, 0, 1), Z_AXIS, out);
    EXPECT_EQ(out, Vec3f(7, 7, 7)) << "a parallel line writes nothing";
    projectPointOnPlane(Vec3f(3, 4, 5), ORIGIN, Z_AXIS, out);
    expectNear(out, Vec3f(3, 4, 0), "projection");
    projectPointOnLine(Vec3f(3, 4, 5), ORIGIN, X_AXIS, out);
    expectNear(out, Vec3f(3, 0, 0), "onto the x axis");
    double A, B, C, D;
    obtainEquationVariablesForPlane(Vec3f(0, 0, 2), Vec3f(1, 0, 2), Vec3f(0, 1, 2), A, B, C, D);
    // (5, 6, 2) is none of the three defining points but lies in their plane z = 2. Testing for
    // zero leaves the sign and scale of the coefficients open.
    EXPECT_DOUBLE_EQ(A * 5 + B * 6 + C * 2 + D, 0.0);
    const Vec3f square[4] = {ORIGIN, X_AXIS, X_AXIS + Y_AXIS, Y_AXIS};
    EXPECT_TRUE(pointInsidePlane(X_AXIS, square, 4)) << "on a vertex";
    EXPECT_FALSE(pointInsidePlane(Vec3f(2, 0.5, 0), square, 4));
}

// The atlas fit's worker and the GUI thread build these values at once: every instance built and
// dropped on four threads leaves each counter where it started (with a plain int, increments of
// one thread overwrite another's and the counters drift; ThreadSanitizer reports the race).
TEST(Scene3DMath, InstanceCounters_ThreadsBuildingAndDroppingValuesLeaveThemUnchanged)
{
    // Other values, such as the axis constants, may be alive already, so the checks compare with
    // these starting counts, not with zero.
    const int vectors = Vec3f::counter;
    const int quaternions = quaternion::counter;
    const int matrices = matrix::counter;
    double sink = 0.0;
    {
        const Vec3f kept(1, 2, 3);
        const quaternion turn(1, 0, 0, 0);
        const matrix identity;
        EXPECT_EQ(Vec3f::counter, vectors + 2) << "the vector and the quaternion's vector part";
        EXPECT_EQ(quaternion::counter, quaternions + 1);
        EXPECT_EQ(matrix::counter, matrices + 1);
        std::vector<std::thread> threads;
        // Sized before the threads start: each one keeps a reference to its own element, which a
        // growing vector would invalidate.
        std::vector<double> sums(4, 0.0);
        for (double& sum : sums)
            threads.emplace_back([&sum, &kept, &turn, &identity] {
                for (int i = 0; i < 20000; ++i) {
                    const Vec3f v = kept + Vec3f(i, 0, 0);
                    const quaternion q = turn + quaternion(0, v);
                    const matrix m = identity * 2.0;
                    // Each pass adds (1 + i) + 1 + 2 = i + 4, so the results are really used.
                    sum += v.x + q.s + m(0, 0);
                }
            });
        // The sums and counters may be read only after every thread has been joined.
        for (auto& t : threads)
            t.join();
        for (const double sum : sums)
            sink += sum;
    }
    EXPECT_GT(sink, 0.0);
    // The inner block has ended, so kept, turn and identity are gone as well.
    EXPECT_EQ(Vec3f::counter, vectors);
    EXPECT_EQ(quaternion::counter, quaternions);
    EXPECT_EQ(matrix::counter, matrices);
}

TEST(Scene3DNode, Ids_CopiesTakeTheNextIdAndThreadsNeverShareOne)
{
    C3DSGNode first(QStringLiteral("first"));
    C3DSGNode copy(first);
    // Holds only while nothing else creates a node or draws an id between the two constructions.
    EXPECT_EQ(copy.getNodeID(), first.getNodeID() + 1);
    EXPECT_TRUE(copy.getName().isEmpty());
    EXPECT_GE(first.getNodeID(), 10000);

    std::vector<std::vector<long>> ids(4);
    std::vector<std::thread> threads;
    for (auto& list : ids)
        threads.emplace_back([&list] {
            // getObjectCount() must hand out a fresh number on every call, like a constructor
            // does; if it only read the counter, its values would repeat ids. A destroyed
            // temporary's id is not used again either.
            for (int i = 0; i < 2000; ++i)
                list.push_back(i % 2 ? C3DSGNode::getObjectCount() : C3DSGNode().getNodeID());
        });
    for (auto& t : threads)
        t.join();
    std::set<long> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    // The set drops duplicates, so 4 x 2000 entries remain only if no number was given out twice.
    EXPECT_EQ(all.size(), 8000u);
}

TEST(Scene3DObject, Transformations_ComposeInTheSceneFrame)
{
    C3DROI box(QStringLiteral("box"));
    box.rotate(ORIGIN, Z_AXIS, M_PI / 2.0);
    expectNear(box.getTransformation() * X_AXIS, Vec3f(0, -1, 0), "a quarter turn about z", 1e-12);

    // Transformations accumulate, so each case starts again from the identity.
    box.setTransformation(matrix());
    box.translate(Vec3f(5, 6, 7));
    const matrix t = box.getTransformation();
    EXPECT_DOUBLE_EQ(t.m[12], 5);
    EXPECT_DOUBLE_EQ(t.m[13], 6);
    EXPECT_DOUBLE_EQ(t.m[14], 7);
    // Rotating about a centre keeps the centre in place.
    box.setTransformation(matrix());
    box.rotate(Vec3f(1, 1, 0), Z_AXIS, 0.7);
    expectNear(box.getTransformation() * Vec3f(1, 1, 0), Vec3f(1, 1, 0), "centre");

    // Both scalings agree on the identity and differ once a rotation is present.
    C3DROI a(QStringLiteral("a")), b(QStringLiteral("b"));
    a.scale(Vec3f(1, 2, 3), 2, 3, 4);
    b.scaleArbitraryAxisIndependentOfPrevisousState(Vec3f(1, 2, 3), 2, 3, 4);
    EXPECT_EQ(a.getTransformation(), b.getTransformation());
    a.setTransformation(matrix());
    b.setTransformation(matrix());
    a.rotate(ORIGIN, Z_AXIS, 1.0);
    b.rotate(ORIGIN, Z_AXIS, 1.0);
    // The factors must be unequal: a uniform scaling about the origin commutes with the rotation,
    // and both methods would then agree.
    a.scale(ORIGIN, 2, 1, 1);
    b.scaleArbitraryAxisIndependentOfPrevisousState(ORIGIN, 2, 1, 1);
    EXPECT_NE(a.getTransformation(), b.getTransformation());
    // A copy keeps the transformation, not the selection.
    a.setSelected(true);
    // The source is selected and rotated at this point, so the copy's state shows which of the two
    // is carried over.
    C3DROI copy(a);
    EXPECT_EQ(copy.getTransformation(), a.getTransformation());
    EXPECT_FALSE(copy.isSelected());
}
