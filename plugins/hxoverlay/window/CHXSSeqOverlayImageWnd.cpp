// The overlay window: construction, binding to a sequence, the image list with its per-image
// defaults and automatic ranges, highlighting and ticking, and the composition.

#include "window/CHXSSeqOverlayImageWnd.h"

#include "window/CHXSSeqOverlayImageView.h"
#include "rules/HXOverlayRules.h"

#include "hxcore/corrections/HXSImageMinMax.h"
#include "hxcore/corrections/HXSIntensityCalibration.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr long kLogError = 3;

QString unitText(int nUnit)
{
    // The clamp also covers -1, the index of an empty combo box, which reads entry 0.
    return PLConstants::strIntensityCalibrationValues[std::clamp(nUnit, 0, 3)];
}

} // namespace

CHXSSeqOverlayImageWnd::CHXSSeqOverlayImageWnd(QWidget* pParent, const char*, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    setupUi(this);
    // Only clears the members. The window stays inert until initWindow, as updateOverlayImage
    // returns while the view or either overlay image is null.
    init();
}

CHXSSeqOverlayImageWnd::~CHXSSeqOverlayImageWnd()
{
    destroy();
}

void CHXSSeqOverlayImageWnd::init()
{
    m_pSequenceDataset = nullptr;
    m_pOverlayView = nullptr;
    m_pOverlayImage = nullptr;
    m_pChainImage = nullptr;
    m_pPalettePixmapView = nullptr;
    m_pMinSSCombo = nullptr;
    m_pMaxSSCombo = nullptr;
    m_bUpdating = false;
    m_nUnitIndex = 0;
    setFont(getMACDefaultFont());
}

void CHXSSeqOverlayImageWnd::destroy()
{
    // The view goes first because it holds a plain pointer to the composite, which may be either
    // of the two overlay images deleted after it.
    delete m_pOverlayView;
    m_pOverlayView = nullptr;
    delete m_pOverlayImage;
    m_pOverlayImage = nullptr;
    delete m_pChainImage;
    m_pChainImage = nullptr;
}

void CHXSSeqOverlayImageWnd::languageChange()
{
    retranslateUi(this);
}

void CHXSSeqOverlayImageWnd::resizeEvent(QResizeEvent* pEvent)
{
    // An open popup is a separate top-level widget and would not move along with its combo box.
    m_pPhotoListCB->hidePopup();
    m_pColorTableCB->hidePopup();
    m_pUnitComboBox->hidePopup();
    QWidget::resizeEvent(pEvent);
}

void CHXSSeqOverlayImageWnd::closeEvent(QCloseEvent* pEvent)
{
    // Accepting the event is all that happens here. The plug-in deletes the window itself right
    // after calling close(), so a deletion added here would free it twice.
    pEvent->accept();
}

