#include "hxmeshvolume/script/ScriptManagerGUI.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxmeshvolume/script/VolumeStep.h"
#include "hxmeshvolume/volume/CropFaces.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>


/// The widget's own part of the line loop: its progress messages, the controls' parameters when
/// asked for, each operation on a worker thread, and the list items (and for a single operation
/// the script lines) of the lines that ran or were refused. The list and the script take them
/// only once the run's result is shown (keep), so that they always go with the volume shown: a
/// run that fails or is aborted, also after an operation that ran to its end without looking for
/// the Abort, leaves them as they were. A refused line is shown and kept as a line that ran: it
/// left the work as it was, and a later Run refuses it again and goes on.
///
/// The controls' parameters are read when the run starts: the run serves its events, and a box
/// set meanwhile (by the program: the user's input is held while the run works) takes effect from
/// the next run.
class ScriptManagerGUI::WidgetLines : public LineRunner {
public:
    enum Kind { Script, SingleOperation };
    /// \a lines: the number of lines a script run counts on the bar.
    WidgetLines(ScriptManagerGUI& gui, Kind kind, int lines = 0) : m_gui(gui), m_eKind(kind), m_nLines(lines)
    {
        if (m_eKind == Script && m_gui.m_bUseWidgetParameters)
            for (volume_operation* op : m_gui.m_oOperations)
                m_oControls.insert(op, op->GetCurGUIScript());
        m_bUseControls = m_eKind == Script && m_gui.m_bUseWidgetParameters;
    }

    void announce(const ScriptStep& step) override
    {
        // With the run's own count of lines: a run inside another step (the Process tab's surface
        // generation) shares that step's bar.
        if (m_eKind == Script)
            CHXProcess::setProcessMessage(QStringLiteral("Volume Operations: %1").arg(step.line), step.number, m_nLines,
                                          nullptr);
    }
    void say(const QString& text, long type) override { report(text, type, false); }
    void threw(const ScriptStep&, const std::exception* error) override
    {
        report(QStringLiteral("Low memory to process volume data..."), 3, false);
        if (error)
            report(QString::fromLocal8Bit(error->what()), 3, false);
    }
    QString parametersFor(const ScriptStep& step) override
    {
        return m_bUseControls ? m_oControls.value(step.op) : step.parts.parameters;
    }
    /// The operation runs on a worker thread while the GUI thread serves its events and asks for
    /// the Abort, which the long operations (the median smoothing) look for themselves; one that
    /// does not look for it runs to its end, and the Abort, once seen, ends the run after it.
    OperationResult execute(volume_operation& op, VTNT::volume<unsigned char>& work, const QString& parameters) override
    {
        OperationResult result = OperationResult::Failed;
        hxtoolkit::runOnWorker([&] { result = op.Execute(work, parameters); },
                               [this] {
                                   if (!stopsOnAbort || m_gui.abortTaken())
                                       hxtoolkit::processEvents();
                                   else
                                       m_gui.aborted();
                               });
        return result;
    }
    void lineDone(const ScriptStep& step, const VTNT::volume<unsigned char>& work) override
    {
        // Every line with the text it used, a refused one too.
        m_oItems.append(step.parts.name + QLatin1Char(':') + step.parameters);
        if (step.result == OperationResult::Done && (work.nx != m_gui.m_nSourceSize[0] ||
                                                     work.ny != m_gui.m_nSourceSize[1] ||
                                                     work.nz != m_gui.m_nSourceSize[2]))
            m_bResampled = true;
    }
    /// The run's result is shown: a script run's \a lines become the script and the lines it
    /// used the list; a single operation adds its line to both. A result of another size than the
    /// volume it was made from marks the volume resampled.
    void keep(const QStringList& lines)
    {
        if (m_bResampled)
            m_gui.m_bVolumeResampled = true;
        if (m_eKind == Script) {
            m_gui.m_oScript = lines;
            if (m_gui.m_pScriptList)
                m_gui.m_pScriptList->clear();
        } else {
            m_gui.m_oScript.append(m_oItems);
        }
        if (m_gui.m_pScriptList)
            m_gui.m_pScriptList->addItems(m_oItems);
    }

private:
    ScriptManagerGUI& m_gui;
    const Kind m_eKind;
    const int m_nLines;
    bool m_bUseControls = false;
    QHash<volume_operation*, QString> m_oControls;
    QStringList m_oItems;
    bool m_bResampled = false;
};

