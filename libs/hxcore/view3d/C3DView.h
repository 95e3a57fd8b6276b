#pragma once
/// \brief A 3D view of a scene graph (`C3DView`): its display switches (grid, bounding box,
/// slice planes, distance line, axes), view direction, camera translation, camera and
/// interaction tools, and the positions and ranges of its three slice planes.
///
/// The view keeps one drawing and one shading mode per object kind through its scene-graph
/// manager. It is an OpenGL widget that draws no objects itself: a subclass paints a frame as
/// beginPaintGL (background, projection, lights, camera, grid and box), its objects, endPaintGL
/// (slice planes, axis gizmo and the text overlays: help, tool hint, synchronisation state, frame
/// rate, GL information). Mouse drags turn the camera through a trackball, pan and zoom; a fast
/// rotating drag leaves the scene spinning on a 10 ms timer; keys switch the overlays, step the
/// view and drawing modes and move the slice planes. GUI thread only, GL work with the view's
/// context current; the manager is not owned.

#include "hxcore_export.h"
#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/view3d/C3DSelectionTool.h"
#include "hxcore/view3d/C3DToolBase.h"
#include "hxcore/view3d/C3DTransformTool.h"
#include "hxcore/view3d/C3DTrackball.h"
#include "hxcore/views/RenderTextWidget.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QMap>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QList>

class C3DObject;
class QAction;
class QMainWindow;
class QMenu;

// The OpenGL name of the translation getter's type (the same typedef as the GL headers).
typedef float GLfloat;

class HXCORE_EXPORT C3DView : public RenderTextWidget {
    Q_OBJECT

public:
    /// Camera tools of the tool palette: 0 none, 1 zoom, 2 pan, 3 rotate.
    enum CameraTool { NoCameraTool = 0, ZoomTool = 1, PanTool = 2, RotateTool = 3 };
    /// What a drag does: 0 none, 1 select, 2 rotate, 3 translate (pan), 4 zoom, 5 measure (a
    /// cursor kind only).
    enum _mousemode { MOUSE_NONE = 0, MOUSE_SELECT = 1, MOUSE_ROTATE = 2, MOUSE_TRANSLATE = 3, MOUSE_ZOOM = 4,
                      MOUSE_MEASURE = 5 };
    /// Key actions of the view's key table.
    enum keyaction { KEY_GLINFO = 0, KEY_VIEW = 1, KEY_RESET = 2, KEY_HELP = 3, KEY_DRAWMODE = 4, KEY_SHADEMODE = 5,
                     KEY_GRID = 6, KEY_AXIS = 7, KEY_PLANES = 8, KEY_BBOX = 9, KEY_X_DOWN = 10, KEY_X_UP = 11,
                     KEY_Y_UP = 12, KEY_Y_DOWN = 13, KEY_Z_DOWN = 14, KEY_Z_UP = 15, KEY_DISTANCE = 16,
                     KEY_FPS = 17, KEY_FASTER = 18, KEY_SLOWER = 19 };
    /// View direction that resetView starts from; toggleView steps 0 to 6 and back to 0.
    static constexpr int kResetDirection = 6;
    /// Camera types: the trackball; any other type turns the camera by three Euler angles.
    static constexpr int kTrackballCamera = 1;

    /// \a bSlicePlanes: the view has slice planes, measurement cursors and their keys.
    C3DView(QWidget* pParent, C3DSGManager* pManager, bool bSlicePlanes = false);
    ~C3DView() override;

    C3DSGManager* get3DSGManager() const { return m_pManager; }

