// The effective reflection coefficient, the E₁ table, the point-set utilities and the
// Green's-function forward model, against independent double-precision values.

#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/model/LookupTable.h"
#include "hxrecon3d/model/MathFunctionLibrary.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxreconmath/integrate/Romberg.h"
#include "hxreconmath/special/ExpInt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

namespace {

// One surface vertex at the origin whose stored normal is (0, 0, −1), in the band
// μa = 0.02, μs′ = 1.0 mm⁻¹ at n = 1.4.
Recon3DInfo singleVertexInput()
{
    Recon3DInfo info;
    info.m_oMesh.points.push_back(IA3D::mesh::_Point(0, 0, 0));
    info.m_oMesh.point_normals.push_back(IA3D::mesh::_Vector(0, 0, -1));
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["620"] = WavelengthParams{0.02f, 1.0f, 1.0f};
    return info;
}

float kernelAt(Recon3DInfo& info, double x, double y, double z)
{
    VTNT::Matrix<float> G;
    std::vector<unsigned long> indices{0};
    EXPECT_TRUE(GreenFunctionCalculation::get_emission_G(G, info, "620", {IA3D::mesh::_Point(x, y, z)}, indices));
    return G[0][0];
}

// A grid of nx × ny × nz unit voxels, all active, with its first centre at origin.
fVolumeGrid activeGrid(unsigned long nx, unsigned long ny, unsigned long nz, IA3D::mesh::_Point origin)
{
    fVolumeGrid grid(nx, ny, nz);
    grid.xOrigin = origin.x;
    grid.yOrigin = origin.y;
    grid.zOrigin = origin.z;
    for (auto& plane : grid.values)
        for (auto& row : plane)
            for (double& v : row)
                v = 1.0;
    grid.maxValue = 1.0;
    grid.update(0.0);
    return grid;
}

/// E₁(x) from the standard library's exponential integral, independent of the table and of the
/// numerical library the forward model uses.
double exactE1(double x)
{
    return -std::expint(-x);
}

struct Point3 {
    double x, y, z;
};

double distance3(const Point3& a, const Point3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

/// The diffusion constants of one band, in double precision.
struct Band {
    double D, muEff, zb, k, delta;
    Band(double mua, double musp, double R)
    {
        D = 1.0 / (3.0 * (mua + musp));
        muEff = std::sqrt(3.0 * mua * (mua + musp));
        zb = 2.0 / (3.0 * (mua + musp)) * (1.0 + R) / (1.0 - R);
        k = 1.0 / zb + muEff;
        delta = 1.2 / musp;
    }
};

/// The light at p of an isotropic point source at P1 with its image P2 below an extrapolated
/// boundary: the boundary (Robin) form straight below the reference point Q blended into the
/// image-source form sideways.
double blendedSourceLight(const Band& o, const Point3& p, const Point3& P1, const Point3& P2, const Point3& Q)
{
    const double r1 = distance3(p, P1), r2 = distance3(p, P2);
    const double GR = (std::exp(-o.muEff * r1) / r1 + std::exp(-o.muEff * r2) / r2
                       - 2.0 * std::exp(r2 / o.zb) * exactE1(o.k * r2) / o.zb)
        / (4.0 * M_PI * o.D);
    const double GD = (std::exp(-o.muEff * r1) / r1 - std::exp(-o.muEff * r2) / r2) / (4.0 * M_PI * o.D);
    const double dz = p.z - Q.z;
    const double rho2 = (p.x - Q.x) * (p.x - Q.x) + (p.y - Q.y) * (p.y - Q.y);
    const double b = std::exp(-4.0 * rho2 / (dz * dz));
    return GR * b + (1.0 - b) * GD;
}

} // namespace

TEST(ReflectionCoefficient, Romberg_EffectiveReflectionOfTissue)
{
    const double rphi = qromb2p(Recon3DInfo::rphi_integrand, 0.0, M_PI / 2, 1.4f);
    const double rj = qromb2p(Recon3DInfo::rj_integrand, 0.0, M_PI / 2, 1.4f);
    EXPECT_NEAR(rphi, 0.528985, 2e-6);
    EXPECT_NEAR(rj, 0.388783, 2e-6);
    const double R = (rphi + rj) / (2.0 - rphi + rj);
    EXPECT_NEAR(R, 0.493478, 2e-6);
    EXPECT_NEAR((1 + R) / (1 - R), 2.9485, 1e-4);
    const double p133 = qromb2p(Recon3DInfo::rphi_integrand, 0.0, M_PI / 2, 1.33f);
    const double j133 = qromb2p(Recon3DInfo::rj_integrand, 0.0, M_PI / 2, 1.33f);
    EXPECT_NEAR((p133 + j133) / (2.0 - p133 + j133), 0.431068, 2e-6);
}

TEST(ExpInt, DirectAndScaledForms_MatchKnownValues)
{
    EXPECT_NEAR(expint(1, 1.0), 0.219383934395520, 1e-14);
    EXPECT_NEAR(expint(1, 0.1), 1.822923958419390, 1e-13);
    EXPECT_NEAR(expint(1, 5.0), 1.148295591275e-3, 1e-15);
    EXPECT_NEAR(expint(2, 1.0), 0.148495506775922, 1e-14);
    // S(x) = eˣE₁(x) stays finite where eˣ and E₁ under- and overflow.
    EXPECT_NEAR(expint1Scaled(1.0), std::exp(1.0) * 0.219383934395520, 1e-14);
    EXPECT_NEAR(expint1Scaled(0.1), std::exp(0.1) * 1.822923958419390, 1e-13);
    const double big = expint1Scaled(1000.0);
    EXPECT_NEAR(big, 1.0 / 1000.0 * (1 - 1.0 / 1000.0 + 2.0 / 1e6), 1e-11);
    EXPECT_TRUE(std::isnan(expint(1, 0.0)));
    EXPECT_TRUE(std::isnan(expint1Scaled(-1.0)));
}

TEST(CLookupTable, Lookup_OutsideExactInsideInterpolated)
{
    CLookupTableExpInt table(0.1f, 0.002f, 100000);
    EXPECT_FLOAT_EQ(table.lookup(0.05f), table.myfun(0.05f));
    EXPECT_FLOAT_EQ(table.lookup(200.2f), table.myfun(200.2f));
    const float t0 = table.myfun(0.1f);
    const float t1 = table.myfun(0.102f);
    const float expected = t0 + (t1 - t0) * (0.101f - 0.1f) / 0.002f;
    EXPECT_NEAR(table.lookup(0.101f), expected, 1e-6f);
    EXPECT_NEAR(table.lookup(0.101f), static_cast<float>(expint(1, 0.101)), 2e-4f);
    VTNT::Vector<float> xs(3);
    xs[0] = 0.05f;
    xs[1] = 0.101f;
    xs[2] = 3.0f;
    const VTNT::Vector<float> ys = table.lookup(xs);
    ASSERT_EQ(ys.dim(), 3);
    EXPECT_FLOAT_EQ(ys[1], table.lookup(0.101f));
}

TEST(MathFunctionLibrary, OrderingBoundsRowsAndIndexes)
{
    const std::vector<IA3D::mesh::_Point> pts{{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {5, 0, 0}};
    const std::list<long> order = MathFunctionLibrary::geometric_ordering(pts, 0);
    EXPECT_EQ(std::vector<long>(order.begin(), order.end()), (std::vector<long>{0, 2, 3, 1}));
    EXPECT_TRUE(MathFunctionLibrary::geometric_ordering({}, 0).empty());

    std::vector<std::pair<double, double>> bounds;
    MathFunctionLibrary::getPointCloudsBounds({{0, 1, 2}, {1, 2, 3}}, bounds);
    MathFunctionLibrary::getPointCloudsBounds({{-5, 10, 2.5}}, bounds);
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0], std::make_pair(-5.0, 1.0));
    EXPECT_EQ(bounds[1], std::make_pair(1.0, 10.0));
    EXPECT_EQ(bounds[2], std::make_pair(2.0, 3.0));

