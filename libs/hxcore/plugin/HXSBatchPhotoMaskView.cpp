// The batch photo-mask dialog's image view: the photograph with its mask in colour over it, and a
// mask made from a crop rectangle drawn in the view.

#include "hxcore/plugin/HXSPhotoMaskDialogs.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxcore/plugin/CSLComposite.h"
#include "hxcore/views/HXSOverlayImage.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Added to both view extents in cropMask while the scale is drawn, so a 500-unit wide picture is
// counted as 525.
constexpr float kScaleMargin = 25.0f;

// Takes the histogram level at which the running pixel total reaches 99.9 %, so a few very bright
// pixels do not stretch the threshold scale. In a 1000 by 1000 image the target is 999000 pixels;
// if level 64 of 256 is found there, the result is 0.25. Level 0 gives 1.0 instead, because
// updateMaskImage divides by this value.
float photoRangeFraction(const CILImage& oImage)
{
    CILHistogram oHistogram;
    oHistogram.setImageMin(oImage.Min());
    oHistogram.setImageMax(oImage.Max());
    oImage.getHistogram(oHistogram, 256);
    oHistogram.integrate();
    const long level = oHistogram.findLevel(0.999 * oImage.getWidth() * oImage.getHeight());
    return level > 0 ? static_cast<float>(level) / 256.0f : 1.0f;
}
} // namespace

void BatchSpUnmixPhotoMaskWnd::initBatchView()
{
    m_pOverlay = new CHXSOverlayImage;
    // The frame is found by the object name that the base constructor gives it, so this must run
    // after that constructor. Without a frame the view is created with no parent and no layout.
    auto* pFrame = findChild<QGroupBox*>(QStringLiteral("m_pImageViewFrame"));
    m_pImageView = new CHXSSimpleImageView(pFrame, "SimpleImageView", nullptr);
    if (pFrame) {
        auto* pLayout = new QVBoxLayout(pFrame);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->addWidget(m_pImageView);
    }
    // A changed or cleared crop rectangle builds the mask again.
    connect(m_pImageView, SIGNAL(cropModifiedSignal(int)), this, SLOT(updateMaskImage(int)));
}

void BatchSpUnmixPhotoMaskWnd::cropMask(const CILImage& oPhoto, CILImage& oMask)
{
    const tag_hxscord crop = m_pImageView->getCropRect();
    const tag_hxscord rect = m_pImageView->getImageRect();
    // The scale option is read from the view's context menu by the action's text; renaming that
    // action would make this false and shift the crop mapping.
    const bool bScale = m_pImageView->getContextMenu() && [this]() {
        for (QAction* a : m_pImageView->getContextMenu()->actions())
            if (a->text() == QLatin1String("Draw Scale"))
                return a->isChecked();
        return false;
    }();
    const int W = int(oPhoto.getWidth()), H = int(oPhoto.getHeight());
    const int w = int(rect.x2 + (bScale ? kScaleMargin : 0.0f));
    const int h = int(rect.y2 + (bScale ? kScaleMargin : 0.0f));
    // Multiplying before dividing keeps the precision of the integer arithmetic: with W = 512 and
    // w = 256, a crop edge at 50 becomes column 100. A view extent of zero maps both edges to 0,
    // which leaves the mask empty.
    const int x1 = w > 0 ? int(crop.x1) * W / w : 0, x2 = w > 0 ? int(crop.x2) * W / w : 0;
    const int y1 = h > 0 ? int(crop.y1) * H / h : 0, y2 = h > 0 ? int(crop.y2) * H / h : 0;
    const int cLow = std::min(x1, x2), cHigh = std::max(x1, x2);
    // Rows are counted from the opposite end to the view's y. With H = 512, mapped edges at 80 and
    // 200 become rows 312 and 432.
    const int rLow = H - std::max(y1, y2), rHigh = H - std::min(y1, y2);
    oMask.InitWithType(HXS_DT_UINT8, W, H);
    auto* pBytes = static_cast<unsigned char*>(oMask.get_data());
    // Both comparisons are strict, so the edges themselves stay 0: columns 100 and 200 as limits
    // mark 101 to 199.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            pBytes[size_t(r) * W + c] = (c > cLow && c < cHigh && r > rLow && r < rHigh) ? 1 : 0;
    oMask.setBinningFactor(oPhoto.binningFactor());
    oMask.RefreshImageStats();
}

