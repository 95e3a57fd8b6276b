/*
 * Picks the menu names out of numbered sections of a settings file. The file is loaded into a
 * temporary sectioned record, the two section families are walked by number, and only the names
 * are kept, so the getters work without the file.
 */
#include "hxformats/records/PLOptPropInfo.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

namespace {

// Menu names of the sections <prefix>1, <prefix>2, ... up to the first missing one.
QStringList menuNames(CPLClickInfo& record, const QString& prefix)
{
    // A section without a "MenuName" adds nothing but does not stop the count, so list index and
    // section number can differ: if section 2 of 3 is unnamed, the third name sits at index 1.
    QStringList names;
    for (int n = 1;; ++n) {
        CPLSection* section = record[prefix + QString::number(n)];
        if (!section)
            break;
        QString name;
        if (section->getValue(QStringLiteral("MenuName"), &name) == HXS_NO_PROBLEM)
            names.append(name);
    }
    return names;
}

} // namespace

CPLOptPropInfo::CPLOptPropInfo() = default;

CPLOptPropInfo::~CPLOptPropInfo() = default;

ESTATUS CPLOptPropInfo::readSettingFile(QString strPath)
{
    // Both lists are emptied before loading, so a failed load leaves no names from an earlier
    // file.
    m_lstTissueMenuNames.clear();
    m_lstSourceModelMenuNames.clear();
    CPLClickInfo record;
    const ESTATUS status = record.loadClickInfo(strPath, false);
    if (status != HXS_NO_PROBLEM)
        return status;
    m_lstTissueMenuNames = menuNames(record, PLConstants::TISSUE_PROPERTIES);
    m_lstSourceModelMenuNames = menuNames(record, PLConstants::SOURCE_MODEL);
    return HXS_NO_PROBLEM;
}

QStringList CPLOptPropInfo::getTissueMenuNames() const
{
    return m_lstTissueMenuNames;
}

QStringList CPLOptPropInfo::getSourceModelMenuNames() const
{
    return m_lstSourceModelMenuNames;
}
