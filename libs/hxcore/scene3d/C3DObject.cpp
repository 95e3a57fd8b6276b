/*
 * Builds an object's 4 x 4 transformation and puts it on the OpenGL matrix. translate, rotate and
 * scale multiply from the left, so a new step acts after those already stored, while
 * scaleArbitraryAxisIndependentOfPrevisousState multiplies from the right and acts before them.
 * getCenter, getMin and getMax read the derived class's getBBox, so they describe the
 * untransformed box. The slice, cropping and change hooks do nothing unless a derived class
 * overrides them.
 */
#include <GL/glew.h>

#include "hxcore/scene3d/C3DObject.h"

bool C3DObject::m_bUserInteraction = false;

matrix scene3d::translationMatrix(const Vec3f& t)
{
    matrix m;
    // Storage is column by column, so elements 12 to 14 are the translation and glMultMatrixd can
    // take the array as it is.
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    return m;
}

matrix scene3d::scalingMatrix(double dX, double dY, double dZ)
{
    matrix m;
    m.m[0] = dX;
    m.m[5] = dY;
    m.m[10] = dZ;
    return m;
}

C3DObject::C3DObject(const QString& strName)
    : C3DSGNode(strName)
{
}

C3DObject::C3DObject(const C3DObject& other)
    : C3DSGNode(other)
    , m_eDrawMode(other.m_eDrawMode)
    , m_eShadeMode(other.m_eShadeMode)
    , m_bDisplayed(other.m_bDisplayed)
    , m_oTransformation(other.m_oTransformation)
{
}

C3DObject::~C3DObject() = default;

void C3DObject::renderSlice(GLdouble*, GLuint)
{
    // Objects without a section draw nothing in the slice views.
}

void C3DObject::generateCroppinPlaneEquations(Vec3f*)
{
    // No object crops itself.
}

void C3DObject::setEnableObjectCropping(bool)
{
    // No object crops itself.
}

void C3DObject::setTransformationChanged(bool, bool)
{
    // Only the ROI box reacts to a tool's change.
}

void C3DObject::setCroppingChanged(bool)
{
    // No object crops itself.
}

void C3DObject::render(bool bDirty)
{
    render(bDirty, GLenum(GL_RENDER));
}

void C3DObject::translate(const Vec3f& t)
{
    m_oTransformation = scene3d::translationMatrix(t) * m_oTransformation;
}

void C3DObject::rotate(const Vec3f& oCentre, const Vec3f& oAxis, double dAngle)
{
    translate(-oCentre);
    m_oTransformation = unitquaternion(dAngle, oAxis).getRotMatrix() * m_oTransformation;
    translate(oCentre);
}

void C3DObject::scale(const Vec3f& oCentre, double dX, double dY, double dZ)
{
    // Moving the centre to the origin first keeps it fixed: with centre x = 10 and dX = 2, x = 12
    // becomes 2, then 4, then 14, while x = 10 stays 10.
    translate(-oCentre);
    m_oTransformation = scene3d::scalingMatrix(dX, dY, dZ) * m_oTransformation;
    translate(oCentre);
}

void C3DObject::scaleArbitraryAxisIndependentOfPrevisousState(const Vec3f& oCentre, double dX, double dY,
                                                                double dZ)
{
    m_oTransformation = m_oTransformation * scene3d::translationMatrix(oCentre) *
                        scene3d::scalingMatrix(dX, dY, dZ) * scene3d::translationMatrix(-oCentre);
}

// Changes the current matrix without saving it, so the caller has to push before and pop after, as
// renderSceneGraph does around each object.
void C3DObject::applyTransform()
{
    if (m_bAnchor) {
        const Coord3d c = getCenter();
        glTranslatef(-float(c.x), -float(c.y), -float(c.z));
    }
    glMultMatrixd(m_oTransformation.m);
}

Coord3d C3DObject::getCenter()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return Coord3d{(oMin.x + oMax.x) / 2.0, (oMin.y + oMax.y) / 2.0, (oMin.z + oMax.z) / 2.0};
}

Coord3d C3DObject::getMin()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return oMin;
}

Coord3d C3DObject::getMax()
{
    Coord3d oMin, oMax;
    getBBox(oMin, oMax);
    return oMax;
}
