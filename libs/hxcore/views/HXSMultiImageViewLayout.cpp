// Thumbnail view: grid shape, the default, grid and film-strip layouts, hit testing, and the
// drawing passes of the three arrangements.

#include "hxcore/views/HXSMultiImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/views/HXSPaletteRenderer.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/views/HXSTextTag.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QScrollBar>

#include <cmath>

namespace {
// Smallest s with s * s >= n, for example 10 gives 4 and 9 gives 3. The root is truncated first
// and raised by one only if its square falls short of n.
int ceilSqrt(int n)
{
    int s = int(std::sqrt(double(n)));
    if (s * s < n)
        ++s;
    return s;
}

// Quotient rounded up, so 10 thumbnails in 4 columns need (10 + 3) / 4 = 3 rows. A divisor of zero
// or less gives 0 rather than a division fault.
int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// Rounds halves towards plus infinity, negative values included: 2.5 becomes 3 and -2.5 becomes
// -2. A plain cast would cut towards zero instead.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

void setGLColor(const QColor& c)
{
    glColor3f(c.redF(), c.greenF(), c.blueF());
}

// A null picture is not drawable, and an overlay counts only when both its background and its
// foreground exist. The default pass of CHXSGridLayout::paintGL relies on this before it
// dereferences the two halves.
bool drawableImage(CILImage* pImage)
{
    if (!pImage)
        return false;
    if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pImage))
        return pOverlay->getBackgroundImage() && pOverlay->getForegroundImage();
    return true;
}

/// The film strip's large picture: its left edge (window pixels) and its side.
struct SLargePicture {
    float x = 0.0f;
    float S = 0.0f;
};

/// The large picture of a film strip \a W pixels wide with \a A pixels of free height above its
/// strip: a square of that height, or of the width when that is less, centred. With the colour
/// bar shown the square moves left, and becomes smaller where the width does not hold both, so
/// that the band right of it keeps \a fBand pixels for the colour bar and its texts: centred, the
/// band was half of what the square left, and the bar's unit and Color Scale box ran into the
/// window's right edge.
SLargePicture largePicture(int W, float A, bool bColorBar, float fBand)
{
    // With W = 600, A = 500 and a band of 200, the side shrinks from 498 to 398, and x moves from
    // the centred 101 to 2, so 600 - 2 - 398 leaves exactly the 200 pixels. With W = 800 the side
    // stays 498 and only x moves, from 151 to 102. The lower limits of 1 keep side and edge
    // positive when the band is wider than the window.
    SLargePicture p;
    p.S = float(W) < A ? float(W) - 2.0f : A - 2.0f;
    if (bColorBar)
        p.S = std::max(1.0f, std::min(p.S, float(W) - 2.0f - fBand));
    p.x = (float(W) - p.S) / 2;
    if (bColorBar)
        p.x = std::max(1.0f, std::min(p.x, float(W) - p.S - fBand));
    return p;
}

// An overlay thumbnail is blended before it is drawn (nothing happens when nothing changed).
void displayImage(CILImage* pImage)
{
    if (auto* pOverlay = dynamic_cast<CHXSOverlayImage*>(pImage))
        pOverlay->blend(pOverlay->getBlendFraction(), 1);
    pImage->display(1);
}
} // namespace

// ---- Shape and layouts ---------------------------------------------------------------------------------

void CHXSMultiImageView::calculateImageWidthAndHeight()
{
    // Starting from 1 keeps both maxima positive even without pictures, since paintGL divides by
    // them when pictures are not stretched.
    m_nMaxImageWidth = m_nMaxImageHeight = 1;
    for (tagSThumbnailImage* p : qAsConst(m_lstThumbnails))
        if (p && p->pImage) {
            m_nMaxImageWidth = std::max(m_nMaxImageWidth, int(p->pImage->getWidth()));
            m_nMaxImageHeight = std::max(m_nMaxImageHeight, int(p->pImage->getHeight()));
        }
}

