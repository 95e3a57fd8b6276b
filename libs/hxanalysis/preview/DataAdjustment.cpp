/*
 * Joins the controls of a threshold and mask drawing dialog to the image view embedded in it. User
 * changes go from the widgets to the view's slots; the view answers with signals whose values the
 * setters write back into the sliders and spin boxes with their signals blocked, so no change runs
 * in a circle. One routine makes and undoes these links, and the constructor has to build the form
 * and the view before it runs. OK and Cancel copy the thresholds in opposite directions between
 * the view's live table and its backup.
 */
#include "DataAdjustment.h"

#include "ui_DataAdjustment.h"

#include "ActiveImageview.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hximage/CILImage.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPixmap>

#include <limits>

DataAdjustment::DataAdjustment(QWidget* pParent, CHXSSequenceDataset* pSequence, const char* pszName)
    : QDialog(pParent), m_pUi(std::make_unique<Ui::DataAdjustment>())
{
    m_pUi->setupUi(this);
    m_pDrawToolBox = m_pUi->m_pDrawToolBox;
    m_labelMinCounts = m_pUi->m_labelMinCounts;
    // The match is case-sensitive, and a null name selects the plain view.
    const bool bPsf = pszName && QString::fromLatin1(pszName).contains(QStringLiteral("PSF"));
    m_pImageView = bPsf ? new ActiveImageviewPSF(m_pUi->m_Imageframe) : new ActiveImageview(m_pUi->m_Imageframe);
    // The sequence is set before init() connects the view and sends it the first pen and cursor
    // signals.
    m_pImageView->m_pSeqDataset = pSequence;
    auto* pLayout = new QGridLayout(m_pUi->m_Imageframe);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pImageView, 0, 0);
    m_pImageView->setFocusPolicy(Qt::ClickFocus);
    // init() is virtual, but during construction this class's version runs, so an override in a
    // derived class is not reached from here.
    init();
}

DataAdjustment::~DataAdjustment()
{
    // The view is a child widget that QWidget's destructor deletes later, after m_pUi has gone, so
    // links and images are released here while both still exist.
    destroy();
}

// Connecting and disconnecting run through the same list, so a link added here is also undone by
// destroy(). Calling it twice with true would deliver each signal twice.
void DataAdjustment::wire(bool bConnect)
{
    Ui::DataAdjustment* u = m_pUi.get();
    ActiveImageview* v = m_pImageView;
    auto link = [bConnect](const QObject* s, const char* sig, const QObject* r, const char* slot) {
        if (bConnect)
            QObject::connect(s, sig, r, slot);
        else
            QObject::disconnect(s, sig, r, slot);
    };
    link(u->m_pCancelbutton, SIGNAL(clicked()), this, SLOT(onClickCancel()));
    link(u->m_pOKbutton, SIGNAL(clicked()), this, SLOT(onClickOK()));
    // Slider and spin box share slot names on the view; the argument type in the signature text
    // picks the overload, int for the slider position and double for the value.
    link(u->m_pThresholdSlider, SIGNAL(valueChanged(int)), v, SLOT(onValueChangeMinSpinBox(int)));
    link(u->m_pThresholdDSpinBox, SIGNAL(valueChanged(double)), v, SLOT(onValueChangeMinSpinBox(double)));
    link(u->m_pRadianceImageMaskSlider, SIGNAL(valueChanged(int)), v, SLOT(onValueChangeRadianceMinSpinBox(int)));
    link(u->m_pRadianceThresholdDSpinBox, SIGNAL(valueChanged(double)), v, SLOT(onValueChangeRadianceMinSpinBox(double)));
    // The way back: the view reports the matching slider position and value after it has worked
    // out a threshold.
    link(v, SIGNAL(_updateValueSlider(int)), this, SLOT(setThresholdsliderbar(int)));
    link(v, SIGNAL(_updateValueSlider(double)), this, SLOT(setThresholdsliderbar(double)));
    link(v, SIGNAL(_updateMinCounts(int)), this, SLOT(setMinCountsNumber(int)));
    link(v, SIGNAL(_updateRadianceImageValueSlider(double)), this, SLOT(setRadianceThreshodsliderbar(double)));
    link(v, SIGNAL(_updateRadianceImageValueSlider(int)), this, SLOT(setRadianceThreshodsliderbar(int)));
    link(u->m_pDrawRadiobtn, SIGNAL(clicked(bool)), this, SLOT(setUpDrawMode()));
    link(u->m_pEraselRadiobtn, SIGNAL(clicked(bool)), this, SLOT(setUpDrawMode()));
    link(this, SIGNAL(_SignalChangeViewCursor(int)), v, SLOT(onSetCursorType(int)));
    link(u->m_pPaintSizeCombox, SIGNAL(currentIndexChanged(int)), v, SLOT(onSetPenSize(int)));
    link(u->m_pPaintColorCombox, SIGNAL(currentIndexChanged(int)), v, SLOT(onSetPenColor(int)));
    link(this, SIGNAL(_SignalChangeViewDrawShape(int)), v, SLOT(onSetDrawShape(int)));
    link(u->m_pEraseAllToolBtn, SIGNAL(pressed()), v, SLOT(resetFreeDrawImge()));
    link(u->m_pOpacitySlider, SIGNAL(valueChanged(int)), this, SLOT(onOpacityvalueChanged(int)));
    link(this, SIGNAL(_SignalChangeMaskOpacity(float)), v, SLOT(onSetMaskOpacity(float)));
    link(v, SIGNAL(_SignalNeedChangeRadianceImgThreshold(bool)), this, SLOT(showRadianceImgThresholdAdjust(bool)));
}

