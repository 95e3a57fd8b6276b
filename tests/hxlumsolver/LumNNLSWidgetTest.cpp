// The NNLS parameter widget: its grid, validation, data-range rule, result rows, parameter element,
// sampling and photon-density mapping inputs, and its failure statuses.

#include "ParamFormChecks.h"
#include "SlabFixture.h"
#include "widget/BTOMNNLS.h"

#include "hximage/CILImage.h"

#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <set>

namespace {

// Gives null when the parameter's widget is not a T. The tests use the result without checking it,
// so key and editor type must match the form.
template <class T> T* editor(BTOMNNLS& w, const char* key)
{
    return qobject_cast<T*>(w.parameters()[QString::fromLatin1(key)].m_pWidget);
}

QStringList gridLabels(BTOMNNLS& w)
{
    // The layout is found by its object name. If it is missing, the loop ends at once and the
    // empty list fails the caller's comparison instead of crashing.
    auto* grid = w.findChild<QGridLayout*>(QStringLiteral("m_paramGrid"));
    QStringList labels;
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        if (auto* item = grid->itemAtPosition(r, 0))
            if (auto* label = qobject_cast<QLabel*>(item->widget()))
                labels << label->text();
    return labels;
}

} // namespace

TEST(LumNNLSWidget, Construct_GridInKeyOrderWithDefaults)
{
    BTOMNNLS w;
    EXPECT_EQ(w.objectName(), QStringLiteral("BTOMARTParams"));
    tomotest::expectParamForm(w, true);
    // The rows are sorted by parameter key, not by label: "# of samples:" stands between "NNLS
    // solver:" and "Reuse Samples:" because its key is NumSamples. Renaming a key can therefore
    // move its row.
    EXPECT_EQ(gridLabels(w), (QStringList{"Angle limit(deg):", "Damping reduce:", "Data range:", "L_Curve:",
                                          "Mirror XOffset:", "NNLS solver:", "# of samples:", "Reuse Samples:",
                                          "Sampling method:", "Show samples:", "Starting voxel size:"}));
    EXPECT_EQ(editor<QComboBox>(w, "DataRange")->currentText(), QStringLiteral("Top view"));
    EXPECT_EQ(editor<QComboBox>(w, "SamplingMethod")->currentText(), QStringLiteral("Uniform"));
    EXPECT_EQ(editor<QComboBox>(w, "NNLSSolver")->currentText(), QStringLiteral("TSNNLS"));
    // The data-range rule applies only to later changes.
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("60"));
    ASSERT_TRUE(w.m_pReconInfo);
}

TEST(LumNNLSWidget, DataRange_SideViewsAndSelection)
{
    BTOMNNLS w;
    // A new form stands on index 1, so this is a real change and runs the rule. The 60 it sets
    // equals the default; the 70 after the next change is what shows the rule at work.
    editor<QComboBox>(w, "DataRange")->setCurrentIndex(0);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("60"));
    editor<QComboBox>(w, "DataRange")->setCurrentIndex(1);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("70"));
    // A value typed by hand does not survive the next application of the rule.
    editor<QLineEdit>(w, "AngleLimit")->setText(QStringLiteral("65"));
    // QComboBox reports no index change when the index stays the same, so the call has to set the
    // angle itself and cannot rely on the combo box's signal.
    w.setSideViewsEnabled(false); // already "Top view": still sets 70
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("70"));
    w.setSideViewsEnabled(true);
    EXPECT_EQ(editor<QComboBox>(w, "DataRange")->currentIndex(), 0);
    EXPECT_EQ(editor<QLineEdit>(w, "AngleLimit")->text(), QStringLiteral("60"));
}

TEST(LumNNLSWidget, Validate_RangesAndZeroDampingReduction)
{
    struct Case { const char* key; const char* text; bool ok; };
    // The pairs 90 / 95 and 1000 / 1001 show that the upper limits of angle and sample count are
    // themselves allowed. For the damping reduction 0 is refused while 0.5 passes, and text that
    // is no number is refused as well.
    const Case cases[] = {{"AngleLimit", "95", false}, {"AngleLimit", "90", true}, {"DampReduce", "0", false},
                          {"DampReduce", "0.5", true}, {"NumSamples", "1000", true}, {"NumSamples", "1001", false},
                          {"StartVsize", "x", false}};
    for (const Case& c : cases) {
        // A new widget for each case, so that a value refused earlier cannot decide the result of
        // a later one.
        BTOMNNLS w;
        editor<QLineEdit>(w, c.key)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(w.setupGUIParamsters(), c.ok) << c.key << "=" << c.text;
    }
}