// Builds everything that depends on the sequence, and is meant to run once per window: a second
// call would create the view, the overlay images and the connections again. The controls get their
// starting values before their signals are connected, so no slot runs on a half-built window.
void CHXSSeqOverlayImageWnd::initWindow(QString strSequenceID)
{
    m_strSequenceID = strSequenceID;
    m_pSeqTitle->setText(QStringLiteral("Sequence: ") + strSequenceID);

    m_pOpacitySlider->setValue(70);
    // Lets the lower limit go below zero.
    m_pMinSpinBox->setMinimum(-2147483000.0);
    m_pMinSpinBox->setFixedWidth(70);
    m_pMaxSpinBox->setFixedWidth(70);
    m_pOpacitySpinBox->setFixedWidth(70);

    m_pMinSSCombo = new CHXSSliderSpinCombo(this, "CHXSSliderSpinCombo");
    m_pMinSSCombo->setSliderControl(m_pMinSlider, false);
    m_pMinSSCombo->setSpinBoxControl(m_pMinSpinBox);
    m_pMaxSSCombo = new CHXSSliderSpinCombo(this, "CHXSSliderSpinCombo");
    m_pMaxSSCombo->setSliderControl(m_pMaxSlider, false);
    m_pMaxSSCombo->setSpinBoxControl(m_pMaxSpinBox);

    m_pColorTableCB->clear();
    // The order is binding: the row number is what gets converted to and from a colour table, so
    // row 0 has to stay Red and row 6 Orange.
    for (const char* pszName : {"Red", "Green", "Blue", "Cyan", "Yellow", "Magenta", "Orange"})
        m_pColorTableCB->addItem(QString::fromLatin1(pszName));

    m_pSequenceDataset = CHXSSequenceDataset::getSequenceDataset(strSequenceID);
    // An unknown ID leaves the pointer null; the window then opens with empty lists.
    if (m_pSequenceDataset)
        connect(m_pSequenceDataset, SIGNAL(updateOnChangeSequence()), this, SLOT(updateDatasetList()));

    m_pSeqListView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSeqListView->setSortingEnabled(false);
    m_pColorBarsPerColSpinBox->setValue(3);

    // The unit list has to be filled before the sequence's active unit can be selected in it. An
    // active unit beyond the end of the list leaves the selection as it was.
    setUnitCBContents();
    const int nActive = m_pSequenceDataset ? static_cast<int>(m_pSequenceDataset->getActiveUnit()) : 0;
    if (nActive < m_pUnitComboBox->count())
        m_pUnitComboBox->setCurrentIndex(nActive);
    // An empty combo box reports -1, which is stored as 0.
    m_nUnitIndex = std::max(0, m_pUnitComboBox->currentIndex());

    connect(m_pPhotoListCB, SIGNAL(activated(QString)), this, SLOT(onSelChangePhotoListCombo(QString)));
    connect(m_pUnitComboBox, SIGNAL(activated(int)), this, SLOT(onSelChangeUnitType(int)));
    connect(m_pSeqListView, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(onSelectListItem(QListWidgetItem*)));
    connect(m_pSeqListView, SIGNAL(itemSelectionChanged()), this, SLOT(onListViewSelectionChanged()));
    connect(m_pOpacitySlider, SIGNAL(sliderReleased()), this, SLOT(onChangeOpacitySliderValue()));
    connect(m_pOpacitySpinBox, SIGNAL(valueChanged(int)), this, SLOT(onChangeOpacitySliderValue()));
    connect(m_pOpacitySpinBox, SIGNAL(editingFinished()), this, SLOT(onChangeOpacitySpinBoxValue()));
    connect(m_pReverseColorMapCheck, &QCheckBox::toggled, this, &CHXSSeqOverlayImageWnd::onReverseColorMapToggled);
    connect(m_pLogarithmicScaleCheck, &QCheckBox::toggled, this, &CHXSSeqOverlayImageWnd::onLogarithmicScaleToggled);
    connect(m_pColorTableCB, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { onActivateColorTableComboBox(); });
    connect(m_pColorBarsPerColSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CHXSSeqOverlayImageWnd::onChangeColorBarsPerColumn);
    connect(m_pSelectAll, SIGNAL(clicked()), this, SLOT(onClickSelectAll()));
    connect(m_pDeselectAll, SIGNAL(clicked()), this, SLOT(onClickDeselectAll()));
    connect(m_pUserLabel, SIGNAL(editingFinished()), this, SLOT(onChangeUserLabel()));
    connect(m_pCopyToClipboardButton, SIGNAL(clicked()), this, SLOT(onClickCopyToClipboardButton()));
    connect(m_pExportButton, SIGNAL(clicked()), this, SLOT(onClickExportButton()));
    connect(m_pMinSSCombo, SIGNAL(intValueChanged(int)), this, SLOT(onChangeValueMinSpinBox(int)));
    connect(m_pMinSSCombo, SIGNAL(intSliderValueChanged(int)), this, SLOT(onChangeValueMinSlider(int)));
    connect(m_pMinSSCombo, SIGNAL(floatValueChanged(float)), this, SLOT(onChangeFloatValueMinSpinBox(float)));
    connect(m_pMinSSCombo, SIGNAL(floatSliderValueChanged(float)), this, SLOT(onChangeFloatValueMinSlider(float)));
    connect(m_pMaxSSCombo, SIGNAL(intValueChanged(int)), this, SLOT(onChangeValueMaxSpinBox(int)));
    connect(m_pMaxSSCombo, SIGNAL(intSliderValueChanged(int)), this, SLOT(onChangeValueMaxSlider(int)));
    connect(m_pMaxSSCombo, SIGNAL(floatValueChanged(float)), this, SLOT(onChangeFloatValueMaxSpinBox(float)));
    connect(m_pMaxSSCombo, SIGNAL(floatSliderValueChanged(float)), this, SLOT(onChangeFloatValueMaxSlider(float)));
    connect(m_pMaxSSCombo, SIGNAL(returnPressSignal()), this, SLOT(onReturnPressMaxSpinBox()));

    m_pOverlayView = new CHXSSeqOverlayImageView(m_pGLFrame, "Image Overlay for Sequence", 100);
    auto* pViewLayout = new QHBoxLayout(m_pGLFrame);
    pViewLayout->setSizeConstraint(QLayout::SetMinimumSize);
    pViewLayout->addWidget(m_pOverlayView, 2);
    m_pOverlayView->setMinimumWidth(530);
    setMinimumWidth(830);

    m_pPalettePixmapView = new CHXSPalettePixmapView(m_pGLPalettePixmapFrame);
    auto* pStripLayout = new QVBoxLayout(m_pGLPalettePixmapFrame);
    pStripLayout->setContentsMargins(0, 0, 0, 0);
    pStripLayout->setSpacing(0);
    pStripLayout->addWidget(m_pPalettePixmapView, 1);

    // Two images are needed because updateOverlayImage blends into them alternately. Both must
    // exist before updateDatasetList below, or its first composition would return without drawing.
    m_pOverlayImage = new CHXSOverlayImage();
    m_pChainImage = new CHXSOverlayImage();

    // Enabled again by onSelectListItem as soon as there is a highlighted image, so it stays
    // disabled for a sequence that has none to list.
    m_pImageAdjustGroupBox->setEnabled(false);
    updateDatasetList();
    updateColorTablePixmap();
    // The list takes the keyboard, so images can be ticked at once.
    m_pSeqListView->setFocus(Qt::OtherFocusReason);
}