// Derives the grid shape from the number of thumbnails and the arrangement. It has to run before
// onLayoutChange, because the layouts read m_nRows and m_nCols to size the grid area.
void CHXSMultiImageView::calculateRowsAndCols()
{
    const int n = m_lstThumbnails.count();
    if (n == 0) {
        m_nRows = m_nCols = 0;
        return;
    }
    const int s = ceilSqrt(n);
    switch (m_eLayout) {
    case LAYOUT_DEFAULT:
        m_nCols = s;
        m_nRows = ceilDiv(n, m_nCols);
        break;
    case LAYOUT_GRID: {
        // The present shape is kept while its empty cells are fewer than both its rows and its
        // columns. A 3 x 4 grid with 10 thumbnails has 2 empty cells and stays; with 9 it has 3,
        // which is no longer below the row count, so it is recomputed as 3 x 3. A negative number
        // means the thumbnails no longer fit.
        const int nEmpty = m_nRows * m_nCols - n;
        if (nEmpty >= 0 && nEmpty < m_nRows && nEmpty < m_nCols && !m_bLayoutDirty)
            break;
        m_bLayoutDirty = false;
        // A window taller than it is wide gets the larger count as rows, others as columns: 10
        // thumbnails become 4 rows of 3 or 3 rows of 4.
        if (m_nWinHeight > 0 && double(m_nWinWidth) / m_nWinHeight < 1.0) {
            m_nRows = s;
            m_nCols = ceilDiv(n, m_nRows);
        } else {
            m_nCols = s;
            m_nRows = ceilDiv(n, m_nCols);
        }
        break;
    }
    case LAYOUT_FILMSTRIP:
    case LAYOUT_ROW:
        m_nRows = 1;
        m_nCols = n;
        break;
    case LAYOUT_COLUMN:
        m_nCols = 1;
        m_nRows = n;
        break;
    }
}

void CHXSMultiImageView::setLayout(EIMAGELAYOUT eLayout)
{
    m_eLayout = eLayout;
    // Without this mark the grid case of calculateRowsAndCols could keep the shape left by the
    // previous arrangement.
    m_bLayoutDirty = true;
    calculateRowsAndCols();
    onLayoutChange();
}

void CHXSMultiImageView::setHideColorBar(bool bHide)
{
    m_bHideColorBar = bHide;
    onLayoutChange();
}

// Recomputes the geometry for the current arrangement; row and column share the default
// computation. The layout objects live only for the call, so whatever the drawing needs later has
// to be written into the view.
void CHXSMultiImageView::onLayoutChange()
{
    m_objectExtent = tag_hxscord();
    if (m_eLayout == LAYOUT_FILMSTRIP)
        CHXSFilmStripLayout().onLayoutChange(this);
    else if (m_eLayout == LAYOUT_GRID)
        CHXSGridLayout().onLayoutChange(this);
    else
        onLayoutChange_Default();
}

// Fits the grid into the window in object units, with the grid's corner at the origin. In these
// areas x1 and y1 are the origin while x2 and y2 are the width and height, not the opposite
// corner.
void CHXSMultiImageView::onLayoutChange_Default()
{
    const int W = m_nWinWidth, H = m_nWinHeight;
    m_bColorBarShown = (W < 250 || H < 250) ? false : !m_bHideColorBar;
    if (m_pScrollBar)
        m_pScrollBar->hide();
    const float GW = float(m_nCellWidth * m_nCols);
    const float GH = float(m_nCellHeight * m_nRows);
    m_gridArea = tag_hxscord{0.0f, 0.0f, GW, GH};
    const float AW = float(m_bColorBarShown ? W - m_nColorBarWidth : W);
    // Leaves before the divisions below, which need a grid, a free width and a window height above
    // zero.
    if (GW <= 0.0f || GH <= 0.0f || AW <= 0.0f || H <= 0) {
        // No thumbnails: the object space is the window itself.
        m_objectExtent = tag_hxscord{0.0f, 0.0f, float(std::max(W, 1)), float(std::max(H, 1))};
        m_colorBarArea = tag_hxscord();
        return;
    }
    // Free space is added along one axis only, so that cells are not distorted, and is split
    // evenly on both sides. Without a colour bar, a 200 x 200 grid in a 1000 x 500 window gets EX
    // = 200 * 1000 / 500 - 200 = 200, which makes the extent 400 wide, starting at -100.
    float EX = 0.0f, EY = 0.0f;
    if (GW / GH <= AW / H)
        EX = GH * AW / H - GW;
    else
        EY = H * GW / AW - GH;
    const float CBW = m_bColorBarShown ? GW / AW * m_nColorBarWidth : 0.0f;
    m_colorBarArea = m_bColorBarShown ? tag_hxscord{GW, 0.0f, CBW, GH} : tag_hxscord();
    m_objectExtent = tag_hxscord{-EX / 2, -EY / 2, GW + CBW + EX, GH + EY};
}

