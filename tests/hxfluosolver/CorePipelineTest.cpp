// The fluorescence NNLS core on a point fluorophore in a homogeneous slab: where the solution
// lies and how much it holds, the ensemble runs and passes it makes, and the failures that must
// end a run cleanly.

#include "SlabFixture.h"

#include "core/QTOM_Core_NNLS.h"

#include "hxrecon3d/solver/ReconGUIParameter.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QObject>

#include <atomic>
#include <limits>

namespace {

// Works as a set of overrides: only the keys in the default table are walked, so a key in changes
// that has no default here is dropped without notice. A new solver parameter must be added to the
// defaults before a test can vary it.
QMap<QString, ReconGUIParameter> parameters(const QMap<QString, QString>& changes = {})
{
    const QMap<QString, QString> defaults = {
        {"StartVsize", "5"}, {"DampReduce", "100"}, {"ExcMethod", "0"}, {"TransMethod", "3"},
        {"ExcSkip", "1"},    {"CorrThresh", "0.8"}, {"NRefine", "3"},   {"ShowOnlySampled", "0"},
        {"Damp1st", "5"},
    };
    QMap<QString, ReconGUIParameter> map;
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        ReconGUIParameter p;
        p.m_strValue = changes.value(it.key(), it.value());
        map.insert(it.key(), p);
    }
    return map;
}

// Plain copies of what the core reports, so the checks can run after the core and its buffers are
// gone. The centre keeps its default value when the recovered sum is not positive.
struct Outcome {
    bool ok = false;
    double sum = 0.0;
    IA3D::mesh::_Point centre;
    int solves = 0;
    float chi2 = 0.0f;
    int skip = -1;
    std::vector<std::vector<float>> simulated;
};

/// The starting grid's active voxel centre nearest (0, 0, 10).
IA3D::mesh::_Point startCentre(Recon3DInfoQTOM& info)
{
    // The 5.0f matches the default StartVsize of "5". A source on a voxel centre of this grid can
    // be represented by a single unknown on the first pass; change one value and the other has to
    // follow.
    fVolumeGrid grid;
    grid.generateVolumeGridwithinSurface(info.m_oMesh, 5.0f, 1.0f / 0.9f, 0.0f, 1.0);
    grid.set3DROI({{-17.5, 17.5}, {-12.5, 12.5}, {0.0, 20.0}});
    IA3D::mesh::_Point best;
    double dBest = std::numeric_limits<double>::max();
    for (const auto& c : grid.getActiveVoxelCenters()) {
        // Squared distances are enough to rank the centres. The strict comparison below keeps the
        // first of several equally near ones.
        const double d = c.x * c.x + c.y * c.y + (c.z - 10) * (c.z - 10);
        if (d < dBest) {
            dBest = d;
            best = c;
        }
    }
    return best;
}

// Feeds the core from local copies, so the fixture's data can serve several runs in one test. The
// buffers and the parameter table are declared before the core, which is handed references and a
// pointer to them, and so outlive it.
Outcome run(Recon3DInfoQTOM& info, const std::vector<std::vector<float>>& measured,
            QMap<QString, ReconGUIParameter> params, const std::atomic<bool>* pStop = nullptr)
{
    Outcome out;
    std::vector<std::vector<float>> meas = measured;
    out.simulated.assign(meas.size(), std::vector<float>(info.m_oMesh.points.size(), 0.0f));
    std::vector<std::vector<float>> weights(meas.size(), std::vector<float>(info.m_oMesh.points.size(), 1.0f));
    std::vector<std::vector<SampledVertices>> samples(meas.size());
    for (size_t s = 0; s < meas.size(); ++s)
        for (size_t v = 0; v < meas[s].size(); ++v)
            if (meas[s][v] > 0.0f) {
                // Only vertices with a positive density become samples; setting a density to zero
                // is therefore how a test takes a vertex out of the data.
                SampledVertices sv;
                sv.m_nVertexIndex = int32_t(v);
                sv.m_dPhotonDensity = meas[s][v];
                sv.m_dNormalizedDensity = 1.0;
                samples[s].push_back(sv);
            }
    bool bWeights = false;
    QTOM_Core_NNLS core(info, out.simulated, meas, weights, &params, samples, bWeights);
    core.setStopFlag(pStop);
    out.ok = core.run_Reconstruction(nullptr);
    // The counters and the volume are read whether or not the run succeeded, because the failure
    // tests check how many solves were made.
    out.solves = core.solveCount();
    out.chi2 = core.getChi2();
    out.skip = core.getExcitationSkip();
    fVolumeGrid result;
    core.getSourceVolume(result);
    const auto centres = result.getActiveVoxelCenters();
    const VTNT::Vector<float> values = result.getActiveVoxelData();
    // Centroid of the voxels weighted by their values: a value of 3 at x = 0 and 1 at x = 4 give a
    // sum of 4 and a centre at x = 1. The loop stops at the shorter of the two lists.
    double sx = 0, sy = 0, sz = 0;
    for (size_t m = 0; m < centres.size() && int(m) < values.dim(); ++m) {
        out.sum += values[int(m)];
        sx += values[int(m)] * centres[m].x;
        sy += values[int(m)] * centres[m].y;
        sz += values[int(m)] * centres[m].z;
    }
    if (out.sum > 0)
        out.centre = IA3D::mesh::_Point(sx / out.sum, sy / out.sum, sz / out.sum);
    return out;
}

