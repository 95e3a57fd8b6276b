// The operations of a sequence dataset that the image views call: its record's click numbers and
// folder, the kinds of its acquisitions, and a crop rectangle applied to every member.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/views/HXSImageView.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"

#include <QApplication>

QStringList CHXSSequenceDataset::getClickNumbers() const
{
    return m_oSequenceInfo.getClickNumberList();
}

namespace {
bool anyMember(const QList<CHXSDataset*>& datasets, bool (CHXSDataset::*test)() const)
{
    for (CHXSDataset* pDataset : datasets)
        if (pDataset && (pDataset->*test)())
            return true;
    return false;
}
} // namespace

bool CHXSSequenceDataset::isXraySequence() const
{
    return anyMember(m_lstDatasets, &CHXSDataset::isXrayDataset);
}

bool CHXSSequenceDataset::isLuminescentSequence() const
{
    return anyMember(m_lstDatasets, &CHXSDataset::isLuminescentDataset);
}

bool CHXSSequenceDataset::isFluorescentSequence() const
{
    return anyMember(m_lstDatasets, &CHXSDataset::isFluorescentDataset);
}

void CHXSSequenceDataset::applyCropToSequence(tag_hxscord rect)
{
    const bool bSet = rect.x1 != 0.0f || rect.y1 != 0.0f || rect.x2 != 0.0f || rect.y2 != 0.0f;
    for (CHXSDataset* pDataset : qAsConst(m_lstDatasets)) {
        if (!pDataset)
            continue;
        pDataset->setCropRect(std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                              std::max(rect.y1, rect.y2));
        pDataset->getToolInfo()->getLayout()->bCrop = bSet;
    }
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* pWidget : widgets) {
        auto* pView = qobject_cast<CHXSImageView*>(pWidget);
        if (!pView || !m_lstDatasets.contains(pView->getDataset()))
            continue;
        if (bSet)
            pView->updateApplyCropToAll(true);
        else
            pView->enableCropMenu(false);
        pView->onLayoutChange();
        pView->update();
    }
}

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
