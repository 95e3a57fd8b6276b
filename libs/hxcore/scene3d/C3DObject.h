#pragma once
/// \brief The base of everything a 3D view can show (`C3DObject`): drawing and shading mode,
/// visibility, selection, an anchor flag, the organ check flag and a 4 x 4 transformation.
///
/// Abstract: a derived object gives its bounding box. Drawing belongs to the 3D views and is not
/// part of the object yet. The scene-graph manager owns the objects; clone() makes the copies that
/// the 3D clipboard keeps. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DSGNode.h"

class GLUquadric;

class HXCORE_EXPORT C3DObject : public C3DSGNode {
    Q_OBJECT

public:
    explicit C3DObject(const QString& strName);
    /// Copies the modes, the displayed flag and the transformation; selection and flags start
    /// cleared.
    C3DObject(const C3DObject& other);
    ~C3DObject() override;

    /// The untransformed bounding box.
    virtual void getBBox(Coord3d& oMin, Coord3d& oMax) = 0;
    /// Whether the object holds something to show.
    virtual bool isValid() { return false; }
    /// A deep copy of the object (a new node).
    virtual C3DObject* clone() const = 0;

    void show(bool bShow) { m_bDisplayed = bShow; }
    bool isDisplayed() const { return m_bDisplayed; }
    void setDrawMode(drawmode eMode) { m_eDrawMode = eMode; }
    drawmode getDrawMode() const { return m_eDrawMode; }
    void setShadeMode(shademode eMode) { m_eShadeMode = eMode; }
    shademode getShadeMode() const { return m_eShadeMode; }
    void setAnchor(bool bAnchor) { m_bAnchor = bAnchor; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool bSelected) { m_bSelected = bSelected; }
    /// The check state that the data window keeps for an organ (its remembered display flag).
    bool getCheckFlag() const { return m_bCheckFlag; }
    void setCheckFlag(bool bCheck) { m_bCheckFlag = bCheck; }
    matrix getTransformation() const { return m_oTransformation; }
    void setTransformation(const matrix& oMatrix) { m_oTransformation = oMatrix; }

    /// The GLU quadric that the view drawing the object lends it for its GLU shapes (not owned;
    /// null when none).
    void setQuadric(GLUquadric* pQuadric) { m_pQuadric = pQuadric; }
    GLUquadric* getQuadric() const { return m_pQuadric; }

    Coord3d getCenter();
    Coord3d getMin();
    Coord3d getMax();

private:
    drawmode m_eDrawMode = DRAW_SOLID;
    shademode m_eShadeMode = SHADE_SMOOTH_LIT;
    bool m_bDisplayed = true;
    bool m_bSelected = false;
    bool m_bAnchor = false;
    bool m_bCheckFlag = false;
    matrix m_oTransformation;
    GLUquadric* m_pQuadric = nullptr;
};
