// The fluorescence NNLS solver widget in a real event loop: its parameter grid, validation, the
// data-range rule, sampling, a whole reconstruction of the slab, its result rows and parameter
// element, and the plug-in module loaded as the palette loads it.

#include "ParamFormChecks.h"
#include "ParameterRecordFile.h"
#include "SlabFixture.h"
#include "hxtest/PostedLogEntries.h"

#include "widget/QTOMNNLS.h"
#include "weights/QTOMMeasurementWeights.h"
#include "hxrecon3d/model/Recon3DInfo.h"

#include "tomopalette/TomoSolverTable.h"

#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QTemporaryDir>

#include <set>

namespace {

// Exercises one QTOMNNLS widget per scenario through its fields, its methods and its parameter
// map, then checks the built module through the solver table. Two roads lead to a parameter: a
// text typed in an editor reaches m_mapParameters at the next validateGUIParameters, while
// sampling and reconstruction are steered by writing the map directly. Results come back in
// members such as m_vSampledVertices, m_vSimulatedPhotonDensity and m_vMeasurementWeight. Stored
// records go through a temporary XML file into a second widget, so that nothing but the file
// carries the values over.
QLineEdit* edit(QTOMNNLS& w, const char* pszName)
{
    return slab::lineEditor(w, pszName);
}

// Replaces the widget's mesh by a row of points. The vertex count has to agree with the length of
// the maps used next, since map entry j belongs to vertex j.
void setMeshOf(QTOMNNLS& w, int nVertices)
{
    w.m_oIAMesh = slab::pointRow(nVertices, 0);
}

} // namespace

// With 27 parameters the rows run from 0 to 26, and the restore button stands in row 27, column 1.
// A parameter added to or taken from the table moves the button and changes these numbers.
TEST(QTOMNNLSWidget, Grid_RowsInKeyOrderAndRestoreDefaults)
{
    QTOMNNLS w;
    tomotest::expectParamForm(w, true);
    ASSERT_EQ(w.m_mapParameters.size(), 27);
    QGridLayout* pGrid = w.m_oUi.m_paramGrid;
    // itemAtPosition gives null for an empty cell, so the size check above has to stop the test
    // before this cell is dereferenced.
    auto* pRestore = qobject_cast<QPushButton*>(pGrid->itemAtPosition(27, 1)->widget());
    ASSERT_NE(pRestore, nullptr);
    EXPECT_EQ(pRestore->text(), QStringLiteral("Restore Defaults"));
    auto* pFirst = qobject_cast<QLabel*>(pGrid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->text(), QStringLiteral("Angle limit(deg):"));
    EXPECT_EQ(pGrid->itemAtPosition(26, 1)->widget()->objectName(), QStringLiteral("Weight_Value_Minimum"));

    // "4" differs from the default "1", so the later return to "1" shows that the click did
    // something.
    edit(w, "ExcSkip")->setText(QStringLiteral("4"));
    ASSERT_TRUE(w.validateGUIParameters());
    EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("ExcSkip")), QStringLiteral("4"));
    pRestore->click();
    // A deleteLater waits for the event loop, which the test body does not return to. Sending the
    // deferred deletions by hand removes widgets that wait for their end, so that the button count
    // below sees the living ones. pRestore is not to be used after this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.getGUIParameterValue(QStringLiteral("ExcSkip")), QStringLiteral("1"));
    // Reads the layout through the widget again instead of through pGrid, so that the check does
    // not lean on a pointer taken before the restore.
    ASSERT_NE(w.m_oUi.m_paramGrid->itemAtPosition(27, 1), nullptr);
    EXPECT_EQ(w.findChildren<QPushButton*>().size(), 1);
    // An unknown key gives an empty text, not an error and not some other parameter's value.
    EXPECT_TRUE(w.getGUIParameterValue(QStringLiteral("Unknown")).isEmpty());
}

