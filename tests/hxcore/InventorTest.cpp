// Open Inventor 2.1 files: the node tree, the reader's words and brackets, the writer, and the
// mesh loaded from a file written by the writer or by hand.

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxcore/scene3d/CPLIVParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Checks how Inventor text becomes a node tree, how a tree becomes text again and what a mesh
// takes from such a file. Reader tests hand text to read(), which returns an owning Tree, and then
// search it with find() and childrenOf(). Writer tests build nodes on the heap under a root on the
// stack, and writtenText() writes them, frees them and returns the bytes. Loader tests put text
// into a temporary file with writeText() and load it by name. Raw node pointers obtained from a
// Tree are usable just as long as that Tree lives.
struct TreeDeleter {
    // Two steps, because deleteNodes() frees what hangs below the separator but not the separator
    // itself; the tests also call it on roots that live on the stack. unique_ptr skips the deleter
    // for a null pointer, so p is valid here.
    void operator()(C3DSeparatorNode* p) const
    {
        p->deleteNodes();
        delete p;
    }
};
using Tree = std::unique_ptr<C3DSeparatorNode, TreeDeleter>;

// The parser is a temporary, so the returned tree has to stand without it. A null result gives an
// empty Tree, and that is how the tests recognise refused text. The default name matters: the
// reader puts it in front of separator names, and several expected strings contain it.
Tree read(const QString& strText, const QString& strName = QStringLiteral("/data/kidney.iv"))
{
    return Tree(CPLIVParser().ivRead(strName, strText));
}

// Lists the direct children only, in tree order; find() does the descending. The pointers still
// belong to the tree.
QList<C3DSceneNode*> childrenOf(C3DSceneNode* p)
{
    QList<C3DSceneNode*> l;
    p->getChildrenNodes(l);
    return l;
}

/// The first node of \a strId found depth first.
C3DSceneNode* find(C3DSceneNode* p, const QString& strId)
{
    // The start node itself is not compared, so searching from a separator for "Separator" gives a
    // nested one. Each child is checked before its own subtree, and that subtree before the next
    // sibling.
    for (C3DSceneNode* c : childrenOf(p)) {
        if (c->getNodeID() == strId)
            return c;
        if (C3DSceneNode* f = find(c, strId))
            return f;
    }
    // Callers that use the result without a check depend on the node being present in their text.
    return nullptr;
}

// Counts the first Coordinate3 found and ignores later ones; a tree without such a node counts 0.
size_t vertexCount(C3DSceneNode* p)
{
    std::vector<Coord3d> v;
    if (C3DSceneNode* c = find(p, QStringLiteral("Coordinate3")))
        c->getVertices(v);
    return v.size();
}

// The line breaks belong to the constant, so a body appended to it starts on a line of its own.
const QString kHeader = QStringLiteral("#Inventor V2.1 ascii\n\n");

// Opening with WriteOnly truncates, so one path can serve several loads in a test. The file is
// closed when f goes out of scope, hence the text is complete on disk before the caller loads it.
// ASSERT_TRUE needs a function returning void.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

/// Writes the tree \a root through the Inventor writer into a file named \a name and reads the
/// file back into \a text; the tree's nodes are gone afterwards. Call through
/// ASSERT_NO_FATAL_FAILURE.
void writtenText(C3DSeparatorNode& root, const QString& name, QByteArray& text)
{
    // The directory is removed on return, so the bytes have to be read back before the function
    // ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    FILE* pFile = std::fopen(QFile::encodeName(path).constData(), "w");
    ASSERT_TRUE(pFile);
    // EXPECT rather than ASSERT: after a failed write the function still goes on to close the file
    // and free the nodes.
    EXPECT_TRUE(CPLIVParser().ivWrite(pFile, &root, true));
    std::fclose(pFile);
    // The children come from new while root belongs to the caller's stack, so only the nodes below
    // it are freed here.
    root.deleteNodes();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    text = file.readAll();
}

} // namespace

