// The source actions of a 3D scene's context menu: copying the window's own source voxels or
// surfaces to the 3D clipboard, pasting another window's results, and clearing pasted or imported
// results. They act on the active data window.

#include "hxcore/view3d/C3DScene.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/scene3d/C3DROIMeasurementManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/View3DWindowAccess_p.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QAction>
#include <QMenu>

namespace {

// The menu actions are found by comparing their text with these constants, both when the menu
// opens and when an action fires, so each constant must stay identical to the text of its QAction.
const QString kCopyVoxels = QStringLiteral("Copy source voxels");
const QString kCopySurface = QStringLiteral("Copy source surface");
const QString kPaste = QStringLiteral("Paste source results");
const QString kClearPasted = QStringLiteral("Clear pasted sources");
const QString kClearImported = QStringLiteral("Clear imported sources");

bool isOriginal(const QString& strName)
{
    return strName.compare(QLatin1String("Original"), Qt::CaseInsensitive) == 0;
}

/// The clipboard prefix of a window: the sequence identifier and ":", empty outside sequences.
QString clipboardPrefix(CHXSChildWindow* pWindow)
{
    CHXSSequenceDataset* pSequence = hxview3d::isSequenceWindow(pWindow) ? hxview3d::sequenceOf(pWindow) : nullptr;
    return pSequence ? pSequence->getSequenceID() + QLatin1Char(':') : QString();
}

} // namespace

// Sets the visibility of the source actions just before the menu opens. Without an active window
// or a scene graph manager it returns early and the actions keep the visibility they had.
void C3DScene::aboutToShowClickMenu()
{
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    C3DSGManager* pManager = get3DSGManager();
    if (!pWindow || !pManager)
        return;
    C3DVolume* pVolume = pManager->get3DVolume();
    const bool bValidVolume = pVolume && pVolume->isValid();
    const bool bHasSources = !pManager->get3DSource().isEmpty();
    const QString strContent = C3DSGManager::getClipboardContentType();
    const QString strPrefix = clipboardPrefix(pWindow);
    // Pasting is offered for a filled clipboard when the content comes from another sequence, or
    // when this window lacks that kind of result itself. With "A1:SourceVoxels" on the clipboard,
    // a window of sequence A1 offers it only while its own volume is missing or invalid, whereas a
    // window of B2 offers it at once. An empty prefix is contained in every string, so outside
    // sequences only the two content tests can allow it.
    const bool bPaste = !C3DSGManager::getObjectsFromClipboard().isEmpty() &&
                        (!strContent.contains(strPrefix) ||
                         (strContent.contains(QLatin1String("SourceVoxels")) && !bValidVolume) ||
                         (strContent.contains(QLatin1String("SourceSurface")) && !bHasSources));
    // Actions whose text matches none of the constants keep their visibility, so other entries can
    // share this menu.
    for (QAction* pAction : clickMenu()->actions()) {
        const QString strText = pAction->text();
        if (strText == kCopyVoxels)
            pAction->setVisible(bValidVolume);
        else if (strText == kCopySurface)
            pAction->setVisible(bHasSources);
        else if (strText == kPaste)
            pAction->setVisible(bPaste);
        else if (strText == kClearPasted)
            pAction->setVisible(pManager->getNumberOfPastedSources() > 0);
        else if (strText == kClearImported)
            pAction->setVisible(pManager->getNumberOfImportedSources() > 0);
    }
}

