#include "palette/CHXVolumeVizPalette.h"

#include "palette/OGLInfo.h"

#include "palette/VolumeColorMap.h"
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
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DToolBase.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxdicom/image/CHXDcmImage.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxdicom/reader/CDicomReader.h"
#include "hxformats/common/PLPlatform.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace {

constexpr int kAcquisitionProcess = 0x1000;

/// Guards the palettes' ready flag, which the save question lowers while its box is open.
QMutex ProcessWindowMutex;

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

/// The names of the volume information the Results tab lists, in its order.
const QStringList& volumeInfoNames()
{
    static const QStringList names{
        QStringLiteral("StudyDate"),        QStringLiteral("NameOfVolume"),    QStringLiteral("PatientsName"),
        QStringLiteral("Modality"),         QStringLiteral("Manufacturer"),    QStringLiteral("BitsAllocated"),
        QStringLiteral("SamplesPerPixel"),  QStringLiteral("Rows"),            QStringLiteral("Columns"),
        QStringLiteral("NumberOfFrames"),   QStringLiteral("PixelSpacing"),    QStringLiteral("SliceThickness"),
        QStringLiteral("ImagePositionPatient"), QStringLiteral("ImageOrientationPatient"),
        QStringLiteral("PatientsBirthDate")};
    return names;
}

/// The entries of a reader's information map that the Results tab lists, with the volume's name.
QMap<QString, QString> volumeInformation(const SGroupElemInfoMap& info, const QStringList& files)
{
    QMap<QString, QString> entries;
    for (const SGroupElemInfo& entry : info)
        if (volumeInfoNames().contains(entry.strName))
            entries.insert(entry.strName, entry.strValue);
    if (!files.isEmpty())
        entries.insert(QStringLiteral("NameOfVolume"), files.first().section(QLatin1Char('/'), -1));
    return entries;
}

} // namespace

volumetf::TransferPoints SVolVizControls::transferPoints() const
{
    volumetf::TransferPoints tf;
    tf.points = m_oTransferPoints;
    tf.colors = m_oTransferColors;
    for (HoverPoints::LockType eLock : m_oTransferLocks)
        tf.locks << int(eLock);
    return tf;
}

void SVolVizControls::setTransferPoints(const volumetf::TransferPoints& tf)
{
    m_oTransferPoints = tf.points;
    m_oTransferColors = tf.colors;
    m_oTransferLocks.clear();
    for (int nLock : tf.locks)
        m_oTransferLocks << HoverPoints::LockType(nLock);
}

CHXVolumeVizPalette::CHXVolumeVizPalette(QWidget* pParent, const char* pszName, bool, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    setupUi(this);
    if (pszName)
        setObjectName(QLatin1String(pszName));
    setFont(getMACDefaultFont());
    m_pVolumeButtonGroup->setFont(getMACDefaultFont());
    initTransferFunctionArea();
    initSliceTab();
    initProcessing();
    initResultsMenu();
    initRenderingOptions();
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pLoadResultsBtn, m_pDeleteResultsBtn,
                                                     m_pSaveResultsBtn);
    m_pResultsTabControl->setTags(QStringLiteral("MULTIMODALITY_"), QStringLiteral("MULTIMODALITY"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("MULTIMODALITY.txt"));
    makeConnections();
    removeTree(tempRoot());
    refreshControls();
    setAcceptDrops(true);
    setPaletteReady(true);
}

void CHXVolumeVizPalette::setPaletteReady(bool bReady)
{
    const QMutexLocker lock(&ProcessWindowMutex);
    m_bPaletteReady = bReady;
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
        // GL 2.0 (only the major version counts) with shading language 1.2 at least.
        OGL_INFO oInfo;
        m_nGLSupported = oInfo.glVersion() >= 2.0f && oInfo.glslVersion() >= 1.2f ? 1 : 0;
    }
    return m_nGLSupported == 1;
}

