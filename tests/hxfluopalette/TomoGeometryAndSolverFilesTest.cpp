// The camera geometry of the alignment mask read from acquisition records, the views it draws,
// the mask of a small slab, which files of the solver folder a tomography palette tries, and the
// surface mesh a result writes over an earlier file.

#include "tomopalette/MeshProjectionMask.h"
#include "tomopalette/TomoResultFiles.h"
#include "tomopalette/TomoSolverTable.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxmeshvolume/mesh/mesh.h"

#include "hximage/CILImage.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Builds the text of a complete acquisition record, from which the tests below add, replace or
// drop single lines. strExtraCamera fills %1 at the end of the camera section, so each of its
// lines has to bring its own tab and line break; strMirror fills %2, the mirror flag. The
// two-argument arg() fills both places in one pass, so a percent sign in either text is not
// expanded again.
QString record(const QString& strExtraCamera, const QString& strMirror)
{
    return QStringLiteral("*** photographic image:\t\nField of View:\t12.5\nSubject size:\t2.0\n\n"
                          "*** luminescent image:\t\nSide View Mirror Enabled:\t%2\n\n"
                          "*** Camera System Info:\t\nCamera CCD Type:\tDW936\nShelf Position B FOV:\t12.5\n"
                          "Shelf Position B Galvo Distance:\t240\nStructured Light Big L B:\t600\n%1\n")
        .arg(strExtraCamera, strMirror);
}

// Parses the text into a fresh record on each call, so nothing of an earlier text carries over.
// strFolder is where the mirror file is looked for; the tests that need none pass an empty string.
bool geometryOf(const QString& strText, bool bCT, const QString& strFolder, MeshProjectionGeometry& oGeometry,
                QString& strError)
{
    CPLClickInfo oRecord;
    oRecord.loadTextBuffer(strText);
    return readMeshProjectionGeometry(oRecord, bCT, strFolder, oGeometry, strError);
}

} // namespace