    VTNT::Matrix<float> M(3, 2, 1.0f);
    M[1][1] = 0.0f;
    const VTNT::Vector<long> kept = MathFunctionLibrary::removeEmptyRow(M);
    ASSERT_EQ(kept.dim(), 2);
    EXPECT_EQ(kept[0], 0);
    EXPECT_EQ(kept[1], 2);
    EXPECT_EQ(M.num_rows(), 2);
    VTNT::Matrix<float> P(2, 2, 3.0f);
    EXPECT_EQ(MathFunctionLibrary::removeEmptyRow(P).dim(), 2);
    EXPECT_EQ(P.num_rows(), 2);

    VTNT::Vector<long> idx(4);
    idx[0] = 7;
    idx[1] = 3;
    idx[2] = 9;
    idx[3] = 1;
    VTNT::Vector<long> sel(2);
    sel[0] = 3;
    sel[1] = 0;
    VTNT::Vector<long> idx2 = idx.copy();
    ASSERT_TRUE(MathFunctionLibrary::removeInvalidIndex(idx, sel));
    ASSERT_EQ(idx.dim(), 2);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 0);
    VTNT::Vector<long> four(1, 4L);
    EXPECT_FALSE(MathFunctionLibrary::removeInvalidIndex(idx2, four));
    EXPECT_EQ(idx2.dim(), 4);
}

