// ROI menus and 3D ROI file lists of one user: named ROI sets saved in the user's ROI folder and
// listed in the user's preference file. Every file name built from a menu name or read back from
// the preference file must stay inside the user's ROI folder; anything else is refused and never
// written or deleted.

#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "preferences/PreferenceSections_p.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kRoiTag = QStringLiteral("ROI File");
const QString kRoiSectionPrefix = QStringLiteral("ROI File ");
const QString k3DRoiTag = QStringLiteral("3D ROI");
const QString kMenuNameKey = QStringLiteral("Menu Name");
const QString kFileOnDiskKey = QStringLiteral("File On Disk");
const QString kFileNameKey = QStringLiteral("File Name");

/// The user's 2D ROI entries as an index of menu names and files.
void initRoiWrapper(CPLSettingsFileWrapper& wrapper, QList<CPLSection*> sections)
{
    wrapper.setMenuNameTag(kMenuNameKey);
    wrapper.setFileNameTag(kFileOnDiskKey);
    wrapper.initFromROISections(sections);
}

/// The ROI folder of \a userId relative to the program-data folder: "profiles/ROIs for <ID>".
QString relativeRoiFolder(const QString& userId)
{
    return PLConstants::USERPREFERENCES_FOLDERNAME + QLatin1Char('/') + PLConstants::ROIFOLDERIDENTIFIER + userId;
}

/// The 3D ROI entries of the user's file on disk; false when the file cannot be read.
bool load3DWrapper(CPLSettingsFileWrapper& wrapper, const QString& userFile)
{
    wrapper.setMenuNameTag(kMenuNameKey);
    wrapper.setFileNameTag(kFileNameKey);
    return wrapper.load(userFile) == HXS_NO_PROBLEM;
}

} // namespace

using hxtoolkit_private::rawValueOf;
using hxtoolkit_private::sectionKeyOf;

QString CPLPreferenceUser::roiFolder() const
{
    QString folder;
    getRoiFolderForUser(m_strUserName, &folder);
    return folder;
}

ESTATUS CPLPreferenceUser::getRoiFolderForUser(const QString& userId, QString* folder) const
{
    if (folder)
        *folder = programDataPath() + QLatin1Char('/') + relativeRoiFolder(userId);
    return HXS_NO_PROBLEM;
}

QStringList CPLPreferenceUser::getROIMenuNames() const
{
    CPLSettingsFileWrapper wrapper(kRoiTag);
    initRoiWrapper(wrapper, m_oCustomSections);
    return wrapper.getMenuNames();
}

namespace {

/// The program-data path of a stored ROI file value: the part from "profiles" on (any case),
/// ':' turned into '/', under the current program-data folder.
QString rerooted(const QString& programData, const QString& stored)
{
    QString part = stored;
    const QString& profiles = PLConstants::USERPREFERENCES_FOLDERNAME;
    const int at = stored.indexOf(profiles, 0, Qt::CaseInsensitive);
    // File names are case-sensitive here: the folder takes the spelling it has on disk.
    if (at >= 0)
        part = profiles + stored.mid(at + profiles.size());
    part.replace(QLatin1Char(':'), QLatin1Char('/'));
    return programData + QLatin1Char('/') + part;
}

/// True when \a path names a file directly or indirectly inside \a folder (not the folder itself).
bool insideFolder(const QString& path, const QString& folder)
{
    if (QDir::cleanPath(path) == QDir::cleanPath(folder))
        return false;
    return hxformats::isPathInside(path, folder);
}

} // namespace

