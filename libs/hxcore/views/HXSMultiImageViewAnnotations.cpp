// Thumbnail view: the texts and marks inside a thumbnail (label, saturation warning, information
// lines, display range, trans-illumination source marks) and their formatting.

#include "hxcore/views/HXSMultiImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QMap>

#include <cmath>

namespace {
void white() { glColor3f(1, 1, 1); }
void black() { glColor3f(0, 0, 0); }
void red() { glColor3f(1, 0, 0); }

// Fills in the current colour, so callers set the backdrop colour before the call and the text
// colour after it. The corners may come in either vertical order: some callers pass a second y
// smaller than the first.
void filledRect(float x1, float y1, float x2, float y2)
{
    glPolygonMode(GL_FRONT, GL_FILL);
    glRectf(x1, y1, x2, y2);
}

// Null for a record without an image. Callers test the result and then draw no range, so a missing
// palette costs only the "Min=" and "Max=" lines.
CILPalette* rangePalette(tagSThumbnailImage* pRecord)
{
    if (!pRecord || !pRecord->pImage)
        return nullptr;
    return pRecord->pImage->getPalette(); // an overlay answers with its foreground's palette
}

// The label of a thumbnail or of the large picture in the box (x, y, w, h), drawn by \a render at
// its text position. With the range shown a label of four or more characters is centred above the
// bottom edge (true is returned); otherwise it sits at the top left. A label wider than the box is
// left out.
template <typename Render>
bool drawBoxLabel(const QFontMetrics& oMetrics, bool bShowMinMax, const QString& strLabel, int nTextColor, float x,
                  float y, float w, float h, Render render)
{
    // The text width in pixels is compared directly with the box width, so this helper relies on
    // one object unit being one pixel. The grid cells, which can be scaled, do their own
    // placement.
    const float lw = float(oMetrics.horizontalAdvance(strLabel));
    if (bShowMinMax && strLabel.length() >= 4) {
        if (!(lw < w))
            return false;
        // Centres the label: with x = 10, w = 100 and a text 40 wide it starts at 10 + 30 = 40.
        const float tx = x + (w - lw) / 2, ty = y + h - 15;
        white();
        if (nTextColor == 0) {
            filledRect(tx, ty, tx + lw, ty - 9);
            black();
        }
        render(tx, ty);
        return true;
    }
    const float tx = x + 2;
    // Here the backdrop is black with white text, the reverse of the centred label above.
    if (nTextColor == 0) {
        black();
        filledRect(tx, y + 2, tx + lw, y + 11);
    }
    white();
    if (lw < w)
        render(tx, y + 2);
    return false;
}
} // namespace

QString CHXSMultiImageView::rangeText(double dValue) const
{
    if (m_bIntegerRange)
        return QString::asprintf("%d", int(dValue + 0.5));
    if (m_bExponentRange) {
        QString text = QString::asprintf("%0.2e", double(float(dValue)));
        adjustExpValue(text);
        return text;
    }
    return QString::asprintf("%g", double(float(dValue)));
}

// The saturation test gates both texts, and the fluorescent kind is asked first, so it wins if a
// dataset answers to both. No record, no dataset or no saturation gives an empty string, which the
// drawing methods take as nothing to draw.
QString CHXSMultiImageView::saturationWarning(tagSThumbnailImage* pRecord) const
{
    CHXSDataset* d = pRecord ? pRecord->pDataset : nullptr;
    if (!d || !d->isLuminescentImageSaturated())
        return QString();
    if (d->isFluorescentDataset())
        return QStringLiteral("  WARNING : Saturated Fluorescent Image");
    if (d->isLuminescentDataset())
        return QStringLiteral("  WARNING : Saturated Luminescent Image");
    return QString();
}

void CHXSMultiImageView::formatQRTAngleValue(QString& strValue)
{
    if (strValue.isNull())
        return;
    // Text that is not a number reads as 0 and so stays as it is. Whole angles keep their spelling
    // too: "30" stays "30", while "22.456" becomes "22.46" and "22.5" becomes "22.50".
    const float x = strValue.toFloat();
    if (x - std::trunc(x) > 0.0f)
        strValue = QString::number(double(x), 'f', 2);
}

