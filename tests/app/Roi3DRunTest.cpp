// The application's 3D ROI measurement run over loaded sequences: imported volumes and source
// voxels measured for every box, the CT settings from the sequence record, progress and abort,
// failures, and the records the measurement list keeps.

#include "AppTestSupport.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DROI.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

/// The real progress bar that records what the run shows and presses its own Cancel button when
/// a chosen message comes up.
class RecordingProgressBar : public CHXSStatusProgressBar {
public:
    using CHXSStatusProgressBar::endProgress;
    using CHXSStatusProgressBar::setProgress;

    // The base class runs first, so the bar already shows the message when Cancel is pressed.
    // click() calls the connected slots directly, so the press takes effect while the measurement
    // is still inside this call.
    void setProgress(const QString& message, int step, int totalSteps) override
    {
        CHXSStatusProgressBar::setProgress(message, step, totalSteps);
        shown << QStringLiteral("%1 %2/%3").arg(message).arg(step).arg(totalSteps);
        // The check for an empty text is needed because every string starts with the empty one;
        // without it the first message would cancel the run.
        if (!cancelOn.isEmpty() && message.startsWith(cancelOn))
            findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
    }
    void startProgress(const QString& message, int totalSteps) override
    {
        ++started;
        CHXSStatusProgressBar::startProgress(message, totalSteps);
    }
    // Keeps the closing message together with its delay, so a test can check both in one string.
    void endProgress(const QString& message, int delayMs) override
    {
        finals << QStringLiteral("%1 (%2 ms)").arg(message).arg(delayMs);
        CHXSStatusProgressBar::endProgress(message, delayMs);
    }

    QStringList shown;
    QStringList finals;
    QString cancelOn;
    int started = 0;
};

/// One loaded sequence with a 3D scene, removed again with its records.
class Sequence3D {
public:
    // Creates the sequence, names it and only then registers it, so it is listed with its ID in
    // place. A run finds it through the registered list, not through a parameter.
    explicit Sequence3D(const QString& id)
        : m_strID(id)
    {
        m_pSequence = new CHXSSequenceDataset;
        m_pSequence->getSequenceInfo()->setSeqDatasetName(id);
        CHXSSequenceDataset::addDataset(m_pSequence);
    }
    // The sequence leaves the shared list before it is deleted, so the list never holds a dangling
    // pointer. Its records live in the process-wide manager and have to be removed by ID.
    ~Sequence3D()
    {
        CHXSSequenceDataset::removeDataset(m_pSequence);
        delete m_pSequence;
        C3DROIMeasurementManager::get3DROIMeasurementManager()->deleteAll3DROIMeasurementRecords(m_strID);
    }

    C3DSGManager* scene() { return m_pSequence->get3DSGManager(); }
    CHXSSequenceDataset* sequence() { return m_pSequence; }

    // Adds a CT section with the given keys to the sequence record. Call it once per sequence,
    // before the run that is to use it.
    void setCT(const QList<QPair<QString, QString>>& keys)
    {
        auto* section = new CPLSection(PLConstants::CT_ACQUISITION_SECTION_KEY, QString());
        for (const auto& key : keys)
            section->addKeyValue(key.first, key.second);
        m_pSequence->getSequenceInfo()->addSection(section);
    }

    /// An imported volume of 4 x 4 x 4 voxels of one byte over the cube -2 .. 2.
    C3DVolumeData* addVolume(const QString& name, unsigned char byte)
    {
        auto* node = new C3DVolumeData(name);
        std::vector<unsigned char> block(64, byte);
        float extents[3] = {4.0f, 4.0f, 4.0f};
        node->loadVolume(block.data(), 4, 4, 4, 255, 0, extents);
        scene()->addChild(scene()->getRootNode(), node);
        return node;
    }

    /// Boxes "ROI 1" ... each covering the whole cube.
    void addBoxes(int count)
    {
        for (int i = 1; i <= count; ++i) {
            auto* box = new C3DROI(QStringLiteral("ROI %1").arg(i));
            box->setObjectIndex(i);
            // The same cube that addVolume fills, so each box holds all 4 x 4 x 4 = 64 voxels.
            box->setBBox(Coord3d{-2, -2, -2}, Coord3d{2, 2, 2});
            scene()->addChild(scene()->getRootNode(), box);
        }
    }

