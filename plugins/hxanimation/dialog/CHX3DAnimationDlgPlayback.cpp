// Frames of the animation dialog: generated between the key frames, applied to the bound
// window's 3D view and scene, and played one after the other.

#include "dialog/CHX3DAnimationDlg.h"

#include "dialog/AnimationScopes.h"
#include "rules/HXAnimationRules.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/constants/PLConstants.h"
#include "hximage/CILPalette.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>

namespace {

/// The objects that show one source: its volume and its surfaces.
struct SSourceObjects {
    // Null when the source has no volume to show, so it is tested before each use; lstSurfaces can
    // be empty independently of it.
    C3DVolume* pVolume = nullptr;
    QList<C3DObject*> lstSurfaces;
    // Tells a source the window still has from one it lost. It is set for "Original" even when
    // there is neither volume nor surface, so the settings of that source are kept and not reset.
    bool bFound = false;
};

// Resolves a source name, which is also the key of m_oSourceControls, to the objects in the scene.
// "Original" is compared whole and regardless of case, while the other two kinds are told by a
// part of the node name. Any other name comes back with bFound false.
SSourceObjects sourceObjects(CHXSSequenceWindow* pWindow, const QString& strName)
{
    SSourceObjects found;
    C3DSGManager* pManager = pWindow->get3DSGManager();
    if (strName.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0) {
        found.pVolume = pWindow->get3DVolume();
        if (pManager)
            found.lstSurfaces = pManager->get3DSource();
        found.bFound = true;
    } else if (strName.contains(QLatin1String("SourceVoxels"))) {
        // The cast gives null for a missing node as well as for a node of another class, so either
        // way the source counts as not found.
        found.pVolume = pManager ? qobject_cast<C3DVolume*>(pManager->getNode(strName)) : nullptr;
        found.bFound = found.pVolume != nullptr;
    } else if (strName.contains(QLatin1String("SourceSurface"))) {
        if (C3DSGNode* pNode = pManager ? pManager->getNode(strName) : nullptr) {
            // The node is a group: its children that are C3DObject are the surfaces, others are
            // passed over. A group without such children is still found.
            for (C3DSGNode* pChild : pNode->getChildren())
                if (auto* pObject = qobject_cast<C3DObject*>(pChild))
                    found.lstSurfaces << pObject;
            found.bFound = true;
        }
    }
    return found;
}

// Writes three floats from 0 to 1, so pRGB needs room for three: 255 becomes 1.0 and 51 becomes
// 0.2. An invalid QColor would come out as black, which is why callers test isValid() first.
void colour(const QColor& oColour, float* pRGB)
{
    pRGB[0] = float(oColour.red()) / 255.0f;
    pRGB[1] = float(oColour.green()) / 255.0f;
    pRGB[2] = float(oColour.blue()) / 255.0f;
}

/// The drawing and shading flags of one kind of object on the view, in mode order.
void applyModes(C3DView* pView, const QString& strKind, const bool (&draw)[4], const bool (&shade)[4])
{
    // The index is cast straight to the enum, so the flags must be passed in the order of the
    // enum's values. Only set flags lead to a call: {false, true, true, false} sends modes 1 and
    // 2, in that order, and four cleared flags send nothing.
    for (int i = 0; i < 4; ++i)
        if (draw[i])
            pView->setDrawingMode(static_cast<drawmode>(i), strKind);
    for (int i = 0; i < 4; ++i)
        if (shade[i])
            pView->setShadingMode(static_cast<shademode>(i), strKind);
}

// Hands one source's volume settings to its volume; pVolume must not be null. Opacity is kept as a
// percentage and passed as a fraction, so 40 becomes 0.4.
void applyVolume(C3DVolume* pVolume, const tag_s3DSourceControls& S)
{
    pVolume->show(S.bVolumeShown);
    pVolume->setOpacityRamp(float(S.nOpacityRamp) / 100.0f);
    pVolume->setMIP(S.bMIP);
    pVolume->setThresholdTransfer(S.bThresholdTransfer);
    pVolume->setThreshold(float(S.dThreshold));
    pVolume->setVoxelStyle(S.nVoxelStyle);
    pVolume->getColorPalette()->setLogScale(S.bLogScale ? 1 : 0);
    pVolume->getColorPalette()->setReversed(S.bReversed ? 1 : 0);
    // The table is first set over the full range and then with the source's own bounds, so the
    // order of the two calls decides which bounds are set last.
    pVolume->setColorTable(S.nColorTable, 0.0f, 1.0f);
    pVolume->setColorTable(S.nColorTable, S.fColorLow, S.fColorHigh);
}

} // namespace

