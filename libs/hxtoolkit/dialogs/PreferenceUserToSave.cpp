/*
 * Fetches the active user for a preferences page and returns it only if its name can be read.
 */
#include "hxtoolkit/dialogs/PreferenceUserToSave.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QMessageBox>
#include <QObject>

namespace hxprefs {

namespace {

// Without a log object the text is dropped silently.
void log(const QString& strText, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

} // namespace

CPLPreferenceUser* activeUserToSave(QWidget* pParent, const QString& strTitle)
{
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    // This case is logged without a message box, so a caller that wants the user to know must
    // react to the null.
    if (!pUser) {
        log(QObject::tr("No active user to save the settings."), 2);
        return nullptr;
    }
    QString strUser;
    // The name serves only as a test that the user object answers; the text itself is not used
    // afterwards.
    if (pUser->getUserName(&strUser) != HXS_NO_PROBLEM) {
        CHXSMessageBox::information(pParent, strTitle,
                                    QObject::tr("Unable to get the active user name to save the settings...."),
                                    QMessageBox::Ok);
        log(QObject::tr("Unable to get the active user name to save the settings..."), 3);
        return nullptr;
    }
    return pUser;
}

} // namespace hxprefs
