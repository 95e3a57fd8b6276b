#pragma once
/// \brief The image view of the photo-mask dialogs: a single-image view that also tells whether it
/// draws its scale and whether its crop shape is an ellipse, and takes a crop rectangle as if the
/// user had drawn it.

#include "hxcore/views/HXSSimpleImageView.h"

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
bool cropSpans(const CHXSPhotoMaskView& oView, long nWidth, long nHeight, long spans[4]);

/// 1 at column c and row r exactly when sx < c < sx + lx and H - sy - ly < r < H - sy; with
/// \a bEllipse also inside the ellipse inscribed in those spans. An 8-bit mask of the given size.
void fillCropMask(CILImage& oMask, long nWidth, long nHeight, const long spans[4], bool bEllipse);

} // namespace hxphotomask
