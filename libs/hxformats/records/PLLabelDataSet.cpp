/*
 * Reads the user-label section of a record text into a set name and an ordered list of label keys;
 * what follows the colon of a label line is dropped. loadData lets loadLabelName check and store
 * the head line, but only while no name is held, and then gathers the keys line by line. It
 * appends, so a second load adds to the list, while setLabelData replaces it.
 */
#include "hxformats/records/PLLabelDataSet.h"

#include "hxformats/constants/PLConstants.h"

CPLLabelDataSet::CPLLabelDataSet() = default;

CPLLabelDataSet::CPLLabelDataSet(QString strName)
    : m_strName(std::move(strName))
{
}

CPLLabelDataSet::~CPLLabelDataSet() = default;

ESTATUS CPLLabelDataSet::loadLabelName(QString strLine)
{
    if (strLine.isEmpty())
        return HXS_INVALID_CHARACTERS;
    const int colon = strLine.indexOf(QLatin1Char(':'));
    if (!strLine.startsWith(PLConstants::SECTIONKEY_PREFIX) || colon < 0)
        return HXS_INVALID_CHARACTERS;
    const int hash = strLine.indexOf(QLatin1Char('#'));
    // A comment needs at least one name character between ":\t" and its '#'.
    if (hash >= 0 && hash - colon < 3)
        return HXS_INVALID_CHARACTERS;
    // The key is compared without trimming, so a blank before the colon makes the section count as
    // not found.
    const QString key = strLine.mid(PLConstants::SECTIONKEY_PREFIX.size(), colon - PLConstants::SECTIONKEY_PREFIX.size());
    if (colon < PLConstants::SECTIONKEY_PREFIX.size()
        || key.compare(PLConstants::USERLABELSET_SECTION_KEY, Qt::CaseInsensitive) != 0)
        return HXS_SECTION_NOT_FOUND;
    // The first tab of the line must follow the colon directly; a space between them or an earlier
    // tab is refused.
    if (strLine.indexOf(QLatin1Char('\t')) != colon + 1)
        return HXS_INVALID_CHARACTERS;
    const int start = colon + 2;
    // With the colon at 10 and a '#' at 16, the name is the 4 characters from 12 to 15. It is not
    // trimmed, so blanks before the '#' stay in it.
    m_strName = strLine.mid(start, hash < 0 ? -1 : hash - start);
    return HXS_NO_PROBLEM;
}

ESTATUS CPLLabelDataSet::loadData(QString strBlock)
{
    const int firstLf = strBlock.indexOf(QLatin1Char('\n'));
    // With a name already set, the first line is skipped unchecked.
    if (m_strName.isEmpty()) {
        const ESTATUS status = loadLabelName(strBlock.left(firstLf));
        if (status != HXS_NO_PROBLEM)
            return status;
    }
    if (firstLf < 0)
        return HXS_NO_PROBLEM;
    int pos = firstLf + 1;
    while (pos < strBlock.size()) {
        const int lf = strBlock.indexOf(QLatin1Char('\n'), pos);
        const QString line = strBlock.mid(pos, lf < 0 ? -1 : lf - pos);
        const int colon = line.indexOf(QLatin1Char(':'));
        if (lf < 0) {
            // The last line without a line feed ends the reading; its key is trimmed.
            if (colon >= 0)
                m_lstKeys.append(line.left(colon).trimmed());
            break;
        }
        // A line that starts with a colon has no key and is passed over. The key is kept as it
        // stands, blanks included.
        if (colon >= 0 && colon > 0)
            m_lstKeys.append(line.left(colon));
        pos = lf + 1;
    }
    return HXS_NO_PROBLEM;
}

ESTATUS CPLLabelDataSet::getLabelName(QString* pstrName)
{
    if (!pstrName)
        return HXS_INVALID_INPUT;
    *pstrName = m_strName;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLLabelDataSet::setLabelName(QString strName)
{
    if (strName.isEmpty())
        return HXS_INVALID_INPUT;
    m_strName = strName;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLLabelDataSet::getLabelData(QStringList* plstKeys)
{
    if (!plstKeys)
        return HXS_INVALID_INPUT;
    *plstKeys = m_lstKeys;
    return HXS_NO_PROBLEM;
}

void CPLLabelDataSet::setLabelData(QStringList lstKeys)
{
    m_lstKeys = lstKeys;
}

int CPLLabelDataSet::getCount()
{
    return m_lstKeys.size();
}

QString CPLLabelDataSet::operator[](int nIndex)
{
    // An index out of range gives a null string, where QStringList::at requires a valid one.
    if (nIndex < 0 || nIndex >= m_lstKeys.size())
        return QString();
    return m_lstKeys.at(nIndex);
}
