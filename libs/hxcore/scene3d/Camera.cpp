/*
 * Keeps an eye point, three perpendicular unit axes and a frustum measured on the near plane, and
 * derives matrices, rays and corner points from them on request. Init, Perspective and LookAt set
 * that state; the mouse operations turn pixel distances into Move, Yaw, Pitch, Roll or
 * TrackBallRotate, which change only Origin and the axes. The inverse matrices and coordinate
 * changes rely on orthonormal axes and a Near above zero. Panning, driving and trackball turns
 * also read Focus, which Init sets, so Init belongs before them.
 */
#include <GL/glew.h>

#include "hxcore/scene3d/Camera.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kDegToRad = 0.0174532f;
constexpr float kRadToDeg = 57.29578f;

} // namespace

Camera::Camera()
    : X(1, 0, 0)
    , Y(0, 1, 0)
    , Z(0, 0, 1)
{
}

Camera::Camera(Camera& other)
    : X(0, 0, 0)
    , Y(0, 0, 0)
    , Z(0, 0, 0)
{
    Copy(other);
}

void Camera::Copy(Camera& o)
{
    if (&o != this) {
        X = o.X;
        Y = o.Y;
        Z = o.Z;
        Origin = o.Origin;
    }
    Left = o.Left;
    Right = o.Right;
    Bottom = o.Bottom;
    Top = o.Top;
    Near = o.Near;
    Far = o.Far;
}

// Fits the view to the sphere around the box with opposite corners a and b, given in either order.
// Corners (0,0,0) and (2,4,4) give Focus (1,2,2), FocusRadius 3 and an eye at (1,2,9.5). Near and
// Far are multiples of the radius, so the corners must differ.
void Camera::Init(Vec3f a, Vec3f b, float fFovy, float fAspect, float fNearFactor, float fFarFactor)
{
    Focus = (a + b) * 0.5;
    FocusRadius = float((b - Focus).length());
    Perspective(fFovy, fAspect, fNearFactor * FocusRadius, fFarFactor * FocusRadius);
    // From 2.5 radii away the sphere spans 1.5 to 3.5 radii of depth; a near factor above 1.5 or a
    // far factor below 3.5 cuts into it.
    LookAt(Focus + Vec3f(0, 0, 2.5 * FocusRadius), Focus, Vec3f(0, 1, 0));
}

void Camera::Perspective(float fFovy, float fAspect, float fNear, float fFar)
{
    Near = fNear;
    Far = fFar;
    // Half the height of the near plane: 90 degrees with Near 1 gives a Top of about 1, and an
    // aspect of 2 then gives a Right of about 2.
    const float t = std::tan(fFovy * kDegToRad * 0.5f) * Near;
    Top = t;
    Bottom = -t;
    Right = t * fAspect;
    Left = -t * fAspect;
}

void Camera::PerspectiveAspectChange(float fAspect)
{
    // The angle is recovered from Top and Near, so the vertical field stays and the width follows
    // the aspect. Perspective then replaces off-centre bounds with symmetric ones.
    const float fFovy = 2.0f * std::atan(Top / Near) * kRadToDeg;
    Perspective(fFovy, fAspect, Near, Far);
}

void Camera::GetPerspectiveParams(float* pFovy, float* pAspect, float* pNear, float* pFar)
{
    *pFovy = 2.0f * std::atan(Top / Near) * kRadToDeg;
    *pAspect = Right / Top;
    *pNear = Near;
    *pFar = Far;
}

void Camera::Frustum(float l, float r, float b, float t, float n, float f)
{
    Left = l, Right = r, Bottom = b, Top = t, Near = n, Far = f;
}

void Camera::GetFrustumParams(float* l, float* r, float* b, float* t, float* n, float* f)
{
    *l = Left, *r = Right, *b = Bottom, *t = Top, *n = Near, *f = Far;
}

void Camera::LookAt(Vec3f oEye, Vec3f oTarget, Vec3f oUp)
{
    // Z points from the target back to the eye because the view runs along -Z. The two points must
    // differ, or Z has no direction.
    Z = oEye - oTarget;
    Z.normalize();
    // An oUp parallel to the view line would give a zero cross product. It need not be
    // perpendicular, since Y is rebuilt from Z and X.
    X = oUp ^ Z;
    X.normalize();
    Y = Z ^ X;
    Y.normalize();
    Origin = oEye;
}

