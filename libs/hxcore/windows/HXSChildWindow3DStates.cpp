// The 3D controls record of a data window: filled from the window's scene, scene-graph manager,
// subject surface and volume, and handed to the 3D controls palette by signals.

#include "hxcore/windows/HXSChildWindow.h"

#include "HXSChildWindow3D_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"

#include <algorithm>
#include <cmath>

namespace Window3D {

// Turns a mode number into four exclusive flags. The callers list their flags in the order of the
// mode numbers, so mode 2 gives false, false, true, false; reordering an array would light the
// wrong button.
void setModeFlags(bool* pFlags[4], int nMode)
{
    // A mode outside 0 to 3 leaves the flags as they were instead of clearing them, so the last
    // known choice stays.
    if (nMode < 0 || nMode > 3)
        return;
    for (int k = 0; k < 4; ++k)
        *pFlags[k] = (k == nMode);
}

// Compares the whole name without regard to case: "ORIGINAL" matches, "Original 2" does not. This
// name stands for the window's own source, and the other names select nodes of the scene graph.
bool isOriginal(const QString& strName)
{
    return strName.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
}

// Looks for the text anywhere in the name and, unlike the test for "Original", with exact case, so
// a numbered or prefixed name matches too.
bool isVoxelsName(const QString& strName)
{
    return !isOriginal(strName) && strName.contains(QLatin1String("SourceVoxels"));
}

bool isSurfaceName(const QString& strName)
{
    return !isOriginal(strName) && strName.contains(QLatin1String("SourceSurface"));
}

} // namespace Window3D

using namespace Window3D;

// Gives null when the window has no tool info. The methods below test for this before they touch
// the record.
S3DControls* CHXSChildWindow::controls3D()
{
    CHXSToolInfo* pToolInfo = getToolInfo();
    return pToolInfo ? pToolInfo->get3DControls() : nullptr;
}

// Points straight into the record's entry for the current source, so writes through it change the
// record itself. It is null only when controls3D() is null. A pointer fetched before
// m_strCurrentSource changes still refers to the earlier source.
tag_s3DSourceControls* CHXSChildWindow::currentSourceControls()
{
    S3DControls* pControls = controls3D();
    return pControls ? &pControls->m_oSourceControls[pControls->m_strCurrentSource] : nullptr;
}

// Chooses the volume that belongs to the current source. A voxel source is looked up by name in
// the scene graph, while other names, surface sources included, get the window's own volume.
C3DVolume* CHXSChildWindow::currentVolume()
{
    S3DControls* pControls = controls3D();
    if (pControls && isVoxelsName(pControls->m_strCurrentSource)) {
        C3DSGManager* pManager = get3DSGManager();
        // A missing manager, or a node that is not a volume, gives null. There is no fallback to
        // the window's volume, which would show values of a different source.
        return pManager ? qobject_cast<C3DVolume*>(pManager->getNode(pControls->m_strCurrentSource)) : nullptr;
    }
    return get3DVolume();
}

// For a surface source the named node acts as a group and its children are the surfaces. For other
// names, voxel sources included, the manager's own source list is returned.
QList<C3DObject*> CHXSChildWindow::currentSourceSurfaces()
{
    QList<C3DObject*> lstSurfaces;
    C3DSGManager* pManager = get3DSGManager();
    if (!pManager)
        return lstSurfaces;
    S3DControls* pControls = controls3D();
    if (pControls && isSurfaceName(pControls->m_strCurrentSource)) {
        // An unknown name gives an empty list, and children that are not C3DObject are left out,
        // so callers must expect fewer entries than the node has children.
        if (C3DSGNode* pNode = pManager->getNode(pControls->m_strCurrentSource))
            for (C3DSGNode* pChild : pNode->getChildren())
                if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                    lstSurfaces.append(pObject);
        return lstSurfaces;
    }
    return pManager->get3DSource();
}

// Redraws the 3D view and then the slices. The object has to be marked dirty before
// refreshSliceViews(), as that mark tells the slice views their picture of it is out of date.
void CHXSChildWindow::repaint3DObject(C3DObject* pObject)
{
    if (!m_p3DScene)
        return;
    m_p3DScene->refresh();
    m_p3DScene->setSliceDirty(pObject, C3DScene::ALL_SLICE_VIEWS, true);
    m_p3DScene->refreshSliceViews();
}