    // ---- Display switches ---------------------------------------------------------------------
    bool isGridShown() const { return m_bGrid; }
    void setGridShown(bool bShow);
    bool isBoundingBoxShown() const { return m_bBoundingBox; }
    void setBoundingBoxShown(bool bShow);
    /// The slice planes are drawn (key P).
    bool isSlicePlanesShown() const { return m_bSlicePlanes; }
    void setSlicePlanesShown(bool bShow) { m_bSlicePlanes = bShow; }
    /// The view was built with slice planes.
    bool hasSlicePlanes() const { return m_bHasSlicePlanes; }
    bool isShowFPS() const { return m_bShowFPS; }
    bool isShowOGLInfo() const { return m_bShowOGLInfo; }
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
    /// The rotation undone (trackball back to its saved orientation, the identity, or the three
    /// Euler angles 0), rotation velocity 0.05 and the camera three half box diagonals away.
    void resetView();
    /// The Euler angles of a camera that is not the trackball, degrees, each taken modulo 360.
    void setRotation(double x, double y, double z);
    /// The uniform scale of the perspective view.
    void setScale(double dScale) { m_fScale = float(dScale); }
    /// Moves the scene so that the centre of the box lies at the origin (the centre of rotation).
    void recenterTheScene();
    /// The trackball's current orientation; a new view is tilted by 45 degrees about x.
    unitquaternion getCurrentQuaternion() const { return m_oTrackball.getCurrentQuaternion(); }
    unitquaternion getSavedQuaternion() const { return m_oTrackball.getSavedQuaternion(); }
    void setCurrentQuaternion(const unitquaternion& q) { m_oTrackball.setCurrentQuaternion(q); }
    C3DTrackball& trackball() { return m_oTrackball; }
    /// The trackball's current rotation becomes its saved rotation (a recorded animation starts
    /// from the pose it was recorded in).
    void saveRotationState() { m_oTrackball.saveRotationState(); }
    Vec3f getTranslationVector() const { return m_oTranslation; }
    void setTranslationVector(const Vec3f& oTranslation) { m_oTranslation = oTranslation; }
    double getRotationVelocity() const { return m_dRotationVelocity; }
    /// Stores the tool, sets the mouse mode to none and shows the tool's cursor.
    void setCurrentCameraTool(CameraTool eTool);
    void setMouseMode(_mousemode eMode);
    _mousemode getMouseMode() const { return m_eMouseMode; }
    /// The cursor of a mouse mode (zoom in or out for zoom); a value above 5 changes nothing.
    void changeMouseCursor(_mousemode eMode, bool bZoomIn);
    /// The key-frame animation plug-in takes the camera over while it animates: the mouse then
    /// leaves the camera alone.
    void setKFAnimating(bool bOn) { m_bKFAnimating = bOn; }
    bool isKFAnimating() const { return m_bKFAnimating; }
    void setKFRecording(bool bOn) { m_bKFRecording = bOn; }
    bool isKFRecording() const { return m_bKFRecording; }
    /// Only while the scene's auto-rotation is on: the speed changes by a tenth and the spin
    /// restarts.
    void onChangeAutoRotationVelocity(bool bFaster);
    /// Whether the scene's auto-rotation is switched on; never in the plain view.
    virtual bool isAutoRotationOn() { return false; }
    /// The camera's text overlays' font (the 3D text size preference + 1 points).
    const QFont& overlayFont() const { return m_oFont; }
    CameraTool getCurrentCameraTool() const { return m_eCameraTool; }
    void setCurrentTool(C3DToolBase* pTool) { m_pCurrentTool = pTool; }
    C3DToolBase* getCurrentTool() const { return m_pCurrentTool; }
    /// The cross cursor of the voxel measurement while it is on, else the cursor of the mouse mode.
    void setCurrentMeasureVoxelTool(bool bOn);
    bool isMeasureVoxelTool() const { return m_bMeasureVoxelTool; }
    /// No tool is current; with \a bShow the transform tool becomes current on the object (the
    /// camera tool off), else the manager's transform object becomes "None". Repaints.
    void showTransformTool(bool bShow, const QString& strObject);
    bool isTransformToolShown() const;
    /// The transform tool's updateTool.
    void updateTransformTool();
    /// The organs back to the identity; the transform tool follows.
    void resetOrganTransformation();
    C3DTransformTool* getTransformTool() const { return m_pTransformTool.data(); }
    C3DCroppingTool* getCroppingTool() const { return m_pCroppingTool.data(); }
    C3DSelectionTool* getSelectionTool() const { return m_pSelectionTool.data(); }
    C3DSelectionTool* getHoverSelectionTool() const { return m_pHoverSelectionTool.data(); }
    /// Shows the cropping tool (current, camera tool off) on the named object, or hides it.
    void showCroppingTool(bool bShow, const QString& strObject);
    void updateCroppingTool();
    void setCroppingBoxOffset(Vec3f* pOffsets);
    void setCroppingBBox(Vec3f* pCorners);
    SCroppingBoxOffset getCroppingBoxOffset() const;

