// Mouse, wheel and keyboard input of the 3D views, with real events in a real event loop: a drag
// turns the camera (the frame read back changes), a fast flick leaves it spinning, the modifiers
// and camera tools choose pan and zoom, and the keys switch modes, overlays and slice planes.

#include "GlTestSupport.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/view3d/C3DPlot.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QSignalSpy>
#include <qopengl.h>
#include <QWheelEvent>

#include <cmath>
#include <vector>

using namespace hxgltest;

namespace {

const QString kMesh = QStringLiteral("3DMesh");

/// A 9 x 9 relief over 0..8 in x and y whose height rises towards one corner (z = (x + y) / 4).
void loadSlope(C3DMesh& mesh)
{
    std::vector<float> grid;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            grid.insert(grid.end(), {float(j), float(i), float(i + j) / 4.0f});
    ASSERT_EQ(mesh.loadDataToMesh(reinterpret_cast<const float(*)[3]>(grid.data()), 9, 9, false), 1);
}

void pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
}

/// A drag of \a button with \a modifiers from (200, 150) by (dx, dy) in \a nSteps moves.
void dragBy(QWidget& widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int dx, int dy, int nSteps = 4)
{
    const QPointF from(200, 150);
    sendMouse(widget, QEvent::MouseButtonPress, from, button, button, modifiers);
    for (int i = 1; i <= nSteps; ++i)
        sendMouse(widget, QEvent::MouseMove, from + QPointF(dx, dy) * i / nSteps, Qt::NoButton, button, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, from + QPointF(dx, dy), button, Qt::NoButton, modifiers);
}

void wheel(QWidget& widget, int delta)
{
    QWheelEvent event(QPointF(200, 150), widget.mapToGlobal(QPoint(200, 150)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

bool sameRotation(const unitquaternion& a, const unitquaternion& b)
{
    return std::fabs(a.w() - b.w()) < 1e-12 && std::fabs(a.x() - b.x()) < 1e-12 && std::fabs(a.y() - b.y()) < 1e-12 &&
           std::fabs(a.z() - b.z()) < 1e-12;
}

class View3DInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = qobject_cast<C3DMesh*>(manager.getNode(kMesh));
        ASSERT_TRUE(mesh);
        loadSlope(*mesh);
        plot.resize(400, 300);
        plot.addToScene(mesh, true);
        ASSERT_TRUE(showAndWait(plot));
    }

    C3DSGManager manager;
    C3DPlot plot{nullptr, &manager, false, "3D Plot", nullptr};
    C3DMesh* mesh = nullptr;
    GrabKeeper keeper;
};

} // namespace

TEST_F(View3DInput, LeftDrag_TurnsTheCameraAndThePicture)
{
    QSignalSpy clicked(&plot, &C3DView::mouseClicked);
    const QImage before = plot.getImage();
    const unitquaternion q0 = plot.getCurrentQuaternion();
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 0, 20);
    const QImage after = plot.getImage();
    keeper.keep(QStringLiteral("before"), before);
    keeper.keep(QStringLiteral("after"), after);
    EXPECT_FALSE(sameRotation(plot.getCurrentQuaternion(), q0));
    EXPECT_NE(before, after);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("3DView"));
    // Slow steps (4 px of 400) leave nothing spinning, and the mode returns to that of the
    // camera tool (none).
    EXPECT_FALSE(plot.isAnimationEnabled());
    EXPECT_EQ(plot.getMouseMode(), C3DView::MOUSE_NONE);
    // A horizontal drag turns about the vertical axis only.
    const unitquaternion q = plot.getCurrentQuaternion();
    EXPECT_NEAR(q.x(), 0.0, 1e-9);
    EXPECT_NEAR(q.z(), 0.0, 1e-9);
}

