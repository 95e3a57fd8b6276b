// The stitcher's own stages: list and matrix files, stitching meshed view grids into one surface,
// and the projection masks of the upper and lower views.

#include "stitching/Grid2Stitched.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Returns nothing because gtest's ASSERT_TRUE needs a void function; a failed open ends only this
// helper, and the calling test goes on. The file is closed when f goes out of scope, so a reader
// called afterwards finds the whole text.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A view grid of half a tube of radius 20 about the y axis, seen along z, from angle −10 to 190
// degrees, its heights lifted by 25 so that none is background; y from 0 to the height.
VdGridData<double> halfTubeGrid(double dHeight, size_t nRows)
{
    // 41 columns make 40 steps of 5 degrees: column 0 lies at −10, column 20 at 90 (z = 45) and
    // column 40 at 190. The lowest height is 25 − 20 · sin 10°, about 21.5. nRows must be at least
    // 2, since the row is divided by nRows − 1.
    const size_t nColumns = 41;
    VdGridData<double> g;
    g.resizeData(nColumns * nRows);
    g.setShape(nColumns, nRows);
    for (size_t r = 0; r < nRows; ++r)
        for (size_t c = 0; c < nColumns; ++c) {
            const double a = (-10 + 200.0 * c / (nColumns - 1)) * M_PI / 180;
            g.dataAt(c, r) = Point3D<double>(20 * std::cos(a), dHeight * r / (nRows - 1), 25 + 20 * std::sin(a));
        }
    return g;
}

// Brings a lifted half tube back onto the y axis, and for the back view also turns it half way
// round. The front then covers −10 to 190 degrees and the back 170 to 370, so the two overlap by
// 20 degrees at both seams.
RTmatrix<double> viewMatrix(bool bBack)
{
    RTmatrix<double> m = RTmatrix<double>::identity();
    m.a[2][3] = -25;
    if (bBack) {
        RTmatrix<double> r = RTmatrix<double>::identity();
        r.a[0][0] = -1;
        r.a[2][2] = -1;
        // The turn has to follow the shift: the crest at z = 45 goes to 20 and then to −20. Turned
        // first and shifted afterwards it would land at −70, off the common axis.
        m.transformThisMatrixWith(r);
    }
    return m;
}

} // namespace

TEST(Grid2Stitched, Stitch_FrontAndBackViews_ClosedTubeOfTheViewsExtent)
{
    grid2stitched s;
    s.meshGrids = {halfTubeGrid(25.7, 12), halfTubeGrid(25.7, 12)};
    s.viewMatrices = {viewMatrix(false), viewMatrix(true)};
    testing::internal::CaptureStdout();
    ASSERT_EQ(s.stitch(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\t making triangles out of TSF\n"), std::string::npos);
    EXPECT_EQ(s.sliceCount, 20u);
    EXPECT_TRUE(s.meshGrids[0].points.empty()); // released once meshed
    // More than 30 vertices per slice on average, so a surface with nearly empty slices fails
    // here.
    ASSERT_GT(s.resultMesh.vertices.size(), 20u * 30u);
    double ymin = DBL_MAX, ymax = -DBL_MAX;
    for (const auto& v : s.resultMesh.vertices) {
        EXPECT_NEAR(std::hypot(v.x, v.z), 20.0, 0.5);
        ymin = std::min(ymin, v.y);
        ymax = std::max(ymax, v.y);
    }
    EXPECT_DOUBLE_EQ(ymin, 0.0);
    // The 20 slices run from y = 0 to 19, so the surface ends below the views' full height of
    // 25.7.
    EXPECT_DOUBLE_EQ(ymax, 19.0);
    for (const Indices3& t : s.resultMesh.triangles)
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(t[k], s.resultMesh.vertices.size());
}

// Both kinds of refusal return −1, so only the printed message tells which check stopped the
// stitching. The third case is tall, but all its points are background and leave no extent to
// slice.
TEST(Grid2Stitched, Stitch_ExtentTooSmallOrEmpty_Refused)
{
    const struct {
        double dHeight;
        bool bBackground;
        const char* pMessage;
    } aCases[] = {
        {1.5, false, "\t The determined number of slices for mesh stitching is invalid.\n"},
        {9.0, false, "\t Invalid number of slices. Unable to connect layers during stitching.\n"},
        {25.0, true, "\t The determined number of slices for mesh stitching is invalid.\n"},
    };
    for (const auto& c : aCases) {
        grid2stitched s;
        VdGridData<double> g = halfTubeGrid(c.dHeight, 4);
        if (c.bBackground)
            for (auto& p : g.points)
                p.z = 0;
        s.meshGrids = {g};
        s.viewMatrices = {RTmatrix<double>::identity()};
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.stitch(), -1) << c.dHeight;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.pMessage), std::string::npos) << c.dHeight;
        EXPECT_TRUE(s.resultMesh.triangles.empty());
    }
}

