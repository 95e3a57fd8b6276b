#include "hxmeshvolume/script/ScriptManagerKernel.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxmeshvolume/volume/CropFaces.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/ThreadOrder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>

namespace {

/// The C library's processor clock in seconds, as the runs time their lines.
double processorSeconds()
{
    return double(std::clock()) / double(CLOCKS_PER_SEC);
}

} // namespace

ScriptLine ScriptLine::split(const QString& line)
{
    ScriptLine s;
    const QStringList pieces = line.split(QLatin1Char(':'));
    s.name = pieces.value(0);
    if (pieces.size() > 1)
        s.parameters = pieces[1];
    return s;
}

ScriptManagerKernel::ScriptManagerKernel(QWidget* parent) : QThread(nullptr)
{
    hxtoolkit::publishWorkerEnd(*this);
    const QList<volume_operation*> ops{new erode_3d(parent),     new dilate_3d(parent), new threshold_3d(parent),
                                       new open_3d(parent),      new close_3d(parent),  new invert_3d(parent),
                                       new label_3d(parent),     new close_hole_3d(parent),
                                       new downsample_3d(parent), new smoothing_3d(parent)};
    for (volume_operation* op : ops)
        m_oOperations.insert(op->getOpName(), op);
}

ScriptManagerKernel::~ScriptManagerKernel()
{
    qDeleteAll(m_oOperations);
}

QString ScriptManagerKernel::scriptFolder()
{
    return CHXPreference::getProgramDataPath() + QLatin1Char('/') + QStringLiteral("script");
}

void ScriptManagerKernel::report(const QString& text, long type, bool standardOutput)
{
    if (standardOutput) {
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (type > 0)
        if (CHXSLog* log = getLogObject())
            log->log(text, QString(), 0, QString(), type, false);
}

void ScriptManagerKernel::run()
{
    m_bRunSucceeded = runScript();
}

void ScriptManagerKernel::requestStop()
{
    requestInterruption();
}

bool ScriptManagerKernel::isStopRequested() const
{
    return isInterruptionRequested();
}

bool ScriptManagerKernel::aborted() const
{
    if (m_bAbortTaken.load())
        return true;
    if (!isStopRequested() && !CHXProcess::isProcessAborted())
        return false;
    m_bAbortTaken.store(true);
    return true;
}

bool ScriptManagerKernel::loadScriptFile(QString fileName)
{
    QFile file(scriptFolder() + QDir::separator() + fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report(QStringLiteral("ScriptManagerKernel: Unable to open the file to load."), 2, false);
        return false;
    }
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines.append(line);
    }
    m_oScript = lines;
    return true;
}

C3DVolumeData* ScriptManagerKernel::nodeOf(CHXSSequenceDataset* sequence)
{
    if (!sequence)
        return nullptr;
    C3DSGManager* manager = sequence->get3DSGManager();
    if (!manager)
        return nullptr;
    auto* node = dynamic_cast<C3DVolumeData*>(manager->getNode(QStringLiteral("GLVolume")));
    return node && node->isValid() ? node : nullptr;
}

C3DVolumeData* ScriptManagerKernel::volumeNode() const
{
    if (m_nTargetHolds == 0)
        return nodeOf(m_pSequenceDataset);
    // The node the run started on, while its sequence still shows it with the volume it had then:
    // a sequence closed meanwhile, another node put in its place or a volume loaded anew into it
    // leaves the run without a node.
    C3DVolumeData* node = m_oTarget.node.data();
    return node && nodeOf(m_oTarget.sequence.data()) == node && volumeLoads(node) == m_oTarget.loads ? node : nullptr;
}

namespace {

/// The name of the count of loads a volume node carries.
const char* const kVolumeLoads = "hxVolumeLoads";

} // namespace

void ScriptManagerKernel::countVolumeLoad(C3DVolumeData* node)
{
    if (node)
        node->setProperty(kVolumeLoads, volumeLoads(node) + 1);
}

quint64 ScriptManagerKernel::volumeLoads(const C3DVolumeData* node)
{
    return node ? node->property(kVolumeLoads).toULongLong() : 0;
}

void ScriptManagerKernel::holdTarget()
{
    if (m_nTargetHolds++ > 0)
        return;
    m_oTarget.sequence = m_pSequenceDataset;
    m_oTarget.window = m_pSequenceWnd;
    m_oTarget.scene = m_p3DScene;
    m_oTarget.node = nodeOf(m_pSequenceDataset);
    m_oTarget.loads = volumeLoads(m_oTarget.node.data());
}

