// The frame controls of a kinetic dataset: frame slider and numbers, preview, span editing and
// accumulation.

#include "hxcore/windows/HXSImageWindow.h"

#include "HXSImageWindowView_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxspinbox/QSpanSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fixed size suits an icon-only button; a button that also shows text has to widen it
// afterwards, as the extract button does.
QToolButton* makeKineticButton(QWidget* pParent, const QString& strIcon)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setIcon(QIcon(strIcon));
    pButton->setIconSize(QSize(26, 26));
    pButton->setFixedSize(26, 26);
    pButton->setAutoRaise(false);
    return pButton;
}

} // namespace

// Decides how frame numbers are converted throughout the controls: an overlay stream holds two
// frames per time point, so stream positions are halved to get time points. Otherwise the two
// counts are the same.
bool CHXSImageWindow::isKineticOverlay()
{
    return m_pDataset->IsKineticData() && m_pDataset->isKineticOverlayDataset();
}

// Values and ranges are set before the matching signals are connected, so that building the
// controls does not run the handlers on a half-built window. The widgets belong to
// m_pKineticControls through Qt's parent relation; the members are plain pointers to them.
void CHXSImageWindow::createW9Controls(QVBoxLayout* pLayout)
{
    // Counts time points of the whole dataset, not of the selected span. The lower limit of 1
    // keeps the ranges 1..N valid when the dataset reports no frames.
    const int N = std::max(1, m_pDataset->getTotalLuminKineticFrames(false));
    m_pKineticControls = new QGroupBox(this);
    m_pKineticControls->setObjectName(QStringLiteral("m_pKineticGroupBox"));
    m_pKineticControls->setContentsMargins(4, 2, 4, 2);
    m_pKineticControls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_pPreviewButton = makeKineticButton(m_pKineticControls, QStringLiteral(":/Resource/play_green.xpm"));
    m_pPreviewButton->setCheckable(true);
    m_pPreviewButton->setToolTip(QStringLiteral("Start / Stop playing kinetic data"));
    m_pPreviewButton->setWhatsThis(QStringLiteral("Start / Stop playing kinetic data"));
    // String-based connections are resolved at run time: renaming a slot still compiles, but the
    // connection then fails with no more than a warning.
    connect(m_pPreviewButton, SIGNAL(toggled(bool)), this, SLOT(onKineticPreviewClicked(bool)));

    m_pFrameSlider = new QSlider(Qt::Horizontal, m_pKineticControls);
    m_pFrameSlider->setObjectName(QStringLiteral("m_pFrameSlider"));
    QSizePolicy oSliderPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    oSliderPolicy.setHorizontalStretch(2);
    m_pFrameSlider->setSizePolicy(oSliderPolicy);
    m_pFrameSlider->setMinimumSize(80, 0);
    m_pFrameSlider->setFocusPolicy(Qt::ClickFocus);
    m_pFrameSlider->setRange(1, N);
    m_pFrameSlider->setSingleStep(1);
    m_pFrameSlider->setPageStep(1);
    m_pFrameSlider->setTickInterval(1);
    m_pFrameSlider->setToolTip(QStringLiteral("Current frame %1 out of %2 selected frames").arg(1).arg(N));

    QSizePolicy oFixedPolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    oFixedPolicy.setHorizontalStretch(1);
    m_pFrameSpinBox = new QDoubleSpinBoxEx(m_pKineticControls);
    m_pFrameSpinBox->setObjectName(QStringLiteral("m_pFrameSpinBox"));
    m_pFrameSpinBox->setSizePolicy(oFixedPolicy);
    m_pFrameSpinBox->setFocusPolicy(Qt::ClickFocus);
    m_pFrameSpinBox->setRange(1, N);
    m_pFrameSpinBox->setSingleStep(1);

    m_pCurrentFrameSpinBox = new QSpinBox(m_pKineticControls);
    m_pCurrentFrameSpinBox->setObjectName(QStringLiteral("m_pFrameSpinBox"));
    // Without keyboard tracking the value is reported when the entry is finished. Otherwise typing
    // 120 would request frames 1, 12 and 120 in turn.
    m_pCurrentFrameSpinBox->setKeyboardTracking(false);
    m_pCurrentFrameSpinBox->setSizePolicy(oFixedPolicy);
    m_pCurrentFrameSpinBox->setFocusPolicy(Qt::ClickFocus);
    m_pCurrentFrameSpinBox->setRange(1, N);
    m_pCurrentFrameSpinBox->setToolTip(QStringLiteral("Changes 'Current' frame "));
    connect(m_pCurrentFrameSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onChangeCurrentFrameNumber(int)));

    // Joins the slider and m_pFrameSpinBox into one value that counts time points from the start
    // of the selected span. m_pCurrentFrameSpinBox stays outside, because it counts from the start
    // of the dataset.
    m_pFrameControl = new CHXSSliderSpinCombo(this, "CHXSSliderSpinCombo");
    m_pFrameControl->setSliderControl(m_pFrameSlider, true);
    m_pFrameControl->setSpinBoxControl(m_pFrameSpinBox);
    m_pFrameControl->setUpdateView(true);
    m_pFrameControl->setIntRangeWithUpdateStats(1, N, true);
    m_pFrameControl->setIntValue(0);
    connect(m_pFrameControl, SIGNAL(intValueChanged(int)), this, SLOT(onChangeKineticFrameSlider(int)));
    connect(m_pFrameSlider, SIGNAL(sliderReleased()), this, SLOT(onReleaseFrameSlider()));

    m_pEditButton = makeKineticButton(m_pKineticControls, QStringLiteral(":/Resource/scissors.xpm"));
    m_pEditButton->setCheckable(true);
    m_pEditButton->setToolTip(QStringLiteral("Edit kinetic data for playing back or export"));
    m_pEditButton->setWhatsThis(QStringLiteral("<b>Edit Kinetic data :</b> Edit kinetic data into smaller segment to "
                                               "playback, export as a movie or save as another kinetic data sequence"));
    connect(m_pEditButton, SIGNAL(toggled(bool)), this, SLOT(onToggleHideButton(bool)));

    m_pStartSpinBox = new QSpinBox(m_pKineticControls);
    m_pStartSpinBox->setKeyboardTracking(false);
    m_pStartSpinBox->setRange(1, N);
    m_pStartSpinBox->setValue(1);
    m_pStartSpinBox->setToolTip(QStringLiteral("Changes 'Start' frame for editing"));
    m_pSpanSlider = new QSpanSlider(Qt::Horizontal, m_pKineticControls);
    m_pSpanSlider->setRange(1, N);
    m_pSpanSlider->setUpperValue(N);
    m_pSpanSlider->setToolTip(QStringLiteral("%1 frames selected out of %2 frames").arg(N).arg(N));
    m_pEndSpinBox = new QSpinBox(m_pKineticControls);
    m_pEndSpinBox->setKeyboardTracking(false);
    m_pEndSpinBox->setRange(1, N);
    m_pEndSpinBox->setValue(N);
    m_pEndSpinBox->setToolTip(QStringLiteral("Changes 'End' frame for editing"));

    m_pExtractButton = makeKineticButton(m_pKineticControls, QStringLiteral(":/Resource/ImgArrow.xpm"));
    m_pExtractButton->setFixedSize(76, 26);
    m_pExtractButton->setText(QStringLiteral("Extract"));
    m_pExtractButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pExtractButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A press opens the menu directly; the button has no action of its own.
    m_pExtractButton->setPopupMode(QToolButton::InstantPopup);
    auto* pExtractMenu = new QMenu(m_pExtractButton);
    for (const char* pszText :
         {"Extract Current Image", "Extract Accumulated Image", "Extract Kinetic Data", "Save As a Movie"})
        pExtractMenu->addAction(QString::fromLatin1(pszText));
    m_pExtractButton->setMenu(pExtractMenu);
    const QString strExtractTip = QStringLiteral("<b>Export Kinetic data : </b>Export the current kinetic frame as a "
                                                 "single image dataset or Export the edited frames as a new Kinetic "
                                                 "dataset.");
    m_pExtractButton->setToolTip(strExtractTip);
    m_pExtractButton->setWhatsThis(strExtractTip);
    connect(pExtractMenu, SIGNAL(triggered(QAction*)), this, SLOT(onSelectCreateDataPopup(QAction*)));

    // Hands the initial span to the dataset before the span signals are connected, so
    // changeSpanEdge does not run here and no restart or stale colours are recorded.
    applySpanRule(m_pSpanSlider->lowerValue(), m_pSpanSlider->upperValue());
    // The connections form a ring: spin box, span slider, changeSpanEdge and back to the spin box.
    // It comes to rest because QSpinBox emits valueChanged only when the value differs from the
    // one it holds.
    connect(m_pStartSpinBox, SIGNAL(valueChanged(int)), m_pSpanSlider, SLOT(setLowerValue(int)));
    connect(m_pSpanSlider, SIGNAL(lowerValueChanged(int)), this, SLOT(onChangeLowerSpan(int)));
    connect(m_pSpanSlider, SIGNAL(upperValueChanged(int)), this, SLOT(onChangeUpperSpan(int)));
    connect(m_pEndSpinBox, SIGNAL(valueChanged(int)), m_pSpanSlider, SLOT(setUpperValue(int)));

    auto* pOuter = new QHBoxLayout(m_pKineticControls);
    pOuter->setObjectName(QStringLiteral("hBoxLayoutOuter"));
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->setSpacing(4);
    // The columns place the playback controls in an upper row and the span editing controls below
    // them, so the lower row can be hidden as a whole. addLayout passes each column to pOuter.
    auto column = [pOuter](const char* pszName) {
        auto* pColumn = new QVBoxLayout();
        pColumn->setObjectName(QString::fromLatin1(pszName));
        pColumn->setContentsMargins(0, 0, 0, 0);
        pColumn->setSpacing(1);
        pOuter->addLayout(pColumn);
        return pColumn;
    };
    QVBoxLayout* pLeft1 = column("vBoxLayoutInnerLeft1");
    pLeft1->addWidget(m_pCurrentFrameSpinBox);
    pLeft1->addWidget(m_pStartSpinBox);
    QVBoxLayout* pLeft2 = column("vBoxLayoutInnerLeft2");
    pLeft2->addWidget(m_pFrameSlider);
    pLeft2->addWidget(m_pSpanSlider);
    QVBoxLayout* pMiddle = column("vBoxLayoutInnerMiddle");
    auto* pMiddleTop = new QHBoxLayout();
    pMiddleTop->setObjectName(QStringLiteral("vBoxLayoutInnerMiddleTop"));
    pMiddleTop->setContentsMargins(0, 0, 0, 0);
    pMiddleTop->setSpacing(1);
    pMiddleTop->addWidget(m_pPreviewButton);
    pMiddleTop->addWidget(m_pEditButton);
    pMiddle->addLayout(pMiddleTop);
    pMiddle->addWidget(m_pEndSpinBox);
    QVBoxLayout* pRight = column("vBoxLayoutInnerRight");
    // The check box is not created in this method, so it must exist before the call to get its
    // place in the layout.
    if (m_pAccumCheckBox)
        pRight->addWidget(m_pAccumCheckBox);
    pRight->addWidget(m_pExtractButton);

    // Span editing starts hidden. onToggleHideButton brings back four of these widgets but not
    // m_pFrameSpinBox, whose value is represented by the slider.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pFrameSpinBox), static_cast<QWidget*>(m_pStartSpinBox),
                             static_cast<QWidget*>(m_pSpanSlider), static_cast<QWidget*>(m_pEndSpinBox),
                             static_cast<QWidget*>(m_pExtractButton)})
        pWidget->hide();
    pLayout->addWidget(m_pKineticControls);
}

