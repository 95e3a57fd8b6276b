#pragma once
/// \brief The base of everything a 3D view can show (`C3DObject`): drawing and shading mode,
/// visibility, selection, an anchor flag, the organ check flag, a 4 x 4 transformation and the
/// GLU quadric and tessellator that the views lend it.
///
/// Abstract: a derived object gives its bounding boxes and draws itself. Transformations compose
/// on the left, in scene coordinates (translate, rotate, scale), except
/// scaleArbitraryAxisIndependentOfPrevisousState, which acts in the object's own frame. The
/// scene-graph manager owns the objects; clone() makes the copies that the 3D clipboard keeps.
/// GUI thread only; drawing needs the view's context current.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/gl/HXSGLProgram.h"

// The OpenGL scalar types, as <GL/gl.h> declares them (repeating a typedef is allowed).
typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef double GLdouble;
class GLUquadric;
class GLUtesselator;

class HXCORE_EXPORT C3DObject : public C3DSGNode {
    Q_OBJECT

public:
    explicit C3DObject(const QString& strName);
    /// Copies the modes, the displayed flag and the transformation; selection and flags start
    /// cleared, nothing lent.
    C3DObject(const C3DObject& other);
    ~C3DObject() override;

    /// The untransformed bounding box.
    virtual void getBBox(Coord3d& oMin, Coord3d& oMax) = 0;
    /// The bounding box after the transformations of the object and its ancestors.
    virtual void getTransformedBBox(Coord3d& oMin, Coord3d& oMax) = 0;
    /// Whether the object holds something to show.
    virtual bool isValid() { return false; }
    /// Draws the object with its transformation applied. \a mode is GL_RENDER or GL_SELECT.
    virtual void render(GLenum mode) = 0;
    /// Draws the object's section by the plane a x + b y + c z = d (scene coordinates) in a
    /// slice view. The base draws nothing.
    virtual void renderSlice(GLdouble* pPlane, GLuint nMode);
    // Cropping hooks: no object crops itself today.
    virtual void generateCroppinPlaneEquations(Vec3f* pPlanes);
    virtual void setEnableObjectCropping(bool bEnable);
    virtual bool isCroppingEnabled() { return false; }
    /// Notice that a tool changed the transformation (the ROI box reacts to it).
    virtual void setTransformationChanged(bool bChanged, bool bNotify);
    virtual void setCroppingChanged(bool bChanged);
    /// A deep copy of the object (a new node).
    virtual C3DObject* clone() const = 0;

    void show(bool bShow) { m_bDisplayed = bShow; }
    bool isDisplayed() const { return m_bDisplayed; }
    void setDrawMode(drawmode eMode) { m_eDrawMode = eMode; }
    drawmode getDrawMode() const { return m_eDrawMode; }
    void setShadeMode(shademode eMode) { m_eShadeMode = eMode; }
    shademode getShadeMode() const { return m_eShadeMode; }
    void setAnchor(bool bAnchor) { m_bAnchor = bAnchor; }
    bool isAnchor() const { return m_bAnchor; }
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
    /// The GLU tessellator a slice view lends for filled sections (not owned).
    void setTesselator(GLUtesselator* pTesselator) { m_pTesselator = pTesselator; }
    GLUtesselator* getTesselator() const { return m_pTesselator; }
    /// A shader program object kept with the object; unused by the scene classes.
    CGLProgram& getProgram() { return m_oProgram; }

    /// transformation <- T(t) x transformation.
    void translate(const Vec3f& t);
    /// transformation <- T(c) R T(-c) x transformation, R the matrix of the rotation by
    /// \a dAngle radians about \a oAxis; a positive angle turns clockwise seen from the axis tip.
    void rotate(const Vec3f& oCentre, const Vec3f& oAxis, double dAngle);
    /// transformation <- T(c) S T(-c) x transformation.
    void scale(const Vec3f& oCentre, double dX, double dY, double dZ);
    /// transformation <- transformation x T(c) S T(-c): a scaling in the object's own frame.
    void scaleArbitraryAxisIndependentOfPrevisousState(const Vec3f& oCentre, double dX, double dY, double dZ);
    /// Multiplies the current OpenGL matrix by the transformation; with the anchor flag set the
    /// object is first centred on its own bounding box (the vertex is transformed, then moved
    /// by minus the box centre).
    void applyTransform();

    Coord3d getCenter();
    Coord3d getMin();
    Coord3d getMax();

    /// True while a mouse button is held in a 3D view (set by the view).
    static bool m_bUserInteraction;

public slots:
    /// Draws the object's geometry; without \a bDirty the object only records the mark.
    virtual void render(bool bDirty, GLenum mode) = 0;
    /// render(bDirty, GL_RENDER).
    void render(bool bDirty);

private:
    GLUquadric* m_pQuadric = nullptr;
    GLUtesselator* m_pTesselator = nullptr;
    drawmode m_eDrawMode = DRAW_SOLID;
    shademode m_eShadeMode = SHADE_SMOOTH_LIT;
    bool m_bDisplayed = true;
    bool m_bSelected = false;
    bool m_bAnchor = false;
    bool m_bCheckFlag = false;
    matrix m_oTransformation;
    CGLProgram m_oProgram;
};

/// The matrices the object transformations are made of.
namespace scene3d {
/// The identity with values 12, 13, 14 set to \a t.
HXCORE_EXPORT matrix translationMatrix(const Vec3f& t);
/// The identity with values 0, 5, 10 set to the factors.
HXCORE_EXPORT matrix scalingMatrix(double dX, double dY, double dZ);
} // namespace scene3d