ScriptManagerGUI::ScriptManagerGUI(QWidget* parent) : ScriptManagerKernel(parent)
{
    if (parent)
        AttachOpListGUIItems(parent);
}

ScriptManagerGUI::~ScriptManagerGUI() = default;

void ScriptManagerGUI::AttachOpListGUIItems(QWidget* parent)
{
    m_pProcessTab = new QWidget(parent);
    m_pProcessTab->setObjectName(QStringLiteral("processTab"));
    m_pProcessTab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(3, 3, 0, 0);
    int row = 0;
    for (auto it = m_oOperations.cbegin(); it != m_oOperations.cend(); ++it, ++row) {
        const auto& items = it.value()->items();
        for (int c = 0; c < items.size(); ++c)
            if (items[c])
                grid->addWidget(items[c].data(), row, c);
        // The button's text may gain an '&' from the style: the operation is found by its button.
        if (!items.isEmpty())
            if (auto* button = qobject_cast<QPushButton*>(items[0].data())) {
                m_oButtons.insert(button, it.value());
                connect(button, SIGNAL(clicked()), this, SLOT(onClickOperation()));
            }
    }
    column->addLayout(grid);
    column->addWidget(new QLabel(QStringLiteral("Scripts:")));
    m_pScriptList = new QListWidget;
    column->addWidget(m_pScriptList);
    auto* buttons = new QHBoxLayout;
    const char* names[] = {"Load", "Save", "Reset", "Run"};
    const char* targets[] = {SLOT(onClickLoad()), SLOT(onClickSave()), SLOT(onClickReset()), SLOT(onClickRun())};
    for (int n = 0; n < 4; ++n) {
        auto* button = new QPushButton(QString::fromLatin1(names[n]));
        button->setObjectName(QString::fromLatin1(names[n]));
        buttons->addWidget(button);
        connect(button, SIGNAL(clicked()), this, targets[n]);
    }
    column->addLayout(buttons);
    m_pProcessTab->setLayout(column);
}

bool ScriptManagerGUI::loadScriptFile(QString fileName)
{
    if (!ScriptManagerKernel::loadScriptFile(fileName))
        return false;
    if (m_pScriptList) {
        m_pScriptList->clear();
        m_pScriptList->addItems(m_oScript);
    }
    return true;
}

bool ScriptManagerGUI::getVolumeData(VTNT::volume<unsigned char>& out, bool crop)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return false;
    const uint64_t nx = uint64_t(node->getWidth()), ny = uint64_t(node->getHeight()), nz = uint64_t(node->getDepth());
    // A copy of the node's voxels: the node may reallocate its block while the copy is worked on.
    VTNT::volume<unsigned char> taken(nx, ny, nz);
    if (taken.size() > 0 && node->getVolumeData())
        std::copy(node->getVolumeData(), node->getVolumeData() + taken.size(), taken.ptr());
    m_nSourceSize[0] = nx;
    m_nSourceSize[1] = ny;
    m_nSourceSize[2] = nz;
    m_bVolumeResampled = false;
    m_oVolume = taken;
    if (!crop || !getCropBox(m_nCropBox)) {
        out = taken;
        return true;
    }
    if (!applyCrop(taken))
        return false;
    out = taken;
    return true;
}

bool ScriptManagerGUI::getCropBox(long* box)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return false;
    const Coord3d thickness = node->getThickness();
    const double size[3] = {thickness.x, thickness.y, thickness.z};
    const long n[3] = {node->getWidth(), node->getHeight(), node->getDepth()};
    return cropBoxFor(node, n, size, box);
}

bool ScriptManagerGUI::cropBoxFor(C3DVolumeData* node, const long n[3], const double size[3], long* box)
{
    C3DScene* scene = targetScene();
    if (!targetWindow() || !scene)
        return false;
    if (!(size[0] > 0.0 && size[1] > 0.0 && size[2] > 0.0))
        return false;
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    long nLow[3], nHigh[3];
    hxmeshvolume::croppedFaceVoxels(scene->getCroppingBoxOffset(), lo, hi, size, nLow, nHigh);
    hxmeshvolume::cropBoxFromFaces(nLow, nHigh, n, box);
    report(QStringLiteral("Crop = [%1,%2,%3,%4,%5,%6]")
               .arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3]).arg(box[4]).arg(box[5]),
           1, false);
    return true;
}