    /// Records of this sequence as "kind/ROI name".
    QMap<QString, C3DROIMeasurementRecord*> records() const
    {
        // A QMap returns its keys sorted, so the tests can compare them without depending on the
        // order of the manager's list. The pointers belong to the manager; read them before
        // another run or a delete changes the records.
        QMap<QString, C3DROIMeasurementRecord*> map;
        for (C3DROIMeasurementRecord* r : C3DROIMeasurementManager::get3DROIMeasurementManager()->get3DROIMeasurementRecordList())
            if (r->sInfo.strSequenceID == m_strID)
                map.insert(QStringLiteral("%1/%2").arg(r->sInfo.nKind).arg(r->sInfo.strROIName), r);
        return map;
    }

private:
    QString m_strID;
    CHXSSequenceDataset* m_pSequence = nullptr;
};

class Roi3DRun : public ::testing::Test {
protected:
    // Puts the recording bar in place of the application's own and makes sure that user
    // interaction starts out enabled, since the tests check that a run leaves it so.
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        m_pPrevious = CHXProcess::getStatusProgressBar();
        CHXProcess::setProgressBar(&bar);
        CHXProcess::disableUserInteraction(false);
    }
    // The previous bar must be back before the fixture's own bar is destroyed. Override cursors
    // form a stack, so the loop takes off all that a failed test may have left.
    void TearDown() override
    {
        CHXProcess::setProgressBar(m_pPrevious.data());
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void run() { getApp()->make3DROIMeasurements(); }

    RecordingProgressBar bar;
    // A QPointer turns null if the bar is destroyed in the meantime, so no stale pointer is put
    // back.
    QPointer<CHXSStatusProgressBar> m_pPrevious;
};

// The range spans 65535, so a stored value is only shifted by -1000: 50 becomes -950. Water at 0
// and air at -1000 leave the Hounsfield value equal to the rescaled one.
const QList<QPair<QString, QString>> kCalibratedCT = {
    {QStringLiteral("Reconstructed Volume Min"), QStringLiteral("-1000")},
    {QStringLiteral("Reconstructed Volume Max"), QStringLiteral("64535")},
    {QStringLiteral("Hounsfield Calibration Water"), QStringLiteral("0")},
    {QStringLiteral("Hounsfield Calibration Air"), QStringLiteral("-1000")},
};

} // namespace

