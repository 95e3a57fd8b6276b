// The main menu bar: preferences and tool-bar commands, image labels, window commands, the View
// toggles, the 3D import and export entries, the user chooser and the global display unit.

#include "mainmenu/HXSMainMenu.h"
#include "clickinfo/HXSClickPalette.h"
#include "roitools/HXSROIToolsMain.h"
#include "toolpalette/HXSToolPalette.h"

#include "activity/HXSActivityWindow.h"
#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "measurements/HXSRoiMeasurementsDlg.h"
#include "roiproperties/HXSRoiPropertiesDlg.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "controls3d/HXS3DROIPropertiesDlg.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "browse/HXSBrowseDlg.h"
#include "dialogs/CHXSImageInfoDialog.h"
#include "dialogs/CHXSUserPrefsTissuePropsWidget.h"
#include "browse/HXSSpumBrowseDlg.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>

// The splash screen is up (start-up); the user chooser waits for it to go.
extern bool m_bIsSplashVisible;

// ---- Preferences, tool bar, labels ----------------------------------------------------------------

CHXSPreference* CHXSMainMenu::getPreferenceDlg()
{
    // The dialog is built on the first call and reused afterwards, so its pages keep their state
    // between openings. The menu bar is its parent and deletes it along with itself.
    if (!m_pPreferenceDlg)
        m_pPreferenceDlg = new CHXSPreference(this, "CHXSPreferences", true, Qt::Dialog);
    return qobject_cast<CHXSPreference*>(m_pPreferenceDlg.data());
}

// Returns null until getPreferenceDlg() has run once, because the page is created only as a child
// of that dialog. A caller must therefore create the dialog first or be ready for null.
CHXSUserPrefsTissuePropsWidget* CHXSMainMenu::getTissuePropertyDlg()
{
    // The page lives inside the preferences dialog; without the dialog there is no page.
    if (!m_pTissuePropsDlg && m_pPreferenceDlg)
        m_pTissuePropsDlg = new CHXSUserPrefsTissuePropsWidget(qobject_cast<QWidget*>(m_pPreferenceDlg.data()));
    return qobject_cast<CHXSUserPrefsTissuePropsWidget*>(m_pTissuePropsDlg.data());
}

// This getter never creates the dialog. imageInfo() does that on its first use, so the result is
// null before then.
CHXSImageInfoDialog* CHXSMainMenu::getImageInfoDlg()
{
    return qobject_cast<CHXSImageInfoDialog*>(m_pImageInfoDlg.data());
}

void CHXSMainMenu::showPreferences()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    // The action is looked up by this name and stays disabled while the dialog is open, so the
    // command cannot be started a second time from it. The last lines of the method enable it
    // again, which is why nothing in between may return early.
    QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Preferences"));
    if (pItem)
        pItem->setEnabled(false);
    CHXUtilityFns::setCanClose(false);
    // The user name is noted before the dialog opens so that a switch of user can be recognised
    // afterwards. With no active user it stays empty.
    QString strBefore;
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
        pUser->getUserName(&strBefore);
    CHXSPreference* pDialog = getPreferenceDlg();
    pDialog->update();
    pDialog->getMainTabWidget()->setCurrentWidget(pDialog->generalPage());
    CHXPreference::getSettings()->writeUserTxtFile();
    pDialog->loadUserPreferences(CHXPreference::getActiveUserName());
    // exec() blocks here in its own event loop until the dialog is closed. The close lock set
    // above is lifted directly after it, whatever the result.
    const int nResult = pDialog->exec();
    CHXUtilityFns::setCanClose(true);
    CHXSApplication* pApp = getApp();
    // Cancelling skips the user signal and the browser refresh, but not the user count check
    // further down.
    if (nResult == QDialog::Accepted) {
        pDialog->close();
        if (pApp)
            pApp->signalUserChanged(true);
        QString strAfter;
        if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
            pUser->getUserName(&strAfter);
        // Names are compared without regard to case: going from "Anna" to "anna" is no change,
        // while "Anna" to "Ben" refreshes the browser. Going from no user to a named one also
        // counts as a change.
        if (pApp && strAfter.toLower() != strBefore.toLower()) {
            // Only one browser is refreshed: the spum browser while the application's batch status
            // is on, otherwise the ordinary one.
            if (pApp->getSpumBatchStatus()) {
                if (CHXSBrowseDlgBase* pBrowser = pApp->getSpumBrowseDialog())
                    pBrowser->updateUserPreferenceChange();
            } else if (CHXSBrowseDlgBase* pBrowser = pApp->getBrowseDialog()) {
                pBrowser->updateUserPreferenceChange();
            }
        }
    }
    // The count starts at zero and keeps that value when there is no preference manager, so the
    // user selection is requested in that case too, and also after a cancelled dialog.
    int nUsers = 0;
    if (CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager())
        pManager->getUserCount(&nUsers);
    if (nUsers == 0)
        emit shootUserSelect();
    if (pItem)
        pItem->setEnabled(true);
}

