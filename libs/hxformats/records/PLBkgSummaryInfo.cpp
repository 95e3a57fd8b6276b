/*
 * Turns two kinds of text into the sections that the base class keeps. For a background summary,
 * load collects the lines ahead of the first head line and hands the whole text to loadTextBuffer,
 * which cuts it into sections and lets loadSectionData build each one under a running key. For a
 * reference index, SLload and FLload differ only in the key they pass to loadIndex, which makes at
 * most one section per line.
 */
#include "hxformats/records/PLBkgSummaryInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "records/PLSectionSupport_p.h"

#include <cstring>

using namespace hxformats::detail;

namespace {

// Splits an index field at its first colon into a key and a value, both as they stand. A field
// without a colon carries no value and is left out.
void ParseSectionField(const char* pField, CPLSection* pSection)
{
    const QString field = QString::fromLatin1(pField);
    const int colon = field.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    pSection->addKeyValue(field.left(colon), field.mid(colon + 1));
}

// Without a line end indexOf gives -1, and left(-1) returns the whole text, so a one-line section
// is its own head line.
QString headLineOf(const QString& text)
{
    return text.left(text.indexOf(QLatin1Char('\n')));
}

} // namespace

CPLBkgSummaryInfo::CPLBkgSummaryInfo() = default;

CPLBkgSummaryInfo::~CPLBkgSummaryInfo() = default;

ESTATUS CPLBkgSummaryInfo::addSection(CPLSection* pSection)
{
    return CPLClickInfo::addSection(pSection);
}

