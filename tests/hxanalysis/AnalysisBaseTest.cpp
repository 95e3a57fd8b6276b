// The analysis thread bases: the input check of a run, the run on its thread, restoring a saved
// result, dynamic ranges, parameter files, and putting a result into a real sequence window's
// 3D scene as the source "Original".

#include "AnalysisDriver.h"
#include "AnalysisTestSupport.h"
#include "SequenceFixture.h"

#include "HXAcquisitionGenerator.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/PLConstants.h"
#include "hxrecon3d/growth/XsourceGR.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"

#include "hximage/CILImage.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

using analysistest::Driver;
using analysistest::LogEntries;
using analysistest::SolverWidget;

namespace {

// Four corners of a tetrahedron, x, y and z in turn: the origin and the point 10 along each axis.
// The map lengths and the vertex counts of 4 in the tests below follow from it.
const float kVertices[] = {0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f};
// Each face names three corners and leaves out one: 0 1 2 leaves out corner 3, 1 2 3 leaves out
// the origin. All indices must stay below the four vertices above.
const unsigned int kTriangles[] = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};

// Fills the mesh with the tetrahedron. A failed ASSERT ends only this helper and marks the test as
// failed; the calling test goes on with its next line.
void makeMesh(C3DMesh& oMesh)
{
    ASSERT_TRUE(oMesh.loadData(kVertices, 4, kTriangles, 4, DiffColor{0.6f, 0.6f, 0.6f}));
}

// A row of n voxels along x whose intensity climbs by fIntensity a step, so that each can be told
// from its neighbour: voxels(5, 100) gives 100, 200, 300, 400, 500 with the ids 500 to 504. A
// count of 0 gives an empty list; a negative one must not be passed, since it would turn into a
// huge size.
std::vector<C3DVolume::Voxel> voxels(int n, float fIntensity)
{
    std::vector<C3DVolume::Voxel> vec(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        vec[size_t(i)].x = float(i);
        vec[size_t(i)].y = 1.0f;
        vec[size_t(i)].z = 2.0f;
        vec[size_t(i)].intensity = fIntensity * float(i + 1);
        vec[size_t(i)].id = 500 + i;
    }
    return vec;
}

} // namespace

// The inputs are checked in the order mesh, tissue name, source name, matrices, and the first one
// missing ends the check. A refused load leaves the driver as it was.
TEST(AnalysisBase, LoadData_FirstMissingInputLoggedNothingChanged)
{
    LogEntries oLog;
    C3DMesh oMesh(QStringLiteral("3DMesh"));
    QMap<int, _SFMatrix> mapMatrices;
    // Each row gets one check further than the row before. The first lacks everything and still
    // has to report the mesh alone, which shows that the checks stop at the first failure.
    const struct {
        C3DMesh* mesh;
        QMap<int, _SFMatrix>* matrices;
        const char* tissue;
        const char* source;
        const char* message;
    } cases[] = {
        {nullptr, nullptr, "", "", "Invalid mesh data to do Analysis."},
        {&oMesh, &mapMatrices, "", "", "Invalid tissue property database name."},
        {&oMesh, &mapMatrices, "Muscle", "", "Invalid source spectrum database name."},
        {&oMesh, nullptr, "Muscle", "Firefly", "Invalid registration matrices."},
    };
    for (const auto& c : cases) {
        Driver oDriver;
        // Set beforehand, so that a refused load that cleared the flag would be noticed.
        oDriver.m_bResultsComputed = true;
        oLog.clear();
        EXPECT_FALSE(oDriver.loadData(c.mesh, c.matrices, QString::fromLatin1(c.tissue), QString::fromLatin1(c.source)));
        // The total is checked besides the message itself: a second complaint about a later input
        // would also fail here.
        ASSERT_EQ(oLog.entries().size(), 1) << c.message;
        EXPECT_EQ(oLog.count(QString::fromLatin1(c.message), 3), 1) << c.message;
        EXPECT_TRUE(oDriver.m_bResultsComputed);
        EXPECT_EQ(oDriver.get3DMesh(), nullptr);
        EXPECT_TRUE(oDriver.m_strTissueDatabase.isEmpty());
    }
    // With every input there the earlier computed results no longer count, so that flag falls,
    // while the flag of a restored result is not touched by loadData.
    Driver oDriver;
    oDriver.m_bResultsComputed = true;
    oDriver.m_bResultsLoaded = true;
    ASSERT_TRUE(oDriver.loadData(&oMesh, &mapMatrices, QStringLiteral("Muscle"), QStringLiteral("Firefly")));
    EXPECT_FALSE(oDriver.m_bResultsComputed);
    EXPECT_TRUE(oDriver.m_bResultsLoaded) << "the loaded flag stays";
    EXPECT_EQ(oDriver.get3DMesh(), &oMesh);
    EXPECT_EQ(oDriver.m_pRegMatrices, &mapMatrices);
    EXPECT_EQ(oDriver.m_strSourceDatabase, QStringLiteral("Firefly"));
}

// The work given to the driver runs on the driver's own thread and ends by watching the stop
// request. A run ended this way still counts as computed, since the work returned without
// throwing.
TEST(AnalysisBase, Run_OnItsThreadComputesAndEndsOnAStopRequest)
{
    SolverWidget oWidget;
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    int nSteps = 0;
    oDriver.work = [&](Driver& d) {
        // The step limit only keeps a lost stop request from looping for ever. With at least 1 ms
        // a step, 100000 steps take at least 100 seconds, so a count below the limit shows that
        // the request ended the loop.
        while (!d.isStopRequested() && nSteps < 100000) {
            ++nSteps;
            QThread::msleep(1);
        }
    };
    oDriver.start();
    QThread::msleep(30);
    oDriver.requestStop();
    // The counter is a plain int written by the worker, so the test reads it only after the wait
    // has reported the thread's end.
    ASSERT_TRUE(hxtoolkit::waitForWorker(oDriver, QStringLiteral("Test: the worker"), 10000));
    EXPECT_LT(nSteps, 100000);
    // The request reaches the solver too, whose passes look at their own flag.
    EXPECT_TRUE(oWidget.isStopRequested());
    EXPECT_TRUE(oDriver.m_bResultsComputed);
    EXPECT_EQ(oDriver.m_p3DReconGuard.data(), &oWidget);
}

