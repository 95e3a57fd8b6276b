// The Preferences dialog's "3D View" page: the 3D background (solid or gradient), the colour
// presets with their customised mark, the 3D text and surface colours, the source-voxel colour
// table and the CT target type; and the save of the whole 3D view record of both "Theme" pages.

#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/dialogs/CHXSPreferenceRules.h"
#include "hxtoolkit/dialogs/PreferenceUserToSave.h"

#include "ui_CHXSPreference.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLSection.h"

#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace HXSGlobalConstants;

namespace {

// The widgets of the page hold the user's edits, while m_s3DViewSettings holds the record last
// loaded, chosen as a preset or saved. Loading goes from record to widgets (init3DViewPage,
// show3DViewRecord), and save3DViewSettings goes back from widgets to record, then to the user's
// section and out as redraw signals. Edits that depart from the selected preset pass through
// markPreset, which puts a mark on the item's text but leaves its index, so colorPreset still
// finds the base preset by position. Many slots also fire on programmatic changes, so the order of
// connecting, filling and selecting, and the signal blockers, decide whether a mere display counts
// as an edit.
const QString k3DSection = QStringLiteral("3D View Preferences");

/// Selects \a strText, or puts it on the current item when no item has it.
void selectOrReplace(QComboBox* pCombo, const QString& strText)
{
    // The match respects case, so a stored name that differs from an item in case alone counts as
    // not found and replaces the current item's text.
    const int nIndex = pCombo->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty box has current index -1, so neither branch applies and the stored text is not
    // shown. Replacing the text keeps the index, so no currentIndexChanged(int) goes out.
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
    else if (pCombo->currentIndex() >= 0)
        pCombo->setItemText(pCombo->currentIndex(), strText);
}

// Refilling removes each mark, because the names come fresh from g_strPresetColors. It also moves
// the selection: clear() sets the index to -1 and the first addItem sets it to 0. Once
// onChange3DPresetColorCombo is connected, callers must block the box's signals and then select
// the wanted item again.
void fillPresets(QComboBox* pCombo)
{
    pCombo->clear();
    for (const QString& strPreset : g_strPresetColors)
        pCombo->addItem(strPreset);
}

} // namespace

