// Rigid registration of height grids: grid files and lattice layout, the interpolated reference
// surface, the costs, and registrations that carry a moved copy back onto its original.

#include "registration/SurfaceRegistration.h"

#include "ViewGrids.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A smooth bump on a plane: heights 5 + 4 exp(−r²/40), every point foreground.
VdGridData<double> bumpGrid(size_t nC = 41, size_t nR = 41, double step = 0.5)
{
    VdGridData<double> g;
    g.resizeData(nC * nR);
    g.setShape(nC, nR);
    for (size_t r = 0; r < nR; ++r)
        for (size_t c = 0; c < nC; ++c) {
            const double x = -10 + step * c, y = -10 + step * r;
            g.dataAt(c, r) = Point3D<double>(x, y, 5 + 4 * std::exp(-((x - 1) * (x - 1) + y * y) / 40));
        }
    return g;
}

/// The grid with every point moved by (dx, 0, dz) and its heights re-sampled on the same lattice:
/// what a second scan of the same subject shifted by that amount shows.
VdGridData<double> shiftedBump(double dx, double dz)
{
    VdGridData<double> g = bumpGrid();
    for (auto& p : g.points) {
        const double x = p.x - dx, y = p.y;
        p.z = 5 + 4 * std::exp(-((x - 1) * (x - 1) + y * y) / 40) + dz;
    }
    return g;
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(SurfaceRegistration, GridFiles_LayoutsAndBadFiles_ReadRowByRowOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* text;
        long count;
        size_t columns, rows;
    };
    const Case cases[] = {
        {"1 2 3\n", 1, 0, 0},                                    // one point: no layout
        {"0 0 1\n1 0 2\n2 0 3\n0 1 4\n1 1 5\n2 1 6\n", 6, 3, 2}, // x fastest
        {"0 0 1\n0 1 4\n1 0 2\n1 1 5\n2 0 3\n2 1 6\n", 6, 3, 2}, // y fastest, reordered
        {"0 0 1\n0 0 2\n1 0 3\n1 0 4\n", 4, 2, 2},               // first two share x and y: y fastest
        {"0 0 1\n1 0 2\n2 0 3\n0 1 4\n", 4, 0, 0},               // rows of unequal length
        {"0 0 1\n1 1 2\n", 2, 0, 0},                             // no lattice
    };
    int k = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("g%1.txt").arg(k++));
        writeText(path, c.text);
        VdGridData<double> g;
        testing::internal::CaptureStderr();
        EXPECT_EQ(g.readFromFileCStyle(path), c.count) << c.text;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.columns(), c.columns) << c.text;
        EXPECT_EQ(g.rows(), c.rows) << c.text;
    }
    // The y-fastest file reads back with point (i, j) at the i-th x and the j-th y.
    VdGridData<double> g;
    g.readFromFileCStyle(dir.filePath(QStringLiteral("g2.txt")));
    EXPECT_EQ(g.getData(2, 1).x, 2.0);
    EXPECT_EQ(g.getData(2, 1).y, 1.0);
    EXPECT_EQ(g.getData(2, 1).z, 6.0);

    testing::internal::CaptureStderr();
    SurfaceRegistration reg;
    EXPECT_TRUE(reg.readTheGrids({dir.filePath(QStringLiteral("g1.txt")), dir.filePath(QStringLiteral("none.txt"))}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open file: "), std::string::npos);
    ASSERT_EQ(reg.grids.size(), 2u);
    EXPECT_EQ(reg.grids[0].count(), 6u);
    EXPECT_TRUE(reg.grids[1].points.empty());
}

TEST(SurfaceRegistration, InterpolatedZref_CellsAndBackground_BilinearOrFails)
{
    VdGridData<double> g;
    g.resizeData(4 * 3);
    g.setShape(4, 3);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 4; ++c)
            g.dataAt(c, r) = Point3D<double>(2.0 * c, 1.0 + 3.0 * r, 10 + c + 2.0 * r); // a plane
    g.dataAt(3, 2).z = 0; // one background corner
    std::vector<Point3D<double>> none;
    auto lock = SurfaceRegistration::lockSharedState();
    SurfaceRegistration::setupGlobalVariables(g, none);
    double z = 0;
    ASSERT_TRUE(getInterpolatedZref(1.0, 2.5, z));
    EXPECT_DOUBLE_EQ(z, 10 + 0.5 + 2 * 0.5);
    EXPECT_TRUE(getInterpolatedZref(0.0, 1.0, z));
    EXPECT_DOUBLE_EQ(z, 10.0);
    EXPECT_FALSE(getInterpolatedZref(6.0, 2.0, z));  // the last column has no cell to its right
    EXPECT_FALSE(getInterpolatedZref(1.0, 7.0, z));  // nor the last row one above
    EXPECT_FALSE(getInterpolatedZref(5.0, 5.0, z));  // a cell with a background corner
    EXPECT_FALSE(getInterpolatedZref(-0.1, 2.0, z)); // left of the grid
    EXPECT_TRUE(getInterpolatedZref(3.0, 2.0, z));   // the cell next to it is whole
}

