// The fluorescence ART solver widget in a real event loop: its parameter grid and validation,
// sampling and orderings, a whole reconstruction of the slab, its result rows and parameter
// element, and the plug-in module loaded as the palette loads it.

#include "ParamFormChecks.h"
#include "ParameterRecordFile.h"
#include "SlabFixture.h"

#include "widget/QTOMART.h"

#include "tomopalette/TomoSolverTable.h"

#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <cmath>
#include <set>

namespace {

// Drives a QTOMART widget from its form to its result rows, then its plug-in module through
// CTomoSolverTable. Editors are found by their row label, and validation carries typed texts into
// the parameter map; some tests write to that map directly and so bypass the form. The sampling
// test needs just a row of points and made-up densities, while the reconstruction tests let
// slab::readyForRun prepare the widget first. Saved parameters travel through an XML file into a
// second widget, and the module test changes a visibility setting that it must put back.
QLineEdit* edit(QTOMART& w, const char* pszLabel)
{
    return slab::lineEditor(w, pszLabel);
}

// Gives the widget a bare row of points instead of a slab. The sampling test passes 600 here and
// to slab::densities, so that a density's index is also a vertex index.
void setMeshOf(QTOMART& w, int nVertices)
{
    w.m_oIAMesh = slab::pointRow(nVertices, 7);
}

// Copies the vertex indices out in list order, so a result can be kept across later getSamples
// calls and compared as a sequence or, through a set, as a mere selection.
std::vector<int> vertexOrder(const std::vector<SampledVertices>& lst)
{
    std::vector<int> out;
    for (const SampledVertices& s : lst)
        out.push_back(s.m_nVertexIndex);
    return out;
}

} // namespace

TEST(QTOMARTWidget, Grid_TenRowsInKeyOrderWithDefaults)
{
    QTOMART w;
    EXPECT_EQ(w.m_strMethodName, QStringLiteral("ART"));
    EXPECT_EQ(w.objectName(), QStringLiteral("BTOMARTParams"));
    tomotest::expectParamForm(w, false);
    ASSERT_NE(dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo), nullptr);
    // The position in this list is the row number in the label's object name, so a new or moved
    // parameter row shifts the entries after it.
    const QStringList lstLabels = {"Data range:",        "Equality threshold(%):", "Mirror XOffset:",
                                   "# of samples:",      "Ordering method:",       "RART iterations:",
                                   "Show samples:",      "Total Iterations:",      "Inequality constraints:",
                                   "Sampling method:"};
    for (int r = 0; r < lstLabels.size(); ++r) {
        auto* pLabel = w.findChild<QLabel*>(QStringLiteral("newLabel%1").arg(r));
        ASSERT_NE(pLabel, nullptr) << r;
        EXPECT_EQ(pLabel->text(), lstLabels.at(r));
        // The editor of the row goes by the label.
        EXPECT_NE(w.findChild<QWidget*>(lstLabels.at(r)), nullptr) << r;
    }
    // Rows count from 0, so a missing newLabel10 shows that the grid ends after ten rows.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("newLabel10")), nullptr);
    EXPECT_EQ(edit(w, "# of samples:")->text(), QStringLiteral("200"));
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("Ordering method:"))->currentIndex(), 0);
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("Sampling method:"))->currentIndex(), 1);
    EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("Inequality constraints:"))->isChecked());
    // The labels keep at least 100 pixels, at their preferred height; the grid has no spacer
    // column.
    for (int r = 0; r < lstLabels.size(); ++r) {
        auto* pLabel = w.findChild<QLabel*>(QStringLiteral("newLabel%1").arg(r));
        EXPECT_EQ(pLabel->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum) << r;
        EXPECT_EQ(pLabel->sizePolicy().verticalPolicy(), QSizePolicy::Preferred) << r;
        EXPECT_EQ(pLabel->minimumSize(), QSize(100, 0)) << r;
    }
    auto* pGrid = w.findChild<QGridLayout*>(QStringLiteral("m_paramGrid"));
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->columnCount(), 2);
    auto* pRange = w.findChild<QComboBox*>(QStringLiteral("Data range:"));
    ASSERT_NE(pRange, nullptr);
    EXPECT_EQ(pRange->count(), 3);
    // The items as the range text splits them.
    EXPECT_EQ(pRange->itemText(0), QStringLiteral("Top+Side view"));
    EXPECT_EQ(pRange->itemText(1), QStringLiteral(" Top view"));
    EXPECT_EQ(pRange->itemText(2), QStringLiteral(" Side view"));
    EXPECT_EQ(pRange->currentIndex(), 1);
    // Enabling the side views moves the choice to the combined range at index 0; disabling them
    // brings back the top view at index 1, where the widget started.
    w.setSideViewsEnabled(true);
    EXPECT_EQ(pRange->currentIndex(), 0);
    w.setSideViewsEnabled(false);
    EXPECT_EQ(pRange->currentIndex(), 1);
    EXPECT_EQ(edit(w, "Mirror XOffset:")->text(), QStringLiteral("37"));
    // QString treats null and empty text as equal, so this holds whether the key is absent or has
    // no value.
    EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("AngleLimit")), QString());
}