// Runs the default computation and then, once after a resize, turns spare room into more columns
// or rows. Later calls without a new size leave the shape alone, because m_bResized is cleared at
// the end.
void CHXSGridLayout::onLayoutChange(CHXSMultiImageView* v)
{
    v->onLayoutChange_Default();
    if (!v->m_bResized)
        return;
    const int n = v->m_lstThumbnails.count();
    const float EX = v->m_objectExtent.x2 - v->m_gridArea.x2 - v->m_colorBarArea.x2;
    const float EY = v->m_objectExtent.y2 - v->m_gridArea.y2;
    // Counts the whole cells that fit into half of the spare width, less the colour bar. The
    // default computation leaves spare room on one axis only, so at most one of AC and AR is above
    // zero.
    const int AC = v->m_nCellWidth > 0 ? int((EX / 2 - v->m_colorBarArea.x2) / v->m_nCellWidth) : 0;
    const int AR = v->m_nCellHeight > 0 ? int((EY / 2) / v->m_nCellHeight) : 0;
    bool bChanged = false;
    int& R = v->m_nRows;
    int& C = v->m_nCols;
    // Widens the grid and then drops rows as long as a whole row would be empty. For 10 thumbnails
    // in 3 rows of 4 and AC = 2, C becomes 6; 3 rows would leave 8 empty cells, so R falls to 2,
    // which leaves 2. R and C refer to the view's own fields.
    if (AC > 0 && R > 1 && C < n) {
        C = std::min(C + AC, n);
        while (R > 0 && C <= R * C - n)
            --R;
        bChanged = true;
    }
    if (AR > 0 && C >= 2 && R < n) {
        R = std::min(R + AR, n);
        while (C > 0 && R <= R * C - n)
            --C;
        bChanged = true;
    }
    // The new shape changes the grid area and the free space around it, so both are computed
    // again.
    if (bChanged)
        v->onLayoutChange_Default();
    v->m_bResized = false;
}

// Lays the strip along the bottom of the window, above the scroll bar if one is needed, and the
// large picture in the height that remains.
void CHXSFilmStripLayout::onLayoutChange(CHXSMultiImageView* v)
{
    const int W = v->m_nWinWidth, H = v->m_nWinHeight;
    const int m = v->m_nMargin;
    const double tw = m_dThumbWidth, th = m_dThumbHeight;
    const int n = v->m_lstThumbnails.count();
    v->m_pScrollBar->resize(W, v->m_pScrollBar->height());
    // Counts whole thumbnails only, but at least one, so that the scroll range stays valid in a
    // very narrow window. With a margin of 5 and a thumbnail width of 100, a window of 800 pixels
    // holds 800 / 110 = 7.
    v->m_nVisibleCount = std::max(1, int(W / (2 * m + tw)));
    // Positions count from 1, as m_nFirstVisible does. With 20 thumbnails and 7 visible the last
    // position is 14, which shows thumbnails 14 to 20.
    v->m_pScrollBar->setRange(1, std::max(1, n - v->m_nVisibleCount + 1));
    const float GW = float(v->m_nCols * tw + (v->m_nCols + 1) * m);
    int sb = 0;
    if (GW <= W) {
        v->m_pScrollBar->hide();
        v->m_pScrollBar->resize(W, 0);
    } else {
        v->m_pScrollBar->setGeometry(0, H - 20, W, 20);
        v->m_pScrollBar->show();
        sb = 20;
    }
    const float GH = float(th + 2 * m);
    // This area is measured from the top of the window, as the hit test expects, while paintGL
    // places the strip from the bottom edge. The extent equals the window, so one object unit is
    // one pixel.
    v->m_gridArea = tag_hxscord{0.0f, float(H - (sb + 2 * m + th)), GW, GH};
    v->m_objectExtent = tag_hxscord{0.0f, 0.0f, float(W), float(H)};
    // The height of 300 matches the one from which paintGL draws the large picture. Below these
    // limits m_colorBarArea is not updated, so it may be read only while m_bColorBarShown is set.
    m_bColorBar = W >= 250 && H >= 300;
    v->m_bColorBarShown = m_bColorBar;
    if (m_bColorBar) {
        // The colour-bar area starts 2m + 5 pixels right of the large picture and keeps the
        // colour bar's width up to the window's edge.
        const float A = float(H - sb - th - 2 * m);
        const SLargePicture p = largePicture(W, A, true, float(2 * m + 5 + v->m_nColorBarWidth));
        m_fLargeX = p.x;
        // Measured from the window's bottom edge: the square is centred in the free height A and
        // then lifted above the strip. With H = 600, no scroll bar, a thumbnail height of 100 and
        // a margin of 5, A is 490, S at most 488, and the offset 1 + 100 + 5 = 106.
        m_fLargeY = float((A - p.S) / 2 + th + sb + m);
        m_fLargeW = m_fLargeH = p.S;
        v->m_colorBarArea = tag_hxscord{float(2 * m) + m_fLargeX + p.S + 5.0f, float(m), float(v->m_nColorBarWidth / 3),
                                        p.S};
    }
}

