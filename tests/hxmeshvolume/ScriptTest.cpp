// Volume-script operations (parsing and execution), ".srt" files, the script kernel's thread run
// on a real "GLVolume" node of a sequence's scene graph, and the interactive script widget.

#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxmeshvolume/script/ScriptManagerKernel.h"
#include "hxmeshvolume/script/VolumeOperations.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtest/AbortableProcess.h"
#include "hxtest/PostedLogEntries.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>
#include <thread>

namespace {

using hxtest::AbortableProcess;
using hxtest::AbortOnMessage;

VTNT::volume<unsigned char> ramp(uint64_t nx, uint64_t ny, uint64_t nz)
{
    VTNT::volume<unsigned char> v(nx, ny, nz);
    for (uint64_t z = 0; z < nz; ++z)
        for (uint64_t y = 0; y < ny; ++y)
            for (uint64_t x = 0; x < nx; ++x)
                v.at(x, y, z) = static_cast<unsigned char>((x * 7 + y * 3 + z) % 200);
    return v;
}

std::vector<unsigned char> bytes(const VTNT::volume<unsigned char>& v)
{
    return std::vector<unsigned char>(v.ptr(), v.ptr() + v.size());
}

/// Grey values without order, which a median smoothing changes nearly everywhere.
VTNT::volume<unsigned char> speckled(uint64_t nx, uint64_t ny, uint64_t nz)
{
    VTNT::volume<unsigned char> v(nx, ny, nz);
    uint32_t state = 12345u;
    for (uint64_t n = 0; n < v.size(); ++n) {
        state = state * 1664525u + 1013904223u;
        v.ptr()[n] = static_cast<unsigned char>(state >> 24);
    }
    return v;
}

/// The button of the widget's operation \a name.
QPushButton* operationButton(const ScriptManagerGUI& gui, const char* name)
{
    return qobject_cast<QPushButton*>(gui.operations().value(QString::fromLatin1(name))->items()[0].data());
}

/// The lines the widget's list shows.
QStringList listedLines(const ScriptManagerGUI& gui)
{
    QStringList items;
    for (int i = 0; i < gui.m_pScriptList->count(); ++i)
        items << gui.m_pScriptList->item(i)->text();
    return items;
}

/// Sets the controls of the widget's operation \a name after its button to \a texts, in order, as
/// a user does: a choice box takes its item, a field is emptied and \a text typed into it.
void setControls(const ScriptManagerGUI& gui, const char* name, const QStringList& texts)
{
    const auto& items = gui.operations().value(QString::fromLatin1(name))->items();
    ASSERT_GT(items.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        if (auto* box = qobject_cast<QComboBox*>(items[i + 1].data())) {
            box->setCurrentText(texts[i]);
            ASSERT_EQ(box->currentText(), texts[i]);
        } else if (auto* field = qobject_cast<QLineEdit*>(items[i + 1].data())) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, texts[i]);
            ASSERT_EQ(field->text(), texts[i]);
        } else {
            FAIL() << "control " << i + 1 << " of " << name << " takes no text";
        }
    }
}

/// A sequence whose scene holds a volume node "GLVolume" backed by a raw voxel file.
class VolumeScene {
public:
    VolumeScene(const VTNT::volume<unsigned char>& voxels, const QString& folder)
    {
        const QString path = folder + QStringLiteral("/volume.raw");
        QFile raw(path);
        raw.open(QIODevice::WriteOnly);
        raw.write(reinterpret_cast<const char*>(voxels.ptr()), qint64(voxels.size()));
        raw.close();
        node = new C3DVolumeData(QStringLiteral("GLVolume"));
        node->setRAWVoxelFile(path);
        node->setRAWDimensions(int(voxels.nx), int(voxels.ny), int(voxels.nz));
        float extent[3] = {float(voxels.nx), float(voxels.ny), float(voxels.nz)};
        VTNT::volume<unsigned char> copy = voxels.copy();
        node->loadVolumeNotUpdate3DView(copy.ptr(), unsigned(voxels.nx), unsigned(voxels.ny), unsigned(voxels.nz),
                                        255, 0, extent, true);
        C3DSGManager* manager = sequence.get3DSGManager();
        manager->addChild(manager->getRootNode(), node);
    }
    CHXSSequenceDataset sequence;
    C3DVolumeData* node = nullptr;
};

/// An 8³ volume holding a 4³ cube of 100 in its middle.
VTNT::volume<unsigned char> middleCube()
{
    VTNT::volume<unsigned char> raw(8, 8, 8);
    for (uint64_t z = 2; z < 6; ++z)
        for (uint64_t y = 2; y < 6; ++y)
            for (uint64_t x = 2; x < 6; ++x)
                raw.at(x, y, z) = 100;
    return raw;
}

/// The script widget of a palette working on the scene of a volume, whose voxel file lies in a
/// folder of its own.
struct VolumeInTheWidget {
    explicit VolumeInTheWidget(const VTNT::volume<unsigned char>& voxels) : raw(voxels)
    {
        gui.m_pSequenceDataset = &scene.sequence;
    }
    /// What the node shows, as many voxels as are stored.
    std::vector<unsigned char> shown() const
    {
        return std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + raw.size());
    }
    QTemporaryDir folder;
    VTNT::volume<unsigned char> raw;
    VolumeScene scene{raw, folder.path()};
    QWidget palette;
    ScriptManagerGUI gui{&palette};
};

/// The script widget working on the middle cube.
struct CubeInTheWidget : VolumeInTheWidget {
    CubeInTheWidget() : VolumeInTheWidget(middleCube()) {}
};

} // namespace