// Fills the record with starting values and sends no signal. The enabled flags are set to true
// without looking at the data; set3DToolButtonsStates() later replaces them with values taken from
// the scene.
void CHXSChildWindow::init3DToolValues()
{
    S3DControls* pControls = controls3D();
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pControls || !pSource)
        return;
    pControls->m_bPlanesEnabled = pControls->m_bCursorsEnabled = true;
    pControls->m_bBoundingBoxEnabled = pControls->m_bGridEnabled = true;
    pControls->m_bCopySourceEnabled = pControls->m_bSourceAvailable = true;
    pControls->m_bOrgansLoaded = pControls->m_bOrganFitEnabled = true;
    C3DView* pView = m_p3DScene;
    // Without a scene the modes fall back to solid drawing and smooth lit shading, so each group
    // of flags still gets a defined choice.
    auto drawMode = [pView](const QString& strKind) { return pView ? pView->getDrawingMode(strKind) : DRAW_SOLID; };
    auto shadeMode = [pView](const QString& strKind) { return pView ? pView->getShadingMode(strKind) : SHADE_SMOOTH_LIT; };
    bool* pMeshDraw[4] = {&pControls->m_bMeshDrawVertices, &pControls->m_bMeshDrawWireFrame, &pControls->m_bMeshDrawSolid,
                          &pControls->m_bMeshDrawSolidWireFrame};
    bool* pMeshShade[4] = {&pControls->m_bMeshShadeBox, &pControls->m_bMeshShadeSmoothSolid, &pControls->m_bMeshShadeLIT,
                           &pControls->m_bMeshShadeSmoothLIT};
    bool* pSourceDraw[4] = {&pSource->bDrawVertices, &pSource->bDrawWireFrame, &pSource->bDrawSolid,
                            &pSource->bDrawSolidWireFrame};
    bool* pSourceShade[4] = {&pSource->bShadeBox, &pSource->bShadeSmoothSolid, &pSource->bShadeLIT,
                             &pSource->bShadeSmoothLIT};
    bool* pOrganDraw[4] = {&pControls->m_bOrganDrawVertices, &pControls->m_bOrganDrawWireFrame,
                           &pControls->m_bOrganDrawSolid, &pControls->m_bOrganDrawSolidWireFrame};
    bool* pOrganShade[4] = {&pControls->m_bOrganShadeBox, &pControls->m_bOrganShadeSmoothSolid,
                            &pControls->m_bOrganShadeLIT, &pControls->m_bOrganShadeSmoothLIT};
    setModeFlags(pMeshDraw, drawMode(PLConstants::_3DMESH));
    setModeFlags(pMeshShade, shadeMode(PLConstants::_3DMESH));
    // The source keeps its mode as a number as well as in four flags; the mesh and organ groups
    // get flags only.
    pSource->nDrawMode = drawMode(PLConstants::_3DSOURCE);
    setModeFlags(pSourceDraw, pSource->nDrawMode);
    pSource->nShadeMode = shadeMode(PLConstants::_3DSOURCE);
    setModeFlags(pSourceShade, pSource->nShadeMode);
    setModeFlags(pOrganDraw, drawMode(PLConstants::_3DORGANS));
    setModeFlags(pOrganShade, shadeMode(PLConstants::_3DORGANS));
    pControls->m_nCameraTool = 0;
}

// Refreshes the whole record, and does nothing unless this is a sequence window with a scene. The
// order matters: the plane step sends no signal and relies on the button step after it, and the
// mesh step writes photon density flags that set3DPDMapStates() then narrows.
void CHXSChildWindow::set3DToolsStates()
{
    if (!getIsSequenceWindow() || !m_p3DScene)
        return;
    set3DPlaneSlidersStates();
    set3DToolButtonsStates();
    set3DMeshStates();
    set3DVolumeStates();
    set3DMeasureStates();
    set3DVolumeMeasurementValues();
    set3DPDMapStates();
    set3DOrgansTabControls();
}

// Copies the plane positions and limits from the scene into the record. It emits nothing itself;
// the values go out with the next signal that carries the record.
void CHXSChildWindow::set3DPlaneSlidersStates()
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    C3DMesh* pMesh = get3DMesh();
    if (pMesh && pMesh->isValid() && m_p3DScene) {
        pControls->m_bPlanesAvailable = true;
        // Each row ties one axis to its fields in the record, so the loop below handles the three
        // planes alike. A row with mixed fields would move the wrong slider.
        struct Plane {
            axis eAxis;
            double* pPos;
            double* pMin;
            double* pMax;
            int* pSlider;
        } planes[3] = {
            {Z_AXIS_BIT, &pControls->m_dZPlanePos, &pControls->m_dZPlaneMin, &pControls->m_dZPlaneMax,
             &pControls->m_nZPlanePos},
            {X_AXIS_BIT, &pControls->m_dXPlanePos, &pControls->m_dXPlaneMin, &pControls->m_dXPlaneMax,
             &pControls->m_nXPlanePos},
            {Y_AXIS_BIT, &pControls->m_dYPlanePos, &pControls->m_dYPlaneMin, &pControls->m_dYPlaneMax,
             &pControls->m_nYPlanePos}};
        for (Plane& plane : planes) {
            const float fMin = m_p3DScene->getPlaneMinPosition(plane.eAxis);
            const float fMax = m_p3DScene->getPlaneMaxPosition(plane.eAxis);
            // The slider holds the position as a percentage of the range, cut to a whole number:
            // with limits -10 and 30 and the plane at 0 it is 10 / 40 * 100 = 25.
            const float fPos = m_p3DScene->getPlaneCurrPosition(plane.eAxis);
            *plane.pMin = fMin;
            *plane.pMax = fMax;
            *plane.pPos = fPos;
            // An empty plane range puts the slider at 0.
            *plane.pSlider = fMax == fMin ? 0 : int((fPos - fMin) / (fMax - fMin) * 100.0f);
        }
        return;
    }
    // Reached only without a valid mesh or a scene. Positions and limits are zeroed together so
    // that those of an earlier mesh do not linger.
    pControls->m_bPlanesAvailable = false;
    pControls->m_nZPlanePos = pControls->m_nXPlanePos = pControls->m_nYPlanePos = 0;
    pControls->m_dZPlanePos = pControls->m_dXPlanePos = pControls->m_dYPlanePos = 0.0;
    pControls->m_dZPlaneMin = pControls->m_dZPlaneMax = 0.0;
    pControls->m_dXPlaneMin = pControls->m_dXPlaneMax = 0.0;
    pControls->m_dYPlaneMin = pControls->m_dYPlaneMax = 0.0;
}

