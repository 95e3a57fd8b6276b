// Organ-atlas registration: the atlas skin read from a real atlas container, a rigid fit onto a
// subject that is the skin scaled, turned and moved (so the organs' fitted place is known), a full
// fit, and the fit thread's statuses and write-back on a real scene graph.

#include "AppTestSupport.h"
#include "../hxcore/AtlasFiles.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "controls3d/HXS3DCtrlsPalette.h"
#include "controls3d/MouseAtlasFit.h"
#include "controls3d/MouseAtlasThread.h"

#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/util/PLPaths.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxmeshvolume/fit/mesh_fit.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A similarity transform: one uniform scale, a turn about the x axis in radians, and a shift. The
// defaults leave a point where it is, so a Placement() argument means the shape stays in its own
// coordinates.
struct Placement {
    double dScale = 1.0;
    double dAngleX = 0.0;
    Coord3d oShift;
};

/// (x, y, z) scaled, turned about x, then moved.
Coord3d place(const Placement& P, double x, double y, double z)
{
    // The scale comes first and the shift last, so the shift is neither scaled nor turned. For
    // scale 1.15, angle 0.2 and shift (30, 40, 10), the point (8, 4, 0) first becomes (9.2, 4.6,
    // 0), then turns to about (9.2, 4.51, 0.91) and ends near (39.2, 44.5, 10.9).
    const double c = std::cos(P.dAngleX), s = std::sin(P.dAngleX);
    x *= P.dScale;
    y *= P.dScale;
    z *= P.dScale;
    return Coord3d{x + P.oShift.x, c * y - s * z + P.oShift.y, s * y + c * z + P.oShift.z};
}

/// A closed ellipsoid of semi-axes \a a about \a centre, placed by \a P.
IA3D::mesh ellipsoid(Coord3d a, Coord3d centre, const Placement& P = Placement(), int nRings = 14, int nSectors = 28)
{
    // Point order is fixed: index 0 is the +z pole, then nRings - 1 rings of nSectors points each,
    // then the -z pole. The default 14 by 28 gives 2 + 13 * 28 = 366 points and 2 * 28 * 13 = 728
    // triangles; 6 by 10 gives 52 points and 100 triangles.
    IA3D::mesh m;
    auto add = [&](double x, double y, double z) {
        // The centre is added before the placement, so it is scaled and turned along with the
        // shape. The known position of a placed organ is therefore place() applied to its centre.
        const Coord3d q = place(P, centre.x + x, centre.y + y, centre.z + z);
        m.add_point(IA3D::mesh::_Point(q.x, q.y, q.z));
    };
    add(0, 0, a.z);
    // Rings run from 1 to nRings - 1. Rings 0 and nRings would collapse onto the poles, which are
    // added once each as single points, so the surface closes without duplicate vertices.
    for (int r = 1; r < nRings; ++r) {
        const double t = kPi * r / nRings;
        for (int k = 0; k < nSectors; ++k) {
            const double f = 2.0 * kPi * k / nSectors;
            add(a.x * std::sin(t) * std::cos(f), a.y * std::sin(t) * std::sin(f), a.z * std::cos(t));
        }
    }
    add(0, 0, -a.z);
    // Index of the -z pole, the last point added: 1 + 13 * 28 = 365 for the default sizes.
    const int nLast = 1 + (nRings - 1) * nSectors;
    // Maps a ring, counted from 1, and a sector to a point index. The modulo wraps the sector
    // after the last one back to sector 0, which closes the seam: with 28 sectors ring(1, 28) is
    // 1, the same as ring(1, 0).
    auto ring = [nSectors](int r, int k) { return 1 + (r - 1) * nSectors + (k % nSectors); };
    for (int k = 0; k < nSectors; ++k)
        m.add_triangle(IA3D::mesh::_Triangle(0, ring(1, k), ring(1, k + 1)));
    // Each quad between two neighbouring rings is split into two triangles along the same
    // diagonal. These and both pole caps are wound counter-clockwise as seen from outside, so
    // every face points outward; a change in one of the three loops has to keep that.
    for (int r = 1; r < nRings - 1; ++r)
        for (int k = 0; k < nSectors; ++k) {
            m.add_triangle(IA3D::mesh::_Triangle(ring(r, k), ring(r + 1, k), ring(r + 1, k + 1)));
            m.add_triangle(IA3D::mesh::_Triangle(ring(r, k), ring(r + 1, k + 1), ring(r, k + 1)));
        }
    for (int k = 0; k < nSectors; ++k)
        m.add_triangle(IA3D::mesh::_Triangle(ring(nRings - 1, k + 1), ring(nRings - 1, k), nLast));
    // Normals and bounding box are derived from the points and triangles, so they are computed
    // only once the mesh is complete.
    m.calculate_normals();
    m.calculate_bounding_box();
    return m;
}