// The target returned lies one unit ahead of the eye, because LookAt does not store the distance
// to its own target.
void Camera::GetLookAtParams(Vec3f* pEye, Vec3f* pTarget, Vec3f* pUp)
{
    *pEye = Origin;
    *pTarget = Origin - Z;
    *pUp = Y;
}

void Camera::TightlyFitToSphere(Vec3f oEye, Vec3f oUp, Vec3f oCentre, float fRadius)
{
    LookAt(oEye, oCentre, oUp);
    // Depth of the centre along the view. With d = 10 and radius 2, Near is 8, Far is 12 and the
    // half width becomes 8 * 2 / 10 = 1.6.
    const float d = float((oCentre - Origin) * (-Z));
    Near = d - fRadius;
    Far = d + fRadius;
    if (Near <= 0.0f || Far <= 0.0f) {
        std::printf("ERROR (Camera::TightlyFitToSphere) Eye is inside the sphere!\n");
        std::fflush(stdout);
    }
    const float t = Near * fRadius / d;
    Left = -t, Right = t, Bottom = -t, Top = t;
}

void Camera::LoadIdentity()
{
    X.set(1, 0, 0);
    Y.set(0, 1, 0);
    Z.set(0, 0, 1);
    Origin.set(0, 0, 0);
}

Vec3f Camera::WorldToCam(Vec3f p)
{
    // Vec3f * Vec3f is the dot product, so each coordinate is the offset's share along one axis;
    // points in front of the eye get a negative z.
    const Vec3f d = p - Origin;
    return Vec3f(X * d, Y * d, Z * d);
}

// Undoes WorldToCam as long as the axes are orthonormal.
Vec3f Camera::CamToWorld(Vec3f p)
{
    return X * p.x + Y * p.y + Z * p.z + Origin;
}

// The step is given along the camera's own axes: (0, 0, -1) goes one unit forward.
void Camera::Move(Vec3f d)
{
    Origin += X * d.x + Y * d.y + Z * d.z;
}

void Camera::Yaw(float a)
{
    // Both new axes are built from the old pair, so copies are needed before X is overwritten. A
    // positive angle turns the view to the left.
    const Vec3f x = X, z = Z;
    X = x * std::cos(a) - z * std::sin(a);
    Z = x * std::sin(a) + z * std::cos(a);
}

// A positive angle tips the view downwards.
void Camera::Pitch(float a)
{
    const Vec3f y = Y, z = Z;
    Y = y * std::cos(a) - z * std::sin(a);
    Z = y * std::sin(a) + z * std::cos(a);
}

void Camera::Roll(float a)
{
    const Vec3f x = X, y = Y;
    X = x * std::cos(a) + y * std::sin(a);
    Y = y * std::cos(a) - x * std::sin(a);
}

void Camera::TrackBallRotate(Vec3f oCentre, float fAngle, int nAxis)
{
    // Camera coordinates of the centre before the turn. Moving by p1 - p0 afterwards brings the
    // centre back to exactly these coordinates, which makes the eye orbit it.
    const Vec3f p0 = WorldToCam(oCentre);
    if (nAxis == 1)
        Yaw(-fAngle);
    else if (nAxis == 0)
        Pitch(-fAngle);
    else
        Roll(-fAngle);
    const Vec3f p1 = WorldToCam(oCentre);
    Move(p1 - p0);
}

void Camera::MultMatrix(float* m)
{
    auto rotate = [m](const Vec3f& v) {
        return Vec3f(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                     m[2] * v.x + m[6] * v.y + m[10] * v.z);
    };
    // Axes are directions and take only the 3x3 part of the matrix; the translation is added to
    // Origin alone.
    X = rotate(X);
    Y = rotate(Y);
    Z = rotate(Z);
    Origin = rotate(Origin) + Vec3f(m[12], m[13], m[14]);
    // The length of X stands for the scale of the whole matrix, so the scale must be uniform. With
    // a scale of 2 the axes return to unit length and a Near of 1 becomes 2, which keeps the field
    // of view.
    const double s = X.length();
    if (s < 1e-12)
        return;
    X /= s;
    Y /= s;
    Z /= s;
    const float f = float(s);
    Left *= f, Right *= f, Bottom *= f, Top *= f, Near *= f, Far *= f;
}

float Camera::focusDistance()
{
    // FocusRadius is the lower limit, so drags keep a usable speed when the eye comes close to
    // Focus.
    return std::max(FocusRadius, float((Focus - Origin).length()));
}