// Every operation tells a parameter text it refuses (the volume as it was) apart from a run that
// failed or was aborted part way; the script runners go on past the first and stop at the second.
TEST(VolumeOperations, ExecuteTable_RefusedTextsApartFromFailedOrAbortedRuns)
{
    using R = OperationResult;
    struct Case {
        const char* name;
        const char* parameters;
        R expected;
        bool bAborted = false; // the long process's Abort was clicked before the operation
    };
    const Case cases[] = {
        {"erode", "W3,disk", R::Done},        {"erode", "w5,SQUARE", R::Done},      {"erode", "W4,disk", R::Refused},
        {"erode", "W3", R::Refused},          {"erode", "W3,average", R::Refused},  {"smoothing", "W5,median", R::Done},
        {"smoothing", "W5,blur", R::Refused}, {"smoothing", "W9,median", R::Refused},
        {"threshold", ">,50", R::Done},       {"threshold", ">,50.9", R::Done},     {"threshold", ">,abc", R::Refused},
        {"threshold", "50", R::Refused},      {"threshold", "<,10", R::Done},       {"threshold", "==,10", R::Refused},
        {"invert", "", R::Done},              {"invert", "x", R::Refused},          {"downsample", "X2,Y2,Z1", R::Done},
        {"downsample", "X2,Y2", R::Refused},  {"downsample", "x2,Y2,Z1", R::Refused}, {"downsample", "X0,Y1,Z1", R::Refused},
        {"label", "", R::Done},               {"close hole", "", R::Done},          {"open", "W3,diamond", R::Done},
        // The median stops at its first voxel once the Abort came: it failed, it was not refused.
        {"smoothing", "W3,median", R::Failed, true},
        // The Abort is the median's only: the other operations run to their end.
        {"smoothing", "W3,average", R::Done, true}, {"erode", "W3,disk", R::Done, true},
        // A text that does not fit is refused before anything runs, Abort or not.
        {"smoothing", "W3,blur", R::Refused, true},
    };
    ScriptManagerKernel kernel(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ":" + c.parameters + (c.bAborted ? " (aborted)" : ""));
        volume_operation* op = kernel.operations().value(QString::fromLatin1(c.name));
        ASSERT_NE(op, nullptr);
        VTNT::volume<unsigned char> v = ramp(6, 5, 4);
        const std::vector<unsigned char> before = bytes(v);
        R result = R::Done;
        {
            AbortableProcess process;
            ASSERT_TRUE(process.shown());
            process.start();
            if (c.bAborted)
                process.clickAbort();
            result = op->Execute(v, QString::fromLatin1(c.parameters));
            process.end();
        }
        EXPECT_EQ(int(result), int(c.expected));
        if (result == R::Refused) {
            EXPECT_EQ(bytes(v), before);
        }
    }
    // Int volumes are not smoothed: a text that fits still cannot run there.
    smoothing_3d smoothing(nullptr);
    VTNT::volume<int> wide(4, 4, 4);
    EXPECT_EQ(int(smoothing.Execute(wide, QStringLiteral("W3,median"))), int(R::Failed));
    EXPECT_EQ(int(smoothing.Execute(wide, QStringLiteral("W3,blur"))), int(R::Refused));
    EXPECT_EQ(kernel.operations().keys(),
              (QStringList{"close", "close hole", "dilate", "downsample", "erode", "invert", "label", "open",
                           "smoothing", "threshold"}));
}

TEST(VolumeOperations, Execute_ThresholdMorphologyDownSampleLabel)
{
    threshold_3d threshold(nullptr);
    VTNT::volume<unsigned char> v(4, 1, 1);
    v.at(0, 0, 0) = 49, v.at(1, 0, 0) = 50, v.at(2, 0, 0) = 51, v.at(3, 0, 0) = 255;
    ASSERT_EQ(threshold.Execute(v, ">,50.9"), OperationResult::Done);
    EXPECT_EQ(bytes(v), (std::vector<unsigned char>{0, 1, 1, 1}));
    v.at(0, 0, 0) = 49, v.at(1, 0, 0) = 50, v.at(2, 0, 0) = 51, v.at(3, 0, 0) = 255;
    ASSERT_EQ(threshold.Execute(v, "<,50"), OperationResult::Done);
    EXPECT_EQ(bytes(v), (std::vector<unsigned char>{1, 0, 0, 0}));
    // 300 is not 44: compared as an integer it sets no voxel.
    v.at(0, 0, 0) = 44, v.at(3, 0, 0) = 255;
    ASSERT_EQ(threshold.Execute(v, ">,300"), OperationResult::Done);
    EXPECT_EQ(bytes(v), (std::vector<unsigned char>{0, 0, 0, 0}));

    open_3d open(nullptr);
    VTNT::volume<unsigned char> dot(5, 5, 5);
    dot.at(2, 2, 2) = 1;
    ASSERT_EQ(open.Execute(dot, "W3,diamond"), OperationResult::Done);
    EXPECT_EQ(dot.at(2, 2, 2), 0);
    close_3d close(nullptr);
    VTNT::volume<unsigned char> gap(5, 1, 1);
    gap.at(1, 0, 0) = 1, gap.at(3, 0, 0) = 1;
    ASSERT_EQ(close.Execute(gap, "W3,disk"), OperationResult::Done);
    EXPECT_EQ(gap.at(2, 0, 0), 1);

    downsample_3d down(nullptr);
    VTNT::volume<unsigned char> big = ramp(9, 9, 4);
    ASSERT_EQ(down.Execute(big, "X2,Y2,Z1"), OperationResult::Done);
    EXPECT_EQ(big.nx, 4u);
    EXPECT_EQ(big.ny, 4u);
    EXPECT_EQ(big.nz, 4u);

    label_3d label(nullptr);
    VTNT::volume<unsigned char> many(512, 1, 1);
    for (uint64_t x = 0; x < 512; x += 2)
        many.at(x, 0, 0) = 1; // 256 separate voxels
    ASSERT_EQ(label.Execute(many, ""), OperationResult::Done);
    EXPECT_EQ(many.at(0, 0, 0), 1);
    EXPECT_EQ(many.at(510, 0, 0), 0); // label 256 keeps its low 8 bits
}

TEST(VolumeOperations, Controls_DefaultTextsAndRenamedButtons)
{
    QWidget parent;
    ScriptManagerKernel kernel(&parent);
    struct Expect {
        const char* name;
        const char* text;
    };
    for (const Expect& e : {Expect{"erode", "W3,disk"}, Expect{"smoothing", "W3,average"},
                            Expect{"threshold", ">,50"}, Expect{"invert", ""}, Expect{"downsample", "X1,Y1,Z1"}}) {
        volume_operation* op = kernel.operations().value(QString::fromLatin1(e.name));
        EXPECT_EQ(op->GetCurGUIScript(), QString::fromLatin1(e.text)) << e.name;
        auto* button = qobject_cast<QPushButton*>(op->items().value(0).data());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(e.name));
    }
    kernel.setThreshold(120);
    EXPECT_EQ(kernel.getThreshold(), 120);
    kernel.setDownsampleBinning(2, 4, 8);
    EXPECT_EQ(kernel.operations().value("downsample")->GetCurGUIScript(), QStringLiteral("X2,Y4,Z8"));
    kernel.setDownsampleBinning(3, 3, 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(kernel.operations().value("downsample")->items()[1].data())->currentIndex(), -1);
    ScriptManagerKernel bare(nullptr);
    EXPECT_EQ(bare.getThreshold(), 0);
}

