/*
 * Paints the loaded results as a row of tiles with fixed-function OpenGL, then writes names and
 * scale ends over them with a QPainter. Adding or clearing results recomputes one intensity range
 * shared by the tiles and schedules a repaint. The paint pass reads that stored range, so the list
 * must not change without it being recomputed. The tile and bar rectangles are in widget pixels
 * from the top left, while the GL code converts them to device pixels counted from the bottom.
 */
#include "CLongitudinalStudyBrowserView.h"

#include <QPainter>

#include <GL/gl.h>

#include <algorithm>

namespace {
// Pixels reserved at the bottom for the colour bar: colours fill the lower half, the numbers the
// upper half.
constexpr int kBarHeight = 24;
constexpr int kLabelHeight = 18;
} // namespace

CLongitudinalStudyBrowserView::CLongitudinalStudyBrowserView(QWidget* pParent)
    : QOpenGLWidget(pParent)
{
    setMinimumSize(200, 150);
}

CLongitudinalStudyBrowserView::~CLongitudinalStudyBrowserView() = default;

// Sequence and kind must match exactly, the name without regard to case. A match is overwritten in
// place and so keeps its tile position. Either way the common range may move, which recolours the
// other tiles too.
void CLongitudinalStudyBrowserView::addResult(const HXLongStudy::SLoadedResult& oResult)
{
    auto same = [&oResult](const HXLongStudy::SLoadedResult& o) {
        return o.strSequenceID == oResult.strSequenceID && o.strKind == oResult.strKind
            && o.strName.compare(oResult.strName, Qt::CaseInsensitive) == 0;
    };
    auto it = std::find_if(m_lstResults.begin(), m_lstResults.end(), same);
    if (it != m_lstResults.end())
        *it = oResult;
    else
        m_lstResults.append(oResult);
    updateRange();
    update();
}

void CLongitudinalStudyBrowserView::clearResults()
{
    m_lstResults.clear();
    updateRange();
    update();
}

// The volumes are passed by address to avoid copying them; the pointers serve only this call,
// since a later change of the list may move its elements.
void CLongitudinalStudyBrowserView::updateRange()
{
    QList<const C3DVolume*> lstVolumes;
    for (const HXLongStudy::SLoadedResult& o : m_lstResults)
        lstVolumes.append(&o.oVolume);
    HXLongStudy::commonRange(lstVolumes, m_fMin, m_fMax);
}

// Both edges come from the same integer formula, so neighbouring tiles meet without gaps and the
// last ends at the widget's edge. With a width of 1000 and three results the tiles start at 0, 333
// and 666 and are 333, 333 and 334 wide. The lower bound of 1 on n avoids a division by zero when
// the list is empty.
QRect CLongitudinalStudyBrowserView::tileRect(int i) const
{
    const int n = std::max(1, static_cast<int>(m_lstResults.size()));
    const int nTileHeight = std::max(1, height() - kBarHeight);
    const int x0 = width() * i / n;
    const int x1 = width() * (i + 1) / n;
    return QRect(x0, 0, x1 - x0, nTileHeight);
}

QRect CLongitudinalStudyBrowserView::colorBarRect() const
{
    return QRect(0, std::max(0, height() - kBarHeight), width(), std::min(height(), kBarHeight));
}

void CLongitudinalStudyBrowserView::initializeGL()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Lighting would alter the plain vertex colours, and without a depth test the drawing order
    // alone decides which voxel is visible.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