bool ScriptManagerGUI::updateVolumeDataCrop(VTNT::volume<unsigned char>& v)
{
    return ScriptManagerKernel::updateVolumeDataCrop(v);
}

bool ScriptManagerGUI::update3DView(VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return false;
    // Disabled while the node takes the volume, then as it was: a run that serves its events may
    // have had another sequence handed over, whose state the palette has set meanwhile.
    const bool bWasEnabled = m_pProcessTab && m_pProcessTab->isEnabled();
    if (m_pProcessTab)
        m_pProcessTab->setEnabled(false);
    const auto enableAgain = qScopeGuard([this, bWasEnabled] {
        if (m_pProcessTab)
            m_pProcessTab->setEnabled(bWasEnabled);
    });
    float extent[3];
    unsigned long lowest = 0, highest = 0;
    // A result that cannot be pasted into the crop (reported) or that the node refuses (one with
    // no voxel left along an axis) is not shown: the node keeps what it showed.
    if (!prepareVolumeUpdate(node, v, pasteIntoCrop, stretch, extent, lowest, highest) ||
        !node->loadVolume(v.ptr(), unsigned(v.nx), unsigned(v.ny), unsigned(v.nz), highest, lowest, extent))
        return false;
    C3DScene* scene = targetScene();
    if (targetWindow() && scene) {
        scene->update();
        for (C3DScene::slice_view which : {C3DScene::CORONAL_VIEW, C3DScene::TRANSAXIAL_VIEW, C3DScene::SAGITTAL_VIEW})
            if (C3DSlice* slice = scene->get3DSliceView(which))
                slice->update();
    }
    return true;
}

void ScriptManagerGUI::enableAfterRun()
{
    // A sequence handed over while the run worked has set the tab as that sequence needs it.
    if (m_pProcessTab && targetIsHandedOver())
        m_pProcessTab->setEnabled(true);
}

bool ScriptManagerGUI::takeStoredVolume(VTNT::volume<unsigned char>& out, bool crop)
{
    // A file that is gone or cut short leaves the node as it is, rather than zeros or the
    // processed voxels taken for the stored ones.
    C3DVolumeData* node = takeStoredVoxels();
    if (!node)
        return false;
    VTNT::volume<unsigned char> raw = m_oVolume;
    const long w = long(m_nSourceSize[0]), h = long(m_nSourceSize[1]), d = long(m_nSourceSize[2]);
    const long n[3] = {w, h, d};
    // The crop box lies on the stored voxels as it will once the node shows them again: with the
    // node's voxel size while it shows them at their extents, else with the size they take in its
    // box.
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    const Coord3d thickness = node->getThickness();
    const bool bStoredExtents = node->getWidth() == w && node->getHeight() == h && node->getDepth() == d;
    const double size[3] = {bStoredExtents ? thickness.x : (hi.x - lo.x) / double(w),
                            bStoredExtents ? thickness.y : (hi.y - lo.y) / double(h),
                            bStoredExtents ? thickness.z : (hi.z - lo.z) / double(d)};
    if (crop && cropBoxFor(node, n, size, m_nCropBox) && !applyCrop(raw))
        return false;
    out = raw;
    return true;
}

bool ScriptManagerGUI::runOnStoredVolume(const QStringList& lines, bool stretch, bool stopsOnAbort, bool& noVolume)
{
    noVolume = false;
    if (m_bRunning)
        return false;
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_GENERAL;
    opening.steps = int(lines.size());
    opening.message = QStringLiteral("Volume Operations: script run...");
    return VolumeStep::run(opening, [&] {
        const QScopedValueRollback<bool> running(m_bRunning, true);
        // The run's sequence, its stored voxels, its crop and its parameters are those of its start.
        const TargetHold target(*this);
        const bool crop = m_bCropToBox;
        VTNT::volume<unsigned char> work;
        noVolume = !takeStoredVolume(work, crop);
        if (noVolume)
            return false;
        WidgetLines runner(*this, WidgetLines::Script, int(lines.size()));
        runner.stopsOnAbort = stopsOnAbort;
        // A run that stopped part way shows nothing of its work: the node keeps the volume it
        // showed, and the list and the script stay as they were with it.
        if (!runLines(lines, work, runner) || !update3DView(work, crop, stretch))
            return false;
        runner.keep(lines);
        return true;
    });
}

