/*
 * Shows a picture in the largest centred square of an OpenGL widget, with a legend over it, and
 * lets the user paint numbered channels onto it. The base view owns the flipped RGBA copy that
 * paintGL sends to GL, and getImagePixel turns a mouse position back into a column and row counted
 * from the top. The painting view adds an untouched second copy and one set of channels per pixel:
 * mouse events reach drawMask, which fills the sets and has redrawPixel blend the pen colours into
 * the shown copy. A picture must be set before a pen gets a size or paint is laid down.
 */
#include "hxcore/views/HXSQImageView.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/gl/Singleton.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "GLText_p.h"

namespace {
// The picture as the views keep it: RGBA bytes, rows bottom-up.
QImage glOrder(const QImage& image)
{
    // The format matches the GL_RGBA, GL_UNSIGNED_BYTE call in paintGL, and four bytes per pixel
    // keep the rows on the 4-byte alignment set in initializeGL. The flip puts the top row last,
    // since glDrawPixels starts at the bottom.
    return image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
}
} // namespace

// ---- CHXSQImageView ------------------------------------------------------------------------------

CHXSQImageView::CHXSQImageView(QWidget* pParent)
    : QOpenGLWidget(pParent)
{
    // Runs once the event loop is reached; with the view as context object, the call is dropped if
    // the view is destroyed first.
    QTimer::singleShot(0, this, [this]() { update(); });
    if (CHXPreferenceSignal* pSignal = CHXPreference::getSignalHandler())
        connect(pSignal, SIGNAL(updatePreferenceSetting()), this, SLOT(onSignalUpdatePreference()));
}

CHXSQImageView::~CHXSQImageView()
{
    delete m_pImage;
}

void CHXSQImageView::setImage(QImage image)
{
    // A pointer taken earlier from getImage() dangles after this.
    delete m_pImage;
    m_pImage = new QImage(glOrder(image));
    // Works out the zoom for the new picture at the last known widget size; resizeGL also requests
    // the repaint.
    resizeGL(m_nWidgetWidth, m_nWidgetHeight);
}

void CHXSQImageView::setLabelList(const QList<QPair<QString, QColor>>& lstLabels)
{
    if (&lstLabels == &m_lstLegend)
        return;
    m_lstLegend = lstLabels;
}

void CHXSQImageView::refreshView()
{
    update();
    resizeGL(m_nWidgetWidth, m_nWidgetHeight);
}

void CHXSQImageView::onSignalUpdatePreference()
{
    update();
}

void CHXSQImageView::initializeGL()
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CHXSQImageView::resizeGL(int w, int h)
{
    // The size is kept even without a context, because setImage and refreshView pass it in again
    // later.
    m_nWidgetWidth = w;
    m_nWidgetHeight = h;
    const int side = std::min(w, h);
    const int imageW = m_pImage ? m_pImage->width() : 0;
    const int imageH = m_pImage ? m_pImage->height() : 0;
    // Without a picture (or with an empty one) there is nothing to scale.
    m_fZoom = imageW > 0 ? float(side) / imageW : 0.0f;
    m_nScaledWidth = int(imageW * m_fZoom);
    m_nScaledHeight = int(imageH * m_fZoom);
    // Before the widget is first shown there is no context, so the scale numbers are stored and
    // the GL calls are left out. A widget of 800 x 600 gets a side of 600 and a viewport starting
    // at x = 400 - 300 = 100.
    if (context()) {
        makeCurrent();
        const int x = w > h ? w / 2 - side / 2 : 0;
        const int y = h > w ? h / 2 - side / 2 : 0;
        glViewport(x, y, side, side);
        Singleton::getInstance()->glViewport(x, y, side, side);
        CHXSSimpleImageView::createGlOrtho(0.0f, float(side), 0.0f, float(side));
    }
    update();
}

