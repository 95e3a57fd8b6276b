/*
 * Holds a sequence record in memory: loadFile() cuts the text into sections, and loadSectionData()
 * builds each one, offers it to addSection() and copies the well-known values into plain fields.
 * Sections live in a map for lookup by key and in a separate list that keeps their order for
 * saveFile(). The map, the list and the section count must change together. The click numbers
 * exist twice, in a list and in their section, and the click number methods update both when that
 * section is present. Only sections are written, so a value held just in a field does not reach
 * the file.
 */
#include "hxformats/records/PLSequenceInfo.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "records/PLSectionSupport_p.h"

#include <QFile>

#include <memory>
#include <new>

using namespace hxformats::detail;

CPLSequenceInfo::CPLSequenceInfo() = default;

CPLSequenceInfo::~CPLSequenceInfo()
{
    clearSections();
}

// Deletes the owned sections, so pointers handed out earlier by operator[] are dead afterwards.
// The fields taken from the sections keep their values; loadFile() resets those itself.
void CPLSequenceInfo::clearSections()
{
    qDeleteAll(m_mapSections);
    m_mapSections.clear();
    m_lstSectionOrder.clear();
    m_nSectionCount = 0;
}

// Tells whether the record took this very object. The pointer is compared and not just the key,
// because addSection() also reports success when another section already has the key. Callers use
// the answer to decide who deletes the section.
bool CPLSequenceInfo::holdsSection(CPLSection* pSection) const
{
    if (!pSection)
        return false;
    QString key;
    pSection->getSectionKey(&key);
    return m_mapSections.value(key, nullptr) == pSection;
}

ESTATUS CPLSequenceInfo::loadFile(QString strPath)
{
    if (strPath.isEmpty())
        return HXS_INVALID_ARGUMENT;
    // The old content goes before the file is read, so a load that fails to open the file leaves
    // an empty record. An empty path returns earlier and changes nothing.
    clearSections();
    m_nFileSectionCount = 0;
    // A fresh start: nothing of an earlier content may stand in for what this file holds.
    m_lstClickNumbers.clear();
    m_nNumDatasets = 0;
    m_strDatasetName.clear();
    m_strUserID.clear();
    m_bEmptySequence = false;
    // The folder keeps its final '/': "/data/seq/SequenceInfo.txt" gives "/data/seq/". A bare file
    // name has no '/', so the count is -1 + 1 = 0 and the folder is empty.
    m_strSequenceInfoPath = strPath.left(strPath.lastIndexOf(QLatin1Char('/')) + 1);

    QByteArray bytes;
    const ESTATUS readStatus = readWholeFile(strPath, bytes);
    if (readStatus == HXS_OPEN_FAILED)
        return HXS_FILE_OPERATION_FAILED;
    if (readStatus != HXS_NO_PROBLEM)
        return readStatus;
    // The text ends at the first NUL byte; whatever follows it is not parsed.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString text;
    try {
        // Latin-1 maps each byte to one character, and saveFile() turns the text back the same
        // way, so bytes above 127 survive a load and save.
        text = QString::fromLatin1(bytes);
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }
    bytes.clear();

    // Sections start at each "*** "; the key runs from there to the first ':' after the scan
    // position. A key is never taken past the start of the next section, so that a malformed
    // file without colons costs no more than its length.
    // Memory that runs out for a section or its text ends the load with 34; the sections read
    // before stay in the record.
    const QString& prefix = PLConstants::SECTIONKEY_PREFIX;
    int pos = 0;
    int colon = -1;
    try {
        for (;;) {
            const int start = text.indexOf(prefix, pos);
            // The colon found earlier is still the first one as long as it does not lie before
            // pos, so a new search is needed only once the scan has passed it.
            if (colon < pos)
                colon = text.indexOf(QLatin1Char(':'), pos);
            if (start < 0 || colon < 0 || colon < start)
                break;
            const int next = text.indexOf(prefix, start + prefix.size());
            // In "*** A\n*** B: x" the first section has next 6 and colon 11. The colon belongs to
            // the second section, so the key ends at 6 and is "A" after trimming.
            const int keyEnd = (next >= 0 && colon > next) ? next : colon;
            const QString key = text.mid(start + prefix.size(), keyEnd - start - prefix.size()).trimmed();
            QString section = text.mid(start, next < 0 ? -1 : next - start);
            // The status is not looked at, so one section the record declines does not end the
            // load.
            loadSectionData(section, key);
            if (next < 0)
                break;
            pos = next;
        }
    } catch (const std::bad_alloc&) {
        return HXS_OUT_OF_MEMORY;
    }
    // Fixed here, so sections added or removed later do not change what getFileSectionCount()
    // reports.
    m_nFileSectionCount = m_nSectionCount;
    // The click numbers decide the status. Without them a sequence marked as empty is told apart
    // from one that merely lists nothing; in both cases the sections read stay loaded.
    if (!m_lstClickNumbers.isEmpty())
        return HXS_NO_PROBLEM;
    return m_bEmptySequence ? HXS_NO_CLICK_NUMBERS : HXS_EMPTY_FILE;
}

