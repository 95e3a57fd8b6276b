// The main menu bar: the refresh of each menu before it opens, the recent files, the plug-in
// menu items and the Window menu.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "hxcore/roi/ROIManager.h"
#include "activity/HXSActivityWindow.h"
#include "clickinfo/HXSClickPalette.h"
#include "toolpalette/HXSToolPalette.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "dialogs/CHXSImageInfoDialog.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <algorithm>

namespace {

// Brings the menus up to date just before they open, and carries out choices from the recent files
// and Window menus. The onShow handlers read the active child window, its dataset or sequence and
// the settings, then enable, tick, hide or rename actions that are looked up by name. The Window
// menu is rebuilt behind its first six items on each opening, and the text of an entry is the link
// back to its window: activateChild() and activateOtherWindows() find their target from it. A
// change to how entries are worded therefore has to be made on both sides.
bool noSequenceLoading()
{
    return !CHXPreference::isSequenceLoading(nullptr);
}

// A name without an action is passed over quietly, so a misspelt name shows up only as an item
// that does not change.
void setEnabledByName(const char* pszName, bool bEnabled)
{
    if (QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName)))
        pAction->setEnabled(bEnabled);
}

/// A window counts as shown when it is visible, or minimised and not hidden.
bool isShown(const QWidget* pWindow)
{
    return pWindow && (pWindow->isVisible() || (pWindow->isMinimized() && !pWindow->isHidden()));
}

/// "ROI Properties" is enabled while the active data window shows ROIs (a sequence window: any of
/// its datasets; an image window: its own, while it is visible); ticked exactly when it is enabled
/// and the ROI Properties window is shown. Returns the tick.
bool roiPropertiesItemState(CHXSChildWindow* pActive, QWidget* pPropertiesWnd)
{
    bool bRois = false;
    if (pActive && pActive->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
        // One dataset with ROIs is enough, so the search stops at the first. A missing sequence
        // gives an empty list and leaves the item disabled.
        for (CHXSDataset* pDataset : pSequence ? pSequence->getDatasets() : QList<CHXSDataset*>()) {
            if (pDataset && pDataset->hasROIData()) {
                bRois = true;
                break;
            }
        }
    } else if (pActive) {
        CHXSDataset* pDataset = pActive->getDataset();
        bRois = pDataset && pDataset->hasROIData() && pActive->isVisible();
    }
    // The enabling happens here as a side effect, while the tick is returned for the caller to set
    // with setViewItem().
    setEnabledByName("ROI Properties", bRois);
    return bRois && isShown(pPropertiesWnd);
}

/// The scene-graph manager of the active sequence window when it shows its "3D View" tab with a
/// 3D ROI under the transform tool; null otherwise.
C3DSGManager* managerWith3DROIUnderTool(CHXSChildWindow* pActive)
{
    if (!pActive || !pActive->getIsSequenceWindow() || pActive->getCurrentTabName() != QLatin1String("3D View"))
        return nullptr;
    C3DSGManager* pManager = pActive->get3DSGManager();
    return pManager && pManager->getTransformed3DROI() ? pManager : nullptr;
}

/// A checkable item of the View menu, checked as given.
void setViewItem(const char* pszName, bool bChecked)
{
    // A tick shows only on a checkable action, so the action is made checkable before it is
    // checked.
    if (QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName))) {
        pAction->setCheckable(true);
        pAction->setChecked(bChecked);
    }
}

// Without an active user or settings the advanced options count as off, which hides the 3D items
// of the Import and Export menus.
bool advancedOptionsOn()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    return CHXPreference::getActiveUser() && pSettings && pSettings->isAdvancedOptionChecked();
}

} // namespace

