// The rules of the 3D tools that need no picture: the transform tool's box, handles, edge
// highlights, angles and fan of the swept arc; the selection tools and the transform tool a scene
// creates and how it makes them current; the slice views' hit names and drag targets; and the
// textual connections of the scene classes.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/view3d/CTValueConversion.h"
#include "hxtest/MessageCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>

#include <cmath>

namespace {

// Builds a manager, a splitter and a scene for each test. The log comes first so that it also
// captures what the scene's constructor reports, and the destructor body reads it before any
// member is destroyed.
struct SceneFixture {
    // Nothing the scene and its tools connect while the test runs may be refused.
    ~SceneFixture() { EXPECT_TRUE(log.connectWarnings().isEmpty()) << log.all().toStdString(); }
    hxtest::MessageCapture log;
    C3DSGManager manager;
    QSplitter splitter;
    // Declared last, so it is destroyed first, while the manager and the splitter still exist. A
    // test that puts it into the splitter depends on this: the scene leaves its parent before the
    // splitter deletes its children, and so is not deleted twice.
    C3DScene scene{&splitter, &manager, true, "Seq3DView", nullptr};
};

} // namespace

TEST(TransformTool, BoxOfTheTransformedROI_CentreRadiusAndHandles)
{
    SceneFixture f;
    C3DROI* pROI = f.manager.create3DROI(Vec3f(5, 10, 15), 1);
    pROI->setBBox(Coord3d{0, 0, 0}, Coord3d{10, 20, 30});
    // The tool is given the object by name, so the ROI is put into the graph before
    // showTransformTool is called.
    f.manager.addChild(f.manager.getRootNode(), pROI);
    f.scene.showTransformTool(true, pROI->getName());
    C3DTransformTool* pTool = f.scene.getTransformTool();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(f.scene.getCurrentTool(), pTool);
    EXPECT_EQ(pTool->getToolType(), C3DToolBase::TransformTool);
    EXPECT_EQ(pTool->getCenter(), Vec3f(5, 10, 15));
    // Half the box's diagonal: sqrt(100 + 400 + 900) / 2 = 18.708.
    EXPECT_NEAR(pTool->getRadius(), 18.708286933869708, 1e-9);
    EXPECT_EQ(pTool->faceHandlePoint(C3DTransformTool::SCALE_PX), Vec3f(12.5, 10, 15));
    // Handles stand 2.5 outside their face on x and on z alike, although the extents are 10 and
    // 30: the gap does not grow with the handle's own axis.
    EXPECT_EQ(pTool->faceHandlePoint(C3DTransformTool::SCALE_NZ), Vec3f(5, 10, -2.5));
    Vec3f oFixed, oHandle;
    pTool->getDiagonalPoints(C3DTransformTool::CORNER_0 + 1, &oFixed, &oHandle);
    EXPECT_EQ(oHandle, Vec3f(10, 0, 0));
    EXPECT_EQ(oFixed, Vec3f(0, 20, 30));
    pTool->getDiagonalPoints(C3DTransformTool::SCALE_NX, &oFixed, &oHandle);
    EXPECT_EQ(oHandle, Vec3f(-2.5, 10, 15));
    // For a face handle the fixed point is the opposite handle at 12.5, not the opposite face at
    // 10.
    EXPECT_EQ(oFixed, Vec3f(12.5, 10, 15));
    EXPECT_EQ(pTool->getRotationAxis(C3DTransformTool::CIRCLE_Y), Vec3f(0, 1, 0));
    // A face code has no rotation axis and gives the zero vector.
    EXPECT_EQ(pTool->getRotationAxis(C3DTransformTool::FACE_PX), Vec3f(0, 0, 0));

    // Hovering -X thickens exactly c3-c0, c0-c4, c3-c7 and c7-c4.
    pTool->setHighLightColorIndices(C3DTransformTool::FACE_NX);
    QList<int> lstThick;
    for (int e = 0; e < 12; ++e)
        if (pTool->edgeHighlights()[e])
            lstThick.append(e);
    EXPECT_EQ(lstThick, QList<int>({3, 4, 7, 11}));
    pTool->resetHighLightColorIndices();

    // The manager hands out the tool's colour only while the tool is current; hiding it names none.
    f.scene.showTransformTool(false, QString());
    EXPECT_EQ(f.scene.getCurrentTool(), nullptr);
    EXPECT_EQ(f.manager.getTransformedObjectName(), QStringLiteral("None"));
}