// The suffix is matched by case and only at the very end: "a.ivx" and "liver.IV" stay whole, while
// ".iv" alone leaves an empty name. With a path and a colon in front, just the last ".iv" goes, so
// the one inside the path remains.
TEST(Inventor, Nodes_GettersCopyAndSeparatorInfoDropsAFinalIv)
{
    C3DSeparatorNode sep;
    const struct {
        const char* in;
        const char* out;
    } infos[] = {{"a.iv", "a"}, {"a.ivx", "a.ivx"}, {".iv", ""}, {"liver.IV", "liver.IV"}, {"noDot", "noDot"},
                 {"/organs/liver.iv:liver.iv", "/organs/liver.iv:liver"}};
    for (const auto& c : infos) {
        sep.setSeparatorInfo(QString::fromLatin1(c.in));
        EXPECT_EQ(sep.getSeparatorInfo(), QString::fromLatin1(c.out)) << c.in;
    }
    // Each setDiffuseColor call appends a colour, so three calls give three entries.
    C3DMaterialNode material;
    material.setDiffuseColor(1, 0, 0);
    material.setDiffuseColor(0, 1, 0);
    material.setDiffuseColor(0, 0, 1);
    // Starts with five entries on purpose: a getter that appended would end with eight, and one
    // that only overwrote would leave five. Three shows that the list is replaced.
    std::vector<DiffColor> colours(5);
    material.getDiffuseColor(colours);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_FLOAT_EQ(colours[2].blue, 1.0f);
    std::vector<Coord3d> vertices(2);
    material.getVertices(vertices);
    EXPECT_TRUE(vertices.empty()) << "a kind without vertices empties the caller's list";
    EXPECT_TRUE(C3DShapeHintsNode().getVertexOrdering().isNull());
    EXPECT_TRUE(material.getSeparatorInfo().isNull());
}