SVolVizControls* CHXVolumeVizPalette::controls()
{
    if (m_pSeqDataset.isNull() || m_strCurrentSeqID.isEmpty())
        return nullptr;
    return &m_mapVolVizControls[m_strCurrentSeqID];
}

CGLVolume* CHXVolumeVizPalette::volumeNode(CHXSSequenceDataset* pSequence)
{
    C3DSGManager* pManager = pSequence ? pSequence->get3DSGManager() : nullptr;
    return pManager ? qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

bool CHXVolumeVizPalette::showHideVolumeVizPalette(CHXSSequenceDataset* pSequence)
{
    bool bValid = false;
    if (pSequence && !pSequence->isLoadedAsAGroup()) {
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence))
            bValid = pSequence->isSLASequence() || pWindow->is3DSceneOnlySequence() || pSequence->isCTSequence(false);
    }
    m_bSequenceValidity = bValid;
    return bValid;
}

bool CHXVolumeVizPalette::updatePaletteValidity()
{
    return showHideVolumeVizPalette(CHXSSequenceDataset::getSequenceDataset(m_strCurrentSeqID));
}

void CHXVolumeVizPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    if (pDataset && !pSequence) {
        // A dataset opened on its own: nothing here works on it, and no sequence is current.
        m_bSequenceValidity = false;
        resetSliceViews();
        m_strCurrentSeqID.clear();
        handOverCurrentSequence();
        return;
    }
    onSequenceChanged(pSequence);
}

void CHXVolumeVizPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    // A notification while the palette is not ready (the save question is open) changes nothing;
    // when the flag's mutex is held elsewhere at this moment the flag is not waited for.
    if (ProcessWindowMutex.tryLock()) {
        const bool bReady = m_bPaletteReady;
        ProcessWindowMutex.unlock();
        if (!bReady)
            return;
    }
    if (!is3DMMSupported())
        return;
    if (pSequence) {
        const bool bValid = showHideVolumeVizPalette(pSequence);
        const QString strID = pSequence->getSequenceID();
        if (pSequence == m_pSeqDataset && strID == m_strCurrentSeqID)
            return;
        // Another sequence starts on the Volume tab; a change of letter case alone keeps the tab.
        if (strID.compare(m_strCurrentSeqID, Qt::CaseInsensitive) != 0)
            VolumeVizTabWidget->setCurrentIndex(0);
        resetSliceViews();
        if (bValid) {
            m_pSeqDataset = pSequence;
            updateProperties(pSequence);
        } else {
            // A sequence the palette cannot work on is not current; the pointer stays as it was.
            m_strCurrentSeqID.clear();
        }
    } else {
        // No sequence: nothing of the previous one stays on show.
        if (m_pResultsTabControl)
            m_pResultsTabControl->setResultModifiedFlag(false);
        m_pSavedResultsCB->clear();
        m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
        m_pMultiModalityLV->clear();
        m_strCurrentSeqID.clear();
    }
    // The saved results, the processing frame and the script manager follow the current sequence.
    if (m_pResultsTabControl)
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    handOverCurrentSequence();
}

void CHXVolumeVizPalette::updateProperties(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_strCurrentSeqID = pSequence->getSequenceID();
    SVolVizControls& c = m_mapVolVizControls[m_strCurrentSeqID];
    // Another object under the transform tool means this sequence's tool is off.
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        if (pManager->getTransformedObjectName().compare(QLatin1String("GLVolume"), Qt::CaseInsensitive) != 0)
            c.m_bTransformTool = false;
    refreshControls();
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: "));
}

void CHXVolumeVizPalette::onSequenceAdded(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    if (pSequence->isLoadedAsAGroup()) {
        m_bSequenceValidity = false;
    } else {
        showHideVolumeVizPalette(pSequence);
        connectByName(pSequence, SIGNAL(saveExistingAnalysisResult()), this, SLOT(askToSaveExistingResults()));
        connectByName(pSequence, SIGNAL(updateOnChangeSequence()), this, SLOT(onUpdateSequnce()));
    }
    const QString strID = pSequence->getSequenceID();
    if (strID.compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0 && pSequence != m_pSeqDataset)
        m_strCurrentSeqID.clear();
    m_mapVolVizControls.insert(strID, SVolVizControls());
    VolumeVizTabWidget->setCurrentIndex(0);
}

