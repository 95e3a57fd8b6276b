/*
 * Builds the photo-mask dialogs and turns a photograph into a binary brightness mask whenever the
 * photograph or the threshold changes. A new photograph resets the cached range fraction and
 * starts an automatic pass, which computes the threshold and shows it in the slider and spin box;
 * moving either control starts a manual pass that reads the spin box. Both passes run through the
 * same mask routine, and its result replaces the stored mask only on success. The batch dialog
 * adds an image view and reports its button choice through global settings before closing. The
 * excitation setup dialog works on a photograph handed in by pointer and prefers the mask region
 * at the image centre.
 */
#include "hxcore/plugin/HXSPhotoMaskDialogs.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/plugin/CSLComposite.h"
#include "hxcore/views/HXSOverlayImage.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The fraction of the value range below which 99.9 % of the pixels lie, as 256ths.
float rangeFraction(const CILImage& oImage)
{
    // The histogram is spread over the image's own minimum to maximum, so a level is a position
    // within that range and not a pixel value.
    CILHistogram oHistogram;
    oHistogram.setImageMin(oImage.Min());
    oHistogram.setImageMax(oImage.Max());
    oImage.getHistogram(oHistogram, 256);
    oHistogram.integrate();
    const long level = oHistogram.findLevel(0.999 * oImage.getWidth() * oImage.getHeight());
    // Level 128 gives 0.5. A level of 0 falls back to the full range, which keeps the division in
    // brightnessMask away from zero.
    return level > 0 ? static_cast<float>(level) / 256.0f : 1.0f;
}

// The brightness mask of a photograph: the threshold percentage is Otsu's (shown in the slider and
// spin box) or the spin box's; the mask is eroded, dilated and cleaned. The Otsu threshold works
// on a copy, so the photograph keeps its pixel type. False when thresholding fails.
bool brightnessMask(const CILImage& oPhoto, float& fRangeFraction, int nMode, QSlider* pSlider, QSpinBox* pSpinBox,
                    CILImage& oMask)
{
    // A negative fraction means not yet computed. The caller keeps the value, so moving the
    // threshold does not build the histogram again; it must be reset to a negative value whenever
    // the photograph changes.
    if (fRangeFraction < 0.0f)
        fRangeFraction = rangeFraction(oPhoto);
    float fPercent = 0.0f;
    if (nMode != HXS_THRESHOLD_MANUAL) {
        CILImage oCopy(oPhoto);
        // Otsu's percentage refers to the full range, the controls to the trimmed one: 12 percent
        // at a fraction of 0.25 is shown as 48. The mask uses the unrounded value while the
        // controls show it truncated and limited to their range, so 48.7 appears as 48.
        fPercent = CSLComposite::AutomaticThresholdOtsu(&oCopy) / fRangeFraction;
        // The controls are wired to start a manual rebuild on a change, so their signals are held
        // back while the automatic value is shown.
        const QSignalBlocker b1(pSlider);
        const QSignalBlocker b2(pSpinBox);
        pSlider->setValue(static_cast<int>(fPercent));
        pSpinBox->setValue(static_cast<int>(fPercent));
    } else {
        fPercent = static_cast<float>(pSpinBox->value());
    }
    const float fMin = oPhoto.getMin();
    // With minimum 0, maximum 4000, fraction 0.25 and 48 percent the threshold is 48 * 1000 / 100
    // = 480.
    const float fThreshold = fPercent * (oPhoto.getMax() * fRangeFraction - fMin) / 100.0f + fMin;
    if (!oPhoto.Threshold(fThreshold, oMask))
        return false;
    // The hole closing below works on an 8-bit 0/1 mask, so the type is changed before any
    // cleaning.
    oMask.ChangeType(HXS_DT_UINT8);
    oMask.setBinningFactor(oPhoto.binningFactor());
    // The order matters: erosion first drops isolated specks, dilation then regrows what is left.
    // Reversed, the specks would grow and could merge with the subject.
    oMask.Erode(3, 3);
    oMask.Dilate(3, 3);
    CSLComposite::closeHolesInBinaryImage(oMask);
    return true;
}

} // namespace

