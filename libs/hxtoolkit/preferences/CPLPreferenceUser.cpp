/*
 * Moves one user's settings between memory and a text file of blocks headed "*** ". loadData reads
 * the header lines first, then one block per label set, and turns what is left into custom
 * sections, from which it picks the working folder and password digest; saveData writes header,
 * label blocks and sections in that same order. The label sets are static and shared by all users,
 * and must be in place before a user is constructed, because the constructors make one key list
 * per set. Setters change memory alone, so the file follows at the next saveData, which
 * checkPassword calls itself when it upgrades a digest.
 */
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "preferences/PreferenceSections_p.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLPreferenceKeyList.h"
#include "hxformats/records/PLSection.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

// Shared by all users. Index i here belongs with index i in every user's m_pKeyLists, so the order
// of the list must not change while users exist.
QList<CPLLabelDataSet*> CPLPreferenceUser::m_pLabelDataSetList;
int CPLPreferenceUser::m_nDataSetCount = 0;

namespace {

// This marker itself begins with kSectionPrefix, so a search for the prefix finds label-set blocks
// too. loadData therefore has to consume those blocks before it treats the rest as ordinary
// sections.
const QString kLabelSetMarker = QStringLiteral("*** User Label Name Set:");
const QString kSectionPrefix = QStringLiteral("*** ");
const QString kGeneralSection = QStringLiteral("General User Setting");
const QString kPasswordSection = QStringLiteral("User Password");
const QString kPasswordKey = QStringLiteral("Password");
const QString kPathsSection = QStringLiteral("Application Related Paths");
const QString kWorkingFolderKey = QStringLiteral("Preferred working Directory");
const QString kCrLf = QStringLiteral("\r\n");

/// The value that follows "key:" on its line, trimmed; null when the key does not occur.
QString headerValue(const QString& text, const QString& key)
{
    const QString tag = key + QLatin1Char(':');
    const int at = text.indexOf(tag);
    if (at < 0)
        return QString();
    // For "Preferred calibration:", a tab, then "counts", the tag is 22 characters long, so the
    // value starts at 22 and runs to the line end; trimming removes the tab and leaves "counts". A
    // last line without a newline runs to the end of the text.
    const int from = at + tag.size();
    int to = text.indexOf(QLatin1Char('\n'), from);
    if (to < 0)
        to = text.size();
    return text.mid(from, to - from).trimmed();
}

// Builds the default settings for a user that has no such section yet. The values are all text,
// numbers included, and the caller takes ownership of the section.
CPLSection* makeGeneralSection()
{
    auto* section = new CPLSection(kGeneralSection, QString());
    const char* const entries[][2] = {
        {"Dock Tool Panel", "No"},          {"Dock Left", "No"},
        {"Show Activity Bar", "Warnings / Errors"}, {"Save Colors", "Yes"},
        {"Advanced Option", "No"},          {"Save Disk-Paths", "Yes"},
        {"Save Window Details", "Yes"},     {"Save File List", "Yes"},
        {"MRU Size", "5"},                  {"WindowPrefWidthInPercent", "55"},
        {"WindowPrefHeightInPercent", "65"}, {"Save Float-Corrected Image", "Yes"},
        {"ImageExportFormat", "png"},
    };
    for (const auto& entry : entries)
        section->addKeyValue(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    return section;
}

} // namespace

using hxtoolkit_private::sectionKeyOf;

CPLPreferenceUser::CPLPreferenceUser()
{
    createKeyLists();
}

CPLPreferenceUser::CPLPreferenceUser(const QString& userName, const QString& password)
    : m_strUserName(userName), m_strPassword(password)
{
    // A user built from the file name "SMITH.txt" gets the ID "SMITH", the same as one built from
    // the ID. saveData and getUserFilePath append the extension again, so it must not stay in the
    // name.
    const int cut = m_strUserName.indexOf(QStringLiteral(".txt"));
    if (cut >= 0)
        m_strUserName.truncate(cut);
    createKeyLists();
}

// A null source gives the same result as the default constructor. Custom sections are not copied,
// since each user deletes its own and shared pointers would be deleted twice.
CPLPreferenceUser::CPLPreferenceUser(CPLPreferenceUser* other)
{
    if (!other) {
        createKeyLists();
        return;
    }
    m_bNewAcquisitionSession = other->m_bNewAcquisitionSession;
    m_bSaveRequired = other->m_bSaveRequired;
    m_strUserName = other->m_strUserName;
    m_strPassword = other->m_strPassword;
    m_strChosenLabelName = other->m_strChosenLabelName;
    m_strDefaultCalibration = other->m_strDefaultCalibration;
    m_strDefaultUserPath = other->m_strDefaultUserPath;
    m_bAutoSaveDatasets = other->m_bAutoSaveDatasets;
    m_iActiveLabelData = other->m_iActiveLabelData;
    // The time reached so far becomes the offset and the new clock starts at zero. If the other
    // user is at 5000 ms, the copy also reads 5000 ms and counts on from there; if the other's
    // clock never ran, the copy's stays stopped too.
    m_nSessionOffsetMSecs = other->getCurrentSessionMSecs();
    if (other->m_oSessionClock.isValid())
        m_oSessionClock.start();
    // Null entries are copied as null, so that the index of each list still matches its label set.
    for (CPLPreferenceKeyList* list : other->m_pKeyLists)
        m_pKeyLists.push_back(list ? new CPLPreferenceKeyList(list) : nullptr);
}

CPLPreferenceUser::~CPLPreferenceUser()
{
    deleteKeyLists();
    // The user owns its custom sections (callers look them up when they need them and keep no
    // pointer): a user that goes, for instance when the preferences are loaded again, takes them along.
    qDeleteAll(m_oCustomSections);
    m_oCustomSections.clear();
}

// Copies into the key lists this user already has instead of replacing them, so pointers to those
// lists stay valid. Auto-save, the acquisition flag, the session clock and the custom sections
// keep their own values.
CPLPreferenceUser& CPLPreferenceUser::operator=(CPLPreferenceUser* other)
{
    if (!other || other == this)
        return *this;
    m_strUserName = other->m_strUserName;
    m_strPassword = other->m_strPassword;
    m_strChosenLabelName = other->m_strChosenLabelName;
    m_strDefaultCalibration = other->m_strDefaultCalibration;
    m_strDefaultUserPath = other->m_strDefaultUserPath;
    m_iActiveLabelData = other->m_iActiveLabelData;
    m_bSaveRequired = other->m_bSaveRequired;
    // The two users may hold different numbers of lists when the label sets changed between their
    // construction; with 3 and 5 lists, the first 3 are assigned.
    const size_t count = std::min(m_pKeyLists.size(), other->m_pKeyLists.size());
    for (size_t i = 0; i < count; ++i) {
        if (m_pKeyLists[i] && other->m_pKeyLists[i])
            *m_pKeyLists[i] = other->m_pKeyLists[i];
    }
    return *this;
}

// Makes one list per label set, sized to the number of labels in that set. A set that is missing
// or null still gets a list, of size 0, to keep the indexes aligned.
void CPLPreferenceUser::createKeyLists()
{
    try {
        m_pKeyLists.reserve(static_cast<size_t>(std::max(0, m_nDataSetCount)));
        for (int i = 0; i < m_nDataSetCount; ++i) {
            CPLLabelDataSet* set = i < m_pLabelDataSetList.size() ? m_pLabelDataSetList.at(i) : nullptr;
            m_pKeyLists.push_back(new CPLPreferenceKeyList(set ? set->getCount() : 0));
        }
    } catch (const std::bad_alloc&) {
        // The lists made before the failure stay, so there can be fewer than m_nDataSetCount. That
        // is why the other methods check an index against m_pKeyLists.size() as well.
        CHXSErrorHandler::errorMessage(nullptr, HXS_OUT_OF_MEMORY, QString());
    }
}

void CPLPreferenceUser::deleteKeyLists()
{
    for (CPLPreferenceKeyList* list : m_pKeyLists)
        delete list;
    m_pKeyLists.clear();
}

QString CPLPreferenceUser::programDataPath() const
{
    return CHXPreference::getUserProfileDirPath();
}

bool CPLPreferenceUser::makeUserFolder(const QString& folder) const
{
    if (programDataPath().isEmpty())
        return false;
    return QFileInfo(folder).isDir() || hxformats::makeFolder(folder);
}

QString CPLPreferenceUser::getUserFilePath() const
{
    return programDataPath() + QLatin1Char('/') + PLConstants::USERPREFERENCES_FOLDERNAME + QLatin1Char('/')
           + m_strUserName + PLConstants::TEXTFILE_EXTENSION;
}

// Fills this user from a preference file. Only a file that cannot be opened gives an error;
// missing header lines, blocks or sections are accepted.
ESTATUS CPLPreferenceUser::loadData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return HXS_OPEN_FAILED;
    // Read with the encoding the file is written in.
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // The pairs must be replaced first: replacing single carriage returns first would turn each
    // line end into two newlines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // A null result means that the line is missing, and the member then keeps the value it had, at
    // first the default from the class.
    const QString chosen = headerValue(text, QStringLiteral("Chosen User Label Name Set"));
    if (!chosen.isNull())
        m_strChosenLabelName = chosen;
    const QString calibration = headerValue(text, QStringLiteral("Preferred calibration"));
    if (!calibration.isNull())
        m_strDefaultCalibration = calibration;
    m_bAutoSaveDatasets = false;
    m_bNewAcquisitionSession = true;

