#pragma once
/// \brief The tool that moves, scales and rotates the objects under it in a 3D scene
/// (`C3DTransformTool`, tool type 2): a 3D ROI box, the organ set or an imported volume.
///
/// It draws a box around the transformed objects with the handles of its mode (translate: the
/// faces; scale: corner and face handles; rotate: three circles about the box axes), finds the
/// handle under the pointer by OpenGL selection, and turns drags into changes of the objects'
/// transformations. Tab steps the mode, Escape cancels a drag. After each drag step the new
/// transformation goes to the other sequence windows that show an object of the same name under
/// their own transform tool (when synchronisation is on); the synchronisation menu switches the
/// process-wide flags. Positions are OpenGL window coordinates (y upwards from the bottom). The
/// scene owns the tool. GUI thread only; picking and drawing with the view's context current.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/view3d/C3DToolBase.h"

#include <QList>
#include <QMap>
#include <QString>

class C3DObject;
class CHXSSequenceWindow;
class QAction;
class QMenu;

/// The rotation of \a point about the axis through \a centre by \a dAngle radians.
HXCORE_EXPORT void rotatePoint(Vec3f& point, const Vec3f& axis, double dAngle, const Vec3f& centre);
HXCORE_EXPORT double angleBetweenVectors(const Vec3f& a, const Vec3f& b);
HXCORE_EXPORT double angleBetweenUnitVectors(const Vec3f& a, const Vec3f& b);
/// The angle from a to b about n: negative when (a x b) . n > 0.
HXCORE_EXPORT double angleBetweenUnitVectors(const Vec3f& a, const Vec3f& b, const Vec3f& n);

class HXCORE_EXPORT C3DTransformTool : public C3DToolBase {
    Q_OBJECT

public:
    enum transfmode { TRANSLATE = 0, SCALE = 1, ROTATE = 2 };
    enum keyaction { KEY_NONE = 0, KEY_NEXT_MODE = 1, KEY_CANCEL = 2, KEY_END_DRAG = 3 };
    /// Pick names of the handles.
    enum handle : long {
        FACE_PZ = 10000001, FACE_NZ, FACE_NX, FACE_PX, FACE_NY, FACE_PY,
        CORNER_0 = 10000007, CORNER_7 = 10000014,
        SCALE_NX = 10000015, SCALE_PX, SCALE_NY, SCALE_PY, SCALE_NZ, SCALE_PZ,
        CIRCLE_X = 10000021, CIRCLE_Y, CIRCLE_Z
    };
    /// Distance of a face's scale handle outside the face.
    static constexpr double fScaleHandleOffset = 2.5;

    explicit C3DTransformTool(C3DScene* pScene);
    ~C3DTransformTool() override;
    void init();

    // ---- State ----------------------------------------------------------------------------------
    int getMode() const { return m_eMode; }
    void setMode(int nMode) override { m_eMode = nMode; }
    void resetMode() { m_eMode = TRANSLATE; }
    QString getScalingComponent() const { return m_strScalingComponent; }
    /// Corners from the transformed objects' box; the circle radius half its diagonal.
    void updateTool() override;
    const Vec3f* getCorners() const { return m_oCorners; }
    double getRadius() const { return m_dRadius; }
    Vec3f getCenter() const;
    Vec3f getRotationAxis(long nName) const;
    void getPlane(long nName, Vec3f* pPlane) const;
    void getDiagonalPoints(long nName, Vec3f* pFixed, Vec3f* pHandle) const;
    /// The handle point of a face: 2.5 outside the face centre.
    Vec3f faceHandlePoint(long nScaleName) const;
    void setHighLightColorIndices(long nFace);
    void resetHighLightColorIndices();
    const bool* edgeHighlights() const { return m_abEdgeHighlight; }
    void getCircleColor(long nName, float* pRGB) const;

    /// Copies three doubles (red, green, blue, 0 to 1); a null argument changes nothing.
    void setToolHighlightColorRGB(const double rgb[3]);
    void setToolColorRGB(const double rgb[3]);
    const double* getToolHighlightColorRGB() const { return m_adHighlightColor; }
    const double* getToolColorRGB() const { return m_adToolColor; }
    /// The box colour with components from 0 to 255, kept by the tool (valid while it lives).
    const Vec3f* getToolColorRGB255() const { return &m_oToolColor255; }

    // ---- Picking (C3DTransformTool.cpp) -----------------------------------------------------------
    /// The first pick name under (x, y), else the hit count (-1 on overflow).
    long doSelection(int x, int y);
    void getPositionOnPlane(Vec3f* pPlane, int x, int y, Vec3f* pOut);
    void projectMousePositionToCirclePlane(int x, int y, long nName, Vec3f* pOut);
    bool transformWindowToObjectCoords(double x, double y, double z, double* pX, double* pY, double* pZ);