CHXSPhotoMaskDialogBase::CHXSPhotoMaskDialogBase(QWidget* pParent, const QString& strObjectName,
                                                 const QString& strTitle)
    : QDialog(pParent)
{
    setObjectName(strObjectName);
    setWindowTitle(strTitle);
    resize(414, 435);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pPhotoRow = new QHBoxLayout;
    pPhotoRow->setSpacing(6);
    pPhotoRow->addWidget(new QLabel(QStringLiteral("Photograph Image:"), this));
    m_pPhotoImageCB = new QComboBox(this);
    m_pPhotoImageCB->setObjectName(QStringLiteral("m_pPhotoImageCB"));
    pPhotoRow->addWidget(m_pPhotoImageCB);
    pPhotoRow->addStretch();
    pLayout->addLayout(pPhotoRow);
    auto* pFrame = new QGroupBox(this);
    // initBatchView finds the frame by this name to place its image view in it, so the two strings
    // must stay the same.
    pFrame->setObjectName(QStringLiteral("m_pImageViewFrame"));
    pFrame->setFlat(true);
    pFrame->setMinimumHeight(150);
    pLayout->addWidget(pFrame);
    auto* pThresholdRow = new QHBoxLayout;
    pThresholdRow->setSpacing(6);
    pThresholdRow->addStretch();
    auto* pLabel = new QLabel(QStringLiteral("Threshold:"), this);
    pLabel->setWhatsThis(QStringLiteral("<b>Threshold: </b>Adjust the mask to match with the underlying photograph of the subject."));
    pThresholdRow->addWidget(pLabel);
    m_pThresholdSlider = new QSlider(Qt::Horizontal, this);
    m_pThresholdSlider->setObjectName(QStringLiteral("m_pThresholdSlider"));
    m_pThresholdSlider->setRange(0, 100);
    // The start values are set before the signals are connected below, so construction does not
    // trigger a mask update while there is no photograph.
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
    pThresholdRow->addStretch();
    pLayout->addLayout(pThresholdRow);
    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(6);
    pLayout->addLayout(pButtons);
    // Kept so that a derived dialog can add its own buttons to this row.
    m_pButtonRow = pButtons;

    m_pPhotoMaskImage = new CILImage;
    m_pPhotoImage = new CILImage;
    // The activated signal comes only from a user's choice, also when the same entry is chosen
    // again. Filling the list in code does not emit it, which is why setClickNoListForPhotoCB
    // starts the update itself.
    connect(m_pPhotoImageCB, QOverload<int>::of(&QComboBox::activated), this,
            &CHXSPhotoMaskDialogBase::onActivatePhotoImageCB);
    connect(m_pThresholdSlider, &QSlider::valueChanged, this, &CHXSPhotoMaskDialogBase::onThresholdSliderChanged);
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CHXSPhotoMaskDialogBase::onThresholdSliderChanged);
    connect(m_pSetButton, &QPushButton::clicked, this, &CHXSPhotoMaskDialogBase::onClickSetButton);
}

CHXSPhotoMaskDialogBase::~CHXSPhotoMaskDialogBase()
{
    delete m_pPhotoMaskImage;
    delete m_pPhotoImage;
}

