// The palette's Slice tab: how slices are coloured (their own colour table or the volume's
// transfer function), their colour scale and opacity, the embedded slice preview with its
// orientation and position, the "Volume Slice Layout" window, and positions picked in the 3D
// scene's slice views carried into the preview. Settings are kept per sequence and pushed to the
// volume node, after which the scene's slice views are redrawn.

#include "palette/CHXVolumeVizPalette.h"

#include "palette/VolumeColorMap.h"
#include "rendering/CGLVolume.h"
#include "widgets/CSliceLayoutWindow.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/view3d/C3DSlice.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSPalettePixmapView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

// Builds and drives the Slice tab: control slots write the current sequence's record first and the
// volume node second, then redraw the slices. The record is the lasting copy: restoreSliceControls
// shows it in the widgets and applySliceControlsToNode sends its colouring and opacity to the
// node. onSliceVolumeLoaded joins these steps after a load, taking the colour scale from the data
// and creating the embedded preview, which needs the sequence window's scene and scene manager.
// The preview has no position of its own: its axis and location are worked out from the
// orientation combo, the position slider and the node's bounding box. The layout window is built
// on first use and dropped together with the preview by resetSliceViews.
void CHXVolumeVizPalette::initSliceTab()
{
    m_pSliceOptionGroup = new QButtonGroup(this);
    m_pSliceUseColorTable->setChecked(true);
    m_pSliceUseTransferFunction->setChecked(false);
    // The ids are stored as m_nSliceColorOption and tested against 0 elsewhere: 0 is the slices'
    // own colour table, 1 the transfer function.
    m_pSliceOptionGroup->addButton(m_pSliceUseColorTable, 0);
    m_pSliceOptionGroup->addButton(m_pSliceUseTransferFunction, 1);
    m_pSliceOptionGroup->setExclusive(true);
    m_pSliceOptionGroup->setObjectName(QStringLiteral("m_pSliceOptionGroup"));

    // The position in this list is the value kept in m_nSliceColorTable and handed to
    // colorMapForIndex, so the order of the names must match what that function expects.
    for (const QString& name : HXSGlobalConstants::g_strVolumeColorTable)
        m_pSliceColorTable->addItem(name);
    m_pSliceColorTable->setCurrentIndex(0);
    updateComboWidget(m_pSliceColorTable, QStringLiteral("Grays"));

    auto* pBarLayout = new QVBoxLayout(m_pSliceGLPalettePixmapFrame);
    pBarLayout->setSpacing(0);
    pBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pSlicePaletteView = new CHXSPalettePixmapView(m_pSliceGLPalettePixmapFrame);
    pBarLayout->addWidget(m_pSlicePaletteView, 1);
    m_pSlicePaletteView->setPaletteCT(volumecolormap::colorMapForIndex(0), 0.0f, 1.0f);

    m_pSliceViewLayout = new QGridLayout(m_pSliceViewerFrame);
    m_pSliceViewLayout->setContentsMargins(0, 0, 0, 0);
    m_pSliceView.clear();

    // Placeholder range until restoreSliceControls puts in the data range of a record.
    m_pSliceMinIntensitySpinBox->setRange(0.0, 100.0);
    m_pSliceMaxIntensitySpinBox->setRange(0.0, 100.0);
    m_pSliceMinIntensitySlider->setRange(0, 100);
    m_pSliceMaxIntensitySlider->setRange(0, 100);
}

// Redraws what shows the slices of the current sequence: the scene's slice views, when a node and
// a scene exist, and the embedded preview.
void CHXVolumeVizPalette::refreshSlices()
{
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    if (pNode && pWindow) {
        if (C3DScene* pScene = pWindow->get3DScene()) {
            // The views are marked dirty for this node before the refresh, so that the refresh
            // draws them again with the node's new settings.
            pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
            pScene->refreshSliceViews();
        }
    }
    // The preview is a widget of its own beside the scene's slice views and needs its own repaint.
    if (m_pSliceView)
        m_pSliceView->update();
}