// Each case types one text into an otherwise default widget and expects the same verdict from
// validateGUIParameters and from setupGUIParamsters. For the angle limit with its range [60,90],
// 95 is refused and 80 is taken; for NRefine with [1,3], 4 is refused.
TEST(QTOMNNLSWidget, Validation_OutOfRangeAndNonNumericRefused)
{
    QTOMNNLS w;
    struct Case {
        const char* name;
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"AngleLimit", "95", false}, {"AngleLimit", "80", true}, {"ExcSkip", "abc", false},
                          {"CorrThresh", "-1", true},   {"Damp1st", "0", false},   {"NRefine", "4", false}};
    for (const Case& c : cases) {
        // A new widget for each case: a refused text left in a field would make the following
        // cases fail as well.
        QTOMNNLS fresh;
        edit(fresh, c.name)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(fresh.validateGUIParameters(), c.ok) << c.name << "=" << c.text;
        EXPECT_EQ(fresh.setupGUIParamsters(), c.ok) << c.name << "=" << c.text;
    }
    // The reflection coefficient of n = 1.4 and 1.33.
    ASSERT_TRUE(w.setupGUIParamsters());
    // The first value rests on the index of refraction the widget starts with. Setting 1.33 and
    // running the setup again shows that the coefficient is derived anew in each setup, not kept
    // from the first one.
    EXPECT_NEAR(w.m_pReconInfo->m_fReflectionCoef, 0.4935f, 1e-3f);
    w.m_pReconInfo->m_fIndexOfRefraction = 1.33f;
    ASSERT_TRUE(w.setupGUIParamsters());
    EXPECT_NEAR(w.m_pReconInfo->m_fReflectionCoef, 0.4311f, 1e-3f);
}

// Choosing a data range writes the angle limit into its editor at once, without a validation:
// entries 0 and 2 give 60, entry 1 gives 70.
TEST(QTOMNNLSWidget, DataRange_AngleLimitFollows)
{
    QTOMNNLS w;
    auto* pRange = w.findChild<QComboBox*>(QStringLiteral("DataRange"));
    ASSERT_NE(pRange, nullptr);
    EXPECT_EQ(pRange->count(), 3);
    pRange->setCurrentIndex(0);
    EXPECT_EQ(edit(w, "AngleLimit")->text(), QStringLiteral("60"));
    pRange->setCurrentIndex(1);
    EXPECT_EQ(edit(w, "AngleLimit")->text(), QStringLiteral("70"));
    pRange->setCurrentIndex(2);
    EXPECT_EQ(edit(w, "AngleLimit")->text(), QStringLiteral("60"));
    // Switching the side views off moves the choice to entry 1 and takes the limit along, from 60
    // to 70. Switching them on again selects entry 0, not entry 2, which was chosen before.
    w.setSideViewsEnabled(false);
    EXPECT_EQ(pRange->currentIndex(), 1);
    EXPECT_EQ(edit(w, "AngleLimit")->text(), QStringLiteral("70"));
    w.setSideViewsEnabled(true);
    EXPECT_EQ(pRange->currentIndex(), 0);
    EXPECT_EQ(edit(w, "AngleLimit")->text(), QStringLiteral("60"));
    // The weight switch follows its box.
    auto* pApply = w.findChild<QCheckBox*>(QStringLiteral("WeightIsAppliedToRecon"));
    ASSERT_NE(pApply, nullptr);
    // setChecked signals only a change of state. Going to false and then to true makes at least
    // the second call a real change, whatever the box started with.
    pApply->setChecked(false);
    EXPECT_FALSE(w.m_bWeightApplied);
    pApply->setChecked(true);
    EXPECT_TRUE(w.m_bWeightApplied);
}

