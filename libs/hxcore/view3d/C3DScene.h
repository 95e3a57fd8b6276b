#pragma once
/// \brief The 3D scene of a data window (`C3DScene`): a 3D view of a sequence's scene graph with
/// its three slice views, the objects added to it and which of their slices need rebuilding.
///
/// The image window puts the scene into its 3D page; the sequence window has one too. The scene
/// computes its box from its objects, which gives the slice-plane ranges. A frame draws the view's
/// background, camera, grid and box, then the manager's scene graph, then the slice planes and
/// overlays. The window owns the scene; the scene owns its slice views and not the objects or the
/// manager.

#include "hxcore_export.h"
#include "hxcore/view3d/C3DView.h"

#include <QList>
#include <QSet>

class C3DObject;
class C3DSlice;
class QOpenGLWidget;

class HXCORE_EXPORT C3DScene : public C3DView {
    Q_OBJECT

public:
    /// Slice views: 0 coronal, 1 sagittal, 2 transaxial; 3 means all three.
    enum slice_view { CORONAL_VIEW = 0, SAGITTAL_VIEW = 1, TRANSAXIAL_VIEW = 2, ALL_SLICE_VIEWS = 3 };

    C3DScene(QWidget* pParent, C3DSGManager* pManager, bool bMain, const char* pszName, QOpenGLWidget* pShare);
    ~C3DScene() override;

    /// Adds an object to the scene and its slice views (once) and updates the scene.
    void addToScene(C3DObject* pObject);
    QList<C3DObject*> sceneObjects() const;
    /// Slice view 0, 1 or 2; null for any other value.
    C3DSlice* get3DSliceView(slice_view eView) const;

    /// Recomputes the scene box and the plane ranges, resets the slice distance lines and
    /// repaints.
    void updateScene();
    void refresh();
    void createSliceDisplayLists();
    void refreshSliceViews();
    void refreshSlice(slice_view eView);
    void setSliceDirty(C3DObject* pObject, slice_view eView, bool bDirty);
    void setSliceDirty(QList<C3DObject*> lstObjects, slice_view eView, bool bDirty);
    void setAllObjectSlicesDirty(slice_view eView, bool bDirty);
    bool isSliceDirty(C3DObject* pObject, slice_view eView) const;
    /// Also measures the slice views' distance lines when switched on.
    void setShowDistanceLine(bool bShow) override;
    void doMeasureVoxels(bool bMeasure) { m_bMeasureVoxels = bMeasure; }
    bool isMeasuringVoxels() const { return m_bMeasureVoxels; }

    int refreshCount() const { return m_nRefreshes; }
    int sliceDisplayListBuilds() const { return m_nSliceListBuilds; }
    int sliceRefreshCount() const { return m_nSliceRefreshes; }

signals:
    void update3DVolumeMeasurements();
    void update3DOrgansTabControls();

public slots:
    /// Moves the planes of the axes in \a eAxis (bits; sums allowed) to the point.
    void updateAxialSliceView(axis eAxis, Coord3d oPoint);
    /// Gives the slice views the current plane positions.
    void updateAxialSlicePosition();

protected:
    void paintGL() override;
    QList<C3DObject*> boxObjects() const override { return sceneObjects(); }

private:
    QList<QPointer<C3DObject>> m_lstObjects;
    C3DSlice* m_pSlices[3] = {nullptr, nullptr, nullptr};
    QSet<C3DObject*> m_setDirty[3];
    bool m_bMeasureVoxels = false;
    int m_nRefreshes = 0;
    int m_nSliceListBuilds = 0;
    int m_nSliceRefreshes = 0;
};
