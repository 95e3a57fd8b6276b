// Mesh files written and read back through the mesh's own writers and readers: the surface mesh
// text, binary and ASCII STL, the DXF polyface mesh, VRML and the mesh elements of result XML
// files, with the size limits and the files each reader refuses while keeping the mesh it had.

#include "CorrectionTestSupport.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DMesh.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Corner = std::array<double, 3>;

// A closed tetrahedron, so that every vertex has a normal and none is dropped when it loads.
const float kVertices[] = {0.5f, -1.25f, 2.0f, 3.75f, -1.25f, 2.0f, 0.5f, 2.5f, 2.0f, 0.5f, -1.25f, 6.5f};
// The four faces run along every edge once in each direction, so the surface is closed and wound
// one way. Face 0, 2, 1 uses edge 2 to 1, and face 1, 2, 3 uses 1 to 2.
const unsigned int kTriangles[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

// The fatal assertion returns from this helper only, not from the test that called it. The red
// colour matters too: a loaded mesh that shows 0.6 in its red channel cannot have taken it from
// here.
void makeTetrahedron(C3DMesh& mesh)
{
    ASSERT_TRUE(mesh.loadData(kVertices, 4, kTriangles, 4, DiffColor{1.0f, 0.0f, 0.0f}));
}

// The corners of every triangle, in order: comparable whether the file shares vertices or not.
std::vector<Corner> cornersOf(const C3DMesh& mesh)
{
    // Looking up each index gives 4 triangles x 3 = 12 corners, even when the mesh holds only 4
    // shared vertices. STL gives each facet its own vertices, so index lists could not be compared
    // across formats, but corner lists can.
    std::vector<Corner> out;
    for (unsigned long t = 0; t < mesh.getNumOfTriangles(); ++t) {
        unsigned int v[3] = {};
        mesh.getTriangle(t, v[0], v[1], v[2]);
        for (unsigned int i : v) {
            Corner c{};
            mesh.getVertex(i, c[0], c[1], c[2]);
            out.push_back(c);
        }
    }
    return out;
}

// A file that cannot be opened and an empty file both give an empty array, so callers find out
// through their checks on the content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates the file, so a test can write case after case to one path. The
// QFile destructor closes the file on return, so the data can be read back at once. The return
// type must stay void because ASSERT_TRUE returns without a value.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Each test gets a fixture object of its own and so a new temporary folder, which is removed with
// the fixture. Equal file names in different tests therefore do not collide.
class MeshFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The mesh's file functions take a const char* path. The returned array has to outlive that
    // pointer: as a temporary it lasts until the end of the full call expression, which covers the
    // form name(file).constData().
    static QByteArray name(const QString& path) { return QFile::encodeName(path); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MeshFiles, SaveThenLoad_GivesTheSameTrianglesInEveryFormat)
{
    // The member function pointers let one loop body run each writer with its matching reader. The
    // type of the read field also picks the path overload of loadFromSTL, which has another
    // overload taking the file's content.
    struct Case {
        const char* file;
        bool (C3DMesh::*write)(const char*);
        bool (C3DMesh::*read)(const char*);
        // Largest difference allowed per coordinate, set by how many digits the format writes; 0.0
        // demands equality.
        double tolerance;
        unsigned long vertices;
    };
    // The text mesh has six decimals, hence 1e-6. Binary STL stores the floats themselves, hence
    // 0.0, but repeats the corners of each facet: 4 x 3 = 12 vertices. DXF has two decimals, so
    // rounding may move a value by half of 0.01, which is 0.005.
    const Case cases[] = {
        {"mesh.xmh", &C3DMesh::export2ASCII, &C3DMesh::loadFromASCII, 1e-6, 4},
        {"mesh.stl", &C3DMesh::export2STL, &C3DMesh::loadFromSTL, 0.0, 12},
        {"mesh.dxf", &C3DMesh::export2DXF, &C3DMesh::loadFromDXF, 0.005, 4},
    };
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const std::vector<Corner> expected = cornersOf(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The encoded name is kept in a variable because both the write and the read below use its
        // pointer.
        const QByteArray file = name(path(c.file));
        ASSERT_TRUE((original.*c.write)(file.constData()));
        C3DMesh loaded(QStringLiteral("Loaded"));
        // The flag is set before the load so that the check afterwards shows that loading leaves a
        // displayed mesh displayed.
        loaded.show(true);
        ASSERT_TRUE((loaded.*c.read)(file.constData()));
        EXPECT_TRUE(loaded.isDisplayed());
        EXPECT_TRUE(loaded.isValid());
        EXPECT_EQ(loaded.getNumOfVertices(), c.vertices);
        // Fatal, because the next checks access face set 0 and the first element of the list.
        ASSERT_EQ(loaded.faceSets().size(), 1);
        // The original is red with 1.0 in this channel; 0.6 shows that the loaded mesh has a
        // default colour and not the one it was saved with.
        EXPECT_FLOAT_EQ(loaded.getFaceSetColor(0)[0], 0.6f);
        EXPECT_GT(loaded.faceSets().first().nPrimitives, 0u);
        const std::vector<Corner> corners = cornersOf(loaded);
        // Fatal, because the loop indexes both lists by the size of one of them.
        ASSERT_EQ(corners.size(), expected.size());
        for (size_t i = 0; i < corners.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(corners[i][k], expected[i][k], c.tolerance) << "corner " << i;
        // The box must follow from the loaded points: the smallest x of 0.5 and 3.75 is 0.5, and
        // the largest z of 2.0 and 6.5 is 6.5.
        Coord3d low, high;
        loaded.getBBox(low, high);
        EXPECT_NEAR(low.x, 0.5, c.tolerance);
        EXPECT_NEAR(high.z, 6.5, c.tolerance);
    }
}

TEST_F(MeshFiles, TextMesh_TrailingMatricesAreIgnoredAndBadFilesKeepTheMesh)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const QString file = path(QStringLiteral("mesh.xmh"));
    ASSERT_TRUE(original.export2ASCII(name(file).constData()));
    const QByteArray text = readFile(file);
    // The file opens with the vertex count on a line of its own, then one vertex per line with six
    // decimals.
    EXPECT_TRUE(text.startsWith("4\n0.500000 -1.250000 2.000000\n")) << text.constData();

    // The two extra rows come after a complete mesh, so the reader must stop at the announced
    // number of triangles and still succeed.
    writeFile(file, text + "2\n0 1.000 0.000\n1 0.000 1.000\n");
    C3DMesh withMatrices(QStringLiteral("Matrices"));
    EXPECT_TRUE(withMatrices.loadFromASCII(name(file).constData()));
    EXPECT_EQ(withMatrices.getNumOfTriangles(), 4u);

    // Each entry breaks one rule of the format. With 4 vertices the valid indices are 0 to 3, so
    // index 4 is the first one refused.
    const QByteArray refused[] = {
        "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0\n",          // no triangle
        "4\n0 0 0\n1 0 0\n0 1 0\n",                    // a vertex short
        "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2\n0 1 2\n",   // a triangle short
        "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n0 1 4\n",   // an index outside the vertices
        "0\n",                                          // no vertex
        "",                                             // empty
    };
    for (const QByteArray& data : refused) {
        SCOPED_TRACE(data.constData());
        writeFile(file, data);
        // A new mesh per case keeps one refused load from affecting the next.
        C3DMesh mesh(QStringLiteral("Kept"));
        makeTetrahedron(mesh);
        mesh.show(true);
        EXPECT_FALSE(mesh.loadFromASCII(name(file).constData()));
        EXPECT_EQ(mesh.getNumOfVertices(), 4u);
        // This count tells the old mesh from the file's: the refused files hold at most one
        // triangle, while several of them also hold 4 vertices, just like the tetrahedron.
        EXPECT_EQ(mesh.getNumOfTriangles(), 4u);
        EXPECT_TRUE(mesh.isDisplayed());
    }
    C3DMesh missing(QStringLiteral("Missing"));
    EXPECT_FALSE(missing.loadFromASCII(name(path(QStringLiteral("none.xmh"))).constData()));
}

TEST_F(MeshFiles, SizeLimits_ThrowBeforeChangingTheMesh)
{
    const QString xmh = path(QStringLiteral("big.xmh"));
    // The announced count alone has to cause the exception. The file holds a single vertex, and a
    // file that merely lacks vertices is answered with false, not with a throw.
    writeFile(xmh, "200001\n0 0 0\n");
    const QString stl = path(QStringLiteral("big.stl"));
    const quint32 count = 500001;
    // A binary STL starts with an 80-byte header and a 4-byte facet count. These 84 bytes announce
    // 500001 facets and hold none, so the limit must be tested before the length. The count is
    // copied in the host's byte order, which has to be little-endian to match the format.
    QByteArray binary(80, '\0');
    binary.append(reinterpret_cast<const char*>(&count), 4);
    writeFile(stl, binary);

    struct Case {
        QString file;
        bool (C3DMesh::*read)(const char*);
    };
    for (const Case& c : {Case{xmh, &C3DMesh::loadFromASCII}, Case{stl, &C3DMesh::loadFromSTL}}) {
        SCOPED_TRACE(c.file.toStdString());
        C3DMesh mesh(QStringLiteral("Kept"));
        makeTetrahedron(mesh);
        mesh.show(true);
        // The readers throw a plain int here, so a handler for std::exception would not catch it.
        EXPECT_THROW((mesh.*c.read)(name(c.file).constData()), int);
        EXPECT_EQ(mesh.getNumOfVertices(), 4u);
        EXPECT_TRUE(mesh.isDisplayed());
        // The lock was released: the mesh can load again.
        EXPECT_TRUE(mesh.loadData(kVertices, 4, kTriangles, 4, DiffColor{}));
    }
}

TEST_F(MeshFiles, BinaryStl_LayoutAndRefusedCoordinates)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const QString file = path(QStringLiteral("mesh.stl"));
    ASSERT_TRUE(original.export2STL(name(file).constData()));
    QByteArray data = readFile(file);
    // 80 header bytes, 4 count bytes and 50 per facet (12 floats and 2 attribute bytes) make 284.
    // Fatal, because the offsets used below rely on this layout.
    ASSERT_EQ(data.size(), 80 + 4 + 4 * 50);
    EXPECT_TRUE(data.startsWith("This file is a 3d mesh created by Helvix Application Header end end endend"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(data.mid(84 + 50 * k, 12), QByteArray(12, '\0')) << "normal " << k;

    struct Bad {
        const char* what;
        float value;
    };
    // One bad number is enough to refuse the whole binary file. A subnormal is refused here,
    // although the ASCII reader accepts one.
    for (const Bad& bad : {Bad{"infinite", std::numeric_limits<float>::infinity()},
                           Bad{"subnormal", std::numeric_limits<float>::denorm_min()},
                           Bad{"not a number", std::numeric_limits<float>::quiet_NaN()}}) {
        SCOPED_TRACE(bad.what);
        QByteArray changed = data;
        // Offset 84 + 50 x 2 + 12 + 4 = 200: past the header and two facets, past the third
        // facet's normal and past x, which is the y of its first corner.
        memcpy(changed.data() + 84 + 50 * 2 + 12 + 4, &bad.value, 4);
        C3DMesh mesh(QStringLiteral("Kept"));
        makeTetrahedron(mesh);
        // Passing the QByteArray hands over the file's content; passing a const char* names a file
        // to open. Mixing the two up would still compile.
        EXPECT_FALSE(mesh.loadFromSTL(changed));
        EXPECT_EQ(mesh.getNumOfVertices(), 4u);
    }

    C3DMesh empty(QStringLiteral("Empty"));
    makeTetrahedron(empty);
    // 84 zero bytes are a complete file with a count of 0. The load succeeds and replaces the
    // tetrahedron with nothing, so a true result does not imply that isValid() is true.
    EXPECT_TRUE(empty.loadFromSTL(QByteArray(84, '\0')));
    EXPECT_EQ(empty.getNumOfVertices(), 0u);
    EXPECT_FALSE(empty.isValid());

    writeFile(file, QByteArray());
    EXPECT_FALSE(empty.loadFromSTL(name(file).constData()));
}

TEST_F(MeshFiles, AsciiStl_TabsExponentsAndLongLinesAreRead)
{
    const QByteArray text = "solid cube\n"
                            "  facet normal 0 0 -1\n    outer loop\n"
                            "\tvertex 0 0 0\n\tvertex 1.0e0 0 0\n\tvertex 0 2.5E-1 0\n"
                            "    endloop\n  endfacet\n"
                            "facet normal 0 0 1\nouter loop\n"
                            "vertex 0 0 1 " + QByteArray(1100, ' ') + "vertex 1 0 1 vertex 0 1 1\n"
                            "endloop\nendfacet\nendsolid cube\n";
    // Checks the premise of the test: the length does not fit 84 + 50 x n, so the text cannot be
    // taken for a binary file by its size.
    ASSERT_NE((text.size() - 84) % 50, 0);
    C3DMesh mesh(QStringLiteral("Ascii"));
    mesh.show(true);
    EXPECT_TRUE(mesh.loadFromSTL(text));
    EXPECT_TRUE(mesh.isDisplayed());
    ASSERT_EQ(mesh.getNumOfTriangles(), 2u);
    const std::vector<Corner> corners = cornersOf(mesh);
    // Corner n belongs to triangle n / 3. Corners 1 and 2 check the exponent forms, 4 and 5 the
    // two vertices that follow 1100 spaces on the same line. 0.25 and 1.0 are exact in a float, so
    // exact comparison is fair.
    EXPECT_DOUBLE_EQ(corners[1][0], 1.0);
    EXPECT_DOUBLE_EQ(corners[2][1], 0.25);
    EXPECT_DOUBLE_EQ(corners[4][0], 1.0);
    EXPECT_DOUBLE_EQ(corners[5][2], 1.0);

    // Garbage that is neither binary nor text is refused and the mesh kept.
    C3DMesh garbage(QStringLiteral("Garbage"));
    makeTetrahedron(garbage);
    // Read as binary, bytes 80 to 83 would give a count of 0x78787878, far above the limit that
    // throws. The expected answer is still false and no exception.
    EXPECT_FALSE(garbage.loadFromSTL(QByteArray(85, 'x')));
    EXPECT_EQ(garbage.getNumOfTriangles(), 4u);
}

TEST_F(MeshFiles, Stl_ClassificationByLengthAndContent)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const QString file = path(QStringLiteral("mesh.stl"));
    ASSERT_TRUE(original.export2STL(name(file).constData()));
    const QByteArray binary = readFile(file);

    auto facet = [](const char* a, const char* b, const char* c) {
        return QByteArray("solid s\nfacet normal 0 0 1\nouter loop\nvertex ") + a + "\nvertex " + b + "\nvertex " + c +
               "\nendloop\nendfacet\nendsolid s\n";
    };
    // An ASCII file whose length fits the binary layout is still read as text.
    QByteArray ascii = facet("0 0 0", "1 0 0", "0 1 0");
    // Index 8 is just after "solid s" and its line break, so the spaces only indent the facet
    // line. The text starts at 105 bytes, and 29 spaces bring it to 134 = 84 + 50, the length of a
    // binary file with one facet.
    while ((ascii.size() - 84) % 50 != 0)
        ascii.insert(8, ' ');
    // A binary file that counts three of its four facets: the counted ones are read.
    QByteArray counted = binary;
    // Byte 80 is the low byte of the little-endian count. The other three are already 0 for a
    // count of 4, so changing this one is enough.
    counted[80] = 3;
    // The field read is the expected answer and triangles the count afterwards. A refused case
    // expects 4, the tetrahedron still in place. The binary cut short has 234 bytes where its
    // count needs 284, and 1e39 exceeds the largest float, about 3.4e38.
    const struct {
        const char* what;
        QByteArray data;
        bool read;
        unsigned long triangles;
    } cases[] = {
        {"empty binary of 84 bytes", QByteArray(84, '\0'), true, 0},
        {"binary", binary, true, 4},
        {"ASCII of binary length", ascii, true, 1},
        {"85 bytes of garbage", QByteArray(85, 'x'), false, 4},
        {"binary cut short", binary.left(binary.size() - 50), false, 4},
        {"binary with a facet past its count", counted, true, 3},
        {"ASCII with an infinite coordinate", facet("0 0 0", "inf 0 0", "0 1 0"), false, 4},
        {"ASCII with a coordinate beyond the floats", facet("0 0 0", "1e39 0 0", "0 1 0"), false, 4},
        {"ASCII with a coordinate that is no number", facet("0 0 0", "1 nan 0", "0 1 0"), false, 4},
        {"ASCII with a subnormal coordinate", facet("0 0 0", "1 0 0", "1e-40 1 0"), true, 1},
        {"ASCII with written zeros", facet("-0 0 0", "1 0.0e0 0", "0 1 -0.0"), true, 1},
        {"text without a complete facet", QByteArray("solid s\nfacet normal 0 0 1\nendsolid\n"), false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C3DMesh mesh(QStringLiteral("m"));
        makeTetrahedron(mesh);
        mesh.show(true);
        EXPECT_EQ(mesh.loadFromSTL(c.data), c.read);
        EXPECT_EQ(mesh.getNumOfTriangles(), c.triangles);
        EXPECT_TRUE(mesh.isDisplayed());
    }

    // The subnormal number is kept as written, not refused nor flushed to zero.
    C3DMesh tiny(QStringLiteral("tiny"));
    ASSERT_TRUE(tiny.loadFromSTL(facet("0 0 0", "1 0 0", "1e-40 1 0")));
    const std::vector<Corner> corners = cornersOf(tiny);
    ASSERT_EQ(corners.size(), 3u);
    // 1e-40 lies below the smallest normal float, about 1.18e-38. The comparison is made as float
    // because the stored value is the nearest float, not the double 1e-40.
    EXPECT_EQ(float(corners[2][0]), 1e-40f);
    EXPECT_GT(corners[2][0], 0.0);
    // The counted facets of the longer binary file are its first three.
    C3DMesh first(QStringLiteral("first"));
    ASSERT_TRUE(first.loadFromSTL(counted));
    const std::vector<Corner> expected = cornersOf(original), read = cornersOf(first);
    // Three facets give 9 corners, which the loop compares with the first 9 of the original's 12.
    ASSERT_EQ(read.size(), 9u);
    for (size_t i = 0; i < read.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(float(read[i][k]), float(expected[i][k])) << i;
}

TEST_F(MeshFiles, Dxf_OnlyTheWrittenLayoutIsRead)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const QString file = path(QStringLiteral("mesh.dxf"));
    ASSERT_TRUE(original.export2DXF(name(file).constData()));
    const QByteArray written = readFile(file);
    // These checks also pin the text that the replacements below search for. If a pattern stopped
    // matching, the copy would stay a valid file, the load would succeed and the test would fail
    // rather than pass unnoticed.
    EXPECT_TRUE(written.contains("0\nPOLYLINE\n8\nMainObject\n66\n1\n70\n64\n"));
    EXPECT_TRUE(written.contains("0\nVERTEX\n8\nMainObject\n10\n0.50   \n20\n-1.25  \n30\n2.00   \n70\n192\n"));
    // Face indices count from 1 in DXF, so the first triangle 0, 2, 1 is written as 1, 3, 2.
    EXPECT_TRUE(written.contains("70\n128\n71\n1\n72\n3\n73\n2\n"));
    EXPECT_TRUE(written.endsWith("0\nSEQEND\n8\nMainObject\n0\nENDSEC\n0\nEOF\n"));

    QByteArray swapped = written;
    swapped.replace("70\n128\n71\n1\n72\n3\n", "70\n128\n72\n1\n71\n3\n");
    QByteArray reordered = written;
    reordered.replace("10\n0.50   \n20\n-1.25  \n", "20\n-1.25  \n10\n0.50   \n");
    QByteArray notPolyface = written;
    // 64 is the DXF flag of a polyface mesh. 65 still contains that bit, so the refusal shows that
    // the reader compares the whole value.
    notPolyface.replace("70\n64\n", "70\n65\n");
    QByteArray flagged = written;
    flagged.replace("70\n192\n", "70\n193\n");
    QByteArray outside = written;
    // The file has 4 vertices, so 9 is outside the range 1 to 4.
    outside.replace("71\n1\n72\n3\n73\n2\n", "71\n1\n72\n3\n73\n9\n");
    for (const QByteArray& data : {swapped, reordered, notPolyface, flagged, outside,
                                   QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n")}) {
        C3DMesh mesh(QStringLiteral("Kept"));
        makeTetrahedron(mesh);
        EXPECT_FALSE(mesh.loadFromDXF(data)) << data.left(200).constData();
        EXPECT_EQ(mesh.getNumOfTriangles(), 4u);
    }
}

TEST_F(MeshFiles, Vrml_WritesPointsAndFacesOrAnEmptyPointList)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    const QString file = path(QStringLiteral("mesh.wrl"));
    ASSERT_TRUE(original.export2VRML(name(file).constData()));
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.startsWith("#VRML V2.0 utf8\n\nDEF Mesh1-ROOT Transform {\n"));
    // The written colour is a fixed grey; the mesh itself is red.
    EXPECT_TRUE(text.contains("          diffuseColor  0.750000 0.750000 0.750000\n"));
    EXPECT_TRUE(text.contains("point [\n\t 0.500 -1.250  2.000,\n"));
    // The last point has no comma after it. Face indices count from 0 here, and -1 ends a face.
    EXPECT_TRUE(text.contains("\t 0.500 -1.250  6.500\n]      }\n        coordIndex [\n0, 2, 1, -1,\n"));
    EXPECT_TRUE(text.endsWith("\t\ton TRUE\n\t\t}\n"));

    C3DMesh empty(QStringLiteral("Empty"));
    // A mesh without data is still exported successfully, with an empty point list and no face
    // list at all.
    ASSERT_TRUE(empty.export2VRML(name(file).constData()));
    const QByteArray emptyText = readFile(file);
    EXPECT_TRUE(emptyText.contains("Coordinate { point [\n]      }\n      }\n"));
    EXPECT_FALSE(emptyText.contains("coordIndex"));

    EXPECT_FALSE(original.export2VRML(name(path(QStringLiteral("no/such/folder/mesh.wrl"))).constData()));
}

namespace {

// A result file whose root's first child holds the mesh element text \a mesh.
QByteArray resultFile(const QByteArray& mesh)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX3.0.Analysis.Data>\n"
           "<HX3.0.Analysis.Data Version=\"1.0\">\n<HX3.0.SLA.Data>\n" +
           mesh + "\n</HX3.0.SLA.Data>\n</HX3.0.Analysis.Data>\n";
}

// The coordinates are passed as text so that a test can write one that is no number, such as
// "nan".
QByteArray vertexElement(const char* x, const char* y, const char* z)
{
    return QByteArray("<HX3.0.SLA.Mesh.Vertex x=\"") + x + "\" y=\"" + y + "\" z=\"" + z + "\"/>";
}

QByteArray triangleElement(int a, int b, int c)
{
    return "<HX3.0.SLA.Triangle.Data.Triangle Vertex1=\"" + QByteArray::number(a) + "\" Vertex2=\"" +
           QByteArray::number(b) + "\" Vertex3=\"" + QByteArray::number(c) + "\"/>";
}

// The mesh element with \a nVertices announced over the given vertices and \a nTriangles over
// the given triangles.
QByteArray meshElement(int nVertices, const QByteArray& vertices, int nTriangles, const QByteArray& triangles)
{
    // The announced counts are separate from the elements, so a test can make them disagree.
    return "<HX3.0.SLA.Mesh.Data><HX3.0.SLA.Mesh.Vertex.Data No.of.Vertices=\"" + QByteArray::number(nVertices) +
           "\">" + vertices + "</HX3.0.SLA.Mesh.Vertex.Data><HX3.0.SLA.Triangle.Data No.of.Triangles=\"" +
           QByteArray::number(nTriangles) + "\">" + triangles + "</HX3.0.SLA.Triangle.Data></HX3.0.SLA.Mesh.Data>";
}

} // namespace