TEST_F(Roi3DRun, VolumesAndSourceVoxels_OneRecordPerBoxAndKind)
{
    Sequence3D seq(QStringLiteral("RUN3D_A"));
    seq.setCT(kCalibratedCT);
    // If this node were measured, its 200 would show up in the progress list as a third process.
    seq.addVolume(QStringLiteral("glvolume other case"), 200); // not an imported volume by name
    seq.addVolume(QStringLiteral("GLVolume"), 100);
    seq.addVolume(QStringLiteral("GLVolume 2"), 50); // measured after the first: its values stay
    seq.addBoxes(2);

    // Source voxels of the sequence's own volume, chosen by "Original" in any letter case.
    C3DVolume* source = seq.sequence()->get3DVolume();
    ASSERT_NE(source, nullptr);
    // The first two voxels lie inside the boxes and give a sum of 4 and a centre of mass at (0,
    // 0.5, 1). The third is outside.
    source->setVoxels({{0.5f, 0.5f, 1.0f, 1, 2.0f}, {-0.5f, 0.5f, 1.0f, 2, 2.0f}, {9.0f, 9.0f, 9.0f, 3, 4.0f}}, 1.0f);
    source->setAnalysisType(1);
    S3DControls* controls = seq.sequence()->getToolInfo()->get3DControls();
    controls->m_strCurrentSource = QStringLiteral("ORIGINAL");
    // Blanks at the ends, the tab and the double blanks must come out as single blanks inside the
    // unit and none around it.
    controls->get3DVolumeMeasurement()->strPowerUnit = QStringLiteral("  photons/sec\t per  cm ");
    // A subject surface at z = 5 above a lower one at z = 2.
    const float vertices[] = {-100, -100, 5, 100, -100, 5, 0, 100, 5, -100, -100, 2, 100, -100, 2, 0, 100, 2};
    const unsigned int triangles[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(seq.sequence()->get3DMesh()->loadData(vertices, 6, triangles, 2, DiffColor()));

    run();

    const auto records = seq.records();
    // Kind 0 is a record from an imported volume, kind 1 one from the source voxels. Two imported
    // volumes still give a single kind 0 record for each box.
    EXPECT_EQ(records.keys(), QStringList({"0/ROI 1", "0/ROI 2", "1/ROI 1", "1/ROI 2"}));
    const C3DROIMeasurementRecord* volume = records.value(QStringLiteral("0/ROI 2"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->sMeasurements.nCount, 64);
    EXPECT_DOUBLE_EQ(volume->sMeasurements.sValues.dMean, 50) << "the second imported volume replaced the first";
    EXPECT_DOUBLE_EQ(volume->sMeasurements.sRescaled.dMean, -950);
    EXPECT_DOUBLE_EQ(volume->sMeasurements.sHounsfield.dMean, -950);
    EXPECT_EQ(volume->sInfo.nAnalysisType, 0);
    EXPECT_TRUE(volume->sInfo.strUnit.isEmpty());

    const C3DROIMeasurementRecord* voxels = records.value(QStringLiteral("1/ROI 1"));
    ASSERT_NE(voxels, nullptr);
    EXPECT_EQ(voxels->sMeasurements.nCount, 2);
    EXPECT_DOUBLE_EQ(voxels->sMeasurements.sValues.dSum, 4);
    // The upper surface at z = 5 minus the centre of mass at z = 1 gives 4; the lower surface
    // would give 1.
    EXPECT_DOUBLE_EQ(voxels->sMeasurements.dDepth, 4.0) << "from the highest surface point at the centre of mass";
    EXPECT_EQ(voxels->sInfo.nAnalysisType, 1);
    EXPECT_EQ(voxels->sInfo.strUnit, QStringLiteral("photons/sec per cm"));

    // Two imported volumes: two long processes, each starting at 0 and stepping per box.
    EXPECT_EQ(bar.started, 2);
    // The step is the share of boxes already done, in percent: with two boxes 0 and then 50.
    EXPECT_EQ(bar.shown, QStringList({"Measuring ROI 1 in RUN3D_A... 0/100", "Measuring ROI 2 in RUN3D_A... 50/100",
                                      "Measuring ROI 1 in RUN3D_A... 0/100", "Measuring ROI 2 in RUN3D_A... 50/100"}));
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_3D_ROI_MEASUREMENT));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The source loses its voxels: the next run keeps the box sizes and centre of mass of the
    // source records and clears their statistics.
    const float centreX = voxels->sMeasurements.fCenterOfMass[0];
    source->clear();
    run();
    const C3DROIMeasurementRecord* cleared = seq.records().value(QStringLiteral("1/ROI 1"));
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->sMeasurements.nCount, 0);
    EXPECT_DOUBLE_EQ(cleared->sMeasurements.sValues.dSum, 0);
    EXPECT_DOUBLE_EQ(cleared->sMeasurements.dDepth, 0);
    // The boxes still measure 4 along x, with or without voxels.
    EXPECT_DOUBLE_EQ(cleared->sMeasurements.dSideLength[0], 4);
    EXPECT_EQ(cleared->sMeasurements.fCenterOfMass[0], centreX);

    // Deleting one box's records, then all of the sequence's.
    getApp()->delete3DROIMeasurement(QStringLiteral("RUN3D_A"), QStringLiteral("ROI 1"));
    // Deleting by sequence and ROI name removes the records of both kinds for that box.
    EXPECT_EQ(seq.records().keys(), QStringList({"0/ROI 2", "1/ROI 2"}));
    getApp()->deleteAll3DROIMeasurements(QStringLiteral("RUN3D_A"));
    EXPECT_TRUE(seq.records().isEmpty());
}

