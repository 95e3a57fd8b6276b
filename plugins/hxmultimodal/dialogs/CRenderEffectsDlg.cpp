/*
 * Lets the user tune how a volume is lit and rendered, applying each change at once to the volume
 * node of the current sequence. The node is looked up again for every action, from the parent
 * palette through the sequence's window to its scene graph, and an action does nothing when a link
 * of that chain is absent. Lighting travels as a set: any slider change sends all five slider
 * values to the node and redraws. initializeUISettings goes the other way, from node to controls,
 * with the sliders' signals blocked so that loading does not write back.
 */
#include "dialogs/CRenderEffectsDlg.h"

#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <cmath>

namespace {

int roundHalfUp(double dValue)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(dValue + 0.5));
}

// Reduces a light colour to the single intensity that a slider can show; the three channels weigh
// the same.
double meanGrey(const float* pColour)
{
    return (double(pColour[0]) + pColour[1] + pColour[2]) / 3.0;
}

} // namespace

CRenderEffectsDlg::CRenderEffectsDlg(QWidget* pParent, const char*, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    setupUi(this);
    // Without tracking, a drag emits valueChanged once, on release, so the volume is redrawn once
    // per drag and not at every step. The quality slider is not in this list and stays as the form
    // sets it.
    for (QSlider* pSlider : {m_pAmbientIntensitySlider, m_pDiffuseIntensitySlider, m_pSpecularIntensitySlider,
                             m_pSpecularShinessSlider, m_pEmissionCompensationIntensitySlider})
        pSlider->setTracking(false);
    m_pParentWidget = pParent;
    setFixedSize(size());
    // These connections are matched by text at run time: renaming a slot without its string still
    // compiles, but the control then does nothing except log a warning.
    connect(m_pAmbientIntensitySlider, SIGNAL(valueChanged(int)), this, SLOT(onAmbientIntensitySliderReleased(int)));
    connect(m_pDiffuseIntensitySlider, SIGNAL(valueChanged(int)), this, SLOT(onDiffuseIntensitySliderReleased(int)));
    connect(m_pSpecularIntensitySlider, SIGNAL(valueChanged(int)), this, SLOT(onSpecularIntensitySliderReleased(int)));
    connect(m_pSpecularShinessSlider, SIGNAL(valueChanged(int)), this, SLOT(onSpecularShinessSliderReleased(int)));
    connect(m_pEmissionCompensationIntensitySlider, SIGNAL(valueChanged(int)), this,
            SLOT(onEmissionCompensationIntensitySlider(int)));
    connect(m_pDefaultSettingsPushButton, SIGNAL(clicked()), this, SLOT(onClickDefaultSettingsPushButton()));
    connect(m_pHighContrastModePushButton, SIGNAL(clicked()), this, SLOT(onClickHighContrastModePushButton()));
    connect(m_pQualityPerormanceResetPushButton, SIGNAL(clicked()), this, SLOT(onClickQualityPerormanceResetPushButton()));
    connect(m_pDenoiseGradientCheckBox, SIGNAL(toggled(bool)), this, SLOT(onDenoiseGradientToggled(bool)));
    connect(m_pMedianFilterDenoiseCheckBox, SIGNAL(toggled(bool)), this, SLOT(onMedianFilterDenoiseToggled(bool)));
    // Uses clicked, not toggled, so only a user's action rebuilds the segmentation; setting the
    // box from code does not.
    connect(m_pOpticalDepthTestRenderCheckBox, SIGNAL(clicked(bool)), this,
            SLOT(onOpticalDepthRenderPassCheckBoxToggled(bool)));
    connect(m_pQualityRenderingThresholdSlider, SIGNAL(valueChanged(int)), this,
            SLOT(onQualityRenderingThresholdSliderReleased(int)));
    connect(m_pDonePushButton, SIGNAL(clicked()), this, SLOT(onClickDonePB()));
    setModal(true);
    setFont(getMACDefaultFont());
}

CRenderEffectsDlg::~CRenderEffectsDlg() = default;

CHXSSequenceWindow* CRenderEffectsDlg::sequenceWindow() const
{
    // The cast gives null when the parent is not the volume palette, and so every lookup built on
    // it gives null too.
    auto* pPalette = qobject_cast<CHXVolumeVizPalette*>(m_pParentWidget.data());
    CHXSSequenceDataset* pSequence = pPalette ? pPalette->currentSequence() : nullptr;
    return pSequence ? CHXSSequenceWindow::getSequenceWindow(pSequence) : nullptr;
}

CGLVolume* CRenderEffectsDlg::volumeNode() const
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    // The node is found by its name in the scene graph, and the cast rejects a node of another
    // type under that name.
    return pManager ? qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr;
}

void CRenderEffectsDlg::redraw()
{
    CHXSSequenceWindow* pWindow = sequenceWindow();
    if (C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr)
        pScene->refresh();
}

