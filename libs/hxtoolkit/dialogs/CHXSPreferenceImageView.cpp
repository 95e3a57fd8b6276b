// The Preferences dialog's "Image View" page: default colour tables with their previews and
// reverse flags, the load-time palette choice, the ROI line colours and the 2D view's colours and
// text size. The values live in the 3D view record, which the 3D View page's save stores.

#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/dialogs/CHXSPreferenceRules.h"

#include "ui_CHXSPreference.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/constants/HXSGlobalConstants.h"

#include <QVBoxLayout>

// A colour choice is kept in the background brush of a swatch label: setSwatchColor writes it,
// swatchColor reads it, and the save collects the colours from there. initImageViewPage builds the
// page from the record, finishImageViewPage makes the remaining connections, and loadThemeSettings
// shows a newly read record on this page and on the 3D one. The two palette previews are drawn by
// redraw from a table box and its reverse box. Those table boxes are connected through
// activated(int), which a selection made by code does not emit, so code that selects a table must
// call the update slots itself.
void setSwatchColor(QLabel* pSwatch, const QColor& oColor)
{
    if (!pSwatch)
        return;
    QPalette oPalette;
    oPalette.setBrush(QPalette::All, pSwatch->backgroundRole(), QBrush(oColor));
    pSwatch->setPalette(oPalette);
}

// Reads the brush for the label's current colour group. This works for disabled labels too, such
// as the gradient swatches under a solid background, because setSwatchColor paints all the groups.
// A null label gives an invalid colour.
QColor swatchColor(const QLabel* pSwatch)
{
    return pSwatch ? pSwatch->palette().brush(pSwatch->palette().currentColorGroup(), pSwatch->backgroundRole()).color()
                   : QColor();
}

using namespace HXSGlobalConstants;

namespace {

// The frame becomes the parent of both layout and view and deletes them. A widget takes one
// layout, so this is to be called once for each frame.
CHXSPalettePixmapView* makePreview(QFrame* pFrame, const char* pszLayout)
{
    auto* pLayout = new QVBoxLayout(pFrame);
    pLayout->setObjectName(QString::fromLatin1(pszLayout));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    auto* pView = new CHXSPalettePixmapView(pFrame);
    pLayout->addWidget(pView, 1);
    return pView;
}

// Draws the table selected in pCombo over the range 0 to 1. A view that has not been created yet
// is skipped, so the update slots may run before initImageViewPage has made the previews.
void redraw(QComboBox* pCombo, QCheckBox* pReverse, CHXSPalettePixmapView* pView)
{
    if (!pCombo)
        return;
    // The row number is used directly as a tag_ecolortable value, so the items must stay in the
    // order of that enumeration; sorting the box would draw the wrong table.
    const int nType = getCTTypeForCLUT(static_cast<tag_ecolortable>(pCombo->currentIndex()));
    if (!pView)
        return;
    pView->setPaletteCT(static_cast<HXS_COLORTABLE_TYPES>(nType), 0.0f, 1.0f);
    pView->setPaletteCTReverse(pReverse->isChecked());
    pView->update();
}

} // namespace