TEST(TransformTool, AnglesStayInOneTurnAndNumbersRotateByTheDifference)
{
    SceneFixture f;
    C3DROI* pROI = f.manager.create3DROI(Vec3f(0, 0, 0), 1);
    f.manager.addChild(f.manager.getRootNode(), pROI);
    f.scene.showTransformTool(true, pROI->getName());
    C3DTransformTool* pTool = f.scene.getTransformTool();
    // The angle is added to the one held for that axis, and the sum is brought back by one turn: 0
    // + 400 - 360 = 40. The angles are set again in between because the sum would otherwise carry
    // over.
    EXPECT_DOUBLE_EQ(pTool->setAngles(400.0, C3DTransformTool::CIRCLE_X), 40.0);
    pTool->setAngles(0, 0, 0);
    // -400 + 360 = -40: one turn is added, and the result can stay negative.
    EXPECT_DOUBLE_EQ(pTool->setAngles(-400.0, C3DTransformTool::CIRCLE_X), -40.0);
    pTool->setAngles(0, 0, 30);
    // 30 - 90 = -60, and the added turn makes it 300.
    EXPECT_DOUBLE_EQ(pTool->setAngles(-90.0, C3DTransformTool::CIRCLE_Z), 300.0);
    EXPECT_DOUBLE_EQ(pTool->setAngles(5.0, 42), 0.0);

    pTool->setAngles(0, 0, 0);
    pTool->applyRotation(QStringLiteral("x"), 30.0);
    const matrix once = pROI->getTransformation();
    pTool->applyRotation(QStringLiteral("x"), 30.0);
    EXPECT_EQ(pROI->getTransformation(), once);
    pTool->applyRotation(QStringLiteral("x"), 45.0);
    C3DROI probe(QStringLiteral("probe"));
    probe.setTransformation(once);
    // applyRotation takes the angle to reach, not a step: 30 after 30 turns nothing, and 45 after
    // 30 turns by 15 about the ROI's centre, here the origin. The probe makes that turn by itself
    // from the matrix saved at 30.
    probe.rotate(Vec3f(0, 0, 0), Vec3f(1, 0, 0), 15.0 * 3.14159265359 / 180.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pROI->getTransformation()(r, c), probe.getTransformation()(r, c), 1e-9);
    // "xyz" scales nothing.
    const matrix before = pROI->getTransformation();
    pTool->applyScaling(QStringLiteral("xyz"), 2.0, Vec3f(0, 0, 0));
    EXPECT_EQ(pROI->getTransformation(), before);
    pTool->applyTranslation(Vec3f(1, 2, 3));
    // The last column of the matrix holds the translation, so row 1 gains the y part of (1, 2, 3).
    EXPECT_NEAR(pROI->getTransformation()(1, 3), before(1, 3) + 2.0, 1e-12);
}