// Without reuse a map yields the smaller of the wanted 400 samples and its own usable vertices:
// 500, 120 and 80 give 400, 120 and 80. With reuse each map is filled up to 400.
TEST(QTOMNNLSWidget, Sampling_CountsReuseStrideAndRepeatability)
{
    QTOMNNLS w;
    setMeshOf(w, 600);
    auto d = slab::densities({500, 120, 1}, 600);
    // One map with a single usable vertex makes the whole call fail, although the other two maps
    // have enough.
    EXPECT_FALSE(w.getSamples(d, false));
    d = slab::densities({500, 120, 80}, 600);
    for (const char* method : {"0", "1", "2", "3"}) {
        w.m_mapParameters[QStringLiteral("SamplingMethod")].m_strValue = QString::fromLatin1(method);
        ASSERT_TRUE(w.getSamples(d, false)) << method;
        ASSERT_EQ(w.m_vSampledVertices.size(), 3u);
        EXPECT_EQ(w.m_vSampledVertices[0].size(), 400u) << method;
        EXPECT_EQ(w.m_vSampledVertices[1].size(), 120u) << method;
        EXPECT_EQ(w.m_vSampledVertices[2].size(), 80u) << method;
        // A copy, not a reference: the second getSamples call fills the same member again. Equal
        // vertices in equal order show that the draw is repeatable for each method, so two runs on
        // the same data use the same samples.
        const auto first = w.m_vSampledVertices;
        ASSERT_TRUE(w.getSamples(d, false));
        for (size_t i = 0; i < 3; ++i)
            for (size_t k = 0; k < first[i].size(); ++k)
                ASSERT_EQ(first[i][k].m_nVertexIndex, w.m_vSampledVertices[i][k].m_nVertexIndex) << method;
        // Distinct vertices except where the geometric draw may repeat one.
        if (std::string(method) != "2") {
            // A set drops repeated indices, so 400 entries in it mean that all 400 samples are
            // different vertices.
            std::set<int> seen;
            for (const auto& s : w.m_vSampledVertices[0])
                seen.insert(s.m_nVertexIndex);
            EXPECT_EQ(seen.size(), 400u) << method;
        }
    }
    // The method is still "3" here, from the last pass of the loop.
    ASSERT_TRUE(w.getSamples(d, true));
    for (const auto& lst : w.m_vSampledVertices)
        EXPECT_EQ(lst.size(), 400u);
    // The third map has 80 vertices, so its samples 0 to 79 use them up and sample 80 starts again
    // with the vertex of sample 0.
    EXPECT_EQ(w.m_vSampledVertices[2][80].m_nVertexIndex, w.m_vSampledVertices[2][0].m_nVertexIndex);

    // Ranked stride: 10 vertices, 4 samples → sorted entries 0, 2, 4, 6 stored as 6, 4, 2, 0.
    setMeshOf(w, 10);
    // The stride is 10 / 4 = 2 in whole numbers, which is how four samples end at entry 6 and
    // leave 8 unused.
    w.m_mapParameters[QStringLiteral("SamplingMethod")].m_strValue = QStringLiteral("3");
    w.m_mapParameters[QStringLiteral("NumSamples")].m_strValue = QStringLiteral("4");
    auto ten = slab::densities({10}, 10);
    ASSERT_TRUE(w.getSamples(ten, false));
    std::vector<int> order;
    for (const auto& s : w.m_vSampledVertices[0])
        order.push_back(s.m_nVertexIndex);
    EXPECT_EQ(order, (std::vector<int>{6, 4, 2, 0}));
    // "NumSamples" 0 falls back to 400.
    w.m_mapParameters[QStringLiteral("NumSamples")].m_strValue = QStringLiteral("0");
    ASSERT_TRUE(w.getSamples(ten, false));
    // The fallback of 400 is cut to the ten vertices there are. Ten tells it apart from no samples
    // at all and from the 4 set before.
    EXPECT_EQ(w.m_vSampledVertices[0].size(), 10u);
}