bool CHXSSeqOverlayImageWnd::getImageTypeFromClickNumber(QString strClickNumber, tag_eimagetype eType)
{
    CHXSDataset* pDataset = m_pSequenceDataset ? m_pSequenceDataset->getDataset(strClickNumber) : nullptr;
    // A missing sequence, dataset or image list counts as the image not being present.
    return pDataset && pDataset->getImageList() && pDataset->getImageList()->isPresent(eType, false);
}

// Gives the click number of the highlighted row, or an empty string when there is none. It is the
// key into the per-image maps. Highlighting is separate from ticking: the highlighted image is the
// one the controls edit, the ticked ones are those drawn.
QString CHXSSeqOverlayImageWnd::currentKey() const
{
    QListWidgetItem* pItem = m_pSeqListView->currentItem();
    return pItem ? pItem->text() : QString();
}

// Finds the display range of one image by calibrating it to the unit and then searching its pixels
// with a factor that suits the unit. The failure returns before that search leave *pdMin and
// *pdMax untouched, so the caller has to initialise them.
ESTATUS CHXSSeqOverlayImageWnd::automaticRange(CHXSDataset* pDataset, int nUnit, double* pdMin, double* pdMax)
{
    if (!pDataset)
        return HXS_INVALID_ARGUMENT;
    CILImage oImage;
    const int nStatus = pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(std::clamp(nUnit, 0, 3)), &oImage,
                                                          QStringLiteral("SeqOverlay"));
    if (nStatus != 0)
        return static_cast<ESTATUS>(nStatus);
    const QString strUnit = unitText(nUnit);
    const QString strRadiance = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANCE];
    const QString strRadiantEfficiency = PLConstants::strIntensityCalibrationValues[HXS_UNIT_RADIANT_EFFICIENCY];
    const QString strEfficiency = PLConstants::strIntensityCalibrationValues[HXS_UNIT_EFFICIENCY];
    // The factor stays 1 for units other than radiance and radiant efficiency. Those two start
    // from the same counts-to-radiance factor, and radiant efficiency then divides it by the
    // illumination power: a factor of 2000 at power 0.5 becomes 4000.
    double dFactor = 1.0;
    if (strUnit.compare(strRadiance, Qt::CaseInsensitive) == 0
        || strUnit.compare(strRadiantEfficiency, Qt::CaseInsensitive) == 0)
        dFactor = HX_CalibrateIntensityWithFilterTrans(HXS_IMAGE_LUMINESCENT, pDataset,
                                                       PLConstants::strIntensityCalibrationValues[HXS_UNIT_COUNTS],
                                                       strRadiance);
    const double dPower = pDataset->getBottomIlluminationPower();
    // A power of zero or less is left out, which also avoids a division by zero.
    if (dPower > 0.0 && strUnit.compare(strRadiantEfficiency, Qt::CaseInsensitive) == 0)
        dFactor /= dPower;
    // Here the range comes from the pixels above zero alone and the factor is not used. An image
    // without such pixels yields 1e10 as minimum and 0 as maximum.
    if (strUnit.compare(strEfficiency, Qt::CaseInsensitive) == 0 && pDataset->isTransFluorescentDataset()) {
        hxoverlay::positiveRange(oImage, pdMin, pdMax);
        return HXS_NO_PROBLEM;
    }
    return HX_LuminImageMinMax(&oImage, pdMin, pdMax, strUnit, dFactor, 65000.0, 25000);
}