void ScriptManagerGUI::onRunScript(QStringList lines, bool stretch)
{
    // The Process tab's last step: its lines go to their end, as the tab's other steps do once
    // the Abort was clicked.
    bool noVolume = false;
    runOnStoredVolume(lines, stretch, false, noVolume);
}

bool ScriptManagerGUI::onClickRun()
{
    const QStringList lines = m_oScript;
    bool noVolume = false;
    const bool ok = runOnStoredVolume(lines, true, true, noVolume);
    if (noVolume)
        report(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3, false);
    return ok;
}

void ScriptManagerGUI::onClickOperation()
{
    if (m_bRunning)
        return;
    auto* button = qobject_cast<QPushButton*>(sender());
    volume_operation* op = button ? m_oButtons.value(button, nullptr) : nullptr;
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_GENERAL;
    opening.message = QStringLiteral("Volume Operations: single script run...");
    VolumeStep::run(opening, [&] {
        const QScopedValueRollback<bool> running(m_bRunning, true);
        const TargetHold target(*this);
        const bool crop = m_bCropToBox;
        if (m_pProcessTab)
            m_pProcessTab->setEnabled(false);
        // While the run still holds its target, which tells whether another sequence was handed
        // over meanwhile.
        const auto enable = qScopeGuard([this] { enableAfterRun(); });
        // The node's current voxels, so that single operations build on one another; a copy,
        // which the node shows only once the operation has done its work.
        VTNT::volume<unsigned char> work;
        if (!op || !getVolumeData(work, crop))
            return false;
        WidgetLines runner(*this, WidgetLines::SingleOperation);
        const QString line = op->getOpName() + QLatin1Char(':') + op->GetCurGUIScript();
        // An Abort that came while an operation which does not look for it ran to its end still
        // ends the run: nothing of it is shown, listed or added to the script.
        // A refused parameter text (reported) left the work as it was: it is shown, listed and
        // added to the script as a line that ran, as a Run of the script shows and lists it.
        if (!runLines(QStringList{line}, work, runner) || !update3DView(work, crop, true))
            return false;
        runner.keep({});
        return true;
    });
}

void ScriptManagerGUI::onClickReset()
{
    restoreStoredVolume();
}

bool ScriptManagerGUI::restoreStoredVolume()
{
    // The stored voxels are read aside first: a file that is gone or cut short leaves the node as
    // it is, rather than zeros or the processed voxels taken for the stored ones. The node then
    // takes them once, at their full extents, with its value range and box.
    const TargetHold target(*this);
    if (!takeStoredVoxels())
        return false;
    VTNT::volume<unsigned char> work = m_oVolume;
    if (!update3DView(work, false, true))
        return false;
    m_oScript.clear();
    if (m_pScriptList)
        m_pScriptList->clear();
    return true;
}

void ScriptManagerGUI::onClickSave()
{
    const QString name = CHXSFileDialog::getFileNameInFolder(m_pProcessTab, QStringLiteral("Save Script"),
                                                             scriptFolder() + QDir::separator(),
                                                             QStringLiteral("*.srt"), true);
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        report(QStringLiteral("ScriptManagerKernel: Unable to open the file to save."), 2, false);
        return;
    }
    {
        QTextStream out(&file);
        for (const QString& line : m_oScript)
            out << line << '\n';
    }
    if (!file.commit())
        report(QStringLiteral("ScriptManagerKernel: Unable to open the file to save."), 2, false);
}

void ScriptManagerGUI::onClickLoad()
{
    const QString name = CHXSFileDialog::getFileNameInFolder(m_pProcessTab, QStringLiteral("Load Script"),
                                                             scriptFolder() + QDir::separator(),
                                                             QStringLiteral("*.srt"), false);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report(QStringLiteral("ScriptManagerKernel: Unable to open the file to load."), 2, false);
        return;
    }
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines.append(line);
    }
    m_oScript = lines;
    if (m_pScriptList) {
        m_pScriptList->clear();
        m_pScriptList->addItems(lines);
    }
}