TEST_F(Roi3DRun, AbortOnTheThirdOfFiveBoxes_KeepsTheFirstTwoAndEndsTheRun)
{
    Sequence3D seq(QStringLiteral("RUN3D_B"));
    seq.addVolume(QStringLiteral("GLVolume"), 100);
    seq.addVolume(QStringLiteral("GLVolume 2"), 50);
    seq.addBoxes(5);
    C3DVolume* source = seq.sequence()->get3DVolume();
    // The source has a voxel inside the boxes, so the lack of kind 1 records below is due to the
    // abort and not to an empty source.
    source->setVoxels({{0.5f, 0.5f, 0.5f, 1, 2.0f}}, 1.0f);
    seq.sequence()->getToolInfo()->get3DControls()->m_strCurrentSource = QStringLiteral("Original");

    // The press comes as the message for box 3 is shown, before that box is measured. So there are
    // three messages but only two records.
    bar.cancelOn = QStringLiteral("Measuring ROI 3");
    run();

    EXPECT_EQ(seq.records().keys(), QStringList({"0/ROI 1", "0/ROI 2"})) << "no later box, volume or source record";
    // Still the value of the first volume; the second, with 50, was never reached.
    EXPECT_DOUBLE_EQ(seq.records().value(QStringLiteral("0/ROI 1"))->sMeasurements.sValues.dMean, 100);
    EXPECT_EQ(bar.shown.size(), 3);
    // Two of five boxes are done, which is 40 percent.
    EXPECT_EQ(bar.shown.value(2), QStringLiteral("Measuring ROI 3 in RUN3D_B... 40/100"));
    EXPECT_EQ(bar.finals, QStringList({"3D ROI Measurement aborted by user... (2000 ms)"}));
    // An aborted run must clean up like a complete one: process ended, interaction enabled and no
    // override cursor left.
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_3D_ROI_MEASUREMENT));
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Roi3DRun, CTRecord_DecidesRescaleAndHounsfield)
{
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> keys;
        bool rescaled;
        bool hounsfield;
    };
    // Rescaling needs both ends of the range, and Hounsfield values need the rescaling as well as
    // water and air. The third case has a full calibration but no maximum, so both stay off. With
    // water and air both at 7 the divisor would be 0, so only the rescaling remains.
    const Case cases[] = {
        {"no CT section", {}, false, false},
        {"full calibration", kCalibratedCT, true, true},
        {"range minimum without maximum",
         {{"Reconstructed Volume Min", "-1000"}, {"Hounsfield Calibration Water", "0"}, {"Hounsfield Calibration Air", "-1000"}},
         false,
         false},
        {"range without calibration", {{"Reconstructed Volume Min", "0"}, {"Reconstructed Volume Max", "100"}}, true, false},
        {"a value that is no number reads as 0 and counts",
         {{"Reconstructed Volume Min", "abc"}, {"Reconstructed Volume Max", "100"}, {"Hounsfield Calibration Water", "0"},
          {"Hounsfield Calibration Air", "-1000"}},
         true,
         true},
        {"water equals air",
         {{"Reconstructed Volume Min", "0"}, {"Reconstructed Volume Max", "100"}, {"Hounsfield Calibration Water", "7"},
          {"Hounsfield Calibration Air", "7"}},
         true,
         false},
    };
    int n = 0;
    for (const Case& k : cases) {
        // Each case has its own ID, and the sequence is removed with its records at the end of the
        // turn, so each run sees one sequence only.
        Sequence3D seq(QStringLiteral("RUN3D_CT%1").arg(++n));
        // The first case adds no section at all, which is not the same as adding an empty one.
        if (!k.keys.isEmpty())
            seq.setCT(k.keys);
        seq.addVolume(QStringLiteral("GLVolume"), 10);
        seq.addBoxes(1);
        run();
        const C3DROIMeasurementRecord* r = seq.records().value(QStringLiteral("0/ROI 1"));
        ASSERT_NE(r, nullptr) << k.what;
        EXPECT_EQ(r->sMeasurements.sRescaled.bFlag, k.rescaled) << k.what;
        EXPECT_EQ(r->sMeasurements.sHounsfield.bFlag, k.hounsfield) << k.what;
        EXPECT_TRUE(std::isfinite(r->sMeasurements.sHounsfield.dMean)) << k.what;
    }
}

TEST_F(Roi3DRun, NothingToMeasure_AndAnUnreadableVolumeEndsTheRun)
{
    // A sequence without boxes and one whose source has no voxels and no imported volume: no
    // record, no progress.
    Sequence3D empty(QStringLiteral("RUN3D_D0"));
    empty.addVolume(QStringLiteral("GLVolume"), 1);
    Sequence3D bare(QStringLiteral("RUN3D_D1"));
    bare.addBoxes(2);
    run();
    EXPECT_TRUE(empty.records().isEmpty());
    EXPECT_TRUE(bare.records().isEmpty());
    // Progress must not start for a sequence that has nothing to measure, so the user sees no bar
    // flash up.
    EXPECT_EQ(bar.started, 0);

    // An imported volume whose voxels are neither in memory nor in a raw file.
    Sequence3D unreadable(QStringLiteral("RUN3D_D2"));
    // This node has the name of an imported volume but was never loaded and names no raw file, so
    // the run finds it and then fails to get its voxels.
    unreadable.scene()->addChild(unreadable.scene()->getRootNode(), new C3DVolumeData(QStringLiteral("GLVolume")));
    unreadable.addBoxes(1);
    // Created after the first run, so the error found below comes from the second.
    apptest::LogCapture log;
    run();
    EXPECT_TRUE(log.messages(QStringLiteral("Error")).contains(QStringLiteral("Unable to load RAW Volume Data...")))
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(unreadable.records().isEmpty());
    // The count covers both runs. The voxels are fetched before progress starts, so the failure
    // leaves no bar open.
    EXPECT_EQ(bar.started, 0);
}