// Runs the full solver on data of a known point source in the slab, then checks the report rows
// and the simulated maps instead of the exact position found.
TEST(QTOMNNLSWidget, Reconstruct_SlabPointSource_ResultRowsAndSimulatedMaps)
{
    QTOMNNLS w;
    ASSERT_TRUE(slab::readyForRun(w, IA3D::mesh::_Point(0.0, 0.0, 10.0), 1e4));
    // Set after readyForRun and straight in the map, since no validation follows that would take
    // the field's text over it.
    w.m_mapParameters[QStringLiteral("ExcSkip")].m_strValue = QStringLiteral("0");
    w.m_bWeightApplied = false;
    // 0 is the success code; the stop test below expects anything else.
    ASSERT_EQ(int(w.reconstruct(w.m_vMeasuredPhotonDensity, w.m_vMeasurementWeight, nullptr)), 0);
    QStringList names, values;
    w.getResultsOutput(names, values);
    ASSERT_EQ(names.size(), values.size());
    EXPECT_EQ(names.at(0), QStringLiteral("Final voxel size (mm)"));
    EXPECT_EQ(values.at(0), QStringLiteral("1.25"));
    EXPECT_EQ(names.at(1), QStringLiteral("Number of voxels"));
    EXPECT_GT(values.at(1).toInt(), 0);
    EXPECT_FALSE(names.contains(QStringLiteral("# of samples:")));
    EXPECT_EQ(names.last(), QStringLiteral("TransmissionNormalized"));
    EXPECT_EQ(values.last(), QStringLiteral("TRUE"));
    // Names and values are parallel lists, so the position of a label is the position of its
    // value. Going by the label keeps this check free of the row order, which is pinned just for
    // the first two rows and the last.
    EXPECT_EQ(values.at(names.indexOf(QStringLiteral("Data range:"))), QStringLiteral("Top view"));
    ASSERT_EQ(w.m_vSimulatedPhotonDensity.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = 0; j < w.m_vSimulatedPhotonDensity[i].size(); ++j)
            if (w.m_vMeasuredPhotonDensity[i][j] <= 0.0f) {
                ASSERT_EQ(w.m_vSimulatedPhotonDensity[i][j], 0.0f);
            }
}

// The setup equals that of the successful run above, so the stop request is what makes this one
// fail.
TEST(QTOMNNLSWidget, Reconstruct_StopRequestedBeforeTheCall_RunEndsFailedAndTheRequestStays)
{
    // The owner's stop request can come after it started the run and before the analysis thread
    // reached the solver: the solver must not forget it.
    QTOMNNLS w;
    ASSERT_TRUE(slab::readyForRun(w, IA3D::mesh::_Point(0.0, 0.0, 10.0), 1e4));
    w.m_mapParameters[QStringLiteral("ExcSkip")].m_strValue = QStringLiteral("0");
    w.m_bWeightApplied = false;
    w.requestStop();
    EXPECT_NE(int(w.reconstruct(w.m_vMeasuredPhotonDensity, w.m_vMeasurementWeight, nullptr)), 0);
    // reconstruct must clear the flag neither on entry nor on exit: cleared on entry, the early
    // request would be lost and the run would go on to its end.
    EXPECT_TRUE(w.isStopRequested());
    // Enabled again on the way out, also after a stop.
    EXPECT_TRUE(w.isEnabled());
}