void CHXSPhotoMaskDialogBase::setClickNoListForPhotoCB(QStringList lstClickNumbers)
{
    m_pPhotoImageCB->clear();
    for (const QString& strClick : qAsConst(lstClickNumbers)) {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        // Only loaded datasets with a photograph are offered. Each goes in at the front, so "A",
        // "B", "C" are listed as C, B, A and the last one passed becomes the selected one.
        if (pDataset && pDataset->getImageList()->isPresent(HXS_IMAGE_PHOTOGRAPHIC))
            m_pPhotoImageCB->insertItem(0, strClick);
    }
    m_pPhotoImageCB->setCurrentIndex(m_pPhotoImageCB->count() > 0 ? 0 : -1);
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

void CHXSPhotoMaskDialogBase::updateMaskImage(int nMode)
{
    // With nothing selected the method leaves before touching the cursor or the images, and the
    // previous mask remains.
    if (m_pPhotoImageCB->currentIndex() < 0)
        return;
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    // Pairs the wait cursor with its restore on each return path that follows.
    struct CursorGuard {
        ~CursorGuard() { CHXUtilityFns::restoreCursor(); }
    } guard;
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
    // The statistics are refreshed on the private copy before use, since the threshold is computed
    // from its minimum and maximum.
    m_pPhotoImage->RefreshImageStats();

    // Threshold mode: the crop rectangle of the view is not there.
    m_pThresholdSlider->setEnabled(true);
    m_pThresholdSpinBox->setEnabled(true);
    CILImage oMask;
    if (brightnessMask(*m_pPhotoImage, m_fRangeFraction, nMode, m_pThresholdSlider, m_pThresholdSpinBox, oMask))
        *m_pPhotoMaskImage = oMask;
}

void CHXSPhotoMaskDialogBase::onClickSetButton()
{
    // Nothing is computed here, because the mask is already rebuilt on each change of photograph
    // or threshold.
    accept();
}

void CHXSPhotoMaskDialogBase::onThresholdSliderChanged(int nValue)
{
    {
        // Both controls are brought to the new value silently, whichever of them was moved. A
        // slider drag to 40 therefore sets the spin box to 40 and causes one rebuild instead of
        // two.
        const QSignalBlocker b1(m_pThresholdSlider);
        const QSignalBlocker b2(m_pThresholdSpinBox);
        m_pThresholdSlider->setValue(nValue);
        m_pThresholdSpinBox->setValue(nValue);
    }
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXSPhotoMaskDialogBase::onActivatePhotoImageCB()
{
    // The cached fraction belongs to the previous photograph and has to be discarded before the
    // automatic pass.
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

SpUnmixPhotoMaskWnd::SpUnmixPhotoMaskWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSPhotoMaskDialogBase(pParent, QStringLiteral("SpUnmixPhotoMaskWnd"), QStringLiteral("Photo Mask Setup"))
{
    // The caller's flags are added to those QDialog has already set, so the window keeps its
    // dialog type.
    setWindowFlags(windowFlags() | flags);
}

SpUnmixPhotoMaskWnd::~SpUnmixPhotoMaskWnd() = default;

BatchSpUnmixPhotoMaskWnd::BatchSpUnmixPhotoMaskWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSPhotoMaskDialogBase(pParent, QStringLiteral("BatchSpUnmixPhotoMaskWnd"),
                              QStringLiteral("Batch Photo Mask Setup"))
{
    setWindowFlags(windowFlags() | flags);
    m_pSetButton->hide();
    // The cast relies on the base constructor having stored a QHBoxLayout as its button row.
    auto* pRow = static_cast<QHBoxLayout*>(buttonRow());
    const struct {
        const char* name;
        const char* text;
        void (BatchSpUnmixPhotoMaskWnd::*slot)();
    } kButtons[3] = {{"m_pApplyAllButton", "Apply to All", &BatchSpUnmixPhotoMaskWnd::onClickApplyAllButton},
                     {"m_pManualButton", "Manual", &BatchSpUnmixPhotoMaskWnd::onClickManualButton},
                     {"m_pAbortButton", "Abort", &BatchSpUnmixPhotoMaskWnd::onClickAbortButton}};
    for (const auto& b : kButtons) {
        auto* pButton = new QPushButton(QString::fromLatin1(b.text), this);
        pButton->setObjectName(QString::fromLatin1(b.name));
        pRow->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, b.slot);
    }
    // Comes last because it needs the frame that the base constructor has built.
    initBatchView();
}

// Runs before the base destructor, so the view goes first, then the overlay it shows, and only
// then the photograph and mask the overlay refers to. Deleting the view here also detaches it from
// its parent frame, so Qt does not delete it a second time.
BatchSpUnmixPhotoMaskWnd::~BatchSpUnmixPhotoMaskWnd()
{
    delete m_pImageView;
    delete m_pOverlay;
}

void BatchSpUnmixPhotoMaskWnd::onClickApplyAllButton()
{
    // The threshold and the mode are stored before accept, so they are in place when the dialog's
    // caller continues.
    CHXUtilityFns::setThresholdValue(m_pThresholdSlider->value());
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_APPLY_ALL);
    accept();
}

void BatchSpUnmixPhotoMaskWnd::onClickManualButton()
{
    // Closes as accepted just like applying to all; the stored mode is what tells the two apart.
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_MANUAL);
    accept();
}

