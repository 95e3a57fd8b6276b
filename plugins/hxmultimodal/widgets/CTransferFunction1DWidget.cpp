/*
 * Turns draggable control points into a horizontal colour and opacity gradient, renders it into a
 * shade image and samples that image into a lookup table. A change in HoverPoints emits
 * pointsChanged, which runs pointsUpdated, updateGradientStops and generateShade in turn, while
 * pointsCommitted is passed on as colorsChanged. Points and histogram are held in widget pixels,
 * so resizeEvent has to rescale both. The shade is a cache that generateShade rebuilds when it is
 * null or its size no longer fits, and the colour bar keeps a pointer to it. For shade types other
 * than ColorOpacityShade it stays null.
 */
#include "widgets/CTransferFunction1DWidget.h"

#include "hximage/getNiceRangeForDisplay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <new>

bool tickLayout(double a, double b, int nWished, STickLayout& layout)
{
    // The negated comparison rejects a NaN bound along with an empty or reversed range. The layout
    // is written after the last check, so a false result leaves it untouched.
    if (!(a < b) || !std::isfinite(a) || !std::isfinite(b))
        return false;
    tagHXSDisplayRange range{};
    getNiceRangeForDisplay(a, b, nWished, &range);
    if (!(range.dStep > 0) || !(range.dMinorStep > 0))
        return false;
    // Over 0 to 100 with a step of 20 and a first tick at 0, the tick moves to 20, dFraction
    // becomes 0.2 and nTicks is floor(80 / 20) + 1 = 5.
    double dFirst = range.dFirstTick;
    // The first tick must lie beyond the range start: the spacing is measured from it.
    if (dFirst <= a + 1e-12 * std::max(1.0, std::abs(a)))
        dFirst += range.dStep;
    if (dFirst > b + 1e-9 * (b - a))
        return false;
    layout.dStep = range.dStep;
    layout.dMinorStep = range.dMinorStep;
    layout.dFirst = dFirst;
    layout.dFraction = (dFirst - a) / (b - a);
    // The small addend keeps a tick that falls on b from being lost when the division lands just
    // under a whole number.
    layout.nTicks = int(std::floor((b - dFirst) / range.dStep + 1e-9)) + 1;
    return true;
}

CTransferFunction1DWidget::CTransferFunction1DWidget(ShadeType eType, QWidget* pParent)
    : QWidget(pParent), m_eShadeType(eType)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QColor(Qt::lightGray));
    setPalette(pal);
    setAutoFillBackground(true);
    // Without tracking, mouseMoveEvent would run only while a button is held and the cursor could
    // not react to hovering.
    setMouseTracking(true);
    // HoverPoints makes this widget its QObject parent, so Qt deletes it together with the widget.
    m_pHoverPoints = new HoverPoints(this, HoverPoints::CircleShape);
    connect(m_pHoverPoints, &HoverPoints::pointsChanged, this, &CTransferFunction1DWidget::pointsUpdated);
    connect(m_pHoverPoints, &HoverPoints::pointsCommitted, this, &CTransferFunction1DWidget::colorsChanged);
    pointsUpdated();
    emit colorsChanged();
}

void CTransferFunction1DWidget::setAlpha(float fAlpha)
{
    // The value is only stored; the gradient picks it up the next time pointsUpdated runs. NaN
    // fails both comparisons and is ignored.
    if (fAlpha >= 0.0f && fAlpha <= 255.0f)
        m_fAlpha = fAlpha;
}

void CTransferFunction1DWidget::onYAxisMaxValueChanged(double dValue)
{
    m_dYAxisMax = dValue;
    update();
}

