/*
 * Translates between column labels, column numbers and the comma-joined list texts kept in a
 * user's preferences, and manages the stored lists themselves. A stored list is a pair of keys
 * with the same number, and readers walk the name keys from 1 until one is missing, so the
 * numbering must have no gaps. saveList therefore appends at the first free number and removeList
 * renumbers what is left. savedListSection is the common way to the section; the pointer it gives
 * is borrowed from the user's preferences.
 */
#include "browse/HXSBrowseColumnLists.h"

#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <QPair>

namespace browsecolumns {

namespace {

// The position in this table is the column number written into saved lists: "User" is 2, "Sex" is
// 17, "EM Gain" is 46. Moving or inserting a label would change the meaning of lists already
// stored, so new ones belong at the end, together with a higher kColumnCount.
const char* const kLabels[kColumnCount] = {
    "Click Number", "User ID", "User", "Group", "Group ID", "Pathogen", "Route of Infection", "Dose",
    "Expt Number", "Cell Line & Number", "Experiment", "Comment1", "Comment2", "Time Point", "Animal Number",
    "Animal Strain", "Animal Model", "Sex", "View", "Cell Line", "Reporter", "Treatment", "Luc Injection Time",
    "IACUC Number", "Series", "Label", "Comment", "Analysis Comment", "Sequence ID", "Date and Time", "Binning",
    "Exposure", "Field of View", "f-Stop", "Image Angle", "EX Filter", "EM Filter", "File Name", "Path",
    "Illumination Mode", "User*", "Experiment*", "Animal Number*", "Time Point*", "Time Point**", "Comment1*",
    "EM Gain"};

const QString kSection = QStringLiteral("User Saved Browse List");

QString nameKey(int n)
{
    return QStringLiteral("User List Name %1").arg(n);
}

QString listKey(int n)
{
    return QStringLiteral("List %1").arg(n);
}

} // namespace

QString columnLabel(int n)
{
    if (n < 0 || n >= kColumnCount)
        return QString();
    return QString::fromLatin1(kLabels[n]);
}

QList<int> listFields(const QString& strListText)
{
    QList<int> lstFields;
    if (strListText.isEmpty())
        return lstFields;
    // Empty parts are kept and text that is no number becomes 0, so "2,,17" gives 2, 0 and 17.
    for (const QString& strField : strListText.split(QLatin1Char(',')))
        lstFields << strField.toInt();
    return lstFields;
}

QStringList labelsForListText(const QString& strListText)
{
    QStringList lstLabels;
    // Numbers outside the table are dropped while order and repeats stay: "17,99,2" gives "Sex"
    // and "User".
    for (int n : listFields(strListText)) {
        if (n >= 0 && n < kColumnCount)
            lstLabels << columnLabel(n);
    }
    return lstLabels;
}

// Keeps the order of the labels, since it is the column order: "Sex", "User" becomes "17,2". The
// comparison is exact, so a label with other case or extra blanks is left out.
QString listTextForLabels(const QStringList& lstLabels)
{
    QStringList lstNumbers;
    for (const QString& strLabel : lstLabels) {
        for (int n = 0; n < kColumnCount; ++n) {
            if (columnLabel(n) == strLabel) {
                lstNumbers << QString::number(n);
                break;
            }
        }
    }
    return lstNumbers.join(QLatin1Char(','));
}

CPLSection* savedListSection(CPLPreferenceUser* pUser)
{
    if (!pUser)
        return nullptr;
    CPLSection* pSection = nullptr;
    pUser->getCustomSettingsSection(kSection, &pSection);
    return pSection;
}

QString listTextForName(CPLPreferenceUser* pUser, const QString& strName)
{
    CPLSection* pSection = savedListSection(pUser);
    if (!pSection)
        return QString();
    // The loop ends at the first missing name key. A matching name whose list key cannot be read
    // does not end it; the search goes on with the next entry.
    for (int n = 1;; ++n) {
        QString strStored;
        if (pSection->getValue(nameKey(n), &strStored) != HXS_NO_PROBLEM)
            return QString();
        QString strList;
        if (strStored.compare(strName, Qt::CaseInsensitive) == 0 && pSection->getValue(listKey(n), &strList) == HXS_NO_PROBLEM)
            return strList;
    }
}

QStringList savedNames(CPLPreferenceUser* pUser)
{
    QStringList lstNames;
    CPLSection* pSection = savedListSection(pUser);
    if (!pSection)
        return lstNames;
    for (int n = 1; pSection->isKeyPresent(nameKey(n)); ++n) {
        QString strName;
        pSection->getValue(nameKey(n), &strName);
        lstNames << strName;
    }
    return lstNames;
}

ESTATUS saveList(CPLPreferenceUser* pUser, const QStringList& lstLabels, const QString& strName)
{
    if (!pUser)
        return HXS_INVALID_POINTER;
    const QString strListText = listTextForLabels(lstLabels);
    CPLSection* pSection = savedListSection(pUser);
    if (!pSection) {
        pSection = new CPLSection;
        pSection->setSectionKey(kSection);
        // Once the section is added it belongs to the user's preferences; only when adding fails
        // is it still owned here and has to be deleted.
        if (pUser->addCustomSettingsSection(pSection) != HXS_NO_PROBLEM) {
            delete pSection;
            return HXS_INVALID_POINTER;
        }
    }
    int nEntry = 0;
    int n = 1;
    for (; pSection->isKeyPresent(nameKey(n)); ++n) {
        QString strStored;
        pSection->getValue(nameKey(n), &strStored);
        if (strStored.compare(strName, Qt::CaseInsensitive) == 0 || strStored.isEmpty()) {
            nEntry = n;
            break;
        }
    }
    // Without a match, n stands on the first unused number. With "Mice" and "Cells" stored, saving
    // "mice" writes entry 1, while saving "Rats" writes entry 3.
    if (nEntry == 0)
        nEntry = n;
    pSection->addKeyValue(nameKey(nEntry), strName);
    pSection->addKeyValue(listKey(nEntry), strListText);
    return HXS_NO_PROBLEM;
}

int removeList(CPLPreferenceUser* pUser, const QString& strName)
{
    CPLSection* pSection = savedListSection(pUser);
    if (!pSection)
        return 0;
    // The remaining pairs are copied out first because the section is then emptied and refilled.
    // Removing "B" from "A", "B", "C" returns 1 and leaves "A" as entry 1 and "C" as entry 2.
    QList<QPair<QString, QString>> lstKept;
    int nBefore = 0;
    for (int n = 1; pSection->isKeyPresent(nameKey(n)); ++n) {
        QString strStored;
        QString strList;
        pSection->getValue(nameKey(n), &strStored);
        pSection->getValue(listKey(n), &strList);
        if (strStored.compare(strName, Qt::CaseInsensitive) == 0)
            nBefore = n - 1;
        else
            lstKept.append(qMakePair(strStored.trimmed(), strList.trimmed()));
    }
    pSection->clearKeyValuePairs();
    for (int n = 0; n < lstKept.size(); ++n) {
        pSection->addKeyValue(nameKey(n + 1), lstKept.at(n).first);
        pSection->addKeyValue(listKey(n + 1), lstKept.at(n).second);
    }
    return nBefore;
}

QString listTextOfEntry(CPLPreferenceUser* pUser, int n)
{
    QString strList;
    if (CPLSection* pSection = savedListSection(pUser))
        pSection->getValue(listKey(n), &strList);
    return strList;
}

bool fitsPreferenceFile(const QString& strName)
{
    // Converting to Latin-1 replaces characters it lacks, so the round trip differs for them: "é"
    // survives, a Greek letter does not.
    return QString::fromLatin1(strName.toLatin1()) == strName;
}

QString newListNameProblem(const QString& strName)
{
    // Outer blanks are ignored by these checks. The length limit is inclusive: 30 characters pass,
    // 31 are refused.
    const QString strTrimmed = strName.trimmed();
    if (strTrimmed.isEmpty())
        return QStringLiteral("List name cannot be empty.\n Please enter list name.");
    if (strTrimmed.contains(QLatin1Char('#')))
        return QStringLiteral("Name cannot contain '#'s.\n Please change the name.");
    if (strTrimmed.contains(QLatin1Char('\\')) || strTrimmed.contains(QLatin1Char('/')))
        return QStringLiteral("Your list name cannot contain \"\\\" or \"/\"");
    if (strTrimmed.size() > 30)
        return QStringLiteral("Name cannot be longer than 30 characters.");
    if (strTrimmed.compare(QLatin1String("Customized (Unsaved)"), Qt::CaseInsensitive) == 0
        || strTrimmed.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("List name cannot be \"%1\".").arg(strTrimmed);
    // The preference file is Latin-1: a name it cannot hold would come back changed.
    if (!fitsPreferenceFile(strTrimmed))
        return QStringLiteral("The list name can hold only Western European characters.");
    return QString();
}

} // namespace browsecolumns
