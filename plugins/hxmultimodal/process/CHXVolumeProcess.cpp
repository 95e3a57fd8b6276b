#include "process/CHXVolumeProcess.h"

#include "process/VolumeHoleClosing.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxmeshvolume/script/VolumeStep.h"
#include "hxmeshvolume/volume/CropFaces.h"
#include "hxmeshvolume/volume/ScalarVolume.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/thread/ThreadOrder.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kAcquisitionProcess = 0x1000;

void logEntry(const QString& strText, long nType)
{
    postLogEntry(strText, nType, LogFallback::MessageHandler);
}

/// The steps the bar counts for a surface-generation run.
constexpr int kSurfaceSteps = 5;

/// A step of a frame operation: the progress message and the same text in the log. The bar's count
/// is the run's own again after the script's lines, which it shares.
void stepMessage(const QString& strText, int nStep)
{
    CHXProcess::setProcessMessage(strText, nStep, kSurfaceSteps, nullptr);
    logEntry(strText, 16);
}

/// The physical size for a reload: the box's extents along x, z and y, in that order.
void extentsOf(C3DVolumeData* pNode, float* pSize)
{
    Coord3d lo, hi;
    pNode->getBBox(lo, hi);
    pSize[0] = float(hi.x - lo.x);
    pSize[1] = float(hi.z - lo.z);
    pSize[2] = float(hi.y - lo.y);
}

double processorSeconds()
{
    return double(std::clock()) / 1000000.0;
}

} // namespace

CHXVolumeProcess::CHXVolumeProcess(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags)
    : QFrame(pParent, eFlags), m_pOwner(pParent)
{
    if (pszName)
        setObjectName(QLatin1String(pszName));
    setupUi(this);
    m_pScriptManager = nullptr;
    init();
}

CHXVolumeProcess::~CHXVolumeProcess() = default;

const QHash<QString, int>& CHXVolumeProcess::holeProcessMethods()
{
    static QHash<QString, int> volumeHoleProcessMethodMap;
    return volumeHoleProcessMethodMap;
}

void CHXVolumeProcess::init()
{
    connect(m_pSmoothWinowCBX, SIGNAL(currentIndexChanged(int)), this, SLOT(onVolumeProcessChanged()));
    connect(m_pSmoothingMethodCBX, SIGNAL(currentIndexChanged(int)), this, SLOT(onVolumeProcessChanged()));
    connect(m_pResetVolumeButton, SIGNAL(clicked()), this, SLOT(onVolumeResetClicked()));
    connect(m_pHoleProcessDirectionCBX, SIGNAL(currentIndexChanged(const QString&)), this,
            SLOT(onClosingHoleChanged(const QString&)));
    connect(m_pVolumeProcessingScriptCMB, SIGNAL(highlighted(int)), this, SLOT(onRefreshVolumeProcessingScripts(int)));
    connect(m_pVolumeProcessingScriptRunBtn, SIGNAL(clicked()), this, SLOT(onClickRunVolumeProcessingScript()));
    connect(m_pCroppingCkb, SIGNAL(stateChanged(int)), this, SLOT(onClickCroppingChecked(int)));
    connect(m_pComputeTransformMatrix, SIGNAL(clicked()), this, SLOT(onClickComputeTransformation()));
    connect(m_pSliceDownsampleCbx, SIGNAL(currentIndexChanged(int)), this, SLOT(onDownsampleUpdate(int)));
    connect(m_pHeightDownsampleCbx, SIGNAL(currentIndexChanged(int)), this, SLOT(onDownsampleUpdate(int)));
    {
        const QSignalBlocker block(m_pHoleProcessDirectionCBX);
        m_pHoleProcessDirectionCBX->setCurrentIndex(m_pHoleProcessDirectionCBX->count() - 1);
    }
    auto& methods = const_cast<QHash<QString, int>&>(holeProcessMethods());
    methods.clear();
    methods.insert(QStringLiteral("Along X"), 1);
    methods.insert(QStringLiteral("Along Y"), 2);
    methods.insert(QStringLiteral("Along Z"), 4);
    methods.insert(QStringLiteral("Along XY"), 3);
    methods.insert(QStringLiteral("Along YZ"), 6);
    methods.insert(QStringLiteral("Along XZ"), 5);
    methods.insert(QStringLiteral("Full 3D"), 7);
    m_pCPUcomputeRadioButton->setChecked(true);
    m_pComputeDeviceGrpBox->setEnabled(false);
    label_11->hide();
    m_pHoleProcessDirectionCBX->hide();
    onRefreshVolumeProcessingScripts(0);
    m_pResetVolumeButton->setEnabled(false);
}