TEST(QTOMNNLSWidget, ParameterElement_RoundTripAndRefusals)
{
    QTemporaryDir oDir;
    const QString strPath = oDir.filePath(QStringLiteral("r.xml"));
    {
        QTOMNNLS w;
        edit(w, "ExcSkip")->setText(QStringLiteral("3"));
        w.findChild<QComboBox*>(QStringLiteral("SamplingMethod"))->setCurrentIndex(1);
        // Validation takes the fields' texts into the map. The refused texts are therefore written
        // after it; written before, they would be replaced by the fields' texts.
        ASSERT_TRUE(w.validateGUIParameters());
        // Texts the table refuses, as a damaged or foreign file may hold them.
        w.m_mapParameters[QStringLiteral("NRefine")].m_strValue = QStringLiteral("7");
        w.m_mapParameters[QStringLiteral("StartVsize")].m_strValue = QStringLiteral("abc");
        w.m_mapParameters[QStringLiteral("DataRange")].m_strValue = QStringLiteral("9");
        // A fatal failure inside a helper returns from the helper alone. This macro ends the test
        // as well, so that no missing or half-written file is read below.
        ASSERT_NO_FATAL_FAILURE(tomotest::writeParameterRecord(
            strPath, QStringLiteral("HX3.0.Root"), QStringLiteral("QTOM"), AttrMap(),
            [&w](CPLXMLWriter* pWriter) { w.saveAnalysisParamsToXML(pWriter, QStringLiteral("HX3.0.QTOM.Input.Parameters")); }));
    }
    QTOMNNLS r;
    CPLXMLReader oReader;
    ASSERT_TRUE(oReader.createXMLDocumentFormFile(strPath));
    oReader.setRootElement();
    ASSERT_TRUE(r.readAnalysisParamsFromXML(&oReader, QStringLiteral("QTOM")));
    EXPECT_EQ(edit(r, "ExcSkip")->text(), QStringLiteral("3"));
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("ExcSkip")), QStringLiteral("3"));
    EXPECT_EQ(r.findChild<QComboBox*>(QStringLiteral("SamplingMethod"))->currentIndex(), 1);
    // A refused text is taken and shown as stored; the next validation, as before a run, turns
    // its field light red and names its label and range, first the one earlier in key order.
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("NRefine")), QStringLiteral("7"));
    EXPECT_EQ(edit(r, "NRefine")->text(), QStringLiteral("7"));
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("StartVsize")), QStringLiteral("abc"));
    EXPECT_EQ(edit(r, "StartVsize")->text(), QStringLiteral("abc"));
    // A choice beyond the list's entries keeps the list's default ("Top view").
    EXPECT_EQ(r.findChild<QComboBox*>(QStringLiteral("DataRange"))->currentText(), QStringLiteral("Top view"));
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("DataRange")), QStringLiteral("1"));
    const QColor oRefused(255, 140, 140);
    // Asks for the palette at each call, so the same lambda serves before and after the
    // validations.
    const auto background = [&r](const char* pszName) { return edit(r, pszName)->palette().color(edit(r, pszName)->backgroundRole()); };
    // Reading the file does not colour the field; that is left to the validation.
    EXPECT_NE(background("NRefine"), oRefused);
    struct Step {
        const char* field;  ///< corrected before this validation, none when null
        const char* text;
        const char* logged; ///< the error entry, none when the validation passes
    };
    // Validation stops at the first refused parameter in key order, so NRefine hides StartVsize
    // until it is corrected. The entry is the label with "range:" joined on without a blank: "N
    // Refine" gives "N Refinerange:", while a label ending in a colon gives "size:range:".
    const Step steps[] = {
        {nullptr, nullptr, "N Refinerange:  [1,3]"},
        {"NRefine", "2", "Starting voxel size:range:  [1,10]"},
        {"StartVsize", "4", nullptr},
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(c.field ? c.field : "as read");
        if (c.field)
            edit(r, c.field)->setText(QLatin1String(c.text));
        // One collector per step, made before the calls, so that the entries counted are those of
        // this step.
        hxtest::PostedLogEntries oLog;
        EXPECT_EQ(r.validateGUIParameters(), c.logged == nullptr);
        EXPECT_EQ(r.setupGUIParamsters(), c.logged == nullptr);
        if (c.logged) {
            // Two entries, one from validateGUIParameters and one from setupGUIParamsters, which
            // validates again.
            EXPECT_EQ(oLog.count(QLatin1String(c.logged), 3), 2) << oLog.entries().size();
        } else {
            EXPECT_TRUE(oLog.entries().isEmpty());
        }
    }
    // A corrected field loses its red again at the validation that accepts it.
    EXPECT_NE(background("NRefine"), oRefused);
    EXPECT_NE(background("StartVsize"), oRefused);
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("NRefine")), QStringLiteral("2"));
    EXPECT_EQ(r.getGUIParameterValue(QStringLiteral("StartVsize")), QStringLiteral("4"));
    // The same document asked for under another module's name is refused.
    EXPECT_FALSE(r.readAnalysisParamsFromXML(&oReader, QStringLiteral("BTOM")));
}