// Takes time points as the span slider holds them and stores the span in the dataset as stream
// frames. The total is asked for with false, over the whole dataset, since the present selection
// is about to be replaced and must not limit the new one.
void CHXSImageWindow::applySpanRule(int nLower, int nUpper)
{
    const QPair<int, int> span =
        HXSWindowRules::kineticSpan(nLower, nUpper, isKineticOverlay(), m_pDataset->getTotalKineticFrames(false));
    m_pDataset->setKineticDurationSpan(span.first, span.second);
}

// Unless its signals are blocked, a changed value comes back through onChangeKineticFrameSlider
// and shows that frame. Callers that have already shown the frame block them first.
void CHXSImageWindow::setFrameControlValue(int nValue)
{
    if (m_pFrameControl)
        m_pFrameControl->setIntValue(nValue);
}

// Returns the former state, which the caller passes back in to restore it. This lets blocked
// sections nest: the timer can release its own block without lifting one set further out.
bool CHXSImageWindow::blockFrameControlSignals(bool bBlock)
{
    return m_pFrameControl ? m_pFrameControl->blockSignals(bBlock) : false;
}

void CHXSImageWindow::onChangeKineticFrameSlider(int nValue)
{
    onChangeKineticFrameNumber(HXSWindowRules::streamFrameOfTimePoint(nValue, isKineticOverlay()));
}

