// Log-out, user switching, the user label and the default ROI line colours.

#include "application/HXSApplication.h"
#include "application/HXSApplicationRules.h"

#include "mainmenu/HXSMainMenu.h"

#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/dialogs/CHXSPreference.h"
#include "hxtoolkit/dialogs/CHXSUserIDDialog.h"
#include "hxtoolkit/dialogs/CHXSUsersettingsDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"

// The name is put in capitals: "anna" with the session "01:20" gives ">>ANNA Logged OUT<< Session
// Lasted: 01:20". Both values go into one arg call, so a "%2" inside a user name is not replaced
// in turn.
QString hxapp::logOutEntry(const QString& strUserName, const QString& strSession)
{
    return QStringLiteral(">>%1 Logged OUT<< Session Lasted: %2").arg(strUserName.toUpper(), strSession);
}

void CHXSApplication::logOut()
{
    // A running long process blocks the log-out before anything has been saved or changed.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        postLogEntry(tr("Please stop all the running processes before logging out."), 3);
        return;
    }
    CPLPreferenceManager* pManager = CHXPreference::getPreferenceManager();
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser()) {
        // Name, session and data are read and written while the user is still active; after
        // setActiveUserToNone, getActiveUser no longer gives access to them.
        QString strName;
        pUser->getUserName(&strName);
        const QString strSession = pUser->getCurrentSession();
        pUser->setAutoSave(false);
        pUser->setAcquisitionSession(true);
        CHXPreference::writeUserTxtFile();
        pUser->saveData();
        if (CHXSUserStatLog* pUsage = getUserStatLogObject())
            pUsage->updateUserStats(strName);
        postLogEntry(hxapp::logOutEntry(strName, strSession), 1);
    }
    pManager->setActiveUserToNone();
    m_oUserStatusLabel.clear();
    // The log-on dialog holds every other window of the program, its File > Exit too: as at the
    // start, the program's Quit key on the dialog sends the quit request, and once closing has
    // started nothing of the log-out goes on.
    CHXSUserIDDialog::registerAsUserSelectionPrompt([this]() { closeApp(); });
    pManager->selectUser(QString());
    // The prompt with the quit request is meant for the one call above, so the plain prompt is put
    // back at once, before the closing check can leave the method.
    CHXSUserIDDialog::registerAsUserSelectionPrompt();
    if (isAppClosingStarted())
        return;
    CHXPreference::getSignalHandler()->signalUserChanged();
    if (CPLPreferenceUser* pUser = CHXPreference::getActiveUser())
        pUser->restartSessionTime();
    // The name is empty when the dialog ended without a user. The label then stays cleared and no
    // preferences are loaded.
    if (!CHXPreference::getActiveUserName().isEmpty()) {
        CHXPreference::initialize3DViewPreferences();
        // The hidden preferences dialog shows the new user's choices and pushes them to the views.
        if (CHXSPreference* pPreferences = m_pMainMenu ? m_pMainMenu->getPreferenceDlg() : nullptr) {
            // The choices have to be in the dialog before Apply is triggered, because Apply works
            // from what the dialog holds.
            pPreferences->loadUserPreferences(CHXPreference::getActiveUserName());
            pPreferences->onClickApplyButton();
        }
        if (m_pMainMenu)
            m_pMainMenu->updateApplicationColorBarSettings();
    }
}

void CHXSApplication::updateUserStatusLabel()
{
    // With no active user the label becomes empty instead of showing "User: " without a name.
    const QString strName = CHXPreference::getActiveUserName();
    m_oUserStatusLabel.setText(strName.isEmpty() ? QString() : tr("User: ") + strName + QStringLiteral("  "));
}

void CHXSApplication::onUserRemoved(QString)
{
    logOut();
}

void CHXSApplication::onClickUserSettings()
{
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_ANY)) {
        postLogEntry(tr("Please stop all the running processes to change user settings."), 3);
        return;
    }
    // The dialog lives on the stack, so its connection ends with it. When it reports a removed
    // user, onUserRemoved runs the whole log-out, log-on prompt included, while exec is still in
    // progress.
    CHXSUsersettingsDialog oDialog(activeWindow(), true, Qt::WindowFlags());
    connect(&oDialog, SIGNAL(userRemoved(QString)), this, SLOT(onUserRemoved(QString)));
    oDialog.exec();
}

void CHXSApplication::updateROILineColorChoices()
{
    QColor oLuminPreferred;
    QColor oFluorPreferred;
    CHXPreference::getPreferredROILineColor(false, oLuminPreferred);
    CHXPreference::getPreferredROILineColor(true, oFluorPreferred);
    QColor oLuminDefault;
    QColor oFluorDefault;
    CHXPreference::getDefaultROILineColor(oLuminDefault, oFluorDefault);
    // The old defaults are compared before they are overwritten. They are stored in any case, but
    // the main menu is asked to update just when one of the two colours differs.
    const bool bChanged = oLuminDefault != oLuminPreferred || oFluorDefault != oFluorPreferred;
    CHXPreference::setDefaultROILineColor(oLuminPreferred, oFluorPreferred);
    if (bChanged && m_pMainMenu)
        m_pMainMenu->updateROILineColorSettings();
}

void CHXSApplication::signalAdvancedOptionChanged(bool bAdvancedOption)
{
    emit advancedOptionChanged(bAdvancedOption);
}
