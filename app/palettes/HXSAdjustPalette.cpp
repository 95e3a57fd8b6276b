/*
 * Connects the image adjustment palette with the data windows: changes made in its controls go out
 * to the active window, and notifications from the application set the palette's own state. Most
 * handlers read their control and pass the value through toWindow, which looks up the active
 * window at that moment and does nothing when there is none. The slider and spin box pairs are
 * tied together once, in init, which needs the form's widgets to exist already. Smoothing and
 * binning changes run under a wait cursor. The title, sliders and manual button of the colour
 * scale depend on three things together: the current dataset, the current sequence and the
 * individual check box.
 */
#include "palettes/HXSAdjustPalette.h"

#include "application/HXSApplication.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/process/EventServing.h"
#include "palettes/HXSColorBarSliderSpin.h"
#include "palettes/HXSPaletteApp.h"
#include "ui_CHXSAdjustPalette.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The position in this list is what the window receives as smoothing value, so the order matters.
// Index 0 is no smoothing and index i stands for a square of 2i+1: index 3 is 7x7.
const QStringList CHXSAdjustPalette::strSmoothingCBValues = {
    QStringLiteral("None"),  QStringLiteral("3x3"),   QStringLiteral("5x5"),   QStringLiteral("7x7"),
    QStringLiteral("9x9"),   QStringLiteral("11x11"), QStringLiteral("13x13"), QStringLiteral("15x15")};

