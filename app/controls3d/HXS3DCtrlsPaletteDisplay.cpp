// Display handlers of the 3D controls palette: drawing and shading styles, opacities, the voxel
// threshold, colour scale and colour table, the projection, the subject-surface and voxel groups
// and the transform tool. Each forwards to the active data window, which changes its scene and
// record and sends the record back; none acts without an active data window.

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/HXS3DCtrlsPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxformats/constants/PLConstants.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"

#include <QSignalBlocker>

namespace {

// Turns clicks on the scene's style, opacity, colour and visibility controls into calls on the
// active data window. Most handlers come from two macros: one binds a style operation to a scene
// object, a picture and a button and runs through applyStyle, the other passes a signal's single
// argument on. The handlers written out in full have more to do, such as keeping a slider and its
// spin box in step or repainting the colour bar. Those that need the 3D controls record fetch it
// afresh on every call, after the window has acted, so they see what the action left in it.
CHXSChildWindow* activeWindow()
{
    return CHXSChildWindow::getActiveChildWnd();
}

// Gives null when there is no window or the window has no tool info, so a caller tests one pointer
// instead of three.
S3DControls* windowControls(CHXSChildWindow* pWindow)
{
    CHXSToolInfo* pInfo = pWindow ? pWindow->getToolInfo() : nullptr;
    return pInfo ? pInfo->get3DControls() : nullptr;
}

} // namespace

// The operation is a pointer to a member of the window class, so one body serves every drawing and
// shading style. The object name tells the window which part of the scene the style is for, and
// the button is the one whose menu offered it.
void CHXS3DCtrlsPalette::applyStyle(void (CHXSChildWindow::*pOperation)(bool, QString), const QString& strObject,
                                    const char* pszIcon, QToolButton* pButton)
{
    // Without an active data window no style changes, so the button keeps the picture it shows.
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    (pWindow->*pOperation)(true, strObject);
    // The picture changes only after the operation has been called, so the button shows the last
    // style that was handed to a window.
    pButton->setIcon(QIcon(QString::fromLatin1(pszIcon)));
}

// ICON has to be a string literal, because it is joined to the resource prefix at compile time:
// "draw_solid.xpm" becomes ":/Resource/draw_solid.xpm". NAME has to match a slot declared in the
// class, or the definition does not compile.
#define HX_STYLE_HANDLER(NAME, OP, OBJECT, ICON, BUTTON)                                              \
    void CHXS3DCtrlsPalette::NAME() { applyStyle(&CHXSChildWindow::OP, OBJECT, ":/Resource/" ICON, BUTTON); }