ESTATUS CPLBkgSummaryInfo::removeSection(QString strSectionKey)
{
    CPLClickInfo::removeSection(strSectionKey);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBkgSummaryInfo::load(QString strPath)
{
    QString text;
    if (readRecordText(strPath, text) == HXS_OPEN_FAILED)
        return HXS_OPEN_FAILED;
    if (!text.isEmpty()) {
        const QByteArray latin1 = text.toLatin1();
        const char* data = latin1.constData();
        const qsizetype len = qsizetype(std::strlen(data));
        qsizetype pos = 0;
        qsizetype end = 0;
        while (nextLine(data, len, pos, end) && !isHeadLine(data, pos, end)) {
            m_lstHeaderLines.append(QString::fromLatin1(data + pos, int(end - pos)).trimmed());
            pos = end;
        }
    }
    // A parsing failure does not reach the caller; it only leaves m_nFileSectionCount at its
    // earlier value.
    if (loadTextBuffer(text) == HXS_NO_PROBLEM)
        m_nFileSectionCount = m_nSectionCount;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBkgSummaryInfo::loadTextBuffer(QString const& strText)
{
    const QByteArray latin1 = strText.trimmed().toLatin1();
    const char* data = latin1.constData();
    const qsizetype len = qsizetype(std::strlen(data));
    ESTATUS status = HXS_NO_PROBLEM;
    int n = 0;
    qsizetype pos = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    while (nextSection(data, len, pos, begin, end)) {
        QString section = QString::fromLatin1(data + begin, int(end - begin)).trimmed();
        if (section.isEmpty())
            continue;
        QString fileKey;
        if (!sectionKeyOfHeadLine(headLineOf(section), fileKey))
            return HXS_CORRUPT_FILE;
        // Tests the key as the file has it, before the running key replaces it. A background
        // section that yields no click number stops the reading, and the sections added so far
        // stay.
        if (fileKey.contains(PLConstants::BACKGROUND_CLICK_KEY, Qt::CaseInsensitive)) {
            loadClickNumber(section);
            if (m_strClickNumber.isEmpty())
                return HXS_INVALID_STATE;
        }
        // Sections numbered 4 and 9 in the file become "Background Click1" and "Background
        // Click2". Empty sections are skipped above and use up no number.
        const QString key = PLConstants::BACKGROUND_CLICK_KEY + QString::number(++n);
        status = loadSectionData(section, key);
        if (status != HXS_NO_PROBLEM)
            return status;
        if (CPLSection* loaded = getSection(key)) {
            QString time;
            if (loaded->getValue(QStringLiteral("Time"), &time) == HXS_NO_PROBLEM) {
                QStringList parts = time.split(QLatin1Char(':'));
                // Only parts of one character are padded: "9:5:30" becomes "09:05:30", while an
                // empty part stays empty.
                for (QString& part : parts) {
                    if (part.size() == 1)
                        part.prepend(QLatin1Char('0'));
                }
                loaded->setValue(QStringLiteral("Time"), parts.join(QLatin1Char(':')));
            }
        }
        status = HXS_NO_PROBLEM;
    }
    return status;
}

// Cuts the head line off the caller's string and parses the rest as the body. The head line needs
// a colon ahead of any '#'; the trimmed text after that colon becomes the section's name.
ESTATUS CPLBkgSummaryInfo::loadSectionData(QString& strSectionText, QString strSectionKey)
{
    if (strSectionText.isEmpty())
        return HXS_CORRUPT_FILE;
    const QString head = headLineOf(strSectionText);
    const int colon = head.indexOf(QLatin1Char(':'));
    const int hash = head.indexOf(QLatin1Char('#'));
    if (colon < 0 || (hash >= 0 && hash < colon))
        return HXS_CORRUPT_FILE;
    auto* section = new CPLSection(strSectionKey, head.mid(colon + 1).trimmed());
    const int lf = strSectionText.indexOf(QLatin1Char('\n'));
    strSectionText = lf < 0 ? QString() : strSectionText.mid(lf + 1);
    section->loadSectionData(strSectionText);
    const ESTATUS status = addSection(section);
    // Ownership follows holdsSection, not the status: a section the record took over must not be
    // deleted here, and one it did not take has no other owner.
    if (!holdsSection(section))
        delete section;
    return status;
}

ESTATUS CPLBkgSummaryInfo::loadIndex(const QString& strPath, const QString& strReferenceKey)
{
    QString text;
    if (readRecordText(strPath, text) == HXS_OPEN_FAILED)
        return HXS_OPEN_FAILED;

    const QByteArray latin1 = text.toLatin1();
    const char* data = latin1.constData();
    const qsizetype len = qsizetype(std::strlen(data));
    int counter = 0;
    qsizetype pos = 0;
    qsizetype end = 0;
    while (nextLine(data, len, pos, end)) {
        QByteArray line(data + pos, int(end - pos));
        pos = end;
        if (line.endsWith('\n'))
            line.chop(1);
        // The marker with its space is tried first, so that the space does not become part of the
        // first key.
        int marker = line.indexOf("*** ");
        int prefix = 4;
        if (marker < 0) {
            marker = line.indexOf("***");
            prefix = 3;
        }
        // The first line without a marker, an empty one included, ends the index.
        if (marker < 0)
            break;
        auto* section = new CPLSection();
        for (const QByteArray& field : line.mid(marker + prefix).split(';')) {
            if (!field.isEmpty())
                ParseSectionField(field.constData(), section);
        }
        QString reference;
        if (section->getValue(strReferenceKey, &reference) != HXS_NO_PROBLEM) {
            delete section;
            continue;
        }
        // The counter moves only for lines that name a reference, so skipped lines leave no gap in
        // the numbers.
        section->setSectionKey(strReferenceKey + QString::number(++counter));
        section->setSectionName(reference);
        addSection(section);
        if (!holdsSection(section))
            delete section;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBkgSummaryInfo::SLload(QString strPath)
{
    return loadIndex(strPath, QStringLiteral("Structure reference"));
}

ESTATUS CPLBkgSummaryInfo::FLload(QString strPath)
{
    return loadIndex(strPath, QStringLiteral("Fluorescent reference"));
}

ESTATUS CPLBkgSummaryInfo::save(QString strPath)
{
    return saveClickInfo(strPath);
}

CPLSection* CPLBkgSummaryInfo::getSection(QString const& strSectionKey)
{
    return (*this)[strSectionKey];
}

// Lists the sections in the order of m_lstSectionOrder, replacing what the list held; the pointers
// still belong to the record.
ESTATUS CPLBkgSummaryInfo::getSectionList(QList<CPLSection*>& sections)
{
    sections.clear();
    for (const QString& key : qAsConst(m_lstSectionOrder)) {
        if (CPLSection* section = (*this)[key])
            sections.append(section);
    }
    return HXS_NO_PROBLEM;
}