// ASSERT_TRUE returns from the function it stands in, which is why this helper returns void. A
// failed conversion is recorded as a test failure but does not stop the calling test.
void toScene(const IA3D::mesh& m, C3DMesh& out)
{
    ASSERT_TRUE(IA3D::convert(m, out));
}

/// The text of "implicit_mesh.xml" for \a skin with its fitted polynomial.
QByteArray implicitXml(IA3D::mesh skin)
{
    // The mesh comes in by value, so whatever the fitting does to it does not reach the caller's.
    // The three steps below have to come before get_a(), whose values are the coefficients written
    // to the XML.
    IA3D::mesh_fit oFit(skin, 6, 4.0);
    oFit.find_centroids();
    oFit.make_M();
    oFit.calculate_a();
    // The reader goes by the position of the children and not by their names, so the two elements
    // written first are needed: they make the coefficients the third child, the vertices the
    // fourth and the triangles the fifth.
    QByteArray x = "<!DOCTYPE HX3D.Organ.Atlas.Data>\n<organ_atlas>\n <organ_set name=\"skin\"/>\n"
                   " <adjustment_vector x=\"0\" y=\"0\" z=\"0\"/>\n <polynomial_coefficients>\n";
    // Coefficients are read back in element order, so they are written in the order of get_a().
    // Seventeen significant digits bring a double back unchanged from its text.
    for (std::size_t i = 0; i < oFit.get_a().size(); ++i)
        x += QString::asprintf("  <coefficient index=\"%zu\" value=\"%.17g\"/>\n", i, oFit.get_a()[i]).toLatin1();
    x += " </polynomial_coefficients>\n <mesh_vertices>\n";
    for (std::size_t i = 0; i < skin.points.size(); ++i)
        x += QString::asprintf("  <vertices index=\"%zu\" x=\"%.17g\" y=\"%.17g\" z=\"%.17g\"/>\n", i, skin.points[i].x,
                               skin.points[i].y, skin.points[i].z)
                 .toLatin1();
    x += " </mesh_vertices>\n <mesh_trangles>\n";
    // Triangle corners are zero-based positions in the vertex list above, so the vertices must be
    // written in the order of skin.points.
    for (std::size_t i = 0; i < skin.triangles.size(); ++i)
        x += QString::asprintf("  <trangles index=\"%zu\" tr.a=\"%d\" tr.b=\"%d\" tr.c=\"%d\"/>\n", i,
                               skin.triangles[i].t1, skin.triangles[i].t2, skin.triangles[i].t3)
                 .toLatin1();
    x += " </mesh_trangles>\n</organ_atlas>\n";
    return x;
}

/// An Inventor organ of the mesh's points and triangles.
QByteArray inventorOrgan(const IA3D::mesh& m)
{
    QByteArray x = "#Inventor V2.1 ascii\n\nSeparator {\n  Material { diffuseColor 0.8 0.2 0.2 }\n  Coordinate3 { point [ ";
    for (std::size_t i = 0; i < m.points.size(); ++i)
        x += QString::asprintf("%s%.9g %.9g %.9g", i ? ", " : "", m.points[i].x, m.points[i].y, m.points[i].z).toLatin1();
    x += " ] }\n  IndexedFaceSet { coordIndex [ ";
    // In an IndexedFaceSet each -1 ends a face. The corner indices are zero-based and refer to the
    // Coordinate3 points written just before, in the same order.
    for (std::size_t i = 0; i < m.triangles.size(); ++i)
        x += QString::asprintf("%s%d, %d, %d, -1", i ? ", " : "", m.triangles[i].t1, m.triangles[i].t2,
                               m.triangles[i].t3)
                 .toLatin1();
    x += " ] }\n}\n";
    return x;
}

// Each term is divided before it is summed. For an empty vector the loop does not run, so there is
// no division by zero and the default coordinate is returned.
Coord3d mean(const std::vector<Coord3d>& v)
{
    Coord3d c;
    for (const Coord3d& p : v) {
        c.x += p.x / double(v.size());
        c.y += p.y / double(v.size());
        c.z += p.z / double(v.size());
    }
    return c;
}

// Three different semi-axes, so that a fit which mixes up the axes shows. The organ lies off
// centre but wholly inside the skin: its centre is at sqrt(0.4² + 0.4²), about 0.57 of the way
// out, and its radius of 3 adds at most 3/8, which gives about 0.94 and stays below 1.
const Coord3d kSkinAxes{20.0, 10.0, 8.0};
const Coord3d kOrganCentre{8.0, 4.0, 0.0};
const Coord3d kOrganAxes{3.0, 3.0, 3.0};

} // namespace

