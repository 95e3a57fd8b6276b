/*
 * Creates, completes, reads and edits the files that hold named lists of column ids. A file is
 * loaded as one record in which each "User List n" section holds a name and a comma-separated id
 * list, with further sections for column settings. No record is kept between calls, so the file is
 * the only shared state and an edit is a load, a change and a save of the whole record. When an
 * existing file cannot be loaded, the functions that check or edit it stop before saving, so the
 * user's lists are not overwritten.
 */
#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace measlists {

namespace {

// These texts are the keys stored in the files. Changing one would make the entries of existing
// files impossible to find.
const QString kName = QStringLiteral("User List Name");
const QString kList = QStringLiteral("List");
const QString kWidthsSection = QStringLiteral("Column Widths");
const QString kControlsSection = QStringLiteral("Measurement Controls");

void logWarning(const QString& strMessage)
{
    // Without a log object the message is dropped and the caller carries on.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 2, false);
}

CPLSection* newSection(const QString& strKey)
{
    // The caller holds the new section until it is handed to addSection.
    auto* pSection = new CPLSection;
    pSection->setSectionKey(strKey);
    return pSection;
}

void addSection(CPLClickInfo& oRecord, CPLSection* pSection)
{
    // A section the record refuses is deleted here; an accepted one is left to the record. Either
    // way the caller must not use the pointer afterwards.
    if (oRecord.addSection(pSection) != HXS_NO_PROBLEM)
        delete pSection;
}

void addWidthsSection(CPLClickInfo& oRecord, int nMaxColumns)
{
    CPLSection* pSection = newSection(kWidthsSection);
    pSection->addKeyValue(QStringLiteral("Max Columns"), QString::number(nMaxColumns));
    QStringList lstWidths;
    // One width per column, so the list and "Max Columns" agree: three columns give "65,65,65".
    for (int i = 0; i < nMaxColumns; ++i)
        lstWidths << QStringLiteral("65");
    pSection->addKeyValue(QStringLiteral("Widths"), lstWidths.join(QLatin1Char(',')));
    addSection(oRecord, pSection);
}

void addControlsSection(CPLClickInfo& oRecord, const QString& strType)
{
    CPLSection* pSection = newSection(kControlsSection);
    pSection->addKeyValue(QStringLiteral("Measurement Type"), strType);
    addSection(oRecord, pSection);
}

/// Adds "Column Widths" and "Measurement Controls" to \a oRecord when it lacks them and writes it
/// to \a strPath when anything was added or \a bChanged; false (logged) when the write failed.
bool completeAndWrite(CPLClickInfo& oRecord, const QString& strPath, int nMaxColumns, const QString& strType,
                      bool bChanged)
{
    // A section that is already there is kept with its contents, so stored widths survive.
    if (!oRecord.isSectionPresent(kWidthsSection)) {
        addWidthsSection(oRecord, nMaxColumns);
        bChanged = true;
    }
    if (!oRecord.isSectionPresent(kControlsSection)) {
        addControlsSection(oRecord, strType);
        bChanged = true;
    }
    // A record that is complete and unchanged is not written again, and that counts as success.
    if (bChanged && oRecord.saveClickInfo(strPath) != HXS_NO_PROBLEM) {
        logWarning(QStringLiteral("The column list file %1 could not be written").arg(strPath));
        return false;
    }
    return true;
}

} // namespace

QString listSectionKey(int k)
{
    return QStringLiteral("User List %1").arg(k);
}

QString joinIds(const QList<int>& lstIds)
{
    // The counterpart of parseIds: 14, 15 and 16 become "14,15,16", and an empty list gives an
    // empty text.
    QStringList lst;
    for (int nId : lstIds)
        lst << QString::number(nId);
    return lst.join(QLatin1Char(','));
}

QList<int> parseIds(const QString& strList, int nCount)
{
    QList<int> lstIds;
    for (const QString& strPart : strList.split(QLatin1Char(','))) {
        // Text that is no number converts to 0 and then passes as id 0. With nCount 30, "5, x, 40"
        // gives 5 and 0, and 40 is dropped as out of range.
        const int nId = strPart.trimmed().toInt(nullptr, 10);
        if (nId >= 0 && nId < nCount)
            lstIds << nId;
    }
    return lstIds;
}