// Selects nSize in a size list. With the items 7 to 17, size 9 selects index 2; size 20 is not
// found and replaces the text of the current item, so that the box shows the stored size and a
// save reads 20 back. An empty box is left alone.
void CHXSPreference::selectTextSize(QComboBox* pCombo, int nSize)
{
    const QString strSize = QStringLiteral("%1").arg(nSize);
    const int nIndex = pCombo->findText(strSize, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        pCombo->setCurrentIndex(nIndex);
    else if (pCombo->currentIndex() >= 0)
        pCombo->setItemText(pCombo->currentIndex(), strSize);
}

// Reads the record and builds the page from it. The size box is filled and set without a slot
// connected; finishImageViewPage connects it later, together with the ROI colour buttons.
void CHXSPreference::initImageViewPage()
{
    Ui::CHXSPreference& u = *m_pUi;
    u.groupBox_3->setGeometry(10, 120, 275, 110);
    u.m_pColorTableGroup_2->setMinimumWidth(565);
    u.m_pColorTableGroup_2->setMinimumHeight(125);
    connect(u.m_pFluorCLUTComboBox, SIGNAL(activated(int)), this, SLOT(updateFluorPixmap(int)));
    connect(u.m_pLuminCLUTComboBox, SIGNAL(activated(int)), this, SLOT(updateLuminPixmap(int)));
    connect(u.m_pLuminReverseCheckBox, SIGNAL(stateChanged(int)), this, SLOT(updateLuminPixmap(int)));
    connect(u.m_pFluorReverseCheckBox, SIGNAL(stateChanged(int)), this, SLOT(updateFluorPixmap(int)));
    connect(u.m_pLoadPaletteDefaultsButton, SIGNAL(clicked()), this, SLOT(onClickLoadPaletteDefaultsButton()));
    CHXPreference::get3DViewPreferencesFromFile(m_s3DViewSettings);
    setSwatchColor(u.m_pLuminROILineColorLabel, m_s3DViewSettings.m_oLuminROILineColor);
    setSwatchColor(u.m_pFluorescentROILineColorLabel, m_s3DViewSettings.m_oFluorROILineColor);
    // Without an active user no theme loading ran before: the 2D swatches show the record too, so
    // that a save never reads an unpainted swatch.
    setSwatchColor(u.m_p2DSolidColorLabel, m_s3DViewSettings.m_o2DViewBkgColor);
    setSwatchColor(u.m_p2DTextColorLabel, m_s3DViewSettings.m_o2DViewTextColor);
    // The previews are created before the reverse boxes are set, because setChecked can fire
    // stateChanged, which draws into them.
    m_pLuminPixmapView = makePreview(u.m_pLuminPixmapFrame, "LuminPixmapLayout");
    m_pFluorPixmapView = makePreview(u.m_pFluorPixmapFrame, "FluorPixmapLayout");
    // Both boxes get the same names in the same order, which redraw relies on when it turns a row
    // into a table type.
    for (const QString& strName : g_strColorTable) {
        u.m_pLuminCLUTComboBox->addItem(strName);
        u.m_pFluorCLUTComboBox->addItem(strName);
    }
    hxprefs::selectExactText(u.m_pLuminCLUTComboBox, m_s3DViewSettings.m_strLuminColorTable);
    hxprefs::selectExactText(u.m_pFluorCLUTComboBox, m_s3DViewSettings.m_strFluorColorTable);
    u.m_pLuminReverseCheckBox->setChecked(m_s3DViewSettings.m_bLuminReverse);
    u.m_pFluorReverseCheckBox->setChecked(m_s3DViewSettings.m_bFluorReverse);
    // Shown inverted, as save3DViewSettings inverts it again: a stored true leaves the box
    // unchecked.
    u.m_pLoadTimePalette->setChecked(!m_s3DViewSettings.m_bUseLoadTimePalette);
    // Selecting a table by code emits no activated(int), and a reverse box that did not change
    // emits nothing either, so both previews are drawn explicitly.
    updateLuminPixmap(0);
    updateFluorPixmap(0);
    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    pSignals->colorTableChoices(false);
    pSignals->ROILineColorChoices();
    connect(u.m_p2DSolidColorButton, SIGNAL(clicked()), this, SLOT(onClick2DSolidColorButton()));
    connect(u.m_p2DTextColorButton, SIGNAL(clicked()), this, SLOT(onClick2DTextColorButton()));
    connect(u.m_p2DBackgroundDefaultsButton, SIGNAL(clicked()), this, SLOT(onClick2DBackgroundDefaultsButton()));
    u.m_p2DTextSizeCB->clear();
    for (int i = 0; i <= 10; ++i)
        u.m_p2DTextSizeCB->addItem(QStringLiteral("%1").arg(7 + i));
    selectTextSize(u.m_p2DTextSizeCB, m_s3DViewSettings.m_n2DTextSize);
}

// Passes the record on as the running program's default and adds the connections that
// initImageViewPage left out.
void CHXSPreference::finishImageViewPage()
{
    Ui::CHXSPreference& u = *m_pUi;
    CHXPreference::setDefault3DViewSettings(m_s3DViewSettings);
    connect(u.m_pLuminROILineColorButton, SIGNAL(clicked()), this, SLOT(onClickLuminROILineColorButton()));
    connect(u.m_pFluorescentROILineColorButton, SIGNAL(clicked()), this, SLOT(onClickFluorescentROILineColorButton()));
    connect(u.m_pROILineColorDefaultsButton, SIGNAL(clicked()), this, SLOT(onClickROILineColorDefaultsButton()));
    connect(u.m_p2DTextSizeCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onChange2DTextSizeCombo(int)));
}

