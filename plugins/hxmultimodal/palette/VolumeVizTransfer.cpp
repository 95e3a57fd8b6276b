// The palette's transfer function: the editor over the volume's histogram, the volume colour
// tables and their default transfer functions, the intensity range in three units, the
// histogram window, and the table the volume node renders with.

#include "palette/CHXVolumeVizPalette.h"

#include "palette/VolumeColorMap.h"
#include "rendering/CGLVolume.h"
#include "widgets/CHistogramViewer.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QProxyStyle>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Keeps three things in step: the points of the transfer-function editor, the current sequence's
// record and the RGBA table in the volume node. Edits of points, colours or opacity end in
// onTransferFunctionChanged, which pushes the table, repaints the scene and copies the points into
// the record; updateTransferFnWidget goes the other way when a record is shown. The histogram is
// counted only when m_bHistogramDirty is set, and its raw bins stay in the record.
// updateTFMinMaxValues works out the range in each unit and keeps it in members that the labels
// and the histogram window read. initTransferFunctionArea has to run first, as it creates the
// editor and the colour bars.
constexpr int kHistogramBins = 255;

/// A CT value of the sequence record, when it reads back as a number.
bool ctValue(CHXSSequenceDataset* pSequence, const QString& strKey, float& fValue)
{
    CPLSequenceInfo* pInfo = pSequence ? pSequence->getSequenceInfo() : nullptr;
    CPLSection* pSection = pInfo ? (*pInfo)[PLConstants::CT_ACQUISITION_SECTION_KEY] : nullptr;
    // A sequence without a record or without this section counts as having no value, the same as a
    // missing key.
    if (!pSection)
        return false;
    float f = 0.0f;
    // A result other than 0 is treated as a failed read.
    if (pSection->getValue(strKey, &f) != 0)
        return false;
    bool bOk = false;
    // The text is used only to test that the number reads back. The isfinite check is still
    // needed, because infinity and NaN can pass through text as numbers.
    QStringLiteral("%1").arg(double(f)).toFloat(&bOk);
    if (!bOk || !std::isfinite(f))
        return false;
    // Written on success only, so a failed call leaves the caller's variable as it was.
    fValue = f;
    return true;
}

/// The application's style, except that a group box's contents reach its left and right edges:
/// the nested groups around the transfer-function editor of fixed width then fit the tool
/// palette.
class FlushGroupBoxStyle : public QProxyStyle {
public:
    // Changes one rectangle, the contents of a group box; every other request gets the base
    // style's answer. In a box 200 wide, contents from x 9 to 190 become 0 to 199, while top and
    // bottom stay, leaving the title its room.
    QRect subControlRect(ComplexControl eControl, const QStyleOptionComplex* pOption, SubControl eSub,
                         const QWidget* pWidget) const override
    {
        QRect rect = QProxyStyle::subControlRect(eControl, pOption, eSub, pWidget);
        if (eControl == CC_GroupBox && eSub == SC_GroupBoxContents && pOption) {
            rect.setLeft(pOption->rect.left());
            rect.setRight(pOption->rect.right());
        }
        return rect;
    }
};

} // namespace