TEST(LumNNLSWidget, Values_UnknownKeyIsEmptyAndEscapeIgnored)
{
    BTOMNNLS w;
    EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("StartVsize")), QStringLiteral("5"));
    EXPECT_TRUE(w.getGUIParameterValue(QStringLiteral("Missing")).isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The event is marked accepted first, so the final check can only hold if the widget itself
    // ignored the key.
    escape.accept();
    QCoreApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(escape.isAccepted());
}

TEST(LumNNLSWidget, ParameterElement_RoundTripsThroughResultXml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    {
        // The block closes the writer and the file before the path is opened again, so that
        // everything written has reached the disk.
        BTOMNNLS w;
        editor<QLineEdit>(w, "StartVsize")->setText(QStringLiteral("3"));
        editor<QComboBox>(w, "SamplingMethod")->setCurrentIndex(2);
        // Takes the edited values over into the parameters before they are saved.
        ASSERT_TRUE(w.setupGUIParamsters());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CPLXMLWriter writer(&file);
        writer.writeOpenTag(QStringLiteral("HX3.0.Analysis"));
        writer.writeOpenTag(QStringLiteral("HX3.0.BTOM.Data"));
        writer.writeOpenTag(QStringLiteral("HX3.0.BTOM.Parameters"), AttrMap(QStringLiteral("PluginName"), QStringLiteral("NNLS")));
        w.saveAnalysisParamsToXML(&writer, QStringLiteral("HX3.0.BTOM.Input.Parameters"));
        writer.writeCloseTag(QStringLiteral("HX3.0.BTOM.Parameters"));
        writer.writeCloseTag(QStringLiteral("HX3.0.BTOM.Data"));
        writer.writeCloseTag(QStringLiteral("HX3.0.Analysis"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Attribute names and values are checked in the raw text, because a round trip alone would
    // still pass if writer and reader changed together.
    EXPECT_TRUE(text.contains("Index.Of.Refraction=\"1.4\""));
    EXPECT_TRUE(text.contains("Median.Filter.Size=\"0\""));
    EXPECT_TRUE(text.contains("Data.Type=\"1\""));
    // A second widget starts from its defaults, 5 and "Uniform", so the 3 and the index 2 found
    // below can only come from the file.
    BTOMNNLS w;
    CPLXMLReader reader;
    ASSERT_TRUE(reader.createXMLDocumentFormFile(path));
    reader.setRootElement();
    ASSERT_TRUE(w.readAnalysisParamsFromXML(&reader, QStringLiteral("BTOM")));
    EXPECT_EQ(editor<QLineEdit>(w, "StartVsize")->text(), QStringLiteral("3"));
    EXPECT_EQ(editor<QComboBox>(w, "SamplingMethod")->currentIndex(), 2);
}

TEST(LumNNLSWidget, Samples_MethodsCountsAndReuse)
{
    BTOMNNLS w;
    // A flat grid of 40 by 25 points. The number of points must match the length of each density
    // image.
    for (int i = 0; i < 1000; ++i)
        w.m_oIAMesh.points.emplace_back(double(i % 40), double(i / 40), 0.0);
    std::vector<std::vector<float>> density(2, std::vector<float>(1000, 0.0f));
    // 7919 shares no factor with 1000, so the values are a permutation of 1 to 1000: i = 0 gives
    // 1, i = 1 gives 920. Without ties the brightness order is unique and the expected samples can
    // be computed.
    for (int i = 0; i < 1000; ++i)
        density[0][size_t(i)] = float(1 + (i * 7919) % 1000);
    // Only 150 vertices have light, fewer than the 200 samples asked for; without reuse the image
    // contributes just those 150.
    for (int i = 0; i < 150; ++i)
        density[1][size_t(i * 3)] = float(i + 1);

    // "4.1": every fifth of the brightness order, brightest first.
    w.parameters()[QStringLiteral("SamplingMethod")].m_strValue = QStringLiteral("3");
    ASSERT_TRUE(w.getSamples(density, false));
    // 1000 candidates for 200 samples give a stride of 5, so the densities run 1000, 995, 990 and
    // so on down to 5.
    ASSERT_EQ(w.sampledVertices()[0].size(), 200u);
    for (int l = 0; l < 200; ++l)
        EXPECT_EQ(w.sampledVertices()[0][size_t(l)].m_dPhotonDensity, double(1000 - 5 * l));
    EXPECT_EQ(w.sampledVertices()[1].size(), 150u);

    // Reuse: both images get 200 entries, the second repeating its 150 in order.
    ASSERT_TRUE(w.getSamples(density, true));
    ASSERT_EQ(w.sampledVertices()[1].size(), 200u);
    // The 50 missing entries start again from the beginning: entry 150 repeats entry 0.
    EXPECT_EQ(w.sampledVertices()[1][150].m_nVertexIndex, w.sampledVertices()[1][0].m_nVertexIndex);
    std::vector<int> counts;
    w.getNumberofSampleNodeFromImage(counts);
    EXPECT_EQ(counts, (std::vector<int>{200, 200}));

    // Weighted, uniform and geometric draws repeat from call to call, without duplicates.
    for (const char* method : {"0", "1", "2"}) {
        w.parameters()[QStringLiteral("SamplingMethod")].m_strValue = QString::fromLatin1(method);
        ASSERT_TRUE(w.getSamples(density, false)) << method;
        // A copy, not a reference, since the next call fills the widget's lists again and the
        // comparison needs the earlier draw.
        const auto first = w.sampledVertices();
        ASSERT_TRUE(w.getSamples(density, false));
        ASSERT_EQ(first[0].size(), w.sampledVertices()[0].size());
        std::set<int> distinct;
        for (size_t k = 0; k < first[0].size(); ++k) {
            EXPECT_EQ(first[0][k].m_nVertexIndex, w.sampledVertices()[0][k].m_nVertexIndex) << method;
            distinct.insert(first[0][k].m_nVertexIndex);
        }
        // Method 2 is held only to repeating its draw; that no vertex occurs twice is required of
        // methods 0 and 1 alone.
        if (QByteArray(method) != "2") {
            EXPECT_EQ(distinct.size(), first[0].size()) << method;
        }
    }

    // One candidate fails; no candidates fail; every list is empty afterwards.
    std::vector<std::vector<float>> single(1, std::vector<float>(1000, 0.0f));
    single[0][5] = 1.0f;
    EXPECT_FALSE(w.getSamples(single, false));
    std::vector<std::vector<float>> none(1, std::vector<float>(1000, 0.0f));
    EXPECT_FALSE(w.getSamples(none, false));
    for (const auto& list : w.sampledVertices())
        EXPECT_TRUE(list.empty());
    // A count of 0 falls back to 200.
    w.parameters()[QStringLiteral("NumSamples")].m_strValue = QStringLiteral("0");
    // The 0 was stored directly, without the form's validation, so the fallback inside the
    // sampling is what gets tested. The method is still the last one set in the loop above.
    ASSERT_TRUE(w.getSamples(density, false));
    EXPECT_EQ(w.sampledVertices()[0].size(), 200u);
}

TEST(LumNNLSWidget, Reconstruct_InvalidInputsGive48)
{
    BTOMNNLS w;
    for (int i = 0; i < 10; ++i)
        w.m_oIAMesh.points.emplace_back(double(i), 0.0, 0.0);
    std::vector<std::vector<float>> empty;
    EXPECT_EQ(w.reconstruct(empty, nullptr), HXS_INVALID_INPUT);
    std::vector<std::vector<float>> one(1, std::vector<float>(10, 0.0f));
    // One lit vertex out of ten is too few to sample, so a density that is not empty can also end
    // as invalid input.
    one[0][3] = 2.0f;
    w.m_vMeasuredPhotonDensity = one;
    EXPECT_EQ(w.reconstruct(w.m_vMeasuredPhotonDensity, nullptr), HXS_INVALID_INPUT);
    // A record without views maps to an empty density, which reconstructs to 48.
    EXPECT_TRUE(w.mapPhotonDensity());
    EXPECT_TRUE(w.m_vMeasuredPhotonDensity.empty());
    EXPECT_EQ(w.reconstruct(w.m_vMeasuredPhotonDensity, nullptr), HXS_INVALID_INPUT);
}

TEST(LumNNLSWidget, Map_ViewsWithDifferentImageCountsRefused)
{
    BTOMNNLS w;
    w.m_pReconInfo->m_oMesh.points.emplace_back(0.0, 0.0, 0.0);
    for (const char* click : {"1", "2", "3"}) {
        auto* info = new DataClickInfo;
        info->m_strEmissionFilter = QStringLiteral("580");
        w.m_oSelectedSeqInfo.m_mapClicks.insert(QString::fromLatin1(click), info);
    }
    // The map keeps several clicks under one angle: 0 holds clicks 1 and 2, while 10 holds only
    // click 3. Two images against one cannot be paired by wavelength, so the mapping is refused.
    w.m_oSelectedSeqInfo.m_mapViews.insert(0, QStringLiteral("1"));
    w.m_oSelectedSeqInfo.m_mapViews.insert(0, QStringLiteral("2"));
    w.m_oSelectedSeqInfo.m_mapViews.insert(10, QStringLiteral("3"));
    // A marker value: a refused mapping must leave the previous density as it was.
    w.m_vMeasuredPhotonDensity = {{7.0f}};
    EXPECT_FALSE(w.mapPhotonDensity());
    EXPECT_EQ(w.m_vMeasuredPhotonDensity, (std::vector<std::vector<float>>{{7.0f}}));
}

TEST(LumNNLSWidget, Map_TopViewImagesOntoTheSlabTop)
{
    // Two wavelengths, one top-view click each, uniform radiance 1000 and 2000: every top vertex
    // gets a positive density, the second image twice the first; the bottom stays 0.
    BTOMNNLS w;
    const IA3D::mesh mesh = slab::box(60, 40, 20, 4);
    Recon3DInfo info = slab::input(mesh);
    *w.m_pReconInfo = info;
    w.m_oIAMesh = mesh;
    SelectedSeqInfo& seq = w.m_oSelectedSeqInfo;
    // The field of view is wider than the 60 by 40 mm slab, so the whole top lies within the
    // image.
    seq.m_fFieldOfView = 100.0f;
    seq.m_fShelfDistance = 1000.0f;
    seq.m_fBigL = 1000.0f;
    const char* filters[2] = {"580", "620"};
    for (int k = 0; k < 2; ++k) {
        auto* click = new DataClickInfo;
        click->m_strEmissionFilter = QString::fromLatin1(filters[k]);
        click->m_pImage = new CILImage();
        ASSERT_TRUE(click->m_pImage->InitWithType(HXS_DT_FLOAT, 64, 64));
        // With every pixel alike, the result does not depend on where a vertex falls in the image,
        // and the two densities differ only by the factor k + 1.
        for (long r = 0; r < 64; ++r)
            for (long c = 0; c < 64; ++c)
                click->m_pImage->setValue<float>(r, c, 1000.0f * float(k + 1));
        seq.m_mapClicks.insert(QString::number(k + 1), click);
        seq.m_mapViews.insert(0, QString::number(k + 1));
    }
    ASSERT_TRUE(w.setupGUIParamsters());
    ASSERT_TRUE(w.mapPhotonDensity());
    ASSERT_EQ(w.m_vMeasuredPhotonDensity.size(), 2u);
    int topSeen = 0;
    for (size_t v = 0; v < mesh.points.size(); ++v) {
        const float a = w.m_vMeasuredPhotonDensity[0][v];
        const float b = w.m_vMeasuredPhotonDensity[1][v];
        if (std::fabs(mesh.points[v].z) < 1e-9) {
            EXPECT_EQ(a, 0.0f) << v;
        }
        // Vertices near the rim are left out; the positive density and the ratio are required only
        // well inside the top face.
        if (std::fabs(mesh.points[v].z - 20.0) < 1e-9 && std::fabs(mesh.points[v].x) < 25 &&
            std::fabs(mesh.points[v].y) < 15) {
            ++topSeen;
            EXPECT_GT(a, 0.0f) << v;
            // The tolerance is relative, 0.1 % of the second density, because the absolute level
            // is not fixed by this test.
            EXPECT_NEAR(b, 2.0f * a, 1e-3f * b) << v;
        }
    }
    // Makes sure that the position filter really matched vertices; otherwise the checks inside it
    // could pass without having run.
    EXPECT_GT(topSeen, 50);
    // Only side views asked for: nothing was mapped, so the mapping fails.
    w.parameters()[QStringLiteral("DataRange")].m_strValue = QStringLiteral("2");
    EXPECT_FALSE(w.mapPhotonDensity());
}
