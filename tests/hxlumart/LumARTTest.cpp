// The ART core and widget: access order, range widening, sweeps, sampling order and rotation, the
// grid and rows of the widget, the plug-in file, and a point source found on the 1 mm grid.

#include "ParamFormChecks.h"
#include "SlabFixture.h"

#include "core/BTOM_Core_ART.h"
#include "widget/BTOMART.h"

#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxrecon3d/model/GreenFunctionCalculation.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>

#include <cmath>
#include <set>

namespace {

// The cast gives null when the parameter's editor is not a T. Callers use the result directly, so
// key and widget class must match.
template <class T> T* editor(BTOMART& w, const char* key)
{
    return qobject_cast<T*>(w.parameters()[QString::fromLatin1(key)].m_pWidget);
}

// Makes one image per count, filled with default samples, because only the lengths matter to the
// callers: {3, 1} gives two images with three samples and one.
std::vector<std::vector<SampledVertices>> samplesOf(std::initializer_list<int> counts)
{
    std::vector<std::vector<SampledVertices>> samples;
    for (const int c : counts)
        samples.emplace_back(size_t(c));
    return samples;
}

} // namespace

TEST(BTOMCoreART, AccessOrder_InterleavesImagesAndStopsAtAMissingRank)
{
    struct Case { std::initializer_list<int> counts; std::vector<long> order; };
    // Rows are numbered through the images, so {3, 3} has rows 0 to 2 in image 0 and 3 to 5 in
    // image 1. Each round takes one rank from every image and ends at the first image without it.
    // For {1, 3}, image 0 is already short at rank 1, so rows 2 and 3 are not reached and the last
    // two entries stay 0.
    const Case cases[] = {{{3, 3}, {0, 3, 1, 4, 2, 5}}, {{3, 1}, {0, 3, 1, 2}}, {{1, 3}, {0, 1, 0, 0}}, {{2}, {0, 1}}};
    for (const Case& c : cases) {
        IA3D::mesh mesh = slab::box(20, 20, 10, 5);
        Recon3DInfo info = slab::input(mesh);
        std::vector<std::vector<float>> simulated, measured;
        auto samples = samplesOf(c.counts);
        BTOM_Core_ART core(info, simulated, measured, nullptr, samples);
        const VTNT::Vector<long> order = core.getAccessOrder();
        ASSERT_EQ(size_t(order.dim()), c.order.size());
        for (int i = 0; i < order.dim(); ++i)
            EXPECT_EQ(order[i], c.order[size_t(i)]) << i;
    }
    // The range 0 to 10 is narrower than 20, so it grows about its centre 5 by 10 each way. The
    // range 0 to 30 is already wide enough and comes back unchanged.
    EXPECT_EQ(BTOM_Core_ART::widened({0, 10}, 20), std::make_pair(-5.0, 15.0));
    EXPECT_EQ(BTOM_Core_ART::widened({0, 30}, 20), std::make_pair(0.0, 30.0));
}