// Reads modes, colours, visibility and the active tool back from the scene, derives from them
// which buttons can be used, and sends the record to the palette. Without a mesh it returns early
// and no signal is sent.
void CHXSChildWindow::set3DToolButtonsStates()
{
    S3DControls* pControls = controls3D();
    C3DMesh* pMesh = get3DMesh();
    if (!pControls || !m_p3DScene || !pMesh)
        return;
    // Not null here, because currentSourceControls() gives null only when controls3D() does, and
    // that was tested above.
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DScene* pView = m_p3DScene;
    C3DSGManager* pManager = get3DSGManager();
    pControls->m_nCameraTool = pView->getCurrentCameraTool();
    bool* pMeshDraw[4] = {&pControls->m_bMeshDrawVertices, &pControls->m_bMeshDrawWireFrame, &pControls->m_bMeshDrawSolid,
                          &pControls->m_bMeshDrawSolidWireFrame};
    bool* pMeshShade[4] = {&pControls->m_bMeshShadeBox, &pControls->m_bMeshShadeSmoothSolid, &pControls->m_bMeshShadeLIT,
                           &pControls->m_bMeshShadeSmoothLIT};
    setModeFlags(pMeshDraw, pView->getDrawingMode(PLConstants::_3DMESH));
    setModeFlags(pMeshShade, pView->getShadingMode(PLConstants::_3DMESH));
    // Colour parts are fractions from 0 to 1 and are cut, not rounded, to 0 to 255: 0.5 becomes
    // 127.
    auto colourOf = [](const float* pColor) {
        return QColor(int(pColor[0] * 255.0), int(pColor[1] * 255.0), int(pColor[2] * 255.0));
    };
    if (const float* pColor = pMesh->getFaceSetColor(0))
        pControls->m_oMeshColor = colourOf(pColor);
    bool* pSourceDraw[4] = {&pSource->bDrawVertices, &pSource->bDrawWireFrame, &pSource->bDrawSolid,
                            &pSource->bDrawSolidWireFrame};
    bool* pSourceShade[4] = {&pSource->bShadeBox, &pSource->bShadeSmoothSolid, &pSource->bShadeLIT,
                             &pSource->bShadeSmoothLIT};
    setModeFlags(pSourceDraw, pView->getDrawingMode(PLConstants::_3DSOURCE));
    setModeFlags(pSourceShade, pView->getShadingMode(PLConstants::_3DSOURCE));
    // The first surface stands for the whole source. If the list is empty, or the first entry is
    // not a mesh or has no colour, the record keeps its previous colour.
    const QList<C3DObject*> lstSurfaces = currentSourceSurfaces();
    if (!lstSurfaces.isEmpty())
        if (auto* pFirst = qobject_cast<C3DMesh*>(lstSurfaces.first()))
            if (const float* pColor = pFirst->getFaceSetColor(0))
                pSource->oColor = colourOf(pColor);
    bool* pOrganDraw[4] = {&pControls->m_bOrganDrawVertices, &pControls->m_bOrganDrawWireFrame,
                           &pControls->m_bOrganDrawSolid, &pControls->m_bOrganDrawSolidWireFrame};
    bool* pOrganShade[4] = {&pControls->m_bOrganShadeBox, &pControls->m_bOrganShadeSmoothSolid,
                            &pControls->m_bOrganShadeLIT, &pControls->m_bOrganShadeSmoothLIT};
    setModeFlags(pOrganDraw, pView->getDrawingMode(PLConstants::_3DORGANS));
    setModeFlags(pOrganShade, pView->getShadingMode(PLConstants::_3DORGANS));

    // True only if the scene has a range along all three axes. One flat axis is enough to report
    // the planes, cursors, bounding box and grid as hidden and to disable them, even if the view
    // has them switched on. The axis display does not depend on it.
    const bool bExtent = pView->getPlaneMaxPosition(X_AXIS_BIT) != pView->getPlaneMinPosition(X_AXIS_BIT)
                         && pView->getPlaneMaxPosition(Y_AXIS_BIT) != pView->getPlaneMinPosition(Y_AXIS_BIT)
                         && pView->getPlaneMaxPosition(Z_AXIS_BIT) != pView->getPlaneMinPosition(Z_AXIS_BIT);
    pControls->m_bAxisShown = pView->isDrawAxis();
    pControls->m_bPlanesShown = pView->isSlicePlanesShown() && bExtent;
    pControls->m_bCursorsShown = pView->isShowDistanceLine() && bExtent;
    pControls->m_bBoundingBoxShown = pView->isBoundingBoxShown() && bExtent;
    pControls->m_bGridShown = pView->isGridShown() && bExtent;
    pControls->m_bPlanesEnabled = pControls->m_bCursorsEnabled = bExtent;
    pControls->m_bBoundingBoxEnabled = pControls->m_bGridEnabled = bExtent;

    // The active tool decides two buttons that cannot be on together. The transform button also
    // needs the manager to name "organs" as the transformed object, so transforming something else
    // leaves it off.
    if (C3DToolBase* pTool = pView->getCurrentTool()) {
        pControls->m_bMeasureSourceOn = pTool->getToolType() == C3DToolBase::SelectionTool;
        if (pManager)
            pControls->m_bTransformOrgansOn =
                pTool->getToolType() == C3DToolBase::TransformTool
                && pManager->getTransformedObjectName().compare(QLatin1String("organs"), Qt::CaseInsensitive) == 0;
    } else {
        pControls->m_bMeasureSourceOn = false;
        if (pManager)
            pControls->m_bTransformOrgansOn = false;
    }
    if (pManager) {
        pControls->m_bOrgansLoaded = !pManager->getLoadedOrgans().isEmpty();
        // Fitting is offered only while organs are loaded, no fit is running and none has been
        // completed.
        pControls->m_bOrganFitEnabled =
            pControls->m_bOrgansLoaded && !isAtlasFitThreadRunning() && !isOrganFitComplete();
    }

    // Uses the window's own volume and not currentVolume(), because the branches that read it deal
    // with the original source.
    C3DVolume* pVolume = get3DVolume();
    const QList<C3DObject*> lstSources = pManager ? pManager->get3DSource() : QList<C3DObject*>();
    // A source other than the original counts as available by its name alone. The original needs
    // source surfaces or, failing those, a valid volume.
    if (!isOriginal(pControls->m_strCurrentSource)) {
        pControls->m_bSourceAvailable = true;
    } else if (!lstSources.isEmpty()) {
        pControls->m_bSourceAvailable = true;
    } else if (pVolume) {
        pControls->m_bSourceAvailable = pVolume->isValid();
        // Measuring selects voxels of this volume, so once the volume is invalid the selection
        // tool is taken off the view.
        if (!pVolume->isValid() && pControls->m_bMeasureSourceOn)
            pView->setCurrentTool(nullptr);
    } else {
        pControls->m_bSourceAvailable = false;
    }
    // Enabled if there is something to copy or something already copied: own surfaces, a valid
    // volume, pasted or imported sources, or objects on the clipboard. The clipboard comes last,
    // so it is read only when the other tests fail.
    pControls->m_bCopySourceEnabled =
        !lstSources.isEmpty() || (pVolume && pVolume->isValid())
        || (pManager
            && (pManager->getNumberOfPastedSources() > 0 || pManager->getNumberOfImportedSources() > 0
                || !C3DSGManager::getObjectsFromClipboard().isEmpty()));
    emit update3DToolButtonsStates(pControls);
}