// Converts point positions to gradient stops: x becomes a position from 0 to 1, and height above
// the bottom edge, scaled by the global opacity, becomes alpha. The sort works on a copy, so the
// points in HoverPoints keep their order.
void CTransferFunction1DWidget::pointsUpdated()
{
    if (m_eShadeType != ColorOpacityShade)
        return;
    const double W = getWidth(), H = getHeight();
    QPolygonF points = m_pHoverPoints->points();
    const QVector<unsigned int> colors = m_pHoverPoints->colors();
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    QVector<QPair<double, QColor>> stops;
    for (int i = 0; i < points.size(); ++i) {
        int x = int(points[i].x());
        // Of points sharing a column only the last counts: a point is skipped when the next one
        // lies exactly on its (whole) column.
        if (i + 1 < points.size() && points[i + 1].x() == double(x))
            continue;
        if (x / W > 1.0)
            return; // a point beyond the right end leaves the function as it was
        // Two points within one pixel column would get the same gradient position, where the later
        // colour replaces the earlier. Points at 50.4 and 50.7 both truncate to 50, so the second
        // moves to 51 and the jump between them survives.
        if (i > 0 && int(points[i - 1].x()) == x)
            ++x;
        // The shift above can push a point in the last column past the right end, hence the cap at
        // 1.
        const double dPos = std::min(1.0, x / W);
        // A missing colour reads as 0 and gives black. The colour's own alpha is not used, since
        // opacity comes from the point's height: with H = 100, y = 25 and a global opacity of 255,
        // alpha is int(255 * 75 / 100) = 191.
        const QRgb rgb = colors.value(i);
        const int nAlpha = int(m_fAlpha * float(H - int(points[i].y())) / float(H));
        stops << qMakePair(dPos, QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), std::clamp(nAlpha, 0, 255)));
    }
    updateGradientStops(stops);
}

void CTransferFunction1DWidget::updateGradientStops(const QVector<QPair<double, QColor>>& stops)
{
    if (m_eShadeType != ColorOpacityShade)
        return;
    // The gradient runs in pixels over the current width, so it has to be rebuilt when the width
    // changes. With no stops, Qt paints it from black to white.
    m_oGradient = QLinearGradient(0, 0, getWidth(), 0);
    for (const auto& stop : stops)
        m_oGradient.setColorAt(stop.first, stop.second);
    // Dropping the image forces a rebuild; at an unchanged size generateShade would otherwise
    // return early and keep the old colours.
    m_oShade = QImage();
    generateShade();
    update();
}

void CTransferFunction1DWidget::generateShade()
{
    if (m_eShadeType != ColorOpacityShade)
        return;
    const int W = getWidth(), H = getHeight();
    // This early return makes the method cheap enough to be called before each use of the shade,
    // as paintEvent, colorAt and getRGBAColorTable do.
    if (!m_oShade.isNull() && m_oShade.width() == W && m_oShade.height() == H)
        return;
    if (W <= 0 || H <= 0)
        return;
    m_oShade = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    m_oShade.fill(0);
    {
        // The inner block ends the painter before the image is handed to the colour bar.
        QPainter p(&m_oShade);
        p.fillRect(m_oShade.rect(), m_oGradient);
    }
    if (m_pColorTableWidget) {
        // The bar receives the address of the member, not a copy, so this widget must outlive the
        // bar's use of it.
        m_pColorTableWidget->setImage(&m_oShade);
        m_pColorTableWidget->update();
    }
}

unsigned char* CTransferFunction1DWidget::getRGBAColorTable()
{
    generateShade();
    auto* pTable = new (std::nothrow) unsigned char[1024];
    if (!pTable)
        return nullptr;
    // With no shade to sample, the caller still gets a table, filled with zeros, which means fully
    // transparent.
    std::fill(pTable, pTable + 1024, 0);
    if (m_oShade.isNull())
        return pTable;
    const int W = m_oShade.width();
    // The gradient is horizontal, so the rows are alike and one of them is enough; the minimum
    // keeps the index valid for an image one row high.
    const int nRow = std::min(1, m_oShade.height() - 1);
    const auto* pLine = reinterpret_cast<const QRgb*>(m_oShade.constScanLine(nRow));
    for (int i = 0; i < 256; ++i) {
        // Spreads the 256 entries over the shade's columns, so the widget's width limits the
        // table's resolution. At W = 150, entry 128 reads column round(128 * 149 / 255) = 75 and
        // entry 255 reads column 149.
        const int c = std::clamp(qRound(i * (W - 1) / 255.0), 0, W - 1);
        const QRgb px = pLine[c]; // premultiplied, as stored
        pTable[4 * i] = static_cast<unsigned char>(qRed(px));
        pTable[4 * i + 1] = static_cast<unsigned char>(qGreen(px));
        pTable[4 * i + 2] = static_cast<unsigned char>(qBlue(px));
        pTable[4 * i + 3] = static_cast<unsigned char>(qAlpha(px));
    }
    return pTable;
}