QList<int> parseWidths(const QString& strWidths)
{
    QList<int> lstWidths;
    // Splitting an empty text would still give one part, which would read as a single width of 0.
    if (strWidths.trimmed().isEmpty())
        return lstWidths;
    // Nothing is filtered out, so each width keeps its column position: "65,,80" gives 65, 0 and
    // 80.
    for (const QString& strPart : strWidths.split(QLatin1Char(',')))
        lstWidths << strPart.trimmed().toInt();
    return lstWidths;
}

QList<QPair<QString, QList<int>>> predefinedLists()
{
    // The order fixes the section numbers: "Counts" is written as "User List 1" and "Efficiency"
    // as "User List 4". The repair in ensureUserListFile picks its replacements by the same
    // positions.
    return {{QStringLiteral("Counts"), {14, 15, 16, 17, 18}},
            {QStringLiteral("Radiance (Photons)"), {19, 20, 21, 22, 23}},
            {QStringLiteral("Radiant Efficiency"), {24, 25, 26, 27, 28}},
            {QStringLiteral("Efficiency"), {29, 30, 31, 32, 33}}};
}

void addPredefinedLists(CPLClickInfo& oRecord)
{
    const auto lists = predefinedLists();
    // Section numbers start at 1 while the list index starts at 0.
    for (int k = 0; k < lists.size(); ++k) {
        CPLSection* pSection = newSection(listSectionKey(k + 1));
        pSection->addKeyValue(kName, lists.at(k).first);
        pSection->addKeyValue(kList, joinIds(lists.at(k).second));
        addSection(oRecord, pSection);
    }
}

EListFile ensureUserListFile(const QString& strPath, int nMaxColumns, const QString& strType)
{
    if (strPath.isEmpty())
        return EListFile::Failed;
    const QString strFolder = QFileInfo(strPath).absolutePath();
    if (!QDir(strFolder).exists()) {
        // Only the last folder level is created, so a missing parent folder ends in failure.
        if (!QDir().mkdir(strFolder)) {
            logWarning(QStringLiteral("The ROI folder %1 could not be created").arg(strFolder));
            return EListFile::Failed;
        }
        // Set only on a folder created here: the owner gets full access, others may read and enter
        // it. The permissions of an existing folder are left alone.
        QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    CPLClickInfo oRecord;
    EListFile eResult = EListFile::Valid;
    if (QFileInfo::exists(strPath)) {
        if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM) {
            // The user's lists may be in it: a file that cannot be read is left as it is.
            logWarning(QStringLiteral("The column list file %1 cannot be read and is left unchanged").arg(strPath));
            return EListFile::Unreadable;
        }
        bool bComplete = true;
        // Only the presence of sections 1 to 4 is checked. A list the user has renamed or refilled
        // still counts as complete.
        for (int k = 1; k <= 4; ++k)
            bComplete = bComplete && oRecord.isSectionPresent(listSectionKey(k));
        if (!bComplete) {
            const QString strBackup = strPath + QStringLiteral(".bak");
            // QFile::copy does not overwrite, so an older backup has to go first. If the copy then
            // fails, the function returns before the list file is changed.
            QFile::remove(strBackup);
            if (!QFile::copy(strPath, strBackup)) {
                logWarning(QStringLiteral("The column list file %1 could not be backed up and is left unchanged").arg(strPath));
                return EListFile::Failed;
            }
            const auto lists = predefinedLists();
            // Only the missing numbers are filled. If sections 1 and 3 exist, 2 becomes "Radiance
            // (Photons)" and 4 "Efficiency", and the user's own sections stay as they are.
            for (int k = 1; k <= 4; ++k) {
                if (oRecord.isSectionPresent(listSectionKey(k)))
                    continue;
                CPLSection* pSection = newSection(listSectionKey(k));
                pSection->addKeyValue(kName, lists.at(k - 1).first);
                pSection->addKeyValue(kList, joinIds(lists.at(k - 1).second));
                addSection(oRecord, pSection);
            }
            eResult = EListFile::Repaired;
        }
    } else {
        addPredefinedLists(oRecord);
        eResult = EListFile::Created;
    }
    // The result describes the lists alone. A file with its four lists but no widths section is
    // completed and written, and is still reported as Valid.
    return completeAndWrite(oRecord, strPath, nMaxColumns, strType, eResult != EListFile::Valid) ? eResult
                                                                                               : EListFile::Failed;
}

