/*
 * Lays out slice positions as viewports and draws a volume slice into each with fixed-function
 * OpenGL, mixed with QPainter text. setAxis derives the slice window and plane normal from the
 * volume node's box; the thumbnail list supplies the positions, and updateGridLayout turns window,
 * list and view size into the viewports that both painting and mouse hit tests read. So setAxis
 * comes first, then the thumbnails, then a repaint. Zooming changes the widget's minimum height,
 * and the resize that follows redoes the grid. The viewport and projection in force are mirrored
 * in a Singleton, from which text drawing restores them after QPainter has used the context.
 */
#include <GL/glew.h>

#include "widgets/CSliceMultiVolumeView.h"

#include "rendering/CGLVolume.h"
#include "slices/VolumeSliceDrawing.h"

#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <GL/glu.h>

#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sliceviewlayout {

void rowsAndColumns(int nCount, int nImageWidth, int nImageHeight, int nViewWidth, int nViewHeight, int& nRows,
                    int& nColumns)
{
    // The view height is a divisor further down, so a flat view is answered with an empty grid,
    // just like an empty list.
    if (nCount <= 0 || nViewHeight <= 0) {
        nRows = nColumns = 0;
        return;
    }
    const int w = std::max(1, nImageWidth), h = std::max(1, nImageHeight);
    // Finds the smallest c0 whose square holds the count: for 5 the root floors to 2, 4 is too
    // few, so c0 becomes 3 and r0 becomes 2.
    int c0 = int(std::floor(std::sqrt(float(nCount))));
    if (c0 * c0 < nCount)
        ++c0;
    const int r0 = int(std::ceil(float(nCount) / float(c0)));
    // Keys ascending; a later pair with an equal key replaces the earlier one.
    QMap<float, QPair<int, int>> candidates;
    candidates.insert(float(c0 * w) / float(r0 * h), qMakePair(c0, r0));
    for (int j = 1; j <= nCount; ++j) {
        // The key uses the fractional row count while the stored pair rounds it up: 5 images in 2
        // columns are rated as 2.5 rows but laid out in 3.
        const double perColumn = double(nCount) / double(j);
        candidates.insert(float(double(j) * w / (h * perColumn)), qMakePair(j, int(std::ceil(perColumn))));
    }
    const float fTarget = float(nViewWidth) / float(nViewHeight);
    float fBest = 100000.0f;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        // The strict comparison lets the smaller ratio win a tie, because keys are visited in
        // ascending order.
        if (std::fabs(fTarget - it.key()) < fBest) {
            fBest = std::fabs(fTarget - it.key());
            nColumns = it.value().first;
            nRows = it.value().second;
        }
    }
}

// First sizes a cell from the space left after the margins, then shrinks one side to the slice
// aspect and centres the grid along that side. For 5 square slices in 3 columns and 2 rows of an
// 800 × 400 view, cells start at 264 × 197, become 197 × 197, and the left margin is 100.5.
QList<QRectF> gridViewports(int nCount, int nRows, int nColumns, int nViewWidth, int nViewHeight, float fAspect)
{
    QList<QRectF> viewports;
    if (nRows <= 0 || nColumns <= 0)
        return viewports;
    int cw = (nViewWidth - 2 * nColumns - 2) / nColumns;
    int ch = (nViewHeight - 2 * nRows - 2) / nRows;
    float mx = 0, my = 0;
    // A cell relatively wider than the slice is limited by its height, so the width is cut;
    // otherwise the height is. Testing ch first also keeps the division away from zero.
    if (ch > 0 && fAspect <= float(cw) / float(ch)) {
        cw = int(std::floor(ch * fAspect));
        mx = float(nViewWidth - (cw + 2) * nColumns - 2) * 0.5f;
    } else {
        ch = int(std::floor(cw / fAspect));
        my = float(nViewHeight - (ch + 2) * nRows - 2) * 0.5f;
    }
    for (int i = 0; i < nRows; ++i) {
        for (int j = 0; j < nColumns; ++j) {
            if (i * nColumns + j >= nCount)
                return viewports;
            // OpenGL counts y from the bottom, so the row index is reversed to put the first row
            // on top. In the 800 × 400 example row 0 starts at y = 201 and row 1 at y = 3.
            viewports.append(QRectF(mx + 2 + j * (cw + 1), my + 3 + (nRows - 1 - i) * (ch + 1), cw, ch));
        }
    }
    return viewports;
}