// Reads the record again and shows it on both theme pages, replacing edits that were not saved. It
// can run before the pages are built: the size box is skipped while empty, show3DViewRecord
// returns while the preset list is empty, and redraw skips a missing preview.
void CHXSPreference::loadThemeSettings()
{
    Ui::CHXSPreference& u = *m_pUi;
    CHXPreference::get3DViewPreferencesFromFile(m_s3DViewSettings);
    setSwatchColor(u.m_pLuminROILineColorLabel, m_s3DViewSettings.m_oLuminROILineColor);
    setSwatchColor(u.m_pFluorescentROILineColorLabel, m_s3DViewSettings.m_oFluorROILineColor);
    hxprefs::selectExactText(u.m_pLuminCLUTComboBox, m_s3DViewSettings.m_strLuminColorTable);
    hxprefs::selectExactText(u.m_pFluorCLUTComboBox, m_s3DViewSettings.m_strFluorColorTable);
    setSwatchColor(u.m_p2DSolidColorLabel, m_s3DViewSettings.m_o2DViewBkgColor);
    setSwatchColor(u.m_p2DTextColorLabel, m_s3DViewSettings.m_o2DViewTextColor);
    u.m_pLuminReverseCheckBox->setChecked(m_s3DViewSettings.m_bLuminReverse);
    u.m_pFluorReverseCheckBox->setChecked(m_s3DViewSettings.m_bFluorReverse);
    u.m_pLoadTimePalette->setChecked(!m_s3DViewSettings.m_bUseLoadTimePalette);
    if (u.m_p2DTextSizeCB->count() > 0)
        selectTextSize(u.m_p2DTextSizeCB, m_s3DViewSettings.m_n2DTextSize);
    show3DViewRecord(false);
    updateLuminPixmap(0);
    updateFluorPixmap(0);
    CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler();
    pSignals->colorTableChoices(false);
    pSignals->ROILineColorChoices();
    // Must follow show3DViewRecord, which sets the radio buttons without emitting clicked() and
    // refills the preset list. Run earlier, it would enable controls by the old buttons, and a
    // mark set for a solid background would be lost in the refill.
    onClick3DViewRadioButtons();
    CHXPreference::setDefault3DViewSettings(m_s3DViewSettings);
}

void CHXSPreference::updateLuminPixmap(int)
{
    redraw(m_pUi->m_pLuminCLUTComboBox, m_pUi->m_pLuminReverseCheckBox, m_pLuminPixmapView);
}

void CHXSPreference::updateFluorPixmap(int)
{
    redraw(m_pUi->m_pFluorCLUTComboBox, m_pUi->m_pFluorReverseCheckBox, m_pFluorPixmapView);
}

// Redraws both previews from the current state of the boxes; record and selections stay as they
// are.
void CHXSPreference::onTabChange()
{
    updateLuminPixmap(0);
    updateFluorPixmap(0);
}

// Opens the colour dialog on the swatch's present colour. An invalid colour changes nothing and
// returns false. A valid one enables Apply, repaints the swatch and returns true, even if it
// equals the former colour; choosePresetSwatchColor therefore makes its own comparison.
bool CHXSPreference::chooseSwatchColor(QLabel* pSwatch, const QString& strCaption)
{
    const QColor oColor = CHXSFileDialog::getColor(swatchColor(pSwatch), this, strCaption);
    if (!oColor.isValid())
        return false;
    enableApplyButton();
    setSwatchColor(pSwatch, oColor);
    return true;
}