// Each row is a body placed after the header, with the vertices and faces its tree must hold. A
// misread brace or bracket shows up as a wrong count or as no tree at all.
TEST(Inventor, Reader_WordsBracketsAndNodes)
{
    const struct {
        const char* name;
        const char* body;
        size_t vertices;
        size_t faces;
    } cases[] = {
        {"glued brace opens", "Separator{\nCoordinate3 { point [ 1 2 3 ] }\n}\n", 1, 0},
        {"bracket glued to a number stays part of it",
         "Separator {\nCoordinate3 {\npoint [1 2 3 4 5 6]\n}\n}\n", 2, 0},
        {"comment changes nothing", "Separator {\n# Separator {\nCoordinate3 { point [ 1 2 3 ] }\n}\n", 1, 0},
        {"DEF and USE", "DEF Body Separator {\nCoordinate3 { point [ 1 2 3 ] }\nUSE Other\n}\n", 1, 0},
        {"unknown camera skipped",
         "Separator {\nPerspectiveCamera {\nposition 0 0 10\n}\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n}\n",
         3, 0},
        {"polygon gives its first triangle",
         "Separator {\nCoordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
         "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n}\n",
         4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree root = read(kHeader + QString::fromLatin1(c.body));
        ASSERT_TRUE(root);
        EXPECT_EQ(vertexCount(root.get()), c.vertices);
        // Stays empty when the tree has no IndexedFaceSet, which matches the rows that expect 0
        // faces.
        std::vector<triangle> faces;
        if (C3DSceneNode* f = find(root.get(), QStringLiteral("IndexedFaceSet")))
            f->getFaces(faces);
        EXPECT_EQ(faces.size(), c.faces);
        // The polygon 0, 1, 2, 3 yields the triangle 0, 1, 2; its fourth corner is not turned into
        // a second triangle.
        if (!faces.empty()) {
            EXPECT_EQ(faces[0].v0, 0u);
            EXPECT_EQ(faces[0].v2, 2u);
        }
    }

    // Headers: any case and version, or the word alone; anything else gives nothing.
    EXPECT_TRUE(read(QStringLiteral("#inventor V1.0\nSeparator {\n}\n")));
    EXPECT_TRUE(read(QStringLiteral("#INVENTOR\nSeparator {\n}\n")));
    EXPECT_FALSE(read(QStringLiteral("#VRML V2.0 utf8\nSeparator {\n}\n")));
    EXPECT_FALSE(read(kHeader + QStringLiteral("}\nSeparator {\n}\n"))) << "a closing brace with nothing open";
    EXPECT_FALSE(read(kHeader + QStringLiteral("Coordinate3 { point [ 1 2 3 ] }\n"))) << "no separator";

    // A line far beyond 255 characters is read whole.
    QString strLong = QStringLiteral("Separator {\nCoordinate3 { point [ ");
    // The 300 points come to about 3,190 characters on a single line. The comma after the last
    // point, directly before the bracket, must not add a vertex.
    for (int i = 0; i < 300; ++i)
        strLong += QStringLiteral("%1.5 0 0, ").arg(i);
    strLong += QStringLiteral("] }\n}\n");
    Tree longRoot = read(kHeader + strLong);
    ASSERT_TRUE(longRoot);
    EXPECT_EQ(vertexCount(longRoot.get()), 300u);
}

TEST(Inventor, Reader_NamesMatricesColoursAndLimits)
{
    Tree plain = read(kHeader + QStringLiteral("Separator {\n}\n"));
    ASSERT_TRUE(plain);
    // The info is the file name as given, a colon and a name. Without an Info node the name is the
    // file's own, without directory and ".iv".
    EXPECT_EQ(plain->getSeparatorInfo(), QStringLiteral("/data/kidney.iv:kidney"));
    Tree named = read(kHeader + QStringLiteral("Separator {\nInfo {\nstring \"left kidney\"\n}\n}\n"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->getSeparatorInfo(), QStringLiteral("/data/kidney.iv:left kidney"));
    // find() returns the base type, so the cast relies on the node ID "Info" belonging to
    // C3DInfoNode. The node's text carries the same file prefix as the separator's info.
    auto* pInfo = static_cast<C3DInfoNode*>(find(named.get(), QStringLiteral("Info")));
    ASSERT_TRUE(pInfo);
    EXPECT_EQ(pInfo->m_strText, QStringLiteral("/data/kidney.iv:left kidney"));

    // A MatrixTransform without values takes the previous one's matrix.
    Tree matrices = read(kHeader + QStringLiteral("Separator {\nMatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 "
                                                  "5 6 7 1 }\nSeparator {\nMatrixTransform {\n}\n}\n}\n"));
    ASSERT_TRUE(matrices);
    // The file's keyword is MatrixTransform, but the node is found under the ID "Transform".
    auto* pFirst = static_cast<C3DTransformNode*>(find(matrices.get(), QStringLiteral("Transform")));
    ASSERT_TRUE(pFirst);
    // Cells keep the order of the file, so the translation 5 6 7 lands in elements 12, 13 and 14.
    EXPECT_DOUBLE_EQ(pFirst->getTransformationMatrix()[12], 5.0);
    QList<C3DSceneNode*> top = childrenOf(matrices.get());
    ASSERT_EQ(top.size(), 2);
    // top[0] is the first transform and top[1] the inner separator. value(0) gives null for an
    // empty list, so a missing node is caught by the assertion below instead of an out-of-range
    // access.
    auto* pSecond = static_cast<C3DTransformNode*>(childrenOf(top[1]).value(0));
    ASSERT_TRUE(pSecond);
    EXPECT_DOUBLE_EQ(pSecond->getTransformationMatrix()[14], 7.0);

    // The single-value diffuse colour form.
    Tree colour = read(kHeader + QStringLiteral("Separator {\nMaterial {\ndiffuseColor 0.8 0.2 0.1\n}\n}\n"));
    std::vector<DiffColor> colours;
    find(colour.get(), QStringLiteral("Material"))->getDiffuseColor(colours);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_FLOAT_EQ(colours[0].green, 0.2f);

    // Beyond 800,000 points the file is refused, not cut.
    QString strMany = kHeader + QStringLiteral("Separator {\nCoordinate3 {\npoint [\n");
    // Reserves room for the whole text up front, so that the appends below need not keep
    // reallocating it.
    strMany.reserve(20 * 800001);
    // One point more than the limit, the smallest count that must be refused.
    for (int i = 0; i < 800001; ++i)
        strMany += QStringLiteral("0 0 0\n");
    strMany += QStringLiteral("]\n}\n}\n");
    EXPECT_FALSE(read(strMany));
}

TEST(Inventor, Writer_FixedLayoutAndRoundTrip)
{
    C3DSeparatorNode root;
    auto* pSeparator = new C3DSeparatorNode;
    root.addChild(pSeparator);
    auto* pInfo = new C3DInfoNode;
    pInfo->setString(QStringLiteral("liver"));
    pSeparator->addChild(pInfo);
    pSeparator->addChild(new C3DShapeHintsNode);
    // Left as constructed, it is the identity; the count of MatrixTransform further down relies on
    // that.
    auto* pIdentity = new C3DTransformNode;
    pSeparator->addChild(pIdentity);
    auto* pMoved = new C3DTransformNode;
    // Translation in elements 12 to 14, the same layout the reader fills; the -2 is checked again
    // after the round trip.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5, -2, 3, 1};
    pMoved->setTransformationMatrix(m);
    pSeparator->addChild(pMoved);
    auto* pCoords = new C3DCoordinate3Node;
    pCoords->addVertex(0, 0, 0);
    pCoords->addVertex(1.5, 0, 0);
    pCoords->addVertex(0, 2, 0);
    pSeparator->addChild(pCoords);
    auto* pMaterial = new C3DMaterialNode;
    pMaterial->setDiffuseColor(1, 0, 0);
    pMaterial->setDiffuseColor(0, 1, 0);
    pSeparator->addChild(pMaterial);
    auto* pFaces = new C3DIndexedFaceSetNode;
    pFaces->addFace(0, 1, 2);
    pSeparator->addChild(pFaces);

    QByteArray text;
    // The accented file name also takes the path through QFile::encodeName.
    ASSERT_NO_FATAL_FAILURE(writtenText(root, QStringLiteral("scène.iv"), text));
    // The root on the stack is written as well, as the outer Separator, so the separator added to
    // it appears nested.
    EXPECT_TRUE(text.startsWith("#Inventor V2.1 ascii\n\nSeparator {\n  Separator {\n    Info {\n"));
    EXPECT_TRUE(text.contains("        1.500000 0.000000 0.000000,\n"));
    // A face is its three corners followed by -1, which ends it.
    EXPECT_TRUE(text.contains("        0, 1, 2, -1,\n"));
    EXPECT_TRUE(text.contains("    MaterialBinding {\n      value PER_VERTEX_INDEXED\n    }\n"));
    EXPECT_EQ(text.count("MatrixTransform"), 1) << "the identity is not written";
    EXPECT_TRUE(text.endsWith("  }\n}\n"));

    // Read under another name than it was written to: the prefix in the Info text must follow the
    // name passed now, giving "/x/scene.iv:liver".
    Tree back = read(QString::fromLatin1(text), QStringLiteral("/x/scene.iv"));
    ASSERT_TRUE(back);
    EXPECT_EQ(vertexCount(back.get()), 3u);
    auto* pInfoBack = static_cast<C3DInfoNode*>(find(back.get(), QStringLiteral("Info")));
    ASSERT_TRUE(pInfoBack);
    EXPECT_EQ(pInfoBack->m_strText, QStringLiteral("/x/scene.iv:liver"));
    // The node was added without an ordering, and a fresh one reports null, so this value arises
    // from writing and reading.
    EXPECT_EQ(find(back.get(), QStringLiteral("ShapeHints"))->getVertexOrdering(), QStringLiteral("COUNTERCLOCKWISE"));
    auto* pMatrixBack = static_cast<C3DTransformNode*>(find(back.get(), QStringLiteral("Transform")));
    ASSERT_TRUE(pMatrixBack);
    EXPECT_DOUBLE_EQ(pMatrixBack->getTransformationMatrix()[13], -2.0);
    std::vector<DiffColor> colours;
    find(back.get(), QStringLiteral("Material"))->getDiffuseColor(colours);
    EXPECT_EQ(colours.size(), 2u);
}

TEST(Inventor, Writer_NumbersReadAsPrintfWritesThem)
{
    // Coordinates, colours and indices are written as QString::asprintf writes "%f" and "%u":
    // signs of values that round to zero, halves, large and tiny magnitudes, many lines.
    const double aValues[] = {0.0,       -0.0,      -4e-7,     4.9e-7,         0.0000005, 0.0000015,
                              -2.5e-6,   0.1234565, 123.4567895, -98765.4321, 1e17,     -3.4e38,
                              1.0 / 3.0, 2.0 / 3.0, 1e-300,    4294967295.5, -624.3828125, 0.9921875,
                              -0.0078125, 9034698953755.9765625};
    const int nValues = int(sizeof aValues / sizeof aValues[0]);
    C3DSeparatorNode root;
    auto* pCoords = new C3DCoordinate3Node;
    QByteArray expected;
    for (int i = 0; i < 3000; ++i) {
        // With 20 values and 3000 rows, x is scaled by 1 to 150 while y and z take other entries
        // of the table. For i = 45, x is 0.0000015 x 3, y is 1e17 and z is 624.3828125 / 46.
        const double x = aValues[i % nValues] * (i / nValues + 1);
        const double y = aValues[(i + 5) % nValues];
        const double z = -aValues[(i + 11) % nValues] / (i + 1);
        pCoords->addVertex(x, y, z);
        // Formatted from the same doubles that addVertex received, so any loss of precision
        // between node and file would show.
        expected += QString::asprintf("        %f %f %f,\n", x, y, z).toLatin1();
    }
    root.addChild(pCoords);
    auto* pMaterial = new C3DMaterialNode;
    pMaterial->setDiffuseColor(0.1f, 0.7f, 1.0f / 3.0f);
    root.addChild(pMaterial);
    auto* pFaces = new C3DIndexedFaceSetNode;
    // The largest 32-bit index must appear as an unsigned number; as a signed one it would read
    // -1, the end of a face. The writer does not compare indices with the vertex count.
    pFaces->addFace(0, 99, 4294967295u);
    root.addChild(pFaces);

    QByteArray text;
    ASSERT_NO_FATAL_FAILURE(writtenText(root, QStringLiteral("numbers.iv"), text));
    // The block is compared from its opening line to its bracket, so a missing, extra or reordered
    // line fails. The list hangs directly under the root here, yet its indent is that of a list
    // one separator deeper.
    EXPECT_TRUE(text.contains("    Coordinate3 {\n      point [\n" + expected + "      ]\n    }\n"));
    EXPECT_TRUE(text.contains(QString::asprintf("        %f %f %f,\n", double(0.1f), double(0.7f), double(1.0f / 3.0f))
                                  .toLatin1()));
    EXPECT_TRUE(text.contains("      coordIndex [\n        0, 99, 4294967295, -1,\n      ]\n"));
}

TEST(Inventor, LoadFromIV_ColoursFaceSetsAndRefusals)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Inventör-器官-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("organ.iv"));
    // A tetrahedron with a placeholder for the colours. QByteArray::replace changes its object, so
    // each use below works on a copy of body.
    const QByteArray body = "Separator {\n  Separator {\n    Info {\n      string \"organ\"\n    }\n"
                            "    ShapeHints {\n      vertexOrdering COUNTERCLOCKWISE\n    }\n"
                            "    Coordinate3 {\n      point [\n        0 0 0,\n        1 0 0,\n        0 1 0,\n"
                            "        0 0 1,\n      ]\n    }\n"
                            "    Material {\n      diffuseColor [\n%COLOURS%      ]\n    }\n"
                            "    IndexedFaceSet {\n      coordIndex [\n        0, 2, 1, -1,\n        0, 1, 3, -1,\n"
                            "        0, 3, 2, -1,\n        1, 2, 3, -1,\n      ]\n    }\n  }\n}\n";
    const QByteArray three = "        1 0 0,\n        0 1 0,\n        0 0 1,\n";
    const QByteArray one = "        0.2 0.4 0.8,\n";
    const QByteArray name = QFile::encodeName(path);

    writeText(path, "#Inventor V2.1 ascii\n\n" + QByteArray(body).replace("%COLOURS%", three));
    C3DMesh mesh(QStringLiteral("mesh"));
    ASSERT_TRUE(mesh.loadFromIV(name.constData()));
    EXPECT_EQ(mesh.getNumOfVertices(), 4u);
    EXPECT_EQ(mesh.getNumOfTriangles(), 4u);
    EXPECT_FLOAT_EQ(mesh.getFaceSetColor(0)[0], 0.6f) << "grey with per-vertex colours";
    // Three colours of four bytes make 12, although the mesh has four vertices: the size follows
    // the colour list.
    EXPECT_EQ(mesh.vertexColors().size(), 12u) << "one colour of four bytes per listed colour";
    EXPECT_TRUE(mesh.isShowPhotonDensity());

    // Components outside 0..1 end at the nearest end of the byte.
    writeText(path, "#Inventor V2.1 ascii\n\n" +
                        QByteArray(body).replace("%COLOURS%", "        40 -3 0.5,\n        1 1 1,\n        0 0 0,\n"));
    // Loads into the same mesh as before, so each successful load must replace the earlier
    // content.
    ASSERT_TRUE(mesh.loadFromIV(name.constData()));
    ASSERT_EQ(mesh.vertexColors().size(), 12u);
    EXPECT_EQ(int(mesh.vertexColors()[0]), 255);
    EXPECT_EQ(int(mesh.vertexColors()[1]), 0);
    // 0.5 x 255 is 127.5 and is cut to 127, not rounded up. Element 4 below is the first byte of
    // the second colour.
    EXPECT_EQ(int(mesh.vertexColors()[2]), 127);
    EXPECT_EQ(int(mesh.vertexColors()[4]), 255);

    writeText(path, "#Inventor V2.1 ascii\n\n" + QByteArray(body).replace("%COLOURS%", one));
    ASSERT_TRUE(mesh.loadFromIV(name.constData()));
    EXPECT_FLOAT_EQ(mesh.getFaceSetColor(0)[2], 0.8f) << "one colour colours the face set";
    // The previous load left 12 bytes here, so the list must be emptied when a file has a single
    // colour.
    EXPECT_TRUE(mesh.vertexColors().empty());

    // A second coordinate list appends its vertices; its face set indexes past the first list.
    const QByteArray two = "#Inventor V2.1 ascii\n\nSeparator {\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                           "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n"
                           "Coordinate3 { point [ 5 0 0, 6 0 0, 5 1 0 ] }\n"
                           "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n}\n";
    writeText(path, two);
    ASSERT_TRUE(mesh.loadFromIV(name.constData()));
    EXPECT_EQ(mesh.getNumOfVertices(), 6u);
    unsigned int a = 0, b = 0, c = 0;
    // The second face set says 0, 1, 2, counted from its own list; the three vertices before it
    // shift that to 3, 4, 5.
    ASSERT_TRUE(mesh.getTriangle(1, a, b, c));
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(c, 5u);

    // Refused files keep the mesh: an index past the vertices, a negative index, indices past
    // every integer type, garbage, a missing file.
    const QByteArray threeVertices = "#Inventor V2.1 ascii\nSeparator {\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                                 "IndexedFaceSet { coordIndex [ 0, 1, %INDEX%, -1 ] }\n}\n";
    // With three vertices, 3 is the first index out of range. -2 is used because -1 would just end
    // the face. 4294967296 is 2 to the 32nd and would wrap to the valid index 0 in 32 bits.
    for (const QByteArray& bad :
         {QByteArray(threeVertices).replace("%INDEX%", "3"), QByteArray(threeVertices).replace("%INDEX%", "-2"),
          QByteArray(threeVertices).replace("%INDEX%", "4294967296"),
          QByteArray(threeVertices).replace("%INDEX%", "-" + QByteArray(60, '3')),
          QByteArray(threeVertices).replace("%INDEX%", QByteArray(60, '7')), QByteArray("solid garbage\n")}) {
        SCOPED_TRACE(bad.toStdString());
        writeText(path, bad);
        // Set before each attempt, so the check below shows that a refusal leaves the display
        // state alone. The six vertices come from the load of the two lists above.
        mesh.show(true);
        EXPECT_FALSE(mesh.loadFromIV(name.constData()));
        EXPECT_EQ(mesh.getNumOfVertices(), 6u);
        EXPECT_TRUE(mesh.isDisplayed());
    }
    EXPECT_FALSE(mesh.loadFromIV(QFile::encodeName(dir.filePath(QStringLiteral("absent.iv"))).constData()));
    EXPECT_EQ(mesh.getNumOfTriangles(), 2u);
}