QRectF singleViewport(int nViewWidth, int nViewHeight, float fAspect)
{
    // A square slice in an 800 × 400 view becomes 400 × 400 at x = 200. A view wider than the
    // slice leaves bars left and right, a narrower one above and below.
    if (fAspect <= float(nViewWidth) / float(std::max(1, nViewHeight))) {
        const int w = int(std::floor(fAspect * nViewHeight));
        return QRectF((nViewWidth - w) * 0.5, 0, w, nViewHeight);
    }
    const int h = int(std::floor(nViewWidth / fAspect));
    return QRectF(0, (nViewHeight - h) * 0.5, nViewWidth, h);
}

} // namespace sliceviewlayout

namespace {

QFont labelFont()
{
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    QFont oFont = QApplication::font();
    oFont.setPointSize(oSettings.m_n2DTextSize + 1);
    return oFont;
}

} // namespace

// m_oFont is declared before m_oFontMetrics, and members are initialised in that order, so the
// metrics can be built from the finished font. The list is still empty here, so the row
// calculation yields 0 × 0 and onLayoutChange returns without computing viewports.
CHXMultiVolumeSliceView::CHXMultiVolumeSliceView(QWidget* pParent, C3DSGManager* pManager, const char*,
                                                 QOpenGLWidget* p3DScene, Qt::WindowFlags eFlags)
    : QOpenGLWidget(pParent, eFlags), m_pSGManager(pManager), m_p3DScene(qobject_cast<C3DScene*>(p3DScene)),
      m_oFont(labelFont()), m_oFontMetrics(m_oFont)
{
    if (CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler())
        connect(pSignals, &CHXPreferenceSignal::preferenceChanged, this,
                &CHXMultiVolumeSliceView::onSignalUpdatePreference);
    calculateImageWidthAndHeight();
    calculateRowsAndCols();
    onLayoutChange();
    // Without tracking, Qt delivers move events only while a button is held, and the hover outline
    // would not follow the bare cursor.
    setMouseTracking(true);
}

CHXMultiVolumeSliceView::~CHXMultiVolumeSliceView()
{
    qDeleteAll(m_lstThumbnails);
    m_lstThumbnails.clear();
    // The quadric is created in initializeGL, so a view whose context was never set up has none to
    // delete.
    if (m_pQuadric) {
        makeCurrent();
        gluDeleteQuadric(m_pQuadric);
        m_pQuadric = nullptr;
        doneCurrent();
    }
}

// Looks the node up afresh on each call instead of caching it, so callers must handle null: there
// may be no manager, or the node found may be of another type.
CGLVolume* CHXMultiVolumeSliceView::volumeNode() const
{
    if (!m_pSGManager)
        return nullptr;
    return qobject_cast<CGLVolume*>(m_pSGManager->getNode(QStringLiteral("GLVolume")));
}