void ScriptManagerKernel::releaseTarget()
{
    if (m_nTargetHolds == 0 || --m_nTargetHolds > 0)
        return;
    m_oTarget = Target();
}

void ScriptManagerKernel::dropSequence(CHXSSequenceDataset* sequence)
{
    if (!sequence)
        return;
    if (m_pSequenceDataset == sequence) {
        m_pSequenceDataset = nullptr;
        m_pSequenceWnd = nullptr;
        m_p3DScene = nullptr;
    }
    if (m_nTargetHolds > 0 && m_oTarget.sequence.data() == sequence)
        m_oTarget = Target();
}

CHXSSequenceDataset* ScriptManagerKernel::targetSequence() const
{
    return m_nTargetHolds > 0 ? m_oTarget.sequence.data() : m_pSequenceDataset;
}

CHXSSequenceWindow* ScriptManagerKernel::targetWindow() const
{
    return m_nTargetHolds > 0 ? m_oTarget.window.data() : m_pSequenceWnd;
}

C3DScene* ScriptManagerKernel::targetScene() const
{
    return m_nTargetHolds > 0 ? m_oTarget.scene.data() : m_p3DScene;
}

bool ScriptManagerKernel::targetIsHandedOver() const
{
    return m_nTargetHolds == 0 || (m_oTarget.sequence && m_oTarget.sequence.data() == m_pSequenceDataset);
}

bool ScriptManagerKernel::applyCrop(VTNT::volume<unsigned char>& v)
{
    const long* b = m_nCropBox;
    if (b[0] == b[1] || b[2] == b[3] || b[4] == b[5] || b[0] > b[1] || b[2] > b[3] || b[4] > b[5] || b[0] < 0 ||
        b[2] < 0 || b[4] < 0) {
        report(QStringLiteral("Volume Operation: Invalid crop!"), 2, false);
        return false;
    }
    VTNT::volume<unsigned char> cropped =
        v.getCrop(uint64_t(b[0]), uint64_t(b[1] - 1), uint64_t(b[2]), uint64_t(b[3] - 1), uint64_t(b[4]),
                  uint64_t(b[5] - 1));
    if (cropped.size() == 0) {
        report(QStringLiteral("Volume Operation: Invalid crop!"), 2, false);
        return false;
    }
    v = cropped;
    return true;
}

bool ScriptManagerKernel::readStoredVoxels(C3DVolumeData* node, int w, int h, int d, VTNT::volume<unsigned char>& raw)
{
    try {
        raw = VTNT::volume<unsigned char>(uint64_t(w), uint64_t(h), uint64_t(d));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return node->getRAWVoxelData(raw.ptr(), qint64(raw.size()));
}

C3DVolumeData* ScriptManagerKernel::takeStoredVoxels()
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return nullptr;
    int w = 0, h = 0, d = 0;
    node->getRAWDimensions(w, h, d);
    if (w <= 0 || h <= 0 || d <= 0)
        return nullptr;
    VTNT::volume<unsigned char> raw;
    if (!readStoredVoxels(node, w, h, d, raw))
        return nullptr;
    m_oVolume = raw;
    m_nSourceSize[0] = uint64_t(w);
    m_nSourceSize[1] = uint64_t(h);
    m_nSourceSize[2] = uint64_t(d);
    m_bVolumeResampled = false;
    return node;
}

bool ScriptManagerKernel::getVolumeData(bool crop)
{
    C3DVolumeData* node = takeStoredVoxels();
    if (!node)
        return false;
    const Coord3d thickness = node->getThickness();
    m_dVoxelSize[0] = double(node->getWidth()) * thickness.x / double(m_nSourceSize[0]);
    m_dVoxelSize[1] = double(node->getHeight()) * thickness.y / double(m_nSourceSize[1]);
    m_dVoxelSize[2] = double(node->getDepth()) * thickness.z / double(m_nSourceSize[2]);
    if (!crop)
        return true;
    if (!getCropBox(m_nCropBox))
        return true;
    return applyCrop(m_oVolume);
}

bool ScriptManagerKernel::getCropBox(long* box)
{
    if (!(m_dVoxelSize[0] > 0.0 && m_dVoxelSize[1] > 0.0 && m_dVoxelSize[2] > 0.0))
        return false;
    C3DVolumeData* node = volumeNode();
    C3DScene* scene = targetScene();
    if (!node || !targetWindow() || !scene || m_oVolume.size() == 0)
        return false;
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    long nLow[3], nHigh[3];
    hxmeshvolume::croppedFaceVoxels(scene->getCroppingBoxOffset(), lo, hi, m_dVoxelSize, nLow, nHigh);
    const long n[3] = {long(m_oVolume.nx), long(m_oVolume.ny), long(m_oVolume.nz)};
    hxmeshvolume::cropBoxFromFaces(nLow, nHigh, n, box);
    report(QStringLiteral("Crop = [%1,%2,%3,%4,%5,%6]")
               .arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3]).arg(box[4]).arg(box[5]),
           1, false);
    return true;
}

