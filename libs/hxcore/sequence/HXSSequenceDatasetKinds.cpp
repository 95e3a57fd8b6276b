// The kinds of a sequence: flags recomputed from the members whenever the member list changes,
// and tests that read the sequence record or ask the members each time.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceTextRules.h"
#include "hxcore/sequence/SequenceWindowAccess_p.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/preferences/CHXPreference.h"

namespace {

// The presence of this section in the sequence record marks CT data, both for updateSequenceType()
// and for isCTSequence().
const QString kCTSection = QStringLiteral("CT Acquisition Parameters");
const QString kReuseKey = QStringLiteral("Reuse Image from ClickNumber");

/// The value of \a strKey in the record's section \a strSection; empty when either is missing.
QString recordValue(CPLSequenceInfo& oRecord, const QString& strSection, const QString& strKey)
{
    CPLSection* pSection = oRecord[strSection];
    // A missing section and a missing key give the same empty text, so callers can compare the
    // result directly without telling the cases apart.
    if (!pSection || !pSection->isKeyPresent(strKey))
        return QString();
    QString strValue;
    pSection->getValue(strKey, &strValue);
    return strValue;
}

bool equalsIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// True when the filter text holds three or more digits (a wavelength such as "520nm").
bool namesWavelength(const QString& strFilter)
{
    // The digits are counted over the whole text and need not be adjacent. "520nm" has three and
    // passes, "Open" has none and fails.
    int nDigits = 0;
    for (const QChar c : strFilter)
        if (c.isDigit())
            ++nDigits;
    return nDigits >= 3;
}

} // namespace

