#pragma once
/// \brief The ROI shapes: ellipse, rectangle, grid and contour.
///
/// Each shape adds its own data to CROIBase: a grid its columns and rows, a contour its edge
/// points, start point, chain code and trace step. The copy constructors follow CROIBase's copy
/// rules and copy the shape data. Each shape draws itself in object coordinates into the current
/// OpenGL context (the manager has already scaled the model-view matrix by the view ratio); the
/// drawing saves and restores the line width and colour it changes.

#include "hxcore_export.h"
#include "hxcore/roi/ROIBase.h"

#include <QVector>

/// Ellipse ROI (shape 1, "Circle"): semi-axes |w|/2 and |h|/2, drawn as a scaled circle.
class HXCORE_EXPORT CROICircle : public CROIBase {
public:
    CROICircle() = default;
    CROICircle(const CROICircle& other) = default;
    ~CROICircle() override;

    void drawObject(QVector<double> vecZoom, GLUquadric* pQuadric, unsigned int nRenderMode) override;
};

/// Rectangle ROI (shape 2, "Square"): drawn as a line loop with corner marks.
class HXCORE_EXPORT CROIRectangle : public CROIBase {
public:
    CROIRectangle() = default;
    CROIRectangle(const CROIRectangle& other) = default;
    ~CROIRectangle() override;

    void drawObject(QVector<double> vecZoom, GLUquadric* pQuadric, unsigned int nRenderMode) override;
};

/// Grid ROI (shape 3): a rectangle divided into columns and rows.
class HXCORE_EXPORT CROIGrid : public CROIBase {
public:
    CROIGrid() = default;
    CROIGrid(const CROIGrid& other) = default;
    ~CROIGrid() override;

    void drawObject(QVector<double> vecZoom, GLUquadric* pQuadric, unsigned int nRenderMode) override;

    void setGridSize(int nColumns, int nRows);
    void getGridSize(int& nColumns, int& nRows) const;

private:
    int m_nColumns = 5;
    int m_nRows = 5;
};

/// Contour ROI (shape 15): a closed path of edge points traced along a chain code.
class HXCORE_EXPORT CROIContour : public CROIBase {
public:
    CROIContour() = default;
    CROIContour(const CROIContour& other) = default;
    /// Assigns the base state and the contour data.
    CROIContour& operator=(const CROIContour& other);
    ~CROIContour() override;

    void drawObject(QVector<double> vecZoom, GLUquadric* pQuadric, unsigned int nRenderMode) override;
    void moveObject(double dX, double dY) override;
    void getExtremityCoords(double* pdCoords) override;
    void getEdgeCoords(Coord2d** ppPoints, long& lCount) override;
    void setEdgeCoords(const Coord2d* pPoints, long lCount) override;
    void setStartPoints(double dX, double dY) override;
    void getStartPoints(double& dX, double& dY) override;

    void setDirections(const QString& strDirections) { m_strDirections = strDirections; }
    QString getDirections() const { return m_strDirections; }
    void setDeltaPoints(int nX, int nY);
    void getDeltaPoints(int& nX, int& nY) const;

private:
    QVector<Coord2d> m_vecPoints;
    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    QString m_strDirections;
    int m_nDeltaX = 8;
    int m_nDeltaY = 8;
};