void CRenderEffectsDlg::lightingSliderMoved(QSlider* pSlider, QLabel* pLabel, const QString& strText, int nShown,
                                            int nValue)
{
    {
        // A slot called by the slider finds the value already set; one called directly moves the
        // slider here. Blocking keeps that move from emitting valueChanged and entering the same
        // slot again.
        const QSignalBlocker block(pSlider);
        pSlider->setValue(nValue);
    }
    // Only "%1" is replaced, and the percent sign after it stays as text: an ambient value of 2
    // shows "Ambient Intensity: 20%".
    pLabel->setText(strText.arg(nShown));
    onLightingSettingsUpdated();
}

void CRenderEffectsDlg::onAmbientIntensitySliderReleased(int value)
{
    lightingSliderMoved(m_pAmbientIntensitySlider, m_pAmbientIntensityLabel, QStringLiteral("Ambient Intensity: %1%\t"),
                        value * 10, value);
}

void CRenderEffectsDlg::onDiffuseIntensitySliderReleased(int value)
{
    lightingSliderMoved(m_pDiffuseIntensitySlider, m_pDiffusionIntensityLabel,
                        QStringLiteral("Diffuse Intensity: %1%\t"), value * 10, value);
}

void CRenderEffectsDlg::onSpecularIntensitySliderReleased(int value)
{
    lightingSliderMoved(m_pSpecularIntensitySlider, m_pSpecularIntensityLabel, QStringLiteral("Highlight Intensity: %1%"),
                        value * 10, value);
}

void CRenderEffectsDlg::onSpecularShinessSliderReleased(int value)
{
    lightingSliderMoved(m_pSpecularShinessSlider, m_pSpecularShinessLabel, QStringLiteral("Highlight Shininess: %1 "),
                        value, value);
}

void CRenderEffectsDlg::onEmissionCompensationIntensitySlider(int value)
{
    lightingSliderMoved(m_pEmissionCompensationIntensitySlider, m_pEmissionCompensationIntensityLabel,
                        QStringLiteral("Emission  Intensity: %1 "), value, value);
}

void CRenderEffectsDlg::onLightingSettingsUpdated()
{
    // All five are read, not just the one that moved, so the sliders must agree with the node
    // beforehand; otherwise moving one would overwrite the node's other settings.
    const int a = m_pAmbientIntensitySlider->value();
    const int d = m_pDiffuseIntensitySlider->value();
    const int s = m_pSpecularIntensitySlider->value();
    const int h = m_pSpecularShinessSlider->value();
    const int e = m_pEmissionCompensationIntensitySlider->value();
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    // Light sliders count in tenths and emission in hundredths: 8 becomes 0.8 for a light, and 6
    // becomes 0.06 for emission. Shininess passes unscaled.
    pNode->setLightsIntensity(float(a) / 10.0f, float(d) / 10.0f, float(s) / 10.0f);
    pNode->m_fShininess = float(h);
    pNode->m_fEmissionLightCompensation = float(e) / 100.0f;
    redraw();
}

void CRenderEffectsDlg::onClickDefaultSettingsPushButton()
{
    // Signals stay enabled, since the sliders' own slots carry the values to the node. Each slider
    // that really changes causes an update and a redraw; one already at its value emits nothing.
    m_pAmbientIntensitySlider->setValue(2);
    m_pDiffuseIntensitySlider->setValue(8);
    m_pSpecularIntensitySlider->setValue(3);
    m_pSpecularShinessSlider->setValue(6);
    m_pEmissionCompensationIntensitySlider->setValue(6);
}

void CRenderEffectsDlg::onClickHighContrastModePushButton()
{
    m_pAmbientIntensitySlider->setValue(2);
    // Compared with the defaults, diffuse light rises from 0.8 to 1.0 and highlights from 0.3 to
    // 0.5, while emission falls from 0.06 to 0.04.
    m_pDiffuseIntensitySlider->setValue(10);
    m_pSpecularIntensitySlider->setValue(5);
    m_pSpecularShinessSlider->setValue(6);
    m_pEmissionCompensationIntensitySlider->setValue(4);
}

void CRenderEffectsDlg::onMedianFilterDenoiseToggled(bool bVal)
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    pNode->m_bMedianFilterDenoise = bVal;
    redraw();
}

void CRenderEffectsDlg::onDenoiseGradientToggled(bool bVal)
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    pNode->m_bFilterDenoiseGradient = bVal;
    redraw();
}

void CRenderEffectsDlg::onOpticalDepthRenderPassCheckBoxToggled(bool bVal)
{
    // Without a volume node the segmentation is left alone as well, although the node itself is
    // not used below.
    if (!volumeNode())
        return;
    CHXSSequenceWindow* pWindow = sequenceWindow();
    C3DVolume* pVolume = pWindow ? pWindow->get3DVolume() : nullptr;
    if (!pVolume)
        return;
    // Without depth rendering every source voxel is shown.
    const float fThreshold = bVal ? pVolume->getDefaultThreshold() : pVolume->getAttribMinValue();
    // One threshold goes to the volume, its segmentation and the window, so that all three agree
    // before the view is updated.
    pVolume->setThreshold(fThreshold);
    pVolume->clearAllVoxelSelection();
    pVolume->segmentByThreshold(fThreshold);
    // The window keeps the threshold of its source voxels and applies it again whenever it
    // redraws its 3D view: it learns the new one the way its own threshold box tells it.
    pWindow->onReleaseIntensitySpinBox(fThreshold);
    // Set before the update below, so that the redrawn view already uses the new mode.
    pVolume->setDepthRender(bVal);
    pWindow->update3DView();
}

