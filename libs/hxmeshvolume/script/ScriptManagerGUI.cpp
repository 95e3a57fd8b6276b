#include "hxmeshvolume/script/ScriptManagerGUI.h"

#include "hxcore/scene3d/C3DVolumeData.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxmeshvolume/volume/CropFaces.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <new>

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

bool ScriptManagerGUI::getVolumeData(VTNT::volume<unsigned char>& out, bool crop, bool restoreRaw)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return false;
    int w = 0, h = 0, d = 0;
    node->getRAWDimensions(w, h, d);
    if (restoreRaw) {
        if (w <= 0 || h <= 0 || d <= 0)
            return false;
        // The stored voxels are read aside first: a file that is gone or cut short leaves the
        // node as it is, rather than zeros or the processed voxels taken for the stored ones.
        VTNT::volume<unsigned char> raw;
        if (!readStoredVoxels(node, w, h, d, raw))
            return false;
        if (node->getWidth() != w || node->getHeight() != h || node->getDepth() != d || !node->getVolumeData()) {
            // Back to the full extents, with the node's value range and box.
            Coord3d lo, hi;
            node->getBBox(lo, hi);
            float extent[3] = {float(hi.x - lo.x), float(hi.y - lo.y), float(hi.z - lo.z)};
            if (!node->loadVolume(raw.ptr(), unsigned(w), unsigned(h), unsigned(d), (unsigned long)node->getValueMax(),
                                  (unsigned long)node->getValueMin(), extent))
                return false;
        } else {
            std::copy(raw.ptr(), raw.ptr() + raw.size(), node->getVolumeData());
        }
    }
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
    if (!node || !m_pSequenceWnd || !m_p3DScene)
        return false;
    const Coord3d thickness = node->getThickness();
    const double size[3] = {thickness.x, thickness.y, thickness.z};
    if (!(size[0] > 0.0 && size[1] > 0.0 && size[2] > 0.0))
        return false;
    Coord3d lo, hi;
    node->getBBox(lo, hi);
    long nLow[3], nHigh[3];
    hxmeshvolume::croppedFaceVoxels(m_p3DScene->getCroppingBoxOffset(), lo, hi, size, nLow, nHigh);
    const long n[3] = {node->getWidth(), node->getHeight(), node->getDepth()};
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

void ScriptManagerGUI::update3DView(VTNT::volume<unsigned char>& v, bool pasteIntoCrop, bool stretch)
{
    C3DVolumeData* node = volumeNode();
    if (!node)
        return;
    if (m_pProcessTab)
        m_pProcessTab->setEnabled(false);
    float extent[3];
    unsigned long lowest = 0, highest = 0;
    if (!prepareVolumeUpdate(node, v, pasteIntoCrop, stretch, extent, lowest, highest)) {
        if (m_pProcessTab)
            m_pProcessTab->setEnabled(true);
        return;
    }
    node->loadVolume(v.ptr(), unsigned(v.nx), unsigned(v.ny), unsigned(v.nz), highest, lowest, extent);
    if (m_pSequenceWnd && m_p3DScene) {
        m_p3DScene->update();
        for (C3DScene::slice_view which : {C3DScene::CORONAL_VIEW, C3DScene::TRANSAXIAL_VIEW, C3DScene::SAGITTAL_VIEW})
            if (C3DSlice* slice = m_p3DScene->get3DSliceView(which))
                slice->update();
    }
    if (m_pProcessTab)
        m_pProcessTab->setEnabled(true);
}

ScriptManagerGUI::Outcome ScriptManagerGUI::execute(volume_operation* op, VTNT::volume<unsigned char>& work,
                                                    const QString& parameters, const QString& line)
{
    if (work.size() == 0)
        return Outcome::Done;
    try {
        if (op->Execute(work, parameters))
            return Outcome::Done;
        report(QStringLiteral("Volume Operations: %1 execution failed").arg(line), 3, false);
        return Outcome::Refused;
    } catch (const std::exception& e) {
        report(QStringLiteral("Low memory to process volume data..."), 3, false);
        report(QString::fromLocal8Bit(e.what()), 3, false);
    } catch (...) {
        report(QStringLiteral("Low memory to process volume data..."), 3, false);
    }
    return Outcome::Threw;
}