TEST(MouseAtlasSkin, ReadFromTheXmlPart_ChildrenByPositionAndBadIndicesRefused)
{
    // The element names are arbitrary here on purpose: only the order of the children and the
    // attribute names matter. The first coefficient carries index 9 and the second has none, yet
    // they must come out as 2.5 and -1.
    const QString strGood = QStringLiteral(
        "<a><x/><y/><c><k index=\"9\" value=\"2.5\"/><k value=\"-1\"/></c>"
        "<v><p x=\"1\" y=\"2\" z=\"3\"/><p x=\"4\"/><p x=\"0\" y=\"1\" z=\"0\"/></v>"
        "<t><r tr.a=\"0\" tr.b=\"1\" tr.c=\"2\"/></t></a>");
    matrix oShift;
    // Only the x translation is set, so the first point's x of 1 has to be read as 1 + 10 = 11.
    oShift(0, 3) = 10.0;
    IA3D::mesh skin;
    std::vector<double> vCoefficients;
    ASSERT_TRUE(IA3D::readAtlasSkin(strGood, &oShift, skin, vCoefficients));
    EXPECT_EQ(vCoefficients, (std::vector<double>{2.5, -1.0})) << "child order, whatever the index says";
    ASSERT_EQ(skin.get_num_points(), 3u);
    EXPECT_DOUBLE_EQ(skin.points[0].x, 11.0);
    EXPECT_DOUBLE_EQ(skin.points[1].y, 0.0) << "a missing attribute reads as 0";
    EXPECT_EQ(skin.get_num_triangles(), 1u);

    struct Bad {
        const char* why;
        const char* text;
    };
    // One malformed text for each reason to refuse. With three points the valid corner indices are
    // 0 to 2, so 3 is the first one past the end and -1 the first one below.
    const Bad aBad[] = {
        {"not XML", "<a><x/>"},
        {"no fourth child", "<a><x/><y/><c/></a>"},
        {"no skin point", "<a><x/><y/><c><k value=\"1\"/></c><v/><t/></a>"},
        {"index past the points", "<a><x/><y/><c/><v><p/><p/><p/></v><t><r tr.a=\"0\" tr.b=\"1\" tr.c=\"3\"/></t></a>"},
        {"negative index", "<a><x/><y/><c/><v><p/><p/><p/></v><t><r tr.a=\"-1\" tr.b=\"1\" tr.c=\"2\"/></t></a>"},
    };
    for (const Bad& b : aBad) {
        IA3D::mesh m;
        // The vector starts with a marker value, so the checks below can tell a refused read that
        // leaves the caller's coefficients alone from one that clears or partly fills them. The
        // null matrix shows that a transformation is optional.
        std::vector<double> v = {7.0};
        EXPECT_FALSE(IA3D::readAtlasSkin(QString::fromLatin1(b.text), nullptr, m, v)) << b.why;
        EXPECT_TRUE(m.is_empty()) << b.why;
        EXPECT_EQ(v, std::vector<double>{7.0}) << b.why;
    }
}

TEST(MouseAtlasFit, RigidFit_OrganLandsWhereTheSubjectsSkinPutsIt)
{
    QTemporaryDir dir;
    const IA3D::mesh oSkin = ellipsoid(kSkinAxes, Coord3d());
    const QString strAtlas = hxtest::writeAtlas(dir, QStringLiteral("mouse"), {{QStringLiteral("implicit_mesh.xml"), implicitXml(oSkin)}});
    // Scale, turn and shift all differ from their defaults, so leaving out any one of them in the
    // fit moves the result away from the expected place.
    Placement P;
    P.dScale = 1.15;
    P.dAngleX = 0.2;
    P.oShift = Coord3d{30.0, 40.0, 10.0};
    C3DMesh oSurface{QStringLiteral("surface")};
    // The subject is turned about x, so that its poles do not lie in the slicing planes.
    toScene(ellipsoid(kSkinAxes, Coord3d(), P, 20, 40), oSurface);
    C3DMesh oOrgan{QStringLiteral("mouse/liver:liver")};
    // The organ stays in the atlas's own coordinates. The fit has to find the placement from the
    // two skins alone and then carry it over to the organ.
    const IA3D::mesh oOrganMesh = ellipsoid(kOrganAxes, kOrganCentre, Placement(), 6, 10);
    toScene(oOrganMesh, oOrgan);

    IA3D::CMouseAtlasFit oFit;
    oFit.SetRigidRegistration(true);
    C3DMesh oTarget{QString()};
    // Starts with a single non-zero value to show that the call replaces the contents with three
    // zeros instead of appending to them.
    std::vector<double> vOffset = {5.0};
    ASSERT_TRUE(oFit.GetPolynomialFittedTarget(oSurface, oTarget, vOffset));
    EXPECT_EQ(vOffset, std::vector<double>(3, 0.0));
    EXPECT_GT(oTarget.getNumOfTriangles(), 100u);
    // A missing atlas must be reported by the return value, and the same fit object must still
    // accept a good atlas right afterwards.
    EXPECT_FALSE(oFit.SetPolynomialFittedAtlas(dir.filePath(QStringLiteral("missing.atlas")), nullptr));
    ASSERT_TRUE(oFit.SetPolynomialFittedAtlas(strAtlas, nullptr));
    // The target and the atlas both have to be in place before FindFit, and FitOrgan then uses the
    // fit found here.
    ASSERT_TRUE(oFit.FindFit(oTarget, vOffset, nullptr));

    std::vector<Coord3d> vFitted;
    oFit.FitOrgan(oOrgan, vFitted, nullptr);
    ASSERT_EQ(vFitted.size(), oOrgan.getNumOfVertices()) << "one fitted point per organ vertex";
    // The organ's centre goes through the same placement as the subject's skin: about (39.2, 44.5,
    // 10.9).
    const Coord3d oExpected = place(P, kOrganCentre.x, kOrganCentre.y, kOrganCentre.z);
    const Coord3d oGot = mean(vFitted);
    // The target is rebuilt from voxels and a polynomial: a few voxel steps (about 0.5 each) off.
    EXPECT_NEAR(oGot.x, oExpected.x, 2.0);
    EXPECT_NEAR(oGot.y, oExpected.y, 2.0);
    EXPECT_NEAR(oGot.z, oExpected.z, 2.0);
    // Largest distance in x from the mean. A turn about x leaves x distances alone, so this
    // measures the scale only: the organ's widest ring reaches 3 in x, which becomes 3 * 1.15 =
    // 3.45, and 3.45 / 3 = 1.15.
    double dExtent = 0.0;
    for (const Coord3d& p : vFitted)
        dExtent = std::max(dExtent, std::abs(p.x - oGot.x));
    EXPECT_NEAR(dExtent / kOrganAxes.x, P.dScale, 0.2) << "the organ grows with the subject";
    double x = 0, y = 0, z = 0;
    // Vertex 1 is the first point of the first ring, at x = 8 + 3 * sin(30°) = 9.5, far from the
    // fitted x of about 39, so fitted points written into the organ would show here.
    oOrgan.getVertex(1, x, y, z);
    EXPECT_NEAR(x, oOrganMesh.points[1].x, 1e-5) << "the organ itself is not changed";
}