void Camera::TranslateInXY(int x0, int y0, int x1, int y1, int w, int h)
{
    const float D = focusDistance();
    // D * (Right - Left) / Near is the visible width at distance D, so the scene at that depth
    // follows the pointer. With D 10, width 2, Near 1 and w 200, a drag of 20 pixels right moves
    // the camera by -2.
    Move(Vec3f(-D * (Right - Left) * float(x1 - x0) / (float(w) * Near),
               D * (Top - Bottom) * float(y1 - y0) / (float(h) * Near), 0));
}

void Camera::TranslateInXZ(int x0, int y0, int x1, int y1, int w, int h)
{
    const float D = focusDistance();
    // Vertical drags change depth instead of height: the full window height downwards goes 2 * D
    // forward.
    Move(Vec3f(-D * (Right - Left) * float(x1 - x0) / (float(w) * Near), 0, -2.0f * D * float(y1 - y0) / float(h)));
}

void Camera::Drive(int x0, int y0, int x1, int y1, int w, int h)
{
    const float D = focusDistance();
    // Moving comes before turning, so the step runs along the old Z; dragging down backs away. The
    // full window width then turns by one radian.
    Move(Vec3f(0, 0, 2.0f * D * float(y1 - y0) / float(h)));
    Yaw(-float(x1 - x0) / float(w));
}

void Camera::LookXY(int x0, int y0, int x1, int y1, int w, int h)
{
    Pitch(1.5f * float(y1 - y0) / float(h));
    Yaw(-1.5f * float(x1 - x0) / float(w));
}

void Camera::LookZ(int, int y0, int, int y1, int, int h)
{
    Roll(2.0f * float(y1 - y0) / float(h));
}

void Camera::TrackBallXY(int x0, int y0, int x1, int y1, int w, int h)
{
    // The second turn uses the Y axis already tilted by the first, so swapping the two calls
    // changes the result of a diagonal drag.
    TrackBallRotate(Focus, -5.0f * float(y1 - y0) / float(h), 0);
    TrackBallRotate(Focus, 5.0f * float(x1 - x0) / float(w), 1);
}

void Camera::TrackBallZ(int, int y0, int, int y1, int, int h)
{
    TrackBallRotate(Focus, -2.0f * float(y1 - y0) / float(h), 2);
}

void Camera::GetModelviewMatrix(float* m)
{
    // The axes become the rows of the rotation, which is its inverse only because they are
    // orthonormal; the last column is -axis * Origin, so the eye maps to zero.
    const Vec3f axes[3] = {X, Y, Z};
    for (int r = 0; r < 3; ++r) {
        m[r] = float(axes[r].x);
        m[4 + r] = float(axes[r].y);
        m[8 + r] = float(axes[r].z);
        m[12 + r] = float(-(axes[r] * Origin));
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Camera::GetInvModelviewMatrix(float* m)
{
    const Vec3f cols[4] = {X, Y, Z, Origin};
    for (int c = 0; c < 4; ++c) {
        m[4 * c] = float(cols[c].x);
        m[4 * c + 1] = float(cols[c].y);
        m[4 * c + 2] = float(cols[c].z);
        m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

// The glFrustum matrix: depth -Near maps to -1 and -Far to 1 after division by w. Near must differ
// from Far, and opposite sides from each other.
void Camera::GetProjectionMatrix(float* m)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f * Near / (Right - Left);
    m[5] = 2.0f * Near / (Top - Bottom);
    m[8] = (Right + Left) / (Right - Left);
    m[9] = (Top + Bottom) / (Top - Bottom);
    m[10] = -(Far + Near) / (Far - Near);
    m[11] = -1.0f;
    m[14] = -2.0f * Far * Near / (Far - Near);
}

void Camera::GetInvProjectionMatrix(float* m)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = (Right - Left) / (2.0f * Near);
    m[5] = (Top - Bottom) / (2.0f * Near);
    m[11] = -(Far - Near) / (2.0f * Far * Near);
    m[12] = (Right + Left) / (2.0f * Near);
    m[13] = (Top + Bottom) / (2.0f * Near);
    m[14] = -1.0f;
    m[15] = (Far + Near) / (2.0f * Far * Near);
}

// Maps -1..1 to pixels counted from the bottom left, and depth to 0..1. With w 640, x = -1 gives 0
// and x = 1 gives 640.
void Camera::GetViewportMatrix(float* m, int w, int h)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = float(w) / 2.0f;
    m[5] = float(h) / 2.0f;
    m[10] = 0.5f;
    m[12] = float(w) / 2.0f;
    m[13] = float(h) / 2.0f;
    m[14] = 0.5f;
    m[15] = 1.0f;
}

void Camera::GetInvViewportMatrix(float* m, int w, int h)
{
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / float(w);
    m[5] = 2.0f / float(h);
    m[10] = 2.0f;
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[14] = -1.0f;
    m[15] = 1.0f;
}

void Camera::GetXform_Obj2Screen(float* m, int w, int h)
{
    float v[16], p[16], mv[16];
    GetViewportMatrix(v, w, h);
    GetProjectionMatrix(p);
    GetModelviewMatrix(mv);
    // Applied right to left: modelview, projection, viewport. The result is homogeneous, so a
    // transformed point still has to be divided by its w.
    MultMat(m, v, p);
    MultMat(m, m, mv);
}

void Camera::GetXform_Screen2Obj(float* m, int w, int h)
{
    float v[16], p[16], mv[16];
    GetInvModelviewMatrix(mv);
    GetInvProjectionMatrix(p);
    GetInvViewportMatrix(v, w, h);
    // The inverses are multiplied in the opposite order to GetXform_Obj2Screen.
    MultMat(m, mv, p);
    MultMat(m, m, v);
}

void Camera::MultMat(float* pResult, float* a, float* b)
{
    // Computed in a local array because callers pass the same matrix as pResult and a.
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[4 * k + row] * b[4 * col + k];
            r[4 * col + row] = s;
        }
    std::memcpy(pResult, r, sizeof(r));
}