TEST(ScriptFiles, LoadByName_EmptyLinesDroppedSpacesKeptMissingFileKeepsScript)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QDir().mkpath(ScriptManagerKernel::scriptFolder());
    QFile file(ScriptManagerKernel::scriptFolder() + QStringLiteral("/a.srt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("threshold:>,50\r\n\n   \nerode:W3,disk\n");
    file.close();
    ScriptManagerKernel kernel(nullptr);
    ASSERT_TRUE(kernel.loadScriptFile(QStringLiteral("a.srt")));
    EXPECT_EQ(kernel.script(), (QStringList{"threshold:>,50", "   ", "erode:W3,disk"}));
    EXPECT_FALSE(kernel.loadScriptFile(QStringLiteral("missing.srt")));
    EXPECT_EQ(kernel.script().size(), 3);

    kernel.setScript({"threshold:>,50", "threshold:<,10"});
    QHash<QString, QString> values{{"threshold", "120"}};
    kernel.setManualParameters(values);
    EXPECT_EQ(kernel.script(), (QStringList{"threshold:>,120", "threshold:<,10"}));

    EXPECT_EQ(ScriptLine::split("threshold:>,50:extra").parameters, QStringLiteral(">,50"));
    EXPECT_TRUE(ScriptLine::split("invert").parameters.isNull());
}

TEST(ScriptKernel, ThreadRun_DownSampleMaskAndFailures)
{
    QTemporaryDir folder;
    VTNT::volume<unsigned char> raw(16, 16, 8);
    for (uint64_t z = 2; z < 6; ++z)
        for (uint64_t y = 4; y < 12; ++y)
            for (uint64_t x = 4; x < 12; ++x)
                raw.at(x, y, z) = static_cast<unsigned char>(60 + x);
    VolumeScene scene(raw, folder.path());
    ScriptManagerKernel kernel(nullptr);
    kernel.m_pSequenceDataset = &scene.sequence;
    kernel.setScript({"threshold:>,50", "downsample:X2,Y2,Z2"});
    // The GUI thread hands the volume over; the thread reads nothing of the scene.
    ASSERT_TRUE(kernel.takeSceneVolume());
    kernel.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 20000));
    EXPECT_EQ(kernel.m_oVolume.nx, 8u);
    EXPECT_EQ(kernel.m_oVolume.nz, 4u);
    EXPECT_TRUE(kernel.m_bVolumeResampled);
    EXPECT_DOUBLE_EQ(kernel.m_dVoxelSize[0], 2.0);
    EXPECT_EQ(kernel.m_oVolume.at(0, 0, 0), 0);       // masked outside the object
    EXPECT_EQ(kernel.m_oVolume.at(3, 3, 1), 66);      // raw grey value at (6, 6, 2), above t
    EXPECT_EQ(scene.node->getWidth(), 16); // the thread run leaves the node as it was

    // A line whose operation refuses its parameter text, between two good lines, is reported and
    // changes nothing: the run goes on and gives what the two good lines give alone. A refused
    // down-sampling is not applied to the result either. A name that no operation carries still
    // ends the run as failed.
    const std::vector<unsigned char> good = bytes(kernel.m_oVolume);
    const struct {
        const char* bad;
        bool ok;
    } rows[] = {{"erode:W4,disk", true},       {"erode:W3", true},        {"threshold:>,abc", true},
                {"downsample:x2,Y2,Z2", true}, {"invert:x", true},        {"erode :W3,disk", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bad);
        hxtest::PostedLogEntries log;
        const QString bad = QString::fromLatin1(row.bad);
        kernel.setScript({"threshold:>,50", bad, "downsample:X2,Y2,Z2"});
        ASSERT_EQ(kernel.onClickRun(), row.ok);
        EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: %1 execution failed").arg(bad), 3));
        if (!row.ok)
            continue;
        EXPECT_EQ(kernel.m_oVolume.nx, 8u);
        EXPECT_EQ(kernel.m_oVolume.nz, 4u);
        EXPECT_TRUE(kernel.m_bVolumeResampled);
        EXPECT_DOUBLE_EQ(kernel.m_dVoxelSize[0], 2.0);
        EXPECT_EQ(bytes(kernel.m_oVolume), good);
        EXPECT_FALSE(log.contains(QStringLiteral("Volume processing failed!"), 3));
    }

    // An empty script reloads the raw volume and keeps it where it is set.
    kernel.setScript({});
    ASSERT_TRUE(kernel.onClickRun());
    EXPECT_EQ(bytes(kernel.m_oVolume), bytes(raw));
    EXPECT_FALSE(kernel.m_bVolumeResampled);

    // An abort recorded by the GUI thread ends the thread run before its first operation: the
    // run fails and the node is untouched.
    const std::vector<unsigned char> shown(scene.node->getVolumeData(), scene.node->getVolumeData() + raw.size());
    ScriptManagerKernel stopped(nullptr);
    stopped.m_pSequenceDataset = &scene.sequence;
    stopped.setScript({"invert", "threshold:>,1"});
    ASSERT_TRUE(stopped.takeSceneVolume());
    CHXProcess::setProcessEndingState(1);
    stopped.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(stopped, QStringLiteral("Test: the worker"), 20000));
    CHXProcess::setProcessEndingState(-1);
    EXPECT_EQ(bytes(stopped.m_oVolume), bytes(raw)); // taken, never inverted
    EXPECT_EQ(std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + raw.size()),
              shown);

    // No node: the run cannot take a volume.
    ScriptManagerKernel lonely(nullptr);
    lonely.setScript({"invert"});
    EXPECT_FALSE(lonely.onClickRun());
}

TEST(ScriptKernel, ThreadRun_WorksOnTheHandedOverVolumeAlone)
{
    QTemporaryDir folder;
    const VTNT::volume<unsigned char> raw = ramp(8, 6, 4);
    VolumeScene scene(raw, folder.path());
    ScriptManagerKernel kernel(nullptr);
    kernel.m_pSequenceDataset = &scene.sequence;
    kernel.setScript({"invert"});
    ASSERT_TRUE(kernel.takeSceneVolume());
    // Meanwhile the GUI thread changes the scene: the voxel file is emptied and the node leaves
    // the scene graph. The run is not affected.
    QFile(scene.node->getRAWVoxelFile()).resize(0);
    C3DSGManager* manager = scene.sequence.get3DSGManager();
    ASSERT_TRUE(manager->removeChild(manager->getRootNode(), scene.node));
    kernel.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 20000));
    // The inverted ramp (below 200 everywhere) masks nothing: the run gives the handed-over voxels.
    EXPECT_EQ(bytes(kernel.m_oVolume), bytes(raw));
    // The same run again starts from the same handed-over volume.
    kernel.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 20000));
    EXPECT_EQ(bytes(kernel.m_oVolume), bytes(raw));

    // Without a hand-over the thread has no volume: the run fails and takes nothing.
    ScriptManagerKernel bare(nullptr);
    bare.m_pSequenceDataset = &scene.sequence;
    bare.setScript({"invert"});
    bare.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(bare, QStringLiteral("Test: the worker"), 20000));
    EXPECT_EQ(bare.m_oVolume.size(), 0u);

    // A volume handed over without a scene, cropped by the given box and pasted back.
    ScriptManagerKernel direct(nullptr);
    const double voxel[3] = {0.5, 0.5, 1.0};
    const long box[6] = {0, 4, 0, 6, 0, 4};
    direct.m_bCropToBox = true;
    direct.setSourceVolume(raw, voxel, box);
    direct.setScript({"threshold:>,1"});
    direct.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(direct, QStringLiteral("Test: the worker"), 20000));
    ASSERT_EQ(direct.m_oVolume.nx, 8u);
    EXPECT_EQ(direct.m_oVolume.at(6, 2, 1), 0);          // outside the box: masked out
    EXPECT_EQ(direct.m_oVolume.at(3, 2, 1), raw.at(3, 2, 1)); // inside and above the threshold
    EXPECT_DOUBLE_EQ(direct.m_dVoxelSize[2], 1.0);
}