TEST(BTOMCoreART, Sweeps_StartProjectionAdditiveAndAbsoluteValues)
{
    IA3D::mesh mesh = slab::box(20, 20, 10, 5);
    Recon3DInfo info = slab::input(mesh);
    std::vector<std::vector<float>> simulated, measured;
    auto samples = samplesOf({2});
    QMap<QString, ReconGUIParameter> table;
    const auto set = [&table](const char* key, const char* value) {
        table[QString::fromLatin1(key)].m_strValue = QString::fromLatin1(value);
    };
    set("EqualityThreshold", "5");
    set("UseInequality", "0");
    set("CutoffThreshold", "0.01");
    set("TotalIteration", "0");
    set("RARTIteration", "3");
    // The core gets a pointer to the table, and the later set calls change what the same core
    // does. The table must therefore outlive the core, and the sweep counts take effect per run
    // rather than at construction.
    BTOM_Core_ART core(info, simulated, measured, &table, samples);
    VTNT::Matrix<float> G(2, 2, 0.0f);
    G[0][0] = 0.0f; // a first row without norm: the start uses the next row
    G[1][0] = 1.0f;
    G[1][1] = 1.0f;
    VTNT::Vector<float> y(2, 0.0f), w(2, 1.0f);
    y[0] = 1.0f;
    y[1] = 4.0f;
    VTNT::Vector<long> order(2, 0L);
    // Entry 0 is already 0 from the fill, so the order visits row 0 and then row 1.
    order[1] = 1;
    // With no sweeps the result is the start itself, the origin projected onto the first usable
    // row. Row 1 is (1, 1) with value 4 and squared norm 2, so x = 4 / 2 * (1, 1) = (2, 2).
    VTNT::Vector<float> x = core.run_Micro_ART(G, y, w, order);
    ASSERT_EQ(x.dim(), 2);
    EXPECT_FLOAT_EQ(x[0], 2.0f);
    EXPECT_FLOAT_EQ(x[1], 2.0f);

    // Additive sweeps only (R ≥ T) on a consistent system converge; all columns stay.
    G[0][0] = 1.0f;
    G[0][1] = -1.0f;
    y[0] = 1.0f; // x0 − x1 = 1, x0 + x1 = 4 → (2.5, 1.5)
    set("TotalIteration", "60");
    set("RARTIteration", "100");
    // The two rows are orthogonal. From the start (0.5, -0.5), a full step onto row 1 adds 4 / 2
    // to both unknowns and lands on (2.5, 1.5). The tolerance and the 60 sweeps leave room for
    // shorter steps.
    x = core.run_Micro_ART(G, y, w, order);
    EXPECT_NEAR(x[0], 2.5f, 1e-3);
    EXPECT_NEAR(x[1], 1.5f, 1e-3);
    // A negative sweep count runs none: the start projection onto row 0 stays.
    set("TotalIteration", "-4");
    x = core.run_Micro_ART(G, y, w, order);
    // Row 0 is (1, -1) with value 1 and squared norm 2, which gives 1 / 2 * (1, -1).
    EXPECT_FLOAT_EQ(x[0], 0.5f);
    EXPECT_FLOAT_EQ(x[1], -0.5f);
}

TEST(LumARTWidget, Construct_DefaultsRowsAndRanges)
{
    BTOMART w;
    tomotest::expectParamForm(w, false);
    auto* grid = w.findChild<QGridLayout*>(QStringLiteral("m_paramGrid"));
    ASSERT_TRUE(grid);
    QStringList labels;
    // Grid rows may have no item in column 0, and those are skipped. The labels are collected from
    // top to bottom, so the comparison below checks their order as well as their text.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (auto* item = grid->itemAtPosition(r, 0))
            labels << qobject_cast<QLabel*>(item->widget())->text();
    EXPECT_EQ(labels, (QStringList{"Angle limit(deg):", "Cutoff threshold(%):", "Data range:", "Equality threshold(%):",
                                   "Mirror XOffset:", "# of samples:", "Ordering method:", "RART iterations:",
                                   "Reuse Samples:", "Show samples:", "Total iterations:", "Inequality constraints:",
                                   "Sampling method:"}));
    EXPECT_EQ(editor<QComboBox>(w, "OrderMethod")->currentText(), QStringLiteral("Geometric"));
    EXPECT_EQ(editor<QComboBox>(w, "WeightMethod")->currentText(), QStringLiteral("IntensityWeighted"));
    EXPECT_EQ(editor<QComboBox>(w, "DataRange")->currentText(), QStringLiteral("Top view"));
    EXPECT_TRUE(editor<QCheckBox>(w, "ReuseSamples")->isChecked());
    // 600 samples fail here (the NNLS widget takes them).
    editor<QLineEdit>(w, "NumSamples")->setText(QStringLiteral("600"));
    EXPECT_FALSE(w.setupGUIParamsters());
    // Together with the rejected 600, this places the upper limit at 500 or more but below 600.
    editor<QLineEdit>(w, "NumSamples")->setText(QStringLiteral("500"));
    EXPECT_TRUE(w.setupGUIParamsters());
    // Already "Top view": the angle limit stays.
    w.setSideViewsEnabled(false);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("60"));
    // Switching side views on leaves the limit at 60. Only the switch back off is a real change,
    // and it writes 70, so the order of these calls matters.
    w.setSideViewsEnabled(true);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("60"));
    w.setSideViewsEnabled(false);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("70"));
    QStringList names, values;
    w.getResultsOutput(names, values);
    EXPECT_EQ(names.size(), 3 + 12);
    EXPECT_EQ(names[2], QStringLiteral("Index Of Refraction"));
    EXPECT_TRUE(w.getGUIParameterValue(QStringLiteral("Nope")).isEmpty());
}

