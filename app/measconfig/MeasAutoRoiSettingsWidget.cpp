#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "hxcore/plugin/HXSSliderSpinCombo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr double kDefaultThreshold = 50.0;
constexpr double kDefaultLowerLimit = 1.0;
constexpr double kDefaultMinSize = 20.0;
} // namespace

MeasAutoROISettingsWidget::MeasAutoROISettingsWidget(QWidget* pParent, const char*, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
{
    setObjectName(QStringLiteral("MeasAutoROISettingsWidget"));
    auto* pTop = new QGridLayout(this);
    pTop->setSpacing(0);
    pTop->setContentsMargins(0, 0, 0, 0);
    auto* pGroup = new QGroupBox(tr("Auto ROI Parameters"), this);
    pTop->addWidget(pGroup, 0, 0);
    auto* pColumn = new QVBoxLayout(pGroup);
    pColumn->setSpacing(0);
    pColumn->setContentsMargins(0, 0, 0, 0);

    auto* pThresholdRow = new QGridLayout();
    pThresholdRow->addWidget(new QLabel(tr("Threshold %:"), pGroup), 0, 0);
    m_pThresholdSlider = new QSlider(Qt::Horizontal, pGroup);
    m_pThresholdSlider->setObjectName(QStringLiteral("m_pSliderROIEdgeVal"));
    m_pThresholdSlider->setMinimumWidth(50);
    pThresholdRow->addWidget(m_pThresholdSlider, 0, 1);
    m_pThresholdSpin = new QDoubleSpinBoxEx(pGroup);
    m_pThresholdSpin->setObjectName(QStringLiteral("m_pSpinRoiEdgeValue"));
    pThresholdRow->addWidget(m_pThresholdSpin, 0, 2);
    pColumn->addLayout(pThresholdRow);

    m_pAdvFrame = new QFrame(pGroup);
    m_pAdvFrame->setObjectName(QStringLiteral("m_pAdvFrame"));
    m_pAdvFrame->setFrameShape(QFrame::StyledPanel);
    m_pAdvFrame->setFrameShadow(QFrame::Raised);
    auto* pAdvanced = new QGridLayout(m_pAdvFrame);
    pAdvanced->setContentsMargins(0, 0, 0, 0);
    pAdvanced->addWidget(new QLabel(tr("Lower Limit:"), m_pAdvFrame), 0, 0);
    m_pLowerLimit = new QDoubleSpinBoxEx(m_pAdvFrame);
    m_pLowerLimit->setObjectName(QStringLiteral("m_pSpinLowerLimit"));
    m_pLowerLimit->setDecimals(1);
    m_pLowerLimit->setRange(0.0, 10.0);
    pAdvanced->addWidget(m_pLowerLimit, 0, 1);
    pAdvanced->addWidget(new QLabel(tr("Minimum Size:"), m_pAdvFrame), 1, 0);
    m_pMinSize = new QDoubleSpinBoxEx(m_pAdvFrame);
    m_pMinSize->setObjectName(QStringLiteral("m_pSpinMinRoiSize"));
    m_pMinSize->setDecimals(0);
    m_pMinSize->setRange(1.0, 99.0);
    pAdvanced->addWidget(m_pMinSize, 1, 1);
    auto* pBoxes = new QHBoxLayout();
    m_pPreview = new QCheckBox(tr("Preview"), m_pAdvFrame);
    m_pUseBkgOffset = new QCheckBox(tr("Use Bkg Offset"), m_pAdvFrame);
    m_pReplaceROIs = new QCheckBox(tr("Replace ROIs"), m_pAdvFrame);
    pBoxes->addWidget(m_pPreview);
    pBoxes->addWidget(m_pUseBkgOffset);
    pBoxes->addWidget(m_pReplaceROIs);
    pAdvanced->addLayout(pBoxes, 2, 0, 1, 2);
    pColumn->addWidget(m_pAdvFrame);

    m_pThreshold = new CHXSSliderSpinCombo(this);
    m_pThreshold->setSliderControl(m_pThresholdSlider);
    m_pThreshold->setSpinBoxControl(m_pThresholdSpin);
    m_pThreshold->setUsageMode(HXS_USERMODE_PERCENT);
    m_pThreshold->setPercentRange(0.0f, 100.0f);

    tagAutoROIInfo oInitial;
    oInitial.dThresholdPercent = kDefaultThreshold;
    oInitial.dLowerLimitMultiple = kDefaultLowerLimit;
    oInitial.dMinSize = kDefaultMinSize;
    setMeasROISettings(&oInitial);
    m_pPreview->setChecked(true);

    connect(m_pThreshold, &CHXSSliderSpinCombo::floatValueChanged, this, &MeasAutoROISettingsWidget::onAnyParamChange);
    connect(m_pLowerLimit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &MeasAutoROISettingsWidget::onAnyParamChange);
    connect(m_pMinSize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &MeasAutoROISettingsWidget::onAnyParamChange);
    connect(m_pUseBkgOffset, &QCheckBox::toggled, this, &MeasAutoROISettingsWidget::onAnyParamChange);
}

MeasAutoROISettingsWidget::~MeasAutoROISettingsWidget() = default;

QSize MeasAutoROISettingsWidget::sizeHint() const
{
    return QSize(305, QWidget::sizeHint().height());
}

void MeasAutoROISettingsWidget::getMeasROISettings(tagAutoROIInfo* pInfo) const
{
    if (!pInfo)
        return;
    pInfo->dThresholdPercent = static_cast<int>(m_pThreshold->floatValue());
    pInfo->dLowerLimitMultiple = m_pLowerLimit->value();
    pInfo->dMinSize = m_pMinSize->value();
    pInfo->bReplaceROIs = m_pReplaceROIs->isChecked();
    pInfo->bUseBkgOffset = m_pUseBkgOffset->isChecked();
    pInfo->bWidgetFlag = m_bParamsModified;
}

void MeasAutoROISettingsWidget::setMeasROISettings(tagAutoROIInfo* pInfo)
{
    if (!pInfo)
        return;
    {
        const QSignalBlocker block(m_pThreshold);
        m_pThreshold->setFloatValue(static_cast<float>(pInfo->dThresholdPercent));
    }
    {
        const QSignalBlocker block(m_pLowerLimit);
        m_pLowerLimit->setValue(pInfo->dLowerLimitMultiple);
    }
    {
        const QSignalBlocker block(m_pMinSize);
        m_pMinSize->setValue(pInfo->dMinSize);
    }
    {
        const QSignalBlocker block(m_pUseBkgOffset);
        m_pUseBkgOffset->setChecked(pInfo->bUseBkgOffset);
    }
    {
        const QSignalBlocker block(m_pReplaceROIs);
        m_pReplaceROIs->setChecked(pInfo->bReplaceROIs);
    }
    m_bParamsModified = pInfo->bWidgetFlag;
}

void MeasAutoROISettingsWidget::onAnyParamChange()
{
    m_bParamsModified = true;
    QTimer::singleShot(0, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);
}

void MeasAutoROISettingsWidget::shootCreateAutoROI()
{
    if (m_pPreview->isChecked() && !m_pThresholdSlider->isSliderDown())
        emit computeAutoROI();
}
