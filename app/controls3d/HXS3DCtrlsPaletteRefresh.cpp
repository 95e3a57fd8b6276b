// Refresh of the 3D controls palette from a window's 3D controls record: every control is set
// with its signals blocked, so no handler runs and no window operation is called (except the
// source-surface display of the volume status, which follows the record).

#include "controls3d/HXS3DControlsRules.h"
#include "controls3d/HXS3DCtrlsPalette.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/process/CHXProcess.h"

#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxspinbox/QSpanSlider.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// The index follows the flag order of styleIcon: vertices, wireframe, solid, solid with wireframe.
// Nothing else ties a flag to its picture, so a reordering here must be matched at the three calls
// that pass draw flags.
const char* const kDrawIcons[4] = {":/Resource/draw_vertices.xpm", ":/Resource/draw_wireframe.xpm",
                                    ":/Resource/draw_solid.xpm", ":/Resource/draw_solid_wireframe.xpm"};
// Callers pass the shade flags as box, smooth solid, LIT, smooth LIT, so "box" selects the flat
// unlit picture and "LIT" alone the flat lit one.
const char* const kShadeIcons[4] = {":/Resource/shade_flat_unlit.xpm", ":/Resource/shade_smooth_unlit.xpm",
                                     ":/Resource/shade_flat_lit.xpm", ":/Resource/shade_smooth_lit.xpm"};

/// The picture of the first set flag; the previous picture when none is set (one buffer serves
/// all buttons in turn).
QPixmap styleIcon(QPixmap& oBuffer, const char* const* pszIcons, bool b0, bool b1, bool b2, bool b3)
{
    const bool flags[4] = {b0, b1, b2, b3};
    // The lowest index wins when several flags are set: with b1 and b3 both true, the picture at
    // index 1 is loaded and b3 is ignored.
    for (int i = 0; i < 4; ++i)
        if (flags[i]) {
            oBuffer = QPixmap(QString::fromLatin1(pszIcons[i]));
            break;
        }
    return oBuffer;
}

// Paints a plain 26 by 26 pixel swatch, which serves as the icon of a colour button.
QIcon colorIcon(const QColor& oColor)
{
    QPixmap oPixmap(26, 26);
    oPixmap.fill(oColor);
    return QIcon(oPixmap);
}

/// The notation rule of the palette's double spin boxes.
void applyNotation(QDoubleSpinBoxEx* pSpin, double dLow, double dHigh)
{
    // The choice depends on the range limits, not on the current value, so boxes given the same
    // limits share one notation. Callers run this before setRange and setValue, because a Qt
    // double spin box rounds its limits and value to the decimals in force.
    if (controls3d::useScientificNotation(dLow, dHigh)) {
        pSpin->setScientificNotation(true);
        // Small values need the extra digits: at 4 decimals a value of 0.00001 would be rounded to
        // 0.
        pSpin->setDecimals(15);
    } else {
        pSpin->setScientificNotation(false);
        pSpin->setFloatDomain(true);
        pSpin->setDecimals(4);
    }
}

// Gives a slider and its spin box the same range and value while both are silent, so neither one's
// handler answers the other. The blockers restore the earlier signal state on return.
void setSliderSpin(QAbstractSlider* pSlider, QSpinBox* pSpin, int nMin, int nMax, int nValue)
{
    const QSignalBlocker oBlockSlider(pSlider);
    const QSignalBlocker oBlockSpin(pSpin);
    // The range goes before the value because Qt clamps setValue to the current range. With an old
    // range of 0 to 100, a new value of 150 would stick at 100 even if the new maximum were 255.
    pSlider->setRange(nMin, nMax);
    pSlider->setValue(nValue);
    pSpin->setRange(nMin, nMax);
    pSpin->setValue(nValue);
}

