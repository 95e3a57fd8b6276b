// Dataset image view: the colour-bar panel (colour bar, kind and unit labels, image and
// colour-scale boxes), the colour bar drawn into any text-capable GL widget, the binning text and
// the trans-illumination source markers.

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/RenderTextWidget.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILPalette.h"
#include "hximage/getNiceRangeForDisplay.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "ViewDrawing_p.h"

#include <QApplication>
#include <QSet>

#include <cmath>

using hxviews::setGLColor;
using hxviews::viewPreferences;

namespace {

// Two decimals in scientific form come first, so 12345.0 starts as "1.23e+04"; the spin box helper
// then adjusts that text. Both min/max text methods use this for values they don't write as
// integers.
QString exponentText(double value)
{
    QString text = QString::asprintf("%.2e", value);
    return QDoubleSpinBoxEx::adjustExponentialValue(text);
}

QString kindName(int k)
{
    // The range test guards the table index: a type from 0 to 16 has a name in the table. A type
    // outside that range, and not the one tested next, gives an empty text.
    if (k >= 0 && k < 17)
        return HXSGlobalConstants::g_strImages[k];
    if (k == HXS_IMAGE_WORKING_LUMINESCENT)
        return QStringLiteral("3D View");
    return QString();
}

} // namespace

// ---- Texts -----------------------------------------------------------------------------------------

QString CHXSImageView::imageTypeText()
{
    if (!m_pDataset)
        return QString();
    int k = m_pDataset->getActiveImage();
    // An overlay is named after the image lying on top, so its type is swapped for the foreground
    // type before the tests below. When the active image can't be reached or isn't an overlay
    // object, the plain word "Overlay" is the answer.
    if (k == HXS_IMAGE_OVERLAY) {
        CHXSImageDetails* pActive = m_pDataset->getActiveImageDetails();
        auto* pOverlay = pActive ? dynamic_cast<CHXSOverlayImage*>(pActive->getImage()) : nullptr;
        if (!pOverlay)
            return QStringLiteral("Overlay");
        k = pOverlay->getForegroundImageType();
    }
    // For these two image types the label comes from the kind of dataset, not from the name table.
    // A dataset that is neither luminescent nor fluorescent gives an empty text here and does not
    // fall through to kindName.
    if (k == HXS_IMAGE_LUMINESCENT || k == HXS_IMAGE_WORKING_LUMINESCENT) {
        if (m_pDataset->isLuminescentDataset())
            return QStringLiteral("Luminescence");
        if (m_pDataset->isFluorescentDataset())
            return m_pDataset->isTransFluorescentDataset() ? QStringLiteral("Trans-fluorescence")
                                                           : QStringLiteral("Epi-fluorescence");
        return QString();
    }
    if (k == HXS_IMAGE_FL_REFERENCE)
        return m_pDataset->isTransFluorescentDataset() ? QStringLiteral("Transmission") : QStringLiteral("FL Reference");
    return kindName(k);
}

