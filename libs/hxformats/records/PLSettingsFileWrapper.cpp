/*
 * Treats a record as an index whose sections pair a menu name with a file name, and looks entries
 * up by menu name. The methods work on the sections whose key contains the section name tag, as
 * getSections() returns them; menuNameOf() decides whether a menu name is the section's name or a
 * stored value. In folder mode some lookups list the text files of a folder instead, so the load
 * mode and the folder must be set first. New entries get the smallest free number, and changes
 * stay in memory until save().
 */
#include "hxformats/records/PLSettingsFileWrapper.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A file name stored in an index lies in the index's folder or below it: a relative path of plain
// names that stays there when links are followed. Anything else would let an edited index point
// the palettes at any file.
bool staysInsideIndexFolder(const QString& fileName, const QString& indexFile)
{
    // Every component of the relative name is one plain file or folder name (no ':', '\\', NUL,
    // "." or ".."), and with a known index file the name, links resolved, stays in its folder.
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('/')))
        return false;
    // Each part is tested by itself, so a ".." in the middle of the name is caught as well as one
    // at its start.
    for (const QString& part : fileName.split(QLatin1Char('/'))) {
        if (!hxformats::isSafePathComponent(part))
            return false;
    }
    // Without an index file there is no folder to compare with, so the test of the parts has to
    // do.
    if (indexFile.isEmpty())
        return true;
    const QString folder = QFileInfo(indexFile).absolutePath();
    return hxformats::isPathInside(folder + QLatin1Char('/') + fileName, folder);
}

// The smallest positive number that is not in \a used.
int smallestFree(const QSet<int>& used)
{
    // {1, 2, 4} gives 3 and an empty set gives 1. Zero and negative numbers in the set have no
    // effect.
    int n = 1;
    while (used.contains(n))
        ++n;
    return n;
}

} // namespace

CPLSettingsFileWrapper::CPLSettingsFileWrapper() = default;

CPLSettingsFileWrapper::CPLSettingsFileWrapper(QString const& strSectionNameTag)
    : m_strSectionNameTag(strSectionNameTag)
{
}

CPLSettingsFileWrapper::CPLSettingsFileWrapper(QString const& strSectionNameTag, QString const& strAutoMenuNameTag)
    : m_strSectionNameTag(strSectionNameTag)
    , m_strAutoMenuNameTag(strAutoMenuNameTag)
{
}

CPLSettingsFileWrapper::~CPLSettingsFileWrapper() = default;

// Unlike the other tags this one may be set to empty, and then every section counts as an entry,
// because every key contains the empty text.
void CPLSettingsFileWrapper::setSectionNameTag(QString const& strTag)
{
    m_strSectionNameTag = strTag;
}

// An empty path is ignored and the former one kept; the tag setters below that test for empty text
// do the same.
void CPLSettingsFileWrapper::setSettingsFileName(QString const& strPath)
{
    if (!strPath.isEmpty())
        m_strSettingsFileName = strPath;
}

void CPLSettingsFileWrapper::setMenuNameTag(QString const& strTag)
{
    if (!strTag.isEmpty())
        m_strMenuNameTag = strTag;
}

void CPLSettingsFileWrapper::setFileNameTag(QString const& strTag)
{
    if (!strTag.isEmpty())
        m_strFileNameTag = strTag;
}

void CPLSettingsFileWrapper::setAutoMenuNameTag(QString const& strTag)
{
    if (!strTag.isEmpty())
        m_strAutoMenuNameTag = strTag;
}

// Changes where menu names are read from, not the sections themselves: existing entries are not
// converted.
void CPLSettingsFileWrapper::setUseSectionNameForMenuName(bool bUse)
{
    m_bUseSectionNameForMenuName = bUse;
}

QString CPLSettingsFileWrapper::getSettingsFileName() const
{
    return m_strSettingsFileName;
}

QString CPLSettingsFileWrapper::getMenuNameTag() const
{
    return m_strMenuNameTag;
}

QString CPLSettingsFileWrapper::getFileNameTag() const
{
    return m_strFileNameTag;
}

QString CPLSettingsFileWrapper::getAutoMenuNameTag() const
{
    return m_strAutoMenuNameTag;
}

QString CPLSettingsFileWrapper::getFolderPath() const
{
    return m_strFolderPath;
}

bool CPLSettingsFileWrapper::isUsingSectionNameForMenuName() const
{
    return m_bUseSectionNameForMenuName;
}

// The path is not checked until load(). getFileNameForMenuName() takes the text after the last '/'
// as the folder's name, so the path must end in that name and not in a '/'.
void CPLSettingsFileWrapper::setFolderPath(QString const& strFolder)
{
    m_strFolderPath = strFolder;
}

