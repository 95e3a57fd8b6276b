// Keeping the 3D views of the shown sequence windows in step: camera rotation, translation and
// view mode, resets and viewing distance, the auto-rotate buttons, and the colour scale of the
// reconstructed source volumes.

#include "hxcore/view3d/C3DScene.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <algorithm>

namespace {

// The callers take the first entry as the active window and treat an empty list as having no
// active 3D view.
QList<CHXSSequenceWindow*> activeList()
{
    return hxview3d::sequenceWindowsWithVisible3DView(false);
}

QList<CHXSSequenceWindow*> shownList()
{
    return hxview3d::sequenceWindowsWithVisible3DView(true);
}

// The windows an operation reaches: all shown 3D views if the user has synchronised them,
// otherwise just the active one.
QList<CHXSSequenceWindow*> synchronisedList()
{
    return CHXProcess::is3DViewSynchronizedInAllDisplayed3DSequences() ? shownList() : activeList();
}

/// The record of the window's current source; null without one.
tag_s3DSourceControls* currentRecord(CHXSSequenceWindow* pWindow)
{
    // Null results only from a missing window or missing tool info, because operator[] inserts a
    // default record for a source without one. The pointer leads into the window's map and must
    // not be kept once that entry is erased.
    CHXSToolInfo* pInfo = pWindow ? hxview3d::toolInfo(pWindow) : nullptr;
    if (!pInfo)
        return nullptr;
    S3DControls* pControls = pInfo->get3DControls();
    return &pControls->m_oSourceControls[pControls->m_strCurrentSource];
}

/// The window takes part in a colour-scale operation: same unit and source voxels present.
bool takesPart(CHXSSequenceWindow* pWindow, const QString& strUnit)
{
    C3DScene* pScene = hxview3d::scene(pWindow);
    tag_s3DSourceControls* pRecord = currentRecord(pWindow);
    return pScene && pRecord && pScene->getDisplayPhotonUnit() == strUnit && pRecord->bVolumeGroup;
}

// Brings a window in line with a changed record. All slices are marked dirty before the display
// lists are rebuilt and the slice views refreshed, since the colours change for objects that
// haven't changed themselves.
void refreshColourScale(CHXSSequenceWindow* pWindow)
{
    hxview3d::set3DVolumeStates(pWindow);
    if (C3DScene* pScene = hxview3d::scene(pWindow)) {
        pScene->clearAllSourceSelections();
        pScene->update();
        pScene->setAllObjectSlicesDirty(C3DScene::ALL_SLICE_VIEWS, true);
        pScene->createSliceDisplayLists();
        pScene->refreshSliceViews();
    }
}

// Informs only: the colour-scale operation goes on afterwards and skips the windows whose unit
// differs from the active one.
void reportMixedUnits(QWidget* pParent)
{
    if (C3DScene::checkUnitStatusofResults())
        return;
    if (CHXSLog* pLog = getLogObject())
        pLog->log(QStringLiteral("Units of loaded sequence results are not unique"), QString(), 0, QString(), 3, false);
    CHXSMessageBox::information(pParent, QString(), QStringLiteral("The units of results are not same for all displayed sequences."),
                                QString(), QString(), QString(), 0, -1);
}

} // namespace

// Copies view direction, rotation and translation from the active scene to the others. With bForce
// all shown windows follow, whatever the synchronisation setting says.
void C3DScene::on3DViewSynchronize(bool bForce)
{
    const QList<CHXSSequenceWindow*> lstActive = activeList();
    if (lstActive.isEmpty())
        return;
    C3DScene* pActive = hxview3d::scene(lstActive.first());
    if (!pActive)
        return;
    const Vec3f oTranslation = pActive->getTranslationVector();
    const unitquaternion oRotation = pActive->getCurrentQuaternion();
    const int nView = pActive->getViewDirection();
    for (CHXSSequenceWindow* pWindow : bForce ? shownList() : synchronisedList()) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        if (!pScene || pScene == pActive)
            continue;
        // The direction is set before rotation and translation, so the values copied from the
        // active scene are the last ones applied.
        if (pScene->getViewDirection() != nView)
            pScene->setViewDirection(nView);
        pScene->rotate(oRotation);
        pScene->setTranslation(oTranslation.x, oTranslation.y, oTranslation.z);
        pScene->update();
    }
}

void C3DScene::onResetAll3DView()
{
    for (CHXSSequenceWindow* pWindow : synchronisedList())
        if (C3DScene* pScene = hxview3d::scene(pWindow)) {
            pScene->onResetViewToDefault();
            pScene->update();
        }
}

