// The scene-graph manager without a window: its tree and tables, removal, drawing order, modes per
// kind, the transform object, the 3D ROI boxes with their numbering and stored record, the 3D
// clipboard between two managers, organ atlases read from real ".atlas" containers and the
// textual signal and slot interface.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtest/MessageCapture.h"

#include "AtlasFiles.h"
#include "BoxMeshes.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using hxtest::loadBox;
using hxtest::writeAtlas;

/// Binary STL bytes of a box.
QByteArray boxStl(const Coord3d& lo, const Coord3d& hi)
{
    // A binary STL is an 80-byte header, a 32-bit triangle count and 50 bytes per triangle: twelve
    // 4-byte floats and a 16-bit attribute. A box of 12 triangles therefore makes 84 + 600 = 684
    // bytes.
    C3DMesh mesh(QStringLiteral("tmp"));
    loadBox(mesh, lo, hi);
    QByteArray oBytes(80, '\0');
    // Append mode keeps the header in front; writing from the start would overwrite it.
    QDataStream out(&oBytes, QIODevice::Append);
    // QDataStream writes big-endian by default and floats as 8-byte doubles, so both settings are
    // needed for the STL layout and must come before the first value.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << quint32(mesh.getNumOfTriangles());
    for (unsigned long i = 0; i < mesh.getNumOfTriangles(); ++i) {
        unsigned int a, b, c;
        mesh.getTriangle(i, a, b, c);
        // The facet normal is left at zero; the shape lies in the three corners that follow.
        out << 0.0f << 0.0f << 0.0f;
        for (unsigned int k : {a, b, c}) {
            double x, y, z;
            mesh.getVertex(k, x, y, z);
            out << float(x) << float(y) << float(z);
        }
        out << quint16(0);
    }
    return oBytes;
}

/// A DXF polyface text with more vertex records than a mesh may hold.
QByteArray oversizedDxf()
{
    QByteArray oText("0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n64\n");
    // The records carry no coordinates, as their number alone has to push the file over the limit:
    // 200001 is one more than 200000.
    for (int i = 0; i < 200001; ++i)
        oText += "0\nVERTEX\n";
    return oText + "0\nSEQEND\n";
}

// Names the liver as the fit reference. The placement tests expect the centre of this organ to
// land on the centre of the surface.
const QByteArray kImplicitXml("<atlas><fit name=\"liver\"/></atlas>");

Coord3d centreOfTransformed(C3DMesh* pMesh)
{
    // getCenter answers the centre as the mesh was built, so the transformation has to be applied
    // here to learn where the organ ends up in the scene.
    const Coord3d c = pMesh->getCenter();
    const Vec3f v = Vec3f(c.x, c.y, c.z) * pMesh->getTransformation();
    return Coord3d{v.x, v.y, v.z};
}

} // namespace

TEST(SceneGraphManager, NewManager_HoldsTheFourGroupNodesWithTheirParents)
{
    C3DSGManager manager;
    // The root is itself the source volume. The mesh hangs below it with the source group as its
    // first child, and the group for pasted objects is a second branch of the root.
    auto* pRoot = qobject_cast<C3DVolume*>(manager.getRootNode());
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getName(), PLConstants::_3DVOLUME);
    C3DMesh* pMesh = manager.get3DMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(manager.getNode(PLConstants::_3DMESH), pMesh);
    EXPECT_EQ(pRoot->getChildren().value(0), pMesh);
    auto* pSource = qobject_cast<C3DMesh*>(manager.getNode(PLConstants::_3DSOURCE));
    ASSERT_NE(pSource, nullptr);
    // The source group starts hidden.
    EXPECT_FALSE(pSource->isDisplayed());
    EXPECT_EQ(pMesh->getChildren().value(0), pSource);
    EXPECT_EQ(qobject_cast<C3DMesh*>(manager.getNode(PLConstants::_3DCB_OBJECTS))->getParent(), pRoot);
    EXPECT_EQ(manager.getAll3DObjects().size(), 4);
    EXPECT_EQ(manager.getNode(pMesh->getNodeID()), pMesh);
    EXPECT_EQ(manager.get3DVolume(), pRoot);
}

TEST(SceneGraphManager, NameTable_SecondRegistrationWinsAndRemovalKeepsTheFirstInTheTree)
{
    C3DSGManager manager;
    C3DMesh* pMesh = manager.get3DMesh();
    auto* pFirst = new C3DMesh(QStringLiteral("dup"));
    auto* pSecond = new C3DMesh(QStringLiteral("dup"));
    // Both ways of naming the parent, by pointer and by name, place a child. The tree holds the
    // two nodes of equal name side by side, while the name table has room for one.
    EXPECT_TRUE(manager.addChild(pMesh, pFirst));
    EXPECT_TRUE(manager.addChild(PLConstants::_3DMESH, pSecond));
    EXPECT_EQ(manager.getNode(QStringLiteral("dup")), pSecond);
    // Removal deletes pSecond, so the pointer must not be used from here on. The name lookup does
    // not fall back to the first node, which is still found by its id.
    EXPECT_TRUE(manager.removeChild(pMesh, pSecond));
    EXPECT_EQ(manager.getNode(QStringLiteral("dup")), nullptr);
    EXPECT_TRUE(pMesh->containsChild(pFirst));
    EXPECT_EQ(manager.getNode(pFirst->getNodeID()), pFirst);

    // A child the parent does not hold: false, tables as they were.
    C3DSGNode* pPasted = manager.getNode(PLConstants::_3DCB_OBJECTS);
    // pFirst is a child of the mesh, not of the pasted group, so the call must leave the node and
    // its id entry alone.
    EXPECT_FALSE(manager.removeChild(pPasted, pFirst));
    EXPECT_EQ(manager.getNode(pFirst->getNodeID()), pFirst);
    // A parent name no node carries: false, and the child is neither placed nor registered (it
    // stays the caller's).
    const auto pOrphan = std::make_unique<C3DMesh>(QStringLiteral("orphan"));
    // The unique_ptr keeps ownership. If the failed call had registered the node, the manager's
    // destructor would delete it a second time.
    EXPECT_FALSE(manager.addChild(QStringLiteral("no such parent"), pOrphan.get()));
    EXPECT_EQ(manager.getNode(QStringLiteral("orphan")), nullptr);
    EXPECT_EQ(manager.getNode(pOrphan->getNodeID()), nullptr);
    EXPECT_EQ(pOrphan->getParent(), nullptr);
    EXPECT_FALSE(manager.addChild(pMesh, nullptr));
}