void CPLSettingsFileWrapper::setLoadMode(LOAD_MODE eMode)
{
    m_eLoadMode = eMode;
}

CPLSettingsFileWrapper::LOAD_MODE CPLSettingsFileWrapper::getLoadMode() const
{
    return m_eLoadMode;
}

ESTATUS CPLSettingsFileWrapper::load(QString const& strPath)
{
    if (m_eLoadMode == FILE_MODE) {
        if (strPath.isEmpty())
            return HXS_INVALID_ARGUMENT;
        const ESTATUS status = loadClickInfo(strPath, false);
        if (status != HXS_NO_PROBLEM)
            return status;
        // The path is remembered only after a successful load, so a failed one does not redirect a
        // later save() without a path.
        m_strSettingsFileName = strPath;
        return HXS_NO_PROBLEM;
    }
    if (m_eLoadMode == FOLDER_MODE) {
        if (m_strFolderPath.isEmpty())
            return HXS_INVALID_ARGUMENT;
        // Folder mode reads nothing here and ignores strPath. The files are listed anew on each
        // query, so later changes in the folder show up without another load.
        return QFileInfo(m_strFolderPath).isDir() ? HXS_NO_PROBLEM : HXS_BAD_PATH;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSettingsFileWrapper::load()
{
    return load(m_strSettingsFileName);
}

// The path is not remembered, so writing to another file leaves the target of save() without a
// path unchanged.
ESTATUS CPLSettingsFileWrapper::save(QString const& strPath)
{
    if (strPath.isEmpty())
        return HXS_INVALID_ARGUMENT;
    return saveClickInfo(strPath);
}

ESTATUS CPLSettingsFileWrapper::save()
{
    return save(m_strSettingsFileName);
}

// The result follows the order of the record, and the tag may stand anywhere in the key, in the
// same letter case. The list only borrows the sections: do not delete them, and do not keep them
// past a new load.
QList<CPLSection*> CPLSettingsFileWrapper::getSections()
{
    QList<CPLSection*> sections;
    for (const QString& key : qAsConst(m_lstSectionOrder)) {
        if (!key.contains(m_strSectionNameTag, Qt::CaseSensitive))
            continue;
        if (CPLSection* section = (*this)[key])
            sections.append(section);
    }
    return sections;
}

// Narrows the list further: a key must contain both the section name tag and strText.
QList<CPLSection*> CPLSettingsFileWrapper::getSections(QString const& strText)
{
    QList<CPLSection*> sections;
    for (CPLSection* section : getSections()) {
        QString key;
        section->getSectionKey(&key);
        if (key.contains(strText, Qt::CaseSensitive))
            sections.append(section);
    }
    return sections;
}

// False means that the section has no readable menu name; the lookups then pass over it instead of
// failing.
bool CPLSettingsFileWrapper::menuNameOf(CPLSection* pSection, QString& strMenuName)
{
    if (m_bUseSectionNameForMenuName)
        return pSection->getSectionName(&strMenuName, true) == HXS_NO_PROBLEM;
    return pSection->getRawValue(m_strMenuNameTag, &strMenuName) == HXS_NO_PROBLEM;
}

QStringList CPLSettingsFileWrapper::textFilesOfFolder() const
{
    if (m_strFolderPath.isEmpty() || !QFileInfo(m_strFolderPath).isDir())
        return {};
    QStringList files;
    const QStringList entries = QDir(m_strFolderPath).entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        // Only the part after the last dot counts, in any letter case: "a.b.TXT" is taken,
        // "a.txt.bak" is not.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            files.append(name);
    }
    return files;
}

QStringList CPLSettingsFileWrapper::getMenuNames()
{
    QStringList names;
    for (CPLSection* section : getSections()) {
        QString name;
        // Blank names are left out, but the others are returned untrimmed, so that they still
        // match in the lookups by menu name.
        if (menuNameOf(section, name) && !name.trimmed().isEmpty())
            names.append(name);
    }
    return names;
}

// In file mode strPrefix may stand anywhere in the section key. In folder mode it must begin the
// file name and is cut off: "ROI-Lung.txt" with "ROI-" gives "Lung".
QStringList CPLSettingsFileWrapper::getMenuNames(QString const& strPrefix)
{
    QStringList names;
    if (m_eLoadMode == FILE_MODE) {
        for (CPLSection* section : getSections(strPrefix)) {
            QString name;
            if (menuNameOf(section, name) && !name.trimmed().isEmpty())
                names.append(name);
        }
    } else if (m_eLoadMode == FOLDER_MODE) {
        for (const QString& file : textFilesOfFolder()) {
            if (!file.startsWith(strPrefix, Qt::CaseSensitive) || file.trimmed().isEmpty())
                continue;
            names.append(file.left(file.lastIndexOf(QLatin1Char('.'))).mid(strPrefix.size()));
        }
    }
    return names;
}

// Returns the stored text without testing where it points; getFileNameForMenuName() adds that
// test. When several sections share the menu name, the first one that has a file name wins.
QString CPLSettingsFileWrapper::getStoredFileNameForMenuName(QString const& strMenuName)
{
    for (CPLSection* section : getSections()) {
        QString name;
        if (!menuNameOf(section, name) || name.compare(strMenuName, Qt::CaseInsensitive) != 0)
            continue;
        QString fileName;
        if (section->getRawValue(m_strFileNameTag, &fileName) != HXS_NO_PROBLEM)
            continue;
        return fileName;
    }
    return QString();
}

QString CPLSettingsFileWrapper::getFileNameForMenuName(QString const& strMenuName, QString const& strPrefix)
{
    if (m_eLoadMode == FILE_MODE) {
        const QString fileName = getStoredFileNameForMenuName(strMenuName);
        // The stored name comes from the index file, so it is handed out only when it stays in the
        // index's folder. A rejected name looks the same to the caller as a missing one.
        return !fileName.isEmpty() && staysInsideIndexFolder(fileName, m_strSettingsFileName) ? fileName : QString();
    }
    if (m_eLoadMode == FOLDER_MODE) {
        const QString folderName = m_strFolderPath.mid(m_strFolderPath.lastIndexOf(QLatin1Char('/')) + 1);
        for (const QString& file : textFilesOfFolder()) {
            if (!file.contains(strPrefix, Qt::CaseSensitive))
                continue;
            QString candidate = file.left(file.lastIndexOf(QLatin1Char('.')));
            // Drops everything up to the first '-': "ROI-Lung" becomes "Lung" and "A-B-C" becomes
            // "B-C". Without a '-' the count is -1 + 1 = 0 and the whole name is compared.
            candidate.remove(0, candidate.indexOf(QLatin1Char('-')) + 1);
            // With folder "/a/Pal" and file "ROI-Lung.txt", the menu name "lung" gives
            // "Pal/ROI-Lung.txt", a path that starts with the folder's own name.
            if (candidate.compare(strMenuName, Qt::CaseInsensitive) == 0)
                return folderName + QLatin1Char('/') + file;
        }
    }
    return QString();
}

// Sets the file name in every section with this menu name and returns the status of the last one
// set. No match gives HXS_ID_NOT_FOUND, an index without entries HXS_INVALID_STATE. The file name
// is not tested here but when it is read back.
ESTATUS CPLSettingsFileWrapper::setFileNameForMenuName(QString const& strMenuName, QString const& strFileName)
{
    const QList<CPLSection*> sections = getSections();
    if (sections.isEmpty())
        return HXS_INVALID_STATE;
    ESTATUS status = HXS_ID_NOT_FOUND;
    for (CPLSection* section : sections) {
        QString name;
        if (menuNameOf(section, name) && name.compare(strMenuName, Qt::CaseInsensitive) == 0)
            status = section->setValue(m_strFileNameTag, strFileName);
    }
    return status;
}

// Ignores letter case, as the file name lookups do: two names differing only in case would lead to
// the same entry. addSection() does not ask this, so callers must do so first.
bool CPLSettingsFileWrapper::isUnique(QString const& strMenuName)
{
    for (CPLSection* section : getSections()) {
        QString name;
        if (menuNameOf(section, name) && name.compare(strMenuName, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

CPLSection* CPLSettingsFileWrapper::getSectionByMenuName(QString const& strMenuName)
{
    // Section names are compared without regard to letter case, stored menu names exactly. The
    // section returned still belongs to the record.
    const Qt::CaseSensitivity cs = m_bUseSectionNameForMenuName ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (CPLSection* section : getSections()) {
        QString name;
        if (menuNameOf(section, name) && name.compare(strMenuName, cs) == 0)
            return section;
    }
    return nullptr;
}

QString CPLSettingsFileWrapper::getNextAvailableSectionName()
{
    return getNextAvailableSectionName_core(getSections(), m_strSectionNameTag);
}

QString CPLSettingsFileWrapper::getNextAvailableSectionName(QString const& strBase)
{
    // Only sections that carry the section name tag are searched, so strBase should contain that
    // tag; otherwise numbers already in use can be missed.
    return getNextAvailableSectionName_core(getSections(strBase), strBase);
}

QString CPLSettingsFileWrapper::getNextAvailableSectionName_core(QList<CPLSection*> const& sections,
                                                                 QString const& strBase)
{
    QSet<int> used;
    for (CPLSection* section : sections) {
        QString key;
        section->getSectionKey(&key);
        const int at = key.indexOf(strBase, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        bool ok = false;
        // One separator after the base is skipped. With base "ROI File" the keys "ROI File 1" and
        // "ROI File 3" give 1 and 3, so the new name is "ROI File 2". A key with no number there,
        // or with text after it, reserves nothing.
        const int n = key.mid(at + strBase.size() + 1).toInt(&ok, 10);
        if (ok)
            used.insert(n);
    }
    return strBase + QString::asprintf(" %d", smallestFree(used));
}

QString CPLSettingsFileWrapper::getNextAutoMenuName()
{
    return getNextAutoMenuName_core(getSections());
}

QString CPLSettingsFileWrapper::getNextAutoMenuName(QString const& strText)
{
    return getNextAutoMenuName_core(getSections(strText));
}

QString CPLSettingsFileWrapper::getNextAutoMenuName_core(QList<CPLSection*> const& sections)
{
    QSet<int> used;
    for (CPLSection* section : sections) {
        QString name;
        if (m_bUseSectionNameForMenuName) {
            section->getSectionName(&name, false);
        } else if (section->getRawValue(m_strMenuNameTag, &name) != HXS_NO_PROBLEM) {
            continue;
        }
        const int at = name.indexOf(m_strAutoMenuNameTag, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        bool ok = false;
        // No separator is skipped here, since the number follows the tag directly: with tag "Menu"
        // the names "Menu1" and "Menu2" lead to "Menu3".
        const int n = name.mid(at + m_strAutoMenuNameTag.size()).toInt(&ok, 10);
        if (ok)
            used.insert(n);
    }
    return m_strAutoMenuNameTag + QString::asprintf("%d", smallestFree(used));
}

ESTATUS CPLSettingsFileWrapper::addSection(QString const& strBase, QString const& strMenuName)
{
    const QString key = getNextAvailableSectionName(strBase);
    if (key.isEmpty())
        return HXS_INVALID_STATE;
    auto* section = new CPLSection(key, QString());
    if (m_bUseSectionNameForMenuName)
        section->setSectionName(strMenuName);
    else
        section->addKeyValue(m_strMenuNameTag, strMenuName);
    // The base class is named to reach its own function, not an overload of this class. As a
    // section may be declined without an error, ownership is settled by holdsSection() and not by
    // the status.
    const ESTATUS status = CPLClickInfo::addSection(section);
    if (!holdsSection(section))
        delete section;
    return status;
}

ESTATUS CPLSettingsFileWrapper::addSection(QString const& strBase, QString const& strMenuName,
                                           QString const& strFileName)
{
    const QString key = getNextAvailableSectionName(strBase);
    if (key.isEmpty())
        return HXS_INVALID_STATE;
    auto* section = new CPLSection(key, QString());
    section->addKeyValue(m_strMenuNameTag, strMenuName);
    // The file name is stored as given; getFileNameForMenuName() tests it on the way out.
    section->addKeyValue(m_strFileNameTag, strFileName);
    const ESTATUS status = CPLClickInfo::addSection(section);
    if (!holdsSection(section))
        delete section;
    return status;
}

ESTATUS CPLSettingsFileWrapper::addSection(CPLSection* pSection)
{
    return CPLClickInfo::addSection(pSection);
}

ESTATUS CPLSettingsFileWrapper::deleteSection(QString const& /*strSectionKey*/)
{
    return HXS_UNKNOWN_ERROR;
}

ESTATUS CPLSettingsFileWrapper::deleteSection(int /*nIndex*/)
{
    return HXS_UNKNOWN_ERROR;
}

// Adds copies, so the caller keeps its sections and may delete them afterwards. Null entries are
// skipped and sections already in the record stay. The first failure ends the loop, and the copies
// added before it remain.
ESTATUS CPLSettingsFileWrapper::copySectionsIn(QList<CPLSection*>& sections, bool bROIOnly)
{
    for (CPLSection* source : qAsConst(sections)) {
        if (!source)
            continue;
        QString key;
        source->getSectionKey(&key);
        // With bROIOnly a key must contain "ROI File" in any letter case: "roi file 2" is copied,
        // "ROI 2" is not.
        if (bROIOnly && !key.contains(QLatin1String("ROI File"), Qt::CaseInsensitive))
            continue;
        auto* copy = new CPLSection(*source);
        const ESTATUS status = CPLClickInfo::addSection(copy);
        if (!holdsSection(copy))
            delete copy;
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSettingsFileWrapper::initFromSections(QList<CPLSection*>& sections)
{
    return copySectionsIn(sections, false);
}

ESTATUS CPLSettingsFileWrapper::initFromROISections(QList<CPLSection*>& sections)
{
    return copySectionsIn(sections, true);
}