// An exception must not leave the worker thread, where it would end the whole program. The three
// rows cover a thrown text, a standard exception and a type that carries no message, each with its
// own wording in the log.
TEST(AnalysisBase, Run_ExceptionFromTheDriver_LoggedNoResults)
{
    LogEntries oLog;
    const struct {
        const char* name;
        std::function<void(Driver&)> work;
        const char* message;
    } cases[] = {
        {"text", [](Driver&) { throw QStringLiteral("3D Mesh doesn't have vertices or mesh converting errors..."); },
         "Reconstruction failed: 3D Mesh doesn't have vertices or mesh converting errors..."},
        {"standard", [](Driver&) { throw std::runtime_error("out of memory"); }, "Reconstruction failed: out of memory"},
        {"other", [](Driver&) { throw 7; }, "Reconstruction failed with an unknown error."},
    };
    // The log is not cleared between the rows. Each row has a message of its own, so each is still
    // expected exactly once.
    for (const auto& c : cases) {
        Driver oDriver;
        oDriver.work = c.work;
        oDriver.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(oDriver, QStringLiteral("Test: the worker"), 10000));
        EXPECT_FALSE(oDriver.m_bResultsComputed) << c.name;
        EXPECT_EQ(oLog.count(QString::fromLatin1(c.message), 3), 1) << c.name;
    }
}

// An object of another type and a null are both ignored: neither replaces nor clears the solver
// widget that was set first.
TEST(AnalysisBase, Setup3DreconPointer_OnlySolverWidgetsTaken)
{
    SolverWidget oWidget;
    QObject oOther;
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    oDriver.setup3DreconPointer(&oOther);
    oDriver.setup3DreconPointer(nullptr);
    EXPECT_EQ(oDriver.m_p3DRecon, &oWidget);
    CPLXMLReader oReader;
    EXPECT_TRUE(oDriver.readAnalysisParamsFromXML(&oReader, QStringLiteral("HX3.0.BTOM.Data")));
    // The reader and the tag are the same as above; only the solver widget is lacking, and that
    // alone turns the answer to false.
    Driver oBare;
    EXPECT_FALSE(oBare.readAnalysisParamsFromXML(&oReader, QStringLiteral("HX3.0.BTOM.Data")));
}

// The filter is off without preview parameters, on for an entry of 3 and off again for an entry of
// 0, so a later set replaces the earlier one.
TEST(AnalysisBase, MedianFilterFlag_FirstEntryDecides)
{
    Driver oDriver;
    EXPECT_FALSE(oDriver.isMedianFilterOn());
    for (const auto& c : {qMakePair(3, true), qMakePair(0, false)}) {
        DataPreviewToReconParams oParams;
        oParams.m_hashParams.insert(QStringLiteral("ABC20250303140509"), c.first);
        oDriver.setParamsFromDatapreview(&oParams);
        EXPECT_EQ(oDriver.isMedianFilterOn(), c.second) << c.first;
    }
    // A null leaves the parameters of the last turn in place, hence the one entry that is still
    // there.
    oDriver.setParamsFromDatapreview(nullptr);
    EXPECT_EQ(oDriver.m_oDataPreviewParams.m_hashParams.size(), 1);
}

// A line counts only with exactly one equals sign, and the spaces around key and value are cut
// off. The blank line, the one with two signs and the one with none are dropped. Offset appears
// twice and the later 2 wins, and a line without a key is kept under the empty key, which makes
// three entries.
TEST(AnalysisBase, ReadParameterFromFile_KeyValueLinesOnly)
{
    QTemporaryDir oDir;
    QString strPath = oDir.path() + QStringLiteral("/MirrorParams.txt");
    ASSERT_TRUE(analysistest::writeAll(strPath, "Mirror angle   =   45.5  \n\na = b = c\nno equals here\n"
                                                "Offset=1\nOffset = 2\n = lonely value\n"));
    QHash<QString, QString> values;
    ASSERT_TRUE(CAnalysis3DBase::readParameterFromFile(strPath, values));
    EXPECT_EQ(values.size(), 3);
    EXPECT_EQ(values.value(QStringLiteral("Mirror angle")), QStringLiteral("45.5"));
    EXPECT_EQ(values.value(QStringLiteral("Offset")), QStringLiteral("2"));
    EXPECT_EQ(values.value(QString()), QStringLiteral("lonely value"));

    // An empty file is a success with no entries, unlike a file that cannot be opened.
    QString strEmpty = oDir.path() + QStringLiteral("/empty.txt");
    ASSERT_TRUE(analysistest::writeAll(strEmpty, QByteArray()));
    QHash<QString, QString> none;
    EXPECT_TRUE(CAnalysis3DBase::readParameterFromFile(strEmpty, none));
    EXPECT_TRUE(none.isEmpty());
    QString strMissing = oDir.path() + QStringLiteral("/missing.txt");
    // A failed read must not clear the caller's table: the three entries read before and this one
    // make the four expected below.
    values.insert(QStringLiteral("kept"), QStringLiteral("1"));
    EXPECT_FALSE(CAnalysis3DBase::readParameterFromFile(strMissing, values));
    EXPECT_EQ(values.size(), 4);
}

