#pragma once
/// \brief Building a subject mask over a photograph, shared by the photo-mask dialogs and the
/// windows of plug-ins that let the user confirm such a mask: a brightness threshold (Otsu's to
/// begin with, then the user's percentage) or a rectangle or ellipse drawn in an image view, and
/// the mask shown half-transparent over the photograph.

#include "hxcore_export.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxformats/common/HXSTypes.h"

class CHXSOverlayImage;
class CILImage;
class QSlider;
class QSpinBox;

/// The image view of a photo mask: a single-image view that also tells whether it draws its scale
/// and whether its crop shape is an ellipse, and takes a crop rectangle as if the user had drawn
/// it.
class CHXSPhotoMaskView : public CHXSSimpleImageView {
public:
    explicit CHXSPhotoMaskView(QWidget* pParent)
        : CHXSSimpleImageView(pParent)
    {
        setObjectName(QStringLiteral("SimpleImageView"));
    }
    bool drawsScale() const { return m_bDrawScale; }
    bool cropIsEllipse() const { return m_bCropEllipse; }
    /// Sets the crop rectangle (view coordinates) and announces it as a drawn one.
    void takeCropRect(const tag_hxscord& rect)
    {
        m_cropRect = rect;
        m_bCropShown = true;
        emit cropModifiedSignal(1);
    }
};

namespace hxphotomask {

/// The spans of the view's crop rectangle over a photograph of \a nWidth x \a nHeight pixels:
/// start and length along x and y. False when there is no rectangle (its x1 or y0 truncates to
/// 0) or the view has no image width or height.
HXCORE_EXPORT bool cropSpans(const CHXSPhotoMaskView& oView, long nWidth, long nHeight, long spans[4]);
/// The same from the crop corners (view coordinates, truncated) and the view's width and height
/// (its image rectangle, plus 25 each way while it draws its scale).
HXCORE_EXPORT bool cropSpans(const tag_hxscord& crop, long nViewWidth, long nViewHeight, long nWidth, long nHeight,
                             long spans[4]);

/// 1 at column c and row r exactly when sx < c < sx + lx and H - sy - ly < r < H - sy; with
/// \a bEllipse also inside the ellipse inscribed in those spans. An 8-bit mask of the given size.
HXCORE_EXPORT void fillCropMask(CILImage& oMask, long nWidth, long nHeight, const long spans[4], bool bEllipse);

/// The brightness mask of a photograph: the threshold percentage is Otsu's (\a nMode not 0; shown
/// truncated in the slider and spin box with their signals blocked) or the spin box's; the
/// threshold is that percentage of the range from the minimum to the 99.9 % level (the level is
/// computed into \a fRangeFraction when it is below 0 and kept); the mask is eroded, dilated and
/// its holes closed. The photograph keeps its pixel type. False when thresholding fails.
HXCORE_EXPORT bool brightnessMask(const CILImage& oPhoto, float& fRangeFraction, int nMode, QSlider* pSlider,
                                  QSpinBox* pSpinBox, CILImage& oMask);

/// The mask half-transparent over the photograph (shown as RGB), blended into \a oOverlay and
/// shown in the view.
HXCORE_EXPORT void showMask(CILImage& oMask, CILImage& oPhoto, CHXSOverlayImage& oOverlay, CHXSSimpleImageView& oView);

} // namespace hxphotomask
