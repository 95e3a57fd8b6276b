#pragma once
/// \brief A 3D view of a scene graph (`C3DView`): its display switches (grid, bounding box,
/// slice planes, distance line, axes), view direction, camera translation, camera and
/// interaction tools, and the positions and ranges of its three slice planes.
///
/// The view keeps one drawing and one shading mode per object kind through its scene-graph
/// manager. It is an OpenGL widget that draws no objects itself: a subclass paints a frame as
/// beginPaintGL (background, projection, lights, camera, grid and box), its objects, endPaintGL
/// (axis gizmo). The camera turns by the trackball's current orientation; mouse input and the text
/// overlays are not handled yet. GUI thread only, GL work with the view's context current; the
/// manager is not owned.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/view3d/C3DSGManager.h"
#include "hxcore/view3d/C3DToolBase.h"
#include "hxcore/view3d/RenderTextWidget.h"

#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QList>

class C3DObject;

class HXCORE_EXPORT C3DView : public RenderTextWidget {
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
    void setGridShown(bool bShow);
    bool isBoundingBoxShown() const { return m_bBoundingBox; }
    void setBoundingBoxShown(bool bShow);
    bool isSlicePlanesShown() const { return m_bSlicePlanes; }
    void setSlicePlanesShown(bool bShow) { m_bSlicePlanes = bShow; }
    bool isShowDistanceLine() const { return m_bDistanceLine; }
    virtual void setShowDistanceLine(bool bShow);
    bool isDrawAxis() const { return m_bDrawAxis; }
    void setDrawAxis(bool bDraw);
    /// Whether the keyboard help text is shown (the text itself is not drawn yet).
    void setDisplayHelp(bool bShow) { m_bShowHelp = bShow; }
    bool isDisplayHelp() const { return m_bShowHelp; }
    /// The help text is shown in full; the plot then leaves out its colour bar.
    bool isHelpExpanded() const { return m_bHelpExpanded; }
    void setHelpExpanded(bool bExpanded) { m_bHelpExpanded = bExpanded; }
    void setClosing(bool bClosing) { m_bClosing = bClosing; }
    bool isClosing() const { return m_bClosing; }

    // ---- Direction and camera -----------------------------------------------------------------
    /// Steps the view direction (6 goes to 0); returns the direction before the step.
    int toggleView();
    int getViewDirection() const { return m_nViewDirection; }
    void setViewDirection(int nDirection) { m_nViewDirection = nDirection; }
    /// Sets the view index (0 top, 1 bottom, 2 front, 3 back, 4 left, 5 right, 6 perspective)
    /// and repaints, only when it differs; other values change nothing.
    void setViewMode(int nMode);
    /// Trackball back to its saved orientation (the identity), rotation velocity 0.05 and the
    /// camera three half box diagonals away.
    void resetView();
    /// The trackball's current orientation as a unit quaternion (w, x, y, z); a new view is
    /// tilted by 45 degrees about x.
    const double* getCurrentQuaternion() const { return m_dOrientation; }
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
    void setBox(const Coord3d& oMin, const Coord3d& oMax);
    Coord3d getCenter() const;
    double getGridSize() const { return m_dGridSize; }
    double getGridStep() const { return m_dGridStep; }

    // ---- Activation and picture ---------------------------------------------------------------
    /// Restarts the animation timer (10 ms) when the view animates.
    virtual void onActivate();
    virtual void onDeactivate();
    void setAnimating(bool bAnimating) { m_bAnimating = bAnimating; }
    bool isAnimationRunning() const { return m_oAnimationTimer.isActive(); }
    bool isAnimating() const { return m_bAnimating; }
    /// The view's picture: the frame buffer after a fresh paint.
    virtual QImage getImage();

    // ---- OpenGL frame (the view's context current) -------------------------------------------
    /// Opens a frame: clears, background, projection for the view index, lights, the drawing
    /// state, the camera (transform), the grid and, in the perspective view, the bounding box,
    /// leaving the modelview centred on the box.
    void beginPaintGL();
    /// Closes a frame: restores the state that beginPaintGL pushed and draws the axis gizmo.
    void endPaintGL();
    /// Viewport and projection for the view index, then an identity modelview.
    void setupView();
    void setupLights();
    void paintBackground();
    /// The camera: translation, the perspective scale, then the rotation.
    virtual void transform();
    void drawGrid();
    void makeGrid();
    void drawBBox();
    void makeAxis();
    void drawAxis();
    /// glViewport recorded in the process-wide record.
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    /// glOrtho on an identity projection, recorded, then an identity modelview.
    static void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
    int glWidth() const { return m_iWidth; }
    int glHeight() const { return m_iHeight; }
    unsigned int gridList() const { return m_nGridList; }

signals:
    void update3DToolButtons();

public slots:
    /// Recomputes the box of the shown objects, its centre and the grid; with \a bResetView
    /// also resetView. Repaints.
    void updateBBox(bool bResetView);
    void updateBBox() { updateBBox(true); }
    /// Stops the animation timer and disarms the animation.
    void stopAnimation();

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override {}
    void timerEvent(QTimerEvent* pEvent) override;
    /// The objects whose boxes make the view's box; none in the plain view.
    virtual QList<C3DObject*> boxObjects() const { return {}; }
    void translate();
    void rotate();

private:
    static int axisIndex(axis eAxis);
    /// The orientation of the fixed view \a nIndex (0..5) as a unit quaternion (w, x, y, z).
    static void fixedViewQuaternion(int nIndex, double q[4]);
    static void multQuaternion(const double q[4]);

    QPointer<C3DSGManager> m_pManager;
    bool m_bGrid = false;
    bool m_bBoundingBox = false;
    bool m_bSlicePlanes = false;
    bool m_bDistanceLine = false;
    bool m_bDrawAxis = false;
    bool m_bClosing = false;
    int m_nViewDirection = kResetDirection; ///< a new view looks through the perspective camera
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
    bool m_bShowHelp = true;
    bool m_bHelpExpanded = false;
    double m_dOrientation[4] = {0.92387953251128674, 0.38268343236508978, 0.0, 0.0};
    float m_fScale = 1.0f;
    int m_iWidth = 0;
    int m_iHeight = 0;
    unsigned int m_nGridList = 0;
    double m_dGridSize = 10.0;
    double m_dGridStep = 1.0;
    int m_iOrthoViewport[4] = {0, 0, 0, 0};
    double m_dOrthoBounds[4] = {0.0, 0.0, 0.0, 0.0};
};