// The range is the smallest of three bounds: the peak divided by 2000, a bound that depends on the
// camera settings, and 200. Each row lets another of them decide.
TEST(AnalysisBase, ComputeDynamicRange_SmallestOfPeakShareCountsAnd200)
{
    const struct {
        double peak;
        float transmission, calibration, exposure, binning;
        float expected;
    } cases[] = {
        {1e6, 1.0f, 1000.0f, 1.0f, 1.0f, 33.333332f},
        {5e5, 0.8f, 10.0f, 60.0f, 4.0f, 200.0f},
        {2e4, 1.0f, 1.0f, 10.0f, 8.0f, 10.0f},
    };
    for (const auto& c : cases) {
        CILImage oImage;
        ASSERT_TRUE(oImage.InitWithType(HXS_DT_FLOAT, 8, 8));
        oImage.setValue(3, 4, c.peak);
        // A second, weaker pixel, so that the reported peak has to be the largest value and not
        // just the last one set.
        oImage.setValue(5, 1, c.peak / 3.0);
        oImage.RefreshImageStats();
        float fPeak = 0.0f;
        const float fRange = CAnalysis2DBase::computeDynamicRange(oImage, c.transmission, c.calibration, c.exposure,
                                                                  c.binning, 6.0f, fPeak);
        EXPECT_FLOAT_EQ(fPeak, float(c.peak));
        EXPECT_FLOAT_EQ(fRange, c.expected) << c.peak;
        EXPECT_LE(fRange, 200.0f);
        EXPECT_LE(fRange, fPeak / 2000.0f);
    }
    Driver oDriver;
    float fMaximum = 3.0f;
    // The cast gives the null its dataset type for the overload. Without a dataset the range is 0
    // and the caller's maximum keeps its 3.
    EXPECT_EQ(oDriver.computeDynamicRange(static_cast<CHXSDataset*>(nullptr), fMaximum), 0.0f);
    EXPECT_EQ(fMaximum, 3.0f);
}

// One driver is taken through a null record, a full one, a record whose image count or maps do not
// fit, and a reset. The order matters, since each step is checked against the state the step
// before it left.
TEST(AnalysisBase, LoadAnalysisResults_RestoresListsAndMapsOfTheMesh)
{
    C3DMesh oMesh(QStringLiteral("3DMesh"));
    makeMesh(oMesh);
    SGABTOMAnalysis oRecord;
    oRecord.m_nImageCount = 2;
    oRecord.m_oWaveFilterNames = QStringList{QStringLiteral("620"), QStringLiteral("660")};
    oRecord.m_oClickNumbers = QStringList{QStringLiteral("A1"), QStringLiteral("A2")};
    oRecord.m_oResultNames = QStringList{QStringLiteral("Total flux")};
    oRecord.m_oResultValues = QStringList{QStringLiteral("1e+06")};
    // The first map has five values for a mesh of four vertices. The surplus 99 has to be cut off
    // on loading, as a map holds one value for each vertex.
    oRecord.m_oMeasuredMaps = {{1, 2, 3, 4, 99}, {5, 6, 7, 8}};
    oRecord.m_oSimulatedMaps = {{1.5f, 2, 3, 4}, {5, 6, 7, 8.5f}};
    oRecord.m_oPreviewParams.m_hashParams.insert(QStringLiteral("A1"), 5);

    SolverWidget oWidget;
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    oDriver.m_bResultsComputed = true;
    // A mark that a record would overwrite, so that the null record can be seen to change nothing.
    oDriver.m_strClickNumbers = QStringList{QStringLiteral("old")};
    oDriver.loadAnalysisResults(static_cast<SAnalysisBase*>(nullptr), &oMesh);
    EXPECT_TRUE(oDriver.m_bResultsComputed) << "a null record changes nothing";
    EXPECT_EQ(oDriver.m_strClickNumbers, QStringList{QStringLiteral("old")});

    // A restored result raises the loaded flag and drops the computed one: from here on the
    // driver's lists come from the record and not from a run.
    oDriver.loadAnalysisResults(&oRecord, &oMesh);
    EXPECT_FALSE(oDriver.m_bResultsComputed);
    EXPECT_TRUE(oDriver.m_bResultsLoaded);
    EXPECT_EQ(oDriver.m_nImageCount, 2);
    EXPECT_EQ(oDriver.m_strWaveFilterNames, oRecord.m_oWaveFilterNames);
    EXPECT_EQ(oDriver.m_strClickNumbers, oRecord.m_oClickNumbers);
    EXPECT_EQ(oDriver.m_strResultValues, oRecord.m_oResultValues);
    ASSERT_EQ(oDriver.m_oMeasuredMaps.size(), 2u);
    EXPECT_EQ(oDriver.m_oMeasuredMaps[0], (std::vector<float>{1, 2, 3, 4})) << "sized to the mesh";
    EXPECT_EQ(oDriver.m_oSimulatedMaps[1], (std::vector<float>{5, 6, 7, 8.5f}));
    EXPECT_TRUE(oDriver.isMedianFilterOn());
    EXPECT_EQ(oWidget.m_oIAMesh.points.size(), 4u) << "the solver gets the scene mesh";
    C3DVolume oVolume{QString()};
    EXPECT_FALSE(oDriver.get3DVolume(oVolume)) << "restored results are not the solver's";
    C3DMesh oCopy{QString()};
    ASSERT_TRUE(oDriver.get3DMesh(oCopy));
    EXPECT_EQ(oCopy.vertices(), oMesh.vertices());

    // More images than maps, or maps shorter than the mesh: no maps, nothing read past the end.
    oRecord.m_nImageCount = 3;
    // The record now claims three images but holds two maps of each kind. The driver still ends up
    // with two, so the claimed count is not used to index the lists.
    oDriver.loadAnalysisResults(&oRecord, &oMesh);
    EXPECT_EQ(oDriver.m_oMeasuredMaps.size(), 2u);
    // Three values for four vertices. One short simulated map empties the measured maps too,
    // although those are long enough, so the driver is never left with half a set. The message
    // counts from 1, so index 1 is called map 2.
    oRecord.m_oSimulatedMaps[1].resize(3);
    LogEntries oLog;
    oDriver.loadAnalysisResults(&oRecord, &oMesh);
    EXPECT_TRUE(oDriver.m_oMeasuredMaps.empty());
    EXPECT_EQ(oLog.count(QStringLiteral("Photon density map 2 of the result is shorter than the surface mesh."), 3), 1);

    oDriver.reset();
    EXPECT_FALSE(oDriver.m_bResultsLoaded);
    EXPECT_EQ(oDriver.m_nImageCount, 0);
    EXPECT_TRUE(oDriver.m_strClickNumbers.isEmpty());
}