// ---- Hit testing -----------------------------------------------------------------------------------------

int CHXSMultiImageView::imageIndexAtPosition(int x, int y)
{
    double ox = 0.0, oy = 0.0;
    convertWindowToObjectCoords(x, y, ox, oy);
    const tag_hxscord& g = m_gridArea;
    if (ox < g.x1 || ox > g.x1 + g.x2 || oy < g.y1 || oy > g.y1 + g.y2)
        return -1;
    // The film strip repeats every 100 + 2 * margin pixels here, so this size has to agree with
    // the thumbnail size used by CHXSFilmStripLayout.
    const int cw = m_eLayout == LAYOUT_FILMSTRIP ? 100 + 2 * m_nMargin : m_nCellWidth;
    const int ch = m_eLayout == LAYOUT_FILMSTRIP ? 100 + 2 * m_nMargin : m_nCellHeight;
    const float bw = m_eLayout == LAYOUT_FILMSTRIP ? 100.0f : m_fBoxWidth;
    const float bh = m_eLayout == LAYOUT_FILMSTRIP ? 100.0f : m_fBoxHeight;
    if (cw <= 0 || ch <= 0)
        return -1;
    // The range test above makes both offsets non-negative, so division gives the cell and the
    // remainder the place inside it. With cells of 100, a margin of 5 and a box of 90, an offset
    // of 237 lies in column 2 at 37 and hits, while 203 lies at 3, in the margin, and misses.
    const int dx = int(ox - g.x1), dy = int(oy - g.y1);
    const int nColumn = dx / cw, nRow = dy / ch;
    const int rx = dx % cw, ry = dy % ch;
    if (!(rx >= m_nMargin && rx < m_nMargin + bw && ry >= m_nMargin && ry < m_nMargin + bh))
        return -1;
    int nIndex = nRow * m_nCols + nColumn;
    // Column 0 shows the first visible thumbnail, which is counted from 1: with m_nFirstVisible =
    // 4, column 2 is index 5.
    if (m_eLayout == LAYOUT_FILMSTRIP)
        nIndex += m_nFirstVisible - 1;
    // Under these two sort types the cell number is translated by getImageIndexFromSortedList,
    // whose answer is returned unchanged.
    if (m_strSortType == QLatin1String("Time Stamp") || m_strSortType == QLatin1String("User ID"))
        return getImageIndexFromSortedList(nIndex);
    return nIndex >= 0 && nIndex < m_lstThumbnails.count() ? nIndex : -1;
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void CHXSMultiImageView::paintBackground()
{
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    createGlViewport(0, 0, m_nWinWidth, m_nWinHeight);
    CHXSSimpleImageView::createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    setGLColor(prefs.m_o2DViewBkgColor);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    glPopAttrib();
}

// A pending capture is served after the thumbnails, when the frame has been drawn.
void CHXSMultiImageView::paintGL()
{
    paintThumbnails();
    servePendingCapture();
}

void CHXSMultiImageView::paintThumbnails()
{
    // CHXSPaletteRenderer::renderText2 chooses the view to draw with by this name; under another
    // name the colour bar would lose its texts.
    setObjectName(QStringLiteral("CHXSMultiImageView"));
    // A new widget size is noticed here, at paint time. m_bResized has to be set before
    // onLayoutChange, since the grid layout reads it there to decide whether to reshape.
    if (m_nWinWidth != width() || m_nWinHeight != height()) {
        m_nWinWidth = width();
        m_nWinHeight = height();
        m_bResized = true;
        onLayoutChange();
    }
    if (m_eLayout == LAYOUT_FILMSTRIP)
        CHXSFilmStripLayout().paintGL(this);
    else if (m_eLayout == LAYOUT_GRID)
        CHXSGridLayout().paintGL(this);
    else
        defaultPaintGL();
}

// Draws into a viewport given in window pixels from the bottom left, mapped to a square space of
// 362 units. Viewport and projection are left that way, so a caller that goes on drawing in window
// or object coordinates must restore them.
void CHXSMultiImageView::drawThumbnailROIs(tagSThumbnailImage* pRecord, const tag_hxscord& viewport, bool bCrop)
{
    createGlViewport(int(viewport.x1), int(viewport.y1), int(viewport.x2), int(viewport.y2));
    CHXSSimpleImageView::createGlOrtho(0.0f, 362.0f, 0.0f, 362.0f);
    pRecord->roiSpace = tag_hxscord{0.0f, 362.0f, 362.0f, 0.0f};
    pRecord->roiViewport = viewport;
    // The dataset's ROIs with their handles and labels, in the ROI space of the thumbnail.
    if (CROIManager* pManager = pRecord->pDataset ? pRecord->pDataset->roiManager() : nullptr)
        pManager->drawROIObjects({1.0, 1.0}, {1.0, 1.0}, m_pQuadric, viewport, pRecord->roiSpace, this, 0x11100000,
                                 hxviews::RenderMode);
    if (bCrop && pRecord->pDataset) {
        float a = 0, b = 0, c = 0, d = 0;
        pRecord->pDataset->getCropRect(a, b, c, d);
        // The crop values are fractions of the picture with y counted from the opposite edge: a =
        // 0.25 becomes 90.5 and b = 0.25 becomes 271.5. Unlike the layout areas, this rectangle
        // holds two corners. It is set before the drawing calls because both read m_cropRect, and
        // four zeros mean there is no crop to draw.
        m_cropRect = tag_hxscord{362 * a, 362 * (1 - b), 362 * c, 362 * (1 - d)};
        if (a != 0.0f || b != 0.0f || c != 0.0f || d != 0.0f) {
            drawCropRect();
            drawCropPoints(hxviews::RenderMode);
        }
    }
}

void CHXSMultiImageView::drawCropRect()
{
    const tag_hxscord& r = m_cropRect;
    glColor3f(0, 1, 0);
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.x1, r.y1);
    glVertex2f(r.x2, r.y1);
    glVertex2f(r.x2, r.y2);
    glVertex2f(r.x1, r.y2);
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
}