// Copies the mesh state into the record. The signal is sent even without a mesh, and the fields
// then carry their earlier values.
void CHXSChildWindow::set3DMeshStates()
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    if (C3DMesh* pMesh = get3DMesh()) {
        pControls->m_bMeshValid = pMesh->isValid();
        // Shown needs a mesh that is valid as well as displayed, whereas m_bMeshVisible below
        // carries the bare display setting.
        pControls->m_bMeshShown = pControls->m_bMeshValid && pMesh->isDisplayed();
        pControls->m_nMeshOpacity = int((pControls->m_nMeshOpacityMax - pControls->m_nMeshOpacityMin) * pMesh->getOpacity());
        pControls->m_bMeshGroupEnabled = pControls->m_bMeshValid;
        pControls->m_bMeshVisible = pMesh->isDisplayed();
        // A first value only: in a full refresh set3DPDMapStates() sets it again and also requires
        // the mesh to be displayed.
        pControls->m_sPDMapData.m_bEnabled = pMesh->isPhotonDensityMappingValid();
        pControls->m_sPDMapData.m_bShown = pMesh->isShowPhotonDensity();
    }
    emit update3DMeshTools(pControls);
}

// Brings the current source's entry and its volume into step. The data flows both ways: a new
// value range loads settings from the volume, while an unchanged range writes the stored settings
// back to it, so calling this method can alter the volume and its palette.
void CHXSChildWindow::set3DVolumeStates()
{
    S3DControls* pControls = controls3D();
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pControls || !pSource)
        return;
    const QString strCurrent = pControls->m_strCurrentSource;
    C3DVolume* pVolume = nullptr;
    // A surface source has no volume of its own. pVolume stays null, because currentVolume() would
    // return the window's volume for such a name.
    if (isSurfaceName(strCurrent))
        pSource->bVolumeGroup = false;
    else
        pVolume = currentVolume();
    if (pVolume) {
        const bool bValid = pVolume->isValid();
        pSource->bVolumeGroup = bValid;
        pSource->bVolumeShown = pVolume->isDisplayed() && bValid;
        pSource->bMIP = pVolume->getMIP();
        pSource->bVolumePresent = true;
        pSource->bVolumeValid = bValid;
        pSource->bVolumeEnabled1 = bValid;
        pSource->bVolumeEnabled2 = bValid;
        pSource->bVolumeValid2 = bValid;

        bool bRangeChanged = false;
        // A changed value range is taken as a sign of new data. The old threshold may lie outside
        // the new range, so it is replaced by the volume's own.
        if (pSource->dValueMin != pVolume->getAttribMinValue() || pSource->dValueMax != pVolume->getAttribMaxValue()) {
            pSource->dValueMin = pVolume->getAttribMinValue();
            pSource->dValueMax = pVolume->getAttribMaxValue();
            pSource->dThreshold = pVolume->getThreshold();
            bRangeChanged = true;
        } else if (pSource->dThreshold == 0.0) {
            // Zero stands for a threshold not yet set, so it is read from the volume and never
            // written to it here.
            pSource->dThreshold = pVolume->getThreshold();
        } else if (float(pSource->dThreshold) != pVolume->getThreshold()) {
            // The range is unchanged, so the stored threshold wins and goes to the volume. It is
            // narrowed to float for the test just as for the call, so that both use the same
            // value.
            pVolume->setThreshold(float(pSource->dThreshold));
        }
        pSource->nVoxelStyle = pVolume->getVoxelStyle();
        // One step is a hundredth of the range, so values from 0 to 2500 give a step of 25.
        const float fStep = (float(pSource->dValueMax) - float(pSource->dValueMin)) / 100.0f;
        pSource->dValueStep = fStep;
        pSource->nThresholdSliderMin = 0;
        pSource->nThresholdSliderMax = 100;
        pSource->nThresholdSlider = HXSWindowRules::sliderFromValue(pSource->dThreshold, pSource->dValueMin,
                                                                   pSource->dValueMax, HXSWindowRules::Precision::Single);
        CILPalette* pPalette = pVolume->getColorPalette();
        // As with the threshold, zero means not yet set. The floor then starts at the palette's
        // lower limit before it is passed to the volume below.
        if (bRangeChanged || pSource->dColorScaleFloor == 0.0)
            pSource->dColorScaleFloor = pPalette->GetImageMin();
        pVolume->setColorScaleFloor(float(pSource->dColorScaleFloor));
        pSource->nColorScaleFloorPercent = HXSWindowRules::percentOfMaximum(pSource->dColorScaleFloor, pSource->dValueMax);
        // Upper limits of 0 and 100 count as not yet set, so the limits are read from the palette.
        // Any other value with an unchanged range is treated as chosen and is written to the
        // palette in the else branch.
        if (bRangeChanged || pSource->dPaletteMax == 0.0 || pSource->dPaletteMax == 100.0) {
            // When a common colour scale is used for the displayed sequences, a new range must not
            // replace the stored limits with this volume's own. In that case nothing is copied in
            // either direction.
            if (!(bRangeChanged && CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences())) {
                pSource->dPaletteMin = pPalette->GetImageMin();
                pSource->dPaletteMax = pPalette->GetImageMax();
            }
        } else {
            pPalette->SetImageMax(pSource->dPaletteMax);
            pPalette->SetImageMin(pSource->dPaletteMin);
        }
        pSource->nOpacityRamp = int(pVolume->getOpacityRamp() * 100.0f);
        pSource->nOpacityRampMin = 0;
        pSource->nOpacityRampMax = 100;
        pSource->dVoxelSize = pVolume->getVoxelSize();
        // Voxel size and smoothing can be changed only on the original source; for a named voxel
        // source the size is shown but locked.
        pSource->bVoxelSizeEnabled = pSource->bSmoothingEnabled = isOriginal(strCurrent);
        // With a single value throughout there is nothing to adjust between minimum and maximum,
        // so this second group is disabled although the volume is valid. The first group stays
        // enabled.
        if (float(pSource->dValueMin) == float(pSource->dValueMax))
            pSource->bVolumeEnabled2 = false;
        pSource->bThresholdTransfer = pVolume->isThresholdTransfer();
        pSource->bReversed = pPalette->reversed() != 0;
        pSource->bLogScale = pPalette->logScale() != 0;
        pSource->nColorTable = pVolume->getColorTable();
        pSource->fColorLow = pVolume->getColorScaleLow();
        pSource->fColorHigh = pVolume->getColorScaleHigh();
        // Provisional values, which last only if the first source surface turns out not to be a
        // mesh. The other cases below set both fields again.
        pSource->bSurfaceGroupEnabled = false;
        pSource->bSurfaceShown = false;
    }
    // The source surfaces of the current object.
    auto surfaceFrom = [pSource](C3DObject* pObject) {
        auto* pSurface = qobject_cast<C3DMesh*>(pObject);
        if (!pSurface)
            return;
        pSource->bSurfaceGroupEnabled = pSurface->isValid();
        pSource->bSurfaceShown = pSurface->isDisplayed() && pSurface->isValid();
        pSource->nSurfaceOpacity = int((pSource->nSurfaceOpacityMax - pSource->nSurfaceOpacityMin) * pSurface->getOpacity());
    };
    // An empty group of surfaces changes nothing here, so the entry keeps its earlier surface
    // state.
    if (isSurfaceName(strCurrent)) {
        const QList<C3DObject*> lstSurfaces = currentSourceSurfaces();
        if (!lstSurfaces.isEmpty())
            surfaceFrom(lstSurfaces.first());
    } else if (isVoxelsName(strCurrent)) {
        pSource->bSurfaceGroupEnabled = false;
        pSource->bSurfaceShown = false;
    } else {
        C3DSGManager* pManager = get3DSGManager();
        const QList<C3DObject*> lstSources = pManager ? pManager->get3DSource() : QList<C3DObject*>();
        if (!lstSources.isEmpty()) {
            surfaceFrom(lstSources.first());
        } else {
            // The original source without surfaces: the group is enabled if there is a valid
            // volume, but nothing is shown and the opacity is set to full.
            pSource->bSurfaceGroupEnabled = pVolume && pVolume->isValid();
            pSource->bSurfaceShown = false;
            pSource->nSurfaceOpacity = 100;
        }
    }
    pSource->nSurfaceOpacityMin = 0;
    pSource->nSurfaceOpacityMax = 100;
    emit update3DVolumeTools(pControls);
}