TEST(GreenFunction, EmissionKernel_MatchesRobinHalfSpaceValues)
{
    Recon3DInfo info = singleVertexInput();
    struct Case {
        double x, y, z, g;
    } cases[] = {
        {0, 0, -2, 8.047827e-2},  {0, 0, -5, 1.257655e-2},  {0, 0, -10, 1.617741e-3},
        {1, 0, -5, 1.176935e-2},  {3, 0, -5, 7.583343e-3},  {5, 0, -5, 4.070378e-3},
        {10, 0, -5, 7.008421e-4}, {4, 3, -8, 1.774084e-3},
    };
    // Direct evaluation first, then through the tables: the same values.
    for (const bool tables : {false, true}) {
        if (tables)
            GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
        for (const Case& c : cases)
            EXPECT_NEAR(kernelAt(info, c.x, c.y, c.z), c.g, 1e-5 * c.g) << c.x << "," << c.y << "," << c.z;
    }
    EXPECT_TRUE(GreenFunctionCalculation::isLookupTableReady());
    // A point in the vertex's tangent plane takes the off-axis term alone; the origin itself 0.
    EXPECT_GT(kernelAt(info, 5, 0, 0), 0.0f);
    EXPECT_EQ(kernelAt(info, 0, 0, 0), 0.0f);
}

TEST(GreenFunction, EmissionKernel_FarFromVertexStaysFinite)
{
    // μs′ = 3 mm⁻¹ gives zb ≈ 0.651 mm; e^(r/zb) alone overflows single precision from r ≈ 58 mm.
    Recon3DInfo info = singleVertexInput();
    info.m_mapWavelengths["620"] = WavelengthParams{0.02f, 3.0f, 1.0f};
    for (const double r : {60.0, 80.0, 200.0}) {
        const float onAxis = kernelAt(info, 0, 0, -r);
        EXPECT_TRUE(std::isfinite(onAxis)) << r;
        EXPECT_GE(onAxis, 0.0f);
        // Off axis the blend weight is 0 and the kernel is the image-source term.
        const float off = kernelAt(info, r, 0, -1.0);
        ASSERT_TRUE(std::isfinite(off)) << r;
        const double mus = 3.02;
        const double D = 1.0 / (3 * mus);
        const double mueff = std::sqrt(3 * 0.02 * mus);
        const double zb = 2.0 / (3 * mus) * (1 + 0.493478) / (1 - 0.493478);
        const double rr = std::sqrt(r * r + 1.0);
        const double r2 = std::sqrt((2 * zb + 1.0) * (2 * zb + 1.0) + r * r);
        const double t2 = (std::exp(-mueff * rr) / rr - std::exp(-mueff * r2) / r2) / (4 * M_PI * D);
        // r and r₂ are single precision and nearly equal here: about 1e-3 relative.
        EXPECT_NEAR(off, t2, 2e-3 * t2) << r;
    }
}

