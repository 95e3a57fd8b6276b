/*
 * Brackets the drawing of a volume: beginVolumeDrawing paints a black background, sets light and
 * blending and applies the view transform, and endVolumeDrawing takes back the matrix and the
 * enable flags. The two must be called in pairs, with the model-view matrix current, or the OpenGL
 * stacks run out of step.
 */
#include <GL/glew.h>

#include "slices/VolumeSliceDrawing.h"

#include "hxcore/scene3d/C3DSGManager.h"

namespace volumeslice {

namespace {

void setupLight(float fDistance)
{
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // With w = 0 the light is directional, so only the sign of the distance matters.
    const GLfloat position[4] = {0, 0, fDistance, 0};
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 0};
    const GLfloat diffuse[4] = {1, 1, 1, 0};
    const GLfloat specular[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
}

void applyViewTransform(const float afTranslation[3], float fScale, const float afRotation[3])
{
    // OpenGL applies the last transform first: points are rotated, then scaled, then translated.
    glTranslatef(afTranslation[0], afTranslation[1], afTranslation[2]);
    glScalef(fScale, fScale, fScale);
    const double kDegree = 0.01745329251994;
    unitquaternion q;
    // Rotations do not commute, so the order z, y, x is part of the meaning of the three angles.
    q *= unitquaternion(afRotation[2] * kDegree, Z_AXIS);
    q *= unitquaternion(afRotation[1] * kDegree, Y_AXIS);
    q *= unitquaternion(afRotation[0] * kDegree, X_AXIS);
    const matrix oRotation = q.getRotMatrix();
    glMultMatrixd(oRotation.m);
}

} // namespace

void beginVolumeDrawing(const double adWindow[4], const float afTranslation[3], float fScale,
                        const float afRotation[3])
{
    const double* o = adWindow;
    glColor3f(0, 0, 0);
    // Drawn before the view transform, so the window's coordinates hold under the caller's
    // matrices.
    glBegin(GL_QUADS);
    glVertex2d(o[0], o[2]);
    glVertex2d(o[1], o[2]);
    glVertex2d(o[1], o[3]);
    glVertex2d(o[0], o[3]);
    glEnd();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    // Saves enable flags only: shade model, blend function and light settings outlast
    // endVolumeDrawing, and depth testing, switched off before this, stays off.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    // OpenGL transforms the light by the matrix current now, so setting it before the view
    // transform keeps it from turning with the volume.
    setupLight(afTranslation[2]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    applyViewTransform(afTranslation, fScale, afRotation);
}

void endVolumeDrawing()
{
    glPopMatrix();
    glPopAttrib();
}

} // namespace volumeslice