void CTransferFunction1DWidget::setGradientStops(const QVector<QPair<double, QColor>>& stops)
{
    const double W = getWidth(), H = getHeight();
    QPolygonF points;
    QVector<unsigned int> colors;
    for (const auto& stop : stops) {
        // Inverse of the alpha computation in pointsUpdated at full global opacity: with H = 100,
        // an alpha of 51 gives y = 100 * 204 / 255 = 80, which reads back as 51.
        points << QPointF(stop.first * W, H * (255 - stop.second.alpha()) / 255.0);
        colors << stop.second.rgba();
    }
    m_pHoverPoints->setPoints(points, colors);
    if (!points.isEmpty()) {
        // The locks must follow setPoints, which resets them. With a single stop both calls hit
        // the same point and the right lock remains.
        m_pHoverPoints->setPointLock(0, HoverPoints::LockToLeft);
        m_pHoverPoints->setPointLock(points.size() - 1, HoverPoints::LockToRight);
    }
    m_pHoverPoints->setSortMode(HoverPoints::XSort);
    pointsUpdated();
    update();
    // For descending stops the pointsUpdated call above paired sorted points with colours still in
    // the given order. firePointChange sorts both together and triggers pointsUpdated again.
    if (!stops.isEmpty() && stops.first().first > stops.last().first)
        m_pHoverPoints->firePointChange();
}

void CTransferFunction1DWidget::setHistogram(const unsigned long* pValues, int nCount)
{
    if (!pValues || nCount <= 0)
        return;
    // Working in double keeps the subtractions below out of unsigned arithmetic.
    QVector<double> values(nCount);
    std::copy(pValues, pValues + nCount, values.begin());
    const int W = getWidth(), H = getHeight();
    const auto [pMin, pMax] = std::minmax_element(values.cbegin(), values.cend());
    const double dMin = *pMin, dMax = *pMax;
    m_oHistogram.clear();
    // A flat histogram has no height to scale by and would divide by zero, so it is left empty.
    if (dMin != dMax) {
        const float xstep = float(W) / float(nCount), yscale = float(H) / float(dMax - dMin);
        // The smallest value lands near the bottom and the largest near the top. With H = 100 and
        // values from 0 to 200, a value of 50 gives y = 100 - (50 * 0.5 + 0.5) = 74.5.
        for (int i = 0; i < nCount; ++i)
            m_oHistogram << QPointF(i * xstep, H - ((values[i] - dMin) * yscale + 0.5));
    }
    update();
}

void CTransferFunction1DWidget::setHistogram(const double* pValues, int nCount)
{
    if (!pValues || nCount <= 0)
        return;
    // Once a resize has been handled the actual width is used, without the minimum width that
    // getWidth enforces.
    const int W = m_bResized ? width() : getWidth(), H = getHeight();
    const auto [pMin, pMax] = std::minmax_element(pValues, pValues + nCount);
    const double dMin = *pMin, dMax = *pMax;
    m_oHistogram.clear();
    if (dMin != dMax) {
        const float xstep = float(W) / float(nCount), yscale = float(H) / float(dMax - dMin);
        for (int i = 0; i < nCount; ++i)
            m_oHistogram << QPointF(i * xstep, H - ((pValues[i] - dMin) * yscale + 0.5));
    }
    update();
}

// While editing is enabled, HoverPoints intercepts the paint event, lets this method run first and
// then draws the points on top; when disabled, only this method paints. The shade is not drawn
// here, but refreshing it keeps the colour bar in step with the size.
void CTransferFunction1DWidget::paintEvent(QPaintEvent*)
{
    generateShade();
    const double W = getWidth(), H = getHeight();
    QPainter p(this);
    if (!m_oHistogram.isEmpty()) {
        QPainterPath path;
        path.moveTo(0, H);
        // The y axis maximum squeezes or stretches the stored curve without changing it: with H =
        // 100 and a maximum of 2, a point at y = 20 is drawn at 100 - 80 / 2 = 60.
        const double dMax = m_dYAxisMax > 0 ? m_dYAxisMax : 1.0;
        for (const QPointF& pt : m_oHistogram)
            path.lineTo(pt.x(), H - (H - pt.y()) / dMax);
        path.lineTo(W, H);
        p.fillPath(path, QColor(255, 0, 0));
    }
    drawTickMarks(&p);
}

