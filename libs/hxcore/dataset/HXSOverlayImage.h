#pragma once
/// \brief An image whose picture is a coloured foreground laid over a background photograph.
///
/// `CHXSOverlayImage` is a `CILImage` without pixels of its own: it keeps a background (normally
/// the photograph, RGB display format) and a foreground (a luminescent, fluorescent, mask or
/// X-ray image with RGBA display format, whose colour table's alpha decides where the background
/// shows through) and draws the combination into its own RGB display buffer with `overlay` or
/// `blend`. Views, histograms and line profiles handed the overlay work on the foreground's data
/// through the overridden virtual operations.
///
/// The overlay owns only its display buffer; both sources belong to the caller and must outlive
/// the overlay's use of them. The overlay takes its size from the background. GUI thread only.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/CILImage.h"

class HXCORE_EXPORT CHXSOverlayImage : public CILImage
{
public:
    /// An empty overlay: no sources, blend fraction 0.5.
    CHXSOverlayImage();
    /// The sources are not deleted.
    ~CHXSOverlayImage() override;

    CHXSOverlayImage(const CHXSOverlayImage&) = delete;
    CHXSOverlayImage& operator=(const CHXSOverlayImage&) = delete;

    // ---- virtual operations of the image, in the image library's order ------------------------
    /// The foreground's histogram; without a foreground the background's; without either false.
    bool Histogram(CILHistogram& histogram) const override;
    /// A profile given in the overlay's pixel grid, measured on the foreground's grid.
    int lineProfile(CILLineProfile& profile) const override;
    /// Statistics of the foreground (of the background without a foreground, 0 without either).
    float getMax() const override;
    float getMin() const override;
    double Max() const override;
    double Min() const override;
    double Mean() const override;
    bool isOverlay() const override;
    /// True when a source is the overlay itself or a source's display buffer is dirty.
    bool isGLBufferDirty() const override;
    /// Gives the foreground a copy of the palette.
    void setPalette(CILPalette palette) override;
    /// The foreground's palette (the overlay's own without a foreground).
    CILPalette* getPalette() override;

    // ---- sources -------------------------------------------------------------------------------
    /// Stores the foreground (it must have the RGBA display format, else nothing changes), marks
    /// its display buffer dirty and stores its type. False when refused.
    bool setForeground(CILImage* pForeground, tag_eimagetype eType = HXS_IMAGE_LUMINESCENT);
    /// Stores the background; when not null, marks its display buffer dirty and takes its size.
    void setBackground(CILImage* pBackground, tag_eimagetype eType = HXS_IMAGE_PHOTOGRAPHIC);
    CILImage* getForegroundImage() const { return m_pLumin; }
    CILImage* getBackgroundImage() const { return m_pPhoto; }
    tag_eimagetype getForegroundImageType() const { return m_eForegroundType; }
    tag_eimagetype getBackgroundImageType() const { return m_eBackgroundType; }
    float getBlendFraction() const { return m_fBlendFraction; }

    // ---- drawing -------------------------------------------------------------------------------
    /// Lays the foreground over the background into the overlay's buffer. False when nothing is
    /// dirty, a source is missing or the background is not RGB.
    bool overlay(int nFlipped);
    /// Blends the foreground over the background with \a fFraction. False when nothing is dirty
    /// and the fraction is unchanged, a source is missing, the background is not RGB or empty.
    bool blend(float fFraction, int nFlipped);

private:
    /// Copies the background's display pixels into the overlay's buffer, sized to the background.
    bool copyBackground(int nFlipped);
    /// The image the statistics come from: the foreground, else the background; null when that is
    /// the overlay itself.
    const CILImage* statsSource() const;

    CILImage* m_pPhoto = nullptr;
    CILImage* m_pLumin = nullptr;
    float m_fBlendFraction = 0.5f;
    tag_eimagetype m_eForegroundType = HXS_IMAGE_LUMINESCENT;
    tag_eimagetype m_eBackgroundType = HXS_IMAGE_PHOTOGRAPHIC;
};