TEST_F(View3DInput, FastFlick_KeepsSpinningUntilWheelOrPress)
{
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 0, 2); // 40 px a move: above 1.5 % of 400
    EXPECT_TRUE(plot.isAnimationEnabled());
    EXPECT_TRUE(plot.isAnimationEnabledOrPaused());
    const unitquaternion q0 = plot.getCurrentQuaternion();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sameRotation(plot.getCurrentQuaternion(), q0); }, 5000))
        << "the timer repeats the last step";
    // Spinning frames are counted for the frame-rate overlay.
    pressKey(plot, Qt::Key_F);
    EXPECT_TRUE(QTest::qWaitFor([this] { plot.repaint(); return !plot.lastFPSText().isEmpty(); }, 5000));
    EXPECT_TRUE(QRegExp(QStringLiteral("\\d+(\\.\\d)?Hz")).exactMatch(plot.lastFPSText())) << plot.lastFPSText().toStdString();
    wheel(plot, 120);
    EXPECT_FALSE(plot.isAnimationEnabled());
    EXPECT_FALSE(plot.isAnimationEnabledOrPaused());
    // A press stops it too.
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 0, 2);
    ASSERT_TRUE(plot.isAnimationEnabled());
    sendMouse(plot, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(plot.isAnimationEnabled());
    sendMouse(plot, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
}

TEST_F(View3DInput, ButtonsModifiersAndCameraTools_ChooseRotatePanOrZoom)
{
    enum Effect { Rotate, Pan, Zoom };
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        C3DView::CameraTool tool;
        Effect effect;
    } cases[] = {
        {Qt::LeftButton, Qt::NoModifier, C3DView::NoCameraTool, Rotate},
        {Qt::LeftButton, Qt::ControlModifier, C3DView::NoCameraTool, Zoom},
        {Qt::RightButton, Qt::NoModifier, C3DView::NoCameraTool, Zoom},
        {Qt::LeftButton, Qt::ShiftModifier, C3DView::NoCameraTool, Pan},
        {Qt::RightButton, Qt::ShiftModifier, C3DView::NoCameraTool, Pan},
        {Qt::RightButton, Qt::ControlModifier, C3DView::NoCameraTool, Rotate},
        {Qt::LeftButton, Qt::NoModifier, C3DView::PanTool, Pan},
        {Qt::LeftButton, Qt::ShiftModifier, C3DView::PanTool, Pan},
        {Qt::RightButton, Qt::NoModifier, C3DView::PanTool, Zoom},
        {Qt::LeftButton, Qt::NoModifier, C3DView::ZoomTool, Zoom},
        {Qt::LeftButton, Qt::NoModifier, C3DView::RotateTool, Rotate},
    };
    for (const auto& c : cases) {
        plot.setCurrentCameraTool(c.tool);
        plot.resetView();
        const Vec3f t0 = plot.getTranslationVector();
        const unitquaternion q0 = plot.getCurrentQuaternion();
        dragBy(plot, c.button, c.modifiers, 20, 30);
        const Vec3f t = plot.getTranslationVector();
        const bool bTurned = !sameRotation(plot.getCurrentQuaternion(), q0);
        const std::string where = "button " + std::to_string(int(c.button)) + ", modifiers " +
                                  std::to_string(int(c.modifiers)) + ", tool " + std::to_string(int(c.tool));
        EXPECT_EQ(bTurned, c.effect == Rotate) << where;
        if (c.effect == Pan) {
            // dx / 10 and dy / 10 per move, doubled; y runs upwards.
            EXPECT_NEAR(t.x - t0.x, 4.0, 1e-9) << where;
            EXPECT_NEAR(t.y - t0.y, -6.0, 1e-9) << where;
            EXPECT_NEAR(t.z, t0.z, 1e-9) << where;
        } else if (c.effect == Zoom) {
            EXPECT_NEAR(t.z - t0.z, 60.0, 1e-9) << where; // dy, doubled
            EXPECT_NEAR(t.x, t0.x, 1e-9) << where;
        } else {
            EXPECT_NEAR(t.z, t0.z, 1e-9) << where;
        }
    }
}