// Builds the editor with its colour bar, the colour table controls and the unit combo. No record
// is read here: the editor stays locked and the combo offers Counts alone until the update methods
// run.
void CHXVolumeVizPalette::initTransferFunctionArea()
{
    // The editor of fixed size over the histogram, the colour bar under it.
    auto* pLayout = new QVBoxLayout(m_pTransferFunctionWidgetFrame);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTransferFunctionWidget = new CTransferFunction1DWidget(CTransferFunction1DWidget::ColorOpacityShade, this);
    m_pTransferFunctionWidget->setObjectName(QStringLiteral("m_pTransferFunctionWidget"));
    m_pTransferFunctionWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTransferFunctionWidget->setFixedSize(volumetf::kEditorWidth, volumetf::kEditorHeight);
    // updateTransferFnWidget unlocks the editor when the record says the volume is displayed.
    m_pTransferFunctionWidget->setEnableEditing(false);
    pLayout->addWidget(m_pTransferFunctionWidget);
    m_pColorTableWidget = new CColorTableWidget(this);
    m_pColorTableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pColorTableWidget->setFixedHeight(20);
    pLayout->addWidget(m_pColorTableWidget);
    // Ties the bar to the editor, so that the bar can show the colours of the editor's points.
    m_pTransferFunctionWidget->setColorTableWidget(m_pColorTableWidget);
    // The editor's height, 20 for the bar and 4 to spare. Setting it as both minimum and maximum
    // keeps the frame from stretching or squeezing the editor.
    const int nFrame = m_pTransferFunctionWidget->getHeight() + m_pColorTableWidget->height() + 4;
    m_pTransferFunctionWidgetFrame->setMinimumHeight(nFrame);
    m_pTransferFunctionWidgetFrame->setMaximumHeight(nFrame);

    auto* pBarLayout = new QVBoxLayout(m_pGLPalettePixmapFrame);
    pBarLayout->setSpacing(0);
    pBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pVolumePaletteView = new CHXSPalettePixmapView(m_pGLPalettePixmapFrame);
    pBarLayout->addWidget(m_pVolumePaletteView, 1);

    // As on the Slice tab, the position in this list is what the record stores and
    // colorMapForIndex receives.
    for (const QString& name : HXSGlobalConstants::g_strVolumeColorTable)
        m_pColorTableCombo->addItem(name);
    m_pColorTableCombo->setCurrentIndex(0);
    m_pColorTableCombo->setEnabled(true);
    m_pColorTableCombo->setEditable(true);
    updateComboWidget(m_pColorTableCombo, QStringLiteral("Grays"));
    m_pMinMaxUnitCB->addItem(QStringLiteral("Counts"));
    // Wide enough for the longest unit, whichever the sequence offers.
    m_pMinMaxUnitCB->addItems({QStringLiteral("Absorption"), QStringLiteral("Hounsfield")});
    m_pMinMaxUnitCB->setMinimumWidth(m_pMinMaxUnitCB->minimumSizeHint().width());
    // The two longer units were added only to measure the width. Counts remains;
    // updateTFMinMaxValues adds the others back when the sequence has the values for them.
    while (m_pMinMaxUnitCB->count() > 1)
        m_pMinMaxUnitCB->removeItem(1);
    // Icon-only buttons of at most 20 × 20, so the row fits above the editor; the texts stay the
    // buttons' own (tool tips tell what they do).
    for (QToolButton* pButton : {m_pAutoFitToolButton, m_pClearToolButton, m_pTransferPointOpenBtn,
                                 m_pTansferPointsSaveBtn, m_pHistogramWindowTB}) {
        pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pButton->setMaximumSize(20, 20);
    }
    m_pReverseColorMapCheck->setMinimumWidth(76);
    // The groups around the editor take no side margins (the style's own would push the opacity
    // slider past the tool palette's edge).
    auto* pGroupStyle = new FlushGroupBoxStyle();
    // QWidget::setStyle does not take ownership, so the style is made a child of the palette,
    // which deletes it. One instance serves both groups.
    pGroupStyle->setParent(this);
    for (QWidget* pGroup : {static_cast<QWidget*>(m_pVolumeButtonGroup), static_cast<QWidget*>(m_pTransferFnGroup)})
        pGroup->setStyle(pGroupStyle);
}

// Does nothing when the results tab is already flagged, so a run of edits marks it once.
void CHXVolumeVizPalette::markResultsTabModified()
{
    if (m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag())
        markModified();
}

// Gives the node the RGBA table that follows from the editor's present points and alpha.
// Repainting the 3D scene is left to the caller; slices that use the transfer function are redrawn
// here.
void CHXVolumeVizPalette::pushTransferTableToNode()
{
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!pNode || !m_pTransferFunctionWidget)
        return;
    // The editor hands over an array that the caller has to free, which the unique_ptr does with
    // delete[] on return. The node must have taken what it needs from it by then.
    std::unique_ptr<unsigned char[]> pTable(m_pTransferFunctionWidget->getRGBAColorTable());
    if (pTable) // no table when memory ran out: the node keeps its own
        pNode->setVolumeColorTable(pTable.get());
    // Slices coloured by the transfer function take the new table at their next draw.
    if (pTable && pNode->m_bSliceUseTransferFunction) {
        pNode->invalidateSliceColorTable();
        refreshSlices();
    }
}

