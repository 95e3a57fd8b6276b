// The stitching's plain meshes, grids, transforms and layer curves: exports read back, grids meshed,
// generated tubes and sheets sliced into curves.

#include "stitching/Curves.h"
#include "stitching/GridTypes.h"
#include "stitching/Slice.h"
#include "stitching/TriangleMesh.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// A file that cannot be opened gives a marker text instead of an empty string, so it cannot pass
// for an empty export. Without the Text flag the bytes are compared as written, line ends
// included.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// The function returns void because ASSERT_TRUE leaves by a plain return. A failure is recorded
// and ends this helper, but the calling test goes on.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An open tube of radius r around the y axis, from y0 to y1, with n segments round and k rings.
std::shared_ptr<TriangleMesh<double>> tube(double r, double y0, double y1, int n, int k)
{
    std::shared_ptr<TriangleMesh<double>> mesh(new TriangleMesh<double>());
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            mesh->vertices.emplace_back(r * std::cos(a), y0 + (y1 - y0) * j / k, r * std::sin(a));
        }
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last segment to the first: with n = 24, i = 23 takes b from
            // segment 0 of the same ring. c and d lie one ring above a and b, and both triangles
            // share the diagonal a–d.
            const size_t a = j * n + i, b = j * n + (i + 1) % n, c = a + n, d = b + n;
            mesh->addTriangle(a, b, d);
            mesh->addTriangle(a, d, c);
        }
    return mesh;
}

// z is listed row by row, column c of row r at c + r × nColumns, and must hold nColumns × nRows
// values. A z of 0 serves as background in the meshing tests.
VdGridData<double> rowGrid(size_t nColumns, size_t nRows, double dSpacingX, double dSpacingY,
                           const std::vector<double>& z)
{
    VdGridData<double> g;
    g.resizeData(nColumns * nRows);
    g.setShape(nColumns, nRows);
    for (size_t r = 0; r < nRows; ++r)
        for (size_t c = 0; c < nColumns; ++c)
            g.dataAt(c, r) = Point3D<double>(c * dSpacingX, r * dSpacingY, z[c + r * nColumns]);
    return g;
}

} // namespace

// Numbers take at least six places with three decimals. 123.4567 is rounded to 123.457 and widens
// its field rather than being cut. Triangles are written as they stand: index 7 goes out although
// there are three vertices.
TEST(TriangleMeshExport, ExportToXMSH_Vertices_WrittenInCLocaleFixedFields)
{
    QTemporaryDir dir;
    const struct {
        std::vector<Point3D<double>> vVertices;
        std::vector<Indices3> vTriangles;
        const char* pExpected;
    } aCases[] = {
        {{}, {}, "0\n0\n"},
        {{{1, 2, 3}}, {}, "1\n\t 1.000  2.000  3.000\n0\n"},
        {{{123.4567, -1.5, 0}}, {}, "1\n\t123.457 -1.500  0.000\n0\n"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 1, 2}, {2, 1, 7}},
         "3\n\t 0.000  0.000  0.000\n\t 1.000  0.000  0.000\n\t 0.000  1.000  0.000\n2\n0 1 2\n2 1 7\n"},
    };
    for (const auto& c : aCases) {
        TriangleMesh<double> mesh;
        mesh.vertices = c.vVertices;
        mesh.triangles = c.vTriangles;
        const QString path = dir.filePath("m.xmsh");
        ASSERT_TRUE(mesh.exportToXMSH(path));
        EXPECT_EQ(readAll(path).toStdString(), c.pExpected);
    }
}