// Rebuilds both image lists and all per-image settings from the sequence. It runs once when the
// window is bound and again whenever the sequence reports a change, and each run returns ticks,
// colours, opacities, ranges and labels to their defaults.
void CHXSSeqOverlayImageWnd::updateDatasetList()
{
    // Without a sequence this list is empty, so the loop below, which dereferences the sequence,
    // does not run.
    const QStringList lstClicks = m_pSequenceDataset ? m_pSequenceDataset->getClickNumbers() : QStringList();
    m_pSeqListView->clear();
    m_pPhotoListCB->clear();
    m_oColorTableMap.clear();
    m_oReverseMap.clear();
    m_oLogScaleMap.clear();
    m_oOpacityMap.clear();
    m_oMinValueMap.clear();
    m_oMaxValueMap.clear();
    m_oDataMinMap.clear();
    m_oDataMaxMap.clear();
    m_oUserLabelMap.clear();

    // The first image alone decides the heading for the whole list.
    CHXSDataset* pFirst = lstClicks.isEmpty() ? nullptr : CHXSDataset::getDataset(lstClicks.first());
    m_pListLabel->setText(pFirst && pFirst->isFluorescentDataset() ? QStringLiteral("Fluorescent Images:")
                                                                   : QStringLiteral("Luminescent Images:"));
    if (m_pOverlayView)
        m_pOverlayView->setTransIlluminationFlag(m_pSequenceDataset && m_pSequenceDataset->isTransIlluminationSequence());

    for (int i = 0; i < lstClicks.size(); ++i) {
        const QString& strClick = lstClicks.at(i);
        // Fetched by position, which relies on the sequence holding its datasets in the same order
        // as its click numbers.
        CHXSDataset* pDataset = (*m_pSequenceDataset)[static_cast<unsigned int>(i)];
        if (!pDataset)
            continue;
        // Either kind of image can serve as the background. A dataset that also has a luminescent
        // image appears in both lists.
        if (getImageTypeFromClickNumber(strClick, HXS_IMAGE_PHOTOGRAPHIC)
            || getImageTypeFromClickNumber(strClick, HXS_IMAGE_XRAY))
            m_pPhotoListCB->addItem(strClick);
        if (!getImageTypeFromClickNumber(strClick, HXS_IMAGE_WORKING_LUMINESCENT))
            continue;
        auto* pItem = new QListWidgetItem(strClick, m_pSeqListView);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        pItem->setCheckState(Qt::Unchecked);
        // The position counts every click number of the sequence, including those not listed. If
        // click 0 has only a photograph, the first listed image gets index 1, and positions 0 and
        // 11 share an index.
        m_oColorTableMap.insert(strClick, getCTForCBIndex(i % 11));
        m_oReverseMap.insert(strClick, false);
        m_oLogScaleMap.insert(strClick, false);
        m_oOpacityMap.insert(strClick, 70);
        // Set to zero because automaticRange may fail without writing to them.
        double dMin = 0.0;
        double dMax = 0.0;
        if (automaticRange(pDataset, m_pUnitComboBox->currentIndex(), &dMin, &dMax) != HXS_NO_PROBLEM)
            postLogEntry(QStringLiteral("Image Overlay: no display range for ") + strClick, kLogError);
        // A failed calibration leaves the range 0 to 0; the user can still widen it.
        const double dLo = static_cast<float>(dMin);
        const double dHi = static_cast<float>(dMax);
        // The ends were rounded to float, the type in which updateOverlayImage passes them to the
        // palette. The value maps are the ones it reads; the data maps receive the same automatic
        // range separately.
        m_oMinValueMap.insert(strClick, dLo);
        m_oMaxValueMap.insert(strClick, dHi);
        m_oDataMinMap.insert(strClick, dLo);
        m_oDataMaxMap.insert(strClick, dHi);
        // Highlights the first listed image. The selection signal this may raise ends at once in
        // onListViewSelectionChanged, since a current item exists.
        m_pSeqListView->setCurrentRow(0);
    }
    m_pPhotoListCB->setCurrentIndex(0);
    // Selecting a row from code does not emit activated, so the background's click number is
    // copied here by hand.
    m_strPhotoClickNumber = m_pPhotoListCB->currentText();
    // Needed although onSelectListItem composes too: with no listed image that call returns at
    // once, and this one still shows the plain background.
    updateOverlayImage();
    onSelectListItem(m_pSeqListView->currentItem());
}