// The slider, the preview timer and the movie recording all show their frames through here. nFrame
// counts stream frames from 1 within the selected span, while currentKineticFrame counts from 0,
// so the frame on screen has the number nCurrent + 1.
void CHXSImageWindow::onChangeKineticFrameNumber(int nFrame)
{
    if (!m_pDataset->IsKineticData())
        return;
    const bool bOverlay = isKineticOverlay();
    int nCurrent = m_pDataset->currentKineticFrame();
    if (bOverlay) {
        const bool bStreaming =
            m_oKineticTimer.isActive() || CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING);
        // While streaming, a step to the neighbouring frame is no jump. With nCurrent = 4, frame 5
        // is shown: a request for 6 differs by 1 and is left to the plain display below, a request
        // for 9 differs by 4 and loads both frames. Frame 1 has no predecessor in the span and is
        // handled as a jump.
        if (!bStreaming || nFrame == 1 || std::abs(nFrame - (nCurrent + 1)) >= 2) {
            // A jump fills both the photograph and the luminescent image of the time point.
            m_pDataset->displayKineticFrame(nFrame + 1);
            // The requested frame comes last so that it ends up as the current one. After the
            // re-read of nCurrent below, the next test then finds it already shown and does not
            // display it again.
            m_pDataset->displayKineticFrame(nFrame);
            refreshView();
        }
        nCurrent = m_pDataset->currentKineticFrame();
    }
    if (nFrame != nCurrent + 1) {
        m_pDataset->displayKineticFrame(nFrame);
        refreshView();
    }
    const SKineticDataInfo info = m_pDataset->getKineticDataInfo();
    const int nControl = m_pFrameControl ? m_pFrameControl->intValue() : 1;
    if (m_pCurrentFrameSpinBox) {
        // Without the block, valueChanged would run onChangeCurrentFrameNumber, which sets the
        // frame control and so leads back into this method.
        const bool bBlocked = m_pCurrentFrameSpinBox->blockSignals(true);
        // Turns the position within the span into a number within the dataset. An overlay span
        // that begins at stream index 20 with the control at 3 gives 20 / 2 + 3 = 13; without an
        // overlay, index 10 gives the same 13.
        m_pCurrentFrameSpinBox->setValue(info.iSpanFirst / (bOverlay ? 2 : 1) + nControl);
        m_pCurrentFrameSpinBox->blockSignals(bBlocked);
    }
    const int nStart = m_pStartSpinBox ? m_pStartSpinBox->value() : 1;
    const int nCurrentValue = m_pCurrentFrameSpinBox ? m_pCurrentFrameSpinBox->value() : 1;
    if (m_pFrameSlider)
        m_pFrameSlider->setToolTip(QStringLiteral("Current frame %1 out of %2 selected frames")
                                       .arg(nCurrentValue - nStart + 1)
                                       .arg(m_pDataset->getTotalLuminKineticFrames(true)));
    if (m_pSpanSlider)
        m_pSpanSlider->setToolTip(QStringLiteral("%1 frames selected out of %2 frames")
                                      .arg(m_pDataset->getTotalLuminKineticFrames(true))
                                      .arg(m_pDataset->getTotalLuminKineticFrames(false)));
    // In an overlay the two indices differ while the photograph is the current frame, so the
    // kinetic window is refreshed for the luminescent frame alone, and not at all without
    // profiles.
    if (kineticProfileSize() > 0 && m_pDataset->currentLuminKineticFrame() == m_pDataset->currentKineticFrame())
        emit signalRefreshKineticWnd();
}