namespace {

// Shows the wait cursor while pending non-input events run; taken away on every way out.
class BusyCursor {
public:
    BusyCursor()
    {
        CHXUtilityFns::setCursor(Qt::WaitCursor);
        // Lets the cursor and pending repaints appear before the long work starts. User input is
        // held back, so no second change can begin in the middle of this one.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    }
    ~BusyCursor() { CHXUtilityFns::restoreCursor(); }
    // A copy would restore the cursor a second time for a single setCursor.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

CHXSAdjustPalette::CHXSAdjustPalette(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(new Ui::CHXSAdjustPalette)
{
    // Has to come before init, which uses the form's widgets without testing them.
    m_pUi->setupUi(this);
    setModal(bModal);
    init();
}

CHXSAdjustPalette::~CHXSAdjustPalette()
{
    m_pUi->m_pSmoothingCB->clear();
    m_pUi->m_pBinningCB->clear();
    // Frees only the structure that holds the pointers. The widgets themselves are children of the
    // dialog and go with it.
    delete m_pUi;
}

// Runs the call at once on the active data window. The window is used again afterwards, so the
// call must not destroy it. A sequence window is refreshed after the call, so that the refresh
// already sees the new value.
void CHXSAdjustPalette::toWindow(const std::function<void(CHXSChildWindow*)>& call)
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (!pWindow)
        return;
    call(pWindow);
    if (pWindow->getIsSequenceWindow())
        pWindow->updateSequenceUnit();
}

void CHXSAdjustPalette::init()
{
    Ui::CHXSAdjustPalette& u = *m_pUi;
    // Smaller font for the palette and its read-outs.
    QFont oFont = font();
    // Two points smaller than the dialog's font: 9 becomes 7. The labels are set one by one below,
    // so that a label with a font of its own follows too.
    oFont.setPointSize(oFont.pointSize() - 2);
    setFont(oFont);
    for (QLabel* pLabel : {u.m_pAtPosLabel, u.m_pImageDataLabel, u.m_pDataUnit, u.m_pUnitLabel, u.m_pImageDataLabel_1,
                           u.m_pImageLabel, u.m_pBinningLbl, u.m_pDistLabel, u.m_pDistValueLabel, u.m_pMinLabel,
                           u.m_pMaxLabel, u.m_pBrightnessLabel, u.m_pGammaLabel, u.m_pOpacityLabel})
        pLabel->setFont(oFont);
    // Sizes.
    u.m_pMinSpinBox->setMinimumWidth(70);
    u.m_pMaxSpinBox->setMinimumWidth(70);
    u.buttonGroup1->setFixedWidth(290);
    u.m_pColorScaleGroup->setFixedWidth(290);
    u.m_pBinningCB->setFixedWidth(55);
    u.m_pSmoothingCB->setFixedWidth(70);
    // The application's notifications.
    if (CHXSApplication* pApp = hxpalettes::application()) {
        // Without an application object the palette is still built, but it does not follow dataset
        // or sequence changes.
        connect(pApp, &CHXSApplication::datasetChanged, this, &CHXSAdjustPalette::onDatasetChanged);
        connect(pApp, &CHXSApplication::sequenceChanged, this, &CHXSAdjustPalette::onSequenceChanged);
        connect(pApp, &CHXSApplication::sequenceAdded, this, &CHXSAdjustPalette::updateColorScaleOption);
    }
    // Contrast.
    u.m_pGammaSpinBox->setDecimals(1);
    u.m_pGammaSpinBox->setFloatDomain(true);
    u.m_pGammaSpinBox->setSingleStep(0.1);
    m_pGammaSSCombo = new CHXSSliderSpinCombo(this);
    m_pGammaSSCombo->setObjectName(QStringLiteral("CHXSSliderSpinCombo"));
    m_pGammaSSCombo->setSliderControl(u.m_pGammaSlider, true);
    m_pGammaSSCombo->setSpinBoxControl(u.m_pGammaSpinBox);
    m_pGammaSSCombo->setUpdateView(true);
    m_pGammaSSCombo->setFloatRangeWithUpdateStats(0.0f, 100.0f, true);
    m_pGammaSSCombo->setFloatDisplayPrecision(1);
    m_pGammaSSCombo->setFloatValue(0.0f);
    // Connected after the starting value is set, so building the palette sends no gamma change to
    // a window. The brightness and opacity pairs below keep the same order.
    connect(m_pGammaSSCombo, &CHXSSliderSpinCombo::floatValueChanged, this, &CHXSAdjustPalette::onGammaChanged);
    // Brightness and opacity.
    const struct {
        QSlider* pSlider;
        QDoubleSpinBoxEx* pSpin;
        // Address of the member that will hold the combo, so the loop can fill a different member
        // for each row of the table.
        CHXSSliderSpinCombo** ppCombo;
        int nMin;
        int nMax;
        // The handler differs per row; a member pointer lets both rows share one connect call.
        void (CHXSAdjustPalette::*slot)(int);
    } kIntCombos[2] = {
        {u.m_pBrightnessSlider, u.m_pBrightnessSpinBox, &m_pBrightnessSSCombo, 10, 500, &CHXSAdjustPalette::onBrightnessChanged},
        {u.m_pOpacitySlider, u.m_pOpacitySpinBox, &m_pOpacitySSCombo, 0, 100, &CHXSAdjustPalette::onOpacityChanged}};
    for (const auto& k : kIntCombos) {
        k.pSlider->setRange(k.nMin, k.nMax);
        k.pSlider->setSingleStep(1);
        k.pSpin->setRange(k.nMin, k.nMax);
        k.pSpin->setSingleStep(1.0);
        k.pSpin->setDecimals(0);
        auto* pCombo = new CHXSSliderSpinCombo(this);
        pCombo->setObjectName(QStringLiteral("CHXSSliderSpinCombo"));
        pCombo->setSliderControl(k.pSlider, true);
        pCombo->setSpinBoxControl(k.pSpin);
        pCombo->setUpdateView(true);
        pCombo->setIntRangeWithUpdateStats(k.nMin, k.nMax, true);
        pCombo->setIntValue(0);
        connect(pCombo, &CHXSSliderSpinCombo::intValueChanged, this, k.slot);
        *k.ppCombo = pCombo;
    }
    // Colour tables.
    for (const QString& strName : HXSGlobalConstants::g_strColorTable)
        u.m_pCLUTComboxBox->addItem(strName);
    // The colour-scale limits.
    const struct {
        // Minimum and maximum are built alike and differ only in this table. The two output
        // addresses receive the combo and its slider, which setSlidersEnabled needs later.
        CHXSColorBarSliderSpin** ppCombo;
        CHXSColorBarSlider** ppSlider;
        const char* pszSliderName;
        int nRow;
        QDoubleSpinBoxEx* pSpin;
    } kLimits[2] = {{&m_pMinSSCombo, &m_pMinColorSlider, "m_pMinColorSlider", 0, u.m_pMinSpinBox},
                    {&m_pMaxSSCombo, &m_pMaxColorSlider, "m_pMaxColorSlider", 1, u.m_pMaxSpinBox}};
    for (const auto& k : kLimits) {
        auto* pCombo = new CHXSColorBarSliderSpin(this);
        pCombo->setObjectName(QStringLiteral("CHXSColourBarSliderSpin"));
        // The pair is given an integer and a float range with the same limits, since both the
        // integer and the float signals are connected below.
        pCombo->setIntRangeWithUpdateStats(0, 100000, true);
        pCombo->setFloatRangeWithUpdateStats(0.0f, 100000.0f, true);
        auto* pSlider = new CHXSColorBarSlider(u.m_pColorScaleGroup, k.pszSliderName);
        pSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pSlider->setFocusPolicy(Qt::ClickFocus);
        pSlider->setOrientation(Qt::Horizontal);
        pSlider->setTickInterval(0);
        // Unlike the spin boxes, the sliders are not part of the form. They are created here and
        // put into column 1 of its grid, the minimum in row 0 and the maximum in row 1.
        u.gridLayout2->addWidget(pSlider, k.nRow, 1);
        pCombo->setSliderControl(pSlider, true);
        pCombo->setSpinBoxControl(k.pSpin);
        // A limit is committed once, on Return or when the box loses the focus: sent on every
        // keystroke, each partial number ("4", "43") reached the window, whose answer rewrote
        // the box while the user was still typing.
        k.pSpin->setKeyboardTracking(false);
        *k.ppCombo = pCombo;
        *k.ppSlider = pSlider;
    }
    // Return in the maximum spin box is announced by the maximum combo.
    u.m_pMaxSpinBox->installEventFilter(m_pMaxSSCombo);
    // Colour bar.
    auto* pPixmapLayout = new QVBoxLayout(u.m_pGLPalettePixmapFrame);
    pPixmapLayout->setObjectName(QStringLiteral("PixmapLayout"));
    pPixmapLayout->setContentsMargins(0, 0, 0, 0);
    pPixmapLayout->setSpacing(0);
    m_pPalettePixmapView = new CHXSPalettePixmapView(u.m_pGLPalettePixmapFrame);
    pPixmapLayout->addWidget(m_pPalettePixmapView, 1);
    // Smoothing.
    u.m_pSmoothingCB->clear();
    u.m_pSmoothingCB->addItems(strSmoothingCBValues);
    // Colour-scale and kinetic connections.
    connect(m_pMinSSCombo, &CHXSSliderSpinCombo::intValueChanged, this, &CHXSAdjustPalette::onChangeValueMinSpinBox);
    connect(m_pMinSSCombo, &CHXSSliderSpinCombo::intSliderValueChanged, this, &CHXSAdjustPalette::onChangeValueMinSlider);
    connect(m_pMinSSCombo, &CHXSSliderSpinCombo::floatValueChanged, this,
            &CHXSAdjustPalette::onChangeFloatValueMinSpinBox);
    connect(m_pMinSSCombo, &CHXSSliderSpinCombo::floatSliderValueChanged, this,
            &CHXSAdjustPalette::onChangeFloatValueMinSlider);
    connect(m_pMaxSSCombo, &CHXSSliderSpinCombo::intValueChanged, this, &CHXSAdjustPalette::onChangeValueMaxSpinBox);
    connect(m_pMaxSSCombo, &CHXSSliderSpinCombo::intSliderValueChanged, this, &CHXSAdjustPalette::onChangeValueMaxSlider);
    connect(m_pMaxSSCombo, &CHXSSliderSpinCombo::floatValueChanged, this,
            &CHXSAdjustPalette::onChangeFloatValueMaxSpinBox);
    connect(m_pMaxSSCombo, &CHXSSliderSpinCombo::floatSliderValueChanged, this,
            &CHXSAdjustPalette::onChangeFloatValueMaxSlider);
    connect(m_pMaxSSCombo, &CHXSSliderSpinCombo::returnPressSignal, this, &CHXSAdjustPalette::onReturnPressMaxSpinBox);
    connect(u.m_pKineticPlotButton2, &QToolButton::clicked, this, &CHXSAdjustPalette::onClickKineticToolBtn2);
    // Stays hidden until onDatasetChanged meets a kinetic dataset.
    u.m_pKineticPlotButton2->hide();
}

// ---- Accessors ------------------------------------------------------------------------------------

QCheckBox* CHXSAdjustPalette::individualCheckBox() const
{
    // The widgets handed out by these accessors still belong to the palette: callers must not
    // delete them or use them after the palette is gone.
    return m_pUi->m_pIndividualCheckBox;
}

QDoubleSpinBoxEx* CHXSAdjustPalette::minSpinBox() const
{
    return m_pUi->m_pMinSpinBox;
}

QDoubleSpinBoxEx* CHXSAdjustPalette::maxSpinBox() const
{
    return m_pUi->m_pMaxSpinBox;
}

QComboBox* CHXSAdjustPalette::binningComboBox() const
{
    return m_pUi->m_pBinningCB;
}

QComboBox* CHXSAdjustPalette::smoothingComboBox() const
{
    return m_pUi->m_pSmoothingCB;
}

QComboBox* CHXSAdjustPalette::colorTableComboBox() const
{
    return m_pUi->m_pCLUTComboxBox;
}

QComboBox* CHXSAdjustPalette::unitsComboBox() const
{
    return m_pUi->m_pUnitsCB;
}

QRadioButton* CHXSAdjustPalette::autoRadioButton() const
{
    return m_pUi->m_pAutoRadioButton;
}

QRadioButton* CHXSAdjustPalette::fullRadioButton() const
{
    return m_pUi->m_pFullRadioButton;
}

QRadioButton* CHXSAdjustPalette::manualRadioButton() const
{
    return m_pUi->m_pManualRadioButton;
}

QGroupBox* CHXSAdjustPalette::colorScaleGroup() const
{
    return m_pUi->m_pColorScaleGroup;
}

QLabel* CHXSAdjustPalette::label(const char* pszName) const
{
    // Searches by object name and returns null when no label has it, so callers have to test the
    // result. toolButton works the same way.
    return findChild<QLabel*>(QString::fromLatin1(pszName));
}

QToolButton* CHXSAdjustPalette::toolButton(const char* pszName) const
{
    return findChild<QToolButton*>(QString::fromLatin1(pszName));
}

void CHXSAdjustPalette::setKineticPlotBtn2State(bool bChecked)
{
    // setChecked does not emit clicked(), so showing a state here does not call
    // onClickKineticToolBtn2 and switch the plot.
    m_pUi->m_pKineticPlotButton2->setChecked(bChecked);
}

// ---- Forwarding handlers -----------------------------------------------------------------------------

void CHXSAdjustPalette::onSelChangeCLUTComboBox(int nIndex)
{
    toWindow([nIndex](CHXSChildWindow* w) { w->onSelChangeCLUTComboBox(nIndex); });
}

void CHXSAdjustPalette::onClickReverseCheckBox()
{
    // The state is read before the call and captured by value; the window gets a plain bool and
    // has no need to know the check box.
    const bool b = m_pUi->m_pReverseCheckBox->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickReverseCheckBox(b); });
}

void CHXSAdjustPalette::onClickLogCheckBox()
{
    const bool b = m_pUi->m_pLogCheckBox->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickLogCheckBox(b); });
}

