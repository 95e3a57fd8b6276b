// The 3D scene drawn under the X server: the subject surface in the two-pass paint, its sections
// in the three slice views (compiled once, rebuilt only when marked dirty), a voxel picked with the
// selection tool at its projected position while ROI boxes are shown, the transform tool's box,
// a scale drag that gives the same factor in one event or ten, and the picture of the scene with
// its slices.

#include "GlTestSupport.h"
#include "../BoxMeshes.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DTransformTool.h"

#include <QSplitter>

#include <vector>

using namespace hxgltest;

namespace {

using hxtest::loadBox;

/// Pixels that differ between two frames of the same size.
int changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 30 ? 1 : 0;
    return n;
}

class Scene3DScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadBox(*manager.get3DMesh(), Coord3d{-20, -20, -20}, Coord3d{20, 20, 20});
        splitter.addWidget(&scene);
        splitter.resize(400, 300);
        scene.addToScene(manager.get3DVolume());
        scene.addToScene(manager.get3DMesh());
        scene.setFixedSize(200, 150);
        ASSERT_TRUE(showAndWait(splitter));
        QApplication::processEvents();
        scene.createSliceDisplayLists();
        scene.setDisplayHelp(false);
    }
    /// The window position (y from the top) of a scene point in the top view of the 40 mm box
    /// shown 200 x 150: the box fills a 150 x 150 viewport at x = 25.
    QPointF topViewPosition(double x, double y) const
    {
        const double wx = 25.0 + (x + 20.0) / 40.0 * 150.0;
        const double wy = (y + 20.0) / 40.0 * 150.0;
        return QPointF(wx, scene.height() - wy);
    }

    C3DSGManager manager;
    QSplitter splitter;
    C3DScene scene{&splitter, &manager, true, "Seq3DView", nullptr};
    GrabKeeper keeper;
};

} // namespace

TEST_F(Scene3DScene, SurfaceAtTheCentreAndSectionsInEachSliceView)
{
    ASSERT_EQ(scene.width(), 200);
    scene.getImage();
    const QImage frame = scene.grabFramebuffer();
    keeper.keep(QStringLiteral("scene"), frame);
    manager.get3DMesh()->show(false);
    scene.getImage();
    const QImage empty = scene.grabFramebuffer();
    keeper.keep(QStringLiteral("empty"), empty);
    manager.get3DMesh()->show(true);
    EXPECT_GT(colourDistance(frame.pixelColor(100, 75), empty.pixelColor(100, 75)), 30);

    for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW}) {
        C3DSlice* pSlice = scene.get3DSliceView(eView);
        ASSERT_NE(pSlice, nullptr);
        pSlice->setAllObjectSlicesDirty(true);
        const QImage withSection = pSlice->getImage();
        const int nCompiles = pSlice->listCompileCount();
        EXPECT_GT(nCompiles, 0);
        // A repaint without a dirty mark calls the compiled lists.
        pSlice->getImage();
        EXPECT_EQ(pSlice->listCompileCount(), nCompiles);
        manager.get3DMesh()->show(false);
        pSlice->setSliceDirty(manager.get3DMesh(), true);
        const QImage withoutSection = pSlice->getImage();
        EXPECT_GT(pSlice->listCompileCount(), nCompiles);
        manager.get3DMesh()->show(true);
        pSlice->setSliceDirty(manager.get3DMesh(), true);
        keeper.keep(pSlice->objectName(), withSection);
        EXPECT_GT(changedPixels(withSection, withoutSection), 20) << pSlice->objectName().toStdString();
    }

    // The picture: the three slice images left of the 3D view.
    const QImage picture = scene.getImage();
    const QImage transaxial = scene.get3DSliceView(C3DScene::TRANSAXIAL_VIEW)->getImage();
    EXPECT_GE(picture.width(), transaxial.width() + 200);
}

TEST_F(Scene3DScene, ObjectDeletedElsewhere_DropsItsList)
{
    C3DSlice* pSlice = scene.get3DSliceView(C3DScene::CORONAL_VIEW);
    auto* pROI = manager.create3DROI(Vec3f(0, 0, 0), 1);
    manager.addChild(manager.getRootNode(), pROI);
    pSlice->getImage();
    const int nLists = pSlice->displayListCount();
    manager.removeChild(manager.getRootNode(), pROI);
    pSlice->getImage();
    EXPECT_EQ(pSlice->displayListCount(), nLists - 1);
}

TEST_F(Scene3DScene, SliceBoxChange_FitsTheDataViewportAtOnce)
{
    C3DSlice* pSlice = scene.get3DSliceView(C3DScene::CORONAL_VIEW);
    ASSERT_NE(pSlice, nullptr);
    pSlice->getImage();
    const std::vector<int> before(pSlice->dataViewport(), pSlice->dataViewport() + 4);
    ASSERT_GT(before[2], 0);
    // A box three times as wide as high: the viewport the paint will use is there before it.
    pSlice->setBBox(Coord3d{-60, -10, -20}, Coord3d{60, 30, 20});
    const std::vector<int> fitted(pSlice->dataViewport(), pSlice->dataViewport() + 4);
    pSlice->getImage();
    const std::vector<int> painted(pSlice->dataViewport(), pSlice->dataViewport() + 4);
    EXPECT_NE(fitted, before);
    EXPECT_EQ(fitted, painted);
    double dLeft = 0, dRight = 0, dBottom = 0, dTop = 0;
    pSlice->getExtents(dLeft, dRight, dBottom, dTop);
    EXPECT_EQ(dLeft, -60.0);
    EXPECT_EQ(dTop, 30.0);
}