TEST(SceneGraphManager, Removal_DeletesTheNodeButNeverItsChildren)
{
    // QPointer turns null when its object is deleted, so the test can observe deletions without
    // touching freed memory.
    QPointer<C3DMesh> pGroup, pChild;
    {
        C3DSGManager manager;
        pGroup = new C3DMesh(QStringLiteral("group"));
        pChild = new C3DMesh(QStringLiteral("child"));
        manager.addChild(manager.getRootNode(), pGroup);
        manager.addChild(pGroup, pChild);
        // The group goes, but its child stays registered with the manager although it has lost its
        // place in the tree.
        EXPECT_TRUE(manager.removeChild(manager.getRootNode(), pGroup));
        EXPECT_TRUE(pGroup.isNull());
        EXPECT_FALSE(pChild.isNull());
        // Destruction deletes every registered node once, the orphaned child included.
    }
    EXPECT_TRUE(pChild.isNull());
}

TEST(SceneGraphManager, RemoveByPrefix_TakesEveryNodeOfThatPrefix)
{
    C3DSGManager manager;
    C3DMesh* pMesh = manager.get3DMesh();
    // Two names start with "atlas/liver" and go together; the heart shares just the "atlas/" part
    // and stays. A prefix that matches nothing answers false.
    for (const char* pszName : {"atlas/liver:a", "atlas/liver:b", "atlas/heart:c"})
        manager.addChild(pMesh, new C3DMesh(QLatin1String(pszName)));
    EXPECT_TRUE(manager.removeChild(PLConstants::_3DMESH, QStringLiteral("atlas/liver")));
    EXPECT_EQ(manager.getNode(QStringLiteral("atlas/liver:a")), nullptr);
    EXPECT_EQ(manager.getNode(QStringLiteral("atlas/liver:b")), nullptr);
    EXPECT_NE(manager.getNode(QStringLiteral("atlas/heart:c")), nullptr);
    EXPECT_FALSE(manager.removeChild(PLConstants::_3DMESH, QStringLiteral("nothing")));
}

TEST(SceneGraphManager, SortObjects_AscendingMaximumZStableWithNaNLast)
{
    C3DSGManager manager;
    C3DSGNode* pRoot = manager.getRootNode();
    auto* a = new C3DROI(QStringLiteral("A"));
    auto* b = new C3DROI(QStringLiteral("B"));
    auto* c = new C3DROI(QStringLiteral("C"));
    auto* n = new C3DROI(QStringLiteral("N"));
    // A and C tie at a maximum z of 5, B lies at 2 and N has no number. NaN compares false with
    // every value, so an ordering by plain "<" would not be a valid one for sorting.
    a->setBBox(Coord3d{0, 0, 0}, Coord3d{1, 1, 5});
    b->setBBox(Coord3d{0, 0, 0}, Coord3d{1, 1, 2});
    c->setBBox(Coord3d{0, 0, 0}, Coord3d{1, 1, 5});
    n->setBBox(Coord3d{0, 0, 0}, Coord3d{1, 1, std::numeric_limits<double>::quiet_NaN()});
    // N is added first and still has to come out last, while A and C keep the order in which they
    // were added.
    for (C3DROI* p : {n, a, b, c})
        manager.addChild(pRoot, p);
    QStringList lstOrder;
    // The one-letter names pick out the four boxes, so the group nodes do not disturb the expected
    // list.
    for (C3DObject* p : manager.sortObjects())
        if (p->getName().size() == 1)
            lstOrder.append(p->getName());
    EXPECT_EQ(lstOrder, QStringList({"B", "A", "C", "N"}));
}

TEST(SceneGraphManager, DisplayModes_KindNamesInAnyCase)
{
    C3DSGManager manager;
    // A name of the form "atlas/organ:part" makes this mesh count as an organ surface, although it
    // hangs below the 3D mesh. Its mode therefore changes while the mesh itself stays solid.
    auto* pOrgan = new C3DMesh(QStringLiteral("atlas/liver:liver"));
    manager.addChild(manager.get3DMesh(), pOrgan);
    auto* pSource = new C3DSource(QStringLiteral("SRC1"));
    manager.addChild(PLConstants::_3DSOURCE, pSource);

    manager.setDrawingMode(DRAW_WIREFRAME, QStringLiteral("organ surface"));
    EXPECT_EQ(pOrgan->getDrawMode(), DRAW_WIREFRAME);
    EXPECT_EQ(manager.getDrawingMode(QStringLiteral("ORGAN SURFACE")), DRAW_WIREFRAME);
    EXPECT_EQ(manager.get3DMesh()->getDrawMode(), DRAW_SOLID);

    // "All Surfaces" reaches the three kinds in one call, including a source that is already in
    // the scene.
    manager.setShadingMode(SHADE_FLAT, QStringLiteral("All Surfaces"));
    for (const char* pszKind : {"3DMesh", "3DSource", "Organ Surface"})
        EXPECT_EQ(manager.getShadingMode(QLatin1String(pszKind)), SHADE_FLAT) << pszKind;
    EXPECT_EQ(pSource->getShadeMode(), SHADE_FLAT);

    // An unknown kind changes nothing when set, and when asked for it answers the mode of the 3D
    // mesh.
    manager.setDrawingMode(DRAW_VERTICES, QStringLiteral("Unknown"));
    EXPECT_EQ(manager.getDrawingMode(QStringLiteral("Unknown")), manager.getDrawingMode(PLConstants::_3DMESH));
    EXPECT_EQ(manager.getDrawingMode(PLConstants::_3DMESH), DRAW_SOLID);
}

