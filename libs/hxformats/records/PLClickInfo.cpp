/*
 * Loads record text into an ordered set of owned sections, answers keyed reads and writes on them,
 * and turns the whole back into bytes. File and DICOM loads both empty the old record first,
 * gather header lines, then cut the text section by section, each parsed into an object that
 * addSection() takes over. Three members must stay in step: the map keyed by lower-case section
 * key, the order list holding keys as spelled, and the section count. Since addSection() reports
 * success for a key already held, code that creates a section asks holdsSection() afterwards and
 * frees what was not taken. Default user sections are appended after the file's sections have been
 * counted.
 */
#include "hxformats/records/PLClickInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLUtility.h"
#include "records/PLSectionSupport_p.h"

#include <QFile>

#include <cstring>

using namespace hxformats::detail;

namespace {

// The head line of a section text: everything before the first LF.
QString headLine(const QString& text)
{
    // Without an LF indexOf() gives -1, and left(-1) returns the whole string, so a section made
    // of a head line alone still works.
    return text.left(text.indexOf(QLatin1Char('\n')));
}

// True when the line is the first section head line for header-line collection: after blanks
// and tabs it begins with "***" followed by a blank, a tab or the end of the line.
bool startsSection(const QString& line)
{
    // "  *** Image" and a bare "***" match, while "****" and "***Image" do not, because the
    // character after the third star must be a blank or a tab.
    int i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    if (!line.midRef(i).startsWith(QLatin1String("***")))
        return false;
    if (i + 3 >= line.size())
        return true;
    const QChar next = line.at(i + 3);
    return next == QLatin1Char(' ') || next == QLatin1Char('\t');
}

} // namespace

CPLClickInfo::CPLClickInfo() = default;

CPLClickInfo::~CPLClickInfo()
{
    // A virtual call inside a destructor runs this class's version, so an override of clearData()
    // in a derived class is not reached from here.
    clearData();
}

void CPLClickInfo::prepareForLoad()
{
    if (!m_mapSections.isEmpty() || !m_lstSectionOrder.isEmpty())
        clearData();
}

// Compares the object's address, not just its key. After addSection() met a duplicate key the
// record holds another object under that key, and this returns false, which tells the caller to
// free its own.
bool CPLClickInfo::holdsSection(CPLSection* pSection) const
{
    if (!pSection)
        return false;
    QString key;
    pSection->getSectionKey(&key);
    return m_mapSections.value(key.toLower(), nullptr) == pSection;
}

// Stops at the first section head line, so a text without one ends up entirely in the header
// lines. Lines are appended to those already collected and lose their outer blanks.
void CPLClickInfo::collectHeaderLines(const QString& strText)
{
    const QStringList lines = strText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (startsSection(line))
            return;
        m_lstHeaderLines.append(line.trimmed());
    }
}