void BatchSpUnmixPhotoMaskWnd::showMask()
{
    CILImage* pMask = m_pPhotoMaskImage;
    // The range starts just above 0, so the mask's 0 pixels fall below the colour scale and its 1
    // pixels sit at the top of it.
    pMask->setColorTable(HXS_CT_RAINBOW, 0.001, 1.0);
    pMask->setGLFormat(HX_GL_RGBA);
    CILPalette palette = *pMask->getPalette();
    palette.setAlphaMode(1, 1.0);
    palette.SetImageMinMax(0.001, 1.0);
    pMask->setPalette(palette);
    pMask->setGLBufferDirty();
    m_pOverlay->setBackground(m_pPhotoImage, HXS_IMAGE_PHOTOGRAPHIC);
    m_pOverlay->setForeground(pMask, HXS_IMAGE_LUMINESCENT);
    m_pOverlay->blend(0.5f, 1);
    m_pImageView->setImage(m_pOverlay);
    m_pImageView->update();
}

void BatchSpUnmixPhotoMaskWnd::updateMaskImage(int nMode)
{
    if (m_pPhotoImageCB->currentIndex() < 0)
        return;
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the method, including the early returns below.
    struct CursorGuard {
        ~CursorGuard() { CHXUtilityFns::restoreCursor(); }
    } guard;
    const QString strClick = m_pPhotoImageCB->currentText();
    CHXSDataset* pDataset = strClick.isEmpty() ? nullptr : CHXSDataset::getDataset(strClick);
    CILImage* pPhoto = pDataset ? pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto || !pPhoto->hasData()) {
        // The previous mask stays.
        postLogEntry(QStringLiteral("Spectral Unmixing: Invalid photographic image, while updating mask image."),
                     hxdataset::kLogError);
        return;
    }
    // The overlay lets go of its sources while they are replaced.
    m_pOverlay->setForeground(nullptr, HXS_IMAGE_LUMINESCENT);
    m_pOverlay->setBackground(nullptr, HXS_IMAGE_PHOTOGRAPHIC);
    *m_pPhotoImage = *pPhoto;
    m_pPhotoImage->RefreshImageStats();
    if (m_pPhotoImage->getGLFormat() != HX_GL_RGB) {
        m_pPhotoImage->setGLFormat(HX_GL_RGB);
        m_pPhotoImage->setGLBufferDirty();
        CILPalette palette = *m_pPhotoImage->getPalette();
        palette.setAlphaMode(0, 0.0);
        m_pPhotoImage->setPalette(palette);
    }
    const tag_hxscord crop = m_pImageView->getCropRect();
    // No crop counts as drawn when either coordinate truncates to 0, so a y1 of 0.6 still selects
    // the threshold mode. Otherwise the rectangle alone makes the mask and the threshold controls
    // are disabled.
    const bool bThreshold = int(crop.y1) == 0 || int(crop.x2) == 0;
    CILImage oMask;
    if (bThreshold) {
        m_pThresholdSlider->setEnabled(true);
        m_pThresholdSpinBox->setEnabled(true);
        if (m_fRangeFraction < 0.0f)
            m_fRangeFraction = photoRangeFraction(*m_pPhotoImage);
        float fPercent = 0.0f;
        if (nMode != HXS_THRESHOLD_MANUAL) {
            // Otsu's method converts its image to double pixels in place, so it gets a copy and
            // the displayed photograph keeps its type.
            CILImage oCopy(*m_pPhotoImage);
            fPercent = CSLComposite::AutomaticThresholdOtsu(&oCopy) / m_fRangeFraction;
            // Unblocked, these setValue calls would reach onThresholdSliderChanged and start a
            // manual rebuild inside this one.
            const QSignalBlocker b1(m_pThresholdSlider);
            const QSignalBlocker b2(m_pThresholdSpinBox);
            m_pThresholdSlider->setValue(int(fPercent));
            m_pThresholdSpinBox->setValue(int(fPercent));
        } else {
            fPercent = float(m_pThresholdSpinBox->value());
        }
        const float fMin = m_pPhotoImage->getMin();
        // Percent 0 is the minimum and percent 100 is the maximum scaled by the range fraction.
        // With minimum 100, maximum 4100, fraction 0.5 and 24 percent, the level is 24 * (2050 -
        // 100) / 100 + 100 = 568.
        const float fLevel = fPercent * (m_pPhotoImage->getMax() * m_fRangeFraction - fMin) / 100.0f + fMin;
        if (!m_pPhotoImage->Threshold(fLevel, oMask))
            return;
        oMask.ChangeType(HXS_DT_UINT8);
        oMask.setBinningFactor(m_pPhotoImage->binningFactor());
        // Eroding first removes specks smaller than the kernel, and dilating then gives the
        // surviving regions back roughly their size. The cleaning after it needs the 8-bit type
        // set above.
        oMask.Erode(3, 3);
        oMask.Dilate(3, 3);
        CSLComposite::closeHolesInBinaryImage(oMask);
    } else {
        m_pThresholdSlider->setEnabled(false);
        m_pThresholdSpinBox->setEnabled(false);
        cropMask(*m_pPhotoImage, oMask);
    }
    *m_pPhotoMaskImage = oMask;
    showMask();
}