// Crop to box asked for, but no box to be had (no window or view for the scene, or none handed
// over): the run works on the whole volume and succeeds with its result.
TEST(ScriptKernel, CropToBoxWithoutABox_RunsOnTheWholeVolume)
{
    QTemporaryDir folder;
    const VTNT::volume<unsigned char> raw = ramp(8, 6, 4);
    VolumeScene scene(raw, folder.path());
    const double voxel[3] = {0.5, 0.5, 1.0};
    // The thresholded ramp: voxels below 50 masked out, the others as they were.
    std::vector<unsigned char> expected = bytes(raw);
    for (unsigned char& c : expected)
        c = c >= 50 ? c : 0;
    ASSERT_NE(expected, bytes(raw));
    for (bool bFromScene : {true, false}) {
        ScriptManagerKernel kernel(nullptr);
        kernel.m_bCropToBox = true;
        kernel.setScript({"threshold:>,50"});
        if (bFromScene) {
            kernel.m_pSequenceDataset = &scene.sequence;
            EXPECT_TRUE(kernel.onClickRun());
        } else {
            kernel.setSourceVolume(raw, voxel, nullptr);
            kernel.start();
            ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 20000));
        }
        ASSERT_EQ(kernel.m_oVolume.nx, raw.nx) << bFromScene;
        EXPECT_EQ(bytes(kernel.m_oVolume), expected) << bFromScene;
        EXPECT_FALSE(kernel.m_bVolumeResampled) << bFromScene;
    }
}

TEST(ScriptKernel, CropPasteBack_ZeroBinningRefused)
{
    ScriptManagerKernel kernel(nullptr);
    kernel.m_nSourceSize[0] = kernel.m_nSourceSize[1] = kernel.m_nSourceSize[2] = 255;
    long box[6] = {0, 252, 0, 252, 0, 252};
    std::copy(box, box + 6, kernel.m_nCropBox);
    VTNT::volume<unsigned char> crop(252, 252, 252, 1);
    ASSERT_TRUE(kernel.updateVolumeDataCrop(crop));
    EXPECT_EQ(crop.nx, 255u);
    EXPECT_EQ(crop.at(251, 251, 251), 1);
    EXPECT_EQ(crop.at(252, 0, 0), 0);
    EXPECT_EQ(crop.at(0, 0, 254), 0);
    VTNT::volume<unsigned char> empty;
    EXPECT_FALSE(kernel.updateVolumeDataCrop(empty)); // extent 0: no division, "incorrect binning!"
}

TEST(ScriptWidget, RowsClicksRunSaveLoadAndReset)
{
    CubeInTheWidget cube;
    ScriptManagerGUI& gui = cube.gui;
    VolumeScene& scene = cube.scene;
    const QTemporaryDir& folder = cube.folder;
    ASSERT_NE(gui.m_pProcessTab, nullptr);
    EXPECT_EQ(gui.m_pProcessTab->objectName(), QStringLiteral("processTab"));

    auto buttonOf = [&](const char* name) {
        return qobject_cast<QPushButton*>(gui.operations().value(QString::fromLatin1(name))->items()[0].data());
    };
    // Two erode clicks build on each other and on the script.
    buttonOf("threshold")->click();
    buttonOf("erode")->click();
    ASSERT_EQ(gui.m_pScriptList->count(), 2);
    EXPECT_EQ(gui.m_pScriptList->item(1)->text(), QStringLiteral("erode:W3,disk"));
    EXPECT_EQ(gui.script(), (QStringList{"threshold:>,50", "erode:W3,disk"}));
    EXPECT_EQ(scene.node->getVolumeData()[3 + 8 * (3 + 8 * 3)], 255); // 1 stretched by 255
    EXPECT_EQ(scene.node->getVolumeData()[2 + 8 * (2 + 8 * 2)], 0);

    // Run restores the raw voxels first and applies both lines once.
    ASSERT_TRUE(gui.onClickRun());
    EXPECT_EQ(scene.node->getVolumeData()[3 + 8 * (3 + 8 * 3)], 255);
    EXPECT_EQ(scene.node->getVolumeData()[2 + 8 * (2 + 8 * 2)], 0);

    // With the widget's parameters the line runs with the controls' value.
    gui.m_bUseWidgetParameters = true;
    gui.setThreshold(120);
    gui.setScript({"threshold:>,50"});
    ASSERT_TRUE(gui.onClickRun());
    EXPECT_EQ(gui.m_pScriptList->item(0)->text(), QStringLiteral("threshold:>,120"));
    EXPECT_EQ(scene.node->getVolumeData()[3 + 8 * (3 + 8 * 3)], 0); // 100 is below 120
    gui.m_bUseWidgetParameters = false;

    // Save writes the lines; load shows them without touching the volume; a cancel changes nothing.
    const QString path = folder.path() + QStringLiteral("/saved.srt");
    gui.setScript({"threshold:>,50", "erode:W3,disk"});
    CHXSFileDialog::setFileNameInFolderAnswer([&](const QString&, bool) { return path; });
    gui.onClickSave();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("threshold:>,50\nerode:W3,disk\n"));
    gui.setScript({});
    const std::vector<unsigned char> shown(scene.node->getVolumeData(), scene.node->getVolumeData() + 512);
    gui.onClickLoad();
    EXPECT_EQ(gui.script().size(), 2);
    EXPECT_EQ(gui.m_pScriptList->count(), 2);
    EXPECT_EQ(std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + 512), shown);
    CHXSFileDialog::setFileNameInFolderAnswer([](const QString&, bool) { return QString(); });
    gui.onClickLoad();
    EXPECT_EQ(gui.script().size(), 2);
    CHXSFileDialog::setFileNameInFolderAnswer(nullptr);

    // Reset shows the raw voxels stretched (255 / 100 = 2) and clears the script.
    gui.onClickReset();
    EXPECT_EQ(scene.node->getVolumeData()[3 + 8 * (3 + 8 * 3)], 200);
    EXPECT_TRUE(gui.script().isEmpty());
    EXPECT_EQ(gui.m_pScriptList->count(), 0);
    EXPECT_FALSE(gui.getVolumeDataCopy());
}