TEST(TriangleMeshExport, ExportToVRML_OneVertexAndATriangle_ReadsBackAsAFaceSet)
{
    QTemporaryDir dir;
    TriangleMesh<double> single;
    single.vertices.emplace_back(1.25, -2, 3);
    ASSERT_TRUE(single.exportToVRML(dir.filePath("one.wrl")));
    const QString one = readAll(dir.filePath("one.wrl"));
    EXPECT_TRUE(one.startsWith("#VRML V2.0 utf8\n\nDEF Mesh1-ROOT Transform {\n"));
    EXPECT_TRUE(one.contains("          diffuseColor  0.750000 0.750000 0.750000\n"));
    EXPECT_TRUE(one.contains("          specularColor  0.250000 0.250000 0.250000\n"));
    // A mesh without triangles still gets its coordIndex block, empty. Points are parted by commas
    // with none after the last, while a face ends in -1 and a comma even when it is the last.
    EXPECT_TRUE(one.contains("point [\n\t 1.250 -2.000  3.000\n]      }\n        coordIndex [\n]\n"));
    EXPECT_TRUE(one.endsWith("\t\ton TRUE\n\t\t}\n"));

    TriangleMesh<double> tri;
    tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.addTriangle(0, 1, 2);
    ASSERT_TRUE(tri.exportToVRML(dir.filePath("tri.wrl")));
    const QString text = readAll(dir.filePath("tri.wrl"));
    EXPECT_TRUE(text.contains("\t 0.000  0.000  0.000,\n\t 1.000  0.000  0.000,\n\t 0.000  1.000  0.000\n]"));
    EXPECT_TRUE(text.contains("coordIndex [\n0, 1, 2, -1,\n]\n"));
}

TEST(TriangleMeshExport, Exports_UnwritablePath_FalseAndNoFile)
{
    QTemporaryDir dir;
    TriangleMesh<double> mesh;
    mesh.vertices.emplace_back(1, 2, 3);
    const QString path = dir.filePath("no/such/folder/m.txt");
    testing::internal::CaptureStdout();
    // The exporters create no folders, so the missing parent makes the open fail.
    EXPECT_FALSE(mesh.exportToXMSH(path));
    EXPECT_FALSE(mesh.exportToVRML(path));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot open file for VMRL export, the file name is: "), std::string::npos);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(StitchGrid, MakeTriangleMesh_HeightJumps_JoinOnlyCloseNeighbours)
{
    // A 2 × 2 cell: z00 and z11 at 10, the other two corners vary.
    const struct {
        double z10, z01;
        size_t nTriangles;
    } aCases[] = {{10, 10, 2}, {15, 10, 1}, {14.9, 14.9, 2}, {0, 10, 1}, {15, 15, 0}};
    // z10 follows z00 in the first row and z01 starts the second. The limit 5 is exclusive: a jump
    // of 4.9 joins, one of exactly 5 does not. The cell is split along z00–z11, so a z10 of 15, or
    // of 0 for background, costs one triangle and leaves the other; split the other way, both
    // triangles would contain z10 and none would remain.
    for (const auto& c : aCases) {
        const VdGridData<double> g = rowGrid(2, 2, 1, 1, {10, c.z10, c.z01, 10});
        std::shared_ptr<TriangleMesh<double>> mesh;
        g.makeTriangleMesh(mesh, 0, 5);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->triangles.size(), c.nTriangles) << c.z10 << " " << c.z01;
        for (const Indices3& t : mesh->triangles)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(t[k], mesh->vertices.size());
    }
    // Background points are left out, and the remaining indices still name the right corners.
    const VdGridData<double> holed = rowGrid(3, 2, 1, 1, {0, 5, 5, 5, 5, 5});
    std::shared_ptr<TriangleMesh<double>> mesh;
    // Vertices are numbered after the background is dropped, in row order, so the second row gets
    // 2 to 4. Both triangles of a cell use its top-left corner, which is why the first cell yields
    // none although its other corners are good.
    holed.makeTriangleMesh(mesh, 0, 5);
    ASSERT_EQ(mesh->vertices.size(), 5u);
    for (const Indices3& t : mesh->triangles)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(t[k], 5u);
    EXPECT_EQ(mesh->triangles.size(), 2u); // a cell whose top-left corner is background gives none
    EXPECT_EQ(mesh->triangles[0][0], 0u);   // the point (1, 0) is vertex 0
    EXPECT_EQ(mesh->triangles[0][2], 4u);   // and (2, 1) vertex 4

    const VdGridData<double> oneRow = rowGrid(4, 1, 1, 1, {1, 2, 3, 4});
    // One row has no cells, so its points come back without triangles. The pointer still holds the
    // previous mesh, and the count of 4 shows that its vertices are not carried over.
    oneRow.makeTriangleMesh(mesh, 0, 5);
    EXPECT_EQ(mesh->vertices.size(), 4u);
    EXPECT_TRUE(mesh->triangles.empty());
}