// Recomputes the flags from scratch in three steps: reset, one pass over the members, then
// conclusions that need the totals. It must run after a change to the member list, because the
// flags are not derived again when they are read.
void CHXSSequenceDataset::updateSequenceType()
{
    const QString& strPhoto = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_PHOTOGRAPHIC];
    const QString& strLumin = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_LUMINESCENT];
    const QString& strXray = HXSGlobalConstants::g_strImageSections[HXS_IMAGE_XRAY];

    // Flags that start true state something about all members and are disproved by a single one.
    // Flags that start false need a member, or a total, to prove them. With no members the
    // multi-view and the four "only" flags therefore stay true, while m_bKaltra3D starts false.
    m_bMultiView = true;
    m_bKaltraOrvex = true;
    m_bKaltraOrvexCT = false;
    m_bKaltra3D = !m_lstDatasets.isEmpty();
    m_bFluorescent = false;
    m_bLuminescent = false;
    m_bXray = false;
    m_bSpecUnmix = false;
    m_bTransIllumination = false;
    m_bMultiWavelength = false;
    m_bTransFluorescent = false;
    m_bImageMathResult = false;
    m_bPhotoOnly = true;
    m_bLuminescentOnly = true;
    m_bXrayOnly = true;
    m_bStructureOnly = true;
    m_bPhotoReused = true;
    m_bMouseTray = false;

    int nSpectralFilters = 0;
    int nWavelengths = 0;
    int nReuseEntries = 0;
    QString strReusedClick;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        CPLClickInfo* pRecord = pDataset->getClickInfo();
        if (pRecord->isSectionPresent(strLumin)) {
            // A member with luminescent data rules out the other exclusive kinds. m_bStructureOnly
            // survives just when no member has a luminescent, photographic or X-ray section.
            m_bPhotoOnly = m_bXrayOnly = m_bStructureOnly = false;
            if (pDataset->isFluorescentDataset())
                m_bFluorescent = true;
            if (pDataset->isLuminescentDataset())
                m_bLuminescent = true;
            if (!m_bSpecUnmix && pDataset->isSpecUnmixDataset())
                ++nSpectralFilters;
            if (!m_bTransIllumination && pDataset->isFluorescentDataset() && pDataset->hasTransIlluminationSource()) {
                m_bTransIllumination = true;
                if (!m_bTransFluorescent && pDataset->isTransFluorescentDataset())
                    m_bTransFluorescent = true;
            }
            m_bMouseTray = pDataset->isMouseTrayEnabled();
            // A member adds at most one to the count, even when both of its filters name a
            // wavelength.
            if (namesWavelength(pDataset->getEmissionFilter()) || namesWavelength(pDataset->getExcitationFilter()))
                ++nWavelengths;
        }
        const bool bPhoto = pRecord->isSectionPresent(strPhoto);
        if (bPhoto)
            m_bLuminescentOnly = m_bXrayOnly = m_bStructureOnly = false;
        // The first reuse entry sets the click number that later entries must match. One different
        // number settles the question, and the remaining members are then not examined for it.
        if (m_bPhotoReused && bPhoto) {
            CPLSection* pSection = (*pRecord)[strPhoto];
            if (pSection && pSection->isKeyPresent(kReuseKey)) {
                QString strValue;
                pSection->getValue(kReuseKey, &strValue);
                if (nReuseEntries == 0)
                    strReusedClick = strValue;
                else if (strValue != strReusedClick)
                    m_bPhotoReused = false;
                ++nReuseEntries;
            }
        }
        if (pRecord->isSectionPresent(strXray)) {
            m_bXray = true;
            m_bPhotoOnly = m_bLuminescentOnly = m_bStructureOnly = false;
        }
        if (pDataset->isImageMathResultDataset())
            m_bImageMathResult = true;
        if (!pDataset->isMultiViewDataset())
            m_bMultiView = false;
        if (!pDataset->isKaltraOrvexDataset())
            m_bKaltraOrvex = false;
        CPLSection* pCamera = (*pRecord)[QStringLiteral("Camera System Info")];
        // One member without the camera section, or with another system configuration, is enough
        // to clear the flag for the whole sequence.
        if (!pCamera || !(*pCamera)[QStringLiteral("System Configuration")].contains(QLatin1String("Kaltra-3D"), Qt::CaseInsensitive))
            m_bKaltra3D = false;
    }
    if (m_oSequenceInfo.isSectionPresent(kCTSection))
        m_bKaltraOrvexCT = true;
    const int nMembers = m_lstDatasets.count();
    // The member that took the photograph needs no reuse entry, so one may be missing. Of four
    // members, three must name the same click; two entries are not enough, and a single member
    // never counts as reuse.
    if (nMembers < 2 || nReuseEntries < nMembers - 1)
        m_bPhotoReused = false;
    // One spectral member is not enough, and a multi-view sequence is excluded. This can be judged
    // only after the loop, when m_bMultiView is final.
    if (nSpectralFilters >= 2 && !m_bMultiView)
        m_bSpecUnmix = true;
    if (nWavelengths >= 2 && !m_bMultiView)
        m_bMultiWavelength = true;
    // A mix of luminescent and fluorescent members counts as neither. This step must follow the
    // spectral test above, since it takes back m_bSpecUnmix as well.
    if (m_bLuminescent && m_bFluorescent)
        m_bFluorescent = m_bLuminescent = m_bXray = m_bSpecUnmix = false;

    // The window and the listeners are told last, so that they see the finished flags and not the
    // reset values.
    if (QWidget* pWindow = hxsequence::sequenceWindowOf(this))
        hxsequence::setROIToolStates(pWindow);
    emit sequencePropertyChanged(this);
}

bool CHXSSequenceDataset::isSpecUnmixSequence() const
{
    return m_bSpecUnmix || isVyreSequence();
}

bool CHXSSequenceDataset::isLoadedAsAGroup() const
{
    // The member flag answers first; the record is consulted only when it is not set.
    if (m_bLoadedAsAGroup)
        return true;
    // The cast is needed because recordValue() takes the record by non-const reference, although
    // it does nothing but look values up.
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    return equalsIgnoringCase(recordValue(oRecord, PLConstants::SEQUENCEINFO_KEY, QStringLiteral("Loaded as group")),
                              QStringLiteral("YES"));
}

// The type stored in the record is enough. Failing that, one member that is an overview result
// makes the whole sequence one.
bool CHXSSequenceDataset::isTransIllumOverviewResultSequence() const
{
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    if (equalsIgnoringCase(recordValue(oRecord, PLConstants::SEQUENCEINFO_KEY, QStringLiteral("Sequence Type")),
                           QStringLiteral("Overview Sequence")))
        return true;
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->isTransIllumOverviewResultDataset())
            return true;
    return false;
}