void CHXMultiVolumeSliceView::setAxis(axis eAxis)
{
    CGLVolume* pNode = volumeNode();
    if (!pNode)
        return;
    // The x case sets three angles and the y case one, so leftovers from the previous axis have to
    // be cleared first.
    m_fRotation[0] = m_fRotation[1] = m_fRotation[2] = 0.0f;
    pNode->getBBox(m_oBBoxMin, m_oBBoxMax);
    if (!m_p3DScene)
        return;
    const SCroppingBoxOffset oOffsets = m_p3DScene->getCroppingBoxOffset();
    const Coord3d& lo = m_oBBoxMin;
    const Coord3d& hi = m_oBBoxMax;
    const Coord3d c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const Vec3f& o0 = oOffsets.aOffsets[0];
    const Vec3f& o6 = oOffsets.aOffsets[6];
    // Offsets are fractions of the half extent, taken from entry 0 for the low corner and entry 6
    // for the high one. With x from 0 to 10 and offsets of -0.2, the cropped range is 1 to 9. The
    // z terms are subtracted, so there +0.2 trims by the same amount.
    const double cropLo[3] = {lo.x + o0.x * (lo.x - c.x), lo.y + o0.y * (lo.y - c.y), lo.z - o0.z * (lo.z - c.z)};
    const double cropHi[3] = {hi.x + o6.x * (hi.x - c.x), hi.y + o6.y * (hi.y - c.y), hi.z - o6.z * (hi.z - c.z)};
    const double fullLo[3] = {lo.x, lo.y, lo.z};
    const double fullHi[3] = {hi.x, hi.y, hi.z};
    // A coordinate whose cropped ends coincide falls back to the full extent.
    auto range = [&](int k, double& a, double& b) {
        if (cropLo[k] == cropHi[k]) {
            a = fullLo[k], b = fullHi[k];
        } else {
            a = cropLo[k], b = cropHi[k];
        }
    };
    // Indices of the box coordinates that run across and up the slice: z and y for the x axis, x
    // and z for the y axis, x and y for the z axis. For another axis value they stay at -1, which
    // leaves window and plane as they were.
    int nHorizontal = -1, nVertical = -1;
    switch (eAxis) {
    case X_AXIS_BIT:
        nHorizontal = 2, nVertical = 1;
        m_dSlicePlane[0] = 1, m_dSlicePlane[1] = 0, m_dSlicePlane[2] = 0;
        m_fRotation[0] = 90, m_fRotation[1] = -90, m_fRotation[2] = -90;
        break;
    case Y_AXIS_BIT:
        nHorizontal = 0, nVertical = 2;
        m_dSlicePlane[0] = 0, m_dSlicePlane[1] = 1, m_dSlicePlane[2] = 0;
        m_fRotation[0] = 90;
        break;
    case Z_AXIS_BIT:
        nHorizontal = 0, nVertical = 1;
        m_dSlicePlane[0] = 0, m_dSlicePlane[1] = 0, m_dSlicePlane[2] = 1;
        break;
    }
    m_eAxis = eAxis;
    if (nHorizontal >= 0) {
        // The plane's last element holds the slice position; drawSlice fills it in for each slice.
        m_dSlicePlane[3] = 0;
        range(nHorizontal, m_dSliceWindow[0], m_dSliceWindow[1]);
        range(nVertical, m_dSliceWindow[2], m_dSliceWindow[3]);
    }
    m_fTranslation[0] = m_fTranslation[1] = 0.0f;
    const double dx = c.x - hi.x, dy = c.y - hi.y, dz = c.z - hi.z;
    // Moves back by three half-diagonals of the uncropped box. A 2 × 4 × 4 box has half extents 1,
    // 2 and 2, a half-diagonal of 3, and so a translation of -9.
    m_fTranslation[2] = float(-3.0 * std::sqrt(dx * dx + dy * dy + dz * dz));
    // Refreshes the image size alone. Existing thumbnails keep their old copy of the window in
    // fOrtho until the next updateGridLayout.
    calculateImageWidthAndHeight();
}

// Replaces the list, so pointers handed out by getThumbnailImage or addThumbnailImage are dangling
// afterwards. From 0 to 10 with spacing 2.5 it creates five records, the last one at 10 because
// the upper bound is inclusive.
void CHXMultiVolumeSliceView::reloadThumbnails(float fMin, float fMax, double dSpacing)
{
    qDeleteAll(m_lstThumbnails);
    m_lstThumbnails.clear();
    // A zero or negative spacing would never carry the position past the maximum, so it produces
    // an empty list.
    if (dSpacing > 0) {
        for (float p = fMin; p <= fMax; p = float(p + dSpacing)) {
            auto* pImage = new tagSlicerThumbnailImage;
            pImage->dLocation = p;
            pImage->dThickness = dSpacing;
            m_lstThumbnails.append(pImage);
        }
    }
    updateGridLayout();
}

// The position is kept twice: singleSlicePaintGL draws m_fSingleSliceLocation, while the record
// supplies the orthographic window and the thickness, which starts at 0.
void CHXMultiVolumeSliceView::addThumbnailForSingleImageMode(float fPosition)
{
    qDeleteAll(m_lstThumbnails);
    m_lstThumbnails.clear();
    m_fSingleSliceLocation = fPosition;
    auto* pImage = new tagSlicerThumbnailImage;
    pImage->dLocation = fPosition;
    m_lstThumbnails.append(pImage);
    updateGridLayout();
}

void CHXMultiVolumeSliceView::removeAllImages()
{
    qDeleteAll(m_lstThumbnails);
    m_lstThumbnails.clear();
    updateGridLayout();
}

// The order matters: the image size feeds the choice of rows and columns, and those feed the
// viewports. Nothing here schedules a repaint, so callers do that themselves.
void CHXMultiVolumeSliceView::updateGridLayout()
{
    if (m_lstThumbnails.isEmpty())
        return;
    calculateImageWidthAndHeight();
    calculateRowsAndCols();
    onLayoutChange();
}