    // A user without label sets still has its own sections (the password among them) after the
    // "User Input" block.
    int markerAt = text.indexOf(kLabelSetMarker);
    if (markerAt < 0) {
        const int inputAt = text.indexOf(QStringLiteral("*** User Input:"));
        // Starting four characters after the "*** " of the "User Input" heading keeps the search
        // from finding that heading again, so it stops at the next section.
        markerAt = text.indexOf(kSectionPrefix, inputAt < 0 ? 0 : inputAt + kSectionPrefix.size());
    }
    if (markerAt < 0)
        return HXS_NO_PROBLEM;
    QString rest = text.mid(markerAt);

    // Blocks are matched to label sets by position: the first block fills key list 0, the second
    // key list 1. When there are fewer blocks than sets, the remaining rounds do nothing.
    for (int i = 0; i < m_nDataSetCount && !rest.isEmpty(); ++i) {
        if (!rest.startsWith(kLabelSetMarker))
            continue;
        // The search starts behind the block's own marker. With the next marker at 300, the block
        // is the first 300 characters and the rest begins at 300. The last block has no following
        // marker and ends at the next "*** " heading, or at the end of the text.
        int end = rest.indexOf(kLabelSetMarker, kLabelSetMarker.size());
        if (end < 0)
            end = rest.indexOf(kSectionPrefix, kLabelSetMarker.size());
        if (end < 0)
            end = rest.size();
        const QString block = rest.left(end);
        const int firstLineEnd = block.indexOf(QLatin1Char('\n'));
        // The heading line is dropped; only the lines below it go to the key list, together with
        // the labels of the set at the same index.
        const QString body = firstLineEnd < 0 ? QString() : block.mid(firstLineEnd + 1);
        QStringList labels;
        if (i < m_pLabelDataSetList.size() && m_pLabelDataSetList.at(i))
            m_pLabelDataSetList.at(i)->getLabelData(&labels);
        if (static_cast<size_t>(i) < m_pKeyLists.size() && m_pKeyLists[static_cast<size_t>(i)])
            m_pKeyLists[static_cast<size_t>(i)]->loadData(body, &labels);
        rest = rest.mid(end);
    }