// Sets Save, Save As and the 3D items of the Import and Export submenus before the File menu
// opens. Whether those 3D items are visible is decided later, by the handlers of the two submenus.
void CHXSMainMenu::onShowFileMenu()
{
    CHXSChildWindow* pActive = getActiveChildWindow();
    bool bSave = false;
    // The 3D items act on a window whose sequence has a 3D scene: a structured-light sequence, a
    // 3D-scene sequence or a CT sequence.
    bool b3D = false;
    if (pActive) {
        CHXSSequenceDataset* pSequence = pActive->getIsSequenceWindow() ? pActive->getSequenceDataset() : nullptr;
        CHXSDataset* pDataset = pActive->getIsSequenceWindow() ? nullptr : pActive->getDataset();
        // An image window on a member of a sequence is treated as the sequence. If image 2 is open
        // and unchanged but image 5 was modified, Save is still enabled.
        if (pDataset && pDataset->isPartOfSequence())
            pSequence = pDataset->getSequenceDataset();
        if (pSequence) {
            CHXSSequenceWindow* pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
            b3D = pSequence->isSLASequence() || (pSequenceWindow && pSequenceWindow->is3DSceneOnlySequence())
                  || pSequence->isCTSequence(false);
            // The sequence's own changes (an edited list of clicks) count as much as its members'.
            bSave = pSequence->isModified();
            // Stops at the first modified member, and does not look at any when the sequence
            // itself is already modified.
            for (CHXSDataset* pMember : pSequence->getDatasets()) {
                if (bSave)
                    break;
                bSave = pMember && pMember->isModified();
            }
            bSave = bSave || pSequence->areBTOMResultFilesModified() || pSequence->areSpectralResultFilesModified();
        } else if (pDataset) {
            bSave = pDataset->isModified();
        }
    }
    setEnabledByName("Save", bSave);
    // Save As needs no modification, just an active window and no sequence still loading.
    setEnabledByName("Save As", pActive && noSequenceLoading());
    C3DMesh* pMesh = pActive ? pActive->get3DMesh() : nullptr;
    C3DVolume* pVolume = pActive ? pActive->get3DVolume() : nullptr;
    const bool bIdle = noSequenceLoading();
    // Items are recognised by a part of their text, whatever its case, so rewording them in the
    // menu breaks the match. Other items in the submenu keep their state.
    const auto setItems = [&](const char* pszMenu, bool bSurface, bool bVoxels) {
        if (QMenu* pMenu = getMenu(QString::fromLatin1(pszMenu))) {
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->text().contains(QLatin1String("3D Surface"), Qt::CaseInsensitive))
                    pAction->setEnabled(bSurface);
                else if (pAction->text().contains(QLatin1String("3D Voxels"), Qt::CaseInsensitive))
                    pAction->setEnabled(bVoxels);
            }
        }
    };
    // Importing needs the mesh or volume object to exist, while exporting also needs it to be
    // valid, that is, to have something to write. Both wait until no sequence is loading.
    setItems("Import", b3D && pMesh && bIdle, b3D && pVolume && bIdle);
    setItems("Export", b3D && pMesh && pMesh->isValid() && bIdle, b3D && pVolume && pVolume->isValid() && bIdle);
    abouToShowToolPluginMenuItem();
}

// Shows the 3D items to users with advanced options. This sets visibility alone; whether a visible
// item is enabled was settled by onShowFileMenu().
void CHXSMainMenu::onShowImportMenu()
{
    if (QMenu* pMenu = getMenu(QStringLiteral("Import"))) {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->text().contains(QLatin1String("3D Surface"), Qt::CaseInsensitive)
                || pAction->text().contains(QLatin1String("3D Voxels"), Qt::CaseInsensitive))
                pAction->setVisible(advancedOptionsOn());
        }
    }
}

// Hides the entries that do not apply to the active window. With no active window, or one without
// a dataset, the DICOM entry stays visible.
void CHXSMainMenu::onShowExportMenu()
{
    QMenu* pMenu = getMenu(QStringLiteral("Export"));
    if (!pMenu)
        return;
    CHXSChildWindow* pActive = getActiveChildWindow();
    bool bDicomVisible = true;
    if (pActive && pActive->getIsSequenceWindow()) {
        CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
        auto* pSeqWindow = qobject_cast<CHXSSequenceWindow*>(pActive);
        // Overview result sequences and sequences with just a 3D scene offer no DICOM export. A
        // null sequence or a failed cast does not hide the entry.
        bDicomVisible = !(pSequence && pSequence->isTransIllumOverviewResultSequence())
                        && !(pSeqWindow && pSeqWindow->is3DSceneOnlySequence());
    } else if (pActive && pActive->getDataset()) {
        CHXSDataset* pDataset = pActive->getDataset();
        // For a single image, the results of image math, spectral unmixing, accumulation and the
        // transillumination overview are excluded.
        bDicomVisible = !(pDataset->isTransIllumOverviewResultDataset() || pDataset->isImageMathResultDataset()
                          || pDataset->isSpecUnmixResultDataset() || pDataset->isImageAccumulatedDataset());
    }
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->text().contains(QLatin1String("3D Surface"), Qt::CaseInsensitive)
            || pAction->text().contains(QLatin1String("3D Voxels"), Qt::CaseInsensitive))
            pAction->setVisible(advancedOptionsOn());
        else if (pAction->text().contains(QLatin1String("Image/Sequence As DICOM"), Qt::CaseInsensitive))
            pAction->setVisible(bDicomVisible);
    }
}