EListFile completeUserListFile(const QString& strPath, int nMaxColumns, const QString& strType)
{
    // Unlike ensureUserListFile, this creates nothing, so a missing file is a normal result.
    if (strPath.isEmpty() || !QFileInfo::exists(strPath))
        return EListFile::Absent;
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return EListFile::Unreadable;
    // The lists themselves are not checked. The file is written only if one of the two settings
    // sections had to be added.
    return completeAndWrite(oRecord, strPath, nMaxColumns, strType, false) ? EListFile::Valid : EListFile::Failed;
}

QList<QPair<QString, QList<int>>> default3DLists(bool bSourceVoxels)
{
    const QStringList lstNames = bSourceVoxels
        ? QStringList {QStringLiteral("photons/sec"), QStringLiteral("cells"), QStringLiteral("pmol M-\u00B9 cm-\u00B9"),
                       QStringLiteral("pmol")}
        : QStringList {QStringLiteral("Counts"), QStringLiteral("Absorption"), QStringLiteral("Hounsfield")};
    const int nBlock = bSourceVoxels ? 5 : 6;
    QList<QPair<QString, QList<int>>> lists;
    for (int k = 0; k < lstNames.size(); ++k) {
        QList<int> lstIds;
        // The lists are consecutive blocks that start at id 3. For source voxels the blocks hold 5
        // ids, so list k = 1 gets 8 to 12; otherwise they hold 6, and k = 1 gets 9 to 14.
        for (int i = 0; i < nBlock; ++i)
            lstIds << 3 + k * nBlock + i;
        lists.append({lstNames.at(k), lstIds});
    }
    return lists;
}

EListFile ensure3DListFile(const QString& strPath, bool bSourceVoxels)
{
    if (strPath.isEmpty())
        return EListFile::Failed;
    const auto lists = default3DLists(bSourceVoxels);
    // The same two values stand in write3DListFile. If they differed, a file just written would
    // fail the check below and be replaced on the next call.
    const int nMaxColumns = bSourceVoxels ? 30 : 24;
    EListFile eResult = EListFile::Created;
    if (QFileInfo::exists(strPath)) {
        CPLClickInfo oRecord;
        if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM) {
            logWarning(QStringLiteral("The column list file %1 cannot be read and is left unchanged").arg(strPath));
            return EListFile::Unreadable;
        }
        bool bValid = true;
        for (int k = 1; k <= lists.size() && bValid; ++k) {
            CPLSection* pSection = oRecord[listSectionKey(k)];
            QString strName;
            // A missing section or a different name fails the check. A section whose name cannot
            // be read passes.
            bValid = pSection && (pSection->getValue(kName, &strName) != HXS_NO_PROBLEM || strName == lists.at(k - 1).first);
        }
        QString strMax;
        // The column count must match as well, so a file written for the other kind of voxels is
        // not accepted.
        bValid = bValid && oRecord.getValue(QStringLiteral("Column Info"), QStringLiteral("Max Columns"), &strMax) == HXS_NO_PROBLEM
            && strMax.trimmed().toInt() == nMaxColumns;
        if (bValid)
            return EListFile::Valid;
        // The repair replaces the whole file with the defaults, so the backup is what keeps the
        // lists the user had added.
        const QString strBackup = strPath + QStringLiteral(".bak");
        QFile::remove(strBackup);
        if (!QFile::copy(strPath, strBackup)) {
            logWarning(QStringLiteral("The column list file %1 could not be backed up and is left unchanged").arg(strPath));
            return EListFile::Failed;
        }
        eResult = EListFile::Repaired;
    }
    return write3DListFile(strPath, bSourceVoxels) ? eResult : EListFile::Failed;
}

bool write3DListFile(const QString& strPath, bool bSourceVoxels)
{
    const auto lists = default3DLists(bSourceVoxels);
    const int nMaxColumns = bSourceVoxels ? 30 : 24;
    // Starts from an empty record, so nothing from an existing file is carried over.
    CPLClickInfo oDefaults;
    for (int k = 0; k < lists.size(); ++k) {
        CPLSection* pSection = newSection(listSectionKey(k + 1));
        pSection->addKeyValue(kName, lists.at(k).first);
        pSection->addKeyValue(kList, joinIds(lists.at(k).second));
        addSection(oDefaults, pSection);
    }
    CPLSection* pInfo = newSection(QStringLiteral("Column Info"));
    pInfo->addKeyValue(QStringLiteral("Max Columns"), QString::number(nMaxColumns));
    QStringList lstWidths;
    for (int i = 0; i < nMaxColumns; ++i)
        lstWidths << QStringLiteral("65");
    pInfo->addKeyValue(QStringLiteral("Widths"), lstWidths.join(QLatin1Char(',')));
    addSection(oDefaults, pInfo);
    if (oDefaults.saveClickInfo(strPath) != HXS_NO_PROBLEM) {
        logWarning(QStringLiteral("The column list file %1 could not be written").arg(strPath));
        return false;
    }
    return true;
}

