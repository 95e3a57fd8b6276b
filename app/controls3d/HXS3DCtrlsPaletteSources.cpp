// Sources and voxels of the 3D controls palette: the current source and its deletion, the voxel
// size and smoothing of the displayed voxels, the colour spans, the surface and source colours,
// the colour-scale synchronisation and the source surface.

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/HXS3DCtrlsPalette.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include "hxmeshvolume/grid/bVolumeGrid.h"
#include "hxmeshvolume/grid/fVolumeGrid.h"
#include "hxmeshvolume/interp/VolumeInterp.h"
#include "hxmeshvolume/isosurface/CIsoSurface.h"
#include "hxmeshvolume/mesh/mesh_refine.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxmeshvolume/volume/VolumeSmoothing.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DSource.h"

#include "hxspinbox/QSpanSlider.h"

#include <QApplication>
#include <QSignalBlocker>

namespace {

// Compares in lower case, so deletion is refused for the original source however its name is
// capitalised.
bool isOriginal(const QString& strName)
{
    return strName.toLower() == QLatin1String("original");
}

// Follows window, dataset and tool info, and gives null as soon as one link is missing. Callers
// therefore test the result alone, and a non-null result proves that the window has a sequence
// dataset.
S3DControls* sequenceControls(CHXSChildWindow* pWindow)
{
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    return pSequence && pSequence->getToolInfo() ? pSequence->getToolInfo()->get3DControls() : nullptr;
}

QIcon colorIcon(const QColor& oColor)
{
    QPixmap oPixmap(26, 26);
    oPixmap.fill(oColor);
    return QIcon(oPixmap);
}

} // namespace

// Turns the slider positions into fractions of its range and passes them to the active window
// together with the current table, as the window takes table and span in one call.
void CHXS3DCtrlsPalette::sourceColorspanSliderChanged(int nLower, int nUpper)
{
    float fRange = 0.0f;
    {
        const QSignalBlocker oBlock(m_pSourceColorTableSlider);
        // The range is kept as a float so that the divisions below are not integer ones: 25 /
        // 100.0f gives 0.25, where integers would give 0.
        fRange = static_cast<float>(m_pSourceColorTableSlider->maximum() - m_pSourceColorTableSlider->minimum());
    }
    CHXSChildWindow* pWindow = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    CHXSToolInfo* pInfo = pWindow ? pWindow->getToolInfo() : nullptr;
    // A slider whose minimum equals its maximum has no span to express and would cause a division
    // by zero.
    if (!pInfo || fRange == 0.0f)
        return;
    S3DControls* R = pInfo->get3DControls();
    const int nTable = R->m_oSourceControls[R->m_strCurrentSource].nColorTable;
    pWindow->onSelChangeColorTableCombo(nTable, nLower / fRange, nUpper / fRange);
    if (C3DScene* pScene = pWindow->get3DScene())
        pScene->refresh();
}

void CHXS3DCtrlsPalette::updateColorTable()
{
    const SDefaultColorbar oBar = CHXPreference::getDefaultColorBar();
    // The preference holds a table type while the combo box and the window call work with list
    // positions, so it is translated once here.
    const int nIndex = controls3d::volumeColorTableIndex(oBar.m_nVolumeTableType);
    m_pColorTableCombo->setCurrentIndex(nIndex);
    m_pReverseColorMapCheck->setChecked(oBar.m_bVolumeTableReverse);
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd()) {
        // Applying the default table also resets the colour span to the whole table, from 0 to 1.
        pWindow->onSelChangeColorTableCombo(nIndex, 0.0f, 1.0f);
        pWindow->onClickReverseColorMapCheck(oBar.m_bVolumeTableReverse);
        if (pWindow->getToolInfo())
            updateColorMapLabel(pWindow->getToolInfo()->get3DControls());
    }
}