bool CHXSQImageView::getImagePixel(int x, int y, int& nColumn, int& nRow) const
{
    nColumn = nRow = -1;
    if (!m_pImage || m_pImage->isNull())
        return false;
    const int side = std::min(width(), height());
    if (side <= 0)
        return false;
    // The square is centred, and each axis is scaled on its own, just as paintGL stretches the
    // picture. With an 800 x 600 widget and a 300 x 300 picture, x = 250 gives (250 - 100) * 300 /
    // 600 = column 75.
    const int vx = (width() - side) / 2, vy = (height() - side) / 2;
    const int c = int((x - vx) * double(m_pImage->width()) / side);
    const int r = int((y - vy) * double(m_pImage->height()) / side);
    // The offsets are tested as well as the results because int() cuts towards zero: one pixel
    // left of the square gives -0.5, which would otherwise pass as column 0.
    const bool bInside = x - vx >= 0 && y - vy >= 0 && c >= 0 && c < m_pImage->width() && r >= 0 && r < m_pImage->height();
    if (!bInside)
        return false;
    nColumn = c;
    nRow = r;
    return true;
}

void CHXSQImageView::paintGL()
{
    // Catches a size change that resizeGL has not been told about. It stores the new size, so the
    // repaint it requests does not come through here again.
    if (m_nWidgetWidth != width() || m_nWidgetHeight != height())
        resizeGL(width(), height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Saves viewport, enable flags, colour and pixel zoom for the glPopAttrib at the end. Matrices
    // are not on the attribute stack, so the projections set below stay in force afterwards.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    S3DViewSettings prefs;
    CHXPreference::get3DViewPreferences(prefs);
    const QColor bg = prefs.m_o2DViewBkgColor.isValid() ? prefs.m_o2DViewBkgColor : QColor(Qt::white);
    // The backdrop covers the full widget in a unit projection, so the bands beside the square get
    // the preference colour too.
    glViewport(0, 0, width(), height());
    CHXSSimpleImageView::createGlOrtho(0.0f, 1.0f, 0.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor3f(bg.redF(), bg.greenF(), bg.blueF());
    glRectf(0, 0, 1, 1);
    glDisable(GL_BLEND);
    if (m_pImage && !m_pImage->isNull() && m_fZoom > 0.0f) {
        const int w = width(), h = height(), side = std::min(w, h);
        const int x = w > h ? w / 2 - side / 2 : 0;
        const int y = h > w ? h / 2 - side / 2 : 0;
        glViewport(x, y, side, side);
        Singleton::getInstance()->glViewport(x, y, side, side);
        CHXSSimpleImageView::createGlOrtho(0.0f, float(side), 0.0f, float(side));
        glFrontFace(GL_CW);
        // The raster position is the lower left corner of the square; glDrawPixels fills from
        // there to the right and upwards.
        glRasterPos2i(0, 0);
        glPixelZoom(float(side) / m_pImage->width(), float(side) / m_pImage->height());
        glDrawPixels(m_pImage->width(), m_pImage->height(), GL_RGBA, GL_UNSIGNED_BYTE, m_pImage->constBits());
        glPixelZoom(1, 1);
        QFont font;
        font.setPointSize(10);
        // Left edge of the scaled picture, so the legend starts over the picture and not in the
        // side band.
        const int vx = (w - m_nScaledWidth) / 2;
        for (int i = 0; i < m_lstLegend.count(); ++i) {
            const QColor c = m_lstLegend[i].second;
            // renderText takes its colour from the current GL colour, so this must be set before
            // each label.
            glColor4f(c.redF(), c.greenF(), c.blueF(), c.alphaF());
            // Viewport and projection have the same size here, which makes one unit one pixel
            // whatever the zoom. The labels therefore sit at heights 10, 22, 34 and so on.
            glViewport(vx, 0, m_pImage->width(), m_pImage->height());
            Singleton::getInstance()->glViewport(vx, 0, m_pImage->width(), m_pImage->height());
            CHXSSimpleImageView::createGlOrtho(0.0f, float(m_pImage->width()), 0.0f, float(m_pImage->height()));
            renderText(10, 10 + 12 * i, 0, m_lstLegend[i].first, font, 2000);
        }
    }
    glPopAttrib();
    glFlush();
}

void CHXSQImageView::renderText(double x, double y, double z, const QString& str, const QFont& font, int)
{
    makeCurrent();
    hxviews::paintTextOverGL(this, x, y, z, str, font, hxviews::currentGLColour());
}

bool CHXSQImageView::project(double x, double y, double z, const double* pModel, const double* pProj,
                             const int* pViewport, double* pWX, double* pWY, double* pWZ)
{
    return CHXSSimpleImageView::project(x, y, z, pModel, pProj, pViewport, pWX, pWY, pWZ);
}

void CHXSQImageView::transformPoint(double* pOut, const double* pMatrix, const double* pIn)
{
    CHXSSimpleImageView::transformPoint(pOut, pMatrix, pIn);
}

// ---- Pens --------------------------------------------------------------------------------------------

PenSimpleShape::~PenSimpleShape() = default;

// The picture is not owned and must outlive the pen; its size is read on each call, so its content
// may be replaced in place.
PenCircleShape::PenCircleShape(const QImage* pImage)
    : m_pImage(pImage)
{
}

PenCircleShape::~PenCircleShape() = default;

void PenCircleShape::getPixelList(int cx, int cy, int nSize, std::vector<std::pair<int, int>>& lstPixels)
{
    lstPixels.clear();
    if (cx < 0 || cy < 0 || !m_pImage)
        return;
    const int r = nSize / 2;
    // Comparing squared distances with half the pen size squared gives 1 pixel for size 1, 5 for
    // size 2 (limit 1), 9 for size 3 (limit 2.25) and 21 for size 5 (limit 6.25, which drops the
    // four corners).
    const double limit = (nSize * 0.5) * (nSize * 0.5);
    for (int x = std::max(0, cx - r); x <= std::min(m_pImage->width() - 1, cx + r); ++x)
        for (int y = std::max(0, cy - r); y <= std::min(m_pImage->height() - 1, cy + r); ++y)
            if (double((cx - x) * (cx - x) + (cy - y) * (cy - y)) <= limit)
                lstPixels.emplace_back(x, y);
}

// ---- CHXSPaintQImageView ---------------------------------------------------------------------------

CHXSPaintQImageView::CHXSPaintQImageView(QWidget* pParent)
    : CHXSQImageView(pParent)
{
    // Move events are needed with no button held, for the cursor position signal.
    setMouseTracking(true);
}

CHXSPaintQImageView::~CHXSPaintQImageView()
{
    delete m_pPen;
}

void CHXSPaintQImageView::setImage(QImage image)
{
    CHXSQImageView::setImage(image);
    m_oUnpainted = *m_pImage;
    delete m_pPen;
    // The pen refers to the unpainted member and not to *m_pImage, which the base class deletes
    // and allocates anew with each picture.
    m_pPen = new PenCircleShape(&m_oUnpainted);
    // One empty channel set per pixel, indexed by row * width + column with row 0 at the top. The
    // pens in m_hashPens are kept.
    m_vPixelChannels = QVector<QHash<unsigned char, bool>>(m_pImage->width() * m_pImage->height());
}

bool CHXSPaintQImageView::replaceImage(QImage image)
{
    if (!m_pImage || image.size() != m_pImage->size())
        return false;
    // Calls the base version on purpose: the override in this class would clear the channel sets.
    CHXSQImageView::setImage(image);
    m_oUnpainted = *m_pImage;
    redrawMask();
    return true;
}

void CHXSPaintQImageView::setPenSize(unsigned char nChannel, QString& strPenName)
{
    if (!m_pImage)
        return;
    // The shorter side decides the size class: 500 pixels is still small, 501 is not.
    const int m = std::min(m_pImage->width(), m_pImage->height());
    const bool bSmall = m < 501;
    const QString strName = strPenName.toLower();
    int nSize = bSmall ? 1 : 2;
    // "thick" is tested first, so a name holding both words gets the thick pen.
    if (strName.contains(QLatin1String("thick")))
        nSize = bSmall ? 5 : 10;
    else if (strName.contains(QLatin1String("medium")))
        nSize = bSmall ? 3 : 5;
    m_hashPens[nChannel].nSize = nSize;
}

void CHXSPaintQImageView::setUpChannelColor(unsigned char nChannel, QColor& oColor, bool bRedraw)
{
    // operator[] creates the channel if it is new, so containsChannel() is true for it from here
    // on.
    PenParam& pen = m_hashPens[nChannel];
    if (pen.oColor != oColor) {
        pen.oColor = oColor;
        if (bRedraw)
            redrawMask();
    }
}

void CHXSPaintQImageView::removeChannelColor(unsigned char nChannel, QColor& oColor)
{
    if (!m_hashPens.contains(nChannel) || m_hashPens[nChannel].oColor != oColor)
        return;
    // Must come before the renumbering, while the sets still hold the old number.
    resetMask(nChannel);
    m_hashPens.remove(nChannel);
    QList<unsigned char> channels = m_hashPens.keys();
    // QHash returns its keys in no fixed order; sorting keeps the channels in sequence. Removing 2
    // from 1, 2, 3 leaves 1 as it is and turns 3 into 2.
    std::sort(channels.begin(), channels.end());
    QHash<unsigned char, unsigned char> renumber;
    QHash<unsigned char, PenParam> pens;
    for (int i = 0; i < channels.count(); ++i) {
        renumber.insert(channels[i], static_cast<unsigned char>(i + 1));
        pens.insert(static_cast<unsigned char>(i + 1), m_hashPens.value(channels[i]));
    }
    m_hashPens = pens;
    for (QHash<unsigned char, bool>& set : m_vPixelChannels) {
        if (set.isEmpty())
            continue;
        // The new set is built separately, so a moved number cannot collide with one not yet
        // moved. A number without a pen keeps its value.
        QHash<unsigned char, bool> moved;
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            moved.insert(renumber.value(it.key(), it.key()), it.value());
        set = moved;
    }
    redrawMask();
}

void CHXSPaintQImageView::getPaintPixelIndex(unsigned char nChannel, QList<int>& lstIndices) const
{
    // The indices come out in ascending order, row by row from the top: in a picture 300 wide, 605
    // is row 2, column 5.
    lstIndices.clear();
    for (int i = 0; i < m_vPixelChannels.count(); ++i)
        if (m_vPixelChannels[i].contains(nChannel))
            lstIndices.append(i);
}

unsigned char CHXSPaintQImageView::getCurrentChannel(QList<int>& lstIndices) const
{
    getPaintPixelIndex(m_nCurrentChannel, lstIndices);
    return m_nCurrentChannel;
}

void CHXSPaintQImageView::redrawPixel(int nIndex)
{
    if (!m_pImage || m_pImage->isNull())
        return;
    const int w = m_pImage->width(), h = m_pImage->height();
    // Indices count rows from the top while the stored picture starts at the bottom. In a 4 x 3
    // picture, index 9 is column 1 of row 2, stored in row 0.
    const int x = nIndex % w, y = h - 1 - nIndex / w;
    // Blending starts from the unpainted pixel each time, so repeated redraws do not build up
    // colour.
    const QRgb o = m_oUnpainted.pixel(x, y);
    const QHash<unsigned char, bool>& set = m_vPixelChannels[nIndex];
    if (set.isEmpty()) {
        m_pImage->setPixel(x, y, o);
        return;
    }
    int r = 0, g = 0, b = 0, n = 0;
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        const QColor c = m_hashPens.value(it.key()).oColor;
        r += c.red();
        g += c.green();
        b += c.blue();
        ++n;
    }
    const double k = m_dBlendWeight;
    // The channel colours are averaged, then weighted against the original. With an original red
    // of 100 under a red and a blue channel, 255 / 2 gives 127 and 0.2 * 100 + 0.8 * 127 gives
    // 121. The set is not empty here, so n is at least 1.
    auto mix = [&](int original, int sum) { return int((1.0 - k) * original + k * (sum / n)); };
    m_pImage->setPixel(x, y, qRgba(mix(qRed(o), r), mix(qGreen(o), g), mix(qBlue(o), b), 255));
}

void CHXSPaintQImageView::resetMask(unsigned char nChannel)
{
    // Pixels that did not hold the channel are skipped; other channels on a changed pixel stay and
    // are blended again.
    for (int i = 0; i < m_vPixelChannels.count(); ++i)
        if (m_vPixelChannels[i].remove(nChannel) > 0)
            redrawPixel(i);
    update();
}

void CHXSPaintQImageView::resetMask()
{
    // Copying the whole unpainted picture back spares a redraw per pixel. The pens keep their
    // sizes and colours.
    if (m_pImage)
        *m_pImage = m_oUnpainted;
    for (QHash<unsigned char, bool>& set : m_vPixelChannels)
        set.clear();
    update();
}

void CHXSPaintQImageView::redrawMask()
{
    for (int i = 0; i < m_vPixelChannels.count(); ++i)
        redrawPixel(i);
    update();
}

void CHXSPaintQImageView::drawMask(int nColumn, int nRow, int nPenSize)
{
    // Channel 0 means no channel is chosen, and a channel without a pen arrives here with size 0.
    if (!m_pPen || nPenSize == 0 || m_nCurrentChannel == 0 || !m_pImage)
        return;
    std::vector<std::pair<int, int>> pixels;
    m_pPen->getPixelList(nColumn, nRow, nPenSize, pixels);
    const int w = m_pImage->width();
    for (const auto& p : pixels) {
        const int nIndex = p.second * w + p.first;
        // Successive discs of a drag overlap, so pixels that already carry the channel are not
        // blended again.
        if (nIndex < 0 || nIndex >= m_vPixelChannels.count() || m_vPixelChannels[nIndex].contains(m_nCurrentChannel))
            continue;
        m_vPixelChannels[nIndex].insert(m_nCurrentChannel, true);
        redrawPixel(nIndex);
    }
    update();
}

void CHXSPaintQImageView::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_bPaintEnabled)
        return;
    m_nButton = pEvent->button() == Qt::LeftButton ? 1 : (pEvent->button() == Qt::RightButton ? 2 : 0);
    if (m_nButton == 2) {
        resetMask();
    } else if (m_nButton == 1) {
        int c = -1, r = -1;
        if (getImagePixel(int(std::lround(pEvent->localPos().x())), int(std::lround(pEvent->localPos().y()))
                          , c, r)) {
            // A left press starts a new shape: the channel's earlier paint goes first. A press
            // beside the picture leaves that paint alone, yet a drag from there into the picture
            // paints.
            resetMask(m_nCurrentChannel);
            drawMask(c, r, m_hashPens.value(m_nCurrentChannel).nSize);
        }
    }
}

void CHXSPaintQImageView::mouseMoveEvent(QMouseEvent* pEvent)
{
    int c = -1, r = -1;
    const bool bInside =
        getImagePixel(int(std::lround(pEvent->localPos().x())), int(std::lround(pEvent->localPos().y())), c, r);
    m_nCursorColumn = c;
    m_nCursorRow = r;
    if (!bInside)
        return;
    emit updateCursorPosition(c, r);
    // m_nButton becomes 1 only through a press with painting enabled, so plain cursor movement
    // draws nothing.
    if (m_nButton == 1 && m_nCurrentChannel != 0)
        drawMask(c, r, m_hashPens.value(m_nCurrentChannel).nSize);
}

void CHXSPaintQImageView::leaveEvent(QEvent*)
{
    emit updateCursorPosition(-1, -1);
}

void CHXSPaintQImageView::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bPaintEnabled && (m_nButton == 1 || m_nButton == 2)) {
        // The state is cleared before the signal, so a connected slot already finds the stroke
        // ended.
        const int nButton = m_nButton;
        m_nButton = 0;
        emit signalDrawComplete(nButton);
    }
}

void CHXSPaintQImageView::paintGL()
{
    CHXSQImageView::paintGL();
}
