#include "palette/CHXVolumeVizPalette.h"

#include "palette/VolumeTransferFunction.h"
#include "widgets/CTransferFunction1DWidget.h"
#include "process/CHXVolumeProcess.h"
#include "readers/CVolumeDicom.h"
#include "readers/CVolumeRaw.h"
#include "readers/CVolumeTiff.h"
#include "rendering/CGLVolume.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/plugin/HXSResultsTabControl.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QApplication>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace {

constexpr int kAcquisitionProcess = 0x1000;

void logError(const QString& text)
{
    postLogEntry(text, 3, LogFallback::MessageHandler);
}

/// Removes \a folder with everything in it, never following links out of it.
void removeTree(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        QFile::remove(folder);
        return;
    }
    if (!info.isDir())
        return;
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            removeTree(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    dir.rmdir(folder);
}

} // namespace

CHXVolumeVizPalette::CHXVolumeVizPalette(QWidget* pParent, const char* pszName, bool, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    setupUi(this);
    if (pszName)
        setObjectName(QLatin1String(pszName));
    connect(m_pMIPCheckBox, &QCheckBox::toggled, this, &CHXVolumeVizPalette::onMIPToggled);
    connect(m_pLightingCheckBox, &QCheckBox::toggled, this, &CHXVolumeVizPalette::onLightingToggled);
    connect(m_pOpacitySlider, &QSlider::valueChanged, this, &CHXVolumeVizPalette::onOpacityChanged);
    connect(m_pVolumeButtonGroup, &QGroupBox::toggled, this, &CHXVolumeVizPalette::onVolumeDisplayToggled);
    initTransferFunctionArea();
    initSliceTab();
    initRegistration();
    initTransformTools();
    initProcessing();
    initResultsMenu();
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pLoadResultsBtn, m_pDeleteResultsBtn,
                                                     m_pSaveResultsBtn);
    m_pResultsTabControl->setTags(QStringLiteral("MULTIMODALITY_"), QStringLiteral("MULTIMODALITY"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("MULTIMODALITY.txt"));
    connect(m_pSaveResultsBtn, &QPushButton::clicked, this, &CHXVolumeVizPalette::onClickResultsSave);
    connect(m_pLoadResultsBtn, &QPushButton::clicked, this, &CHXVolumeVizPalette::onClickResultsLoad);
    connect(m_pDeleteResultsBtn, &QPushButton::clicked, this, &CHXVolumeVizPalette::onClickResultsDelete);
    connect(m_pSavedResultsCB, &QComboBox::editTextChanged, this, &CHXVolumeVizPalette::onChangeResultsName);
    removeTree(tempRoot());
    refreshControls();
}

CHXVolumeVizPalette::~CHXVolumeVizPalette()
{
    resetSliceViews();
    delete m_pScriptManager;
    delete m_pResultsTabControl;
    removeTree(tempRoot());
}

QString CHXVolumeVizPalette::tempRoot()
{
    return hxformats::companyFolder() + QStringLiteral("/3DMMTempData");
}

QString CHXVolumeVizPalette::tempFolderFor(const QString& strID)
{
    if (!hxformats::isSafePathComponent(strID))
        return QString();
    const QString folder = tempRoot() + QLatin1Char('/') + strID;
    return hxformats::isPathInside(folder, tempRoot()) ? folder : QString();
}

bool CHXVolumeVizPalette::is3DMMSupported()
{
    if (m_nGLSupported < 0) {
        // A context of Qt's default (compatibility) format on an off-screen surface.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        bool bSupported = false;
        if (context.create() && context.makeCurrent(&surface)) {
            QOpenGLFunctions* pGL = context.functions();
            const char* pszVersion = reinterpret_cast<const char*>(pGL->glGetString(GL_VERSION));
            const char* pszGLSL = reinterpret_cast<const char*>(pGL->glGetString(GL_SHADING_LANGUAGE_VERSION));
            const double dGL = pszVersion ? QString::fromLatin1(pszVersion).section(QLatin1Char(' '), 0, 0).toDouble() : 0;
            const double dGLSL = pszGLSL ? QString::fromLatin1(pszGLSL).section(QLatin1Char(' '), 0, 0).toDouble() : 0;
            // Only the major version counts for the GL version.
            bSupported = int(dGL) >= 2 && dGLSL >= 1.2;
            context.doneCurrent();
        }
        m_nGLSupported = bSupported ? 1 : 0;
    }
    return m_nGLSupported == 1;
}

SVolVizControls* CHXVolumeVizPalette::controls()
{
    if (m_pSeqDataset.isNull() || m_strCurrentSeqID.isEmpty())
        return nullptr;
    return &m_mapControls[m_strCurrentSeqID];
}

