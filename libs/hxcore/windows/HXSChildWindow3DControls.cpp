// The 3D controls palette's operations on a data window: drawing and shading modes, the source
// volume's display controls, the view's switches, direction and tools, and the vertex buffers.

#include "hxcore/windows/HXSChildWindow.h"

#include "HXSChildWindow3D_p.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxcore/windows/HXSWindowRules.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QToolButton>

using namespace Window3D;
using HXSWindowRules::Precision;

// ---- Drawing and shading modes ------------------------------------------------------------------

void CHXSChildWindow::applyMode(bool bOn, const QString& strKind, bool bShading, int nMode)
{
    // Takes the click of all eight mode buttons. strKind, compared without regard to case, says
    // whether the mesh, the current source or the organs change, and bShading says whether nMode
    // is a shading or a drawing mode. With bOn false nothing is applied. A current source is
    // required even when strKind names the mesh or the organs.
    S3DControls* pControls = controls3D();
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (bOn && pControls && pSource) {
        // Hands the mode to the scene by kind of object. nMode is a plain int up to the casts
        // here, so the compiler would not notice a drawing constant passed together with bShading
        // true.
        auto setView = [this, bShading, nMode](const QString& strViewKind) {
            if (!m_p3DScene)
                return;
            if (bShading)
                m_p3DScene->setShadingMode(static_cast<shademode>(nMode), strViewKind);
            else
                m_p3DScene->setDrawingMode(static_cast<drawmode>(nMode), strViewKind);
        };
        if (strKind.compare(PLConstants::_3DMESH, Qt::CaseInsensitive) == 0) {
            // setModeFlags sees just these pointers and nMode, so the position in the array is the
            // one link between a flag and its mode number. Keep the order when a flag is added,
            // here and in the other five arrays.
            bool* pDraw[4] = {&pControls->m_bMeshDrawVertices, &pControls->m_bMeshDrawWireFrame,
                              &pControls->m_bMeshDrawSolid, &pControls->m_bMeshDrawSolidWireFrame};
            bool* pShade[4] = {&pControls->m_bMeshShadeBox, &pControls->m_bMeshShadeSmoothSolid,
                               &pControls->m_bMeshShadeLIT, &pControls->m_bMeshShadeSmoothLIT};
            setModeFlags(bShading ? pShade : pDraw, nMode);
            setView(PLConstants::_3DMESH);
        } else if (strKind.compare(PLConstants::_3DSOURCE, Qt::CaseInsensitive) == 0) {
            // The flags of a source live in its own record, not in the window's controls, so two
            // sources can be drawn in different modes.
            bool* pDraw[4] = {&pSource->bDrawVertices, &pSource->bDrawWireFrame, &pSource->bDrawSolid,
                              &pSource->bDrawSolidWireFrame};
            bool* pShade[4] = {&pSource->bShadeBox, &pSource->bShadeSmoothSolid, &pSource->bShadeLIT,
                               &pSource->bShadeSmoothLIT};
            setModeFlags(bShading ? pShade : pDraw, nMode);
            // A surface source is a scene graph node found by name. The mode goes to its children
            // one by one, because setView addresses objects by kind and could not single out this
            // node. Children that are not C3DObject are passed over.
            if (isSurfaceName(pControls->m_strCurrentSource)) {
                C3DSGManager* pManager = get3DSGManager();
                if (C3DSGNode* pNode = pManager ? pManager->getNode(pControls->m_strCurrentSource) : nullptr) {
                    for (C3DSGNode* pChild : pNode->getChildren()) {
                        if (auto* pObject = qobject_cast<C3DObject*>(pChild)) {
                            if (bShading)
                                pObject->setShadeMode(static_cast<shademode>(nMode));
                            else
                                pObject->setDrawMode(static_cast<drawmode>(nMode));
                        }
                    }
                    // The children were changed directly, without going through the scene, so the
                    // repaint has to be asked for here.
                    if (m_p3DScene)
                        m_p3DScene->update();
                }
            } else {
                setView(PLConstants::_3DSOURCE);
            }
            // Sources keep the mode as a number besides the flags. It is stored even if the scene
            // or the node was not found, so the record shows the last choice.
            if (bShading)
                pSource->nShadeMode = nMode;
            else
                pSource->nDrawMode = nMode;
        } else if (strKind.compare(PLConstants::_3DORGANS, Qt::CaseInsensitive) == 0) {
            bool* pDraw[4] = {&pControls->m_bOrganDrawVertices, &pControls->m_bOrganDrawWireFrame,
                              &pControls->m_bOrganDrawSolid, &pControls->m_bOrganDrawSolidWireFrame};
            bool* pShade[4] = {&pControls->m_bOrganShadeBox, &pControls->m_bOrganShadeSmoothSolid,
                               &pControls->m_bOrganShadeLIT, &pControls->m_bOrganShadeSmoothLIT};
            setModeFlags(bShading ? pShade : pDraw, nMode);
            setView(PLConstants::_3DORGANS);
        }
    }
    // Sent on every path, also when bOn was false or there was no current source. pControls can
    // therefore be null, and receivers have to allow for that.
    emit update3DMeshTools(pControls);
}