// Dispatches on the text of the action; any other action falls through without effect. The
// validity tests are repeated here, so a copy or paste whose objects have gone since the menu
// opened does nothing.
void C3DScene::onRightClickMenu(QAction* pAction)
{
    CHXSChildWindow* pWindow = hxview3d::activeWindow();
    C3DSGManager* pManager = get3DSGManager();
    CHXSToolInfo* pInfo = pWindow ? hxview3d::toolInfo(pWindow) : nullptr;
    if (!pAction || !pWindow || !pManager || !pInfo)
        return;
    S3DControls* pControls = pInfo->get3DControls();
    QMap<QString, tag_s3DSourceControls>& mapControls = pControls->m_oSourceControls;
    const QString strText = pAction->text();
    const QString strPrefix = clipboardPrefix(pWindow);
    if (strText == kCopyVoxels) {
        C3DVolume* pVolume = pManager->get3DVolume();
        if (!pVolume || !pVolume->isValid())
            return;
        // The record is copied by value, so the switches turned off below affect the clipboard
        // copy and not the window's own controls. The operator[] inserts a default record if
        // "Original" has none.
        tag_s3DSourceControls oCopy = mapControls[QStringLiteral("Original")];
        oCopy.bSurfaceGroupEnabled = false;
        oCopy.bVoxelSizeEnabled = false;
        oCopy.bSmoothingEnabled = false;
        C3DSGManager::copyObjectsToClipboard({pVolume}, strPrefix + QStringLiteral("SourceVoxels"), &oCopy);
    } else if (strText == kCopySurface) {
        const QList<C3DObject*> lstSources = pManager->get3DSource();
        if (lstSources.isEmpty())
            return;
        // Surfaces travel with their volume group switched off, the counterpart of the voxel copy,
        // which switches the surface group off.
        tag_s3DSourceControls oCopy = mapControls[QStringLiteral("Original")];
        oCopy.bVolumeGroup = false;
        C3DSGManager::copyObjectsToClipboard(lstSources, strPrefix + QStringLiteral("SourceSurface"), &oCopy);
    } else if (strText == kPaste) {
        if (C3DSGManager::getObjectsFromClipboard().isEmpty())
            return;
        pasteSources(pWindow);
    } else if (strText == kClearPasted || strText == kClearImported) {
        const bool bImported = strText == kClearImported;
        if (bImported) {
            pManager->removeAllImportedObjects();
            if (C3DROIMeasurementManager* pMeasurements = C3DROIMeasurementManager::get3DROIMeasurementManager())
                if (hxview3d::isSequenceWindow(pWindow) && hxview3d::sequenceOf(pWindow))
                    pMeasurements->deleteAll3DROIMeasurementRecords(hxview3d::sequenceOf(pWindow)->getSequenceID());
            pManager->inform3DROIChanged();
        } else {
            pManager->removeAllPastedObjects();
        }
        // Drops the control records of the results just removed. Clearing imported results erases
        // the keys that contain "Import", clearing pasted ones erases the keys that don't, and
        // "Original" survives both. The iterator advances through the return value of erase(),
        // because the erased one is no longer valid.
        for (auto it = mapControls.begin(); it != mapControls.end();) {
            if (!isOriginal(it.key()) && it.key().contains(QLatin1String("Import")) == bImported)
                it = mapControls.erase(it);
            else
                ++it;
        }
        // The current source may have been one of the erased entries, so the selection returns to
        // the window's own results before the tools are updated from it.
        pControls->m_strCurrentSource = QStringLiteral("Original");
        hxview3d::signalUpdate3DVolumeTools(pWindow);
        hxview3d::set3DToolButtonsStates(pWindow);
        afterSourceChange(pWindow);
    }
}

// Expects a window with tool info and a filled clipboard, both checked by onRightClickMenu(). The
// clipboard's content type becomes the key of the pasted entry in the source controls.
void C3DScene::pasteSources(CHXSChildWindow* pWindow)
{
    C3DSGManager* pManager = get3DSGManager();
    S3DControls* pControls = hxview3d::toolInfo(pWindow)->get3DControls();
    const QString strContent = C3DSGManager::getClipboardContentType();
    // One entry per content type: a second paste of the same results is logged and refused. For
    // "A1:SourceVoxels" the message names the part before the colon, "A1".
    if (pControls->m_oSourceControls.contains(strContent)) {
        if (CHXSLog* pLog = getLogObject())
            pLog->log(QStringLiteral("Scene already contains source results from sequence %1.")
                          .arg(strContent.section(QLatin1Char(':'), 0, 0)),
                      QString(), 0, QString(), 3, false);
        return;
    }
    pManager->pasteObjectsFromClipboard();
    // The record is stored before its key becomes the current source, so the tool update that
    // follows finds the pasted controls under that key.
    pControls->m_oSourceControls[strContent] = *C3DSGManager::getClipboardSourceControls();
    pControls->m_strCurrentSource = strContent;
    hxview3d::signalUpdate3DVolumeTools(pWindow);
    pControls->m_bMeasureEnabled = true;
    if (hxview3d::isSequenceWindow(pWindow)) {
        CHXSSequenceWindow* pSequenceWindow = hxview3d::asSequenceWindow(pWindow);
        hxview3d::updateDatabase(pSequenceWindow);
        hxview3d::update3DToolButtonsStates(pSequenceWindow, pControls);
    }
    afterSourceChange(pWindow);
}

// The slice display lists are rebuilt before the slice views are refreshed, so that these show the
// changed set of sources; the 3D view is repainted last.
void C3DScene::afterSourceChange(CHXSChildWindow* pWindow)
{
    Q_UNUSED(pWindow)
    createSliceDisplayLists();
    refreshSliceViews();
    update();
}