// Image Labels needs an open data window and must not interfere with work in progress: it is held
// back while closing is not allowed, while the active window is being acquired, and while the
// label dialog is in session.
void CHXSMainMenu::onShowEditMenu()
{
    CHXSApplication* pApp = getApp();
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    // The label dialog that is labelling an acquisition already takes no second command.
    const auto* pLabelDialog = qobject_cast<const CHXSImageInfoDialog*>(m_pImageInfoDlg.data());
    const bool bLabels = pWorkSpace && pWorkSpace->count(false) > 0 && pApp && pApp->getActiveChildWindow()
                         && !(pLabelDialog && pLabelDialog->isDialogInSession());
    setEnabledByName("Image Labels", bLabels && CHXUtilityFns::canClose() && !isActiveWindowBeingAcquired());
    setEnabledByName("Preferences", !CHXPreference::isLaunchedForBackgroundAcquisition());
}

// Ticks each View item according to whether its window is shown now, so a window closed by other
// means than the menu loses its tick at the next opening.
void CHXSMainMenu::onShowViewMenu()
{
    CHXSApplication* pApp = getApp();
    CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr;
    setViewItem("Tool Palette", pPalette && pPalette->isVisible());
    setViewItem("Tool Bar", pApp && pApp->getToolBar() && pApp->getToolBar()->isVisible());
    CHXSActivityWindow* pActivity = pApp ? pApp->getActivityWindow() : nullptr;
    setViewItem("Activity Window", pActivity && pActivity->isVisible());
    CHXSClickPalette* pClickInfo = pApp ? pApp->getClickInfoBrowser() : nullptr;
    setViewItem("Image Information", isShown(pClickInfo));
    CHXSROIMeasurementsDlg* pMeasurements = pApp ? pApp->getMeasurementsWnd() : nullptr;
    const bool bDataWindow = pApp && pApp->getActiveChildWindow();
    // The measurements window can be up without a data window; the tick is then withheld, in step
    // with the item being disabled below.
    setViewItem("ROI Measurements", bDataWindow && isShown(pMeasurements));
    setEnabledByName("ROI Measurements", bDataWindow);
    // This call also enables or disables the item; its return value is just the tick.
    setViewItem("ROI Properties", roiPropertiesItemState(pApp ? pApp->getActiveChildWindow() : nullptr,
                                                         pApp ? pApp->getRoiPropertiesWnd() : nullptr));
    CHXSChildWindow* pActive = pApp ? pApp->getActiveChildWindow() : nullptr;
    if (pActive && pActive->getIsSequenceWindow()) {
        // Ticked while its dialog is up, also on a tab where the item is disabled.
        CHXS3DROIPropertiesDlg* p3DRoiDialog = pApp->get3DROIPropertiesDlg();
        setViewItem("3D ROI Properties", p3DRoiDialog && p3DRoiDialog->isVisible());
    } else if (QAction* p3DRoi = CHXUtilityFns::getAction(QStringLiteral("3D ROI Properties"))) {
        p3DRoi->setCheckable(true);
    }
    const bool bWindow = pApp && pApp->getActiveChildWindow();
    // Has to come after the tick set from the palette's visibility above, which it overrides: with
    // no data window the item is disabled and should not look ticked.
    if (!bWindow)
        setViewItem("Tool Palette", false);
    update3DROIPropertiesEntry();
    setEnabledByName("Tool Palette", bWindow);
    abouToShowToolPluginMenuItem();
}

void CHXSMainMenu::update3DROIPropertiesEntry()
{
    // "3D ROI Properties" is there while the active sequence window shows its 3D view with a
    // 3D ROI under the transform tool.
    CHXSApplication* pApp = getApp();
    setEnabledByName("3D ROI Properties",
                     managerWith3DROIUnderTool(pApp ? pApp->getActiveChildWindow() : nullptr) != nullptr);
}

