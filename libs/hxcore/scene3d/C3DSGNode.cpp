/*
 * Keeps both directions of the node links: adding a child enters it in the list and sets its
 * parent link, while removal changes the list alone. The constructors draw ids from one atomic
 * counter, so concurrent constructions never share one.
 */
#include "hxcore/scene3d/C3DSGNode.h"

std::atomic<long> C3DSGNode::m_nObjectCount{10000};

C3DSGNode::C3DSGNode()
    : QObject(nullptr)
    , m_nId(m_nObjectCount.fetch_add(1))
{
}

C3DSGNode::C3DSGNode(const QString& strName)
    : QObject(nullptr)
    , m_nId(m_nObjectCount.fetch_add(1))
    , m_strName(strName)
{
}

// The parent's child list does not gain the copy; that takes an addChild() call.
C3DSGNode::C3DSGNode(const C3DSGNode& other)
    : QObject(nullptr)
    , m_pParent(other.m_pParent)
    , m_nId(m_nObjectCount.fetch_add(1))
{
}

C3DSGNode::~C3DSGNode() = default;

void C3DSGNode::addChild(C3DSGNode* pChild)
{
    if (!pChild)
        return;
    pChild->m_pParent = this;
    m_lstChildren.append(pChild);
}

void C3DSGNode::insertChild(unsigned int nPosition, C3DSGNode* pChild)
{
    if (!pChild)
        return;
    pChild->m_pParent = this;
    // A position past the end appends: with 3 children, position 7 becomes 3.
    const int nAt = nPosition > static_cast<unsigned int>(m_lstChildren.count()) ? m_lstChildren.count()
                                                                                  : static_cast<int>(nPosition);
    m_lstChildren.insert(nAt, pChild);
}

bool C3DSGNode::removeChild(C3DSGNode* pChild)
{
    return m_lstChildren.removeAll(pChild) > 0;
}

C3DSGNode* C3DSGNode::getParent() const
{
    return qobject_cast<C3DSGNode*>(m_pParent.data());
}
