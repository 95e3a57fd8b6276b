#pragma once
/// \brief One user's preferences in memory and in the user's preference file.
///
/// Holds the user ID (also the file's base name), the password digest, the chosen label set and
/// preferred calibration, the preferred working folder, a clock of the user's session, one
/// preference-key list per label set, and an open-ended list of custom settings sections in which
/// other parts of the system keep per-user settings. The user list (CPLPreferenceManager) creates,
/// loads and removes users; the ROI menu bookkeeping of the same user lives in
/// CPLPreferenceUserROI.cpp.
///
/// Passwords are kept as salted digests (HXPasswordDigest.h); checkPassword verifies a typed
/// password and replaces a legacy MD5 digest after a successful check. The file is written
/// through a save file with permissions 0600, Latin-1, and read back as Latin-1; a write that
/// fails leaves the previous file in place and reports failure.
///
/// Custom sections handed to a user are kept alive until the process ends, also after they are
/// removed or their user is destroyed, so pointers that other parts hold stay valid for the run.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

class CPLLabelDataSet;
class CPLPreferenceKeyList;
class CPLSection;

class HXTOOLKIT_EXPORT CPLPreferenceUser {
public:
    CPLPreferenceUser();
    /// \a userName may be a file name: it is cut before its first ".txt". \a password is stored
    /// unchanged (callers pass a digest or an empty text).
    CPLPreferenceUser(const QString& userName, const QString& password);
    /// Copies another user, without its custom sections; the session clock continues from the
    /// other's current session time.
    explicit CPLPreferenceUser(CPLPreferenceUser* other);
    virtual ~CPLPreferenceUser();

    CPLPreferenceUser(const CPLPreferenceUser&) = delete;
    CPLPreferenceUser& operator=(const CPLPreferenceUser&) = delete;
    /// Assigns the texts, active label index, save-required flag and key-list contents.
    CPLPreferenceUser& operator=(CPLPreferenceUser* other);

    ESTATUS loadData(const QString& path);
    ESTATUS saveData();
    /// The user's preference file: program-data folder, "/profiles/", the ID, ".txt".
    QString getUserFilePath() const;

    ESTATUS getUserName(QString* name) const;
    ESTATUS getUserPass(QString* digest) const;
    ESTATUS setUserName(const QString& name);
    /// Replaces the password when \a oldPassword matches the stored digest: 0, else 48. Both are
    /// the passwords as typed; the new one is stored as a salted digest.
    ESTATUS setNewPass(const QString& oldPassword, const QString& newPassword);
    /// Stores \a digest (made by hxtoolkit::makePasswordDigest) as the password digest.
    ESTATUS setNewPass(const QString& digest);
    /// True when \a typedPassword matches the stored digest. A legacy digest (MD5 or empty) that
    /// matched is replaced by a salted one and the file is saved.
    bool checkPassword(const QString& typedPassword);

    ESTATUS getChosenLabelName(QString* name) const;
    ESTATUS setChosenLabelName(const QString& name);
    ESTATUS getDefaultCalibration(QString* calibration) const;
    ESTATUS setDefaultCalibration(const QString& calibration);
    ESTATUS getDefaultUserPath(QString* path) const;
    ESTATUS setDefaultUserPath(const QString& path);
    ESTATUS getLabelDataNames(QStringList* names) const;
    ESTATUS getLabelData(const QString& name, CPLLabelDataSet** labelSet) const;
    ESTATUS getActiveLabelData(CPLLabelDataSet** labelSet) const;
    ESTATUS getActiveKeyListData(CPLPreferenceKeyList** keyList) const;
    ESTATUS setActiveLabelData(int index);
    CPLPreferenceKeyList* operator[](int index);

    ESTATUS addCustomSettingsSection(CPLSection* section);
    ESTATUS getCustomSettingsSection(const QString& sectionKey, CPLSection** section) const;
    ESTATUS removeCustomSettingsSection(CPLSection* section);
    QList<CPLSection*> getCustomSettingsSections() const;