// Two passes: the first finds the longest box diagonal of all windows, the second hands it to each
// scene, so that objects of equal size can be compared. Boxes of 3 x 4 x 12 and 6 x 8 x 0 have
// diagonals 13 and 10, and both scenes receive 13.
void C3DScene::onResetAllToSameSynchronizedScale()
{
    const QList<CHXSSequenceWindow*> lstWindows = synchronisedList();
    double d = 0.0;
    for (CHXSSequenceWindow* pWindow : lstWindows)
        if (C3DScene* pScene = hxview3d::scene(pWindow)) {
            const Coord3d a = pScene->getBoxMin(), b = pScene->getBoxMax();
            d = std::max(d, Vec3f(b.x - a.x, b.y - a.y, b.z - a.z).length());
        }
    for (CHXSSequenceWindow* pWindow : lstWindows)
        if (C3DScene* pScene = hxview3d::scene(pWindow)) {
            pScene->resetToSameSynchronizedScale(d);
            pScene->update();
        }
}

bool C3DScene::isAutoRotationOn()
{
    const QList<CHXSSequenceWindow*> lstActive = activeList();
    if (!lstActive.isEmpty())
        return hxview3d::isAutoRotationOn(lstActive.first());
    // The active window may be a sequence window whose 3D view is not the current tab.
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    return pWindow && hxview3d::isSequenceWindow(pWindow) && hxview3d::isAutoRotationOn(hxview3d::asSequenceWindow(pWindow));
}

// Acts only if the active window is a sequence window that is rotating. The status is cleared on
// that window, while the rotation itself is stopped on this scene.
void C3DScene::stopAutoRotation()
{
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    if (!pWindow || !hxview3d::isSequenceWindow(pWindow))
        return;
    CHXSSequenceWindow* pSequenceWindow = hxview3d::asSequenceWindow(pWindow);
    if (!hxview3d::isAutoRotationOn(pSequenceWindow))
        return;
    hxview3d::setAnimationStatus(pSequenceWindow, false);
    startAutoRotate(false);
}

// Passes this scene's animation state to the other synchronised windows; the active window is left
// out.
void C3DScene::updateSynchronizedAutoRotateBtnUIState()
{
    const QList<CHXSSequenceWindow*> lstActive = activeList();
    CHXSSequenceWindow* pActive = lstActive.isEmpty() ? nullptr : lstActive.first();
    for (CHXSSequenceWindow* pWindow : synchronisedList())
        if (pWindow != pActive)
            hxview3d::setAnimationStatus(pWindow, isAnimationEnabledOrPaused());
}

// True if all shown scenes use the same photon unit, which includes having one scene or none.
// Windows without a scene are ignored.
bool C3DScene::checkUnitStatusofResults()
{
    const QList<CHXSSequenceWindow*> lstWindows = shownList();
    QString strFirst;
    bool bFirst = true;
    for (CHXSSequenceWindow* pWindow : lstWindows) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        if (!pScene)
            continue;
        if (bFirst) {
            strFirst = pScene->getDisplayPhotonUnit();
            bFirst = false;
        } else if (pScene->getDisplayPhotonUnit() != strFirst) {
            return false;
        }
    }
    return true;
}

