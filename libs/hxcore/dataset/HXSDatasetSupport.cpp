/*
 * Looks up values in dataset records and hands copies of sections over to them. The look-ups treat
 * a null record, a missing section and a missing key alike, while addSectionCopy chains
 * copySection and addOwnedSection, so that a copy ends up either in the record or freed.
 */
#include "hxcore/dataset/HXSDatasetSupport_p.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

namespace hxdataset {

bool saveFloatCorrectedWanted()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    return pSettings && pSettings->getCustomizeInfo()->m_bSaveFloatCorrectedImage;
}

QString recordValue(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey,
                    const QString& strDefault)
{
    if (!pRecord)
        return strDefault;
    CPLSection* pSection = (*pRecord)[strSection];
    // The key test separates a missing key, which gives strDefault, from a key whose stored text
    // is empty, which gives that text.
    if (!pSection || !pSection->isKeyPresent(strKey))
        return strDefault;
    QString strValue;
    pSection->getValue(strKey, &strValue);
    return strValue;
}

bool recordHasKey(CPLClickInfo* pRecord, const QString& strSection, const QString& strKey)
{
    CPLSection* pSection = pRecord ? (*pRecord)[strSection] : nullptr;
    return pSection && pSection->isKeyPresent(strKey);
}

CPLSection* copySection(CPLSection* pSection, const QString& strKey)
{
    auto* pCopy = new CPLSection(*pSection);
    pCopy->setSectionKey(strKey);
    return pCopy;
}

ESTATUS addOwnedSection(CPLClickInfo* pRecord, CPLSection* pSection, const QString& strKey)
{
    // Ownership is settled by looking the section up again, not by the status, so strKey must be
    // the section's own key.
    const ESTATUS eStatus = pRecord->addSection(pSection);
    // A record that already holds a section of that key declines the new one (status 0).
    if ((*pRecord)[strKey] != pSection)
        delete pSection;
    return eStatus;
}

ESTATUS addSectionCopy(CPLClickInfo* pRecord, CPLSection* pSection, const QString& strKey)
{
    return addOwnedSection(pRecord, copySection(pSection, strKey), strKey);
}

} // namespace hxdataset