QStringList CHXSImageView::imageUnitTexts()
{
    // The list holds the lines from top to bottom, with the unit name first. renderImageUnits
    // places line i by an offset fixed for that index, so the order of the strings matters as much
    // as their text.
    if (!m_pDataset)
        return {};
    // An image-math result (its record names an operation, even an empty one) that is a product or a
    // quotient is labelled as such; a sum or a difference keeps the unit of its operands.
    if (m_pDataset->isImageMathResultDataset()) {
        // The operation is judged by the signs it contains. "A/B" gives "Image Math(A/B)", "A+B"
        // falls through to the unit switch, and a text with none of the four signs counts as a
        // product.
        const QString strMath = m_pDataset->getImageMathOperation();
        if (!strMath.contains(QLatin1Char('+')) && !strMath.contains(QLatin1Char('-')))
            return {strMath.contains(QLatin1Char('/')) ? QStringLiteral("Image Math(A/B)")
                                                       : QStringLiteral("Image Math(A*B)")};
    }
    const bool bNTF = m_pDataset->isTransFluorescentDataset();
    switch (m_pDataset->getUnit()) {
    case HXS_UNIT_COUNTS: {
        // The overlay is resolved to its foreground here as in imageTypeText, because the choice
        // between "Absorption" and "Counts" depends on an X-ray image being on top, not on the
        // overlay type itself.
        int k = m_pDataset->getActiveImage();
        if (k == HXS_IMAGE_OVERLAY) {
            CHXSImageDetails* pActive = m_pDataset->getActiveImageDetails();
            if (auto* pOverlay = pActive ? dynamic_cast<CHXSOverlayImage*>(pActive->getImage()) : nullptr)
                k = pOverlay->getForegroundImageType();
        }
        return {k == HXS_IMAGE_XRAY && m_pDataset->isXrayConverted() ? QStringLiteral("Absorption")
                                                                     : QStringLiteral("Counts")};
    }
    case HXS_UNIT_RADIANCE:
        return {QStringLiteral("Radiance"), QStringLiteral("(p/sec/cm²/sr)")};
    // These five lines are drawn partly over one another to form a fraction: the name, the
    // numerator, the rule, a pair of brackets and the denominator. The leading spaces centre the
    // parts under the rule and between the brackets, so changing them shifts the fraction. A
    // trans-fluorescent dataset has a denominator without an area.
    case HXS_UNIT_RADIANT_EFFICIENCY:
        return {QStringLiteral("Radiant Efficiency"), QStringLiteral("  p/sec/cm²/sr"), QStringLiteral(" __________"),
                QStringLiteral("(                     )"),
                bNTF ? QStringLiteral("      mW") : QStringLiteral("       µW/cm²")};
    case HXS_UNIT_EFFICIENCY:
        return {bNTF ? QStringLiteral("NTF Efficiency") : QStringLiteral("Efficiency")};
    default:
        return {QStringLiteral("UnKnown")};
    }
}

QStringList CHXSImageView::imageMinMaxTexts()
{
    // Callers get either no lines or exactly three, in the order title, Min, Max.
    // renderImageMinMax tests for the count of three and reads the texts by index.
    if (!m_pImage || !m_pDataset)
        return {};
    const int k = m_pDataset->getActiveImage();
    // Photographs, X-ray images and data in counts are written as rounded integers, so a minimum
    // of 411.6 reads "Min = 412". Other units go through exponentText, since their values can be
    // too large or too small for plain digits.
    const bool bInteger = k == HXS_IMAGE_PHOTOGRAPHIC || k == HXS_IMAGE_XRAY || m_pDataset->getUnit() == HXS_UNIT_COUNTS;
    auto text = [&](const char* pszPrefix, float value) {
        if (bInteger)
            return QString::asprintf("%s%d", pszPrefix, int(CILMathFns::round(value, IL_ROUND_NEAREST)));
        return QLatin1String(pszPrefix) + exponentText(value);
    };
    return {QStringLiteral("Image"), text("Min = ", m_pImage->getMin()), text("Max = ", m_pImage->getMax())};
}

QStringList CHXSImageView::colorMinMaxTexts()
{
    if (!m_pImage || !m_pDataset)
        return {};
    CILPalette* pPalette = m_pImage->getPalette();
    const int k = m_pDataset->getActiveImage();
    const bool bCounts = m_pDataset->getUnit() == HXS_UNIT_COUNTS;
    auto text = [&](const char* pszPrefix, double value) {
        const double r = CILMathFns::round(value, IL_ROUND_NEAREST);
        // Counts are written as integers up to 100000 in size after rounding: 100000.4 gives
        // "100000", while 100001 goes to exponent form. Photographic and X-ray images have no such
        // limit, and the other units use exponents throughout.
        if (k == HXS_IMAGE_PHOTOGRAPHIC || k == HXS_IMAGE_XRAY || (bCounts && r > -100001 && r < 100001))
            return QString::asprintf("%s%d", pszPrefix, int(r));
        return QLatin1String(pszPrefix) + exponentText(value);
    };
    // The limits come from the palette, not from the pixels, so they follow the colour scale in
    // use. Without a palette both limits are taken as 0.
    const double dMin = pPalette ? pPalette->GetImageMin() : 0.0;
    const double dMax = pPalette ? pPalette->GetImageMax() : 0.0;
    return {QStringLiteral("Color Scale"), text("Min = ", dMin), text("Max = ", dMax)};
}

