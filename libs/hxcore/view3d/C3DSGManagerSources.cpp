// The reconstructed sources shown in 3D, replaced by the tomography results, and the notices the
// manager passes to the 3D tools.

#include "hxcore/view3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxformats/constants/PLConstants.h"

void C3DSGManager::updateAnalysisResultin3D(QList<C3DSource*>& lstSources)
{
    C3DSGNode* pNode = getNode(PLConstants::_3DSOURCE);
    if (!pNode)
        return;
    // A source handed in again stays; the others go before the new ones are hung in.
    const QList<C3DSGNode*> lstOld = pNode->getChildren();
    for (C3DSGNode* pChild : lstOld) {
        auto* pSource = qobject_cast<C3DSource*>(pChild);
        if (!pSource || !lstSources.contains(pSource))
            removeChild(pNode, pChild);
    }
    for (C3DSource* pSource : lstSources)
        if (pSource && !pNode->getChildren().contains(pSource))
            addNode(pNode, pSource);
    emit update3DView();
}

void C3DSGManager::informTransformObjectChanged(QString strObject)
{
    emit transformObjectChanged(strObject);
}

void C3DSGManager::update3DROIPropertiesDlg()
{
    emit signalUpdate3DROIPropertiesDlg();
}