// Draws the four corners and the four edge midpoints as handles. Going round from (x1, y1), the
// corners are named 8 to 11, and the edges 12 to 15 beginning with the y1 edge; the table is out
// of sequence because its points are.
void CHXSMultiImageView::drawCropPoints(unsigned int nMode)
{
    const tag_hxscord& r = m_cropRect;
    const float pts[8][2] = {{r.x1, r.y1}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y2}, {(r.x1 + r.x2) / 2, r.y1},
                             {r.x2, (r.y1 + r.y2) / 2}, {(r.x1 + r.x2) / 2, r.y2}, {r.x1, (r.y1 + r.y2) / 2}};
    const unsigned int names[8] = {8, 10, 9, 11, 12, 13, 14, 15};
    glPushAttrib(GL_ENABLE_BIT);
    glInitNames();
    // glLoadName needs an entry on the name stack to replace. It is also not allowed between
    // glBegin and glEnd, which is why each point has its own pair.
    glPushName(0);
    glColor3f(0, 1, 0);
    glPointSize(5.0f);
    for (int i = 0; i < 8; ++i) {
        if (nMode == hxviews::SelectMode)
            glLoadName(names[i]);
        glBegin(GL_POINTS);
        glVertex2f(pts[i][0], pts[i][1]);
        glEnd();
    }
    glPopName();
    glPopAttrib();
}

void CHXSMultiImageView::defaultPaintGL()
{
    // The default pass is the grid pass that skips undrawable pictures before their backing.
    CHXSGridLayout layout;
    m_bDefaultPass = true;
    layout.paintGL(this);
    m_bDefaultPass = false;
}

void CHXSGridLayout::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    CHXSSimpleImageView::createGlOrtho(fLeft, fRight, fBottom, fTop);
}

void CHXSGridLayout::createGlViewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
    Singleton::getInstance()->glViewport(x, y, w, h);
}