TEST(TransformTool, FilledArcFansInSixDegreeSteps)
{
    const double d = M_PI / 180.0;
    const struct {
        double dDegrees;
        // Whole steps of 6 from zero, then the exact end: 15 gives 0, 6, 12 and 15, so the fan
        // closes at the true angle. A negative arc runs the other way, and a zero arc has no
        // entries at all.
        QList<double> lstExpected;
    } cases[] = {{15, {0, 6, 12, 15}}, {-15, {0, -6, -12, -15}}, {3, {0, 3}}, {0, {}}};
    for (const auto& c : cases) {
        const QList<double> lst = C3DTransformTool::arcFanAngles(c.dDegrees * d);
        ASSERT_EQ(lst.size(), c.lstExpected.size()) << c.dDegrees;
        for (int i = 0; i < lst.size(); ++i)
            EXPECT_NEAR(lst[i] / d, c.lstExpected[i], 1e-9) << c.dDegrees;
    }
    Vec3f p(1, 0, 0);
    // rotatePoint changes p in place, about an axis through the last argument. Only the size of y
    // is checked, so the sense of the turn stays open here.
    rotatePoint(p, Vec3f(0, 0, 1), M_PI / 2.0, Vec3f(0, 0, 0));
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(p.y), 1.0, 1e-12);
    // The sign is the reverse of the right-hand rule: from x to y about +z counts as -90 degrees.
    EXPECT_NEAR(angleBetweenUnitVectors(Vec3f(1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, 1)), -M_PI / 2.0, 1e-12);
    // Opposite vectors give the literal 3.14159, not M_PI; the two differ by about 2.7e-6, far
    // more than the tolerance.
    EXPECT_NEAR(angleBetweenUnitVectors(Vec3f(1, 0, 0), Vec3f(-1, 0, 0), Vec3f(0, 0, 1)), 3.14159, 1e-12);
}

TEST(TransformTool, TabStepsTheModesAndTheMenuFollowsTheFlags)
{
    SceneFixture f;
    C3DTransformTool* pTool = f.scene.getTransformTool();
    EXPECT_TRUE(pTool->isKeyHandled(Qt::Key_Tab));
    EXPECT_FALSE(pTool->isKeyHandled(Qt::Key_A));
    // The modes form a ring: three presses of Tab give 1, 2 and then 0 again, and after each the
    // scaling component is "xyz".
    for (int nExpected : {1, 2, 0}) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        pTool->keyPressEvent(&tab);
        EXPECT_EQ(pTool->getMode(), nExpected);
        EXPECT_EQ(pTool->getScalingComponent(), QStringLiteral("xyz"));
    }
    ASSERT_EQ(pTool->menuActions().size(), 11);
    EXPECT_EQ(pTool->menuActions()[0]->text(), QStringLiteral("&Keep 3D camera views synchronized"));
    // No menu opens in this test, so the slot that brings the actions up to date is called by
    // hand.
    pTool->onRightMenuAboutToShow();
    EXPECT_FALSE(pTool->menuActions()[10]->isVisible());
    EXPECT_TRUE(pTool->menuActions()[1]->isEnabled());
}

TEST(Scene3DTools, SceneCreatesItsToolsAndVoxelMeasuringMakesTheSelectionToolCurrent)
{
    SceneFixture f;
    ASSERT_NE(f.scene.getSelectionTool(), nullptr);
    ASSERT_NE(f.scene.getHoverSelectionTool(), nullptr);
    EXPECT_EQ(f.scene.getSelectionTool()->getSelectionMode(), C3DSelectionTool::SELECT_MODE);
    EXPECT_EQ(f.scene.getHoverSelectionTool()->getSelectionMode(), C3DSelectionTool::HOVER_MODE);
    EXPECT_EQ(f.scene.getSelectionTool()->getToolType(), C3DToolBase::SelectionTool);
    ASSERT_NE(f.scene.getCroppingTool(), nullptr);
    EXPECT_EQ(f.scene.getCroppingTool()->getToolType(), 3);
    EXPECT_EQ(f.scene.getCurrentTool(), nullptr);
    // Measuring voxels borrows the selection tool and gives it up again when switched off, which
    // leaves no current tool.
    f.scene.doMeasureVoxels(true);
    EXPECT_EQ(f.scene.getCurrentTool(), f.scene.getSelectionTool());
    EXPECT_TRUE(f.scene.isMeasuringVoxels());
    f.scene.doMeasureVoxels(false);
    EXPECT_EQ(f.scene.getCurrentTool(), nullptr);
    // The five source actions, in order, on the view's menu.
    QStringList lstTexts;
    for (QAction* pAction : f.scene.sourceActions())
        lstTexts.append(pAction->text());
    EXPECT_EQ(lstTexts, QStringList({"Copy source voxels", "Copy source surface", "Paste source results",
                                     "Clear pasted sources", "Clear imported sources"}));
    EXPECT_EQ(f.scene.clickMenu()->actions().size(), 5);
}

