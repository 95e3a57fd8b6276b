/*
 * Holds the data that the grid and contour shapes add to the base ROI. A contour keeps its outline
 * as absolute points beside a start point, a direction string and a delta pair, and moving it
 * shifts the points and the start together. Edge points go in and out as copies.
 */
#include "hxcore/roi/ROIShapes.h"

#include <algorithm>

CROICircle::~CROICircle() = default;
CROIRectangle::~CROIRectangle() = default;
CROIGrid::~CROIGrid() = default;
CROIContour::~CROIContour() = default;

// Counts are stored unchecked; GridRaster treats negative ones as zero.
void CROIGrid::setGridSize(int nColumns, int nRows)
{
    m_nColumns = nColumns;
    m_nRows = nRows;
}

void CROIGrid::getGridSize(int& nColumns, int& nRows) const
{
    nColumns = m_nColumns;
    nRows = m_nRows;
}

CROIContour& CROIContour::operator=(const CROIContour& other)
{
    // A field added to the contour must be added here too, or assignment leaves its old value in
    // place.
    if (this != &other) {
        CROIBase::operator=(other);
        m_vecPoints = other.m_vecPoints;
        m_dStartX = other.m_dStartX;
        m_dStartY = other.m_dStartY;
        m_strDirections = other.m_strDirections;
        m_nDeltaX = other.m_nDeltaX;
        m_nDeltaY = other.m_nDeltaY;
    }
    return *this;
}

void CROIContour::moveObject(double dX, double dY)
{
    for (Coord2d& p : m_vecPoints) {
        p.x += dX;
        p.y += dY;
    }
    m_dStartX += dX;
    m_dStartY += dY;
    CROIBase::moveObject(dX, dY);
}

// Fills eight doubles with the x, y pairs of the leftmost, topmost, rightmost and bottommost
// point. Points (1, 5), (4, 2), (1, 8) give 1, 8, 4, 2, 4, 2, 1, 8; no points give zeros.
void CROIContour::getExtremityCoords(double* pdCoords)
{
    if (!pdCoords)
        return;
    std::fill(pdCoords, pdCoords + 8, 0.0);
    for (int i = 0; i < m_vecPoints.size(); ++i) {
        const Coord2d& p = m_vecPoints[i];
        // Later points win ties.
        if (i == 0 || p.x <= pdCoords[0]) { pdCoords[0] = p.x; pdCoords[1] = p.y; }
        if (i == 0 || p.y <= pdCoords[3]) { pdCoords[2] = p.x; pdCoords[3] = p.y; }
        if (i == 0 || p.x >= pdCoords[4]) { pdCoords[4] = p.x; pdCoords[5] = p.y; }
        if (i == 0 || p.y >= pdCoords[7]) { pdCoords[6] = p.x; pdCoords[7] = p.y; }
    }
}

// The caller owns the array and must free it with delete[]. A null ppPoints asks for the count
// only.
void CROIContour::getEdgeCoords(Coord2d** ppPoints, long& lCount)
{
    lCount = m_vecPoints.size();
    if (!ppPoints)
        return;
    *ppPoints = nullptr;
    if (lCount > 0) {
        *ppPoints = new Coord2d[static_cast<size_t>(lCount)];
        std::copy(m_vecPoints.cbegin(), m_vecPoints.cend(), *ppPoints);
    }
}

void CROIContour::setEdgeCoords(const Coord2d* pPoints, long lCount)
{
    // Cleared first, so null or non-positive input empties the outline.
    m_vecPoints.clear();
    if (!pPoints || lCount <= 0)
        return;
    m_vecPoints.reserve(static_cast<int>(lCount));
    for (long i = 0; i < lCount; ++i)
        m_vecPoints.append(pPoints[i]);
}

void CROIContour::setStartPoints(double dX, double dY)
{
    m_dStartX = dX;
    m_dStartY = dY;
}

void CROIContour::getStartPoints(double& dX, double& dY)
{
    dX = m_dStartX;
    dY = m_dStartY;
}

void CROIContour::setDeltaPoints(int nX, int nY)
{
    m_nDeltaX = nX;
    m_nDeltaY = nY;
}

void CROIContour::getDeltaPoints(int& nX, int& nY) const
{
    nX = m_nDeltaX;
    nY = m_nDeltaY;
}