// Rewrites strKeyLine in place from a key to "key : value". The section is asked for the key
// itself first, and only if that fails for another name that depends on the key and the image
// kind. Without a section, or when a fallback name is not found either, the bare key remains,
// except for "EM Gain".
void CHXSMultiImageView::formatDisplayLabel(CPLSection* pSection, QString& strKeyLine, tag_eimagetype eType)
{
    if (!pSection)
        return;
    // A copy is needed because append overwrites strKeyLine. It also keeps the requested key on
    // display when the value was found under another name: a "Vexa Angle" of 30 is shown as "QRT-2
    // Angle : 30".
    const QString strKey = strKeyLine;
    auto append = [&](QString value, bool bAngle) {
        if (bAngle)
            formatQRTAngleValue(value);
        strKeyLine = strKey + QStringLiteral(" : ") + value;
    };
    QString strValue;
    if (pSection->getValue(strKey, &strValue) == HXS_NO_PROBLEM) {
        append(strValue, strKey.compare(QLatin1String("QRT-2 Angle"), Qt::CaseInsensitive) == 0);
        return;
    }
    auto lookup = [&](const char* pszOther, bool bAngle) {
        QString v;
        if (pSection->getValue(QString::fromLatin1(pszOther), &v) == HXS_NO_PROBLEM)
            append(v, bAngle);
    };
    if (strKey.compare(QLatin1String("QRT-2 Angle"), Qt::CaseInsensitive) == 0) {
        lookup("Vexa Angle", true);
    } else if (strKey.compare(QLatin1String("Exposure Time"), Qt::CaseInsensitive) == 0) {
        // The kind must already be reduced to the plain luminescent one for this choice, which
        // infoLines does before it calls.
        lookup(eType == HXS_IMAGE_LUMINESCENT ? "Luminescent Exposure (Seconds)" : "Exposure Time Sec", false);
    } else if (strKey.compare(QLatin1String("Emission filter"), Qt::CaseInsensitive) == 0 && eType == HXS_IMAGE_LUMINESCENT) {
        lookup("Filter", false);
    } else if (strKey.compare(QLatin1String("EM Gain"), Qt::CaseInsensitive) == 0) {
        QString v;
        if (pSection->getValue(QStringLiteral("EM Gain"), &v) == HXS_NO_PROBLEM)
            append(v, false);
        else
            strKeyLine.remove(QStringLiteral("EM Gain"));
    }
}

// An empty list means that no wrapping was done: the text fits the width, the width is not
// positive, or not even one character would fit. Only the width of size is used.
QStringList CHXSMultiImageView::wrapText(QFont font, QString strText, QSize size)
{
    QStringList lines;
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(strText);
    if (w <= size.width() || size.width() <= 0)
        return lines;
    // The characters per line come from the average character width: 42 characters measuring 300
    // pixels in a width of 100 give r = 3 and c = 14. A line of wide letters can therefore still
    // exceed the width.
    const float r = float(w) / float(size.width());
    const int c = int(strText.length() / r);
    if (c < 1)
        return lines; // no character fits a line
    QString remaining = strText;
    while (lines.count() < r) {
        lines.append(remaining.left(c));
        remaining.remove(1, c - 1);
    }
    return lines;
}