// Reset after a result of another size: the node takes the stored voxels once, at their full
// extents and stretched as the shown result, not first back as stored and then again.
TEST(ScriptWidget, ResetAfterADownSampledResult_TheNodeTakesTheStoredVoxelsOnce)
{
    CubeInTheWidget cube;
    ScriptManagerGUI& gui = cube.gui;
    VolumeScene& scene = cube.scene;
    gui.setScript({"downsample:X2,Y2,Z2"});
    ASSERT_TRUE(gui.onClickRun());
    ASSERT_EQ(scene.node->getWidth(), 4);

    QSignalSpy loads(scene.node, &C3DVolumeData::volumeDataChanged);
    ASSERT_TRUE(gui.restoreStoredVolume());
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(scene.node->getWidth(), 8);
    EXPECT_EQ(scene.node->getHeight(), 8);
    EXPECT_EQ(scene.node->getDepth(), 8);
    EXPECT_EQ(scene.node->getVolumeData()[3 + 8 * (3 + 8 * 3)], 200); // 100 stretched by 255 / 100
    EXPECT_EQ(scene.node->getVolumeData()[1 + 8 * (1 + 8 * 1)], 0);
    EXPECT_TRUE(gui.script().isEmpty());
}

// A script run of the widget with a line whose operation refuses its parameter text: the line is
// reported and kept in the list, and the lines around it take effect as they do without it.
TEST(ScriptWidget, RunWithARefusedLine_TheOtherLinesTakeEffect)
{
    CubeInTheWidget cube;
    ScriptManagerGUI& gui = cube.gui;
    VolumeScene& scene = cube.scene;
    const VTNT::volume<unsigned char>& raw = cube.raw;
    const auto shown = [&] {
        return std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + raw.size());
    };
    gui.setScript({"threshold:>,50", "erode:W3,disk"});
    ASSERT_TRUE(gui.onClickRun());
    const std::vector<unsigned char> good = shown();
    ASSERT_EQ(good[3 + 8 * (3 + 8 * 3)], 255);
    ASSERT_EQ(good[2 + 8 * (2 + 8 * 2)], 0);

    for (const char* bad : {"erode:W4,disk", "threshold:>,abc", "invert:x"}) {
        SCOPED_TRACE(bad);
        gui.onClickReset();
        ASSERT_NE(shown(), good);
        hxtest::PostedLogEntries log;
        gui.setScript({"threshold:>,50", QString::fromLatin1(bad), "erode:W3,disk"});
        EXPECT_TRUE(gui.onClickRun());
        EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: %1 execution failed").arg(QString::fromLatin1(bad)), 3));
        EXPECT_EQ(shown(), good);
        ASSERT_EQ(gui.m_pScriptList->count(), 3);
        EXPECT_EQ(gui.m_pScriptList->item(1)->text(), QString::fromLatin1(bad));
        EXPECT_EQ(gui.script().size(), 3);
    }
}

// Run and Reset read the stored voxels again. When that file is gone or cut short the node keeps
// what it shows (processed, and down-sampled or not), Run fails with its report and Reset leaves
// the script as it was: neither works on zeros or on the processed voxels as if they were the
// stored ones.
TEST(ScriptWidget, StoredVoxelsGoneOrShort_RunFailsAndResetLeavesTheNode)
{
    const struct {
        const char* what;
        bool bDownSampled;
        bool bRemoved; // else cut short
    } cases[] = {{"processed, file removed", false, true},
                 {"processed, file cut short", false, false},
                 {"down-sampled, file removed", true, true},
                 {"down-sampled, file cut short", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        VTNT::volume<unsigned char> raw = ramp(8, 8, 8);
        VolumeScene scene(raw, folder.path());
        QWidget palette;
        ScriptManagerGUI gui(&palette);
        gui.m_pSequenceDataset = &scene.sequence;
        const auto click = [&](const char* name) {
            qobject_cast<QPushButton*>(gui.operations().value(QString::fromLatin1(name))->items()[0].data())->click();
        };
        click("threshold");
        if (c.bDownSampled) {
            gui.setDownsampleBinning(2, 2, 2);
            click("downsample");
        }
        const int nShownWidth = scene.node->getWidth();
        ASSERT_EQ(nShownWidth, c.bDownSampled ? 4 : 8);
        const size_t nShown = size_t(scene.node->getWidth()) * size_t(scene.node->getHeight()) * size_t(scene.node->getDepth());
        const std::vector<unsigned char> shown(scene.node->getVolumeData(), scene.node->getVolumeData() + nShown);
        ASSERT_NE(shown, bytes(raw));
        const QStringList lstScript = gui.script();
        ASSERT_FALSE(lstScript.isEmpty());

        QFile stored(scene.node->getRAWVoxelFile());
        if (c.bRemoved)
            ASSERT_TRUE(stored.remove());
        else
            ASSERT_TRUE(stored.resize(100));
        const auto nodeAsItWas = [&] {
            ASSERT_EQ(scene.node->getWidth(), nShownWidth);
            EXPECT_EQ(std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + nShown), shown);
        };

        hxtest::PostedLogEntries log;
        gui.setScript({QStringLiteral("invert")});
        EXPECT_FALSE(gui.onClickRun());
        EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3));
        nodeAsItWas();

        gui.setScript(lstScript);
        gui.onClickReset();
        nodeAsItWas();
        EXPECT_EQ(gui.script(), lstScript);
        EXPECT_FALSE(gui.restoreStoredVolume());
        nodeAsItWas();
    }
}

