#pragma once
/// \brief One scale ruler beside an image view: ticks, a long tick every fifth and value labels.
///
/// Every single-image view owns a horizontal and a vertical ruler. The view sets the visible image
/// rectangle (image pixels) and the ruler's strip on screen before each drawing; the ruler turns
/// them into values in its units (pixels, centimetres through the pixel spacing, or a physical
/// length such as the field of view), asks the image library for a rounded range and draws the
/// ticks with GL lines into the current projection. The labels go through the view's virtual
/// renderText (the plain view draws none). GUI thread, inside the view's paint.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

class CHXSSimpleImageView;

/// How values start: 0 at the first pixel's edge, or (1) half a pixel back so 0 is its centre.
typedef enum tag_eScaleCalcMode { HXS_SCALE_FROM_EDGE = 0, HXS_SCALE_FROM_CENTRE = 1 } eScaleCalcMode;
/// Orientation of a ruler.
typedef enum tag_eScaleType { HXS_SCALE_HORIZONTAL = 0, HXS_SCALE_VERTICAL = 1 } eScaleType;

class HXCORE_EXPORT CHXSImageScale {
public:
    explicit CHXSImageScale(CHXSSimpleImageView* pView);
    virtual ~CHXSImageScale();

    CHXSImageScale(const CHXSImageScale&) = delete;
    CHXSImageScale& operator=(const CHXSImageScale&) = delete;

    void setScaleLength(float fLength);
    void setFullScaleImageWidth(float fWidth);
    void setFullScaleImageHeight(float fHeight);
    void setFullScaleImageSize(float fWidth, float fHeight);
    void setImageRect(tag_hxscord rect);
    void setScreenRect(tag_hxscord rect);
    void setScaleCalulationMode(eScaleCalcMode eMode);
    void setUnits(tag_escaleunit eUnits);
    void setScaleType(eScaleType eType);
    void setPixelSpacing(float fSpacing);
    void setNoofPixels(int nPixels);
    void setCurrentScaleLeftPoint(float fLeft);
    void setCurrentScaleRightPoint(float fRight);
    void setCurrentScale(float fLeft, float fRight);
    /// Stores the text only; it is not drawn.
    void setScaleUnits(QString strUnits) { m_strScaleUnits = strUnits; }

    /// Values at the two ends of the visible part, after the last updateScaleFactors.
    double currentScaleLeft() const { return m_dLeft; }
    double currentScaleRight() const { return m_dRight; }
    tag_hxscord imageRect() const { return m_imageRect; }
    tag_hxscord screenRect() const { return m_screenRect; }

    /// Recomputes the values at both ends from the image rectangle.
    void updateScaleFactors();
    /// Draws the ruler into the current projection and hands the labels to the view.
    void renderScale();

    /// The label text of a tick value with \a nDecimals decimals ("-0.0" and "-0" read without
    /// their sign).
    static QString formatLabel(double dValue, int nDecimals);
    /// Decimals of the labels for a span: the integer part of |log10(span / 100)|, at most 3
    /// (0 for a span of 0).
    static int labelDecimals(float fSpan);

private:
    CHXSSimpleImageView* m_pView = nullptr;
    QFont m_oFont;
    QFontMetrics m_oFontMetrics;
    QString m_strScaleUnits;
    int m_nPixels = 0;
    float m_fScaleLength = 1.0f;
    float m_fFullWidth = 2.0f;
    float m_fFullHeight = 2.0f;
    tag_hxscord m_imageRect;
    tag_hxscord m_screenRect;
    eScaleCalcMode m_eCalcMode = HXS_SCALE_FROM_CENTRE;
    tag_escaleunit m_eUnits = HXS_SCALE_PIXELS;
    eScaleType m_eType = HXS_SCALE_HORIZONTAL;
    double m_dLeft = 0.0;
    double m_dRight = 1.0;
    tagHXSDisplayRange m_range[2] = {};
    double m_dRangeLeft[2] = {0.0, 0.0};
    double m_dRangeRight[2] = {0.0, 0.0};
    bool m_bRangeValid[2] = {false, false};
    float m_fPixelSpacing = 1.0f;
    bool m_bDirty = true;
};