// A mesh without vertices makes the surface conversion throw. Both overloads of the restore have
// to catch that and log it once, and the solver must not keep the surface of the mesh loaded
// before.
TEST(AnalysisBase, LoadAnalysisResults_MeshWithoutVertices_LoggedAndSolverSurfaceCleared)
{
    LogEntries oLog;
    C3DMesh oMesh(QStringLiteral("3DMesh"));
    makeMesh(oMesh);
    C3DMesh oEmpty(QStringLiteral("3DMesh"));
    SGABTOMAnalysis oRecord;
    oRecord.m_nImageCount = 1;
    oRecord.m_oMeasuredMaps = {{1, 2, 3, 4}};
    oRecord.m_oSimulatedMaps = {{1, 2, 3, 4}};
    SolverWidget oWidget;
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    oDriver.loadAnalysisResults(&oRecord, &oMesh);
    // Makes sure that the solver holds a surface at this point; otherwise finding it empty below
    // would prove nothing.
    ASSERT_EQ(oWidget.m_oIAMesh.points.size(), 4u);

    // The conversion's thrown text does not leave the restore on the GUI thread.
    const QString strError = QStringLiteral("3D Mesh doesn't have vertices or mesh converting errors...");
    EXPECT_NO_THROW(oDriver.loadAnalysisResults(&oRecord, &oEmpty));
    EXPECT_TRUE(oWidget.m_oIAMesh.points.empty()) << "no surface of the earlier mesh is kept";
    EXPECT_EQ(oLog.count(strError, 3), 1);
    // The other overload takes plain pointers into the maps, so the record has to outlive the
    // call. The same map serves as measured and simulated, and the 1 is the number of images.
    float* apMaps[1] = {oRecord.m_oMeasuredMaps[0].data()};
    QStringList lstNames;
    QStringList lstClicks;
    EXPECT_NO_THROW(oDriver.loadAnalysisResults(&oEmpty, apMaps, apMaps, 1, lstNames, lstClicks, {}, {}));
    // The log was not cleared, so the second failure brings the count to 2.
    EXPECT_EQ(oLog.count(strError, 3), 2);
}

// The driver does not own the scene mesh and has to notice when it is deleted. The copying
// get3DMesh then falls back on the solver's surface, and fails when there is no solver either.
TEST(AnalysisBase, Get3DMesh_SolverSurfaceOnceTheSceneMeshIsGone)
{
    SolverWidget oWidget;
    // Made on the heap so that the test can delete it while the driver still refers to it.
    auto* pMesh = new C3DMesh(QStringLiteral("3DMesh"));
    makeMesh(*pMesh);
    // The solver's surface is filled here directly, since the driver does not know the widget yet
    // when it loads the mesh.
    ASSERT_TRUE(VolumeSurfaceConversion::convert(*pMesh, oWidget.m_oIAMesh));
    Driver oDriver;
    QMap<int, _SFMatrix> mapMatrices;
    ASSERT_TRUE(oDriver.loadData(pMesh, &mapMatrices, QStringLiteral("T"), QStringLiteral("S")));
    delete pMesh;
    EXPECT_EQ(oDriver.get3DMesh(), nullptr);
    C3DMesh oOut{QString()};
    EXPECT_FALSE(oDriver.get3DMesh(oOut)) << "no solver widget known yet";
    oDriver.setup3DreconPointer(&oWidget);
    // Now the four vertices and four triangles can only come from the solver's surface, as the
    // scene mesh is gone.
    ASSERT_TRUE(oDriver.get3DMesh(oOut));
    EXPECT_EQ(oOut.getNumOfVertices(), 4u);
    EXPECT_EQ(oOut.getNumOfTriangles(), 4u);
}

// The step is a fraction of the voxel's edge: 0.25 from a size of 1 on, 0.5 from 0.5 up to 1, and
// 0 below, which stands for no refinement. Both limits belong to the coarser class.
TEST(AnalysisBase, InterpolationStep_ByVoxelSize)
{
    EXPECT_EQ(CAnalysis3DBase::interpolationStep(1.0f), 0.25f);
    EXPECT_EQ(CAnalysis3DBase::interpolationStep(0.5f), 0.5f);
    EXPECT_EQ(CAnalysis3DBase::interpolationStep(0.49f), 0.0f);
    // One divided by the step is the number of parts an edge is cut into, here 1 / 0.25 = 4. A
    // step of 0 has to be sorted out before such a division.
    EXPECT_EQ(int(1.0f / CAnalysis3DBase::interpolationStep(2.0f)), 4);
}