// Rebuilds the displayed voxels for a binning and a smoothing index, in the order original voxels,
// grid, binning, smoothing, volume, view. An index of 0 or less skips its step, so the -1 of a
// failed text search acts like "none". Both settings must be passed each time, because a result of
// an earlier call is not built upon.
void CHXS3DCtrlsPalette::processVoxels(int nBinning, int nSmoothing)
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    // The window is remembered for the slots, which test this member before they call here. It
    // becomes null when the active window is of another type.
    m_pSequenceWindow = dynamic_cast<CHXSSequenceWindow*>(pWindow);
    CHXSSequenceDataset* pSequence = pWindow ? pWindow->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    C3DVolume* pOriginal = pSequence->getOriginalVoxles();
    C3DVolume* pVolume = pWindow->get3DVolume();
    if (!pOriginal || !pVolume)
        return;
    // Every change starts again from the original voxels, keeping the seven display settings.
    if (pVolume->getVoxelSize() != pOriginal->getVoxelSize() || pVolume->voxels().size() != pOriginal->voxels().size() ||
        pVolume->getAttribMinValue() != pOriginal->getAttribMinValue() ||
        pVolume->getAttribMaxValue() != pOriginal->getAttribMaxValue()) {
        // These values are read out first because the assignment below overwrites the volume with
        // the original's state.
        const int nTable = pVolume->getColorTable();
        const float fLow = pVolume->getColorScaleLow();
        const float fHigh = pVolume->getColorScaleHigh();
        const int nReversed = pVolume->getColorPalette()->reversed();
        const int nLog = pVolume->getColorPalette()->logScale();
        const bool bMip = pVolume->getMIP();
        const bool bLoaded = pVolume->getResultLoadedStatus();
        *pVolume = *pOriginal;
        // The palette is fetched again after the copy instead of through a pointer kept from
        // before it.
        pVolume->setColorTable(nTable, fLow, fHigh);
        pVolume->getColorPalette()->setReversed(nReversed);
        pVolume->getColorPalette()->setLogScale(nLog);
        pVolume->setMIP(bMip);
        pVolume->setResultLoadedStatus(bLoaded);
    }
    // The grid of the voxels.
    fVolumeGrid oGrid;
    if (!VolumeSurfaceConversion::convert(*pVolume, oGrid))
        return;
    // Notes that the voxels hold a single value. It has to be carried along, because interpolation
    // and averaging produce values in between, from which this could no longer be told. It selects
    // the argument of the grid updates and is handed to the conversion back.
    const bool bFlat = pVolume->getAttribMinValue() == pVolume->getAttribMaxValue();
    // Binning: a finer grid by trilinear refinement.
    if (nBinning >= 1) {
        // Padding precedes the refinement, so the interpolation already works on the padded grid.
        oGrid.paddingVoxels(2);
        const unsigned long nFactor = controls3d::binningFactor(nBinning);
        // A factor of 1 leaves the resolution alone, yet the padding above and the update below
        // still take place.
        if (nFactor > 1) {
            VolumeInterp oInterp(oGrid, nullptr, 0.0);
            oInterp.triLinearInterp(nFactor);
        }
        oGrid.update(bFlat ? 0.05 : 0.0);
    }
    // Smoothing with a box average.
    if (nSmoothing >= 1) {
        // Smoothing works on the grid as binning left it. Reversing the two steps would average
        // the coarse voxels and then refine the result, which gives different voxels.
        oGrid.paddingVoxels(1);
        const long nWidth = controls3d::smoothingWidth(nSmoothing);
        if (nWidth > 0) {
            VolumeSmoothingAverage oSmoothing(oGrid);
            oSmoothing.process(nWidth);
        }
        oGrid.update(bFlat ? 0.125 : 0.0);
    }
    // Back into the volume, limited to the inside of the subject surface when the
    // sequence has images to see it through.
    IA3D::mesh oSurface;
    // Without a subject mesh the surface stays empty and is passed on like that.
    if (C3DMesh* pMesh = pWindow->get3DMesh())
        VolumeSurfaceConversion::convert(*pMesh, oSurface);
    CHXSDataset* pFirst = pSequence->getDataset(0);
    if (pFirst) {
        IA3D::mesh_utils::viewinfo oView;
        oView.angle = 0.0;
        oView.projection_distance = 0.0;
        oView.mirror_offset = 0.0;
        oView.resolution = 960;
        // The field of view is calculated before it is read in the next statement, which scales it
        // by 10: 12.5 becomes 125.
        pFirst->calculateFOV();
        oView.field_of_view = pFirst->getImageFOV() * 10.0;
        VolumeSurfaceConversion::convert(oGrid, *pVolume, oSurface, oView, bFlat);
    } else {
        VolumeSurfaceConversion::convert(oGrid, *pVolume, false);
    }
    pVolume->show(true);
    // The window receives the finished voxels before the quantification is applied and the view is
    // updated, so both follow the new data.
    if (m_pSequenceWindow)
        m_pSequenceWindow->setInterpolatedVoxels(*pVolume);
    pWindow->applyQuantificationResult(static_cast<RECONTYPE>(pVolume->getAnalysisType()));
    pWindow->update3DView();
}