TEST(GreenFunction, BuildG_RowsPerImageAndRefusals)
{
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    Recon3DInfo info;
    for (int i = 0; i < 4; ++i) {
        info.m_oMesh.points.push_back(IA3D::mesh::_Point(i * 2.0, 0, 0));
        info.m_oMesh.point_normals.push_back(IA3D::mesh::_Vector(0, 0, -1));
    }
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["600"] = WavelengthParams{0.05f, 1.0f, 1.0f};
    info.m_mapWavelengths["700"] = WavelengthParams{0.01f, 1.0f, 0.5f};
    fVolumeGrid grid = activeGrid(2, 1, 1, IA3D::mesh::_Point(1, 0, -3));
    const std::vector<IA3D::mesh::_Point> centres = grid.getActiveVoxelCenters();
    ASSERT_EQ(centres.size(), 2u);

    std::vector<std::vector<unsigned long>> samples{{0, 3}, {1}};
    VTNT::Matrix<float> G;
    ASSERT_TRUE(GreenFunctionCalculation::BTOM_build_G(G, info, samples, grid));
    ASSERT_EQ(G.num_rows(), 3);
    ASSERT_EQ(G.num_cols(), 2);
    // Row 2 is image "700" (the second key) at vertex 1.
    const float expected = GreenFunctionCalculation::emissionKernel(info, info.m_mapWavelengths["700"], 1, centres[1]);
    EXPECT_FLOAT_EQ(G[2][1], expected);
    EXPECT_FLOAT_EQ(G[0][0], GreenFunctionCalculation::emissionKernel(info, info.m_mapWavelengths["600"], 0, centres[0]));

    // No samples, or no active voxel: false and G untouched.
    std::vector<std::vector<unsigned long>> none{{}, {}};
    EXPECT_FALSE(GreenFunctionCalculation::BTOM_build_G(G, info, none, grid));
    EXPECT_EQ(G.num_rows(), 3);
    fVolumeGrid empty(2, 2, 2);
    EXPECT_FALSE(GreenFunctionCalculation::BTOM_build_G(G, info, samples, empty));
    EXPECT_EQ(G.num_rows(), 3);

    // An empty list of the first image means all vertices; rows after the fixed total are cut.
    std::vector<std::vector<unsigned long>> partly{{}, {2}};
    ASSERT_TRUE(GreenFunctionCalculation::BTOM_build_G(G, info, partly, grid));
    EXPECT_EQ(G.num_rows(), 1);
    EXPECT_EQ(partly[0].size(), 4u);

    // A missing key: no kernel.
    VTNT::Matrix<float> E;
    std::vector<unsigned long> idx;
    EXPECT_FALSE(GreenFunctionCalculation::get_emission_G(E, info, "800", centres, idx));

    // Forward projection of the grid's values, one row per key.
    VTNT::Matrix<float> sim(2, 4, 0.0f);
    ASSERT_TRUE(GreenFunctionCalculation::DLget_G_values(sim, info, grid));
    const float v0 = GreenFunctionCalculation::emissionKernel(info, info.m_mapWavelengths["600"], 0, centres[0]) +
                     GreenFunctionCalculation::emissionKernel(info, info.m_mapWavelengths["600"], 0, centres[1]);
    EXPECT_NEAR(sim[0][0], v0, 1e-6f * v0);
    std::vector<std::vector<float>> nested(2);
    ASSERT_TRUE(GreenFunctionCalculation::DLget_G_values(nested, info, grid));
    EXPECT_EQ(nested[1].size(), 4u);
    EXPECT_NEAR(nested[0][0], v0, 1e-6f * v0);
}

TEST(GreenFunction, LookupTable_BuiltOnceUnderConcurrentCalls)
{
    Recon3DInfo info = singleVertexInput();
    std::vector<float> results(4, 0.0f);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &info, &results] {
            GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.003f + 0.001f * (t % 2), 20000);
            VTNT::Matrix<float> G;
            std::vector<unsigned long> indices{0};
            GreenFunctionCalculation::get_emission_G(G, info, "620", {IA3D::mesh::_Point(0, 0, -5)}, indices);
            results[static_cast<std::size_t>(t)] = G[0][0];
        });
    }
    for (auto& th : threads)
        th.join();
    for (const float r : results)
        EXPECT_NEAR(r, 1.257655e-2f, 1e-4f * 1.257655e-2f);
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
}