namespace {

/// A generated sequence of two views opened with its window.
class SceneFixture : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests may use the sequence
    // and the window without checking them again.
    void SetUp() override
    {
        hxacqgen::AcquisitionSpec oSpec;
        oSpec.nSize = 32;
        m_strFolder = hxacqgen::writeMultiViewSequence(m_oLog.folder(), QStringLiteral("Seq"), oSpec, 2);
        ASSERT_FALSE(m_strFolder.isEmpty());
        ASSERT_EQ(m_oOpened.open(m_strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        // The tests need a surface in the sequence's own mesh, so the tetrahedron is put there
        // after the opening.
        makeMesh(*m_oOpened.pSequence->get3DMesh());
    }
    CHXSSequenceDataset* sequence() { return m_oOpened.pSequence; }
    CHXSSequenceWindow* window() { return m_oOpened.pWindow; }

    // Members are destroyed in reverse order, so the opened sequence goes before the log object
    // whose folder holds its files. Keep this one first.
    LogEntries m_oLog;
    QString m_strFolder;
    hxtest::OpenedSequence m_oOpened;
};

} // namespace

// Without computed or restored results the call fails, but the source entry is already made and
// selected by then. The map loader is not reached.
TEST_F(SceneFixture, ApplyAnalysisResults_WithoutResults_FalseButOriginalSelected)
{
    Driver oDriver;
    EXPECT_FALSE(oDriver.applyAnalysisResults(sequence(), window(), false, 0));
    S3DControls* pControls = sequence()->getToolInfo()->get3DControls();
    EXPECT_EQ(pControls->m_strCurrentSource, QStringLiteral("Original"));
    EXPECT_TRUE(pControls->m_oSourceControls.contains(QStringLiteral("Original")));
    EXPECT_EQ(oDriver.nMapLoads, 0);
}

// Takes a result all the way from the solver through the run into the window's scene, where it
// becomes the volume of the selected source.
TEST_F(SceneFixture, ApplyAnalysisResults_ComputedRun_VolumeShownAsOriginal)
{
    SolverWidget oWidget;
    oWidget.m_vecResult = voxels(5, 100.0f);
    // Below 0.5, so the voxels are shown without refinement. That is why exactly five voxels are
    // expected further on, the last with its own intensity of 5 * 100 = 500.
    oWidget.m_fVoxelSize = 0.4f;
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    oDriver.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(oDriver, QStringLiteral("Test: the worker"), 10000));
    ASSERT_TRUE(oDriver.m_bResultsComputed);

    S3DControls* pControls = sequence()->getToolInfo()->get3DControls();
    pControls->m_nMeshOpacityMin = 0;
    pControls->m_nMeshOpacityMax = 100;
    // Drops what the run itself logged, so that the two progress messages counted below belong to
    // the applying alone.
    m_oLog.clear();
    ASSERT_TRUE(oDriver.applyAnalysisResults(sequence(), window(), true, 0));
    C3DVolume* pVolume = sequence()->get3DVolume();
    ASSERT_EQ(pVolume->voxels().size(), 5u);
    EXPECT_FLOAT_EQ(pVolume->voxels()[4].intensity, 500.0f);
    EXPECT_TRUE(pVolume->isDisplayed());
    EXPECT_EQ(pVolume->getAnalysisType(), 0);
    const tag_s3DSourceControls oOriginal = pControls->m_oSourceControls.value(QStringLiteral("Original"));
    EXPECT_EQ(oOriginal.nSmoothing, 2);
    EXPECT_EQ(oOriginal.sVolMeasurement.strPowerUnit, QStringLiteral("photons/sec"));
    EXPECT_EQ(oOriginal.nColorTable, CHXPreference::getDefaultColorBar().m_nVolumeTableType);
    EXPECT_EQ(window()->getToolInfo()->get3DControls()->m_sPDMapData.m_strResultText, QStringLiteral("Wavelengths"));
    EXPECT_EQ(oDriver.nMapLoads, 1);
    EXPECT_EQ(m_oLog.count(QStringLiteral("Updating source volume..."), 16), 1);
    EXPECT_EQ(m_oLog.count(QStringLiteral("Updating photon density maps..."), 16), 1);

    // A failing map loader stops before the opacity and palette steps.
    oDriver.bMapsLoad = false;
    EXPECT_FALSE(oDriver.applyAnalysisResults(sequence(), window(), true, 0));
}