// Takes the size from the combo box's text and the binning from nIndex, so the box must already
// show the item that nIndex stands for. onResetVoxelBinning sets the box first for this reason.
void CHXS3DCtrlsPalette::onVoxelSizeChanged(int nIndex)
{
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    // Pending events are served so that the wait cursor can appear before the long computation.
    // User input is held back, which keeps a second change from starting in the middle of this
    // one.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    // The smoothing on display is passed along because processVoxels starts from the original
    // voxels and would otherwise lose it.
    const int nSmoothing = m_pSmoothingComboBox->currentIndex();
    bool bOk = false;
    // If the text holds no readable size, bOk stays false and neither the record nor the voxels
    // change.
    const double dSize = controls3d::voxelSizeFromItem(m_pVoxelSizeComboBox->currentText(), &bOk);
    if (bOk && m_pSequenceWindow && m_pSequenceWindow->getSequenceDataset()) {
        if (S3DControls* R = sequenceControls(m_pSequenceWindow))
            R->m_oSourceControls[R->m_strCurrentSource].dVoxelSize = dSize;
        processVoxels(nIndex, nSmoothing);
    }
    // Reached on both paths, so the wait cursor set at the start is matched by one restore.
    CHXUtilityFns::restoreCursor();
}

void CHXS3DCtrlsPalette::onVoxelSizeChanged(const QString& strText)
{
    // A text that is not in the list gives -1, which processVoxels treats as no binning.
    onVoxelSizeChanged(m_pVoxelSizeComboBox->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The counterpart of onVoxelSizeChanged: the binning on display is kept and the smoothing is new.
void CHXS3DCtrlsPalette::onSmoothingValueChanged(int nIndex)
{
    CHXUtilityFns::setCursor(Qt::WaitCursor);
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    const int nBinning = m_pVoxelSizeComboBox->currentIndex();
    if (m_pSequenceWindow && m_pSequenceWindow->getSequenceDataset()) {
        // The record does not take a negative index: -1 from a failed text search is stored as 0,
        // while processVoxels gets the raw value and skips smoothing for both.
        if (S3DControls* R = sequenceControls(m_pSequenceWindow))
            R->m_oSourceControls[R->m_strCurrentSource].nSmoothing = std::max(nIndex, 0);
        processVoxels(nBinning, nIndex);
    }
    CHXUtilityFns::restoreCursor();
}

void CHXS3DCtrlsPalette::onSmoothingValueChanged(const QString& strText)
{
    onSmoothingValueChanged(m_pSmoothingComboBox->findText(strText, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Moves the combo box silently and then calls the slot itself. The voxels are thus processed once,
// and also when the box already stood at index 0, where Qt would emit no change.
void CHXS3DCtrlsPalette::onResetVoxelBinning()
{
    {
        const QSignalBlocker oBlock(m_pVoxelSizeComboBox);
        m_pVoxelSizeComboBox->setCurrentIndex(0);
    }
    onVoxelSizeChanged(0);
}

void CHXS3DCtrlsPalette::onResetSmoothing()
{
    {
        // Blocked for the same reason as in onResetVoxelBinning: the explicit call below does the
        // work.
        const QSignalBlocker oBlock(m_pSmoothingComboBox);
        m_pSmoothingComboBox->setCurrentIndex(0);
    }
    onSmoothingValueChanged(0);
}

// Makes the named source current in the active sequence window's record, then has the window set
// its button and volume states. Clearing the scene's source selections is done for other kinds of
// window too.
void CHXS3DCtrlsPalette::onCurrentSourceChanged(const QString& strName)
{
    CHXSChildWindow* pWindow = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    if (!pWindow)
        return;
    if (pWindow->getIsSequenceWindow())
        if (S3DControls* R = sequenceControls(pWindow)) {
            R->m_strCurrentSource = strName;
            // A source other than the original counts as available without a check. The original
            // needs either a valid volume or at least one 3D source in the scene graph.
            bool bAvailable = !isOriginal(strName);
            if (!bAvailable) {
                C3DVolume* pVolume = pWindow->get3DVolume();
                C3DSGManager* pManager = pWindow->get3DSGManager();
                bAvailable = (pVolume && pVolume->isValid()) || (pManager && !pManager->get3DSource().isEmpty());
            }
            // Name and availability are both in the record before the two window calls below, so
            // what these read from it is current.
            R->m_bSourceAvailable = bAvailable;
            pWindow->set3DToolButtonsStates();
            pWindow->set3DVolumeStates();
        }
    if (C3DScene* pScene = pWindow->get3DScene()) {
        pScene->clearAllSourceSelections();
        pScene->refresh();
    }
}

void CHXS3DCtrlsPalette::onDeleteSourceButtonClicked()
{
    CHXSChildWindow* pWindow = getApp() ? getApp()->getActiveChildWindow() : nullptr;
    if (!pWindow)
        return;
    // The source to delete is the one shown in the combo box, not the one named in the record.
    const QString strName = m_pCurrentSource->currentText();
    if (pWindow->getIsSequenceWindow() && !isOriginal(strName))
        if (S3DControls* R = sequenceControls(pWindow)) {
            R->m_oSourceControls.remove(strName);
            // The current name must change with the removal. The palette's refresh looks up the
            // record by this name, and the lookup would create a default entry for the deleted
            // source again.
            R->m_strCurrentSource = QStringLiteral("Original");
            if (C3DSGManager* pManager = pWindow->get3DSGManager()) {
                C3DSGNode* pPasted = pManager->getNode(PLConstants::_3DCB_OBJECTS);
                if (C3DSGNode* pNode = pManager->getNode(strName)) {
                    // The children are detached from the source's node before the node itself is
                    // taken from its parent.
                    for (C3DSGNode* pChild : pNode->getChildren())
                        pManager->removeChild(pNode, pChild);
                    if (pPasted)
                        pManager->removeChild(pPasted, pNode);
                }
                // The dataset needs no test here, because sequenceControls gave a record and so
                // has already found it. The measurements are deleted by sequence, not by source
                // name.
                if (getApp())
                    getApp()->deleteAll3DROIMeasurements(pWindow->getSequenceDataset()->getSequenceID());
                // Sent after nodes and measurements are gone, so receivers see the scene without
                // the deleted source.
                pManager->inform3DROIChanged();
            }
            pWindow->set3DVolumeStates();
            pWindow->set3DToolButtonsStates();
        }
    if (C3DScene* pScene = pWindow->get3DScene()) {
        pScene->clearAllSourceSelections();
        pScene->refresh();
        // The slices are marked dirty first, then their display lists are built anew, and the
        // slice views are refreshed last so that they draw the new lists.
        pScene->setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
    }
}

// Serves both colour buttons and tells them apart by the signal's sender. Called directly, without
// a signal, it finds no sender and returns.
void CHXS3DCtrlsPalette::onSurfaceColorSettingClicked()
{
    QToolButton* pButton = qobject_cast<QToolButton*>(sender());
    const bool bSurface = pButton == m_pSurfaceColorSettings;
    if (!pButton || (!bSurface && pButton != m_pSourceSurfaceColorSettings) || !m_pColorDialog)
        return;
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    S3DControls* R = pWindow && pWindow->getToolInfo() ? pWindow->getToolInfo()->get3DControls() : nullptr;
    const QString strTarget = bSurface ? PLConstants::_3DMESH : PLConstants::_3DSOURCE;
    // With no record the dialog still opens, with whatever colour it held before.
    if (R)
        m_pColorDialog->setCurrentColor(bSurface ? R->m_oMeshColor : R->m_oSourceControls[R->m_strCurrentSource].oColor);
    // Cancelling leaves button, record and window unchanged.
    if (m_pColorDialog->exec() != QDialog::Accepted)
        return;
    const QColor oColor = m_pColorDialog->selectedColor();
    pButton->setIcon(colorIcon(oColor));
    if (bSurface) {
        // The member belongs to the subject surface alone; a source colour is kept in the record
        // of the current source.
        m_oSurfaceColor = oColor;
        if (R)
            R->m_oMeshColor = oColor;
    } else if (R) {
        R->m_oSourceControls[R->m_strCurrentSource].oColor = oColor;
    }
    if (pWindow)
        pWindow->onSetSurfaceColorChange(strTarget, oColor);
}

// Shows the surface colour of the preferences on the button and passes it to the active window, if
// there is one.
void CHXS3DCtrlsPalette::updateSurfaceColorButton()
{
    S3DViewSettings oSettings;
    CHXPreference::get3DViewPreferences(oSettings);
    const QColor oColor = oSettings.m_o3DSurfaceColor;
    m_pSurfaceColorSettings->setIcon(colorIcon(oColor));
    m_oSurfaceColor = oColor;
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->onSetSurfaceColorChange(PLConstants::_3DMESH, oColor);
}

void CHXS3DCtrlsPalette::onTransformObjectChanged(QString strObject)
{
    // The test is a case-sensitive search within the name, so a longer name containing "Organs"
    // keeps the tool on. Signals are not blocked, so switching the tool off here reaches its
    // handlers.
    if (m_pTransformToolButton->isEnabled() && !strObject.contains(QLatin1String("Organs")))
        m_pTransformToolButton->setChecked(false);
}

namespace {

/// The active sequence window when its 3D view is visible.
C3DScene* visibleActiveScene()
{
    const QList<CHXSSequenceWindow*> oWindows = CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(false);
    // The emptiness test must come first, because first() may not be called on an empty list.
    return oWindows.isEmpty() || !oWindows.first() ? nullptr : oWindows.first()->get3DScene();
}

} // namespace

void CHXS3DCtrlsPalette::onResetColorScaleToLocalMaxmin()
{
    if (C3DScene* pScene = visibleActiveScene()) {
        // The mode is set before the scene resets its windows, because the palette reads it to
        // choose the ranges of its spin boxes. With no visible scene the mode stays as it was.
        CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(false);
        pScene->onResetColorScaleInAllSynchronizedWindow(false);
    }
}

void CHXS3DCtrlsPalette::onResetColorScaleToAggregatedMaxmin()
{
    if (C3DScene* pScene = visibleActiveScene()) {
        CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(true);
        pScene->onResetColorScaleInAllSynchronizedWindow(true);
    }
}

void CHXS3DCtrlsPalette::onApplyColorScaleToAllOtherSequence()
{
    if (C3DScene* pScene = visibleActiveScene()) {
        // Applying one scale to other sequences needs the aggregated mode as well: it widens the
        // palette ranges, so a limit beyond a sequence's own maximum is not clamped.
        CHXProcess::setAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences(true);
        pScene->onApplyColorScaleToAllSynchronizedWindows();
    }
}

// Builds the source surface when the group is switched on for the original source, then shows or
// hides it. The build runs from voxels to grid, surface mesh, smoothed source and dataset. If its
// conditions are not met, just the display state is passed on.
void CHXS3DCtrlsPalette::onSourceSurfaceButtonToggled(bool bOn)
{
    CHXSChildWindow* W = CHXSChildWindow::getActiveChildWnd();
    if (!W || !W->getIsSequenceWindow())
        return;
    S3DControls* R = sequenceControls(W);
    C3DVolume* V = W->get3DVolume();
    C3DVolume* O = W->getSequenceDataset() ? W->getSequenceDataset()->getOriginalVoxles() : nullptr;
    if (R && isOriginal(R->m_strCurrentSource) && V && V->isValid() && O && O->isValid() && V->getVoxelSize() > 0.0f &&
        O->getVoxelSize() != 0.0f && bOn) {
        CHXUtilityFns::setCursor(Qt::WaitCursor);
        const QColor oColor = R->m_oSourceControls[R->m_strCurrentSource].oColor;
        IA3D::mesh oMesh;
        // Qt's colour parts from 0 to 255 are scaled to 0 to 1, so 51 becomes 0.2.
        oMesh.set_color(oColor.red() / 255.0, oColor.green() / 255.0, oColor.blue() / 255.0, 1.0);
        // The generator is bound to oMesh, and the surface is read from there after
        // GenerateSurface.
        CIsoSurface oIso(oMesh);
        fVolumeGrid oGrid;
        VolumeSurfaceConversion::convert(*V, oGrid);
        const float fMin = V->getAttribMinValue();
        const float fMax = V->getAttribMaxValue();
        oGrid.paddingVoxels(1);
        // With a single value there is no level between low and high to cut at, so the surface is
        // drawn around the occupied voxels instead. Otherwise the colour-scale floor shown in the
        // palette is the cutting level.
        if (fMin == fMax) {
            bVolumeGrid oOccupied(oGrid, 0.0);
            oIso.GenerateSurface(oOccupied);
        } else {
            oIso.GenerateSurface(oGrid, m_pColorBarMinSpinbox->value());
        }
        // Duplicate points are merged first, since merging can leave triangles with coinciding
        // corners for the next call to remove.
        oMesh.remove_same_points();
        oMesh.remove_invalid_triangles();
        auto* pSource = new C3DSource(QStringLiteral("SRC%1").arg(1));
        pSource->setAlias(QStringLiteral("Reconstructed Source %1").arg(1));
        VolumeSurfaceConversion::convert(oMesh, *pSource);
        pSource->laplacian_smoothing(9, 30, 0, 0.05f);
        // A coarse surface is refined once and smoothed again: 480 vertices take this path, 500 do
        // not. oMesh is reused to carry the smoothed source into the refinement and back.
        if (pSource->getNumOfVertices() < 500) {
            VolumeSurfaceConversion::convert(*pSource, oMesh);
            IA3D::mesh_refine_iteration oRefine(oMesh);
            oRefine.refine(1L);
            VolumeSurfaceConversion::convert(oMesh, *pSource);
            pSource->laplacian_smoothing(9, 20, 1, 0.05f);
        }
        pSource->setReconType(V->getAnalysisType());
        pSource->setSourcePower(static_cast<float>(oGrid.getSourceIntensity()));
        QList<C3DSource*> oSources{pSource};
        // The source created with new above is handed over in this list and is not deleted here.
        W->getSequenceDataset()->update3DSource(oSources);
        // The new source has not yet received the opacity on the slider, so the slot is called
        // with the current value.
        onSourceSurfaceOpacitySliderChanged(m_pSourceSurfaceOpacitySlider->value());
        // Showing the new surface switches the voxel display off. The window is told directly, and
        // the check box follows silently so that its handler does not repeat the call.
        if (m_pVolumeButtonGroup->isChecked()) {
            W->onToggle3DVolumeDisplay(false);
            const QSignalBlocker oBlock(m_pVolumeButtonGroup);
            m_pVolumeButtonGroup->setChecked(false);
        }
        CHXUtilityFns::restoreCursor();
    }
    // Comes after the build, so that a new surface is in the dataset before it is shown. Switching
    // off goes straight here.
    W->onToggle3DSourceSurfaceDisplay(bOn);
}