// Rebuilds m_oAnimationFrames from the key frames with the duration and frame rate of the moment.
// Playing and recording both call it right before their loops, so each run sees the latest edits.
// With fewer than two key frames the list ends up empty.
void CHX3DAnimationDlg::generateAnimationFrames()
{
    m_oAnimationFrames.clear();
    bool bAborted = false;
    CHXProcess::setProcessMessage(tr("Generating animation frames from key frames."), &bAborted);
    hxtoolkit::processEvents();
    // These bounds stand in when there is no window or no mesh, so that generateFrames() still
    // gets a range with a positive span.
    double dMin = 0.0, dMax = 100.0;
    if (CHXSSequenceWindow* pWindow = m_pSequenceWindow.data())
        if (C3DMesh* pMesh = pWindow->get3DMesh())
            pMesh->getPDImageMinMax(dMin, dMax);
    // The product is the number of frames for the whole time scale: a duration of 12 at a rate of
    // 10 asks for 120, which generateFrames() shares out between the key frames by their time
    // stamps.
    m_oAnimationFrames = HXAnimationRules::generateFrames(orderedKeyFrames(), getDuration() * getFrameRate(),
                                                          m_pTimeScaleSlider->maximum(), dMin, dMax);
    CHXProcess::setProcessMessage(tr("%1 Animation frames generated.").arg(m_oAnimationFrames.size()), &bAborted);
    hxtoolkit::processEvents();
}