    // Takes one section after another off the front of the text. A length of zero or less must end
    // the loop, because the text would otherwise never get shorter.
    while (!rest.isEmpty()) {
        QString sectionText;
        int length = 0;
        QString key;
        if (CPLClickInfo::copySectionBuffer(rest, sectionText, length, &key) != HXS_NO_PROBLEM || length <= 0)
            break;
        if (key.isEmpty()) {
            qDebug() << "Encountered a section with no section key!!!";
            break;
        }
        CPLSection* section = nullptr;
        if (CPLClickInfo::parseSectionFromBuffer(sectionText, key, &section, false) == HXS_NO_PROBLEM && section) {
            m_oCustomSections.append(section);
            m_bSaveRequired = true;
        }
        // Runs for a section that could not be parsed as well, so such a section is skipped and
        // the ones behind it are still read.
        rest = rest.mid(length);
    }

    if (CPLSection* paths = findCustomSection(kPathsSection)) {
        QString folder;
        if (paths->getValue(kWorkingFolderKey, &folder) == HXS_NO_PROBLEM)
            m_strDefaultUserPath = folder;
    }
    QString digest;
    CPLSection* password = findCustomSection(kPasswordSection);
    // A file without a password entry gets the MD5 digest of an empty text, an old-style digest
    // that checkPassword replaces by a salted one after the next match.
    if (password && password->getValue(kPasswordKey, &digest) == HXS_NO_PROBLEM)
        m_strPassword = digest;
    else
        m_strPassword = getMD5String(QString());
    return HXS_NO_PROBLEM;
}