void CHXSAdjustPalette::onClickAutoButton()
{
    const bool b = m_pUi->m_pAutoRadioButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickAutoOption(b); });
}

void CHXSAdjustPalette::onClickFullButton()
{
    const bool b = m_pUi->m_pFullRadioButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickFullOption(b); });
}

void CHXSAdjustPalette::onClickManualButton()
{
    const bool b = m_pUi->m_pManualRadioButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickManualOption(b); });
}

void CHXSAdjustPalette::onBrightnessChanged(int nValue)
{
    toWindow([nValue](CHXSChildWindow* w) { w->onValueChangeBrightness(nValue); });
}

void CHXSAdjustPalette::onGammaChanged(float fValue)
{
    toWindow([fValue](CHXSChildWindow* w) { w->onValueChangeGamma(fValue); });
}

void CHXSAdjustPalette::onOpacityChanged(int nValue)
{
    toWindow([nValue](CHXSChildWindow* w) { w->onValueChangeOpacity(nValue); });
}

void CHXSAdjustPalette::onCheckImageMinMax()
{
    const bool b = m_pUi->m_pDisplayImgMinMaxBtn->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onCheckImageMinMax(b); });
}

void CHXSAdjustPalette::onCheckColorMinMax()
{
    const bool b = m_pUi->m_pDisplayCBMinMaxBtn->isChecked();
    // One button switches both the limits and the colour bar, so the two are always sent with the
    // same state.
    toWindow([b](CHXSChildWindow* w) {
        w->onCheckColorMinMax(b);
        w->onCheckColorBar(b);
    });
}