TEST(SceneGraphManager, TransformObject_EmptyNameMeansOrgansAndWithoutOrgansTheOrigin)
{
    C3DSGManager manager;
    manager.setTransformObjectName(QString());
    EXPECT_EQ(manager.getTransformedObjectName(), QStringLiteral("organs"));
    Vec3f corners[8];
    manager.getTransformedObjectBoundingBox(corners, true);
    for (const Vec3f& v : corners)
        EXPECT_EQ(v, Vec3f(0, 0, 0));
    EXPECT_TRUE(manager.getTransformedObjectTransformation().isIdentity());

    // A new box is 10 wide around the given centre, so this one runs from -5 to 5 on each axis.
    auto* pROI = manager.create3DROI(Vec3f(0, 0, 0), 1);
    manager.addChild(manager.getRootNode(), pROI);
    matrix moved;
    // Translations sit in column 3 of the matrix, so this moves the box by 5 along x.
    moved(0, 3) = 5.0;
    pROI->setTransformation(moved);
    manager.setTransformObjectName(pROI->getName());
    EXPECT_EQ(manager.getTransformed3DROI(), pROI);
    manager.getTransformedObjectBoundingBox(corners, true);
    // Corner 0 is the lower one, -5 + 5 = 0 in x, and corner 6 the upper one, 5 + 5 = 10; y and z
    // keep -5 and 5.
    EXPECT_EQ(corners[0], Vec3f(0, -5, -5));
    EXPECT_EQ(corners[6], Vec3f(10, 5, 5));
    EXPECT_EQ(manager.getTransformedObjectTransformation()(0, 3), 5.0);
}

TEST(SceneGraphManager, ROIs_NamedNumberedAndMovedOffEqualBoxes)
{
    C3DSGManager manager;
    QList<C3DROI*> lstBoxes;
    for (int i = 0; i < 3; ++i) {
        // Each box joins the scene before the next is made, since the next number depends on the
        // boxes already there.
        C3DROI* pROI = manager.create3DROI(Vec3f(10, 20, 30), manager.generateNext3DROIIndex(false));
        manager.addChild(manager.getRootNode(), pROI);
        lstBoxes.append(pROI);
    }
    EXPECT_EQ(lstBoxes[0]->getName(), QStringLiteral("ROI 1"));
    EXPECT_EQ(lstBoxes[2]->getName(), QStringLiteral("ROI 3"));
    for (int i = 0; i < 3; ++i) {
        Coord3d a, b;
        lstBoxes[i]->getBBox(a, b);
        // The three boxes ask for the same centre, x = 10 and z = 30. The second equals the first
        // and moves on by 1, the third meets both and moves on by 2, giving lower x of 5, 6 and 7.
        EXPECT_DOUBLE_EQ(a.x, 5.0 + i);
        EXPECT_DOUBLE_EQ(b.z, 35.0 + i);
    }
    // Next free index: {1, 2, 4} -> 3, {2, 3} -> 1; a free start index stays.
    EXPECT_TRUE(manager.delete3DROI(QStringLiteral("ROI 3")));
    manager.addChild(manager.getRootNode(), manager.create3DROI(Vec3f(0, 0, 0), 4));
    // The argument is both the wish and the answer: 1 and 2 are taken, so it comes back as 3.
    long n = 1;
    manager.chooseNextAvailableIndex(n);
    EXPECT_EQ(n, 3);
    n = 5;
    manager.chooseNextAvailableIndex(n);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(manager.delete3DROI(QStringLiteral("ROI 1")));
    manager.addChild(manager.getRootNode(), manager.create3DROI(Vec3f(0, 0, 0), 3));
    manager.delete3DROI(QStringLiteral("ROI 4"));
    // With 2 and 3 in use the answer is 1, not 4: the search takes the lowest free number rather
    // than the next one above the start.
    n = 2;
    manager.chooseNextAvailableIndex(n);
    EXPECT_EQ(n, 1);

    QStringList lstNames;
    manager.get3DROINames(&lstNames);
    EXPECT_EQ(lstNames, QStringList({"ROI 2", "ROI 3"}));
    // Compared as plain text "ROI 10" would come before "ROI 2"; the order goes by the number.
    EXPECT_TRUE(lessThanForROINames(QStringLiteral("ROI 2"), QStringLiteral("ROI 10")));

    // A hidden box is not deleted; all boxes and any root child named "ROI" go at once.
    qobject_cast<C3DObject*>(manager.getNode(QStringLiteral("ROI 2")))->show(false);
    EXPECT_FALSE(manager.delete3DROI(QStringLiteral("ROI 2")));
    // The name merely contains "ROI" and the node is no box at all, yet it is removed with the
    // boxes. The hidden ROI 2, refused by the single deletion, goes too.
    manager.addChild(manager.getRootNode(), new C3DMesh(QStringLiteral("my ROI mesh")));
    manager.deleteAll3DROIs();
    EXPECT_TRUE(manager.get3DROIList().isEmpty());
    EXPECT_EQ(manager.getNode(QStringLiteral("my ROI mesh")), nullptr);
    EXPECT_EQ(manager.getNode(QStringLiteral("ROI 2")), nullptr);
}