void CHXMultiVolumeSliceView::getImage(QImage& oImage)
{
    makeCurrent();
    update();
    // grabFramebuffer renders the view itself before reading it back, so the result does not wait
    // for the posted update.
    oImage = grabFramebuffer();
}

// Returns null outside the list, which the setters and setUpView rely on for their range check.
// The view keeps ownership of the record.
tagSlicerThumbnailImage* CHXMultiVolumeSliceView::getThumbnailImage(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_lstThumbnails.size())
        return nullptr;
    return m_lstThumbnails[nIndex];
}

// The new record has an empty window and viewport until updateGridLayout runs, so it can neither
// be seen nor sensibly hit before that.
tagSlicerThumbnailImage* CHXMultiVolumeSliceView::addThumbnailImage()
{
    auto* pImage = new tagSlicerThumbnailImage;
    m_lstThumbnails.append(pImage);
    return pImage;
}

void CHXMultiVolumeSliceView::setImageLabel(int nIndex, QString strLabel)
{
    if (tagSlicerThumbnailImage* pImage = getThumbnailImage(nIndex))
        pImage->strLabel = strLabel;
}

void CHXMultiVolumeSliceView::setImageTextColor(int nIndex, int nColor)
{
    if (tagSlicerThumbnailImage* pImage = getThumbnailImage(nIndex))
        pImage->nTextColor = nColor;
}

// Moves one record rather than exchanging two: the records in between shift by one place. Moving 0
// to 2 in A, B, C, D gives B, C, A, D. A target past the end appends, and viewports travel with
// their records until the next layout.
void CHXMultiVolumeSliceView::swapThumbnails(int nFrom, int nTo)
{
    if (nFrom < 0 || nFrom >= m_lstThumbnails.size() || nTo < 0)
        return;
    tagSlicerThumbnailImage* pImage = m_lstThumbnails.takeAt(nFrom);
    m_lstThumbnails.insert(std::min(nTo, int(m_lstThumbnails.size())), pImage);
}

void CHXMultiVolumeSliceView::calculateImageWidthAndHeight()
{
    m_nImageWidth = m_nImageHeight = 1;
    if (!volumeNode())
        return;
    // Scaling by 1000 keeps the proportions of small windows through the cut to int: 0.25 × 0.5
    // becomes 250 × 500 instead of 0 × 0. The lower bound of 1 covers a window without extent.
    m_nImageWidth = std::max(1, int(std::fabs(m_dSliceWindow[1] - m_dSliceWindow[0]) * 1000));
    m_nImageHeight = std::max(1, int(std::fabs(m_dSliceWindow[3] - m_dSliceWindow[2]) * 1000));
}

void CHXMultiVolumeSliceView::calculateRowsAndCols()
{
    sliceviewlayout::rowsAndColumns(m_lstThumbnails.size(), m_nImageWidth, m_nImageHeight, m_nViewWidth,
                                    m_nViewHeight, m_nThumbnailRows, m_nThumbnailCols);
}

float CHXMultiVolumeSliceView::sliceAspect() const
{
    // A window without extent counts as square.
    const double dWidth = m_dSliceWindow[1] - m_dSliceWindow[0];
    const double dHeight = m_dSliceWindow[2] - m_dSliceWindow[3];
    if (dHeight == 0.0 || dWidth == 0.0)
        return 1.0f;
    return float(std::fabs(dWidth / dHeight));
}

// Computes the single-image viewport along with the grid, so switching modes needs no new layout.
// With an empty grid it returns early and leaves the earlier viewports in place.
void CHXMultiVolumeSliceView::onLayoutChange()
{
    if (m_nThumbnailCols == 0 || m_nThumbnailRows == 0)
        return;
    const float fAspect = sliceAspect();
    const QRectF oSingle = sliceviewlayout::singleViewport(m_nViewWidth, m_nViewHeight, fAspect);
    m_fSingleViewport[0] = float(oSingle.x()), m_fSingleViewport[1] = float(oSingle.y());
    m_fSingleViewport[2] = float(oSingle.width()), m_fSingleViewport[3] = float(oSingle.height());
    const QList<QRectF> viewports = sliceviewlayout::gridViewports(m_lstThumbnails.size(), m_nThumbnailRows,
                                                                   m_nThumbnailCols, m_nViewWidth, m_nViewHeight,
                                                                   fAspect);
    for (int i = 0; i < viewports.size() && i < m_lstThumbnails.size(); ++i) {
        tagSlicerThumbnailImage* pImage = m_lstThumbnails[i];
        pImage->fViewport[0] = float(viewports[i].x()), pImage->fViewport[1] = float(viewports[i].y());
        pImage->fViewport[2] = float(viewports[i].width()), pImage->fViewport[3] = float(viewports[i].height());
        for (int k = 0; k < 4; ++k)
            pImage->fOrtho[k] = float(m_dSliceWindow[k]);
    }
}