TEST(Scene3DTools, SlicesAreNamedAndTheSceneLeavesThemLeftOfIt)
{
    SceneFixture f;
    // addWidget puts the scene last; QSplitter moves a widget it already has instead of adding it
    // twice. The other entry is a nested splitter for the slice views, which has to stand on the
    // left at index 0.
    f.splitter.addWidget(&f.scene);
    ASSERT_EQ(f.splitter.count(), 2);
    auto* pSlices = qobject_cast<QSplitter*>(f.splitter.widget(0));
    ASSERT_NE(pSlices, nullptr);
    EXPECT_EQ(f.splitter.widget(1), &f.scene);
    const struct {
        C3DScene::slice_view eView;
        const char* pszName;
        axis eAxis;
    } views[] = {{C3DScene::CORONAL_VIEW, "Coronal", Z_AXIS_BIT},
                 {C3DScene::SAGITTAL_VIEW, "Sagittal", X_AXIS_BIT},
                 {C3DScene::TRANSAXIAL_VIEW, "Transaxial", Y_AXIS_BIT}};
    for (const auto& v : views) {
        C3DSlice* pSlice = f.scene.get3DSliceView(v.eView);
        ASSERT_NE(pSlice, nullptr);
        EXPECT_EQ(pSlice->objectName(), QLatin1String(v.pszName));
        EXPECT_EQ(pSlice->getAxis(), v.eAxis);
        EXPECT_FALSE(pSlice->isDrawPlanes());
        EXPECT_TRUE(pSlice->isDrawAxis());
    }
    // A scene without slice views has none and ignores slice calls.
    C3DScene plain(nullptr, &f.manager, false, "3DView", nullptr);
    EXPECT_EQ(plain.get3DSliceView(C3DScene::CORONAL_VIEW), nullptr);
    plain.setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
    plain.refreshSlice(C3DScene::ALL_SLICE_VIEWS);
}

TEST(Scene3DTools, SliceDistanceLineStartsAtAFifthOfTheExtent)
{
    SceneFixture f;
    C3DSlice* pCoronal = f.scene.get3DSliceView(C3DScene::CORONAL_VIEW);
    QSignalSpy spy(pCoronal, &C3DSlice::updateCoronalDistance);
    pCoronal->setBBox(Coord3d{0, 0, 0}, Coord3d{100, 100, 100});
    pCoronal->showDistanceLine(true);
    pCoronal->initializeDistanceLine();
    // The line leaves out a fifth of the width at each end: from 20 to 80 on an extent of 100, at
    // mid-height 50, which makes 60.0 mm.
    EXPECT_EQ(pCoronal->getStartPt(), QPointF(20, 50));
    EXPECT_EQ(pCoronal->getEndPt(), QPointF(80, 50));
    EXPECT_DOUBLE_EQ(pCoronal->getDistance(), 60.0);
    EXPECT_EQ(pCoronal->distanceText(), QStringLiteral("60.0 mm"));
    // How often the signal is sent is left open; the last value counts. Hiding the line reports 0
    // through the same signal, so a listener needs no second one to learn of it.
    ASSERT_GE(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 60.0);
    pCoronal->showDistanceLine(false);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), 0.0);
    // The plane distance of another axis changes nothing.
    pCoronal->setPlaneDistance(X_AXIS_BIT, 7.0);
    EXPECT_DOUBLE_EQ(pCoronal->getPlanePosition(), 0.0);
    pCoronal->setPlaneDistance(Z_AXIS_BIT, 7.0);
    EXPECT_DOUBLE_EQ(pCoronal->getPlanePosition(), 7.0);
}