// Reads the geometry three times into the same object: mirror off, mirror on with the record's own
// angle, and mirror on with a file beside the record. The order matters, because the file is
// created only after the second read has shown the record's value.
TEST(MeshProjectionGeometry, Record_ShelfDistancesHeightAndMirrorOverrides)
{
    QTemporaryDir oDir;
    MeshProjectionGeometry oGeometry;
    QString strError;
    ASSERT_TRUE(geometryOf(record(QString(), QStringLiteral("no")), false, oDir.path(), oGeometry, strError)) << strError.toStdString();
    EXPECT_FLOAT_EQ(oGeometry.fovCm, 12.5f);
    // The shelf entry whose FOV equals the field of view, 12.5, supplies the distances. Its galvo
    // distance of 240 comes out as 200; the CT test's projector distance of 300 comes out as 260,
    // so for this subject size both end 40 lower.
    EXPECT_FLOAT_EQ(oGeometry.sourceHeight, 200.0f);
    EXPECT_FLOAT_EQ(oGeometry.lensDistance, 600.0f);
    EXPECT_FLOAT_EQ(oGeometry.subjectHeight, 2.0f);
    EXPECT_EQ(oGeometry.mirrorAngle, 0.0f);
    // With the mirror disabled there is only the direct view; the side views come with the mirror
    // flag.
    EXPECT_EQ(meshProjectionViews(oGeometry).size(), 1u);

    // Mirror on: the record's values, then the file's "Mirror angle" alone replaces θ.
    const QString strMirror = QStringLiteral("Mirror x-offset:\t37\nStage offset:\t4\nMirror angle:\t10\n");
    // The flag is written "Yes" here and "yes" further down, so its letter case must not matter.
    ASSERT_TRUE(geometryOf(record(strMirror, QStringLiteral("Yes")), false, oDir.path(), oGeometry, strError));
    EXPECT_FLOAT_EQ(oGeometry.mirrorOffset, 37.0f);
    EXPECT_FLOAT_EQ(oGeometry.mirrorAngle, 10.0f);
    EXPECT_FALSE(oGeometry.mirrorFromFile);
    QFile oFile(oDir.filePath(QStringLiteral("MirrorParams.txt")));
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    oFile.write("Mirror angle = 45\n");
    oFile.close();
    // The folder now ends in a slash, unlike in the calls above; the file has to be found all the
    // same. The file gives only the angle, in the form "name = value", so the offsets 37 and 4
    // must still come from the record.
    ASSERT_TRUE(geometryOf(record(strMirror, QStringLiteral("yes")), false, oDir.path() + QLatin1Char('/'), oGeometry, strError));
    EXPECT_TRUE(oGeometry.mirrorFromFile);
    EXPECT_FLOAT_EQ(oGeometry.mirrorAngle, 45.0f);
    EXPECT_FLOAT_EQ(oGeometry.mirrorOffset, 37.0f);
    EXPECT_FLOAT_EQ(oGeometry.stageOffset, 4.0f);

    const auto lstViews = meshProjectionViews(oGeometry);
    ASSERT_EQ(lstViews.size(), 3u);
    // The side views stand at twice the mirror angle, 2 × 45 = 90 degrees, one to each side, and
    // the sign of the mirror offset goes with the sign of the angle. Index 0 is the direct view,
    // without an offset.
    const double adDegrees[3] = {0.0, -90.0, 90.0};
    const double adOffsets[3] = {0.0, -37.0, 37.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lstViews[size_t(i)].angle * 180.0 / M_PI, adDegrees[i], 1e-9);
        EXPECT_NEAR(lstViews[size_t(i)].mirror_offset, adOffsets[i], 1e-9);
        // Views are in millimetres while the geometry is in centimetres: 12.5 cm gives 125. The
        // reference height of 16 fits the subject's 2.0 cm, which is 20 mm, less the stage offset
        // of 4.
        EXPECT_DOUBLE_EQ(lstViews[size_t(i)].field_of_view, 125.0);
        EXPECT_DOUBLE_EQ(lstViews[size_t(i)].reference_height, 16.0);
        EXPECT_EQ(lstViews[size_t(i)].resolution, 960u);
        EXPECT_TRUE(lstViews[size_t(i)].orthographic);
    }
}

// With bCT set, the projector distance and "Big L B" are used although the record still holds the
// galvo and structured light entries: 260 and 500 come out instead of 200 and 600.
TEST(MeshProjectionGeometry, CTTurntable_PlatformHeightOrDefaultLowering)
{
    MeshProjectionGeometry oGeometry;
    QString strError;
    QString strText = record(QStringLiteral("Shelf Position B Projector Distance:\t300\nBig L B:\t500\nCT Platform Height:\t5\n"),
                             QStringLiteral("no"));
    ASSERT_TRUE(geometryOf(strText, true, QString(), oGeometry, strError)) << strError.toStdString();
    EXPECT_FLOAT_EQ(oGeometry.sourceHeight, 260.0f);
    EXPECT_FLOAT_EQ(oGeometry.lensDistance, 500.0f);
    // The platform height is in millimetres and lowers the subject: 2.0 cm − 5 mm = 1.5 cm.
    // Without that entry, as in the second record, the lowering is 7 mm and 1.3 cm remains.
    EXPECT_FLOAT_EQ(oGeometry.subjectHeight, 1.5f);
    strText = record(QStringLiteral("Shelf Position B Projector Distance:\t300\nBig L B:\t500\n"), QStringLiteral("no"));
    ASSERT_TRUE(geometryOf(strText, true, QString(), oGeometry, strError));
    EXPECT_NEAR(oGeometry.subjectHeight, 1.3f, 1e-6f);
    // A CT view is drawn in perspective and at 1920 pixels, against the orthographic 960 of the
    // other records.
    EXPECT_FALSE(meshProjectionViews(oGeometry).front().orthographic);
    EXPECT_EQ(meshProjectionViews(oGeometry).front().resolution, 1920u);
}

