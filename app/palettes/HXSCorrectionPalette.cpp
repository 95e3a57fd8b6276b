/*
 * Mirrors a corrections record in check boxes, a slider and a threshold field, and passes changes
 * on to whichever window is the active data window at that moment. No copy of the record is kept:
 * setStatus() writes it into the controls, and the click slots read the state back from the
 * control itself. Signals are blocked where a change made by code would otherwise run a slot and
 * start the window's work again. Since setStatus() also decides which controls are visible, it
 * ends by fitting the dialog and its parent palette to the new height.
 */
#include "palettes/HXSCorrectionPalette.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSPalette.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "palettes/HXSPaletteApp.h"
#include "ui_CHXSCorrectionPalette.h"

#include <QFileInfo>
#include <QIntValidator>
#include <QLocale>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The blemish map of a dataset's folder ("Blemish.tif", else "Blemish-photo.tif", any case).
bool hasBlemishFile(CHXSDataset* pDataset)
{
    if (!pDataset)
        return false;
    const QString strFolder = pDataset->getFolderPath();
    for (const char* name : {"Blemish.tif", "Blemish-photo.tif"})
        if (!hxformats::findFixedName(strFolder, QString::fromLatin1(name)).isEmpty())
            return true;
    return false;
}

} // namespace

CHXSCorrectionPalette::CHXSCorrectionPalette(QWidget* pParent, const char* pszName, bool bModal,
                                             Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(new Ui::CHXSCorrectionPalette)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    // Creates the controls that init() connects, so it has to run first. Although init() is
    // virtual, a call from the constructor runs this class's version, not an override in a derived
    // class.
    m_pUi->setupUi(this);
    init();
}

CHXSCorrectionPalette::~CHXSCorrectionPalette()
{
    // Frees only the structure of pointers; the controls themselves are children of the dialog and
    // are deleted with it.
    delete m_pUi;
}

void CHXSCorrectionPalette::init()
{
    setFont(getMACDefaultFont());
    connect(m_pUi->m_pEditNormalizationThreshold, &QLineEdit::returnPressed, this,
            &CHXSCorrectionPalette::onNormalizationThresholdEditReturnPressed);
    connect(m_pUi->m_pXrayHeightRefSlider, &QSlider::valueChanged, this,
            &CHXSCorrectionPalette::onXrayResizingFactorValueChanged);
    // The field takes the focus by a click but not by the Tab key.
    m_pUi->m_pEditNormalizationThreshold->setFocusPolicy(Qt::ClickFocus);
    // The line edit does not take ownership of a validator, so it is made the validator's parent.
    // With a validator set, QLineEdit sends returnPressed() only for acceptable text, which keeps
    // numbers outside 0 to 60000 from reaching the slot.
    m_pUi->m_pEditNormalizationThreshold->setValidator(new QIntValidator(0, 60000, m_pUi->m_pEditNormalizationThreshold));
}

// Searches the child widgets by object name and type; an unknown name gives null, which the caller
// has to check.
QCheckBox* CHXSCorrectionPalette::checkBox(const char* pszName) const
{
    return findChild<QCheckBox*>(QString::fromLatin1(pszName));
}

QSlider* CHXSCorrectionPalette::xrayResizingSlider() const
{
    return m_pUi->m_pXrayHeightRefSlider;
}

QLabel* CHXSCorrectionPalette::xrayResizingLabel() const
{
    return m_pUi->m_pXrayResizingLabel;
}

QLineEdit* CHXSCorrectionPalette::normalizationEdit() const
{
    return m_pUi->m_pEditNormalizationThreshold;
}

QLabel* CHXSCorrectionPalette::normalizationLabel() const
{
    return m_pUi->m_pNomralizationLabel;
}

