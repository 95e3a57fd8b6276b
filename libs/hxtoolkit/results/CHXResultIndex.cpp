/*
 * Manages saved analysis results as files in a results folder plus an index file whose sections
 * pair a menu name with a stored file name. The object keeps only the folder and the kind; each
 * operation loads the index afresh, so it works on what is on disk at that moment. A save takes
 * two calls: planSave() settles the name and asks about overwriting, then commitSave() writes the
 * file and the entry. File names read from the index pass through confinedPath() before a file is
 * opened or deleted by them. Loading, removing and renaming find their entry by menu name, with
 * the exact spelling preferred.
 */
#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QString kMenuKey = QStringLiteral("MenuName");
const QString kFileKey = QStringLiteral("FileName");

// Each operation calls this before load(), since the wrapper has to know the tags and the path of
// this kind of result first.
void configure(CPLSettingsFileWrapper& oIndex, const CHXResultIndex::Kind& oKind, const QString& strPath)
{
    oIndex.setSectionNameTag(oKind.sectionTag);
    oIndex.setAutoMenuNameTag(oKind.autoMenuTag);
    oIndex.setMenuNameTag(kMenuKey);
    oIndex.setFileNameTag(kFileKey);
    oIndex.setSettingsFileName(strPath);
}

QString menuNameOf(CPLSection* pSection)
{
    // A null section or a missing value gives an empty string, so the result of a search can be
    // passed in unchecked.
    QString strName;
    if (pSection)
        pSection->getValue(kMenuKey, &strName);
    return strName;
}

QString storedFileOf(CPLSection* pSection)
{
    QString strFile;
    if (pSection)
        pSection->getValue(kFileKey, &strFile);
    return strFile;
}

/// \a strName for a log line, its line breaks written as "\r" and "\n".
QString loggedName(QString strName)
{
    // Without this a name holding a line break would spread one log entry over several lines.
    return strName.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

/// The section whose menu name is \a strName: exactly, or without regard to case. Two names may
/// differ in case only, so the exact spelling is looked for first.
CPLSection* sectionOf(CPLSettingsFileWrapper& oIndex, const QString& strName, Qt::CaseSensitivity eCase)
{
    // With entries "scan" and "Scan", a search for "Scan" finds the second although the first also
    // matches without case. "SCAN" has no exact match and gets the first in index order. Callers
    // use the pointer only while their oIndex is alive.
    for (CPLSection* pSection : oIndex.getSections()) {
        if (menuNameOf(pSection) == strName)
            return pSection;
    }
    if (eCase == Qt::CaseSensitive)
        return nullptr;
    for (CPLSection* pSection : oIndex.getSections()) {
        if (menuNameOf(pSection).compare(strName, Qt::CaseInsensitive) == 0)
            return pSection;
    }
    return nullptr;
}

} // namespace

QString CHXResultIndex::typedName(const QString& strBoxText, bool bAutomatic)
{
    // The empty name makes planSave() choose the next automatic one.
    if (bAutomatic)
        return QString();
    QString strName = strBoxText;
    // The marker is cut off before trimming, so that the blank in front of it goes too: "Run 3
    // (new)" becomes "Run 3".
    if (strName.endsWith(QStringLiteral("(new)")))
        strName.chop(5);
    return strName.trimmed();
}

QString CHXResultIndex::nameRefusal(const QString& strName)
{
    // A '#' starts a value's comment in the index, and CR or LF end its line: a name holding one
    // would be read back as another name.
    static const struct {
        QChar c;
        const char* pszName;
    } kForbidden[] = {
        {QLatin1Char('#'), "\"#\""},
        {QLatin1Char('\r'), "carriage return (CR)"},
        {QLatin1Char('\n'), "line feed (LF)"},
    };
    const QString strRefusal = QStringLiteral("A result name cannot hold the character %1. Please choose a different name.");
    for (const auto& f : kForbidden) {
        if (strName.contains(f.c))
            return strRefusal.arg(QLatin1String(f.pszName));
    }
    // The index is written in Latin-1: any other character would come back as '?'.
    for (int i = 0; i < strName.size(); ++i) {
        // "é" (0xE9) passes and "€" (0x20AC) is refused.
        if (strName.at(i).unicode() > 0xff) {
            // A character beyond 0xFFFF takes two QChars; both are quoted, as half of a pair would
            // not show up as a character in the message.
            const int nLength = strName.at(i).isHighSurrogate() && i + 1 < strName.size() ? 2 : 1;
            return strRefusal.arg(QLatin1Char('"') + strName.mid(i, nLength) + QLatin1Char('"'));
        }
    }
    return QString();
}