TEST(MeshProjectionGeometry, MissingValues_LoggedErrorAndFalse)
{
    struct Case {
        QString text;
        QString error;
    };
    // Apart from the first, each case takes one line out of the complete record. The text to
    // replace must match that line exactly, tab and line break included; otherwise nothing is
    // removed, the read succeeds and the case fails. The first text has no camera section at all,
    // and the CCD type is what gets reported although the shelf entries and the subject size are
    // absent too.
    const Case cases[] = {
        {QStringLiteral("*** photographic image:\t\nField of View:\t12.5\n"),
         QStringLiteral("Unable to read 'Camera CCD Type' from camera information section.")},
        {record(QString(), QStringLiteral("no")).replace(QStringLiteral("Field of View:\t12.5\n"), QString()),
         QStringLiteral("Unable to read luminescent image 'Field of View'")},
        {record(QString(), QStringLiteral("no")).replace(QStringLiteral("Shelf Position B Galvo Distance:\t240\n"), QString()),
         QStringLiteral("Unable to read 'Shelf Position B Galvo Distance' from camera information section.")},
        {record(QString(), QStringLiteral("no")).replace(QStringLiteral("Structured Light Big L B:\t600\n"), QString()),
         QStringLiteral("Unable to read 'Structured Light Big L B' from camera information section.")},
        {record(QString(), QStringLiteral("no")).replace(QStringLiteral("Subject size:\t2.0\n"), QString()),
         QStringLiteral("Unable to read 'Subject size' from camera information section.")},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by the previous case cannot satisfy the
        // comparison.
        MeshProjectionGeometry oGeometry;
        QString strError;
        EXPECT_FALSE(geometryOf(c.text, false, QString(), oGeometry, strError));
        EXPECT_EQ(strError, c.error);
    }
    // A field of view that no shelf entry holds: the distances are not read and stay 0.
    MeshProjectionGeometry oGeometry;
    QString strError;
    // Only the shelf entry's FOV changes, to 10, while the image keeps 12.5. The read still
    // returns true, so a caller cannot tell from the result alone that the distances were found.
    ASSERT_TRUE(geometryOf(record(QString(), QStringLiteral("no")).replace(QStringLiteral("Shelf Position B FOV:\t12.5"),
                                                                            QStringLiteral("Shelf Position B FOV:\t10")),
                           false, QString(), oGeometry, strError));
    EXPECT_EQ(oGeometry.sourceHeight, 0.0f);
    EXPECT_EQ(oGeometry.lensDistance, 0.0f);
}