void CHXMultiVolumeSliceView::onSliderMove(int nValue)
{
    m_nSliderValue = nValue;
    update();
}

void CHXMultiVolumeSliceView::onSignalUpdatePreference()
{
    update();
}

// Sets the projection twice, in OpenGL and in the Singleton, because renderText reads the mirrored
// copy to recover after QPainter. Calling glOrtho directly would leave that copy stale. The
// modelview matrix ends up as identity.
void CHXMultiVolumeSliceView::createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear,
                                            float fFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
    Singleton::getInstance()->glOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CHXMultiVolumeSliceView::createGlViewport(int x, int y, int nWidth, int nHeight)
{
    glViewport(x, y, nWidth, nHeight);
    Singleton::getInstance()->glViewport(x, y, nWidth, nHeight);
}

void CHXMultiVolumeSliceView::setUpView(int nIndex)
{
    const tagSlicerThumbnailImage* pImage = getThumbnailImage(nIndex);
    if (!pImage)
        return;
    createGlViewport(int(pImage->fViewport[0]), int(pImage->fViewport[1]), int(pImage->fViewport[2]),
                     int(pImage->fViewport[3]));
    createGlOrtho(pImage->fOrtho[0], pImage->fOrtho[1], pImage->fOrtho[2], pImage->fOrtho[3], -1.0f, 1000.0f);
}

// Fits the slice window centred into the view without needing a thumbnail. For a window four times
// as wide as high in an 800 × 400 view, the height drops to 200 and the viewport starts at y =
// 100.
void CHXMultiVolumeSliceView::generateViewPorts()
{
    if (m_nViewWidth <= 0 || m_nViewHeight <= 0)
        return;
    const double dHeight = std::fabs(m_dSliceWindow[3] - m_dSliceWindow[2]);
    double a = dHeight == 0.0 ? std::fabs(m_dSliceWindow[1] - m_dSliceWindow[0])
                              : std::fabs(m_dSliceWindow[1] - m_dSliceWindow[0]) / dHeight;
    if (a <= 0)
        a = 1;
    int w = m_nViewWidth, h = m_nViewHeight;
    if (double(m_nViewWidth) / m_nViewHeight < a)
        h = int(std::floor(m_nViewWidth / a));
    else
        w = int(std::floor(m_nViewHeight * a));
    createGlViewport(int((m_nViewWidth - w) * 0.5), int((m_nViewHeight - h) * 0.5), w, h);
    createGlOrtho(float(m_dSliceWindow[0]), float(m_dSliceWindow[1]), float(m_dSliceWindow[2]),
                  float(m_dSliceWindow[3]), -1.0f, 1000.0f);
}

// Covers the view with a quad in a unit projection. That viewport and projection stay in force, so
// a slice drawn next needs its own view set up first.
void CHXMultiVolumeSliceView::paintBackground()
{
    createGlViewport(0, 0, m_nViewWidth, m_nViewHeight);
    createGlOrtho(0, 1, 0, 1, -1, 1);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    const QColor c = oSettings.m_o2DViewBkgColor;
    glColor3f(float(c.redF()), float(c.greenF()), float(c.blueF()));
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
    glPopAttrib();
}

// Expects viewport and projection to be set already. The begin and end calls stay paired even
// without a volume node, so the bracket sits outside the test.
void CHXMultiVolumeSliceView::drawSlice(double dPosition, double dThickness)
{
    volumeslice::beginVolumeDrawing(m_dSliceWindow, m_fTranslation, m_fScale, m_fRotation);
    if (CGLVolume* pNode = volumeNode()) {
        const double dSign = (m_eAxis == X_AXIS_BIT || m_eAxis == Z_AXIS_BIT) ? -1.0 : 1.0;
        glNormal3d(dSign * m_dSlicePlane[0], dSign * m_dSlicePlane[1], dSign * m_dSlicePlane[2]);
        // The position stays in the plane after drawing, so slicePlane() reports the slice drawn
        // last.
        m_dSlicePlane[3] = dPosition;
        if (m_bThickSlice)
            pNode->renderThickSlice(m_eAxis, dPosition, dThickness, m_bMIP ? GL_MAX : GL_FUNC_ADD,
                                    m_bGradientLighting);
        else
            pNode->renderSlice(m_dSlicePlane, GLuint(-1));
    }
    volumeslice::endVolumeDrawing();
}