CHXResultIndex::Kind CHXResultIndex::tomographyKind(const QString& strType)
{
    // The values are matched to the members of Kind by position, so a change in the order there
    // must be followed here. The type "QTOM" gives the index "QTOM.txt" and the folder
    // "QTOMResults".
    Kind oKind{strType + QStringLiteral(".txt"), strType, strType + QLatin1Char('_'), strType + QStringLiteral("Results"),
               strType, strType};
    // The fluorescence results name the file that stays in words of their own.
    if (strType.compare(QLatin1String("QTOM"), Qt::CaseInsensitive) == 0)
        oKind.oldFileStaysText = QStringLiteral("Unable to remove existing XML file: ");
    return oKind;
}

CHXResultIndex::CHXResultIndex(QString strXmlFolder, Kind oKind)
    : m_strXmlFolder(std::move(strXmlFolder))
    , m_oKind(std::move(oKind))
{
}

QString CHXResultIndex::indexPath() const
{
    return hxformats::fixedNamePath(m_strXmlFolder, m_oKind.indexFile);
}

QString CHXResultIndex::resultsFolderPath() const
{
    return hxformats::fixedNamePath(m_strXmlFolder, m_oKind.resultsFolder);
}

bool CHXResultIndex::indexReadable() const
{
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    // A missing index counts as not readable here, while planSave() and commitSave() take it as an
    // index without entries.
    return QFileInfo::exists(indexPath()) && oIndex.load() == HXS_NO_PROBLEM;
}

QStringList CHXResultIndex::menuNames() const
{
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    // The list is empty for a missing or damaged index as well as for one without entries;
    // indexReadable() tells a usable index from the others.
    if (!QFileInfo::exists(indexPath()) || oIndex.load() != HXS_NO_PROBLEM)
        return QStringList();
    QStringList lstNames;
    for (CPLSection* pSection : oIndex.getSections())
        lstNames.append(menuNameOf(pSection));
    return lstNames;
}

QString CHXResultIndex::menuName(const QString& strName, Qt::CaseSensitivity eCase) const
{
    // Returns the name as the index spells it, which may differ in case from the one asked for, or
    // an empty string when there is none.
    const QStringList lstNames = menuNames();
    if (lstNames.contains(strName))
        return strName;
    if (eCase == Qt::CaseInsensitive)
        for (const QString& strMenu : lstNames)
            if (strMenu.compare(strName, Qt::CaseInsensitive) == 0)
                return strMenu;
    return QString();
}

QString CHXResultIndex::storedFileName(const QString& strName) const
{
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    if (!QFileInfo::exists(indexPath()) || oIndex.load() != HXS_NO_PROBLEM)
        return QString();
    // This is the text of the entry as it stands, not checked against the results folder.
    return storedFileOf(sectionOf(oIndex, strName, Qt::CaseInsensitive));
}

QString CHXResultIndex::confinedPath(const QString& strStored) const
{
    // Exactly one folder and one file name are accepted. With the folder "QTOMResults",
    // "QTOMResults/a.xml" passes, while "a.xml", "../a.xml" and "QTOMResults/x/a.xml" give an
    // empty result. An empty stored name splits into one part and is refused as well.
    const QStringList lstParts = strStored.split(QLatin1Char('/'));
    if (m_strXmlFolder.isEmpty() || lstParts.size() != 2
        || lstParts.at(0).compare(m_oKind.resultsFolder, Qt::CaseInsensitive) != 0
        || !hxformats::isSafePathComponent(lstParts.at(1)))
        return QString();
    // The path is built from this object's own folder and not from the stored spelling, which may
    // differ in case.
    const QString strFolder = resultsFolderPath();
    const QString strPath = strFolder + QLatin1Char('/') + lstParts.at(1);
    // Links are resolved: a file, or a results folder, that leads elsewhere is outside.
    if (!hxformats::isPathInside(strPath, strFolder) || !hxformats::isPathInside(strPath, m_strXmlFolder))
        return QString();
    return strPath;
}