double distance(const IA3D::mesh::_Point& a, const IA3D::mesh::_Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The framework builds a new fixture for each test, so changes to info do not leak between tests.
// The order in SetUp matters: the mesh must exist before a source is picked from it, and the
// source before the data is simulated.
struct SlabCase : ::testing::Test {
    Recon3DInfoQTOM info;
    IA3D::mesh::_Point source;
    std::vector<std::vector<float>> data;
    const double q = 1e4;
    void SetUp() override
    {
        slab::fill(info);
        source = startCentre(info);
        data = slab::measured(info, source, q, slab::topVertices(info.m_oMesh));
        // The expected solve counts in the tests are worked out from these nine images.
        ASSERT_EQ(data.size(), 9u);
    }
};

} // namespace

TEST_F(SlabCase, RunReconstruction_EnsemblesWithCorrelation_PointSourceFoundAndStrengthKept)
{
    const Outcome o = run(info, data, parameters());
    ASSERT_TRUE(o.ok);
    // Nine leave-out runs of two passes and the full problem in three.
    EXPECT_EQ(o.solves, 9 * 2 + 3);
    EXPECT_EQ(o.skip, 1);
    // 1.25 is a quarter of the 5 mm starting voxel.
    EXPECT_LT(distance(o.centre, source), 1.25) << o.centre.x << " " << o.centre.y << " " << o.centre.z;
    EXPECT_NEAR(o.sum, q, 0.1 * q);
    // The simulated densities exist where a density was measured, and nowhere else.
    double dMax = 0.0;
    for (size_t s = 0; s < o.simulated.size(); ++s)
        for (size_t v = 0; v < o.simulated[s].size(); ++v) {
            if (data[s][v] <= 0.0f) {
                EXPECT_EQ(o.simulated[s][v], 0.0f);
            }
            // Tracks the peak over all images, since the zero checks above would also pass on a
            // result that is zero everywhere.
            dMax = std::max(dMax, double(o.simulated[s][v]));
        }
    EXPECT_GT(dMax, 0.0);
}

TEST_F(SlabCase, RunReconstruction_WithoutEnsemblesOrOnePass_NoOutOfRangeCorrelation)
{
    struct Case {
        const char* skip;
        const char* refine;
        int solves;
        double tolerance;
    };
    // Solves are ensemble runs times their passes, plus the passes of the full problem. Skip 0
    // leaves just the 3 full passes; skip 1 with one pass gives 9 * 1 + 1 = 10; skip 4 gives three
    // ensemble runs, nine images in steps of four rounded up.
    const Case cases[] = {{"0", "3", 3, 1.25}, {"1", "1", 10, 2.5}, {"4", "2", 3 * 1 + 2, 2.5}};
    for (const Case& c : cases) {
        const Outcome o = run(info, data, parameters({{"ExcSkip", c.skip}, {"NRefine", c.refine}}));
        ASSERT_TRUE(o.ok) << c.skip << "/" << c.refine;
        EXPECT_EQ(o.solves, c.solves) << c.skip << "/" << c.refine;
        EXPECT_LT(distance(o.centre, source), c.tolerance) << c.skip << "/" << c.refine;
        EXPECT_NEAR(o.sum, q, 0.3 * q) << c.skip << "/" << c.refine;
    }
}