void DataAdjustment::init()
{
    Ui::DataAdjustment* u = m_pUi.get();
    // The ranges are set before wire(), so a value that setRange() has to move into 1 to 1000 does
    // not reach the view as a user's change.
    u->m_pThresholdSlider->setRange(1, 1000);
    u->m_pRadianceImageMaskSlider->setRange(1, 1000);
    wire(true);
    u->m_labelAdjustmentTxt2->hide();
    u->m_pRadianceImageMaskSlider->hide();
    u->m_pRadianceThresholdDSpinBox->hide();
    // The combo boxes are filled after wire(), so the view follows their index changes; the last
    // one here leaves it with pen size index 1.
    u->m_pPaintSizeCombox->clear();
    u->m_pPaintSizeCombox->addItem(QStringLiteral("Small"));
    u->m_pPaintSizeCombox->addItem(QStringLiteral("Medium"));
    u->m_pPaintSizeCombox->addItem(QStringLiteral("Large"));
    u->m_pPaintSizeCombox->setCurrentIndex(1);
    {
        // Blocked, so the starting position is not sent to the view as an opacity change.
        const QSignalBlocker oBlock(u->m_pOpacitySlider);
        u->m_pOpacitySlider->setValue(50);
    }
    u->m_pPaintColorCombox->clear();
    // The item's position is the colour index that onSetPenColor() receives, so the items must
    // keep the order of the colour tables.
    for (int i = 0; i < 7; ++i) {
        QPixmap oSwatch(13, 13);
        oSwatch.fill(QColor(FreeDraw_ColorTable[i][0], FreeDraw_ColorTable[i][1], FreeDraw_ColorTable[i][2]));
        u->m_pPaintColorCombox->addItem(QIcon(oSwatch), QString::fromLatin1(FreeDraw_COLOR_NAME[i]));
    }
    // Needs the links made above, or the view would not learn the starting cursor type.
    setUpDrawMode();
    u->groupBox->setFixedWidth(250);
}

void DataAdjustment::destroy()
{
    if (!m_pImageView)
        return;
    // The links go first, so that emptying the view cannot call back into the dialog's setters.
    wire(false);
    removeAllImages();
}

void DataAdjustment::setImagetype(tag_edisplayunit eUnit)
{
    if (m_pImageView)
        m_pImageView->m_eDisplayUnit = eUnit;
}

void DataAdjustment::removeAllImages()
{
    if (!m_pImageView)
        return;
    m_pImageView->removeAllImages();
    m_pImageView->m_oCurrentImageSet.clear();
    m_pImageView->m_bSingleImage = false;
}

// Emits the dataset overload of the accept signal for the first thumbnail; without a view, a
// thumbnail or a dataset it emits nothing.
void DataAdjustment::updateSelectImageWithSingleMask()
{
    tagSThumbnailImage* pFirst = m_pImageView ? m_pImageView->getThumbnailImage(0) : nullptr;
    if (pFirst && pFirst->pDataset)
        emit _SignalAcceptAdjustment(pFirst->pDataset);
}

void DataAdjustment::getImagePositiveMinMax(CILImage& oImage, double& dMin, double& dMax)
{
    CILImage oCopy(oImage);
    oCopy.ChangeType(HXS_DT_DOUBLE);
    // The limits start crossed, so a result with dMin above dMax tells the caller that no positive
    // pixel was found. Pixels -3, 0, 2 and 7 give 2 and 7; a NaN fails the comparison and is
    // skipped.
    dMin = std::numeric_limits<double>::max();
    dMax = 0.0;
    const auto* pPixels = static_cast<const double*>(oCopy.get_data());
    const long n = pPixels ? oCopy.getWidth() * oCopy.getHeight() : 0;
    for (long i = 0; i < n; ++i) {
        const double v = pPixels[i];
        if (v > 0.0) {
            dMin = std::min(dMin, v);
            dMax = std::max(dMax, v);
        }
    }
}