    // ---- Picking (the tools and the scene) -----------------------------------------------------
    /// Multiplies the current (projection) matrix by the view's projection: the perspective of
    /// the free-rotation view, else the orthographic box of the fixed view (near -1, far 1000).
    void setViewForPicking();
    /// gluUnProject of the window point (depth 0 near, 1 far) with the current matrices.
    bool transformWindowToObjectCoords(double winX, double winY, double winZ, double* pX, double* pY, double* pZ);
    /// Free-rotation view, rotation undone, then update3DToolButtons.
    void onResetViewToDefault();
    /// Free-rotation view, rotation undone, velocity 0.05, translation (0, 0, -3 d).
    void resetToSameSynchronizedScale(double d);
    /// Makes \a q the trackball's current rotation.
    void rotate(const unitquaternion& q) { m_oTrackball.setCurrentQuaternion(q); }
    /// One step of the animation (one trackball increment); false, doing nothing, for a camera
    /// that is not the trackball.
    bool animateView();
    /// The active sequence window's scene carries its camera to the other synchronised views.
    static void synchronizeAllDisplayed3DViews();
    void update3DVolumeMeasureToolpalette() { emit update3DVolumeMeasurements(); }
    void signalTransformationChanged() { emit update3DOrgansTabControls(); }
    QMenu* clickMenu() const { return m_pClickMenu; }
    /// An imported CT volume's 8-bit value of the window's sequence as level, value and HU; the
    /// outputs are written as far as the conversion gets (status 0 to 3), the text is "N/A",
    /// the level, or "%1 (HU)".
    void CTVoxelByteValueConverter(QMainWindow* pWindow, unsigned char byteValue, unsigned short* pLevel, float* pValue,
                                   int* pHU, int* pStatus, QString* pText);
    /// A Hounsfield value of the active sequence window's CT volume as value, level and byte.
    void CTHUValueReverseToVoxelsConverter(int nHU, float* pValue, int* pLevel, int* pByteValue, int* pStatus);

    // ---- Modes per object kind ----------------------------------------------------------------
    drawmode getDrawingMode(const QString& strKind) const;
    shademode getShadingMode(const QString& strKind) const;
    /// Sets the kind's mode in the manager, repaints and announces update3DToolButtons, only when
    /// it differs.
    virtual void setDrawingMode(drawmode eMode, const QString& strKind);
    void setShadingMode(shademode eMode, const QString& strKind);
    int modeChangeCount() const { return m_nModeChanges; }

    // ---- Slice planes (axis 1 sagittal, 2 transaxial, 4 coronal) -------------------------------
    float getPlaneMinPosition(axis eAxis) const;
    float getPlaneMaxPosition(axis eAxis) const;
    float getPlaneCurrPosition(axis eAxis) const;
    void setPlaneCurrPosition(axis eAxis, float fPosition);
    /// Stops the spin, moves the plane of axis 1, 2 or 4 and announces the three positions.
    void positionSlicePlane(axis eAxis, float fPosition);
    void setPlaneRange(axis eAxis, float fMin, float fMax);
    /// The box of the shown objects (scene units).
    Coord3d getBoxMin() const { return m_oBoxMin; }
    Coord3d getBoxMax() const { return m_oBoxMax; }
    void setBox(const Coord3d& oMin, const Coord3d& oMax);
    Coord3d getCenter() const;
    /// The smallest box holding the boxes of the valid objects; false, leaving the box as it was,
    /// without any.
    static bool unionOfBoxes(const QList<C3DObject*>& objects, Coord3d& oMin, Coord3d& oMax);
    double getGridSize() const { return m_dGridSize; }
    double getGridStep() const { return m_dGridStep; }