TEST_F(SceneFixture, ApplyAnalysisResults_CoarseVoxels_ShownOnAFinerSmoothedGrid)
{
    struct Case {
        float fVoxelSize;
        float fShownSize;
    };
    // 1 mm and more is refined four times, 0.5 mm up to 1 mm twice, finer voxels not at all.
    for (const Case& c : {Case{1.0f, 0.25f}, Case{0.5f, 0.25f}, Case{0.4f, 0.4f}}) {
        // The solver and the driver are new for each size, but the sequence is the fixture's one:
        // each turn has to replace the volume the turn before it left.
        SolverWidget oWidget;
        // A block of 3 by 3 by 3 voxels, a bright one of 80 in the middle of 26 with 10, placed at
        // their centres: at size 1 the coordinates are 0.5, 1.5 and 2.5. The ids run from 100 to
        // 126 without a repeat.
        std::vector<C3DVolume::Voxel> vBlock;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) {
                    C3DVolume::Voxel v;
                    v.x = c.fVoxelSize * (float(i) + 0.5f);
                    v.y = c.fVoxelSize * (float(j) + 0.5f);
                    v.z = c.fVoxelSize * (float(k) + 0.5f);
                    v.intensity = (i == 1 && j == 1 && k == 1) ? 80.0f : 10.0f;
                    v.id = 100 + 9 * i + 3 * j + k;
                    vBlock.push_back(v);
                }
        oWidget.m_vecResult = vBlock;
        oWidget.m_fVoxelSize = c.fVoxelSize;
        Driver oDriver;
        oDriver.setup3DreconPointer(&oWidget);
        oDriver.start();
        ASSERT_TRUE(hxtoolkit::waitForWorker(oDriver, QStringLiteral("Test: the worker"), 10000));
        ASSERT_TRUE(oDriver.applyAnalysisResults(sequence(), window(), true, 0)) << c.fVoxelSize;
        C3DVolume* pVolume = sequence()->get3DVolume();
        // The shown size is the voxel size times the step: 1 * 0.25 and 0.5 * 0.5 both give 0.25,
        // while 0.4 stays as it is.
        EXPECT_NEAR(pVolume->getVoxelSize(), c.fShownSize, 1e-6) << c.fVoxelSize;
        if (c.fShownSize < c.fVoxelSize) {
            EXPECT_GT(pVolume->voxels().size(), 27u) << c.fVoxelSize;
        } else {
            EXPECT_EQ(pVolume->voxels().size(), 27u) << c.fVoxelSize;
        }
        float fPeak = 0.0f;
        for (const C3DVolume::Voxel& v : pVolume->voxels()) {
            // Interpolating and smoothing around the bright voxel must not bring forth negative or
            // undefined intensities.
            EXPECT_TRUE(std::isfinite(v.intensity) && v.intensity >= 0.0f);
            fPeak = std::max(fPeak, v.intensity);
        }
        EXPECT_GT(fPeak, 0.0f) << c.fVoxelSize;
    }
}

// For a restored result the caller fills the volume before applying. The driver must not write
// over it with the solver's voxels, so the three stay and no volume update is logged.
TEST_F(SceneFixture, ApplyAnalysisResults_RestoredResult_KeepsTheVolumeTheCallerPrepared)
{
    C3DVolume* pVolume = sequence()->get3DVolume();
    pVolume->setVoxels(voxels(3, 7.0f), 0.3f);
    SGABTOMAnalysis oRecord;
    Driver oDriver;
    oDriver.loadAnalysisResults(&oRecord, sequence()->get3DMesh());
    ASSERT_TRUE(oDriver.applyAnalysisResults(sequence(), window(), false, 0));
    EXPECT_EQ(pVolume->voxels().size(), 3u);
    EXPECT_EQ(m_oLog.count(QStringLiteral("Updating source volume..."), 16), 0);
}

// Writes the organ surfaces of the active window to a file, moves the organ and reads the file
// back. The part of the name before the slash becomes the atlas name and the part after the colon
// the element's name, so Atlas/Liver:Liver gives Atlas and Liver.
TEST_F(SceneFixture, RegisteredSurfaces_SavedFromTheActiveWindowAndReadBackIntoItsOrgans)
{
    C3DSGManager* pManager = window()->get3DSGManager();
    auto* pOrgan = new C3DMesh(QStringLiteral("Atlas/Liver:Liver"));
    makeMesh(*pOrgan);
    ASSERT_TRUE(pManager->addChild(sequence()->get3DMesh(), pOrgan));
    // The palette is not handed a window, so the one it works on has to be made the active one
    // before it saves or reads.
    CHXSChildWindow::setActiveChildWnd(window());
    CHXSBasePalette oPalette(nullptr, "", false, Qt::WindowFlags());
    const QString strPath = m_oLog.folder() + QStringLiteral("/organs.xml");
    {
        CPLResultXMLWrapper w;
        ASSERT_TRUE(w.createXMLFile(strPath, QStringLiteral("1.0")));
        oPalette.saveRegisteredSurface(w);
        w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
        ASSERT_TRUE(w.close());
    }
    const QByteArray oText = analysistest::readAll(strPath);
    // The written count is two less than all objects the manager holds, so it is worked out from
    // the manager here and not fixed.
    EXPECT_TRUE(oText.contains(QStringLiteral("<HX.3.0.Registered.Surfaces Count=\"%1\" Name=\"Atlas\">")
                                   .arg(pManager->getAll3DObjects().size() - 2)
                                   .toUtf8()));
    EXPECT_TRUE(oText.contains("<Liver Text.Data=\"")) << oText.constData();

    // The organ moved since: reading puts the saved vertices back.
    std::vector<float> vecMoved(kVertices, kVertices + 12);
    for (float& f : vecMoved)
        f += 3.0f;
    // Every coordinate is now 3 too large, so a read that did nothing could not pass the
    // comparison below.
    pOrgan->updateVertexInfo(vecMoved.data(), 4);
    CPLResultXMLWrapper r;
    ASSERT_TRUE(r.loadXMLFile(strPath));
    oPalette.ReadRegisteredSurface(r);
    // Read back into the same organ object, and compared without tolerance: the file has to keep
    // the floats exactly.
    EXPECT_EQ(pOrgan->vertices(), std::vector<float>(kVertices, kVertices + 12));
    // The active window is state shared by the whole program; it must not point to this fixture's
    // window once that is gone.
    CHXSChildWindow::setActiveChildWnd(nullptr);
}