// Reads the length measured in each slice view. Without a scene or a valid mesh the three
// distances go to zero and measuring is disabled; the signal is sent in both cases.
void CHXSChildWindow::set3DMeasureStates()
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    C3DMesh* pMesh = get3DMesh();
    if (m_p3DScene && pMesh && pMesh->isValid()) {
        pControls->m_bMeasureEnabled = true;
        // A slice view that does not exist counts as distance 0.
        auto distance = [this](C3DScene::slice_view eView) {
            C3DSlice* pSlice = m_p3DScene->get3DSliceView(eView);
            return pSlice ? pSlice->getDistance() : 0.0;
        };
        pControls->m_dCoronalDistance = distance(C3DScene::CORONAL_VIEW);
        pControls->m_dSagittalDistance = distance(C3DScene::SAGITTAL_VIEW);
        pControls->m_dTransaxialDistance = distance(C3DScene::TRANSAXIAL_VIEW);
    } else {
        pControls->m_bMeasureEnabled = false;
        pControls->m_dCoronalDistance = pControls->m_dSagittalDistance = pControls->m_dTransaxialDistance = 0.0;
    }
    if (m_p3DScene)
        pControls->m_strDistanceUnit = QStringLiteral("mm");
    emit update3DMeasureTools(pControls);
}