// Surface, source and organ rows share the same eight window operations and differ only in the
// object constant and the button, so a new row must change both together. The shading names do not
// follow the pictures word for word: Box goes with flat unlit, SmoothSolid with smooth unlit, LIT
// with flat lit and SmoothLIT with smooth lit.
HX_STYLE_HANDLER(onSelectDrawSurfaceVertices, onClickVerticesButton, PLConstants::_3DMESH, "draw_vertices.xpm", m_pDrawSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSurfaceWireFrame, onClickWireFrameButton, PLConstants::_3DMESH, "draw_wireframe.xpm", m_pDrawSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSurfaceSolid, onClickSolidButton, PLConstants::_3DMESH, "draw_solid.xpm", m_pDrawSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSurfaceSolidWireFrame, onClickWireSolidButton, PLConstants::_3DMESH, "draw_solid_wireframe.xpm", m_pDrawSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSourceVertices, onClickVerticesButton, PLConstants::_3DSOURCE, "draw_vertices.xpm", m_pDrawSourceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSourceWireFrame, onClickWireFrameButton, PLConstants::_3DSOURCE, "draw_wireframe.xpm", m_pDrawSourceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSourceSolid, onClickSolidButton, PLConstants::_3DSOURCE, "draw_solid.xpm", m_pDrawSourceStyleButton)
HX_STYLE_HANDLER(onSelectDrawSourceSolidWireFrame, onClickWireSolidButton, PLConstants::_3DSOURCE, "draw_solid_wireframe.xpm", m_pDrawSourceStyleButton)
HX_STYLE_HANDLER(onSelectDrawOrganVertices, onClickVerticesButton, PLConstants::_3DORGANS, "draw_vertices.xpm", m_pDrawOrganStyleButton)
HX_STYLE_HANDLER(onSelectDrawOrganWireFrame, onClickWireFrameButton, PLConstants::_3DORGANS, "draw_wireframe.xpm", m_pDrawOrganStyleButton)
HX_STYLE_HANDLER(onSelectDrawOrganSolid, onClickSolidButton, PLConstants::_3DORGANS, "draw_solid.xpm", m_pDrawOrganStyleButton)
HX_STYLE_HANDLER(onSelectDrawOrganSolidWireFrame, onClickWireSolidButton, PLConstants::_3DORGANS, "draw_solid_wireframe.xpm", m_pDrawOrganStyleButton)
HX_STYLE_HANDLER(onSelectShadeSurfaceBox, onClickBoxButton, PLConstants::_3DMESH, "shade_flat_unlit.xpm", m_pShadeSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSurfaceSmoothSolid, onClickSmoothSolidButton, PLConstants::_3DMESH, "shade_smooth_unlit.xpm", m_pShadeSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSurfaceLIT, onClickLITButton, PLConstants::_3DMESH, "shade_flat_lit.xpm", m_pShadeSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSurfaceSmoothLIT, onClickSmoothLITButton, PLConstants::_3DMESH, "shade_smooth_lit.xpm", m_pShadeSurfaceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSourceBox, onClickBoxButton, PLConstants::_3DSOURCE, "shade_flat_unlit.xpm", m_pShadeSourceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSourceSmoothSolid, onClickSmoothSolidButton, PLConstants::_3DSOURCE, "shade_smooth_unlit.xpm", m_pShadeSourceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSourceLIT, onClickLITButton, PLConstants::_3DSOURCE, "shade_flat_lit.xpm", m_pShadeSourceStyleButton)
HX_STYLE_HANDLER(onSelectShadeSourceSmoothLIT, onClickSmoothLITButton, PLConstants::_3DSOURCE, "shade_smooth_lit.xpm", m_pShadeSourceStyleButton)
HX_STYLE_HANDLER(onSelectShadeOrganBox, onClickBoxButton, PLConstants::_3DORGANS, "shade_flat_unlit.xpm", m_pShadeOrganStyleButton)
HX_STYLE_HANDLER(onSelectShadeOrganSmoothSolid, onClickSmoothSolidButton, PLConstants::_3DORGANS, "shade_smooth_unlit.xpm", m_pShadeOrganStyleButton)
HX_STYLE_HANDLER(onSelectShadeOrganLIT, onClickLITButton, PLConstants::_3DORGANS, "shade_flat_lit.xpm", m_pShadeOrganStyleButton)
HX_STYLE_HANDLER(onSelectShadeOrganSmoothLIT, onClickSmoothLITButton, PLConstants::_3DORGANS, "shade_smooth_lit.xpm", m_pShadeOrganStyleButton)

#undef HX_STYLE_HANDLER

// ---- Forwarders ---------------------------------------------------------------------------------

#define HX_FORWARD(NAME, ARG, CALL)                                                                   \
    void CHXS3DCtrlsPalette::NAME(ARG v)                                                                \
    {                                                                                                  \
        if (CHXSChildWindow* pWindow = activeWindow())                                                 \
            pWindow->CALL;                                                                             \
    }

HX_FORWARD(onSurfaceOpacitySliderChanged, int, onValueChange3DOpacity(v))
HX_FORWARD(onSourceOpacitySliderChanged, int, onChangeOpacitySlidervalue(v))
HX_FORWARD(onSourceSurfaceOpacitySliderChanged, int, onChangeSourceSurfaceOpacitySlider(v))
HX_FORWARD(onReleaseIntensitySpinBox, double, onReleaseIntensitySpinBox(static_cast<float>(v)))
HX_FORWARD(onReleaseColorBarMinSpinBox, double, onReleaseColorBarMinSpinBox(v))
HX_FORWARD(onReleasePaletteMaxSpinBox, double, onReleasePaletteMaxSpinBox(v))
HX_FORWARD(onReleasePaletteMinSpinBox, double, onReleasePaletteMinSpinBox(v))
HX_FORWARD(onToggleThresholdCheckBox, bool, onToggleThresholdCheckBox(v))
HX_FORWARD(onSelChangeVoxelTypeCombo, int, onSelChangeVoxelTypeCombo(v))
HX_FORWARD(onVolumeMIPButtonToggled, bool, onToggle3DVolumeMIPDisplay(v))
HX_FORWARD(onMeshButtonGroupToggled, bool, onToggle3DMeshDisplay(v))

#undef HX_FORWARD

void CHXS3DCtrlsPalette::onResetPaletteBtnClicked()
{
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->onResetPaletteBtnClicked();
}

void CHXS3DCtrlsPalette::onClickLogrithmicScaleCheckBox()
{
    // The slot receives no state, so the check box is read here, after the click has already
    // changed it.
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->onClick3DLogScaleCheckBox(m_pLogrithmicScaleCheck->isChecked());
}

void CHXS3DCtrlsPalette::onIntensitySliderMoved(int)
{
    // Nothing to do: the value change that follows does the work.
}

