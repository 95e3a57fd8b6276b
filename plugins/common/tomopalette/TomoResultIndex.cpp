/*
 * Keeps the named results of one analysis type in an index file, where each section ties a menu
 * name to a result file in the results folder. Each operation loads the index afresh into a local
 * wrapper, so nothing read from it is kept between calls. Saving takes two calls: planSave()
 * settles the name and the overwrite question, then commitSave() writes the result file, stores
 * the index and removes a replaced file. Saving compares menu names exactly, while loading,
 * removing and renaming ignore case.
 */
#include "tomopalette/TomoResultIndex.h"

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Must run before load() or save(), since it gives the wrapper its path. The "MenuName" and
// "FileName" tags have to match the keys that menuNameOf(), storedFileOf() and the setValue()
// calls use.
void configure(CPLSettingsFileWrapper& oIndex, const QString& strType, const QString& strPath)
{
    oIndex.setSectionNameTag(strType);
    oIndex.setAutoMenuNameTag(strType + QLatin1Char('_'));
    oIndex.setMenuNameTag(QStringLiteral("MenuName"));
    oIndex.setFileNameTag(QStringLiteral("FileName"));
    oIndex.setSettingsFileName(strPath);
}

QString menuNameOf(CPLSection* pSection)
{
    QString strName;
    if (pSection)
        pSection->getValue(QStringLiteral("MenuName"), &strName);
    return strName;
}

QString storedFileOf(CPLSection* pSection)
{
    QString strFile;
    if (pSection)
        pSection->getValue(QStringLiteral("FileName"), &strFile);
    return strFile;
}

/// The section whose menu name is \a strName: exactly, or without regard to case.
CPLSection* sectionOf(CPLSettingsFileWrapper& oIndex, const QString& strName, Qt::CaseSensitivity eCase)
{
    // The first match in section order is returned.
    for (CPLSection* pSection : oIndex.getSections()) {
        if (menuNameOf(pSection).compare(strName, eCase) == 0)
            return pSection;
    }
    return nullptr;
}

/// "<results>/<one plain name>" of a stored file name; empty for anything else.
QString plainResultFile(const QString& strStored, const QString& strResults)
{
    // With a results folder "R", "R/a.xml" gives "a.xml", while "a.xml", "Q/a.xml" and
    // "R/sub/a.xml" give an empty text. Callers append the name to the results folder and then
    // open or delete that file, so it must not lead out of the folder.
    const QStringList lstParts = strStored.split(QLatin1Char('/'));
    if (lstParts.size() != 2 || lstParts.at(0) != strResults)
        return QString();
    const QString& strName = lstParts.at(1);
    // "." and ".." name folders, and a backslash separates folders on Windows, so none of these
    // counts as a plain name.
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String("..")
        || strName.contains(QLatin1Char('\\')) || strName.contains(QChar(0)))
        return QString();
    return strName;
}

} // namespace

CTomoResultIndex::CTomoResultIndex(QString strXmlFolder, QString strType)
    : m_strXmlFolder(std::move(strXmlFolder))
    , m_strType(std::move(strType))
{
}

// The type names the index file, its sections and automatic menu names, and is also handed to
// getNewFileName() for the result files.
QString CTomoResultIndex::indexPath() const
{
    return m_strXmlFolder + QLatin1Char('/') + m_strType + QStringLiteral(".txt");
}

QStringList CTomoResultIndex::menuNames() const
{
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    // A missing index and one that fails to load both give an empty list, without a log entry.
    if (!QFileInfo::exists(indexPath()) || oIndex.load() != HXS_NO_PROBLEM)
        return QStringList();
    QStringList lstNames;
    for (CPLSection* pSection : oIndex.getSections())
        lstNames.append(menuNameOf(pSection));
    return lstNames;
}

// Settles the name without changing the index. A false return with an empty strError means that
// the folder could not be created or that the overwrite was not agreed to; strError is filled when
// an existing index can't be loaded.
bool CTomoResultIndex::planSave(const QString& strRequested, bool bOnRequest,
                                const std::function<bool(const QString&)>& askOverwrite, SavePlan& oPlan,
                                QString& strError) const
{
    strError.clear();
    // Clears an overwrite flag and old file left from an earlier plan.
    oPlan = SavePlan();
    if (!QDir().mkpath(m_strXmlFolder)) {
        postLogEntry(QStringLiteral("Failed to create XML folder."), 3);
        return false;
    }
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    // A missing index is fine, as for a first save. An existing one that can't be loaded stops the
    // save, because storing a fresh index over it would lose its entries.
    if (QFileInfo::exists(indexPath()) && oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(m_strType + QStringLiteral(".txt file could not be loaded..."), 1);
        strError = QStringLiteral("Unable to save %1 analysis data").arg(m_strType);
        return false;
    }
    QString strName = bOnRequest ? oIndex.getNextAutoMenuName() : strRequested;
    // The marker goes before the trim, so "scan (new)" first leaves "scan " and then "scan". A
    // bare "(new)" ends up empty and gets an automatic name.
    if (strName.endsWith(QLatin1String("(new)")))
        strName.remove(QStringLiteral("(new)"));
    strName = strName.trimmed();
    if (strName.isEmpty())
        strName = oIndex.getNextAutoMenuName();
    // The match is exact, so "Scan" is a new entry beside "scan" and raises no question.
    if (CPLSection* pSame = sectionOf(oIndex, strName, Qt::CaseSensitive)) {
        if (bOnRequest) {
            strName = oIndex.getNextAutoMenuName();
        } else {
            // Without a callback the answer counts as no.
            if (!askOverwrite || !askOverwrite(strName))
                return false;
            oPlan.overwrite = true;
            // Noted now because commitSave() puts the new file name into the section and needs the
            // old one afterwards to delete that file.
            oPlan.oldFile = storedFileOf(pSame);
        }
    }
    oPlan.name = strName;
    return true;
}