void CHXVolumeVizPalette::onUpdateSequnce()
{
    auto* pSequence = qobject_cast<CHXSSequenceDataset*>(sender());
    if (!pSequence)
        return;
    showHideVolumeVizPalette(pSequence);
    if (pSequence != m_pSeqDataset || pSequence->getSequenceID() != m_strCurrentSeqID)
        onSequenceChanged(pSequence);
    else
        refreshControls();
}

void CHXVolumeVizPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: "));
    const QString strID = pSequence->getSequenceID();
    removeProcessingSequence(pSequence);
    if (!pSequence->isSLASequence() && !pSequence->isCTSequence(false))
        m_bSequenceValidity = false;
    m_mapVolVizControls.remove(strID);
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
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data()))
        if (SVolVizControls* pControls = controls())
            pControls->m_bDisplayVolume = pNode->isDisplayed();
    refreshControls();
}

void CHXVolumeVizPalette::onSignalUpdate3DToolButtons(S3DControls*)
{
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    if (!pWindow)
        return;
    C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    if (!pScene)
        return;
    // Tool kind 1 is the selection tool.
    const C3DToolBase* pTool = pScene->getCurrentTool();
    if (pTool && pTool->getToolType() != 1)
        return;
    // Not blocked: the tool slots switch the tools off in the scene too.
    m_pTransformToolBtn->setChecked(false);
    m_pCroptoolButton->setChecked(false);
    m_pFiducialRegistrationButton->setChecked(false);
}