// Reverses the conversion in onChangeKineticFrameNumber: dataset number 13 with an overlay span
// from stream index 20 sets the control to 13 - 10 = 3. The control's signal then shows the frame,
// which is why the measurements are refreshed after it.
void CHXSImageWindow::onChangeCurrentFrameNumber(int nTimePoint)
{
    const SKineticDataInfo info = m_pDataset->getKineticDataInfo();
    setFrameControlValue(nTimePoint - info.iSpanFirst / (isKineticOverlay() ? 2 : 1));
    m_pDataset->onRefreshCurrentFrameMeasurements();
    emit signalRefresh3DPlotWnd();
}

// Measurements and the 3D plot wait for the release of the slider; dragging changes the frame
// without this extra work per step.
void CHXSImageWindow::onReleaseFrameSlider()
{
    if (m_pDataset)
        m_pDataset->onRefreshCurrentFrameMeasurements();
    emit signalRefresh3DPlotWnd();
}

// The busy flag is stored in the dataset's corrections in either case. The tools are told about it
// only if the active window is no sequence window and shows the same click number, compared
// without regard to case, since they may otherwise be showing another dataset.
void CHXSImageWindow::setKineticStreaming(bool bStreaming)
{
    SCorrections* pCorrections = m_pDataset->getToolInfo()->getCorrection();
    pCorrections->bKineticBusy = bStreaming;
    CHXSChildWindow* pActive = getActiveChildWnd();
    if (pActive && !pActive->getIsSequenceWindow() && pActive->getDataset()
        && pActive->getDataset()->getClickNumber().toLower() == m_pDataset->getClickNumber().toLower())
        emit updateCorrectionTools(pCorrections);
}