// Builds the page once: connects the buttons, reads the record, creates the preview and fills the
// lists. The slots of the preset and text size boxes are connected last, so filling and selecting
// here neither overwrites the record with a preset's values nor marks the preset.
void CHXSPreference::init3DViewPage()
{
    Ui::CHXSPreference& u = *m_pUi;
    // The CT target type row is hidden without the advanced option, but its box is still filled
    // below and save3DViewSettings still reads it.
    const bool bAdvanced = CHXPreference::getSettings()->getCustomizeInfo()->m_bAdvancedOption;
    u.label_CTTargetType->setVisible(bAdvanced);
    u.m_pCTTargetTypeCB->setVisible(bAdvanced);
    u.m_pResetCTTargetTypeButton->setVisible(bAdvanced);
    connect(u.m_pSolidRB, SIGNAL(clicked()), this, SLOT(onClick3DViewRadioButtons()));
    connect(u.m_pGradientRB, SIGNAL(clicked()), this, SLOT(onClick3DViewRadioButtons()));
    connect(u.m_pSolidColorButton, SIGNAL(clicked()), this, SLOT(onClickSolidColorButton()));
    connect(u.m_pGradientTopColorButton, SIGNAL(clicked()), this, SLOT(onClickGradientTopColorButton()));
    connect(u.m_pGradientBottomColorButton, SIGNAL(clicked()), this, SLOT(onClickGradientBottomColorButton()));
    connect(u.m_p3DTextColorButton, SIGNAL(clicked()), this, SLOT(onClick3DTextColorButton()));
    connect(u.m_p3DSurfaceColorButton, SIGNAL(clicked()), this, SLOT(onClick3DSurfaceColorButton()));
    connect(u.m_p3DBackGroundDefaultsButton, SIGNAL(clicked()), this, SLOT(onClickLoadDefaultsButton()));
    connect(u.m_p3DSettingsDefaultsButton, SIGNAL(clicked()), this, SLOT(onClick3DSettingsDefaultsButton()));
    connect(u.m_p3DColorPaletteDefaultsButton, SIGNAL(clicked()), this,
            SLOT(onClick3DVolumeColorPaletteDefaultButton()));
    // stateChanged also fires on a programmatic setChecked, unlike the clicked signals above. Each
    // setChecked that changes this box therefore redraws the preview unless the box's signals are
    // blocked.
    connect(u.m_p3DVolumeReverseCB, SIGNAL(stateChanged(int)), this, SLOT(update3DVolumeCTPixmap(int)));
    connect(u.m_pResetButton, SIGNAL(clicked()), this, SLOT(onClickResetButton()));
    connect(u.m_pResetCTTargetTypeButton, SIGNAL(clicked()), this, SLOT(onClickResetCTTargetTypeButton()));

    CHXPreference::get3DViewPreferencesFromFile(m_s3DViewSettings);
    auto* pLayout = new QVBoxLayout(u.m_p3DVolumeColorTableFrame);
    pLayout->setObjectName(QStringLiteral("PixmapLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    // The frame is the parent of the view and so deletes it; m_p3DVolumePixmapView is just a
    // pointer to it.
    m_p3DVolumePixmapView = new CHXSPalettePixmapView(u.m_p3DVolumeColorTableFrame);
    pLayout->addWidget(m_p3DVolumePixmapView, 1);

    // Without an active user no theme loading painted the text and surface swatches before.
    show3DBackgroundAndSwatches();
    u.m_p3DVolumeReverseCB->setChecked(m_s3DViewSettings.m_b3DVolumeReverse);
    // setChecked on a radio button does not emit clicked(), so the slot is called by hand to
    // enable the controls of the shown background type.
    onClick3DViewRadioButtons();

    const QIcon oUndo(QStringLiteral(":/Resource/undoArrow01.xpm"));
    u.m_pResetButton->setIcon(oUndo);
    u.m_pResetCTTargetTypeButton->setIcon(oUndo);
    for (const QString& strName : g_strVolumeColorTable)
        u.m_p3DVmColorTableCB->addItem(strName);
    // Connected after the names are added, so filling does not fire the slot, but before the
    // stored table is selected, so that a change of row draws the preview.
    connect(u.m_p3DVmColorTableCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onSelChangeColorTableCombo(int)));
    hxprefs::selectExactText(u.m_p3DVmColorTableCB, hxprefs::normaliseVolumeTableName(m_s3DViewSettings.m_str3DVolumeColorTable));
    // The slots run so far may have tried to mark a preset. Filling the list at this point starts
    // it without marks, and the stored name then decides which item carries one.
    fillPresets(u.m_p3DPresetColorsCB);
    u.m_pCTTargetTypeCB->clear();
    for (const QString& strType : g_strCTTargetTYPES)
        u.m_pCTTargetTypeCB->addItem(strType);
    u.m_p3DTextSizeCB->clear();
    // Eleven sizes, from 7 + 0 = 7 to 7 + 10 = 17. Index 2 is thus size 9, which the defaults
    // button relies on.
    for (int i = 0; i <= 10; ++i)
        u.m_p3DTextSizeCB->addItem(QStringLiteral("%1").arg(7 + i));
    selectTextSize(u.m_p3DTextSizeCB, m_s3DViewSettings.m_n3DTextSize);
    const QString& strPreset = m_s3DViewSettings.m_strPresetBkgColor;
    // A marked name is not among the plain presets, so it is first written onto the item it
    // belongs to. selectOrReplace then finds it there and selects it; without this step it would
    // overwrite whichever item is current, which after filling is the first.
    if (strPreset.contains(QLatin1Char('*')))
        u.m_p3DPresetColorsCB->setItemText(hxprefs::presetIndexOfMarkedName(strPreset), strPreset);
    selectOrReplace(u.m_p3DPresetColorsCB, strPreset);
    selectOrReplace(u.m_pCTTargetTypeCB, m_s3DViewSettings.m_strCTTargetType);
    // Connected after the stored preset is selected. Earlier, that selection would run
    // onChange3DPresetColorCombo, which for a plain name replaces the loaded colours, table and
    // text size with the preset's own.
    connect(u.m_p3DPresetColorsCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onChange3DPresetColorCombo(int)));
    connect(u.m_p3DTextSizeCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onChange3DTextSizeCombo(int)));
}