TEST(Scene3DTools, SliceHitNamesAndDragTargets)
{
    // Names are bits that are combined: 4 and 8 give 12, and 0 adds nothing. Two values break the
    // rule: 1 displaces the 4 beside it, and 2 is dropped, so {4, 2, 8} is 12 and not 14.
    EXPECT_EQ(SliceRules::combineHitNames({}), 0);
    EXPECT_EQ(SliceRules::combineHitNames({4, 8}), 12);
    EXPECT_EQ(SliceRules::combineHitNames({0, 16, 4}), 20);
    EXPECT_EQ(SliceRules::combineHitNames({8, 16}), 24);
    EXPECT_EQ(SliceRules::combineHitNames({1, 4}), 1);
    EXPECT_EQ(SliceRules::combineHitNames({4, 2, 8}), 12);
    const Coord3d P{1, 2, 3};
    // Pick 4 moves y, 8 moves z and 16 moves x; the resulting axis mask uses 2, 4 and 1 for them.
    // The view decides where the pointer values 10 and 20 go: to x and y in the z view, to x and z
    // in the y view, to z and y in the x view. So pick 12 in the x view gives mask 6 and (1, 20,
    // 10), where x keeps its value from P.
    const struct {
        axis eView;
        int nPick;
        int nAxis;
        Coord3d oPosition;
    } cases[] = {{Z_AXIS_BIT, 4, 2, {1, 20, 3}},      {Y_AXIS_BIT, 8, 4, {1, 2, 20}},
                 {X_AXIS_BIT, 8, 4, {1, 2, 10}},      {Z_AXIS_BIT, 16, 1, {10, 2, 3}},
                 {X_AXIS_BIT, 12, 6, {1, 20, 10}},    {Z_AXIS_BIT, 20, 3, {10, 20, 3}},
                 {Y_AXIS_BIT, 24, 5, {10, 2, 20}}};
    for (const auto& c : cases) {
        int nAxis = 0;
        Coord3d oPosition;
        ASSERT_TRUE(SliceRules::dragTarget(c.eView, c.nPick, P, 10.0, 20.0, nAxis, oPosition)) << c.nPick;
        EXPECT_EQ(nAxis, c.nAxis) << c.nPick;
        EXPECT_EQ(oPosition.x, c.oPosition.x) << c.nPick;
        EXPECT_EQ(oPosition.y, c.oPosition.y) << c.nPick;
        EXPECT_EQ(oPosition.z, c.oPosition.z) << c.nPick;
    }
    int nAxis = 0;
    Coord3d oPosition;
    // A pick without any of the bits 4, 8 and 16 moves nothing and returns false.
    EXPECT_FALSE(SliceRules::dragTarget(Z_AXIS_BIT, 3, P, 0, 0, nAxis, oPosition));
}

