// The NNLS widget and core on a point source 5 mm below the top of a slab: noise-free surface data
// from the forward model, sampled and reconstructed with the defaults on a grid refined to 1.25 mm.

#include "AnalysisTestSupport.h"
#include "SlabFixture.h"

#include "core/BTOM_Core_NNLS.h"
#include "widget/BTOMNNLS.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace {

// Both kinds of synthetic data are scaled by this strength, and the recovered total is compared
// with it, so the tolerances of 10 % and 30 % are fractions of the same number.
constexpr double kStrength = 1e6;

/// The photon density on the surface of a half-space with a Robin boundary, in double precision:
/// the source and its mirror image minus the line of images beyond the mirror weighted by
/// e^(−l/zb), integrated numerically, for a point source at depth \a depth and lateral distance
/// \a rho (mm). Independent of the solvers' kernel.
double exactRobin(const WavelengthParams& band, double R, double depth, double rho)
{
    // Absorption plus reduced scattering, despite the name: 0.02 and 1.0 give 1.02, hence D = 1 /
    // 3.06 = 0.3268.
    const double mus = double(band.m_fMua) + double(band.m_fMusp);
    const double D = 1.0 / (3.0 * mus);
    const double mu = std::sqrt(3.0 * double(band.m_fMua) * mus);
    // R must stay below 1, where the quotient diverges. With R = 0.493478 and a sum of 1.02 the
    // factor is 2.9485 and zb is 0.6536 * 2.9485 = 1.927 mm.
    const double zb = 2.0 / (3.0 * mus) * (1.0 + R) / (1.0 - R);
    const auto g = [mu](double r) { return std::exp(-mu * r) / r; };
    // Simpson's rule over l in [0, 40 zb]; the weight is below e^−40 beyond.
    const int n = 4000;
    // The step is zb / 100, so the exponential weight falls by about 1 % per step. Simpson's rule
    // needs n to be even; an odd n would give the last interval the wrong weights.
    const double h = 40.0 * zb / n;
    double integral = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double l = i * h;
        // Moving along the image line by l only adds to the depth as seen from the surface point.
        // The distance cannot become 0 while the depth is positive, so g is finite over the whole
        // range.
        const double f = std::exp(-l / zb) * g(std::hypot(rho, depth + l));
        integral += f * (i == 0 || i == n ? 1.0 : (i % 2 ? 4.0 : 2.0));
    }
    integral *= h / 3.0;
    // On the surface the source and its mirror image are equally far away, which gives 2 g. The
    // weight e^(−l/zb) integrates to zb, so the factor 2 / zb gives the line of images a total
    // weight of 2 as well; g falls with distance, so the difference stays positive.
    return (2.0 * g(std::hypot(rho, depth)) - 2.0 / zb * integral) / (4.0 * M_PI * D);
}

/// The total and the intensity-weighted centre of the grid's active voxels; false without any.
bool centreOfMass(const fVolumeGrid& grid, double& sum, double& cx, double& cy, double& cz)
{
    // Centres and intensities are paired by index, so both lists must follow the same order of
    // active voxels.
    const std::vector<IA3D::mesh::_Point> centres = grid.getActiveVoxelCenters();
    const VTNT::Vector<float> x = grid.getActiveVoxelData();
    sum = cx = cy = cz = 0.0;
    for (size_t i = 0; i < centres.size(); ++i) {
        sum += x[int(i)];
        cx += x[int(i)] * centres[i].x;
        cy += x[int(i)] * centres[i].y;
        cz += x[int(i)] * centres[i].z;
    }
    // Written as a negation so that a NaN total is refused too. On this return the three
    // coordinates hold undivided sums and must not be used as a centre.
    if (!(sum > 0.0))
        return false;
    cx /= sum;
    cy /= sum;
    cz /= sum;
    return true;
}

// A complete synthetic experiment: the constructor picks the source, computes the surface data of
// two wavelengths with one of two kernels and hands everything to the widget. It does not run the
// solver, so a test can still change settings or request a stop first.
struct PointSourceRun {
    IA3D::mesh mesh = slab::box(60, 40, 20, 2);
    IA3D::mesh::_Point source;
    BTOMNNLS widget;