TEST(SurfaceRegistration, Costs_HalfThePointsOnTheSurface_FallBackValue)
{
    VdGridData<double> g = bumpGrid(5, 5, 1.0);
    // Four points: two land on the grid, two fall outside; exactly half is not enough.
    std::vector<Point3D<double>> points = {{-9.5, -9.5, 5}, {-8.5, -8.5, 5}, {50, 50, 5}, {60, 60, 5}};
    auto lock = SurfaceRegistration::lockSharedState();
    SurfaceRegistration::setupGlobalVariables(g, points);
    NRVec<double> t(0.0, 3);
    EXPECT_DOUBLE_EQ(costfuncxyz_dPP(t), std::sqrt(1e9));
    EXPECT_DOUBLE_EQ(costfuncRotY(0.0), std::sqrt(1e10));
    points.pop_back(); // two of three now land
    EXPECT_LT(costfuncxyz_dPP(t), 1.0);
}

TEST(SurfaceRegistration, RegisterSurface_CopyMovedByDxDz_RegistersBackWithYFixed)
{
    const VdGridData<double> ref = bumpGrid();
    const VdGridData<double> mov = shiftedBump(1.2, -0.8); // the subject lies 1.2 further in x and 0.8 lower
    SurfaceRegistration reg;
    RTmatrix<double> M = RTmatrix<double>::identity();
    M.a[1][3] = 0.25; // a y translation the search must leave alone
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reg.registerSurface(ref, mov, 0.0, M, 1.3089969389957472, true));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(M.a[0][3], -1.2, 0.05);
    EXPECT_NEAR(M.a[2][3], 0.8, 0.05);
    EXPECT_EQ(M.a[1][3], 0.25);
    EXPECT_NEAR(M.a[0][0], 1.0, 1e-3); // no rotation was needed

    // Without keep the matrix starts as the rotation by the view angle; the y row stays exact.
    RTmatrix<double> N;
    testing::internal::CaptureStdout();
    reg.registerSurface(ref, ref, 0.0, N, 1.3089969389957472, false);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(N.a[0][3], 0.0, 0.05);
    EXPECT_NEAR(N.a[2][3], 0.0, 0.05);
    EXPECT_EQ(N.a[1][3], 0.0);
    EXPECT_EQ(N.a[1][1], 1.0);
}

TEST(SurfaceRegistration, ZShiftSearches_SameData_MoveTzInOppositeDirections)
{
    const VdGridData<double> ref = bumpGrid();
    const VdGridData<double> mov = shiftedBump(0.0, -0.6);
    SurfaceRegistration reg;
    RTmatrix<double> A = RTmatrix<double>::identity(), B = RTmatrix<double>::identity();
    testing::internal::CaptureStdout();
    reg.registerSurfaceXonly(ref, mov, 0.0, A, 0.3490658503988659, true);
    reg.registerSurfaceZonly(ref, mov, 0.0, B, 0.3490658503988659, true);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(A.a[2][3], 0.6, 0.02);
    EXPECT_NEAR(B.a[2][3], -0.6, 0.02);
    EXPECT_EQ(A.a[0][3], 0.0);
    EXPECT_EQ(A.a[1][3], 0.0);
}

TEST(SurfaceRegistration, TwoPairs_SharedShift_FoundFromBothPairs)
{
    const VdGridData<double> ref = bumpGrid();
    const VdGridData<double> mov = shiftedBump(1.5, 0.0);
    const RTmatrix<double> I = RTmatrix<double>::identity();
    SurfaceRegistration reg;
    double s = 0.0;
    Point3D<double> t(0, 0, 0);
    testing::internal::CaptureStdout();
    reg.register2pairsOfSurfacesTranslateXonly(ref, mov, 0.0, I, ref, mov, 0.0, I, s, 0.3490658503988659);
    reg.register2pairsOfSurfaces(ref, mov, 0.0, I, ref, mov, 0.0, I, t, 0.8726646259971648, true);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(s, -1.5, 0.05);
    EXPECT_NEAR(t.x, -1.5, 0.05);
    EXPECT_NEAR(t.z, 0.0, 0.05);
}

