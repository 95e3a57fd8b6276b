/*
 * Shows an image centred in an OpenGL widget, with a crop rectangle and named points on top, and
 * lets the user draw or drag the crop. Drawing and mouse code share display coordinates, whose
 * origin is the image's lower left corner with y pointing up. The crop is held twice: in display
 * pixels for drawing and dragging, and as fractions of the image, from which layoutFor rebuilds
 * the pixels after a resize. Mouse events go through mapToDisplay, then doSelection finds a handle
 * and updateHandle moves it; the release stores the fractions and emits cropChanged.
 */
#include "structuredlight/SLImageView.h"

#include "hximage/CILImage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

float trunc0(float f)
{
    return std::trunc(f);
}

} // namespace

CSLImageView::CSLImageView(QWidget* pParent, const char* pszName)
    : QOpenGLWidget(pParent)
{
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
}

CSLImageView::~CSLImageView()
{
    makeCurrent();
    m_mapConstraints.clear();
    doneCurrent();
}

// Only the pointer is kept, so the image must outlive its use here or be replaced first. With
// null, paintGL clears the background and draws nothing else.
void CSLImageView::setImage(CILImage* pImage)
{
    m_pImage = pImage;
    initRects();
    update();
}

// The crop pixels are rebuilt from the fractions, not scaled from the old pixels, so repeated
// resizing adds no rounding drift. An x1 of 0.25 is 100 at a display width of 400 and 200 at 800.
void CSLImageView::layoutFor(int nWidth, int nHeight)
{
    m_nWidgetWidth = nWidth;
    m_nWidgetHeight = nHeight;
    initRects();
    if (m_bCropValid) {
        m_cropPixels[0] = m_cropNormalised.x1 * m_fDisplayWidth;
        m_cropPixels[1] = m_cropNormalised.y1 * m_fDisplayHeight;
        m_cropPixels[2] = m_cropNormalised.x2 * m_fDisplayWidth;
        m_cropPixels[3] = m_cropNormalised.y2 * m_fDisplayHeight;
    }
}

// Fits the image into the widget less its margins and centres it. With a widget of 420 x 320, a
// margin of 10 and an image of 200 x 100, the area is 400 x 300 and the scale 2, so the display is
// 400 x 200, padY is 50 and the origin is (10, 60). m_imageRect is measured from the margin, the
// origin from the widget's corner.
void CSLImageView::initRects()
{
    if (!m_pImage || m_pImage->getWidth() <= 0 || m_pImage->getHeight() <= 0)
        return;
    const float W = float(m_pImage->getWidth()), H = float(m_pImage->getHeight());
    const float m = m_fMargin;
    const float aw = m_nWidgetWidth - 2 * m, ah = m_nWidgetHeight - 2 * m;
    // The smaller of the two scales wins, so the whole image fits and keeps its proportions.
    float s = std::fabs(aw) / W;
    if (std::fabs(ah) < s * H)
        s = std::fabs(ah) / H;
    const float padX = (std::fabs(aw) - std::fabs(float(s * W))) * 0.5f;
    const float padY = (std::fabs(ah) - std::fabs(float(s * H))) * 0.5f;
    m_imageRect[0] = padX;
    m_imageRect[1] = padY;
    m_imageRect[2] = aw - padX;
    m_imageRect[3] = ah - padY;
    m_fDisplayWidth = std::fabs(m_imageRect[2] - m_imageRect[0]);
    m_fDisplayHeight = std::fabs(m_imageRect[3] - m_imageRect[1]);
    m_fImageOriginX = m + padX;
    m_fImageOriginY = m + padY;
}

tag_hxscord CSLImageView::normaliseCropRect(tag_hxscord o) const
{
    // Before the first layout the display has no size; an empty rectangle is returned instead of
    // dividing by zero.
    if (m_fDisplayWidth <= 0 || m_fDisplayHeight <= 0)
        return tag_hxscord{0, 0, 0, 0};
    return tag_hxscord{o.x1 / m_fDisplayWidth, o.y1 / m_fDisplayHeight, o.x2 / m_fDisplayWidth, o.y2 / m_fDisplayHeight};
}

