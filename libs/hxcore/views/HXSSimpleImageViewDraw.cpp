// Single-image view drawing: background, rulers, image, message box, tags, crop outline, grid,
// zoom-area rectangle, colour-bar panel, text over the GL frame and captures of the frame.

#include "hxcore/views/HXSSimpleImageView.h"

#include "hxcore/views/HXSImageScale.h"
#include "hxcore/views/HXSPaletteRenderer.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "ViewDrawing_p.h"
#include "GLText_p.h"

#include <QAction>

using hxviews::setGLColor;
using hxviews::viewPreferences;

namespace {
// Padding in pixels between the message text and its box, added on both sides by
// setImageMessageDisplay.
constexpr int kMessageMargin = 5;

} // namespace

// m_imageViewport holds an origin in x1, y1 and a size in x2, y2, which is the form glScissor and
// createGlViewport take; m_zoomRect, by contrast, holds real edges. The scissor test stays on when
// this returns, so the caller has to switch it off again.
void CHXSSimpleImageView::scissorToImage()
{
    glScissor(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2), int(m_imageViewport.y2));
    glEnable(GL_SCISSOR_TEST);
}

// Layers are painted back to front, and each one sets the projection it needs, because the zoomed
// image, the rulers and the panel use different units. The early returns come before glPushAttrib,
// so the push stays paired with the glPopAttrib at the end.
void CHXSSimpleImageView::paintGL()
{
    syncWidgetSize();
    if (!m_pImage) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // doSelection tests these two flags to decide which handles it draws for picking, so after a
    // paint the distance and profile handles are left out until something sets them again.
    m_bLineProfile = false;
    m_bDistance = false;
    const S3DViewSettings prefs = viewPreferences();
    if (m_nImageWidth == 0 || m_nImageHeight == 0)
        return;
    // The layout is worked out once, on the first paint that has an image with a real size,
    // because the viewports and zoom edges used below depend on it.
    if (m_bFirstDraw) {
        onLayoutChange();
        m_bFirstDraw = false;
    }
    // The menu action decides the crop mode, so a changed flag without a changed action is undone
    // here. Hiding the box leaves m_cropRect as it was, and getPrintImage reads that rectangle,
    // not the shown flag.
    m_bCropMode = isMenuChecked(m_pCropAction);
    if (!m_bCropMode)
        m_bCropShown = false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    paintBackground();
    m_bZoomChanged = false;
    m_bDrawScale = isMenuChecked(m_pDrawScaleAction);
    if (m_bDrawScale)
        renderRulers();

    const float vw = m_fViewWidth, vh = m_fViewHeight;
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(0.0f, vw, 0.0f, vh);
    setGLColor(prefs.m_o2DViewBkgColor);
    glRectf(0.0f, 0.0f, vw + 1.0f, vh + 2.0f);
    glRasterPos2f(0.0f, 0.0f);
    // A zero-sized glBitmap draws nothing but moves the raster position, even to a point outside
    // the view where glRasterPos would mark it invalid and the image would vanish. The pan is
    // scaled from view units to pixels: with a viewport 800 wide, a view width of 400 and a pan of
    // -50, the move is -100 pixels. The test also keeps the division away from zero.
    if (vw > 0.0f && vh > 0.0f)
        glBitmap(0, 0, 0.0f, 0.0f, m_imageViewport.x2 / vw * m_fPanX, m_imageViewport.y2 / vh * m_fPanY, nullptr);
    // m_zoomRect.y1 is the top edge and y2 the bottom one, hence the swapped order in the last two
    // arguments here and in the other zoomed projections.
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    glPixelZoom(m_fPixelZoomX * m_fZoomFactorX, m_fPixelZoomY * m_fZoomFactorY);
    scissorToImage();
    m_pImage->display(1);
    // Pixel zoom applies to later pixel drawing as well, so it goes back to 1 before the message
    // and the tags are painted.
    glPixelZoom(1.0f, 1.0f);
    // The message is drawn when it has text and its box is narrower than the view.
    // drawImageMessageTag puts the zoomed projection back before it returns, so renderTag starts
    // from the same projection in both cases.
    if ((vw - m_sImageMessage.nBoxWidth) * 0.5f > 0.0f && !m_sImageMessage.strText.isEmpty())
        drawImageMessageTag();
    renderTag();
    // From here the overlays must not be cut to the image rectangle; the colour-bar panel has a
    // viewport of its own.
    glDisable(GL_SCISSOR_TEST);
    if (m_bCropShown) {
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
        renderCropRect();
    }
    if (isMenuChecked(m_pDrawGridAction)) {
        createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                         int(m_imageViewport.y2));
        createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
        renderHorizontalGridLines(vw);
        renderVerticalGridLines(vh);
    }
    // The rectangle being dragged is stored in whole-view units, from 0 to the view width and
    // height, so it is drawn in that projection and not in the zoomed one.
    if (m_bZoomAreaShown) {
        createGlOrtho(0.0f, vw, 0.0f, vh);
        renderContextZoomRect(hxviews::RenderMode);
    }
    const bool bColorBar = isMenuChecked(m_pColorBarAction);
    const bool bImageMinMax = isMenuChecked(m_pImageMinMaxAction);
    const bool bColorMinMax = isMenuChecked(m_pColorMinMaxAction);
    // The panel is split by height: the palette call gets 0.25 H and 0.5 H, the image range is
    // written above 0.75 H, and the unit and colour range go below 0.25 H. These fractions are
    // repeated in the three text methods and have to change together.
    if (m_bColorBarPanel && (bColorBar || bImageMinMax || bColorMinMax)) {
        const float fPanelW = m_colorBarViewport.x2;
        const float H = m_colorBarViewport.y2;
        createGlViewport(int(m_colorBarViewport.x1), int(m_colorBarViewport.y1), int(fPanelW), int(H));
        createGlOrtho(0.0f, fPanelW, 0.0f, H);
        if (bColorBar)
            m_pPaletteRenderer->renderPaletteContent(this, m_pImage, m_pImage->getPalette(), m_fMarginX, 0.25f * H,
                                                     30.0f, 0.5f * H, true);
        setGLColor(prefs.m_o2DViewTextColor);
        if (bImageMinMax)
            renderImageMinMax(m_fMarginX, H);
        if (bColorBar)
            renderImageUnits(m_fMarginX, H);
        if (bColorMinMax)
            renderColorMinMax(m_fMarginX, H);
    }
    glPopAttrib();
    glFlush();
}