void CHXSAdjustPalette::onCheckGrid()
{
    // The grid is switched by the image information palette's draw-grid button; this palette has no grid control.
}

void CHXSAdjustPalette::onClickZoomOut()
{
    toWindow([](CHXSChildWindow* w) { w->onClickZoomOut(); });
}

void CHXSAdjustPalette::onClickZoomIn()
{
    toWindow([](CHXSChildWindow* w) { w->onClickZoomIn(); });
}

void CHXSAdjustPalette::onClickResetZoom()
{
    toWindow([](CHXSChildWindow* w) { w->onResetClick(); });
}

void CHXSAdjustPalette::onClickZoomByRect()
{
    const bool b = m_pUi->m_pZoomRectButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickZoomByRect(b); });
}

void CHXSAdjustPalette::onPanButtonClicked()
{
    const bool b = m_pUi->m_pPanButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onClickPanButton(b); });
}

void CHXSAdjustPalette::onClickCropToolBtn()
{
    const bool b = m_pUi->m_pCropButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->onCropImageClick(b); });
}

// The line profile and the distance tool exclude each other: whichever button is clicked, the
// other is unchecked and its tool told to stop. The profile goes through the application, the
// distance through the active window.
void CHXSAdjustPalette::onClickProfileToolBtn()
{
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->onLineProfileClick(m_pUi->m_pProfileButton->isChecked());
    // Unchecking in code emits no clicked(), so the other tool has to be stopped explicitly, as
    // the next line does.
    m_pUi->m_pDistButton->setChecked(false);
    toWindow([](CHXSChildWindow* w) { w->measureDistance(false); });
}