// A right-button drag with Shift or Ctrl holds the trackball to an axis for that drag only: the
// next plain drag turns the scene freely, exactly as it does in a view that never had such a drag.
TEST_F(View3DInput, PlainDragAfterAModifiedRightDrag_RotatesFreely)
{
    plot.setCurrentCameraTool(C3DView::NoCameraTool);
    plot.resetView();
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 30, 40, 10);
    const unitquaternion qFree = plot.getCurrentQuaternion();
    const QImage oFree = plot.getImage();
    ASSERT_GT(std::fabs(qFree.x()), 1e-6) << "a diagonal drag turns about a tilted axis";
    ASSERT_GT(std::fabs(qFree.y()), 1e-6);

    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* what;
    } cases[] = {{Qt::ShiftModifier, "Shift + right: a pan"}, {Qt::ControlModifier, "Ctrl + right: a held rotation"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plot.resetView();
        dragBy(plot, Qt::RightButton, c.modifiers, 20, 30);
        plot.resetView();
        dragBy(plot, Qt::LeftButton, Qt::NoModifier, 30, 40, 10);
        const unitquaternion q = plot.getCurrentQuaternion();
        EXPECT_NEAR(q.w(), qFree.w(), 1e-9);
        EXPECT_NEAR(q.x(), qFree.x(), 1e-9);
        EXPECT_NEAR(q.y(), qFree.y(), 1e-9);
        EXPECT_NEAR(q.z(), qFree.z(), 1e-9);
        EXPECT_EQ(plot.getImage(), oFree);
    }
}

TEST_F(View3DInput, MeasureVoxelTool_CrossCursorWhileOn_TheModesCursorAfter)
{
    plot.setMouseMode(C3DView::MOUSE_TRANSLATE);
    EXPECT_EQ(plot.cursor().shape(), Qt::SizeAllCursor);
    plot.setCurrentMeasureVoxelTool(true);
    EXPECT_EQ(plot.cursor().shape(), Qt::CrossCursor);
    plot.setCurrentMeasureVoxelTool(false);
    EXPECT_EQ(plot.cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(View3DInput, Wheel_OneNotchMoves24Units_FixedViewsDoNotMove)
{
    const double z0 = plot.getTranslationVector().z;
    wheel(plot, -120);
    EXPECT_NEAR(plot.getTranslationVector().z, z0 + 24.0, 1e-9);
    wheel(plot, 120);
    EXPECT_NEAR(plot.getTranslationVector().z, z0, 1e-9);

    plot.setViewMode(0);
    const QImage before = plot.getImage();
    wheel(plot, -120);
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 60, 40);
    EXPECT_NEAR(plot.getTranslationVector().z, z0, 1e-9);
    EXPECT_EQ(plot.getImage(), before);
}

TEST_F(View3DInput, KeyFrameAnimation_MouseLeavesTheCameraAlone)
{
    plot.setKFAnimating(true);
    const unitquaternion q0 = plot.getCurrentQuaternion();
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 40);
    EXPECT_TRUE(sameRotation(plot.getCurrentQuaternion(), q0));
    plot.setKFAnimating(false);
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 40);
    EXPECT_FALSE(sameRotation(plot.getCurrentQuaternion(), q0));
}