void CHXVolumeProcess::destroy()
{
    disconnect(m_pSmoothWinowCBX, nullptr, this, nullptr);
    disconnect(m_pSmoothingMethodCBX, nullptr, this, nullptr);
    disconnect(m_pResetVolumeButton, nullptr, this, nullptr);
    disconnect(m_pHoleProcessDirectionCBX, nullptr, this, nullptr);
    disconnect(m_pVolumeProcessingScriptCMB, nullptr, this, nullptr);
    disconnect(m_pVolumeProcessingScriptRunBtn, nullptr, this, nullptr);
    disconnect(m_pCroppingCkb, nullptr, this, nullptr);
    disconnect(m_pComputeTransformMatrix, nullptr, this, nullptr);
    disconnect(m_pSliceDownsampleCbx, nullptr, this, nullptr);
    disconnect(m_pHeightDownsampleCbx, nullptr, this, nullptr);
}

void CHXVolumeProcess::setScriptManager(ScriptManagerGUI* pScriptManager)
{
    m_pScriptManager = pScriptManager;
    if (!m_pScriptManager)
        return;
    m_pScriptManager->m_bCropToBox = true;
    m_pSliceDownsampleCbx->setCurrentIndex(1);
    m_pHeightDownsampleCbx->setCurrentIndex(0);
    onDownsampleUpdate(0);
    m_pCroppingCkb->setChecked(m_pScriptManager->m_bCropToBox);
}

// ---- per-sequence state -------------------------------------------------------------------------

void CHXVolumeProcess::setCurrentSequenceId(QString& strId)
{
    m_strCurrentSequenceId = strId;
    const QSignalBlocker b1(m_pSmoothingMethodCBX), b2(m_pSmoothWinowCBX);
    const auto it = m_mapSequenceStates.constFind(strId);
    if (it != m_mapSequenceStates.constEnd()) {
        m_pSmoothingMethodCBX->setCurrentIndex(it->first);
        m_pSmoothWinowCBX->setCurrentIndex(it->second);
        m_pResetVolumeButton->setEnabled(it->first != 0);
    } else {
        m_pResetVolumeButton->setEnabled(false);
        m_pSmoothingMethodCBX->setCurrentIndex(0);
        m_pSmoothWinowCBX->setCurrentIndex(0);
    }
}

void CHXVolumeProcess::removeSequenceId(QString& strId)
{
    m_strCurrentSequenceId = strId;
    m_mapSequenceStates.remove(strId);
}

bool CHXVolumeProcess::sequenceState(const QString& strId, QPair<int, int>& oState) const
{
    const auto it = m_mapSequenceStates.constFind(strId);
    if (it == m_mapSequenceStates.constEnd())
        return false;
    oState = *it;
    return true;
}

void CHXVolumeProcess::onResetStates()
{
    if (m_mapSequenceStates.contains(m_strCurrentSequenceId))
        m_mapSequenceStates[m_strCurrentSequenceId] = qMakePair(0, 0);
    m_pResetVolumeButton->setEnabled(false);
    const QSignalBlocker b1(m_pSmoothingMethodCBX), b2(m_pSmoothWinowCBX);
    m_pSmoothingMethodCBX->setCurrentIndex(0);
    m_pSmoothWinowCBX->setCurrentIndex(0);
}

void CHXVolumeProcess::lockVolumeProcessData(bool bLock)
{
    CHXUtilityFns::setCanClose(!bLock);
    if (bLock)
        CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));
    else
        CHXUtilityFns::restoreCursor();
}

CHXSSequenceDataset* CHXVolumeProcess::currentSequence() const
{
    return m_strCurrentSequenceId.isEmpty() ? nullptr : CHXSSequenceDataset::getSequenceDataset(m_strCurrentSequenceId);
}

