// The automatic-ROI settings widget: controls, the record in and out, the reaction to a change
// and the recomputation request. The saved parameter sets are in MeasAutoRoiSavedSets.cpp.

#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace {

// Used both to fill the default record and by onClickRestoreDefaults to see whether anything
// differs from it. All three are whole numbers, which a float holds exactly.
constexpr double kDefaultThreshold = 50.0;
constexpr double kDefaultLowerLimit = 1.0;
constexpr double kDefaultMinSize = 20.0;
/// The long process of an acquisition: no automatic ROIs are made meanwhile.
constexpr int kAcquisitionKind = 4096;
/// A pending request is tried again after this many milliseconds.
constexpr int kRetryMs = 100;

/// The default settings: no background offset, adding to the ROIs there are; \a bWidgetFlag as
/// the caller wants it.
tagAutoROIInfo defaultSettings(bool bWidgetFlag)
{
    // init() passes false so that a new widget counts as unmodified; onClickRestoreDefaults passes
    // true because restoring is a change by the user.
    tagAutoROIInfo oDefaults;
    oDefaults.dThresholdPercent = kDefaultThreshold;
    oDefaults.dLowerLimitMultiple = kDefaultLowerLimit;
    oDefaults.dMinSize = kDefaultMinSize;
    oDefaults.bUseBkgOffset = false;
    oDefaults.bReplaceROIs = false;
    oDefaults.bWidgetFlag = bWidgetFlag;
    return oDefaults;
}

/// Two stacked chevrons, 10 x 10, black on transparent; pointing up or down.
QPixmap arrowPixmap(bool bUp)
{
    QImage oImage(10, 10, QImage::Format_ARGB32);
    oImage.fill(Qt::transparent);
    // Each chevron is three rows of 1, 3 and 5 pixels centred on column 6. The halves are integer
    // divisions (0, 1, 2), so the widest row covers columns 4 to 8.
    const int widths[6] = {1, 3, 5, 1, 3, 5};
    for (int i = 0; i < 6; ++i) {
        // Pointing up, the rows run from 3 to 8 with tips at 3 and 6; pointing down, they run from
        // 8 to 3 with tips at 8 and 5.
        const int nRow = bUp ? 3 + i : 8 - i;
        const int nHalf = widths[i] / 2;
        for (int x = 6 - nHalf; x <= 6 + nHalf; ++x)
            oImage.setPixelColor(x, nRow, Qt::black);
    }
    return QPixmap::fromImage(oImage);
}

} // namespace

MeasAutoROISettingsWidget::MeasAutoROISettingsWidget(QWidget* pParent, const char*, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
{
    // Must come first: init() uses the form's widgets, which do not exist before this call.
    setupUi(this);
    // A virtual call in a constructor runs this class's version, so an override in a derived class
    // is not reached from here. The same holds for destroy() in the destructor.
    init();
}

MeasAutoROISettingsWidget::~MeasAutoROISettingsWidget()
{
    destroy();
}

void MeasAutoROISettingsWidget::init()
{
    m_pSavedSetsControl = nullptr;
    m_bSettingsFileLoaded = false;
    // Creates the three couplings, which setMeasROISettings below uses without a null check, so it
    // has to run before the defaults are shown.
    initControls_n_Connections();

    m_pSaveLoadGroup->setMinimumHeight(90);
    m_pResetDefValsBtn->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pSaveLoadSettingsBtn->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pDeleteMeasROISettings), static_cast<QWidget*>(m_pLoadMeasROISettings),
                             static_cast<QWidget*>(m_pSaveMeasROISettings), static_cast<QWidget*>(m_pSaveLoadGroup)})
        pWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_pSaveLoadGroup->hide();
    // The down arrow goes with the hidden group; onClickSaveLoad keeps icon and visibility in step
    // from then on.
    m_pSaveLoadSettingsBtn->setIcon(QIcon(arrowPixmap(false)));

    m_pSavedSetsControl = new CHXSResultsTabControl(this, m_pSavedMeasROISettingsCB, m_pDeleteMeasROISettings,
                                                    m_pLoadMeasROISettings, m_pSaveMeasROISettings);
    m_pSavedSetsControl->setResultModifiedFlag(false);
    m_pSavedSetsControl->updateStatusOfButtons();

    tagAutoROIInfo oDefaults = defaultSettings(false);
    setMeasROISettings(&oDefaults);
    m_bParamsModified = false;
    m_pRemoveRoisChkBox->setChecked(false);
    m_pAutoPreviewChkBox->setChecked(true);

    // One single-shot timer serves all waiting requests. It is a child of the widget, so Qt
    // deletes it and destroy() leaves it alone.
    m_pPendingRequest = new QTimer(this);
    m_pPendingRequest->setSingleShot(true);
    m_pPendingRequest->setInterval(kRetryMs);
    connect(m_pPendingRequest, &QTimer::timeout, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);

    connect(CHXPreference::getSignalHandler(), SIGNAL(activeUserChanged()), this, SLOT(onActiveUserChange()));
}

