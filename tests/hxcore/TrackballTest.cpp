// The trackball's arithmetic: pointer positions onto the virtual ball, the rotation of a move, axis
// constraints and the keyboard steps.

#include "hxcore/view3d/C3DTrackball.h"

#include <gtest/gtest.h>

#include <Qt>

#include <cmath>

namespace {

// Compares the four components, not the rotations: q and -q turn a body alike but do not both
// pass, so the expected sign matters.
void expectRotation(const unitquaternion& q, double w, double x, double y, double z, const char* where)
{
    EXPECT_NEAR(q.w(), w, 1e-12) << where;
    EXPECT_NEAR(q.x(), x, 1e-12) << where;
    EXPECT_NEAR(q.y(), y, 1e-12) << where;
    EXPECT_NEAR(q.z(), z, 1e-12) << where;
}

} // namespace

TEST(Trackball, Radius_ClampedAndStartOrientationNotTheReset)
{
    EXPECT_DOUBLE_EQ(C3DTrackball(0.05).m_dRadius, 0.1);
    EXPECT_DOUBLE_EQ(C3DTrackball(2.0).m_dRadius, 1.0);
    // The second argument is the scalar part, not an angle: (1, 0, 0) with 0 gives w = 0 and x =
    // 1, a half turn about x.
    C3DTrackball ball(0.8, unitquaternion(Vec3f(1.0, 0.0, 0.0), 0.0));
    expectRotation(ball.getCurrentQuaternion(), 0.0, 1.0, 0.0, 0.0, "start");
    // Undo goes to the identity, not back to the constructor's orientation, and the saved
    // quaternion is the identity too.
    ball.undoTrackball();
    expectRotation(ball.getCurrentQuaternion(), 1.0, 0.0, 0.0, 0.0, "after undo");
    expectRotation(ball.getSavedQuaternion(), 1.0, 0.0, 0.0, 0.0, "saved");
}

TEST(Trackball, ProjectOnSphere_SphereSheetAndSphereMode)
{
    C3DTrackball ball(0.8);
    const double d = 0.32; // r * r / 2
    // At a squared distance of 0.32 the sheet, 0.64 / (2 * 0.5657), and the sphere, sqrt(0.64 -
    // 0.32), both give z = 0.5657, so the two surfaces meet without a step. Just inside, the
    // sphere applies.
    Vec3f onSheet(std::sqrt(d), 0.0, 0.0);
    ball.projectOnSphere(onSheet);
    EXPECT_NEAR(onSheet.z, 0.64 / (2.0 * std::sqrt(d)), 1e-12);
    Vec3f onSphere(std::sqrt(d) - 1e-6, 0.0, 0.0);
    ball.projectOnSphere(onSphere);
    EXPECT_NEAR(onSphere.z, std::sqrt(0.64 - onSphere.x * onSphere.x), 1e-12);
    ball.m_bSphereMode = true;
    // In sphere mode a point outside is pulled in and lands on z = 0; here x = 1 becomes 0.75. The
    // sheet's formula would give z = 0.32.
    Vec3f outside(1.0, 0.0, 0.0);
    ball.projectOnSphere(outside);
    EXPECT_NEAR(outside.x, 0.75, 1e-12);
    EXPECT_DOUBLE_EQ(outside.z, 0.0);
}

TEST(Trackball, Moves_SamePointIsTheIdentity_DragTurnsAboutTheVerticalAxis)
{
    C3DTrackball ball(0.8);
    // The size must be set before the mouse calls, because it turns pixels into the range -1 to 1.
    ball.m_dWidth = 800.0;
    ball.m_dHeight = 600.0;
    for (bool bSphere : {false, true}) {
        ball.m_bSphereMode = bSphere;
        Vec3f p(0.1, 0.2, 0.0);
        ball.projectOnSphere(p);
        expectRotation(ball.rotationFromMove(p, p), 1.0, 0.0, 0.0, 0.0, bSphere ? "sphere" : "trackball");
    }
    ball.m_bSphereMode = false;
    // Pixel (400, 300) is the centre; a horizontal move turns about y only.
    ball.mouseDown(400, 300);
    EXPECT_DOUBLE_EQ(ball.m_dLastX, 0.0);
    EXPECT_DOUBLE_EQ(ball.m_dLastY, 0.0);
    ball.mouseMove(480, 300);
    const unitquaternion q = ball.getCurrentQuaternion();
    EXPECT_LT(q.w(), 1.0);
    EXPECT_NEAR(q.x(), 0.0, 1e-12);
    EXPECT_NEAR(q.z(), 0.0, 1e-12);
    EXPECT_GT(std::fabs(q.y()), 0.01);
    // The increment repeats the step.
    ball.mouseUp(480, 300);
    ball.incrementMove();
    const unitquaternion q2 = ball.getCurrentQuaternion();
    // atan2(y, w) is half the turning angle when x and z are 0, so doubling it means the step was
    // applied once more.
    EXPECT_NEAR(std::atan2(q2.y(), q2.w()), 2.0 * std::atan2(q.y(), q.w()), 1e-9);
    // Pixel (0, 0) is the top-left corner.
    ball.mouseDown(0, 0);
    EXPECT_DOUBLE_EQ(ball.m_dLastX, -1.0);
    // Pixel rows run downwards but the ball's y runs upwards, so row 0 maps to +1.
    EXPECT_DOUBLE_EQ(ball.m_dLastY, 1.0);
}