// Loads a record into the editor. The node is not touched here, so a caller that wants the volume
// drawn with these points has to push the table as well.
void CHXVolumeVizPalette::updateTransferFnWidget(SVolVizControls* pControls)
{
    if (!m_pTransferFunctionWidget || !pControls)
        return;
    m_pTransferFunctionWidget->setEnableEditing(pControls->m_bDisplayVolume);
    // Scales the slider's position to an alpha of 0 to 255: 40 on a slider up to 100 gives 102.
    // onOpacitySliderReleased uses the same formula, and the two must stay alike for a restored
    // record to look as it did.
    m_pTransferFunctionWidget->setAlpha(255.0f / float(m_pOpacitySlider->maximum()) * float(pControls->m_nOpacity));
    // A record without a transfer function yet (no volume loaded) leaves the editor's points.
    if (!pControls->m_oTransferPoints.isEmpty()) {
        HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
        QVector<unsigned int> colors(pControls->m_oTransferColors.begin(), pControls->m_oTransferColors.end());
        // Points and colours go in as a pair, then the locks that belong to them. pointsUpdated
        // comes last, when the set is complete, so that the editor works from matching lists.
        pPoints->setPoints(pControls->m_oTransferPoints, colors);
        pPoints->setLocks(pControls->m_oTransferLocks);
        pPoints->setSortMode(HoverPoints::XSort);
        m_pTransferFunctionWidget->pointsUpdated();
    }
    if (m_pHistogramViewer) {
        // The box belongs to the histogram window and exists once that has been opened. It is set
        // silently because the value is passed to the editor directly below; its signal would run
        // onHistogramYAxisMaxValueChanged and write the record again.
        const QSignalBlocker block(m_pHistogramViewer->m_pYAxisMaxDoubleSpinBox);
        m_pHistogramViewer->m_pYAxisMaxDoubleSpinBox->setValue(double(pControls->m_fHistogramYAxisMax));
    }
    m_pTransferFunctionWidget->onYAxisMaxValueChanged(double(pControls->m_fHistogramYAxisMax));
    label->setText(QStringLiteral("%1 <b> Opacity </b>").arg(double(pControls->m_fHistogramYAxisMax), 0, 'g', -1));
}

// Applies the chosen colour table. With bRecalcTransferPoints the points are replaced by the
// table's default ones and the user's edits are lost; otherwise they stay where they are and are
// only recoloured.
void CHXVolumeVizPalette::updateVolumeColorMap(bool bRecalcTransferPoints)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    const HXS_COLORTABLE_TYPES eKind = volumecolormap::colorMapForIndex(m_pColorTableCombo->currentIndex());
    const bool bReversed = m_pReverseColorMapCheck->isChecked();
    // The bar is updated before the check for a volume, so a choice made without one can still be
    // seen.
    m_pVolumePaletteView->setPaletteCT(eKind, 0.0f, 1.0f);
    m_pVolumePaletteView->setPaletteCTReverse(bReversed);
    m_pVolumePaletteView->update();
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!pNode || !m_pTransferFunctionWidget)
        return;
    // The entries are read back from the bar's palette. The reversal is handled separately below,
    // by pivotStops or by turning the index round.
    const CILPalette oPalette = m_pVolumePaletteView->getPalette();
    const int c = oPalette.getColorCount();
    const IL_PALRGB* E = oPalette.getColorEntries();
    if (c <= 0 || !E)
        return;
    if (bRecalcTransferPoints) {
        // The default points come from the table itself, with the reversal passed along so that
        // they match the bar.
        m_pTransferFunctionWidget->setGradientStops(volumecolormap::pivotStops(E, c, bReversed));
    } else {
        // The points stay; each takes the table's colour under it and keeps its height.
        HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
        const float W = float(m_pTransferFunctionWidget->getWidth()), H = float(m_pTransferFunctionWidget->getHeight());
        QVector<unsigned int> colors;
        for (const QPointF& p : pPoints->points()) {
            // Finds the table entry under the point: at a quarter of the width with 256 colours it
            // is int(0.25 * 255) = 63, and 255 - 63 = 192 when reversed. The clamp keeps a point
            // on or past the edge inside the table.
            int k = std::clamp(int(float(p.x()) / W * float(c - 1)), 0, c - 1);
            if (bReversed)
                k = c - 1 - k;
            // The alpha follows from the point's y in the same way: half of the editor's height
            // gives int(127.5) = 127.
            const int nAlpha = std::clamp(int(float(p.y()) / H * 255.0f), 0, 255);
            colors << qRgba(E[k].red, E[k].green, E[k].blue, nAlpha);
        }
        // One colour was made for each point, in the order of the points, which is what keeps the
        // two lists in step.
        pPoints->setColors(colors);
        m_pTransferFunctionWidget->pointsUpdated();
        m_pTransferFunctionWidget->update();
        pPoints->firePointChange();
    }
    // Both branches end here, so the node, the scene and the record all take the new colours.
    onTransferFunctionChanged();
}