    explicit PointSourceRun(bool bExactKernel = false)
    {
        Recon3DInfo info = slab::input(mesh);
        // The source sits at the centre of the starting grid's voxel nearest (0, 0, 15).
        fVolumeGrid grid;
        EXPECT_TRUE(grid.generateVolumeGridwithinSurface(mesh, 5.0f, 1.0f / 1.0f, 1.0f, 1.0));
        // The strict comparison below keeps the first of several equally near voxels, so the
        // source position follows the order of the grid when there is a tie.
        double best = 1e30;
        for (const auto& c : grid.getActiveVoxelCenters()) {
            const double d = std::hypot(std::hypot(c.x, c.y), c.z - 15.0);
            if (d < best) {
                best = d;
                source = c;
            }
        }
        const std::vector<unsigned long> top = slab::topVertices(mesh, 20.0);
        // One value per mesh vertex and wavelength. Only top vertices are filled below; the rest
        // stay 0, which the first test treats as not measured.
        std::vector<std::vector<float>> measured(2, std::vector<float>(mesh.points.size(), 0.0f));
        const QStringList bands = info.m_mapWavelengths.keys();
        // The flag in the loop condition makes this loop run zero times for forward-model data,
        // and its negation does the same to the loop further down, so exactly one of them fills
        // the array.
        for (unsigned long k = 0; k < 2 && bExactKernel; ++k)
            for (const unsigned long v : top) {
                const auto& p = mesh.points[v];
                // The kernel is for a source of unit strength, hence the factor. The depth is the
                // height of the top vertex above the source.
                measured[k][v] = float(kStrength * exactRobin(info.m_mapWavelengths.value(bands[int(k)]),
                                                              double(info.m_fReflectionCoef), p.z - source.z,
                                                              std::hypot(p.x - source.x, p.y - source.y)));
            }
        // The forward model returns values in the order of the vertex list, so entry i has to be
        // written back to mesh vertex top[i], not to vertex i.
        for (unsigned long k = 0; k < 2 && !bExactKernel; ++k) {
            VTNT::Vector<float> strength(1, float(kStrength));
            std::vector<unsigned long> vertices = top;
            VTNT::Vector<float> values(int(top.size()), 0.0f);
            EXPECT_TRUE(GreenFunctionCalculation::get_emission_values(values, info, k, {source}, strength, vertices));
            for (size_t i = 0; i < top.size(); ++i)
                measured[k][top[i]] = values[int(i)];
        }
        *widget.m_pReconInfo = info;
        widget.m_oIAMesh = mesh;
        widget.m_vMeasuredPhotonDensity = measured;
    }
};

} // namespace

TEST(LumNNLSReconstruction, PointSource_NoiseFree_FoundAtItsPositionWithItsStrength)
{
    PointSourceRun run;
    ASSERT_TRUE(run.widget.setupGUIParamsters());
    EXPECT_NEAR(run.widget.m_pReconInfo->m_fReflectionCoef, 0.493478, 1e-3);
    ASSERT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_NO_PROBLEM);

    const fVolumeGrid& grid = run.widget.m_oResultGrid;
    // A quarter of the 5 mm starting size. The value is exact in binary, so no tolerance is
    // needed.
    EXPECT_DOUBLE_EQ(grid.xGridsize, 1.25);
    double sum = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    ASSERT_TRUE(centreOfMass(grid, sum, cx, cy, cz));
    const double distance = std::sqrt((cx - run.source.x) * (cx - run.source.x) + (cy - run.source.y) * (cy - run.source.y) +
                                      (cz - run.source.z) * (cz - run.source.z));
    // The centre may be off by at most one edge of a final voxel.
    EXPECT_LE(distance, 1.25) << "centre " << cx << " " << cy << " " << cz;
    EXPECT_NEAR(sum, kStrength, 0.1 * kStrength);

    QStringList names, values;
    run.widget.getResultsOutput(names, values);
    // Stops the test before rows 0 and 4 are indexed; the exact number of rows is checked
    // separately.
    ASSERT_GE(names.size(), 5);
    EXPECT_EQ(names[0], QStringLiteral("Final voxel size (mm)"));
    EXPECT_EQ(values[0], QStringLiteral("1.25"));
    EXPECT_EQ(names.size(), 15);
    EXPECT_EQ(names[4], QStringLiteral("Damp Reduce Final"));
    EXPECT_EQ(values[4], QStringLiteral("1.00e+02"));

    // Simulated densities only where something was measured, close to the measurement.
    const auto& simulated = run.widget.m_vSimulatedPhotonDensity;
    ASSERT_EQ(simulated.size(), 2u);
    double peak = 0.0, error = 0.0;
    for (size_t v = 0; v < simulated[0].size(); ++v) {
        const float measured = run.widget.m_vMeasuredPhotonDensity[0][v];
        if (!(measured > 0.0f)) {
            EXPECT_EQ(simulated[0][v], 0.0f);
        }
        // The largest error over all vertices is compared with the peak of the image, not with the
        // local value, so dim vertices cannot dominate. Only the first wavelength is checked.
        peak = std::max(peak, double(measured));
        error = std::max(error, std::fabs(double(simulated[0][v]) - measured));
    }
    EXPECT_LT(error, 0.1 * peak);
}