TEST(MouseAtlasFitThread, Statuses_NoSurfaceNoOrgansAndAFullFitWrittenBack)
{
    apptest::ensureProgramWindows();
    QTemporaryDir dir;
    const IA3D::mesh oSkin = ellipsoid(kSkinAxes, Coord3d());
    const IA3D::mesh oOrganMesh = ellipsoid(kOrganAxes, kOrganCentre, Placement(), 6, 10);
    const QString strAtlas = hxtest::writeAtlas(dir, QStringLiteral("mouse"),
                                            {{QStringLiteral("implicit_mesh.xml"), implicitXml(oSkin)},
                                             {QStringLiteral("liver.iv"), inventorOrgan(oOrganMesh)}});
    // Runs one fit from start to write-back and returns its status. The order matters: wait for
    // the thread to finish, take over its end, read the status, and apply the fit only for status
    // 0. The identity matrix is passed by pointer and lives until the lambda returns, after the
    // wait.
    auto runFit = [](C3DSGManager& oManager, bool bRigid) {
        CMouseAtlasFitThread oThread(&oManager);
        oThread.SetRigidRegistration(bRigid);
        matrix oIdentity;
        oThread.setTransformation(&oIdentity);
        oThread.start();
        EXPECT_TRUE(apptest::waitFor([&oThread]() { return oThread.isFinished(); }, 300000));
        // As the palette does: the fit's results are read once its end is taken over.
        EXPECT_TRUE(hxtoolkit::acceptIfEnded(oThread));
        const int nStatus = oThread.getExitStatus();
        if (nStatus == 0) {
            EXPECT_TRUE(oThread.applyFit());
        }
        return nStatus;
    };

    {
        // A new scene manager for each case, so that no surface or organ of one case reaches the
        // next. This one has no surface set.
        C3DSGManager oManager;
        EXPECT_EQ(runFit(oManager, true), 73) << "no valid surface: nothing to fit";
    }
    {
        C3DSGManager oManager;
        Placement P;
        P.dScale = 1.1;
        toScene(ellipsoid(kSkinAxes, Coord3d(), P), *oManager.get3DMesh());
        // The atlas is named on the surface mesh but no organ is loaded from it, so the run gets
        // past the surface check that ended the previous case and stops at the organs.
        oManager.get3DMesh()->setOrganDBName(strAtlas);
        EXPECT_EQ(runFit(oManager, true), 75) << "the surface and atlas prepared, but no organ loaded";
    }
    {
        // A subject surface with a vertex that is no number: its sections have no length, and the
        // voxel body refuses it; the fit fails with its message.
        C3DSGManager oManager;
        IA3D::mesh oBroken = ellipsoid(kSkinAxes, Coord3d());
        // Point 40 is 1 + 28 + 11, sector 11 of the second ring, so the bad vertex lies within the
        // side of the body and not at a pole.
        oBroken.points[40].z = std::nan("");
        toScene(oBroken, *oManager.get3DMesh());
        // The mesh must still count as valid. Otherwise the status 73 below could come from the
        // check for a missing surface and not from the fitting itself.
        ASSERT_TRUE(oManager.get3DMesh()->isValid());
        oManager.get3DMesh()->setOrganDBName(strAtlas);
        apptest::LogCapture oLog;
        EXPECT_EQ(runFit(oManager, true), 73);
        // The message is waited for, as it need not be in the log yet when the thread's end is
        // taken over. If it does not come, the captured log is printed with the failure.
        EXPECT_TRUE(apptest::waitFor([&oLog]() {
            return oLog.messages().join(QLatin1Char('\n')).contains(QLatin1String("Registration failed."));
        })) << oLog.messages().join(QLatin1Char('\n')).toStdString();
    }
    {
        C3DSGManager oManager;
        Placement P;
        P.dScale = 1.1;
        P.oShift = Coord3d{5.0, 0.0, 0.0};
        toScene(ellipsoid(kSkinAxes, Coord3d(), P), *oManager.get3DMesh());
        // The atlas entry is "liver.iv" and the organ is asked for without the extension. Here the
        // atlas path goes in with the load, with no separate setOrganDBName call.
        ASSERT_EQ(oManager.loadToSceneFromIVFile({{QStringLiteral("liver"), true}}, strAtlas), HXS_NO_PROBLEM);
        ASSERT_EQ(oManager.getLoadedOrgans().size(), 1);
        C3DMesh* pLiver = oManager.getLoadedOrgans().first();
        const unsigned long nVertices = pLiver->getNumOfVertices();
        // The only run here with the rigid flag off, and the only one that reaches applyFit().
        EXPECT_EQ(runFit(oManager, false), 0);
        ASSERT_EQ(oManager.getLoadedOrgans().size(), 1);
        // The pointer taken before the fit is used again: the write-back changes the vertices of
        // the loaded mesh and keeps their number.
        EXPECT_EQ(pLiver->getNumOfVertices(), nVertices);
        EXPECT_FALSE(oManager.areOrgansTransformed()) << "the transformation is now part of the vertices";
        const Coord3d c = pLiver->getCentroid();
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
        // Expected x is 5 + 1.1 * 8 = 13.8. The full fit gets a wider margin, 4, than the 2 used
        // for the rigid fits.
        EXPECT_LT(std::abs(c.x - (5.0 + 1.1 * kOrganCentre.x)), 4.0) << "the organ follows the subject";
    }
}

