/*
 * Builds a binary mask over a photograph, either from a brightness threshold or from a shape drawn
 * in the view, and shows it blended over the picture. The helpers in hxphotomask do the pixel
 * work, and two dialog families feed them: one picks the photograph from loaded datasets, the
 * other gets it from its caller. In both, each change of threshold, crop or photograph ends in
 * updateMaskImage, which recomputes the mask and redraws the overlay. The cached range fraction
 * belongs to one photograph and must go back to -1 when another is taken, or thresholds are scaled
 * by the wrong picture.
 */
#include "hxcore/dialogs/HXSPhotoMaskDialogs.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "PhotoMaskView_p.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// The fraction of the value range below which 99.9 % of the pixels lie, as 256ths.
float rangeFraction(const CILImage& oImage)
{
    // Counts the pixels in 256 bins between minimum and maximum, sums them up and looks for the
    // bin where the sum reaches 99.9 % of all pixels. For 1000 x 1000 pixels that is 999000; if
    // bin 64 is found, the result is 64 / 256 = 0.25. This keeps a few very bright pixels from
    // stretching the threshold scale. A level of 0 or less gives the full range, 1.0, so
    // brightnessMask does not divide by zero.
    CILHistogram oHistogram;
    oHistogram.setImageMin(oImage.Min());
    oHistogram.setImageMax(oImage.Max());
    oImage.getHistogram(oHistogram, 256);
    oHistogram.integrate();
    const long level = oHistogram.findLevel(0.999 * oImage.getWidth() * oImage.getHeight());
    return level > 0 ? static_cast<float>(level) / 256.0f : 1.0f;
}

// The photograph as the overlay's RGB background.
void prepareBackground(CILImage& oPhoto)
{
    // An image that is RGB already is left alone, so updateMaskImage can prepare the photograph
    // and showMask can do so again at no cost.
    if (oPhoto.getGLFormat() != HX_GL_RGB) {
        oPhoto.setGLFormat(HX_GL_RGB);
        oPhoto.getPalette()->setAlphaMode(0, 0.0);
        oPhoto.setGLBufferDirty();
    }
}

} // namespace