TEST_F(View3DInput, Keys_ViewsModesAndOverlays)
{
    QSignalSpy buttons(&plot, &C3DView::update3DToolButtons);
    const QImage perspective = plot.getImage();
    pressKey(plot, Qt::Key_V);
    EXPECT_EQ(plot.getViewDirection(), 0);
    EXPECT_NE(plot.getImage(), perspective);
    pressKey(plot, Qt::Key_R);
    EXPECT_EQ(plot.getViewDirection(), 6);
    EXPECT_TRUE(sameRotation(plot.getCurrentQuaternion(), unitquaternion()));
    EXPECT_EQ(buttons.count(), 1);

    // D and S step the subject surface's modes round; other kinds keep theirs.
    const drawmode sourceMode = plot.getDrawingMode(QStringLiteral("3DSource"));
    for (int expected : {3, 0, 1, 2}) {
        pressKey(plot, Qt::Key_D);
        EXPECT_EQ(int(plot.getDrawingMode(kMesh)), expected);
    }
    EXPECT_EQ(plot.getDrawingMode(QStringLiteral("3DSource")), sourceMode);
    const int shade = int(plot.getShadingMode(kMesh));
    pressKey(plot, Qt::Key_S);
    EXPECT_EQ(int(plot.getShadingMode(kMesh)), (shade + 1) % 4);

    // Switches: each toggles and announces the tool buttons.
    const bool grid = plot.isGridShown(), box = plot.isBoundingBoxShown(), axis = plot.isDrawAxis();
    buttons.clear();
    pressKey(plot, Qt::Key_G);
    pressKey(plot, Qt::Key_B);
    pressKey(plot, Qt::Key_A);
    EXPECT_NE(plot.isGridShown(), grid);
    EXPECT_NE(plot.isBoundingBoxShown(), box);
    EXPECT_NE(plot.isDrawAxis(), axis);
    EXPECT_EQ(buttons.count(), 3);
    pressKey(plot, Qt::Key_O);
    pressKey(plot, Qt::Key_H);
    EXPECT_TRUE(plot.isShowOGLInfo());
    EXPECT_TRUE(plot.isHelpExpanded());

    // With a modifier only plane moves and speed changes act.
    pressKey(plot, Qt::Key_D, Qt::ShiftModifier);
    pressKey(plot, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(int(plot.getDrawingMode(kMesh)), 2);
    EXPECT_NE(plot.isGridShown(), grid);

    // Without slice planes P means nothing and the arrows turn the camera by 5 degrees.
    const bool planes = plot.isSlicePlanesShown();
    pressKey(plot, Qt::Key_P);
    EXPECT_EQ(plot.isSlicePlanesShown(), planes);
    pressKey(plot, Qt::Key_Right);
    const unitquaternion q = plot.getCurrentQuaternion();
    EXPECT_NEAR(q.w(), std::cos(2.5 * M_PI / 180.0), 1e-9);
    EXPECT_NEAR(q.y(), std::sin(2.5 * M_PI / 180.0), 1e-9);
}

TEST_F(View3DInput, PlusMinus_ChangeTheSpeedOnlyWhileTheSceneRotates)
{
    pressKey(plot, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(plot.getRotationVelocity(), 0.05);
    EXPECT_FALSE(plot.isAnimationEnabled());
}

// ---------------------------------------------------------------------------------------------
// A scene with slice planes

namespace {

class SceneInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        mesh = qobject_cast<C3DMesh*>(manager.getNode(kMesh));
        ASSERT_TRUE(mesh);
        loadSlope(*mesh);
        scene.resize(400, 300);
        scene.addToScene(mesh);
    }
    Black3DViewGround ground;
    C3DSGManager manager;
    C3DScene scene{nullptr, &manager, true, "3DView", nullptr};
    C3DMesh* mesh = nullptr;
    GrabKeeper keeper;
};

} // namespace

TEST_F(SceneInput, UpdateBBox_AnnouncesTheBoxAndThePlanes)
{
    QSignalSpy box(&scene, &C3DView::boundingBoxChanged);
    QSignalSpy distance(&scene, &C3DView::planeDistanceChanged);
    QSignalSpy position(&scene, SIGNAL(updateAxialSlicePosition(Coord3d)));
    scene.updateBBox(true);
    ASSERT_EQ(box.count(), 1);
    const Coord3d oMax = box.at(0).at(1).value<Coord3d>();
    EXPECT_DOUBLE_EQ(oMax.x, 8.0);
    EXPECT_DOUBLE_EQ(oMax.z, 4.0);
    ASSERT_EQ(distance.count(), 3);
    EXPECT_EQ(distance.at(0).at(0).value<axis>(), X_AXIS_BIT);
    EXPECT_EQ(distance.at(2).at(0).value<axis>(), Z_AXIS_BIT);
    EXPECT_DOUBLE_EQ(distance.at(2).at(1).toDouble(), 2.0); // floor((0 + 4) / 2)
    ASSERT_EQ(position.count(), 1);
    EXPECT_DOUBLE_EQ(position.at(0).at(0).value<Coord3d>().x, 4.0);

    // A plot has no slice planes and announces nothing.
    C3DPlot plot(nullptr, &manager, false, "3D Plot", nullptr);
    QSignalSpy plotBox(&plot, &C3DView::boundingBoxChanged);
    plot.addToScene(mesh, true);
    EXPECT_EQ(plotBox.count(), 0);

    // Moving a plane by hand stops a spin and announces the three positions.
    distance.clear();
    position.clear();
    scene.positionSlicePlane(Y_AXIS_BIT, 3.5f);
    ASSERT_EQ(distance.count(), 1);
    EXPECT_DOUBLE_EQ(distance.at(0).at(1).toDouble(), 3.5);
    ASSERT_EQ(position.count(), 1);
    EXPECT_DOUBLE_EQ(position.at(0).at(0).value<Coord3d>().y, 3.5);
}

