#include "measurements/HXSMeasurementListFiles.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace measlists {

namespace {

const QString kName = QStringLiteral("User List Name");
const QString kList = QStringLiteral("List");
const QString kWidthsSection = QStringLiteral("Column Widths");
const QString kControlsSection = QStringLiteral("Measurement Controls");

void logWarning(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 2, false);
}

CPLSection* newSection(const QString& strKey)
{
    auto* pSection = new CPLSection;
    pSection->setSectionKey(strKey);
    return pSection;
}

void addSection(CPLClickInfo& oRecord, CPLSection* pSection)
{
    if (oRecord.addSection(pSection) != HXS_NO_PROBLEM)
        delete pSection;
}

void addWidthsSection(CPLClickInfo& oRecord, int nMaxColumns)
{
    CPLSection* pSection = newSection(kWidthsSection);
    pSection->addKeyValue(QStringLiteral("Max Columns"), QString::number(nMaxColumns));
    QStringList lstWidths;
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

} // namespace

QString listSectionKey(int k)
{
    return QStringLiteral("User List %1").arg(k);
}

QString joinIds(const QList<int>& lstIds)
{
    QStringList lst;
    for (int nId : lstIds)
        lst << QString::number(nId);
    return lst.join(QLatin1Char(','));
}

QList<int> parseIds(const QString& strList, int nCount)
{
    QList<int> lstIds;
    for (const QString& strPart : strList.split(QLatin1Char(','))) {
        bool bOk = false;
        const int nId = strPart.trimmed().toInt(&bOk, 10);
        if (bOk && nId >= 0 && nId < nCount)
            lstIds << nId;
    }
    return lstIds;
}

QList<int> parseWidths(const QString& strWidths)
{
    QList<int> lstWidths;
    if (strWidths.trimmed().isEmpty())
        return lstWidths;
    for (const QString& strPart : strWidths.split(QLatin1Char(',')))
        lstWidths << strPart.trimmed().toInt();
    return lstWidths;
}

QList<QPair<QString, QList<int>>> predefinedLists()
{
    return {{QStringLiteral("Counts"), {14, 15, 16, 17, 18}},
            {QStringLiteral("Radiance (Photons)"), {19, 20, 21, 22, 23}},
            {QStringLiteral("Radiant Efficiency"), {24, 25, 26, 27, 28}},
            {QStringLiteral("Efficiency"), {29, 30, 31, 32, 33}}};
}

void addPredefinedLists(CPLClickInfo& oRecord)
{
    const auto lists = predefinedLists();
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
        if (!QDir().mkdir(strFolder)) {
            logWarning(QStringLiteral("The ROI folder %1 could not be created").arg(strFolder));
            return EListFile::Failed;
        }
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
        for (int k = 1; k <= 4; ++k)
            bComplete = bComplete && oRecord.isSectionPresent(listSectionKey(k));
        if (!bComplete) {
            const QString strBackup = strPath + QStringLiteral(".bak");
            QFile::remove(strBackup);
            if (!QFile::copy(strPath, strBackup)) {
                logWarning(QStringLiteral("The column list file %1 could not be backed up and is left unchanged").arg(strPath));
                return EListFile::Failed;
            }
            const auto lists = predefinedLists();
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
    bool bChanged = eResult != EListFile::Valid;
    if (!oRecord.isSectionPresent(kWidthsSection)) {
        addWidthsSection(oRecord, nMaxColumns);
        bChanged = true;
    }
    if (!oRecord.isSectionPresent(kControlsSection)) {
        addControlsSection(oRecord, strType);
        bChanged = true;
    }
    if (bChanged && oRecord.saveClickInfo(strPath) != HXS_NO_PROBLEM) {
        logWarning(QStringLiteral("The column list file %1 could not be written").arg(strPath));
        return EListFile::Failed;
    }
    return eResult;
}

QStringList listNames(const QString& strPath)
{
    QStringList lstNames;
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return lstNames;
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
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
    CPLClickInfo oRecord;
    if (oRecord.loadClickInfo(strPath, false) != HXS_NO_PROBLEM)
        return lstIds;
    int nSections = 0;
    oRecord.getSectionCount(&nSections);
    for (int k = 1; k <= nSections; ++k) {
        QString strListName;
        if (oRecord.getValue(listSectionKey(k), kName, &strListName) != HXS_NO_PROBLEM
            || strListName.compare(strName, Qt::CaseInsensitive) != 0)
            continue;
        QString strList;
        oRecord.getValue(listSectionKey(k), kList, &strList);
        lstIds << parseIds(strList, nCount);
    }
    return lstIds;
}

} // namespace measlists