TEST(SceneGraphManager, ROIRecord_ShortestNumbersRoundTripThroughTheSequenceRecord)
{
    C3DSGManager manager;
    C3DROI* pROI = manager.create3DROI(Vec3f(0, 0, 0), 1);
    // 11.26 has no exact binary form. The record must show the shortest digits that read back to
    // the same double, not a long tail of them.
    pROI->setBBox(Coord3d{1, 2, 3}, Coord3d{11.26, 12, 13.5});
    manager.addChild(manager.getRootNode(), pROI);
    EXPECT_EQ(C3DSGManager::get3DROIRecordText(pROI),
              QStringLiteral("MinX=1;MinY=2;MinZ=3;MaxX=11.26;MaxY=12;MaxZ=13.5;XAngle=0;YAngle=0;ZAngle=0;"
                             "TransformMatrix=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;"));
    matrix moved;
    // The record lists the matrix row by row, so column 3 of rows 0, 1 and 2 appears at positions
    // 3, 7 and 11.
    moved(0, 3) = 5.0;
    moved(1, 3) = 6.0;
    moved(2, 3) = 7.0;
    C3DROI* pSecond = manager.create3DROI(Vec3f(100, 0, 0), 2);
    // These values need many digits or an exponent. The upper y, 1e-7, lies below the lower y,
    // 0.1, and has to come back as it was given, not swapped.
    pSecond->setBBox(Coord3d{123.4, 0.1, -0.3}, Coord3d{123.456789, 1e-7, 2});
    pSecond->setTransformation(moved);
    pSecond->set3DROIRotationAngles(12.5, 0, 359.9);
    manager.addChild(manager.getRootNode(), pSecond);
    // Takes the text behind the key and chops the closing ";", which would otherwise stick to the
    // last of the 16 numbers.
    const QStringList lstMatrix = C3DSGManager::get3DROIRecordText(pSecond).section(QStringLiteral("TransformMatrix="), 1)
                                      .chopped(1)
                                      .split(QLatin1Char(','));
    EXPECT_EQ(lstMatrix.value(3), QStringLiteral("5"));
    EXPECT_EQ(lstMatrix.value(7), QStringLiteral("6"));
    EXPECT_EQ(lstMatrix.value(11), QStringLiteral("7"));

    CPLSequenceInfo record;
    // Saving files one value per box under the box's name in the ROI section; the loop below reads
    // them back by these names.
    manager.save3DROIData(&record);
    CPLSection* pSection = record[PLConstants::ROI_SECTION_KEY];
    ASSERT_NE(pSection, nullptr);
    C3DSGManager other;
    for (const QString& strName : {QStringLiteral("ROI 1"), QStringLiteral("ROI 2")}) {
        QString strValue;
        ASSERT_EQ(pSection->getValue(strName, &strValue), HXS_NO_PROBLEM) << strName.toStdString();
        // Reading takes two steps: the texts are first collected by name, then
        // create3DROIFromInfoList turns the collected entries into boxes in the scene.
        other.update3DROIInfoList(strName, strValue);
    }
    other.create3DROIFromInfoList();
    other.clear3DROIInfoList();
    ASSERT_EQ(other.get3DROIList().size(), 2);
    Coord3d a, b;
    other.get3DROIList()[1]->getBBox(a, b);
    // Compared exactly on purpose: the text has to give back the same double, so a tolerance would
    // hide lost digits.
    EXPECT_EQ(a.x, 123.4);
    EXPECT_EQ(b.x, 123.456789);
    EXPECT_EQ(b.y, 1e-7);
    EXPECT_EQ(other.get3DROIList()[1]->getTransformation()(1, 3), 6.0);
    double dx, dy, dz;
    other.get3DROIList()[1]->get3DROIRotationAngles(dx, dy, dz);
    EXPECT_EQ(dz, 359.9);
}

TEST(SceneGraphManager, ROIRecord_ReaderTakesAnyCaseAndDropsUnclosedItems)
{
    // The numbers behind each text are the expected results. A bound that is absent or unreadable
    // counts as 0, while a matrix entry that is absent or unreadable keeps its identity value.
    const struct {
        const char* pszValue;
        double dMinX, dMaxX, dMaxY;
        double dTranslationX;
        double dScaleX; // row 0, column 0 of the matrix
    } cases[] = {
        {"minx=1;MAXX=2;", 1, 2, 0, 0, 1},
        {"MinX=1;MaxX=2", 1, 0, 0, 0, 1},                       // the last item has no ";"
        {"MinX=abc;MaxY=4;Colour=red;", 0, 0, 4, 0, 1},          // no number -> 0, unknown key passed over
        {"TransformMatrix=1,0,0,9,0,1,0;", 0, 0, 0, 9, 1},        // missing values keep the identity
        {"TransformMatrix=x,0,0,3,0,1,0,0,0,0,1,0,0,0,0,1;", 0, 0, 0, 3, 1}, // unreadable ones too
        {"TransformMatrix=;", 0, 0, 0, 0, 1},
        {"TransformMatrix=2, ,0,4;", 0, 0, 0, 4, 2},
    };
    // In "2, ,0,4" entry 0 sets the scale to 2, the blank entry 1 keeps 0 and entry 3 sets the x
    // translation to 4; the other twelve entries stay those of the identity.
    for (const auto& c : cases) {
        C3DSGManager manager;
        manager.update3DROIInfoList(QStringLiteral("ROI 7"), QLatin1String(c.pszValue));
        manager.create3DROIFromInfoList();
        ASSERT_EQ(manager.get3DROIList().size(), 1) << c.pszValue;
        C3DROI* pROI = manager.get3DROIList().first();
        // The stored name is not taken over: the entry "ROI 7" is numbered afresh and becomes ROI
        // 1 in an empty scene.
        EXPECT_EQ(pROI->getName(), QStringLiteral("ROI 1")) << c.pszValue;
        Coord3d a, b;
        pROI->getBBox(a, b);
        EXPECT_EQ(a.x, c.dMinX) << c.pszValue;
        EXPECT_EQ(b.x, c.dMaxX) << c.pszValue;
        EXPECT_EQ(b.y, c.dMaxY) << c.pszValue;
        EXPECT_EQ(pROI->getTransformation()(0, 3), c.dTranslationX) << c.pszValue;
        EXPECT_EQ(pROI->getTransformation()(1, 1), 1.0) << c.pszValue;
        EXPECT_EQ(pROI->getTransformation()(0, 0), c.dScaleX) << c.pszValue;
        EXPECT_EQ(pROI->getTransformation()(0, 1), 0.0) << c.pszValue;
    }
}