// Draws backing, marks, picture, ROIs and annotations cell by cell, then the text tags and colour
// bars over the whole window. The attribute stack is popped on the early return as well, or it
// would grow with each paint of an empty view.
void CHXSGridLayout::paintGL(CHXSMultiImageView* v)
{
    const bool bDefault = v->m_bDefaultPass;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    v->paintBackground();
    const QList<tagSThumbnailImage*> order = v->drawnOrder();
    const int W = v->m_nWinWidth, H = v->m_nWinHeight;
    if (order.isEmpty() || W < 20 || H < 20) {
        glPopAttrib();
        return;
    }
    const tag_hxscord& e = v->m_objectExtent;
    // Passing the larger y as the bottom makes y grow downwards, so rows run from top to bottom.
    // This mirrors the winding of polygons, hence the clockwise front face until the colour bars.
    auto whole = [&]() {
        createGlViewport(0, 0, W, H);
        createGlOrtho(e.x1, e.x1 + e.x2, e.y1 + e.y2, e.y1);
    };
    whole();
    glFrontFace(GL_CW);
    // Window pixels per object unit, needed because glPixelZoom and glViewport work in pixels
    // while the cells are laid out in object units.
    const float px = e.x2 > 0 ? W / e.x2 : 1.0f, py = e.y2 > 0 ? H / e.y2 : 1.0f;
    const int m = v->m_nMargin, cw = v->m_nCellWidth, ch = v->m_nCellHeight;
    const float bw = v->m_fBoxWidth, bh = v->m_fBoxHeight;
    const tag_hxscord& g = v->m_gridArea;
    // Only the inner loop advances i, so m_nCols must be at least 1 here; calculateRowsAndCols
    // gives that for a non-empty list. Skipped records still use up their cell.
    for (int r = 0, i = 0; i < order.count(); ++r) {
        for (int c = 0; c < v->m_nCols && i < order.count(); ++c, ++i) {
            tagSThumbnailImage* pRecord = order[i];
            const float x = g.x1 + c * cw, y = g.y1 + r * ch;
            if (!pRecord)
                continue;
            if (bDefault && !drawableImage(pRecord->pImage))
                continue;
            // Both halves are known to be non-null here, because drawableImage was asked first.
            if (bDefault && pRecord->pImage->isOverlay()) {
                auto* pOverlay = static_cast<CHXSOverlayImage*>(pRecord->pImage);
                if (!pOverlay->getBackgroundImage()->isGLRgbBuf() || !pOverlay->getForegroundImage()->isGLRgbBuf())
                    continue;
            }
            glColor3f(0.8f, 0.8f, 0.8f);
            glRectf(x + m + 1, y + m + 1, x + m + bw + 1, y + m + bh + 1);
            if (!pRecord->pImage)
                continue;
            if (pRecord->pDataset) {
                const QString strClick = pRecord->pDataset->getClickNumber();
                // The marks are filled rectangles slightly larger than the box, so they must be
                // drawn before the picture that covers their middle. Red comes after blue, so a
                // selected current thumbnail looks selected.
                if (strClick == v->m_strCurrentName) {
                    glColor3f(0, 0, 1);
                    glRectf(x + m - 1, y + m - 1, x + m + bw + 1, y + m + bh + 1);
                }
                if (v->m_lstSelection.contains(strClick)) {
                    glColor3f(1, 0, 0);
                    glRectf(x + m - 1, y + m - 1, x + m + bw + 1, y + m + bh + 1);
                }
            }
            const int pw = roundHalfUp(bw * px), ph = roundHalfUp(bh * py);
            CILImage* pImage = pRecord->pImage;
            const double iw = double(std::max<long>(1, pImage->getWidth()));
            const double ih = double(std::max<long>(1, pImage->getHeight()));
            if (v->m_bStretchImages) {
                glRasterPos2f(x + m, y + ch - m);
                glPixelZoom(float(pw / iw), float(ph / ih));
            } else {
                // All pictures share one zoom, so their relative sizes stay visible, and smaller
                // ones are centred. With pw = 200 and MW = 1000, a picture 500 wide is drawn 100
                // pixels wide; ox is 100, and half of it, turned back into object units, is the
                // shift.
                const int MW = v->m_nMaxImageWidth, MH = v->m_nMaxImageHeight;
                const int ox = int(std::floor(pw * (MW - iw) / MW));
                const int oy = int(std::floor(ph * (MH - ih) / MH));
                glRasterPos2f(x + m + ox * (e.x2 / W) / 2, y + ch - m - oy * (e.y2 / H) / 2);
                glPixelZoom(float(pw) / MW, float(ph) / MH);
            }
            displayImage(pImage);
            // The zoom would otherwise apply to later pixel drawing too.
            glPixelZoom(1.0f, 1.0f);
            if (pRecord->pDataset) {
                // Viewports count y from the window's bottom edge, so the lower edge of the box is
                // subtracted from H.
                const tag_hxscord vp{float(roundHalfUp((x + m - e.x1) * px)),
                                     float(roundHalfUp(H - (y + ch - m - e.y1) * py)), float(int((cw - 2 * m) * px)),
                                     float(int((ch - 2 * m) * py))};
                v->drawThumbnailROIs(pRecord, vp, v->m_bDrawCrop);
            }
            // drawThumbnailROIs has replaced the viewport and projection that the annotations and
            // the next cell need.
            whole();
            v->drawCellAnnotations(pRecord, x, y, pw, ph);
        }
    }
    if (v->m_bDrawTextTags) {
        for (int k = v->m_lstTextTags.count() - 1; k >= 0; --k)
            if (v->m_lstTextTags[k])
                v->m_lstTextTags[k]->drawGL(v);
        v->renderImageUnits();
    }
    glFrontFace(GL_CCW);
    if (v->m_bColorBarShown) {
        for (SColorbar* pBar : qAsConst(v->m_lstColorbars)) {
            if (!pBar || !pBar->bVisible)
                continue;
            int wx = 0, wy = 0;
            // The lower end of the bar is converted, since y grows downwards in object space; H -
            // wy then gives its height above the window's bottom. The bar gets a projection of one
            // unit per pixel, so its length is converted as well: with H = 600 and an extent of
            // 300, a height of 100 becomes 200.
            v->convertObjectToWindowCoords(pBar->x, pBar->y + pBar->height, wx, wy);
            const int hb = roundHalfUp(H / e.y2 * pBar->height);
            createGlViewport(wx, 0, v->m_nColorBarWidth, H);
            createGlOrtho(0.0f, float(v->m_nColorBarWidth), 0.0f, float(H));
            v->m_pPaletteRenderer->renderPaletteContent(v, nullptr, pBar->pPalette, 0.0f, float(H - wy), 30.0f,
                                                        float(hb), true);
        }
    }
    glPopAttrib();
    glFlush();
}