TEST(SurfaceRegistration, RotationSearches_TurnedCopy_TurnedBack)
{
    // The facing points of an ellipsoid view, turned about y (about their centroid for the
    // rotation search, about the axis and shifted for the rigid search), are carried back onto it.
    viewgrids::Ellipsoid e;
    e.H = 10.0;
    const VdGridData<double> ref = viewgrids::viewGrid(e, 0.0);
    std::vector<Point3D<double>> points;
    SurfaceRegistration::getValidPointsUsingNormals(ref, points, 0.0, 1.0, 0.0, false, 1);
    ASSERT_GT(points.size(), 100u);
    auto worstDistance = [&](std::vector<Point3D<double>> moved, const RTmatrix<double>& M) {
        double worst = 0.0;
        for (size_t k = 0; k < moved.size(); ++k) {
            M.RotateAndTranslatePoint(moved[k]);
            worst = std::max(worst, std::hypot(moved[k].x - points[k].x, moved[k].z - points[k].z));
        }
        return worst;
    };
    SurfaceRegistration reg;
    std::vector<Point3D<double>> turned = points;
    RTmatrix<double> T = RTmatrix<double>::identity();
    RotYAroundCenterOfMass(turned, -3.0 * M_PI / 180.0, T);
    SurfaceRegistration::initialPositioningUsingRTM(turned, T);
    RTmatrix<double> M = RTmatrix<double>::identity();
    std::vector<Point3D<double>> copy = turned;
    reg.registerSurfaceRotationY(ref, copy, M);
    EXPECT_LE(worstDistance(turned, M), 0.1);

    std::vector<Point3D<double>> moved = points;
    RTmatrix<double> S = SurfaceRegistration::rotationY(-0.03);
    S.a[0][3] = 0.4;
    S.a[2][3] = 0.3;
    SurfaceRegistration::initialPositioningUsingRTM(moved, S);
    RTmatrix<double> R = RTmatrix<double>::identity();
    copy = moved;
    reg.registerSurfaceRigidTransformation(ref, copy, R);
    EXPECT_LE(worstDistance(moved, R), 0.2) << R;
}

TEST(SurfaceRegistration, ValidPoints_NormalThresholdAndRowBand_SelectFacingPointsOnly)
{
    // A roof: rising at 45 degrees for x < 0, falling at 45 degrees for x > 0.
    VdGridData<double> g;
    const size_t nC = 21, nR = 5;
    g.resizeData(nC * nR);
    g.setShape(nC, nR);
    for (size_t r = 0; r < nR; ++r)
        for (size_t c = 0; c < nC; ++c) {
            const double x = -10.0 + c;
            g.dataAt(c, r) = Point3D<double>(x, r, 20 - std::fabs(x));
        }
    std::vector<Point3D<double>> out;
    // Seen straight on, a 30-degree cone keeps neither slope; 50 degrees keeps both.
    SurfaceRegistration::getValidPointsUsingNormals(g, out, 0.0, 30 * M_PI / 180, 0.0, false, 1);
    EXPECT_TRUE(out.empty());
    SurfaceRegistration::getValidPointsUsingNormals(g, out, 0.0, 50 * M_PI / 180, 0.0, false, 1);
    EXPECT_EQ(out.size(), nC * nR);
    // Seen from 45 degrees, only the slope facing that camera within 10 degrees.
    SurfaceRegistration::getValidPointsUsingNormals(g, out, 45 * M_PI / 180, 10 * M_PI / 180, 0.0, false, 1);
    ASSERT_FALSE(out.empty());
    for (const auto& p : out)
        EXPECT_LE(p.x, 0.0);
    // The row band keeps rows 1 up to the band's end only.
    g.rowFractionStart = 0.2;
    g.rowFractionEnd = 0.8;
    SurfaceRegistration::getValidPointsUsingNormals(g, out, 0.0, 50 * M_PI / 180, 0.0, true, 1);
    for (const auto& p : out) {
        EXPECT_GE(p.y, 1.0);
        EXPECT_LE(p.y, 3.0);
    }
    SurfaceRegistration::getValidPoints(g, out, true);
    EXPECT_EQ(out.size(), nC * 4); // rows below 0.8 × 5
    SurfaceRegistration::removePointsBelowCenter(out);
    for (const auto& p : out)
        EXPECT_GE(p.z, 20 - 5.5);
}