namespace hxphotomask {

// The brightness mask of a photograph: the threshold percentage is Otsu's (shown in the slider and
// spin box) or the spin box's; the mask is eroded, dilated and cleaned. The Otsu threshold works
// on a copy, so the photograph keeps its pixel type. False when thresholding fails.
bool brightnessMask(const CILImage& oPhoto, float& fRangeFraction, int nMode, QSlider* pSlider, QSpinBox* pSpinBox,
                    CILImage& oMask)
{
    // A negative fraction means not computed yet. The result goes back to the caller through the
    // reference, so moving the threshold does not build the histogram again.
    if (fRangeFraction < 0.0f)
        fRangeFraction = rangeFraction(oPhoto);
    float fPercent = 0.0f;
    if (nMode != HXS_THRESHOLD_MANUAL) {
        CILImage oCopy(oPhoto);
        // Otsu's value is taken as a percentage of the full range, and the division turns it into
        // one of the shortened range. With a fraction of 0.25, 10 % becomes 40 %.
        fPercent = CSLComposite::AutomaticThresholdOtsu(&oCopy) / fRangeFraction;
        // Without the blockers, setting the controls would emit valueChanged and start a second,
        // manual update from inside this one. Both controls are set here because the blocked
        // signals cannot carry the value from one to the other.
        const QSignalBlocker b1(pSlider);
        const QSignalBlocker b2(pSpinBox);
        // The controls show whole numbers while the mask uses the exact value: 40.7 is shown as
        // 40, and a later manual run starts from 40.
        pSlider->setValue(static_cast<int>(fPercent));
        pSpinBox->setValue(static_cast<int>(fPercent));
    } else {
        fPercent = static_cast<float>(pSpinBox->value());
    }
    const float fMin = oPhoto.getMin();
    // With minimum 100, maximum 4000, fraction 0.25 and 40 %, the threshold is 40 * (1000 - 100) /
    // 100 + 100 = 460. At 0 % it equals the minimum.
    const float fThreshold = fPercent * (oPhoto.getMax() * fRangeFraction - fMin) / 100.0f + fMin;
    if (!oPhoto.Threshold(fThreshold, oMask))
        return false;
    oMask.ChangeType(HXS_DT_UINT8);
    oMask.setBinningFactor(oPhoto.binningFactor());
    // Eroding first removes small specks, and dilating then gives the remaining regions back
    // roughly their size. In the reverse order the specks would grow and survive.
    oMask.Erode(3, 3);
    oMask.Dilate(3, 3);
    // Dark spots enclosed by the subject become part of the mask.
    CSLComposite::closeHolesInBinaryImage(oMask);
    return true;
}

// The mask half-transparent over the photograph, shown in the view.
void showMask(CILImage& oMask, CILImage& oPhoto, CHXSOverlayImage& oOverlay, CHXSSimpleImageView& oView)
{
    // This changes the display format of the image passed in, so a caller that wants its
    // photograph untouched has to pass a copy.
    prepareBackground(oPhoto);
    oOverlay.setBackground(&oPhoto, HXS_IMAGE_PHOTOGRAPHIC);
    oMask.setColorTable(HXS_CT_RAINBOW);
    oMask.setGLFormat(HX_GL_RGBA);
    oMask.getPalette()->setAlphaMode(1, 1.0);
    // The range starts just above 0, so background pixels (0) fall below it and mask pixels (1)
    // lie at its upper end.
    oMask.getPalette()->SetImageMinMax(0.001, 1.0);
    oMask.setGLBufferDirty();
    oOverlay.setForeground(&oMask, HXS_IMAGE_LUMINESCENT);
    oOverlay.setGLBufferDirty();
    // Blending comes after both layers are set and marked dirty, as it combines the two; 0.5 gives
    // the half-transparent look.
    oOverlay.blend(0.5f, 1);
    oView.setImage(&oOverlay);
    oView.update();
}

// Works on plain numbers, so the scaling does not depend on a view; the other overload reads them
// from one.
bool cropSpans(const tag_hxscord& crop, long nViewWidth, long nViewHeight, long nWidth, long nHeight, long spans[4])
{
    const long x0 = static_cast<long>(crop.x1), y0 = static_cast<long>(crop.y1);
    const long x1 = static_cast<long>(crop.x2), y1 = static_cast<long>(crop.y2);
    // The values tested are crop.x2 and crop.y1 after truncation. A crop of all zeros counts as
    // not drawn, and so does one whose y1 is 0.7.
    if (x1 == 0 || y0 == 0)
        return false;
    // A view without size has no rectangle to scale.
    if (nViewWidth <= 0 || nViewHeight <= 0)
        return false;
    // Scales one axis from view to image pixels. For an image of 1000 and a view of 500, the
    // points 50 and 150 become 100 and 300, so start 100 and length 200; the points 150 and 50
    // give the same, so the drawing direction does not matter. Multiplying before dividing keeps
    // the precision of the integer arithmetic.
    auto span = [](long p0, long p1, long nImage, long nView, long& nStart, long& nLength) {
        // A crop without extent on an axis gets an empty span, yet cropSpans still returns true.
        // The caller then makes an empty mask instead of treating the crop as not drawn.
        if (p0 == p1) {
            nStart = nLength = 0;
            return;
        }
        const long a = p0 * nImage / nView, b = p1 * nImage / nView;
        nStart = std::min(a, b);
        nLength = std::abs(b - a);
    };
    span(x0, x1, nWidth, nViewWidth, spans[0], spans[1]);
    span(y0, y1, nHeight, nViewHeight, spans[2], spans[3]);
    return true;
}

bool cropSpans(const CHXSPhotoMaskView& oView, long nWidth, long nHeight, long spans[4])
{
    const tag_hxscord viewport = oView.getImageRect();
    // The view's size is taken from the far corner of its image rectangle, enlarged while the
    // scale is drawn: 475 becomes 500.
    const long nScale = oView.drawsScale() ? 25 : 0;
    return cropSpans(oView.getCropRect(), static_cast<long>(viewport.x2) + nScale, static_cast<long>(viewport.y2) + nScale,
                     nWidth, nHeight, spans);
}

// Writes 1 inside the shape and 0 elsewhere, over the whole image. Spans that reach past the image
// are cut off, because the loops visit image pixels only. Spans of length 0 give a mask of zeros
// that still has the full size.
void fillCropMask(CILImage& oMask, long nWidth, long nHeight, const long spans[4], bool bEllipse)
{
    oMask.InitWithType(HXS_DT_UINT8, nWidth, nHeight);
    auto* pBytes = static_cast<unsigned char*>(oMask.get_data());
    const long sx = spans[0], lx = spans[1], sy = spans[2], ly = spans[3];
    const double a = lx / 2.0, b = ly / 2.0;
    const double cx = sx + a, cy = sy + b;
    // An ellipse needs both half axes; a thinner one is empty.
    const bool bEmpty = bEllipse && (lx < 2 || ly < 2);
    for (long r = 0; r < nHeight; ++r) {
        for (long c = 0; c < nWidth; ++c) {
            // Both borders are excluded: start 10 and length 5 mark columns 11 to 14. The y span
            // counts from the bottom edge while rows count from the top, so with height 100, start
            // 20 and length 30 the rows 51 to 79 are marked.
            bool bIn = !bEmpty && sx < c && c < sx + lx && nHeight - sy - ly < r && r < nHeight - sy;
            if (bIn && bEllipse) {
                // nHeight - r turns the row into the bottom-up coordinate of cy. Each distance is
                // divided by its half axis, so 1.0 is the outline: dx 0.6 and dy 0.5 give 0.61,
                // which is inside.
                const double dx = (c - cx) / a, dy = (nHeight - r - cy) / b;
                bIn = dx * dx + dy * dy <= 1.0;
            }
            pBytes[r * nWidth + c] = bIn ? 1 : 0;
        }
    }
    // The pixels were written through the raw pointer, so the image statistics have to be brought
    // up to date by hand.
    oMask.RefreshImageStats();
}

} // namespace hxphotomask