ESTATUS CPLPreferenceUser::getRoiFileNameForMenuName(const QString& menuName, QString* path) const
{
    CPLSettingsFileWrapper wrapper(kRoiTag);
    initRoiWrapper(wrapper, m_oCustomSections);
    const QString stored = wrapper.getStoredFileNameForMenuName(menuName);
    const QString full = rerooted(programDataPath(), stored);
    if (path) {
        // An entry that leads out of the user's ROI folder is treated as no entry.
        if (!stored.isEmpty() && insideFolder(full, roiFolder()))
            *path = full;
        else
            *path = programDataPath() + QLatin1Char('/');
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::getNextRoiFileNameFromUserFolder(const QString& folder, QString* fileName) const
{
    // Without the folder no set file can be written into it.
    if (!makeUserFolder(folder))
        return HXS_MKDIR_FAILED;
    QSet<int> used;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const int at = name.indexOf(QStringLiteral("ROI_"));
        if (at < 0)
            continue;
        QString number = name.mid(at + 4);
        const int cut = number.indexOf(QLatin1Char('_'));
        if (cut >= 0)
            number.truncate(cut);
        bool ok = false;
        const int n = number.toInt(&ok, 10);
        if (!ok || n < 0)
            continue;
        used.insert(n % 900);
    }
    int k = 1;
    while (k <= 899 && used.contains(k))
        ++k;
    if (k > 899)
        k = 1;
    if (fileName)
        *fileName = QStringLiteral("ROI_%1_%2%3").arg(k).arg(m_strUserName, PLConstants::TEXTFILE_EXTENSION);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::saveRoiMenuAndFileNames(int index, const QString& menuName, QString* path)
{
    CPLSettingsFileWrapper wrapper(kRoiTag);
    initRoiWrapper(wrapper, m_oCustomSections);

    const QString folder = roiFolder();
    QString fileName;
    // Nothing is recorded for a set whose folder cannot be made.
    const ESTATUS folderStatus = getNextRoiFileNameFromUserFolder(folder, &fileName);
    if (folderStatus != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to create the ROI folder %1.").arg(QDir::toNativeSeparators(folder)), 3);
        return folderStatus;
    }
    if (path)
        *path = folder + QLatin1Char('/') + fileName;

    CPLSection* chosen = nullptr;
    if (index == -1) {
        int number = 1;
        for (;; ++number) {
            CPLSection* section = findCustomSection(kRoiSectionPrefix + QString::number(number));
            if (!section)
                break;
            QString menu;
            section->getValue(kMenuNameKey, &menu);
            if (menu.isEmpty() || menu.compare(menuName, Qt::CaseInsensitive) == 0)
                chosen = section;
        }
        if (!chosen) {
            chosen = new CPLSection(kRoiSectionPrefix + QString::number(number), QString());
            addCustomSettingsSection(chosen);
        }
    } else {
        CPLSection* entry = wrapper.getSectionByMenuName(menuName);
        if (entry) {
            const QString stored = rawValueOf(entry, kFileOnDiskKey);
            const QString last = stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1);
            // The same file is written again, as long as its name is a plain file name.
            if (!stored.isEmpty() && hxformats::isSafePathComponent(last)) {
                fileName = last;
                if (path)
                    *path = folder + QLatin1Char('/') + fileName;
            }
            chosen = findCustomSection(sectionKeyOf(entry));
        }
        if (!chosen) {
            chosen = new CPLSection(wrapper.getNextAvailableSectionName(), QString());
            addCustomSettingsSection(chosen);
        }
    }

    chosen->addKeyValue(kFileOnDiskKey, relativeRoiFolder(m_strUserName) + QLatin1Char('/') + fileName);
    chosen->addKeyValue(kMenuNameKey, menuName);
    chosen->addKeyValue(QStringLiteral("On"), QStringLiteral("1"));
    m_bSaveRequired = true;
    const ESTATUS saved = saveData();
    if (saved != HXS_NO_PROBLEM)
        postLogEntry(QStringLiteral("Unable to save the preferences of %1 to %2.")
                         .arg(m_strUserName, QDir::toNativeSeparators(getUserFilePath())),
                     3);
    return saved;
}

ESTATUS CPLPreferenceUser::forgetRoiMenuEntry(const QString& menuName, const QString& path)
{
    CPLSettingsFileWrapper wrapper(kRoiTag);
    initRoiWrapper(wrapper, m_oCustomSections);
    const QString fileName = QFileInfo(path).fileName();
    bool removed = false;
    for (CPLSection* section : wrapper.getSections()) {
        const QString key = sectionKeyOf(section);
        QString menu;
        section->getValue(kMenuNameKey, &menu);
        const QString stored = rawValueOf(section, kFileOnDiskKey);
        if (menu != menuName || stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1) != fileName)
            continue;
        CPLSection* own = nullptr;
        getCustomSettingsSection(key, &own);
        if (own) {
            removeCustomSettingsSection(own);
            removed = true;
        }
    }
    return removed ? saveData() : HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::deleteUserRoiMenuItem(const QString& menuName)
{
    CPLSettingsFileWrapper wrapper(kRoiTag);
    initRoiWrapper(wrapper, m_oCustomSections);
    const QString folder = roiFolder();
    ESTATUS status = HXS_NO_PROBLEM;
    for (CPLSection* section : wrapper.getSections()) {
        const QString key = sectionKeyOf(section);
        if (!key.contains(kRoiSectionPrefix, Qt::CaseInsensitive))
            continue;
        QString menu;
        section->getValue(kMenuNameKey, &menu);
        if (menu.isEmpty() || menu.compare(menuName, Qt::CaseInsensitive) != 0)
            continue;
        const QString file = rerooted(programDataPath(), rawValueOf(section, kFileOnDiskKey));
        // A set file that is gone already still lets its entry go; one that stays on disk keeps
        // its entry, so that the list goes on naming what is there.
        if (insideFolder(file, folder) && QFileInfo(file).exists() && !QFile::remove(file)) {
            postLogEntry(QStringLiteral("Unable to delete the ROI file %1 of %2.")
                             .arg(QDir::toNativeSeparators(file), menu),
                         3);
            status = HXS_DELETE_FAILED;
            continue;
        }
        CPLSection* own = nullptr;
        getCustomSettingsSection(key, &own);
        if (own)
            removeCustomSettingsSection(own);
    }
    return status;
}

QStringList CPLPreferenceUser::get3DROIMenuNames() const
{
    CPLSettingsFileWrapper wrapper(k3DRoiTag);
    if (!load3DWrapper(wrapper, getUserFilePath()))
        return QStringList();
    return wrapper.getMenuNames();
}

void CPLPreferenceUser::get3DROIFileName(const QString& menuName, QString* path) const
{
    CPLSettingsFileWrapper wrapper(k3DRoiTag);
    if (!load3DWrapper(wrapper, getUserFilePath()) || !path)
        return;
    const QString relative = wrapper.getStoredFileNameForMenuName(menuName);
    const QString full = programDataPath() + QLatin1Char('/') + relative;
    if (!relative.isEmpty() && insideFolder(full, roiFolder()))
        *path = full;
    else
        *path = programDataPath() + QLatin1Char('/');
}

ESTATUS CPLPreferenceUser::save3DROIFileDetails(const QString& menuName, QString* path)
{
    CPLSettingsFileWrapper wrapper(k3DRoiTag);
    if (!load3DWrapper(wrapper, getUserFilePath()))
        return HXS_READ_FAILED;
    const QString folder = roiFolder();
    QString relative;
    for (CPLSection* section : wrapper.getSections()) {
        QString menu;
        section->getValue(kMenuNameKey, &menu);
        if (!menu.trimmed().isEmpty() && menu.compare(menuName, Qt::CaseInsensitive) == 0) {
            relative = rawValueOf(section, kFileNameKey);
            break;
        }
    }
    const bool bNew = relative.isEmpty();
    if (bNew) {
        // The typed name becomes a file name: one plain name inside the user's ROI folder.
        const QString fileName = menuName + PLConstants::TEXTFILE_EXTENSION;
        if (!hxformats::isSafePathComponent(fileName))
            return HXS_INVALID_CHARACTERS;
        relative = relativeRoiFolder(m_strUserName) + QLatin1Char('/') + fileName;
    } else if (!insideFolder(programDataPath() + QLatin1Char('/') + relative, folder)) {
        return HXS_BAD_PATH;
    }
    // Without the folder no set file can be written: nothing is recorded then.
    if (!makeUserFolder(folder))
        return HXS_MKDIR_FAILED;
    if (bNew) {
        auto* section = new CPLSection(wrapper.getNextAvailableSectionName(k3DRoiTag), QString());
        section->addKeyValue(kMenuNameKey, menuName);
        section->addKeyValue(kFileNameKey, relative);
        addCustomSettingsSection(section);
        // The whole user is written, so that every label-set block of the file survives. A set the
        // preference file does not list is not recorded in memory either.
        const ESTATUS saved = saveData();
        if (saved != HXS_NO_PROBLEM) {
            removeCustomSettingsSection(section);
            delete section;
            return saved;
        }
    }
    if (path)
        *path = programDataPath() + QLatin1Char('/') + relative;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLPreferenceUser::forget3DROIFileDetails(const QString& menuName, const QString& path)
{
    CPLSettingsFileWrapper wrapper(k3DRoiTag);
    if (!load3DWrapper(wrapper, getUserFilePath()))
        return HXS_READ_FAILED;
    const QString full = QFileInfo(path).absoluteFilePath();
    bool bRemoved = false;
    for (CPLSection* section : wrapper.getSections()) {
        QString menu;
        section->getValue(kMenuNameKey, &menu);
        const QString file = QFileInfo(programDataPath() + QLatin1Char('/') + rawValueOf(section, kFileNameKey))
                                 .absoluteFilePath();
        if (menu != menuName || file != full)
            continue;
        if (CPLSection* own = findCustomSection(sectionKeyOf(section))) {
            removeCustomSettingsSection(own);
            delete own;
            bRemoved = true;
        }
    }
    return bRemoved ? saveData() : HXS_NO_PROBLEM;
}

void CPLPreferenceUser::delete3DROIFileDetails(const QString& menuName)
{
    CPLSettingsFileWrapper wrapper(k3DRoiTag);
    if (!load3DWrapper(wrapper, getUserFilePath()))
        return;
    CPLSection* entry = nullptr;
    for (CPLSection* section : wrapper.getSections()) {
        QString menu;
        section->getValue(kMenuNameKey, &menu);
        if (!menu.isEmpty() && menu == menuName) {
            entry = section;
            break;
        }
    }
    if (!entry)
        return;
    const QString file = programDataPath() + QLatin1Char('/') + rawValueOf(entry, kFileNameKey);
    if (insideFolder(file, roiFolder()))
        QFile::remove(file);
    if (CPLSection* own = findCustomSection(sectionKeyOf(entry)))
        removeCustomSettingsSection(own);
    saveData();
}
