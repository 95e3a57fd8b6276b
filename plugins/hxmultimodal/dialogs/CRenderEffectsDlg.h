#pragma once
/// \brief `CRenderEffectsDlg` ("Rendering Effects"): tunes how the current sequence's volume node
/// "GLVolume" is lit and filtered (ambient, diffuse and highlight light, shininess, emission, the
/// shader's "Smooth" and "Denoise" filters), the depth rendering of the tomography source voxels
/// and the render-time threshold between quality and performance rendering. Every change goes
/// straight into the node and the scene is redrawn; there is no Apply or Cancel. Without a
/// sequence, window, scene-graph manager or node the controls move and nothing else happens.

#include "ui_CRenderEffectsDlg.h"

#include <QDialog>
#include <QPointer>

class CGLVolume;
class CHXSSequenceWindow;

class CRenderEffectsDlg : public QDialog, public Ui_RenderEffectsDlg {
    Q_OBJECT

public:
    CRenderEffectsDlg(QWidget* pParent, const char* pszName, Qt::WindowFlags eFlags);
    ~CRenderEffectsDlg() override;

    /// Loads the node's settings into the controls; changes nothing without a node.
    void initializeUISettings();

public slots:
    virtual void onLightingSettingsUpdated();
    virtual void onClickDonePB();
    virtual void onClickDefaultSettingsPushButton();
    virtual void onClickHighContrastModePushButton();
    virtual void onAmbientIntensitySliderReleased(int value);
    virtual void onDiffuseIntensitySliderReleased(int value);
    virtual void onSpecularIntensitySliderReleased(int value);
    virtual void onSpecularShinessSliderReleased(int value);
    virtual void onEmissionCompensationIntensitySlider(int value);
    virtual void onMedianFilterDenoiseToggled(bool bVal);
    virtual void onOpticalDepthRenderPassCheckBoxToggled(bool bVal);
    virtual void onDenoiseGradientToggled(bool bVal);
    virtual void onQualityRenderingThresholdSliderReleased(int value);
    virtual void onClickQualityPerormanceResetPushButton();

private:
    /// The sequence window of the palette's current sequence and its node, or null.
    CHXSSequenceWindow* sequenceWindow() const;
    CGLVolume* volumeNode() const;
    void redraw();
    /// One lighting slider's value (signals blocked), its label, then the node.
    void lightingSliderMoved(QSlider* pSlider, QLabel* pLabel, const QString& strText, int nShown, int nValue);

    QPointer<QWidget> m_pParentWidget;
};