// Serves the picture-sized projections for the trans-illumination source; the whole-window ones in
// paintGL go through the view's own method.
void CHXSFilmStripLayout::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop)
{
    // Like the view's, without recording the projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(fLeft, fRight, fBottom, fTop, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CHXSFilmStripLayout::createGlViewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
    Singleton::getInstance()->glViewport(x, y, w, h);
}

// Draws the strip, the large picture, and then tags and colour bars. The strip takes two passes:
// pictures and annotations need the whole-window projection, which drawThumbnailROIs replaces in
// the second.
void CHXSFilmStripLayout::paintGL(CHXSMultiImageView* v)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const int W = v->m_nWinWidth, H = v->m_nWinHeight;
    if (W < 20 || H < 20) {
        glPopAttrib();
        return;
    }
    v->paintBackground();
    const QList<tagSThumbnailImage*> order = v->drawnOrder();
    const int n = order.count();
    if (n == 0) {
        glPopAttrib();
        return;
    }
    auto whole = [&]() {
        createGlViewport(0, 0, W, H);
        v->createGlOrtho(0.0f, float(W), 0.0f, float(H));
    };
    whole();
    glFrontFace(GL_CW);
    const int m = v->m_nMargin;
    const float tw = float(m_dThumbWidth), th = float(m_dThumbHeight);
    const int sb = v->m_pScrollBar->isVisible() ? v->m_pScrollBar->height() : 0;
    const float ys = float(sb + m);
    const int f = v->m_nFirstVisible;
    // m_nFirstVisible must be at least 1, because the loops start at index f - 1. Both loops move
    // x in their header, so a skipped record keeps its gap and the ROIs land on the right
    // pictures.
    if (f <= n) {
        float x = float(m);
        for (int i = f - 1; i < n; ++i, x += tw + 2 * m) {
            tagSThumbnailImage* pRecord = order[i];
            if (!pRecord || !pRecord->pImage)
                continue;
            if (pRecord->pDataset) {
                const QString strClick = pRecord->pDataset->getClickNumber();
                if (strClick == v->m_strCurrentName) {
                    glColor3f(0, 0, 1);
                    glRectf(x - 1, ys - 1, x + tw + 1, ys + th + 1);
                }
                if (v->m_lstSelection.contains(strClick)) {
                    glColor3f(1, 0, 0);
                    glRectf(x - 1, ys - 1, x + tw + 1, ys + th + 1);
                }
            }
            glRasterPos2f(x, ys);
            glPixelZoom(float(tw / std::max<long>(1, pRecord->pImage->getWidth())),
                        float(th / std::max<long>(1, pRecord->pImage->getHeight())));
            displayImage(pRecord->pImage);
            glPixelZoom(1.0f, 1.0f);
            v->drawStripAnnotations(pRecord, x, ys, tw, th);
        }
        x = float(m);
        for (int i = f - 1; i < n; ++i, x += tw + 2 * m) {
            tagSThumbnailImage* pRecord = order[i];
            if (!pRecord || !pRecord->pDataset)
                continue;
            v->drawThumbnailROIs(pRecord, tag_hxscord{float(int(x)), float(int(ys)), float(int(tw)), float(int(th))},
                                 v->m_bDrawCrop);
            // Keeps the viewport set by drawThumbnailROIs but maps it to this picture's rectangle
            // with y growing downwards.
            createGlOrtho(x, x + tw, ys + th, ys);
            if (pRecord->pDataset->isShowTransIllumSource())
                v->renderTransIlluminationSource(pRecord->pDataset, x, ys, 0, int(th));
        }
    }
    if (n > 0 && H >= 300) {
        whole();
        tagSThumbnailImage* pRecord = order.first();
        // The first drawn thumbnail is shown large when nothing is selected. Otherwise it is the
        // one whose click number comes first in the selection, or the last thumbnail if none
        // matches.
        if (!v->m_lstSelection.isEmpty()) {
            pRecord = order.last();
            for (tagSThumbnailImage* p : order)
                if (p && p->pDataset && p->pDataset->getClickNumber() == v->m_lstSelection.first()) {
                    pRecord = p;
                    break;
                }
        }
        // The same picture as the layout's (the drawing makes its own layout object).
        const float A = float(H - sb - th - 2 * m);
        // Free height, band and offsets must change together with those in onLayoutChange, or the
        // colour bar area would no longer line up with this picture.
        const SLargePicture p = largePicture(W, A, v->m_bColorBarShown, float(2 * m + 5 + v->m_nColorBarWidth));
        const float S = p.S;
        const float bx = p.x, by = (A - S) / 2 + m + sb + th;
        if (pRecord && pRecord->pImage && S > 0) {
            glRasterPos2f(bx, by);
            glPixelZoom(S / std::max<long>(1, pRecord->pImage->getWidth()), S / std::max<long>(1, pRecord->pImage->getHeight()));
            displayImage(pRecord->pImage);
            glPixelZoom(1.0f, 1.0f);
            v->drawLargeAnnotations(pRecord, bx, by, S);
            if (pRecord->pDataset) {
                v->drawThumbnailROIs(pRecord, tag_hxscord{float(int(bx)), float(int(by)), float(int(S)), float(int(S))},
                                     true);
                createGlOrtho(bx, bx + S, by + S, by);
                if (pRecord->pDataset->isShowTransIllumSource())
                    v->renderTransIlluminationSource(pRecord->pDataset, bx, by, 0, int(S));
            }
        }
    }
    createGlViewport(0, 0, W, H);
    v->createGlOrtho(0.0f, float(W), float(H), 0.0f);
    // The layout object is made afresh for every paint: whether the colour bar is shown is the
    // view's result of the last layout computation.
    const bool bColorBar = v->m_bColorBarShown;
    if (v->m_bDrawTextTags && bColorBar) {
        for (int k = v->m_lstTextTags.count() - 1; k >= 0; --k)
            if (v->m_lstTextTags[k])
                v->m_lstTextTags[k]->drawGL(v);
        v->renderImageUnits();
    }
    glFrontFace(GL_CCW);
    if (bColorBar) {
        const tag_hxscord& area = v->m_colorBarArea;
        for (SColorbar* pBar : qAsConst(v->m_lstColorbars)) {
            if (!pBar || !pBar->bVisible)
                continue;
            // The area's height serves as both viewport and projection height, which keeps one
            // unit per pixel, so pBar->height can be passed on without conversion.
            createGlViewport(int(area.x1 + 5), H - int(pBar->y + pBar->height) - m, v->m_nColorBarWidth, int(area.y2));
            v->createGlOrtho(0.0f, float(v->m_nColorBarWidth), 0.0f, area.y2);
            v->m_pPaletteRenderer->renderPaletteContent(v, nullptr, pBar->pPalette, 0.0f, 0.0f, 30.0f, pBar->height, true);
        }
    }
    glPopAttrib();
    glFlush();
}