CGLVolume* CHXVolumeVizPalette::volumeNode(CHXSSequenceDataset* pSequence)
{
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    return pManager ? qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

void CHXVolumeVizPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    onSequenceChanged(pDataset ? pDataset->getSequenceDataset() : nullptr);
}

void CHXVolumeVizPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return; // the previous sequence stays current
    if (pSequence != m_pSeqDataset)
        resetSliceViews();
    m_pSeqDataset = pSequence;
    m_strCurrentSeqID = pSequence->getSequenceID();
    m_mapControls[m_strCurrentSeqID];
    refreshControls();
}

void CHXVolumeVizPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (pSequence)
        m_mapControls[pSequence->getSequenceID()];
}

void CHXVolumeVizPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    const QString strID = pSequence->getSequenceID();
    removeProcessingSequence(pSequence);
    m_mapControls.remove(strID);
    const QString folder = tempFolderFor(strID);
    if (!folder.isEmpty())
        removeTree(folder);
    if (m_pSeqDataset == pSequence) {
        resetSliceViews();
        m_pSeqDataset.clear();
        m_strCurrentSeqID.clear();
    }
    refreshControls();
}

void CHXVolumeVizPalette::update3DViewChange()
{
    refreshControls();
}

void CHXVolumeVizPalette::refreshControls()
{
    SVolVizControls* pControls = controls();
    const SVolVizControls defaults;
    const SVolVizControls& c = pControls ? *pControls : defaults;
    const QSignalBlocker b1(m_pMIPCheckBox), b2(m_pLightingCheckBox), b3(m_pOpacitySlider), b4(m_pVolumeButtonGroup);
    m_pMIPCheckBox->setChecked(c.bMIP);
    m_pLightingCheckBox->setChecked(c.bLighting);
    m_pOpacitySlider->setValue(c.nOpacity);
    m_pVolumeButtonGroup->setChecked(c.bVolumeVisible);
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    const bool bVolume = pNode && pNode->isValid();
    m_pVolumeButtonGroup->setEnabled(bVolume);
    m_pVolumeInfoLabel->setText(bVolume ? tr("%1 x %2 x %3 voxels")
                                              .arg(pNode->getWidth())
                                              .arg(pNode->getHeight())
                                              .arg(pNode->getDepth())
                                        : tr("No volume loaded."));
    {
        const QSignalBlocker b5(m_pColorTableCombo), b6(m_pReverseColorMapCheck), b7(m_pLogarithmicHistogramCheckBox);
        m_pColorTableCombo->setCurrentIndex(c.nVolumeColorTable);
        m_pReverseColorMapCheck->setChecked(c.bVolumeColorTableReversed);
        m_pLogarithmicHistogramCheckBox->setChecked(c.bLogHistogram);
    }
    if (pControls)
        updateTransferFnWidget(pControls);
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setEnableEditing(bVolume && c.bVolumeVisible);
    updateTFMinMaxValues();
    if (pControls && !m_bHistogramDirty && m_pTransferFunctionWidget) {
        // The record's histogram as it was computed.
        QVector<double> bins = c.dHistogram;
        if (c.bLogHistogram)
            for (double& b : bins)
                b = b > 0 ? std::log10(b) : 0.0;
        m_pTransferFunctionWidget->setHistogram(bins.constData(), bins.size());
    }
    if (m_pResultsTabControl) {
        m_pResultsTabControl->setResultModifiedFlag(c.bResultsModified);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    }
    restoreSliceControls(pControls);
    restoreToolControls(pControls);
    updateResultsView();
    refreshProcessingControls();
}

void CHXVolumeVizPalette::markModified()
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->bResultsModified = true;
    if (m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
        m_pResultsTabControl->setResultModifiedFlag(true);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    }
}

void CHXVolumeVizPalette::applyControlsToNode()
{
    SVolVizControls* pControls = controls();
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!pControls || !pNode)
        return;
    // Maximum intensity projection and lighting exclude each other.
    pNode->setMIP(pControls->bMIP);
    pNode->m_bLighting = pControls->bLighting && !pControls->bMIP;
    pNode->show(pControls->bVolumeVisible);
    pNode->m_nLevelOfDetail = pControls->nLevelOfDetail;
    pNode->m_fSliceMinIntensity = float(pControls->nSliceMinThreshold);
    pNode->m_fSliceMaxIntensity = float(pControls->nSliceMaxThreshold);
    applySliceControlsToNode(pNode, pControls);
    // The editor shows the record; the node draws the editor's table.
    updateTransferFnWidget(pControls);
    pushTransferTableToNode();
}