// Rebuilds the recent files list from the settings at each opening, so changes made by
// onMRUSelect() or by a change of user appear without further notice. Without an active user the
// count is 0 and a single "None" is shown.
void CHXSMainMenu::onShowMRUMenu()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    QAction* pRecent = CHXUtilityFns::getAction(QStringLiteral("Recent Files"));
    QMenu* pMenu = pRecent ? pRecent->menu() : nullptr;
    if (!pMenu)
        return;
    // Clearing also deletes the earlier entries, which the menu owns, and with them their
    // connections to onMRUSelect().
    pMenu->clear();
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const int nCount = pSettings && CHXPreference::getActiveUser() ? pSettings->getMRUCount() : 0;
    if (nCount > 0) {
        pRecent->setEnabled(true);
        pMenu->setEnabled(true);
        for (int i = 0; i < nCount; ++i) {
            const QString strPath = pSettings->getMRUString(static_cast<unsigned int>(i));
            // The index starts at 0 and the label at 1: the third path becomes "&3 path", with 3
            // as its keyboard shortcut. The path is filled in last, so a percent sign in it is not
            // taken for a placeholder.
            QAction* pItem = pMenu->addAction(tr("&%1 %2").arg(i + 1).arg(strPath));
            // The plain path travels as data, because the text has a number in front and may show
            // an ampersand of the path as a shortcut mark.
            pItem->setData(strPath);
            connect(pItem, SIGNAL(triggered()), this, SLOT(onMRUSelect()));
        }
    } else {
        pMenu->addMenu(tr("None"));
    }
}

// Works through sender(), so it does nothing when called directly and not by an entry's signal.
void CHXSMainMenu::onMRUSelect()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    auto* pItem = qobject_cast<QAction*>(sender());
    if (!pItem)
        return;
    const QString strPath = pItem->data().toString();
    if (QFile::exists(strPath)) {
        // A file that exists but fails to load is reported and stays in the list; an entry is
        // dropped only when its file is missing.
        const ESTATUS eStatus = loadFile(strPath, true, nullptr);
        if (eStatus != HXS_NO_PROBLEM)
            CHXSErrorHandler::errorMessage(this, eStatus, QString());
        return;
    }
    CHXSErrorHandler::errorMessage(this, HXS_FILE_NOT_FOUND, QString());
    if (CHXSSettings* pSettings = CHXPreference::getSettings())
        pSettings->removeMRUString(strPath);
}

// Applies the last state reported by each plug-in to its menu item. The File, View and Tools menus
// call it before opening. Types other than the two handled here are left as they are.
void CHXSMainMenu::abouToShowToolPluginMenuItem()
{
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    CHXSSequenceDataset* pSequence = nullptr;
    if (pActive && pActive->getIsSequenceWindow())
        pSequence = pActive->getSequenceDataset();
    else if (pActive && pActive->getDataset() && pActive->getDataset()->isPartOfSequence())
        pSequence = pActive->getDataset()->getSequenceDataset();
    for (const pluginInfo& oInfo : m_oPluginInfoList) {
        // The action is looked up by the part of the name before the first colon: "Align:Fast"
        // gives "Align". A name without a colon is used whole.
        const int nColon = oInfo.strPluginName.indexOf(QLatin1Char(':'));
        const QString strBase = nColon >= 0 ? oInfo.strPluginName.left(nColon) : oInfo.strPluginName;
        QAction* pAction = CHXUtilityFns::getAction(strBase);
        if (!pAction)
            continue;
        if (oInfo.strPluginType == QLatin1String("Acquisition Plugins")) {
            pAction->setEnabled(oInfo.bIsValid);
        } else if (oInfo.strPluginType == QLatin1String("ToolPlugin")) {
            // The item text alone unless the plug-in's last report asked for the active sequence's
            // name, so a text of an earlier sequence does not stay.
            pAction->setText(oInfo.bAppendSeqID && pSequence
                                 ? oInfo.strPluginName + QStringLiteral(" for ") + pSequence->getSequenceID()
                                 : strBase);
            pAction->setEnabled(oInfo.bIsValid);
        }
    }
}

// ---- Window menu ---------------------------------------------------------------------------------------------

void CHXSMainMenu::refreshWindowCloseItems()
{
    CHXSApplication* pApp = getApp();
    if (pApp && !pApp->getAppClosing() && pApp->getActiveChildWindow()) {
        setEnabledByName("Close", CHXUtilityFns::canClose());
        setEnabledByName("Close All", CHXUtilityFns::canClose());
    }
}