// Must be called between beginNativePainting and endNativePainting. Matrices, viewport and current
// colour are read first, since QPainter may change OpenGL state once it takes over.
void CHXMultiVolumeSliceView::renderText(QPainter& oPainter, double x, double y, const QString& strText)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(x, y, 0, model, projection, viewport, &wx, &wy, &wz) != GL_TRUE)
        wx = wy = 0;
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    oPainter.endNativePainting();
    oPainter.setPen(QColor::fromRgbF(colour[0], colour[1], colour[2]));
    oPainter.setFont(m_oFont);
    // gluProject counts from the bottom and QPainter from the top: in a view 400 high, a projected
    // y of 5 is drawn at 395.
    oPainter.drawText(QPointF(wx, height() - wy), strText);
    oPainter.beginNativePainting();
    // Puts back the viewport and projection of the current slice from the Singleton, so that later
    // OpenGL drawing, such as the grid outlines, still lands in the same cell.
    const int* v = Singleton::getInstance()->getGlViewPortData();
    const double* o = Singleton::getInstance()->getGLOrthoData();
    glViewport(v[0], v[1], v[2], v[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(o[0], o[1], o[2], o[3], o[4], o[5]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CHXMultiVolumeSliceView::drawLabel(QPainter& oPainter, const tagSlicerThumbnailImage& oImage, double dPosition)
{
    // Writes the position text into the record itself, replacing any label stored there. The cast
    // is valid because the records are created as non-const objects.
    tagSlicerThumbnailImage& oRecord = const_cast<tagSlicerThumbnailImage&>(oImage);
    oRecord.strLabel = QString::number(dPosition, 'f', 2);
    const int* v = Singleton::getInstance()->getGlViewPortData();
    const double* o = m_dSliceWindow;
    const double dWidth = std::max(1, v[2]), dHeight = std::max(1, v[3]);
    const int nTextWidth = m_oFontMetrics.horizontalAdvance(oRecord.strLabel);
    glColor3f(1, 1, 1);
    // Converts pixels into volume units to right-align the text 2 pixels from the edge and 5 above
    // the bottom. With a window from 0 to 10, a viewport 200 wide and a text of 38, x is 10 - 40 ×
    // 10 / 200 = 8.
    renderText(oPainter, o[1] - (nTextWidth + 2) * (o[1] - o[0]) / dWidth, o[2] + 5 * (o[3] - o[2]) / dHeight,
               oRecord.strLabel);
}

// Takes window and thickness from the first record but the position from m_fSingleSliceLocation,
// so the slice can be moved without rebuilding the list. An empty list draws nothing.
void CHXMultiVolumeSliceView::singleSlicePaintGL(QPainter& oPainter)
{
    if (m_lstThumbnails.isEmpty())
        return;
    oPainter.beginNativePainting();
    const tagSlicerThumbnailImage& oFirst = *m_lstThumbnails.first();
    createGlViewport(int(m_fSingleViewport[0]), int(m_fSingleViewport[1]), int(m_fSingleViewport[2]),
                     int(m_fSingleViewport[3]));
    createGlOrtho(oFirst.fOrtho[0], oFirst.fOrtho[1], oFirst.fOrtho[2], oFirst.fOrtho[3], -1, 1000);
    drawSlice(m_fSingleSliceLocation, oFirst.dThickness);
    if (m_bShowSliceLocation)
        drawLabel(oPainter, oFirst, m_fSingleSliceLocation);
    glFlush();
    oPainter.endNativePainting();
}

void CHXMultiVolumeSliceView::gridPaintGL(QPainter& oPainter)
{
    for (int i = 0; i < m_lstThumbnails.size(); ++i) {
        const tagSlicerThumbnailImage& oImage = *m_lstThumbnails[i];
        oPainter.beginNativePainting();
        setUpView(i);
        drawSlice(oImage.dLocation, oImage.dThickness);
        drawLabel(oPainter, oImage, oImage.dLocation);
        const float* o = oImage.fOrtho;
        auto outline = [&](float r, float g, float b) {
            glLineWidth(3.0f);
            glColor3f(r, g, b);
            glBegin(GL_LINE_LOOP);
            glVertex2f(o[0], o[2]);
            glVertex2f(o[1], o[2]);
            glVertex2f(o[1], o[3]);
            glVertex2f(o[0], o[3]);
            glEnd();
        };
        // Exact comparison works because hover and selection copy the record's own value. A
        // selection set from outside must match it exactly too, and reloadThumbnails stores
        // positions rounded to float. The selection is drawn second, so red covers blue.
        if (m_bHovered && m_dHoverLocation == oImage.dLocation)
            outline(0, 0, 1);
        if (m_bSelected && m_dSelectedLocation == oImage.dLocation)
            outline(1, 0, 0);
        glFlush();
        oPainter.endNativePainting();
    }
}

void CHXMultiVolumeSliceView::initializeGL()
{
    // GLEW loads its function pointers from the current context, which Qt has made current before
    // this call.
    glewInit();
    glClearColor(1, 1, 1, 1);
    m_pQuadric = gluNewQuadric();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXMultiVolumeSliceView::resizeGL(int nWidth, int nHeight)
{
    // Remembers the height for the active mode, so single image and grid each keep their own zoom
    // for onUpdateZoomLevel.
    zoomHeight() = float(nHeight);
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
    calculateRowsAndCols();
    onLayoutChange();
    update();
}

void CHXMultiVolumeSliceView::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    QPainter oPainter(this);
    oPainter.fillRect(rect(), Qt::white);
    // Tiny views stay white, as the cell margins would leave little or no room for a slice.
    if (m_nViewWidth < 20 || m_nViewHeight < 20)
        return;
    if (m_bSingleImageMode)
        singleSlicePaintGL(oPainter);
    else
        gridPaintGL(oPainter);
}

int CHXMultiVolumeSliceView::hitTest(const QPoint& oPos) const
{
    const int x = oPos.x();
    // Qt counts y from the top while viewports count from the bottom: in a view 400 high, mouse y
    // 10 becomes 390, which lies in the top row.
    const int y = m_nViewHeight - oPos.y();
    for (int i = 0; i < m_lstThumbnails.size(); ++i) {
        const float* v = m_lstThumbnails[i]->fViewport;
        if (v[0] <= x && x <= v[0] + v[2] && v[1] <= y && y <= v[1] + v[3])
            return i;
    }
    return -1;
}

// The selection is held as a position, not an index, so it survives a rebuilt list containing the
// same position. A click between thumbnails clears it.
void CHXMultiVolumeSliceView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_bSingleImageMode)
        return;
    m_bSelected = false;
    m_dSelectedLocation = 0.0;
    const int nHit = hitTest(pEvent->pos());
    if (nHit >= 0) {
        m_bSelected = true;
        m_dSelectedLocation = m_lstThumbnails[nHit]->dLocation;
    }
    update();
}

void CHXMultiVolumeSliceView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    m_bSelected = false;
    m_dSelectedLocation = 0.0;
    if (!m_bSingleImageMode) {
        const int nHit = hitTest(pEvent->pos());
        if (nHit >= 0) {
            m_bSelected = true;
            m_dSelectedLocation = m_lstThumbnails[nHit]->dLocation;
        }
    }
    // Emitted after the selection is updated, so a receiver can read m_dSelectedLocation. It also
    // fires on a miss and in single-image mode, where m_bSelected is false.
    emit signalDoubleMouseButtonClicked();
}