void CTransferFunction1DWidget::drawTickMarks(QPainter* pPainter)
{
    if (!m_bShowTickMarks || m_fTickMin == m_fTickMax)
        return;
    const int W = getWidth(), H = getHeight();
    const QPen black(Qt::black, 1), grid(QColor(150, 150, 150), 1, Qt::DashLine);
    const auto label = [](double v) { return QStringLiteral("%1").arg(v); };
    STickLayout x;
    const double a = std::min(m_fTickMin, m_fTickMax), b = std::max(m_fTickMin, m_fTickMax);
    if (tickLayout(a, b, 20, x)) {
        // p is the first tick's pixel and p * r the pixels per major step. For a range of 5 to 105
        // over 400 pixels with steps of 20 and 5 and a first tick at 20, p = 60, r = 20 / 15 and
        // majors lie 80 pixels apart, with four minor steps of d = 20 pixels each.
        const float p = float(W * x.dFraction);
        const float r = float(x.dStep / (x.dFirst - a));
        const int m = std::max(1, int(x.dStep / x.dMinorStep));
        const int q = int((x.dFirst - a) / x.dMinorStep);
        const float d = p / float(m) * r;
        float xPrev = 0.0f;
        for (int k = 0; k < x.nTicks; ++k) {
            const float xk = p + float(k) * p * r;
            pPainter->setPen(black);
            // If the first tick lies exactly one step from the start, the first interval is filled
            // like the later ones. Otherwise it is shorter or longer than a step, and its minor
            // marks are counted back from the first tick.
            if (k > 0 || r == 1.0f) {
                for (int j = 1; j < m; ++j) {
                    const int xm = int(xPrev + float(j) * d);
                    pPainter->drawLine(xm, H, xm, H - 10);
                }
            } else {
                for (int j = 1; j <= q; ++j) {
                    const int xm = int(p - float(j) * d);
                    // A full major step back from the first tick lies another major value, which
                    // gets the long mark and a label.
                    if (j == m) {
                        pPainter->drawLine(xm, H, xm, H - 20);
                        pPainter->drawText(int(p - float(j) * d + 2), H - 2, label(x.dFirst - j * x.dMinorStep));
                    } else {
                        pPainter->drawLine(xm, H, xm, H - 10);
                    }
                }
            }
            pPainter->drawText(int(xk + 2), H - 2, label(x.dFirst + k * x.dStep));
            pPainter->setPen(grid);
            pPainter->drawLine(int(xk), 0, int(xk), H);
            pPainter->setPen(black);
            pPainter->drawLine(int(xk), H, int(xk), H - 20);
            xPrev = xk;
        }
    }
    STickLayout y;
    if (tickLayout(0.0, m_dYAxisMax, 10, y)) {
        // The range starts at 0, so the first tick's distance from the bottom also serves as the
        // spacing of the following ticks.
        const double pp = H * y.dFraction;
        const int m = int(y.dStep / y.dMinorStep);
        pPainter->setPen(black);
        double yPrev = H;
        for (int i = 1; i <= y.nTicks; ++i) {
            const double yi = H - i * pp;
            if (m >= 2)
                for (int j = 1; j < m; ++j) {
                    const int ym = int(yPrev - j * pp / m);
                    pPainter->drawLine(0, ym, 10, ym);
                }
            pPainter->drawText(2, int(yi - 2), label(y.dFirst + (i - 1) * y.dStep));
            pPainter->drawLine(0, int(yi), 20, int(yi));
            yPrev = yi;
        }
    }
}