void CHXSMainMenu::onCanCloseChanged()
{
    // A Window menu that is open while closing becomes held back or allowed again (a step starts
    // or ends) shows Close and Close All as they are then, not as they were when it opened; a
    // closed menu sets them when it opens.
    QMenu* pWindowMenu = getMenu(QStringLiteral("Window"));
    if (pWindowMenu && pWindowMenu->isVisible())
        refreshWindowCloseItems();
}

// Rebuilds the variable part of the Window menu: numbered sequence windows, numbered image windows
// in order of caption, then the Other Windows submenu. The first six actions are fixed, so adding
// or removing a fixed item means changing the 6 here and in windowMenuEntryTexts().
void CHXSMainMenu::onShowWindowMenu()
{
    refreshWindowCloseItems();
    QAction* pOtherAction = CHXUtilityFns::getAction(QStringLiteral("Other Windows"));
    QAction* pWindowAction = CHXUtilityFns::getAction(QStringLiteral("Window"));
    QMenu* pWindowMenu = pWindowAction ? pWindowAction->menu() : nullptr;
    QMenu* pOther = pOtherAction ? pOtherAction->menu() : nullptr;
    if (!pWindowMenu || !pOther)
        return;
    pOther->setEnabled(true);
    QList<QAction*> lstActions = pWindowMenu->actions();
    // The tick that choosing one of the fixed items left goes.
    for (int i = 0; i < qMin(6, lstActions.size()); ++i)
        lstActions.at(i)->setChecked(false);
    // With nine actions, those at 8, 7 and 6 go. The submenu's own action is taken out but not
    // deleted, since it belongs to the submenu and is added again at the end. The others are
    // deleted once control is back in the event loop, so an action still in use by a signal stays
    // valid.
    for (int i = lstActions.size() - 1; i >= 6; --i) {
        QAction* pAction = lstActions.at(i);
        pWindowMenu->removeAction(pAction);
        if (pAction != pOther->menuAction())
            pAction->deleteLater();
    }
    pOther->clear();
    // The entries belong to the menu: a menu reports the choice of an action only when the action
    // is not the menu bar's own.
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    CHXSChildWindow* pActive = pWorkSpace ? pWorkSpace->getActiveChildWindow() : nullptr;
    // One count runs through both groups: after two sequence windows the first image entry is "3.
    // ". A sequence window without a dataset gets no entry but still uses up its number.
    int nNumber = 1;
    bool bAppended = false;
    if (pWorkSpace) {
        for (CHXSSequenceWindow* pWindow : pWorkSpace->getSequenceWindowList()) {
            if (pWindow && pWindow->getSequenceDataset()) {
                auto* pEntry = new QAction(QStringLiteral("%1. ").arg(nNumber) + pWindow->getSequenceDataset()->getSequenceName(),
                                           pWindowMenu);
                registerAction(pEntry);
                if (pWindow == pActive) {
                    pEntry->setCheckable(true);
                    pEntry->setChecked(true);
                }
                pWindowMenu->addAction(pEntry);
                bAppended = true;
            }
            ++nNumber;
        }
        if (bAppended)
            pWindowMenu->addSeparator();
        QStringList lstCaptions;
        for (CHXSImageWindow* pWindow : pWorkSpace->getImageWindowList()) {
            if (pWindow && !pWindow->isHidden() && pWindow->getDataset())
                lstCaptions << pWindow->getDataset()->getWindowCaption();
        }
        // The sorting decides the numbers too, so an image's number can change from one opening to
        // the next.
        std::sort(lstCaptions.begin(), lstCaptions.end());
        QString strActiveCaption;
        if (pActive)
            strActiveCaption = pActive->getIsSequenceWindow() && pActive->getSequenceDataset()
                                   ? pActive->getSequenceDataset()->getSequenceName()
                                   : (pActive->getDataset() ? pActive->getDataset()->getWindowCaption() : QString());
        for (const QString& strCaption : lstCaptions) {
            auto* pEntry = new QAction(QStringLiteral("%1. ").arg(nNumber++) + strCaption, pWindowMenu);
            registerAction(pEntry);
            // The list holds captions and not windows, so the active image is recognised by its
            // caption, and images with equal captions are ticked alike.
            if (pActive && strCaption == strActiveCaption) {
                pEntry->setCheckable(true);
                pEntry->setChecked(true);
            }
            pWindowMenu->addAction(pEntry);
        }
        if (!lstCaptions.isEmpty())
            pWindowMenu->addSeparator();
        // Disabled until a widget qualifies, so the submenu cannot be opened empty.
        pOther->setEnabled(false);
        for (const QPointer<QWidget>& pWidget : pWorkSpace->getWidgetList()) {
            if (!pWidget || pWidget->objectName().isEmpty() || !pWidget->isVisible())
                continue;
            const QString strName = pWidget->objectName();
            // Data windows already have their numbered entries above, so they are left out here.
            if (strName.compare(QLatin1String("SequenceWindow"), Qt::CaseInsensitive) == 0
                || strName.compare(QLatin1String("ImageWindow"), Qt::CaseInsensitive) == 0)
                continue;
            registerAction(pOther->addAction(strName));
            pOther->setEnabled(true);
        }
        if (pOther->actions().isEmpty())
            pOther->setEnabled(false);
    }
    // Added outside the workspace block, because the action was removed above and would otherwise
    // be lost when there is no workspace.
    pWindowMenu->addAction(pOther->menuAction());
}

