#pragma once
/// \brief Steps the analysis previews take over their image selection, whichever key it has
/// (filter name or position).

#include "ActiveImageview.h"
#include "AnalysisData.h"

class CHXSDataset;

namespace hxpreview {

/// Hands the selection's records of \a pDataset to the adjustment view \a pActive, each with its
/// position in the selection's key order.
template <class Selection>
void addAdjustmentRecords(ActiveImageview* pActive, Selection& oSelection, CHXSDataset* pDataset)
{
    int nPosition = 0;
    for (auto it = oSelection.begin(); it != oSelection.end(); ++it, ++nPosition)
        if (it.value().m_pDataset == pDataset)
            pActive->addCurrentImageSet(&it.value(), nPosition, false);
}

} // namespace hxpreview
