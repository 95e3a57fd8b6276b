#pragma once
/// \brief A 3D view of a scene graph (`C3DView`): its display switches (grid, bounding box,
/// slice planes, distance line, axes), view direction, camera translation, camera and
/// interaction tools, and the positions and ranges of its three slice planes.
///
/// The view keeps one drawing and one shading mode per object kind through its scene-graph
/// manager. Drawing with OpenGL, picking and mouse handling come with the 3D views; until then the
/// view is a plain widget whose state the data windows read and write, and getImage grabs the
/// widget. GUI thread only; the manager is not owned.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/view3d/C3DToolBase.h"

#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class HXCORE_EXPORT C3DView : public QWidget {
    Q_OBJECT

public:
    /// Camera tools of the tool palette: 0 none, 1 zoom, 2 pan, 3 rotate.
    enum CameraTool { NoCameraTool = 0, ZoomTool = 1, PanTool = 2, RotateTool = 3 };
    /// View direction that resetView starts from; toggleView steps 0 to 6 and back to 0.
    static constexpr int kResetDirection = 6;

    C3DView(QWidget* pParent, C3DSGManager* pManager);
    ~C3DView() override;

    C3DSGManager* get3DSGManager() const { return m_pManager; }

    // ---- Display switches ---------------------------------------------------------------------
    bool isGridShown() const { return m_bGrid; }
    void setGridShown(bool bShow) { m_bGrid = bShow; }
    bool isBoundingBoxShown() const { return m_bBoundingBox; }
    void setBoundingBoxShown(bool bShow) { m_bBoundingBox = bShow; }
    bool isSlicePlanesShown() const { return m_bSlicePlanes; }
    void setSlicePlanesShown(bool bShow) { m_bSlicePlanes = bShow; }
    bool isShowDistanceLine() const { return m_bDistanceLine; }
    virtual void setShowDistanceLine(bool bShow);
    bool isDrawAxis() const { return m_bDrawAxis; }
    void setDrawAxis(bool bDraw) { m_bDrawAxis = bDraw; }
    void setClosing(bool bClosing) { m_bClosing = bClosing; }
    bool isClosing() const { return m_bClosing; }

    // ---- Direction and camera -----------------------------------------------------------------
    /// Steps the view direction (6 goes to 0); returns the direction before the step.
    int toggleView();
    int getViewDirection() const { return m_nViewDirection; }
    void setViewDirection(int nDirection) { m_nViewDirection = nDirection; }
    /// Rotation velocity 0.05 and the camera three half box diagonals away.
    void resetView();
    Vec3f getTranslationVector() const { return m_oTranslation; }
    void setTranslationVector(const Vec3f& oTranslation) { m_oTranslation = oTranslation; }
    double getRotationVelocity() const { return m_dRotationVelocity; }
    void setCurrentCameraTool(CameraTool eTool) { m_eCameraTool = eTool; }
    CameraTool getCurrentCameraTool() const { return m_eCameraTool; }
    void setCurrentTool(C3DToolBase* pTool) { m_pCurrentTool = pTool; }
    C3DToolBase* getCurrentTool() const { return m_pCurrentTool; }
    void setCurrentMeasureVoxelTool(bool bOn) { m_bMeasureVoxelTool = bOn; }
    bool isMeasureVoxelTool() const { return m_bMeasureVoxelTool; }
    void showTransformTool(bool bShow, const QString& strObject);
    bool isTransformToolShown() const { return m_bTransformTool; }

    // ---- Modes per object kind ----------------------------------------------------------------
    drawmode getDrawingMode(const QString& strKind) const;
    shademode getShadingMode(const QString& strKind) const;
    /// Sets the kind's mode in the manager and repaints, only when it differs.
    virtual void setDrawingMode(drawmode eMode, const QString& strKind);
    void setShadingMode(shademode eMode, const QString& strKind);
    int modeChangeCount() const { return m_nModeChanges; }

    // ---- Slice planes (axis 1 sagittal, 2 transaxial, 4 coronal) -------------------------------
    float getPlaneMinPosition(axis eAxis) const;
    float getPlaneMaxPosition(axis eAxis) const;
    float getPlaneCurrPosition(axis eAxis) const;
    void setPlaneCurrPosition(axis eAxis, float fPosition);
    void setPlaneRange(axis eAxis, float fMin, float fMax);
    /// The box of the shown objects (scene units).
    Coord3d getBoxMin() const { return m_oBoxMin; }
    Coord3d getBoxMax() const { return m_oBoxMax; }
    void setBox(const Coord3d& oMin, const Coord3d& oMax) { m_oBoxMin = oMin; m_oBoxMax = oMax; }

    // ---- Activation and picture ---------------------------------------------------------------
    /// Restarts the animation timer (10 ms) when the view animates.
    virtual void onActivate();
    virtual void onDeactivate();
    void setAnimating(bool bAnimating) { m_bAnimating = bAnimating; }
    bool isAnimationRunning() const { return m_oAnimationTimer.isActive(); }
    /// The view's picture.
    QImage getImage();

signals:
    void update3DToolButtons();

protected:
    void timerEvent(QTimerEvent* pEvent) override;

private:
    static int axisIndex(axis eAxis);

    QPointer<C3DSGManager> m_pManager;
    bool m_bGrid = false;
    bool m_bBoundingBox = false;
    bool m_bSlicePlanes = false;
    bool m_bDistanceLine = false;
    bool m_bDrawAxis = false;
    bool m_bClosing = false;
    int m_nViewDirection = 0;
    Vec3f m_oTranslation;
    double m_dRotationVelocity = 0.05;
    CameraTool m_eCameraTool = ZoomTool;
    QPointer<C3DToolBase> m_pCurrentTool;
    bool m_bMeasureVoxelTool = false;
    bool m_bTransformTool = false;
    QString m_strTransformObject;
    float m_fPlaneMin[3] = {0.0f, 0.0f, 0.0f};
    float m_fPlaneMax[3] = {0.0f, 0.0f, 0.0f};
    float m_fPlaneCurr[3] = {0.0f, 0.0f, 0.0f};
    Coord3d m_oBoxMin;
    Coord3d m_oBoxMax;
    bool m_bAnimating = false;
    QBasicTimer m_oAnimationTimer;
    int m_nModeChanges = 0;
};