TEST(MeshProjectionMask, Slab_MaskOnlyZeroOr255UnderTheTop)
{
    // The top of a slab: a 21 × 21 grid of points 1 mm apart at z = 10, facing the camera, seen
    // over 100 mm on 100 pixels.
    IA3D::mesh oMesh;
    // Points are added row by row, so point (i, j) has index j * 21 + i; the triangles below rely
    // on this order.
    for (int j = 0; j <= 20; ++j)
        for (int i = 0; i <= 20; ++i)
            oMesh.add_point(IA3D::mesh::_Point(i - 10.0, j - 10.0, 10.0));
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i) {
            // n + 22 is the corner diagonally opposite n, one row down and one column on. The
            // first cell gives the triangles 0, 1, 22 and 0, 22, 21, which share that diagonal.
            const int n = j * 21 + i;
            oMesh.add_triangle(IA3D::mesh::_Triangle(n, n + 1, n + 22));
            oMesh.add_triangle(IA3D::mesh::_Triangle(n, n + 22, n + 21));
        }
    oMesh.calculate_normals();
    // The loop only overwrites normals that exist already, and computing them afterwards would
    // undo it, so it has to follow calculate_normals().
    for (auto& oNormal : oMesh.point_normals)
        oNormal = IA3D::mesh::_Vector(0.0, 0.0, -1.0);
    CILImage oImage;
    oImage.InitWithType(HXS_DT_UINT8, 100, 100);
    // The image starts at 7, which is neither 0 nor 255, so a pixel that the drawing leaves
    // untouched fails the check below.
    oImage.setConstData(7L);
    MeshProjectionGeometry oGeometry;
    // 10 cm over 100 pixels makes one pixel 1 mm wide. The subject height of 1 cm puts the
    // reference at the slab's own z = 10, and the very distant source makes the rays practically
    // parallel, so the slab covers about pixels 40 to 60 each way.
    oGeometry.fovCm = 10.0f;
    oGeometry.subjectHeight = 1.0f;
    oGeometry.sourceHeight = 1e7f;
    auto lstViews = meshProjectionViews(oGeometry);
    ASSERT_TRUE(drawMeshProjectionMask(&oImage, oMesh, lstViews));
    int nMarked = 0;
    for (long y = 0; y < 100; ++y)
        for (long x = 0; x < 100; ++x) {
            const int d = static_cast<const uint8_t*>(oImage.get_data())[y * 100 + x];
            ASSERT_TRUE(d == 0 || d == 255) << d;
            nMarked += d == 255;
        }
    EXPECT_GT(nMarked, 0);
    // Closed: the pixels between the marked points are filled, those far outside stay 0.
    const uint8_t* pPixels = static_cast<const uint8_t*>(oImage.get_data());
    // Pixels (50, 50) and (55, 45) lie within that range, while (2, 2) and (80, 50) are well
    // outside it.
    EXPECT_EQ(pPixels[50 * 100 + 50], 255);
    EXPECT_EQ(pPixels[45 * 100 + 55], 255);
    EXPECT_EQ(pPixels[2 * 100 + 2], 0);
    EXPECT_EQ(pPixels[50 * 100 + 80], 0);
}

TEST(TomoSolverFiles, FilesWithTheWordAndSoEachLibraryOnceInCharacterOrder)
{
    QTemporaryDir oDir;
    // "qtom.txt" lacks the "so" and "btomnnls.so" lacks the word. The others qualify: letter case
    // does not count, and "so" need not end the name.
    for (const char* pszName : {"QTOMNNLS.SO", "libqtomart.so", "qtom.txt", "btomnnls.so", "qtomsolver.so.old", "Zqtom.so"}) {
        QFile oFile(oDir.filePath(QString::fromLatin1(pszName)));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    }
    // Neither of these adds an entry: the first is a folder despite its name, and the second is a
    // link to a library that is listed already.
    ASSERT_TRUE(QDir(oDir.path()).mkdir(QStringLiteral("qtomfolder.so")));
    ASSERT_TRUE(QFile::link(oDir.filePath(QStringLiteral("libqtomart.so")), oDir.filePath(QStringLiteral("libqtomlink.so"))));
    QStringList lstNames;
    for (const QString& strPath : tomoSolverFiles(oDir.path(), QStringLiteral("qtom")))
        lstNames.append(QFileInfo(strPath).fileName());
    // Order by character code puts capitals before small letters, so "Zqtom.so" precedes
    // "libqtomart.so".
    EXPECT_EQ(lstNames, (QStringList{QStringLiteral("QTOMNNLS.SO"), QStringLiteral("Zqtom.so"),
                                     QStringLiteral("libqtomart.so"), QStringLiteral("qtomsolver.so.old")}));
    EXPECT_EQ(tomoSolverFiles(oDir.path(), QStringLiteral("btom")).size(), 1);
    EXPECT_TRUE(tomoSolverFiles(oDir.filePath(QStringLiteral("absent")), QStringLiteral("qtom")).isEmpty());
    // A solver installed as a link to a library kept elsewhere is tried, under its library's name.
    QTemporaryDir oElsewhere;
    // The file has to exist before it is compared below, because canonicalFilePath() returns an
    // empty string for a missing one.
    const QString strLibrary = oElsewhere.filePath(QStringLiteral("libhxqtomkept.so.1"));
    {
        QFile oFile(strLibrary);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(strLibrary, oDir.filePath(QStringLiteral("libqtomkept.so"))));
    EXPECT_TRUE(tomoSolverFiles(oDir.path(), QStringLiteral("qtom")).contains(QFileInfo(strLibrary).canonicalFilePath()));
    // The four files from before plus the linked library.
    EXPECT_EQ(tomoSolverFiles(oDir.path(), QStringLiteral("qtom")).size(), 5);
}