bool CHXResultIndex::ensureIndex() const
{
    if (m_strXmlFolder.isEmpty() || !hxformats::makeFolder(m_strXmlFolder))
        return false;
    const QString strPath = indexPath();
    if (QFileInfo(strPath).isFile())
        return true;
    // QSaveFile puts the file under its final name only when it is committed, so a failure leaves
    // no partial index. The new index is empty, and one that already exists is never touched.
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly) || !hxformats::commitSaveFile(oFile)) {
        postLogEntry(QStringLiteral("Unable to create the result index ") + strPath, 3);
        return false;
    }
    return true;
}

bool CHXResultIndex::planSave(const QString& strRequested, bool bOnRequest,
                              const std::function<bool(const QString&)>& askOverwrite, SavePlan& oPlan,
                              QString& strError) const
{
    // A false result with strError left empty can mean that the user declined to overwrite, so
    // callers cannot take each false for an error to show.
    strError.clear();
    oPlan = SavePlan();
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    // An index that exists but does not load stops the save here: going on would write a new index
    // over entries that could not be read.
    if (QFileInfo::exists(indexPath()) && oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(m_oKind.indexFile + QStringLiteral(" file could not be loaded..."), 1);
        strError = QStringLiteral("Unable to save %1 analysis data").arg(m_oKind.typeText);
        return false;
    }
    QString strName = bOnRequest ? oIndex.getNextAutoMenuName() : strRequested;
    if (strName.endsWith(QLatin1String("(new)")))
        strName.remove(QStringLiteral("(new)"));
    strName = strName.trimmed();
    // This catches a text that was blank or held nothing but the "(new)" marker.
    if (strName.isEmpty())
        strName = oIndex.getNextAutoMenuName();
    // A refused name is refused before anything is made on disk.
    strError = nameRefusal(strName);
    if (!strError.isEmpty()) {
        postLogEntry(strError + QStringLiteral(" ") + loggedName(strName), 3);
        return false;
    }
    if (!QDir().mkpath(m_strXmlFolder)) {
        postLogEntry(QStringLiteral("Failed to create XML folder."), 3);
        return false;
    }
    // Case counts here, so "Scan" can be saved next to "scan" without a question; only the
    // identical name is an overwrite.
    if (CPLSection* pSame = sectionOf(oIndex, strName, Qt::CaseSensitive)) {
        if (bOnRequest) {
            strName = oIndex.getNextAutoMenuName();
        } else {
            // Without a callback the answer is taken as no, so nothing is overwritten unasked.
            if (!askOverwrite || !askOverwrite(strName))
                return false;
            oPlan.overwrite = true;
            // commitSave() needs the old name to delete that file, and by then the entry already
            // points to the new one.
            oPlan.oldFile = storedFileOf(pSame);
        }
    }
    oPlan.name = strName;
    return true;
}