void CHXSChildWindow::onClickVerticesButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, false, DRAW_VERTICES);
}

// As an example of the path: a click with bOn true for the mesh reaches applyMode with
// DRAW_WIREFRAME, which updates the four mesh draw flags and then calls setDrawingMode for the
// mesh kind.
void CHXSChildWindow::onClickWireFrameButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, false, DRAW_WIREFRAME);
}

void CHXSChildWindow::onClickSolidButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, false, DRAW_SOLID);
}

void CHXSChildWindow::onClickWireSolidButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, false, DRAW_SOLID_WIREFRAME);
}

// The "box" flags and button stand for flat shading without light; the names do not match the
// constant.
void CHXSChildWindow::onClickBoxButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, true, SHADE_FLAT);
}

void CHXSChildWindow::onClickSmoothSolidButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, true, SHADE_SMOOTH);
}

// LIT here is the flat lit mode; the smooth lit one has its own button and flag.
void CHXSChildWindow::onClickLITButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, true, SHADE_FLAT_LIT);
}

void CHXSChildWindow::onClickSmoothLITButton(bool bOn, QString strKind)
{
    applyMode(bOn, strKind, true, SHADE_SMOOTH_LIT);
}

// ---- Source volume controls ---------------------------------------------------------------------