TEST(SceneGraphManager, Signals_ConnectByTextInTheirOrder)
{
    hxtest::MessageCapture log;
    C3DSGManager manager;
    QObject sink;
    // SIGNAL texts are matched at run time. A renamed signal or a changed parameter type would
    // still compile and show up just as a failed connect, which is what this loop catches.
    for (const char* pszSignal :
         {SIGNAL(update3DView()), SIGNAL(updatePixmap(QString, GLfloat*)),
          SIGNAL(signalInformTransformObjectChanged(QString)), SIGNAL(signalInform3DROIChanged()),
          SIGNAL(signalShow3DROIPropertiesDlg()), SIGNAL(signalUpdate3DROIPropertiesDlg()),
          SIGNAL(signal3DROITransformationChanged(bool))})
        EXPECT_TRUE(QObject::connect(&manager, pszSignal, &sink, SLOT(deleteLater()))) << pszSignal;
    EXPECT_TRUE(log.connectWarnings().isEmpty()) << log.all().toStdString();
    // Must happen before anything is emitted: the sink lives on the stack, and a signal reaching
    // deleteLater would schedule it for deletion.
    QObject::disconnect(&manager, nullptr, &sink, nullptr);

    QList<QString> lstOrder;
    QObject::connect(&manager, &C3DSGManager::signal3DROITransformationChanged,
                     [&lstOrder](bool b) { lstOrder.append(QStringLiteral("changed %1").arg(b)); });
    QObject::connect(&manager, &C3DSGManager::signalUpdate3DROIPropertiesDlg,
                     [&lstOrder] { lstOrder.append(QStringLiteral("update")); });
    QObject::connect(&manager, &C3DSGManager::signalShow3DROIPropertiesDlg,
                     [&lstOrder] { lstOrder.append(QStringLiteral("show")); });
    // The slot is called by name, so it must stay known to the meta-object system. The first flag
    // is passed on with the signal; the second asks for an update of the dialog, and false leaves
    // that out.
    QMetaObject::invokeMethod(&manager, "onSignal3DROITransformationChanged", Q_ARG(bool, true), Q_ARG(bool, false));
    EXPECT_EQ(lstOrder, QStringList({"changed 1"}));
    lstOrder.clear();
    // A box's own notice reaches the manager's slot.
    C3DROI* pROI = manager.create3DROI(Vec3f(0, 0, 0), 1);
    manager.addChild(manager.getRootNode(), pROI);
    // With the flags reversed the change is reported first and the dialog update follows.
    emit pROI->signal3DROITransformationChanged(false, true);
    EXPECT_EQ(lstOrder, QStringList({"changed 0", "update"}));
    lstOrder.clear();
    manager.show3DROIPropertiesDialog();
    EXPECT_EQ(lstOrder, QStringList({"show", "update"}));
    lstOrder.clear();
    manager.on3DROILeftDoubleClick(1, 2); // no transformed box: nothing
    EXPECT_TRUE(lstOrder.isEmpty());
    manager.setTransformObjectName(pROI->getName());
    // Now that the box is the transform object, the double click has the same effect as asking for
    // the dialog: show first, then update.
    manager.on3DROILeftDoubleClick(1, 2);
    EXPECT_EQ(lstOrder, QStringList({"show", "update"}));
}

TEST(SceneGraphManager, Clipboard_CopyInOneManagerPasteInAnother)
{
    // The clipboard functions are static, so what one manager copies is there for the other to
    // paste.
    C3DSGManager source, target;
    auto* pSurface = new C3DSource(QStringLiteral("SRC 1"));
    loadBox(*pSurface, Coord3d{0, 0, 0}, Coord3d{1, 1, 1});
    // Just the first source has triangles; the other two check that sources without a surface are
    // copied as well.
    QList<C3DSource*> lstSources{pSurface, new C3DSource(QStringLiteral("SRC 2")), new C3DSource(QStringLiteral("SRC 3"))};
    source.updateAnalysisResultin3D(lstSources);
    tag_s3DSourceControls controls;
    controls.oColor = QColor(1, 2, 3);
    C3DSGManager::copyObjectsToClipboard(source.get3DSource(), QStringLiteral("A:SourceSurface"), &controls);
    ASSERT_EQ(C3DSGManager::getObjectsFromClipboard().size(), 3);
    // Copies carry the prefix "Trans" before the name of their source.
    EXPECT_EQ(C3DSGManager::getObjectsFromClipboard().first()->getName(), QStringLiteral("TransSRC 1"));
    target.pasteObjectsFromClipboard();
    C3DSGNode* pGroup = target.getNode(QStringLiteral("A:SourceSurface"));
    ASSERT_NE(qobject_cast<C3DSource*>(pGroup), nullptr);
    ASSERT_EQ(pGroup->getChildren().size(), 3);
    auto* pPasted = qobject_cast<C3DSource*>(pGroup->getChildren().first());
    // A pasted node is named after its group, a colon and the name on the clipboard.
    EXPECT_EQ(pPasted->getName(), QStringLiteral("A:SourceSurface:TransSRC 1"));
    EXPECT_EQ(pPasted->getNumOfTriangles(), 12u);
    // Three sources arrived, but they came as one group and count once.
    EXPECT_EQ(target.getNumberOfPastedSources(), 1);

    // A volume copy is filed under the content type itself; an import counts as imported.
    C3DVolume* pVolume = source.get3DVolume();
    pVolume->setVoxels({{1, 2, 3, 7, 5.0f}}, 1.0f);
    // This copy replaces the three sources on the clipboard. The "-Import" in the content type is
    // what makes it count as imported rather than pasted.
    C3DSGManager::copyObjectsToClipboard({pVolume}, QStringLiteral("brain-Import:SourceVoxels"), &controls);
    target.pasteObjectsFromClipboard();
    EXPECT_NE(qobject_cast<C3DVolume*>(target.getNode(QStringLiteral("brain-Import:SourceVoxels"))), nullptr);
    EXPECT_EQ(target.getNumberOfImportedSources(), 1);
    // An empty copy empties the objects and keeps the controls.
    C3DSGManager::copyObjectsToClipboard({}, QString(), nullptr);
    EXPECT_TRUE(C3DSGManager::getObjectsFromClipboard().isEmpty());
    // The empty copy passed null controls, and the colour of the earlier copy is still there.
    EXPECT_EQ(C3DSGManager::getClipboardSourceControls()->oColor, QColor(1, 2, 3));

    // Clearing pasted results takes the group's sources too and leaves the import.
    QPointer<C3DSGNode> pWatch = pPasted;
    target.removeAllPastedObjects();
    EXPECT_TRUE(pWatch.isNull());
    EXPECT_EQ(target.getNumberOfPastedSources(), 0);
    EXPECT_EQ(target.getNumberOfImportedSources(), 1);
    target.removeAllImportedObjects();
    EXPECT_EQ(target.getNumberOfImportedSources(), 0);
}