void CHXSImageView::formatBinningDisplay(QString& strText)
{
    // The result is appended to strText, so a caller can pass a caption that is already begun.
    // Without a dataset the text stays as it was.
    if (!m_pDataset)
        return;
    int k = m_pDataset->getActiveImage();
    // Overlay, saturation map and working image are treated as the luminescent image, and it is
    // that image's binning which is read below.
    if (k == HXS_IMAGE_OVERLAY || k == HXS_IMAGE_SATURATION_MAP || k == HXS_IMAGE_WORKING_LUMINESCENT)
        k = HXS_IMAGE_LUMINESCENT;
    CHXSImageDetails* pDetails = m_pDataset->getImage(tag_eimagetype(k));
    // Both binnings are raised to at least 1, because each serves as a divisor below. Missing
    // image details therefore count as binning 1.
    const int b = std::max(1, pDetails ? pDetails->getBinning() : 1);
    const int c = std::max(1, m_pDataset->getToolInfo()->getImageAdjust()->nBinning);
    // The image's own binning b stands first and the ratio to the adjusted binning c second. With
    // b = 4 and c = 8 the text is "4x2", with b = 8 and c = 4 it is "8/2", and with equal values
    // just "8".
    if (b < c)
        strText += QString::asprintf("%dx%d", b, c / b);
    else if (c < b)
        strText += QString::asprintf("%d/%d", b, b / c);
    else
        strText += QString::asprintf("%d", b);
}

// ---- The panel ------------------------------------------------------------------------------------

void CHXSImageView::renderColorBarPanel()
{
    // The panel is laid out from the bottom up: colour-scale box, unit lines, colour bar, type
    // label, image min/max box. The heights of the switched-on parts are worked out first and the
    // bar takes what is left. Dataset and image must both be set, as neither is tested here.
    const S3DViewSettings prefs = viewPreferences();
    const int lh = QFontMetrics(m_oLegendFont).height() + 2;
    // In the viewport rectangles x1 and y1 are the origin, while x2 and y2 hold the width and the
    // height, not the opposite corner.
    const float px = m_colorBarViewport.x1, py = m_colorBarViewport.y1, pw = m_colorBarViewport.x2;
    const float ph = m_colorBarViewport.y2;
    const float mx = m_fMarginX;
    // A panel starting less than 8 units above the window's bottom edge is moved up by 8. The same
    // p is taken off the heights below, so the contents still fit.
    const float p = py < 8 ? 8.0f : 0.0f;
    // u is the number of text lines reserved under the bar for the unit: one for counts, three for
    // the radiant-efficiency fraction, two for the others. It has to agree with what
    // imageUnitTexts returns and how far renderImageUnits spreads the lines.
    int u = 2;
    if (m_pDataset->getUnit() == HXS_UNIT_COUNTS)
        u = 1;
    else if (m_pDataset->getUnit() == HXS_UNIT_RADIANT_EFFICIENCY)
        u = 3;
    const float Hi = switchImageMinMax() ? 3.0f * lh + 10 : 0.0f;
    const float Hc = switchColorMinMax() ? 3.0f * lh + 10 : 0.0f;
    const float Ht = 2.0f * lh + (switchImageMinMax() ? 0.0f : 5.0f);
    const float fAreaHeight = m_imageViewport.y2 - p;
    // The projection makes one unit equal to one pixel of the panel, with y running upwards from
    // its bottom. That is why font heights can be used directly as distances below.
    auto panelProjection = [&]() {
        createGlViewport(int(px), int(py + p), int(pw), int(fAreaHeight));
        createGlOrtho(0.0f, pw, 0.0f, fAreaHeight);
    };
    panelProjection();
    // With lh = 16, u = 2, p = 0, ph = 600 and both boxes shown, Hi and Hc are 58 and Ht is 32.
    // The bar then starts at 106 and is 404 high, the type label stands at 526 and the image box
    // begins at 542.
    const float yb = u * lh + lh + Hc + p;
    const float hb = ph - Hi - Hc - (u * lh + lh) - Ht - p;
    if (switchColorBar()) {
        // The text colour is set just for the duration of the drawing call and then put back to
        // fully transparent black. The text methods below keep the same rule, so no colour leaks
        // from one to the next.
        m_oTextColor = prefs.m_o2DViewTextColor;
        m_pPaletteRenderer->renderPaletteContent(this, m_pImage, m_pImage->getPalette(), mx, yb, 30.0f, hb, true);
        m_oTextColor = QColor(0, 0, 0, 0);
    }
    setGLColor(prefs.m_o2DViewTextColor);
    if (switchImageMinMax())
        renderImageMinMax(mx, ph - p - Hi);
    if (switchColorBar()) {
        renderImageTypes(mx, yb + hb + lh);
        renderImageUnits(mx, yb - lh);
    }
    if (switchColorMinMax()) {
        // The projection is set up once more so that the box does not depend on what the drawing
        // before it left behind. The y passed is the top edge of the box, unlike
        // renderImageMinMax, which takes the lower edge.
        panelProjection();
        renderColorMinMax(mx, Hc - 5);
    }
}

