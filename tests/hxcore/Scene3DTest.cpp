// The 3D scene classes that the data windows drive: mesh arithmetic (centroid, triangles, volume,
// surface points above a position), volume measurements of a selection, the node tree, the scene
// graph's organs, clipboard and photon maps, the view's direction steps, and a sequence's scene.

#include "hxcore/scene3d/C3DLineSet.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxformats/constants/PLConstants.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSplitter>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The unit cube [0,1]^3 with outward counter-clockwise triangles.
void loadCube(C3DMesh& mesh, bool bReversed = false)
{
    // Indices 0 to 3 go round the bottom square at z = 0 and 4 to 7 round the top at z = 1 in the
    // same order, so corner i + 4 lies straight above corner i. The index table below depends on
    // this.
    const float v[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    // Two triangles per face, in the order bottom, top, y = 0, y = 1, x = 1, x = 0. The first,
    // 0-2-1, has edges (1,1,0) and (1,0,0), whose cross product is (0,0,-1), pointing out of the
    // cube. The array is not const because the reversed case edits it.
    unsigned int t[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                        2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    // Swapping the last two corners of a triangle turns its winding round without moving any
    // point: 0-2-1 becomes 0-1-2 and its normal points inwards.
    if (bReversed)
        for (int i = 0; i < 12; ++i)
            std::swap(t[3 * i + 1], t[3 * i + 2]);
    // A fatal assertion needs a function returning void and leaves only this helper. The calling
    // test records the failure but carries on.
    ASSERT_TRUE(mesh.loadData(v, 8, t, 12, DiffColor{0.5f, 0.5f, 0.5f}));
}

// A flat square of two triangles at height z, spanning x and y from x0 to x0 + 2.
void loadSquare(C3DMesh& mesh, float x0, float z)
{
    // The corners run counter-clockwise seen from above, so both triangles face +z. They share the
    // diagonal from corner 0 to corner 2.
    const float v[] = {x0, 0, z, x0 + 2, 0, z, x0 + 2, 2, z, x0, 2, z};
    const unsigned int t[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.loadData(v, 4, t, 2, DiffColor{1, 0, 0}));
}

} // namespace

TEST(Scene3DMesh, CubeCentroidTrianglesAndVolume)
{
    C3DMesh cube(QStringLiteral("cube"));
    loadCube(cube);
    EXPECT_TRUE(cube.isValid());
    EXPECT_EQ(cube.getNumOfTriangles(), 12u);
    EXPECT_EQ(cube.getNumOfVertices(), 8u);
    const Coord3d c = cube.getCentroid();
    EXPECT_DOUBLE_EQ(c.x, 0.5);
    EXPECT_DOUBLE_EQ(c.y, 0.5);
    EXPECT_DOUBLE_EQ(c.z, 0.5);
    EXPECT_NEAR(cube.cal_volume(), 1.0f, 1e-6);
    unsigned int a = 0, b = 0, d = 0;
    // Triangle indices start at zero, so with 12 triangles 11 is the last valid one and 12 must be
    // refused.
    EXPECT_TRUE(cube.getTriangle(11, a, b, d));
    EXPECT_FALSE(cube.getTriangle(12, a, b, d));
    Coord3d lo, hi;
    cube.getBBox(lo, hi);
    EXPECT_DOUBLE_EQ(hi.z, 1.0);

    C3DMesh reversed(QStringLiteral("reversed"));
    loadCube(reversed, true);
    // The volume is signed by the winding: the same corners with inward triangles give -1 instead
    // of 1. Code that wants a plain size has to allow for that.
    EXPECT_NEAR(reversed.cal_volume(), -1.0f, 1e-6);
}

TEST(Scene3DMesh, LoadData_RefusesTooLittleAndKeepsThePreviousMesh)
{
    C3DMesh mesh(QStringLiteral("m"));
    loadCube(mesh);
    const float two[] = {0, 0, 0, 1, 1, 1};
    // Both indices used here, 0 and 1, exist in the two-point array, so the first refusal below is
    // not about an index out of range.
    const unsigned int t[] = {0, 1, 1};
    EXPECT_FALSE(mesh.loadData(two, 2, t, 1, DiffColor{}));
    const float three[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Index 7 is out of range for the three new points but would fit the eight of the cube already
    // loaded. The check therefore has to use the incoming vertex count, not the mesh's current
    // one.
    const unsigned int outside[] = {0, 1, 7};
    EXPECT_FALSE(mesh.loadData(three, 3, outside, 1, DiffColor{}));
    EXPECT_FALSE(mesh.loadData(three, 3, t, 0, DiffColor{}));
    // After three refused loads the cube must still be whole, which means the input is checked
    // before the stored data is touched.
    EXPECT_EQ(mesh.getNumOfVertices(), 8u);
    EXPECT_TRUE(mesh.isDisplayed());
}

TEST(Scene3DMesh, SurfacePointsAlongZ_InsideTrianglesOnly)
{
    C3DMesh mesh(QStringLiteral("m"));
    // A slope: z rises with x (z = x).
    const float v[] = {0, 0, 0, 2, 0, 2, 2, 2, 2, 0, 2, 0};
    // The square is split along x = y: the first triangle covers the side where x is greater than
    // y, the second the other side.
    const unsigned int t[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.loadData(v, 4, t, 2, DiffColor{}));
    // At (1.5, 0.5) x is greater than y, so only the first triangle is hit, and the slope z = x
    // gives a height of 1.5.
    const QList<Coord3d> inside = mesh.getVerticesOnSurfaceAlongZ(1.5f, 0.5f);
    ASSERT_EQ(inside.count(), 1);
    EXPECT_NEAR(inside.first().z, 1.5, 1e-6);
    EXPECT_TRUE(mesh.getVerticesOnSurfaceAlongZ(5.0f, 0.5f).isEmpty());
    // On the shared edge x = y the point is strictly inside neither triangle.
    EXPECT_TRUE(mesh.getVerticesOnSurfaceAlongZ(1.0f, 1.0f).isEmpty());
    EXPECT_TRUE(C3DMesh(QStringLiteral("empty")).getVerticesOnSurfaceAlongZ(1.0f, 1.0f).isEmpty());
}

TEST(Scene3DMesh, FaceColoursPhotonDensitiesAndCopies)
{
    C3DMesh mesh(QStringLiteral("m"));
    loadSquare(mesh, 0.0f, 1.0f);
    const float red[] = {1.0f, 0.0f, 0.0f};
    mesh.setFaceSetColor(red);
    // The pointer is checked with a fatal assertion because the next line reads through it. One
    // colour was set, so index 0 has a colour and index 1 answers null.
    ASSERT_NE(mesh.getFaceSetColor(0), nullptr);
    EXPECT_FLOAT_EQ(mesh.getFaceSetColor(0)[0], 1.0f);
    EXPECT_EQ(mesh.getFaceSetColor(1), nullptr);

    // One density per vertex of the square. The leading zero matters: it must be skipped when the
    // lower end of the range is chosen, which makes 10 the smallest value that counts and 10 / 2 =
    // 5 the range's start.
    const float densities[] = {0.0f, 10.0f, 20.0f, 40.0f};
    mesh.setPhotonDensityMapping(densities, nullptr);
    ASSERT_TRUE(mesh.isPhotonDensityMappingValid());
    double dMin = 0, dMax = 0;
    ASSERT_TRUE(mesh.getPDImageMinMax(dMin, dMax));
    EXPECT_DOUBLE_EQ(dMax, 40.0);
    // Without a palette the range runs from half the smallest non-zero density.
    EXPECT_DOUBLE_EQ(mesh.getColorPalette()->GetImageMin(), 5.0);
    // Four vertices with four colour components each make 16 floats.
    EXPECT_EQ(mesh.vertexColors().size(), 16u);

    // A copy is a new node: it gets its own ID and an empty name, while the geometry and the
    // photon densities come along.
    const C3DMesh copy(mesh);
    EXPECT_NE(copy.getNodeID(), mesh.getNodeID());
    EXPECT_TRUE(copy.getName().isEmpty());
    EXPECT_EQ(copy.getNumOfVertices(), 4u);
    EXPECT_TRUE(copy.isPhotonDensityMappingValid());

    // Files and sections are not available yet and say so.
    EXPECT_FALSE(mesh.export2STL("/nonexistent/x.stl"));
    EXPECT_FALSE(mesh.loadFromSTL("/nonexistent/x.stl"));
    EXPECT_EQ(mesh.get3DLineSet(nullptr), nullptr);
}

TEST(Scene3DVolume, SelectionMeasurements)
{
    C3DVolume volume(QStringLiteral("v"));
    // Two voxels of intensity -1 and 3, size 2.
    volume.setVoxels({{0, 0, 0, 500, -1.0f}, {4, 2, 6, 501, 3.0f}}, 2.0f);
    EXPECT_FLOAT_EQ(volume.getAttribMaxValue(), 3.0f);
    // Without a selection the voxel of intensity -1 is left out: the flux is 3, not -1 + 3 = 2,
    // and the volume is that of one voxel, 2 * 2 * 2 = 8.
    EXPECT_FLOAT_EQ(volume.getTotalFluxForSelectedVoxels(false), 3.0f);
    EXPECT_FLOAT_EQ(volume.getVolumeForSelectedVoxels(false), 8.0f);

    // Starting from 9 shows that the call really writes zeros when nothing is selected, rather
    // than leaving the array as it was.
    float com[3] = {9, 9, 9};
    volume.getCenterOfMassForSelectedVoxels(com);
    EXPECT_FLOAT_EQ(com[0], 0.0f);
    EXPECT_FLOAT_EQ(volume.getTotalFluxForSelectedVoxels(true), 0.0f);
    EXPECT_FLOAT_EQ(volume.getVolumeForSelectedVoxels(true), 0.0f);

    volume.selectVoxel(500);
    volume.selectVoxel(501);
    volume.selectVoxel(499); // not the volume's: ignored
    // For selected voxels the flux does include negative intensities: -1 + 3 = 2, unlike the total
    // over the whole volume above.
    EXPECT_FLOAT_EQ(volume.getTotalFluxForSelectedVoxels(true), 2.0f);
    volume.getCenterOfMassForSelectedVoxels(com);
    // The centre of mass ignores the negative voxel even though it is selected. The result is the
    // position of the other one, x = 3 * 4 / 3 = 4. Weighting with -1 as well would give 12 / 2 =
    // 6.
    EXPECT_FLOAT_EQ(com[0], 4.0f);
    EXPECT_FLOAT_EQ(com[2], 6.0f);
    EXPECT_EQ(volume.getVoxel(502), nullptr);

    volume.segmentByThreshold(0.0);
    // Of the intensities -1 and 3 only the second lies above the threshold of 0.
    EXPECT_EQ(volume.getSegmentedVoxelCount(), 1);
    volume.clear();
    EXPECT_FALSE(volume.isValid());
    // Clearing must drop the selection together with the voxels, or the selected IDs would refer
    // to voxels that are gone.
    EXPECT_EQ(volume.getNumberOfSelectedVoxels(), 0);
}

TEST(Scene3DVolume, ColourTableAndNotYetAvailableFiles)
{
    C3DVolume volume(QStringLiteral("v"));
    volume.setColorTable(11, 0.1f, 0.9f);
    EXPECT_EQ(volume.getColorTable(), 11);
    EXPECT_EQ(volume.getColorPalette()->colorTableType(), HXS_CT_RAINBOW);
    EXPECT_FLOAT_EQ(volume.getColorPalette()->getColorTableHigh(), 0.9f);
    EXPECT_FLOAT_EQ(volume.getColorScaleMinPercentage(), 0.05f);
    EXPECT_FALSE(volume.loadData("/nonexistent.xsc"));
    // A non-zero start value proves that the count is reset to 0 even when every other output
    // pointer is null.
    unsigned long n = 7;
    volume.getSliceVoxelData(nullptr, nullptr, nullptr, nullptr, nullptr, n, 0.0f);
    EXPECT_EQ(n, 0u);
}

TEST(Scene3DNode, IdsChildrenAndParents)
{
    C3DSGNode first;
    C3DSGNode second(QStringLiteral("two"));
    // IDs are handed out one after another from a counter shared by all nodes, so this holds only
    // while no other node is created between the two.
    EXPECT_EQ(second.getNodeID(), first.getNodeID() + 1);
    const long next = C3DSGNode::getObjectCount();
    C3DSGNode third;
    EXPECT_EQ(third.getNodeID(), next + 1);

    auto* parent = new C3DSGNode(QStringLiteral("parent"));
    parent->addChild(&third);
    // Adding the same child twice is not filtered out: the list holds two entries. The single
    // removal below must take out both, or containsChild would still find one.
    parent->addChild(&third);
    EXPECT_EQ(parent->getChildren().count(), 2);
    EXPECT_EQ(third.getParent(), parent);
    EXPECT_TRUE(parent->removeChild(&third));
    EXPECT_FALSE(parent->containsChild(&third));
    // The child lives on the stack and outlasts this parent, so it must not be left pointing at
    // the deleted node.
    delete parent;
    EXPECT_EQ(third.getParent(), nullptr);
}

TEST(Scene3DManager, OrgansByKeyAndRememberedDisplay)
{
    C3DSGManager manager;
    // The organ's key is the part of the name before the colon, "Atlas1/liver.iv". The lookups
    // below use that key, not the full name.
    auto* liver = new C3DMesh(QStringLiteral("Atlas1/liver.iv:Liver"));
    auto* heart = new C3DMesh(QStringLiteral("Atlas1/heart.iv:Heart"));
    liver->setCheckFlag(true);
    manager.addChild(manager.get3DMesh(), liver);
    manager.addChild(manager.get3DMesh(), heart);
    EXPECT_EQ(manager.getLoadedOrgans().count(), 2);
    EXPECT_TRUE(manager.isOrganLoaded(QStringLiteral("Atlas1/liver.iv")));
    // The heart is in the tree but its check flag was never set, so being present is not enough to
    // count as loaded. The lung is not in the tree at all.
    EXPECT_FALSE(manager.isOrganLoaded(QStringLiteral("Atlas1/heart.iv")));
    EXPECT_FALSE(manager.isOrganLoaded(QStringLiteral("Atlas1/lung.iv")));
    // The result tells whether the display state changed, not whether the organ was found: the
    // same call repeated below answers false.
    EXPECT_TRUE(manager.updateMeshVisibility(QStringLiteral("Atlas1/heart.iv"), false));
    EXPECT_FALSE(heart->isDisplayed());
    EXPECT_FALSE(manager.updateMeshVisibility(QStringLiteral("Atlas1/lung.iv"), false));
    EXPECT_FALSE(manager.updateMeshVisibility(QStringLiteral("Atlas1/heart.iv"), false)); // unchanged
    manager.setOrganOpacity(0.4f);
    EXPECT_FLOAT_EQ(liver->getOpacity(), 0.4f);
    EXPECT_FALSE(manager.areOrgansTransformed());
    matrix moved;
    moved(0, 3) = 5.0;
    heart->setTransformation(moved);
    // One moved organ is enough; the liver keeps its initial transformation.
    EXPECT_TRUE(manager.areOrgansTransformed());
    manager.removeAllOrgans();
    EXPECT_TRUE(manager.getLoadedOrgans().isEmpty());
    // A container that cannot be opened answers 16.
    EXPECT_EQ(manager.loadToSceneFromIVFile({}, QStringLiteral("Atlas1")), HXS_INVALID_POINTER);
}

TEST(Scene3DManager, ClipboardPastesVolumesUnderTheContentName)
{
    C3DSGManager manager;
    C3DVolume volume(PLConstants::_3DVOLUME);
    volume.setVoxels({{1, 2, 3, 7, 5.0f}}, 1.0f);
    tag_s3DSourceControls controls;
    controls.oColor = QColor(1, 2, 3);
    // The clipboard is reached through static functions and belongs to no single manager, so its
    // content carries over from one manager, and one test, to the next.
    C3DSGManager::copyObjectsToClipboard({&volume}, QStringLiteral("brain-Import:SourceVoxels"), &controls);
    EXPECT_EQ(C3DSGManager::getObjectsFromClipboard().count(), 1);
    manager.pasteObjectsFromClipboard();
    auto* pasted = qobject_cast<C3DVolume*>(manager.getNode(QStringLiteral("brain-Import:SourceVoxels")));
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->isValid());
    // A pasted node is counted either as imported or as pasted. This one, with "Import" in its
    // content name, appears only in the first count.
    EXPECT_EQ(manager.getNumberOfImportedSources(), 1);
    EXPECT_EQ(manager.getNumberOfPastedSources(), 0);
    ASSERT_NE(C3DSGManager::getClipboardSourceControls(), nullptr);
    EXPECT_EQ(C3DSGManager::getClipboardSourceControls()->oColor, QColor(1, 2, 3));
    C3DSGManager::copyObjectsToClipboard({}, QString(), nullptr);
    EXPECT_TRUE(C3DSGManager::getObjectsFromClipboard().isEmpty());
    // An empty copy keeps the controls of the previous one.
    EXPECT_EQ(C3DSGManager::getClipboardSourceControls()->oColor, QColor(1, 2, 3));
    // Removing the pasted node deletes it.
    EXPECT_TRUE(manager.removeChild(manager.getNode(PLConstants::_3DCB_OBJECTS), pasted));
    // The node is looked up by name again because the pasted pointer is no longer valid after the
    // removal.
    EXPECT_EQ(manager.getNode(QStringLiteral("brain-Import:SourceVoxels")), nullptr);
}

TEST(Scene3DManager, PhotonMapsNeedTheSubjectSurface)
{
    C3DSGManager manager;
    C3DMesh* surface = manager.get3DMesh();
    ASSERT_NE(surface, nullptr);
    // The maps are laid over the manager's own surface mesh, so it is filled first. Its four
    // vertices match the four values of each array below.
    loadSquare(*surface, 0.0f, 0.0f);
    float a[] = {1, 2, 3, 4};
    float b[] = {5, 6, 7, 8};
    EXPECT_TRUE(manager.setSimulatedPhotonDensityMapping({{QStringLiteral("600"), a}, {QStringLiteral("620"), b}}));
    EXPECT_EQ(manager.photonDensityMapNames(false), QStringList({"600", "620"}));
    EXPECT_TRUE(manager.applyPhotonDensityMapto3DMesh(false, QStringLiteral("620")));
    double dMin = 0, dMax = 0;
    ASSERT_TRUE(surface->getPDImageMinMax(dMin, dMax));
    // The largest value of "620" is 8 and that of "600" is 4, so a maximum of 8 shows that the
    // requested map was applied.
    EXPECT_DOUBLE_EQ(dMax, 8.0);
    // The flag selects the measured maps. None were set, so "600" is not found there, although a
    // simulated map has that name.
    EXPECT_FALSE(manager.applyPhotonDensityMapto3DMesh(true, QStringLiteral("600")));
}

TEST(Scene3DManager, ModesPerKindReachTheKindsObjects)
{
    C3DSGManager manager;
    auto* source = new C3DMesh(QStringLiteral("s1"));
    manager.addChild(manager.getNode(PLConstants::_3DSOURCE), source);
    manager.setDrawingMode(DRAW_WIREFRAME, PLConstants::_3DSOURCE);
    EXPECT_EQ(source->getDrawMode(), DRAW_WIREFRAME);
    // The mode was set for the source kind only, so the subject surface keeps its solid drawing.
    EXPECT_EQ(manager.get3DMesh()->getDrawMode(), DRAW_SOLID);
    EXPECT_EQ(manager.getDrawingMode(PLConstants::_3DMESH), DRAW_SOLID);
    manager.setShadingMode(SHADE_FLAT, PLConstants::_3DMESH);
    EXPECT_EQ(manager.get3DMesh()->getShadeMode(), SHADE_FLAT);
    EXPECT_EQ(manager.get3DSource().count(), 1);
}

TEST(Scene3DView, DirectionStepsResetAndModes)
{
    C3DSGManager manager;
    QSplitter splitter;
    // Locals are destroyed in reverse order, so the scene goes before the splitter and the manager
    // whose addresses it received. Keep the declarations in this order.
    C3DScene scene(&splitter, &manager, true, "3DView", nullptr);
    EXPECT_EQ(scene.objectName(), QStringLiteral("C3DScene"));
    scene.setViewDirection(C3DView::kResetDirection);
    // The first step after a reset answers 6 while the direction then reads 0, so the return value
    // is not the new direction.
    EXPECT_EQ(scene.toggleView(), 6);
    EXPECT_EQ(scene.getViewDirection(), 0);
    scene.toggleView();
    EXPECT_EQ(scene.getViewDirection(), 1);

    C3DMesh* surface = manager.get3DMesh();
    loadSquare(*surface, 0.0f, 0.0f); // box (0,0,0)-(2,2,0): half diagonal sqrt(2)
    scene.addToScene(surface);
    scene.resetView();
    // The view backs off three half diagonals: the box measures 2 by 2 by 0, its half diagonal is
    // sqrt(8) / 2 = sqrt(2), and z becomes about -4.243. The surface has to be in the scene before
    // the reset for these numbers to hold.
    EXPECT_NEAR(scene.getTranslationVector().z, -3.0 * std::sqrt(2.0), 1e-9);
    EXPECT_FLOAT_EQ(scene.getPlaneMaxPosition(X_AXIS_BIT), 2.0f);
    // After the reset the plane stands in the middle of the box: y runs from 0 to 2, so it is at
    // 1.
    EXPECT_FLOAT_EQ(scene.getPlaneCurrPosition(Y_AXIS_BIT), 1.0f);

    // The view changes a kind's mode only when it differs, and then tells the window's 3D tool
    // buttons.
    QSignalSpy buttons(&scene, &C3DView::update3DToolButtons);
    scene.setDrawingMode(DRAW_SOLID, PLConstants::_3DMESH);
    scene.setShadingMode(scene.getShadingMode(PLConstants::_3DMESH), PLConstants::_3DMESH);
    EXPECT_EQ(scene.modeChangeCount(), 0);
    EXPECT_EQ(buttons.count(), 0);
    scene.setDrawingMode(DRAW_VERTICES, PLConstants::_3DMESH);
    EXPECT_EQ(scene.modeChangeCount(), 1);
    EXPECT_EQ(surface->getDrawMode(), DRAW_VERTICES);
    EXPECT_EQ(buttons.count(), 1);
    // Taking the next mode modulo 4 gives a value that differs from the current one whatever it
    // is, for example 3 becomes 0. Otherwise the call would count as no change and send no signal.
    const shademode eShade = shademode((int(scene.getShadingMode(PLConstants::_3DMESH)) + 1) % 4);
    scene.setShadingMode(eShade, PLConstants::_3DMESH);
    EXPECT_EQ(surface->getShadeMode(), eShade);
    EXPECT_EQ(buttons.count(), 2);
}

TEST(Scene3DView, SliceViewsPlanesAndDistanceLines)
{
    C3DSGManager manager;
    QSplitter splitter;
    C3DScene scene(&splitter, &manager, true, "3DView", nullptr);
    EXPECT_EQ(scene.get3DSliceView(static_cast<C3DScene::slice_view>(3)), nullptr);
    C3DSlice* coronal = scene.get3DSliceView(C3DScene::CORONAL_VIEW);
    ASSERT_NE(coronal, nullptr);
    QSignalSpy spy(coronal, &C3DSlice::updateCoronalDistance);
    coronal->setStartPt(0, 0);
    coronal->setEndPt(3, 4);
    scene.setShowDistanceLine(true);
    // The spy watches from before the end points are set, so a count of one covers all three
    // calls. The length is sqrt(3 * 3 + 4 * 4) = 5.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 5.0);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("mm"));

    // Axis 5 moves the x and z planes: planeDistanceChanged for 1 then 4, one position notice.
    QSignalSpy planes(&scene, &C3DView::planeDistanceChanged);
    QSignalSpy positions(&scene, SIGNAL(updateAxialSlicePosition(Coord3d)));
    scene.updateAxialSliceView(static_cast<axis>(X_AXIS_BIT | Z_AXIS_BIT), Coord3d{1.5, 2.5, 3.5});
    ASSERT_EQ(planes.count(), 2);
    EXPECT_EQ(planes.at(0).at(0).value<axis>(), X_AXIS_BIT);
    EXPECT_EQ(planes.at(1).at(0).value<axis>(), Z_AXIS_BIT);
    EXPECT_EQ(positions.count(), 1);
    EXPECT_FLOAT_EQ(scene.getPlaneCurrPosition(Z_AXIS_BIT), 3.5f);
    double plane[4] = {};
    coronal->getPlane(plane);
    EXPECT_DOUBLE_EQ(plane[2], 1.0);
    // The plane is stored as a normal in the first three values and its position in the fourth.
    // With the normal along z, 3.5 is the z of the point passed in, with its sign unchanged.
    EXPECT_DOUBLE_EQ(plane[3], 3.5);
    // The other views keep their planes.
    scene.get3DSliceView(C3DScene::TRANSAXIAL_VIEW)->getPlane(plane);
    EXPECT_DOUBLE_EQ(plane[3], 0.0);
}

TEST(Scene3DLineSet, PlotDataInPolylineOrder)
{
    C3DLineSet lines;
    lines.addPolyline({Coord3d{1, 2, 3}, Coord3d{4, 5, 6}, Coord3d{7, 8, 9}, Coord3d{1, 1, 1}});
    lines.addPolyline({Coord3d{0, 0, 0}, Coord3d{2, 2, 2}});
    double *x = nullptr, *z = nullptr;
    unsigned long n = 0;
    unsigned long* counts = nullptr;
    // The outputs passed as null are skipped. The others receive newly allocated arrays that the
    // caller owns and must release with free, not delete.
    lines.getPlotData(&x, nullptr, &z, nullptr, n, &counts);
    ASSERT_EQ(n, 6u);
    // Points of all polylines lie end to end: the first line fills 0 to 3, so index 4 is the start
    // of the second and index 5 its end. The counts array gives the lengths needed to split them,
    // 4 and 2.
    EXPECT_DOUBLE_EQ(x[4], 0.0);
    EXPECT_DOUBLE_EQ(z[5], 2.0);
    EXPECT_EQ(counts[0], 4u);
    EXPECT_EQ(counts[1], 2u);
    std::free(x);
    std::free(z);
    std::free(counts);
}

TEST(Scene3DSequence, SceneNodesCopiesAndClearing)
{
    CHXSSequenceDataset sequence;
    C3DMesh* mesh = sequence.get3DMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getName(), PLConstants::_3DMESH);
    EXPECT_EQ(sequence.get3DVolume()->getName(), PLConstants::_3DVOLUME);
    EXPECT_EQ(sequence.get3DSGManager()->getNode(PLConstants::_3DMESH), mesh);

    // The braces matter: with QString() in their place this line would declare a function instead
    // of a mesh.
    C3DMesh loaded(QString{});
    loadCube(loaded);
    sequence.update3DMesh(loaded);
    // The update copies the data into the sequence's existing node. The pointer fetched earlier
    // stays valid and the node keeps its own name, although the loaded mesh has none; lookups by
    // name depend on that.
    EXPECT_EQ(mesh->getNumOfVertices(), 8u);
    EXPECT_EQ(mesh->getName(), PLConstants::_3DMESH);
    sequence.setBackMesh();
    ASSERT_NE(sequence.getBackMesh(), nullptr);
    EXPECT_EQ(sequence.getBackMesh()->getNumOfVertices(), 8u);

    C3DVolume volume(QString{});
    volume.setVoxels({{1, 1, 1, 1, 1.0f}}, 1.0f);
    sequence.update3DVolume(volume);
    EXPECT_TRUE(sequence.get3DVolume()->isValid());
    sequence.setOriginalVoxels(volume);
    EXPECT_TRUE(sequence.getOriginalVoxels()->isValid());

    // One photon-density map of each kind, one value per mesh vertex.
    std::vector<float> density(8, 2.5f);
    // The map holds plain pointers into the vector's buffer, so the vector must stay alive and
    // keep its size while the map is in use.
    const QMap<QString, float*> maps{{QStringLiteral("Map 1"), density.data()}};
    C3DSGManager* manager = sequence.get3DSGManager();
    ASSERT_TRUE(manager->setSimulatedPhotonDensityMapping(maps));
    ASSERT_TRUE(manager->setMeasuredPhotonDensityMapping(maps));
    ASSERT_TRUE(manager->setOriginalPhotonDensityMapping(maps));
    ASSERT_NE(manager->originalPhotonDensity(QStringLiteral("Map 1")), nullptr);

    sequence.clearSLA_BTOM_AnalysisResults();
    EXPECT_TRUE(manager->photonDensityMapNames(false).isEmpty());
    EXPECT_TRUE(manager->photonDensityMapNames(true).isEmpty());
    EXPECT_EQ(manager->originalPhotonDensity(QStringLiteral("Map 1")), nullptr);
    // The mesh is emptied in place rather than deleted, so the pointer taken at the start of the
    // test can still be used here.
    EXPECT_FALSE(mesh->isValid());
    EXPECT_FALSE(sequence.get3DVolume()->isValid());
    EXPECT_FALSE(sequence.loadRegistrationMatrices("/nonexistent.xmh"));
}