// Builds the form, then the images and the view, and connects the signals last, so that setting
// the start values does not trigger a mask update. The object names matter:
// BatchSpUnmixPhotoMaskWnd::languageChange looks the widgets up by them.
CHXSPhotoMaskDialogBase::CHXSPhotoMaskDialogBase(QWidget* pParent, const QString& strObjectName,
                                                 const QString& strTitle)
    : QDialog(pParent)
{
    setObjectName(strObjectName);
    setWindowTitle(strTitle);
    resize(414, 435);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("vboxLayout"));
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pPhotoRow = new QHBoxLayout;
    pPhotoRow->setObjectName(QStringLiteral("hboxLayout"));
    pPhotoRow->setSpacing(6);
    auto* pPhotoLabel = new QLabel(QStringLiteral("Photograph Image:"), this);
    pPhotoLabel->setObjectName(QStringLiteral("textLabel1_2"));
    pPhotoRow->addWidget(pPhotoLabel);
    m_pPhotoImageCB = new QComboBox(this);
    m_pPhotoImageCB->setObjectName(QStringLiteral("m_pPhotoImageCB"));
    pPhotoRow->addWidget(m_pPhotoImageCB);
    pPhotoRow->addStretch();
    pLayout->addLayout(pPhotoRow);
    auto* pFrame = new QGroupBox(this);
    pFrame->setObjectName(QStringLiteral("m_pImageViewFrame"));
    pFrame->setFlat(true);
    pFrame->setMinimumHeight(150);
    pFrame->setAutoFillBackground(true);
    pLayout->addWidget(pFrame, 1);
    auto* pLine = new QFrame(this);
    pLine->setObjectName(QStringLiteral("line2"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLayout->addWidget(pLine);
    auto* pThresholdRow = new QHBoxLayout;
    pThresholdRow->setObjectName(QStringLiteral("hboxLayout1"));
    pThresholdRow->setSpacing(6);
    // This stretch must stay the first item of the row, as the batch dialog takes out item 0 to
    // replace it with a fixed space.
    pThresholdRow->addStretch();
    auto* pLabel = new QLabel(QStringLiteral("Threshold:"), this);
    pLabel->setObjectName(QStringLiteral("textLabel1"));
    pLabel->setWhatsThis(QStringLiteral("<b>Threshold: </b>Adjust the mask to match with the underlying photograph of the subject."));
    pThresholdRow->addWidget(pLabel);
    m_pThresholdSlider = new QSlider(Qt::Horizontal, this);
    m_pThresholdSlider->setObjectName(QStringLiteral("m_pThresholdSlider"));
    m_pThresholdSlider->setRange(0, 100);
    m_pThresholdSlider->setValue(15);
    m_pThresholdSlider->setMinimumWidth(150);
    pThresholdRow->addWidget(m_pThresholdSlider);
    m_pThresholdSpinBox = new QSpinBox(this);
    m_pThresholdSpinBox->setObjectName(QStringLiteral("m_pThresholdSpinBox"));
    m_pThresholdSpinBox->setRange(0, 100);
    m_pThresholdSpinBox->setValue(15);
    pThresholdRow->addWidget(m_pThresholdSpinBox);
    m_pSetButton = new QPushButton(QStringLiteral("Set"), this);
    m_pSetButton->setObjectName(QStringLiteral("m_pSetButton"));
    m_pSetButton->setWhatsThis(QStringLiteral("<b>Set: </b>Set the Photo mask."));
    pThresholdRow->addWidget(m_pSetButton);
    // The buttons of the batch dialog sit in the threshold row, after the Set button.
    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("hboxLayout2"));
    pButtons->setSpacing(6);
    pThresholdRow->addLayout(pButtons);
    pThresholdRow->addStretch();
    pLayout->addLayout(pThresholdRow);
    m_pThresholdRow = pThresholdRow;
    m_pButtonRow = pButtons;

    // The mask, the photograph copy, the overlay and the view that shows it.
    m_pPhotoMaskImage = new CILImage;
    m_pPhotoImage = new CILImage;
    m_pOverlayImage = new CHXSOverlayImage;
    m_fRangeFraction = -1.0f;
    auto* pViewLayout = new QVBoxLayout(pFrame);
    pViewLayout->setContentsMargins(1, 1, 1, 1);
    m_pImageView = new CHXSPhotoMaskView(pFrame);
    pViewLayout->addWidget(m_pImageView);
    // The number carried by the signal arrives as nMode. It has an effect only when the crop gives
    // no rectangle and the threshold is used.
    connect(m_pImageView, &CHXSSimpleImageView::cropModifiedSignal, this, &CHXSPhotoMaskDialogBase::updateMaskImage);
    // activated is emitted for a choice by the user, not for changes made by code, so filling the
    // combo box does not update the mask for each entry.
    connect(m_pPhotoImageCB, QOverload<int>::of(&QComboBox::activated), this,
            &CHXSPhotoMaskDialogBase::onActivatePhotoImageCB);
    connect(m_pThresholdSlider, &QSlider::valueChanged, this, &CHXSPhotoMaskDialogBase::onThresholdSliderChanged);
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CHXSPhotoMaskDialogBase::onThresholdSliderChanged);
    connect(m_pSetButton, &QPushButton::clicked, this, &CHXSPhotoMaskDialogBase::onClickSetButton);
}