// The common end of each change to the transfer function. It needs the editor, a record and a
// node; without a volume it returns early and the record keeps the points it had.
void CHXVolumeVizPalette::onTransferFunctionChanged()
{
    SVolVizControls* pControls = controls();
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!m_pTransferFunctionWidget || !pControls || !pNode)
        return;
    pushTransferTableToNode();
    repaintScene();
    // Results are marked here only when the editor itself sent the signal. In a direct call
    // sender() is another object or null, so methods such as onSignalUpdateTransferFunction mark
    // the results on their own.
    if (qobject_cast<CTransferFunction1DWidget*>(sender()))
        markResultsTabModified();
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    // Points, colours and locks are stored together, as updateTransferFnWidget later sets them
    // together.
    pControls->m_oTransferPoints = pPoints->points();
    pControls->m_oTransferColors = QVector<QRgb>(pPoints->colors().begin(), pPoints->colors().end());
    pControls->m_oTransferLocks = pPoints->locks();
    // The air-tissue threshold of the step the transfer function makes goes to the volume scripts
    // and to the node's base threshold, which the surface palette's subjects start from.
    const int nThreshold = getAirTissueThreshold();
    // A threshold below 1 is not passed on, so the earlier one stays in use.
    if (nThreshold >= 1 && m_pScriptManager) {
        m_pScriptManager->setThreshold(nThreshold);
        // The node's threshold is one byte: 300 is stored as 255, where a plain cast would wrap it
        // to 44. The script manager receives the full number.
        pNode->setVolumeMeasureThreshold(static_cast<unsigned char>(std::min(nThreshold, 255)));
    }
}

// Stores the chosen table and recolours the existing points, so the user's curve survives a change
// of table.
void CHXVolumeVizPalette::onSelChangeVolumeColorTableCombo(int nIndex)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_nVolumeColorTable = nIndex;
    pControls->m_bResultsModified = true;
    updateVolumeColorMap(false);
    // A direct call from code has no combo box as sender and leaves the results tab unmarked.
    if (qobject_cast<QComboBox*>(sender()))
        markResultsTabModified();
}

void CHXVolumeVizPalette::onClickVolumeColorTableReverseCheckBox()
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    // Stored for the record's sake; updateVolumeColorMap reads the check box itself.
    pControls->m_bVolumeColorTableReversed = m_pReverseColorMapCheck->isChecked();
    updateVolumeColorMap(false);
}

// Replaces the points by the default ones of the current table, dropping all edits. The results
// tab is flagged only when a tool button sent the signal, not when other code calls this.
void CHXVolumeVizPalette::onClickClearTransferFunction()
{
    updateVolumeColorMap(true);
    if (qobject_cast<QToolButton*>(sender()) && m_pResultsTabControl && !m_pResultsTabControl->getResultModifiedFlag()) {
        m_pResultsTabControl->setResultModifiedFlag(true);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    }
}

// Needs no new count of the voxels: the record keeps the raw bins and updateVolumeHistogram takes
// the logarithm of a copy.
void CHXVolumeVizPalette::onLogarithmicHistogramCheckBox(bool bOn)
{
    if (SVolVizControls* pControls = controls())
        pControls->m_bLogHistogram = bOn;
    updateVolumeHistogram();
}

// Opacity scales the whole curve. The alpha is set first and the points are refreshed next, so
// that the table pushed by onTransferFunctionChanged already contains it.
void CHXVolumeVizPalette::onOpacitySliderReleased()
{
    SVolVizControls* pControls = controls();
    if (!m_pTransferFunctionWidget || !pControls)
        return;
    const int v = m_pOpacitySlider->value();
    pControls->m_nOpacity = v;
    m_pTransferFunctionWidget->setAlpha(255.0f / float(m_pOpacitySlider->maximum()) * float(v));
    m_pTransferFunctionWidget->pointsUpdated();
    onTransferFunctionChanged();
}