TEST(SceneGraphManager, PhotonDensities_KeepTheirVertexCount)
{
    C3DSGManager manager;
    // A map is a bare pointer without a length; its size is taken from the vertex count of the
    // mesh. With no vertices there is nothing to go by and the call answers false.
    float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(manager.setSimulatedPhotonDensityMapping({{QStringLiteral("600"), values}})); // no vertices
    loadBox(*manager.get3DMesh(), Coord3d{0, 0, 0}, Coord3d{1, 1, 1});
    // One null array makes the whole call answer false, yet the valid map "a" is stored and
    // listed.
    EXPECT_FALSE(manager.setMeasuredPhotonDensityMapping({{QStringLiteral("a"), values}, {QStringLiteral("b"), nullptr}}));
    EXPECT_EQ(manager.photonDensityMapNames(true), QStringList({"a"}));
    EXPECT_TRUE(manager.setSimulatedPhotonDensityMapping({{QStringLiteral("600"), values}}));
    // The flag chooses the set of maps: true names the measured ones, false the simulated ones.
    EXPECT_TRUE(manager.applyPhotonDensityMapto3DMesh(false, QStringLiteral("600")));
    // The surface changed its vertex count: the old map is refused instead of read past its end.
    manager.get3DMesh()->clearMeshData();
    EXPECT_FALSE(manager.applyPhotonDensityMapto3DMesh(false, QStringLiteral("600")));
}

class SceneGraphAtlas : public ::testing::Test {
protected:
    // The folder name holds characters beyond ASCII, so the atlas tests also cover the handling of
    // such paths. The folder is removed with the fixture.
    QTemporaryDir m_dir{QDir::tempPath() + QString::fromUtf8("/atlas_\u00e9\u5668_XXXXXX")};
};

TEST_F(SceneGraphAtlas, StlOrgans_LoadNamedPlacedAndSkippedWhenBroken)
{
    C3DSGManager manager;
    // The surface spans 10 x 40 x 20, so its centre is (5, 20, 10), the point where the liver is
    // expected below.
    loadBox(*manager.get3DMesh(), Coord3d{0, 0, 0}, Coord3d{10, 40, 20}); // longest along y: no rotation
    const QString strAtlas =
        writeAtlas(m_dir, QStringLiteral("mouse"),
                   {{QStringLiteral("implicit_mesh.xml"), kImplicitXml},
                    {QStringLiteral("liver.stl"), boxStl(Coord3d{100, 100, 100}, Coord3d{102, 104, 106})},
                    {QStringLiteral("skin.stl"), boxStl(Coord3d{0, 0, 0}, Coord3d{1, 1, 1})},
                    {QStringLiteral("huge.dxf"), oversizedDxf()}});
    QSignalSpy pixmaps(&manager, &C3DSGManager::updatePixmap);
    QWidget barParent;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&barParent));
    CHXProcess::setLongProcessIds(0);
    // The process state is global and would leak into later tests. The guard is declared after the
    // parent widget and so runs before it is destroyed, and it does so even when an ASSERT leaves
    // the test early.
    const auto unsetBar = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    // Of the four organs asked for, "huge" exceeds the vertex limit and "missing" is not in the
    // container. Both are skipped, the others load and the status stays good.
    const ESTATUS eStatus = manager.loadToSceneFromIVFile(
        {{QStringLiteral("liver"), true}, {QStringLiteral("skin"), true}, {QStringLiteral("huge"), true},
         {QStringLiteral("missing"), true}},
        strAtlas);
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
    // The long process ended although one organ threw.
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_INVENTOR_LOAD));
    // Starting the same process again shows that its id is free; it is ended at once so that
    // nothing stays open.
    EXPECT_TRUE(CHXProcess::startLongProcess(1, HXS_LONGPROCESS_INVENTOR_LOAD, false, QString()));
    CHXProcess::endLongProcess(HXS_LONGPROCESS_INVENTOR_LOAD);

    const QList<C3DMesh*> lstOrgans = manager.getLoadedOrgans();
    ASSERT_EQ(lstOrgans.size(), 2);
    // The node name is made of the container's base name, the organ and its part.
    auto* pLiver = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("mouse/liver:liver")));
    ASSERT_NE(pLiver, nullptr);
    EXPECT_TRUE(pLiver->isDisplayed());
    EXPECT_TRUE(pLiver->getCheckFlag());
    EXPECT_TRUE(manager.isOrganLoaded(QStringLiteral("mouse/liver")));
    EXPECT_EQ(manager.getOrgans(QStringLiteral("mouse/liver")).size(), 1);
    EXPECT_EQ(manager.get3DMesh()->getOrganDBName(), strAtlas);
    auto* pSkin = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("mouse/skin:skin")));
    ASSERT_NE(pSkin, nullptr);
    ASSERT_NE(pSkin->getFaceSetColor(0), nullptr);
    // The STL bytes carry no colour, so this value has to come from the loading itself.
    EXPECT_FLOAT_EQ(pSkin->getFaceSetColor(0)[0], 0.908f);
    EXPECT_GE(pixmaps.count(), 2);

    // The reference organ's centre lands on the surface's centre.
    const Coord3d c = centreOfTransformed(pLiver);
    EXPECT_NEAR(c.x, 5.0, 1e-9);
    EXPECT_NEAR(c.y, 20.0, 1e-9);
    EXPECT_NEAR(c.z, 10.0, 1e-9);
    EXPECT_TRUE(manager.areOrgansTransformed());

    manager.removeAllOrgans();
    EXPECT_TRUE(manager.getLoadedOrgans().isEmpty());
    EXPECT_TRUE(manager.get3DMesh()->getOrganDBName().isEmpty());
    // The source group is a child of the mesh like the organs, but it must survive their removal.
    EXPECT_NE(manager.getNode(PLConstants::_3DSOURCE), nullptr);
}