TEST(Trackball, Keys_StepsResetSphereModeAndAxisCycling)
{
    // A key step is 5 degrees, and a quaternion holds the half angle: h = 0.0436, so w = 0.9990
    // and the axis part is 0.0436.
    const double h = 5.0 * 0.01745329251994 * 0.5;
    const struct {
        int key;
        double w, x, y, z;
    } steps[] = {{Qt::Key_Left, std::cos(h), 0.0, -std::sin(h), 0.0}, {Qt::Key_6, std::cos(h), 0.0, std::sin(h), 0.0},
                 {Qt::Key_Down, std::cos(h), -std::sin(h), 0.0, 0.0}, {Qt::Key_8, std::cos(h), std::sin(h), 0.0, 0.0},
                 {Qt::Key_PageUp, std::cos(h), 0.0, 0.0, std::sin(h)}, {Qt::Key_Home, std::cos(h), 0.0, 0.0, -std::sin(h)}};
    for (const auto& s : steps) {
        // A new ball for each key, so that each step starts from the identity.
        C3DTrackball ball(0.8);
        ball.keyPressed(s.key);
        expectRotation(ball.getCurrentQuaternion(), s.w, s.x, s.y, s.z, "key step");
    }
    C3DTrackball ball(0.8);
    ball.keyPressed(Qt::Key_Up);
    // The release brings the matrix up to date with the Up step, so the recorded matrix differs
    // from the identity that Delete gives the quaternion.
    ball.mouseUp(0, 0);
    const matrix before = ball.m_oRotationMatrix;
    ball.keyPressed(Qt::Key_Delete);
    expectRotation(ball.getCurrentQuaternion(), 1.0, 0.0, 0.0, 0.0, "delete");
    EXPECT_EQ(ball.m_oRotationMatrix, before) << "the matrix follows at the next release";
    ball.keyPressed(Qt::Key_Space);
    EXPECT_TRUE(ball.m_bSphereMode);
    ball.keyPressed(Qt::Key_A); // no entry
    EXPECT_TRUE(ball.m_bSphereMode);

    // Tab moves to the next axis only during a constrained drag.
    ball.m_dWidth = ball.m_dHeight = 100.0;
    ball.keyPressed(Qt::Key_Tab);
    EXPECT_EQ(ball.m_iAxisIndex, 0);
    // Set 1 with index 2 tests the wrap: Tab moves on to axis 0. It also drops the drag made so
    // far, so the orientation returns to the identity left by Delete.
    ball.m_iAxisSet = 1;
    ball.m_iAxisIndex = 2;
    ball.mouseDown(50, 50);
    ball.mouseMove(70, 40);
    ball.keyPressed(Qt::Key_Tab);
    EXPECT_EQ(ball.m_iAxisIndex, 0);
    expectRotation(ball.getCurrentQuaternion(), 1.0, 0.0, 0.0, 0.0, "back to the drag start");
}

TEST(Trackball, ConstrainToAxis_PerpendicularPartAndDegenerateAxes)
{
    C3DTrackball ball(0.8);
    // Along z the point keeps its x-y part, scaled by 1 / sqrt(length).
    const Vec3f c = ball.constrainToAxis(Vec3f(0.0, 0.0, 0.0) + Vec3f(0.5, 0.0, 0.3), Vec3f(0.0, 0.0, 1.0));
    // Only x is left, with length 0.5: 0.5 / 0.7071 = 0.7071, so the result is not a unit vector.
    EXPECT_NEAR(c.x, 0.5 / std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(c.z, 0.0, 1e-12);
    // A point on the axis: (1, 0, 0) for the z axis, else the perpendicular in the x-y plane.
    const Vec3f onZ = ball.constrainToAxis(Vec3f(0.0, 0.0, 0.7), Vec3f(0.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(onZ.x, 1.0);
    const Vec3f onX = ball.constrainToAxis(Vec3f(0.4, 0.0, 0.0), Vec3f(1.0, 0.0, 0.0));
    EXPECT_NEAR(onX.y, 1.0, 1e-12);
    // A negative z part is turned round.
    const Vec3f flipped = ball.constrainToAxis(Vec3f(0.0, 0.0, -0.5), Vec3f(1.0, 0.0, 0.0));
    EXPECT_GT(flipped.z, 0.0);
    ball.m_iAxisSet = 1;
    EXPECT_EQ(ball.nearestConstraintAxis(Vec3f(0.0, 0.6, 0.5)), 0);
}