void CHXSMainMenu::toolBar()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    QWidget* pToolBar = pApp ? pApp->getToolBar() : nullptr;
    QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Tool Bar"));
    if (!pToolBar || !pItem)
        return;
    // Qt flips a checkable action before its slot runs, so isChecked() is already the state the
    // user asked for.
    pToolBar->setVisible(pItem->isChecked());
    // The tick is read back from the widget because isVisible() stays false while a parent window
    // is hidden, even after setVisible(true).
    pItem->setChecked(pToolBar->isVisible());
}

// The two flags select the mode. Not acquired means labelling on request, in a modal dialog;
// acquired but not complete means a running acquisition, with a modeless one; acquired and
// complete finishes a session that is usually open already. nDelay, in milliseconds, is used in
// the first two modes only.
void CHXSMainMenu::imageInfo(bool bIsAcquired, bool bAcqComplete, QString strClicknumber, int nDelay)
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    if (!m_pImageInfoDlg)
        m_pImageInfoDlg = new CHXSImageInfoDialog(nullptr, nullptr, true, Qt::Dialog);
    CHXSImageInfoDialog* pDialog = getImageInfoDlg();
    if (!pDialog)
        return;
    const bool bRunning = bIsAcquired && !bAcqComplete;
    // The running state is passed on before the session test below, so an open dialog learns of it
    // even when the call then returns.
    pDialog->setAcqInProcess(bRunning);
    // One acquisition is labelled at a time.
    if (bRunning && pDialog->isDialogInSession())
        return;
    // Loading is blocked until allowLoad(true) at the end. A return added between the two would
    // leave it blocked.
    allowLoad(false);
    pDialog->imageAcquired(bIsAcquired);
    int nStatus = HXS_NO_PROBLEM;
    // An open session keeps the data it was initialised with. The click number lookup and
    // initDialog() run only when a new session starts.
    if (!pDialog->isDialogInSession()) {
        CHXSApplication* pApp = getApp();
        CHXSChildWindow* pActive = pApp ? pApp->getActiveChildWindow() : nullptr;
        // A number given by the caller wins. Otherwise it comes from the active window, and for a
        // sequence from its first dataset. A sequence without datasets, or a window without a
        // dataset, sets an error status, so initDialog() is not called.
        if (strClicknumber.isEmpty() && pActive) {
            if (pActive->getIsSequenceWindow()) {
                CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
                if (!pSequence || pSequence->getDatasets().isEmpty())
                    nStatus = HXS_INVALID_POINTER;
                else if (CHXSDataset* pFirst = pSequence->getDatasets().first())
                    strClicknumber = pFirst->getClickNumber();
            } else if (CHXSDataset* pDataset = pActive->getDataset()) {
                strClicknumber = pDataset->getClickNumber();
            } else {
                nStatus = HXS_INVALID_POINTER;
            }
        }
        if (nStatus == HXS_NO_PROBLEM)
            nStatus = pDialog->initDialog(strClicknumber);
    }
    pDialog->setDialogInSession(true);
    // A failed start closes the session again at once; otherwise the next running acquisition
    // would be turned away by the session test above.
    if (nStatus != HXS_NO_PROBLEM) {
        pDialog->setDialogInSession(false);
    } else {
        CHXUtilityFns::setCanClose(false);
        // A completed acquisition leaves the modality alone here, since its dialog may still be on
        // screen.
        if (!bIsAcquired)
            pDialog->setModal(true);
        else if (!bAcqComplete)
            pDialog->setModal(false);
        if (!bIsAcquired || !bAcqComplete) {
            pDialog->setResult(QDialog::Accepted);
            // The dialog is shown from the event loop, even with a delay of 0, so this method
            // returns before it appears. As pDialog is the receiver, the call is dropped if the
            // dialog is destroyed first.
            QTimer::singleShot(nDelay, pDialog, SLOT(show()));
        } else if (!pDialog->isVisible() && pDialog->dialogAlreadyDisplayed()) {
            // The acquisition has completed and the dialog was shown earlier but is no longer
            // visible, so the update runs without showing it again.
            pDialog->onUpdateImageInfo();
        } else if (pDialog->verifyCurrentActiveWindow()) {
            // Qt applies a change of modality only when a window is shown anew, so the dialog is
            // hidden before it becomes modal and is then shown again.
            pDialog->hide();
            pDialog->setResult(QDialog::Accepted);
            pDialog->setModal(true);
            pDialog->show();
        } else {
            // The active window did not pass the check, so the dialog is dismissed and the session
            // ended, which lets a later call start afresh.
            pDialog->reject();
            pDialog->setDialogInSession(false);
        }
        CHXUtilityFns::setCanClose(true);
    }
    allowLoad(true);
}