TEST(MouseAtlasFitPalette, RigidButton_FitsTheOrgansLoadedIntoTheActiveSequence)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    apptest::ScopedSupportRoot oRoot;
    // Looked up after the support root is set up, so that the organ folder is taken under the
    // test's own root.
    const QString strOrgans = getHXPath(HX_ORGAN_PATH, false);
    ASSERT_TRUE(QDir().mkpath(strOrgans));
    QTemporaryDir oScratch;
    // Atlases lie along y; loading turns them onto a subject that lies along x (x' = y, y' = -x),
    // so this organ belongs at (8, 4, 0) of the subject's own skin.
    const IA3D::mesh oOrganMesh = ellipsoid(kOrganAxes, Coord3d{-4.0, 8.0, 0.0}, Placement(), 6, 10);
    // The skin's x and y semi-axes are swapped to (10, 20, 8), so the atlas is long in y. After
    // the quarter turn at loading it matches the subject's (20, 10, 8).
    const Coord3d oAtlasAxes{kSkinAxes.y, kSkinAxes.x, kSkinAxes.z};
    const QString strAtlas = hxtest::writeAtlas(oScratch, QStringLiteral("Mouse"),
                                            {{QStringLiteral("implicit_mesh.xml"), implicitXml(ellipsoid(oAtlasAxes, Coord3d()))},
                                             {QStringLiteral("liver.iv"), inventorOrgan(oOrganMesh)}});
    ASSERT_TRUE(QFile::copy(strAtlas, strOrgans + QStringLiteral("/Mouse.atlas")));

    QTemporaryDir oDir;
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(oDir.path(), QStringLiteral("ATLASFIT"));
    ASSERT_NE(pWindow, nullptr);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    Placement P;
    P.dScale = 1.1;
    P.oShift = Coord3d{5.0, 0.0, 0.0};
    toScene(ellipsoid(kSkinAxes, Coord3d(), P), *pManager->get3DMesh());

    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    ASSERT_NE(pPalette, nullptr);
    // The list is refreshed after the atlas has been copied into the organ folder, so that "Mouse"
    // can be found in it.
    pPalette->updateOrganDatabaseList(true);
    const int nAtlas = pPalette->m_pOrganDBCB->findText(QStringLiteral("Mouse"));
    ASSERT_GE(nAtlas, 0);
    pPalette->m_pOrganDBCB->setCurrentIndex(nAtlas);
    // The selection handler is called directly, so the organ table is filled whether or not the
    // change of index has already triggered it.
    pPalette->onSelectOrganDatabase(nAtlas);
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 1);
    // Loading goes to the active window, so this has to hold before onClickLoadToScene().
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), pWindow);
    ASSERT_EQ(pPalette->onClickLoadToScene(), HXS_NO_PROBLEM);
    ASSERT_EQ(pManager->getLoadedOrgans().size(), 1);
    C3DMesh* pLiver = pManager->getLoadedOrgans().first();
    const unsigned long nVertices = pLiver->getNumOfVertices();

    // Cancel as soon as the fit waits: nothing of it is applied, and the organs shown before are
    // back in the scene.
    const Coord3d oBefore = pLiver->getCentroid();
    QString strBox;
    // Set up before the click, because the registration call returns only when the fit has ended
    // and the message box opens inside it.
    apptest::answerNextMessageBox(QMessageBox::Ok, &strBox);
    // The status bar's progress display, which holds the Cancel button.
    QWidget oBarParent;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&oBarParent));
    CHXProcess::setLongProcessIds(0);
    // Declared after oBarParent, so it runs before that widget is destroyed and CHXProcess has let
    // go of the progress bar by then. It also runs when an ASSERT leaves the test early, so later
    // tests do not inherit the process state.
    const auto unsetBar = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    QTimer oCancel;
    oCancel.setInterval(20);
    // The timer can fire only while the registration call processes events. A tick before the fit
    // is registered as running does nothing; the first one after that aborts it and stops the
    // timer, so the rigid fit further down is not cancelled as well.
    QObject::connect(&oCancel, &QTimer::timeout, [&oCancel]() {
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ATLAS_FIT)) {
            CHXProcess::abortProcess();
            oCancel.stop();
        }
    });
    oCancel.start();
    pPalette->onClickFullRegistration();
    oCancel.stop();
    EXPECT_FALSE(pWindow->isOrganFitComplete());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ATLAS_FIT));
    EXPECT_FALSE(strBox.isEmpty()) << "the user is told the fit was aborted";
    ASSERT_EQ(pManager->getLoadedOrgans().size(), 1);
    // Fetched again, since the organs were taken out and shown again and the old pointer need not
    // be the mesh now in the scene.
    pLiver = pManager->getLoadedOrgans().first();
    EXPECT_NEAR(pLiver->getCentroid().x, oBefore.x, 1e-4);
    EXPECT_NEAR(pLiver->getCentroid().y, oBefore.y, 1e-4);

    // Run in the same window right after the cancelled fit, which shows that the cancel leaves
    // nothing behind that blocks a new one.
    pPalette->onClickRigidRegistration();
    EXPECT_TRUE(pWindow->isOrganFitComplete());
    ASSERT_EQ(pManager->getLoadedOrgans().size(), 1) << "a fit that failed removes the organs";
    EXPECT_EQ(pLiver->getNumOfVertices(), nVertices);
    EXPECT_FALSE(pManager->areOrgansTransformed());
    const Coord3d c = pLiver->getCentroid();
    // The organ's centre (8, 4, 0) in the subject's skin, scaled by 1.1 and moved by 5 in x, is
    // (13.8, 4.4, 0).
    EXPECT_NEAR(c.x, 5.0 + 1.1 * 8.0, 2.0) << "the organ follows the subject";
    EXPECT_NEAR(c.y, 1.1 * 4.0, 2.0);
    EXPECT_NEAR(c.z, 0.0, 2.0);
    apptest::closeAllDataWindows();
}