TEST(LumARTWidget, Samples_RotatedNormalisedAndOrdered)
{
    BTOMART w;
    // A flat 20 by 20 grid where vertex index = x + 20 * y; the integer division gives the row.
    for (int i = 0; i < 400; ++i)
        w.m_oIAMesh.points.emplace_back(double(i % 20), double(i / 20), 0.0);
    std::vector<std::vector<float>> density(2, std::vector<float>(400, 0.0f));
    // Image 0 is lit on vertices 0 to 199 and image 1 on 200 to 399, each falling from 200 to 1.
    // The rest stay zero, which leaves exactly 200 candidates per image.
    for (int i = 0; i < 200; ++i) {
        density[0][size_t(i)] = float(200 - i);
        density[1][size_t(i + 200)] = float(200 - i);
    }
    w.parameters()[QStringLiteral("WeightMethod")].m_strValue = QStringLiteral("0");
    // Sequential, uniform, exactly n candidates: brightness order; image 1 rotated by 100 places.
    ASSERT_TRUE(w.getSamples(density, 1, false));
    ASSERT_EQ(w.sampledVertices()[0].size(), 200u);
    EXPECT_EQ(w.sampledVertices()[0][0].m_nVertexIndex, 0);
    EXPECT_EQ(w.sampledVertices()[0][1].m_nVertexIndex, 1);
    // Place 0 of image 1 takes brightness rank 100, vertex 200 + 100 = 300. Place 100 wraps round
    // to rank 0, vertex 200.
    EXPECT_EQ(w.sampledVertices()[1][0].m_nVertexIndex, 300);
    EXPECT_EQ(w.sampledVertices()[1][100].m_nVertexIndex, 200);
    for (const char* weight : {"0", "1"})
        for (int order = 0; order < 4; ++order) {
            w.parameters()[QStringLiteral("WeightMethod")].m_strValue = QString::fromLatin1(weight);
            ASSERT_TRUE(w.getSamples(density, order, true)) << order;
            for (const auto& image : w.sampledVertices())
                for (const auto& s : image) {
                    // The lower bound is strict, so a sample from the dark half, with density
                    // zero, would fail here.
                    EXPECT_GT(s.m_dNormalizedDensity, 0.0) << order;
                    EXPECT_LE(s.m_dNormalizedDensity, 1.0) << order;
                }
        }
    // "Random" is not reseeded: two calls differ.
    ASSERT_TRUE(w.getSamples(density, 2, false));
    // Declared without a reference, this is a copy, so the next getSamples call cannot change it.
    const auto first = w.sampledVertices();
    ASSERT_TRUE(w.getSamples(density, 2, false));
    bool differ = false;
    for (size_t k = 0; k < first[0].size(); ++k)
        differ = differ || first[0][k].m_nVertexIndex != w.sampledVertices()[0][k].m_nVertexIndex;
    EXPECT_TRUE(differ);
    // Geometric repeats.
    ASSERT_TRUE(w.getSamples(density, 3, false));
    const auto geometric = w.sampledVertices();
    ASSERT_TRUE(w.getSamples(density, 3, false));
    for (size_t k = 0; k < geometric[0].size(); ++k)
        EXPECT_EQ(geometric[0][k].m_nVertexIndex, w.sampledVertices()[0][k].m_nVertexIndex);
}

