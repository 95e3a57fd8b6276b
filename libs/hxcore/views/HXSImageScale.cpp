/*
 * Turns the visible image rectangle into the values at a ruler's two ends and draws the ticks and
 * labels between them with GL lines. The setters store a value and mark the ruler dirty, so
 * several can be called in a row and the ends are computed once, at the next renderScale. That
 * call keeps a rounded tick range per orientation until an end changes, then places the ticks as
 * fractions of the span along the strip. The caller must have set viewport and projection
 * beforehand. Without a view the ticks are drawn and the labels are left out.
 */
#include "hxcore/views/HXSImageScale.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/getNiceRangeForDisplay.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QtGui/qopengl.h>

#include <cmath>

namespace {
QFont rulerFont()
{
    QFont font(QStringLiteral("Times"), 9);
    font.setWeight(25);
    return font;
}
} // namespace

CHXSImageScale::CHXSImageScale(CHXSSimpleImageView* pView)
    : m_pView(pView)
    , m_oFont(rulerFont())
    , m_oFontMetrics(m_oFont)
{
}

CHXSImageScale::~CHXSImageScale() = default;

void CHXSImageScale::setScaleLength(float fLength) { m_fScaleLength = fLength; m_bDirty = true; }
void CHXSImageScale::setFullScaleImageWidth(float fWidth) { m_fFullWidth = fWidth; m_bDirty = true; }
void CHXSImageScale::setFullScaleImageHeight(float fHeight) { m_fFullHeight = fHeight; m_bDirty = true; }
void CHXSImageScale::setFullScaleImageSize(float fWidth, float fHeight)
{
    m_fFullWidth = fWidth;
    m_fFullHeight = fHeight;
    m_bDirty = true;
}
void CHXSImageScale::setImageRect(tag_hxscord rect) { m_imageRect = rect; m_bDirty = true; }
void CHXSImageScale::setScreenRect(tag_hxscord rect) { m_screenRect = rect; m_bDirty = true; }
void CHXSImageScale::setScaleCalulationMode(eScaleCalcMode eMode) { m_eCalcMode = eMode; m_bDirty = true; }
void CHXSImageScale::setUnits(tag_escaleunit eUnits) { m_eUnits = eUnits; m_bDirty = true; }
void CHXSImageScale::setScaleType(eScaleType eType) { m_eType = eType; m_bDirty = true; }
void CHXSImageScale::setPixelSpacing(float fSpacing) { m_fPixelSpacing = fSpacing; m_bDirty = true; }
void CHXSImageScale::setNoofPixels(int nPixels) { m_nPixels = nPixels; m_bDirty = true; }
void CHXSImageScale::setCurrentScaleLeftPoint(float fLeft) { m_dLeft = fLeft; m_bDirty = true; }
void CHXSImageScale::setCurrentScaleRightPoint(float fRight) { m_dRight = fRight; m_bDirty = true; }
void CHXSImageScale::setCurrentScale(float fLeft, float fRight)
{
    m_dLeft = fLeft;
    m_dRight = fRight;
    m_bDirty = true;
}

void CHXSImageScale::updateScaleFactors()
{
    const bool bHorizontal = m_eType == HXS_SCALE_HORIZONTAL;
    float fLength = m_fScaleLength;
    // The spacing applies in centimetre units only: a length of 1024 pixels at a spacing of 0.01
    // becomes 10.24.
    if (m_eUnits == HXS_SCALE_CM)
        fLength *= m_fPixelSpacing;
    const float fFull = bHorizontal ? m_fFullWidth : m_fFullHeight;
    if (fFull == 0.0f)
        return; // no image size: the ends keep their values
    // Half a pixel expressed in ruler units. A length of 25 over 1000 pixels gives 0.0125, so
    // image columns 200 and 600 read 4.9875 and 14.9875 instead of 5 and 15.
    const double dHalf = m_eCalcMode == HXS_SCALE_FROM_CENTRE ? double(fLength) / double(fFull) * 0.5 : 0.0;
    const double dFirst = bHorizontal ? m_imageRect.x1 : m_imageRect.y1;
    const double dSecond = bHorizontal ? m_imageRect.x2 : m_imageRect.y2;
    m_dLeft = dFirst * double(fLength) / double(fFull) - dHalf;
    m_dRight = dSecond * double(fLength) / double(fFull) - dHalf;
}