// Builds the whole text in memory before it opens the file, so every call writes the complete
// user. The save-required flag is cleared only after the file is in place; each earlier return
// leaves it set.
ESTATUS CPLPreferenceUser::saveData()
{
    // The ID becomes a file name: it must stay one name inside the profiles folder.
    if (!hxformats::isSafePathComponent(m_strUserName + PLConstants::TEXTFILE_EXTENSION))
        return HXS_OPEN_FAILED;
    const QString profiles = programDataPath() + QLatin1Char('/') + PLConstants::USERPREFERENCES_FOLDERNAME;
    if (!makeUserFolder(profiles))
        return HXS_WRITE_FAILED;

    QString text = QStringLiteral("*** User Input:") + kCrLf;
    text += QStringLiteral("User ID:\t") + m_strUserName + kCrLf;
    text += QStringLiteral("Chosen User Label Name Set:\t") + m_strChosenLabelName + kCrLf;
    text += QStringLiteral("Preferred calibration:\t") + m_strDefaultCalibration + kCrLf;
    text += QStringLiteral("Auto-Save datasets:\t") + (m_bAutoSaveDatasets ? QStringLiteral("yes") : QStringLiteral("no"))
            + kCrLf;
    text += kCrLf;
    // Blocks are written in label-set order, which is the order loadData relies on to match them
    // again.
    for (int i = 0; i < m_nDataSetCount && i < m_pLabelDataSetList.size(); ++i) {
        QString block;
        if (static_cast<size_t>(i) < m_pKeyLists.size() && m_pKeyLists[static_cast<size_t>(i)])
            m_pKeyLists[static_cast<size_t>(i)]->saveData(m_pLabelDataSetList.at(i), &block);
        text += block;
    }

    // The defaults are added only when the section is missing, so settings the user has changed
    // are never overwritten here.
    if (!findCustomSection(kGeneralSection)) {
        m_oCustomSections.append(makeGeneralSection());
        m_bSaveRequired = true;
    }
    // m_strPassword is the value that counts. It is copied into the section just before the
    // sections are written, so a password changed in memory reaches the file.
    if (CPLSection* password = findCustomSection(kPasswordSection)) {
        password->addKeyValue(kPasswordKey, m_strPassword);
    } else {
        auto* section = new CPLSection(kPasswordSection, QString());
        section->addKeyValue(kPasswordKey, m_strPassword);
        m_oCustomSections.append(section);
        m_bSaveRequired = true;
    }
    for (CPLSection* section : m_oCustomSections) {
        QString sectionText;
        section->saveSectionData(sectionText);
        text += sectionText;
    }

    const QString path = getUserFilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return HXS_OPEN_FAILED;
    // Set before the first byte is written, so that the temporary file holding the digest is never
    // readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toLatin1();
    if (file.write(bytes) != bytes.size() || !hxformats::commitSaveFile(file)) {
        // Drops the temporary file, which leaves the previous preference file as it was.
        file.cancelWriting();
        postLogEntry(QStringLiteral("Error saving user preferences to file...."), 3);
        return HXS_UNKNOWN_ERROR;
    }
    // The save file keeps the permissions of a file it replaces; a private file stays private.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_bSaveRequired = false;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getUserName(QString* name) const
{
    if (!name)
        return HXS_INVALID_POINTER;
    *name = m_strUserName;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getUserPass(QString* digest) const
{
    if (!digest)
        return HXS_INVALID_POINTER;
    *digest = m_strPassword;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::setUserName(const QString& name)
{
    if (name.isEmpty())
        return HXS_INVALID_INPUT;
    m_strUserName = name;
    return HXS_NO_PROBLEM;
}

// Changes the digest in memory only; the caller has to call saveData to keep it. A wrong old
// password leaves the stored digest unchanged.
ESTATUS CPLPreferenceUser::setNewPass(const QString& oldPassword, const QString& newPassword)
{
    if (!hxtoolkit::verifyPassword(oldPassword, m_strPassword))
        return HXS_INVALID_INPUT;
    m_strPassword = hxtoolkit::makePasswordDigest(newPassword);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::setNewPass(const QString& digest)
{
    m_strPassword = digest;
    return HXS_NO_PROBLEM;
}

bool CPLPreferenceUser::checkPassword(const QString& typedPassword)
{
    if (!hxtoolkit::verifyPassword(typedPassword, m_strPassword))
        return false;
    // The typed password is known only at this moment, so this is where a salted digest can be
    // made from it. The result of saving does not affect the answer: the password matched either
    // way.
    if (hxtoolkit::isLegacyPasswordDigest(m_strPassword)) {
        m_strPassword = hxtoolkit::makePasswordDigest(typedPassword);
        saveData();
    }
    return true;
}

ESTATUS CPLPreferenceUser::getChosenLabelName(QString* name) const
{
    if (!name)
        return HXS_INVALID_POINTER;
    *name = m_strChosenLabelName;
    return HXS_NO_PROBLEM;
}

// Sets the name alone. The active label set is a separate index, changed by setActiveLabelData. An
// empty name is refused and leaves the old one in place.
ESTATUS CPLPreferenceUser::setChosenLabelName(const QString& name)
{
    if (name.isEmpty())
        return HXS_INVALID_INPUT;
    m_strChosenLabelName = name;
    m_bSaveRequired = true;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getDefaultCalibration(QString* calibration) const
{
    if (!calibration)
        return HXS_INVALID_POINTER;
    *calibration = m_strDefaultCalibration;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::setDefaultCalibration(const QString& calibration)
{
    if (calibration.isEmpty())
        return HXS_INVALID_INPUT;
    m_strDefaultCalibration = calibration;
    m_bSaveRequired = true;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getDefaultUserPath(QString* path) const
{
    if (!path)
        return HXS_INVALID_POINTER;
    *path = m_strDefaultUserPath;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::setDefaultUserPath(const QString& path)
{
    if (path.isEmpty())
        return HXS_INVALID_INPUT;
    m_strDefaultUserPath = path;
    m_bSaveRequired = true;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getLabelDataNames(QStringList* names) const
{
    if (!names)
        return HXS_INVALID_POINTER;
    // Names are added behind what the caller's list already holds. A null set adds an empty name,
    // so with a list that was empty, position i is also the index for setActiveLabelData.
    for (CPLLabelDataSet* set : m_pLabelDataSetList) {
        QString name;
        if (set)
            set->getLabelName(&name);
        names->append(name);
    }
    return HXS_NO_PROBLEM;
}

// The name is compared without regard to case and the first match wins. An unknown name still
// returns HXS_NO_PROBLEM, so callers must test the pointer for null. The set stays owned by the
// shared list.
ESTATUS CPLPreferenceUser::getLabelData(const QString& name, CPLLabelDataSet** labelSet) const
{
    if (!labelSet)
        return HXS_INVALID_POINTER;
    *labelSet = nullptr;
    for (CPLLabelDataSet* set : m_pLabelDataSetList) {
        QString setName;
        if (set && set->getLabelName(&setName) == HXS_NO_PROBLEM
            && setName.compare(name, Qt::CaseInsensitive) == 0) {
            *labelSet = set;
            break;
        }
    }
    return HXS_NO_PROBLEM;
}

// An index outside the list gives a null set with status HXS_NO_PROBLEM; the status reports only a
// missing output pointer.
ESTATUS CPLPreferenceUser::getActiveLabelData(CPLLabelDataSet** labelSet) const
{
    if (!labelSet)
        return HXS_INVALID_POINTER;
    *labelSet = (m_iActiveLabelData >= 0 && m_iActiveLabelData < m_pLabelDataSetList.size())
                    ? m_pLabelDataSetList.at(m_iActiveLabelData)
                    : nullptr;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getActiveKeyListData(CPLPreferenceKeyList** keyList) const
{
    if (!keyList)
        return HXS_INVALID_POINTER;
    *keyList = (m_iActiveLabelData >= 0 && static_cast<size_t>(m_iActiveLabelData) < m_pKeyLists.size())
                   ? m_pKeyLists[static_cast<size_t>(m_iActiveLabelData)]
                   : nullptr;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::setActiveLabelData(int index)
{
    // Checks against the number of sets, while the getters check again against the list they read,
    // since either list can be shorter than that number.
    if (index < 0 || index >= m_nDataSetCount)
        return HXS_INVALID_INPUT;
    m_iActiveLabelData = index;
    return HXS_NO_PROBLEM;
}

CPLPreferenceKeyList* CPLPreferenceUser::operator[](int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_pKeyLists.size())
        return nullptr;
    return m_pKeyLists[static_cast<size_t>(index)];
}

// Gives the first section with this key, ignoring case. When two sections share a key, the later
// one is not reachable this way, though saveData still writes both.
CPLSection* CPLPreferenceUser::findCustomSection(const QString& sectionKey) const
{
    for (CPLSection* section : m_oCustomSections) {
        if (sectionKeyOf(section).compare(sectionKey, Qt::CaseInsensitive) == 0)
            return section;
    }
    return nullptr;
}

// The user takes ownership and deletes the section in its destructor, so it must come from new and
// be given to one user only. Duplicate keys are not checked.
ESTATUS CPLPreferenceUser::addCustomSettingsSection(CPLSection* section)
{
    if (!section)
        return HXS_INVALID_POINTER;
    m_oCustomSections.append(section);
    m_bSaveRequired = true;
    return HXS_NO_PROBLEM;
}

// When the key is not found, the caller's pointer is left as it was and the status is still
// HXS_NO_PROBLEM, so callers set it to nullptr beforehand, as the ROI methods do. A user without
// any sections gives HXS_INVALID_POINTER.
ESTATUS CPLPreferenceUser::getCustomSettingsSection(const QString& sectionKey, CPLSection** section) const
{
    if (!section || m_oCustomSections.isEmpty())
        return HXS_INVALID_POINTER;
    if (CPLSection* found = findCustomSection(sectionKey))
        *section = found;
    return HXS_NO_PROBLEM;
}

// Takes the section out of the list without deleting it, and the destructor no longer frees it.
// Ownership passes to the caller; save3DROIFileDetails, for example, deletes its section after
// this call. An unknown section changes nothing.
ESTATUS CPLPreferenceUser::removeCustomSettingsSection(CPLSection* section)
{
    if (!section || m_oCustomSections.isEmpty())
        return HXS_INVALID_POINTER;
    if (m_oCustomSections.removeAll(section) > 0)
        m_bSaveRequired = true;
    return HXS_NO_PROBLEM;
}

QList<CPLSection*> CPLPreferenceUser::getCustomSettingsSections() const
{
    // The list is a copy, but its pointers are the user's own sections: callers may change their
    // contents and must not delete them.
    return m_oCustomSections;
}

void CPLPreferenceUser::restartSessionTime()
{
    // The offset must go to zero too, or time taken over from a copied user would count in the new
    // session.
    m_nSessionOffsetMSecs = 0;
    m_oSessionClock.start();
}

qint64 CPLPreferenceUser::getCurrentSessionMSecs() const
{
    if (!m_oSessionClock.isValid())
        return m_nSessionOffsetMSecs;
    return m_nSessionOffsetMSecs + m_oSessionClock.elapsed();
}

QTime CPLPreferenceUser::getCurrentSessionTime() const
{
    // One day is 86400000 ms. A session of 25 hours, 90000000 ms, leaves 3600000 and shows
    // 01:00:00. The remainder is taken before the cast, so the value always fits an int.
    return QTime(0, 0).addMSecs(static_cast<int>(getCurrentSessionMSecs() % 86400000));
}

QString CPLPreferenceUser::getCurrentSession() const
{
    return getCurrentSessionTime().toString(QStringLiteral("hh:mm:ss"));
}
