#pragma once
/// \brief The camera orientation of a 3D view driven by mouse drags and keys, kept as a
/// `unitquaternion`.
///
/// A drag maps the pointer onto a virtual ball (a sphere with a hyperbolic sheet outside it, or a
/// plain sphere in sphere mode) and turns the orientation by the rotation between successive ball
/// points; a drag can be constrained to one axis of the camera or of the object. The last drag
/// step is kept so that auto-rotation can repeat it. The trackball handles no events itself: its
/// view feeds it the window size, pointer positions and keys. Plain value type; rotate() needs a
/// current GL context.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"

#include <QMap>

class HXCORE_EXPORT C3DTrackball {
public:
    /// Key actions: 0..5 rotate by the key step, 6 identity, 7 sphere mode, 9 next constraint axis.
    enum keyaction { ROT_Y_NEG = 0, ROT_Y_POS = 1, ROT_X_NEG = 2, ROT_X_POS = 3, ROT_Z_POS = 4, ROT_Z_NEG = 5,
                     RESET = 6, SPHERE_MODE = 7, UNUSED = 8, NEXT_AXIS = 9 };

    /// The radius is clamped to [0.1, 1].
    explicit C3DTrackball(double dRadius);
    C3DTrackball(double dRadius, const unitquaternion& oStart);
    virtual ~C3DTrackball() = default;
    C3DTrackball(const C3DTrackball& o) { *this = o; }
    /// Copies the orientations, radius and window size; everything else starts afresh.
    C3DTrackball& operator=(const C3DTrackball& o);

    void init();
    /// Pixel positions, origin at the window's top left.
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(int x, int y);
    /// Applies the key's action; keys without an entry are ignored.
    void keyPressed(int nKey);
    bool hasKey(int nKey) const { return m_oKeyMap.contains(nKey); }
    /// The current orientation becomes the current orientation x the last drag step.
    void incrementMove();
    /// Back to the reset orientation (the identity), then what mouseUp does.
    void undoTrackball();
    /// Multiplies the current GL matrix by the current orientation.
    void rotate() const;

    unitquaternion getSavedQuaternion() const { return m_oSavedRotation; }
    unitquaternion getCurrentQuaternion() const { return m_oCurrentRotation; }
    void setCurrentQuaternion(const unitquaternion& q) { m_oCurrentRotation = q; }
    /// The current orientation becomes the saved one.
    void saveRotationState() { m_oSavedRotation = m_oCurrentRotation; }

    // ---- The ball's geometry (normalised window coordinates) ---------------------------------
    void projectOnSphere(Vec3f& v) const;
    Vec3f constrainToAxis(const Vec3f& v, const Vec3f& a) const;
    int nearestConstraintAxis(const Vec3f& v) const;
    unitquaternion rotationFromMove(const Vec3f& u, const Vec3f& w) const;
    /// The axes of the active constraint set, null for none.
    const Vec3f* getUsedAxisSet() const;

    // ---- Drawing (a current GL context) ---------------------------------------------------------
    /// Compiles the rim circle (radius at this moment, 24 segments) into a new display list;
    /// nothing when no list is given.
    void setupDisplayLists();
    /// The rim in blue.
    void drawBallLimit();
    /// The constraint guides in green: the rim and two axis lines for the camera axes, three
    /// perpendicular circles turned with the orientation for the object axes.
    void drawConstraints();
    /// In normalised window space, without lighting or depth test: the constraint guides while
    /// shown with an axis set, else the rim while the ball shows. Both matrices are restored.
    void drawBall();

    bool m_bShowConstraints = false;
    matrix m_oRotationMatrix;
    int m_iKeyStep = 5;
    bool m_bSphereMode = false;
    bool m_bShowBall = false;
    unsigned int m_iDisplayList = 0;
    unitquaternion m_oCurrentRotation;
    unitquaternion m_oDragStartRotation;
    unitquaternion m_oResetRotation;
    unitquaternion m_oIncrementRotation;
    unitquaternion m_oSavedRotation;
    double m_dRadius = 0.8;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    double m_dLastX = 0.0;
    double m_dLastY = 0.0;
    bool m_bDragging = false;
    int m_iAxisSet = 0;
    int m_iAxisIndex = 0;
    Vec3f m_oCameraAxes[3];
    Vec3f m_oObjectAxes[3];
    QMap<int, keyaction> m_oKeyMap;

private:
    /// Pixel position to (-1..1, -1..1), y upwards; (0, 0) while the window size is unknown.
    void normalise(int x, int y, double& nx, double& ny) const;
    void refreshRotationMatrix();
};