void CHXSImageView::renderImageTypes(float x, float y)
{
    m_oTextColor = viewPreferences().m_o2DViewTextColor;
    renderText(x, y, 0.0, imageTypeText(), m_oLegendFont, 2000);
    m_oTextColor = QColor(0, 0, 0, 0);
}

void CHXSImageView::renderImageUnits(float x, float y)
{
    m_oTextColor = viewPreferences().m_o2DViewTextColor;
    const QStringList lines = imageUnitTexts();
    const double h = QFontMetrics(m_oLegendFont).height();
    // The name stands 15 units below the given y and the other lines are placed downwards from
    // there.
    const double yy = y - 15.0;
    // Offsets of the unit lines below the unit name (the radiant-efficiency fraction).
    const double offsets[5] = {0.0, h, 1.1 * h, 1.5 * h, 2.0 * h};
    // The limit of 5 matches the size of the offsets array; a sixth line would read past its end.
    // For a font height of 14 the offsets are 0, 14, 15.4, 21 and 28, so the rule falls just below
    // the numerator.
    for (int i = 0; i < lines.count() && i < 5; ++i)
        renderText(x, yy - offsets[i], 0.0, lines[i], m_oLegendFont, 2000);
    m_oTextColor = QColor(0, 0, 0, 0);
}

void CHXSImageView::renderImageMinMax(float x, float y)
{
    m_oTextColor = viewPreferences().m_o2DViewTextColor;
    const QFontMetrics metrics(m_oLegendFont);
    const int h = metrics.height();
    const QStringList texts = imageMinMaxTexts();
    // Since y runs upwards, the texts are placed from the last to the first: Max lowest, Min above
    // it, the title on top. With h = 14 and y = 542 they stand at 554, 568 and 582, inside a frame
    // from 547 to 596.
    if (texts.count() == 3) {
        const float yMax = y + 5 + h / 2;
        renderText(x + 3, yMax, 0.0, texts[2], m_oLegendFont, 2000);
        renderText(x + 3, yMax + h, 0.0, texts[1], m_oLegendFont, 2000);
        renderText(x + 3, yMax + 2 * h, 0.0, texts[0], m_oLegendFont, 2000);
        int w = 0;
        // The frame follows the widest of the three texts. The text starts 3 units inside the left
        // edge, which leaves 4 of the 7 extra units on the right.
        for (const QString& t : texts)
            w = std::max(w, metrics.horizontalAdvance(t));
        hxviews::outlinedQuad(x, y + 5, x + w + 7, yMax + 2 * h + h);
    }
    m_oTextColor = QColor(0, 0, 0, 0);
}