// Finds a name that neither an index entry nor a file in the results folder uses, ignoring case so
// that it also holds on file systems that don't tell case apart.
QString CTomoResultIndex::newFileName(const QDateTime& oMoment, const QStringList& lstTaken) const
{
    const QString strStem = CHXSBasePalette::getNewFileName(m_strType, oMoment);
    const QDir oResults(m_strXmlFolder + QLatin1Char('/') + resultsFolderName());
    // Both sources are needed: an entry may name a file that is gone, and the folder may hold a
    // file that no entry names.
    auto taken = [&](const QString& strFile) {
        const QString strStored = resultsFolderName() + QLatin1Char('/') + strFile;
        for (const QString& strOther : lstTaken) {
            if (strOther.compare(strStored, Qt::CaseInsensitive) == 0)
                return true;
        }
        for (const QString& strEntry : oResults.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (strEntry.compare(strFile, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString strFile = strStem + QStringLiteral(".xml");
    // The first candidate has no number, so the sequence runs stem.xml, stem-2.xml, stem-3.xml.
    for (int n = 2; taken(strFile); ++n)
        strFile = strStem + QStringLiteral("-%1.xml").arg(n);
    return strFile;
}

// Expects a plan filled by planSave(). The order is what protects earlier results: the new file is
// written under an unused name, the index is stored next, and the replaced file is deleted last. A
// failure before the index is stored thus leaves the old result file in place.
bool CTomoResultIndex::commitSave(const SavePlan& oPlan, const std::function<bool(const QString&)>& writer,
                                  QString& strFile, QString& strError, const QDateTime& oMoment) const
{
    strError.clear();
    strFile.clear();
    const QString strFailed = QStringLiteral("Unable to save %1 analysis data").arg(m_strType);
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    if (QFileInfo::exists(indexPath()) && oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(m_strType + QStringLiteral(".txt file could not be loaded..."), 1);
        strError = strFailed;
        return false;
    }
    QStringList lstTaken;
    for (CPLSection* pSection : oIndex.getSections())
        lstTaken.append(storedFileOf(pSection));
    const QString strResults = m_strXmlFolder + QLatin1Char('/') + resultsFolderName();
    if (!QDir().mkpath(strResults)) {
        postLogEntry(QStringLiteral("Unable to create separate folder to save results."), 1);
        strError = strFailed;
        return false;
    }
    const QString strName = newFileName(oMoment, lstTaken);
    const QString strStored = resultsFolderName() + QLatin1Char('/') + strName;
    const QString strFull = strResults + QLatin1Char('/') + strName;

    // The index was loaded again, so the planned section may be gone by now. That ends the save
    // here, before the writer has produced a file.
    CPLSection* pSection = oPlan.overwrite ? sectionOf(oIndex, oPlan.name, Qt::CaseSensitive) : nullptr;
    if (oPlan.overwrite) {
        if (!pSection || pSection->setValue(QStringLiteral("FileName"), strStored) != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Unable to add to file name for menu name in %1.txt file").arg(m_strType), 1);
            strError = strFailed;
            return false;
        }
    } else if (oIndex.addSection(m_strType, oPlan.name, strStored) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to add to new section to %1.txt file").arg(m_strType), 1);
        strError = strFailed;
        return false;
    }

    // The writer may have left part of a file. The name was unused when it was chosen, so the
    // removal is aimed at this save's own output.
    if (!writer || !writer(strFull)) {
        QFile::remove(strFull);
        strError = m_strType + QStringLiteral(" Analysis saving failed.");
        return false;
    }
    // Without its index entry the new file could not be reached by name, so it is removed again.
    if (oIndex.save() != HXS_NO_PROBLEM) {
        QFile::remove(strFull);
        postLogEntry(QStringLiteral("Unable to save %1.txt file").arg(m_strType), 1);
        strError = QStringLiteral("Unable to save analysis data");
        return false;
    }
    if (oPlan.overwrite) {
        // An old entry that doesn't name a plain file in the results folder is left alone on disk.
        const QString strOld = plainResultFile(oPlan.oldFile, resultsFolderName());
        // The comparison guards the file just written. If the old one can't be deleted, that is
        // logged and the save still counts as done, since the index already names the new file.
        if (!strOld.isEmpty() && strOld.compare(strName, Qt::CaseInsensitive) != 0) {
            const QString strOldPath = strResults + QLatin1Char('/') + strOld;
            if (QFileInfo::exists(strOldPath) && !QFile::remove(strOldPath))
                postLogEntry(QStringLiteral("Unable to remove existing XML file: ") + oPlan.oldFile, 3);
        }
    }
    // The caller gets the name as stored in the index, relative to the XML folder, not the full
    // path.
    strFile = strStored;
    return true;
}

QString CTomoResultIndex::resultPath(const QString& strName, QString& strError) const
{
    strError.clear();
    const QString strFailed = QStringLiteral("Unable to load %1 analysis data").arg(m_strType);
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to load %1.txt file").arg(m_strType), 1);
        strError = strFailed;
        return QString();
    }
    CPLSection* pSection = sectionOf(oIndex, strName, Qt::CaseInsensitive);
    if (!pSection) {
        postLogEntry(QStringLiteral("No results exists with this name."), 3);
        strError = strFailed;
        return QString();
    }
    const QString strFile = plainResultFile(storedFileOf(pSection), resultsFolderName());
    const QString strPath = m_strXmlFolder + QLatin1Char('/') + resultsFolderName() + QLatin1Char('/') + strFile;
    // The empty name is tested first, because strPath would then be the results folder itself.
    // isFile() also refuses a directory of that name.
    if (strFile.isEmpty() || !QFileInfo(strPath).isFile()) {
        postLogEntry(QStringLiteral("No file exist for this result: %1").arg(QString::fromLatin1(strName.toLatin1())), 3);
        strError = strFailed;
        return QString();
    }
    return strPath;
}

// Deletes the result file first and its entry second, so a file that can't be deleted keeps its
// entry. strError stays empty when loading or storing the index fails.
bool CTomoResultIndex::remove(const QString& strName, QString& strError) const
{
    strError.clear();
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM)
        return false;
    CPLSection* pSection = sectionOf(oIndex, strName, Qt::CaseInsensitive);
    if (!pSection) {
        strError = QStringLiteral("File not found.");
        postLogEntry(strError, 3);
        return false;
    }
    const QString strStored = storedFileOf(pSection);
    const QDir oResults(m_strXmlFolder + QLatin1Char('/') + resultsFolderName());
    if (!oResults.exists()) {
        strError = QStringLiteral("Folder not found.");
        postLogEntry(strError, 3);
        return false;
    }
    // Takes what follows the last "/", or the whole text when there is none, as lastIndexOf() then
    // gives -1 and mid() starts at 0. The name is used just to pick from the files listed in the
    // results folder, so it can't reach a file elsewhere.
    const QString strLast = strStored.mid(strStored.lastIndexOf(QLatin1Char('/')) + 1);
    if (!strLast.isEmpty()) {
        // The exact name first, then one that differs only in case.
        QString strMatch;
        const QStringList lstFiles = oResults.entryList(QDir::Files, QDir::Name);
        if (lstFiles.contains(strLast))
            strMatch = strLast;
        for (int i = 0; strMatch.isEmpty() && i < lstFiles.size(); ++i) {
            if (lstFiles.at(i).compare(strLast, Qt::CaseInsensitive) == 0)
                strMatch = lstFiles.at(i);
        }
        // When no file matches, nothing is deleted and the entry is still removed, which clears
        // entries whose file is already gone.
        if (!strMatch.isEmpty() && !QFile::remove(oResults.filePath(strMatch))) {
            strError = QStringLiteral("File could not be removed.");
            postLogEntry(strError, 3);
            return false;
        }
    }
    QString strKey;
    // removeSection() takes the section's key, not its menu name.
    pSection->getSectionKey(&strKey);
    oIndex.removeSection(strKey);
    return oIndex.save() == HXS_NO_PROBLEM;
}

// Changes the menu name alone; the result file and its stored name stay as they are. An unknown
// old name returns RenameFailed with an empty strError.
CTomoResultIndex::RenameResult CTomoResultIndex::rename(const QString& strOld, const QString& strNew,
                                                        QString& strError) const
{
    strError.clear();
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_strType, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to load %1.txt file").arg(m_strType), 1);
        strError = QStringLiteral("Unable to load %1 analysis data").arg(m_strType);
        return RenameFailed;
    }
    CPLSection* pSection = sectionOf(oIndex, strOld, Qt::CaseInsensitive);
    if (!pSection)
        return RenameFailed;
    // The search ignores case and covers the entry being renamed too, so "scan" to "Scan" answers
    // NameTaken.
    if (sectionOf(oIndex, strNew, Qt::CaseInsensitive)) {
        strError = QStringLiteral("Result \"%1\" already exists. Please choose a different name.").arg(strNew);
        return NameTaken;
    }
    // An entry without a stored file name is not renamed.
    if (storedFileOf(pSection).isEmpty())
        return RenameFailed;
    // The index is stored only if the new name could be set.
    if (pSection->setValue(QStringLiteral("MenuName"), strNew) != HXS_NO_PROBLEM || oIndex.save() != HXS_NO_PROBLEM)
        return RenameFailed;
    return Renamed;
}