void DataAdjustment::onClickOK()
{
    if (!m_pImageView)
        return;
    emit _SignalAcceptAdjustment(m_pImageView->m_pFreeDrawImage);
    // The live thresholds become the new backup, the state that a later Cancel returns to.
    if (m_pImageView->m_pSaveThreshold)
        m_pImageView->m_oThresholdBackup = *m_pImageView->m_pSaveThreshold;
    m_pImageView->updateDynamicRangeOnPalette();
    accept();
}

void DataAdjustment::onClickCancel()
{
    if (m_pImageView && m_pImageView->m_pSaveThreshold)
        *m_pImageView->m_pSaveThreshold = m_pImageView->m_oThresholdBackup;
    // hide() ends a running exec() without setting a result, so its caller gets the 0 (rejected)
    // that exec() starts with.
    hide();
}

// Serves both radio buttons by asking which is checked: 1 is the drawing cursor, 2 the erasing
// one, for which a colour has no use. With neither checked nothing changes.
void DataAdjustment::setUpDrawMode()
{
    Ui::DataAdjustment* u = m_pUi.get();
    if (u->m_pDrawRadiobtn->isChecked()) {
        u->m_pPaintColorCombox->setEnabled(true);
        emit _SignalChangeViewCursor(1);
    } else if (u->m_pEraselRadiobtn->isChecked()) {
        u->m_pPaintColorCombox->setEnabled(false);
        emit _SignalChangeViewCursor(2);
    }
}

void DataAdjustment::onOpacityvalueChanged(int nValue)
{
    const int nMax = m_pUi->m_pOpacitySlider->maximum();
    // The position becomes a fraction of the slider's maximum: 50 of 100 gives 0.5. A maximum of 0
    // gives 0 instead of a division by zero.
    emit _SignalChangeMaskOpacity(nMax != 0 ? float(nValue) / float(nMax) : 0.0f);
}

// The two groups of controls exclude each other: showing the radiance controls hides the plain
// threshold controls and the reverse.
void DataAdjustment::showRadianceImgThresholdAdjust(bool bShow)
{
    Ui::DataAdjustment* u = m_pUi.get();
    u->m_labelAdjustmentTxt2->setVisible(bShow);
    u->m_pRadianceImageMaskSlider->setVisible(bShow);
    u->m_pRadianceThresholdDSpinBox->setVisible(bShow);
    u->m_labelAdjustmentTxt1->setVisible(!bShow);
    u->m_pThresholdSlider->setVisible(!bShow);
    u->m_pThresholdDSpinBox->setVisible(!bShow);
}

void DataAdjustment::setThresholdsliderbar(int nValue)
{
    // The value comes from the view; unblocked, setValue() would send it straight back to
    // onValueChangeMinSpinBox().
    const QSignalBlocker oBlock(m_pUi->m_pThresholdSlider);
    m_pUi->m_pThresholdSlider->setValue(nValue);
}

void DataAdjustment::setThresholdsliderbar(double dValue)
{
    // A spin box rounds to its decimals and clamps to its range, so without the block the view
    // would get the altered number back as an edit.
    const QSignalBlocker oBlock(m_pUi->m_pThresholdDSpinBox);
    m_pUi->m_pThresholdDSpinBox->setValue(dValue);
}

void DataAdjustment::setRadianceThreshodsliderbar(int nValue)
{
    const QSignalBlocker oBlock(m_pUi->m_pRadianceImageMaskSlider);
    m_pUi->m_pRadianceImageMaskSlider->setValue(nValue);
}

void DataAdjustment::setRadianceThreshodsliderbar(double dValue)
{
    const QSignalBlocker oBlock(m_pUi->m_pRadianceThresholdDSpinBox);
    m_pUi->m_pRadianceThresholdDSpinBox->setValue(dValue);
}

void DataAdjustment::setMinCountsNumber(int nCounts)
{
    const QSignalBlocker oBlock(m_pUi->m_labelMinCounts);
    m_pUi->m_labelMinCounts->setText(QStringLiteral("Min counts: %1").arg(nCounts));
}

void DataAdjustment::updateDefaultPenColor(int nIndex)
{
    // Not blocked, unlike the threshold setters: a new index also goes on to the view's
    // onSetPenColor(), while the current index emits nothing.
    m_pUi->m_pPaintColorCombox->setCurrentIndex(nIndex);
}

void DataAdjustment::hideCounts(bool bHide)
{
    m_pUi->m_labelMinCounts->setVisible(!bHide);
}

void DataAdjustment::keyPressEvent(QKeyEvent* pEvent)
{
    // m_bDrawShape holds the shape that the next Ctrl press will send: it starts true, so the
    // first press sends 1, the second 0, the third 1. The base class is not called, which is why
    // QDialog's own key handling does not take place.
    if (pEvent->key() == Qt::Key_Control) {
        emit _SignalChangeViewDrawShape(m_bDrawShape ? 1 : 0);
        m_bDrawShape = !m_bDrawShape;
    } else {
        emit _SignalChangeViewDrawShape(0);
    }
}