TEST(Grid2Stitched, ListAndMatrixFiles_ReadTriplesAndIdentityForNone)
{
    QTemporaryDir dir;
    writeText(dir.filePath("m1.txt"), "0 0 1 1.5\n0 1 0 2\n-1 0 0 3\n");
    // Each entry is a grid name, an angle and a matrix name, separated by white space. The word
    // none stands in place of a matrix file and yields the identity.
    writeText(dir.filePath("list.txt"),
              ("g0.txt 0 none\ng1.txt 90.5 " + dir.filePath("m1.txt") + "\n").toUtf8());
    grid2stitched s;
    ASSERT_TRUE(s.readTheHXGridFileNames(dir.filePath("list.txt")));
    EXPECT_EQ(s.gridFileNames, (QStringList{"g0.txt", "g1.txt"}));
    ASSERT_EQ(s.viewAngles.size(), 2u);
    EXPECT_DOUBLE_EQ(s.viewAngles[1], 90.5);
    EXPECT_EQ(s.inverseMatrixFileNames[0], QString("invnone"));
    ASSERT_TRUE(s.readTheMatrices());
    EXPECT_TRUE(s.viewMatrices[0].isIdentity());
    // The matrix file holds three rows of four numbers, the last of each row being the shift:
    // a[0][2] is the third number of the first row, a[2][3] the last number of the third.
    EXPECT_DOUBLE_EQ(s.viewMatrices[1].a[0][2], 1.0);
    EXPECT_DOUBLE_EQ(s.viewMatrices[1].a[2][3], 3.0);
    ASSERT_TRUE(s.readTheBigGridFileNames(dir.filePath("list.txt")));
    EXPECT_EQ(s.meshThirdNames.size(), 2);

    // A last triple without its matrix name holds one angle more than matrix names.
    writeText(dir.filePath("short.txt"), "g0.txt 0 none\ng1.txt 90\n");
    EXPECT_FALSE(s.readTheHXGridFileNames(dir.filePath("short.txt")));
    EXPECT_FALSE(s.readTheHXGridFileNames(dir.filePath("absent.txt")));

    s.matrixFileNames = QStringList{"", dir.filePath("nothing.txt")};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.readTheMatrices());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot read "), std::string::npos);

    // Grid files: an empty one stops the reading.
    writeText(dir.filePath("g.txt"), "0 0 1\n1 0 2\n0 1 3\n1 1 4\n");
    writeText(dir.filePath("empty.txt"), "");
    s.gridFileNames = QStringList{dir.filePath("g.txt")};
    EXPECT_TRUE(s.readTheHXGrids());
    EXPECT_EQ(s.registrationGrids[0].columns(), 2u);
    // One bad file fails the whole reading, even though the first grid is good; with no names at
    // all, below, there is nothing to fail.
    s.gridFileNames << dir.filePath("empty.txt");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.readTheHXGrids());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("encounter problem while reading file: "), std::string::npos);
    s.gridFileNames.clear();
    EXPECT_TRUE(s.readTheHXGrids());

    // The indices follow from the number of grids: 8 views put the quarter at 2, the half, which
    // is returned, at 4 and three quarters at 6.
    s.registrationGrids.resize(8);
    EXPECT_EQ(s.setAngleIndices(), 4u);
    EXPECT_EQ(s.quarterIndex, 2u);
    EXPECT_EQ(s.threeQuarterIndex, 6u);
}

// Each point spacing is split into a whole number of finer cells: 0.25 and 0.3 both by 3. The 3 ×
// 2 points thus need a 9 × 6 mask, to which the 1 × 1 mask passed in is resized.
TEST(Grid2Stitched, CopyAndDilate_Spacing_GivesFactorsAndCells)
{
    VdGridData<double> g;
    g.resizeData(6);
    g.setShape(3, 2);
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 3; ++c)
            g.dataAt(c, r) = Point3D<double>(1 + 0.25 * c, 2 + 0.3 * r, (c == 1 && r == 0) ? 0 : 5);
    grid2stitched s;
    CMatrix<char> mask(1, 1);
    Point2D cell, origin, factor;
    s.copyAndDilate(g, mask, cell, origin, factor);
    EXPECT_DOUBLE_EQ(factor.x, 3);
    EXPECT_DOUBLE_EQ(factor.y, 3);
    EXPECT_NEAR(cell.x, 0.25 / 3, 1e-12);
    EXPECT_NEAR(cell.y, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(origin.x, 1);
    EXPECT_DOUBLE_EQ(origin.y, 2);
    ASSERT_EQ(mask.xdim(), 9u);
    ASSERT_EQ(mask.ydim(), 6u);
    // The cast is needed on the expected side too: where char is signed the cell reads as −1,
    // which never equals the int 255.
    EXPECT_EQ(mask.at(0, 0), char(255));
    EXPECT_EQ(mask.at(3, 0), 0); // the background point
    // Point (c, r) lands in cell (3c, 3r), so this is the point of column 2, row 1. The cells
    // between points stay 0, as (1, 0) shows; filling them is left to performClosing.
    EXPECT_EQ(mask.at(6, 3), char(255));
    EXPECT_EQ(mask.at(1, 0), 0);
}