// Ties each slider and spin box into one coupling with its mode and range. The change signals are
// connected after that, so setting the ranges does not reach onAnyParamChange.
void MeasAutoROISettingsWidget::initControls_n_Connections()
{
    m_pROIEdgeCombo = new CHXSSliderSpinCombo(this);
    m_pROIEdgeCombo->setSliderControl(m_pSliderROIEdgeVal);
    m_pROIEdgeCombo->setSpinBoxControl(m_pSpinRoiEdgeValue);
    m_pROIEdgeCombo->setUsageMode(HXS_USERMODE_PERCENT);
    m_pROIEdgeCombo->setPercentRange(0.0f, 100.0f);
    m_pROIEdgeCombo->setFloatDisplayPrecision(0);
    // Explicit ranges: the form's limits are not those of the parameters.
    m_pSpinRoiEdgeValue->setDecimals(0);
    m_pSpinRoiEdgeValue->setRange(0.0, 100.0);

    m_pLowerLimitCombo = new CHXSSliderSpinCombo(this);
    m_pLowerLimitCombo->setSliderControl(m_pSliderLowerLimit);
    m_pLowerLimitCombo->setSpinBoxControl(m_pSpinLowerLimit);
    m_pLowerLimitCombo->setUsageMode(HXS_USERMODE_FLOAT);
    m_pLowerLimitCombo->setFloatRange(0.0f, 10.0f);
    m_pLowerLimitCombo->setFloatDisplayPrecision(1);
    m_pSpinLowerLimit->setRange(0.0, 10.0);
    m_pSpinLowerLimit->setSingleStep(0.1);
    m_pSpinLowerLimit->setDecimals(1);
    m_pSpinLowerLimit->setFloatDomain(true);

    m_pMinRoiSizeCombo = new CHXSSliderSpinCombo(this);
    m_pMinRoiSizeCombo->setSliderControl(m_pSliderMinRoiSize);
    m_pMinRoiSizeCombo->setSpinBoxControl(m_pSpinMinRoiSize);
    m_pMinRoiSizeCombo->setUsageMode(HXS_USERMODE_INT);
    m_pMinRoiSizeCombo->setIntRange(1, 99);
    m_pSpinMinRoiSize->setDecimals(0);
    m_pSpinMinRoiSize->setRange(1.0, 99.0);

    connect(m_pROIEdgeCombo, SIGNAL(floatValueChanged(float)), this, SLOT(onAnyParamChange()));
    connect(m_pLowerLimitCombo, SIGNAL(floatValueChanged(float)), this, SLOT(onAnyParamChange()));
    connect(m_pMinRoiSizeCombo, SIGNAL(intValueChanged(int)), this, SLOT(onAnyParamChange()));
    connect(m_pUseBkgOffsetChkBox, SIGNAL(toggled(bool)), this, SLOT(onAnyParamChange()));

    QFont oSmall = font();
    // A font sized in pixels reports a point size of -1, which would give -3 here; the lower bound
    // makes it 1. A 9 point font becomes 7.
    oSmall.setPointSize(std::max(1, oSmall.pointSize() - 2));
    for (QLabel* pLabel : {textLabel1_2_3_3, textLabel1_2_3_2_3, textLabel1_2_2_2, textLabel1_2})
        pLabel->setFont(oSmall);
}