bool ScriptManagerKernel::updateVolumeDataCrop(VTNT::volume<unsigned char>& v)
{
    long* b = m_nCropBox;
    // A processed extent of 0 has no binning factor.
    if (v.nx == 0 || v.ny == 0 || v.nz == 0) {
        report(QStringLiteral("Volume Operation: updateVolumeDataCrop() incorrect binning!"), 3, false);
        return false;
    }
    const long e = (b[1] - b[0]) / long(v.nx), f = (b[3] - b[2]) / long(v.ny), g = (b[5] - b[4]) / long(v.nz);
    if (e < 1 || f < 1 || g < 1) {
        report(QStringLiteral("Volume Operation: updateVolumeDataCrop() incorrect binning!"), 3, false);
        return false;
    }
    VTNT::volume<unsigned char> target;
    if (e == 1 && f == 1 && g == 1) {
        target = VTNT::volume<unsigned char>(m_nSourceSize[0], m_nSourceSize[1], m_nSourceSize[2]);
    } else {
        target = VTNT::volume<unsigned char>(m_nSourceSize[0] / uint64_t(e), m_nSourceSize[1] / uint64_t(f),
                                             m_nSourceSize[2] / uint64_t(g));
        b[0] /= e;
        b[1] /= e;
        b[2] /= f;
        b[3] /= f;
        b[4] /= g;
        b[5] /= g;
    }
    if (!target.setCrop(uint64_t(b[0]), uint64_t(b[0]) + v.nx - 1, uint64_t(b[2]), uint64_t(b[2]) + v.ny - 1,
                        uint64_t(b[4]), uint64_t(b[4]) + v.nz - 1, v)) {
        report(QStringLiteral("Volume Operation: updateVolumeDataCrop() unable to update crop!"), 3, false);
        return false;
    }
    v = target;
    return true;
}

bool ScriptManagerKernel::takeSceneVolume()
{
    m_bHandedOver = false;
    if (!getVolumeData(false))
        return false;
    m_oHandedVolume = m_oVolume.copy();
    std::copy(m_dVoxelSize, m_dVoxelSize + 3, m_dHandedVoxelSize);
    m_bHandedCropBox = m_bCropToBox && getCropBox(m_nHandedCropBox);
    m_bHandedOver = true;
    return true;
}

void ScriptManagerKernel::setSourceVolume(const VTNT::volume<unsigned char>& v, const double voxelSize[3],
                                          const long* cropBox)
{
    m_oHandedVolume = v.copy();
    std::copy(voxelSize, voxelSize + 3, m_dHandedVoxelSize);
    m_bHandedCropBox = cropBox != nullptr;
    if (cropBox)
        std::copy(cropBox, cropBox + 6, m_nHandedCropBox);
    m_bHandedOver = m_oHandedVolume.size() > 0;
}

/// The thread run's own part of the line loop: every report also on standard output, the run's
/// threshold value and its down-sampling step taken from the lines that ran.
class ScriptManagerKernel::KernelLines : public LineRunner {
public:
    void announce(const ScriptStep& step) override
    {
        report(QStringLiteral("Volume Operations: %1").arg(step.line), 0, true);
    }
    void say(const QString& text, long type) override { report(text, type, true); }
    void threw(const ScriptStep& step, const std::exception*) override
    {
        report(executionFailed(step.line), 3, true);
    }
    void lineDone(const ScriptStep& step, const VTNT::volume<unsigned char>&) override
    {
        // A refused line sets neither the run's threshold value nor its down-sampling step, since
        // nothing of it took effect.
        if (step.result != OperationResult::Done)
            return;
        if (step.line.contains(QLatin1String("downsample"))) {
            downsample = step.op;
            downsampleParameters = step.parts.parameters;
        }
        if (step.line.contains(QLatin1String("threshold"))) {
            const QStringList items = step.parts.parameters.split(QLatin1Char(','));
            if (items.size() >= 2)
                threshold = items[1].toInt();
        }
    }

    int threshold = 0;
    volume_operation* downsample = nullptr;
    QString downsampleParameters;
};

QString ScriptManagerKernel::LineRunner::parametersFor(const ScriptStep& step)
{
    return step.parts.parameters;
}