TEST(Grid2Stitched, PerformClosing_Factors_FillGapsNarrowerThanTheBox)
{
    // A 9 × 7 mask with two set cells two apart and one lower-view cell.
    auto fresh = [] {
        // The constructor takes rows before columns, whereas at() takes x before y.
        CMatrix<char> m(7, 9);
        m.setall(0);
        m.at(3, 3) = char(255);
        m.at(5, 3) = char(255);
        m.at(4, 5) = 1;
        return m;
    };
    CMatrix<char> same = fresh();
    // Factors of 1 fill nothing, yet the lower-view cell changes from 1 to 255: closing keeps the
    // pattern but not which view set a cell.
    grid2stitched::performClosing(same, Point2D(1, 1));
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 9; ++x) {
            const bool bSet = (x == 3 && y == 3) || (x == 5 && y == 3) || (x == 4 && y == 5);
            EXPECT_EQ(same.at(x, y), bSet ? char(255) : 0) << x << "," << y;
        }
    CMatrix<char> closed = fresh();
    grid2stitched::performClosing(closed, Point2D(2, 2));
    EXPECT_EQ(closed.at(4, 3), char(255)); // the gap between the two cells is closed
    EXPECT_EQ(closed.at(4, 4), char(255));
    EXPECT_EQ(closed.at(0, 0), 0);

    CMatrix<char> empty(3, 3);
    empty.setall(0);
    testing::internal::CaptureStdout();
    // With no set cell there is nothing to average, and DBL_MAX in both coordinates says so; a
    // caller must test for it before using the position.
    const Point2D none = grid2stitched::getAverageXYPosition(empty);
    const Point2D ave = grid2stitched::getAverageXYPosition(fresh());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(none.x, DBL_MAX);
    EXPECT_EQ(none.y, DBL_MAX);
    EXPECT_DOUBLE_EQ(ave.x, 4.0);
    // The rows of the three set cells are 3, 3 and 5; the cell holding 1 counts as much as those
    // holding 255.
    EXPECT_DOUBLE_EQ(ave.y, 11.0 / 3);
    EXPECT_NE(out.find("\nnumof counted Pts : 3\nxdim: 9\nydim: 7\nave index : 4\t "), std::string::npos);
}

TEST(Grid2Stitched, ProjectAndRawFile_CellsInsideOnlyAndBytesRowByRow)
{
    grid2stitched s;
    VdGridData<double> g;
    g.resizeData(3);
    g.setShape(3, 1);
    // One point left of the mask, one between two columns, and one inside it that is background
    // and so must set nothing.
    g.points = {{-0.5, 1.0, 3}, {2.5, 1.0, 3}, {1.0, 2.0, 0}};
    s.registrationGrids = {g};
    s.viewMatrices = {RTmatrix<double>::identity()};
    s.topOrigin = Point2D(0, 0);
    s.topCellSize = Point2D(1, 1);
    s.bottomOrigin = Point2D(0, 0);
    s.bottomCellSize = Point2D(1, 1);
    CMatrix<char> mask(3, 4);
    mask.setall(0);
    s.transformAndProject(0, mask);
    int nSet = 0;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            nSet += mask.at(x, y) != 0;
    EXPECT_EQ(nSet, 2); // u = −0.5 sets nothing; u = 2.5 sets cells 2 and 3 of row 1
    EXPECT_EQ(mask.at(2, 1), char(255));
    EXPECT_EQ(mask.at(3, 1), char(255));
    // The lower view writes 1 over the 255 of the upper one, so the value tells the views apart
    // and the later projection wins.
    s.transformBottomPartsAndProject(0, mask);
    EXPECT_EQ(mask.at(3, 1), 1);

    QTemporaryDir dir;
    grid2stitched::saveGridToRawFile(mask, dir.filePath("mask.raw"));
    QFile f(dir.filePath("mask.raw"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 4 × 3 cells of one byte with no header: cell (x, y) is byte 4y + x.
    ASSERT_EQ(bytes.size(), 12);
    EXPECT_EQ(bytes[4 + 2], char(1));
    EXPECT_EQ(bytes[4 + 3], char(1));
    EXPECT_EQ(bytes[0], char(0));
    testing::internal::CaptureStdout();
    grid2stitched::saveGridToRawFile(mask, dir.filePath("no/such/mask.raw"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\nproblem in opening "), std::string::npos);
}