TEST(QTOMARTWidget, Validation_TypedValuesTakenOrRefusedAndMarked)
{
    struct Case {
        const char* label;
        const char* text;
        bool valid;
    };
    // The values sit on and just beyond the limits: 30 and 500 samples are taken, 29 and 501
    // refused; the threshold takes 0 and 100 percent themselves; the mirror offset goes down to
    // −100. Text that is no number, or empty, is refused like a value out of range.
    const Case cases[] = {
        {"# of samples:", "29", false},           {"# of samples:", "30", true},
        {"# of samples:", "500", true},           {"# of samples:", "501", false},
        {"# of samples:", "abc", false},          {"# of samples:", "", false},
        {"Equality threshold(%):", "100", true},  {"Equality threshold(%):", "100.5", false},
        {"Equality threshold(%):", "-0.1", false}, {"Equality threshold(%):", "0", true},
        {"RART iterations:", "-1", false},        {"RART iterations:", "100", true},
        {"Mirror XOffset:", "-100", true},        {"Mirror XOffset:", "-100.5", false},
    };
    for (const Case& c : cases) {
        // A new widget per case keeps the red mark and the stored values of one case out of the
        // next.
        QTOMART w;
        // "Total Iterations:" comes after every case's row in key order, so it keeps its last
        // validated text when an earlier row fails.
        edit(w, "Total Iterations:")->setText(QStringLiteral("7"));
        QLineEdit* pEdit = edit(w, c.label);
        ASSERT_NE(pEdit, nullptr) << c.label;
        pEdit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(w.validateGUIParameters(), c.valid) << c.label << " '" << c.text << "'";
        EXPECT_EQ(w.setupGUIParamsters(), c.valid) << c.label << " '" << c.text << "'";
        const QColor oBack = pEdit->palette().color(pEdit->backgroundRole());
        // The mark is recognised by red standing more than 40 above green, not by an exact colour.
        // A white or grey field has equal channels and does not count as marked.
        const bool bRed = oBack.red() > oBack.green() + 40;
        EXPECT_EQ(bRed, !c.valid) << c.label << " '" << c.text << "'";
        // The 7 typed above reaches the parameter map only if every row passes; otherwise the
        // default 10 is still there.
        if (c.valid)
            EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("TotalIteration")), QStringLiteral("7"));
        else
            EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("TotalIteration")), QStringLiteral("10")) << c.label;
    }
    // The boundary coefficient of index 1.4.
    QTOMART w;
    // The index is set before the call because setupGUIParamsters is what brings the reflection
    // coefficient up to date with it.
    w.m_pReconInfo->m_fIndexOfRefraction = 1.4f;
    ASSERT_TRUE(w.setupGUIParamsters());
    EXPECT_NEAR(w.m_pReconInfo->m_fReflectionCoef, 0.4935, 1e-3);
}