void CHXVolumeVizPalette::repaintScene()
{
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    if (pWindow && pWindow->get3DScene())
        pWindow->get3DScene()->update();
}

void CHXVolumeVizPalette::onMIPToggled(bool bOn)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->bMIP = bOn;
    if (bOn && pControls->bLighting) {
        pControls->bLighting = false;
        const QSignalBlocker block(m_pLightingCheckBox);
        m_pLightingCheckBox->setChecked(false);
    }
    m_pRenderEffectsDlgButton->setEnabled(pControls->bLighting);
    markModified();
    applyControlsToNode();
    repaintScene();
}

void CHXVolumeVizPalette::onLightingToggled(bool bOn)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->bLighting = bOn;
    if (bOn && pControls->bMIP) {
        pControls->bMIP = false;
        const QSignalBlocker block(m_pMIPCheckBox);
        m_pMIPCheckBox->setChecked(false);
    }
    m_pRenderEffectsDlgButton->setEnabled(bOn);
    markModified();
    applyControlsToNode();
    repaintScene();
}

void CHXVolumeVizPalette::onOpacityChanged(int nValue)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->nOpacity = nValue;
    markModified();
    onOpacitySliderReleased();
}

void CHXVolumeVizPalette::onVolumeDisplayToggled(bool bOn)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->bVolumeVisible = bOn;
    markModified();
    applyControlsToNode();
    repaintScene();
}