TEST(GreenFunction, Fluorescence_ExcitationAmplitudeAndTransmissionNormalisation)
{
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    // A flat square surface at z = 0 facing up (+z), the source 10 mm below its centre.
    Recon3DInfoQTOM info;
    info.m_oMesh.add_point(IA3D::mesh::_Point(-10, -10, 0));
    info.m_oMesh.add_point(IA3D::mesh::_Point(10, -10, 0));
    info.m_oMesh.add_point(IA3D::mesh::_Point(10, 10, 0));
    info.m_oMesh.add_point(IA3D::mesh::_Point(-10, 10, 0));
    info.m_oMesh.add_point(IA3D::mesh::_Point(0, 0, 0));
    info.m_oMesh.add_triangle(IA3D::mesh::_Triangle(0, 1, 4));
    info.m_oMesh.add_triangle(IA3D::mesh::_Triangle(1, 2, 4));
    info.m_oMesh.add_triangle(IA3D::mesh::_Triangle(2, 3, 4));
    info.m_oMesh.add_triangle(IA3D::mesh::_Triangle(3, 0, 4));
    info.m_oMesh.calculate_normals();
    info.m_oMesh.calculate_bounding_box();
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapWavelengths["700"] = WavelengthParams{0.02f, 1.0f, 1.0f};
    info.m_mapExcitation["640"] = WavelengthParams{0.03f, 1.2f, 0.0f};
    info.m_mapImageScale["700"] = 1.0f;
    QTOMImageInfo image;
    image.m_strEmissionFilter = "700";
    image.m_strExcitationFilter = "640";
    image.m_listSources.append(TransilluminationPositionParams{0.0, 0.0, -10.0, 1.0f});
    info.m_vecImages.append(image);

    const std::vector<IA3D::mesh::_Point> points{{0, 0, -3}, {2, 1, -4}};
    VTNT::Vector<float> X(2, 0.0f);
    ASSERT_TRUE(GreenFunctionCalculation::get_excitation_values(X, info, points, 0));
    EXPECT_EQ(info.m_mapExcitation["640"].m_fAmplitude, 1.0f); // 0 is used as 1 and stays 1
    // Independently: the source below the centre moves onto the plane of its nearest triangle
    // (all four centres are equally near; the first is taken, its stored normal (0, 0, −1)
    // pointing into the subject), its isotropic point one transport length δ = 1.2 / μs′ along
    // the normal, into the subject, and its image 2 zb + δ the other way, outside.
    ASSERT_NEAR(info.m_oMesh.normals[0].z, -1.0, 1e-9);
    const Band oExcitation(0.03, 1.2, 0.493478);
    const Point3 S{0.0, 0.0, 0.0};
    const Point3 P1{0.0, 0.0, -oExcitation.delta}, P2{0.0, 0.0, 2.0 * oExcitation.zb + oExcitation.delta};
    for (int j = 0; j < 2; ++j) {
        const Point3 p{points[size_t(j)].x, points[size_t(j)].y, points[size_t(j)].z};
        const double dExpected = blendedSourceLight(oExcitation, p, P1, P2, S);
        EXPECT_NEAR(X[j], dExpected, 1e-3 * std::fabs(dExpected)) << "point " << j;
    }
    // A second call adds into the vector.
    ASSERT_TRUE(GreenFunctionCalculation::get_excitation_values(X, info, points, 0));
    EXPECT_NEAR(X[1], 2.0 * blendedSourceLight(oExcitation, {2, 1, -4}, P1, P2, S), 2e-3 * std::fabs(X[1]));
    VTNT::Vector<float> wrongLength(3, 0.0f);
    EXPECT_FALSE(GreenFunctionCalculation::get_excitation_values(wrongLength, info, points, 0));

    fVolumeGrid grid = activeGrid(2, 1, 1, IA3D::mesh::_Point(0, 0, -3));
    std::vector<std::vector<unsigned long>> samples{{0, 4}};
    info.m_bNormalizeByTransmission = 0;
    VTNT::Matrix<float> plain;
    ASSERT_TRUE(GreenFunctionCalculation::QTOM_build_G(plain, info, samples, grid));
    ASSERT_EQ(plain.num_rows(), 2);
    // With normalisation every row is divided by its sample's transmission, or zeroed without it.
    info.m_bNormalizeByTransmission = 1;
    VTNT::Matrix<float> normalised;
    ASSERT_TRUE(GreenFunctionCalculation::QTOM_build_G(normalised, info, samples, grid));
    std::vector<unsigned long> indices{0, 4};
    VTNT::Vector<float> T(2, 0.0f);
    ASSERT_TRUE(GreenFunctionCalculation::get_transmission_values(T, info, 0, indices));
    // Independently, at the emission band (μa 0.02, μs′ 1.0): the corner sees the source's point
    // at a grazing angle (d / r = 1.2 / 14.2 ≤ 0.1) and gets nothing; the centre, straight
    // above it, the boundary form 1.2 mm from it.
    const Band oEmission(0.02, 1.0, 0.493478);
    EXPECT_EQ(T[0], 0.0f);
    const double r = oEmission.delta;
    const double dCentre = (std::exp(-oEmission.muEff * r) / r - std::exp(r / oEmission.zb) * exactE1(oEmission.k * r) / oEmission.zb)
        / (2.0 * M_PI * oEmission.D);
    ASSERT_GT(dCentre, 0.0);
    EXPECT_NEAR(T[1], dCentre, 1e-3 * dCentre);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(normalised[0][j], 0.0f) << "a sample without transmission gets an all-zero row";
        EXPECT_NEAR(normalised[1][j], plain[1][j] / dCentre, 1e-3 * std::fabs(plain[1][j] / dCentre));
    }
}

