/*
 * Maps scene points to window pixels on the CPU and keeps the GL viewport and orthographic
 * projection in step with a copy in Singleton. The two setRecorded functions write GL and the copy
 * together, and restoreRecordedViewportAndProjection later replays that copy. A view that sets
 * either one directly leaves the copy stale, and the next restore undoes its change.
 */
#include "hxtoolkit/gl/GlProjection.h"

#include "hxtoolkit/gl/Singleton.h"

#include <GL/gl.h>

namespace hxgl {

void transformPoint(double* out, const double* m, const double* in)
{
    // The arrays out and in must not overlap, since out[0] is written before in[0] is read for the
    // next row.
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
}

bool project(double x, double y, double z, const double* modelview, const double* projection, const int* viewport,
             double* winX, double* winY, double* winZ)
{
    if (!modelview || !projection || !viewport || !winX || !winY || !winZ)
        return false;
    const double in[4] = {x, y, z, 1.0};
    double eye[4];
    double clip[4];
    transformPoint(eye, modelview, in);
    transformPoint(clip, projection, eye);
    if (clip[3] == 0.0)
        return false;
    // Dividing by w gives coordinates where -1..1 spans the viewport: with x = 0, width 800 and nx
    // = 0.5, winX is 800 * 1.5 / 2 = 600.
    const double nx = clip[0] / clip[3];
    const double ny = clip[1] / clip[3];
    const double nz = clip[2] / clip[3];
    *winX = viewport[0] + viewport[2] * (nx + 1.0) / 2.0;
    *winY = viewport[1] + viewport[3] * (ny + 1.0) / 2.0;
    *winZ = (nz + 1.0) / 2.0;
    return true;
}

void restoreRecordedViewportAndProjection()
{
    const Singleton* record = Singleton::getInstance();
    const int* v = record->getGlViewPortData();
    const double* o = record->getGLOrthoData();
    glViewport(v[0], v[1], v[2], v[3]);
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without the identity it would stack on the old
    // projection.
    glLoadIdentity();
    glOrtho(o[0], o[1], o[2], o[3], o[4], o[5]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setRecordedViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
    Singleton::getInstance()->glViewport(x, y, width, height);
}

void setRecordedOrtho(double left, double right, double bottom, double top, double zNear, double zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, zNear, zFar);
    Singleton::getInstance()->glOrtho(left, right, bottom, top, zNear, zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace hxgl