TEST_F(SceneInput, ArrowKeys_MovePlanesByTheStepWithinTheBox)
{
    scene.updateBBox(true);
    QSignalSpy distance(&scene, &C3DView::planeDistanceChanged);
    QSignalSpy sliders(&scene, &C3DView::update3DPlaneSliders);
    // The largest extent is 8 (at most 10): a step of 0.8; Shift steps by 0.1.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        axis eAxis;
        float expected;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, X_AXIS_BIT, 3.2f},   {Qt::Key_Right, Qt::ShiftModifier, X_AXIS_BIT, 3.3f},
        {Qt::Key_PageUp, Qt::NoModifier, Y_AXIS_BIT, 4.8f}, {Qt::Key_PageDown, Qt::NoModifier, Y_AXIS_BIT, 4.0f},
        {Qt::Key_Up, Qt::NoModifier, Z_AXIS_BIT, 2.8f},     {Qt::Key_Down, Qt::ShiftModifier, Z_AXIS_BIT, 2.7f},
    };
    for (const auto& c : cases) {
        pressKey(scene, c.key, c.modifiers);
        EXPECT_NEAR(scene.getPlaneCurrPosition(c.eAxis), c.expected, 1e-5) << c.key;
    }
    EXPECT_EQ(distance.count(), 6);
    EXPECT_EQ(sliders.count(), 6);
    // The plane stops at the box.
    for (int i = 0; i < 10; ++i)
        pressKey(scene, Qt::Key_Up);
    EXPECT_FLOAT_EQ(scene.getPlaneCurrPosition(Z_AXIS_BIT), 4.0f);
}

TEST_F(SceneInput, Paint_SceneAndSlicePlanesDrawn)
{
    // A scene starts with its axis gizmo and view caption; they would light the corner.
    scene.setDrawAxis(false);
    scene.updateBBox(true);
    ASSERT_TRUE(showAndWait(scene));
    const QImage surface = scene.getImage();
    keeper.keep(QStringLiteral("surface"), surface);
    // The scene draws its graph: the surface stands out of the black background.
    const auto lit = [](const QColor& c) { return c.red() + c.green() + c.blue() > 60; };
    EXPECT_GT(countPixels(surface, QRect(0, 40, 230, 220), lit), 500);

    mesh->show(false);
    QSignalSpy buttons(&scene, &C3DView::update3DToolButtons);
    pressKey(scene, Qt::Key_P);
    EXPECT_TRUE(scene.isSlicePlanesShown());
    EXPECT_EQ(buttons.count(), 1);
    const QImage planes = scene.getImage();
    keeper.keep(QStringLiteral("planes"), planes);
    // Left of the help corner: the blue x plane, green y plane and red z plane.
    const QRect area(0, 0, 230, 300);
    EXPECT_GT(countPixels(planes, area, [](const QColor& c) { return c.red() > 40 && c.green() < 20 && c.blue() < 20; }), 200);
    EXPECT_GT(countPixels(planes, area, [](const QColor& c) { return c.green() > 40 && c.red() < 20 && c.blue() < 20; }), 200);
    EXPECT_GT(countPixels(planes, area, [](const QColor& c) { return c.blue() > 40 && c.red() < 20 && c.green() < 20; }), 200);
    pressKey(scene, Qt::Key_P);
    EXPECT_EQ(countPixels(scene.getImage(), area, lit), 0);
}

TEST_F(SceneInput, MeasurementKey_AnnouncesTheCursors)
{
    QSignalSpy cursors(&scene, &C3DView::showDistanceLine);
    pressKey(scene, Qt::Key_M);
    ASSERT_EQ(cursors.count(), 1);
    EXPECT_TRUE(cursors.at(0).at(0).toBool());
    EXPECT_TRUE(scene.isShowDistanceLine());
}

namespace {

/// A plot whose camera turns by Euler angles instead of the trackball.
class EulerPlot : public C3DPlot {
public:
    EulerPlot(C3DSGManager* pManager)
        : C3DPlot(nullptr, pManager, false, "3D Plot", nullptr)
    {
        setCameraType(2);
    }
    using C3DView::getGLTranslate;
    using C3DView::getRotation;
    using C3DView::isTrackballActive;
};

} // namespace