// Works out centre, quantity, volume, depth and nearest organ for the selection. Selected voxels
// take precedence; if there are none, selected source surfaces supply the figures instead. Without
// a volume it returns early, so nothing is computed or sent.
void CHXSChildWindow::set3DVolumeMeasurementValues()
{
    S3DControls* pControls = controls3D();
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pControls || !pSource)
        return;
    C3DVolume* pVolume = currentVolume();
    if (!pVolume)
        return;
    S3DVolMeasurement& m = pSource->sVolMeasurement;
    pVolume->getCenterOfMassForSelectedVoxels(m.fCenter);
    m.fQuantity = pVolume->getTotalFluxForSelectedVoxels(true);
    m.fVolume = pVolume->getVolumeForSelectedVoxels(true);
    m.nFluorescence = pVolume->getAnalysisType();
    // Stays "Unknown" unless voxels are selected and a loaded organ is found further down.
    m.strKind = QStringLiteral("Unknown");
    C3DMesh* pMesh = get3DMesh();
    m.fDepth = 0.0f;
    // Depth needs a mesh with vertices and triangles and a positive quantity; otherwise it stays
    // 0.
    if (pMesh && pMesh->getNumOfVertices() > 0 && pMesh->getNumOfTriangles() > 0 && m.fQuantity > 0.0f) {
        // Depth is measured along Z from the centre to the surface point that biggerZCoord3d sorts
        // first. If that point has z 12 and the centre z 7.5, the depth is 4.5.
        QList<Coord3d> lstPoints = pMesh->getVerticesOnSurfaceAlongZ(m.fCenter[0], m.fCenter[1]);
        std::sort(lstPoints.begin(), lstPoints.end(), biggerZCoord3d);
        if (!lstPoints.isEmpty())
            m.fDepth = float(std::fabs(lstPoints.first().z - m.fCenter[2]));
    }
    C3DSGManager* pManager = get3DSGManager();
    // With no voxel selected, the voxel figures above are replaced if there are source surfaces;
    // if there are none, they stand.
    if (pVolume->getNumberOfSelectedVoxels() == 0) {
        const QList<C3DObject*> lstSources = pManager ? pManager->get3DSource() : QList<C3DObject*>();
        if (!lstSources.isEmpty()) {
            // The selected source surfaces, each weighted by its number of vertices.
            double dX = 0.0, dY = 0.0, dZ = 0.0;
            double dWeight = 0.0;
            float fFlux = 0.0f, fVolume = 0.0f;
            for (C3DObject* pObject : lstSources) {
                auto* pSurface = qobject_cast<C3DMesh*>(pObject);
                if (!pSurface || !pSurface->isMeshSelected())
                    continue;
                // The vertex count is the weight: surfaces with 100 and 300 vertices and centroids
                // at x 2 and 6 give (200 + 1800) / 400 = 5.
                const double w = double(pSurface->getNumOfVertices());
                const Coord3d c = pSurface->getCentroid();
                dX += w * c.x;
                dY += w * c.y;
                dZ += w * c.z;
                dWeight += w;
                // Only C3DSource objects have a power to add. Other selected meshes still count
                // towards the centre and the volume.
                if (auto* pSource3D = qobject_cast<C3DSource*>(pSurface))
                    fFlux += pSource3D->getSourcePower();
                fVolume += pSurface->cal_volume();
            }
            // With no surface selected the weight is 0, and dividing by 1 instead gives a centre
            // at the origin rather than an invalid number.
            const double dDivisor = std::max(dWeight, 1.0);
            m.fCenter[0] = float(dX / dDivisor);
            m.fCenter[1] = float(dY / dDivisor);
            m.fCenter[2] = float(dZ / dDivisor);
            m.fQuantity = fFlux;
            m.fVolume = fVolume;
        }
    } else {
        m.nVoxels = pVolume->getNumberOfSelectedVoxels();
        const float fTotal = pVolume->getTotalFluxForSelectedVoxels(true);
        double dPos[3] = {0.0, 0.0, 0.0};
        for (long long nId : pVolume->getSelectedVoxelIDList()) {
            const C3DVolume::Voxel* pVoxel = pVolume->getVoxel(nId);
            if (!pVoxel || fTotal == 0.0f)
                continue;
            // Each voxel pulls the position in proportion to its intensity: with a total of 10,
            // intensities 4 and 6 at x 0 and 5 give 0.4 * 0 + 0.6 * 5 = 3. The test above skips
            // the voxels when the total is 0, which could not be divided by.
            const double w = pVoxel->intensity / fTotal;
            dPos[0] += w * pVoxel->x;
            dPos[1] += w * pVoxel->y;
            dPos[2] += w * pVoxel->z;
        }
        if (pManager) {
            // Squared distances are compared, which gives the same order without a square root.
            // The start value limits the search to organs within a million units of the position.
            double dBest = 1e12;
            for (C3DMesh* pOrgan : pManager->getLoadedOrgans()) {
                const std::vector<float>& vecVertices = pOrgan->vertices();
                // Vertices are stored as consecutive x, y, z values. The bound i + 2 keeps the
                // loop from reading past the end if the last triple is incomplete.
                for (size_t i = 0; i + 2 < vecVertices.size(); i += 3) {
                    const double dx = vecVertices[i] - dPos[0];
                    const double dy = vecVertices[i + 1] - dPos[1];
                    const double dz = vecVertices[i + 2] - dPos[2];
                    const double d2 = dx * dx + dy * dy + dz * dz;
                    // The strict comparison keeps the organ found first when two are equally near.
                    if (d2 < dBest) {
                        dBest = d2;
                        // Keeps what follows the first colon of the name, so "Organ:Liver" gives
                        // "Liver"; a name without a colon gives an empty text.
                        m.strKind = pOrgan->getName().section(QLatin1Char(':'), 1);
                    }
                }
            }
        }
    }
    // The signal carries a pointer into the source's entry, not a separate result, so a receiver
    // that keeps it will see later updates.
    emit update3DVolumeMeasurementStates(&m);
}