TEST_F(SceneGraphAtlas, Placement_TurnsALongSurfaceAndKeepsTheReferenceOnItsCentre)
{
    C3DSGManager manager;
    // The long side now runs along x, which calls for a quarter turn. The centre of this surface
    // is (20, 5, 10).
    loadBox(*manager.get3DMesh(), Coord3d{0, 0, 0}, Coord3d{40, 10, 20}); // longest along x
    const QString strAtlas = writeAtlas(
        m_dir, QStringLiteral("rat"),
        {{QStringLiteral("implicit_mesh.xml"), kImplicitXml},
         {QStringLiteral("liver.stl"), boxStl(Coord3d{1, 2, 3}, Coord3d{3, 8, 5})}});
    ASSERT_EQ(manager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, strAtlas), HXS_NO_PROBLEM);
    auto* pLiver = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("rat/liver:liver")));
    ASSERT_NE(pLiver, nullptr);
    // The turn is checked in the matrix itself, as the centre alone would also fit an organ that
    // was moved without being turned.
    const matrix m = pLiver->getTransformation();
    EXPECT_EQ(m(0, 1), 1.0);  // x' = y
    EXPECT_EQ(m(1, 0), -1.0); // y' = -x
    // The liver's centre (2, 5, 4) turns to x = 5 and y = -2, so the translation must add 15 and 7
    // to reach 20 and 5. It has to be worked out from the turned centre.
    const Coord3d c = centreOfTransformed(pLiver);
    EXPECT_NEAR(c.x, 20.0, 1e-9);
    EXPECT_NEAR(c.y, 5.0, 1e-9);
    EXPECT_NEAR(c.z, 10.0, 1e-9);
}

TEST_F(SceneGraphAtlas, BadContainers_AnswerTheirStatusAndLoadNothing)
{
    C3DSGManager manager;
    // A container that does not exist and one without its implicit_mesh.xml answer different
    // statuses. In the second case the liver is there, but nothing is loaded.
    EXPECT_EQ(manager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, m_dir.filePath(QStringLiteral("none.atlas"))),
              HXS_INVALID_POINTER);
    const QString strAtlas = writeAtlas(m_dir, QStringLiteral("bare"),
                                        {{QStringLiteral("liver.stl"), boxStl(Coord3d{0, 0, 0}, Coord3d{1, 1, 1})}});
    EXPECT_EQ(manager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, strAtlas), HXS_FILE_NOT_FOUND);
    EXPECT_TRUE(manager.getLoadedOrgans().isEmpty());
}

TEST_F(SceneGraphAtlas, InventorOrgan_NamedAfterItsTreeAndShownWithTheDisplaySwitchOnly)
{
    C3DSGManager manager;
    loadBox(*manager.get3DMesh(), Coord3d{0, 0, 0}, Coord3d{10, 40, 20});
    // Four points and four faces, each closed by -1, make a tetrahedron of 4 triangles. The third
    // part of the diffuse colour, 0.6, is checked below.
    const QByteArray oLiver("#Inventor V2.1 ascii\n\nSeparator {\n  Material { diffuseColor 0.2 0.4 0.6 }\n"
                            "  Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0 0 1 ] }\n"
                            "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 1, 3, -1, 0, 2, 3, -1, 1, 2, 3, -1 ] }\n}\n");
    const QString strAtlas = writeAtlas(m_dir, QStringLiteral("mouse"),
                                        {{QStringLiteral("implicit_mesh.xml"), kImplicitXml},
                                         {QStringLiteral("liver.iv"), oLiver}});
    ASSERT_EQ(manager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, strAtlas), HXS_NO_PROBLEM);
    auto* pLiver = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("mouse/liver:liver")));
    ASSERT_NE(pLiver, nullptr);
    EXPECT_EQ(pLiver->getNumOfTriangles(), 4u);
    // The organ is marked as chosen but not shown, whereas the STL organs above were displayed
    // under the same conditions.
    EXPECT_TRUE(pLiver->getCheckFlag());
    EXPECT_FALSE(pLiver->isDisplayed()); // no active window with its organ switch on
    ASSERT_NE(pLiver->getFaceSetColor(0), nullptr);
    EXPECT_FLOAT_EQ(pLiver->getFaceSetColor(0)[2], 0.6f);
    // The fit reference: its centre on the surface's centre.
    const Coord3d c = centreOfTransformed(pLiver);
    EXPECT_NEAR(c.x, 5.0, 1e-6);
    EXPECT_NEAR(c.y, 20.0, 1e-6);
    EXPECT_NEAR(c.z, 10.0, 1e-6);
}