void CHXSImageView::renderColorMinMax(float x, float y)
{
    m_oTextColor = viewPreferences().m_o2DViewTextColor;
    const QFontMetrics metrics(m_oLegendFont);
    const int h = metrics.height();
    const QStringList texts = colorMinMaxTexts();
    // Here y is the top edge and the lines go down from it. With h = 14 the panel passes y = 53,
    // so the texts stand at 39, 25 and 11 and the frame reaches down to 4, still inside the panel.
    if (texts.count() == 3) {
        renderText(x + 3, y - h, 0.0, texts[0], m_oLegendFont, 2000);
        renderText(x + 3, y - 2 * h, 0.0, texts[1], m_oLegendFont, 2000);
        renderText(x + 3, y - 3 * h, 0.0, texts[2], m_oLegendFont, 2000);
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, metrics.horizontalAdvance(t));
        hxviews::outlinedQuad(x, y - 3 * h - 7, x + w + 7, y);
    }
    m_oTextColor = QColor(0, 0, 0, 0);
}

// ---- The colour bar drawn into any text-capable GL widget ----------------------------------------------

void CHXSImageView::layoutColorBar(CILPalette* pPalette, float x, float y, float fWidth, float fHeight,
                                   bool bOneDecimal, const QFont& big, QVector<RenderTextData15>& labels,
                                   QVector<tag_hxscord>& ticks)
{
    // Nothing is drawn here: the method just fills the two lists, which renderColorBar then draws.
    // They are emptied first, so a null palette leaves no labels or ticks from an earlier layout.
    labels.clear();
    ticks.clear();
    if (!pPalette)
        return;
    const QFontMetrics F(big);
    const int nLine = F.height();
    // Ticks start at the middle of the rectangle, because the colour strip fills its left half and
    // the scale its right half.
    const float xm = x + fWidth / 2.0f;
    const double lo = pPalette->GetImageMin();
    const double hi = pPalette->GetImageMax();
    // The power-of-ten label stands beyond the tick labels, with room left for about four digits.
    // Its exponent is a separate label, set just right of "x10" and 5 units higher.
    const float fMultX = x + fWidth + F.horizontalAdvance(QStringLiteral("9999"));
    auto multiplier = [&](const QString& strExponent) {
        labels.append({QStringLiteral("x10"), int(fMultX), int(y + fHeight / 2), false});
        labels.append({strExponent, int(fMultX + F.horizontalAdvance(QStringLiteral("x10")) + 1),
                       int(y + fHeight / 2 + 5), false});
    };
    if (pPalette->logScale()) {
        // Both limits are raised to at least 1e-12, because a logarithm of zero or of a negative
        // limit would give no usable position.
        const double lo1 = std::max(1e-12, lo), hi1 = std::max(1e-12, hi);
        const double L0 = std::log10(lo1), L1 = std::log10(hi1);
        // The loop runs over whole decades that enclose the range. For 50 to 20000, d starts at 10
        // and end is 100000; the first decade contributes the ticks 50 to 90, the last one 10000
        // and 20000, and the powers 2, 3 and 4 get a label.
        double d = std::pow(10.0, std::floor(L0));
        const double end = std::pow(10.0, std::ceil(L1));
        bool bDecadeLabel = false;
        // A range of zero width is kept out here, as the scale would otherwise divide by zero. It
        // gets no ticks, just the multiplier added after the loop.
        if (end > d && L1 > L0) {
            const double scale = fHeight / (L1 - L0);
            double last = 0.0;
            for (; d < end; d *= 10.0) {
                for (int i = 1; i <= 9; ++i) {
                    const double v = i * d;
                    if (v < lo1)
                        continue;
                    if (v > hi1)
                        break;
                    const double ty = (std::log10(v) - L0) * scale + y;
                    const float len = i == 1 ? 8.0f : 5.0f;
                    ticks.append({xm, float(ty), xm + len, float(ty)});
                    if (i == 1) {
                        labels.append({QStringLiteral("10"), int(xm + len + 5), int(ty), false});
                        // v is a power of ten, but its computed logarithm can lie a hair below the
                        // whole number. Rounding keeps 1000 from being labelled with the exponent
                        // 2.
                        const int e = int(CILMathFns::round(std::log10(v), IL_ROUND_NEAREST));
                        labels.append({QString::number(e),
                                       int(xm + len + 5 + F.horizontalAdvance(QStringLiteral("10"))),
                                       int(ty + nLine / 2), true});
                        bDecadeLabel = true;
                    } else if (lo > 1e-12) {
                        // The digits 2 to 9 are written when they stand more than one text line
                        // above the last digit written, so crowded upper digits of a decade keep
                        // their ticks but lose their labels.
                        const double yy = ty - 3;
                        if (yy > last + nLine) {
                            labels.append({QString::number(i), int(xm + len + 5), int(yy), true});
                            last = yy;
                        }
                    }
                }
            }
        }
        // When no power of ten lies inside the range, the digits alone do not tell the decade. For
        // 200 to 800 the scale shows digits up to 8, and the multiplier adds x10 with exponent 2.
        if (!bDecadeLabel)
            multiplier(QString::number(int(std::floor(std::log10(lo1)))));
        return;
    }
    if (lo != hi) {
        tagHXSDisplayRange range{};
        getNiceRangeForDisplay(lo, hi, 20, &range);
        const int E = int(range.dExponent);
        const double span = hi - lo;
        const bool bExponent = E <= -1 || E > 4;
        // For E = 6 and a tick at 2500000, one-decimal labels divide by 10^6 and show "2.5", while
        // the other form divides by 10^4 and shows "250". The exponent passed to multiplier below
        // must be the one used here.
        const double factor = bExponent ? std::pow(10.0, bOneDecimal ? E : E - 2) : 1.0;
        // The decimals grow as the span shrinks: a span of 5 gives 1, a span of 0.5 gives 2, and 3
        // is the most. The small addend keeps an exact power of ten, such as a span of 1, from
        // being cut down to one decimal less.
        const int nDecimals = bExponent ? 0 : std::min(3, int(std::fabs(std::log10(std::fabs(span) / 100.0)) + 1e-6));
        double last = 0.0;
        double v = range.dFirstTick;
        // Ticks outside the limits are skipped with continue, which still advances k and v
        // together. The long ticks therefore stay at each fifth step counted from the first tick,
        // whether or not that one is visible.
        for (int k = 0; k <= range.nTicks; ++k, v += range.dStep) {
            if (v < lo || v > hi)
                continue;
            const double ty = (v - lo) / span * fHeight + y;
            const bool bLong = k % 5 == 0;
            const float len = bLong ? 10.0f : 6.0f;
            ticks.append({xm, float(ty), xm + len, float(ty)});
            // A long tick is labelled if it lies more than one text line above the last label.
            // Since last begins at 0, the first comparison is made from the origin of the
            // projection, not from the bottom of the bar.
            if (!bLong || !(ty > last + nLine))
                continue;
            QString text;
            if (bExponent)
                text = bOneDecimal ? QString::number(v / factor, 'f', 1)
                                   : QString::number(double(std::trunc(v)) / factor, 'g', 6);
            else if (E > 1)
                text = QString::number(v, 'f', 1);
            else if (range.nRequestedTicks - 1 > span)
                text = QString::number(v, 'f', nDecimals);
            else {
                const double r = CILMathFns::round(v, IL_ROUND_NEAREST);
                text = std::fabs(r) >= 2 ? QString::number(int(r)) : QString::number(v, 'f', 2);
            }
            labels.append({text, int(xm + len + 5), int(ty), false});
            last = ty;
        }
        if (bExponent)
            multiplier(QString::number(bOneDecimal ? E : E - 2));
        return;
    }
    // A constant range: the value at the bottom and the top, its exponent beside the bar.
    QString text = QString::number(lo, 'g', 6);
    QString strMantissa = text, strExponent;
    // The general format changes to exponent form for very large or small values, and the two
    // parts are then shown apart. 2.5e7 arrives as "2.5e+07" and becomes "2.50" beside x10 with
    // exponent 7; 1000 has no exponent and stays "1000".
    const int nE = text.indexOf(QLatin1Char('e'));
    int e = 0;
    if (nE >= 0) {
        strMantissa = text.left(nE);
        strExponent = text.mid(nE + 1);
        const bool bNegative = strExponent.startsWith(QLatin1Char('-'));
        if (bNegative || strExponent.startsWith(QLatin1Char('+')))
            strExponent.remove(0, 1);
        // Leading zeros go, but one digit is kept. The minus sign is taken off before this and put
        // back afterwards, so "-05" ends as "-5".
        while (strExponent.length() > 1 && strExponent.startsWith(QLatin1Char('0')))
            strExponent.remove(0, 1);
        if (bNegative)
            strExponent.prepend(QLatin1Char('-'));
        e = strExponent.toInt();
    }
    const double m = strMantissa.toDouble();
    const QString label = e >= 0 && e <= 4 ? QString::number(m, 'g', 6) : QString::number(m, 'f', 2);
    ticks.append({xm, y, xm + 10, y});
    ticks.append({xm, y + fHeight, xm + 10, y + fHeight});
    labels.append({label, int(xm + 15), int(y), false});
    // The upper label is lowered by one line height so that it stays beside the bar and does not
    // rise above its end.
    labels.append({label, int(xm + 15), int(y + fHeight - nLine), false});
    if (e < -1 || e > 4)
        multiplier(strExponent.isEmpty() ? QStringLiteral("0") : strExponent);
}