TEST(LumARTReconstruction, PointSource_BrightestVoxelNearTheSource)
{
    IA3D::mesh mesh = slab::box(30, 20, 10, 2);
    Recon3DInfo info = slab::input(mesh);
    const IA3D::mesh::_Point source(1.0, 0.0, 5.5); // a voxel centre of the 1 mm grid
    const std::vector<unsigned long> top = slab::topVertices(mesh, 10.0);
    std::vector<std::vector<float>> measured(2, std::vector<float>(mesh.points.size(), 0.0f));
    for (unsigned long k = 0; k < 2; ++k) {
        VTNT::Vector<float> strength(1, 1e6f);
        // A fresh copy for each call keeps top unchanged, since the loop below uses it to put
        // value i back at vertex top[i].
        std::vector<unsigned long> vertices = top;
        VTNT::Vector<float> values(int(top.size()), 0.0f);
        ASSERT_TRUE(GreenFunctionCalculation::get_emission_values(values, info, k, {source}, strength, vertices));
        for (size_t i = 0; i < top.size(); ++i)
            measured[k][top[i]] = values[int(i)];
    }
    BTOMART w;
    *w.m_pReconInfo = info;
    w.m_oIAMesh = mesh;
    w.m_vMeasuredPhotonDensity = measured;
    ASSERT_TRUE(w.setupGUIParamsters());
    ASSERT_EQ(w.reconstruct(w.m_vMeasuredPhotonDensity, nullptr), HXS_NO_PROBLEM);
    const fVolumeGrid& grid = w.m_oResultGrid;
    // The source was placed on a voxel centre for this spacing, so another grid size would
    // undermine the distance check below.
    EXPECT_DOUBLE_EQ(grid.xGridsize, 1.0);
    const auto centres = grid.getActiveVoxelCenters();
    const auto x = grid.getActiveVoxelData();
    ASSERT_FALSE(centres.empty());
    int brightest = 0;
    // Voxel data and centres share one index. The strict comparison keeps the first of equal
    // maxima.
    for (int i = 1; i < x.dim(); ++i)
        if (x[i] > x[brightest])
            brightest = i;
    const auto& c = centres[size_t(brightest)];
    // The bound of 2 mm accepts a miss of one voxel along all three axes (about 1.73) but not two
    // along one axis and one along another (about 2.24).
    EXPECT_LE(std::sqrt((c.x - source.x) * (c.x - source.x) + (c.y - source.y) * (c.y - source.y) +
                        (c.z - source.z) * (c.z - source.z)),
              2.0)
        << c.x << " " << c.y << " " << c.z;
}

TEST(LumARTPlugin, Load_ARTRootHidesOnRequest)
{
    QPluginLoader loader(QStringLiteral(HX_LUMART_MODULE));
    EXPECT_TRUE(QFileInfo(loader.fileName()).fileName().contains(QLatin1String("btom")));
    // Loads the library on first use and returns null on failure, with the reason in errorString.
    QObject* root = loader.instance();
    ASSERT_TRUE(root) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<AnalysisAlgorithmPluginBase*>(root);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->getMethodName(), QStringLiteral("ART"));
    EXPECT_FALSE(plugin->defaultPluginMethod());
    EXPECT_TRUE(plugin->defaultVisibilityForPluggin());
    plugin->setDefaultVisibilityforPlugin(false);
    EXPECT_FALSE(plugin->defaultVisibilityForPluggin());
    plugin->setDefaultVisibilityforPlugin(true);
    ASSERT_TRUE(plugin->getAnalysisPointer());
    EXPECT_EQ(plugin->getAnalysisPointer()->m_strMethodName, QStringLiteral("ART"));
    // Unloading deletes the root object, so root and plugin must not be used after this; it has to
    // stay the last step.
    EXPECT_TRUE(loader.unload());
}