// Loads the highlighted image's range, opacity and label into the controls, then has
// updateOverlayImage set the colour controls and recompose. A click on a row's check box also
// arrives here as itemClicked, which is how a single tick reaches the picture.
void CHXSSeqOverlayImageWnd::onSelectListItem(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    m_pImageAdjustGroupBox->setEnabled(true);
    const QString strKey = pItem->text();
    setMinMaxSSComboValues();
    m_pOpacitySlider->setValue(m_oOpacityMap.value(strKey, 70));
    m_pUserLabel->clear();
    if (m_oUserLabelMap.contains(strKey))
        m_pUserLabel->setText(m_oUserLabelMap.value(strKey));
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onListViewSelectionChanged()
{
    // An empty list, as after clear(), needs no highlight. Otherwise a lost highlight moves to the
    // last row, so that the controls keep an image to act on.
    if (m_pSeqListView->currentItem() || m_pSeqListView->count() == 0)
        return;
    m_pSeqListView->setCurrentRow(m_pSeqListView->count() - 1);
    onSelectListItem(m_pSeqListView->currentItem());
}

void CHXSSeqOverlayImageWnd::onClickSelectAll()
{
    setEveryCheckState(Qt::Checked);
}

void CHXSSeqOverlayImageWnd::onClickDeselectAll()
{
    setEveryCheckState(Qt::Unchecked);
}

void CHXSSeqOverlayImageWnd::setEveryCheckState(Qt::CheckState eState)
{
    // Each tick is painted as it is made, but no event is served until the picture is composed:
    // the user's next key or click (an Export typed right after Select All) is taken once the
    // picture shows what the list shows, never in between.
    for (int i = 0; i < m_pSeqListView->count(); ++i) {
        m_pSeqListView->item(i)->setCheckState(eState);
        m_pSeqListView->viewport()->repaint();
    }
    // Setting check states from code emits no itemClicked, so the picture is composed once here
    // and not once per image.
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onChangeUserLabel()
{
    m_pUserLabel->clearFocus();
    const QString strKey = currentKey();
    if (strKey.isEmpty())
        return;
    // An empty label removes the entry instead of storing an empty text, so the image falls back
    // to "NoLabel" and its bar is drawn without one.
    if (!m_pUserLabel->text().isEmpty())
        m_oUserLabelMap.insert(strKey, m_pUserLabel->text());
    else
        m_oUserLabelMap.remove(strKey);
    updateOverlayImage();
}

void CHXSSeqOverlayImageWnd::onSelChangePhotoListCombo(QString strClickNumber)
{
    m_strPhotoClickNumber = strClickNumber;
    updateOverlayImage();
}

// Composes the picture from the current settings and hands it to the view. The controls follow the
// highlighted row, the blending follows the ticked rows in list order, and each ticked image is
// laid over the result of the one before it.
void CHXSSeqOverlayImageWnd::updateOverlayImage()
{
    if (m_bUpdating || !m_pOverlayView || !m_pOverlayImage || !m_pChainImage)
        return;
    // The setChecked and setValue calls below emit signals connected to this window's slots; the
    // flag makes a nested call return at once. It is cleared only at the end, so a return added in
    // between would have to clear it and restore the cursor.
    m_bUpdating = true;
    const QString strKey = currentKey();
    if (!strKey.isEmpty()) {
        m_pColorTableCB->setCurrentIndex(getCBIndexForCT(m_oColorTableMap.value(strKey, HXS_CT_RED)));
        m_pReverseColorMapCheck->setChecked(m_oReverseMap.value(strKey));
        m_pLogarithmicScaleCheck->setChecked(m_oLogScaleMap.value(strKey));
        updateColorTablePixmap();
    }
    // The palettes are collected anew in each pass, in the order of the ticked rows.
    m_pOverlayView->clearPalettes();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pOverlayView->setColorBarsPerColumn(m_pColorBarsPerColSpinBox->value());
    m_pOverlayView->setColorBarUnits(m_pUnitComboBox->currentText());

    CHXSDataset* pPhotoSet = m_pSequenceDataset ? m_pSequenceDataset->getDataset(m_strPhotoClickNumber) : nullptr;
    CILImage* pBackground = nullptr;
    if (pPhotoSet)
        pBackground = pPhotoSet->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC);
    // A photograph is preferred; an X-ray image is used only when there is none.
    if (pPhotoSet && !pBackground)
        pBackground = pPhotoSet->getCoreImage(HXS_IMAGE_XRAY);
    // The composite is drawn into two overlay images in turn: each blend lays one image over the
    // picture the previous blend left, which an overlay cannot take as its own background.
    CHXSOverlayImage* pTarget = m_pOverlayImage;
    // If nothing gets blended, this stays the dataset's own background image, or null, and goes to
    // the view as it is.
    CILImage* pPicture = pBackground;
    if (pBackground && pBackground->getGLFormat() != HX_GL_RGB)
        pBackground->setGLFormat(HX_GL_RGB);
    if (pBackground)
        pBackground->setGLBufferDirty();
    m_pOverlayImage->setBackground(pBackground, HXS_IMAGE_PHOTOGRAPHIC);

    int nTicked = 0;
    const int nUnit = std::max(0, m_pUnitComboBox->currentIndex());
    for (int i = 0; i < m_pSeqListView->count(); ++i) {
        QListWidgetItem* pItem = m_pSeqListView->item(i);
        if (pItem->checkState() != Qt::Checked)
            continue;
        // Counted before the checks below, so a ticked image that is then skipped still counts
        // towards the bars per column.
        ++nTicked;
        const QString strClick = pItem->text();
        CHXSDataset* pDataset = m_pSequenceDataset->getDataset(strClick);
        if (!pDataset || !pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT))
            continue;
        // The test looks at the dataset's own unit, not at the one chosen in this window, and the
        // correction is applied to the dataset itself.
        if (pDataset->getUnit() == HXS_UNIT_RADIANCE && !pDataset->isLuminFlatFieldCorrected())
            pDataset->doFlatFieldCorrection(true);
        // A separate image for this round only, so the palette changes below leave the dataset's
        // images alone. It is freed at the end of the round, which is a further reason for the
        // target to drop its foreground after the blend.
        auto pForeground = std::make_unique<CILImage>();
        if (pDataset->getCalibratedLuminImage(static_cast<tag_edisplayunit>(nUnit), pForeground.get(),
                                              QStringLiteral("SeqOverlay"))
            != 0) {
            // When calibration fails, a copy of the working image takes its place; without one the
            // image is left out.
            CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            if (!pWorking)
                continue;
            pForeground = std::make_unique<CILImage>(*pWorking);
        }
        CILPalette* pPalette = pForeground->getPalette();
        pPalette->setColorTableType(m_oColorTableMap.value(strClick, HXS_CT_RED), 0.2f, 1.0f);
        pPalette->setCLUTinfo();
        pPalette->setReversed(m_oReverseMap.value(strClick) ? 1 : 0);
        pPalette->setLogScale(m_oLogScaleMap.value(strClick) ? 1 : 0);
        pPalette->SetImageMinMax(static_cast<float>(m_oMinValueMap.value(strClick)),
                                 static_cast<float>(m_oMaxValueMap.value(strClick)));
        pPalette->setAlphaMode(1, 1.0);
        // The view stores a copy, so the palette must be completely set up by now; later changes
        // would not show in the colour bar.
        m_pOverlayView->addPalette(*pPalette, m_oUserLabelMap.value(strClick, QStringLiteral("NoLabel")));
        pForeground->setGLFormat(HX_GL_RGBA);
        pForeground->setGLBufferDirty();
        // The palette has been added already, but with no composite the view draws no colour bars
        // either.
        if (!pPicture)
            continue; // no background: nothing to blend over
        pTarget->setBackground(pPicture, HXS_IMAGE_PHOTOGRAPHIC);
        pTarget->setForeground(pForeground.get(), HXS_IMAGE_LUMINESCENT);
        // The opacity is kept in percent: 70 becomes 0.7.
        pTarget->blend(m_oOpacityMap.value(strClick, 70) / 100.0f, 1);
        // The picture is in the target's buffer now: it lets go of its sources, so that the two
        // halves of the chain never name each other.
        pTarget->setForeground(nullptr, HXS_IMAGE_LUMINESCENT);
        pTarget->setBackground(nullptr, HXS_IMAGE_PHOTOGRAPHIC);
        pPicture = pTarget;
        // With three images the first blend goes into m_pOverlayImage, the second into
        // m_pChainImage over the first, and the third back into m_pOverlayImage. pPicture is the
        // one written last.
        pTarget = pTarget == m_pOverlayImage ? m_pChainImage : m_pOverlayImage;
    }
    // The view gets a plain pointer, and the next pass writes into the same two images again.
    m_pOverlayView->setImage(pPicture);
    // Ten ticked images at 3 per column raise the spin box to 4. It is never lowered here, so
    // unticking images keeps the raised value.
    const int nPerColumn = hxoverlay::barsPerColumnFor(nTicked, m_pColorBarsPerColSpinBox->value());
    if (nPerColumn != m_pColorBarsPerColSpinBox->value()) {
        m_pColorBarsPerColSpinBox->setValue(nPerColumn);
        // The view is told directly, because m_bUpdating is still set and would stop a
        // recomposition started by the spin box's signal.
        m_pOverlayView->setColorBarsPerColumn(nPerColumn);
    }
    m_pOverlayView->update();
    QApplication::restoreOverrideCursor();
    repaint();
    m_bUpdating = false;
}
