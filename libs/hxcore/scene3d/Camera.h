#pragma once
/// \brief A stand-alone perspective viewing camera (`Camera`): an orthonormal frame (it looks
/// along -Z, Y up) with an eye point and a view frustum, set up from a box or explicitly, moved by
/// mouse-style operations, turned into OpenGL-style matrices (16 floats, column-major), used to
/// shoot pixel rays, drawn as a wire frustum and stored as one text line.
///
/// Fields of view are degrees, turning angles radians; frustum arithmetic is single precision.
/// A plain value; Display() needs a current GL context.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"

#include <cstdio>

class HXCORE_EXPORT Camera {
public:
    Camera();
    /// Zero frame and focus, then Copy.
    Camera(Camera& other);
    virtual ~Camera() = default;
    /// Copies the frame (not onto itself) and always the frustum; not the focus.
    void Copy(Camera& other);

    void Init(Vec3f a, Vec3f b, float fFovy, float fAspect, float fNearFactor, float fFarFactor);
    void Perspective(float fFovy, float fAspect, float fNear, float fFar);
    void PerspectiveAspectChange(float fAspect);
    void GetPerspectiveParams(float* pFovy, float* pAspect, float* pNear, float* pFar);
    void Frustum(float l, float r, float b, float t, float n, float f);
    void GetFrustumParams(float* l, float* r, float* b, float* t, float* n, float* f);
    void LookAt(Vec3f oEye, Vec3f oTarget, Vec3f oUp);
    void GetLookAtParams(Vec3f* pEye, Vec3f* pTarget, Vec3f* pUp);
    /// Frames the sphere tightly; an eye inside it prints an error line and still fits.
    void TightlyFitToSphere(Vec3f oEye, Vec3f oUp, Vec3f oCentre, float fRadius);
    void LoadIdentity();

    Vec3f ViewDir() { return -Z; }
    Vec3f wCOP() { return Origin; }
    Vec3f WorldToCam(Vec3f p);
    Vec3f CamToWorld(Vec3f p);

    void Move(Vec3f d);
    void Yaw(float a);
    void Pitch(float a);
    void Roll(float a);
    /// Turns about \a oCentre (axis 1 yaw, 0 pitch, other roll, by minus the angle) keeping the
    /// centre's place on the screen.
    void TrackBallRotate(Vec3f oCentre, float fAngle, int nAxis);
    void MultMatrix(float* m);

    void TranslateInXY(int x0, int y0, int x1, int y1, int w, int h);
    void TranslateInXZ(int x0, int y0, int x1, int y1, int w, int h);
    void Drive(int x0, int y0, int x1, int y1, int w, int h);
    void LookXY(int x0, int y0, int x1, int y1, int w, int h);
    void LookZ(int x0, int y0, int x1, int y1, int w, int h);
    void TrackBallXY(int x0, int y0, int x1, int y1, int w, int h);
    void TrackBallZ(int x0, int y0, int x1, int y1, int w, int h);

    void GetModelviewMatrix(float* m);
    void GetInvModelviewMatrix(float* m);
    void GetProjectionMatrix(float* m);
    void GetInvProjectionMatrix(float* m);
    void GetViewportMatrix(float* m, int w, int h);
    void GetInvViewportMatrix(float* m, int w, int h);
    void GetXform_Obj2Screen(float* m, int w, int h);
    void GetXform_Screen2Obj(float* m, int w, int h);
    static void MultMat(float* pResult, float* a, float* b);
    static void CopyMat(float* pTo, float* pFrom);
    static void PrintMat(float* m);

    void GetPixelRay(float sx, float sy, int w, int h, Vec3f* pStart, Vec3f* pDir);
    void CalcVerts(Vec3f* v);
    void Display();
    void Print();
    void WriteToFile(FILE* pFile);
    bool ReadFromFile(FILE* pFile);

    Vec3f X, Y, Z, Origin;
    float Left = -1.0f, Right = 1.0f, Bottom = -1.0f, Top = 1.0f;
    float Near = 1.4142f, Far = 10.0f;
    Vec3f Focus;
    float FocusRadius = 0.0f;

private:
    float focusDistance();
};
