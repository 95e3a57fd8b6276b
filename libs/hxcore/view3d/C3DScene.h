#pragma once
/// \brief The 3D scene of a data window (`C3DScene`): a 3D view of the window's scene graph with
/// its three slice views, its interaction tools, the two colour bars, picking of organs, voxels
/// and source surfaces, the source context menu and the synchronisation of views and colour
/// scales across sequence windows.
///
/// With slice views the scene puts a vertical splitter (coronal and sagittal side by side above
/// the transaxial view) at index 0 of its parent splitter, so that they stand left of the 3D
/// view. A frame draws the base view's background and camera, then the scene graph in an opaque
/// pass (alpha 1) and a translucent pass (alpha below 1) with a transform or cropping tool between
/// them and a selection tool after them, then the base view's overlays and the colour bars. The
/// window owns the scene; the scene owns its tools (the slice views and splitters belong to their
/// Qt parents) and none of the 3D objects. GUI thread only.

#include "hxcore_export.h"
#include "hxcore/view3d/C3DView.h"

#include <QList>
#include <QPointer>

class C3DObject;
class C3DSlice;
class C3DVolume;
class CHXSChildWindow;
class GLUquadric;
class QAction;
class QOpenGLWidget;
class QSplitter;

// The OpenGL names of the signatures (the same typedefs as the GL headers).
typedef double GLdouble;

class HXCORE_EXPORT C3DScene : public C3DView {
    Q_OBJECT

public:
    /// Slice views: 0 coronal, 1 sagittal, 2 transaxial; 3 means all three.
    enum slice_view { CORONAL_VIEW = 0, SAGITTAL_VIEW = 1, TRANSAXIAL_VIEW = 2, ALL_SLICE_VIEWS = 3 };

    /// With \a bSliceViews the parent must be a QSplitter; the manager must not be null.
    C3DScene(QWidget* pParent, C3DSGManager* pManager, bool bSliceViews, const char* pszName,
             QOpenGLWidget* pShare);
    ~C3DScene() override;

    QList<C3DObject*> sceneObjects() const;
    /// Slice view 0, 1 or 2; null for any other value or a view that no longer exists.
    C3DSlice* get3DSliceView(slice_view eView) const;
    bool hasSliceViews() const { return m_bSliceViews; }

    /// Recomputes the box (resetting the view), re-initialises the slice distance lines, repaints.
    void updateScene();
    void setDrawAxis(bool bDraw);
    void createSliceDisplayLists();
    void refreshSliceViews();
    void refreshSlice(slice_view eView);
    void setSliceDirty(C3DObject* pObject, slice_view eView, bool bDirty);
    void setSliceDirty(QList<C3DObject*> lstObjects, slice_view eView, bool bDirty);
    void setAllObjectSlicesDirty(slice_view eView, bool bDirty);
    void setAllOrganSlicesDirty(slice_view eView, bool bDirty);
    bool isSliceDirty(C3DObject* pObject, slice_view eView) const;

    /// The scene and its slice views in one picture.
    QImage getImage() override;
    /// One animation step, then the frame (both arguments are ignored).
    QImage getAnimatedImage(unsigned int nWidth, unsigned int nHeight);
    void setDisplayPhotonUnit(const QString& strUnit) { m_strDisplayPhotonUnit = strUnit; }
    QString getDisplayPhotonUnit() const { return m_strDisplayPhotonUnit; }
    void setPhotonDensityUnit(int nUnit) { m_ePhotonDensityUnit = nUnit; }
    int getPhotonDensityUnit() const { return m_ePhotonDensityUnit; }
    /// Draws the source-intensity and photon-density colour bars at the right edge.
    void renderColorBars();
    /// The GLU quadric lent to the objects and tools (null before the GL set-up).
    GLUquadric* quadric() const { return m_pQuadric; }

    // ---- Picking and the source menu (C3DScenePicking.cpp, C3DSceneMenu.cpp) -----------------------
    /// Pick in the rectangle centred at (x, y) of w by h window pixels (origin bottom left); the
    /// names go to the list, nearest last; true when something was hit.
    bool doOrganMeshSelection(double x, double y, double w, double h, QList<long>* plstHits);
    bool doVoxelSelection(double x, double y, double w, double h, QList<long>* plstHits);
    bool doSourceSurfaceSelection(double x, double y, double w, double h, QList<long>* plstHits);
    void clearAllSourceSelections();
    /// Voxel measuring on (the select-mode selection tool is current) or off.
    void doMeasureVoxels(bool bMeasure);
    bool isMeasuringVoxels() const;
    void aboutToShowClickMenu() override;
    /// The source actions of the context menu, in their order.
    QList<QAction*> sourceActions() const { return m_lstSourceActions; }

    // ---- Across sequence windows (C3DSceneSync.cpp) ----------------------------------------------------
    void on3DViewSynchronize(bool bForce);
    void onResetAll3DView();
    void onResetAllToSameSynchronizedScale();
    bool isAutoRotationOn() override;
    void stopAutoRotation();
    void updateSynchronizedAutoRotateBtnUIState();
    static bool checkUnitStatusofResults();
    void onResetColorScaleInAllSynchronizedWindow(bool bAggregated);
    void onApplyColorScaleToAllSynchronizedWindows();

    int refreshCount() const { return m_nRefreshes; }

    /// The view's own key handling, which the data windows call directly with the keys that
    /// reach them: a key the view leaves stays ignored and goes on to the window's parent.
    using C3DView::keyPressEvent;

signals:
    void renderScene(const bool bDirty);
    void renderSlice(GLdouble* pPlane);

public slots:
    void addToScene(C3DObject* p3DObject);
    void refresh();
    void onRightClickMenu(QAction* pAction) override;
    virtual void setMouseTracking(bool bEnable);

protected:
    bool focusNextPrevChild(bool) override { return false; }
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;
    QList<C3DObject*> boxObjects() const override { return sceneObjects(); }

private:
    /// Runs the pick: selection buffer of \a nNames, pick matrix, picking projection, \a render.
    template <typename Render>
    bool pick(double x, double y, double w, double h, QList<long>* plstHits, int nNames, Render render);
    /// The volume of the current source entry of the active window.
    C3DVolume* currentSourceVolume() const;
    void drawTool(int nType);
    void pasteSources(CHXSChildWindow* pWindow);
    void afterSourceChange(CHXSChildWindow* pWindow);

    QList<QPointer<C3DObject>> m_lstObjects;
    QPointer<QSplitter> m_pVSplitter;
    QPointer<C3DSlice> m_pSlices[3];
    bool m_bSliceViews = false;
    QString m_strDisplayPhotonUnit = QStringLiteral("photons/sec");
    int m_ePhotonDensityUnit = 1;
    GLUquadric* m_pQuadric = nullptr;
    QList<QAction*> m_lstSourceActions;
    int m_nRefreshes = 0;
};