TEST(QTOMARTWidget, Sampling_CountsShiftOrderingsAndRepeatability)
{
    QTOMART w;
    setMeshOf(w, 600);
    // One positive vertex is not enough; an image without any positive one stops the sampling.
    auto d = slab::densities({300, 1}, 600);
    EXPECT_FALSE(w.getSamples(d, QTOMART::Sequential, true));
    d = slab::densities({300, 0}, 600);
    EXPECT_FALSE(w.getSamples(d, QTOMART::Sequential, true));

    // 200 and 150 drawn: both lists hold 200, image 1 starts 100 slots in and repeats its first 50.
    d = slab::densities({400, 150}, 600);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, true));
    ASSERT_EQ(w.sampledVertices().size(), 2u);
    ASSERT_EQ(w.sampledVertices()[0].size(), 200u);
    ASSERT_EQ(w.sampledVertices()[1].size(), 200u);
    const auto& one = w.sampledVertices()[1];
    std::set<int> distinct;
    // The set drops repeats: 200 slots filled from 150 positive vertices must leave 150 different
    // indices.
    for (const auto& s : one)
        distinct.insert(s.m_nVertexIndex);
    EXPECT_EQ(distinct.size(), 150u);
    // Draw k sits in slot (k + 100) mod 200, so the 150 draws fill slots 100 to 199 and then 0 to
    // 49, and the repeats take slots 50 to 99. For k = 0 slot 50 must equal slot 100; for k = 49
    // slot 99 must equal slot 149.
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(one[size_t((k + 100 + 150) % 200)].m_nVertexIndex, one[size_t((k + 100) % 200)].m_nVertexIndex) << k;
    // The normalized density is the share of the image's largest value, which is 600 in this data:
    // a density of 300 would give 0.5.
    for (const auto& s : w.sampledVertices()[0]) {
        EXPECT_DOUBLE_EQ(s.m_dPhotonDensity, double(d[0][size_t(s.m_nVertexIndex)]));
        EXPECT_DOUBLE_EQ(s.m_dNormalizedDensity, s.m_dPhotonDensity / 600.0);
    }
    // Without the same count each image keeps its own.
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, false));
    EXPECT_EQ(w.sampledVertices()[1].size(), 150u);

    // The draw repeats (seed 1); random permutes the same draw differently from call to call.
    d = slab::densities({300}, 600);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, true));
    const std::vector<int> sequential = vertexOrder(w.sampledVertices()[0]);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, true));
    // Same seed, same ordering: the whole sequence must match, not just the selection.
    EXPECT_EQ(vertexOrder(w.sampledVertices()[0]), sequential);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Random, true));
    const std::vector<int> random1 = vertexOrder(w.sampledVertices()[0]);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Random, true));
    const std::vector<int> random2 = vertexOrder(w.sampledVertices()[0]);
    // Two independent shuffles of 200 vertices agree with a chance of 1 in 200!, so a match means
    // that the shuffle repeats itself.
    EXPECT_NE(random1, random2);
    // Sets ignore order, so this checks that the shuffle neither lost a drawn vertex nor brought
    // in another.
    EXPECT_EQ(std::set<int>(random1.begin(), random1.end()), std::set<int>(sequential.begin(), sequential.end()));
    // Geometric: the same draw, starting with its strongest vertex.
    ASSERT_TRUE(w.getSamples(d, QTOMART::Geometric, true));
    const std::vector<int> geometric = vertexOrder(w.sampledVertices()[0]);
    EXPECT_EQ(std::set<int>(geometric.begin(), geometric.end()), std::set<int>(sequential.begin(), sequential.end()));
    // The test densities fall as the index rises, so the smallest drawn index is the strongest
    // drawn vertex.
    EXPECT_EQ(geometric.front(), *std::min_element(sequential.begin(), sequential.end()));

    // Uniform with no more positive vertices than samples: all, brightest first, no draw.
    w.parameters()[QStringLiteral("WeightMethod")].m_strValue = QStringLiteral("0");
    d = slab::densities({120}, 600);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, true));
    // With 120 positive vertices against 200 samples nothing is left to chance, and brightest
    // first means the indices 0 to 119 in rising order.
    std::vector<int> all(120);
    for (int j = 0; j < 120; ++j)
        all[size_t(j)] = j;
    EXPECT_EQ(vertexOrder(w.sampledVertices()[0]), all);
    // "NumSamples" 0 falls back to 200.
    w.parameters()[QStringLiteral("NumSamples")].m_strValue = QStringLiteral("0");
    // 500 positive vertices leave more than enough to pick from, so a list of 200 can only come
    // from the fallback count.
    d = slab::densities({500}, 600);
    ASSERT_TRUE(w.getSamples(d, QTOMART::Sequential, true));
    EXPECT_EQ(w.sampledVertices()[0].size(), 200u);
}