// Sends colour source, opacity and colour table from the record to the node without redrawing; the
// colour scale is not part of it and is set by onSliceVolumeLoaded and restoreSliceScaleOf.
void CHXVolumeVizPalette::applySliceControlsToNode(CGLVolume* pNode, SVolVizControls* pControls)
{
    if (!pNode || !pControls)
        return;
    pNode->m_bSliceUseTransferFunction = pControls->m_nSliceColorOption != 0;
    // The record holds percent and the node a fraction: 40 becomes 0.4.
    pNode->m_fSliceOpacity = float(pControls->m_nSliceOpacity) / 100.0f;
    pNode->setSliceColorTable(volumecolormap::colorMapForIndex(pControls->m_nSliceColorTable),
                              pControls->m_bSliceColorTableReversed, pControls->m_bLogHistogram);
}

// Runs when a connected node reports new voxels. The record is found through the node and not
// through the current sequence, since the node that reports may belong to another sequence than
// the one the palette shows.
void CHXVolumeVizPalette::restoreSliceScaleOf(CGLVolume* pNode)
{
    // A script's result, a hole closing or the script manager's Reset is loaded into the node,
    // which sets its slice scale to 0 to 100 of the data range; its slices are drawn with the
    // scale the Slice tab shows, as after the volume's own load, or the tissue would show as
    // white as the bone.
    const QString strID = sequenceIdOfNode(pNode);
    // No loaded record owns this node, so there is no scale to give back and the node keeps the
    // one it has.
    if (strID.isNull())
        return;
    // The id came from a key of this same map, so operator[] finds the record and does not insert
    // an empty one.
    const SVolVizControls& c = m_mapVolVizControls[strID];
    pNode->m_fSliceMinIntensity = float(c.m_nSliceMinIntensity);
    pNode->m_fSliceMaxIntensity = float(c.m_nSliceMaxIntensity);
}

// Searches the records for the one whose sequence has this node. Records without a loaded volume
// are passed over, and a null string tells that none matched.
QString CHXVolumeVizPalette::sequenceIdOfNode(CGLVolume* pNode) const
{
    for (auto it = m_mapVolVizControls.cbegin(); it != m_mapVolVizControls.cend(); ++it)
        if (it->m_bVolumeLoaded && volumeNode(CHXSSequenceDataset::getSequenceDataset(it.key())) == pNode)
            return it.key();
    return QString();
}