TEST_F(SceneGraphAtlas, InventorOrganOfMoreThan200000Vertices_Loads)
{
    // The organ loading sets no vertex limit of its own: the reader's bound of a file holds.
    C3DSGManager manager;
    loadBox(*manager.get3DMesh(), Coord3d{0, 0, 0}, Coord3d{10, 40, 20});
    QByteArray oOrgan("#Inventor V2.1 ascii\n\nSeparator {\n  Coordinate3 { point [\n");
    // A few points more than the 200000 that stop the DXF organ above.
    const int nPoints = 200003;
    for (int i = 0; i < nPoints; ++i)
        oOrgan += QByteArray::number(i % 1000) + ' ' + QByteArray::number(i / 1000) + " 0,\n";
    // The points form a grid 1000 wide, so index 1000 lies right above index 0 and the two faces
    // fill one square. The faces use just four of the points, yet the organ must keep all 200003.
    oOrgan += "  ] }\n  IndexedFaceSet { coordIndex [ 0, 1, 1000, -1, 1, 1001, 1000, -1 ] }\n}\n";
    const QString strAtlas = writeAtlas(m_dir, QStringLiteral("rat"),
                                        {{QStringLiteral("implicit_mesh.xml"), kImplicitXml},
                                         {QStringLiteral("liver.iv"), oOrgan}});
    ASSERT_EQ(manager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, strAtlas), HXS_NO_PROBLEM);
    auto* pLiver = qobject_cast<C3DMesh*>(manager.getNode(QStringLiteral("rat/liver:liver")));
    ASSERT_NE(pLiver, nullptr);
    EXPECT_EQ(pLiver->getNumOfVertices(), static_cast<unsigned long>(nPoints));
    EXPECT_EQ(pLiver->getNumOfTriangles(), 2u);
}

TEST_F(SceneGraphAtlas, InventorExport_WritesTheShownSurfacesAndReadsBack)
{
    C3DSGManager manager;
    loadBox(*manager.get3DMesh(), Coord3d{-1, -2, -3}, Coord3d{1, 2, 3});
    // Placed well away from the visible box, so that it would show in the box read back as well as
    // in the triangle count.
    auto* pHidden = new C3DMesh(QStringLiteral("hidden"));
    loadBox(*pHidden, Coord3d{5, 5, 5}, Coord3d{6, 6, 6});
    pHidden->show(false);
    manager.addChild(manager.get3DMesh(), pHidden);
    auto* pBox = manager.create3DROI(Vec3f(0, 0, 0), 1);
    manager.addChild(manager.getRootNode(), pBox);
    // The accented name checks that the path survives as 8-bit text; encodeName gives the form the
    // file system expects.
    const QString strPath = m_dir.filePath(QString::fromUtf8("sc\u00e8ne.iv"));
    ASSERT_TRUE(manager.exportToIVFile(QFile::encodeName(strPath).constData()));
    QFile oFile(strPath);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(oFile.readAll().startsWith("#Inventor V2.1 ascii"));
    oFile.close();
    C3DMesh back(QStringLiteral("back"));
    ASSERT_TRUE(back.loadFromIV(QFile::encodeName(strPath).constData()));
    EXPECT_EQ(back.getNumOfTriangles(), 12u); // the hidden mesh and the ROI box are left out
    // With the hidden mesh written too, the upper z would be 6 instead of 3.
    Coord3d a, b;
    back.getBBox(a, b);
    EXPECT_NEAR(a.y, -2.0, 1e-6);
    EXPECT_NEAR(b.z, 3.0, 1e-6);

    // A folder that does not exist: false and nothing left behind.
    const QString strBad = m_dir.filePath(QStringLiteral("no/such/folder/x.iv"));
    EXPECT_FALSE(manager.exportToIVFile(QFile::encodeName(strBad).constData()));
    EXPECT_FALSE(QFile::exists(strBad));
}

TEST_F(SceneGraphAtlas, InventorExport_SourceVoxelsFollowTheSceneAndAThresholdAboveThemAllKeepsTheScene)
{
    C3DSGManager manager;
    loadBox(*manager.get3DMesh(), Coord3d{-1, -2, -3}, Coord3d{1, 2, 3});
    C3DVolume* pVolume = manager.get3DVolume();
    const std::vector<C3DVolume::Voxel> voxels = {{0, 0, 0, 900, 1.0f}, {1, 0, 0, 901, 2.0f}};
    ASSERT_TRUE(pVolume->loadVoxelData(0.5f, 2, voxels.data(), 1.0f, 2.0f));
    // Style 0 writes the voxels as the "Cube" nodes counted below; a new volume starts with style
    // 3.
    pVolume->setVoxelStyle(0);
    const QString strPath = m_dir.filePath(QStringLiteral("voxels.iv"));
    const struct {
        const char* what;
        float threshold;
        int cubes;
    } cases[] = {{"every voxel shown", 1.0f, 2}, {"threshold above every voxel", 5.0f, 0}};
    // Both rounds write to the same path, so the count of 0 in the second also shows that the
    // earlier file was replaced. A threshold of 5 lies above both voxels, 1 and 2, and still the
    // export succeeds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pVolume->setThreshold(c.threshold);
        ASSERT_TRUE(manager.exportToIVFile(QFile::encodeName(strPath).constData()));
        QFile oFile(strPath);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        const QByteArray oText = oFile.readAll();
        EXPECT_TRUE(oText.startsWith("#Inventor V2.1 ascii"));
        EXPECT_EQ(oText.count("Cube {"), c.cubes);
        oFile.close();
        C3DMesh back(QStringLiteral("back"));
        ASSERT_TRUE(back.loadFromIV(QFile::encodeName(strPath).constData()));
        // The 12 triangles are those of the surface in both rounds; the cubes add none when the
        // file is read back.
        EXPECT_EQ(back.getNumOfTriangles(), 12u);
    }
}
