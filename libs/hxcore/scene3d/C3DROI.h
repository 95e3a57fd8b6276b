#pragma once
/// \brief A 3D region of interest (`C3DROI`): an axis-aligned box in its own coordinates that the
/// object's transformation moves and turns, with its number within the window, its colour and
/// the rotation angles the transform tool keeps for it.
///
/// The box draws itself as a wire frame in its colour and its outline in the slice views. The 3D
/// ROI measurements take the box's eight transformed corners. The scene-graph manager owns the
/// boxes. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/scene3d/C3DObject.h"

#include <QColor>

class HXCORE_EXPORT C3DROI : public C3DObject {
    Q_OBJECT

public:
    explicit C3DROI(const QString& strName);
    C3DROI(const C3DROI& other);
    ~C3DROI() override;

    /// Stores the untransformed box.
    void setBBox(Coord3d oMin, Coord3d oMax);
    void getBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// The two stored corners moved by the node's and its ancestors' transformations (not
    /// re-sorted into a minimum and a maximum).
    void getTransformedBBox(Coord3d& oMin, Coord3d& oMax) override;
    /// Fills eight corners, each moved by the node's own transformation only, in the order
    /// (x0 y0 z0), (x1 y0 z0), (x1 y1 z0), (x0 y1 z0), then the same four at z1.
    void getTransformedBBoxCorners(Vec3f* pCorners);
    /// The box has a non-zero diagonal.
    bool isValid() override;
    C3DObject* clone() const override { return new C3DROI(*this); }

    long getObjectIndex() const { return m_nObjectIndex; }
    void setObjectIndex(long nIndex) { m_nObjectIndex = nIndex; }
    QColor getColor() const { return m_oColor; }
    void setColor(const QColor& oColor) { m_oColor = oColor; }
    void get3DROIRotationAngles(double& dX, double& dY, double& dZ) const;
    void set3DROIRotationAngles(double dX, double dY, double dZ);
    /// Reports a change of the transformation made by a tool.
    void setTransformationChanged(bool bChanged, bool bUpdate3DROIPropertiesDlg) override;

    using C3DObject::render;
    /// When valid: the transformation applied, then render(true, mode).
    void render(GLenum mode) override;
    /// When valid: the transformation applied, then the wire frame in \a oColor when displayed
    /// (the manager's highlight).
    void renderInColor(const QColor& oColor, GLenum mode);
    /// The twelve edges of the box in \a oColor; in GL_SELECT mode named by the node id.
    void drawEdge(const QColor& oColor, GLenum mode);
    /// The outline the plane cuts from the transformed box, in the box's colour.
    void renderSlice(GLdouble* pPlane, GLuint nMode) override;

public slots:
    /// The wire frame in the box's colour when \a bDirty and displayed.
    void render(bool bDirty, GLenum mode) override;

signals:
    void signal3DROITransformationChanged(bool bChanged, bool bUpdate3DROIPropertiesDlg);

private:
    Coord3d m_oMin;
    Coord3d m_oMax;
    long m_nObjectIndex = 0;
    QColor m_oColor = QColor(255, 0, 0, 255);
    double m_dAngles[3] = {0.0, 0.0, 0.0};
};