// Shows the histogram in the editor, counting the voxels first if the volume has changed since the
// last count. Otherwise the bins in the record are used again, for instance when only the
// logarithm is switched.
void CHXVolumeVizPalette::updateVolumeHistogram()
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    SVolVizControls* pControls = controls();
    if (!pSequence || !pControls || !pSequence->get3DSGManager() || !m_pTransferFunctionWidget)
        return;
    CGLVolume* pNode = volumeNode(pSequence);
    const bool bValid = pNode && pNode->isValid();
    if (bValid && m_bHistogramDirty) {
        // When another long process is already running, this one only changes the message and
        // leaves the starting and ending to the owner.
        const bool bStarted = !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY);
        if (bStarted)
            CHXProcess::startLongProcess(0, HXS_LONGPROCESS_GENERAL, true, tr("Aborting..."));
        CHXProcess::setProcessMessage(tr("Computing volume histogram..."), nullptr);
        // Lets the message appear before the count blocks the thread. User input is held back, but
        // other events run and can change the palette's state, so the pointers taken above are no
        // longer relied on afterwards.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The node's voxels may have gone while events ran: look it up again.
        pNode = volumeNode(m_pSeqDataset.data());
        // The record is looked up again for the same reason as the node; a pointer into the map
        // may be stale after the events.
        pControls = controls();
        if (pNode && pNode->isValid() && pControls) {
            pControls->m_dHistogram.resize(kHistogramBins);
            // Each factor is widened before multiplying: a volume of 2048 in each direction has
            // 8589934592 voxels, more than a 32-bit int can hold.
            const size_t nVoxels = size_t(pNode->getWidth()) * size_t(pNode->getHeight()) * size_t(pNode->getDepth());
            volumecolormap::volumeHistogram(pNode->getVolumeData(), nVoxels, pControls->m_dHistogram.data());
            // Cleared only after a finished count. If the node or record went away meanwhile, the
            // flag stays set and the next call tries again.
            m_bHistogramDirty = false;
            // Only a volume loaded interactively gets its points fitted to the new histogram; in
            // other cases the transfer function already in the record is kept.
            if (pControls->m_bLoadedInteractively)
                onClickAutoFitTB();
        }
        if (bStarted)
            CHXProcess::endLongProcess(HXS_LONGPROCESS_GENERAL);
        // Qt keeps override cursors on a stack, so this has to match the setOverrideCursor above
        // on every path, including the early return that follows.
        QApplication::restoreOverrideCursor();
        if (!pControls)
            return;
    }
    // A copy, so the logarithm below does not alter the record's raw counts, which would be
    // transformed again at the next call.
    QVector<double> bins = pControls->m_dHistogram;
    // A count of 1000 becomes 3. Empty bins are set to 0 because log10(0) is minus infinity; a bin
    // with a single voxel also comes out as 0.
    if (bValid && pControls->m_bLogHistogram)
        for (double& b : bins)
            b = b > 0 ? std::log10(b) : 0.0;
    m_pTransferFunctionWidget->setHistogram(bins.constData(), bins.size());
}

// Works out the intensity range in the units the sequence has values for, refills the unit combo
// and then the labels.
void CHXVolumeVizPalette::updateTFMinMaxValues()
{
    // Without a sequence only the counts of a fresh record are offered.
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    // constFind is used because operator[] would insert a record for a sequence that has none.
    const auto it = pSequence ? m_mapVolVizControls.constFind(m_strCurrentSeqID) : m_mapVolVizControls.constEnd();
    const SVolVizControls defaults;
    const SVolVizControls& c = it != m_mapVolVizControls.constEnd() ? *it : defaults;
    float rmin = 0, rmax = 0, air = 0, water = 0;
    // A unit needs both of its values. When either is missing, null pointers go to unitRanges
    // below in place of the pair.
    const bool bR = ctValue(pSequence, QStringLiteral("Reconstructed Volume Min"), rmin)
                    && ctValue(pSequence, QStringLiteral("Reconstructed Volume Max"), rmax);
    const bool bH = ctValue(pSequence, QStringLiteral("Hounsfield Calibration Air"), air)
                    && ctValue(pSequence, QStringLiteral("Hounsfield Calibration Water"), water);
    const volumecolormap::SUnitRanges r =
        volumecolormap::unitRanges(float(c.m_dDataMin), float(c.m_dDataMax), bR ? &rmin : nullptr, bR ? &rmax : nullptr,
                                   bH ? &air : nullptr, bH ? &water : nullptr);
    m_fCountsMin = r.fCountsMin;
    m_fCountsMax = r.fCountsMax;
    m_fAbsorptionMin = r.fAbsorptionMin;
    m_fAbsorptionMax = r.fAbsorptionMax;
    m_fHounsfieldMin = r.fHounsfieldMin;
    m_fHounsfieldMax = r.fHounsfieldMax;
    {
        // Clearing and refilling would report passing selections, and onMinMaxUnitCBIndexChanged
        // would store each of them in the record as the user's unit.
        const QSignalBlocker block(m_pMinMaxUnitCB);
        m_pMinMaxUnitCB->clear();
        m_pMinMaxUnitCB->addItem(QStringLiteral("Counts"));
        if (r.bAbsorption) {
            m_pMinMaxUnitCB->addItem(QStringLiteral("Absorption"));
            updateComboWidget(m_pMinMaxUnitCB, QStringLiteral("Absorption"));
        }
        // Comes after Absorption, so when both are available Hounsfield is the last unit given to
        // updateComboWidget.
        if (r.bHounsfield) {
            m_pMinMaxUnitCB->addItem(QStringLiteral("Hounsfield"));
            updateComboWidget(m_pMinMaxUnitCB, QStringLiteral("Hounsfield"));
        }
    }
    // Called directly because the combo was blocked: it fills the labels and stores the unit
    // finally chosen.
    onMinMaxUnitCBIndexChanged(m_pMinMaxUnitCB->currentText());
}