// Shows the background type, with true in m_bBkgColorType meaning solid, and paints the five 3D
// swatches. It does not enable or disable the colour controls, since setChecked emits no
// clicked(); callers have to see that onClick3DViewRadioButtons runs afterwards.
void CHXSPreference::show3DBackgroundAndSwatches()
{
    Ui::CHXSPreference& u = *m_pUi;
    u.m_pSolidRB->setChecked(m_s3DViewSettings.m_bBkgColorType);
    u.m_pGradientRB->setChecked(!m_s3DViewSettings.m_bBkgColorType);
    setSwatchColor(u.m_pSolidColorLabel, m_s3DViewSettings.m_oBkgSolidColor);
    setSwatchColor(u.m_pGradientTopColorLabel, m_s3DViewSettings.m_oBkgGradientTopColor);
    setSwatchColor(u.m_pGradientBottomColorLabel, m_s3DViewSettings.m_oBkgGradientBottomColor);
    setSwatchColor(u.m_p3DTextColorLabel, m_s3DViewSettings.m_o3DViewTextColor);
    setSwatchColor(u.m_p3DSurfaceColorLabel, m_s3DViewSettings.m_o3DSurfaceColor);
}

// Shows the record on a page that is already built, for example when loadThemeSettings has read it
// again. The argument is ignored. The blockers last until the method returns, so no slot of the
// four blocked boxes runs and the preview has to be drawn here directly.
void CHXSPreference::show3DViewRecord(bool)
{
    Ui::CHXSPreference& u = *m_pUi;
    // Before construction filled the 3D page's lists nothing is there to show.
    if (u.m_p3DPresetColorsCB->count() == 0)
        return;
    show3DBackgroundAndSwatches();
    // Showing a stored record is no user change: the preset box and the boxes that mark stay quiet.
    const QSignalBlocker oPresets(u.m_p3DPresetColorsCB);
    const QSignalBlocker oVolume(u.m_p3DVmColorTableCB);
    const QSignalBlocker oReverse(u.m_p3DVolumeReverseCB);
    const QSignalBlocker oSize(u.m_p3DTextSizeCB);
    // The stored table name is normalised before the lookup, as in init3DViewPage, so that both
    // ways of showing the record select the same row.
    hxprefs::selectExactText(u.m_p3DVmColorTableCB, hxprefs::normaliseVolumeTableName(m_s3DViewSettings.m_str3DVolumeColorTable));
    u.m_p3DVolumeReverseCB->setChecked(m_s3DViewSettings.m_b3DVolumeReverse);
    selectTextSize(u.m_p3DTextSizeCB, m_s3DViewSettings.m_n3DTextSize);
    const QString& strPreset = m_s3DViewSettings.m_strPresetBkgColor;
    // The box is filled afresh, so a mark the former user or an unsaved edit left on another item
    // does not outlive the loading (as choosing a plain preset drops every mark).
    fillPresets(u.m_p3DPresetColorsCB);
    if (strPreset.contains(QLatin1Char('*')))
        u.m_p3DPresetColorsCB->setItemText(hxprefs::presetIndexOfMarkedName(strPreset), strPreset);
    // Must follow the refill and the marking, because fillPresets leaves the first item current
    // and a marked name can be found just after it was written onto its item.
    selectOrReplace(u.m_p3DPresetColorsCB, strPreset);
    // The blocked table and reverse boxes did not call onSelChangeColorTableCombo, so the same
    // three calls are made here; otherwise the preview would go on showing the former table.
    if (m_p3DVolumePixmapView) {
        m_p3DVolumePixmapView->setPaletteCT(
            static_cast<HXS_COLORTABLE_TYPES>(hxprefs::volumeTableType(u.m_p3DVmColorTableCB->currentIndex())), 0.0f, 1.0f);
        m_p3DVolumePixmapView->setPaletteCTReverse(u.m_p3DVolumeReverseCB->isChecked());
        m_p3DVolumePixmapView->update();
    }
}

// Marks the selected preset as customised by changing its text. The index stays, so
// colorPreset(currentIndex()) still returns the values of the base preset, and no
// currentIndexChanged(int) is emitted that would load the preset over the user's edit. With
// nothing selected it does nothing.
void CHXSPreference::markPreset()
{
    QComboBox* pCombo = m_pUi->m_p3DPresetColorsCB;
    const int nIndex = pCombo->currentIndex();
    if (nIndex >= 0)
        pCombo->setItemText(nIndex, hxprefs::withCustomMark(pCombo->itemText(nIndex)));
}