QList<QPair<QString, QString>> read3DLists(const QString& strPath)
{
    QList<QPair<QString, QString>> lists;
    CPLClickInfo oRecord;
    // An empty path or an unreadable file gives the same empty result as a file without lists.
    if (strPath.isEmpty() || oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return lists;
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    // One past the section count: "Column Info" counts as a section, so a file whose list numbers
    // skip one still has its last list read.
    for (int k = 1; k <= nSections + 1; ++k) {
        QString strName;
        if (oRecord.getValue(listSectionKey(k), kName, &strName) != HXS_NO_PROBLEM)
            continue;
        QString strList;
        // The status is not checked: a list without stored ids is still returned, with an empty id
        // text.
        oRecord.getValue(listSectionKey(k), kList, &strList);
        lists.append({strName, strList});
    }
    return lists;
}

QList<int> parse3DIds(const QString& strList)
{
    QList<int> lstIds;
    // No part is dropped or checked against a range, unlike in parseIds. "3,,5" gives 3, 0 and 5.
    for (const QString& strPart : strList.split(QLatin1Char(','), Qt::KeepEmptyParts))
        lstIds << strPart.trimmed().toInt();
    return lstIds;
}

QStringList listNames(const QString& strPath)
{
    QStringList lstNames;
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return lstNames;
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    // The count takes in the settings sections too, which leaves room for gaps in the numbering.
    // With four lists and two other sections, numbers 1 to 6 are tried.
    for (int k = 1; k <= nSections; ++k) {
        QString strName;
        if (oRecord.getValue(listSectionKey(k), kName, &strName) == HXS_NO_PROBLEM)
            lstNames << strName;
    }
    return lstNames;
}

QList<int> listIds(const QString& strPath, const QString& strName, int nCount)
{
    QList<int> lstIds;
    // Lists that share the name are joined in section order, and repeated ids are kept.
    for (const QList<int>& lstSection : listIdsBySection(strPath, strName, nCount))
        lstIds << lstSection;
    return lstIds;
}

QList<QList<int>> listIdsBySection(const QString& strPath, const QString& strName, int nCount)
{
    QList<QList<int>> lstIds;
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return lstIds;
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    for (int k = 1; k <= nSections; ++k) {
        QString strListName;
        // The comparison ignores case, and the search goes on after a match, so each list of that
        // name adds its own entry.
        if (oRecord.getValue(listSectionKey(k), kName, &strListName) != HXS_NO_PROBLEM
            || strListName.compare(strName, Qt::CaseInsensitive) != 0)
            continue;
        QString strList;
        oRecord.getValue(listSectionKey(k), kList, &strList);
        // Added even when no id is left after the range check, so the result has one entry per
        // matching section.
        lstIds.append(parseIds(strList, nCount));
    }
    return lstIds;
}

namespace {

/// Reads the file into \a oRecord: true when it was read or does not exist (an empty record).
bool readForChange(const QString& strPath, CPLClickInfo& oRecord)
{
    // A missing file counts as an empty record, so adding the first list can create it. An
    // unreadable one gives false, which keeps the caller from saving over it.
    if (!QFileInfo::exists(strPath))
        return true;
    return oRecord.loadClickInfo(strPath, false) == HXS_NO_PROBLEM;
}

int sectionCount(CPLClickInfo& oRecord)
{
    // Starts at 0, so a call that sets no count makes the loops below run over nothing.
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    return nSections;
}

/// The number of the first list named \a strName (ignoring case), or 0.
int findList(CPLClickInfo& oRecord, const QString& strName)
{
    const int nSections = sectionCount(oRecord);
    // Numbering starts at 1, which leaves 0 free to mean that no list was found.
    for (int k = 1; k <= nSections; ++k) {
        QString strStored;
        if (oRecord.getValue(listSectionKey(k), kName, &strStored) == HXS_NO_PROBLEM
            && strStored.compare(strName, Qt::CaseInsensitive) == 0)
            return k;
    }
    return 0;
}

/// "User List <n>" gives n; anything else 0.
int listNumber(const QString& strKey)
{
    static const QString kPrefix = QStringLiteral("User List ");
    if (!strKey.startsWith(kPrefix, Qt::CaseInsensitive))
        return 0;
    bool bOk = false;
    // The rest of the key has to be a positive number: "User List 7" gives 7, while "User List 2b"
    // gives 0.
    const int n = strKey.mid(kPrefix.size()).toInt(&bOk);
    return bOk && n > 0 ? n : 0;
}

} // namespace

SListChange addUserList(const QString& strPath, const QString& strName, const QList<int>& lstIds)
{
    SListChange oChange;
    CPLClickInfo oRecord;
    if (!readForChange(strPath, oRecord)) {
        oChange.status = HXS_OPEN_FAILED;
        return oChange;
    }
    int n = 1;
    // Takes the first free number, so a gap is filled before the numbering grows: with 1, 2 and 4
    // present the new list becomes 3.
    while (oRecord.isSectionPresent(listSectionKey(n)))
        ++n;
    oChange.strKey = listSectionKey(n);
    CPLSection* pSection = newSection(oChange.strKey);
    pSection->addKeyValue(kName, strName.trimmed());
    pSection->addKeyValue(kList, joinIds(lstIds));
    addSection(oRecord, pSection);
    // The key is already set at this point, so it is returned even when saving fails.
    oChange.status = oRecord.saveClickInfo(strPath);
    return oChange;
}

SListChange updateUserList(const QString& strPath, const QString& strName, const QList<int>& lstIds, bool bStoreName)
{
    SListChange oChange;
    CPLClickInfo oRecord;
    // An update needs an existing list, so a missing file is reported as a failed open instead of
    // being created.
    if (!QFileInfo::exists(strPath) || oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM) {
        oChange.status = HXS_OPEN_FAILED;
        return oChange;
    }
    const int k = findList(oRecord, strName);
    if (k == 0) {
        oChange.status = HXS_MATCH_NOT_FOUND;
        return oChange;
    }
    oChange.strKey = listSectionKey(k);
    // The lookup needs no null check, because findList has just read the name from this section.
    CPLSection* pSection = oRecord[oChange.strKey];
    pSection->addKeyValue(kList, joinIds(lstIds));
    // The list was found without regard to case, so storing the name changes its spelling to the
    // one passed in, with outer blanks removed.
    if (bStoreName)
        pSection->addKeyValue(kName, strName.trimmed());
    oChange.status = oRecord.saveClickInfo(strPath);
    return oChange;
}

SListChange deleteUserList(const QString& strPath, const QString& strName)
{
    SListChange oChange;
    CPLClickInfo oRecord;
    if (!QFileInfo::exists(strPath)) {
        // Without a file there is no list to delete, so the result is the same as for an unknown
        // name.
        oChange.status = HXS_MATCH_NOT_FOUND;
        return oChange;
    }
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM) {
        oChange.status = HXS_OPEN_FAILED;
        return oChange;
    }
    const int nRemoved = findList(oRecord, strName);
    if (nRemoved == 0) {
        oChange.status = HXS_MATCH_NOT_FOUND;
        return oChange;
    }
    oChange.strKey = listSectionKey(nRemoved);
    // The remaining sections go into a new record in their old order, so the list numbers can
    // close up behind the deleted one.
    CPLClickInfo oFresh;
    const int nSections = sectionCount(oRecord);
    for (int i = 0; i < nSections; ++i) {
        CPLSection* pOld = oRecord[i];
        if (!pOld)
            continue;
        QString strKey;
        pOld->getSectionKey(&strKey);
        // Settings sections give 0 here. They match neither test below and are copied under their
        // own key.
        const int n = listNumber(strKey);
        if (n == nRemoved)
            continue;
        // A copy is needed because the section itself stays with the loaded record.
        auto* pCopy = new CPLSection(*pOld);
        // Later lists move down by one: after deleting list 2 of four, 3 becomes 2 and 4 becomes
        // 3. Without this, a gap would stay that the next addUserList fills.
        if (n > nRemoved)
            pCopy->setSectionKey(listSectionKey(n - 1));
        addSection(oFresh, pCopy);
    }
    // The file is changed only here, so each earlier return leaves it as it was.
    oChange.status = oFresh.saveClickInfo(strPath);
    return oChange;
}

bool hasSections(const QString& strPath)
{
    CPLClickInfo oRecord;
    // Any section counts, not only lists. A missing or unreadable file gives false.
    return QFileInfo::exists(strPath) && oRecord.loadClickInfo(strPath, false) == HXS_NO_PROBLEM
           && sectionCount(oRecord) > 0;
}

} // namespace measlists