// The chosen colour stays in the label until save3DViewSettings reads it, and so it is with the
// other three colour buttons here.
void CHXSPreference::onClickLuminROILineColorButton()
{
    chooseSwatchColor(m_pUi->m_pLuminROILineColorLabel, tr("Select Luminescent ROI Line Color"));
}

void CHXSPreference::onClickFluorescentROILineColorButton()
{
    chooseSwatchColor(m_pUi->m_pFluorescentROILineColorLabel, tr("Select Fluorescent ROI Line Color"));
}

void CHXSPreference::onClick2DSolidColorButton()
{
    chooseSwatchColor(m_pUi->m_p2DSolidColorLabel, tr("Select Solid Color"));
}

void CHXSPreference::onClick2DTextColorButton()
{
    chooseSwatchColor(m_pUi->m_p2DTextColorLabel, tr("Select Solid Color"));
}

// Sets Rainbow reversed for luminescence and YellowHot not reversed for fluorescence, in the
// record and in the widgets.
void CHXSPreference::onClickLoadPaletteDefaultsButton()
{
    Ui::CHXSPreference& u = *m_pUi;
    m_s3DViewSettings.m_bLuminReverse = true;
    m_s3DViewSettings.m_bFluorReverse = false;
    m_s3DViewSettings.m_strFluorColorTable = QStringLiteral("YellowHot");
    m_s3DViewSettings.m_strLuminColorTable = QStringLiteral("Rainbow");
    m_s3DViewSettings.m_bUseLoadTimePalette = true;
    hxprefs::selectExactText(u.m_pLuminCLUTComboBox, m_s3DViewSettings.m_strLuminColorTable);
    hxprefs::selectExactText(u.m_pFluorCLUTComboBox, m_s3DViewSettings.m_strFluorColorTable);
    u.m_pLuminReverseCheckBox->setChecked(m_s3DViewSettings.m_bLuminReverse);
    u.m_pFluorReverseCheckBox->setChecked(m_s3DViewSettings.m_bFluorReverse);
    // Unchecked stands for the true just stored in m_bUseLoadTimePalette, as the box shows the
    // flag inverted.
    u.m_pLoadTimePalette->setChecked(false);
    // Needed when the reverse boxes already had their default state, as then just the tables
    // changed and no slot ran.
    updateLuminPixmap(0);
    updateFluorPixmap(0);
}

// Red for luminescent and blue for fluorescent lines. Just the swatches change; the record follows
// when saving.
void CHXSPreference::onClickROILineColorDefaultsButton()
{
    setSwatchColor(m_pUi->m_pLuminROILineColorLabel, QColor(255, 0, 0));
    setSwatchColor(m_pUi->m_pFluorescentROILineColorLabel, QColor(0, 0, 255));
}

// White background, black text and size 9, set in the record and in the widgets.
void CHXSPreference::onClick2DBackgroundDefaultsButton()
{
    m_s3DViewSettings.m_o2DViewBkgColor = QColor(255, 255, 255);
    m_s3DViewSettings.m_o2DViewTextColor = QColor(0, 0, 0);
    m_s3DViewSettings.m_n2DTextSize = 9;
    setSwatchColor(m_pUi->m_p2DSolidColorLabel, m_s3DViewSettings.m_o2DViewBkgColor);
    setSwatchColor(m_pUi->m_p2DTextColorLabel, m_s3DViewSettings.m_o2DViewTextColor);
    // The list starts at 7, so index 2 is 7 + 2 = 9, matching the size stored above.
    m_pUi->m_p2DTextSizeCB->setCurrentIndex(2);
}

// Unlike its 3D counterpart it marks no preset, as choosing a preset does not touch the 2D text
// size; save3DViewSettings reads the size from the box.
void CHXSPreference::onChange2DTextSizeCombo(int)
{
    // The size takes effect through Apply.
}