TEST(StitchGrid, ReadFromFileCStyle_RowOrColumnOrder_GivesRowMajorGrid)
{
    QTemporaryDir dir;
    // Two columns by three rows, stored row by row and column by column.
    writeText(dir.filePath("rows.txt"), "0 0 1\n1 0 2\n0 1 3\n1 1 4\n0 2 5\n1 2 6\n");
    writeText(dir.filePath("cols.txt"), "0 0 1\n0 1 3\n0 2 5\n1 0 2\n1 1 4\n1 2 6\n");
    // Both files hold the same six points. The reader tells from x and y which way they run and
    // reorders the second file, so z reads 1 to 6 in storage either way.
    for (const char* pName : {"rows.txt", "cols.txt"}) {
        VdGridData<double> g;
        ASSERT_EQ(g.readFromFileCStyle(dir.filePath(pName)), 6) << pName;
        ASSERT_EQ(g.columns(), 2u) << pName;
        ASSERT_EQ(g.rows(), 3u) << pName;
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(g.points[k].z, double(k + 1)) << pName << " " << k;
    }
    // The numbers are read in single precision: 0.1 comes back as the float nearest it.
    {
        writeText(dir.filePath("tenth.txt"), "0 0 0.1\n1 0 0.2\n");
        VdGridData<double> oTenth;
        ASSERT_EQ(oTenth.readFromFileCStyle(dir.filePath("tenth.txt")), 2);
        EXPECT_EQ(oTenth.points[0].z, double(0.1f));
        EXPECT_EQ(oTenth.points[1].z, double(0.2f));
    }
    VdGridData<double> g;
    writeText(dir.filePath("ragged.txt"), "0 0 1\n1 0 2\n2 0 3\n0 1 3\n");
    testing::internal::CaptureStderr();
    // The first row has three points and the second has one, so no grid shape fits. The return
    // value is still the 4 points read; the failure shows in the 0 columns, while -1 stands for a
    // file that cannot be opened.
    EXPECT_EQ(g.readFromFileCStyle(dir.filePath("ragged.txt")), 4);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("non rectangular grid shape of data"), std::string::npos);
    EXPECT_EQ(g.columns(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(g.readFromFileCStyle(dir.filePath("absent.txt")), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open file: "), std::string::npos);
}

TEST(StitchTransform, ComposeInvertAndIdentity_BehaveAsRigidMaps)
{
    // b turns by 0.7 radians about the y axis, then shifts by (3, -2, 0.5), which is held in
    // column 3.
    RTmatrix<double> b = RTmatrix<double>::identity();
    const double a = 0.7;
    b.a[0][0] = std::cos(a);
    b.a[0][2] = std::sin(a);
    b.a[2][0] = -std::sin(a);
    b.a[2][2] = std::cos(a);
    b.a[0][3] = 3;
    b.a[1][3] = -2;
    b.a[2][3] = 0.5;

    RTmatrix<double> m = RTmatrix<double>::identity();
    m.transformThisMatrixWith(b);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.a[r][c], b.a[r][c]);

    const RTmatrix<double> back = b.inverse() * b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(back.a[r][c], r == c ? 1.0 : 0.0, 1e-12);

    // X ∘ Y applies Y first.
    RTmatrix<double> shift = RTmatrix<double>::identity();
    shift.a[0][3] = 10;
    // The order shows in the numbers: shifting first takes x from 1 to 11 and then to about 11.41,
    // whereas turning first would end near 13.76.
    Point3D<double> p(1, 0, 0), q(1, 0, 0);
    (b * shift).RotateAndTranslatePoint(p);
    shift.RotateAndTranslatePoint(q);
    b.RotateAndTranslatePoint(q);
    EXPECT_DOUBLE_EQ(p.x, q.x);
    EXPECT_DOUBLE_EQ(p.z, q.z);

    RTmatrix<double> almost = RTmatrix<double>::identity();
    EXPECT_TRUE(almost.isIdentity());
    // The identity test allows no tolerance. The tiny value goes into an entry that is 0, since
    // added to a 1 it would be lost in rounding.
    almost.a[0][3] = 1e-17;
    EXPECT_FALSE(almost.isIdentity());
    std::ostringstream os;
    os << RTmatrix<double>::identity();
    EXPECT_EQ(os.str(), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0.0\t0.0\t0.0\t1.0\n");
}

TEST(StitchGrid, RearrangeData_ColumnOrder_BecomesRowOrder)
{
    VdGridData<double> g;
    g.resizeData(6);
    g.setShape(2, 3);
    // Column by column: (c, r) stored at r + c × rows.
    for (size_t c = 0; c < 2; ++c)
        for (size_t r = 0; r < 3; ++r)
            g.points[r + c * 3] = Point3D<double>(c, r, 10 * c + r);
    // Point (1, 0) moves from place 3 to place 1, that is c + r × columns. The shape has to be set
    // before, since 6 points fit 3 × 2 as well.
    g.rearrangeData();
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 2; ++c)
            EXPECT_EQ(g.getData(c, r).z, 10.0 * c + r);
    g.resizeData(6);
    EXPECT_EQ(g.getData(1, 2).z, 12.0); // the same count keeps the points
}

TEST(SliceMesh, Slice_ClosedTube_OneClosedCurvePerLayerOnTheCircle)
{
    // Rings every 2 in y; the layers lie between them (a layer through a ring of vertices cuts
    // only at vertices and is no single clean loop).
    const auto mesh = tube(5.0, 0.0, 10.0, 24, 5);
    AllTheCurves curves(0.5, 1.0, 12);
    // Layer i cuts at 0.5 + i, so layers 0 to 9 meet the tube and 10 and 11 pass above its top at
    // 10. The last argument comes back as the curve's source index.
    Slice::slice(mesh, curves, 0.5, 1.0, 12, 3);
    for (size_t i = 0; i < 12; ++i) {
        const auto& layer = curves.layer(i);
        if (i >= 10) { // above the tube
            EXPECT_TRUE(layer.empty()) << i;
            continue;
        }
        ASSERT_EQ(layer.size(), 1u) << i;
        const Curve& c = layer.front();
        EXPECT_EQ(c.sourceIndex(), 3u);
        ASSERT_GE(c.size(), 24u) << i;
        // A layer crosses 24 upright edges and 24 diagonals, and the closing point repeats the
        // first, which makes 49 at most.
        EXPECT_LE(c.size(), 49u) << i;
        EXPECT_DOUBLE_EQ(c.pts.front().x, c.pts.back().x) << i;
        EXPECT_DOUBLE_EQ(c.pts.front().y, c.pts.back().y) << i;
        for (const Point2D& p : c.pts) {
            const double r = std::hypot(p.x, p.y);
            // Cut points lie on flat faces, so they may come inside the circle as far as a face's
            // middle, 5 × cos(π / 24) or about 4.96. For the same reason the loop is about 31.33
            // long against 31.42 for the circle.
            EXPECT_GT(r, 5.0 * std::cos(M_PI / 24) - 1e-9);
            EXPECT_LE(r, 5.0 + 1e-9);
        }
        EXPECT_NEAR(c.getCurveLength(), 2 * M_PI * 5.0, 0.2) << i;
    }
}

TEST(SliceMesh, Slice_OpenSheet_OneOpenCurveAcrossIt)
{
    // A height-map sheet z = x² / 10 over x in [−4, 4], y in [0, 6], meshed from its grid.
    std::vector<double> z;
    // The added 10 keeps z away from the background value 0, which the middle column would
    // otherwise have. Neighbouring heights differ by at most 0.7, well under the join limit of 5.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c)
            z.push_back(10 + (c - 4) * (c - 4) / 10.0);
    VdGridData<double> g = rowGrid(9, 7, 1, 1, z);
    for (auto& p : g.points)
        p.x -= 4;
    std::shared_ptr<TriangleMesh<double>> mesh;
    g.makeTriangleMesh(mesh, 0, 5);
    // Layers at −0.75 and 6.25 and above miss it; 0.25 … 5.25 cut it between its grid rows.
    AllTheCurves curves(-0.75, 1.0, 9);
    Slice::slice(mesh, curves, -0.75, 1.0, 9, 0);
    for (size_t i : {0, 7, 8})
        EXPECT_TRUE(curves.layer(i).empty()) << i;
    for (size_t i = 1; i <= 6; ++i) {
        ASSERT_EQ(curves.layer(i).size(), 1u) << i;
        const Curve& c = curves.layer(i).front();
        // The curve may run either way across the sheet, so its ends are compared by smaller and
        // larger x.
        const double x0 = c.pts.front().x, x1 = c.pts.back().x;
        EXPECT_DOUBLE_EQ(std::min(x0, x1), -4.0) << i;
        EXPECT_DOUBLE_EQ(std::max(x0, x1), 4.0) << i;
        // Spacing above 0.01 rules out points stored twice where neighbouring triangles meet.
        for (size_t k = 1; k < c.size(); ++k)
            EXPECT_GT(c.pointDistanceFromPrecedingPoint(k), 0.01) << i;
        // Between two columns the sheet is straight and rises at most 0.025 above the parabola
        // (0.2 / 8 for a width of 1), so 0.11 leaves ample room.
        for (const Point2D& p : c.pts)
            EXPECT_NEAR(p.y, 10 + p.x * p.x / 10, 0.11) << i;
    }
}

TEST(SliceMesh, BinsAndEdgeCuts_ClosedRangesAndFlatEdges)
{
    TriangleMesh<double> mesh;
    mesh.vertices = {{0, 1, 0}, {1, 1, 0}, {0, 2, 1}, {5, 3, 5}};
    mesh.addTriangle(0, 1, 2); // y from 1 to 2
    mesh.addTriangle(1, 2, 3); // y from 1 to 3
    // The layers lie at y = 0, 1, 2 and 3. A triangle is listed in the layers from its lowest to
    // its highest y, both ends included.
    const Slice::Bins bins = Slice::createBins(mesh, 0.0, 1.0, 4);
    EXPECT_TRUE(bins[0].empty());
    EXPECT_EQ(bins[1], (std::list<size_t>{0, 1})); // lowest vertex exactly on the layer
    EXPECT_EQ(bins[2], (std::list<size_t>{0, 1})); // highest vertex of triangle 0 exactly on it
    EXPECT_EQ(bins[3], (std::list<size_t>{1}));

    Point2D p, q;
    EXPECT_FALSE(Slice::IsThisEdgeYSliced(Edge(0, 1, 0), mesh, 1.0, p)); // flat edge in the plane
    ASSERT_TRUE(Slice::IsThisEdgeYSliced(Edge(2, 3, 0), mesh, 2.5, p));
    Edge swapped(2, 3, 0);
    // Swapping the fields gives the same edge with its higher end first. Both directions must give
    // the same point, halfway between (0, 2, 1) and (5, 3, 5): x = 2.5 and z = 3, which becomes
    // the y of the 2D point.
    std::swap(swapped.vertex1, swapped.vertex2);
    ASSERT_TRUE(Slice::IsThisEdgeYSliced(swapped, mesh, 2.5, q));
    EXPECT_DOUBLE_EQ(p.x, 2.5);
    EXPECT_DOUBLE_EQ(p.y, 3.0);
    EXPECT_DOUBLE_EQ(q.x, p.x);
    EXPECT_DOUBLE_EQ(q.y, p.y);
    EXPECT_FALSE(Slice::IsThisEdgeYSliced(Edge(2, 3, 0), mesh, 3.01, p));

    // The shared edge (1, 2) is one element with both triangles.
    Slice::EdgeSet set = Slice::createEdges(mesh);
    EXPECT_EQ(set.size(), 5u);
    std::vector<Edge> edges;
    std::vector<Indices3> tri2Edges;
    // The call empties the set into the array, so later lookups have to go through edges.
    // tri2Edges holds indices into it for the sides of a triangle; slot 2 of triangle 0 is the
    // side between its second and third corners.
    Slice::makeEdgeAndTri2EdgesArrays(set, 2, edges, tri2Edges);
    EXPECT_TRUE(set.empty());
    const Edge& shared = edges[tri2Edges[0][2]];
    EXPECT_EQ(shared.vertex1, 1u);
    EXPECT_EQ(shared.vertex2, 2u);
    EXPECT_EQ(shared.triangle1, 0u);
    EXPECT_EQ(shared.triangle2, 1u);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(tri2Edges[1][k], edges.size());

    std::stringstream ss;
    ss << shared;
    EXPECT_EQ(ss.str(), "1\t2\t0\t1\n");
    Edge read;
    ss >> read;
    // Neither edge sorts before the other, which is how an ordered set recognises two elements as
    // the same.
    EXPECT_FALSE(read < shared);
    EXPECT_FALSE(shared < read);
}

TEST(LayerCurves, CSVExport_SourceIndexChoosesTheColumn)
{
    // For the sources 0, 2 and 29 the count is the index plus one, so they land in separate
    // columns; 30, 40 and a curve without a source get 9.
    const struct {
        size_t nSource;
        int nSeparators;
    } aCases[] = {{0, 1}, {2, 3}, {29, 30}, {30, 9}, {40, 9}, {Curve::kNoSource, 9}};
    QTemporaryDir dir;
    AllTheCurves curves(0, 1, 2);
    for (const auto& c : aCases) {
        EXPECT_EQ(csvSeparatorCount(c.nSource), c.nSeparators) << c.nSource;
        Curve curve;
        curve.setSourceIndex(c.nSource);
        curve.addPoint(1.5, -2e-7);
        curves.layer(1).push_back(curve);
    }
    curves.layer(0).emplace_back(); // a curve without points still ends with an empty line
    // False is the good result here: the files exist afterwards.
    EXPECT_FALSE(curves.exportCurvesToCSVFiles(dir.filePath("c")));
    EXPECT_EQ(readAll(dir.filePath("c0.csv")), QString("\n"));
    std::string expected;
    for (const auto& c : aCases) {
        expected += "1.5";
        for (int s = 0; s < c.nSeparators; ++s)
            expected += ", ";
        expected += "-2e-07\n\n";
    }
    EXPECT_EQ(readAll(dir.filePath("c1.csv")).toStdString(), expected);

    // Without layers no file appears, and the result is false as well.
    AllTheCurves none;
    EXPECT_FALSE(none.exportCurvesToCSVFiles(dir.filePath("n")));
    EXPECT_FALSE(QFile::exists(dir.filePath("n0.csv")));
}

TEST(LayerCurves, Import_StreamAndCStyle_ReadTheSameLayers)
{
    QTemporaryDir dir;
    writeText(dir.filePath("l.txt"), "3\n2 0 1 2.5 3\n0\n1 -4 5");
    for (int nReader = 0; nReader < 2; ++nReader) {
        // The object starts with one layer and ends with three: an import replaces the layers but
        // keeps the start 7 and the step 2, which the file does not carry.
        AllTheCurves curves(7, 2, 1);
        testing::internal::CaptureStdout();
        const bool bFailed = nReader == 0 ? curves.importSingleCurveEachLayerFromFile(dir.filePath("l.txt"))
                                          : curves.importSingleCurveEachLayerFromFileUsingC(dir.filePath("l.txt")) != 0;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(bFailed);
        ASSERT_EQ(curves.getNumOfSlices(), 3u);
        EXPECT_EQ(curves.yStart, 7.0);
        EXPECT_EQ(curves.yStep, 2.0);
        ASSERT_EQ(curves.layer(0).size(), 1u);
        EXPECT_EQ(curves.layer(0).front().size(), 2u);
        EXPECT_DOUBLE_EQ(curves.layer(0).front().point(1).x, 2.5);
        // A layer with 0 points still holds one curve, an empty one, so front() is valid here.
        EXPECT_EQ(curves.layer(1).front().size(), 0u);
        ASSERT_EQ(curves.layer(2).front().size(), 1u);
        EXPECT_DOUBLE_EQ(curves.layer(2).front().point(0).y, 5.0);
        EXPECT_EQ(curves.layer(2).front().sourceIndex(), Curve::kNoSource);
        // The stream reader reports to standard output and complains about the last point, yet
        // keeps it, as the size of 1 above shows. The C reader prints nothing.
        if (nReader == 0) {
            EXPECT_NE(out.find("\nslice number 0 has 2points"), std::string::npos);
            EXPECT_NE(out.find(" problem pt#:0(-4,5"), std::string::npos); // no line end after the last number
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    writeText(dir.filePath("empty.txt"), "");
    AllTheCurves curves(0, 1, 4);
    testing::internal::CaptureStdout();
    // An empty file counts as read, not as an error, and the four layers present before are
    // dropped.
    EXPECT_FALSE(curves.importSingleCurveEachLayerFromFile(dir.filePath("empty.txt")));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(curves.getNumOfSlices(), 0u);

    // A huge layer count in a tiny file allocates nothing.
    writeText(dir.filePath("huge.txt"), "999999999999 1 0 0");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(curves.importSingleCurveEachLayerFromFile(dir.filePath("huge.txt")));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(curves.getNumOfSlices(), 0u);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(curves.importSingleCurveEachLayerFromFile(dir.filePath("absent.txt")));
    EXPECT_EQ(curves.importSingleCurveEachLayerFromFileUsingC(dir.filePath("absent.txt")), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("read error: "), std::string::npos);
}

TEST(LayerCurves, AppendAndLength_KeepOrderAndCache)
{
    AllTheCurves a(0, 1, 2), b(0, 1, 2);
    Curve c1, c2;
    c1.addPoint(0, 0);
    c1.addPoint(3, 4);
    c2.addPoint(1, 1);
    a.layer(1).push_back(c1);
    b.layer(1).push_back(c2);
    // Here true means success, the reverse of the imports. The curves of b go behind those of a in
    // the same layer.
    EXPECT_TRUE(a += b);
    ASSERT_EQ(a.layer(1).size(), 2u);
    EXPECT_DOUBLE_EQ(a.layer(1).front().point(1).x, 3.0);
    EXPECT_DOUBLE_EQ(a.layer(1).back().point(0).x, 1.0);

    Curve& c = a.layer(1).front();
    EXPECT_DOUBLE_EQ(c.getCurveLength(), 5.0);
    // The length has just been computed, so adding a point must discard any stored value;
    // otherwise the old 5 would come back instead of 5 + 1.
    c.addPoint(3, 5);
    EXPECT_DOUBLE_EQ(c.getCurveLength(), 6.0);
    EXPECT_DOUBLE_EQ(Curve().getCurveLength(), 0.0);
    // The angle is that of the direction from the argument to the point, here straight up.
    // distanceMeasure leaves out the root, 3² + 4² = 25, so its result belongs with squared
    // limits.
    EXPECT_DOUBLE_EQ(Point2D(0, 1).angle(Point2D(0, 0)), M_PI / 2);
    EXPECT_DOUBLE_EQ(distanceMeasure(Point2D(1, 1), Point2D(4, 5)), 25.0);
}