// Enables the solid or the gradient controls to match the radio buttons. It serves clicks and is
// also called directly after code has set the buttons, so they must hold their final state first.
// Going back to gradient does not take an existing mark away.
void CHXSPreference::onClick3DViewRadioButtons()
{
    Ui::CHXSPreference& u = *m_pUi;
    const bool bSolid = u.m_pSolidRB->isChecked();
    u.m_pSolidColorLabel->setEnabled(bSolid);
    u.m_pSolidColorButton->setEnabled(bSolid);
    u.m_pGradientTopColorLabel->setEnabled(!bSolid);
    u.m_pGradientTopColorButton->setEnabled(!bSolid);
    u.m_pGradientBottomColorLabel->setEnabled(!bSolid);
    u.m_pGradientBottomColorButton->setEnabled(!bSolid);
    // Every preset is a gradient: a solid background always differs from it.
    if (bSolid)
        markPreset();
}

void CHXSPreference::onClickSolidColorButton()
{
    chooseSwatchColor(m_pUi->m_pSolidColorLabel, tr("Select Solid Color"));
}

// Shared by the four swatches that a preset defines. pPresetColor is a pointer to member that
// names the preset colour to compare with. The conditions run in order: a cancelled dialog ends
// the check at once, an index without a preset has nothing to compare with, and a colour equal to
// the preset's own leaves the name unmarked.
void CHXSPreference::choosePresetSwatchColor(QLabel* pSwatch, const QString& strCaption,
                                             QColor hxprefs::SColorPreset::*pPresetColor)
{
    hxprefs::SColorPreset oPreset;
    if (chooseSwatchColor(pSwatch, strCaption)
        && hxprefs::colorPreset(m_pUi->m_p3DPresetColorsCB->currentIndex(), &oPreset)
        && swatchColor(pSwatch) != oPreset.*pPresetColor)
        markPreset();
}

void CHXSPreference::onClickGradientTopColorButton()
{
    choosePresetSwatchColor(m_pUi->m_pGradientTopColorLabel, tr("Select Gradient Top Color"), &hxprefs::SColorPreset::oGradientTop);
}

void CHXSPreference::onClickGradientBottomColorButton()
{
    choosePresetSwatchColor(m_pUi->m_pGradientBottomColorLabel, tr("Select Gradient Bottom Color"), &hxprefs::SColorPreset::oGradientBottom);
}

void CHXSPreference::onClick3DTextColorButton()
{
    choosePresetSwatchColor(m_pUi->m_p3DTextColorLabel, tr("Select Solid Color"), &hxprefs::SColorPreset::oTextColor);
}

void CHXSPreference::onClick3DSurfaceColorButton()
{
    choosePresetSwatchColor(m_pUi->m_p3DSurfaceColorLabel, tr("Select Solid Color"), &hxprefs::SColorPreset::oSurface);
}

// Restores the background alone: a fixed solid colour, and the gradient colours of the selected
// preset, which is found by index even when its name is marked. Just the widgets change; the
// record takes the colours over in save3DViewSettings.
void CHXSPreference::onClickLoadDefaultsButton()
{
    Ui::CHXSPreference& u = *m_pUi;
    u.m_pSolidRB->setChecked(false);
    setSwatchColor(u.m_pSolidColorLabel, QColor(50, 152, 255));
    u.m_pGradientRB->setChecked(true);
    hxprefs::SColorPreset oPreset;
    if (hxprefs::colorPreset(u.m_p3DPresetColorsCB->currentIndex(), &oPreset)) {
        setSwatchColor(u.m_pGradientTopColorLabel, oPreset.oGradientTop);
        setSwatchColor(u.m_pGradientBottomColorLabel, oPreset.oGradientBottom);
    }
    // Needed because setChecked emits no clicked(). It comes after the gradient button is checked,
    // as a solid button still checked would mark the preset.
    onClick3DViewRadioButtons();
}

// Resets text size, text colour and surface colour, in the record as well as in the widgets. The
// colours come from the selected preset; if the index has none, they stay and just the size is
// reset.
void CHXSPreference::onClick3DSettingsDefaultsButton()
{
    Ui::CHXSPreference& u = *m_pUi;
    m_s3DViewSettings.m_n3DTextSize = 9;
    // Items start at 7, so index 2 shows 7 + 2 = 9, the value just put in the record. The slot
    // this may fire accepts 9 without marking the preset.
    u.m_p3DTextSizeCB->setCurrentIndex(2);
    hxprefs::SColorPreset oPreset;
    if (hxprefs::colorPreset(u.m_p3DPresetColorsCB->currentIndex(), &oPreset)) {
        m_s3DViewSettings.m_o3DViewTextColor = oPreset.oTextColor;
        m_s3DViewSettings.m_o3DSurfaceColor = oPreset.oSurface;
        setSwatchColor(u.m_p3DTextColorLabel, oPreset.oTextColor);
        setSwatchColor(u.m_p3DSurfaceColorLabel, oPreset.oSurface);
    }
}