TEST_F(MeshFiles, ResultXml_WrittenMeshReadsBackFromTheSavedFile)
{
    C3DMesh original(QStringLiteral("Original"));
    makeTetrahedron(original);
    // A second face set: the triangles are counted over both, in order.
    const float more[] = {10.0f, 0.0f, 0.0f, 11.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.0f, 10.0f, 0.0f, 1.0f};
    // This is a mesh of its own and not part of the first file, which holds the original's four
    // triangles only. It is written further down, after its data has been replaced.
    C3DMesh other(QStringLiteral("Other"));
    ASSERT_TRUE(other.loadData(more, 4, kTriangles, 4, DiffColor{0.0f, 1.0f, 0.0f}));
    const QString file = path(QStringLiteral("result.xml"));
    {
        // The tags must close from the inside out. createXMLFile leaves the root element open,
        // which is why the root is closed here without having been opened by writeOpenTag. The
        // file is read only after close() has succeeded.
        CPLResultXMLWrapper writer;
        ASSERT_TRUE(writer.createXMLFile(file, QStringLiteral("1.0")));
        writer.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        EXPECT_FALSE(original.export2XML(&writer)); // written, yet answered false
        writer.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        writer.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(writer.close());
    }
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.contains("<HX3.0.SLA.Mesh.Vertex.Data No.of.Vertices=\"4\">"));
    EXPECT_TRUE(text.contains("<HX3.0.SLA.Mesh.Vertex x=\"3.75\" y=\"-1.25\" z=\"2\"/>"));
    EXPECT_TRUE(text.contains("<HX3.0.SLA.Triangle.Data No.of.Triangles=\"4\">"));
    EXPECT_TRUE(text.contains("<HX3.0.SLA.Triangle.Data.Triangle Vertex1=\"0\" Vertex2=\"2\" Vertex3=\"1\"/>"));

    CPLResultXMLWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(file));
    C3DMesh loaded(QStringLiteral("Loaded"));
    loaded.show(true);
    ASSERT_TRUE(loaded.loadFromXML(&reader));
    EXPECT_TRUE(loaded.isDisplayed());
    EXPECT_EQ(loaded.getNumOfVertices(), 4u);
    ASSERT_EQ(loaded.faceSets().size(), 1);
    EXPECT_FLOAT_EQ(loaded.getFaceSetColor(0)[0], 0.6f);
    EXPECT_GT(loaded.faceSets().first().nPrimitives, 0u);
    // Exact equality is possible because the tetrahedron's coordinates are multiples of 0.25 with
    // at most three digits, so neither the text nor the float loses anything.
    EXPECT_EQ(cornersOf(loaded), cornersOf(original));
    Coord3d low, high;
    loaded.getBBox(low, high);
    EXPECT_DOUBLE_EQ(low.y, -1.25);
    EXPECT_DOUBLE_EQ(high.z, 6.5);

    // Six significant digits are what the file keeps.
    const float precise[] = {1.23456789f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const unsigned int one[] = {0, 1, 2};
    ASSERT_TRUE(other.loadData(precise, 3, one, 1, DiffColor{0.0f, 1.0f, 0.0f}));
    {
        CPLResultXMLWrapper writer;
        ASSERT_TRUE(writer.createXMLFile(file, QStringLiteral("1.0")));
        writer.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        // The answer is not checked, as export2XML returns false even after writing; the content
        // of the file decides.
        other.export2XML(&writer);
        writer.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
        writer.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(writer.close());
    }
    EXPECT_TRUE(readFile(file).contains("x=\"1.23457\""));
}