ESTATUS CPLSequenceInfo::loadSectionData(QString& strSectionText, QString strSectionKey)
{
    // The section is this function's until the record takes it, also when memory runs out on the
    // way.
    auto owned = std::make_unique<CPLSection>();
    CPLSection* section = owned.get();
    ESTATUS status = section->setSectionKey(strSectionKey);
    if (status != HXS_NO_PROBLEM)
        return status;
    strSectionText = normaliseLineEnds(strSectionText);
    const int lf = strSectionText.indexOf(QLatin1Char('\n'));
    if (lf >= 0) {
        const int colon = strSectionText.indexOf(QLatin1Char(':'));
        const int hash = strSectionText.indexOf(QLatin1Char('#'));
        // In "*** Key: name # note" the colon is at 7 and the hash at 14, so the name is "name". A
        // hash before the colon makes the colon part of a comment, and no name is set.
        if (colon >= 0 && colon < lf && !(hash >= 0 && hash < colon)) {
            const int nameEnd = (hash >= 0 && hash < lf) ? hash : lf;
            section->setSectionName(strSectionText.mid(colon + 1, nameEnd - colon - 1).trimmed());
        }
    }
    strSectionText = lf < 0 ? QString() : strSectionText.mid(lf + 1);
    section->loadSectionData(strSectionText);

    status = addSection(section);
    if (status != HXS_NO_PROBLEM)
        return status;
    // Ownership passes only when the record holds this object. A declined duplicate stays with the
    // smart pointer and is deleted on return, after the fields below have been read from it.
    if (holdsSection(section))
        owned.release();
    // The fields come from every section read, also from a repeated one the record did not take.
    if (strSectionKey == PLConstants::SEQUENCEINFO_KEY) {
        section->getSectionName(&m_strDatasetName, false);
    } else if (strSectionKey == PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY) {
        section->getValueList(&m_lstClickNumbers);
        m_nNumDatasets = m_lstClickNumbers.size();
    } else if (strSectionKey == PLConstants::SEQUENCEINFO_USERINPUT_KEY) {
        m_strUserID = (*section)[PLConstants::USERID_KEY];
    } else if (strSectionKey == PLConstants::GRAPHCONTROLS_SECTION_KEY) {
        int empty = 0;
        section->getValue(PLConstants::EMPTY_SEQUENCE_KEY, &empty);
        m_bEmptySequence = empty != 0;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSequenceInfo::saveFile(QString strPath)
{
    if (strPath.isEmpty())
        return HXS_OPEN_FAILED;
    QByteArray data;
    // The order list drives the loop because the map would give the sections sorted by key. The
    // whole text is built in memory first, so the file is written in one go.
    for (const QString& key : qAsConst(m_lstSectionOrder)) {
        CPLSection* section = m_mapSections.value(key, nullptr);
        if (!section)
            continue;
        QString text;
        section->saveSectionData(text);
        data += text.toLatin1();
    }
    data += "\r\n\r\n";
    return writeFileAtomically(strPath, data);
}

// A duplicate key is declined with HXS_NO_PROBLEM, so the status alone does not say whether the
// record now owns the section. The key is read once: changing the key of a section afterwards does
// not move it in the map or the order list.
ESTATUS CPLSequenceInfo::addSection(CPLSection* pSection)
{
    if (!pSection)
        return HXS_INVALID_POINTER;
    QString key;
    pSection->getSectionKey(&key);
    if (key.isEmpty())
        return HXS_INVALID_STATE;
    // Unlike the acquisition record, the sequence record keeps and compares its section keys
    // exactly, case included.
    if (m_mapSections.contains(key))
        return HXS_NO_PROBLEM;
    m_mapSections.insert(key, pSection);
    m_lstSectionOrder.append(key);
    ++m_nSectionCount;
    return HXS_NO_PROBLEM;
}

// Deletes the section, so pointers to it must not be used again. The fields once read from it,
// such as the click numbers, stay as they are.
ESTATUS CPLSequenceInfo::removeSection(QString strSectionKey)
{
    auto it = m_mapSections.find(strSectionKey);
    if (it == m_mapSections.end())
        return HXS_INVALID_POINTER;
    CPLSection* section = it.value();
    m_mapSections.erase(it);
    m_lstSectionOrder.removeOne(strSectionKey);
    --m_nSectionCount;
    delete section;
    return HXS_NO_PROBLEM;
}

bool CPLSequenceInfo::isSectionPresent(QString strSectionKey)
{
    return m_mapSections.contains(strSectionKey);
}

// A missing key gives null and, unlike the map's own operator[], adds no entry.
CPLSection* CPLSequenceInfo::operator[](QString strSectionKey)
{
    return m_mapSections.value(strSectionKey, nullptr);
}

// Counts in the order in which the sections were added, not by key. Removing a section moves the
// later ones down by one.
CPLSection* CPLSequenceInfo::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSectionCount || nIndex >= m_lstSectionOrder.size())
        return nullptr;
    return m_mapSections.value(m_lstSectionOrder.at(nIndex), nullptr);
}