TEST(Scene3DTools, SignalsAndSlotsConnectByText)
{
    SceneFixture f;
    auto* pMesh = f.manager.get3DMesh();
    // "render(const bool)" reaches the objects' one-argument render slot.
    EXPECT_TRUE(QObject::connect(&f.scene, SIGNAL(renderScene(const bool)), pMesh, SLOT(render(const bool))));
    const int nType = qMetaTypeId<C3DObject*>();
    EXPECT_EQ(QMetaType::type("C3DObject*"), nType);
    // deleteLater() takes no arguments, so a signal with any argument list can be connected to it;
    // the sink only serves to prove that the signal exists under this text.
    QObject sink;
    for (const char* pszSignal : {SIGNAL(update3DToolButtons()), SIGNAL(update3DPlaneSliders()),
                                  SIGNAL(update3DVolumeMeasurements()), SIGNAL(update3DOrgansTabControls()),
                                  SIGNAL(planeDistanceChanged(axis, const double&)), SIGNAL(showDistanceLine(bool)),
                                  SIGNAL(updateAxialSlicePosition(Coord3d)),
                                  SIGNAL(boundingBoxChanged(const Coord3d&, const Coord3d&)),
                                  SIGNAL(mouseClicked(QString)), SIGNAL(updateROIToolsTab3DSyncCheckbox()),
                                  SIGNAL(renderSlice(GLdouble*))})
        EXPECT_TRUE(QObject::connect(&f.scene, pszSignal, &sink, SLOT(deleteLater()))) << pszSignal;
    // Needed before the calls below send some of these signals: the sink lives on the stack, and a
    // delivered deleteLater() would delete it.
    QObject::disconnect(&f.scene, nullptr, &sink, nullptr);
    // SLOT() puts one code character before the signature, and pszSlot + 1 skips it.
    // indexOfMethod() returns -1 for an unknown signature.
    for (const char* pszSlot : {SLOT(addToScene(C3DObject*)), SLOT(refresh()), SLOT(onRightClickMenu(QAction*)),
                                SLOT(setMouseTracking(bool)), SLOT(updateAxialSliceView(axis, Coord3d)),
                                SLOT(updateAxialSlicePosition()), SLOT(startAutoRotate(bool))})
        EXPECT_GE(f.scene.metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pszSlot + 1)), 0) << pszSlot;
    QSignalSpy measurements(&f.scene, SIGNAL(update3DVolumeMeasurements()));
    QSignalSpy organs(&f.scene, SIGNAL(update3DOrgansTabControls()));
    f.scene.update3DVolumeMeasureToolpalette();
    f.scene.signalTransformationChanged();
    EXPECT_EQ(measurements.count(), 1);
    EXPECT_EQ(organs.count(), 1);
    // The manager's update3DView repaints the scene.
    const int nBefore = f.scene.refreshCount();
    emit f.manager.update3DView();
    // Exactly one more: a second connection of the same signal would repaint twice, and a queued
    // one would not have run yet.
    EXPECT_EQ(f.scene.refreshCount(), nBefore + 1);
    C3DSlice* pSlice = f.scene.get3DSliceView(C3DScene::SAGITTAL_VIEW);
    for (const char* pszSignal : {SIGNAL(updateAxialSliceView(axis, Coord3d)), SIGNAL(mouseClicked(QString)),
                                  SIGNAL(mouseDblClicked()), SIGNAL(updateSagittalDistance(double, QString))})
        EXPECT_TRUE(QObject::connect(pSlice, pszSignal, &sink, SLOT(deleteLater()))) << pszSignal;
}