TEST(LumNNLSReconstruction, PointSource_ExactRobinData_FoundNearItsPosition)
{
    // These data do not come from the solver's own kernel, so the limits are wider than in the
    // previous test: sideways still one voxel of 1.25 mm, in depth two voxels, and 30 % in
    // strength.
    PointSourceRun run(true);
    ASSERT_TRUE(run.widget.setupGUIParamsters());
    ASSERT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_NO_PROBLEM);
    const fVolumeGrid& grid = run.widget.m_oResultGrid;
    double sum = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    ASSERT_TRUE(centreOfMass(grid, sum, cx, cy, cz));
    EXPECT_LE(std::hypot(cx - run.source.x, cy - run.source.y), 1.25) << cx << " " << cy;
    EXPECT_LE(std::fabs(cz - run.source.z), 2.5) << cz;
    EXPECT_NEAR(sum, kStrength, 0.3 * kStrength);
}

TEST(BTOMCoreNNLS, Run_AllZeroFirstSolveFails)
{
    // Pass 0 is undamped: samples without light give x = 0 there, and without a fallback the run
    // fails.
    IA3D::mesh mesh = slab::box(20, 20, 10, 2);
    Recon3DInfo info = slab::input(mesh);
    std::vector<std::vector<float>> simulated(2, std::vector<float>(mesh.points.size(), 0.0f));
    std::vector<std::vector<float>> measured = simulated;
    std::vector<std::vector<SampledVertices>> samples(2);
    const std::vector<unsigned long> top = slab::topVertices(mesh, 10.0);
    // Each top vertex becomes a sample of both images, so the system has rows, but the measured
    // side is zero throughout.
    for (auto& image : samples)
        for (const unsigned long v : top) {
            SampledVertices s;
            s.m_nVertexIndex = int32_t(v);
            image.push_back(s);
        }
    QMap<QString, ReconGUIParameter> table;
    table[QStringLiteral("StartVsize")].m_strValue = QStringLiteral("5");
    table[QStringLiteral("DampReduce")].m_strValue = QStringLiteral("100");
    table[QStringLiteral("ShowOnlySampled")].m_strValue = QStringLiteral("0");
    // The failure is the solve's, named as such, and no other step's.
    const QString strSolveFailed =
        QStringLiteral("May not have enough memory to solve big matrix or the wrong matrix/sampled data");
    for (const int solver : {0, 1, 2}) {
        // Created anew for each solver, so that the expected count of one error entry belongs to
        // this run alone.
        analysistest::LogEntries oLog;
        BTOM_Core_NNLS core(info, simulated, measured, &table, samples);
        core.setNNLSSolverMethod(solver);
        EXPECT_FALSE(core.run_Reconstruction(nullptr)) << solver;
        EXPECT_EQ(oLog.count(strSolveFailed, 3), 1) << solver;
        for (const char* pszOther : {"Too many initial unknown voxels!", "Forward model error!", "Cannot generate volume grid.."})
            EXPECT_EQ(oLog.count(QString::fromLatin1(pszOther), 3), 0) << solver << " " << pszOther;
    }
}

TEST(LumNNLSReconstruction, Solvers_EachTypeReconstructsUnknownTypeFails)
{
    for (const char* solver : {"0", "1", "2"}) {
        PointSourceRun run;
        // The choice is made in the combo box and has to come before the setup call, which takes
        // the form's values over for the run.
        qobject_cast<QComboBox*>(run.widget.parameters()[QStringLiteral("NNLSSolver")].m_pWidget)
            ->setCurrentIndex(QString::fromLatin1(solver).toInt());
        ASSERT_TRUE(run.widget.setupGUIParamsters());
        EXPECT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_NO_PROBLEM) << solver;
        EXPECT_FALSE(run.widget.m_oResultGrid.getActiveVoxelList()->isEmpty()) << solver;
    }
    PointSourceRun run;
    ASSERT_TRUE(run.widget.setupGUIParamsters());
    // Written straight into the stored value, after setup, because the run reads it from there; it
    // matches none of the three types run above.
    run.widget.parameters()[QStringLiteral("NNLSSolver")].m_strValue = QStringLiteral("7");
    EXPECT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_PROCESS_FAILED);
}