void CHXSMainMenu::imageMath(bool)
{
    // Image math runs from the image-math tool plug-in's own menu item; this command has nothing to do.
}

void CHXSMainMenu::autoFBS()
{
    imageMath(true);
}

// ---- View toggles ------------------------------------------------------------------------------------

void CHXSMainMenu::toolPallete()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr;
    QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Tool Palette"));
    // Without the action this counts as a request to show the palette. viewClickInfo() and
    // measurementsWindow() take the opposite default and hide their windows.
    if (pItem && !pItem->isChecked()) {
        if (pPalette)
            pPalette->hide();
        pItem->setChecked(false);
        // The visible status is stored even when no palette exists, as it is in the branch that
        // shows it.
        CHXPreference::setTPVisibleStatus(false);
    } else {
        if (pPalette)
            pPalette->show();
        if (pItem)
            pItem->setChecked(true);
        CHXPreference::setTPVisibleStatus(true);
    }
}

void CHXSMainMenu::activityBar()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    CHXSActivityWindow* pWindow = pApp ? pApp->getActivityWindow() : nullptr;
    if (!pWindow)
        return;
    QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Activity Window"));
    if (pItem && !pItem->isChecked()) {
        pWindow->hide();
        pItem->setChecked(false);
    } else {
        pWindow->show();
        // show() does nothing to the stacking of a window that is already visible, so raise() is
        // needed to bring it to the front.
        pWindow->raise();
        if (pItem)
            pItem->setChecked(true);
    }
}

void CHXSMainMenu::viewClickInfo()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    CHXSClickPalette* pClickInfo = pApp ? pApp->getClickInfoBrowser() : nullptr;
    if (!pClickInfo)
        return;
    QAction* pItem = CHXUtilityFns::getAction(QStringLiteral("Image Information"));
    if (pItem && pItem->isChecked()) {
        // showNormal() also restores a minimised window, which show() would leave minimised. The
        // move puts the window back at x 0, y 70 each time, replacing any place the user dragged
        // it to.
        pClickInfo->showNormal();
        pClickInfo->move(0, 70);
        pItem->setChecked(true);
    } else {
        pClickInfo->hide();
        if (pItem)
            pItem->setChecked(false);
    }
}

void CHXSMainMenu::measurementsWindow()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    CHXSROIMeasurementsDlg* pWindow = pApp ? pApp->getMeasurementsWnd() : nullptr;
    if (!pWindow)
        return;
    QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("ROI Measurements"));
    if (pAction && pAction->isChecked()) {
        // The contents are brought up to date before the window is shown: first the display units,
        // then the measurements, and the 3D ROI measurements are made before they are loaded into
        // the window.
        pWindow->setMeasurementsDlg(pApp->getGlobalMesUnits());
        pApp->makeMeasurements(true, true);
        pApp->make3DROIMeasurements();
        pWindow->load3DROIMeasurements(true);
        pWindow->showNormal();
        pWindow->move(0, 70);
        pAction->setChecked(true);
    } else {
        pWindow->hide();
        if (pAction)
            pAction->setChecked(false);
    }
}