// The file has seven lines with no line break after the last: title, total, count, the centre's
// heading, its axes, its values, and the nearest organ.
TEST_F(SceneFixture, ExportVoxels2CSV_SevenLinesWithCentreAndNearestOrgan)
{
    Driver oDriver;
    const QString strEmpty = m_oLog.folder() + QStringLiteral("/empty.csv");
    // No voxels means no weights to divide by. The file is written all the same, with the centre
    // at 0,0,0 and the organ unknown.
    sequence()->get3DVolume()->setVoxels({}, 1.0f);
    ASSERT_TRUE(oDriver.exportVoxels2CSV(window(), strEmpty, QStringLiteral("Total flux [p/s]")));
    EXPECT_EQ(analysistest::readAll(strEmpty), QByteArray("Voxels measurements:\nTotal flux [p/s],0\n# of voxels measured,0\n"
                                                          "Center of Mass Coordinates\nx,y,z\n0,0,0\nOrgan,Unknown"));

    // Two voxels weighted 1 : 3 and two organs equally near the centre: the first visited wins.
    std::vector<C3DVolume::Voxel> vecVoxels(2);
    vecVoxels[0].x = 0.0f;
    vecVoxels[0].intensity = 1.0f;
    vecVoxels[0].id = 1;
    vecVoxels[1].x = 4.0f;
    vecVoxels[1].intensity = 3.0f;
    vecVoxels[1].id = 2;
    // The centre is weighted by intensity: x = (0 * 1 + 4 * 3) / 4 = 3, and the total is 1 + 3 =
    // 4.
    sequence()->get3DVolume()->setVoxels(vecVoxels, 1.0f);
    for (const char* pszName : {"Atlas/Heart:Heart", "Atlas/Lung:Lung"}) {
        auto* pOrgan = new C3DMesh(QString::fromLatin1(pszName));
        // The first vertex lies 1 away from the centre at 3,0,0 and the others far off. Both
        // organs get the same points, which makes the tie.
        const float afPoint[] = {3.0f, 0.0f, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f, 8.0f, 9.0f};
        const unsigned int anTriangle[] = {0, 1, 2};
        ASSERT_TRUE(pOrgan->loadData(afPoint, 3, anTriangle, 1, DiffColor{}));
        ASSERT_TRUE(window()->get3DSGManager()->addChild(sequence()->get3DMesh(), pOrgan));
    }
    const QString strPath = m_oLog.folder() + QStringLiteral("/voxels.csv");
    ASSERT_TRUE(oDriver.exportVoxels2CSV(window(), strPath, QStringLiteral("Total flux [p/s]")));
    const QList<QByteArray> lstLines = analysistest::readAll(strPath).split('\n');
    ASSERT_EQ(lstLines.size(), 7);
    EXPECT_EQ(lstLines[1], QByteArray("Total flux [p/s],4"));
    EXPECT_EQ(lstLines[2], QByteArray("# of voxels measured,2"));
    EXPECT_EQ(lstLines[5], QByteArray("3,0,0"));
    // The winner is looked up in the manager's own order, so the test does not depend on which
    // organ that lists first. Only the part after the colon is written to the file.
    const QByteArray oFirst = window()->get3DSGManager()->getLoadedOrgans().first()->getName().section(':', 1).toLatin1();
    EXPECT_EQ(lstLines[6], "Organ," + oFirst);

    // A folder that is no file: logged, false.
    m_oLog.clear();
    EXPECT_FALSE(oDriver.exportVoxels2CSV(window(), m_oLog.folder(), QStringLiteral("x")));
    EXPECT_EQ(m_oLog.count(QStringLiteral("Unable to open a file for saving photon density mapping."), 3), 1);
    EXPECT_FALSE(oDriver.exportVoxels2CSV(nullptr, strPath, QStringLiteral("x")));
}

namespace {

/// Answers the next modal message box with \a eButton, looking again every 20 ms; its text goes
/// to \a pstrText when given.
void answerNextBox(QMessageBox::StandardButton eButton, int* pnAnswered, QString* pstrText = nullptr)
{
    // Has to be called before the code that opens the box: that code does not return until the box
    // is closed, and the timer fires in the box's own event loop. The pointers are captured as
    // they are, so the caller's variables must live until a box has been answered.
    QTimer::singleShot(20, [eButton, pnAnswered, pstrText] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox) {
            // No box yet, so another single shot is set up. There is no limit on the tries; only a
            // box ends them.
            answerNextBox(eButton, pnAnswered, pstrText);
            return;
        }
        ++*pnAnswered;
        if (pstrText)
            *pstrText = pBox->text();
        // A box without the wanted button is rejected, since one left open would block the test
        // for ever.
        if (QAbstractButton* pButton = pBox->button(eButton))
            pButton->click();
        else
            pBox->reject();
    });
}

} // namespace