TEST(TomoSolverTable, NoPlugin_NoDefaultAndWarning)
{
    QTemporaryDir oDir;
    CTomoSolverTable oTable(QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"));
    EXPECT_EQ(oTable.load(oDir.path(), nullptr), 0);
    EXPECT_TRUE(oTable.isEmpty());
    EXPECT_TRUE(oTable.defaultMethod(QStringLiteral("QTOM")).isEmpty());
    // A file that is no plug-in is tried and skipped.
    QFile oFile(oDir.filePath(QStringLiteral("libqtombroken.so")));
    // The name holds both the word and "so", so the file is a candidate; its content is what makes
    // loading fail, and the count stays 0.
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    oFile.write("not a library");
    oFile.close();
    EXPECT_EQ(oTable.load(oDir.path(), nullptr), 0);
}

// The surface mesh of a result written where a file of its name is already: a read-only one (mode
// 0444, which counts also for root) is not replaced and stays byte for byte with its mode; a
// writable one is replaced by the mesh, which keeps its mode. The user's own file named after the
// target with ".part" stays as it was, and nothing else is left beside them.
TEST(TomoResultFiles, SurfaceMeshOverAnEarlierFile_ReadOnlyKeptWritableKeepsItsMode)
{
    // A closed tetrahedron, three coordinates to a vertex and three indices to a triangle. The
    // coordinates are multiples of 0.25, which a float holds exactly.
    const float afVertices[] = {0.5f, -1.25f, 2.0f, 3.75f, -1.25f, 2.0f, 0.5f, 2.5f, 2.0f, 0.5f, -1.25f, 6.5f};
    const unsigned int anTriangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    C3DMesh mesh(QStringLiteral("Surface"));
    ASSERT_TRUE(mesh.loadData(afVertices, 4, anTriangles, 4, DiffColor{1.0f, 0.0f, 0.0f}));
    // Mode 0: no earlier file; the new one gets 0644.
    for (const int nMode : {0, 0444, 0600, 0664}) {
        // The trace prints the mode in decimal: 0444 shows as 292, 0600 as 384 and 0664 as 436.
        SCOPED_TRACE(nMode);
        QTemporaryDir dir;
        const QString strFile = dir.filePath(QStringLiteral("qtom-surfacemesh.xmh"));
        if (nMode != 0) {
            hxtest::writeFile(strFile, "earlier mesh");
            ASSERT_TRUE(hxtest::setFileMode(strFile, nMode));
        }
        const QString strOwn = strFile + QStringLiteral(".part");
        hxtest::writeFile(strOwn, "the user's own notes");
        ASSERT_TRUE(hxtest::setFileMode(strOwn, 0640));
        EXPECT_EQ(exportTomoSurfaceMesh(&mesh, strFile), nMode != 0444);
        EXPECT_EQ(hxtest::fileMode(strFile), nMode != 0 ? nMode : 0644);
        EXPECT_EQ(hxtest::readFile(strOwn), QByteArray("the user's own notes"));
        EXPECT_EQ(hxtest::fileMode(strOwn), 0640);
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // also show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("qtom-surfacemesh.xmh"), QStringLiteral("qtom-surfacemesh.xmh.part")}));
        if (nMode == 0444) {
            EXPECT_EQ(hxtest::readFile(strFile), QByteArray("earlier mesh"));
        } else {
            // Reading the file back shows that a whole mesh took the place of the earlier text,
            // not merely that the export returned true.
            C3DMesh back(QStringLiteral("Back"));
            EXPECT_TRUE(back.loadFromASCII(QFile::encodeName(strFile).constData()));
            EXPECT_EQ(back.getNumOfTriangles(), 4u);
        }
    }
}