int CPLSequenceInfo::getFileSectionCount()
{
    return m_nFileSectionCount;
}

int CPLSequenceInfo::getNumDatasets() const
{
    return m_nNumDatasets;
}

QStringList CPLSequenceInfo::getClickNumberList() const
{
    return m_lstClickNumbers;
}

QString CPLSequenceInfo::getDatasetPath(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_lstClickNumbers.size())
        return QString();
    const QString& clickNumber = m_lstClickNumbers.at(nIndex);
    // The click number comes from the file: it may name one folder inside the sequence, no more.
    if (!hxformats::isSafePathComponent(clickNumber))
        return QString();
    // The record's name is fixed; a member folder may hold it in another letter case.
    return hxformats::fixedNamePath(m_strSequenceInfoPath + clickNumber, PLConstants::CLICKINFO_FILENAME);
}

QString CPLSequenceInfo::getDatasetName() const
{
    return m_strDatasetName;
}

QString CPLSequenceInfo::getUserID() const
{
    return m_strUserID;
}

// Sets the field only. addSequenceNumberSection() uses it as the name of the section it creates,
// so the name has to be set before that call.
void CPLSequenceInfo::setSeqDatasetName(QString strName)
{
    m_strDatasetName = strName;
}

QString CPLSequenceInfo::getSequenceInfoPath() const
{
    return m_strSequenceInfoPath;
}

// The path is stored as given and getDatasetPath() puts the click number straight after it, so it
// must end in '/'.
void CPLSequenceInfo::setSequenceInfoPath(QString strFolder)
{
    m_strSequenceInfoPath = strFolder;
}

void CPLSequenceInfo::addClickNumber(QString strClickNumber)
{
    m_lstClickNumbers.append(strClickNumber);
    m_nNumDatasets = m_lstClickNumbers.size();
    // The key carries the new length of the list: with two numbers present, the third is stored as
    // "ClickNumber 3".
    if (CPLSection* section = (*this)[PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY])
        section->addKeyValue(QString::asprintf("ClickNumber %d", m_nNumDatasets), strClickNumber);
}

void CPLSequenceInfo::renumberClickNumbers()
{
    CPLSection* section = (*this)[PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY];
    if (!section)
        return;
    // Rebuilding the section leaves no gap: after the second of three numbers is removed, the
    // third becomes "ClickNumber 2". Other pairs in this section are dropped too.
    section->clearKeyValuePairs();
    for (int i = 0; i < m_lstClickNumbers.size(); ++i)
        section->addKeyValue(QString::asprintf("ClickNumber %d", i + 1), m_lstClickNumbers.at(i));
}

bool CPLSequenceInfo::removeClickNumber(QString strClickNumber)
{
    // Removes the first exact match only; a number listed twice keeps its second entry.
    if (!m_lstClickNumbers.removeOne(strClickNumber))
        return false;
    m_nNumDatasets = m_lstClickNumbers.size();
    renumberClickNumbers();
    return true;
}

void CPLSequenceInfo::clearSequenceList()
{
    m_lstClickNumbers.clear();
    m_nNumDatasets = 0;
    if (CPLSection* section = (*this)[PLConstants::SEQUENCEINFO_CLICK_NUMBERS_KEY])
        section->clearKeyValuePairs();
}