void CHXSMainMenu::roiProperties()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSApplication* pApp = getApp();
    CHXSROIPropertiesDlg* pWindow = pApp ? pApp->getRoiPropertiesWnd() : nullptr;
    if (!pWindow)
        return;
    QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("ROI Properties"));
    if (!pAction || !pAction->isChecked()) {
        pWindow->hide();
        if (pAction)
            pAction->setChecked(false);
        return;
    }
    // Qt counts a minimised window as visible, so this branch also handles that case. Only the
    // minimised bit is cleared: a window that was minimised and maximised comes back maximised and
    // active.
    if (pWindow->isVisible()) {
        pWindow->setWindowState((pWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    } else if (CHXSChildWindow* pActive = pApp->getActiveChildWindow()) {
        // The window opens through the ROI manager, which sends the selected ROI along.
        CHXSDataset* pShown = nullptr;
        // For a sequence, the first dataset that has ROI data is used. If datasets 1 and 2 have
        // none and 3 and 4 do, dataset 3 is taken. A missing sequence is replaced by an empty
        // list, so the loop simply does not run.
        if (pActive->getIsSequenceWindow()) {
            CHXSSequenceDataset* pSequence = pActive->getSequenceDataset();
            for (CHXSDataset* pDataset : pSequence ? pSequence->getDatasets() : QList<CHXSDataset*>()) {
                if (pDataset && pDataset->hasROIData()) {
                    pShown = pDataset;
                    break;
                }
            }
        } else {
            pShown = pActive->getDataset();
        }
        if (pShown && pShown->roiManager())
            pShown->roiManager()->showROIPropertiesDialog();
    }
    pAction->setChecked(true);
}

void CHXSMainMenu::onSlect3DROIProperties()
{
    CHXSApplication* pApp = getApp();
    QAction* pAction = CHXUtilityFns::getAction(QStringLiteral("3D ROI Properties"));
    CHXSChildWindow* pActive = pApp ? pApp->getActiveChildWindow() : nullptr;
    // An action that is not checkable always reports unchecked. Without the isCheckable() test
    // such an action could only ever hide the dialog and never open it.
    if (pAction && pAction->isCheckable() && !pAction->isChecked()) {
        if (CHXS3DROIPropertiesDlg* pDialog = pApp ? pApp->get3DROIPropertiesDlg() : nullptr)
            pDialog->hide();
        return;
    }
    // The dialog opens only for a sequence window whose 3D manager currently has a transformed
    // ROI; otherwise the command does nothing.
    C3DSGManager* pManager = pActive && pActive->getIsSequenceWindow() ? pActive->get3DSGManager() : nullptr;
    if (pManager && pManager->getTransformed3DROI())
        pManager->show3DROIPropertiesDialog();
}

// ---- 3D import and export ------------------------------------------------------------------------------

CHXSChildWindow* CHXSMainMenu::sequenceWindowFor3DImport()
{
    // Returns null when no window is active, or when an image window's dataset belongs to no
    // sequence or its sequence has no window. Both import commands then do nothing.
    CHXSChildWindow* pActive = getActiveChildWindow();
    if (!pActive || pActive->getIsSequenceWindow())
        return pActive;
    // An image window passes the import to the window of its dataset's sequence.
    CHXSDataset* pDataset = pActive->getDataset();
    CHXSSequenceWindow* pSequenceWindow = pDataset && pDataset->isPartOfSequence()
                                              ? CHXSSequenceWindow::getSequenceWindow(pDataset->getSequenceDataset())
                                              : nullptr;
    // The sequence window is brought forward so that the import happens in the window the user is
    // looking at.
    if (pSequenceWindow)
        pSequenceWindow->activateWindow();
    return pSequenceWindow;
}

void CHXSMainMenu::load3DMesh()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    CHXSChildWindow* pTarget = sequenceWindowFor3DImport();
    if (!pTarget)
        return;
    // The loaded flag is cleared before the load starts, so the volume is not still marked as
    // holding the earlier result. load3DVolume() leaves this flag alone.
    C3DVolume* pVolume = pTarget->get3DVolume();
    if (pVolume && pVolume->getResultLoadedStatus())
        pVolume->setResultLoadedStatus(false);
    pTarget->onClickLoadButton();
}