TEST(GreenFunction, EpiIllumination_RefractedBeamSourceAtEveryVisibleVertex)
{
    GreenFunctionCalculation::InitilizeLookupTable(0.1f, 0.002f, 100000);
    // A plane tilted by 30 degrees about the y axis (z = −tan 30° x), its point normals pointing
    // into the subject below it, seen from the camera straight above: every vertex is lit.
    Recon3DInfoEPI info;
    const double dTan = std::tan(M_PI / 6.0);
    const double afCorners[5][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {0, 0}};
    for (const auto& c : afCorners)
        info.m_oMesh.add_point(IA3D::mesh::_Point(c[0], c[1], -dTan * c[0]));
    for (const auto& t : {std::array<int, 3>{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}})
        info.m_oMesh.add_triangle(IA3D::mesh::_Triangle(t[0], t[1], t[2]));
    info.m_oMesh.calculate_normals();
    info.m_oMesh.calculate_bounding_box();
    ASSERT_EQ(info.m_oMesh.point_normals.size(), 5u);
    // Into the subject: the normal of the tilted plane pointing down, (−sin 30°, 0, −cos 30°).
    const IA3D::mesh::_Vector N = info.m_oMesh.point_normals[4];
    ASSERT_NEAR(N.x, -0.5, 1e-6);
    ASSERT_NEAR(N.z, -std::sqrt(3.0) / 2.0, 1e-6);
    info.m_dFieldOfView = 3.0;
    info.m_fIndexOfRefraction = 1.4f;
    info.m_fReflectionCoef = 0.493478f;
    info.m_mapExcitation["640"] = WavelengthParams{0.03f, 1.2f, 0.0f};
    info.m_mapImageScale["640"] = 2.0f;
    info.m_vecImages.append(EPIImageInfo{QStringLiteral("700"), QStringLiteral("640")});

    const std::vector<IA3D::mesh::_Point> points{{0, 0, -4}, {1.5, -1, -6}};
    VTNT::Vector<float> X(2, 0.0f);
    ASSERT_TRUE(GreenFunctionCalculation::get_epi_excitation_values(X, info, points, 0));
    EXPECT_EQ(info.m_mapExcitation["640"].m_fAmplitude, 1.0f);

    // Independently: at each vertex the vertical beam refracts by Snell's law into the tissue
    // (incidence 30°, refraction asin(sin 30° / 1.4)), its isotropic point δ along the refracted
    // direction, the image point beyond the surface along the outward normal.
    const Band o(0.03, 1.2, 0.493478);
    const double thetaI = M_PI / 6.0, thetaT = std::asin(std::sin(thetaI) / 1.4);
    // The beam (0, 0, −1) turned towards the inward normal by θi − θt about the y axis.
    const double alpha = thetaI - thetaT;
    const Point3 dr{-std::sin(alpha), 0.0, -std::cos(alpha)};
    const Point3 no{-N.x, -N.y, -N.z};
    const double dAlong = 2.0 * o.delta * std::fabs(dr.x * no.x + dr.z * no.z) + 2.0 * o.zb;
    ASSERT_NEAR(dr.x * N.x + dr.z * N.z, std::cos(thetaT), 1e-9) << "the refracted beam makes θt with the normal";
    for (int j = 0; j < 2; ++j) {
        double dExpected = 0.0;
        for (const auto& c : afCorners) {
            const Point3 P{c[0], c[1], -dTan * c[0]};
            const Point3 P1{P.x + o.delta * dr.x, P.y, P.z + o.delta * dr.z};
            const Point3 P2{P1.x + dAlong * no.x, P1.y + dAlong * no.y, P1.z + dAlong * no.z};
            dExpected += blendedSourceLight(o, {points[size_t(j)].x, points[size_t(j)].y, points[size_t(j)].z}, P1, P2, P1);
        }
        dExpected *= 2.0; // the image's scale factor times the amplitude 1
        EXPECT_NEAR(X[j], dExpected, 1e-3 * std::fabs(dExpected)) << "point " << j;
    }
    VTNT::Vector<float> wrongLength(3, 0.0f);
    EXPECT_FALSE(GreenFunctionCalculation::get_epi_excitation_values(wrongLength, info, points, 0));
    EXPECT_FALSE(GreenFunctionCalculation::get_epi_excitation_values(X, info, points, 1));
}
