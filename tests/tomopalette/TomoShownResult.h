#pragma once
// What a sequence window shows of a tomography result and what a palette's Results tab lists of
// it, read as a user sees it: the scene's drawn objects, the source volume, the photon density maps
// and the one shown on the surface, the pictures of the 3D view and the three slice views, the
// rows, title and Name box, the saved state and the buttons.

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/widgets/HXSResultsTabControl.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

namespace tomotest {

/// The Results tab's widgets of a palette, and its result state.
struct ResultsTab {
    const QTreeWidget* pRows = nullptr;
    const QLabel* pTitle = nullptr;
    const QComboBox* pNameBox = nullptr;
    const CHXSResultsTabControl* pControl = nullptr;
    const QPushButton* pMapsButton = nullptr;
    const QPushButton* pExportButton = nullptr;
    int nState = 0;
};

/// What the window shows of the result and what the palette lists of it.
struct ShownResult {
    /// The scene graph's objects that are drawn, by name.
    QStringList objects;
    size_t voxels = 0;
    double sum = 0.0;
    bool volumeShown = false;
    QStringList measuredMaps;
    /// The surface holds a map of the result, and shows it.
    bool surfaceMapped = false, surfaceShowsMap = false;
    QString map;
    QImage scene;
    QList<QImage> slices;
    QStringList names, values;
    QString label, nameBox;
    bool unsaved = false;
    int state = 0;
    bool mapsButton = false, exportButton = false;
};

inline ShownResult shownResult(CHXSSequenceWindow* pWindow, const ResultsTab& oTab)
{
    ShownResult o;
    QApplication::processEvents();
    C3DSGManager* pManager = pWindow->get3DSGManager();
    for (C3DObject* pObject : pManager->getAll3DObjects())
        if (pObject->isDisplayed())
            o.objects << pObject->getName();
    if (C3DVolume* pVolume = pWindow->get3DVolume()) {
        o.voxels = pVolume->voxels().size();
        for (const C3DVolume::Voxel& v : pVolume->voxels())
            o.sum += double(v.intensity);
        o.volumeShown = pVolume->isValid() && pVolume->isDisplayed();
    }
    o.measuredMaps = pManager->photonDensityMapNames(true);
    if (C3DMesh* pMesh = pWindow->get3DMesh()) {
        o.surfaceMapped = pMesh->isPhotonDensityMappingValid();
        o.surfaceShowsMap = pMesh->isShowPhotonDensity();
    }
    o.map = pWindow->getToolInfo()->get3DControls()->m_sPDMapData.m_strWavelength;
    if (C3DScene* pScene = pWindow->get3DScene()) {
        o.scene = pScene->getImage().convertToFormat(QImage::Format_RGB32);
        for (C3DScene::slice_view eView : {C3DScene::CORONAL_VIEW, C3DScene::SAGITTAL_VIEW, C3DScene::TRANSAXIAL_VIEW})
            if (C3DSlice* pSlice = pScene->get3DSliceView(eView))
                o.slices << pSlice->getImage().convertToFormat(QImage::Format_RGB32);
    }
    for (int i = 0; i < oTab.pRows->topLevelItemCount(); ++i) {
        o.names << oTab.pRows->topLevelItem(i)->text(0);
        o.values << oTab.pRows->topLevelItem(i)->text(1);
    }
    o.label = oTab.pTitle->text();
    o.nameBox = oTab.pNameBox->currentText();
    o.unsaved = oTab.pControl->getResultModifiedFlag();
    o.state = oTab.nState;
    o.mapsButton = oTab.pMapsButton->isEnabled();
    o.exportButton = oTab.pExportButton->isEnabled();
    return o;
}

} // namespace tomotest