void BatchSpUnmixPhotoMaskWnd::onClickAbortButton()
{
    // The dialog took no closing block, so it lifts none.
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_ABORTED);
    reject();
}

CHXPhotoMaskSetup::CHXPhotoMaskSetup(QWidget* pParent, const char*)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("HXPhotoMaskSetup"));
    setWindowTitle(QStringLiteral("Excitation Projection Setup"));
    resize(392, 533);
    auto* pLayout = new QVBoxLayout(this);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(new QLabel(QStringLiteral("Threshold:"), this));
    m_pThresholdSlider = new QSlider(Qt::Horizontal, this);
    m_pThresholdSlider->setObjectName(QStringLiteral("m_pThresholdSlider"));
    m_pThresholdSlider->setRange(0, 99);
    pRow->addWidget(m_pThresholdSlider);
    m_pThresholdSpinBox = new QSpinBox(this);
    m_pThresholdSpinBox->setObjectName(QStringLiteral("m_pThresholdSpinBox"));
    m_pThresholdSpinBox->setRange(0, 99);
    pRow->addWidget(m_pThresholdSpinBox);
    pLayout->addLayout(pRow);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The two controls drive each other without looping, because Qt emits valueChanged only on a
    // real change: slider 30 sets the spin box to 30, which sets the slider to the 30 it already
    // has. Only the spin box is tied to the mask update, so one move gives one rebuild.
    connect(m_pThresholdSlider, &QSlider::valueChanged, m_pThresholdSpinBox, &QSpinBox::setValue);
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_pThresholdSlider, &QSlider::setValue);
    connect(m_pThresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CHXPhotoMaskSetup::onThresholdChanged);
    m_pMaskImage = new CILImage;
}

CHXPhotoMaskSetup::~CHXPhotoMaskSetup()
{
    delete m_pMaskImage;
}

void CHXPhotoMaskSetup::setPhotograph(CILImage* pPhotograph)
{
    // The same pointer is taken as the same photograph, so passing it again leaves the mask and
    // the chosen threshold untouched.
    if (pPhotograph == m_pPhotograph)
        return;
    // Only the pointer is kept, so the photograph must stay alive while this dialog can still
    // rebuild its mask.
    m_pPhotograph = pPhotograph;
    m_fRangeFraction = -1.0f;
    updateMaskImage(HXS_THRESHOLD_AUTOMATIC);
}

CILImage* CHXPhotoMaskSetup::getMask() const
{
    // Returns null until a first mask has been made, since an image without pixels has a zero
    // product. The dialog keeps ownership and deletes the mask in its destructor.
    return m_pMaskImage->getWidth() * m_pMaskImage->getHeight() == 0 ? nullptr : m_pMaskImage;
}

void CHXPhotoMaskSetup::onThresholdChanged(int)
{
    updateMaskImage(HXS_THRESHOLD_MANUAL);
}

void CHXPhotoMaskSetup::updateMaskImage(int nMode)
{
    if (!m_pPhotograph || !m_pPhotograph->hasData()) {
        postLogEntry(QStringLiteral("Invalid photographic image while updating mask image."), hxdataset::kLogError);
        return;
    }
    // The photograph brightness option; drawing a mask comes with the dialog's image view.
    CILImage oMask;
    // On failure the last good mask stays available through getMask.
    if (!brightnessMask(*m_pPhotograph, m_fRangeFraction, nMode, m_pThresholdSlider, m_pThresholdSpinBox, oMask))
        return;
    CILImage oCentre;
    const CILImage oSource(oMask);
    // The fill starts at the middle row and column, for example row 240 and column 320 in an image
    // 480 high and 640 wide. A return of 0 selects the filled region as the mask; with another
    // result the whole brightness mask is used.
    if (oSource.ImageSeedFill(oSource.getHeight() / 2, oSource.getWidth() / 2, oCentre, 1, 1) == 0) {
        // The filled result is brought to the pixel type and binning of the brightness mask, so
        // users of getMask see the same form from both branches.
        oCentre.ChangeType(HXS_DT_UINT8);
        oCentre.setBinningFactor(m_pPhotograph->binningFactor());
        *m_pMaskImage = oCentre;
    } else {
        *m_pMaskImage = oMask;
    }
    CHXUtilityFns::restoreCursor();
}