void Camera::CopyMat(float* pTo, float* pFrom)
{
    std::memcpy(pTo, pFrom, 16 * sizeof(float));
}

void Camera::PrintMat(float* m)
{
    std::printf("\n%f %f %f %f\n", double(m[0]), double(m[4]), double(m[8]), double(m[12]));
    std::printf("%f %f %f %f\n", double(m[1]), double(m[5]), double(m[9]), double(m[13]));
    std::printf("%f %f %f %f\n", double(m[2]), double(m[6]), double(m[10]), double(m[14]));
    std::printf("%f %f %f %f\n\n", double(m[3]), double(m[7]), double(m[11]), double(m[15]));
}

void Camera::GetPixelRay(float sx, float sy, int w, int h, Vec3f* pStart, Vec3f* pDir)
{
    // Top left corner of the near plane; sy therefore counts downwards, unlike the y of
    // GetViewportMatrix.
    const Vec3f C = Origin + X * Left + Y * Top - Z * Near;
    const Vec3f u = X * ((Right - Left) / float(w));
    const Vec3f v = Y * ((Top - Bottom) / float(h));
    // Adding 0.5 aims at the pixel's centre: with w 2, pixel 0 is hit a quarter of the way across.
    // The direction is not normalised and reaches the near plane at parameter 1.
    const Vec3f P = C + u * (sx + 0.5f) - v * (sy + 0.5f);
    *pStart = Origin;
    *pDir = P - Origin;
}

// Fills eight corners, near plane first (0 to 3), then far plane (4 to 7), both in the order right
// top, left top, left bottom, right bottom. Display indexes them by this order.
void Camera::CalcVerts(Vec3f* v)
{
    const Vec3f c = Origin - Z * Near;
    v[0] = c + X * Right + Y * Top;
    v[1] = c + X * Left + Y * Top;
    v[2] = c + X * Left + Y * Bottom;
    v[3] = c + X * Right + Y * Bottom;
    // The bounds are stored for the near plane and grow in proportion to depth: Near 2 and Far 10
    // widen them five times.
    const float s = Far / Near;
    const Vec3f cf = Origin - Z * Far;
    v[4] = cf + X * (Right * s) + Y * (Top * s);
    v[5] = cf + X * (Left * s) + Y * (Top * s);
    v[6] = cf + X * (Left * s) + Y * (Bottom * s);
    v[7] = cf + X * (Right * s) + Y * (Bottom * s);
}

