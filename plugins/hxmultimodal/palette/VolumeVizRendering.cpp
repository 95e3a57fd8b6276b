#include <GL/glew.h>

// The palette's rendering options for the volume node: whether the volume shows, maximum
// intensity projection and gradient illumination (each disables the other), median-filter
// denoising, the level of detail, and the quality mode, whose availability a timing test of the
// graphics processor decides.

#include "palette/CHXVolumeVizPalette.h"

#include "process/CHXVolumeProcess.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/AfterSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

/// The window, its 3D scene (made when missing) and the volume node of \a pSequence, when the
/// window's scene-graph manager has a root node.
struct RenderParts {
    CHXSSequenceWindow* pWindow = nullptr;
    C3DScene* pScene = nullptr;
    CGLVolume* pNode = nullptr;
    explicit RenderParts(CHXSSequenceDataset* pSequence)
    {
        pWindow = pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
        C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
        if (!pManager || !pManager->getRootNode())
            return;
        pNode = qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume")));
        pScene = pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene();
    }
    bool complete() const { return pWindow && pScene && pNode; }
};

/// Draws the scene now, when it shows, and waits for the graphics processor to finish. The window
/// is told to update at once: a repaint of a window that holds GL views is put off when the window
/// was drawn less than a screen refresh ago, and the frame would then come after the timing.
void drawAndWait(C3DScene* pScene)
{
    pScene->refresh();
    if (pScene->isVisible()) {
        QEvent oUpdate(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(pScene->window(), &oUpdate);
    }
    if (pScene->context()) {
        pScene->makeCurrent();
        glFinish();
        pScene->doneCurrent();
    }
}

/// The frames are timed on the steady clock, by the time the user waits for them. The processor
/// clock of the process adds up the time of all its threads: while a volume run's worker or the GL
/// driver's own threads work beside the frame it counts theirs too, and an idle scene's refresh
/// would fail the quality mode's limit and ask its question over the run.
using FrameClock = std::chrono::steady_clock;

/// Seconds since \a t0 on the frame clock.
double secondsSince(FrameClock::time_point t0)
{
    return std::chrono::duration<double>(FrameClock::now() - t0).count();
}

/// The key under which the quality mode's frame and question wait for the steps to end.
QString qualityQuestionKey()
{
    return QStringLiteral("multimodality palette: quality mode");
}

} // namespace

void CHXVolumeVizPalette::initRenderingOptions()
{
    // The level of detail is applied when the handle is released.
    m_pLODSlider->setTracking(false);
}

void CHXVolumeVizPalette::onVolumeButtonGroupToggled(bool bVal)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bDisplayVolume = m_pVolumeButtonGroup->isChecked();
    const RenderParts parts(m_pSeqDataset.data());
    if (parts.complete()) {
        parts.pNode->show(bVal);
        parts.pScene->refresh();
        parts.pScene->setSliceDirty(parts.pNode, C3DScene::ALL_SLICE_VIEWS, true);
        parts.pScene->refreshSliceViews();
        if (m_pSliceView)
            m_pSliceView->update();
    } else if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pNode->show(bVal);
    }
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->setEnableEditing(bVal);
    if (m_pVolumeProcess)
        m_pVolumeProcess->setEnabled(bVal);
    if (!m_pSeqDataset->is3DSceneOnlySequence())
        m_pExtract2DImageFromVolume->setEnabled(bVal);
}

void CHXVolumeVizPalette::onMIPToggled(bool bVal)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bMIP = m_pMIPCheckBox->isChecked();
    if (bVal && m_pLightingCheckBox->isChecked())
        m_pLightingCheckBox->setChecked(false);
    m_pLightingCheckBox->setEnabled(!bVal);
    pControls->m_bLightingEnabled = !bVal;
    if (sender() == m_pMIPCheckBox)
        markModified();
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pNode->setMIP(bVal);
        repaintScene();
    }
}

void CHXVolumeVizPalette::onLightingToggled(bool bVal)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bLighting = m_pLightingCheckBox->isChecked();
    if (bVal && m_pMIPCheckBox->isChecked())
        m_pMIPCheckBox->setChecked(false);
    m_pMIPCheckBox->setEnabled(!bVal);
    pControls->m_bMIPEnabled = !bVal;
    // The lighting parameters only matter with lighting.
    m_pRenderEffectsDlgButton->setEnabled(bVal);
    if (sender() == m_pLightingCheckBox)
        markModified();
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pNode->m_bLighting = bVal;
        repaintScene();
    }
}