TEST(CTConversion, ByteLevelValueAndHounsfieldBothWays)
{
    using namespace CTConversion;
    SCalibration c;
    c.bVolume = true;
    c.nLow = 0;
    // The byte is spread over the range from nLow to nHigh: with 510 a byte step is worth 2
    // levels, so 100 gives 200. With 4095 the top byte gives 4094, one below the limit, so callers
    // must not count on reaching it.
    const struct {
        int nHigh;
        unsigned char nByte;
        unsigned short nLevel;
    } levels[] = {{510, 255, 510}, {510, 100, 200}, {4095, 255, 4094}};
    for (const auto& l : levels) {
        c.nHigh = l.nHigh;
        unsigned short nLevel = 0;
        QString strText;
        // The result is a set of bits: 1 for the level, 2 for the value and its HU number, 3 for
        // both. An output that is not wanted may be null.
        EXPECT_EQ(toLevelValueAndHU(c, l.nByte, &nLevel, nullptr, nullptr, &strText), 1);
        EXPECT_EQ(nLevel, l.nLevel) << l.nHigh << " " << int(l.nByte);
        EXPECT_EQ(strText, QString::number(l.nLevel));
    }
    // With equal limits there is no range to spread over; the byte is then added to the low limit,
    // 100 + 7.
    c.nLow = c.nHigh = 100;
    unsigned short nLevel = 0;
    toLevelValueAndHU(c, 7, &nLevel, nullptr, nullptr, nullptr);
    EXPECT_EQ(nLevel, 107);

    // Range (-1000, 3000), air -1000, water 0.
    c.nLow = 0;
    c.nHigh = 65535;
    // The path is byte, level, value, HU. Byte 0 is level 0 and the range's lower end -1000; byte
    // 255 is level 65535 and 3000. Air at -1000 and water at 0 make the value and the HU number
    // equal.
    c.bSection = c.bRange = c.bCalibration = true;
    c.fMin = -1000.0f;
    c.fMax = 3000.0f;
    c.fAir = -1000.0f;
    c.fWater = 0.0f;
    float fValue = 0.0f;
    int nHU = 0;
    QString strText;
    EXPECT_EQ(toLevelValueAndHU(c, 0, &nLevel, &fValue, &nHU, &strText), 3);
    EXPECT_FLOAT_EQ(fValue, -1000.0f);
    EXPECT_EQ(nHU, -1000);
    EXPECT_EQ(strText, QStringLiteral("-1000 (HU)"));
    EXPECT_EQ(toLevelValueAndHU(c, 255, &nLevel, &fValue, &nHU, &strText), 3);
    EXPECT_FLOAT_EQ(fValue, 3000.0f);
    EXPECT_EQ(nHU, 3000);

    int nLevelDown = -1, nByte = -1;
    fValue = 0.0f;
    EXPECT_EQ(fromHU(c, -1000, &fValue, &nLevelDown, &nByte), 3);
    EXPECT_FLOAT_EQ(fValue, -1000.0f);
    EXPECT_EQ(nLevelDown, 0);
    EXPECT_EQ(nByte, 0);
    EXPECT_EQ(fromHU(c, 1000, &fValue, &nLevelDown, &nByte), 3);
    EXPECT_FLOAT_EQ(fValue, 1000.0f);
    // Without the calibration the caller's value is converted.
    c.bCalibration = false;
    fValue = 3000.0f;
    // The HU argument 0 has no effect now: 3000 in fValue is the upper end of the range, hence
    // level 65535 and byte 255.
    EXPECT_EQ(fromHU(c, 0, &fValue, &nLevelDown, &nByte), 3);
    EXPECT_EQ(nLevelDown, 65535);
    EXPECT_EQ(nByte, 255);
    c.bVolume = false;
    EXPECT_EQ(fromHU(c, 0, &fValue, &nLevelDown, &nByte), 2);
    // Without the volume node the level counts as 0 and its output keeps the caller's value.
    nLevel = 77;
    EXPECT_EQ(toLevelValueAndHU(c, 9, &nLevel, &fValue, &nHU, &strText), 2);
    EXPECT_EQ(nLevel, 77);
    EXPECT_FLOAT_EQ(fValue, -1000.0f);
}