// Puts one frame on the bound window's view. The frame is taken by value because the method
// changes its copy: the controls are replaced for time 0, and entries of sources that are not
// found are reset. nRow is the key-frame row to select unless bSuppressSelection is set. Without a
// visible scene the method returns before it changes anything.
void CHX3DAnimationDlg::setKeyFrameAttributesTo3DView(SSpKeyFrameAttributes oFrame, int nRow, bool bSuppressSelection)
{
    CHXSSequenceWindow* pWindow = m_pSequenceWindow.data();
    // Frames are applied only while the active data window shows a 3D scene (one it has built).
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    C3DScene* pActiveScene = pActive ? pActive->existing3DScene() : nullptr;
    if (!pWindow || !pActiveScene || !pActiveScene->isVisible())
        return;
    // The active window only opens the gate; the frame goes to the scene of the bound window,
    // which has to be visible too.
    C3DScene* pScene = boundScene();
    if (!pScene || !pScene->isVisible())
        return;
    S3DControls* pPresent = pWindow->getToolInfo() ? pWindow->getToolInfo()->get3DControls() : nullptr;
    // A frame at time 0 takes the controls the window has now instead of its stored ones. Its
    // rotation, translation and organ visibility still come from the frame.
    if (oFrame.m_dTimeStamp == 0.0 && pPresent)
        oFrame.m_s3DControls = *pPresent;
    const S3DControls& c = oFrame.m_s3DControls;

    // The spin box takes whole numbers, so a stamp of 33.3 is shown as 33.
    m_pTimeScaleSpinBox->setValue(static_cast<int>(oFrame.m_dTimeStamp));
    pScene->setCurrentQuaternion(oFrame.m_oRotation);
    pScene->setTranslationVector(oFrame.m_oTranslation);

    if (C3DMesh* pMesh = pWindow->get3DMesh()) {
        pMesh->setOpacity(float(c.m_nMeshOpacity) / 100.0f);
        pMesh->show(c.m_bMeshVisible);
        // A colour never set leaves the mesh its own instead of turning it black.
        if (c.m_oMeshColor.isValid()) {
            float rgb[3];
            colour(c.m_oMeshColor, rgb);
            pMesh->setFaceSetColor(rgb);
        }
        applyModes(pScene, PLConstants::_3DMESH,
                   {c.m_bMeshDrawVertices, c.m_bMeshDrawWireFrame, c.m_bMeshDrawSolid, c.m_bMeshDrawSolidWireFrame},
                   {c.m_bMeshShadeBox, c.m_bMeshShadeSmoothSolid, c.m_bMeshShadeLIT, c.m_bMeshShadeSmoothLIT});
        // Without a valid mapping on the mesh, the map settings of the frame are passed over.
        if (pMesh->isPhotonDensityMappingValid()) {
            const S3DToolsPDMapData& m = c.m_sPDMapData;
            pMesh->showPhotonDensity(m.m_bShown);
            CILPalette* pPalette = pMesh->getColorPalette();
            if (pPalette) {
                const auto eKind = static_cast<HXS_COLORTABLE_TYPES>(m.m_nColorTable);
                // The span is kept in percent and passed as fractions: 25 to 75 becomes 0.25 to
                // 0.75.
                pPalette->setColorTableType(eKind, float(m.m_nSpanLower) / 100.0f, float(m.m_nSpanUpper) / 100.0f);
                // With the threshold on, its value replaces the maximum as the upper end. For a
                // minimum of 0, a maximum of 80 and a value of 60 the table covers 0 to 60, and
                // with the threshold off 0 to 80.
                pPalette->SetColorTable(eKind, double(m.m_fMin), double(m.m_bThresholdOn ? m.m_fValue : m.m_fMax));
                pPalette->setReversed(m.m_bReversed ? 1 : 0);
                pPalette->setLogScale(m.m_bLogScale ? 1 : 0);
                // Comes after all palette settings, so that the mesh is given the palette in its
                // final state.
                pMesh->updateColorData(pPalette);
            }
        }
    }
    C3DSGManager* pManager = pWindow->get3DSGManager();
    if (pManager)
        pManager->setOrganOpacity(float(c.m_nOrganOpacity) / 100.0f);
    if (auto* pVolumeNode = pManager ? qobject_cast<C3DObject*>(pManager->getNode(QStringLiteral("GLVolume"))) : nullptr) {
        pVolumeNode->show(oFrame.m_sAddnAttributes.m_bVolumeShown);
        // Raised before the view change is signalled: the plug-in's onSignalPlugin3DViewChanged()
        // clears the dialog's entries unless the dialog says that it ignores the change.
        m_bIgnore3DViewChange = true;
        pWindow->onSignal3DViewChanged(false);
    }
    // Every source shown now is hidden; the frame's own sources come back below.
    if (pPresent)
        for (const QString& strName : pPresent->m_oSourceControls.keys()) {
            const SSourceObjects objects = sourceObjects(pWindow, strName);
            if (objects.pVolume)
                objects.pVolume->show(false);
            for (C3DObject* pSurface : objects.lstSurfaces)
                pSurface->show(false);
        }
    // The iterator is not const because an entry may be replaced in place. The frame's own map is
    // walked here, not the window's, so a source that the frame does not name stays hidden by the
    // step above.
    for (auto it = oFrame.m_s3DControls.m_oSourceControls.begin(); it != oFrame.m_s3DControls.m_oSourceControls.end();
         ++it) {
        const SSourceObjects objects = sourceObjects(pWindow, it.key());
        if (!objects.bFound) {
            // Default controls replace those of a source that is not in the window, so the palette
            // signal below does not carry settings for something that is not shown.
            it.value() = tag_s3DSourceControls();
        } else {
            const tag_s3DSourceControls& S = it.value();
            for (C3DObject* pSurface : objects.lstSurfaces) {
                pSurface->show(S.bSurfaceShown);
                // Only meshes take an opacity and a colour here; other surface objects get just
                // their visibility and modes.
                if (auto* pMesh = qobject_cast<C3DMesh*>(pSurface)) {
                    pMesh->setOpacity(float(S.nSurfaceOpacity) / 100.0f);
                    if (S.oColor.isValid()) {
                        float rgb[3];
                        colour(S.oColor, rgb);
                        pMesh->setFaceSetColor(rgb);
                    }
                }
                pSurface->setDrawMode(static_cast<drawmode>(S.nDrawMode));
                pSurface->setShadeMode(static_cast<shademode>(S.nShadeMode));
            }
            if (objects.pVolume)
                applyVolume(objects.pVolume, S);
        }
        if (!bSuppressSelection && nRow != m_pKeyFrameListBox->currentRow()) {
            // Signals are held back so that this selection does not reach the slots connected to
            // the list. The former state is put back afterwards, since the signals may have been
            // blocked already.
            const bool bWas = m_pKeyFrameListBox->blockSignals(true);
            m_pKeyFrameListBox->setCurrentItem(m_pKeyFrameListBox->item(nRow));
            m_pKeyFrameListBox->blockSignals(bWas);
        }
        if (pManager)
            for (auto organ = oFrame.m_oOrgansVisibility.cbegin(); organ != oFrame.m_oOrgansVisibility.cend(); ++organ)
                pManager->updateMeshVisibility(organ.key(), organ.value());
        if (c.m_bOrgansVisible) {
            applyModes(pScene, PLConstants::_3DORGANS,
                       {c.m_bOrganDrawVertices, c.m_bOrganDrawWireFrame, c.m_bOrganDrawSolid, c.m_bOrganDrawSolidWireFrame},
                       {c.m_bOrganShadeBox, c.m_bOrganShadeSmoothSolid, c.m_bOrganShadeLIT, c.m_bOrganShadeSmoothLIT});
            pWindow->updateMeshCheckStatus();
        }
        pWindow->signalUpdate3DToolsPalette(oFrame, false);
    }
    // The slices are marked before the refresh is asked for, because the new pose and visibility
    // have changed what they show.
    pScene->setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
    pScene->refreshSliceViews();
    pScene->update();
}