// Without a record the palette stays as it is. The order of the steps matters: check states come
// before the enabling that depends on them, and the resizing comes after all changes of
// visibility. The setChecked() calls do not emit clicked(), but they do emit toggled() when a
// state changes.
bool CHXSCorrectionPalette::setStatus(SCorrections* c)
{
    if (!c)
        return true;
    Ui::CHXSCorrectionPalette& u = *m_pUi;
    // Adaptive fluorescent background.
    const bool bAdaptive = c->bAdaptiveFLBkgAvailable && c->bAdaptiveFLBkgAllowed;
    // Both flags are needed for the box to appear. While it is hidden its check state is not
    // updated.
    u.m_pAdaptiveFLBkgSubtractionCheckBox->setVisible(bAdaptive);
    if (bAdaptive)
        u.m_pAdaptiveFLBkgSubtractionCheckBox->setChecked(c->bAdaptiveFLBkg);
    // The subtraction box names the background image there is.
    if (c->nBackgroundKind == 0)
        u.m_pSubtractionCheckBox->setText(tr("Read Bias Subtraction"));
    else if (c->nBackgroundKind == 1)
        u.m_pSubtractionCheckBox->setText(tr("Dark Background Subtraction"));
    else
        u.m_pSubtractionCheckBox->setText(tr("No background image available"));
    // Fluorescent background, by its bit-coded state.
    const quint32 nState = static_cast<quint32>(c->nFLBkgState);
    // The comparison is unsigned because a state with its top bit set would be negative as a
    // signed 32-bit number. The box is shown when the top four bits are all set, and the low byte
    // decides the rest: 0xF0000011 checks it, 0xF0000010 unchecks it, and 0xF0000021 leaves the
    // check state as it was.
    if (nState >= 0xF0000000u) {
        u.m_pFLBkgSubChkBox->setVisible(true);
        if ((nState & 0xF0u) == 0x10u) {
            u.m_pFLBkgSubChkBox->setEnabled(c->bBackgroundEnabled);
            u.m_pFLBkgSubChkBox->setChecked((nState & 0x0Fu) == 1u);
        } else {
            u.m_pFLBkgSubChkBox->setEnabled(false);
        }
    } else {
        u.m_pFLBkgSubChkBox->setVisible(false);
        u.m_pFLBkgSubChkBox->setEnabled(false);
    }
    // Check states and lens distortion.
    u.m_pSubtractionCheckBox->setChecked(c->bBackground);
    u.m_pFieldCorrectionCheckBox->setChecked(c->bFlatField);
    u.m_pCosmicCorrectionCheckBox->setChecked(c->bCosmic);
    u.m_pLensDistortionCorrection->setVisible(c->bLensDistortionShown);
    u.m_pLensDistortionCorrection->setChecked(c->bLensDistortion);
    u.m_pLensDistortionCorrection->setEnabled(c->bLensDistortionEnabled);
    // The two background boxes enable each other.
    u.m_pSubtractionCheckBox->setEnabled(u.m_pFLBkgSubChkBox->isChecked() || c->bBackgroundEnabled);
    // Both lines read check states set further up, so they must stay below them. This one also has
    // the last word on the box's enabling, over the branches for the bit-coded state. With
    // bBackgroundEnabled false and bBackground true, this box is enabled because the subtraction
    // box is checked.
    u.m_pFLBkgSubChkBox->setEnabled(u.m_pSubtractionCheckBox->isChecked() || c->bBackgroundEnabled);
    // Flat field and cosmic correction are offered as the record allows.
    u.m_pFieldCorrectionCheckBox->setEnabled(c->bFlatFieldEnabled);
    u.m_pCosmicCorrectionCheckBox->setEnabled(c->bCosmicEnabled);
    // Blemish: shown, and fixed, only for an image window whose folder holds the map.
    CHXSChildWindow* pWindow = hxpalettes::activeDataWindow();
    // The folder is searched last, so the file system is touched only when there is a window and
    // it is no sequence window. This happens on every status update.
    if (pWindow && !pWindow->getIsSequenceWindow() && hasBlemishFile(pWindow->getDataset())) {
        u.m_pBlemishCheckBox->setVisible(true);
        u.m_pBlemishCheckBox->setChecked(c->bBlemish);
        u.m_pBlemishCheckBox->setEnabled(false);
    } else {
        u.m_pBlemishCheckBox->setVisible(false);
    }
    // Normalization threshold and X-ray absorption with its height scale.
    u.m_pEditNormalizationThreshold->setText(QString::number(c->nNormThreshold));
    u.m_pXrayAbsorptionCheckBox->setChecked(c->bXRayAbsorption);
    // The casts give the braced list a single element type; none could be deduced from three
    // different pointer types.
    for (QWidget* w : {static_cast<QWidget*>(u.m_pXrayAbsorptionCheckBox), static_cast<QWidget*>(u.m_pXrayResizingLabel),
                       static_cast<QWidget*>(u.m_pXrayHeightRefSlider)})
        w->setEnabled(c->bXRayAbsorptionEnabled);
    {
        // setValue() emits valueChanged(), which init() connects to
        // onXrayResizingFactorValueChanged(). Unblocked, showing a record would send the factor
        // back to the window as if the user had moved the slider.
        const QSignalBlocker blocker(u.m_pXrayHeightRefSlider);
        // The slider has whole steps, so a scale of 2.9 is shown as 2.
        u.m_pXrayHeightRefSlider->setValue(static_cast<int>(std::trunc(c->fXRayScale)));
    }
    u.m_pNomralizationLabel->setVisible(c->bNormalization);
    u.m_pEditNormalizationThreshold->setVisible(c->bNormalization);
    for (QWidget* w : {static_cast<QWidget*>(u.m_pXrayAbsorptionCheckBox), static_cast<QWidget*>(u.m_pXrayResizingLabel),
                       static_cast<QWidget*>(u.m_pXrayHeightRefSlider)})
        w->setVisible(c->bXRayAbsorptionShown);
    // Rotation, then which corrections are shown at all; the palette itself may be disabled.
    if (!c->bRotationShown) {
        u.m_pImgRotationChkBox->setVisible(false);
    } else {
        u.m_pImgRotationChkBox->setVisible(true);
        u.m_pImgRotationChkBox->setEnabled(c->bRotationEnabled);
        u.m_pImgRotationChkBox->setChecked(c->bRotation);
    }
    u.m_pSubtractionCheckBox->setVisible(c->bBackgroundShown);
    u.m_pFieldCorrectionCheckBox->setVisible(c->bFlatFieldShown);
    u.m_pCosmicCorrectionCheckBox->setVisible(c->bCosmicShown);
    u.m_pFluoNonUniformityCheckBox->setVisible(c->bFNUShown);
    u.m_pFluoNonUniformityCheckBox->setChecked(c->bFNU);
    // Disabling the dialog disables its controls with it, but Qt remembers those disabled
    // individually, so the states set above hold again once the palette is enabled.
    setEnabled(!c->bPaletteDisabled);
    // The collapsible palette follows the new height.
    if (layout())
        layout()->invalidate();
    // Has to follow the visibility changes, as hidden controls take no room in the layout.
    // sizeHint() asks for a constant width, so it is the height that varies.
    adjustSize();
    if (auto* pPalette = qobject_cast<CHXSPalette*>(parentWidget()))
        pPalette->updateHeight();
    return true;
}