// The atlas is emptied on disk while a fit runs and the fit is cancelled: the organ table shows
// the atlas as it now is, "<<No files found>>" with Select All and Deselect All disabled, as when
// such an atlas is chosen.
TEST(MouseAtlasFitPalette, CancelledFitOfAnAtlasEmptiedMeanwhile_TableSaysNoFilesFound)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    apptest::ScopedSupportRoot oRoot;
    const QString strOrgans = getHXPath(HX_ORGAN_PATH, false);
    ASSERT_TRUE(QDir().mkpath(strOrgans));
    QTemporaryDir oScratch;
    const Coord3d oAtlasAxes{kSkinAxes.y, kSkinAxes.x, kSkinAxes.z};
    const QString strAtlas = hxtest::writeAtlas(
        oScratch, QStringLiteral("Mouse"),
        {{QStringLiteral("implicit_mesh.xml"), implicitXml(ellipsoid(oAtlasAxes, Coord3d()))},
         {QStringLiteral("liver.iv"), inventorOrgan(ellipsoid(kOrganAxes, Coord3d{-4.0, 8.0, 0.0}, Placement(), 6, 10))}});
    const QString strInstalled = strOrgans + QStringLiteral("/Mouse.atlas");
    ASSERT_TRUE(QFile::copy(strAtlas, strInstalled));
    const QString strEmpty = hxtest::writeAtlas(oScratch, QStringLiteral("Empty"), {});
    {
        // Makes sure that an atlas without entries still opens and lists nothing, so the table's
        // later text comes from an empty atlas and not from an unreadable file. The block ends the
        // reader before the file is copied.
        CHXSDatabaseFileReader oReader;
        QStringList lstNames;
        ASSERT_TRUE(oReader.openFile(strEmpty));
        ASSERT_TRUE(oReader.getFileNameList(lstNames));
        ASSERT_TRUE(lstNames.isEmpty());
    }

    QTemporaryDir oDir;
    CHXSSequenceWindow* pWindow = apptest::openGeneratedSequence(oDir.path(), QStringLiteral("ATLASGONE"));
    ASSERT_NE(pWindow, nullptr);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    toScene(ellipsoid(kSkinAxes, Coord3d()), *pManager->get3DMesh());
    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    ASSERT_NE(pPalette, nullptr);
    pPalette->updateOrganDatabaseList(true);
    const int nAtlas = pPalette->m_pOrganDBCB->findText(QStringLiteral("Mouse"));
    ASSERT_GE(nAtlas, 0);
    pPalette->m_pOrganDBCB->setCurrentIndex(nAtlas);
    pPalette->onSelectOrganDatabase(nAtlas);
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 1);
    ASSERT_EQ(pPalette->onClickLoadToScene(), HXS_NO_PROBLEM);
    // Enabled at this point, so that the disabled state checked at the end is a change made by the
    // cancelled fit.
    ASSERT_TRUE(pPalette->m_pSelectAll->isEnabled());

    apptest::answerNextMessageBox(QMessageBox::Ok);
    QWidget oBarParent;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&oBarParent));
    CHXProcess::setLongProcessIds(0);
    const auto unsetBar = qScopeGuard([] {
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    QTimer oCancel;
    oCancel.setInterval(20);
    // The order matters. QFile::copy does not overwrite, so the installed atlas is removed first,
    // and the abort comes last so that the empty atlas is already on disk when the cancelled fit
    // updates the table.
    QObject::connect(&oCancel, &QTimer::timeout, [&]() {
        if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ATLAS_FIT)) {
            oCancel.stop();
            QFile::remove(strInstalled);
            QFile::copy(strEmpty, strInstalled);
            CHXProcess::abortProcess();
        }
    });
    oCancel.start();
    pPalette->onClickFullRegistration();
    oCancel.stop();
    EXPECT_FALSE(pWindow->isOrganFitComplete());
    // The one row is now the placeholder and not an organ. The count is the same as before the
    // fit, so only the text below tells the two apart.
    ASSERT_EQ(pPalette->m_pOrganFilesLV->rowCount(), 1);
    ASSERT_NE(pPalette->m_pOrganFilesLV->item(0, 0), nullptr);
    EXPECT_EQ(pPalette->m_pOrganFilesLV->item(0, 0)->text(), QStringLiteral("<<No files found>>"));
    EXPECT_FALSE(pPalette->m_pSelectAll->isEnabled());
    EXPECT_FALSE(pPalette->m_pDeselectAll->isEnabled());
    apptest::closeAllDataWindows();
}

