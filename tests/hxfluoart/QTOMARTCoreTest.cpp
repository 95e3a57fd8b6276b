// The fluorescence ART core on the slab: the reconstruction region under the spots, the sweeps'
// stop request and a run without sweeps.

#include "SlabFixture.h"

#include "core/QTOMARTRules.h"
#include "core/QTOM_Core_ART.h"

#include "hxrecon3d/solver/ReconGUIParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

// Feeds the ART core a synthetic slab lit by a point source at (0, 0, 10) and checks the voxel
// region it builds, its stop flag and its row order. SlabRun carries the input of one run:
// densities measured at the top vertices become samples, next to empty simulated maps and a
// parameter map of texts. A test may change spots or samples before it builds the core from them.
// The last test skips the core and calls qtomArtSweeps on a hand-made system of two rows.
QMap<QString, ReconGUIParameter> parameters(int nSweeps)
{
    QMap<QString, ReconGUIParameter> map;
    const std::pair<const char*, QString> values[] = {
        {"EqualityThreshold", QStringLiteral("5.0")}, {"UseInequality", QStringLiteral("0")},
        {"TotalIteration", QString::number(nSweeps)}, {"RARTIteration", QStringLiteral("10")},
        {"ShowOnlySampled", QStringLiteral("0")},
    };
    for (const auto& v : values)
        map[QString::fromLatin1(v.first)].m_strValue = v.second;
    return map;
}

/// Every top vertex of image i sampled, with its density and its share of the image's largest.
std::vector<std::vector<SampledVertices>> samplesOf(const std::vector<std::vector<float>>& measured,
                                                    const std::vector<unsigned long>& vertices)
{
    std::vector<std::vector<SampledVertices>> out(measured.size());
    for (size_t i = 0; i < measured.size(); ++i) {
        float largest = 0.0f;
        for (unsigned long v : vertices)
            largest = std::max(largest, measured[i][v]);
        // Vertices at 0 are skipped, so the divisor is above 0 whenever the division runs, and an
        // image without a positive vertex keeps an empty list. Densities 50 and 200 give the
        // shares 0.25 and 1.
        for (unsigned long v : vertices)
            if (measured[i][v] > 0.0f)
                out[i].push_back(SampledVertices{int(v), double(measured[i][v]), double(measured[i][v] / largest)});
    }
    return out;
}

struct SlabRun {
    Recon3DInfoQTOM info;
    std::vector<std::vector<float>> measured, simulated;
    std::vector<std::vector<SampledVertices>> samples;
    QMap<QString, ReconGUIParameter> params;

    explicit SlabRun(int nSweeps, double dStep = 4.0)
    {
        // The mesh has to be filled first: the top vertices, the densities and the size of the
        // simulated maps are all taken from it.
        slab::fill(info, dStep);
        std::vector<unsigned long> top = slab::topVertices(info.m_oMesh);
        measured = slab::measured(info, IA3D::mesh::_Point(0, 0, 10), 1e4, top);
        simulated.assign(measured.size(), std::vector<float>(info.m_oMesh.points.size(), 0.0f));
        samples = samplesOf(measured, top);
        params = parameters(nSweeps);
    }
};

} // namespace

TEST(QTOMARTCore, Region_SpotsWidenedByTwoAndAHalfMillimetres_ZFromTheStage)
{
    SlabRun r(0);
    // Spots from x −10 to 10 and y 0 to 5.
    int k = 0;
    for (QTOMImageInfo& image : r.info.m_vecImages) {
        image.m_listSources.first().m_dX = -10.0 + 10.0 * (k % 3);
        // The integer division steps y once per three images: k = 5 gives x = 10 and y = 2.5. The
        // densities in r were computed before the spots moved, so this test checks the region and
        // the floor, not where the source is found.
        image.m_listSources.first().m_dY = 2.5 * (k / 3);
        ++k;
    }
    QTOM_Core_ART core(r.info, r.simulated, r.measured, &r.params, r.samples);
    ASSERT_TRUE(core.run_Reconstruction(nullptr));
    const auto centres = core.volumeGrid()->getActiveVoxelCenters();
    ASSERT_FALSE(centres.empty());
    // Each minimum starts high and each maximum low, so the first centre replaces both.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
    for (const auto& c : centres) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        z0 = std::min(z0, c.z), z1 = std::max(z1, c.z);
    }
    // 1 mm voxels: the centres lie inside the region, the outermost within a voxel of its edges.
    EXPECT_GE(x0, -12.5);
    EXPECT_LT(x0, -11.5);
    EXPECT_LE(x1, 12.5);
    EXPECT_GT(x1, 11.5);
    // The spots span y 0 to 5, and 2.5 mm more on either side gives −2.5 to 7.5.
    EXPECT_GE(y0, -2.5);
    EXPECT_LT(y0, -1.5);
    EXPECT_LE(y1, 7.5);
    EXPECT_GT(y1, 6.5);
    EXPECT_GE(z0, 0.0);
    EXPECT_LE(z1, 20.0);
    EXPECT_GT(z1, 18.0);
    // No sweep: the start projection of the first row, floored, fills the grid.
    const VTNT::Vector<float> x = core.volumeGrid()->getActiveVoxelData();
    float largest = 0.0f;
    for (int i = 0; i < x.dim(); ++i)
        largest = std::max(largest, x[i]);
    // An all-zero solution would meet the floor check below trivially, so it is ruled out first.
    ASSERT_GT(largest, 0.0f);
    for (int i = 0; i < x.dim(); ++i)
        EXPECT_GE(double(x[i]), double(largest) * 1e-10 * (1 - 1e-6));
}