// Fills the photon density part of the record from the mesh and its palette and sends only that
// part. Without a mesh no signal is sent.
void CHXSChildWindow::set3DPDMapStates()
{
    S3DControls* pControls = controls3D();
    C3DMesh* pMesh = get3DMesh();
    if (!pControls || !pMesh)
        return;
    S3DToolsPDMapData& d = pControls->m_sPDMapData;
    const bool bValues = pMesh->isPhotonDensityMappingValid();
    d.m_bEnabled = bValues && pMesh->isDisplayed();
    d.m_bShown = pMesh->isShowPhotonDensity();
    double dMin = 0.0, dMax = 100.0;
    // If the mesh has no limits to give, 0 to 100 is used, whatever the failed call may have
    // written.
    if (!pMesh->getPDImageMinMax(dMin, dMax)) {
        dMin = 0.0;
        dMax = 100.0;
    }
    // The palette is asked for only when the mapping is valid. Without it the limits read 0 and
    // 100 and the threshold is marked invalid.
    CILPalette* pPalette = bValues ? pMesh->getColorPalette() : nullptr;
    const float fLower = pPalette ? float(pPalette->GetImageMin()) : 0.0f;
    const float fUpper = pPalette ? float(pPalette->GetImageMax()) : 100.0f;
    d.m_bThresholdValid = pPalette && fUpper > fLower;
    // The three values come from two places: the maximum is that of the data, while the minimum
    // and the current value are the palette's lower and upper limits.
    d.m_fMax = float(dMax);
    d.m_fMin = fLower;
    d.m_fValue = fUpper;
    d.m_nSliderMin = 0;
    d.m_nSliderMax = 100;
    double dStep = (dMax - dMin) / 100.0;
    // A range with no extent would make the step 0 and the division below invalid, so a step of 1
    // is used.
    if (std::fabs(dStep) < 1e-12)
        dStep = 1.0;
    // The slider shows where the palette's upper limit lies within the data: for data from 0 to
    // 500 the step is 5, and a limit of 250 gives 50.
    d.m_nSliderValue = int((fUpper - dMin) / dStep);
    if (pPalette) {
        d.m_nColorTable = pPalette->colorTableType();
        d.m_bLogScale = pPalette->logScale() != 0;
        d.m_bReversed = pPalette->reversed() != 0;
        // The colour table bounds are fractions and are kept as whole percentages, so 0.25 becomes
        // 25.
        d.m_nSpanLower = int(pPalette->getColorTableLow() * 100.0f);
        d.m_nSpanUpper = int(pPalette->getColorTableHigh() * 100.0f);
    }
    // Only an empty text is filled in, so one set elsewhere survives the refresh.
    if (d.m_strResultText.isEmpty())
        d.m_strResultText = QStringLiteral("Wavelengths");
    emit update3DPDMapStates(&d);
}