// The pointers are cleared after deletion, so a second call, for instance an explicit one before
// the destructor's, deletes nothing twice.
void MeasAutoROISettingsWidget::destroy()
{
    delete m_pSavedSetsControl;
    m_pSavedSetsControl = nullptr;
    delete m_pROIEdgeCombo;
    m_pROIEdgeCombo = nullptr;
    delete m_pLowerLimitCombo;
    m_pLowerLimitCombo = nullptr;
    delete m_pMinRoiSizeCombo;
    m_pMinRoiSizeCombo = nullptr;
}

void MeasAutoROISettingsWidget::languageChange()
{
    retranslateUi(this);
}

QSize MeasAutoROISettingsWidget::sizeHint() const
{
    // The width is fixed, while the height follows the layout and so changes when the save/load
    // group is shown or hidden.
    return QSize(305, QWidget::sizeHint().height());
}

// ---- The record -----------------------------------------------------------------------------------------

void MeasAutoROISettingsWidget::getMeasROISettings(tagAutoROIInfo* pInfo) const
{
    if (!pInfo)
        return;
    // The fraction is dropped, not rounded: 49.6 is reported as 49.
    pInfo->dThresholdPercent = std::trunc(static_cast<double>(m_pROIEdgeCombo->floatValue()));
    pInfo->dLowerLimitMultiple = static_cast<double>(m_pLowerLimitCombo->floatValue());
    pInfo->dMinSize = m_pMinRoiSizeCombo->intValue();
    pInfo->bReplaceROIs = m_pRemoveRoisChkBox->isChecked();
    pInfo->bWidgetFlag = m_bParamsModified;
    pInfo->bUseBkgOffset = m_pUseBkgOffsetChkBox->isChecked();
}

// Shows a record without setting off the reaction to a change. Each control's signals are blocked
// while it is set; otherwise onAnyParamChange, which calls this method itself, would be entered
// again and ask for new ROIs.
void MeasAutoROISettingsWidget::setMeasROISettings(tagAutoROIInfo* pInfo)
{
    if (!pInfo)
        return;
    {
        const QSignalBlocker block(m_pROIEdgeCombo);
        m_pROIEdgeCombo->setFloatValue(static_cast<float>(pInfo->dThresholdPercent));
    }
    {
        const QSignalBlocker block(m_pLowerLimitCombo);
        m_pLowerLimitCombo->setFloatValue(static_cast<float>(pInfo->dLowerLimitMultiple));
    }
    {
        const QSignalBlocker block(m_pMinRoiSizeCombo);
        // The record holds the size as a double; the cast cuts it towards zero, so 20.9 is shown
        // as 20.
        m_pMinRoiSizeCombo->setIntValue(static_cast<int>(pInfo->dMinSize));
    }
    {
        const QSignalBlocker block(m_pUseBkgOffsetChkBox);
        m_pUseBkgOffsetChkBox->setChecked(pInfo->bUseBkgOffset);
    }
    {
        const QSignalBlocker block(m_pRemoveRoisChkBox);
        m_pRemoveRoisChkBox->setChecked(pInfo->bReplaceROIs);
    }
    // The modified state travels in the record, so a caller that wants to keep it must copy it in
    // first, as onClickLoad does.
    m_bParamsModified = pInfo->bWidgetFlag;
}

// ---- Changes and requests -------------------------------------------------------------------------------