// Needs a record with a dataset, which both callers check first. It returns one entry per
// configured key, in their order, blank entries included.
QStringList CHXSMultiImageView::infoLines(tagSThumbnailImage* pRecord)
{
    QStringList lines;
    CHXSDataset* d = pRecord->pDataset;
    // Kept as an int because the type found for an overlay may be negative; then no section is
    // looked up and the keys appear without values.
    int t = pRecord->eImageType;
    if (t == HXS_IMAGE_OVERLAY)
        t = d->getImageTypeForAnalysis(HXS_IMAGE_OVERLAY, false, false);
    // Derived kinds are mapped to the image they come under for the lookup, so that their
    // thumbnails show the luminescent or photographic acquisition values.
    if (t == HXS_IMAGE_SATURATION_MAP || t == HXS_IMAGE_WORKING_LUMINESCENT)
        t = HXS_IMAGE_LUMINESCENT;
    if (t == HXS_IMAGE_HEIGHT_MAP || t == HXS_IMAGE_PHOTO_MASK)
        t = HXS_IMAGE_PHOTOGRAPHIC;
    CPLSection* pSection = nullptr;
    if (t >= 0)
        if (CHXSImageDetails* pDetails = d->getImage(tag_eimagetype(t)))
            pSection = pDetails->getImageInfoForType(tag_eimagetype(t));
    // The key is copied by value because formatDisplayLabel rewrites it; the configured list has
    // to keep the bare keys for the next record and the next paint.
    for (QString key : qAsConst(m_lstInfoKeys)) {
        formatDisplayLabel(pSection, key, tag_eimagetype(t));
        lines << key;
    }
    return lines;
}