tag_hxscord CSLImageView::UnNormaliseCropRect(tag_hxscord o) const
{
    return tag_hxscord{o.x1 * m_fDisplayWidth, o.y1 * m_fDisplayHeight, o.x2 * m_fDisplayWidth, o.y2 * m_fDisplayHeight};
}

// Takes the crop as fractions. A rectangle without width or height still enables the mode but
// leaves no valid crop, so an editable view waits for the user to draw one. bEditable governs
// drawing and discarding a crop; existing handles can be dragged without it. Disabling emits no
// signal.
void CSLImageView::setCropEnable(tag_hxscord& oRect, bool bEnable, bool bEditable)
{
    m_bCropEnable = bEnable;
    m_bCropEditable = bEditable;
    if (!bEnable) {
        m_bCropValid = false;
        unsetCursor();
        setMouseTracking(false);
        update();
        return;
    }
    setCursor(bEditable ? Qt::CrossCursor : Qt::ArrowCursor);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change when hovering over a handle.
    setMouseTracking(true);
    m_cropNormalised = oRect;
    // The two y values are mirrored but not swapped: 0.1 and 0.9 become 0.9 and 0.1, which puts y1
    // above y2 on the display.
    if (m_bImageFlipped) {
        m_cropNormalised.y1 = 1.0f - oRect.y1;
        m_cropNormalised.y2 = 1.0f - oRect.y2;
    }
    if (oRect.x2 != oRect.x1 && oRect.y2 != oRect.y1) {
        const tag_hxscord p = UnNormaliseCropRect(m_cropNormalised);
        m_cropPixels[0] = p.x1;
        m_cropPixels[1] = p.y1;
        m_cropPixels[2] = p.x2;
        m_cropPixels[3] = p.y2;
        m_bCropValid = true;
        emit cropChanged(true);
    } else {
        m_bCropValid = false;
        std::fill(m_cropPixels, m_cropPixels + 4, 0.0f);
        emit cropChanged(false);
    }
    update();
}

// With a mirror on, dragging one side moves the opposite side by the same amount the other way;
// updateHandle applies this.
void CSLImageView::setCropMirror(bool bHorizontal, bool bVertical)
{
    m_bMirrorX = bHorizontal;
    m_bMirrorY = bVertical;
}

void CSLImageView::setImageFlipped(bool bFlipped)
{
    // Mirroring twice gives back the old values, so a repeated call with the same state must not
    // reach the lines below.
    if (bFlipped == m_bImageFlipped)
        return;
    m_bImageFlipped = bFlipped;
    m_cropNormalised.y1 = 1.0f - m_cropNormalised.y1;
    m_cropNormalised.y2 = 1.0f - m_cropNormalised.y2;
}

// The point is in image pixels and must lie strictly inside, so 0 and the full width or height are
// refused. The image has to be set before any point is added.
bool CSLImageView::addConstraint(const QString& strName, const Coord2d& oPoint)
{
    if (!m_pImage || !(oPoint.x > 0 && oPoint.x < m_pImage->getWidth() && oPoint.y > 0 && oPoint.y < m_pImage->getHeight()))
        return false;
    m_mapConstraints.insert(strName, oPoint);
    return true;
}

// Converts image pixels to display pixels; callers make sure that there is an image. With an image
// height of 100 and a display height of 200, y = 25 becomes 50, or 150 when flipped.
void CSLImageView::constraintInDisplay(const Coord2d& oPoint, int& nX, int& nY) const
{
    const double W = double(m_pImage->getWidth()), H = double(m_pImage->getHeight());
    nX = int((oPoint.x / W) * std::trunc(m_fDisplayWidth));
    nY = m_bImageFlipped ? int(m_fDisplayHeight - (oPoint.y / H) * m_fDisplayHeight)
                         : int(m_fDisplayHeight * (oPoint.y / H));
}