TEST(LumNNLSReconstruction, StopRequest_EndsRunAsFailed)
{
    PointSourceRun run;
    ASSERT_TRUE(run.widget.setupGUIParamsters());
    // The request is made before the run starts, so this also holds reconstruct to honouring an
    // earlier request instead of resetting it. It lasts until it is cleared, after which the same
    // widget and data reconstruct normally.
    run.widget.requestStop();
    EXPECT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_PROCESS_FAILED);
    run.widget.clearStopRequest();
    EXPECT_EQ(run.widget.reconstruct(run.widget.m_vMeasuredPhotonDensity, nullptr), HXS_NO_PROBLEM);
}

TEST(BTOMCoreNNLS, Helpers_DampRegularisationAndLowIntensityTerm)
{
    IA3D::mesh mesh = slab::box(20, 20, 10, 5);
    Recon3DInfo info = slab::input(mesh);
    std::vector<std::vector<float>> simulated(1), measured(1);
    std::vector<std::vector<SampledVertices>> samples(1);
    // The helpers are called without a run, so empty images, an empty sample list and no parameter
    // table are enough here.
    BTOM_Core_NNLS core(info, simulated, measured, nullptr, samples);

    VTNT::Matrix<float> G(2, 2, 0.0f);
    G[0][0] = 4.0f;
    G[1][1] = 3.0f;
    G[1][0] = 3.0f;
    // The expected 5 is the length of column 0, sqrt(4² + 3²); column 1 has only 3. The second
    // argument divides it, so 10 gives 0.5.
    EXPECT_FLOAT_EQ(core.calculateDamp(G, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(core.calculateDamp(G, 10.0f), 0.5f);
    VTNT::Matrix<float> empty;
    EXPECT_EQ(core.calculateDamp(empty, 1.0f), 0.0f);

    VTNT::Vector<float> y(2, 8.0f);
    VTNT::Matrix<float> D = core.calculateDampingMatrix(2, 2.0f);
    // G and y grow in place from two rows to four. All rows share one scale, here 1/4: 4 becomes
    // 1, 8 becomes 2 and the damping value 2 arrives as 0.5. A common factor leaves the
    // least-squares solution unchanged, and the added right-hand sides are 0.
    core.addRegularization(G, y, D);
    ASSERT_EQ(G.num_rows(), 4);
    EXPECT_FLOAT_EQ(G[0][0], 1.0f);
    EXPECT_FLOAT_EQ(G[2][0], 0.5f);
    EXPECT_FLOAT_EQ(y[0], 2.0f);
    EXPECT_FLOAT_EQ(y[3], 0.0f);
    EXPECT_EQ(core.calculateDampingMatrix(0, 1.0f).num_rows(), 0);

    // μa 0.02, μs′ 1.0 at n 1.4: D 0.326797, μeff 0.247386, zb 1.927119.
    const double diffusion = 1.0 / (3.0 * 1.02);
    const double muEff = std::sqrt(3.0 * 0.02 * 1.02);
    EXPECT_NEAR(diffusion, 0.326797, 1e-6);
    EXPECT_NEAR(muEff, 0.247386, 1e-6);
    const double R = 0.493478;
    const double zb = 2.0 / (3.0 * 1.02) * (1.0 + R) / (1.0 - R);
    EXPECT_NEAR(zb, 1.927119, 1e-4);
    EXPECT_NEAR(BTOM_Core_NNLS::lowIntensityTerm(muEff, diffusion, zb), 2.617085e-6, 2e-9);
    // A diffusion constant of 0 has to give exactly 0, not an infinite or undefined term.
    EXPECT_EQ(BTOM_Core_NNLS::lowIntensityTerm(muEff, 0.0, zb), 0.0);
    EXPECT_EQ(core.getParameterValue(QStringLiteral("StartVsize")), QString());
}