// Draws label, source marks, warning, information lines and range in that order. x and y are
// object units, pw and ph pixels.
void CHXSMultiImageView::drawCellAnnotations(tagSThumbnailImage* pRecord, float x, float y, int pw, int ph)
{
    const tag_hxscord& e = m_objectExtent;
    // Object units per window pixel; x2 and y2 of the extent hold its width and height. An extent
    // 600 wide in a 300 pixel window gives ox = 2. Font metrics are in pixels and must be
    // multiplied by these factors before they are added to object coordinates.
    const float ox = m_nWinWidth > 0 ? e.x2 / m_nWinWidth : 1.0f;
    const float oy = m_nWinHeight > 0 ? e.y2 / m_nWinHeight : 1.0f;
    const float lh = m_oFontMetrics.height() * oy, d = m_oFontMetrics.descent() * oy;
    const int h = m_oFontMetrics.height();
    const int m = m_nMargin;
    const float bw = m_fBoxWidth, bh = m_fBoxHeight;
    const float cw = float(m_nCellWidth);
    const float lw = m_bShowLabels ? m_oFontMetrics.horizontalAdvance(pRecord->strLabel) * ox : 0.0f;
    // Height already used at the top of the cell. The label and the warning add to it, and the
    // information lines start below it.
    float offset = 0.0f;
    if (m_bShowLabels) {
        // With the range shown, the label moves to the top centre, because the range takes the
        // bottom right corner; otherwise the label sits at the bottom left and uses none of the
        // top space.
        if (m_bShowMinMax && pRecord->strLabel.length() >= 4) {
            if (lw < bw) {
                const float tx = x + (cw - lw) / 2, ty = y + m + lh - d;
                white();
                if (pRecord->nTextColor == 0) {
                    filledRect(tx, ty, tx + lw, ty - lh);
                    black();
                }
                renderText(tx, ty, 0.0, pRecord->strLabel, m_oFont, 2000);
                offset = lh;
            }
        } else {
            const float tx = x + m + 3 * ox, ty = y + m + bh - 3 * oy;
            white();
            if (pRecord->nTextColor == 0) {
                filledRect(tx, ty, tx + lw, ty - lh);
                black();
            }
            if (lw < bw)
                renderText(tx, ty - d, 0.0, pRecord->strLabel, m_oFont, 2000);
        }
        // Inside the label branch, so the source marks disappear when labels are switched off.
        if (pRecord->pDataset && pRecord->pDataset->isShowTransIllumSource())
            renderTransIlluminationSource(pRecord->pDataset, x, y, 0, m_nCellHeight);
    }
    if (pRecord->pDataset) {
        const QString strWarning = saturationWarning(pRecord);
        if (!strWarning.isEmpty()) {
            const QRect bounds = m_oFontMetrics.boundingRect(strWarning);
            if (bounds.right() - bounds.left() + 1 < pw) {
                red();
                offset += lh;
                renderText(x, y + offset, 0.0, strWarning, m_oFont, 2000);
            } else {
                float Y = float(int(y));
                for (const QString& line : wrapText(m_oFont, strWarning, QSize(pw, ph))) {
                    red();
                    renderText(x, Y + lh + offset, 0.0, line, m_oFont, 2000);
                    // Each step is cut to a whole unit, and offset grows by the steps really
                    // taken. With y = 10.7, lh = 12.5 and two lines, Y runs 10, 22, 34 and offset
                    // grows by 24.
                    Y = float(int(Y + lh));
                }
                offset += Y - float(int(y));
            }
        }
    }
    if (m_bShowInfoLabels && pRecord->pDataset && 3 * ox > 0 && 3 * oy > 0) {
        const QStringList lines = infoLines(pRecord);
        int mw = 0;
        for (const QString& line : lines)
            mw = std::max(mw, m_oFontMetrics.horizontalAdvance(line));
        const float X0 = x + m + 3 * ox;
        if (pRecord->nTextColor != 0) {
            white();
        } else {
            white();
            const float Y0 = y + m + 3 * oy + (pRecord->strLabel.length() > 3 ? lh : 0.0f);
            filledRect(X0, Y0, X0 + ox * mw, Y0 + lines.count() * lh);
            black();
        }
        int j = 0;
        for (const QString& line : lines) {
            // Blank lines do not advance j, so the next text closes the gap.
            if (line.trimmed().isEmpty())
                continue;
            ++j;
            pRecord->nTextColor != 0 ? white() : black();
            renderText(X0, y + m + 3 * oy + offset + j * lh - d, 0.0, line, m_oFont, 2000);
        }
    }
    if (m_bShowMinMax) {
        CILPalette* pPalette = rangePalette(pRecord);
        if (!pPalette)
            return;
        const QString strMin = QStringLiteral("Min= ") + rangeText(pPalette->GetImageMin());
        const QString strMax = QStringLiteral("Max= ") + rangeText(pPalette->GetImageMax());
        const int w1 = m_oFontMetrics.horizontalAdvance(strMin), w2 = m_oFontMetrics.horizontalAdvance(strMax);
        // Right-aligns each text 3 pixels from the picture's edge. With pw = 100, ox = 1 and
        // widths 60 and 70 the starts are 37 and 27, so both end at 97.
        const float mx1 = ox * (pw - w1 - 3), mx2 = ox * (pw - w2 - 3);
        const float my1 = oy * (ph - 2 * h - 3), my2 = oy * (ph - h - 3);
        // Both lines are dropped together if either would start left of the label's width or above
        // the cell. These returns leave the whole method, so anything added later must be drawn
        // before the range.
        if (!(mx1 > lw && mx2 > lw && my1 > 0 && my2 > 0))
            return;
        if (pRecord->nTextColor == 0) {
            white();
            const float rx = x + m + std::min(mx1, mx2), ry = y + m + my1;
            filledRect(rx, ry, rx + ox * std::max(w1, w2), ry + 2 * lh);
            black();
        } else {
            white();
        }
        renderText(x + m + mx1, y + m + my1 + lh - d, 0.0, strMin, m_oFont, 2000);
        renderText(x + m + mx2, y + m + my2 + lh - d, 0.0, strMax, m_oFont, 2000);
    }
}

void CHXSMultiImageView::drawStripAnnotations(tagSThumbnailImage* pRecord, float x, float ys, float tw, float th)
{
    // The returned placement is ignored, since a strip thumbnail has no warning or information
    // lines to move.
    drawBoxLabel(m_oFontMetrics, m_bShowMinMax, pRecord->strLabel, pRecord->nTextColor, x, ys, tw, th,
                 [this, pRecord](float tx, float ty) { renderText(tx, ty, 0.0, pRecord->strLabel, m_oFont, 2000); });
    if (m_bShowMinMax)
        drawStripRange(pRecord, x, ys, tw);
}