void CLongitudinalStudyBrowserView::drawTile(int i)
{
    const HXLongStudy::SLoadedResult& oResult = m_lstResults.at(i);
    const std::vector<C3DVolume::Voxel>& vecVoxels = oResult.oVolume.voxels();
    if (vecVoxels.empty())
        return;
    const qreal dRatio = devicePixelRatioF();
    const QRect r = tileRect(i);
    // The label strip is taken off the tile's height. In a widget 150 high the tile is 126 high,
    // and voxels fill rows 24 to 132 from the bottom, leaving the top 18 for the name.
    const int nPixelsX = int(r.width() * dRatio), nPixelsY = int((r.height() - kLabelHeight) * dRatio);
    if (nPixelsX <= 0 || nPixelsY <= 0)
        return;
    // Tiles sit above the bar; GL counts rows from the bottom.
    glViewport(int(r.x() * dRatio), int(kBarHeight * dRatio), nPixelsX, nPixelsY);
    // Voxel coordinates are centres, so the extent grows by half an edge on each side. The floor
    // keeps the half edge positive for a voxel size of zero.
    const float fHalf = std::max(oResult.oVolume.getVoxelSize(), 1e-6f) * 0.5f;
    float xMin = vecVoxels.front().x, xMax = xMin, yMin = vecVoxels.front().y, yMax = yMin;
    for (const C3DVolume::Voxel& v : vecVoxels) {
        xMin = std::min(xMin, v.x);
        xMax = std::max(xMax, v.x);
        yMin = std::min(yMin, v.y);
        yMax = std::max(yMax, v.y);
    }
    xMin -= fHalf; xMax += fHalf; yMin -= fHalf; yMax += fHalf;
    // Keep the aspect: widen the shorter side around its centre.
    const double dAspect = double(nPixelsX) / double(nPixelsY);
    // A 10 by 10 extent in a tile twice as wide as high becomes 20 by 10, and the factor 1.05
    // below then shows 21 by 10.5, a small margin around the data.
    double w = xMax - xMin, h = yMax - yMin;
    if (w / h < dAspect)
        w = h * dAspect;
    else
        h = w / dAspect;
    const double cx = 0.5 * (xMin + xMax), cy = 0.5 * (yMin + yMax);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(cx - 0.5 * w * 1.05, cx + 0.5 * w * 1.05, cy - 0.5 * h * 1.05, cy + 0.5 * h * 1.05, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Lower voxels first, so the top of the volume is what is seen.
    std::vector<const C3DVolume::Voxel*> vecOrder;
    vecOrder.reserve(vecVoxels.size());
    for (const C3DVolume::Voxel& v : vecVoxels)
        vecOrder.push_back(&v);
    // Sorting pointers leaves the stored voxels untouched, and the stable sort keeps their stored
    // order at equal z, so overlaps look the same in each frame.
    std::stable_sort(vecOrder.begin(), vecOrder.end(),
                     [](const C3DVolume::Voxel* a, const C3DVolume::Voxel* b) { return a->z < b->z; });
    glBegin(GL_QUADS);
    for (const C3DVolume::Voxel* v : vecOrder) {
        float rgb[3];
        HXLongStudy::scaleColor(v->intensity, m_fMin, m_fMax, rgb);
        glColor3fv(rgb);
        glVertex2f(v->x - fHalf, v->y - fHalf);
        glVertex2f(v->x + fHalf, v->y - fHalf);
        glVertex2f(v->x + fHalf, v->y + fHalf);
        glVertex2f(v->x - fHalf, v->y + fHalf);
    }
    glEnd();
}

void CLongitudinalStudyBrowserView::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < m_lstResults.size(); ++i)
        drawTile(i);
    // The colour bar: the scale from its minimum at the left to its maximum at the right.
    const qreal dRatio = devicePixelRatioF();
    const QRect oBar = colorBarRect();
    glViewport(0, 0, int(oBar.width() * dRatio), int(oBar.height() * dRatio));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!m_lstResults.isEmpty()) {
        constexpr int kSteps = 64;
        glBegin(GL_QUADS);
        for (int i = 0; i < kSteps; ++i) {
            float rgb[3];
            // Each step takes the colour at its middle, from 0.5/64 to 63.5/64, on a scale of 0 to
            // 1 that stands for the range of the tiles.
            HXLongStudy::scaleColor(float(i + 0.5f) / kSteps, 0.0f, 1.0f, rgb);
            glColor3fv(rgb);
            const float x0 = float(i) / kSteps, x1 = float(i + 1) / kSteps;
            glVertex2f(x0, 0.0f);
            glVertex2f(x1, 0.0f);
            glVertex2f(x1, 0.5f);
            glVertex2f(x0, 0.5f);
        }
        glEnd();
    }
    // Names and the scale's ends; the painter keeps the GL state of the next frame intact.
    glViewport(0, 0, int(width() * dRatio), int(height() * dRatio));
    QPainter oPainter(this);
    oPainter.setPen(Qt::white);
    for (int i = 0; i < m_lstResults.size(); ++i) {
        const QRect r = tileRect(i);
        oPainter.drawText(QRect(r.x() + 2, 0, r.width() - 4, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          m_lstResults.at(i).strSequenceID + QStringLiteral(" ") + m_lstResults.at(i).strName);
    }
    if (!m_lstResults.isEmpty()) {
        const QRect oText(oBar.x() + 2, oBar.y(), oBar.width() - 4, oBar.height() / 2);
        oPainter.drawText(oText, Qt::AlignLeft | Qt::AlignVCenter, QString::number(double(m_fMin), 'g', 4));
        oPainter.drawText(oText, Qt::AlignRight | Qt::AlignVCenter, QString::number(double(m_fMax), 'g', 4));
    }
    oPainter.end();
}