TEST(QTOMARTCore, StopRequested_SweepsEndAndTheRunFails)
{
    SlabRun r(10);
    // The flag is up before the run starts, so the ten sweeps requested have no chance to finish.
    std::atomic<bool> stop{true};
    QTOM_Core_ART core(r.info, r.simulated, r.measured, &r.params, r.samples);
    core.setStopFlag(&stop);
    EXPECT_FALSE(core.run_Reconstruction(nullptr));
    EXPECT_TRUE(core.wasStopped());
    stop = false;
    // The same input with the flag lowered succeeds, which ties the failure above to the flag
    // alone.
    QTOM_Core_ART again(r.info, r.simulated, r.measured, &r.params, r.samples);
    again.setStopFlag(&stop);
    EXPECT_TRUE(again.run_Reconstruction(nullptr));
    EXPECT_FALSE(again.wasStopped());
}

TEST(QTOMARTCore, AccessOrder_ImagesInterleavedInFarthestPointOrderOfTheirSpots)
{
    SlabRun r(0);
    // Three images of two samples each, spots at x 0, 10 and 3.
    r.info.m_vecImages = r.info.m_vecImages.mid(0, 3);
    const double xs[] = {0.0, 10.0, 3.0};
    for (int i = 0; i < 3; ++i)
        r.info.m_vecImages[i].m_listSources.first().m_dX = xs[i];
    // The sample lists are cut to match the three images; two entries each give them the rows 0–1,
    // 2–3 and 4–5.
    r.samples.resize(3);
    for (auto& lst : r.samples)
        lst.resize(2);
    QTOM_Core_ART core(r.info, r.simulated, r.measured, &r.params, r.samples);
    // The spot at 10 lies farthest from the one at 0, so the images go 0, 1, 2. Their first rows
    // 0, 2, 4 come before their second rows 1, 3, 5.
    const VTNT::Vector<long> order = core.getAccessOrder();
    std::vector<long> got(order.data(), order.data() + order.dim());
    EXPECT_EQ(got, (std::vector<long>{0, 2, 4, 1, 3, 5}));
}

TEST(QTOMARTCore, Sweeps_SubnormalsFlushedOnlyWhileTheyRun)
{
    // Weighted sweeps drive most elements towards 0: they run with subnormals flushed, and the
    // thread's floating-point mode is back to normal afterwards.
    VTNT::Matrix<float> G(2, 3, 0.0f);
    const float rows[2][3] = {{1.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 1.0f}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            G[i][k] = rows[i][k];
    VTNT::Vector<float> b(2, 1.0f), t(2, 1.0f);
    VTNT::Vector<long> order(2, 0L);
    order[1] = 1;
    QTOMArtParameters p;
    p.totalIterations = 50;
    p.plainIterations = 0;
    bool bStopped = false;
    const VTNT::Vector<float> x = qtomArtSweeps(G, b, t, order, p, nullptr, nullptr, bStopped);
    ASSERT_EQ(x.dim(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(x[k]) && x[k] >= 0.0f) << k;
    // volatile keeps the compiler from working out the division in advance, so it runs in the
    // thread's current floating-point mode. A quarter of 1e-38 is about 2.5e-39, which a float
    // holds only as a subnormal; with flushing still on it would read 0.
    volatile float fTiny = 1e-38f;
    volatile float fHalf = fTiny / 4.0f;
    EXPECT_GT(fHalf, 0.0f) << "subnormal results are flushed after the sweeps";
}