// Shows a record in the Slice tab's widgets without changing the record or the node. Null stands
// for a sequence without a record: a default one is shown, with the controls disabled as far as
// they depend on a loaded volume.
void CHXVolumeVizPalette::restoreSliceControls(SVolVizControls* pControls)
{
    const SVolVizControls defaults;
    const SVolVizControls& c = pControls ? *pControls : defaults;
    // The blockers last to the end of the method. c refers to the live record, so a slot run by
    // one of the changes below would write a half-restored value into the record while it is still
    // being read.
    const QSignalBlocker b1(m_pSliceOpacitySlider), b2(m_pSliceOpacitySpinBox), b3(m_pSliceMinIntensitySlider),
        b4(m_pSliceMaxIntensitySlider), b5(m_pSliceMinIntensitySpinBox), b6(m_pSliceMaxIntensitySpinBox),
        b7(m_pSliceColorTable), b8(m_pSliceOptionGroup), b9(m_pSliceReverseColorMapCheck),
        b10(m_pSliceUseColorTable), b11(m_pSliceUseTransferFunction);
    // Ranges go in before values, here and for the intensities: Qt clamps a value to the range in
    // force, so 800 set while the range still ended at 100 would show as 100.
    m_pSliceOpacitySlider->setRange(c.m_nSliceOpacityMin, c.m_nSliceOpacityMax);
    m_pSliceOpacitySpinBox->setRange(c.m_nSliceOpacityMin, c.m_nSliceOpacityMax);
    m_pSliceOpacitySlider->setValue(c.m_nSliceOpacity);
    m_pSliceOpacitySpinBox->setValue(c.m_nSliceOpacity);
    m_pSliceMinIntensitySpinBox->setRange(c.m_dDataMin, c.m_dDataMax);
    m_pSliceMaxIntensitySpinBox->setRange(c.m_dDataMin, c.m_dDataMax);
    m_pSliceMinIntensitySpinBox->setValue(c.m_nSliceMinIntensity);
    m_pSliceMaxIntensitySpinBox->setValue(c.m_nSliceMaxIntensity);
    // Sliders hold whole numbers, so the data range loses its fraction here: 0.5 to 1200.7 gives a
    // slider from 0 to 1200.
    m_pSliceMinIntensitySlider->setRange(int(c.m_dDataMin), int(c.m_dDataMax));
    m_pSliceMaxIntensitySlider->setRange(int(c.m_dDataMin), int(c.m_dDataMax));
    m_pSliceMinIntensitySlider->setValue(c.m_nSliceMinIntensity);
    m_pSliceMaxIntensitySlider->setValue(c.m_nSliceMaxIntensity);
    m_pSliceColorTable->setCurrentIndex(c.m_nSliceColorTable);
    m_pSlicePaletteView->setPaletteCT(volumecolormap::colorMapForIndex(c.m_nSliceColorTable), 0.0f, 1.0f);
    m_pSlicePaletteView->setPaletteCTReverse(c.m_bSliceColorTableReversed);
    m_pSlicePaletteView->update();
    const bool bTable = c.m_nSliceColorOption == 0;
    // In an exclusive group Qt ignores the unchecking of the checked button; it is the call that
    // passes true which moves the choice, so both calls are needed to cover both cases.
    m_pSliceUseColorTable->setChecked(bTable);
    m_pSliceUseTransferFunction->setChecked(!bTable);
    m_pSliceColorTableGroupBox->setEnabled(bTable);
    m_pSliceReverseColorMapCheck->setChecked(c.m_bSliceColorTableReversed);
    const bool bVolume = c.m_bVolumeLoaded;
    {
        // A toggle reported from here would be handled like a click: onToggleCropTool would switch
        // the crop tool in the scene and mark the results modified, just because another record is
        // shown.
        const QSignalBlocker b12(m_pCroptoolButton);
        // Without a loaded volume the button shows unchecked whatever the record says, as there is
        // nothing to crop.
        m_pCroptoolButton->setChecked(bVolume && c.m_bCropTool);
    }
    m_pCroptoolButton->setEnabled(bVolume);
    m_pCropResetBtn->setEnabled(bVolume);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pSliceColorTable, m_pSliceReverseColorMapCheck,
                                                            m_pSliceOpacitySlider, m_pSliceOpacitySpinBox,
                                                            m_pApplyColorBarScalingCB, m_pSliceUseColorTable,
                                                            m_pSliceUseTransferFunction, m_pSliceViewerGBox})
        pWidget->setEnabled(bVolume);
}

// Creates the embedded preview once; a second call finds it and returns true. False means the
// sequence has no window, scene or scene manager yet, and the caller may try again later, as
// onVolumeVizTabChanged does when the tab is opened.
bool CHXVolumeVizPalette::createSliceView(QWidget* pParent)
{
    if (m_pSliceView)
        return true;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    C3DScene* pScene = pWindow ? pWindow->get3DScene() : nullptr;
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pScene || !pManager)
        return false;
    auto* pView = new CHXMultiVolumeSliceView(pParent, pManager, "SliceView", pScene);
    // Set before the slider slot is called below, because that slot returns at once while
    // m_pSliceView is null.
    m_pSliceView = pView;
    connectByName(pView, SIGNAL(signalDoubleMouseButtonClicked()), this, SLOT(onClickSliceLayoutWindowTB()));
    pView->m_bSingleImageMode = true;
    // A starting axis. With a volume present the slot called next replaces it by the axis of the
    // orientation combo; without one the slot returns early and this axis stays.
    pView->setAxis(Y_AXIS_BIT);
    onVolumeSliceViewerSliderChange(m_pSliceViewerSlider->value());
    // Adding the view to the layout also makes it a child of the layout's frame, so it does not
    // matter that onVolumeVizTabChanged passes no parent.
    m_pSliceViewLayout->addWidget(pView, 1, 0, 1, 1);
    return true;
}