// Goes back to the selected preset's table, not reversed. Neither step marks the preset: the table
// slot finds the preset's own table, and the reverse slot marks just when the box is checked. Both
// slots redraw the preview when their box really changes.
void CHXSPreference::onClick3DVolumeColorPaletteDefaultButton()
{
    Ui::CHXSPreference& u = *m_pUi;
    m_s3DViewSettings.m_b3DVolumeReverse = false;
    hxprefs::SColorPreset oPreset;
    if (hxprefs::colorPreset(u.m_p3DPresetColorsCB->currentIndex(), &oPreset))
        hxprefs::selectExactText(u.m_p3DVmColorTableCB, oPreset.strVolumeTable);
    u.m_p3DVolumeReverseCB->setChecked(m_s3DViewSettings.m_b3DVolumeReverse);
}

// Applies a preset chosen by the user or by onClickResetButton. A plain name loads the preset into
// record and widgets; a marked name shows the values now in the record instead. An index outside
// the list gives an empty text and counts as plain, and then the colorPreset check decides whether
// anything is loaded.
void CHXSPreference::onChange3DPresetColorCombo(int nIndex)
{
    Ui::CHXSPreference& u = *m_pUi;
    QComboBox* pPresets = u.m_p3DPresetColorsCB;
    const bool bPlain = !pPresets->itemText(nIndex).contains(QLatin1Char('*'));
    if (bPlain) {
        // Refilling and selecting again both change the index. Without the blocker each change
        // would enter this same slot again.
        const QSignalBlocker oBlock(pPresets);
        fillPresets(pPresets);
        // Has to happen before the widgets below change, because their slots compare against the
        // preset at the current index, and fillPresets has just left that at 0.
        pPresets->setCurrentIndex(nIndex);
    }
    // With the box disabled, the marks are dropped above but neither the record nor the other
    // widgets change.
    if (!pPresets->isEnabled())
        return;
    if (bPlain) {
        hxprefs::SColorPreset oPreset;
        if (!hxprefs::colorPreset(nIndex, &oPreset))
            return;
        // The record is filled first and the widgets are then set from it. The stored solid colour
        // is no part of a preset and is kept.
        m_s3DViewSettings.m_str3DVolumeColorTable = oPreset.strVolumeTable;
        m_s3DViewSettings.m_o3DViewTextColor = oPreset.oTextColor;
        m_s3DViewSettings.m_oBkgGradientTopColor = oPreset.oGradientTop;
        m_s3DViewSettings.m_oBkgGradientBottomColor = oPreset.oGradientBottom;
        m_s3DViewSettings.m_o3DSurfaceColor = oPreset.oSurface;
        m_s3DViewSettings.m_bBkgColorType = false;
        m_s3DViewSettings.m_b3DVolumeReverse = false;
        m_s3DViewSettings.m_n3DTextSize = 9;
        hxprefs::selectExactText(u.m_p3DVmColorTableCB, m_s3DViewSettings.m_str3DVolumeColorTable);
        setSwatchColor(u.m_p3DTextColorLabel, m_s3DViewSettings.m_o3DViewTextColor);
        setSwatchColor(u.m_pGradientTopColorLabel, m_s3DViewSettings.m_oBkgGradientTopColor);
        setSwatchColor(u.m_pGradientBottomColorLabel, m_s3DViewSettings.m_oBkgGradientBottomColor);
        setSwatchColor(u.m_p3DSurfaceColorLabel, m_s3DViewSettings.m_o3DSurfaceColor);
        // Checked before onClick3DViewRadioButtons runs; with the solid button still checked, that
        // call would mark the preset that was just chosen.
        u.m_pGradientRB->setChecked(true);
        u.m_p3DVolumeReverseCB->setChecked(m_s3DViewSettings.m_b3DVolumeReverse);
        onClick3DViewRadioButtons();
        hxprefs::selectExactText(u.m_p3DTextSizeCB, QStringLiteral("9"));
        return;
    }
    hxprefs::selectExactText(u.m_p3DVmColorTableCB, m_s3DViewSettings.m_str3DVolumeColorTable);
    setSwatchColor(u.m_p3DTextColorLabel, m_s3DViewSettings.m_o3DViewTextColor);
    setSwatchColor(u.m_pGradientTopColorLabel, m_s3DViewSettings.m_oBkgGradientTopColor);
    setSwatchColor(u.m_pGradientBottomColorLabel, m_s3DViewSettings.m_oBkgGradientBottomColor);
    setSwatchColor(u.m_p3DSurfaceColorLabel, m_s3DViewSettings.m_o3DSurfaceColor);
    hxprefs::selectExactText(u.m_p3DTextSizeCB, QString::number(m_s3DViewSettings.m_n3DTextSize));
}