// True when the record names the type, or when the sequence was loaded as a group and its members
// carry an interval and share one sequence ID.
bool CHXSSequenceDataset::isVyreSequence() const
{
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    if (equalsIgnoringCase(recordValue(oRecord, PLConstants::SEQUENCEINFO_KEY, QStringLiteral("Sequence Type")),
                           QStringLiteral("VYRE")))
        return true;
    if (!isLoadedAsAGroup() || m_lstDatasets.isEmpty())
        return false;
    QString strReference;
    bool bMatched = false;
    for (CHXSDataset* pDataset : m_lstDatasets) {
        // A gap in the member list, or a member without both keys, fails the whole test.
        if (!pDataset)
            return false;
        CPLSection* pSection = (*pDataset->getClickInfo())[QStringLiteral("ClickNumber")];
        if (!pSection || !pSection->isKeyPresent(QStringLiteral("Vyre Interval"))
            || !pSection->isKeyPresent(QStringLiteral("Sequence ID")))
            return false;
        QString strID;
        pSection->getValue(QStringLiteral("Sequence ID"), &strID);
        // The first non-empty ID becomes the reference, and at least one later member has to match
        // it. IDs "A" and "a" give true, "A" and "B" give false, and a single member gives false
        // because bMatched was never set.
        if (strReference.isEmpty()) {
            strReference = strID;
            continue;
        }
        if (!equalsIgnoringCase(strID, strReference))
            return false;
        bMatched = true;
    }
    return bMatched;
}

bool CHXSSequenceDataset::isHX4_3ForwardData() const
{
    if (isLoadedAsAGroup())
        return false;
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    return hxsequence::isVersion4_3OrLater(
        recordValue(oRecord, PLConstants::SEQUENCEINFO_KEY, QStringLiteral("Helvix Version")));
}

// With bCheckFile false, the section in the record is enough. With it true, the CT path must also
// be the first volumetric entry, or the active user must have automatic saving on.
bool CHXSSequenceDataset::isCTSequence(bool bCheckFile) const
{
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    if (isLoadedAsAGroup() || !oRecord.isSectionPresent(kCTSection))
        return false;
    if (!bCheckFile)
        return true;
    QString strName;
    oRecord[kCTSection]->getSectionName(&strName, false);
    // The section's name is taken as an entry below the "CT Data" folder of the sequence. The path
    // is only compared as text, ignoring case; the file itself is not opened here.
    const QString strPath = getSequenceInfoPath() + QStringLiteral("CT Data/") + strName;
    const QString strFirst = m_lstVolumetricData.isEmpty() ? QString() : m_lstVolumetricData.first();
    if (equalsIgnoringCase(strPath, strFirst))
        return true;
    const CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    return pUser && pUser->isAutoSave();
}

bool CHXSSequenceDataset::isCarreloSequence() const
{
    if (isLoadedAsAGroup())
        return false;
    auto& oRecord = const_cast<CPLSequenceInfo&>(m_oSequenceInfo);
    // When the record has the camera section, it decides alone: a missing key reads as empty text
    // and gives false, without asking the members.
    if (oRecord.isSectionPresent(PLConstants::CAMERAINFO_SECTION_KEY))
        return equalsIgnoringCase(
            recordValue(oRecord, PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("Carrelo Enabled")),
            QStringLiteral("Yes"));
    const QStringList lstClicks = m_oSequenceInfo.getClickNumberList();
    if (lstClicks.isEmpty())
        return false;
    CHXSDataset* pFirst = getDataset(lstClicks.first());
    // The first listed click need not be loaded; the answer is then false.
    return pFirst && pFirst->isCarreloEnabled();
}

// One member is enough, but a sequence loaded as a group is never reported, whatever its members
// say.
bool CHXSSequenceDataset::isSLASequence() const
{
    if (isLoadedAsAGroup())
        return false;
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->isSLADataset())
            return true;
    return false;
}

// Unlike isSLASequence(), this also asks the members of a sequence loaded as a group.
bool CHXSSequenceDataset::isSideViewMirrorEnabled() const
{
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->isSideViewMirrorEnabled())
            return true;
    return false;
}