bool ScriptManagerGUI::runLines(const QStringList& lines, bool stretch, bool& noVolume)
{
    VTNT::volume<unsigned char> work;
    noVolume = !getVolumeData(work, m_bCropToBox, true);
    if (noVolume)
        return false;
    if (m_pScriptList)
        m_pScriptList->clear();
    m_oScript = lines;
    CHXProcess::startLongProcess(lines.size(), HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting..."));
    CHXProcess::disableUserInteraction(true);
    CHXProcess::setProcessMessage(QStringLiteral("Volume Operations: script run..."), nullptr);
    int step = 0;
    for (const QString& line : lines) {
        ++step;
        const ScriptLine parts = ScriptLine::split(line);
        CHXProcess::setProcessMessage(QStringLiteral("Volume Operations: %1").arg(line), step, nullptr);
        volume_operation* op = m_oOperations.value(parts.name, nullptr);
        const double started = double(std::clock()) / 1000000.0;
        const QString parameters = (op && m_bUseWidgetParameters) ? op->GetCurGUIScript() : parts.parameters;
        if (!op) {
            report(QStringLiteral("Volume Operations: %1 execution failed").arg(line), 3, false);
        }
        // A line whose operation refuses its parameter text leaves the work as it was: it is
        // reported, stays in the list beside the others, and the run goes on with the next line.
        if (!op || execute(op, work, parameters, line) == Outcome::Threw) {
            CHXProcess::disableUserInteraction(false);
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
            return false;
        }
        const double elapsed = double(std::clock()) / 1000000.0 - started;
        report(QStringLiteral("Execution time %1 : %2").arg(parts.name, QString::asprintf("%g", elapsed)), 1, false);
        if (m_pScriptList)
            m_pScriptList->addItem(parts.name + QLatin1Char(':') + parameters);
        if (work.nx != m_nSourceSize[0] || work.ny != m_nSourceSize[1] || work.nz != m_nSourceSize[2])
            m_bVolumeResampled = true;
    }
    update3DView(work, m_bCropToBox, stretch);
    CHXProcess::disableUserInteraction(false);
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    return true;
}

void ScriptManagerGUI::onRunScript(QStringList lines, bool stretch)
{
    bool noVolume = false;
    runLines(lines, stretch, noVolume);
}

bool ScriptManagerGUI::onClickRun()
{
    const QStringList lines = m_oScript;
    bool noVolume = false;
    const bool ok = runLines(lines, true, noVolume);
    if (noVolume)
        report(QStringLiteral("Volume Operations: unable to get the volume data from the existing crop."), 3, false);
    return ok;
}

void ScriptManagerGUI::onClickOperation()
{
    if (m_pProcessTab)
        m_pProcessTab->setEnabled(false);
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, QStringLiteral("Aborting..."));
    CHXProcess::disableUserInteraction(true);
    CHXProcess::setProcessMessage(QStringLiteral("Volume Operations: single script run..."), nullptr);
    auto* button = qobject_cast<QPushButton*>(sender());
    VTNT::volume<unsigned char> work;
    if (sender() && getVolumeData(work, m_bCropToBox, false)) {
        volume_operation* op = button ? m_oButtons.value(button, nullptr) : nullptr;
        bool ok = op != nullptr;
        if (op) {
            const QString parameters = op->GetCurGUIScript();
            const QString line = op->getOpName() + QLatin1Char(':') + parameters;
            const double started = double(std::clock()) / 1000000.0;
            ok = execute(op, work, parameters, line) == Outcome::Done;
            if (ok) {
                const double elapsed = double(std::clock()) / 1000000.0 - started;
                report(QStringLiteral("Execution time %1 : %2").arg(op->getOpName(), QString::asprintf("%g", elapsed)),
                       1, false);
                if (m_pScriptList)
                    m_pScriptList->addItem(line);
                m_oScript.append(line);
            }
        }
        if (ok) {
            if (work.nx != m_nSourceSize[0] || work.ny != m_nSourceSize[1] || work.nz != m_nSourceSize[2])
                m_bVolumeResampled = true;
            update3DView(work, m_bCropToBox, true);
        }
    }
    CHXProcess::disableUserInteraction(false);
    CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
    if (m_pProcessTab)
        m_pProcessTab->setEnabled(true);
}

void ScriptManagerGUI::onClickReset()
{
    restoreStoredVolume();
}

bool ScriptManagerGUI::restoreStoredVolume()
{
    VTNT::volume<unsigned char> work;
    if (!getVolumeData(work, false, true))
        return false;
    update3DView(work, false, true);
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