// Discards the customisation of the selected preset and loads its values again. An unmarked preset
// is loaded again too, which brings back values that were changed without leaving a mark. Without
// a selection nothing happens.
void CHXSPreference::onClickResetButton()
{
    QComboBox* pPresets = m_pUi->m_p3DPresetColorsCB;
    const int nIndex = pPresets->currentIndex();
    if (nIndex < 0)
        return;
    const QString strText = pPresets->itemText(nIndex);
    if (strText.contains(QLatin1Char('*'))) {
        // The mark must go before the direct call below, which would otherwise see a marked name
        // and show the record instead of loading the preset.
        pPresets->setItemText(nIndex, QString(strText).remove(QLatin1Char('*')));
        pPresets->setCurrentIndex(nIndex);
    }
    // Called by hand, since setCurrentIndex with the index already current emits no signal.
    onChange3DPresetColorCombo(nIndex);
}

// Redraws the preview for the table at nIndex over the range 0 to 1, then marks the preset if the
// table is not its own. The names are compared without regard to case. Selecting the preset's
// table again does not remove a mark.
void CHXSPreference::onSelChangeColorTableCombo(int nIndex)
{
    Ui::CHXSPreference& u = *m_pUi;
    if (m_p3DVolumePixmapView) {
        m_p3DVolumePixmapView->setPaletteCT(static_cast<HXS_COLORTABLE_TYPES>(hxprefs::volumeTableType(nIndex)), 0.0f,
                                            1.0f);
        m_p3DVolumePixmapView->setPaletteCTReverse(u.m_p3DVolumeReverseCB->isChecked());
        m_p3DVolumePixmapView->update();
    }
    hxprefs::SColorPreset oPreset;
    if (hxprefs::colorPreset(u.m_p3DPresetColorsCB->currentIndex(), &oPreset)
        && u.m_p3DVmColorTableCB->currentText().toLower() != oPreset.strVolumeTable.toLower())
        markPreset();
}

// The argument is a check state, not a table index, so the index is read from the table box.
// Presets are not reversed, hence just a checked box counts as a departure from them.
void CHXSPreference::update3DVolumeCTPixmap(int)
{
    onSelChangeColorTableCombo(m_pUi->m_p3DVmColorTableCB->currentIndex());
    if (m_pUi->m_p3DVolumeReverseCB->isChecked())
        markPreset();
}

// Presets set text size 9, so another size marks the preset: choosing 12 marks it, while going
// back to 9 adds no mark and removes none.
void CHXSPreference::onChange3DTextSizeCombo(int)
{
    if (m_pUi->m_p3DTextSizeCB->currentText().toLower() != QLatin1String("9"))
        markPreset();
}

void CHXSPreference::onClickResetCTTargetTypeButton()
{
    hxprefs::selectExactText(m_pUi->m_pCTTargetTypeCB, g_strCTTargetTYPES[0]);
}