TEST(Inventor, InfoStringOnOneLine_ItsClosingBraceStillClosesTheInfo)
{
    // "Info { string "x" }" on one line: the rest of the line after "string" is the text, and the
    // scan goes on past as many characters as that text holds, so the brace that ends the line
    // still closes the Info and the separators keep their nesting.
    Tree root = read(kHeader + QStringLiteral("Separator {\n"
                                              "  Separator {\n    Info { string \"left\" }\n"
                                              "    Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n  }\n"
                                              "  Separator {\n    Info { string \"right\" }\n  }\n"
                                              "}\n"));
    ASSERT_TRUE(root);
    const QList<C3DSceneNode*> top = childrenOf(root.get());
    ASSERT_EQ(top.size(), 2) << "the second separator became a child of the first";
    EXPECT_EQ(top[0]->getNodeID(), QStringLiteral("Separator"));
    EXPECT_EQ(top[1]->getNodeID(), QStringLiteral("Separator"));
    auto* pLeft = static_cast<C3DInfoNode*>(find(top[0], QStringLiteral("Info")));
    ASSERT_TRUE(pLeft);
    // The closing brace stands in the rest of the line: the text keeps it after the quote.
    EXPECT_EQ(pLeft->m_strText, QStringLiteral("/data/kidney.iv:left\" }"));
    // The coordinates follow the Info line, so they are found here only if the Info was closed and
    // its separator was not.
    EXPECT_EQ(vertexCount(top[0]), 3u);
    EXPECT_EQ(childrenOf(top[1]).size(), 1);
}