// Ignores case, so a source named "ORIGINAL" gets the same treatment as "Original".
bool isOriginal(const QString& strName)
{
    return strName.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns true for a null record too and then leaves the palette as it is, so the result does not
// tell whether anything was refreshed.
bool CHXS3DCtrlsPalette::setStatus(S3DControls* pControls)
{
    if (!pControls)
        return true;
    update3DToolButtonsStatus(pControls);
    update3DMeshStatus(pControls);
    update3DVolumeStatus(pControls);
    update3DOrgansTabControls(pControls);
    update3DPDMapStatus(pControls);
    return true;
}

void CHXS3DCtrlsPalette::update3DMeshStatus(S3DControls* R)
{
    if (!R)
        return;
    setSliderSpin(m_pOpacitySlider, m_pOpacitySpinBox, R->m_nMeshOpacityMin, R->m_nMeshOpacityMax, R->m_nMeshOpacity);
    // Declared after the opacity pair because setSliderSpin brings its own blockers; this one
    // covers the group's check state until the method ends.
    const QSignalBlocker oBlock(m_pMeshButtonGroup);
    m_pMeshButtonGroup->setChecked(R->m_bMeshVisible);
    m_pMeshButtonGroup->setEnabled(R->m_bMeshGroupEnabled);
}

// The three buttons share one condition, which update3DToolButtonsStatus works out from the
// windows with a visible 3D view.
void CHXS3DCtrlsPalette::updateSyncButtons(bool bEnable)
{
    m_pColormapSynResetGlobalBtn->setEnabled(bEnable);
    m_pColormapSynApplyToAllBtn->setEnabled(bEnable);
    m_pColormapSynResetEachBtn->setEnabled(bEnable);
}

void CHXS3DCtrlsPalette::update3DToolButtonsStatus(S3DControls* R)
{
    if (!R)
        return;
    // Synchronisation buttons: at least two loaded results, all of one voxel size.
    int nLoaded = 0;
    bool bSameSize = true;
    // -1.0 means that no size has been taken yet; the first loaded volume supplies the reference.
    // Later sizes are compared exactly, without a tolerance, so sizes 1.0, 1.0 and 2.0 give three
    // loaded results but bSameSize false, and the buttons stay disabled.
    double dReference = -1.0;
    for (CHXSSequenceWindow* pWindow : CHXSSequenceWindow::getSequenceWindowListWithVisible3DView(true)) {
        // A null window, a window without a volume and a volume without a loaded result are all
        // passed over; they neither count nor spoil the size comparison.
        C3DVolume* pVolume = pWindow ? pWindow->get3DVolume() : nullptr;
        if (!pVolume || !pVolume->getResultLoadedStatus())
            continue;
        ++nLoaded;
        if (dReference == -1.0)
            dReference = pVolume->getVoxelSize();
        else if (pVolume->getVoxelSize() != dReference)
            bSameSize = false;
    }
    updateSyncButtons(nLoaded >= 2 && bSameSize);

    // Style icons.
    QPixmap oBuffer;
    m_pDrawSurfaceStyleButton->setIcon(styleIcon(oBuffer, kDrawIcons, R->m_bMeshDrawVertices, R->m_bMeshDrawWireFrame,
                                                 R->m_bMeshDrawSolid, R->m_bMeshDrawSolidWireFrame));
    m_pShadeSurfaceStyleButton->setIcon(styleIcon(oBuffer, kShadeIcons, R->m_bMeshShadeBox, R->m_bMeshShadeSmoothSolid,
                                                  R->m_bMeshShadeLIT, R->m_bMeshShadeSmoothLIT));
    m_pDrawOrganStyleButton->setIcon(styleIcon(oBuffer, kDrawIcons, R->m_bOrganDrawVertices, R->m_bOrganDrawWireFrame,
                                               R->m_bOrganDrawSolid, R->m_bOrganDrawSolidWireFrame));
    m_pShadeOrganStyleButton->setIcon(styleIcon(oBuffer, kShadeIcons, R->m_bOrganShadeBox, R->m_bOrganShadeSmoothSolid,
                                                R->m_bOrganShadeLIT, R->m_bOrganShadeSmoothLIT));

    // Transform tool and fit buttons.
    {
        // The blocker's scope covers the check state alone, which would otherwise emit a toggle
        // and start the transform tool's handler. Enabling a button emits no toggle.
        const QSignalBlocker oBlock(m_pTransformToolButton);
        m_pTransformToolButton->setChecked(R->m_bTransformOrgansOn);
    }
    m_pTransformToolButton->setEnabled(R->m_bOrgansLoaded);
    m_pOrganrigidFitBtn->setEnabled(R->m_bOrganFitEnabled);
    m_pOrganfullFitBtn->setEnabled(R->m_bOrganFitEnabled);

    // Surface colour.
    m_oSurfaceColor = R->m_oMeshColor;
    // The member keeps the colour shown on the button in step with the record;
    // onSurfaceColorSettingClicked and updateSurfaceColorButton also set both.
    m_pSurfaceColorSettings->setIcon(colorIcon(m_oSurfaceColor));
}

void CHXS3DCtrlsPalette::update3DVolumeStatus(S3DControls* R)
{
    if (!R)
        return;
    // The subscript adds a default entry when the current source has no record, so the name is
    // sure to be among the keys listed below. S has to be a reference, since bVolumeGroup is
    // written back through it near the end.
    tag_s3DSourceControls& S = R->m_oSourceControls[R->m_strCurrentSource];
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();

    // Source list, "Original" first.
    {
        const QSignalBlocker oBlock(m_pCurrentSource);
        m_pCurrentSource->clear();
        m_pCurrentSource->addItems(R->m_oSourceControls.keys());
        // The fixed-string match ignores case. Wherever the key order put the entry, it is taken
        // out and inserted again at index 0: keys A, Original, Z become Original, A, Z. The entry
        // appears even when the record has no such key.
        const int nOriginal = m_pCurrentSource->findText(QStringLiteral("Original"), Qt::MatchFixedString);
        if (nOriginal >= 0)
            m_pCurrentSource->removeItem(nOriginal);
        m_pCurrentSource->insertItem(0, QStringLiteral("Original"));
        // Selection comes last, because clearing and refilling the list moves the current index.
        // The blocker hides these intermediate changes from the source-change handler.
        updateComboWidget(m_pCurrentSource, R->m_strCurrentSource);
    }
    m_pDeleteSourceButton->setEnabled(!isOriginal(R->m_strCurrentSource) && R->m_oSourceControls.size() > 1);

    // Voxel type and data range labels.
    if (S.bVolumeShown)
        m_pVoxelTypeCombo->setEnabled(S.bVolumeEnabled2);
    // One flag serves both labels, so the two limits are shown in the same notation. Limits 0.5
    // and 800 give plain numbers, while 0.5 and 12000 turn both scientific. A limit of exactly 0
    // counts as below 1e-4.
    const bool bScientific = std::fabs(S.dValueMin) < 1e-4 || std::fabs(S.dValueMin) > 9999 ||
                             std::fabs(S.dValueMax) < 1e-4 || std::fabs(S.dValueMax) > 9999;
    m_pMinIntensityLabel->setText(controls3d::intensityLabelText(S.dValueMin, bScientific));
    m_pMaxIntensityLabel->setText(controls3d::intensityLabelText(S.dValueMax, bScientific));

    // Voxel type, threshold and colour table groups.
    {
        const QSignalBlocker oBlock(m_pVoxelTypeCombo);
        m_pVoxelTypeCombo->setCurrentIndex(S.nVoxelStyle);
    }
    update3DVolumeThresholdGroupBox(R);
    update3DVolumeColorTableGroupBox(R);

    // Source surface display follows the record.
    if (pWindow)
        pWindow->onToggle3DSourceSurfaceDisplay(S.bSurfaceShown);
    {
        // The window has just been given the display state directly. A toggle signal here could
        // start onSourceSurfaceButtonToggled, which builds a new surface.
        const QSignalBlocker oBlock(m_pSourceSurfaceGroupBox);
        m_pSourceSurfaceGroupBox->setChecked(S.bSurfaceShown);
        m_pSourceSurfaceGroupBox->setEnabled(S.bSurfaceGroupEnabled);
    }

    // Source style icons (shade first) and colour.
    QPixmap oBuffer;
    // The shade call gets the empty buffer, so if no draw flag is set, the draw button falls back
    // to the shade picture. Swapping the two calls would reverse which button has a fallback.
    m_pShadeSourceStyleButton->setIcon(
        styleIcon(oBuffer, kShadeIcons, S.bShadeBox, S.bShadeSmoothSolid, S.bShadeLIT, S.bShadeSmoothLIT));
    m_pDrawSourceStyleButton->setIcon(
        styleIcon(oBuffer, kDrawIcons, S.bDrawVertices, S.bDrawWireFrame, S.bDrawSolid, S.bDrawSolidWireFrame));
    m_pSourceSurfaceColorSettings->setIcon(colorIcon(S.oColor));

    // Voxel sizes from the original voxels of the sequence.
    double dBase = S.dVoxelSize;
    // Starts as forbidden, so voxels of the original source stay disabled when there is no
    // sequence window, dataset or original volume. In that case dBase also keeps the record's own
    // voxel size.
    bool bForbidVolume = true;
    if (pWindow && pWindow->getIsSequenceWindow() && pWindow->getSequenceDataset()) {
        if (C3DVolume* pOriginal = pWindow->getSequenceDataset()->getOriginalVoxles()) {
            dBase = pOriginal->getVoxelSize();
            const int nType = pOriginal->getAnalysisType();
            // Analysis types 2 and 3, or a size that is not positive, rule out a voxel display of
            // the original source.
            bForbidVolume = nType == 2 || nType == 3 || dBase <= 0.0;
        }
    }
    // The test on the original voxels does not apply to other sources; their group follows the
    // record alone.
    if (!isOriginal(R->m_strCurrentSource))
        bForbidVolume = false;
    {
        // Refilling the list moves its index several times, and an unblocked change could run
        // onVoxelSizeChanged and recompute the voxels.
        const QSignalBlocker oBlock(m_pVoxelSizeComboBox);
        m_pVoxelSizeComboBox->clear();
        m_pVoxelSizeComboBox->addItems(controls3d::voxelSizeItems(dBase));
        // The index is looked up from the ratio data of base and recorded size and then capped at
        // the last item. With 4 items an index of 6 becomes 3; with an empty list the cap is -1,
        // which means no selection.
        m_pVoxelSizeComboBox->setCurrentIndex(
            std::min(controls3d::voxelSizeIndex(dBase, S.dVoxelSize), m_pVoxelSizeComboBox->count() - 1));
    }
    // The enabled states are applied just while the volume is shown. While it is hidden, this
    // method leaves the two widgets in whatever state they had.
    if (S.bVolumeShown) {
        m_pVoxelSizeComboBox->setEnabled(S.bVoxelSizeEnabled);
        m_pResetVoxelSize->setEnabled(S.bVoxelSizeEnabled);
    }

    // Smoothing.
    {
        const QSignalBlocker oBlock(m_pSmoothingComboBox);
        m_pSmoothingComboBox->setCurrentIndex(S.nSmoothing);
    }
    if (S.bVolumeShown) {
        m_pSmoothingComboBox->setEnabled(S.bSmoothingEnabled);
        m_pResetSmoothing->setEnabled(S.bSmoothingEnabled);
    }

    // Voxel group and projection.
    {
        const QSignalBlocker oBlockGroup(m_pVolumeButtonGroup);
        const QSignalBlocker oBlockMip(m_pVolumeMIPCheckBox);
        m_pVolumeButtonGroup->setChecked(S.bVolumeShown);
        m_pVolumeMIPCheckBox->setChecked(S.bMIP);
        // This changes the record itself, not just the widget. The flag can be cleared here but
        // not set, so it stays off for this source until other code sets it again.
        if (bForbidVolume)
            S.bVolumeGroup = false;
        m_pVolumeButtonGroup->setEnabled(S.bVolumeGroup);
    }

    // The measurement of the current source.
    update3DVolumeMeasurementStatus(R->get3DVolumeMeasurement());
}

// Refreshes the threshold, the palette limits, the colour-scale floor and both opacity pairs from
// the current source. For each spin box the order is notation, range, step, value, because range
// and value are rounded by the decimals and the value is clamped to the range.
void CHXS3DCtrlsPalette::update3DVolumeThresholdGroupBox(S3DControls* R)
{
    if (!R)
        return;
    const tag_s3DSourceControls& S = R->m_oSourceControls[R->m_strCurrentSource];
    const double lo = S.dValueMin;
    const double hi = S.dValueMax;
    const double step = static_cast<float>(S.dValueStep);
    // This mode is shared by the displayed sequences and is switched by the synchronisation slots.
    // While it is on, the palette limits may come from another sequence and lie outside this
    // source's own lo to hi.
    const bool bAggregated = CHXProcess::isAggregatedMaxMinColorScaleUsedInAllDisplayed3DSequences();
    // 1e10 is exactly representable as a float, so the cast does not alter it. It leaves the
    // palette maximum practically open upwards: hi = 50 gives a limit of 5e11.
    const double dBig = static_cast<float>(1e10);

    if (S.bVolumeShown) {
        m_pIntensitySlider->setEnabled(S.bThresholdSliderEnabled);
        m_pIntensitySpinBox->setEnabled(S.bThresholdSpinEnabled);
    }
    // These hold to the end of the method and cover the six widgets set directly; the opacity
    // pairs are blocked inside setSliderSpin.
    const QSignalBlocker b1(m_pIntensitySlider), b2(m_pIntensitySpinBox), b3(m_pColorBarMinSlider),
        b4(m_pPaletteMaxSpinbox), b5(m_pPaletteMinSpinbox), b6(m_pColorBarMinSpinbox);
    m_pIntensitySlider->setRange(S.nThresholdSliderMin, S.nThresholdSliderMax);
    m_pIntensitySlider->setValue(S.nThresholdSlider);

    applyNotation(m_pIntensitySpinBox, lo, hi);
    m_pIntensitySpinBox->setRange(lo, hi);
    m_pIntensitySpinBox->setSingleStep(step);
    m_pIntensitySpinBox->setValue(S.dThreshold);

    // The slider shows the floor as a percentage while its spin box below shows it as a value
    // between lo and hi. Both come from separate record fields, and nothing here converts one into
    // the other.
    m_pColorBarMinSlider->setRange(0, 100);
    m_pColorBarMinSlider->setValue(S.nColorScaleFloorPercent);

    applyNotation(m_pPaletteMaxSpinbox, lo, hi);
    // In aggregated mode the upper limit is at least dPaletteMax, so setValue below does not cut a
    // maximum taken from other sequences.
    if (bAggregated)
        m_pPaletteMaxSpinbox->setRange(S.dPaletteMin, std::max(hi * dBig, S.dPaletteMax));
    else
        m_pPaletteMaxSpinbox->setRange(S.dColorScaleFloor, hi * dBig);
    // The step grows with the palette maximum but does not fall below the basic step. With step
    // 0.5, hi 100 and dPaletteMax 400 it is 0.5 * 4 = 2; with dPaletteMax 50 it stays 0.5. The
    // test for hi == 0 avoids a division by zero.
    m_pPaletteMaxSpinbox->setSingleStep(step * std::max(1.0, hi == 0.0 ? 1.0 : S.dPaletteMax / hi));
    m_pPaletteMaxSpinbox->setValue(S.dPaletteMax);

    applyNotation(m_pPaletteMinSpinbox, lo, hi);
    // With hi = 50 and an aggregated minimum of 80, the range becomes 0 to 80. A limit of 50 would
    // clamp the value and show a minimum that differs from the record.
    m_pPaletteMinSpinbox->setRange(0.0, bAggregated ? std::max(hi, S.dPaletteMin) : hi);
    m_pPaletteMinSpinbox->setSingleStep(step * controls3d::rangeFactor(lo, hi));
    m_pPaletteMinSpinbox->setValue(S.dPaletteMin);

    applyNotation(m_pColorBarMinSpinbox, lo, hi);
    m_pColorBarMinSpinbox->setRange(lo, hi);
    m_pColorBarMinSpinbox->setSingleStep(step);
    m_pColorBarMinSpinbox->setValue(S.dColorScaleFloor);

    setSliderSpin(m_pVOpacitySlider, m_pVOpacitySpinBox, S.nOpacityRampMin, S.nOpacityRampMax, S.nOpacityRamp);
    setSliderSpin(m_pSourceSurfaceOpacitySlider, m_pSourceSurfaceOpacitySpinBox, S.nSurfaceOpacityMin,
                  S.nSurfaceOpacityMax, S.nSurfaceOpacity);
}

void CHXS3DCtrlsPalette::update3DVolumeColorTableGroupBox(S3DControls* R)
{
    if (!R)
        return;
    const tag_s3DSourceControls& S = R->m_oSourceControls[R->m_strCurrentSource];
    m_pReverseColorMapCheck->setEnabled(S.bReverseEnabled);
    m_pLogrithmicScaleCheck->setEnabled(S.bLogEnabled);
    m_pColorTableCombo->setEnabled(S.bColorTableListEnabled);
    // The blockers can follow the setEnabled calls because they are needed just for the span,
    // index and check changes below.
    const QSignalBlocker b1(m_pSourceColorTableSlider), b2(m_pColorTableCombo), b3(m_pReverseColorMapCheck),
        b4(m_pLogrithmicScaleCheck);
    if (S.bVolumeGroup) {
        const int nMax = m_pSourceColorTableSlider->maximum();
        // The record stores the span as fractions of the slider's maximum, and the cast drops the
        // remainder: 0.255 on a maximum of 100 gives position 25. sourceColorspanSliderChanged
        // does the reverse by division, which matches for a slider whose minimum is 0.
        m_pSourceColorTableSlider->setSpan(static_cast<int>(S.fColorLow * nMax), static_cast<int>(S.fColorHigh * nMax));
    }
    m_pColorTableCombo->setCurrentIndex(S.nColorTable);
    m_pReverseColorMapCheck->setChecked(S.bReversed);
    m_pLogrithmicScaleCheck->setChecked(S.bLogScale);
    updateColorMapLabel(R);
}

// Draws the table over its full span from 0 to 1, so the bar does not narrow with the span slider.
// The view must not be null.
void CHXS3DCtrlsPalette::setPaletteColorBar(CHXSPalettePixmapView* pView, int nType, bool bReversed)
{
    pView->setPaletteCT(static_cast<HXS_COLORTABLE_TYPES>(nType), 0.0f, 1.0f);
    pView->setPaletteCTReverse(bReversed);
    pView->update();
}

// The record decides the picture when there is one; with none, the overload without parameters
// uses what the widgets show.
void CHXS3DCtrlsPalette::updateColorMapLabel(S3DControls* R)
{
    if (!R) {
        updateColorMapLabel();
        return;
    }
    const tag_s3DSourceControls& S = R->m_oSourceControls[R->m_strCurrentSource];
    // nColorTable is a position in the combo box, not a table type, and has to be translated
    // before the cast to the enumeration.
    setPaletteColorBar(m_pColorBarView, controls3d::volumeColorTableType(S.nColorTable), S.bReversed);
}

// Reads the combo box and check box instead of a record, so it also works with no window open. The
// widgets must already hold the wanted choice.
void CHXS3DCtrlsPalette::updateColorMapLabel()
{
    setPaletteColorBar(m_pColorBarView, controls3d::volumeColorTableType(m_pColorTableCombo->currentIndex()),
                       m_pReverseColorMapCheck->isChecked());
}