ESTATUS CPLSequenceInfo::addSequenceNumberSection(QString strVersion)
{
    auto* section = new CPLSection(PLConstants::SEQUENCEINFO_KEY, m_strDatasetName);
    section->addKeyValue(PLConstants::HELVIXVERSION_KEY,
                         strVersion + QLatin1String(" (") + libraryBuildDate() + QLatin1Char(')'));
    section->addKeyValue(PLConstants::FOLDER_ON_DISK_KEY, QStringLiteral(""));
    section->addKeyValue(PLConstants::CLICKINFOTYPE_KEY, PLConstants::SINGLECLICKANALYSIS_VALUE);
    addSection(section);
    // When the record already has this section, the old one stays unchanged, the new one is
    // deleted and the result is still HXS_NO_PROBLEM.
    if (!holdsSection(section))
        delete section;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLSequenceInfo::addDefaultLabelSet()
{
    // The key array must hold at least the 16 entries asked for here.
    CPLSection* labels = newSectionWithKeys(PLConstants::USERLABELSET_SECTION_KEY,
                                            PLConstants::USERLABELSET_DEFAULT_SECTIONNAME,
                                            PLConstants::strUserLabelSetKeys, 16);
    const ESTATUS status = addSection(labels);
    if (!holdsSection(labels))
        delete labels;
    return status;
}

ESTATUS CPLSequenceInfo::addSeqUserSection(tag_eimagetype eImageType, QString strUserID)
{
    auto* input = new CPLSection(PLConstants::SEQUENCEINFO_USERINPUT_KEY, QStringLiteral(""));
    input->addKeyValue(PLConstants::USERID_KEY, strUserID);
    // Every image type other than the overlay is stored as "Single".
    input->addKeyValue(PLConstants::DISPLAYTYPE_KEY, eImageType == HXS_IMAGE_OVERLAY ? QStringLiteral("Overlay")
                                                                                     : QStringLiteral("Single"));
    addSection(input);
    if (!holdsSection(input))
        delete input;
    if (isSectionPresent(PLConstants::USERLABELSET_SECTION_KEY))
        return HXS_NO_PROBLEM;
    return addDefaultLabelSet();
}

// Derives the user input section from the label set, which is added first when missing. An
// existing user input section ends the work early and is left alone.
ESTATUS CPLSequenceInfo::appendUserSpecificSections(bool bStopBeforeLastLabel)
{
    if (!isSectionPresent(PLConstants::USERLABELSET_SECTION_KEY)) {
        const ESTATUS status = addDefaultLabelSet();
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    if (isSectionPresent(PLConstants::SEQUENCEINFO_USERINPUT_KEY))
        return HXS_NO_PROBLEM;

    CPLSection* labels = (*this)[PLConstants::USERLABELSET_SECTION_KEY];
    auto* input = new CPLSection(PLConstants::SEQUENCEINFO_USERINPUT_KEY, QString());
    // Until addSection() is called the new section belongs to this function, so each early exit
    // has to go through here to delete it.
    auto fail = [input](ESTATUS status) {
        delete input;
        return status;
    };
    QString name;
    ESTATUS status = labels->getSectionName(&name, false);
    if (status != HXS_NO_PROBLEM)
        return fail(status);
    name = updateLabelSetName(name).toLower();
    int pairs = 0;
    status = labels->getKeyValuePairCount(&pairs);
    if (status != HXS_NO_PROBLEM)
        return fail(status);

    // Both sides are in lower case, so letter case does not matter, and the older default name
    // counts as well.
    const bool isDefault = name == PLConstants::USERLABELSET_DEFAULT_SECTIONNAME.toLower()
                           || name == PLConstants::OLD_USERLABELSET_DEFAULT_SECTIONNAME.toLower();
    QString choices;
    int listed = 0;
    for (int i = 0; i < pairs; ++i) {
        QString key;
        labels->getKey(i, &key);
        // A default set has its pairs copied into the new section; another set only contributes
        // keys to the list of choices.
        if (isDefault) {
            status = input->addKeyValue(key, (*labels)[i]);
            if (status != HXS_NO_PROBLEM)
                return fail(status);
        }
        // The list takes at most five keys, each followed by a semicolon: "A" and "B" give "A;B;".
        if (listed < 5) {
            choices += key + QLatin1Char(';');
            ++listed;
        } else if (!isDefault) {
            break;
        }
        if (isDefault && bStopBeforeLastLabel && listed == pairs - 1)
            break;
    }
    input->addKeyValue(PLConstants::USERINPUT_MUST_KEY, choices);
    status = addSection(input);
    if (!holdsSection(input))
        delete input;
    return status;
}

void CPLSequenceInfo::addRestoreResult(QString strName, QString strValue)
{
    // An empty name or value is ignored before the section is looked up, so such a call does not
    // create an empty section.
    if (strName.isEmpty() || strValue.isEmpty())
        return;
    CPLSection* section = (*this)[PLConstants::RESTORE_RESULTS_SECTION_KEY];
    if (!section) {
        section = new CPLSection(PLConstants::RESTORE_RESULTS_SECTION_KEY, QString());
        addSection(section);
    }
    section->addKeyValue(strName, strValue);
}