int CHXSImageScale::labelDecimals(float fSpan)
{
    if (fSpan == 0.0f)
        return 0;
    // A span stored in single precision is not exactly a power of ten: a hair of tolerance keeps
    // 0.1 at three decimals.
    const double d = std::fabs(std::log10(double(fSpan) / 100.0));
    // A span of 25 gives |log10(0.25)| = 0.6 and no decimals, 2.5 gives 1.6 and one decimal, and
    // 0.01 gives 4, which is capped at 3.
    return std::min(3, int(d + 1e-6));
}

QString CHXSImageScale::formatLabel(double dValue, int nDecimals)
{
    // Rounding happens here, before the sign is looked at: -0.04 with one decimal has already
    // become "-0.0" and then loses its minus.
    QString text = QString::asprintf("%*.*f", 1, nDecimals, dValue);
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    else if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void CHXSImageScale::renderScale()
{
    if (m_bDirty) {
        updateScaleFactors();
        m_bDirty = false;
    }
    const bool bHorizontal = m_eType == HXS_SCALE_HORIZONTAL;
    const int nDir = bHorizontal ? 0 : 1;
    const float fStrip = bHorizontal ? std::fabs(m_screenRect.x2 - m_screenRect.x1)
                                     : std::fabs(m_screenRect.y2 - m_screenRect.y1);
    // The ends are compared exactly, so repainting an unchanged view reuses the stored range of
    // this orientation.
    if (!m_bRangeValid[nDir] || m_dRangeLeft[nDir] != m_dLeft || m_dRangeRight[nDir] != m_dRight) {
        // A vertical ruler holds its larger value in m_dLeft, the bottom end, so the ends are
        // swapped to pass the smaller one first.
        if (bHorizontal)
            getNiceRangeForDisplay(m_dLeft, m_dRight, 35, &m_range[nDir]);
        else
            getNiceRangeForDisplay(m_dRight, m_dLeft, 35, &m_range[nDir]);
        m_dRangeLeft[nDir] = m_dLeft;
        m_dRangeRight[nDir] = m_dRight;
        m_bRangeValid[nDir] = true;
    }
    const tagHXSDisplayRange& range = m_range[nDir];
    const float fSpan = float(std::fabs(m_dRight - m_dLeft));
    const int nDecimals = labelDecimals(fSpan);

    S3DViewSettings settings;
    CHXPreference::get3DViewPreferences(settings);
    const QColor text = settings.m_o2DViewTextColor;

    const float fX = m_screenRect.x2;
    // Ticks outside the visible part are skipped but still counted, which keeps the long ticks at
    // every fifth step of the range and not of the visible part.
    for (int k = 0; k <= range.nTicks; ++k) {
        const double v = range.dFirstTick + k * range.dStep;
        const bool bInside = bHorizontal ? (m_dLeft <= v && v <= m_dRight) : (m_dRight <= v && v <= m_dLeft);
        if (!bInside)
            continue;
        const bool bLong = k % 5 == 0;
        // With no span there is nothing to divide by, and a tick falls in the middle of the strip.
        double t = 0.5;
        if (fSpan != 0.0f)
            t = bHorizontal ? (v - m_dLeft) / fSpan : (v - m_dRight) / fSpan;
        glColor3f(text.redF(), text.greenF(), text.blueF());
        if (bHorizontal) {
            const float x = float(t * fStrip);
            glBegin(GL_LINES);
            glVertex2f(x, 1.0f);
            glVertex2f(x, bLong ? 11.0f : 6.0f);
            glEnd();
            if (bLong && m_pView)
                m_pView->renderText(x + 2.0, 9.0, 0.0, formatLabel(v, nDecimals), m_oFont, 2000);
        } else {
            // The projection's y grows upward, so the smallest value (t = 0) lands at the top of
            // the strip, as image rows do.
            const float y = float(fStrip * (1.0 - t));
            glBegin(GL_LINES);
            glVertex2f(fX, y);
            glVertex2f(bLong ? fX - 10.0f : fX - 5.0f, y);
            glEnd();
            if (bLong && m_pView)
                m_pView->renderText(double(fX) - 25.0, double(y) + 15.0 - m_oFontMetrics.height(), 0.0,
                                    formatLabel(v, nDecimals), m_oFont, 2000);
        }
    }
}