void CHXSMainMenu::load3DVolume()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    if (CHXSChildWindow* pTarget = sequenceWindowFor3DImport())
        pTarget->onClickLoadVolumeButton();
}

void CHXSMainMenu::save3DMesh()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    // Saving goes to the active window itself. Unlike the imports, it is not redirected from an
    // image window to its sequence.
    if (CHXSChildWindow* pActive = getActiveChildWindow())
        pActive->onClickSaveAsButton();
}

void CHXSMainMenu::save3DVolume()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    if (CHXSChildWindow* pActive = getActiveChildWindow())
        pActive->onClickSaveVolumeAsButton();
}

// ---- Users, batch unmixing, preference pages ------------------------------------------------------------

void CHXSMainMenu::doUserSelection()
{
    // The slot calls itself again every 1000 ms until the splash screen has gone. If that takes
    // 2.5 seconds, the third retry goes on. SLOT() finds the method by its text, so renaming it
    // would break the retry without a compile error.
    if (m_bIsSplashVisible) {
        QTimer::singleShot(1000, this, SLOT(doUserSelection()));
        return;
    }
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    if (!pManager)
        return;
    // The chooser is skipped when a user is already active, so calling this again does not ask
    // twice.
    if (!pManager->getActiveUser())
        pManager->selectUser(QString());
    CHXSApplication* pApp = getApp();
    CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr;
    // The active user is tested again because the selection may have ended without one. ROIs are
    // loaded only for an actual user.
    if (pManager->getActiveUser() && pPalette && pPalette->getROIToolPalette())
        pPalette->getROIToolPalette()->loadRoisForUser();
    // The signal is sent last, after the ROIs are loaded, and also when no user was chosen.
    CHXPreference::getSignalHandler()->signalUserChanged();
}

void CHXSMainMenu::spumBatchProcessing()
{
    // The status and the zeroed counter are set before the signal, so slots connected directly to
    // it already see the batch as started.
    CHXUtilityFns::setSpumBatchStatus(true);
    CHXUtilityFns::setSpumBatchProcessingCount(0);
    emit signalLoadUnmix();
}

void CHXSMainMenu::startBatchUnmixing()
{
    emit signalStartUnmixing();
}

void CHXSMainMenu::disableSpumBatchProcessing()
{
    // The signal goes out first, so directly connected slots still find both batch flags on while
    // they react.
    emit signalDisableSpumBatchProcessing();
    CHXSApplication* pApp = getApp();
    if (CHXSToolPalette* pPalette = pApp ? pApp->getToolPalette() : nullptr) {
        if (pPalette->isVisible())
            pPalette->hide();
    }
    // The batch status is held twice, in the application and in the utility functions, and both
    // must be cleared. onLoadBrowseDlg() sets the first and spumBatchProcessing() the second.
    if (pApp)
        pApp->setSpumBatchStatus(false);
    CHXUtilityFns::setSpumBatchStatus(false);
    CHXUtilityFns::setAdaptFLBgModeForSpumBatch(HXS_ADAPTFLBG_MANUAL);
}

void CHXSMainMenu::onLoadBrowseDlg(QList<QString> excitationList, QList<QString> emissionList)
{
    if (CHXSApplication* pApp = getApp()) {
        // The filters and the batch status are set before the browser opens, so they are in place
        // when it starts.
        pApp->setExcitationAndEmissionFilters(excitationList, emissionList);
        pApp->setSpumBatchStatus(true);
    }
    browseSpumDialog();
}

void CHXSMainMenu::onSignalCreateSequence(QStringList strFolderPath, bool bLoadAsGroup)
{
    createSequence(strFolderPath, bLoadAsGroup, QString());
}

void CHXSMainMenu::onSignalLoadFile(QString strFilePath, bool, ESTATUS* pStatus, downloaded_save_data* pDownloadedData)
{
    // The bool parameter is ignored and true is always passed on. The status goes back through the
    // pointer, which may be null; the sender can read it right after emitting only if the
    // connection is direct.
    const ESTATUS eStatus = loadFile(strFilePath, true, pDownloadedData);
    if (pStatus)
        *pStatus = eStatus;
}

void CHXSMainMenu::onCloseSequence(CHXSSequenceDataset*)
{
    // The menu bar keeps no window per sequence, so there is nothing to close when a sequence goes.
}

