// The CT page of the palette: the threshold slider, its preview and the CT surface.

#include "palette/CHXSMeshTPalette.h"

#include "hxtoolkit/log/CHXSLog.h"

void CHXSMeshTPalette::onThresholdBarChanged(int nValue)
{
    const bool b = m_pVolumeThresholdSpinBox->blockSignals(true);
    m_pVolumeThresholdSpinBox->setValue(nValue);
    m_pVolumeThresholdSpinBox->blockSignals(b);
    m_pVolumeThresholdLabel->setText(QString::number(nValue));
}

void CHXSMeshTPalette::onThresholdSpinBoxChanged(int nValue)
{
    const bool b = m_pVolumeThresholdBar->blockSignals(true);
    m_pVolumeThresholdBar->setValue(nValue);
    m_pVolumeThresholdBar->blockSignals(b);
    m_pVolumeThresholdLabel->setText(QString::number(nValue));
}

void CHXSMeshTPalette::onThresholdSliderPressed()
{
    m_bThresholdSliderPressed = true;
}

void CHXSMeshTPalette::onThresholdSliderReleased()
{
    m_bThresholdSliderPressed = false;
}

void CHXSMeshTPalette::onCTsurfaceObjectChanged(int)
{
}

void CHXSMeshTPalette::on3DVolumeThresholdChanged(int)
{
}

void CHXSMeshTPalette::onShowVolumeThresholdCheckboxClicked(bool bChecked)
{
    m_bThresholdPreviewShown = bChecked;
}

void CHXSMeshTPalette::onSurfaceThresholdReset()
{
}

void CHXSMeshTPalette::onClickVolumeDataIsoMesh()
{
    postLogEntry(QStringLiteral("Surface from a CT volume is not available in this build."), 2);
}