    // ---- Drawing (C3DTransformToolDraw.cpp) -------------------------------------------------------
    void draw() override;
    void drawEdges();
    void drawSelectionFaces(unsigned int nMode);
    void drawSelectionHandles(unsigned int nMode);
    void drawAxisScalePoint(long nName);
    void drawRotationTool(unsigned int nMode);
    void drawCircle(const Vec3f& oCentre, const Vec3f& oAxis, double dRadius);
    /// The fan vertices' angles of a filled arc of \a dAngle radians (6-degree steps, then the
    /// rest).
    static QList<double> arcFanAngles(double dAngle);
    void drawFilledArc(const Vec3f& oCentre, const Vec3f& oNormal, const Vec3f& oStartDir, double dRadius, double dAngle);
    void drawTranslationArrows(long nFace);

    // ---- Dragging, keys, numbers (C3DTransformToolDrag.cpp) -----------------------------------------
    bool mousePressEvent(QMouseEvent* pEvent) override;
    bool mouseMoveEvent(QMouseEvent* pEvent) override;
    bool mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool isKeyHandled(int nKey) override { return m_oKeyMap.contains(nKey); }
    void moveTransferedROIObject(int x, int y, bool bUnused);
    void scaleTransferedROIObject(int x, int y, bool bUnused);
    void rotateTransferedROIObject(int x, int y, bool bUnused);
    void applyTranslation(const Vec3f& oOffset);
    void applyScaling(const QString& strAxis, double dFactor, const Vec3f& oCentre);
    void applyRotation(const QString& strAxis, double dDegrees);
    /// The rotation angles about the box axes, degrees in [0, 360).
    Vec3f getAngles() const { return Vec3f(m_dAngleX, m_dAngleY, m_dAngleZ); }
    void setAngles(double x, double y, double z);
    /// Adds \a dDelta degrees to the circle's angle, one correction into [0, 360); the new value.
    double setAngles(double dDelta, long nName);
    /// Box-only changes (no object moves).
    void translate(const Vec3f& oOffset);
    void scale(double dFactor, const Vec3f& oCentre);
    void rotate(const Vec3f& oAxis, double dAngle, const Vec3f& oCentre);

    // ---- Menu and other windows (C3DTransformToolMenu.cpp) ---------------------------------------------
    QMenu* getMenu() const { return m_pMenu; }
    QList<QAction*> menuActions() const { return m_oMenuActions; }
    void show3DSyncContextMenu();
    static bool getTransformnameAndMatrix(CHXSSequenceWindow* pWindow, QString& strName, matrix& oMatrix);

public slots:
    void createPopupMenu();
    void onRightMenuAboutToShow();
    void onMenuSynchronize3DViewClicked();
    void onMenuReset3DViewClicked();
    void onMenuApply3DViewtoAllClicked();
    void apply3DViewtoAll(bool bForcefullySynchronizeOneTransferToAll);
    void onMenuResetAllColormapinGlobalMaxMinClicked();
    void onMenuApplyColormaptoAllClicked();
    void onResetColorScaleToLocalMaxmin();
    void onMenuSynchronizeTransformTool();
    static void updateTransferModeInSequences(transfmode eTransfMode);
    void onMenuApply3DROIViewtoAllClicked();
    void apply3DROITransferViewtoAll(bool bForcefullySynchronizeOneTransferToAll);
    void onMenuSynchronize3rdPartyDicom();
    void onMenuSynchronize3DDigitalMouse();

private:
    void windowPosition(QMouseEvent* pEvent, int& x, int& y) const;
    QList<C3DObject*> transformedObjects() const;
    /// The handle line's point nearest the pointer ray at (x, y); unchanged when degenerate.
    void nearestOnHandleLine(int x, int y, Vec3f& oPoint);

    int m_eMode = TRANSLATE;
    Vec3f m_oCorners[8];
    bool m_bPressed = false;
    bool m_bTranslating = false;
    bool m_bScaling = false;
    bool m_bRotating = false;
    bool m_bResizing = false;
    Vec3f m_oPressPoint;
    Vec3f m_oPreviousPoint;
    Vec3f m_oCurrentPoint;
    Vec3f m_oLineFixedPoint;
    Vec3f m_oLineHandlePoint;
    Vec3f m_oScalePressPoint;
    double m_dRadius = 0.0;
    double m_dArcAngle = 0.0;
    double m_adHighlightColor[3] = {1.0, 1.0, 0.0};
    double m_adToolColor[3] = {0.0, 0.0, 1.0};
    Vec3f m_oToolColor255{0.0, 0.0, 255.0};
    bool m_abEdgeHighlight[12] = {};
    long m_iActiveFace = 0;
    long m_iActiveHandle = 0;
    long m_iPreviousHover = 0;
    long m_iHover = 0;
    matrix m_oPressTransformation;
    QMap<int, keyaction> m_oKeyMap;
    QString m_strScalingComponent = QStringLiteral("xyz");
    double m_dAngleX = 0.0;
    double m_dAngleY = 0.0;
    double m_dAngleZ = 0.0;
    QMenu* m_pMenu = nullptr;
    QList<QAction*> m_oMenuActions;
    int m_aiViewport[4] = {0, 0, 0, 0};
    double m_adModelView[16] = {};
    double m_adProjection[16] = {};
};