// Drops both slice widgets, which were built for one sequence window and its scene. Both are
// created again on demand, and the null pointers are what tells createSliceView and
// onClickSliceLayoutWindowTB to do so.
void CHXVolumeVizPalette::resetSliceViews()
{
    delete m_pSliceLayoutWindow;
    m_pSliceLayoutWindow = nullptr;
    if (m_pSliceView) {
        m_pSliceViewLayout->removeWidget(m_pSliceView);
        delete m_pSliceView.data();
    }
    m_pSliceView.clear();
}

// Completes a volume load for the slices. The scale goes into node and record first, then the
// record is applied to the node and shown, and the views are created and refreshed last, so that
// they draw with the final settings.
void CHXVolumeVizPalette::onSliceVolumeLoaded()
{
    SVolVizControls* pControls = controls();
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!pControls || !pNode)
        return;
    // The colour scale spans the loaded volume's range, as far as an int holds it.
    const int nMin = C3DVolumeData::wholeCounts(pNode->getValueMin());
    const int nMax = C3DVolumeData::wholeCounts(pNode->getValueMax());
    // The same whole numbers go to the node and the record, so the scale drawn and the scale shown
    // agree from the start, and restoreSliceScaleOf can later give the node exactly these values.
    pNode->m_fSliceMinIntensity = float(nMin);
    pNode->m_fSliceMaxIntensity = float(nMax);
    pControls->m_nSliceMinIntensity = nMin;
    pControls->m_nSliceMaxIntensity = nMax;
    connectNodeSignals(pNode);
    applySliceControlsToNode(pNode, pControls);
    // Comes after the new scale is in the record, since the widgets take their values from there.
    restoreSliceControls(pControls);
    createSliceView(m_pSliceViewerFrame);
    if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data())) {
        if (C3DScene* pScene = pWindow->get3DScene()) {
            // The display lists are made anew from the loaded volume before the views that use
            // them are refreshed.
            pScene->createSliceDisplayLists();
            pScene->refreshSliceViews();
        }
    }
    if (m_pSliceView) {
        // Images of the volume shown before are removed; the orientation slot then adds one for
        // the new volume and places it at the slider's position.
        m_pSliceView->removeAllImages();
        onVolumeSliceOrientationChange(m_pSliceOrientation->currentIndex());
    }
}

// Creates the preview when the Slice tab is opened and onSliceVolumeLoaded could not do it, for
// instance because there was no scene yet. The tab index is ignored; the tab widget is asked for
// its current page.
void CHXVolumeVizPalette::onVolumeVizTabChanged(int)
{
    if (m_pSeqDataset.isNull() || !is3DMMSupported())
        return;
    if (VolumeVizTabWidget->currentWidget() != m_pSliceTab || !showHideVolumeVizPalette(m_pSeqDataset.data()))
        return;
    if (m_pSliceView)
        return;
    if (createSliceView(nullptr))
        onVolumeSliceViewerSliderChange(m_pSliceViewerSlider->value());
}

// Places the preview at the slider's position along the chosen axis. Argument values are ignored
// and everything is read from the widgets, so other methods can call this to bring the preview up
// to date.
void CHXVolumeVizPalette::onVolumeSliceViewerSliderChange(int)
{
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    if (!m_pSliceView || !pNode)
        return;
    Coord3d oMin, oMax;
    pNode->getBBox(oMin, oMax);
    const int nMin = m_pSliceViewerSlider->minimum(), nMax = m_pSliceViewerSlider->maximum();
    const int nValue = m_pSliceViewerSlider->value();
    const QString strText = m_pSliceOrientation->currentText().toLower();
    // Starts with the z extent, which serves coronal and any text not matched below.
    float lo = float(oMin.z), hi = float(oMax.z);
    if (strText == QLatin1String("sagittal")) {
        m_pSliceView->setAxis(X_AXIS_BIT);
        lo = float(oMin.x), hi = float(oMax.x);
    } else if (strText == QLatin1String("transaxial")) {
        m_pSliceView->setAxis(Y_AXIS_BIT);
        lo = float(oMin.y), hi = float(oMax.y);
    } else {
        m_pSliceView->setAxis(Z_AXIS_BIT);
    }
    // Maps the slider linearly onto the box: with a slider from 0 to 100 at 25 and a box from -50
    // to 150, the position is 0.25 * 200 - 50 = 0. A slider with an empty range gives the low
    // edge, which avoids a division by zero.
    const float fPosition = nMax > nMin ? float(nValue - nMin) / float(nMax - nMin) * (hi - lo) + lo : lo;
    // Single-image mode needs one image to show. After removeAllImages, or in a new view, there is
    // none and it is added here; otherwise moving the location below is enough.
    if (m_pSliceView->getImageCount() == 0)
        m_pSliceView->addThumbnailForSingleImageMode(fPosition);
    m_pSliceView->m_fSingleSliceLocation = fPosition;
    m_pPositionLabel->setText(QStringLiteral("Position:%1").arg(double(fPosition), 0, 'g', 6));
    m_pSliceView->update();
}

