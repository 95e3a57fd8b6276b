// Auto-fit of the air/noise boundary: the valley after the histogram's peak becomes the slices'
// lower colour-scale limit and a step of the transfer function from transparent to opaque; and
// the air-tissue threshold read back from such a step.

#include "palette/CHXVolumeVizPalette.h"

#include "rendering/CGLVolume.h"
#include "widgets/CTransferFunction1DWidget.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBins = 255;

/// The editor's pixel column of voxel level \a dLevel in an editor \a nWidth pixels wide (the
/// transfer-function table takes level i from column i × (width − 1) / 255).
double columnOfLevel(double dLevel, int nWidth)
{
    return dLevel * double(nWidth - 1) / 255.0;
}

QRgb halfway(QRgb a, QRgb b)
{
    const auto mid = [](int p, int q) { return int(p + (q - p) * 0.5); };
    return qRgba(mid(qRed(a), qRed(b)), mid(qGreen(a), qGreen(b)), mid(qBlue(a), qBlue(b)), 255);
}

} // namespace

int CHXVolumeVizPalette::airTissueThreshold(const QPolygonF& points, int nEditorWidth)
{
    if (nEditorWidth < 2)
        return -1;
    for (int i = 1; i < points.size(); ++i) {
        const QPointF& a = points[i - 1];
        const QPointF& b = points[i];
        if (int(b.x() - a.x()) <= 2 && int(std::fabs(b.y() - a.y())) > 150)
            return int(b.x() * 255.0 / double(nEditorWidth - 1));
    }
    return -1;
}

int CHXVolumeVizPalette::getAirTissueThreshold()
{
    const SVolVizControls* pControls = controls();
    if (!pControls || !m_pTransferFunctionWidget)
        return -1;
    return airTissueThreshold(pControls->m_oTransferPoints, m_pTransferFunctionWidget->getWidth());
}

void CHXVolumeVizPalette::onClickAutoFitTB()
{
    SVolVizControls* pControls = controls();
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    // Without a loaded volume there is no range to fit.
    if (!pControls || !m_pTransferFunctionWidget || !pNode || !pNode->isValid())
        return;
    const QVector<double>& h = pControls->m_dHistogram;
    if (h.size() < kBins)
        return;
    int p = 0;
    for (int i = 1; i < kBins; ++i)
        if (h[i] > h[p])
            p = i;
    int b = -1;
    for (int i = p; i <= kBins - 2; ++i) {
        if (h[i + 1] > h[i]) {
            b = i;
            break;
        }
    }
    const bool bValley = b >= 0;
    if (!bValley)
        b = p;
    // The bins span the voxel levels the volume uses, not all 256: a bin stands for the lowest
    // level it holds, so that the boundary lies below the tissue whatever part of the byte range
    // the volume fills.
    const size_t nVoxels = size_t(pNode->getWidth()) * size_t(pNode->getHeight()) * size_t(pNode->getDepth());
    const auto range = std::minmax_element(pNode->getVolumeData(), pNode->getVolumeData() + nVoxels);
    const int nLevelMin = *range.first, nLevelMax = *range.second;
    const auto levelOfBin = [&](double dBin) { return nLevelMin + dBin * double(nLevelMax - nLevelMin) / 255.0; };
    // The slices' colour scale: a valley of several equal bins (the empty levels between the air
    // and the tissue of a phantom) is crossed where the count stopped falling, so the scale starts
    // just above the air, at the first of those bins. Each voxel level falls into one bin, so every
    // bin after the peak's stands for levels above the peak's own. The histogram alone gives it:
    // the same volume gets the same scale whatever the size of the widgets that show it. Started at
    // the valley's last bin, just below the tissue, the scale would be so narrow that (the slices
    // index their table by the level over the scale's width) all the tissue would show at the top
    // of the table. The volume's step stays at the valley's last bin, below the tissue, so the
    // rendering keeps the tissue as before and a surface made inside it shows.
    int nSliceBin = b;
    if (bValley) {
        while (nSliceBin - 1 > p && h[nSliceBin - 1] == h[b])
            --nSliceBin;
    }

    // The slices' colour scale starts at the boundary, within the range as far as an int holds it
    // (its width in 64 bits: the ends of a 32-bit volume's range may lie more than 2^31 apart).
    const int nMin = C3DVolumeData::wholeCounts(pNode->getValueMin());
    const int nMax = C3DVolumeData::wholeCounts(pNode->getValueMax());
    const qint64 nRange = std::max<qint64>(0, qint64(nMax) - qint64(nMin));
    const qint64 nAbove = qRound64(float(nRange) * float(levelOfBin(nSliceBin)) / 255.0f);
    const int nSliceMin = int(nMin + std::min(nRange, nAbove));
    {
        const QSignalBlocker block(m_pSliceMinIntensitySlider);
        m_pSliceMinIntensitySlider->setValue(nSliceMin);
    }
    onChangeSliceMinIntensitySliderValue(nSliceMin);

    // The step: bottom at level u, top at level v, in the editor's columns; the two points stand
    // one column apart, the editor's step pair, when the valley was found.
    const int nWidth = m_pTransferFunctionWidget->getWidth();
    const double dHeight = double(m_pTransferFunctionWidget->getHeight());
    const double u = std::floor(columnOfLevel(levelOfBin(bValley ? b : p + 10), nWidth));
    const double v = bValley ? u + 1.0 : std::round(columnOfLevel(levelOfBin(p + 20), nWidth));
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    const QPolygonF& points = pPoints->points();
    const QVector<unsigned int>& colors = pPoints->colors();
    const QVector<HoverPoints::LockType>& locks = pPoints->locks();
    QPolygonF newPoints;
    QVector<unsigned int> newColors;
    QVector<HoverPoints::LockType> newLocks;
    bool bInserted = false;
    QRgb previous = colors.isEmpty() ? qRgba(0, 0, 0, 255) : QRgb(colors.first());
    for (int i = 0; i < points.size(); ++i) {
        const HoverPoints::LockType eLock = i < locks.size() ? locks[i] : HoverPoints::NoLock;
        const bool bEdge = (eLock & (HoverPoints::LockToLeft | HoverPoints::LockToRight)) != 0;
        const double x = points[i].x();
        if ((eLock & (HoverPoints::LockToTop | HoverPoints::LockToBottom)) != 0)
            continue;
        if (!bEdge && x >= u - 1.0 && x <= v + 1.0)
            continue;
        const QRgb color = i < colors.size() ? QRgb(colors[i]) : previous;
        if (!bInserted && x > u) {
            const QRgb step = halfway(previous, color);
            newPoints << QPointF(u, dHeight) << QPointF(v, 0.0);
            newColors << step << step;
            newLocks << HoverPoints::LockToBottom << HoverPoints::LockToTop;
            bInserted = true;
        }
        newPoints << points[i];
        newColors << color;
        newLocks << eLock;
        previous = color;
    }
    if (newPoints.isEmpty())
        return;
    pPoints->setPoints(newPoints, newColors);
    pPoints->setLocks(newLocks);
    pPoints->setSortMode(HoverPoints::XSort);
    m_pTransferFunctionWidget->pointsUpdated();
    m_pTransferFunctionWidget->update();
    pPoints->firePointChange();
    onTransferFunctionChanged();
}