void CHXMultiVolumeSliceView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bSingleImageMode)
        return;
    m_bHovered = false;
    m_dHoverLocation = 0.0;
    const int nHit = hitTest(pEvent->pos());
    if (nHit >= 0) {
        m_bHovered = true;
        m_dHoverLocation = m_lstThumbnails[nHit]->dLocation;
        update();
    }
}

// The empty override leaves the event accepted, so these key presses do not travel on to the
// parent widget.
void CHXMultiVolumeSliceView::keyPressEvent(QKeyEvent*)
{
    // Keys move nothing in the slice view.
}

// ---- Zoom ---------------------------------------------------------------------------------------

void CHXMultiVolumeSliceView::onClickZoomIn()
{
    makeCurrent();
    GLint nMaxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxTexture);
    // QOpenGLWidget draws into a framebuffer bounded by the driver's limits, so growth stops at 80
    // percent of the largest texture size; 16384 gives 13107. The area test uses 64 bits because
    // width times height could overflow an int.
    const int nLimit = int(std::floor(0.8 * nMaxTexture));
    const int h = height();
    if (h >= nLimit || qint64(width()) * h >= qint64(nLimit) * 1000 || m_nThumbnailRows == 0 ||
        m_nThumbnailCols == 0)
        return;
    int nNew = int(std::floor(h * 1.05));
    const float a = sliceAspect();
    const int W = m_nViewWidth;
    // Once the view's width limits the slice, more height would add only blank space, so zooming
    // stops. The one-column case applies the same test to a cell.
    if (m_bSingleImageMode) {
        if (float(W) / float(std::max(1, m_nViewHeight)) <= a)
            return;
    } else if (m_nThumbnailCols == 1) {
        const float ch = float((m_nViewHeight - 2 * m_nThumbnailRows - 2) / m_nThumbnailRows);
        if (ch > 0 && float(W - 4) / ch <= a)
            return;
    } else {
        const int nColumns = m_nThumbnailCols;
        setUpdatesEnabled(false);
        // While width limits the cells, extra height does not enlarge the slices, so it grows by 1
        // percent steps until a different column count takes over or the limit is reached. Raising
        // the minimum above the current height resizes the widget, which can change rows and
        // columns through resizeGL; hence both are read again.
        for (;;) {
            const int cw = (W - 2 * nColumns - 2) / nColumns;
            const int ch = (nNew - 2 * m_nThumbnailRows - 2) / m_nThumbnailRows;
            if (ch <= 0 || !(a > float(cw) / float(ch)) || nNew >= nLimit)
                break;
            nNew = int(std::floor(nNew * 1.01));
            setMinimumHeight(nNew);
            if (m_nThumbnailCols != nColumns)
                break;
        }
    }
    // The early returns above all happen before updates are switched off, so every path that
    // disabled them passes here.
    setUpdatesEnabled(true);
    zoomHeight() = float(nNew);
    setMinimumHeight(nNew);
}