void CHXSMultiImageView::drawStripRange(tagSThumbnailImage* pRecord, float x, float ys, float tw)
{
    const int h = m_oFontMetrics.height();
    CILPalette* pPalette = rangePalette(pRecord);
    if (!pPalette)
        return;
    const QString strMin = QStringLiteral("Min= ") + rangeText(pPalette->GetImageMin());
    const QString strMax = QStringLiteral("Max= ") + rangeText(pPalette->GetImageMax());
    const int w1 = m_oFontMetrics.horizontalAdvance(strMin), w2 = m_oFontMetrics.horizontalAdvance(strMax);
    // Works in pixels taken as object units. For tw = 100 and widths 40 and 50 the texts start at
    // x + 58 and x + 48, and both end at x + 98.
    const float xo1 = tw - w1 - 3, xo2 = tw - w2 - 3;
    if (pRecord->nTextColor == 0) {
        white();
        const float rx = x + 1 + std::min(xo1, xo2), ry = ys + 1 + 2 * h + 1;
        filledRect(rx, ry, rx + std::max(w1, w2), ry + 18);
        black();
    } else {
        white();
    }
    renderText(x + 1 + xo1, ys + 2 * h + 1 - 6, 0.0, strMin, m_oFont, 2000);
    renderText(x + 1 + xo2, ys + h + 1 - 6, 0.0, strMax, m_oFont, 2000);
}

void CHXSMultiImageView::drawLargeAnnotations(tagSThumbnailImage* pRecord, float bx, float by, float S)
{
    // A centred label pushes the warning and the information lines up.
    const bool bCentred =
        drawBoxLabel(m_oFontMetrics, m_bShowMinMax, pRecord->strLabel, pRecord->nTextColor, bx, by, S, S,
                     [this, pRecord](float tx, float ty) { renderText(tx, ty, 0.0, pRecord->strLabel, m_oFont, 2000); });
    float offset = bCentred ? 18.0f : 0.0f;
    if (pRecord->pDataset) {
        red();
        // Added for each record with a dataset, whether or not a warning follows, so the
        // information lines keep their place when saturation comes or goes. With a centred label
        // offset is 27: the warning is at by + S - 29 and the first information line at by + S -
        // 44.
        offset += 9.0f;
        const QString strWarning = saturationWarning(pRecord);
        if (!strWarning.isEmpty())
            renderText(bx, by + S - (offset + 2), 0.0, strWarning, m_oFont, 2000);
    }
    if (m_bShowInfoLabels && pRecord->pDataset) {
        const QStringList lines = infoLines(pRecord);
        int mw = 0;
        for (const QString& line : lines)
            mw = std::max(mw, m_oFontMetrics.horizontalAdvance(line));
        if (pRecord->nTextColor == 0) {
            white();
            const float top = by + S - 6 - offset;
            // Spans the rows of 11 units drawn below: with offset 27 and two lines it reaches from
            // by + S - 57 to by + S - 35, around baselines at by + S - 44 and by + S - 55.
            filledRect(bx + 3, top - 11.0f * lines.count() - 2, bx + 3 + mw, top + 9 - 11);
        }
        int j = 0;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            ++j;
            pRecord->nTextColor != 0 ? white() : black();
            renderText(bx + 3, by + S - 6 - offset - 11 * j, 0.0, line, m_oFont, 2000);
        }
    }
    // Only the range: the label was drawn first, under the warning.
    if (m_bShowMinMax)
        drawStripRange(pRecord, bx, by, S);
}