TEST(Inventor, PointsAndMatrixCells_AreReadAsSinglePrecisionNumbers)
{
    Tree root = read(kHeader + QStringLiteral("Separator {\nCoordinate3 { point [ 0.1 0.2 0.3 ] }\n"
                                              "MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 0.1 0.7 1.3 1 }\n}\n"));
    ASSERT_TRUE(root);
    std::vector<Coord3d> points;
    find(root.get(), QStringLiteral("Coordinate3"))->getVertices(points);
    ASSERT_EQ(points.size(), 1u);
    // Compared exactly: 0.1f widened to double is about 0.1000000015, not 0.1, so a reader that
    // kept double precision would fail here.
    EXPECT_EQ(points[0].x, double(0.1f));
    EXPECT_EQ(points[0].y, double(0.2f));
    EXPECT_EQ(points[0].z, double(0.3f));
    auto* pTransform = static_cast<C3DTransformNode*>(find(root.get(), QStringLiteral("Transform")));
    ASSERT_TRUE(pTransform);
    EXPECT_EQ(pTransform->getTransformationMatrix()[12], double(0.1f));
    EXPECT_EQ(pTransform->getTransformationMatrix()[13], double(0.7f));
    EXPECT_EQ(pTransform->getTransformationMatrix()[14], double(1.3f));
}