TEST(View3DEulerCamera, DragTurnsTheAngles_TrackballAndItsKeysAndSpinUnused_ResetUndoesIt)
{
    C3DSGManager manager;
    auto* pMesh = qobject_cast<C3DMesh*>(manager.getNode(kMesh));
    ASSERT_TRUE(pMesh);
    loadSlope(*pMesh);
    EulerPlot plot(&manager);
    plot.resize(400, 300);
    plot.addToScene(pMesh, true);
    ASSERT_TRUE(showAndWait(plot));
    GrabKeeper keeper;
    EXPECT_FALSE(plot.isTrackballActive());
    const unitquaternion q0 = plot.getCurrentQuaternion();
    const QImage before = plot.getImage();

    // Across the whole width is half a turn: 80 of 400 pixels turn 36 degrees about y, a
    // downward drag of 40 turns 18 degrees about x; the trackball stays as it was.
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 0, 20);
    EXPECT_NEAR(plot.getRotation().y, 36.0, 1e-3);
    EXPECT_NEAR(plot.getRotation().x, 0.0, 1e-9);
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 0, 40, 10);
    EXPECT_NEAR(plot.getRotation().x, 18.0, 1e-3);
    EXPECT_NEAR(plot.getRotation().z, 0.0, 1e-9);
    EXPECT_TRUE(sameRotation(plot.getCurrentQuaternion(), q0));
    const QImage turned = plot.getImage();
    keeper.keep(QStringLiteral("before"), before);
    keeper.keep(QStringLiteral("turned"), turned);
    EXPECT_NE(before, turned);

    // A fast flick leaves nothing spinning, and neither does the auto-rotation.
    dragBy(plot, Qt::LeftButton, Qt::NoModifier, 80, 0, 2);
    EXPECT_FALSE(plot.isAnimationEnabled());
    plot.startAutoRotate(true);
    EXPECT_FALSE(plot.isAnimationEnabled());
    EXPECT_FALSE(plot.animateView());
    // The trackball's own keys are left to the parent.
    QKeyEvent oHome(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(&plot, &oHome);
    EXPECT_FALSE(oHome.isAccepted());
    EXPECT_TRUE(sameRotation(plot.getCurrentQuaternion(), q0));

    // R sets the angles back to 0: the first picture again.
    pressKey(plot, Qt::Key_R);
    EXPECT_EQ(plot.getRotation().x, 0.0);
    EXPECT_EQ(plot.getRotation().y, 0.0);
    EXPECT_EQ(plot.getImage(), before);

    // The impulses and the angles' range: z turns the other way; angles stay below a turn.
    plot.setRotationImpulse(3.0, 0.0, 1.0);
    EXPECT_NEAR(plot.getRotation().x, 180.0, 1e-4);
    EXPECT_NEAR(plot.getRotation().z, -180.0, 1e-4);
    plot.setRotation(725.0, -370.0, 10.0);
    EXPECT_NEAR(plot.getRotation().x, 5.0, 1e-4);
    EXPECT_NEAR(plot.getRotation().y, -10.0, 1e-4);

    // The translation as three floats.
    plot.setTranslationVector(Vec3f(1.5, -2.0, -30.0));
    GLfloat translation[3] = {0, 0, 0};
    plot.getGLTranslate(translation);
    EXPECT_FLOAT_EQ(translation[0], 1.5f);
    EXPECT_FLOAT_EQ(translation[1], -2.0f);
    EXPECT_FLOAT_EQ(translation[2], -30.0f);
}

TEST_F(View3DInput, RecenterTheScene_MovesTheBoxCentreToTheOrigin)
{
    plot.makeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    plot.recenterTheScene();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    const Coord3d c = plot.getCenter();
    EXPECT_NEAR(m[12], -c.x, 1e-5);
    EXPECT_NEAR(m[13], -c.y, 1e-5);
    EXPECT_NEAR(m[14], -c.z, 1e-5);
    EXPECT_NEAR(c.x, 4.0, 1e-5) << "the slope's box spans 0..8";
}