// Marks the source positions with crosses on a square of side nSize at (x, y). Nothing is drawn
// unless the dataset has a record here and that record shows a suitable image kind.
void CHXSMultiImageView::renderTransIlluminationSource(CHXSDataset* pDataset, float x, float y, int, int nSize)
{
    tagSThumbnailImage* pRecord = getThumbnailImage(pDataset);
    if (!pRecord)
        return;
    int t = pRecord->eImageType;
    if (t == HXS_IMAGE_OVERLAY) {
        auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pRecord->pImage);
        // An overlay is judged by its foreground image. If the picture is not an overlay image, -1
        // matches no kind and nothing is drawn.
        t = pOverlay ? pOverlay->getForegroundImageType() : -1;
    }
    // A reference image counts only as the foreground of an overlay, and only if the dataset has a
    // trans-illumination source.
    const bool bKind = t == HXS_IMAGE_LUMINESCENT || t == HXS_IMAGE_WORKING_LUMINESCENT
                       || (t == HXS_IMAGE_FL_REFERENCE && pDataset->hasTransIlluminationSource()
                           && pRecord->eImageType == HXS_IMAGE_OVERLAY);
    if (!bKind)
        return;
    const float a = 0.02f * nSize;
    glEnable(GL_COLOR_LOGIC_OP);
    // XOR keeps the crosses visible on bright and dark pictures, but drawing the same cross twice
    // restores the pixels and removes it.
    glLogicOp(GL_XOR);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glColor3f(1, 1, 0);
    CILImage* pLumin = pDataset->getCoreImage(HXS_IMAGE_LUMINESCENT);
    const float LW = pLumin ? float(pLumin->getWidth()) : 0.0f, LH = pLumin ? float(pLumin->getHeight()) : 0.0f;
    auto spot = [&](float sx, float sy) {
        // Scales from luminescent image pixels to the square: with LW = 1024, nSize = 100 and x =
        // 10, sx = 256 lands at 35. The divisions rely on the check for positive LW and LH made
        // before spot is called.
        const float X = sx / LW * nSize + x, Y = sy / LH * nSize + y;
        glVertex2f(X - a, Y);
        glVertex2f(X + a, Y);
        glVertex2f(X, Y - a);
        glVertex2f(X, Y + a);
    };
    CPLClickInfo* pInfo = pDataset->getClickInfo();
    const QString strSection = QStringLiteral("luminescent image");
    if (pLumin && LW > 0 && LH > 0) {
        if (pDataset->isTransIllumOverviewResultDataset()) {
            QString strX, strY;
            if (pInfo->getValue(strSection, QStringLiteral("FL x-spot"), &strX) == HXS_NO_PROBLEM
                && pInfo->getValue(strSection, QStringLiteral("FL y-spot"), &strY) == HXS_NO_PROBLEM) {
                auto pieces = [](const QString& text) {
                    QStringList list = text.split(QLatin1Char(';'));
                    // A closing separator leaves an empty last piece, which is dropped: "10;20;"
                    // gives two positions. An empty text gives none.
                    if (!list.isEmpty() && list.last().isEmpty())
                        list.removeLast();
                    return list;
                };
                const QStringList xs = pieces(strX), ys = pieces(strY);
                QMap<QString, bool> drawn;
                // Unequal or unreadable lists draw no cross.
                bool bReadable = xs.count() == ys.count();
                for (int i = 0; bReadable && i < xs.count(); ++i) {
                    bool bX = false, bY = false;
                    xs[i].toFloat(&bX);
                    ys[i].toFloat(&bY);
                    bReadable = bX && bY;
                }
                for (int i = 0; bReadable && i < xs.count(); ++i) {
                    const QString strPair = QStringLiteral("%1,%2").arg(xs[i], ys[i]);
                    // Repeated pairs must be skipped, because under XOR a second cross would erase
                    // the first.
                    if (drawn.contains(strPair))
                        continue;
                    drawn.insert(strPair, true);
                    spot(xs[i].toFloat(), ys[i].toFloat());
                }
            }
        } else {
            float sx = 0, sy = 0;
            if (pInfo->getValue(strSection, QStringLiteral("FL x-spot"), &sx) == HXS_NO_PROBLEM
                && pInfo->getValue(strSection, QStringLiteral("FL y-spot"), &sy) == HXS_NO_PROBLEM)
                spot(sx, sy);
        }
    }
    // Every path after glBegin has to arrive here; a return in between would leave the primitive
    // open and the XOR mode and line width in force for later drawing.
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_COLOR_LOGIC_OP);
}