// Turns the preview to the chosen orientation and adds an image for it. Also used to rebuild the
// preview after a volume load, a crop reset or a change of the crop planes.
void CHXVolumeVizPalette::onVolumeSliceOrientationChange(int)
{
    if (!m_pSliceView)
        return;
    const QString strText = m_pSliceOrientation->currentText().toLower();
    if (strText == QLatin1String("sagittal"))
        m_pSliceView->setAxis(X_AXIS_BIT);
    else if (strText == QLatin1String("transaxial"))
        m_pSliceView->setAxis(Y_AXIS_BIT);
    else if (strText == QLatin1String("coronal"))
        m_pSliceView->setAxis(Z_AXIS_BIT);
    // The 0 is provisional: the slot called next sets the location from the slider. Without a
    // volume that slot returns early and the image stays at 0.
    m_pSliceView->addThumbnailForSingleImageMode(0.0f);
    onVolumeSliceViewerSliderChange(m_pSliceViewerSlider->value());
}

// Opens the slice layout window, building it on first use. It is kept between openings, and the
// scene and orientation are handed over again each time.
void CHXVolumeVizPalette::onClickSliceLayoutWindowTB()
{
    if (m_pSeqDataset.isNull())
        return;
    if (!m_pSliceLayoutWindow) {
        m_pSliceLayoutWindow =
            new CVolumeSliceLayout(nullptr, "Volume Slice Layout", Qt::Dialog | Qt::WindowMaximizeButtonHint);
        m_pSliceLayoutWindow->setObjectName(QStringLiteral("Volume Slice Layout"));
        if (QScreen* pScreen = QApplication::primaryScreen()) {
            const QPoint centre = pScreen->geometry().center();
            // Centres the window on the primary screen: 800 wide on a screen of 1920 gives 960 -
            // 400 = 560 as its left edge.
            m_pSliceLayoutWindow->move(centre.x() - m_pSliceLayoutWindow->width() / 2,
                                       centre.y() - m_pSliceLayoutWindow->height() / 2);
        }
    }
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    // The window gets a scene only when there is a root node and a volume to draw; otherwise it
    // opens as it was.
    if (pWindow && pWindow->get3DSGManager() && pWindow->get3DSGManager()->getRootNode() &&
        volumeNode(m_pSeqDataset.data()))
        m_pSliceLayoutWindow->setSceneForWindow(pWindow);
    m_pSliceLayoutWindow->setSliceOrientationCB(m_pSliceOrientation->currentText());
    // Qt applies modality when a window is shown, so this has to come before showNormal.
    m_pSliceLayoutWindow->setModal(true);
    // A window left maximized is opened again at a fixed place and size; any other keeps the
    // geometry it had.
    if (m_pSliceLayoutWindow->isMaximized()) {
        m_pSliceLayoutWindow->showNormal();
        m_pSliceLayoutWindow->move(0, 70);
        m_pSliceLayoutWindow->resize(800, 575);
    } else {
        m_pSliceLayoutWindow->showNormal();
    }
}