bool CHXVolumeVizPalette::onLoadVolumeData(QStringList files, int nMin, int nMax)
{
    if (files.isEmpty())
        return false;
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        postLogEntry(tr("Unable to load volumetric data - data acquisition/initialization in progress. Try again later."), 2,
                     LogFallback::MessageHandler);
        return false;
    }
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    if (!pManager) {
        logError(tr("Unable to load volume data - no sequence to load it into."));
        return false;
    }
    const QString strID = pSequence->getSequenceID();
    const QString folder = tempFolderFor(strID);
    if (folder.isEmpty()) {
        logError(tr("Unable to load volume data - the sequence name cannot name a folder: %1").arg(strID));
        return false;
    }

    // The kind of data from its first file.
    const QString first = files.first();
    enum { Unknown, Dicom, Tiff, Raw } eKind = Unknown;
    if (CILImage::canInitFromFile(first)) {
        eKind = Tiff;
    } else if (first.contains(QLatin1String(".raw"), Qt::CaseInsensitive) ||
               first.contains(QLatin1String(".vox"), Qt::CaseInsensitive)) {
        // Raw voxels by name, wherever ".raw" or ".vox" stands in the path.
        eKind = Raw;
    } else if (CHXDcmImage::isDICOM(first) || CDicomReader::isDicom(first)) {
        CDicomImporter importer;
        if (importer.initDicomImporter(first) == 0 && importer.isDicom(true)) {
            logError(tr("Unable to load volume data - File does not contain valid 3D data."));
            return false;
        }
        eKind = Dicom;
    }
    if (eKind == Unknown) {
        logError(tr(" Unable to open file. ") + first);
        return false;
    }

    m_nVolumeManufacturer = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const unsigned char* pVoxels = nullptr;
    quint64 nWidth = 0, nHeight = 0;
    quint32 nDepth = 0;
    quint64 nMinValue = 0, nMaxValue = 0;
    float fSize[3] = {0, 0, 0};
    QStringList loaded;
    QString strManufacturer;
    // Both readers are scope-owned: freed on every way out.
    std::unique_ptr<CVolumeDicom> pDicom;
    std::unique_ptr<CVolumeTiff> pTiff;
    std::unique_ptr<CVolumeRaw> pRaw;
    bool bRead = false;
    if (eKind == Raw) {
        pRaw = std::make_unique<CVolumeRaw>(this);
        // The reader may ask for the file's layout: the normal cursor meanwhile.
        QApplication::restoreOverrideCursor();
        bRead = pRaw->loadImages(QFile::encodeName(first).constData());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (bRead) {
            pVoxels = pRaw->m_pVolumeBuffer;
            nWidth = pRaw->m_nWidth, nHeight = pRaw->m_nHeight, nDepth = pRaw->m_nDepth;
            nMinValue = pRaw->m_nMinValue, nMaxValue = pRaw->m_nMaxValue;
            std::copy(pRaw->m_fVolumeSize, pRaw->m_fVolumeSize + 3, fSize);
            loaded = QStringList{first};
        }
    } else if (eKind == Dicom) {
        pDicom = std::make_unique<CVolumeDicom>(this);
        bRead = pDicom->loadImages(files, nMin, nMax, false);
        if (bRead) {
            pVoxels = pDicom->m_pVolumeBuffer;
            nWidth = pDicom->m_nWidth, nHeight = pDicom->m_nHeight, nDepth = pDicom->m_nDepth;
            nMinValue = pDicom->m_nMinValue, nMaxValue = pDicom->m_nMaxValue;
            std::copy(pDicom->m_fVolumeSize, pDicom->m_fVolumeSize + 3, fSize);
            loaded = pDicom->m_lstLoadedFiles;
            strManufacturer = pDicom->getManufacturerName();
        }
    } else {
        pTiff = std::make_unique<CVolumeTiff>(this);
        bRead = pTiff->loadImages(files, nMin, nMax);
        if (bRead) {
            pVoxels = pTiff->m_pVolumeBuffer;
            nWidth = pTiff->m_nWidth, nHeight = pTiff->m_nHeight, nDepth = pTiff->m_nDepth;
            nMinValue = pTiff->m_nMinValue, nMaxValue = pTiff->m_nMaxValue;
            std::copy(pTiff->m_fVolumeSize, pTiff->m_fVolumeSize + 3, fSize);
            loaded = pTiff->m_lstLoadedFiles;
        }
    }
    QApplication::restoreOverrideCursor();
    if (!bRead || !pVoxels) {
        logError(tr("Unable to load volume data."));
        if (eKind == Dicom)
            emit dicomLoadingFailed();
        return false;
    }

    // The voxel copy for the processing steps, written completely or not at all.
    const qint64 nBytes = qint64(nWidth * nHeight * nDepth);
    const QString strVoxelFile = folder + QStringLiteral("/VolumeData.dat");
    QSaveFile oFile(strVoxelFile);
    if (!QDir().mkpath(folder) || !oFile.open(QIODevice::WriteOnly) ||
        oFile.write(reinterpret_cast<const char*>(pVoxels), nBytes) != nBytes || !oFile.commit()) {
        logError(tr("Unable to load volume data - the temporary voxel file %1 cannot be written.").arg(strVoxelFile));
        return false;
    }

    CGLVolume* pNode = volumeNode(pSequence);
    if (!pNode) {
        pNode = new CGLVolume(QStringLiteral("GLVolume"));
        if (!pManager->addChild(pManager->getRootNode(), pNode)) {
            delete pNode;
            logError(tr("Unable to load volume data - the volume cannot be added to the 3D scene."));
            return false;
        }
    }
    if (!pNode->loadVolume(const_cast<unsigned char*>(pVoxels), unsigned(nWidth), unsigned(nHeight), nDepth,
                           static_cast<unsigned long>(nMaxValue), static_cast<unsigned long>(nMinValue), fSize)) {
        logError(tr("Unable to load volume data."));
        return false;
    }
    pNode->setRAWVoxelFile(strVoxelFile);
    pNode->setRAWDimensions(int(nWidth), int(nHeight), int(nDepth));
    pSequence->setLoadedVolumetricData(loaded);

    SVolVizControls& c = m_mapControls[strID];
    c.lstVolumeFiles = loaded;
    c.strManufacturer = strManufacturer;
    c.nLowerLimit = files.size() == 1 ? nMin : -1;
    c.nUpperLimit = files.size() == 1 ? nMax : -1;
    c.bResultsModified = true;
    c.dDataMin = double(nMinValue);
    c.dDataMax = double(nMaxValue);
    c.m_sFiducialResults = SFiducialResults();
    if (m_pVolumeProcess)
        m_pVolumeProcess->onResetStates();
    if (m_pScriptManager)
        m_pScriptManager->onVolumeLoadReset();
    m_nVolumeManufacturer = eKind == Dicom ? manufacturerCode(strManufacturer) : 0;
    applyControlsToNode();

    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence)) {
        if (C3DScene* pScene = pWindow->get3DScene())
            pScene->addToScene(pNode);
        pWindow->update3DView();
    }
    postLogEntry(tr("Volume data loaded: %1 x %2 x %3 voxels from %4 file(s).")
                     .arg(nWidth)
                     .arg(nHeight)
                     .arg(nDepth)
                     .arg(loaded.size()),
                 16, LogFallback::MessageHandler);
    // A new volume starts with its colour table's default transfer function and a new histogram.
    m_bHistogramDirty = true;
    refreshControls();
    updateVolumeColorMap(true);
    updateVolumeHistogram();
    onSliceVolumeLoaded();
    onToggleFiducialRegistration();
    // Datasets without an x-ray image get the placed volume's projection.
    update2DMIPProjectionImage(false);
    return true;
}