// Goes through no results, no folder, a new file, and an existing file with the answers No and
// Yes, all with one driver and one folder.
TEST(AnalysisBase, SaveSourceVolume_WritesTheFileAndAsksBeforeReplacingIt)
{
    LogEntries oLog;
    SolverWidget oWidget;
    oWidget.m_vecResult = voxels(4, 2.0f);
    Driver oDriver;
    oDriver.setup3DreconPointer(&oWidget);
    const QString strFile = oLog.folder() + QStringLiteral("/sourcevolume.xsc");
    oDriver.saveSourceVolume(nullptr, oLog.folder());
    EXPECT_FALSE(QFileInfo::exists(strFile)) << "nothing without computed results";

    oDriver.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(oDriver, QStringLiteral("Test: the worker"), 10000));
    oDriver.saveSourceVolume(nullptr, QString());
    EXPECT_EQ(oLog.count(QStringLiteral("Unable to save source volume data in the selected folder."), 1), 1);
    oDriver.saveSourceVolume(nullptr, oLog.folder());
    const QByteArray oWritten = analysistest::readAll(strFile);
    ASSERT_FALSE(oWritten.isEmpty());
    C3DVolume oRead{QString()};
    // Reading the file back shows that it is a whole volume file and not merely a file with
    // something in it.
    ASSERT_TRUE(oRead.loadData(QFile::encodeName(strFile).constData()));
    EXPECT_EQ(oRead.voxels().size(), 4u);

    // Replaces the content with a text the driver would never write, so that it is plain after
    // each answer whether the file was written again.
    ASSERT_TRUE(analysistest::writeAll(strFile, "kept"));
    int nAnswered = 0;
    QString strQuestion;
    answerNextBox(QMessageBox::No, &nAnswered, &strQuestion);
    oDriver.saveSourceVolume(nullptr, oLog.folder());
    EXPECT_EQ(nAnswered, 1);
    // The question names the whole file: the chosen folder and the file's name in it.
    EXPECT_EQ(strQuestion, QStringLiteral("Souce volume file: ") + oLog.folder()
                               + QStringLiteral("/sourcevolume.xsc already exists in the specified path.\nOverwrite "
                                                "existing file?"));
    EXPECT_EQ(analysistest::readAll(strFile), QByteArray("kept"));
    // Each call answers one box only, so the second question needs its own. The counter goes on
    // from 1 to 2.
    answerNextBox(QMessageBox::Yes, &nAnswered);
    oDriver.saveSourceVolume(nullptr, oLog.folder());
    EXPECT_EQ(nAnswered, 2);
    // The same results give the same bytes as the first save, and nothing of the short text is
    // left over.
    EXPECT_EQ(analysistest::readAll(strFile), oWritten);
    // The folder's name begins with a dot, so it is listed only when hidden entries are asked for;
    // without that flag the check would always pass.
    EXPECT_TRUE(QDir(oLog.folder()).entryList({QStringLiteral(".sourcevolume-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
        << "the working folder goes";
}

// Runs the source growth against a real window and checks that its sources arrive under the
// scene's source node, that the scene repaints for them, and that it stops listening after the
// run.
TEST_F(SceneFixture, SourceGrowth_FinishedRunShowsItsSourcesInTheWindowScene)
{
    C3DScene* pScene = window()->create3DScene();
    ASSERT_NE(pScene, nullptr);
    C3DSGManager* pManager = window()->get3DSGManager();
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pManager->getNode(PLConstants::_3DSOURCE), nullptr);

    // A one-voxel source under a flat patch of sampled vertices. With the empty evaluation the
    // first dilation is taken and the run ends after its first iteration.
    IA3D::mesh surface;
    QList<SampledVerts> lstSamples;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            // Seven by seven points in the plane z = 0 with normals towards the source below, each
            // also entered as a sample of the value 1.
            surface.points.push_back(IA3D::mesh::_Point(i, j, 0));
            surface.point_normals.push_back(IA3D::mesh::_Vector(0, 0, -1));
            SampledVerts v;
            v.x = i;
            v.y = j;
            v.nz = -1.0;
            v.value = 1.0;
            // The index of the point just added, so the point has to be pushed before its sample
            // is filled in: the first sample gets 0, the last 48.
            v.index = surface.points.size() - 1;
            lstSamples.append(v);
        }
    // A single point below the source stretches the bounding box from z = 0 down to -8, so that
    // the source's grid origin at -6 lies inside. The box is worked out only after this last
    // point.
    surface.points.push_back(IA3D::mesh::_Point(0, 0, -8));
    surface.point_normals.push_back(IA3D::mesh::_Vector(0, 0, 1));
    surface.calculate_bounding_box();
    QList<QHash<int, QList<SampledVerts>>> samples{QHash<int, QList<SampledVerts>>()};
    samples[0].insert(1, lstSamples);
    QList<_Xsource> sources{_Xsource()};
    sources[0].id = 1;
    sources[0].grid.xOrigin = sources[0].grid.yOrigin = -2.0;
    sources[0].grid.zOrigin = -6.0;
    sources[0].valueList1.resize(1);
    sources[0].valueList2.resize(1);
    GAParamsTabData oParams;
    oParams.m_dRelativeError = 0.9;
    Recon3DInfo info;
    XsourceGR growth(sources, info, surface, nullptr, nullptr, &samples, nullptr);
    growth.setGAParam(&oParams);
    // Making the scene may already have repainted it, so the count is compared with its value just
    // before the run.
    const int nRefreshes = pScene->refreshCount();
    growth.run_Reconstruction(window());
    // Lets updates that were queued during the run reach the scene before it is looked at.
    QCoreApplication::processEvents();

    ASSERT_EQ(growth.results().size(), 1);
    const QList<C3DSGNode*> lstShown = pManager->getNode(PLConstants::_3DSOURCE)->getChildren();
    ASSERT_EQ(lstShown.size(), 1);
    auto* pSource = qobject_cast<C3DSource*>(lstShown.first());
    ASSERT_NE(pSource, nullptr);
    // The scene shows the very object the growth returns, not a copy of it.
    EXPECT_EQ(pSource, growth.results().first());
    EXPECT_EQ(pSource->getLabelText(), QStringLiteral("Reconstructed Source 1"));
    EXPECT_GT(pSource->getNumOfVertices(), 0u);
    // The growth shows its result as source objects; the sequence's voxel volume is not used for
    // it.
    EXPECT_TRUE(sequence()->get3DVolume()->voxels().empty());
    EXPECT_GT(pScene->refreshCount(), nRefreshes) << "the scene repaints when the sources arrive";
    // After the run the scene is no longer told about the growth's updates.
    const int nAfter = pScene->refreshCount();
    // The update signal is sent by hand, and the events are served again so that a queued delivery
    // would also be noticed.
    emit growth._update3Dview();
    QCoreApplication::processEvents();
    EXPECT_EQ(pScene->refreshCount(), nAfter);
}