namespace {
// The active data window, for a click on a correction box.
CHXSChildWindow* activeWindow()
{
    return hxpalettes::activeDataWindow();
}
} // namespace

// This slot and the five after it work alike: they pass on the box's current state, not a toggle
// request. With no active window nothing is called, and the box keeps its state until the next
// setStatus().
void CHXSCorrectionPalette::onCheckDarkCurrentSubstraction()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckDarkCurrentSubstraction(m_pUi->m_pSubtractionCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckFlatFieldCorrection()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckFlatFieldCorrection(m_pUi->m_pFieldCorrectionCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckCosmicCorrection()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckCosmicCorrection(m_pUi->m_pCosmicCorrectionCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckLensDistortionCorrection()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckLensDistortionCorrection(m_pUi->m_pLensDistortionCorrection->isChecked());
}

void CHXSCorrectionPalette::onCheckAdaptiveFluorescentBackgroundSubtraction()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckAdaptiveFluorescentBackgroundSubtraction(m_pUi->m_pAdaptiveFLBkgSubtractionCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckXrayAbsorption()
{
    if (CHXSChildWindow* w = activeWindow())
        w->onCheckXrayAbsorption(m_pUi->m_pXrayAbsorptionCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckFLBkgSub()
{
    // qobject_cast gives null both for a missing window and for one of another kind, so a single
    // test covers the two cases. The rotation slot below relies on the same.
    if (auto* w = qobject_cast<CHXSImageWindow*>(activeWindow()))
        w->onCheckFLBkgSub(m_pUi->m_pFLBkgSubChkBox->isChecked());
}

void CHXSCorrectionPalette::onCheckImgRotation()
{
    if (auto* w = qobject_cast<CHXSImageWindow*>(activeWindow()))
        w->onCheckImgRotation(m_pUi->m_pImgRotationChkBox->isChecked());
}

void CHXSCorrectionPalette::onCheckBlemishCorrection()
{
    CHXSChildWindow* w = activeWindow();
    // Sequence windows are excluded here just as setStatus() excludes them when it decides whether
    // to show the box.
    if (w && !w->getIsSequenceWindow())
        w->onCheckBlemishCorrection(m_pUi->m_pBlemishCheckBox->isChecked());
}

void CHXSCorrectionPalette::onCheckFluoNonUniformity()
{
    CHXSChildWindow* w = activeWindow();
    if (!w || w->getIsSequenceWindow())
        return;
    // The window unchecks the box through this palette when the correction cannot be applied.
    if (auto* pImage = qobject_cast<CHXSImageWindow*>(w))
        connect(pImage, &CHXSImageWindow::signalCheckFluoNonUniformityCheckBox, this,
                &CHXSCorrectionPalette::checkFluoNonUniformityCheckBox, Qt::UniqueConnection);
    // Called after the connection is made, so that a signal sent during this call already reaches
    // the box. Qt::UniqueConnection keeps repeated clicks from stacking up connections to the same
    // window.
    w->onCheckFluoNonUniformity(m_pUi->m_pFluoNonUniformityCheckBox->isChecked());
}

// The range is not checked here. It rests on the validator, which acts on the Return key but not
// on a direct call of this slot.
void CHXSCorrectionPalette::onNormalizationThresholdEditReturnPressed()
{
    CHXSChildWindow* w = activeWindow();
    if (!w)
        return;
    // The validator lets a number with group separators through ("1,000"): it is read the way
    // the validator accepted it, so that it is not taken as 0. Text that is no number gives 0.
    const QString strText = m_pUi->m_pEditNormalizationThreshold->text();
    const QValidator* pValidator = m_pUi->m_pEditNormalizationThreshold->validator();
    bool bOk = false;
    // Uses the validator's locale, so "1,000" gives 1000 where the comma separates groups. If that
    // fails, the text is tried once more by the rules of the C locale.
    int nThreshold = (pValidator ? pValidator->locale() : QLocale()).toInt(strText, &bOk);
    if (!bOk)
        nThreshold = strText.toInt();
    w->onNormalizationThresholdChanged(nThreshold);
}

void CHXSCorrectionPalette::onXrayResizingFactorValueChanged(int nValue)
{
    // Keeps the slider quiet while the window works, so that a new slider value set meanwhile does
    // not enter this slot again. The blocker in setStatus() restores the state it found, so
    // nesting the two does not unblock the slider early.
    const QSignalBlocker blocker(m_pUi->m_pXrayHeightRefSlider);
    if (CHXSChildWindow* w = activeWindow())
        w->onChangeXrayResizingFactor(static_cast<float>(nValue));
}

// The slot without an argument reads the check box, so the box has to be set before it is called.
// The inner block ends the blocking first; the window is then told once, by the explicit call.
void CHXSCorrectionPalette::onCheckLensDistortionCorrection(bool bChecked)
{
    {
        const QSignalBlocker blocker(m_pUi->m_pLensDistortionCorrection);
        m_pUi->m_pLensDistortionCorrection->setChecked(bChecked);
    }
    onCheckLensDistortionCorrection();
}

void CHXSCorrectionPalette::checkFluoNonUniformityCheckBox(bool bChecked)
{
    // Blocks toggled() as well, so the correction is not requested again by the window's own
    // answer.
    const QSignalBlocker blocker(m_pUi->m_pFluoNonUniformityCheckBox);
    m_pUi->m_pFluoNonUniformityCheckBox->setChecked(bChecked);
}

// The value comes from the caller, not from a control of this palette, and is passed on unchanged;
// the same holds for smoothing below.
void CHXSCorrectionPalette::onReleaseBinningSpinBox(int nValue)
{
    if (CHXSChildWindow* w = activeWindow())
        w->onBinningValueChanged(nValue);
}

void CHXSCorrectionPalette::onReleaseSmoothingSpinBox(int nValue)
{
    if (CHXSChildWindow* w = activeWindow())
        w->onSmoothingValueChanged(nValue);
}

void CHXSCorrectionPalette::languageChange()
{
    // Sets the form's own texts again. The subtraction box's text, which depends on the record, is
    // translated anew at the next setStatus().
    m_pUi->retranslateUi(this);
}

bool CHXSCorrectionPalette::event(QEvent* pEvent)
{
    // QDialog would close on Escape. Returning true ends the handling here, while ignore() leaves
    // the key unaccepted so that Qt can offer it to a parent widget.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}

QSize CHXSCorrectionPalette::sizeHint() const
{
    QSize oSize = QDialog::sizeHint();
    // Only the width is fixed; the height still comes from the layout and so follows the visible
    // controls.
    oSize.setWidth(305);
    return oSize;
}