CHXSPhotoMaskDialogBase::~CHXSPhotoMaskDialogBase()
{
    // The view goes first, while the overlay it was given still exists, and the overlay goes
    // before the two images it was given. Deleting the view early also takes it out of its parent
    // frame, so Qt does not delete it a second time.
    delete m_pImageView;
    m_pImageView = nullptr;
    delete m_pOverlayImage;
    delete m_pPhotoMaskImage;
    delete m_pPhotoImage;
}

CHXSSimpleImageView* CHXSPhotoMaskDialogBase::imageView() const
{
    return m_pImageView;
}

// Offers those clicks whose dataset is loaded and has a photograph. Inserting at the top reverses
// the order: A, B, C are listed as C, B, A with A current. If none qualifies, the view keeps what
// it showed before.
void CHXSPhotoMaskDialogBase::setClickNoListForPhotoCB(QStringList lstClickNumbers)
{
    m_pPhotoImageCB->clear();
    for (const QString& strClick : qAsConst(lstClickNumbers)) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        if (pDataset && pDataset->getImageList()->isPresent(HXS_IMAGE_PHOTOGRAPHIC))
            m_pPhotoImageCB->insertItem(0, strClick);
    }
    // The entry inserted first stays the current one while the later ones go in above it.
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

// Takes the photograph of the current click and makes the mask from the drawn rectangle if there
// is one, otherwise from the threshold. nMode chooses between Otsu's percentage and the spin box
// in the second case.
void CHXSPhotoMaskDialogBase::updateMaskImage(int nMode)
{
    if (m_pPhotoImageCB->currentIndex() < 0)
        return;
    const CHXWaitCursor cursor;
    const QString strClick = m_pPhotoImageCB->currentText();
    if (strClick.isEmpty())
        return;
    CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
    CILImage* pPhoto = pDataset ? pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto || !pPhoto->hasData()) {
        postLogEntry(QStringLiteral("Spectral Unmixing: Invalid photographic image, while updating mask image."),
                     hxdataset::kLogError);
        return;
    }
    *m_pPhotoImage = *pPhoto;
    // From here on the dialog's own image is used, so the switch to RGB is not made on the
    // dataset's image object.
    m_pPhotoImage->RefreshImageStats();
    prepareBackground(*m_pPhotoImage);
    m_pOverlayImage->setBackground(m_pPhotoImage, HXS_IMAGE_PHOTOGRAPHIC);

    const long w = m_pPhotoImage->getWidth(), h = m_pPhotoImage->getHeight();
    long spans[4] = {0, 0, 0, 0};
    CILImage oMask;
    if (m_pImageView && hxphotomask::cropSpans(*m_pImageView, w, h, spans)) {
        // A rectangle drawn in the view is the mask.
        m_pThresholdSlider->setEnabled(false);
        // The threshold has no influence while a rectangle is drawn, so its controls are locked
        // until the crop is gone.
        m_pThresholdSpinBox->setEnabled(false);
        hxphotomask::fillCropMask(oMask, w, h, spans, false);
        oMask.setBinningFactor(m_pPhotoImage->binningFactor());
        *m_pPhotoMaskImage = oMask;
    } else {
        m_pThresholdSlider->setEnabled(true);
        m_pThresholdSpinBox->setEnabled(true);
        // If thresholding fails, the mask made before stays and is shown again.
        if (hxphotomask::brightnessMask(*m_pPhotoImage, m_fRangeFraction, nMode, m_pThresholdSlider, m_pThresholdSpinBox, oMask))
            *m_pPhotoMaskImage = oMask;
    }
    if (m_pImageView)
        hxphotomask::showMask(*m_pPhotoMaskImage, *m_pPhotoImage, *m_pOverlayImage, *m_pImageView);
}