// Updates the organ page of the record, which needs both a mesh and a manager. If either is
// missing the earlier values are sent again.
void CHXSChildWindow::set3DOrgansTabControls()
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    C3DMesh* pMesh = get3DMesh();
    C3DSGManager* pManager = get3DSGManager();
    if (pMesh && pManager) {
        const bool bValid = pMesh->isValid();
        // While an atlas fit is running the organs are reported as unavailable, even for a valid
        // mesh.
        pControls->m_bOrgansAvailable = bValid && !isAtlasFitThreadRunning();
        pControls->m_bOrganSurfaceValid = bValid;
        pControls->m_strOrganDBName = pMesh->getOrganDBName();
        // A completed fit counts as a transformation, even if the manager reports none.
        pControls->m_bOrgansTransformed = pManager->areOrgansTransformed() || isOrganFitComplete();
        pControls->m_nOrganOpacity = int(pManager->getOrganOpacity() * 100.0f);
        const bool bLoaded = !pManager->getLoadedOrgans().isEmpty();
        pControls->m_bOrganOpacityLabelEnabled = pControls->m_bOrganOpacitySliderEnabled = bLoaded;
        pControls->m_bOrganOpacitySpinEnabled = bLoaded;
    }
    emit update3DOrgansTabControls(pControls);
}

// Carries a slider move from the palette to the mesh. The record takes the value first, even
// without a mesh; no signal goes back to the palette.
void CHXSChildWindow::onValueChange3DOpacity(int nValue)
{
    S3DControls* pControls = controls3D();
    if (!pControls)
        return;
    pControls->m_nMeshOpacity = nValue;
    const float fOpacity =
        HXSWindowRules::sliderFraction(nValue, pControls->m_nMeshOpacityMin, pControls->m_nMeshOpacityMax, true);
    if (C3DMesh* pMesh = get3DMesh())
        pMesh->setOpacity(fOpacity);
    if (m_p3DScene)
        m_p3DScene->refresh();
}

// Clears the three distances in the record only. The slice views keep theirs, and
// set3DMeasureStates() reads them again on its next run.
void CHXSChildWindow::init3DMeasurementValues()
{
    if (S3DControls* pControls = controls3D())
        pControls->m_dCoronalDistance = pControls->m_dSagittalDistance = pControls->m_dTransaxialDistance = 0.0;
}

// Chooses the surface colour and applies it to the mesh, the record and the views. A colour set by
// the user for this window takes precedence over the one in the preferences.
void CHXSChildWindow::onSignalUpdatePreference()
{
    float fColor[3];
    if (m_bUserSurfaceColorSet) {
        for (int i = 0; i < 3; ++i)
            fColor[i] = m_fUserSurfaceColor[i];
    } else {
        S3DViewSettings oPrefs;
        CHXPreference::get3DViewPreferences(oPrefs);
        // Preference colours run from 0 to 255 and the mesh takes fractions, so 51 becomes 0.2.
        fColor[0] = oPrefs.m_o3DSurfaceColor.red() / 255.0f;
        fColor[1] = oPrefs.m_o3DSurfaceColor.green() / 255.0f;
        fColor[2] = oPrefs.m_o3DSurfaceColor.blue() / 255.0f;
    }
    C3DMesh* pMesh = get3DMesh();
    // The colour is applied only in a sequence window whose 3D tab is current; in other cases the
    // value worked out above is dropped.
    if (pMesh && pMesh->isValid() && getIsSequenceWindow()
        && getCurrentTabName().compare(QLatin1String("3D View"), Qt::CaseInsensitive) == 0) {
        pMesh->setFaceSetColor(fColor);
        C3DSGManager* pManager = get3DSGManager();
        S3DControls* pControls = controls3D();
        if (pManager && m_p3DScene && pControls) {
            pControls->m_oMeshColor = QColor(int(fColor[0] * 255.0f), int(fColor[1] * 255.0f), int(fColor[2] * 255.0f));
            // The record is updated for each window that gets here, but only the active one
            // signals the palette, so a window in the background does not overwrite what it shows.
            if (getActiveChildWnd() == this)
                emit update3DToolButtonsStates(pControls);
            emit pManager->update3DView();
            // The slices draw the mesh too, so they are marked dirty before the refresh, in the
            // same order as in repaint3DObject().
            m_p3DScene->setSliceDirty(pMesh, C3DScene::ALL_SLICE_VIEWS, true);
            m_p3DScene->refreshSliceViews();
        }
    }
    if (getActiveChildWnd())
        showImageLable(false);
}