TEST_F(MeshFiles, ResultXml_IncompleteFilesKeepTheMeshAndNaNCoordinatesAreLogged)
{
    // Three vertices and one triangle form the smallest valid mesh; the refused files depart from
    // it in one respect each.
    const QByteArray v3 = vertexElement("0", "0", "0") + vertexElement("1", "0", "0") + vertexElement("0", "1", "0");
    const QByteArray t1 = triangleElement(0, 1, 2);
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case refused[] = {
        {"a vertex short", resultFile(meshElement(4, v3, 1, t1))},
        {"a triangle short", resultFile(meshElement(3, v3, 2, t1))},
        {"an index outside the vertices", resultFile(meshElement(3, v3, 1, triangleElement(0, 1, 3)))},
        {"a negative index", resultFile(meshElement(3, v3, 1, triangleElement(0, -1, 2)))},
        // A count of 0 reads no vertex: the triangle then names vertices the mesh does not hold.
        {"a vertex count of 0 before a triangle", resultFile(meshElement(0, v3, 1, t1))},
        {"no vertex count", resultFile(meshElement(3, v3, 1, t1)).replace("No.of.Vertices=", "Other=")},
        {"no triangle count", resultFile(meshElement(3, v3, 1, t1)).replace("No.of.Triangles=", "Other=")},
        {"a triangle count that is no number", resultFile(meshElement(3, v3, 1, t1)).replace("No.of.Triangles=\"1\"", "No.of.Triangles=\"one\"")},
        {"no triangle element",
         resultFile("<HX3.0.SLA.Mesh.Data><HX3.0.SLA.Mesh.Vertex.Data No.of.Vertices=\"3\">" + v3 +
                    "</HX3.0.SLA.Mesh.Vertex.Data></HX3.0.SLA.Mesh.Data>")},
        {"a foreign element among the vertices",
         resultFile(meshElement(3, vertexElement("0", "0", "0") + "<Other/>" + vertexElement("1", "0", "0") +
                                       vertexElement("0", "1", "0"),
                                1, t1))},
        {"the mesh outside the root's first child",
         "<?xml version=\"1.0\"?>\n<HX3.0.Analysis.Data><Other/><HX3.0.SLA.Data>" + meshElement(3, v3, 1, t1) +
             "</HX3.0.SLA.Data></HX3.0.Analysis.Data>"},
    };
    const QString file = path(QStringLiteral("result.xml"));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.file);
        CPLResultXMLWrapper reader;
        // The file must parse as XML, so that the refusal below comes from the mesh reader and not
        // from the parser.
        ASSERT_TRUE(reader.loadXMLFile(file));
        C3DMesh mesh(QStringLiteral("Kept"));
        makeTetrahedron(mesh);
        mesh.show(true);
        EXPECT_FALSE(mesh.loadFromXML(&reader));
        // The files hold 3 vertices and 1 triangle, so the old counts of 4 and 4 would reveal a
        // mesh that had been partly overwritten.
        EXPECT_EQ(mesh.getNumOfVertices(), 4u);
        EXPECT_EQ(mesh.getNumOfTriangles(), 4u);
        EXPECT_TRUE(mesh.isDisplayed());
    }

    // Names in another case are the same names; a coordinate that is no number loads with a warning.
    corrtest::LogCapture log;
    // The space after the name limits the replacement to the vertex elements and spares the
    // surrounding Mesh.Vertex.Data element. The vertices close themselves, so no end tag is left
    // in the other case.
    QByteArray lower = resultFile(meshElement(3, vertexElement("0", "0", "0") + vertexElement("nan", "0", "0") +
                                                     vertexElement("0", "1", "0"),
                                              1, t1))
                           .replace("HX3.0.SLA.Mesh.Vertex ", "hx3.0.sla.mesh.vertex ");
    writeFile(file, lower);
    CPLResultXMLWrapper reader;
    ASSERT_TRUE(reader.loadXMLFile(file));
    C3DMesh mesh(QStringLiteral("Loaded"));
    ASSERT_TRUE(mesh.loadFromXML(&reader));
    EXPECT_EQ(mesh.getNumOfVertices(), 3u);
    double x = 0.0, y = 0.0, z = 0.0;
    // Indices count from 0, so 1 is the vertex written with "nan". It is kept in its place, which
    // keeps the triangle's indices valid, whereas the STL reader refuses such a file.
    mesh.getVertex(1, x, y, z);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_TRUE(log.contains(QStringLiteral("C3DMesh: 1th vertex coordinates are invalid."), 2));
}