// Two sequences show the atlas's organs; the window manager makes the other one's window active
// while the fit runs (input is held, but activation is not input) and the fit is then cancelled:
// the organs that the failure removes and shows again are the fit's own window's; the other
// sequence's scene is left as it was.
TEST(MouseAtlasFitPalette, CancelledFit_AnotherWindowMadeActiveMeanwhile_OnlyTheFitWindowsOrgansChange)
{
    apptest::ensureProgramWindows();
    apptest::closeAllDataWindows();
    apptest::ScopedSupportRoot oRoot;
    const QString strOrgans = getHXPath(HX_ORGAN_PATH, false);
    ASSERT_TRUE(QDir().mkpath(strOrgans));
    QTemporaryDir oScratch;
    const Coord3d oAtlasAxes{kSkinAxes.y, kSkinAxes.x, kSkinAxes.z};
    const QString strAtlas = hxtest::writeAtlas(
        oScratch, QStringLiteral("Mouse"),
        {{QStringLiteral("implicit_mesh.xml"), implicitXml(ellipsoid(oAtlasAxes, Coord3d()))},
         {QStringLiteral("liver.iv"), inventorOrgan(ellipsoid(kOrganAxes, Coord3d{-4.0, 8.0, 0.0}, Placement(), 6, 10))}});
    ASSERT_TRUE(QFile::copy(strAtlas, strOrgans + QStringLiteral("/Mouse.atlas")));

    QTemporaryDir oDir;
    CHXSSequenceWindow* pOther = apptest::openGeneratedSequence(oDir.path(), QStringLiteral("ATLASOTHER"));
    ASSERT_NE(pOther, nullptr);
    pOther->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pOther->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pOtherManager = pOther->get3DSGManager();
    ASSERT_NE(pOtherManager, nullptr);
    toScene(ellipsoid(kSkinAxes, Coord3d()), *pOtherManager->get3DMesh());

    // The helper hands back the first sequence's window: the fitted one is the sequence it adds.
    const QList<CHXSSequenceDataset*> lstBefore = CHXSSequenceDataset::loadedSequences();
    apptest::openGeneratedSequence(oDir.path(), QStringLiteral("ATLASFITTED"));
    CHXSSequenceWindow* pWindow = nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (!lstBefore.contains(pSequence))
            pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_NE(pWindow, pOther);
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    pWindow->show3DView();
    ASSERT_TRUE(apptest::waitFor([&] { return pWindow->getCurrentTabName() == QLatin1String("3D View"); }));
    C3DSGManager* pManager = pWindow->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    toScene(ellipsoid(kSkinAxes, Coord3d()), *pManager->get3DMesh());
    CHXS3DCtrlsPalette* pPalette = getApp()->getToolPalette()->get3DControlsPalette();
    ASSERT_NE(pPalette, nullptr);
    pPalette->updateOrganDatabaseList(true);
    const int nAtlas = pPalette->m_pOrganDBCB->findText(QStringLiteral("Mouse"));
    ASSERT_GE(nAtlas, 0);
    pPalette->m_pOrganDBCB->setCurrentIndex(nAtlas);
    pPalette->onSelectOrganDatabase(nAtlas);
    // The other sequence shows the atlas's organs too, loaded while its window was the active one.
    getApp()->getWorkSpace()->setActiveChildWindow(pOther);
    // The same palette and atlas serve both windows, and only the active window decides which
    // scene the organs go to. Each load is therefore preceded by a check of the active window.
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), pOther);
    ASSERT_EQ(pPalette->onClickLoadToScene(), HXS_NO_PROBLEM);
    ASSERT_EQ(pOtherManager->getLoadedOrgans().size(), 1);
    // Kept from before the fit, to compare with the other scene afterwards.
    const Coord3d oOtherOrgan = pOtherManager->getLoadedOrgans().first()->getCentroid();
    getApp()->getWorkSpace()->setActiveChildWindow(pWindow);
    ASSERT_EQ(CHXSChildWindow::getActiveChildWnd(), pWindow);
    ASSERT_EQ(pPalette->onClickLoadToScene(), HXS_NO_PROBLEM);
    ASSERT_EQ(pManager->getLoadedOrgans().size(), 1);

    apptest::answerNextMessageBox(QMessageBox::Ok);
    QWidget oBarParent;
    CHXProcess::setProgressBar(new CHXSStatusProgressBar(&oBarParent));
    CHXProcess::setLongProcessIds(0);
    // The hook below holds references to local variables, so it is cleared here too in case the
    // test leaves early.
    const auto unsetBar = qScopeGuard([] {
        hxtoolkit::setEventTurnHook({});
        CHXProcess::setLongProcessIds(0);
        CHXProcess::setDisableUserInteraction(false);
        CHXProcess::setProgressBar(nullptr);
    });
    // At the fit's first turn the other window becomes the active one; at the next the user cancels.
    int nTurn = 0;
    // Turns outside the fit are not counted. Counting turns, where a timer would depend on speed,
    // fixes the sequence: the window changes at turn 1, the cancel comes at turn 2, and later
    // turns do nothing.
    hxtoolkit::setEventTurnHook([&] {
        if (!CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ATLAS_FIT))
            return;
        if (++nTurn == 1) {
            pOther->raise();
            QApplication::setActiveWindow(pOther);
            getApp()->getWorkSpace()->setActiveChildWindow(pOther);
        } else if (nTurn == 2) {
            CHXProcess::abortProcess();
        }
    });
    pPalette->onClickFullRegistration();
    hxtoolkit::setEventTurnHook({});
    // With fewer than two turns the abort was never sent, and the checks below would say nothing
    // about a cancelled fit.
    ASSERT_GE(nTurn, 2) << "the fit ended before it was cancelled";
    EXPECT_FALSE(pWindow->isOrganFitComplete());
    ASSERT_EQ(pOtherManager->getLoadedOrgans().size(), 1) << "the other sequence's organs went";
    const Coord3d oAfter = pOtherManager->getLoadedOrgans().first()->getCentroid();
    EXPECT_NEAR(oAfter.x, oOtherOrgan.x, 1e-6);
    EXPECT_NEAR(oAfter.y, oOtherOrgan.y, 1e-6);
    EXPECT_NEAR(oAfter.z, oOtherOrgan.z, 1e-6);
    EXPECT_EQ(pManager->getLoadedOrgans().size(), 1) << "the fit's window does not show its organs again";
    // The hook made the other window active during the fit, so the fit's own window must have been
    // made active again by the time the call returns.
    EXPECT_EQ(CHXSChildWindow::getActiveChildWnd(), pWindow);
    apptest::closeAllDataWindows();
}