void CTransferFunction1DWidget::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // A hidden widget leaves points and histogram unscaled.
    if (!isVisible())
        return;
    const QSize oldSize = pEvent->oldSize(), newSize = pEvent->size();
    if ((oldSize.height() <= 0 && m_bResized) || newSize.height() <= 0)
        return;
    double sx = oldSize.width() > 0 ? double(newSize.width()) / oldSize.width() : 0.0;
    double sy = oldSize.height() > 0 ? double(newSize.height()) / oldSize.height() : 0.0;
    // Without a usable old size, the factors come from the current size, which is already the new
    // one, so they are 1 unless a minimum size is larger.
    if (sx <= 0 || sy <= 0) {
        sx = double(newSize.width()) / getWidth();
        sy = double(newSize.height()) / getHeight();
    }
    m_bResized = true;
    for (QPointF& pt : m_oHistogram)
        pt = QPointF(pt.x() * sx, pt.y() * sy);
    QPolygonF points = m_pHoverPoints->points();
    for (QPointF& pt : points)
        pt = QPointF(pt.x() * sx, pt.y() * sy);
    QVector<unsigned int> colors = m_pHoverPoints->colors();
    // This must be a copy, because setPoints clears the locks that are put back two lines later.
    const QVector<HoverPoints::LockType> locks = m_pHoverPoints->locks();
    m_pHoverPoints->setPoints(points, colors);
    m_pHoverPoints->setLocks(locks);
    pointsUpdated();
}

// HoverPoints filters the move first and passes it on, so a dragged point has already moved when
// the cursor is chosen here.
void CTransferFunction1DWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QRectF mouse(QPointF(pEvent->pos()), QSizeF(1, 1));
    const QPolygonF& points = m_pHoverPoints->points();
    const QVector<HoverPoints::LockType>& locks = m_pHoverPoints->locks();
    for (int i = 0; i < points.size(); ++i) {
        const QRectF box(points[i].x() - 5.5, points[i].y() - 5.5, 11, 11);
        const HoverPoints::LockType eLock = locks.value(i);
        if (mouse.intersects(box)) {
            if (eLock == HoverPoints::NoLock)
                setCursor(Qt::PointingHandCursor);
            else if (eLock == HoverPoints::LockToLeft || eLock == HoverPoints::LockToRight)
                setCursor(Qt::SizeVerCursor);
            else if (eLock == HoverPoints::LockToTop || eLock == HoverPoints::LockToBottom)
                setCursor(Qt::SizeHorCursor);
            else
                setCursor(Qt::ArrowCursor);
            return;
        }
        // Step points can be grabbed along their whole column, and the cursor shows this away from
        // the marker too.
        if (pEvent->pos().x() == points[i].x()
            && (eLock == HoverPoints::LockToTop || eLock == HoverPoints::LockToBottom)) {
            setCursor(Qt::SplitHCursor);
            return;
        }
    }
    setCursor(Qt::PointingHandCursor);
}

QRgb CTransferFunction1DWidget::colorAt(int x)
{
    generateShade();
    const QPolygonF& points = m_pHoverPoints->points();
    if (points.size() < 2 || m_oShade.isNull())
        return 0;
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        if (a.x() <= x && x <= b.x()) {
            // Two points in one column would divide by zero, so the first one's height is taken.
            // As the shade is horizontal, the height does not affect the colour.
            const double t = b.x() > a.x() ? (x - a.x()) / (b.x() - a.x()) : 0.0;
            const double y = a.y() + t * (b.y() - a.y());
            const int px = std::min(qRound(double(x)), m_oShade.width() - 1);
            const int py = std::min(qRound(y), m_oShade.height() - 1);
            return m_oShade.pixel(std::max(0, px), std::max(0, py));
        }
    }
    return 0;
}

CColorTableWidget::CColorTableWidget(QWidget* pParent) : QWidget(pParent)
{
    QPixmap checker(20, 20);
    QPainter p(&checker);
    p.fillRect(0, 0, 10, 10, Qt::lightGray);
    p.fillRect(10, 10, 10, 10, Qt::lightGray);
    p.fillRect(10, 0, 10, 10, Qt::darkGray);
    p.fillRect(0, 10, 10, 10, Qt::darkGray);
    // The painter has to finish before the pixmap is used as a brush.
    p.end();
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QBrush(checker));
    setPalette(pal);
    setAutoFillBackground(true);
}

void CColorTableWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The shade is drawn unscaled from the top left corner, so a bar lower than the editor shows
    // just its upper rows; transparent parts let the checkerboard through.
    if (m_pImage && !m_pImage->isNull())
        p.drawImage(0, 0, *m_pImage);
    p.setPen(QColor(146, 146, 146));
    p.drawRect(0, 0, width() - 1, height() - 1);
}