void CHXSAdjustPalette::onClickDistToolBtn()
{
    const bool b = m_pUi->m_pDistButton->isChecked();
    toWindow([b](CHXSChildWindow* w) { w->measureDistance(b); });
    m_pUi->m_pProfileButton->setChecked(false);
    // Sent even when the distance button was just switched off, so the line profile is off after
    // every click on it.
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->onLineProfileClick(false);
}

void CHXSAdjustPalette::onClickKineticToolBtn2()
{
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->onKineticPlotClick(m_pUi->m_pKineticPlotButton2->isChecked());
}

void CHXSAdjustPalette::updateCLUTPixmap()
{
    // The preview exists only once init has built it; before that there is nothing to paint.
    if (!m_pPalettePixmapView)
        return;
    // The position in the colour table box is cast straight to the enumeration, so the order of
    // g_strColorTable, which fills the box, has to agree with tag_ecolortable.
    m_pPalettePixmapView->setPaletteCT(
        static_cast<HXS_COLORTABLE_TYPES>(getCTTypeForCLUT(static_cast<tag_ecolortable>(m_pUi->m_pCLUTComboxBox->currentIndex()))),
        0.0f, 1.0f);
    m_pPalettePixmapView->setPaletteCTReverse(m_pUi->m_pReverseCheckBox->isChecked());
    m_pPalettePixmapView->update();
}

// Goes round toWindow because sequence windows are to be left alone here. The index is ignored;
// the unit is passed on by its text.
void CHXSAdjustPalette::onUnitChange(int)
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    if (pWindow && !pWindow->getIsSequenceWindow())
        pWindow->updateDisplayUnit(m_pUi->m_pUnitsCB->currentText());
}

// ---- Smoothing and binning -------------------------------------------------------------------------

void CHXSAdjustPalette::applySmoothing(int nIndex)
{
    // Declared first, so pending events are served before toWindow looks up the window, and the
    // cursor is restored only after the window has finished.
    const BusyCursor cursor;
    toWindow([nIndex](CHXSChildWindow* w) { w->onSmoothingValueChanged(nIndex); });
}

void CHXSAdjustPalette::onSelChngSmoothingCB(int nIndex)
{
    applySmoothing(nIndex);
}

void CHXSAdjustPalette::onSelChngSmoothingCB(const QString&)
{
    // The text is not parsed: the current index already is the value the window expects.
    applySmoothing(m_pUi->m_pSmoothingCB->currentIndex());
}

void CHXSAdjustPalette::onClickUndoSmoothing()
{
    m_pUi->m_pSmoothingCB->setCurrentIndex(0);
    // Called directly, because a box already standing at index 0 emits no change and the window
    // would not hear of the undo.
    onSelChngSmoothingCB(0);
}