OperationResult ScriptManagerKernel::LineRunner::execute(volume_operation& op, VTNT::volume<unsigned char>& work,
                                                         const QString& parameters)
{
    return op.Execute(work, parameters);
}

QString ScriptManagerKernel::executionFailed(const QString& line)
{
    return QStringLiteral("Volume Operations: %1 execution failed").arg(line);
}

bool ScriptManagerKernel::runLines(const QStringList& lines, VTNT::volume<unsigned char>& work, LineRunner& runner)
{
    // An Abort of an earlier run is not this one's.
    m_bAbortTaken.store(false);
    int number = 0;
    for (const QString& line : lines) {
        const double started = processorSeconds();
        ScriptStep step;
        step.line = line;
        step.parts = ScriptLine::split(line);
        step.number = ++number;
        // Asked before the line is announced: once it is, the next thing the run does is its
        // operation.
        if (work.size() > 0 && runner.stopsOnAbort && aborted())
            return false;
        runner.announce(step);
        step.op = m_oOperations.value(step.parts.name, nullptr);
        // A name that no operation carries fails the run: it never reaches a null operation.
        if (!step.op) {
            runner.say(executionFailed(line), 3);
            return false;
        }
        step.parameters = runner.parametersFor(step);
        if (work.size() > 0) {
            try {
                step.result = runner.execute(*step.op, work, step.parameters);
            } catch (const std::exception& e) {
                runner.threw(step, &e);
                return false;
            } catch (...) {
                runner.threw(step, nullptr);
                return false;
            }
            // An operation that failed may have written part of the work (a median smoothing
            // stopped by the Abort): the run ends there. The Abort is the user's own, not a
            // failure to report.
            if (step.result == OperationResult::Failed) {
                if (!aborted())
                    runner.say(executionFailed(line), 3);
                return false;
            }
            // An operation that refuses its parameter text leaves the work as it was: the line is
            // reported and the run goes on with the next one, so one bad line does not drop the
            // effect of the others.
            if (step.result == OperationResult::Refused)
                runner.say(executionFailed(line), 3);
        }
        const double elapsed = processorSeconds() - started;
        runner.say(QStringLiteral("Execution time %1 : %2").arg(step.parts.name, QString::asprintf("%g", elapsed)), 1);
        runner.lineDone(step, work);
    }
    return !(runner.stopsOnAbort && aborted());
}

bool ScriptManagerKernel::onClickRun()
{
    takeSceneVolume();
    return runScript();
}

bool ScriptManagerKernel::runScript()
{
    // The run starts from what was handed over, so it can run again with the same input.
    const auto restoreSource = [this] {
        m_oVolume = m_oHandedVolume.copy();
        m_nSourceSize[0] = m_oVolume.nx;
        m_nSourceSize[1] = m_oVolume.ny;
        m_nSourceSize[2] = m_oVolume.nz;
        std::copy(m_dHandedVoxelSize, m_dHandedVoxelSize + 3, m_dVoxelSize);
        m_bVolumeResampled = false;
    };
    if (!m_bHandedOver) {
        report(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3, true);
        return false;
    }
    restoreSource();
    if (m_bCropToBox && m_bHandedCropBox) {
        std::copy(m_nHandedCropBox, m_nHandedCropBox + 6, m_nCropBox);
        if (!applyCrop(m_oVolume)) {
            report(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3, true);
            return false;
        }
    }
    VTNT::volume<unsigned char> work = m_oVolume.copy();
    KernelLines lines;
    if (!runLines(m_oScript, work, lines))
        return false;
    const int t = lines.threshold;
    volume_operation* const downsample = lines.downsample;
    const QString downsampleParameters = lines.downsampleParameters;
    // The paste-back into the box; a run that had no box to crop to worked on the whole volume,
    // which needs none, so only a cropped run fails when its result cannot be pasted back.
    if (m_bCropToBox && !updateVolumeDataCrop(work) && m_bHandedCropBox)
        return false;
    restoreSource();
    if (downsample) {
        bool ok = false;
        try {
            ok = downsample->Execute(m_oVolume, downsampleParameters) == OperationResult::Done;
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            report(QStringLiteral("Volume processing failed!"), 3, false);
            return false;
        }
    }
    const uint64_t extents[3] = {work.nx, work.ny, work.nz};
    if (extents[0] != m_nSourceSize[0] || extents[1] != m_nSourceSize[1] || extents[2] != m_nSourceSize[2]) {
        for (int a = 0; a < 3; ++a)
            if (extents[a] > 0)
                m_dVoxelSize[a] *= double(m_nSourceSize[a] / extents[a]);
        m_bVolumeResampled = true;
    }
    if (m_oVolume.nx == work.nx && m_oVolume.ny == work.ny && m_oVolume.nz == work.nz && work.nz > 0) {
        // The run's threshold is an 8-bit value: clamped, never wrapped.
        const int floor = std::max(0, std::min(255, t));
        unsigned char* out = m_oVolume.ptr();
        const unsigned char* mask = work.ptr();
        for (uint64_t n = 0; n < work.size(); ++n)
            out[n] = mask[n] == 0 ? 0 : static_cast<unsigned char>(std::max(floor, int(out[n])));
    }
    return !aborted();
}