// Lists what follows the six fixed items, in menu order, with an empty string for a separator. It
// reads the menu as last built and does not refresh it.
QStringList CHXSMainMenu::windowMenuEntryTexts() const
{
    QStringList lstTexts;
    QAction* pWindowAction = CHXUtilityFns::getAction(QStringLiteral("Window"));
    QMenu* pWindowMenu = pWindowAction ? pWindowAction->menu() : nullptr;
    if (!pWindowMenu)
        return lstTexts;
    const QList<QAction*> lstActions = pWindowMenu->actions();
    for (int i = 6; i < lstActions.size(); ++i)
        lstTexts << (lstActions.at(i)->isSeparator() ? QString() : lstActions.at(i)->text());
    return lstTexts;
}

// Ticks the chosen item and brings forward the window it names. The name is read back from the
// text that onShowWindowMenu() composed.
void CHXSMainMenu::activateChild(QAction* pAction)
{
    if (CHXProcess::getDisableUserInteraction() || !pAction)
        return;
    if (QMenu* pWindowMenu = getMenu(QStringLiteral("Window"))) {
        // Clearing the ticks first leaves the chosen item as the one ticked entry of the menu.
        for (QAction* pItem : pWindowMenu->actions())
            pItem->setChecked(false);
    }
    pAction->setCheckable(true);
    pAction->setChecked(true);
    const QString strText = pAction->text();
    // Cuts at the first blank, which follows the number, so blanks in the name survive: "3. Mouse
    // A 1" gives "Mouse A 1". A text without a blank names no window.
    const int nBlank = strText.indexOf(QLatin1Char(' '));
    if (nBlank < 0)
        return;
    const QString strName = strText.mid(nBlank + 1);
    CHXSChildWindow* pTarget = nullptr;
    // Sequences are tried first, so a sequence wins over an image with the same name, and the
    // image windows are not searched even if that sequence has no window.
    if (CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strName))
        pTarget = CHXSSequenceWindow::getSequenceWindow(pSequence);
    else
        pTarget = CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strName));
    if (!pTarget)
        return;
    // A minimised window comes back at its size; show() alone leaves it minimised.
    if (pTarget->isMinimized())
        pTarget->showNormal();
    else
        pTarget->show();
    // raise() changes the stacking order, while activateWindow() asks for the keyboard focus; a
    // window brought back needs both.
    pTarget->raise();
    pTarget->activateWindow();
}

// The submenu entries are plain object names, so the chosen text is compared directly, without a
// number to strip. The loop does not stop at a match: widgets sharing the name are all shown, and
// the last one is activated last.
void CHXSMainMenu::activateOtherWindows(QAction* pAction)
{
    CHXSWorkSpace* pWorkSpace = getWorkSpace();
    if (!pAction || !pWorkSpace || pWorkSpace->getWidgetList().isEmpty())
        return;
    for (const QPointer<QWidget>& pWidget : pWorkSpace->getWidgetList()) {
        if (!pWidget || pWidget->objectName().isEmpty()
            || pWidget->objectName().compare(pAction->text(), Qt::CaseInsensitive) != 0)
            continue;
        if (pWidget->isMinimized())
            pWidget->showNormal();
        else
            pWidget->show();
        pWidget->raise();
        pWidget->activateWindow();
    }
}

// Opening the Tools menu needs just the plug-in items brought up to date.
void CHXSMainMenu::toolsMenuAboutToShow()
{
    abouToShowToolPluginMenuItem();
}