TEST(QTOMARTWidget, Reconstruct_StopRequestedBeforeTheCall_RunEndsFailedAndTheRequestStays)
{
    // The owner's stop request can come after it started the run and before the analysis thread
    // reached the solver: the solver must not forget it.
    QTOMART w;
    ASSERT_TRUE(slab::readyForRun(w, IA3D::mesh::_Point(0.0, 0.0, 10.0), 1e4));
    std::vector<std::vector<float>> noWeights;
    w.requestStop();
    // A reconstruct that cleared the request on entry would run to its end and return 0 here.
    EXPECT_NE(int(w.reconstruct(w.m_vMeasuredPhotonDensity, noWeights, nullptr)), 0);
    EXPECT_TRUE(w.isStopRequested());
}

TEST(QTOMARTWidget, Reconstruct_SlabPointSource_BrightestVoxelNearTheSourceAndRows)
{
    QTOMART w;
    // The starting-grid voxel centre nearest (0, 0, 10): the 1 mm grid under the spots.
    const IA3D::mesh::_Point source(0.0, 0.0, 10.0);
    const double q = 1e4;
    // This must succeed before reconstruct is called, because it leaves the measured densities in
    // the widget that the call below passes in.
    ASSERT_TRUE(slab::readyForRun(w, source, q));
    std::vector<std::vector<float>> noWeights;
    ASSERT_EQ(int(w.reconstruct(w.m_vMeasuredPhotonDensity, noWeights, nullptr)), 0);

    const std::vector<IA3D::mesh::_Point> centres = w.m_oResultGrid.getActiveVoxelCenters();
    const VTNT::Vector<float> x = w.m_oResultGrid.getActiveVoxelData();
    ASSERT_FALSE(centres.empty());
    // Centres and values are matched by index in the loop below, so both lists must cover the same
    // active voxels.
    ASSERT_EQ(int(centres.size()), x.dim());
    int best = 0;
    double total = 0.0;
    for (int k = 0; k < x.dim(); ++k) {
        total += x[k];
        // The comparison is strict, so of several equally bright voxels the first one is kept.
        // Starting at index 0 relies on the grid not being empty, which was asserted above.
        if (x[k] > x[best])
            best = k;
    }
    const IA3D::mesh::_Point& c = centres[size_t(best)];
    // The brightest voxel must lie less than 2 mm from the source, which is two voxel widths on
    // this 1 mm grid. A voxel one step off along each axis, about 1.73 mm away, still passes.
    EXPECT_LT(std::sqrt((c.x - source.x) * (c.x - source.x) + (c.y - source.y) * (c.y - source.y)
                        + (c.z - source.z) * (c.z - source.z)),
              2.0)
        << c.x << " " << c.y << " " << c.z;
    // Only the sign of the sum is checked; how much of q is recovered is printed, not tested.
    EXPECT_GT(total, 0.0);
    std::cout << "ART slab: brightest voxel (" << c.x << ", " << c.y << ", " << c.z << "), sum " << total << " of " << q
              << "\n";

    QStringList names, values;
    w.getResultsOutput(names, values);
    ASSERT_EQ(names.size(), values.size());
    EXPECT_EQ(names.mid(0, 3), (QStringList{"Final voxel size (mm)", "Number of voxels", "Index Of Refraction"}));
    EXPECT_EQ(values.at(0), QStringLiteral("1.00"));
    EXPECT_GT(values.at(1).toInt(), 0);
    EXPECT_EQ(values.at(2), QStringLiteral("1.40"));
    // Nine of the form's ten rows appear here, in the form's order: the number of samples is not
    // among them.
    EXPECT_EQ(names.mid(3, 9), (QStringList{"Data range:", "Equality threshold(%):", "Mirror XOffset:", "Ordering method:",
                                            "RART iterations:", "Show samples:", "Total Iterations:",
                                            "Inequality constraints:", "Sampling method:"}));
    // A choice is reported by its item text, not by the index that the parameter map and the saved
    // file hold.
    EXPECT_EQ(values.at(names.indexOf(QStringLiteral("Ordering method:"))), QStringLiteral("Geometric"));
    EXPECT_EQ(names.last(), QStringLiteral("TransmissionNormalized"));
    EXPECT_EQ(values.last(), QStringLiteral("TRUE"));
    // The fitted maps: 0 wherever nothing was measured, the model elsewhere.
    ASSERT_EQ(w.m_vSimulatedPhotonDensity.size(), 9u);
    size_t nFitted = 0;
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = 0; j < w.m_vSimulatedPhotonDensity[i].size(); ++j) {
            // Where nothing was measured the fit must be exactly 0. Where something was measured a
            // fit of 0 is allowed too, and the count merely has to show that some vertices were
            // fitted.
            if (w.m_vMeasuredPhotonDensity[i][j] <= 0.0f) {
                ASSERT_EQ(w.m_vSimulatedPhotonDensity[i][j], 0.0f);
            } else if (w.m_vSimulatedPhotonDensity[i][j] > 0.0f)
                ++nFitted;
        }
    EXPECT_GT(nFitted, 0u);

    // "Show samples:" on: the fit only at the sampled vertices.
    w.parameters()[QStringLiteral("ShowOnlySampled")].m_strValue = QStringLiteral("1");
    // Two sweeps are enough, since this run checks which vertices carry a fit and not how good it
    // is. The values go straight into the parameter map, so the form plays no part.
    w.parameters()[QStringLiteral("TotalIteration")].m_strValue = QStringLiteral("2");
    ASSERT_EQ(int(w.reconstruct(w.m_vMeasuredPhotonDensity, noWeights, nullptr)), 0);
    std::set<int> sampled;
    // The samples are read after the second run, so that they are the ones its fit was made with.
    for (const auto& s : w.sampledVertices()[0])
        sampled.insert(s.m_nVertexIndex);
    // The check goes one way: a vertex with a fit must have been sampled, but a sampled vertex may
    // still have a fit of 0. Only image 0 is looked at.
    for (size_t j = 0; j < w.m_vSimulatedPhotonDensity[0].size(); ++j) {
        if (w.m_vSimulatedPhotonDensity[0][j] != 0.0f) {
            ASSERT_TRUE(sampled.count(int(j))) << j;
        }
    }
}