TEST(CroppingTool, OffsetsMoveFacesAndTheBoxRoundTrips)
{
    SceneFixture f;
    auto* pMesh = new C3DMesh(QStringLiteral("GLVolume"));
    // The corners are listed in the tool's own order: corner 6 is (10, 20, 30), corners 1, 2, 6
    // and 5 form the x-maximum face and 4 to 7 the z-maximum face.
    const float v[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 30}, {10, 0, 30}, {10, 20, 30}, {0, 20, 30}};
    const unsigned int t[2][3] = {{0, 1, 2}, {4, 5, 6}};
    ASSERT_TRUE(pMesh->loadData(&v[0][0], 8, &t[0][0], 2, DiffColor{0.5f, 0.5f, 0.5f}));
    f.manager.addChild(f.manager.getRootNode(), pMesh);
    f.scene.showCroppingTool(true, pMesh->getName());
    C3DCroppingTool* pTool = f.scene.getCroppingTool();
    ASSERT_EQ(f.scene.getCurrentTool(), pTool);
    // All offsets zero: the objects' own box.
    EXPECT_EQ(pTool->getLocalCorners()[6], Vec3f(10, 20, 30));
    EXPECT_EQ(pTool->getWorldCorners()[0], Vec3f(0, 0, 0));

    // -0.5 in x on the x-maximum corners halves that face's distance to the centre; +0.5 in z on
    // the z-maximum corners moves that face inwards (the z sign is the opposite one).
    Vec3f offsets[8];
    for (int i : {1, 2, 6, 5})
        offsets[i].x = -0.5;
    for (int i : {4, 5, 6, 7})
        offsets[i].z = 0.5;
    f.scene.setCroppingBoxOffset(offsets);
    f.scene.updateCroppingTool();
    // The centre is at x = 5 and the face 5 away; half of that is 2.5, so the face moves to 7.5.
    // In z the same share gives 15 + 7.5 = 22.5. The opposite x face stays at 0.
    EXPECT_DOUBLE_EQ(pTool->getLocalCorners()[1].x, 7.5);
    EXPECT_DOUBLE_EQ(pTool->getLocalCorners()[0].x, 0.0);
    EXPECT_DOUBLE_EQ(pTool->getLocalCorners()[4].z, 22.5);

    // The world box back to offsets reproduces it.
    Vec3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = pTool->getWorldCorners()[i];
    f.scene.setCroppingBBox(corners);
    const SCroppingBoxOffset back = f.scene.getCroppingBoxOffset();
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(back.aOffsets[i].x, offsets[i].x, 1e-12) << i;
        EXPECT_NEAR(back.aOffsets[i].y, offsets[i].y, 1e-12) << i;
        EXPECT_NEAR(back.aOffsets[i].z, offsets[i].z, 1e-12) << i;
    }
    // A face laid beyond the objects' box: the inset is a distance, so it comes back inside.
    for (int i : {1, 2, 6, 5})
        corners[i].x = 12.0;
    f.scene.setCroppingBBox(corners);
    // The face at 12 lies 2 beyond the one at 10. 2 / 5 = 0.4 is taken without its direction, so
    // it counts as an inset and reads -0.4.
    EXPECT_NEAR(f.scene.getCroppingBoxOffset().aOffsets[1].x, -0.4, 1e-12);

    // Tab switches the cropping state the objects report (the base objects never crop).
    EXPECT_TRUE(pTool->isKeyHandled(Qt::Key_Tab));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    pTool->keyPressEvent(&tab);
    EXPECT_FALSE(pTool->getCropStatus());
    pTool->setHighLightColorIndices(C3DCroppingTool::FACE_XMIN);
    QList<int> lstThick;
    for (int e = 0; e < 12; ++e)
        if (pTool->edgeHighlights()[e])
            lstThick.append(e);
    // These are the edge numbers of the transform tool's -X face as well, so the two boxes agree
    // on them.
    EXPECT_EQ(lstThick, QList<int>({3, 4, 7, 11}));
}

TEST(CroppingTool, ZeroExtentAxisGivesZeroOffsets)
{
    SceneFixture f;
    auto* pMesh = new C3DMesh(QStringLiteral("flat"));
    // All four points have z = 5, so the box has no depth. Dividing an inset by the half extent
    // would be 0 / 0 here, and the NaN would spread into the box.
    const float v[4][3] = {{0, 0, 5}, {10, 0, 5}, {10, 20, 5}, {0, 20, 5}};
    const unsigned int t[2][3] = {{0, 1, 2}, {0, 2, 3}};
    ASSERT_TRUE(pMesh->loadData(&v[0][0], 4, &t[0][0], 2, DiffColor{0.5f, 0.5f, 0.5f}));
    f.manager.addChild(f.manager.getRootNode(), pMesh);
    f.scene.showCroppingTool(true, pMesh->getName());
    Vec3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = f.scene.getCroppingTool()->getWorldCorners()[i];
    f.scene.setCroppingBBox(corners);
    for (const Vec3f& o : f.scene.getCroppingBoxOffset().aOffsets) {
        EXPECT_TRUE(std::isfinite(o.z));
        EXPECT_EQ(o.z, 0.0);
    }
}