void CHXSImageView::renderColorBar(CILPalette* pPalette, RenderTextWidget* pWidget, float x, float y, float fWidth,
                                   float fHeight, bool bOneDecimal)
{
    if (!pPalette || !pWidget)
        return;
    const S3DViewSettings prefs = viewPreferences();
    QFont big = QApplication::font();
    // Point sizes are held at 1 or more, since Qt does not accept a size of zero or less. The
    // small font, used for exponents and for the digits on a log scale, is one point below the
    // normal one.
    big.setPointSize(std::max(1, prefs.m_n3DTextSize));
    QFont small = big;
    small.setPointSize(std::max(1, prefs.m_n3DTextSize - 1));
    QVector<RenderTextData15> labels;
    QVector<tag_hxscord> ticks;
    layoutColorBar(pPalette, x, y, fWidth, fHeight, bOneDecimal, big, labels, ticks);

    // The attributes are saved because this draws into a widget that has its own GL state.
    // Whatever is switched off or set below, including the line width and the colour, returns with
    // glPopAttrib, so an early return between the two would unbalance the stack.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    // The image library draws the strip over the whole rectangle it is given: the strip is the
    // bar's left half.
    pPalette->display(x, y, fWidth / 2.0f, fHeight, true);
    setGLColor(prefs.m_o3DViewTextColor);
    glLineWidth(1.0f);
    const float xm = x + fWidth / 2.0f;
    hxviews::outlinedQuad(x, y, xm, y + fHeight);
    glBegin(GL_LINES);
    for (const tag_hxscord& t : qAsConst(ticks)) {
        glVertex2f(t.x1, t.y1);
        glVertex2f(t.x2, t.y2);
    }
    glEnd();
    for (const RenderTextData15& label : qAsConst(labels)) {
        // The colour is set again for each label, so none depends on the state that the previous
        // text call left. The labels come after glEnd because text cannot be drawn inside an open
        // line block.
        setGLColor(prefs.m_o3DViewTextColor);
        renderText2(pWidget, label.x, label.y, 0.0, label.strText, label.bSmallFont ? small : big, 2000);
    }
    glPopAttrib();
}