void CSLImageView::initializeGL()
{
    glClearColor(0.6745098f, 0.65882355f, 0.6f, 1.0f);
    // Pixel rows are read without padding. With OpenGL's default alignment of 4, a row of 5 bytes
    // would be taken to occupy 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void CSLImageView::resizeGL(int w, int h)
{
    layoutFor(w, h);
}

void CSLImageView::paintGL()
{
    if (!isVisible())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_pImage)
        return;
    // OpenGL's viewport counts device pixels while the layout uses widget pixels, so on a screen
    // with ratio 2 an origin of 10 becomes 20.
    const qreal dRatio = devicePixelRatioF();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(GLint(m_fImageOriginX * dRatio), GLint(m_fImageOriginY * dRatio), GLsizei(m_fDisplayWidth * dRatio),
               GLsizei(m_fDisplayHeight * dRatio));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit now equals one display pixel, so the crop and the points can be drawn with their
    // stored coordinates.
    glOrtho(0, m_fDisplayWidth, 0, m_fDisplayHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both quotients give the same scale, as the layout keeps the proportions. The zoom works in
    // device pixels: 200 / 100 = 2, times a ratio of 2, gives 4.
    const float z = (m_fDisplayWidth > m_fDisplayHeight ? m_fDisplayHeight / float(m_pImage->getHeight())
                                                        : m_fDisplayWidth / float(m_pImage->getWidth()))
                    * float(dRatio);
    // The raster position is transformed by the current matrices, so it must be set after them; it
    // then marks the image's lower left corner.
    glRasterPos2f(0, 0);
    glPixelZoom(z, z);
    m_pImage->display(m_bImageFlipped ? 1 : 0);
    glPixelZoom(1, 1);
    // Drawn after the image, so that the overlays lie on top of it.
    if (m_bCropValid) {
        drawCropRect(GL_RENDER);
        drawCropPoints(GL_RENDER);
    }
    drawConstraints(GL_RENDER);
    glPopAttrib();
    glFlush();
}

void CSLImageView::drawCropRect(unsigned int)
{
    glColor3f(0, 1, 0);
    glLineStipple(3, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    glBegin(GL_LINE_LOOP);
    glVertex2f(m_cropPixels[0], m_cropPixels[1]);
    glVertex2f(m_cropPixels[2], m_cropPixels[1]);
    glVertex2f(m_cropPixels[2], m_cropPixels[3]);
    glVertex2f(m_cropPixels[0], m_cropPixels[3]);
    glEnd();
    glLineWidth(1);
    glDisable(GL_LINE_STIPPLE);
}

// Draws four corners and four side centres, for display or for picking. In picking mode the number
// of each point comes back from doSelection as the handle, so it must match tag_ecrop_handle. The
// corners come first: where points overlap on a small crop, the first hit is taken and a corner
// wins over a side.
void CSLImageView::drawCropPoints(unsigned int nMode)
{
    glPushAttrib(GL_ENABLE_BIT);
    const float x1 = m_cropPixels[0], y1 = m_cropPixels[1], x2 = m_cropPixels[2], y2 = m_cropPixels[3];
    const float mx = x1 + (x2 - x1) * 0.5f, my = y1 + (y2 - y1) * 0.5f;
    const struct {
        int nName;
        float x, y;
    } aPoints[8] = {{1, x1, y1}, {3, x2, y2}, {2, x2, y1}, {4, x1, y2}, {5, mx, y1}, {6, x2, my}, {7, mx, y2}, {8, x1, my}};
    if (nMode == GL_SELECT) {
        glInitNames();
        // glLoadName replaces the top of the name stack and fails on an empty one, so one entry is
        // pushed first.
        glPushName(0);
    }
    glColor3f(0, 1, 0);
    glPointSize(5);
    for (const auto& p : aPoints) {
        if (nMode == GL_SELECT)
            glLoadName(GLuint(p.nName));
        // Names cannot be changed between glBegin and glEnd, so each point gets its own pair.
        glBegin(GL_POINTS);
        glVertex2f(p.x, p.y);
        glEnd();
    }
    glPopAttrib();
}

void CSLImageView::drawConstraints(unsigned int nMode)
{
    glPushAttrib(GL_ENABLE_BIT);
    if (nMode == GL_SELECT)
        glInitNames();
    glColor3f(1, 0, 0);
    glPointSize(5);
    if (!m_mapConstraints.isEmpty()) {
        QFont oFont = QGuiApplication::font();
        oFont.setPointSize(9);
        for (auto it = m_mapConstraints.cbegin(); it != m_mapConstraints.cend(); ++it) {
            int px = 0, py = 0;
            constraintInDisplay(it.value(), px, py);
            glBegin(GL_POINTS);
            glVertex2f(float(px), float(py));
            glEnd();
            // The label starts 6 pixels to the right of its point and takes the current red from
            // OpenGL's state.
            if (nMode != GL_SELECT)
                renderText(px + 6, py, 0, it.key(), oFont, 2000);
        }
    }
    glPopAttrib();
}

// Draws text with QPainter at a position given in display coordinates. gluProject yields device
// pixels counted from the bottom, whereas QPainter wants widget pixels from the top: with a height
// of 300, a ratio of 2 and wy = 400, the result is 300 - 200 = 100.
void CSLImageView::renderText(double x, double y, double, const QString& strText, const QFont& oFont, int)
{
    GLdouble aModel[16], aProjection[16];
    GLint aViewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, aModel);
    glGetDoublev(GL_PROJECTION_MATRIX, aProjection);
    glGetIntegerv(GL_VIEWPORT, aViewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0, aModel, aProjection, aViewport, &wx, &wy, &wz);
    const qreal dRatio = devicePixelRatioF();
    wx /= dRatio;
    wy = (geometry().bottom() - geometry().top() + 1) - wy / dRatio;
    GLfloat aColor[4];
    glGetFloatv(GL_CURRENT_COLOR, aColor);
    // QPainter changes OpenGL state. The attributes and both matrices are saved, since
    // drawConstraints goes on with the next point straight after; glPushAttrib alone does not save
    // the matrix contents.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    QPainter oPainter(this);
    oPainter.beginNativePainting();
    oPainter.endNativePainting();
    oPainter.setPen(QColor(int(aColor[0] * 255), int(aColor[1] * 255), int(aColor[2] * 255), int(aColor[3] * 255)));
    oPainter.setFont(oFont);
    oPainter.drawText(int(wx), int(wy), strText);
    oPainter.beginNativePainting();
    oPainter.end();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Qt counts y downwards and the display upwards. With a height of 320, an origin of 60 and the
// mouse at 100, dY is 320 - 100 - 60 = 160. The result can lie outside the image, so callers check
// the range.
void CSLImageView::mapToDisplay(QMouseEvent* pEvent, double& dX, double& dY)
{
    // The drawn image starts at the origin; one display pixel is one widget pixel.
    dX = std::round(pEvent->localPos().x()) - m_fImageOriginX;
    dY = (height() - std::round(pEvent->localPos().y())) - m_fImageOriginY;
}

// Finds the handle under the mouse with OpenGL's selection mode: the points are redrawn into a
// window of 10 x 10 widget pixels around the mouse, and those that fall inside leave a hit record.
// It runs outside paintGL, so it makes the context current itself.
tag_ecrop_handle CSLImageView::doSelection(QMouseEvent* pEvent)
{
    if (!m_bCropEnable || !m_bCropValid)
        return HANDLE_NONE;
    makeCurrent();
    GLuint aBuffer[100];
    // The buffer must be set before selection mode starts. Eight points with four entries each
    // need at most 32 of the 100.
    glSelectBuffer(100, aBuffer);
    const qreal dRatio = devicePixelRatioF();
    GLint aViewport[4] = {GLint(m_fImageOriginX * dRatio), GLint(m_fImageOriginY * dRatio),
                          GLint(m_fDisplayWidth * dRatio), GLint(m_fDisplayHeight * dRatio)};
    glViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    // The pick matrix has to be multiplied in before the projection, so that it enlarges the area
    // around the mouse.
    gluPickMatrix(std::round(pEvent->localPos().x()) * dRatio, (height() - std::round(pEvent->localPos().y())) * dRatio,
                  10 * dRatio, 10 * dRatio, aViewport);
    glOrtho(0, m_fDisplayWidth, 0, m_fDisplayHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawCropPoints(GL_SELECT);
    const GLint nHits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    doneCurrent();
    // A record holds the number of names, two depths and then the names, so entry 3 is the name of
    // the first hit. An overflow gives a negative count and ends as no handle.
    if (nHits > 0 && aBuffer[0] > 0)
        return static_cast<tag_ecrop_handle>(aBuffer[3]);
    return HANDLE_NONE;
}

void CSLImageView::cursorFor(tag_ecrop_handle eHandle)
{
    // Opposite handles share a cursor. The diagonals fit a crop whose y1 is above y2, where handle
    // 1 is the upper left corner and handle 3 the lower right.
    switch (eHandle) {
    case HANDLE_1:
    case HANDLE_3:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case HANDLE_2:
    case HANDLE_4:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case HANDLE_5:
    case HANDLE_7:
        setCursor(Qt::SizeVerCursor);
        break;
    case HANDLE_6:
    case HANDLE_8:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        setCursor(m_bCropEditable ? Qt::CrossCursor : Qt::ArrowCursor);
    }
}

// A handle under the mouse is tried first; only when there is none does a left click inside the
// image start a new rectangle.
void CSLImageView::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_bCropEnable) {
        double px = 0, py = 0;
        mapToDisplay(pEvent, px, py);
        m_eHandle = HANDLE_NONE;
        bool bDone = false;
        if (pEvent->button() == Qt::LeftButton) {
            const tag_ecrop_handle eHandle = doSelection(pEvent);
            if (eHandle != HANDLE_NONE) {
                updateHandle(eHandle, int(px), int(py));
                m_eHandle = eHandle;
                bDone = true;
            }
        }
        if (!bDone && m_bCropEditable && pEvent->button() == Qt::LeftButton && px > 0 && px <= m_fDisplayWidth && py > 0
            && py < m_fDisplayHeight) {
            // The rectangle starts with no size but counts as valid, so that it is drawn while it
            // grows; the release decides whether it stays.
            m_bCropValid = true;
            m_bRubberBand = true;
            m_cropPixels[0] = m_cropPixels[2] = float(px);
            m_cropPixels[1] = m_cropPixels[3] = float(py);
            update();
        }
    }
    QOpenGLWidget::mousePressEvent(pEvent);
}

void CSLImageView::mouseMoveEvent(QMouseEvent* pEvent)
{
    double px = 0, py = 0;
    mapToDisplay(pEvent, px, py);
    if (m_bCropEnable && m_bCropValid) {
        // A held handle follows the mouse. With neither a handle nor a new rectangle in progress,
        // the move only updates the cursor.
        if (m_eHandle != HANDLE_NONE)
            updateHandle(m_eHandle, int(px), int(py));
        else if (!m_bRubberBand)
            cursorFor(doSelection(pEvent));
    }
    // Outside the image the corner stays at its last position inside.
    if (m_eHandle == HANDLE_NONE && m_bCropEditable && m_bCropEnable && m_bCropValid && m_bRubberBand
        && (pEvent->buttons() & Qt::LeftButton) && px > 0 && px <= m_fDisplayWidth && py > 0 && py < m_fDisplayHeight) {
        m_cropPixels[2] = float(px);
        m_cropPixels[3] = float(py);
        update();
    }
    QOpenGLWidget::mouseMoveEvent(pEvent);
}

void CSLImageView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_bCropEnable && pEvent->button() == Qt::LeftButton) {
        m_bRubberBand = false;
        if (m_bCropValid) {
            // A difference above 5 pixels in one direction is enough to keep the crop. A drag of 3
            // by 4 pixels counts as a click and, in an editable view, removes it.
            if (std::fabs(m_cropPixels[0] - m_cropPixels[2]) > 5 || std::fabs(m_cropPixels[1] - m_cropPixels[3]) > 5) {
                m_cropNormalised = normaliseCropRect(
                    tag_hxscord{m_cropPixels[0], m_cropPixels[1], m_cropPixels[2], m_cropPixels[3]});
            } else if (m_bCropEditable) {
                m_bCropValid = false;
                std::fill(m_cropPixels, m_cropPixels + 4, 0.0f);
                m_cropNormalised = tag_hxscord{0, 0, 0, 0};
                update();
            }
        }
        setCursor(m_bCropEditable ? Qt::CrossCursor : Qt::ArrowCursor);
        m_eHandle = HANDLE_NONE;
        emit cropChanged(m_bCropValid);
    }
    QOpenGLWidget::mouseReleaseEvent(pEvent);
}