// Runs for a click and for setPreviewButtonOn with signals let through. Checking starts the timer,
// which then advances the frames in timerEvent; unchecking stops it and brings the frame control
// and the measurements up to date.
void CHXSImageWindow::onKineticPreviewClicked(bool bChecked)
{
    if (!m_pDataset->IsKineticData())
        return;
    updatePreviewButtonIcon();
    if (bChecked) {
        // Accumulated playback goes on from where it stopped, keeping its sums. It begins again at
        // frame 1 with cleared sums at the end of the stream, or when m_bRestart says that the
        // span or the accumulation mode has changed.
        if (isAccumCheckBoxChecked()) {
            setPreviewButtonOn(true, true);
            if (m_pDataset->isEndOfKineticStream()) {
                m_bRestart = true;
                m_pDataset->resetAccumulatedData();
                onChangeKineticFrameNumber(1);
                m_bRestart = false;
            } else if (m_bRestart) {
                m_pDataset->resetAccumulatedData();
                onChangeKineticFrameNumber(1);
                m_bRestart = false;
            }
        } else {
            if (m_pStackedWidget && m_pImagePage)
                m_pStackedWidget->setCurrentWidget(m_pImagePage);
            if (m_pDataset->isEndOfKineticStream())
                onChangeKineticFrameNumber(1);
        }
        // The value is used as an interval in milliseconds. An interval of 0 would fire on each
        // pass of the event loop, hence the lower limit of 1.
        m_oKineticTimer.start(std::max(1, m_pDataset->getKineticFrequency()), this);
        setKineticStreaming(true);
        return;
    }
    m_oKineticTimer.stop();
    // The luminescent index counts from 0 in stream frames, the control from 1 in time points. In
    // an overlay, index 7 gives 7 / 2 + 1 = 4; without one it gives 8.
    setFrameControlValue(m_pDataset->currentLuminKineticFrame() / (isKineticOverlay() ? 2 : 1) + 1);
    m_pDataset->onRefreshCurrentFrameMeasurements();
    setKineticStreaming(false);
}

