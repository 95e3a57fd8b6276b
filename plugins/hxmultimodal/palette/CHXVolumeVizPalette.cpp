#include "palette/CHXVolumeVizPalette.h"

#include "palette/OGLInfo.h"

#include "palette/VolumeColorMap.h"
#include "palette/VolumeTransferFunction.h"
#include "widgets/CSliceLayoutWindow.h"
#include "widgets/CTransferFunction1DWidget.h"
#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DToolBase.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>

#include <cmath>

namespace {

/// Guards the palettes' ready flag, which the save question lowers while its box is open.
QMutex ProcessWindowMutex;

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
    VolumeVizTabWidget->tabBar()->setStyleSheet(HXSGlobalConstants::g_strTabStyleSheet);
    setFont(getMACDefaultFont());
    m_pVolumeButtonGroup->setFont(getMACDefaultFont());
    initTransferFunctionArea();
    initSliceTab();
    initProcessing();
    initResultsMenu();
    initRenderingOptions();
    m_pResultsTabControl = new CHXSResultsTabControl(this, m_pSavedResultsCB, m_pDeleteResultsBtn, m_pLoadResultsBtn,
                                                     m_pSaveResultsBtn);
    groupBox2->setFixedHeight(85);
    for (QPushButton* pButton : {m_pDeleteResultsBtn, m_pLoadResultsBtn, m_pSaveResultsBtn})
        pButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pMultiModalityLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pResultsTabControl->setTags(QStringLiteral("MULTIMODALITY_"), QStringLiteral("MULTIMODALITY"));
    m_pResultsTabControl->setSettingFileName(QStringLiteral("XML") + QLatin1Char('/') + QStringLiteral("MULTIMODALITY.txt"));
    makeConnections();
    removeTree(tempRoot());
    refreshControls();
    setAcceptDrops(true);
    setPaletteReady(true);
    if (!is3DMMSupported())
        showUnsupportedWarning();
}

void CHXVolumeVizPalette::showUnsupportedWarning()
{
    // The tools stay built but out of reach: the only page says why.
    while (VolumeVizTabWidget->count() > 0)
        VolumeVizTabWidget->removeTab(0);
    auto* pText = new QTextEdit(this);
    pText->setObjectName(QStringLiteral("m_pWarningText"));
    pText->setReadOnly(true);
    pText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString strGap = QString(9, QLatin1Char('\t')) + QStringLiteral("  ");
    pText->insertHtml(QStringLiteral("<p><font color=\"red\">This system doesn't meet the minimum requirements for "
                                     "<b>3D Multi-Modality Tools</b>, due to the following reason(s).</font></p>") +
                      strGap +
                      QStringLiteral("<ul><li>Requires <b>OpenGL 2.0</b> with GPU shader support.</li>"
                                     "<li>Requires <b>GL_EXT_texture3D</b> extension.</li></ul>") +
                      strGap +
                      QStringLiteral("<p>Please refer to the Helvix&reg; User Guide for this tool's minimum system and "
                                     "graphic card (GPU) requirements.</p>"));
    VolumeVizTabWidget->addTab(pText, QStringLiteral("Warning"));
    setAcceptDrops(false);
}

void CHXVolumeVizPalette::languageChange()
{
    retranslateUi(this);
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

bool CHXVolumeVizPalette::readyForSequenceChanges()
{
    if (!ProcessWindowMutex.tryLock())
        return true;
    const bool bReady = m_bPaletteReady;
    ProcessWindowMutex.unlock();
    return bReady;
}

void CHXVolumeVizPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    // The host enables the palette by its validity for the dataset in front, so that is updated
    // first, whatever the palette then does with the change.
    CHXSSequenceDataset* pSequence = pDataset ? pDataset->getSequenceDataset() : nullptr;
    bool bValid = false;
    if (pSequence) {
        bValid = showHideVolumeVizPalette(pSequence);
    } else if (pDataset) {
        // A dataset opened on its own: nothing here works on it.
        m_bSequenceValidity = false;
    }
    // The open save question is about the current sequence, and its answer is saved into that
    // sequence: it stays current, with its views, until the question is answered.
    if (!readyForSequenceChanges())
        return;
    if (pSequence)
        onSequenceChanged(pSequence);
    else if (pDataset)
        resetSliceViews();
    // A sequence the palette cannot work on is not current, also when it is the current one
    // turned invalid, which the sequence change keeps as it is.
    if (!bValid)
        m_strCurrentSeqID.clear();
    handOverCurrentSequence();
}

void CHXVolumeVizPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    // A notification while the palette is not ready (the save question is open) changes nothing.
    if (!readyForSequenceChanges())
        return;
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
    // The current sequence again (letter case aside) keeps what the palette shows.
    if (!pSequence || pSequence->getSequenceID().compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0)
        return;
    m_strCurrentSeqID = pSequence->getSequenceID();
    SVolVizControls& c = m_mapVolVizControls[m_strCurrentSeqID];
    // Another object under the transform tool means this sequence's tool is off.
    if (C3DSGManager* pManager = pSequence->get3DSGManager())
        if (pManager->getTransformedObjectName().compare(QLatin1String("GLVolume"), Qt::CaseInsensitive) != 0)
            c.m_bTransformTool = false;
    refreshControls();
    // The check boxes show how the sequence's volume node draws.
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (pManager && pManager->getRootNode()) {
        if (CGLVolume* pNode = volumeNode(pSequence)) {
            C3DScene* pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
            if (pScene && pScene->isVisible())
                pScene->makeCurrent();
            const QSignalBlocker b1(m_pLightingCheckBox), b2(m_pMIPCheckBox);
            m_pLightingCheckBox->setChecked(pNode->m_bLighting);
            m_pMIPCheckBox->setChecked(pNode->getMIP());
        }
    }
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
    if (strID.compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0)
        m_strCurrentSeqID.clear();
    handOverCurrentSequence();
    m_mapVolVizControls.insert(strID, SVolVizControls());
    VolumeVizTabWidget->setCurrentIndex(0);
}

void CHXVolumeVizPalette::onUpdateSequnce()
{
    auto* pSequence = qobject_cast<CHXSSequenceDataset*>(sender());
    if (!pSequence)
        return;
    m_pSeqDataset = pSequence;
    showHideVolumeVizPalette(pSequence);
    updateProperties(pSequence);
}

void CHXVolumeVizPalette::onSequenceRemoved(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: "));
    const QString strID = pSequence->getSequenceID();
    const bool bCurrent = strID.compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow && !pWindow->is3DSceneOnlySequence()) {
        // The current sequence closes: its unsaved result is offered first, then nothing of it
        // stays in the Results tab. Another sequence's close (a window closed behind the one in
        // front) was asked about by its own request and leaves the tab to the current sequence.
        if (bCurrent) {
            askToSaveExistingResults(false);
            if (m_pResultsTabControl) {
                m_pResultsTabControl->setResultModifiedFlag(false);
                m_pResultsTabControl->setStatusOfButtons(false, false, false);
            }
            m_pSavedResultsCB->clear();
            m_pMultiModalityLV->clear();
            m_pSavedResultsCB->setEditText(QStringLiteral("<< No Data available >>"));
            m_strCurrentSeqID.clear();
        }
    } else if (bCurrent || (pWindow && holdsUnsavedResult(strID))) {
        // A 3D scene keeps its shown result without a question when it has a folder, unless No
        // to All was answered while the windows close. This is also where a closing window's
        // result is saved: its request left the save until every question of the close was
        // answered (askToSaveExistingResults). It is the closing sequence's own result, also when
        // another sequence is in front: the palette works on the closing one for the save, and
        // the result of the one in front stays unsaved and on the Results tab for its own close.
        workOnSequence(pSequence, [this, pSequence] { keepShownResult(pSequence); });
    }
    removeProcessingSequence(pSequence);
    // A sequence without a window keeps its record and its temporary data.
    if (!pWindow)
        return;
    if (!pSequence->isSLASequence() && !pSequence->isCTSequence(false))
        m_bSequenceValidity = false;
    m_mapVolVizControls.remove(strID);
    // The slice layout window goes with any sequence that closes.
    delete m_pSliceLayoutWindow;
    m_pSliceLayoutWindow = nullptr;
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
    // The record says whether a volume is loaded; the volume controls follow it.
    const bool bLoaded = c.m_bVolumeLoaded;
    m_oVolumeFileList = bLoaded ? c.m_oFileList : QStringList();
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
    m_pVolumeInfoLabel->setText(bLoaded && pNode && pNode->isValid() ? tr("%1 x %2 x %3 voxels")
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
        showQualityMode(c.m_bBestRenderQuality);
    m_pMIPCheckBox->setEnabled(c.m_bMIPEnabled);
    m_pLightingCheckBox->setEnabled(c.m_bLightingEnabled);
    m_pVolumePaletteView->setPaletteCT(volumecolormap::colorMapForIndex(c.m_nVolumeColorTable), 0.0f, 1.0f);
    m_pVolumePaletteView->setPaletteCTReverse(c.m_bVolumeColorTableReversed);
    m_pVolumePaletteView->update();
    if (pControls)
        updateTransferFnWidget(pControls);
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setEnableEditing(bLoaded && c.m_bDisplayVolume);
    if (pControls)
        updateVolumeHistogram();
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
    // A saved result being restored is not modified by its own restore.
    if (!pControls || (m_bLoadingResults && !m_bDropInProgress))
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
