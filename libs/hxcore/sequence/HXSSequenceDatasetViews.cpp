// The operations of a sequence dataset that the image views call: its record's click numbers and
// folder, the kinds of its acquisitions, and a crop rectangle applied to every member.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/SequenceWindowAccess_p.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"

// Read from the sequence record, not gathered from the members in m_lstDatasets.
QStringList CHXSSequenceDataset::getClickNumbers() const
{
    return m_oSequenceInfo.getClickNumberList();
}

// Gives every non-null member the same crop rectangle and refreshes the views afterwards, once the
// rectangles and flags are in place.
void CHXSSequenceDataset::applyCropToSequence(tag_hxscord rect)
{
    // A rectangle of four zeros stands for no crop.
    const bool bSet = rect.x1 != 0.0f || rect.y1 != 0.0f || rect.x2 != 0.0f || rect.y2 != 0.0f;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        // The corners may arrive in any order, as from a drag towards the upper left: (8, 6) to
        // (2, 1) is stored as 2, 1, 8, 6.
        pDataset->setCropRect(std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                              std::max(rect.y1, rect.y2));
        // Without a crop, a member whose window shows it keeps its flag until the view clears it.
        if (bSet || !hxsequence::imageWindowOf(pDataset))
            pDataset->getToolInfo()->getLayout()->bCrop = bSet;
    }
    hxsequence::refreshMemberViewsAfterCrop(m_lstDatasets, bSet);
}

// Members without an ROI manager do not count against the result, so a sequence with no managers,
// or no members, is reported as sorted.
bool CHXSSequenceDataset::hasSortedROIsInSequence() const
{
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->roiManager() && !pDataset->roiManager()->isSortedROIs())
            return false;
    return true;
}

void CHXSSequenceDataset::sortROIsInSequence()
{
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets))
        if (pDataset && pDataset->roiManager())
            pDataset->roiManager()->sortROIObjectsFromLeftToRight();
}

// The target must belong to a sequence, otherwise nothing is copied. Null sources are skipped, and
// the success status reflects only the check of the target, not how many ROIs were copied.
ESTATUS CHXSSequenceDataset::copyROIsAcrossDatasets(CHXSDataset* pTarget, QList<CHXSDataset*> lstSources,
                                                    QStringList lstNames)
{
    if (!pTarget || !pTarget->getSequenceDataset())
        return HXS_WRONG_INFORMATION;
    for (CHXSDataset* pSource : qAsConst(lstSources))
        if (pSource && pTarget->roiManager())
            pTarget->roiManager()->copyROIsToDataset(pSource, lstNames);
    return HXS_NO_PROBLEM;
}

// Returns the first image of type eType, in member order, from a member with the same field of
// view and imaging angle. The dataset asked about can match itself if it is a member. Null means
// that no match holds such an image.
CILImage* CHXSSequenceDataset::getEquivalentImageFromSequence(CHXSDataset* pDataset, tag_eimagetype eType)
{
    if (!pDataset)
        return nullptr;
    // The field of view is recalculated on both sides before the comparison, which is an exact
    // one.
    pDataset->calculateFOV();
    for (CHXSDataset* pMember : qAsConst(m_lstDatasets)) {
        if (!pMember)
            continue;
        pMember->calculateFOV();
        if (pMember->getImageFOV() != pDataset->getImageFOV() || pMember->getImagingAngle() != pDataset->getImagingAngle())
            continue;
        CHXSImageDetails* pImage = pMember->getImage(eType);
        // A matching member without the image does not end the search; a later one may have it.
        if (pImage && pImage->getImage())
            return pImage->getImage();
    }
    return nullptr;
}

// Click numbers follow the member order, and the list is empty when there is no SLA member.
QStringList CHXSSequenceDataset::getAllSLAClicks() const
{
    QStringList lstClicks;
    for (CHXSDataset* pDataset : m_lstDatasets)
        if (pDataset && pDataset->isSLADataset())
            lstClicks.append(pDataset->getClickNumber());
    return lstClicks;
}