void ScriptManagerKernel::onClickReset()
{
    m_oScript.clear();
}

void ScriptManagerKernel::setManualParameters(QHash<QString, QString>& values)
{
    for (QString& line : m_oScript) {
        const ScriptLine parts = ScriptLine::split(line);
        if (!values.contains(parts.name))
            continue;
        const QString first = parts.parameters.split(QLatin1Char(',')).value(0);
        line = parts.name + QLatin1Char(':') + first + QLatin1Char(',') + values.value(QStringLiteral("threshold"));
        return;
    }
}

void ScriptManagerKernel::setThreshold(int value)
{
    volume_operation* op = m_oOperations.value(QStringLiteral("threshold"), nullptr);
    if (!op || op->items().size() < 3)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(op->items()[2].data()))
        edit->setText(QString::number(value));
}

int ScriptManagerKernel::getThreshold()
{
    volume_operation* op = m_oOperations.value(QStringLiteral("threshold"), nullptr);
    if (!op || op->items().size() < 3)
        return 0;
    auto* edit = qobject_cast<QLineEdit*>(op->items()[2].data());
    return edit ? edit->text().toInt() : 0;
}

void ScriptManagerKernel::setDownsampleBinning(unsigned long x, unsigned long y, unsigned long z)
{
    volume_operation* op = m_oOperations.value(QStringLiteral("downsample"), nullptr);
    if (!op || op->items().size() < 4)
        return;
    const QString texts[3] = {QStringLiteral("X%1").arg(x), QStringLiteral("Y%1").arg(y), QStringLiteral("Z%1").arg(z)};
    for (int a = 0; a < 3; ++a)
        if (auto* box = qobject_cast<QComboBox*>(op->items()[a + 1].data()))
            box->setCurrentIndex(box->findText(texts[a], Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ScriptManagerKernel::boxExtents(C3DVolumeData* node, float extent[3])
{
    // The node's loads take the box's sizes along x, z and y: handed in that order, its box and
    // voxel sizes stay as they were.
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    extent[0] = float(hi.x - lo.x);
    extent[1] = float(hi.z - lo.z);
    extent[2] = float(hi.y - lo.y);
}

bool ScriptManagerKernel::prepareVolumeUpdate(C3DVolumeData* node, VTNT::volume<unsigned char>& v, bool pasteIntoCrop,
                                              bool stretch, float extent[3], unsigned long& lowest,
                                              unsigned long& highest)
{
    boxExtents(node, extent);
    if (stretch && v.size() > 0) {
        unsigned char* p = v.ptr();
        const int m = *std::max_element(p, p + v.size());
        const int k = m == 0 ? 1 : 255 / m;
        for (uint64_t n = 0; n < v.size(); ++n)
            p[n] = static_cast<unsigned char>(std::min(255, int(p[n]) * k));
    }
    if (pasteIntoCrop && !updateVolumeDataCrop(v))
        return false;
    // The node keeps the data range of the volume it was loaded with: a processed volume (a
    // mask, a smoothing, a down-sampling) still holds levels of that range, and the slice views'
    // colour scale, the CT values and the Process tab's later reloads of the stored voxels read
    // the range in the data's own units. Taken from the result's lowest and highest level, the
    // range would stay wrong for the stored voxels shown again after the script.
    lowest = (unsigned long)node->getValueMin();
    highest = (unsigned long)node->getValueMax();
    return true;
}

void ScriptManagerKernel::update3DVolumeWithoutChange3Dview(VTNT::volume<unsigned char>& v, bool pasteIntoCrop,
                                                            bool stretch)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return;
    float extent[3];
    unsigned long lowest = 0, highest = 0;
    if (!prepareVolumeUpdate(node, v, pasteIntoCrop, stretch, extent, lowest, highest))
        return;
    node->loadVolumeNotUpdate3DView(v.ptr(), unsigned(v.nx), unsigned(v.ny), unsigned(v.nz), highest, lowest, extent,
                                    false);
}