TEST_F(SlabCase, RunReconstruction_ServesTheCallingThreadsEventsAtEachEnsembleRun)
{
    // A request queued to the calling thread before the run (here one that asks the run to stop)
    // is served at the first ensemble run, so the run ends before its first solve.
    std::atomic<bool> bStop{false};
    QObject oContext;
    int nServed = 0;
    // A queued call runs only when this thread processes events, and the test itself never does so
    // before the checks. A count of 1 therefore shows that run() served the request.
    QMetaObject::invokeMethod(
        &oContext,
        [&]() {
            ++nServed;
            bStop = true;
        },
        Qt::QueuedConnection);
    const Outcome o = run(info, data, parameters(), &bStop);
    EXPECT_EQ(nServed, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.solves, 0);
    // Without a request the same run goes through all its solves.
    const Outcome oFull = run(info, data, parameters());
    EXPECT_TRUE(oFull.ok);
    EXPECT_EQ(oFull.solves, 9 * 2 + 3);
}

TEST_F(SlabCase, RunReconstruction_RefusedInputs)
{
    // Another kind of input.
    Recon3DInfo plain;
    // Same mesh as the fixture, but held in the base type.
    plain.m_oMesh = info.m_oMesh;
    std::vector<std::vector<float>> sim(1), meas(1, std::vector<float>(3, 1.0f)), w(1);
    std::vector<std::vector<SampledVertices>> samples(1, std::vector<SampledVertices>(1));
    QMap<QString, ReconGUIParameter> params = parameters();
    bool bWeights = false;
    QTOM_Core_NNLS wrongKind(plain, sim, meas, w, &params, samples, bWeights);
    EXPECT_FALSE(wrongKind.run_Reconstruction(nullptr));
    EXPECT_EQ(wrongKind.solveCount(), 0);

    // No transillumination position.
    Recon3DInfoQTOM none = info;
    // Works on a copy, so the fixture's info keeps its sources for the runs below.
    for (QTOMImageInfo& image : none.m_vecImages)
        image.m_listSources.clear();
    EXPECT_FALSE(run(none, data, parameters()).ok);

    // A stop request before the first run.
    std::atomic<bool> stop{true};
    const Outcome stopped = run(info, data, parameters(), &stop);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.solves, 0);

    // Voxels of 1 mm: more unknowns than data on the first pass.
    std::vector<std::vector<float>> few = data;
    // Leaves at most 40 samples per image, 9 * 40 = 360 in all, while 1 mm voxels fill a volume
    // with about 125 times as many unknowns as 5 mm ones.
    for (auto& image : few)
        for (size_t v = 40; v < image.size(); ++v)
            image[v] = 0.0f;
    EXPECT_FALSE(run(info, few, parameters({{"StartVsize", "1"}})).ok);
}

TEST_F(SlabCase, ParameterMissingFromTheTable_LoggedAndReadAsNothing)
{
    // Created before the core so that it is in place when the lookup logs.
    hxtest::PostedLogEntries oLog;
    std::vector<std::vector<float>> sim(1), meas(1, std::vector<float>(3, 1.0f)), w(1);
    std::vector<std::vector<SampledVertices>> samples(1);
    QMap<QString, ReconGUIParameter> params = parameters();
    bool bWeights = false;
    QTOM_Core_NNLS core(info, sim, meas, w, &params, samples, bWeights);
    EXPECT_EQ(core.getParameterValue(QStringLiteral("StartVsize")), QStringLiteral("5"));
    EXPECT_TRUE(core.getParameterValue(QStringLiteral("Absent")).isEmpty());
    int nLogged = 0;
    // Each comparison adds 0 or 1, so this counts the entries that match in both level and text.
    for (const auto& e : oLog.entries())
        nLogged += e.first == 3 && e.second == QStringLiteral("QTOMART: Unable to find parameter Absent !");
    EXPECT_EQ(nLogged, 1);
}