QString CHXResultIndex::timeStampedName(const QString& strPrefix, const QDateTime& oMoment)
{
    const QDate d = oMoment.date();
    const QTime t = oMoment.time();
    // %02d sets a minimum width, so a four-digit year is printed whole, while 09:07:02 becomes
    // "090702". asprintf() reads %s as UTF-8, hence the conversion of the prefix.
    return QString::asprintf("%s-%02d%02d%02d-%02d%02d%02d", strPrefix.toUtf8().constData(), d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

QString CHXResultIndex::newFileName(const QDateTime& oMoment, const QStringList& lstTaken) const
{
    const QString strStem = timeStampedName(m_oKind.fileStem, oMoment);
    const QDir oResults(resultsFolderPath());
    auto taken = [&](const QString& strFile) {
        const QString strStored = m_oKind.resultsFolder + QLatin1Char('/') + strFile;
        // A name in the index stays taken even if its file is gone, as otherwise two entries would
        // share one file and removing one would break the other.
        for (const QString& strOther : lstTaken) {
            if (strOther.compare(strStored, Qt::CaseInsensitive) == 0)
                return true;
        }
        // Hidden and system entries are listed too, so that a file a plain listing leaves out is
        // not replaced. The comparison ignores case because some file systems do.
        for (const QString& strEntry : oResults.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (strEntry.compare(strFile, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString strFile = strStem + QStringLiteral(".xml");
    // Two saves within the same second give "stem.xml" and "stem-2.xml", a third "stem-3.xml".
    for (int n = 2; taken(strFile); ++n)
        strFile = strStem + QStringLiteral("-%1.xml").arg(n);
    return strFile;
}

bool CHXResultIndex::commitSave(const SavePlan& oPlan, const std::function<bool(const QString&)>& writer,
                                QString& strFile, QString& strError, const QDateTime& oMoment) const
{
    strError.clear();
    strFile.clear();
    const QString strFailed = QStringLiteral("Unable to save %1 analysis data").arg(m_oKind.typeText);
    // The index is loaded again, not carried over from planSave(), so entries changed between the
    // two calls are kept.
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    if (QFileInfo::exists(indexPath()) && oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(m_oKind.indexFile + QStringLiteral(" file could not be loaded..."), 1);
        strError = strFailed;
        return false;
    }
    // This includes the file of an entry about to be overwritten. The new result therefore gets a
    // name of its own, and the old file stays intact until the index has been saved.
    QStringList lstTaken;
    for (CPLSection* pSection : oIndex.getSections())
        lstTaken.append(storedFileOf(pSection));
    const QString strResults = resultsFolderPath();
    // Both flags must be worked out before mkpath() below, after which the folder exists in any
    // case. The second is true only if the XML folder held nothing at all.
    const bool bResultsFolderNew = !QFileInfo(strResults).isDir();
    const bool bXmlFolderNew = bResultsFolderNew && !QFileInfo::exists(indexPath())
                               && QDir(m_strXmlFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A save that fails leaves no empty folder it made behind (rmdir takes only empty ones).
    const auto removeNewFolders = [&]() {
        // The inner folder goes first, since the outer one is not empty before that.
        if (bResultsFolderNew && QDir().rmdir(strResults) && bXmlFolderNew)
            QDir().rmdir(m_strXmlFolder);
    };
    if (!QDir().mkpath(strResults)) {
        postLogEntry(QStringLiteral("Unable to create separate folder to save results."), 1);
        strError = strFailed;
        return false;
    }
    const QString strName = newFileName(oMoment, lstTaken);
    const QString strStored = m_oKind.resultsFolder + QLatin1Char('/') + strName;
    const QString strFull = confinedPath(strStored);
    if (strFull.isEmpty()) {
        // The results folder itself leads out of the "XML" folder.
        postLogEntry(QStringLiteral("Unable to create separate folder to save results."), 1);
        strError = strFailed;
        return false;
    }

    // The entry is looked up again in the fresh index. If it has disappeared since the plan was
    // made, the save fails and no new entry is added in its place.
    CPLSection* pSection = oPlan.overwrite ? sectionOf(oIndex, oPlan.name, Qt::CaseSensitive) : nullptr;
    if (oPlan.overwrite) {
        if (!pSection || pSection->setValue(kFileKey, strStored) != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Unable to add to file name for menu name in %1 file").arg(m_oKind.indexFile), 1);
            strError = strFailed;
            return false;
        }
    } else if (oIndex.addSection(m_oKind.sectionTag, oPlan.name, strStored) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to add to new section to %1 file").arg(m_oKind.indexFile), 1);
        strError = strFailed;
        return false;
    }

    // The writer writes into a folder of this process's own; the file is then moved into the
    // results folder in one step with its confinement, so a link swapped in after the check
    // above cannot take it elsewhere.
    const QString strInside = QFileInfo(strResults).fileName() + QLatin1Char('/') + strName;
    // The folder and whatever a failed writer left in it are deleted when oStaging goes out of
    // scope.
    const QTemporaryDir oStaging;
    const QString strStaged = oStaging.isValid() ? oStaging.filePath(strName) : QString();
    if (!writer || strStaged.isEmpty() || !writer(strStaged)) {
        removeNewFolders();
        strError = m_oKind.typeText + QStringLiteral(" Analysis saving failed.");
        return false;
    }
    if (!hxformats::moveFileInside(strStaged, m_strXmlFolder, strInside)) {
        removeNewFolders();
        postLogEntry(QStringLiteral("Unable to place the result file in the results folder: ") + strFull, 1);
        strError = m_oKind.typeText + QStringLiteral(" Analysis saving failed.");
        return false;
    }
    // The index is saved only once the file is in place, so it does not come to name a result that
    // was never written. If this save fails, the new file has no entry and is taken away again;
    // the old entry and its file remain as they were.
    if (oIndex.save() != HXS_NO_PROBLEM) {
        hxformats::removeFileInside(m_strXmlFolder, strInside);
        removeNewFolders();
        postLogEntry(QStringLiteral("Unable to save %1 file").arg(m_oKind.indexFile), 1);
        strError = QStringLiteral("Unable to save analysis data");
        return false;
    }
    if (oPlan.overwrite) {
        // Only a confined file of another name goes; anything else the old entry named stays.
        const QString strOldPath = confinedPath(oPlan.oldFile);
        const QString strOldName = QFileInfo(strOldPath).fileName();
        // The result is already saved at this point, so an old file that cannot be deleted is
        // logged and does not turn the save into a failure.
        if (!strOldPath.isEmpty() && strOldName.compare(strName, Qt::CaseInsensitive) != 0 && QFileInfo::exists(strOldPath)
            && !hxformats::removeFileInside(m_strXmlFolder, QFileInfo(strResults).fileName() + QLatin1Char('/') + strOldName))
            postLogEntry(m_oKind.oldFileStaysText + oPlan.oldFile, 3);
    }
    strFile = strStored;
    return true;
}

QString CHXResultIndex::resultPath(const QString& strName, QString& strError) const
{
    strError.clear();
    const QString strFailed = QStringLiteral("Unable to load %1 analysis data").arg(m_oKind.typeText);
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to load %1 file").arg(m_oKind.indexFile), 1);
        strError = strFailed;
        return QString();
    }
    // Case is ignored as a second choice, so a name typed in another case still loads.
    CPLSection* pSection = sectionOf(oIndex, strName, Qt::CaseInsensitive);
    if (!pSection) {
        postLogEntry(QStringLiteral("No results exists with this name."), 3);
        strError = strFailed;
        return QString();
    }
    const QString strPath = confinedPath(storedFileOf(pSection));
    // A folder of that name does not count as a result file. The log says what was wrong, while
    // the caller gets the same general text for each failure.
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile()) {
        postLogEntry(QStringLiteral("No file exist for this result: %1").arg(strName), 3);
        strError = strFailed;
        return QString();
    }
    return strPath;
}

bool CHXResultIndex::remove(const QString& strName, QString& strError) const
{
    strError.clear();
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM)
        return false;
    CPLSection* pSection = sectionOf(oIndex, strName, Qt::CaseInsensitive);
    if (!pSection) {
        strError = QStringLiteral("File not found.");
        postLogEntry(strError, 3);
        return false;
    }
    const QString strStored = storedFileOf(pSection);
    const QString strPath = strStored.isEmpty() ? QString() : confinedPath(strStored);
    // An entry naming something outside the results folder is refused and kept. An entry with no
    // file name at all has nothing to delete and is simply dropped further down.
    if (!strStored.isEmpty() && strPath.isEmpty()) {
        strError = QStringLiteral("The stored file name does not name a file of the results folder.");
        postLogEntry(strError + QStringLiteral(" ") + strStored, 3);
        return false;
    }
    const QDir oResults(resultsFolderPath());
    // Without the results folder there is no file to remove, and the entry, which can no longer
    // be loaded, goes all the same.
    if (!oResults.exists())
        postLogEntry(QStringLiteral("Folder not found."), 3);
    else if (!strPath.isEmpty()) {
        // The exact name first, then one that differs only in case; a file already gone lets the
        // entry go.
        const QString strLast = QFileInfo(strPath).fileName();
        QString strMatch;
        const QStringList lstFiles = oResults.entryList(QDir::Files, QDir::Name);
        // On a file system that tells case apart, "A.xml" and "a.xml" can both exist, and the
        // exact one has to win.
        if (lstFiles.contains(strLast))
            strMatch = strLast;
        for (int i = 0; strMatch.isEmpty() && i < lstFiles.size(); ++i) {
            if (lstFiles.at(i).compare(strLast, Qt::CaseInsensitive) == 0)
                strMatch = lstFiles.at(i);
        }
        // The name found on disk may differ from the stored one, so it goes through the same check
        // again before anything is deleted.
        const QString strMatchPath = strMatch.isEmpty() ? QString() : confinedPath(m_oKind.resultsFolder + QLatin1Char('/') + strMatch);
        if (!strMatch.isEmpty() && strMatchPath.isEmpty()) {
            strError = QStringLiteral("The stored file name does not name a file of the results folder.");
            postLogEntry(strError + QStringLiteral(" ") + strStored, 3);
            return false;
        }
        // Removed in one step with its confinement: a link swapped in after the check is
        // removed itself, and a results folder swapped for a link out is not entered.
        if (!strMatchPath.isEmpty()
            && !hxformats::removeFileInside(m_strXmlFolder, oResults.dirName() + QLatin1Char('/') + strMatch)) {
            strError = QStringLiteral("File could not be removed.");
            postLogEntry(strError, 3);
            return false;
        }
    }
    // The entry goes after the file: if the deletion fails, it still leads to the file and the
    // removal can be repeated. If only this last save fails, a second call finds the file gone and
    // drops the entry. The wrapper removes a section by its key, not by its menu name.
    QString strKey;
    pSection->getSectionKey(&strKey);
    oIndex.removeSection(strKey);
    return oIndex.save() == HXS_NO_PROBLEM;
}

CHXResultIndex::RenameResult CHXResultIndex::rename(const QString& strOld, const QString& strNew, QString& strError) const
{
    strError.clear();
    // Only the menu name changes; the stored file keeps its name, so no file is moved.
    CPLSettingsFileWrapper oIndex;
    configure(oIndex, m_oKind, indexPath());
    if (oIndex.load() != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("Unable to load %1 file").arg(m_oKind.indexFile), 1);
        strError = QStringLiteral("Unable to load %1 analysis data").arg(m_oKind.typeText);
        return RenameFailed;
    }
    CPLSection* pSection = sectionOf(oIndex, strOld, Qt::CaseInsensitive);
    if (!pSection)
        return RenameFailed;
    // The index reads values trimmed: the name is stored as it will be read back.
    const QString strName = strNew.trimmed();
    // The check runs on the trimmed name, so a line break at either end is dropped and only one
    // inside the name is refused.
    strError = nameRefusal(strName);
    if (!strError.isEmpty()) {
        postLogEntry(strError + QStringLiteral(" ") + loggedName(strName), 3);
        return RenameFailed;
    }
    if (strName.isEmpty())
        return RenameFailed;
    // A new spelling of the entry's own name is no clash.
    CPLSection* pSame = sectionOf(oIndex, strName, Qt::CaseInsensitive);
    // Changing "scan" to "Scan" finds the entry itself and goes on. If another entry is called
    // "SCAN", renaming "test" to "scan" is refused, although saving under both spellings is
    // possible.
    if (pSame && pSame != pSection) {
        strError = QStringLiteral("Result \"%1\" already exists. Please choose a different name.").arg(strName);
        return NameTaken;
    }
    // An entry without a stored file has no result behind it and is not renamed.
    if (storedFileOf(pSection).isEmpty())
        return RenameFailed;
    // If the save fails, the changed name is discarded together with oIndex when the method
    // returns.
    if (pSection->setValue(kMenuKey, strName) != HXS_NO_PROBLEM || oIndex.save() != HXS_NO_PROBLEM)
        return RenameFailed;
    return Renamed;
}