void Camera::Display()
{
    Vec3f v[8];
    CalcVerts(v);
    // Two pushes are matched by the two pops at the end; a return in between would leave the
    // attribute stack unbalanced.
    glPushAttrib(GL_LIGHTING_BIT);
    glPushAttrib(GL_LINE_BIT);
    // With lighting on, glColor3f would not decide the line colour directly.
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    // Top, bottom, left, right, near and far face, as indices into v.
    static const int kLoops[6][4] = {{4, 5, 1, 0}, {3, 2, 6, 7}, {1, 5, 6, 2}, {0, 3, 7, 4}, {1, 2, 3, 0}, {4, 7, 6, 5}};
    for (const auto& loop : kLoops) {
        glBegin(GL_LINE_LOOP);
        for (int i : loop)
            glVertex3d(v[i].x, v[i].y, v[i].z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (int i : {1, 2, 3, 0}) {
        glVertex3d(Origin.x, Origin.y, Origin.z);
        glVertex3d(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
    glPopAttrib();
    glPopAttrib();
}

void Camera::Print()
{
    std::printf("Camera System Parameters:\n");
    std::printf("       X: (%.3f, %.3f, %.3f)\n", X.x, X.y, X.z);
    std::printf("       Y: (%.3f, %.3f, %.3f)\n", Y.x, Y.y, Y.z);
    std::printf("       Z: (%.3f, %.3f, %.3f)\n", Z.x, Z.y, Z.z);
    std::printf("  Origin: (%.3f, %.3f, %.3f)\n", Origin.x, Origin.y, Origin.z);
    std::printf(" NFLRBT: (%.3f, %.3f, %.3f, %.3f, %.3f, %.3f)\n", double(Near), double(Far), double(Left),
                double(Right), double(Bottom), double(Top));
}

// Stores the frame only; frustum and focus are not written, so a reader must set them separately.
void Camera::WriteToFile(FILE* pFile)
{
    if (!pFile) {
        std::printf("ERROR WRITING CAM TO FILE!\n");
        return;
    }
    // Numbers in the C locale whatever the process locale.
    const QByteArray line = QString::asprintf("%f %f %f %f %f %f %f %f %f %f %f %f\n", X.x, X.y, X.z, Y.x, Y.y, Y.z,
                                              Z.x, Z.y, Z.z, Origin.x, Origin.y, Origin.z)
                                .toLatin1();
    std::fwrite(line.constData(), 1, size_t(line.size()), pFile);
}

namespace {

/// Reads one decimal number from \a pFile as "%lf" does: white space (line ends included) is
/// skipped first; false at the end of the file (\a bEnd set) or when no number starts there.
bool readNumber(FILE* pFile, double& dValue, bool& bEnd)
{
    bEnd = false;
    int c = std::fgetc(pFile);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(pFile);
    if (c == EOF) {
        bEnd = true;
        return false;
    }
    QByteArray oText;
    // Keeps c one character ahead of the accepted text.
    const auto take = [&]() {
        oText += char(c);
        c = std::fgetc(pFile);
    };
    if (c == '+' || c == '-')
        take();
    int nDigits = 0;
    while (c != EOF && std::isdigit(c)) {
        take();
        ++nDigits;
    }
    if (c == '.') {
        take();
        while (c != EOF && std::isdigit(c)) {
            take();
            ++nDigits;
        }
    }
    // The exponent is held apart until a digit confirms it: "1.5e3" gives 1500, while "2ex" gives
    // 2 with the "e" consumed and "x" left to read.
    if (nDigits > 0 && (c == 'e' || c == 'E')) {
        QByteArray oExponent(1, char(c));
        c = std::fgetc(pFile);
        if (c == '+' || c == '-') {
            oExponent += char(c);
            c = std::fgetc(pFile);
        }
        if (c != EOF && std::isdigit(c)) {
            oText += oExponent;
            while (c != EOF && std::isdigit(c))
                take();
        }
    }
    // One pushed-back character is all that ungetc guarantees, so only the lookahead returns to
    // the stream.
    if (c != EOF)
        std::ungetc(c, pFile);
    if (nDigits == 0)
        return false;
    bool bOk = false;
    dValue = oText.toDouble(&bOk);
    return bOk;
}

} // namespace

bool Camera::ReadFromFile(FILE* pFile)
{
    if (!pFile)
        return false;
    // The twelve numbers in order, separated by any white space; the read stops at the first text
    // that is no number. Only the end of the file before the first number is a failure.
    double* targets[12] = {&X.x, &X.y, &X.z, &Y.x, &Y.y, &Y.z, &Z.x, &Z.y, &Z.z, &Origin.x, &Origin.y, &Origin.z};
    // Values are stored as they arrive: a file with three numbers replaces X, leaves the other
    // axes and Origin as they were, and still returns true.
    for (int i = 0; i < 12; ++i) {
        double dValue = 0.0;
        bool bEnd = false;
        if (!readNumber(pFile, dValue, bEnd))
            return !(bEnd && i == 0);
        *targets[i] = dValue;
    }
    return true;
}