// One button starts and stops. While it reads "Stop", a click comes in through the events served
// by the running loop, so it only raises m_bStopRequested and returns; the loop looks for a stop
// before each frame.
void CHX3DAnimationDlg::onClickPlayButton()
{
    if (m_pPlayButton->text().contains(QLatin1String("Stop"))) {
        m_bStopRequested = true;
        return;
    }
    // Recording hands the same flag to its AnimatingScope, so a play cannot start on top of a
    // running recording either.
    if (m_bAnimating)
        return;
    // Cleared at the start, so that a stop left over from an earlier run does not end this one at
    // its first frame.
    m_bStopRequested = false;
    if (getKeyFrameCount() < 2) {
        information(tr("Animation requires two or more keyframes."));
        return;
    }
    CHXSSequenceWindow* pWindow = activeSequenceWindowWith3DScene();
    if (!pWindow)
        return;
    const QPointer<C3DScene> pScene = pWindow->get3DScene();
    if (pScene->isAnimationEnabled())
        pScene->stopAnimation();
    if (pScene->isAutoRotationOn())
        pScene->stopAutoRotation();
    // From here on boundScene() and the frame code work on the window that was active at the
    // click.
    m_pSequenceWindow = pWindow;
    // A guarded pointer of its own for the step after the play: while events run, the plug-in's
    // slots can bind m_pSequenceWindow to another window or to none, and the window itself can go
    // away.
    const QPointer<CHXSSequenceWindow> pBound = pWindow;
    {
        // The scopes end in reverse order of their declaration: view flags, cursor, button and,
        // last, the animating flags. This also holds when the play ends early.
        hxanimation::AnimatingScope animating(&m_bAnimating, &m_bStopRequested);
        hxanimation::ButtonStateScope button(m_pPlayButton, QStringLiteral("   Stop"),
                                             QStringLiteral(":/Resource/stop_blue.xpm"), tr(" Stop Playing "),
                                             QStringLiteral("   Play"), QStringLiteral(":/Resource/play_green.xpm"),
                                             tr("Play the currently defined key frame animation"));
        CHXProcess::disableUserInteraction(false);
        hxanimation::WaitCursorScope cursor;
        // The view plays from here on, and its window refuses to close, before the first turn of
        // events: a close taken there would free the window the play is about to use, and this
        // dialog with it when the dialog belongs to that window.
        hxanimation::ViewFlagsScope viewFlags(pScene, false);
        hxtoolkit::processEvents();
        playKeyFrameAnimation();
    }
    // Sent once the scopes have ended, and only if the window outlived the play.
    if (pBound)
        pBound->signalUpdate3DToolsPalette(SSpKeyFrameAttributes(), true);
    CHXProcess::disableUserInteraction(false);
}

// Applies the generated frames in order. The loop has no wait of its own, so the pace follows from
// how long each frame takes to apply and draw.
void CHX3DAnimationDlg::playKeyFrameAnimation()
{
    hxanimation::LongProcessScope process(0, HXS_LONGPROCESS_ANIMATION_PLAYBACK, false);
    generateAnimationFrames();
    const QPointer<CHXSSequenceWindow> pWindow = m_pSequenceWindow;
    const int n = m_oAnimationFrames.size();
    // Counts the key frames already passed, which is the list row to select. It is 0 for the first
    // frame and 1 from then up to and including the second key frame, so the list shows the key
    // frame that the view is moving towards.
    int nMarked = 0;
    for (int i = 0; i < n; ++i) {
        bool bAborted = false;
        CHXProcess::setProcessMessage(tr("Playing [%1 of %2] frames.").arg(i + 1).arg(n), &bAborted);
        hxtoolkit::processEvents();
        // The abort check processes events too: the scene is looked up only after it.
        const bool bStop = CHXProcess::isProcessAborted() || shouldStopAnimation();
        C3DScene* pScene = pWindow ? boundScene() : nullptr;
        // Leaving the 3D view or losing its window ends the play in the same way as a stop
        // request.
        if (bStop || !pScene || !pScene->isVisible())
            break;
        const SSpKeyFrameAttributes& oFrame = m_oAnimationFrames.at(i);
        setKeyFrameAttributesTo3DView(oFrame, nMarked, false);
        if (oFrame.m_bKeyFrame)
            ++nMarked;
    }
}