void CHXS3DCtrlsPalette::onChangeIntensitySliderValue(int nValue)
{
    {
        // The spin box follows the slider with its signals blocked, so one slider move reaches the
        // window once and not a second time through the spin box. The braces end the block before
        // the window is called, which leaves the spin box live for whatever the window does in
        // return.
        const QSignalBlocker oBlock(m_pIntensitySpinBox);
        // The conversion uses the ranges both controls have at this moment, so they must be set
        // before the slider is moved.
        m_pIntensitySpinBox->setValue(controls3d::sliderToSpin(nValue, m_pIntensitySlider->minimum(),
                                                               m_pIntensitySlider->maximum(),
                                                               m_pIntensitySpinBox->minimum(),
                                                               m_pIntensitySpinBox->maximum()));
    }
    // The window is given the raw slider position, not the converted spin box value.
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->onChangeIntensitySliderValue(nValue);
}

void CHXS3DCtrlsPalette::onChangeColorBarMinSliderValue(int nValue)
{
    {
        // Same pairing as for the intensity slider: the spin box is set silently, then the window
        // gets the slider position alone.
        const QSignalBlocker oBlock(m_pColorBarMinSpinbox);
        m_pColorBarMinSpinbox->setValue(controls3d::sliderToSpin(nValue, m_pColorBarMinSlider->minimum(),
                                                                 m_pColorBarMinSlider->maximum(),
                                                                 m_pColorBarMinSpinbox->minimum(),
                                                                 m_pColorBarMinSpinbox->maximum()));
    }
    if (CHXSChildWindow* pWindow = activeWindow())
        pWindow->onChangeColorBarMinSliderValue(nValue);
}

void CHXS3DCtrlsPalette::onSelChangeColorTableCombo(int nIndex)
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    pWindow->onSelChangeColorTableCombo(nIndex, 0.0f, 1.0f);
    // Choosing another table does not move the span slider, so no signal comes from it. Its
    // handler is called by hand with the present handle positions, and only after the window has
    // the new table.
    sourceColorspanSliderChanged(m_pSourceColorTableSlider->lowerValue(), m_pSourceColorTableSlider->upperValue());
    // The record is looked up after the calls above, so the bar is drawn from the state they left.
    if (S3DControls* pControls = windowControls(pWindow))
        updateColorMapLabel(pControls);
}

void CHXS3DCtrlsPalette::onClickReverseCheckBox()
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    // The direction is set first, then the unchanged span is sent again and the bar redrawn, in
    // the same order as for a new colour table.
    pWindow->onClickReverseColorMapCheck(m_pReverseColorMapCheck->isChecked());
    sourceColorspanSliderChanged(m_pSourceColorTableSlider->lowerValue(), m_pSourceColorTableSlider->upperValue());
    if (S3DControls* pControls = windowControls(pWindow))
        updateColorMapLabel(pControls);
}

void CHXS3DCtrlsPalette::onVolumeButtonGroupToggled(bool bOn)
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    // The voxels are switched before the record is fetched, so they still follow the group box
    // when there is no sequence or record; only the steps below are skipped then.
    pWindow->onToggle3DVolumeDisplay(bOn);
    CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
    // The record is taken from the sequence's tool info here, not from the window's as in
    // windowControls.
    S3DControls* R = pSequence && pSequence->getToolInfo() ? pSequence->getToolInfo()->get3DControls() : nullptr;
    if (!R)
        return;
    // The voxels and the source surface of the original voxels are never shown together.
    if (R->m_strCurrentSource.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0 && bOn &&
        m_pSourceSurfaceGroupBox->isChecked()) {
        // The surface is hidden by this direct call, so the group box below is unchecked with its
        // signals blocked; otherwise it would announce the same change again. This happens only
        // when voxels are turned on: turning them off does not bring the surface back.
        pWindow->onToggle3DSourceSurfaceDisplay(false);
        const QSignalBlocker oBlock(m_pSourceSurfaceGroupBox);
        m_pSourceSurfaceGroupBox->setChecked(false);
    }
    // Refreshes the voxel controls from the record for both on and off.
    update3DVolumeStatus(R);
}

void CHXS3DCtrlsPalette::onTransformToolButtonClicked()
{
    CHXSChildWindow* pWindow = activeWindow();
    if (!pWindow)
        return;
    const bool bChecked = m_pTransformToolButton->isChecked();
    // The scene manager is told that the organs are the object to transform before the tool is
    // switched on. Switching the tool off leaves that choice as it is.
    if (bChecked)
        if (C3DSGManager* pManager = pWindow->get3DSGManager())
            pManager->informTransformObjectChanged(QStringLiteral("Organs"));
    pWindow->onToggleTransformTool(bChecked);
    if (bChecked)
        if (S3DControls* pControls = windowControls(pWindow)) {
            // Once the tool has been on, the organs no longer count as reset and the reset button
            // becomes available. Switching the tool off changes neither, so a transform can still
            // be reset afterwards.
            pControls->m_bOrgansReset = false;
            m_pResetTransfButton->setEnabled(true);
        }
}