void CHXSPhotoMaskDialogBase::onClickSetButton()
{
    // Nothing is computed here, since each change of the controls has already updated the mask.
    accept();
}

void CHXSPhotoMaskDialogBase::onThresholdSliderChanged(int nValue)
{
    {
        // Slider and spin box share this slot, so whichever moved, the other one follows. Without
        // the blockers the follower would call the slot again and the mask would be computed
        // twice.
        const QSignalBlocker b1(m_pThresholdSlider);
        const QSignalBlocker b2(m_pThresholdSpinBox);
        m_pThresholdSlider->setValue(nValue);
        m_pThresholdSpinBox->setValue(nValue);
    }
    // Has to come after the controls are set, because the manual mode reads its percentage from
    // the spin box.
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXSPhotoMaskDialogBase::onActivatePhotoImageCB()
{
    // The old fraction was measured on the photograph shown before.
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

SpUnmixPhotoMaskWnd::SpUnmixPhotoMaskWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSPhotoMaskDialogBase(pParent, QStringLiteral("SpUnmixPhotoMaskWnd"), QStringLiteral("Photo Mask Setup"))
{
    // The base constructor takes no flags, so they are added to the ones the dialog already has.
    setWindowFlags(windowFlags() | flags);
}

SpUnmixPhotoMaskWnd::~SpUnmixPhotoMaskWnd() = default;

BatchSpUnmixPhotoMaskWnd::BatchSpUnmixPhotoMaskWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSPhotoMaskDialogBase(pParent, QStringLiteral("BatchSpUnmixPhotoMaskWnd"),
                              QStringLiteral("Batch Photo Mask Setup"))
{
    setWindowFlags(windowFlags() | flags);
    m_pSetButton->hide();
    // The batch dialog's threshold row starts 40 pixels in instead of being centred.
    delete m_pThresholdRow->takeAt(0);
    m_pThresholdRow->insertSpacing(0, 40);
    auto* pRow = static_cast<QHBoxLayout*>(buttonRow());
    const struct {
        const char* name;
        void (BatchSpUnmixPhotoMaskWnd::*slot)();
    } kButtons[3] = {{"m_pApplyAllButton", &BatchSpUnmixPhotoMaskWnd::onClickApplyAllButton},
                     {"m_pManualButton", &BatchSpUnmixPhotoMaskWnd::onClickManualButton},
                     {"m_pAbortButton", &BatchSpUnmixPhotoMaskWnd::onClickAbortButton}};
    for (const auto& b : kButtons) {
        auto* pButton = new QPushButton(this);
        pButton->setObjectName(QString::fromLatin1(b.name));
        pRow->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, b.slot);
    }
    // The buttons were created without text and get it here, which works only once their object
    // names are set.
    languageChange();
}

void BatchSpUnmixPhotoMaskWnd::languageChange()
{
    setWindowTitle(QStringLiteral("Batch Photo Mask Setup"));
    const struct {
        const char* name;
        const char* text;
        const char* whatsThis; // nullptr: no help text
    } kTexts[] = {{"textLabel1_2", "Photograph Image:", nullptr},
                  {"textLabel1", "Threshold:",
                   "<b>Threshold: </b>Adjust the mask to match with the underlying photograph of the subject."},
                  {"m_pSetButton", "Set", "<b>Set: </b>Set the Photo mask."},
                  {"m_pApplyAllButton", "Apply to All", "<b>Set: </b>Apply to All"},
                  {"m_pManualButton", "Manual", "<b>Set: </b>Manual."},
                  {"m_pAbortButton", "Abort", "<b>Set: </b>Abort."}};
    for (const auto& t : kTexts) {
        // A name that is not found gives null; both casts then give null too, and the entry is
        // skipped.
        QWidget* pWidget = findChild<QWidget*>(QString::fromLatin1(t.name));
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            pLabel->setText(QString::fromLatin1(t.text));
        else if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
            pButton->setText(QString::fromLatin1(t.text));
        if (pWidget && t.whatsThis)
            pWidget->setWhatsThis(QString::fromLatin1(t.whatsThis));
    }
}

BatchSpUnmixPhotoMaskWnd::~BatchSpUnmixPhotoMaskWnd() = default;

void BatchSpUnmixPhotoMaskWnd::onClickApplyAllButton()
{
    // Threshold and mode are handed on through CHXUtilityFns, not through the dialog, and are set
    // before accept ends the modal loop. The slider holds whole percentages, so an Otsu value is
    // passed on truncated.
    CHXUtilityFns::setThresholdValue(m_pThresholdSlider->value());
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_APPLY_ALL);
    accept();
}