// The Abort of the status progress bar, clicked while a median smoothing works after a line that
// ran: through the widget's Run on a freshly loaded volume or on one a single operation processed.
// The run answers false and shows nothing of its work: the node keeps the volume it showed before,
// no line after the aborted one runs, and the list and the script stay as they were with that
// volume. Without the Abort the run gives the whole script's result and lists its lines, and so
// do the palette's own lines, which go to their end.
TEST(ScriptWidget, AbortDuringAMedianSmoothing_VolumeShownBeforeStaysAndTheRunFails)
{
    const QStringList script{"invert:", "smoothing:W7,median", "smoothing:W7,median", "threshold:>,150", "invert:"};
    const VTNT::volume<unsigned char> raw = speckled(64, 64, 40);
    // What the whole script makes of the stored voxels (all 0 or 1 after the threshold, so the
    // inverted result of 254 and 255 is shown without a stretch).
    VTNT::volume<unsigned char> whole = raw.copy();
    {
        CHXProcess::setProcessEndingState(-1);
        // Off the GUI thread, where the median asks for the Abort without serving events.
        ScriptManagerKernel operations(nullptr);
        std::thread worker([&] {
            for (const QString& line : script) {
                const ScriptLine parts = ScriptLine::split(line);
                operations.operations().value(parts.name)->Execute(whole, parts.parameters);
            }
        });
        worker.join();
        ASSERT_NE(bytes(whole), bytes(raw));
    }
    const struct {
        const char* what;
        bool bProcessedFirst; // a single threshold shown before the run
        bool bPalettesLines;  // the palette's run of its lines instead of Run
        bool bAbort;
    } rows[] = {
        {"Run on the freshly loaded volume", false, false, true},
        {"Run after a single operation", true, false, true},
        {"Run not aborted", false, false, false},
        {"the palette's lines", false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VolumeInTheWidget widget(raw);
        ScriptManagerGUI& gui = widget.gui;
        AbortableProcess process;
        ASSERT_TRUE(process.shown());
        if (row.bProcessedFirst)
            operationButton(gui, "threshold")->click();
        const std::vector<unsigned char> before = widget.shown();
        ASSERT_EQ(before == bytes(raw), !row.bProcessedFirst);
        const QStringList listBefore = listedLines(gui);
        const QStringList scriptBefore = gui.script();
        ASSERT_EQ(listBefore.isEmpty(), !row.bProcessedFirst);

        // The Abort is clicked once the run has shown that the median smoothing is under way.
        hxtest::PostedLogEntries log;
        bool bAnswer = false;
        {
            std::unique_ptr<AbortOnMessage> abort;
            if (row.bAbort)
                abort = std::make_unique<AbortOnMessage>(process, QStringLiteral("Volume Operations: smoothing:W7,median"));
            if (row.bPalettesLines) {
                gui.onRunScript(script, true);
            } else {
                gui.setScript(script);
                bAnswer = gui.onClickRun();
            }
            if (abort)
                abort->expectClicked();
        }
        process.expectEnded();
        if (row.bAbort) {
            EXPECT_FALSE(bAnswer);
            EXPECT_EQ(widget.shown(), before);
            // The run stopped in the smoothing: the invert before it ran, nothing after it, and the
            // Abort is not reported as a failure.
            EXPECT_EQ(log.count(QStringLiteral("Volume Operations: smoothing:W7,median execution failed"), 3), 0);
            QStringList timed;
            for (const auto& entry : log.entries())
                if (entry.second.startsWith(QLatin1String("Execution time ")))
                    timed << entry.second.section(QLatin1Char(' '), 2, 2);
            EXPECT_EQ(timed, QStringList{"invert"});
            // The list names the steps of the volume still shown, not the invert that ran before
            // the Abort.
            EXPECT_EQ(listedLines(gui), listBefore);
            EXPECT_EQ(gui.script(), row.bPalettesLines ? scriptBefore : script);
        } else {
            if (!row.bPalettesLines) {
                EXPECT_TRUE(bAnswer);
            }
            EXPECT_EQ(widget.shown(), bytes(whole));
            EXPECT_EQ(listedLines(gui), script);
            EXPECT_EQ(gui.script(), script);
        }

        // The next run is not held up by the Abort before it.
        gui.setScript({QStringLiteral("invert:")});
        ASSERT_TRUE(gui.onClickRun());
        std::vector<unsigned char> inverted = bytes(raw);
        for (unsigned char& v : inverted)
            v = static_cast<unsigned char>(255 - v);
        EXPECT_EQ(widget.shown(), inverted);
    }
}

// The palette's own lines (the Process tab's down-sampling after its mask) go to their end when
// the Abort is clicked while one of them works, as the tab's other steps do after an Abort: a
// dilation, which does not look for the Abort, and a down-sampling after it. The node shows their
// whole result, as the same lines without the Abort give it, and they become the script and the
// list. A Run after them is not held up by the Abort.
TEST(ScriptWidget, PalettesLines_AbortClickedWhileOneWorks_GoToTheirEnd)
{
    // Three dilations of a volume large enough that each works over several turns of the event
    // loop, in which the Abort can be clicked.
    const QStringList lines{"threshold:>,100", "dilate:W7,disk", "dilate:W7,disk", "dilate:W7,disk",
                            "downsample:X2,Y2,Z1"};
    const VTNT::volume<unsigned char> raw = speckled(128, 128, 120);
    std::vector<unsigned char> whole;
    {
        VolumeInTheWidget reference(raw);
        AbortableProcess process;
        ASSERT_TRUE(process.shown());
        reference.gui.onRunScript(lines, true);
        process.expectEnded();
        ASSERT_EQ(reference.scene.node->getWidth(), 64);
        whole.assign(reference.scene.node->getVolumeData(), reference.scene.node->getVolumeData() + 64 * 64 * 60);
    }
    VolumeInTheWidget widget(raw);
    ScriptManagerGUI& gui = widget.gui;
    AbortableProcess process;
    ASSERT_TRUE(process.shown());
    {
        AbortOnMessage abort(process, QStringLiteral("Volume Operations: dilate:W7,disk"));
        gui.onRunScript(lines, true);
        abort.expectClicked();
    }
    process.expectEnded();
    ASSERT_EQ(widget.scene.node->getWidth(), 64);
    EXPECT_EQ(std::vector<unsigned char>(widget.scene.node->getVolumeData(), widget.scene.node->getVolumeData() + 64 * 64 * 60),
              whole);
    EXPECT_EQ(listedLines(gui), lines);
    EXPECT_EQ(gui.script(), lines);
    gui.setScript({QStringLiteral("invert:")});
    EXPECT_TRUE(gui.onClickRun());
}

// A single operation, its button clicked after the threshold's, and the Abort of the status
// progress bar clicked while it works: a median smoothing, which looks for the Abort and stops
// part way, and an average smoothing and an erosion, which do not and run to their end. Each
// leaves the volume shown before, and the list and the script holding the threshold alone, so
// that Run gives that volume again; nothing is reported as failed. Not aborted, the erosion is
// shown, listed and added to the script, and Run gives it again. A threshold whose value field
// was emptied is refused, reported, listed and added to the script with the volume shown before,
// which Run, refusing the line again, gives again.
TEST(ScriptWidget, SingleOperation_AbortedRefusedOrDone_ListAndScriptGoWithTheVolumeShown)
{
    // Cubes of 16 voxels a side, bright and dark in turn, with grey noise on them: the threshold
    // keeps the bright cubes, which an erosion shrinks.
    const uint64_t n[3] = {96, 96, 64};
    VTNT::volume<unsigned char> raw = speckled(n[0], n[1], n[2]);
    for (uint64_t z = 0; z < n[2]; ++z)
        for (uint64_t y = 0; y < n[1]; ++y)
            for (uint64_t x = 0; x < n[0]; ++x) {
                const bool bBright = ((x / 16) + (y / 16) + (z / 16)) % 2 == 0;
                unsigned char& v = raw.at(x, y, z);
                v = static_cast<unsigned char>(bBright ? 100 + v % 100 : v % 40);
            }
    const QStringList threshold{"threshold:>,50"};
    // What the threshold and the erosion make of the stored voxels, stretched (0 and 1 become 0
    // and 255).
    VTNT::volume<unsigned char> eroded = raw.copy();
    {
        ScriptManagerKernel operations(nullptr);
        ASSERT_EQ(operations.operations().value("threshold")->Execute(eroded, ">,50"), OperationResult::Done);
        ASSERT_EQ(operations.operations().value("erode")->Execute(eroded, "W7,disk"), OperationResult::Done);
        for (uint64_t k = 0; k < eroded.size(); ++k)
            eroded.ptr()[k] = static_cast<unsigned char>(eroded.ptr()[k] * 255);
    }
    enum Outcome { Aborted, Refused, Eroded };
    const struct {
        const char* what;
        const char* name;
        QStringList controls; ///< the texts of the operation's controls after its button
        Outcome eOutcome;
        bool bStopsPartWay; // the operation looks for the Abort
    } rows[] = {
        {"median smoothing, which looks for the Abort", "smoothing", {"W7", "median"}, Aborted, true},
        {"average smoothing", "smoothing", {"W7", "average"}, Aborted, false},
        {"erosion", "erode", {"W7", "disk"}, Aborted, false},
        {"erosion not aborted", "erode", {"W7", "disk"}, Eroded, false},
        {"threshold with its value field emptied", "threshold", {">", ""}, Refused, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VolumeInTheWidget widget(raw);
        ScriptManagerGUI& gui = widget.gui;
        AbortableProcess process;
        ASSERT_TRUE(process.shown());
        operationButton(gui, "threshold")->click();
        ASSERT_EQ(listedLines(gui), threshold);
        ASSERT_EQ(gui.script(), threshold);
        const std::vector<unsigned char> before = widget.shown();
        ASSERT_NE(before, bytes(raw));

        setControls(gui, row.name, row.controls);
        const QString line = QLatin1String(row.name) + QLatin1Char(':') + row.controls.join(QLatin1Char(','));
        hxtest::PostedLogEntries log;
        {
            // The bar names the run before it asks for an Abort, once, and starts the operation; in
            // the turns after that the operation works on its thread.
            std::unique_ptr<AbortOnMessage> abort;
            if (row.eOutcome == Aborted)
                abort = std::make_unique<AbortOnMessage>(process, QStringLiteral("Volume Operations: single script run..."), 2);
            operationButton(gui, row.name)->click();
            if (abort)
                abort->expectClicked();
        }
        process.expectEnded();
        EXPECT_TRUE(gui.m_pProcessTab->isEnabled());
        EXPECT_EQ(log.count(QStringLiteral("Volume Operations: %1 execution failed").arg(line), 3),
                  row.eOutcome == Refused ? 1 : 0);
        // An operation that stopped part way has no time of its own; one that ran to its end has,
        // and so has a refused one.
        int nTimed = 0;
        for (const auto& entry : log.entries())
            nTimed += entry.second.startsWith(QStringLiteral("Execution time %1 :").arg(QLatin1String(row.name)));
        EXPECT_EQ(nTimed, row.bStopsPartWay ? 0 : 1);
        const QStringList expected = row.eOutcome == Aborted ? threshold : threshold + QStringList{line};
        EXPECT_EQ(listedLines(gui), expected);
        EXPECT_EQ(gui.script(), expected);
        const std::vector<unsigned char> after = widget.shown();
        if (row.eOutcome == Eroded)
            EXPECT_EQ(after, bytes(eroded));
        else
            EXPECT_EQ(after, before);

        // Run takes the stored voxels through the script: it gives the volume shown.
        ASSERT_TRUE(gui.onClickRun());
        EXPECT_EQ(widget.shown(), after);
    }
}

// A single threshold on the freshly loaded volume with its value field emptied, a text its
// validator lets stay and the operation refuses: the refusal is reported, and the line is shown,
// listed and added to the script as a line that ran, as a Run of the script shows and lists it.
// The volume it shows is the one before with the stretch every shown result takes (the cube's
// 100 shown as 200), which Run, refusing the line again and going on, gives again.
TEST(ScriptWidget, SingleOperationWithARefusedText_ShownListedAndScriptedAsRunGivesIt)
{
    CubeInTheWidget cube;
    ScriptManagerGUI& gui = cube.gui;
    setControls(gui, "threshold", {">", ""});
    const QStringList refused{"threshold:>,"};
    std::vector<unsigned char> stretched = bytes(cube.raw);
    for (unsigned char& v : stretched)
        v = static_cast<unsigned char>(v * 2);
    ASSERT_NE(cube.shown(), stretched);
    {
        hxtest::PostedLogEntries log;
        operationButton(gui, "threshold")->click();
        EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: threshold:>, execution failed"), 3));
    }
    EXPECT_TRUE(gui.m_pProcessTab->isEnabled());
    EXPECT_FALSE(CHXProcess::getDisableUserInteraction());
    EXPECT_EQ(listedLines(gui), refused);
    EXPECT_EQ(gui.script(), refused);
    EXPECT_EQ(cube.shown(), stretched);

    hxtest::PostedLogEntries log;
    ASSERT_TRUE(gui.onClickRun());
    EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: threshold:>, execution failed"), 3));
    EXPECT_EQ(cube.shown(), stretched);
    EXPECT_EQ(listedLines(gui), refused);
    EXPECT_EQ(gui.script(), refused);
}

// A down-sampling by 8 of a volume 4 voxels wide leaves no voxel along x, a volume the node does
// not take: after a single threshold, the down-sampling button and a Run of a script ending in it
// leave the volume shown, with the list and the script that go with it, and Run answers false.
TEST(ScriptWidget, ResultWithNoVoxelLeftAlongAnAxis_NotShownListedOrScripted)
{
    VolumeInTheWidget widget(ramp(4, 8, 8));
    ScriptManagerGUI& gui = widget.gui;
    operationButton(gui, "threshold")->click();
    const QStringList threshold{"threshold:>,50"};
    ASSERT_EQ(listedLines(gui), threshold);
    const std::vector<unsigned char> before = widget.shown();
    ASSERT_NE(before, bytes(widget.raw));
    gui.setDownsampleBinning(8, 1, 1);

    operationButton(gui, "downsample")->click();
    EXPECT_EQ(widget.scene.node->getWidth(), 4);
    EXPECT_EQ(widget.shown(), before);
    EXPECT_EQ(listedLines(gui), threshold);
    EXPECT_EQ(gui.script(), threshold);
    EXPECT_TRUE(gui.m_pProcessTab->isEnabled());

    const QStringList script{"threshold:>,50", "downsample:X8,Y1,Z1"};
    gui.setScript(script);
    EXPECT_FALSE(gui.onClickRun());
    EXPECT_EQ(widget.scene.node->getWidth(), 4);
    EXPECT_EQ(widget.shown(), before);
    EXPECT_EQ(listedLines(gui), threshold);
    EXPECT_EQ(gui.script(), script);
    EXPECT_TRUE(gui.m_pProcessTab->isEnabled());
}

// A run that ends at a line naming no operation, after a line that ran, through Run and through
// the palette's run of its own lines: the volume shown before stays, the list too, and the script
// is the one Run ran or the one before the palette's lines.
TEST(ScriptWidget, RunEndingAtALineNamingNoOperation_VolumeListAndScriptAsBefore)
{
    const QStringList failing{"invert:", "nosuch:1"};
    for (const bool bPalettesLines : {false, true}) {
        SCOPED_TRACE(bPalettesLines ? "the palette's lines" : "Run");
        CubeInTheWidget cube;
        ScriptManagerGUI& gui = cube.gui;
        operationButton(gui, "threshold")->click();
        const QStringList threshold{"threshold:>,50"};
        ASSERT_EQ(listedLines(gui), threshold);
        const std::vector<unsigned char> before = cube.shown();
        hxtest::PostedLogEntries log;
        if (bPalettesLines) {
            gui.onRunScript(failing, true);
            EXPECT_EQ(gui.script(), threshold);
        } else {
            gui.setScript(failing);
            EXPECT_FALSE(gui.onClickRun());
            EXPECT_EQ(gui.script(), failing);
        }
        EXPECT_TRUE(log.contains(QStringLiteral("Volume Operations: nosuch:1 execution failed"), 3));
        EXPECT_EQ(cube.shown(), before);
        EXPECT_EQ(listedLines(gui), threshold);
    }
}

// The thread run, aborted by the GUI thread while a median smoothing works on its thread: the run
// fails at that line, runs none after it and does not report the Abort as a failed operation.
TEST(ScriptKernel, AbortDuringAMedianSmoothing_RunFailsWithoutReportingAFailure)
{
    QTemporaryDir folder;
    const VTNT::volume<unsigned char> raw = speckled(96, 96, 64);
    VolumeScene scene(raw, folder.path());
    ScriptManagerKernel kernel(nullptr);
    kernel.m_pSequenceDataset = &scene.sequence;
    kernel.setScript({"invert:", "smoothing:W7,median", "smoothing:W7,median", "threshold:>,1"});
    hxtest::PostedLogEntries log;
    const auto timed = [&](const char* name) {
        int n = 0;
        for (const auto& entry : log.entries())
            n += entry.first == 1 && entry.second.startsWith(QStringLiteral("Execution time %1 :").arg(QLatin1String(name)));
        return n;
    };
    ASSERT_TRUE(kernel.takeSceneVolume());
    kernel.start();
    // Once the line before it has been timed, the median smoothing works: the Abort comes then,
    // as the GUI thread records the status progress bar's.
    QCoreApplication::processEvents();
    while (timed("invert") == 0 && !kernel.wait(1))
        QCoreApplication::processEvents();
    ASSERT_EQ(timed("invert"), 1);
    CHXProcess::setProcessEndingState(1);
    ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 60000));
    CHXProcess::setProcessEndingState(-1);
    EXPECT_FALSE(kernel.runSucceeded());
    EXPECT_LT(timed("smoothing"), 2);
    EXPECT_EQ(timed("threshold"), 0);
    EXPECT_EQ(log.count(QStringLiteral("Volume Operations: smoothing:W7,median execution failed"), 3), 0);
    // The node was never the run's to change.
    EXPECT_EQ(std::vector<unsigned char>(scene.node->getVolumeData(), scene.node->getVolumeData() + raw.size()),
              bytes(raw));

    // Not aborted, the same run goes through.
    kernel.setScript({"invert:", "threshold:>,1"});
    ASSERT_TRUE(kernel.takeSceneVolume());
    kernel.start();
    ASSERT_TRUE(hxtoolkit::waitForWorker(kernel, QStringLiteral("Test: the worker"), 60000));
    EXPECT_TRUE(kernel.runSucceeded());
}