void CRenderEffectsDlg::onQualityRenderingThresholdSliderReleased(int value)
{
    CGLVolume* pNode = volumeNode();
    // Zero would divide by zero below.
    if (!pNode || value <= 0)
        return;
    // The threshold shrinks as the slider rises: 4 gives 0.05 and 10 gives 0.02. The value is only
    // stored; no redraw is asked for here.
    pNode->m_fRenderTimeThreshold = float(1.0 / (value * 5.0));
}

void CRenderEffectsDlg::onClickQualityPerormanceResetPushButton()
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    // Derives the threshold from the node's own frame time, scaled by its factor.
    const double t = double(pNode->m_fFrameTime) * double(pNode->m_fRenderTimeFactor);
    if (t > 0) {
        // Blocked because the slider holds whole numbers and its slot would store the rounded
        // value: for t = 0.03 the slider goes to 7, which would turn the threshold into about
        // 0.0286 instead of 0.03.
        const QSignalBlocker block(m_pQualityRenderingThresholdSlider);
        m_pQualityRenderingThresholdSlider->setValue(roundHalfUp(1.0 / (t * 5.0)));
    }
    pNode->m_fRenderTimeThreshold = float(t);
}

void CRenderEffectsDlg::onClickDonePB()
{
    // Nothing is left to apply, as each control has already acted on the node.
    done(QDialog::Accepted);
}

void CRenderEffectsDlg::initializeUISettings()
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    // Signals must be blocked while loading: the first slider to change would otherwise send all
    // five values to the node, replacing settings not yet read with the sliders' old positions.
    auto setSlider = [](QSlider* pSlider, int nValue) {
        const QSignalBlocker block(pSlider);
        pSlider->setValue(nValue);
    };
    // Rounding is needed to get the slider step back from a float: 0.7 is stored slightly low, so
    // ten times it is just under 7 and truncation would give 6.
    setSlider(m_pAmbientIntensitySlider, roundHalfUp(meanGrey(pNode->m_fAmbientLight) * 10.0));
    // The label reads the slider back rather than the node, so it shows the value after any
    // limiting to the slider's range.
    m_pAmbientIntensityLabel->setText(QStringLiteral("Ambient Intensity: %1%\t").arg(m_pAmbientIntensitySlider->value() * 10));
    setSlider(m_pDiffuseIntensitySlider, roundHalfUp(meanGrey(pNode->m_fDiffuseLight) * 10.0));
    m_pDiffusionIntensityLabel->setText(
        QStringLiteral("Diffuse Intensity: %1%\t").arg(m_pDiffuseIntensitySlider->value() * 10));
    setSlider(m_pSpecularIntensitySlider, roundHalfUp(meanGrey(pNode->m_fSpecularLight) * 10.0));
    m_pSpecularIntensityLabel->setText(
        QStringLiteral("Highlight Intensity: %1%").arg(m_pSpecularIntensitySlider->value() * 10));
    setSlider(m_pSpecularShinessSlider, roundHalfUp(pNode->m_fShininess));
    m_pSpecularShinessLabel->setText(QStringLiteral("Highlight Shininess: %1 ").arg(m_pSpecularShinessSlider->value()));
    setSlider(m_pEmissionCompensationIntensitySlider, roundHalfUp(double(pNode->m_fEmissionLightCompensation) * 100.0));
    m_pEmissionCompensationIntensityLabel->setText(
        QStringLiteral("Emission  Intensity: %1 ").arg(m_pEmissionCompensationIntensitySlider->value()));
    // Inverts the slider's formula: a threshold of 0.05 gives 4. At zero or below there is no
    // matching position, and the slider stays where it is.
    if (pNode->m_fRenderTimeThreshold > 0)
        setSlider(m_pQualityRenderingThresholdSlider, roundHalfUp(1.0 / (double(pNode->m_fRenderTimeThreshold) * 5.0)));
    // Signals are not blocked for the checkboxes: a box that changes runs its slot, which writes
    // the same value back to the node and redraws.
    m_pMedianFilterDenoiseCheckBox->setChecked(pNode->m_bMedianFilterDenoise);
    m_pDenoiseGradientCheckBox->setChecked(pNode->m_bFilterDenoiseGradient);
    // Gradient denoising cannot be switched while the node renders for best performance.
    m_pDenoiseGradientCheckBox->setEnabled(!pNode->m_bRenderInBestPerformance);
    m_pMedianFilterDenoiseCheckBox->hide();
}
