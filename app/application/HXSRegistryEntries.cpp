/*
 * Applies the numbered entries of a sectioned file to the settings store at start-up.
 * CHXSApplication::loadMacRegistryEntries makes sure the folders exist, opens the store and calls
 * applyRegistryEntries, which checks the file's permissions, reads it and returns what was applied
 * and what was skipped. The caller then logs the skipped texts, writes the store out and deletes
 * the file, in that order.
 */
#include "application/HXSRegistryEntries.h"

#include "application/HXSApplication.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace hxapp {

namespace {

// A null result means that the key could not be read; applyRegistryEntries relies on this to tell
// a missing group from a given one.
QString entryValue(CPLSection* pSection, const QString& strKey)
{
    QString strValue;
    if (pSection->getValue(strKey, &strValue) != HXS_NO_PROBLEM)
        return QString();
    return strValue;
}

} // namespace

QString registryEntriesFilePath()
{
    return hxformats::programDataFolder() + QStringLiteral("/MacRegistryEntries.dat");
}

// Looks only at the write bits for group and others. A missing file gives false, so it is refused
// like one that others can write.
bool isOwnerOnlyWritable(const QString& strPath)
{
    const QFileInfo oInfo(strPath);
    if (!oInfo.exists())
        return false;
    const QFile::Permissions permissions = oInfo.permissions();
    return !(permissions & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

SRegistryEntriesResult applyRegistryEntries(const QString& strPath, QSettings& oStore)
{
    SRegistryEntriesResult oResult;
    // The permission test comes before the file is parsed, so the contents of a refused file never
    // reach the store.
    oResult.bTrusted = isOwnerOnlyWritable(strPath);
    if (!oResult.bTrusted) {
        oResult.lstSkipped << QStringLiteral("the file can be written by others than its owner");
        return oResult;
    }
    CPLClickInfo oEntries;
    if (oEntries.loadClickInfo(strPath, false) != HXS_NO_PROBLEM) {
        oResult.lstSkipped << QStringLiteral("the file could not be read");
        return oResult;
    }
    oResult.bLoaded = true;
    const int nCount = oEntries.getFileSectionCount();
    // Section names count from 1, and a gap in the numbering is passed over without ending the
    // loop. With a section count of 3 and entries 1, 2 and 5, entries 1 and 2 are applied, 3 is
    // not found, and 5 is left to the report below.
    for (int k = 1; k <= nCount; ++k) {
        CPLSection* pSection = oEntries[QStringLiteral("Registry Entry %1").arg(k)];
        if (!pSection)
            continue;
        const QString strGroup = entryValue(pSection, QStringLiteral("Group"));
        const QString strValue = entryValue(pSection, QStringLiteral("Value"));
        const QString strData = entryValue(pSection, QStringLiteral("Data"));
        if (strValue.isEmpty()) {
            oResult.lstSkipped << QStringLiteral("Registry Entry %1 names no value").arg(k);
            continue;
        }
        // An entry without a group is written at the store's current level. beginGroup and
        // endGroup must stay paired under the same condition, or later entries would land inside
        // this entry's group.
        if (!strGroup.isNull())
            oStore.beginGroup(QLatin1Char('/') + strGroup);
        oStore.setValue(strValue, strData);
        if (!strGroup.isNull())
            oStore.endGroup();
        oResult.lstApplied << (strGroup.isEmpty() ? strValue : strGroup + QLatin1Char('/') + strValue);
    }
    // Entries numbered above the section count are not read; they are reported.
    int nSections = 0;
    oEntries.getSectionCount(&nSections);
    static const QRegularExpression oEntryName(QStringLiteral("^registry entry (\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < nSections; ++i) {
        CPLSection* pSection = oEntries[i];
        QString strKey;
        if (!pSection || pSection->getSectionKey(&strKey) != HXS_NO_PROBLEM)
            continue;
        const QRegularExpressionMatch oMatch = oEntryName.match(strKey.trimmed());
        if (oMatch.hasMatch() && oMatch.captured(1).toInt() > nCount)
            oResult.lstSkipped << QStringLiteral("%1 is numbered above the %2 sections of the file and is not applied")
                                      .arg(strKey.trimmed())
                                      .arg(nCount);
    }
    return oResult;
}

} // namespace hxapp

void CHXSApplication::loadMacRegistryEntries()
{
    const QString strBase = hxformats::applicationSupportRoot();
    if (!QFileInfo(strBase).isDir()) {
        postLogEntry(QStringLiteral("Unable to locate/create folder '%1' to save the application preferences.").arg(strBase), 3);
        return;
    }
    if (!hxformats::makeFolder(hxformats::companyFolder()) || !hxformats::makeFolder(hxformats::programDataFolder()))
        return;
    std::unique_ptr<QSettings> pStore = hxformats::createSettingsStore();
    const QString strEntries = hxapp::registryEntriesFilePath();
    if (!pStore || !QFileInfo::exists(strEntries))
        return;
    const hxapp::SRegistryEntriesResult oResult = hxapp::applyRegistryEntries(strEntries, *pStore);
    for (const QString& strSkipped : oResult.lstSkipped)
        postLogEntry(QStringLiteral("Settings entries file '%1': %2.").arg(strEntries, strSkipped), 2);
    if (!oResult.bTrusted)
        return;
    // QSettings may keep new values in memory until sync, and status tells whether writing them
    // worked. Until then the entries file is the lasting copy, so it may be removed only after
    // both steps.
    pStore->sync();
    if (pStore->status() != QSettings::NoError) {
        postLogEntry(QStringLiteral("The settings entries of '%1' could not be stored; the file is kept.").arg(strEntries), 3);
        return;
    }
    QFile::remove(strEntries);
}