// Lists powers of two up to half the given binning, then the binning itself, marked "(*)", and its
// doublings up to ten times its value. For 4 this gives 1, 2, 4 (*), 8, 16, 32; for 3 it gives 1,
// 3 (*), 6, 12, 24.
QStringList CHXSAdjustPalette::getApplicableBinningValues(int nBinning)
{
    QStringList lst;
    // Zero must not reach the second loop: doubling 0 stays 0 and the loop would never end.
    if (nBinning <= 0)
        return lst;
    for (int v = 1; v <= nBinning / 2; v *= 2)
        lst << QString::asprintf("%d", v);
    // Counted in 64 bits, since ten times a large int binning would not fit into an int.
    for (long long v = nBinning; v <= 10LL * nBinning; v *= 2)
        lst << (v == nBinning ? QString::asprintf("%d (*)", nBinning) : QString::asprintf("%lld", v));
    return lst;
}

// Replaces the entries without choosing one by value; mapBinningValueToCBIndex does that when
// asked to select.
void CHXSAdjustPalette::setApplicableBinningValues(const QStringList& lstValues)
{
    m_pUi->m_pBinningCB->clear();
    m_pUi->m_pBinningCB->addItems(lstValues);
}

void CHXSAdjustPalette::setApplicableBinningValuesToCB(int nBinning)
{
    setApplicableBinningValues(getApplicableBinningValues(nBinning));
}

namespace {
// The binning value of an entry: its text before "(*)", blanks allowed; false when no number.
bool binningOf(QString strText, int* pnValue)
{
    // "4 (*)" is cut to "4 ", trimmed and read as 4. On failure the output is set to 0, so callers
    // must go by the returned flag and not by the number.
    const int nMark = strText.indexOf(QStringLiteral("(*)"));
    if (nMark >= 0)
        strText = strText.left(nMark);
    bool bOk = false;
    *pnValue = strText.trimmed().toInt(&bOk, 10);
    return bOk;
}
} // namespace