void CSLImageView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    makeCurrent();
    QOpenGLWidget::mouseDoubleClickEvent(pEvent);
}

// Works out the moved rectangle in n and takes it over only if it is accepted. The mirror helpers
// read the old sides, so they do not depend on the order of the assignments. With x1 = 100, x2 =
// 300 and horizontal mirroring, dragging handle 1 to 120 gives n[0] = 120 and n[2] = 300 - 20 =
// 280.
void CSLImageView::updateHandle(tag_ecrop_handle eHandle, int x, int y)
{
    if (eHandle == HANDLE_NONE || x <= 0 || y <= 0 || x > m_fDisplayWidth || y >= m_fDisplayHeight)
        return;
    const float x1 = m_cropPixels[0], y1 = m_cropPixels[1], x2 = m_cropPixels[2], y2 = m_cropPixels[3];
    float n[4] = {x1, y1, x2, y2};
    const auto mirrorX2 = [&](float fFrom) {
        const float v = x2 - trunc0(float(x) - fFrom);
        // A mirrored side that would leave the image stays where it was, while the dragged side
        // still moves. The other three helpers work alike.
        if (m_bMirrorX && v < m_fDisplayWidth)
            n[2] = v;
    };
    const auto mirrorX1 = [&](float fFrom) {
        const float v = x1 - trunc0(float(x) - fFrom);
        if (m_bMirrorX && v > 0)
            n[0] = v;
    };
    const auto mirrorY2 = [&](float fFrom) {
        const float v = y2 - trunc0(float(y) - fFrom);
        if (m_bMirrorY && v > 0)
            n[3] = v;
    };
    const auto mirrorY1 = [&](float fFrom) {
        const float v = y1 - trunc0(float(y) - fFrom);
        if (m_bMirrorY && v < m_fDisplayHeight)
            n[1] = v;
    };
    switch (eHandle) {
    case HANDLE_1:
        n[0] = float(x), n[1] = float(y);
        mirrorX2(x1), mirrorY2(y1);
        break;
    case HANDLE_2:
        n[2] = float(x), n[1] = float(y);
        mirrorX1(x2), mirrorY2(y1);
        break;
    case HANDLE_3:
        n[2] = float(x), n[3] = float(y);
        mirrorX1(x2), mirrorY1(y2);
        break;
    case HANDLE_4:
        n[0] = float(x), n[3] = float(y);
        mirrorX2(x1), mirrorY1(y2);
        break;
    case HANDLE_5:
        n[1] = float(y);
        mirrorY2(y1);
        break;
    case HANDLE_6:
        n[2] = float(x);
        mirrorX1(x2);
        break;
    case HANDLE_7:
        n[3] = float(y);
        mirrorY1(y2);
        break;
    case HANDLE_8:
        n[0] = float(x);
        mirrorX2(x1);
        break;
    default:
        break;
    }
    cursorFor(eHandle);
    bool bAccepted = true;
    // With mirroring on, every named point must stay strictly inside the crop, with y2 as the
    // lower and y1 as the upper side. One point outside rejects the whole move and the previous
    // rectangle stays.
    if ((m_bMirrorX || m_bMirrorY) && m_pImage) {
        for (const Coord2d& oPoint : m_mapConstraints) {
            int px = 0, py = 0;
            constraintInDisplay(oPoint, px, py);
            if (!(n[0] < px && px < n[2] && n[3] < py && py < trunc0(n[1]))) {
                bAccepted = false;
                break;
            }
        }
    }
    if (bAccepted)
        std::copy(n, n + 4, m_cropPixels);
    update();
}
