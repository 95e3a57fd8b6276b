#pragma once
/// \brief The list of users the system knows and the active user.
///
/// One user per preference file in the "profiles" folder of the program-data folder. At start
/// initialLoad makes the program-data folder when missing (0755), sets up the label sets shared
/// by all users and loads every user. Later the list adds users, deletes them, runs the login
/// prompt and makes a user active, which restarts the user's session clock, records the login in
/// the usage statistics and logs ">>ID Logged IN<<". There is one instance, held by the
/// preference facade. Users taken out of the list are not destroyed before the list itself, so
/// pointers that other parts hold stay valid for the run.

#include "hxtoolkit_export.h"

#include "hxtoolkit/preferences/CHXUserSelectionPrompt.h"

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class CPLPreferenceUser;

class HXTOOLKIT_EXPORT CPLPreferenceManager {
public:
    CPLPreferenceManager();
    virtual ~CPLPreferenceManager();

    CPLPreferenceManager(const CPLPreferenceManager&) = delete;
    CPLPreferenceManager& operator=(const CPLPreferenceManager&) = delete;

    /// Makes the program-data folder and loads every user: 0, or 35 when the folder cannot be
    /// found or made. The argument is not used.
    ESTATUS initialLoad(const QString& programDataPath);

    /// Adds a user without password (ID in upper case); an existing ID becomes active instead.
    ESTATUS addUser(const QString& userId, const QString& password);
    /// Adds a user with a password digest; \a position receives the ID's index + 1 (0 when new).
    ESTATUS addUser(const QString& userId, int* position, const QString& passwordDigest);
    ESTATUS deleteUser(const QString& userId);
    ESTATUS deleteActiveUser();
    ESTATUS deleteAllUsers();

    int getUserIndex(const QString& userId) const;
    ESTATUS getUserCount(int* count) const;
    ESTATUS getAllUserNames(QStringList** names);
    CPLPreferenceUser* operator[](unsigned int index);

    /// Runs the login prompt; the outcome is read with getActiveUser(). Always 31.
    ESTATUS selectUser(const QString& preselectedId);
    ESTATUS setActiveUser(unsigned int index);
    void setActiveUserToNone();
    CPLPreferenceUser* getActiveUser() const { return m_pCurrentUser; }
    QString getActiveUserName() const { return m_strCurrentUserName; }
    /// The active user's saveData status (16 without an active user).
    ESTATUS saveData();

    QString getProgramDataPath() const { return m_strProgramDataPath; }

    static ESTATUS addDefaultLabelData();
    static ESTATUS loadLabelData(QString* labelSetText);

    /// Registers how the login prompt is made (the user-ID dialog does this at start-up).
    static void setUserSelectionPromptFactory(CHXUserSelectionPromptFactory factory);

private:
    static void clearLabelSets();
    ESTATUS appendNewUser(const QString& userId, const QString& passwordDigest);
    void clearUserList();
    /// Removes the user's profile file and ROI folder (hidden entries too, links not followed).
    /// What cannot be removed is named in the activity log as a warning.
    void removeUserFiles(const QString& userId);

    QString m_strProgramDataPath;
    QList<CPLPreferenceUser*> m_oUsers;
    CPLPreferenceUser* m_pCurrentUser = nullptr;
    QStringList m_oUserNames;
    QString m_strCurrentUserName;
    unsigned int m_nUserCount = 0;
    CHXUserSelectionPrompt* m_pUserIDDialog = nullptr;
    QList<CPLPreferenceUser*> m_oRemovedUsers;
};