void CHXSImageView::renderText2(RenderTextWidget* pWidget, double x, double y, double z, const QString& str,
                                const QFont& font, int)
{
    if (pWidget)
        pWidget->renderText(x, y, z, str, font, 2000);
}

// ---- Trans-illumination source markers --------------------------------------------------------------

QList<QPointF> CHXSImageView::transIlluminationSpots()
{
    QList<QPointF> spots;
    if (!m_pDataset)
        return spots;
    QString strX, strY;
    CPLClickInfo* pInfo = m_pDataset->getClickInfo();
    // The positions are stored as two separate lists, one for x and one for y. If either entry
    // cannot be read there are no usable pairs and the result is empty.
    if (pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL x-spot"), &strX) != HXS_NO_PROBLEM
        || pInfo->getValue(QStringLiteral("luminescent image"), QStringLiteral("FL y-spot"), &strY) != HXS_NO_PROBLEM)
        return spots;
    auto pieces = [](const QString& text) {
        // A closing separator leaves an empty last piece, which is dropped: "10;20;" gives two
        // pieces.
        QStringList list = text.split(QLatin1Char(';'));
        if (list.count() > 1 && list.last().trimmed().isEmpty())
            list.removeLast();
        return list;
    };
    const QStringList xs = pieces(strX), ys = pieces(strY);
    QSet<QString> seen;
    // Pairs are formed by index up to the end of the shorter list. With x "10;20;10;" and y
    // "5;6;5;" the result is (10,5) and (20,6), because the third pair repeats the first. Repeats
    // have to go, since the markers are drawn with XOR and a second cross on the same place would
    // erase the first.
    for (int i = 0; i < std::min(xs.count(), ys.count()); ++i) {
        const QString strPair = QStringLiteral("%1,%2").arg(xs[i], ys[i]);
        if (seen.contains(strPair))
            continue;
        seen.insert(strPair);
        bool bX = false, bY = false;
        const double x = xs[i].trimmed().toDouble(&bX);
        const double y = ys[i].trimmed().toDouble(&bY);
        if (bX && bY)
            spots.append(QPointF(x, y));
    }
    return spots;
}