void CHXSImageWindow::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_oKineticTimer.timerId()) {
        CHXSChildWindow::timerEvent(pEvent);
        return;
    }
    // The index counts from 0, so + 1 is the frame on screen and + 2 the next one. With 10
    // selected frames, index 8 still shows frame 10; index 9 fails the test and ends the preview.
    if (m_pPreviewButton && m_pPreviewButton->isChecked()
        && m_pDataset->currentKineticFrame() + 1 < m_pDataset->getTotalKineticFrames(true)) {
        onChangeKineticFrameNumber(m_pDataset->currentKineticFrame() + 2);
        // The frame has just been shown. An open signal would send the new control value through
        // onChangeKineticFrameSlider and request a frame a second time.
        const bool bBlocked = blockFrameControlSignals(true);
        setFrameControlValue(m_pDataset->currentLuminKineticFrame() / (isKineticOverlay() ? 2 : 1) + 1);
        blockFrameControlSignals(bBlocked);
        return;
    }
    // The signal has to get through here: toggled runs onKineticPreviewClicked, which stops the
    // timer. With it blocked, the timer would keep firing.
    setPreviewButtonOn(false, false);
}

// With bBlockEmittedSignal the button merely shows the state; without it a change of state also
// starts or stops the preview through onKineticPreviewClicked. A button already in the requested
// state emits nothing in either case.
void CHXSImageWindow::setPreviewButtonOn(bool bChecked, bool bBlockEmittedSignal)
{
    if (!m_pDataset->IsKineticData() || !m_pPreviewButton)
        return;
    const bool bWasBlocked = bBlockEmittedSignal ? m_pPreviewButton->blockSignals(true) : m_pPreviewButton->signalsBlocked();
    m_pPreviewButton->setChecked(bChecked);
    if (!bChecked)
        setFrameControlValue(m_pDataset->currentLuminKineticFrame() / (isKineticOverlay() ? 2 : 1) + 1);
    if (bBlockEmittedSignal)
        m_pPreviewButton->blockSignals(bWasBlocked);
    // Called directly because a blocked toggled signal does not reach the handler that would
    // otherwise update the icon and the enabled controls.
    updatePreviewButtonIcon();
}

// The button can be checked without a running preview, as during a movie recording.
// bCheckTriggerControlled asks for the timer as well and so tells the two apart.
bool CHXSImageWindow::isPreviewButtonOn(bool bCheckTriggerControlled)
{
    if (!m_pDataset || !m_pDataset->IsKineticData() || !m_pPreviewButton)
        return false;
    if (bCheckTriggerControlled)
        return m_pPreviewButton->isChecked() && m_oKineticTimer.isActive();
    return m_pPreviewButton->isChecked();
}