// One bad text per file, because a validation names just the first one it meets. The NRefine rows
// cover a number above the range, one below it and a text that is no number.
TEST(QTOMNNLSWidget, StoredTextsOutsideTheirRanges_ShownAndTheFieldTurnsRedAtTheNextValidation)
{
    // Each refused text alone, as a result file may hold it: shown as stored, the field light red
    // after the validation, which names the field's label and range.
    struct Case {
        const char* key;
        const char* stored;
        const char* logged;
    };
    const Case cases[] = {
        {"NRefine", "7", "N Refinerange:  [1,3]"},
        {"NRefine", "0", "N Refinerange:  [1,3]"},
        {"NRefine", "two", "N Refinerange:  [1,3]"},
        {"AngleLimit", "95", "Angle limit(deg):range:  [60,90]"},
        {"StartVsize", "abc", "Starting voxel size:range:  [1,10]"},
    };
    QTemporaryDir oDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored);
        const QString strPath = oDir.filePath(QStringLiteral("one.xml"));
        {
            QTOMNNLS w;
            // Goes past the editor into the map, which is what saveAnalysisParamsToXML writes,
            // without checking the text.
            w.m_mapParameters[QLatin1String(c.key)].m_strValue = QLatin1String(c.stored);
            ASSERT_NO_FATAL_FAILURE(tomotest::writeParameterRecord(
                strPath, QStringLiteral("HX3.0.Root"), QStringLiteral("QTOM"), AttrMap(),
                [&w](CPLXMLWriter* pWriter) { w.saveAnalysisParamsToXML(pWriter, QStringLiteral("HX3.0.QTOM.Input.Parameters")); }));
        }
        QTOMNNLS r;
        CPLXMLReader oReader;
        ASSERT_TRUE(oReader.createXMLDocumentFormFile(strPath));
        oReader.setRootElement();
        ASSERT_TRUE(r.readAnalysisParamsFromXML(&oReader, QStringLiteral("QTOM")));
        EXPECT_EQ(edit(r, c.key)->text(), QLatin1String(c.stored));
        hxtest::PostedLogEntries oLog;
        EXPECT_FALSE(r.validateGUIParameters());
        // One entry here, since setupGUIParamsters is not called in this test.
        EXPECT_EQ(oLog.count(QLatin1String(c.logged), 3), 1);
        EXPECT_EQ(edit(r, c.key)->palette().color(edit(r, c.key)->backgroundRole()), QColor(255, 140, 140));
    }
}

// The widget's weights are compared with a direct call of qtomMeasurementWeights on the same
// input. Reading "50.5" with toInt would fail and give 0, and cutting the decimals would give 50,
// so both wrong bounds are ruled out first.
TEST(QTOMNNLSWidget, CountLowBoundTypedWithDecimals_TheWeightsUseItWhole)
{
    // "Weight_CountLowbound" is a real number of the table: 50.5 typed into its field gives the
    // weights of the low bound 50.5, neither those of 50 nor those of 0.
    const std::vector<std::vector<float>> fl{{0.0f, 20.25f, 50.25f, 51.0f, 400.0f, 2500.0f, 8510.0f}};
    QTOMNNLS w;
    setMeshOf(w, int(fl[0].size()));
    auto* pInfo = dynamic_cast<Recon3DInfoQTOM*>(w.m_pReconInfo);
    ASSERT_NE(pInfo, nullptr);
    QTOMImageInfo oImage;
    TransilluminationPositionParams oSpot;
    oSpot.m_dX = 3.0;
    oSpot.m_dY = 0.0;
    oImage.m_listSources << oSpot;
    pInfo->m_vecImages = {oImage};
    w.m_vLuminCount_Calibrated = fl;
    w.m_vTransmissionCount_Calibrated = fl;
    w.m_vMeasuredPhotonDensity = fl;
    w.m_vWeightImages.assign(1, QTOMWeightImage{1e6f, false, false});
    w.m_lstDynamicRanges.clear();

    // Repeats for the direct call what the widget was given: the same counts, the source at (3,
    // 0), the same image entry and unit 1, which has to match the EDISPLAYUNIT(1) below. The input
    // holds pointers to fl, so fl has to outlive it.
    QTOMWeightInput in;
    in.unit = 1;
    in.fl = &fl;
    in.tr = &fl;
    in.ntf = &fl;
    for (const auto& pt : w.m_oIAMesh.points) {
        in.vertexX.push_back(pt.x);
        in.vertexY.push_back(pt.y);
    }
    in.sourceX = {3.0};
    in.sourceY = {0.0};
    in.images = w.m_vWeightImages;
    const auto direct = [&in](float fBound) {
        // All parameters but the low bound keep the defaults of the struct. The exact comparison
        // at the end thus also requires the widget's default weight parameters to agree with them.
        QTOMWeightParameters p;
        p.countLowBound = fBound;
        std::vector<std::vector<float>> weights;
        EXPECT_TRUE(qtomMeasurementWeights(in, p, weights));
        return weights;
    };
    const std::vector<std::vector<float>> want = direct(50.5f);
    // Guards the test itself: if the counts gave equal weights for both bounds, the final
    // comparison would pass with a wrongly read bound too.
    ASSERT_NE(want, direct(50.0f)) << "the counts do not tell 50.5 from 50";
    ASSERT_NE(want, direct(0.0f)) << "the counts do not tell 50.5 from 0";

    edit(w, "Weight_CountLowbound")->setText(QStringLiteral("50.5"));
    ASSERT_TRUE(w.validateGUIParameters());
    ASSERT_EQ(w.getGUIParameterValue(QStringLiteral("Weight_CountLowbound")), QStringLiteral("50.5"));
    ASSERT_TRUE(w.calculateMeasurementWeightUsingRawPixelCount(EDISPLAYUNIT(1)));
    EXPECT_EQ(w.m_vMeasurementWeight, want);
}