void CHXMultiVolumeSliceView::onClickZoomOut()
{
    int nNew = int(std::floor(height() * 0.95));
    setUpdatesEnabled(false);
    zoomHeight() = float(nNew);
    // Lowering the minimum merely permits a smaller widget; the shrinking itself is left to the
    // surrounding layout.
    setMinimumHeight(nNew);
    updateGridLayout();
    if (m_nThumbnailRows > 0 && m_nThumbnailCols >= 2) {
        const int nColumns = m_nThumbnailCols;
        const float a = sliceAspect();
        // Mirrors the zoom-in loop: as long as width limits the cells, losing height removes blank
        // space without shrinking the slices. Rounding down takes off at least 1 per step, so the
        // loop ends.
        for (;;) {
            const int cw = (m_nViewWidth - 2 * nColumns - 2) / nColumns;
            const int ch = (nNew - 2 * m_nThumbnailRows - 2) / m_nThumbnailRows;
            if (ch <= 0 || !(a > float(cw) / float(ch)) || nNew <= 1)
                break;
            nNew = int(std::floor(nNew * 0.99));
            zoomHeight() = float(nNew);
            setMinimumHeight(nNew);
            updateGridLayout();
            if (m_nThumbnailCols != nColumns)
                break;
        }
    }
    setUpdatesEnabled(true);
    zoomHeight() = float(nNew);
    setMinimumHeight(nNew);
    updateGridLayout();
}

// Makes the view at least as tall as its parent. Without a parent the minimum height stays as it
// is.
void CHXMultiVolumeSliceView::onClickZoomReset()
{
    if (QWidget* pParent = parentWidget())
        setMinimumHeight(pParent->height());
    updateGridLayout();
}

// Applies the height remembered for the current mode, so m_bSingleImageMode has to be switched
// before the call. The initial -1 is below any parent height and leads to a reset.
void CHXMultiVolumeSliceView::onUpdateZoomLevel()
{
    const int nParent = parentWidget() ? parentWidget()->height() : 0;
    if (zoomHeight() >= float(nParent))
        setMinimumHeight(int(zoomHeight()));
    else
        onClickZoomReset();
}