void MeasAutoROISettingsWidget::onAnyParamChange()
{
    // During an acquisition the control keeps its new value, but the settings are not marked as
    // modified and no request is made.
    if (CHXProcess::isProcessInProgress(kAcquisitionKind)) {
        postLogEntry(tr("Unable to proceed with Auto ROI generation as acquisition is in progress, please try again later."),
                     2);
        return;
    }
    tagAutoROIInfo oInfo;
    getMeasROISettings(&oInfo);
    // Reading the controls, setting the flag and writing the record back marks the settings as
    // modified and also brings the threshold to whole percent.
    oInfo.bWidgetFlag = true;
    setMeasROISettings(&oInfo);
    QTimer::singleShot(0, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);
    if (m_pSavedSetsControl) {
        // A change counts against a saved set only if the user's sets were read successfully the
        // last time.
        m_pSavedSetsControl->setResultModifiedFlag(m_bSettingsFileLoaded);
        m_pSavedSetsControl->updateStatusOfButtons();
    }
}

bool MeasAutoROISettingsWidget::isRequestPending() const
{
    return m_pPendingRequest && m_pPendingRequest->isActive();
}

// Decides when computeAutoROI may be emitted. It calls itself again through the event loop until
// no long process is in the way, and reads the preview box and sliders only then, so their state
// at that moment counts.
void MeasAutoROISettingsWidget::shootCreateAutoROI()
{
    // Tested before the general check below, so that automatic ROIs in the making are aborted and
    // not waited for.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_AUTO_ROI)) {
        // The automatic ROIs being made are out of date: stop them and ask again.
        CHXProcess::abortProcess();
        QTimer::singleShot(0, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);
        return;
    }
    // A process that is just ending still counts as busy, so the request does not start in the
    // middle of its clean-up.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY) || CHXProcess::isProcessEnding()) {
        // Another kind of work is left alone; the one pending request runs after it.
        m_pPendingRequest->start();
        return;
    }
    // This call does the work of any waiting retry, which would otherwise make the same ROIs a
    // second time.
    m_pPendingRequest->stop();
    if (!m_pAutoPreviewChkBox->isChecked())
        return;
    // A held slider asks again when it is released.
    if (m_pSliderROIEdgeVal->isSliderDown() || m_pSliderLowerLimit->isSliderDown() || m_pSliderMinRoiSize->isSliderDown())
        return;
    emit computeAutoROI();
}

void MeasAutoROISettingsWidget::onClickRestoreDefaults()
{
    // Does nothing when all five settings already have their defaults, which spares a needless
    // recomputation. The preview box is not one of them and is left as it is.
    if (m_pROIEdgeCombo->floatValue() == static_cast<float>(kDefaultThreshold)
        && m_pLowerLimitCombo->floatValue() == static_cast<float>(kDefaultLowerLimit)
        && m_pMinRoiSizeCombo->intValue() == static_cast<int>(kDefaultMinSize) && !m_pRemoveRoisChkBox->isChecked()
        && !m_pUseBkgOffsetChkBox->isChecked())
        return;
    tagAutoROIInfo oDefaults = defaultSettings(true);
    setMeasROISettings(&oDefaults);
    // Emitted here because setMeasROISettings blocks the signals that would otherwise lead to a
    // request.
    if (m_pAutoPreviewChkBox->isChecked())
        emit computeAutoROI();
}

void MeasAutoROISettingsWidget::onClickSaveLoad()
{
    // Painting is held back until group and icon have both changed, so no half-changed state is
    // drawn.
    setUpdatesEnabled(false);
    const bool bShow = m_pSaveLoadSettingsBtn->isChecked();
    m_pSaveLoadGroup->setVisible(bShow);
    m_pSaveLoadSettingsBtn->setIcon(QIcon(arrowPixmap(bShow)));
    setUpdatesEnabled(true);
    // Sent after the group's visibility has changed, so that a receiver asking for sizeHint() gets
    // the new height.
    emit sizeChanged();
}

// The base class is not called and the event is not ignored, so it stays accepted and does not
// pass to the parent. Enter on the numeric keypad is Key_Enter and does not trigger the request.
void MeasAutoROISettingsWidget::keyPressEvent(QKeyEvent* e)
{
    // Return on the threshold slider asks for the ROIs again; no key goes further.
    if (e->key() == Qt::Key_Return && m_pSliderROIEdgeVal->isEnabled() && m_pSliderROIEdgeVal->hasFocus())
        QTimer::singleShot(0, this, &MeasAutoROISettingsWidget::shootCreateAutoROI);
}
