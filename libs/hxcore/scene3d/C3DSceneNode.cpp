/*
 * Frees the subtree below a separator depth first, and stores separator texts without their
 * Inventor extension.
 */
#include "hxcore/scene3d/C3DSceneNode.h"

void C3DSeparatorNode::deleteNodes()
{
    for (C3DSceneNode* pChild : qAsConst(m_lstChildren)) {
        // The recursion must come before the delete, because no destructor frees children.
        if (pChild->getNodeID() == QLatin1String("Separator"))
            pChild->deleteNodes();
        delete pChild;
    }
    m_lstChildren.clear();
}

void C3DSeparatorNode::setSeparatorInfo(const QString& strInfo)
{
    const int nDot = strInfo.lastIndexOf(QLatin1Char('.'));
    // "a.b.iv" becomes "a.b"; "a.b" stays whole.
    if (nDot >= 0 && strInfo.mid(nDot) == QLatin1String(".iv"))
        m_strInfo = strInfo.left(nDot);
    else
        m_strInfo = strInfo;
}