TEST(QTOMARTWidget, ParameterElement_RoundTripAndRefusal)
{
    // The folder is deleted with this object, so it is declared first and outlives both the
    // writing and the reading.
    QTemporaryDir oDir;
    const QString strPath = oDir.filePath(QStringLiteral("r.xml"));
    {
        // The writing widget lives in its own block and is gone before the reading one is made, so
        // what r shows later can only come from the file.
        QTOMART w;
        edit(w, "Total Iterations:")->setText(QStringLiteral("25"));
        edit(w, "Equality threshold(%):")->setText(QStringLiteral("12.5"));
        w.findChild<QComboBox*>(QStringLiteral("Ordering method:"))->setCurrentIndex(2);
        w.findChild<QCheckBox*>(QStringLiteral("Inequality constraints:"))->setChecked(true);
        // Validation has to come before the save, because the file is expected to hold the typed
        // values, such as 25 sweeps, and not the defaults.
        ASSERT_TRUE(w.validateGUIParameters());
        // A fatal failure inside the helper would only leave the helper; the macro ends this test
        // as well, so that no half-written file is read on.
        ASSERT_NO_FATAL_FAILURE(tomotest::writeParameterRecord(
            strPath, QStringLiteral("HX3.0.Root"), QStringLiteral("QTOM"), AttrMap(),
            [&w](CPLXMLWriter* pWriter) { w.saveAnalysisParamsToXML(pWriter, QStringLiteral("HX3.0.QTOM.Input.Parameters")); }));
    }
    QFile oSaved(strPath);
    ASSERT_TRUE(oSaved.open(QIODevice::ReadOnly));
    const QByteArray oText = oSaved.readAll();
    // The raw text is searched because a round trip alone would still pass if writer and reader
    // both changed an attribute's name. The first three entries check presence only, the other
    // three the value as well.
    for (const char* attribute : {"Index.Of.Refraction=", "Median.Filter.Size=", "Data.Type=", "OrderMethod=\"2\"",
                                  "TotalIteration=\"25\"", "UseInequality=\"1\""})
        EXPECT_TRUE(oText.contains(attribute)) << attribute;
    QTOMART r;
    CPLXMLReader oReader;
    ASSERT_TRUE(oReader.createXMLDocumentFormFile(strPath));
    oReader.setRootElement();
    // Reading has to reach both the form and the parameter map: the sweeps, the ordering and the
    // check box are looked up in the form, the threshold in the map.
    ASSERT_TRUE(r.readAnalysisParamsFromXML(&oReader, QStringLiteral("QTOM")));
    EXPECT_EQ(edit(r, "Total Iterations:")->text(), QStringLiteral("25"));
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("EqualityThreshold")), QStringLiteral("12.5"));
    EXPECT_EQ(r.findChild<QComboBox*>(QStringLiteral("Ordering method:"))->currentIndex(), 2);
    EXPECT_TRUE(r.findChild<QCheckBox*>(QStringLiteral("Inequality constraints:"))->isChecked());
    // The record was written for QTOM, so asking for BTOM on the same reader must be refused.
    EXPECT_FALSE(r.readAnalysisParamsFromXML(&oReader, QStringLiteral("BTOM")));
}