// Looks the solver up by method name in the table filled from the plug-in folder, then checks the
// plug-in's answers and the widget it hands out.
TEST(QTOMNNLSPluginModule, LoadedFromTheSolverFolder_OneDefaultNNLSWithItsWidget)
{
    const QString strFolder = QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/Analysismethods");
    CTomoSolverTable oTable(QStringLiteral("qtom"), QStringLiteral("QTOM_Palette"));
    QList<AnalysisAlgorithmPluginBase*> lstAccepted;
    oTable.load(strFolder, [&](AnalysisAlgorithmPluginBase* p, int n) {
        lstAccepted.append(p);
        return n;
    });
    ASSERT_TRUE(oTable.contains(QStringLiteral("NNLS")));
    EXPECT_EQ(oTable.defaultMethod(QStringLiteral("QTOM")), QStringLiteral("NNLS"));
    AnalysisAlgorithmPluginBase* pSolver = oTable.info(QStringLiteral("NNLS")).plugin;
    ASSERT_NE(pSolver, nullptr);
    EXPECT_EQ(pSolver->getPaletteModuleName(), QStringLiteral("QTOM_Palette"));
    EXPECT_TRUE(pSolver->defaultPluginMethod());
    // The default solver stays visible: the request to hide it has no effect.
    pSolver->setDefaultVisibilityforPlugin(false);
    EXPECT_TRUE(pSolver->defaultVisibilityForPluggin());
    ReconstructionBase* pWidget = pSolver->getAnalysisPointer();
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pWidget->m_strMethodName, QStringLiteral("NNLS"));
    // The QByteArray makes this a comparison of texts; two plain char pointers would be compared
    // by address.
    EXPECT_EQ(pWidget->metaObject()->className(), QByteArray("QTOMNNLS"));
    // The instance query gives the same root object again.
    QPluginLoader oLoader(tomoSolverFiles(strFolder, QStringLiteral("qtom")).filter(QStringLiteral("qtomnnls")).value(0));
    EXPECT_EQ(qobject_cast<AnalysisAlgorithmPluginBase*>(oLoader.instance()), pSolver);
    // The luminescence palette does not take it.
    CTomoSolverTable oOther(QStringLiteral("qtom"), QStringLiteral("BTOM_Palette"));
    EXPECT_EQ(oOther.load(strFolder, nullptr), 0);
}