QStringList CHXVolumeVizPalette::getMinMaxUnitCBItems() const
{
    QStringList items;
    for (int i = 0; i < m_pMinMaxUnitCB->count(); ++i)
        items << m_pMinMaxUnitCB->itemText(i);
    return items;
}

// Shows the range in the given unit from the members filled by updateTFMinMaxValues, which
// therefore has to run first. An unknown or empty unit shows 0.00 at both ends.
void CHXVolumeVizPalette::onMinMaxUnitCBIndexChanged(const QString& strUnit)
{
    QString strMin = QStringLiteral("0.00"), strMax = QStringLiteral("0.00");
    if (strUnit == QLatin1String("Counts")) {
        strMin = volumecolormap::rangeLabel(m_fCountsMin);
        strMax = volumecolormap::rangeLabel(m_fCountsMax);
    } else if (strUnit == QLatin1String("Absorption")) {
        strMin = volumecolormap::rangeLabel(m_fAbsorptionMin);
        strMax = volumecolormap::rangeLabel(m_fAbsorptionMax);
    } else if (strUnit == QLatin1String("Hounsfield")) {
        strMin = volumecolormap::rangeLabel(m_fHounsfieldMin);
        strMax = volumecolormap::rangeLabel(m_fHounsfieldMax);
    }
    m_pMinIntensityLabel->setText(strMin);
    m_pMaxIntensityLabel->setText(strMax);
    if (SVolVizControls* pControls = controls())
        pControls->m_strUnit = strUnit;
}