void CHXVolumeVizPalette::onMedianFilterDenoiseToggled(bool bVal)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bMedianFilterDenoise = m_pMedianFilterDenoiseCheckBox->isChecked();
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pNode->m_bMedianFilterDenoise = bVal;
        repaintScene();
    }
}

void CHXVolumeVizPalette::onReleaseLevelOfDetailSlider(int nValue)
{
    SVolVizControls* pControls = controls();
    const RenderParts parts(m_pSeqDataset.data());
    if (!pControls || !parts.pNode)
        return;
    pControls->m_nLevelOfDetail = nValue;
    parts.pNode->m_nLevelOfDetail = nValue;
    parts.pNode->m_nCurrentLevelOfDetail = nValue;
    parts.pNode->m_bGeometryChanged = true;
    if (parts.pScene)
        parts.pScene->refresh();
}

void CHXVolumeVizPalette::onLevelOfDetailReset()
{
    if (!m_pSeqDataset)
        return;
    m_pLODSlider->setValue(100);
    // Also when the slider showed 100 already: the node takes the level again.
    onReleaseLevelOfDetailSlider(m_pLODSlider->value());
}

bool CHXVolumeVizPalette::preRenderingPassPerformanceTest(CHXSSequenceWindow* pWindow, CGLVolume* pNode, int nPasses,
                                                          double dLimit, double* pdMeasuredTime)
{
    double dMeasured = 0.0;
    C3DScene* pScene = pWindow ? (pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene()) : nullptr;
    if (pScene && pNode) {
        if (pScene->context()) {
            pScene->makeCurrent();
            glFinish();
            pScene->doneCurrent();
        }
        // A source volume of the scene draws the node's share of its voxels in the test frame too.
        C3DSGManager* pManager = pWindow->get3DSGManager();
        C3DVolume* pSource = pManager ? pManager->get3DVolume() : nullptr;
        if (pSource) {
            pSource->setSegmentFraction(pNode->m_fFrameTime);
            pSource->setSegmentFractionRendering(true);
            pSource->setDepthRender(true);
        }
        // The test frame renders the node at the reduced level with every quality option on.
        const int nLevel = pNode->m_nLevelOfDetail;
        const bool bLighting = pNode->m_bLighting;
        const bool bMedian = pNode->m_bMedianFilterDenoise;
        pNode->m_nLevelOfDetail = pNode->m_nCurrentLevelOfDetail = std::max(1, nPasses);
        pNode->m_bGeometryChanged = true;
        pNode->m_bRenderInBestPerformance = false;
        pNode->m_bMedianFilterDenoise = true;
        pNode->m_bFilterDenoiseGradient = true;
        pNode->m_bLighting = true;
        const FrameClock::time_point t0 = FrameClock::now();
        QThread::yieldCurrentThread();
        drawAndWait(pScene);
        dMeasured = std::max(0.0, secondsSince(t0));
        pNode->m_nLevelOfDetail = pNode->m_nCurrentLevelOfDetail = nLevel;
        pNode->m_bGeometryChanged = true;
        pNode->m_bLighting = bLighting;
        pNode->m_bMedianFilterDenoise = bMedian;
        if (pSource)
            pSource->setSegmentFractionRendering(false);
    }
    if (pdMeasuredTime)
        *pdMeasuredTime = dMeasured;
    const bool bPassed = dMeasured <= dLimit;
    if (pNode) {
        pNode->m_bRenderInBestPerformance = !bPassed;
        pNode->m_bFilterDenoiseGradient = bPassed;
    }
    return bPassed;
}

void CHXVolumeVizPalette::showQualityMode(bool bQuality)
{
    // A sequence made active while a volume run, a load or another step works shows its record
    // here: the box's slot would draw a timed frame beside the step's work and, when the frame is
    // too slow, stop the step with a question it did not ask. The box shows the mode at once;
    // the frame and the question come once the step has ended, for the sequence shown then.
    if (bQuality && !m_pBestRenderQualityCheckBox->isChecked() && hxtoolkit::stepWorks()) {
        {
            const QSignalBlocker block(m_pBestRenderQualityCheckBox);
            m_pBestRenderQualityCheckBox->setChecked(true);
        }
        hxtoolkit::runAfterSteps(this, qualityQuestionKey(), [this] { askQualityModeAfterSteps(); });
        return;
    }
    m_pBestRenderQualityCheckBox->setChecked(bQuality);
}

