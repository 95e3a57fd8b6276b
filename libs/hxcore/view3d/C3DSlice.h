#pragma once
/// \brief One 2D slice view of a 3D scene (`C3DSlice`): its plane, whether it draws the slice
/// planes, its measuring distance line and the horizontal range it shows.
///
/// Slice view 0 shows the coronal plane (normal along z), 1 the sagittal plane (x), 2 the
/// transaxial plane (y); a scene point (x, y, z) is drawn at (x, y), (z, y) and (x, z) in them.
/// Measuring the distance line emits the signal of its plane with the length and "mm". Drawing the
/// sections comes with the 3D views. The scene owns its slice views.

#include "hxcore_export.h"

#include <QPointF>
#include <QString>
#include <QWidget>

class HXCORE_EXPORT C3DSlice : public QWidget {
    Q_OBJECT

public:
    C3DSlice(QWidget* pParent, int nSliceView);
    ~C3DSlice() override;

    int getSliceView() const { return m_nSliceView; }
    void setDrawPlanes(bool bDraw) { m_bDrawPlanes = bDraw; }
    bool isDrawPlanes() const { return m_bDrawPlanes; }
    /// The plane a x + b y + c z = d of the view at its current position.
    void getPlane(double* pPlane) const;
    void setPlanePosition(double dPosition) { m_dPosition = dPosition; }
    double getPlanePosition() const { return m_dPosition; }

    void setStartPt(double dX, double dY) { m_oStart = QPointF(dX, dY); }
    void setEndPt(double dX, double dY) { m_oEnd = QPointF(dX, dY); }
    QPointF getStartPt() const { return m_oStart; }
    QPointF getEndPt() const { return m_oEnd; }
    /// Resets the distance line to zero length.
    void resetDistanceLine();
    /// Measures the line and emits the length in "mm" by the signal of the view's plane.
    double measureDistanceLine();
    double getDistance() const { return m_dDistance; }

    void setViewRange(double dLeft, double dRight);
    double getLeftEdge() const { return m_dLeft; }
    double getRightEdge() const { return m_dRight; }

signals:
    void updateCoronalDistance(double dDistance, QString strUnit);
    void updateSagittalDistance(double dDistance, QString strUnit);
    void updateTransaxialDistance(double dDistance, QString strUnit);

private:
    int m_nSliceView;
    bool m_bDrawPlanes = false;
    double m_dPosition = 0.0;
    QPointF m_oStart;
    QPointF m_oEnd;
    double m_dDistance = 0.0;
    double m_dLeft = 0.0;
    double m_dRight = 0.0;
};