void BatchSpUnmixPhotoMaskWnd::onClickManualButton()
{
    // Ends accepted like the choice for all, so the caller tells the two apart by the mode. No
    // threshold is stored here.
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_MANUAL);
    accept();
}

void BatchSpUnmixPhotoMaskWnd::onClickAbortButton()
{
    // The dialog took no closing block, so it lifts none: a caller's block stays in place.
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_ABORTED);
    reject();
}

CHXPhotoMaskSetup::CHXPhotoMaskSetup(QWidget* pParent, const char*)
    : QDialog(pParent)
{
    // The form comes first because the view is placed in its mask frame. The signals are connected
    // last, so the initial radio button states do not ask for a mask before there is a photograph.
    buildForm();
    m_pMaskImage = new CILImage;
    m_pOverlayImage = new CHXSOverlayImage;
    m_fRangeFraction = -1.0f;
    auto* pViewLayout = new QVBoxLayout(m_pMaskFrame);
    pViewLayout->setContentsMargins(1, 1, 1, 1);
    m_pImageView = new CHXSPhotoMaskView(m_pMaskFrame);
    pViewLayout->addWidget(m_pImageView, 1);
    m_pImageView->showMenuItems(HXS_MENU_DRAW_SCALE | HXS_MENU_DRAW_GRID | HXS_MENU_CROP);
    connect(m_pImageView, &CHXSSimpleImageView::cropModifiedSignal, this, &CHXPhotoMaskSetup::updateMaskImage);
    // The slider needs no connection of its own: it sets the spin box, whose change then updates
    // the mask once.
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CHXPhotoMaskSetup::onThresholdChanged);
    // The two mask sources exclude each other, so this one signal reports a switch in either
    // direction.
    connect(m_pDrawMaskRB, &QRadioButton::toggled, this, &CHXPhotoMaskSetup::onToggleDrawMaskRB);
    connect(m_pEllipseRB, &QRadioButton::toggled, this, &CHXPhotoMaskSetup::onToggleEllipseRB);
}