    // ---- Activation and picture ---------------------------------------------------------------
    /// Restarts the animation timer (10 ms) when the view animates.
    virtual void onActivate();
    virtual void onDeactivate();
    void setAnimating(bool bAnimating) { m_bAnimating = bAnimating; }
    /// The scene spins: the animation timer runs.
    bool isAnimationEnabled() const { return m_oAnimationTimer.isActive(); }
    /// The spin is armed, running or paused.
    bool isAnimationEnabledOrPaused() const { return m_bAnimating; }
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
    /// The three slice planes across the box: outline and translucent fill.
    void drawPlanes();
    void makeAxis();
    void drawAxis();
    /// glViewport recorded in the process-wide record.
    void createGlViewport(int x, int y, int nWidth, int nHeight);
    /// glOrtho on an identity projection, recorded, then an identity modelview.
    static void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
    // ---- Text overlays (C3DViewOverlays.cpp) --------------------------------------------------
    void displayHelp();
    void displayHint();
    void displaySyncStatus();
    void displayFPS();
    void displayOGLInfo();
    /// The lines of the help panel as drawn now: text and whether it is a heading.
    QList<QPair<QString, bool>> helpLines() const;
    /// The width of the help panel in the view's top-right corner: 165 pixels, wider when a line
    /// of the help in the view's font needs more.
    int helpPanelWidth() const;
    /// The measured frame rate ("%1Hz"), empty while none was measured.
    QString lastFPSText() const { return m_strFPS; }
    QString getDrawModeAsText() const;
    QString getShadeModeAsText() const;
    QString getViewModeAsText() const;
    int glWidth() const { return m_iWidth; }
    int glHeight() const { return m_iHeight; }
    unsigned int gridList() const { return m_nGridList; }

signals:
    void planeDistanceChanged(axis curAxis, const double& distance);
    void showDistanceLine(bool bShow);
    void updateAxialSlicePosition(Coord3d oPosition);
    void update3DToolButtons();
    void update3DPlaneSliders();
    void update3DVolumeMeasurements();
    void update3DOrgansTabControls();
    void boundingBoxChanged(const Coord3d& oMin, const Coord3d& oMax);
    void mouseClicked(QString strView);
    void updateROIToolsTab3DSyncCheckbox();

public slots:
    /// Recomputes the box of the shown objects, its centre and the grid; with \a bResetView
    /// also resetView. Repaints.
    void updateBBox(bool bResetView);
    void updateBBox() { updateBBox(true); }
    /// Stops the animation timer and disarms the animation.
    void stopAnimation();
    void startAnimation();
    /// Arms the spin (only with 3D objects in the scene) with a simulated drag of the rotation
    /// velocity and starts it; false stops and disarms it.
    void startAutoRotate(bool bStart);
    void updateAxialSlicePosition();
    /// Moves the planes of the bits of \a curAxis (sums allowed) to the point and announces them.
    void updateAxialSliceView(axis curAxis, Coord3d position);
    /// Handles a chosen action of the context menu; nothing here.
    virtual void onRightClickMenu(QAction* pAction);
    void setTranslation(double x, double y, double z);
    /// A drag's turn of a camera that is not the trackball: x, y and z add 180, 180 and -180
    /// degrees per unit to the three Euler angles (each kept below 360 in magnitude).
    virtual void setRotationImpulse(double x, double y, double z);
    /// Translation x += 2x, y -= 2y, z += 2z.
    virtual void setTranslationImpulse(double x, double y, double z);

protected slots:
    /// The camera is the trackball.
    bool isTrackballActive() const { return m_iCameraType == kTrackballCamera; }
    /// Writes the camera translation x, y, z into the three floats of \a pTranslate.
    void getGLTranslate(GLfloat* pTranslate) const;
    /// One auto-rotation tick: the last drag step once more.
    void updateAnimation();
    /// The cursor of the mouse mode (zoom in for zoom).
    void resetCursor();

protected:
    /// The camera type the subclass chose (the trackball unless it says otherwise).
    int cameraType() const { return m_iCameraType; }
    void setCameraType(int nType) { m_iCameraType = nType; }
    /// The three Euler angles of a camera that is not the trackball, degrees.
    Vec3f getRotation() const { return Vec3f(m_fRotation[0], m_fRotation[1], m_fRotation[2]); }

    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override {}
    void timerEvent(QTimerEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    /// Fills the context menu before it pops up (right + Alt); empty here.
    virtual void aboutToShowClickMenu() {}
    QPointer<C3DTransformTool> m_pTransformTool;
    QPointer<C3DCroppingTool> m_pCroppingTool;
    QPointer<C3DSelectionTool> m_pSelectionTool;
    QPointer<C3DSelectionTool> m_pHoverSelectionTool;
    /// The objects whose boxes make the view's box; none in the plain view.
    virtual QList<C3DObject*> boxObjects() const { return {}; }
    void translate();
    void rotate();

private:
    static int axisIndex(axis eAxis);
    void fillKeyTable();
    /// The merged box of the valid pasted objects; unchanged without any.
    void pastedObjectsBox(Coord3d& oMin, Coord3d& oMax) const;
    /// The camera for picking: setupView, the camera and the box centre.
    void setupPickingTransform();
    /// The rotation of the camera back to its start: the trackball's saved orientation, or the
    /// Euler angles 0.
    void resetRotation();
    /// A plane moved by key: clamped to the box, announced.
    void movePlaneByKey(int nIndex, float fDelta);
    /// The pixel projection of the overlays over the whole widget (not recorded).
    void pixelProjection();
    /// The orientation of the fixed view \a nIndex (0..5).
    static unitquaternion fixedViewQuaternion(int nIndex);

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
    CameraTool m_eCameraTool = NoCameraTool;
    QPointer<C3DToolBase> m_pCurrentTool;
    bool m_bMeasureVoxelTool = false;
    float m_fPlaneMin[3] = {0.0f, 0.0f, 0.0f};
    float m_fPlaneMax[3] = {0.0f, 0.0f, 0.0f};
    float m_fPlaneCurr[3] = {0.0f, 0.0f, 0.0f};
    Coord3d m_oBoxMin;
    Coord3d m_oBoxMax;
    bool m_bAnimating = false; ///< the spin is armed
    QBasicTimer m_oAnimationTimer;
    int m_nModeChanges = 0;
    bool m_bShowHelp = true;
    bool m_bHelpExpanded = false;
    /// A new view looks at the scene tilted by 45 degrees about x.
    C3DTrackball m_oTrackball{0.8, unitquaternion(Vec3f(0.38268343236508978, 0.0, 0.0), 0.92387953251128674)};
    bool m_bHasSlicePlanes = false;
    bool m_bShowFPS = false;
    bool m_bShowOGLInfo = false;
    bool m_bKFAnimating = false;
    bool m_bKFRecording = false;
    bool m_bDragging = false;
    _mousemode m_eMouseMode = MOUSE_SELECT;
    CameraTool m_eSavedCameraTool = NoCameraTool;
    int m_iLastMousePos[2] = {0, 0};
    QMap<int, keyaction> m_oKeyTable;
    QMenu* m_pClickMenu = nullptr;
    QFont m_oFont;
    QElapsedTimer m_oFrameTime;
    int m_nFrameCount = 0;
    float m_fFPS = 1.0f;
    QString m_strFPS;
    float m_fScale = 1.0f;
    int m_iCameraType = kTrackballCamera;
    float m_fRotation[3] = {0.0f, 0.0f, 0.0f};
    int m_iWidth = 0;
    int m_iHeight = 0;
    unsigned int m_nGridList = 0;
    double m_dGridSize = 10.0;
    double m_dGridStep = 1.0;
    int m_iOrthoViewport[4] = {0, 0, 0, 0};
    double m_dOrthoBounds[4] = {0.0, 0.0, 0.0, 0.0};
};
