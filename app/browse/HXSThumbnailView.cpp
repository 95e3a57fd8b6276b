/*
 * Paints either the copied picture or a message with fixed-function OpenGL calls, from the state
 * the two setters leave behind. A new picture ends a message and a message ends a picture, and
 * both request a repaint. paintGL tests the message first and otherwise asks pictureLayout for the
 * two boxes. resizeGL stores the size on which both are centred. Once the pixels are in m_oPixels,
 * the image pointer is only tested for null.
 */
#include "browse/HXSThumbnailView.h"

#include "hxtoolkit/gl/GlProjection.h"
#include "hxtoolkit/gl/GlText.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <GL/gl.h>

#include <cstring>

CHXSThumbnailView::CHXSThumbnailView(QWidget* parent) : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

CHXSThumbnailView::~CHXSThumbnailView() = default;

void CHXSThumbnailView::setImage(QImage* pImage)
{
    // No image: the picture goes from the next repaint on; a message stays.
    if (!pImage || pImage->isNull()) {
        m_pImage = nullptr;
        return;
    }
    m_bShowMessage = false;
    m_pImage = pImage;
    m_nImageWidth = m_pImage->width();
    m_nImageHeight = m_pImage->height();
    const QImage oRgba =
        m_pImage->format() == QImage::Format_RGBA8888 ? *m_pImage : m_pImage->convertToFormat(QImage::Format_RGBA8888);
    // Rows of 4-byte pixels are already 4-aligned: one copy of the whole buffer, into the buffer
    // of the last picture when it fits (a fresh one per picture costs page faults).
    const int nBytes = int(oRgba.sizeInBytes());
    if (m_oPixels.size() != nBytes)
        m_oPixels.resize(nBytes);
    std::memcpy(m_oPixels.data(), oRgba.constBits(), size_t(nBytes));
    update();
}

void CHXSThumbnailView::showMessage(const QString& strMessage)
{
    m_bShowMessage = true;
    m_strMessage = strMessage;
    m_pImage = nullptr;
    update();
}

void CHXSThumbnailView::pictureLayout(int nViewWidth, int nViewHeight, int nImageWidth, int nImageHeight,
                                      QRect* pOutline, QRect* pViewport)
{
    *pOutline = QRect();
    *pViewport = QRect();
    if (nImageHeight <= 0 || nImageWidth <= 0)
        return;
    const float fAspect = float(nImageWidth) / float(nImageHeight);
    // Start from the height that fits the shorter side and shrink it until the width fits too. A
    // 200 x 100 image in a 100 x 100 view starts at a = 94, b = 188 and stops at a = 48, b = 96,
    // the first b below 97. The outline then runs from (2, 26) to (98, 74), and the viewport is 88
    // x 44 at (4, 28).
    int a = qMin(nViewWidth, nViewHeight) - 6;
    int b = int(float(a) * fAspect);
    while (b >= nViewWidth - 3 && a > 0) {
        --a;
        b = int(float(a) * fAspect);
    }
    if (a <= 4)
        return;
    const int dx = qMax(1, (nViewWidth - b) / 2);
    const int dy = qMax(1, (nViewHeight - a) / 2);
    *pOutline = QRect(QPoint(dx, dy), QPoint(dx + b, dy + a));
    const int g = int(float(a - 4) * fAspect);
    *pViewport = QRect(dx + 2, dy + 2, g, a - 4);
}

void CHXSThumbnailView::createGlViewport(int x, int y, int width, int height)
{
    hxgl::setRecordedViewport(x, y, width, height);
}

void CHXSThumbnailView::createGlOrtho(double left, double right, double bottom, double top)
{
    hxgl::setRecordedOrtho(left, right, bottom, top);
}

void CHXSThumbnailView::initializeGL()
{
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXSThumbnailView::resizeGL(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    createGlViewport(0, 0, width, height);
    createGlOrtho(0.0, width, 0.0, height);
    update();
}

void CHXSThumbnailView::paintGL()
{
    // The frame buffer object of the widget may be new: set the state the drawing relies on.
    glClearColor(1.f, 1.f, 1.f, 1.f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    createGlViewport(0, 0, m_nWidth, m_nHeight);
    createGlOrtho(0.0, m_nWidth, 0.0, m_nHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Each way out below pops this push; a path without the pop would fill the attribute stack
    // after some repaints.
    glPushAttrib(0xFFFFF);
    glFrontFace(GL_CW);
    if (m_bShowMessage) {
        const QFont oFont;
        const QRect oBounds = QFontMetrics(oFont).boundingRect(m_strMessage);
        glColor3f(0.f, 0.f, 0.f);
        renderText(m_nWidth / 2 - oBounds.width() / 2, m_nHeight / 2 + oBounds.height() / 2, m_strMessage, oFont);
        glFlush();
        glPopAttrib();
        return;
    }
    QRect oOutline;
    QRect oViewport;
    pictureLayout(m_nWidth, m_nHeight, m_nImageWidth, m_nImageHeight, &oOutline, &oViewport);
    if (!m_pImage || oOutline.isNull() || m_oPixels.isEmpty()) {
        glPopAttrib();
        return;
    }
    const int dx = oOutline.left();
    const int dy = oOutline.top();
    // The outline was built from two corner points, so right minus left gives back b itself, not a
    // width one larger.
    const int b = oOutline.right() - dx;
    const int a = oOutline.bottom() - dy;
    glColor3f(0.f, 0.f, 0.f);
    // The corners run counter-clockwise with the origin at the bottom left. With clockwise as the
    // front, the polygon shows its back, so line mode leaves just an outline.
    glPolygonMode(GL_BACK, GL_LINE);
    glFrontFace(GL_CW);
    glBegin(GL_POLYGON);
    glVertex2i(dx, dy);
    glVertex2i(dx + b, dy);
    glVertex2i(dx + b, dy + a);
    glVertex2i(dx, dy + a);
    glEnd();
    // The viewport must change before the raster position is set: (0, 0) is mapped through the
    // current viewport, which puts the first pixel at the picture's bottom left corner.
    createGlViewport(oViewport.x(), oViewport.y(), oViewport.width(), oViewport.height());
    glRasterPos2i(0, 0);
    // The zoom is viewport size over image size: 88 / 200 = 0.44 across and 44 / 100 = 0.44 up in
    // the example of pictureLayout.
    glPixelZoom(float(oViewport.width()) / float(m_nImageWidth), float(oViewport.height()) / float(m_nImageHeight));
    glDrawPixels(m_nImageWidth, m_nImageHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_oPixels.constData());
    glPixelZoom(1.f, 1.f);
    glFlush();
    glPopAttrib();
}

void CHXSThumbnailView::renderText(int x, int y, const QString& strText, const QFont& oFont)
{
    double dWinX = 0.0;
    double dWinY = 0.0;
    if (hxgl::widgetPosition(x, y, 0.0, height(), &dWinX, &dWinY))
        hxgl::paintTextInCurrentColour(this, int(dWinX), int(dWinY), strText, oFont);
}

void CHXSThumbnailView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!m_bShowMessage && m_pImage)
        emit doubleClicked();
    QOpenGLWidget::mouseDoubleClickEvent(pEvent);
}

void CHXSThumbnailView::keyPressEvent(QKeyEvent* pEvent)
{
    // The event is passed on by pointer and belongs to its sender, so a receiver must use it
    // during the signal and not keep it.
    emit keyPressed(pEvent);
}