// Besides the icon, this sets which controls can be used. Span editing is locked during playback
// and during accumulation, the accumulation box and extraction during playback alone. Controls not
// created yet are skipped.
void CHXSImageWindow::updatePreviewButtonIcon()
{
    if (!m_pDataset->IsKineticData() || !m_pPreviewButton)
        return;
    const bool bPlaying = m_pPreviewButton->isChecked();
    const bool bSpanEnabled = !bPlaying && !isAccumCheckBoxChecked();
    if (m_pAccumCheckBox)
        m_pAccumCheckBox->setEnabled(!bPlaying);
    if (m_pExtractButton)
        m_pExtractButton->setEnabled(!bPlaying);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pStartSpinBox), static_cast<QWidget*>(m_pEndSpinBox),
                             static_cast<QWidget*>(m_pSpanSlider)})
        if (pWidget)
            pWidget->setEnabled(bSpanEnabled);
    m_pPreviewButton->setIcon(QIcon(bPlaying ? QStringLiteral(":/Resource/stop_blue.xpm")
                                             : QStringLiteral(":/Resource/play_green.xpm")));
}

// Hiding the editing controls does not reset the selection: the dataset keeps its span, and
// playback and export stay limited to it.
void CHXSImageWindow::onToggleHideButton(bool bStatus)
{
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pStartSpinBox), static_cast<QWidget*>(m_pSpanSlider),
                             static_cast<QWidget*>(m_pEndSpinBox), static_cast<QWidget*>(m_pExtractButton)})
        if (pWidget)
            pWidget->setVisible(bStatus);
    if (kineticProfileSize() > 0)
        emit signalRefreshKineticWnd();
}

void CHXSImageWindow::onChangeLowerSpan(int nValue)
{
    changeSpanEdge(true, nValue);
}

void CHXSImageWindow::onChangeUpperSpan(int nValue)
{
    changeSpanEdge(false, nValue);
}

// Moves one end of the span and tries to keep the same picture on screen by working out its new
// position, counted from the new start.
void CHXSImageWindow::changeSpanEdge(bool bLower, int nValue)
{
    if (!m_pStartSpinBox || !m_pEndSpinBox || !m_pSpanSlider)
        return;
    (bLower ? m_pStartSpinBox : m_pEndSpinBox)->setValue(nValue);
    const int s = m_pStartSpinBox->value();
    const int e = m_pEndSpinBox->value();
    // Must be read before applySpanRule replaces the span. nCurrent is relative to the old start,
    // so the two together give the frame's index within the dataset.
    const int nOldStart = m_pDataset->getKineticDataInfo().iSpanFirst;
    const int nCurrent = m_pDataset->currentKineticFrame();
    const int nCurrentValue = m_pCurrentFrameSpinBox ? m_pCurrentFrameSpinBox->value() : s;
    applySpanRule(m_pSpanSlider->lowerValue(), m_pSpanSlider->upperValue());
    // With the current number at 13, moving the start from 11 to 5 turns position 3 into 13 - 5 +
    // 1 = 9, which is the same frame.
    int nFrameValue = nCurrentValue - s + 1;
    if (bLower) {
        // The shown frame fell below the new start: show the first frame.
        const int nLower = HXSWindowRules::streamFrameOfTimePoint(m_pSpanSlider->lowerValue(), isKineticOverlay());
        if (nLower > nCurrent + nOldStart)
            nFrameValue = 1;
    } else {
        // The shown frame lies past the new end: show the last frame.
        const int nUpper = HXSWindowRules::kineticSpan(m_pSpanSlider->lowerValue(), m_pSpanSlider->upperValue(),
                                                       isKineticOverlay(), m_pDataset->getTotalKineticFrames(false))
                               .second;
        if (nUpper < nCurrent + nOldStart)
            nFrameValue = e - s;
    }
    applySpanToFrameControls(s, e, nFrameValue);
}