// Collects the widgets of both pages in the record, makes it the default for the running program,
// and stores it in the user's section if it differs from what is stored. Returns true when stored
// or unchanged, and false without a user to save to or when the file could not be written. In the
// false cases the record and the running default already hold the new values.
bool CHXSPreference::save3DViewSettings()
{
    Ui::CHXSPreference& u = *m_pUi;
    S3DViewSettings& s = m_s3DViewSettings;
    s.m_bBkgColorType = u.m_pSolidRB->isChecked();
    s.m_oBkgSolidColor = swatchColor(u.m_pSolidColorLabel);
    s.m_oBkgGradientTopColor = swatchColor(u.m_pGradientTopColorLabel);
    s.m_oBkgGradientBottomColor = swatchColor(u.m_pGradientBottomColorLabel);
    s.m_strLuminColorTable = u.m_pLuminCLUTComboBox->currentText();
    s.m_strFluorColorTable = u.m_pFluorCLUTComboBox->currentText();
    s.m_bLuminReverse = u.m_pLuminReverseCheckBox->isChecked();
    s.m_bFluorReverse = u.m_pFluorReverseCheckBox->isChecked();
    // The check box means the opposite of the flag: checked gives m_bUseLoadTimePalette false. The
    // loading code inverts it in the same way, so both sides have to change together.
    s.m_bUseLoadTimePalette = !u.m_pLoadTimePalette->isChecked();
    s.m_strPresetBkgColor = u.m_p3DPresetColorsCB->currentText();
    const QString strCT = u.m_pCTTargetTypeCB->currentText();
    // Compared before the next line overwrites the record, otherwise no change would be seen. It
    // keeps the question below to the save in which the type changes; a later save with the same
    // type does not ask again.
    const bool bCTChanged = strCT.toLower() != s.m_strCTTargetType.toLower();
    s.m_strCTTargetType = strCT;
    if (bCTChanged && strCT != g_strCTTargetTYPES[0]) {
        const QString strQuestion =
            tr("The %1 setting selected for CT Target Type should only be used for phantom targets that contain metal, "
               "and will produce poor image quality when imaging animals. For animal imaging, use the %2 setting to "
               "produce best imaging quality for CT.\nDo you want to change back to %2 setting?")
                .arg(g_strCTTargetTYPES[1], g_strCTTargetTYPES[0]);
        if (CHXSMessageBox::question(this, CHXUtilityFns::getAppName(), strQuestion, QMessageBox::Yes | QMessageBox::Default,
                                     QMessageBox::No)
            == QMessageBox::Yes) {
            // Both the box and the record go back to the first type, because the record had
            // already taken the rejected choice.
            onClickResetCTTargetTypeButton();
            s.m_strCTTargetType = g_strCTTargetTYPES[0];
        }
    }
    s.m_oLuminROILineColor = swatchColor(u.m_pLuminROILineColorLabel);
    s.m_oFluorROILineColor = swatchColor(u.m_pFluorescentROILineColorLabel);
    s.m_str3DVolumeColorTable = u.m_p3DVmColorTableCB->currentText();
    s.m_b3DVolumeReverse = u.m_p3DVolumeReverseCB->isChecked();
    s.m_o2DViewBkgColor = swatchColor(u.m_p2DSolidColorLabel);
    s.m_o3DViewTextColor = swatchColor(u.m_p3DTextColorLabel);
    s.m_o2DViewTextColor = swatchColor(u.m_p2DTextColorLabel);
    s.m_o3DSurfaceColor = swatchColor(u.m_p3DSurfaceColorLabel);
    // The sizes are read back from the item texts, so an item must stay a bare number; toInt gives
    // 0 for other text.
    s.m_n2DTextSize = u.m_p2DTextSizeCB->currentText().toInt();
    s.m_n3DTextSize = u.m_p3DTextSizeCB->currentText().toInt();
    CHXPreference::setDefault3DViewSettings(s);

    // An unchanged record ends here with success: no user is needed, the file is not rewritten and
    // the 3D views are not told to redraw. If the stored record cannot be read, the save goes on.
    S3DViewSettings oStored;
    if (CHXPreference::get3DViewPreferencesFromFile(oStored) && hxprefs::same3DViewSettings(oStored, s))
        return true;
    CPLPreferenceUser* pUser = hxprefs::activeUserToSave(this, tr("Saving 3D View preferences"));
    if (!pUser)
        return false;
    CPLSection* pSection = nullptr;
    // The first save of a user without this section creates it and hands it to the user record. It
    // is not deleted here, as pSection is still written to below.
    if (pUser->getCustomSettingsSection(k3DSection, &pSection) != HXS_NO_PROBLEM || !pSection) {
        pSection = new CPLSection(k3DSection, QString());
        pUser->addCustomSettingsSection(pSection);
    }
    hxprefs::write3DViewSettings(s, pSection);
    // The user's file is rewritten whole, atomically, by the user record's own writer.
    if (pUser->saveData() != HXS_NO_PROBLEM)
        return false;
    // The views are told after the file was written, so a failed save sends no update.
    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    pSignals->signal3DSceneUpdate();
    pSignals->signalGLViewUpdate();
    return true;
}