    void setUpdateFlag() { m_bSaveRequired = true; }
    bool isSaveRequired() const { return m_bSaveRequired; }
    void setAcquisitionSession(bool newSession) { m_bNewAcquisitionSession = newSession; }
    bool isNewAcquisitionSession() const { return m_bNewAcquisitionSession; }
    void setAutoSave(bool autoSave) { m_bAutoSaveDatasets = autoSave; }
    bool isAutoSave() const { return m_bAutoSaveDatasets; }

    /// Starts the session clock again (the user became active).
    void restartSessionTime();
    /// The session time as a time of day (wraps after 24 hours).
    QTime getCurrentSessionTime() const;
    /// The session time in milliseconds, without wrapping.
    qint64 getCurrentSessionMSecs() const;
    /// The session time as "hh:mm:ss".
    QString getCurrentSession() const;

    // ROI menus and 3D ROI file lists (CPLPreferenceUserROI.cpp).
    QStringList getROIMenuNames() const;
    ESTATUS getRoiFolderForUser(const QString& userId, QString* folder) const;
    ESTATUS getRoiFileNameForMenuName(const QString& menuName, QString* path) const;
    /// Records a 2D ROI set and saves the preference file; the folder's or the file's failure
    /// status when either cannot be written (nothing is recorded without the folder).
    ESTATUS saveRoiMenuAndFileNames(int index, const QString& menuName, QString* path);
    /// Takes back what saveRoiMenuAndFileNames recorded for a new set whose file \a path could
    /// not be written: the entries of exactly \a menuName that name that file go, no file is
    /// touched, and the preference file is saved.
    ESTATUS forgetRoiMenuEntry(const QString& menuName, const QString& path);
    ESTATUS getNextRoiFileNameFromUserFolder(const QString& folder, QString* fileName) const;
    /// Deletes the sets of \a menuName; HXS_DELETE_FAILED (logged) when a set file stays on disk,
    /// whose entry then stays too.
    ESTATUS deleteUserRoiMenuItem(const QString& menuName);
    QStringList get3DROIMenuNames() const;
    void get3DROIFileName(const QString& menuName, QString* path) const;
    /// Records a 3D ROI set under \a menuName when it is new (and saves the preference file) and
    /// gives its file in \a path. Nothing is recorded, and \a path is left alone, when the
    /// preference file cannot be read (HXS_READ_FAILED), the name cannot be a file name in the
    /// user's ROI folder (HXS_INVALID_CHARACTERS), a recorded file lies outside it (HXS_BAD_PATH),
    /// the folder cannot be made (HXS_MKDIR_FAILED) or the preference file cannot be saved.
    ESTATUS save3DROIFileDetails(const QString& menuName, QString* path);
    /// Takes back the entry that save3DROIFileDetails recorded for a new set whose file \a path
    /// could not be written: the entries of exactly \a menuName naming that file go, no file is
    /// touched, and the preference file is saved.
    ESTATUS forget3DROIFileDetails(const QString& menuName, const QString& path);
    void delete3DROIFileDetails(const QString& menuName);

    /// The label sets known to the system (owned by the list) and their number.
    static QList<CPLLabelDataSet*> m_pLabelDataSetList;
    static int m_nDataSetCount;

private:
    void createKeyLists();
    void deleteKeyLists();
    CPLSection* findCustomSection(const QString& sectionKey) const;
    QString programDataPath() const;
    QString roiFolder() const;
    /// Makes \a folder, a folder of the user's below the program-data folder, unless it is there.
    /// False when it cannot be made, and always before the preferences are loaded: no program-data
    /// folder is known then, and an empty one would put the user's folders at the file system's root.
    bool makeUserFolder(const QString& folder) const;

    bool m_bNewAcquisitionSession = true;
    bool m_bSaveRequired = false;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strChosenLabelName = QStringLiteral("Helvix Universal");
    QString m_strDefaultCalibration = QStringLiteral("counts");
    QString m_strDefaultUserPath;
    bool m_bAutoSaveDatasets = false;
    QElapsedTimer m_oSessionClock;
    qint64 m_nSessionOffsetMSecs = 0;
    std::vector<CPLPreferenceKeyList*> m_pKeyLists;
    int m_iActiveLabelData = 0;
    QList<CPLSection*> m_oCustomSections;
};
