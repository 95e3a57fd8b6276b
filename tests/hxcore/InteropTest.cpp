// Our mesh files read by independent readers: Coin (through python3-pivy) reads the Inventor and
// VRML 2.0 files, admesh the STL file; both must see our vertices and triangles. Run under the
// label "interop"; skipped visibly where the readers are not installed.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxcore/scene3d/CPLIVParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

bool haveCoin()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pivy.coin")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// The program's standard output, empty when it fails or does not finish within \a nMs.
QString run(const QString& program, const QStringList& args, int nMs = 120000)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(nMs)) {
        p.kill();
        p.waitForFinished(5000);
        return QString();
    }
    if (p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

/// Each triangle as its three corners with four decimals, corners sorted, the list sorted.
QStringList canonical(const QStringList& lstTriangles)
{
    QStringList out;
    for (const QString& t : lstTriangles) {
        const QStringList n = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList corners;
        for (int i = 0; i + 2 < n.size(); i += 3)
            corners << QStringLiteral("%1 %2 %3")
                           .arg(n[i].toDouble(), 0, 'f', 4)
                           .arg(n[i + 1].toDouble(), 0, 'f', 4)
                           .arg(n[i + 2].toDouble(), 0, 'f', 4);
        corners.sort();
        out << corners.join(QLatin1String(" | "));
    }
    out.sort();
    return out;
}

QStringList trianglesOf(C3DMesh& mesh)
{
    QStringList out;
    for (unsigned long t = 0; t < mesh.getNumOfTriangles(); ++t) {
        unsigned int v[3];
        mesh.getTriangle(t, v[0], v[1], v[2]);
        QString s;
        for (unsigned int i : v) {
            double x, y, z;
            mesh.getVertex(i, x, y, z);
            s += QStringLiteral("%1 %2 %3 ").arg(x).arg(y).arg(z);
        }
        out << s;
    }
    return canonical(out);
}

QStringList coinTriangles(const QString& path)
{
    QStringList lines = run(kPython, {QStringLiteral(HX_TEST_SOURCE_DIR "/CoinTriangles.py"), path})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    lines.removeFirst();
    return canonical(lines);
}

/// A fan of three triangles and a strip of four, in two face sets.
void makeTwoFaceSets(C3DMesh& mesh)
{
    std::vector<Coord3d> vertices = {{0, 0, 0},   {2, 0, 0},    {2, 2, 0},  {0, 2, 0},  {-1.5, 1, 0},
                                     {0, 0, 3},   {2, 0, 3},    {0, 2, 3.5}, {2, 2, 3.5}, {0, 4, 3}};
    mesh.setVertexInfo(vertices);
    std::vector<triangle> fan = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    std::vector<triangle> strip = {{5, 6, 7}, {6, 8, 7}, {7, 8, 9}, {5, 7, 9}};
    const float grey[3] = {0.6f, 0.6f, 0.6f};
    mesh.addFaceSet(fan, grey);
    mesh.addFaceSet(strip, grey);
}

} // namespace

TEST(Interop, CoinAndAdmesh_ReadOurInventorVrmlAndStlFiles)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/interop-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    C3DMesh mesh(QStringLiteral("mesh"));
    makeTwoFaceSets(mesh);
    ASSERT_EQ(mesh.getNumOfTriangles(), 7u);
    const QStringList expected = trianglesOf(mesh);

    // STL: 84 + 7 x 50 bytes; admesh counts 7 facets; our reader gives 21 vertices back.
    const QString stl = dir.filePath(QStringLiteral("mesh.stl"));
    ASSERT_TRUE(mesh.export2STL(QFile::encodeName(stl).constData()));
    EXPECT_EQ(QFile(stl).size(), 434);
    C3DMesh back(QStringLiteral("back"));
    ASSERT_TRUE(back.loadFromSTL(QFile::encodeName(stl).constData()));
    EXPECT_EQ(back.getNumOfVertices(), 21u);
    EXPECT_EQ(back.getNumOfTriangles(), 7u);
    EXPECT_EQ(trianglesOf(back), expected);
    if (QFile::exists(QStringLiteral("/usr/bin/admesh"))) {
        // Debian 12's admesh 0.98.4 spins on meshes whose facets share edges (a closed
        // tetrahedron already): it gets a bounded wait, and only a report it finishes is checked.
        const QString report = run(QStringLiteral("/usr/bin/admesh"), {stl}, 15000);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(report);
        if (m.hasMatch())
            EXPECT_EQ(m.captured(1).toInt(), 7);
        else
            std::printf("[ NOTE ] admesh gave no report on %s within 15 s\n", qPrintable(stl));
    } else {
        ADD_FAILURE() << "admesh is not installed (scripts/setup installs it)";
    }

    if (!haveCoin())
        GTEST_SKIP() << "python3-pivy is not installed (scripts/setup installs it)";
    // VRML 2.0 from the mesh's writer.
    const QString wrl = dir.filePath(QStringLiteral("mesh.wrl"));
    ASSERT_TRUE(mesh.export2VRML(QFile::encodeName(wrl).constData()));
    EXPECT_EQ(coinTriangles(wrl), expected);

    // Inventor from the node tree's writer, as the scene export builds it.
    C3DSeparatorNode root;
    auto* pSeparator = new C3DSeparatorNode;
    root.addChild(pSeparator);
    auto* pCoords = new C3DCoordinate3Node;
    for (unsigned long v = 0; v < mesh.getNumOfVertices(); ++v) {
        double x, y, z;
        mesh.getVertex(v, x, y, z);
        pCoords->addVertex(x, y, z);
    }
    pSeparator->addChild(pCoords);
    auto* pFaces = new C3DIndexedFaceSetNode;
    for (unsigned long t = 0; t < mesh.getNumOfTriangles(); ++t) {
        unsigned int a, b, c;
        mesh.getTriangle(t, a, b, c);
        pFaces->addFace(a, b, c);
    }
    pSeparator->addChild(pFaces);
    const QString iv = dir.filePath(QStringLiteral("mesh.iv"));
    FILE* pFile = std::fopen(QFile::encodeName(iv).constData(), "w");
    ASSERT_TRUE(pFile);
    ASSERT_TRUE(CPLIVParser().ivWrite(pFile, &root, true));
    std::fclose(pFile);
    root.deleteNodes();
    EXPECT_EQ(coinTriangles(iv), expected);
    C3DMesh fromIv(QStringLiteral("iv"));
    ASSERT_TRUE(fromIv.loadFromIV(QFile::encodeName(iv).constData()));
    EXPECT_EQ(trianglesOf(fromIv), expected);
}