CGLVolume* CHXVolumeProcess::volumeOf(CHXSSequenceDataset* pSequence)
{
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    return pManager ? qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

// ---- pure helpers -------------------------------------------------------------------------------

QStringList CHXVolumeProcess::scriptNamesIn(const QString& strFolder)
{
    QDir dir(strFolder);
    QStringList names;
    const QFileInfoList files =
        dir.entryInfoList(QStringList{QStringLiteral("*.srt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        names << file.fileName().remove(QStringLiteral(".srt"), Qt::CaseSensitive);
    return names;
}

void CHXVolumeProcess::applyMask(unsigned char* pVoxels, const unsigned char* pMask, std::size_t nCount, int nThreshold)
{
    const int t = std::max(0, std::min(255, nThreshold));
    for (std::size_t n = 0; n < nCount; ++n)
        pVoxels[n] = pMask[n] != 0 ? static_cast<unsigned char>(std::max<int>(pVoxels[n], t)) : 0;
}

void CHXVolumeProcess::clearOutsideCrop(unsigned char* pVoxels, const long* pDims, const long* pLow, const long* pHigh)
{
    if (!pVoxels)
        return;
    const long nx = pDims[0], ny = pDims[1], nz = pDims[2];
    for (long k = 0; k < nz; ++k) {
        const bool bOutZ = k < pLow[2] || k >= nz - pHigh[2];
        for (long j = 0; j < ny; ++j) {
            const bool bOutY = j < pLow[1] || j >= ny - pHigh[1];
            unsigned char* pRow = pVoxels + std::size_t(nx) * (std::size_t(j) + std::size_t(ny) * std::size_t(k));
            for (long i = 0; i < nx; ++i)
                if (bOutZ || bOutY || i < pLow[0] || i >= nx - pHigh[0])
                    pRow[i] = 0;
        }
    }
}

// ---- script list ---------------------------------------------------------------------------------

void CHXVolumeProcess::onRefreshVolumeProcessingScripts(int)
{
    const QString strFolder = ScriptManagerKernel::scriptFolder() + QDir::separator();
    const QStringList names = scriptNamesIn(strFolder);
    if (names.isEmpty()) {
        logEntry(tr("Volume Process: Cannot find script files (*.sct) under /Script in application folder!"), 2);
        return;
    }
    bool bSame = m_pVolumeProcessingScriptCMB->count() == names.size();
    for (int i = 0; bSame && i < names.size(); ++i)
        bSame = m_pVolumeProcessingScriptCMB->findText(names[i], Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    if (bSame)
        return;
    m_pVolumeProcessingScriptCMB->clear();
    m_pVolumeProcessingScriptCMB->addItems(names);
}

// ---- smoothing and restoring ----------------------------------------------------------------------

void CHXVolumeProcess::onVolumeProcessChanged()
{
    // Nothing the user does reaches the boxes while a volume step works (its input is held), so
    // nothing can ask for a smoothing then; a change that comes all the same (from the program)
    // is not carried out, and the boxes go back to what the volume shows.
    if (VolumeStep::isOpen()) {
        if (!m_strCurrentSequenceId.isEmpty())
            setCurrentSequenceId(m_strCurrentSequenceId);
        return;
    }
    VolumeStep::Opening opening;
    opening.waitCursor = true;
    VolumeStep::run(opening, [this] {
        smoothFromStoredVoxels();
        return true;
    });
}

void CHXVolumeProcess::smoothFromStoredVoxels()
{
    // The sequence, its node and the smoothing are those of the start: the smoothing serves its
    // events while it works, and a window made active meanwhile makes another sequence current.
    const QString strId = m_strCurrentSequenceId;
    const QPointer<CHXSSequenceDataset> pSequence = currentSequence();
    const QPointer<CGLVolume> pNode = volumeOf(pSequence);
    if (!pSequence || !pNode) {
        emit volumeDataChanged();
        return;
    }
    // A volume loaded anew into the node while the smoothing works is not smoothed over.
    const quint64 nLoads = ScriptManagerKernel::volumeLoads(pNode);
    const long nx = pNode->getWidth(), ny = pNode->getHeight(), nz = pNode->getDepth();
    int rx = 0, ry = 0, rz = 0;
    pNode->getRAWDimensions(rx, ry, rz);
    // The stored voxels keep the size they were written with: after a down-sampling script the
    // node is smaller and the file cannot be read as its block.
    if (rx != nx || ry != ny || rz != nz) {
        logEntry(tr("Volume Process: the volume was resampled by a script; reset it before smoothing."), 3);
        return;
    }
    const std::size_t nBytes = std::size_t(nx) * std::size_t(ny) * std::size_t(nz);
    std::unique_ptr<unsigned char[]> pBlock(new (std::nothrow) unsigned char[nBytes]);
    if (!pBlock) {
        logEntry(tr("Low memory to process volume data..."), 3);
        return;
    }
    if (!pNode->getRAWVoxelData(pBlock.get(), qint64(nBytes))) {
        logEntry(tr("Unable to locate volume data."), 3);
        return;
    }
    const int m = m_pSmoothingMethodCBX->currentIndex();
    int w = m_pSmoothWinowCBX->currentIndex();
    const QString strMethod = m_pSmoothingMethodCBX->currentText();
    const QString strWindow = m_pSmoothWinowCBX->currentText();
    const bool bGpu = m_pGPUcomputeRadioButton->isChecked();
    bool bShown = false;
    try {
        const Coord3d spacing = pNode->getThickness();
        ScalarVolume oVolume(pBlock.get(), (unsigned long)nx, (unsigned long)ny, (unsigned long)nz, spacing.x, spacing.y,
                             spacing.z);
        if (m <= 0) {
            m_pResetVolumeButton->setEnabled(false);
            w = 0;
        } else {
            std::unique_ptr<ScalarFieldSmoothingBase> pSmoother;
            if (m == 1)
                pSmoother = std::make_unique<ScalarFieldSmoothingAverage>(oVolume);
            else if (m == 2)
                pSmoother = std::make_unique<ScalarFieldSmoothingMedian>(oVolume);
            else
                pSmoother = std::make_unique<ScalarFieldSmoothingGaussian>(oVolume);
            if (w >= 0) {
                const double dStart = processorSeconds();
                // The smoother works on a worker thread, as the Operations tab's do, while this
                // thread serves its events with the input refused and asks for an abort (the
                // frame starts no long process, so only the program's closing is one), which the
                // median looks for. A smoother that fails (no memory, or a median stopped part
                // way) leaves the node's voxels and the recorded smoothing as they were.
                bool bSmoothed = false;
                // Asked once before it starts too, as the median asks at its first voxel: an
                // abort already due stops it there, and none leaves no stale one behind.
                const auto askAbort = [] { CHXProcess::isProcessAborted(); };
                askAbort();
                hxtoolkit::runOnWorker([&] { bSmoothed = pSmoother->process(3 + 2 * w, bGpu); }, askAbort);
                if (!bSmoothed)
                    throw std::runtime_error("smoothing failed");
                // A sequence closed meanwhile took its node along, and a volume loaded anew into
                // the node stays as it was loaded: nothing is shown anywhere or logged, and the
                // boxes show what the volume shows.
                if (!pNode || ScriptManagerKernel::volumeLoads(pNode) != nLoads) {
                    if (strId == m_strCurrentSequenceId)
                        setCurrentSequenceId(m_strCurrentSequenceId);
                    return;
                }
                logEntry(tr("Volume smoothing [%1, %2] took %3 (s).").arg(strMethod, strWindow).arg(processorSeconds() - dStart),
                         1);
            }
            if (strId == m_strCurrentSequenceId)
                m_pResetVolumeButton->setEnabled(true);
        }
        float fSize[3];
        extentsOf(pNode, fSize);
        if (!pNode->loadVolumeNotUpdate3DView(pBlock.get(), unsigned(nx), unsigned(ny), unsigned(nz),
                                              (unsigned long)pNode->getValueMax(), (unsigned long)pNode->getValueMin(),
                                              fSize, false))
            throw std::bad_alloc();
        pNode->m_bVolumeTextureChanged = true;
        bShown = true;
        if (m <= 0)
            logEntry(tr("Volume data restored."), 1);
        m_mapSequenceStates[strId] = qMakePair(std::max(0, m), m <= 0 ? 0 : w);
    } catch (...) {
        logEntry(tr("Low memory... Cannot process volume.."), 3);
        // The boxes go back to what the volume shows.
        if (strId == m_strCurrentSequenceId)
            setCurrentSequenceId(m_strCurrentSequenceId);
    }
    pBlock.reset();
    if (pNode)
        pNode->recalculateGeometry();
    // The palette redraws the current sequence's views; a smoothing of a sequence that is no longer
    // current is drawn in its own window.
    if (bShown && strId != m_strCurrentSequenceId)
        redrawVolumeOf(pSequence);
    emit volumeDataChanged();
}

CHXVolumeProcess::Redrawn CHXVolumeProcess::redrawVolumeOf(CHXSSequenceDataset* pSequence)
{
    CHXSSequenceWindow* pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
    if (!pWindow)
        return Redrawn::NoWindow;
    C3DSGManager* pManager = pWindow->get3DSGManager();
    auto* pNode = pManager ? qobject_cast<C3DObject*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
    if (!pNode)
        return Redrawn::NoVolume;
    if (C3DScene* pScene = pWindow->get3DScene()) {
        pScene->update();
        pScene->refresh();
        pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
        pScene->refreshSliceViews();
    }
    return Redrawn::Drawn;
}

void CHXVolumeProcess::onVolumeResetClicked()
{
    m_pResetVolumeButton->setEnabled(false);
    {
        const QSignalBlocker b1(m_pSmoothWinowCBX), b2(m_pHoleProcessDirectionCBX), b3(m_pSmoothingMethodCBX);
        m_pSmoothWinowCBX->setCurrentIndex(0);
        m_pHoleProcessDirectionCBX->setCurrentIndex(m_pHoleProcessDirectionCBX->count() - 1);
        m_pSmoothingMethodCBX->setCurrentIndex(0);
    }
    onVolumeProcessChanged();
}

// ---- hole closing --------------------------------------------------------------------------------

void CHXVolumeProcess::onClosingHoleChanged(const QString&)
{
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        logEntry(tr("Unable to proceed with mesh reconstruction as acquisition is in progress, please try again later."), 2);
        return;
    }
    // No input reaches the box while a volume step works; a change that comes all the same (from
    // the program) is not carried out inside that step.
    if (VolumeStep::isOpen())
        return;
    CHXSSequenceDataset* pSequence = currentSequence();
    if (!pSequence || !volumeOf(pSequence))
        return;
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_VOLUME_PROCESSING;
    opening.steps = 5;
    opening.waitCursor = true;
    VolumeStep::run(opening, [this] { return closeVolumeHoles(); });
}

bool CHXVolumeProcess::closeVolumeHoles()
{
    // The sequence, its node and its volume are those of the start: the step serves its events
    // while it works, and a window made active meanwhile makes another sequence current.
    const QPointer<CHXSSequenceDataset> pSequence = currentSequence();
    const QPointer<CGLVolume> pNode = volumeOf(pSequence);
    if (!pSequence || !pNode)
        return false;
    // The script manager's runs stay on this sequence until the step has ended.
    std::optional<ScriptManagerKernel::TargetHold> target;
    if (m_pScriptManager)
        target.emplace(*m_pScriptManager);
    // A volume loaded anew into the node while the step works stays as it was loaded: the holes
    // closed in the volume of before are not put over it.
    const quint64 nLoads = ScriptManagerKernel::volumeLoads(pNode);
    const auto sameVolume = [&pSequence, &pNode, nLoads] {
        return pSequence && pNode && volumeOf(pSequence) == pNode.data()
               && ScriptManagerKernel::volumeLoads(pNode) == nLoads;
    };
    CAutoProgressUpdate oProgress(tr("Performing 3D volume porcessing..."));
    hxtoolkit::processEvents();
    oProgress.start();
    try {
        if (!sameVolume())
            return false;
        const long nDims[3] = {pNode->getWidth(), pNode->getHeight(), pNode->getDepth()};
        const std::size_t nBytes = std::size_t(nDims[0]) * std::size_t(nDims[1]) * std::size_t(nDims[2]);
        std::vector<unsigned char> block;
        if (pNode->getVolumeData()) {
            block.assign(pNode->getVolumeData(), pNode->getVolumeData() + nBytes);
        } else {
            std::unique_ptr<unsigned char[]> pRead(new (std::nothrow) unsigned char[nBytes]);
            if (!pRead) {
                logEntry(tr("Low memory to generate ISO surface..."), 3);
                return false;
            }
            if (!pNode->getRAWVoxelData(pRead.get(), qint64(nBytes))) {
                logEntry(tr("Unable to locate volume data."), 3);
                return false;
            }
            block.assign(pRead.get(), pRead.get() + nBytes);
        }
        const Coord3d spacing = pNode->getThickness();
        Coord3d lo, hi;
        pNode->getBBox(lo, hi);
        ScalarVolume oVolume(block.data(), (unsigned long)nDims[0], (unsigned long)nDims[1], (unsigned long)nDims[2],
                             spacing.x, spacing.y, spacing.z);
        const QPointer<CHXSSequenceWindow> pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (!pWindow)
            return false;
        const QPointer<C3DScene> pScene = pWindow->get3DScene();
        // The voxels cut off by the cropping box's faces.
        if (pScene && !block.empty()) {
            const double s[3] = {spacing.x, spacing.y, spacing.z};
            long nLow[3] = {0, 0, 0}, nHigh[3] = {0, 0, 0};
            hxmeshvolume::croppedFaceVoxels(pScene->getCroppingBoxOffset(), lo, hi, s, nLow, nHigh);
            clearOutsideCrop(block.data(), nDims, nLow, nHigh);
        }
        oVolume.processThreshold(20, 255);
        const auto it = holeProcessMethods().constFind(m_pHoleProcessDirectionCBX->currentText());
        if (it != holeProcessMethods().constEnd()) {
            VolumeHoleClosing oWorker(&oVolume, it.value());
            oWorker.start();
            bool bAborted = false;
            while (oWorker.isRunning() && !bAborted) {
                QThread::yieldCurrentThread();
                hxtoolkit::processEvents(hxtoolkit::ServedEvents::All, 20);
                bAborted = CHXProcess::isProcessAborted();
            }
            hxtoolkit::acceptIfEnded(oWorker);
            if (bAborted) {
                logEntry(tr("Surface Topography reconstruction canceled."), 16);
                oWorker.requestStop();
                hxtoolkit::finishWorker(oWorker, QStringLiteral("Closing holes in volume"));
                return false;
            }
            hxtoolkit::finishWorker(oWorker, QStringLiteral("Closing holes in volume"));
        }
        // A sequence or window closed meanwhile took the node along; a volume loaded anew into
        // the node stays: nothing is shown anywhere.
        if (!sameVolume() || !pWindow)
            return false;
        float fSize[3];
        extentsOf(pNode, fSize);
        pNode->loadVolume(block.data(), unsigned(nDims[0]), unsigned(nDims[1]), unsigned(nDims[2]),
                          (unsigned long)pNode->getValueMax(), (unsigned long)pNode->getValueMin(), fSize);
        pNode->m_bVolumeTextureChanged = true;
        if (pScene) {
            pScene->update();
            for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::TRANSAXIAL_VIEW, C3DScene::SAGITTAL_VIEW})
                if (C3DSlice* pSlice = pScene->get3DSliceView(eView))
                    pSlice->update();
        }
        pWindow->set3DToolsStates();
        return true;
    } catch (...) {
        logEntry(tr("Volume processing(closing holes) errors.."), 3);
    }
    return false;
}

// ---- surface-generation script ---------------------------------------------------------------------

void CHXVolumeProcess::onClickRunVolumeProcessingScript()
{
    if (VolumeStep::isOpen())
        return;
    VolumeStep::Opening opening;
    opening.kind = HXS_LONGPROCESS_VOLUME_PROCESSING;
    opening.steps = kSurfaceSteps;
    opening.waitCursor = true;
    opening.message = tr("Volume Process: surface generation script run...");
    // The Abort gives the input back, but the frame's own steps go on to their end: the step holds
    // the input, so that nothing the user asks for starts before the run has ended.
    VolumeStep::run(opening, [this] { return runSurfaceGenerationScript(); });
}

bool CHXVolumeProcess::runSurfaceGenerationScript()
{
    // What the run works on and with is read at its start: it serves its events, and a window
    // made active meanwhile takes effect from the next run.
    const QPointer<CHXSSequenceDataset> pSequence = currentSequence();
    const QString strScript = m_pVolumeProcessingScriptCMB->currentText();
    const int x = m_pSliceDownsampleCbx->currentText().toInt();
    const int z = m_pHeightDownsampleCbx->currentText().toInt();
    if (!pSequence || !m_pScriptManager || strScript.isEmpty())
        return false;
    // The script manager's runs stay on this sequence until the run has ended.
    const ScriptManagerKernel::TargetHold target(*m_pScriptManager);
    if (m_pScriptManager->targetSequence() != pSequence.data() ||
        !m_pScriptManager->loadScriptFile(strScript + QStringLiteral(".srt")))
        return false;
    // A volume loaded anew into the node while the run works stays as it was loaded: no mask is
    // taken from it and none is applied to it.
    const quint64 nLoads = ScriptManagerKernel::volumeLoads(volumeOf(pSequence));
    const auto sameVolume = [&pSequence, nLoads](CGLVolume* pNode) {
        return pSequence && pNode && ScriptManagerKernel::volumeLoads(pNode) == nLoads;
    };
    const int t = m_pScriptManager->getThreshold();
    stepMessage(tr("Volume Process: selected threshold = %1").arg(t), 1);
    stepMessage(tr("Volume Process: generate a volume ROI mask"), 2);
    m_pScriptManager->m_bUseWidgetParameters = true;
    const bool bMasked = m_pScriptManager->onClickRun();
    m_pScriptManager->m_bUseWidgetParameters = false;
    // A run that could not take the volume, whose operation failed (its report is in the log),
    // that the Abort stopped or whose sequence was closed meanwhile left no mask to apply: going
    // on would take the volume shown for one and report a surface made of it.
    if (!bMasked || !pSequence)
        return false;
    if (!pSequence->get3DSGManager()) {
        logEntry(tr("Volume Process: 3D Manager not available!"), 3);
        return false;
    }
    CGLVolume* pNode = volumeOf(pSequence);
    if (!pNode || !pNode->isValid()) {
        logEntry(tr("Volume Process: Invalid volume data!"), 3);
        return false;
    }
    if (!sameVolume(pNode))
        return false;
    const uint64_t mx = uint64_t(pNode->getWidth()), my = uint64_t(pNode->getHeight()), mz = uint64_t(pNode->getDepth());
    std::vector<unsigned char> mask(pNode->getVolumeData(), pNode->getVolumeData() + mx * my * mz);
    stepMessage(tr("Volume Process: reload the volume data"), 3);
    // Without the stored voxels the node keeps the mask: it is not taken for the reloaded volume.
    if (!m_pScriptManager->restoreStoredVolume()) {
        logEntry(tr("Unable to locate volume data."), 3);
        return false;
    }
    if (x != 1 || z != 1)
        m_pScriptManager->onRunScript(QStringList{QStringLiteral("downsample:X%1,Y%2,Z%3").arg(x).arg(x).arg(z)}, false);
    stepMessage(tr("Volume Process: apply mask"), 4);
    pNode = pSequence ? volumeOf(pSequence) : nullptr;
    if (!sameVolume(pNode))
        return false;
    if (pNode->getVolumeData() && uint64_t(pNode->getWidth()) == mx && uint64_t(pNode->getHeight()) == my &&
        uint64_t(pNode->getDepth()) == mz) {
        VTNT::volume<unsigned char> oVolume(mx, my, mz);
        std::copy(pNode->getVolumeData(), pNode->getVolumeData() + oVolume.size(), oVolume.ptr());
        applyMask(oVolume.ptr(), mask.data(), mask.size(), t);
        if (!m_pScriptManager->update3DView(oVolume, false, false))
            return false;
        stepMessage(tr("Volume Process: surface generation process done!"), 5);
        return true;
    }
    logEntry(tr("Volume Process: Size mismatch between mask and volume"), 3);
    return false;
}

// ---- down-sampling and cropping ------------------------------------------------------------------

void CHXVolumeProcess::onDownsampleUpdate(int)
{
    const int x = m_pSliceDownsampleCbx->currentText().toInt();
    const int z = m_pHeightDownsampleCbx->currentText().toInt();
    if (m_pScriptManager)
        m_pScriptManager->setDownsampleBinning((unsigned long)x, (unsigned long)x, (unsigned long)z);
}

void CHXVolumeProcess::onClickCroppingChecked(int nState)
{
    if (m_pScriptManager)
        m_pScriptManager->m_bCropToBox = nState != 0;
}

void CHXVolumeProcess::onClickComputeTransformation()
{
    // The co-registration with the instrument's CT belongs to the palette.
    if (m_pOwner && m_pOwner->metaObject()->indexOfMethod("onClickComputeTransformation()") >= 0)
        QMetaObject::invokeMethod(m_pOwner.data(), "onClickComputeTransformation");
}