// After a span edge moved: the frame controls cover frames s..e, the shown frame becomes nFrameValue
// (counted from the span's start), and everything computed over the old span is stale.
void CHXSImageWindow::applySpanToFrameControls(int s, int e, int nFrameValue)
{
    // The control counts from 1 within the span: frames 11 to 20 give the range 1..10. The range
    // comes before the value, so that the new position is not judged by the old limits.
    if (m_pFrameControl)
        m_pFrameControl->setIntRangeWithUpdateStats(1, e - s + 1, true);
    setFrameControlValue(nFrameValue);
    // This box keeps counting within the dataset, so its limits are the span's ends themselves.
    if (m_pCurrentFrameSpinBox)
        m_pCurrentFrameSpinBox->setRange(s, e);
    if (kineticProfileSize() > 0)
        emit signalRefreshKineticWnd();
    // Makes the next accumulated playback begin at the first frame, since sums over the old span
    // do not fit the new one.
    m_bRestart = true;
    SKineticDataInfo info = m_pDataset->getKineticDataInfo();
    info.bAccumColorsStale = true;
    // info is a local copy, so the changed flag takes effect only once it is written back.
    m_pDataset->setKineticDataInfo(info);
    if (CROIManager* pManager = m_pDataset->roiManager())
        pManager->setMeasurementInvalid(nullptr);
}

void CHXSImageWindow::onAccumCheckBoxClicked(bool bValue)
{
    QList<QWidget*> lstControls = {m_pFrameSlider, m_pCurrentFrameSpinBox, m_pSpanSlider,
                                   m_pStartSpinBox, m_pEndSpinBox,         m_pInfoButton};
    if (bValue) {
        // The colour settings are calculated on first use after a span change. The flag is tested
        // again afterwards because it stays set when the calculation yields nothing.
        if (m_pDataset->getKineticDataInfo().bAccumColorsStale) {
            m_pDataset->calculateAccumColorSettings();
            if (m_pDataset->getKineticDataInfo().bAccumColorsStale) {
                // Nothing could be accumulated: the box unchecks itself (its handler runs again).
                if (m_pAccumCheckBox)
                    m_pAccumCheckBox->setChecked(false);
                return;
            }
        }
        m_pDataset->setAccumulationMode(true);
        m_pDataset->updateAccumulatedImage(false);
        refreshImageView();
        // Frame and span controls are locked while the sum is shown. The preview button is not in
        // the list, so accumulation can still be played.
        for (QWidget* pWidget : lstControls)
            if (pWidget)
                pWidget->setEnabled(false);
        enableUnits(false);
        if (m_pUnitsBox)
            m_pUnitsBox->setItemText(m_pUnitsBox->currentIndex(), QStringLiteral("Counts"));
        m_bRestart = true;
    } else {
        m_pDataset->setAccumulationMode(false);
        // Replaces the sum with the single luminescent frame that was current; + 1 turns the index
        // from 0 into a frame number from 1.
        m_pDataset->displayKineticFrame(m_pDataset->currentLuminKineticFrame() + 1);
        refreshImageView();
        selChangedImageType(m_pDisplayBox ? m_pDisplayBox->currentIndex() : 0);
        for (QWidget* pWidget : lstControls)
            if (pWidget)
                pWidget->setEnabled(true);
        enableUnits(true);
        refreshImageView();
    }
    emit showPalettes(m_bImageViewShown, false);
}

void CHXSImageWindow::setAccumCheckBoxChecked(bool bValue)
{
    if (m_pAccumCheckBox)
        m_pAccumCheckBox->setChecked(bValue);
    // Set directly as well, because the box may not exist, and a box that already has this state
    // emits no signal.
    m_pDataset->setAccumulationMode(bValue);
}

bool CHXSImageWindow::isAccumCheckBoxChecked()
{
    return m_pAccumCheckBox && m_pAccumCheckBox->isChecked();
}