// Whatever the script widget shows in the node (a single operation, a Run, a Reset, the kernel's
// load that leaves the view alone) keeps the node's box and voxel size, which its loads take in
// the order x, z, y, and the data range the node's levels stand for (a CT's stored values here),
// which is not the lowest and highest level of what is shown.
TEST(ScriptWidget, ShownResults_KeepTheNodesBoxVoxelSizeAndDataRange)
{
    QTemporaryDir folder;
    const VTNT::volume<unsigned char> raw = ramp(8, 6, 4);
    VolumeScene scene(raw, folder.path());
    {
        VTNT::volume<unsigned char> copy = raw.copy();
        float extent[3] = {8, 6, 4};
        ASSERT_TRUE(scene.node->loadVolumeNotUpdate3DView(copy.ptr(), 8, 6, 4, 34792, 32792, extent, true));
    }
    QWidget palette;
    ScriptManagerGUI gui(&palette);
    gui.m_pSequenceDataset = &scene.sequence;
    Coord3d lo0, hi0;
    scene.node->getBBox(lo0, hi0);
    const Coord3d thickness0 = scene.node->getThickness();
    ASSERT_NE(hi0.y - lo0.y, hi0.z - lo0.z);
    const auto expectBoxKept = [&](const char* after) {
        Coord3d lo, hi;
        scene.node->getBBox(lo, hi);
        const Coord3d t = scene.node->getThickness();
        EXPECT_DOUBLE_EQ(hi.x - lo.x, hi0.x - lo0.x) << after;
        EXPECT_DOUBLE_EQ(hi.y - lo.y, hi0.y - lo0.y) << after;
        EXPECT_DOUBLE_EQ(hi.z - lo.z, hi0.z - lo0.z) << after;
        EXPECT_DOUBLE_EQ(t.x, thickness0.x) << after;
        EXPECT_DOUBLE_EQ(t.y, thickness0.y) << after;
        EXPECT_DOUBLE_EQ(t.z, thickness0.z) << after;
        EXPECT_EQ(scene.node->getValueMin(), 32792.0f) << after;
        EXPECT_EQ(scene.node->getValueMax(), 34792.0f) << after;
    };
    qobject_cast<QPushButton*>(gui.operations().value("invert")->items()[0].data())->click();
    expectBoxKept("a single operation");
    gui.setScript({"invert:"});
    ASSERT_TRUE(gui.onClickRun());
    expectBoxKept("Run");
    gui.onClickReset();
    expectBoxKept("Reset");
    VTNT::volume<unsigned char> v = raw.copy();
    gui.update3DVolumeWithoutChange3Dview(v, false, false);
    expectBoxKept("a load that leaves the view");
}
