#pragma once
/// \brief A node of a 3D scene graph (`C3DSGNode`): a name, a process-wide unique id, an ordered
/// list of child nodes and a weak link to its parent.
///
/// The scene-graph manager owns the nodes it registers; a node owns neither its children nor its
/// parent, and deleting a node deletes none of them. GUI thread only, except the id counter, which
/// is atomic: worker threads that read source volumes take voxel ids from it too.

#include "hxcore_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class HXCORE_EXPORT C3DSGNode : public QObject {
    Q_OBJECT

public:
    C3DSGNode();
    explicit C3DSGNode(const QString& strName);
    /// A fresh node (new id, empty name, no children) that keeps the other node's parent.
    C3DSGNode(const C3DSGNode& other);
    ~C3DSGNode() override;

    virtual bool isTransform() const { return false; }

    long getNodeID() const { return m_nId; }
    QString getName() const { return m_strName; }
    void setName(const QString& strName) { m_strName = strName; }

    /// Appends the child (again when already present) and becomes its parent.
    void addChild(C3DSGNode* pChild);
    void insertChild(unsigned int nPosition, C3DSGNode* pChild);
    /// Removes every occurrence of the child; true when there was one. The child keeps its
    /// parent link.
    bool removeChild(C3DSGNode* pChild);
    bool containsChild(C3DSGNode* pChild) const { return m_lstChildren.contains(pChild); }
    QList<C3DSGNode*>& getChildren() { return m_lstChildren; }
    /// The parent, or null when there is none or it was destroyed.
    C3DSGNode* getParent() const;
    void removeAllChildren() { m_lstChildren.clear(); }
    /// The next id; the counter moves on as with a construction.
    static long getObjectCount() { return m_nObjectCount.fetch_add(1); }

private:
    QList<C3DSGNode*> m_lstChildren;
    QPointer<QObject> m_pParent;
    long m_nId;
    QString m_strName;

    static std::atomic<long> m_nObjectCount;
};