void CHXSImageView::renderTransIlluminationSource()
{
    if (!m_pDataset)
        return;
    const int k = m_pDataset->getActiveImage();
    bool bShow = k == HXS_IMAGE_LUMINESCENT || k == HXS_IMAGE_WORKING_LUMINESCENT
                 || (k == HXS_IMAGE_FL_REFERENCE && m_pDataset->isTransFluorescentDataset());
    // For an overlay the same test is applied to its foreground image. If the overlay image is not
    // available, bShow stays false and no markers are drawn.
    if (k == HXS_IMAGE_OVERLAY) {
        CHXSImageDetails* pOverlayDetails = m_pDataset->getImage(HXS_IMAGE_OVERLAY);
        if (auto* pOverlay = pOverlayDetails ? dynamic_cast<CHXSOverlayImage*>(pOverlayDetails->getImage()) : nullptr) {
            const int f = pOverlay->getForegroundImageType();
            bShow = f == HXS_IMAGE_LUMINESCENT || f == HXS_IMAGE_WORKING_LUMINESCENT
                    || (f == HXS_IMAGE_FL_REFERENCE && m_pDataset->isTransFluorescentDataset());
        }
    }
    if (!bShow)
        return;
    // With XOR the crosses invert what lies beneath them and so stand out on dark and bright areas
    // alike: yellow over black stays yellow, while over white it turns blue.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glLineWidth(3.0f);
    glColor3f(1.0f, 1.0f, 0.0f);
    // The spots are given in pixels of the luminescent image, so its size is needed for scaling
    // even when another image is on display. An empty image is kept out to avoid dividing by zero.
    CILImage* pLumin = m_pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    if (pLumin && pLumin->getWidth() > 0 && pLumin->getHeight() > 0) {
        const double W = m_fViewWidth, H = m_fViewHeight;
        const double Wl = double(pLumin->getWidth()), Hl = double(pLumin->getHeight());
        glBegin(GL_LINES);
        for (const QPointF& spot : transIlluminationSpots()) {
            const double X = spot.x() / Wl * W;
            // Spot rows count from the top and the view's y from the bottom, hence the flip. In a
            // 480 pixel high image shown 960 high, row 120 lands at 720. The arms of the cross
            // reach 2 percent of the view to each side.
            const double Y = H - spot.y() / Hl * H;
            glVertex2d(X - 0.02 * W, Y);
            glVertex2d(X + 0.02 * W, Y);
            glVertex2d(X, Y - 0.02 * H);
            glVertex2d(X, Y + 0.02 * H);
        }
        glEnd();
    }
    // Line width and logic operation are put back by hand, as no attributes were saved here. If
    // XOR stayed on, whatever is drawn next would be mixed with the picture.
    glLineWidth(1.0f);
    glDisable(GL_COLOR_LOGIC_OP);
}