void CHXPhotoMaskSetup::buildForm()
{
    setObjectName(QStringLiteral("HXPhotoMaskSetup"));
    setWindowTitle(QStringLiteral("Excitation Projection Setup"));
    resize(392, 533);
    auto* pGrid = new QGridLayout(this);
    pGrid->setSpacing(3);
    pGrid->setContentsMargins(3, 3, 3, 3);

    m_pImageMaskGB = new QGroupBox(QStringLiteral("Confirm Excitation Light Projection Area"), this);
    m_pImageMaskGB->setObjectName(QStringLiteral("m_pImageMaskGB"));
    m_pImageMaskGB->setMinimumSize(180, 250);
    auto* pMaskLayout = new QVBoxLayout(m_pImageMaskGB);
    m_pMaskFrame = new QFrame(m_pImageMaskGB);
    m_pMaskFrame->setObjectName(QStringLiteral("m_pMaskFrame"));
    m_pMaskFrame->setFrameShape(QFrame::StyledPanel);
    m_pMaskFrame->setFrameShadow(QFrame::Raised);
    m_pMaskFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pMaskLayout->addWidget(m_pMaskFrame);

    m_pDataMaskOptions = new QGroupBox(QStringLiteral("Data Mask Options"), m_pImageMaskGB);
    m_pDataMaskOptions->setObjectName(QStringLiteral("m_pDataMaskOptions"));
    auto* pOptions = new QGridLayout(m_pDataMaskOptions);
    m_pPhotoRB = new QRadioButton(QStringLiteral("Photograph"), m_pDataMaskOptions);
    m_pPhotoRB->setObjectName(QStringLiteral("m_pPhotoRB"));
    m_pPhotoRB->setChecked(true);
    m_pPhotoRB->setToolTip(QStringLiteral("Use Photo Mask"));
    m_pPhotoRB->setWhatsThis(QStringLiteral("<b>Photo Mask: </b> Choose this option to generate the data mask of "
                                            "interest based on photograph brightness"));
    m_pDrawMaskRB = new QRadioButton(QStringLiteral("Draw Mask"), m_pDataMaskOptions);
    m_pDrawMaskRB->setObjectName(QStringLiteral("m_pDrawMaskRB"));
    m_pDrawMaskRB->setToolTip(QStringLiteral("Draw Mask"));
    m_pDrawMaskRB->setWhatsThis(QStringLiteral("<b>Draw Mask: </b> Choose this option to manually draw a mask of "
                                               "interest with the cursor. "));
    // All four radio buttons have the same parent, where Qt would let just one of them be checked.
    // The two groups keep the choice of source apart from the choice of shape.
    auto* pSources = new QButtonGroup(m_pDataMaskOptions);
    pSources->addButton(m_pPhotoRB);
    pSources->addButton(m_pDrawMaskRB);
    m_pThresholdLabel = new QLabel(QStringLiteral("Threshold:"), m_pDataMaskOptions);
    m_pThresholdLabel->setObjectName(QStringLiteral("label"));
    m_pThresholdSlider = new QSlider(Qt::Horizontal, m_pDataMaskOptions);
    m_pThresholdSlider->setObjectName(QStringLiteral("m_pThresholdSlider"));
    // The range ends at 99, so a higher Otsu percentage is shown as 99.
    m_pThresholdSlider->setRange(0, 99);
    m_pThresholdSlider->setToolTip(QStringLiteral("Brightness Threshold"));
    m_pThresholdSlider->setWhatsThis(QStringLiteral("<b>Brightness Threshold: </b> Selects a brightness threshold to "
                                                    "pick the interested area."));
    m_pThresholdSpinBox = new QSpinBox(m_pDataMaskOptions);
    m_pThresholdSpinBox->setObjectName(QStringLiteral("m_pThresholdSpinBox"));
    m_pThresholdSpinBox->setRange(0, 99);
    m_pThresholdSpinBox->setWhatsThis(
        QStringLiteral("QDoubleSpinBoxEx handles values in int, float, double and in scientific notation."));
    m_pRectRB = new QRadioButton(QStringLiteral("Rectangle"), m_pDataMaskOptions);
    m_pRectRB->setObjectName(QStringLiteral("m_pRectRB"));
    m_pRectRB->setChecked(true);
    // Matches the start state, in which Photograph is checked; the toggled connections below keep
    // it in step afterwards.
    m_pRectRB->setEnabled(false);
    m_pRectRB->setToolTip(QStringLiteral("Draw Rectangle Mask"));
    m_pRectRB->setWhatsThis(QStringLiteral("Draws a rectangle mask with the cursor"));
    m_pEllipseRB = new QRadioButton(QStringLiteral("Ellipse"), m_pDataMaskOptions);
    m_pEllipseRB->setObjectName(QStringLiteral("m_pEllipseRB"));
    m_pEllipseRB->setEnabled(false);
    m_pEllipseRB->setToolTip(QStringLiteral("Draw Ellipse Mask"));
    m_pEllipseRB->setWhatsThis(QStringLiteral("Draws an ellipse mask"));
    auto* pShapes = new QButtonGroup(m_pDataMaskOptions);
    pShapes->addButton(m_pRectRB);
    pShapes->addButton(m_pEllipseRB);
    pOptions->addWidget(m_pPhotoRB, 0, 0);
    pOptions->addWidget(m_pDrawMaskRB, 1, 0);
    auto* pThresholdRow = new QHBoxLayout;
    pThresholdRow->addWidget(m_pThresholdLabel);
    pThresholdRow->addWidget(m_pThresholdSlider);
    pThresholdRow->addWidget(m_pThresholdSpinBox);
    pOptions->addLayout(pThresholdRow, 0, 1);
    auto* pShapeRow = new QHBoxLayout;
    pShapeRow->addWidget(m_pRectRB);
    pShapeRow->addWidget(m_pEllipseRB);
    pOptions->addLayout(pShapeRow, 1, 1);
    pMaskLayout->addWidget(m_pDataMaskOptions);
    pGrid->addWidget(m_pImageMaskGB, 0, 0);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    pGrid->addWidget(pButtons, 1, 0);

    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pThresholdLabel), static_cast<QWidget*>(m_pThresholdSlider),
                             static_cast<QWidget*>(m_pThresholdSpinBox)})
        connect(m_pPhotoRB, &QRadioButton::toggled, pWidget, &QWidget::setEnabled);
    connect(m_pPhotoRB, &QRadioButton::toggled, m_pRectRB, &QWidget::setDisabled);
    connect(m_pPhotoRB, &QRadioButton::toggled, m_pEllipseRB, &QWidget::setDisabled);
    // The two controls set each other without looping, because setValue emits valueChanged only
    // for a new value: slider 30 sets the spin box to 30, which finds the slider at 30 already.
    connect(m_pThresholdSlider, &QSlider::valueChanged, m_pThresholdSpinBox, &QSpinBox::setValue);
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_pThresholdSlider, &QSlider::setValue);
}