void CHXSChildWindow::onSelChangeColorTableCombo(int nColorTable, float fLow, float fHigh)
{
    // The choice goes into the source's record first and then to the volume, if there is one. A
    // source without a volume thus still remembers its colour table and range.
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->nColorTable = nColorTable;
    pSource->fColorLow = fLow;
    pSource->fColorHigh = fHigh;
    if (C3DVolume* pVolume = currentVolume()) {
        pVolume->setColorTable(nColorTable, fLow, fHigh);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onClickReverseColorMapCheck(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->bReversed = bOn;
    if (C3DVolume* pVolume = currentVolume()) {
        // The palette takes this switch as an int, hence 1 and 0 instead of the bool.
        pVolume->getColorPalette()->setReversed(bOn ? 1 : 0);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onClick3DLogScaleCheckBox(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->bLogScale = bOn;
    if (C3DVolume* pVolume = currentVolume()) {
        pVolume->getColorPalette()->setLogScale(bOn ? 1 : 0);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onChangeIntensitySliderValue(int nPosition)
{
    // Unlike the colour table handlers, this one needs the volume as well: without it the record
    // is left alone, so slider, value and volume cannot drift apart.
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    pSource->nThresholdSlider = nPosition;
    // The position is the input and the threshold is derived from it, within the source's own
    // value range. onReleaseIntensitySpinBox goes the other way. Both leave position and value
    // filled in together.
    pSource->dThreshold = HXSWindowRules::valueFromSlider(nPosition, pSource->dValueMin, pSource->dValueMax, Precision::Single);
    pVolume->setThreshold(float(pSource->dThreshold));
    // Comes after setThreshold, so that the measurements are taken with the new threshold already
    // in the volume.
    set3DVolumeMeasurementValues();
    repaint3DObject(pVolume);
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onReleaseIntensitySpinBox(float fValue)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    // The typed value is stored as it is and the slider position is derived from it. Converting
    // the position back instead would replace the typed number by the nearest one the slider can
    // express.
    pSource->dThreshold = fValue;
    pSource->nThresholdSlider =
        HXSWindowRules::sliderFromValue(fValue, pSource->dValueMin, pSource->dValueMax, Precision::Single);
    pVolume->setThreshold(fValue);
    set3DVolumeMeasurementValues();
    repaint3DObject(pVolume);
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onReleaseColorBarMinSpinBox(double dValue)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    // The typed floor is kept exactly; the slider position is computed from it in double
    // precision, while the slider handler below computes its value in single precision.
    pSource->dColorScaleFloor = dValue;
    pSource->nColorScaleFloorPercent =
        HXSWindowRules::sliderFromValue(dValue, pSource->dValueMin, pSource->dValueMax, Precision::Double);
    pVolume->getColorPalette()->SetImageMin(dValue);
    // Marks the palette's minimum as explicitly set, which is done for the colour scale floor by
    // both its spin box and its slider.
    pVolume->getColorPalette()->setMinExplicit(true);
    set3DVolumeMeasurementValues();
    repaint3DObject(pVolume);
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onChangeColorBarMinSliderValue(int nPosition)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    // A slider move writes the derived floor to the record's floor and palette minimum, to the
    // palette and to the volume. The volume takes a float, so its copy may differ from the record
    // in the last digits.
    pSource->nColorScaleFloorPercent = nPosition;
    pSource->dColorScaleFloor =
        HXSWindowRules::valueFromSlider(nPosition, pSource->dValueMin, pSource->dValueMax, Precision::Single);
    pSource->dPaletteMin = pSource->dColorScaleFloor;
    pVolume->getColorPalette()->SetImageMin(pSource->dColorScaleFloor);
    pVolume->getColorPalette()->setMinExplicit(true);
    pVolume->setColorScaleFloor(float(pSource->dColorScaleFloor));
    set3DVolumeMeasurementValues();
    repaint3DObject(pVolume);
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onReleasePaletteMinSpinBox(double dValue)
{
    // Moves only the lower end of the palette. The colour scale floor and its slider position in
    // the record stay as they are.
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->dPaletteMin = dValue;
    if (C3DVolume* pVolume = currentVolume()) {
        pVolume->getColorPalette()->SetImageMin(dValue);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onReleasePaletteMaxSpinBox(double dValue)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->dPaletteMax = dValue;
    if (C3DVolume* pVolume = currentVolume()) {
        pVolume->getColorPalette()->SetImageMax(dValue);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onChangeOpacitySlidervalue(int nValue)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    // The record keeps the slider's whole number, the volume gets a fraction. The cast stands
    // before the division: 35 gives 0.35, whereas dividing integers would give 0 for all values
    // below 100.
    pSource->nOpacityRamp = nValue;
    pVolume->setOpacityRamp(float(nValue) / 100.0f);
    set3DVolumeMeasurementValues();
    repaint3DObject(pVolume);
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onToggleThresholdCheckBox(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    // Stored even without a volume. The measurements are then updated in both cases, after the
    // volume has the new setting and before it is repainted.
    pSource->bThresholdTransfer = bOn;
    C3DVolume* pVolume = currentVolume();
    if (pVolume) {
        pVolume->setThresholdTransfer(bOn);
    }
    set3DVolumeMeasurementValues();
    if (pVolume)
        repaint3DObject(pVolume);
}

void CHXSChildWindow::onSelChangeVoxelTypeCombo(int nStyle)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    C3DVolume* pVolume = currentVolume();
    if (!pSource || !pVolume)
        return;
    pSource->nVoxelStyle = nStyle;
    pVolume->setVoxelStyle(nStyle);
    repaint3DObject(pVolume);
}

void CHXSChildWindow::onToggle3DVolumeMIPDisplay(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->bMIP = bOn;
    C3DVolume* pVolume = currentVolume();
    if (!pVolume)
        return;
    // The whole scene is refreshed here instead of the one volume, and the tool buttons are set
    // again because their states are worked out anew after the switch.
    pVolume->setMIP(bOn);
    if (m_p3DScene) {
        m_p3DScene->refresh();
        set3DToolButtonsStates();
    }
}

void CHXSChildWindow::onToggle3DVolumeDisplay(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->bVolumeShown = bOn;
    // Volume and surface display exclude each other in the record: turning one on clears the flag
    // of the other. Turning one off leaves the other flag alone, so both can be off at once.
    if (bOn)
        pSource->bSurfaceShown = false;
    if (C3DVolume* pVolume = currentVolume()) {
        pVolume->show(bOn);
        repaint3DObject(pVolume);
    }
}

void CHXSChildWindow::onToggle3DSourceSurfaceDisplay(bool bOn)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->bSurfaceShown = bOn;
    if (bOn)
        pSource->bVolumeShown = false;
    // The list is fetched once, so the objects shown or hidden here are the same ones that are
    // marked dirty below.
    const QList<C3DObject*> lstSurfaces = currentSourceSurfaces();
    for (C3DObject* pObject : lstSurfaces)
        pObject->show(bOn);
    if (m_p3DScene) {
        m_p3DScene->refresh();
        m_p3DScene->createSliceDisplayLists();
        // The surfaces are marked in all slice views before those are refreshed, so that the
        // refresh takes the changed visibility into account.
        m_p3DScene->setSliceDirty(lstSurfaces, C3DScene::ALL_SLICE_VIEWS, true);
        m_p3DScene->refreshSliceViews();
    }
}

void CHXSChildWindow::onChangeSourceSurfaceOpacitySlider(int nValue)
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    pSource->nSurfaceOpacity = nValue;
    if (!m_p3DScene)
        return;
    const QList<C3DObject*> lstSurfaces = currentSourceSurfaces();
    // The limits of the slider belong to the source, so the same position can mean another opacity
    // for another source. The fraction is the same for all surfaces and is worked out once, before
    // the loop.
    const float fOpacity = HXSWindowRules::sliderFraction(nValue, pSource->nSurfaceOpacityMin, pSource->nSurfaceOpacityMax);
    for (C3DObject* pObject : lstSurfaces)
        if (auto* pMesh = qobject_cast<C3DMesh*>(pObject))
            pMesh->setOpacity(fOpacity);
    m_p3DScene->update();
    // All surfaces are marked, also those that are no meshes and kept their opacity.
    m_p3DScene->setSliceDirty(lstSurfaces, C3DScene::ALL_SLICE_VIEWS, true);
    m_p3DScene->refreshSliceViews();
    emit update3DVolumeThresholdGroupBox(controls3D());
}

void CHXSChildWindow::onResetPaletteBtnClicked()
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    C3DVolume* pVolume = currentVolume();
    const SDefaultColorbar oColorBar = CHXPreference::getDefaultColorBar();
    // The reset goes through the same handlers as the user's clicks, so record, volume and repaint
    // are dealt with there. These three calls also work without a volume; the palette limits below
    // need one, hence the later test.
    onClickReverseColorMapCheck(oColorBar.m_bVolumeTableReverse);
    onClick3DLogScaleCheckBox(false);
    onSelChangeColorTableCombo(oColorBar.m_nVolumeTableType, 0.0f, 1.0f);
    if (!pVolume)
        return;
    // The "percentage" is used as a plain factor, without dividing by 100: with a maximum of 200
    // and a factor of 0.25 the floor becomes 50.
    const float fFloor = pVolume->getAttribMaxValue() * pVolume->getColorScaleMinPercentage();
    pSource->dColorScaleFloor = fFloor;
    // The upper end comes from the value range in the record, the lower end from the floor just
    // computed. The record is filled first and the palette is set from it, so both hold the same
    // limits.
    pSource->dPaletteMax = pSource->dValueMax;
    pSource->dPaletteMin = fFloor;
    pVolume->getColorPalette()->SetImageMax(pSource->dPaletteMax);
    pVolume->getColorPalette()->SetImageMin(pSource->dPaletteMin);
    set3DVolumeStates();
}

void CHXSChildWindow::init3DVolumeValues()
{
    tag_s3DSourceControls* pSource = currentSourceControls();
    if (!pSource)
        return;
    // Fills the record of the current source only. No volume is touched, nothing is repainted and
    // no signal is sent; that is left to the caller.
    pSource->bVolumePresent = true;
    pSource->bVolumeValid = false;
    pSource->nSmoothing = 0;
    pSource->bVolumeEnabled1 = pSource->bVolumeEnabled2 = false;
    pSource->bThresholdSliderEnabled = pSource->bThresholdSpinEnabled = true;
    pSource->bVolumeValid2 = false;
    pSource->bColorTableListEnabled = true;
    pSource->bThresholdTransfer = true;
    pSource->bLogScale = false;
    pSource->nThresholdSlider = 0;
    // Minimum and maximum are both 0 until real limits are stored. A slider conversion made before
    // that works on a range of zero width.
    pSource->dThreshold = pSource->dValueMin = pSource->dValueMax = pSource->dValueStep = 0.0;
    pSource->dColorScaleFloor = 0.0;
    pSource->nColorScaleFloorPercent = 0;
    pSource->dPaletteMin = 0.0;
    pSource->dPaletteMax = 100.0;
    pSource->nVoxelStyle = 0;
    pSource->bLogEnabled = pSource->bReverseEnabled = true;
    pSource->bReversed = false;
    pSource->nColorTable = 0;
    pSource->fColorLow = pSource->fColorHigh = 0.0f;
}

// ---- View toggles and tools ---------------------------------------------------------------------

void CHXSChildWindow::onToggle3DGridDisplay()
{
    if (!m_p3DScene)
        return;
    // The scene itself holds this state, so the toggle reads it back and inverts it. The signal
    // has to follow the change, or the tool buttons would be updated from the old state.
    m_p3DScene->setGridShown(!m_p3DScene->isGridShown());
    emit m_p3DScene->update3DToolButtons();
    m_p3DScene->refresh();
}

void CHXSChildWindow::onToggle3DBBoxDisplay()
{
    if (!m_p3DScene)
        return;
    m_p3DScene->setBoundingBoxShown(!m_p3DScene->isBoundingBoxShown());
    emit m_p3DScene->update3DToolButtons();
    m_p3DScene->refresh();
}

void CHXSChildWindow::onToggle3DPlanesDisplay()
{
    if (!m_p3DScene)
        return;
    // Read once, before the scene is changed, so that the scene and the slice views get the same
    // value. Asking again inside the loop would already return the new state.
    const bool bShow = !m_p3DScene->isSlicePlanesShown();
    m_p3DScene->setSlicePlanesShown(bShow);
    emit m_p3DScene->update3DToolButtons();
    // The loop relies on the slice views having the enum values 0 to 2. A view that does not exist
    // is skipped.
    for (int i = 0; i < 3; ++i)
        if (C3DSlice* pSlice = m_p3DScene->get3DSliceView(static_cast<C3DScene::slice_view>(i)))
            pSlice->setDrawPlanes(bShow);
    m_p3DScene->refresh();
}

void CHXSChildWindow::onToggle3DMeasCursorsDisplay()
{
    if (!m_p3DScene)
        return;
    m_p3DScene->setShowDistanceLine(!m_p3DScene->isShowDistanceLine());
    m_p3DScene->refresh();
}

void CHXSChildWindow::onToggle3DAxisDisplay()
{
    if (!m_p3DScene)
        return;
    m_p3DScene->setDrawAxis(!m_p3DScene->isDrawAxis());
    m_p3DScene->refresh();
    // The slice views are refreshed too, which the toggles of the grid, the bounding box and the
    // distance line do not do.
    m_p3DScene->refreshSliceViews();
}

QList<CHXSChildWindow*>& CHXSChildWindow::windowRegistry()
{
    // A static inside the function is created at the first call, so the list is ready whenever a
    // window first asks for it. Callers get a reference to the one list and can change it. It
    // holds plain pointers, so a window has to be taken out before it is destroyed.
    static QList<CHXSChildWindow*> s_lstWindows;
    return s_lstWindows;
}

QList<CHXSChildWindow*> CHXSChildWindow::sequenceWindowsWithVisible3DView()
{
    // The result is a new list. Windows opened or closed later do not show up in it, so it should
    // be used at once and not kept.
    QList<CHXSChildWindow*> lst;
    for (CHXSChildWindow* pWindow : windowRegistry())
        if (pWindow->getIsSequenceWindow() && pWindow->is3DViewVisible())
            lst.append(pWindow);
    return lst;
}

void CHXSChildWindow::onToggle3DView()
{
    // Synchronised: every sequence window whose 3D view is shown, as the sequence windows count
    // them (a hidden window is left out even while its "3D View" tab is the current one).
    if (m_pSynchronizationButton && m_pSynchronizationButton->isChecked()) {
        for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true))
            if (C3DScene* pScene = pWindow->get3DScene()) {
                // Each scene is inverted from its own state. Windows that differed before the
                // click still differ afterwards.
                pScene->toggleView();
                pScene->refresh();
            }
        // This window's own scene is not handled again below. If it was in the list, a second
        // toggle would undo the first.
        return;
    }
    if (m_p3DScene) {
        m_p3DScene->toggleView();
        m_p3DScene->refresh();
    }
}

void CHXSChildWindow::onReset3DView()
{
    // Shared by the synchronised and the single case. The refresh comes last, so the scene is
    // drawn once with both the direction and the rest of the view reset.
    auto reset = [](C3DScene* pScene) {
        pScene->setViewDirection(C3DView::kResetDirection);
        pScene->resetView();
        pScene->refresh();
    };
    if (m_pSynchronizationButton && m_pSynchronizationButton->isChecked()) {
        for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true))
            if (C3DScene* pScene = pWindow->get3DScene())
                reset(pScene);
        set3DToolButtonsStates();
        return;
    }
    if (m_p3DScene) {
        reset(m_p3DScene);
        set3DToolButtonsStates();
    }
}

void CHXSChildWindow::onSelect3DTool(int nTool)
{
    if (!m_p3DScene)
        return;
    // The number is kept in the controls as well as in the scene; without controls the scene still
    // changes.
    if (S3DControls* pControls = controls3D())
        pControls->m_nCameraTool = nTool;
    // Camera tool, other tools and voxel measuring exclude each other, so choosing a camera tool
    // drops the current tool and stops measuring. The buttons are set last, when all three are
    // settled.
    m_p3DScene->setCurrentCameraTool(static_cast<C3DView::CameraTool>(nTool));
    m_p3DScene->setCurrentTool(nullptr);
    m_p3DScene->doMeasureVoxels(false);
    set3DToolButtonsStates();
}

void CHXSChildWindow::onToggleMeasureVoxel(bool bOn)
{
    if (!m_p3DScene)
        return;
    // Measuring and its tool are switched together with the same value, so neither stays active
    // without the other.
    m_p3DScene->doMeasureVoxels(bOn);
    m_p3DScene->setCurrentMeasureVoxelTool(bOn);
    m_p3DScene->update();
}

void CHXSChildWindow::onToggleTransformTool(bool bOn)
{
    if (!m_p3DScene)
        return;
    // Before the transform tool appears, the camera tool and voxel measuring are given up.
    // Switching it off does not bring them back; the user has to choose again.
    if (bOn) {
        m_p3DScene->setCurrentCameraTool(C3DView::NoCameraTool);
        m_p3DScene->doMeasureVoxels(false);
    }
    m_p3DScene->showTransformTool(bOn, QString());
    m_p3DScene->update();
    set3DToolButtonsStates();
}

void CHXSChildWindow::onToggle3DMeshDisplay(bool bOn)
{
    // The wish is recorded even when there is no mesh yet.
    if (S3DControls* pControls = controls3D())
        pControls->m_bMeshVisible = bOn;
    C3DMesh* pMesh = get3DMesh();
    if (pMesh)
        pMesh->show(bOn);
    if (m_p3DScene) {
        m_p3DScene->refresh();
        m_p3DScene->setSliceDirty(pMesh, C3DScene::ALL_SLICE_VIEWS, true);
        m_p3DScene->refreshSliceViews();
    }
    // Runs also without a scene or a mesh, since the states depend on the flag recorded above.
    set3DPDMapStates();
}

void CHXSChildWindow::signalUpdate3DVolumeTools()
{
    // controls3D() can return null, as the tests in the other methods show, and the pointer is
    // passed on unchecked. Receivers must cope with null.
    emit update3DVolumeTools(controls3D());
}

void CHXSChildWindow::disableAllSurfaceVBOs(CHXSSequenceDataset* pSequence, bool bDisable)
{
    // A null sequence is ignored, but one that exists must have a scene graph manager, as that is
    // used without a test.
    if (!pSequence)
        return;
    for (C3DObject* pObject : pSequence->get3DSGManager()->getAll3DObjects())
        if (auto* pMesh = qobject_cast<C3DMesh*>(pObject))
            pMesh->setVBOsNeed(!bDisable);
}

void CHXSChildWindow::disableAllSurfaceVBOs(CHXSDataset* pDataset, bool bDisable)
{
    // Only the dataset is tested here. A dataset without a sequence dataset passes null on, which
    // the other overload ignores.
    if (pDataset)
        disableAllSurfaceVBOs(pDataset->getSequenceDataset(), bDisable);
}