// Fills the whole widget, using a projection from 0 to 1 so that the quad needs no sizes. The push
// covers the enable flags alone: colour, shade model, viewport and projection stay changed, and
// paintGL sets its own viewport before the next layer.
void CHXSSimpleImageView::paintBackground()
{
    const S3DViewSettings prefs = viewPreferences();
    // Qt rejects point sizes of zero or less, so the size is held at 1 or more: a setting of 9
    // gives 10, and -1 gives 1. This runs before the panel texts, which measure and draw with this
    // font.
    m_oLegendFont.setPointSize(std::max(1, prefs.m_n2DTextSize + 1));
    createGlViewport(0, 0, m_nWidth, m_nHeight);
    createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    setGLColor(prefs.m_o2DViewBkgColor);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

// Draws the side ruler, then the top one. Each strip gets its own viewport, and the projection is
// set again after renderScale so that the marker line is placed in strip units whatever the scale
// left behind.
void CHXSSimpleImageView::renderRulers()
{
    const S3DViewSettings prefs = viewPreferences();
    const float s = m_fScaleMargin;
    const float vw = m_fViewWidth, vh = m_fViewHeight;
    const tag_hxscord& vp = m_imageViewport;
    createGlViewport(int(m_scaleStrip.x1), int(m_scaleStrip.y1), int(s), int(vh + 3));
    createGlOrtho(0.0f, s, 0.0f, vh + 3);
    setGLColor(prefs.m_o2DViewTextColor);
    const double E = m_fObjectExtent;
    double c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // The visible edges go from view units to object units before they become image columns and
    // rows: with an extent of 20 and a view width of 400, an edge at 100 becomes 5.
    convertObjectToImageCoords(m_zoomRect.x1 * E / vw, m_zoomRect.y1 * E / vh, c1, r1, false);
    convertObjectToImageCoords(m_zoomRect.x2 * E / vw, m_zoomRect.y2 * E / vh, c2, r2, false);
    // The row of the bottom edge goes second and the row of the top edge fourth, the reverse of
    // m_zoomRect, where y1 is the top.
    const tag_hxscord imageRect{float(c1), float(r2), float(c2), float(r1)};
    m_pSideScale->setImageRect(imageRect);
    m_pSideScale->setScreenRect(tag_hxscord{m_scaleStrip.x1, vp.y1, s, vp.y1 + vp.y2});
    m_pSideScale->renderScale();
    createGlOrtho(0.0f, s, 0.0f, vh + 3);
    renderXDottedLine();
    createGlViewport(int(m_scaleStrip.x1 + s), int(m_scaleStrip.y1 + vh - s), int(vw - s + 3), int(s));
    createGlOrtho(0.0f, vw + 3, 0.0f, s);
    m_pTopScale->setImageRect(imageRect);
    m_pTopScale->setScreenRect(tag_hxscord{vp.x1 + s, vp.y1 + vh - s, vp.x1 + s + vw, vp.y1 + vh});
    m_pTopScale->renderScale();
    // This width, the view less the margin, matches the projection in which
    // followPointerWithRulerMarkers measured m_fRulerMarkerX.
    createGlOrtho(0.0f, vw - s, 0.0f, s);
    renderYDottedLine();
}

// Marks the pointer height across the side strip. The position is the last one
// followPointerWithRulerMarkers accepted, so the line stays put while the pointer is outside the
// area.
void CHXSSimpleImageView::renderXDottedLine()
{
    glBegin(GL_LINES);
    glVertex2f(0.0f, m_fRulerMarkerY);
    glVertex2f(m_fScaleMargin, m_fRulerMarkerY);
    glEnd();
}

void CHXSSimpleImageView::renderYDottedLine()
{
    glBegin(GL_LINES);
    glVertex2f(m_fRulerMarkerX, 0.0f);
    glVertex2f(m_fRulerMarkerX, m_fScaleMargin);
    glEnd();
}

// The argument is ignored; the view size comes from the members. Positions are in view units under
// the zoomed projection, so the lines move and spread with the image.
void CHXSSimpleImageView::renderHorizontalGridLines(float)
{
    glColor4f(0.5f, 0.5f, 0.5f, 0.0f);
    // A factor of 3 with alternating bits gives dashes of three pixels and gaps of three.
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    const float fStep = m_fViewHeight / 25.0f;
    float y = m_fViewHeight;
    glBegin(GL_LINES);
    // The height is cut into 25 steps and every fifth is drawn, which makes six lines: for a
    // height of 500, at 500, 400, 300, 200, 100 and 0. The step sits in the loop header so that
    // continue still moves y.
    for (int i = 0; i <= 25; ++i, y -= fStep) {
        if (i % 5 != 0)
            continue;
        glVertex2f(0.0f, y);
        glVertex2f(m_fViewWidth, y);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

void CHXSSimpleImageView::renderVerticalGridLines(float)
{
    glColor4f(0.5f, 0.5f, 0.5f, 0.0f);
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    const float fStep = m_fViewWidth / 25.0f;
    float x = 0.0f;
    glBegin(GL_LINES);
    for (int i = 0; i <= 25; ++i, x += fStep) {
        if (i % 5 != 0)
            continue;
        glVertex2f(x, 0.0f);
        glVertex2f(x, m_fViewHeight);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}


// Stacks the texts upwards from 0.75 of the panel height. With a height of 400 and a line height
// of 16, Max is at 320, Min at 336 and the title at 352, in a box from 316 to 368. The values are
// cut to whole numbers, so 812.7 reads 812.
void CHXSSimpleImageView::renderImageMinMax(float x, float fHeight)
{
    const QFontMetrics metrics(m_oLegendFont);
    const int lh = metrics.height();
    const QString strMax = QString::asprintf("Max = %d", int(m_pImage->getMax()));
    const QString strMin = QString::asprintf("Min = %d", int(m_pImage->getMin()));
    const QString strImage = QStringLiteral("Image");
    const float base = 0.75f * fHeight + 4.0f;
    renderText2(x + 3, base + lh, 0.0, strMax, m_oLegendFont);
    renderText2(x + 3, base + 2 * lh, 0.0, strMin, m_oLegendFont);
    renderText2(x + 3, base + 3 * lh, 0.0, strImage, m_oLegendFont);
    // The numbers get two extra units: one that is 50 wide starts 3 in and ends at 53, and the box
    // edge falls at 54.
    const int m = std::max(metrics.horizontalAdvance(strImage),
                           std::max(metrics.horizontalAdvance(strMax), metrics.horizontalAdvance(strMin)) + 2);
    hxviews::outlinedQuad(x, 0.75f * fHeight + lh, x + m + 2, base + 4 * lh);
}

void CHXSSimpleImageView::renderImageUnits(float x, float fHeight)
{
    renderText2(x, 0.25 * fHeight - 10.0, 0.0, QStringLiteral("Counts"), m_oLegendFont);
}

// Writes downwards from 20 below a quarter of the height, leaving room for the unit text. With a
// height of 400 and a line height of 16, the texts are at 64, 48 and 32 in a box from 27 to 80.
// The values are rounded to nearest, unlike those of renderImageMinMax, and a null palette shows 0
// for both.
void CHXSSimpleImageView::renderColorMinMax(float x, float fHeight)
{
    const QFontMetrics metrics(m_oLegendFont);
    const int lh = metrics.height();
    CILPalette* pPalette = m_pImage->getPalette();
    const int nMin = pPalette ? int(CILMathFns::round(pPalette->GetImageMin(), IL_ROUND_NEAREST)) : 0;
    const int nMax = pPalette ? int(CILMathFns::round(pPalette->GetImageMax(), IL_ROUND_NEAREST)) : 0;
    const QString strTitle = QStringLiteral("Color Bar");
    const QString strMin = QString::asprintf("Min = %d", nMin);
    const QString strMax = QString::asprintf("Max = %d", nMax);
    const float b = 0.25f * fHeight - 20.0f;
    renderText2(x + 3, b - lh, 0.0, strTitle, m_oLegendFont);
    renderText2(x + 3, b - 2 * lh, 0.0, strMin, m_oLegendFont);
    renderText2(x + 3, b - 3 * lh, 0.0, strMax, m_oLegendFont);
    const int m = std::max(metrics.horizontalAdvance(strTitle),
                           std::max(metrics.horizontalAdvance(strMin), metrics.horizontalAdvance(strMax)));
    hxviews::outlinedQuad(x, b - 3 * lh - 5, x + m + 5, b);
}

// ---- Image message -------------------------------------------------------------------------------

void CHXSSimpleImageView::setImageMessageDisplay(QString strKind, QString strText)
{
    m_sImageMessage.strKind = strKind;
    m_sImageMessage.strText = strText;
    if (!strText.isEmpty()) {
        m_sImageMessage.nMargin = kMessageMargin;
        m_sImageMessage.nBoxHeight = m_oMainMetrics.height() + 2 * kMessageMargin - m_oMainMetrics.descent() - 1;
        m_sImageMessage.nBoxWidth = m_oMainMetrics.horizontalAdvance(strText) + 2 * kMessageMargin;
        m_bMessageShown = true;
    } else {
        m_sImageMessage.nBoxWidth = m_sImageMessage.nBoxHeight = m_sImageMessage.nMargin = 0;
        m_bMessageShown = false;
    }
}

// The tag is created on first use and then kept for later messages. Both m_lstTags and
// m_pMessageTag point to it, so code that deletes it through the list must also clear the member,
// or the test here would pass on a dead pointer.
void CHXSSimpleImageView::drawImageMessageTag()
{
    if (!m_pMessageTag && !m_sImageMessage.strText.isEmpty()) {
        m_pMessageTag = new CHXSTag;
        m_lstTags.append(m_pMessageTag);
        m_pMessageTag->setName(++m_nTagCounter);
        update();
    }
    if (m_pMessageTag && m_bMessageShown && !m_sImageMessage.strText.isEmpty()) {
        const float bw = float(m_sImageMessage.nBoxWidth);
        const float bh = float(m_sImageMessage.nBoxHeight);
        tag_hxspt p;
        // Centred, two units below the top: a box of 110 by 22 in a view of 400 by 300 goes to
        // 145, 276.
        p.x = (m_fViewWidth - bw) / 2.0f;
        p.y = m_fViewHeight - bh - 2.0f;
        m_pMessageTag->setCoordinates(p);
        // When the box would cross the visible edge, it moves back by its own size in zoomed
        // units. With a zoom of 2 and an edge at 150, 145 + 55 is past the edge, so x becomes 90.
        if (p.x + bw / m_fZoomFactorX > m_zoomRect.x2)
            p.x -= bw / m_fZoomFactorX;
        if (p.y + bh / m_fZoomFactorY > m_zoomRect.y1)
            p.y -= bh / m_fZoomFactorY;
        m_pMessageTag->setInitialPositionForTag(p);
        createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                         int(m_imageViewport.y2));
        createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
        const tag_hxspt box = m_pMessageTag->getCoordinates();
        drawMessageTagRect(box);
        double dWX = 0.0, dWY = 0.0;
        transformObjectToWindowCoords(box.x, box.y, dWX, dWY);
        createGlViewport(int(dWX), int(dWY), int(bw), int(bh));
        createGlOrtho(0.0f, 46.0f, 0.0f, 43.0f);
        if (m_sImageMessage.strKind.compare(QLatin1String("Image Saturation Tag"), Qt::CaseInsensitive) == 0)
            glColor3f(1.0f, 0.0f, 0.0f);
        else
            glColor3f(0.0f, 0.0f, 0.0f);
        // Fully transparent black stands for "no colour chosen" and makes renderText2 take the
        // current GL colour.
        m_oTextColor = QColor(0, 0, 0, 0);
        renderText(1.0, m_oMainMetrics.height(), 0.0, m_sImageMessage.strText, m_oMainFont, 2000);
    }
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
}

// ---- Text over the GL frame -----------------------------------------------------------------------

void CHXSSimpleImageView::renderText(double, double, double, const QString&, const QFont&, int)
{
    // A simple view draws its texts through renderText2; this form draws nothing.
}

// The context must be current before the GL colour is read. A colour taken this way is kept in
// m_oTextColor, so later calls reuse it until the member is set back to transparent black.
void CHXSSimpleImageView::renderText2(double x, double y, double z, const QString& str, const QFont& font)
{
    makeCurrent();
    if (m_oTextColor == QColor(0, 0, 0, 0))
        m_oTextColor = hxviews::currentGLColour();
    hxviews::paintTextOverGL(this, x, y, z, str, font, m_oTextColor);
}

// ---- Captures ----------------------------------------------------------------------------------

void CHXSSimpleImageView::getImage(QImage& image)
{
    makeCurrent();
    update();
    // grabFramebuffer renders a frame itself, so the result holds the overlays and rulers as
    // paintGL draws them now.
    image = grabFramebuffer();
}

QImage CHXSSimpleImageView::getExpImage()
{
    QImage image;
    getImage(image);
    return image;
}

// Maps the crop box from view units, with y upwards, to image pixels, with y downwards. The
// corners may be in either order, hence min and abs. If a side has no extent, or bCrop is false,
// the whole frame is returned.
QImage CHXSSimpleImageView::getPrintImage(bool bCrop)
{
    QImage frame;
    getImage(frame);
    const tag_hxscord& vp = m_imageViewport;
    const int x1 = int(m_cropRect.x1), y1 = int(m_cropRect.y1), x2 = int(m_cropRect.x2), y2 = int(m_cropRect.y2);
    int x = 0, w = 0, y = 0, hgt = 0;
    if (x1 != x2) {
        int c1 = x1, c2 = x2;
        // Zoomed, the offset from the visible edge is scaled to the viewport: with edges at 100
        // and 300 and a viewport 800 wide, a crop edge at 150 lands at 200, before the viewport
        // origin is added.
        if (m_bZoomed) {
            const float span = m_zoomRect.x2 - m_zoomRect.x1;
            c1 = int(int(c1 - m_zoomRect.x1) * vp.x2 / span);
            c2 = int(int(c2 - m_zoomRect.x1) * vp.x2 / span);
        }
        c1 = int(c1 + vp.x1);
        c2 = int(c2 + vp.x1);
        x = std::min(c1, c2);
        w = std::abs(c2 - c1);
    }
    if (y1 != y2) {
        int r1 = y1, r2 = y2;
        if (m_bZoomed) {
            const float span = m_zoomRect.y1 - m_zoomRect.y2;
            r1 = int(vp.y1 + m_fViewHeight - int(vp.y2 * int(r1 - m_zoomRect.y2) / span));
            r2 = int(vp.y1 + m_fViewHeight - int(vp.y2 * int(r2 - m_zoomRect.y2) / span));
        } else {
            // Flips the row: with an origin of 10 and a view height of 300, a crop edge at 50
            // becomes row 260.
            r1 = int(vp.y1 + m_fViewHeight - r1);
            r2 = int(vp.y1 + m_fViewHeight - r2);
        }
        y = std::min(r1, r2);
        hgt = std::abs(r2 - r1);
    }
    // paintGL sets m_bDrawScale, so the flag describes the frame just grabbed. The rulers take up
    // a margin, so the box shrinks in proportion: with a margin of 40 and a viewport 760 wide, a
    // width of 200 becomes 190.
    if (m_bDrawScale && !m_bZoomed) {
        const float s = m_fScaleMargin;
        const int w2 = int(w - w * s / (vp.x2 + s));
        const int h2 = int(hgt - hgt * s / (vp.y2 + s));
        const int xx = int(x - (x - (vp.x1 + s)) * s / m_fViewWidth);
        const int yy = int((y + s) - (y - (vp.y1 + s)) * s / m_fViewHeight);
        x = xx;
        y = yy;
        w = w2;
        hgt = h2;
    }
    // QImage::copy accepts a rectangle that reaches past the frame and fills the outside part with
    // zero pixels.
    if (bCrop && w != 0 && hgt != 0)
        return frame.copy(x, y, w, hgt);
    return frame;
}