CHXPhotoMaskSetup::~CHXPhotoMaskSetup()
{
    // Same order as in the other dialog base: view, overlay, mask. The photograph belongs to the
    // caller and is not deleted.
    delete m_pImageView;
    m_pImageView = nullptr;
    delete m_pOverlayImage;
    delete m_pMaskImage;
}

CHXSSimpleImageView* CHXPhotoMaskSetup::imageView() const
{
    return m_pImageView;
}

void CHXPhotoMaskSetup::setPhotograph(CILImage* pPhotograph)
{
    // Pointers are compared, not pixels, so passing the same image again does not refresh the
    // mask. The dialog keeps the pointer, and the image must live as long as the dialog may still
    // update.
    if (pPhotograph == m_pPhotograph)
        return;
    m_pPhotograph = pPhotograph;
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

CILImage* CHXPhotoMaskSetup::getMask() const
{
    // Null until a first mask exists. A mask without marked pixels is still returned. The image
    // stays the dialog's own: the next update overwrites it and the destructor deletes it.
    return m_pMaskImage->getWidth() * m_pMaskImage->getHeight() == 0 ? nullptr : m_pMaskImage;
}

void CHXPhotoMaskSetup::onThresholdChanged(int)
{
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXPhotoMaskSetup::onToggleDrawMaskRB(bool bDrawMask)
{
    if (m_pImageView)
        m_pImageView->enableCropMenu(bDrawMask);
    // The manual mode keeps the percentage in the spin box when the user returns to Photograph,
    // instead of replacing it with Otsu's value.
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXPhotoMaskSetup::onToggleEllipseRB(bool bEllipse)
{
    if (m_pImageView)
        m_pImageView->setCropShape(bEllipse);
    // The crop rectangle stays, so the mask is recomputed from the same spans in the new shape.
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXPhotoMaskSetup::updateMaskImage(int nMode)
{
    if (!m_pPhotograph || !m_pPhotograph->hasData()) {
        postLogEntry(QStringLiteral("Invalid photographic image while updating mask image."), hxdataset::kLogError);
        return;
    }
    // Its own wait cursor, taken away on every way out; the cursor of the code that opened the
    // dialog is not touched.
    const CHXWaitCursor cursor;
    const long w = m_pPhotograph->getWidth(), h = m_pPhotograph->getHeight();
    CILImage oMask;
    if (m_pPhotoRB->isChecked()) {
        // On failure the earlier mask and the picture in the view stay as they are.
        if (!hxphotomask::brightnessMask(*m_pPhotograph, m_fRangeFraction, nMode, m_pThresholdSlider, m_pThresholdSpinBox, oMask))
            return;
        // Only the region that holds the image centre stays.
        CILImage oCentre;
        const CILImage oSource(oMask);
        // The seed is given as row, then column: for a photograph 640 wide and 480 high it is row
        // 240, column 320. A result other than 0 leaves the whole thresholded mask in use.
        if (oSource.ImageSeedFill(h / 2, w / 2, oCentre, 1, 1) == 0) {
            oCentre.ChangeType(HXS_DT_UINT8);
            oMask = oCentre;
        }
    } else {
        long spans[4] = {0, 0, 0, 0};
        // With Draw Mask chosen and nothing drawn, the spans are zero and the mask is empty; there
        // is no fallback to the threshold as in the other dialogs.
        if (!m_pImageView || !hxphotomask::cropSpans(*m_pImageView, w, h, spans))
            spans[0] = spans[1] = spans[2] = spans[3] = 0;
        hxphotomask::fillCropMask(oMask, w, h, spans, m_pImageView && m_pImageView->cropIsEllipse());
    }
    // Set here for both branches, since fillCropMask does not set it and the seed fill may have
    // replaced the image that had it.
    oMask.setBinningFactor(m_pPhotograph->binningFactor());
    *m_pMaskImage = oMask;
    // The mask is stored even without a view, so getMask does not depend on the display. The
    // photograph is passed on directly, so the caller's image is the one switched to RGB.
    if (m_pImageView)
        hxphotomask::showMask(*m_pMaskImage, *m_pPhotograph, *m_pOverlayImage, *m_pImageView);
}