ESTATUS CPLClickInfo::readRecordText(const QString& strPath, QString& strText)
{
    QByteArray bytes;
    const ESTATUS status = readWholeFile(strPath, bytes);
    if (status != HXS_NO_PROBLEM)
        return status;
    // Emptying waits until the bytes are in memory; moved above the read, a missing file would
    // cost the caller the record it already had.
    prepareForLoad();
    strText = normaliseLineEnds(QString::fromLatin1(bytes).trimmed());
    m_lstSectionOrder.clear();
    m_nSectionCount = 0;
    m_nFileSectionCount = 0;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::loadFileText(const QString& strText)
{
    // Splitting an empty string yields one empty line, which would be stored as a header line and
    // written out on the next save.
    if (!strText.isEmpty())
        collectHeaderLines(strText);
    const ESTATUS status = loadTextBuffer(strText);
    if (status != HXS_NO_PROBLEM)
        return status;
    // Counted before any default sections are appended: a file with five sections and neither user
    // section gives a file count of 5 and a total of 7 once both are added.
    m_nFileSectionCount = m_nSectionCount;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::loadClickInfo(QString strPath, bool bAppendUserSections)
{
    QString text;
    const ESTATUS readStatus = readRecordText(strPath, text);
    if (readStatus != HXS_NO_PROBLEM)
        return readStatus;
    if (const ESTATUS status = loadFileText(text); status != HXS_NO_PROBLEM)
        return status;
    if (bAppendUserSections)
        return appendUserSpecificSections(false);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::loadClickInfoDcm(char* pBuffer, int nLength)
{
    return loadClickInfoDcm(pBuffer, nLength, true);
}

ESTATUS CPLClickInfo::loadClickInfoDcm(char* pBuffer, int nLength, bool bAppendUserSections)
{
    // The record text inside a DICOM file is what getClickInfoData() wrote: Latin-1 bytes.
    QString text;
    // A null buffer leaves the text empty, and the load goes on: sections held from before are
    // still dropped.
    if (pBuffer)
        text = nLength < 0 ? QString::fromLatin1(pBuffer) : QString::fromLatin1(pBuffer, nLength);
    prepareForLoad();
    text = normaliseLineEnds(text.trimmed());
    m_lstSectionOrder.clear();
    m_nSectionCount = 0;
    m_nFileSectionCount = 0;
    if (const ESTATUS status = loadFileText(text); status != HXS_NO_PROBLEM)
        return status;
    if (bAppendUserSections)
        return appendUserSpecificSections(false);
    return HXS_NO_PROBLEM;
}

// Reports failure just for a file that cannot be opened. Any other read or parse failure skips the
// user sections and still returns HXS_NO_PROBLEM. The sections go straight to loadTextBuffer(), so
// header lines are not collected and the file section count is not raised.
ESTATUS CPLClickInfo::loadAnalyzedClickInfo(QString strPath)
{
    QString text;
    const ESTATUS readStatus = readRecordText(strPath, text);
    if (readStatus == HXS_OPEN_FAILED)
        return HXS_OPEN_FAILED;
    if (readStatus == HXS_NO_PROBLEM && loadTextBuffer(text) == HXS_NO_PROBLEM)
        appendUserSpecificSections(false);
    return HXS_NO_PROBLEM;
}

// Adds to what the record holds and does not empty it first. On an error the sections loaded
// before the bad one stay in the record.
ESTATUS CPLClickInfo::loadTextBuffer(QString const& strText)
{
    const QByteArray latin1 = strText.trimmed().toLatin1();
    // Points into the byte array above, which therefore has to live as long as the loop that cuts
    // sections out of it.
    const char* data = latin1.constData();
    // The text ends at its first NUL, as a C buffer would.
    const qsizetype len = qsizetype(std::strlen(data));
    ESTATUS status = HXS_NO_PROBLEM;
    qsizetype pos = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (nextSection(data, len, pos, begin, end)) {
        QString section = QString::fromLatin1(data + begin, int(end - begin)).trimmed();
        QString key;
        if (!sectionKeyOfHeadLine(headLine(section), key))
            return HXS_CORRUPT_FILE;
        if (key.compare(PLConstants::CLICKNUMBER_KEY, Qt::CaseInsensitive) == 0) {
            // Has to come before loadSectionData(), which cuts the head line off the text, and the
            // number is looked for from the first colon of the full section text.
            loadClickNumber(section);
            if (m_strClickNumber.isEmpty())
                return HXS_INVALID_STATE;
        }
        status = loadSectionData(section, key);
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    return status;
}

ESTATUS CPLClickInfo::loadSectionData(QString& strSectionText, QString strSectionKey)
{
    // For a key already held the first section wins, and the text comes back uncut, head line
    // included.
    if (isSectionPresent(strSectionKey))
        return HXS_NO_PROBLEM;
    if (strSectionText.isEmpty())
        return HXS_CORRUPT_FILE; // a section needs at least its head line
    CPLSection* section = nullptr;
    ESTATUS status = parseSectionFromBuffer(strSectionText, strSectionKey, &section, false);
    if (status != HXS_NO_PROBLEM)
        return status;
    const int lf = strSectionText.indexOf(QLatin1Char('\n'));
    // With no LF there are no entry lines, so the caller gets an empty text.
    strSectionText = lf < 0 ? QString() : strSectionText.mid(lf + 1);
    status = addSection(section);
    // Covers both an error from addSection() and an override that declines the section; in either
    // case the object is still owned here.
    if (!holdsSection(section))
        delete section;
    return status;
}

// Takes what stands between the first colon and the next LF; if either is missing, the click
// number keeps its former value. The result starts with an ASCII letter: "12345" becomes "X12345",
// and an empty value becomes "X".
void CPLClickInfo::loadClickNumber(QString strSectionText)
{
    const int colon = strSectionText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const int lf = strSectionText.indexOf(QLatin1Char('\n'), colon);
    if (lf < 0)
        return;
    QString value = strSectionText.mid(colon + 1, lf - colon - 1).trimmed();
    const QChar first = value.isEmpty() ? QChar() : value.at(0);
    const bool letter = (first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
                        || (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
    if (!letter)
        value.prepend(QLatin1Char('X'));
    // Done after the prefix, so the limit of 31 characters includes it: 40 digits end up as "X"
    // plus the first 30.
    if (value.size() >= 32)
        value.truncate(31);
    m_strClickNumber = value;
}

// Joins the two parts as given, without the letter prefix or the length limit that the section
// text variant applies.
void CPLClickInfo::loadClickNumber(QString strFirst, QString strSecond)
{
    m_strClickNumber = strFirst + strSecond;
}

bool CPLClickInfo::isSectionPresent(QString strSectionKey)
{
    return m_mapSections.contains(strSectionKey.toLower());
}

CPLSection* CPLClickInfo::operator[](QString strSectionKey)
{
    return m_mapSections.value(strSectionKey.toLower(), nullptr);
}

CPLSection* CPLClickInfo::operator[](int nIndex)
{
    // Null answers any index outside the record. Positions follow the order of adding and shift
    // down when an earlier section is removed.
    if (nIndex < 0 || nIndex >= m_nSectionCount || nIndex >= m_lstSectionOrder.size())
        return nullptr;
    return m_mapSections.value(m_lstSectionOrder.at(nIndex).toLower(), nullptr);
}

ESTATUS CPLClickInfo::addSection(CPLSection* pSection)
{
    if (!pSection)
        return HXS_INVALID_POINTER;
    QString key;
    pSection->getSectionKey(&key);
    if (key.isEmpty())
        return HXS_INVALID_STATE;
    const QString lower = key.toLower();
    // Success without taking ownership: the caller must check holdsSection() and delete its
    // object, or it leaks.
    if (m_mapSections.contains(lower))
        return HXS_NO_PROBLEM;
    m_mapSections.insert(lower, pSection);
    m_lstSectionOrder.append(key);
    ++m_nSectionCount;
    return HXS_NO_PROBLEM;
}

// Removing a key that is not held counts as success. Pointers handed out earlier for this section
// dangle afterwards.
ESTATUS CPLClickInfo::removeSection(QString strSectionKey)
{
    const QString lower = strSectionKey.toLower();
    auto it = m_mapSections.find(lower);
    if (it == m_mapSections.end())
        return HXS_NO_PROBLEM;
    CPLSection* section = it.value();
    m_mapSections.erase(it);
    // The list keeps the spelling used when the section was added, so each entry is lowered before
    // it is compared with the map key.
    for (int i = 0; i < m_lstSectionOrder.size(); ++i) {
        if (m_lstSectionOrder.at(i).toLower() == lower) {
            m_lstSectionOrder.removeAt(i);
            break;
        }
    }
    --m_nSectionCount;
    delete section;
    return HXS_NO_PROBLEM;
}

void CPLClickInfo::clearData()
{
    // Iterates over a copy because removeSection() takes entries out of the member list during the
    // loop.
    const QStringList order = m_lstSectionOrder;
    for (const QString& key : order)
        removeSection(key);
    // Frees sections that the order list did not lead to, for example when an override of
    // removeSection() left them in the map.
    qDeleteAll(m_mapSections);
    m_mapSections.clear();
    m_lstSectionOrder.clear();
    m_lstHeaderLines.clear();
    m_strClickNumber.clear();
    m_nSectionCount = 0;
    m_nFileSectionCount = 0;
}

ESTATUS CPLClickInfo::getSectionCount(int* pnCount)
{
    if (!pnCount)
        return HXS_INVALID_POINTER;
    *pnCount = m_nSectionCount;
    return HXS_NO_PROBLEM;
}

int CPLClickInfo::getFileSectionCount()
{
    return m_nFileSectionCount;
}

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, QString* pstrValue)
{
    CPLSection* section = (*this)[strSectionKey];
    if (!section)
        return HXS_SECTION_NOT_FOUND;
    return section->getValue(strKey, pstrValue);
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, QString strValue)
{
    CPLSection* section = (*this)[strSectionKey];
    if (!section)
        return HXS_SECTION_NOT_FOUND;
    return section->setValue(strKey, strValue);
}

namespace {

// Shared by the numeric getValue() overloads. The target is written only when the look-up
// succeeds, so a default set by the caller survives a missing section or key.
template <typename T, typename Convert>
ESTATUS readRecordTyped(CPLClickInfo& record, const QString& section, const QString& key, T* pValue,
                        Convert convert)
{
    if (!pValue)
        return HXS_INVALID_POINTER;
    QString text;
    const ESTATUS status = record.getValue(section, key, &text);
    if (status == HXS_NO_PROBLEM)
        *pValue = convert(text);
    return status;
}

} // namespace

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, int* pValue)
{
    // Text that is not a whole decimal number converts to 0 and still returns success: "12.5" and
    // "abc" both read as 0.
    return readRecordTyped(*this, strSectionKey, strKey, pValue,
                           [](const QString& t) { return t.toInt(nullptr, 10); });
}

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, long* pValue)
{
    return readRecordTyped(*this, strSectionKey, strKey, pValue,
                           [](const QString& t) { return t.toLong(nullptr, 10); });
}

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, short* pValue)
{
    return readRecordTyped(*this, strSectionKey, strKey, pValue,
                           [](const QString& t) { return t.toShort(nullptr, 10); });
}

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, float* pValue)
{
    return readRecordTyped(*this, strSectionKey, strKey, pValue, floatOrZero);
}

ESTATUS CPLClickInfo::getValue(QString strSectionKey, QString strKey, double* pValue)
{
    return readRecordTyped(*this, strSectionKey, strKey, pValue, doubleOrZero);
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, int value)
{
    // Passing a QString selects the text overload, which does the actual storing; the other
    // numeric setters work the same way.
    return setValue(strSectionKey, strKey, QString::asprintf("%d", value));
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, long value)
{
    return setValue(strSectionKey, strKey, QString::asprintf("%ld", value));
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, short value)
{
    return setValue(strSectionKey, strKey, QString::asprintf("%d", int(value)));
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, float value)
{
    // Stores six decimals: 0.1 becomes "0.100000", and digits beyond the sixth are rounded away.
    return setValue(strSectionKey, strKey, QString::asprintf("%f", double(value)));
}

ESTATUS CPLClickInfo::setValue(QString strSectionKey, QString strKey, double value)
{
    return setValue(strSectionKey, strKey, QString::asprintf("%lf", value));
}

ESTATUS CPLClickInfo::getClickNumber(QString* pstrClickNumber)
{
    if (!pstrClickNumber)
        return HXS_INVALID_POINTER;
    *pstrClickNumber = m_strClickNumber;
    return HXS_NO_PROBLEM;
}

// The text is stored as given, and the entries of a click number section in the record are not
// changed by it.
ESTATUS CPLClickInfo::setClickNumber(QString strClickNumber)
{
    if (strClickNumber.isEmpty())
        return HXS_INVALID_INPUT;
    m_strClickNumber = strClickNumber;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLClickInfo::appendUserSpecificSections(bool bAddUserFields)
{
    // The label set must exist first, because the input section below is built from its name and
    // keys.
    if (!isSectionPresent(PLConstants::USERLABELSET_SECTION_KEY)) {
        CPLSection* labels = newSectionWithKeys(PLConstants::USERLABELSET_SECTION_KEY,
                                                PLConstants::USERLABELSET_DEFAULT_SECTIONNAME,
                                                PLConstants::strUserLabelSetKeys, 16);
        const ESTATUS status = addSection(labels);
        if (!holdsSection(labels))
            delete labels;
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    // An existing input section is left as it is, even when user fields were asked for.
    if (isSectionPresent(PLConstants::USERINPUT_SECTION_KEY))
        return HXS_NO_PROBLEM;

    auto* input = new CPLSection(PLConstants::USERINPUT_SECTION_KEY, QStringLiteral(""));
    // Frees the new section on the way out. It may be used only up to addSection(), after which
    // the record can own the object.
    auto fail = [input](ESTATUS status) {
        delete input;
        return status;
    };
    if (bAddUserFields) {
        input->addKeyValue(PLConstants::USERID_KEY, QStringLiteral(""));
        input->addKeyValue(PLConstants::DISPLAYTYPE_KEY, QStringLiteral("Single"));
    }
    CPLSection* labels = (*this)[PLConstants::USERLABELSET_SECTION_KEY];
    if (!labels)
        return fail(HXS_INVALID_STATE);
    QString name;
    ESTATUS status = labels->getSectionName(&name, false);
    if (status != HXS_NO_PROBLEM)
        return fail(status);
    name = updateLabelSetName(name);
    int entries = 0;
    status = labels->getKeyValuePairCount(&entries);
    if (status != HXS_NO_PROBLEM)
        return fail(status);

    // Both the current and the older default name count as default, without regard to letter case.
    const bool isDefault = name.compare(PLConstants::USERLABELSET_DEFAULT_SECTIONNAME, Qt::CaseInsensitive) == 0
                           || name.compare(PLConstants::OLD_USERLABELSET_DEFAULT_SECTIONNAME, Qt::CaseInsensitive)
                                  == 0;
    // The default label set is copied into the new section and its first five keys are offered;
    // with the user fields, copying stops once all but the last key are listed. Any other label
    // set only offers its first five keys.
    QString choices;
    int listed = 0;
    for (int i = 0; i < entries; ++i) {
        QString key;
        labels->getKey(i, &key);
        if (!isDefault) {
            // A label set of another name supplies key names alone; its values are not copied into
            // the input section.
            if (listed == 5)
                break;
            choices += key + QLatin1Char(';');
            ++listed;
            continue;
        }
        QString value;
        labels->getValue(key, &value);
        status = input->addKeyValue(key, value);
        if (status != HXS_NO_PROBLEM)
            return fail(status);
        if (listed < 5) {
            choices += key + QLatin1Char(';');
            ++listed;
        }
        // As listed stops at 5, this can fire only for label sets of two to six entries. With six,
        // the loop ends after the fifth key and the sixth is not copied; with sixteen, all are
        // copied.
        if (bAddUserFields && listed == entries - 1)
            break;
    }
    // Each key is followed by a semicolon, the last one too, as in "a;b;c;".
    status = input->addKeyValue(PLConstants::USERINPUT_MUST_KEY, choices);
    if (status != HXS_NO_PROBLEM)
        return fail(status);
    status = addSection(input);
    if (!holdsSection(input))
        delete input;
    return status;
}

ESTATUS CPLClickInfo::appendAnalysisUserInputSection()
{
    if (isSectionPresent(PLConstants::ANALYSISUSERINPUT_SECTION_KEY))
        return HXS_NO_PROBLEM;
    auto* section = new CPLSection(PLConstants::ANALYSISUSERINPUT_SECTION_KEY, QStringLiteral(""));
    ESTATUS status = section->addKeyValue(PLConstants::strUserLabelSetKeys[4], QStringLiteral(""));
    if (status == HXS_NO_PROBLEM)
        status = addSection(section);
    // Also catches a failed addKeyValue(), where the section was never offered to the record.
    if (!holdsSection(section))
        delete section;
    return status;
}

QByteArray CPLClickInfo::getClickInfoData()
{
    QByteArray data;
    for (const QString& line : qAsConst(m_lstHeaderLines)) {
        data += line.toLatin1();
        data += '\n';
    }
    // Walking the order list rather than the map keeps the order of adding; the map would give
    // sections sorted by lower-case key.
    for (const QString& key : qAsConst(m_lstSectionOrder)) {
        CPLSection* section = m_mapSections.value(key.toLower(), nullptr);
        if (!section)
            continue;
        QString text;
        section->saveSectionData(text);
        data += text.toLatin1();
    }
    data += "\n\n";
    return data;
}

ESTATUS CPLClickInfo::saveClickInfo(QString strPath)
{
    if (strPath.isEmpty())
        return HXS_OPEN_FAILED;
    const QByteArray data = getClickInfoData();
    // Appending leaves the bytes already in the DICOM file in place, in front of the record text.
    // Each further save to the same path adds another copy.
    if (strPath.endsWith(QLatin1String(".dcm"), Qt::CaseSensitive))
        return appendToFile(strPath, data);
    return writeFileAtomically(strPath, data);
}