// Carries a position picked in one of the scene's slice views to the preview's slider: nPreview 0
// reads the sagittal view, 1 the transaxial and any other value the coronal. The orientation combo
// is not changed here, so the position fits only when the preview already shows that orientation.
void CHXVolumeVizPalette::updateSlicePositionInPreview(int nPreview)
{
    if (m_pSeqDataset.isNull())
        return;
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data());
    if (!pWindow) {
        postLogEntry(tr("Invalid sequence window handle to proceed Slice Preview update."), 3);
        return;
    }
    CGLVolume* pNode = volumeNode(m_pSeqDataset.data());
    // With a volume present a missing scene is created; without a volume nothing is created and
    // the method ends below.
    C3DScene* pScene = pNode ? (pWindow->get3DScene() ? pWindow->get3DScene() : pWindow->create3DScene()) : nullptr;
    if (!pScene)
        return;
    const int nMin = m_pSliceViewerSlider->minimum(), nMax = m_pSliceViewerSlider->maximum();
    Coord3d oMin, oMax;
    // Slice positions from the scene are measured against the transformed box, while
    // onVolumeSliceViewerSliderChange maps the slider onto the box from getBBox. What passes
    // between the two is the fraction along the axis, not the coordinate.
    pNode->getTransformedBBox(oMin, oMax);
    double p = 0, lo = 0, hi = 0;
    if (nPreview == 0) {
        C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::SAGITTAL_VIEW);
        if (!pSlice)
            return;
        p = pSlice->getAxialSlicePosition().x + 1.0, lo = oMin.x, hi = oMax.x;
    } else if (nPreview == 1) {
        C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::TRANSAXIAL_VIEW);
        if (!pSlice)
            return;
        p = pSlice->getAxialSlicePosition().y + 1.0, lo = oMin.y, hi = oMax.y;
    } else {
        C3DSlice* pSlice = pScene->get3DSliceView(C3DScene::CORONAL_VIEW);
        if (!pSlice)
            return;
        p = pSlice->getAxialSlicePosition().z, lo = oMin.z, hi = oMax.z;
    }
    const float fExtent = float(hi - lo);
    if (fExtent == 0.0f)
        return; // a box without extent along the axis has no position to carry
    const double dFraction = (p - lo) / double(fExtent);
    // The reverse of the slider slot's mapping: 0 in a box from -50 to 150 is the fraction 0.25,
    // which on a slider from 0 to 100 gives 25. The result is cut to a whole step, and QSlider
    // clamps positions outside the box to its ends.
    m_pSliceViewerSlider->setValue(int((nMax - nMin) * dFraction + nMin));
}

// Switches the slices between their own colour table (id 0) and the transfer function. The table's
// group box is enabled only for the first, where its choice has an effect.
void CHXVolumeVizPalette::onSliceColorTableOptionChanged(int nId)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_nSliceColorOption = nId;
    m_pSliceColorTableGroupBox->setEnabled(nId == 0);
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pNode->m_bSliceUseTransferFunction = nId != 0;
        // The node's slice table was made for the other colour source, so it is invalidated before
        // the slices are redrawn.
        pNode->invalidateSliceColorTable();
    }
    // Option 0 sends the chosen table to the node again, which redraws the slices as well; for the
    // transfer function a redraw is enough.
    if (nId == 0)
        updateSliceColorMap();
    else
        refreshSlices();
}

void CHXVolumeVizPalette::onSelChangeSliceColorTableCombo(int nIndex)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_nSliceColorTable = nIndex;
    setResultsModifiedForSequence(true);
    updateSliceColorMap();
}

void CHXVolumeVizPalette::onClickSliceColorTableReverseCheckBox()
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    pControls->m_bSliceColorTableReversed = m_pSliceReverseColorMapCheck->isChecked();
    updateSliceColorMap();
}

// Brings the colour table chosen in the combo to the node and to the bar that displays it. The bar
// is updated without a volume too, so the choice can be seen before one is loaded.
void CHXVolumeVizPalette::updateSliceColorMap()
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    const HXS_COLORTABLE_TYPES eKind = volumecolormap::colorMapForIndex(m_pSliceColorTable->currentIndex());
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        // The reversal comes from the record here, so a caller has to store a changed check box
        // first, as onClickSliceColorTableReverseCheckBox does.
        pNode->setSliceColorTable(eKind, pControls->m_bSliceColorTableReversed, pControls->m_bLogHistogram);
        refreshSlices();
    }
    m_pSlicePaletteView->setPaletteCT(eKind, 0.0f, 1.0f);
    m_pSlicePaletteView->setPaletteCTReverse(m_pSliceReverseColorMapCheck->isChecked());
    m_pSlicePaletteView->update();
}