void CHXVolumeVizPalette::askQualityModeAfterSteps()
{
    // A sequence shown since then whose Quality box is off switched its node to the performance
    // mode already; nothing is asked for it.
    if (m_pBestRenderQualityCheckBox->isChecked())
        onBestRenderQualityCheckBoxToggled(true);
}

void CHXVolumeVizPalette::onBestRenderQualityCheckBoxToggled(bool bVal)
{
    // Timed now: a frame and a question that waited for a step's end would only repeat them.
    if (bVal)
        hxtoolkit::dropAfterSteps(qualityQuestionKey());
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bBestRenderQuality = m_pBestRenderQualityCheckBox->isChecked();
    const RenderParts parts(m_pSeqDataset.data());
    if (!parts.complete())
        return;
    CGLVolume* pNode = parts.pNode;
    if (!bVal) {
        // Performance: no denoising, the reduced shader.
        m_pMedianFilterDenoiseCheckBox->setEnabled(false);
        m_pMedianFilterDenoiseCheckBox->setChecked(false);
        pNode->m_bMedianFilterDenoise = false;
        pNode->m_bFilterDenoiseGradient = false;
        pNode->m_bRenderInBestPerformance = true;
        pNode->m_bPreRendered = false;
        parts.pScene->refresh();
        return;
    }
    const bool bWasPerformance = pNode->m_bRenderInBestPerformance;
    const float fLimit = pNode->m_fRenderTimeThreshold * (bWasPerformance ? 0.4f : 1.0f);
    const int nPasses = int(float(m_pLODSlider->maximum()) * pNode->m_fFrameTime);
    double dMeasured = 0.0;
    if (preRenderingPassPerformanceTest(parts.pWindow, pNode, nPasses, double(fLimit), &dMeasured)) {
        m_pMedianFilterDenoiseCheckBox->setEnabled(true);
    } else {
        const QMessageBox::StandardButton eAnswer = QMessageBox::warning(
            this, tr("Choose 3D Rendering Mode: Performance/Quality"),
            tr("Current rendering speed of the Graphics Processing Unit is too low for 3D rendering in Quality Mode.\n"
               "Choose Performance Mode to reduce load on the GPU (image quality will decrease).\n"
               "Select Yes to render in Quality Mode, select No to render in Performance Mode.\n"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (eAnswer != QMessageBox::Yes) {
            m_pMedianFilterDenoiseCheckBox->setEnabled(false);
            m_pMedianFilterDenoiseCheckBox->setChecked(false);
            // Runs this slot again for the performance mode.
            m_pBestRenderQualityCheckBox->setChecked(false);
            if (SVolVizControls* pAfter = controls())
                pAfter->m_bBestRenderQuality = false;
            return;
        }
        m_pMedianFilterDenoiseCheckBox->setEnabled(true);
        pNode->m_bFilterDenoiseGradient = true;
        pNode->m_bRenderInBestPerformance = false;
    }
    // The full frame at the chosen mode.
    const FrameClock::time_point t0 = FrameClock::now();
    QThread::yieldCurrentThread();
    pNode->m_bPreRendered = false;
    drawAndWait(parts.pScene);
    const float fFull = float(secondsSince(t0));
    const QString strQuality = QStringLiteral("Quality Mode"), strPerformance = QStringLiteral("Performance Mode");
    postLogEntry(QStringLiteral("GPU Rendering Profile (Frame Time): Partial Prerendering (%1) %2s, Quality Mode "
                                "Requirement <%3s,Full regular rendering (%4) %5s.")
                     .arg(bWasPerformance ? strPerformance : strQuality)
                     .arg(dMeasured)
                     .arg(double(fLimit), 0, 'f', 4)
                     .arg(pNode->m_bRenderInBestPerformance ? strPerformance : strQuality)
                     .arg(double(fFull), 0, 'g', 6),
                 16, LogFallback::MessageHandler);
}