// A count of 0 reads no element: a mesh saved empty, or saved without triangles, loads so.
TEST_F(MeshFiles, ResultXml_CountsOfZero_LoadAnEmptyMesh)
{
    const QByteArray v3 = vertexElement("0", "0", "0") + vertexElement("1", "0", "0") + vertexElement("0", "1", "0");
    const QByteArray t1 = triangleElement(0, 1, 2);
    const QString file = path(QStringLiteral("result.xml"));
    // The second file contains a triangle element but announces 0, so the element is passed over
    // and the load succeeds. The opposite case, 0 vertices with 1 announced triangle, is refused
    // because its indices point at nothing.
    const struct {
        const char* what;
        QByteArray file;
        unsigned long vertices;
    } empty[] = {
        {"no vertex and no triangle", resultFile(meshElement(0, QByteArray(), 0, QByteArray())), 0},
        {"vertices and no triangle", resultFile(meshElement(3, v3, 0, t1)), 3},
    };
    for (const auto& c : empty) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.file);
        CPLResultXMLWrapper reader;
        ASSERT_TRUE(reader.loadXMLFile(file));
        C3DMesh mesh(QStringLiteral("Replaced"));
        makeTetrahedron(mesh);
        mesh.show(true);
        EXPECT_TRUE(mesh.loadFromXML(&reader));
        EXPECT_EQ(mesh.getNumOfVertices(), c.vertices);
        // The tetrahedron had 4 triangles, so 0 shows that a successful empty load really replaces
        // the old mesh.
        EXPECT_EQ(mesh.getNumOfTriangles(), 0u);
        EXPECT_TRUE(mesh.isDisplayed());
        // The lock was released: the mesh can load again.
        EXPECT_TRUE(mesh.loadData(kVertices, 4, kTriangles, 4, DiffColor{}));
    }
}