TEST(Inventor, LoadFromIV_OneLineInfosLeaveEverySeparatorOfTheFileToTheMesh)
{
    // Two parts of one surface, each in a separator of the root with its Info on one line: both
    // parts' triangles reach the mesh.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("two parts.iv"));
    // The lower part has no Coordinate3 of its own; its indices refer to the four vertices of the
    // upper part, so the list must stay in force after that separator closes. Each coordIndex line
    // holds two faces, separated by -1.
    writeText(path, "#Inventor V2.1 ascii\n\nSeparator {\n"
                    "  Separator {\n    Info { string \"upper\" }\n"
                    "    Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0, 0 0 1 ] }\n"
                    "    IndexedFaceSet { coordIndex [ 0, 2, 1, -1, 0, 1, 3, -1 ] }\n  }\n"
                    "  Separator {\n    Info { string \"lower\" }\n"
                    "    IndexedFaceSet { coordIndex [ 0, 3, 2, -1, 1, 2, 3, -1 ] }\n  }\n"
                    "}\n");
    C3DMesh mesh(QStringLiteral("mesh"));
    ASSERT_TRUE(mesh.loadFromIV(QFile::encodeName(path).constData()));
    EXPECT_EQ(mesh.getNumOfVertices(), 4u);
    EXPECT_EQ(mesh.getNumOfTriangles(), 4u);
    // One face set per IndexedFaceSet node, two triangles in each, not merged although they share
    // their vertices.
    EXPECT_EQ(mesh.faceSets().size(), 2);
}