// Returns the volumes' colours to the preferred table, a linear scale and full-range limits.
// Aggregated, all participating windows share one range; otherwise each gets the range of its own
// volume.
void C3DScene::onResetColorScaleInAllSynchronizedWindow(bool bAggregated)
{
    const QList<CHXSSequenceWindow*> lstActive = activeList();
    if (lstActive.isEmpty())
        return;
    CHXSSequenceWindow* pActive = lstActive.first();
    const QString strUnit = hxview3d::scene(pActive) ? hxview3d::scene(pActive)->getDisplayPhotonUnit() : QString();
    const SDefaultColorbar oDefault = CHXPreference::getDefaultColorBar();
    // The lower limit is a fraction of the volume's maximum: a maximum of 400 with a fraction of
    // 0.1 gives 40. Without a volume both limits are 0.
    auto candidates = [](CHXSSequenceWindow* pWindow, float& fMax, float& fMin) {
        C3DVolume* pVolume = hxview3d::volume(pWindow);
        fMax = pVolume ? pVolume->getAttribMaxValue() : 0.0f;
        fMin = pVolume ? fMax * pVolume->getColorScaleMinPercentage() : 0.0f;
    };
    float fMax = 0.0f, fMin = 1e8f;
    const QList<CHXSSequenceWindow*> lstShown = shownList();
    if (bAggregated) {
        bool bFirst = true;
        for (CHXSSequenceWindow* pWindow : lstShown) {
            if (!takesPart(pWindow, strUnit))
                continue;
            float a = 0.0f, b = 0.0f;
            candidates(pWindow, a, b);
            // The shared range runs from the smallest lower limit to the largest maximum. Windows
            // with 5 to 100 and 40 to 400 both end up with 5 to 400. The first participant sets
            // both values, so the starting values never enter the result.
            fMax = bFirst ? a : std::max(fMax, a);
            fMin = bFirst ? b : std::min(fMin, b);
            bFirst = false;
        }
    }
    reportMixedUnits(this);
    for (CHXSSequenceWindow* pWindow : lstShown) {
        if (!takesPart(pWindow, strUnit))
            continue;
        float a = fMax, b = fMin;
        if (!bAggregated)
            candidates(pWindow, a, b);
        // The table, direction and log switches go first and the limits are written into the
        // record afterwards, so nothing these calls do to the limits can persist.
        hxview3d::onClickReverseColorMapCheck(pWindow, oDefault.m_bVolumeTableReverse);
        hxview3d::onSelChangeColorTableCombo(pWindow, oDefault.m_nVolumeTableType, 0.0f, 1.0f);
        hxview3d::onClick3DLogScaleCheckBox(pWindow, false);
        tag_s3DSourceControls* pRecord = currentRecord(pWindow);
        // The floor follows the lower limit only when each window has its own range; an aggregated
        // reset leaves it as it was.
        if (!bAggregated)
            pRecord->dColorScaleFloor = b;
        pRecord->dPaletteMax = a;
        pRecord->dPaletteMin = b;
        refreshColourScale(pWindow);
    }
    // Reactivates the window that was active on entry, remembered before the loop worked through
    // the others.
    hxview3d::setActivated(pActive);
    hxview3d::set3DVolumeStates(pActive);
}

// Transfers the colour settings of the active window's current source to every shown window with
// the same unit, provided that both records have their volume group on.
void C3DScene::onApplyColorScaleToAllSynchronizedWindows()
{
    const QList<CHXSSequenceWindow*> lstActive = activeList();
    if (lstActive.isEmpty())
        return;
    CHXSSequenceWindow* pActive = lstActive.first();
    const QString strUnit = hxview3d::scene(pActive) ? hxview3d::scene(pActive)->getDisplayPhotonUnit() : QString();
    tag_s3DSourceControls* pSource = currentRecord(pActive);
    if (!pSource)
        return;
    // A copy by value, because the loop also changes records and the active window may be among
    // the shown ones; all windows must receive the same settings.
    const tag_s3DSourceControls S = *pSource;
    reportMixedUnits(this);
    for (CHXSSequenceWindow* pWindow : shownList()) {
        C3DScene* pScene = hxview3d::scene(pWindow);
        tag_s3DSourceControls* D = currentRecord(pWindow);
        if (!pScene || !D || pScene->getDisplayPhotonUnit() != strUnit || !S.bVolumeGroup || !D->bVolumeGroup)
            continue;
        hxview3d::onClick3DLogScaleCheckBox(pWindow, S.bLogScale);
        hxview3d::onClickReverseColorMapCheck(pWindow, S.bReversed);
        hxview3d::onSelChangeColorTableCombo(pWindow, S.nColorTable, S.fColorLow, S.fColorHigh);
        D->bLogScale = S.bLogScale;
        D->bReversed = S.bReversed;
        D->nColorTable = S.nColorTable;
        D->fColorLow = S.fColorLow;
        D->fColorHigh = S.fColorHigh;
        // Lowers the target's floor where needed so that it lies above neither new limit, and
        // never raises it. With limits 4 to 100, a floor of 10 becomes 4 and a floor of 2 stays.
        if (S.dPaletteMin < D->dColorScaleFloor)
            D->dColorScaleFloor = S.dPaletteMin;
        if (S.dPaletteMax < D->dColorScaleFloor)
            D->dColorScaleFloor = S.dPaletteMax;
        D->dPaletteMax = S.dPaletteMax;
        D->dPaletteMin = S.dPaletteMin;
        refreshColourScale(pWindow);
    }
    hxview3d::setActivated(pActive);
}
