/*
 * Keeps the list of known users in step with the profile files on disk and tracks which user is
 * active. initialLoad prepares the folders and must succeed first, because the other file
 * operations build on the path it stores. Users then become active through setActiveUser, reached
 * directly, through addUser for a known ID, or through the prompt that selectUser runs. Names and
 * user objects sit in two parallel lists that share one index, while removed objects wait in a
 * third list. The label sets are static data of CPLPreferenceUser, which this code fills and
 * frees.
 */
#include "hxtoolkit/preferences/CPLPreferenceManager.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/statistics/CHXSUserStatLog.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLLabelDataSet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Defined here because the interface has no source file of its own.
CHXUserSelectionPrompt::~CHXUserSelectionPrompt() = default;

namespace {

// Empty until setUserSelectionPromptFactory is called, which selectUser checks for. Being a
// function-local static, it can be set at any point of start-up.
CHXUserSelectionPromptFactory& promptFactory()
{
    static CHXUserSelectionPromptFactory factory;
    return factory;
}

// Starts each label set in the text given to loadLabelData, and stays part of the piece handed to
// the set's own parser.
const QString kLabelSetMarker = QStringLiteral("*** User Label Name Set:");

bool isValidUserId(const QString& id)
{
    // The ID becomes a file and a folder name: two or three characters, one plain name.
    return (id.size() == 2 || id.size() == 3)
           && hxformats::isSafePathComponent(id + PLConstants::TEXTFILE_EXTENSION);
}

/// The "profiles" folder below the program-data folder \a programData.
QString profilesFolderOf(const QString& programData)
{
    return programData + QLatin1Char('/') + PLConstants::USERPREFERENCES_FOLDERNAME;
}

/// Removes the preference file of \a userId from \a profiles; an ID that is not one plain file name
/// is left alone. False when a file that is there cannot be removed.
bool removeProfileFile(const QString& profiles, const QString& userId)
{
    // True here means that there is nothing to report: the caller logs only a file that exists and
    // resists removal.
    if (!hxformats::isSafePathComponent(userId + PLConstants::TEXTFILE_EXTENSION))
        return true;
    const QString path = profiles + QLatin1Char('/') + userId + PLConstants::TEXTFILE_EXTENSION;
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

CPLPreferenceManager::CPLPreferenceManager() = default;

// The manager owns its users. Those taken off the active list were moved to m_oRemovedUsers, so
// both lists have to be freed.
CPLPreferenceManager::~CPLPreferenceManager()
{
    for (CPLPreferenceUser* user : m_oUsers)
        delete user;
    for (CPLPreferenceUser* user : m_oRemovedUsers)
        delete user;
    m_oUsers.clear();
    m_oRemovedUsers.clear();
    clearLabelSets();
}

void CPLPreferenceManager::setUserSelectionPromptFactory(CHXUserSelectionPromptFactory factory)
{
    promptFactory() = std::move(factory);
}

// The sets are shared by all users, so pointers to them obtained earlier are dead after this call.
// The list and its separate count must change together.
void CPLPreferenceManager::clearLabelSets()
{
    for (CPLLabelDataSet* set : CPLPreferenceUser::m_pLabelDataSetList)
        delete set;
    CPLPreferenceUser::m_pLabelDataSetList.clear();
    CPLPreferenceUser::m_nDataSetCount = 0;
}

// Can be called again to reload. Each failure return comes before the user list is touched, so a
// failed reload keeps the users already held. After a successful one nobody is active, and
// pointers to earlier users are no longer valid.
ESTATUS CPLPreferenceManager::initialLoad(const QString& /*programDataPath*/)
{
    const QString root = hxformats::applicationSupportRoot();
    // The support root has to exist already; only the two folders below it are created on demand.
    if (!QFileInfo(root).isDir()) {
        if (CHXSLog* log = getLogObject())
            log->log(QStringLiteral("Unable to locate/create folder '%1' to save the application preferences.").arg(root),
                     QString(), 0, QString(), 3, true);
        return HXS_INIT_FAILED;
    }
    const QString company = hxformats::companyFolder();
    if (!QFileInfo(company).isDir() && !hxformats::makeFolder(company))
        return HXS_INIT_FAILED;
    const QString programData = hxformats::programDataFolder();
    if (!QFileInfo(programData).isDir() && !hxformats::makeFolder(programData))
        return HXS_INIT_FAILED;
    // Stored before the profiles are read, since profilesFolderOf is given this path here and in
    // the delete methods.
    m_strProgramDataPath = programData;

    // Loading again replaces what the manager held: every user read before (and every user removed
    // since) is freed, so a reload does not add a copy of all profiles each time.
    clearUserList();
    // clearUserList has just moved the current users into this list, so the loop frees them
    // together with those removed earlier.
    for (CPLPreferenceUser* user : m_oRemovedUsers)
        delete user;
    m_oRemovedUsers.clear();

    addDefaultLabelData();

    const QDir profiles(profilesFolderOf(m_strProgramDataPath));
    if (profiles.exists()) {
        // Files only, which leaves out the ROI folders that lie beside the profiles. Sorting by
        // name makes the user indexes follow the ID order.
        const QStringList files = profiles.entryList(QDir::Files, QDir::Name);
        for (const QString& name : files) {
            const int at = name.indexOf(PLConstants::TEXTFILE_EXTENSION);
            // Skips names without the text extension and names longer than seven characters,
            // extension included.
            if (at < 0 || name.size() > 7)
                continue;
            const QString id = name.left(at);
            if (id.trimmed().isEmpty())
                continue;
            auto* user = new CPLPreferenceUser(name, QString());
            // The name, the count and the object are added in the same pass, because setActiveUser
            // uses one index for both lists.
            m_oUserNames.append(id);
            ++m_nUserCount;
            user->loadData(profiles.absoluteFilePath(name));
            m_oUsers.append(user);
        }
    }
    return HXS_NO_PROBLEM;
}

// The ID is upper-cased first, so "ab" finds an existing "AB". A known user becomes active at
// once; a new one is only appended and still has to be made active.
ESTATUS CPLPreferenceManager::addUser(const QString& userId, const QString& /*password*/)
{
    const QString id = userId.toUpper();
    const int index = m_oUserNames.indexOf(id);
    if (index >= 0)
        return setActiveUser(static_cast<unsigned int>(index));
    return appendNewUser(id, QString());
}

// Unlike the other overload, this takes the ID exactly as written, so "ab" and "AB" are different
// users.
ESTATUS CPLPreferenceManager::addUser(const QString& userId, int* position, const QString& passwordDigest)
{
    const int index = m_oUserNames.indexOf(userId);
    // The position counts from 1: the third user gives 3, and 0 means that the ID was not known
    // before this call, even if it is appended below.
    if (position)
        *position = index + 1;
    if (index >= 0)
        return setActiveUser(static_cast<unsigned int>(index));
    return appendNewUser(userId, passwordDigest);
}

// Does not look for duplicates; both callers search the list first. The ID is checked before
// anything changes, so a refused one leaves the list as it was. The new user is neither saved nor
// activated here.
ESTATUS CPLPreferenceManager::appendNewUser(const QString& userId, const QString& passwordDigest)
{
    if (!isValidUserId(userId))
        return HXS_INVALID_USER_ID;
    m_oUserNames.append(userId);
    m_oUsers.append(new CPLPreferenceUser(userId, passwordDigest));
    ++m_nUserCount;
    return HXS_NO_PROBLEM;
}

// Problems with files are logged and not returned, because the callers have already taken the user
// off the list.
void CPLPreferenceManager::removeUserFiles(const QString& userId)
{
    const QString profiles = profilesFolderOf(m_strProgramDataPath);
    if (!removeProfileFile(profiles, userId)) {
        // The user is gone from the list all the same; the file that stays brings the user back at
        // the next start, so the log says so.
        if (CHXSLog* log = getLogObject())
            log->log(QStringLiteral("Unable to delete the preference file of user %1.").arg(userId), QString(), 0,
                     QString(), 2, false);
    }
    // Each user's ROI folder lies in the profiles folder, named by a fixed identifier followed by
    // the ID.
    const QString roiFolder = profiles + QLatin1Char('/') + PLConstants::ROIFOLDERIDENTIFIER + userId;
    // The folder tree is removed without following links out of it.
    if (hxformats::isSafePathComponent(PLConstants::ROIFOLDERIDENTIFIER + userId)
        && (QFileInfo::exists(roiFolder) || QFileInfo(roiFolder).isSymLink()) && !deleteFolderTree(QDir(roiFolder))) {
        if (CHXSLog* log = getLogObject())
            log->log(QStringLiteral("Unable to delete the ROI folder of user %1.").arg(userId), QString(), 0, QString(),
                     2, false);
    }
}

ESTATUS CPLPreferenceManager::deleteUser(const QString& userId)
{
    const int index = m_oUserNames.indexOf(userId);
    if (index < 0)
        return HXS_ID_NOT_FOUND;
    // Guards the parallel lists: a name without an object at the same index is reported instead of
    // being read out of range.
    CPLPreferenceUser* user = index < m_oUsers.size() ? m_oUsers.at(index) : nullptr;
    if (!user)
        return HXS_UNKNOWN_ERROR;
    m_oUsers.removeAll(user);
    if (m_oUserNames.removeAll(userId) == 0)
        return HXS_UNKNOWN_ERROR;
    // Kept instead of deleted, since m_pCurrentUser or a caller may still point to the object. It
    // is freed by the next successful initialLoad or by the destructor.
    m_oRemovedUsers.append(user);
    --m_nUserCount;
    removeUserFiles(userId);
    return HXS_NO_PROBLEM;
}

// Without an active user this returns HXS_UNKNOWN_ERROR and removes no files.
ESTATUS CPLPreferenceManager::deleteActiveUser()
{
    if (m_pCurrentUser)
        m_oUsers.removeAll(m_pCurrentUser);
    if (m_oUserNames.removeAll(m_strCurrentUserName) == 0 || !m_pCurrentUser)
        return HXS_UNKNOWN_ERROR;
    m_oRemovedUsers.append(m_pCurrentUser);
    // The test keeps the count from dropping below zero.
    if (m_nUserCount > 0)
        --m_nUserCount;
    removeUserFiles(m_strCurrentUserName);
    m_pCurrentUser = nullptr;
    return HXS_NO_PROBLEM;
}

// Deletes the preference files only; the ROI folders stay on disk, and a file that cannot be
// removed is not reported. The files must go first, because clearUserList empties the names that
// the loop reads.
ESTATUS CPLPreferenceManager::deleteAllUsers()
{
    const QString profiles = profilesFolderOf(m_strProgramDataPath);
    for (const QString& id : m_oUserNames) {
        if (!id.isEmpty())
            removeProfileFile(profiles, id);
    }
    clearUserList();
    return HXS_NO_PROBLEM;
}

// Frees nothing: the objects move to m_oRemovedUsers, so pointers handed out earlier remain usable
// until the next successful initialLoad. The active user is reset too.
void CPLPreferenceManager::clearUserList()
{
    m_oRemovedUsers.append(m_oUsers);
    m_oUsers.clear();
    m_oUserNames.clear();
    m_nUserCount = 0;
    m_pCurrentUser = nullptr;
    m_strCurrentUserName.clear();
}

int CPLPreferenceManager::getUserIndex(const QString& userId) const
{
    return m_oUserNames.indexOf(userId);
}

ESTATUS CPLPreferenceManager::getUserCount(int* count) const
{
    if (!count)
        return HXS_INVALID_POINTER;
    *count = static_cast<int>(m_nUserCount);
    return HXS_NO_PROBLEM;
}

// Hands out the manager's own list, not a copy: it changes as users come and go, and the caller
// must not delete it.
ESTATUS CPLPreferenceManager::getAllUserNames(QStringList** names)
{
    if (!names)
        return HXS_INVALID_POINTER;
    *names = &m_oUserNames;
    return HXS_NO_PROBLEM;
}

// Gives null for an index beyond the count or the list, so callers have to test the result.
CPLPreferenceUser* CPLPreferenceManager::operator[](unsigned int index)
{
    if (index >= m_nUserCount || index >= static_cast<unsigned int>(m_oUsers.size()))
        return nullptr;
    return m_oUsers.at(static_cast<int>(index));
}

ESTATUS CPLPreferenceManager::selectUser(const QString& preselectedId)
{
    if (!promptFactory())
        return HXS_UNKNOWN_ERROR;
    std::unique_ptr<CHXUserSelectionPrompt> prompt = promptFactory()();
    if (!prompt)
        return HXS_UNKNOWN_ERROR;
    // Borrowed for as long as the prompt runs, so that setActiveUser, when called from within the
    // prompt, can close it.
    m_pUserIDDialog = prompt.get();
    QComboBox* combo = prompt->knownUserComboBox();
    if (combo) {
        combo->addItems(m_oUserNames);
        // An ID that is not in the list gives index -1, which leaves the combo box without a
        // selection.
        if (!preselectedId.isEmpty())
            combo->setCurrentIndex(m_oUserNames.indexOf(preselectedId));
        // Keeps the box from being empty when there are no users. The placeholder is not a known
        // name, so accepting it activates nobody.
        if (combo->count() == 0)
            combo->insertItem(0, QStringLiteral("_none_"));
    }
    prompt->setSelectionMode(true);
    const bool accepted = prompt->runPrompt();
    if (accepted && combo && !combo->currentText().isEmpty()) {
        // An unknown text gives -1, which turns into the largest unsigned value and is refused by
        // the range check in setActiveUser.
        const int index = m_oUserNames.indexOf(combo->currentText());
        setActiveUser(static_cast<unsigned int>(index));
    }
    // Reset before the unique_ptr destroys the prompt at the end of this method, so the member
    // never points to a deleted dialog.
    m_pUserIDDialog = nullptr;
    return HXS_UNKNOWN_ERROR;
}

// Makes the user at \a index active, restarts that user's session time and records the login. A
// prompt that is still visible is closed first, even if the index then proves invalid; in that
// case the previous user stays active.
ESTATUS CPLPreferenceManager::setActiveUser(unsigned int index)
{
    if (m_pUserIDDialog && m_pUserIDDialog->isPromptVisible()) {
        m_pUserIDDialog->setSelectionMode(false);
        m_pUserIDDialog->closePrompt();
    }
    if (index >= m_nUserCount || index >= static_cast<unsigned int>(m_oUsers.size()))
        return HXS_INVALID_INPUT;
    m_pCurrentUser = m_oUsers.at(static_cast<int>(index));
    m_strCurrentUserName = m_oUserNames.at(static_cast<int>(index));
    m_pCurrentUser->restartSessionTime();
    if (CHXSUserStatLog* usage = getUserStatLogObject())
        usage->updateUserStats(m_strCurrentUserName);
    postLogEntry(QStringLiteral(">>%1 Logged IN<<").arg(m_strCurrentUserName.toUpper()), 1);
    return HXS_NO_PROBLEM;
}

// Only forgets who is active: the user stays in the list, and nothing is saved or logged.
void CPLPreferenceManager::setActiveUserToNone()
{
    m_pCurrentUser = nullptr;
    m_strCurrentUserName.clear();
}

ESTATUS CPLPreferenceManager::saveData()
{
    if (!m_pCurrentUser)
        return HXS_INVALID_POINTER;
    return m_pCurrentUser->saveData();
}

// Replaces all label sets with the single built-in one, so the count is 1 afterwards.
ESTATUS CPLPreferenceManager::addDefaultLabelData()
{
    clearLabelSets();
    auto* set = new CPLLabelDataSet();
    set->setLabelName(QStringLiteral("Helvix Universal"));
    set->setLabelData({QStringLiteral("User"), QStringLiteral("Group"), QStringLiteral("Experiment"),
                       QStringLiteral("Comment1"), QStringLiteral("Comment2"), QStringLiteral("Time Point"),
                       QStringLiteral("Animal Number"), QStringLiteral("Animal Strain"), QStringLiteral("Animal Model"),
                       QStringLiteral("Sex"), QStringLiteral("View"), QStringLiteral("Cell Line"),
                       QStringLiteral("Reporter"), QStringLiteral("Treatment"), QStringLiteral("Luc Injection Time"),
                       QStringLiteral("IACUC Number")});
    CPLPreferenceUser::m_pLabelDataSetList.append(set);
    CPLPreferenceUser::m_nDataSetCount = CPLPreferenceUser::m_pLabelDataSetList.size();
    return HXS_NO_PROBLEM;
}

// Replaces all label sets with those found in the text, working on a copy so that the caller's
// string is unchanged. Text before the first marker is ignored, and text without a marker brings
// back the built-in set.
ESTATUS CPLPreferenceManager::loadLabelData(QString* labelSetText)
{
    if (!labelSetText)
        return HXS_INVALID_POINTER;
    clearLabelSets();
    QString text = *labelSetText;
    // The pair has to be replaced before the single "\r", or each Windows line end would turn into
    // two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int at = text.indexOf(kLabelSetMarker);
    while (at >= 0) {
        // The search starts behind the current marker so that it cannot find the same one again.
        // With markers at 0 and 120, the first piece is characters 0 to 119 and the second runs
        // from 120 to the end.
        const int next = text.indexOf(kLabelSetMarker, at + kLabelSetMarker.size());
        const QString piece = next < 0 ? text.mid(at) : text.mid(at, next - at);
        auto* set = new CPLLabelDataSet();
        const ESTATUS status = set->loadData(piece);
        if (status != HXS_NO_PROBLEM) {
            // The failed set is not in the list yet, so it must be freed here. Sets parsed before
            // it stay loaded and are counted, while those from before the call are already gone.
            delete set;
            CPLPreferenceUser::m_nDataSetCount = CPLPreferenceUser::m_pLabelDataSetList.size();
            return status;
        }
        CPLPreferenceUser::m_pLabelDataSetList.append(set);
        at = next;
    }
    if (CPLPreferenceUser::m_pLabelDataSetList.isEmpty())
        return addDefaultLabelData();
    CPLPreferenceUser::m_nDataSetCount = CPLPreferenceUser::m_pLabelDataSetList.size();
    return HXS_NO_PROBLEM;
}