namespace {

/// A box that counts the sections asked of it.
class CountingBox : public C3DROI {
public:
    using C3DROI::C3DROI;
    void renderSlice(GLdouble*, GLuint) override { ++nSections; }
    int nSections = 0;
};

} // namespace

TEST_F(Scene3DScene, SliceViewSignal_ReachesTheObjectsOfTheView)
{
    CountingBox box(QStringLiteral("3DROI"));
    scene.addToScene(&box);
    C3DSlice* pSlice = scene.get3DSliceView(C3DScene::SAGITTAL_VIEW);
    ASSERT_NE(pSlice, nullptr);
    GLdouble aPlane[4] = {1, 0, 0, 0};
    emit pSlice->renderSlice(aPlane, 0);
    EXPECT_EQ(box.nSections, 1);
    // Added again, still once.
    scene.addToScene(&box);
    emit pSlice->renderSlice(aPlane, 0);
    EXPECT_EQ(box.nSections, 2);
}

TEST_F(Scene3DScene, VoxelPickedAtItsProjectedPositionWithROIBoxesShown)
{
    C3DVolume* pVolume = manager.get3DVolume();
    pVolume->setVoxels({{5, -5, 0, 900001, 8.0f}, {-10, 10, 0, 900002, 4.0f}}, 2.0f);
    pVolume->segmentByThreshold(0.0);
    for (int i = 0; i < 3; ++i)
        manager.addChild(manager.getRootNode(), manager.create3DROI(Vec3f(-15, -15 + 5 * i, 0), i + 1));
    scene.setViewDirection(0); // top: x right, y up, orthographic
    scene.getImage();
    keeper.keep(QStringLiteral("voxels"), scene.grabFramebuffer());
    scene.doMeasureVoxels(true);
    const QPointF at = topViewPosition(5, -5);
    sendMouse(scene, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(scene, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(pVolume->getNumberOfSelectedVoxels(), 1);
    EXPECT_EQ(pVolume->getSelectedVoxelIDList().first(), pVolume->voxels()[0].id);

    // A Shift-click on it again deselects it; a click on nothing keeps the window's own selection.
    sendMouse(scene, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(scene, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(pVolume->getNumberOfSelectedVoxels(), 0);
    // A rectangle over both voxels selects both.
    const QPointF a = topViewPosition(-14, -9), b = topViewPosition(9, 14);
    sendMouse(scene, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    sendMouse(scene, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(scene, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(scene.getSelectionTool()->isRectangleActive());
    sendMouse(scene, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(pVolume->getNumberOfSelectedVoxels(), 2);
    // Voxel measuring off: no current tool; the selections are those of the active window's
    // entries, and there is no active window here.
    scene.doMeasureVoxels(false);
    EXPECT_EQ(scene.getCurrentTool(), nullptr);
    EXPECT_EQ(pVolume->getNumberOfSelectedVoxels(), 2);
}

TEST_F(Scene3DScene, ScaleDragGivesTheSameFactorInOneEventOrTen)
{
    for (int nSteps : {1, 10}) {
        auto* pROI = manager.create3DROI(Vec3f(5, 10, 15), nSteps);
        pROI->setBBox(Coord3d{0, 0, 0}, Coord3d{10, 20, 30});
        manager.addChild(manager.getRootNode(), pROI);
        scene.setViewDirection(0);
        scene.showTransformTool(true, pROI->getName());
        C3DTransformTool* pTool = scene.getTransformTool();
        pTool->setMode(C3DTransformTool::SCALE);
        const QImage frame = scene.getImage();
        keeper.keep(QStringLiteral("tool%1").arg(nSteps), frame);
        // The +X handle at (12.5, 10, 15) dragged 3 mm along x: 18 / 15 from the fixed -X handle.
        const QPointF from = topViewPosition(12.5, 10);
        const QPointF to = topViewPosition(15.5, 10);
        sendMouse(scene, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= nSteps; ++i)
            sendMouse(scene, QEvent::MouseMove, from + (to - from) * i / nSteps, Qt::NoButton, Qt::LeftButton);
        sendMouse(scene, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_NEAR(pROI->getTransformation()(0, 0), 1.2, 0.02) << nSteps;
        EXPECT_DOUBLE_EQ(pROI->getTransformation()(1, 1), 1.0) << nSteps;
        scene.showTransformTool(false, QString());
        manager.delete3DROI(pROI->getName());
    }
}

TEST_F(Scene3DScene, TransformToolBoxIsDrawnInItsColour)
{
    auto* pROI = manager.create3DROI(Vec3f(0, 0, 0), 1);
    pROI->setBBox(Coord3d{-10, -10, -10}, Coord3d{10, 10, 10});
    manager.addChild(manager.getRootNode(), pROI);
    manager.get3DMesh()->show(false);
    scene.setViewDirection(0);
    const QImage before = scene.getImage();
    scene.showTransformTool(true, pROI->getName());
    const double rgb[3] = {0.0, 1.0, 0.0};
    scene.getTransformTool()->setToolColorRGB(rgb);
    const QImage after = scene.getImage();
    keeper.keep(QStringLiteral("tool"), after);
    const int nGreen = countPixels(after, after.rect(), [](const QColor& c) {
        return c.green() > 150 && c.red() < 100 && c.blue() < 100;
    });
    EXPECT_GT(nGreen, 20);
    EXPECT_GT(changedPixels(before, after), 20);
}