// Finds the first entry whose number equals nValue, marked or not, and returns its index, or -1
// when there is none. The box is changed only when bSelect is set and an entry was found.
int CHXSAdjustPalette::mapBinningValueToCBIndex(int nValue, bool bSelect)
{
    QComboBox* pCombo = m_pUi->m_pBinningCB;
    for (int i = 0; i < pCombo->count(); ++i) {
        int n = 0;
        if (binningOf(pCombo->itemText(i), &n) && n == nValue) {
            if (bSelect)
                pCombo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void CHXSAdjustPalette::applyBinningText(QString strText)
{
    const BusyCursor cursor;
    int nValue = 0;
    // A text without a number sends nothing to the window.
    if (binningOf(strText, &nValue))
        toWindow([nValue](CHXSChildWindow* w) { w->onBinningValueChanged(nValue); });
}

void CHXSAdjustPalette::onSelChngBinningCB(int nIndex)
{
    // An index outside the list, such as the -1 of an empty box, gives an empty text and is
    // dropped as not a number.
    applyBinningText(m_pUi->m_pBinningCB->itemText(nIndex));
}

void CHXSAdjustPalette::onSelChngBinningCB(const QString& strText)
{
    applyBinningText(strText);
}

// Goes back to the entry marked "(*)", the binning the list was made for. A list without the mark
// is left as it is.
void CHXSAdjustPalette::onClickUndoBinning()
{
    QComboBox* pCombo = m_pUi->m_pBinningCB;
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemText(i).contains(QStringLiteral("(*)"))) {
            pCombo->setCurrentIndex(i);
            // Called directly for the same reason as in onClickUndoSmoothing: selecting the
            // current entry again emits nothing.
            onSelChngBinningCB(i);
            return;
        }
    }
}

// ---- Individual and aggregate colour scale ---------------------------------------------------------

void CHXSAdjustPalette::setSlidersEnabled(bool bEnabled)
{
    // The sliders' signals are held back until the function returns, so enabling or disabling them
    // cannot be taken for a change of the limits.
    const QSignalBlocker b1(m_pMinColorSlider);
    const QSignalBlocker b2(m_pMaxColorSlider);
    m_pMinColorSlider->setEnabled(bEnabled);
    m_pMaxColorSlider->setEnabled(bEnabled);
}

// Any state other than unchecked means individual scaling. The title and the manual button change
// for every window, while the sliders and the window's own option change only for a sequence
// window.
void CHXSAdjustPalette::onIndividualCheckBoxStateChanged(int nState)
{
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    const bool bSequenceWindow = pWindow && pWindow->getIsSequenceWindow();
    if (nState != 0) {
        m_pUi->m_pManualRadioButton->setEnabled(false);
        m_pUi->m_pColorScaleGroup->setTitle(tr("Individual Color Scale"));
        if (bSequenceWindow) {
            setSlidersEnabled(false);
            pWindow->onClickIndividualOption(true);
            // This path does not use toWindow, so the refresh of the sequence has to be asked for
            // here, after the option has been set.
            pWindow->updateSequenceUnit();
        }
        return;
    }
    m_pUi->m_pManualRadioButton->setEnabled(true);
    m_pUi->m_pColorScaleGroup->setTitle(tr("Aggregate Color Scale"));
    if (bSequenceWindow) {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        // A sequence of photographs only keeps its sliders disabled in aggregate mode too. Without
        // a sequence dataset they are enabled.
        setSlidersEnabled(!(pSequence && pSequence->isPhotoOnlySequence()));
        pWindow->onClickIndividualOption(false);
        pWindow->updateSequenceUnit();
    }
}

// Sets the palette up for a single dataset. A null dataset changes nothing, so the previous state
// remains.
void CHXSAdjustPalette::onDatasetChanged(CHXSDataset* pDataset)
{
    if (!pDataset)
        return;
    m_pUi->m_pKineticPlotButton2->hide();
    if (pDataset->IsKineticData())
        m_pUi->m_pKineticPlotButton2->show();
    m_pUi->m_pManualRadioButton->setEnabled(true);
    m_pUi->m_pColorScaleGroup->setTitle(tr("Color Scale"));
    // The box is disabled but keeps its check mark, which onSequenceChanged reads again when a
    // sequence comes back.
    m_pUi->m_pIndividualCheckBox->setEnabled(false);
    setSlidersEnabled(true);
}

void CHXSAdjustPalette::onSequenceChanged(CHXSSequenceDataset* pSequence)
{
    m_pUi->m_pKineticPlotButton2->hide();
    // No sequence means the same colour scale state as a single dataset: manual allowed, sliders
    // enabled, individual scaling not offered.
    if (!pSequence) {
        m_pUi->m_pManualRadioButton->setEnabled(true);
        m_pUi->m_pColorScaleGroup->setTitle(tr("Color Scale"));
        m_pUi->m_pIndividualCheckBox->setEnabled(false);
        setSlidersEnabled(true);
        return;
    }
    m_pUi->m_pIndividualCheckBox->setEnabled(true);
    m_pUi->m_pColorScaleGroup->setTitle(tr("Aggregate Color Scale"));
    // The sliders are usable only when scaling is aggregate and the sequence holds more than
    // photographs.
    setSlidersEnabled(!(m_pUi->m_pIndividualCheckBox->isChecked() || pSequence->isPhotoOnlySequence()));
    setStatus(pSequence->getImageAdjust(), true);
    if (m_pUi->m_pIndividualCheckBox->isChecked()) {
        m_pUi->m_pColorScaleGroup->setTitle(tr("Individual Color Scale"));
        // The box has not just been toggled, so no state change will arrive by itself. The handler
        // is called directly to disable the manual button and tell the window, after setStatus has
        // loaded the sequence's adjustments.
        onIndividualCheckBoxStateChanged(Qt::Checked);
    }
}

// Runs for each added sequence and sets the box to the stored preference, replacing whatever was
// ticked before. Without settings the box is left alone.
void CHXSAdjustPalette::updateColorScaleOption(CHXSSequenceDataset*)
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    if (pSettings)
        m_pUi->m_pIndividualCheckBox->setChecked(pSettings->getCustomizeInfo()->m_bIndividualColorScale);
}

void CHXSAdjustPalette::languageChange()
{
    m_pUi->retranslateUi(this);
}

bool CHXSAdjustPalette::event(QEvent* pEvent)
{
    // QDialog closes on Escape in its own key handling. Returning true here keeps the key from
    // getting there, so the palette stays open, and ignore() marks the key as not used.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}