void CHXVolumeVizPalette::onSliceOpacitySliderChanged(int nValue)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    {
        // The value may come from either widget; both are set silently, so that neither reports
        // the change back into this slot.
        const QSignalBlocker b1(m_pSliceOpacitySpinBox), b2(m_pSliceOpacitySlider);
        m_pSliceOpacitySpinBox->setValue(nValue);
        m_pSliceOpacitySlider->setValue(nValue);
    }
    // Record and node change together: without a volume the widgets move but the record keeps its
    // opacity.
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        pControls->m_nSliceOpacity = nValue;
        pNode->m_fSliceOpacity = float(nValue) / 100.0f;
        refreshSlices();
    }
}

// Takes a new lower end of the colour scale. The slider is the leading control: the spin box's
// slot only moves the slider, and the work is done here.
void CHXVolumeVizPalette::onChangeSliceMinIntensitySliderValue(int nValue)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        setResultsModifiedForSequence(true);
        pControls->m_nSliceMinIntensity = nValue;
        pNode->m_fSliceMinIntensity = float(nValue);
        refreshSlices();
    }
    {
        const QSignalBlocker b(m_pSliceMaxIntensitySlider);
        // The upper end's controls may not go below the new minimum: with the minimum at 40 their
        // ranges begin at 40. The change of range is made silently, as it may push the value
        // along.
        m_pSliceMaxIntensitySlider->setMinimum(nValue);
    }
    {
        const QSignalBlocker b(m_pSliceMaxIntensitySpinBox);
        m_pSliceMaxIntensitySpinBox->setMinimum(nValue);
    }
    {
        const QSignalBlocker b(m_pSliceMinIntensitySpinBox);
        m_pSliceMinIntensitySpinBox->setValue(nValue);
    }
    // Sets the slider to the value it was moved to. QSlider reports nothing for an unchanged
    // value, so the calls between slider and spin box end here.
    onChangeSliceMinIntensitySpinBoxValue(nValue);
}

// The counterpart for the upper end: the new maximum becomes the top of the range of the minimum's
// slider and spin box, again without signals.
void CHXVolumeVizPalette::onChangeSliceMaxInstensitySliderValue(int nValue)
{
    SVolVizControls* pControls = controls();
    if (!pControls)
        return;
    if (CGLVolume* pNode = volumeNode(m_pSeqDataset.data())) {
        setResultsModifiedForSequence(true);
        pControls->m_nSliceMaxIntensity = nValue;
        pNode->m_fSliceMaxIntensity = float(nValue);
        refreshSlices();
    }
    {
        const QSignalBlocker b(m_pSliceMinIntensitySlider);
        m_pSliceMinIntensitySlider->setMaximum(nValue);
    }
    {
        const QSignalBlocker b(m_pSliceMinIntensitySpinBox);
        m_pSliceMinIntensitySpinBox->setMaximum(nValue);
    }
    {
        const QSignalBlocker b(m_pSliceMaxIntensitySpinBox);
        m_pSliceMaxIntensitySpinBox->setValue(nValue);
    }
    onChangeSliceMaxIntensitySpinBoxValue(nValue);
}

// Passes a typed value to the slider, cutting off the fraction: 12.7 moves it to 12. The slider's
// slot then stores the value and redraws.
void CHXVolumeVizPalette::onChangeSliceMinIntensitySpinBoxValue(double dValue)
{
    m_pSliceMinIntensitySlider->setValue(int(dValue));
}

void CHXVolumeVizPalette::onChangeSliceMaxIntensitySpinBoxValue(double dValue)
{
    m_pSliceMaxIntensitySlider->setValue(int(dValue));
}

// Null until createSliceView has succeeded, and again after resetSliceViews, so callers have to
// check it.
CHXMultiVolumeSliceView* CHXVolumeVizPalette::sliceView() const
{
    return m_pSliceView.data();
}