void CHXVolumeVizPalette::updatePaletteControls(SVolVizControls* pRecord)
{
    const SVolVizControls defaults;
    SVolVizControls* pControls = pRecord;
    const SVolVizControls& c = pRecord ? *pRecord : defaults;
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    const bool bLoaded = c.m_bVolumeLoaded && pNode && pNode->isValid();
    if (!bLoaded) {
        // Not blocked: the display and tool slots switch the node and the tools off.
        for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(m_pTransformToolBtn),
                                         static_cast<QAbstractButton*>(m_pCroptoolButton),
                                         static_cast<QAbstractButton*>(m_pSliceReverseColorMapCheck)})
            pButton->setChecked(false);
        if (pRecord && m_pVolumeButtonGroup->isChecked())
            m_pVolumeButtonGroup->setChecked(false);
        m_pVolumeButtonGroup->setEnabled(false);
        m_pOpacitySlider->setEnabled(false);
        m_pFiducialRegistrationButton->setEnabled(false);
    } else {
        {
            const QSignalBlocker block(m_pVolumeButtonGroup);
            m_pVolumeButtonGroup->setChecked(c.m_bDisplayVolume);
        }
        m_pVolumeButtonGroup->setEnabled(true);
        {
            const QSignalBlocker block(m_pReverseColorMapCheck);
            m_pReverseColorMapCheck->setChecked(c.m_bVolumeColorTableReversed);
        }
        m_pReverseColorMapCheck->setEnabled(true);
        {
            const QSignalBlocker block(m_pOpacitySlider);
            m_pOpacitySlider->setValue(c.m_nOpacity);
        }
        m_pOpacitySlider->setEnabled(true);
        m_pFiducialRegistrationButton->setEnabled(c.m_bFiducialRegistrationEnabled);
    }
    m_pVolumeInfoLabel->setText(bLoaded ? tr("%1 x %2 x %3 voxels")
                                              .arg(pNode->getWidth())
                                              .arg(pNode->getHeight())
                                              .arg(pNode->getDepth())
                                        : tr("No volume loaded."));
    updateTFMinMaxValues();
    {
        const QSignalBlocker b1(m_pLogarithmicHistogramCheckBox), b2(m_pMIPCheckBox), b3(m_pLightingCheckBox),
            b4(m_pColorTableCombo), b5(m_pLODSlider);
        m_pLogarithmicHistogramCheckBox->setChecked(c.m_bLogHistogram);
        m_pMIPCheckBox->setChecked(c.m_bMIP);
        m_pLightingCheckBox->setChecked(c.m_bLighting);
        m_pColorTableCombo->setCurrentIndex(c.m_nVolumeColorTable);
        m_pLODSlider->setValue(c.m_nLevelOfDetail);
    }
    m_pRenderEffectsDlgButton->setEnabled(c.m_bLighting);
    // Not blocked: their slots carry the state to the node.
    m_pMedianFilterDenoiseCheckBox->setChecked(c.m_bMedianFilterDenoise);
    if (pRecord)
        m_pBestRenderQualityCheckBox->setChecked(c.m_bBestRenderQuality);
    m_pMIPCheckBox->setEnabled(c.m_bMIPEnabled);
    m_pLightingCheckBox->setEnabled(c.m_bLightingEnabled);
    m_pVolumePaletteView->setPaletteCT(volumecolormap::colorMapForIndex(c.m_nVolumeColorTable), 0.0f, 1.0f);
    m_pVolumePaletteView->setPaletteCTReverse(c.m_bVolumeColorTableReversed);
    m_pVolumePaletteView->update();
    if (pControls)
        updateTransferFnWidget(pControls);
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setEnableEditing(bLoaded && c.m_bDisplayVolume);
    if (pControls && !m_bHistogramDirty && m_pTransferFunctionWidget) {
        // The record's histogram as it was computed.
        QVector<double> bins = c.m_dHistogram;
        if (c.m_bLogHistogram)
            for (double& b : bins)
                b = b > 0 ? std::log10(b) : 0.0;
        m_pTransferFunctionWidget->setHistogram(bins.constData(), bins.size());
    }
    if (m_pResultsTabControl) {
        m_pResultsTabControl->setResultModifiedFlag(bLoaded && c.m_bResultsModified);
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
    pControls->m_bResultsModified = true;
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
    pNode->setMIP(pControls->m_bMIP);
    pNode->m_bLighting = pControls->m_bLighting;
    pNode->m_bMedianFilterDenoise = pControls->m_bMedianFilterDenoise;
    pNode->m_bFilterDenoiseGradient = pControls->m_bDenoiseGradient;
    pNode->m_bRenderInBestPerformance = !pControls->m_bBestRenderQuality;
    pNode->show(pControls->m_bDisplayVolume);
    pNode->m_nLevelOfDetail = pControls->m_nLevelOfDetail;
    pNode->m_nCurrentLevelOfDetail = pControls->m_nLevelOfDetail;
    pNode->m_fSliceMinIntensity = float(pControls->m_nSliceMinIntensity);
    pNode->m_fSliceMaxIntensity = float(pControls->m_nSliceMaxIntensity);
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
    if (!QFileInfo(first).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return false;
    }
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
            CHXSErrorHandler::errorMessage(this, HXS_NO_VOLUME_DATA, QString());
            return false;
        }
        eKind = Dicom;
    }
    if (eKind == Unknown) {
        CHXSErrorHandler::errorMessage(this, HXS_OPEN_FAILED, first);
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
    SGroupElemInfoMap info;
    // The readers are scope-owned: freed on every way out.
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
            info = pRaw->getDataInfo();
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
            info = pDicom->getDataInfo();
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
            info = pTiff->getDataInfo();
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
            logError(tr("Failed to create a volume rendering object instance - unable to continue"));
            return false;
        }
    }
    if (!pNode->loadVolume(const_cast<unsigned char*>(pVoxels), unsigned(nWidth), unsigned(nHeight), nDepth,
                           static_cast<unsigned long>(nMaxValue), static_cast<unsigned long>(nMinValue), fSize)) {
        CHXSErrorHandler::errorMessage(this, HXS_VOLUME_LOAD_FAILED, QString());
        // The user's own load (or a drop) marks the results modified even when it fails; restoring
        // a saved result does not.
        if ((!m_bLoadingResults || m_bDropInProgress) && m_pResultsTabControl
            && !m_pResultsTabControl->getResultModifiedFlag()) {
            m_mapVolVizControls[strID].m_bResultsModified = true;
            m_pResultsTabControl->setResultModifiedFlag(true);
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        }
        return false;
    }
    pNode->setRAWVoxelFile(strVoxelFile);
    pNode->setRAWDimensions(int(nWidth), int(nHeight), int(nDepth));
    pNode->setTransformation(matrix());
    pNode->show(true);
    pSequence->setLoadedVolumetricData(loaded);

    SVolVizControls& c = m_mapVolVizControls[strID];
    c.m_bVolumeLoaded = true;
    c.m_bDisplayVolume = true;
    c.m_oFileList = loaded;
    c.m_strManufacturer = strManufacturer;
    c.m_nLowerLimit = files.size() == 1 ? nMin : -1;
    c.m_nUpperLimit = files.size() == 1 ? nMax : -1;
    // The colour scale of the slices and its bounds span the raw range.
    const int nRawMin = int(pNode->getValueMin()), nRawMax = int(pNode->getValueMax());
    c.m_dDataMin = double(nRawMin);
    c.m_dDataMax = double(nRawMax);
    c.m_nSliceMinIntensity = nRawMin;
    c.m_nSliceMaxIntensity = nRawMax;
    c.m_oVolumeInfo = volumeInformation(info, loaded);
    // A drop's load counts as the user's own, though it runs with the results flag raised.
    const bool bByUser = !m_bLoadingResults || m_bDropInProgress;
    c.m_bLoadedInteractively = bByUser;
    // A new volume starts fully opaque; its placement is looked for anew.
    c.m_nOpacity = 100;
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setAlpha(255.0f);
    c.m_sFiducialResults = SFiducialResults();
    if (bByUser)
        c.m_bResultsModified = true;
    if (m_pVolumeProcess)
        m_pVolumeProcess->onResetStates();
    if (m_pScriptManager)
        m_pScriptManager->onVolumeLoadReset();
    m_nVolumeManufacturer = eKind == Dicom ? manufacturerCode(strManufacturer) : 0;
    applyControlsToNode();

    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow) {
        if (C3DScene* pScene = pWindow->get3DScene())
            pScene->addToScene(pNode);
        connectByName(pWindow, SIGNAL(update3DToolButtonsStates(S3DControls*)), this,
                      SLOT(onSignalUpdate3DToolButtons(S3DControls*)));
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
    // Every load times the GPU for the quality mode.
    onBestRenderQualityCheckBoxToggled(true);
    onToggleFiducialRegistration();
    // Datasets without an x-ray image get the placed volume's projection.
    update2DMIPProjectionImage(false);
    onClickAutoFitTB();
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: (Unsaved)"));
    return true;
}

void CHXVolumeVizPalette::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // The single "Warning" tab of a system without the needed graphics takes no volumes.
    if (pEvent->mimeData()->hasUrls() && VolumeVizTabWidget->count() > 1)
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CHXVolumeVizPalette::dropEvent(QDropEvent* pEvent)
{
    if (!pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    if (!urls.isEmpty()) {
        askToSaveExistingResults(false);
        QStringList files;
        for (const QUrl& url : urls) {
            QString strPath = url.toString();
            // A local file's URL becomes its path; other texts are taken as they are.
            if (strPath.contains(QLatin1String("file:///")))
                strPath.remove(QStringLiteral("file:/"));
            files << strPath;
        }
        files.sort(Qt::CaseSensitive);
        m_oVolumeFileList = files;
        m_bLoadingResults = true;
        m_bDropInProgress = true;
        onLoadVolumeData(files, -1, -1);
        m_bLoadingResults = false;
        m_bDropInProgress = false;
    }
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}