// Follows a unit chosen in the histogram window. The items were handed over by text, so the text
// is what is searched for, exactly and with its case.
void CHXVolumeVizPalette::onSignalUpdateMinMaxUnitCB(QString strUnit)
{
    const int nIndex = m_pMinMaxUnitCB->findData(strUnit, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_pMinMaxUnitCB->setCurrentIndex(nIndex);
    // A unit not found gives index -1, which leaves the combo without a selection. The labels are
    // then reset through the slot with an empty unit, so they do not keep the range of the unit
    // before.
    if (nIndex < 0)
        onMinMaxUnitCBIndexChanged(QString());
}

// Opens the histogram window and fills it from the editor, the record and the unit ranges. It is
// created once and filled at every opening.
void CHXVolumeVizPalette::onClickHistogramWindowTB()
{
    if (!m_pHistogramViewer) {
        m_pHistogramViewer = new CHistogramViewer(this, "Histogram Viewer", Qt::WindowFlags(0x8003));
        m_pHistogramViewer->setObjectName(QStringLiteral("Histogram Viewer"));
        m_pHistogramViewer->setTFWSize(m_pTransferFunctionWidget->getWidth(), m_pTransferFunctionWidget->getHeight());
        if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
            const QPoint centre = pScreen->geometry().center();
            m_pHistogramViewer->move(centre.x() - m_pHistogramViewer->width() / 2,
                                     centre.y() - m_pHistogramViewer->height() / 2);
        }
        // The connections are made only when the window is created; made at each opening they
        // would add up, and one edit would run its slot several times.
        connectByName(m_pHistogramViewer,
                      SIGNAL(updateTransferFunction(QPolygonF, QVector<QRgb>, QVector<HoverPoints::LockType>)), this,
                      SLOT(onSignalUpdateTransferFunction(QPolygonF, QVector<QRgb>, QVector<HoverPoints::LockType>)));
        connectByName(m_pHistogramViewer, SIGNAL(updateLogHistogramStatus(Qt::CheckState)), this,
                      SLOT(onSignalupdateLogHistogramStatus(Qt::CheckState)));
        connectByName(m_pHistogramViewer, SIGNAL(updateMinMaxUnitCB(QString)), this,
                      SLOT(onSignalUpdateMinMaxUnitCB(QString)));
        connectByName(m_pHistogramViewer->m_pYAxisMaxDoubleSpinBox, SIGNAL(valueChanged(double)), this,
                      SLOT(onHistogramYAxisMaxValueChanged(double)));
    }
    if (!m_pTransferFunctionWidget)
        return;
    SVolVizControls* pControls = controls();
    // Without a record the window gets empty bins, as many as a counted histogram has.
    const QVector<double> bins = pControls ? pControls->m_dHistogram : QVector<double>(kHistogramBins, 0.0);
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    m_pHistogramViewer->show();
    m_pHistogramViewer->setAlpha(m_pTransferFunctionWidget->getAlpha());
    m_pHistogramViewer->setReferenceDimension(m_pTransferFunctionWidget->width(), m_pTransferFunctionWidget->height());
    QVector<QRgb> colors(pPoints->colors().begin(), pPoints->colors().end());
    m_pHistogramViewer->setTransferFunction(pPoints->points(), colors, pPoints->locks());
    m_pHistogramViewer->setHistogram(m_pTransferFunctionWidget->getHistogram(), bins.constData(), bins.size());
    // The values are matched to the struct's fields by position alone, so their order here must
    // follow the struct: minimum before maximum for counts, absorption and Hounsfield.
    m_pHistogramViewer->setTFMinMaxValues(STFMinMaxValues{m_fCountsMin, m_fCountsMax, m_fAbsorptionMin, m_fAbsorptionMax,
                                                          m_fHounsfieldMin, m_fHounsfieldMax});
    m_pHistogramViewer->setTFMinMaxUnit(getMinMaxUnitCBItems(), m_pMinMaxUnitCB->currentText());
    m_pHistogramViewer->setLogHistogramCB(m_pLogarithmicHistogramCheckBox->checkState());
}

// Takes over the points edited in the histogram window. They go into the editor first, because
// onTransferFunctionChanged reads the editor when it makes the table and stores the points.
void CHXVolumeVizPalette::onSignalUpdateTransferFunction(QPolygonF points, QVector<QRgb> colors,
                                                         QVector<HoverPoints::LockType> locks)
{
    if (!m_pTransferFunctionWidget)
        return;
    HoverPoints* pPoints = m_pTransferFunctionWidget->hoverPoints();
    QVector<unsigned int> rgb(colors.begin(), colors.end());
    pPoints->setPoints(points, rgb);
    pPoints->setLocks(locks);
    pPoints->setSortMode(HoverPoints::XSort);
    m_pTransferFunctionWidget->pointsUpdated();
    // Needed here because the sender is the histogram window and not the editor, so the check in
    // onTransferFunctionChanged does not mark the results.
    markResultsTabModified();
    onTransferFunctionChanged();
}

void CHXVolumeVizPalette::onSignalupdateLogHistogramStatus(Qt::CheckState eState)
{
    // The state goes through the palette's own check box, which keeps the two check boxes alike.
    m_pLogarithmicHistogramCheckBox->setCheckState(eState);
}

// Applies a new top of the histogram's y axis to the label and the editor, and keeps it in the
// record, from where updateTransferFnWidget restores it. The bins and the transfer function do not
// change.
void CHXVolumeVizPalette::onHistogramYAxisMaxValueChanged(double dValue)
{
    label->setText(QStringLiteral("%1 <b> Opacity </b>").arg(dValue, 0, 'g', -1));
    if (m_pTransferFunctionWidget)
        m_pTransferFunctionWidget->onYAxisMaxValueChanged(dValue);
    if (SVolVizControls* pControls = controls())
        pControls->m_fHistogramYAxisMax = float(dValue);
}