TEST(QTOMARTPluginModule, LoadedFromTheSolverFolder_ARTListedBesideTheDefaultNNLS)
{
    const QString strFolder = QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/Analysismethods");
    const QStringList lstFiles = tomoSolverFiles(strFolder, QStringLiteral("qtom"));
    // The filter matches part of a path, so a second copy of the module in the folder would make
    // the count 2 and fail here, with the files found in the message.
    ASSERT_TRUE(lstFiles.filter(QStringLiteral("libhxqtomart.so")).size() == 1) << lstFiles.join(' ').toStdString();
    CTomoSolverTable oTable(QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"));
    QStringList lstMethods;
    oTable.load(strFolder, [&](AnalysisAlgorithmPluginBase* p, int n) {
        lstMethods << p->getMethodName();
        return n;
    });
    ASSERT_TRUE(oTable.contains(QStringLiteral("ART")));
    ASSERT_TRUE(oTable.contains(QStringLiteral("NNLS")));
    EXPECT_EQ(oTable.defaultMethod(QStringLiteral("QTOM")), QStringLiteral("NNLS"));
    AnalysisAlgorithmPluginBase* pSolver = oTable.info(QStringLiteral("ART")).plugin;
    ASSERT_NE(pSolver, nullptr);
    EXPECT_EQ(pSolver->getPaletteModuleName(), QStringLiteral("QTOM_Palette"));
    EXPECT_FALSE(pSolver->defaultPluginMethod());
    ReconstructionBase* pWidget = pSolver->getAnalysisPointer();
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pWidget->m_strMethodName, QStringLiteral("ART"));
    // With a QByteArray on one side the comparison is by text; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(pWidget->metaObject()->className(), QByteArray("QTOMART"));
    // The instance query gives the same root object, and it may be hidden.
    QPluginLoader oLoader(lstFiles.filter(QStringLiteral("libhxqtomart.so")).value(0));
    // Qt keeps one root object per loaded library, so this separate loader returns the object the
    // table already holds. That sharing is why the visibility set below reaches tables loaded
    // later.
    EXPECT_EQ(qobject_cast<AnalysisAlgorithmPluginBase*>(oLoader.instance()), pSolver);
    EXPECT_TRUE(pSolver->defaultVisibilityForPluggin());
    pSolver->setDefaultVisibilityforPlugin(false);
    EXPECT_FALSE(pSolver->defaultVisibilityForPluggin());
    CTomoSolverTable oHidden(QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"));
    // Visibility is looked at during the load, so it has to be switched off before this call. Only
    // ART disappears, while NNLS from the same folder stays.
    oHidden.load(strFolder, nullptr);
    EXPECT_FALSE(oHidden.contains(QStringLiteral("ART")));
    EXPECT_TRUE(oHidden.contains(QStringLiteral("NNLS")));
    // The setting lives on the shared root object and would outlast this test's tables, hiding ART
    // from later loads in the same process.
    pSolver->setDefaultVisibilityforPlugin(true);
    // The luminescence palette does not take it.
    CTomoSolverTable oOther(QStringLiteral("qtom"), QStringLiteral("BTOM_Palette"));
    // The file prefix is the same as before and only the palette name differs. A result of 0 means
    // that no solver in the folder was taken, NNLS included.
    EXPECT_EQ(oOther.load(strFolder, nullptr), 0);
}
